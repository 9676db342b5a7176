// The anchor class of each mark class of a mark attachment subtable: the first pair decides, the
// project form of every version and the undo form of pairs whose class is deleted.

#include "layout/model/mark_anchor_pairs.h"

#include "fontdata/streams/font_streams.h"
#include "rtl/streams.h"

#include "layout/mark_anchor_test_font.h"

#include <gtest/gtest.h>

#include <string>

namespace qm {
namespace QM_UNITY_ID {
namespace {

using testing::TMarkAnchorTestFont;

// Shared setup for every test here. Creation order fixes the indexes the stream tests rely on:
// anchor classes top 0 and bottom 1, mark classes acute 0 and grave 1. Glyph 2 belongs to both
// mark classes, so a lookup by glyph has two candidates, and glyph 0 belongs to neither.
struct MarkPairsFont : TMarkAnchorTestFont {
    MarkPairsFont() : TMarkAnchorTestFont(4) {
        top = AnchorClass(u"top");
        bottom = AnchorClass(u"bottom");
        acute = Class(u"acute", {1, 2});
        grave = Class(u"grave", {2, 3});
        Classes().RebuildIds();
    }
    TAnchorClass* top = nullptr;
    TAnchorClass* bottom = nullptr;
    TGlyphClass* acute = nullptr;
    TGlyphClass* grave = nullptr;
    // Built from the base's feature set before the constructor body runs, so it starts empty and
    // each test adds its own pairs. The order in which they are added matters to the results.
    TMarkBaseSetAnchorPairList pairs{FeatureSet()};
};

TEST(MarkBaseSetAnchorPairList, TheFirstPairOfAGlyphOrClassDecides) {
    MarkPairsFont f;
    f.pairs.ForceAnchor(f.acute, f.top);
    f.pairs.ForceAnchor(f.grave, f.bottom);
    // Glyph 2 is in both classes: the first pair gives its anchor class.
    EXPECT_EQ(f.pairs.AnchorClassByGlyph(f.Glyph(2)), f.top);
    EXPECT_EQ(f.pairs.AnchorClassByGlyph(f.Glyph(3)), f.bottom);
    EXPECT_EQ(f.pairs.AnchorClassByGlyph(f.Glyph(0)), nullptr);

    // A second pair of the same class is appended; finding and updating act on the first.
    f.pairs.ForceAnchor(f.acute, f.bottom);
    // The list is now acute/top, grave/bottom, acute/bottom.
    ASSERT_EQ(f.pairs.Count(), 3);
    EXPECT_EQ(f.pairs.FindAnchor(f.acute), f.top);
    EXPECT_TRUE(f.pairs.UpdateAnchor(f.acute, f.Classes().EntryExitClass()));
    EXPECT_EQ(f.pairs.Items(0)->AnchorClass(), f.Classes().EntryExitClass());
    EXPECT_EQ(f.pairs.Items(2)->AnchorClass(), f.bottom);
    EXPECT_TRUE(f.pairs.Items(1)->Matches(f.pairs.Items(1)));
    // Same mark class but different anchor classes, so the two pairs do not match.
    EXPECT_FALSE(f.pairs.Items(0)->Matches(f.pairs.Items(2)));

    // Each call takes out one pair, the first of that class, and hands back its anchor class. The
    // first call uncovers acute/bottom, the second removes that too, and the third finds nothing
    // and returns false. Only the grave pair is left.
    TAnchorClass* removed = nullptr;
    EXPECT_TRUE(f.pairs.RemoveByMark(f.acute, removed));
    EXPECT_EQ(removed, f.Classes().EntryExitClass());
    EXPECT_EQ(f.pairs.FindAnchor(f.acute), f.bottom);
    EXPECT_TRUE(f.pairs.RemoveByMark(f.acute, removed));
    EXPECT_FALSE(f.pairs.RemoveByMark(f.acute, removed));
    EXPECT_FALSE(f.pairs.UpdateAnchor(f.acute, f.top));
    EXPECT_EQ(f.pairs.FindAnchor(f.acute), nullptr);
    EXPECT_EQ(f.pairs.Count(), 1);
}

TEST(MarkBaseSetAnchorPairList, ReadsEveryProjectVersion) {
    MarkPairsFont f;
    f.pairs.ForceAnchor(f.grave, f.bottom);
    f.pairs.ForceAnchor(f.acute, f.Classes().EntryExitClass());
    TMemoryStream stream;
    f.pairs.SaveToProjectStream(stream);
    stream.SetPosition(0);
    // The form is a pair count, then for each pair the mark class index and the anchor class
    // index, in list order.
    EXPECT_EQ(StreamReadInteger(stream), 2);
    EXPECT_EQ(StreamReadInteger(stream), 1);  // grave
    EXPECT_EQ(StreamReadInteger(stream), 1);  // bottom
    EXPECT_EQ(StreamReadInteger(stream), 0);  // acute
    EXPECT_EQ(StreamReadInteger(stream), -1); // the cursive class

    stream.SetPosition(0);
    TMarkBaseSetAnchorPairList read(f.FeatureSet());
    read.LoadFromProjectStream(stream, 12);
    ASSERT_EQ(read.Count(), 2);
    EXPECT_TRUE(read.Items(0)->Matches(f.pairs.Items(0)));
    EXPECT_TRUE(read.Items(1)->Matches(f.pairs.Items(1)));

    // Up to version 10 the anchor value is the index plus 1, so 0 is the cursive class; version 2 has
    // one more value before each pair.
    struct Case {
        int32_t version;
        std::vector<int32_t> values;
        TAnchorClass* anchorClass;
    };
    // Traced: version 10 with anchor value 0 gives index -1, the cursive class, and value 2 gives
    // index 1, bottom. In version 2 the 77 is skipped, then class 0 and value 1 give acute and
    // top. Version 11 stores the index itself, so 0 is top.
    for (const Case& c : {Case{10, {1, 0, 0}, f.Classes().EntryExitClass()}, Case{10, {1, 0, 2}, f.bottom},
                          Case{2, {1, 77, 0, 1}, f.top}, Case{11, {1, 0, 0}, f.top}}) {
        TMemoryStream old;
        for (int32_t value : c.values) {
            StreamWriteInteger(old, value);
        }
        old.SetPosition(0);
        read.LoadFromProjectStream(old, c.version);
        // The same list is read into each time, so a count of 1 also shows that loading replaces
        // the earlier pairs.
        ASSERT_EQ(read.Count(), 1) << c.version;
        EXPECT_EQ(read.Items(0)->MarkClass(), f.acute) << c.version;
        EXPECT_EQ(read.Items(0)->AnchorClass(), c.anchorClass) << c.version;
    }

    // Counts beyond the bytes and unknown anchor classes raise.
    for (const std::vector<int32_t>& bad : {std::vector<int32_t>{5, 0, 0}, std::vector<int32_t>{1, 0, 9}}) {
        TMemoryStream stream2;
        for (int32_t value : bad) {
            StreamWriteInteger(stream2, value);
        }
        stream2.SetPosition(0);
        EXPECT_THROW(read.LoadFromProjectStream(stream2, 12), Exception);
    }
}

TEST(MarkBaseSetAnchorPairList, UndoKeepsThePairsOfDeletedClasses) {
    MarkPairsFont f;
    f.pairs.ForceAnchor(f.acute, f.top);
    f.pairs.ForceAnchor(f.grave, f.bottom);
    f.pairs.ForceAnchor(f.acute, f.bottom);
    // The flag has to be set before saving, since it selects the pairs that the undo stream keeps
    // and that DeleteMarkedItems then drops: here positions 0 and 2.
    f.acute->SetFlags(TGlyphClassFlags{TGlyphClassFlag::kgfMarkedForDeletion});
    TMemoryStream undo;
    f.pairs.SaveToUndoStream(undo);
    f.pairs.DeleteMarkedItems();
    ASSERT_EQ(f.pairs.Count(), 1);
    undo.SetPosition(0);
    // The saved pairs go back among the survivors at their old positions: acute/top at 0 pushes
    // grave to 1, then acute/bottom lands at 2.
    f.pairs.LoadFromUndoStream(undo);
    ASSERT_EQ(f.pairs.Count(), 3);
    EXPECT_EQ(f.pairs.Items(0)->MarkClass(), f.acute);
    EXPECT_EQ(f.pairs.Items(0)->AnchorClass(), f.top);
    EXPECT_EQ(f.pairs.Items(1)->MarkClass(), f.grave);
    EXPECT_EQ(f.pairs.Items(2)->AnchorClass(), f.bottom);

    // An index past the pairs there are.
    TMemoryStream bad;
    // The list holds three pairs at this point, so index 4 lies beyond even the position just
    // after the last one.
    for (int32_t value : {1, 4, 0, 0}) {
        StreamWriteInteger(bad, value);
    }
    bad.SetPosition(0);
    try {
        f.pairs.LoadFromUndoStream(bad);
        // Without this line the test would pass silently if nothing were thrown.
        ADD_FAILURE() << "index 4 was accepted";
    } catch (const Exception& e) {
        EXPECT_EQ(std::string(e.what()), "Undo/Redo stream error: Anchor Pair index out of bounds (4)");
    }
}

TEST(MarkBaseSetAnchorPairList, AssignsByClassIndexAndAnchorName) {
    MarkPairsFont f;
    f.pairs.ForceAnchor(f.grave, f.bottom);
    f.pairs.ForceAnchor(f.acute, f.Classes().EntryExitClass());
    // A second font with the same class order and anchor names but its own objects. The pointers
    // expected below are therefore those of g, which shows that the pairs are mapped to the
    // target's classes and not shared with f.
    MarkPairsFont g;
    TMarkBaseSetAnchorPairList copy(g.FeatureSet());
    // This pair must be gone after the assignment, which leaves just the two from the source, in
    // the source's order.
    copy.ForceAnchor(g.acute, g.top);
    copy.AssignQM14(f.pairs);
    ASSERT_EQ(copy.Count(), 2);
    EXPECT_EQ(copy.Items(0)->MarkClass(), g.grave);
    EXPECT_EQ(copy.Items(0)->AnchorClass(), g.bottom);
    EXPECT_EQ(copy.Items(1)->MarkClass(), g.acute);
    EXPECT_EQ(copy.Items(1)->AnchorClass(), g.Classes().EntryExitClass());
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
