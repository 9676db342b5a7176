/*
 * Checks the lookup list of a feature set and the reference lists built over it: naming,
 * searching, passes over all lookups, deletion, copying and sorting. Most tests fill the fixture's
 * set through Add, run one operation of the list and compare the names in list order. The lookups
 * are of registered test kinds, where 11 and 15 are substitutions and 2 and 5 are positionings.
 * Their subtables carry a plain number, fValue, that serves as the answer to whichever pass is
 * being tested, such as the context length or the count of changed glyphs.
 */
#include "layout/registered_test_lookups.h"

#include "fontcontainer/font_container.h"
#include "rtl/exceptions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qm {
namespace QM_UNITY_ID {
namespace {

using namespace layout_test;

class LookupLists : public ::testing::Test {
protected:
    // The name is set after the lookup is added and goes in as given, so tests can create
    // duplicates, blank names and names with blanks around them.
    TAbstractFeatureSetLookup* Add(int32_t aKind, const std::u16string& aName) {
        TAbstractFeatureSetLookup* lookup = fSet.AddLookup(aKind);
        lookup->SetName(aName);
        return lookup;
    }
    std::vector<std::u16string> Names() const {
        std::vector<std::u16string> names;
        for (TAbstractFeatureSetLookup* lookup : *fSet.Lookups()) {
            names.push_back(lookup->Name());
        }
        return names;
    }

    // The order of these members matters: the test kinds must be registered before the set creates
    // lookups, and they stay registered until the set is destroyed. The font likewise outlives the
    // set that points to it.
    TTestLookupRegistration fRegistration;
    TFontContainer fFont;
    TOpenTypeFeatureSet fSet{&fFont};
};

TEST_F(LookupLists, CreatePrettyNamesCountsEveryLookupOfAKindAlsoWhenItsNameIsKept) {
    Add(11, u"");
    Add(11, u"  ");
    Add(2, u"");
    Add(11, u"Kept");
    Add(11, u"");
    // With false only blank names are filled in, and a name of two blanks counts as blank. The
    // number is the position among lookups of the same kind, so the last one becomes 4 because
    // "Kept" takes up place 3.
    fSet.Lookups()->CreatePrettyNames(false);
    EXPECT_EQ(Names(), (std::vector<std::u16string>{u"SingleSubstitution1", u"SingleSubstitution2",
                                                    u"PairAdjustment1", u"Kept", u"SingleSubstitution4"}));

    // With true every name is replaced, and "Kept" gets the number 3 that had been left out for
    // it.
    fSet.Lookups()->CreatePrettyNames(true);
    EXPECT_EQ(Names(),
              (std::vector<std::u16string>{u"SingleSubstitution1", u"SingleSubstitution2", u"PairAdjustment1",
                                           u"SingleSubstitution3", u"SingleSubstitution4"}));
}

TEST_F(LookupLists, CreatePrettyNamesNamesSubtablesByPosition) {
    TAbstractFeatureSetLookup* lookup = Add(15, u"L");
    lookup->AddSubTable(u"");
    lookup->AddSubTable(u"Mine");
    // Subtable numbers start at 1 and follow the position in the lookup. "Mine" stays for now, and
    // so does the name of the lookup; the call with true below replaces both.
    fSet.Lookups()->CreatePrettyNames(false);
    EXPECT_EQ(lookup->SubTables().Items(0)->Name(), u"Subtable 1");
    EXPECT_EQ(lookup->SubTables().Items(1)->Name(), u"Mine");
    fSet.Lookups()->CreatePrettyNames(true);
    EXPECT_EQ(lookup->Name(), u"ChainingContext1");
    EXPECT_EQ(lookup->SubTables().Items(1)->Name(), u"Subtable 2");
}

TEST_F(LookupLists, UniqueNamesIgnoreCaseAndBlanksButFindByNameDoesNot) {
    TAbstractFeatureSetLookup* a = Add(11, u"Liga");
    TAbstractFeatureSetLookup* b = Add(11, u" liga ");
    TAbstractFeatureSetLookup* c = Add(2, u"Kern");
    TAbstractFeatureSetLookup* blank = Add(2, u"   ");
    TFeatureSetLookupList* lookups = fSet.Lookups();
    // "Liga" and " liga " are the same name once case and outer blanks are ignored, so neither of
    // the two is unique.
    EXPECT_FALSE(lookups->HasUniqueName(a));
    EXPECT_FALSE(lookups->HasUniqueName(b));
    EXPECT_TRUE(lookups->HasUniqueName(c));
    EXPECT_FALSE(lookups->HasUniqueName(blank)); // an empty name is never unique
    // The search compares exactly, so it can tell apart two names that HasUniqueName treats as
    // equal.
    EXPECT_EQ(lookups->FindByName(u"Liga"), a);
    EXPECT_EQ(lookups->FindByName(u"liga"), nullptr);
    EXPECT_EQ(lookups->FindByName(u" liga "), b);
    EXPECT_EQ(lookups->FindByName(u"Missing"), nullptr);
}

TEST_F(LookupLists, ForceUniqueNamesGivesEveryNamelessLookupTheNameForceUniqueNameGives) {
    // The same lookups twice: one list named lookup by lookup, the other at once.
    TFontContainer otherFont;
    TOpenTypeFeatureSet other{&otherFont};
    // The given names are chosen to block candidates in awkward ways: by another case, by blanks
    // around the name, and from a place further down the list than the lookup being named.
    const std::vector<std::pair<int32_t, std::u16string>> lookups = {{11, u""},
                                                                     {2, u"pairadjustment2"},
                                                                     {11, u" SingleSubstitution1 "},
                                                                     {2, u"  "},
                                                                     {2, u""},
                                                                     {11, u""},
                                                                     {14, u""},
                                                                     {2, u""},
                                                                     {11, u"SingleSubstitution4"},
                                                                     {11, u""}};
    // Thirty rounds make 300 lookups, so the numbering has to run far beyond the taken names, and
    // the given names themselves repeat.
    for (int32_t round = 0; round < 30; ++round) {
        for (const auto& [kind, name] : lookups) {
            Add(kind, name);
            other.AddLookup(kind)->SetName(name);
        }
    }
    for (TAbstractFeatureSetLookup* lookup : *other.Lookups()) {
        // Only a truly empty name counts here. The lookup named with two blanks is passed over,
        // and ForceUniqueNames must leave it alone too for the lists to agree.
        if (lookup->Name().empty()) {
            other.Lookups()->ForceUniqueName(lookup, true);
        }
    }
    fSet.Lookups()->ForceUniqueNames();
    std::vector<std::u16string> expected;
    for (TAbstractFeatureSetLookup* lookup : *other.Lookups()) {
        expected.push_back(lookup->Name());
    }
    EXPECT_EQ(Names(), expected);
    // Number 1 is taken by " SingleSubstitution1 " two places further down, since blanks are
    // ignored.
    EXPECT_EQ(Names()[0], u"SingleSubstitution2");
    // Index 3 has the blank name and uses up no number, so index 4 gets 1. The next nameless
    // lookup of this kind has to skip 2, which "pairadjustment2" blocks, and gets 3.
    EXPECT_EQ(Names()[4], u"PairAdjustment1");
}

TEST_F(LookupLists, ForceUniqueNameNumbersTheNameOrTheKindName) {
    Add(11, u"N");
    Add(11, u"N_1");
    TAbstractFeatureSetLookup* second = Add(11, u"N");
    // With false the lookup's own name is the base, and a number is added after an underscore
    // until the result is free.
    fSet.Lookups()->ForceUniqueName(second, false);
    EXPECT_EQ(second->Name(), u"N_2"); // N_1 exists too

    TAbstractFeatureSetLookup* unnamed = Add(2, u"");
    // The base is the empty name here, so only the underscore and the number remain.
    fSet.Lookups()->ForceUniqueName(unnamed, false);
    EXPECT_EQ(unnamed->Name(), u"_1");

    Add(2, u"pairadjustment1");
    // The name "N" clashes although the other lookup that has it is of kind 11: names must be
    // unique over the whole list, not within a kind. With true the kind's name then replaces "N"
    // as the base.
    TAbstractFeatureSetLookup* typed = Add(2, u"N");
    fSet.Lookups()->ForceUniqueName(typed, true);
    EXPECT_EQ(typed->Name(), u"PairAdjustment2"); // the first candidate clashes ignoring case

    TAbstractFeatureSetLookup* unique = Add(2, u"Alone");
    // A name that is already unique is kept, even with true.
    fSet.Lookups()->ForceUniqueName(unique, true);
    EXPECT_EQ(unique->Name(), u"Alone");
}

TEST_F(LookupLists, ForceValidNamesCleansNamesThenNamesTheEmptyOnes) {
    Add(11, u"my lookup");
    Add(11, u" \t ");
    Add(2, u"kern[1]");
    // Blanks and brackets are taken out, which leaves the second name empty, and only then are
    // empty names filled. It gets number 2 as the second lookup of its kind, although nothing is
    // called SingleSubstitution1.
    fSet.Lookups()->ForceValidNames();
    EXPECT_EQ(Names(), (std::vector<std::u16string>{u"mylookup", u"SingleSubstitution2", u"kern1"}));
}

TEST_F(LookupLists, InitForFirstUseNamesTheLookupAndGivesItOneSubtable) {
    Add(11, u"SingleSubstitution1");
    TAbstractFeatureSetLookup* lookup = Add(11, u"");
    fSet.Lookups()->InitForFirstUse(lookup);
    EXPECT_EQ(lookup->Name(), u"SingleSubstitution2");
    ASSERT_EQ(lookup->SubTables().Count(), 1);
    EXPECT_EQ(lookup->SubTables().Items(0)->Name(), u"Subtable 1");
}

TEST_F(LookupLists, ListWidePassesVisitEveryLookup) {
    TFeatureSetLookupList* lookups = fSet.Lookups();
    // An empty list gives 0 for both passes.
    EXPECT_EQ(lookups->UsedLookupFlags(), 0);
    EXPECT_EQ(lookups->GetMaxContext(), 0);

    TAbstractFeatureSetLookup* a = Add(11, u"a");
    a->SetFlags(lfIgnoreMarks);
    static_cast<TStreamTestSubTable*>(a->AddSubTable())->fValue = 3;
    TAbstractFeatureSetLookup* b = Add(2, u"b");
    // The extra bit has no lf name here; it checks that the union below keeps all bits of the
    // flags.
    b->SetFlags(lfRightToLeft | 0x0200);
    static_cast<TStreamTestSubTable*>(b->AddSubTable())->fValue = 5;
    EXPECT_EQ(lookups->UsedLookupFlags(), lfIgnoreMarks | lfRightToLeft | 0x0200);
    // The result is the largest value of the subtables, 5, and not the sum of 3 and 5.
    EXPECT_EQ(lookups->GetMaxContext(), 5);

    // Ids are positions in the list, counted from 0.
    lookups->NeedIds();
    EXPECT_EQ(a->Id234(), 0);
    EXPECT_EQ(b->Id234(), 1);

    // An empty subtable is dropped, then a lookup left without subtables is deleted.
    TAbstractFeatureSetLookup* c = Add(15, u"c");
    c->AddSubTable();
    // DeleteEmptyLookups goes by the number of subtables and does not look inside them. To get rid
    // of c, DeleteEmptySubTables has to run first.
    lookups->DeleteEmptyLookups();
    EXPECT_EQ(lookups->Count(), 3); // c still has its (empty) subtable
    lookups->DeleteEmptySubTables();
    EXPECT_EQ(c->SubTables().Count(), 0);
    lookups->DeleteEmptyLookups();
    EXPECT_EQ(Names(), (std::vector<std::u16string>{u"a", u"b"}));
}

TEST_F(LookupLists, MarkGlyphFlagsVisitsReferencedSubstitutionsBeforePositionings) {
    // The subtables keep the address of this local, and the set outlives it, so no marking may run
    // after the test body ends.
    std::vector<TAbstractFeatureSetLookup*> log;
    auto addMarking = [&](int32_t aKind, int32_t aChanges, bool aReferenced) {
        TAbstractFeatureSetLookup* lookup = Add(aKind, u"");
        auto* sub = static_cast<TStreamTestSubTable*>(lookup->AddSubTable());
        // Each lookup reports a different power of ten, so the total shows which ones were
        // visited: 10 + 10000 + 1 + 1000 = 11011, with the 100 of the unreferenced one absent.
        sub->fValue = aChanges;
        sub->fMarkLog = &log;
        if (aReferenced) {
            lookup->Reference();
        }
        return lookup;
    };
    // A positioning lookup is added first on purpose. The log can begin with gsub1 only if the
    // pass takes all substitutions first; within each group the list order holds.
    TAbstractFeatureSetLookup* gpos1 = addMarking(2, 1, true);
    TAbstractFeatureSetLookup* gsub1 = addMarking(11, 10, true);
    addMarking(15, 100, false); // unreferenced: not visited
    TAbstractFeatureSetLookup* gpos2 = addMarking(5, 1000, true);
    TAbstractFeatureSetLookup* gsub2 = addMarking(15, 10000, true);
    EXPECT_EQ(fSet.Lookups()->MarkGlyphFlags(), 11011);
    EXPECT_EQ(log, (std::vector<TAbstractFeatureSetLookup*>{gsub1, gsub2, gpos1, gpos2}));
}

TEST_F(LookupLists, DeleteEmptyLookupsRemovesNestedReferencesToThem) {
    TAbstractFeatureSetLookup* user = Add(15, u"user");
    TAbstractFeatureSetLookup* empty = Add(11, u"empty");
    auto* sub = static_cast<TStreamTestSubTable*>(user->AddSubTable());
    // The nested pointer refers to a lookup that is about to be deleted for having no subtables.
    // The list must clear it to null, or it would point to a destroyed object.
    sub->fNested = empty;
    sub->fValue = 1;
    fSet.Lookups()->DeleteEmptyLookups();
    EXPECT_EQ(Names(), (std::vector<std::u16string>{u"user"}));
    EXPECT_EQ(sub->fNested, nullptr);
}

TEST_F(LookupLists, AssignCopiesLookupsByKindIntoTheOtherSet) {
    TAbstractFeatureSetLookup* a = Add(11, u"a");
    a->SetFlags(lfIgnoreLigatures);
    static_cast<TStreamTestSubTable*>(a->AddSubTable(u"s"))->fValue = 9;
    Add(2, u"b");

    TOpenTypeFeatureSet other(&fFont);
    other.AddLookup(15)->SetName(u"old"); // replaced
    other.Lookups()->Assign(*fSet.Lookups());
    ASSERT_EQ(other.Lookups()->Count(), 2);
    auto* copy = AsTestLookup(other.Lookups()->Items(0));
    // The copies are new lookups of the same kind that belong to the target set, not shared
    // pointers to those of the source.
    EXPECT_EQ(copy->FeatureSet(), &other);
    EXPECT_EQ(copy->GetLookupType(), 11);
    EXPECT_EQ(copy->Name(), u"a");
    EXPECT_EQ(copy->Flags(), lfIgnoreLigatures);
    ASSERT_EQ(copy->SubTables().Count(), 1);
    EXPECT_EQ(copy->Sub(0)->Name(), u"s");
    EXPECT_EQ(other.Lookups()->Items(1)->GetLookupType(), 2);
    // Ids in the target follow the new positions.
    EXPECT_EQ(other.Lookups()->Items(1)->Id234(), 1);
}

TEST_F(LookupLists, ReferenceListsShareSortAndTranslateLookups) {
    // The names give the positions in the list, while the kinds 15, 2, 11, 2 are out of order, so
    // sorting has something to move.
    TAbstractFeatureSetLookup* pos0 = Add(15, u"p0");
    TAbstractFeatureSetLookup* pos1 = Add(2, u"p1");
    TAbstractFeatureSetLookup* pos2 = Add(11, u"p2");
    TAbstractFeatureSetLookup* pos3 = Add(2, u"p3");
    // The mapping at the end of this test goes by id, so the ids must match the list positions.
    fSet.RebuildIds();

    TFeatureSetLookupReferenceList refs(&fSet);
    refs.AppendByRef(*fSet.Lookups());
    // Here source and target are the same list, so the pass must stop after the four entries
    // present at the start instead of following the growing end.
    refs.AppendByRef(refs); // a list appended to itself doubles once
    EXPECT_EQ(refs.Count(), 8);
    refs.AssignByRef(*fSet.Lookups());
    EXPECT_EQ(refs.Count(), 4);

    // Sorts by ascending kind number: 2, 2, 11, 15. The two of kind 2 keep their order, pos1
    // before pos3.
    refs.SortByType();
    EXPECT_EQ(std::vector<TAbstractFeatureSetLookup*>(refs.begin(), refs.end()),
              (std::vector<TAbstractFeatureSetLookup*>{pos1, pos3, pos2, pos0}));
    // Puts the references back into the order of the given list, which undoes the sort.
    refs.ForceFeatureLookupOrder(*fSet.Lookups());
    EXPECT_EQ(std::vector<TAbstractFeatureSetLookup*>(refs.begin(), refs.end()),
              (std::vector<TAbstractFeatureSetLookup*>{pos0, pos1, pos2, pos3}));

    EXPECT_EQ(refs.FindByName(u"p2"), pos2);
    EXPECT_EQ(refs.FindByName(u"P2"), nullptr);
    EXPECT_TRUE(refs.ContainsLookupType(TLookupType::ltGSUB));
    EXPECT_TRUE(refs.ContainsLookupType(TLookupType::ltGPOS));
    TFeatureSetLookupReferenceList gposOnly(&fSet);
    gposOnly.Add(pos1);
    EXPECT_FALSE(gposOnly.ContainsLookupType(TLookupType::ltGSUB));

    // Nothing changes here, as pos1 is already in the list; pos3 is then added as the second
    // entry.
    gposOnly.AddLookupUnique(pos1, false);
    gposOnly.AddLookupUnique(pos3, false);
    EXPECT_EQ(gposOnly.Count(), 2);
    // With true the new lookup ends up alone: both entries that were there before are gone.
    gposOnly.AddLookupUnique(pos2, true);
    ASSERT_EQ(gposOnly.Count(), 1);
    EXPECT_EQ(gposOnly.Items(0), pos2);

    // Assign maps by position into this list's feature set.
    TOpenTypeFeatureSet other(&fFont);
    TAbstractFeatureSetLookup* o0 = other.AddLookup(15);
    TAbstractFeatureSetLookup* o1 = other.AddLookup(2);
    TFeatureSetLookupReferenceList source(&fSet);
    source.Add(pos1);
    source.Add(pos0);
    source.Add(pos1);
    TFeatureSetLookupReferenceList mapped(&other);
    // Ids 1, 0, 1 become o1, o0, o1, so order and repeats survive. The lookups of the other set
    // have no names, so names cannot play a part.
    mapped.Assign(source);
    EXPECT_EQ(std::vector<TAbstractFeatureSetLookup*>(mapped.begin(), mapped.end()),
              (std::vector<TAbstractFeatureSetLookup*>{o1, o0, o1}));
    source.Add(pos3); // id 3: beyond the other set's two lookups
    // An id without a counterpart is an error; the entry is not silently dropped.
    EXPECT_THROW(mapped.Assign(source), EArgumentOutOfRangeException);
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
