#pragma once
// Code points, glyph names and the 8-bit encodings that old font formats still use: code points typed by
// the user, valid glyph names, the Adobe standard encoding of Type 1 fonts, the Macintosh glyph set with
// its Mac Roman codes, symbol-font codes, the Windows code pages of the OS/2 code-page ranges and the
// character set of imported Type 1 fonts. Code points are signed 32-bit; -1 means none.
//
// "The system's ANSI code page" is Windows-1252 throughout.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace qm {

// ---------------------------------------------------------------------------------------------------
// Code points and glyph names

// A code point typed by the user: decimal, "$" or "0x" hexadecimal, or (ignoring case) "uni" or "u"
// followed by hexadecimal digits. -1 when the text is none of these or names a noncharacter.
int32_t ParseCodePointText(std::u16string_view text);
// 0 .. 0xD7FF or 0xE000 .. 0x10FFFF.
bool IsUnicodeScalarValue(int32_t cp);
// Outside 0 .. 0x10FFFF, a surrogate, 0xFDD0 .. 0xFDEF, or a value whose low 16 bits are 0xFFFE/0xFFFF.
bool IsNonCharacterCodePoint(int32_t cp);
// No code point is excluded from character maps; the character-map builder and the glyph container ask.
bool IsExcludedCodePoint(int32_t cp);
// A glyph name made from any text: letters A-Z a-z, digits, "." and "_" are kept, blanks become "_",
// everything else is dropped; a name that would begin with "." or a digit gets "_" in front; at most 63
// characters. ".notdef", ".null" and "nonmarkingreturn" are returned unchanged.
std::u16string MakeValidGlyphName(std::u16string_view text);

// ---------------------------------------------------------------------------------------------------
// The Macintosh glyph set

// One row of the Macintosh glyph table.
struct TheTheMacintoshCharacterSets {
    int32_t Unicode; // -1 for none
    int16_t MacChar; // Mac Roman code, -1 for none
    const char16_t* PostScriptName;
};

inline constexpr int32_t MacintoshCharacterSetCount = 258;

// The 258 glyphs of the Macintosh set in the standard Macintosh glyph order of the TrueType 'post'
// table, with their Mac Roman codes. Three rows carry names of their own: 172 "nbspace", 210 "Apple"
// and 250 "Idot", where the standard order says "nonbreakingspace", "apple" and "Idotaccent". The Mac
// Roman conversions use this table; a 'post' table must write StandardMacGlyphName so that other tools
// read our glyph names back unchanged.
extern const std::array<TheTheMacintoshCharacterSets, MacintoshCharacterSetCount> TheMacintoshCharacterSet;

// The glyph name of the standard Macintosh glyph order at index (0 .. 257), as the 'post' table format
// 2.0 defines it; empty outside.
std::u16string_view StandardMacGlyphName(int32_t index);

// ---------------------------------------------------------------------------------------------------
// 8-bit encodings

// The Unicode value of a code of the Adobe standard encoding; -1 for an unassigned code.
int32_t StandardEncodingToUnicode(int32_t code);
// The Unicode of the last row of the Macintosh table with that Mac code; -1 when none (0, 13, 240).
int32_t MacRomanToUnicode(int32_t code);
// The Mac code of the first row with that Unicode (-1 for rows without one); with no row: the euro
// sign gives 219, 13 gives 13, 0 gives 0, anything else -1.
int32_t UnicodeToMacRoman(int32_t cp);
// Mac Roman bytes of a text: line breaks (10, 13) are kept; a character without a Mac code is tried
// again as its Windows-1252 byte; what still has no code (or maps to 0) is dropped.
std::string UnicodeToMacRomanString(std::u16string_view text);
// Text of Mac Roman bytes: line breaks are kept; a byte without a Unicode value becomes a blank below
// 32 and its Windows-1252 character otherwise.
std::u16string MacRomanToUnicodeString(std::string_view bytes);
// A symbol-font code (0xF000 + byte, or the byte itself) as the Windows-1252 character of its byte;
// -1 for negative codes and codes that do not reduce to a byte.
int32_t SymbolCodeToUnicode(int32_t code);
// 0xF000 + the Windows-1252 byte of the character when that byte converts back to it; else -1.
int32_t UnicodeToSymbolCode(int32_t cp);

// ---------------------------------------------------------------------------------------------------
// Windows code pages of the OS/2 ulCodePageRange bits

struct TheCodepageRecord {
    uint32_t CodePage;
    uint32_t Bit;
    const char16_t* Description;
};

inline constexpr int32_t CodepageRecordCount = 31;
extern const std::array<TheCodepageRecord, CodepageRecordCount> TheCodepageRecords;

// The ulCodePageRange bit of the last row with that code page; -1 when none.
int32_t LookupCodePageRecord(int32_t codePage);

// ---------------------------------------------------------------------------------------------------
// The character set of imported Type 1 fonts, in glyph-index order

inline constexpr int32_t Type1CharacterSetCount = 245;

// The code point at a glyph index of the Type 1 character set; -1 outside 0 .. 244.
int32_t Type1CharacterOfIndex(int32_t index);
// The last index holding cp; -1 when none.
int32_t Type1IndexOfCharacter(int32_t cp);

} // namespace qm
