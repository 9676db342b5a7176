// Nearest points, turning points and exact bounds of curves, and the halving of curves.

#include "geometry/nearest_points.h"

#include "fontdata/records/line_double.h"
#include "geometry/curve_approximation.h"
#include "geometry/plane_geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace qm {

namespace {

// The quadratic search starts from a distance no outline point is that far off.
constexpr double kUnsetNearestDistance = 9999;
// A control point this close to its chord makes the quadratic curve a line for the search.
constexpr double kStraightControlMargin = 0.5;
constexpr double kDefaultNearestMargin = 3;
// Added to the margin of the quick box rejection of the nearest-point search, far above rounding.
constexpr double kBoxRejectSlack = 1e-3;
constexpr int kCubicNearestSamples = 40;
// The cubic search refines while its sample step is wider than this.
constexpr double kCubicFinestStep = 1e-4;
// Below this the leading coefficient of a cubic equation is dropped.
constexpr double kCubicLeadingZero = 1e-4;
// A cubic axis whose control values all lie this close to its start value has no turning point.
constexpr double kCubicFlatAxis = 0.01;
constexpr double kQuadraticDenominatorZero = 1e-12;
constexpr double kTwoThirdsPi = 2.0943951023931953;
constexpr double kFourThirdsPi = 4.1887902047863905;
// The quick shortcut test's p and q, multiplied where the solver divides, differ from the solver's by
// less than 1e-15 of the sizes of their terms, its u by less than 1e-14 of sizeQ^2 + sizeP^3; the test
// allows ten thousand times that.
constexpr double kShortcutTestSlack = 1e-10;
// Twice SameValueFine's 1e-7: a value whose bounds stay beyond it is beyond SameValueFine of 0.
constexpr double kShortcutTestZero = 2e-7;
// Where both are above 1e-7, the square roots of two values of u differ by at most 1 / (2 * sqrt(1e-7))
// = 1581 times as much as the values do.
constexpr double kRootChangeAboveTolerance = 1700;
constexpr double kOneTwentySeventh = 1.0 / 27;

double DotProduct(const TCoordinatePoint& a, const TCoordinatePoint& b) {
    return a.X * b.X + a.Y * b.Y;
}

double CubicPolynomialValue(double a, double b, double c, double d, double t) {
    return ((a * t + b) * t + c) * t + d;
}

// One Newton step on the full polynomial, kept only where it brings the value nearer to 0: roots from
// the closed forms lose digits to cancellation, and a step at a double root (derivative near 0) could
// throw the root far away.
double PolishCubicRoot(double a, double b, double c, double d, double t) {
    const double value = CubicPolynomialValue(a, b, c, d, t);
    const double slope = (3 * a * t + 2 * b) * t + c;
    if (value == 0 || slope == 0) {
        return t;
    }
    const double polished = t - value / slope;
    if (std::isfinite(polished) && std::fabs(CubicPolynomialValue(a, b, c, d, polished)) < std::fabs(value)) {
        return polished;
    }
    return t;
}

void AddCubicRoot(double a, double b, double c, double d, double t, TSolutions& aSolutions) {
    if (std::isfinite(t)) {
        aSolutions.Add(PolishCubicRoot(a, b, c, d, t));
    }
}

// The cube root's argument is taken as 0 within 1e-7, whose cube root is as large as 4.6e-3.
bool CubeRootArgumentTakenAsZero(double x) {
    return SameValueFine(x, 0);
}

double RealCubeRoot(double x) {
    return CubeRootArgumentTakenAsZero(x) ? 0 : std::cbrt(x);
}

bool CubicLeadingCoefficientKept(double a) {
    return GreaterNotSame(std::fabs(a), kCubicLeadingZero);
}

// The depressed form y^3 + p*y + q = 0 of the cubic divided by a, with t = y + s, and its discriminant
// u = q^2 + 4p^3/27 (the sign tells one real root from three).
struct TDepressedCubic {
    double P = 0;
    double Q = 0;
    double U = 0;
    double S = 0;
};

TDepressedCubic DepressCubic(double a, double b, double c, double d) {
    const double m = b / a;
    const double p = c / a - m * m / 3;
    const double q = m * (2 * m * m - 9 * c / a) / 27 + d / a;
    return {p, q, q * q + 4 * p * p * p / 27, -m / 3};
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// Halves of split curves

TBezierQuadratic QuadraticSplitLeft(const TQuadraticSplitPoints& aSplit) {
    return {aSplit[0], aSplit[1], aSplit[2]};
}

TBezierQuadratic QuadraticSplitRight(const TQuadraticSplitPoints& aSplit) {
    return {aSplit[2], aSplit[3], aSplit[4]};
}

TBezierCubic CubicSplitLeft(const TCubicSplitPoints& aSplit) {
    return {aSplit[0], aSplit[1], aSplit[2], aSplit[3]};
}

TBezierCubic CubicSplitRight(const TCubicSplitPoints& aSplit) {
    return {aSplit[3], aSplit[4], aSplit[5], aSplit[6]};
}

bool QuadraticSplitLeftRetracted(const TQuadraticSplitPoints& aSplit) {
    return TIntersecting::SamePointEx(aSplit[1], aSplit[0]) ||
           TIntersecting::SamePointEx(aSplit[1], aSplit[2]);
}

bool QuadraticSplitRightRetracted(const TQuadraticSplitPoints& aSplit) {
    return TIntersecting::SamePointEx(aSplit[3], aSplit[2]) ||
           TIntersecting::SamePointEx(aSplit[3], aSplit[4]);
}

bool CubicSplitLeftRetracted(const TCubicSplitPoints& aSplit) {
    const auto onEnd = [&aSplit](int i) {
        return TIntersecting::SamePointEx(aSplit[i], aSplit[0]) ||
               TIntersecting::SamePointEx(aSplit[i], aSplit[3]);
    };
    return onEnd(1) && onEnd(2);
}

bool CubicSplitRightRetracted(const TCubicSplitPoints& aSplit) {
    const auto onEnd = [&aSplit](int i) {
        return TIntersecting::SamePointEx(aSplit[i], aSplit[3]) ||
               TIntersecting::SamePointEx(aSplit[i], aSplit[6]);
    };
    return onEnd(4) && onEnd(5);
}

// ---------------------------------------------------------------------------------------------------
// Subdivision

void TIntersectingNearest::SubDivideBezierCubic(const TBezierCubic& TheBezier, TBezierCubic& TheBezierLeft,
                                                TBezierCubic& TheBezierRight) {
    const TCubicSplitPoints split = SplitCubic(TheBezier, 0.5);
    TheBezierLeft = CubicSplitLeft(split);
    TheBezierRight = CubicSplitRight(split);
}

// ---------------------------------------------------------------------------------------------------
// Nearest points

TNearestPointOnLineResult
TIntersectingNearest::FindNearestPointOnLine(const TLineDouble& TheLineDouble, const TCoordinatePoint& aPoint,
                                             double aMargin,
                                             const TNearestPointOnLineResult& aNearestPointOnLineResult) {
    const TLineDouble& line = TheLineDouble;
    const double dx = line.x2() - line.x1();
    const double dy = line.y2() - line.y1();
    // The perpendicular's direction is the line's turned by 90 degrees, so the crossing's denominator is
    // dx^2 + dy^2: where the crossing test sees it as 0 the line has no direction to be perpendicular to,
    // and the test would report the point itself as its own foot.
    if (!(dx * dx + dy * dy > 0) || SameValueFine(dx * dx + dy * dy, 0)) {
        return aNearestPointOnLineResult;
    }
    // The cheap box test first: both tests only decide whether anything is found.
    if (aMargin >= 0 && !TIntersecting::PointInRectMargin(
                            TIntersecting::MakeBoundingBox(line.Point1, line.Point2), aPoint, aMargin)) {
        return aNearestPointOnLineResult;
    }
    const TLineDouble perpendicular = LineDouble(aPoint, {aPoint.X + (line.y1() - line.y2()), aPoint.Y + dx});
    TCoordinatePoint foot;
    if (!TIntersecting::IntersectingFullLines(line, perpendicular, foot)) {
        return aNearestPointOnLineResult;
    }
    TNearestPointOnLineResult result = aNearestPointOnLineResult;
    const double distance = TCoordinatePoint::DistanceTo(aPoint, foot);
    if (aMargin >= distance || aMargin < 0) {
        result.Found = true;
        result.PointOnCurve = foot;
        result.Distance = distance;
    }
    return result;
}

TNearestPointOnBezierQuadraticResult TIntersectingNearest::FindNearestPointOnBezierMargin(
    const TBezierQuadratic& TheBezier, const TCoordinatePoint& aPoint, double TStart, double TEnd,
    double aMargin, const TNearestPointOnBezierQuadraticResult& aNearestPointOnBezierQuadraticResult) {
    static_cast<void>(TStart);
    static_cast<void>(TEnd);
    const TCoordinatePoint& A = TheBezier.PointA;
    const TCoordinatePoint& B = TheBezier.PointB;
    const TCoordinatePoint& C = TheBezier.PointC;

    TNearestPointOnBezierQuadraticResult result = aNearestPointOnBezierQuadraticResult;
    result.Distance = kUnsetNearestDistance;
    // Every point this search can report lies on the curve or on its chord, so inside the control box:
    // a point farther from that box than the margin finds nothing, and the cubic need not be solved.
    // The slack covers the rounding of the curve's points.
    if (aMargin >= 0 && !TIntersecting::PointInRectMargin(TIntersecting::BezierGlyfBoundingBox(TheBezier),
                                                          aPoint, aMargin + kBoxRejectSlack)) {
        return result;
    }
    const auto consider = [&](const TCoordinatePoint& point, double t, double distance) {
        if ((aMargin < 0 || distance <= aMargin) && distance < result.Distance) {
            result.Found = true;
            result.PointOnCurve = point;
            result.TPossible = t;
            result.Distance = distance;
        }
    };

    // The squared distance |Q(t) - P|^2 is stationary where its derivative, a cubic in t, vanishes.
    const TCoordinatePoint d0 = TCoordinatePoint::Subtract(B, A);
    const TCoordinatePoint d1 = {A.X - 2 * B.X + C.X, A.Y - 2 * B.Y + C.Y};
    const TCoordinatePoint d2 = TCoordinatePoint::Subtract(A, aPoint);
    TSolutions roots;
    SolveCubicEquation(DotProduct(d1, d1), 3 * DotProduct(d0, d1),
                       2 * DotProduct(d0, d0) + DotProduct(d2, d1), DotProduct(d2, d0), roots);

    if (QuadraticMeasuredAsChord(TheBezier)) {
        const TNearestPointOnLineResult notFound;
        const TNearestPointOnLineResult onChord =
            FindNearestPointOnLine(LineDouble(A, C), aPoint, aMargin, notFound);
        if (onChord.Found) {
            // The point is the chord's foot, but its parameter comes from the curve: callers split the
            // curve at TPossible, and the middle is only right for a point beside the middle.
            double bestT = 0.5;
            double bestDistance = kUnsetNearestDistance;
            for (int32_t i = 0; i < roots.Count(); ++i) {
                const double t = std::clamp(roots[i], 0.0, 1.0);
                const double distance = TCoordinatePoint::DistanceTo(aPoint, QuadraticPointAt(TheBezier, t));
                if (distance < bestDistance) {
                    bestDistance = distance;
                    bestT = t;
                }
            }
            consider(onChord.PointOnCurve, bestT, onChord.Distance);
            return result;
        }
    }
    for (int32_t i = 0; i < roots.Count(); ++i) {
        const double t = std::clamp(roots[i], 0.0, 1.0);
        const TCoordinatePoint point = QuadraticPointAt(TheBezier, t);
        consider(point, t, TCoordinatePoint::DistanceTo(aPoint, point));
    }
    return result;
}

bool TIntersectingNearest::QuadraticMeasuredAsChord(const TBezierQuadratic& TheBezier) {
    const TNearestPointOnLineResult notFound;
    return FindNearestPointOnLine(LineDouble(TheBezier.PointA, TheBezier.PointC), TheBezier.PointB,
                                  kStraightControlMargin, notFound)
        .Found;
}

TNearestPointOnBezierQuadraticResult TIntersectingNearest::FindNearestPointOnBezier(
    const TBezierQuadratic& TheBezier, const TCoordinatePoint& aPoint, double TStart, double TEnd,
    const TNearestPointOnBezierQuadraticResult& aNearestPointOnBezierQuadraticResult) {
    return FindNearestPointOnBezierMargin(TheBezier, aPoint, TStart, TEnd, kDefaultNearestMargin,
                                          aNearestPointOnBezierQuadraticResult);
}

TNearestPointOnBezierCubicResult TIntersectingNearest::FindNearestPointOnBezierCubicMargin(
    const TBezierCubic& TheBezier, const TCoordinatePoint& aPoint, double TStart, double TEnd, double aMargin,
    const TNearestPointOnBezierCubicResult& aNearestPointOnBezierCubicResult) {
    if (aMargin >= 0 && !TIntersecting::PointInRectMargin(
                            TIntersecting::BezierCubicGlyfBoundingBox(TheBezier), aPoint, aMargin)) {
        return aNearestPointOnBezierCubicResult;
    }
    const double step = (TEnd - TStart) / kCubicNearestSamples;
    TNearestPointOnBezierCubicResult best;
    for (int k = 0; k <= kCubicNearestSamples; ++k) {
        const double t = TStart + k * step;
        const TCoordinatePoint point = CubicPointAt(TheBezier, t);
        const double distance = TCoordinatePoint::DistanceTo(aPoint, point);
        if (k == 0 || distance < best.Distance) {
            best = {true, point, t, distance};
        }
    }
    if (step > kCubicFinestStep) {
        best = FindNearestPointOnBezierCubicMargin(TheBezier, aPoint, std::max(0.0, best.T - step),
                                                   std::min(1.0, best.T + step), aMargin, best);
    }
    const TNearestPointOnBezierCubicResult& init = aNearestPointOnBezierCubicResult;
    if ((aMargin > best.Distance || aMargin < 0) && (!init.Found || init.Distance > best.Distance)) {
        return best;
    }
    return init;
}

TNearestPointOnBezierCubicResult TIntersectingNearest::FindNearestPointOnBezierCubic(
    const TBezierCubic& TheBezier, const TCoordinatePoint& aPoint, double TStart, double TEnd,
    const TNearestPointOnBezierCubicResult& aNearestPointOnBezierCubicResult) {
    return FindNearestPointOnBezierCubicMargin(TheBezier, aPoint, TStart, TEnd, kDefaultNearestMargin,
                                               aNearestPointOnBezierCubicResult);
}

// ---------------------------------------------------------------------------------------------------
// Extremes and bounds

void TIntersectingNearest::CalcExtremesQuadratic(TExtremes& vExtremes, const TBezierQuadratic& aBezier) {
    const auto axis = [&vExtremes](double p0, double p1, double p2) {
        if (SameValueCoarse(p0, p1) && SameValueCoarse(p0, p2)) {
            return;
        }
        const double den = p0 - 2 * p1 + p2;
        if (std::fabs(den) <= kQuadraticDenominatorZero) {
            return;
        }
        const double t = (p0 - p1) / den;
        if (TIntersecting::ValueBetween(t, 0, 1, false)) {
            vExtremes.Add(t);
        }
    };
    axis(aBezier.PointA.X, aBezier.PointB.X, aBezier.PointC.X);
    axis(aBezier.PointA.Y, aBezier.PointB.Y, aBezier.PointC.Y);
    vExtremes.Sort();
}

void TIntersectingNearest::CalcExtremesCubic(TExtremes& vExtremes, const TCoordinatePoint& aPoint1,
                                             const TCoordinatePoint& aPoint2, const TCoordinatePoint& aPoint3,
                                             const TCoordinatePoint& aPoint4) {
    const auto axis = [&vExtremes](double p0, double p1, double p2, double p3) {
        if (std::fabs(p1 - p0) <= kCubicFlatAxis && std::fabs(p2 - p0) <= kCubicFlatAxis &&
            std::fabs(p3 - p0) <= kCubicFlatAxis) {
            return;
        }
        double roots[2];
        const int32_t count = SolveQuadraticEquationInto(3 * (-p0 + 3 * p1 - 3 * p2 + p3),
                                                         6 * (p0 - 2 * p1 + p2), 3 * (p1 - p0), roots);
        for (int32_t i = 0; i < count; ++i) {
            if (TIntersecting::ValueBetween(roots[i], 0, 1, false)) {
                vExtremes.Add(roots[i]);
            }
        }
    };
    axis(aPoint1.X, aPoint2.X, aPoint3.X, aPoint4.X);
    axis(aPoint1.Y, aPoint2.Y, aPoint3.Y, aPoint4.Y);
    vExtremes.Sort();
}

TDoubleRect TIntersectingNearest::MakeBoundingBoxFromQuadratic(const TBezierQuadratic& aBezier) {
    TDoubleRect box = TIntersecting::MakeBoundingBox(aBezier.PointA, aBezier.PointC);
    if (!TIntersecting::PointInRect(box, aBezier.PointB)) {
        TExtremes extremes;
        CalcExtremesQuadratic(extremes, aBezier);
        for (int32_t i = 0; i < extremes.Count(); ++i) {
            box = TIntersecting::MergeBoundingBoxAndPoint(box, QuadraticPointAt(aBezier, extremes[i]));
        }
    }
    return box;
}

TDoubleRect TIntersectingNearest::MakeBoundingBoxFromCubic(const TCoordinatePoint& aPoint1,
                                                           const TCoordinatePoint& aPoint2,
                                                           const TCoordinatePoint& aPoint3,
                                                           const TCoordinatePoint& aPoint4) {
    TDoubleRect box = TIntersecting::MakeBoundingBox(aPoint1, aPoint4);
    if (!TIntersecting::PointInRect(box, aPoint2) || !TIntersecting::PointInRect(box, aPoint3)) {
        TExtremes extremes;
        CalcExtremesCubic(extremes, aPoint1, aPoint2, aPoint3, aPoint4);
        for (int32_t i = 0; i < extremes.Count(); ++i) {
            box = TIntersecting::MergeBoundingBoxAndPoint(
                box, CubicPointAt(aPoint1, aPoint2, aPoint3, aPoint4, extremes[i]));
        }
    }
    return box;
}

// ---------------------------------------------------------------------------------------------------
// Equations

bool TIntersectingNearest::SolveCubicEquation(double a, double b, double c, double d,
                                              TSolutions& aSolutions) {
    aSolutions.Clear();
    if (CubicLeadingCoefficientKept(a)) {
        const auto [p, q, u, s] = DepressCubic(a, b, c, d);
        if (SameValueFine(u, 0)) {
            const double h = SameValueFine(q, 0) ? 0 : std::cbrt(-q / 2);
            AddCubicRoot(a, b, c, d, 2 * h + s, aSolutions);
            AddCubicRoot(a, b, c, d, s - h, aSolutions);
        } else if (GreaterNotSame(u, 0)) {
            const double root = std::sqrt(u);
            const double f = RealCubeRoot((root - q) / 2);
            const double g = RealCubeRoot((-q - root) / 2);
            AddCubicRoot(a, b, c, d, f + g + s, aSolutions);
        } else {
            const double r = 2 * std::sqrt(-p / 3);
            // Rounding can carry the cosine a hair beyond +-1 when two roots nearly meet.
            const double cosine = std::clamp(-std::sqrt(-27 / (p * p * p)) * q / 2, -1.0, 1.0);
            const double phi = std::acos(cosine) / 3;
            AddCubicRoot(a, b, c, d, r * std::cos(phi) + s, aSolutions);
            AddCubicRoot(a, b, c, d, r * std::cos(phi + kTwoThirdsPi) + s, aSolutions);
            AddCubicRoot(a, b, c, d, r * std::cos(phi + kFourThirdsPi) + s, aSolutions);
        }
    } else if (SameValueFine(b, 0)) {
        if (!SameValueFine(c, 0)) {
            AddCubicRoot(a, b, c, d, -d / c, aSolutions);
        }
    } else {
        const double w = c * c - 4 * b * d;
        if (SameValueFine(w, 0)) {
            AddCubicRoot(a, b, c, d, -c / (2 * b), aSolutions);
        } else if (GreaterNotSame(w, 0)) {
            AddCubicRoot(a, b, c, d, (-c - std::sqrt(w)) / (2 * b), aSolutions);
            AddCubicRoot(a, b, c, d, (std::sqrt(w) - c) / (2 * b), aSolutions);
        }
    }
    return aSolutions.Count() > 0;
}

bool TIntersectingNearest::SolveCubicEquationTakesNoShortcut(double a, double b, double c, double d) {
    if (!CubicLeadingCoefficientKept(a)) {
        return false;
    }
    const TDepressedCubic k = DepressCubic(a, b, c, d);
    if (SameValueFine(k.U, 0)) {
        return false;
    }
    if (!GreaterNotSame(k.U, 0)) {
        return true;
    }
    const double root = std::sqrt(k.U);
    return !CubeRootArgumentTakenAsZero((root - k.Q) / 2) && !CubeRootArgumentTakenAsZero((-k.Q - root) / 2);
}

TCubicShortcutTest::TCubicShortcutTest(double a, double b)
    : fA(a), fB(b), fLeadingKept(CubicLeadingCoefficientKept(a)) {
    if (fLeadingKept) {
        fM = b / a;
        fInverseA = 1 / a;
        fMSquareThird = fM * fM / 3;
        fTwiceMSquare = 2 * fM * fM;
        fQSizeFromM = std::fabs(fM) * fTwiceMSquare * kOneTwentySeventh;
        fQSizePerCA = std::fabs(fM) * 9 * kOneTwentySeventh;
    }
}

bool TCubicShortcutTest::TakesNoShortcutThroughout(double cLow, double cHigh, double dLow,
                                                   double dHigh) const {
    if (!fLeadingKept) {
        return false;
    }
    // p and q are affine in c and d: their extremes lie at the corners. The sizes of their terms bound
    // the solver's rounding as in TakesNoShortcut.
    double pLow = std::numeric_limits<double>::infinity();
    double pHigh = -pLow;
    double qLargest = 0;
    double sizeCA = 0;
    double sizeDA = 0;
    for (double c : {cLow, cHigh}) {
        const double ca = c * fInverseA;
        const double p = ca - fMSquareThird;
        pLow = std::min(pLow, p);
        pHigh = std::max(pHigh, p);
        sizeCA = std::max(sizeCA, std::fabs(ca));
        for (double d : {dLow, dHigh}) {
            const double da = d * fInverseA;
            qLargest = std::max(qLargest, std::fabs(fM * (fTwiceMSquare - 9 * ca) * kOneTwentySeventh + da));
            sizeDA = std::max(sizeDA, std::fabs(da));
        }
    }
    const double sizeP = sizeCA + fMSquareThird;
    const double sizeQ = fQSizeFromM + fQSizePerCA * sizeCA + sizeDA;
    const double du = kShortcutTestSlack * (sizeQ * sizeQ + sizeP * sizeP * sizeP);
    const double least = pLow - kShortcutTestSlack * sizeP;
    const double most = pHigh + kShortcutTestSlack * sizeP;
    const double qMost = qLargest + kShortcutTestSlack * sizeQ;
    const double leastCube = least * least * least;
    // u = q^2 + 4p^3/27 is at least 4p^3/27; the cube roots' arguments multiply to -p^3/27, and the
    // larger is (sqrt(u) + |q|) / 2 at most.
    const double rootMost = std::sqrt(qMost * qMost + 4 * most * most * most * kOneTwentySeventh + du);
    const double smallerArgument = 2 * leastCube * kOneTwentySeventh / (rootMost + qMost);
    const double dArgument = kRootChangeAboveTolerance * du + kShortcutTestSlack * (rootMost + sizeQ);
    return least > 0 && 4 * leastCube * kOneTwentySeventh - du > kShortcutTestZero &&
           smallerArgument - dArgument > kShortcutTestZero;
}

bool TCubicShortcutTest::TakesNoShortcut(double c, double d) const {
    if (!fLeadingKept) {
        return false;
    }
    // DepressCubic with its divisions replaced by multiplications.
    const double ca = c * fInverseA;
    const double da = d * fInverseA;
    const double p = ca - fMSquareThird;
    const double q = fM * (fTwiceMSquare - 9 * ca) * kOneTwentySeventh + da;
    const double u = q * q + 4 * p * p * p * kOneTwentySeventh;
    const double sizeP = std::fabs(ca) + fMSquareThird;
    const double sizeQ = fQSizeFromM + fQSizePerCA * std::fabs(ca) + std::fabs(da);
    const double du = kShortcutTestSlack * (sizeQ * sizeQ + sizeP * sizeP * sizeP);
    // The discriminant surely beyond SameValueFine of 0, and then either below 0 (three real roots by the
    // cosine, which takes no shortcut) or above with both cube roots' arguments beyond it.
    if (std::fabs(u) - du > kShortcutTestZero) {
        if (u < 0) {
            return true;
        }
        const double root = std::sqrt(u);
        const double dArgument = kRootChangeAboveTolerance * du + kShortcutTestSlack * (root + sizeQ);
        if (std::fabs(root - q) / 2 - dArgument > kShortcutTestZero &&
            std::fabs(q + root) / 2 - dArgument > kShortcutTestZero) {
            return true;
        }
    }
    return TIntersectingNearest::SolveCubicEquationTakesNoShortcut(fA, fB, c, d);
}

} // namespace qm
