/*
 * Reads the variation tables of a font from streams into the axes, named instances, style
 * attributes, masters and glyph layers of a TFontContainer. The fvar reader fills the axis list
 * that the avar, gvar, STAT and MVAR readers look up or check against, so it has to run before
 * them. The gvar and MVAR readers only collect data in fGlyphVariations, fValueRecords and
 * fItemVariationStore; InstantiateMasters later turns that into masters, font-wide metrics and
 * glyph layers. HVAR and VVAR are different: their deltas go straight into the metrics of glyph
 * layers that already exist. Table offsets are checked against the bytes between the table's start
 * and the stream's end before the reader seeks to them.
 */
#include "fontio/variation_import.h"

#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontdata/records/font_data_types.h"
#include "fontdata/records/loca_offsets.h"
#include "fontdata/records/var_tuples.h"
#include "fontdata/streams/font_streams.h"
#include "fontdata/streams/warning_collector.h"
#include "outline/glyph_layer.h"
#include "outline/glyph_layers.h"
#include "outline/outline_metrics.h"
#include "rtl/streams.h"
#include "variation/font_masters.h"
#include "variation/glyph_variation_headers.h"
#include "variation/item_variation_store.h"
#include "variation/metrics_interpolators.h"
#include "variation/named_instances.h"
#include "variation/style_attributes.h"
#include "variation/variation_axes.h"
#include "variation/variation_axis.h"
#include "variation/variation_records.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>
#include <unordered_set>
#include <vector>

namespace qm {

namespace {

// The record sizes that the tables' own size fields are checked against, and the fields that follow a
// record's fixed part.
constexpr int32_t kFvarAxisRecordSize = kFvarVariationAxisRecordLayout.Size;
// Covers only the fields before the coordinates. The coordinates take 4 bytes per axis, so the
// full minimum size is worked out in the fvar reader once axisCount is known.
constexpr int32_t kFvarInstanceFixedSize = kFvarInstanceRecordHeadLayout.Size;
constexpr int32_t kFvarPostScriptNameIDSize = 2;
constexpr int64_t kStatElidedFallbackNameIDSize = 2;
constexpr int32_t kStatDesignAxisMinSize = kStatAxisRecordLayout.Size;
constexpr int32_t kMvarValueRecordMinSize = kMvarValueRecordLayout.Size;
constexpr uint16_t kGvarLongOffsets = 0x0001;
constexpr uint16_t kFvarAxisHidden = 0x0001;
constexpr uint8_t kDeltaSetIndexMapLongCount = 1;

// The bytes of the table: from its first byte to the stream's end.
int64_t TableSizeFrom(TStream& aStream, int64_t aTableStart) {
    // The stream carries no table length of its own here, so it has to end where the table ends;
    // otherwise the bounds checks would also accept bytes that follow the table. A start beyond
    // the end gives 0, not a negative size.
    return std::max<int64_t>(aStream.Size() - aTableStart, 0);
}

// The first bytes of a variation table: where it starts in the stream, its size and its version.
struct TTableStart {
    // Offsets read from the table are added to this position before seeking, so a table need not
    // begin at position 0 of its stream.
    int64_t start = 0;
    int64_t size = 0;
    uint16_t majorVersion = 0;
    uint16_t minorVersion = 0;
};

// The two fields every variation table starts with, read before its size is checked, so that a table of
// an unknown version is reported as that.
struct TVariationTableVersion {
    uint16_t majorVersion = 0;
    uint16_t minorVersion = 0;
};
constexpr TRecordLayout kVariationTableVersionLayout{
    TRecordField{u"majorVersion", &TVariationTableVersion::majorVersion},
    TRecordField{u"minorVersion", &TVariationTableVersion::minorVersion}};
static_assert(kVariationTableVersionLayout.Size == 4);

// Leaves the stream just past the version fields, not at the table's start. The callers therefore
// seek back to offset 0 and read the version again as part of the whole header.
TTableStart ReadTableStart(TStream& aStream) {
    TTableStart table;
    table.start = aStream.Position();
    table.size = TableSizeFrom(aStream, table.start);
    TVariationTableVersion version;
    ReadUInt16RecordZeroPastEnd(aStream, kVariationTableVersionLayout, version);
    table.majorVersion = version.majorVersion;
    table.minorVersion = version.minorVersion;
    return table;
}

// The table start of a table this reader knows only in major version 1; another raises FontException
// with aUnknownVersion (major, minor).
TTableStart ReadTableStartOfVersion1(TStream& aStream, const char16_t* aUnknownVersion) {
    // Raising suits tables whose loss would make the rest of the import meaningless to continue.
    // The avar and STAT readers call ReadTableStart directly instead, because they log an unknown
    // version and return.
    const TTableStart table = ReadTableStart(aStream);
    if (table.majorVersion != 1) {
        RaiseFontExceptionFmt(aUnknownVersion, {table.majorVersion, table.minorVersion});
    }
    return table;
}

// aBytes bytes lie at aOffset inside a table of aTableSize bytes; the form cannot overflow.
bool FitsInTable(int64_t aTableSize, int64_t aOffset, int64_t aBytes) {
    // The subtraction comes after the test that aOffset is at most aTableSize, so it never goes
    // negative, and no sum of two large values is formed. With a table of 100 bytes, offset 90
    // accepts 10 bytes and refuses 11, while offset 100 accepts only 0 bytes.
    return aOffset >= 0 && aBytes >= 0 && aOffset <= aTableSize && aBytes <= aTableSize - aOffset;
}

// An empty array is never read, so its offset may point anywhere (fonts leave it 0 or past the end).
void RequireInTable(int64_t aTableSize, int64_t aOffset, int64_t aBytes, const char16_t* aTable,
                    const char16_t* aWhat) {
    if (aBytes > 0 && !FitsInTable(aTableSize, aOffset, aBytes)) {
        RaiseFontExceptionFmt(u"Failed to read '%s': %s (%d bytes at offset %d) run past the end of the "
                              u"table (%d bytes)",
                              {aTable, aWhat, aBytes, aOffset, aTableSize});
    }
}

// The record of aLayout at aOffset of the table, once RequireInTable has found its bytes there; the
// stream is left after it.
template <class Layout, class Record>
void ReadVariationTableRecord(TStream& aStream, const TTableStart& aTable, int64_t aOffset,
                              const Layout& aLayout, Record& aRecord, const char16_t* aTableName,
                              const char16_t* aWhat) {
    // The check comes before the seek and the read, so a record that is cut off raises an error
    // naming the table and the record, and no field of aRecord has been filled by then.
    RequireInTable(aTable.size, aOffset, aLayout.Size, aTableName, aWhat);
    aStream.SetPosition(aTable.start + aOffset);
    aLayout.ReadWhole(aStream, aRecord);
}

// The cast to a signed type has to come before the scaling, because 16.16 values can be negative:
// 0xFFFF0000 is -1.0 and would otherwise count as 65535.0. In the same way 0x00018000 gives 1.5.
double ReadFixedValue(TStream& aStream) {
    return FixedToDouble(static_cast<int32_t>(StreamReadULongBigEndian(aStream)));
}

// A plain cast would turn an index above 2147483647 into a negative number. Here 0xFFFFFFFF
// becomes 2147483647, so the result is never negative.
int32_t ClampedIndex(uint32_t aIndex) {
    return static_cast<int32_t>(std::min<uint32_t>(aIndex, std::numeric_limits<int32_t>::max()));
}

// The design axis that a STAT axisIndex names; raises when the index is beyond the design axes or the
// tag names no axis of the font.
TVariationAxis* StatAxisAt(const TVarImporter& aImporter, TVariationAxes& aAxes,
                           const TDesignAxes& aDesignAxes, uint16_t aAxisIndex) {
    // The index counts STAT's own design axes, whose order may differ from the font's axis list,
    // so the lookup goes from index to tag and from tag to axis. If STAT lists wdth, wght and the
    // font lists wght, wdth, index 0 yields the font's second axis.
    if (aAxisIndex >= aDesignAxes.Count()) {
        aImporter.RaiseError(u"STAT axis value names design axis %d, but the table has %d design axes",
                             {aAxisIndex, aDesignAxes.Count()});
    }
    TVariationAxis* axis = aAxes.FindByTag(aDesignAxes.Items(aAxisIndex));
    if (axis == nullptr) {
        aImporter.RaiseError(u"Axis not found in VariationAxes");
    }
    return axis;
}

} // namespace

// The value records and the store exist from the start and are empty, so ApplyMVAR also works for
// a font whose MVAR table was never loaded: its loop over the records then does nothing. The
// container is held as a plain pointer and is not freed here.
TVarImporter::TVarImporter(TFontContainer* aFontContainer)
    : fFontContainer(aFontContainer), fValueRecords(std::make_unique<TMVValueRecords>()),
      fItemVariationStore(std::make_unique<TItemVariationStore>()) {}

TVarImporter::~TVarImporter() = default;

// ---------------------------------------------------------------------------------------------------
// fvar

void TVarImporter::LoadFromStreamFvar(TStream& aStream) {
    // The size checks below all come before the first axis or instance is added, so a header that
    // fails them leaves the container's lists as they were.
    const TTableStart table = ReadTableStartOfVersion1(aStream, u"Unknown fvar table version (%d.%d)");
    const int64_t start = table.start;
    const int64_t size = table.size;
    TFvarHeader header;
    ReadVariationTableRecord(aStream, table, 0, kFvarHeaderLayout, header, u"fvar", u"the header");
    const uint16_t axesArrayOffset = header.axesArrayOffset;
    const int32_t axisCount = header.axisCount;
    const int32_t axisSize = header.axisSize;
    const int32_t instanceCount = header.instanceCount;
    const int32_t instanceSize = header.instanceSize;
    // A record shorter than its fields would make the reader take the next record's bytes.
    if (axisCount > 0 && axisSize < kFvarAxisRecordSize) {
        RaiseFontExceptionFmt(u"Failed to read 'fvar': axisSize %d is less than %d",
                              {axisSize, kFvarAxisRecordSize});
    }
    // With 2 axes this is 4 + 8 = 12 bytes. An instanceSize of 12 then means no PostScript name
    // ID, and 14 means that one follows the coordinates.
    const int32_t instanceFixedSize = kFvarInstanceFixedSize + 4 * axisCount;
    if (instanceCount > 0 && instanceSize < instanceFixedSize) {
        RaiseFontExceptionFmt(u"Failed to read 'fvar': instanceSize %d is less than %d (4 + 4 * axisCount)",
                              {instanceSize, instanceFixedSize});
    }
    // Both factors are 16-bit fields, and their product can reach 65535 x 65535 = 4294836225,
    // which no longer fits 32 signed bits; hence the 64-bit arithmetic.
    const int64_t axesBytes = int64_t{axisCount} * axisSize;
    // The fvar header has no offset for the instances; they begin right after the last axis
    // record. The stride taken from the file counts here, not the size of the fields that are
    // read.
    const int64_t instancesOffset = int64_t{axesArrayOffset} + axesBytes;
    RequireInTable(size, axesArrayOffset, axesBytes, u"fvar", u"the axis records");
    RequireInTable(size, instancesOffset, int64_t{instanceCount} * instanceSize, u"fvar",
                   u"the instance records");

    TVariationAxes* axes = fFontContainer->VariationAxes();
    for (int32_t i = 0; i < axisCount; ++i) {
        // Seeking by axisSize for each record skips extra bytes that a longer record may carry.
        // Reading on from the previous record would take those bytes for the next axis.
        aStream.SetPosition(start + axesArrayOffset + int64_t{i} * axisSize);
        TFvarVariationAxisRecord record;
        kFvarVariationAxisRecordLayout.ReadWhole(aStream, record);
        TVariationAxis* axis = axes->AddVariationAxis(-1);
        axis->axisUsed = true;
        axis->InitByTag(record.axisTag);
        axis->minValue = FixedRecToDouble(record.minValue);
        axis->defaultValue = FixedRecToDouble(record.defaultValue);
        axis->maxValue = FixedRecToDouble(record.maxValue);
        axis->axisHidden = (record.flags & kFvarAxisHidden) != 0;
        axis->axisNameID = record.axisNameID;
        axis->SetSelected(i == 0);
    }
    axes->RebuildIds();

    // The test is for equality, so an instance record with some other surplus is read without a
    // PostScript name ID, and the seek at the top of the loop steps over its surplus bytes.
    const bool hasPostScriptNameID = instanceSize == instanceFixedSize + kFvarPostScriptNameIDSize;
    TVarInstances* instances = fFontContainer->VarInstances();
    for (int32_t i = 0; i < instanceCount; ++i) {
        aStream.SetPosition(start + instancesOffset + int64_t{i} * instanceSize);
        TFvarInstanceRecordHead head;
        kFvarInstanceRecordHeadLayout.ReadWhole(aStream, head);
        TVarInstance* instance = instances->AddInstance();
        instance->fInclude = true;
        instance->SubfamilyNameID = head.subfamilyNameID;
        instance->flags = head.flags;
        // The coordinates are stored in axis order and still in user space, as the file gives
        // them; InstantiateMasters converts them in place later. The loop must read all axisCount
        // values, because the PostScript name ID is read from wherever it leaves the stream.
        for (int32_t a = 0; a < axisCount; ++a) {
            instance->fCoordinates.Add(static_cast<float>(ReadFixedValue(aStream)));
        }
        if (hasPostScriptNameID) {
            instance->PostScriptNameID = ReadUInt16BE(aStream);
        }
    }
}

// ---------------------------------------------------------------------------------------------------
// avar

void TVarImporter::LoadFromStreamAvar(TStream& aStream) {
    const TTableStart table = ReadTableStart(aStream);
    if (table.majorVersion != 1) {
        LogFontWarningFmt(u"Unknown avar table version (%d.%d)", {table.majorVersion, table.minorVersion});
        return;
    }
    TAvarHeader header;
    ReadVariationTableRecord(aStream, table, 0, kAvarHeaderLayout, header, u"avar", u"the header");
    const int32_t axisCount = header.axisCount;
    TVariationAxes* axes = fFontContainer->VariationAxes();
    // This relies on fvar having filled the axis list: with an empty list, a table that has at
    // least one axis raises here. Fewer maps than axes are accepted, and the axes beyond axisCount
    // are then left untouched.
    if (axisCount > axes->Count()) {
        RaiseFontExceptionFmt(u"Failed to read 'avar': axisCount %d exceeds the %d axes of the font",
                              {axisCount, axes->Count()});
    }
    // The segment maps vary in length and follow one another without offsets, so each axis has to
    // continue exactly where the previous one stopped. Nothing may move the stream between the
    // header and the end of this loop.
    for (int32_t i = 0; i < axisCount; ++i) {
        axes->Axes(i)->LoadValueMapsFromStream(aStream);
    }
}

// ---------------------------------------------------------------------------------------------------
// gvar

void TVarImporter::LoadFromStreamGvar(TStream& aStream) {
    const TTableStart table = ReadTableStartOfVersion1(aStream, u"Unknown gvar table version (%d.%d)");
    const int64_t start = table.start;
    const int64_t size = table.size;
    TGvarHeader header;
    ReadVariationTableRecord(aStream, table, 0, kGvarHeaderLayout, header, u"gvar", u"the header");
    const int32_t axisCount = header.axisCount;
    // The comparison is with the used axes and not the whole list, since STAT may have added axes
    // without design coordinates. A wrong count would shift every tuple read below, because a
    // tuple holds one value per axis.
    if (axisCount != fFontContainer->VariationAxes()->Used()) {
        RaiseError(u"Unexpected value for AxisCount in gvar");
    }
    const int32_t sharedTupleCount = header.sharedTupleCount;
    const uint32_t sharedTuplesOffset = header.sharedTuplesOffset;
    const int32_t glyphCount = header.glyphCount;
    if (glyphCount != fFontContainer->Count()) {
        RaiseError(u"Unexpected value for GlyphCount in gvar");
    }
    const uint16_t flags = header.flags;
    const uint32_t dataArrayOffset = header.glyphVariationDataArrayOffset;
    const TOffsetFormat offsetFormat =
        (flags & kGvarLongOffsets) != 0 ? TOffsetFormat::ofuint32 : TOffsetFormat::ofuint16;
    // There is one offset more than there are glyphs, since a glyph's data ends where the next
    // glyph's begins. For 3 glyphs that makes 4 offsets: 8 bytes in the short format and 16 in the
    // long one.
    const int64_t offsetsBytes =
        (int64_t{glyphCount} + 1) * (offsetFormat == TOffsetFormat::ofuint32 ? 4 : 2);
    RequireInTable(size, kGvarHeaderLayout.Size, offsetsBytes, u"gvar", u"the glyph variation data offsets");
    RequireInTable(size, sharedTuplesOffset, int64_t{sharedTupleCount} * axisCount * 2, u"gvar",
                   u"the shared tuples");

    // The shared tuples have to be loaded before the glyph loop, as they are handed to the reading
    // of each glyph's headers. They are local, and so live only until this method returns.
    TVarTuples sharedTuples;
    aStream.SetPosition(start + sharedTuplesOffset);
    sharedTuples.LoadFromStream(aStream, sharedTupleCount, axisCount);
    TOffsets offsets;
    aStream.SetPosition(start + int64_t{kGvarHeaderLayout.Size});
    offsets.LoadFromFontStream(aStream, glyphCount, offsetFormat);

    // Each glyph's block is read from a copy of its own share, so that a block whose headers promise
    // more data than the share holds ends there instead of reading the next glyph's bytes.
    TMemoryStream share;
    for (int32_t i = 0; i < glyphCount; ++i) {
        TGlyphContainer* glyph = fFontContainer->Items(i);
        auto glyphHeaders = std::make_unique<TTupleVariationHeaders>(glyph->Layers());
        TTupleVariationHeaders* headers = glyphHeaders.get();
        // The entry is added before the glyph's data is looked at, so glyphs with no data or with
        // rejected data also get one, and the entries stay in glyph order. The list takes
        // ownership; the raw pointer taken above is still needed to fill the entry.
        fGlyphVariations.Add(std::move(glyphHeaders));
        // Going through an unsigned 32-bit type keeps a long offset of 0x80000000 or more
        // positive, so the comparison of begin and end and the bounds check work on the real
        // values.
        const int64_t begin = static_cast<uint32_t>(offsets.Items(i));
        const int64_t end = static_cast<uint32_t>(offsets.Items(i + 1));
        if (end == begin) {
            continue;
        }
        if (end < begin || !FitsInTable(size, int64_t{dataArrayOffset} + begin, end - begin)) {
            TWarningCollector::AddFmt(u"[gvar] The variation data of glyph %d (%s) lies outside the table "
                                      u"(offsets %d to %d); the glyph stays static.",
                                      {i, glyph->fName, begin, end});
            continue;
        }
        const int64_t length = end - begin;
        share.SetSize(length);
        aStream.SetPosition(start + dataArrayOffset + begin);
        aStream.ReadBuffer(share.Memory(), length);
        share.SetPosition(0);
        try {
            headers->LoadFromStream(share, sharedTuples, axisCount);
        } catch (const Exception& e) {
            // Headers read before the failure are dropped, so the glyph ends up with none of its
            // variations and not with part of them. The loop then goes on with the next glyph,
            // because one bad block should not stop the import.
            headers->Clear();
            TWarningCollector::AddFmt(u"[gvar] The variation data of glyph %d (%s) cannot be read within its "
                                      u"%d bytes (%s); the glyph stays static.",
                                      {i, glyph->fName, length, e.Message()});
        }
    }
}

// ---------------------------------------------------------------------------------------------------
// STAT

void TVarImporter::LoadFromStreamSTAT(TStream& aStream) {
    const TTableStart table = ReadTableStart(aStream);
    if (table.majorVersion != 1) {
        LogFontWarningFmt(u"Unknown STAT table version (%d.%d)", {table.majorVersion, table.minorVersion});
        return;
    }
    const int64_t start = table.start;
    const int64_t size = table.size;
    // Minor version 0 has no elidedFallbackNameID, so its header is two bytes shorter. Requiring
    // those bytes regardless would reject a version 1.0 table that consists of nothing but its
    // header.
    const bool hasElidedName = table.minorVersion != 0;
    RequireInTable(size, 0, kStatHeaderLayout.Size + (hasElidedName ? kStatElidedFallbackNameIDSize : 0),
                   u"STAT", u"the header");
    TStatHeader header;
    aStream.SetPosition(start);
    kStatHeaderLayout.ReadWhole(aStream, header);
    const int32_t designAxisSize = header.designAxisSize;
    const int32_t designAxisCount = header.designAxisCount;
    const uint32_t designAxesOffset = header.designAxesOffset;
    const int32_t axisValueCount = header.axisValueCount;
    const uint32_t offsetToAxisValueOffsets = header.offsetToAxisValueOffsets;
    TStyleAttributes* style = fFontContainer->StyleAttributes();
    if (hasElidedName) {
        style->ElidedFallbackNameID = ReadUInt16BE(aStream);
    }

    TVariationAxes* axes = fFontContainer->VariationAxes();
    TDesignAxes designAxes;
    if (designAxisCount > 0 && designAxesOffset > 0 && designAxisSize >= kStatDesignAxisMinSize) {
        RequireInTable(size, designAxesOffset, int64_t{designAxisCount} * designAxisSize, u"STAT",
                       u"the design axis records");
        for (int32_t i = 0; i < designAxisCount; ++i) {
            aStream.SetPosition(start + designAxesOffset + int64_t{i} * designAxisSize);
            TStatAxisRecord record;
            kStatAxisRecordLayout.ReadWhole(aStream, record);
            const TTag tag = record.axisTag;
            // Each tag is added, also for an axis the font already has, because axis values refer
            // to design axes by their position in this list. Skipping a known axis would make the
            // later indexes point to the wrong tags.
            designAxes.Add(tag);
            TVariationAxis* axis = axes->FindByTag(tag);
            if (axis == nullptr) {
                // An axis that only STAT names: it has no coordinates in the design space.
                axis = axes->AddVariationAxis(-1);
                axis->axisUsed = false;
                axis->InitByTag(tag);
                axis->axisNameID = record.axisNameID;
            }
            // An axis already loaded from fvar takes only its ordering from STAT and keeps the
            // name ID it has. An axis added above is marked as unused, so it does not enter the
            // axis count that gvar is checked against.
            axis->axisOrdering = record.axisOrdering;
        }
        axes->RebuildIds();
    }

    if (axisValueCount == 0) {
        return;
    }
    RequireInTable(size, offsetToAxisValueOffsets, int64_t{axisValueCount} * 2, u"STAT",
                   u"the axis value offsets");
    bool first = true;
    for (int32_t i = 0; i < axisValueCount; ++i) {
        aStream.SetPosition(start + offsetToAxisValueOffsets + int64_t{i} * 2);
        // The offset counts from the start of the offset array and not from the table. With the
        // array at 36 and an entry of 8, the record lies at 44.
        const int64_t recordOffset = int64_t{offsetToAxisValueOffsets} + ReadUInt16BE(aStream);
        // Only the two bytes of the format can be checked at this point, since the record's length
        // depends on it. Each branch below checks the full length of its own record before reading
        // it.
        RequireInTable(size, recordOffset, 2, u"STAT", u"an axis value record");
        aStream.SetPosition(start + recordOffset);
        const uint16_t format = ReadUInt16BE(aStream);
        if (format < 1 || format > 4) {
            continue;
        }
        if (format == 4) {
            TStatAxisValueFormat4Head head;
            ReadVariationTableRecord(aStream, table, recordOffset, kStatAxisValueFormat4HeadLayout, head,
                                     u"STAT", u"an axis value record");
            const int32_t axisCount = head.axisCount;
            RequireInTable(size, recordOffset + int64_t{kStatAxisValueFormat4HeadLayout.Size},
                           axisCount * int64_t{kStatAxisValueRecordLayout.Size}, u"STAT",
                           u"the axis values of a format 4 record");
            // The axes are resolved into a local list first because StatAxisAt may raise. The
            // style attributes gain an entry only once all its axes are known, so no half-filled
            // axis value stays behind.
            std::vector<std::pair<TVariationAxis*, double>> items;
            items.reserve(static_cast<size_t>(axisCount));
            for (int32_t a = 0; a < axisCount; ++a) {
                TStatAxisValueRecord record;
                kStatAxisValueRecordLayout.ReadWhole(aStream, record);
                items.emplace_back(StatAxisAt(*this, *axes, designAxes, record.axisIndex),
                                   FixedRecToDouble(record.value));
            }
            TStatAxisValue* axisValue = style->StatAxisValues.AddStatAxisValue();
            axisValue->format = format;
            axisValue->SetFlags(head.flags);
            axisValue->valueNameID = head.valueNameID;
            for (const auto& [axis, value] : items) {
                axisValue->AddAxisValue(axis, value);
            }
            // Only the first axis value that is really added becomes selected. Records skipped for
            // an unknown format do not use up the flag, so the selection falls on the next
            // readable record.
            axisValue->fSelected = first;
            first = false;
            continue;
        }
        TStatAxisValueTable record;
        if (format == 1) {
            ReadVariationTableRecord(aStream, table, recordOffset, kStatAxisValueFormat1Layout, record,
                                     u"STAT", u"an axis value record");
        } else if (format == 2) {
            ReadVariationTableRecord(aStream, table, recordOffset, kStatAxisValueFormat2Layout, record,
                                     u"STAT", u"an axis value record");
        } else {
            ReadVariationTableRecord(aStream, table, recordOffset, kStatAxisValueFormat3Layout, record,
                                     u"STAT", u"an axis value record");
        }
        TVariationAxis* axis = StatAxisAt(*this, *axes, designAxes, record.axisIndex);
        TStatAxisValue* axisValue = style->StatAxisValues.AddStatAxisValue();
        axisValue->format = format;
        axisValue->SetFlags(record.flags);
        axisValue->valueNameID = record.valueNameID;
        axisValue->AddAxisValue(axis, FixedRecToDouble(record.value));
        if (format == 2) {
            axisValue->rangeMinValue = record.rangeMinValue;
            axisValue->rangeMaxValue = record.rangeMaxValue;
        } else if (format == 3) {
            axisValue->linkedValue = FixedRecToDouble(record.linkedValue);
        }
        axisValue->fSelected = first;
        first = false;
    }
}

// ---------------------------------------------------------------------------------------------------
// MVAR

void TVarImporter::LoadFromStreamMVAR(TStream& aStream) {
    const TTableStart table = ReadTableStartOfVersion1(aStream, u"Unknown MVAR table version (%d.%d)");
    const int64_t start = table.start;
    const int64_t size = table.size;
    TMvarHeader header;
    ReadVariationTableRecord(aStream, table, 0, kMvarHeaderLayout, header, u"MVAR", u"the header");
    const int32_t valueRecordSize = header.valueRecordSize;
    const int32_t valueRecordCount = header.valueRecordCount;
    const uint16_t itemVariationStoreOffset = header.itemVariationStoreOffset;
    if (valueRecordCount > 0 && valueRecordSize < kMvarValueRecordMinSize) {
        RaiseFontExceptionFmt(u"Failed to read 'MVAR': valueRecordSize %d is less than %d",
                              {valueRecordSize, kMvarValueRecordMinSize});
    }
    // The value records start right behind the fixed header. As in fvar, the file's own record
    // size is the stride and only its known fields are read, so longer records are accepted.
    constexpr int64_t valueRecordsOffset = kMvarHeaderLayout.Size;
    RequireInTable(size, valueRecordsOffset, int64_t{valueRecordCount} * valueRecordSize, u"MVAR",
                   u"the value records");
    for (int32_t i = 0; i < valueRecordCount; ++i) {
        aStream.SetPosition(start + valueRecordsOffset + int64_t{i} * valueRecordSize);
        TMvarValueRecord read;
        kMvarValueRecordLayout.ReadWhole(aStream, read);
        // The records are only collected here. Their deltas depend on the position of a master,
        // and the masters for the glyph variations are not made until InstantiateMasters, which
        // calls ApplyMVAR after making them.
        auto record = std::make_unique<TMVValueRecord>();
        record->valueTag = read.valueTag;
        record->deltaSetOuterIndex = read.deltaSetOuterIndex;
        record->deltaSetInnerIndex = read.deltaSetInnerIndex;
        fValueRecords->Add(std::move(record));
    }
    // A table without value records may have no store (offset 0).
    if (itemVariationStoreOffset != 0) {
        RequireInTable(size, itemVariationStoreOffset, 1, u"MVAR", u"the item variation store");
        aStream.SetPosition(start + itemVariationStoreOffset);
        fItemVariationStore->LoadFromStream(aStream, fFontContainer->VariationAxes()->Used());
    }
}

// ---------------------------------------------------------------------------------------------------
// Masters

void TVarImporter::ApplyMVAR() {
    TFontMasters* masters = fFontContainer->FontMasters();
    for (TFontMaster* master : *masters) {
        if (!master->IsPrimary()) {
            continue;
        }
        // Each value record is applied to each primary master, so the masters have to exist before
        // this loop. The other masters receive no MVAR values from it.
        for (const TMVValueRecord* record : *fValueRecords) {
            fItemVariationStore->Apply(master, *record);
        }
    }
    TFontMetricsInterpolator interpolator(fFontContainer->VariationAxes(), masters);
    interpolator.Prepare();
    if (TFontMetricsHeaders* headers = interpolator.FontMetricsHeaders()) {
        for (TFontMetricsHeader* header : *headers) {
            TFontMaster* master = nullptr;
            // The interpolator above is prepared after the deltas are applied, so its headers
            // reflect the new metrics. A master that lies at the peak of one of those headers is
            // made primary; a peak without a master is passed over, and no master is created for
            // it.
            if (masters->FindByTuple(header->fPeakTuple, master)) {
                masters->ForcePrimary(master);
            }
        }
    }
    masters->InvalidateInstance();
}

// Works in this order: convert the instance coordinates, make all masters, apply MVAR, then
// generate the layers. It is meant to run once per import, after the tables it draws on are
// loaded: the coordinates are overwritten in place, so a second call would convert values that are
// already converted.
void TVarImporter::InstantiateMasters() {
    TVariationAxes* axes = fFontContainer->VariationAxes();
    for (TVarInstance* instance : *fFontContainer->VarInstances()) {
        TVarCoordinates& coordinates = instance->fCoordinates;
        // The two lists may differ in length, for instance when STAT has added axes that fvar does
        // not list, so the loop stops at the shorter one.
        for (int32_t i = 0; i < coordinates.Count() && i < axes->Count(); ++i) {
            coordinates.SetItems(i,
                                 static_cast<float>(axes->Axes(i)->UserToDesignSpace(coordinates.Items(i))));
        }
    }

    TFontMasters* masters = fFontContainer->FontMasters();
    // ForceMaster neutralises the tuple it is given in place: the headers keep their own regions.
    const auto forceMastersOf = [masters](const TTupleVariationHeader& aHeader, TFontMaster* aFound[3]) {
        TVarTuple peak(aHeader.fPeakTuple);
        TVarTuple startTuple(aHeader.fStartTuple);
        TVarTuple endTuple(aHeader.fEndTuple);
        aFound[0] = masters->ForceMaster(peak, true);
        aFound[1] = masters->ForceMaster(startTuple, true);
        aFound[2] = masters->ForceMaster(endTuple, true);
    };
    TFontMaster* found[3] = {nullptr, nullptr, nullptr};
    if (masters->MetricsSameAsDefault()) {
        // Every master so far has the default's metrics (so it is when a font is read: the default and
        // the masters at CFF2 region peaks), and a master added at one tuple after another would get
        // them too. So the masters are made in one step, their metrics from one build of the
        // interpolators instead of one build per new master. Each tuple goes in once: an exact repeat
        // (most headers share their regions) would only find the master the first one made.
        std::vector<TVarTuple> tuples;
        std::unordered_set<std::string> seen;
        const auto addTuple = [&tuples, &seen](const TVarTuple& aTuple) {
            const std::vector<double>& values = aTuple.Vector();
            // The key is the raw bytes of the tuple's doubles, 16 bytes for two axes, so only
            // bit-for-bit equal tuples count as repeats. Values such as 0.0 and -0.0 give
            // different keys, and both tuples are then passed on to ForceMasters.
            std::string key(values.size() * sizeof(double), '\0');
            // An empty vector may return a null data pointer, which memcpy must not be given even
            // for a length of zero.
            if (!key.empty()) {
                std::memcpy(key.data(), values.data(), key.size());
            }
            // The set only filters; the vector keeps the tuples in the order of their first
            // appearance, with the peak, start and end of one header next to each other.
            if (seen.insert(std::move(key)).second) {
                tuples.emplace_back(aTuple);
            }
        };
        for (TTupleVariationHeaders* headers : fGlyphVariations) {
            for (const TTupleVariationHeader* header : *headers) {
                addTuple(header->fPeakTuple);
                addTuple(header->fStartTuple);
                addTuple(header->fEndTuple);
            }
        }
        masters->ForceMasters(tuples, true);
    } else {
        for (TTupleVariationHeaders* headers : fGlyphVariations) {
            for (TTupleVariationHeader* header : *headers) {
                forceMastersOf(*header, found);
            }
        }
    }

    // Stands between the two passes over the headers: all masters have to exist for the deltas to
    // reach them, and the layers are generated only after the font-wide metrics of the masters are
    // set.
    ApplyMVAR();

    for (TTupleVariationHeaders* headers : fGlyphVariations) {
        for (TTupleVariationHeader* header : *headers) {
            // The masters were made in the first pass, so this call serves to find the three that
            // belong to the header. A glyph without headers generates no layers here.
            forceMastersOf(*header, found);
            for (TFontMaster* master : found) {
                headers->GenerateLayer(master);
            }
        }
        headers->TestInterpolator();
    }
}

// ---------------------------------------------------------------------------------------------------
// HVAR and VVAR

std::vector<TDeltaSetIndex> TVarImporter::ReadDeltaSetIndexMap(TStream& aStream, int32_t aGlyphCount) {
    const uint8_t format = ReadUInt8(aStream);
    const uint8_t entryFormat = ReadUInt8(aStream);
    // Format 1 has a 32-bit entry count; the other values are read with a 16-bit count. The count
    // is held in 64 bits so that the large form cannot turn negative.
    const int64_t mapCount = format == kDeltaSetIndexMapLongCount ? int64_t{StreamReadULongBigEndian(aStream)}
                                                                  : ReadUInt16BE(aStream);
    // One byte packs both sizes: bits 4 and 5 hold the entry size less one, and the low four bits
    // hold the number of inner bits less one. For 0x13 an entry takes 2 bytes and has 4 inner
    // bits, so the entry 0x0025 splits into outer 2 and inner 5.
    const int32_t entrySize = ((entryFormat >> 4) & 3) + 1;
    const int32_t innerBits = (entryFormat & 0x0F) + 1;
    if (mapCount > aStream.Remaining() / entrySize) {
        RaiseFontExceptionFmt(u"Failed to read DeltaSetIndexMap: %d entries of %d bytes run past the end of "
                              u"the table",
                              {mapCount, entrySize});
    }
    std::vector<TDeltaSetIndex> map;
    map.reserve(static_cast<size_t>(std::max(aGlyphCount, 0)));
    TDeltaSetIndex last;
    // Entries beyond the glyph count are not read, so the stream may be left inside the map. The
    // caller seeks before each map and does not depend on the final position.
    const int64_t readCount = std::min<int64_t>(mapCount, std::max(aGlyphCount, 0));
    for (int64_t i = 0; i < readCount; ++i) {
        const uint32_t entry = StreamReadUIntOfSize(aStream, entrySize);
        last.inner = entry & ((uint32_t{1} << innerBits) - 1);
        last.outer = entry >> innerBits;
        map.push_back(last);
    }
    // A map shorter than the glyph count lets its last entry stand for the remaining glyphs: with
    // 3 entries and 5 glyphs, glyphs 3 and 4 use entry 2. An empty map gives all glyphs the
    // default TDeltaSetIndex.
    map.resize(static_cast<size_t>(std::max(aGlyphCount, 0)), last);
    return map;
}

// Sets one metric on the glyph's layers other than the default one, as the default's value plus
// the delta at the layer's master. Only layers that are already there are reached, so they must be
// generated before HVAR or VVAR is loaded. The value is set and not added to the layer's old one,
// so applying the same delta twice changes nothing further.
void TVarImporter::ApplyMetricDelta(int32_t aGlyphIndex, TItemVariationStore& aStore, uint32_t aOuter,
                                    uint32_t aInner, TVarMetricKind aKind) {
    TGlyphLayers* layers = fFontContainer->Items(aGlyphIndex)->Layers();
    TGlyphLayerMaster* defaultLayer = layers->DefaultMaster();
    if (defaultLayer == nullptr) {
        return;
    }
    const TOutlineMetrics* defaultMetrics = defaultLayer->Metrics();
    // The deltas are added to the default's whole-number value. A default advance of 500 and a
    // delta of -20.5 hand 479.5 to the layer, so the sum itself is not rounded here.
    const int32_t base = aKind == TVarMetricKind::vmkAdvanceWidth ? defaultMetrics->IntValueAW()
                         : aKind == TVarMetricKind::vmkAdvanceHeight
                             ? defaultMetrics->IntValueAH()
                             : RoundToInt(defaultMetrics->VerticalOffset());
    for (TGlyphLayerMaster* layer : *layers) {
        if (layer == defaultLayer || layer->Master() == nullptr) {
            continue;
        }
        const double value =
            static_cast<double>(base) +
            aStore.GetDelta(*layer->Master()->Tuple(), ClampedIndex(aOuter), ClampedIndex(aInner));
        TOutlineMetrics* metrics = layer->Metrics();
        switch (aKind) {
        case TVarMetricKind::vmkAdvanceWidth:
            metrics->InitAW(value);
            break;
        case TVarMetricKind::vmkAdvanceHeight:
            metrics->InitAH(value);
            break;
        case TVarMetricKind::vmkVerticalOffset:
            metrics->SetVerticalOffset(value);
            break;
        }
    }
}

void TVarImporter::ApplyIndexMap(TItemVariationStore& aStore, const std::vector<TDeltaSetIndex>& aMap,
                                 TVarMetricKind aKind) {
    // The map's position is the glyph index, so the map must not be longer than the glyph list.
    // ReadDeltaSetIndexMap ensures this by sizing its result to the glyph count it is given.
    for (int32_t i = 0; i < static_cast<int32_t>(aMap.size()); ++i) {
        ApplyMetricDelta(i, aStore, aMap[static_cast<size_t>(i)].outer, aMap[static_cast<size_t>(i)].inner,
                         aKind);
    }
}

void TVarImporter::ApplyImplicitIndexMap(TItemVariationStore& aStore, TVarMetricKind aKind) {
    for (int32_t i = 0; i < fFontContainer->Count(); ++i) {
        // Without a map, the glyph index itself is the inner index in the first data set: glyph 37
        // uses outer 0, inner 37.
        ApplyMetricDelta(i, aStore, 0, static_cast<uint32_t>(i), aKind);
    }
}

void TVarImporter::ReadAndApplyMapping(TStream& aStream, int64_t aTableStart, uint32_t aOffset,
                                       TItemVariationStore& aStore, TVarMetricKind aKind,
                                       bool aImplicitWhenMissing, const char16_t* aTableName) {
    // Offset 0 means that the map is absent, and what follows depends on the metric. Advances fall
    // back to the implicit mapping, while vertical offsets, for which the caller passes false, are
    // left as they are.
    if (aOffset == 0) {
        if (aImplicitWhenMissing) {
            LogText(aKind == TVarMetricKind::vmkAdvanceWidth
                        ? u"Advance width -> mapping table is not provided!"
                        : u"Advance height -> mapping table is not provided!");
            ApplyImplicitIndexMap(aStore, aKind);
        }
        return;
    }
    // Four bytes are the smallest map header: format, entry format and a 16-bit count. The entries
    // are checked later, once their number and size are known.
    RequireInTable(TableSizeFrom(aStream, aTableStart), aOffset, 4, aTableName, u"a delta-set index map");
    aStream.SetPosition(aTableStart + aOffset);
    ApplyIndexMap(aStore, ReadDeltaSetIndexMap(aStream, fFontContainer->Count()), aKind);
}

void TVarImporter::LoadMetricsVariations(TStream& aStream, bool aVertical) {
    const char16_t* tableName = aVertical ? u"VVAR" : u"HVAR";
    const TTableStart table = ReadTableStart(aStream);
    const int64_t start = table.start;
    const int64_t size = table.size;
    LogText(aVertical ? u"    <----- VVAR -----> TABLE SIZE: %d" : u"    <----- HVAR -----> TABLE SIZE: %d",
            {size});
    if (table.majorVersion != 1) {
        return;
    }
    // The side-bearing maps are not read: the side bearings follow from the outlines.
    TMetricsVariationsHeader header;
    if (aVertical) {
        ReadVariationTableRecord(aStream, table, 0, kVvarHeaderLayout, header, tableName, u"the header");
    } else {
        ReadVariationTableRecord(aStream, table, 0, kHvarHeaderLayout, header, tableName, u"the header");
    }
    const uint32_t storeOffset = header.itemVariationStoreOffset;
    const uint32_t advanceMappingOffset = header.advanceMappingOffset;
    const uint32_t vOrgMappingOffset = header.vOrgMappingOffset;
    LogText(u"vItemVariationStoreOffset %d", {storeOffset});
    LogText(u"vAdvanceWidthMappingOffset %d", {advanceMappingOffset});
    // All mappings lead into the store, so without one there are no deltas to apply and the
    // mapping offsets are not looked at.
    if (storeOffset == 0) {
        return;
    }
    RequireInTable(size, storeOffset, 1, tableName, u"the item variation store");
    // The store is needed only while this method runs, since the deltas end up in the layer
    // metrics. The MVAR store, by contrast, is a member because it is used after loading.
    TItemVariationStore store;
    aStream.SetPosition(start + storeOffset);
    store.LoadFromStream(aStream, fFontContainer->VariationAxes()->Used());
    const TVarMetricKind advanceKind =
        aVertical ? TVarMetricKind::vmkAdvanceHeight : TVarMetricKind::vmkAdvanceWidth;
    ReadAndApplyMapping(aStream, start, advanceMappingOffset, store, advanceKind, true, tableName);
    // Only VVAR has a map for vertical origins; for HVAR the advance widths are the only metric
    // applied.
    if (aVertical) {
        ReadAndApplyMapping(aStream, start, vOrgMappingOffset, store, TVarMetricKind::vmkVerticalOffset,
                            false, tableName);
    }
}

void TVarImporter::LoadFromStreamHVAR(TStream& aStream) {
    LoadMetricsVariations(aStream, false);
}

void TVarImporter::LoadFromStreamVVAR(TStream& aStream) {
    LoadMetricsVariations(aStream, true);
}

} // namespace qm
