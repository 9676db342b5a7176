#include "sfnt/colour_tables.h"

#include "fontdata/streams/font_streams.h"
#include "rtl/streams.h"
#include "sfnt/table_fields.h"
#include "sfnt/table_record_arrays.h"

#include <cstddef>
#include <string_view>

namespace qm {

namespace {

constexpr size_t kColrHeaderSize = 14;
constexpr uint32_t kColrBaseGlyphRecordSize = 6;
constexpr uint32_t kColrLayerRecordSize = 4;
constexpr size_t kCpalHeaderSize = 12;
constexpr uint32_t kCpalIndexSize = 2;
constexpr uint32_t kCpalColorRecordSize = 4;

// The whole table from aStart to the stream's end.
std::vector<uint8_t> TableBytes(TStream& aStream, int64_t aStart) {
    std::vector<uint8_t> bytes(static_cast<size_t>(aStream.Size() - aStart));
    aStream.SetPosition(aStart);
    if (!bytes.empty()) {
        aStream.ReadBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
    }
    return bytes;
}

// A count field holds 16 bits; a larger count would be written as a different, smaller one.
void CheckCount(int32_t aCount, std::u16string_view aWhat) {
    if (aCount > 0xFFFF) {
        RaiseFontExceptionFmt(u"Too many %s (%d); at most 65535 fit the table", {aWhat, aCount});
    }
}

uint16_t Low16(int32_t aValue) {
    return static_cast<uint16_t>(aValue);
}

void PutU16(std::vector<uint8_t>& aOut, size_t aAt, uint16_t aValue) {
    fds_detail::StoreBE<2>(&aOut[aAt], aValue);
}

void PutU32(std::vector<uint8_t>& aOut, size_t aAt, uint32_t aValue) {
    fds_detail::StoreBE<4>(&aOut[aAt], aValue);
}

uint16_t GetU16(const std::vector<uint8_t>& aBytes, size_t aAt) {
    return static_cast<uint16_t>(fds_detail::LoadBE<2>(&aBytes[aAt]));
}

void WriteBytes(TStream& aStream, const std::vector<uint8_t>& aBytes) {
    if (!aBytes.empty()) {
        aStream.WriteBuffer(aBytes.data(), static_cast<int64_t>(aBytes.size()));
    }
}

} // namespace

// ---- TTableCOLR

TTableCOLR::TTableCOLR(const TTag& TheTableTag) : TFontTable(TheTableTag) {
    CheckTableTag(TheTableTag, Tag("COLR"), StaticClass().ClassName());
}

TTableCOLR::~TTableCOLR() = default;

void TTableCOLR::Clear() {
    BaseGlyphs.Clear();
    GlyphLayers.Clear();
    FVersion = 0;
    FVersion1Bytes.clear();
}

bool TTableCOLR::IsEmpty() {
    return BaseGlyphs.Count() == 0 && FVersion1Bytes.empty();
}

void TTableCOLR::LoadFromStream(TStream& StreamData) {
    Clear();
    const int64_t start = StreamData.Position();
    TTableFieldReader r(StreamData, u"COLR");
    const uint16_t version = r.U16(u"version");
    if (version > 1) {
        RaiseFontExceptionFmt(u"Unknown COLR table version (%d)", {static_cast<int32_t>(version)});
    }
    const uint16_t numBaseGlyphRecords = r.U16(u"numBaseGlyphRecords");
    const uint32_t baseGlyphRecordsOffset = r.U32(u"baseGlyphRecordsOffset");
    const uint32_t layerRecordsOffset = r.U32(u"layerRecordsOffset");
    const uint16_t numLayerRecords = r.U16(u"numLayerRecords");
    if (numBaseGlyphRecords > 0) {
        const std::vector<uint8_t> records =
            ReadFittingRecords(StreamData, start, baseGlyphRecordsOffset, numBaseGlyphRecords,
                               kColrBaseGlyphRecordSize, u"COLR", u"base glyph records");
        for (size_t at = 0; at < records.size(); at += kColrBaseGlyphRecordSize) {
            BaseGlyphs.Add(std::make_unique<TColrBaseGlyph>(GetU16(records, at), GetU16(records, at + 2),
                                                            GetU16(records, at + 4)));
        }
    }
    if (numLayerRecords > 0) {
        const std::vector<uint8_t> records =
            ReadFittingRecords(StreamData, start, layerRecordsOffset, numLayerRecords, kColrLayerRecordSize,
                               u"COLR", u"layer records");
        for (size_t at = 0; at < records.size(); at += kColrLayerRecordSize) {
            GlyphLayers.Add(std::make_unique<TColrGlyphLayer>(GetU16(records, at), GetU16(records, at + 2)));
        }
    }
    if (version == 1) {
        FVersion1Bytes = TableBytes(StreamData, start);
    }
    FVersion = version;
    StreamData.Seek(0, TSeekOrigin::soEnd);
}

void TTableCOLR::SaveToStream(TStream& StreamData) {
    if (FVersion != 0) {
        WriteBytes(StreamData, FVersion1Bytes);
        return;
    }
    CheckCount(BaseGlyphs.Count(), u"COLR base glyph records");
    CheckCount(GlyphLayers.Count(), u"COLR layer records");
    const size_t layersAt =
        kColrHeaderSize + kColrBaseGlyphRecordSize * static_cast<size_t>(BaseGlyphs.Count());
    std::vector<uint8_t> bytes(layersAt + kColrLayerRecordSize * static_cast<size_t>(GlyphLayers.Count()));
    PutU16(bytes, 0, 0);
    PutU16(bytes, 2, Low16(BaseGlyphs.Count()));
    PutU32(bytes, 4, static_cast<uint32_t>(kColrHeaderSize));
    PutU32(bytes, 8, static_cast<uint32_t>(layersAt));
    PutU16(bytes, 12, Low16(GlyphLayers.Count()));
    size_t at = kColrHeaderSize;
    for (const TColrBaseGlyph* base : BaseGlyphs) {
        PutU16(bytes, at, Low16(base->GlyphIndex));
        PutU16(bytes, at + 2, Low16(base->FirstLayerIndex));
        PutU16(bytes, at + 4, Low16(base->NumLayers));
        at += kColrBaseGlyphRecordSize;
    }
    for (const TColrGlyphLayer* layer : GlyphLayers) {
        PutU16(bytes, at, Low16(layer->GlyphIndex));
        PutU16(bytes, at + 2, Low16(layer->PaletteIndex));
        at += kColrLayerRecordSize;
    }
    WriteBytes(StreamData, bytes);
}

// ---- TTableCPAL

TTableCPAL::TTableCPAL(const TTag& TheTableTag) : TFontTable(TheTableTag) {
    CheckTableTag(TheTableTag, Tag("CPAL"), StaticClass().ClassName());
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
    const uint16_t version = r.U16(u"version");
    if (version > 1) {
        RaiseFontExceptionFmt(u"Unknown CPAL table version (%d)", {static_cast<int32_t>(version)});
    }
    NumPaletteEntries = r.U16(u"numPaletteEntries");
    const uint16_t numPalettes = r.U16(u"numPalettes");
    const uint16_t numColorRecords = r.U16(u"numColorRecords");
    const uint32_t colorRecordsArrayOffset = r.U32(u"colorRecordsArrayOffset");
    if (NumPaletteEntries > 0 && numPalettes > 0 && numColorRecords > 0) {
        const std::vector<uint8_t> indices =
            ReadFittingRecords(StreamData, start, static_cast<uint32_t>(kCpalHeaderSize), numPalettes,
                               kCpalIndexSize, u"CPAL", u"colour record indices");
        const std::vector<uint8_t> colors =
            ReadFittingRecords(StreamData, start, colorRecordsArrayOffset, numColorRecords,
                               kCpalColorRecordSize, u"CPAL", u"colour records");
        // Blue, green, red, alpha: the bytes of the ARGB value, least significant first.
        for (size_t at = 0; at < colors.size(); at += kCpalColorRecordSize) {
            Colors.Add(std::make_unique<TCPALColor>(
                static_cast<uint32_t>(colors[at]) | static_cast<uint32_t>(colors[at + 1]) << 8 |
                static_cast<uint32_t>(colors[at + 2]) << 16 | static_cast<uint32_t>(colors[at + 3]) << 24));
        }
        for (size_t at = 0; at < indices.size(); at += kCpalIndexSize) {
            const int32_t first = GetU16(indices, at);
            if (first + NumPaletteEntries > Colors.Count()) {
                LogFontWarningFmt(
                    u"'CPAL' palette %d starts at colour record %d, and its %d colours lie past "
                    u"the %d colour records; the palette was skipped",
                    {static_cast<int64_t>(at / kCpalIndexSize), first,
                     static_cast<int32_t>(NumPaletteEntries), Colors.Count()});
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
    const size_t colorsAt = kCpalHeaderSize + kCpalIndexSize * static_cast<size_t>(Palettes.Count());
    std::vector<uint8_t> bytes(colorsAt + kCpalColorRecordSize * static_cast<size_t>(Colors.Count()));
    PutU16(bytes, 0, 0);
    PutU16(bytes, 2, NumPaletteEntries);
    PutU16(bytes, 4, Low16(Palettes.Count()));
    PutU16(bytes, 6, Low16(Colors.Count()));
    PutU32(bytes, 8, static_cast<uint32_t>(colorsAt));
    size_t at = kCpalHeaderSize;
    for (const TCPALPalette* palette : Palettes) {
        PutU16(bytes, at, Low16(palette->FirstColorIndex));
        at += kCpalIndexSize;
    }
    for (const TCPALColor* color : Colors) {
        for (int shift = 0; shift < 32; shift += 8) {
            bytes[at++] = static_cast<uint8_t>(color->Color >> shift);
        }
    }
    WriteBytes(StreamData, bytes);
}

} // namespace qm
