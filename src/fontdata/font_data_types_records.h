#pragma once
// The vocabulary the font model, its views and panels share beyond the core value types: enumerations
// with their set types, plain records with their initialisers, the tiny list-item classes of the
// font-table code, the default outline mode of drawing and the callbacks by which views report to their
// owners.
//
// Ordinals matter: project streams, undo entries and the panels address these values by number, so
// values are only ever appended, never reordered. Set types are TSet bit sets, bit n standing for the
// value of ordinal n. A reader that turns a stored ordinal back into a value goes through
// TryOrdinalToEnum, which refuses ordinals the enumeration does not have.
//
// The enumerations of font_data_enums.h and the selection handles of font_data_types.h belong to the same
// vocabulary and are not repeated here.

#include "fontdata/font_data_enums.h"
#include "fontdata/font_data_types.h"
#include "fontdata/font_streams.h"
#include "foundation/base_object.h"
#include "foundation/enum_ordinals.h"
#include "foundation/settings_enums.h"
#include "rtl/lists.h"
#include "rtl/sets.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

namespace qm {

class TStringList;

// ---------------------------------------------------------------------------------------------------
// Enumerations

// Which kind of document window is active.
enum class TActiveForm : uint8_t { tafNone, tafFont, tafGlyph };

// What part of the views a font change invalidates.
enum class TFontInvalidateEvent : uint8_t {
    ieFont,
    ieGlyphs,
    ieGlyphsChange,
    ieCategoriesOutlines,
    ieCategoriesFull,
    ieMenuItems,
    ieGlyphSelection,
    ieElementSelection,
    iePosition,
    ieCaption
};
using TFontInvalidateEvents = TSet<TFontInvalidateEvent>;

// State flags of a glyph container.
enum class TGlyphContainerState : uint8_t {
    gsLoading,
    gsDeletePending,
    gsStoreDataForUndo,
    gsNew,
    gsOutlineChanged,
    gsProcessedOutlineChanged,
    gsPropertyChanged,
    gsTagChanged,
    gsAnchorSelectionChanged,
    gsAnchorChanged,
    gsProcessedAnchors,
    gsAutoAttachProcessed,
    gsProcessedLinkedMetrics,
    gsChanging,
    gsChanged,
    gsProcessedChanged,
    gsCalcOTClass,
    gsGeneric
};
using TGlyphContainerStates = TSet<TGlyphContainerState>;

// Options of the master-compatibility display.
enum class TCompatibilityOption : uint8_t {
    copVisible,
    copOffset,
    copAllMasters,
    copIncompatible,
    copAllConnections
};
using TCompatibilityOptions = TSet<TCompatibilityOption>;

// How much of a range is deleted.
enum class TDeleteRange : uint8_t { drNone, drSome, drAll };

// Kind of colour tag: none, a colour of its own, or an entry of the font's tag list.
enum class TTagType : uint8_t { ttNone, ttCustom, ttIndex };

// What an operation applies to: the font, glyphs or layers.
enum class TSelectionTarget : uint8_t {
    stFont,
    stFontGlyphs,
    stGlyphs,
    stActiveLayer,
    stAllLayers,
    stVisibleLayers
};

// Mode of automatic metrics.
enum class TAutoMetricsOption : uint8_t {
    amoOpticalMetrics,
    amoFixedBearings,
    amoFixedWidth,
    amoFixedHeight
};

// How new glyphs are specified, and where they are inserted.
enum class TInsertGlyphOperation : uint8_t { igoByName, igoByNumber, igoByUnicode };
enum class TInsertGlyphTarget : uint8_t { igtFirst, igtLast, igtBefore, igtAfter };

// What a metrics expression refers to.
enum class TExpressionTarget : uint8_t { etGlyph, etLayer, etValue, etReset };

// Value type of a universal font property, naming the field of TChangedFontData that carries it.
enum class TFontPropertyType : uint8_t {
    fptText,
    fptBoolean,
    fptInteger,
    fptFloat,
    fptFixed,
    fptRanges,
    fptPanose
};

// Glyph properties shown and edited per glyph.
enum class TGlyphProperty : uint8_t {
    gpUndefined,
    gpNote,
    gpName,
    gpCodePoints,
    gpLigaCount,
    gpLSB,
    gpRSB,
    gpAW,
    gpTSB,
    gpBSB,
    gpAH
};

// Edit of a character range.
enum class TRangeAction : uint8_t { raAdd, raDelete, raChange, raGenerate };

// Kerning editor mode.
enum class TKerningEditMode : uint8_t { kemSimple, kemAdvanced };

// Boolean operation on outlines.
enum class TMSIOperation : uint8_t { opUnion, opIntersection, opExclusion };

// Interpolation problems between layers.
enum class TLayerCompatibilityIssue : uint8_t {
    lciOutlines,
    lciOutlineContourMismatch,
    lciOutlineContourFlavour,
    lciOutlineNodeType,
    lciOutlineGlyphMatrix,
    lciOutlineGlyphMismatch
};
using TInterpolationIssues = TSet<TLayerCompatibilityIssue>;

enum class TLayerCompatibilityIssueExtended : uint8_t {
    lciOutlineContourDirection,
    lciOutlineContourStart,
    lciOutlineContourSwapped,
    lciOutlineAngles,
    lciOutlineGlyphSwapped,
    lciAnchors
};
using TInterpolationIssuesExtended = TSet<TLayerCompatibilityIssueExtended>;

// Drawing style of guide lines and markers.
enum class TGuideLineStyle : uint8_t {
    glsLine,
    glsDots,
    glsSelect,
    glsDash,
    glsWorkPoint,
    glsCompPoint,
    glsCompSelectedPoint
};

// What changed in the model (passed by TFontChanged).
enum class TModelChange : uint8_t {
    mcAny,
    mcMenu,
    mcFontProperties,
    mcGlyph,
    mcCoordinates,
    mcMaster,
    mcSelectionMode,
    mcGlyphSelection,
    mcElementSelection
};
using TModelChanges = TSet<TModelChange>;

// What a panel is updating; while not idle a control ignores its own change events.
enum class TUpdateStatus : uint8_t { usIdle, usUpdatingUI, usUpdatingValues };

// Flags of an anchor.
enum class TAnchorFlag : uint8_t { afLocked, afUsedBy, afInherited, afWasInherited };
using TAnchorFlags = TSet<TAnchorFlag>;

// Whether an outline has overlapping contours, when known.
enum class THasOverlap : uint8_t { hoUnknown, hoYes, hoNo };

// Where a glyph metric came from (TGlyphMetrics).
enum class TMetricsOrigin : uint8_t { moDefaultCap, moDefaultX, moSuffixCap, moSuffixX, moSuffixBase };
using TMetricsOrigins = TSet<TMetricsOrigin>;

// Fill rule and open-contour treatment of the drawing canvas.
enum class TGlyphOutlineMode : uint8_t {
    gomNotInitialized,
    gomFMX_Winding,
    gomFMX_Alternate,
    gomFMX_OpenContours
};

// How open contours are drawn.
enum class TOpenContourMode : uint8_t { ocmOpen, ocmClose, ocmExclude };

// Kind of glyph layer.
enum class TLayerType : uint8_t { ltPrimaryMaster, ltIntermediateMaster, ltNamed, ltInterpolated };

// Arabic joining type of a character.
enum class TOpenTypeJoiningTypes : uint8_t {
    OTJTUndefined,
    OTJTRightJoining,
    OTJTLeftJoining,
    OTJTDualJoining,
    OTJTJoinCausing,
    OTJTNonJoining,
    OTJTTransparent
};

// Purpose in which the glyph-member picker is shown.
enum class TGlyphMemberFormStyle : uint8_t {
    gmfsCompositeMemberSingle,
    gmfsCompositeMemberMultiple,
    gmfsColorSelection,
    gmfsKerningGroup,
    gmfsGlyphsAutoMetrics,
    gmfsTextTool,
    gmfsUVS
};

// Short (uint16 holding offset / 2) or long (uint32) offsets of an index-to-location table.
enum class TOffsetFormat : uint8_t { ofuint16, ofuint32 };

// Outline and container kind of a font file.
enum class TFontDataType : uint8_t {
    fdtUnknown,
    fdtRaster,
    fdtVector,
    fdtPostScript,
    fdtTrueTypeCollectionTT,
    fdtTrueTypeCollectionCFF,
    fdtTrueType,
    fdtOpenTypeTT,
    fdtOpenTypeTTVar,
    fdtOpenTypeCFF,
    fdtOpenTypeCFFVar,
    fdtError,
    fdtPostScriptMM
};

// Sort order of the glyph overview.
enum class TGlyphSortBy : uint8_t {
    gsbRecommended,
    gsbCodepoint,
    gsbName,
    gsbGlyphType,
    gsbAlphanumeric,
    gsbGlyphReorderIndex
};

// State flags of the glyph grid.
enum class TGlyphGridState : uint8_t { gsOpenEditWindows };
using TGlyphGridStates = TSet<TGlyphGridState>;

// Kind of guide line.
enum class TGuideType : uint8_t { gtHorizontal, gtVertical, gtDiagonalAngle, gtDiagonalPoints };

// Style link of a font or instance.
enum class TFontSubfamilyStyle : uint8_t { fsfsVariable, fsfsRegular, fsfsItalic, fsfsBold, fsfsBoldItalic };

// Where pasted glyphs go.
enum class TPasteDestination : uint8_t {
    pdSelection,
    pdGlyphsSameName,
    pdGlyphsSameNameAndNonMatching,
    pdNewGlyphs,
    pdNewGlyphsAndIgnoreMatching
};

// Which glyph properties an operation copies.
enum class TGlyphPropertyFlag : uint8_t {
    gpAllLayers,
    gpActiveLayer,
    gpfName,
    gpNoteTagExport,
    gpType,
    gpOutline,
    gpOutlineDecomposed,
    gpMask,
    gpMetrics,
    gpExpressions,
    gpAnchors,
    gpOutlineColor,
    gpReservedLast
};
using TGlyphPropertyFlags = TSet<TGlyphPropertyFlag>;

// Which metrics an operation sets.
enum class TMetricsPropertyFlag : uint8_t { mpLSB, mpRSB, mpAW, mpTSB, mpBSB, mpAH, mpORG };
using TMetricsPropertyFlags = TSet<TMetricsPropertyFlag>;

// How character assignments are treated.
enum class TCharacterPropertyFlag : uint8_t { cpfNone, cpfKeep, cpfOverrule, cpfAdd };

// How composite glyphs are completed.
enum class TCompleteCompositesAction : uint8_t {
    ccAuto,
    ccAnchorBased,
    ccAnchorBasedReposition,
    ccCompositeData
};

// In which directions something is covered.
enum class TCoverageKind : uint8_t { ckNone, ckHorizontal, ckVertical, ckBoth };

// Which transform handles the user is working with.
enum class TUserSelector : uint8_t { usNone, usMove, usResize, usRotateAndSkew };

// Transform mode of a point selection and of a contour selection.
enum class TPointSelectionMode : uint8_t { psmMove, psmResize, psmRotateAndSkew };
enum class TContourSelectionMode : uint8_t { csmResize, csmRotateAndSkew };

// What kind of element is selected.
enum class TElementSelectionMode : uint8_t { smUnknown, smElement, smPoint, smColorCOLR, smColorSVG };

// Step to the previous or next layer (TLayerChangeEvent).
enum class TLayerChange : uint8_t { lcPrevious, lcNext };

// Kind of transformation of the transform panel.
enum class TTransformAction : uint8_t { taMove, taPos, taScale, taRotate, taSkew, taComplete };

// Quadratic (TrueType) or cubic (CFF) outlines, and the curve kind to keep or convert to.
enum class TBezierCurve : uint8_t { bcQuadraticTTF, bcCubicCFF };
using TBezierCurves = TSet<TBezierCurve>;
enum class TPreferredBezierCurve : uint8_t { pbcAsIsQuadratic, pbcAsIsCubic, pbcQuadraticTTF, pbcCubicCFF };

// State flags of an outline.
enum class TOutlineState : uint8_t { osRecursiveCheck };
using TOutlineStates = TSet<TOutlineState>;

// Kind of place a validation detail names.
enum class TValidationDetailType : uint8_t { dtUnknown, dtElement, dtPoint, dtCoordinate };
using TValidationDetailTypes = TSet<TValidationDetailType>;

// ---------------------------------------------------------------------------------------------------
// Ordinals of stored values

QM_ENUM_COUNT_FROM_LAST(TActiveForm, tafGlyph)
QM_ENUM_COUNT_FROM_LAST(TFontInvalidateEvent, ieCaption)
QM_ENUM_COUNT_FROM_LAST(TGlyphContainerState, gsGeneric)
QM_ENUM_COUNT_FROM_LAST(TCompatibilityOption, copAllConnections)
QM_ENUM_COUNT_FROM_LAST(TDeleteRange, drAll)
QM_ENUM_COUNT_FROM_LAST(TTagType, ttIndex)
QM_ENUM_COUNT_FROM_LAST(TSelectionTarget, stVisibleLayers)
QM_ENUM_COUNT_FROM_LAST(TAutoMetricsOption, amoFixedHeight)
QM_ENUM_COUNT_FROM_LAST(TInsertGlyphOperation, igoByUnicode)
QM_ENUM_COUNT_FROM_LAST(TInsertGlyphTarget, igtAfter)
QM_ENUM_COUNT_FROM_LAST(TExpressionTarget, etReset)
QM_ENUM_COUNT_FROM_LAST(TFontPropertyType, fptPanose)
QM_ENUM_COUNT_FROM_LAST(TGlyphProperty, gpAH)
QM_ENUM_COUNT_FROM_LAST(TRangeAction, raGenerate)
QM_ENUM_COUNT_FROM_LAST(TKerningEditMode, kemAdvanced)
QM_ENUM_COUNT_FROM_LAST(TMSIOperation, opExclusion)
QM_ENUM_COUNT_FROM_LAST(TLayerCompatibilityIssue, lciOutlineGlyphMismatch)
QM_ENUM_COUNT_FROM_LAST(TLayerCompatibilityIssueExtended, lciAnchors)
QM_ENUM_COUNT_FROM_LAST(TGuideLineStyle, glsCompSelectedPoint)
QM_ENUM_COUNT_FROM_LAST(TModelChange, mcElementSelection)
QM_ENUM_COUNT_FROM_LAST(TUpdateStatus, usUpdatingValues)
QM_ENUM_COUNT_FROM_LAST(TAnchorFlag, afWasInherited)
QM_ENUM_COUNT_FROM_LAST(THasOverlap, hoNo)
QM_ENUM_COUNT_FROM_LAST(TMetricsOrigin, moSuffixBase)
QM_ENUM_COUNT_FROM_LAST(TGlyphOutlineMode, gomFMX_OpenContours)
QM_ENUM_COUNT_FROM_LAST(TOpenContourMode, ocmExclude)
QM_ENUM_COUNT_FROM_LAST(TLayerType, ltInterpolated)
QM_ENUM_COUNT_FROM_LAST(TOpenTypeJoiningTypes, OTJTTransparent)
QM_ENUM_COUNT_FROM_LAST(TGlyphMemberFormStyle, gmfsUVS)
QM_ENUM_COUNT_FROM_LAST(TOffsetFormat, ofuint32)
QM_ENUM_COUNT_FROM_LAST(TFontDataType, fdtPostScriptMM)
QM_ENUM_COUNT_FROM_LAST(TGlyphSortBy, gsbGlyphReorderIndex)
QM_ENUM_COUNT_FROM_LAST(TGlyphGridState, gsOpenEditWindows)
QM_ENUM_COUNT_FROM_LAST(TGuideType, gtDiagonalPoints)
QM_ENUM_COUNT_FROM_LAST(TFontSubfamilyStyle, fsfsBoldItalic)
QM_ENUM_COUNT_FROM_LAST(TPasteDestination, pdNewGlyphsAndIgnoreMatching)
QM_ENUM_COUNT_FROM_LAST(TGlyphPropertyFlag, gpReservedLast)
QM_ENUM_COUNT_FROM_LAST(TMetricsPropertyFlag, mpORG)
QM_ENUM_COUNT_FROM_LAST(TCharacterPropertyFlag, cpfAdd)
QM_ENUM_COUNT_FROM_LAST(TCompleteCompositesAction, ccCompositeData)
QM_ENUM_COUNT_FROM_LAST(TCoverageKind, ckBoth)
QM_ENUM_COUNT_FROM_LAST(TUserSelector, usRotateAndSkew)
QM_ENUM_COUNT_FROM_LAST(TPointSelectionMode, psmRotateAndSkew)
QM_ENUM_COUNT_FROM_LAST(TContourSelectionMode, csmRotateAndSkew)
QM_ENUM_COUNT_FROM_LAST(TElementSelectionMode, smColorSVG)
QM_ENUM_COUNT_FROM_LAST(TLayerChange, lcNext)
QM_ENUM_COUNT_FROM_LAST(TTransformAction, taComplete)
QM_ENUM_COUNT_FROM_LAST(TBezierCurve, bcCubicCFF)
QM_ENUM_COUNT_FROM_LAST(TPreferredBezierCurve, pbcCubicCFF)
QM_ENUM_COUNT_FROM_LAST(TOutlineState, osRecursiveCheck)
QM_ENUM_COUNT_FROM_LAST(TValidationDetailType, dtCoordinate)

// ---------------------------------------------------------------------------------------------------
// Records

// The cap height, x height and baseline a glyph's metrics were derived from, with where each came
// from: the font's defaults or the glyph's name suffix.
struct TGlyphMetrics {
    int32_t CapHeightR = 0;
    int32_t xHeightR = 0;
    int32_t BaseR = 0;
    TMetricsOrigins fMetricsOrigin;
    std::u16string Suffix;

    // Zero values and no origins; Suffix stays.
    void Init();
    void SetCap(int32_t value);
    void SetDefaultCap(int32_t value);
    void SetX(int32_t value);
    void SetDefaultX(int32_t value);
    void SetBase(int32_t value);
    int32_t CapHeight() const { return CapHeightR; }
    int32_t xHeight() const { return xHeightR; }
    // Only a baseline from the suffix counts; otherwise 0.
    int32_t Base() const;
};

// How a glyph outline is drawn. Colours are ARGB (alpha in the top byte).
struct TOutlineDrawOptions {
    TGlyphDrawMode GlyphDrawMode = TGlyphDrawMode::gdmMonochrome;
    TGlyphOutlineMode GlyphOutlineMode = TGlyphOutlineMode::gomNotInitialized;
    TOpenContourMode OpenContourMode = TOpenContourMode::ocmOpen;
    bool EditMode = false;
    uint32_t LineColor = 0;
    uint32_t FillColor = 0;
    uint32_t NodeColor = 0;
    bool FillOutline = false;
    bool DrawLine = false;
    int32_t PaletteIndex = 0;
    float PenWidth = 0;
    float StrokeWidth = 0;
    bool FillBackground = false;
    uint32_t BackgroundColor = 0;
    bool IncludeLayerTag = false;
    uint32_t GlyphTagColor = 0;
    uint32_t LayerTagColor = 0;
    bool ShowMetrics = false;
    int32_t AdvanceWidth = 0;
    int32_t SlantOffset = 0;
    double SlantAngle = 0;
    bool ShowNodes = false;
    float NodeRadiusOn = 0;
    float NodeRadiusOff = 0;
    bool ShowUnderline = false;
    int32_t UnderlineThickness = 0;
    int32_t UnderlinePosition = 0;
    bool ShowStrikethrough = false;
    int32_t StrikethroughSize = 0;
    int32_t StrikethroughPosition = 0;

    // The defaults for a screen of aCurrentPPI pixels per inch: opaque black lines and fills, a pen of
    // 0.7 pixels at 96 ppi scaled to the screen but never thinner than 1, the outline mode of
    // DefaultGlyphOutlineMode. SlantOffset and SlantAngle stay as they are.
    void InitEx(int32_t aCurrentPPI);
};

struct TSlantData {
    int32_t SlantOffset = 0;
    double SlantAngle = 0;
};

// The glyph bounding box of a font, with the glyphs that reach each side.
struct TBoundingBoxInfo {
    TDoubleRect BoundingBox;
    int32_t xMinIndex = -1;
    int32_t xMaxIndex = -1;
    int32_t yMinIndex = -1;
    int32_t yMaxIndex = -1;

    // An empty box at the origin and no glyphs.
    void Init();
};

// The maxp, hhea, vhea and OS/2 values the font container computes from its glyphs, each maximum or
// minimum with the index of the glyph where it occurs (-1: none).
struct TCalculatedProperties {
    int32_t TotalPoints = 0;
    int32_t MaxPoints = 0;
    int32_t MaxContours = 0;
    int32_t MaxCompositePoints = 0;
    int32_t MaxCompositeContours = 0;
    int32_t MaxComponentElements = 0;
    int32_t MaxComponentDepth = 0;
    int32_t MaxPointsIndex = -1;
    int32_t MaxContoursIndex = -1;
    int32_t MaxCompositePointsIndex = -1;
    int32_t MaxCompositeContoursIndex = -1;
    int32_t MaxComponentElementsIndex = -1;
    int32_t MaxComponentDepthIndex = -1;
    int32_t AdvanceWidthMax = 0;
    int32_t MinLeftSideBearing = 0;
    int32_t MinRightSideBearing = 0;
    int32_t MaxXExtent = 0;
    int32_t AdvanceWidthMaxIndex = -1;
    int32_t MinLeftSideBearingIndex = -1;
    int32_t MinRightSideBearingIndex = -1;
    int32_t MaxXExtentIndex = -1;
    int32_t AdvanceHeightMax = 0;
    int32_t MinTopSideBearing = 0;
    int32_t MinBottomSideBearing = 0;
    int32_t MaxYExtent = 0;
    int32_t AdvanceHeightMaxIndex = -1;
    int32_t MinTopSideBearingIndex = -1;
    int32_t MinBottomSideBearingIndex = -1;
    int32_t MaxYExtentIndex = -1;
    int32_t MaxSizeOfInstructions = 0;
    int32_t MaxSizeOfInstructionsIndex = -1;
    int32_t FirstCharacter = 0;
    int32_t LastCharacter = 0;
    int32_t FirstCharacterIndex = 0;
    int32_t LastCharacterIndex = 0;
    int32_t AvgCharWidth = 0;
    TBoundingBoxInfo BoundingBoxInfo;
    int32_t BreakChar = 0;

    // Counts, maxima and minima 0, indexes -1; the four character fields stay as they are.
    void Init();
};

// One property edit as the panels hand it to the property-change action. PropertyType names the value
// field that counts. ValueRanges holds the Unicode range words (slots 0 to 3), the code-page range words
// (slots 0 and 1) or a family class and subclass (slots 0 and 1, -1 for no subclass).
struct TChangedFontData {
    TUniversalFontProperty FontProperty = TUniversalFontProperty::ufpUndefined;
    TFontPropertyType PropertyType = TFontPropertyType::fptText;
    std::u16string ValueText;
    bool ValueBoolean = false;
    int64_t ValueInteger = 0;
    double ValueDouble = 0;
    TFixedRec ValueFixed;
    std::array<int64_t, 4> ValueRanges{};
    TPanose ValuePanose;
    int32_t Index = 0;

    // Every field empty or zero except ValuePanose, which stays.
    void Init();
};

// The numbers the transform panel shows for a selection.
struct TSelectionMetrics {
    bool Valid = false;
    TCoordinatePoint WorkingPoint;
    double Width = 0;
    double Height = 0;
    double ScaleX = 1;
    double ScaleY = 1;
    double Angle = 0;
    double SkewX = 0;

    void Init();
};

// A point before a crossing, the crossing point and a point after it.
struct TCrossArea {
    TCoordinatePoint Point1;
    TCoordinatePoint Point2;
    TCoordinatePoint Point3;
};

// A line from Point1 to Point2; the geometry code also reads it as x1, y1, x2, y2.
struct TLineDouble {
    TCoordinatePoint Point1;
    TCoordinatePoint Point2;

    double x1() const { return Point1.X; }
    double y1() const { return Point1.Y; }
    double x2() const { return Point2.X; }
    double y2() const { return Point2.Y; }
    double& x1() { return Point1.X; }
    double& y1() { return Point1.Y; }
    double& x2() { return Point2.X; }
    double& y2() { return Point2.Y; }

    friend bool operator==(const TLineDouble&, const TLineDouble&) = default;
};

TLineDouble LineDouble(const TCoordinatePoint& p1, const TCoordinatePoint& p2);
TLineDouble LineDouble(double x1, double y1, double x2, double y2);

struct TAutoMetricsData {
    int32_t LeftSideBearing = 0;
    int32_t RightSideBearing = 0;
    int32_t AdvanceWidth = 0;
    int32_t VerticalOffset = 0;
    int32_t AdvanceHeight = 0;
};

// The range bits of the OS/2 table: ulCodePageRange1-2 and ulUnicodeRange1-4.
struct TCodePageRanges {
    uint32_t Range1 = 0;
    uint32_t Range2 = 0;
};
struct TUnicodeRanges {
    uint32_t Range1 = 0;
    uint32_t Range2 = 0;
    uint32_t Range3 = 0;
    uint32_t Range4 = 0;
};

// A character-map encoding: platformID and encodingID of a cmap encoding record.
struct TEncodingEntryRecord {
    uint16_t PlatformID = 0;
    uint16_t PlatformSpecificEncodingID = 0;

    friend bool operator==(const TEncodingEntryRecord&, const TEncodingEntryRecord&) = default;
};

// A value with the position it had before sorting, so that sorting by (Value, Index) keeps equal values
// in their earlier order.
struct TStableInteger {
    int32_t Value = 0;
    int32_t Index = 0;

    static TStableInteger Create(int32_t aValue, int32_t aIndex) { return {aValue, aIndex}; }
    friend bool operator==(const TStableInteger&, const TStableInteger&) = default;
};

using TStableIntegerList = TList<TStableInteger>;
using TCoordinatePointList = TList<TCoordinatePoint>;

// ---------------------------------------------------------------------------------------------------
// List items of the font-table code

class TCharacterToGlyphIndexMapping : public TObjectEx {
    QM_CLASS(TCharacterToGlyphIndexMapping, TObjectEx)
public:
    int32_t Character = 0;
    uint16_t GlyphIndex = 0;
};

class THmtxMetrics : public TObjectEx {
    QM_CLASS(THmtxMetrics, TObjectEx)
public:
    uint16_t advanceWidth = 0;
    int16_t leftSideBearing = 0;
};

class TVmtxMetrics : public TObjectEx {
    QM_CLASS(TVmtxMetrics, TObjectEx)
public:
    uint16_t advanceHeight = 0;
    int16_t topSideBearing = 0;
};

// One range of the gasp table, as the gasp editor lists it.
class TGaspRange : public TObjectEx {
    QM_CLASS(TGaspRange, TObjectEx)
public:
    int32_t Index = 0;
    int32_t RangeMaxPPEM = 0;
    int32_t RangeGaspBehavior = 0;
    bool Selected = false;
};

// A kerning pair of two glyph indexes.
class TKerningPairEx : public TObjectEx {
    QM_CLASS(TKerningPairEx, TObjectEx)
public:
    uint16_t Left = 0;
    uint16_t Right = 0;
    int16_t Value = 0;
};

class TIndexToLocation : public TObjectEx {
    QM_CLASS(TIndexToLocation, TObjectEx)
public:
    uint32_t Offset = 0;
};

// ---------------------------------------------------------------------------------------------------
// Drawing default and callbacks

// The outline mode new drawing options start with (TOutlineDrawOptions::InitEx). The main window, the
// font frame and the composite-member picker change it; drawing on any thread reads it.
extern std::atomic<TGlyphOutlineMode> DefaultGlyphOutlineMode;

// Callbacks by which views report to their owners; the first parameter is the sender.
using TOnExtendedProgress = std::function<void(TObjectEx* aSender, const std::u16string& aActivity,
                                               int32_t aPercentage, bool aForced)>;
using TUpdateFileName = std::function<void(TObjectEx* Sender, const std::u16string& FileName)>;
using TUpdateStatusBar =
    std::function<void(TObjectEx* Sender, const std::u16string& Hint1, const std::u16string& HintGlyphInfo,
                       const std::u16string& Hint2)>;
using TUpdateZoomFactor = std::function<void(TObjectEx* Sender, double ActualZoomFactor)>;
using TSetPreviewText = std::function<void(TObjectEx* Sender, const std::u16string& aPreviewText, bool aAdd)>;
using TUpdateAllOverviewForms = std::function<void()>;
// The callee sets aNewIndex.
using TGetPrevNextGlyph = std::function<void(TObjectEx* Sender, int32_t aIndex, int32_t& aNewIndex)>;
using TFontChanged = std::function<void(TObjectEx* Sender, const TModelChanges& aModelChanges)>;
using TDragFontFiles = std::function<void(TObjectEx* aSender, const TStringList& aFiles)>;
using TLayerChangeEvent = std::function<void(TObjectEx* Sender, TLayerChange aLayerChange)>;

} // namespace qm
