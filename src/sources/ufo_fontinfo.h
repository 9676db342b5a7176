#pragma once
// The keys of a UFO package's fontinfo.plist, one table shared by the package reader (name to key) and
// the writer (key to name).

#include "rtl/sets.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace qm {

// kfi_unknown stands for a key outside the table; the others are numbered 1 to 97 in table order.
enum class TKeyFontInfo : uint8_t {
    kfi_unknown,
    kfi_familyName,
    kfi_styleName,
    kfi_styleMapFamilyName,
    kfi_styleMapStyleName,
    kfi_versionMajor,
    kfi_versionMinor,
    kfi_year,
    kfi_copyright,
    kfi_trademark,
    kfi_unitsPerEm,
    kfi_descender,
    kfi_xHeight,
    kfi_capHeight,
    kfi_ascender,
    kfi_italicAngle,
    kfi_note,
    kfi_openTypeGaspRangeRecords,
    kfi_openTypeHeadCreated,
    kfi_openTypeHeadLowestRecPPEM,
    kfi_openTypeHeadFlags,
    kfi_openTypeHheaAscender,
    kfi_openTypeHheaDescender,
    kfi_openTypeHheaLineGap,
    kfi_openTypeHheaCaretSlopeRise,
    kfi_openTypeHheaCaretSlopeRun,
    kfi_openTypeHheaCaretOffset,
    kfi_openTypeNameDesigner,
    kfi_openTypeNameDesignerURL,
    kfi_openTypeNameManufacturer,
    kfi_openTypeNameManufacturerURL,
    kfi_openTypeNameLicense,
    kfi_openTypeNameLicenseURL,
    kfi_openTypeNameVersion,
    kfi_openTypeNameUniqueID,
    kfi_openTypeNameDescription,
    kfi_openTypeNamePreferredFamilyName,
    kfi_openTypeNamePreferredSubfamilyName,
    kfi_openTypeNameCompatibleFullName,
    kfi_openTypeNameSampleText,
    kfi_openTypeNameWWSFamilyName,
    kfi_openTypeNameWWSSubfamilyName,
    kfi_openTypeNameRecords,
    kfi_openTypeOS2WidthClass,
    kfi_openTypeOS2WeightClass,
    kfi_openTypeOS2Selection,
    kfi_openTypeOS2VendorID,
    kfi_openTypeOS2Panose,
    kfi_openTypeOS2FamilyClass,
    kfi_openTypeOS2UnicodeRanges,
    kfi_openTypeOS2CodePageRanges,
    kfi_openTypeOS2TypoAscender,
    kfi_openTypeOS2TypoDescender,
    kfi_openTypeOS2TypoLineGap,
    kfi_openTypeOS2WinAscent,
    kfi_openTypeOS2WinDescent,
    kfi_openTypeOS2Type,
    kfi_openTypeOS2SubscriptXSize,
    kfi_openTypeOS2SubscriptYSize,
    kfi_openTypeOS2SubscriptXOffset,
    kfi_openTypeOS2SubscriptYOffset,
    kfi_openTypeOS2SuperscriptXSize,
    kfi_openTypeOS2SuperscriptYSize,
    kfi_openTypeOS2SuperscriptXOffset,
    kfi_openTypeOS2SuperscriptYOffset,
    kfi_openTypeOS2StrikeoutSize,
    kfi_openTypeOS2StrikeoutPosition,
    kfi_openTypeVheaVertTypoAscender,
    kfi_openTypeVheaVertTypoDescender,
    kfi_openTypeVheaVertTypoLineGap,
    kfi_openTypeVheaCaretSlopeRise,
    kfi_openTypeVheaCaretSlopeRun,
    kfi_openTypeVheaCaretOffset,
    kfi_postscriptFontName,
    kfi_postscriptFullName,
    kfi_postscriptSlantAngle,
    kfi_postscriptUniqueID,
    kfi_postscriptUnderlineThickness,
    kfi_postscriptUnderlinePosition,
    kfi_postscriptIsFixedPitch,
    kfi_postscriptBlueValues,
    kfi_postscriptOtherBlues,
    kfi_postscriptFamilyBlues,
    kfi_postscriptFamilyOtherBlues,
    kfi_postscriptStemSnapH,
    kfi_postscriptStemSnapV,
    kfi_postscriptBlueFuzz,
    kfi_postscriptBlueShift,
    kfi_postscriptBlueScale,
    kfi_postscriptForceBold,
    kfi_postscriptDefaultWidthX,
    kfi_postscriptNominalWidthX,
    kfi_postscriptWeightName,
    kfi_postscriptDefaultCharacter,
    kfi_postscriptWindowsCharacterSet,
    kfi_macintoshFONDFamilyID,
    kfi_macintoshFONDName,
    kfi_guidelines,
};

inline constexpr int kKeyFontInfoCount = 97;

struct TKeyDescFontInfo {
    std::u16string_view KeyValue;
    TKeyFontInfo Key;
};

// Record n holds key n + 1.
extern const std::array<TKeyDescFontInfo, kKeyFontInfoCount> KeyDescFontInfos;

using TKeyFontInfos = TSet<TKeyFontInfo, 128>;

// The key's name; empty for kfi_unknown.
std::u16string GetKeyFontInfoName(TKeyFontInfo key);
// The key of that exact (case-sensitive) name; kfi_unknown when the table has none.
TKeyFontInfo FindKeyFontInfoByName(std::u16string_view name);

class TGlobalMetrics;
class TVarInstance;

// The styleMapFamilyName and styleMapStyleName ("regular", "italic", "bold", "bold italic") that the
// family and style names of the default instance give, as for a font that keeps no legacy names of
// its own.
void DerivedStyleMapNames(const TGlobalMetrics& aGlobal, const TVarInstance& aInstance,
                          std::u16string& aFamily, std::u16string& aStyle);

} // namespace qm
