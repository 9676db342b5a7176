// Wiring lookups into features, and the feature-level editing of the set: deleting, replacing and
// recounting features, scripts and language systems.
#include "layout/registered_test_lookups.h"

#include "fontcontainer/font_container.h"
#include "layout/model/feature_scripts.h"
#include "layout/model/feature_variations.h"
#include "layout/model/features.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qm {
namespace QM_UNITY_ID {
namespace {

using namespace layout_test;

// The reference to a five-character array takes only a literal of four characters and its
// terminator, so a short tag such as "abc" fails to compile and must be written with its blank.
constexpr TOpenTypeFeatureTagRec Tag(const char (&aTag)[5]) {
    return TOpenTypeFeatureTagRec(FeatureTag(aTag));
}

// The tag value of four characters given at run time.
uint32_t TagValueOf(const char* aTag) {
    uint32_t tag = 0;
    // The loop runs from the last character to the first, so the first character ends up in the
    // lowest byte. It reads exactly four characters, so shorter texts have to be padded with
    // blanks by the caller.
    for (int i = 3; i >= 0; --i) {
        tag = tag << 8 | static_cast<uint8_t>(aTag[i]);
    }
    return tag;
}

// GoogleTest builds a new fixture for every test, so scripts, features and lookups made in one
// test are not seen by the next.
class FeatureSetWiring : public ::testing::Test {
protected:
    // Adds a script to the fixture's set, with its default language system first unless
    // aWithDefault is false. The language tags come as run-time strings and need their padding, as
    // in "TRK ".
    TOpenTypeFeatureScript* Script(const char (&aTag)[5], std::initializer_list<const char*> aLanguages,
                                   bool aWithDefault = true) {
        TOpenTypeFeatureScript* script = fSet.AddScript(TOpenTypeScriptTag(ScriptTag(aTag)));
        if (aWithDefault) {
            fSet.AddLanguage(script, TOpenTypeLanguageTag(DefaultLanguageTag));
        }
        for (const char* language : aLanguages) {
            fSet.AddLanguage(script, TOpenTypeLanguageTag(TagValueOf(language)));
        }
        return script;
    }
    // Copies the list into a vector so that one comparison checks the members, their order and
    // their number together.
    static std::vector<TOpenTypeFeature*> FeaturesOf(TOpenTypeFeatureLanguage* aLanguage) {
        return {aLanguage->Features()->begin(), aLanguage->Features()->end()};
    }
    static std::vector<TAbstractFeatureSetLookup*> LookupsOf(TOpenTypeFeature* aFeature) {
        return {aFeature->Lookups()->begin(), aFeature->Lookups()->end()};
    }
    // The index counts the named languages only. The default language system is reached through
    // DefaultLanguage() and takes up no place in Languages().
    TOpenTypeFeatureLanguage* Language(TOpenTypeFeatureScript* aScript, int32_t aIndex) {
        return aScript->Languages()->Items(aIndex);
    }

    // Members are constructed in this order and destroyed in reverse: the registration is in place
    // before the font and the set, and the font outlives the set that holds its address.
    TTestLookupRegistration fRegistration;
    TFontContainer fFont;
    TOpenTypeFeatureSet fSet{&fFont};
};

TEST_F(FeatureSetWiring, OneScriptOnAnEmptySetMakesTheScriptItsDefaultLanguageAndOneFeature) {
    TAbstractFeatureSetLookup* lookup = fSet.AddLookup(11);
    // The set has no script yet, so this one call has to make the script, its default language
    // system and the feature. The final false keeps lookups a feature already has; the replace
    // test passes true.
    fSet.AddLookupToFeature(TOpenTypeScriptTag(ScriptTag("arab")), Tag("init"), lookup, false);
    ASSERT_EQ(fSet.Scripts()->Count(), 1);
    TOpenTypeFeatureScript* arab = fSet.Scripts()->Items(0);
    EXPECT_EQ(arab->Tag().Signature, ScriptTag("arab"));
    ASSERT_NE(arab->DefaultLanguage(), nullptr);
    // The default language system exists, yet the list of named languages stays empty because the
    // two are kept apart.
    EXPECT_EQ(arab->Languages()->Count(), 0);
    ASSERT_EQ(fSet.Features()->Count(), 1);
    TOpenTypeFeature* init = fSet.Features()->Items(0);
    EXPECT_EQ(init->Tag(), Tag("init"));
    EXPECT_EQ(init->Name(), u"init1"); // a new feature is named uniquely
    EXPECT_EQ(FeaturesOf(arab->DefaultLanguage()), std::vector<TOpenTypeFeature*>{init});
    EXPECT_EQ(LookupsOf(init), std::vector<TAbstractFeatureSetLookup*>{lookup});
}

TEST_F(FeatureSetWiring, LanguagesShareTheNewFeatureUnlessTheDefaultLanguageHadOne) {
    TAbstractFeatureSetLookup* lookup = fSet.AddLookup(11);
    TOpenTypeFeatureScript* shared = Script("arab", {"URD ", "FAR "});
    // None of the three language systems has an "init" feature here, so the call makes a single
    // one and all three point to it.
    fSet.AddLookupToFeature(shared->Tag(), Tag("init"), lookup, false);
    ASSERT_EQ(fSet.Features()->Count(), 1);
    TOpenTypeFeature* one = fSet.Features()->Items(0);
    for (TOpenTypeFeatureLanguage* language :
         {shared->DefaultLanguage(), Language(shared, 0), Language(shared, 1)}) {
        EXPECT_EQ(FeaturesOf(language), std::vector<TOpenTypeFeature*>{one});
    }

    fSet.DeleteScript(shared);
    TOpenTypeFeatureScript* own = Script("latn", {"TRK ", "DEU "});
    TOpenTypeFeature* existing = fSet.AddFeature(Tag("init"));
    // The default language system must own an "init" feature before the call, since that is what
    // separates this half of the test from the first. TRK and DEU still have none.
    own->DefaultLanguage()->Features()->Add(existing);
    fSet.AddLookupToFeature(own->Tag(), Tag("init"), lookup, false);
    EXPECT_EQ(LookupsOf(existing), std::vector<TAbstractFeatureSetLookup*>{lookup});
    // TRK and DEU had no features before the call, so item 0 is the one it gave them. The checks
    // below want two new features, different from the default's and from one another.
    TOpenTypeFeature* trk = Language(own, 0)->Features()->Items(0);
    TOpenTypeFeature* deu = Language(own, 1)->Features()->Items(0);
    EXPECT_NE(trk, existing);
    EXPECT_NE(deu, existing);
    EXPECT_NE(trk, deu);
    EXPECT_EQ(LookupsOf(trk), std::vector<TAbstractFeatureSetLookup*>{lookup});
    EXPECT_EQ(LookupsOf(deu), std::vector<TAbstractFeatureSetLookup*>{lookup});
    // Three features now carry the tag "init", so the tag alone cannot tell them apart and the
    // names have to.
    EXPECT_TRUE(fSet.Features()->HasUniqueName(trk));
    EXPECT_TRUE(fSet.Features()->HasUniqueName(deu));
}

TEST_F(FeatureSetWiring, LatinAlsoFeedsAnExistingDfltScriptWithTheSameFeature) {
    TAbstractFeatureSetLookup* lookup = fSet.AddLookup(2);
    // The DFLT script has to exist before the latn call. It gets a named language as well, to show
    // that the feature reaches more than its default language system.
    TOpenTypeFeatureScript* dflt = Script("DFLT", {"ZZZ "});
    fSet.AddLookupToFeature(TOpenTypeScriptTag(ScriptTag("latn")), Tag("kern"), lookup, false);
    TOpenTypeFeatureScript* latn = fSet.Scripts()->FindByEnum(ScriptTag("latn"));
    ASSERT_NE(latn, nullptr);
    ASSERT_EQ(fSet.Features()->Count(), 1);
    TOpenTypeFeature* kern = fSet.Features()->Items(0);
    EXPECT_EQ(FeaturesOf(latn->DefaultLanguage()), std::vector<TOpenTypeFeature*>{kern});
    EXPECT_EQ(FeaturesOf(dflt->DefaultLanguage()), std::vector<TOpenTypeFeature*>{kern});
    EXPECT_EQ(FeaturesOf(Language(dflt, 0)), std::vector<TOpenTypeFeature*>{kern});
    EXPECT_EQ(LookupsOf(kern), std::vector<TAbstractFeatureSetLookup*>{lookup});

    // Another script never reaches DFLT, and DFLT is not made for latn.
    TOpenTypeFeatureSet other(&fFont);
    // This set has no DFLT script, so a script count of 1 after the call shows that only latn was
    // made.
    TAbstractFeatureSetLookup* otherLookup = other.AddLookup(2);
    other.AddLookupToFeature(TOpenTypeScriptTag(ScriptTag("latn")), Tag("kern"), otherLookup, false);
    EXPECT_EQ(other.Scripts()->Count(), 1);
    // Wiring "mark" for cyrl must leave DFLT with "kern" alone, hence the count of 1 below.
    fSet.AddLookupToFeature(TOpenTypeScriptTag(ScriptTag("cyrl")), Tag("mark"), lookup, false);
    EXPECT_EQ(dflt->DefaultLanguage()->Features()->Count(), 1);
}

TEST_F(FeatureSetWiring, ReplaceLeavesOnlyTheNewLookupAndRepeatsAddNothing) {
    TAbstractFeatureSetLookup* a = fSet.AddLookup(11);
    TAbstractFeatureSetLookup* b = fSet.AddLookup(11);
    TAbstractFeatureSetLookup* fresh = fSet.AddLookup(11);
    TOpenTypeFeatureScript* latn = Script("latn", {});
    TOpenTypeFeature* liga = fSet.AddFeature(Tag("liga"));
    liga->Lookups()->Add(a);
    liga->Lookups()->Add(b);
    latn->DefaultLanguage()->Features()->Add(liga);
    // With true as the last argument the feature's lookups a and b are dropped and fresh takes
    // their place. The feature object itself is kept, so liga stays valid for the checks.
    fSet.AddLookupToFeature(latn->Tag(), Tag("liga"), fresh, true);
    EXPECT_EQ(LookupsOf(liga), std::vector<TAbstractFeatureSetLookup*>{fresh});

    // This overload names no script and works on the liga feature already there. The first pass
    // appends a after fresh, and the second finds it present and changes nothing.
    for (int i = 0; i < 2; ++i) {
        fSet.AddLookupToFeature(Tag("liga"), a);
    }
    EXPECT_EQ(LookupsOf(liga), (std::vector<TAbstractFeatureSetLookup*>{fresh, a}));
}

TEST_F(FeatureSetWiring, TheDirectionFilterChoosesTheScriptsAndTheirLanguagesShareOneNewFeature) {
    struct TCase {
        int32_t Direction;
        // Entry i is compared with script i of the set. The tags are added in alphabetical order,
        // which is the order used here.
        std::vector<bool> Wired; // arab, cyrl, hebr, latn
    };
    // Direction 0 is expected to wire cyrl and latn, 1 to wire arab and hebr, and 2 to wire all
    // four.
    for (const TCase& c : {TCase{0, {false, true, false, true}}, TCase{1, {true, false, true, false}},
                           TCase{2, {true, true, true, true}}}) {
        // A new set for each direction keeps the feature count at 1 and lets no language system
        // made by an earlier case hide a missing one.
        TOpenTypeFeatureSet set(&fFont);
        for (const char* tag : {"arab", "cyrl", "hebr", "latn"}) {
            TOpenTypeFeatureScript* script = set.AddScript(TOpenTypeScriptTag(TagValueOf(tag)));
            // No default language system is added here, so finding one after the call proves that
            // the wiring made it. A script that was filtered out must still have none.
            set.AddLanguage(script, TOpenTypeLanguageTag(FeatureTag("XYZ ")));
        }
        TAbstractFeatureSetLookup* lookup = set.AddLookup(2);
        set.AddLookupToFeature(Tag("kern"), lookup, c.Direction);
        ASSERT_EQ(set.Features()->Count(), 1) << c.Direction;
        TOpenTypeFeature* kern = set.Features()->Items(0);
        for (int32_t i = 0; i < 4; ++i) {
            TOpenTypeFeatureScript* script = set.Scripts()->Items(i);
            // Every wired script got its default language system made, and each language system the
            // one shared feature.
            EXPECT_EQ(script->DefaultLanguage() != nullptr, c.Wired[static_cast<size_t>(i)]) << i;
            EXPECT_EQ(script->Languages()->Items(0)->Features()->Contains(kern),
                      c.Wired[static_cast<size_t>(i)])
                << c.Direction << " " << i;
        }
        EXPECT_EQ(LookupsOf(kern), std::vector<TAbstractFeatureSetLookup*>{lookup});
    }
}

TEST_F(FeatureSetWiring, AddFeatureToAllSkipsLanguagesThatHaveTheTag) {
    TOpenTypeFeatureScript* latn = Script("latn", {"TRK "});
    // Leaving out the default language system here lets the test check that AddFeatureToAll does
    // not create one.
    TOpenTypeFeatureScript* grek = Script("grek", {}, false);
    fSet.AddLanguage(grek, TOpenTypeLanguageTag(FeatureTag("ELL ")));
    TOpenTypeFeature* own = fSet.AddFeature(Tag("kern"));
    // TRK gets a different feature with the same tag. The call below has to skip it by comparing
    // tags, because comparing pointers would add a second "kern".
    Language(latn, 0)->Features()->Add(own);
    TOpenTypeFeature* kern = fSet.AddFeature(Tag("kern"));
    fSet.AddFeatureToAll(kern);
    EXPECT_EQ(FeaturesOf(latn->DefaultLanguage()), std::vector<TOpenTypeFeature*>{kern});
    EXPECT_EQ(FeaturesOf(Language(latn, 0)), std::vector<TOpenTypeFeature*>{own});
    EXPECT_EQ(grek->DefaultLanguage(), nullptr); // not made
    EXPECT_EQ(FeaturesOf(Language(grek, 0)), std::vector<TOpenTypeFeature*>{kern});
}

TEST_F(FeatureSetWiring, DeleteFeatureLeavesNoLanguageReferringToIt) {
    TOpenTypeFeatureScript* latn = Script("latn", {"TRK ", "DEU "});
    TOpenTypeFeature* doomed = fSet.AddFeature(Tag("liga"));
    // Both features carry the tag "liga", so the deletion must go by the feature object. Matching
    // by tag would take kept out of the languages too.
    TOpenTypeFeature* kept = fSet.AddFeature(Tag("liga"));
    for (TOpenTypeFeatureLanguage* language :
         {latn->DefaultLanguage(), Language(latn, 0), Language(latn, 1)}) {
        language->Features()->Add(doomed);
        language->Features()->Add(kept);
    }
    fSet.DeleteFeature(doomed);
    EXPECT_EQ(fSet.Features()->Count(), 1);
    for (TOpenTypeFeatureLanguage* language :
         {latn->DefaultLanguage(), Language(latn, 0), Language(latn, 1)}) {
        EXPECT_EQ(FeaturesOf(language), std::vector<TOpenTypeFeature*>{kept});
    }
}

TEST_F(FeatureSetWiring, ReplaceFeatureAndReplaceLookupKeepPositionsAndAddNoDuplicates) {
    TOpenTypeFeatureScript* latn = Script("latn", {"TRK "});
    TOpenTypeFeature* a = fSet.AddFeature(Tag("liga"));
    TOpenTypeFeature* b = fSet.AddFeature(Tag("kern"));
    TOpenTypeFeature* fresh = fSet.AddFeature(Tag("liga"));
    for (TOpenTypeFeature* feature : {a, b}) {
        latn->DefaultLanguage()->Features()->Add(feature);
    }
    // TRK already holds fresh ahead of a, so putting fresh in a's place would list it twice. The
    // expected result drops a instead: {fresh, a, b} becomes {fresh, b}.
    for (TOpenTypeFeature* feature : {fresh, a, b}) {
        Language(latn, 0)->Features()->Add(feature);
    }
    // In the default language system fresh is not yet present and takes over a's position, so {a,
    // b} becomes {fresh, b}.
    fSet.ReplaceFeature(a, fresh);
    EXPECT_EQ(FeaturesOf(latn->DefaultLanguage()), (std::vector<TOpenTypeFeature*>{fresh, b}));
    EXPECT_EQ(FeaturesOf(Language(latn, 0)), (std::vector<TOpenTypeFeature*>{fresh, b}));
    EXPECT_EQ(fSet.Features()->Count(), 3); // the old feature stays in the list

    std::vector<TAbstractFeatureSetLookup*> lookups;
    for (int i = 0; i < 6; ++i) {
        lookups.push_back(fSet.AddLookup(11));
    }
    b->Lookups()->Add(lookups[0]);
    b->Lookups()->Add(lookups[2]);
    b->Lookups()->Add(lookups[3]);
    fresh->Lookups()->Add(lookups[2]);
    fresh->Lookups()->Add(lookups[5]);
    // The two lookups trade places in the set's list, 2 with 5. In b, {0, 2, 3} becomes {0, 5, 3}
    // with the position kept; fresh held both, so {2, 5} shrinks to {5}.
    fSet.ReplaceLookup(lookups[2], lookups[5], false, true);
    EXPECT_EQ(fSet.Lookups()->IndexOf(lookups[2]), 5);
    EXPECT_EQ(fSet.Lookups()->IndexOf(lookups[5]), 2);
    EXPECT_EQ(LookupsOf(b), (std::vector<TAbstractFeatureSetLookup*>{lookups[0], lookups[5], lookups[3]}));
    EXPECT_EQ(LookupsOf(fresh), std::vector<TAbstractFeatureSetLookup*>{lookups[5]});
}

TEST_F(FeatureSetWiring, EditsRecountOnceTheBatchEnds) {
    TOpenTypeFeatureScript* latn = Script("latn", {"TRK "});
    TOpenTypeFeatureScript* grek = Script("grek", {});
    TOpenTypeFeature* kern = fSet.AddFeature(Tag("kern"));
    TAbstractFeatureSetLookup* lookup = fSet.AddLookup(2);
    kern->Lookups()->Add(lookup);
    for (TOpenTypeFeatureLanguage* language :
         {latn->DefaultLanguage(), Language(latn, 0), grek->DefaultLanguage()}) {
        language->Features()->Add(kern);
    }
    // The features and lookups above were added straight to their lists, so the test asks for a
    // count before it reads the counters.
    fSet.UpdateReferenceCounters();
    EXPECT_EQ(kern->RefCount(), 3);
    // The lookup sits in one feature only, but that feature is used by three language systems, and
    // the lookup's count follows those uses.
    EXPECT_EQ(lookup->RefCount(), 3);

    // Inside the batch the count keeps its old value of 3 although grek is already deleted.
    // EndUpdate brings it to 2, so counters must not be relied on between the two calls.
    fSet.BeginUpdate();
    fSet.DeleteScript(grek);
    EXPECT_EQ(kern->RefCount(), 3);
    fSet.EndUpdate();
    EXPECT_EQ(kern->RefCount(), 2);

    // Outside a batch a deletion recounts at once, so the count falls from 2 to 1 here and to 0
    // when TRK goes.
    fSet.DeleteLanguage(latn->DefaultLanguage()); // the default language system goes, TRK stays
    EXPECT_EQ(latn->DefaultLanguage(), nullptr);
    ASSERT_EQ(latn->Languages()->Count(), 1);
    EXPECT_EQ(kern->RefCount(), 1);
    fSet.DeleteLanguage(Language(latn, 0));
    EXPECT_EQ(latn->Languages()->Count(), 0);
    EXPECT_EQ(kern->RefCount(), 0);

    // A set of feature variations alone is empty.
    fSet.Clear(true);
    fSet.Variations()->AddVariation();
    EXPECT_TRUE(fSet.IsEmpty());
    // One script, even without languages or features, is enough to make the set count as not
    // empty.
    fSet.AddScript(TOpenTypeScriptTag(ScriptTag("latn")));
    EXPECT_FALSE(fSet.IsEmpty());
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
