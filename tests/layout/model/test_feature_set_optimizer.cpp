// The feature-set optimiser: its steps, the passes made of them, and the anchor-class decisions.
#include "context_test_font.h"
#include "feature_set_fixture.h"

#include "layout/model/feature_params.h"
#include "layout/model/feature_set_optimizer.h"
#include "layout/model/feature_variations.h"
#include "layout/model/glyph_class.h"
#include "layout/model/glyph_class_list.h"
#include "layout/model/glyph_class_reference_list.h"
#include "outline/anchor_classes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace qm {
namespace QM_UNITY_ID {
namespace {

using namespace layout_test;

// A reverse chaining lookup that counts the preparations for writing it is asked for.
class TPreparedReverseLookup : public TStreamTestLookup {
public:
    // Kind 17 is the model's number for GSUB type 8, reverse chaining, so the optimiser meets this
    // object as a reverse chaining lookup although its content is that of a plain test lookup.
    explicit TPreparedReverseLookup(TOpenTypeFeatureSet* aSet) : TStreamTestLookup(aSet, 17) {}
    // Has the shape of a lookup factory, so that AddLookup can be given a function instead of a
    // kind number. The unique_ptr hands ownership over, and the test keeps a plain pointer to look
    // at the counter later.
    static std::unique_ptr<TAbstractFeatureSetLookup> Create(TOpenTypeFeatureSet* aSet) {
        return std::make_unique<TPreparedReverseLookup>(aSet);
    }
    // Replaces the writing with a count, so a test can tell one call from none or from several
    // without examining any stream.
    void SaveToInternalStream() override { ++fPrepared; }
    int32_t fPrepared = 0;
};

// The counterpart of kind 11, a single substitution. It counts in the same way, so a preparation
// that ignored the lookup kind would show up here as a count other than 0.
class TPreparedSingleLookup : public TStreamTestLookup {
public:
    explicit TPreparedSingleLookup(TOpenTypeFeatureSet* aSet) : TStreamTestLookup(aSet, 11) {}
    static std::unique_ptr<TAbstractFeatureSetLookup> Create(TOpenTypeFeatureSet* aSet) {
        return std::make_unique<TPreparedSingleLookup>(aSet);
    }
    void SaveToInternalStream() override { ++fPrepared; }
    int32_t fPrepared = 0;
};

class FeatureSetOptimizer : public FeatureSetFixture {
protected:
    // Holds a pointer to the fixture's fSet, so each test first fills fSet and then calls a step
    // on the same model. Base class members are constructed before this one and destroyed after
    // it, which keeps the pointer valid throughout.
    TOpenTypeFeatureSetOptimizer fOptimizer{&fSet};
};

TEST_F(FeatureSetOptimizer, NumberedTagsGoFromLanguageSystemsAndFeatures) {
    struct TCase {
        const char* Tag;
        bool Removed;
    };
    // The removed tags have a lowercase z, then a digit or a second z, then two digits. The kept
    // ones each break that pattern: "za01" has another letter in second place, "z9a1" and "zzz1"
    // have a letter in third place, "z01a" ends in a letter, and "Z001" and "y001" start with the
    // wrong character.
    const std::vector<TCase> cases = {
        {"z001", true},  {"zz01", true},  {"z999", true},  {"za01", false}, {"z9a1", false},
        {"z01a", false}, {"Z001", false}, {"y001", false}, {"zzz1", false},
    };
    TOpenTypeFeatureScript* script = fSet.AddScript(TOpenTypeScriptTag(ScriptTag("latn")));
    // One lookup shared by all the features gives each of them content, so a feature that is
    // missing afterwards went because of its tag and not because it was empty.
    TStreamTestLookup* lookup = AddTestLookup(11);
    for (const TCase& c : cases) {
        const uint32_t tag = TagValue(c.Tag);
        // The same tag serves as language system and as feature, so one table of cases checks both
        // kinds of deletion.
        script->AddLanguage(tag);
        TOpenTypeFeature* feature = fSet.AddFeature(TOpenTypeFeatureTagRec(tag));
        feature->Lookups()->Add(lookup);
        script->Languages()->Items(0)->Features()->Add(feature);
    }
    // The first language system (z001) refers to every feature; it goes, so nothing may be left
    // pointing at the deleted features anywhere else.
    script->ForceLanguage(DefaultLanguageTag)->Features()->AssignByRef(*fSet.Features());

    fOptimizer.DeleteNumberedTags();

    std::set<std::string> languages;
    for (TOpenTypeFeatureLanguage* language : *script->Languages()) {
        languages.insert(language->Tag().ToAnsiString());
    }
    std::set<std::string> features;
    for (TOpenTypeFeature* feature : *fSet.Features()) {
        features.insert(feature->Tag().ToAnsiString());
    }
    for (const TCase& c : cases) {
        // Comparing "is absent" with Removed checks both directions: a numbered tag that stays
        // fails, and so does an ordinary tag that goes.
        EXPECT_EQ(languages.count(c.Tag) == 0, c.Removed) << c.Tag;
        EXPECT_EQ(features.count(c.Tag) == 0, c.Removed) << c.Tag;
    }
    // The default language system starts with all nine features. Three are deleted, so both counts
    // must be six; a reference left behind to a deleted feature would make the first count larger.
    EXPECT_EQ(script->DefaultLanguage()->Features()->Count(), fSet.Features()->Count());
}

TEST_F(FeatureSetOptimizer, EmptyFeaturesGoUnlessAVariationOrTheSizeParametersKeepThem) {
    struct TCase {
        const char* Name;
        const char* Tag;
        bool HasLookup;
        bool UsedByVariation;
        uint16_t DesignSize;
        bool Kept;
    };
    const std::vector<TCase> cases = {
        {"empty", "liga", false, false, 0, false},
        {"with a lookup", "liga", true, false, 0, true},
        {"used by a variation", "rvrn", false, true, 0, true},
        {"size with parameters", "size", false, false, 100, true},
        {"size without parameters", "size", false, false, 0, false},
    };
    for (const TCase& c : cases) {
        // A new font and set for each case, because a feature, variation or design size left from
        // an earlier case could change the outcome of the next one.
        TFontContainer font;
        TOpenTypeFeatureSet set(&font);
        TOpenTypeFeatureSetOptimizer optimizer(&set);
        TOpenTypeFeature* feature = set.AddFeature(TOpenTypeFeatureTagRec(TagValue(c.Tag)));
        if (c.HasLookup) {
            feature->Lookups()->Add(set.AddLookup(11));
        }
        if (c.UsedByVariation) {
            // The feature is substituted by itself, since the case needs no more than a variation
            // that refers to it. It has no lookup, so this reference is the one thing that can
            // keep it.
            set.Variations()->AddVariation()->Substitutions()->AddSubstitution(feature, feature);
        }
        // The parameters belong to the set and not to the feature. Comparing the two "size" cases
        // shows that the tag alone does not keep an empty feature: a design size of 100 does, 0
        // does not.
        set.FeatureParams()->OTLFFeatureParamOpticalSize()->DesignSize = c.DesignSize;
        optimizer.DeleteEmptyFeatures();
        EXPECT_EQ(set.Features()->Count(), c.Kept ? 1 : 0) << c.Name;
    }
}

TEST_F(FeatureSetOptimizer, OfMatchingFeaturesTheFirstStaysAndTakesTheOthersPlaces) {
    TStreamTestLookup* one = AddTestLookup(11);
    TStreamTestLookup* two = AddTestLookup(11);
    // "first", "second" and "third" have the same tag and the same two lookups. "second" was given
    // them in the opposite order and still has to count as a match, while "other" lacks one of
    // them and must stay separate.
    TOpenTypeFeature* first = AddTestFeature("liga", {one, two});
    TOpenTypeFeature* other = AddTestFeature("liga", {two});
    TOpenTypeFeature* second = AddTestFeature("liga", {two, one});
    TOpenTypeFeature* third = AddTestFeature("liga", {one, two});
    TOpenTypeFeatureLanguage* latn = DefaultLanguageOf("latn");
    // "third" goes in ahead of "other", so the expected result {first, other} shows that the
    // survivor takes the place of the deleted twin and that the neighbour is left alone.
    latn->Features()->Add(third);
    latn->Features()->Add(other);
    DefaultLanguageOf("cyrl")->Features()->Add(second);
    // A variation that substitutes the second by an alternate keeps it: replacing it would change what
    // the variation switches.
    TOpenTypeFeature* alternate = AddTestFeature("liga", {two});
    // The kern pair matches in tag and lookups just as the liga features do. Both are the replaced
    // side of a substitution in the variation below, which is what exempts them from merging.
    TOpenTypeFeature* kept = AddTestFeature("kern", {one});
    TOpenTypeFeature* keptTwin = AddTestFeature("kern", {one});
    TOpenTypeFeatureVariation* variation = fSet.Variations()->AddVariation();
    variation->Substitutions()->AddSubstitution(keptTwin, alternate);
    variation->Substitutions()->AddSubstitution(kept, kept);

    fOptimizer.OptimizeDuplicateFeatures();

    // "alternate" matches "other", which comes first; the twins of kern stay, and the three equal liga
    // features reduce to the first.
    EXPECT_EQ(Features(), (std::vector<TOpenTypeFeature*>{first, other, kept, keptTwin}));
    EXPECT_EQ(std::vector<TOpenTypeFeature*>(latn->Features()->begin(), latn->Features()->end()),
              (std::vector<TOpenTypeFeature*>{first, other}));
    // This language system held nothing but "second". It must now refer to "first", or it would
    // keep a pointer to a deleted feature.
    EXPECT_EQ(DefaultLanguageOf("cyrl")->Features()->Items(0), first);
    // The target side of a substitution may be redirected, unlike the replaced side: "alternate"
    // was merged into "other", and the variation has to follow.
    EXPECT_EQ(variation->Substitutions()->Items(0)->FeatureTo(), other);
}

TEST_F(FeatureSetOptimizer, DeleteUnreferencedTakesWhatNothingReachesAndKeepsWhatIsStillNamed) {
    // The glyph lists overlap on purpose, so a class cannot be kept or dropped for its glyphs;
    // what refers to it decides. "loose" is referred to by nothing at all.
    TGlyphClass* used = AddFontGlyphClass(fSet, u"used", {1, 2});
    TGlyphClass* onlyUnused = AddFontGlyphClass(fSet, u"onlyUnused", {2, 3});
    TGlyphClass* nestedInUsed = AddFontGlyphClass(fSet, u"nestedInUsed", {3, 4});
    TGlyphClass* attachment = AddFontGlyphClass(fSet, u"attachment", {4});
    TGlyphClass* loose = AddFontGlyphClass(fSet, u"loose", {1});
    used->SubClasses()->Add(nestedInUsed);
    fSet.AttachClasses()->Add(attachment);

    TStreamTestLookup* applied = AddTestLookup(11, u"applied");
    TStreamTestLookup* nested = AddTestLookup(11, u"nested");
    TStreamTestLookup* unused = AddTestLookup(11, u"unused");
    TStreamTestLookup* ofLooseFeature = AddTestLookup(11, u"ofLooseFeature");
    TStreamTestLookup* alternate = AddTestLookup(11, u"alternate");
    // This starts the chain that has to survive: the latn default language system leads to liga,
    // liga to "applied", and "applied" to both the class "used" and the lookup "nested". "nested"
    // is in no feature, so this link alone keeps it.
    applied->Sub(0)->fClass = used;
    applied->Sub(0)->fNested = nested;
    // "onlyUnused" does have a user, but one that is itself deleted. The class can go only once
    // the lookup "unused" no longer counts as a reference.
    unused->Sub(0)->fClass = onlyUnused;
    TOpenTypeFeature* liga = AddTestFeature("liga", {applied});
    // dlig has a lookup but belongs to no language system and no variation, so the feature goes
    // and "ofLooseFeature" loses its last user.
    AddTestFeature("dlig", {ofLooseFeature});
    TOpenTypeFeature* rvrnAlternate = AddTestFeature("rvrn", {alternate});
    DefaultLanguageOf("latn")->Features()->Add(liga);
    // rvrnAlternate is in no language system either. It stays because the variation puts it in
    // place of liga, which is in use, and through it the lookup "alternate" stays too.
    fSet.Variations()->AddVariation()->Substitutions()->AddSubstitution(liga, rvrnAlternate);

    fOptimizer.OptimizeGeneric();

    EXPECT_EQ(Features(), (std::vector<TOpenTypeFeature*>{liga, rvrnAlternate}));
    EXPECT_EQ(Lookups(), (std::vector<TAbstractFeatureSetLookup*>{applied, nested, alternate}));
    std::vector<std::u16string> classes;
    for (TGlyphClass* glyphClass : *fSet.GlyphClasses()) {
        classes.push_back(glyphClass->Name());
    }
    // A class only nested in a kept class or held as a GDEF class stays: those lists would otherwise
    // point at freed classes.
    EXPECT_EQ(classes, (std::vector<std::u16string>{u"used", u"nestedInUsed", u"attachment"}));
    // Besides the names, the stored pointers are compared, so the lists inside a kept class and in
    // the GDEF classes must still hold the same objects.
    EXPECT_EQ(used->SubClasses()->Items(0), nestedInUsed);
    EXPECT_EQ(fSet.AttachClasses()->Items(0), attachment);
    (void)loose;
}

TEST_F(FeatureSetOptimizer, DeleteUnreferencedClearsAwayWhatAnEmptiedLookupLeavesBehind) {
    TStreamTestLookup* emptied = AddTestLookup(11, u"emptied");
    // A value of 0 makes the lookup's one subtable count as empty, which sets off the whole
    // cascade.
    emptied->Sub(0)->fValue = 0;
    TOpenTypeFeature* liga = AddTestFeature("liga", {emptied});
    DefaultLanguageOf("latn")->Features()->Add(liga);
    TOpenTypeFeature* alternate = AddTestFeature("liga", {emptied});
    // Both sides of the substitution use the same emptied lookup, so both features end up without
    // lookups and neither can hold the variation in place.
    fSet.Variations()->AddVariation()->Substitutions()->AddSubstitution(liga, alternate);

    fOptimizer.OptimizeGeneric();

    // The empty subtable, then the empty lookup, then the useless variation, then the empty features,
    // then the empty language system and script.
    EXPECT_EQ(fSet.Lookups()->Count(), 0);
    EXPECT_EQ(fSet.Variations()->Count(), 0);
    EXPECT_EQ(fSet.Features()->Count(), 0);
    EXPECT_EQ(fSet.Scripts()->Count(), 0);
}

TEST_F(FeatureSetOptimizer, DeleteUnreferencedRepeatsUntilWhatALaterStepFreedIsGoneToo) {
    // Only a feature variation refers to the alternate feature; its replaced feature is empty. Dropping
    // the empty feature leaves the variation substituting nothing, which leaves the alternate feature and
    // its lookup used by nothing: none of them may survive to be written into the table.
    TStreamTestLookup* alternate = AddTestLookup(11, u"alternate");
    TOpenTypeFeature* empty = AddTestFeature("rvrn", {});
    // Unlike the feature it replaces, this one has a lookup with content. It therefore cannot go
    // for being empty, but only once the variation that refers to it has gone.
    TOpenTypeFeature* rvrnAlternate = AddTestFeature("rvrn", {alternate});
    fSet.Variations()->AddVariation()->Substitutions()->AddSubstitution(empty, rvrnAlternate);

    fOptimizer.OptimizeGeneric();

    EXPECT_EQ(fSet.Variations()->Count(), 0);
    EXPECT_EQ(fSet.Features()->Count(), 0);
    EXPECT_EQ(fSet.Lookups()->Count(), 0);
}

TEST(FeatureSetOptimizerContext, DeleteUnreferencedFollowsContextRulesToTheirLookupsAndClasses) {
    TContextTestFont font;
    TOpenTypeFeatureSet& set = *font.Set;
    TTestSingleLookup* nested = font.AddSub();
    TGSUBChainedContextLookup* context = font.AddChained();
    TGlyphClass* used = font.Class(u"used", {u"a", u"b"});
    // The rule matches one glyph of "used" and applies "nested" at sequence index 0. That record
    // is the only thing that refers to "nested", because no feature lists it.
    font.AddRule(TContextTestFont::Sub(context), {}, {used}, {}, {{0, nested}});
    // This c to C lookup is reached solely through the rule of the context lookup that no feature
    // uses. Finding it gone shows that references from deleted rules stop counting.
    TTestSingleLookup* onlyNestedInUnused = AddTestSingleLookup(set, {{font.G(u"c"), font.G(u"C")}});
    TGSUBChainedContextLookup* unused = font.AddChained();
    TGlyphClass* unusedClass = font.Class(u"unusedClass", {u"c"});
    font.AddRule(TContextTestFont::Sub(unused), {}, {unusedClass}, {}, {{0, onlyNestedInUnused}});
    TOpenTypeFeature* calt = set.AddFeature(TagOf("calt"));
    // Only the context lookup goes into calt; "nested" and the class "used" have to be found by
    // following its rule.
    calt->Lookups()->Add(context);
    set.AddScript(TOpenTypeScriptTag(ScriptTag("latn")))
        ->ForceLanguage(DefaultLanguageTag)
        ->Features()
        ->Add(calt);

    TOpenTypeFeatureSetOptimizer(&set).OptimizeGeneric();

    // The survivors keep the order in which they were added, so "nested" comes before the context
    // lookup that calls it.
    EXPECT_EQ(std::vector<TAbstractFeatureSetLookup*>(set.Lookups()->begin(), set.Lookups()->end()),
              (std::vector<TAbstractFeatureSetLookup*>{nested, context}));
    EXPECT_EQ(TContextTestFont::Sub(context)->Rules().Count(), 1);
    EXPECT_TRUE(set.GlyphClasses()->Contains(used));
    EXPECT_FALSE(set.GlyphClasses()->Contains(unusedClass));
    // What is left still shapes.
    EXPECT_EQ(font.Shape(context, u"a c"), u"A c");
}

TEST_F(FeatureSetOptimizer, OnlyReverseChainingLookupsArePreparedBeforeASplit) {
    // The casts are valid because each factory creates exactly the class named. The set owns both
    // lookups, and the test merely reads their counters.
    auto* reverse = static_cast<TPreparedReverseLookup*>(fSet.AddLookup(&TPreparedReverseLookup::Create));
    auto* single = static_cast<TPreparedSingleLookup*>(fSet.AddLookup(&TPreparedSingleLookup::Create));
    fOptimizer.PrepareReverseLookups();
    EXPECT_EQ(reverse->fPrepared, 1);
    EXPECT_EQ(single->fPrepared, 0);
}

TEST_F(FeatureSetOptimizer, PassesRunTheirStepsInOneBatch) {
    struct TState {
        int32_t Scripts;
        int32_t Features;
        int32_t Lookups;
    };
    // One model per pass: an empty lookup, an empty feature, a feature in no language system, a
    // numbered language system, an empty language system, a duplicate feature, an unreferenced lookup.
    auto run = [](void (TOpenTypeFeatureSetOptimizer::*aPass)()) {
        // Each pass gets a model of its own with 2 scripts, 4 features and 4 lookups. The expected
        // counts below are what remains of these.
        TFontContainer font;
        TOpenTypeFeatureSet set(&font);
        auto* kept = AsTestLookup(set.AddLookup(11));
        kept->AddSubTable();
        kept->Sub(0)->fValue = 1;
        set.AddLookup(11);                              // empty
        AsTestLookup(set.AddLookup(11))->AddSubTable(); // unreferenced, with an empty subtable
        auto* loose = AsTestLookup(set.AddLookup(11));  // unreferenced, with content
        loose->AddSubTable();
        loose->Sub(0)->fValue = 1;
        TOpenTypeFeature* liga = set.AddFeature(TagOf("liga"));
        liga->Lookups()->Add(kept);
        // The twin equals liga but hangs on the numbered language system alone, so its fate
        // depends on the pass: it is merged into liga where duplicates are handled, and stays
        // where the pass neither merges nor removes numbered tags.
        TOpenTypeFeature* twin = set.AddFeature(TagOf("liga"));
        twin->Lookups()->Add(kept);
        set.AddFeature(TagOf("calt"));                        // empty
        set.AddFeature(TagOf("dlig"))->Lookups()->Add(loose); // in no language system
        TOpenTypeFeatureScript* latn = set.AddScript(TOpenTypeScriptTag(ScriptTag("latn")));
        latn->ForceLanguage(DefaultLanguageTag)->Features()->Add(liga);
        latn->AddLanguage(FeatureTag("z001"))->Features()->Add(twin);
        latn->AddLanguage(FeatureTag("TRK "));
        set.AddScript(TOpenTypeScriptTag(ScriptTag("cyrl")));
        (TOpenTypeFeatureSetOptimizer(&set).*aPass)();
        // Every update that the pass began must also have been ended, or the set would remain in
        // its batch state.
        EXPECT_EQ(set.UpdateCount(), 0);
        // The batch ended with a recount: the kept lookup is counted.
        EXPECT_GT(kept->RefCount(), 0);
        // Returns plain numbers, because the set and its font are destroyed when the lambda ends.
        return TState{set.Scripts()->Count(), set.Features()->Count(), set.Lookups()->Count()};
    };
    struct TCase {
        const char* Name;
        void (TOpenTypeFeatureSetOptimizer::*Pass)();
        TState Expected;
    };
    // For example, "generic" leaves 2 of the 4 features: calt is empty and dlig unreferenced,
    // while liga and its twin both stay because this pass does not merge duplicates. "before
    // split" does merge them and ends with 1. "for save" keeps all 4 lookups and both scripts
    // although it leaves a single feature.
    const std::vector<TCase> cases = {
        // Empty lookup and features, numbered language, empty languages and scripts, the twin.
        {"after load", &TOpenTypeFeatureSetOptimizer::OptimizeAfterFontLoad, {1, 2, 3}},
        // The same, but empty language systems and scripts stay.
        {"after compile", &TOpenTypeFeatureSetOptimizer::OptimizeAfterFontCompile, {2, 2, 3}},
        // The twin and everything unreferenced, then the emptied structures.
        {"before split", &TOpenTypeFeatureSetOptimizer::OptimizeBeforeSplit, {1, 1, 1}},
        // Empty and unused features and the twin; lookups and scripts stay.
        {"for save", &TOpenTypeFeatureSetOptimizer::OptimizeForSave, {2, 1, 4}},
        {"generic", &TOpenTypeFeatureSetOptimizer::OptimizeGeneric, {1, 2, 1}},
    };
    for (const TCase& c : cases) {
        const TState state = run(c.Pass);
        EXPECT_EQ(state.Scripts, c.Expected.Scripts) << c.Name;
        EXPECT_EQ(state.Features, c.Expected.Features) << c.Name;
        EXPECT_EQ(state.Lookups, c.Expected.Lookups) << c.Name;
    }
}

TEST_F(FeatureSetOptimizer, AnchorClassesMergeWhenATenthOfTheirGlyphsShareThePositions) {
    // The three flags say that the glyph has class A, that it has class B, and that both sit at
    // the same position. The third can be true only when the first two are.
    const TAnchorClassSidePair none{};
    const TAnchorClassSidePair onlyA{true, false, false};
    const TAnchorClassSidePair onlyB{false, true, false};
    const TAnchorClassSidePair same{true, true, true};
    const TAnchorClassSidePair different{true, true, false};
    // Glyphs with both classes at the same place and glyphs with B alone, per side.
    auto glyphs = [&](int32_t aBaseSame, int32_t aBaseOnlyB, int32_t aMarkSame, int32_t aMarkOnlyB) {
        // Each glyph is given anchors on one side and "none" on the other, so the base and mark
        // counts can be set independently.
        std::vector<TGlyphAnchorClassPair> result;
        for (int32_t i = 0; i < aBaseSame; ++i) {
            result.push_back({same, none});
        }
        for (int32_t i = 0; i < aBaseOnlyB; ++i) {
            result.push_back({onlyB, none});
        }
        for (int32_t i = 0; i < aMarkSame; ++i) {
            result.push_back({none, same});
        }
        for (int32_t i = 0; i < aMarkOnlyB; ++i) {
            result.push_back({none, onlyB});
        }
        return result;
    };
    // Takes the list by value, so the extra glyph is added to a copy.
    auto with = [](std::vector<TGlyphAnchorClassPair> aGlyphs, TGlyphAnchorClassPair aMore) {
        aGlyphs.push_back(aMore);
        return aGlyphs;
    };
    struct TCase {
        const char* Name;
        std::vector<TGlyphAnchorClassPair> Glyphs;
        bool Merge;
    };
    // The share is shared glyphs over glyphs that have B, per side, and one side reaching a tenth
    // is enough: 1 of 10 bases passes though the marks share 0 of 1, while 1 of 11 fails. With no
    // shared glyph at all the answer is false, even where both sides count 0 of 0, as in "A
    // alone". One glyph with differing positions outweighs 5 of 5. In the last case the added
    // glyph lacks B, so the base share stays 1 of 10 instead of falling to 1 of 11.
    const std::vector<TCase> cases = {
        {"no glyphs", {}, false},
        {"A alone", {{onlyA, onlyA}}, false},
        {"B alone", glyphs(0, 3, 0, 3), false},
        {"one of ten base glyphs", glyphs(1, 9, 0, 1), true},
        {"one of eleven base glyphs", glyphs(1, 10, 0, 1), false},
        {"two of twenty base glyphs", glyphs(2, 18, 0, 1), true},
        {"one of ten mark glyphs", glyphs(0, 1, 1, 9), true},
        {"one of eleven mark glyphs", glyphs(0, 1, 1, 10), false},
        // A side without any glyph of B has shared 0 of 0, which reaches a tenth.
        {"no mark glyph of B", glyphs(1, 10, 0, 0), true},
        {"a glyph with other base positions blocks", with(glyphs(5, 0, 5, 0), {different, none}), false},
        {"a glyph with other mark positions blocks", with(glyphs(5, 0, 5, 0), {same, different}), false},
        {"A alone where B is missing does not count", with(glyphs(1, 9, 0, 1), {onlyA, onlyA}), true},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(TOpenTypeFeatureSetOptimizer::AnchorClassMergeAllowed(c.Glyphs), c.Merge) << c.Name;
    }
}

TEST_F(FeatureSetOptimizer, AnchorClassesAreNamedAfterTheMarksThatCarryThem) {
    struct TCase {
        std::vector<int32_t> Marks;
        std::u16string First;
        std::u16string Second;
        std::u16string Merged;
    };
    // Each set of marks goes through all three naming rules, and an empty name means that the rule
    // found nothing. The merged rule is narrower than the first: 0x0301 gives "top" in both, but
    // 0x030F and 0x0347 give a name in the first rule alone. In the second rule 0x0326 gives
    // "bottom" until 0x031B is added, when the later "horn" replaces it.
    const std::vector<TCase> cases = {
        {{}, u"", u"", u""},
        {{0x0301}, u"top", u"", u"top"},
        {{0x030F}, u"top", u"", u""},
        {{0x0347}, u"bottom", u"", u""},
        // The later test wins.
        {{0x0301, 0x0323}, u"bottom", u"", u"bottom"},
        {{0x0326}, u"", u"bottom", u""},
        {{0x0326, 0x031B}, u"", u"horn", u""},
        // The test of "topright" is that of "caronslovak", which comes later.
        {{0x0315}, u"", u"caronslovak", u""},
        {{0x0654}, u"", u"top-arab", u""},
        {{0x0656}, u"", u"bottom-arab", u""},
        {{0x05C2}, u"", u"topleft-hebr", u""},
        {{0x05C1, 0x05BC}, u"", u"center-hebr", u""},
        {{0x05AD}, u"", u"bottomleft-hebr", u""},
        {{0x0BCD}, u"", u"top-tml2", u""},
        {{0x10EAC}, u"", u"top-yezi", u""},
        {{0x0327, 0x10EAB}, u"", u"top-yezi", u""},
    };
    for (const TCase& c : cases) {
        // The naming functions see no glyphs or fonts, just this yes or no answer for a code
        // point, so a list of numbers can stand for an anchor class. The reference to c stays
        // valid because the test is used within this iteration.
        const TMarkAnchorTest test = [&c](int32_t aCodePoint) {
            return std::find(c.Marks.begin(), c.Marks.end(), aCodePoint) != c.Marks.end();
        };
        // Names the failing case by its code points, since the cases have no names of their own.
        const std::string marks = ::testing::PrintToString(c.Marks);
        EXPECT_EQ(TOpenTypeFeatureSetOptimizer::FirstRuleAnchorClassName(test), c.First) << marks;
        EXPECT_EQ(TOpenTypeFeatureSetOptimizer::SecondRuleAnchorClassName(test), c.Second) << marks;
        EXPECT_EQ(TOpenTypeFeatureSetOptimizer::MergedAnchorClassName(test), c.Merged) << marks;
    }
}

TEST_F(FeatureSetOptimizer, AnchorClassesWithoutGlyphAnchorsKeepTheirNamesAndStaySeparate) {
    TAnchorClass* top = fSet.AnchorClasses()->CreateClass(u"Anchor_1");
    TAnchorClass* bottom = fSet.AnchorClasses()->CreateClass(u"Anchor_2");
    // Three separate refusals: a class with itself, a class with the entry and exit class, and two
    // ordinary classes that no glyph carries. The last agrees with the "no glyphs" case of
    // AnchorClassMergeAllowed.
    EXPECT_FALSE(fOptimizer.CanMergeAnchorClasses(top, top));
    EXPECT_FALSE(fOptimizer.CanMergeAnchorClasses(top, fSet.AnchorClasses()->EntryExitClass()));
    EXPECT_FALSE(fOptimizer.CanMergeAnchorClasses(top, bottom));
    fOptimizer.OptimizeAnchorClasses();
    // An ASSERT, because a merge could have deleted one of the classes, and the name checks that
    // follow would then read through a dangling pointer.
    ASSERT_EQ(fSet.AnchorClasses()->Count(), 2);
    // With no marks the naming rules give an empty name, and that must leave the existing name in
    // place instead of overwriting it.
    EXPECT_EQ(top->Name(), u"Anchor_1");
    EXPECT_EQ(bottom->Name(), u"Anchor_2");
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
