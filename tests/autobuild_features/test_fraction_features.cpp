// Fractions: the choice of numerator and denominator forms, the contextual lookups of both variants,
// the precomposed fallback and the alternative fractions.
#include "autobuild/features/feature_builder.h"

#include "autobuild_features/builder_test_font.h"
#include "layout/model/context_lookup_base.h"
#include "layout/model/context_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qm {
namespace QM_UNITY_ID {
namespace {

using builder_test::TBuilderTestFont;
using Names = std::vector<std::string>;

// The index is the figure's value, so entry i goes with the character '0' + i, and a form's name
// is the entry plus a suffix, as in "one" + ".numr".
const char16_t* const kDigitNames[] = {u"zero", u"one", u"two",   u"three", u"four",
                                       u"five", u"six", u"seven", u"eight", u"nine"};

// Figures 0-9 with the forms of the given suffixes, slash, fraction slash (unless left out) and space.
void AddFigures(TBuilderTestFont& f, std::initializer_list<const char16_t*> aSuffixes,
                bool aFractionSlash = true) {
    for (int32_t i = 0; i < 10; ++i) {
        f.Add(kDigitNames[i], '0' + i);
    }
    // The forms get no code point, so a builder can find them by name alone. An empty suffix list
    // leaves plain figures.
    for (const char16_t* suffix : aSuffixes) {
        for (const char16_t* digit : kDigitNames) {
            f.Add(std::u16string(digit) + suffix);
        }
    }
    f.Add(u"slash", '/');
    // Leaving the fraction slash out is what makes the builder fall back on precomposed fractions.
    if (aFractionSlash) {
        f.Add(u"fraction", 0x2044);
    }
}

// Returns -1 for a lookup that does not exist, to tell it from one without rules. The name must be
// that of a contextual lookup, since the cast is unchecked, and only the first subtable is
// counted.
int32_t RuleCount(TBuilderTestFont& f, const std::u16string& aLookup) {
    TAbstractFeatureSetLookup* lookup = f.Lookup(aLookup);
    return lookup == nullptr
               ? -1
               : static_cast<TAbstractContextBaseLookupSub*>(lookup->SubTables()[0])->Rules().Count();
}

TEST(FractionFeatures, TheBasicVariantTurnsEveryFigureIntoANumerator) {
    TBuilderTestFont f;
    AddFigures(f, {u".numr", u".dnom"});
    f.Add(u"space", ' ');
    f.Add(u"uni2009", 0x2009);
    f.Add(u"a", 'a'); // figures alone are of no script: numr and dnom go to the scripts of the letters
    TOpenTypeFeatureBuilder builder(f.Font.get());
    builder.AddFractions(false);
    // The order is part of the result, because each lookup works on what the one before it left.
    // For 1/2: the slash becomes fraction, both figures become numerators, then two.numr after the
    // fraction becomes two.dnom.
    EXPECT_EQ(f.FeatureLookups("latn", "frac"), (Names{"latn_frac_fraction", "latn_frac_figurestonumr",
                                                       "latn_frac_numrtodnom", "latn_frac_spacetothin"}));
    EXPECT_EQ(f.Items(u"latn_frac_fraction"), Names{"slash > fraction"});
    // The contextual lookup holds the two rules, while the substitutions themselves, one per
    // figure, are in the separate lookup with the suffix _ref.
    EXPECT_EQ(f.Items(u"latn_frac_numrtodnom_ref").size(), 10u);
    EXPECT_EQ(RuleCount(f, u"latn_frac_numrtodnom"), 2);
    EXPECT_EQ(f.FeatureLookups("latn", "numr"), Names{"common_numr"});
    EXPECT_EQ(f.FeatureLookups("latn", "dnom"), Names{"common_dnom"});
    EXPECT_EQ(f.ClassGlyphs(u"latn_numerators").front(), "zero.numr");
}

TEST(FractionFeatures, TheExtendedVariantHasTheRuleTables) {
    TBuilderTestFont f;
    AddFigures(f, {u".numr", u".dnom"});
    f.Add(u"parenleft", '(');
    f.Add(u"parenleft.numr");
    f.Add(u"parenleft.dnom");
    f.Add(u"parenright", ')');
    f.Add(u"parenright.numr");
    f.Add(u"parenright.dnom");
    f.Add(u"minus", 0x2212);
    f.Add(u"minus.numr");
    f.Add(u"minus.dnom");
    // Encoded, but without any .numr or .dnom form of its own.
    f.Add(u"hyphen", '-');
    TOpenTypeFeatureBuilder builder(f.Font.get());
    builder.AddFractions(true);
    EXPECT_EQ(f.FeatureLookups("latn", "frac"),
              (Names{"latn_frac_numrparen", "latn_frac_basic", "latn_frac_dnomparen"}));
    // This lookup exists but is missing from the list of the feature above: it takes effect only
    // where a rule calls it, so a slash outside a fraction stays a slash.
    EXPECT_NE(f.Lookup(u"latn_frac_fraction"), nullptr);
    EXPECT_EQ(RuleCount(f, u"latn_frac_numrparen"), 15);
    EXPECT_EQ(RuleCount(f, u"latn_frac_basic"), 42);
    EXPECT_EQ(RuleCount(f, u"latn_frac_dnomparen"), 26);
    // The hyphen takes the forms of the minus sign.
    const Names figures = f.ClassGlyphs(u"latn_figures");
    // The last figure and the last denominator belong together: hyphen is paired with minus.dnom.
    EXPECT_EQ(figures.back(), "hyphen");
    EXPECT_EQ(f.ClassGlyphs(u"latn_denominators").back(), "minus.dnom");

    // The rules are numbered from 1 in their names and in these comments but indexed from 0, so
    // rule 7 is Rules()[6].
    auto* basic = static_cast<TAbstractContextBaseLookupSub*>(f.Lookup(u"latn_frac_basic")->SubTables()[0]);
    // Rule 7: two figures, then slash, two figures, slash; no lookup.
    const TContextRule* date = basic->Rules()[6];
    // Matches the start of a date such as 12/31/2024: the input is 12, the lookahead /31/. A rule
    // without a lookup changes nothing, but as the first match it keeps the later rules of the
    // lookup from applying at that place, so the order of the rules matters.
    EXPECT_EQ(date->Input().Count(), 2);
    EXPECT_EQ(date->LookAhead().Count(), 4);
    EXPECT_EQ(date->SubstTables().Count(), 0);
    // Rule 41: FS, then F marked, into denominators.
    const TContextRule* afterSlash = basic->Rules()[40];
    EXPECT_EQ(afterSlash->BackTrack()[0]->Glyphs()[0]->Name(), u"fraction");
    // Compares pointers: the rule has to refer to the very lookup found by that name, not to an
    // equal copy.
    EXPECT_EQ(afterSlash->SubstTables()[0]->Table(), f.Lookup(u"latn_frac_figurestodnom"));
    EXPECT_EQ(afterSlash->Name(), u"Rule 41");
    // Backtracks are stored closest first: rule 14 of the parentheses reads FS, D, then RP.
    auto* paren =
        static_cast<TAbstractContextBaseLookupSub*>(f.Lookup(u"latn_frac_numrparen")->SubTables()[0]);
    const TContextRule* closing = paren->Rules()[13];
    // In the text the fraction slash comes first, then the denominator, then the parenthesis.
    // Counted back from the parenthesis, the denominator is therefore entry 0 and the slash entry
    // 1.
    ASSERT_EQ(closing->BackTrack().Count(), 2);
    EXPECT_EQ(closing->BackTrack()[0]->Name(), u"latn_denominators");
    EXPECT_EQ(closing->BackTrack()[1]->Glyphs()[0]->Name(), u"fraction");

    // The basic variant after the extended one leaves none of its lookups.
    builder.AddFractions(false);
    // These two lookups belong to the extended variant alone, so a rerun with the other setting
    // has to remove them and not just add its own.
    EXPECT_EQ(f.Lookup(u"latn_frac_basic"), nullptr);
    EXPECT_EQ(f.Lookup(u"latn_frac_figurestodnom"), nullptr);
}

TEST(FractionFeatures, SuffixChoiceNeedsAllTenFigures) {
    TBuilderTestFont f;
    AddFigures(f, {u"superior", u".dnom"});
    // Stops at eight, so nine.numr is missing and ".numr" is not a full set, while "superior"
    // covers all ten figures.
    for (int32_t i = 0; i < 9; ++i) {
        f.Add(std::u16string(kDigitNames[i]) + u".numr");
    }
    f.Add(u"plus", '+');
    f.Add(u"plus.numr");
    f.Add(u"plus.dnom");
    f.Add(u"zero.ss01");
    f.Add(u"zero.ss01.numr");
    f.Add(u"zero.ss01.dnom");
    TOpenTypeFeatureBuilder builder(f.Font.get());
    builder.AddFractions(false);
    const Names numerators = f.ClassGlyphs(u"latn_numerators");
    // "superior" is the numerator suffix; a figure prefers it over its own ".numr".
    EXPECT_EQ(numerators.front(), "zerosuperior");
    // plus has no superior form, so it falls back on its own .numr: the suffix is chosen glyph by
    // glyph once the preferred one is settled.
    EXPECT_EQ(numerators.back(), "plus.numr");
    // Ten figures and plus make 11. zero.ss01 stays out although it has both forms.
    EXPECT_EQ(f.ClassGlyphs(u"latn_figures").size(), 11u);
}

TEST(FractionFeatures, WithoutFractionSlashThePrecomposedFractionsServe) {
    TBuilderTestFont f;
    AddFigures(f, {u".numr", u".dnom"}, false);
    f.Add(u"onehalf", 0x00BD);
    f.Add(u"uni2152", 0x2152);
    TOpenTypeFeatureBuilder builder(f.Font.get());
    builder.AddFractions(false);
    EXPECT_EQ(f.FeatureLookups("latn", "frac"), Names{"latn_frac"});
    // Here frac is a plain ligature lookup, with the components read from the fractions' code
    // points. The longer sequence stands first; within a ligature lookup the first match wins, so
    // a short sequence ahead of a longer one with the same start would hide it.
    EXPECT_EQ(f.Items(u"latn_frac"), (Names{"one slash one zero > uni2152", "one slash two > onehalf"}));
    // The glyph classes serve the contextual lookups, so none may be left behind when those are
    // not built.
    EXPECT_EQ(f.Set()->GlyphClasses()->GetClassByName(u"latn_figures"), nullptr);
}

TEST(FractionFeatures, AlternativeFractionsByName) {
    TBuilderTestFont f;
    AddFigures(f, {});
    f.Add(u"oneovertwo.afrc");
    f.Add(u"onehalf.afrc");
    f.Add(u"elevensixteenths.afrc");
    TOpenTypeFeatureBuilder builder(f.Font.get());
    builder.AddAltFractions();
    const Names items = f.Items(u"latn_afrc");
    // oneovertwo and onehalf spell the same fraction in two ways, and each glyph still gets an
    // item of its own.
    ASSERT_EQ(items.size(), 3u);
    // The number words are turned into figures: eleven gives one one, sixteenths gives one six,
    // with the slash between them.
    EXPECT_EQ(items[0], "one one slash one six > elevensixteenths.afrc");
    EXPECT_EQ(f.FeatureLookups("latn", "afrc"), Names{"latn_afrc"});
}

TEST(FractionFeatures, NoAlternativeFractionGlyphDeletesTheLookup) {
    TBuilderTestFont f;
    AddFigures(f, {});
    TGlyphContainer* half = f.Add(u"onehalf.afrc");
    {
        // The first builder is gone before the glyph is renamed, so the second run starts from the
        // new name with nothing kept from the first.
        TOpenTypeFeatureBuilder builder(f.Font.get());
        builder.AddAltFractions();
        EXPECT_NE(f.Lookup(u"latn_afrc"), nullptr);
    }
    half->SetName(u"onehalf.alt");
    TOpenTypeFeatureBuilder builder(f.Font.get());
    builder.AddAltFractions();
    // With no .afrc glyph left, the lookup of the earlier run is deleted and not left with an
    // outdated item.
    EXPECT_EQ(f.Lookup(u"latn_afrc"), nullptr);
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
