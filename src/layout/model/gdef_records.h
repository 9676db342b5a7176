#pragma once
// The fixed-size records of the GDEF table, each declared once as its fields in file order: the header of
// versions 1.0, 1.2 and 1.3, the heads of the AttachList, the LigCaretList and its LigGlyph tables, the
// CaretValue formats and the MarkGlyphSets table. The GDEF reader (fontio) and writer (layout/binary) and
// the table optimizer's caret values go through these declarations; the offset and index arrays stay code.

#include "fontdata/streams/font_record_layout.h"

#include <cstdint>

namespace qm {

// Version 1.0 ends after markAttachClassDefOffset, version 1.2 after markGlyphSetsDefOffset; version 1.3
// has itemVarStoreOffset. All offsets count from the table's start; 0 is none.
struct TGDEFHeader {
    uint16_t majorVersion = 0;
    uint16_t minorVersion = 0;
    uint16_t glyphClassDefOffset = 0;
    uint16_t attachListOffset = 0;
    uint16_t ligCaretListOffset = 0;
    uint16_t markAttachClassDefOffset = 0;
    uint16_t markGlyphSetsDefOffset = 0;
    uint32_t itemVarStoreOffset = 0;
};
inline constexpr TRecordLayout kGDEFHeaderV10Layout{
    TRecordField{u"majorVersion", &TGDEFHeader::majorVersion},
    TRecordField{u"minorVersion", &TGDEFHeader::minorVersion},
    TRecordField{u"glyphClassDefOffset", &TGDEFHeader::glyphClassDefOffset},
    TRecordField{u"attachListOffset", &TGDEFHeader::attachListOffset},
    TRecordField{u"ligCaretListOffset", &TGDEFHeader::ligCaretListOffset},
    TRecordField{u"markAttachClassDefOffset", &TGDEFHeader::markAttachClassDefOffset}};
static_assert(kGDEFHeaderV10Layout.Size == 12);
inline constexpr TRecordLayout kGDEFHeaderV12Layout{
    TRecordField{u"majorVersion", &TGDEFHeader::majorVersion},
    TRecordField{u"minorVersion", &TGDEFHeader::minorVersion},
    TRecordField{u"glyphClassDefOffset", &TGDEFHeader::glyphClassDefOffset},
    TRecordField{u"attachListOffset", &TGDEFHeader::attachListOffset},
    TRecordField{u"ligCaretListOffset", &TGDEFHeader::ligCaretListOffset},
    TRecordField{u"markAttachClassDefOffset", &TGDEFHeader::markAttachClassDefOffset},
    TRecordField{u"markGlyphSetsDefOffset", &TGDEFHeader::markGlyphSetsDefOffset}};
static_assert(kGDEFHeaderV12Layout.Size == 14);
inline constexpr TRecordLayout kGDEFHeaderV13Layout{
    TRecordField{u"majorVersion", &TGDEFHeader::majorVersion},
    TRecordField{u"minorVersion", &TGDEFHeader::minorVersion},
    TRecordField{u"glyphClassDefOffset", &TGDEFHeader::glyphClassDefOffset},
    TRecordField{u"attachListOffset", &TGDEFHeader::attachListOffset},
    TRecordField{u"ligCaretListOffset", &TGDEFHeader::ligCaretListOffset},
    TRecordField{u"markAttachClassDefOffset", &TGDEFHeader::markAttachClassDefOffset},
    TRecordField{u"markGlyphSetsDefOffset", &TGDEFHeader::markGlyphSetsDefOffset},
    TRecordField{u"itemVarStoreOffset", &TGDEFHeader::itemVarStoreOffset}};
static_assert(kGDEFHeaderV13Layout.Size == 18);

// The AttachList (glyphCount Offset16s of AttachPoint tables follow) and the LigCaretList
// (ligGlyphCount Offset16s of LigGlyph tables follow), both from the list.
struct TGDEFCoveredListHead {
    uint16_t coverageOffset = 0;
    uint16_t count = 0;
};
inline constexpr TRecordLayout kAttachListHeadLayout{
    TRecordField{u"coverageOffset", &TGDEFCoveredListHead::coverageOffset},
    TRecordField{u"glyphCount", &TGDEFCoveredListHead::count}};
static_assert(kAttachListHeadLayout.Size == 4);
inline constexpr TRecordLayout kLigCaretListHeadLayout{
    TRecordField{u"coverageOffset", &TGDEFCoveredListHead::coverageOffset},
    TRecordField{u"ligGlyphCount", &TGDEFCoveredListHead::count}};
static_assert(kLigCaretListHeadLayout.Size == 4);

// A LigGlyph: caretCount Offset16s of CaretValue tables follow, from the LigGlyph.
struct TLigGlyphHead {
    uint16_t caretCount = 0;
};
inline constexpr TRecordLayout kLigGlyphHeadLayout{TRecordField{u"caretCount", &TLigGlyphHead::caretCount}};
static_assert(kLigGlyphHeadLayout.Size == 2);

// The CaretValue formats: 1 a coordinate, 2 a contour point, 3 a coordinate and the Offset16 of its
// Device or VariationIndex table, from the CaretValue table.
struct TCaretValue {
    uint16_t caretValueFormat = 0;
    int16_t coordinate = 0;
    uint16_t caretValuePointIndex = 0;
    uint16_t deviceOffset = 0;
};
inline constexpr TRecordLayout kCaretValueFormat1Layout{
    TRecordField{u"caretValueFormat", &TCaretValue::caretValueFormat},
    TRecordField{u"coordinate", &TCaretValue::coordinate}};
static_assert(kCaretValueFormat1Layout.Size == 4);
inline constexpr TRecordLayout kCaretValueFormat2Layout{
    TRecordField{u"caretValueFormat", &TCaretValue::caretValueFormat},
    TRecordField{u"caretValuePointIndex", &TCaretValue::caretValuePointIndex}};
static_assert(kCaretValueFormat2Layout.Size == 4);
inline constexpr TRecordLayout kCaretValueFormat3Layout{
    TRecordField{u"caretValueFormat", &TCaretValue::caretValueFormat},
    TRecordField{u"coordinate", &TCaretValue::coordinate},
    TRecordField{u"deviceOffset", &TCaretValue::deviceOffset}};
static_assert(kCaretValueFormat3Layout.Size == 6);

// The MarkGlyphSets table: markGlyphSetCount Offset32s of Coverage tables follow, from the table.
struct TMarkGlyphSetsHead {
    uint16_t format = 0;
    uint16_t markGlyphSetCount = 0;
};
inline constexpr TRecordLayout kMarkGlyphSetsHeadLayout{
    TRecordField{u"format", &TMarkGlyphSetsHead::format},
    TRecordField{u"markGlyphSetCount", &TMarkGlyphSetsHead::markGlyphSetCount}};
static_assert(kMarkGlyphSetsHeadLayout.Size == 4);

} // namespace qm
