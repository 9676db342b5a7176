#pragma once
// The contour list of one outline: the simple drawing of a glyph layer, the outline that the
// interpolation checks compare across masters, and the outline that the SVG export writes as one path
// element.
//
// The list owns its contours unless created with ownership off (it then holds references only). Every
// per-contour query checks its index and raises the list's index error (EArgumentOutOfRangeException);
// the range queries report a bad range with False instead.

#include "fontdata/kinds/bezier_curves.h"
#include "fontdata/kinds/issue_kinds.h"
#include "fontdata/records/font_data_types.h"
#include "geometry/outline_contours.h"
#include "rtl/lists.h"

#include <cstdint>
#include <string>

namespace qm {

class TContourPairs;
class TContourSelection;

// The four boxes of one outline; Init sets all to (0, 0, 0, 0).
struct TBoundingRects {
    TDoubleRect BoundingBoxPoint;      // all points, control points included
    TDoubleRect BoundingBoxInk;        // the drawn curves
    TDoubleRect BoundingBoxOn;         // on-curve points and implied midpoints
    TDoubleRect BoundingBoxRevSlanted; // the drawn curves with the italic slant undone

    void Init();
};

// Gathers the four boxes of CalcBoundings contour by contour, for callers that make the contours one at
// a time (the boxes of a composite outline, whose member contours need not be kept). Adding the contours
// of a list in order gives exactly that list's CalcBoundings.
class TBoundingRectsAccumulator {
public:
    // aAngle in degrees, as CalcBoundings takes it.
    explicit TBoundingRectsAccumulator(double aAngle);
    void Add(const TContour& aContour);
    // As Add, and gives the contour's CalculateVisualBoundingBox as well, which is the ink box's walk
    // when the ink box needed one.
    TDoubleRect AddGivingVisualBox(const TContour& aContour);
    TBoundingRects Result() const;
    // The contour's visual box, given its point box and on-curve box (which answer it in the common
    // case without walking the curves).
    static TDoubleRect InkBoundingBox(const TContour& aContour, const TDoubleRect& aFull,
                                      const TDoubleRect& aOn);
    // The contour's ink box is its on-curve box (see InkBoundingBox).
    static bool InkIsOnBox(const TContour& aContour, const TDoubleRect& aFull, const TDoubleRect& aOn);

private:
    void AddBoxes(const TContour& aContour, TDoubleRect* aVisualBox);

    bool fSlanted;
    TSkewRecord fSkew;
    TBoundingRects fRects;
    bool fHasPoint = false;
    bool fHasInk = false;
    bool fHasOn = false;
    bool fHasRevSlanted = false;
};

class TOutlineContours : public TObjectList<TContour> {
public:
    explicit TOutlineContours(bool aOwnsObjects = true) : TObjectList<TContour>(aOwnsObjects) {}
    ~TOutlineContours() override;

    // -----------------------------------------------------------------------------------------------
    // Copying and curve kind

    // Appends a copy of every contour of aOutlineContours, in order. Adding a list to itself copies
    // the contours it held at the start once.
    void AddContours(const TOutlineContours& aOutlineContours);
    // Appends a new owned copy of aSource (kind, Closed and points) and returns it.
    TContour* AddDuplicateFrom(const TContour& aSource);
    // Frees the owned contours, then copies every contour of Source. Assigning a list to itself
    // changes nothing.
    void Assign(const TOutlineContours& Source);
    // Converts every contour of another kind to aBezierCurve; contours of that kind are not touched.
    void SetAllBezierCurves(TBezierCurve aBezierCurve, double aTolerance);
    // Every contour has that kind; True for an empty list.
    bool AllBezierCurves(TBezierCurve aValue) const;
    void TransMatrix(const TCM& aTransformationMatrix);

    // -----------------------------------------------------------------------------------------------
    // Bounding boxes (normalised: Top is the smaller y). The whole-list merges give (0, 0, 0, 0) when no
    // contour qualifies.

    TDoubleRect CalculateGlyfBoundingBox(int32_t ContourIndex) const;
    TDoubleRect CalculateVisualBoundingBox(int32_t ContourIndex) const;
    TDoubleRect VisualBoundingBoxSkewed(int32_t aIndex, const TSkewRecord& aSkewRecord) const;
    // All points of every contour; a contour without points contributes (0, 0, 0, 0).
    TDoubleRect CalculateContourGlyfBoundings() const;
    // On-curve points and implied midpoints; a contour without such points contributes (0, 0, 0, 0).
    TDoubleRect CalculateContourOnBoundings() const;
    // The drawn outline of the contours with at least 2 points.
    TDoubleRect CalculateContourVisualBoundings() const;
    // The drawn outline of the contours with at least 3 points, skewed about (0, 0) by aAngle radians
    // along x.
    TDoubleRect CalculateContourRevSlantedBoundings(double aAngle) const;
    // aAngle in degrees; an angle within 1e-4 of 0 gives the ink box as the reverse-slanted box.
    TBoundingRects CalcBoundings(double aAngle) const;
    // The drawn outline of the contours aIndex .. aIndex + aCount - 1 that have at least 3 points; (0, 0)
    // means all contours. False, with aBoundingBox untouched, for a bad range or when none qualifies.
    bool VisualBoundingBoxRange(TDoubleRect& aBoundingBox, int32_t aIndex, int32_t aCount) const;
    // As VisualBoundingBoxRange, then skewed by aAngleX radians about the centre of that box.
    bool VisualBoundingBoxRangeSkewed(TDoubleRect& aBoundingBox, int32_t aIndex, int32_t aCount,
                                      double aAngleX) const;

    // -----------------------------------------------------------------------------------------------
    // Interpolation tests against the outline of another master or layer

    // The first failing test decides: contour counts, point counts, on-curve pattern, curve kinds,
    // Closed.
    TInterpolationIssues Compatible(const TOutlineContours& aOutlineContours) const;
    // Direction, start point and swapped contours; writes the recommendation fields of every contour of
    // this list. aOutlineContours must have at least as many contours (else the list's index error).
    TInterpolationIssuesExtended CompatibleExtended(const TOutlineContours& aOutlineContours);

    // -----------------------------------------------------------------------------------------------
    // Other

    // One SVG path element holding the path data of every contour; aFill, when not empty, is written
    // after the d attribute as it stands.
    std::u16string ToPath(bool aSingleLine, const std::u16string& aFill) const;
    // Cleans every contour; True when any contour changed.
    bool RemoveRedundantPoints(bool AllowOnCurveDiagonals, bool AllowOffCurveDiagonals,
                               double TheMaximumRedundantOnCurvePointDistance,
                               double TheMaximumRedundantOffCurvePointDistance);
    // The smallest distance between contour aIndex and any other contour; -1 when none is measurable.
    double CalculateMinDistanceBetweenContours(int32_t aIndex) const;
    // Reorders the contours so that every container comes before the contours it contains. The stored
    // directions are used as they stand. When a pass frees no contour (contours that cross and both run
    // as outer contours), the ordering stops and the remaining contours keep their places.
    void OrderBySVG();
    // Adds the containment and crossing relations of the contours to aPairs (then FixCertains); crossing
    // contours are added to aSelection when given.
    void BuildContourPairs(TContourPairs& aPairs, TContourSelection* aSelection) const;
};

} // namespace qm
