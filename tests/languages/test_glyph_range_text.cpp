// The glyph-name list text: run analysis, tokens, expansion with its canonical de-duplication and limit,
// run detection over names and glyphs, quoting and compression, and the round trip of the two.
#include "languages/framework/glyph_range_text.h"

#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontcontainer/glyph_container_list.h"
#include "fontdata/names/glyph_name_lists.h"
#include "rtl/string_list.h"
#include "rtl/strings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace QM_UNITY_ID {
namespace {

using qm::TLoopType;

// Copies the list into a vector, which gtest compares name by name and prints in full on a
// mismatch.
std::vector<std::u16string> Lines(const qm::TStringList& aList) {
    std::vector<std::u16string> lines;
    for (int32_t i = 0; i < aList.Count(); ++i) {
        lines.push_back(aList[i]);
    }
    return lines;
}

qm::TStringList ListOf(const std::vector<std::u16string>& aNames) {
    qm::TStringList list;
    for (const std::u16string& name : aNames) {
        list.Add(name);
    }
    return list;
}

// Expansion with the process-wide glyph-name list in place (the Adobe list), as the editor runs it.
class GlyphRangeText : public ::testing::Test {
protected:
    // Puts the fixture's own name list behind the process-wide pointer and keeps the old pointer
    // for TearDown. The global then points into this fixture object, so it must not outlive the
    // test.
    void SetUp() override {
        qm::LoadBuiltinAdobeGlyphList(fNames);
        fNames.SortByCodepoint();
        fSaved = qm::GlobalGlyphNames;
        qm::GlobalGlyphNames = &fNames;
    }
    // gtest calls this before it destroys the fixture, so the global stops pointing at fNames
    // while fNames still exists. It also puts the pointer back after a test that set it to null
    // itself.
    void TearDown() override { qm::GlobalGlyphNames = fSaved; }

    // Runs one text through the expansion and returns the names in order. The function's own
    // result, false when the limit cut the list short, goes to aResult if the caller wants it.
    // Each call also checks that the target ends up case-sensitive, because names such as a and A
    // must stay apart.
    static std::vector<std::u16string> Expand(std::u16string_view aText, bool* aResult = nullptr) {
        qm::TStringList source;
        source.SetText(aText);
        qm::TStringList target;
        // A name left over from earlier use. It would show up in every expected list if the
        // expansion appended to the target instead of replacing its contents.
        target.Add(u"stale");
        const bool result = qm::ExpandGlyphNameText(source, target, true);
        if (aResult != nullptr) {
            *aResult = result;
        }
        EXPECT_TRUE(target.CaseSensitive());
        return Lines(target);
    }

    qm::TGlyphNames fNames;
    qm::TGlyphNames* fSaved = nullptr;
};

// WordToDigit gives the digit's character code, not its value: "three" yields u'3', which is 51.
// That leaves -1 free to mean that the word names no digit.
TEST(GlyphRangeWords, DigitsAndWords) {
    const char16_t* words[] = {u"zero", u"one", u"two",   u"three", u"four",
                               u"five", u"six", u"seven", u"eight", u"nine"};
    for (char16_t d = u'0'; d <= u'9'; ++d) {
        EXPECT_EQ(qm::DigitToWord(d), words[d - u'0']);
        EXPECT_EQ(qm::WordToDigit(words[d - u'0']), d);
    }
    EXPECT_EQ(qm::DigitToWord(u'a'), u"");
    // The slash is the character directly below '0', so this tests the lower edge of the digit
    // range.
    EXPECT_EQ(qm::DigitToWord(u'/'), u"");
    EXPECT_EQ(qm::WordToDigit(u"One"), -1); // letter case counts
    EXPECT_EQ(qm::WordToDigit(u"ten"), -1);
    EXPECT_EQ(qm::WordToDigit(u""), -1);
}

TEST(GlyphRangeWords, SplitGlyphNameAt) {
    struct Case {
        std::u16string name;
        int32_t n;
        std::u16string head, tail, suffix;
    };
    // The suffix starts at the first dot and is split off first; n then counts the characters of
    // the head in what is left. So uni0041.sc.alt at 3 gives uni, 0041 and .sc.alt. An n beyond
    // the stem puts all of it in the head, and .notdef has an empty stem, so its head stays empty
    // although n is 1.
    const Case cases[] = {
        {u"uni0041.sc.alt", 3, u"uni", u"0041", u".sc.alt"},
        {u"u1F600", 1, u"u", u"1F600", u""},
        {u"ab", 3, u"ab", u"", u""},
        {u".notdef", 1, u"", u"", u".notdef"},
    };
    for (const Case& c : cases) {
        std::u16string head, tail, suffix;
        qm::SplitGlyphNameAt(c.name, c.n, head, tail, suffix);
        EXPECT_EQ(head, c.head) << qm::Utf16ToUtf8(c.name);
        EXPECT_EQ(tail, c.tail) << qm::Utf16ToUtf8(c.name);
        EXPECT_EQ(suffix, c.suffix) << qm::Utf16ToUtf8(c.name);
    }
}

TEST(GlyphRangeWords, IsValidCodeRange) {
    struct Case {
        int32_t first, last;
        bool aboveBMP, valid;
    };
    // Both ends belong to the range, and a range of one code is valid. The upper limit is 0xFFFF,
    // or 0x10FFFF when aboveBMP is set. The row 0xD7FF to 0xE000 matters most: neither end is a
    // surrogate, yet the range spans them all, so testing the two ends alone would wrongly accept
    // it.
    const Case cases[] = {
        {0x41, 0x43, false, true},        {0x43, 0x41, false, false},        {-1, 5, true, false},
        {0xFFF0, 0xFFFF, false, true},    {0xFFF0, 0x10000, false, false},   {0xFFF0, 0x10000, true, true},
        {0x10FFFF, 0x10FFFF, true, true}, {0x10FFFF, 0x110000, true, false}, {0xD7FF, 0xE000, true, false},
        {0xD800, 0xD800, true, false},    {0xDFFF, 0xDFFF, false, false},    {0xE000, 0xE000, false, true},
        {0, 0xD7FF, false, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(qm::IsValidCodeRange(c.first, c.last, c.aboveBMP), c.valid)
            << std::hex << c.first << "-" << c.last << " " << c.aboveBMP;
    }
}

TEST(GlyphRangeAnalysis, FormsOfRuns) {
    struct Case {
        std::u16string first, last;
        TLoopType type;
        int32_t length, vFirst, vLast;
        std::u16string before, after;
    };
    // vFirst and vLast depend on the type: character codes for letters and digit words ('1' to
    // '9', not 1 to 9), numeric values for numbers and hexadecimal names. The length is the digit
    // count to write members with. It is at least 4 for hexadecimal names, so uni41 to uni43 has
    // length 4 and its members are written uni0041 to uni0043.
    const Case cases[] = {
        {u"a", u"z", TLoopType::ltChar, 1, 'a', 'z', u"", u""},
        {u"a.sc", u"z.sc", TLoopType::ltChar, 1, 'a', 'z', u"", u".sc"},
        {u"one", u"nine", TLoopType::ltDigit, 0, '1', '9', u"", u""},
        {u"one", u"three", TLoopType::ltDigit, 0, '1', '3', u"", u""},
        {u"001", u"120", TLoopType::ltNumber, 3, 1, 120, u"", u""},
        {u"uni0041", u"uni005A", TLoopType::ltHex, 4, 0x41, 0x5A, u"uni", u""},
        {u"uni41", u"uni43", TLoopType::ltHex, 4, 0x41, 0x43, u"uni", u""},
        {u"uni0041.sc", u"uni0043.sc", TLoopType::ltHex, 4, 0x41, 0x43, u"uni", u".sc"},
        {u"u1F600", u"u1F64F", TLoopType::ltHex, 5, 0x1F600, 0x1F64F, u"u", u""},
        {u"u0041", u"u0043", TLoopType::ltHex, 4, 0x41, 0x43, u"u", u""},
        {u"$0041", u"$005A", TLoopType::ltHex, 4, 0x41, 0x5A, u"$", u""},
        {u"$41", u"$43", TLoopType::ltHex, 4, 0x41, 0x43, u"$", u""},
        {u"0x0041", u"0x005A", TLoopType::ltHex, 4, 0x41, 0x5A, u"0x", u""},
        {u"0X0041", u"0X005A", TLoopType::ltNone, 0, -1, -1, u"", u""}, // "0x" in lower case only
        {u"1", u"10", TLoopType::ltNone, 0, -1, -1, u"", u""},          // unequal lengths
        {u"f001", u"f010", TLoopType::ltNone, 0, -1, -1, u"", u""},     // no number
        {u"uni1F600", u"uni1F64F", TLoopType::ltNone, 0, -1, -1, u"", u""},
        {u"u0041", u"x0043", TLoopType::ltNone, 0, -1, -1, u"", u""},
        {u"uniD7FF", u"uniE000", TLoopType::ltNone, 0, -1, -1, u"", u""},
        {u"a.sc", u"z.alt", TLoopType::ltNone, 0, -1, -1, u"", u""},
        {u"z", u"a", TLoopType::ltNone, 1, 'z', 'a', u"", u""},
        {u".sc", u".sc", TLoopType::ltNone, 0, -1, -1, u"", u".sc"},
    };
    for (const Case& c : cases) {
        const qm::TLoopInfo info = qm::AnalyseGlyphRange(c.first, c.last);
        const std::string what = qm::Utf16ToUtf8(c.first + u"-" + c.last);
        EXPECT_EQ(info.vLoopType, c.type) << what;
        // A rejected pair is judged by its type alone. The other columns of the ltNone rows are
        // not compared, so they promise nothing about what the fields hold then.
        if (c.type == TLoopType::ltNone) {
            continue;
        }
        // The length of a digit-word run is not checked; the 0 in those rows is only a filler.
        if (c.type != TLoopType::ltDigit) {
            EXPECT_EQ(info.vLength, c.length) << what;
        }
        EXPECT_EQ(info.vFirst, c.vFirst) << what;
        EXPECT_EQ(info.vLast, c.vLast) << what;
        EXPECT_EQ(info.vBefore, c.before) << what;
        EXPECT_EQ(info.vAfter, c.after) << what;
    }
}

TEST(GlyphRangeTokens, TakeGlyphNameToken) {
    struct Case {
        std::u16string text, token, rest;
    };
    // A blank or comma after the token is consumed with it, but a hyphen stays at the front of the
    // rest, where the caller can still see that a run follows. A hyphen at the very start is a
    // token of its own. Outside quotes a bar stands for a hyphen inside a name, so a|b is read as
    // a-b. In "a""" the second and third quotes form one quote of the name and the last one closes
    // it.
    const Case cases[] = {
        {u"  a b", u"a", u"b"},
        {u"a-b", u"a", u"-b"},
        {u"-b", u"-", u"b"},
        {u" - b", u"-", u"b"},
        {u"a|b c", u"a-b", u"c"},
        {u"a,b", u"a", u"b"},
        {u"\" a b \" c", u"a b", u"c"},
        {u"\"a\"\"b\" c", u"a\"b", u"c"}, // a doubled quote is one quote of the name
        {u"\"a\"\"\"", u"a\"", u""},
        {u"\"a-b\"-c", u"a-b", u"-c"},
        {u"\"unclosed x", u"", u"unclosed x"}, // the opening quote goes, nothing is taken
        {u"\"a\"\" x", u"", u"a\"\" x"},
        {u"   ", u"", u""},
        {u"", u"", u""},
    };
    for (const Case& c : cases) {
        // The call cuts the token off the string it is given, so it works on a copy and c.text
        // stays whole for the messages.
        std::u16string text = c.text;
        EXPECT_EQ(qm::TakeGlyphNameToken(text), c.token) << qm::Utf16ToUtf8(c.text);
        EXPECT_EQ(text, c.rest) << qm::Utf16ToUtf8(c.text);
    }
}

TEST_F(GlyphRangeText, ExpandsEveryForm) {
    using V = std::vector<std::u16string>;
    struct Case {
        std::u16string text;
        V names;
    };
    // A pair that the analysis rejects is kept as one name with its hyphen, as in 1-10. Duplicates
    // are found by code point, and the spelling met first wins: A and uni0041 are both U+0041. A
    // suffix is part of the key, so A.sc and A both stay. The literal with \x08 is split before
    // the f because a hexadecimal escape takes every hex digit that follows and would swallow it.
    const Case cases[] = {
        {u"a-e", {u"a", u"b", u"c", u"d", u"e"}},
        {u"a - e", {u"a", u"b", u"c", u"d", u"e"}},
        {u"a.sc-c.sc", {u"a.sc", u"b.sc", u"c.sc"}},
        {u"one-three", {u"one", u"two", u"three"}},
        {u"008-011", {u"008", u"009", u"010", u"011"}},
        {u"uni0041-uni0043", {u"uni0041", u"uni0042", u"uni0043"}},
        {u"uni1F600-uni1F64F", {u"uni1F600-uni1F64F"}},
        {u"$41-$43", {u"$0041", u"$0042", u"$0043"}},
        {u"uni41-uni43", {u"uni0041", u"uni0042", u"uni0043"}},
        {u"u1F600-u1F602", {u"u1F600", u"u1F601", u"u1F602"}},
        {u"0x0041-0x0042", {u"0x0041", u"0x0042"}},
        {u"u0041-x0043", {u"u0041-x0043"}},
        {u"uniD7FF-uniE000", {u"uniD7FF-uniE000"}},
        {u"1-10", {u"1-10"}},
        {u"A uni0041", {u"A"}}, // one code point: the name written first
        {u"A, uni0041 A", {u"A"}},
        {u"uni0041 A", {u"uni0041"}},
        {u"A.sc uni0041.sc A", {u"A.sc", u"A"}},
        {u"a A", {u"a", u"A"}},         // letter case counts
        {u"A=x A=y B", {u"A=x", u"B"}}, // the part before "=" is the key
        {u"=x", {}},
        {u"a|b", {u"a-b"}},
        {u"\"a b\"", {u"a b"}},
        {u"\"a\"\"b\"", {u"a\"b"}},
        {u"a \"-\" e", {u"a", u"-", u"e"}}, // a quoted hyphen is a name, not a run
        {u"\"a\"-\"c\"", {u"a", u"b", u"c"}},
        {u"a, b,c\r\nd\ne\x08"
         u"f",
         {u"a", u"b", u"c", u"d", u"e", u"f"}},
        {u"a-", {u"a-"}},
        {u"- x", {u"-x"}},
        {u"x y-", {u"x", u"y-"}},
        {u"", {}},
        {u"  \"\"  ", {}},
    };
    for (const Case& c : cases) {
        bool result = false;
        EXPECT_EQ(Expand(c.text, &result), c.names) << qm::Utf16ToUtf8(c.text);
        EXPECT_TRUE(result) << qm::Utf16ToUtf8(c.text);
    }
}

// The limit counts the names kept, not those read, and the result is false only when something had
// to be left out.
TEST_F(GlyphRangeText, ExpansionStopsAtTenThousandNames) {
    bool result = true;
    const std::vector<std::u16string> range = Expand(u"x u0000-uD7FF y", &result);
    EXPECT_FALSE(result);
    ASSERT_EQ(range.size(), 10000u);
    EXPECT_EQ(range[0], u"x");
    EXPECT_EQ(range[1], u"u0000");
    // u0078 is the code point of x, named already: the range gives one name more to reach the limit.
    EXPECT_EQ(std::count(range.begin(), range.end(), u"u0078"), 0);
    // After x there are 9999 places. Since u0078 is skipped, the run has to go through 10000
    // codes, 0 to 9999, to fill them, and 9999 is 0x270F. The y after the run is never reached.
    EXPECT_EQ(range.back(), u"u270F");

    // Names g0 to g10000 are 10001 in number, one more than fits, so g10000 is dropped and the
    // result is false.
    std::u16string text;
    for (int32_t i = 0; i < 10001; ++i) {
        text += u"g" + qm::IntToStr(i) + u" ";
    }
    const std::vector<std::u16string> plain = Expand(text, &result);
    EXPECT_FALSE(result);
    ASSERT_EQ(plain.size(), 10000u);
    EXPECT_EQ(plain.back(), u"g9999");

    // Cutting the last name and its blank leaves exactly 10000 names. A list that is full but
    // complete still counts as a success.
    text.resize(text.size() - std::u16string(u"g10000 ").size());
    EXPECT_EQ(Expand(text, &result).size(), 10000u);
    EXPECT_TRUE(result);
}

// Expand passes true for the last argument, so this test calls the function directly with false.
// The letters a to c are U+0061 to U+0063, so uni0041 and uni0042 are no duplicates of them.
TEST_F(GlyphRangeText, RunsExpandWhatEverTheFlagSays) {
    qm::TStringList source;
    source.Add(u"a-c uni0041-uni0042");
    qm::TStringList target;
    EXPECT_TRUE(qm::ExpandGlyphNameText(source, target, false));
    EXPECT_EQ(Lines(target), (std::vector<std::u16string>{u"a", u"b", u"c", u"uni0041", u"uni0042"}));
}

// Without the list nothing links uni0041 to A, so both stay, while the second A still goes because
// it is spelled the same.
TEST_F(GlyphRangeText, WithoutTheGlyphNameListNamesAreTheirOwnKeys) {
    qm::GlobalGlyphNames = nullptr;
    EXPECT_EQ(Expand(u"A uni0041 A"), (std::vector<std::u16string>{u"A", u"uni0041"}));
}

TEST(GlyphRangeRuns, FindNameRangeEnd) {
    struct Case {
        std::vector<std::u16string> names;
        int32_t start;
        TLoopType type;
        int32_t end;
    };
    // The end is the index of the last member, not a count: in x a b c d, searched from 1, it is
    // 4. A run needs at least three names; without one, or with a start beyond the list, the type
    // is ltNone and the end is 0. In a b c x e the search stops at x, even though e would be the
    // right fifth letter.
    const Case cases[] = {
        {{u"a", u"b", u"c", u"e"}, 0, TLoopType::ltChar, 2},
        {{u"a", u"b"}, 0, TLoopType::ltNone, 0},
        {{u"x", u"a", u"b", u"c", u"d"}, 1, TLoopType::ltChar, 4},
        {{u"a", u"q", u"c"}, 0, TLoopType::ltNone, 0}, // the middle name is no member
        {{u"a", u"b", u"c", u"x", u"e"}, 0, TLoopType::ltChar, 2},
        {{u"uni0041", u"uni0042", u"uni0043"}, 0, TLoopType::ltHex, 2},
        {{u"one", u"two", u"three", u"four"}, 0, TLoopType::ltDigit, 3},
        {{u"08", u"09", u"10"}, 0, TLoopType::ltNumber, 2},
        {{u"8", u"9", u"10"}, 0, TLoopType::ltNone, 0},
        {{u"uFFFD", u"uFFFE", u"uFFFF"}, 0, TLoopType::ltHex, 2},
        // The run would need five digits from u10000 on: uFFFE is then no member.
        {{u"uFFFE", u"uFFFF", u"u10000"}, 0, TLoopType::ltNone, 0},
        {{u"uFFFD", u"uFFFE", u"uFFFF", u"u10000"}, 0, TLoopType::ltHex, 2},
        {{u"a", u"b", u"c"}, 5, TLoopType::ltNone, 0},
    };
    for (const Case& c : cases) {
        const qm::TStringList list = ListOf(c.names);
        // A value the search cannot return, so the check on the end also proves that it is written
        // when no run is found.
        int32_t end = -7;
        EXPECT_EQ(qm::FindNameRangeEnd(list, c.start, end), c.type) << qm::Utf16ToUtf8(c.names[0]);
        EXPECT_EQ(end, c.end) << qm::Utf16ToUtf8(c.names[0]);
    }
}

// The search as the text describes it, every name of the run tested at every step.
TLoopType ReferenceRangeEnd(const std::vector<std::u16string>& aNames, int32_t aStart, int32_t& aEnd) {
    TLoopType best = TLoopType::ltNone;
    aEnd = 0;
    // Starts two names on, as a run has at least three members. Each pass tries a longer run, and
    // the first that fails ends the search with the last good end kept.
    for (int32_t e = aStart + 2; e < static_cast<int32_t>(aNames.size()); ++e) {
        const qm::TLoopInfo info = qm::AnalyseGlyphRange(aNames[aStart], aNames[e]);
        // The span of values must equal the number of names. For a b c e the last pass gives a to
        // e, five values for four names, so the run ends at c.
        if (info.vLoopType == TLoopType::ltNone || info.vLast - info.vFirst + 1 != e - aStart + 1) {
            break;
        }
        bool matches = true;
        // Earlier members are tested again at each step, because a new last name can change how
        // all of them are written, for example when it brings in a fifth digit.
        for (int32_t k = 0; k <= e - aStart; ++k) {
            matches = matches && aNames[aStart + k] == info.MemberName(info.vFirst + k);
        }
        if (!matches) {
            break;
        }
        best = info.vLoopType;
        aEnd = e;
    }
    return best;
}

TEST(GlyphRangeRuns, AgreesWithTheFullSearchOnRandomLists) {
    // Names drawn from runs that often continue, break or change their digit count.
    const std::vector<std::u16string> pool = {u"a",      u"b",      u"c",     u"d",      u"one",    u"two",
                                              u"three",  u"01",     u"02",    u"03",     u"uFFFE",  u"uFFFF",
                                              u"u10000", u"u10001", u"$FFFF", u"$10000", u"$10001", u"x"};
    // The fixed seed makes the lists the same on every run, so the round and start printed on a
    // failure are enough to find the case again. The standard defines the output of mt19937, and
    // plain remainders avoid the distributions, whose results differ between libraries.
    std::mt19937 random(62);
    for (int round = 0; round < 3000; ++round) {
        std::vector<std::u16string> names;
        const int count = 3 + static_cast<int>(random() % 6);
        size_t at = random() % pool.size();
        for (int i = 0; i < count; ++i) {
            // Three times in four the next name is the pool's successor, wrapping from the last to
            // the first; otherwise it is a random jump. This makes runs long enough to matter and
            // still breaks them often. Lists have 3 to 8 names.
            at = random() % 4 == 0 ? random() % pool.size() : (at + 1) % pool.size();
            names.push_back(pool[at]);
        }
        const qm::TStringList list = ListOf(names);
        // Every start is tried, including the last two, where too few names remain for a run and
        // both searches must report none.
        for (int32_t s = 0; s < count; ++s) {
            int32_t expectedEnd = 0;
            int32_t end = 0;
            const TLoopType expected = ReferenceRangeEnd(names, s, expectedEnd);
            ASSERT_EQ(qm::FindNameRangeEnd(list, s, end), expected) << round << " " << s;
            ASSERT_EQ(end, expectedEnd) << round << " " << s;
        }
    }
}

TEST(GlyphRangeRuns, FindGlyphRangeEndFindsNoHexadecimalRuns) {
    qm::TFontContainer font;
    qm::TGlyphContainerList glyphs;
    for (const char16_t* name : {u"uni0041", u"uni0042", u"uni0043", u"a", u"b", u"c", u"one", u"two",
                                 u"three", u"007", u"008", u"009"}) {
        qm::TGlyphContainer* glyph = font.AddGlyph();
        glyph->fName = name;
        glyphs.Add(glyph);
    }
    int32_t end = -1;
    EXPECT_EQ(qm::FindGlyphRangeEnd(glyphs, 0, end), TLoopType::ltNone);
    EXPECT_EQ(end, 0);
    EXPECT_EQ(qm::FindGlyphRangeEnd(glyphs, 3, end), TLoopType::ltChar);
    EXPECT_EQ(end, 5);
    EXPECT_EQ(qm::FindGlyphRangeEnd(glyphs, 6, end), TLoopType::ltDigit);
    EXPECT_EQ(end, 8);
    EXPECT_EQ(qm::FindGlyphRangeEnd(glyphs, 9, end), TLoopType::ltNumber);
    EXPECT_EQ(end, 11);

    // The same three names, searched as plain text, do form a hexadecimal run. The difference
    // therefore lies in the glyph search and not in the names.
    qm::TStringList names;
    for (int32_t i = 0; i < 3; ++i) {
        names.Add(glyphs.Items(i)->Name());
    }
    EXPECT_EQ(qm::FindNameRangeEnd(names, 0, end), TLoopType::ltHex);
    EXPECT_EQ(end, 2);
}

TEST(GlyphRangeQuoting, QuoteGlyphName) {
    struct Case {
        std::u16string name, quoted;
    };
    // A name is quoted as soon as it holds a character that is not plain in the list text, and a
    // quote inside it is doubled. A name that is a single quote thus becomes four: the outer pair
    // and the doubled one. The bar needs quoting because outside quotes it would be read back as a
    // hyphen.
    const Case cases[] = {
        {u"A.sc_1+f=x", u"A.sc_1+f=x"}, {u"a-b", u"\"a-b\""},     {u"a b", u"\"a b\""},
        {u"a\"b", u"\"a\"\"b\""},       {u"\"", u"\"\"\"\""},     {u"a|b", u"\"a|b\""},
        {u"\u00E9", u"\"\u00E9\""},     {u"$0041", u"\"$0041\""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(qm::QuoteGlyphName(c.name), c.quoted) << qm::Utf16ToUtf8(c.name);
    }
}

TEST_F(GlyphRangeText, CompressesRuns) {
    struct Case {
        std::vector<std::u16string> names;
        std::u16string text;
    };
    // Two names in sequence stay apart, since a run needs three. When the ends of a run need
    // quotes, each gets its own pair and the hyphen stays outside them; inside quotes it would be
    // part of a name.
    const Case cases[] = {
        {{u"a", u"b", u"c", u"e"}, u"a-c e"},
        {{u"a", u"b"}, u"a b"},
        {{u"uni0041", u"uni0042", u"uni0043"}, u"uni0041-uni0043"},
        {{u"$0041", u"$0042", u"$0043", u"x"}, u"\"$0041\"-\"$0043\" x"},
        {{u"one", u"two", u"three", u"a.sc", u"b.sc", u"c.sc", u"d.sc"}, u"one-three a.sc-d.sc"},
        {{u"a b", u"x-y", u"q\"r"}, u"\"a b\" \"x-y\" \"q\"\"r\""},
        {{}, u""},
    };
    for (const Case& c : cases) {
        const qm::TStringList list = ListOf(c.names);
        EXPECT_EQ(qm::CompressGlyphNameList(list), c.text) << qm::Utf16ToUtf8(c.text);
        // Expanding the compressed text must give the names back, which ties the two functions to
        // one syntax.
        EXPECT_EQ(Expand(c.text), c.names) << qm::Utf16ToUtf8(c.text);
    }
}

TEST_F(GlyphRangeText, QuotedNamesRoundTrip) {
    // Names that would not survive unquoted: a|b would come back as a-b, and x - y as the run x,
    // y. The name ""x"" is written with five quotes on each side, one outer and two doubled.
    const std::vector<std::u16string> names = {u"a\"b",  u"\"", u"\"\"x\"\"",     u"a|b",      u"-a", u"b-",
                                               u"x - y", u"-",  u"\u00E9t\u00E9", u"tab\there"};
    const qm::TStringList list = ListOf(names);
    EXPECT_EQ(Expand(qm::CompressGlyphNameList(list)), names);
}

} // namespace
} // namespace QM_UNITY_ID
