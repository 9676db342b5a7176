// Release names of real fonts judged by fontTools.agl: the glyph names, best cmap and composite members
// of each font come from fontTools (glyph_names_oracle.py), our release names go back to it.
#include "font_data_suite.h"
#include "support/glyph_names_font.h"
#include "support/python_oracle.h"

#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontdata/unicode/code_points_and_encodings.h"
#include "outline/outline_base.h"
#include "rtl/streams.h"
#include "rtl/strings.h"
#include "sfnt/post_table.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace qm {
namespace QM_UNITY_ID {
namespace {

using testing::RunPythonFile;

// QM_TEST_DATA is the data folder, so the script sits in its sibling support folder. The same
// script serves three commands here: dump, judge and post.
std::filesystem::path GlyphNamesOracleScript() {
    return std::filesystem::path(QM_TEST_DATA) / ".." / "support" / "glyph_names_oracle.py";
}

// The font's glyphs with their names, code points and composite members, as fontTools reads them.
std::unique_ptr<TFontContainer> LoadNamingFont(const std::string& aPath) {
    return testing::BuildNamingFont(RunPythonFile(GlyphNamesOracleScript(), {"dump", aPath}));
}

// Both counts are compared for equality, so a different release of an installed font can need new
// numbers.
struct TNamingFontCase {
    const char* Path;
    // Glyphs mapped only into the Private Use Area.
    int32_t PrivateUseOnly;
    // Unmapped glyphs whose font name has a part fontTools reads as nothing, so it cannot judge ours.
    int32_t Unjudged;
};

// WithParamInterface only adds GetParam; the fixture itself comes from FontDataSuite.
class GlyphNamesOracle : public testing::FontDataSuite,
                         public ::testing::WithParamInterface<TNamingFontCase> {};

TEST_P(GlyphNamesOracle, ReleaseNamesAgreeWithTheAdobeGlyphListAndExportNamesAreValid) {
    std::unique_ptr<TFontContainer> font = LoadNamingFont(GetParam().Path);
    // An empty font would let every loop below pass without checking a glyph.
    ASSERT_GT(font->Count(), 0);
    std::string input;
    int32_t privateUseOnly = 0;
    {
        // The block ends this scope before ForceValidPostScriptNames changes the names.
        TFastGlyphNameSearchScope fastNames(*font);
        for (TGlyphContainer* glyph : *font) {
            const std::u16string ours = glyph->ReleaseName();
            const std::string id = std::to_string(glyph->GlyphIndex());
            if (!glyph->IsMapped()) {
                // Fatal, because an empty name would leave the judge a line with its last field
                // missing.
                ASSERT_FALSE(ours.empty()) << Utf16ToUtf8(glyph->Name());
                input += "unmapped " + id + " " + Utf16ToUtf8(glyph->Name()) + " " + Utf16ToUtf8(ours) + "\n";
                continue;
            }
            const int32_t cp = glyph->PreferredCodePoint();
            // This is the Private Use Area of the first plane only; private code points of planes
            // 15 and 16 go to the judge as mapped.
            if (cp >= 0xE000 && cp <= 0xF8FF) {
                // Nothing comes from the code point: the composite members' name, else the own name.
                ++privateUseOnly;
                if (!glyph->MainOutline()->HasComposites()) {
                    EXPECT_EQ(ours, MakeValidGlyphName(glyph->Name())) << Utf16ToUtf8(glyph->Name());
                }
                EXPECT_FALSE(ours.empty());
                continue;
            }
            // The code point is written in decimal: glyph 36 mapped to U+0041 and named A gives
            // "mapped 36 65 A".
            input += "mapped " + id + " " + std::to_string(cp) + " " + Utf16ToUtf8(ours) + "\n";
        }
    }
    EXPECT_EQ(privateUseOnly, GetParam().PrivateUseOnly);
    const std::vector<std::string> verdict =
        testing::OracleOutputLines(RunPythonFile(GlyphNamesOracleScript(), {"judge"}, input));
    // Fatal, because size() - 2 below would wrap around on a shorter output.
    ASSERT_GE(verdict.size(), 2u);
    // Each glyph outside the private use branch wrote one input line, so this total shows that the
    // script judged them all.
    EXPECT_EQ(verdict[verdict.size() - 2], "checked " + std::to_string(font->Count() - privateUseOnly));
    EXPECT_EQ(verdict.back(), "unjudged " + std::to_string(GetParam().Unjudged));
    // The lines before the two totals are disagreements, each reported as its own failure; with
    // five lines these are indexes 0 to 2.
    for (size_t i = 0; i + 2 < verdict.size(); ++i) {
        ADD_FAILURE() << verdict[i];
    }

    // Must follow the judging, which needs the names the font came with; from here Name() gives
    // the export names.
    font->ForceValidPostScriptNames(true);
    std::set<std::u16string> names;
    for (TGlyphContainer* glyph : *font) {
        const std::u16string& name = glyph->Name();
        EXPECT_TRUE(names.insert(name).second) << "repeated " << Utf16ToUtf8(name);
        EXPECT_FALSE(name.empty());
        EXPECT_LE(name.size(), 63u) << Utf16ToUtf8(name);
        for (char16_t c : name) {
            const bool allowed = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') ||
                                 (c >= u'0' && c <= u'9') || c == u'.' || c == u'_';
            EXPECT_TRUE(allowed) << Utf16ToUtf8(name);
        }
    }

    // The names as a post table in a copy of the font: fontTools reads them back and OTS accepts it.
    TTablePost post(Tag("post"));
    // Filled in the same loop as the table, so the expected text has its names in the table's
    // glyph order.
    std::string written;
    for (TGlyphContainer* glyph : *font) {
        post.AddPostScriptName(glyph->Name());
        written += Utf16ToUtf8(glyph->Name()) + "\n";
    }
    TMemoryStream stream;
    post.SaveToStream(stream);
    const std::vector<uint8_t> bytes = stream.ToBytes();
    // mkdtemp overwrites the six X characters in place, so the string must be writable and the
    // folder path is taken from it only afterwards.
    std::string pattern = (std::filesystem::temp_directory_path() / "qm_post_XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const std::filesystem::path folder = pattern;
    // The temporary stream closes at the end of this statement, so the bytes are on disk before
    // the script opens the file.
    std::ofstream(folder / "post", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // This run also writes font.ttf, which ots-sanitize reads next.
    EXPECT_EQ(RunPythonFile(GlyphNamesOracleScript(), {"post", GetParam().Path, (folder / "post").string(),
                                                       (folder / "font.ttf").string()}),
              written);
    const std::string ots = "ots-sanitize " + testing::ShellQuotedOracleWord((folder / "font.ttf").string()) +
                            " " + testing::ShellQuotedOracleWord((folder / "out.ttf").string()) + " > " +
                            testing::ShellQuotedOracleWord((folder / "ots.txt").string()) + " 2>&1";
    // A missing ots-sanitize fails here too, since the shell then returns a nonzero status; the
    // log is read only on failure.
    EXPECT_EQ(std::system(ots.c_str()), 0) << testing::ReadWholeFile(folder / "ots.txt");
    std::error_code ec;
    // With the error code a failed clean-up neither throws nor fails the test.
    std::filesystem::remove_all(folder, ec);
}

// The numbers after each path are PrivateUseOnly and Unjudged: for DejaVu Sans 96 glyphs skip the
// judge and 21 of those sent to it get no verdict.
INSTANTIATE_TEST_SUITE_P(
    Fonts, GlyphNamesOracle,
    ::testing::Values(TNamingFontCase{"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 96, 21},
                      TNamingFontCase{"/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf", 0, 34},
                      TNamingFontCase{"/usr/share/fonts/truetype/noto/NotoSansArabic-Regular.ttf", 0, 119},
                      TNamingFontCase{"/usr/share/fonts/truetype/noto/NotoSansDevanagari-Regular.ttf", 0,
                                      671},
                      TNamingFontCase{"/usr/share/fonts/opentype/cantarell/Cantarell-Regular.otf", 0, 7}));

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
