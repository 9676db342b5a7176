/*
 * Loads, builds, evaluates and writes variation data: a list of regions plus subtables whose rows
 * hold one delta per region column. Values are addressed by an outer index (the subtable) and an
 * inner index (the row). When building, ForceRegion turns a region into an index, a scratch
 * subtable gathers one row, and MergeVariation files that row and returns its index pair. When
 * evaluating, GetDelta follows the pair back to a row and sums its deltas, each scaled by its
 * region's scalar at the location. Region indexes are positions in the shared region list, so the
 * list may grow at its end, but reordering it would break the subtables.
 */
#include "variation/item_variation_store.h"

#include "fontdata/streams/font_streams.h"
#include "rtl/format.h"
#include "rtl/streams.h"
#include "variation/anchor_layer_interpolator.h"
#include "variation/variation_axes.h"
#include "variation/variation_records.h"

#include <algorithm>
#include <limits>
#include <map>
#include <memory>
#include <string>

namespace qm {

namespace {

constexpr uint16_t kStoreFormat = 1;
// Top bit of the word-delta count field; the low 15 bits hold the count itself. 0x8002 means two
// wide columns in the long format, 0x0002 two wide columns in the short one.
constexpr uint16_t kLongWords = 0x8000;
constexpr uint16_t kWordCountMask = 0x7FFF;
// Marks a value that does not vary when it stands in both the outer and the inner index; GetDelta
// answers 0 for that pair.
constexpr uint16_t kNoVariationIndex = 0xFFFF;
constexpr int32_t kStoreHeaderSize = kItemVariationStoreHeaderLayout.Size;

int64_t StoreBytesLeft(TStream& aStream) {
    return aStream.Size() - aStream.Position();
}

// Run before a count is cast to uint16_t, where a larger number would silently wrap and describe a
// different table.
void CheckCount(int64_t aCount, const char16_t* aWhat) {
    if (aCount > kMaxItemVariationCount) {
        RaiseFontExceptionFmt(u"Item variation store: %d %s do not fit a 16-bit count.",
                              {static_cast<int32_t>(aCount), aWhat});
    }
}

// Depends on the order of the values as well as on the values. Different rows can share a hash, so
// FindEqualSet still compares the rows themselves.
uint64_t HashRow(const TIntegerList& aRow) {
    uint64_t hash = 1469598103934665603ull;
    for (int32_t v : aRow) {
        hash = (hash ^ static_cast<uint32_t>(v)) * 1099511628211ull;
    }
    return hash ^ static_cast<uint64_t>(aRow.Count());
}

// Checks that aNeeded bytes, normally a fixed header, fit at aPosition before moving there. The
// variable part behind the header is checked by the loader that reads it.
void SeekInside(TStream& aStream, int64_t aPosition, int64_t aNeeded, const char16_t* aWhat) {
    if (aPosition < 0 || aPosition + aNeeded > aStream.Size()) {
        RaiseFontExceptionFmt(u"Item variation store: %s lies outside the data.", {aWhat});
    }
    aStream.SetPosition(aPosition);
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// Regions

int32_t TVariationRegionList::FindEqualRegion(const TVariationRegion& aVariationRegion) const {
    for (int32_t i = 0; i < Count(); ++i) {
        if (Items(i)->EqualsEx(aVariationRegion)) {
            return i;
        }
    }
    return -1;
}

// Appends the regions read at the stream's position. On an axis count mismatch nothing is added,
// and the subtables then hold region indexes that do not resolve; GetDelta skips those columns, so
// the font behaves as if it had no deltas here.
void TVariationRegionList::LoadFromStream(TStream& aStream, int32_t aAxesCount) {
    TVariationRegionListHeader header;
    kVariationRegionListHeaderLayout.ReadWhole(aStream, header);
    const int32_t axisCount = header.axisCount;
    if (axisCount != aAxesCount) {
        LogFontWarningFmt(
            u"Item variation store: its regions have %d axes, the font has %d; they are ignored.",
            {axisCount, aAxesCount});
        return;
    }
    const int32_t regionCount = header.regionCount;
    // The whole array is measured before the first region is built, in 64 bits so that large
    // counts cannot overflow. With 2 axes and 10 regions, 10 * 2 * 6 = 120 bytes must remain.
    if (static_cast<int64_t>(regionCount) * axisCount * int64_t{kRegionAxisCoordinatesLayout.Size} >
        StoreBytesLeft(aStream)) {
        RaiseFontExceptionFmt(u"Item variation store: %d regions run past the end of the data.",
                              {regionCount});
    }
    for (int32_t r = 0; r < regionCount; ++r) {
        auto region = std::make_unique<TVariationRegion>();
        for (int32_t a = 0; a < axisCount; ++a) {
            TRegionAxisCoordinates coordinates;
            kRegionAxisCoordinatesLayout.ReadWhole(aStream, coordinates);
            region->fStartTuple.Add(F2Dot14ToDouble(coordinates.startCoord));
            region->fPeakTuple.Add(F2Dot14ToDouble(coordinates.peakCoord));
            region->fEndTuple.Add(F2Dot14ToDouble(coordinates.endCoord));
        }
        Add(std::move(region));
    }
}

// The axis count comes from aVariationAxes, or without it from the first region's peak tuple.
// Every region must hold at least that many values in all three tuples, as they are read by
// position.
void TVariationRegionList::SaveToStream(TStream& aStream, const TVariationAxes* aVariationAxes) const {
    CheckCount(Count(), u"regions");
    int32_t axisCount = 0;
    if (aVariationAxes != nullptr) {
        axisCount = aVariationAxes->Used();
    } else if (Count() > 0) {
        axisCount = Items(0)->fPeakTuple.Count();
    }
    kVariationRegionListHeaderLayout.Write(
        aStream, {static_cast<uint16_t>(axisCount), static_cast<uint16_t>(Count())});
    for (const TVariationRegion* region : *this) {
        for (int32_t a = 0; a < axisCount; ++a) {
            kRegionAxisCoordinatesLayout.Write(aStream, {DoubleToF2Dot14(region->fStartTuple[a]),
                                                         DoubleToF2Dot14(region->fPeakTuple[a]),
                                                         DoubleToF2Dot14(region->fEndTuple[a])});
        }
    }
}

// ---------------------------------------------------------------------------------------------------
// Rows

int32_t TDeltaSet::CalcShortDeltaCount() const {
    // Wide columns must form a prefix in the stored row, so the last value that does not fit 8
    // bits decides. For 3, 200, -5 the scan from the end stops at 200 (index 1) and returns 2,
    // making the 3 wide as well.
    for (int32_t k = Count() - 1; k >= 0; --k) {
        if (!IsInt8((*this)[k])) {
            return k + 1;
        }
    }
    return 0;
}

// Reads a 32-bit count followed by that many 32-bit values. A zero or negative count leaves the
// set empty, and a count that the stream cannot hold raises before any value is added.
void TDeltaSet::LoadFromStreamQM13(TStream& aStream) {
    Clear();
    const int32_t count = ReadInt32BE(aStream);
    if (count <= 0) {
        return;
    }
    if (static_cast<int64_t>(count) * 4 > StoreBytesLeft(aStream)) {
        RaiseFontExceptionFmt(u"Delta set of %d values runs past the end of the stream.", {count});
    }
    for (int32_t i = 0; i < count; ++i) {
        Add(ReadInt32BE(aStream));
    }
}

// Appends deep copies and does not clear first; TItemVariationDataSubtable::Assign empties the
// target before calling this.
void TDeltaSets::Assign(const TDeltaSets& aOther) {
    for (const TDeltaSet* row : aOther) {
        auto copy = std::make_unique<TDeltaSet>();
        copy->Assign(*row);
        Add(std::move(copy));
    }
}

bool TDeltaSets::Matches(const TDeltaSets& aOther) const {
    if (Count() != aOther.Count()) {
        return false;
    }
    for (int32_t i = 0; i < Count(); ++i) {
        if (!Items(i)->Matches(*aOther.Items(i))) {
            return false;
        }
    }
    return true;
}

int32_t TDeltaSets::CalcShortDeltaCount() const {
    if (Count() == 0) {
        return 0;
    }
    // The first row sets the number of columns to look at. One wide value in any row makes its
    // column wide for all of them, so the result is the largest count among the rows.
    for (int32_t k = Items(0)->Count() - 1; k >= 0; --k) {
        for (const TDeltaSet* row : *this) {
            if (k < row->Count() && !IsInt8((*row)[k])) {
                return k + 1;
            }
        }
    }
    return 0;
}

// Same prefix rule as the short count, but for values that do not fit 16 bits. Above 0 it means
// the subtable has to be written in the long format.
int32_t TDeltaSets::CalcLongDeltaCount() const {
    int32_t result = 0;
    for (const TDeltaSet* row : *this) {
        // Each row is scanned only down to the result so far, since columns before it are already
        // counted. Rows 70000, 1 and 1, 70000 give 1 after the first row and 2 after the second.
        for (int32_t k = row->Count() - 1; k >= result; --k) {
            if (!IsInt16((*row)[k])) {
                result = k + 1;
                break;
            }
        }
    }
    return result;
}

bool TDeltaSets::IndexFitsInINT8(int32_t aIndex) const {
    for (const TDeltaSet* row : *this) {
        if (!IsInt8(row->Items(aIndex))) {
            return false;
        }
    }
    return true;
}

// Adds a zero column to every row. The owner must insert the matching region index too, or
// SaveToStream raises on the differing lengths. Rows already hashed by FindEqualSet change here,
// so its index has to be invalidated.
void TDeltaSets::InsertZero(int32_t aIndex) {
    for (TDeltaSet* row : *this) {
        row->Insert(aIndex, 0);
    }
}

bool TDeltaSets::AllZero() const {
    for (const TDeltaSet* row : *this) {
        if (!row->AllZero()) {
            return false;
        }
    }
    return true;
}

// Counts the wide columns wherever they stand, which is the word count reached if they were moved
// to the front. A single row 3, 200, -5 gives 1 here, while CalcShortDeltaCount gives 2.
int32_t TDeltaSets::CalcOptimizedShortDeltaCount() const {
    if (Count() == 0) {
        return 0;
    }
    int32_t result = 0;
    for (int32_t k = 0; k < Items(0)->Count(); ++k) {
        for (const TDeltaSet* row : *this) {
            if (!IsInt8(row->Items(k))) {
                ++result;
                break;
            }
        }
    }
    return result;
}

// True when the new row is wide in exactly the columns where the first row is wide. Looking at the
// first row alone is enough as long as the other rows were admitted by this same test. An empty
// list accepts any row.
bool TDeltaSets::AddDeltaSetMaintainsOptimizedShortDeltaCount(const TDeltaSet& aDeltaSet) const {
    if (Count() == 0) {
        return true;
    }
    const TDeltaSet& first = *Items(0);
    for (int32_t k = 0; k < first.Count(); ++k) {
        if (IsInt8(aDeltaSet.Items(k)) != IsInt8(first[k])) {
            return false;
        }
    }
    return true;
}

// ---------------------------------------------------------------------------------------------------
// Data subtables

TItemVariationDataSubtable::~TItemVariationDataSubtable() = default;

// The list owns the new row; the caller gets a plain pointer to fill it. Fill it before the next
// FindEqualSet, which would otherwise index the row by its empty content.
TDeltaSet* TItemVariationDataSubtable::AddDeltaSet() {
    auto row = std::make_unique<TDeltaSet>();
    TDeltaSet* result = row.get();
    DeltaSets.Add(std::move(row));
    return result;
}

void TItemVariationDataSubtable::Assign(const TItemVariationDataSubtable& aSource) {
    Clear();
    RegionIndexes.Assign(aSource.RegionIndexes);
    DeltaSets.Assign(aSource.DeltaSets);
}

void TItemVariationDataSubtable::Clear() {
    DeltaSets.Clear();
    RegionIndexes.Clear();
    fOptimizedSubtableSize = 0;
    InvalidateRowIndex();
}

// Needed whenever an indexed row is changed in place or rows are replaced. FindEqualSet notices by
// itself only that rows were added or that there are fewer than it has indexed.
void TItemVariationDataSubtable::InvalidateRowIndex() const {
    fRowIndex.clear();
    fIndexedRows = 0;
}

// Returns the lowest row number equal to aSet, or -1. The hash index is filled lazily: each call
// hashes just the rows appended since the last one, so adding many rows one by one does not rescan
// the subtable each time.
int32_t TItemVariationDataSubtable::FindEqualSet(const TDeltaSet& aSet) const {
    // Fewer rows than were indexed means some were removed, and the stored row numbers may point
    // past the end, so the index is rebuilt from row 0.
    if (fIndexedRows > DeltaSets.Count()) {
        InvalidateRowIndex();
    }
    for (; fIndexedRows < DeltaSets.Count(); ++fIndexedRows) {
        fRowIndex.emplace(HashRow(*DeltaSets.Items(fIndexedRows)), fIndexedRows);
    }
    int32_t result = -1;
    const auto range = fRowIndex.equal_range(HashRow(aSet));
    for (auto it = range.first; it != range.second; ++it) {
        // Matches settles hash collisions; taking the smallest row number keeps the answer
        // independent of the order in which the index yields equal hashes.
        if ((result < 0 || it->second < result) && DeltaSets.Items(it->second)->Matches(aSet)) {
            result = it->second;
        }
    }
    return result;
}

bool TItemVariationDataSubtable::Same(const TItemVariationDataSubtable& aOther) const {
    return RegionIndexes.Matches(aOther.RegionIndexes) && DeltaSets.Matches(aOther.DeltaSets);
}

void TItemVariationDataSubtable::LoadFromStream(TStream& aStream) {
    TItemVariationDataHeader header;
    kItemVariationDataHeaderLayout.ReadWhole(aStream, header);
    const int32_t itemCount = header.itemCount;
    const uint16_t wordDeltaCount = header.wordDeltaCount;
    const int32_t regionIndexCount = header.regionIndexCount;
    const bool longWords = (wordDeltaCount & kLongWords) != 0;
    const int32_t wordCount = wordDeltaCount & kWordCountMask;
    // A word count above the column count would make the narrow part of the row size negative and
    // defeat the length check below.
    if (wordCount > regionIndexCount) {
        RaiseFontExceptionFmt(u"Item variation data: %d word columns of %d columns.",
                              {wordCount, regionIndexCount});
    }
    // Long format uses 4 and 2 bytes for wide and narrow columns, short format 2 and 1. Three
    // columns with one wide take 4 + 2 * 2 = 8 bytes a row in the long format and 2 + 2 = 4 in the
    // short.
    const int64_t rowSize = longWords ? 4 * wordCount + 2 * (regionIndexCount - wordCount)
                                      : 2 * wordCount + (regionIndexCount - wordCount);
    if (2 * static_cast<int64_t>(regionIndexCount) + rowSize * itemCount > StoreBytesLeft(aStream)) {
        RaiseFontExceptionFmt(u"Item variation data: %d rows of %d columns run past the end of the data.",
                              {itemCount, regionIndexCount});
    }
    // The old content is dropped only after the header and sizes have passed, so a rejected header
    // leaves the subtable as it was.
    Clear();
    for (int32_t k = 0; k < regionIndexCount; ++k) {
        // Indexes are kept as read, without checking them against the region list; the lookups
        // test each one when they use it.
        RegionIndexes.Add(ReadUInt16BE(aStream));
    }
    for (int32_t i = 0; i < itemCount; ++i) {
        TDeltaSet* row = AddDeltaSet();
        row->SetCapacity(regionIndexCount);
        for (int32_t k = 0; k < regionIndexCount; ++k) {
            if (longWords) {
                row->Add(k < wordCount ? ReadInt32BE(aStream) : ReadInt16BE(aStream));
            } else {
                row->Add(k < wordCount ? ReadInt16BE(aStream) : ReadInt8(aStream));
            }
        }
    }
}

void TItemVariationDataSubtable::SaveToStream(TStream& aStream) const {
    const int32_t columns = RegionIndexes.Count();
    CheckCount(DeltaSets.Count(), u"rows");
    CheckCount(columns, u"columns");
    // Rows are stored without a length of their own, so one row that is too short or too long
    // would shift every value after it.
    for (int32_t i = 0; i < DeltaSets.Count(); ++i) {
        if (DeltaSets.Items(i)->Count() != columns) {
            RaiseFontExceptionFmt(u"Item variation data: row %d has %d deltas for %d columns.",
                                  {i, DeltaSets.Items(i)->Count(), columns});
        }
    }
    // One value beyond 16 bits switches the whole subtable to the long format, where the word
    // count covers 32-bit columns and the rest take 16 bits. A row 70000, 300, 4 gets word count 1
    // with the flag set; 300, 4, 5 gets word count 1 without it.
    const int32_t longCount = DeltaSets.CalcLongDeltaCount();
    const int32_t wordCount = longCount > 0 ? longCount : DeltaSets.CalcShortDeltaCount();
    kItemVariationDataHeaderLayout.Write(aStream,
                                         {static_cast<uint16_t>(DeltaSets.Count()),
                                          static_cast<uint16_t>(wordCount | (longCount > 0 ? kLongWords : 0)),
                                          static_cast<uint16_t>(columns)});
    for (int32_t region : RegionIndexes) {
        WriteUInt16BE(aStream, static_cast<uint16_t>(region));
    }
    for (const TDeltaSet* row : DeltaSets) {
        for (int32_t k = 0; k < columns; ++k) {
            const int32_t delta = (*row)[k];
            if (longCount > 0) {
                if (k < wordCount) {
                    WriteInt32BE(aStream, delta);
                } else {
                    WriteInt16BE(aStream, static_cast<int16_t>(delta));
                }
            } else if (k < wordCount) {
                WriteInt16BE(aStream, static_cast<int16_t>(delta));
            } else {
                WriteInt8(aStream, delta);
            }
        }
    }
}

// ---------------------------------------------------------------------------------------------------
// Subtable lists

int32_t TItemVariationDataSubtables::FindOptimalOuterIndex(const TItemVariationDataSubtable& aOther) const {
    // Only the first row of aOther counts, as in MergeVariation. Word counts are compared after
    // halving, so 2 and 3 belong together while 1 and 2 do not.
    const int32_t words = aOther.DeltaSets.Count() > 0 ? aOther.DeltaSets.Items(0)->CalcShortDeltaCount() : 0;
    for (int32_t i = 0; i < Count(); ++i) {
        const TItemVariationDataSubtable& subtable = *Items(i);
        if (subtable.RegionIndexes.Matches(aOther.RegionIndexes) &&
            subtable.DeltaSets.CalcShortDeltaCount() / 2 == words / 2) {
            return i;
        }
    }
    return -1;
}

int32_t TItemVariationDataSubtables::FindEqualRegion(const TIntegerList& aRegionIndexes) const {
    for (int32_t i = 0; i < Count(); ++i) {
        if (Items(i)->RegionIndexes.Matches(aRegionIndexes)) {
            return i;
        }
    }
    return -1;
}

// Searches aIndexStart to aIndexEnd, both included. A negative start and an end past the list are
// cut to the list's range.
int32_t TItemVariationDataSubtables::FindEqualSubtable(const TItemVariationDataSubtable& aOther,
                                                       int32_t aIndexStart, int32_t aIndexEnd) const {
    for (int32_t i = std::max(aIndexStart, 0); i <= aIndexEnd && i < Count(); ++i) {
        if (Items(i)->Same(aOther)) {
            return i;
        }
    }
    return -1;
}

void TMVValueRecords::SortByTag() {
    Sort([](TMVValueRecord* const& a, TMVValueRecord* const& b) {
        const uint32_t ta = TagToLongWord(a->valueTag);
        const uint32_t tb = TagToLongWord(b->valueTag);
        // Compared with < instead of by subtraction: the difference of two unsigned 32-bit tags
        // wraps and could give the wrong sign.
        return ta < tb ? -1 : ta > tb ? 1 : 0;
    });
}

// ---------------------------------------------------------------------------------------------------
// The store

TItemVariationStore::TItemVariationStore() = default;

TItemVariationStore::~TItemVariationStore() = default;

// Regions and subtables go together, because the subtables' region indexes mean nothing without
// the list they were made for.
void TItemVariationStore::Clear() {
    fVariationRegionList.Clear();
    fItemVariationDataSubtables.Clear();
    fItemVariationOptimizeEntries.Clear();
}

TItemVariationDataSubtable* TItemVariationStore::AddDataSubtable() {
    auto subtable = std::make_unique<TItemVariationDataSubtable>();
    TItemVariationDataSubtable* result = subtable.get();
    fItemVariationDataSubtables.Add(std::move(subtable));
    return result;
}

// Takes ownership of the entry and merely queues it; no region or row is created here. A null
// entry is ignored.
void TItemVariationStore::CollectVariation(
    std::unique_ptr<TItemVariationOptimizeEntry> aItemVariationOptimizeEntry) {
    if (aItemVariationOptimizeEntry) {
        fItemVariationOptimizeEntries.Add(std::move(aItemVariationOptimizeEntry));
    }
}

// Returns the index of an equal region, or appends a copy, so the caller keeps its own object.
// Earlier indexes stay valid because new regions go to the end.
int32_t TItemVariationStore::ForceRegion(const TVariationRegion& aVariationRegion) {
    const int32_t found = fVariationRegionList.FindEqualRegion(aVariationRegion);
    if (found >= 0) {
        return found;
    }
    auto region = std::make_unique<TVariationRegion>();
    region->Assign(aVariationRegion);
    fVariationRegionList.Add(std::move(region));
    return fVariationRegionList.Count() - 1;
}

// Files the first row of the scratch subtable and writes its index pair to aValueRecord. An equal
// row in a suitable subtable is reused, so values that vary alike share one pair. Rows that are
// missing or all zero take no space and get the no-variation pair.
void TItemVariationStore::MergeVariation(const TItemVariationDataSubtable& aItemVariationDataSubtable,
                                         TVarValueRecord& aValueRecord) {
    const TItemVariationDataSubtable& scratch = aItemVariationDataSubtable;
    if (scratch.RegionIndexes.Count() == 0 || scratch.DeltaSets.Count() == 0 ||
        scratch.DeltaSets.Items(0)->AllZero()) {
        aValueRecord.deltaSetOuterIndex = kNoVariationIndex;
        aValueRecord.deltaSetInnerIndex = kNoVariationIndex;
        return;
    }
    const TDeltaSet& row = *scratch.DeltaSets.Items(0);
    // Halving groups the word counts 0-1, 2-3, 4-5 and so on. A subtable's count is the largest
    // among its rows, so adding a row of the same group can raise it from 2 to 3 but never moves
    // the subtable to another group.
    const int32_t words = row.CalcShortDeltaCount() / 2;
    // The first subtable of the same regions and a like word-column count; one that is full and lacks
    // the row passes it on to the next.
    for (int32_t i = 0; i < fItemVariationDataSubtables.Count(); ++i) {
        TItemVariationDataSubtable& subtable = *fItemVariationDataSubtables.Items(i);
        if (!subtable.RegionIndexes.Matches(scratch.RegionIndexes) ||
            subtable.DeltaSets.CalcShortDeltaCount() / 2 != words) {
            continue;
        }
        int32_t inner = subtable.FindEqualSet(row);
        // Being full matters only for a new row; a row that is already present is still shared
        // from a full subtable.
        if (inner < 0 && subtable.DeltaSets.Count() >= kMaxItemVariationCount) {
            continue;
        }
        if (inner < 0) {
            subtable.AddDeltaSet()->Assign(row);
            inner = subtable.DeltaSets.Count() - 1;
        }
        aValueRecord.deltaSetOuterIndex = static_cast<uint16_t>(i);
        aValueRecord.deltaSetInnerIndex = static_cast<uint16_t>(inner);
        return;
    }
    // Checked before the subtable is added, so a failure leaves the list unchanged and the outer
    // index below fits its 16-bit field.
    CheckCount(fItemVariationDataSubtables.Count() + 1, u"data subtables");
    TItemVariationDataSubtable* subtable = AddDataSubtable();
    subtable->RegionIndexes.Assign(scratch.RegionIndexes);
    subtable->AddDeltaSet()->Assign(row);
    aValueRecord.deltaSetOuterIndex = static_cast<uint16_t>(fItemVariationDataSubtables.Count() - 1);
    aValueRecord.deltaSetInnerIndex = 0;
}

// Builds one row from the x or y deltas of one anchor component and merges it; null when no header
// changes that coordinate. Deltas of 10, 0 and -4 give two columns with the row 10, -4. As a side
// effect, the regions of the non-zero deltas are added to the store.
std::unique_ptr<TVarValueRecord>
TItemVariationStore::StoreAnchorVar(const TAnchorLayerInterpolator& aInterpolator, int32_t aComponentIndex,
                                    bool aX) {
    TItemVariationDataSubtable scratch;
    TDeltaSet* row = scratch.AddDeltaSet();
    for (const TAnchorVariationHeaderEx* header : *aInterpolator.AnchorVariationHeaders()) {
        const TPoint delta = header->GetSingleDelta(aComponentIndex).AsPoint();
        const int32_t value = aX ? delta.X : delta.Y;
        if (value != 0) {
            // The region index and the delta are added as a pair, which keeps column k of the row
            // tied to entry k of the region indexes. Headers with a zero delta add neither, so
            // they register no region.
            scratch.RegionIndexes.Add(ForceRegion(*header));
            row->Add(value);
        }
    }
    if (scratch.RegionIndexes.Count() == 0) {
        return nullptr;
    }
    auto record = std::make_unique<TVarValueRecord>();
    MergeVariation(scratch, *record);
    return record;
}

namespace {
// RoundToInt of a blended delta, saturated to the 32-bit range: 32-bit deltas over several regions
// can sum past it.
int32_t RoundDeltaSum(double aSum) {
    // Both limits are exact as doubles, so clamping cannot itself produce a value outside the
    // 32-bit range.
    constexpr double kLow = std::numeric_limits<int32_t>::min();
    constexpr double kHigh = std::numeric_limits<int32_t>::max();
    return RoundToInt(std::clamp(aSum, kLow, kHigh));
}
} // namespace

// Interpolated delta at aTuple for an index pair; 0 for the no-variation pair and for indexes
// outside the store. The sum is rounded once at the end: two deltas of 1 with scalars of 0.4 give
// 0.8 and so 1, whereas rounding each part would give 0.
int32_t TItemVariationStore::GetDelta(const TVarTuple& aTuple, int32_t aDeltaOuter,
                                      int32_t aDeltaInner) const {
    if ((aDeltaOuter == kNoVariationIndex && aDeltaInner == kNoVariationIndex) ||
        !fItemVariationDataSubtables.ValidIndex(aDeltaOuter)) {
        return 0;
    }
    const TItemVariationDataSubtable& subtable = *fItemVariationDataSubtables.Items(aDeltaOuter);
    if (!subtable.DeltaSets.ValidIndex(aDeltaInner)) {
        return 0;
    }
    const TDeltaSet& row = *subtable.DeltaSets.Items(aDeltaInner);
    double sum = 0;
    for (int32_t k = 0; k < subtable.RegionIndexes.Count() && k < row.Count(); ++k) {
        const int32_t region = subtable.RegionIndexes[k];
        // Region indexes can fail to resolve, for instance when the region list was ignored at
        // loading for its axis count; such columns add nothing.
        if (fVariationRegionList.ValidIndex(region)) {
            sum += fVariationRegionList.Items(region)->CalcAxisScalar(aTuple, false) * row[k];
        }
    }
    return RoundDeltaSum(sum);
}

// Like GetDelta, but the deltas come from the caller and the subtable supplies only the regions.
// aDeltaOuter must name an existing subtable, and aDeltaSet must hold one value for each of its
// region indexes.
int32_t TItemVariationStore::GetCFF2Delta(const TVarTuple& aTuple, int32_t aDeltaOuter,
                                          const TDeltaSet& aDeltaSet) const {
    const TItemVariationDataSubtable& subtable = *fItemVariationDataSubtables.Items(aDeltaOuter);
    double sum = 0;
    for (int32_t k = 0; k < subtable.RegionIndexes.Count(); ++k) {
        const int32_t delta = aDeltaSet.Items(k);
        const int32_t region = subtable.RegionIndexes[k];
        if (fVariationRegionList.ValidIndex(region)) {
            sum += fVariationRegionList.Items(region)->CalcAxisScalar(aTuple, false) * delta;
        }
    }
    return RoundDeltaSum(sum);
}

// Evaluates the record at the master's own location and passes the result to its metrics under the
// record's tag. A zero result does not touch the metrics.
void TItemVariationStore::Apply(TFontMaster* aFontMaster, const TMVValueRecord& aValueRecord) const {
    if (aFontMaster == nullptr) {
        return;
    }
    const int32_t d =
        GetDelta(*aFontMaster->Tuple(), aValueRecord.deltaSetOuterIndex, aValueRecord.deltaSetInnerIndex);
    if (d != 0) {
        aFontMaster->Metrics()->ProcessDelta(aValueRecord.valueTag, d);
    }
}

// The list receives pointers to tuples inside this store's regions, so they must not be used after
// the regions are cleared or the store is destroyed.
void TItemVariationStore::AllTuples(TVarTupleRefs& aVarTupleList) {
    for (TVariationRegion* region : fVariationRegionList) {
        aVarTupleList.AddUnique(&region->fStartTuple);
        aVarTupleList.AddUnique(&region->fPeakTuple);
        aVarTupleList.AddUnique(&region->fEndTuple);
    }
}

// As AllTuples, but limited to the regions that one subtable refers to; an unknown outer index
// adds nothing. The pointers have the same lifetime.
void TItemVariationStore::ApplicableTuples(int32_t aDeltaOuter, TVarTupleRefs& aVarTupleList) {
    if (!fItemVariationDataSubtables.ValidIndex(aDeltaOuter)) {
        return;
    }
    for (int32_t region : fItemVariationDataSubtables.Items(aDeltaOuter)->RegionIndexes) {
        if (fVariationRegionList.ValidIndex(region)) {
            TVariationRegion* r = fVariationRegionList.Items(region);
            aVarTupleList.AddUnique(&r->fStartTuple);
            aVarTupleList.AddUnique(&r->fPeakTuple);
            aVarTupleList.AddUnique(&r->fEndTuple);
        }
    }
}

// Offsets in the data count from the position at entry, so the store may lie anywhere in the
// stream. Data too short for a header, or of another format, is passed over without an error.
// Loading appends, so the store must be empty for the region and outer indexes to be right.
void TItemVariationStore::LoadFromStream(TStream& aStream, int32_t aAxesCount) {
    const int64_t start = aStream.Position();
    if (StoreBytesLeft(aStream) < kStoreHeaderSize) {
        return;
    }
    TItemVariationStoreHeader header;
    kItemVariationStoreHeaderLayout.ReadWhole(aStream, header);
    if (header.format != kStoreFormat) {
        return;
    }
    const uint32_t regionListOffset = header.variationRegionListOffset;
    const int32_t count = header.itemVariationDataCount;
    if (static_cast<int64_t>(count) * 4 > StoreBytesLeft(aStream)) {
        RaiseFontExceptionFmt(u"Item variation store: %d data offsets run past the end of the data.",
                              {count});
    }
    SeekInside(aStream, start + regionListOffset, kVariationRegionListHeaderLayout.Size, u"the region list");
    fVariationRegionList.LoadFromStream(aStream, aAxesCount);
    for (int32_t i = 0; i < count; ++i) {
        // Reading a subtable moves the stream, so each round seeks back to its own entry in the
        // offset array.
        aStream.SetPosition(start + kStoreHeaderSize + 4 * i);
        const uint32_t offset = StreamReadULongBigEndian(aStream);
        // The subtable is added even when its offset is 0. An empty one holds the place, so that
        // later subtables keep the outer indexes that value records use.
        TItemVariationDataSubtable* subtable = AddDataSubtable();
        if (offset != 0) {
            SeekInside(aStream, start + offset, kItemVariationDataHeaderLayout.Size, u"a data subtable");
            subtable->LoadFromStream(aStream);
        }
    }
}

// Writes the header, the subtable offsets, the region list and then the subtable data. Regions and
// data go to memory streams first, because the offsets precede them and depend on their sizes.
void TItemVariationStore::SaveToStream(TStream& aStream, const TVariationAxes* aVariationAxes) const {
    const int32_t n = fItemVariationDataSubtables.Count();
    CheckCount(n, u"data subtables");
    TMemoryStream regions;
    fVariationRegionList.SaveToStream(regions, aVariationAxes);
    // Identical subtables share one blob.
    const int64_t firstBlob = regions.Size() + kStoreHeaderSize + 4 * static_cast<int64_t>(n);
    std::map<std::vector<uint8_t>, int64_t> blobs;
    TMemoryStream data;
    std::vector<int64_t> offsets;
    for (const TItemVariationDataSubtable* subtable : fItemVariationDataSubtables) {
        TMemoryStream blob;
        subtable->SaveToStream(blob);
        std::vector<uint8_t> bytes = blob.ToBytes();
        // The current end of data is offered as the blob's position. If the same bytes are already
        // in the map, emplace keeps the earlier entry, nothing is written and the offset points to
        // the first copy.
        const auto [it, added] = blobs.emplace(std::move(bytes), data.Size());
        if (added) {
            data.WriteBuffer(it->first.data(), static_cast<int64_t>(it->first.size()));
        }
        offsets.push_back(firstBlob + it->second);
    }
    kItemVariationStoreHeaderLayout.Write(
        aStream, {kStoreFormat, static_cast<uint32_t>(kStoreHeaderSize + 4 * n), static_cast<uint16_t>(n)});
    for (int64_t offset : offsets) {
        if (offset > std::numeric_limits<uint32_t>::max()) {
            RaiseFontException(u"Item variation store: a data subtable lies beyond a 32-bit offset.");
        }
        StreamWriteULongBigEndian(aStream, static_cast<uint32_t>(offset));
    }
    regions.SetPosition(0);
    aStream.CopyFrom(regions, regions.Size());
    if (data.Size() > 0) {
        data.SetPosition(0);
        aStream.CopyFrom(data, data.Size());
    }
}

// Logs one line per row, subtable after subtable, with no mark between subtables and without
// region indexes. A row 10, -4 appears as its two numbers, each after two spaces.
void TItemVariationStore::LogStore() const {
    StaticClass().LogText(u"    <----- LogStore -----> ");
    for (const TItemVariationDataSubtable* subtable : fItemVariationDataSubtables) {
        for (const TDeltaSet* row : subtable->DeltaSets) {
            std::u16string line;
            for (int32_t delta : *row) {
                line += Format(u"  %d", {delta});
            }
            StaticClass().LogText(line);
        }
    }
    StaticClass().LogText(u"");
}

} // namespace qm
