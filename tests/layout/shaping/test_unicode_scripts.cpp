/*
 * Checks the script table parsed from Unicode's Scripts.txt format, first against fontTools over
 * the real file, then against small texts held in memory. Each table test loads a TUnicodeScripts
 * and then queries it by code point, either for the range that holds the point or for its script
 * alone. The fontTools comparison runs Python once for the whole list of points and matches its
 * answers with the table's. The last test is separate and checks how a script segment hands out
 * its glyph records.
 */
#include "layout/shaping/run/script_segment.h"
#include "layout/shaping/unicode_scripts.h"

#include "rtl/streams.h"

#include "support/python_oracle.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace qm;

namespace QM_UNITY_ID {
namespace {

std::u16string ScriptsFile() {
    std::string s =
        (std::filesystem::path(QM_TEST_DATA) / "../../resources/data/Unicode/Scripts.txt").string();
    // Widens the path byte by byte, which keeps it intact only while it is plain ASCII.
    return std::u16string(s.begin(), s.end());
}

// fontTools.unicodedata (Unicode 15.0): "codepoint name" per code point, the name with blanks.
std::vector<std::pair<int32_t, std::string>> FontToolsScripts(const std::vector<int32_t>& codePoints) {
    std::vector<std::pair<int32_t, std::string>> result;
    std::string input;
    for (int32_t c : codePoints) {
        input += std::to_string(c) + '\n';
    }
    // The script turns the blanks in a name into underscores, so that the >> below reads each name
    // as one word.
    const std::string output =
        qm::testing::RunPythonScript("import sys\n"
                                     "from fontTools import unicodedata as u\n"
                                     "for line in sys.stdin:\n"
                                     "    c = int(line)\n"
                                     "    print(c, u.script_name(u.script(c)).replace(' ', '_'))\n",
                                     {}, input);
    std::istringstream lines(output);
    int32_t c;
    std::string name;
    while (lines >> c >> name) {
        result.push_back({c, name});
    }
    return result;
}

} // namespace

TEST(UnicodeScripts, AgreesWithFontToolsUnicodeData) {
    TUnicodeScripts scripts;
    scripts.LoadFromFile(ScriptsFile());
    // Stops here if the file was not found or hardly parsed, before every lookup below fails one
    // by one.
    ASSERT_GT(scripts.Count(), 2000);
    std::vector<int32_t> points = {0x41,    0x20,    0x300,    0x915,  0x627,   0x5D0,   0x3042,  0x30A2,
                                   0x4E00,  0xAC00,  0xA840,   0x1400, 0x12000, 0x1E030, 0x11F00, 0x1E4D0,
                                   0x31350, 0x1D2C0, 0x10FFFF, 0xE000, 0x0378,  0x1F600, 0x0E01,  0x10D0};
    // Adds 2112 points, 0 to 204767. The step 97 shares no factor with 256, so the samples fall on
    // changing offsets within the blocks.
    for (int32_t c = 0; c < 0x32000; c += 97) {
        points.push_back(c);
    }
    auto expected = FontToolsScripts(points);
    ASSERT_EQ(expected.size(), points.size());
    for (const auto& [c, name] : expected) {
        const TUnicodeScript* range = scripts.GetScriptBlock(c);
        // A point without a script must have no range at all, rather than a range with an empty
        // script.
        if (name == "Unknown") {
            EXPECT_EQ(range, nullptr) << std::hex << c;
            continue;
        }
        ASSERT_NE(range, nullptr) << std::hex << c;
        std::u16string expectedName(name.begin(), name.end());
        // The code is looked up by the underscore spelling, so this comes before the loop that
        // puts the blanks back.
        EXPECT_EQ(range->Script.Signature, ScriptCodeFromPropertyName(expectedName)) << std::hex << c;
        for (char16_t& ch : expectedName) {
            ch = ch == u'_' ? u' ' : ch;
        }
        // The table keeps the hyphen of this name, which the plain exchange of underscores for
        // blanks cannot restore.
        if (expectedName == u"Phags Pa") {
            expectedName = u"Phags-Pa";
        }
        EXPECT_EQ(range->Name, expectedName) << std::hex << c;
    }
    EXPECT_EQ(scripts.GetScriptBlock(0x915)->Script.Signature, ScriptTag("dev2"));
    EXPECT_EQ(scripts.GetScriptBlock(0x20)->Script.Signature, ScriptCodeCommon);
    EXPECT_EQ(scripts.GetScriptBlock(0x11F00)->Script.Signature, ScriptCodeNone); // Kawi: no tag here
}

// Of the nine lines after the heading, four give ranges: Hebrew, the two Latin ones and Phags_Pa.
// A last code below the first, a negative or non-hex code, an empty code field and a missing
// semicolon each drop their line.
TEST(UnicodeScripts, LineRulesAndSorting) {
    std::string text = "# Scripts\n"
                       "0590..05FF ; Hebrew # later in the file than its neighbour below\n"
                       "0041..005A    ; Latin # Lu  [26]\n"
                       "00AA          ; Latin\n"
                       "A840..A877    ; Phags_Pa # Lo\n"
                       "0100..00FF    ; Latin # last below first\n"
                       "-001..0005    ; Latin\n"
                       "zzzz          ; Latin\n"
                       "              ; Latin\n"
                       "no semicolon\n";
    TBytesStream stream(std::vector<uint8_t>(text.begin(), text.end()));
    TUnicodeScripts scripts;
    scripts.LoadFromStream(stream);
    ASSERT_EQ(scripts.Count(), 4);
    // Hebrew stands first in the text, so Latin at index 0 shows that the ranges were sorted by
    // start code.
    EXPECT_EQ(scripts[0]->StartCode, 0x41);
    EXPECT_EQ(scripts.GetScriptBlock(0xAA)->Name, u"Latin");
    EXPECT_EQ(scripts.GetScriptBlock(0xA841)->Name, u"Phags-Pa");
    EXPECT_EQ(scripts.GetScriptBlock(0xA841)->Script.Signature, ScriptTag("phag"));
    EXPECT_EQ(scripts.GetScriptBlock(0x5D0)->Script.Signature, ScriptTag("hebr"));
    // 0x40 lies just below the first range and 0xAB just above the one-point range 00AA, so both
    // ends are tested as inclusive.
    EXPECT_EQ(scripts.GetScriptBlock(0x40), nullptr);
    EXPECT_EQ(scripts.GetScriptBlock(0xAB), nullptr);
    EXPECT_EQ(scripts.GetScriptBlock(0x110000), nullptr);

    // A failed load must leave the table empty, not holding the four ranges from before.
    scripts.LoadFromFile(u"/nonexistent/qm/Scripts.txt");
    EXPECT_EQ(scripts.Count(), 0);
    EXPECT_EQ(scripts.GetScriptBlock(0x41), nullptr);
}

TEST(UnicodeScripts, ScriptCodesAndDistinctScriptsAcrossLoads) {
    std::string text = "0000..001F ; Common # Cc [32] <control-0000>..<control-001F>\n"
                       "0041..005A ; Latin\n"
                       "0061..007A ; Latin\n"
                       "0300..036F ; Inherited\n"
                       "1400..167F ; Canadian_Aboriginal\n";
    TUnicodeScripts scripts;
    // The second load must replace the first: five ranges afterwards, not ten. Each pass makes its
    // own stream, so reading starts at the first byte again.
    for (int load = 0; load < 2; ++load) {
        TBytesStream stream(std::vector<uint8_t>(text.begin(), text.end()));
        scripts.LoadFromStream(stream);
    }
    EXPECT_EQ(scripts.Count(), 5);
    EXPECT_EQ(scripts.GetScript(0x10).Signature, ScriptCodeCommon);
    EXPECT_EQ(scripts.GetScript(0x301).Signature, ScriptCodeInherited);
    EXPECT_EQ(scripts.GetScript(0x62).Signature, ScriptTag("latn"));
    EXPECT_EQ(scripts.GetScriptBlock(0x1401)->Name, u"Canadian Aboriginal");
    // GetScript answers with ScriptCodeNone where GetScriptBlock would return null, so its result
    // can be read without a check.
    EXPECT_EQ(scripts.GetScript(0x20).Signature, ScriptCodeNone);     // between two ranges
    EXPECT_EQ(scripts.GetScript(0x10FFFF).Signature, ScriptCodeNone); // above the last
    std::vector<uint32_t> codes;
    for (const TUnicodeScriptItem* item : scripts.Scripts()) {
        codes.push_back(item->Script.Signature);
    }
    // Five ranges give four scripts: the two Latin ranges share one entry, and the order is that
    // of first appearance. Canadian Aboriginal has a name but no tag, hence ScriptCodeNoTag.
    EXPECT_EQ(codes, (std::vector<uint32_t>{ScriptCodeCommon, ScriptTag("latn"), ScriptCodeInherited,
                                            ScriptCodeNoTag}));
}

TEST(ScriptSegment, PositioningsKnowTheirSegment) {
    TScriptSegment segment(TOpenTypeScriptTag(ScriptTag("latn")));
    TGlyphPositioning* first = segment.AddGlyph(nullptr);
    TGlyphPositioning* second = segment.AddGlyph(nullptr);
    ASSERT_EQ(segment.Count(), 2);
    // Compares pointers: AddGlyph must return the very record the segment stores, in the order of
    // the calls.
    EXPECT_EQ(segment[0], first);
    EXPECT_EQ(segment[1], second);
    EXPECT_EQ(second->fScriptSegment, &segment);
    EXPECT_EQ(second->fSmartChar, nullptr);
}

} // namespace QM_UNITY_ID
