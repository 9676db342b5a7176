#include "fontdata/unicode/code_pages.h"

#include "support/python_oracle.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

using namespace qm;

namespace QM_UNITY_ID {
namespace {

// Python's codecs of the Windows code pages, from Microsoft's tables. Python's cp936 is plain GBK, which
// lacks the euro sign of Windows' 936 at 0x80; that one byte is tested on its own below.
const std::map<int, std::string> kPythonCodecs = {
    {932, "cp932"},   {936, "gbk"},     {949, "cp949"},   {950, "cp950"},   {1250, "cp1250"},
    {1251, "cp1251"}, {1252, "cp1252"}, {1253, "cp1253"}, {1254, "cp1254"}, {1255, "cp1255"},
    {1256, "cp1256"}, {1257, "cp1257"}, {1258, "cp1258"}, {1361, "johab"}};

// One Python run: for each code page, "E cp codepoint code" for a sample of code points and
// "D cp code unit" for a sample of one- and two-byte codes, -1 where Python refuses.
const char* kOracleScript = R"PY(
import sys
codecs = dict(a.split('=') for a in sys.argv[1:])
points = list(range(0, 0x3400, 7)) + list(range(0x3400, 0x10000, 61)) + [0x3042, 0xAC00, 0x4E00, 0x20AC, 0x1F600]
codes = list(range(0, 256)) + [(hi << 8) | lo for hi in range(0x81, 0x100, 3) for lo in range(0x30, 0x100, 5)]
out = []
for cp, name in codecs.items():
    for p in points:
        if 0xD800 <= p <= 0xDFFF:
            continue
        try:
            b = chr(p).encode(name)
            v = b[0] if len(b) == 1 else (b[0] << 8 | b[1]) if len(b) == 2 else -1
        except UnicodeError:
            v = -1
        out.append('E %s %d %d' % (cp, p, v))
    for c in codes:
        b = bytes([c]) if c < 256 else bytes([c >> 8, c & 0xFF])
        try:
            t = b.decode(name)
            v = ord(t) if len(t) == 1 and ord(t) < 0x10000 else -1
        except UnicodeError:
            v = -1
        out.append('D %s %d %d' % (cp, c, v))
print('\n'.join(out))
)PY";

// Runs the script (written into a fresh temporary folder) with the arguments; returns its output.
std::string RunOracle() {
    std::vector<std::string> args;
    for (const auto& [cp, name] : kPythonCodecs) {
        args.push_back(std::to_string(cp) + '=' + name);
    }
    return qm::testing::RunPythonScript(kOracleScript, args);
}

// Where glibc's tables and Microsoft's differ: Windows 932 maps the single bytes 0x80, 0xA0 and
// 0xFD..0xFF (to U+0080 and U+F8F0..U+F8F3); Windows 950 has the ETEN rows 0xC6A1..0xC8FE (glibc keeps
// them as private use) and no 0x80; Johab differs in 0x5C and some jamo codes.
bool KnownTableDifference(int cp, char kind, int value, int ours, int python) {
    auto etenRow = [](int code) { return code >= 0xC6A1 && code <= 0xC8FE; };
    switch (cp) {
    case 932:
        return kind == 'D' && (value == 0x80 || value == 0xA0 || value >= 0xFD) && value <= 0xFF;
    case 950:
        return kind == 'D' ? (etenRow(value) || value == 0x80) : (etenRow(ours) || etenRow(python));
    case 1361:
        return kind == 'D' && (value == 0x5C || (value >= 0x8441 && value <= 0x8460));
    default:
        return false;
    }
}

} // namespace

TEST(CodePages, SingleCharactersAgreeWithPythonCodecs) {
    std::istringstream lines(RunOracle());
    char kind;
    int cp, value, expected;
    int checked = 0;
    int mismatches = 0;
    while (lines >> kind >> cp >> value >> expected) {
        ++checked;
        if (cp == 936 && (value == 0x80 || value == 0x20AC)) {
            continue;
        }
        if (kind == 'E') {
            int got = UnicodeToCodePageChar(value, cp);
            // A character with two codes (932's NEC and IBM rows) may be written with either; a one-way
            // (best-fit) code, one that reads back as another character, is a choice of the table.
            bool sameCharacter = got != -1 && expected != -1 && CodePageCharToUnicode(got, cp) == value;
            bool bestFit = (got != -1 && CodePageCharToUnicode(got, cp) != value) ||
                           (expected != -1 && CodePageCharToUnicode(expected, cp) != value);
            if (got != expected && !sameCharacter && !bestFit &&
                !KnownTableDifference(cp, kind, value, got, expected) && mismatches++ < 20) {
                ADD_FAILURE() << "UnicodeToCodePageChar(0x" << std::hex << value << ", " << std::dec << cp
                              << ") = " << got << ", Python " << expected;
            }
        } else {
            int got = CodePageCharToUnicode(value, cp);
            if (got != expected && !KnownTableDifference(cp, kind, value, got, expected) &&
                mismatches++ < 20) {
                ADD_FAILURE() << "CodePageCharToUnicode(0x" << std::hex << value << ", " << std::dec << cp
                              << ") = " << got << ", Python " << expected;
            }
        }
    }
    EXPECT_GT(checked, 60000);
    EXPECT_EQ(mismatches, 0);
}

TEST(CodePages, CharacterConversions) {
    EXPECT_EQ(CodePageCharToUnicode(0x82A0, 932), 0x3042);
    EXPECT_EQ(UnicodeToCodePageChar(0x3042, 932), 0x82A0);
    EXPECT_EQ(CodePageCharToUnicode(0x80, 936), 0x20AC);
    EXPECT_EQ(UnicodeToCodePageChar(0x20AC, 936), 0x80);
    EXPECT_EQ(UnicodeToCodePageChar(0xAC00, 1361), 0x8861);
    EXPECT_EQ(UnicodeToCodePageChar(0x41, 949), 0x41);
    // Not representable, negative, a lead byte alone, two characters, an unknown code page.
    EXPECT_EQ(UnicodeToCodePageChar(0x0E01, 932), -1);
    EXPECT_EQ(UnicodeToCodePageChar(0x1F600, 950), -1);
    EXPECT_EQ(UnicodeToCodePageChar(-5, 932), -1);
    EXPECT_EQ(UnicodeToCodePageChar(0xD800, 932), -1);
    EXPECT_EQ(CodePageCharToUnicode(-1, 932), -1);
    EXPECT_EQ(CodePageCharToUnicode(0x82, 932), -1);
    EXPECT_EQ(CodePageCharToUnicode(0x4142, 932), -1);
    EXPECT_EQ(CodePageCharToUnicode(0x123456, 932), -1);
    EXPECT_EQ(CodePageCharToUnicode(0x41, 65001), -1);
    EXPECT_EQ(UnicodeToCodePageChar(0x41, 437), -1);
}

TEST(CodePages, EncodeGivesBytesAsCharacters) {
    // 0x82 and 0x80 stay themselves (a Windows-1252 reading would turn them into U+201A and U+20AC).
    EXPECT_EQ(EncodeTextToCodePage(u"a\u3042", 932), std::u16string(u"a\u0082\u00A0"));
    EXPECT_EQ(EncodeTextToCodePage(u"\u20AC", 1252), std::u16string(u"\u0080"));
    // Characters the code page cannot represent become '?': one for a surrogate pair, one for a lone
    // surrogate.
    EXPECT_EQ(EncodeTextToCodePage(u"a\u0E01b\U0001F600c\xD800", 932), u"a?b?c?");
    EXPECT_EQ(EncodeTextToCodePage(u"", 932), u"");
    EXPECT_EQ(EncodeTextToCodePage(u"abc", 12345), u"");
}

TEST(CodePages, DecodeTakesBytesPerCharacter) {
    EXPECT_EQ(DecodeCodePageText(u"\u0082\u00A0", 932), u"\u3042");
    // A character of U+0100 or above gives two bytes wherever it stands, not only as the first one.
    EXPECT_EQ(DecodeCodePageText(u"a\u82A0", 932), u"a\u3042");
    EXPECT_EQ(DecodeCodePageText(u"\u82A0a", 932), u"\u3042a");
    // A lead byte without its trail byte, an unknown code page.
    EXPECT_EQ(DecodeCodePageText(u"a\u0082", 932), u"");
    EXPECT_EQ(DecodeCodePageText(u"abc", 12345), u"");
    EXPECT_EQ(DecodeCodePageText(u"", 932), u"");
    // Each CP1258 byte stays one character; a combining mark is not composed with its base.
    EXPECT_EQ(DecodeCodePageText(u"a\u00EC", 1258), u"a\u0301");
}

TEST(CodePages, RoundTripOfRepresentableText) {
    struct Case {
        int codePage;
        std::u16string text;
    };
    const Case cases[] = {{932, u"Font \u30D5\u30A9\u30F3\u30C8"},
                          {936, u"\u5B57\u4F53 \u20AC"},
                          {949, u"\uAE00\uAF34"},
                          {950, u"\u5B57\u578B"},
                          {1361, u"\uD55C\uAE00"},
                          {1251, u"\u0428\u0440\u0438\u0444\u0442"},
                          {1258, u"Ti\u00EA\u0301ng Vi\u00EA\u0323t"}};
    for (const Case& c : cases) {
        std::u16string bytes = EncodeTextToCodePage(c.text, c.codePage);
        for (char16_t b : bytes) {
            ASSERT_LE(b, 0xFF);
        }
        EXPECT_EQ(DecodeCodePageText(bytes, c.codePage), c.text) << c.codePage;
    }
}

} // namespace QM_UNITY_ID
