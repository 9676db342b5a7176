// The geometry primitives of TIntersecting.

#include "geometry/plane_geometry.h"

#include "fontdata/records/line_double.h"
#include "geometry/outline_contours.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace qm {

namespace {

constexpr double kDegreesToRadians = std::numbers::pi / 180.0;

// The control-point boxes of the box tests are grown by these margins before comparing.
constexpr double kQuadraticBoxMargin = 1e-5;
// Used only where a cubic is tested against a line, and a hundred times the other margin; the
// cubic boxes of CurveSearchBox grow by kQuadraticBoxMargin instead.
constexpr double kCubicLineBoxMargin = 0.001;

// IncludePointInDoubleRect written out where the subdivision searches can have it inlined: they build
// boxes of control points at every step.
inline void IncludePointInBox(TDoubleRect& r, const TCoordinatePoint& p) {
    // The box must already hold a real point. One that started as (0, 0, 0, 0) would keep the
    // origin inside it for good.
    r.Left = std::min(r.Left, p.X);
    r.Top = std::min(r.Top, p.Y);
    r.Right = std::max(r.Right, p.X);
    r.Bottom = std::max(r.Bottom, p.Y);
}

// The box of a quadratic's three points, written here where the compiler can see it: the crossing
// searches test two such boxes, grown by their margin, at every halving.
inline TDoubleRect QuadraticPointBox(const TBezierQuadratic& q) {
    TDoubleRect result{std::min(q.PointA.X, q.PointB.X), std::min(q.PointA.Y, q.PointB.Y),
                       std::max(q.PointA.X, q.PointB.X), std::max(q.PointA.Y, q.PointB.Y)};
    IncludePointInBox(result, q.PointC);
    return result;
}

inline TDoubleRect BoxWithMargin(const TDoubleRect& aRect, double aMargin) {
    // Expects a normalised box. With Left 10 and Right 0, a margin of 1 gives 9 and 1, which
    // narrows the box instead of widening it.
    return {aRect.Left - aMargin, aRect.Top - aMargin, aRect.Right + aMargin, aRect.Bottom + aMargin};
}

inline bool BoxesOverlap(const TDoubleRect& a, const TDoubleRect& b) {
    return TIntersecting::OverlappingBoundingBoxesReal(a, b);
}

// A three-way comparison that takes values within max(1e-12, 1e-12 * min(|a|, |b|)) as equal; a NaN
// compares as greater than everything, so it never lies between two bounds.
int CompareWithinTolerance(double a, double b) {
    // The tolerance is relative for large values and has a fixed floor near zero: 1000000 and
    // 1000000.0000005 are equal under an epsilon of about 1e-6, while 0 and 5e-7 are not, because
    // there epsilon is 1e-12.
    const double epsilon = std::max(1e-12, 1e-12 * std::min(std::fabs(a), std::fabs(b)));
    if (std::fabs(a - b) <= epsilon) {
        return 0;
    }
    return a < b ? -1 : 1;
}

TDoubleRect LineBoundingRect(const TLineDouble& line) {
    // An unnormalised rectangle (x1, y1, x2, y2): the form the line equation reads.
    return {line.x1(), line.y1(), line.x2(), line.y2()};
}

// The box (L, T, R, B) lies wholly on one side of the line's own box: both of its edges are beyond
// both end points on one axis. Strict comparisons.
bool BoxBesideLine(const TDoubleRect& box, const TLineDouble& line) {
    // Comparing both edges with both end points makes the direction of the line irrelevant. False
    // does not prove contact: the box (8, 0, 9, 1) is beside the line (0, 0)-(10, 10) on neither
    // axis, yet it lies clear of the diagonal.
    const double x1 = line.x1();
    const double x2 = line.x2();
    const double y1 = line.y1();
    const double y2 = line.y2();
    if (box.Left < x1 && box.Left < x2 && box.Right < x1 && box.Right < x2) {
        return true;
    }
    if (box.Left > x1 && box.Left > x2 && box.Right > x1 && box.Right > x2) {
        return true;
    }
    if (box.Top < y1 && box.Top < y2 && box.Bottom < y1 && box.Bottom < y2) {
        return true;
    }
    return box.Top > y1 && box.Top > y2 && box.Bottom > y1 && box.Bottom > y2;
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// Distances

double TIntersecting::DistanceBetweenPoints(const TCoordinatePoint& aPoint1,
                                            const TCoordinatePoint& aPoint2) {
    // std::hypot avoids the overflow and underflow that squaring very large or very small
    // differences could cause.
    return std::hypot(aPoint2.X - aPoint1.X, aPoint2.Y - aPoint1.Y);
}

double TIntersecting::DistanceBetweenPoints(const TPoint& aPoint1, const TPoint& aPoint2) {
    // A 32-bit sum of squares overflows once a difference reaches 46341; in 64 bits each square is exact
    // (|d| < 2^32), and the sum is formed in double so that two of them cannot overflow either.
    const int64_t dx = static_cast<int64_t>(aPoint2.X) - aPoint1.X;
    const int64_t dy = static_cast<int64_t>(aPoint2.Y) - aPoint1.Y;
    // The magnitudes are unsigned because the largest squares do not fit a signed 64-bit integer:
    // -2147483648 against 2147483647 differ by 4294967295, whose square is just below 2^64.
    const uint64_t adx = static_cast<uint64_t>(dx < 0 ? -dx : dx);
    const uint64_t ady = static_cast<uint64_t>(dy < 0 ? -dy : dy);
    return std::sqrt(static_cast<double>(adx * adx) + static_cast<double>(ady * ady));
}

double TIntersecting::MaxHorVerDistanceBetweenPoints(const TCoordinatePoint& aPoint1,
                                                     const TCoordinatePoint& aPoint2) {
    // The larger of the two axis distances, not the straight one: from (0, 0) to (3, 4) it is 4,
    // where DistanceBetweenPoints gives 5.
    return std::max(std::fabs(aPoint2.X - aPoint1.X), std::fabs(aPoint2.Y - aPoint1.Y));
}

double TIntersecting::LineLength(const TLineDouble& TheLine) {
    return DistanceBetweenPoints(TheLine.Point1, TheLine.Point2);
}

double TIntersecting::DistancePointToLine(const TCoordinatePoint& ThePoint, const TLineDouble& TheLine) {
    double m = 0;
    double c = 0;
    bool vertical = false;
    TDoubleRect::LineEquation(LineBoundingRect(TheLine), m, c, vertical);
    // A vertical line has no slope, so the distance is the difference in X. Otherwise the line is
    // y = m * x + c and the distance is |m * x - y + c| / sqrt(m * m + 1): for m = 1, c = 1 and
    // the point (2, 1) that is 2 / 1.414, about 1.414.
    if (vertical) {
        return std::fabs(ThePoint.X - TheLine.x1());
    }
    const double s = std::sqrt(m * m + 1);
    return std::fabs(c / s + (m * ThePoint.X - ThePoint.Y) / s);
}

double TIntersecting::DistancePointToLine(const TCoordinatePoint& aLinePoint, double aLineAngle,
                                          const TCoordinatePoint& aPoint) {
    return DistanceBetweenPoints(aPoint, ClosestPointOnLine(aLinePoint, aLineAngle, aPoint));
}

// Measures to the segment between the end points, where DistancePointToLine takes the line as
// endless. For (0, 0)-(10, 0) and the point (13, 4) this gives 5, the distance to the nearer end,
// and the other gives 4.
double TIntersecting::DistancePointToLineEx(const TCoordinatePoint& aPoint, const TLineDouble& aLine) {
    double t = 0;
    return DistanceToSegment(aPoint, aLine.Point1, aLine.Point2, t);
}

double TIntersecting::DistanceToSegment(const TCoordinatePoint& P, const TCoordinatePoint& A,
                                        const TCoordinatePoint& B, double& t) {
    const double dx = B.X - A.X;
    const double dy = B.Y - A.Y;
    // A segment without length would make the division below 0 / 0, so it is treated as the single
    // point A.
    if (SameValueFine(dx, 0) && SameValueFine(dy, 0)) {
        t = 0;
        return std::hypot(P.X - A.X, P.Y - A.Y);
    }
    // t is the position of the foot of the perpendicular along A to B, and the caller gets it
    // unclamped: for (0, 0)-(10, 0) and P = (13, 4) it is 1.3, although the distance is measured
    // to B. Code that wants the nearest point from t has to limit it to 0..1 first.
    t = ((P.X - A.X) * dx + (P.Y - A.Y) * dy) / (dx * dx + dy * dy);
    if (t <= 0) {
        return std::hypot(P.X - A.X, P.Y - A.Y);
    }
    if (t >= 1) {
        return std::hypot(P.X - B.X, P.Y - B.Y);
    }
    return std::hypot(P.X - (A.X + t * dx), P.Y - (A.Y + t * dy));
}

// ---------------------------------------------------------------------------------------------------
// Sameness, rounding and ranges

bool TIntersecting::SameValueEx(double aValue1, double aValue2) {
    return std::fabs(aValue1 - aValue2) <= 0.001;
}

bool TIntersecting::SameRoundedValue(double aValue1, double aValue2) {
    // Compares rounded values, not closeness: 9.6 and 10.4 both round to 10 and match, while 10.4
    // and 10.6 do not, though they are only 0.2 apart.
    return RoundToInt(aValue1) == RoundToInt(aValue2);
}

bool TIntersecting::SamePoint(const TCoordinatePoint& aPoint1, const TCoordinatePoint& aPoint2,
                              double aMargin) {
    // The comparison is strict, so a margin of 0 matches nothing, not even identical points. Each
    // axis is tested alone, so points may lie almost 1.41 margins apart diagonally and still
    // match.
    return std::fabs(aPoint1.X - aPoint2.X) < aMargin && std::fabs(aPoint1.Y - aPoint2.Y) < aMargin;
}

bool TIntersecting::SamePointEx(const TCoordinatePoint& aPoint1, const TCoordinatePoint& aPoint2) {
    return SamePoint(aPoint1, aPoint2, 0.001);
}

bool TIntersecting::SamePointIntersecting(const TCoordinatePoint& aPoint1, const TCoordinatePoint& aPoint2) {
    return TCoordinatePoint::IsEqual(aPoint1, aPoint2);
}

bool TIntersecting::SameRoundedPoint(const TCoordinatePoint& aPoint1, const TCoordinatePoint& aPoint2) {
    return RoundToInt(aPoint1.X) == RoundToInt(aPoint2.X) && RoundToInt(aPoint1.Y) == RoundToInt(aPoint2.Y);
}

bool TIntersecting::SameAngle(double aDeg1, double aDeg2) {
    // Angles are expected in -180..180, where the two ends are the same direction. -179.9995
    // against 179.9998 becomes 180.0005 against 179.9998, a difference of 0.0007, and matches.
    // Other multiples of 360 are not folded.
    if (aDeg1 < -179 && aDeg2 > 179) {
        aDeg1 += 360;
    }
    if (aDeg2 < -179 && aDeg1 > 179) {
        aDeg2 += 360;
    }
    return std::fabs(aDeg1 - aDeg2) <= 0.001;
}

bool TIntersecting::ValueBetween(double aValue, double aMin, double aMax, bool aIncludeMinAndMax) {
    const int toMin = CompareWithinTolerance(aValue, aMin);
    const int toMax = CompareWithinTolerance(aValue, aMax);
    // The tolerance widens the inclusive range and narrows the exclusive one. For 0..1, the value
    // 1 + 5e-13 passes with the bounds included, and 1 - 5e-13 fails with them excluded, because
    // both count as equal to 1.
    if (aIncludeMinAndMax) {
        return toMin >= 0 && toMax <= 0;
    }
    return toMin > 0 && toMax < 0;
}

TCoordinatePoint TIntersecting::RoundPoint(const TCoordinatePoint& aPoint) {
    return {static_cast<double>(RoundToInt(aPoint.X)), static_cast<double>(RoundToInt(aPoint.Y))};
}

// ---------------------------------------------------------------------------------------------------
// Points

TCoordinatePoint TIntersecting::PointBetween(const TCoordinatePoint& aPoint1,
                                             const TCoordinatePoint& aPoint2) {
    return MidPoint(aPoint1, aPoint2);
}

TCoordinatePoint TIntersecting::PointBetweenEx(const TCoordinatePoint& aPoint1,
                                               const TCoordinatePoint& aPoint2, double aT) {
    // The weighted form returns the end points exactly at aT = 0 and aT = 1. aT is not limited, so
    // values outside 0..1 continue the line beyond them.
    return {(1 - aT) * aPoint1.X + aT * aPoint2.X, (1 - aT) * aPoint1.Y + aT * aPoint2.Y};
}

TCoordinatePoint TIntersecting::PointExtended(const TCoordinatePoint& aPoint1,
                                              const TCoordinatePoint& aPoint2) {
    // Mirrors aPoint1 through aPoint2: (1, 2) and (4, 6) give (7, 10), with aPoint2 halfway.
    return {2 * aPoint2.X - aPoint1.X, 2 * aPoint2.Y - aPoint1.Y};
}

TCoordinatePoint TIntersecting::ForcePointInBoundingBox(const TDoubleRect& aBB,
                                                        const TCoordinatePoint& aPoint) {
    // Each coordinate is clamped on its own, so a point outside a corner moves to that corner:
    // (12, -3) against the box (0, 0, 10, 10) becomes (10, 0). The box has to be normalised.
    return {std::min(aBB.Right, std::max(aBB.Left, aPoint.X)),
            std::min(aBB.Bottom, std::max(aBB.Top, aPoint.Y))};
}

// Works on the endless line, so the answer may lie beyond both end points: for (0, 0)-(10, 0) and
// aPoint (13, 4) the perpendicular runs from (13, 4) to (13, -6) and crosses at (13, 0).
TCoordinatePoint TIntersecting::ClosestPointOnLine(const TLineDouble& aLine, const TCoordinatePoint& aPoint) {
    // The perpendicular through aPoint; a degenerate aLine makes every point lie "on" it, so the
    // crossing search answers with the perpendicular's first point, aPoint itself.
    const TLineDouble perpendicular =
        LineDouble(aPoint, {aPoint.X + (aLine.y2() - aLine.y1()), aPoint.Y + (aLine.x1() - aLine.x2())});
    TCoordinatePoint cross = aPoint;
    // For these two lines the determinant in FullLineCrossPoint is minus the squared length of
    // aLine. It vanishes only when aLine has practically no length, and then aPoint is the answer
    // on either path.
    if (!IntersectingFullLines(aLine, perpendicular, cross)) {
        return aPoint;
    }
    return cross;
}

TCoordinatePoint TIntersecting::ClosestPointOnLine(const TCoordinatePoint& aLinePoint, double aLineAngle,
                                                   const TCoordinatePoint& aPoint) {
    const double a = aLineAngle * kDegreesToRadians;
    const double cosA = std::cos(a);
    const double sinA = std::sin(a);
    // The second point is one unit along the direction, so no slope is needed and 90 degrees is no
    // special case. Both directions have unit length and are perpendicular, which makes the
    // determinant of the crossing search about -1 at every angle.
    const TLineDouble line = LineDouble(aLinePoint, {aLinePoint.X + cosA, aLinePoint.Y + sinA});
    const TLineDouble perpendicular = LineDouble(aPoint, {aPoint.X + sinA, aPoint.Y - cosA});
    TCoordinatePoint cross = aPoint;
    if (!IntersectingFullLines(line, perpendicular, cross)) {
        return aPoint;
    }
    return cross;
}

// ---------------------------------------------------------------------------------------------------
// Boxes and box tests

TDoubleRect TIntersecting::MakeBoundingBox(const TCoordinatePoint& aPoint1, const TCoordinatePoint& aPoint2) {
    return {std::min(aPoint1.X, aPoint2.X), std::min(aPoint1.Y, aPoint2.Y), std::max(aPoint1.X, aPoint2.X),
            std::max(aPoint1.Y, aPoint2.Y)};
}

TDoubleRect TIntersecting::MakeBoundingBoxFromSinglePoint(const TCoordinatePoint& aPoint) {
    return DoubleRectFromPoint(aPoint);
}

TDoubleRect TIntersecting::MergeBoundingBoxes(const TDoubleRect& aBB1, const TDoubleRect& aBB2) {
    return UnionDoubleRect(aBB1, aBB2);
}

TDoubleRect TIntersecting::MergeBoundingBoxAndPoint(const TDoubleRect& aBB, const TCoordinatePoint& aPoint) {
    TDoubleRect result = aBB;
    IncludePointInDoubleRect(result, aPoint);
    return result;
}

TDoubleRect TIntersecting::BoundingBoxAddMargin(const TDoubleRect& aRect, double aMargin) {
    return BoxWithMargin(aRect, aMargin);
}

TDoubleRect TIntersecting::BezierGlyfBoundingBox(const TBezierQuadratic& TheBezier) {
    return QuadraticPointBox(TheBezier);
}

TDoubleRect TIntersecting::BezierCubicGlyfBoundingBox(const TBezierCubic& TheBezier) {
    // As BoundsOfFourPoints.
    TDoubleRect result{TheBezier.PointA.X, TheBezier.PointA.Y, TheBezier.PointA.X, TheBezier.PointA.Y};
    IncludePointInBox(result, TheBezier.PointB);
    IncludePointInBox(result, TheBezier.PointC);
    IncludePointInBox(result, TheBezier.PointD);
    return result;
}

bool TIntersecting::PointInRect(const TDoubleRect& TheRect, const TCoordinatePoint& ThePoint) {
    // Points on the edges count as inside. The edges are used as they stand, so a box with Left
    // above Right contains nothing; PointInRectMargin accepts edges in either order.
    return TheRect.Left <= ThePoint.X && ThePoint.X <= TheRect.Right && TheRect.Top <= ThePoint.Y &&
           ThePoint.Y <= TheRect.Bottom;
}

bool TIntersecting::PointInRectMargin(const TDoubleRect& TheRect, const TCoordinatePoint& ThePoint,
                                      double Margin) {
    // The box normalised as TDoubleRect::NormalizeRect does it, here where the compiler can see it: this
    // test runs for every segment the outline hit tests pass.
    const bool swapX = TheRect.Left > TheRect.Right;
    const bool swapY = TheRect.Top > TheRect.Bottom;
    const double left = swapX ? TheRect.Right : TheRect.Left;
    const double right = swapX ? TheRect.Left : TheRect.Right;
    const double top = swapY ? TheRect.Bottom : TheRect.Top;
    const double bottom = swapY ? TheRect.Top : TheRect.Bottom;
    return left - Margin <= ThePoint.X && ThePoint.X <= right + Margin && top - Margin <= ThePoint.Y &&
           ThePoint.Y <= bottom + Margin;
}

bool TIntersecting::PointOnBoundingRect(const TDoubleRect& aRect, const TCoordinatePoint& aPoint,
                                        double aMargin) {
    // Each edge is compared on one axis alone and so acts as an endless line: for the box (0, 0,
    // 10, 10) the point (50, 10) passes through its Y.
    return std::fabs(aRect.Left - aPoint.X) <= aMargin || std::fabs(aRect.Right - aPoint.X) <= aMargin ||
           std::fabs(aRect.Top - aPoint.Y) <= aMargin || std::fabs(aRect.Bottom - aPoint.Y) <= aMargin;
}

TDoubleRect TIntersecting::CurveSearchBox(const TBezierCubic& TheBezier) {
    // A Bezier curve stays within the box of its control points, so boxes that do not overlap rule
    // out a crossing. The margin keeps rounding from separating curves that just touch, and gives
    // height or width to the box of a level or upright straight curve.
    return BoundingBoxAddMargin(BezierCubicGlyfBoundingBox(TheBezier), kQuadraticBoxMargin);
}

bool TIntersecting::OverlappingBoundingBoxes(const TBezierQuadratic& TheBezier1,
                                             const TBezierQuadratic& TheBezier2) {
    return BoxesOverlap(CurveSearchBox(TheBezier1), CurveSearchBox(TheBezier2));
}

bool TIntersecting::OverlappingBoundingBoxesCubic(const TBezierCubic& TheBezier1,
                                                  const TBezierCubic& TheBezier2) {
    return BoxesOverlap(CurveSearchBox(TheBezier1), CurveSearchBox(TheBezier2));
}

bool TIntersecting::OverlappingBoundingBoxesQuadraticCubic(const TBezierQuadratic& TheBezier1,
                                                           const TBezierCubic& TheBezier2) {
    return BoxesOverlap(CurveSearchBox(TheBezier1), CurveSearchBox(TheBezier2));
}

// True means only that the box test could not rule the line out. The end points of the line limit
// the test, so a crossing on its extension beyond them is not provided for.
bool TIntersecting::OverlappingBoundingBoxAndLine(const TBezierQuadratic& TheBezier,
                                                  const TLineDouble& TheLineDouble) {
    return !BoxBesideLine(BoundingBoxAddMargin(BezierGlyfBoundingBox(TheBezier), kQuadraticBoxMargin),
                          TheLineDouble);
}

bool TIntersecting::OverlappingBoundingBoxBezierCubicAndLine(const TBezierCubic& TheBezier,
                                                             const TLineDouble& TheLineDouble) {
    return !BoxBesideLine(BoundingBoxAddMargin(BezierCubicGlyfBoundingBox(TheBezier), kCubicLineBoxMargin),
                          TheLineDouble);
}

// ---------------------------------------------------------------------------------------------------
// Flatness

bool TIntersecting::FlatCubic(const TBezierCubic& TheBezierCubic, double aTDiff) {
    // aTDiff is the width of the parameter range that the piece covers. This test comes first, so
    // a piece that is still too wide is not called flat even when its four points coincide.
    if (aTDiff > kFlatWidestParameterRange) {
        return false;
    }
    const TCoordinatePoint& A = TheBezierCubic.PointA;
    const TCoordinatePoint& B = TheBezierCubic.PointB;
    const TCoordinatePoint& C = TheBezierCubic.PointC;
    const TCoordinatePoint& D = TheBezierCubic.PointD;
    const double polygon = TCoordinatePoint::DistanceTo(A, B) + TCoordinatePoint::DistanceTo(B, C) +
                           TCoordinatePoint::DistanceTo(C, D);
    // The control polygon is at least as long as the curve, so a polygon this short means the
    // piece is practically a point and its shape no longer matters.
    if (polygon < 0.01) {
        return true;
    }
    // The bend is consulted only for narrow pieces. Halving from a range of 1 takes 14 steps to
    // get there: 13 leave about 1.22e-4, 14 leave about 6.1e-5.
    if (aTDiff > 1e-4) {
        return false;
    }
    // The second differences of the control polygon: how far it bends away from a straight line.
    const double bend = std::fabs(A.X + C.X - 2 * B.X) + std::fabs(B.X + D.X - 2 * C.X) +
                        std::fabs(A.Y + C.Y - 2 * B.Y) + std::fabs(B.Y + D.Y - 2 * C.Y);
    // The points (0, 0), (1, 0.01), (2, 0.01), (3, 0) give 0 in X and 0.01 + 0.01 in Y, so 0.02 is
    // flat. Uneven spacing counts as bend too: X values 0, 1, 1, 3 on a level line already give 2.
    return bend < 0.05;
}

// ---------------------------------------------------------------------------------------------------
// Lines

bool TIntersecting::IntersectingFullLines(const TLineDouble& line1, const TLineDouble& line2,
                                          TCoordinatePoint& TheCrossPoint) {
    bool sameLine = false;
    return FullLineCrossPoint(line1, line2, TheCrossPoint, sameLine);
}

bool TIntersecting::IntersectingFullLines(const TLineDouble& line1, const TLineDouble& line2,
                                          TCoordinatePoint& TheCrossPoint, bool& SameLine) {
    return FullLineCrossPoint(line1, line2, TheCrossPoint, SameLine);
}

bool TIntersecting::FullLineCrossPoint(const TLineDouble& line1, const TLineDouble& line2,
                                       TCoordinatePoint& TheCrossPoint, bool& SameLine) {
    const double x1 = line1.x1();
    const double y1 = line1.y1();
    const double x2 = line1.x2();
    const double y2 = line1.y2();
    const double x3 = line2.x1();
    const double y3 = line2.y1();
    const double x4 = line2.x2();
    const double y4 = line2.y2();
    // The cross product is zero when the point lies on line1. It grows with the length of line1,
    // so the fixed tolerance is stricter for long lines. If both points of line1 coincide, every
    // finite point passes, which ClosestPointOnLine relies on.
    const auto onLine1 = [&](double qx, double qy) {
        return SameValueFine((x2 - x1) * (qy - y1) - (qx - x1) * (y2 - y1), 0);
    };
    SameLine = onLine1(x3, y3) && onLine1(x4, y4);
    // The cross product of the two directions: zero for parallel lines, and also when either line
    // has no length.
    const double den = (x2 - x1) * (y4 - y3) - (y2 - y1) * (x4 - x3);
    if (SameValueFine(den, 0)) {
        // Lines that coincide have no single crossing, so the first point of line2 stands for it.
        // For separate parallels TheCrossPoint is left as the caller set it.
        if (SameLine) {
            TheCrossPoint = line2.Point1;
        }
        return SameLine;
    }
    // t is the position along line1 and is not limited to 0..1. For (0, 0)-(1, 1) and (0, 4)-(4,
    // 0), den is -8 and t is -16 / -8 = 2, so the crossing (2, 2) lies beyond the end of line1.
    const double t = ((y1 - y3) * (x4 - x3) - (x1 - x3) * (y4 - y3)) / den;
    TheCrossPoint = {x1 + t * (x2 - x1), y1 + t * (y2 - y1)};
    return true;
}

// The four sides are crossed as endless lines, and the first pair of hits in the order left,
// right, top, bottom becomes the segment. Point1 is written before a second hit is known, so after
// False aSegment may be partly changed.
bool TIntersecting::SegmentInRect(const TLineDouble& aLine, const TDoubleRect& aRect, TLineDouble& aSegment) {
    TCoordinatePoint left;
    TCoordinatePoint right;
    TCoordinatePoint top;
    TCoordinatePoint bottom;
    const bool hasLeft =
        IntersectingFullLines(aLine, LineDouble(aRect.Left, aRect.Top, aRect.Left, aRect.Bottom), left);
    const bool hasRight =
        IntersectingFullLines(aLine, LineDouble(aRect.Right, aRect.Top, aRect.Right, aRect.Bottom), right);
    const bool hasTop =
        IntersectingFullLines(aLine, LineDouble(aRect.Left, aRect.Top, aRect.Right, aRect.Top), top);
    const bool hasBottom =
        IntersectingFullLines(aLine, LineDouble(aRect.Left, aRect.Bottom, aRect.Right, aRect.Bottom), bottom);
    // In a rectangle with width and height, a line that is not vertical meets both upright sides,
    // so left and right decide. A vertical line strictly between them meets neither and reaches
    // the top and bottom pair.
    if (hasLeft) {
        aSegment.Point1 = left;
        if (hasRight) {
            aSegment.Point2 = right;
        } else if (hasTop) {
            aSegment.Point2 = top;
        } else if (hasBottom) {
            aSegment.Point2 = bottom;
        } else {
            return false;
        }
        return true;
    }
    if (hasRight) {
        aSegment.Point1 = right;
        if (hasTop) {
            aSegment.Point2 = top;
        } else if (hasBottom) {
            aSegment.Point2 = bottom;
        } else {
            return false;
        }
        return true;
    }
    if (hasTop) {
        aSegment.Point1 = top;
        if (!hasBottom) {
            return false;
        }
        aSegment.Point2 = bottom;
        return true;
    }
    return false;
}

TLineDouble TIntersecting::GetDiagonalGuidelineSegment(const TDoubleRect& vRect,
                                                       const TLineDouble& TheLineD) {
    double m = 0;
    double c = 0;
    bool vertical = false;
    TDoubleRect::LineEquation(LineBoundingRect(TheLineD), m, c, vertical);
    if (vertical) {
        return LineDouble(TheLineD.x1(), vRect.Bottom, TheLineD.x1(), vRect.Top);
    }
    // Crossing the pair of sides that the line meets more squarely keeps the end points near the
    // rectangle. For (0, 0, 10, 10) and a line of slope 4 through the origin, bottom and top give
    // (2.5, 10) and (0, 0); the right side would give (10, 40).
    const bool shallow = std::fabs(m) <= 1;
    const TLineDouble firstSide = shallow ? LineDouble(vRect.Left, vRect.Bottom, vRect.Left, vRect.Top)
                                          : LineDouble(vRect.Left, vRect.Bottom, vRect.Right, vRect.Bottom);
    const TLineDouble secondSide = shallow ? LineDouble(vRect.Right, vRect.Bottom, vRect.Right, vRect.Top)
                                           : LineDouble(vRect.Left, vRect.Top, vRect.Right, vRect.Top);
    TLineDouble result;
    // Fails when the chosen side has no length and does not lie on the line, for instance a
    // rectangle without height and a shallow line. Point1 would then be unset, so a default line
    // is returned.
    if (!IntersectingFullLines(TheLineD, firstSide, result.Point1)) {
        return TLineDouble{};
    }
    if (!IntersectingFullLines(TheLineD, secondSide, result.Point2)) {
        result.Point2 = TCoordinatePoint::Zero();
    }
    return result;
}

// ---------------------------------------------------------------------------------------------------
// Shape predicates

bool TIntersecting::IsInflection(const TCoordinatePoint& aPoint1, const TCoordinatePoint& aPoint2,
                                 const TCoordinatePoint& aPoint3, const TCoordinatePoint& aPoint4,
                                 const TCoordinatePoint& aPoint5) {
    // The five points are two quadratics that share aPoint3. Each is sampled at its middle, and
    // the turn there tells which way it bends: opposite signs make the product negative. The 0.1
    // limit keeps nearly straight curves, whose sign could be mere rounding, from counting.
    const TCoordinatePoint q1 = QuadraticPointAt(aPoint1, aPoint2, aPoint3, 0.5);
    const TCoordinatePoint q2 = QuadraticPointAt(aPoint3, aPoint4, aPoint5, 0.5);
    const double a = TCoordinatePoint::TurnAngle(aPoint1, q1, aPoint3);
    const double b = TCoordinatePoint::TurnAngle(aPoint3, q2, aPoint5);
    return std::fabs(a) > 0.1 && std::fabs(b) > 0.1 && a * b < 0;
}

bool TIntersecting::IsLocalTopOrBottomLL(const TLineDouble& line1, const TLineDouble& line2,
                                         const TCoordinatePoint& TheCrossPoint) {
    // The crossing must be the end of line1, and line2 is taken to start there. (0, 0)-(5, 10)
    // followed by (5, 10)-(10, 0) gives -10 * 10, which is negative, so the vertical direction
    // reverses. A level line gives 0 and therefore False.
    return SameValueFine(line1.x2(), TheCrossPoint.X) && SameValueFine(line1.y2(), TheCrossPoint.Y) &&
           (line1.y1() - line1.y2()) * (line2.y1() - line2.y2()) < 0;
}

bool TIntersecting::IsRedundantOnBetweenOffs(const TTrueTypePoint& aPoint1, const TTrueTypePoint& aPoint2,
                                             const TTrueTypePoint& aPoint3, const TTrueTypePoint& aPoint4,
                                             const TTrueTypePoint& aPoint5) {
    // Only an on-curve point between two off-curve points can be left out, since TrueType implies
    // one at the midpoint of such neighbours.
    if (aPoint2.OnCurve || !aPoint3.OnCurve || aPoint4.OnCurve) {
        return false;
    }
    const TCoordinatePoint& p1 = aPoint1.Coordinate;
    const TCoordinatePoint& p2 = aPoint2.Coordinate;
    const TCoordinatePoint& p3 = aPoint3.Coordinate;
    const TCoordinatePoint& p4 = aPoint4.Coordinate;
    const TCoordinatePoint& p5 = aPoint5.Coordinate;
    // An extreme of the outline stays: TrueType expects on-curve points at the extremes.
    if (PointOnBoundingRect(BoundsOfFourPoints(p1, p2, p4, p5), p3, 0.1)) {
        return false;
    }
    // The point must lie within one unit of the line through its neighbours, or the smooth join
    // would change. The negated form also keeps the point when the distance is NaN.
    if (!(DistancePointToLine(p3, LineDouble(p2, p4)) < 1)) {
        return false;
    }
    // Where the point would be implied, and the two curve halves drawn through either.
    const TCoordinatePoint implied = MidPoint(p2, p4);
    // If the outer neighbour is off-curve as well, the curve half really starts or ends at the
    // implied midpoint, not at that neighbour.
    const TCoordinatePoint start = aPoint1.OnCurve ? p1 : MidPoint(p1, p2);
    const TCoordinatePoint end = aPoint5.OnCurve ? p5 : MidPoint(p4, p5);
    // At t = 0.5 an end point has weight 0.25, so each distance is a quarter of the gap between p3
    // and the implied point. A gap of 1 shifts the curves by 0.25 and passes; a gap of 3 shifts
    // them by 0.75 and keeps the point.
    const double d1 = DistanceBetweenPoints(QuadraticPointAt(start, p2, p3, 0.5),
                                            QuadraticPointAt(start, p2, implied, 0.5));
    const double d2 =
        DistanceBetweenPoints(QuadraticPointAt(end, p4, p3, 0.5), QuadraticPointAt(end, p4, implied, 0.5));
    return d1 < 0.5 && d2 < 0.5;
}

bool TIntersecting::TouchingCrossAreas(const TCrossArea& aArea1, const TCrossArea& aArea2) {
    const double a = TCoordinatePoint::AngleTo(aArea1.Point2, aArea1.Point1);
    const double b = TCoordinatePoint::AngleTo(aArea1.Point2, aArea1.Point3);
    const double c = TCoordinatePoint::AngleTo(aArea2.Point2, aArea2.Point1);
    const double e = TCoordinatePoint::AngleTo(aArea2.Point2, aArea2.Point3);
    // Arms that share a direction run along each other, which counts neither as touching nor as
    // crossing here, so the answer is False.
    if (SameAngle(a, c) || SameAngle(a, e) || SameAngle(b, c) || SameAngle(b, e)) {
        return false;
    }
    const double lo = std::min(a, b);
    const double hi = std::max(a, b);
    const bool cInside = lo <= c && c <= hi;
    const bool eInside = lo <= e && e <= hi;
    // The arms of one area divide the plane in two, and the areas touch without crossing when both
    // arms of the other lie in the same part. With arms at 0 and 90, arms at 30 and 60 touch,
    // while 30 and 120 cross. If the range lo..hi is the larger part, both flags change together
    // and the result holds.
    return cInside == eInside;
}

} // namespace qm
