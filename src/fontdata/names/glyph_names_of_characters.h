#pragma once
// Which glyph name a character gets and which characters a glyph name stands for, answered from the
// process-wide glyph-name lists: the Adobe glyph list, the default glyph-name list (sorted by code
// point) and the legacy-name list. A list that is not loaded (still nullptr) answers nothing.

#include <cstdint>
#include <string>
#include <string_view>

namespace qm {

class TIntegerList;

// The Adobe glyph list's name for cp; empty when none.
std::u16string GetGlyphNameOfCodePoint(int32_t cp);
// GetGlyphNameOfCodePoint without a copy: valid while the list is unchanged.
std::u16string_view GlyphNameOfCodePointView(int32_t cp);
// The Adobe glyph list's code point of the name; -1 when none.
int32_t GetCodePointOfGlyphName(std::u16string_view name);
// The current name for a legacy glyph name; empty when none.
std::u16string GetNewGlyphNameForLegacy(std::u16string_view name);
// ".null" for 0, "nonmarkingreturn" for 9, 10 and 13, else the default list's name (empty when none).
std::u16string DefaultGlyphNameForCodePoint(int32_t cp);
// As DefaultGlyphNameForCodePoint, but a cp without a list name gives the fallback, or, with an empty
// fallback, "u" and the code point in hexadecimal (at least four digits) for a Unicode scalar value.
// Without the default list the fallback is returned as it is.
std::u16string GlyphNameForCodePointDef(int32_t cp, std::u16string_view fallback);
// Empties the list and fills it with the code points the name stands for: an Adobe or default list
// name, "uni" and groups of four hexadecimal digits, or "u" and four to six digits. True on success; a
// "uni" name stops at its first group that is no Unicode scalar value (the values before it stay). An
// empty name stands for nothing, even when a list holds an entry without a name.
bool GlyphNameToCodePoints(std::u16string_view name, TIntegerList& list);
// The single code point of the name; -1 when it stands for none or for several.
int32_t GlyphNameToCodePoint(std::u16string_view name);

} // namespace qm
