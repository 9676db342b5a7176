#pragma once
// Text conversions at the system's boundaries and the small string helpers every folder uses.
// Text is UTF-16 (std::u16string); byte strings (std::string) are UTF-8 or, where named so, the ANSI
// code page Windows-1252.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

// UTF-8 <-> UTF-16. Malformed input (a lone surrogate, an invalid byte sequence) becomes U+FFFD.
std::u16string Utf8ToUtf16(std::string_view text);
std::string Utf16ToUtf8(std::u16string_view text);
// Whether the bytes are well-formed UTF-8.
bool IsValidUtf8(std::string_view bytes);

// Windows-1252 ("ANSI") <-> UTF-16. Bytes without a character (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the
// code unit of the same value, as Windows does; a character with no byte becomes '?'.
std::u16string AnsiToUnicode(std::string_view bytes);
std::string UnicodeToAnsi(std::u16string_view text);
// Latin-1: bytes as the code units of the same value, and back (units above 0xFF become '?').
std::u16string Latin1ToUnicode(std::string_view bytes);
std::string UnicodeToLatin1(std::u16string_view text);

// ASCII bytes as text, one code unit per byte.
std::u16string AsciiToUtf16(std::string_view ascii);

// UTF-16 as bytes, two per code unit, the high byte first when bigEndian; and back: size div 2 code
// units (an odd last byte is left to the caller).
std::vector<uint8_t> Utf16ToBytes(std::u16string_view text, bool bigEndian);
std::u16string BytesToUtf16(const uint8_t* bytes, size_t size, bool bigEndian);

// Code points.
inline bool IsHighSurrogate(char16_t c) {
    return c >= 0xD800 && c <= 0xDBFF;
}
inline bool IsLowSurrogate(char16_t c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}
inline bool IsSurrogate(char16_t c) {
    return c >= 0xD800 && c <= 0xDFFF;
}
// Appends a code point as one or two code units (values above 0x10FFFF or surrogates become U+FFFD).
void AppendCodePoint(std::u16string& text, char32_t codePoint);
std::u16string CodePointToString(char32_t codePoint);
// The code point starting at index i (a lone surrogate is returned as itself); advances i past it.
// Inline: text walks call it once per character.
inline char32_t NextCodePoint(std::u16string_view text, size_t& i) {
    const char16_t c = text[i++];
    if (IsHighSurrogate(c) && i < text.size() && IsLowSurrogate(text[i])) {
        const char16_t low = text[i++];
        return 0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) + (low - 0xDC00);
    }
    return c;
}
std::u32string Utf16ToUtf32(std::u16string_view text);
std::u16string Utf32ToUtf16(std::u32string_view text);

// The value of a hexadecimal digit (0-9, A-F, a-f); -1 for any other character.
constexpr int HexDigitValue(char32_t c) {
    if (c >= u'0' && c <= u'9') {
        return static_cast<int>(c - u'0');
    }
    if (c >= u'A' && c <= u'F') {
        return static_cast<int>(c - u'A' + 10);
    }
    if (c >= u'a' && c <= u'f') {
        return static_cast<int>(c - u'a' + 10);
    }
    return -1;
}
// Hexadecimal digits alone (no sign, prefix or blank) as a number; -1 for no digits, a character that is
// no hexadecimal digit, or a value above maxValue.
int64_t HexDigitsToInt(std::u16string_view digits, int64_t maxValue = INT32_MAX);

// Integer text.
std::u16string IntToStr(int64_t value);
std::u16string UIntToStr(uint64_t value);
// The characters of IntToStr(value) (UIntToStr(value)) written at out, which has room for 20; returns
// how many there are. For texts made of numbers without a string for each.
size_t IntToChars(char16_t* out, int64_t value);
size_t UIntToChars(char16_t* out, uint64_t value);
// Upper-case hexadecimal with at least `digits` digits.
std::u16string IntToHex(uint64_t value, int digits);
// Decimal, or hexadecimal after "$", "0x" or "0X" (with an optional sign before), blanks not allowed.
bool TryStrToInt(std::u16string_view text, int32_t& value);
bool TryStrToInt64(std::u16string_view text, int64_t& value);
int32_t StrToIntDef(std::u16string_view text, int32_t defaultValue);
// Raises EConvertError "'%s' is not a valid integer value".
int32_t StrToInt(std::u16string_view text);
int64_t StrToInt64(std::u16string_view text);

// Trimming removes blanks and control characters (code units up to U+0020).
std::u16string Trim(std::u16string_view text);
// Trim without a copy: a view into text.
std::u16string_view TrimView(std::u16string_view text);
std::u16string TrimLeft(std::u16string_view text);
std::u16string TrimRight(std::u16string_view text);

// ASCII letter case only.
std::u16string UpperCase(std::u16string_view text);
std::u16string LowerCase(std::u16string_view text);
bool SameText(std::u16string_view a, std::u16string_view b);
// Three-way comparison ignoring ASCII letter case, by code unit otherwise.
int CompareText(std::u16string_view a, std::u16string_view b);
// Three-way comparison by code unit.
int CompareStr(std::u16string_view a, std::u16string_view b);

// Letter case by Unicode simple case mapping (the user-locale comparisons of the system).
char32_t UnicodeToUpper(char32_t c);
char32_t UnicodeToLower(char32_t c);
std::u16string AnsiUpperCase(std::u16string_view text);
std::u16string AnsiLowerCase(std::u16string_view text);
bool AnsiSameText(std::u16string_view a, std::u16string_view b);
int AnsiCompareText(std::u16string_view a, std::u16string_view b);
bool AnsiContainsText(std::u16string_view text, std::u16string_view subText);

bool StartsText(std::u16string_view prefix, std::u16string_view text);
bool EndsText(std::u16string_view suffix, std::u16string_view text);
std::u16string StringReplaceAll(std::u16string_view text, std::u16string_view from, std::u16string_view to);
std::vector<std::u16string> SplitString(std::u16string_view text, char16_t separator);

} // namespace qm
