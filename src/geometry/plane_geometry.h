#pragma once
// TIntersecting: the stateless toolbox of plane geometry under the contour operations. Every operation
// is a class function on plain values: distances, tolerant sameness tests, bounding boxes and their
// overlap tests, the flatness tests that stop curve subdivision, crossings of infinite lines, and the
// shape predicates of contour cleanup and crossing detection.
//
// The tolerances differ from one operation to the next on purpose (box margins of 1e-5 and 0.001,
// strict SamePoint against inclusive SameValueFine); each is documented where it applies.
//
// Lines (TLineDouble) and cross areas (TCrossArea) are the records of fontdata/records/line_double.h;
// they are only declared here, so callers that build them include that header.

#include "fontdata/records/font_data_types.h"
#include "geometry/curve_functions.h"
#include "geometry/curve_intersections.h"
#include "geometry/nearest_points.h"
#include "rtl/geometry_types.h"

#include <algorithm>
#include <cmath>

namespace qm {

struct TLineDouble;
struct TCrossArea;
class TTrueTypePoint;

class TIntersecting {
public:
    // -----------------------------------------------------------------------------------------------
    // Distances

    static double DistanceBetweenPoints(const TCoordinatePoint& aPoint1, const TCoordinatePoint& aPoint2);
    // Differences and squares in 64 bits, so any two 32-bit points give their distance.
    static double DistanceBetweenPoints(const TPoint& aPoint1, const TPoint& aPoint2);
    // max(|dx|, |dy|).
    static double MaxHorVerDistanceBetweenPoints(const TCoordinatePoint& aPoint1,
                                                 const TCoordinatePoint& aPoint2);
    static double LineLength(const TLineDouble& TheLine);
    // To the infinite line through TheLine.
    static double DistancePointToLine(const TCoordinatePoint& ThePoint, const TLineDouble& TheLine);
    // To the infinite line through aLinePoint with the mathematical angle aLineAngle (degrees from +x).
    static double DistancePointToLine(const TCoordinatePoint& aLinePoint, double aLineAngle,
                                      const TCoordinatePoint& aPoint);
    // To the segment aLine: the nearer end when the foot of the perpendicular falls outside it.
    static double DistancePointToLineEx(const TCoordinatePoint& aPoint, const TLineDouble& aLine);

    // -----------------------------------------------------------------------------------------------
    // Sameness, rounding and ranges

    // |a - b| <= 0.001.
    static bool SameValueEx(double aValue1, double aValue2);
    // RoundToInt equal (raises ERangeError where RoundToInt does).
    static bool SameRoundedValue(double aValue1, double aValue2);
    // |dx| < aMargin and |dy| < aMargin, strictly: a margin of 0 matches nothing.
    static bool SamePoint(const TCoordinatePoint& aPoint1, const TCoordinatePoint& aPoint2, double aMargin);
    // SamePoint with the margin 0.001.
    static bool SamePointEx(const TCoordinatePoint& aPoint1, const TCoordinatePoint& aPoint2);
    // Both coordinates within 1e-7 (TCoordinatePoint::IsEqual).
    static bool SamePointIntersecting(const TCoordinatePoint& aPoint1, const TCoordinatePoint& aPoint2);
    static bool SameRoundedPoint(const TCoordinatePoint& aPoint1, const TCoordinatePoint& aPoint2);
    // Bearings within 0.001 degrees, seen across the +-180 seam.
    static bool SameAngle(double aDeg1, double aDeg2);
    // aValue strictly inside (aMin, aMax), or inside [aMin, aMax] when aIncludeMinAndMax; values within
    // max(1e-12, 1e-12 * min(|v|, |bound|)) of a bound count as equal to it. NaN is never between.
    static bool ValueBetween(double aValue, double aMin, double aMax, bool aIncludeMinAndMax);
    static TCoordinatePoint RoundPoint(const TCoordinatePoint& aPoint);

    // -----------------------------------------------------------------------------------------------
    // Points

    static TCoordinatePoint PointBetween(const TCoordinatePoint& aPoint1, const TCoordinatePoint& aPoint2);
    // (1 - aT) * aPoint1 + aT * aPoint2.
    static TCoordinatePoint PointBetweenEx(const TCoordinatePoint& aPoint1, const TCoordinatePoint& aPoint2,
                                           double aT);
    // aPoint1 mirrored through aPoint2.
    static TCoordinatePoint PointExtended(const TCoordinatePoint& aPoint1, const TCoordinatePoint& aPoint2);
    static TCoordinatePoint ForcePointInBoundingBox(const TDoubleRect& aBB, const TCoordinatePoint& aPoint);
    // The foot of the perpendicular from aPoint on the infinite line; aPoint itself for a degenerate line.
    static TCoordinatePoint ClosestPointOnLine(const TLineDouble& aLine, const TCoordinatePoint& aPoint);
    // The same for the line through aLinePoint with direction (cos a, sin a), a = aLineAngle in degrees
    // from +x (a mathematical angle, not a bearing).
    static TCoordinatePoint ClosestPointOnLine(const TCoordinatePoint& aLinePoint, double aLineAngle,
                                               const TCoordinatePoint& aPoint);

    // -----------------------------------------------------------------------------------------------
    // Boxes and box tests. Every box built here is normalised (Top holds the smaller y).

    static TDoubleRect MakeBoundingBox(const TCoordinatePoint& aPoint1, const TCoordinatePoint& aPoint2);
    static TDoubleRect MakeBoundingBoxFromSinglePoint(const TCoordinatePoint& aPoint);
    static TDoubleRect MergeBoundingBoxes(const TDoubleRect& aBB1, const TDoubleRect& aBB2);
    static TDoubleRect MergeBoundingBoxAndPoint(const TDoubleRect& aBB, const TCoordinatePoint& aPoint);
    static TDoubleRect BoundingBoxAddMargin(const TDoubleRect& aRect, double aMargin);
    // The bounds of the control points (not of the drawn curve).
    static TDoubleRect BezierGlyfBoundingBox(const TBezierQuadratic& TheBezier);
    static TDoubleRect BezierCubicGlyfBoundingBox(const TBezierCubic& TheBezier);
    // Edges included, exact, on the rectangle as it is: an unnormalised rectangle holds no point.
    static bool PointInRect(const TDoubleRect& TheRect, const TCoordinatePoint& ThePoint);
    // PointInRect on the rectangle normalised and grown by Margin on every side.
    static bool PointInRectMargin(const TDoubleRect& TheRect, const TCoordinatePoint& ThePoint,
                                  double Margin);
    // The point lies within aMargin of one of the four side lines (their extent is not checked).
    static bool PointOnBoundingRect(const TDoubleRect& aRect, const TCoordinatePoint& aPoint, double aMargin);
    // Exact; touching boxes overlap; either box may be unnormalised. Inline: the crossing searches
    // compare two boxes at every halving.
    static bool OverlappingBoundingBoxesReal(const TDoubleRect& aBB1, const TDoubleRect& aBB2) {
        if (aBB1.Left < aBB2.Left && aBB1.Right < aBB2.Left) {
            return false;
        }
        if (aBB1.Left > aBB2.Right && aBB1.Right > aBB2.Right) {
            return false;
        }
        if (aBB1.Top < aBB2.Top && aBB1.Bottom < aBB2.Top) {
            return false;
        }
        return !(aBB1.Top > aBB2.Bottom && aBB1.Bottom > aBB2.Bottom);
    }
    // The box each curve brings to the three tests below, so that a search comparing one piece with
    // many takes it once: OverlappingBoundingBoxes(a, b) is
    // OverlappingBoundingBoxesReal(CurveSearchBox(a), CurveSearchBox(b)), and so for the other two.
    static TDoubleRect CurveSearchBox(const TBezierQuadratic& TheBezier) {
        // The control points' box grown by the margin of 1e-5, taken for every piece a search makes.
        constexpr double kMargin = 1e-5;
        const TCoordinatePoint& a = TheBezier.PointA;
        const TCoordinatePoint& b = TheBezier.PointB;
        const TCoordinatePoint& c = TheBezier.PointC;
        return {std::min(std::min(a.X, b.X), c.X) - kMargin, std::min(std::min(a.Y, b.Y), c.Y) - kMargin,
                std::max(std::max(a.X, b.X), c.X) + kMargin, std::max(std::max(a.Y, b.Y), c.Y) + kMargin};
    }
    static TDoubleRect CurveSearchBox(const TBezierCubic& TheBezier);
    // The control-point boxes, each grown by 1e-5.
    static bool OverlappingBoundingBoxes(const TBezierQuadratic& TheBezier1,
                                         const TBezierQuadratic& TheBezier2);
    static bool OverlappingBoundingBoxesCubic(const TBezierCubic& TheBezier1, const TBezierCubic& TheBezier2);
    static bool OverlappingBoundingBoxesQuadraticCubic(const TBezierQuadratic& TheBezier1,
                                                       const TBezierCubic& TheBezier2);
    // The line's own box against the control-point box grown by 1e-5 (strict comparisons).
    static bool OverlappingBoundingBoxAndLine(const TBezierQuadratic& TheBezier,
                                              const TLineDouble& TheLineDouble);
    // The same with the cubic's control-point box grown by 0.001.
    static bool OverlappingBoundingBoxBezierCubicAndLine(const TBezierCubic& TheBezier,
                                                         const TLineDouble& TheLineDouble);

    // -----------------------------------------------------------------------------------------------
    // Flatness: the stop test of curve subdivision. aTDiff is the width of the parameter interval the
    // piece covers; no piece wider than this is flat.
    static constexpr double kFlatWidestParameterRange = 0.01;
    // Inline: the subdivision searches ask it of every piece they make.
    static bool Flat(const TBezierQuadratic& TheBezier, double aTDiff) {
        if (aTDiff > kFlatWidestParameterRange) {
            return false;
        }
        // DistancePointToLineEx(PointB, chord) < 1e-4, the distance measured to the same nearest point
        // of the chord. Its square tells the answer at once unless it lies within a billionth of the
        // limit's square, far beyond the rounding of either way of measuring; only then is the distance
        // taken.
        constexpr double kFlatDistance = 1e-4;
        constexpr double kFlatSquared = kFlatDistance * kFlatDistance;
        constexpr double kUndecided = 1e-9;
        // SameValueFine's tolerance: a chord this short in both directions has no direction.
        constexpr double kNoChordTolerance = 1e-7;
        const TCoordinatePoint& P = TheBezier.PointB;
        const TCoordinatePoint& A = TheBezier.PointA;
        const TCoordinatePoint& B = TheBezier.PointC;
        const double dx = B.X - A.X;
        const double dy = B.Y - A.Y;
        double ex = P.X - A.X;
        double ey = P.Y - A.Y;
        if (!(std::fabs(dx) <= kNoChordTolerance && std::fabs(dy) <= kNoChordTolerance)) {
            const double t = ((P.X - A.X) * dx + (P.Y - A.Y) * dy) / (dx * dx + dy * dy);
            // Up to t = 0 the start is nearest, as ex and ey already hold.
            if (!(t <= 0)) {
                if (t >= 1) {
                    ex = P.X - B.X;
                    ey = P.Y - B.Y;
                } else {
                    ex = P.X - (A.X + t * dx);
                    ey = P.Y - (A.Y + t * dy);
                }
            }
        }
        const double squared = ex * ex + ey * ey;
        if (squared < kFlatSquared * (1 - kUndecided)) {
            return true;
        }
        if (squared > kFlatSquared * (1 + kUndecided)) {
            return false;
        }
        return std::hypot(ex, ey) < kFlatDistance;
    }
    static bool FlatCubic(const TBezierCubic& TheBezierCubic, double aTDiff);

    // -----------------------------------------------------------------------------------------------
    // Lines

    // The crossing of two infinite lines, anywhere on both. Parallel lines cross only when they are the
    // same line (SameLine); TheCrossPoint is then the second line's first point. TheCrossPoint is left
    // as it is when there is no crossing.
    static bool IntersectingFullLines(const TLineDouble& line1, const TLineDouble& line2,
                                      TCoordinatePoint& TheCrossPoint);
    static bool IntersectingFullLines(const TLineDouble& line1, const TLineDouble& line2,
                                      TCoordinatePoint& TheCrossPoint, bool& SameLine);
    // The piece of the infinite line aLine between two of the side lines of aRect (left, right, top,
    // bottom, in that preference); the crossings are not checked against the rectangle's extent.
    static bool SegmentInRect(const TLineDouble& aLine, const TDoubleRect& aRect, TLineDouble& aSegment);
    // The drawn piece of a guideline across the view rectangle vRect: between the left and right sides
    // for a shallow line, the bottom and top sides for a steep one; (0, 0) where a crossing fails.
    static TLineDouble GetDiagonalGuidelineSegment(const TDoubleRect& vRect, const TLineDouble& TheLineD);

    // -----------------------------------------------------------------------------------------------
    // Shape predicates

    // The quadratic halves (P1, P2, P3) and (P3, P4, P5) turn in opposite senses, each by more than 0.1
    // degrees at its middle.
    static bool IsInflection(const TCoordinatePoint& aPoint1, const TCoordinatePoint& aPoint2,
                             const TCoordinatePoint& aPoint3, const TCoordinatePoint& aPoint4,
                             const TCoordinatePoint& aPoint5);
    // line1 ends at TheCrossPoint and the two lines run opposite ways vertically.
    static bool IsLocalTopOrBottomLL(const TLineDouble& line1, const TLineDouble& line2,
                                     const TCoordinatePoint& TheCrossPoint);
    // The on-curve aPoint3 between the off-curve aPoint2 and aPoint4 of a quadratic contour can be
    // dropped without changing the drawing (it is no extreme and lies where the implied midpoint would).
    static bool IsRedundantOnBetweenOffs(const TTrueTypePoint& aPoint1, const TTrueTypePoint& aPoint2,
                                         const TTrueTypePoint& aPoint3, const TTrueTypePoint& aPoint4,
                                         const TTrueTypePoint& aPoint5);
    // Two paths that meet at their common Point2 only touch there (True) or cross (False); a shared
    // direction counts as crossing.
    static bool TouchingCrossAreas(const TCrossArea& aArea1, const TCrossArea& aArea2);

    // -----------------------------------------------------------------------------------------------
    // Curve intersections (segment and segment, curve and segment, curve and curve, curve and circle),
    // built in curve_intersections.cpp.
    static constexpr auto IntersectingLines = &TIntersectingCurves::IntersectingLines;
    static constexpr auto IntersectingBezierWithDoubleLine =
        &TIntersectingCurves::IntersectingBezierWithDoubleLine;
    static constexpr auto IntersectingBezierCubicWithDoubleLine =
        &TIntersectingCurves::IntersectingBezierCubicWithDoubleLine;
    static constexpr auto IntersectingBeziers = &TIntersectingCurves::IntersectingBeziers;
    static constexpr auto IntersectingBeziersCubic = &TIntersectingCurves::IntersectingBeziersCubic;
    static constexpr auto IntersectingBezierQuadraticCubic =
        &TIntersectingCurves::IntersectingBezierQuadraticCubic;
    static constexpr auto IntersectingBezierWithCircle = &TIntersectingCurves::IntersectingBezierWithCircle;
    static constexpr auto IntersectingBezierCubicWithCircle =
        &TIntersectingCurves::IntersectingBezierCubicWithCircle;

    // -----------------------------------------------------------------------------------------------
    // Nearest points, extremes and subdivision, built in nearest_points.cpp.
    static constexpr auto SubDivideBezier = &TIntersectingNearest::SubDivideBezier;
    static constexpr auto SubDivideBezierCubic = &TIntersectingNearest::SubDivideBezierCubic;
    static constexpr auto FindNearestPointOnLine = &TIntersectingNearest::FindNearestPointOnLine;
    static constexpr auto FindNearestPointOnBezierMargin =
        &TIntersectingNearest::FindNearestPointOnBezierMargin;
    static constexpr auto FindNearestPointOnBezier = &TIntersectingNearest::FindNearestPointOnBezier;
    static constexpr auto FindNearestPointOnBezierCubicMargin =
        &TIntersectingNearest::FindNearestPointOnBezierCubicMargin;
    static constexpr auto FindNearestPointOnBezierCubic =
        &TIntersectingNearest::FindNearestPointOnBezierCubic;
    static constexpr auto CalcExtremesQuadratic = &TIntersectingNearest::CalcExtremesQuadratic;
    static constexpr auto CalcExtremesCubic = &TIntersectingNearest::CalcExtremesCubic;
    static constexpr auto MakeBoundingBoxFromQuadratic = &TIntersectingNearest::MakeBoundingBoxFromQuadratic;
    static constexpr auto MakeBoundingBoxFromCubic = &TIntersectingNearest::MakeBoundingBoxFromCubic;

private:
    // The distance from P to the segment A-B, with the parameter t of the nearest point on it.
    static double DistanceToSegment(const TCoordinatePoint& P, const TCoordinatePoint& A,
                                    const TCoordinatePoint& B, double& t);
    static bool FullLineCrossPoint(const TLineDouble& line1, const TLineDouble& line2,
                                   TCoordinatePoint& TheCrossPoint, bool& SameLine);

    static constexpr auto SolveCubicEquation = &TIntersectingNearest::SolveCubicEquation;
};

} // namespace qm
