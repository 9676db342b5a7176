#pragma once
// What an operation applies to, what kind of element is selected, how a selection is transformed, and
// the numbers the transform panel shows for it.
//
// Ordinals matter: project streams, undo entries and the panels address these values by number, so
// values are only ever appended, never reordered.

#include "fontdata/records/font_data_types.h"
#include "foundation/enum_ordinals.h"

#include <cstdint>

namespace qm {

// What an operation applies to: the font, glyphs or layers.
enum class TSelectionTarget : uint8_t {
    stFont,
    stFontGlyphs,
    stGlyphs,
    stActiveLayer,
    stAllLayers,
    stVisibleLayers
};

// What kind of element is selected.
enum class TElementSelectionMode : uint8_t { smUnknown, smElement, smPoint, smColorCOLR, smColorSVG };

// Which transform handles the user is working with.
enum class TUserSelector : uint8_t { usNone, usMove, usResize, usRotateAndSkew };

// Transform mode of a point selection and of a contour selection.
enum class TPointSelectionMode : uint8_t { psmMove, psmResize, psmRotateAndSkew };
enum class TContourSelectionMode : uint8_t { csmResize, csmRotateAndSkew };

// Kind of transformation of the transform panel.
enum class TTransformAction : uint8_t { taMove, taPos, taScale, taRotate, taSkew, taComplete };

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

QM_ENUM_COUNT_FROM_LAST(TSelectionTarget, stVisibleLayers)
QM_ENUM_COUNT_FROM_LAST(TUserSelector, usRotateAndSkew)
QM_ENUM_COUNT_FROM_LAST(TPointSelectionMode, psmRotateAndSkew)
QM_ENUM_COUNT_FROM_LAST(TContourSelectionMode, csmRotateAndSkew)
QM_ENUM_COUNT_FROM_LAST(TElementSelectionMode, smColorSVG)
QM_ENUM_COUNT_FROM_LAST(TTransformAction, taComplete)

} // namespace qm
