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
#include "rtl/lists.h"

#include <cstdint>
#include <vector>

namespace qm {

class TStream;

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
