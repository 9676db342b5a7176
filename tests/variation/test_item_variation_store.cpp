// The item variation store's data model: data subtables appended by outer index, and Clear emptying
// regions, subtables and queued entries alike.
#include "variation/item_variation_store.h"

#include <gtest/gtest.h>

#include <memory>

namespace qm {
namespace QM_UNITY_ID {
namespace {

TEST(ItemVariationStore, SubtablesAreAppendedAndClearEmptiesEverything) {
    TItemVariationStore store;
    EXPECT_TRUE(store.IsEmpty());
    TItemVariationDataSubtable* first = store.AddDataSubtable();
    TItemVariationDataSubtable* second = store.AddDataSubtable();
    ASSERT_EQ(store.fItemVariationDataSubtables.Count(), 2);
    EXPECT_EQ(store.fItemVariationDataSubtables.Items(0), first);
    EXPECT_EQ(store.fItemVariationDataSubtables.Items(1), second);
    // A subtable without rows or regions is already enough to make the store non-empty.
    EXPECT_FALSE(store.IsEmpty());
    EXPECT_EQ(first->fOptimizedSubtableSize, 0);
    first->RegionIndexes.Add(0);
    first->DeltaSets.Add(std::make_unique<TDeltaSet>());
    // The row gets one delta for the one region column added above.
    first->DeltaSets.Items(0)->Add(-12);
    store.fVariationRegionList.Add(std::make_unique<TVariationRegion>());
    // One region makes index 0 valid and index 1 the first invalid one.
    EXPECT_TRUE(store.fVariationRegionList.ValidIndex(0));
    EXPECT_FALSE(store.fVariationRegionList.ValidIndex(1));
    store.CollectVariation(std::make_unique<TItemVariationOptimizeEntry>());
    // A null entry is dropped instead of queued, which is why the count below stays at 1.
    store.CollectVariation(nullptr);
    EXPECT_EQ(store.fItemVariationOptimizeEntries.Count(), 1);

    store.Clear();
    EXPECT_TRUE(store.IsEmpty());
    EXPECT_EQ(store.fVariationRegionList.Count(), 0);
    EXPECT_EQ(store.fItemVariationOptimizeEntries.Count(), 0);
    // The subtable list has lost even its first index, so the pointers taken at the top are not
    // used after Clear.
    EXPECT_FALSE(store.fItemVariationDataSubtables.ValidIndex(0));
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
