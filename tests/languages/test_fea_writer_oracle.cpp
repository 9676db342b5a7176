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
#include "rtl/strings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace qm {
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

INSTANTIATE_TEST_SUITE_P(Fonts, FeaWriterOracle,
                         ::testing::Values(qm::testing::kDejaVuSansPath, qm::testing::kNotoSansPath,
                                           "/usr/share/fonts/truetype/noto/NotoSansArabic-Regular.ttf",
                                           "/usr/share/fonts/truetype/gentiumplus/GentiumPlus-Regular.ttf"));

} // namespace
} // namespace qm
