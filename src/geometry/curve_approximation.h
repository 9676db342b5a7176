#pragma once
// Cubic-to-quadratic approximation and the small curve measures around it: real roots of a quadratic
// equation, inflection parameters of a cubic, sampled curve lengths and the exact cubic form of a
// quadratic curve.
//
// TrueType outlines hold only quadratic curves, so converting a cubic outline replaces each cubic by a
// chain of quadratic curves within a tolerance (AppendCubicAsQuadratics); a compatible conversion of
// several masters first agrees on the largest piece count (CountQuadraticPieces) and then gives every
// master exactly that many pieces (AppendCubicAsQuadraticPieces).
//
// The conversions and the fit raise EArgumentException for a tolerance that is not finite and positive
// and, before touching the contour, for a cubic with a non-finite coordinate.

#include "fontdata/records/font_data_types.h"
#include "geometry/curve_functions.h"
#include "geometry/nearest_points.h"

#include <cstdint>

namespace qm {

class TContour;

struct TQuadraticFitResult {
    bool Accepted = false;
    // The off-curve point of the quadratic curve; its end points are those of the cubic.
    TCoordinatePoint ControlPoint;
    // The largest sampled deviation; written only when Accepted.
    double Error = 0;
};

// Appends the real roots of a*t^2 + b*t + c = 0 (the list is not cleared); a value within 1e-12 of 0
// counts as 0. A double root is appended twice; non-finite values are never appended.
bool SolveQuadraticEquation(double a, double b, double c, TSolutions& aSolutions);
// The roots SolveQuadraticEquation appends, in its order, into aRoots instead of a list: their count.
int32_t SolveQuadraticEquationInto(double a, double b, double c, double (&aRoots)[2]);

// Appends the inflection parameters in 0.01 .. 0.99; a cubic with collinear control points has none.
bool CubicInflections(const TBezierCubic& aCubic, TExtremes& aList);

// The length of the drawn curve, summed over 1000 chords of equal parameter steps.
double QuadraticCurveLength(const TBezierQuadratic& aBezier);
double CubicCurveLength(const TBezierCubic& aBezier);

TBezierCubic QuadraticToCubicBezier(const TCoordinatePoint& P0, const TCoordinatePoint& P1,
                                    const TCoordinatePoint& P2);

// The largest distance from samples of aCubic (every 0.02 of its parameter, middle ranges first) to the
// quadratic curve, stopping at the first sample farther than aLimit (the result is then 9999 or at
// least aLimit). A limit that is not positive takes no sample and gives 0.
double MeasureQuadraticFit(const TBezierQuadratic& aQuadratic, const TBezierCubic& aCubic, double aLimit);

// One quadratic curve with aCubic's end points: the crossing of its end tangents when that fits, else a
// control point between the two that keep one tangent each.
TQuadraticFitResult FitQuadraticToCubic(const TBezierCubic& aCubic, double aTolerance);

// Appends to aContour the on-curve start and the off-curve control point of each quadratic piece
// approximating aCubic; the cubic's end point is left to the next segment.
void AppendCubicAsQuadratics(TContour& aContour, const TBezierCubic& aCubic, double aTolerance);

// The smallest number 1 .. 20 of equal-parameter pieces that all fit; 21 when 20 do not.
int32_t CountQuadraticPieces(const TBezierCubic& aCubic, double aTolerance);

// Appends exactly aCount pieces (at least 1, else EArgumentOutOfRangeException), each fit's control
// point whether or not it was accepted.
void AppendCubicAsQuadraticPieces(TContour& aContour, const TBezierCubic& aCubic, double aTolerance,
                                  int32_t aCount);

} // namespace qm
