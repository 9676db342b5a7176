/*
 * Moves the 'OS/2' table between its byte form, this object's fields and the font's global
 * metrics, master metrics and instance records. Reading and writing follow the version number held
 * in fVersion, which decides how many of the field groups in TFields take part. The import methods
 * hand out what a load left in the fields, and ExportData fills them from the same records in the
 * other direction. ExportData replaces the version and most fields, so KeepAsRead and RaiseVersion
 * have an effect on the written table only when they run after it, and in that order, since
 * KeepAsRead also replaces the version.
 */
#include "sfnt/os2_table.h"

#include "fontdata/records/font_properties.h"
#include "fontdata/records/general_font_info.h"
#include "fontdata/records/global_metrics.h"
#include "rtl/streams.h"
#include "sfnt/table_fields.h"
#include "variation/base_layers.h"
#include "variation/named_instances.h"

namespace qm {

namespace {

// The bit of fsSelection that says the typographic metrics are the line metrics.
constexpr uint16_t kUseTypoMetrics = 1u << 7;

} // namespace

TTableOS_2::TTableOS_2(const TTag& TheTableTag) : TFontTable(TheTableTag) {
    CheckTableTag(TheTableTag, kTableTag, StaticClass().ClassName());
}

// The field groups are cumulative and lie one after another in the stream, so the tests run in
// ascending order: version 3 reads 78 + 8 + 10 = 96 bytes. A version above 5 reads the same 100
// bytes as version 5 and keeps its number.
void TTableOS_2::LoadFromStream(TStream& StreamData) {
    TTableFieldReader r(StreamData, u"OS/2");
    // This read also sets fVersion, which the tests below depend on.
    r.Read(TFields::Version0, *this);
    // A table cut off before this field reads it as 0 and so ends up at 400 too.
    if (usWeightClass == 0 || usWeightClass > 1000) {
        LogFontWarningFmt(u"'OS/2' usWeightClass %d lies outside 1 to 1000; read as 400",
                          {static_cast<int32_t>(usWeightClass)});
        usWeightClass = 400;
    }
    if (fVersion >= 1) {
        r.Read(TFields::Version1Tail, *this);
    } else {
        // Fields the version lacks are reset explicitly, because the object may hold constructor
        // defaults (ulCodePageRange1 starts at 1) or values of an earlier load.
        ulCodePageRange1 = ulCodePageRange2 = 0;
    }
    if (fVersion >= 2) {
        r.Read(TFields::Version2Tail, *this);
    } else {
        sxHeight = sCapHeight = 0;
        usDefaultChar = usBreakChar = usMaxContext = 0;
    }
    if (fVersion >= 5) {
        r.Read(TFields::Version5Tail, *this);
    } else {
        usLowerPointSize = 0;
        usUpperPointSize = 65535;
    }
}

void TTableOS_2::RaiseVersion(uint16_t aVersion, int16_t aXHeight, int16_t aCapHeight) {
    if (fVersion == 0 || aVersion <= fVersion) {
        return;
    }
    // Going from 1 to 5 runs both blocks; going from 3 to 5 runs only the second and keeps the
    // heights already held; going from 2 to 4 changes just the number.
    if (fVersion < 2 && aVersion >= 2) {
        // The values the OpenType specification gives a table that gains these fields.
        sxHeight = aXHeight;
        sCapHeight = aCapHeight;
        usDefaultChar = 0;
        usBreakChar = 32;
    }
    if (fVersion < 5 && aVersion >= 5) {
        usLowerPointSize = 0;
        usUpperPointSize = 65535;
    }
    // Set last, since both tests above need the old version.
    fVersion = aVersion;
}

void TTableOS_2::KeepAsRead(const TTableOS_2& aRead) {
    fVersion = aRead.fVersion;
    if (fVersion < 4) {
        // The mask clears 0x380: a selection of 0x00C0 (bits 6 and 7) becomes 0x0040. A later
        // RaiseVersion does not bring the bits back.
        fsSelection &= static_cast<uint16_t>(~(7u << 7));
    }
    usDefaultChar = aRead.usDefaultChar;
    usLowerPointSize = aRead.usLowerPointSize;
    usUpperPointSize = aRead.usUpperPointSize;
}

// Values held for a later version are left out without notice: a symbol font exported as version 1
// has sxHeight set, yet only 86 bytes are written.
void TTableOS_2::SaveToStream(TStream& StreamData) {
    TFields::Version0.Write(StreamData, *this);
    if (fVersion >= 1) {
        TFields::Version1Tail.Write(StreamData, *this);
    }
    if (fVersion >= 2) {
        TFields::Version2Tail.Write(StreamData, *this);
    }
    if (fVersion >= 5) {
        TFields::Version5Tail.Write(StreamData, *this);
    }
}

void TTableOS_2::ExportData(const TGlobalMetrics& aGlobalMetrics, const TVariationMetrics& aVariationMetrics,
                            const TVarInstance& aVarInstance,
                            const TCalculatedProperties& aCalculatedProperties, bool aIsSymbol) {
    // Version 1 is the lowest that stores the code page ranges, where AddGeneralFontInfo looks for
    // the symbol bit.
    fVersion = aIsSymbol ? 1 : 4;
    xAvgCharWidth = SaturateInt16(aCalculatedProperties.AvgCharWidth, u"'OS/2' xAvgCharWidth");
    usWeightClass = SaturateUInt16(aVarInstance.fWeightClass, u"'OS/2' usWeightClass");
    usWidthClass = SaturateUInt16(aVarInstance.fWidthClass, u"'OS/2' usWidthClass");
    sFamilyClass = SaturateInt16(aVarInstance.fFamilyClass, u"'OS/2' sFamilyClass");
    panose = aVarInstance.fPanose;
    // A bit field: its bits are kept as they are.
    fsType = static_cast<uint16_t>(aGlobalMetrics.fFontEmbedding);
    const TVariationMetrics& m = aVariationMetrics;
    ySubscriptXSize = SaturateInt16(m.f_sbxs, u"'OS/2' ySubscriptXSize");
    ySubscriptYSize = SaturateInt16(m.f_sbys, u"'OS/2' ySubscriptYSize");
    ySubscriptXOffset = SaturateInt16(m.f_sbxo, u"'OS/2' ySubscriptXOffset");
    ySubscriptYOffset = SaturateInt16(m.f_sbyo, u"'OS/2' ySubscriptYOffset");
    ySuperscriptXSize = SaturateInt16(m.f_spxs, u"'OS/2' ySuperscriptXSize");
    ySuperscriptYSize = SaturateInt16(m.f_spys, u"'OS/2' ySuperscriptYSize");
    ySuperscriptXOffset = SaturateInt16(m.f_spxo, u"'OS/2' ySuperscriptXOffset");
    ySuperscriptYOffset = SaturateInt16(m.f_spyo, u"'OS/2' ySuperscriptYOffset");
    yStrikeoutSize = SaturateInt16(m.f_strs, u"'OS/2' yStrikeoutSize");
    yStrikeoutPosition = SaturateInt16(m.f_stro, u"'OS/2' yStrikeoutPosition");
    ulUnicodeRange1 = aGlobalMetrics.fUnicodeRange1;
    ulUnicodeRange2 = aGlobalMetrics.fUnicodeRange2;
    ulUnicodeRange3 = aGlobalMetrics.fUnicodeRange3;
    ulUnicodeRange4 = aGlobalMetrics.fUnicodeRange4;
    ulCodePageRange1 = aGlobalMetrics.fCodePageRange1;
    ulCodePageRange2 = aGlobalMetrics.fCodePageRange2;
    achVendID = aGlobalMetrics.fVendID;
    fsSelection = static_cast<uint16_t>(aVarInstance.fSelection);
    // The global flag decides bit 7, whatever the instance's selection holds there, since
    // VarInstanceImport copies the selection whole. With the flag set 64 becomes 192; with it
    // clear 192 becomes 64.
    fsSelection = aGlobalMetrics.fUseTypoMetrics ? (fsSelection | kUseTypoMetrics)
                                                 : static_cast<uint16_t>(fsSelection & ~kUseTypoMetrics);
    // Characters above U+FFFF don't fit these fields; a last character of U+1F600 is stored as
    // 65535.
    usFirstCharIndex = ClampToUInt16(aCalculatedProperties.FirstCharacter);
    usLastCharIndex = ClampToUInt16(aCalculatedProperties.LastCharacter);
    sTypoAscender = SaturateInt16(m.f_hasc, u"'OS/2' sTypoAscender");
    sTypoDescender = SaturateInt16(m.f_hdsc, u"'OS/2' sTypoDescender");
    sTypoLineGap = SaturateInt16(m.f_hlgp, u"'OS/2' sTypoLineGap");
    usWinAscent = SaturateUInt16(m.f_hcla, u"'OS/2' usWinAscent");
    // The master holds the descent as a negative height and the table as a positive distance: -434
    // is stored as 434. Widening to 64 bits first keeps the negation from overflowing.
    usWinDescent = SaturateUInt16(-static_cast<int64_t>(m.f_hcld), u"'OS/2' usWinDescent");
    sxHeight = SaturateInt16(m.f_xhgt, u"'OS/2' sxHeight");
    sCapHeight = SaturateInt16(m.f_cpht, u"'OS/2' sCapHeight");
    usDefaultChar = 0;
    usBreakChar = SaturateUInt16(aCalculatedProperties.BreakChar, u"'OS/2' usBreakChar");
    // Clears any value set earlier, so the computed context length has to be assigned after this
    // call.
    usMaxContext = 0;
}

void TTableOS_2::GlobalMetricsImport(TGlobalMetrics& aGlobalMetrics) const {
    aGlobalMetrics.fFontEmbedding = fsType;
    aGlobalMetrics.fCodePageRange1 = ulCodePageRange1;
    aGlobalMetrics.fCodePageRange2 = ulCodePageRange2;
    aGlobalMetrics.fUnicodeRange1 = ulUnicodeRange1;
    aGlobalMetrics.fUnicodeRange2 = ulUnicodeRange2;
    aGlobalMetrics.fUnicodeRange3 = ulUnicodeRange3;
    aGlobalMetrics.fUnicodeRange4 = ulUnicodeRange4;
    aGlobalMetrics.fVendID = achVendID;
    aGlobalMetrics.fUseTypoMetrics = (fsSelection & kUseTypoMetrics) != 0;
}

// Mirrors the metric part of ExportData. After loading a version 0 or 1 table, the x-height and
// cap height arrive as 0.
void TTableOS_2::VariationMetricsImport(TVariationMetrics& aMetrics) const {
    aMetrics.f_hasc = sTypoAscender;
    aMetrics.f_hdsc = sTypoDescender;
    aMetrics.f_hlgp = sTypoLineGap;
    aMetrics.f_hcla = usWinAscent;
    // Back to the master's sign: 434 becomes -434.
    aMetrics.f_hcld = -static_cast<int32_t>(usWinDescent);
    aMetrics.f_xhgt = sxHeight;
    aMetrics.f_cpht = sCapHeight;
    aMetrics.f_sbxs = ySubscriptXSize;
    aMetrics.f_sbys = ySubscriptYSize;
    aMetrics.f_sbxo = ySubscriptXOffset;
    aMetrics.f_sbyo = ySubscriptYOffset;
    aMetrics.f_spxs = ySuperscriptXSize;
    aMetrics.f_spys = ySuperscriptYSize;
    aMetrics.f_spxo = ySuperscriptXOffset;
    aMetrics.f_spyo = ySuperscriptYOffset;
    aMetrics.f_strs = yStrikeoutSize;
    aMetrics.f_stro = yStrikeoutPosition;
}

void TTableOS_2::VarInstanceImport(TVarInstance& aVarInstance) const {
    aVarInstance.fWidthClass = usWidthClass;
    aVarInstance.fWeightClass = usWeightClass;
    aVarInstance.fPanose = panose;
    aVarInstance.fFamilyClass = sFamilyClass;
    aVarInstance.fSelection = fsSelection;
}

void TTableOS_2::AddGeneralFontInfo(TGeneralFontInfoItem& aGeneralFontInfoItem) const {
    aGeneralFontInfoItem.Weight = usWeightClass;
    aGeneralFontInfoItem.FontSelection = fsSelection;
    // Bits 6 and 0 are tested independently, so a selection of 32 reports neither regular nor
    // italic.
    aGeneralFontInfoItem.IsRegular = (fsSelection & (1u << 6)) != 0;
    aGeneralFontInfoItem.Italic = (fsSelection & 1u) != 0 ? 1 : 0;
    if (fVersion != 0 && (ulCodePageRange1 & (1u << 31)) != 0) {
        aGeneralFontInfoItem.IsSymbol = true;
    }
}

} // namespace qm
