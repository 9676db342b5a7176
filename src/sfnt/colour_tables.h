#pragma once
// The colour layer table ('COLR') and the colour palette table ('CPAL') in their version 0 form.
//
// COLR: base glyph records (glyph, first layer record, layer count), each naming a run of layer records
// (glyph, palette entry). CPAL: palettes of NumPaletteEntries colours each, every palette naming the
// index of its first colour in one shared array of colour records.
//
// Byte form (big-endian, offsets from the table's start):
//   COLR  version, numBaseGlyphRecords (uint16), baseGlyphRecordsOffset, layerRecordsOffset (uint32),
//         numLayerRecords (uint16); base glyph records of 6 bytes, layer records of 4 bytes. Written with
//         the base glyph records at 14 and the layer records right after them.
//   CPAL  version, numPaletteEntries, numPalettes, numColorRecords (uint16),
//         colorRecordsArrayOffset (uint32), colorRecordIndices (uint16 per palette); colour records of
//         4 bytes: blue, green, red, alpha, which are the little-endian bytes of the ARGB value.
//
// Versions 0 and 1 are read (of a version 1 table only its version 0 part is parsed); any other version
// raises FontException. A table read as version 1 keeps its bytes and writes them back unchanged, since
// its version 1 data (paint graphs, palette types and labels) are not modelled here; Clear drops them and
// makes the table a version 0 table to fill afresh.
//
// Reading checks the records against the table: records that lie past its end are left out, a CPAL
// palette whose colours lie past the colour records is skipped, each with a warning (and a table left
// without palettes keeps no colour). Writing raises
// FontException for a count above 65,535, which its 16-bit field cannot hold.

#include "fontdata/records/table_base.h"
#include "fontdata/streams/font_record_layout.h"
#include "rtl/lists.h"

#include <cstdint>
#include <vector>

namespace qm {

class TStream;

// The byte layouts of both tables. A header's version is read on its own: a table of an unknown version
// is refused before the fields after it are looked at.
struct TColrHeader {
    uint16_t version = 0;
    uint16_t numBaseGlyphRecords = 0;
    uint32_t baseGlyphRecordsOffset = 0;
    uint32_t layerRecordsOffset = 0;
    uint16_t numLayerRecords = 0;
};
constexpr TRecordLayout kColrVersionLayout{TRecordField{u"version", &TColrHeader::version}};
constexpr TRecordLayout kColrHeaderLayout{
    TRecordField{u"numBaseGlyphRecords", &TColrHeader::numBaseGlyphRecords},
    TRecordField{u"baseGlyphRecordsOffset", &TColrHeader::baseGlyphRecordsOffset},
    TRecordField{u"layerRecordsOffset", &TColrHeader::layerRecordsOffset},
    TRecordField{u"numLayerRecords", &TColrHeader::numLayerRecords},
};
static_assert(kColrVersionLayout.Size + kColrHeaderLayout.Size == 14);

struct TColrBaseGlyphRecord {
    uint16_t glyphID = 0;
    uint16_t firstLayerIndex = 0;
    uint16_t numLayers = 0;
};
constexpr TRecordLayout kColrBaseGlyphRecordLayout{
    TRecordField{u"glyphID", &TColrBaseGlyphRecord::glyphID},
    TRecordField{u"firstLayerIndex", &TColrBaseGlyphRecord::firstLayerIndex},
    TRecordField{u"numLayers", &TColrBaseGlyphRecord::numLayers},
};
static_assert(kColrBaseGlyphRecordLayout.Size == 6);

struct TColrLayerRecord {
    uint16_t glyphID = 0;
    uint16_t paletteIndex = 0;
};
constexpr TRecordLayout kColrLayerRecordLayout{
    TRecordField{u"glyphID", &TColrLayerRecord::glyphID},
    TRecordField{u"paletteIndex", &TColrLayerRecord::paletteIndex},
};
static_assert(kColrLayerRecordLayout.Size == 4);

// colorRecordIndices, one per palette, follow the header.
struct TCpalHeader {
    uint16_t version = 0;
    uint16_t numPaletteEntries = 0;
    uint16_t numPalettes = 0;
    uint16_t numColorRecords = 0;
    uint32_t colorRecordsArrayOffset = 0;
};
constexpr TRecordLayout kCpalVersionLayout{TRecordField{u"version", &TCpalHeader::version}};
constexpr TRecordLayout kCpalHeaderLayout{
    TRecordField{u"numPaletteEntries", &TCpalHeader::numPaletteEntries},
    TRecordField{u"numPalettes", &TCpalHeader::numPalettes},
    TRecordField{u"numColorRecords", &TCpalHeader::numColorRecords},
    TRecordField{u"colorRecordsArrayOffset", &TCpalHeader::colorRecordsArrayOffset},
};
static_assert(kCpalVersionLayout.Size + kCpalHeaderLayout.Size == 12);

// A palette's entry of colorRecordIndices: the index of its first colour record.
struct TCpalPaletteRecord {
    uint16_t colorRecordIndex = 0;
};
constexpr TRecordLayout kCpalPaletteRecordLayout{
    TRecordField{u"colorRecordIndices", &TCpalPaletteRecord::colorRecordIndex},
};
static_assert(kCpalPaletteRecordLayout.Size == 2);

struct TCpalColorRecord {
    uint8_t blue = 0;
    uint8_t green = 0;
    uint8_t red = 0;
    uint8_t alpha = 0;
};
constexpr TRecordLayout kCpalColorRecordLayout{
    TRecordField{u"blue", &TCpalColorRecord::blue},
    TRecordField{u"green", &TCpalColorRecord::green},
    TRecordField{u"red", &TCpalColorRecord::red},
    TRecordField{u"alpha", &TCpalColorRecord::alpha},
};
static_assert(kCpalColorRecordLayout.Size == 4);

class TColrBaseGlyph {
public:
    TColrBaseGlyph() = default;
    TColrBaseGlyph(int32_t aGlyphIndex, int32_t aFirstLayerIndex, int32_t aNumLayers)
        : GlyphIndex(aGlyphIndex), FirstLayerIndex(aFirstLayerIndex), NumLayers(aNumLayers) {}

    // Written as their low 16 bits.
    int32_t GlyphIndex = 0;
    int32_t FirstLayerIndex = 0;
    int32_t NumLayers = 0;
};

class TColrGlyphLayer {
public:
    TColrGlyphLayer() = default;
    TColrGlyphLayer(int32_t aGlyphIndex, int32_t aPaletteIndex)
        : GlyphIndex(aGlyphIndex), PaletteIndex(aPaletteIndex) {}

    // Written as their low 16 bits; palette entry 0xFFFF is the foreground colour.
    int32_t GlyphIndex = 0;
    int32_t PaletteIndex = 0;
};

class TTableCOLR : public TFontTable {
    QM_CLASS(TTableCOLR, TFontTable, .LogTagName = u"TTableCOLR")
public:
    // The tag of the table the class reads and writes.
    static constexpr TTag kTableTag = Tag("COLR");
    // Raises FontException "Creating Fonttable %s with tag %s" for any tag but "COLR".
    explicit TTableCOLR(const TTag& TheTableTag);
    ~TTableCOLR() override;

    // Frees every record; the table is a version 0 table afterwards.
    void Clear();
    // No base glyph record, and no version 1 bytes kept.
    bool IsEmpty() override;
    // Raises FontException "Unknown COLR table version (%d)" for a version other than 0 and 1.
    void LoadFromStream(TStream& StreamData) override;
    // A version 1 table writes the bytes it was read from; raises FontException, writing nothing, when a
    // count does not fit its 16-bit field.
    void SaveToStream(TStream& StreamData) override;

    uint16_t Version() const { return FVersion; }

    TObjectList<TColrBaseGlyph> BaseGlyphs;
    // The layers of a base glyph are its NumLayers entries from FirstLayerIndex on.
    TObjectList<TColrGlyphLayer> GlyphLayers;

private:
    uint16_t FVersion = 0;
    // The whole table as read, for a version 1 table.
    std::vector<uint8_t> FVersion1Bytes;
};

class TCPALColor {
public:
    TCPALColor() = default;
    explicit TCPALColor(uint32_t aColor) : Color(aColor) {}

    // 0xAARRGGBB.
    uint32_t Color = 0;
};

class TCPALPalette {
public:
    TCPALPalette() = default;
    explicit TCPALPalette(int32_t aFirstColorIndex) : FirstColorIndex(aFirstColorIndex) {}

    // The index of the palette's first colour in TTableCPAL::Colors.
    int32_t FirstColorIndex = 0;
};

class TTableCPAL : public TFontTable {
    QM_CLASS(TTableCPAL, TFontTable, .LogTagName = u"TTableCPAL")
public:
    // The tag of the table the class reads and writes.
    static constexpr TTag kTableTag = Tag("CPAL");
    // Raises FontException "Creating Fonttable %s with tag %s" for any tag but "CPAL".
    explicit TTableCPAL(const TTag& TheTableTag);
    ~TTableCPAL() override;

    // Frees every palette and colour; the table is a version 0 table afterwards.
    void Clear();
    // Raises FontException "Unknown CPAL table version (%d)" for a version other than 0 and 1.
    void LoadFromStream(TStream& StreamData) override;
    // As TTableCOLR::SaveToStream.
    void SaveToStream(TStream& StreamData) override;

    uint16_t Version() const { return FVersion; }

    // Colours per palette.
    uint16_t NumPaletteEntries = 0;
    TObjectList<TCPALPalette> Palettes;
    // A palette is the NumPaletteEntries colours from its FirstColorIndex on.
    TObjectList<TCPALColor> Colors;

private:
    uint16_t FVersion = 0;
    std::vector<uint8_t> FVersion1Bytes;
};

} // namespace qm
