/*
 * Reads and writes the colour layer and colour palette tables, turning byte records into owned
 * objects and back. Both classes follow the same path: loading clears the table, reads the version
 * on its own, then the remaining header fields, then the record arrays through offsets taken from
 * the table's start. Saving version 0 lays header and arrays out anew from the lists, so offsets
 * from the source are not kept. Saving version 1 replays the bytes captured on loading, so edits
 * to the lists reach the stream only after Clear has returned the table to version 0.
 */
#include "sfnt/colour_tables.h"

#include "fontdata/streams/font_streams.h"
#include "rtl/streams.h"
#include "sfnt/table_fields.h"
#include "sfnt/table_record_arrays.h"

#include <cstddef>
#include <string_view>

namespace qm {

namespace {

// 14 bytes, the version field plus the rest; it is also the offset at which saving places the base
// glyph records.
constexpr size_t kColrHeaderSize = kColrVersionLayout.Size + kColrHeaderLayout.Size;
// 12 bytes. The palette indices have no offset field of their own, so reading and writing both
// rely on their starting here.
constexpr size_t kCpalHeaderSize = kCpalVersionLayout.Size + kCpalHeaderLayout.Size;

// The whole table from aStart to the stream's end.
std::vector<uint8_t> TableBytes(TStream& aStream, int64_t aStart) {
    // The length runs to the stream's end, so the stream must hold nothing after the table.
    std::vector<uint8_t> bytes(static_cast<size_t>(aStream.Size() - aStart));
    aStream.SetPosition(aStart);
    if (!bytes.empty()) {
        aStream.ReadBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
    }
    return bytes;
}

// A count field holds 16 bits; a larger count would be written as a different, smaller one.
void CheckCount(int32_t aCount, std::u16string_view aWhat) {
    // 65535 passes; 65536 would be stored as 0 by Low16.
    if (aCount > 0xFFFF) {
        RaiseFontExceptionFmt(u"Too many %s (%d); at most 65535 fit the table", {aWhat, aCount});
    }
}

// Keeps the low 16 bits without a check: 65537 becomes 1 and -1 becomes 0xFFFF. Counts therefore
// go through CheckCount first.
uint16_t Low16(int32_t aValue) {
    return static_cast<uint16_t>(aValue);
}

void WriteBytes(TStream& aStream, const std::vector<uint8_t>& aBytes) {
    if (!aBytes.empty()) {
        aStream.WriteBuffer(aBytes.data(), static_cast<int64_t>(aBytes.size()));
    }
}

} // namespace

// ---- TTableCOLR

TTableCOLR::TTableCOLR(const TTag& TheTableTag) : TFontTable(TheTableTag) {
    CheckTableTag(TheTableTag, kTableTag, StaticClass().ClassName());
}

TTableCOLR::~TTableCOLR() = default;

void TTableCOLR::Clear() {
    BaseGlyphs.Clear();
    GlyphLayers.Clear();
    FVersion = 0;
    FVersion1Bytes.clear();
}

bool TTableCOLR::IsEmpty() {
    // A version 1 table may have no version 0 base glyphs and still carry data in its kept bytes,
    // so both are tested. Layer records alone do not make the table non-empty.
    return BaseGlyphs.Count() == 0 && FVersion1Bytes.empty();
}

void TTableCOLR::LoadFromStream(TStream& StreamData) {
    Clear();
    // Record offsets count from here, not from the stream's beginning.
    const int64_t start = StreamData.Position();
    TTableFieldReader r(StreamData, u"COLR");
    TColrHeader header;
    r.Read(kColrVersionLayout, header);
    // Kept in a local until loading has succeeded, so an exception leaves Version() at the 0 set
    // by Clear.
    const uint16_t version = header.version;
    if (version > 1) {
        RaiseFontExceptionFmt(u"Unknown COLR table version (%d)", {static_cast<int32_t>(version)});
    }
    r.Read(kColrHeaderLayout, header);
    // With a count of zero the offset is not used, whatever it holds.
    if (header.numBaseGlyphRecords > 0) {
        for (const TColrBaseGlyphRecord& record : ReadFittingRecords<TColrBaseGlyphRecord>(
                 StreamData, start, header.baseGlyphRecordsOffset, header.numBaseGlyphRecords,
                 kColrBaseGlyphRecordLayout, u"COLR", u"base glyph records")) {
            BaseGlyphs.Add(
                std::make_unique<TColrBaseGlyph>(record.glyphID, record.firstLayerIndex, record.numLayers));
        }
    }
    if (header.numLayerRecords > 0) {
        for (const TColrLayerRecord& record : ReadFittingRecords<TColrLayerRecord>(
                 StreamData, start, header.layerRecordsOffset, header.numLayerRecords, kColrLayerRecordLayout,
                 u"COLR", u"layer records")) {
            // The file's order must be kept, because FirstLayerIndex of a base glyph is a position
            // in this list.
            GlyphLayers.Add(std::make_unique<TColrGlyphLayer>(record.glyphID, record.paletteIndex));
        }
    }
    if (version == 1) {
        FVersion1Bytes = TableBytes(StreamData, start);
    }
    FVersion = version;
    // The reads above end wherever the last array lay, so the end position is set explicitly.
    StreamData.Seek(0, TSeekOrigin::soEnd);
}

void TTableCOLR::SaveToStream(TStream& StreamData) {
    if (FVersion != 0) {
        WriteBytes(StreamData, FVersion1Bytes);
        return;
    }
    // Both counts are checked before any byte is built, so a failure leaves the stream untouched.
    CheckCount(BaseGlyphs.Count(), u"COLR base glyph records");
    CheckCount(GlyphLayers.Count(), u"COLR layer records");
    // The base glyph records right after the header, the layer records after them.
    const TColrHeader header{
        0, Low16(BaseGlyphs.Count()), static_cast<uint32_t>(kColrHeaderSize),
        static_cast<uint32_t>(kColrHeaderSize +
                              kColrBaseGlyphRecordLayout.Size * static_cast<size_t>(BaseGlyphs.Count())),
        Low16(GlyphLayers.Count())};
    // For 2 base glyphs and 3 layers, the layer records start at 14 + 2 * 6 = 26 and the table
    // takes 26 + 3 * 4 = 38 bytes.
    std::vector<uint8_t> bytes;
    bytes.reserve(header.layerRecordsOffset +
                  kColrLayerRecordLayout.Size * static_cast<size_t>(GlyphLayers.Count()));
    kColrVersionLayout.Append(bytes, header);
    kColrHeaderLayout.Append(bytes, header);
    for (const TColrBaseGlyph* base : BaseGlyphs) {
        kColrBaseGlyphRecordLayout.Append(bytes, TColrBaseGlyphRecord{Low16(base->GlyphIndex),
                                                                      Low16(base->FirstLayerIndex),
                                                                      Low16(base->NumLayers)});
    }
    for (const TColrGlyphLayer* layer : GlyphLayers) {
        kColrLayerRecordLayout.Append(bytes,
                                      TColrLayerRecord{Low16(layer->GlyphIndex), Low16(layer->PaletteIndex)});
    }
    WriteBytes(StreamData, bytes);
}

// ---- TTableCPAL

TTableCPAL::TTableCPAL(const TTag& TheTableTag) : TFontTable(TheTableTag) {
    CheckTableTag(TheTableTag, kTableTag, StaticClass().ClassName());
}

TTableCPAL::~TTableCPAL() = default;

void TTableCPAL::Clear() {
    Palettes.Clear();
    Colors.Clear();
    FVersion = 0;
    FVersion1Bytes.clear();
}

void TTableCPAL::LoadFromStream(TStream& StreamData) {
    Clear();
    const int64_t start = StreamData.Position();
    TTableFieldReader r(StreamData, u"CPAL");
    TCpalHeader header;
    r.Read(kCpalVersionLayout, header);
    const uint16_t version = header.version;
    if (version > 1) {
        RaiseFontExceptionFmt(u"Unknown CPAL table version (%d)", {static_cast<int32_t>(version)});
    }
    r.Read(kCpalHeaderLayout, header);
    NumPaletteEntries = header.numPaletteEntries;
    // If any of the three counts is zero, no palette could have a colour, so neither array is
    // read.
    if (NumPaletteEntries > 0 && header.numPalettes > 0 && header.numColorRecords > 0) {
        const std::vector<TCpalPaletteRecord> palettes = ReadFittingRecords<TCpalPaletteRecord>(
            StreamData, start, static_cast<uint32_t>(kCpalHeaderSize), header.numPalettes,
            kCpalPaletteRecordLayout, u"CPAL", u"colour record indices");
        const std::vector<TCpalColorRecord> colors = ReadFittingRecords<TCpalColorRecord>(
            StreamData, start, header.colorRecordsArrayOffset, header.numColorRecords, kCpalColorRecordLayout,
            u"CPAL", u"colour records");
        // Blue, green, red, alpha: the bytes of the ARGB value, least significant first.
        for (const TCpalColorRecord& color : colors) {
            // Each byte is widened before shifting, since a plain uint8_t would be promoted to a
            // signed int and alpha could reach its sign bit. Blue 0x10, green 0x20, red 0x30,
            // alpha 0xFF give 0xFF302010.
            Colors.Add(std::make_unique<TCPALColor>(
                static_cast<uint32_t>(color.blue) | static_cast<uint32_t>(color.green) << 8 |
                static_cast<uint32_t>(color.red) << 16 | static_cast<uint32_t>(color.alpha) << 24));
        }
        for (size_t p = 0; p < palettes.size(); ++p) {
            const int32_t first = palettes[p].colorRecordIndex;
            // Compared with the colours actually read, which may be fewer than the header's count.
            // With 8 colours and 4 entries per palette, a first index of 4 fits (4 + 4 = 8), while
            // 5 does not. The sum is computed as int, so it cannot wrap at 16 bits.
            if (first + NumPaletteEntries > Colors.Count()) {
                LogFontWarningFmt(
                    u"'CPAL' palette %d starts at colour record %d, and its %d colours lie past "
                    u"the %d colour records; the palette was skipped",
                    {static_cast<int64_t>(p), first, static_cast<int32_t>(NumPaletteEntries),
                     Colors.Count()});
                continue;
            }
            Palettes.Add(std::make_unique<TCPALPalette>(first));
        }
        // As for a table without palettes, colours that no palette can reach are not kept.
        if (Palettes.Count() == 0) {
            Colors.Clear();
        }
    }
    if (version == 1) {
        FVersion1Bytes = TableBytes(StreamData, start);
    }
    FVersion = version;
    StreamData.Seek(0, TSeekOrigin::soEnd);
}

void TTableCPAL::SaveToStream(TStream& StreamData) {
    if (FVersion != 0) {
        WriteBytes(StreamData, FVersion1Bytes);
        return;
    }
    CheckCount(Palettes.Count(), u"CPAL palettes");
    CheckCount(Colors.Count(), u"CPAL colour records");
    // The colour records right after the colorRecordIndices.
    const TCpalHeader header{
        0, NumPaletteEntries, Low16(Palettes.Count()), Low16(Colors.Count()),
        static_cast<uint32_t>(kCpalHeaderSize +
                              kCpalPaletteRecordLayout.Size * static_cast<size_t>(Palettes.Count()))};
    // For 2 palettes and 8 colours, the colour records start at 12 + 2 * 2 = 16 and the table
    // takes 16 + 8 * 4 = 48 bytes.
    std::vector<uint8_t> bytes;
    bytes.reserve(header.colorRecordsArrayOffset +
                  kCpalColorRecordLayout.Size * static_cast<size_t>(Colors.Count()));
    kCpalVersionLayout.Append(bytes, header);
    kCpalHeaderLayout.Append(bytes, header);
    for (const TCPALPalette* palette : Palettes) {
        // The index is written as it stands, which holds because the colours below are written in
        // list order. Palettes may overlap and share colours.
        kCpalPaletteRecordLayout.Append(bytes, TCpalPaletteRecord{Low16(palette->FirstColorIndex)});
    }
    for (const TCPALColor* color : Colors) {
        // Each cast keeps the lowest byte after the shift, undoing the packing done on loading:
        // 0xFF302010 is written as 10 20 30 FF.
        kCpalColorRecordLayout.Append(bytes, TCpalColorRecord{static_cast<uint8_t>(color->Color),
                                                              static_cast<uint8_t>(color->Color >> 8),
                                                              static_cast<uint8_t>(color->Color >> 16),
                                                              static_cast<uint8_t>(color->Color >> 24)});
    }
    WriteBytes(StreamData, bytes);
}

} // namespace qm
