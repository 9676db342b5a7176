// The action type table over every ordinal and target: the value's name, the class it creates, the
// caption the base gives it on each target, and the class the factory builds (or "Unknown action type").

#include "actions/action_base.h"
#include "actions/action_types.h"
#include "actions/color_actions.h"
#include "actions/font_actions.h"
#include "actions/outline_actions.h"
#include "rtl/format.h"
#include "rtl/strings.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

namespace qm {
namespace QM_UNITY_ID {
namespace {

// A row carries no ordinal: its index in kTypeRows is the ordinal. A row inserted or removed in
// the middle therefore shifts the expectation of each row after it.
struct TTypeRow {
    const char16_t* Name;
    const char16_t* ClassName;
    const char16_t* Caption; // empty: the class name stands in
};

// As the stored format lists them, ordinal by ordinal.
const TTypeRow kTypeRows[] = {
    {u"atFontPropertyChange", u"TActionFontPropertyChange", u""},
    {u"atFontAxesPropertyChange", u"TActionFontAxesPropertyChange", u""},
    {u"atFontAxisValuesPropertyChange", u"TActionFontAxisValuesPropertyChange", u""},
    {u"atFontMastersPropertyChange", u"TActionFontMastersPropertyChange", u""},
    {u"atFontInstancesPropertyChange", u"TActionFontInstancesPropertyChange", u""},
    {u"atFontAxesAdd", u"TActionFontAxesAdd", u"Add Axis"},
    {u"atFontAxesDelete", u"TActionFontAxesDelete", u"Delete Axes"},
    {u"atFontAxisOrder", u"TActionFontAxisOrder", u""},
    {u"atFontAxisValuesAdd", u"TActionFontAxisValuesAdd", u"Add Axis Value"},
    {u"atFontAxisValuesDelete", u"TActionFontAxisValuesDelete", u"Delete Axis Values"},
    {u"atFontAxisValuesGenerate", u"TActionFontAxisValuesGenerate", u"Generate Axis Values"},
    {u"atFontAxisValuesMultiAdd", u"TActionFontAxisValuesMultiAdd", u"Add Axis Value Combination"},
    {u"atFontAxisValuesMultiChange", u"TActionFontAxisValuesMultiChange", u"Change Axis Value Combination"},
    {u"atFontAxisValuesMultiDelete", u"TActionFontAxisValuesMultiDelete", u"Delete Axis Value Combinations"},
    {u"atFontMastersAdd", u"TActionFontMastersAdd", u"Add Master"},
    {u"atFontMastersDelete", u"TActionFontMastersDelete", u"Delete Master"},
    {u"atFontInstancesAdd", u"TActionFontInstancesAdd", u"Add Instance"},
    {u"atFontInstancesDelete", u"TActionFontInstancesDelete", u"Delete Instances"},
    {u"atFontInstancesGenerate", u"TActionFontInstancesGenerate", u"Generate Instances"},
    {u"atFontMastersInterpolate", u"TActionFontMastersInterpolate", u"Interpolate Master"},
    {u"atFontMastersSetAsDefault", u"TActionFontMastersSetAsDefault", u"Set Default Master"},
    {u"atFontMastersAddLayer", u"TActionFontMastersAddLayer", u"Add Layer"},
    {u"atFontMastersDeleteLayer", u"TActionFontMastersDeleteLayer", u"Delete Layer"},
    {u"atFontMastersMakeCompatible", u"TActionFontMastersMakeCompatible", u"Make Masters Compatible"},
    {u"atFontMastersCalc", u"TActionFontMastersCalc", u""},
    {u"atFontAutoMetrics", u"TActionFontAutoMetrics", u"Auto Metrics"},
    {u"atFontOpticalMetrics", u"TActionFontOpticalMetrics", u"Optical Metrics"},
    {u"atFontGaspRange", u"TActionFontMastersGaspRange", u"Gasp Range"},
    {u"atFontSetSingleName", u"TActionFontSetSingleName", u""},
    {u"atFontAxesSetSingleName", u"TActionFontAxesSetSingleName", u""},
    {u"atFontAxisValuesSetSingleName", u"TActionFontAxisValuesSetSingleName", u""},
    {u"atFontMastersSetSingleName", u"TActionFontMastersSetSingleName", u""},
    {u"atFontInstancesSetSingleName", u"TActionFontInstancesSetSingleName", u""},
    {u"atFontDeleteGlyphs", u"TActionFontDeleteGlyphs", u"Delete Glyphs"},
    {u"atFontAddCharacters", u"TActionFontAddCharacters", u""},
    {u"atFontGlyphNew", u"TActionFontGlyphNew", u"Insert Glyphs by Number"},
    {u"atFontFormulaNew", u"TActionFontFormulaNew", u"Insert Glyphs by Name"},
    {u"atFontGlyphsFromStream", u"TActionFontGlyphsFromStream", u""},
    {u"atFontCompleteComposites", u"TActionFontCompleteComposites", u""},
    {u"atFontTurnElementsIntoComponent", u"TActionFontTurnElementsIntoComponent",
     u"Turn Elements into Component"},
    {u"atGlyphCodePointsChange", u"TActionGlyphCodePointsChange", u"Change Code-point(s)"},
    {u"atGlyphCustomFormula", u"TActionGlyphCustomFormula", u"Custom Formula"},
    {u"atGlyphAutoAttach", u"TActionGlyphAutoAttach", u"Auto Attach"},
    {u"atGlyphTypeChange", u"TActionGlyphTypeChange", u"Set Type"},
    {u"atGlyphPropertyChange", u"TActionGlyphPropertyChange", u""},
    {u"atGlyphColorize", u"TActionGlyphColorize", u"Colorize"},
    {u"atGlyphDecolorize", u"TActionGlyphDecolorize", u"Decolorize"},
    {u"atGlyphCOLRtoMono", u"TActionGlyphCOLRtoMono", u"COLR to Monochrome"},
    {u"atGlyphCOLRtoSVG", u"TActionGlyphCOLRtoSVG", u"COLR to SVG"},
    {u"atGlyphColorSVGFromStream", u"TActionGlyphColorSVGFromStream", u""},
    {u"atTagChange", u"TActionTagChange", u"Set %s Tag Color"},
    {u"atOutlineAutoMetrics", u"TActionLayerAutoMetrics", u"%s - Auto Metrics"},
    {u"atLayerPropertyChange", u"TActionLayerPropertyChange", u""},
    {u"atOutlineMakeEmpty", u"TActionOutlineMakeEmpty", u"%s - Clear"},
    {u"atOutlineDecompose", u"TActionOutlineDecompose", u"Decompose %s"},
    {u"atOutlineDecomposeComponents", u"TActionOutlineGeneric", u"Decompose Components"},
    {u"atOutlineOutlineContoursOperation", u"TActionOutlineContoursOperation", u""},
    {u"atOutlineConvertCurves", u"TActionOutlineConvertCurves", u""},
    {u"atOutlineDeleteElements", u"TActionOutlineDeleteElements", u"Delete Elements"},
    {u"atOutlineDuplicateElements", u"TActionOutlineDuplicateElements", u"Duplicate Elements"},
    {u"atOutlineAddElements", u"TActionOutlineAddElements", u""},
    {u"atOutlineImportFromFiles", u"TActionOutlineImportFromFiles", u"Import from File"},
    {u"atOutlineTransformElements", u"TActionOutlineTransformElements", u""},
    {u"atOutlineJoinContours", u"TActionOutlineGeneric", u"Join Contours"},
    {u"atOutlineSplitContours", u"TActionOutlineGeneric", u"Split Contours"},
    {u"atOutlineSplitSelfIntersectingContours", u"TActionOutlineGeneric",
     u"Split Self Intersecting Contours"},
    {u"atOutlineOptimizeContours", u"TActionOutlineGeneric", u"Optimize Contours"},
    {u"atOutlineValidationAddOnCurveExtremes", u"TActionOutlineGeneric", u"Add On-Curve Extremes"},
    {u"atOutlineValidationFixDuplicateKnots", u"TActionOutlineGeneric", u"Fix Duplicate Knots"},
    {u"atOutlineValidationRemoveRedundantPoints", u"TActionOutlineGeneric", u"Remove Redundant Points"},
    {u"atOutlineValidationRemoveDuplicateElements", u"TActionOutlineGeneric", u"Remove Duplicate Elements"},
    {u"atOutlineValidationCorrectContourDirections", u"TActionOutlineGeneric", u"Correct Contour Directions"},
    {u"atOutlineValidationRemoveMarginalElements", u"TActionOutlineGeneric",
     u"Remove Empty Components and Flat Contours"},
    {u"atOutlineFirstPoint", u"TActionOutlineChangeFirstPoint", u"Set First Point"},
    {u"atOutlineToggleOpenContours", u"TActionOutlineToggleOpenContours", u"Toggle Open Contours"},
    {u"atOutlineContoursDirection", u"TActionOutlineContoursDirection", u"Change Contour Direction"},
    {u"atOutlineTransformPoints", u"TActionOutlineTransformPoints", u""},
    {u"atOutlineAddPoints", u"TActionOutlineAddPointsGeneric", u"Add Points"},
    {u"atOutlineDeletePoints", u"TActionOutlineDeletePoints", u"Delete Points"},
    {u"atOutlineMovePoints", u"TActionOutlineMovePoints", u""},
    {u"atOutlineExtendCorner", u"TActionOutlineAddPointsGeneric", u"Extend Corner"},
    {u"atOutlineAddOverlap", u"TActionOutlineGeneric", u"Add Overlap"},
    {u"atOutlineContourSplitSegment", u"TActionOutlineContourSplitSegment", u"Split Segment"},
    {u"atOutlineContourMoveSegment", u"TActionOutlineContourMoveSegment", u"Move Segment"},
    {u"atOutlineContourKnifeOperation", u"TActionOutlineContourKnifeOperation", u"Slice Contours"},
    {u"atOutlinePointsAlign", u"TActionOutlinePointsAlign", u""},
    {u"atOutlinePointsDistribute", u"TActionOutlinePointsDistribute", u""},
    {u"atOutlineElementsOrder", u"TActionOutlineElementsOrder", u""},
    {u"atOutlineElementsAlign", u"TActionOutlineElementsAlign", u""},
    {u"atOutlineElementsDistribute", u"TActionOutlineElementsDistribute", u""},
    {u"atOutlineAddGlyphMembers", u"TActionOutlineAddComponents", u"Add Glyph Members"},
    {u"atOutlineReplaceGlyphMember", u"TActionOutlineReplaceGlyphMember", u"Replace Glyph Member"},
    {u"atOutlineClearMask", u"TActionOutlineMaskGeneric", u"%s - Clear Mask"},
    {u"atOutlineAddToMask", u"TActionOutlineMaskGeneric", u"%s - Add to Mask"},
    {u"atOutlineSetAsMask", u"TActionOutlineMaskGeneric", u"%s - Set as Mask"},
    {u"atOutlineSwapWithMask", u"TActionOutlineSwapWithMask", u"%s - Swap with Mask"},
};

// The expected words are spelled out here and not asked from the code under test, so a changed
// word shows up as a failure.
std::u16string TargetWord(TSelectionTarget aTarget) {
    switch (aTarget) {
    case TSelectionTarget::stFont:
        return u"Font";
    case TSelectionTarget::stFontGlyphs:
        // An empty word is a real expectation, not a gap: captions such as "%s - Clear" keep their
        // separator and become " - Clear" on this target.
        return u"";
    case TSelectionTarget::stGlyphs:
        return u"Glyph";
    case TSelectionTarget::stActiveLayer:
        return u"Layer";
    case TSelectionTarget::stAllLayers:
        return u"All Layers";
    case TSelectionTarget::stVisibleLayers:
        return u"Visible Layers";
    }
    // Reached for a value that matches none of the cases. The question mark then makes the name
    // comparison fail for captions with a placeholder.
    return u"?";
}

// Replaces the first %s in its own copy of the caption: "Set %s Tag Color" with "Layer" becomes
// "Set Layer Tag Color". One replacement is enough, since no caption in kTypeRows has two
// placeholders.
std::u16string Substituted(std::u16string aCaption, const std::u16string& aWord) {
    const size_t at = aCaption.find(u"%s");
    // Captions without a placeholder come back unchanged, so the same expectation formula serves
    // both kinds.
    if (at != std::u16string::npos) {
        aCaption.replace(at, 2, aWord);
    }
    return aCaption;
}

// False for a null action, so a factory that returned nothing would fail the check. The cast also
// accepts classes derived from T.
template <class T> bool IsA(const TActionBase* aAction) {
    return dynamic_cast<const T*>(aAction) != nullptr;
}

// Runs 96 ordinals on 6 targets, 576 combinations. Each one checks the base class's name and then
// what the factory does for that ordinal.
TEST(ActionTypeTable, EveryOrdinalOnEveryTarget) {
    // The loop below indexes the table with the ordinal, so a missing row would be read past the
    // end. The length can't reveal two swapped rows, but the name comparison does.
    static_assert(sizeof(kTypeRows) / sizeof(kTypeRows[0]) == 96);
    // The ordinals the factory can build, with the class expected for each; the other 75 must
    // raise an error. Giving a further type a class means adding it here, or the test reports a
    // failure for its ordinal. Ordinals 77 and 80 share one class.
    const std::map<int, std::function<bool(const TActionBase*)>> built = {
        {58, IsA<TActionOutlineDeleteElements>},    {62, IsA<TActionOutlineTransformElements>},
        {76, IsA<TActionOutlineTransformPoints>},   {77, IsA<TActionOutlineAddPointsGeneric>},
        {78, IsA<TActionOutlineDeletePoints>},      {79, IsA<TActionOutlineMovePoints>},
        {80, IsA<TActionOutlineAddPointsGeneric>},  {45, IsA<TActionGlyphColorize>},
        {46, IsA<TActionGlyphDecolorize>},          {47, IsA<TActionGlyphCOLRtoMono>},
        {48, IsA<TActionGlyphCOLRtoSVG>},           {49, IsA<TActionGlyphColorSVGFromStream>},
        {33, IsA<TActionFontDeleteGlyphs>},         {37, IsA<TActionFontGlyphsFromStream>},
        {25, IsA<TActionFontAutoMetrics>},          {26, IsA<TActionFontOpticalMetrics>},
        {51, IsA<TActionLayerAutoMetrics>},         {52, IsA<TActionLayerPropertyChange>},
        {59, IsA<TActionOutlineDuplicateElements>}, {60, IsA<TActionOutlineAddElements>},
        {61, IsA<TActionOutlineImportFromFiles>},
    };
    for (int ordinal = 0; ordinal < 96; ++ordinal) {
        const TTypeRow& row = kTypeRows[ordinal];
        const auto type = static_cast<TActionType>(ordinal);
        // Adds the type's name to the failures reported in this pass, as the checks below print at
        // most a number.
        SCOPED_TRACE(Utf16ToUtf8(row.Name));
        EXPECT_EQ(ActionTypeName(type), row.Name);
        EXPECT_EQ(ActionTypeClassName(type), row.ClassName);
        EXPECT_EQ(ActionTypeCaption(type), row.Caption);
        // The numbers 0 to 5 correspond to the six targets that TargetWord knows. A further target
        // would need a higher bound here and a word there.
        for (int t = 0; t < 6; ++t) {
            const auto target = static_cast<TSelectionTarget>(t);
            const std::u16string caption = row.Caption;
            // The base class is created directly, not through the factory, because most ordinals
            // have no class to build and because a subclass may form its own name, as the
            // move-points action does.
            TActionBase base(nullptr, type, target);
            // Ordinal 53 on stAllLayers must give "All Layers - Clear". Ordinal 0 has no caption
            // and gives "TActionFontPropertyChange" whatever the target.
            EXPECT_EQ(base.Name(), caption.empty() ? std::u16string(row.ClassName)
                                                   : Substituted(caption, TargetWord(target)))
                << t;
            auto it = built.find(ordinal);
            if (it != built.end()) {
                // A new action is made for each target, since the target is fixed at creation
                // here. The font is null, so construction must not depend on one.
                std::unique_ptr<TActionBase> action = CreateActionByOrdinal(nullptr, ordinal, target);
                EXPECT_TRUE(it->second(action.get())) << t;
                // The class alone does not identify the action: ordinals 77 and 80 build the same
                // one and differ in the type they carry.
                EXPECT_EQ(action->ActionType(), type);
                EXPECT_EQ(action->Target(), target);
            } else {
                try {
                    // The result is dropped on purpose, because the call is expected to throw.
                    // Returning normally leads to the failure on the next line.
                    CreateActionByOrdinal(nullptr, ordinal, target);
                    ADD_FAILURE() << "a class for ordinal " << ordinal;
                } catch (const EActionException& e) {
                    EXPECT_EQ(e.Message(), u"Unknown action type");
                }
            }
        }
    }
    // The loop above ends at 95, so the first number past the table and a much larger one are
    // tried here. The target makes no difference to the expected error.
    for (int ordinal : {96, 255}) {
        EXPECT_THROW(CreateActionByOrdinal(nullptr, ordinal, TSelectionTarget::stGlyphs), EActionException);
    }
}

TEST(ActionTypeTable, CaptionsWithoutAPlaceholderIgnoreTheTargetWord) {
    // The caption is a format with one argument whether it uses it or not.
    EXPECT_EQ(Format(u"Add Master", {u"All Layers"}), u"Add Master");
    // An empty argument removes the placeholder and nothing else, which explains the leading blank
    // in names for the font-glyphs target.
    EXPECT_EQ(Format(u"%s - Clear", {u""}), u" - Clear");
    // The same rule seen through an action: the target's word is "All Layers", yet it doesn't
    // appear, because the caption has no place for it.
    TActionBase action(nullptr, TActionType::atFontMastersAdd, TSelectionTarget::stAllLayers);
    EXPECT_EQ(action.Name(), u"Add Master");
}

// This class derives its name from the flags in fActions. The caption in the type table is empty
// for it, so the base class would show the class name.
TEST(ActionTypeTable, MovePointsNamesItselfFromItsPointActions) {
    using PA = TPointAction;
    struct Case {
        TPointActions actions;
        const char16_t* expected;
    };
    // The rows fix which flag wins. paKeepG1 cancels the "Smooth Curves" name, off-curve beats
    // on-curve when both are set, and a position flag (paSetPosX or paSetPosY) brings back the
    // plain "Move Points", as does an empty set.
    const Case cases[] = {
        {{}, u"Move Points"},
        {{PA::paForceAlign}, u"Smooth and Align Curves"},
        {{PA::paSetForceG1}, u"Smooth Curves"},
        {{PA::paSetForceG1, PA::paKeepG1}, u"Move Points"},
        {{PA::paSet, PA::paSetOnCurve}, u"On-Curve Points"},
        {{PA::paSet, PA::paSetOffCurve}, u"Off-Curve Points"},
        {{PA::paSet, PA::paSetOnCurve, PA::paSetOffCurve}, u"Off-Curve Points"},
        {{PA::paSet, PA::paSetPosX, PA::paSetOnCurve}, u"Move Points"},
        {{PA::paSet, PA::paSetPosY, PA::paSetOffCurve}, u"Move Points"},
    };
    for (const Case& c : cases) {
        TActionOutlineMovePoints action(nullptr, TActionType::atOutlineMovePoints,
                                        TSelectionTarget::stActiveLayer);
        // The flags are assigned after construction, so the name has to be worked out when Name is
        // called and can't be fixed in the constructor.
        action.fActions = c.actions;
        // A set name is not consulted by a class that names itself.
        action.SetName(u"Ignored");
        EXPECT_EQ(action.Name(), c.expected) << Utf16ToUtf8(c.expected);
    }
}

// Whether an action selects everything by itself depends on its class. Transforming or deleting
// elements must not do so, while the point actions and those that add, duplicate or import
// elements do.
TEST(ActionTypeTable, AutoSelectAllPerClass) {
    // Each type listed here must be one the factory can build, as the loop creates the actions
    // through CreateAction and an unknown type would throw.
    const std::pair<TActionType, bool> cases[] = {
        {TActionType::atOutlineTransformElements, false}, {TActionType::atOutlineDeleteElements, false},
        {TActionType::atOutlineTransformPoints, true},    {TActionType::atOutlineDeletePoints, true},
        {TActionType::atOutlineMovePoints, true},         {TActionType::atOutlineAddPoints, true},
        {TActionType::atOutlineExtendCorner, true},       {TActionType::atOutlineAddElements, true},
        {TActionType::atOutlineDuplicateElements, true},  {TActionType::atOutlineImportFromFiles, true},
        {TActionType::atOutlineAutoMetrics, false},       {TActionType::atLayerPropertyChange, false},
    };
    for (const auto& [type, expected] : cases) {
        // The temporary action lives until the end of the full expression, so the call through it
        // is valid. The type is cast to a number for the failure message.
        EXPECT_EQ(CreateAction(nullptr, type, TSelectionTarget::stAllLayers)->AutoSelectAll(), expected)
            << static_cast<int>(type);
    }
    // Built directly because the factory has no class for this type: its ordinal, 57, is not in
    // the map of the first test.
    TActionOutlineConvertCurves convert(nullptr, TActionType::atOutlineConvertCurves,
                                        TSelectionTarget::stAllLayers);
    EXPECT_TRUE(convert.AutoSelectAll());
    // The base class answers False, the default that a subclass has to override in order to select
    // everything.
    TActionBase base(nullptr, TActionType::atGlyphColorize, TSelectionTarget::stGlyphs);
    EXPECT_FALSE(base.AutoSelectAll());
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
