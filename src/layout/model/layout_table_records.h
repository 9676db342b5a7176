#pragma once
// The fixed-size records of the GSUB and GPOS tables that the lookups do not own, each declared once as
// its fields in file order: the table's header, the script, feature and lookup lists with their records,
// the LangSys, Feature and Lookup tables' heads, the feature variations, and the Coverage and ClassDef
// tables' heads and range records, with the VariationIndex table that GPOS and GDEF share. The table
// reader and writer of layout/binary, the Coverage and ClassDef classes and the table optimizer read and
// write through these declarations; the arrays that follow a head (offsets, indices, glyph ids) stay
// code beside them.
//
// A field's name is the one a read that fails on it reports. Tags are the four bytes as a big-endian
// uint32, as the reader sorts them (TagSortKey) and the writer stores them.

#include "fontdata/streams/font_record_layout.h"

#include <cstdint>

namespace qm {

// ---------------------------------------------------------------------------------------------------
// The GSUB and GPOS header

// Version 1.0 ends before featureVariationsOffset; version 1.1 has it.
struct TLayoutTableHeader {
    uint16_t majorVersion = 0;
    uint16_t minorVersion = 0;
    uint16_t scriptListOffset = 0;
    uint16_t featureListOffset = 0;
    uint16_t lookupListOffset = 0;
    uint32_t featureVariationsOffset = 0;
};
inline constexpr TRecordLayout kLayoutTableHeaderLayout{
    TRecordField{u"majorVersion", &TLayoutTableHeader::majorVersion},
    TRecordField{u"minorVersion", &TLayoutTableHeader::minorVersion},
    TRecordField{u"scriptListOffset", &TLayoutTableHeader::scriptListOffset},
    TRecordField{u"featureListOffset", &TLayoutTableHeader::featureListOffset},
    TRecordField{u"lookupListOffset", &TLayoutTableHeader::lookupListOffset}};
static_assert(kLayoutTableHeaderLayout.Size == 10);
inline constexpr TRecordLayout kLayoutTableHeaderV11Layout{
    TRecordField{u"majorVersion", &TLayoutTableHeader::majorVersion},
    TRecordField{u"minorVersion", &TLayoutTableHeader::minorVersion},
    TRecordField{u"scriptListOffset", &TLayoutTableHeader::scriptListOffset},
    TRecordField{u"featureListOffset", &TLayoutTableHeader::featureListOffset},
    TRecordField{u"lookupListOffset", &TLayoutTableHeader::lookupListOffset},
    TRecordField{u"featureVariationsOffset", &TLayoutTableHeader::featureVariationsOffset}};
static_assert(kLayoutTableHeaderV11Layout.Size == 14);

// ---------------------------------------------------------------------------------------------------
// Lists of records: ScriptList, FeatureList, LookupList

// The uint16 count that starts a ScriptList (scriptCount), a FeatureList (featureCount) and a LookupList
// (lookupCount); their records, or the LookupList's Offset16s, follow it.
struct TLayoutListHead {
    uint16_t count = 0;
};
inline constexpr TRecordLayout kScriptListHeadLayout{TRecordField{u"scriptCount", &TLayoutListHead::count}};
static_assert(kScriptListHeadLayout.Size == 2);
inline constexpr TRecordLayout kFeatureListHeadLayout{TRecordField{u"featureCount", &TLayoutListHead::count}};
static_assert(kFeatureListHeadLayout.Size == 2);
inline constexpr TRecordLayout kLookupListHeadLayout{TRecordField{u"lookupCount", &TLayoutListHead::count}};
static_assert(kLookupListHeadLayout.Size == 2);

// A ScriptRecord, a LangSysRecord and a FeatureRecord: a tag and the Offset16 of its table (from the
// ScriptList, the Script table and the FeatureList).
struct TLayoutTagRecord {
    uint32_t tag = 0;
    uint16_t offset = 0;
};
inline constexpr TRecordLayout kScriptRecordLayout{TRecordField{u"scriptTag", &TLayoutTagRecord::tag},
                                                   TRecordField{u"scriptOffset", &TLayoutTagRecord::offset}};
static_assert(kScriptRecordLayout.Size == 6);
inline constexpr TRecordLayout kLangSysRecordLayout{
    TRecordField{u"langSysTag", &TLayoutTagRecord::tag},
    TRecordField{u"langSysOffset", &TLayoutTagRecord::offset}};
static_assert(kLangSysRecordLayout.Size == 6);
inline constexpr TRecordLayout kFeatureRecordLayout{
    TRecordField{u"featureTag", &TLayoutTagRecord::tag},
    TRecordField{u"featureOffset", &TLayoutTagRecord::offset}};
static_assert(kFeatureRecordLayout.Size == 6);

// The Script table: langSysCount LangSysRecords follow.
struct TScriptTableHead {
    uint16_t defaultLangSysOffset = 0;
    uint16_t langSysCount = 0;
};
inline constexpr TRecordLayout kScriptTableHeadLayout{
    TRecordField{u"defaultLangSysOffset", &TScriptTableHead::defaultLangSysOffset},
    TRecordField{u"langSysCount", &TScriptTableHead::langSysCount}};
static_assert(kScriptTableHeadLayout.Size == 4);

// The LangSys table: featureIndexCount uint16 featureIndices follow. requiredFeatureIndex 0xFFFF: none.
struct TLangSysTableHead {
    uint16_t lookupOrderOffset = 0;
    uint16_t requiredFeatureIndex = 0;
    uint16_t featureIndexCount = 0;
};
inline constexpr TRecordLayout kLangSysTableHeadLayout{
    TRecordField{u"lookupOrderOffset", &TLangSysTableHead::lookupOrderOffset},
    TRecordField{u"requiredFeatureIndex", &TLangSysTableHead::requiredFeatureIndex},
    TRecordField{u"featureIndexCount", &TLangSysTableHead::featureIndexCount}};
static_assert(kLangSysTableHeadLayout.Size == 6);

// The Feature table: lookupIndexCount uint16 lookupListIndices follow.
struct TFeatureTableHead {
    uint16_t featureParamsOffset = 0;
    uint16_t lookupIndexCount = 0;
};
inline constexpr TRecordLayout kFeatureTableHeadLayout{
    TRecordField{u"featureParamsOffset", &TFeatureTableHead::featureParamsOffset},
    TRecordField{u"lookupIndexCount", &TFeatureTableHead::lookupIndexCount}};
static_assert(kFeatureTableHeadLayout.Size == 4);

// The Lookup table: subTableCount Offset16s follow, then, with the flag's useMarkFilteringSet bit, a
// uint16 markFilteringSet.
struct TLookupTableHead {
    uint16_t lookupType = 0;
    uint16_t lookupFlag = 0;
    uint16_t subTableCount = 0;
};
inline constexpr TRecordLayout kLookupTableHeadLayout{
    TRecordField{u"lookupType", &TLookupTableHead::lookupType},
    TRecordField{u"lookupFlag", &TLookupTableHead::lookupFlag},
    TRecordField{u"subTableCount", &TLookupTableHead::subTableCount}};
static_assert(kLookupTableHeadLayout.Size == 6);

// ---------------------------------------------------------------------------------------------------
// Feature variations

// featureVariationRecordCount FeatureVariationRecords follow.
struct TFeatureVariationsHeader {
    uint16_t majorVersion = 0;
    uint16_t minorVersion = 0;
    uint32_t featureVariationRecordCount = 0;
};
inline constexpr TRecordLayout kFeatureVariationsHeaderLayout{
    TRecordField{u"majorVersion", &TFeatureVariationsHeader::majorVersion},
    TRecordField{u"minorVersion", &TFeatureVariationsHeader::minorVersion},
    TRecordField{u"featureVariationRecordCount", &TFeatureVariationsHeader::featureVariationRecordCount}};
static_assert(kFeatureVariationsHeaderLayout.Size == 8);

// Both Offset32s count from the FeatureVariations table; 0 is none.
struct TFeatureVariationRecord {
    uint32_t conditionSetOffset = 0;
    uint32_t featureTableSubstitutionOffset = 0;
};
inline constexpr TRecordLayout kFeatureVariationRecordLayout{
    TRecordField{u"conditionSetOffset", &TFeatureVariationRecord::conditionSetOffset},
    TRecordField{u"featureTableSubstitutionOffset",
                 &TFeatureVariationRecord::featureTableSubstitutionOffset}};
static_assert(kFeatureVariationRecordLayout.Size == 8);

// The ConditionSet: conditionCount Offset32s of its conditions follow.
struct TConditionSetHead {
    uint16_t conditionCount = 0;
};
inline constexpr TRecordLayout kConditionSetHeadLayout{
    TRecordField{u"conditionCount", &TConditionSetHead::conditionCount}};
static_assert(kConditionSetHeadLayout.Size == 2);

// ConditionTableFormat1: the range of a normalised axis coordinate, two F2DOT14 values.
struct TConditionFormat1 {
    uint16_t format = 0;
    uint16_t axisIndex = 0;
    int16_t filterRangeMinValue = 0;
    int16_t filterRangeMaxValue = 0;
};
inline constexpr TRecordLayout kConditionFormat1Layout{
    TRecordField{u"format", &TConditionFormat1::format},
    TRecordField{u"axisIndex", &TConditionFormat1::axisIndex},
    TRecordField{u"filterRangeMinValue", &TConditionFormat1::filterRangeMinValue},
    TRecordField{u"filterRangeMaxValue", &TConditionFormat1::filterRangeMaxValue}};
static_assert(kConditionFormat1Layout.Size == 8);

// The FeatureTableSubstitution table: substitutionCount records follow.
struct TFeatureTableSubstitutionHead {
    uint16_t majorVersion = 0;
    uint16_t minorVersion = 0;
    uint16_t substitutionCount = 0;
};
inline constexpr TRecordLayout kFeatureTableSubstitutionHeadLayout{
    TRecordField{u"majorVersion", &TFeatureTableSubstitutionHead::majorVersion},
    TRecordField{u"minorVersion", &TFeatureTableSubstitutionHead::minorVersion},
    TRecordField{u"substitutionCount", &TFeatureTableSubstitutionHead::substitutionCount}};
static_assert(kFeatureTableSubstitutionHeadLayout.Size == 6);

// alternateFeatureOffset counts from the FeatureTableSubstitution table.
struct TFeatureTableSubstitutionRecord {
    uint16_t featureIndex = 0;
    uint32_t alternateFeatureOffset = 0;
};
inline constexpr TRecordLayout kFeatureTableSubstitutionRecordLayout{
    TRecordField{u"featureIndex", &TFeatureTableSubstitutionRecord::featureIndex},
    TRecordField{u"alternateFeatureOffset", &TFeatureTableSubstitutionRecord::alternateFeatureOffset}};
static_assert(kFeatureTableSubstitutionRecordLayout.Size == 6);

// ---------------------------------------------------------------------------------------------------
// Coverage and ClassDef

// The head of a Coverage table: format 1 continues with glyphCount glyph ids, format 2 with rangeCount
// RangeRecords.
struct TCoverageHead {
    uint16_t coverageFormat = 0;
    uint16_t count = 0;
};
inline constexpr TRecordLayout kCoverageFormat1HeadLayout{
    TRecordField{u"coverageFormat", &TCoverageHead::coverageFormat},
    TRecordField{u"glyphCount", &TCoverageHead::count}};
static_assert(kCoverageFormat1HeadLayout.Size == 4);
inline constexpr TRecordLayout kCoverageFormat2HeadLayout{
    TRecordField{u"coverageFormat", &TCoverageHead::coverageFormat},
    TRecordField{u"rangeCount", &TCoverageHead::count}};
static_assert(kCoverageFormat2HeadLayout.Size == 4);

// The range records of Coverage format 2 (RangeRecord: startCoverageIndex) and ClassDef format 2
// (ClassRangeRecord: class) share one form: the first and last glyph id of the range and a value.
struct TGlyphRangeRecord {
    uint16_t startGlyphID = 0;
    uint16_t endGlyphID = 0;
    uint16_t value = 0;
};
inline constexpr TRecordLayout kRangeRecordLayout{
    TRecordField{u"startGlyphID", &TGlyphRangeRecord::startGlyphID},
    TRecordField{u"endGlyphID", &TGlyphRangeRecord::endGlyphID},
    TRecordField{u"startCoverageIndex", &TGlyphRangeRecord::value}};
static_assert(kRangeRecordLayout.Size == 6);
inline constexpr TRecordLayout kClassRangeRecordLayout{
    TRecordField{u"startGlyphID", &TGlyphRangeRecord::startGlyphID},
    TRecordField{u"endGlyphID", &TGlyphRangeRecord::endGlyphID},
    TRecordField{u"class", &TGlyphRangeRecord::value}};
static_assert(kClassRangeRecordLayout.Size == 6);

// ClassDefFormat1: glyphCount uint16 classValueArray entries follow, for the glyphs from startGlyphID on.
struct TClassDefFormat1Head {
    uint16_t classFormat = 0;
    uint16_t startGlyphID = 0;
    uint16_t glyphCount = 0;
};
inline constexpr TRecordLayout kClassDefFormat1HeadLayout{
    TRecordField{u"classFormat", &TClassDefFormat1Head::classFormat},
    TRecordField{u"startGlyphID", &TClassDefFormat1Head::startGlyphID},
    TRecordField{u"glyphCount", &TClassDefFormat1Head::glyphCount}};
static_assert(kClassDefFormat1HeadLayout.Size == 6);

// ClassDefFormat2: classRangeCount ClassRangeRecords follow.
struct TClassDefFormat2Head {
    uint16_t classFormat = 0;
    uint16_t classRangeCount = 0;
};
inline constexpr TRecordLayout kClassDefFormat2HeadLayout{
    TRecordField{u"classFormat", &TClassDefFormat2Head::classFormat},
    TRecordField{u"classRangeCount", &TClassDefFormat2Head::classRangeCount}};
static_assert(kClassDefFormat2HeadLayout.Size == 4);

// ---------------------------------------------------------------------------------------------------
// Device and VariationIndex tables

// A VariationIndex table (deltaFormat 0x8000) names a delta set of the item variation store; a Device
// table of the same size has startSize and endSize in the first two fields and packed deltas after it.
struct TVariationIndexTable {
    uint16_t deltaSetOuterIndex = 0;
    uint16_t deltaSetInnerIndex = 0;
    uint16_t deltaFormat = 0;
};
inline constexpr TRecordLayout kVariationIndexTableLayout{
    TRecordField{u"deltaSetOuterIndex", &TVariationIndexTable::deltaSetOuterIndex},
    TRecordField{u"deltaSetInnerIndex", &TVariationIndexTable::deltaSetInnerIndex},
    TRecordField{u"deltaFormat", &TVariationIndexTable::deltaFormat}};
static_assert(kVariationIndexTableLayout.Size == 6);
// The deltaFormat of a VariationIndex table.
inline constexpr uint16_t kVariationIndexDeltaFormat = 0x8000;

} // namespace qm
