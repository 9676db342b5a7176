#pragma once
// What the glyph editor, the contour list and the boolean operations ask of one contour with respect to a
// position or to another contour: is a point inside, is it on the outline, where does a click split a
// segment, how does a drag bend one, do two contours cross, does one lie inside the other.
//
// Nothing here raises for geometry: a position off the outline, a failed margin test or a missing
// crossing answers False. Coordinates written by splits and drags are clamped to -16384 .. 16383, so a
// drag far outside the design space pins the controls at that border.

#include "fontdata/records/font_data_types.h"

#include <cstdint>
#include <memory>

namespace qm {

class TContour;
class TCoordinateList;

// Strictly inside by the even-odd rule, counted along a horizontal ray through aPoint. False for 2 points
// or fewer and outside the box of all points.
bool PointInContourInternally(const TContour& aContour, const TCoordinatePoint& aPoint);
// Inside, or on the outline within aMargin.
bool PointInContour(const TContour& aContour, const TCoordinatePoint& aPoint, double aMargin);
// Some segment passes within aMargin of aPoint. False for 1 point or fewer and outside the box of all
// points grown by aMargin.
bool PointOnOutline(const TContour& aContour, const TCoordinatePoint& aPoint, double aMargin);

// PointOnOutline on one outline asked many times: the outline's box and segments are read once, at the
// first question that needs them. The outline must stay alive and as it was while this is used.
class TOutlineHitTest {
public:
    explicit TOutlineHitTest(const TContour& aContour);
    TOutlineHitTest(const TOutlineHitTest&) = delete;
    TOutlineHitTest& operator=(const TOutlineHitTest&) = delete;
    ~TOutlineHitTest();

    // PointOnOutline(aContour, aPoint, aMargin).
    bool PointOnOutline(const TCoordinatePoint& aPoint, double aMargin) const;

private:
    struct TData;
    const TContour& fContour;
    mutable std::unique_ptr<TData> fData;
};

// Inserts an on-curve point where the first segment within aMargin of aPos passes nearest to it; a curve
// is split into two curves of the same shape, a line only where the perpendicular from aPos meets it.
// aPointIndex gets the new point's position. A negative aMargin skips the box test and takes the nearest
// point of the first segment however far. False for fewer than 2 points or when no segment is near
// enough.
bool SplitContourSegmentAtPos(TContour& aContour, const TCoordinatePoint& aPos, double aMargin,
                              int32_t& aPointIndex);
// Bends the first segment within aMargin of aPosStart so that it passes (nearly) through aPosEnd: a line
// becomes a curve, a curve's controls move. False, and nothing changes, when no segment is near enough
// or the grab lies beyond or within 0.1 % of the hit segment's end (where the bend would be unbounded).
bool PerformSegmentMove(TContour& aContour, const TCoordinatePoint& aPosStart,
                        const TCoordinatePoint& aPosEnd, double aMargin);

// Some segment of aContour crosses a segment of this contour (touching is not crossing). Crossings go
// into aIntersectingPoints and points where the outlines only touch into aTouchingPoints, when given.
// With aFindAllIntersections False the walk stops at the first segment of this contour that crosses.
// aOther may be aContour itself: its neighbouring segments then do not count as crossing.
bool OverlapsWithContourInternaly(const TContour& aContour, const TContour& aOther,
                                  bool aFindAllIntersections, TCoordinateList* aIntersectingPoints,
                                  TCoordinateList* aTouchingPoints);
// One contour asked the crossing and containment questions many times, as when the contours of an
// outline are compared pair by pair: its box, its segments (each with the box of its points) and the
// copy with on-curve extremes that the point test walks are taken once, at the first question that
// needs them. The answers are exactly those of the free functions. The contour must stay alive and as it
// was while this is used.
class TContourRelationTest {
public:
    explicit TContourRelationTest(const TContour& aContour);
    TContourRelationTest(const TContourRelationTest&) = delete;
    TContourRelationTest& operator=(const TContourRelationTest&) = delete;
    ~TContourRelationTest();

    const TContour& Contour() const { return fContour; }
    // OverlapsWithContourInternaly(Contour(), aOther.Contour(), ...); aOther may be this test itself.
    bool OverlapsWith(const TContourRelationTest& aOther, bool aFindAllIntersections,
                      TCoordinateList* aIntersectingPoints, TCoordinateList* aTouchingPoints) const;
    // PointInContourInternally(Contour(), aPoint).
    bool PointInside(const TCoordinatePoint& aPoint) const;

private:
    struct TData;
    TData& Data() const;
    const TContour& fContour;
    mutable std::unique_ptr<TData> fData;
};

// The outline crosses itself; every crossing goes into aIntersectingPoints when given.
bool SelfIntersecting(const TContour& aContour, TCoordinateList* aIntersectingPoints);
// aContour lies inside aOther: they do not cross and a point of aContour that is not a touching point
// lies strictly inside aOther.
bool InContour(const TContour& aContour, const TContour& aOther);
// The first on-curve point not in aPoints (within 1e-7), else the first middle of two consecutive
// on-curve points, else of two consecutive off-curve points (the pair last - first included). False when
// every candidate is in the list; aPoint then holds the last one tried.
bool GetPointNotInList(const TContour& aContour, const TCoordinateList& aPoints, TCoordinatePoint& aPoint);

} // namespace qm
