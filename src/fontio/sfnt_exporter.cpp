/*
 * Lays out the table objects of a finished font copy as one sfnt font in a stream. SaveToStream
 * drives the steps in a fixed order: it resets the layout state, has BuildFontTables fill
 * fFontTables, writes a directory of blank records, writes the tables one by one, and patches the
 * head table last. fNextTableOffset carries the write position from one table to the next.
 * fDirectory mirrors the directory bytes in memory and fTotalChecksum gathers the table sums, so
 * the final adjustment needs no second pass over the font.
 */
#include "fontio/sfnt_exporter.h"

#include "fontcontainer/font_container.h"
#include "fontdata/records/font_properties.h"
#include "fontdata/records/table_base.h"
#include "fontdata/records/table_records.h"
#include "fontio/export_options.h"
#include "fontio/table_order.h"
#include "fontio/woff_writer.h"
#include "layout/model/feature_tags.h"
#include "rtl/streams.h"
#include "sfnt/font_header_tables.h"
#include "sfnt/font_table_list.h"
#include "sfnt/raw_table_holders.h"
#include "variation/base_layers.h"
#include "variation/layer_instances.h"
#include "variation/named_instances.h"
#include "variation/variable_font_subsets.h"

#include <span>

namespace qm {

namespace {

constexpr int64_t kHeadCheckSumAdjustmentOffset = TTableHead::TFields::Layout.OffsetOf(u"checkSumAdjustment");
// Table records hold 32-bit offsets and lengths.
constexpr int64_t kMaxTableRecordValue = 0xFFFFFFFF;
constexpr int64_t kOffsetTableSize = kOffsetTableLayout.Size;
constexpr int64_t kTableRecordSize = kTableRecordLayout.Size;

// The sum wraps modulo 2^32, as sfnt checksums do. Up to three trailing bytes would be left out,
// but a directory of 12 + 16 * n bytes has none: two tables give 44 bytes, or 11 words.
uint32_t WordSumOf(const std::vector<uint8_t>& aBytes) {
    uint32_t sum = 0;
    for (size_t i = 0; i + 3 < aBytes.size(); i += 4) {
        sum += LoadBigEndian<uint32_t>(aBytes.data() + i);
    }
    return sum;
}

bool IsHeadTag(const TTag& aTag) {
    return SameTag(aTag, TTableHead::kTableTag);
}

} // namespace

TOpenTypeExporter::TOpenTypeExporter(TFontContainer* aFontContainer, TAbstractTTFExportOptions* aOptions,
                                     TBaseLayer* aLayer)
    : fFontContainerOrg(aFontContainer), fOptions(aOptions),
      fFontContainer(std::make_unique<TFontContainer>()),
      fVariableFonts(std::make_unique<TVFVariableFonts>()),
      fCalculatedProperties(std::make_unique<TCalculatedProperties>()),
      fLayerInstanceSrc(std::make_unique<TBaseLayerInstance>()), fFontTables(std::make_unique<TFontTables>()),
      fFeatureTags(std::make_unique<TOpenTypeFeatureTagRecList>()),
      fTableOrderFolder(TableOffsetOrderFolder()) {
    fLayerInstanceSrc->SetLayer(aLayer);
    // Made in the body rather than the initialiser list because the fallback reads fFontContainer,
    // which must exist by then. Without a source font the axes of the empty working copy serve.
    fVarInstances = std::make_unique<TVarInstances>(
        fFontContainerOrg != nullptr ? fFontContainerOrg->VariationAxes() : fFontContainer->VariationAxes());
}

// The working copy is released after the objects created beside it. fCalculatedProperties is not
// reset here and goes afterwards, with the remaining members.
TOpenTypeExporter::~TOpenTypeExporter() {
    fVarInstances.reset();
    fFeatureTags.reset();
    fFontTables.reset();
    fLayerInstanceSrc.reset();
    fVariableFonts.reset();
    fFontContainer.reset();
}

void TOpenTypeExporter::Abort() {
    LogText(u"Aborting Exporter!");
    fAborted.store(true);
    // The lock is held across the call, so fActiveWOFF cannot be changed under the same lock
    // between the test and its use.
    const std::lock_guard<std::mutex> guard(fWOFFLock);
    if (fActiveWOFF != nullptr) {
        fActiveWOFF->Abort();
    }
}

void TOpenTypeExporter::CheckAbort() {
    if (fAborted.load()) {
        throw ETTFExportAborted(u"");
    }
}

// In a folder export each file gets an equal share of the bar, in whole percents: file 1 of 4 at
// 50 gives (50 + 100) / 4 = 37. The bounds below hold only while fCurrentExport runs from 0 to
// fNumberOfExports - 1. With fewer than two exports the value passes unchanged.
void TOpenTypeExporter::DoProgress(const std::u16string& aText, int32_t aPercentage, bool aForce) {
    int32_t percentage = aPercentage;
    if (fNumberOfExports >= 2) {
        percentage = (percentage + 100 * fCurrentExport) / fNumberOfExports;
    }
    CheckCondition(percentage >= 0, u"Progress cannot be negative!");
    CheckCondition(percentage <= 100, u"Progress cannot exceed 100%!");
    // Kept so that DoProgressPercent can repeat the text. That call passes fLastActivity itself as
    // aText, which makes this a harmless self-assignment.
    fLastActivity = aText;
    if (fOnProgress) {
        fOnProgress(this, aText, percentage, aForce);
    }
}

void TOpenTypeExporter::DoProgressPercent(int32_t aPercentage) {
    DoProgress(fLastActivity, aPercentage, true);
}

// aPart is a percentage of the span, not a fraction: 71 to 80 at part 33 adds 2.97, rounded to 3,
// and reports 74.
void TOpenTypeExporter::DoProgressRange(int32_t aLow, int32_t aHigh, double aPart) {
    DoProgressPercent(aLow + RoundToInt((aHigh - aLow) * aPart * 0.01));
}

void TOpenTypeExporter::SaveToStream(TStream& aStream) {
    LogText(u"  Begin SaveToStream");
    fStream = &aStream;
    fStreamStartPos = aStream.Position();
    fNextTableOffset = fStreamStartPos;
    fChecksumAdjust = 0;
    fTotalChecksum = 0;
    // Drops the table objects of an earlier save, so pointers obtained from the FontTable
    // accessors must not be kept across a call.
    fFontTables->Clear();
    BuildFontTables();
    // The table count and fVersion are fixed in the stream from here on; BuildFontTables has to
    // settle both before this step.
    WriteOffsetTable();
    InitTableOffsetOrder();
    WriteTables();
    WriteChecksumAdjustment();
    LogText(u"  End SaveToStream");
}

void TOpenTypeExporter::WriteOffsetTable() {
    CheckAbort();
    DoProgressPercent(67);
    const int32_t numTables = fFontTables->Count();
    if (numTables > 0xFFFF) {
        RaiseFontExceptionFmt(u"Too many tables for an sfnt font: %d", {numTables});
    }
    // The search fields follow from the table count: 10 records of 16 bytes give searchRange 128,
    // entrySelector 3 and rangeShift 160 - 128 = 32.
    const TBinarySearchHeader search =
        CalcBinarySearchHeader(numTables, static_cast<int32_t>(kTableRecordSize));
    fDirectory.assign(static_cast<size_t>(kOffsetTableSize + kTableRecordSize * numTables), 0);
    const TOffsetTable offsetTable{fVersion, static_cast<uint16_t>(numTables), search.searchRange,
                                   search.entrySelector, search.rangeShift};
    kOffsetTableLayout.Store(fDirectory, offsetTable);
    fStream->SetPosition(fStreamStartPos);
    // The records are written in full here and again table by table, so the directory has its final
    // size before any table data follow it.
    fStream->WriteBuffer(fDirectory.data(), static_cast<int64_t>(fDirectory.size()));
    DoProgressPercent(68);
}

void TOpenTypeExporter::InitTableOffsetOrder() {
    CheckAbort();
    DoProgressPercent(69);
    // The options decide which order list applies; fVersion is consulted only when the exporter
    // was given none.
    const bool asCFF = fOptions != nullptr ? fOptions->ExportAsCFF : fVersion == kVersionCFF;
    fFontTables->InitialisePreferredTableOffsetOrder(TableOffsetOrderFromFolder(fTableOrderFolder, asCFF));
    DoProgressPercent(70);
}

void TOpenTypeExporter::WriteTables() {
    CheckAbort();
    DoProgress(u"Export font data", 71, true);
    // WriteOffsetTable does not advance fNextTableOffset, so the start of the data is computed
    // here: 10 tables in a font at position 100 begin at 100 + 160 + 12 = 272.
    fNextTableOffset = fStreamStartPos + kTableRecordSize * fFontTables->Count() + kOffsetTableSize;
    ReserveOutput();
    const TPreferredTableOffsetOrder& order = *fFontTables->PreferredTableOffsetOrder;
    const int32_t n = order.Count();
    // The order decides where the data go, while OffsetTableIndex decides which record is filled.
    // A table absent from the order would leave its record blank. An empty order skips the loop,
    // and with it the division by n.
    for (int32_t i = 0; i < n; ++i) {
        CheckAbort();
        const TPreferredTableOffsetOrderItem* item = order.Get(i);
        WriteTable(*item->FontTable, item->OffsetTableIndex);
        DoProgressRange(71, 80, RoundToInt(i * 100.0 / n));
    }
    DoProgressPercent(80);
}

void TOpenTypeExporter::ReserveOutput() {
    auto* memory = dynamic_cast<TMemoryStream*>(fStream);
    if (memory == nullptr) {
        return;
    }
    // The tables held as bytes are most of the file; the others, and the padding, get an eighth more
    // and a margin. A stream grown by halves while the font is written would hold up to two copies of
    // the glyph data at once.
    int64_t held = 0;
    for (int32_t i = 0; i < fFontTables->Count(); ++i) {
        TFontTable* table = fFontTables->Items(i);
        if (const auto* bytes = dynamic_cast<const TStreamTable*>(table)) {
            held += bytes->MemoryStream().Size();
        } else if (const auto* layout = dynamic_cast<const TTableOTBase*>(table)) {
            held += layout->Data().Size();
        }
    }
    constexpr int64_t kMargin = int64_t{1} << 20;
    // An absolute stream size, not an addition: data starting at 272 with 8,000,000 bytes held
    // asks for 272 + 8,000,000 + 1,000,000 + 1,048,576. Capacity is only ever raised, and a low
    // estimate costs no more than later growth.
    const int64_t wanted = fNextTableOffset + held + held / 8 + kMargin;
    if (wanted > memory->Capacity()) {
        memory->SetCapacity(wanted);
    }
}

void TOpenTypeExporter::WriteTable(TFontTable& aTable, int32_t aSlot) {
    const int64_t start = fNextTableOffset;
    const bool isHead = IsHeadTag(aTable.TableTag());
    if (isHead) {
        // Also serves as the mark that a head table was met; SaveToStream resets it to 0.
        fChecksumAdjust = start + kHeadCheckSumAdjustmentOffset;
        if (auto* head = dynamic_cast<TTableHead*>(&aTable)) {
            head->SetCheckSumAdjustment(0);
        }
    }
    fStream->SetPosition(start);
    aTable.SaveToStream(*fStream);
    const int64_t end = fStream->Position();
    // The length is known only once the table has written itself, so its bytes are already in the
    // stream when this raises, but its record is not.
    if (start - fStreamStartPos > kMaxTableRecordValue || end - start > kMaxTableRecordValue || end < start) {
        RaiseFontExceptionFmt(u"Table %s does not fit the 32-bit offset and length of an sfnt table record",
                              {TagToString(aTable.TableTag())});
    }
    // The field occupies bytes 8 to 11, so a raw table shorter than 12 bytes is not patched here.
    // The position then returns to the end, where the padding belongs.
    if (isHead && end - start >= kHeadCheckSumAdjustmentOffset + 4) {
        // A head table kept as raw bytes may carry the adjustment of the file it came from.
        fStream->SetPosition(fChecksumAdjust);
        StreamWriteULongBigEndian(*fStream, 0);
        fStream->SetPosition(end);
    }
    // Padding counts from the font's start, so a font written at any stream position keeps its tables
    // on four-byte boundaries.
    static constexpr uint8_t kZeros[4] = {};
    // The outer remainder turns 4 into 0 for a table that already ends on a boundary: an end at
    // 1234 needs 2 bytes, one at 1236 none.
    const int64_t padding = (4 - (end - fStreamStartPos) % 4) % 4;
    fStream->WriteBuffer(kZeros, padding);
    const int64_t paddedEnd = end + padding;
    fNextTableOffset = paddedEnd;

    // Reads the bytes back, so the stream must be readable and the padding already written. The
    // record below pairs this padded sum with the unpadded length.
    const uint32_t checksum = CalcStreamChecksum(*fStream, start, paddedEnd - start);
    fTotalChecksum += checksum;

    const size_t at = static_cast<size_t>(kOffsetTableSize + kTableRecordSize * aSlot);
    const TTableRecord record{aTable.TableTag(), checksum, static_cast<uint32_t>(start - fStreamStartPos),
                              static_cast<uint32_t>(end - start)};
    // The record goes into both fDirectory and the stream. If the two differed, the font checksum,
    // which is summed from fDirectory, would not match the bytes written.
    kTableRecordLayout.Store(std::span<uint8_t>(fDirectory).subspan(at), record);
    fStream->SetPosition(fStreamStartPos + static_cast<int64_t>(at));
    fStream->WriteBuffer(fDirectory.data() + at, kTableRecordSize);
}

// Must run after the last WriteTable, when the records are final and the head field still holds
// zero.
void TOpenTypeExporter::WriteChecksumAdjustment() {
    CheckAbort();
    DoProgressPercent(81);
    if (fChecksumAdjust > 0 && fNextTableOffset > 0) {
        // Cutting the 64-bit total to 32 bits gives the same result as wrapping at each addition.
        const uint32_t fontChecksum = static_cast<uint32_t>(WordSumOf(fDirectory) + fTotalChecksum);
        // Unsigned wrap-around is intended: a font sum of 0xC0000000 gives 0xF1B0AFBA, and adding
        // the two yields the magic value again.
        const uint32_t adjustment = kChecksumMagic - fontChecksum;
        // The table object is updated as well, so that callers reading it after the save see the
        // value in the stream.
        if (auto* head = dynamic_cast<TTableHead*>(FontTableHead())) {
            head->SetCheckSumAdjustment(adjustment);
        }
        fStream->SetPosition(fChecksumAdjust);
        StreamWriteULongBigEndian(*fStream, adjustment);
    }
    // Patching moved the position back into the font; this leaves the stream after the last
    // table's padding.
    fStream->SetPosition(fNextTableOffset);
    DoProgressPercent(90);
}

TFontTable* TOpenTypeExporter::FontTableByTag(const TTag& aTag) const {
    return fFontTables->TableByName(aTag);
}

// Each accessor searches the list anew and returns the base class, so callers cast to the table
// class they expect.
#define QM_EXPORTER_TABLE(Name, TagText)                                                                     \
    TFontTable* TOpenTypeExporter::FontTable##Name() const {                                                 \
        return FontTableByTag(Tag(TagText));                                                                 \
    }
// Tags are four bytes long, so three-letter names carry a trailing space that is part of the tag.
QM_EXPORTER_TABLE(Avar, "avar")
QM_EXPORTER_TABLE(CFF, "CFF ")
QM_EXPORTER_TABLE(COLR, "COLR")
QM_EXPORTER_TABLE(CPAL, "CPAL")
QM_EXPORTER_TABLE(Cvt, "cvt ")
QM_EXPORTER_TABLE(Fpgm, "fpgm")
QM_EXPORTER_TABLE(Fvar, "fvar")
QM_EXPORTER_TABLE(Gasp, "gasp")
QM_EXPORTER_TABLE(GDEF, "GDEF")
QM_EXPORTER_TABLE(Glyf, "glyf")
QM_EXPORTER_TABLE(GPOS, "GPOS")
QM_EXPORTER_TABLE(GSUB, "GSUB")
QM_EXPORTER_TABLE(Gvar, "gvar")
QM_EXPORTER_TABLE(Head, "head")
QM_EXPORTER_TABLE(Hhea, "hhea")
QM_EXPORTER_TABLE(Hmtx, "hmtx")
QM_EXPORTER_TABLE(HVAR, "HVAR")
QM_EXPORTER_TABLE(Kern, "kern")
QM_EXPORTER_TABLE(Loca, "loca")
QM_EXPORTER_TABLE(Maxp, "maxp")
QM_EXPORTER_TABLE(Meta, "meta")
QM_EXPORTER_TABLE(MVAR, "MVAR")
QM_EXPORTER_TABLE(Name, "name")
QM_EXPORTER_TABLE(OS_2, "OS/2")
QM_EXPORTER_TABLE(Post, "post")
QM_EXPORTER_TABLE(Prep, "prep")
QM_EXPORTER_TABLE(STAT, "STAT")
QM_EXPORTER_TABLE(SVG, "SVG ")
QM_EXPORTER_TABLE(Vhea, "vhea")
QM_EXPORTER_TABLE(Vmtx, "vmtx")
QM_EXPORTER_TABLE(Cmap, "cmap")
#undef QM_EXPORTER_TABLE

} // namespace qm
