#include "fontdata/records/known_tags.h"

#include "rtl/strings.h"

#include "support/python_oracle.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <set>
#include <sstream>
#include <string>

using namespace qm;

TEST(KnownTables, KindsAndDescriptions) {
    struct Case {
        TTag Tag;
        uint8_t Kind;
        const char* Description;
    };
    // Kind 0 with an empty description is the answer for an unknown tag. Tags shorter than four
    // letters are padded with blanks in the catalogue, so "cvt " is found and "cvt" is not.
    for (const Case& c :
         {Case{Tag("cmap"), 1, "Character to glyph mapping"}, Case{Tag("head"), 6, "Font header"},
          Case{Tag("name"), 13, "Naming table"}, Case{Tag("OS/2"), 19, "OS/2 and Windows specific metrics"},
          Case{Tag("cvt "), 2, "Control value table"}, Case{Tag("CFF "), 20, "Compact Font Format 1.0"},
          Case{Tag("CFF2"), 21, "Compact Font Format 2.0"}, Case{Tag("SVG "), 95, "Scalable Vector Graphics"},
          Case{Tag("TeX "), 68, "TeX metrics table"}, Case{Tag("BDF "), 69, "BDF properties table"},
          Case{Tag("Glat"), 93, "Graphite \"Glat\" table"},
          Case{Tag("TSI\xA9"), 87, "Microsoft VTT/VOLT copyright"}, Case{Tag("clas"), 101, "Glyph classes"},
          // Counted strings: a missing blank, a changed case or a short tag match nothing.
          Case{Tag("cvt"), 0, ""}, Case{Tag("CFF"), 0, ""}, Case{Tag("CMAP"), 0, ""}, Case{Tag("TSI"), 0, ""},
          Case{Tag("TSI\xC2"), 0, ""}, // the first byte of a UTF-8 copyright sign
          Case{Tag(""), 0, ""}, Case{Tag("zzzz"), 0, ""}}) {
        EXPECT_EQ(KnownFontTableNumber(c.Tag), c.Kind) << c.Tag.Bytes();
        EXPECT_EQ(KnownFontTableDescription(c.Tag), c.Description) << c.Tag.Bytes();
    }
}

TEST(KnownTables, CatalogueIsConsistent) {
    // The reader picks a table's class by its kind, so tags and kinds must both be unique.
    std::set<std::string> tags;
    std::set<int> kinds;
    for (const TKnownFontTable& row : KnownFontTables) {
        EXPECT_EQ(row.Tag.Length, 4) << row.Tag.Bytes();
        EXPECT_TRUE(tags.insert(std::string(row.Tag.Bytes())).second) << row.Tag.Bytes();
        EXPECT_TRUE(kinds.insert(row.Kind).second) << int(row.Kind);
        // Kind 0 is reserved as the answer for an unknown tag, so a row with that kind could not
        // be told from a failed lookup.
        EXPECT_GT(row.Kind, 0);
        EXPECT_FALSE(row.Description.empty());
        EXPECT_LE(row.Description.size(), 45u) << row.Description;
    }
    // The set counts distinct tags; with the insert checks above passing, it is also the number of
    // rows. Adding a table to the catalogue means raising this number.
    EXPECT_EQ(tags.size(), 100u);
}

TEST(KnownTables, DesignAxes) {
    // The old text shows what happens to the output argument: a hit replaces it and a miss empties
    // it, so a caller does not keep the name of an earlier axis.
    std::u16string name = u"stale";
    EXPECT_TRUE(TryGetKnownAxisName(Tag("wght"), name));
    EXPECT_EQ(name, u"Weight");
    EXPECT_TRUE(TryGetKnownAxisName(Tag("XTFI"), name));
    EXPECT_EQ(name, u"X transparent figures");
    EXPECT_TRUE(TryGetKnownAxisName(Tag("YEAR"), name));
    EXPECT_EQ(name, u"Year");
    EXPECT_FALSE(TryGetKnownAxisName(Tag("WGHT"), name));
    EXPECT_EQ(name, u"");
    // The failed lookup above has already emptied the name, so it is filled again; otherwise the
    // next check would pass even if the function left its argument alone.
    name = u"stale";
    EXPECT_FALSE(TryGetKnownAxisName(Tag("wgh"), name));
    EXPECT_EQ(name, u"");

    std::set<std::string> registered;
    std::set<std::string> all;
    for (const TAxisRecord& row : KnownAxisRecords) {
        EXPECT_TRUE(all.insert(std::string(row.Tag.Bytes())).second) << row.Tag.Bytes();
        EXPECT_TRUE(row.Description.empty());
        if (row.Official) {
            registered.insert(std::string(row.Tag.Bytes()));
        }
    }
    // Compares the whole set, so the test fails when a further axis is marked official as well as
    // when one of these five loses the mark.
    EXPECT_EQ(registered, (std::set<std::string>{"ital", "opsz", "slnt", "wdth", "wght"}));
}

// The two short tables follow different rules. The default names are matched with case, so "EN" is
// not found, while the Glyphs names accept "ENG" and "Ara". They also cover different languages:
// 1032 has a default name but no Glyphs name.
TEST(KnownLanguages, ShortTables) {
    EXPECT_EQ(DefaultLanguageIdFromName(u"en"), 1033);
    EXPECT_EQ(DefaultLanguageIdFromName(u"EN"), -1);
    EXPECT_EQ(DefaultLanguageIdFromName(u""), -1);
    EXPECT_EQ(DefaultLanguageName(1032), u"el");
    EXPECT_EQ(DefaultLanguageName(2057), u"");
    EXPECT_EQ(GlyphsLanguageFromName(u"ENG"), 1033);
    EXPECT_EQ(GlyphsLanguageFromName(u"Ara"), 3073);
    EXPECT_EQ(GlyphsLanguageFromName(u"ell"), -1);
    EXPECT_EQ(GlyphsLanguageFromName(u""), -1);
    EXPECT_EQ(GlyphsLanguageName(1031), u"deu");
    EXPECT_EQ(GlyphsLanguageName(1032), u"");
}

TEST(KnownLanguages, LocaleNamesAndIdentifiers) {
    EXPECT_EQ(LocaleLanguageName(1033), u"en"); // the short table first
    EXPECT_EQ(LocaleLanguageName(2057), u"en-GB");
    EXPECT_EQ(LocaleLanguageName(0x2409), u"en"); // no region
    EXPECT_EQ(LocaleLanguageName(0x0486), u"");   // a row without codes
    EXPECT_EQ(LocaleLanguageName(12345), u"??");

    struct Case {
        const char16_t* Text;
        int32_t Lcid;
    };
    // A hyphen or a blank separates language and region, and blanks around the parts are ignored,
    // so " en - GB " gives 2057 like "en-GB". Without a language part there is no result, even
    // when a region is given.
    for (const Case& c :
         {Case{u"en", 1033}, Case{u"en-GB", 2057}, Case{u"en GB", 2057}, Case{u" en - GB ", 2057},
          Case{u"en-XX", 1033},                        // an unknown region keeps the language's identifier
          Case{u"de-CH", 0x0807}, Case{u"zh", 0x0404}, // the last row with the code
          Case{u"pt-BR", 0x0416}, Case{u"es-ES", 0x040A},
          Case{u"sr-Latn-RS", -1}, // the second part is the region
          Case{u"xx-YY", -1}, Case{u"xx", -1}, Case{u"-GB", -1}, Case{u"", -1}, Case{u"   ", -1}}) {
        EXPECT_EQ(LanguageIdFromLocaleName(c.Text), c.Lcid) << Utf16ToUtf8(c.Text);
    }

    EXPECT_EQ(LanguageIdToText(1033), u"English - United States");
    EXPECT_EQ(LanguageIdToText(0x042F), u"Macedonian (FYROM) - Former Yugoslav Republic of Macedonia");
    // An unknown identifier is shown in decimal with its sign, so the text still says which number
    // was met.
    EXPECT_EQ(LanguageIdToText(12345), u"Unknown [12345]");
    EXPECT_EQ(LanguageIdToText(-1), u"Unknown [-1]");
}

TEST(KnownLanguages, IdentifiersMatchFontTools) {
    // fontTools' Windows language table, one "lcid tag" line per entry, from one interpreter run.
    const std::vector<std::string> lines = qm::testing::OracleOutputLines(
        qm::testing::RunPythonScript("from fontTools.ttLib.tables._n_a_m_e import _WINDOWS_LANGUAGES as W; "
                                     "print(chr(10).join('%d %s' % kv for kv in sorted(W.items())))"));
    std::map<int32_t, std::string> fontTools;
    for (const std::string& line : lines) {
        int lcid = 0;
        char tag[64] = {};
        // Lines that do not hold both a number and a tag are left out. The width of 63 leaves room
        // for the closing zero in the 64-byte buffer.
        if (sscanf(line.c_str(), "%d %63s", &lcid, tag) == 2) {
            fontTools[lcid] = tag;
        }
    }
    // Stops here if the reference table has another size, because the row comparison below would
    // then report differences that come from the fontTools installation.
    ASSERT_EQ(fontTools.size(), 205u);

    // Rows whose language code differs from the first subtag of fontTools' tag, and why.
    const std::map<int32_t, const char*> differs = {
        {0x1801, "ar: the macrolanguage where fontTools names Moroccan Arabic (ary)"},
        {0x1C01, "ar: the macrolanguage where fontTools names Tunisian Arabic (aeb)"},
        {0x0486, "no code for K'iche (fontTools: quc)"},
        {0x046C, "no code for Sesotho sa Leboa (fontTools: nso)"},
        {0x0432, "no code for Setswana (fontTools: tn)"},
        {0x1C3B, "sma for Southern Sami - Sweden, where fontTools gives Skolt Sami (sms)"},
        {0x085F, "zgh (Standard Moroccan Tamazight) where fontTools gives Central Atlas Tamazight (tzm)"},
    };

    std::set<int32_t> ours;
    for (const TLocaleLanguageRecord& row : LocaleLanguageRecords) {
        EXPECT_TRUE(ours.insert(row.LCID).second) << "duplicate " << row.LCID;
        auto it = fontTools.find(row.LCID);
        if (it == fontTools.end()) {
            ADD_FAILURE() << "fontTools lacks " << row.LCID;
            // Goes on with the next row, since there is no entry whose tag could be compared.
            continue;
        }
        // Takes the part before the first hyphen, "en" from "en-GB". For a tag without a hyphen,
        // find returns npos and substr keeps the whole tag.
        std::string language = it->second.substr(0, it->second.find('-'));
        bool same = Utf16ToUtf8(row.ISO639_1or2) == language;
        // Works in both directions: an unlisted row must agree with fontTools, and a listed row
        // must differ. An entry in the list of differences that no longer applies therefore fails
        // as well and has to be removed.
        EXPECT_EQ(same, differs.count(row.LCID) == 0)
            << row.LCID << ": " << Utf16ToUtf8(row.ISO639_1or2) << " vs " << it->second;
    }
    // Each of our identifiers was looked up in fontTools and checked for duplicates above, so
    // equal sizes mean that neither side has an identifier the other lacks.
    EXPECT_EQ(ours.size(), fontTools.size());
}
