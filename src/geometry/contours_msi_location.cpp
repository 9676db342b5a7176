/*
 * Answers where contours lie relative to each other: inside, outside, equal or overlapping, and
 * from that their nesting depth, their parent and the direction sum at a location. Points are
 * first expanded into a cycle with explicit on-curve points, then walked piece by piece; a
 * containment test turns that cycle into a polygon built for one horizontal line and counts
 * crossings. ClassifyAgainst lets the middle of each unshared piece vote, OverlapStatus combines
 * the votes of both directions, and the list functions at the end rest on OverlapStatus or
 * PointInContour. The contours stay unchanged except for the cached direction and ElementDepth2.
 */
#include "geometry/contours_msi_location.h"

#include "geometry/contour_direction.h"
#include "geometry/contour_hits.h"
#include "geometry/curve_functions.h"
#include "geometry/intersecting.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace qm {

namespace {

struct LocPoint {
    TCoordinatePoint P;
    bool OnCurve;
};

// The points of a contour as the walks read them: the implied on-curve points of a quadratic contour
// made explicit, starting at the first on-curve point, so every piece begins at an on-curve point.
std::vector<LocPoint> LocExpand(const TContourMSI& aContour) {
    const int32_t count = aContour.Count();
    std::vector<LocPoint> pts;
    // At most one implied point follows each stored point, so twice the count is enough.
    pts.reserve(static_cast<std::size_t>(count) * 2);
    const bool quadratic = aContour.BezierCurve() == TBezierCurve::bcQuadraticTTF;
    for (int32_t i = 0; i < count; ++i) {
        const TTrueTypePointMSI& p = *aContour.Items(i);
        pts.push_back({p.Coordinate, p.OnCurve});
        const TTrueTypePointMSI& q = *aContour.RealPoint(i + 1);
        // A single off-curve point is its own cyclic neighbour; without the count check it would
        // gain an implied point on top of itself.
        if (quadratic && count >= 2 && !p.OnCurve && !q.OnCurve) {
            pts.push_back({MidPoint(p.Coordinate, q.Coordinate), true});
        }
    }
    // With no on-curve point at all, start reaches the end and the order stays as it is;
    // LocPieceAt then reads the points as straight lines.
    std::size_t start = 0;
    while (start < pts.size() && !pts[start].OnCurve) {
        ++start;
    }
    if (start < pts.size()) {
        std::rotate(pts.begin(), pts.begin() + static_cast<std::ptrdiff_t>(start), pts.end());
    }
    return pts;
}

// One piece of a walk: a line (2 points), a quadratic (3) or a cubic (4).
struct LocPiece {
    int32_t PointCount = 2;
    TCoordinatePoint P[4];
};

// The piece that starts at k. A run of points that forms no curve of the contour's kind is read as
// straight lines.
LocPiece LocPieceAt(const std::vector<LocPoint>& pts, std::size_t k, bool quadratic) {
    // Indices wrap round, so the last piece closes onto the first point. The list must not be
    // empty, as the modulo would divide by zero.
    const std::size_t m = pts.size();
    auto at = [&](std::size_t j) -> const LocPoint& { return pts[(k + j) % m]; };
    LocPiece piece;
    piece.P[0] = at(0).P;
    piece.P[1] = at(1).P;
    // The two points set above already describe a line, so every case that finds no curve can
    // simply return them. In a cubic contour the run on, off, on fails the tests below and yields
    // two lines, one to the off-curve point and one away from it.
    if (!at(0).OnCurve || at(1).OnCurve) {
        return piece;
    }
    if (quadratic) {
        if (at(2).OnCurve) {
            piece.PointCount = 3;
            piece.P[2] = at(2).P;
        }
    } else if (!at(2).OnCurve && at(3).OnCurve) {
        piece.PointCount = 4;
        piece.P[2] = at(2).P;
        piece.P[3] = at(3).P;
    }
    return piece;
}

TCoordinatePoint LocPieceMiddle(const LocPiece& piece) {
    switch (piece.PointCount) {
    case 3:
        return QuadraticPointAt(piece.P[0], piece.P[1], piece.P[2], 0.5);
    case 4:
        return CubicPointAt(piece.P[0], piece.P[1], piece.P[2], piece.P[3], 0.5);
    default:
        return MidPoint(piece.P[0], piece.P[1]);
    }
}

// The polygon that follows a contour closely where it crosses the horizontal line through Y.
class LocPolygon {
public:
    explicit LocPolygon(double aY) : fY(aY) {}

    // Drops a point that coincides with the previous one, because neighbouring pieces and halves
    // both report their common end, and one that coincides with the first, because Contains closes
    // the polygon itself.
    void AddPoint(const TCoordinatePoint& p) {
        if (!fPoints.empty() && (LocNear(p, fPoints.back()) || LocNear(p, fPoints.front()))) {
            return;
        }
        fPoints.push_back(p);
    }

    // The curve covers the parameters a to b of the original piece; each halving halves that
    // width, which is passed to the flatness test, so at depth 3 it is 0.125. Points must arrive
    // in drawing order, hence left before right.
    void AddQuadratic(const TBezierQuadratic& q, double a, double b, int32_t depth) {
        const bool below =
            LessNotSame(q.PointA.Y, fY) && LessNotSame(q.PointB.Y, fY) && LessNotSame(q.PointC.Y, fY);
        const bool above = GreaterNotSame(q.PointA.Y, fY) && GreaterNotSame(q.PointB.Y, fY) &&
                           GreaterNotSame(q.PointC.Y, fY);
        // A curve lies within the hull of its control points. If all of them are on one side of
        // the line, the curve cannot cross it, and its chord gives the same crossing count without
        // any subdivision.
        if (below || above || depth >= kLocMaxDepth || TIntersecting::Flat(q, b - a)) {
            AddPoint(q.PointA);
            AddPoint(q.PointC);
            return;
        }
        AddPoint(q.PointA);
        TBezierQuadratic left, right;
        TIntersecting::SubDivideBezier(q, left, right);
        const double mid = (a + b) / 2;
        AddQuadratic(left, a, mid, depth + 1);
        AddQuadratic(right, mid, b, depth + 1);
    }

    // Works as AddQuadratic does, with four control points to compare and PointD as the end of the
    // chord.
    void AddCubic(const TBezierCubic& c, double a, double b, int32_t depth) {
        const bool below = LessNotSame(c.PointA.Y, fY) && LessNotSame(c.PointB.Y, fY) &&
                           LessNotSame(c.PointC.Y, fY) && LessNotSame(c.PointD.Y, fY);
        const bool above = GreaterNotSame(c.PointA.Y, fY) && GreaterNotSame(c.PointB.Y, fY) &&
                           GreaterNotSame(c.PointC.Y, fY) && GreaterNotSame(c.PointD.Y, fY);
        if (below || above || depth >= kLocMaxDepth || TIntersecting::FlatCubic(c, b - a)) {
            AddPoint(c.PointA);
            AddPoint(c.PointD);
            return;
        }
        AddPoint(c.PointA);
        TBezierCubic left, right;
        TIntersecting::SubDivideBezierCubic(c, left, right);
        const double mid = (a + b) / 2;
        AddCubic(left, a, mid, depth + 1);
        AddCubic(right, mid, b, depth + 1);
    }

    // Even-odd count of the edges that pass to the right of (X, Y), half-open in y.
    bool Contains(double X) const {
        bool inside = false;
        const std::size_t n = fPoints.size();
        for (std::size_t k = 0; k < n; ++k) {
            const TCoordinatePoint& s = fPoints[k];
            const TCoordinatePoint& e = fPoints[(k + 1) % n];
            // An edge owns its lower end but not its upper one, so a vertex exactly on the line is
            // counted once where the outline passes through and zero or two times at a peak or
            // dip. Horizontal edges fail both tests, which also keeps the divisor below from being
            // zero.
            if ((LessOrSame(s.Y, fY) && LessNotSame(fY, e.Y)) ||
                (LessOrSame(e.Y, fY) && LessNotSame(fY, s.Y))) {
                // Both sides are measured from s.X. For the edge (0, 0) to (10, 10) at fY = 5 the
                // crossing is at 5: X = 3 flips the state, X = 7 does not.
                if (LessNotSame(X - s.X, (e.X - s.X) * (fY - s.Y) / (e.Y - s.Y))) {
                    inside = !inside;
                }
            }
        }
        return inside;
    }

private:
    // Halving a curve far beyond this only happens for coordinates no outline has; the chord is then
    // closer than any tolerance.
    static constexpr int32_t kLocMaxDepth = 64;

    static bool LocNear(const TCoordinatePoint& a, const TCoordinatePoint& b) {
        return std::abs(a.X - b.X) < 1e-4 && std::abs(a.Y - b.Y) < 1e-4;
    }

    double fY;
    std::vector<TCoordinatePoint> fPoints;
};

// The flag counts too: a control point and an on-curve point at the same position describe
// different pieces.
bool LocSamePoint(const LocPoint& a, const LocPoint& b) {
    return a.OnCurve == b.OnCurve && TCoordinatePoint::IsEqual(a.P, b.P);
}

// aOther holds the piece of pts at k, in either direction.
bool LocHasPiece(const std::vector<LocPoint>& pts, std::size_t k, int32_t aLength,
                 const std::vector<LocPoint>& aOther) {
    const std::size_t m = pts.size();
    const std::size_t n = aOther.size();
    // A shorter cycle would wrap within the comparison and match one of its points twice.
    if (n < static_cast<std::size_t>(aLength)) {
        return false;
    }
    for (std::size_t s = 0; s < n; ++s) {
        bool forward = true;
        bool backward = true;
        // Both directions are compared in one pass. For a quadratic, the points at s, s + 1, s + 2
        // are held against k, k + 1, k + 2 and against k + 2, k + 1, k, so a piece drawn the
        // opposite way is found as well.
        for (int32_t j = 0; j < aLength && (forward || backward); ++j) {
            const LocPoint& other = aOther[(s + static_cast<std::size_t>(j)) % n];
            forward = forward && LocSamePoint(pts[(k + static_cast<std::size_t>(j)) % m], other);
            backward =
                backward && LocSamePoint(pts[(k + static_cast<std::size_t>(aLength - 1 - j)) % m], other);
        }
        if (forward || backward) {
            return true;
        }
    }
    return false;
}

// Expects points from LocExpand. The polygon is refined only around this Y, so it has to be
// rebuilt for every location tested.
bool LocPointInExpanded(const std::vector<LocPoint>& pts, bool quadratic, double X, double Y) {
    if (pts.empty()) {
        return false;
    }
    LocPolygon polygon(Y);
    std::size_t k = 0;
    while (k < pts.size()) {
        const LocPiece piece = LocPieceAt(pts, k, quadratic);
        switch (piece.PointCount) {
        case 3:
            polygon.AddQuadratic({piece.P[0], piece.P[1], piece.P[2]}, 0, 1, 0);
            break;
        case 4:
            polygon.AddCubic({piece.P[0], piece.P[1], piece.P[2], piece.P[3]}, 0, 1, 0);
            break;
        default:
            polygon.AddPoint(piece.P[0]);
            polygon.AddPoint(piece.P[1]);
            break;
        }
        // The end point of a piece is also the start of the next, hence one less than the point
        // count.
        k += static_cast<std::size_t>(piece.PointCount - 1);
    }
    return polygon.Contains(X);
}

} // namespace

// Calculates the direction on first use and stores it in the contour, which is why the parameter
// is not const. A stored value is returned without looking at the points again, so whoever moves
// points must set it back to cdNotCalculated. The inner call takes a TContour and is a different
// overload, not a recursion.
TContourDirection ContourDirection(TContourMSI& aContour) {
    if (aContour.FContourDirection == TContourDirection::cdNotCalculated) {
        TContour outline(aContour.BezierCurve());
        aContour.AssignTo(outline);
        aContour.FContourDirection = ContourDirection(outline);
    }
    return aContour.FContourDirection;
}

bool PointInContour(const TContourMSI& aContour, double X, double Y) {
    return LocPointInExpanded(LocExpand(aContour), aContour.BezierCurve() == TBezierCurve::bcQuadraticTTF, X,
                              Y);
}

// Gives a point on the outline that belongs to the stretch after Index, with indices taken
// cyclically. The contour must hold at least one point.
TCoordinatePoint HalfWayAfterPoint(const TContourMSI& aContour, int32_t Index) {
    const int64_t i = aContour.RealIndex(Index);
    if (aContour.Count() == 1) {
        return aContour.Items(0)->Coordinate;
    }
    auto pt = [&](int64_t k) -> const TTrueTypePointMSI& { return *aContour.RealPoint(i + k); };
    auto at = [&](int64_t k) -> const TCoordinatePoint& { return pt(k).Coordinate; };
    auto on = [&](int64_t k) { return pt(k).OnCurve; };
    if (aContour.BezierCurve() == TBezierCurve::bcQuadraticTTF) {
        // A quadratic piece is shared by its start and its control point, so each gets its own
        // half: 0.25 after the start, 0.75 after the control. For (0, 0), (50, 100), (100, 0)
        // these are (25, 37.5) and (75, 37.5). Neighbouring off-curve points contribute their
        // implied midpoint as an end.
        if (on(0)) {
            if (on(1)) {
                return MidPoint(at(0), at(1));
            }
            const TCoordinatePoint end = on(2) ? at(2) : MidPoint(at(1), at(2));
            return QuadraticPointAt(at(0), at(1), end, 0.25);
        }
        const TCoordinatePoint start = on(-1) ? at(-1) : MidPoint(at(-1), at(0));
        const TCoordinatePoint end = on(1) ? at(1) : MidPoint(at(0), at(1));
        return QuadraticPointAt(start, at(0), end, 0.75);
    }
    if (on(0) && on(1)) {
        return MidPoint(at(0), at(1));
    }
    // In a cubic contour the start and both controls of a curve give the same point, its middle at
    // 0.5. The three tests find the curve from its start, its first control and its second control
    // in turn.
    if (on(0) && !on(1) && !on(2) && on(3)) {
        return CubicPointAt(at(0), at(1), at(2), at(3), 0.5);
    }
    if (!on(0) && on(-1) && !on(1) && on(2)) {
        return CubicPointAt(at(-1), at(0), at(1), at(2), 0.5);
    }
    if (!on(0) && !on(-1) && on(-2) && on(1)) {
        return CubicPointAt(at(-2), at(-1), at(0), at(1), 0.5);
    }
    // Points that form no cubic: the middle between the piece's ends, an off-curve end read as the
    // middle of the quadratic around it.
    const TCoordinatePoint start = on(0) ? at(0) : QuadraticPointAt(at(-1), at(0), at(1), 0.5);
    const TCoordinatePoint end = on(1) ? at(1) : QuadraticPointAt(at(0), at(1), at(2), 0.5);
    // For on (0, 0), off (10, 10), on (20, 0) and the index of the first, the end is read as (10,
    // 5), so the result is (5, 2.5).
    return MidPoint(start, end);
}

// The point is taken from aOtherContour and located relative to aContour; aPointIndex therefore
// counts in aOtherContour.
TContourMSI::TPointLocation PointLocationHalfWayAfterPoint(const TContourMSI& aContour,
                                                           const TContourMSI& aOtherContour,
                                                           int32_t aPointIndex) {
    const TCoordinatePoint m = HalfWayAfterPoint(aOtherContour, aPointIndex);
    TContour outline(aContour.BezierCurve());
    aContour.AssignTo(outline);
    // Has to come before the containment test, which knows only inside and outside and would
    // assign a point on the outline to one of them.
    if (PointOnOutline(outline, m, 1e-4)) {
        return TContourMSI::TPointLocation::plOnContour;
    }
    return PointInContour(aContour, m.X, m.Y) ? TContourMSI::TPointLocation::plInside
                                              : TContourMSI::TPointLocation::plOutside;
}

// Each piece of aContour that aOther does not share votes with its middle. The start value
// osNotOverlapping remains if no piece votes, as when all of them are shared or their middles lie
// on the other outline. One vote each way makes osOverlapping and ends the walk: for the square 0
// to 10 against the square 4 to 14, the edge middle (5, 0) is outside and (10, 5) is inside.
TOverlapStatus ClassifyAgainst(const TContourMSI& aContour, const TContourMSI& aOther) {
    TOverlapStatus result = TOverlapStatus::osNotOverlapping;
    const std::vector<LocPoint> pts = LocExpand(aContour);
    const std::vector<LocPoint> other = LocExpand(aOther);
    const bool quadratic = aContour.BezierCurve() == TBezierCurve::bcQuadraticTTF;
    const bool otherQuadratic = aOther.BezierCurve() == TBezierCurve::bcQuadraticTTF;
    TContour otherOutline(aOther.BezierCurve());
    aOther.AssignTo(otherOutline);
    std::size_t k = 0;
    while (k < pts.size() && result != TOverlapStatus::osOverlapping) {
        const LocPiece piece = LocPieceAt(pts, k, quadratic);
        const std::size_t step = static_cast<std::size_t>(piece.PointCount - 1);
        if (LocHasPiece(pts, k, piece.PointCount, other)) {
            k += step;
            continue;
        }
        k += step;
        const TCoordinatePoint m = LocPieceMiddle(piece);
        if (PointOnOutline(otherOutline, m, 1e-4)) {
            continue;
        }
        const bool inside = LocPointInExpanded(other, otherQuadratic, m.X, m.Y);
        if (inside) {
            result = result == TOverlapStatus::osOutside ? TOverlapStatus::osOverlapping
                                                         : TOverlapStatus::osInside;
        } else {
            result = result == TOverlapStatus::osInside ? TOverlapStatus::osOverlapping
                                                        : TOverlapStatus::osOutside;
        }
    }
    return result;
}

// The answer describes aContour as seen from TheOtherContour, so swapping the arguments swaps
// osInside and osOutside. Here osOutside means that aContour surrounds the other, whereas from
// ClassifyAgainst it means just that the voting pieces lie outside.
TOverlapStatus OverlapStatus(const TContourMSI& aContour, const TContourMSI& TheOtherContour) {
    if (aContour.Count() == 0 || TheOtherContour.Count() == 0) {
        return TOverlapStatus::osNotOverlapping;
    }
    // Equal contours must be caught first: all their pieces are shared, so ClassifyAgainst would
    // find no votes and report osNotOverlapping.
    if (aContour.IsEqual(TheOtherContour)) {
        return TOverlapStatus::osEqual;
    }
    const TOverlapStatus a = ClassifyAgainst(aContour, TheOtherContour);
    if (a == TOverlapStatus::osInside || a == TOverlapStatus::osOverlapping) {
        return a;
    }
    // Pieces outside the other contour fit both a surrounding and a separate contour; the reverse
    // view decides. For squares 0 to 100 and 40 to 60 the first view says outside and the second
    // inside, so the result is osOutside.
    const TOverlapStatus b = ClassifyAgainst(TheOtherContour, aContour);
    if (b == TOverlapStatus::osInside) {
        return TOverlapStatus::osOutside;
    }
    if (b == TOverlapStatus::osOutside) {
        return TOverlapStatus::osNotOverlapping;
    }
    return a;
}

// Sums the directions of the contours around the location, clockwise as +1 and counter-clockwise
// as -1. Within a counter-clockwise contour nested in a clockwise one the sum is 0, the same as
// where no contour encloses the location.
int32_t GetLocationUnitedDirection(TContourMSIList& aList, const TCoordinatePoint& TheLocation) {
    int32_t result = 0;
    for (int32_t i = aList.Count() - 1; i >= 0; --i) {
        TContourMSI& contour = *aList.Get(i);
        if (!PointInContour(contour, TheLocation.X, TheLocation.Y)) {
            continue;
        }
        const TContourDirection direction = ContourDirection(contour);
        if (direction == TContourDirection::cdClockwise) {
            ++result;
        } else if (direction == TContourDirection::cdCounterClockwise) {
            --result;
        }
    }
    return result;
}

// The depth is the number of other contours that enclose or equal this one. Three nested contours
// get 0, 1 and 2; two equal ones standing alone both get 1, since each counts the other. Every
// ordered pair is compared, so the cost grows with the square of the count.
void CalculateElementDepth2(TContourMSIList& aList) {
    const int32_t count = aList.Count();
    for (int32_t i = 0; i < count; ++i) {
        TContourMSI& x = *aList.Get(i);
        int32_t depth = 0;
        for (int32_t j = 0; j < count; ++j) {
            if (j == i) {
                continue;
            }
            const TOverlapStatus status = OverlapStatus(x, *aList.Get(j));
            if (status == TOverlapStatus::osEqual || status == TOverlapStatus::osInside) {
                ++depth;
            }
        }
        x.ElementDepth2 = depth;
    }
}

// Finds the innermost contour around TheContour, or null if there is none. The result points to
// the list's own element. A contour equal to TheContour is no parent, although it adds to the
// depth above.
TContourMSI* GetParentContour(const TContourMSIList& aList, const TContourMSI& TheContour) {
    TContourMSI* candidate = nullptr;
    for (int32_t i = aList.Count() - 1; i >= 0; --i) {
        TContourMSI* y = aList.Get(i);
        if (y == &TheContour || OverlapStatus(TheContour, *y) != TOverlapStatus::osInside) {
            continue;
        }
        // A later find replaces the candidate only if it lies inside it, so the list order does
        // not matter for nested contours. Among equal ones the highest index stays, as it is met
        // first and osEqual does not replace it.
        if (candidate == nullptr || OverlapStatus(*y, *candidate) == TOverlapStatus::osInside) {
            candidate = y;
        }
    }
    return candidate;
}

} // namespace qm
