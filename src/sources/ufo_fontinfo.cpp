/*
 * Translates between the key texts of a UFO fontinfo and their enum values, derives style-map
 * names, and stores the value of one fontinfo key in the font being imported. The importer passes
 * one key and value node at a time: the key text is looked up in the table, marked as processed,
 * and a switch reads the value with the reader for its type. Most values go straight into the
 * global metrics, the default instance or the master's metrics. Those that have to be combined or
 * settled later, such as the version numbers, wait in fields of the importer.
 */
#include "sources/ufo_fontinfo.h"

#include "fontcontainer/font_container.h"
#include "fontcontainer/font_tables.h"
#include "fontdata/names/localized_names.h"
#include "fontdata/records/font_vocabulary.h"
#include "fontdata/records/global_metrics.h"
#include "fontdata/streams/font_streams.h"
#include "rtl/strings.h"
#include "sources/ufo_importer.h"
#include "variation/base_layers.h"
#include "variation/named_instances.h"

#include <utility>
#include <vector>

namespace qm {

// Both lookups below scan this table from the start, so the order of rows does not affect the
// result as long as texts and enum values are unique. The texts are compared exactly and must
// match the spelling in the file. A new key needs a row here, a matching kKeyFontInfoCount, and a
// case in ProcessFontInfoKey if its value is to be read.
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

// Reverse lookup by enum value. A value without a row, such as kfi_unknown, gives an empty string.
std::u16string GetKeyFontInfoName(TKeyFontInfo key) {
    for (const TKeyDescFontInfo& desc : KeyDescFontInfos) {
        if (desc.Key == key) {
            return std::u16string(desc.KeyValue);
        }
    }
    return {};
}

// The comparison is case-sensitive and takes the name untrimmed: "unitsPerEm" is found,
// "unitsperem" gives kfi_unknown.
TKeyFontInfo FindKeyFontInfoByName(std::u16string_view name) {
    for (const TKeyDescFontInfo& desc : KeyDescFontInfos) {
        if (desc.KeyValue == name) {
            return desc.Key;
        }
    }
    return TKeyFontInfo::kfi_unknown;
}

// Computes the style-map family and style from the font name and the style name of the instance.
// The style name is split into a style-linked part and a rest, and the rest moves into the family.
// If the split gives the rest "Condensed" and the style "Bold Italic" for a font named "Demo", the
// results are "Demo Condensed" and "bold italic".
void DerivedStyleMapNames(const TGlobalMetrics& aGlobal, const TVarInstance& aInstance,
                          std::u16string& aFamily, std::u16string& aStyle) {
    std::u16string rest;
    std::u16string style;
    // The flag tells the split whether the weight class is exactly 700; 699 or 800 do not count.
    SplitStyleFromFontName(Trim(aInstance.fStyleName.DefaultName()), aInstance.fWeightClass == 700, rest,
                           style);
    // The outer Trim removes the joining space when nothing is left over from the style name:
    // "Demo" with an empty rest stays "Demo" and does not become "Demo ".
    aFamily = Trim(Trim(aGlobal.FontName().DefaultName()) + u" " + rest);
    // The results are the four lower-case texts that fontinfo allows for styleMapStyleName, the
    // same ones ProcessFontInfoKey accepts. A style other than these three, an empty one included,
    // counts as regular.
    if (style == u"Italic") {
        aStyle = u"italic";
    } else if (style == u"Bold") {
        aStyle = u"bold";
    } else if (style == u"Bold Italic") {
        aStyle = u"bold italic";
    } else {
        aStyle = u"regular";
    }
}

namespace {

// The bits of openTypeOS2Selection that fontinfo itself gives; 0 (italic), 5 (bold) and 6 (regular)
// follow styleMapStyleName, as ufoLib and ufo2ft read a package.
constexpr uint32_t kFontInfoSelectionBits =
    (1u << 1) | (1u << 2) | (1u << 3) | (1u << 4) | (1u << 7) | (1u << 8) | (1u << 9);

// Makes a tag of exactly four bytes. The four appended spaces guarantee that enough bytes are
// there, even for an empty text: "AB" becomes "AB" and two spaces, "ABCDE" is cut to "ABCD". The
// cut counts UTF-8 bytes, not characters.
TTag VendorTag(const std::u16string& text) {
    std::string bytes = Utf16ToUtf8(text + u"    ");
    return TTag::FromBytes(std::string_view(bytes).substr(0, 4));
}

} // namespace

// Reads the value of one key into the place the font keeps it. fGlobalMetrics, fMetrics,
// fMetricsEx, fMaster and the default instance must be set up before the first call, since they
// are dereferenced without a check. Values are assigned and not merged, so where a key is
// repeated, or two keys share a target, the later call wins.
void TUFOImporter::ProcessFontInfoKey(const TXmlNode& key, const TXmlNode& value) {
    const TKeyFontInfo info = FindKeyFontInfoByName(key.Text());
    // The key is marked before its value is read and whether or not the switch has a case for it.
    // A mark therefore means that the key was met, not that its value was stored. Unknown names
    // all share the one mark of kfi_unknown.
    fProcessedKeys.Include(info);
    TGlobalMetrics& g = *fGlobalMetrics;
    TVarInstance& inst = *fFontContainer->GetDefaultVarInstance();
    TVariationMetrics& m = *fMetrics;
    TMetricsExtended& x = *fMetricsEx;
    // For measures that may be negative or fractional in the file, such as descenders and offsets.
    auto realSigned = [&]() { return ReadIntegerOrReal(value, true); };
    // Turns an array of bit numbers into a mask and keeps its lowest 32 bits. The callers pass 15
    // as the highest bit because their target fields hold 16 bits: the array 0, 3 gives 1 + 8 = 9.
    auto first = [&](int32_t highestBit) { return ReadBitSet128(value, 0, highestBit)[0]; };
    using K = TKeyFontInfo;
    switch (info) {
    // Both keys set the same font name. If a file has both, the one processed last stays.
    case K::kfi_familyName:
    case K::kfi_openTypeNamePreferredFamilyName:
        g.FontName().SetDefaultName(ReadString(value));
        break;
    // As with the family, the plain and the preferred style name end up in one field of the
    // default instance.
    case K::kfi_styleName:
    case K::kfi_openTypeNamePreferredSubfamilyName:
        inst.fStyleName.SetDefaultName(ReadString(value));
        break;
    // Only kept in the importer here, together with the style read in the next case; neither is
    // written to the font in this method.
    case K::kfi_styleMapFamilyName:
        fStyleMapFamily = ReadString(value);
        break;
    case K::kfi_styleMapStyleName: {
        const std::u16string style = ReadString(value);
        static constexpr std::pair<std::u16string_view, std::u16string_view> kStyles[] = {
            {u"regular", u"Regular"},
            {u"italic", u"Italic"},
            {u"bold", u"Bold"},
            {u"bold italic", u"Bold Italic"}};
        // A match sets two forms: "bold italic" gives the name "Bold Italic" and the key "bold
        // italic". A text that equals none of the four, "Bold" with a capital for instance, leaves
        // both fields as they were.
        for (const auto& [text, name] : kStyles) {
            if (style == text) {
                fStyleMapStyle = name;
                fStyleMapStyleKey = text;
            }
        }
        break;
    }
    // Major and minor arrive as separate keys in either order, so each is held in its own field
    // until both can be used.
    case K::kfi_versionMajor:
        fVersionMajor = ReadInteger(value, false);
        break;
    case K::kfi_versionMinor:
        fVersionMinor = ReadInteger(value, false);
        break;
    case K::kfi_copyright:
        g.NameCopyright().SetDefaultName(ReadString(value));
        break;
    case K::kfi_trademark:
        g.NameTrademark().SetDefaultName(ReadString(value));
        break;
    case K::kfi_unitsPerEm:
        g.fUnitsPerEm = ReadIntegerOrReal(value, false);
        break;
    // This is the general descender, held in the importer. It is distinct from the hhea value in
    // x.fDescender and the OS/2 typographic value in m.f_hdsc, which have keys of their own; the
    // ascender below is treated the same way.
    case K::kfi_descender:
        fDescender = realSigned();
        break;
    case K::kfi_xHeight:
        m.f_xhgt = realSigned();
        break;
    case K::kfi_capHeight:
        m.f_cpht = realSigned();
        break;
    case K::kfi_ascender:
        fAscender = realSigned();
        break;
    case K::kfi_italicAngle:
        // The angle keeps its fraction (-12.5 stays -12.5), as every UFO reader keeps it.
        x.fItalicAngle = ReadNumber(value);
        break;
    // The note belongs to the master, unlike the names above it.
    case K::kfi_note:
        fMaster->SetNote(ReadString(value));
        break;
    case K::kfi_openTypeGaspRangeRecords:
        // The records have to be read before UpdateMetrics runs, because that call brings the
        // metrics in line with the gasp ranges of the font.
        ReadDictArray<TDictGaspRangeRecords>(value);
        fFontContainer->GaspRanges()->UpdateMetrics(m);
        break;
    case K::kfi_openTypeHeadCreated:
        g.fCreated = DateTimeToLongDateTime(ReadDateTime(value));
        // Fontinfo has no key for the modification time, so the creation time serves for both.
        g.fModified = g.fCreated;
        break;
    case K::kfi_openTypeHeadLowestRecPPEM:
        g.fLowestRecPPEM = ReadIntegerOrReal(value, false);
        break;
    case K::kfi_openTypeHeadFlags:
        g.fFlags = static_cast<int32_t>(first(15));
        break;
    case K::kfi_openTypeHheaAscender:
        x.fAscender = realSigned();
        break;
    case K::kfi_openTypeHheaDescender:
        x.fDescender = realSigned();
        break;
    case K::kfi_openTypeHheaLineGap:
        x.fLineGap = realSigned();
        break;
    // Rise and run are read as integers, while the caret offset below also accepts a fraction.
    case K::kfi_openTypeHheaCaretSlopeRise:
        m.f_hcrs = ReadInteger(value, true);
        break;
    case K::kfi_openTypeHheaCaretSlopeRun:
        m.f_hcrn = ReadInteger(value, true);
        break;
    case K::kfi_openTypeHheaCaretOffset:
        m.f_hcof = realSigned();
        break;
    case K::kfi_openTypeNameDesigner:
        g.NameDesigner().SetDefaultName(ReadString(value));
        break;
    case K::kfi_openTypeNameDesignerURL:
        g.NameDesignerURL().SetDefaultName(ReadString(value));
        break;
    case K::kfi_openTypeNameManufacturer:
        g.NameVendor().SetDefaultName(ReadString(value));
        break;
    case K::kfi_openTypeNameManufacturerURL:
        g.NameVendorURL().SetDefaultName(ReadString(value));
        break;
    case K::kfi_openTypeNameLicense:
        g.NameLicense().SetDefaultName(ReadString(value));
        break;
    case K::kfi_openTypeNameLicenseURL:
        g.NameLicenseURL().SetDefaultName(ReadString(value));
        break;
    case K::kfi_openTypeNameVersion:
        inst.fNameVersion.SetDefaultName(ReadString(value));
        break;
    case K::kfi_openTypeNameUniqueID:
        inst.fNameUniqueFontID.SetDefaultName(ReadString(value));
        break;
    case K::kfi_openTypeNameDescription:
        g.NameDescription().SetDefaultName(ReadString(value));
        break;
    case K::kfi_openTypeNameCompatibleFullName:
        inst.fNameCompatibleFull.SetDefaultName(ReadString(value));
        break;
    case K::kfi_openTypeNameSampleText:
        g.NameSample().SetDefaultName(ReadString(value));
        break;
    case K::kfi_openTypeNameWWSFamilyName:
        inst.fNameWWSFamily.SetDefaultName(ReadString(value));
        break;
    case K::kfi_openTypeNameWWSSubfamilyName:
        inst.fNameWWSSubfamily.SetDefaultName(ReadString(value));
        break;
    case K::kfi_openTypeNameRecords:
        ReadDictArray<TDictNameRecords>(value);
        break;
    case K::kfi_openTypeOS2WidthClass:
        // The width class must lie in 1 to 9. It is read with its sign, so that a negative number
        // comes before the range check as well; the weight class below is handled alike with 1 to
        // 1000.
        inst.fWidthClass = CheckIntegerRange(ReadInteger(value, true), 1, 9);
        break;
    case K::kfi_openTypeOS2WeightClass:
        inst.fWeightClass = CheckIntegerRange(ReadInteger(value, true), 1, 1000);
        break;
    case K::kfi_openTypeOS2Selection:
        // Bits outside the mask are dropped: the array 0, 7 gives 129 and leaves 128. The
        // assignment replaces the whole field, so the italic, bold and regular bits have to be set
        // after this key has been processed, or they are lost.
        inst.fSelection = first(15) & kFontInfoSelectionBits;
        break;
    case K::kfi_openTypeOS2VendorID:
        g.fVendID = VendorTag(ReadString(value));
        break;
    case K::kfi_openTypeOS2Panose: {
        std::vector<int32_t> v;
        // The loop below reads v[0] to v[9], so it relies on the requested length of ten.
        ReadIntegerList(value, v, 10);
        TPanose& p = inst.fPanose;
        // The order of the pointers is the order of the ten PANOSE digits in the array; moving one
        // would put the digits into the wrong fields.
        uint8_t* fields[] = {&p.FamilyType,      &p.SerifStyle, &p.Weight,     &p.Proportion, &p.Contrast,
                             &p.StrokeVariation, &p.ArmStyle,   &p.Letterform, &p.Midline,    &p.XHeight};
        for (int i = 0; i < 10; ++i) {
            *fields[i] = static_cast<uint8_t>(v[i] & 0xFF);
        }
        break;
    }
    case K::kfi_openTypeOS2FamilyClass: {
        std::vector<int32_t> v;
        ReadIntegerList(value, v, 2);
        // The class goes into the high byte and the subclass into the low byte: 8 and 2 give 8 *
        // 256 + 2 = 2050.
        inst.fFamilyClass = v[0] * 256 + v[1];
        break;
    }
    case K::kfi_openTypeOS2UnicodeRanges: {
        // Each word holds 32 consecutive bits, so bit 33 ends up as bit 1 of the second word, the
        // value 2 in fUnicodeRange2.
        const std::array<uint32_t, 4> words = ReadBitSet128(value, 0, 127);
        g.fUnicodeRange1 = words[0];
        g.fUnicodeRange2 = words[1];
        g.fUnicodeRange3 = words[2];
        g.fUnicodeRange4 = words[3];
        break;
    }
    case K::kfi_openTypeOS2CodePageRanges: {
        // Code pages have 64 bits, so the highest number is 63 and only the first two words are
        // taken.
        const std::array<uint32_t, 4> words = ReadBitSet128(value, 0, 63);
        g.fCodePageRange1 = words[0];
        g.fCodePageRange2 = words[1];
        break;
    }
    case K::kfi_openTypeOS2TypoAscender:
        m.f_hasc = realSigned();
        break;
    case K::kfi_openTypeOS2TypoDescender:
        m.f_hdsc = realSigned();
        break;
    case K::kfi_openTypeOS2TypoLineGap:
        m.f_hlgp = realSigned();
        break;
    case K::kfi_openTypeOS2WinAscent:
        m.f_hcla = realSigned();
        break;
    case K::kfi_openTypeOS2WinDescent:
        // Fontinfo gives the Windows descent as a positive distance below the baseline, while the
        // metrics keep it as a signed height: 250 is stored as -250. The typographic and hhea
        // descenders carry their minus sign in the file already and are stored as read.
        m.f_hcld = -realSigned();
        break;
    case K::kfi_openTypeOS2Type:
        // The embedding permissions are an array of bit numbers too: the array 3 gives the value
        // 8.
        g.fFontEmbedding = static_cast<int32_t>(first(15));
        break;
    // The eight subscript and superscript values, like the strikeout values after them, are stored
    // with the sign they have in the file.
    case K::kfi_openTypeOS2SubscriptXSize:
        m.f_sbxs = realSigned();
        break;
    case K::kfi_openTypeOS2SubscriptYSize:
        m.f_sbys = realSigned();
        break;
    case K::kfi_openTypeOS2SubscriptXOffset:
        m.f_sbxo = realSigned();
        break;
    case K::kfi_openTypeOS2SubscriptYOffset:
        m.f_sbyo = realSigned();
        break;
    case K::kfi_openTypeOS2SuperscriptXSize:
        m.f_spxs = realSigned();
        break;
    case K::kfi_openTypeOS2SuperscriptYSize:
        m.f_spys = realSigned();
        break;
    case K::kfi_openTypeOS2SuperscriptXOffset:
        m.f_spxo = realSigned();
        break;
    case K::kfi_openTypeOS2SuperscriptYOffset:
        m.f_spyo = realSigned();
        break;
    case K::kfi_openTypeOS2StrikeoutSize:
        m.f_strs = realSigned();
        break;
    case K::kfi_openTypeOS2StrikeoutPosition:
        m.f_stro = realSigned();
        break;
    case K::kfi_openTypeVheaVertTypoAscender:
        m.f_vasc = realSigned();
        break;
    case K::kfi_openTypeVheaVertTypoDescender:
        m.f_vdsc = realSigned();
        break;
    case K::kfi_openTypeVheaVertTypoLineGap:
        m.f_vlgp = realSigned();
        break;
    case K::kfi_openTypeVheaCaretSlopeRise:
        // Rise and run of the vertical caret stay in the importer, unlike their horizontal
        // counterparts, which go directly into the metrics. The vertical caret offset does go
        // there.
        fVheaCaretSlopeRise = ReadInteger(value, true);
        break;
    case K::kfi_openTypeVheaCaretSlopeRun:
        fVheaCaretSlopeRun = ReadInteger(value, true);
        break;
    case K::kfi_openTypeVheaCaretOffset:
        m.f_vcof = realSigned();
        break;
    case K::kfi_postscriptFontName:
        // Taken as it stands in the file; nothing here checks it against the character set of
        // PostScript names.
        inst.fNamePostScript.SetDefaultName(ReadString(value));
        break;
    case K::kfi_postscriptUnderlineThickness:
        m.f_unds = realSigned();
        break;
    case K::kfi_postscriptUnderlinePosition:
        m.f_undo = realSigned();
        break;
    // Keys that arrive here remain marked in fProcessedKeys, so a table row without a case is
    // recorded as met although its value has no effect.
    default:
        // The year, the PostScript hinting and Macintosh keys, guidelines and unknown keys are not
        // read, so their values are not checked either.
        break;
    }
}

} // namespace qm
