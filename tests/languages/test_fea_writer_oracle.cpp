// The feature-file writer judged by feaLib: the layout of imported fonts written as a feature file and
// compiled by fontTools into a copy of the font without its GDEF, GSUB and GPOS shapes as the original
// does, and keeps its aalt alternates, glyph classes, the marks each lookup lets through, carets and
// feature parameters.

#include "languages/writers/fea_writer.h"

#include "sfnt/sfnt_test_fonts.h"
#include "support/python_oracle.h"

#include "fontcontainer/font_container.h"
#include "fontio/sfnt_importer.h"
#include "layout/model/feature_set.h"
#include "layout/model/feature_set_lookup.h"
#include "layout/model/lookup_lists.h"
#include "rtl/strings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace qm {
namespace QM_UNITY_ID {
namespace {

class FeaWriterOracle : public ::testing::TestWithParam<const char*> {};

TEST_P(FeaWriterOracle, FeaLibBuildsWhatTheFontHad) {
    const std::string path = GetParam();
    if (!std::filesystem::exists(path)) {
        GTEST_SKIP() << path << " is missing";
    }
    TFontContainer font;
    TOpenTypeImporter importer(&font);
    importer.ImportFromFile(Utf8ToUtf16(path));
    TFEADecompiler writer(font.FeatureSet(), u"", u"");
    const std::string text = Utf16ToUtf8(writer.DecompileAll());
    const std::filesystem::path oracle =
        std::filesystem::path(QM_TEST_DATA) / ".." / "oracles" / "otl_roundtrip.py";
    const std::vector<std::string> verdict =
        qm::testing::OracleOutputLines(qm::testing::RunPythonFile(oracle, {"fea", path, "3000"}, text));
    ASSERT_FALSE(verdict.empty());
    ASSERT_EQ(verdict[0], "fealib ok");
    ASSERT_EQ(verdict.size(), 8u) << ::testing::PrintToString(verdict);
    EXPECT_EQ(verdict[1], "ots ok");
    EXPECT_EQ(verdict[2].rfind("shape same", 0), 0u) << verdict[2];
    EXPECT_EQ(verdict[3], "aalt same");
    EXPECT_EQ(verdict[4], "classdefs same");
    EXPECT_EQ(verdict[5], "marks same");
    EXPECT_EQ(verdict[6], "carets same");
    EXPECT_EQ(verdict[7], "params same");
}

// feaLib builds each text of a folder on the font's glyphs: one line per file, "NAME ok" or "NAME error".
constexpr const char* kFeaLibEach = R"PY(
import os, sys
from fontTools.ttLib import TTFont
from fontTools.feaLib.builder import addOpenTypeFeaturesFromString
font = TTFont(sys.argv[1])
for tag in ("GDEF", "GSUB", "GPOS"):
    if tag in font:
        del font[tag]
for name in sorted(os.listdir(sys.argv[2])):
    with open(os.path.join(sys.argv[2], name), encoding="utf-8") as f:
        text = f.read()
    try:
        addOpenTypeFeaturesFromString(font, text)
        print(name + " ok")
    except Exception as e:
        print(name + " error " + str(e).replace("\n", " ")[:300])
)PY";

// Every lookup written alone (its flags, for a mark lookup its own mark classes) is a lookup block
// feaLib builds after the document's glyph class definitions; lookups whose rules call others are left
// out, as they name lookups they do not define.
TEST_P(FeaWriterOracle, EachLookupAloneIsALookupBlockFeaLibBuilds) {
    const std::string path = GetParam();
    if (!std::filesystem::exists(path)) {
        GTEST_SKIP() << path << " is missing";
    }
    TFontContainer font;
    TOpenTypeImporter importer(&font);
    importer.ImportFromFile(Utf8ToUtf16(path));
    std::string pattern = (std::filesystem::path(QM_TEST_BINARY_DIR) / "fea_lookups_XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const std::filesystem::path dir(pattern);
    std::string classes;
    {
        TFEADecompiler document(font.FeatureSet(), u"", u"");
        const std::string text = Utf16ToUtf8(document.DecompileAll());
        for (size_t at = 0; at < text.size();) {
            const size_t end = text.find("\r\n", at);
            const std::string line = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
            if (line.starts_with("@")) {
                classes += line + "\n";
            }
            at = end == std::string::npos ? text.size() : end + 2;
        }
    }
    int32_t written = 0;
    for (TAbstractFeatureSetLookup* lookup : *font.FeatureSet()->Lookups()) {
        const uint8_t kind = lookup->GetLookupType();
        if (kind == 5 || kind == 15 || kind == 17 || kind == 0 || kind == 255) {
            continue;
        }
        TFEADecompiler writer(font.FeatureSet(), u"", u"");
        char name[32];
        std::snprintf(name, sizeof name, "%05d.fea", written++);
        std::ofstream(dir / name, std::ios::binary) << classes << Utf16ToUtf8(writer.DecompileLookup(lookup));
    }
    ASSERT_GT(written, 5);
    const std::vector<std::string> verdicts =
        qm::testing::OracleOutputLines(qm::testing::RunPythonScript(kFeaLibEach, {path, dir.string()}));
    EXPECT_EQ(static_cast<int32_t>(verdicts.size()), written);
    for (const std::string& verdict : verdicts) {
        EXPECT_NE(verdict.find(" ok"), std::string::npos) << verdict;
    }
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

INSTANTIATE_TEST_SUITE_P(Fonts, FeaWriterOracle,
                         ::testing::Values(qm::testing::kDejaVuSansPath, qm::testing::kNotoSansPath,
                                           "/usr/share/fonts/truetype/noto/NotoSansArabic-Regular.ttf",
                                           "/usr/share/fonts/truetype/gentiumplus/GentiumPlus-Regular.ttf"));

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
