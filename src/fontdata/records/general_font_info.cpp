/*
 * Each setter copies the given text into the item's own string, so the caller's buffer may go away
 * once the call returns. No setter checks its input or touches another field.
 */
#include "fontdata/records/general_font_info.h"

#include "rtl/strings.h"

namespace qm {

void TGeneralFontInfoItem::SetFullFontNameKnownByWindows(std::u16string_view value) {
    FFullFontNameKnownByWindows = value;
}

void TGeneralFontInfoItem::SetFontFamilyName(std::u16string_view value) {
    FFontFamilyName = value;
}

void TGeneralFontInfoItem::SetCopyright(std::u16string_view value) {
    FCopyright = value;
}

// Text of blanks only ends up empty, just like a name never set.
void TGeneralFontInfoItem::SetPreferredFontFamilyName(std::u16string_view value) {
    FPreferredFontFamilyName = Trim(value);
}

void TGeneralFontInfoItem::SetFontNameForRegistry(std::u16string_view value) {
    FFontNameForRegistry = Trim(value);
}

void TGeneralFontInfoItem::SetPreferredFontStyle(std::u16string_view value) {
    FPreferredFontStyle = Trim(value);
}

void TGeneralFontInfoItem::SetFontStyle(std::u16string_view value) {
    FFontStyle = Trim(value);
}

void TGeneralFontInfoItem::SetFullFontName(std::u16string_view value) {
    FFullFontName = Trim(value);
}

} // namespace qm
