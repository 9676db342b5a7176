/*
 * Turns the bytes of a kerning table into one list of pairs and back. Loading walks the subtables;
 * a body reader fills a scratch vector for each accepted one, and a merge step folds that vector
 * into the list through an index of the pairs already held, which lives only for the duration of
 * the load. The list and its sorted flag are the shared state: appending clears the flag, and
 * sorting, which saving and duplicate removal run first, sets it. Snapshots of selected pairs use
 * the same record layout but bypass the merge.
 */
#include "fontcontainer/kern_table.h"

#include "fontcontainer/glyph_container.h"
#include "fontcontainer/glyph_lists.h"
#include "fontdata/streams/font_streams.h"
#include "fontdata/streams/warning_collector.h"
#include "rtl/exceptions.h"
#include "rtl/streams.h"
#include "rtl/strings.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <span>
#include <unordered_map>
#include <vector>

namespace qm {

namespace {

// Kept as signed values because they are compared with byte counts that can fall below zero, such
// as the subtable end less the stream position in LoadFormat0Body.
constexpr int32_t kKernHeaderSize = kKernHeaderLayout.Size;
constexpr int32_t kKernPairRecordSize = kKernPairRecordLayout.Size;
constexpr int32_t kKernSubtableHeaderSize = kKernSubtableHeaderLayout.Size;
constexpr int32_t kKernFormat0HeaderSize = kKernFormat0HeaderLayout.Size;
// The horizontal bit alone, with format 0 in the high byte, so a saved subtable passes
// IsAddedHorizontalKerning when it is loaded again.
constexpr uint16_t kKernHorizontalFormat0Coverage = 1;
// A format 2 subtable whose class tables span more glyph pairs is not enumerated: real class kerning is
// far smaller, and a table's pairs are limited to 65535 anyway.
constexpr int64_t kMaxFormat2Cells = int64_t{1} << 24;

// searchRange, entrySelector and rangeShift for records of six bytes, each kept to 16 bits: a table of
// more than 10,922 pairs overflows searchRange, and its readers expect the wrapped value.
struct TKernSearchValues {
    uint16_t searchRange = 0;
    uint16_t entrySelector = 0;
    uint16_t rangeShift = 0;
};

// Finds the largest power of two not above the pair count. Ten pairs give power 8, so 48, 3 and
// 12; 20000 pairs give power 16384, whose 98304 bytes are kept as 32768, with 14 and 21696.
// LoadFormat0Body compares a file's values with these and SaveToStream writes them, so both must
// use the same wrapping. No pairs give three zeros, which also keeps the subtraction below from
// going negative.
TKernSearchValues KernSearchValues(int32_t aPairCount) {
    if (aPairCount <= 0) {
        return {};
    }
    int64_t power = 1;
    int32_t log2 = 0;
    while (power * 2 <= aPairCount) {
        power *= 2;
        ++log2;
    }
    return {static_cast<uint16_t>(kKernPairRecordSize * power), static_cast<uint16_t>(log2),
            static_cast<uint16_t>(kKernPairRecordSize * (aPairCount - power))};
}

int64_t BytesLeft(TStream& aStream) {
    return aStream.Size() - aStream.Position();
}

TKernPairRecord KernPairRecordOf(const TKerningPairEx& aPair) {
    return {aPair.Left, aPair.Right, aPair.Value};
}

// Must give the same order as PairRecordLess: MergeSubtablePairs sorts records with that one and
// then marks the list as sorted, which SortPairs takes as sorted by this one.
int CompareKernPairs(TKerningPairEx* const& a, TKerningPairEx* const& b) {
    if (a->Left != b->Left) {
        return a->Left < b->Left ? -1 : 1;
    }
    if (a->Right != b->Right) {
        return a->Right < b->Right ? -1 : 1;
    }
    return 0;
}

// The subtables a shaper adds to the advances of horizontal text, pair by pair.
bool IsAddedHorizontalKerning(uint16_t aCoverage) {
    // The override bit and the format byte are not looked at here. Coverage 0x0009 (horizontal,
    // override) passes and 0x0005 (horizontal, cross-stream) does not.
    return (aCoverage & TTableKern::kCoverageHorizontal) != 0 &&
           (aCoverage & (TTableKern::kCoverageMinimum | TTableKern::kCoverageCrossStream)) == 0;
}

uint32_t PairKey(uint16_t aLeft, uint16_t aRight) {
    // Left 3 and right 5 give 0x00030005, so no two different pairs share a key. The left glyph is
    // widened to unsigned before the shift, since a glyph of 0x8000 or more shifted as a promoted
    // int would not fit its positive range.
    return (uint32_t{aLeft} << 16) | aRight;
}

bool PairRecordLess(const TKernPairRecord& a, const TKernPairRecord& b) {
    return a.left != b.left ? a.left < b.left : a.right < b.right;
}

} // namespace

TTableKern::TTableKern(const TTag& TheTableTag) : TFontTable(TheTableTag) {
    CheckTableTag(TheTableTag, kTableTag, StaticClass().ClassName());
}

TTableKern::~TTableKern() {
    Clear();
}

void TTableKern::Clear() {
    // A sorted flag left true is still right for an empty list, and the next AddKerningPairNew
    // clears it. Version is not reset here.
    fKerningPairListNew.Clear();
}

void TTableKern::AddKerningPairNew(int32_t aGlyphLeft, int32_t aGlyphRight, int32_t aKernValue) {
    // The pair is dropped without a warning. MergeSubtablePairs therefore tests the count itself
    // first, both to report the loss and to be sure that the last list entry is the pair it has
    // just added.
    if (Count() >= kMaxKerningPairs) {
        return;
    }
    auto pair = std::make_unique<TKerningPairEx>();
    pair->Left = static_cast<uint16_t>(aGlyphLeft);
    pair->Right = static_cast<uint16_t>(aGlyphRight);
    // Wraps rather than clamps: 40000 becomes -25536 and 70000 becomes 4464. A caller that wants
    // saturation must clamp beforehand, as MergeSubtablePairs does for its sums.
    pair->Value = static_cast<int16_t>(static_cast<uint16_t>(aKernValue));
    fKerningPairListNew.Add(std::move(pair));
    fPairsAreSorted = false;
}

void TTableKern::SortPairs() {
    // The flag is trusted without looking at the pairs. Code that changes Left or Right through a
    // pointer from Get, or adds to the public list directly, has to clear it, or this call and the
    // save after it keep the old order.
    if (fPairsAreSorted) {
        return;
    }
    fKerningPairListNew.Sort(CompareKernPairs);
    fPairsAreSorted = true;
}

void TTableKern::Remove(TKerningPairEx* TheKerningPair) {
    fKerningPairListNew.Remove(TheKerningPair);
}

void TTableKern::RemoveDuplicates() {
    if (Count() < 2) {
        return;
    }
    SortPairs();
    // Sorting has put equal pairs side by side, so comparing neighbours finds each copy. Going
    // from the end keeps the indexes still to be visited valid after a deletion. The survivor is
    // the first of its run, and as the sort does not order equal pairs by value, which value
    // remains is not determined.
    for (int32_t i = Count() - 1; i >= 1; --i) {
        const TKerningPairEx* pair = Get(i);
        const TKerningPairEx* before = Get(i - 1);
        if (pair->Left == before->Left && pair->Right == before->Right) {
            // The warning reads the pair, so it has to come before the deletion that frees it.
            TWarningCollector::AddFmt(u"kern table has same kerning pair twice (%d, %d) (or more).",
                                      {int32_t{pair->Left}, int32_t{pair->Right}});
            fKerningPairListNew.Delete(i);
        }
    }
}

int32_t TTableKern::KerningPairIndex(int32_t KerningLeft, int32_t KerningRight) const {
    // A linear search that does not rely on the list being sorted. The arguments are compared at
    // full width, so a negative glyph or one above 65535 matches nothing instead of wrapping onto
    // a real glyph.
    for (int32_t i = 0; i < Count(); ++i) {
        const TKerningPairEx* pair = Get(i);
        if (pair->Left == KerningLeft && pair->Right == KerningRight) {
            return i;
        }
    }
    return -1;
}

void TTableKern::LoadFromStream(TStream& StreamData) {
    Clear();
    // The table may begin anywhere in the stream, but its end is taken to be the end of the
    // stream. Bytes after the table would be read as pairs of the last subtable.
    const int64_t start = StreamData.Position();
    if (BytesLeft(StreamData) < kKernHeaderSize) {
        LogFontWarningFmt(u"'kern' table of %d bytes ends inside its header",
                          {static_cast<int32_t>(BytesLeft(StreamData))});
        // The list was emptied above, so a table too short for its header leaves no pairs and
        // version 0 instead of what was loaded before.
        Version = 0;
        return;
    }
    TKernHeader header;
    kKernHeaderLayout.Read(StreamData, header);
    Version = header.version;
    const uint16_t nTables = header.nTables;
    int64_t subtableStart = start + kKernHeaderSize;
    TSubtablePairs pairs;
    // Holds pointers to the pairs, not list positions, and spans all subtables, so a later
    // subtable finds the pairs of the earlier ones and adds to or replaces their values.
    TPairIndex index;
    for (int32_t i = 0; i < nTables; ++i) {
        if (StreamData.Size() - subtableStart < kKernSubtableHeaderSize) {
            LogFontWarningFmt(u"'kern' table ends before subtable %d of its %d", {i + 1, int32_t{nTables}});
            break;
        }
        // Positioned anew for each subtable, because a rejected or cut-off subtable leaves the
        // stream wherever its reading stopped.
        StreamData.SetPosition(subtableStart);
        TKernSubtableHeader subtable;
        kKernSubtableHeaderLayout.Read(StreamData, subtable);
        const uint16_t subtableVersion = subtable.version;
        const uint16_t length = subtable.length;
        // The format is coverage's high byte.
        const int32_t format = subtable.coverage >> 8;
        // Coverage 0x0201 gives format 2 with the horizontal bit. A subtable rejected by one of
        // these three tests is still stepped over by its length, so the ones after it are read.
        if (format != 0 && format != 2) {
            TWarningCollector::AddFmt(u"Unknown Kern FormatType %d Version %d.",
                                      {format, int32_t{subtableVersion}});
        } else if (subtableVersion != 0) {
            TWarningCollector::AddFmt(u"Unsupported Kern SubtableVersion: FormatType %d SubtableVersion %d.",
                                      {format, int32_t{subtableVersion}});
        } else if (!IsAddedHorizontalKerning(subtable.coverage)) {
            LogFontWarningFmt(u"'kern' subtable %d (coverage %d) is not horizontal kerning added to the "
                              u"advances (vertical, cross-stream or minimum values); left out",
                              {i + 1, int32_t{subtable.coverage}});
        } else {
            // The vector is reused between subtables and the body readers append to it. Without
            // this, the pairs of the previous subtable would be merged a second time.
            pairs.clear();
            // The last subtable's length may have wrapped; the others end where the next begins, so
            // that no byte is read for two subtables.
            const int64_t end = i + 1 < nTables ? std::min<int64_t>(subtableStart + length, StreamData.Size())
                                                : StreamData.Size();
            if (format == 0) {
                LoadFormat0Body(StreamData, end, pairs);
            } else {
                std::vector<uint8_t> bytes(static_cast<size_t>(std::max<int64_t>(end - subtableStart, 0)));
                StreamData.SetPosition(subtableStart);
                StreamData.ReadBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
                LoadFormat2Body(bytes, i + 1, pairs);
            }
            MergeSubtablePairs(pairs, (subtable.coverage & kCoverageOverride) != 0, index);
        }
        // A length below the header size would put the next subtable inside this one, and a length
        // of 0 would read the same header again. The last subtable is exempt, as its length may
        // have wrapped to a small number: 10921 pairs need 65540 bytes, stored as 4.
        if (i + 1 < nTables && length < kKernSubtableHeaderSize) {
            LogFontWarningFmt(
                u"'kern' subtable %d of %d has a length of %d bytes; the subtables after it are "
                u"not read",
                {i + 1, int32_t{nTables}, int32_t{length}});
            break;
        }
        subtableStart += length;
    }
    // Does nothing after a single merged subtable, whose pairs went in sorted. Pairs added by
    // later subtables stand behind the earlier ones and need this.
    SortPairs();
}

// The last subtable's pairs are bounded by the table's end, not by its length, which wraps at 64 KiB.
void TTableKern::LoadFormat0Body(TStream& StreamData, int64_t aEnd, TSubtablePairs& aPairs) {
    // The position is already past the subtable header here. A subtable whose stated length is
    // shorter than its own header makes the difference negative, which also ends up in this
    // branch.
    if (aEnd - StreamData.Position() < kKernFormat0HeaderSize) {
        LogFontWarningFmt(u"'kern' table ends inside its format 0 subtable header", {});
        return;
    }
    TKernFormat0Header header;
    kKernFormat0HeaderLayout.Read(StreamData, header);
    const uint16_t nPairs = header.nPairs;
    const uint16_t searchRange = header.searchRange;
    const uint16_t entrySelector = header.entrySelector;
    const uint16_t rangeShift = header.rangeShift;
    // The stored search values are only checked and never used for reading, so a mismatch costs a
    // warning and no pairs.
    const TKernSearchValues expected = KernSearchValues(nPairs);
    if (searchRange != expected.searchRange) {
        TWarningCollector::AddFmt(
            u"Integrity: Kern SubtableFormat0 SearchRange not correct (%d should be %d).",
            {int32_t{searchRange}, int32_t{expected.searchRange}});
    }
    if (entrySelector != expected.entrySelector) {
        TWarningCollector::AddFmt(
            u"Integrity: Kern SubtableFormat0 EntrySelector not correct (%d should be %d).",
            {int32_t{entrySelector}, int32_t{expected.entrySelector}});
    }
    if (rangeShift != expected.rangeShift) {
        TWarningCollector::AddFmt(
            u"Integrity: Kern SubtableFormat0 RangeShift not correct (%d should be %d).",
            {int32_t{rangeShift}, int32_t{expected.rangeShift}});
    }
    if (nPairs == 0) {
        return;
    }
    // Counts whole records only: with 20 bytes left, three pairs fit and the last two bytes are
    // ignored. The smaller of this and nPairs is what ReadPairRecords may ask the stream for.
    const int64_t fitting = std::max<int64_t>(aEnd - StreamData.Position(), 0) / kKernPairRecordSize;
    const int32_t count = fitting < nPairs ? static_cast<int32_t>(fitting) : int32_t{nPairs};
    if (count < nPairs) {
        LogFontWarningFmt(u"'kern' table holds %d of its %d pairs", {count, int32_t{nPairs}});
    }
    ReadPairRecords(StreamData, count, aPairs);
}

// A glyph outside a class table has class 0, as it has in a shaper: a left offset of 0 points before the
// array and gives nothing, a right one of 0 the row's first value.
void TTableKern::LoadFormat2Body(std::span<const uint8_t> aSubtable, int32_t aIndex, TSubtablePairs& aPairs) {
    const TBoundedReader reader(aSubtable);
    TKernFormat2Header header;
    if (!reader.TryReadRecord(kKernSubtableHeaderSize, kKernFormat2HeaderLayout, header).empty()) {
        LogFontWarningFmt(u"'kern' table ends inside the header of its format 2 subtable %d", {aIndex});
        return;
    }
    // Values[i] is the class value of glyph First + i.
    struct TClasses {
        int32_t First = 0;
        std::vector<uint16_t> Values;
    };
    const auto readClasses = [&](uint16_t aOffset, const char16_t* aSide, TClasses& aClasses) {
        TKernClassTableHeader table;
        // Both the header and all class values must lie within the subtable, because the loop
        // below reads the values without a bounds check.
        if (!reader.TryReadRecord(aOffset, kKernClassTableHeaderLayout, table).empty() ||
            !reader.Fits(int64_t{aOffset} + kKernClassTableHeaderLayout.Size, int64_t{table.nGlyphs} * 2)) {
            LogFontWarningFmt(u"'kern' format 2 subtable %d: its %s class table at offset %d does not fit "
                              u"the table; the subtable is left out",
                              {aIndex, aSide, int32_t{aOffset}});
            return false;
        }
        aClasses.First = table.firstGlyph;
        // Keeps glyph numbers within 16 bits: with firstGlyph 65530 and nGlyphs 10, only the six
        // glyphs up to 65535 are kept. Without the limit the numbers cast below would wrap round
        // to glyph 0.
        const int32_t count = std::min<int32_t>(table.nGlyphs, 65536 - aClasses.First);
        aClasses.Values.resize(static_cast<size_t>(count));
        for (int32_t g = 0; g < count; ++g) {
            aClasses.Values[static_cast<size_t>(g)] = reader.ReadUnchecked<uint16_t>(
                int64_t{aOffset} + kKernClassTableHeaderLayout.Size + int64_t{g} * 2);
        }
        return true;
    };
    TClasses left;
    TClasses right;
    if (!readClasses(header.leftClassTable, u"left", left) ||
        !readClasses(header.rightClassTable, u"right", right)) {
        return;
    }
    // Multiplied in 64 bits, since two full class tables give more than four billion cells. 4096
    // by 4096 glyphs is just allowed.
    const int64_t cells = int64_t(left.Values.size()) * int64_t(right.Values.size());
    if (cells > kMaxFormat2Cells) {
        LogFontWarningFmt(
            u"'kern' format 2 subtable %d has class tables of %d and %d glyphs, more than a "
            u"kern table can hold pairs of; the subtable is left out",
            {aIndex, static_cast<int32_t>(left.Values.size()), static_cast<int32_t>(right.Values.size())});
        return;
    }
    // The value word at the two offsets' sum, counted in whole words from the array's start.
    const int64_t array = header.array;
    const auto valueOf = [&](uint16_t aLeft, uint16_t aRight) -> int16_t {
        const int64_t offset = int64_t{aLeft} + aRight;
        int16_t value = 0;
        // With the array at 100, a sum of 105 reads the word at 104. A sum before the array, or a
        // word beyond the subtable's bytes, counts as no kerning rather than as an error.
        if (offset < array || !reader.TryRead(array + (offset - array) / 2 * 2, value)) {
            return 0;
        }
        return value;
    };
    for (size_t l = 0; l < left.Values.size(); ++l) {
        for (size_t r = 0; r < right.Values.size(); ++r) {
            const int16_t value = valueOf(left.Values[l], right.Values[r]);
            // Tested only for a value other than 0, so a subtable with exactly kMaxKerningPairs
            // kerned pairs loads without the warning. The limit is per subtable;
            // MergeSubtablePairs applies the one for the whole list.
            if (value != 0 && aPairs.size() >= size_t{kMaxKerningPairs}) {
                LogFontWarningFmt(
                    u"'kern' format 2 subtable %d kerns more than %d pairs; the rest are left out",
                    {aIndex, kMaxKerningPairs});
                return;
            }
            if (value != 0) {
                aPairs.push_back({static_cast<uint16_t>(left.First + static_cast<int32_t>(l)),
                                  static_cast<uint16_t>(right.First + static_cast<int32_t>(r)), value});
            }
        }
    }
    // Probes class 0 on both sides, then on the right against each left value, then on the left
    // against each right value. A hit means that glyphs not listed in a class table are kerned
    // too, and the pairs above do not include them.
    bool outside = valueOf(0, 0) != 0;
    for (const uint16_t value : left.Values) {
        outside = outside || valueOf(value, 0) != 0;
    }
    for (const uint16_t value : right.Values) {
        outside = outside || valueOf(0, value) != 0;
    }
    if (outside) {
        LogFontWarningFmt(u"'kern' format 2 subtable %d kerns glyphs outside its class tables; those pairs "
                          u"are left out",
                          {aIndex});
    }
}

void TTableKern::MergeSubtablePairs(TSubtablePairs& aPairs, bool aOverride, TPairIndex& aIndex) {
    // One value per pair of the subtable: the first in table order, each further one a warning, as a
    // shaper's search finds only one of them.
    std::stable_sort(aPairs.begin(), aPairs.end(), PairRecordLess);
    std::vector<bool> repeated(aPairs.size(), false);
    // Each record is compared with the one before it and the later one is marked, so of three
    // copies at 0, 1 and 2 the last two are marked and the first in table order is kept.
    for (size_t i = aPairs.size(); i-- > 1;) {
        if (aPairs[i].left == aPairs[i - 1].left && aPairs[i].right == aPairs[i - 1].right) {
            TWarningCollector::AddFmt(u"kern table has same kerning pair twice (%d, %d) (or more).",
                                      {int32_t{aPairs[i].left}, int32_t{aPairs[i].right}});
            repeated[i] = true;
        }
    }
    const bool wasEmpty = Count() == 0;
    int32_t dropped = 0;
    fKerningPairListNew.SetCapacity(
        std::min<int32_t>(Count() + static_cast<int32_t>(aPairs.size()), kMaxKerningPairs));
    for (size_t i = 0; i < aPairs.size(); ++i) {
        const TKernPairRecord& record = aPairs[i];
        if (repeated[i]) {
            continue;
        }
        // Looked up before the limit is tested, so a full list still takes changes to the pairs it
        // holds and only new pairs are dropped.
        const auto found = aIndex.find(PairKey(record.left, record.right));
        if (found != aIndex.end()) {
            const int32_t sum =
                aOverride ? int32_t{record.value} : found->second->Value + int32_t{record.value};
            // Clamped after each subtable, so 30000 plus 10000 gives 32767 instead of wrapping to
            // a negative value, and a third subtable adds to that 32767.
            found->second->Value = static_cast<int16_t>(std::clamp<int32_t>(sum, INT16_MIN, INT16_MAX));
        } else if (Count() >= kMaxKerningPairs) {
            ++dropped;
        } else {
            // Adding appends, so the new pair is the last entry. The index has to learn of it here
            // for later subtables to find it.
            AddKerningPairNew(record.left, record.right, record.value);
            aIndex.emplace(PairKey(record.left, record.right), Get(Count() - 1));
        }
    }
    if (dropped > 0) {
        LogFontWarningFmt(u"'kern' table kerns more than %d pairs; %d are left out",
                          {kMaxKerningPairs, dropped});
    }
    // A first subtable's pairs are now in order.
    fPairsAreSorted = wasEmpty;
}

void TTableKern::SaveToStream(TStream& StreamData) {
    SortPairs();
    const int32_t nPairs = Count();
    // Rounds up: 10920 pairs take one subtable, 10921 take two and 65535 take seven. Without pairs
    // the result is 0 and only the table header is written.
    const int32_t nTables = (nPairs + kMaxPairsPerSubtable - 1) / kMaxPairsPerSubtable;
    std::vector<uint8_t> bytes;
    bytes.reserve(kKernHeaderSize +
                  static_cast<size_t>(nTables) * (kKernSubtableHeaderSize + kKernFormat0HeaderSize) +
                  static_cast<size_t>(nPairs) * kKernPairRecordSize);
    kKernHeaderLayout.Append(bytes, TKernHeader{Version, static_cast<uint16_t>(nTables)});
    for (int32_t first = 0; first < nPairs; first += kMaxPairsPerSubtable) {
        const int32_t count = std::min(kMaxPairsPerSubtable, nPairs - first);
        const TKernSearchValues search = KernSearchValues(count);
        // At most 14 + 6 * 10920 = 65534, so the cast to 16 bits below loses nothing.
        const int32_t subtableLength =
            kKernSubtableHeaderSize + kKernFormat0HeaderSize + kKernPairRecordSize * count;
        kKernSubtableHeaderLayout.Append(bytes, TKernSubtableHeader{0, static_cast<uint16_t>(subtableLength),
                                                                    kKernHorizontalFormat0Coverage});
        kKernFormat0HeaderLayout.Append(bytes,
                                        TKernFormat0Header{static_cast<uint16_t>(count), search.searchRange,
                                                           search.entrySelector, search.rangeShift});
        for (int32_t i = first; i < first + count; ++i) {
            kKernPairRecordLayout.Append(bytes, KernPairRecordOf(*Get(i)));
        }
    }
    StreamData.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
}

void TTableKern::LoadKerningPairsFromStream(TStream& StreamData) {
    const uint16_t count = ReadUInt16BE(StreamData);
    // Checked before anything is read or added, since ReadPairRecords relies on the bytes being
    // there. A count of 100 needs 600 bytes after it.
    if (BytesLeft(StreamData) < int64_t{count} * kKernPairRecordSize) {
        throw EReadError(u"Kerning pair snapshot of " + IntToStr(int32_t{count}) +
                         u" pairs is longer than its stream");
    }
    AddKerningPairRecords(StreamData, count);
}

void TTableKern::ReadPairRecords(TStream& StreamData, int32_t aCount, TSubtablePairs& aPairs) {
    if (aCount <= 0) {
        return;
    }
    // Fetches all records in one read and then decodes them in slices of six bytes. The pairs are
    // appended to what aPairs already holds.
    std::vector<uint8_t> records(static_cast<size_t>(aCount) * kKernPairRecordSize);
    StreamData.ReadBuffer(records.data(), static_cast<int64_t>(records.size()));
    aPairs.reserve(aPairs.size() + static_cast<size_t>(aCount));
    for (int32_t i = 0; i < aCount; ++i) {
        TKernPairRecord record;
        kKernPairRecordLayout.Load(
            std::span<const uint8_t>(records).subspan(static_cast<size_t>(i) * kKernPairRecordSize), record);
        aPairs.push_back(record);
    }
}

void TTableKern::AddKerningPairRecords(TStream& StreamData, int32_t aCount) {
    TSubtablePairs records;
    ReadPairRecords(StreamData, aCount, records);
    // Only reserves room; AddKerningPairNew still stops at kMaxKerningPairs. The records are not
    // matched against the pairs already held, so loading a pair that exists gives a second entry
    // until RemoveDuplicates is called.
    fKerningPairListNew.SetCapacity(Count() + static_cast<int32_t>(records.size()));
    for (const TKernPairRecord& record : records) {
        AddKerningPairNew(record.left, record.right, record.value);
    }
}

void TTableKern::SaveKerningPairsToStream(TStream& StreamData,
                                          TSelectedGlyphList& TheSelectedGlyphList) const {
    const int64_t countPosition = StreamData.Position();
    // A placeholder, as the number of matching pairs is known only after the loop. The stream must
    // therefore allow going back to overwrite it.
    WriteUInt16BE(StreamData, 0);
    uint16_t written = 0;
    for (int32_t i = Count() - 1; i >= 0; --i) {
        const TKerningPairEx* pair = Get(i);
        if (TheSelectedGlyphList.GetSelected(pair->Left) || TheSelectedGlyphList.GetSelected(pair->Right)) {
            kKernPairRecordLayout.Write(StreamData, KernPairRecordOf(*pair));
            ++written;
        }
    }
    const int64_t endPosition = StreamData.Position();
    StreamData.SetPosition(countPosition);
    WriteUInt16BE(StreamData, written);
    // Returns to the end of the records, so that whatever the caller writes next does not
    // overwrite the first of them.
    StreamData.SetPosition(endPosition);
}

} // namespace qm
