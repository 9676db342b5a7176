// One fuzz input through the font's whole project stream (TFontContainer::LoadFromProjectStreamEx, the
// FONT block) into a fresh font: the 80-byte header (or the 76-byte one before version 19) and every
// block it points at, the glyph block with its records, layers and outlines among them.
// The input is read through a stream that is not a memory stream, so that the general read path runs.
//
// A font that loads must save to bytes that load again to their end and save the same bytes. A finding
// is a crash, a broken round trip, a reader that leaves the stream, or an exception that is not one of
// the project's own (a hostile count that reaches an allocation shows as std::bad_alloc or
// length_error): every error the readers raise for damaged bytes is a project exception that says what
// was wrong (FontException, EReadError, the lists' index errors).
#pragma once

#include "fuzz_reader_support.h"

#include "fontcontainer/font_container.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace qm::fuzz {

// The font saved as its FONT block must load again to its end and save the same bytes.
inline std::string FuzzFontProjectRoundTrip(TFontContainer& aFont) {
    try {
        TMemoryStream saved;
        aFont.SaveToProjectStreamEx(saved);
        saved.SetPosition(0);
        TFontContainer second;
        second.LoadFromProjectStreamEx(saved);
        if (saved.Position() != saved.Size()) {
            return "the saved font does not load to its end";
        }
        TMemoryStream savedAgain;
        second.SaveToProjectStreamEx(savedAgain);
        if (saved.ToBytes() != savedAgain.ToBytes()) {
            return "a second save of the font differs from the first";
        }
    } catch (const std::exception& e) {
        return "saving and loading again: " + FuzzUnexpected(e);
    }
    return {};
}

inline std::string FuzzFontProjectStreamInput(const uint8_t* data, size_t size) {
    TFuzzSpanStream in(data, size);
    TFontContainer font;
    try {
        font.LoadFromProjectStreamEx(in);
    } catch (const Exception&) {
        return {};
    } catch (const std::exception& e) {
        return FuzzUnexpected(e);
    }
    if (in.Position() > in.Size()) {
        return "the reader left the stream";
    }
    return FuzzFontProjectRoundTrip(font);
}

} // namespace qm::fuzz
