// Code points, glyph names and 8-bit encodings; the Macintosh glyph set and the Adobe standard
// encoding are judged by fontTools.

#include "fontdata/unicode/code_points_and_encodings.h"

#include "rtl/strings.h"

#include "support/python_oracle.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace qm;

namespace QM_UNITY_ID {
namespace {

// Runs a Python script (fontTools available) and returns its output lines.
std::vector<std::string> RunPythonOracle(const std::string& script) {
    return qm::testing::OracleOutputLines(qm::testing::RunPythonScript(script));
}

// Lets gtest print names and inputs as readable text when a check fails.
std::string Utf8Of(std::u16string_view text) {
    return Utf16ToUtf8(text);
}

} // namespace

// Bare digits are decimal and prefixed ones hexadecimal, with the letters of the prefix in either
// case. Noncharacters are refused like surrogates: 0x10FFFF gives -1, while 0x10FFFD is accepted.
// 1114112 is 0x110000, one past the last code point, and the ten-digit uni name must be refused
// instead of wrapping round in 32 bits.
TEST(CodePoints, ParseCodePointText) {
    const struct {
        const char16_t* text;
        int32_t expected;
    } cases[] = {
        {u"65", 65},
        {u"$41", 65},
        {u"0x41", 65},
        {u"uni0041", 65},
        {u"U0041", 65},
        {u"u1F600", 0x1F600},
        {u"UNI1F600", 0x1F600},
        {u"uFFFF", -1},
        {u"U+0041", -1},
        {u"", -1},
        {u"uni", -1},
        {u"-5", -1},
        {u"0xD800", -1},
        {u"1114112", -1},
        {u"0x10FFFF", -1},
        {u"0x10FFFD", 0x10FFFD},
        {u"uniFFFFFFFFFF", -1},
        {u"abc", -1},
        {u" 65", -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ParseCodePointText(c.text), c.expected) << Utf8Of(c.text);
    }
}

// The two properties aren't opposites. Surrogates and values out of range count as noncharacters
// without being scalar values, while 0xFDD0 to 0xFDEF and the values ending in FFFE or FFFF are
// both.
TEST(CodePoints, ScalarAndNonCharacterValues) {
    const struct {
        int32_t cp;
        bool scalar;
        bool nonCharacter;
    } cases[] = {
        {0, true, false},        {0xD7FF, true, false}, {0xD800, false, true}, {0xDFFF, false, true},
        {0xE000, true, false},   {0xFDCF, true, false}, {0xFDD0, true, true},  {0xFDEF, true, true},
        {0xFFFD, true, false},   {0xFFFE, true, true},  {0x1FFFE, true, true}, {0x10FFFF, true, true},
        {0x110000, false, true}, {-1, false, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsUnicodeScalarValue(c.cp), c.scalar) << std::hex << c.cp;
        EXPECT_EQ(IsNonCharacterCodePoint(c.cp), c.nonCharacter) << std::hex << c.cp;
        // None of these values is excluded, not even the surrogates or -1, so this is a separate
        // question from the two above.
        EXPECT_FALSE(IsExcludedCodePoint(c.cp));
    }
}

// Spaces turn into underscores, and other characters that don't fit are dropped. An underscore
// goes in front of a leading digit or dot, except for the special names .notdef and .null. The
// limit of 63 characters includes that underscore: "1" with 63 letters becomes "_1" with 61.
TEST(CodePoints, MakeValidGlyphName) {
    const std::u16string long70(70, u'a');
    const struct {
        std::u16string text;
        std::u16string expected;
    } cases[] = {
        {u"1st", u"_1st"},
        {u"a b", u"a_b"},
        {u"\u00E9", u""},
        {u".alt", u"_.alt"},
        {u".notdef", u".notdef"},
        {u".null", u".null"},
        {u"nonmarkingreturn", u"nonmarkingreturn"},
        {u"A-b.sc_1", u"Ab.sc_1"},
        // A dropped first character must not leave a name that starts with a digit.
        {u"\u00E91x", u"_1x"},
        {u"-.a", u"_.a"},
        {long70, std::u16string(63, u'a')},
        {std::u16string(63, u'b'), std::u16string(63, u'b')},
        {u"1" + std::u16string(63, u'c'), u"_1" + std::u16string(61, u'c')},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MakeValidGlyphName(c.text), c.expected) << Utf8Of(c.text);
    }
}

// The two directions aren't mirror images. Both 0x20AC and 0xA4 become 219, but 219 reads back as
// 0xA4, so the euro sign doesn't survive a round trip. Codes 0 and 13 are accepted only on the way
// to Mac Roman.
TEST(CodePoints, MacRomanConversions) {
    EXPECT_EQ(UnicodeToMacRoman(0xC4), 128);
    EXPECT_EQ(UnicodeToMacRoman(0x141), -1); // Lslash is in the set without a Mac code
    EXPECT_EQ(UnicodeToMacRoman(0x20AC), 219);
    EXPECT_EQ(UnicodeToMacRoman(0xA4), 219);
    EXPECT_EQ(UnicodeToMacRoman(13), 13);
    EXPECT_EQ(UnicodeToMacRoman(0), 0);
    EXPECT_EQ(UnicodeToMacRoman(10), -1);
    EXPECT_EQ(UnicodeToMacRoman(-1), -1);
    EXPECT_EQ(UnicodeToMacRoman(0x4E00), -1);
    EXPECT_EQ(MacRomanToUnicode(219), 0xA4);
    EXPECT_EQ(MacRomanToUnicode(240), -1);
    EXPECT_EQ(MacRomanToUnicode(0), -1);
    EXPECT_EQ(MacRomanToUnicode(13), -1);
    EXPECT_EQ(MacRomanToUnicode(128), 0xC4);
    EXPECT_EQ(MacRomanToUnicode(256), -1);
    EXPECT_EQ(MacRomanToUnicode(-1), -1);

    // Euro has a Mac code; Scaron has none, nor has its Windows-1252 byte 0x8A; U+1F600 has neither.
    EXPECT_EQ(UnicodeToMacRomanString(u"A\u00C4\u20AC\r\n\u0160\U0001F600"), std::string("A\x80\xDB\r\n?"));
    // The string is built by length because a literal holding just a null character would convert
    // to an empty string and test nothing.
    EXPECT_EQ(UnicodeToMacRomanString(std::u16string(1, u'\0')), std::string());
    // The string form is more lenient than the single lookup: it keeps CR and LF, turns byte 1
    // into a space and passes 0xF0 through as U+00F0, where MacRomanToUnicode gives -1 for 13 and
    // 240.
    EXPECT_EQ(MacRomanToUnicodeString(std::string("A\x80\xDB\r\n\x01\xF0", 7)), u"A\u00C4\u00A4\r\n \u00F0");
}

// Symbol codes are a byte added to 0xF000, and the byte is read as Windows-1252. 0xF041 therefore
// gives 0x41, and 0xF100 is already outside the block.
TEST(CodePoints, SymbolCodes) {
    EXPECT_EQ(SymbolCodeToUnicode(-1), -1);
    EXPECT_EQ(SymbolCodeToUnicode(0xF041), 0x41);
    EXPECT_EQ(SymbolCodeToUnicode(0x41), 0x41);
    EXPECT_EQ(SymbolCodeToUnicode(0xF080), 0x20AC); // Windows-1252 0x80 is the euro sign
    EXPECT_EQ(SymbolCodeToUnicode(0x100), -1);
    EXPECT_EQ(SymbolCodeToUnicode(0xF100), -1);
    EXPECT_EQ(UnicodeToSymbolCode(0x41), 0xF041);
    EXPECT_EQ(UnicodeToSymbolCode(0x20AC), 0xF080);
    // A real question mark must give its own code, distinct from the -1 of characters that have no
    // byte, such as 0x4E00 below.
    EXPECT_EQ(UnicodeToSymbolCode(0x3F), 0xF03F);
    EXPECT_EQ(UnicodeToSymbolCode(0x4E00), -1);
    EXPECT_EQ(UnicodeToSymbolCode(0x1F600), -1);
    EXPECT_EQ(UnicodeToSymbolCode(-5), -1);
}

TEST(CodePoints, CodePagesAndType1Set) {
    // The result is a row index, not a code page or bit number, so 0 is a valid hit and only -1
    // means not found.
    EXPECT_EQ(LookupCodePageRecord(1252), 0);
    EXPECT_EQ(LookupCodePageRecord(437), 63);
    EXPECT_EQ(LookupCodePageRecord(1361), 21);
    EXPECT_EQ(LookupCodePageRecord(1200), -1);
    std::set<uint32_t> bits;
    for (const TheCodepageRecord& row : TheCodepageRecords) {
        // The insertion reports false for a value already present, so two rows sharing a bit fail
        // here.
        EXPECT_TRUE(bits.insert(row.Bit).second) << row.CodePage;
    }

    // Indexes 0 to 94 cover 32 to 126. Indexes 95 to 188 cover 161 to 255 without 173, which makes
    // 94 codes; the characters above 255 follow from 189.
    EXPECT_EQ(Type1CharacterOfIndex(0), 32);
    EXPECT_EQ(Type1CharacterOfIndex(94), 126);
    EXPECT_EQ(Type1CharacterOfIndex(95), 161);
    EXPECT_EQ(Type1CharacterOfIndex(188), 255);
    EXPECT_EQ(Type1CharacterOfIndex(189), 0x131);
    EXPECT_EQ(Type1CharacterOfIndex(244), 0xFB02);
    EXPECT_EQ(Type1CharacterOfIndex(245), -1);
    EXPECT_EQ(Type1CharacterOfIndex(-1), -1);
    EXPECT_EQ(Type1IndexOfCharacter(173), -1);
    EXPECT_EQ(Type1IndexOfCharacter(0x20AC), 225);
    // Index and character must convert back and forth without loss, and the characters must
    // strictly ascend, which also rules out repeats.
    for (int32_t i = 0; i < Type1CharacterSetCount; ++i) {
        EXPECT_EQ(Type1IndexOfCharacter(Type1CharacterOfIndex(i)), i);
        if (i > 0) {
            EXPECT_LT(Type1CharacterOfIndex(i - 1), Type1CharacterOfIndex(i));
        }
    }
}

// fontTools' standardGlyphOrder is the 'post' table's order; its mac_roman codec is Apple's mapping.
TEST(CodePoints, MacintoshSetMatchesFontTools) {
    const std::vector<std::string> lines = RunPythonOracle(R"PY(
from fontTools.ttLib.standardGlyphOrder import standardGlyphOrder
for i, name in enumerate(standardGlyphOrder):
    print("name", i, name)
for b in range(256):
    print("mac", b, ord(bytes([b]).decode("mac_roman")))
)PY");
    // Stops here if the script failed or printed something else, since the loops below rely on the
    // full set of names and codes.
    ASSERT_EQ(lines.size(), 258u + 256u);
    // Filled by the "mac" lines and read only after the loop, once the entries are complete.
    std::vector<int32_t> codec(256, -1);
    for (const std::string& line : lines) {
        std::istringstream in(line);
        std::string kind, name;
        int index = 0;
        in >> kind >> index;
        if (kind == "name") {
            in >> name;
            // Guards the table access that follows; a failed ASSERT leaves the test before the
            // index is used.
            ASSERT_LT(index, MacintoshCharacterSetCount);
            const std::string ours =
                Utf8Of(TheMacintoshCharacterSet[static_cast<size_t>(index)].PostScriptName);
            // These three rows carry a name of their own in the table. StandardMacGlyphName must
            // still return the standard name for them, as checked for each index below.
            if (index == 172 || index == 210 || index == 250) {
                EXPECT_NE(ours, name) << index;
            } else {
                EXPECT_EQ(ours, name) << index;
            }
            EXPECT_EQ(Utf8Of(StandardMacGlyphName(index)), name) << index;
        } else {
            in >> codec[static_cast<size_t>(index)];
        }
    }
    // Rows whose Unicode value differs from the codec on purpose. The check below demands the
    // difference, so bringing a row into line with the codec means removing it from this set.
    const std::set<int> ownChoices = {1, 2, 159, 188, 189, 195, 210};
    std::set<int> macCodes;
    for (int i = 0; i < MacintoshCharacterSetCount; ++i) {
        const TheTheMacintoshCharacterSets& row = TheMacintoshCharacterSet[static_cast<size_t>(i)];
        // Must come before the codec lookup, because a negative Mac code can't serve as an index.
        if (row.MacChar < 0) {
            EXPECT_TRUE(i == 0 || i >= 226) << "only .notdef and the closing rows lack a Mac code";
            continue;
        }
        EXPECT_TRUE(macCodes.insert(row.MacChar).second) << "Mac code twice: " << row.MacChar;
        if (ownChoices.count(i)) {
            EXPECT_NE(row.Unicode, codec[static_cast<size_t>(row.MacChar)]) << i;
        } else {
            EXPECT_EQ(row.Unicode, codec[static_cast<size_t>(row.MacChar)]) << i << " " << row.MacChar;
        }
    }
    // 0, 13, the printable ASCII codes and 128 ... 255.
    EXPECT_EQ(macCodes.size(), 2u + 95u + 128u);
    // One past the last standard glyph, 257, gives an empty name.
    EXPECT_EQ(StandardMacGlyphName(258), u"");
}

// The script prints -1 for .notdef, the same value the function returns for a code without a
// character, so unassigned codes need no branch of their own.
TEST(CodePoints, StandardEncodingMatchesFontTools) {
    const std::vector<std::string> lines = RunPythonOracle(R"PY(
from fontTools.encodings.StandardEncoding import StandardEncoding
from fontTools.agl import LEGACY_AGL2UV
for code, name in enumerate(StandardEncoding):
    print(code, name, LEGACY_AGL2UV[name][0] if name != ".notdef" else -1)
)PY");
    ASSERT_EQ(lines.size(), 256u);
    for (const std::string& line : lines) {
        std::istringstream in(line);
        int code = 0;
        std::string name;
        int32_t uv = 0;
        in >> code >> name >> uv;
        if (name == "periodcentered") {
            // Type 1 fonts mean the bullet operator here.
            EXPECT_EQ(StandardEncodingToUnicode(code), 0x2219);
        } else {
            EXPECT_EQ(StandardEncodingToUnicode(code), uv) << code << " " << name;
        }
    }
    // Code 180 is periodcentered, so the exception is also pinned by number, independent of the
    // names in the script's output.
    EXPECT_EQ(StandardEncodingToUnicode(180), 0x2219);
    EXPECT_EQ(StandardEncodingToUnicode(176), -1);
    EXPECT_EQ(StandardEncodingToUnicode(-1), -1);
    EXPECT_EQ(StandardEncodingToUnicode(256), -1);
}

} // namespace QM_UNITY_ID
