// One fuzz input as the bytes of a palette file (.cpal), read for a font whose palettes hold as many
// colours as the input's first byte says (the rest is the file).
//
// A file that is accepted gives palettes of one colour count, at least the font's; written again as a
// palette file of the current version it must read back to the same palettes. A refused file leaves
// the list empty. A finding is an exception escaping the reader, or a broken rule above.
#pragma once

#include "fuzz_reader_support.h"

#include "document/font_manager.h"
#include "fontcontainer/color_glyphs.h"
#include "fontdata/streams/font_streams.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace qm::fuzz {

inline std::string FuzzPaletteFileInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return {};
    }
    const int32_t current = data[0] % 8;
    TMemoryStream in;
    FuzzFillMemoryStream(in, data + 1, size - 1);
    TPalettesList loaded;
    std::u16string message;
    bool accepted = false;
    try {
        accepted = TTrueTypeFontManager::ReadPaletteFile(in, current, loaded, message);
    } catch (const std::exception& e) {
        return FuzzUnexpected(e);
    }
    if (!accepted) {
        return loaded.Count() == 0 && !message.empty() ? std::string()
                                                       : "a refused file left palettes or no message";
    }
    for (const TFontPalette* palette : loaded) {
        if (palette->Count() != loaded.EntryCount() || palette->Count() < current) {
            return "accepted palettes of unequal or too few colours";
        }
    }
    try {
        TMemoryStream file;
        file.WriteBuffer("cpal", 4);
        WriteUInt16BE(file, 2);
        WriteUInt16BE(file, static_cast<uint16_t>(loaded.EntryCount()));
        loaded.SaveToStream(file);
        file.SetPosition(0);
        TPalettesList again;
        if (!TTrueTypeFontManager::ReadPaletteFile(file, current, again, message)) {
            return "the written file is refused";
        }
        TMemoryStream first;
        TMemoryStream second;
        loaded.SaveToStream(first);
        again.SaveToStream(second);
        if (first.ToBytes() != second.ToBytes()) {
            return "the written file reads back to other palettes";
        }
    } catch (const std::exception& e) {
        return "writing and reading again: " + FuzzUnexpected(e);
    }
    return {};
}

} // namespace qm::fuzz
