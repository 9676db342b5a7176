#pragma once
// Nearest points on lines and curves, the horizontal and vertical turning points of curves with the
// exact bounds they give, and the halving of curves for the subdivision searches.
//
// TIntersectingNearest holds these class functions of the plane-geometry toolbox; TIntersecting
// forwards to them under the same names. Everything is a pure function of its arguments.
//
// Every nearest-point search starts from a result record that the caller passes in and returns it
// unchanged unless it finds something better; a margin below 0 means unlimited.

#include "fontdata/records/font_data_types.h"
#include "geometry/curve_functions.h"
#include "rtl/lists.h"

namespace qm {

struct TLineDouble;

struct TNearestPointOnLineResult {
    bool Found = false;
    TCoordinatePoint PointOnCurve;
    double Distance = 0;
};

struct TNearestPointOnBezierQuadraticResult {
    bool Found = false;
    TCoordinatePoint PointOnCurve;
    double TPossible = 0; // curve parameter of PointOnCurve
    double Distance = 0;
};

struct TNearestPointOnBezierCubicResult {
    bool Found = false;
    TCoordinatePoint PointOnCurve;
    double T = 0; // curve parameter of PointOnCurve
    double Distance = 0;
};

// Roots of equations.
class TSolutions : public TList<double> {};
// Curve parameters.
class TExtremes : public TList<double> {};

// ---------------------------------------------------------------------------------------------------
// The halves of a split curve (SplitQuadratic: q0 .. q4, SplitCubic: c0 .. c6).

// (q0, q1, q2) and (q2, q3, q4).
TBezierQuadratic QuadraticSplitLeft(const TQuadraticSplitPoints& aSplit);
TBezierQuadratic QuadraticSplitRight(const TQuadraticSplitPoints& aSplit);
// (c0, c1, c2, c3) and (c3, c4, c5, c6).
TBezierCubic CubicSplitLeft(const TCubicSplitPoints& aSplit);
TBezierCubic CubicSplitRight(const TCubicSplitPoints& aSplit);
// A half's handles sit on its end points (within 0.001 per axis, SamePointEx).
bool QuadraticSplitLeftRetracted(const TQuadraticSplitPoints& aSplit);
bool QuadraticSplitRightRetracted(const TQuadraticSplitPoints& aSplit);
bool CubicSplitLeftRetracted(const TCubicSplitPoints& aSplit);
bool CubicSplitRightRetracted(const TCubicSplitPoints& aSplit);

class TIntersectingNearest {
public:
    // The two halves at t = 0.5: SplitQuadratic(TheBezier, 0.5), written here where the subdivision
    // searches can have it inlined (they halve at every step).
    static void SubDivideBezier(const TBezierQuadratic& TheBezier, TBezierQuadratic& TheBezierLeft,
                                TBezierQuadratic& TheBezierRight) {
        // The interpolation of SplitQuadratic at t = 0.5, term for term, so every half is bit for bit
        // the same.
        constexpr double t = 0.5;
        const auto lerp = [](const TCoordinatePoint& a, const TCoordinatePoint& b) -> TCoordinatePoint {
            return {(1 - t) * a.X + t * b.X, (1 - t) * a.Y + t * b.Y};
        };
        const TCoordinatePoint left = lerp(TheBezier.PointA, TheBezier.PointB);
        const TCoordinatePoint right = lerp(TheBezier.PointB, TheBezier.PointC);
        const TCoordinatePoint middle = lerp(left, right);
        const TCoordinatePoint end = TheBezier.PointC;
        TheBezierLeft = {TheBezier.PointA, left, middle};
        TheBezierRight = {middle, right, end};
    }
    static void SubDivideBezierCubic(const TBezierCubic& TheBezier, TBezierCubic& TheBezierLeft,
                                     TBezierCubic& TheBezierRight);

    // The foot of the perpendicular from aPoint on the infinite line, taken when aPoint lies in the box
    // of the line's end points grown by aMargin and the foot is within aMargin. The foot is not clamped
    // to the segment. A line shorter than about 3e-4 has no direction and finds nothing.
    static TNearestPointOnLineResult
    FindNearestPointOnLine(const TLineDouble& TheLineDouble, const TCoordinatePoint& aPoint, double aMargin,
                           const TNearestPointOnLineResult& aNearestPointOnLineResult);

    // The whole curve is searched (TStart and TEnd are accepted and not used). The result's Distance
    // starts at 9999; a point is taken when it lies within aMargin (inclusive) and nearer than that.
    // A curve whose control point lies within 0.5 of its chord is measured as its chord.
    static TNearestPointOnBezierQuadraticResult FindNearestPointOnBezierMargin(
        const TBezierQuadratic& TheBezier, const TCoordinatePoint& aPoint, double TStart, double TEnd,
        double aMargin, const TNearestPointOnBezierQuadraticResult& aNearestPointOnBezierQuadraticResult);
    // The control point lies within 0.5 of the chord: FindNearestPointOnBezierMargin measures such a
    // curve as its chord.
    static bool QuadraticMeasuredAsChord(const TBezierQuadratic& TheBezier);
    // With the margin 3.
    static TNearestPointOnBezierQuadraticResult FindNearestPointOnBezier(
        const TBezierQuadratic& TheBezier, const TCoordinatePoint& aPoint, double TStart, double TEnd,
        const TNearestPointOnBezierQuadraticResult& aNearestPointOnBezierQuadraticResult);

    // Three levels of 41 samples over TStart .. TEnd, each level around the best sample of the one
    // before; nothing is searched for a point beyond aMargin of the control-point box. Taken when
    // strictly within aMargin and nearer than the record passed in (when that one was found).
    static TNearestPointOnBezierCubicResult FindNearestPointOnBezierCubicMargin(
        const TBezierCubic& TheBezier, const TCoordinatePoint& aPoint, double TStart, double TEnd,
        double aMargin, const TNearestPointOnBezierCubicResult& aNearestPointOnBezierCubicResult);
    // With the margin 3.
    static TNearestPointOnBezierCubicResult
    FindNearestPointOnBezierCubic(const TBezierCubic& TheBezier, const TCoordinatePoint& aPoint,
                                  double TStart, double TEnd,
                                  const TNearestPointOnBezierCubicResult& aNearestPointOnBezierCubicResult);

    // Appends the parameters strictly inside (0, 1) where the curve turns horizontally or vertically, x
    // first, then sorts the whole list ascending (values already in it included).
    static void CalcExtremesQuadratic(TExtremes& vExtremes, const TBezierQuadratic& aBezier);
    static void CalcExtremesCubic(TExtremes& vExtremes, const TCoordinatePoint& aPoint1,
                                  const TCoordinatePoint& aPoint2, const TCoordinatePoint& aPoint3,
                                  const TCoordinatePoint& aPoint4);

    // The bounds of the drawn curve, not of its control points.
    static TDoubleRect MakeBoundingBoxFromQuadratic(const TBezierQuadratic& aBezier);
    static TDoubleRect MakeBoundingBoxFromCubic(const TCoordinatePoint& aPoint1,
                                                const TCoordinatePoint& aPoint2,
                                                const TCoordinatePoint& aPoint3,
                                                const TCoordinatePoint& aPoint4);

    // Replaces the list's content with the real roots of a*t^3 + b*t^2 + c*t + d = 0; true when there is
    // one. |a| up to 1e-4 is solved as the quadratic b*t^2 + c*t + d. A double root is listed once, a triple
    // one twice. Each root gets one Newton step on the full polynomial (kept only where it lowers the
    // residual); non-finite values are never listed.
    static bool SolveCubicEquation(double a, double b, double c, double d, TSolutions& aSolutions);
    // SolveCubicEquation reaches its roots by the closed forms alone for these coefficients: it keeps the
    // leading coefficient, does not take the discriminant as 0 and takes no cube root's argument as 0.
    // Where it takes one of those shortcuts a root can be far from the true one (3e-5 of t for a point
    // 0.01 from a quadratic curve of a real font); elsewhere each root is exact but for rounding.
    static bool SolveCubicEquationTakesNoShortcut(double a, double b, double c, double d);
};

// Whether SolveCubicEquation takes a shortcut (SolveCubicEquationTakesNoShortcut), for many cubics
// a*t^3 + b*t^2 + c*t + d that share a and b: the same answer, mostly from a few multiplications. The
// divisions that the solver's own decisions rest on are made only where the multiplications leave its
// values too near one of its thresholds to tell.
class TCubicShortcutTest {
public:
    TCubicShortcutTest(double a, double b);
    bool TakesNoShortcut(double c, double d) const;
    // True only when the solver surely takes no shortcut for any c in cLow .. cHigh and d in
    // dLow .. dHigh: where p > 0 throughout, u stays above q^2 and the cube roots' arguments keep the
    // product -p^3/27 apart from 0.
    bool TakesNoShortcutThroughout(double cLow, double cHigh, double dLow, double dHigh) const;

private:
    double fA = 0;
    double fB = 0;
    bool fLeadingKept = false;
    double fM = 0; // b / a
    double fInverseA = 0;
    double fMSquareThird = 0;
    double fTwiceMSquare = 0;
    // The size of q's terms is fQSizeFromM + fQSizePerCA * |c / a| + |d / a|.
    double fQSizeFromM = 0;
    double fQSizePerCA = 0;
};

} // namespace qm
