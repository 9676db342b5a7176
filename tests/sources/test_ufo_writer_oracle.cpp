// UFO packages written from imported OpenType fonts, judged by fontTools' validating UFO reader,
// ufoLib2, defcon and fontmake against the original fonts.

#include "fontcontainer/font_container.h"
#include "fontio/sfnt_import_test_support.h"
#include "sources/ufo_writer.h"
#include "support/python_oracle.h"
#include "support/system_font_paths.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace qm {
namespace QM_UNITY_ID {
namespace {

const std::filesystem::path kUFOJudge =
    std::filesystem::path(QM_TEST_DATA) / ".." / "oracles" / "ufo_write_judge.py";

class UFOWriterOracle : public testing::TTempFolderTest, public ::testing::WithParamInterface<const char*> {
protected:
    std::filesystem::path Export(const std::string& aFont) {
        auto imported = fontio_test::ImportFile(aFont);
        const std::filesystem::path package = fRoot / "font.ufo";
        TUFOExporter exporter;
        EXPECT_TRUE(exporter.ExportToFolder(*imported->Font, nullptr, Utf8ToUtf16(package.string()), false));
        return package;
    }
};

TEST_P(UFOWriterOracle, PackageValidatesAndHoldsTheFontsGlyphs) {
    const std::string font = GetParam();
    if (!std::filesystem::exists(font)) {
        GTEST_SKIP() << "no " << font;
    }
    const std::filesystem::path package = Export(font);
    const std::vector<std::string> lines =
        testing::OracleOutputLines(testing::RunPythonFile(kUFOJudge, {"validate", package.string(), font}));
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "ok");
    for (size_t i = 1; i < lines.size(); ++i) {
        ADD_FAILURE() << lines[i];
    }
}

INSTANTIATE_TEST_SUITE_P(Fonts, UFOWriterOracle,
                         ::testing::Values(testing::kDejaVuSansPath, testing::kNotoSansPath,
                                           "/usr/share/fonts/truetype/noto/NotoSansArabic-Regular.ttf",
                                           testing::kCantarellPath));

// fontmake builds a font from the package that matches the original: fontmake takes about a minute, so
// one font with marks, kerning and cubic outlines stands for the others.
TEST_F(UFOWriterOracle, FontmakeBuildsTheFontAgainFromThePackage) {
    const std::string font = testing::kCantarellPath;
    if (!std::filesystem::exists(font)) {
        GTEST_SKIP() << "no " << font;
    }
    const std::filesystem::path package = Export(font);
    const std::vector<std::string> lines = testing::OracleOutputLines(
        testing::RunPythonFile(kUFOJudge, {"fontmake", package.string(), font, (fRoot / "built").string()}));
    const std::vector<std::string> expected = {
        "font.otf ots ok", "font.otf glyphs differ 0 ", "font.otf shaping same",
        "font.ttf ots ok", "font.ttf glyphs differ 0 ", "font.ttf shaping same",
    };
    EXPECT_EQ(lines, expected);
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
