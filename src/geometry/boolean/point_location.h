#pragma once
// Where points and working contours lie relative to working contours: the tests on which the boolean
// operations decide what to keep.
//
// Every test treats a contour as closed. A point is located by the even-odd rule along the horizontal
// line through it; "on the outline" means within 1e-4 of it. Cubic and quadratic contours are both
// accepted; an empty contour contains nothing.

#include "fontdata/records/font_data_types.h"
#include "geometry/boolean/working_contours.h"

#include <cstdint>
#include <memory>

namespace qm {

// The contour's direction, computed on a temporary outline contour of the same kind the first time and
// cached in FContourDirection (only Reverse changes the cache afterwards).
TContourDirection ContourDirection(TContourMSI& aContour);

// (X, Y) lies inside the contour by the even-odd rule; a point within 1e-7 of the height of an edge's
// lower end counts as at that height. False for an empty contour.
bool PointInContour(const TContourMSI& aContour, double X, double Y);
// A point on the piece that starts at point Index (taken cyclically): the middle of a line, B(0.25) or
// B(0.75) of a quadratic for the piece that starts at its start or at its control point, B(0.5) of the
// cubic that Index belongs to. Raises the list's index error on an empty contour.
TCoordinatePoint HalfWayAfterPoint(const TContourMSI& aContour, int32_t Index);
// Where the test point of aOtherContour's piece at aPointIndex lies relative to aContour.
TContourMSI::TPointLocation PointLocationHalfWayAfterPoint(const TContourMSI& aContour,
                                                           const TContourMSI& aOtherContour,
                                                           int32_t aPointIndex);
// PointLocationHalfWayAfterPoint(...) == plInside.
bool PointInsideHalfWayAfterPoint(const TContourMSI& aContour, const TContourMSI& aOtherContour,
                                  int32_t aPointIndex);
// A contour read once for the location tests of many pieces of other contours against it, as
// PointInsideHalfWayAfterPoint makes them; the contour must stay alive and as it was while this is used.
class TLocationTarget {
public:
    explicit TLocationTarget(const TContourMSI& aContour);
    ~TLocationTarget();

    // PointInsideHalfWayAfterPoint(the contour, aOtherContour, aPointIndex).
    bool InsideHalfWayAfterPoint(const TContourMSI& aOtherContour, int32_t aPointIndex) const;

private:
    std::shared_ptr<const void> fPrepared;
};
// How aContour lies relative to TheOtherContour: osInside (aContour inside the other), osOutside (the
// other inside aContour), osEqual (the same cycle of points, any start, either direction),
// osOverlapping, or osNotOverlapping (apart, or either contour empty).
TOverlapStatus OverlapStatus(const TContourMSI& aContour, const TContourMSI& TheOtherContour);
// One-sided: where the pieces of aContour lie relative to aOther. Pieces that aOther shares, and pieces
// whose middle lies on aOther's outline, decide nothing; osNotOverlapping when nothing was decided.
TOverlapStatus ClassifyAgainst(const TContourMSI& aContour, const TContourMSI& aOther);

// Contours prepared once for a run of location tests among them, so that each is read only once. Every
// contour added must stay unchanged, and alive, while the pass is in use.
class TLocationPass {
public:
    TLocationPass();
    ~TLocationPass();
    TLocationPass(const TLocationPass&) = delete;
    TLocationPass& operator=(const TLocationPass&) = delete;

    // Adds aContour and returns its number in the pass (0, 1, ... in the order added).
    int32_t Add(const TContourMSI& aContour);
    // OverlapStatus of the contours numbered a and b. A number not in the pass raises std::out_of_range.
    TOverlapStatus Status(int32_t a, int32_t b) const;
    // Status(a, b) is osInside or osEqual; cheaper than Status, since a piece of contour a outside
    // contour b settles it.
    bool InsideOrEqual(int32_t a, int32_t b) const;

private:
    struct TLocPassData;
    std::unique_ptr<TLocPassData> fData;
};

// The winding number at TheLocation: +1 for every clockwise and -1 for every counter-clockwise contour
// of the list around it. Computes (and caches) the directions of the contours asked.
int32_t GetLocationUnitedDirection(TContourMSIList& aList, const TCoordinatePoint& TheLocation);
// Sets ElementDepth2 of every contour: the number of other contours of the list that it lies inside of
// or equals.
void CalculateElementDepth2(TContourMSIList& aList);
// The innermost contour of the list around TheContour; nullptr when none.
TContourMSI* GetParentContour(const TContourMSIList& aList, const TContourMSI& TheContour);

} // namespace qm
