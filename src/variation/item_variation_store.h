#pragma once
// TItemVariationStore: the in-memory form of an OpenType ItemVariationStore. Every item is a row of
// integer deltas, one per column (a region index); rows that use the same regions live together in one
// data subtable, whose position is the items' outer index (the row's position is the inner index).
//
// This is the store's data model with the operations the font container needs (emptying it); the
// binary form, delta evaluation and the placement of items join it with the writers that fill it.

#include "foundation/base_object.h"
#include "foundation/integer_list.h"
#include "rtl/lists.h"
#include "variation/variation_regions.h"

#include <cstdint>

namespace qm {

// The regions of a store; position = region index.
class TVariationRegionList : public TObjectList<TVariationRegion> {
public:
    TVariationRegionList() = default;
    bool ValidIndex(int32_t aIndex) const { return aIndex >= 0 && aIndex < Count(); }
};

// One row: a delta per column of its data subtable.
class TDeltaSet : public TIntegerList {
public:
    TDeltaSet() = default;
};

class TDeltaSets : public TObjectList<TDeltaSet> {
public:
    TDeltaSets() = default;
};

class TItemVariationDataSubtable : public TObjectEx {
    QM_CLASS(TItemVariationDataSubtable, TObjectEx)
public:
    TItemVariationDataSubtable() = default;
    TItemVariationDataSubtable(const TItemVariationDataSubtable&) = delete;
    TItemVariationDataSubtable& operator=(const TItemVariationDataSubtable&) = delete;
    ~TItemVariationDataSubtable() override;

    int32_t OptimizedSubtableSize() const { return fOptimizedSubtableSize; }

    // The size in bytes once its 8-bit columns are moved last; 0 until computed.
    int32_t fOptimizedSubtableSize = 0;
    // The columns, in order.
    TIntegerList RegionIndexes;
    // The rows, in inner-index order; each has as many deltas as RegionIndexes has entries.
    TDeltaSets DeltaSets;
};

class TItemVariationDataSubtables : public TObjectList<TItemVariationDataSubtable> {
public:
    TItemVariationDataSubtables() = default;
    bool ValidIndex(int32_t aIndex) const { return aIndex >= 0 && aIndex < Count(); }
};

// An item queued for the collected placement of many items.
class TItemVariationOptimizeEntry : public TObjectEx {
    QM_CLASS(TItemVariationOptimizeEntry, TObjectEx)
public:
    TItemVariationOptimizeEntry() = default;
    ~TItemVariationOptimizeEntry() override;
};

class TItemVariationOptimizeEntries : public TObjectList<TItemVariationOptimizeEntry> {
public:
    TItemVariationOptimizeEntries() = default;
};

class TItemVariationStore : public TObjectEx {
    QM_CLASS(TItemVariationStore, TObjectEx)
public:
    TItemVariationStore();
    TItemVariationStore(const TItemVariationStore&) = delete;
    TItemVariationStore& operator=(const TItemVariationStore&) = delete;
    ~TItemVariationStore() override;

    // Empties the regions, the data subtables and the queued entries.
    void Clear();
    // No data subtable.
    bool IsEmpty() const { return fItemVariationDataSubtables.Count() == 0; }
    // A new empty data subtable appended; its outer index is the count before.
    TItemVariationDataSubtable* AddDataSubtable();
    // Takes over the entry, queued for the collected placement.
    void CollectVariation(std::unique_ptr<TItemVariationOptimizeEntry> aItemVariationOptimizeEntry);

    TVariationRegionList fVariationRegionList;
    TItemVariationDataSubtables fItemVariationDataSubtables;
    TItemVariationOptimizeEntries fItemVariationOptimizeEntries;
};

} // namespace qm
