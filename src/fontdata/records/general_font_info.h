#pragma once
// The summary of one font file (names, style, weight, kind of font data) that the quick font-information
// readers and the font lists fill, and its owning list.

#include "fontdata/kinds/font_kinds.h"
#include "rtl/lists.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace qm {

class TGeneralFontInfoItem {
public:
    TGeneralFontInfoItem() = default;

    const std::u16string& FullFontNameKnownByWindows() const { return FFullFontNameKnownByWindows; }
    const std::u16string& PreferredFontFamilyName() const { return FPreferredFontFamilyName; }
    const std::u16string& FontNameForRegistry() const { return FFontNameForRegistry; }
    const std::u16string& FontFamilyName() const { return FFontFamilyName; }
    const std::u16string& PreferredFontStyle() const { return FPreferredFontStyle; }
    const std::u16string& FontStyle() const { return FFontStyle; }
    const std::u16string& FullFontName() const { return FFullFontName; }
    const std::u16string& Copyright() const { return FCopyright; }

    // Stored as given.
    void SetFullFontNameKnownByWindows(std::u16string_view value);
    void SetFontFamilyName(std::u16string_view value);
    void SetCopyright(std::u16string_view value);
    // Stored without leading and trailing blanks and control characters.
    void SetPreferredFontFamilyName(std::u16string_view value);
    void SetFontNameForRegistry(std::u16string_view value);
    void SetPreferredFontStyle(std::u16string_view value);
    void SetFontStyle(std::u16string_view value);
    void SetFullFontName(std::u16string_view value);

    // Chosen in a list by the user.
    bool Selected = false;
    // The OS/2 fsSelection bits and usWeightClass.
    uint16_t FontSelection = 0;
    uint16_t Weight = 0;
    uint8_t Italic = 0;
    bool IsRegular = false;
    bool IsSymbol = false;
    TFontDataType FVFontType = TFontDataType::fdtUnknown;

private:
    std::u16string FFullFontNameKnownByWindows;
    std::u16string FPreferredFontFamilyName;
    std::u16string FFontNameForRegistry;
    std::u16string FFontFamilyName;
    std::u16string FPreferredFontStyle;
    std::u16string FFontStyle;
    std::u16string FFullFontName;
    std::u16string FCopyright;
};

class TGeneralFontInfoList : public TObjectList<TGeneralFontInfoItem> {
public:
    // Raises EArgumentOutOfRangeException for an index outside the list.
    TGeneralFontInfoItem* GetGeneralFontInfo(int32_t Index) const { return Items(Index); }
};

} // namespace qm
