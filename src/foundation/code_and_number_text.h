#pragma once
// Showing and reading numbers and codes the same way everywhere: code points and glyph indices in the
// user's chosen code notation, floating-point values in the user's number format for display and with a
// period for files, and a message-format call that never raises for a bad format.

#include "rtl/format.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace qm {

// The code display mode, one process-wide byte: 0 decimal, 1 hexadecimal after "$" (the start-up value),
// 2 hexadecimal after "0x", 3 hexadecimal without prefix.
uint8_t CodeDisplayMode();
void SetCodeDisplayMode(uint8_t mode);

bool UseHexCodeNotation();
// "$", "0x" or the empty text.
std::u16string CodePrefix();
// Decimal in mode 0; else the prefix and upper-case hexadecimal with at least 2 digits below 256, at least
// 6 above 0xFFFF, else at least 4 ("$41", "$20AC", "$01F600").
std::u16string CodeToText(int32_t value);
// "first-last" when first < last, else the first alone.
std::u16string CodeRangeToText(int32_t first, int32_t last);
// The trimmed text as an integer (decimal, or hexadecimal after "$" or "0x"); in mode 3 a text without
// either prefix is read as hexadecimal. -1 when it is no integer.
int32_t TextToCode(std::u16string_view text);

// The empty text for a negative value, else the decimal value.
std::u16string IntToStrOrEmpty(int64_t value);
// Up to ten decimals, no trailing zeros, '.' as separator: for files and streams.
std::u16string FloatToStrInvariant(double value);
// Two decimals (five with moreDigits), no trailing zeros, in the user number format: for captions.
std::u16string FloatToStrDisplay(double value, bool moreDigits = false);
bool TryStrToFloatLocale(std::u16string_view text, double& value);
double StrToFloatDefLocale(std::u16string_view text, double defaultValue);
bool TryStrToFloatInvariant(std::u16string_view text, double& value);
// Raises EConvertError "'%s' is not a valid floating point value".
double StrToFloatInvariant(std::u16string_view text);
double StrToFloatDefInvariant(std::u16string_view text, double defaultValue);

// Whether subText occurs in text: exactly, or ignoring letter case. An empty subText occurs nowhere, as
// with the runtime's position search.
bool ContainsTextEx(std::u16string_view text, std::u16string_view subText, bool caseSensitive);
// Each run of control characters (U+0000 to U+001F) after other text becomes one blank; the result is
// trimmed.
std::u16string CollapseControlChars(std::u16string_view text);

// Format that never raises for a bad format or argument list: the text then explains what went wrong
// ("Format raised an EConvertError exception for <format> Message: <message>").
std::u16string SafeFormat(std::u16string_view format, std::initializer_list<TVarRec> args);
std::u16string SafeFormat(std::u16string_view format, TVarRecs args);

} // namespace qm
