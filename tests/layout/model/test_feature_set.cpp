/*
 * Builds a feature set over a small font and checks how lookups and glyph classes enter it, are
 * copied, numbered and leave it again. Lookups come from creator functions, either found by kind
 * in a registry that is reached without a set or passed in directly. Much of the checking concerns
 * pointers: lookups, subtables, nested class lists and the two mark class lists refer to objects
 * the set frees, so a removal has to clear those references as well. Refused calls are expected to
 * raise an error and leave the counts as they were.
 */
#include "layout/registered_test_lookups.h"

#include "fontcontainer/font_container.h"
#include "layout/lookups/gsub/gsub_lookups.h"
#include "layout/model/glyph_class_reference_list.h"
#include "rtl/exceptions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qm {
namespace QM_UNITY_ID {
namespace {

using namespace layout_test;

class FeatureSet : public ::testing::Test {
protected:
    FeatureSet() {
        for (const char16_t* name : {u"a", u"b", u"c"}) {
            // Glyphs are addressed by position in the tests, so 0 is a, 1 is b and 2 is c.
            fFont.AddGlyph()->fName = name;
        }
    }
    // Names and fills the class before the set gets it. The plain pointer is taken before the
    // move, because the unique_ptr is empty afterwards. The set's list owns the class, so the
    // returned pointer is valid only until the class is removed or the set is cleared.
    TGlyphClass* AddClass(TGlyphClassSource aSource, const std::u16string& aName,
                          std::initializer_list<int32_t> aGlyphs) {
        auto glyphClass = std::make_unique<TGlyphClass>(&fSet, aSource);
        glyphClass->SetName(aName);
        for (int32_t id : aGlyphs) {
            glyphClass->AddGlyphByID(id);
        }
        TGlyphClass* result = glyphClass.get();
        fSet.GlyphClasses()->Add(std::move(glyphClass));
        return result;
    }

    // Members are destroyed in reverse order: the set goes first, then the font it points to, and
    // the registration of the test classes last.
    TTestLookupRegistration fRegistration;
    TFontContainer fFont;
    TOpenTypeFeatureSet fSet{&fFont};
};

TEST_F(FeatureSet, AddLookupByKindUsesTheRegisteredClassAndRefusesOtherKinds) {
    TAbstractFeatureSetLookup* lookup = fSet.AddLookup(11);
    ASSERT_NE(lookup, nullptr);
    EXPECT_EQ(lookup->GetLookupType(), 11);
    EXPECT_EQ(lookup->FeatureSet(), &fSet);
    EXPECT_EQ(fSet.Lookups()->Items(0), lookup);
    EXPECT_EQ(fSet.FontContainer(), &fFont);

    // 8 and 16 are the plain context kinds no class reports; 0, 255 and the rest have no class.
    for (int32_t kind : {8, 16, 0, 255, 9, 10, -1, 1000}) {
        // A try block instead of EXPECT_THROW, since the text is compared too: kind 8 must give
        // Unsupported Lookup type "8".
        try {
            fSet.AddLookup(kind);
            ADD_FAILURE() << "kind " << kind << " was accepted";
        } catch (const EFeatureSetException& e) {
            EXPECT_EQ(e.Message(), Format(u"Unsupported Lookup type \"%d\"", {kind}));
        }
    }
    EXPECT_EQ(fSet.Lookups()->Count(), 1); // unchanged
}

TEST_F(FeatureSet, TheRegistryHandsBackWhatItReplaces) {
    EXPECT_EQ(TOpenTypeFeatureSet::LookupClassOfKind(11), &CreateStreamTestLookup<11>);
    // The registry is static, so it outlives this test's set. The standard creator is kept here to
    // be put back at the end.
    const TFeatureSetLookupClass standard12 = TOpenTypeFeatureSet::LookupClassOfKind(12);
    EXPECT_EQ(standard12, &TGSUBMultipleLookup::Create);
    EXPECT_EQ(TOpenTypeFeatureSet::RegisterLookupClass(12, &CreateStreamTestLookup<12>), standard12);
    EXPECT_EQ(fSet.AddLookup(12)->GetLookupType(), 12);
    EXPECT_EQ(fSet.Lookups()->Items(0)->ClassName(), u"TStreamTestLookup");
    // Registering null takes the kind out of the registry, and the call still returns the creator
    // it displaced. The next AddLookup(12) therefore finds no class and raises.
    EXPECT_EQ(TOpenTypeFeatureSet::RegisterLookupClass(12, nullptr), &CreateStreamTestLookup<12>);
    EXPECT_THROW(fSet.AddLookup(12), EFeatureSetException);
    // Without this, kind 12 would stay without a class in the registry that other sets use too.
    TOpenTypeFeatureSet::RegisterLookupClass(12, standard12);

    // The plain context kinds, unknown and extension are never created by kind, registered or not.
    for (int32_t kind : {8, 16, 0, 255}) {
        // A creator is registered for the kind first, so the error below can't come from an empty
        // registry entry. The entry is emptied again before the next kind.
        TOpenTypeFeatureSet::RegisterLookupClass(kind, &CreateStreamTestLookup<11>);
        EXPECT_THROW(fSet.AddLookup(kind), EFeatureSetException) << kind;
        TOpenTypeFeatureSet::RegisterLookupClass(kind, nullptr);
    }
    // The one lookup is the kind 12 made through the test class; the refused calls added none.
    EXPECT_EQ(fSet.Lookups()->Count(), 1);
}

TEST_F(FeatureSet, AddLookupByClassAndTemporaryReverseLookups) {
    TAbstractFeatureSetLookup* direct = fSet.AddLookup(&CreateStreamTestLookup<13>);
    EXPECT_EQ(direct->GetLookupType(), 13); // a class needs no registration
    // Temporary lookups wait in a list of their own and get a place among the actual lookups only
    // when they are moved.
    TAbstractFeatureSetLookup* rev1 = fSet.AddTempRevLookup(&CreateStreamTestLookup<11>);
    TAbstractFeatureSetLookup* rev2 = fSet.AddTempRevLookup(&CreateStreamTestLookup<11>);
    // Added after both temporary lookups on purpose. Creation order is direct, rev1, rev2, after,
    // but the move appends, so the final order is direct, after, rev1, rev2.
    TAbstractFeatureSetLookup* after = fSet.AddLookup(2);
    EXPECT_EQ(fSet.TempRevLookups()->Count(), 2);
    fSet.MoveRevToActualLookups();
    EXPECT_EQ(fSet.TempRevLookups()->Count(), 0);
    // Comparing pointers shows that the same objects were moved, not copies of them.
    EXPECT_EQ(std::vector<TAbstractFeatureSetLookup*>(fSet.Lookups()->begin(), fSet.Lookups()->end()),
              (std::vector<TAbstractFeatureSetLookup*>{direct, after, rev1, rev2}));
}

TEST_F(FeatureSet, CloneLookupInsertsAUniquelyNamedCopyAfterTheSource) {
    TAbstractFeatureSetLookup* first = fSet.AddLookup(2);
    first->SetName(u"First");
    TAbstractFeatureSetLookup* source = fSet.AddLookup(15);
    source->SetName(u"Ctx");
    source->SetFlags(lfIgnoreMarks);
    // The cast relies on kind 15 being created by the test class, whose subtables are
    // TStreamTestSubTable.
    auto* sub = static_cast<TStreamTestSubTable*>(source->AddSubTable(u"rules"));
    sub->fValue = 4;
    sub->fNested = first;
    // Something has to follow the source, or an insertion right after it would look the same as an
    // append. With first, source and last at 0, 1 and 2, the copy takes 2 and last moves to 3.
    TAbstractFeatureSetLookup* last = fSet.AddLookup(11);

    auto* clone = AsTestLookup(fSet.CloneLookup(source));
    ASSERT_EQ(fSet.Lookups()->Count(), 4);
    EXPECT_EQ(fSet.Lookups()->Items(2), clone);
    EXPECT_EQ(fSet.Lookups()->Items(3), last);
    EXPECT_EQ(clone->GetLookupType(), 15);
    // The name Ctx is taken by the source in the list, so the copy gets a suffix. Loose below
    // keeps its name because its source is not in the list.
    EXPECT_EQ(clone->Name(), u"Ctx_1");
    EXPECT_EQ(clone->Flags(), lfIgnoreMarks);
    ASSERT_EQ(clone->SubTables().Count(), 1);
    EXPECT_EQ(clone->Sub(0)->fValue, 4);
    // The copy is shallow here: the nested reference points to the same lookup as in the source,
    // not to a second copy.
    EXPECT_EQ(clone->Sub(0)->fNested, first);

    // A lookup outside the list: the copy goes to the front.
    std::unique_ptr<TAbstractFeatureSetLookup> loose = fSet.CreateLookup(11);
    loose->SetName(u"Loose");
    TAbstractFeatureSetLookup* looseClone = fSet.CloneLookup(loose.get());
    EXPECT_EQ(fSet.Lookups()->Items(0), looseClone);
    EXPECT_EQ(looseClone->Name(), u"Loose");

    // A kind without a class leaves the set unchanged.
    TAbstractFeatureSetLookup* odd = fSet.AddLookup(&CreateStreamTestLookup<16>);
    EXPECT_THROW(fSet.CloneLookup(odd), EFeatureSetException);
    // Four lookups after the first clone, plus the clone of Loose and the odd one, make six; the
    // failed clone added none.
    EXPECT_EQ(fSet.Lookups()->Count(), 6);
}

TEST_F(FeatureSet, DeleteLookupRemovesReferencesThenDestroys) {
    TAbstractFeatureSetLookup* target = fSet.AddLookup(11);
    target->SetName(u"Target");
    TAbstractFeatureSetLookup* user = fSet.AddLookup(15);
    auto* sub = static_cast<TStreamTestSubTable*>(user->AddSubTable());
    sub->fNested = target;

    fSet.DeleteLookup(u"Unknown"); // nothing
    EXPECT_EQ(fSet.Lookups()->Count(), 2);
    fSet.DeleteLookup(u"Target");
    ASSERT_EQ(fSet.Lookups()->Count(), 1);
    EXPECT_EQ(fSet.Lookups()->Items(0), user);
    // The subtable belongs to the surviving lookup, so it can still be read, and its reference to
    // the destroyed lookup must be null.
    EXPECT_EQ(sub->fNested, nullptr);

    // A lookup outside the list loses its references and is left alone.
    std::unique_ptr<TAbstractFeatureSetLookup> loose = fSet.CreateLookup(2);
    sub->fNested = loose.get();
    // The unique_ptr still owns this lookup, so destroying it here would free it twice at the end
    // of the test.
    fSet.DeleteLookup(loose.get());
    EXPECT_EQ(sub->fNested, nullptr);
    EXPECT_EQ(fSet.Lookups()->Count(), 1);
}

TEST_F(FeatureSet, BatchesRecountOnlyWhenTheOutermostEnds) {
    TAbstractFeatureSetLookup* kept = fSet.AddLookup(11);
    TAbstractFeatureSetLookup* gone = fSet.AddLookup(2);
    // These two references are made by hand and no feature backs them. A recount therefore shows
    // up as a drop from 2 to 0.
    kept->Reference();
    kept->Reference();

    fSet.BeginUpdate();
    fSet.BeginUpdate();
    fSet.DeleteLookup(gone);
    EXPECT_EQ(kept->RefCount(), 2); // no recount inside the batch
    fSet.EndUpdate();
    EXPECT_EQ(fSet.UpdateCount(), 1);
    EXPECT_EQ(kept->RefCount(), 2);
    fSet.EndUpdate();
    EXPECT_EQ(fSet.UpdateCount(), 0);
    EXPECT_EQ(kept->RefCount(), 0); // nothing refers to a lookup yet

    kept->Reference();
    fSet.RemoveLookup(kept); // outside a batch the removal recounts at once
    EXPECT_EQ(kept->RefCount(), 0);
}

TEST_F(FeatureSet, RebuildIdsNumbersLookupsAndGlyphClasses) {
    TAbstractFeatureSetLookup* l0 = fSet.AddLookup(11);
    TAbstractFeatureSetLookup* l1 = fSet.AddLookup(2);
    TGlyphClass* c0 = AddClass(TGlyphClassSource::gcsFont, u"x", {0, 1});
    TGlyphClass* c1 = AddClass(TGlyphClassSource::gcsFont, u"y", {2});
    // Lookups and glyph classes are numbered separately, each from 0 in list order.
    fSet.RebuildIds();
    EXPECT_EQ(l0->Id234(), 0);
    EXPECT_EQ(l1->Id234(), 1);
    EXPECT_EQ(c0->Id234(), 0);
    EXPECT_EQ(c1->Id234(), 1);
    fSet.DeleteLookup(l0);
    // Ids are positions, so they must be rebuilt after a deletion: l1 moves from 1 to 0 once l0 is
    // gone.
    fSet.RebuildIds();
    EXPECT_EQ(l1->Id234(), 0);
}

TEST_F(FeatureSet, RemovingAClassDropsItFromLookupsNestedListsAndTheGdefLists) {
    TGlyphClass* single = AddClass(TGlyphClassSource::gcsSingle, u"_a", {0});
    TGlyphClass* marks = AddClass(TGlyphClassSource::gcsFont, u"Marks", {1, 2});
    TGlyphClass* empty = AddClass(TGlyphClassSource::gcsFont, u"Empty", {});
    TAbstractFeatureSetLookup* lookup = fSet.AddLookup(11);
    // From here on the class is referenced from five places: the lookup's filter, a subtable, both
    // mark class lists and the nested list of a group. Each needs its own cleanup when the class
    // is freed.
    lookup->SetFilterClass(marks);
    auto* sub = static_cast<TStreamTestSubTable*>(lookup->AddSubTable());
    sub->fClass = marks;
    fSet.FilterClasses()->Add(marks);
    fSet.AttachClasses()->Add(marks);
    fSet.AttachClasses()->Add(empty);
    TGlyphClass* group = AddClass(TGlyphClassSource::gcsUser, u"Group", {1, 2, 3});
    group->SubClasses()->Add(marks);
    group->SubClasses()->Add(single);

    fSet.RemoveClass(single); // a one-glyph class stays
    EXPECT_EQ(fSet.GlyphClasses()->Count(), 4);

    fSet.RemoveClass(marks);
    ASSERT_EQ(fSet.GlyphClasses()->Count(), 3);
    ASSERT_EQ(group->SubClasses()->Count(), 1); // the nested list keeps no pointer to the freed class
    EXPECT_EQ(group->SubClasses()->Items(0), single);
    EXPECT_EQ(lookup->FilterClass(), nullptr);
    // The flag has to go together with the filter class, or the lookup would claim a filtering set
    // it no longer has.
    EXPECT_EQ(lookup->Flags() & lfUseMarkFilteringSet, 0);
    EXPECT_EQ(sub->fClass, nullptr);
    EXPECT_EQ(fSet.FilterClasses()->Count(), 0); // no pointer to the freed class is left behind
    ASSERT_EQ(fSet.AttachClasses()->Count(), 1);

    sub->fClass = empty;
    // Only the class without glyphs goes, and its references in the subtable and the attachment
    // list go with it. The one-glyph class and the group stay.
    fSet.DeleteEmptyGlyphClasses();
    ASSERT_EQ(fSet.GlyphClasses()->Count(), 2);
    EXPECT_EQ(fSet.GlyphClasses()->Items(0), single);
    EXPECT_EQ(sub->fClass, nullptr);
    EXPECT_EQ(fSet.AttachClasses()->Count(), 0);
}

TEST_F(FeatureSet, ClearEmptiesWhatTheSetHolds) {
    EXPECT_TRUE(fSet.IsEmpty());
    fSet.AddLookup(11);
    EXPECT_FALSE(fSet.IsEmpty());
    TGlyphClass* c = AddClass(TGlyphClassSource::gcsFont, u"x", {0});
    // This list only points to the class, so clearing must empty it along with the class list.
    fSet.FilterClasses()->Add(c);
    fSet.Clear(true);
    EXPECT_TRUE(fSet.IsEmpty());
    EXPECT_EQ(fSet.Lookups()->Count(), 0);
    EXPECT_EQ(fSet.GlyphClasses()->Count(), 0);
    EXPECT_EQ(fSet.FilterClasses()->Count(), 0);
}

TEST_F(FeatureSet, NilArgumentsGiveAClearErrorOrDoNothing) {
    try {
        // The typed null picks the overload that takes a class instead of the one that takes a
        // kind.
        fSet.AddLookup(TFeatureSetLookupClass{nullptr});
        ADD_FAILURE() << "a nil lookup class was accepted";
    } catch (const EFeatureSetException& e) {
        EXPECT_EQ(e.Message(), u"No lookup class given");
    }
    EXPECT_THROW(fSet.AddTempRevLookup(nullptr), EFeatureSetException);
    EXPECT_THROW(fSet.CloneLookup(nullptr), EFeatureSetException);
    EXPECT_EQ(fSet.Lookups()->Count(), 0);
    EXPECT_EQ(fSet.TempRevLookups()->Count(), 0);
    AddClass(TGlyphClassSource::gcsFont, u"x", {0, 1});
    fSet.RemoveClass(nullptr);
    fSet.BreakClass(nullptr);
    // The cast names the pointer overload, since DeleteLookup also accepts a name.
    fSet.DeleteLookup(static_cast<TAbstractFeatureSetLookup*>(nullptr));
    EXPECT_EQ(fSet.GlyphClasses()->Count(), 1);
}

TEST_F(FeatureSet, ErrorsOfTheSetAreFeatureSetExceptions) {
    // The class the set reports for its errors and the one RaiseError throws must agree, so that a
    // caller can catch both as EFeatureSetException.
    EXPECT_EQ(fSet.ExceptionClass(), ExceptionClassOf<EFeatureSetException>());
    EXPECT_THROW(fSet.RaiseError(u"x"), EFeatureSetException);
    EXPECT_EQ(fSet.ClassName(), u"TOpenTypeFeatureSet");
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
