/*
 * Reads and writes the per-glyph metrics of hmtx and vmtx and the glyph offsets of loca. These
 * tables do not store their own glyph counts or formats, so the fields holding them must be set
 * before LoadFromStream is called. The two metrics tables share templates that read, write and
 * count records, and differ only in their layouts and field names. Saving metrics recounts the
 * full records first, whereas saving loca relies on the format already being right for the
 * offsets.
 */
#include "sfnt/metrics_tables.h"

#include "fontdata/streams/font_streams.h"
#include "rtl/streams.h"

#include <span>
#include <vector>

namespace qm {

namespace {

// The bytes of a metrics table: full records for the first aFullRecords glyphs, side bearings alone for
// the rest; full records beyond the glyph count are not read.
template <class FullLayout, class SideLayout>
int64_t MetricsBytesNeeded(int64_t aNumGlyphs, int64_t aFullRecords) {
    // With 4-byte full records and 2-byte side bearings, 10 glyphs with 4 full records need 4 * 4
    // + 6 * 2 = 28 bytes; with 12 full records only 10 count, which makes 40.
    const int64_t full = aFullRecords < aNumGlyphs ? aFullRecords : aNumGlyphs;
    return int64_t{FullLayout::Size} * full + int64_t{SideLayout::Size} * (aNumGlyphs - full);
}

// Reads (advance, side bearing) per glyph: advances of glyphs past the full records repeat the last
// full record's. The caller has checked the counts against the stream.
template <class FullLayout, class SideLayout, class F>
void ReadMetricsRecords(TStream& aStream, const char16_t* aTable, uint16_t aNumGlyphs, uint16_t aFullRecords,
                        const FullLayout& aFull, const SideLayout& aSide, F&& aAdd) {
    const int64_t needed = MetricsBytesNeeded<FullLayout, SideLayout>(aNumGlyphs, aFullRecords);
    const int64_t left = aStream.Size() - aStream.Position();
    // Checked before anything is allocated or read. Bytes beyond the needed ones are accepted and
    // left in the stream.
    if (left < needed) {
        RaiseFontExceptionFmt(
            u"'%s' table of %d bytes cannot hold %d glyphs with %d full records",
            {aTable, left, static_cast<int32_t>(aNumGlyphs), static_cast<int32_t>(aFullRecords)});
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(needed));
    aStream.ReadBuffer(bytes.data(), needed);
    const std::span<const uint8_t> data(bytes);
    // Declared outside the loop on purpose: loading a side bearing leaves the advance alone, so
    // the last full record's advance carries over to the glyphs that follow. Inside the loop that
    // value would be lost. With no full record there would be no advance to repeat, which is why
    // the callers refuse that case first.
    TLongMetricRecord metric;
    size_t at = 0;
    for (uint16_t i = 0; i < aNumGlyphs; ++i) {
        if (i < aFullRecords) {
            aFull.Load(data.subspan(at, FullLayout::Size), metric);
            at += FullLayout::Size;
        } else {
            aSide.Load(data.subspan(at, SideLayout::Size), metric);
            at += SideLayout::Size;
        }
        aAdd(metric.advance, metric.sideBearing);
    }
}

// Writes every record: the first aFullRecords in full, the rest as side bearings.
template <class List, class FullLayout, class SideLayout, class Advance, class Side>
void WriteMetricsRecords(TStream& aStream, const List& aList, uint16_t aFullRecords, const FullLayout& aFull,
                         const SideLayout& aSide, Advance&& aAdvance, Side&& aSideBearing) {
    // The list decides how many records are written, not the table's glyph count.
    const int32_t count = aList.Count();
    std::vector<uint8_t> bytes;
    // An upper bound, as if every record were written in full.
    bytes.reserve(static_cast<size_t>(count) * FullLayout::Size);
    for (int32_t k = 0; k < count; ++k) {
        const TLongMetricRecord metric{aAdvance(*aList.Items(k)), aSideBearing(*aList.Items(k))};
        if (k < aFullRecords) {
            aFull.Append(bytes, metric);
        } else {
            aSide.Append(bytes, metric);
        }
    }
    // An empty list writes nothing, and data() of an empty vector may be null.
    if (!bytes.empty()) {
        aStream.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
    }
}

// The number of full records: the trailing run with the last record's advance keeps only its first
// record in full; record 0 is never compared.
template <class List, class Advance> uint16_t FullRecordCount(const List& aList, Advance&& aAdvance) {
    // For the advances 500, 600, 700, 700, 700 the search stops at k = 1, the last record that
    // differs. The run starts at k + 1, and keeping that record in full makes k + 2 = 3 full
    // records.
    const int32_t count = aList.Count();
    if (count < 2) {
        return static_cast<uint16_t>(count);
    }
    const uint16_t last = aAdvance(*aList.Items(count - 1));
    int32_t k = count - 1;
    // Stepping down before the test avoids comparing the last record with itself. If all advances
    // are equal, the loop ends at k = 0 and the result is 2; if the last two differ, every record
    // stays full.
    do {
        --k;
    } while (k > 0 && aAdvance(*aList.Items(k)) == last);
    return static_cast<uint16_t>(k + 2);
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// TTableHmtx

TTableHmtx::TTableHmtx(const TTag& TheTableTag) : TFontTable(TheTableTag) {
    CheckTableTag(TheTableTag, kTableTag, StaticClass().ClassName());
}

TTableHmtx::~TTableHmtx() = default;

void TTableHmtx::LoadFromStream(TStream& StreamData) {
    // Emptying the list first means that a load which raises on the counts or the size leaves no
    // old records behind.
    Clear();
    // Glyphs past the full records repeat the last full advance, so at least one full record is
    // needed as soon as there is a glyph.
    if (FnumberOfHMetrics == 0 && fNumGlyphs > 0) {
        RaiseFontException(u"hmtx numberOfHMetrics is zero while numGlyphs>0 !!");
    }
    HmtxMetricsList.SetCapacity(fNumGlyphs);
    ReadMetricsRecords(StreamData, u"hmtx", fNumGlyphs, FnumberOfHMetrics, kLongHorMetricLayout,
                       kLeftSideBearingLayout, [this](uint16_t advance, int16_t side) {
                           auto record = std::make_unique<THmtxMetrics>();
                           record->advanceWidth = advance;
                           record->leftSideBearing = side;
                           HmtxMetricsList.Add(std::move(record));
                       });
}

void TTableHmtx::SaveToStream(TStream& StreamData) {
    // This can change FnumberOfHMetrics, and a reader needs the same number to split the records
    // again. The copy kept in the font's hhea table therefore has to be taken after this call or
    // after UpdateNumberOfHMetrics.
    UpdateNumberOfHMetrics();
    WriteMetricsRecords(
        StreamData, HmtxMetricsList, FnumberOfHMetrics, kLongHorMetricLayout, kLeftSideBearingLayout,
        [](const THmtxMetrics& m) { return m.advanceWidth; },
        [](const THmtxMetrics& m) { return m.leftSideBearing; });
}

// The side bearing comes before the advance here, the reverse of their order in the table. Both
// keep only their low 16 bits. The record is appended without changing fNumGlyphs, unlike Insert
// and Delete.
void TTableHmtx::AddHorizontalMetrics(int32_t LeftSideBearing, int32_t AdvanceWidth) {
    auto record = std::make_unique<THmtxMetrics>();
    record->advanceWidth = static_cast<uint16_t>(AdvanceWidth);
    record->leftSideBearing = static_cast<int16_t>(LeftSideBearing);
    HmtxMetricsList.Add(std::move(record));
}

void TTableHmtx::Add(std::unique_ptr<THmtxMetrics> HmtxMetrics) {
    HmtxMetricsList.Add(std::move(HmtxMetrics));
}

// Makes room for a new glyph: the records from GlyphIndex on move up by one, and the new one keeps
// its default values until the setters fill it.
void TTableHmtx::Insert(int32_t GlyphIndex) {
    auto record = std::make_unique<THmtxMetrics>();
    HmtxMetricsList.Insert(GlyphIndex, record.get());
    // Released only once the list holds the record; the count also changes after that, so an
    // Insert that raises leaves fNumGlyphs as it was.
    record.release();
    ++fNumGlyphs;
}

void TTableHmtx::Delete(int32_t GlyphIndex) {
    HmtxMetricsList.Delete(GlyphIndex);
    // FnumberOfHMetrics is not adjusted here or in Insert; it is correct again after
    // UpdateNumberOfHMetrics.
    --fNumGlyphs;
}

void TTableHmtx::Swap(int32_t Index1, int32_t Index2) {
    HmtxMetricsList.Exchange(Index1, Index2);
}

// Leaves fNumGlyphs and FnumberOfHMetrics alone, since LoadFromStream calls this first and then
// depends on both.
void TTableHmtx::Clear() {
    HmtxMetricsList.Clear();
}

// The common range check of the getters and setters, with aError as the message of the exception.
// It is const yet returns a modifiable record, because the list holds pointers; the setters write
// through that reference.
THmtxMetrics& TTableHmtx::Record(int32_t Index, const char16_t* aError) const {
    if (Index < 0 || Index >= HmtxMetricsList.Count()) {
        RaiseFontException(aError);
    }
    return *HmtxMetricsList.Items(Index);
}

uint16_t TTableHmtx::GetHorizontalMetricsWidth(int32_t Index) const {
    return Record(Index, u"GetHorizontalMetricsWidth").advanceWidth;
}

int16_t TTableHmtx::GetHorizontalMetricsLeftSide(int32_t Index) const {
    return Record(Index, u"GetHorizontalMetricsLeftSide").leftSideBearing;
}

void TTableHmtx::SetHorizontalMetricsWidth(int32_t Index, int32_t Value) {
    // A negative width becomes 0 instead of wrapping to a huge advance, as -20 would to 65516.
    // There is no upper limit: 70000 is stored as 4464.
    Record(Index, u"GetHorizontalMetricsLeftSide").advanceWidth =
        static_cast<uint16_t>(Value < 0 ? 0 : Value);
}

void TTableHmtx::SetHorizontalMetricsLeftSide(int32_t Index, int32_t Value) {
    Record(Index, u"GetHorizontalMetricsLeftSide").leftSideBearing = static_cast<int16_t>(Value);
}

void TTableHmtx::UpdateNumberOfHMetrics() {
    FnumberOfHMetrics =
        FullRecordCount(HmtxMetricsList, [](const THmtxMetrics& m) { return m.advanceWidth; });
}

// The average over all glyphs, with zero-width ones included in the divisor and the fraction
// dropped: 500, 0, 700 give 1200 / 3 = 400.
int32_t TTableHmtx::CalculatedAvgCharWidthVersion012() const {
    if (HmtxMetricsList.Count() == 0) {
        return 0;
    }
    int64_t sum = 0;
    for (const THmtxMetrics* m : HmtxMetricsList) {
        sum += m->advanceWidth;
    }
    return static_cast<int32_t>(sum / HmtxMetricsList.Count());
}

// Divides by the number of glyphs whose width is not zero, so 500, 0, 700 give 1200 / 2 = 600. An
// empty list and a list of zero widths both give 0, which also avoids a division by zero.
int32_t TTableHmtx::CalculatedAvgCharWidthVersion3() const {
    int64_t sum = 0;
    int64_t nonZero = 0;
    for (const THmtxMetrics* m : HmtxMetricsList) {
        sum += m->advanceWidth;
        nonZero += m->advanceWidth != 0 ? 1 : 0;
    }
    return nonZero == 0 ? 0 : static_cast<int32_t>(sum / nonZero);
}

// ---------------------------------------------------------------------------------------------------
// TTableVmtx

TTableVmtx::TTableVmtx(const TTag& TheTableTag) : TFontTable(TheTableTag) {
    CheckTableTag(TheTableTag, kTableTag, StaticClass().ClassName());
}

TTableVmtx::~TTableVmtx() = default;

void TTableVmtx::LoadFromStream(TStream& StreamData) {
    Clear();
    // As in hmtx, the first glyph needs a full record whose advance the later ones can repeat.
    // Both counts must be set beforehand.
    if (fNumOfLongVerMetrics == 0 && fNumGlyphs > 0) {
        RaiseFontException(u"vmtx numOfLongVerMetrics is zero while numGlyphs>0 !!");
    }
    VmtxMetricsList.SetCapacity(fNumGlyphs);
    ReadMetricsRecords(StreamData, u"vmtx", fNumGlyphs, fNumOfLongVerMetrics, kVertMetricLayout,
                       kTopSideBearingLayout, [this](uint16_t advance, int16_t side) {
                           auto record = std::make_unique<TVmtxMetrics>();
                           record->advanceHeight = advance;
                           record->topSideBearing = side;
                           VmtxMetricsList.Add(std::move(record));
                       });
}

void TTableVmtx::SaveToStream(TStream& StreamData) {
    // Must come before the write, which takes fNumOfLongVerMetrics as the number of full records.
    // Edits to the heights since the last count would otherwise be written with the wrong split.
    UpdateNumberOfVMetrics();
    WriteMetricsRecords(
        StreamData, VmtxMetricsList, fNumOfLongVerMetrics, kVertMetricLayout, kTopSideBearingLayout,
        [](const TVmtxMetrics& m) { return m.advanceHeight; },
        [](const TVmtxMetrics& m) { return m.topSideBearing; });
}

// Takes the side bearing first, then the height, and leaves fNumGlyphs unchanged.
void TTableVmtx::AddVerticalMetrics(int32_t TopSideBearing, int32_t AdvanceHeight) {
    auto record = std::make_unique<TVmtxMetrics>();
    record->advanceHeight = static_cast<uint16_t>(AdvanceHeight);
    record->topSideBearing = static_cast<int16_t>(TopSideBearing);
    VmtxMetricsList.Add(std::move(record));
}

// Keeps both counts, which LoadFromStream still needs after this call.
void TTableVmtx::Clear() {
    VmtxMetricsList.Clear();
}

TVmtxMetrics& TTableVmtx::Record(int32_t Index, const char16_t* aError) const {
    if (Index < 0 || Index >= VmtxMetricsList.Count()) {
        RaiseFontException(aError);
    }
    return *VmtxMetricsList.Items(Index);
}

int16_t TTableVmtx::GetVerticalMetricsTopSide(int32_t Index) const {
    return Record(Index, u"GetHorizontalMetricsLeftSide").topSideBearing;
}

uint16_t TTableVmtx::GetVerticalMetricsHeight(int32_t Index) const {
    return Record(Index, u"GetHorizontalMetricsWidth").advanceHeight;
}

void TTableVmtx::SetVerticalMetricsTopSide(int32_t Index, int32_t Value) {
    Record(Index, u"GetHorizontalMetricsLeftSide").topSideBearing = static_cast<int16_t>(Value);
}

void TTableVmtx::SetVerticalMetricsHeight(int32_t Index, int32_t Value) {
    // Negative heights are stored as 0; values above 65535 keep their low 16 bits.
    Record(Index, u"GetHorizontalMetricsLeftSide").advanceHeight =
        static_cast<uint16_t>(Value < 0 ? 0 : Value);
}

void TTableVmtx::UpdateNumberOfVMetrics() {
    fNumOfLongVerMetrics =
        FullRecordCount(VmtxMetricsList, [](const TVmtxMetrics& m) { return m.advanceHeight; });
}

// ---------------------------------------------------------------------------------------------------
// TTableLoca

TTableLoca::TTableLoca(const TTag& TheTableTag) : TFontTable(TheTableTag) {
    CheckTableTag(TheTableTag, kTableTag, StaticClass().ClassName());
}

TTableLoca::~TTableLoca() = default;

void TTableLoca::Clear() {
    IndexToLocationList.Clear();
}

void TTableLoca::LoadFromStream(TStream& StreamData) {
    Clear();
    // Without glyphs nothing is read and indexToLocFormat is not looked at.
    if (NumGlyphs == 0) {
        return;
    }
    if (indexToLocFormat != 0 && indexToLocFormat != 1) {
        RaiseFontExceptionFmt(u"Wrong indexToLocFormat value %d", {static_cast<int32_t>(indexToLocFormat)});
    }
    const int64_t size = indexToLocFormat == 0 ? 2 : 4;
    // There is one offset more than glyphs: glyph i occupies the bytes from offset i up to offset
    // i + 1, so the last glyph needs an end as well.
    const int64_t count = static_cast<int64_t>(NumGlyphs) + 1;
    const int64_t left = StreamData.Size() - StreamData.Position();
    if (left < count * size) {
        RaiseFontExceptionFmt(u"'loca' table of %d bytes cannot hold %d offsets",
                              {left, static_cast<int32_t>(count)});
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(count * size));
    StreamData.ReadBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
    IndexToLocationList.SetCapacity(static_cast<int32_t>(count));
    bool misaligned = false;
    for (int64_t i = 0; i < count; ++i) {
        auto location = std::make_unique<TIndexToLocation>();
        const uint8_t* at = &bytes[static_cast<size_t>(i * size)];
        // The list holds byte offsets whatever the format. A short entry stores half of the
        // offset, so 0x0123 is held as 0x0246.
        location->Offset =
            size == 2 ? uint32_t{LoadBigEndian<uint16_t>(at)} * 2 : LoadBigEndian<uint32_t>(at);
        misaligned = misaligned || location->Offset % 4 != 0;
        IndexToLocationList.Add(std::move(location));
    }
    // Once per table: short-format fonts are commonly aligned to two bytes only.
    if (misaligned) {
        LogFontWarningFmt(u"TheIndexToLocation.Offset mod 4 <> 0", {});
    }
}

void TTableLoca::SaveToStream(TStream& StreamData) {
    if (NumGlyphs == 0) {
        RaiseFontException(u"Can't save loca table to stream when numglyphs is zero!");
    }
    if (indexToLocFormat != 0 && indexToLocFormat != 1) {
        RaiseFontExceptionFmt(u"Wrong indexToLocFormat value %d", {static_cast<int32_t>(indexToLocFormat)});
    }
    const int32_t count = static_cast<int32_t>(NumGlyphs) + 1;
    // Every glyph needs its start and its end, so a shorter list is refused before anything is
    // written. Offsets beyond NumGlyphs + 1 are not written.
    if (IndexToLocationList.Count() < count) {
        RaiseFontExceptionFmt(u"'loca' table holds %d offsets, fewer than the %d of %d glyphs",
                              {IndexToLocationList.Count(), count, static_cast<int32_t>(NumGlyphs)});
    }
    // The format is taken as it stands. The short form keeps neither an odd offset nor one from
    // 0x20000 up, so UpdateIndexToLocFormat has to run after the last change to the offsets and
    // before saving.
    const size_t size = indexToLocFormat == 0 ? 2 : 4;
    std::vector<uint8_t> bytes(static_cast<size_t>(count) * size);
    for (int32_t i = 0; i < count; ++i) {
        const uint32_t offset = IndexToLocationList.Items(i)->Offset;
        if (size == 2) {
            // The short form holds offset / 2 in 16 bits.
            StoreBigEndian(&bytes[static_cast<size_t>(i) * 2], static_cast<uint16_t>(offset >> 1));
        } else {
            StoreBigEndian(&bytes[static_cast<size_t>(i) * 4], offset);
        }
    }
    StreamData.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
}

// Takes the offset in bytes, never halved, and appends it without sorting. A complete list needs
// one further call for the end of the last glyph.
void TTableLoca::AddOffset(uint32_t Offset) {
    auto location = std::make_unique<TIndexToLocation>();
    location->Offset = Offset;
    IndexToLocationList.Add(std::move(location));
}

void TTableLoca::UpdateIndexToLocFormat() {
    for (const TIndexToLocation* location : IndexToLocationList) {
        // One offset that the short form cannot hold is enough to choose the long one. 0x1FFFE is
        // the largest that fits, as its half is 0xFFFF; 0x20000 would need 0x10000, which exceeds
        // 16 bits. An empty list ends up with the short format.
        if (location->Offset % 2 != 0 || location->Offset >= 0x20000) {
            indexToLocFormat = 1;
            return;
        }
    }
    indexToLocFormat = 0;
}

} // namespace qm
