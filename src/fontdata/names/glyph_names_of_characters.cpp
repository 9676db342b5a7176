/*
 * Answers name and code point questions from the process-wide glyph-name lists, testing a list's
 * pointer before using it so that a call made before start-up has filled the lists still gets an
 * answer. The default-name functions put fixed control-character names ahead of the default list,
 * and GlyphNameToCodePoints tries the lists before it parses "uni" and "u" names.
 */
#include "fontdata/names/glyph_names_of_characters.h"

#include "fontdata/names/glyph_name_lists.h"
#include "fontdata/unicode/code_points_and_encodings.h"
#include "foundation/integer_list.h"
#include "rtl/strings.h"

namespace qm {

namespace {

bool ControlCharacterGlyphName(int32_t cp, std::u16string& name) {
    if (cp == 0) {
        name = u".null";
        return true;
    }
    if (cp == 9 || cp == 10 || cp == 13) {
        name = u"nonmarkingreturn";
        return true;
    }
    return false;
}

} // namespace

std::u16string GetGlyphNameOfCodePoint(int32_t cp) {
    return GlobalAdobeGlyphList ? GlobalAdobeGlyphList->GetGlyphName(cp) : std::u16string();
}

std::u16string_view GlyphNameOfCodePointView(int32_t cp) {
    const TGlyphName* item = GlobalAdobeGlyphList ? GlobalAdobeGlyphList->GetItemByCodepoint(cp) : nullptr;
    return item != nullptr ? std::u16string_view(item->GlyphName) : std::u16string_view();
}

int32_t GetCodePointOfGlyphName(std::u16string_view name) {
    return GlobalAdobeGlyphList ? GlobalAdobeGlyphList->GetUnicodeValueBasic(name) : -1;
}

std::u16string GetNewGlyphNameForLegacy(std::u16string_view name) {
    return GlobalLegacyGlyphNames ? GlobalLegacyGlyphNames->GetNewGlyphName(name) : std::u16string();
}

std::u16string DefaultGlyphNameForCodePoint(int32_t cp) {
    std::u16string name;
    if (ControlCharacterGlyphName(cp, name)) {
        return name;
    }
    return GlobalGlyphNames ? GlobalGlyphNames->GetGlyphName(cp) : std::u16string();
}

std::u16string GlyphNameForCodePointDef(int32_t cp, std::u16string_view fallback) {
    // Tested before the control characters, so without the list even 0 gives the fallback here,
    // while DefaultGlyphNameForCodePoint still answers ".null".
    if (GlobalGlyphNames == nullptr) {
        return std::u16string(fallback);
    }
    std::u16string name;
    if (ControlCharacterGlyphName(cp, name)) {
        return name;
    }
    if (fallback.empty()) {
        return GlobalGlyphNames->GetGlyphNameEx(cp);
    }
    name = GlobalGlyphNames->GetGlyphName(cp);
    return name.empty() ? std::u16string(fallback) : name;
}

bool GlyphNameToCodePoints(std::u16string_view name, TIntegerList& list) {
    list.Clear();
    const std::u16string trimmed = Trim(name);
    const std::u16string_view text = trimmed;
    // A list entry may carry an empty name; no glyph is named so.
    if (text.empty()) {
        return false;
    }

    // Both lists come first, so a listed name that happens to start with "uni" or "u" keeps its
    // listed value; the -1 of an unknown name is no scalar value and falls through.
    const int32_t adobe = GetCodePointOfGlyphName(text);
    if (IsUnicodeScalarValue(adobe)) {
        list.Add(adobe);
        return true;
    }
    if (GlobalGlyphNames) {
        const int32_t cp = GlobalGlyphNames->GetUnicodeValueBasic(text);
        if (IsUnicodeScalarValue(cp)) {
            list.Add(cp);
            return true;
        }
    }
    if (text.substr(0, 3) == u"uni") {
        const std::u16string_view digits = text.substr(3);
        // "uni00410042" leaves eight digits, two groups, and gives 0x41 and 0x42; "uni041" leaves
        // three and is refused.
        if (digits.empty() || digits.size() % 4 != 0) {
            return false;
        }
        for (size_t i = 0; i < digits.size(); i += 4) {
            const int32_t cp = static_cast<int32_t>(HexDigitsToInt(digits.substr(i, 4)));
            if (!IsUnicodeScalarValue(cp)) {
                return false;
            }
            list.Add(cp);
        }
        return true;
    }
    // Five to seven characters are the "u" and four to six digits: "u1F600" has six and gives
    // 0x1F600.
    if (text.substr(0, 1) == u"u" && text.size() >= 5 && text.size() <= 7) {
        const int32_t cp = static_cast<int32_t>(HexDigitsToInt(text.substr(1)));
        if (IsUnicodeScalarValue(cp)) {
            list.Add(cp);
            return true;
        }
    }
    return false;
}

int32_t GlyphNameToCodePoint(std::u16string_view name) {
    TIntegerList list;
    // Both tests are needed: "uni0041D800" fails at the surrogate D800 but leaves 0x41 in the
    // list, and "uni00410042" succeeds with two values.
    if (GlyphNameToCodePoints(name, list) && list.Count() == 1) {
        return list[0];
    }
    return -1;
}

} // namespace qm
