// CFF fonts written by ExportToStream from imported documents. A font written as it was read keeps the
// DICT values of its CFF table (tests/support/cff_dict_write_back_oracle.py; the export gives the glyphs
// their release names, so the shapes are compared by glyph index), a CID-keyed one its ROS,
// Font DICTs, FDSelect, CIDs and VORG; a font whose glyph names do not fit the String INDEX, or a
// CID-keyed one whose glyphs changed, is written CID-keyed under Adobe-Identity-0, judged by
// ots-sanitize and fontTools.

#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontdata/names/localized_names.h"
#include "fontdata/records/global_metrics.h"
#include "fontio/export_options.h"
#include "fontio/font_collection.h"
#include "fontio/sfnt_exporter.h"
#include "fontio/sfnt_importer.h"
#include "foundation/application_settings.h"
#include "outline/glyph_layers.h"
#include "outline/outline_metrics.h"
#include "rtl/streams.h"
#include "rtl/strings.h"
#include "support/python_oracle.h"
#include "support/temp_folder.h"
#include "write_back_test_fonts.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

namespace QM_UNITY_ID {
namespace {

using namespace qm;

const std::string kCFFDictOracle = std::string(QM_TEST_DATA) + "/../support/cff_dict_write_back_oracle.py";
const std::string kCFFDictFonts = std::string(QM_TEST_DATA) + "/gen/cff_dicts/";
constexpr char kCJK[] = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";

class SfntExportCFF : public qm::testing::TTempFolderTest {
protected:
    // The document written by ExportToStream with CFF outlines, every glyph kept.
    std::filesystem::path Export(TFontContainer& aFont) {
        TCustomTTFExportOptions options;
        options.ExportVar = TExportVar::evSingleInstance;
        options.ExportAsCFF = true;
        options.IncludeGlyphNames = TGlyphNameStyle::gnsProduction;
        TAppSettings settings;
        settings.FontExportExcludeUnusedGlyphs = false;
        TOpenTypeExporter exporter(&aFont, &options, nullptr);
        exporter.SetAppSettings(&settings);
        TBytesStream output;
        exporter.ExportToStream(output);
        const std::filesystem::path out = fRoot / "out.otf";
        const std::vector<uint8_t> written = output.Bytes();
        std::ofstream(out, std::ios::binary)
            .write(reinterpret_cast<const char*>(written.data()), long(written.size()));
        return out;
    }

    std::vector<std::string> Judge(const std::filesystem::path& aOut) {
        return qm::testing::OracleOutputLines(qm::testing::RunPythonFile(
            qm::testing::kWriteBackOracle, {aOut.string(), (fRoot / "sanitized.font").string()}));
    }
};

TEST_F(SfntExportCFF, AFontWrittenAsReadKeepsItsDictValuesAndACIDKeyedOneItsFontDicts) {
    struct TCase {
        std::string Path;
        const char* Text;
        std::vector<std::string> Verdict;
    };
    const std::vector<std::string> nameKeyed = {"ots ok", "top same", "private same", "shape ltr same"};
    const TCase cases[] = {
        {kCFFDictFonts + "dicts.otf", "AB BA", nameKeyed},
        {"/usr/share/fonts/opentype/cantarell/Cantarell-Bold.otf", "Cantarell fiffl", nameKeyed},
        {kCFFDictFonts + "cid.otf",
         "A\u6F22\u5B57\u2460\u3001",
         {"ots ok", "top same", "fdarray same 3", "fdselect same", "cids same", "glyph names in strings 0",
          "vorg same", "shape ltr same", "shape ttb same"}},
        {kCJK,
         "\u6F22\u5B57\u3042\u30A2\uD55CAa\u3001\u3002",
         {"ots ok", "top same", "fdarray same 18", "fdselect same", "cids same", "glyph names in strings 0",
          "vorg same", "shape ltr same", "shape ttb same"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Path);
        if (!std::filesystem::exists(c.Path)) {
            std::cout << c.Path << " is not installed; skipped\n";
            continue;
        }
#if defined(__SANITIZE_ADDRESS__)
        if (c.Path == kCJK) {
            std::cout << "the CJK member is exported in the build without sanitizers\n";
            continue;
        }
#endif
        TFontContainer font;
        TOpenTypeImporter(&font).ImportFromFile(Utf8ToUtf16(c.Path));
        const std::filesystem::path out = Export(font);
        EXPECT_EQ(Judge(out), (std::vector<std::string>{"ots ok", "fonttools ok"}));
        EXPECT_EQ(qm::testing::OracleOutputLines(qm::testing::RunPythonFile(
                      kCFFDictOracle, {c.Path, out.string(), c.Text, "--no-glyph-names"})),
                  c.Verdict);
    }
}

// A member of a collection other than the first, taken out of the collection by its index, imported and
// written: it keeps its own CID-keyed structures.
TEST_F(SfntExportCFF, ACollectionMemberOpenedByIndexKeepsItsFontDicts) {
    if (!std::filesystem::exists(kCJK)) {
        GTEST_SKIP() << kCJK << " is not installed";
    }
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the CJK member is exported in the build without sanitizers";
#endif
    constexpr int32_t kMember = 6;
    TTrueTypeCollection collection;
    collection.ExtractFontInfoFromFile(Utf8ToUtf16(kCJK));
    ASSERT_GT(collection.TheGeneralFontInfoList.Count(), kMember);
    collection.TheGeneralFontInfoList.GetGeneralFontInfo(kMember)->Selected = true;
    collection.SaveExtractedTrueTypeFontsToFileFromFile(Utf8ToUtf16(kCJK), Utf8ToUtf16(fRoot.string()),
                                                        u"member");
    const std::filesystem::path member = fRoot / ("member" + std::to_string(kMember) + ".ttf");
    ASSERT_TRUE(std::filesystem::exists(member));
    TFontContainer font;
    TOpenTypeImporter(&font).ImportFromFile(Utf8ToUtf16(member.string()));
    const std::filesystem::path out = Export(font);
    EXPECT_EQ(Judge(out), (std::vector<std::string>{"ots ok", "fonttools ok"}));
    std::vector<std::string> verdict = qm::testing::OracleOutputLines(
        qm::testing::RunPythonFile(kCFFDictOracle, {member.string(), out.string(),
                                                    "\u6F22\u5B57\u3042\uD55CAa\u3001", "--no-glyph-names"}));
    ASSERT_EQ(verdict.size(), 9u) << ::testing::PrintToString(verdict);
    EXPECT_EQ(verdict[2].rfind("fdarray same ", 0), 0u) << verdict[2];
    verdict.erase(verdict.begin() + 2);
    EXPECT_EQ(verdict, (std::vector<std::string>{"ots ok", "top same", "fdselect same", "cids same",
                                                 "glyph names in strings 0", "vorg same", "shape ltr same",
                                                 "shape ttb same"}));
}

// ROS, the Font DICT count, the CID of every glyph (as the glyph index?) and the glyph count.
constexpr char kIdentityOracle[] = R"(
import sys
from fontTools.ttLib import TTFont
font = TTFont(sys.argv[1])
top = font['CFF '].cff.topDictIndex[0]
order = font.getGlyphOrder()
identity = all(name == 'cid%05d' % i for i, name in enumerate(order) if i > 0)
print(top.ROS, len(top.FDArray), 'identity' if identity else 'not identity', len(order), top.CIDCount)
)";

TEST_F(SfntExportCFF, GlyphNamesPastTheStringIndexOrChangedCIDGlyphsMakeAnIdentityCIDKeyedFont) {
    struct TCase {
        const char* Name;
        std::function<void(TFontContainer&)> Make;
        const char* Verdict;
    };
    const TCase cases[] = {
        // 65,200 glyph names of their own: more than the 65,145 custom strings SIDs can name.
        {"many names",
         [](TFontContainer& aFont) {
             aFont.Init(false, 0);
             aFont.GlobalMetrics()->FontName().SetDefaultName(u"Many Names");
             aFont.RunInsideUpdate(false, [&] {
                 while (aFont.Count() < 65200) {
                     aFont.AddGlyph()->SetName(aFont.Count() == 0 ? u".notdef"
                                                                  : u"g" + IntToStr(aFont.Count()));
                 }
             });
         },
         "('Adobe', 'Identity', 0) 1 identity 65200 65200"},
        // A glyph added to a CID-keyed font: the CIDs read no longer fit its glyphs.
        {"CID-keyed, a glyph added",
         [](TFontContainer& aFont) {
             TOpenTypeImporter(&aFont).ImportFromFile(Utf8ToUtf16(kCFFDictFonts + "cid.otf"));
             aFont.RunInsideUpdate(false, [&] { aFont.AddGlyph()->SetName(u"added"); });
         },
         "('Adobe', 'Identity', 0) 1 identity 8 8"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TFontContainer font;
        c.Make(font);
        const std::filesystem::path out = Export(font);
        EXPECT_EQ(Judge(out), (std::vector<std::string>{"ots ok", "fonttools ok"}));
        EXPECT_EQ(
            qm::testing::OracleOutputLines(qm::testing::RunPythonScript(kIdentityOracle, {out.string()})),
            std::vector<std::string>{c.Verdict});
    }
}

} // namespace
} // namespace QM_UNITY_ID
