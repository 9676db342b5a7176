// The feature set's batches, lookup replacement, glyph deletion passes, the virtual set and the order in
// which a set frees what it holds.
#include "layout/registered_test_lookups.h"

#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "layout/model/feature_scripts.h"
#include "layout/model/feature_variations.h"
#include "layout/model/features.h"
#include "layout/model/glyph_class_reference_list.h"
#include "layout/model/virtual_feature_set.h"
#include "outline/anchor_classes.h"
#include "rtl/exceptions.h"
#include "rtl/format.h"
#include "rtl/strings.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace qm {
namespace QM_UNITY_ID {
namespace {

using namespace layout_test;

// Collects the texts of failed checks so a test can compare them. It is shared by all tests in
// this file, so the fixture's constructor empties it before each one.
TRecordingCheckHooks gFeatureSetChecks;

// Behaves like its base, with inherited constructors, but reports failed checks to the recorder
// above.
class TCheckedVirtualFeatureSet : public TVirtualOpenTypeFeatureSet {
    QM_CLASS(TCheckedVirtualFeatureSet, TVirtualOpenTypeFeatureSet, .Hooks = &gFeatureSetChecks)
public:
    using TVirtualOpenTypeFeatureSet::TVirtualOpenTypeFeatureSet;
};

// The same for a full set. Its own class name matters as well, because it appears in the text of a
// failed check.
class TCheckedFeatureSet : public TOpenTypeFeatureSet {
    QM_CLASS(TCheckedFeatureSet, TOpenTypeFeatureSet, .Hooks = &gFeatureSetChecks)
public:
    using TOpenTypeFeatureSet::TOpenTypeFeatureSet;
};

class FeatureSetEditing : public ::testing::Test {
protected:
    FeatureSetEditing() {
        for (const char16_t* name : {u"a", u"b", u"c", u"d"}) {
            fFont.AddGlyph()->fName = name;
        }
        gFeatureSetChecks.FailedChecks.clear();
    }
    // Takes the set as an argument because some tests also fill a second set.
    TGlyphClass* AddClass(TOpenTypeFeatureSet& aSet, const std::u16string& aName,
                          std::initializer_list<int32_t> aGlyphs) {
        return AddFontGlyphClass(aSet, aName, aGlyphs);
    }
    // Copies the pointers in list order, so a comparison checks both the identity of the lookups
    // and their places.
    std::vector<TAbstractFeatureSetLookup*> LookupOrder() const {
        return {fSet.Lookups()->begin(), fSet.Lookups()->end()};
    }

    TTestLookupRegistration fRegistration;
    TFontContainer fFont;
    TOpenTypeFeatureSet fSet{&fFont};
};

TEST_F(FeatureSetEditing, EndUpdateWithoutABatchRaisesAndLeavesTheCountAtZero) {
    TAbstractFeatureSetLookup* lookup = fSet.AddLookup(11);
    // No feature uses the lookup, so a recount would set this to 0. A value of 1 after the refused
    // call proves that none ran.
    lookup->Reference();
    try {
        fSet.EndUpdate();
        ADD_FAILURE() << "EndUpdate at 0 was accepted";
    } catch (const EFeatureSetException& e) {
        EXPECT_EQ(e.Message(), u"EndUpdate without a matching BeginUpdate");
    }
    EXPECT_EQ(fSet.UpdateCount(), 0);
    EXPECT_EQ(lookup->RefCount(), 1); // no recount either

    // The next batch still recounts when it ends: the count never went below 0.
    fSet.BeginUpdate();
    fSet.EndUpdate();
    EXPECT_EQ(lookup->RefCount(), 0);
    // The finished batch leaves no credit behind: one more EndUpdate is refused again.
    EXPECT_THROW(fSet.EndUpdate(), EFeatureSetException);
}

TEST_F(FeatureSetEditing, TheBatchGuardEndsItsBatchAlsoWhenAnErrorLeavesTheScope) {
    TAbstractFeatureSetLookup* lookup = fSet.AddLookup(11);
    {
        // The guard begins a batch when constructed and ends it when destroyed, so the braces here
        // decide when the count goes from 2 to 1 to 0.
        TFeatureSetUpdateGuard outer(fSet);
        {
            TFeatureSetUpdateGuard inner(fSet);
            EXPECT_EQ(fSet.UpdateCount(), 2);
        }
        lookup->Reference();
        EXPECT_EQ(fSet.UpdateCount(), 1);
        EXPECT_EQ(lookup->RefCount(), 1); // the inner batch did not recount
    }
    EXPECT_EQ(fSet.UpdateCount(), 0);
    EXPECT_EQ(lookup->RefCount(), 0);

    lookup->Reference();
    // The error unwinds the inner scope and destroys the guard before the macro catches it. The
    // batch has thus already ended when the count is checked below.
    EXPECT_THROW(
        {
            TFeatureSetUpdateGuard batch(fSet);
            fSet.AddLookup(1000); // an unsupported kind raises inside the batch
        },
        EFeatureSetException);
    EXPECT_EQ(fSet.UpdateCount(), 0);
    EXPECT_EQ(lookup->RefCount(), 0); // the batch ended with its recount
}

TEST_F(FeatureSetEditing, ReplaceLookupSwapsPlacesAndRewiresNestedReferences) {
    for (int i = 0; i < 6; ++i) {
        // Names the lookups L0 to L5 by position, so the swap below exchanges L2 and L5.
        fSet.AddLookup(11)->SetName(u"L" + IntToStr(i));
    }
    TAbstractFeatureSetLookup* oldLookup = fSet.Lookups()->Items(2);
    TAbstractFeatureSetLookup* newLookup = fSet.Lookups()->Items(5);
    auto* user = AsTestLookup(fSet.Lookups()->Items(0));
    auto* sub = static_cast<TStreamTestSubTable*>(user->AddSubTable());
    sub->fNested = oldLookup;

    // The third argument asks for nested references to be rewired, the fourth for the two lookups
    // to swap places. This call only swaps: 2 and 5 change places and the subtable keeps pointing
    // to the old lookup.
    fSet.ReplaceLookup(oldLookup, newLookup, false, true);
    EXPECT_EQ(fSet.Lookups()->IndexOf(oldLookup), 5);
    EXPECT_EQ(fSet.Lookups()->IndexOf(newLookup), 2);
    EXPECT_EQ(fSet.Lookups()->Count(), 6);
    EXPECT_EQ(sub->fNested, oldLookup); // not recursive

    // Now the other way round: references are rewired and the order left by the first call stays.
    // A second swap would have put the old lookup back at 2.
    fSet.ReplaceLookup(oldLookup, newLookup, true, false);
    EXPECT_EQ(fSet.Lookups()->IndexOf(oldLookup), 5); // no swap this time
    EXPECT_EQ(sub->fNested, newLookup);
    // The list must still own its lookups after the exchange, otherwise nobody would free them.
    EXPECT_TRUE(fSet.Lookups()->OwnsObjects());
}

TEST_F(FeatureSetEditing, ReplaceLookupWithASwapRefusesALookupOutsideTheListBeforeAnyChange) {
    TAbstractFeatureSetLookup* a = fSet.AddLookup(11);
    TAbstractFeatureSetLookup* b = fSet.AddLookup(2);
    std::unique_ptr<TAbstractFeatureSetLookup> loose = fSet.CreateLookup(11);
    auto* sub = static_cast<TStreamTestSubTable*>(AsTestLookup(b)->AddSubTable());
    sub->fNested = a;
    // Tries the outside lookup once as the new one and once as the old one, since a swap needs a
    // place in the list for both.
    for (auto [oldLookup, newLookup] : {std::pair{a, loose.get()}, std::pair{loose.get(), a}}) {
        // Rewiring is requested too, so the unchanged nested reference below shows that the
        // refusal comes before any reference is touched.
        EXPECT_THROW(fSet.ReplaceLookup(oldLookup, newLookup, true, true), EArgumentOutOfRangeException);
        EXPECT_EQ(LookupOrder(), (std::vector<TAbstractFeatureSetLookup*>{a, b}));
        EXPECT_EQ(sub->fNested, a);
        EXPECT_TRUE(fSet.Lookups()->OwnsObjects());
    }
}

TEST_F(FeatureSetEditing, GlyphDeletionNumbersFlagsAndDropsDoomedClassesFromEveryList) {
    // Glyphs 1 and 2 will be deleted. That leaves Doomed with nothing, Thinned with 0 and 3, and
    // Kept as it is.
    TGlyphClass* doomed = AddClass(fSet, u"Doomed", {1, 2});
    TGlyphClass* thinned = AddClass(fSet, u"Thinned", {0, 1, 3});
    TGlyphClass* kept = AddClass(fSet, u"Kept", {0, 3});
    TAbstractFeatureSetLookup* lookup = fSet.AddLookup(11);
    // The doomed class is put in every kind of place that can hold a class pointer here: a
    // lookup's filter, both mark class lists and another class's nested list.
    lookup->SetFilterClass(doomed);
    fSet.AttachClasses()->Add(doomed);
    fSet.AttachClasses()->Add(kept);
    fSet.FilterClasses()->Add(doomed);
    kept->SubClasses()->Add(doomed);
    for (int32_t glyph : {1, 2}) {
        fFont.Items(glyph)->fStates.Include(TGlyphContainerState::gsDeletePending);
    }

    // The first pass only numbers and flags, so the doomed class can still be read until the
    // second pass frees it.
    fSet.PrepareForGlyphDeletion();
    EXPECT_EQ(lookup->Id234(), 0);
    // Ids follow the list position: Doomed is 0 and Thinned 1.
    EXPECT_EQ(thinned->Id234(), 1);
    EXPECT_TRUE(doomed->Flags().Contains(TGlyphClassFlag::kgfMarkedForDeletion));
    EXPECT_TRUE(thinned->Flags().Contains(TGlyphClassFlag::kgfHasGlyphsDeleting));
    EXPECT_FALSE(kept->Flags().Contains(TGlyphClassFlag::kgfHasGlyphsDeleting));

    // The second pass acts on the flags. The pointer to the doomed class must not be followed
    // after this call.
    fSet.DeleteMarkedGlyphs();
    ASSERT_EQ(fSet.GlyphClasses()->Count(), 2);
    EXPECT_EQ(fSet.GlyphClasses()->Items(0), thinned);
    // Three glyphs less the pending glyph 1 leave two.
    EXPECT_EQ(thinned->GlyphCount(), 2);
    EXPECT_EQ(lookup->FilterClass(), nullptr);
    // The freed class is in no reference list any more.
    EXPECT_EQ(fSet.AttachClasses()->Count(), 1);
    EXPECT_EQ(fSet.AttachClasses()->Items(0), kept);
    EXPECT_EQ(fSet.FilterClasses()->Count(), 0);
    EXPECT_EQ(kept->SubClasses()->Count(), 0);
}

// The GDEF lists of mark attachment classes and mark filtering sets point into the class list: an assigned
// set's lists are the source's, in the copied classes, never the freed classes of the list replaced.
TEST_F(FeatureSetEditing, AnAssignedSetTakesTheSourcesMarkClassListsInItsOwnClasses) {
    TGlyphClass* old = AddClass(fSet, u"Old", {0});
    // A null entry is put in as well, to show that assigning replaces the whole list and not just
    // the entries that point to a class.
    fSet.AttachClasses()->Add(nullptr);
    fSet.AttachClasses()->Add(old);
    fSet.FilterClasses()->Add(old);
    // A local of the test body, so it is destroyed before the fixture's set. Anything the assigned
    // set still shared with it would dangle by then.
    TOpenTypeFeatureSet source{&fFont};
    AddClass(source, u"Other", {1});
    TGlyphClass* marks = AddClass(source, u"Marks", {2, 3});
    source.FilterClasses()->Add(marks);

    fSet.AssignQM14(&source);
    // The source has no attachment classes, so both the null and the old class are gone.
    EXPECT_EQ(fSet.AttachClasses()->Count(), 0);
    ASSERT_EQ(fSet.FilterClasses()->Count(), 1);
    ASSERT_EQ(fSet.GlyphClasses()->Count(), 2);
    // Marks is the second class of the source. The filter list must name the copy at index 1 of
    // this set, not the source's object.
    EXPECT_EQ(fSet.FilterClasses()->Items(0), fSet.GlyphClasses()->Items(1));
    EXPECT_EQ(fSet.FilterClasses()->Items(0)->Name(), u"Marks");
    // What reads the lists afterwards meets live classes (ASan reports a use after free otherwise).
    fSet.DeleteEmptyGlyphClasses();
    fSet.PrepareBeforeSplit();
}

TEST_F(FeatureSetEditing, AVirtualSetSharesLookupsAndClassesWithoutOwningThem) {
    TAbstractFeatureSetLookup* lookup = fSet.AddLookup(11);
    TGlyphClass* glyphClass = AddClass(fSet, u"Shared", {0, 1});
    {
        // The inner scope ends the virtual set's life before the fixture's set is checked.
        TCheckedVirtualFeatureSet half(&fFont);
        EXPECT_FALSE(half.Lookups()->OwnsObjects());
        EXPECT_FALSE(half.GlyphClasses()->OwnsObjects());
        half.Lookups()->Add(lookup);
        half.GlyphClasses()->Add(glyphClass);
        // A lookup the virtual set makes itself lives as long as the set does.
        TAbstractFeatureSetLookup* own = half.AddLookup(2);
        EXPECT_EQ(own->FeatureSet(), &half);
        // In a set that owns its classes this call would free the class. Here it only takes the
        // pointer out of the list.
        half.RemoveClass(glyphClass); // destroys nothing here
        EXPECT_EQ(half.GlyphClasses()->Count(), 0);
        // Taking the shared lookup out and adding it again puts it behind the set's own one, which
        // explains why own is at 0 further down.
        half.Lookups()->Remove(lookup);
        half.Lookups()->Add(lookup);

        // The refusal is a failed check, which the hooks record instead of raising, so the test
        // goes on and can confirm that the lists were left alone.
        half.AssignQM14(&fSet);
        EXPECT_EQ(gFeatureSetChecks.FailedChecks,
                  std::vector<std::u16string>{u"Assign not supported for virtualsets!"});
        EXPECT_EQ(half.Lookups()->Count(), 2);
        EXPECT_EQ(half.Lookups()->Items(0), own);

        half.Clear(true);
        EXPECT_EQ(half.Lookups()->Count(), 0);
        // Added once more so that the destructor also runs with a borrowed lookup in the list, not
        // just after a Clear.
        half.Lookups()->Add(lookup);
    }
    // The source set's objects outlived the virtual set (ASan reports a use after free otherwise).
    ASSERT_EQ(fSet.Lookups()->Count(), 1);
    EXPECT_EQ(fSet.Lookups()->Items(0)->GetLookupType(), 11);
    EXPECT_EQ(fSet.GlyphClasses()->Items(0)->Name(), u"Shared");
}

TEST_F(FeatureSetEditing, MarkGlyphFlagsMarksReachedLookupsGsubFirstAndEnds) {
    std::vector<TAbstractFeatureSetLookup*> log;
    // Makes a lookup whose single subtable writes to the log when it is marked. The second
    // argument goes into fValue, which decides whether the subtable reports a change.
    auto lookupWithLog = [&](int32_t aKind, int32_t aChanges) {
        TAbstractFeatureSetLookup* lookup = fSet.AddLookup(aKind);
        auto* sub = static_cast<TStreamTestSubTable*>(lookup->AddSubTable());
        sub->fMarkLog = &log;
        sub->fValue = aChanges;
        return lookup;
    };
    // The positioning lookup comes first both in the set and in the feature, so finding the
    // substitution first in the log can't be a result of list order.
    TAbstractFeatureSetLookup* positioning = lookupWithLog(2, 0);
    TAbstractFeatureSetLookup* substitution = lookupWithLog(11, 0);
    lookupWithLog(11, 0); // reached by nothing
    // Marking reaches lookups from script to language to feature to lookup. The third lookup is in
    // no feature and must stay out of the log.
    TOpenTypeFeature* feature = fSet.AddFeature(TOpenTypeFeatureTagRec(FeatureTag("ccmp")));
    feature->Lookups()->Add(positioning);
    feature->Lookups()->Add(substitution);
    TOpenTypeFeatureScript* script = fSet.AddScript(TOpenTypeScriptTag(ScriptTag("latn")));
    fSet.AddLanguage(script, TOpenTypeLanguageTag(DefaultLanguageTag))->Features()->Add(feature);
    fFont.Items(0)->DoFlagChange(
        TGlyphContainerFlags{TGlyphContainerFlag::gfOTLFGSUB, TGlyphContainerFlag::gfUVS}, {});

    fSet.MarkGlyphFlags(false);
    // Nothing reports a change, so one pass is enough and each lookup is logged once.
    EXPECT_EQ(log, (std::vector<TAbstractFeatureSetLookup*>{substitution, positioning}));
    EXPECT_FALSE(fFont.Items(0)->fFlags.Contains(TGlyphContainerFlag::gfOTLFGSUB));
    EXPECT_TRUE(fFont.Items(0)->fFlags.Contains(TGlyphContainerFlag::gfUVS)); // only the layout flags go

    // A lookup that reports a change on every pass no longer keeps the set marking forever.
    log.clear();
    // With 1 the subtable reports a change each time. Repeating until nothing changes would never
    // end, so merely returning from the call below is part of the test.
    static_cast<TStreamTestSubTable*>(AsTestLookup(substitution)->Sub(0))->fValue = 1;
    fSet.MarkGlyphFlags(true);
    // More than two entries means marking was repeated at least once. The exact number of passes
    // is left open; an even total fits passes that log both lookups.
    EXPECT_GT(log.size(), 2u);
    EXPECT_EQ(log.size() % 2, 0u);
}

TEST_F(FeatureSetEditing, FullAndVirtualSetsAreClearedAndFreedWithoutTouchingFreedObjects) {
    // Everything that refers to something else, in both kinds of set; run under ASan and UBSan.
    auto fill = [this](TOpenTypeFeatureSet& aSet, TOpenTypeFeatureSet* aShareFrom) {
        if (aShareFrom != nullptr) {
            for (TAbstractFeatureSetLookup* lookup : *aShareFrom->Lookups()) {
                aSet.Lookups()->Add(lookup);
            }
            for (TGlyphClass* glyphClass : *aShareFrom->GlyphClasses()) {
                aSet.GlyphClasses()->Add(glyphClass);
            }
        } else {
            TGlyphClass* marks = AddClass(aSet, u"Marks", {1, 2});
            TGlyphClass* group = AddClass(aSet, u"Group", {0, 1, 2});
            group->SubClasses()->Add(marks);
            aSet.AttachClasses()->Add(marks);
            aSet.FilterClasses()->Add(marks);
            TAbstractFeatureSetLookup* single = aSet.AddLookup(11);
            single->SetFilterClass(marks);
            TAbstractFeatureSetLookup* context = aSet.AddLookup(15);
            auto* sub = static_cast<TStreamTestSubTable*>(context->AddSubTable());
            sub->fClass = group;
            sub->fNested = single;
            aSet.AnchorClasses()->CreateClass(u"top");
            // Left in the temporary list on purpose, so that clearing and freeing have to deal
            // with that list too.
            aSet.AddTempRevLookup(&CreateStreamTestLookup<11>);
        }
        TOpenTypeFeature* liga = aSet.AddFeature(TOpenTypeFeatureTagRec(FeatureTag("liga")));
        // Has the same tag as liga but is kept as a variation's alternate. Both refer to every
        // lookup, so each lookup is reachable from two features.
        TOpenTypeFeature* alternate = aSet.AddVarFeature(TOpenTypeFeatureTagRec(FeatureTag("liga")));
        for (TAbstractFeatureSetLookup* lookup : *aSet.Lookups()) {
            liga->Lookups()->Add(lookup);
            alternate->Lookups()->Add(lookup);
        }
        TOpenTypeFeatureScript* script = aSet.AddScript(TOpenTypeScriptTag(ScriptTag("latn")));
        aSet.AddLanguage(script, TOpenTypeLanguageTag(DefaultLanguageTag))->Features()->Add(liga);
        // One feature in two languages: freeing a language must not free the feature, or it would
        // be freed twice.
        aSet.AddLanguage(script, TOpenTypeLanguageTag(FeatureTag("TRK ")))->Features()->Add(liga);
        aSet.Variations()->AddVariation()->Substitutions()->AddSubstitution(liga, alternate);
        // Comes last because the counters are derived from the links made above.
        aSet.UpdateReferenceCounters();
    };

    // One round clears both sets before freeing them, the other frees them while they are full.
    for (bool clearFirst : {true, false}) {
        auto full = std::make_unique<TOpenTypeFeatureSet>(&fFont);
        fill(*full, nullptr);
        auto half = std::make_unique<TVirtualOpenTypeFeatureSet>(&fFont);
        // The full set must be filled first, because the virtual one copies its pointers.
        fill(*half, full.get());
        if (clearFirst) {
            // The borrowing set lets go of the shared lookups and classes before their owner
            // destroys them.
            half->Clear(true);
            EXPECT_TRUE(half->IsEmpty());
            full->Clear(true);
            EXPECT_TRUE(full->IsEmpty());
            // Filling it again shows that a cleared set can still be used, and its destructor then
            // has real content to free.
            fill(*full, nullptr);
            half.reset();
            full.reset();
        } else {
            // The source goes first: the virtual set's features still hold its lookups, and freeing
            // them must not reach those lookups.
            full.reset();
            half.reset();
        }
    }
}

TEST_F(FeatureSetEditing, TheSetReadsNoFontTablesItself) {
    TCheckedFeatureSet set(&fFont);
    TMemoryStream stream;
    // The base implementation only fails a check that names the actual class. The hooks record it,
    // so the call returns and the set stays empty.
    set.LoadFromFontStream(stream);
    EXPECT_EQ(gFeatureSetChecks.FailedChecks,
              std::vector<std::u16string>{u"DoLoadFromFontStream not implemented in \"TCheckedFeatureSet\""});
    EXPECT_TRUE(set.IsEmpty());
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
