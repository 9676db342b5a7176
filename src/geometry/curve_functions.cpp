// Curve records and the shared curve and point functions of the contour operations.

#include "geometry/curve_functions.h"

#include "geometry/plane_geometry.h"

#include <cmath>
#include <initializer_list>
#include <utility>

namespace qm {

namespace {

TCoordinatePoint LerpPoint(const TCoordinatePoint& a, const TCoordinatePoint& b, double t) {
    return {(1 - t) * a.X + t * b.X, (1 - t) * a.Y + t * b.Y};
}

// The polar form (blossom) of a cubic: symmetric in u, v, w, and the point at t when u = v = w = t.
// f(a, a, b) and f(a, b, b) are the inner control points of the piece between a and b.
TCoordinatePoint CubicBlossom(const TCoordinatePoint& P0, const TCoordinatePoint& P1,
                              const TCoordinatePoint& P2, const TCoordinatePoint& P3, double u, double v,
                              double w) {
    const TCoordinatePoint a = LerpPoint(P0, P1, u);
    const TCoordinatePoint b = LerpPoint(P1, P2, u);
    const TCoordinatePoint c = LerpPoint(P2, P3, u);
    return LerpPoint(LerpPoint(a, b, v), LerpPoint(b, c, v), w);
}

constexpr double kNearStartDistance = 0.02;
// The squared distance and the square of hypot's distance lie far closer together than this share of
// the squared limit wherever they are near it; only within it is hypot asked.
constexpr double kNearStartSquareBand = 1e-9;

// TCoordinatePoint::DistanceTo(a, b) >= kNearStartDistance, decided on the squared distance where that
// is clear (a NaN or an infinity in it is never clear).
bool FartherThanNearStart(const TCoordinatePoint& a, const TCoordinatePoint& b) {
    constexpr double kLimitSquare = kNearStartDistance * kNearStartDistance;
    const double dx = b.X - a.X;
    const double dy = b.Y - a.Y;
    const double square = dx * dx + dy * dy;
    if (square > kLimitSquare * (1 + kNearStartSquareBand) && square < 1e300) {
        return true;
    }
    if (square < kLimitSquare * (1 - kNearStartSquareBand)) {
        return false;
    }
    return TCoordinatePoint::DistanceTo(a, b) >= kNearStartDistance;
}

// Within this size the rounding of a curve's points stays far below the margin of
// SurelyFartherThanNearStart.
constexpr double kNearStartCoordinateLimit = 1e7;

// |P(t) - P0| >= t * (aSpeed - t * (aBend + t * aTwist)) where aSpeed, aBend and aTwist are the lengths
// of the curve's power-form coefficients after P0 (P(t) - P0 = t a + t^2 b + t^3 c). True when that
// lower bound keeps the point at t beyond the near-start distance by a margin (a thousandth of a unit)
// that no rounding of the point, of the bound or of the distance comes near for coordinates within
// kNearStartCoordinateLimit: FartherThanNearStart would then find the point farther.
bool SurelyFartherThanNearStart(double t, double aSpeed, double aBend, double aTwist) {
    constexpr double kSureDistance = kNearStartDistance * 1.05;
    return t * (aSpeed - t * (aBend + t * aTwist)) >= kSureDistance;
}

// The length of (x, y), for coordinates within kNearStartCoordinateLimit (no overflow).
double PlaneLength(double x, double y) {
    return std::sqrt(x * x + y * y);
}

bool PointsWithinNearStartLimit(std::initializer_list<const TCoordinatePoint*> aPoints) {
    for (const TCoordinatePoint* p : aPoints) {
        if (!(std::fabs(p->X) < kNearStartCoordinateLimit && std::fabs(p->Y) < kNearStartCoordinateLimit)) {
            return false;
        }
    }
    return true;
}

// The halving sequence t = 1/2, 1/4, ... stops at the first point within 0.02 of the start; t below
// 1e-4 ends it in any case, so a degenerate or non-finite curve cannot keep it going. The values of t
// whose points a bound shows to be farther are passed over without computing their points: the
// sequence would only go on past them.
template <class PointAt>
TCoordinatePoint PointNearCurveStart(const TCoordinatePoint& start, PointAt pointAt, double aSpeed = 0,
                                     double aBend = 0, double aTwist = 0) {
    double t = 0.5;
    while (!(t < 1e-4) && SurelyFartherThanNearStart(t, aSpeed, aBend, aTwist)) {
        t /= 2;
    }
    TCoordinatePoint p;
    bool far = false;
    do {
        p = pointAt(t);
        if (t < 1e-4) {
            break;
        }
        far = FartherThanNearStart(start, p);
        t /= 2;
    } while (far);
    return p;
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// Records

double TBezierQuadratic::Length() const {
    return TCoordinatePoint::DistanceTo(PointA, PointB) + TCoordinatePoint::DistanceTo(PointB, PointC);
}

void TBezierQuadratic::Swap() {
    std::swap(PointA, PointC);
}

void TBezierCubic::Swap() {
    std::swap(PointA, PointD);
    std::swap(PointB, PointC);
}

// ---------------------------------------------------------------------------------------------------
// Point tests

bool PointsCollinear(const TCoordinatePoint& P, const TCoordinatePoint& Q, const TCoordinatePoint& R) {
    return SameValueFine((Q.X - P.X) * (R.Y - P.Y) - (R.X - P.X) * (Q.Y - P.Y), 0);
}

bool QuadraticIsStraight(const TBezierQuadratic& q) {
    return PointsCollinear(q.PointA, q.PointB, q.PointC);
}

bool CubicIsStraight(const TBezierCubic& c) {
    return PointsCollinear(c.PointA, c.PointB, c.PointC) && PointsCollinear(c.PointB, c.PointC, c.PointD);
}

TCoordinatePoint MirrorPoint(const TCoordinatePoint& B, const TCoordinatePoint& C) {
    return {2 * B.X - C.X, 2 * B.Y - C.Y};
}

TCoordinatePoint ReflectHandle(const TCoordinatePoint& A, const TCoordinatePoint& B,
                               const TCoordinatePoint& C) {
    const double lengthAB = TCoordinatePoint::DistanceTo(A, B);
    const double lengthBC = TCoordinatePoint::DistanceTo(B, C);
    if (lengthAB > 0.5 && lengthBC > 0.5) {
        const double f = lengthAB / lengthBC;
        return {B.X - (C.X - B.X) * f, B.Y - (C.Y - B.Y) * f};
    }
    return A;
}

int32_t SmoothKind(const TCoordinatePoint& A, const TCoordinatePoint& B, const TCoordinatePoint& C) {
    const double tolerance = TCoordinatePoint::DistanceTo(A, B) / 40;
    if (TIntersecting::SamePoint(MirrorPoint(B, C), A, tolerance)) {
        return 2;
    }
    if (TIntersecting::SamePoint(ReflectHandle(A, B, C), A, tolerance)) {
        return 1;
    }
    return 0;
}

double AngleFold(double a, double b) {
    const double d = b - a + 180;
    if (d <= -180) {
        return d + 360;
    }
    if (d > 180) {
        return d - 360;
    }
    return d;
}

TCoordinatePoint PointBeyond(const TCoordinatePoint& P, const TCoordinatePoint& Q, double d) {
    const double theta = std::atan2(Q.Y - P.Y, Q.X - P.X);
    return {Q.X + d * std::cos(theta), Q.Y + d * std::sin(theta)};
}

// ---------------------------------------------------------------------------------------------------
// Quadratic curves

TCoordinatePoint QuadraticPointAt(const TCoordinatePoint& P0, const TCoordinatePoint& P1,
                                  const TCoordinatePoint& P2, double t) {
    const double s = 1 - t;
    const double b0 = s * s;
    const double b1 = 2 * t * s;
    const double b2 = t * t;
    return {b0 * P0.X + b1 * P1.X + b2 * P2.X, b0 * P0.Y + b1 * P1.Y + b2 * P2.Y};
}

TCoordinatePoint QuadraticPointAt(const TBezierQuadratic& q, double t) {
    return QuadraticPointAt(q.PointA, q.PointB, q.PointC, t);
}

TQuadraticSplitPoints SplitQuadratic(const TCoordinatePoint& P0, const TCoordinatePoint& P1,
                                     const TCoordinatePoint& P2, double t) {
    const TCoordinatePoint left = LerpPoint(P0, P1, t);
    const TCoordinatePoint right = LerpPoint(P1, P2, t);
    return {P0, left, LerpPoint(left, right, t), right, P2};
}

TQuadraticSplitPoints SplitQuadratic(const TBezierQuadratic& q, double t) {
    return SplitQuadratic(q.PointA, q.PointB, q.PointC, t);
}

TBezierQuadratic SubQuadratic(const TCoordinatePoint& P0, const TCoordinatePoint& P1,
                              const TCoordinatePoint& P2, double a, double b) {
    const TCoordinatePoint start = QuadraticPointAt(P0, P1, P2, a);
    if (a > b || a < 0 || a == 1) {
        return {start, start, start};
    }
    // The right half after splitting at a runs from the point at a over a*P2 + (1-a)*P1 to P2; the
    // piece up to b is its left part at r.
    const double r = (b - a) / (1 - a);
    const TCoordinatePoint control = LerpPoint(start, LerpPoint(P1, P2, a), r);
    return {start, control, QuadraticPointAt(P0, P1, P2, b)};
}

TCoordinatePoint QuadraticPointNearStart(const TBezierQuadratic& q) {
    const auto pointAt = [&q](double t) { return QuadraticPointAt(q, t); };
    if (!PointsWithinNearStartLimit({&q.PointA, &q.PointB, &q.PointC})) {
        return PointNearCurveStart(q.PointA, pointAt);
    }
    // P(t) - P0 = t * (2 (P1 - P0) + t (P0 - 2 P1 + P2)).
    const double speed = 2 * PlaneLength(q.PointB.X - q.PointA.X, q.PointB.Y - q.PointA.Y);
    const double bend =
        PlaneLength(q.PointA.X - 2 * q.PointB.X + q.PointC.X, q.PointA.Y - 2 * q.PointB.Y + q.PointC.Y);
    return PointNearCurveStart(q.PointA, pointAt, speed, bend);
}

TCoordinatePoint QuadraticPointNearEnd(const TBezierQuadratic& q) {
    TBezierQuadratic reversed = q;
    reversed.Swap();
    return QuadraticPointNearStart(reversed);
}

TBezierQuadratic QuadraticFromPoints(const TCoordinatePoint& P0, const TCoordinatePoint& P1,
                                     const TCoordinatePoint& P2) {
    return {P0, {2 * P1.X - P0.X, 2 * P1.Y - P0.Y}, {P0.X - 4 * P1.X + 4 * P2.X, P0.Y - 4 * P1.Y + 4 * P2.Y}};
}

// ---------------------------------------------------------------------------------------------------
// Cubic curves

TCoordinatePoint CubicPointAt(const TCoordinatePoint& P0, const TCoordinatePoint& P1,
                              const TCoordinatePoint& P2, const TCoordinatePoint& P3, double t) {
    const double s = 1 - t;
    const double b0 = s * s * s;
    const double b1 = 3 * t * s * s;
    const double b2 = 3 * t * t * s;
    const double b3 = t * t * t;
    return {b0 * P0.X + b1 * P1.X + b2 * P2.X + b3 * P3.X, b0 * P0.Y + b1 * P1.Y + b2 * P2.Y + b3 * P3.Y};
}

TCoordinatePoint CubicPointAt(const TBezierCubic& c, double t) {
    return CubicPointAt(c.PointA, c.PointB, c.PointC, c.PointD, t);
}

TCubicSplitPoints SplitCubic(const TCoordinatePoint& P0, const TCoordinatePoint& P1,
                             const TCoordinatePoint& P2, const TCoordinatePoint& P3, double t) {
    const TCoordinatePoint a = LerpPoint(P0, P1, t);
    const TCoordinatePoint b = LerpPoint(P1, P2, t);
    const TCoordinatePoint c = LerpPoint(P2, P3, t);
    const TCoordinatePoint ab = LerpPoint(a, b, t);
    const TCoordinatePoint bc = LerpPoint(b, c, t);
    return {P0, a, ab, LerpPoint(ab, bc, t), bc, c, P3};
}

TCubicSplitPoints SplitCubic(const TBezierCubic& c, double t) {
    return SplitCubic(c.PointA, c.PointB, c.PointC, c.PointD, t);
}

TBezierCubic SubCubic(const TCoordinatePoint& P0, const TCoordinatePoint& P1, const TCoordinatePoint& P2,
                      const TCoordinatePoint& P3, double a, double b) {
    return {CubicBlossom(P0, P1, P2, P3, a, a, a), CubicBlossom(P0, P1, P2, P3, a, a, b),
            CubicBlossom(P0, P1, P2, P3, a, b, b), CubicBlossom(P0, P1, P2, P3, b, b, b)};
}

TCoordinatePoint CubicPointNearStart(const TBezierCubic& c) {
    const auto pointAt = [&c](double t) { return CubicPointAt(c, t); };
    if (!PointsWithinNearStartLimit({&c.PointA, &c.PointB, &c.PointC, &c.PointD})) {
        return PointNearCurveStart(c.PointA, pointAt);
    }
    // P(t) - P0 = t * (3 (P1 - P0) + t (3 (P0 - 2 P1 + P2) + t (P3 - 3 P2 + 3 P1 - P0))).
    const TCoordinatePoint& a = c.PointA;
    const TCoordinatePoint& b = c.PointB;
    const TCoordinatePoint& cc = c.PointC;
    const TCoordinatePoint& d = c.PointD;
    const double speed = 3 * PlaneLength(b.X - a.X, b.Y - a.Y);
    const double bend = 3 * PlaneLength(a.X - 2 * b.X + cc.X, a.Y - 2 * b.Y + cc.Y);
    const double twist = PlaneLength(d.X - 3 * cc.X + 3 * b.X - a.X, d.Y - 3 * cc.Y + 3 * b.Y - a.Y);
    return PointNearCurveStart(c.PointA, pointAt, speed, bend, twist);
}

TCoordinatePoint CubicPointNearEnd(const TBezierCubic& c) {
    TBezierCubic reversed = c;
    reversed.Swap();
    return CubicPointNearStart(reversed);
}

} // namespace qm
