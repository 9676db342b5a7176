// One fuzz input through the project blocks of a font's kept tables and colours, or through a window
// onto the input.
//
// Input: byte 0 modulo 6 picks the reader, the rest is its stream:
//   0 gasp ranges, 1 unknown tables, 2 hinting tables, 3 palettes (format version 20 when byte 0 div 6
//   is even, else the older form of version 10), 4 a glyph's SVG document block;
//   5 a window: two int32 (offset, size, little-endian) and the parent's bytes; the window must be
//   refused exactly when it does not lie inside the parent, and read exactly the parent's bytes there.
//
// A block that loads must save to bytes that load again and save the same bytes; the reader never
// leaves the stream. A finding is a broken round trip, a wrong window, or an exception other than
// EReadError (the window's refusal is the base Exception).
#pragma once

#include "fuzz_reader_support.h"

#include "fontcontainer/color_glyphs.h"
#include "fontcontainer/font_tables.h"
#include "fontcontainer/glyph_container.h"
#include "rtl/bounded_streams.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace qm::fuzz {

// Loads the input with aLoad into a fresh object, then checks that what it saves loads and saves again
// to the same bytes. aLoad / aSave work on one object made by aMake.
template <class T>
std::string FuzzFontBlockRoundTrip(const uint8_t* data, size_t size,
                                   const std::function<void(T&, TStream&)>& aLoad,
                                   const std::function<void(T&, TStream&)>& aReload,
                                   const std::function<void(T&, TStream&)>& aSave,
                                   const std::function<std::unique_ptr<T>()>& aMake) {
    TFuzzSpanStream in(data, size);
    std::unique_ptr<T> loaded = aMake();
    try {
        aLoad(*loaded, in);
    } catch (const Exception& e) {
        return FuzzIsExactly<EReadError>(e) ? std::string() : FuzzUnexpected(e);
    } catch (const std::exception& e) {
        return FuzzUnexpected(e);
    }
    if (in.Position() > in.Size()) {
        return "the reader left the stream";
    }
    try {
        TMemoryStream saved;
        aSave(*loaded, saved);
        saved.SetPosition(0);
        std::unique_ptr<T> reloaded = aMake();
        aReload(*reloaded, saved);
        if (saved.Position() != saved.Size()) {
            return "the saved block does not load to its end";
        }
        TMemoryStream savedAgain;
        aSave(*reloaded, savedAgain);
        if (saved.ToBytes() != savedAgain.ToBytes()) {
            return "a second save differs from the first";
        }
    } catch (const std::exception& e) {
        return "saving and loading again: " + FuzzUnexpected(e);
    }
    return {};
}

template <class T> std::string FuzzFontBlockPlain(const uint8_t* data, size_t size) {
    const auto load = [](T& t, TStream& s) { t.LoadFromStream(s); };
    return FuzzFontBlockRoundTrip<T>(
        data, size, load, load, [](T& t, TStream& s) { t.SaveToStream(s); },
        [] { return std::make_unique<T>(); });
}

inline std::string FuzzWindowInput(const uint8_t* data, size_t size) {
    if (size < 8) {
        return {};
    }
    int32_t offset = 0;
    int32_t windowSize = 0;
    std::memcpy(&offset, data, 4);
    std::memcpy(&windowSize, data + 4, 4);
    const uint8_t* parentBytes = data + 8;
    const int64_t parentSize = static_cast<int64_t>(size - 8);
    TFuzzSpanStream parent(parentBytes, size - 8);
    const bool inside = offset >= 0 && windowSize >= 0 && int64_t(offset) + windowSize <= parentSize;
    try {
        TSubStream window(parent, offset, windowSize);
        if (!inside) {
            return "a window outside its parent was accepted";
        }
        std::vector<uint8_t> read(static_cast<size_t>(windowSize) + 3);
        const int64_t n = window.Read(read.data(), windowSize + 3);
        if (n != windowSize ||
            (n > 0 && std::memcmp(read.data(), parentBytes + offset, static_cast<size_t>(n)) != 0)) {
            return "the window read other bytes than the parent's";
        }
        if (window.Seek(-1, TSeekOrigin::soEnd) != windowSize ||
            window.Seek(1, TSeekOrigin::soEnd) != (windowSize > 0 ? windowSize - 1 : 0)) {
            return "a seek from the end left the window";
        }
    } catch (const Exception& e) {
        if (inside || !FuzzIsExactly<Exception>(e)) {
            return FuzzUnexpected(e);
        }
    } catch (const std::exception& e) {
        return FuzzUnexpected(e);
    }
    return {};
}

inline std::string FuzzFontTablesInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return {};
    }
    const uint8_t* body = data + 1;
    const size_t bodySize = size - 1;
    switch (data[0] % 6) {
    case 0:
        return FuzzFontBlockPlain<TGaspRanges>(body, bodySize);
    case 1:
        return FuzzFontBlockPlain<TUnknownTables>(body, bodySize);
    case 2:
        return FuzzFontBlockPlain<THintingTables>(body, bodySize);
    case 3: {
        const int32_t version = (data[0] / 6) % 2 == 0 ? 20 : 10;
        return FuzzFontBlockRoundTrip<TPalettesList>(
            body, bodySize, [version](TPalettesList& p, TStream& s) { p.LoadFromStream(s, version); },
            [](TPalettesList& p, TStream& s) { p.LoadFromStream(s, 20); },
            [](TPalettesList& p, TStream& s) { p.SaveToStream(s); },
            [] { return std::make_unique<TPalettesList>(); });
    }
    case 4: {
        const auto load = [](TGlyphContainer& g, TStream& s) { g.ColorSVGDocumentFromStreamEx(s); };
        return FuzzFontBlockRoundTrip<TGlyphContainer>(
            body, bodySize, load, load,
            [](TGlyphContainer& g, TStream& s) { g.ColorSVGDocumentToStreamEx(s); },
            [] { return std::make_unique<TGlyphContainer>(u"fuzz"); });
    }
    default:
        return FuzzWindowInput(body, bodySize);
    }
}

} // namespace qm::fuzz
