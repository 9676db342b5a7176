// One fuzz input as a selector byte and the bytes of a colour table: the selector (mod 3) picks COLR,
// CPAL or SVG. The table is read, written, read again and written again.
//
// The table read again must hold what the first reading held: the same base glyph and layer records
// (their values cut to 16 bits), the same palettes and colours, the same documents over the same glyphs;
// a version 1 COLR or CPAL table writes back exactly the bytes it was read from. The second write must
// give the same bytes as the first.
//
// A finding is a broken round trip or an exception other than the reader's FontExceptions for an
// unknown version and for SVG documents that do not inflate, inflate too far or are too large together.
#pragma once

#include "fuzz_reader_support.h"

#include "fontdata/streams/font_streams.h"
#include "fontdata/streams/warning_collector.h"
#include "sfnt/colour_tables.h"
#include "sfnt/svg_table.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace qm::fuzz {

namespace colour_tables {

inline bool DocumentedReadError(const FontException& e) {
    const std::u16string& m = e.Message();
    return FuzzIsExactly<FontException>(e) &&
           (m.starts_with(u"Unknown COLR table version") || m.starts_with(u"Unknown CPAL table version") ||
            m.starts_with(u"Unknown SVG table version") || m.starts_with(u"The SVG document of glyphs ") ||
            m.starts_with(u"Cannot inflate the SVG document") ||
            m.starts_with(u"The SVG documents of the table"));
}

inline std::unique_ptr<TFontTable> MakeTable(int32_t kind) {
    switch (kind) {
    case 0:
        return std::make_unique<TTableCOLR>(Tag("COLR"));
    case 1:
        return std::make_unique<TTableCPAL>(Tag("CPAL"));
    default:
        return std::make_unique<TTableSVG>(Tag("SVG "));
    }
}

using TRecords = std::vector<std::tuple<int32_t, int32_t, int32_t>>;

// What a reading holds, with the values as they are written.
inline TRecords Held(TFontTable& table) {
    TRecords held;
    if (auto* colr = dynamic_cast<TTableCOLR*>(&table)) {
        for (const TColrBaseGlyph* b : colr->BaseGlyphs) {
            held.emplace_back(b->GlyphIndex & 0xFFFF, b->FirstLayerIndex & 0xFFFF, b->NumLayers & 0xFFFF);
        }
        for (const TColrGlyphLayer* l : colr->GlyphLayers) {
            held.emplace_back(-1, l->GlyphIndex & 0xFFFF, l->PaletteIndex & 0xFFFF);
        }
    } else if (auto* cpal = dynamic_cast<TTableCPAL*>(&table)) {
        held.emplace_back(-1, cpal->NumPaletteEntries, 0);
        for (const TCPALPalette* p : cpal->Palettes) {
            held.emplace_back(0, p->FirstColorIndex & 0xFFFF, 0);
        }
        // Colours that no palette uses are not read back: a table without palettes reads no colour.
        for (int32_t i = 0; cpal->Palettes.Count() > 0 && i < cpal->Colors.Count(); ++i) {
            const uint32_t c = cpal->Colors.Items(i)->Color;
            held.emplace_back(1, static_cast<int32_t>(c >> 16), static_cast<int32_t>(c & 0xFFFF));
        }
    } else if (auto* svg = dynamic_cast<TTableSVG*>(&table)) {
        for (const TSVGDocument* d : svg->SVGDocuments) {
            const std::vector<uint8_t> bytes = d->Document->ToBytes();
            uint32_t sum = 0;
            for (uint8_t b : bytes) {
                sum = sum * 31 + b;
            }
            held.emplace_back(d->StartGlyphID << 16 | d->EndGlyphID, static_cast<int32_t>(bytes.size()),
                              static_cast<int32_t>(sum));
        }
    }
    return held;
}

inline uint16_t VersionOf(TFontTable& table) {
    if (auto* colr = dynamic_cast<TTableCOLR*>(&table)) {
        return colr->Version();
    }
    if (auto* cpal = dynamic_cast<TTableCPAL*>(&table)) {
        return cpal->Version();
    }
    return 0;
}

} // namespace colour_tables

inline std::string FuzzColourTablesInput(const uint8_t* data, size_t size) {
    using namespace colour_tables;
    TWarningCollector::Clear();
    if (size < 1) {
        return {};
    }
    const int32_t kind = data[0] % 3;
    std::unique_ptr<TFontTable> first = MakeTable(kind);
    try {
        TFuzzSpanStream in(data + 1, size - 1);
        first->LoadFromStream(in);
    } catch (const FontException& e) {
        return DocumentedReadError(e) ? std::string() : FuzzUnexpected(e);
    } catch (const std::exception& e) {
        return FuzzUnexpected(e);
    }
    try {
        const std::vector<uint8_t> bytes = FuzzSavedTable(*first);
        if (VersionOf(*first) == 1 && bytes != std::vector<uint8_t>(data + 1, data + size)) {
            return "a version 1 table did not write back the bytes it was read from";
        }
        std::unique_ptr<TFontTable> second = MakeTable(kind);
        TBytesStream again(bytes);
        second->LoadFromStream(again);
        if (Held(*first) != Held(*second)) {
            return "the table read again holds other records";
        }
        return FuzzSavedTable(*second) == bytes ? std::string() : "a second write differs from the first";
    } catch (const std::exception& e) {
        return FuzzUnexpected(e);
    }
}

} // namespace qm::fuzz
