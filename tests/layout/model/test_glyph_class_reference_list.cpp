/*
 * Checks a list of glyph class pointers that may hold null positions, the same class more than
 * once, and class0. A test builds its own font fixture, takes classes from it and gives them to a
 * list over the fixture's feature set, so expected entries can be compared as pointers. Lookups,
 * sorting, flags and text are checked on the list directly. The stream tests compare or supply raw
 * 32-bit numbers, and they rewind the stream before a load, since reading starts at the current
 * position. Error cases check which exception comes out and, for some, what the list or stream
 * holds afterwards.
 */
#include "layout/model/glyph_class_reference_list.h"

#include "layout/model/coverage_table.h"
#include "layout/model/glyph_class.h"
#include "rtl/exceptions.h"
#include "rtl/streams.h"
#include "rtl/strings.h"

#include "glyph_class_test_font.h"
#include "layout/layout_test_bytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <numeric>
#include <string>
#include <vector>

using namespace qm;
using qm::testing::TGlyphClassTestFont;

namespace QM_UNITY_ID {
namespace {

using qm::layout_test::Int32Bytes;

// Writing leaves the position behind the last byte, so without the rewind a load would start at
// the end and find nothing to read.
void LoadReferenceBytes(TMemoryStream& aStream, const std::vector<uint8_t>& aBytes) {
    aStream.Clear();
    aStream.Write(aBytes.data(), static_cast<int64_t>(aBytes.size()));
    aStream.SetPosition(0);
}

// Returns a copy, so a result taken before an operation still shows the old order after the list
// has changed.
std::vector<TGlyphClass*> Entries(const TGlyphClassReferenceList& aList) {
    return aList.Vector();
}

TEST(GlyphClassReferenceList, AddUniqueAndFindEqualClassCompareContent) {
    TGlyphClassTestFont f({u"a", u"b", u"c"});
    TGlyphClassReferenceList list(f.FeatureSet.get());
    list.Add(nullptr);
    list.Add(f.NewClass(u"C", {u"c"}));
    list.Add(f.NewClass(u"AB", {u"a", u"b"}));
    // Equality looks at the members: "Same" differs from "AB" in name and source, yet index 2 of
    // the existing entry comes back and nothing is added. The null at index 0 is passed over.
    EXPECT_EQ(list.AddUnique(f.NewClass(u"Same", {u"a", u"b"}, TGlyphClassSource::gcsUser)), 2);
    EXPECT_EQ(list.Count(), 3);
    // Member order counts, so b, a is not equal to a, b and the class is appended at index 3.
    EXPECT_EQ(list.AddUnique(f.NewClass(u"Other order", {u"b", u"a"})), 3);
    EXPECT_EQ(list.Count(), 4);
    // Sharing a member is not enough, as "AB" holds b too. A null argument finds nothing either,
    // although the list has a null entry.
    EXPECT_EQ(list.FindEqualClass(f.NewClass(u"None", {u"b"})), -1);
    EXPECT_EQ(list.FindEqualClass(nullptr), -1);
}

// Classes match by content: A and A2 are different objects holding the same glyph. An empty
// position fails the match whichever list it is in.
TEST(GlyphClassReferenceList, MatchesNeedsTwoMatchingClassesAtEveryPosition) {
    TGlyphClassTestFont f({u"a", u"b"});
    TGlyphClass* a = f.NewClass(u"A", {u"a"});
    TGlyphClass* a2 = f.NewClass(u"A2", {u"a"});
    TGlyphClass* b = f.NewClass(u"B", {u"b"});
    TGlyphClassReferenceList one(f.FeatureSet.get());
    TGlyphClassReferenceList two(f.FeatureSet.get());
    one.Add(a);
    one.Add(b);
    two.Add(a2);
    two.Add(b);
    EXPECT_TRUE(one.Matches(&two));
    two.SetItems(1, nullptr);
    EXPECT_FALSE(one.Matches(&two));
    EXPECT_FALSE(two.Matches(&one));
    one.SetItems(1, nullptr);
    EXPECT_FALSE(one.Matches(&two)) << "two empty positions do not match either";
    // Now the lengths differ, two entries against one, which also rules out a match.
    two.Delete(1);
    EXPECT_FALSE(one.Matches(&two));
    EXPECT_FALSE(one.Matches(nullptr));
}

// A class0 position stands for the glyphs that no class claims, so its answer depends on the other
// entries of the list and on the include list as well.
TEST(GlyphClassReferenceList, ClassContainsGlyphAtAClass0Position) {
    TGlyphClassTestFont f({u"a", u"b", u"c", u"d"});
    TGlyphClassReferenceList list(f.FeatureSet.get());
    TGlyphClassReferenceList include(f.FeatureSet.get());
    list.Add(f.Class0());
    list.Add(f.NewClass(u"AB", {u"a", u"b"}));
    list.Add(nullptr);
    include.Add(f.NewClass(u"C", {u"c"}));
    struct TCase {
        const char16_t* Glyph;
        bool AtClass0;
        bool AtClassAB;
    };
    // At class0, a is refused because the list's own AB holds it and c because the include list
    // holds it; d is in neither and belongs there. The include list has no effect on the ordinary
    // class at position 1.
    for (const TCase& testCase :
         {TCase{u"a", false, true}, TCase{u"c", false, false}, TCase{u"d", true, false}}) {
        TGlyphContainer* glyph = f.Glyph(testCase.Glyph);
        EXPECT_EQ(list.ClassContainsGlyph(0, &include, glyph), testCase.AtClass0) << glyph->fName.size();
        EXPECT_EQ(list.ClassContainsGlyph(1, &include, glyph), testCase.AtClassAB);
        EXPECT_FALSE(list.ClassContainsGlyph(2, &include, glyph)) << "an empty position holds nothing";
    }
    // Without an include list nothing claims c any more, so it falls to class0.
    EXPECT_TRUE(list.ClassContainsGlyph(0, nullptr, f.Glyph(u"c")));
    // The list has three entries, so 3 is the first index past the end. A bad index raises, while
    // the null entry at index 2 just answers false.
    EXPECT_THROW(list.ClassContainsGlyph(3, &include, f.Glyph(u"a")), EArgumentOutOfRangeException);
    EXPECT_THROW(list.ClassContainsGlyph(-1, &include, f.Glyph(u"a")), EArgumentOutOfRangeException);

    EXPECT_TRUE(list.ContainsGlyph(f.Glyph(u"b")));
    EXPECT_FALSE(list.ContainsGlyph(f.Glyph(u"d"))) << "class0 is not a member holder";
    EXPECT_EQ(list.FindClassByGlyph(f.Glyph(u"b")), list.Items(1));
    // The lookup by glyph does not fall back to class0 for a glyph outside the ordinary classes;
    // it returns null.
    EXPECT_EQ(list.FindClassByGlyph(f.Glyph(u"d")), nullptr);
}

// A long list answers FindClassByGlyph from an index of its classes' members: the first class holding
// the glyph, as a walk finds it, after every edit of the list and of a class's members.
TEST(GlyphClassReferenceList, FindClassByGlyphFollowsEveryEditOfTheListAndItsClasses) {
    TGlyphClassTestFont f({u"a", u"b", u"c", u"d", u"e", u"f", u"g"});
    TGlyphClassReferenceList list(f.FeatureSet.get());
    // AB and BC share b, so the answer for b depends on which of them comes first. The exchange
    // below turns it from AB to BC.
    TGlyphClass* ab = f.NewClass(u"AB", {u"a", u"b"});
    TGlyphClass* bc = f.NewClass(u"BC", {u"b", u"c"});
    TGlyphClass* d = f.NewClass(u"D", {u"d"});
    TGlyphClass* e = f.NewClass(u"E", {u"e"});
    TGlyphClass* f2 = f.NewClass(u"F", {u"f"});
    // The cast gives the braced list a single element type; with a bare nullptr the type of the
    // range could not be deduced.
    for (TGlyphClass* glyphClass : {ab, bc, static_cast<TGlyphClass*>(nullptr), d, e, f2}) {
        list.Add(glyphClass);
    }
    // The plain search that serves as the expected result: first entry in list order that holds
    // the glyph, null positions skipped. It reads the list and classes afresh on each call, so it
    // cannot go stale.
    const auto walk = [&](TGlyphContainer* aGlyph) -> TGlyphClass* {
        for (TGlyphClass* glyphClass : list) {
            if (glyphClass != nullptr && glyphClass->HasGlyph(aGlyph)) {
                return glyphClass;
            }
        }
        return nullptr;
    };
    struct TCase {
        const char* Name;
        std::function<void()> Edit;
    };
    // The edits build on one another, so their order matters. From AB, BC, null, D, E, F the
    // exchange gives BC, AB, null, D, E, F; the replacement puts BC at index 3, leaving d without
    // a class; the deletion gives AB, null, BC, E, F; and the insertion puts D in front. One edit
    // to E and one to BC change members while the list itself stays the same.
    const std::vector<TCase> cases = {
        {"as built", [] {}},
        {"a member added", [&] { e->AddGlyphByID(f.Glyph(u"g")->GlyphIndex()); }},
        {"two entries exchanged", [&] { list.Exchange(0, 1); }},
        {"an entry replaced", [&] { list.SetItems(3, bc); }},
        {"an entry deleted", [&] { list.Delete(0); }},
        {"an entry inserted", [&] { list.Insert(0, d); }},
        {"members cleared", [&] { bc->BuildFromCoverageTable(TOpenTypeCoverageTable(f.FeatureSet.get())); }},
        {"short list walked",
         [&] {
             // Deleting from the end leaves D and AB, so e, f and g must no longer be found.
             while (list.Count() > 2) {
                 list.Delete(list.Count() - 1);
             }
         }},
    };
    // The lookups of one round come before the next edit, so an index built for them would give
    // wrong answers in the next round if the edit did not invalidate it.
    for (const TCase& c : cases) {
        c.Edit();
        for (const char16_t* name : {u"a", u"b", u"c", u"d", u"e", u"f", u"g"}) {
            EXPECT_EQ(list.FindClassByGlyph(f.Glyph(name)), walk(f.Glyph(name)))
                << c.Name << ", glyph " << Utf16ToUtf8(name);
        }
        EXPECT_EQ(list.FindClassByGlyph(nullptr), nullptr) << c.Name;
    }
}

TEST(GlyphClassReferenceList, FlagsCombineTheEntries) {
    using F = TGlyphClassFlag;
    struct TCase {
        std::vector<TGlyphClassFlags> Entries;
        TGlyphClassFlags Expected;
    };
    // The result is the union of the entries' flags, plus kgfMarkedForDeletionFull when no entry
    // lacks kgfMarkedForDeletion. An empty list meets that condition trivially and yields the full
    // flag alone, whereas two unflagged entries yield nothing. In the third case one entry of two
    // is marked, so the full flag stays away.
    const std::vector<TCase> cases = {
        {{}, {F::kgfMarkedForDeletionFull}},
        {{{F::kgfMarkedForDeletion, F::kgfHasGlyphsDeleting}, {F::kgfMarkedForDeletion}},
         {F::kgfMarkedForDeletion, F::kgfHasGlyphsDeleting, F::kgfMarkedForDeletionFull}},
        {{{F::kgfMarkedForDeletion}, {F::kgfHasGlyphsDeleting}},
         {F::kgfMarkedForDeletion, F::kgfHasGlyphsDeleting}},
        {{{}, {}}, {}},
    };
    for (const TCase& testCase : cases) {
        TGlyphClassTestFont f({u"a"});
        TGlyphClassReferenceList list(f.FeatureSet.get());
        for (TGlyphClassFlags flags : testCase.Entries) {
            TGlyphClass* c = f.NewClass(u"X", {u"a"});
            c->SetFlags(flags);
            list.Add(c);
        }
        EXPECT_EQ(list.Flags(), testCase.Expected) << testCase.Entries.size();
    }
}

TEST(GlyphClassReferenceList, DeletionSupportSkipsEmptyPositions) {
    TGlyphClassTestFont f({u"a", u"b"});
    TGlyphClass* marked = f.NewClass(u"M", {u"a"});
    TGlyphClass* kept = f.NewClass(u"K", {u"b", u"a"});
    TGlyphClassReferenceList list(f.FeatureSet.get());
    for (TGlyphClass* c : {marked, static_cast<TGlyphClass*>(nullptr), kept, marked}) {
        list.Add(c);
    }
    EXPECT_FALSE(list.Deleting());
    // Marking the glyph is enough for Deleting() to answer true; the classes' own deletion flags
    // are calculated afterwards, before the marked entries are removed.
    f.MarkPending({u"a"});
    EXPECT_TRUE(list.Deleting());
    marked->CalculateClassDeletionFlags();
    kept->CalculateClassDeletionFlags();
    // Entries are counted by position, so M counts twice: 1 + 0 for the null + 2 + 1 = 4.
    EXPECT_EQ(list.GetTotalGlyphCount(), 4);
    // Both entries of M go, since its one glyph is pending. K also holds a but keeps b, so it
    // stays, and so does the null position.
    list.DeleteMarkedGlyphs();
    EXPECT_EQ(Entries(list), (std::vector<TGlyphClass*>{nullptr, kept}));
}

TEST(GlyphClassReferenceList, DescriptionsJoinDisplayNames) {
    TGlyphClassTestFont f({u"x"});
    TGlyphClassReferenceList list(f.FeatureSet.get());
    list.Add(f.NewClass(u"A", {}));
    list.Add(f.NewClass(u"B", {u"x"}));
    list.Add(f.NewClass(u"C", {u"x"}));
    EXPECT_EQ(list.Description(), u"@A @B @C");
    EXPECT_EQ(list.DescriptionRev(), u"@C @B @A");
    // A null adds neither text nor an extra space, and a gcsSingle class shows its glyph's name
    // without the @. The class without members still appears under its name.
    list.Insert(1, nullptr);
    list.Add(f.NewClass(u"S", {u"x"}, TGlyphClassSource::gcsSingle));
    EXPECT_EQ(list.Description(), u"@A @B @C x");
    EXPECT_EQ(list.DescriptionRev(), u"x @C @B @A");
    TGlyphClassReferenceList empty(f.FeatureSet.get());
    EXPECT_EQ(empty.Description(), u"");
    EXPECT_EQ(empty.DescriptionRev(), u"");
}

// The order the pair adjustment writer relies on: the largest class first (the earliest among equals),
// then ascending primary glyph indexes, empty classes and positions last.
void ExpectPairFormat2Order(const TGlyphClassReferenceList& aList, const std::string& aLabel) {
    const std::vector<TGlyphClass*> entries = Entries(aList);
    // entries[0] is read below, so an empty list has to stop here. A fatal assertion returns from
    // this helper alone; the calling test carries on.
    ASSERT_FALSE(entries.empty());
    auto members = [](const TGlyphClass* c) { return c != nullptr ? c->GlyphCount() : 0; };
    for (const TGlyphClass* c : entries) {
        EXPECT_LE(members(c), members(entries[0])) << aLabel;
    }
    bool seenEmpty = false;
    int32_t previous = -1;
    // The scan starts at 1 because the first entry is placed by size and its glyph index may be
    // higher than those after it, as with 9 before 2 and 5.
    for (size_t i = 1; i < entries.size(); ++i) {
        // Null positions and classes without members share the key -1, so they may stand in either
        // order among themselves, but no class with a glyph may follow them.
        const int32_t key = entries[i] != nullptr ? entries[i]->PrimaryGlyphIndex() : -1;
        if (key < 0) {
            seenEmpty = true;
            continue;
        }
        EXPECT_FALSE(seenEmpty) << aLabel << ": a class after an empty one at " << i;
        EXPECT_GE(key, previous) << aLabel << " at " << i;
        previous = key;
    }
}

TEST(GlyphClassReferenceList, Sort4PairAdjustmentFormat2PutsTheLargestClassFirst) {
    TGlyphClassTestFont f(12);
    TGlyphClass* five = f.NewClass(u"5", {u"g005"});
    TGlyphClass* two = f.NewClass(u"2", {u"g002"});
    TGlyphClass* nine = f.NewClass(u"9", {u"g009", u"g010", u"g011"});
    TGlyphClassReferenceList list(f.FeatureSet.get());
    for (TGlyphClass* c : {five, two, nine}) {
        list.Add(c);
    }
    list.Sort4PairAdjustmentFormat2();
    // nine leads with three members despite the highest primary index; the other two follow by
    // index, 2 before 5.
    EXPECT_EQ(Entries(list), (std::vector<TGlyphClass*>{nine, two, five}));

    // Every arrangement of classes with empty ones and empty positions among them.
    std::vector<TGlyphClass*> pool = {f.NewClass(u"e1", {}),
                                      f.NewClass(u"a", {u"g004"}),
                                      nullptr,
                                      f.NewClass(u"b", {u"g001", u"g007"}),
                                      f.NewClass(u"e2", {}),
                                      f.NewClass(u"c", {u"g003"}),
                                      f.NewClass(u"d", {u"g008", u"g000"})};
    // Positions are permuted instead of the pointers, because next_permutation goes through every
    // arrangement only from ascending order and the pool's pointers have no useful order of their
    // own.
    std::vector<int> order(pool.size());
    std::iota(order.begin(), order.end(), 0);
    int permutations = 0;
    do {
        TGlyphClassReferenceList shuffled(f.FeatureSet.get());
        for (int i : order) {
            shuffled.Add(pool[static_cast<size_t>(i)]);
        }
        // b and d both have two members, and b must win in any starting order. The primary glyph
        // is the first member, not the lowest: d holds g000 but starts with g008, so its key is
        // higher than that of b, which starts with g001.
        shuffled.Sort4PairAdjustmentFormat2();
        // Nothing may be dropped, the null and the two empty classes included.
        ASSERT_EQ(shuffled.Count(), static_cast<int32_t>(pool.size()));
        ExpectPairFormat2Order(shuffled, "permutation " + std::to_string(permutations));
        // Of the two largest classes, the earlier after sorting: the one of the lower first glyph.
        EXPECT_EQ(shuffled.Items(0)->Name(), u"b");
        ++permutations;
    } while (std::next_permutation(order.begin(), order.end()));
    // Seven entries have 7! = 5040 arrangements, which proves that the loop did not stop early.
    EXPECT_EQ(permutations, 5040);
}

TEST(GlyphClassReferenceList, SortByGlyphNameOrdersByCodeUnitsThenGlyphIndex) {
    TGlyphClassTestFont f({u"b", u"B", u"a", u"B", u"\u00e9", u"ab"});
    TGlyphClassReferenceList list(f.FeatureSet.get());
    for (int32_t id : {4, 0, 3, 5, 1, 2}) {
        TGlyphClass* c = f.NewClass(u"C", {});
        c->AddGlyphByID(id);
        // A second member shared by these classes shows that the sort key is taken from the first
        // one.
        c->AddGlyphByID(0);
        list.Add(c);
    }
    list.SortByGlyphName();
    std::vector<int32_t> firstIndexes;
    for (const TGlyphClass* c : list) {
        firstIndexes.push_back(c->PrimaryGlyphIndex());
    }
    EXPECT_EQ(firstIndexes, (std::vector<int32_t>{1, 3, 2, 5, 0, 4}));

    // A class without members has no first glyph to compare, so the sort raises instead of
    // choosing a place for it. A null entry raises in the same way.
    list.Insert(2, f.NewClass(u"Empty", {}));
    const std::vector<TGlyphClass*> withEmpty = Entries(list);
    EXPECT_THROW(list.SortByGlyphName(), EArgumentOutOfRangeException);
    EXPECT_EQ(Entries(list), withEmpty) << "a failed sort leaves the order as it was";
    list.SetItems(2, nullptr);
    EXPECT_THROW(list.SortByGlyphName(), EArgumentOutOfRangeException);
}

TEST(GlyphClassReferenceList, FirstGlyphOfAnEmptyFirstClassIsNone) {
    TGlyphClassTestFont f({u"a", u"b"});
    TGlyphClassReferenceList list(f.FeatureSet.get());
    // An empty list raises, unlike a list whose first entry is empty or null, which answers null
    // or -1.
    EXPECT_THROW(list.FirstGlyph(), EArgumentOutOfRangeException);
    EXPECT_THROW(list.FirstGlyphIndex(), EArgumentOutOfRangeException);
    list.Add(f.NewClass(u"E", {}));
    list.Add(f.NewClass(u"B", {u"b"}));
    // The search does not move on to B: the first position alone decides.
    EXPECT_EQ(list.FirstGlyph(), nullptr);
    EXPECT_EQ(list.FirstGlyphIndex(), -1);
    list.SetItems(0, nullptr);
    EXPECT_EQ(list.FirstGlyphIndex(), -1);
    list.Delete(0);
    EXPECT_EQ(list.FirstGlyph(), f.Glyph(u"b"));
    EXPECT_EQ(list.FirstGlyphIndex(), 1);
}

TEST(GlyphClassReferenceList, GetFlatClassAppendsEveryEntry) {
    TGlyphClassTestFont f({u"a", u"b", u"c"});
    TGlyphClassReferenceList list(f.FeatureSet.get());
    list.Add(f.NewClass(u"BA", {u"b", u"a"}));
    list.Add(nullptr);
    list.Add(f.NewClass(u"CB", {u"c", u"b", u"c"}));
    TGlyphClass* all = f.NewClass(u"All", {u"c"});
    // Without the unique flag, members are appended in list order behind what the target already
    // holds, repeats included: c, then b a, then c b c.
    list.GetFlatClass(all, false);
    EXPECT_EQ(TGlyphClassTestFont::Names(*all),
              (std::vector<std::u16string>{u"c", u"b", u"a", u"c", u"b", u"c"}));
    TGlyphClass* unique = f.NewClass(u"Unique", {u"c"});
    // With the flag, a glyph that is already present is skipped, whether it was in the target
    // beforehand or came from an earlier entry.
    list.GetFlatClass(unique, true);
    EXPECT_EQ(TGlyphClassTestFont::Names(*unique), (std::vector<std::u16string>{u"c", u"b", u"a"}));
}

TEST(GlyphClassReferenceList, ReferenceCountingPassesOverEmptyPositions) {
    TGlyphClassTestFont f({u"a"});
    TGlyphClass* a = f.NewClass(u"A", {u"a"});
    TGlyphClassReferenceList list(f.FeatureSet.get());
    list.Add(a);
    list.Add(nullptr);
    list.Add(a);
    // Starts the count from zero, so the numbers below show just what the next calls add.
    list.ClearReferences();
    EXPECT_EQ(a->RefCount(), 0);
    list.ReferenceItems();
    // References are counted per entry, not per distinct class: a stands in the list twice.
    EXPECT_EQ(a->RefCount(), 2);
    list.ReferenceClasses(true);
    EXPECT_EQ(a->RefCount(), 4);
    // The count drops from 4 to 0 with two entries for the class, so clearing resets it instead of
    // taking off one per entry.
    list.ClearReferences();
    EXPECT_EQ(a->RefCount(), 0);
}

TEST(GlyphClassReferenceList, ProjectFormHoldsClassNumbers) {
    TGlyphClassTestFont f({u"a", u"b"});
    TGlyphClass* first = f.ListedClass(u"First", {u"a"});
    f.ListedClass(u"Second", {u"b"});
    TGlyphClass* third = f.ListedClass(u"Third", {u"a", u"b"});
    TGlyphClassReferenceList list(f.FeatureSet.get());
    for (TGlyphClass* c : {third, first, third, f.Class0()}) {
        list.Add(c);
    }
    TMemoryStream stream;
    list.SaveToProjectStream(stream);
    // The entry count comes first, then a class number per entry: Third is 2, First is 0, and
    // class0 is written as -1.
    EXPECT_EQ(stream.ToBytes(), Int32Bytes({4, 2, 0, 2, -1}));

    TGlyphClassReferenceList read(f.FeatureSet.get());
    // This entry must be gone after the load, which replaces the contents instead of appending to
    // them.
    read.Add(first);
    stream.SetPosition(0);
    read.LoadFromProjectStream(stream, 12);
    EXPECT_EQ(Entries(read), Entries(list));

    TGlyphClassReferenceList empty(f.FeatureSet.get());
    TMemoryStream emptyStream;
    empty.SaveToProjectStream(emptyStream);
    EXPECT_EQ(emptyStream.ToBytes(), Int32Bytes({0}));
}

TEST(GlyphClassReferenceList, BadProjectRecordsRaiseClearErrors) {
    TGlyphClassTestFont f({u"a"});
    f.ListedClass(u"Only", {u"a"});
    struct TCase {
        std::vector<uint8_t> Bytes;
        bool ReadError; // else the class list's index error
    };
    // One class is listed, so 0 is its sole valid number: 1 is past the end, and -2 is refused
    // although -1 means class0. In the last two records the count promises more numbers than
    // follow, which ends in a read error, even for the huge count.
    const std::vector<TCase> cases = {
        {Int32Bytes({1, 1}), false},
        {Int32Bytes({2, 0, -2}), false},
        {Int32Bytes({0x7fffffff, 0}), true},
        {Int32Bytes({3, 0, 0}), true},
    };
    for (const TCase& testCase : cases) {
        TGlyphClassReferenceList list(f.FeatureSet.get());
        TMemoryStream stream;
        LoadReferenceBytes(stream, testCase.Bytes);
        if (testCase.ReadError) {
            EXPECT_THROW(list.LoadFromProjectStream(stream, 12), EReadError);
        } else {
            EXPECT_THROW(list.LoadFromProjectStream(stream, 12), EArgumentOutOfRangeException);
        }
    }

    TGlyphClassReferenceList withHole(f.FeatureSet.get());
    withHole.Add(f.FeatureSet->GlyphClasses()->Items(0));
    withHole.Add(nullptr);
    TMemoryStream stream;
    // The first entry could be stored but the null has no class number. The list has to be checked
    // before the count is written, or the stream would be left with half a record.
    EXPECT_THROW(withHole.SaveToProjectStream(stream), Exception);
    EXPECT_EQ(stream.Size(), 0) << "nothing is written for a list that cannot be stored";
}

TEST(GlyphClassReferenceList, UndoFormRestoresTheEntriesOfDeletedClasses) {
    TGlyphClassTestFont f({u"a", u"b"});
    TGlyphClass* gone = f.ListedClass(u"Gone", {u"a"});
    TGlyphClass* stays = f.ListedClass(u"Stays", {u"b"});
    f.MarkPending({u"a"});
    gone->CalculateClassDeletionFlags();
    TGlyphClassReferenceList list(f.FeatureSet.get());
    for (TGlyphClass* c : {gone, stays, static_cast<TGlyphClass*>(nullptr), gone}) {
        list.Add(c);
    }
    TMemoryStream stream;
    list.SaveToUndoStream(stream);
    // Two records follow the count, each a position and a class number: class 0 at position 0 and
    // again at position 3. Entries that are not marked for deletion are not written.
    EXPECT_EQ(stream.ToBytes(), Int32Bytes({2, 0, 0, 3, 0}));
    list.DeleteMarkedGlyphs();
    ASSERT_EQ(Entries(list), (std::vector<TGlyphClass*>{stays, nullptr}));
    stream.SetPosition(0);
    // Records are inserted in ascending order at their original positions. From stays, null the
    // first insertion gives gone, stays, null, and only then is position 3 a valid place to
    // insert.
    list.LoadFromUndoStream(stream);
    EXPECT_EQ(Entries(list), (std::vector<TGlyphClass*>{gone, stays, nullptr, gone}));

    TGlyphClassReferenceList class0(f.FeatureSet.get());
    TMemoryStream class0Stream;
    LoadReferenceBytes(class0Stream, Int32Bytes({1, 0, -1}));
    class0.LoadFromUndoStream(class0Stream);
    EXPECT_EQ(Entries(class0), (std::vector<TGlyphClass*>{f.Class0()}));

    TMemoryStream emptyStream;
    LoadReferenceBytes(emptyStream, Int32Bytes({0}));
    // An undo record adds to the list, so a count of zero leaves the entry from the previous load
    // in place.
    class0.LoadFromUndoStream(emptyStream);
    EXPECT_EQ(class0.Count(), 1);
}

TEST(GlyphClassReferenceList, BadUndoRecordsRaiseAndKeepWhatWasInserted) {
    TGlyphClassTestFont f({u"a"});
    TGlyphClass* only = f.ListedClass(u"Only", {u"a"});
    struct TCase {
        std::vector<uint8_t> Bytes;
        const char16_t* Message; // nullptr: the class list's index error; empty: a read error
        int32_t CountAfter;
    };
    // In the first two cases a good record precedes the bad one, and its entry stays in the list:
    // position 5 is out of bounds for one entry, and number 2 for one class. Number 1, equal to
    // the class count, gives the index error instead of the record's message. At eight bytes a
    // record, 0x20000000 records take 2^32 bytes, which would be 0 in 32 bits; the read error
    // comes before even the one complete record is inserted.
    const std::vector<TCase> cases = {
        {Int32Bytes({2, 0, 0, 5, 0}), u"Undo/Redo stream error: Group index out of bounds (5)", 1},
        {Int32Bytes({2, 0, 0, 0, 2}), u"Undo/Redo stream error: GroupId out of bounds (2)", 1},
        {Int32Bytes({1, 0, 1}), nullptr, 0},
        {Int32Bytes({1, 0, -2}), nullptr, 0},
        {Int32Bytes({1, -1, 0}), nullptr, 0},
        {Int32Bytes({0x20000000, 0, 0}), u"", 0},
    };
    for (const TCase& testCase : cases) {
        TGlyphClassReferenceList list(f.FeatureSet.get());
        TMemoryStream stream;
        LoadReferenceBytes(stream, testCase.Bytes);
        if (testCase.Message == nullptr) {
            EXPECT_THROW(list.LoadFromUndoStream(stream), EArgumentOutOfRangeException);
        } else if (*testCase.Message == 0) {
            EXPECT_THROW(list.LoadFromUndoStream(stream), EReadError);
        } else {
            // The message has to be compared, which EXPECT_THROW cannot do. Handlers are tried in
            // order, so the index error is picked out ahead of the general one.
            try {
                list.LoadFromUndoStream(stream);
                ADD_FAILURE() << "no error";
            } catch (const EArgumentOutOfRangeException&) {
                ADD_FAILURE() << "the list's error instead of the record's";
            } catch (const Exception& e) {
                EXPECT_EQ(e.Message(), testCase.Message);
            }
        }
        EXPECT_EQ(list.Count(), testCase.CountAfter);
        if (testCase.CountAfter > 0) {
            EXPECT_EQ(list.Items(0), only);
        }
    }
}

TEST(GlyphClassReferenceList, AssignQM14TranslatesClassNumbersIntoThisFeatureSet) {
    TGlyphClassTestFont source({u"a", u"b"});
    TGlyphClassTestFont target({u"a", u"b"});
    TGlyphClass* sourceFirst = source.ListedClass(u"First", {u"a"});
    TGlyphClass* sourceSecond = source.ListedClass(u"Second", {u"b"});
    TGlyphClass* targetFirst = target.ListedClass(u"First", {u"a"});
    TGlyphClass* targetSecond = target.ListedClass(u"Second", {u"b"});
    TGlyphClassReferenceList from(source.FeatureSet.get());
    for (TGlyphClass* c : {sourceSecond, source.Class0(), static_cast<TGlyphClass*>(nullptr), sourceFirst}) {
        from.Add(c);
    }
    TGlyphClassReferenceList to(target.FeatureSet.get());
    to.Add(targetFirst);
    // Entries are pointers into the source feature set, so copying them would tie this list to the
    // wrong classes. Both sets list First and Second in the same order, so number 1 leads to
    // targetSecond and 0 to targetFirst; class0 becomes the target's own, null stays null, and the
    // earlier entry is replaced.
    to.AssignQM14(&from);
    EXPECT_EQ(Entries(to), (std::vector<TGlyphClass*>{targetSecond, target.Class0(), nullptr, targetFirst}));
}

} // namespace
} // namespace QM_UNITY_ID
