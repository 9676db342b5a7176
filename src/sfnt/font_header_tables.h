#pragma once
// The fixed-size global tables: the font header ('head'), the horizontal and vertical headers ('hhea',
// 'vhea') and the maximum profile ('maxp'). Each reads and writes its fields in file order, is filled
// on export from the font's global metrics, a master's metrics and the values calculated over all
// glyphs, and hands its values back to the font's metrics on import.
//
// A table that ends early reads its missing fields as 0, with a warning (table_fields.h). Metric values
// that do not fit their 16-bit fields on export are saturated with a warning; bit fields (flags) keep
// their low bits.
//
// Byte forms (big-endian, offsets from the table start):
//   head (54): version, fontRevision (Fixed), checkSumAdjustment, magicNumber (uint32), flags,
//              unitsPerEm (uint16), created, modified (int64), xMin, yMin, xMax, yMax (int16),
//              macStyle, lowestRecPPEM (uint16), fontDirectionHint, indexToLocFormat,
//              glyphDataFormat (int16).
//   hhea, vhea (36): version (Fixed), ascender, descender, lineGap (int16), advanceMax (uint16),
//              minLeading/TopSideBearing, minTrailing/BottomSideBearing, maxExtent, caretSlopeRise,
//              caretSlopeRun, caretOffset, four reserved values, metricDataFormat (int16),
//              numberOfLongMetrics (uint16).
//   maxp: version (Fixed), numGlyphs (uint16); version 0.5 ends there (6 bytes), version 1.0 has the
//              thirteen uint16 counts from maxPoints to maxComponentDepth (32 bytes).

#include "fontdata/records/font_data_types.h"
#include "fontdata/records/table_base.h"
#include "fontdata/streams/font_record_layout.h"

#include <cstdint>
#include <string_view>

namespace qm {

class TStream;
class TGlobalMetrics;
class TVarInstance;
class TVariationMetrics;
class TMetricsExtended;
struct TCalculatedProperties;

class TTableHead : public TFontTable {
    QM_CLASS(TTableHead, TFontTable, .LogTagName = u"TTableHead")
public:
    // The tag of the table the class reads and writes.
    static constexpr TTag kTableTag = Tag("head");
    static constexpr uint32_t kMagicNumber = 0x5F0F3CF5;

    // Raises FontException "Creating Fonttable %s with tag %s" for any tag but "head". Version and
    // revision 1.0, flags 3, 2048 units per em, direction hint 2, lowest recommended size 7, created
    // and modified now (UTC).
    explicit TTableHead(const TTag& aTableTag);

    // The 54 bytes as they stand; nothing is checked (the importer checks the magic number).
    void LoadFromStream(TStream& aStream) override;
    // SetFixedValues, then the 54 bytes; checkSumAdjustment as held (the exporter patches it).
    void SaveToStream(TStream& aStream) override;
    // Version 1.0, the magic number, direction hint 2 and glyph data format 0.
    void SetFixedValues();

    // Revision, units per em, dates, lowest recommended size (at least 7) and flags from the global
    // metrics; macStyle from the instance's fsSelection; the box from the calculated properties, rounded
    // and clamped to 16 bits. indexToLocFormat is left to the exporter.
    void MetricsExport(const TGlobalMetrics& aGlobalMetrics, const TVarInstance& aVarInstance,
                       const TCalculatedProperties& aCalculatedProperties);
    void GlobalMetricsImport(TGlobalMetrics& aGlobalMetrics) const;

    const TFixedRec& FontRevision() const { return fFontRevision; }
    void SetFontRevision(const TFixedRec& aValue) { fFontRevision = aValue; }
    uint32_t CheckSumAdjustment() const { return fCheckSumAdjustment; }
    void SetCheckSumAdjustment(uint32_t aValue) { fCheckSumAdjustment = aValue; }
    uint16_t Flags() const { return fFlags; }
    void SetFlags(uint16_t aValue) { fFlags = aValue; }
    uint16_t UnitsPerEm() const { return fUnitsPerEm; }
    uint32_t MagicNumber() const { return fMagicNumber; }

    // The table's byte layout (below the class).
    struct TFields;

    int64_t Created = 0;
    int64_t Modified = 0;
    uint16_t MacStyle = 0;
    uint16_t LowestRecPPEM = 7;
    int16_t IndexToLocFormat = 0;

private:
    TFixedRec fVersion;
    TFixedRec fFontRevision;
    uint32_t fCheckSumAdjustment = 0;
    uint32_t fMagicNumber = kMagicNumber;
    uint16_t fFlags = 3;
    int16_t fGlyphDataFormat = 0;
    int16_t fFontDirectionHint = 2;
    uint16_t fUnitsPerEm = 2048;
    int16_t xMin = 0;
    int16_t yMin = 0;
    int16_t xMax = 0;
    int16_t yMax = 0;
};

struct TTableHead::TFields {
    static constexpr TRecordLayout Layout{
        TRecordField{u"version", &TTableHead::fVersion},
        TRecordField{u"fontRevision", &TTableHead::fFontRevision},
        TRecordField{u"checkSumAdjustment", &TTableHead::fCheckSumAdjustment},
        TRecordField{u"magicNumber", &TTableHead::fMagicNumber},
        TRecordField{u"flags", &TTableHead::fFlags},
        TRecordField{u"unitsPerEm", &TTableHead::fUnitsPerEm},
        TRecordField{u"created", &TTableHead::Created},
        TRecordField{u"modified", &TTableHead::Modified},
        TRecordField{u"xMin", &TTableHead::xMin},
        TRecordField{u"yMin", &TTableHead::yMin},
        TRecordField{u"xMax", &TTableHead::xMax},
        TRecordField{u"yMax", &TTableHead::yMax},
        TRecordField{u"macStyle", &TTableHead::MacStyle},
        TRecordField{u"lowestRecPPEM", &TTableHead::LowestRecPPEM},
        TRecordField{u"fontDirectionHint", &TTableHead::fFontDirectionHint},
        TRecordField{u"indexToLocFormat", &TTableHead::IndexToLocFormat},
        TRecordField{u"glyphDataFormat", &TTableHead::fGlyphDataFormat},
    };
    static_assert(Layout.Size == 54);
};

// The fields that hhea and vhea share, in file order, declared once for both tables; each table's own
// field names stand in its layout, so that a table that ends early is reported in its own words.
struct TMetricsHeaderFields {
    TFixedRec Version;
    int16_t Ascender = 0;
    int16_t Descender = 0;
    int16_t LineGap = 0;
    uint16_t AdvanceMax = 0;
    int16_t MinLeading = 0;
    int16_t MinTrailing = 0;
    int16_t MaxExtent = 0;
    int16_t CaretSlopeRise = 0;
    int16_t CaretSlopeRun = 0;
    int16_t CaretOffset = 0;
    int16_t Reserved1 = 0;
    int16_t Reserved2 = 0;
    int16_t Reserved3 = 0;
    int16_t Reserved4 = 0;
    int16_t MetricDataFormat = 0;
    uint16_t NumberOfLongMetrics = 0;
};

struct TMetricsHeaderNames {
    std::u16string_view Version, Ascender, Descender, LineGap, AdvanceMax, MinLeading, MinTrailing, MaxExtent,
        NumberOfLongMetrics;
};

constexpr auto MetricsHeaderLayout(const TMetricsHeaderNames& aNames) {
    return TRecordLayout{
        TRecordField{aNames.Version, &TMetricsHeaderFields::Version},
        TRecordField{aNames.Ascender, &TMetricsHeaderFields::Ascender},
        TRecordField{aNames.Descender, &TMetricsHeaderFields::Descender},
        TRecordField{aNames.LineGap, &TMetricsHeaderFields::LineGap},
        TRecordField{aNames.AdvanceMax, &TMetricsHeaderFields::AdvanceMax},
        TRecordField{aNames.MinLeading, &TMetricsHeaderFields::MinLeading},
        TRecordField{aNames.MinTrailing, &TMetricsHeaderFields::MinTrailing},
        TRecordField{aNames.MaxExtent, &TMetricsHeaderFields::MaxExtent},
        TRecordField{std::u16string_view(u"caretSlopeRise"), &TMetricsHeaderFields::CaretSlopeRise},
        TRecordField{std::u16string_view(u"caretSlopeRun"), &TMetricsHeaderFields::CaretSlopeRun},
        TRecordField{std::u16string_view(u"caretOffset"), &TMetricsHeaderFields::CaretOffset},
        TRecordField{std::u16string_view(u"reserved"), &TMetricsHeaderFields::Reserved1},
        TRecordField{std::u16string_view(u"reserved"), &TMetricsHeaderFields::Reserved2},
        TRecordField{std::u16string_view(u"reserved"), &TMetricsHeaderFields::Reserved3},
        TRecordField{std::u16string_view(u"reserved"), &TMetricsHeaderFields::Reserved4},
        TRecordField{std::u16string_view(u"metricDataFormat"), &TMetricsHeaderFields::MetricDataFormat},
        TRecordField{aNames.NumberOfLongMetrics, &TMetricsHeaderFields::NumberOfLongMetrics},
    };
}

inline constexpr auto kHheaLayout =
    MetricsHeaderLayout({u"version", u"ascender", u"descender", u"lineGap", u"advanceWidthMax",
                         u"minLeftSideBearing", u"minRightSideBearing", u"xMaxExtent", u"numberOfHMetrics"});
inline constexpr auto kVheaLayout = MetricsHeaderLayout(
    {u"version", u"vertTypoAscender", u"vertTypoDescender", u"vertTypoLineGap", u"advanceHeightMax",
     u"minTopSideBearing", u"minBottomSideBearing", u"yMaxExtent", u"numOfLongVerMetrics"});
static_assert(kHheaLayout.Size == 36 && kVheaLayout.Size == 36);

class TTableHhea : public TFontTable {
    QM_CLASS(TTableHhea, TFontTable, .LogTagName = u"TTableHhea")
public:
    // The tag of the table the class reads and writes.
    static constexpr TTag kTableTag = Tag("hhea");
    // Raises FontException "Creating Fonttable %s with tag %s" for any tag but "hhea".
    explicit TTableHhea(const TTag& aTableTag);

    // The 36 bytes; version and reserved values are kept as read and written back as held.
    void LoadFromStream(TStream& StreamData) override;
    void SaveToStream(TStream& StreamData) override;

    // Version 1.0; ascender, descender and line gap from the extended metrics; the extremes from the
    // calculated properties; the caret from the variation metrics; reserved values and the
    // metric data format 0; the count as given.
    void MetricsExport(const TGlobalMetrics& aGlobalMetrics, const TVariationMetrics& aVariationMetrics,
                       const TMetricsExtended& aMetricsExtended,
                       const TCalculatedProperties& aCalculatedProperties, uint16_t aNumberOfHMetrics);
    void VariationMetricsImport(TVariationMetrics& aMetrics, TMetricsExtended& aMetricsExtended) const;

    const TFixedRec& Version() const { return fVersion; }

    int16_t CaretSlopeRise = 1;
    int16_t CaretSlopeRun = 0;
    int16_t CaretOffset = 0;
    int16_t Ascender = 1854;
    int16_t Descender = -434;
    int16_t LineGap = 67;
    uint16_t AdvanceWidthMax = 0;
    int16_t MinLeftSideBearing = 0;
    int16_t MinRightSideBearing = 0;
    int16_t xMaxExtent = 0;
    uint16_t NumberOfHMetrics = 0;

private:
    TFixedRec fVersion;
    int16_t FReserved1 = 0;
    int16_t FReserved2 = 0;
    int16_t FReserved3 = 0;
    int16_t FReserved4 = 0;
    int16_t FMetricDataFormat = 0;
};

class TTableVhea : public TFontTable {
    QM_CLASS(TTableVhea, TFontTable, .LogTagName = u"TTableVhea")
public:
    // The tag of the table the class reads and writes.
    static constexpr TTag kTableTag = Tag("vhea");
    // Raises FontException "Creating Fonttable %s with tag %s" for any tag but "vhea". Version 1.1.
    explicit TTableVhea(const TTag& aTableTag);

    void LoadFromStream(TStream& aStream) override;
    void SaveToStream(TStream& aStream) override;

    // The typographic values from the variation metrics, the extremes from the calculated properties,
    // the caret from the variation metrics; version, reserved values, metric data format and
    // NumOfLongVerMetrics stay as they are.
    void MetricsExport(const TVariationMetrics& aVariationMetrics,
                       const TCalculatedProperties& aCalculatedProperties);
    void VariationMetricsImport(TVariationMetrics& aMetrics) const;

    const TFixedRec& TableVersionNumber() const { return FTableVersionNumber; }
    int16_t Reserved1() const { return FReserved1; }
    int16_t Reserved2() const { return FReserved2; }
    int16_t Reserved3() const { return FReserved3; }
    int16_t Reserved4() const { return FReserved4; }
    int16_t MetricDataFormat() const { return FMetricDataFormat; }

    uint16_t NumOfLongVerMetrics = 0;

private:
    TFixedRec FTableVersionNumber;
    int16_t FReserved1 = 0;
    int16_t FReserved2 = 0;
    int16_t FReserved3 = 0;
    int16_t FReserved4 = 0;
    int16_t FMetricDataFormat = 0;
    int16_t CaretSlopeRise = 1;
    int16_t CaretSlopeRun = 0;
    int16_t CaretOffset = 0;
    int16_t VertTypoAscender = 1854;
    int16_t VertTypoDescender = -434;
    int16_t VertTypoLineGap = 67;
    uint16_t advanceHeightMax = 0;
    int16_t minTopSideBearing = 0;
    int16_t minBottomSideBearing = 0;
    int16_t yMaxExtent = 0;
};

class TTableMaxp : public TFontTable {
    QM_CLASS(TTableMaxp, TFontTable, .LogTagName = u"TTableMaxp")
public:
    // The tag of the table the class reads and writes.
    static constexpr TTag kTableTag = Tag("maxp");
    static constexpr int32_t kVersion05 = 0x00005000;
    static constexpr int32_t kVersion10 = 0x00010000;

    // Raises FontException "Creating Fonttable %s with tag %s" for any tag but "maxp". Version 1.0,
    // all counts 0.
    explicit TTableMaxp(const TTag& aTableTag);

    // Version and numGlyphs; version 1 also the thirteen counts, version 0 sets them to 0, any other
    // version leaves them and warns "Unknown maxp table version (%d,%d)". The table is then held as
    // version 1.0, so a 0.5 table is written back as a 32-byte 1.0 table with zero counts.
    void LoadFromStream(TStream& aStream) override;
    // Version and numGlyphs; version 0.5 ends there; 1.0 adds the counts; any other version raises
    // FontException "Unknown maxp table version (%d,%d)" after the six bytes.
    void SaveToStream(TStream& aStream) override;

    // Version 0.5 when aAsCFF, else 1.0; the counts from the calculated properties and, with hinting,
    // the global metrics (maxZones 1 unless it is 1 or 2). Counts beyond 16 bits saturate with a warning.
    void ExportData(const TGlobalMetrics& aGlobalMetrics, const TCalculatedProperties& aCalculatedProperties,
                    int32_t aGlyphCount, bool aAsCFF, bool aIncludeHinting);
    // The seven hinting counts into the global metrics.
    void GlobalMetricsImport(TGlobalMetrics& aGlobalMetrics) const;
    using TFontTable::Assign;
    // The version and all fourteen values of another maxp table.
    void Assign(const TTableMaxp& aTable);

    const TFixedRec& Version() const { return fVersion; }
    uint16_t NumGlyphs() const { return fNumGlyphs; }

    // The table's byte layout (below the class).
    struct TFields;

    uint16_t maxPoints = 0;
    uint16_t maxContours = 0;
    uint16_t maxCompositePoints = 0;
    uint16_t maxCompositeContours = 0;
    uint16_t maxZones = 0;
    uint16_t maxTwilightPoints = 0;
    uint16_t maxStorage = 0;
    uint16_t maxFunctionDefs = 0;
    uint16_t maxInstructionDefs = 0;
    uint16_t maxStackElements = 0;
    uint16_t maxSizeOfInstructions = 0;
    uint16_t maxComponentElements = 0;
    uint16_t maxComponentDepth = 0;

private:
    TFixedRec fVersion;
    uint16_t fNumGlyphs = 0;
};

struct TTableMaxp::TFields {
    // Version 0.5, of fonts with CFF outlines.
    static constexpr TRecordLayout Version05{
        TRecordField{u"version", &TTableMaxp::fVersion},
        TRecordField{u"numGlyphs", &TTableMaxp::fNumGlyphs},
    };
    static_assert(Version05.Size == 6);
    // What version 1.0 adds.
    static constexpr TRecordLayout Version10Tail{
        TRecordField{u"maxPoints", &TTableMaxp::maxPoints},
        TRecordField{u"maxContours", &TTableMaxp::maxContours},
        TRecordField{u"maxCompositePoints", &TTableMaxp::maxCompositePoints},
        TRecordField{u"maxCompositeContours", &TTableMaxp::maxCompositeContours},
        TRecordField{u"maxZones", &TTableMaxp::maxZones},
        TRecordField{u"maxTwilightPoints", &TTableMaxp::maxTwilightPoints},
        TRecordField{u"maxStorage", &TTableMaxp::maxStorage},
        TRecordField{u"maxFunctionDefs", &TTableMaxp::maxFunctionDefs},
        TRecordField{u"maxInstructionDefs", &TTableMaxp::maxInstructionDefs},
        TRecordField{u"maxStackElements", &TTableMaxp::maxStackElements},
        TRecordField{u"maxSizeOfInstructions", &TTableMaxp::maxSizeOfInstructions},
        TRecordField{u"maxComponentElements", &TTableMaxp::maxComponentElements},
        TRecordField{u"maxComponentDepth", &TTableMaxp::maxComponentDepth},
    };
    static_assert(Version10Tail.Size == 26);
};

} // namespace qm
