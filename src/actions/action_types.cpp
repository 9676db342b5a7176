/*
 * Holds one constant table of what is known about an action type before an action object exists:
 * its name, its caption, the name of its class and the function that creates it. The ordinal of a
 * TActionType is the row number, so a lookup is one array access through InfoOf, and the four
 * public functions differ in the column they return. Nothing here changes at run time and no call
 * order is needed. What has to be kept is the row order, which must follow the enumerators in the
 * header one for one.
 */
#include "actions/action_types.h"

#include "actions/color_actions.h"
#include "actions/font_actions.h"
#include "actions/metrics_actions.h"
#include "actions/outline_actions.h"

#include <array>

namespace qm {

namespace {

// One row of the table. The text columns are views of string literals, which live as long as the
// program, so rows and the views handed out from them can be copied and kept freely.
struct TActionTypeInfo {
    // Repeats the enumerator's spelling as text. The compiler doesn't compare the two, so renaming
    // an enumerator means changing this column by hand.
    std::u16string_view Name;
    // May contain a single %s, as in "%s - Clear", so the text has to go through a format call
    // before it is shown; captions such as "Add Axis" come out of that unchanged.
    std::u16string_view Caption;
    // Not a unique key: "TActionOutlineGeneric" stands in many rows, so a type can't be found back
    // from its class name.
    std::u16string_view ClassName;
    // The default lets a row stop after three values and still have a defined null here. Several
    // rows may share a function, as the five color rows do with CreateGlyphColorAction, because
    // the function is given the action type as an argument.
    TActionCreateFunction Create = nullptr;
};

// Rows are found by position and not by Name: atFontAxesAdd has ordinal 5, so the sixth row must
// be its own. Swapping two rows compiles, yet gives both types the other's caption and class. A
// row too many is a compile error, but a row too few isn't: the last row would then be filled with
// empty texts and a null Create. A new type therefore needs its enumerator and its row added
// together, at the same place. Being constexpr, the table is ready before dynamic initialization
// starts.
constexpr std::array<TActionTypeInfo, kActionTypeCount> kActionTypes{{
    {u"atFontPropertyChange", u"", u"TActionFontPropertyChange"},
    {u"atFontAxesPropertyChange", u"", u"TActionFontAxesPropertyChange"},
    {u"atFontAxisValuesPropertyChange", u"", u"TActionFontAxisValuesPropertyChange"},
    {u"atFontMastersPropertyChange", u"", u"TActionFontMastersPropertyChange"},
    {u"atFontInstancesPropertyChange", u"", u"TActionFontInstancesPropertyChange"},
    {u"atFontAxesAdd", u"Add Axis", u"TActionFontAxesAdd"},
    {u"atFontAxesDelete", u"Delete Axes", u"TActionFontAxesDelete"},
    {u"atFontAxisOrder", u"", u"TActionFontAxisOrder"},
    {u"atFontAxisValuesAdd", u"Add Axis Value", u"TActionFontAxisValuesAdd"},
    {u"atFontAxisValuesDelete", u"Delete Axis Values", u"TActionFontAxisValuesDelete"},
    {u"atFontAxisValuesGenerate", u"Generate Axis Values", u"TActionFontAxisValuesGenerate"},
    {u"atFontAxisValuesMultiAdd", u"Add Axis Value Combination", u"TActionFontAxisValuesMultiAdd"},
    {u"atFontAxisValuesMultiChange", u"Change Axis Value Combination", u"TActionFontAxisValuesMultiChange"},
    {u"atFontAxisValuesMultiDelete", u"Delete Axis Value Combinations", u"TActionFontAxisValuesMultiDelete"},
    {u"atFontMastersAdd", u"Add Master", u"TActionFontMastersAdd"},
    {u"atFontMastersDelete", u"Delete Master", u"TActionFontMastersDelete"},
    {u"atFontInstancesAdd", u"Add Instance", u"TActionFontInstancesAdd"},
    {u"atFontInstancesDelete", u"Delete Instances", u"TActionFontInstancesDelete"},
    {u"atFontInstancesGenerate", u"Generate Instances", u"TActionFontInstancesGenerate"},
    {u"atFontMastersInterpolate", u"Interpolate Master", u"TActionFontMastersInterpolate"},
    {u"atFontMastersSetAsDefault", u"Set Default Master", u"TActionFontMastersSetAsDefault"},
    {u"atFontMastersAddLayer", u"Add Layer", u"TActionFontMastersAddLayer"},
    {u"atFontMastersDeleteLayer", u"Delete Layer", u"TActionFontMastersDeleteLayer"},
    {u"atFontMastersMakeCompatible", u"Make Masters Compatible", u"TActionFontMastersMakeCompatible"},
    {u"atFontMastersCalc", u"", u"TActionFontMastersCalc"},
    {u"atFontAutoMetrics", u"Auto Metrics", u"TActionFontAutoMetrics", &CreateFontAutoMetrics},
    {u"atFontOpticalMetrics", u"Optical Metrics", u"TActionFontOpticalMetrics", &CreateFontOpticalMetrics},
    {u"atFontGaspRange", u"Gasp Range", u"TActionFontMastersGaspRange"},
    {u"atFontSetSingleName", u"", u"TActionFontSetSingleName"},
    {u"atFontAxesSetSingleName", u"", u"TActionFontAxesSetSingleName"},
    {u"atFontAxisValuesSetSingleName", u"", u"TActionFontAxisValuesSetSingleName"},
    {u"atFontMastersSetSingleName", u"", u"TActionFontMastersSetSingleName"},
    {u"atFontInstancesSetSingleName", u"", u"TActionFontInstancesSetSingleName"},
    {u"atFontDeleteGlyphs", u"Delete Glyphs", u"TActionFontDeleteGlyphs", &CreateFontDeleteGlyphs},
    {u"atFontAddCharacters", u"", u"TActionFontAddCharacters"},
    {u"atFontGlyphNew", u"Insert Glyphs by Number", u"TActionFontGlyphNew"},
    {u"atFontFormulaNew", u"Insert Glyphs by Name", u"TActionFontFormulaNew"},
    {u"atFontGlyphsFromStream", u"", u"TActionFontGlyphsFromStream", &CreateFontGlyphsFromStream},
    {u"atFontCompleteComposites", u"", u"TActionFontCompleteComposites"},
    {u"atFontTurnElementsIntoComponent", u"Turn Elements into Component",
     u"TActionFontTurnElementsIntoComponent"},
    {u"atGlyphCodePointsChange", u"Change Code-point(s)", u"TActionGlyphCodePointsChange"},
    {u"atGlyphCustomFormula", u"Custom Formula", u"TActionGlyphCustomFormula"},
    {u"atGlyphAutoAttach", u"Auto Attach", u"TActionGlyphAutoAttach"},
    {u"atGlyphTypeChange", u"Set Type", u"TActionGlyphTypeChange"},
    {u"atGlyphPropertyChange", u"", u"TActionGlyphPropertyChange"},
    {u"atGlyphColorize", u"Colorize", u"TActionGlyphColorize", &CreateGlyphColorAction},
    {u"atGlyphDecolorize", u"Decolorize", u"TActionGlyphDecolorize", &CreateGlyphColorAction},
    {u"atGlyphCOLRtoMono", u"COLR to Monochrome", u"TActionGlyphCOLRtoMono", &CreateGlyphColorAction},
    {u"atGlyphCOLRtoSVG", u"COLR to SVG", u"TActionGlyphCOLRtoSVG", &CreateGlyphColorAction},
    {u"atGlyphColorSVGFromStream", u"", u"TActionGlyphColorSVGFromStream", &CreateGlyphColorAction},
    {u"atTagChange", u"Set %s Tag Color", u"TActionTagChange"},
    {u"atOutlineAutoMetrics", u"%s - Auto Metrics", u"TActionLayerAutoMetrics", &CreateLayerAutoMetrics},
    {u"atLayerPropertyChange", u"", u"TActionLayerPropertyChange", &CreateLayerPropertyChange},
    {u"atOutlineMakeEmpty", u"%s - Clear", u"TActionOutlineMakeEmpty"},
    {u"atOutlineDecompose", u"Decompose %s", u"TActionOutlineDecompose"},
    {u"atOutlineDecomposeComponents", u"Decompose Components", u"TActionOutlineGeneric"},
    {u"atOutlineOutlineContoursOperation", u"", u"TActionOutlineContoursOperation"},
    {u"atOutlineConvertCurves", u"", u"TActionOutlineConvertCurves"},
    {u"atOutlineDeleteElements", u"Delete Elements", u"TActionOutlineDeleteElements",
     &CreateOutlineDeleteElements},
    {u"atOutlineDuplicateElements", u"Duplicate Elements", u"TActionOutlineDuplicateElements",
     &CreateOutlineDuplicateElements},
    {u"atOutlineAddElements", u"", u"TActionOutlineAddElements", &CreateOutlineAddElements},
    {u"atOutlineImportFromFiles", u"Import from File", u"TActionOutlineImportFromFiles",
     &CreateOutlineImportFromFiles},
    {u"atOutlineTransformElements", u"", u"TActionOutlineTransformElements", &CreateOutlineTransformElements},
    {u"atOutlineJoinContours", u"Join Contours", u"TActionOutlineGeneric"},
    {u"atOutlineSplitContours", u"Split Contours", u"TActionOutlineGeneric"},
    {u"atOutlineSplitSelfIntersectingContours", u"Split Self Intersecting Contours",
     u"TActionOutlineGeneric"},
    {u"atOutlineOptimizeContours", u"Optimize Contours", u"TActionOutlineGeneric"},
    {u"atOutlineValidationAddOnCurveExtremes", u"Add On-Curve Extremes", u"TActionOutlineGeneric"},
    {u"atOutlineValidationFixDuplicateKnots", u"Fix Duplicate Knots", u"TActionOutlineGeneric"},
    {u"atOutlineValidationRemoveRedundantPoints", u"Remove Redundant Points", u"TActionOutlineGeneric"},
    {u"atOutlineValidationRemoveDuplicateElements", u"Remove Duplicate Elements", u"TActionOutlineGeneric"},
    {u"atOutlineValidationCorrectContourDirections", u"Correct Contour Directions", u"TActionOutlineGeneric"},
    {u"atOutlineValidationRemoveMarginalElements", u"Remove Empty Components and Flat Contours",
     u"TActionOutlineGeneric"},
    {u"atOutlineFirstPoint", u"Set First Point", u"TActionOutlineChangeFirstPoint"},
    {u"atOutlineToggleOpenContours", u"Toggle Open Contours", u"TActionOutlineToggleOpenContours"},
    {u"atOutlineContoursDirection", u"Change Contour Direction", u"TActionOutlineContoursDirection"},
    {u"atOutlineTransformPoints", u"", u"TActionOutlineTransformPoints", &CreateOutlineTransformPoints},
    {u"atOutlineAddPoints", u"Add Points", u"TActionOutlineAddPointsGeneric", &CreateOutlineAddPoints},
    {u"atOutlineDeletePoints", u"Delete Points", u"TActionOutlineDeletePoints", &CreateOutlineDeletePoints},
    {u"atOutlineMovePoints", u"", u"TActionOutlineMovePoints", &CreateOutlineMovePoints},
    {u"atOutlineExtendCorner", u"Extend Corner", u"TActionOutlineAddPointsGeneric", &CreateOutlineAddPoints},
    {u"atOutlineAddOverlap", u"Add Overlap", u"TActionOutlineGeneric"},
    {u"atOutlineContourSplitSegment", u"Split Segment", u"TActionOutlineContourSplitSegment"},
    {u"atOutlineContourMoveSegment", u"Move Segment", u"TActionOutlineContourMoveSegment"},
    {u"atOutlineContourKnifeOperation", u"Slice Contours", u"TActionOutlineContourKnifeOperation"},
    {u"atOutlinePointsAlign", u"", u"TActionOutlinePointsAlign"},
    {u"atOutlinePointsDistribute", u"", u"TActionOutlinePointsDistribute"},
    {u"atOutlineElementsOrder", u"", u"TActionOutlineElementsOrder"},
    {u"atOutlineElementsAlign", u"", u"TActionOutlineElementsAlign"},
    {u"atOutlineElementsDistribute", u"", u"TActionOutlineElementsDistribute"},
    {u"atOutlineAddGlyphMembers", u"Add Glyph Members", u"TActionOutlineAddComponents"},
    {u"atOutlineReplaceGlyphMember", u"Replace Glyph Member", u"TActionOutlineReplaceGlyphMember"},
    {u"atOutlineClearMask", u"%s - Clear Mask", u"TActionOutlineMaskGeneric"},
    {u"atOutlineAddToMask", u"%s - Add to Mask", u"TActionOutlineMaskGeneric"},
    {u"atOutlineSetAsMask", u"%s - Set as Mask", u"TActionOutlineMaskGeneric"},
    {u"atOutlineSwapWithMask", u"%s - Swap with Mask", u"TActionOutlineSwapWithMask"},
}};

// The shared lookup behind the public functions. It returns a reference into the static table, so
// nothing is copied and the reference stays valid.
const TActionTypeInfo& InfoOf(TActionType aActionType) {
    // The cast is needed because a scoped enum doesn't convert to an index by itself. The index
    // isn't checked here, so a type made from a stored ordinal must be compared with
    // kActionTypeCount first.
    return kActionTypes[static_cast<size_t>(aActionType)];
}

} // namespace

// Returns the raw format, with %s still in it: atOutlineMakeEmpty gives "%s - Clear". An empty
// result is a normal answer that the caller has to handle.
std::u16string_view ActionTypeCaption(TActionType aActionType) {
    return InfoOf(aActionType).Caption;
}

// Gives a text also for types without a create function, so a class name is no sign that the class
// can be created.
std::u16string_view ActionTypeClassName(TActionType aActionType) {
    return InfoOf(aActionType).ClassName;
}

// Reads the spelling from the table, so it works without any conversion from enumerator to text.
std::u16string_view ActionTypeName(TActionType aActionType) {
    return InfoOf(aActionType).Name;
}

// The result must be tested before it is called: atFontAxesAdd gives null, while atFontAutoMetrics
// gives CreateFontAutoMetrics.
TActionCreateFunction ActionTypeCreateFunction(TActionType aActionType) {
    return InfoOf(aActionType).Create;
}

} // namespace qm
