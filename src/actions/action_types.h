#pragma once
// TActionType: the kind of an edit action. Its ordinal is the first field of every undo record, and
// undo creates the action class back from it, so values are only ever appended, never reordered.

#include "foundation/enum_ordinals.h"

#include <cstdint>
#include <memory>
#include <string_view>

namespace qm {

class TActionBase;
class TFontContainer;
enum class TSelectionTarget : uint8_t;

enum class TActionType : uint8_t {
    atFontPropertyChange,
    atFontAxesPropertyChange,
    atFontAxisValuesPropertyChange,
    atFontMastersPropertyChange,
    atFontInstancesPropertyChange,
    atFontAxesAdd,
    atFontAxesDelete,
    atFontAxisOrder,
    atFontAxisValuesAdd,
    atFontAxisValuesDelete,
    atFontAxisValuesGenerate,
    atFontAxisValuesMultiAdd,
    atFontAxisValuesMultiChange,
    atFontAxisValuesMultiDelete,
    atFontMastersAdd,
    atFontMastersDelete,
    atFontInstancesAdd,
    atFontInstancesDelete,
    atFontInstancesGenerate,
    atFontMastersInterpolate,
    atFontMastersSetAsDefault,
    atFontMastersAddLayer,
    atFontMastersDeleteLayer,
    atFontMastersMakeCompatible,
    atFontMastersCalc,
    atFontAutoMetrics,
    atFontOpticalMetrics,
    atFontGaspRange,
    atFontSetSingleName,
    atFontAxesSetSingleName,
    atFontAxisValuesSetSingleName,
    atFontMastersSetSingleName,
    atFontInstancesSetSingleName,
    atFontDeleteGlyphs,
    atFontAddCharacters,
    atFontGlyphNew,
    atFontFormulaNew,
    atFontGlyphsFromStream,
    atFontCompleteComposites,
    atFontTurnElementsIntoComponent,
    atGlyphCodePointsChange,
    atGlyphCustomFormula,
    atGlyphAutoAttach,
    atGlyphTypeChange,
    atGlyphPropertyChange,
    atGlyphColorize,
    atGlyphDecolorize,
    atGlyphCOLRtoMono,
    atGlyphCOLRtoSVG,
    atGlyphColorSVGFromStream,
    atTagChange,
    atOutlineAutoMetrics,
    atLayerPropertyChange,
    atOutlineMakeEmpty,
    atOutlineDecompose,
    atOutlineDecomposeComponents,
    atOutlineOutlineContoursOperation,
    atOutlineConvertCurves,
    atOutlineDeleteElements,
    atOutlineDuplicateElements,
    atOutlineAddElements,
    atOutlineImportFromFiles,
    atOutlineTransformElements,
    atOutlineJoinContours,
    atOutlineSplitContours,
    atOutlineSplitSelfIntersectingContours,
    atOutlineOptimizeContours,
    atOutlineValidationAddOnCurveExtremes,
    atOutlineValidationFixDuplicateKnots,
    atOutlineValidationRemoveRedundantPoints,
    atOutlineValidationRemoveDuplicateElements,
    atOutlineValidationCorrectContourDirections,
    atOutlineValidationRemoveMarginalElements,
    atOutlineFirstPoint,
    atOutlineToggleOpenContours,
    atOutlineContoursDirection,
    atOutlineTransformPoints,
    atOutlineAddPoints,
    atOutlineDeletePoints,
    atOutlineMovePoints,
    atOutlineExtendCorner,
    atOutlineAddOverlap,
    atOutlineContourSplitSegment,
    atOutlineContourMoveSegment,
    atOutlineContourKnifeOperation,
    atOutlinePointsAlign,
    atOutlinePointsDistribute,
    atOutlineElementsOrder,
    atOutlineElementsAlign,
    atOutlineElementsDistribute,
    atOutlineAddGlyphMembers,
    atOutlineReplaceGlyphMember,
    atOutlineClearMask,
    atOutlineAddToMask,
    atOutlineSetAsMask,
    atOutlineSwapWithMask,
};

QM_ENUM_COUNT_FROM_LAST(TActionType, atOutlineSwapWithMask)

// The number of action types; stored ordinals from here to 255 name no action.
inline constexpr int32_t kActionTypeCount = TEnumTraits<TActionType>::Count;

// The caption the base action gives a type: a format whose only argument is the target's word; empty
// for a type whose class names itself or that has no caption (the class name stands in).
std::u16string_view ActionTypeCaption(TActionType aActionType);
// The name of the class an action type creates ("TActionFontMastersAdd"); several types share one.
std::u16string_view ActionTypeClassName(TActionType aActionType);
// The enumerator's own name ("atFontMastersAdd").
std::u16string_view ActionTypeName(TActionType aActionType);

// Creates the class of a type; a type whose class is not built yet has none.
using TActionCreateFunction = std::unique_ptr<TActionBase> (*)(TFontContainer* aFontContainer,
                                                               TActionType aActionType,
                                                               TSelectionTarget aTarget);
// The class the type creates when nothing is registered over it; null when there is none.
TActionCreateFunction ActionTypeCreateFunction(TActionType aActionType);

} // namespace qm
