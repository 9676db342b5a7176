/*
 * Moves four font header tables between their byte form, their in-memory fields and the font's
 * metrics. On import, LoadFromStream fills a table's fields and a const import method then copies
 * part of them into the metrics objects. On export, MetricsExport (ExportData for maxp) overwrites
 * fields from the metrics and SaveToStream writes whatever the object then holds, so the export
 * call has to come before the save. The layouts from the header drive both reading and writing,
 * which keeps the two directions in the same field order. hhea and vhea go through one shared
 * record, while head and maxp are read and written in place.
 */
#include "sfnt/font_header_tables.h"

#include "fontdata/records/font_properties.h"
#include "fontdata/records/global_metrics.h"
#include "fontdata/streams/font_streams.h"
#include "rtl/datetime.h"
#include "rtl/streams.h"
#include "sfnt/table_fields.h"
#include "variation/base_layers.h"
#include "variation/named_instances.h"

namespace qm {

namespace {

constexpr TFixedRec kFixedOne{0, 1};

// The current time as a LONGDATETIME in UTC.
int64_t NowAsLongDateTime() {
    // Now() gives local time, so it is shifted to UTC before the conversion. Without that step the
    // stored dates would depend on the time zone of the machine.
    return DateTimeToLongDateTime(LocalTimeToUniversal(Now()));
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// TTableHead

TTableHead::TTableHead(const TTag& aTableTag)
    : TFontTable(aTableTag), fVersion(kFixedOne), fFontRevision(kFixedOne) {
    CheckTableTag(aTableTag, kTableTag, StaticClass().ClassName());
    Created = NowAsLongDateTime();
    // Copied rather than read from the clock again, so a new table has exactly equal dates.
    Modified = Created;
}

// Overwrites every field, including the version and magic number that the constructor set.
// MagicNumber() therefore returns what the file held, and it can only be checked until
// SetFixedValues or SaveToStream puts the constant back.
void TTableHead::LoadFromStream(TStream& aStream) {
    TTableFieldReader(aStream, u"head").Read(TFields::Layout, *this);
}

// Called from SaveToStream, so these four fields are written with the same values whatever was
// loaded. fFontRevision is not among them, since it belongs to the font and not to the format.
void TTableHead::SetFixedValues() {
    fVersion = kFixedOne;
    fMagicNumber = kMagicNumber;
    fFontDirectionHint = 2;
    fGlyphDataFormat = 0;
}

// Saving changes the object as well as the stream: after it, the version, magic number, direction
// hint and glyph data format from a loaded table are gone.
void TTableHead::SaveToStream(TStream& aStream) {
    SetFixedValues();
    TFields::Layout.Write(aStream, *this);
}

void TTableHead::MetricsExport(const TGlobalMetrics& aGlobalMetrics, const TVarInstance& aVarInstance,
                               const TCalculatedProperties& aCalculatedProperties) {
    fFontRevision = aGlobalMetrics.fFontRevision;
    fUnitsPerEm = static_cast<uint16_t>(aGlobalMetrics.fUnitsPerEm);
    Created = aGlobalMetrics.fCreated;
    Modified = aGlobalMetrics.fModified;
    LowestRecPPEM = static_cast<uint16_t>(aGlobalMetrics.fLowestRecPPEM);
    // A lower limit, not a default: 0 or 6 becomes 7, while 9 stays 9.
    if (LowestRecPPEM < 7) {
        LowestRecPPEM = 7;
    }
    fFlags = static_cast<uint16_t>(aGlobalMetrics.fFlags);
    // macStyle bits 0 to 3 (bold, italic, underline, outline) follow fsSelection bits 5, 0, 1 and 3.
    const uint32_t selection = aVarInstance.fSelection;
    // Each term isolates one selection bit and moves it to its macStyle place. For example,
    // selection 0x21 (bits 5 and 0) gives 1 | 2 = 3, bold and italic, and selection 0x40 gives 0
    // because bit 6 has no counterpart here.
    MacStyle = static_cast<uint16_t>(((selection >> 5) & 1) | (((selection >> 0) & 1) << 1) |
                                     (((selection >> 1) & 1) << 2) | (((selection >> 3) & 1) << 3));
    // The rectangle's Top supplies yMin and its Bottom yMax, because font coordinates grow upwards
    // and Top holds the smaller y. Swapping them to match the words would turn the box upside
    // down.
    const TRect box = DoubleRectToRect(aCalculatedProperties.BoundingBoxInfo.BoundingBox);
    xMin = ClampToInt16(box.Left);
    yMin = ClampToInt16(box.Top);
    xMax = ClampToInt16(box.Right);
    yMax = ClampToInt16(box.Bottom);
}

// Leaves out MacStyle and the bounding box, which MetricsExport derives again from the instance's
// selection and the calculated properties. The 16-bit fields widen or keep their size here, so the
// narrowing happens only on export.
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
    CheckTableTag(aTableTag, kTableTag, StaticClass().ClassName());
}

// The layout points at members of TMetricsHeaderFields, so the values pass through a local record
// and are copied out one by one. SaveToStream mirrors this list. A field missing from this copy
// would keep its old value in the table, and one missing from the other would be written as the
// record's default.
void TTableHhea::LoadFromStream(TStream& StreamData) {
    TMetricsHeaderFields f;
    TTableFieldReader(StreamData, u"hhea").Read(kHheaLayout, f);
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
    // Kept so that loading and saving without an export in between reproduces these values.
    // MetricsExport sets them to 0.
    FReserved1 = f.Reserved1;
    FReserved2 = f.Reserved2;
    FReserved3 = f.Reserved3;
    FReserved4 = f.Reserved4;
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
    f.Reserved1 = FReserved1;
    f.Reserved2 = FReserved2;
    f.Reserved3 = FReserved3;
    f.Reserved4 = FReserved4;
    f.MetricDataFormat = FMetricDataFormat;
    f.NumberOfLongMetrics = NumberOfHMetrics;
    kHheaLayout.Write(StreamData, f);
}

void TTableHhea::MetricsExport(const TGlobalMetrics& aGlobalMetrics,
                               const TVariationMetrics& aVariationMetrics,
                               const TMetricsExtended& aMetricsExtended,
                               const TCalculatedProperties& aCalculatedProperties,
                               uint16_t aNumberOfHMetrics) {
    // The header's values are the master's, not the font-wide ones.
    (void)aGlobalMetrics;
    // This method sets every field of the table, so nothing from an earlier load survives it, the
    // version included. The vhea export differs in keeping its version.
    fVersion = kFixedOne;
    // The text names the field in the warning when a value does not fit. An ascender of 40000, for
    // instance, is stored as 32767.
    Ascender = SaturateInt16(aMetricsExtended.fAscender, u"'hhea' ascender");
    Descender = SaturateInt16(aMetricsExtended.fDescender, u"'hhea' descender");
    LineGap = SaturateInt16(aMetricsExtended.fLineGap, u"'hhea' lineGap");
    // Unsigned, unlike its neighbours, so an advance of 40000 is stored unchanged here.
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
    // Readers use this count to find where the full advance and bearing pairs end in 'hmtx', so
    // the caller must pass the number that the 'hmtx' table is written with.
    NumberOfHMetrics = aNumberOfHMetrics;
}

// Hands back only what MetricsExport reads from these two objects. The extremes and
// NumberOfHMetrics are left out, as export takes them from the calculated properties and from its
// caller.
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
    // The version {0x1000, 1} set above is 0x00011000 as a 16.16 value, which is how 'vhea'
    // encodes 1.1: the fraction is 0x1000, not a tenth of 65536.
    CheckTableTag(aTableTag, kTableTag, StaticClass().ClassName());
}

// Uses the same record as hhea. kVheaLayout differs from kHheaLayout only in the field names, so
// the offsets are identical and only the wording of messages changes.
void TTableVhea::LoadFromStream(TStream& aStream) {
    TMetricsHeaderFields f;
    TTableFieldReader(aStream, u"vhea").Read(kVheaLayout, f);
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
    FReserved1 = f.Reserved1;
    FReserved2 = f.Reserved2;
    FReserved3 = f.Reserved3;
    FReserved4 = f.Reserved4;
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
    f.Reserved1 = FReserved1;
    f.Reserved2 = FReserved2;
    f.Reserved3 = FReserved3;
    f.Reserved4 = FReserved4;
    f.MetricDataFormat = FMetricDataFormat;
    f.NumberOfLongMetrics = NumOfLongVerMetrics;
    kVheaLayout.Write(aStream, f);
}

// The long metrics count is not a parameter, unlike in the hhea export. NumOfLongVerMetrics keeps
// its loaded or default value until it is set through the public field, and it has to agree with
// the 'vmtx' table before saving.
void TTableVhea::MetricsExport(const TVariationMetrics& aVariationMetrics,
                               const TCalculatedProperties& aCalculatedProperties) {
    // These three come from the variation metrics, whereas hhea takes its ascender, descender and
    // line gap from the extended metrics.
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

// The exact inverse of the six assignments in MetricsExport that read the variation metrics, so
// values in 16-bit range survive an import followed by an export.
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
    CheckTableTag(aTableTag, kTableTag, StaticClass().ClassName());
}

void TTableMaxp::LoadFromStream(TStream& aStream) {
    TTableFieldReader r(aStream, u"maxp");
    // Both versions start with these six bytes, so they are read first and the version then
    // decides whether more follows.
    r.Read(TFields::Version05, *this);
    // Only the whole part is tested: 0x00005000 has Major 0 and takes the first case. An empty
    // stream lands there too, since its missing version reads as 0.
    switch (fVersion.Major) {
    case 0:
        // The object may hold counts from an earlier load or export, so they are cleared
        // explicitly.
        maxPoints = maxContours = maxCompositePoints = maxCompositeContours = 0;
        maxZones = maxTwilightPoints = maxStorage = maxFunctionDefs = maxInstructionDefs = 0;
        maxStackElements = maxSizeOfInstructions = maxComponentElements = maxComponentDepth = 0;
        break;
    case 1:
        r.Read(TFields::Version10Tail, *this);
        break;
    default:
        LogFontWarningFmt(u"Unknown maxp table version (%d,%d)",
                          {static_cast<int32_t>(fVersion.Major), static_cast<int32_t>(fVersion.Minor)});
        break;
    }
    // Has to follow the switch, which needs the version as read for both its choice and its
    // warning. It also means that a table of unknown version can be saved later without raising.
    fVersion = kFixedOne;
}

void TTableMaxp::SaveToStream(TStream& aStream) {
    // Compares the whole 16.16 value, stricter than the test of Major on loading. The constructor,
    // LoadFromStream and ExportData all leave one of the two accepted versions.
    if (fVersion.AsFixed() != kVersion05 && fVersion.AsFixed() != kVersion10) {
        TFields::Version05.Write(aStream, *this);
        RaiseFontExceptionFmt(u"Unknown maxp table version (%d,%d)",
                              {static_cast<int32_t>(fVersion.Major), static_cast<int32_t>(fVersion.Minor)});
    }
    TFields::Version05.Write(aStream, *this);
    if (fVersion.AsFixed() == kVersion10) {
        TFields::Version10Tail.Write(aStream, *this);
    }
}

void TTableMaxp::ExportData(const TGlobalMetrics& aGlobalMetrics,
                            const TCalculatedProperties& aCalculatedProperties, int32_t aGlyphCount,
                            bool aAsCFF, bool aIncludeHinting) {
    // Decides how much SaveToStream writes. With aAsCFF the counts below are still filled in, but
    // they stay in memory and only the six bytes go out.
    fVersion = TFixedRec::FromFixed(aAsCFF ? kVersion05 : kVersion10);
    // The glyph count arrives as 32 bits: 70000 is stored as 65535, with a warning.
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
        // Taken from the values calculated over the glyphs, unlike the other six hinting counts,
        // so it reflects the glyphs being exported and not the imported fMaxSizeOfInstructions.
        maxSizeOfInstructions =
            SaturateUInt16(aCalculatedProperties.MaxSizeOfInstructions, u"'maxp' maxSizeOfInstructions");
    } else {
        // Without hinting there is no twilight zone, which leaves one zone. The value counts zones
        // and so is 1, not 0.
        maxZones = 1;
        maxTwilightPoints = maxStorage = maxFunctionDefs = maxInstructionDefs = 0;
        maxStackElements = maxSizeOfInstructions = 0;
    }
    // The twilight zone is the only other zone there is.
    if (maxZones != 1 && maxZones != 2) {
        // Reached, for example, after importing a version 0.5 table: loading sets maxZones to 0,
        // GlobalMetricsImport passes that on, and an export with hinting brings it back here as 0.
        maxZones = 1;
    }
    // Outside the hinting branch because these describe how composite glyphs are built, which
    // matters with or without instructions.
    maxComponentElements =
        SaturateUInt16(aCalculatedProperties.MaxComponentElements, u"'maxp' maxComponentElements");
    maxComponentDepth = SaturateUInt16(aCalculatedProperties.MaxComponentDepth, u"'maxp' maxComponentDepth");
}

// Leaves out the glyph count and the outline and component maxima, which ExportData gets from its
// argument and the calculated properties.
void TTableMaxp::GlobalMetricsImport(TGlobalMetrics& aGlobalMetrics) const {
    aGlobalMetrics.fMaxZones = maxZones;
    aGlobalMetrics.fMaxTwilightPoints = maxTwilightPoints;
    aGlobalMetrics.fMaxStorage = maxStorage;
    aGlobalMetrics.fMaxFunctionDefs = maxFunctionDefs;
    aGlobalMetrics.fMaxInstructionDefs = maxInstructionDefs;
    aGlobalMetrics.fMaxStackElements = maxStackElements;
    aGlobalMetrics.fMaxSizeOfInstructions = maxSizeOfInstructions;
}

// Copies member by member, so a count added to the class must be added here too. The version is
// copied as well, so the copy is saved in the same form, 6 or 32 bytes, as its source.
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
