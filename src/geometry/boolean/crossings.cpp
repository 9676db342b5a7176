// Crossing detection, splitting and linking of working contours.

#include "geometry/boolean/crossings.h"

#include "geometry/contour_keys.h"
#include "geometry/curve_functions.h"
#include "geometry/curve_intersections.h"
#include "geometry/plane_geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <numbers>
#include <vector>

namespace qm {

namespace {

// A reported curve parameter is the middle of a flat piece at most this wide.
constexpr double kReportedFlatPieceWidth = 1.0 / 128;
// Segments whose boxes lie farther apart than this are not examined.
constexpr double kSegmentsApartMargin = 1.0;

// The current index of aPoint in aContour; aHint first, -1 when the contour no longer holds it.
int32_t CurrentPointIndex(const TContourMSI& aContour, TTrueTypePointMSI* aPoint, int32_t aHint) {
    if (aPoint == nullptr) {
        return -1;
    }
    if (aHint >= 0 && aHint < aContour.Count() && aContour.Items(aHint) == aPoint) {
        return aHint;
    }
    return aContour.IndexOf(aPoint);
}

// The record with its indices read afresh from its point objects: points inserted into the same contour
// by the other piece of a crossing may have moved them.
TContourMSISegment WithCurrentIndices(const TContourMSISegment& aSegment) {
    TContourMSISegment s = aSegment;
    if (s.Source == nullptr) {
        return s;
    }
    const int32_t first = CurrentPointIndex(*s.Source, s.PointMSIFirst, s.FirstIndex);
    if (first >= 0) {
        s.FirstIndex = first;
    }
    const int32_t last = CurrentPointIndex(*s.Source, s.PointMSILast, s.LastIndex);
    if (last >= 0) {
        s.LastIndex = last;
    }
    return s;
}

// The area around a crossing on one piece: where the outline comes from (Point1) and where it goes
// (Point3). False when the crossing lies strictly inside a curve.
bool BuildPieceCrossArea(const TContourMSISegment& s, const TCoordinatePoint& cross, TCrossArea& area) {
    area = TCrossArea{};
    switch (s.SegmentType) {
    case TSegmentType::stLine:
    case TSegmentType::stQuadratic:
    case TSegmentType::stCubic:
        break;
    default:
        return true;
    }
    if (s.PointIsFirst(cross)) {
        area.Point1 = s.GetPrevSegment().PointCloseToEnd();
        area.Point3 = s.PointCloseToStart();
    } else if (s.PointIsLast(cross)) {
        area.Point1 = s.PointCloseToEnd();
        area.Point3 = s.GetNextSegment().PointCloseToStart();
    } else if (s.SegmentType == TSegmentType::stLine) {
        area.Point1 = s.GetPoint1();
        area.Point3 = s.GetPoint2();
    } else {
        return false;
    }
    area.Point2 = cross;
    return true;
}

double SquaredCoordinateDistance(const TCoordinatePoint& a, const TCoordinatePoint& b) {
    const double dx = a.X - b.X;
    const double dy = a.Y - b.Y;
    return dx * dx + dy * dy;
}

// Point, first and second derivative of a quadratic or cubic curve at t.
void EvaluateWithDerivatives(const TBezierQuadratic& q, double t, TCoordinatePoint& p, TCoordinatePoint& d1,
                             TCoordinatePoint& d2) {
    const double u = 1 - t;
    p = {u * u * q.PointA.X + 2 * u * t * q.PointB.X + t * t * q.PointC.X,
         u * u * q.PointA.Y + 2 * u * t * q.PointB.Y + t * t * q.PointC.Y};
    d1 = {2 * u * (q.PointB.X - q.PointA.X) + 2 * t * (q.PointC.X - q.PointB.X),
          2 * u * (q.PointB.Y - q.PointA.Y) + 2 * t * (q.PointC.Y - q.PointB.Y)};
    d2 = {2 * (q.PointC.X - 2 * q.PointB.X + q.PointA.X), 2 * (q.PointC.Y - 2 * q.PointB.Y + q.PointA.Y)};
}

void EvaluateWithDerivatives(const TBezierCubic& c, double t, TCoordinatePoint& p, TCoordinatePoint& d1,
                             TCoordinatePoint& d2) {
    const double u = 1 - t;
    const auto comp = [&](double a, double b, double cc, double d, double& pv, double& v1, double& v2) {
        pv = u * u * u * a + 3 * u * u * t * b + 3 * u * t * t * cc + t * t * t * d;
        v1 = 3 * u * u * (b - a) + 6 * u * t * (cc - b) + 3 * t * t * (d - cc);
        v2 = 6 * u * (cc - 2 * b + a) + 6 * t * (d - 2 * cc + b);
    };
    comp(c.PointA.X, c.PointB.X, c.PointC.X, c.PointD.X, p.X, d1.X, d2.X);
    comp(c.PointA.Y, c.PointB.Y, c.PointC.Y, c.PointD.Y, p.Y, d1.Y, d2.Y);
}

// The parameter where the curve passes the crossing: the crossing projected onto the curve within the
// flat piece around the reported parameter, so that the controls of the two halves meet at the crossing.
template <class TCurve>
double ProjectedCrossingParameter(const TCurve& aCurve, const TCoordinatePoint& aCross, double t) {
    if (!std::isfinite(t)) {
        return 0.5;
    }
    t = std::clamp(t, 0.0, 1.0);
    const double lo = std::max(0.0, t - kReportedFlatPieceWidth);
    const double hi = std::min(1.0, t + kReportedFlatPieceWidth);
    TCoordinatePoint p;
    TCoordinatePoint d1;
    TCoordinatePoint d2;
    double best = t;
    EvaluateWithDerivatives(aCurve, t, p, d1, d2);
    double bestDist = SquaredCoordinateDistance(p, aCross);
    constexpr int32_t kSamples = 16;
    for (int32_t k = 0; k <= kSamples; ++k) {
        const double s = lo + (hi - lo) * k / kSamples;
        EvaluateWithDerivatives(aCurve, s, p, d1, d2);
        const double d = SquaredCoordinateDistance(p, aCross);
        if (d < bestDist) {
            bestDist = d;
            best = s;
        }
    }
    double s = best;
    for (int32_t k = 0; k < 8; ++k) {
        EvaluateWithDerivatives(aCurve, s, p, d1, d2);
        const double ex = p.X - aCross.X;
        const double ey = p.Y - aCross.Y;
        const double g = ex * d1.X + ey * d1.Y;
        const double dg = d1.X * d1.X + d1.Y * d1.Y + ex * d2.X + ey * d2.Y;
        if (!(dg > 0)) {
            break;
        }
        s = std::clamp(s - g / dg, lo, hi);
        EvaluateWithDerivatives(aCurve, s, p, d1, d2);
        const double d = SquaredCoordinateDistance(p, aCross);
        if (d < bestDist) {
            bestDist = d;
            best = s;
        }
    }
    return best;
}

// Counts the points this thread's crossing walks have inserted. Every change of a contour's points made
// here goes with an insertion, so a kept segment cut is current while the count stays the same.
thread_local uint64_t gCrossingInsertions = 0;

// A new on-curve point exactly at aCross inserted at aIndex of aContour.
TTrueTypePointMSI* InsertCrossingPoint(TContourMSI& aContour, int32_t aIndex, const TCoordinatePoint& aPoint,
                                       bool aOnCurve) {
    ++gCrossingInsertions;
    auto point = std::make_unique<TTrueTypePointMSI>();
    point->Coordinate = aPoint;
    point->OnCurve = aOnCurve;
    aContour.Insert(aIndex, point.get());
    return point.release();
}

// The point object of a line piece at aCross: its end point when the crossing is there, else a new
// on-curve point after its first point.
TTrueTypePointMSI* CrossingPointOnLine(const TContourMSISegment& s, const TCoordinatePoint& aCross,
                                       bool& aInserted) {
    aInserted = false;
    if (s.Source == nullptr) {
        return nullptr;
    }
    if (s.PointMSILast != nullptr && TIntersecting::SamePointEx(aCross, s.PointMSILast->Coordinate)) {
        s.PointMSILast->MarkReal();
        return s.PointMSILast;
    }
    const int32_t first = CurrentPointIndex(*s.Source, s.PointMSIFirst, s.FirstIndex);
    if (first < 0) {
        return nullptr;
    }
    aInserted = true;
    return InsertCrossingPoint(*s.Source, first + 1, aCross, true);
}

// The point object of a quadratic piece P0, C, P2 at aCross (parameter near t).
TTrueTypePointMSI* CrossingPointOnQuadratic(const TContourMSISegment& s, const TCoordinatePoint& aCross,
                                            double t, bool aExactEnd, bool& aInserted) {
    aInserted = false;
    if (s.Source == nullptr || s.PointMSIFirst == nullptr || s.PointMSILast == nullptr) {
        return nullptr;
    }
    const bool atEnd = aExactEnd ? TCoordinatePoint::IsEqual(aCross, s.PointMSILast->Coordinate)
                                 : TIntersecting::SamePointEx(aCross, s.PointMSILast->Coordinate);
    if (atEnd) {
        s.PointMSILast->MarkReal();
        return s.PointMSILast;
    }
    TContourMSI& contour = *s.Source;
    const int32_t first = CurrentPointIndex(contour, s.PointMSIFirst, s.FirstIndex);
    if (first < 0) {
        return nullptr;
    }
    TTrueTypePointMSI* control = contour.RealPoint(static_cast<int64_t>(first) + 1);
    if (control->OnCurve || contour.RealPoint(static_cast<int64_t>(first) + 2) != s.PointMSILast) {
        return nullptr;
    }
    const TBezierQuadratic q = s.ToBezierRecQuadratic();
    const TQuadraticSplitPoints sp = SplitQuadratic(q, ProjectedCrossingParameter(q, aCross, t));
    s.PointMSIFirst->MarkReal();
    s.PointMSILast->MarkReal();
    control->Coordinate = sp[3];
    TTrueTypePointMSI* cross = InsertCrossingPoint(contour, first + 1, aCross, true);
    InsertCrossingPoint(contour, first + 1, sp[1], false);
    aInserted = true;
    return cross;
}

// The point object of a cubic piece at aCross (parameter near t).
TTrueTypePointMSI* CrossingPointOnCubic(const TContourMSISegment& s, const TCoordinatePoint& aCross, double t,
                                        bool& aInserted) {
    aInserted = false;
    if (s.PointMSILast != nullptr && TIntersecting::SamePointEx(aCross, s.PointMSILast->Coordinate)) {
        s.PointMSILast->MarkReal();
        return s.PointMSILast;
    }
    TTrueTypePointMSI* cross = SplitCubicPieceAt(s, aCross, t);
    aInserted = cross != nullptr;
    return cross;
}

// Links the two crossing points and classifies the crossing, unless they are linked already.
void LinkAndClassifyCrossing(TContourMSIIterationIntersecting& aVisitor, const TCoordinatePoint& aCross,
                             const TContourMSISegment& aSegment1, TTrueTypePointMSI* aPoint1, bool aInserted1,
                             const TContourMSISegment& aSegment2, TTrueTypePointMSI* aPoint2,
                             bool aInserted2) {
    // The walk's own segment is stale once its contour has grown: the caller reads it afresh.
    if ((aInserted1 && aSegment1.Source == aVisitor.Segment.Source) ||
        (aInserted2 && aSegment2.Source == aVisitor.Segment.Source)) {
        aVisitor.FirstContourChanged = true;
    }
    if (aPoint1 == nullptr || aPoint2 == nullptr || aPoint1 == aPoint2 ||
        aPoint1->IsConnectedWithPoint(aPoint2)) {
        return;
    }
    aPoint1->ConnectToOtherContour(aSegment2.Source, aPoint2);
    aPoint2->ConnectToOtherContour(aSegment1.Source, aPoint1);
    aVisitor.ProcessMatch(aCross, WithCurrentIndices(aSegment1), WithCurrentIndices(aSegment2));
}

bool IsCrossablePiece(TSegmentType aType) {
    return aType == TSegmentType::stLine || aType == TSegmentType::stQuadratic ||
           aType == TSegmentType::stCubic;
}

// The box of the points the segment's type uses; a curve lies inside the box of its controls.
TDoubleRect SegmentControlBox(const TContourMSISegment& s) {
    TDoubleRect r = TIntersecting::MakeBoundingBox(s.fPoint1, s.fPoint2);
    if (s.SegmentType == TSegmentType::stQuadratic || s.SegmentType == TSegmentType::stCubic) {
        IncludePointInDoubleRect(r, s.fPoint3);
    }
    if (s.SegmentType == TSegmentType::stCubic) {
        IncludePointInDoubleRect(r, s.fPoint4);
    }
    return r;
}

// True when the two segments' boxes lie more than aMargin apart. A NaN compares false: never apart.
bool SegmentBoxesApart(const TContourMSISegment& a, const TContourMSISegment& b, double aMargin) {
    const TDoubleRect p = SegmentControlBox(a);
    const TDoubleRect q = SegmentControlBox(b);
    return p.Right + aMargin < q.Left || q.Right + aMargin < p.Left || p.Bottom + aMargin < q.Top ||
           q.Bottom + aMargin < p.Top;
}

// True when the crossing search of the two pieces can only find points it leaves out, so that it need
// not run. Every point the line and quadratic searches report lies within 1e-4 of both control boxes
// (the chord crossing's box margin; the other rules stay within 2e-7), and a collinear overlap needs
// the two boxes to share a stretch of one axis. When the boxes lie in opposite corners about an
// excluded point E (on each axis one box ends at or before E and the other starts at or after it),
// every reported point is within 1e-4 of E on both axes, and the search drops every point within 0.001
// of an excluded one before it merges its matches. Two lines are left to their own test, which leaves
// out only points within 1e-7; cubics keep the full search. A NaN fails every comparison: no skip.
bool OnlyExcludedCrossings(const TContourMSISegment& a, const TContourMSISegment& b,
                           const TCoordinateList& aExcludes) {
    const TSegmentType ta = a.SegmentType;
    const TSegmentType tb = b.SegmentType;
    const bool lineOrQuadratic = (ta == TSegmentType::stLine || ta == TSegmentType::stQuadratic) &&
                                 (tb == TSegmentType::stLine || tb == TSegmentType::stQuadratic);
    if (!lineOrQuadratic || (ta == TSegmentType::stLine && tb == TSegmentType::stLine)) {
        return false;
    }
    const TDoubleRect p = SegmentControlBox(a);
    const TDoubleRect q = SegmentControlBox(b);
    for (const TCoordinatePoint& e : aExcludes) {
        const bool xApart = (p.Right <= e.X && e.X <= q.Left) || (q.Right <= e.X && e.X <= p.Left);
        const bool yApart = (p.Bottom <= e.Y && e.Y <= q.Top) || (q.Bottom <= e.Y && e.Y <= p.Top);
        if (xApart && yApart) {
            return true;
        }
    }
    return false;
}

// A control leg shorter than this gives no well-defined angle at a join.
constexpr double kLeastLeg = 1e-6;

bool SameBits(const TCoordinatePoint& p, const TCoordinatePoint& e) {
    return std::memcmp(&p.X, &e.X, sizeof(double)) == 0 && std::memcmp(&p.Y, &e.Y, sizeof(double)) == 0;
}

// The angle the control triangle of a quadratic has at its end aJoin: its middle bearing and half its
// width, in radians. False when aJoin is neither end bit for bit, or the angle is not well defined.
bool JoinAngle(const TBezierQuadratic& q, const TCoordinatePoint& aJoin, double& aMiddle,
               double& aHalfWidth) {
    constexpr double kWidestAngle = 170 * std::numbers::pi / 180;
    const bool atStart = SameBits(q.PointA, aJoin);
    if (!atStart && !SameBits(q.PointC, aJoin)) {
        return false;
    }
    const TCoordinatePoint& far = atStart ? q.PointC : q.PointA;
    const double ux = q.PointB.X - aJoin.X;
    const double uy = q.PointB.Y - aJoin.Y;
    const double vx = far.X - aJoin.X;
    const double vy = far.Y - aJoin.Y;
    if (!(std::hypot(ux, uy) >= kLeastLeg) || !(std::hypot(vx, vy) >= kLeastLeg)) {
        return false;
    }
    const double alpha = std::atan2(uy, ux);
    // The signed turn from u to v, in (-pi, pi].
    const double turn = std::atan2(ux * vy - uy * vx, ux * vx + uy * vy);
    if (!(std::fabs(turn) <= kWidestAngle)) {
        return false;
    }
    aMiddle = alpha + turn / 2;
    aHalfWidth = std::fabs(turn) / 2;
    return true;
}

// The same for a line from aJoin: an angle of no width.
bool JoinAngle(const TLineDouble& l, const TCoordinatePoint& aJoin, double& aMiddle, double& aHalfWidth) {
    const bool atStart = SameBits(l.Point1, aJoin);
    if (!atStart && !SameBits(l.Point2, aJoin)) {
        return false;
    }
    const TCoordinatePoint& far = atStart ? l.Point2 : l.Point1;
    const double vx = far.X - aJoin.X;
    const double vy = far.Y - aJoin.Y;
    if (!(std::hypot(vx, vy) >= kLeastLeg)) {
        return false;
    }
    aMiddle = std::atan2(vy, vx);
    aHalfWidth = 0;
    return true;
}

bool JoinAnglesApart(double aMiddleA, double aHalfA, double aMiddleB, double aHalfB) {
    constexpr double kLeastGap = 30 * std::numbers::pi / 180;
    const double apart = std::fabs(std::remainder(aMiddleA - aMiddleB, 2 * std::numbers::pi));
    return apart - aHalfA - aHalfB >= kLeastGap;
}

} // namespace

bool LineAndQuadraticMeetOnlyAtJoin(const TLineDouble& aLine, const TBezierQuadratic& q,
                                    const TCoordinatePoint& aJoin) {
    double middleA = 0;
    double halfA = 0;
    double middleB = 0;
    double halfB = 0;
    return JoinAngle(aLine, aJoin, middleA, halfA) && JoinAngle(q, aJoin, middleB, halfB) &&
           JoinAnglesApart(middleA, halfA, middleB, halfB);
}

bool QuadraticsMeetOnlyAtJoin(const TBezierQuadratic& a, const TBezierQuadratic& b,
                              const TCoordinatePoint& aJoin) {
    constexpr double kShortestCurve = 0.1;
    // The two-curve search adds a match at an end shared by two very short curves, or by two equal
    // ones, without searching; both are left to it.
    if (!(a.Length() >= kShortestCurve) || !(b.Length() >= kShortestCurve)) {
        return false;
    }
    double middleA = 0;
    double halfA = 0;
    double middleB = 0;
    double halfB = 0;
    if (!JoinAngle(a, aJoin, middleA, halfA) || !JoinAngle(b, aJoin, middleB, halfB)) {
        return false;
    }
    return JoinAnglesApart(middleA, halfA, middleB, halfB);
}

namespace {

void ExcludeSegmentEnd(TCoordinateList& aExcludes, const TTrueTypePointMSI* aPoint) {
    if (aPoint != nullptr) {
        aExcludes.AddCoordinateUnique(aPoint->Coordinate);
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// The visitor

void TContourMSIIterationIntersecting::Init() {
    TheIntersectingPoints.Clear();
    TouchingPoints.Clear();
    Intersecting = false;
    SimilarCurve = false;
    FirstContourChanged = false;
}

bool TContourMSIIterationIntersecting::EqualUnconnected(const TContourMSISegment& aSegment) {
    const auto link = [&](TTrueTypePointMSI* a, TTrueTypePointMSI* b) {
        if (a == nullptr || b == nullptr || a == b || !a->IsEqual(*b) || a->IsConnectedWithPoint(b)) {
            return;
        }
        a->ConnectToOtherContour(aSegment.Source, b);
        b->ConnectToOtherContour(Segment.Source, a);
    };
    link(Segment.PointMSIFirst, aSegment.PointMSIFirst);
    link(Segment.PointMSIFirst, aSegment.PointMSILast);
    link(Segment.PointMSILast, aSegment.PointMSIFirst);
    link(Segment.PointMSILast, aSegment.PointMSILast);
    return true;
}

void TContourMSIIterationIntersecting::ProcessMatch(const TCoordinatePoint& aCrossPoint,
                                                    const TContourMSISegment& aSegment1,
                                                    const TContourMSISegment& aSegment2) {
    TCrossArea area1;
    TCrossArea area2;
    const bool built = BuildPieceCrossArea(aSegment1, aCrossPoint, area1) &&
                       BuildPieceCrossArea(aSegment2, aCrossPoint, area2);
    if (built && TIntersecting::TouchingCrossAreas(area1, area2)) {
        TouchingPoints.AddCoordinateUnique(aCrossPoint);
        return;
    }
    Intersecting = true;
    TheIntersectingPoints.AddCoordinateUnique(aCrossPoint);
}

// ---------------------------------------------------------------------------------------------------
// Splitting at one crossing

void SplitAtLineCrossing(TContourMSIIterationIntersecting& aVisitor, const TContourMSISegment& aSegment1,
                         const TContourMSISegment& aSegment2, const TCoordinateList& aExcludes) {
    TCoordinatePoint cross;
    if (!TIntersecting::IntersectingLines(aSegment1.ToLine(), aSegment2.ToLine(), aExcludes, cross)) {
        return;
    }
    bool inserted1 = false;
    bool inserted2 = false;
    TTrueTypePointMSI* p1 = CrossingPointOnLine(aSegment1, cross, inserted1);
    TTrueTypePointMSI* p2 = CrossingPointOnLine(aSegment2, cross, inserted2);
    LinkAndClassifyCrossing(aVisitor, cross, aSegment1, p1, inserted1, aSegment2, p2, inserted2);
}

void SplitAtLineQuadraticCrossing(TContourMSIIterationIntersecting& aVisitor,
                                  const TContourMSISegment& aSegment1, const TContourMSISegment& aSegment2,
                                  const TCoordinateList& aExcludes) {
    TIntersectingLineBezier found;
    TIntersecting::IntersectingBezierWithDoubleLine(aSegment2.ToBezierRecQuadratic(), aSegment1.ToLine(),
                                                    aExcludes, aVisitor.TheIntersectingPoints, found);
    if (!found.FoundIt()) {
        return;
    }
    const TIntersectingMatchLineBezier match = found.Match[0];
    bool inserted1 = false;
    bool inserted2 = false;
    TTrueTypePointMSI* p1 = CrossingPointOnLine(aSegment1, match.CrossPoint, inserted1);
    TTrueTypePointMSI* p2 =
        CrossingPointOnQuadratic(aSegment2, match.CrossPoint, match.CrossT, true, inserted2);
    LinkAndClassifyCrossing(aVisitor, match.CrossPoint, aSegment1, p1, inserted1, aSegment2, p2, inserted2);
}

void SplitAtLineCubicCrossing(TContourMSIIterationIntersecting& aVisitor, const TContourMSISegment& aSegment1,
                              const TContourMSISegment& aSegment2, const TCoordinateList& aExcludes) {
    TIntersectingLineBezier found;
    TIntersecting::IntersectingBezierCubicWithDoubleLine(aSegment2.ToBezierRecCubic(), aSegment1.ToLine(),
                                                         aExcludes, aVisitor.TheIntersectingPoints, found);
    if (!found.FoundIt()) {
        return;
    }
    const TIntersectingMatchLineBezier match = found.Match[0];
    bool inserted1 = false;
    bool inserted2 = false;
    TTrueTypePointMSI* p1 = CrossingPointOnLine(aSegment1, match.CrossPoint, inserted1);
    TTrueTypePointMSI* p2 = CrossingPointOnCubic(aSegment2, match.CrossPoint, match.CrossT, inserted2);
    LinkAndClassifyCrossing(aVisitor, match.CrossPoint, aSegment1, p1, inserted1, aSegment2, p2, inserted2);
}

void SplitAtQuadraticCrossing(TContourMSIIterationIntersecting& aVisitor, const TContourMSISegment& aSegment1,
                              const TContourMSISegment& aSegment2, const TCoordinateList& aExcludes) {
    TIntersectingBeziers found;
    TIntersecting::IntersectingBeziers(aSegment1.ToBezierRecQuadratic(), aSegment2.ToBezierRecQuadratic(),
                                       aExcludes, aVisitor.TheIntersectingPoints, found);
    if (!found.FoundIt()) {
        return;
    }
    const TIntersectingMatchBeziers match = found.Match[0];
    bool inserted1 = false;
    bool inserted2 = false;
    TTrueTypePointMSI* p1 =
        CrossingPointOnQuadratic(aSegment1, match.CrossPoint, match.CrossT1, false, inserted1);
    TTrueTypePointMSI* p2 =
        CrossingPointOnQuadratic(aSegment2, match.CrossPoint, match.CrossT2, false, inserted2);
    LinkAndClassifyCrossing(aVisitor, match.CrossPoint, aSegment1, p1, inserted1, aSegment2, p2, inserted2);
}

void SplitAtCubicCrossing(TContourMSIIterationIntersecting& aVisitor, const TContourMSISegment& aSegment1,
                          const TContourMSISegment& aSegment2, const TCoordinateList& aExcludes) {
    TIntersectingBeziers found;
    TIntersecting::IntersectingBeziersCubic(aSegment1.ToBezierRecCubic(), aSegment2.ToBezierRecCubic(),
                                            aExcludes, aVisitor.TheIntersectingPoints, found);
    if (!found.FoundIt()) {
        return;
    }
    const TIntersectingMatchBeziers match = found.Match[0];
    bool inserted1 = false;
    bool inserted2 = false;
    TTrueTypePointMSI* p1 = CrossingPointOnCubic(aSegment1, match.CrossPoint, match.CrossT1, inserted1);
    TTrueTypePointMSI* p2 = CrossingPointOnCubic(aSegment2, match.CrossPoint, match.CrossT2, inserted2);
    LinkAndClassifyCrossing(aVisitor, match.CrossPoint, aSegment1, p1, inserted1, aSegment2, p2, inserted2);
}

TTrueTypePointMSI* SplitCubicPieceAt(const TContourMSISegment& aSegment, const TCoordinatePoint& aCrossPoint,
                                     double t) {
    if (aSegment.SegmentType != TSegmentType::stCubic || aSegment.Source == nullptr ||
        aSegment.PointMSIFirst == nullptr || aSegment.PointMSILast == nullptr) {
        return nullptr;
    }
    TContourMSI& contour = *aSegment.Source;
    const int32_t first = CurrentPointIndex(contour, aSegment.PointMSIFirst, aSegment.FirstIndex);
    if (first < 0) {
        return nullptr;
    }
    TTrueTypePointMSI* c1 = contour.RealPoint(static_cast<int64_t>(first) + 1);
    TTrueTypePointMSI* c2 = contour.RealPoint(static_cast<int64_t>(first) + 2);
    if (c1->OnCurve || c2->OnCurve ||
        contour.RealPoint(static_cast<int64_t>(first) + 3) != aSegment.PointMSILast) {
        return nullptr;
    }
    const TBezierCubic c = aSegment.ToBezierRecCubic();
    const TCubicSplitPoints sp = SplitCubic(c, ProjectedCrossingParameter(c, aCrossPoint, t));
    aSegment.PointMSIFirst->MarkReal();
    aSegment.PointMSILast->MarkReal();
    c1->Coordinate = sp[4];
    c2->Coordinate = sp[5];
    TTrueTypePointMSI* cross = InsertCrossingPoint(contour, first + 1, aCrossPoint, true);
    InsertCrossingPoint(contour, first + 1, sp[2], false);
    InsertCrossingPoint(contour, first + 1, sp[1], false);
    return cross;
}

// ---------------------------------------------------------------------------------------------------
// The walk

namespace {

bool MixesCurveKinds(TSegmentType a, TSegmentType b) {
    return (a == TSegmentType::stQuadratic && b == TSegmentType::stCubic) ||
           (a == TSegmentType::stCubic && b == TSegmentType::stQuadratic);
}

bool RectsMoreThanApart(const TDoubleRect& p, const TDoubleRect& q, double aMargin) {
    return p.Right + aMargin < q.Left || q.Right + aMargin < p.Left || p.Bottom + aMargin < q.Top ||
           q.Bottom + aMargin < p.Top;
}

// The pair after the test for far-apart boxes.
// aExcludes is scratch space of the caller, emptied here.
void IntersectNearSegmentPair(TContourMSIIterationIntersecting& visitor, const TContourMSISegment& t,
                              bool& Stop, TCoordinateList& aExcludes) {
    const TContourMSISegment& s = visitor.Segment;
    TCoordinateList& excludes = aExcludes;
    // Emptied from the end, which keeps the storage (Clear would give it back).
    while (excludes.Count() > 0) {
        excludes.Delete(excludes.Count() - 1);
    }
    // Two neighbouring pieces of one contour and the end they share, when they share exactly one.
    int32_t shared = 0;
    TCoordinatePoint join;
    if (s.Source == t.Source) {
        if (s.FirstIndex == t.FirstIndex) {
            return;
        }
        if (s.FirstIndex == t.LastIndex) {
            excludes.AddCoordinateUnique(s.fPoint1);
            join = s.fPoint1;
            ++shared;
        }
        if (s.LastIndex == t.FirstIndex) {
            excludes.AddCoordinateUnique(s.LastPoint());
            join = s.LastPoint();
            ++shared;
        }
    }
    visitor.EqualUnconnected(t);
    ExcludeSegmentEnd(excludes, s.PointMSIFirst);
    ExcludeSegmentEnd(excludes, t.PointMSIFirst);

    if (IsCrossablePiece(s.SegmentType) && IsCrossablePiece(t.SegmentType) &&
        !OnlyExcludedCrossings(s, t, excludes)) {
        const TSegmentType ts = s.SegmentType;
        const TSegmentType tt = t.SegmentType;
        if (ts == TSegmentType::stLine) {
            if (tt == TSegmentType::stLine) {
                SplitAtLineCrossing(visitor, s, t, excludes);
            } else if (tt == TSegmentType::stQuadratic) {
                if (shared != 1 ||
                    !LineAndQuadraticMeetOnlyAtJoin(s.ToLine(), t.ToBezierRecQuadratic(), join)) {
                    SplitAtLineQuadraticCrossing(visitor, s, t, excludes);
                }
            } else {
                SplitAtLineCubicCrossing(visitor, s, t, excludes);
            }
        } else if (tt == TSegmentType::stLine) {
            if (ts == TSegmentType::stQuadratic) {
                if (shared != 1 ||
                    !LineAndQuadraticMeetOnlyAtJoin(t.ToLine(), s.ToBezierRecQuadratic(), join)) {
                    SplitAtLineQuadraticCrossing(visitor, t, s, excludes);
                }
            } else {
                SplitAtLineCubicCrossing(visitor, t, s, excludes);
            }
        } else if (ts != tt) {
            RaiseMSIError(SMSICubicWithQuadratic);
        } else if (ts == TSegmentType::stQuadratic) {
            // Neighbours that leave their shared end at clearly different angles meet nowhere else.
            if (shared != 1 ||
                !QuadraticsMeetOnlyAtJoin(t.ToBezierRecQuadratic(), s.ToBezierRecQuadratic(), join)) {
                SplitAtQuadraticCrossing(visitor, t, s, excludes);
            }
        } else {
            SplitAtCubicCrossing(visitor, t, s, excludes);
        }
    }
    if (visitor.Intersecting || visitor.FirstContourChanged) {
        Stop = true;
    }
}

// One segment of the second contour as the segment walk cuts it, with the box of its points.
struct TCutSecondSegment {
    TContourMSISegment Segment;
    TDoubleRect Box;
    // Where the walk cuts the next segment.
    int32_t Next = 0;
};

// The segments of a contour as its segment walk meets them, kept while the contour keeps its point count:
// within the crossing walk a contour only changes by points inserted into it.
class TSecondContourSegments {
public:
    explicit TSecondContourSegments(TContourMSI& aContour) : fContour(aContour) {}

    bool Stale() const { return fCount != fContour.Count() || fInsertions != gCrossingInsertions; }

    void Refresh() {
        if (!Stale()) {
            return;
        }
        fCount = fContour.Count();
        fInsertions = gCrossingInsertions;
        Items.clear();
        Items.reserve(static_cast<std::size_t>(fCount));
        AllPieces = true;
        HasQuadratic = false;
        HasCubic = false;
        Whole = TDoubleRect{};
        bool first = true;
        int32_t i = 0;
        while (i <= fContour.Count() - 1) {
            TCutSecondSegment cut;
            cut.Segment = fContour.GetSegment(i);
            cut.Next = i;
            const TSegmentType type = cut.Segment.SegmentType;
            if (type == TSegmentType::stUndefined) {
                continue;
            }
            if (IsCrossablePiece(type)) {
                cut.Box = SegmentControlBox(cut.Segment);
                if (first) {
                    Whole = cut.Box;
                    first = false;
                } else {
                    Whole.Left = std::min(Whole.Left, cut.Box.Left);
                    Whole.Top = std::min(Whole.Top, cut.Box.Top);
                    Whole.Right = std::max(Whole.Right, cut.Box.Right);
                    Whole.Bottom = std::max(Whole.Bottom, cut.Box.Bottom);
                }
                HasQuadratic = HasQuadratic || type == TSegmentType::stQuadratic;
                HasCubic = HasCubic || type == TSegmentType::stCubic;
            } else {
                AllPieces = false;
            }
            Items.push_back(cut);
        }
        // A NaN in any box must never let the whole contour be passed over.
        WholeFinite = !first && std::isfinite(Whole.Left) && std::isfinite(Whole.Top) &&
                      std::isfinite(Whole.Right) && std::isfinite(Whole.Bottom);
        for (const TCutSecondSegment& cut : Items) {
            if (IsCrossablePiece(cut.Segment.SegmentType) &&
                !(cut.Box.Left >= Whole.Left && cut.Box.Right <= Whole.Right && cut.Box.Top >= Whole.Top &&
                  cut.Box.Bottom <= Whole.Bottom)) {
                WholeFinite = false;
            }
        }
    }

    std::vector<TCutSecondSegment> Items;
    // The end points a pair leaves out, kept here so that their storage serves every pair.
    TCoordinateList Excludes;
    TDoubleRect Whole;
    bool WholeFinite = false;
    bool AllPieces = true;
    bool HasQuadratic = false;
    bool HasCubic = false;

private:
    TContourMSI& fContour;
    int32_t fCount = -1;
    uint64_t fInsertions = 0;
};

// The segment walk of aContourB for the visitor's segment, as IterateSegments with IntersectSegmentPair
// would make it; pairs whose boxes lie apart are passed over without building anything.
void WalkSecondContourSegments(TContourMSIIterationIntersecting& aVisitor, TContourMSI& aContourB,
                               TSecondContourSegments& aCut) {
    aCut.Refresh();
    const TContourMSISegment& s = aVisitor.Segment;
    const TSegmentType ts = s.SegmentType;
    // A quadratic against a cubic must still be refused: such contours take the plain walk.
    const bool mixed = (ts == TSegmentType::stQuadratic && aCut.HasCubic) ||
                       (ts == TSegmentType::stCubic && aCut.HasQuadratic);
    const TDoubleRect sBox = SegmentControlBox(s);
    if (!mixed && aCut.AllPieces && aCut.WholeFinite &&
        RectsMoreThanApart(sBox, aCut.Whole, kSegmentsApartMargin)) {
        return;
    }
    bool stop = false;
    std::size_t k = 0;
    const std::size_t n = aCut.Items.size();
    while (!stop && k < n) {
        const TCutSecondSegment& cut = aCut.Items[k];
        ++k;
        const TSegmentType tt = cut.Segment.SegmentType;
        if (IsCrossablePiece(tt) && !MixesCurveKinds(ts, tt) &&
            RectsMoreThanApart(sBox, cut.Box, kSegmentsApartMargin)) {
            continue;
        }
        // The record is copied: the pair may insert points into aContourB and so refresh the cut.
        const TContourMSISegment t = cut.Segment;
        const int32_t next = cut.Next;
        IntersectNearSegmentPair(aVisitor, t, stop, aCut.Excludes);
        if (!stop && aCut.Stale()) {
            // The second contour grew: the rest of the walk cuts it afresh from where it would go on.
            int32_t i = next;
            while (i <= aContourB.Count() - 1 && !stop) {
                const TContourMSISegment rest = aContourB.GetSegment(i);
                if (rest.SegmentType != TSegmentType::stUndefined) {
                    IntersectSegmentPair(rest, &aVisitor, stop);
                }
            }
            return;
        }
    }
}

} // namespace

void IntersectSegmentPair(const TContourMSISegment& aSegment, void* Data, bool& Stop) {
    auto& visitor = *static_cast<TContourMSIIterationIntersecting*>(Data);
    const TContourMSISegment& s = visitor.Segment;
    const TContourMSISegment& t = aSegment;
    // Far-apart pieces can neither share an end nor cross: every crossing search accepts crossings only
    // within a small margin of its boxes. A quadratic against a cubic must still be refused below.
    if (IsCrossablePiece(s.SegmentType) && IsCrossablePiece(t.SegmentType) &&
        !MixesCurveKinds(s.SegmentType, t.SegmentType) && SegmentBoxesApart(s, t, kSegmentsApartMargin)) {
        return;
    }
    TCoordinateList excludes;
    IntersectNearSegmentPair(visitor, t, Stop, excludes);
}

bool PrepairConnectionsBetweenTwoContours(const TContourMSIList& aList, TContourMSI& aContourA,
                                          TContourMSI& aContourB, int32_t aMaxCount, bool aOpen) {
    bool result = true;
    TContourMSIIterationIntersecting visitor;
    TSecondContourSegments cut(aContourB);
    int32_t i = 0;
    while (i < aContourA.Count()) {
        aList.CheckTimeout();
        const int32_t start = i;
        TTrueTypePointMSI* startPoint = aContourA.Items(start);
        const TContourMSISegment segment = aContourA.GetSegment(i);
        if (aOpen && i >= aContourA.Count()) {
            break;
        }
        if (IsCrossablePiece(segment.SegmentType)) {
            visitor.Init();
            visitor.Segment = segment;
            WalkSecondContourSegments(visitor, aContourB, cut);
            if (visitor.Intersecting || visitor.FirstContourChanged) {
                // Examine the shortened segment again; points inserted before it have moved it.
                const int32_t again = CurrentPointIndex(aContourA, startPoint, start);
                i = again >= 0 ? again : start;
            }
        }
        if (aContourB.Count() > aMaxCount) {
            result = false;
            break;
        }
    }
    return result;
}

// ---------------------------------------------------------------------------------------------------
// Self-intersections

void ClearAllConnections(TContourMSIList& aList) {
    for (int32_t k = 0; k < aList.Count(); ++k) {
        aList.Get(k)->ClearConnections();
    }
}

bool MayRepeatOnCurvePoint(const TContourMSI& aContour) {
    constexpr double kRepeatedPointTolerance = 1e-7;
    thread_local std::vector<TCoordinatePoint> points;
    points.clear();
    for (const TTrueTypePointMSI* p : aContour) {
        if (!p->OnCurve) {
            continue;
        }
        if (!std::isfinite(p->Coordinate.X) || !std::isfinite(p->Coordinate.Y)) {
            return true;
        }
        points.push_back(p->Coordinate);
    }
    std::sort(points.begin(), points.end(),
              [](const TCoordinatePoint& a, const TCoordinatePoint& b) { return a.X < b.X; });
    const std::size_t n = points.size();
    for (std::size_t a = 0; a < n; ++a) {
        for (std::size_t b = a + 1; b < n && points[b].X - points[a].X <= kRepeatedPointTolerance; ++b) {
            if (std::fabs(points[b].Y - points[a].Y) <= kRepeatedPointTolerance) {
                return true;
            }
        }
    }
    return false;
}

namespace {

// The contours this thread has found free of self-crossings, by what the search of a contour against
// itself reads: the curve kind and every point's coordinates bit for bit, on-curve state and flags
// (the virtual mark among them). A search that left its contour point for point as it was, without a
// split, leaves an equal contour so again, and the links it makes are all dropped at the end of the
// split. Equal contours come often: a base letter in each of its accented forms, a glyph's contours in
// the glyphs that repeat them.
class SimpleContourAnswers {
public:
    static constexpr unsigned kFields = ckfFlags | ckfVirtual;

    // Whether aContour is known to be simple; remembers its key (in the scratch key) for Found.
    bool Known(const TContourMSI& aContour) {
        const uint64_t hash = TContourKey<kFields>::HashOf(aContour);
        const uint64_t generation = fNumbers.Generation();
        fNumber = fNumbers.NumberOf(aContour, hash);
        if (fNumbers.Generation() != generation) {
            fSimple.clear();
        }
        fGeneration = fNumbers.Generation();
        if (fNumber < fSimple.size() && fSimple[fNumber] != 0) {
            return true;
        }
        fBefore.Assign(aContour, hash);
        return false;
    }

    // After the search of the contour last asked about (Known False): when the contour is still point
    // for point what it was, it is simple.
    void Searched(const TContourMSI& aContour) {
        if (fGeneration != fNumbers.Generation() ||
            !fBefore.Matches(aContour, TContourKey<kFields>::HashOf(aContour))) {
            return;
        }
        if (fNumber >= fSimple.size()) {
            fSimple.resize(static_cast<std::size_t>(fNumber) + 1, 0);
        }
        fSimple[fNumber] = 1;
    }

private:
    // Points held in the keys, a few dozen bytes each: a few megabytes per thread at most.
    static constexpr std::size_t kMaxKeptPoints = 1 << 17;

    TContourKeyNumbers<kFields> fNumbers{kMaxKeptPoints};
    std::vector<char> fSimple;
    TContourKey<kFields> fBefore;
    uint32_t fNumber = 0;
    uint64_t fGeneration = 0;
};

// The search on a contour of its own, not a piece split off: whether it found a split (the contour at
// Index is no longer the one searched) or changed the contour is what the answers learn from.
bool SplitSelfIntersectionsRemembered(TContourMSIList& aList, int32_t Index) {
    thread_local SimpleContourAnswers answers;
    TContourMSI* contour = aList.Get(Index);
    if (answers.Known(*contour)) {
        return true;
    }
    if (!SplitSelfIntersections(aList, Index)) {
        return false;
    }
    if (Index < aList.Count() && aList.Get(Index) == contour) {
        answers.Searched(*contour);
    }
    return true;
}

} // namespace

bool SplitSelfIntersections(TContourMSIList& aList, int32_t Index) {
    // A worklist in place of recursion: the second piece of a split goes first, then the first.
    std::vector<TContourMSI*> work{aList.Get(Index)};
    bool top = true;
    while (!work.empty()) {
        TContourMSI* contour = work.back();
        work.pop_back();
        const bool isTop = top;
        top = false;
        const int32_t at = aList.ContourList.IndexOf(contour);
        if (at < 0) {
            continue;
        }
        const int64_t limit = std::min<int64_t>(2 * static_cast<int64_t>(contour->Count()),
                                                std::numeric_limits<int32_t>::max());
        if (!PrepairConnectionsBetweenTwoContours(aList, *contour, *contour, static_cast<int32_t>(limit),
                                                  false)) {
            if (isTop) {
                return false;
            }
            continue;
        }
        const int32_t count = contour->Count();
        if (!MayRepeatOnCurvePoint(*contour)) {
            continue;
        }
        int32_t i = 0;
        int32_t j = -1;
        for (; i < count; ++i) {
            j = contour->GetIndexOfEqualPoint(*contour, i, true);
            if (j >= 0) {
                break;
            }
        }
        if (j < 0) {
            continue;
        }
        auto first = std::make_unique<TContourMSI>(contour->BezierCurve());
        auto second = std::make_unique<TContourMSI>(contour->BezierCurve());
        for (int32_t k = i; k != j; k = (k + 1) % count) {
            first->Add(contour->Items(k));
        }
        for (int32_t k = j; k != i; k = (k + 1) % count) {
            second->Add(contour->Items(k));
        }
        first->InsertImpliedOnCurves();
        second->InsertImpliedOnCurves();
        TContourMSI* firstRaw = first.get();
        TContourMSI* secondRaw = second.get();
        aList.Add(first.release());
        aList.Add(second.release());
        aList.Delete(at);
        work.push_back(firstRaw);
        work.push_back(secondRaw);
    }
    return true;
}

bool SplitSelfIntersectingContours(TContourMSIList& aList) {
    try {
        for (int32_t k = aList.Count() - 1; k >= 0; --k) {
            if (!SplitSelfIntersectionsRemembered(aList, k)) {
                ClearAllConnections(aList);
                return false;
            }
        }
    } catch (...) {
        ClearAllConnections(aList);
        throw;
    }
    for (int32_t k = aList.Count() - 1; k >= 0; --k) {
        if (aList.Get(k)->Count() < 3) {
            aList.Delete(k);
        }
    }
    ClearAllConnections(aList);
    return true;
}

} // namespace qm
