#pragma once
// The curve records in which Bézier pieces pass between the contour operations, and the small free
// functions they share: collinearity and smoothness tests, evaluation, splitting, continuation and
// sub-ranges of quadratic and cubic curves, and an angle fold.
//
// Everything here is a pure function of its arguments; nothing keeps state or fails.

#include "fontdata/records/font_data_types.h"

#include <array>
#include <cstdint>

namespace qm {

// A quadratic piece: start, control point, end.
struct TBezierQuadratic {
    TCoordinatePoint PointA;
    TCoordinatePoint PointB;
    TCoordinatePoint PointC;

    // The length of the control polygon |AB| + |BC|, not of the curve.
    double Length() const;
    // Exchanges the start and the end: the same curve drawn backwards.
    void Swap();

    friend bool operator==(const TBezierQuadratic&, const TBezierQuadratic&) = default;
};

// A cubic piece: start, two control points, end.
struct TBezierCubic {
    TCoordinatePoint PointA;
    TCoordinatePoint PointB;
    TCoordinatePoint PointC;
    TCoordinatePoint PointD;

    // Exchanges A with D and B with C: the same curve drawn backwards.
    void Swap();

    friend bool operator==(const TBezierCubic&, const TBezierCubic&) = default;
};

// The result of splitting a quadratic curve: start, left control, the point at t, right control, end.
using TQuadraticSplitPoints = std::array<TCoordinatePoint, 5>;
// The result of splitting a cubic curve: start, the left half's two controls, the point at t, the right
// half's two controls, end.
using TCubicSplitPoints = std::array<TCoordinatePoint, 7>;

// ---------------------------------------------------------------------------------------------------
// Point tests

// The cross product (Q - P) x (R - P) is within 1e-7 of 0: an absolute test, not scaled by the lengths.
bool PointsCollinear(const TCoordinatePoint& P, const TCoordinatePoint& Q, const TCoordinatePoint& R);
bool QuadraticIsStraight(const TBezierQuadratic& q);
bool CubicIsStraight(const TBezierCubic& c);

// 2B - C: C reflected through B.
TCoordinatePoint MirrorPoint(const TCoordinatePoint& B, const TCoordinatePoint& C);
// The handle C reflected through B and scaled to the length of the handle A; A itself when either
// handle is 0.5 units long or shorter.
TCoordinatePoint ReflectHandle(const TCoordinatePoint& A, const TCoordinatePoint& B,
                               const TCoordinatePoint& C);
// How smooth the on-curve point B is between its neighbours A and C: 2 when the handles mirror each
// other (C1), 1 when they only point in opposite directions (G1), else 0.
int32_t SmoothKind(const TCoordinatePoint& A, const TCoordinatePoint& B, const TCoordinatePoint& C);
// b - a + 180 degrees, folded once into (-180, 180]: 0 for a straight continuation.
double AngleFold(double a, double b);
// The point d units beyond Q on the ray from P through Q.
TCoordinatePoint PointBeyond(const TCoordinatePoint& P, const TCoordinatePoint& Q, double d);

// ---------------------------------------------------------------------------------------------------
// Quadratic curves

TCoordinatePoint QuadraticPointAt(const TCoordinatePoint& P0, const TCoordinatePoint& P1,
                                  const TCoordinatePoint& P2, double t);
TCoordinatePoint QuadraticPointAt(const TBezierQuadratic& q, double t);
// De Casteljau at t; the two halves share the middle point.
TQuadraticSplitPoints SplitQuadratic(const TCoordinatePoint& P0, const TCoordinatePoint& P1,
                                     const TCoordinatePoint& P2, double t);
TQuadraticSplitPoints SplitQuadratic(const TBezierQuadratic& q, double t);
// The piece between the parameters a and b; three copies of the point at a when a > b, a < 0 or a = 1.
TBezierQuadratic SubQuadratic(const TCoordinatePoint& P0, const TCoordinatePoint& P1,
                              const TCoordinatePoint& P2, double a, double b);
// A point near the start that gives the tangent direction there even when the control point sits on
// the start: the first point of t = 1/2, 1/4, ... within 0.02 of the start, or the point at the first t
// below 1e-4.
TCoordinatePoint QuadraticPointNearStart(const TBezierQuadratic& q);
TCoordinatePoint QuadraticPointNearEnd(const TBezierQuadratic& q);
// The same curve continued to twice its parameter range.
TBezierQuadratic QuadraticFromPoints(const TCoordinatePoint& P0, const TCoordinatePoint& P1,
                                     const TCoordinatePoint& P2);

// ---------------------------------------------------------------------------------------------------
// Cubic curves

TCoordinatePoint CubicPointAt(const TCoordinatePoint& P0, const TCoordinatePoint& P1,
                              const TCoordinatePoint& P2, const TCoordinatePoint& P3, double t);
TCoordinatePoint CubicPointAt(const TBezierCubic& c, double t);
TCubicSplitPoints SplitCubic(const TCoordinatePoint& P0, const TCoordinatePoint& P1,
                             const TCoordinatePoint& P2, const TCoordinatePoint& P3, double t);
TCubicSplitPoints SplitCubic(const TBezierCubic& c, double t);
// The control points of the piece between the parameters a and b (b may exceed 1: the curve continued).
TBezierCubic SubCubic(const TCoordinatePoint& P0, const TCoordinatePoint& P1, const TCoordinatePoint& P2,
                      const TCoordinatePoint& P3, double a, double b);
TCoordinatePoint CubicPointNearStart(const TBezierCubic& c);
TCoordinatePoint CubicPointNearEnd(const TBezierCubic& c);

} // namespace qm
