#pragma once
// The OS/2 and Windows metrics table ('OS/2') in versions 0 to 5. Any version is read and held as read,
// so a font read and written again keeps its version; a table writes exactly the fields of the version it
// holds, and grows only when asked to (RaiseVersion). On export it is filled from the font's global
// metrics, the default instance and a master's metrics; on import it hands its values back to them,
// and it gives the light font-information readers a font's weight, style and symbol flags.
//
// Byte form (big-endian; a field is present from the version given):
//    0 version, xAvgCharWidth, usWeightClass, usWidthClass, fsType, the four subscript, four
//      superscript and two strikeout values, sFamilyClass, panose (10 bytes), ulUnicodeRange1..4,
//      achVendID, fsSelection, usFirstCharIndex, usLastCharIndex, sTypoAscender, sTypoDescender,
//      sTypoLineGap, usWinAscent, usWinDescent                                    (78 bytes, version 0)
//   78 ulCodePageRange1, ulCodePageRange2                                          (86 bytes, version 1)
//   86 sxHeight, sCapHeight, usDefaultChar, usBreakChar, usMaxContext      (96 bytes, versions 2 to 4)
//   96 usLowerOpticalPointSize, usUpperOpticalPointSize                        (100 bytes, version 5+)
//
// A table shorter than its version's fields reads the missing ones as 0, with a warning. Metric values
// that do not fit their 16-bit fields on export saturate with a warning; fsType and fsSelection are
// bit fields and keep their low bits.

#include "fontdata/records/font_data_types.h"
#include "fontdata/records/table_base.h"
#include "fontdata/streams/font_record_layout.h"
#include "fontdata/streams/font_streams.h"

#include <cstdint>

namespace qm {

class TStream;
class TGlobalMetrics;
class TVarInstance;
class TVariationMetrics;
class TGeneralFontInfoItem;
struct TCalculatedProperties;

class TTableOS_2 : public TFontTable {
    QM_CLASS(TTableOS_2, TFontTable, .LogTagName = u"TTableOS_2")
public:
    // The tag of the table the class reads and writes.
    static constexpr TTag kTableTag = Tag("OS/2");
    // Raises FontException "Creating Fonttable %s with tag %s" for any tag but "OS/2".
    explicit TTableOS_2(const TTag& TheTableTag);

    // The fields of the version read, which the table keeps; a weight class of 0 or above 1000 reads as
    // 400. The fields the version lacks hold 0 (the optical sizes 0 and 65535).
    void LoadFromStream(TStream& StreamData) override;
    void SaveToStream(TStream& StreamData) override;

    // Version 1 for a symbol font, else 4; the optical point sizes are left as they are.
    void ExportData(const TGlobalMetrics& aGlobalMetrics, const TVariationMetrics& aVariationMetrics,
                    const TVarInstance& aVarInstance, const TCalculatedProperties& aCalculatedProperties,
                    bool aIsSymbol);
    void GlobalMetricsImport(TGlobalMetrics& aGlobalMetrics) const;
    void VariationMetricsImport(TVariationMetrics& aMetrics) const;
    void VarInstanceImport(TVarInstance& aVarInstance) const;
    // Weight, selection, regular and italic; IsSymbol only set (never cleared), from a version 1 or
    // later table's code page bit 31.
    void AddGeneralFontInfo(TGeneralFontInfoItem& aGeneralFontInfoItem) const;

    uint16_t Version() const { return fVersion; }
    // Grows the table to aVersion when it holds a lower version other than 0 (a version 0 table, which
    // has no code page ranges, stays as it is; the table never shrinks). The fields it gains get the
    // values the OpenType specification gives them: sxHeight and sCapHeight the tops of the 'x' and 'H'
    // glyphs (aXHeight, aCapHeight), usDefaultChar 0, usBreakChar 32 (space), the optical sizes 0 and
    // 65535; usMaxContext keeps the value set, which the exporter computes from GSUB and GPOS.
    void RaiseVersion(uint16_t aVersion, int16_t aXHeight, int16_t aCapHeight);
    // Takes from the table of the font read what a document does not hold: its version (an older one
    // writes none of the fields later versions added and clears the fsSelection bits 7 to 9 that version
    // 4 gave a meaning), usDefaultChar, and version 5's optical point sizes.
    void KeepAsRead(const TTableOS_2& aRead);

    uint16_t usMaxContext = 0;

    // The table's byte layout (below the class).
    struct TFields;

private:
    uint16_t fVersion = 4;
    int16_t xAvgCharWidth = 0;
    uint16_t usWeightClass = 400;
    uint16_t usWidthClass = 5;
    uint16_t fsType = 8;
    int16_t ySubscriptXSize = 1434;
    int16_t ySubscriptYSize = 1331;
    int16_t ySubscriptXOffset = 0;
    int16_t ySubscriptYOffset = 283;
    int16_t ySuperscriptXSize = 1434;
    int16_t ySuperscriptYSize = 1331;
    int16_t ySuperscriptXOffset = 0;
    int16_t ySuperscriptYOffset = 977;
    int16_t yStrikeoutSize = 102;
    int16_t yStrikeoutPosition = 530;
    int16_t sFamilyClass = 0;
    TPanose panose;
    uint32_t ulUnicodeRange1 = 3;
    uint32_t ulUnicodeRange2 = 0;
    uint32_t ulUnicodeRange3 = 0;
    uint32_t ulUnicodeRange4 = 0;
    TTag achVendID = Tag("    ");
    uint16_t fsSelection = 64;
    uint16_t usFirstCharIndex = 0;
    uint16_t usLastCharIndex = 0;
    int16_t sTypoAscender = 1491;
    int16_t sTypoDescender = -431;
    int16_t sTypoLineGap = 307;
    uint16_t usLowerPointSize = 0;
    uint16_t usUpperPointSize = 65535;
    uint32_t ulCodePageRange2 = 0;
    uint32_t ulCodePageRange1 = 1;
    int16_t sCapHeight = 0;
    int16_t sxHeight = 0;
    uint16_t usDefaultChar = 0;
    uint16_t usBreakChar = 0;
    uint16_t usWinAscent = 1854;
    uint16_t usWinDescent = 434;
};

struct TTableOS_2::TFields {
    static constexpr TRecordLayout Version0{
        TRecordField{u"version", &TTableOS_2::fVersion},
        TRecordField{u"xAvgCharWidth", &TTableOS_2::xAvgCharWidth},
        TRecordField{u"usWeightClass", &TTableOS_2::usWeightClass},
        TRecordField{u"usWidthClass", &TTableOS_2::usWidthClass},
        TRecordField{u"fsType", &TTableOS_2::fsType},
        TRecordField{u"ySubscriptXSize", &TTableOS_2::ySubscriptXSize},
        TRecordField{u"ySubscriptYSize", &TTableOS_2::ySubscriptYSize},
        TRecordField{u"ySubscriptXOffset", &TTableOS_2::ySubscriptXOffset},
        TRecordField{u"ySubscriptYOffset", &TTableOS_2::ySubscriptYOffset},
        TRecordField{u"ySuperscriptXSize", &TTableOS_2::ySuperscriptXSize},
        TRecordField{u"ySuperscriptYSize", &TTableOS_2::ySuperscriptYSize},
        TRecordField{u"ySuperscriptXOffset", &TTableOS_2::ySuperscriptXOffset},
        TRecordField{u"ySuperscriptYOffset", &TTableOS_2::ySuperscriptYOffset},
        TRecordField{u"yStrikeoutSize", &TTableOS_2::yStrikeoutSize},
        TRecordField{u"yStrikeoutPosition", &TTableOS_2::yStrikeoutPosition},
        TRecordField{u"sFamilyClass", &TTableOS_2::sFamilyClass},
        TRecordField{u"panose", &TTableOS_2::panose},
        TRecordField{u"ulUnicodeRange1", &TTableOS_2::ulUnicodeRange1},
        TRecordField{u"ulUnicodeRange2", &TTableOS_2::ulUnicodeRange2},
        TRecordField{u"ulUnicodeRange3", &TTableOS_2::ulUnicodeRange3},
        TRecordField{u"ulUnicodeRange4", &TTableOS_2::ulUnicodeRange4},
        TRecordField{u"achVendID", &TTableOS_2::achVendID},
        TRecordField{u"fsSelection", &TTableOS_2::fsSelection},
        TRecordField{u"usFirstCharIndex", &TTableOS_2::usFirstCharIndex},
        TRecordField{u"usLastCharIndex", &TTableOS_2::usLastCharIndex},
        TRecordField{u"sTypoAscender", &TTableOS_2::sTypoAscender},
        TRecordField{u"sTypoDescender", &TTableOS_2::sTypoDescender},
        TRecordField{u"sTypoLineGap", &TTableOS_2::sTypoLineGap},
        TRecordField{u"usWinAscent", &TTableOS_2::usWinAscent},
        TRecordField{u"usWinDescent", &TTableOS_2::usWinDescent},
    };
    static_assert(Version0.Size == 78);
    static constexpr TRecordLayout Version1Tail{
        TRecordField{u"ulCodePageRange1", &TTableOS_2::ulCodePageRange1},
        TRecordField{u"ulCodePageRange2", &TTableOS_2::ulCodePageRange2},
    };
    static_assert(Version1Tail.Size == 8);
    static constexpr TRecordLayout Version2Tail{
        TRecordField{u"sxHeight", &TTableOS_2::sxHeight},
        TRecordField{u"sCapHeight", &TTableOS_2::sCapHeight},
        TRecordField{u"usDefaultChar", &TTableOS_2::usDefaultChar},
        TRecordField{u"usBreakChar", &TTableOS_2::usBreakChar},
        TRecordField{u"usMaxContext", &TTableOS_2::usMaxContext},
    };
    static_assert(Version2Tail.Size == 10);
    static constexpr TRecordLayout Version5Tail{
        TRecordField{u"usLowerOpticalPointSize", &TTableOS_2::usLowerPointSize},
        TRecordField{u"usUpperOpticalPointSize", &TTableOS_2::usUpperPointSize},
    };
    static_assert(Version5Tail.Size == 4);
};

} // namespace qm
