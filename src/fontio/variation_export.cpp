/*
 * Writes the OpenType variation tables STAT, avar, fvar, gvar and MVAR from a font container's
 * axes, style attributes, named instances, glyph variation headers and font metrics.
 * TOpenTypeExporter::BuildVariationTables drives the work: it puts a new table in the font's table
 * list and hands that table's stream to the matching TVarExporter method. The container is the
 * shared state, and each save method rebuilds the axis ids before it reads the axes. STAT
 * describes all axes, while avar, fvar and gvar cover those marked as used, so these three must
 * see the same used axes in the same order. Names are added to the name table before the tables
 * that refer to them by ID are written.
 */
#include "fontio/variation_export.h"

#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontdata/names/name_table.h"
#include "fontdata/records/font_data_types.h"
#include "fontdata/records/loca_offsets.h"
#include "fontdata/streams/font_streams.h"
#include "fontio/export_options.h"
#include "fontio/sfnt_exporter.h"
#include "outline/glyph_layers.h"
#include "rtl/streams.h"
#include "sfnt/font_table_list.h"
#include "sfnt/raw_table_holders.h"
#include "variation/base_layers.h"
#include "variation/font_masters.h"
#include "variation/glyph_layer_interpolator.h"
#include "variation/glyph_variation_headers.h"
#include "variation/item_variation_store.h"
#include "variation/metrics_interpolators.h"
#include "variation/named_instances.h"
#include "variation/style_attributes.h"
#include "variation/variation_axes.h"
#include "variation/variation_axis.h"
#include "variation/variation_records.h"

#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace qm {

namespace var_export {
namespace {

// Minor version 2 is the one that allows axis value format 4; its header is the same as that of
// 1.1.
constexpr uint16_t kStatMinorVersion = 2;
constexpr uint16_t kStatDesignAxisSize = kStatAxisRecordLayout.Size;
// The STAT 1.1 header: the 1.0 header and elidedFallbackNameID.
constexpr int32_t kStatHeaderSize = kStatHeaderLayout.Size + 2;
// The axis records follow the header directly, so the header's size is also their offset.
constexpr uint16_t kFvarAxesArrayOffset = kFvarHeaderLayout.Size;
// The format expects 2 in this reserved field, not 0.
constexpr uint16_t kFvarReserved = 2;
constexpr uint16_t kFvarAxisSize = kFvarVariationAxisRecordLayout.Size;
constexpr int32_t kFvarCoordinateSize = 4;
constexpr int32_t kFvarPostScriptNameIDSize = 2;
// With this flag clear, gvar offsets are 16-bit and count units of two bytes, which is why the
// glyph data must then have even lengths.
constexpr uint16_t kGvarLongOffsets = 0x0001;
constexpr uint16_t kMvarValueRecordSize = kMvarValueRecordLayout.Size;

// A count or offset of a 16-bit field; a larger one raises FontException naming the field.
uint16_t CheckedUInt16(int64_t aValue, const char16_t* aTable, const char16_t* aField) {
    // The value arrives as int64_t so that sums and products can be tested before they are
    // narrowed: 65535 passes, while 65536 raises instead of wrapping to 0.
    if (aValue < 0 || aValue > std::numeric_limits<uint16_t>::max()) {
        RaiseFontExceptionFmt(u"The %s table cannot hold %s %d: the field has 16 bits.",
                              {aTable, aField, static_cast<long long>(aValue)});
    }
    return static_cast<uint16_t>(aValue);
}

uint32_t CheckedUInt32(int64_t aValue, const char16_t* aTable, const char16_t* aField) {
    // The uint32_t limit is converted to int64_t for this comparison, so no signed value is turned
    // into a large unsigned one.
    if (aValue < 0 || aValue > std::numeric_limits<uint32_t>::max()) {
        RaiseFontExceptionFmt(u"The %s table cannot hold %s %d: the field has 32 bits.",
                              {aTable, aField, static_cast<long long>(aValue)});
    }
    return static_cast<uint32_t>(aValue);
}

// Gives the 16.16 form that axis values have in STAT and fvar; 400.5, for instance, becomes
// 0x01908000.
TFixedRec FixedOf(double aValue) {
    return TFixedRec::FromFixed(DoubleToFixed(aValue));
}

// One STAT axis-value table, as its record layouts give it.
void WriteStatAxisValue(TStream& aStream, const TStatAxisValue& aValue) {
    TStatAxisValueTable table;
    table.format = aValue.format;
    table.flags = aValue.Flags();
    table.valueNameID = aValue.valueNameID;
    // Format 4 is the one with a variable length: a head with the number of axes, then one index
    // and value pair for each axis. It is therefore written piece by piece and leaves early, while
    // formats 1 to 3 fill the one record and write it whole.
    if (aValue.format == 4) {
        const TAxisCombinations& items = aValue.axisCombinations;
        kStatAxisValueFormat4HeadLayout.Write(
            aStream, {aValue.format, CheckedUInt16(items.Count(), u"STAT", u"an axisCount of"), table.flags,
                      table.valueNameID});
        for (const TAxisItem* item : items) {
            kStatAxisValueRecordLayout.Write(
                aStream, {static_cast<uint16_t>(item->axis->ItemIndex()), FixedOf(item->value)});
        }
        return;
    }
    // Any other format gets its number and nothing more. The caller has already counted this value
    // and taken an offset for it, so something must stand at that place.
    if (aValue.format < 1 || aValue.format > 3) {
        WriteUInt16BE(aStream, aValue.format);
        return;
    }
    // Formats 1 to 3 describe a single axis, so the first item is used and further ones are
    // ignored. Without an item, axisIndex and value keep what the record started with.
    if (aValue.axisCombinations.Count() > 0) {
        const TAxisItem* item = aValue.axisCombinations.AxisItems(0);
        table.axisIndex = static_cast<uint16_t>(item->axis->ItemIndex());
        table.value = FixedOf(item->value);
    }
    switch (aValue.format) {
    case 1:
        kStatAxisValueFormat1Layout.Write(aStream, table);
        break;
    case 2:
        table.rangeMinValue = aValue.rangeMinValue;
        table.rangeMaxValue = aValue.rangeMaxValue;
        kStatAxisValueFormat2Layout.Write(aStream, table);
        break;
    // Format 3 is the one value left here, since the range test above has returned for those
    // outside 1 to 3.
    default:
        table.linkedValue = FixedOf(aValue.linkedValue);
        kStatAxisValueFormat3Layout.Write(aStream, table);
        break;
    }
}

// The headers of the glyph's variation data; null for a glyph that has none to write.
TTupleVariationHeaders* GlyphHeaders(TGlyphContainer* aGlyph) {
    if (aGlyph == nullptr || aGlyph->Layers() == nullptr) {
        return nullptr;
    }
    TGlyphLayerInterpolator* interpolator = aGlyph->Layers()->GetInterpolator();
    return interpolator != nullptr ? interpolator->TupleVariationHeaders() : nullptr;
}

} // namespace
} // namespace var_export

// The container is borrowed, not owned, and must outlive the exporter.
TVarExporter::TVarExporter(TFontContainer* aFontContainer) : fFontContainer(aFontContainer) {}

TVarExporter::~TVarExporter() = default;

// Lays the table out as header, axis records, array of value offsets, then the value tables. Both
// header offsets are computed before anything is written, so the writes below must keep this order
// and these sizes.
void TVarExporter::SaveToStreamSTAT(TStream& aStream) {
    using namespace var_export;
    TVariationAxes& axes = *fFontContainer->VariationAxes();
    TStyleAttributes& attributes = *fFontContainer->StyleAttributes();
    const TStatAxisValues& values = attributes.StatAxisValues;
    axes.RebuildIds();
    const int32_t axisCount = axes.Count();
    const int32_t valueCount = values.Count();

    TStatHeader header;
    header.majorVersion = 1;
    header.minorVersion = kStatMinorVersion;
    header.designAxisSize = kStatDesignAxisSize;
    header.designAxisCount = CheckedUInt16(axisCount, u"STAT", u"a designAxisCount of");
    // An offset of 0 says that the array is absent, so it is not pointed at when there are no
    // axes; the value offsets below follow the same rule.
    header.designAxesOffset = axisCount > 0 ? kStatHeaderSize : 0;
    header.axisValueCount = CheckedUInt16(valueCount, u"STAT", u"an axisValueCount of");
    // With a header of 20 bytes and axis records of 8, two axes put the offset array at 20 + 16 =
    // 36.
    header.offsetToAxisValueOffsets =
        valueCount > 0 ? static_cast<uint32_t>(kStatHeaderSize + kStatDesignAxisSize * axisCount) : 0;
    kStatHeaderLayout.Write(aStream, header);
    // The header layout ends with the 1.0 fields, so this last one is written by hand;
    // kStatHeaderSize counts its two bytes.
    WriteUInt16BE(aStream, static_cast<uint16_t>(attributes.ElidedFallbackNameID));

    // Axes not marked as used are written too, because the axis indexes in the value tables count
    // through the whole list.
    for (const TVariationAxis* axis : axes) {
        kStatAxisRecordLayout.Write(aStream, {axis->AxisTag, axis->axisNameID, axis->axisOrdering});
    }
    if (valueCount == 0) {
        return;
    }
    // The offsets come before the value tables, whose lengths differ by format, so the tables are
    // collected here first to learn where each one starts.
    TMemoryStream tables;
    std::vector<int64_t> offsets;
    offsets.reserve(static_cast<size_t>(valueCount));
    for (const TStatAxisValue* value : values) {
        // Offsets count from the start of the offset array, which takes two bytes per value. With
        // three values the first table is at 6, and if that is a 12-byte format 1 table, the
        // second is at 18.
        offsets.push_back(2 * int64_t{valueCount} + tables.Position());
        WriteStatAxisValue(tables, *value);
    }
    for (const int64_t offset : offsets) {
        WriteUInt16BE(aStream, CheckedUInt16(offset, u"STAT", u"an axis value offset of"));
    }
    tables.SetPosition(0);
    aStream.CopyFrom(tables, tables.Size());
}

void TVarExporter::SaveToStreamAvar(TStream& aStream) {
    using namespace var_export;
    TVariationAxes& axes = *fFontContainer->VariationAxes();
    axes.RebuildIds();
    // A reader finds the maps by walking them in turn, so the count must equal the number of axes
    // that pass the axisUsed test below.
    kAvarHeaderLayout.Write(aStream, {1, 0, 0, CheckedUInt16(axes.Used(), u"avar", u"an axisCount of")});
    for (const TVariationAxis* axis : axes) {
        if (axis->axisUsed) {
            axis->SaveValueMapsToStream(aStream);
        }
    }
}

void TVarExporter::SaveToStreamFvar(TStream& aStream) {
    using namespace var_export;
    TVariationAxes& axes = *fFontContainer->VariationAxes();
    TVarInstances& instances = *fFontContainer->VarInstances();
    axes.RebuildIds();
    const int32_t axisCount = axes.Used();
    // Decided once for all instances: fvar has one instanceSize, and readers tell from it whether
    // records end in a PostScript name ID.
    const bool postScriptNames = instances.IncludesPostScriptNames();
    TFvarHeader header;
    header.majorVersion = 1;
    header.minorVersion = 0;
    header.axesArrayOffset = kFvarAxesArrayOffset;
    header.reserved = kFvarReserved;
    header.axisCount = CheckedUInt16(axisCount, u"fvar", u"an axisCount of");
    header.axisSize = kFvarAxisSize;
    header.instanceCount = CheckedUInt16(instances.IncludesCount(), u"fvar", u"an instanceCount of");
    // Two used axes give 2 * 4 + 4 = 12 bytes, or 14 with the PostScript name ID. The instance
    // loop must write exactly this many bytes per record, or later instances are read from the
    // wrong place.
    header.instanceSize =
        CheckedUInt16(int64_t{axisCount} * kFvarCoordinateSize + kFvarInstanceRecordHeadLayout.Size +
                          (postScriptNames ? kFvarPostScriptNameIDSize : 0),
                      u"fvar", u"an instanceSize of");
    kFvarHeaderLayout.Write(aStream, header);

    for (const TVariationAxis* axis : axes) {
        if (axis->axisUsed) {
            kFvarVariationAxisRecordLayout.Write(
                aStream, {axis->AxisTag, FixedOf(axis->minValue), FixedOf(axis->defaultValue),
                          FixedOf(axis->maxValue), axis->Flags(), axis->axisNameID});
        }
    }
    for (const TVarInstance* instance : instances) {
        // instanceCount came from IncludesCount, so the records written must be those with
        // fInclude set.
        if (!instance->fInclude) {
            continue;
        }
        kFvarInstanceRecordHeadLayout.Write(aStream, {static_cast<uint16_t>(instance->SubfamilyNameID), 0});
        for (const TVariationAxis* axis : axes) {
            if (!axis->axisUsed) {
                continue;
            }
            // LocationIndex is the axis's place in the instance's coordinates; it need not match
            // the place among the used axes, so the coordinates cannot simply be copied in
            // sequence.
            const int32_t index = axis->LocationIndex();
            const double design = instance->fCoordinates.ValidIndex(index)
                                      ? instance->fCoordinates.Items(index)
                                      : axis->defaultValue;
            // Stored coordinates are positions in design space, whereas fvar gives them on the
            // user's scale.
            WriteFixedBE(aStream, axis->DesignSpaceToUser(design));
        }
        // Tests the flag for the whole table, not whether this instance has a name, as all records
        // must have the same length.
        if (postScriptNames) {
            WriteUInt16BE(aStream, static_cast<uint16_t>(instance->PostScriptNameID));
        }
    }
}

// Tells whether the glyph's variations can be written, and logs a warning when an incompatible
// outline prevents it. A glyph without headers also gives true, so the caller must check for
// headers itself.
bool TVarExporter::GlyphVariesCompatibly(int32_t aGlyphIndex) {
    using namespace var_export;
    TGlyphContainer* glyph = fFontContainer->Items(aGlyphIndex);
    TTupleVariationHeaders* headers = GlyphHeaders(glyph);
    if (headers == nullptr || headers->FullyCompatible()) {
        return true;
    }
    for (const TTupleVariationHeader* header : *headers) {
        if (!header->fIncompatible) {
            continue;
        }
        // The peak tuple usually leads to a master, whose name is shown; when none is found there,
        // the tuple itself is turned into a name.
        TFontMaster* master = nullptr;
        const std::u16string masterName =
            fFontContainer->FontMasters()->FindByTuple(header->fPeakTuple, master)
                ? fFontContainer->VariationAxes()->DisplayName(*master)
                : fFontContainer->VariationAxes()->DisplayName(header->fPeakTuple);
        LogFontWarningFmt(u"Glyph \"%s\" (%d) is written without variations: its outline at master \"%s\" "
                          u"is not compatible with the default master.",
                          {glyph->Name(), aGlyphIndex, masterName});
        // One incompatible master is enough to leave out the glyph's variations, so the first one
        // is named and the rest are not listed.
        break;
    }
    return false;
}

void TVarExporter::SaveToStreamGvar(TStream& aStream) {
    using namespace var_export;
    TVariationAxes& axes = *fFontContainer->VariationAxes();
    axes.RebuildIds();
    const int32_t axisCount = axes.Used();
    const int32_t glyphCount = fFontContainer->Count();

    // The header needs the offset format, the number of shared tuples and the sizes, none of which
    // is known until all glyphs are done. The glyph data are therefore collected here, and
    // SaveToStream gathers the shared tuples along the way.
    TMemoryStream data;
    TVarTuples sharedTuples;
    TOffsets offsets;
    // One entry more than there are glyphs: the data of glyph i run from offset i to offset i + 1,
    // and two equal offsets mean that the glyph does not vary.
    offsets.SetCapacity(glyphCount + 1);
    offsets.Add(0);
    for (int32_t i = 0; i < glyphCount; ++i) {
        TTupleVariationHeaders* headers = GlyphHeaders(fFontContainer->Items(i));
        // GlyphVariesCompatibly comes last because it may log a warning. A glyph that fails any of
        // these tests still gets its offset below, which keeps the array in step with the glyph
        // indexes.
        if (headers != nullptr && headers->Count() > 0 && GlyphVariesCompatibly(i)) {
            headers->SaveToStream(data, sharedTuples, i);
        }
        offsets.Add(static_cast<int32_t>(
            CheckedUInt32(data.Position(), u"gvar", u"a glyph variation data offset of")));
    }
    // Settles the offset format, so it must follow the last Add and precede the calls to Format
    // and Size.
    offsets.Finalize();
    const bool shortOffsets = offsets.Format() == TOffsetFormat::ofuint16;

    // Offsets and shared tuples stand between the header and the glyph data. With a 20-byte
    // header, 100 glyphs and short offsets, the tuples start at 20 + 202 = 222; three tuples of
    // two axes at 2 bytes a coordinate then put the data at 234.
    const int64_t sharedTuplesOffset = kGvarHeaderLayout.Size + offsets.Size();
    TGvarHeader header;
    header.majorVersion = 1;
    header.minorVersion = 0;
    header.axisCount = CheckedUInt16(axisCount, u"gvar", u"an axisCount of");
    header.sharedTupleCount = CheckedUInt16(sharedTuples.Count(), u"gvar", u"a sharedTupleCount of");
    header.sharedTuplesOffset = CheckedUInt32(sharedTuplesOffset, u"gvar", u"a sharedTuplesOffset of");
    header.glyphCount = CheckedUInt16(glyphCount, u"gvar", u"a glyphCount of");
    header.flags = shortOffsets ? 0 : kGvarLongOffsets;
    header.glyphVariationDataArrayOffset =
        CheckedUInt32(sharedTuplesOffset + int64_t{axisCount} * 2 * sharedTuples.Count(), u"gvar",
                      u"a glyphVariationDataArrayOffset of");
    kGvarHeaderLayout.Write(aStream, header);
    offsets.SaveToFontStream(aStream);
    sharedTuples.SaveToStream(aStream);

    data.SetPosition(0);
    // Long offsets are plain byte positions, so the data go out as collected, without padding.
    if (!shortOffsets) {
        aStream.CopyFrom(data, data.Size());
        return;
    }
    // Here the offsets are positions in the collected data, which have no padding; the zero byte
    // is added on output. Blocks of 5 and 4 bytes lie at 0 and 5 in memory but start at 0 and 6 in
    // the file, which short offsets express as 0 and 3.
    const uint8_t* bytes = static_cast<const uint8_t*>(data.Memory());
    for (int32_t i = 0; i < glyphCount; ++i) {
        const int32_t length = offsets.Items(i + 1) - offsets.Items(i);
        if (length > 0) {
            aStream.WriteBuffer(bytes + offsets.Items(i), length);
        }
        if (length % 2 != 0) {
            WriteUInt8(aStream, 0);
        }
    }
}

void TVarExporter::SaveToStreamMVAR(TStream& aStream) {
    using namespace var_export;
    TVariationAxes& axes = *fFontContainer->VariationAxes();
    axes.RebuildIds();
    TFontMetricsInterpolator* interpolator = fFontContainer->FontMasters()->GetInterpolator();
    TItemVariationStore store;
    TMVValueRecords records;
    // Without an interpolator or headers no metric gets a record, and the table is written with a
    // count of 0.
    if (interpolator != nullptr && interpolator->FontMetricsHeaders() != nullptr) {
        const TFontMetricsHeaders& headers = *interpolator->FontMetricsHeaders();
        for (int32_t index = 0; index < kFontMetricsDeltaCount; ++index) {
            // A subtable of one row for this metric alone. Regions and deltas are added in pairs,
            // since a delta belongs to the region at the same place in RegionIndexes.
            TItemVariationDataSubtable scratch;
            TDeltaSet* row = scratch.AddDeltaSet();
            for (const TFontMetricsHeader* header : headers) {
                const int32_t delta = header->Delta(index);
                // Regions where the metric does not change are left out, and a metric that changes
                // in none of them gets no record at all.
                if (delta != 0) {
                    scratch.RegionIndexes.Add(store.ForceRegion(*header));
                    row->Add(delta);
                }
            }
            if (scratch.RegionIndexes.Count() == 0) {
                continue;
            }
            auto record = std::make_unique<TMVValueRecord>();
            record->valueTag = TVariationMetrics::MetricTag(index);
            // Moves the row into the shared store and sets in the record the outer and inner index
            // under which a reader finds it.
            store.MergeVariation(scratch, *record);
            records.Add(std::move(record));
        }
    }
    // Readers may look up a metric by binary search, so the records must be in tag order, which
    // the order of the metric indexes need not be.
    records.SortByTag();
    const int32_t count = records.Count();
    // The last field is the offset of the variation store, directly after the records: three
    // records of 8 bytes behind the 12-byte header put it at 36.
    kMvarHeaderLayout.Write(aStream,
                            {1, 0, 0, kMvarValueRecordSize, static_cast<uint16_t>(count),
                             static_cast<uint16_t>(kMvarHeaderLayout.Size + kMvarValueRecordSize * count)});
    for (const TMVValueRecord* record : records) {
        kMvarValueRecordLayout.Write(
            aStream, {record->valueTag, record->deltaSetOuterIndex, record->deltaSetInnerIndex});
    }
    store.SaveToStream(aStream, &axes);
}

void TOpenTypeExporter::BuildVariationTables() {
    using namespace var_export;
    CheckAbort();
    DoProgress(u"Collecting variable font data", 47, false);
    TFontContainer& font = *fFontContainer;
    // Missing options count as a variable export.
    const bool variableExport = fOptions == nullptr || fOptions->ExportVar == TExportVar::evVariable;
    if (!variableExport) {
        // Changes the container itself, so its variations are gone for whatever uses it
        // afterwards.
        font.RemoveVar();
    }
    TVarExporter exporter(&font);
    auto* name = dynamic_cast<TTableName*>(fFontTables->TableByName(Tag("name")));
    TNameList* names = name != nullptr ? &name->NameList() : nullptr;
    // The stream reference is taken before the table moves into the list. It stays valid because
    // the move hands over the pointer and leaves the table object in place; the list owns the
    // table from then on.
    auto addTable = [this](std::unique_ptr<TStreamTable> aTable) -> TStream& {
        TStream& stream = aTable->MemoryStream();
        fFontTables->Add(std::move(aTable));
        return stream;
    };
    // Outside the variable branch below, so a static export gets a STAT table too if the font
    // still has axes.
    if (font.VariationAxes()->Count() > 0) {
        if (names != nullptr) {
            // Must come before the STAT table is written, as that stores the name IDs of the axes
            // and their values; the instance names below precede fvar for the same reason.
            font.VariationAxes()->AddToName(*names);
            font.StyleAttributes()->AddToName(*names);
        }
        exporter.SaveToStreamSTAT(addTable(std::make_unique<TTableSTAT>(TTableSTAT::kTableTag)));
    }
    if (variableExport && font.IsVariable()) {
        if (names != nullptr) {
            font.VarInstances()->AddToName(*names);
        }
        // Must run before avar, fvar and gvar are written: a change to the axes between them could
        // make their axis counts disagree.
        font.VariationAxes()->Optimize();
        DoProgress(u"Collecting variable font data.", 50, false);
        if (font.VariationAxes()->HasAxisValueMaps()) {
            exporter.SaveToStreamAvar(addTable(std::make_unique<TTableAvar>(TTableAvar::kTableTag)));
        }
        DoProgress(u"Collecting variable font data..", 54, false);
        exporter.SaveToStreamFvar(addTable(std::make_unique<TTableFvar>(TTableFvar::kTableTag)));
        DoProgress(u"Collecting variable font data...", 58, false);
        exporter.SaveToStreamGvar(addTable(std::make_unique<TTableGvar>(TTableGvar::kTableTag)));
        DoProgress(u"Collecting variable font data....", 62, false);
        // Comes before the test for variable metrics, so that both the test and MVAR work from the
        // normalized caret values.
        font.FontMasters()->NormalizeCaret();
        DoProgress(u"Collecting variable font data.....", 63, false);
        if (font.FontMasters()->HasVariableMetrics()) {
            exporter.SaveToStreamMVAR(addTable(std::make_unique<TTableMVAR>(TTableMVAR::kTableTag)));
        }
        DoProgress(u"Collecting variable font data......", 63, false);
    }
    DoProgressPercent(65);
}

} // namespace qm
