#include "fontcontainer/kern_table.h"

#include "fontcontainer/glyph_container.h"
#include "fontcontainer/glyph_lists.h"
#include "fontdata/streams/font_streams.h"
#include "fontdata/streams/warning_collector.h"
#include "rtl/exceptions.h"
#include "rtl/streams.h"
#include "rtl/strings.h"

#include <memory>
#include <span>
#include <vector>

namespace qm {

namespace {

constexpr int32_t kKernHeaderSize = kKernHeaderLayout.Size;
constexpr int32_t kKernPairRecordSize = kKernPairRecordLayout.Size;
constexpr int32_t kKernSubtableHeaderSize = kKernSubtableHeaderLayout.Size;
constexpr int32_t kKernFormat0HeaderSize = kKernFormat0HeaderLayout.Size;
constexpr uint16_t kKernHorizontalFormat0Coverage = 1;

// searchRange, entrySelector and rangeShift for records of six bytes, each kept to 16 bits: a table of
// more than 10,922 pairs overflows searchRange, and its readers expect the wrapped value.
struct TKernSearchValues {
    uint16_t searchRange = 0;
    uint16_t entrySelector = 0;
    uint16_t rangeShift = 0;
};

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

int CompareKernPairs(TKerningPairEx* const& a, TKerningPairEx* const& b) {
    if (a->Left != b->Left) {
        return a->Left < b->Left ? -1 : 1;
    }
    if (a->Right != b->Right) {
        return a->Right < b->Right ? -1 : 1;
    }
    return 0;
}

} // namespace

TTableKern::TTableKern(const TTag& TheTableTag) : TFontTable(TheTableTag) {
    CheckTableTag(TheTableTag, kTableTag, StaticClass().ClassName());
}

TTableKern::~TTableKern() {
    Clear();
}

void TTableKern::Clear() {
    fKerningPairListNew.Clear();
}

void TTableKern::AddKerningPairNew(int32_t aGlyphLeft, int32_t aGlyphRight, int32_t aKernValue) {
    if (Count() >= kMaxKerningPairs) {
        return;
    }
    auto pair = std::make_unique<TKerningPairEx>();
    pair->Left = static_cast<uint16_t>(aGlyphLeft);
    pair->Right = static_cast<uint16_t>(aGlyphRight);
    pair->Value = static_cast<int16_t>(static_cast<uint16_t>(aKernValue));
    fKerningPairListNew.Add(std::move(pair));
    fPairsAreSorted = false;
}

void TTableKern::SortPairs() {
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
    for (int32_t i = Count() - 1; i >= 1; --i) {
        const TKerningPairEx* pair = Get(i);
        const TKerningPairEx* before = Get(i - 1);
        if (pair->Left == before->Left && pair->Right == before->Right) {
            TWarningCollector::AddFmt(u"kern table has same kerning pair twice (%d, %d) (or more).",
                                      {int32_t{pair->Left}, int32_t{pair->Right}});
            fKerningPairListNew.Delete(i);
        }
    }
}

int32_t TTableKern::KerningPairIndex(int32_t KerningLeft, int32_t KerningRight) const {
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
    const int64_t start = StreamData.Position();
    if (BytesLeft(StreamData) < kKernHeaderSize) {
        LogFontWarningFmt(u"'kern' table of %d bytes ends inside its header",
                          {static_cast<int32_t>(BytesLeft(StreamData))});
        Version = 0;
        return;
    }
    TKernHeader header;
    kKernHeaderLayout.Read(StreamData, header);
    Version = header.version;
    const uint16_t nTables = header.nTables;
    int64_t subtableStart = start + kKernHeaderSize;
    bool format0Read = false;
    for (int32_t i = 0; i < nTables; ++i) {
        if (StreamData.Size() - subtableStart < kKernSubtableHeaderSize) {
            LogFontWarningFmt(u"'kern' table ends before subtable %d of its %d", {i + 1, int32_t{nTables}});
            return;
        }
        StreamData.SetPosition(subtableStart);
        TKernSubtableHeader subtable;
        kKernSubtableHeaderLayout.Read(StreamData, subtable);
        const uint16_t subtableVersion = subtable.version;
        const uint16_t length = subtable.length;
        // The format is coverage's high byte.
        const int32_t format = subtable.coverage >> 8;
        if (format == 2) {
            TWarningCollector::AddFmt(u"Unsupported Kern FormatType %d Version %d.",
                                      {format, int32_t{subtableVersion}});
        } else if (format != 0) {
            TWarningCollector::AddFmt(u"Unknown Kern FormatType %d Version %d.",
                                      {format, int32_t{subtableVersion}});
        } else if (subtableVersion != 0) {
            TWarningCollector::AddFmt(u"Unsupported Kern SubtableVersion: FormatType %d SubtableVersion %d.",
                                      {0, int32_t{subtableVersion}});
        } else if (!format0Read) {
            format0Read = true;
            LoadFormat0Body(StreamData);
        }
        subtableStart += length;
    }
}

// The pairs are bounded by the table's end, not by the subtable's length, which wraps at 64 KiB.
void TTableKern::LoadFormat0Body(TStream& StreamData) {
    if (BytesLeft(StreamData) < kKernFormat0HeaderSize) {
        LogFontWarningFmt(u"'kern' table ends inside its format 0 subtable header", {});
        return;
    }
    TKernFormat0Header header;
    kKernFormat0HeaderLayout.Read(StreamData, header);
    const uint16_t nPairs = header.nPairs;
    const uint16_t searchRange = header.searchRange;
    const uint16_t entrySelector = header.entrySelector;
    const uint16_t rangeShift = header.rangeShift;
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
    const int64_t fitting = BytesLeft(StreamData) / kKernPairRecordSize;
    const int32_t count = fitting < nPairs ? static_cast<int32_t>(fitting) : int32_t{nPairs};
    if (count < nPairs) {
        LogFontWarningFmt(u"'kern' table holds %d of its %d pairs", {count, int32_t{nPairs}});
    }
    AddKerningPairRecords(StreamData, count);
    RemoveDuplicates();
}

void TTableKern::SaveToStream(TStream& StreamData) {
    SortPairs();
    const int32_t nPairs = Count();
    std::vector<uint8_t> bytes;
    bytes.reserve(kKernHeaderSize + kKernSubtableHeaderSize + kKernFormat0HeaderSize +
                  static_cast<size_t>(nPairs) * kKernPairRecordSize);
    kKernHeaderLayout.Append(bytes, TKernHeader{Version, static_cast<uint16_t>(nPairs > 0 ? 1 : 0)});
    if (nPairs > 0) {
        const TKernSearchValues search = KernSearchValues(nPairs);
        const int64_t subtableLength =
            kKernSubtableHeaderSize + kKernFormat0HeaderSize + int64_t{kKernPairRecordSize} * nPairs;
        kKernSubtableHeaderLayout.Append(bytes, TKernSubtableHeader{0, static_cast<uint16_t>(subtableLength),
                                                                    kKernHorizontalFormat0Coverage});
        kKernFormat0HeaderLayout.Append(bytes,
                                        TKernFormat0Header{static_cast<uint16_t>(nPairs), search.searchRange,
                                                           search.entrySelector, search.rangeShift});
        for (int32_t i = 0; i < nPairs; ++i) {
            kKernPairRecordLayout.Append(bytes, KernPairRecordOf(*Get(i)));
        }
    }
    StreamData.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
}

void TTableKern::LoadKerningPairsFromStream(TStream& StreamData) {
    const uint16_t count = ReadUInt16BE(StreamData);
    if (BytesLeft(StreamData) < int64_t{count} * kKernPairRecordSize) {
        throw EReadError(u"Kerning pair snapshot of " + IntToStr(int32_t{count}) +
                         u" pairs is longer than its stream");
    }
    AddKerningPairRecords(StreamData, count);
}

void TTableKern::AddKerningPairRecords(TStream& StreamData, int32_t aCount) {
    if (aCount <= 0) {
        return;
    }
    std::vector<uint8_t> records(static_cast<size_t>(aCount) * kKernPairRecordSize);
    StreamData.ReadBuffer(records.data(), static_cast<int64_t>(records.size()));
    fKerningPairListNew.SetCapacity(Count() + aCount);
    for (int32_t i = 0; i < aCount; ++i) {
        TKernPairRecord record;
        kKernPairRecordLayout.Load(
            std::span<const uint8_t>(records).subspan(static_cast<size_t>(i) * kKernPairRecordSize), record);
        AddKerningPairNew(record.left, record.right, record.value);
    }
}

void TTableKern::SaveKerningPairsToStream(TStream& StreamData,
                                          TSelectedGlyphList& TheSelectedGlyphList) const {
    const int64_t countPosition = StreamData.Position();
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
    StreamData.SetPosition(endPosition);
}

} // namespace qm
