#pragma once
// The bytes of 'name' table strings and their text, for every platform and encoding other tools read:
// UTF-16BE (Unicode, Windows Unicode, ISO 10646), the Windows double-byte code pages, the Macintosh
// scripts and, for the Roman script, the languages with an encoding of their own, ISO ASCII and Latin-1.
// The text is the one fontTools gives for the same bytes; a platform or encoding it does not know is
// read as Windows-1252 (ISO, custom) or Mac Roman (Macintosh), every byte a character of its own.

#include <cstdint>
#include <string>
#include <string_view>

namespace qm {

struct TNameStringText {
    std::u16string Text;
    // False when the bytes are not valid in the encoding: Text is then a best reading of them.
    bool Valid = true;
    // Known to write back as the bytes it was read from (false: unknown until written).
    bool WritesBack = false;
};

TNameStringText DecodeNameStringBytes(uint16_t platformID, uint16_t encodingID, uint16_t languageID,
                                      std::string_view bytes);
// The bytes a text is written as. A character the encoding cannot hold becomes '?' (Mac Roman first
// tries the Macintosh glyph set's code and the character's Windows-1252 byte, and drops what still has
// none); Windows encodings 3 to 5 write each code-page byte as a 16-bit unit.
std::string EncodeNameStringText(uint16_t platformID, uint16_t encodingID, uint16_t languageID,
                                 std::u16string_view text);

} // namespace qm
