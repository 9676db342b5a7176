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
    // The fifteen lists, made by the first calculation: a font read makes thousands of layers whose
    // issues are never asked for.
    struct TLists;
    std::unique_ptr<TLists> fLists;
};

} // namespace qm
