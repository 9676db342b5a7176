#include "outline/selection_boxes.h"

#include "geometry/outline_contours.h"
#include "outline/glyph_layer.h"
#include "outline/layer_selection.h"
#include "outline/outline_base.h"
#include "outline/outline_element_list.h"
#include "outline/outline_elements.h"

namespace qm {

TSelectionBoundingBoxes::TSelectionBoundingBoxes(TBaseGlyphLayer* aOwner) : fOwner(aOwner) {}

TSelectionBoundingBoxes::~TSelectionBoundingBoxes() {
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
    fColorGlyphSelectionBoundingBoxUnits = TDoubleRect();
    fSelectionBoundingBoxUnitsElements = TDoubleRect();
    fPointSelectionBoundingBoxUnits = TDoubleRect();
    if (fOwner == nullptr) {
        return;
    }
    TGlyphLayerSelection* selection = nullptr;
    TOutlineBase* outline = fOwner->Outline();
    if (selection == nullptr || outline == nullptr) {
        return;
    }
    TOutlineElements& elements = outline->Elements();

    bool first = true;
    for (int32_t index : *selection->ElementSelection()) {
        if (!elements.ValidIndex(index)) {
            continue;
        }
        const TDoubleRect box = elements.Elements(index)->VisualBoundingBox();
        fSelectionBoundingBoxUnitsElements = first ? box : UnionDoubleRect(fSelectionBoundingBoxUnitsElements, box);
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
    fRecalcControlPointContour = true;
    fRecalcControlPointPoint = false;
}

void TSelectionBoundingBoxes::ResetControlPointPoint() {
    fRecalcControlPointPoint = true;
    fRecalcControlPointContour = false;
}

TCoordinatePoint TSelectionBoundingBoxes::ControlPoint() {
    if (fRecalcControlPointContour) {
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
    fControlPointUnits = aValue;
    if (fOnChange) {
        fOnChange(this);
    }
}

} // namespace qm
