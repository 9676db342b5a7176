#pragma once
// The fixed-size records of the GSUB and GPOS lookup subtables, each declared once as its fields in file
// order: every subtable format's header, the heads of the tables its offsets lead to (sets, rules,
// arrays) and the records of fixed size inside them (SequenceLookupRecord, EntryExitRecord, MarkRecord,
// the Anchor tables). The subtables' LoadFromFontStream and SaveToFontStream and the table optimizer read
// and write through these declarations; what varies in size (offset and glyph arrays, the ValueRecords
// of a valueFormat, the arrays of a chained rule) stays code beside them.
//
// A field's name is the one a read that fails on it reports, so a few follow the older spelling the
// messages have always used (the context subtables' ruleSetCount, the character variant parameters).

#include "fontdata/streams/font_record_layout.h"

#include <cstdint>

namespace qm {

// The format that starts every subtable, read first to choose the format's header.
struct TSubtableFormat {
    uint16_t format = 0;
};
inline constexpr TRecordLayout kSubstFormatLayout{TRecordField{u"substFormat", &TSubtableFormat::format}};
static_assert(kSubstFormatLayout.Size == 2);
inline constexpr TRecordLayout kPosFormatLayout{TRecordField{u"posFormat", &TSubtableFormat::format}};
static_assert(kPosFormatLayout.Size == 2);
inline constexpr TRecordLayout kContextFormatLayout{TRecordField{u"format", &TSubtableFormat::format}};
static_assert(kContextFormatLayout.Size == 2);

// The uint16 count that starts a table of an array: Sequence, AlternateSet, LigatureSet, the context
// subtables' rule sets, PairSet, MarkArray, BaseArray (also Mark2Array), LigatureArray, LigatureAttach.
struct TSubtableArrayHead {
    uint16_t count = 0;
};

// ---------------------------------------------------------------------------------------------------
// GSUB

// SingleSubstFormat1: deltaGlyphID is added to each covered glyph id, modulo 65536.
struct TSingleSubstFormat1 {
    uint16_t substFormat = 0;
    uint16_t coverageOffset = 0;
    int16_t deltaGlyphID = 0;
};
inline constexpr TRecordLayout kSingleSubstFormat1Layout{
    TRecordField{u"substFormat", &TSingleSubstFormat1::substFormat},
    TRecordField{u"coverageOffset", &TSingleSubstFormat1::coverageOffset},
    TRecordField{u"deltaGlyphID", &TSingleSubstFormat1::deltaGlyphID}};
static_assert(kSingleSubstFormat1Layout.Size == 6);

// SingleSubstFormat2: glyphCount substituteGlyphIDs follow.
struct TSingleSubstFormat2Head {
    uint16_t substFormat = 0;
    uint16_t coverageOffset = 0;
    uint16_t glyphCount = 0;
};
inline constexpr TRecordLayout kSingleSubstFormat2HeadLayout{
    TRecordField{u"substFormat", &TSingleSubstFormat2Head::substFormat},
    TRecordField{u"coverageOffset", &TSingleSubstFormat2Head::coverageOffset},
    TRecordField{u"glyphCount", &TSingleSubstFormat2Head::glyphCount}};
static_assert(kSingleSubstFormat2HeadLayout.Size == 6);

// MultipleSubstFormat1, AlternateSubstFormat1 and LigatureSubstFormat1 share one head: the coverage, then
// the count of the Offset16s to their Sequence, AlternateSet or LigatureSet tables, which follow.
struct TSubstSetsHead {
    uint16_t substFormat = 0;
    uint16_t coverageOffset = 0;
    uint16_t setCount = 0;
};
inline constexpr TRecordLayout kMultipleSubstFormat1HeadLayout{
    TRecordField{u"substFormat", &TSubstSetsHead::substFormat},
    TRecordField{u"coverageOffset", &TSubstSetsHead::coverageOffset},
    TRecordField{u"sequenceCount", &TSubstSetsHead::setCount}};
static_assert(kMultipleSubstFormat1HeadLayout.Size == 6);
inline constexpr TRecordLayout kAlternateSubstFormat1HeadLayout{
    TRecordField{u"substFormat", &TSubstSetsHead::substFormat},
    TRecordField{u"coverageOffset", &TSubstSetsHead::coverageOffset},
    TRecordField{u"alternateSetCount", &TSubstSetsHead::setCount}};
static_assert(kAlternateSubstFormat1HeadLayout.Size == 6);
inline constexpr TRecordLayout kLigatureSubstFormat1HeadLayout{
    TRecordField{u"substFormat", &TSubstSetsHead::substFormat},
    TRecordField{u"coverageOffset", &TSubstSetsHead::coverageOffset},
    TRecordField{u"ligatureSetCount", &TSubstSetsHead::setCount}};
static_assert(kLigatureSubstFormat1HeadLayout.Size == 6);

// A Sequence (substituteGlyphIDs follow) and an AlternateSet (alternateGlyphIDs follow).
inline constexpr TRecordLayout kSequenceHeadLayout{TRecordField{u"glyphCount", &TSubtableArrayHead::count}};
static_assert(kSequenceHeadLayout.Size == 2);
inline constexpr TRecordLayout kAlternateSetHeadLayout{
    TRecordField{u"glyphCount", &TSubtableArrayHead::count}};
static_assert(kAlternateSetHeadLayout.Size == 2);
// A LigatureSet: ligatureCount Offset16s to its Ligature tables follow.
inline constexpr TRecordLayout kLigatureSetHeadLayout{
    TRecordField{u"ligatureCount", &TSubtableArrayHead::count}};
static_assert(kLigatureSetHeadLayout.Size == 2);

// A Ligature table: componentCount - 1 componentGlyphIDs follow, from the second component on.
struct TLigatureTableHead {
    uint16_t ligatureGlyph = 0;
    uint16_t componentCount = 0;
};
inline constexpr TRecordLayout kLigatureTableHeadLayout{
    TRecordField{u"ligatureGlyph", &TLigatureTableHead::ligatureGlyph},
    TRecordField{u"componentCount", &TLigatureTableHead::componentCount}};
static_assert(kLigatureTableHeadLayout.Size == 4);

// ReverseChainSingleSubstFormat1: the backtrack coverage offsets follow, then lookaheadGlyphCount and
// the lookahead coverage offsets, then glyphCount and the substituteGlyphIDs.
struct TReverseChainSingleSubstHead {
    uint16_t substFormat = 0;
    uint16_t coverageOffset = 0;
    uint16_t backtrackGlyphCount = 0;
};
inline constexpr TRecordLayout kReverseChainSingleSubstFormat1HeadLayout{
    TRecordField{u"substFormat", &TReverseChainSingleSubstHead::substFormat},
    TRecordField{u"coverageOffset", &TReverseChainSingleSubstHead::coverageOffset},
    TRecordField{u"backtrackGlyphCount", &TReverseChainSingleSubstHead::backtrackGlyphCount}};
static_assert(kReverseChainSingleSubstFormat1HeadLayout.Size == 6);
// The counts before the lookahead coverage offsets and before the substituteGlyphIDs.
inline constexpr TRecordLayout kReverseChainLookaheadCountLayout{
    TRecordField{u"lookaheadGlyphCount", &TSubtableArrayHead::count}};
static_assert(kReverseChainLookaheadCountLayout.Size == 2);
inline constexpr TRecordLayout kReverseChainGlyphCountLayout{
    TRecordField{u"glyphCount", &TSubtableArrayHead::count}};
static_assert(kReverseChainGlyphCountLayout.Size == 2);

// ---------------------------------------------------------------------------------------------------
// Contextual and chained contextual subtables (GSUB types 5 and 6, GPOS types 7 and 8)

// SequenceContextFormat1 and ChainedSequenceContextFormat1: the Offset16s of the rule sets follow.
struct TContextFormat1Head {
    uint16_t format = 0;
    uint16_t coverageOffset = 0;
    uint16_t ruleSetCount = 0;
};
inline constexpr TRecordLayout kContextFormat1HeadLayout{
    TRecordField{u"format", &TContextFormat1Head::format},
    TRecordField{u"coverageOffset", &TContextFormat1Head::coverageOffset},
    TRecordField{u"ruleSetCount", &TContextFormat1Head::ruleSetCount}};
static_assert(kContextFormat1HeadLayout.Size == 6);

// A SequenceRuleSet or ChainedSequenceRuleSet (ruleCount) and a ClassSequenceRuleSet or
// ChainedClassSequenceRuleSet (classSeqRuleCount): the Offset16s of the rules follow.
inline constexpr TRecordLayout kContextRuleSetHeadLayout{
    TRecordField{u"ruleCount", &TSubtableArrayHead::count}};
static_assert(kContextRuleSetHeadLayout.Size == 2);
inline constexpr TRecordLayout kContextClassSetHeadLayout{
    TRecordField{u"classSeqRuleCount", &TSubtableArrayHead::count}};
static_assert(kContextClassSetHeadLayout.Size == 2);

// A SequenceRule and a ClassSequenceRule: glyphCount - 1 input glyph ids or classes follow, from the
// second position on, then seqLookupCount SequenceLookupRecords. SequenceContextFormat3 has the same
// counts after its format, followed by glyphCount coverage offsets.
struct TContextRuleHead {
    uint16_t glyphCount = 0;
    uint16_t seqLookupCount = 0;
};
inline constexpr TRecordLayout kContextRuleHeadLayout{
    TRecordField{u"glyphCount", &TContextRuleHead::glyphCount},
    TRecordField{u"seqLookupCount", &TContextRuleHead::seqLookupCount}};
static_assert(kContextRuleHeadLayout.Size == 4);

struct TContextFormat3Head {
    uint16_t format = 0;
    uint16_t glyphCount = 0;
    uint16_t seqLookupCount = 0;
};
inline constexpr TRecordLayout kContextFormat3HeadLayout{
    TRecordField{u"format", &TContextFormat3Head::format},
    TRecordField{u"glyphCount", &TContextFormat3Head::glyphCount},
    TRecordField{u"seqLookupCount", &TContextFormat3Head::seqLookupCount}};
static_assert(kContextFormat3HeadLayout.Size == 6);

// SequenceContextFormat2: the Offset16s of the ClassSequenceRuleSets follow.
struct TContextFormat2Head {
    uint16_t format = 0;
    uint16_t coverageOffset = 0;
    uint16_t classDefOffset = 0;
    uint16_t classSeqRuleSetCount = 0;
};
inline constexpr TRecordLayout kContextFormat2HeadLayout{
    TRecordField{u"format", &TContextFormat2Head::format},
    TRecordField{u"coverageOffset", &TContextFormat2Head::coverageOffset},
    TRecordField{u"classDefOffset", &TContextFormat2Head::classDefOffset},
    TRecordField{u"classSeqRuleSetCount", &TContextFormat2Head::classSeqRuleSetCount}};
static_assert(kContextFormat2HeadLayout.Size == 8);

// ChainedSequenceContextFormat2: the Offset16s of the ChainedClassSequenceRuleSets follow.
struct TChainedContextFormat2Head {
    uint16_t format = 0;
    uint16_t coverageOffset = 0;
    uint16_t backtrackClassDefOffset = 0;
    uint16_t inputClassDefOffset = 0;
    uint16_t lookaheadClassDefOffset = 0;
    uint16_t chainedClassSeqRuleSetCount = 0;
};
inline constexpr TRecordLayout kChainedContextFormat2HeadLayout{
    TRecordField{u"format", &TChainedContextFormat2Head::format},
    TRecordField{u"coverageOffset", &TChainedContextFormat2Head::coverageOffset},
    TRecordField{u"backtrackClassDefOffset", &TChainedContextFormat2Head::backtrackClassDefOffset},
    TRecordField{u"inputClassDefOffset", &TChainedContextFormat2Head::inputClassDefOffset},
    TRecordField{u"lookaheadClassDefOffset", &TChainedContextFormat2Head::lookaheadClassDefOffset},
    TRecordField{u"chainedClassSeqRuleSetCount", &TChainedContextFormat2Head::chainedClassSeqRuleSetCount}};
static_assert(kChainedContextFormat2HeadLayout.Size == 12);

// A nested lookup of a rule: the lookup at lookupListIndex applies at input position sequenceIndex.
struct TSequenceLookupRecord {
    uint16_t sequenceIndex = 0;
    uint16_t lookupListIndex = 0;
};
inline constexpr TRecordLayout kSequenceLookupRecordLayout{
    TRecordField{u"sequenceIndex", &TSequenceLookupRecord::sequenceIndex},
    TRecordField{u"lookupListIndex", &TSequenceLookupRecord::lookupListIndex}};
static_assert(kSequenceLookupRecordLayout.Size == 4);

// ---------------------------------------------------------------------------------------------------
// Extension subtables (GSUB type 7, GPOS type 9)

// ExtensionSubstFormat1 and ExtensionPosFormat1: extensionOffset counts from this subtable.
struct TExtensionFormat1 {
    uint16_t format = 0;
    uint16_t extensionLookupType = 0;
    uint32_t extensionOffset = 0;
};
inline constexpr TRecordLayout kExtensionFormat1Layout{
    TRecordField{u"format", &TExtensionFormat1::format},
    TRecordField{u"extensionLookupType", &TExtensionFormat1::extensionLookupType},
    TRecordField{u"extensionOffset", &TExtensionFormat1::extensionOffset}};
static_assert(kExtensionFormat1Layout.Size == 8);

// ---------------------------------------------------------------------------------------------------
// GPOS

// SinglePosFormat1: one ValueRecord of valueFormat follows.
struct TSinglePosFormat1Head {
    uint16_t posFormat = 0;
    uint16_t coverageOffset = 0;
    uint16_t valueFormat = 0;
};
inline constexpr TRecordLayout kSinglePosFormat1HeadLayout{
    TRecordField{u"posFormat", &TSinglePosFormat1Head::posFormat},
    TRecordField{u"coverageOffset", &TSinglePosFormat1Head::coverageOffset},
    TRecordField{u"valueFormat", &TSinglePosFormat1Head::valueFormat}};
static_assert(kSinglePosFormat1HeadLayout.Size == 6);

// SinglePosFormat2: valueCount ValueRecords of valueFormat follow.
struct TSinglePosFormat2Head {
    uint16_t posFormat = 0;
    uint16_t coverageOffset = 0;
    uint16_t valueFormat = 0;
    uint16_t valueCount = 0;
};
inline constexpr TRecordLayout kSinglePosFormat2HeadLayout{
    TRecordField{u"posFormat", &TSinglePosFormat2Head::posFormat},
    TRecordField{u"coverageOffset", &TSinglePosFormat2Head::coverageOffset},
    TRecordField{u"valueFormat", &TSinglePosFormat2Head::valueFormat},
    TRecordField{u"valueCount", &TSinglePosFormat2Head::valueCount}};
static_assert(kSinglePosFormat2HeadLayout.Size == 8);

// PairPosFormat1: pairSetCount Offset16s to the PairSet tables follow.
struct TPairPosFormat1Head {
    uint16_t posFormat = 0;
    uint16_t coverageOffset = 0;
    uint16_t valueFormat1 = 0;
    uint16_t valueFormat2 = 0;
    uint16_t pairSetCount = 0;
};
inline constexpr TRecordLayout kPairPosFormat1HeadLayout{
    TRecordField{u"posFormat", &TPairPosFormat1Head::posFormat},
    TRecordField{u"coverageOffset", &TPairPosFormat1Head::coverageOffset},
    TRecordField{u"valueFormat1", &TPairPosFormat1Head::valueFormat1},
    TRecordField{u"valueFormat2", &TPairPosFormat1Head::valueFormat2},
    TRecordField{u"pairSetCount", &TPairPosFormat1Head::pairSetCount}};
static_assert(kPairPosFormat1HeadLayout.Size == 10);

// A PairSet: pairValueCount PairValueRecords follow, each secondGlyph and then the ValueRecords of
// valueFormat1 and valueFormat2.
inline constexpr TRecordLayout kPairSetHeadLayout{
    TRecordField{u"pairValueCount", &TSubtableArrayHead::count}};
static_assert(kPairSetHeadLayout.Size == 2);
struct TPairValueRecordHead {
    uint16_t secondGlyph = 0;
};
inline constexpr TRecordLayout kPairValueRecordHeadLayout{
    TRecordField{u"secondGlyph", &TPairValueRecordHead::secondGlyph}};
static_assert(kPairValueRecordHeadLayout.Size == 2);

// PairPosFormat2: class1Count Class1Records of class2Count Class2Records follow, each the ValueRecords
// of valueFormat1 and valueFormat2.
struct TPairPosFormat2Head {
    uint16_t posFormat = 0;
    uint16_t coverageOffset = 0;
    uint16_t valueFormat1 = 0;
    uint16_t valueFormat2 = 0;
    uint16_t classDef1Offset = 0;
    uint16_t classDef2Offset = 0;
    uint16_t class1Count = 0;
    uint16_t class2Count = 0;
};
inline constexpr TRecordLayout kPairPosFormat2HeadLayout{
    TRecordField{u"posFormat", &TPairPosFormat2Head::posFormat},
    TRecordField{u"coverageOffset", &TPairPosFormat2Head::coverageOffset},
    TRecordField{u"valueFormat1", &TPairPosFormat2Head::valueFormat1},
    TRecordField{u"valueFormat2", &TPairPosFormat2Head::valueFormat2},
    TRecordField{u"classDef1Offset", &TPairPosFormat2Head::classDef1Offset},
    TRecordField{u"classDef2Offset", &TPairPosFormat2Head::classDef2Offset},
    TRecordField{u"class1Count", &TPairPosFormat2Head::class1Count},
    TRecordField{u"class2Count", &TPairPosFormat2Head::class2Count}};
static_assert(kPairPosFormat2HeadLayout.Size == 16);

// CursivePosFormat1: entryExitCount EntryExitRecords follow.
struct TCursivePosFormat1Head {
    uint16_t posFormat = 0;
    uint16_t coverageOffset = 0;
    uint16_t entryExitCount = 0;
};
inline constexpr TRecordLayout kCursivePosFormat1HeadLayout{
    TRecordField{u"posFormat", &TCursivePosFormat1Head::posFormat},
    TRecordField{u"coverageOffset", &TCursivePosFormat1Head::coverageOffset},
    TRecordField{u"entryExitCount", &TCursivePosFormat1Head::entryExitCount}};
static_assert(kCursivePosFormat1HeadLayout.Size == 6);

// The Offset16s of an entry and an exit Anchor, from the CursivePos subtable; 0 is none.
struct TEntryExitRecord {
    uint16_t entryAnchorOffset = 0;
    uint16_t exitAnchorOffset = 0;
};
inline constexpr TRecordLayout kEntryExitRecordLayout{
    TRecordField{u"entryAnchorOffset", &TEntryExitRecord::entryAnchorOffset},
    TRecordField{u"exitAnchorOffset", &TEntryExitRecord::exitAnchorOffset}};
static_assert(kEntryExitRecordLayout.Size == 4);

// MarkBasePosFormat1, and with the same fields in the same places MarkLigPosFormat1 (the ligature
// coverage and LigatureArray) and MarkMarkPosFormat1 (mark1 and mark2): the reader names them all by
// MarkBasePos's fields.
struct TMarkAttachPosFormat1 {
    uint16_t posFormat = 0;
    uint16_t markCoverageOffset = 0;
    uint16_t baseCoverageOffset = 0;
    uint16_t markClassCount = 0;
    uint16_t markArrayOffset = 0;
    uint16_t baseArrayOffset = 0;
};
inline constexpr TRecordLayout kMarkBasePosFormat1Layout{
    TRecordField{u"posFormat", &TMarkAttachPosFormat1::posFormat},
    TRecordField{u"markCoverageOffset", &TMarkAttachPosFormat1::markCoverageOffset},
    TRecordField{u"baseCoverageOffset", &TMarkAttachPosFormat1::baseCoverageOffset},
    TRecordField{u"markClassCount", &TMarkAttachPosFormat1::markClassCount},
    TRecordField{u"markArrayOffset", &TMarkAttachPosFormat1::markArrayOffset},
    TRecordField{u"baseArrayOffset", &TMarkAttachPosFormat1::baseArrayOffset}};
static_assert(kMarkBasePosFormat1Layout.Size == 12);

// A MarkArray: markCount MarkRecords follow, each with the Offset16 of its Anchor from the MarkArray.
inline constexpr TRecordLayout kMarkArrayHeadLayout{TRecordField{u"markCount", &TSubtableArrayHead::count}};
static_assert(kMarkArrayHeadLayout.Size == 2);
struct TMarkRecordFields {
    uint16_t markClass = 0;
    uint16_t markAnchorOffset = 0;
};
inline constexpr TRecordLayout kMarkRecordLayout{
    TRecordField{u"markClass", &TMarkRecordFields::markClass},
    TRecordField{u"markAnchorOffset", &TMarkRecordFields::markAnchorOffset}};
static_assert(kMarkRecordLayout.Size == 4);

// A BaseArray (also a Mark2Array): baseCount records of markClassCount anchor Offset16s follow, from the
// BaseArray. A LigatureArray: ligatureCount Offset16s of LigatureAttach tables follow, each
// componentCount records of markClassCount anchor Offset16s from the LigatureAttach.
inline constexpr TRecordLayout kBaseArrayHeadLayout{TRecordField{u"baseCount", &TSubtableArrayHead::count}};
static_assert(kBaseArrayHeadLayout.Size == 2);
inline constexpr TRecordLayout kLigatureArrayHeadLayout{
    TRecordField{u"ligatureCount", &TSubtableArrayHead::count}};
static_assert(kLigatureArrayHeadLayout.Size == 2);
inline constexpr TRecordLayout kLigatureAttachHeadLayout{
    TRecordField{u"componentCount", &TSubtableArrayHead::count}};
static_assert(kLigatureAttachHeadLayout.Size == 2);

// The Anchor tables: format 1 is the coordinates, format 2 adds the contour point anchorPoint, format 3
// the Offset16s of Device or VariationIndex tables for each coordinate, from the Anchor table (0: none).
struct TAnchorTable {
    uint16_t anchorFormat = 0;
    int16_t xCoordinate = 0;
    int16_t yCoordinate = 0;
    uint16_t anchorPoint = 0;
    uint16_t xDeviceOffset = 0;
    uint16_t yDeviceOffset = 0;
};
inline constexpr TRecordLayout kAnchorFormat1Layout{
    TRecordField{u"anchorFormat", &TAnchorTable::anchorFormat},
    TRecordField{u"xCoordinate", &TAnchorTable::xCoordinate},
    TRecordField{u"yCoordinate", &TAnchorTable::yCoordinate}};
static_assert(kAnchorFormat1Layout.Size == 6);
inline constexpr TRecordLayout kAnchorFormat2Layout{
    TRecordField{u"anchorFormat", &TAnchorTable::anchorFormat},
    TRecordField{u"xCoordinate", &TAnchorTable::xCoordinate},
    TRecordField{u"yCoordinate", &TAnchorTable::yCoordinate},
    TRecordField{u"anchorPoint", &TAnchorTable::anchorPoint}};
static_assert(kAnchorFormat2Layout.Size == 8);
inline constexpr TRecordLayout kAnchorFormat3Layout{
    TRecordField{u"anchorFormat", &TAnchorTable::anchorFormat},
    TRecordField{u"xCoordinate", &TAnchorTable::xCoordinate},
    TRecordField{u"yCoordinate", &TAnchorTable::yCoordinate},
    TRecordField{u"xDeviceOffset", &TAnchorTable::xDeviceOffset},
    TRecordField{u"yDeviceOffset", &TAnchorTable::yDeviceOffset}};
static_assert(kAnchorFormat3Layout.Size == 10);

} // namespace qm
