// The shared enumerations (value counts and the ordinals streams store), the checked ordinal conversion,
// and the initialisers and accessors of the shared records.

#include "fontdata/kinds/bezier_curves.h"
#include "fontdata/kinds/color_tag_type.h"
#include "fontdata/kinds/font_data_enums.h"
#include "fontdata/kinds/font_kinds.h"
#include "fontdata/kinds/glyph_command_options.h"
#include "fontdata/kinds/glyph_drawing.h"
#include "fontdata/kinds/issue_kinds.h"
#include "fontdata/kinds/layer_kinds.h"
#include "fontdata/kinds/model_changes.h"
#include "fontdata/kinds/outline_overlaps.h"
#include "fontdata/kinds/selection_modes.h"
#include "fontdata/kinds/state_flags.h"
#include "fontdata/kinds/view_states.h"
#include "fontdata/records/font_data_types.h"
#include "fontdata/records/font_properties.h"
#include "fontdata/records/glyph_metrics.h"
#include "fontdata/records/line_double.h"
#include "fontdata/records/table_records.h"
#include "fontdata/unicode/open_type_joining_types.h"
#include "foundation/settings_enums.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

using namespace qm;

namespace QM_UNITY_ID {
namespace {

// Casting to a 32-bit integer gives enumerations of any underlying type one form that compares and
// prints as a number.
template <class E> int32_t RecOrd(E value) {
    return static_cast<int32_t>(value);
}

// Holds three independent statements about one enumeration: the count typed into the test, the
// count of its traits and the ordinal of its last value. They agree when the values run from 0
// without a gap at the end.
struct RecEnumCase {
    const char* name;
    int32_t expectedCount;
    int32_t count;     // TEnumTraits<E>::Count
    int32_t lastValue; // ordinal of the last declared value
};

// Stringizes the type for the failure message and takes the count and the last ordinal from the
// type itself, so a row names the enumeration once.
#define REC_ENUM(E, expected, Last)                                                                          \
    { #E, expected, TEnumTraits < E> ::Count, RecOrd(E::Last) }

} // namespace

// Adding or removing a value means changing the number here on purpose. Before doing so, check
// whether the ordinals are stored, since a value put in the middle shifts those behind it.
TEST(Records, EveryEnumerationHasItsValuesInOrder) {
    const RecEnumCase cases[] = {
        REC_ENUM(TActiveForm, 3, tafGlyph),
        REC_ENUM(TGlyphMode, 67, GM_DUMMY),
        REC_ENUM(TFontInvalidateEvent, 10, ieCaption),
        REC_ENUM(TGlyphContainerState, 18, gsGeneric),
        REC_ENUM(TCompatibilityOption, 5, copAllConnections),
        REC_ENUM(TDeleteRange, 3, drAll),
        REC_ENUM(TTagType, 3, ttIndex),
        REC_ENUM(TSelectionTarget, 6, stVisibleLayers),
        REC_ENUM(TAutoMetricsOption, 4, amoFixedHeight),
        REC_ENUM(TInsertGlyphOperation, 3, igoByUnicode),
        REC_ENUM(TInsertGlyphTarget, 4, igtAfter),
        REC_ENUM(TExpressionTarget, 4, etReset),
        REC_ENUM(TFontPropertyType, 7, fptPanose),
        REC_ENUM(TUniversalFontProperty, 106, ufpInstanceLast),
        REC_ENUM(TCalcProperty, 3, cpMetricsAdditional),
        REC_ENUM(TGlyphProperty, 11, gpAH),
        REC_ENUM(TRangeAction, 4, raGenerate),
        REC_ENUM(TKerningEditMode, 2, kemAdvanced),
        REC_ENUM(TMSIOperation, 3, opExclusion),
        REC_ENUM(TGlyphOpenTypeType, 6, gotAuto),
        REC_ENUM(TLayerCompatibilityIssue, 6, lciOutlineGlyphMismatch),
        REC_ENUM(TLayerCompatibilityIssueExtended, 6, lciAnchors),
        REC_ENUM(TGuideLineStyle, 7, glsCompSelectedPoint),
        REC_ENUM(TModelChange, 9, mcElementSelection),
        REC_ENUM(TUpdateStatus, 3, usUpdatingValues),
        REC_ENUM(TAnchorFlag, 4, afWasInherited),
        REC_ENUM(THasOverlap, 3, hoNo),
        REC_ENUM(TMetricsOrigin, 5, moSuffixBase),
        REC_ENUM(TGlyphDrawMode, 6, gdmColorSBIX),
        REC_ENUM(TGlyphOutlineMode, 4, gomFMX_OpenContours),
        REC_ENUM(TOpenContourMode, 3, ocmExclude),
        REC_ENUM(TLayerType, 4, ltInterpolated),
        REC_ENUM(TOpenTypeJoiningTypes, 7, OTJTTransparent),
        REC_ENUM(TGlyphMemberFormStyle, 7, gmfsUVS),
        REC_ENUM(TOffsetFormat, 2, ofuint32),
        REC_ENUM(TSupportedThemes, 3, fvtDream),
        REC_ENUM(TGlyphCaptionType, 5, gctCharacter),
        REC_ENUM(TFontDataType, 13, fdtPostScriptMM),
        REC_ENUM(TGlyphSortBy, 6, gsbGlyphReorderIndex),
        REC_ENUM(TGlyphGridState, 1, gsOpenEditWindows),
        REC_ENUM(TGuideType, 4, gtDiagonalPoints),
        REC_ENUM(TFontSubfamilyStyle, 5, fsfsBoldItalic),
        REC_ENUM(TPasteDestination, 5, pdNewGlyphsAndIgnoreMatching),
        REC_ENUM(TGlyphPropertyFlag, 13, gpReservedLast),
        REC_ENUM(TMetricsPropertyFlag, 7, mpORG),
        REC_ENUM(TCharacterPropertyFlag, 4, cpfAdd),
        REC_ENUM(TBitmapPositionType, 2, bptContours),
        REC_ENUM(TBitmapPositionOrigin, 9, bpoRightBottom),
        REC_ENUM(TCompleteCompositesAction, 4, ccCompositeData),
        REC_ENUM(TOrderAction, 6, oaDown),
        REC_ENUM(TAlignAction, 6, aaAlignBottom),
        REC_ENUM(TDistributeAction, 2, daVertically),
        REC_ENUM(TCornerKind, 9, ckRightBottom),
        REC_ENUM(TWorkingPoint, 11, wpControlPoint),
        REC_ENUM(TCoverageKind, 4, ckBoth),
        REC_ENUM(TUserSelector, 4, usRotateAndSkew),
        REC_ENUM(TPointSelectionMode, 3, psmRotateAndSkew),
        REC_ENUM(TContourSelectionMode, 2, csmRotateAndSkew),
        REC_ENUM(TElementSelectionMode, 5, smColorSVG),
        REC_ENUM(TLayerChange, 2, lcNext),
        REC_ENUM(TTransformAction, 6, taComplete),
        REC_ENUM(TGlyphType, 4, gtHybrid),
        REC_ENUM(TBezierCurve, 2, bcCubicCFF),
        REC_ENUM(TPreferredBezierCurve, 4, pbcCubicCFF),
        REC_ENUM(TOutlineState, 1, osRecursiveCheck),
        REC_ENUM(TValidationDetailType, 4, dtCoordinate),
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.count, c.expectedCount) << c.name;
        // Ordinals start at 0, so the last one is the count less one: TGlyphMode has 67 values and
        // GM_DUMMY is 66.
        EXPECT_EQ(c.lastValue, c.expectedCount - 1) << c.name;
    }
}

#undef REC_ENUM

// Pins single ordinals in the middle of their enumerations. The count test does not notice two
// values that swap places, but stored data would then be read as something else.
TEST(Records, OrdinalsThatStreamsStore) {
    EXPECT_EQ(RecOrd(TTagType::ttCustom), 1);
    EXPECT_EQ(RecOrd(THasOverlap::hoYes), 1);
    EXPECT_EQ(RecOrd(TGlyphOpenTypeType::gotMark), 3);
    EXPECT_EQ(RecOrd(TFontDataType::fdtOpenTypeTTVar), 8);
    EXPECT_EQ(RecOrd(TGlyphPropertyFlag::gpMetrics), 8);
    EXPECT_EQ(RecOrd(TElementSelectionMode::smPoint), 2);
    // The glyph modes other windows test, by the numbers the glyph editor gives them.
    EXPECT_EQ(RecOrd(TGlyphMode::GM_ZoomInStart), 4);
    EXPECT_EQ(RecOrd(TGlyphMode::GM_MovePointsStarted), 17);
    EXPECT_EQ(RecOrd(TGlyphMode::GM_UserDefinedContour), 32);
    EXPECT_EQ(RecOrd(TGlyphMode::GM_Guideline_Last), 49);
    EXPECT_EQ(RecOrd(TGlyphMode::GM_FreehandStart), 53);
    EXPECT_EQ(RecOrd(TGlyphMode::GM_KnifeStart), 57);
    EXPECT_EQ(RecOrd(TGlyphMode::GM_PaintBucket), 63);
    EXPECT_EQ(RecOrd(TGlyphMode::GM_TextToolStarted), 65);
    // Sets: bit n is the value of ordinal n.
    EXPECT_EQ((TModelChanges{TModelChange::mcAny, TModelChange::mcElementSelection}).ToMask(), 0x101u);
    EXPECT_EQ((TGlyphContainerStates{TGlyphContainerState::gsGeneric}).ToMask(), 1u << 17);
}

// The ordinal arrives as 64 bits and must be checked before it is narrowed. Cut to a byte, 256
// would pass as 0 and 258 as 2; cut to 32 bits, 1 << 40 would pass as 0.
TEST(Records, TryOrdinalToEnumRefusesOrdinalsTheEnumerationLacks) {
    struct Case {
        int64_t ordinal;
        bool ok;
        THasOverlap value;
    } cases[] = {
        {0, true, THasOverlap::hoUnknown},
        {2, true, THasOverlap::hoNo},
        {3, false, THasOverlap::hoYes},
        {-1, false, THasOverlap::hoYes},
        {256, false, THasOverlap::hoYes},
        {258, false, THasOverlap::hoYes},
        {int64_t{1} << 40, false, THasOverlap::hoYes},
    };
    for (const auto& c : cases) {
        // The start value hoYes is not the result of any accepted case, so it tells a write from
        // an output left alone.
        THasOverlap value = THasOverlap::hoYes;
        EXPECT_EQ(TryOrdinalToEnum(c.ordinal, value), c.ok) << c.ordinal;
        EXPECT_EQ(value, c.value) << c.ordinal << ": refused ordinals leave the value alone";
    }
    TUniversalFontProperty property = TUniversalFontProperty::ufpUndefined;
    // With 106 values the last ordinal is 105, and 106 is the first to be refused.
    EXPECT_TRUE(TryOrdinalToEnum(105, property));
    EXPECT_EQ(property, TUniversalFontProperty::ufpInstanceLast);
    EXPECT_FALSE(TryOrdinalToEnum(106, property));
}

// The setters also record in fMetricsOrigin where a value came from, and Base answers 0 unless
// moSuffixBase is among the origins.
TEST(Records, GlyphMetricsBaseCountsOnlyWhenTakenFromTheSuffix) {
    TGlyphMetrics m;
    m.Suffix = u".sc";
    m.SetBase(25);
    m.Init();
    EXPECT_EQ(m.Suffix, u".sc") << "Init leaves the suffix";
    EXPECT_TRUE(m.fMetricsOrigin.IsEmpty());
    m.SetCap(700);
    // The base set before Init no longer counts, and setting the cap height adds moSuffixCap
    // alone, so the base reads as 0.
    EXPECT_EQ(m.Base(), 0);
    EXPECT_EQ(m.CapHeight(), 700);
    m.SetBase(-10);
    // Setting the base again restores its origin, and a negative value is returned as it is.
    EXPECT_EQ(m.Base(), -10);
    m.SetDefaultX(480);
    EXPECT_EQ(m.xHeight(), 480);
    // Origins accumulate from call to call until Init empties the set: the default x-height joins
    // the two suffix origins and does not replace them.
    EXPECT_EQ(m.fMetricsOrigin, (TMetricsOrigins{TMetricsOrigin::moSuffixCap, TMetricsOrigin::moSuffixBase,
                                                 TMetricsOrigin::moDefaultX}));
}

TEST(Records, OutlineDrawOptionsDefaultsScaleThePenWithTheScreen) {
    // The default mode is shared by the whole process, so the value found here is kept and stored
    // back below.
    const TGlyphOutlineMode saved = DefaultGlyphOutlineMode.load();
    EXPECT_EQ(saved, TGlyphOutlineMode::gomFMX_Winding) << "the initial default";

    TOutlineDrawOptions o;
    // These fields are set to values InitEx would not choose, to show which it resets and which it
    // leaves to the caller: ShowNodes is cleared, the two slant fields survive.
    o.SlantOffset = 12;
    o.SlantAngle = -7.5;
    o.ShowNodes = true;
    o.InitEx(96);
    // The pen is 0.7 × dpi / 96 and at least 1. At 96 dpi 0.7 is raised to 1; at 192 dpi it is 1.4
    // and stays.
    EXPECT_FLOAT_EQ(o.PenWidth, 1.0f) << "0.7 is raised to 1";
    EXPECT_EQ(o.GlyphOutlineMode, TGlyphOutlineMode::gomFMX_Winding);
    EXPECT_EQ(o.OpenContourMode, TOpenContourMode::ocmClose);
    EXPECT_EQ(o.LineColor, 0xFF000000u);
    EXPECT_EQ(o.FillColor, 0xFF000000u);
    EXPECT_EQ(o.NodeColor, 0xFF000000u);
    EXPECT_TRUE(o.FillOutline);
    EXPECT_TRUE(o.DrawLine);
    EXPECT_FALSE(o.ShowNodes);
    EXPECT_FLOAT_EQ(o.StrokeWidth, 10.0f);
    EXPECT_FLOAT_EQ(o.NodeRadiusOn, 2.0f);
    EXPECT_FLOAT_EQ(o.NodeRadiusOff, 1.5f);
    EXPECT_EQ(o.SlantOffset, 12) << "left as it was";
    EXPECT_EQ(o.SlantAngle, -7.5);

    // InitEx copies the shared default at the time of the call. The old mode is stored back right
    // after it and before the checks, yet the record keeps gomFMX_Alternate.
    DefaultGlyphOutlineMode.store(TGlyphOutlineMode::gomFMX_Alternate);
    o.InitEx(192);
    DefaultGlyphOutlineMode.store(saved);
    EXPECT_FLOAT_EQ(o.PenWidth, 1.4f);
    EXPECT_EQ(o.GlyphOutlineMode, TGlyphOutlineMode::gomFMX_Alternate);
}

TEST(Records, CalculatedPropertiesInitKeepsTheCharacterFields) {
    // Fields get values that differ from their reset values, otherwise a field Init skips would go
    // unnoticed.
    TCalculatedProperties p;
    p.MaxPoints = 90;
    p.MaxPointsIndex = 4;
    p.MaxYExtentIndex = 8;
    p.BreakChar = 32;
    p.FirstCharacter = 0x20;
    p.LastCharacterIndex = 300;
    p.BoundingBoxInfo.BoundingBox = DoubleRect(-10, -200, 900, 800);
    p.BoundingBoxInfo.yMaxIndex = 5;
    p.Init();
    EXPECT_EQ(p.MaxPoints, 0);
    // Glyph indexes are reset to -1 and not to 0, because 0 is a valid index and would point at
    // the first glyph.
    EXPECT_EQ(p.MaxPointsIndex, -1);
    EXPECT_EQ(p.MaxYExtentIndex, -1);
    EXPECT_EQ(p.MaxSizeOfInstructionsIndex, -1);
    EXPECT_EQ(p.BreakChar, 0);
    // The first character and the index of the last one survive Init, while BreakChar is cleared.
    // Code that reuses the record has to set the surviving fields itself.
    EXPECT_EQ(p.FirstCharacter, 0x20);
    EXPECT_EQ(p.LastCharacterIndex, 300);
    // The box goes back to its zero rectangle together with the indexes of the glyphs that set its
    // edges, so no edge keeps a source from an earlier calculation.
    EXPECT_EQ(p.BoundingBoxInfo.BoundingBox, TDoubleRect{});
    EXPECT_EQ(p.BoundingBoxInfo.yMaxIndex, -1);
    EXPECT_EQ(p.BoundingBoxInfo.xMinIndex, -1);
}

// The record has one slot for each kind of value, with PropertyType beside them. Init clears the
// slots whatever the type was, so a text left from an earlier change cannot surface under another
// type.
TEST(Records, ChangedFontDataInitClearsEverySlotButKeepsThePanose) {
    TChangedFontData d;
    d.FontProperty = TUniversalFontProperty::ufpInstanceFamilyClassification;
    d.PropertyType = TFontPropertyType::fptRanges;
    d.ValueText = u"x";
    d.ValueBoolean = true;
    d.ValueInteger = -5;
    d.ValueDouble = 2.5;
    d.ValueFixed = TFixedRec::FromFixed(0x18000);
    // The ranges are 64-bit, so a full unsigned mask such as 0xFFFFFFFF fits without turning
    // negative.
    d.ValueRanges = {8, -1, int64_t{0xFFFFFFFF}, 3};
    d.ValuePanose.Weight = 6;
    d.Index = 3;
    d.Init();
    EXPECT_EQ(d.FontProperty, TUniversalFontProperty::ufpUndefined);
    // After Init the type is fptText with an empty text, not a separate state for no value; the
    // property ufpUndefined is what marks the record as unset.
    EXPECT_EQ(d.PropertyType, TFontPropertyType::fptText);
    EXPECT_TRUE(d.ValueText.empty());
    EXPECT_FALSE(d.ValueBoolean);
    EXPECT_EQ(d.ValueInteger, 0);
    EXPECT_EQ(d.ValueDouble, 0.0);
    EXPECT_EQ(d.ValueFixed.AsFixed(), 0);
    EXPECT_EQ(d.ValueRanges, (std::array<int64_t, 4>{0, 0, 0, 0}));
    EXPECT_EQ(d.Index, 0);
    // A caller that reuses the record for another Panose change must overwrite this slot itself,
    // since the old weight 6 is still there.
    EXPECT_EQ(d.ValuePanose.Weight, 6) << "left as it was";
}

TEST(Records, SelectionMetricsInitHasUnitScales) {
    TSelectionMetrics m;
    m.Valid = true;
    m.WorkingPoint = CoordinatePoint(3, 4);
    m.ScaleX = 0.5;
    m.SkewX = 10;
    m.Init();
    EXPECT_FALSE(m.Valid);
    EXPECT_EQ(m.WorkingPoint, TCoordinatePoint{});
    // A scale of 1 leaves sizes as they are, so it is the neutral value; zeroing the record as a
    // whole would turn scaling into a collapse to a point. For the skew the neutral value is 0.
    EXPECT_EQ(m.ScaleX, 1.0);
    EXPECT_EQ(m.ScaleY, 1.0);
    EXPECT_EQ(m.SkewX, 0.0);
}

// The line stores two points, and x1 to y2 are views into them and no second copy, so the two
// forms cannot drift apart.
TEST(Records, LineDoubleCoordinatesAreThoseOfItsPoints) {
    TLineDouble line = LineDouble(1, 2, 3, 4);
    EXPECT_EQ(line.Point1, CoordinatePoint(1, 2));
    EXPECT_EQ(line.Point2, CoordinatePoint(3, 4));
    // On a line that can be changed the accessors return references, so assigning to x2 writes
    // Point2.X.
    line.x2() = 30;
    line.y1() = -2;
    EXPECT_EQ(line.Point2.X, 30);
    EXPECT_EQ(line.Point1.Y, -2);
    // Access through a const reference picks the const accessors, which must read the same points.
    const TLineDouble& view = line;
    EXPECT_EQ(view.x1(), 1);
    EXPECT_EQ(view.y2(), 4);
    // Building from points and building from four numbers give equal lines. The expected points
    // carry the two writes above: y1 is now -2 and x2 is 30.
    EXPECT_EQ(LineDouble(CoordinatePoint(1, -2), CoordinatePoint(30, 4)), line);
}

} // namespace QM_UNITY_ID
