// Substitution features from glyph-name suffixes: generic single substitutions per script, stylistic
// sets, stylistic alternates, character variants, historical forms, ornaments and ordinals.
#include "autobuild/features/feature_builder.h"

#include "autobuild_features/builder_test_font.h"
#include "foundation/base_object.h"
#include "layout/model/context_lookup_base.h"
#include "layout/model/context_rules.h"
#include "rtl/format.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qm {
namespace QM_UNITY_ID {
namespace {

using builder_test::TBuilderTestFont;
using Names = std::vector<std::string>;

// Each call turns glyph-name suffixes into named lookups, which the test reads back from the font
// as "input > output" strings. Glyphs whose base is a letter go to a lookup of that script, and
// figures and punctuation go to a common one.
TEST(SubstitutionFeatures, GenericSubstitutionsByScriptAndSuffix) {
    TBuilderTestFont f;
    f.Add(u"a", 'a');
    f.Add(u"a.ss01");
    f.Add(u"alpha", 0x03B1);
    f.Add(u"alpha.ss01");
    f.Add(u"zero", '0');
    f.Add(u"zero.onum");
    f.Add(u"one", '1');
    f.Add(u"one.onum");
    // The figure one has both .onum and .lf forms, so the same base must turn up in two features
    // with different results.
    f.Add(u"one.lf");
    // A letter with the .lf suffix is the counterexample: it must not appear in the case lookup
    // below, where one.lf does.
    f.Add(u"a.lf");
    f.Add(u"hyphen", '-');
    f.Add(u"hyphen.cap");
    f.Add(u"period", '.');
    f.Add(u"period.case");
    f.Add(u"period.cap"); // period has its case form already
    f.Add(u"two", '2');
    f.Add(u"twosuperior", 0x00B2);
    f.Add(u"threesuperior", 0x00B3); // no glyph three
    TOpenTypeFeatureBuilder builder(f.Font.get());
    builder.AddStylisticSets();
    builder.AddGenericSubst(FeatureTag("onum"));
    builder.AddGenericSubst(FeatureTag("case"));
    builder.AddGenericSubst(FeatureTag("sups"));

    EXPECT_EQ(f.Items(u"latn_ss01"), Names{"a > a.ss01"});
    EXPECT_EQ(f.Items(u"grek_ss01"), Names{"alpha > alpha.ss01"});
    // Figures are of no script: one lookup for every script of the font.
    EXPECT_EQ(f.Items(u"common_onum"), (Names{"zero > zero.onum", "one > one.onum"}));
    EXPECT_EQ(f.FeatureLookups("latn", "onum"), Names{"common_onum"});
    EXPECT_EQ(f.FeatureLookups("grek", "onum"), Names{"common_onum"});
    // The case feature accepts .lf on a figure as well as .cap and .case. Entries follow the order
    // in which the base glyphs were added, not the order of the suffixes.
    EXPECT_EQ(f.Items(u"common_case"),
              (Names{"one > one.lf", "hyphen > hyphen.cap", "period > period.case"}));
    // Superiors are matched by whole glyph name, without a dot suffix. The substitution needs its
    // base glyph, so threesuperior yields no entry.
    EXPECT_EQ(f.Items(u"common_sups"), Names{"two > twosuperior"});
    EXPECT_EQ(f.FeatureLookups("grek", "ss01"), Names{"grek_ss01"});
    EXPECT_EQ(f.FeatureLookups("latn", "ss02"), Names{});
}

TEST(SubstitutionFeatures, NaltFallsBackToCircledForms) {
    TBuilderTestFont f;
    f.Add(u"one", '1');
    f.Add(u"uni2460", 0x2460);
    f.Add(u"a", 'a');
    f.Add(u"uni24D0", 0x24D0);
    TOpenTypeFeatureBuilder builder(f.Font.get());
    builder.AddGenericSubst(FeatureTag("nalt"));
    // No glyph carries a .nalt suffix, so the circled forms are found by code point, U+2460 for 1
    // and U+24D0 for a. Unlike onum above, the figure shares the Latin lookup with the letter.
    EXPECT_EQ(f.Items(u"latn_nalt"), (Names{"one > uni2460", "a > uni24D0"}));
}

TEST(SubstitutionFeatures, SaltTakesTheFirstStylisticSet) {
    TBuilderTestFont f;
    f.Add(u"a", 'a');
    f.Add(u"a.ss01");
    f.Add(u"g", 'g');
    f.Add(u"g.salt");
    TOpenTypeFeatureBuilder builder(f.Font.get());
    builder.AddSalt();
    // No stylistic set has been built yet, so the feature holds just the lookup made from g.salt,
    // although a.ss01 is already in the font.
    EXPECT_EQ(f.FeatureLookups("latn", "salt"), Names{"latn_salt"});
    builder.AddStylisticSets();
    // The order matters: salt refers to the ss01 lookup itself, which must exist before AddSalt
    // runs. The repeated call adds that reference and does not list latn_salt twice.
    builder.AddSalt();
    EXPECT_EQ(f.FeatureLookups("latn", "salt"), (Names{"latn_salt", "latn_ss01"}));
    builder.AddSwash();
    EXPECT_EQ(f.Lookup(u"latn_swsh"), nullptr);
}

TEST(SubstitutionFeatures, CharacterVariantsCollectAlternatesInNameOrder) {
    TBuilderTestFont f;
    f.Add(u"a", 'a');
    // Added before a.cv01 on purpose: the alternates must come out sorted by name, not in glyph
    // order.
    f.Add(u"a.cv01.sc");
    f.Add(u"a.cv01");
    f.Add(u"b", 'b');
    f.Add(u"b.cv00");
    f.Add(u"c.cv02"); // no glyph c
    TOpenTypeFeatureBuilder builder(f.Font.get());
    builder.AddCharacterVariants();
    EXPECT_EQ(f.Items(u"latn_cv01"), Names{"a > a.cv01 a.cv01.sc"});
    EXPECT_EQ(f.Items(u"latn_cv00"), Names{"b > b.cv00"});
    EXPECT_EQ(f.Lookup(u"latn_cv02"), nullptr);
    EXPECT_EQ(f.FeatureLookups("latn", "cv00"), Names{"latn_cv00"});
}

// Keeps the warnings the builder logs.
class TWarningHooks : public TClassHooks {
public:
    // The override is const, so the list it appends to has to be mutable. The text is formatted at
    // once, which lets a test compare the finished message.
    void LogWarningFmt(const TClassInfo&, std::u16string_view aFormat, TVarRecs aArgs) const override {
        Warnings.push_back(Utf16ToUtf8(Format(aFormat, aArgs)));
    }
    mutable std::vector<std::string> Warnings;
};

// The class information of TWarningBuilder keeps the address of this object, so it is a
// function-local static: built on first use and alive until the program ends.
TWarningHooks& BuilderWarnings() {
    static TWarningHooks hooks;
    return hooks;
}

// Derives from the builder just to attach the hooks to its class; the inherited constructors leave
// its use unchanged.
class TWarningBuilder : public TOpenTypeFeatureBuilder {
    QM_CLASS(TWarningBuilder, TOpenTypeFeatureBuilder, .Hooks = &BuilderWarnings())
public:
    using TOpenTypeFeatureBuilder::TOpenTypeFeatureBuilder;
};

// A single substitution maps s once: the long s wins and s.hist is left out with a warning.
TEST(SubstitutionFeatures, HistoricalFormsKeepOneSubstitutionPerGlyph) {
    TBuilderTestFont f;
    f.Add(u"s", 's');
    f.Add(u"longs", 0x017F);
    f.Add(u"s.hist");
    f.Add(u"a", 'a');
    f.Add(u"a.hist");
    // There is no glyph b-grek, so this form yields neither a substitution nor a warning.
    f.Add(u"b-grek.hist");
    // The hooks outlive a single test, so messages left from earlier use would break the exact
    // comparison below.
    BuilderWarnings().Warnings.clear();
    TWarningBuilder builder(f.Font.get());
    builder.AddHist(true);
    EXPECT_EQ(f.Items(u"latn_hist"), (Names{"s > longs", "a > a.hist"}));
    EXPECT_EQ(
        BuilderWarnings().Warnings,
        Names{"Lookup \"latn_hist\" substitutes \"s\" already; its substitution by \"s.hist\" is left out"});
    EXPECT_EQ(f.FeatureLookups("latn", "hist"), Names{"latn_hist"});
    // Passing false also takes away the lookup that the call with true made, though the historical
    // glyphs are still in the font.
    builder.AddHist(false);
    EXPECT_EQ(f.Lookup(u"latn_hist"), nullptr);
}

TEST(SubstitutionFeatures, OrnamentsFromTheBulletAndFromLetters) {
    TBuilderTestFont f;
    f.Add(u"A", 'A');
    f.Add(u"A.ornm");
    f.Add(u"asterisk", '*');
    f.Add(u"asterisk.ornm", 0xE002);
    f.Add(u"heart.ornm", 0xE001); // no glyph heart
    {
        // The block ends this builder before the bullet is added; the second one then works on a
        // font that already has latn_ornm_letters.
        TOpenTypeFeatureBuilder builder(f.Font.get());
        builder.AddOrnaments();
        // Without a bullet the letters are the one source: asterisk is no letter, so asterisk.ornm
        // is not used yet.
        EXPECT_EQ(f.LookupNames(), Names{"latn_ornm_letters"});
        EXPECT_EQ(f.Items(u"latn_ornm_letters"), Names{"A > A.ornm"});
    }
    f.Add(u"bullet", 0x2022);
    TOpenTypeFeatureBuilder builder(f.Font.get());
    builder.AddOrnaments();
    // The alternates follow their code points, unmapped ones first.
    EXPECT_EQ(f.Items(u"latn_ornm_bullet"), Names{"bullet > A.ornm asterisk.ornm"});
    // The letters lookup is listed once although two builders have run over the same font.
    EXPECT_EQ(f.FeatureLookups("latn", "ornm"), (Names{"latn_ornm_letters", "latn_ornm_bullet"}));
}

TEST(SubstitutionFeatures, OrdinalsAfterFigures) {
    TBuilderTestFont f;
    f.Add(u"N", 'N');
    f.Add(u"o", 'o');
    f.Add(u"period", '.');
    f.Add(u"numero", 0x2116);
    f.Add(u"one", '1');
    f.Add(u"a", 'a');
    f.Add(u"n", 'n');
    f.Add(u"d", 'd');
    {
        TOpenTypeFeatureBuilder builder(f.Font.get());
        // Without ª and º the standard form touches nothing but the numero.
        builder.AddOrdinals(false);
        EXPECT_EQ(f.LookupNames(), Names{"latn_ordn_numero"});
        // The longer sequence has to stand first, because a ligature lookup takes the first entry
        // that fits: with "N o" in front, the period would never be consumed.
        EXPECT_EQ(f.Items(u"latn_ordn_numero"), (Names{"N o period > numero", "N o > numero"}));
    }

    f.Add(u"ordfeminine", 0x00AA);
    f.Add(u"ordmasculine", 0x00BA);
    f.Add(u"n.ordn");
    f.Add(u"d.ordn");
    TOpenTypeFeatureBuilder standard(f.Font.get());
    standard.AddOrdinals(false);
    EXPECT_EQ(f.Items(u"latn_ordn_toordn_ref"), (Names{"a > ordfeminine", "o > ordmasculine"}));
    EXPECT_EQ(f.ClassGlyphs(u"latn_ordn_figures"), (Names{"one", "period"}));
    // The cast is unchecked and relies on latn_ordn_toordn having a contextual subtable first.
    auto* rules = static_cast<TAbstractContextBaseLookupSub*>(f.Lookup(u"latn_ordn_toordn")->SubTables()[0]);
    EXPECT_EQ(rules->Rules().Count(), 1);

    standard.AddOrdinals(true);
    // The second call replaces the content instead of adding to it: the entries for a and o are
    // gone.
    EXPECT_EQ(f.Items(u"latn_ordn_toordn_ref"), (Names{"n > n.ordn", "d > d.ordn"}));
    EXPECT_EQ(f.ClassGlyphs(u"latn_ordn_alpha"), (Names{"n", "d"}));
    // The subtable is fetched again because AddOrdinals has changed the lookup since the first
    // pointer was taken.
    rules = static_cast<TAbstractContextBaseLookupSub*>(f.Lookup(u"latn_ordn_toordn")->SubTables()[0]);
    // This must stop the test on failure, since the next lines index the second rule.
    ASSERT_EQ(rules->Rules().Count(), 2);
    EXPECT_EQ(rules->Rules()[1]->BackTrack()[0], f.Set()->GlyphClasses()->GetClassByName(u"latn_ordn"));
    EXPECT_EQ(rules->Rules()[1]->SubstTables()[0]->Table(), f.Lookup(u"latn_ordn_toordn_ref"));
    // latn_ordn_toordn_ref is missing from the feature because the contextual lookup calls it.
    // Listed here, it would replace n and d wherever they stand, not just in the context of an
    // ordinal.
    EXPECT_EQ(f.FeatureLookups("latn", "ordn"), (Names{"latn_ordn_numero", "latn_ordn_toordn"}));
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
