/*
 * Checks how four-byte OpenType tags turn into texts and back, how they are classified, and how a
 * list of them is filled, edited, sorted and stored. Most tests run a table of cases through one
 * or more functions, with rows chosen at the borders between accepted and refused input. The first
 * tests cover single feature and language tags, and the later ones build on them with
 * TOpenTypeFeatureTagRecList. The helpers TagOfBytes, ListOf and TagTexts make tags from raw
 * bytes, make lists from tags, and turn lists into texts that can be compared.
 */
#include "layout/model/feature_tags.h"
#include "rtl/strings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qm {
namespace QM_UNITY_ID {
namespace {

// The tag of four bytes in file order (any byte values, unlike a literal).
constexpr uint32_t TagOfBytes(uint8_t a, uint8_t b, uint8_t c, uint8_t d) {
    // The first byte goes lowest, as in FeatureTag. Each byte is widened to an unsigned value
    // before the shift, because a byte of 0x80 or more shifted by 24 as a plain int would run into
    // the sign bit.
    return static_cast<uint32_t>(a) | static_cast<uint32_t>(b) << 8 | static_cast<uint32_t>(c) << 16 |
           static_cast<uint32_t>(d) << 24;
}

// The texts keep their padding, so expected values are written with blanks, as in u"cv1 ".
std::vector<std::u16string> TagTexts(const TOpenTypeFeatureTagRecList& list) {
    std::vector<std::u16string> texts;
    for (const TOpenTypeFeatureTagRec& tag : list) {
        texts.push_back(tag.ToWideString());
    }
    return texts;
}

// Uses Add, which takes every tag as given, duplicates included. AddFeature would refuse a repeat,
// and the tests on duplicates depend on having them.
TOpenTypeFeatureTagRecList ListOf(std::initializer_list<uint32_t> tags) {
    TOpenTypeFeatureTagRecList list;
    for (uint32_t tag : tags) {
        list.Add(TOpenTypeFeatureTagRec(tag));
    }
    return list;
}

TEST(FeatureTagTexts, DescriptionsAndShortNamesOfKnownDeprecatedAndUnknownTags) {
    struct Case {
        uint32_t tag;
        const char16_t* description;
        const char16_t* shortName;
    };
    // Unknown tags show how the two texts differ. The description replaces unprintable bytes by
    // underscores and keeps blanks, while the short name trims the ends and maps bytes through
    // Windows-1252. In the last row the leading zero byte becomes "_" in one and vanishes in the
    // other, and 0x80 becomes "_" in one and the euro sign in the other.
    const Case cases[] = {
        {FeatureTag("liga"), u"Standard Ligatures", u"StandardLigatures"},
        {FeatureTag("zhcn"), u"Simplified Chinese Forms (Deprecated)", u"SimplifiedChineseForms_Deprecated"},
        {FeatureTag("trak"), u"Trak (Deprecated)", u"Trak_Deprecated"},
        {FeatureTag("abc "), u"Unknown_abc ", u"Unknown_abc"},
        {FeatureTag("ss21"), u"Unknown_ss21", u"Unknown_ss21"},
        // Control bytes and 0x7F-0xA0 show as underscores; 0xA1-0xFF through Windows-1252.
        {TagOfBytes('a', 0x01, 0x9F, 0xE9), u"Unknown_a__\u00e9", u"Unknown_a\u0001\u0178\u00e9"},
        {TagOfBytes(0, 'x', 0x80, ' '), u"Unknown__x_ ", u"Unknown_x\u20ac"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf16ToUtf8(TOpenTypeFeatureTagRec(c.tag).ToWideString()));
        EXPECT_EQ(GetFeatureDescription(c.tag), c.description);
        EXPECT_EQ(GetFeatureShortName(c.tag), c.shortName);
    }
}

TEST(FeatureTagTexts, TagBytesReadThroughWindows1252AndTrimBlanksAndControls) {
    const uint32_t tag = TagOfBytes('x', 0x80, 0x9F, 0xFF);
    // The narrow text returns the bytes unchanged; only the wide text goes through the code page,
    // where 0x80 becomes U+20AC and 0x9F becomes U+0178.
    EXPECT_EQ(TOpenTypeFeatureTagRec(tag).ToAnsiString(), std::string("x\x80\x9F\xFF"));
    EXPECT_EQ(TOpenTypeFeatureTagRec(tag).ToWideString(), u"x\u20ac\u0178\u00ff");
    EXPECT_EQ(TOpenTypeFeatureTagRec(FeatureTag("kern")).Signature, 0x6E72656Bu);
    EXPECT_EQ(FeatureTagToTrimmedString(FeatureTag(" ab ")), u"ab");
    EXPECT_EQ(FeatureTagToTrimmedString(TagOfBytes('c', 'v', '1', 0)), u"cv1");
    // Trimming works from the ends only: the leading tab goes, but the 0x01 between the letters
    // stays.
    EXPECT_EQ(FeatureTagToTrimmedString(TagOfBytes(0x09, 'a', 0x01, 'b')), u"a\u0001b");
    EXPECT_EQ(TOpenTypeLanguageTag(DefaultLanguageTag).ToAnsiString(), "DFLT");
    // ToWideString does not trim, so both trailing blanks are expected here.
    EXPECT_EQ(TOpenTypeLanguageTag(TagOfBytes('x', 0xE9, ' ', ' ')).ToWideString(), u"x\u00e9  ");
    EXPECT_TRUE(TOpenTypeLanguageTag(FeatureTag("TRK ")).IsSame(FeatureTag("TRK ")));
}

TEST(FeatureTagTexts, KnownAndDeprecatedTests) {
    struct Case {
        uint32_t tag;
        bool known;
        bool deprecated;
    };
    // A deprecated tag still counts as known. The numbered families end at ss20 and cv99, letter
    // case matters, and a zero tag is neither known nor deprecated.
    const Case cases[] = {
        {FeatureTag("liga"), true, false},  {FeatureTag("ss20"), true, false},
        {FeatureTag("ss21"), false, false}, {FeatureTag("cv99"), true, false},
        {FeatureTag("vrot"), true, true},   {FeatureTag("crcy"), true, true},
        {FeatureTag("LIGA"), false, false}, {0, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsKnownFeature(c.tag), c.known) << c.tag;
        EXPECT_EQ(IsFeatureDeprecated(c.tag), c.deprecated) << c.tag;
    }
}

TEST(FeatureTagRec, ParamGroupAndTagIndex) {
    using G = TFeatureParamGroup;
    struct Case {
        uint32_t tag;
        G group;
        int32_t index;
    };
    // Group and index are decided separately. The group needs a lower-case prefix and two digits,
    // so "SS01" has index 1 but no group, while "ss21" has its group although it is not a known
    // feature. The index is the number read from the last two characters: a leading blank or minus
    // sign is accepted, as in "cv 7" and "cv-5", but a trailing blank as in "cv7 " gives -1.
    const Case cases[] = {
        {FeatureTag("size"), G::fpgOpticalSize, -1},      {FeatureTag("ss01"), G::fpgStylisticSet, 1},
        {FeatureTag("ss00"), G::fpgStylisticSet, 0},      {FeatureTag("ss21"), G::fpgStylisticSet, 21},
        {FeatureTag("ss07"), G::fpgStylisticSet, 7},      {FeatureTag("SS01"), G::fpgUndefined, 1},
        {FeatureTag("cv00"), G::fpgCharacterVariants, 0}, {FeatureTag("cv99"), G::fpgCharacterVariants, 99},
        {FeatureTag("cv1a"), G::fpgUndefined, -1},        {FeatureTag("kern"), G::fpgUndefined, -1},
        {FeatureTag("liga"), G::fpgUndefined, -1},        {FeatureTag("cv 7"), G::fpgUndefined, 7},
        {FeatureTag("cv7 "), G::fpgUndefined, -1},        {FeatureTag("cv  "), G::fpgUndefined, -1},
        {FeatureTag("cv-1"), G::fpgUndefined, -1},        {FeatureTag("cv-5"), G::fpgUndefined, -5},
    };
    for (const Case& c : cases) {
        const TOpenTypeFeatureTagRec rec(c.tag);
        SCOPED_TRACE(rec.ToAnsiString());
        EXPECT_EQ(rec.FeatureParamGroup(), c.group);
        EXPECT_EQ(rec.TagIndex(), c.index);
        // The starting value is one that no case expects, which proves that the number is written
        // even when the function returns false: "kern" leaves -1 and "cv-5" leaves -5.
        int32_t number = 1234;
        EXPECT_EQ(TryGetFeatureTagNumber(c.tag, number), c.index >= 0);
        EXPECT_EQ(number, c.index);
    }
}

TEST(FeatureTagText, StringToTagAcceptsOneToFourPrintableAsciiCharacters) {
    struct Case {
        const char16_t* text;
        bool ok;
        uint32_t tag;
    };
    // Short texts are padded with blanks on the right, so "a" gives "a   ", and leading blanks are
    // kept. Empty, all-blank and overlong texts are refused, as are texts with a control or
    // non-ASCII character.
    const Case cases[] = {
        {u"a", true, FeatureTag("a   ")},
        {u"kern", true, FeatureTag("kern")},
        {u" ab", true, FeatureTag(" ab ")},
        {u"cv1", true, FeatureTag("cv1 ")},
        {u"", false, 0},
        {u"    ", false, 0},
        {u"abcde", false, 0},
        {u"ab\u00e9", false, 0},
        {u"a\tb", false, 0},
        {u"a\u007f", false, 0},
    };
    using Conversion = bool (*)(std::u16string_view, uint32_t&);
    // The three conversions have to agree on every row, so they run through one table as pointers
    // of the same type.
    for (Conversion convert :
         {Conversion(&StringToTag), Conversion(&StringToFeatureTag), Conversion(&StringToLanguageTag)}) {
        for (const Case& c : cases) {
            // The marker value shows that a refused text leaves the output untouched, so a
            // caller's earlier value survives a failure.
            uint32_t tag = 0xDEADBEEF;
            EXPECT_EQ(convert(c.text, tag), c.ok) << Utf16ToUtf8(c.text);
            EXPECT_EQ(tag, c.ok ? c.tag : 0xDEADBEEF) << Utf16ToUtf8(c.text);
        }
    }
}

TEST(FeatureTagText, SafeTagCharacterKeepsPrintableBytes) {
    // The rows sit on both sides of each border: 0x1F and 0x20, 0x7E and 0x7F, 0xA0 and 0xA1.
    const std::pair<uint8_t, uint8_t> cases[] = {{0x00, '_'},  {0x1F, '_'}, {0x20, 0x20}, {0x41, 0x41},
                                                 {0x7E, 0x7E}, {0x7F, '_'}, {0x80, '_'},  {0xA0, '_'},
                                                 {0xA1, 0xA1}, {0xFF, 0xFF}};
    for (const auto& [byte, expected] : cases) {
        // The cast to int prints the byte as a number in a failure message instead of as a raw
        // character.
        EXPECT_EQ(SafeTagCharacter(byte), expected) << int(byte);
    }
}

TEST(FeatureTagText, NumberedTags) {
    for (const char* tag : {"z000", "z999", "zz42"}) {
        // The loop variable is a pointer without a length, so its characters are copied into a
        // terminated five-element array, the shape a tag literal has.
        char literal[5] = {tag[0], tag[1], tag[2], tag[3], 0};
        EXPECT_TRUE(IsNumberedFeatureTag(FeatureTag(literal))) << tag;
    }
    // These miss by little: "Z001" has the wrong letter case, "z01a" and "zz4 " do not end in two
    // digits, and "za01" does but has another letter in second place.
    for (const char* tag : {"Z001", "z01a", "za01", "zero", "zz4 "}) {
        char literal[5] = {tag[0], tag[1], tag[2], tag[3], 0};
        EXPECT_FALSE(IsNumberedFeatureTag(FeatureTag(literal))) << tag;
    }
}

TEST(LanguageTagTexts, DescriptionsShortNamesAndTrimmedTexts) {
    struct Case {
        uint32_t tag;
        const char16_t* description;
        const char16_t* shortName;
        const char16_t* trimmed;
        bool known;
    };
    // The default language tag has a description of its own but does not count as a known
    // language, so its short name is built as for an unknown one. "TRK\x01" trims to "TRK" and is
    // still unknown, because the lookup compares the whole tag and not its trimmed text.
    const Case cases[] = {
        {DefaultLanguageTag, u"Default", u"Unknown_DFLT", u"DFLT", false},
        {FeatureTag("TRK "), u"Turkish", u"Turkish", u"TRK", true},
        {FeatureTag("DIV "), u"Divehi", u"DivehiDhivehiMaldivian", u"DIV", true},
        {FeatureTag("QUH "), u"Quechua", u"QuechuaBolivia", u"QUH", true},
        {FeatureTag("XYZ "), u"Unknown", u"Unknown_XYZ", u"XYZ", false},
        {FeatureTag("TRK\x01"), u"Unknown", u"Unknown_TRK", u"TRK", false},
        {FeatureTag("trk "), u"Unknown", u"Unknown_trk", u"trk", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf16ToUtf8(c.trimmed));
        EXPECT_EQ(GetLanguageDescription(c.tag), c.description);
        EXPECT_EQ(GetLanguageShortName(c.tag), c.shortName);
        EXPECT_EQ(LanguageTagToTrimmedString(c.tag), c.trimmed);
        EXPECT_EQ(IsKnownLanguage(c.tag), c.known);
    }
}

TEST(LanguageTagTexts, TryUpperCaseLanguageTag) {
    struct Case {
        uint32_t tag;
        bool result;
        uint32_t upper;
    };
    // The result is true only when upper-casing changes the tag and leads to a known language.
    // "TRK " fails the first condition, "xyz " and "dflt" the second. Only ASCII letters are
    // changed, so the byte 0xE9 comes through as it was.
    const Case cases[] = {
        {FeatureTag("trk "), true, FeatureTag("TRK ")},
        {FeatureTag("TRK "), false, FeatureTag("TRK ")},
        {FeatureTag("xyz "), false, FeatureTag("XYZ ")}, // the upper-case form is given all the same
        {TagOfBytes('t', 'r', 'k', 0), true, TagOfBytes('T', 'R', 'K', 0)}, // trimmed texts compare
        {FeatureTag("apph"), true, FeatureTag("APPH")},
        {FeatureTag("dflt"), false, FeatureTag("DFLT")},
        {DefaultLanguageTag, false, DefaultLanguageTag},
        {TagOfBytes(0xE9, 'b', 'a', ' '), false, TagOfBytes(0xE9, 'B', 'A', ' ')},
    };
    for (const Case& c : cases) {
        // The marker must be overwritten in every row, also where the result is false.
        uint32_t upper = 0xDEADBEEF;
        EXPECT_EQ(TryUpperCaseLanguageTag(c.tag, upper), c.result) << c.tag;
        EXPECT_EQ(upper, c.upper) << c.tag;
    }
}

TEST(FeatureTagRecList, AddingOperationsKeepTagsUniqueInTableOrder) {
    TOpenTypeFeatureTagRecList list;
    list.AddDefaultFeatures();
    const std::vector<std::u16string> defaults = {
        u"abvf", u"abvm", u"abvs", u"blwm", u"blws", u"calt", u"ccmp", u"clig", u"cpsp", u"curs", u"fin2",
        u"fin3", u"fina", u"haln", u"init", u"isol", u"kern", u"liga", u"ljmo", u"locl", u"mark", u"med2",
        u"medi", u"mkmk", u"opbd", u"palt", u"pres", u"psts", u"rlig", u"size", u"tjmo", u"vjmo"};
    EXPECT_EQ(TagTexts(list), defaults);
    // Everything these two calls would add is already in the list, "kern" and "palt" included, so
    // neither its length nor its order may change.
    list.AddDefaultFeatures();
    list.AddKernFeature();
    EXPECT_EQ(TagTexts(list), defaults);
    // Compares the predicate with the list for every row of the known table, which catches a
    // default tag missing from either side. The list must still hold exactly the defaults at this
    // point.
    for (const TOpenTypeFeatureDesc& row : KnownFeatureTable()) {
        EXPECT_EQ(IsDefaultFeatureTag(static_cast<uint32_t>(row.Feature)),
                  list.Contains(TOpenTypeFeatureTagRec(row.Feature)));
    }

    TOpenTypeFeatureTagRecList kern;
    kern.AddKernFeature();
    EXPECT_EQ(TagTexts(kern), (std::vector<std::u16string>{u"kern", u"palt"}));

    TOpenTypeFeatureTagRecList all;
    all.AddAllKnownFeatures();
    // The count is asserted first, so a shorter table ends the test before index 249 is read.
    ASSERT_EQ(all.Count(), 250);
    EXPECT_EQ(all[0], TOpenTypeFeatureTagRec(FeatureTag("aalt")));
    EXPECT_EQ(all[249], TOpenTypeFeatureTagRec(FeatureTag("vrot")));
}

TEST(FeatureTagRecList, AddFeatureOfAValueTakesOnlyValidTagTexts) {
    struct Case {
        uint32_t value;
        bool added;
    };
    // Padding must be real blanks: "ab  " is added, but the same letters followed by zero bytes
    // are refused.
    const Case cases[] = {
        {FeatureTag("liga"), true},
        {FeatureTag("liga"), false}, // already there
        {FeatureTag("ab  "), true},
        {FeatureTag("    "), false},
        {TagOfBytes('a', 'b', 0, 0), false},
        {TagOfBytes('a', 0xE9, 'b', 'c'), false},
        {0, false},
    };
    // One list serves all the rows, so their order matters: the second "liga" is refused because
    // the first row added it.
    TOpenTypeFeatureTagRecList list;
    for (const Case& c : cases) {
        // The parameter is an enumeration, and the cast lets the test pass values that none of its
        // names stands for.
        EXPECT_EQ(list.AddFeature(static_cast<TOpenTypeKnownFeature>(c.value)), c.added) << c.value;
    }
    EXPECT_EQ(TagTexts(list), (std::vector<std::u16string>{u"liga", u"ab  "}));
}

TEST(FeatureTagRecList, AssignKeepsDuplicatesIncludeAndExcludeWorkPerEntry) {
    const TOpenTypeFeatureTagRecList twice =
        ListOf({FeatureTag("kern"), FeatureTag("liga"), FeatureTag("kern")});
    TOpenTypeFeatureTagRecList list = ListOf({FeatureTag("aalt")});
    // Assign drops the earlier "aalt" and copies the entries one for one, so "kern" is there
    // twice.
    list.Assign(twice);
    EXPECT_EQ(TagTexts(list), (std::vector<std::u16string>{u"kern", u"liga", u"kern"}));
    // One entry in the excluded list removes one match, the first: {kern, liga, kern} becomes
    // {liga, kern}.
    list.DoExclude(ListOf({FeatureTag("kern")}));
    EXPECT_EQ(TagTexts(list), (std::vector<std::u16string>{u"liga", u"kern"}));
    // Each entry is checked against the list as it grows. "kern" is present already, the first
    // "smcp" is added, and the second then finds it.
    list.DoInclude(ListOf({FeatureTag("kern"), FeatureTag("smcp"), FeatureTag("smcp")}));
    EXPECT_EQ(TagTexts(list), (std::vector<std::u16string>{u"liga", u"kern", u"smcp"}));
    // Passing the list to itself must neither empty it nor make it grow while it is being read.
    list.DoInclude(list);
    list.Assign(list);
    EXPECT_EQ(TagTexts(list), (std::vector<std::u16string>{u"liga", u"kern", u"smcp"}));
    EXPECT_FALSE(list.RemoveFeature(TOpenTypeFeatureTagRec(FeatureTag("zero"))));
}

TEST(FeatureTagRecList, LoadFromStringReadsValidItemsWithDuplicates) {
    struct Case {
        const char16_t* text;
        std::vector<std::u16string> tags;
    };
    // Commas, blanks, tabs and line breaks separate items unless quoted, and a doubled quote
    // inside quotes stands for one. A closing quote ends its item even without a separator, so
    // "ab"cd gives two tags. An invalid item is skipped and reading goes on after it.
    const Case cases[] = {
        {u"kern,kern,toolong,palt", {u"kern", u"kern", u"palt"}},
        {u"  kern  palt\tliga\r\n", {u"kern", u"palt", u"liga"}},
        {u",,kern,", {u"kern"}},
        {u"cv1", {u"cv1 "}},
        {u"\"cv1 \",\"a\"\"b\"", {u"cv1 ", u"a\"b "}},
        {u"\"a,b\" x", {u"a,b ", u"x   "}},
        {u"\"ab\"cd", {u"ab  ", u"cd  "}},
        {u"\"abc", {u"abc "}}, // an unclosed quote runs to the end
        {u"\"", {}},
        {u"k\u00e9rn,\"    \",kern", {u"kern"}},
        {u"", {}},
    };
    for (const Case& c : cases) {
        // The list starts with "aalt" to show that loading replaces the contents, even when the
        // text yields no tag at all.
        TOpenTypeFeatureTagRecList list = ListOf({FeatureTag("aalt")});
        list.LoadFromString(c.text);
        EXPECT_EQ(TagTexts(list), c.tags) << Utf16ToUtf8(c.text);
    }
}

TEST(FeatureTagRecList, SaveToStringQuotesWhatWouldSplitAndReadsBack) {
    TOpenTypeFeatureTagRecList list;
    list.LoadFromString(u"kern,kern,toolong,palt");
    EXPECT_EQ(list.SaveToString(), u"kern,kern,palt");

    // The first three tags hold a blank, a quote and a comma, which would split or garble the text
    // on reading, so they are quoted. "kern" needs no quotes and is written plain.
    const TOpenTypeFeatureTagRecList awkward =
        ListOf({FeatureTag("cv1 "), FeatureTag("a\"b "), FeatureTag("a,b "), FeatureTag("kern")});
    const std::u16string text = awkward.SaveToString();
    EXPECT_EQ(text, u"\"cv1 \",\"a\"\"b \",\"a,b \",kern");
    TOpenTypeFeatureTagRecList back;
    back.LoadFromString(text);
    // Reading the saved text back must give the same tags in the same order, trailing blanks
    // included.
    EXPECT_EQ(TagTexts(back), TagTexts(awkward));
    EXPECT_EQ(TOpenTypeFeatureTagRecList().SaveToString(), u"");
}

TEST(FeatureTagRecList, SortByTagIgnoresLetterCaseAndKeepsEqualTextsInOrder) {
    // Three texts equal without case: the list's quicksort would reverse them.
    TOpenTypeFeatureTagRecList list = ListOf({FeatureTag("liga"), FeatureTag("KERN"), FeatureTag("kern"),
                                              FeatureTag("Kern"), FeatureTag("_abc"), FeatureTag("aalt"),
                                              FeatureTag("LIGA"), FeatureTag("cv1 "), FeatureTag("cv10")});
    // "cv1 " comes before "cv10" because a blank sorts below a digit. "liga" stays ahead of "LIGA"
    // since it was ahead in the input, and the three spellings of "kern" keep their order for the
    // same reason.
    list.SortByTag();
    EXPECT_EQ(TagTexts(list), (std::vector<std::u16string>{u"_abc", u"aalt", u"cv1 ", u"cv10", u"KERN",
                                                           u"kern", u"Kern", u"liga", u"LIGA"}));
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
