// The glyph lists: the identity-keyed glyph list of the font and its events, the glyph selection by
// index with its stream form, and the default-master sorts of the reference list.
#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontcontainer/glyph_container_list.h"
#include "fontcontainer/glyph_lists.h"
#include "outline/glyph_layers.h"
#include "outline/outline_metrics.h"
#include "rtl/exceptions.h"
#include "rtl/streams.h"
#include "variation/font_masters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace qm {
namespace QM_UNITY_ID {
namespace {

std::vector<int32_t> SelectionItems(const TSelectedGlyphList& aList) {
    return aList.IntegerList().Vector();
}

// Writes the low byte first on any host, so 2 becomes 02 00 00 00. The cast to unsigned keeps the
// shifts well defined for negative values.
std::vector<uint8_t> Int32LE(std::initializer_list<int32_t> values) {
    std::vector<uint8_t> bytes;
    for (int32_t v : values) {
        const uint32_t u = static_cast<uint32_t>(v);
        for (int shift = 0; shift < 32; shift += 8) {
            bytes.push_back(static_cast<uint8_t>(u >> shift));
        }
    }
    return bytes;
}

// Rewinds after writing, because the position is then at the end and loading reads from the
// current position.
void FillStream(TMemoryStream& aStream, const std::vector<uint8_t>& aBytes) {
    aStream.Clear();
    aStream.WriteBuffer(aBytes.data(), static_cast<int64_t>(aBytes.size()));
    aStream.SetPosition(0);
}

// ---- TGlyphListEx

TEST(GlyphListEx, AddUniqueKeepsOneEntryPerGlyph) {
    // The list must not own its entries here: a and b are local objects, and freeing them through
    // the list would be an error.
    TGlyphListEx list(false);
    TGlyphContainer a(u"a"), b(u"b");
    EXPECT_TRUE(list.AddUnique(&a));
    EXPECT_FALSE(list.AddUnique(&a));
    EXPECT_TRUE(list.AddUnique(&b));
    EXPECT_FALSE(list.AddUnique(&b));
    EXPECT_EQ(list.Count(), 2);
    EXPECT_TRUE(list.Sorted());
    EXPECT_TRUE(list.ExistsEx(&a));
    EXPECT_TRUE(list.ExistsEx(&b));
}

TEST(GlyphListEx, ASearchSortsAListFilledByAppendsIntoKeyOrder) {
    // Declared before the list, so the glyphs are destroyed after the list that points to them.
    std::vector<std::unique_ptr<TGlyphContainer>> glyphs;
    TGlyphListEx list(false);
    for (int i = 0; i < 40; ++i) {
        glyphs.push_back(std::make_unique<TGlyphContainer>());
        list.Add(glyphs.back().get());
    }
    TGlyphContainer stranger;
    EXPECT_FALSE(list.Sorted());
    int32_t index = -1;
    // Even a search that fails has to sort first, so Find changes the order of the entries, and
    // positions taken before it may no longer fit.
    EXPECT_FALSE(list.Find(&stranger, index));
    EXPECT_TRUE(list.Sorted());
    EXPECT_TRUE(std::is_sorted(list.begin(), list.end(), [](TGlyphContainer* x, TGlyphContainer* y) {
        return TGlyphListEx::GetKey(x) < TGlyphListEx::GetKey(y);
    }));
    // The insertion position of a glyph not listed.
    EXPECT_EQ(index, static_cast<int32_t>(std::count_if(list.begin(), list.end(), [&](TGlyphContainer* g) {
                  return TGlyphListEx::GetKey(g) < TGlyphListEx::GetKey(&stranger);
              })));
    for (const auto& glyph : glyphs) {
        ASSERT_TRUE(list.Find(glyph.get(), index));
        EXPECT_EQ(list.Items(index), glyph.get());
    }
    // An append makes the order unknown again; the next search restores it.
    list.Add(&stranger);
    EXPECT_FALSE(list.Sorted());
    EXPECT_TRUE(list.ExistsEx(&stranger));
    EXPECT_TRUE(list.Sorted());
}

TEST(GlyphListEx, AnEmptyListFindsNothingAtZero) {
    TGlyphListEx list(false);
    TGlyphContainer a;
    // Starts at a value that cannot be right, which shows that Find writes the index on a miss
    // too.
    int32_t index = 7;
    EXPECT_FALSE(list.Find(&a, index));
    EXPECT_EQ(index, 0);
}

TEST(GlyphListEx, OwnershipIsChosenAtCreation) {
    // A non-owning list (an event's glyphs) leaves its glyphs alone; an owning one frees them.
    auto glyph = std::make_unique<TGlyphContainer>(u"kept");
    {
        TGlyphListEx events(false);
        events.Add(glyph.get());
        // Covers both ways an entry can go: deleted here, and still listed when the list is
        // destroyed at the end of the block.
        events.Delete(0);
        events.Add(glyph.get());
    }
    EXPECT_EQ(glyph->Name(), u"kept");
    TGlyphListEx owning(true);
    // Ownership passes to the list with the move, and the local pointer is null afterwards.
    owning.Add(std::move(glyph));
    owning.Delete(0); // frees it; sanitizers catch a double free or a leak
    EXPECT_EQ(owning.Count(), 0);
}

// ---- TSelectedGlyphList

TEST(SelectedGlyphList, SelectingIsASetOperation) {
    TSelectedGlyphList list;
    list.SetSelected(5, true);
    list.SetSelected(5, true);
    EXPECT_EQ(list.Count(), 1);
    list.SetSelected(5, false);
    EXPECT_FALSE(list.GetSelected(5));
    EXPECT_EQ(list.Count(), 0);
    // Deselecting an index that is not selected does nothing and raises nothing.
    list.SetSelected(5, false);
    EXPECT_EQ(list.Count(), 0);
}

TEST(SelectedGlyphList, IndexesStayAscendingAndDeleteLastCutsTheEnd) {
    TSelectedGlyphList list;
    for (int32_t i : {9, 3, 7}) {
        list.SetSelected(i, true);
    }
    EXPECT_EQ(SelectionItems(list), (std::vector<int32_t>{3, 7, 9}));
    EXPECT_EQ(list.GetItems(0), 3);
    EXPECT_EQ(list.GetItems(2), 9);
    EXPECT_THROW(list.GetItems(3), EArgumentOutOfRangeException);
    EXPECT_THROW(list.GetItems(-1), EArgumentOutOfRangeException);
    // The argument is a count, not an index: two entries go from the end of 3, 7, 9.
    list.DeleteLast(2);
    EXPECT_EQ(SelectionItems(list), (std::vector<int32_t>{3}));
    // A count above the number of entries empties the list, and on an empty list the call has no
    // effect.
    list.DeleteLast(5);
    EXPECT_EQ(list.Count(), 0);
    list.DeleteLast(1);
    EXPECT_EQ(list.Count(), 0);
}

TEST(SelectedGlyphList, FindGlyphIndexGivesPositionOrInsertionPlace) {
    TSelectedGlyphList list;
    for (int32_t i : {10, 20, 30}) {
        list.SetSelected(i, true);
    }
    struct Case {
        int32_t Item;
        bool Found;
        int32_t Position;
    };
    // On a miss the position is the number of smaller entries: 15 gives 1 because only 10 lies
    // below it, and 31 gives 3, one past the last entry.
    const Case cases[] = {{5, false, 0}, {10, true, 0}, {15, false, 1}, {30, true, 2}, {31, false, 3}};
    for (const Case& c : cases) {
        int32_t position = -1;
        EXPECT_EQ(list.FindGlyphIndex(c.Item, position), c.Found) << c.Item;
        EXPECT_EQ(position, c.Position) << c.Item;
    }
}

TEST(SelectedGlyphList, SelectSingleExcludeAndAssign) {
    TSelectedGlyphList list;
    for (int32_t i : {1, 2, 3, 4}) {
        list.SetSelected(i, true);
    }
    TSelectedGlyphList other;
    other.SetSelected(2, true);
    other.SetSelected(4, true);
    other.SetSelected(8, true);
    // The 8 is not in the list and is passed over.
    list.Exclude(other);
    EXPECT_EQ(SelectionItems(list), (std::vector<int32_t>{1, 3}));
    // With the list as its own argument, the entries read are the ones being removed, and still
    // none may be left behind.
    list.Exclude(list);
    EXPECT_EQ(list.Count(), 0);

    list.Assign(other);
    EXPECT_EQ(SelectionItems(list), (std::vector<int32_t>{2, 4, 8}));
    list.SelectSingleGlyph(6);
    EXPECT_EQ(SelectionItems(list), (std::vector<int32_t>{6}));
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
}

TEST(SelectedGlyphList, StreamFormAndLoadingReplaces) {
    TSelectedGlyphList list;
    list.SetSelected(7, true);
    list.SetSelected(3, true);
    TMemoryStream stream;
    list.SaveToStream(stream);
    // The form is a count followed by the indexes, each four bytes: 2, then 3 and 7 in ascending
    // order although 7 was selected first.
    EXPECT_EQ(stream.ToBytes(), Int32LE({2, 3, 7}));

    TSelectedGlyphList target;
    target.SetSelected(1, true);
    stream.SetPosition(0);
    target.LoadFromStream(stream);
    EXPECT_EQ(SelectionItems(target), (std::vector<int32_t>{3, 7}));
    // Loading does not look at the order. Even these ascending items leave the flag false, and the
    // sorting is left to the next search.
    EXPECT_FALSE(target.fSorted);

    // A list loaded in any order is searched correctly.
    TMemoryStream unordered;
    FillStream(unordered, Int32LE({3, 9, 1, 5}));
    target.LoadFromStream(unordered);
    // The loaded order is still there at this point, since reading the items does not sort them.
    // The GetSelected calls below do, as the last check shows.
    EXPECT_EQ(SelectionItems(target), (std::vector<int32_t>{9, 1, 5}));
    EXPECT_TRUE(target.GetSelected(1));
    EXPECT_FALSE(target.GetSelected(2));
    EXPECT_EQ(SelectionItems(target), (std::vector<int32_t>{1, 5, 9}));
}

TEST(SelectedGlyphList, AnIndexStoredTwiceIsSelectedOnce) {
    TSelectedGlyphList list;
    TMemoryStream stream;
    FillStream(stream, Int32LE({4, 6, 2, 6, 2}));
    list.LoadFromStream(stream);
    EXPECT_EQ(SelectionItems(list), (std::vector<int32_t>{6, 2}));
    // Of the four stored items the first 6 and the first 2 are kept. If both copies of 6 were
    // kept, removing one would leave the glyph selected.
    list.SetSelected(6, false);
    EXPECT_FALSE(list.GetSelected(6));
}

TEST(SelectedGlyphList, ABadStreamRaisesAndKeepsTheSelection) {
    const std::vector<std::vector<uint8_t>> streams = {
        Int32LE({0x7FFFFFFF, 1}), // a count the stream cannot hold
        Int32LE({3, 1, 2}),       // cut short
        {0x01, 0x00},             // no whole count
    };
    for (const auto& bytes : streams) {
        TSelectedGlyphList list;
        // The entry that must survive. Loading may replace the old items only once the whole
        // stream is known to be readable.
        list.SetSelected(42, true);
        TMemoryStream stream;
        FillStream(stream, bytes);
        EXPECT_THROW(list.LoadFromStream(stream), EReadError);
        EXPECT_EQ(SelectionItems(list), (std::vector<int32_t>{42}));
    }
}

// ---- TGlyphContainerList sorts by the default master's metrics

TEST(GlyphContainerList, SortsByDefaultMasterMetricsWithGlyphsWithoutLayerCountingZero) {
    TFontContainer font;
    TFontMaster* master = font.FontMasters()->AddDefault();
    struct Spec {
        // Advance is not used when HasLayer is false. The 700 of glyph 2 would put it last, while
        // the 0 it counts as puts it first.
        int32_t Advance;
        bool HasLayer;
    };
    // Equal widths tie-break by glyph index; the glyph without layer counts 0.
    const Spec specs[] = {{500, true}, {300, true}, {700, false}, {300, true}, {100, true}};
    TGlyphContainerList list;
    for (const Spec& s : specs) {
        TGlyphContainer* glyph = font.AddGlyph();
        if (s.HasLayer) {
            glyph->DefaultMetrics()->InitAW(s.Advance);
        } else {
            glyph->Layers()->Clear();
        }
        // Inserting at the front gives the order 4, 3, 2, 1, 0. A sort that merely kept equal
        // entries in place would leave glyph 3 ahead of glyph 1.
        list.Insert(0, glyph);
    }
    ASSERT_NE(master, nullptr);
    list.SortByAdvanceWidth();
    std::vector<int32_t> order;
    for (TGlyphContainer* glyph : list) {
        order.push_back(glyph->GlyphIndex());
    }
    // The widths in this order are 0, 100, 300, 300 and 500.
    EXPECT_EQ(order, (std::vector<int32_t>{2, 4, 1, 3, 0}));
    // Without outlines the side bearings of all glyphs are equal: the glyph index decides.
    list.SortByLSB();
    order.clear();
    for (TGlyphContainer* glyph : list) {
        order.push_back(glyph->GlyphIndex());
    }
    EXPECT_EQ(order, (std::vector<int32_t>{0, 1, 2, 3, 4}));
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
