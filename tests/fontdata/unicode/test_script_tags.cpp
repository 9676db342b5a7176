/*
 * Checks the helpers that turn four-character script tags into 32-bit codes and back, find a code
 * by property name, and merge or filter codes. The codes come in two kinds: tags packed by
 * ScriptTag, and special values such as ScriptCodeCommon or ScriptCodeMixed that stand for a state
 * of the text. KnownScripts is the table whose rows supply names and short names. The tests share
 * no changing state, so their order does not matter.
 */
#include "fontdata/unicode/script_tags.h"

#include <gtest/gtest.h>

#include <set>

using namespace qm;

TEST(ScriptTags, SignatureIsLittleEndianTagBytes) {
    // The first character sits in the lowest byte: 'l' is 0x6C and 'n' is 0x6E, so "latn" packs to
    // 0x6E74616C.
    EXPECT_EQ(ScriptTag("latn"), 0x6E74616Cu);
    // The tag object keeps the padding blank, while ScriptCodeToTagText drops it and gives "lao".
    TOpenTypeScriptTag tag(ScriptTag("lao "));
    EXPECT_EQ(tag.ToAnsiString2(), "lao ");
    EXPECT_EQ(tag.ToString(), u"lao ");
    EXPECT_TRUE(tag.IsSame(ScriptTag("lao ")));
    EXPECT_EQ(tag.Tag()[0], 'l');
}

TEST(ScriptTags, TableRowsAndShortNames) {
    EXPECT_EQ(KnownScripts.front().Script, TOpenTypeScriptTag(ScriptTag("adlm")));
    EXPECT_EQ(KnownScripts.back().Description, u"Zanabazar Square");
    int kana = 0;
    std::set<std::u16string_view> shortNames;
    for (const TOpenTypeScriptDesc& row : KnownScripts) {
        kana += row.Script.IsSame(ScriptTag("kana")) ? 1 : 0;
        shortNames.insert(row.ShortName);
        for (char16_t c : row.ShortName) {
            EXPECT_TRUE((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9'))
                << "non-identifier character in " << std::string(row.ShortName.begin(), row.ShortName.end());
        }
    }
    // Hiragana and Katakana share the tag kana, so the tag is no unique key into the table.
    // Looking up its name gives Hiragana.
    EXPECT_EQ(kana, 2);
    // The set drops duplicates, so the sizes agree only when no two rows have the same short name.
    EXPECT_EQ(shortNames.size(), KnownScripts.size());
    EXPECT_EQ(ScriptCodeToPropertyName(ScriptTag("bass")), u"BassaVah");
    // Short names are reduced to ASCII letters and digits, so the version suffix becomes V2, and
    // below the u with diaeresis in the full name becomes a plain u.
    EXPECT_EQ(ScriptCodeToPropertyName(ScriptTag("bng2")), u"BengaliV2");
    EXPECT_EQ(ScriptCodeToPropertyName(ScriptTag("nko ")), u"NKo");
    EXPECT_EQ(ScriptCodeToPropertyName(ScriptTag("nshu")), u"Nushu");
    EXPECT_EQ(ScriptCodeToPropertyName(ScriptTag("phag")), u"PhagsPa");
    EXPECT_EQ(ScriptCodeToName(ScriptTag("nshu")), u"N\u00fcshu");
}

TEST(ScriptTags, CodeFromPropertyName) {
    struct Case {
        std::u16string_view name;
        uint32_t code;
    };
    // Case and underscores do not matter for names matched through the table, so bassa_vah finds
    // BassaVah. Where a script has a second version tag the newer one is returned, as dev2 for
    // Devanagari. ScriptCodeNoTag means the name is recognised but has no tag, ScriptCodeNone that
    // it is not recognised.
    const Case cases[] = {
        {u"Bassa_Vah", ScriptTag("bass")},
        {u"bassa_vah", ScriptTag("bass")},
        {u"Latin", ScriptTag("latn")},
        {u"Devanagari", ScriptTag("dev2")},
        {u"Myanmar", ScriptTag("mym2")},
        {u"Bengali", ScriptTag("bng2")},
        {u"Oriya", ScriptTag("orya")}, // fallback names are not moved to version 2
        {u"Han", ScriptTag("hani")},
        {u"Hiragana", ScriptTag("kana")},
        {u"Katakana", ScriptTag("kana")},
        {u"Phags_Pa", ScriptTag("phag")},
        {u"Nko", ScriptTag("nko ")},
        {u"SignWriting", ScriptTag("sgnw")},
        {u"Old_Turkic", ScriptTag("orkh")},
        {u"Meetei_Mayek", ScriptTag("mtei")},
        {u"Mandaic", ScriptTag("mand")},
        {u"Common", ScriptCodeCommon},
        {u"Inherited", ScriptCodeInherited},
        {u"Canadian_Aboriginal", ScriptCodeNoTag},
        {u"Cuneiform", ScriptCodeNoTag},
        {u"common", ScriptCodeNone}, // the fallback names compare exactly
        {u"Unknown", ScriptCodeNone},
        {u"Zzzz", ScriptCodeNone},
        {u"Kawi", ScriptCodeNone},
        {u"", ScriptCodeNone},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ScriptCodeFromPropertyName(c.name), c.code) << std::string(c.name.begin(), c.name.end());
    }
}

TEST(ScriptTags, NamesAndTagTexts) {
    EXPECT_EQ(ScriptCodeToName(ScriptTag("dev2")), u"Devanagari v.2");
    EXPECT_EQ(ScriptCodeToName(ScriptTag("kana")), u"Hiragana");
    EXPECT_EQ(ScriptCodeToName(ScriptCodeCommon), u"Unknown");
    // A code outside the table still gives a distinct name because its tag text is appended.
    // ScriptCodeMixed has no tag text, so nothing follows the underscore.
    EXPECT_EQ(ScriptCodeToPropertyName(ScriptTag("zzzz")), u"Unknown_zzzz");
    EXPECT_EQ(ScriptCodeToPropertyName(ScriptCodeMixed), u"Unknown_");
    EXPECT_EQ(ScriptCodeToTagText(ScriptTag("lao ")), u"lao");
    EXPECT_EQ(ScriptCodeToTagText(ScriptCodeInherited), u"");
    EXPECT_TRUE(IsKnownScriptCode(ScriptTag("DFLT")));
    EXPECT_TRUE(ScriptCodeExists(ScriptTag("yi  ")));
    // Short tags are padded with blanks, and other padding makes a different code.
    EXPECT_FALSE(IsKnownScriptCode(ScriptTag("yi__")));
    EXPECT_FALSE(IsKnownScriptCode(ScriptCodeCommon));
    EXPECT_EQ(ScriptTagToVersion2(ScriptTag("telu")), ScriptTag("tel2"));
    // A tag without a second version comes back unchanged, so the call can be made on codes of
    // either sort.
    EXPECT_EQ(ScriptTagToVersion2(ScriptTag("latn")), ScriptTag("latn"));
}

TEST(ScriptTags, Predicates) {
    EXPECT_TRUE(IsUndeterminedScriptCode(0));
    EXPECT_TRUE(IsUndeterminedScriptCode(2));
    EXPECT_FALSE(IsUndeterminedScriptCode(ScriptCodeNoTag));
    EXPECT_TRUE(IsEuropeanScript(ScriptCodeCommon));
    EXPECT_TRUE(IsEuropeanScript(ScriptTag("geor")));
    EXPECT_FALSE(IsEuropeanScript(ScriptTag("arab")));
    EXPECT_TRUE(IsRightToLeftScript(ScriptTag("nko ")));
    EXPECT_FALSE(IsRightToLeftScript(ScriptTag("latn")));
    EXPECT_TRUE(IsComplexPreviewScript(ScriptTag("thai")));
    // The complex preview and shaping filter sets differ: thai is in the first and not in the
    // second.
    EXPECT_FALSE(IsShapingFilterScript(ScriptTag("thai")));
}

TEST(ScriptTags, MergeAndFilters) {
    // A real script wins over Common, and Common wins over Inherited in either order. Two
    // different real scripts give Mixed.
    EXPECT_EQ(MergeScriptCodes(ScriptTag("latn"), ScriptCodeCommon), ScriptTag("latn"));
    EXPECT_EQ(MergeScriptCodes(ScriptCodeInherited, ScriptCodeCommon), ScriptCodeCommon);
    EXPECT_EQ(MergeScriptCodes(ScriptCodeCommon, ScriptCodeInherited), ScriptCodeCommon);
    EXPECT_EQ(MergeScriptCodes(ScriptTag("latn"), ScriptTag("grek")), ScriptCodeMixed);
    EXPECT_EQ(MergeScriptCodes(ScriptTag("grek"), ScriptTag("grek")), ScriptTag("grek"));
    EXPECT_EQ(MergeScriptCodes(0, 0), 0u);

    // Direction 1 accepts right-to-left scripts and 0 refuses them; 2 lets hebr through as well.
    EXPECT_TRUE(ScriptMatchesDirection(ScriptTag("arab"), 1));
    EXPECT_FALSE(ScriptMatchesDirection(ScriptTag("arab"), 0));
    EXPECT_FALSE(ScriptMatchesDirection(ScriptTag("latn"), 1));
    EXPECT_TRUE(ScriptMatchesDirection(ScriptTag("hebr"), 2));

    // Common and Inherited act here as a request for complex scripts in general. A real tag as the
    // filter matches itself, even latn, which is not complex.
    EXPECT_TRUE(ScriptMatchesComplexFilter(ScriptTag("thai"), ScriptCodeCommon));
    EXPECT_FALSE(ScriptMatchesComplexFilter(ScriptTag("latn"), ScriptCodeInherited));
    EXPECT_TRUE(ScriptMatchesComplexFilter(ScriptTag("latn"), ScriptTag("latn")));
    EXPECT_FALSE(ScriptMatchesShapingFilter(ScriptTag("thai"), ScriptCodeCommon));

    EXPECT_TRUE(ScriptMatchesFilter(ScriptTag("arab"), ScriptCodeInherited, false));
    // The last argument inverts a filter on a real tag: with cyrl excluded, latn passes and cyrl
    // does not.
    EXPECT_TRUE(ScriptMatchesFilter(ScriptTag("latn"), ScriptTag("cyrl"), true));
    EXPECT_FALSE(ScriptMatchesFilter(ScriptTag("cyrl"), ScriptTag("cyrl"), true));
    EXPECT_TRUE(ScriptMatchesFilter(ScriptTag("cyrl"), ScriptTag("cyrl"), false));
}

TEST(ScriptTags, TagTextChecks) {
    TOpenTypeScriptTag tag(ScriptTag("latn"));
    ASSERT_TRUE(TryStringToTagValue(u"ab", tag));
    EXPECT_EQ(tag.ToAnsiString2(), "ab  ");
    // Blanks are added only at the end, so a leading blank stays part of the tag.
    EXPECT_TRUE(TryStringToTagValue(u" ab", tag));
    EXPECT_EQ(tag.ToAnsiString2(), " ab ");

    TOpenTypeScriptTag untouched(ScriptTag("latn"));
    // Refused are text over four characters, empty or all-blank text, control characters and
    // non-ASCII. The target tag must keep its old value on each refusal.
    for (std::u16string_view bad : {u"abcde", u"", u"    ", u"a\tb", u"\u00e9"}) {
        EXPECT_FALSE(TryStringToTagValue(bad, untouched));
        EXPECT_EQ(untouched, TOpenTypeScriptTag(ScriptTag("latn")));
    }
    EXPECT_TRUE(IsValidTagText(u"~~~~"));
}
