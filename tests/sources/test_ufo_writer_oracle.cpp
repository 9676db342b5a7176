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

// Checks that a UFO package written from an imported font still holds that font. Both tests follow
// one path: skip if the font isn't installed, import it, export it to font.ufo under the test's
// temp folder, then pass the package and the original font to one Python script and read its
// output lines. The script's first argument selects the check, "validate" or "fontmake". The C++
// side only compares text, so its expectations must change together with the script's wording.
const std::filesystem::path kUFOJudge =
    std::filesystem::path(QM_TEST_DATA) / ".." / "oracles" / "ufo_write_judge.py";

class UFOWriterOracle : public testing::TTempFolderTest, public ::testing::WithParamInterface<const char*> {
protected:
    // Uses EXPECT_TRUE because ASSERT_TRUE returns without a value and won't compile in a function
    // that returns a path. A failed export is therefore recorded, yet the path is still returned
    // and the judge still runs on it.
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
    // The skip stands in the test body because GTEST_SKIP returns only from the function it is in.
    if (!std::filesystem::exists(font)) {
        GTEST_SKIP() << "no " << font;
    }
    const std::filesystem::path package = Export(font);
    const std::vector<std::string> lines =
        testing::OracleOutputLines(testing::RunPythonFile(kUFOJudge, {"validate", package.string(), font}));
    // Must stay fatal: with no output, lines[0] below would read past the end.
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "ok");
    // Each line after the first becomes its own failure, so one run reports all the problems the
    // judge printed.
    for (size_t i = 1; i < lines.size(); ++i) {
        ADD_FAILURE() << lines[i];
    }
}

INSTANTIATE_TEST_SUITE_P(Fonts, UFOWriterOracle,
                         ::testing::Values(testing::kDejaVuSansPath, testing::kNotoSansPath,
                                           "/usr/share/fonts/truetype/noto/NotoSansArabic-Regular.ttf",
                                           testing::kCantarellPath));

// fontmake builds a font from the package that matches the original. fontmake takes a while, so two
// fonts stand for the others: Cantarell (cubic outlines, marks and kerning, a Latin text) and Noto Sans
// Arabic (cursive attachment, ligature marks, an Arabic text).
struct TFontmakeCase {
    const char* Font;
    const char* Text;
};

class UFOWriterFontmake : public testing::TTempFolderTest,
                          public ::testing::WithParamInterface<TFontmakeCase> {};

TEST_P(UFOWriterFontmake, BuildsTheFontAgainFromThePackage) {
    const std::string font = GetParam().Font;
    if (!std::filesystem::exists(font)) {
        GTEST_SKIP() << "no " << font;
    }
    auto imported = fontio_test::ImportFile(font);
    const std::filesystem::path package = fRoot / "font.ufo";
    TUFOExporter exporter;
    // Fatal here, unlike in Export, so a failed export never starts the slow fontmake run.
    ASSERT_TRUE(exporter.ExportToFolder(*imported->Font, nullptr, Utf8ToUtf16(package.string()), false));
    const std::vector<std::string> lines = testing::OracleOutputLines(testing::RunPythonFile(
        kUFOJudge, {"fontmake", package.string(), font, (fRoot / "built").string(), GetParam().Text}));
    // The whole list is compared, so a missing, extra or reordered line fails. The space after
    // each 0 is part of the expected text.
    const std::vector<std::string> expected = {
        "font.otf ots ok", "font.otf glyphs differ 0 ", "font.otf shaping same",
        "font.ttf ots ok", "font.ttf glyphs differ 0 ", "font.ttf shaping same",
    };
    EXPECT_EQ(lines, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Fonts, UFOWriterFontmake,
    ::testing::Values(
        TFontmakeCase{testing::kCantarellPath,
                      "Hamburgefonstiv AVATAR Wo To fi 1/2 \u00e9\u00e0\u00f1 a\u0301 o\u0308 g\u0327"},
        TFontmakeCase{"/usr/share/fonts/truetype/noto/NotoSansArabic-Regular.ttf",
                      "\u0628\u0633\u0645 \u0627\u0644\u0644\u0647 \u0627\u0644\u0631\u062d\u0645\u0646 "
                      "\u0628\u064e\u064a\u0651\u0650\u0646 \u0644\u0627 \u0647\u0640\u0640\u0647"}));

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
