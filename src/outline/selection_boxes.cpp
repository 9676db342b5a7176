/*
 * Caches three boxes over the owning layer's selection, which every box and corner getter
 * refreshes through UpdateFields before reading. CalculateFields goes through the selected colour
 * layers, elements and points in turn, passes over what does not resolve or draws nothing, and
 * unites the rest. The control point lives outside that cache: a reset only raises a flag, and the
 * next ControlPoint read turns it into the middle of the element or point box. SetControlPoint is
 * where the point is stored and fOnChange is called.
 */
#include "outline/selection_boxes.h"

#include "fontcontainer/color_glyphs.h"
#include "fontcontainer/glyph_container.h"
#include "geometry/outline_contours.h"
#include "geometry/outline_contours_list.h"
#include "outline/glyph_layer.h"
#include "outline/glyph_layers.h"
#include "outline/layer_selection.h"
#include "outline/outline_base.h"
#include "outline/outline_data.h"
#include "outline/outline_element_list.h"
#include "outline/outline_elements.h"

namespace qm {

namespace {

// The box a selected element adds to the element box; False when the element draws nothing (a path
// without points, a component whose glyph has no contour of 2 points or more). Such an element adds
// nothing: its empty box at (0, 0) would stretch the selection's box to the origin.
bool SelectedElementVisualBox(const TOutlineElement& aElement, TDoubleRect& aBox) {
    if (const TOutlineComponent* component = aElement.AsComponent()) {
        TOutlineContours contours;
        component->CopyDecomposed(contours);
        bool drawn = false;
        for (const TContour* contour : contours) {
            // The contours the visual box measures.
            drawn = drawn || contour->Count() >= 2;
        }
        if (!drawn) {
            return false;
        }
        aBox = contours.CalculateContourVisualBoundings();
        return true;
    }
    // A path with a single point passes this test and adds its box, whereas a component needs a
    // contour of at least 2 points. An element that is neither a component nor a path goes
    // straight to its own visual box.
    if (const TOutlinePath* path = aElement.AsPath(); path != nullptr && path->Contour().Count() == 0) {
        return false;
    }
    aBox = aElement.VisualBoundingBox();
    return true;
}

} // namespace

TSelectionBoundingBoxes::TSelectionBoundingBoxes(TBaseGlyphLayer* aOwner) : fOwner(aOwner) {}

TSelectionBoundingBoxes::~TSelectionBoundingBoxes() {
    // Dropped first, so that nothing later in the destruction can call back into the owning layer.
    fOnChange = nullptr;
}

void TSelectionBoundingBoxes::UpdateFields() {
    if (fFieldsCalculated) {
        return;
    }
    // Set first, so that a read from inside the computation does not start it again; a computation
    // that fails leaves the boxes outdated, to be computed afresh on the next read.
    fFieldsCalculated = true;
    try {
        CalculateFields();
    } catch (...) {
        fFieldsCalculated = false;
        throw;
    }
}

void TSelectionBoundingBoxes::CalculateFields() {
    // Zeroed before the early returns below, so that a missing owner, selection or outline cannot
    // leave the boxes of an earlier selection in place.
    fColorGlyphSelectionBoundingBoxUnits = TDoubleRect();
    fSelectionBoundingBoxUnitsElements = TDoubleRect();
    fPointSelectionBoundingBoxUnits = TDoubleRect();
    if (fOwner == nullptr) {
        return;
    }
    TGlyphLayerSelection* selection = fOwner->Selection();
    if (selection == nullptr) {
        return;
    }

    // While this is true the box holds no content, so the first item replaces it instead of being
    // united with the zero box. A lone item spanning x 100 to 300 would otherwise give 0 to 300.
    // Each of the three loops starts it afresh.
    bool first = true;
    const TGlyphContainer* glyph = fOwner->Glyph();
    const TColorGlyphs* colors = glyph != nullptr ? glyph->ColorGlyphs() : nullptr;
    if (colors != nullptr && colors->Count() > 0) {
        TBaseLayer* baseLayer = fOwner->BaseLayer();
        for (int32_t index : colors->ColorGlyphSelection()) {
            if (!colors->ValidIndex(index)) {
                continue;
            }
            TGlyphContainer* layerGlyph = colors->Items(index)->Glyph();
            if (layerGlyph == nullptr || layerGlyph->Layers() == nullptr) {
                continue;
            }
            // Asked for at the owner's base layer, so colour layers are measured at the location
            // being edited. The instance is held in a local for the whole iteration because
            // layerOutline is a raw pointer reached through it.
            const std::unique_ptr<TLayerInstance> instance =
                layerGlyph->Layers()->InstanceNeededEx(baseLayer);
            TOutlineBase* layerOutline =
                instance != nullptr && instance->Layer() != nullptr ? instance->Layer()->Outline() : nullptr;
            // A colour layer that draws nothing adds nothing, as an empty element does.
            if (layerOutline == nullptr || !layerOutline->HasOutlines()) {
                continue;
            }
            const TDoubleRect box = layerOutline->BoundingBoxInk();
            fColorGlyphSelectionBoundingBoxUnits =
                first ? box : UnionDoubleRect(fColorGlyphSelectionBoundingBoxUnits, box);
            first = false;
        }
    }

    TOutlineBase* outline = fOwner->Outline();
    // The colour box is already complete here and stays valid without an outline; only the element
    // and point boxes remain zero.
    if (outline == nullptr) {
        return;
    }
    TOutlineElements& elements = outline->Elements();
    first = true;
    for (int32_t index : *selection->ElementSelection()) {
        TDoubleRect box;
        if (!elements.ValidIndex(index) || !SelectedElementVisualBox(*elements.Elements(index), box)) {
            continue;
        }
        fSelectionBoundingBoxUnitsElements =
            first ? box : UnionDoubleRect(fSelectionBoundingBoxUnitsElements, box);
        first = false;
    }

    first = true;
    for (const TPointSelectionItem& item : *selection->PointSelection()) {
        TTrueTypePoint* node = nullptr;
        if (!elements.GetNode(item, node) || node == nullptr) {
            continue;
        }
        const TCoordinatePoint p = node->Coordinate;
        if (first) {
            // The first point gives a box without extent, which later points widen: (10, 20) and
            // then (40, 5) end as x 10 to 40 and y 5 to 20.
            fPointSelectionBoundingBoxUnits = DoubleRectFromPoint(p);
            first = false;
        } else {
            IncludePointInDoubleRect(fPointSelectionBoundingBoxUnits, p);
        }
    }
}

TDoubleRect TSelectionBoundingBoxes::ColorGlyph() {
    UpdateFields();
    return fColorGlyphSelectionBoundingBoxUnits;
}

TDoubleRect TSelectionBoundingBoxes::Elements() {
    UpdateFields();
    return fSelectionBoundingBoxUnitsElements;
}

TDoubleRect TSelectionBoundingBoxes::Point() {
    UpdateFields();
    return fPointSelectionBoundingBoxUnits;
}

TCoordinatePoint TSelectionBoundingBoxes::ElementCorner(TCornerKind aCornerKind) {
    UpdateFields();
    return GetDoubleRectCornerPoint(fSelectionBoundingBoxUnitsElements, aCornerKind);
}

TCoordinatePoint TSelectionBoundingBoxes::PointCorner(TCornerKind aCornerKind) {
    UpdateFields();
    return GetDoubleRectCornerPoint(fPointSelectionBoundingBoxUnits, aCornerKind);
}

void TSelectionBoundingBoxes::ResetControlPointContour() {
    // Raising one flag lowers the other, so the last reset before a read decides which box is
    // used. Nothing is computed yet, so the selection may still change and the boxes be
    // invalidated in between.
    fRecalcControlPointContour = true;
    fRecalcControlPointPoint = false;
}

void TSelectionBoundingBoxes::ResetControlPointPoint() {
    fRecalcControlPointPoint = true;
    fRecalcControlPointContour = false;
}

TCoordinatePoint TSelectionBoundingBoxes::ControlPoint() {
    if (fRecalcControlPointContour) {
        // Lowered before SetControlPoint, which may call fOnChange: a handler that reads
        // ControlPoint then gets the stored point instead of starting the recalculation again. An
        // element box from (100, 0) to (300, 700) gives (200, 350).
        fRecalcControlPointContour = false;
        SetControlPoint(ElementCorner(TCornerKind::ckMiddle));
    }
    if (fRecalcControlPointPoint) {
        fRecalcControlPointPoint = false;
        SetControlPoint(PointCorner(TCornerKind::ckMiddle));
    }
    return fControlPointUnits;
}

void TSelectionBoundingBoxes::SetControlPoint(const TCoordinatePoint& aValue) {
    if (aValue.X == fControlPointUnits.X && aValue.Y == fControlPointUnits.Y) {
        return;
    }
    // Stored before the notification, so a handler that reads the point sees the new value.
    fControlPointUnits = aValue;
    if (fOnChange) {
        fOnChange(this);
    }
}

} // namespace qm
