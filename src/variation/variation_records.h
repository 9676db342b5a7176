#pragma once
// The fixed-size records of the OpenType variation tables (fvar, avar, gvar, HVAR, VVAR, MVAR, STAT and
// the item variation store they share), each declared once as its fields in file order. The readers of
// src/fontio and the writers here go through these declarations; what varies in size (tuples, packed
// point numbers and deltas, delta rows, offset arrays) stays code beside them.
//
// F2DOT14 fields are their int16 bits (F2Dot14ToDouble, DoubleToF2Dot14), Fixed fields TFixedRec.

#include "fontdata/records/font_data_types.h"
#include "fontdata/streams/font_record_layout.h"
#include "fontdata/streams/font_streams.h"
#include "foundation/stream_helpers.h"
#include "rtl/streams.h"

#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

namespace qm {

// ---------------------------------------------------------------------------------------------------
// fvar

struct TFvarHeader {
    uint16_t majorVersion = 0;
    uint16_t minorVersion = 0;
    uint16_t axesArrayOffset = 0;
    uint16_t reserved = 0;
    uint16_t axisCount = 0;
    uint16_t axisSize = 0;
    uint16_t instanceCount = 0;
    uint16_t instanceSize = 0;
};
inline constexpr TRecordLayout kFvarHeaderLayout{
    TRecordField{u"majorVersion", &TFvarHeader::majorVersion},
    TRecordField{u"minorVersion", &TFvarHeader::minorVersion},
    TRecordField{u"axesArrayOffset", &TFvarHeader::axesArrayOffset},
    TRecordField{u"reserved", &TFvarHeader::reserved},
    TRecordField{u"axisCount", &TFvarHeader::axisCount},
    TRecordField{u"axisSize", &TFvarHeader::axisSize},
    TRecordField{u"instanceCount", &TFvarHeader::instanceCount},
    TRecordField{u"instanceSize", &TFvarHeader::instanceSize}};
static_assert(kFvarHeaderLayout.Size == 16);

struct TFvarVariationAxisRecord {
    TTag axisTag;
    TFixedRec minValue;
    TFixedRec defaultValue;
    TFixedRec maxValue;
    uint16_t flags = 0;
    uint16_t axisNameID = 0;
};
inline constexpr TRecordLayout kFvarVariationAxisRecordLayout{
    TRecordField{u"axisTag", &TFvarVariationAxisRecord::axisTag},
    TRecordField{u"minValue", &TFvarVariationAxisRecord::minValue},
    TRecordField{u"defaultValue", &TFvarVariationAxisRecord::defaultValue},
    TRecordField{u"maxValue", &TFvarVariationAxisRecord::maxValue},
    TRecordField{u"flags", &TFvarVariationAxisRecord::flags},
    TRecordField{u"axisNameID", &TFvarVariationAxisRecord::axisNameID}};
static_assert(kFvarVariationAxisRecordLayout.Size == 20);

// The start of an InstanceRecord: axisCount Fixed coordinates follow, then, when instanceSize leaves room
// for it, a postScriptNameID.
struct TFvarInstanceRecordHead {
    uint16_t subfamilyNameID = 0;
    uint16_t flags = 0;
};
inline constexpr TRecordLayout kFvarInstanceRecordHeadLayout{
    TRecordField{u"subfamilyNameID", &TFvarInstanceRecordHead::subfamilyNameID},
    TRecordField{u"flags", &TFvarInstanceRecordHead::flags}};
static_assert(kFvarInstanceRecordHeadLayout.Size == 4);

// ---------------------------------------------------------------------------------------------------
// avar

// axisCount SegmentMaps follow, each a uint16 positionMapCount and that many AxisValueMaps.
struct TAvarHeader {
    uint16_t majorVersion = 0;
    uint16_t minorVersion = 0;
    uint16_t reserved = 0;
    uint16_t axisCount = 0;
};
inline constexpr TRecordLayout kAvarHeaderLayout{TRecordField{u"majorVersion", &TAvarHeader::majorVersion},
                                                 TRecordField{u"minorVersion", &TAvarHeader::minorVersion},
                                                 TRecordField{u"reserved", &TAvarHeader::reserved},
                                                 TRecordField{u"axisCount", &TAvarHeader::axisCount}};
static_assert(kAvarHeaderLayout.Size == 8);

// Two F2DOT14 values: a normalised coordinate and where the map puts it.
struct TAvarAxisValueMap {
    int16_t fromCoordinate = 0;
    int16_t toCoordinate = 0;
};
inline constexpr TRecordLayout kAvarAxisValueMapLayout{
    TRecordField{u"fromCoordinate", &TAvarAxisValueMap::fromCoordinate},
    TRecordField{u"toCoordinate", &TAvarAxisValueMap::toCoordinate}};
static_assert(kAvarAxisValueMapLayout.Size == 4);

// ---------------------------------------------------------------------------------------------------
// gvar

// glyphCount + 1 offsets to the glyph variation data follow, of 32 bits with flag bit 0 set, else of 16
// bits holding half the offset.
struct TGvarHeader {
    uint16_t majorVersion = 0;
    uint16_t minorVersion = 0;
    uint16_t axisCount = 0;
    uint16_t sharedTupleCount = 0;
    uint32_t sharedTuplesOffset = 0;
    uint16_t glyphCount = 0;
    uint16_t flags = 0;
    uint32_t glyphVariationDataArrayOffset = 0;
};
inline constexpr TRecordLayout kGvarHeaderLayout{
    TRecordField{u"majorVersion", &TGvarHeader::majorVersion},
    TRecordField{u"minorVersion", &TGvarHeader::minorVersion},
    TRecordField{u"axisCount", &TGvarHeader::axisCount},
    TRecordField{u"sharedTupleCount", &TGvarHeader::sharedTupleCount},
    TRecordField{u"sharedTuplesOffset", &TGvarHeader::sharedTuplesOffset},
    TRecordField{u"glyphCount", &TGvarHeader::glyphCount},
    TRecordField{u"flags", &TGvarHeader::flags},
    TRecordField{u"glyphVariationDataArrayOffset", &TGvarHeader::glyphVariationDataArrayOffset}};
static_assert(kGvarHeaderLayout.Size == 20);

// The start of one glyph's GlyphVariationData: the TupleVariationHeaders follow.
struct TGlyphVariationDataHead {
    uint16_t tupleVariationCount = 0;
    uint16_t dataOffset = 0;
};
inline constexpr TRecordLayout kGlyphVariationDataHeadLayout{
    TRecordField{u"tupleVariationCount", &TGlyphVariationDataHead::tupleVariationCount},
    TRecordField{u"dataOffset", &TGlyphVariationDataHead::dataOffset}};
static_assert(kGlyphVariationDataHeadLayout.Size == 4);

// The start of a TupleVariationHeader: the embedded peak tuple and the intermediate start and end tuples
// follow as tupleIndex says.
struct TTupleVariationHeaderHead {
    uint16_t variationDataSize = 0;
    uint16_t tupleIndex = 0;
};
inline constexpr TRecordLayout kTupleVariationHeaderHeadLayout{
    TRecordField{u"variationDataSize", &TTupleVariationHeaderHead::variationDataSize},
    TRecordField{u"tupleIndex", &TTupleVariationHeaderHead::tupleIndex}};
static_assert(kTupleVariationHeaderHeadLayout.Size == 4);

// ---------------------------------------------------------------------------------------------------
// HVAR and VVAR

// One header for both tables: HVAR's ends before vOrgMappingOffset, and its side-bearing maps are of the
// left and right side bearings where VVAR's are of the top and bottom ones.
struct TMetricsVariationsHeader {
    uint16_t majorVersion = 0;
    uint16_t minorVersion = 0;
    uint32_t itemVariationStoreOffset = 0;
    uint32_t advanceMappingOffset = 0;
    uint32_t startSideMappingOffset = 0;
    uint32_t endSideMappingOffset = 0;
    uint32_t vOrgMappingOffset = 0;
};
inline constexpr TRecordLayout kHvarHeaderLayout{
    TRecordField{u"majorVersion", &TMetricsVariationsHeader::majorVersion},
    TRecordField{u"minorVersion", &TMetricsVariationsHeader::minorVersion},
    TRecordField{u"itemVariationStoreOffset", &TMetricsVariationsHeader::itemVariationStoreOffset},
    TRecordField{u"advanceWidthMappingOffset", &TMetricsVariationsHeader::advanceMappingOffset},
    TRecordField{u"lsbMappingOffset", &TMetricsVariationsHeader::startSideMappingOffset},
    TRecordField{u"rsbMappingOffset", &TMetricsVariationsHeader::endSideMappingOffset}};
static_assert(kHvarHeaderLayout.Size == 20);
inline constexpr TRecordLayout kVvarHeaderLayout{
    TRecordField{u"majorVersion", &TMetricsVariationsHeader::majorVersion},
    TRecordField{u"minorVersion", &TMetricsVariationsHeader::minorVersion},
    TRecordField{u"itemVariationStoreOffset", &TMetricsVariationsHeader::itemVariationStoreOffset},
    TRecordField{u"advanceHeightMappingOffset", &TMetricsVariationsHeader::advanceMappingOffset},
    TRecordField{u"tsbMappingOffset", &TMetricsVariationsHeader::startSideMappingOffset},
    TRecordField{u"bsbMappingOffset", &TMetricsVariationsHeader::endSideMappingOffset},
    TRecordField{u"vOrgMappingOffset", &TMetricsVariationsHeader::vOrgMappingOffset}};
static_assert(kVvarHeaderLayout.Size == 24);

// ---------------------------------------------------------------------------------------------------
// MVAR

struct TMvarHeader {
    uint16_t majorVersion = 0;
    uint16_t minorVersion = 0;
    uint16_t reserved = 0;
    uint16_t valueRecordSize = 0;
    uint16_t valueRecordCount = 0;
    uint16_t itemVariationStoreOffset = 0;
};
inline constexpr TRecordLayout kMvarHeaderLayout{
    TRecordField{u"majorVersion", &TMvarHeader::majorVersion},
    TRecordField{u"minorVersion", &TMvarHeader::minorVersion},
    TRecordField{u"reserved", &TMvarHeader::reserved},
    TRecordField{u"valueRecordSize", &TMvarHeader::valueRecordSize},
    TRecordField{u"valueRecordCount", &TMvarHeader::valueRecordCount},
    TRecordField{u"itemVariationStoreOffset", &TMvarHeader::itemVariationStoreOffset}};
static_assert(kMvarHeaderLayout.Size == 12);

struct TMvarValueRecord {
    TTag valueTag;
    uint16_t deltaSetOuterIndex = 0;
    uint16_t deltaSetInnerIndex = 0;
};
inline constexpr TRecordLayout kMvarValueRecordLayout{
    TRecordField{u"valueTag", &TMvarValueRecord::valueTag},
    TRecordField{u"deltaSetOuterIndex", &TMvarValueRecord::deltaSetOuterIndex},
    TRecordField{u"deltaSetInnerIndex", &TMvarValueRecord::deltaSetInnerIndex}};
static_assert(kMvarValueRecordLayout.Size == 8);

// ---------------------------------------------------------------------------------------------------
// STAT

// The header of version 1.0; from version 1.1 on a uint16 elidedFallbackNameID follows.
struct TStatHeader {
    uint16_t majorVersion = 0;
    uint16_t minorVersion = 0;
    uint16_t designAxisSize = 0;
    uint16_t designAxisCount = 0;
    uint32_t designAxesOffset = 0;
    uint16_t axisValueCount = 0;
    uint32_t offsetToAxisValueOffsets = 0;
};
inline constexpr TRecordLayout kStatHeaderLayout{
    TRecordField{u"majorVersion", &TStatHeader::majorVersion},
    TRecordField{u"minorVersion", &TStatHeader::minorVersion},
    TRecordField{u"designAxisSize", &TStatHeader::designAxisSize},
    TRecordField{u"designAxisCount", &TStatHeader::designAxisCount},
    TRecordField{u"designAxesOffset", &TStatHeader::designAxesOffset},
    TRecordField{u"axisValueCount", &TStatHeader::axisValueCount},
    TRecordField{u"offsetToAxisValueOffsets", &TStatHeader::offsetToAxisValueOffsets}};
static_assert(kStatHeaderLayout.Size == 18);

// The fields a design axis record has at least; designAxisSize may give it more.
struct TStatAxisRecord {
    TTag axisTag;
    uint16_t axisNameID = 0;
    uint16_t axisOrdering = 0;
};
inline constexpr TRecordLayout kStatAxisRecordLayout{
    TRecordField{u"axisTag", &TStatAxisRecord::axisTag},
    TRecordField{u"axisNameID", &TStatAxisRecord::axisNameID},
    TRecordField{u"axisOrdering", &TStatAxisRecord::axisOrdering}};
static_assert(kStatAxisRecordLayout.Size == 8);

// The axis value tables of formats 1 to 3, one axis each: format 2 names its value nominalValue and adds
// a range, format 3 adds the linked value.
struct TStatAxisValueTable {
    uint16_t format = 0;
    uint16_t axisIndex = 0;
    uint16_t flags = 0;
    uint16_t valueNameID = 0;
    TFixedRec value;
    TFixedRec rangeMinValue;
    TFixedRec rangeMaxValue;
    TFixedRec linkedValue;
};
inline constexpr TRecordLayout kStatAxisValueFormat1Layout{
    TRecordField{u"format", &TStatAxisValueTable::format},
    TRecordField{u"axisIndex", &TStatAxisValueTable::axisIndex},
    TRecordField{u"flags", &TStatAxisValueTable::flags},
    TRecordField{u"valueNameID", &TStatAxisValueTable::valueNameID},
    TRecordField{u"value", &TStatAxisValueTable::value}};
static_assert(kStatAxisValueFormat1Layout.Size == 12);
inline constexpr TRecordLayout kStatAxisValueFormat2Layout{
    TRecordField{u"format", &TStatAxisValueTable::format},
    TRecordField{u"axisIndex", &TStatAxisValueTable::axisIndex},
    TRecordField{u"flags", &TStatAxisValueTable::flags},
    TRecordField{u"valueNameID", &TStatAxisValueTable::valueNameID},
    TRecordField{u"nominalValue", &TStatAxisValueTable::value},
    TRecordField{u"rangeMinValue", &TStatAxisValueTable::rangeMinValue},
    TRecordField{u"rangeMaxValue", &TStatAxisValueTable::rangeMaxValue}};
static_assert(kStatAxisValueFormat2Layout.Size == 20);
inline constexpr TRecordLayout kStatAxisValueFormat3Layout{
    TRecordField{u"format", &TStatAxisValueTable::format},
    TRecordField{u"axisIndex", &TStatAxisValueTable::axisIndex},
    TRecordField{u"flags", &TStatAxisValueTable::flags},
    TRecordField{u"valueNameID", &TStatAxisValueTable::valueNameID},
    TRecordField{u"value", &TStatAxisValueTable::value},
    TRecordField{u"linkedValue", &TStatAxisValueTable::linkedValue}};
static_assert(kStatAxisValueFormat3Layout.Size == 16);

// The start of an axis value table of format 4: axisCount AxisValueRecords follow.
struct TStatAxisValueFormat4Head {
    uint16_t format = 0;
    uint16_t axisCount = 0;
    uint16_t flags = 0;
    uint16_t valueNameID = 0;
};
inline constexpr TRecordLayout kStatAxisValueFormat4HeadLayout{
    TRecordField{u"format", &TStatAxisValueFormat4Head::format},
    TRecordField{u"axisCount", &TStatAxisValueFormat4Head::axisCount},
    TRecordField{u"flags", &TStatAxisValueFormat4Head::flags},
    TRecordField{u"valueNameID", &TStatAxisValueFormat4Head::valueNameID}};
static_assert(kStatAxisValueFormat4HeadLayout.Size == 8);

struct TStatAxisValueRecord {
    uint16_t axisIndex = 0;
    TFixedRec value;
};
inline constexpr TRecordLayout kStatAxisValueRecordLayout{
    TRecordField{u"axisIndex", &TStatAxisValueRecord::axisIndex},
    TRecordField{u"value", &TStatAxisValueRecord::value}};
static_assert(kStatAxisValueRecordLayout.Size == 6);

// ---------------------------------------------------------------------------------------------------
// Item variation store

// itemVariationDataCount Offset32s to the ItemVariationData subtables follow.
struct TItemVariationStoreHeader {
    uint16_t format = 0;
    uint32_t variationRegionListOffset = 0;
    uint16_t itemVariationDataCount = 0;
};
inline constexpr TRecordLayout kItemVariationStoreHeaderLayout{
    TRecordField{u"format", &TItemVariationStoreHeader::format},
    TRecordField{u"variationRegionListOffset", &TItemVariationStoreHeader::variationRegionListOffset},
    TRecordField{u"itemVariationDataCount", &TItemVariationStoreHeader::itemVariationDataCount}};
static_assert(kItemVariationStoreHeaderLayout.Size == 8);

// regionCount regions of axisCount RegionAxisCoordinates each follow.
struct TVariationRegionListHeader {
    uint16_t axisCount = 0;
    uint16_t regionCount = 0;
};
inline constexpr TRecordLayout kVariationRegionListHeaderLayout{
    TRecordField{u"axisCount", &TVariationRegionListHeader::axisCount},
    TRecordField{u"regionCount", &TVariationRegionListHeader::regionCount}};
static_assert(kVariationRegionListHeaderLayout.Size == 4);

// Three F2DOT14 values.
struct TRegionAxisCoordinates {
    int16_t startCoord = 0;
    int16_t peakCoord = 0;
    int16_t endCoord = 0;
};
inline constexpr TRecordLayout kRegionAxisCoordinatesLayout{
    TRecordField{u"startCoord", &TRegionAxisCoordinates::startCoord},
    TRecordField{u"peakCoord", &TRegionAxisCoordinates::peakCoord},
    TRecordField{u"endCoord", &TRegionAxisCoordinates::endCoord}};
static_assert(kRegionAxisCoordinatesLayout.Size == 6);

// regionIndexCount region indexes and itemCount delta rows follow.
struct TItemVariationDataHeader {
    uint16_t itemCount = 0;
    uint16_t wordDeltaCount = 0;
    uint16_t regionIndexCount = 0;
};
inline constexpr TRecordLayout kItemVariationDataHeaderLayout{
    TRecordField{u"itemCount", &TItemVariationDataHeader::itemCount},
    TRecordField{u"wordDeltaCount", &TItemVariationDataHeader::wordDeltaCount},
    TRecordField{u"regionIndexCount", &TItemVariationDataHeader::regionIndexCount}};
static_assert(kItemVariationDataHeaderLayout.Size == 6);

// ---------------------------------------------------------------------------------------------------
// Reading the records from a stream

// A record of uint16 fields read as ReadUInt16BE reads each of them: a field the stream has no byte left
// for reads as 0, and one the stream ends inside raises EReadError. The readers that rely on this check
// the sizes of what they read afterwards.
template <class Layout, class Record>
void ReadUInt16RecordZeroPastEnd(TStream& aStream, const Layout& aLayout, Record& aRecord) {
    static_assert(Layout::Size % 2 == 0, "a record of uint16 fields");
    uint8_t bytes[Layout::Size];
    if (!aStream.ReadDirect(bytes, Layout::Size)) {
        const size_t got = aLayout.ReadUpTo(aStream, bytes);
        if (got % 2 != 0) {
            RaiseDetailedReadError(u"uint16", 2, 1);
        }
        std::memset(bytes + got, 0, Layout::Size - got);
    }
    aLayout.Load(bytes, aRecord);
}

} // namespace qm
