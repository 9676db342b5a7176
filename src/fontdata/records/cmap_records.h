#pragma once
// The byte layouts of the character map ('cmap'), declared once for its reader and writer in sfnt/cmap/
// and for the light reader of installed fonts' tables (fontdata/unicode/).
//
// The table starts with its header and numTables encoding records, each with the offset of its subtable
// from the table's start. A subtable starts with its format; formats 0 to 6 then have a 16-bit length
// and language, formats 12 and 13 a reserved word and 32-bit ones, format 14 a 32-bit length and no
// language. Formats 0 (glyphIdArray[256]), 2 (subHeaderKeys[256], then the subHeaders and glyphIdArray),
// 4 (the four segment arrays with reservedPad after endCode, then glyphIdArray) and 6 (glyphIdArray)
// continue with arrays of uint16 values, formats 12 and 13 with their groups, format 14 with its
// variation selector records and the default and non-default UVS tables these point to (each a uint32
// count, numUnicodeValueRanges or numUVSMappings, and its records).

#include "fontdata/streams/font_record_layout.h"
#include "fontdata/streams/font_streams.h"

#include <cstddef>
#include <cstdint>

namespace qm {

struct TCmapHeader {
    uint16_t version = 0;
    uint16_t numTables = 0;
};
constexpr TRecordLayout kCmapHeaderLayout{
    TRecordField{u"version", &TCmapHeader::version},
    TRecordField{u"numTables", &TCmapHeader::numTables},
};
static_assert(kCmapHeaderLayout.Size == 4);

struct TCmapEncodingRecord {
    uint16_t platformID = 0;
    uint16_t encodingID = 0;
    uint32_t subtableOffset = 0;
};
constexpr TRecordLayout kCmapEncodingRecordLayout{
    TRecordField{u"platformID", &TCmapEncodingRecord::platformID},
    TRecordField{u"encodingID", &TCmapEncodingRecord::encodingID},
    TRecordField{u"subtableOffset", &TCmapEncodingRecord::subtableOffset},
};
static_assert(kCmapEncodingRecordLayout.Size == 8);

// The header of formats 0 and 2.
struct TCmapByteHeader {
    uint16_t format = 0;
    uint16_t length = 0;
    uint16_t language = 0;
};
constexpr TRecordLayout kCmapByteHeaderLayout{
    TRecordField{u"format", &TCmapByteHeader::format},
    TRecordField{u"length", &TCmapByteHeader::length},
    TRecordField{u"language", &TCmapByteHeader::language},
};
static_assert(kCmapByteHeaderLayout.Size == 6);

// One of format 2's subHeaders; idRangeOffset counts from its own first byte.
struct TCmapSubHeader {
    uint16_t firstCode = 0;
    uint16_t entryCount = 0;
    int16_t idDelta = 0;
    uint16_t idRangeOffset = 0;
};
constexpr TRecordLayout kCmapSubHeaderLayout{
    TRecordField{u"firstCode", &TCmapSubHeader::firstCode},
    TRecordField{u"entryCount", &TCmapSubHeader::entryCount},
    TRecordField{u"idDelta", &TCmapSubHeader::idDelta},
    TRecordField{u"idRangeOffset", &TCmapSubHeader::idRangeOffset},
};
static_assert(kCmapSubHeaderLayout.Size == 8);

struct TCmapFormat4Header {
    uint16_t format = 0;
    uint16_t length = 0;
    uint16_t language = 0;
    uint16_t segCountX2 = 0;
    uint16_t searchRange = 0;
    uint16_t entrySelector = 0;
    uint16_t rangeShift = 0;
};
constexpr TRecordLayout kCmapFormat4HeaderLayout{
    TRecordField{u"format", &TCmapFormat4Header::format},
    TRecordField{u"length", &TCmapFormat4Header::length},
    TRecordField{u"language", &TCmapFormat4Header::language},
    TRecordField{u"segCountX2", &TCmapFormat4Header::segCountX2},
    TRecordField{u"searchRange", &TCmapFormat4Header::searchRange},
    TRecordField{u"entrySelector", &TCmapFormat4Header::entrySelector},
    TRecordField{u"rangeShift", &TCmapFormat4Header::rangeShift},
};
static_assert(kCmapFormat4HeaderLayout.Size == 14);

struct TCmapFormat6Header {
    uint16_t format = 0;
    uint16_t length = 0;
    uint16_t language = 0;
    uint16_t firstCode = 0;
    uint16_t entryCount = 0;
};
constexpr TRecordLayout kCmapFormat6HeaderLayout{
    TRecordField{u"format", &TCmapFormat6Header::format},
    TRecordField{u"length", &TCmapFormat6Header::length},
    TRecordField{u"language", &TCmapFormat6Header::language},
    TRecordField{u"firstCode", &TCmapFormat6Header::firstCode},
    TRecordField{u"entryCount", &TCmapFormat6Header::entryCount},
};
static_assert(kCmapFormat6HeaderLayout.Size == 10);

// The header of formats 12 and 13.
struct TCmapGroupsHeader {
    uint16_t format = 0;
    uint16_t reserved = 0;
    uint32_t length = 0;
    uint32_t language = 0;
    uint32_t numGroups = 0;
};
constexpr TRecordLayout kCmapGroupsHeaderLayout{
    TRecordField{u"format", &TCmapGroupsHeader::format},
    TRecordField{u"reserved", &TCmapGroupsHeader::reserved},
    TRecordField{u"length", &TCmapGroupsHeader::length},
    TRecordField{u"language", &TCmapGroupsHeader::language},
    TRecordField{u"numGroups", &TCmapGroupsHeader::numGroups},
};
static_assert(kCmapGroupsHeaderLayout.Size == 16);

// A group of formats 12 (SequentialMapGroup) and 13 (ConstantMapGroup, whose glyph is glyphID).
struct TCmapMapGroup {
    uint32_t startCharCode = 0;
    uint32_t endCharCode = 0;
    uint32_t startGlyphID = 0;
};
constexpr TRecordLayout kCmapMapGroupLayout{
    TRecordField{u"startCharCode", &TCmapMapGroup::startCharCode},
    TRecordField{u"endCharCode", &TCmapMapGroup::endCharCode},
    TRecordField{u"startGlyphID", &TCmapMapGroup::startGlyphID},
};
static_assert(kCmapMapGroupLayout.Size == 12);

struct TCmapFormat14Header {
    uint16_t format = 0;
    uint32_t length = 0;
    uint32_t numVarSelectorRecords = 0;
};
constexpr TRecordLayout kCmapFormat14HeaderLayout{
    TRecordField{u"format", &TCmapFormat14Header::format},
    TRecordField{u"length", &TCmapFormat14Header::length},
    TRecordField{u"numVarSelectorRecords", &TCmapFormat14Header::numVarSelectorRecords},
};
static_assert(kCmapFormat14HeaderLayout.Size == 10);

// The UVS table offsets count from the subtable's start; 0 is none.
struct TCmapVariationSelector {
    TUInt24Field varSelector;
    uint32_t defaultUVSOffset = 0;
    uint32_t nonDefaultUVSOffset = 0;
};
constexpr TRecordLayout kCmapVariationSelectorLayout{
    TRecordField{u"varSelector", &TCmapVariationSelector::varSelector},
    TRecordField{u"defaultUVSOffset", &TCmapVariationSelector::defaultUVSOffset},
    TRecordField{u"nonDefaultUVSOffset", &TCmapVariationSelector::nonDefaultUVSOffset},
};
static_assert(kCmapVariationSelectorLayout.Size == 11);

// A range of the default UVS table: startUnicodeValue and the additionalCount code points after it.
struct TCmapUnicodeRange {
    TUInt24Field startUnicodeValue;
    uint8_t additionalCount = 0;
};
constexpr TRecordLayout kCmapUnicodeRangeLayout{
    TRecordField{u"startUnicodeValue", &TCmapUnicodeRange::startUnicodeValue},
    TRecordField{u"additionalCount", &TCmapUnicodeRange::additionalCount},
};
static_assert(kCmapUnicodeRangeLayout.Size == 4);

// A mapping of the non-default UVS table.
struct TCmapUVSMapping {
    TUInt24Field unicodeValue;
    uint16_t glyphID = 0;
};
constexpr TRecordLayout kCmapUVSMappingLayout{
    TRecordField{u"unicodeValue", &TCmapUVSMapping::unicodeValue},
    TRecordField{u"glyphID", &TCmapUVSMapping::glyphID},
};
static_assert(kCmapUVSMappingLayout.Size == 5);

} // namespace qm
