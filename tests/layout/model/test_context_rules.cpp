// The rule model of context lookups: records, rules, rule lists, sorting and the class tree.

#include "context_test_font.h"

#include "fontdata/streams/font_streams.h"
#include "layout/layout_test_bytes.h"
#include "layout/model/features.h"
#include "layout/registered_test_lookups.h"
#include "rtl/exceptions.h"
#include "rtl/streams.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace qm;
using namespace qm::layout_test;

namespace QM_UNITY_ID {
namespace {

// Exercises the context rule model from the bottom up: lookup records, rules made of glyph
// sequences plus records, lists of rules, and the tree that groups rules by first class. Each test
// builds its own TContextTestFont, whose feature set supplies the classes and lookups. Numbers tie
// the steps together: RebuildIds assigns them, streams and cross-set copies carry them, and
// ResolveLookupReferences turns a record's number back into a lookup pointer. A test that loads or
// copies by number therefore has to resolve before it looks at tables. The recorder declared here
// is shared by the whole file, so its failed checks must be cleared before use.
TRecordingCheckHooks gRecordChecks;

// A record whose class hooks keep the texts of failed checks.
class TCheckedRecord : public TContextSubstTable {
    QM_CLASS(TCheckedRecord, TContextSubstTable, .Hooks = &gRecordChecks)
public:
    using TContextSubstTable::TContextSubstTable;
};

// Returns the names in list order, so one comparison against an expected vector checks the order
// and the number of rules together.
std::vector<std::u16string> RuleNames(const TContextRuleList& aRules) {
    std::vector<std::u16string> names;
    for (const TContextRule* rule : aRules) {
        names.push_back(rule->Name());
    }
    return names;
}

TEST(ContextSubstTableList, MaxSequenceAndRemoveByTable) {
    TContextTestFont t;
    TTestSingleLookup* first = t.AddSub();
    TTestSingleLookup* second = t.AddSub();
    TContextSubstTableList records(t.Set.get());
    // An empty list answers -1, which keeps it apart from a list whose highest sequence is 0.
    EXPECT_EQ(records.MaxSequence(), -1);
    records.Add(first, 2);
    records.Add(second, 0);
    records.Add(first, 1);
    EXPECT_EQ(records.MaxSequence(), 2);
    // One call removes one record, the last that matches: of the two for this lookup, sequence 1
    // goes and sequence 2 stays at index 0.
    records.RemoveByTable(first);
    ASSERT_EQ(records.Count(), 2);
    EXPECT_EQ(records.Items(0)->Sequence(), 2);
    EXPECT_EQ(records.Items(1)->Table(), second);
    // Replacing retargets the record in place, so two records may now call the same lookup.
    records.ReplaceLookup(first, second);
    EXPECT_EQ(records.Items(0)->Table(), second);
}

TEST(ContextSubstTableList, BindingDropsIdsOutsideTheListQuietlyAndKeepsTheOrder) {
    TContextTestFont t;
    for (int i = 0; i < 3; ++i) {
        t.AddSub();
    }
    t.Set->RebuildIds();
    struct Case {
        bool OwnLookups;
        std::vector<int32_t> Ids;
        std::vector<int32_t> Bound;
    };
    // With three lookups the valid ids are 0 to 2, so 7, -1 and 3 must vanish without an error; 3
    // is the boundary case, one past the end. The survivors keep the order in which they were
    // added.
    const Case cases[] = {{false, {0, 7, 1}, {0, 1}}, {true, {2, -1, 3, 0}, {2, 0}}, {false, {}, {}}};
    for (const Case& c : cases) {
        TContextSubstTableList records(t.Set.get());
        for (int32_t id : c.Ids) {
            records.Add(id, 0);
        }
        // The font's LookupList order, here the reverse of the feature set's.
        TLookupList fontOrder;
        for (int32_t i = t.Set->Lookups()->Count() - 1; i >= 0; --i) {
            fontOrder.Add(t.Set->Lookups()->Items(i));
        }
        // A null argument binds against the feature set's own lookups; otherwise the ids are
        // positions in the list passed in.
        records.ResolveLookupReferences(c.OwnLookups ? nullptr : &fontOrder);
        std::vector<int32_t> bound;
        for (const TContextSubstTable* record : records) {
            const int32_t id = record->Table()->Id234();
            // Undoes the reversal so that both modes compare as the ids put in: id 0 picks the
            // first entry of fontOrder, which is the set's lookup 2, and 2 - 2 gives 0 again.
            bound.push_back(c.OwnLookups ? id : 2 - id);
        }
        EXPECT_EQ(bound, c.Bound);
    }
    // A bound record stays bound whatever its id says.
    TContextSubstTableList records(t.Set.get());
    records.Add(t.Set->Lookups()->Items(1), 0)->SetIndex(99);
    records.ResolveLookupReferences(nullptr);
    ASSERT_EQ(records.Count(), 1);
    EXPECT_EQ(records.Items(0)->Table(), t.Set->Lookups()->Items(1));
}

TEST(ContextSubstTable, ProjectFormIsTwoIntegersAndAnUnboundWriteFailsTheCheck) {
    TContextTestFont t;
    t.AddSub();
    t.AddSub();
    t.Set->RebuildIds();
    TContextSubstTableList records(t.Set.get());
    TMemoryStream in;
    // The layout is a count followed by an index and a sequence per record: 2 records, (1, 3) and
    // (0, 5), five integers of four bytes each.
    in.WriteBuffer(Int32Bytes({2, 1, 3, 0, 5}).data(), 20);
    // Writing left the position at the end, so without the rewind the reader would find no bytes.
    in.SetPosition(0);
    records.Add(0, 9); // the reader holds exactly the records read
    records.LoadFromProjectStream(in, 12);
    ASSERT_EQ(records.Count(), 2);
    // Loading stores just the number; the table stays null until the references are resolved,
    // which is why the resolve comes before the save.
    EXPECT_EQ(records.Items(0)->Table(), nullptr);
    records.ResolveLookupReferences(nullptr);
    TMemoryStream out;
    records.SaveToProjectStream(out);
    EXPECT_EQ(out.ToBytes(), Int32Bytes({2, 1, 3, 0, 5}));

    // The recorder outlives a single test, and the exact comparison below would fail on a message
    // left by earlier code.
    gRecordChecks.FailedChecks.clear();
    TCheckedRecord unbound(t.Set.get());
    unbound.SetIndex(4);
    unbound.SetSequence(1);
    TMemoryStream unboundOut;
    unbound.SaveToProjectStreamQM14(unboundOut);
    // The failed check does not stop the write: the stored index 4 goes out in place of a lookup's
    // id, followed by sequence 1.
    EXPECT_EQ(unboundOut.ToBytes(), Int32Bytes({4, 1}));
    EXPECT_EQ(gRecordChecks.FailedChecks,
              std::vector<std::u16string>{u"fTable is not assigned, did you forget to resolve references?"});

    // A count beyond the bytes is refused before anything is made.
    TMemoryStream shortStream;
    // Three records need 24 bytes after the count, but 8 are left.
    shortStream.WriteBuffer(Int32Bytes({3, 1, 2}).data(), 12);
    shortStream.SetPosition(0);
    EXPECT_THROW(records.LoadFromProjectStream(shortStream, 12), EReadError);
}

TEST(ContextRule, ItemCountStopsAtTheFirstContextualLookup) {
    TContextTestFont t;
    TTestSingleLookup* three =
        AddTestSingleLookup(*t.Set, {{t.G(u"a"), t.G(u"b")}, {t.G(u"b"), t.G(u"c")}, {t.G(u"c"), t.G(u"d")}});
    TTestSingleLookup* five = AddTestSingleLookup(*t.Set, {{t.G(u"a"), t.G(u"b")},
                                                           {t.G(u"b"), t.G(u"c")},
                                                           {t.G(u"c"), t.G(u"d")},
                                                           {t.G(u"d"), t.G(u"x")},
                                                           {t.G(u"x"), t.G(u"y")}});
    TGSUBChainedContextLookup* chained = t.AddChained();
    TContextRule rule(t.Set.get());
    rule.SubstTables().Add(three, 0);
    rule.SubstTables().Add(chained, 0);
    rule.SubstTables().Add(five, 0);
    // The sum runs over the records in order and ends at the chained lookup, so the five
    // substitutions behind it are not counted. Once that record is deleted, the result is 3 + 5 =
    // 8.
    EXPECT_EQ(rule.GetItemCount(), 3);
    rule.SubstTables().Delete(1);
    EXPECT_EQ(rule.GetItemCount(), 8);
}

TEST(ContextRule, QueriesCopiesAndDeletionFlags) {
    TContextTestFont t;
    TTestSingleLookup* sub = t.AddSub();
    TGlyphClass* xy = t.Class(u"XY", {u"x", u"y"});
    TContextRule rule(t.Set.get());
    EXPECT_TRUE(rule.IsEmpty());
    rule.BackTrack().Add(t.S(u"a"));
    rule.Input().Add(xy);
    rule.Input().Add(t.S(u"b"));
    rule.LookAhead().Add(t.Class0());
    rule.SubstTables().Add(sub, 1);
    EXPECT_FALSE(rule.IsEmpty());
    // Two input positions plus one lookahead position make 3; the backtrack glyph does not count,
    // or the result would be 4.
    EXPECT_EQ(rule.GetMaxContext(), 3);
    EXPECT_TRUE(rule.UsesClass0());

    TContextRule copy(t.Set.get());
    copy.Assign(&rule);
    // Assign shares the glyph classes and lookups by pointer but makes new records, so changing
    // the copy's sequence below leaves the original rule alone and the two stop matching.
    EXPECT_EQ(copy.Input().Items(0), xy);
    EXPECT_EQ(copy.SubstTables().Items(0)->Table(), sub);
    EXPECT_NE(copy.SubstTables().Items(0), rule.SubstTables().Items(0));
    EXPECT_TRUE(copy.Matches(&rule));
    copy.SubstTables().Items(0)->SetSequence(0);
    EXPECT_FALSE(copy.Matches(&rule));

    rule.CalculateDeletionFlags();
    EXPECT_TRUE(rule.Flags().IsEmpty());
    // The flag is derived from the classes the rule uses: marking one input class is enough for
    // the next calculation to mark the rule.
    xy->SetFlags({TGlyphClassFlag::kgfMarkedForDeletion});
    rule.CalculateDeletionFlags();
    EXPECT_TRUE(rule.Flags().Contains(TContextFlag::ccfDelete));

    // Null entries stand for invalid items here. The input becomes XY, null, b and shrinks back to
    // two; the lookahead drops its null and keeps class 0.
    rule.Input().Insert(1, nullptr);
    rule.LookAhead().Add(nullptr);
    rule.RemoveInvalidItems();
    EXPECT_EQ(rule.Input().Count(), 2);
    EXPECT_EQ(rule.LookAhead().Count(), 1);
    rule.Clear();
    EXPECT_TRUE(rule.IsEmpty());
    EXPECT_EQ(rule.BackTrack().Count() + rule.LookAhead().Count() + rule.SubstTables().Count(), 0);
}

TEST(ContextRuleList, MatchesIsEmptyFindByNameAndMoveFrom) {
    TContextTestFont t;
    TTestSingleLookup* sub = t.AddSub();
    TContextRuleList list(t.Set.get());
    TContextRuleList other(t.Set.get());
    // A list does not match itself, although two separate empty lists do match. Callers can't use
    // Matches as a plain equality test.
    EXPECT_FALSE(list.Matches(&list));
    EXPECT_TRUE(list.Matches(&other));
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_FALSE(list.HasLookups());
    TContextRule* empty = t.AddRule(list, {}, {}, {}, {});
    // Emptiness looks through to the rules: a list holding nothing but an empty rule still counts
    // as empty.
    EXPECT_TRUE(list.IsEmpty());
    TContextRule* full = t.AddRule(list, {}, t.Singles({u"a", u"b"}), t.Singles({u"c"}), {{0, sub}});
    full->SetName(u"Full");
    empty->SetName(u"full");
    EXPECT_FALSE(list.IsEmpty());
    EXPECT_TRUE(list.HasLookups());
    EXPECT_FALSE(list.UsesClass0());
    EXPECT_EQ(list.GetMaxContext(), 3);
    // The names differ in case alone, and the rule called "full" comes first in the list, so
    // finding the second one shows that the search is case-sensitive.
    EXPECT_EQ(list.FindByName(u"Full"), full);
    EXPECT_EQ(list.FindByName(u"FULL"), nullptr);
    EXPECT_FALSE(list.Matches(&other));

    // The rule objects themselves change lists, so the pointer taken before the move still
    // identifies the rule at index 1.
    other.MoveFrom(list);
    EXPECT_EQ(list.Count(), 0);
    ASSERT_EQ(other.Count(), 2);
    EXPECT_EQ(other.Items(1), full);
}

TEST(ContextRuleList, RemoveLookupAndCallsToEmptyLookups) {
    TContextTestFont t;
    TTestSingleLookup* used = t.AddSub();
    // No substitutions are added to this lookup, which is what makes it empty; the cast restores
    // the concrete type.
    auto* empty = static_cast<TTestSingleLookup*>(t.Set->AddLookup(&TTestSingleLookup::Create));
    TContextRuleList list(t.Set.get());
    t.AddRule(list, {}, t.Singles({u"a"}), {}, {{0, empty}})->SetName(u"only empty");
    t.AddRule(list, {}, t.Singles({u"b"}), {}, {{0, empty}, {0, used}})->SetName(u"mixed");
    t.AddRule(list, {}, t.Singles({u"c"}), {}, {{0, used}})->SetName(u"used");
    list.RemoveCallsToEmptyLookups();
    // Records go just where every one of them calls an empty lookup. The mixed rule keeps both,
    // including its call to the empty lookup, and the stripped rule itself stays in the list.
    EXPECT_EQ(list.Items(0)->SubstTables().Count(), 0);
    EXPECT_EQ(list.Items(1)->SubstTables().Count(), 2);
    EXPECT_EQ(list.Items(2)->SubstTables().Count(), 1);
    list.RemoveLookup(used);
    // RemoveLookup deletes whole rules that call the lookup, even the mixed one that also has
    // another record. The rule already without records is untouched.
    EXPECT_EQ(RuleNames(list), std::vector<std::u16string>{u"only empty"});
}

TEST(ContextRuleList, SortByClassOrdersEmptyThenClass0ThenFirstGlyphKeepingTies) {
    TContextTestFont t;
    TContextRuleList list(t.Set.get());
    TGlyphClass* noGlyph = t.Class(u"none", {});
    TGlyphClass* noGlyphToo = t.Class(u"none2", {});
    t.Set->RebuildIds();
    struct Entry {
        const char16_t* Name;
        TGlyphClass* First;
    };
    const Entry entries[] = {{u"x", t.S(u"x")},      {u"class0 1", t.Class0()}, {u"a 1", t.S(u"a")},
                             {u"empty", nullptr},    {u"class0 2", t.Class0()}, {u"a 2", t.S(u"a")},
                             {u"none2", noGlyphToo}, {u"none", noGlyph}};
    // The sort falls back on class numbers, so they are rebuilt once all the classes used by the
    // entries are in place.
    t.Set->RebuildIds();
    for (const Entry& entry : entries) {
        TContextRule* rule = t.AddRule(list, {}, {}, {}, {});
        rule->SetName(entry.Name);
        if (entry.First != nullptr) {
            rule->Input().Add(entry.First);
        }
    }
    list.SortByClass();
    // Classes without a glyph compare by their numbers among the others' glyph indexes.
    EXPECT_EQ(RuleNames(list), (std::vector<std::u16string>{u"empty", u"class0 1", u"class0 2", u"none",
                                                            u"none2", u"a 1", u"a 2", u"x"}));
}

TEST(ContextRuleList, TheClassTreeGroupsOnlyConsecutiveRulesWithEqualFirstClasses) {
    TContextTestFont t;
    TContextRuleList list(t.Set.get());
    TGlyphClass* a = t.Class(u"A", {u"a", u"b"});
    TGlyphClass* sameAsA = t.Class(u"A2", {u"a", u"b"});
    TGlyphClass* b = t.Class(u"B", {u"c"});
    // The cast gives the null entry the same type as the others, without which the braced list
    // could not be deduced.
    for (TGlyphClass* first : {a, sameAsA, static_cast<TGlyphClass*>(nullptr), b, a}) {
        TContextRule* rule = t.AddRule(list, {}, {}, {}, {});
        if (first != nullptr) {
            rule->Input().Add(first);
        }
    }
    TClassTree tree;
    list.GetClassTree(tree);
    // Rules 0 and 1 share a node because their classes hold the same glyphs, though they are
    // different objects. The rule without input gets no node of its own, and the last rule starts
    // a third node because B lies between it and the first group.
    ASSERT_EQ(tree.Count(), 3);
    EXPECT_EQ(tree.Items(0)->GlyphClass, a);
    EXPECT_EQ(tree.Items(0)->Rules.Count(), 2);
    EXPECT_EQ(tree.Items(0)->Rules.Items(1), list.Items(1));
    EXPECT_EQ(tree.Items(1)->GlyphClass, b);
    EXPECT_EQ(tree.Items(2)->Rules.Count(), 1);
    // The lookup also compares by glyphs and returns the first fitting node, not the later one for
    // the same class.
    EXPECT_EQ(tree.GetRuleList(sameAsA), &tree.Items(0)->Rules);
    EXPECT_EQ(tree.GetRuleList(t.S(u"z")), nullptr);
}

TEST(ContextRule, ReferenceLookupsOfASelfCallingLookupStopsAt100) {
    TContextTestFont t;
    TTestSingleLookup* sub = t.AddSub();
    TGSUBChainedContextLookup* self = t.AddChained();
    t.AddRule(t.Sub(self), {}, t.Singles({u"a"}), {}, {{0, self}, {0, sub}});
    TContextRule caller(t.Set.get());
    caller.SubstTables().Add(self, 0);
    // Counts left from building the font would shift the exact totals checked below.
    t.Set->ClearReferences();
    caller.ReferenceLookups(true);
    // Each visit to the lookup raises its count and then follows its rule, first into itself and
    // then to the other lookup. The 100th visit goes no deeper, so 99 levels unwind and each
    // references the other lookup once.
    EXPECT_EQ(self->RefCount(), 100);
    EXPECT_EQ(sub->RefCount(), 99);
}

TEST(ContextRule, ProjectFormRoundTripsAndCopiesAcrossFeatureSets) {
    TContextTestFont t;
    TTestSingleLookup* sub = t.AddSub();
    TGlyphClass* xy = t.Class(u"XY", {u"x", u"y"});
    TContextRuleList list(t.Set.get());
    TContextRule* rule = t.AddRule(list, t.Singles({u"a"}), {xy, t.Class0()}, t.Singles({u"b"}), {{1, sub}});
    rule->SetName(u"Rule 1");
    rule->SetComment(u"note");
    t.Set->RebuildIds();
    TMemoryStream stream;
    list.SaveToProjectStream(stream);

    TContextRuleList read(t.Set.get());
    t.AddRule(read, {}, {}, {}, {}); // the reader appends
    stream.SetPosition(0);
    read.LoadFromProjectStream(stream, 12);
    ASSERT_EQ(read.Count(), 2);
    read.ResolveLookupReferences(nullptr);
    TContextRule* back = read.Items(1);
    EXPECT_EQ(back->Name(), u"Rule 1");
    EXPECT_EQ(back->Comment(), u"note");
    EXPECT_TRUE(back->Matches(rule));
    EXPECT_EQ(back->Input().Items(1), t.Class0());

    // Into another feature set numbered alike: classes and lookups by number.
    TContextTestFont other;
    other.AddSub();
    for (int32_t i = 0; i < t.Set->GlyphClasses()->Count(); ++i) {
        // The classes are created in the same order but without glyphs, so a match further down
        // can come from the number alone, not from the contents.
        other.Class(t.Set->GlyphClasses()->Items(i)->Name(), {});
    }
    other.Set->RebuildIds();
    TContextRuleList copied(other.Set.get());
    copied.AssignQM14(list);
    ASSERT_EQ(copied.Count(), 1);
    // The copied records carry numbers, which are now bound against the receiving set; lookup 0
    // there is a different object from the source's.
    copied.ResolveLookupReferences(nullptr);
    TContextRule* copy = copied.Items(0);
    EXPECT_EQ(copy->Input().Items(0), other.Set->GlyphClasses()->Items(xy->Id234()));
    EXPECT_EQ(copy->Input().Items(1), other.Class0());
    EXPECT_EQ(copy->SubstTables().Items(0)->Table(), other.Set->Lookups()->Items(0));
    EXPECT_EQ(copy->SubstTables().Items(0)->Sequence(), 1);

    // A class number outside the class list ends the read with the list's index error.
    TMemoryStream bad;
    // 77 is the class number, preceded by the count of 1 for its sequence.
    bad.WriteBuffer(Int32Bytes({1, 0, 0, 0, 1, 77}).data(), 24);
    bad.WriteBuffer(Int32Bytes({0, 0}).data(), 8);
    bad.SetPosition(0);
    TContextRuleList refused(t.Set.get());
    EXPECT_THROW(refused.LoadFromProjectStream(bad, 12), EArgumentOutOfRangeException);
    TMemoryStream truncated;
    // Announces five rules with only four bytes behind the count. The same list is read into again
    // after the previous failure.
    truncated.WriteBuffer(Int32Bytes({5, 0}).data(), 8);
    truncated.SetPosition(0);
    EXPECT_THROW(refused.LoadFromProjectStream(truncated, 12), EReadError);
}

} // namespace
} // namespace QM_UNITY_ID
