#include "sources/ufo_fontinfo.h"

namespace qm {

const std::array<TKeyDescFontInfo, kKeyFontInfoCount> KeyDescFontInfos = {{
    {u"familyName", TKeyFontInfo::kfi_familyName},
    {u"styleName", TKeyFontInfo::kfi_styleName},
    {u"styleMapFamilyName", TKeyFontInfo::kfi_styleMapFamilyName},
    {u"styleMapStyleName", TKeyFontInfo::kfi_styleMapStyleName},
    {u"versionMajor", TKeyFontInfo::kfi_versionMajor},
    {u"versionMinor", TKeyFontInfo::kfi_versionMinor},
    {u"year", TKeyFontInfo::kfi_year},
    {u"copyright", TKeyFontInfo::kfi_copyright},
    {u"trademark", TKeyFontInfo::kfi_trademark},
    {u"unitsPerEm", TKeyFontInfo::kfi_unitsPerEm},
    {u"descender", TKeyFontInfo::kfi_descender},
    {u"xHeight", TKeyFontInfo::kfi_xHeight},
    {u"capHeight", TKeyFontInfo::kfi_capHeight},
    {u"ascender", TKeyFontInfo::kfi_ascender},
    {u"italicAngle", TKeyFontInfo::kfi_italicAngle},
    {u"note", TKeyFontInfo::kfi_note},
    {u"openTypeGaspRangeRecords", TKeyFontInfo::kfi_openTypeGaspRangeRecords},
    {u"openTypeHeadCreated", TKeyFontInfo::kfi_openTypeHeadCreated},
    {u"openTypeHeadLowestRecPPEM", TKeyFontInfo::kfi_openTypeHeadLowestRecPPEM},
    {u"openTypeHeadFlags", TKeyFontInfo::kfi_openTypeHeadFlags},
    {u"openTypeHheaAscender", TKeyFontInfo::kfi_openTypeHheaAscender},
    {u"openTypeHheaDescender", TKeyFontInfo::kfi_openTypeHheaDescender},
    {u"openTypeHheaLineGap", TKeyFontInfo::kfi_openTypeHheaLineGap},
    {u"openTypeHheaCaretSlopeRise", TKeyFontInfo::kfi_openTypeHheaCaretSlopeRise},
    {u"openTypeHheaCaretSlopeRun", TKeyFontInfo::kfi_openTypeHheaCaretSlopeRun},
    {u"openTypeHheaCaretOffset", TKeyFontInfo::kfi_openTypeHheaCaretOffset},
    {u"openTypeNameDesigner", TKeyFontInfo::kfi_openTypeNameDesigner},
    {u"openTypeNameDesignerURL", TKeyFontInfo::kfi_openTypeNameDesignerURL},
    {u"openTypeNameManufacturer", TKeyFontInfo::kfi_openTypeNameManufacturer},
    {u"openTypeNameManufacturerURL", TKeyFontInfo::kfi_openTypeNameManufacturerURL},
    {u"openTypeNameLicense", TKeyFontInfo::kfi_openTypeNameLicense},
    {u"openTypeNameLicenseURL", TKeyFontInfo::kfi_openTypeNameLicenseURL},
    {u"openTypeNameVersion", TKeyFontInfo::kfi_openTypeNameVersion},
    {u"openTypeNameUniqueID", TKeyFontInfo::kfi_openTypeNameUniqueID},
    {u"openTypeNameDescription", TKeyFontInfo::kfi_openTypeNameDescription},
    {u"openTypeNamePreferredFamilyName", TKeyFontInfo::kfi_openTypeNamePreferredFamilyName},
    {u"openTypeNamePreferredSubfamilyName", TKeyFontInfo::kfi_openTypeNamePreferredSubfamilyName},
    {u"openTypeNameCompatibleFullName", TKeyFontInfo::kfi_openTypeNameCompatibleFullName},
    {u"openTypeNameSampleText", TKeyFontInfo::kfi_openTypeNameSampleText},
    {u"openTypeNameWWSFamilyName", TKeyFontInfo::kfi_openTypeNameWWSFamilyName},
    {u"openTypeNameWWSSubfamilyName", TKeyFontInfo::kfi_openTypeNameWWSSubfamilyName},
    {u"openTypeNameRecords", TKeyFontInfo::kfi_openTypeNameRecords},
    {u"openTypeOS2WidthClass", TKeyFontInfo::kfi_openTypeOS2WidthClass},
    {u"openTypeOS2WeightClass", TKeyFontInfo::kfi_openTypeOS2WeightClass},
    {u"openTypeOS2Selection", TKeyFontInfo::kfi_openTypeOS2Selection},
    {u"openTypeOS2VendorID", TKeyFontInfo::kfi_openTypeOS2VendorID},
    {u"openTypeOS2Panose", TKeyFontInfo::kfi_openTypeOS2Panose},
    {u"openTypeOS2FamilyClass", TKeyFontInfo::kfi_openTypeOS2FamilyClass},
    {u"openTypeOS2UnicodeRanges", TKeyFontInfo::kfi_openTypeOS2UnicodeRanges},
    {u"openTypeOS2CodePageRanges", TKeyFontInfo::kfi_openTypeOS2CodePageRanges},
    {u"openTypeOS2TypoAscender", TKeyFontInfo::kfi_openTypeOS2TypoAscender},
    {u"openTypeOS2TypoDescender", TKeyFontInfo::kfi_openTypeOS2TypoDescender},
    {u"openTypeOS2TypoLineGap", TKeyFontInfo::kfi_openTypeOS2TypoLineGap},
    {u"openTypeOS2WinAscent", TKeyFontInfo::kfi_openTypeOS2WinAscent},
    {u"openTypeOS2WinDescent", TKeyFontInfo::kfi_openTypeOS2WinDescent},
    {u"openTypeOS2Type", TKeyFontInfo::kfi_openTypeOS2Type},
    {u"openTypeOS2SubscriptXSize", TKeyFontInfo::kfi_openTypeOS2SubscriptXSize},
    {u"openTypeOS2SubscriptYSize", TKeyFontInfo::kfi_openTypeOS2SubscriptYSize},
    {u"openTypeOS2SubscriptXOffset", TKeyFontInfo::kfi_openTypeOS2SubscriptXOffset},
    {u"openTypeOS2SubscriptYOffset", TKeyFontInfo::kfi_openTypeOS2SubscriptYOffset},
    {u"openTypeOS2SuperscriptXSize", TKeyFontInfo::kfi_openTypeOS2SuperscriptXSize},
    {u"openTypeOS2SuperscriptYSize", TKeyFontInfo::kfi_openTypeOS2SuperscriptYSize},
    {u"openTypeOS2SuperscriptXOffset", TKeyFontInfo::kfi_openTypeOS2SuperscriptXOffset},
    {u"openTypeOS2SuperscriptYOffset", TKeyFontInfo::kfi_openTypeOS2SuperscriptYOffset},
    {u"openTypeOS2StrikeoutSize", TKeyFontInfo::kfi_openTypeOS2StrikeoutSize},
    {u"openTypeOS2StrikeoutPosition", TKeyFontInfo::kfi_openTypeOS2StrikeoutPosition},
    {u"openTypeVheaVertTypoAscender", TKeyFontInfo::kfi_openTypeVheaVertTypoAscender},
    {u"openTypeVheaVertTypoDescender", TKeyFontInfo::kfi_openTypeVheaVertTypoDescender},
    {u"openTypeVheaVertTypoLineGap", TKeyFontInfo::kfi_openTypeVheaVertTypoLineGap},
    {u"openTypeVheaCaretSlopeRise", TKeyFontInfo::kfi_openTypeVheaCaretSlopeRise},
    {u"openTypeVheaCaretSlopeRun", TKeyFontInfo::kfi_openTypeVheaCaretSlopeRun},
    {u"openTypeVheaCaretOffset", TKeyFontInfo::kfi_openTypeVheaCaretOffset},
    {u"postscriptFontName", TKeyFontInfo::kfi_postscriptFontName},
    {u"postscriptFullName", TKeyFontInfo::kfi_postscriptFullName},
    {u"postscriptSlantAngle", TKeyFontInfo::kfi_postscriptSlantAngle},
    {u"postscriptUniqueID", TKeyFontInfo::kfi_postscriptUniqueID},
    {u"postscriptUnderlineThickness", TKeyFontInfo::kfi_postscriptUnderlineThickness},
    {u"postscriptUnderlinePosition", TKeyFontInfo::kfi_postscriptUnderlinePosition},
    {u"postscriptIsFixedPitch", TKeyFontInfo::kfi_postscriptIsFixedPitch},
    {u"postscriptBlueValues", TKeyFontInfo::kfi_postscriptBlueValues},
    {u"postscriptOtherBlues", TKeyFontInfo::kfi_postscriptOtherBlues},
    {u"postscriptFamilyBlues", TKeyFontInfo::kfi_postscriptFamilyBlues},
    {u"postscriptFamilyOtherBlues", TKeyFontInfo::kfi_postscriptFamilyOtherBlues},
    {u"postscriptStemSnapH", TKeyFontInfo::kfi_postscriptStemSnapH},
    {u"postscriptStemSnapV", TKeyFontInfo::kfi_postscriptStemSnapV},
    {u"postscriptBlueFuzz", TKeyFontInfo::kfi_postscriptBlueFuzz},
    {u"postscriptBlueShift", TKeyFontInfo::kfi_postscriptBlueShift},
    {u"postscriptBlueScale", TKeyFontInfo::kfi_postscriptBlueScale},
    {u"postscriptForceBold", TKeyFontInfo::kfi_postscriptForceBold},
    {u"postscriptDefaultWidthX", TKeyFontInfo::kfi_postscriptDefaultWidthX},
    {u"postscriptNominalWidthX", TKeyFontInfo::kfi_postscriptNominalWidthX},
    {u"postscriptWeightName", TKeyFontInfo::kfi_postscriptWeightName},
    {u"postscriptDefaultCharacter", TKeyFontInfo::kfi_postscriptDefaultCharacter},
    {u"postscriptWindowsCharacterSet", TKeyFontInfo::kfi_postscriptWindowsCharacterSet},
    {u"macintoshFONDFamilyID", TKeyFontInfo::kfi_macintoshFONDFamilyID},
    {u"macintoshFONDName", TKeyFontInfo::kfi_macintoshFONDName},
    {u"guidelines", TKeyFontInfo::kfi_guidelines},
}};

std::u16string GetKeyFontInfoName(TKeyFontInfo key) {
    for (const TKeyDescFontInfo& desc : KeyDescFontInfos) {
        if (desc.Key == key) {
            return std::u16string(desc.KeyValue);
        }
    }
    return {};
}

TKeyFontInfo FindKeyFontInfoByName(std::u16string_view name) {
    for (const TKeyDescFontInfo& desc : KeyDescFontInfos) {
        if (desc.KeyValue == name) {
            return desc.Key;
        }
    }
    return TKeyFontInfo::kfi_unknown;
}

} // namespace qm
