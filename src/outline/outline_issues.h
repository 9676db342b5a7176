#pragma once
// TOutlineIssues: the cached result of validating one glyph layer's outline (intersecting elements,
// duplicate, redundant and suspicious points, contours in the wrong direction or overlapping,
// duplicate, empty and scaled components, missing on-curve extremes). All fifteen lists are computed
// together on the first read after an invalidation, with the layer outline's checks and the
// process-wide validation settings; the layer invalidates them whenever its outline changes.
//
// The lists are marked current before the checks run: a check that raises leaves the lists it has
// filled so far and the issues count as computed until the next Invalidate, so a failing outline is
// not checked again on every repaint.

#include "foundation/base_object.h"

#include <memory>

namespace qm {

class TCoordinateList;
class TElementSelection;
class TPointSelection;

class TOutlineIssues : public TObjectEx {
    QM_CLASS(TOutlineIssues, TObjectEx, .LogTagName = u"TOutlineIssues")
public:
    // aOwner is the layer (a TBaseGlyphLayer); anything else raises EInvalidCast on the first read.
    explicit TOutlineIssues(TObjectEx* aOwner);
    ~TOutlineIssues() override;
    TOutlineIssues(const TOutlineIssues&) = delete;
    TOutlineIssues& operator=(const TOutlineIssues&) = delete;

    // Not current, every list emptied.
    void Invalidate();
    bool FieldsCalculated() const { return fFieldsCalculated; }
    TObjectEx* Owner() const { return fOwner; }

    TElementSelection& IntersectingElements();
    TCoordinateList& IntersectingContoursPoints();
    TElementSelection& IntersectingComponents();
    TCoordinateList& IntersectingComponentsPoints();
    TPointSelection& DuplicateKnots();
    TCoordinateList& OffCurveExtremePoints();
    TPointSelection& RedundantPoints();
    TPointSelection& SuspiciousPoints();
    TElementSelection& OneAndTwoPointsContours();
    TElementSelection& ContoursWrongDirection();
    TElementSelection& ContoursOverlapping();
    TElementSelection& DuplicateGlyphs();
    TElementSelection& EmptyComposites();
    TElementSelection& ScaledComponents();
    TElementSelection& DuplicateContours();

private:
    void CalculateIfNeeded();
    void Calculate();

    TObjectEx* fOwner;
    bool fFieldsCalculated = false;
    std::unique_ptr<TElementSelection> fIntersectingElements;
    std::unique_ptr<TCoordinateList> fIntersectingContoursPoints;
    std::unique_ptr<TElementSelection> fIntersectingComponents;
    std::unique_ptr<TCoordinateList> fIntersectingComponentsPoints;
    std::unique_ptr<TPointSelection> fDuplicateKnots;
    std::unique_ptr<TCoordinateList> fOffCurveExtremePoints;
    std::unique_ptr<TPointSelection> fRedundantPoints;
    std::unique_ptr<TPointSelection> fSuspiciousPoints;
    std::unique_ptr<TElementSelection> fOneAndTwoPointsContours;
    std::unique_ptr<TElementSelection> fContoursWrongDirection;
    std::unique_ptr<TElementSelection> fContoursOverlapping;
    std::unique_ptr<TElementSelection> fDuplicateGlyphs;
    std::unique_ptr<TElementSelection> fEmptyComposites;
    std::unique_ptr<TElementSelection> fScaledComponents;
    std::unique_ptr<TElementSelection> fDuplicateContours;
};

} // namespace qm
