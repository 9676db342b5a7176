#include "sfnt/font_header_tables.h"

#include "fontdata/records/font_properties.h"
#include "fontdata/streams/font_streams.h"
#include "fontdata/records/global_metrics.h"
#include "rtl/datetime.h"
#include "rtl/streams.h"
#include "sfnt/table_fields.h"
#include "variation/base_layers.h"
#include "variation/named_instances.h"

namespace qm {

namespace {

constexpr TFixedRec kFixedOne{0, 1};

// The fields that hhea and vhea share, in file order: the table's own field names stand in the
// warnings of a table that ends early.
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
    int16_t Reserved[4] = {0, 0, 0, 0};
    int16_t MetricDataFormat = 0;
    uint16_t NumberOfLongMetrics = 0;
};

struct TMetricsHeaderNames {
    const char16_t* Table;
    const char16_t* Ascender;
    const char16_t* Descender;
    const char16_t* LineGap;
    const char16_t* AdvanceMax;
    const char16_t* MinLeading;
    const char16_t* MinTrailing;
    const char16_t* MaxExtent;
    const char16_t* NumberOfLongMetrics;
};

constexpr TMetricsHeaderNames kHheaNames{u"hhea",
                                         u"ascender",
                                         u"descender",
                                         u"lineGap",
                                         u"advanceWidthMax",
                                         u"minLeftSideBearing",
                                         u"minRightSideBearing",
                                         u"xMaxExtent",
                                         u"numberOfHMetrics"};
constexpr TMetricsHeaderNames kVheaNames{u"vhea",
                                         u"vertTypoAscender",
                                         u"vertTypoDescender",
                                         u"vertTypoLineGap",
                                         u"advanceHeightMax",
                                         u"minTopSideBearing",
                                         u"minBottomSideBearing",
                                         u"yMaxExtent",
                                         u"numOfLongVerMetrics"};

TMetricsHeaderFields ReadMetricsHeader(TStream& aStream, const TMetricsHeaderNames& aNames) {
    TTableFieldReader r(aStream, aNames.Table);
    TMetricsHeaderFields f;
    f.Version = r.Fixed(u"version");
    f.Ascender = r.I16(aNames.Ascender);
    f.Descender = r.I16(aNames.Descender);
    f.LineGap = r.I16(aNames.LineGap);
    f.AdvanceMax = r.U16(aNames.AdvanceMax);
    f.MinLeading = r.I16(aNames.MinLeading);
    f.MinTrailing = r.I16(aNames.MinTrailing);
    f.MaxExtent = r.I16(aNames.MaxExtent);
    f.CaretSlopeRise = r.I16(u"caretSlopeRise");
    f.CaretSlopeRun = r.I16(u"caretSlopeRun");
    f.CaretOffset = r.I16(u"caretOffset");
    for (int16_t& reserved : f.Reserved) {
        reserved = r.I16(u"reserved");
    }
    f.MetricDataFormat = r.I16(u"metricDataFormat");
    f.NumberOfLongMetrics = r.U16(aNames.NumberOfLongMetrics);
    return f;
}

void WriteMetricsHeader(TStream& aStream, const TMetricsHeaderFields& f) {
    uint8_t b[36];
    fds_detail::StoreBE<4>(b, static_cast<uint32_t>(f.Version.AsFixed()));
    const uint16_t words[16] = {
        static_cast<uint16_t>(f.Ascender),         static_cast<uint16_t>(f.Descender),
        static_cast<uint16_t>(f.LineGap),          f.AdvanceMax,
        static_cast<uint16_t>(f.MinLeading),       static_cast<uint16_t>(f.MinTrailing),
        static_cast<uint16_t>(f.MaxExtent),        static_cast<uint16_t>(f.CaretSlopeRise),
        static_cast<uint16_t>(f.CaretSlopeRun),    static_cast<uint16_t>(f.CaretOffset),
        static_cast<uint16_t>(f.Reserved[0]),      static_cast<uint16_t>(f.Reserved[1]),
        static_cast<uint16_t>(f.Reserved[2]),      static_cast<uint16_t>(f.Reserved[3]),
        static_cast<uint16_t>(f.MetricDataFormat), f.NumberOfLongMetrics};
    for (int i = 0; i < 16; ++i) {
        fds_detail::StoreBE<2>(b + 4 + 2 * i, words[i]);
    }
    aStream.WriteBuffer(b, sizeof(b));
}

// The current time as a LONGDATETIME in UTC.
int64_t NowAsLongDateTime() {
    return DateTimeToLongDateTime(LocalTimeToUniversal(Now()));
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// TTableHead

TTableHead::TTableHead(const TTag& aTableTag)
    : TFontTable(aTableTag), fVersion(kFixedOne), fFontRevision(kFixedOne) {
    CheckTableTag(aTableTag, Tag("head"), StaticClass().ClassName());
    Created = NowAsLongDateTime();
    Modified = Created;
}

void TTableHead::LoadFromStream(TStream& aStream) {
    TTableFieldReader r(aStream, u"head");
    fVersion = r.Fixed(u"version");
    fFontRevision = r.Fixed(u"fontRevision");
    fCheckSumAdjustment = r.U32(u"checkSumAdjustment");
    fMagicNumber = r.U32(u"magicNumber");
    fFlags = r.U16(u"flags");
    fUnitsPerEm = r.U16(u"unitsPerEm");
    Created = r.I64(u"created");
    Modified = r.I64(u"modified");
    xMin = r.I16(u"xMin");
    yMin = r.I16(u"yMin");
    xMax = r.I16(u"xMax");
    yMax = r.I16(u"yMax");
    MacStyle = r.U16(u"macStyle");
    LowestRecPPEM = r.U16(u"lowestRecPPEM");
    fFontDirectionHint = r.I16(u"fontDirectionHint");
    IndexToLocFormat = r.I16(u"indexToLocFormat");
    fGlyphDataFormat = r.I16(u"glyphDataFormat");
}

void TTableHead::SetFixedValues() {
    fVersion = kFixedOne;
    fMagicNumber = kMagicNumber;
    fFontDirectionHint = 2;
    fGlyphDataFormat = 0;
}

void TTableHead::SaveToStream(TStream& aStream) {
    SetFixedValues();
    uint8_t b[54];
    fds_detail::StoreBE<4>(b + 0, static_cast<uint32_t>(fVersion.AsFixed()));
    fds_detail::StoreBE<4>(b + 4, static_cast<uint32_t>(fFontRevision.AsFixed()));
    fds_detail::StoreBE<4>(b + 8, fCheckSumAdjustment);
    fds_detail::StoreBE<4>(b + 12, fMagicNumber);
    fds_detail::StoreBE<2>(b + 16, fFlags);
    fds_detail::StoreBE<2>(b + 18, fUnitsPerEm);
    fds_detail::StoreBE<8>(b + 20, static_cast<uint64_t>(Created));
    fds_detail::StoreBE<8>(b + 28, static_cast<uint64_t>(Modified));
    fds_detail::StoreBE<2>(b + 36, static_cast<uint16_t>(xMin));
    fds_detail::StoreBE<2>(b + 38, static_cast<uint16_t>(yMin));
    fds_detail::StoreBE<2>(b + 40, static_cast<uint16_t>(xMax));
    fds_detail::StoreBE<2>(b + 42, static_cast<uint16_t>(yMax));
    fds_detail::StoreBE<2>(b + 44, MacStyle);
    fds_detail::StoreBE<2>(b + 46, LowestRecPPEM);
    fds_detail::StoreBE<2>(b + 48, static_cast<uint16_t>(fFontDirectionHint));
    fds_detail::StoreBE<2>(b + 50, static_cast<uint16_t>(IndexToLocFormat));
    fds_detail::StoreBE<2>(b + 52, static_cast<uint16_t>(fGlyphDataFormat));
    aStream.WriteBuffer(b, sizeof(b));
}

void TTableHead::MetricsExport(const TGlobalMetrics& aGlobalMetrics, const TVarInstance& aVarInstance,
                               const TCalculatedProperties& aCalculatedProperties) {
    fFontRevision = aGlobalMetrics.fFontRevision;
    fUnitsPerEm = static_cast<uint16_t>(aGlobalMetrics.fUnitsPerEm);
    Created = aGlobalMetrics.fCreated;
    Modified = aGlobalMetrics.fModified;
    LowestRecPPEM = static_cast<uint16_t>(aGlobalMetrics.fLowestRecPPEM);
    if (LowestRecPPEM < 7) {
        LowestRecPPEM = 7;
    }
    fFlags = static_cast<uint16_t>(aGlobalMetrics.fFlags);
    // macStyle bits 0 to 3 (bold, italic, underline, outline) follow fsSelection bits 5, 0, 1 and 3.
    const uint32_t selection = aVarInstance.fSelection;
    MacStyle = static_cast<uint16_t>(((selection >> 5) & 1) | (((selection >> 0) & 1) << 1) |
                                     (((selection >> 1) & 1) << 2) | (((selection >> 3) & 1) << 3));
    const TRect box = DoubleRectToRect(aCalculatedProperties.BoundingBoxInfo.BoundingBox);
    xMin = ClampToInt16(box.Left);
    yMin = ClampToInt16(box.Top);
    xMax = ClampToInt16(box.Right);
    yMax = ClampToInt16(box.Bottom);
}

void TTableHead::GlobalMetricsImport(TGlobalMetrics& aGlobalMetrics) const {
    aGlobalMetrics.fFontRevision = fFontRevision;
    aGlobalMetrics.fUnitsPerEm = fUnitsPerEm;
    aGlobalMetrics.fCreated = Created;
    aGlobalMetrics.fModified = Modified;
    aGlobalMetrics.fLowestRecPPEM = LowestRecPPEM;
    aGlobalMetrics.fFlags = fFlags;
}

// ---------------------------------------------------------------------------------------------------
// TTableHhea

TTableHhea::TTableHhea(const TTag& aTableTag) : TFontTable(aTableTag), fVersion(kFixedOne) {
    CheckTableTag(aTableTag, Tag("hhea"), StaticClass().ClassName());
}

void TTableHhea::LoadFromStream(TStream& StreamData) {
    const TMetricsHeaderFields f = ReadMetricsHeader(StreamData, kHheaNames);
    fVersion = f.Version;
    Ascender = f.Ascender;
    Descender = f.Descender;
    LineGap = f.LineGap;
    AdvanceWidthMax = f.AdvanceMax;
    MinLeftSideBearing = f.MinLeading;
    MinRightSideBearing = f.MinTrailing;
    xMaxExtent = f.MaxExtent;
    CaretSlopeRise = f.CaretSlopeRise;
    CaretSlopeRun = f.CaretSlopeRun;
    CaretOffset = f.CaretOffset;
    FReserved1 = f.Reserved[0];
    FReserved2 = f.Reserved[1];
    FReserved3 = f.Reserved[2];
    FReserved4 = f.Reserved[3];
    FMetricDataFormat = f.MetricDataFormat;
    NumberOfHMetrics = f.NumberOfLongMetrics;
}

void TTableHhea::SaveToStream(TStream& StreamData) {
    TMetricsHeaderFields f;
    f.Version = fVersion;
    f.Ascender = Ascender;
    f.Descender = Descender;
    f.LineGap = LineGap;
    f.AdvanceMax = AdvanceWidthMax;
    f.MinLeading = MinLeftSideBearing;
    f.MinTrailing = MinRightSideBearing;
    f.MaxExtent = xMaxExtent;
    f.CaretSlopeRise = CaretSlopeRise;
    f.CaretSlopeRun = CaretSlopeRun;
    f.CaretOffset = CaretOffset;
    f.Reserved[0] = FReserved1;
    f.Reserved[1] = FReserved2;
    f.Reserved[2] = FReserved3;
    f.Reserved[3] = FReserved4;
    f.MetricDataFormat = FMetricDataFormat;
    f.NumberOfLongMetrics = NumberOfHMetrics;
    WriteMetricsHeader(StreamData, f);
}

void TTableHhea::MetricsExport(const TGlobalMetrics& aGlobalMetrics,
                               const TVariationMetrics& aVariationMetrics,
                               const TMetricsExtended& aMetricsExtended,
                               const TCalculatedProperties& aCalculatedProperties,
                               uint16_t aNumberOfHMetrics) {
    // The header's values are the master's, not the font-wide ones.
    (void)aGlobalMetrics;
    fVersion = kFixedOne;
    Ascender = SaturateInt16(aMetricsExtended.fAscender, u"'hhea' ascender");
    Descender = SaturateInt16(aMetricsExtended.fDescender, u"'hhea' descender");
    LineGap = SaturateInt16(aMetricsExtended.fLineGap, u"'hhea' lineGap");
    AdvanceWidthMax = SaturateUInt16(aCalculatedProperties.AdvanceWidthMax, u"'hhea' advanceWidthMax");
    MinLeftSideBearing =
        SaturateInt16(aCalculatedProperties.MinLeftSideBearing, u"'hhea' minLeftSideBearing");
    MinRightSideBearing =
        SaturateInt16(aCalculatedProperties.MinRightSideBearing, u"'hhea' minRightSideBearing");
    xMaxExtent = SaturateInt16(aCalculatedProperties.MaxXExtent, u"'hhea' xMaxExtent");
    CaretSlopeRise = SaturateInt16(aVariationMetrics.f_hcrs, u"'hhea' caretSlopeRise");
    CaretSlopeRun = SaturateInt16(aVariationMetrics.f_hcrn, u"'hhea' caretSlopeRun");
    CaretOffset = SaturateInt16(aVariationMetrics.f_hcof, u"'hhea' caretOffset");
    FReserved1 = FReserved2 = FReserved3 = FReserved4 = 0;
    FMetricDataFormat = 0;
    NumberOfHMetrics = aNumberOfHMetrics;
}

void TTableHhea::VariationMetricsImport(TVariationMetrics& aMetrics,
                                        TMetricsExtended& aMetricsExtended) const {
    aMetricsExtended.fAscender = Ascender;
    aMetricsExtended.fDescender = Descender;
    aMetricsExtended.fLineGap = LineGap;
    aMetrics.f_hcrs = CaretSlopeRise;
    aMetrics.f_hcrn = CaretSlopeRun;
    aMetrics.f_hcof = CaretOffset;
}

// ---------------------------------------------------------------------------------------------------
// TTableVhea

TTableVhea::TTableVhea(const TTag& aTableTag) : TFontTable(aTableTag), FTableVersionNumber{0x1000, 1} {
    CheckTableTag(aTableTag, Tag("vhea"), StaticClass().ClassName());
}

void TTableVhea::LoadFromStream(TStream& aStream) {
    const TMetricsHeaderFields f = ReadMetricsHeader(aStream, kVheaNames);
    FTableVersionNumber = f.Version;
    VertTypoAscender = f.Ascender;
    VertTypoDescender = f.Descender;
    VertTypoLineGap = f.LineGap;
    advanceHeightMax = f.AdvanceMax;
    minTopSideBearing = f.MinLeading;
    minBottomSideBearing = f.MinTrailing;
    yMaxExtent = f.MaxExtent;
    CaretSlopeRise = f.CaretSlopeRise;
    CaretSlopeRun = f.CaretSlopeRun;
    CaretOffset = f.CaretOffset;
    FReserved1 = f.Reserved[0];
    FReserved2 = f.Reserved[1];
    FReserved3 = f.Reserved[2];
    FReserved4 = f.Reserved[3];
    FMetricDataFormat = f.MetricDataFormat;
    NumOfLongVerMetrics = f.NumberOfLongMetrics;
}

void TTableVhea::SaveToStream(TStream& aStream) {
    TMetricsHeaderFields f;
    f.Version = FTableVersionNumber;
    f.Ascender = VertTypoAscender;
    f.Descender = VertTypoDescender;
    f.LineGap = VertTypoLineGap;
    f.AdvanceMax = advanceHeightMax;
    f.MinLeading = minTopSideBearing;
    f.MinTrailing = minBottomSideBearing;
    f.MaxExtent = yMaxExtent;
    f.CaretSlopeRise = CaretSlopeRise;
    f.CaretSlopeRun = CaretSlopeRun;
    f.CaretOffset = CaretOffset;
    f.Reserved[0] = FReserved1;
    f.Reserved[1] = FReserved2;
    f.Reserved[2] = FReserved3;
    f.Reserved[3] = FReserved4;
    f.MetricDataFormat = FMetricDataFormat;
    f.NumberOfLongMetrics = NumOfLongVerMetrics;
    WriteMetricsHeader(aStream, f);
}

void TTableVhea::MetricsExport(const TVariationMetrics& aVariationMetrics,
                               const TCalculatedProperties& aCalculatedProperties) {
    VertTypoAscender = SaturateInt16(aVariationMetrics.f_vasc, u"'vhea' vertTypoAscender");
    VertTypoDescender = SaturateInt16(aVariationMetrics.f_vdsc, u"'vhea' vertTypoDescender");
    VertTypoLineGap = SaturateInt16(aVariationMetrics.f_vlgp, u"'vhea' vertTypoLineGap");
    advanceHeightMax = SaturateUInt16(aCalculatedProperties.AdvanceHeightMax, u"'vhea' advanceHeightMax");
    minTopSideBearing = SaturateInt16(aCalculatedProperties.MinTopSideBearing, u"'vhea' minTopSideBearing");
    minBottomSideBearing =
        SaturateInt16(aCalculatedProperties.MinBottomSideBearing, u"'vhea' minBottomSideBearing");
    yMaxExtent = SaturateInt16(aCalculatedProperties.MaxYExtent, u"'vhea' yMaxExtent");
    CaretSlopeRise = SaturateInt16(aVariationMetrics.f_vcrs, u"'vhea' caretSlopeRise");
    CaretSlopeRun = SaturateInt16(aVariationMetrics.f_vcrn, u"'vhea' caretSlopeRun");
    CaretOffset = SaturateInt16(aVariationMetrics.f_vcof, u"'vhea' caretOffset");
}

void TTableVhea::VariationMetricsImport(TVariationMetrics& aMetrics) const {
    aMetrics.f_vasc = VertTypoAscender;
    aMetrics.f_vdsc = VertTypoDescender;
    aMetrics.f_vlgp = VertTypoLineGap;
    aMetrics.f_vcrs = CaretSlopeRise;
    aMetrics.f_vcrn = CaretSlopeRun;
    aMetrics.f_vcof = CaretOffset;
}

// ---------------------------------------------------------------------------------------------------
// TTableMaxp

TTableMaxp::TTableMaxp(const TTag& aTableTag) : TFontTable(aTableTag), fVersion(kFixedOne) {
    CheckTableTag(aTableTag, Tag("maxp"), StaticClass().ClassName());
}

void TTableMaxp::LoadFromStream(TStream& aStream) {
    TTableFieldReader r(aStream, u"maxp");
    fVersion = r.Fixed(u"version");
    fNumGlyphs = r.U16(u"numGlyphs");
    switch (fVersion.Major) {
    case 0:
        maxPoints = maxContours = maxCompositePoints = maxCompositeContours = 0;
        maxZones = maxTwilightPoints = maxStorage = maxFunctionDefs = maxInstructionDefs = 0;
        maxStackElements = maxSizeOfInstructions = maxComponentElements = maxComponentDepth = 0;
        break;
    case 1:
        maxPoints = r.U16(u"maxPoints");
        maxContours = r.U16(u"maxContours");
        maxCompositePoints = r.U16(u"maxCompositePoints");
        maxCompositeContours = r.U16(u"maxCompositeContours");
        maxZones = r.U16(u"maxZones");
        maxTwilightPoints = r.U16(u"maxTwilightPoints");
        maxStorage = r.U16(u"maxStorage");
        maxFunctionDefs = r.U16(u"maxFunctionDefs");
        maxInstructionDefs = r.U16(u"maxInstructionDefs");
        maxStackElements = r.U16(u"maxStackElements");
        maxSizeOfInstructions = r.U16(u"maxSizeOfInstructions");
        maxComponentElements = r.U16(u"maxComponentElements");
        maxComponentDepth = r.U16(u"maxComponentDepth");
        break;
    default:
        LogFontWarningFmt(u"Unknown maxp table version (%d,%d)",
                          {static_cast<int32_t>(fVersion.Major), static_cast<int32_t>(fVersion.Minor)});
        break;
    }
    fVersion = kFixedOne;
}

void TTableMaxp::SaveToStream(TStream& aStream) {
    WriteInt32BE(aStream, fVersion.AsFixed());
    WriteUInt16BE(aStream, fNumGlyphs);
    if (fVersion.AsFixed() == kVersion05) {
        return;
    }
    if (fVersion.AsFixed() != kVersion10) {
        RaiseFontExceptionFmt(u"Unknown maxp table version (%d,%d)",
                              {static_cast<int32_t>(fVersion.Major), static_cast<int32_t>(fVersion.Minor)});
    }
    const uint16_t counts[13] = {maxPoints,
                                 maxContours,
                                 maxCompositePoints,
                                 maxCompositeContours,
                                 maxZones,
                                 maxTwilightPoints,
                                 maxStorage,
                                 maxFunctionDefs,
                                 maxInstructionDefs,
                                 maxStackElements,
                                 maxSizeOfInstructions,
                                 maxComponentElements,
                                 maxComponentDepth};
    uint8_t b[26];
    for (int i = 0; i < 13; ++i) {
        fds_detail::StoreBE<2>(b + 2 * i, counts[i]);
    }
    aStream.WriteBuffer(b, sizeof(b));
}

void TTableMaxp::ExportData(const TGlobalMetrics& aGlobalMetrics,
                            const TCalculatedProperties& aCalculatedProperties, int32_t aGlyphCount,
                            bool aAsCFF, bool aIncludeHinting) {
    fVersion = TFixedRec::FromFixed(aAsCFF ? kVersion05 : kVersion10);
    fNumGlyphs = SaturateUInt16(aGlyphCount, u"'maxp' numGlyphs");
    maxPoints = SaturateUInt16(aCalculatedProperties.MaxPoints, u"'maxp' maxPoints");
    maxContours = SaturateUInt16(aCalculatedProperties.MaxContours, u"'maxp' maxContours");
    maxCompositePoints =
        SaturateUInt16(aCalculatedProperties.MaxCompositePoints, u"'maxp' maxCompositePoints");
    maxCompositeContours =
        SaturateUInt16(aCalculatedProperties.MaxCompositeContours, u"'maxp' maxCompositeContours");
    if (aIncludeHinting) {
        maxZones = SaturateUInt16(aGlobalMetrics.fMaxZones, u"'maxp' maxZones");
        maxTwilightPoints = SaturateUInt16(aGlobalMetrics.fMaxTwilightPoints, u"'maxp' maxTwilightPoints");
        maxStorage = SaturateUInt16(aGlobalMetrics.fMaxStorage, u"'maxp' maxStorage");
        maxFunctionDefs = SaturateUInt16(aGlobalMetrics.fMaxFunctionDefs, u"'maxp' maxFunctionDefs");
        maxInstructionDefs = SaturateUInt16(aGlobalMetrics.fMaxInstructionDefs, u"'maxp' maxInstructionDefs");
        maxStackElements = SaturateUInt16(aGlobalMetrics.fMaxStackElements, u"'maxp' maxStackElements");
        maxSizeOfInstructions =
            SaturateUInt16(aCalculatedProperties.MaxSizeOfInstructions, u"'maxp' maxSizeOfInstructions");
    } else {
        maxZones = 1;
        maxTwilightPoints = maxStorage = maxFunctionDefs = maxInstructionDefs = 0;
        maxStackElements = maxSizeOfInstructions = 0;
    }
    // The twilight zone is the only other zone there is.
    if (maxZones != 1 && maxZones != 2) {
        maxZones = 1;
    }
    maxComponentElements =
        SaturateUInt16(aCalculatedProperties.MaxComponentElements, u"'maxp' maxComponentElements");
    maxComponentDepth = SaturateUInt16(aCalculatedProperties.MaxComponentDepth, u"'maxp' maxComponentDepth");
}

void TTableMaxp::GlobalMetricsImport(TGlobalMetrics& aGlobalMetrics) const {
    aGlobalMetrics.fMaxZones = maxZones;
    aGlobalMetrics.fMaxTwilightPoints = maxTwilightPoints;
    aGlobalMetrics.fMaxStorage = maxStorage;
    aGlobalMetrics.fMaxFunctionDefs = maxFunctionDefs;
    aGlobalMetrics.fMaxInstructionDefs = maxInstructionDefs;
    aGlobalMetrics.fMaxStackElements = maxStackElements;
    aGlobalMetrics.fMaxSizeOfInstructions = maxSizeOfInstructions;
}

void TTableMaxp::Assign(const TTableMaxp& aTable) {
    fVersion = aTable.fVersion;
    fNumGlyphs = aTable.fNumGlyphs;
    maxPoints = aTable.maxPoints;
    maxContours = aTable.maxContours;
    maxCompositePoints = aTable.maxCompositePoints;
    maxCompositeContours = aTable.maxCompositeContours;
    maxZones = aTable.maxZones;
    maxTwilightPoints = aTable.maxTwilightPoints;
    maxStorage = aTable.maxStorage;
    maxFunctionDefs = aTable.maxFunctionDefs;
    maxInstructionDefs = aTable.maxInstructionDefs;
    maxStackElements = aTable.maxStackElements;
    maxSizeOfInstructions = aTable.maxSizeOfInstructions;
    maxComponentElements = aTable.maxComponentElements;
    maxComponentDepth = aTable.maxComponentDepth;
}

} // namespace qm
