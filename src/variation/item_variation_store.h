#pragma once
// TItemVariationStore: the in-memory form of an OpenType ItemVariationStore. Every item is a row of
// integer deltas, one per column (a region index); rows that use the same regions live together in one
// data subtable, whose position is the items' outer index (the row's position is the inner index).
//
// Binary form (big-endian, offsets from the store's first byte):
//   uint16 format (1), Offset32 variationRegionListOffset, uint16 itemVariationDataCount,
//   Offset32 itemVariationDataOffsets[count];
//   VariationRegionList: uint16 axisCount, uint16 regionCount, regions of (start, peak, end) F2Dot14 per
//   axis;
//   ItemVariationData: uint16 itemCount, uint16 wordDeltaCount, uint16 regionIndexCount,
//   uint16 regionIndexes[], rows of deltas: the first (wordDeltaCount & 0x7FFF) columns as int16 and the
//   others as int8, or, with the LONG_WORDS flag 0x8000, as int32 and int16.
// The writer puts the region list right after the offsets, then every distinct subtable once; it uses
// LONG_WORDS only for a subtable that holds a delta outside int16. Counts above 65535 raise
// FontException. The readers check every offset and size against the bytes there before reading.
//
// Items are placed one at a time (MergeVariation, for GPOS values and MVAR) or collected and placed
// together with optimisation (CollectVariation and ProcessCollectedEntries, for HVAR and VVAR); the two
// are not mixed in one store.

#include "fontdata/records/font_data_types.h"
#include "foundation/base_object.h"
#include "foundation/integer_list.h"
#include "rtl/lists.h"
#include "variation/base_layers.h"
#include "variation/variation_regions.h"

#include <cstdint>
#include <memory>
#include <unordered_map>

namespace qm {

class TAnchorLayerInterpolator;
class TFontMaster;
class TStream;
class TVariationAxes;

// Subtables hold at most this many rows, columns and regions: the 16-bit counts of the binary form.
constexpr int32_t kMaxItemVariationCount = 65535;

// The regions of a store; position = region index.
class TVariationRegionList : public TObjectList<TVariationRegion> {
public:
    TVariationRegionList() = default;
    bool ValidIndex(int32_t aIndex) const { return aIndex >= 0 && aIndex < Count(); }
    // The first region whose start, peak and end equal aVariationRegion's; -1 when none.
    int32_t FindEqualRegion(const TVariationRegion& aVariationRegion) const;
    // A region list of another axis count reads no region (with a warning).
    void LoadFromStream(TStream& aStream, int32_t aAxesCount);
    // axisCount is the used axes of aVariationAxes (without a list: the peak length of the first region).
    void SaveToStream(TStream& aStream, const TVariationAxes* aVariationAxes) const;
};

// One row: a delta per column of its data subtable.
class TDeltaSet : public TIntegerList {
public:
    TDeltaSet() = default;
    // 1 + the last position holding a delta outside -128 .. 127; 0 when there is none.
    int32_t CalcShortDeltaCount() const;
    // Project stream: big-endian int32 count and deltas.
    void LoadFromStreamQM13(TStream& aStream);
};

class TDeltaSets : public TObjectList<TDeltaSet> {
public:
    TDeltaSets() = default;
    // Appends deep copies of aOther's rows (not cleared first).
    void Assign(const TDeltaSets& aOther);
    bool Matches(const TDeltaSets& aOther) const;
    // The word-column count: 1 + the last column where a row leaves -128 .. 127.
    int32_t CalcShortDeltaCount() const;
    // The long-word column count: 1 + the last column where a row leaves int16.
    int32_t CalcLongDeltaCount() const;
    bool IndexFitsInINT8(int32_t aIndex) const;
    void InsertZero(int32_t aIndex);
    bool AllZero() const;
    bool ValidIndex(int32_t aIndex) const { return aIndex >= 0 && aIndex < Count(); }
    // The number of columns in which some row leaves -128 .. 127.
    int32_t CalcOptimizedShortDeltaCount() const;
    // No row yet, or aDeltaSet needs 16 bits in exactly the columns where the first row does.
    bool AddDeltaSetMaintainsOptimizedShortDeltaCount(const TDeltaSet& aDeltaSet) const;
};

class TItemVariationDataSubtable : public TObjectEx {
    QM_CLASS(TItemVariationDataSubtable, TObjectEx)
public:
    TItemVariationDataSubtable() = default;
    TItemVariationDataSubtable(const TItemVariationDataSubtable&) = delete;
    TItemVariationDataSubtable& operator=(const TItemVariationDataSubtable&) = delete;
    ~TItemVariationDataSubtable() override;

    TDeltaSet* AddDeltaSet();
    // Clear, then the region indexes and deep copies of the rows.
    void Assign(const TItemVariationDataSubtable& aSource);
    void Clear();
    // The first row equal to aSet item by item; -1 when none. Found through a hash of the rows.
    int32_t FindEqualSet(const TDeltaSet& aSet) const;
    // Forgets the rows' hash; called by everything that changes rows in place.
    void InvalidateRowIndex() const;
    bool Same(const TItemVariationDataSubtable& aOther) const;
    void LoadFromStream(TStream& aStream);
    void SaveToStream(TStream& aStream) const;
    void DumpToLog() const {}

    // The size written once 8-bit columns come last; cached (0: not computed).
    int32_t OptimizedSubtableSize();
    void CalcOptimizedSubtableSize();
    // Takes aOther's rows when its columns occur within this subtable's in the same order (they gain
    // zero deltas for the columns they lack). False, and nothing changed, otherwise.
    bool Merge(const TItemVariationDataSubtable& aOther);
    // Moves every column whose deltas fit 8 bits to the end, keeping the order within both kinds.
    void Optimize();

    // The size in bytes once its 8-bit columns are moved last; 0 until computed.
    int32_t fOptimizedSubtableSize = 0;
    // The columns, in order.
    TIntegerList RegionIndexes;
    // The rows, in inner-index order; each has as many deltas as RegionIndexes has entries.
    TDeltaSets DeltaSets;

private:
    mutable std::unordered_multimap<uint64_t, int32_t> fRowIndex;
    mutable int32_t fIndexedRows = 0;
};

class TItemVariationDataSubtables : public TObjectList<TItemVariationDataSubtable> {
public:
    TItemVariationDataSubtables() = default;
    bool ValidIndex(int32_t aIndex) const { return aIndex >= 0 && aIndex < Count(); }
    // The first subtable with aOther's columns whose word-column count halved equals aOther's halved,
    // and that has room for another row; -1 when none.
    int32_t FindOptimalOuterIndex(const TItemVariationDataSubtable& aOther) const;
    int32_t FindEqualRegion(const TIntegerList& aRegionIndexes) const;
    int32_t FindEqualSubtable(const TItemVariationDataSubtable& aOther, int32_t aIndexStart,
                              int32_t aIndexEnd) const;
};

// An item queued for the collected placement of many items.
class TItemVariationOptimizeEntry : public TObjectEx {
    QM_CLASS(TItemVariationOptimizeEntry, TObjectEx)
public:
    TItemVariationOptimizeEntry() = default;
    ~TItemVariationOptimizeEntry() override;

    // aRegionIndex is held and its delta leaves -128 .. 127.
    bool NeedsWordForRegion(int32_t aRegionIndex) const;
    // Moves the region and its delta to the front, the others shifting back.
    void MoveRegionToFront(int32_t aRegionIndex);

    TIntegerList fRegionIndexes;
    TDeltaSet fDeltaSet;
    TVarValueRecord fValueRecord;
    // The row the entry was placed in (not owned).
    TDeltaSet* fConnectedDeltaSet = nullptr;
};

class TItemVariationOptimizeEntries : public TObjectList<TItemVariationOptimizeEntry> {
public:
    TItemVariationOptimizeEntries() = default;
};

// An MVAR value record: the metric's tag with its store indexes.
class TMVValueRecord : public TVarValueRecord {
    QM_CLASS(TMVValueRecord, TVarValueRecord)
public:
    TTag valueTag;
};

class TMVValueRecords : public TObjectList<TMVValueRecord> {
public:
    // Ascending by tag, the first character most significant.
    void SortByTag();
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
    // The index of an equal region, a copy appended when there is none.
    int32_t ForceRegion(const TVariationRegion& aVariationRegion);
    // Places the scratch subtable's single row (its regions with non-zero deltas) and sets the record's
    // indexes; 0xFFFF/0xFFFF when nothing varies.
    void MergeVariation(const TItemVariationDataSubtable& aItemVariationDataSubtable,
                        TVarValueRecord& aValueRecord);
    // Places the x (aX) or y deltas of one anchor slot that the interpolator's headers hold, each header
    // a region; null, and nothing added, when no header moves that coordinate.
    std::unique_ptr<TVarValueRecord> StoreAnchorVar(const TAnchorLayerInterpolator& aInterpolator,
                                                    int32_t aComponentIndex, bool aX);
    // Takes over the entry, queued for the collected placement.
    void CollectVariation(std::unique_ptr<TItemVariationOptimizeEntry> aItemVariationOptimizeEntry);
    // Places every queued entry, merges and optimises the subtables, and resolves the entries' records.
    void ProcessCollectedEntries();

    // The delta of a stored row at aTuple, rounded (ties to even) and saturated to the 32-bit range;
    // 0 for 0xFFFF/0xFFFF and indexes outside the store.
    int32_t GetDelta(const TVarTuple& aTuple, int32_t aDeltaOuter, int32_t aDeltaInner) const;
    // The blend of aDeltaSet over subtable aDeltaOuter's regions at aTuple, rounded and saturated.
    int32_t GetCFF2Delta(const TVarTuple& aTuple, int32_t aDeltaOuter, const TDeltaSet& aDeltaSet) const;
    // Adds the record's delta at the master's location to the master's metric.
    void Apply(TFontMaster* aFontMaster, const TMVValueRecord& aValueRecord) const;
    void AllTuples(TVarTupleRefs& aVarTupleList);
    void ApplicableTuples(int32_t aDeltaOuter, TVarTupleRefs& aVarTupleList);

    void LoadFromStream(TStream& aStream, int32_t aAxesCount);
    void SaveToStream(TStream& aStream, const TVariationAxes* aVariationAxes) const;
    void LogStore() const;
    void LogDeltas() const {}

    TVariationRegionList fVariationRegionList;
    TItemVariationDataSubtables fItemVariationDataSubtables;
    TItemVariationOptimizeEntries fItemVariationOptimizeEntries;

private:
    void OrderCollectedEntries();
    void PlaceCollectedEntry(TItemVariationOptimizeEntry& aEntry);
    void ResolveValueRecords();
};

} // namespace qm
