/*
 * Pins down the tables of known OpenType feature and language tags, the rules that derive short
 * names from descriptions, and the names of the lookup flag bits. Chosen rows are compared by
 * index with literal texts, so a moved row shows up as a readable difference. The generator script
 * then prints its whole key sequence, and the same text is built from the tables and compared as
 * one string. Feature and language tags share one helper that turns the packed number into text.
 */
#include "layout/model/feature_tags.h"
#include "rtl/strings.h"
#include "support/python_oracle.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace qm {
namespace QM_UNITY_ID {
namespace {

// Language tags go through the feature record too: both kinds are four characters packed into a
// uint32_t, and the text keeps trailing blanks, as in "HO  ".
std::u16string TagText4(uint32_t tag) {
    return TOpenTypeFeatureTagRec(tag).ToWideString();
}

// The check is an EXPECT because a function that returns a value cannot use ASSERT. A text that
// fails to parse marks the test as failed, and the caller goes on with whatever tag holds.
uint32_t TagOf(const char16_t* text) {
    uint32_t tag = 0;
    EXPECT_TRUE(StringToTag(text, tag)) << Utf16ToUtf8(text);
    return tag;
}

struct FeatureRowCase {
    int row;
    const char16_t* tag;
    bool deprecated;
    const char16_t* description;
    const char16_t* shortName;
};

TEST(KnownFeatureTable, HoldsTheRowsInTheirOrderWithTextsAndShortNames) {
    const std::vector<TOpenTypeFeatureDesc>& table = KnownFeatureTable();
    // The size is asserted, not just expected, because the loop below indexes up to row 249
    // without a bounds check.
    ASSERT_EQ(table.size(), 250u);
    // The picked rows frame the numbered runs: cv01 at 20 and cv99 at 118 are 98 rows apart, ss01
    // at 197 and ss20 at 216 are 19 apart, so a row lost or added inside a run shifts its far end.
    const FeatureRowCase cases[] = {
        {0, u"aalt", false, u"Access All Alternates", u"AccessAllAlternates"},
        {11, u"ccmp", false, u"Glyph Composition/Decomposition", u"GlyphCompositionDecomposition"},
        {13, u"chws", false, u"Contextual Half-width Spacing", u"ContextualHalfWidthSpacing"},
        {19, u"curs", false, u"Cursive Positioning", u"CursivePositioning"},
        {20, u"cv01", false, u"Character Variants 01", u"CharacterVariants01"},
        {26, u"cv07", false, u"Character Variants 07", u"CharacterVariants07"},
        {118, u"cv99", false, u"Character Variants 99", u"CharacterVariants99"},
        {119, u"c2pc", false, u"Petite Capitals From Capitals", u"PetiteCapitalsFromCapitals"},
        {127, u"fin2", false, u"Terminal Form #2", u"TerminalForm2"},
        {140, u"hojo", false, u"Hojo Kanji Forms (JIS X 0212-1990 Kanji Forms)", u"HojoKanjiForms"},
        {149, u"jp04", false, u"JIS04 Forms", u"JIS04Forms"},
        {152, u"liga", false, u"Standard Ligatures", u"StandardLigatures"},
        {197, u"ss01", false, u"Stylistic Set 1", u"StylisticSet1"},
        {216, u"ss20", false, u"Stylistic Set 20", u"StylisticSet20"},
        {240, u"zero", false, u"Slashed Zero", u"SlashedZero"},
        {241, u"crcy", true, u"Currency", u"Currency"},
        {246, u"zhcn", true, u"Simplified Chinese Forms", u"SimplifiedChineseForms"},
        {248, u"trak", true, u"Trak", u"Trak"},
        {249, u"vrot", true, u"Vrot", u"Vrot"},
    };
    for (const FeatureRowCase& c : cases) {
        const TOpenTypeFeatureDesc& row = table[static_cast<size_t>(c.row)];
        SCOPED_TRACE(Utf16ToUtf8(c.tag));
        EXPECT_EQ(TagText4(static_cast<uint32_t>(row.Feature)), c.tag);
        EXPECT_EQ(row.Deprecated, c.deprecated);
        EXPECT_EQ(row.Description, c.description);
        EXPECT_EQ(row.ShortName, c.shortName);
    }
    // Exactly the last nine rows are deprecated.
    for (size_t i = 0; i < table.size(); ++i) {
        // Row 240, zero, must still be false and row 241, crcy, true. The index is printed because
        // a bare true/false mismatch would not name the row.
        EXPECT_EQ(table[i].Deprecated, i >= 241) << i;
    }
}

struct LanguageRowCase {
    int row;
    const char16_t* tag;
    const char16_t* description;
    const char16_t* shortName;
};

TEST(KnownLanguageTable, HoldsTheRowsInTheirOrderWithTheDuplicateDivehiRow) {
    const std::vector<TOpenTypeLanguageDesc>& table = KnownLanguageTable();
    ASSERT_EQ(table.size(), 634u);
    // DIV stands at rows 121 and 123 with DIQ between them, so a tag alone does not identify a
    // row. Some short names say more than the description: ORI is described as Odia but named
    // OdiaFormerlyOriya.
    const LanguageRowCase cases[] = {
        {0, u"ABA ", u"Abaza", u"Abaza"},
        {55, u"BLK ", u"Pa\u2019o Karen", u"Pa\u2019oKaren"},
        {121, u"DIV ", u"Divehi", u"DivehiDhivehiMaldivian"}, // rows 122 and 124 counting from 1
        {122, u"DIQ ", u"Dimli", u"Dimli"},
        {123, u"DIV ", u"Divehi", u"DivehiDhivehiMaldivian"},
        {204, u"HMD ", u"A-Hmao", u"AHmao"},
        {209, u"HO  ", u"Ho", u"Ho"},
        {434, u"ORI ", u"Odia", u"OdiaFormerlyOriya"},
        {459, u"PRO ", u"Proven\u00e7al / Old Proven\u00e7al", u"Proven\u00e7al/OldProven\u00e7al"},
        {473, u"RIA ", u"Riang", u"Riang"},
        {474, u"RHG ", u"Rohingya", u"Rohingya"},
        {541, u"SYRE", u"Syriac, Estrangela script-variant",
         u"SyriacEstrangelaScriptVariantEquivalentToISO15924Syre"},
        {596, u"WA  ", u"Wa", u"Wa"},
        {626, u"ZHH ", u"Chinese, Traditional, Hong Kong SAR", u"ChineseTraditionalHongKongSAR"},
        {633, u"ZZA ", u"Zazaki", u"Zazaki"},
    };
    for (const LanguageRowCase& c : cases) {
        const TOpenTypeLanguageDesc& row = table[static_cast<size_t>(c.row)];
        SCOPED_TRACE(Utf16ToUtf8(c.tag));
        EXPECT_EQ(TagText4(static_cast<uint32_t>(row.Language)), c.tag);
        EXPECT_EQ(row.Description, c.description);
        EXPECT_EQ(row.ShortName, c.shortName);
    }
    // Different tags can share one description, so a description cannot be turned back into a
    // single tag.
    for (const char16_t* tag : {u"DGO ", u"DGR "}) {
        EXPECT_EQ(GetLanguageDescription(TagOf(tag)), u"Dogri");
    }
    for (const char16_t* tag : {u"QUH ", u"QVI ", u"QWH "}) {
        EXPECT_EQ(GetLanguageDescription(TagOf(tag)), u"Quechua");
    }
}

TEST(KnownTagTables, ShortNamesFollowFromTheDescriptions) {
    // Words are joined with their first letters raised and a hyphen starts a new word, so
    // Half-width gives HalfWidth. The slash, the # and a parenthesised tail are dropped.
    const std::pair<const char16_t*, const char16_t*> features[] = {
        {u"Glyph Composition / Decomposition", u"GlyphCompositionDecomposition"},
        {u"Contextual Half-width Spacing", u"ContextualHalfWidthSpacing"},
        {u"Terminal Forms #2", u"TerminalForms2"},
        {u"Hojo Kanji Forms (JIS X 0212-1990 Kanji Forms)", u"HojoKanjiForms"},
        {u"Character Variants 07", u"CharacterVariants07"},
        {u"Left-to-right glyph alternates", u"LeftToRightGlyphAlternates"},
    };
    for (const auto& [description, shortName] : features) {
        EXPECT_EQ(FeatureShortNameFromDescription(description), shortName) << Utf16ToUtf8(description);
    }
    // Unlike the feature rule, the language rule keeps a slash, though not the blanks round it. An
    // apostrophe stays as well, and the letter after it is not raised.
    const std::pair<const char16_t*, const char16_t*> languages[] = {
        {u"Pa\u2019o Karen", u"Pa\u2019oKaren"},
        {u"Proven\u00e7al / Old Proven\u00e7al", u"Proven\u00e7al/OldProven\u00e7al"},
        {u"Chinese, Traditional, Hong Kong SAR", u"ChineseTraditionalHongKongSAR"},
        {u"Waray-Waray", u"WarayWaray"},
    };
    for (const auto& [description, shortName] : languages) {
        EXPECT_EQ(LanguageShortNameFromDescription(description), shortName) << Utf16ToUtf8(description);
    }
}

// The compiled-in tables hold exactly the keys, deprecated rows and kept qualifiers that the generator
// fixes, in its order: the generator script is the judge of the whole sequence.
TEST(KnownTagTables, EqualWhatTheGeneratorFixes) {
    // Two steps up from the data directory, then into scripts: /r/tests/data leads to /r/scripts.
    // A trailing separator in the macro would use up one of the two steps.
    const std::filesystem::path scripts =
        std::filesystem::path(QM_TEST_DATA).parent_path().parent_path() / "scripts";
    // Prints two lines: the feature keys, with ! after a deprecated one, and the language keys
    // padded to four characters, each followed by = and its listed short name, if it has one.
    // Switching bytecode off keeps the import from leaving cache files beside the script.
    const std::string oracle = R"(import sys
sys.dont_write_bytecode = True
sys.path.insert(0, sys.argv[1])
import gen_ot_tags as g
print(",".join(t + ("!" if t in g.DEPRECATED_FEATURES else "") for t in g.expand_feature_keys()))
print(",".join(k.ljust(4) + "=" + g.LANGUAGE_SHORT_NAMES.get(k, "") for k in g.LANGUAGE_KEYS.split()))
)";
    const std::string out = testing::RunPythonScript(oracle, {scripts.string()});
    std::string features;
    for (const TOpenTypeFeatureDesc& row : KnownFeatureTable()) {
        features += (features.empty() ? "" : ",") +
                    Utf16ToUtf8(TagText4(static_cast<uint32_t>(row.Feature))) + (row.Deprecated ? "!" : "");
    }
    std::string languages;
    for (const TOpenTypeLanguageDesc& row : KnownLanguageTable()) {
        // A short name that follows from the description is written as empty, as the script does
        // for keys it lists no name for: Abaza gives "ABA =", Odia gives "ORI =OdiaFormerlyOriya".
        // A name listed in the script although it is derivable would therefore show as a
        // difference.
        const bool derived = row.ShortName == LanguageShortNameFromDescription(row.Description);
        languages += (languages.empty() ? "" : ",") +
                     Utf16ToUtf8(TagText4(static_cast<uint32_t>(row.Language))) + "=" +
                     (derived ? std::string() : Utf16ToUtf8(row.ShortName));
    }
    // One comparison covers order, duplicates and row count at once. The line breaks are those
    // that the two print calls add.
    EXPECT_EQ(out, features + "\n" + languages + "\n");
}

TEST(LookupFlagNames, NameTheFifteenBits) {
    const char16_t* named[] = {u"RightToLeft", u"IgnoreBaseGlyphs", u"IgnoreLigatures", u"IgnoreMarks",
                               u"UseMarkFilteringSet"};
    // The index is the bit number, so IgnoreMarks at 3 is the flag 0x0008. The test for bit < 5
    // also keeps the read inside the five-entry array.
    for (size_t bit = 0; bit < LookupFlagNames.size(); ++bit) {
        EXPECT_EQ(LookupFlagNames[bit], bit < 5 ? named[bit] : u"Reserved") << bit;
    }
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
