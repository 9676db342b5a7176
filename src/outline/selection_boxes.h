#pragma once
// TSelectionBoundingBoxes: the boxes, in font units, of what is selected in one glyph layer (the selected
// colour layers, elements and points) and the control point about which the editor rotates and skews
// a selection. The boxes are computed on the first read after Invalidate; what is not selected, and
// indexes that no longer resolve (a deleted element, a stale point), leave a box at (0, 0, 0, 0).

#include "fontdata/records/font_data_types.h"
#include "foundation/base_object.h"

namespace qm {

class TBaseGlyphLayer;

class TSelectionBoundingBoxes : public TObjectEx {
    QM_CLASS(TSelectionBoundingBoxes, TObjectEx)
public:
    // aOwner is the owning layer (not owned); with a null owner every box stays (0, 0, 0, 0).
    explicit TSelectionBoundingBoxes(TBaseGlyphLayer* aOwner);
    TSelectionBoundingBoxes(const TSelectionBoundingBoxes&) = delete;
    TSelectionBoundingBoxes& operator=(const TSelectionBoundingBoxes&) = delete;
    ~TSelectionBoundingBoxes() override;

    TBaseGlyphLayer* Owner() const { return fOwner; }

    // The boxes are outdated: the next read computes them again.
    void Invalidate() { fFieldsCalculated = false; }
    bool FieldsCalculated() const { return fFieldsCalculated; }

    // Bring the boxes up to date, then return one. A computation that raises leaves the boxes outdated
    // and propagates.
    TDoubleRect ColorGlyph();
    TDoubleRect Elements();
    TDoubleRect Point();
    // A corner of the element box / the point box; the kinds named Top lie at the larger y.
    TCoordinatePoint ElementCorner(TCornerKind aCornerKind);
    TCoordinatePoint PointCorner(TCornerKind aCornerKind);

    // The next read of ControlPoint takes the centre of the element box / of the point box.
    void ResetControlPointContour();
    void ResetControlPointPoint();
    TCoordinatePoint ControlPoint();
    // Stores a different point and signals fOnChange; an equal one (exactly) changes nothing.
    void SetControlPoint(const TCoordinatePoint& aValue);

    TBaseGlyphLayer* fOwner = nullptr;
    bool fFieldsCalculated = false;
    bool fRecalcControlPointContour = false;
    bool fRecalcControlPointPoint = false;
    TDoubleRect fColorGlyphSelectionBoundingBoxUnits;
    TDoubleRect fSelectionBoundingBoxUnitsElements;
    TDoubleRect fPointSelectionBoundingBoxUnits;
    TCoordinatePoint fControlPointUnits;
    // Set by the owning layer to its DoSelectionChange.
    TNotifyEvent fOnChange;

private:
    void UpdateFields();
    void CalculateFields();
};

} // namespace qm
