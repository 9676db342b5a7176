// Fonts written by the exporter from imported documents: every file is judged by ots-sanitize and by
// fontTools (every checksum, every table decompiled without a warning; glyph order, best cmap, hmtx and
// drawn glyphs as the source's; head, hhea and maxp as fontTools recalculates them; usMaxContext as
// maxCtxFont; hb-shape of a sample per script as the source's), see tests/support/sfnt_export_oracle.py.

#include "fontcontainer/character_list.h"
#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontdata/names/localized_names.h"
#include "fontdata/records/global_metrics.h"
#include "fontio/export_options.h"
#include "fontio/sfnt_exporter.h"
#include "fontio/sfnt_importer.h"
#include "foundation/application_settings.h"
#include "geometry/outline_contours.h"
#include "outline/glyph_layers.h"
#include "outline/outline_base.h"
#include "outline/outline_element_list.h"
#include "outline/outline_elements.h"
#include "outline/outline_metrics.h"
#include "rtl/streams.h"
#include "rtl/strings.h"
#include "support/python_oracle.h"
#include "support/temp_folder.h"
#include "variation/named_instances.h"
#include "write_back_test_fonts.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace QM_UNITY_ID {
namespace {

using namespace qm;

const std::string kExportOracle = std::string(QM_TEST_DATA) + "/../support/sfnt_export_oracle.py";

struct TExportCase {
    const char* Name;
    const char* Path;
    bool AsCFF;
    // "same": drawn as the source; "converted": cubic outlines written as quadratic ones.
    const char* Mode;
    bool Edited;
};

void PrintTo(const TExportCase& aCase, std::ostream* aOut) {
    *aOut << aCase.Name;
}

// The edits made to DejaVu Sans before it is written, as the oracle is told to expect them.
constexpr int32_t kRenamed = 36;    // "A"
constexpr int32_t kWidened = 37;    // "B"
constexpr int32_t kPointMoved = 38; // "C"
constexpr const char* kEdits =
    R"({"rename": [36, "A.edited"], "advance": [37, 1500], "family": "Quill Edited",
    "char": [57344, 36], "point": [38, 0, 10, -7]})";

void EditDejaVu(TFontContainer& aFont) {
    aFont.RunInsideUpdate(false, [&] {
        aFont.Items(kRenamed)->SetName(u"A.edited");
        aFont.Items(kWidened)->Layers()->DefaultMaster()->Metrics()->InitAW(1500);
        TOutlineBase* outline = aFont.Items(kPointMoved)->Layers()->DefaultMaster()->Outline();
        TTrueTypePoint* point = outline->Elements().Items(0)->AsPath()->Contour().Items(0);
        point->Coordinate.X += 10;
        point->Coordinate.Y -= 7;
        outline->Changed();
        aFont.Items(kPointMoved)->Layers()->Changed();
        aFont.GlobalMetrics()->FontName().SetDefaultName(u"Quill Edited");
        aFont.GetDefaultVarInstance()->fNameFontFamily.SetDefaultName(u"Quill Edited");
        aFont.AddCharacter(0xE000, kRenamed);
    });
}

// The document's glyph names and character map as the oracle reads them.
void WriteDocumentJson(TFontContainer& aFont, const std::filesystem::path& aPath) {
    std::ofstream out(aPath, std::ios::binary);
    out << "{\"names\": [";
    for (int32_t i = 0; i < aFont.Count(); ++i) {
        std::string name;
        for (const char c : Utf16ToUtf8(aFont.Items(i)->Name())) {
            if (c == '"' || c == '\\') {
                name += '\\';
            }
            name += c;
        }
        out << (i > 0 ? ", " : "") << '"' << name << '"';
    }
    out << "], \"cmap\": [";
    TCharacterList& characters = *aFont.Characters();
    for (int32_t i = 0; i < characters.Count(); ++i) {
        out << (i > 0 ? ", " : "") << '[' << characters.Items(i)->Codepoint() << ", "
            << characters.Items(i)->Glyph()->GlyphIndex() << ']';
    }
    out << "]}";
}

class SfntExportOracle : public qm::testing::TTempFolderTest,
                         public ::testing::WithParamInterface<TExportCase> {};

TEST_P(SfntExportOracle, WrittenFontIsTheDocument) {
    const TExportCase& c = GetParam();
    if (!std::filesystem::exists(c.Path)) {
        GTEST_SKIP() << c.Path << " is not installed";
    }
#if defined(__SANITIZE_ADDRESS__)
    // Converting 65,535 glyphs to quadratic outlines under the sanitizers takes minutes; the other fonts
    // run the same export code there.
    if (std::string_view(c.Name).starts_with("NotoSansCJKMember0")) {
        GTEST_SKIP() << "the CJK member is exported in the build without sanitizers";
    }
#endif
    TFontContainer font;
    {
        TOpenTypeImporter importer(&font);
        importer.ImportFromFile(Utf8ToUtf16(c.Path));
    }
    if (c.Edited) {
        EditDejaVu(font);
    }
    const std::filesystem::path document = fRoot / "document.json";
    WriteDocumentJson(font, document);
    TCustomTTFExportOptions options;
    options.ExportVar = TExportVar::evSingleInstance;
    options.ExportAsCFF = c.AsCFF;
    options.IncludeGlyphNames = TGlyphNameStyle::gnsProduction;
    options.ExcludeLegacyFontData = false;
    // Every glyph of the document is written, also those nothing uses.
    TAppSettings settings;
    settings.FontExportExcludeUnusedGlyphs = false;
    TOpenTypeExporter exporter(&font, &options, nullptr);
    exporter.SetAppSettings(&settings);
    exporter.PrepareSingleInstance();
    TBytesStream output;
    exporter.SaveToStream(output);
    const std::filesystem::path out = fRoot / "out.font";
    const std::vector<uint8_t> written = output.Bytes();
    std::ofstream(out, std::ios::binary)
        .write(reinterpret_cast<const char*>(written.data()), long(written.size()));
    if (const char* keep = std::getenv("QM_KEEP_EXPORTS")) {
        std::filesystem::copy_file(out, std::filesystem::path(keep) / (std::string(c.Name) + ".font"),
                                   std::filesystem::copy_options::overwrite_existing);
    }
    const std::vector<std::string> verdict = qm::testing::OracleOutputLines(qm::testing::RunPythonFile(
        kExportOracle, {c.Path, "0", out.string(), (fRoot / "sanitized.font").string(), c.Mode,
                        c.Edited ? kEdits : "{}", document.string()}));
    EXPECT_EQ(verdict, (std::vector<std::string>{"ots ok", "fonttools ok"}));
}

const TExportCase kExportCases[] = {
    {"DejaVuSans", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", false, "same", false},
    {"DejaVuSansEdited", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", false, "same", true},
    {"NotoSans", "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf", false, "same", false},
    {"NotoSansArabic", "/usr/share/fonts/truetype/noto/NotoSansArabic-Regular.ttf", false, "same", false},
    {"GentiumPlus", "/usr/share/fonts/truetype/gentiumplus/GentiumPlus-Regular.ttf", false, "same", false},
    {"CantarellToOTF", "/usr/share/fonts/opentype/cantarell/Cantarell-Regular.otf", true, "same", false},
    {"NotoSansCJKMember0", "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc", false, "converted",
     false},
    {"CantarellToTTF", "/usr/share/fonts/opentype/cantarell/Cantarell-Regular.otf", false, "converted",
     false},
    {"CIDKeyedToOTF", QM_TEST_DATA "/gen/cff_dicts/cid.otf", true, "same", false},
    {"NotoSansCJKMember0ToOTF", "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc", true, "same",
     false},
};

INSTANTIATE_TEST_SUITE_P(RealFonts, SfntExportOracle, ::testing::ValuesIn(kExportCases),
                         [](const ::testing::TestParamInfo<TExportCase>& aInfo) { return aInfo.param.Name; });

} // namespace
} // namespace QM_UNITY_ID
