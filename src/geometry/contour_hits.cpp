#include "geometry/contour_hits.h"

#include "fontdata/kinds/bezier_curves.h"
#include "fontdata/records/line_double.h"
#include "geometry/contour_cleanup.h"
#include "geometry/contour_keys.h"
#include "geometry/contour_measures.h"
#include "geometry/contour_segments.h"
#include "geometry/coordinate_list.h"
#include "geometry/curve_functions.h"
#include "geometry/outline_contours.h"
#include "geometry/plane_geometry.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <vector>

namespace qm {

namespace {

// Half the width of the ray that counts crossings: far beyond any font coordinate.
constexpr double kCrossingRayHalfWidth = 5000000;
// A crossing this close to a segment's end is that end.
constexpr double kSegmentEndTolerance = 1e-7;
// A drag grabbed nearer to a segment's end than this (as a fraction of the segment) would need controls
// without bound: it bends nothing.
constexpr double kDragMinParameter = 0.001;
constexpr double kDragMaxParameter = 0.999;
// How far the controls of a dragged cubic piece follow the drag, relative to the grab's parameter.
constexpr double kCubicDragFactor = 0.6;

bool IsCurveSegment(const TContourSegment& s) {
    return s.SegmentType == TSegmentType::stQuadratic || s.SegmentType == TSegmentType::stCubic;
}

TCoordinatePoint PointPlus(const TCoordinatePoint& a, const TCoordinatePoint& b) {
    return {a.X + b.X, a.Y + b.Y};
}
TCoordinatePoint PointMinus(const TCoordinatePoint& a, const TCoordinatePoint& b) {
    return {a.X - b.X, a.Y - b.Y};
}
TCoordinatePoint PointTimes(const TCoordinatePoint& a, double f) {
    return {a.X * f, a.Y * f};
}

bool PointsCoincide(const TCoordinatePoint& a, const TCoordinatePoint& b) {
    return TIntersecting::SamePointEx(a, b);
}

// ---------------------------------------------------------------------------------------------------
// Point in contour

TPointLocation LocationAgainstRay(const TCoordinatePoint& aStart, const TCoordinatePoint& aPoint) {
    if (SameValueFine(aStart.Y, aPoint.Y)) {
        return TPointLocation::plSame;
    }
    return aPoint.Y < aStart.Y ? TPointLocation::plAbove : TPointLocation::plBelow;
}

void FindOffRaySegment(const TContourSegment& s, void* aData, bool& Abort) {
    auto& state = *static_cast<TContourIterationLocationNext*>(aData);
    const TPointLocation location = LocationAgainstRay(s.fPoint1, state.Point);
    if (location != TPointLocation::plSame) {
        state.PointLocation = location;
        Abort = true;
    }
}

// The location of the first segment start off the ray after aSegment, walking on cyclically.
TPointLocation NextOffRayLocation(const TContourSegment& aSegment, const TCoordinatePoint& aPoint) {
    const TContour& contour = *aSegment.Source;
    TContourIterationLocationNext state;
    state.Point = aPoint;
    state.PointLocation = TPointLocation::plSame;
    IterateSegmentsRange(contour, aSegment.LastIndex, contour.Count() - 1, FindOffRaySegment, &state);
    if (state.PointLocation == TPointLocation::plSame) {
        IterateSegmentsRange(contour, 0, aSegment.LastIndex, FindOffRaySegment, &state);
    }
    return state.PointLocation;
}

void CountRayCrossing(TContourIterationPointInContour& state, double aX) {
    if (state.Point.X >= aX) {
        ++state.LeftCount;
    }
    if (aX > state.Point.X) {
        ++state.RightCount;
    }
}

void CountSegmentRayCrossings(const TContourSegment& s, void* aData, bool& Abort) {
    (void)Abort;
    if (s.SegmentType == TSegmentType::stPoint || s.SameLocation()) {
        return;
    }
    auto& state = *static_cast<TContourIterationPointInContour*>(aData);
    const TPointLocation startLocation = LocationAgainstRay(s.fPoint1, state.Point);
    const TPointLocation nextLocation = NextOffRayLocation(s, state.Point);
    // A crossing at the segment's end is the ray passing through a vertex: it crosses the outline only
    // when the outline goes on to the other side of the ray, not when it turns back.
    const bool endCounts = startLocation != TPointLocation::plSame && startLocation != nextLocation;
    const TCoordinatePoint end = s.LastPoint();
    const auto atEnd = [&](const TCoordinatePoint& aCross) {
        return std::fabs(aCross.X - end.X) <= kSegmentEndTolerance &&
               std::fabs(aCross.Y - end.Y) <= kSegmentEndTolerance;
    };

    const TCoordinateList excludes{s.fPoint1};
    if (s.SegmentType == TSegmentType::stLine) {
        TCoordinatePoint cross;
        if (TIntersecting::IntersectingLines(s.ToLine(), state.VertLineDouble, excludes, cross) &&
            (!atEnd(cross) || endCounts)) {
            CountRayCrossing(state, cross.X);
        }
        return;
    }
    TCoordinateList unused;
    TIntersectingLineBezier crossings;
    if (s.SegmentType == TSegmentType::stQuadratic) {
        TIntersecting::IntersectingBezierWithDoubleLine(s.ToBezierRecQuadratic(), state.VertLineDouble,
                                                        excludes, unused, crossings);
    } else {
        TIntersecting::IntersectingBezierCubicWithDoubleLine(s.ToBezierRecCubic(), state.VertLineDouble,
                                                             excludes, unused, crossings);
    }
    const bool single = crossings.Match.Count() == 1;
    for (const TIntersectingMatchLineBezier& match : crossings.Match) {
        if (!single || !atEnd(match.CrossPoint) || endCounts) {
            CountRayCrossing(state, match.CrossPoint.X);
        }
    }
}

// ---------------------------------------------------------------------------------------------------
// Outline hits

// The walk finds the segment; the split or move happens after it, on the contour itself.
struct TOutlineHitWalk {
    TContourIterationPointOnOutline* Visitor = nullptr;
    bool Hit = false;
    TContourSegment Segment;
    TCoordinatePoint Nearest; // lines: the foot on the line
    double T = 0;             // curves: the parameter of the nearest point
};

// The signed position of aFoot along the line segment: 0 at its start, 1 at its end.
double LineFootParameter(const TContourSegment& s, const TCoordinatePoint& aFoot) {
    const TCoordinatePoint chord = PointMinus(s.fPoint2, s.fPoint1);
    const TCoordinatePoint foot = PointMinus(aFoot, s.fPoint1);
    return (foot.X * chord.X + foot.Y * chord.Y) / (chord.X * chord.X + chord.Y * chord.Y);
}

bool FootOnLineSegment(const TContourSegment& s, const TCoordinatePoint& aFoot) {
    const double t = LineFootParameter(s, aFoot);
    return t >= 0 && t <= 1;
}

// Every nearest-point search below finds nothing for a point farther than the margin (the quadratic's
// search adds 0.001 to it) from the box of the segment's points; this slack lies beyond both.
constexpr double kSegmentBoxSlack = 2e-3;

// False only when no nearest-point search of VisitSegmentForHit can hit s: the point lies clearly outside
// the box of the points s uses, grown by the margin. The searches are costly and most segments of an
// outline lie far from the point asked about.
bool SegmentMayHit(const TContourSegment& s, const TCoordinatePoint& aPoint, double aMargin) {
    if (aMargin < 0) {
        return true; // no margin: the searches take the nearest point however far
    }
    const TCoordinatePoint* points[4] = {&s.fPoint1, &s.fPoint2, &s.fPoint3, &s.fPoint4};
    int32_t used = 0;
    switch (s.SegmentType) {
    case TSegmentType::stLine:
        used = 2;
        break;
    case TSegmentType::stQuadratic:
        used = 3;
        break;
    case TSegmentType::stCubic:
        used = 4;
        break;
    default:
        return true;
    }
    const double grow = aMargin + kSegmentBoxSlack;
    double left = points[0]->X;
    double right = left;
    double low = points[0]->Y;
    double high = low;
    for (int32_t k = 1; k < used; ++k) {
        left = std::min(left, points[k]->X);
        right = std::max(right, points[k]->X);
        low = std::min(low, points[k]->Y);
        high = std::max(high, points[k]->Y);
    }
    // Written so that a NaN never counts as far.
    return !(aPoint.X < left - grow || aPoint.X > right + grow || aPoint.Y < low - grow ||
             aPoint.Y > high + grow);
}

void SearchSegmentForHit(const TContourSegment& s, TOutlineHitWalk& walk, bool& Abort) {
    const TContourIterationPointOnOutline& v = *walk.Visitor;
    if (s.SameLocation()) {
        return;
    }
    switch (s.SegmentType) {
    case TSegmentType::stLine: {
        const TNearestPointOnLineResult r =
            TIntersecting::FindNearestPointOnLine(s.ToLine(), v.Point, v.Margin, {});
        // The foot is taken on the infinite line: beside a corner it can fall beyond the segment's end,
        // and a point inserted there would fold the outline back on itself.
        walk.Hit = r.Found && (!v.Process || FootOnLineSegment(s, r.PointOnCurve));
        walk.Nearest = r.PointOnCurve;
        break;
    }
    case TSegmentType::stQuadratic: {
        const TNearestPointOnBezierQuadraticResult r = TIntersecting::FindNearestPointOnBezierMargin(
            s.ToBezierRecQuadratic(), v.Point, 0, 1, v.Margin, {});
        walk.Hit = r.Found;
        walk.T = r.TPossible;
        break;
    }
    case TSegmentType::stCubic: {
        const TNearestPointOnBezierCubicResult r = TIntersecting::FindNearestPointOnBezierCubicMargin(
            s.ToBezierRecCubic(), v.Point, 0, 1, v.Margin, {});
        walk.Hit = r.Found;
        walk.T = r.T;
        break;
    }
    default:
        return;
    }
    if (walk.Hit) {
        walk.Segment = s;
        Abort = true;
    }
}

void VisitSegmentForHit(const TContourSegment& s, void* aData, bool& Abort) {
    auto& walk = *static_cast<TOutlineHitWalk*>(aData);
    if (SegmentMayHit(s, walk.Visitor->Point, walk.Visitor->Margin)) {
        SearchSegmentForHit(s, walk, Abort);
    }
}

bool DragParameterValid(double aT) {
    return aT >= kDragMinParameter && aT <= kDragMaxParameter;
}

// The control of a quadratic curve from S to E that makes it pass through aThrough at the parameter t:
// the point at t, the control and the point C on the chord lie on one line in a fixed ratio.
TCoordinatePoint QuadraticControlThrough(const TCoordinatePoint& S, const TCoordinatePoint& E,
                                         const TCoordinatePoint& aThrough, double t) {
    const double sum = t * t + (1 - t) * (1 - t);
    const double u = (1 - t) * (1 - t) / sum;
    const double r = std::fabs((sum - 1) / sum);
    const TCoordinatePoint c = PointPlus(PointTimes(S, u), PointTimes(E, 1 - u));
    return PointMinus(aThrough, PointTimes(PointMinus(c, aThrough), 1 / r));
}

// Removes each of the point objects once; a short contour can reach one object from two ends.
void RemovePointObjectsOnce(TContour& aContour, std::vector<TTrueTypePoint*> aPoints) {
    for (size_t k = 0; k < aPoints.size(); ++k) {
        TTrueTypePoint* point = aPoints[k];
        if (point == nullptr) {
            continue;
        }
        for (size_t j = k + 1; j < aPoints.size(); ++j) {
            if (aPoints[j] == point) {
                aPoints[j] = nullptr;
            }
        }
        aContour.Remove(point);
    }
}

int32_t SplitLineAtNearest(TContour& aContour, const TContourSegment& s, const TCoordinatePoint& aNearest) {
    const int32_t position = s.FirstIndex + 1;
    aContour.InsertNewCoordinatePoint(position, aNearest, true);
    return position;
}

int32_t SplitQuadraticAt(TContour& aContour, const TContourSegment& s, double T) {
    const int32_t i = s.FirstIndex;
    const int32_t position = i + 1;
    TTrueTypePoint* oldStart = s.FirstPointVirtual() ? nullptr : aContour.RealPoint(i);
    TTrueTypePoint* oldControl = aContour.RealPoint(int64_t{i} + 1);
    TTrueTypePoint* oldEnd = s.LastPointVirtual() ? nullptr : aContour.RealPoint(int64_t{i} + 2);
    const TQuadraticSplitPoints q = SplitQuadratic(s.ToBezierRecQuadratic(), T);

    aContour.InsertNewCoordinatePoint(position, ClampCoordinatePoint(q[4]), true);
    if (!PointsCoincide(q[3], q[2]) && !PointsCoincide(q[3], q[4])) {
        aContour.InsertNewCoordinatePoint(position, ClampCoordinatePoint(q[3]), false);
    }
    TTrueTypePoint* middle = aContour.InsertNewCoordinatePoint(position, q[2], true);
    if (!PointsCoincide(q[1], q[0]) && !PointsCoincide(q[1], q[2])) {
        aContour.InsertNewCoordinatePoint(position, ClampCoordinatePoint(q[1]), false);
    }
    aContour.InsertNewCoordinatePoint(position, ClampCoordinatePoint(q[0]), true);

    RemovePointObjectsOnce(aContour, {oldStart, oldControl, oldEnd});
    return aContour.IndexOf(middle);
}

// Both controls of a half sit on its ends: the half is a straight piece.
bool CubicHalfIsStraight(const TCoordinatePoint& aControl1, const TCoordinatePoint& aControl2,
                         const TCoordinatePoint& aEnd1, const TCoordinatePoint& aEnd2) {
    return (PointsCoincide(aControl1, aEnd1) || PointsCoincide(aControl1, aEnd2)) &&
           (PointsCoincide(aControl2, aEnd1) || PointsCoincide(aControl2, aEnd2));
}

int32_t SplitCubicAt(TContour& aContour, const TContourSegment& s, double T) {
    const int32_t i = s.FirstIndex;
    const int32_t position = i + 1;
    std::vector<TTrueTypePoint*> old;
    for (int64_t k = 0; k < 4; ++k) {
        old.push_back(aContour.RealPoint(i + k));
    }
    const TCubicSplitPoints c = SplitCubic(s.ToBezierRecCubic(), T);

    aContour.InsertNewCoordinatePoint(position, ClampCoordinatePoint(c[6]), true);
    if (!CubicHalfIsStraight(c[4], c[5], c[3], c[6])) {
        aContour.InsertNewCoordinatePoint(position, ClampCoordinatePoint(c[5]), false);
        aContour.InsertNewCoordinatePoint(position, ClampCoordinatePoint(c[4]), false);
    }
    TTrueTypePoint* middle = aContour.InsertNewCoordinatePoint(position, ClampCoordinatePoint(c[3]), true);
    if (!CubicHalfIsStraight(c[1], c[2], c[0], c[3])) {
        aContour.InsertNewCoordinatePoint(position, ClampCoordinatePoint(c[2]), false);
        aContour.InsertNewCoordinatePoint(position, ClampCoordinatePoint(c[1]), false);
    }
    aContour.InsertNewCoordinatePoint(position, ClampCoordinatePoint(c[0]), true);

    RemovePointObjectsOnce(aContour, old);
    return aContour.IndexOf(middle);
}

bool DragLine(TContour& aContour, const TContourSegment& s, const TCoordinatePoint& aNearest,
              const TContourIterationPointOnOutline& v) {
    const TCoordinatePoint S = s.fPoint1;
    const TCoordinatePoint E = s.fPoint2;
    const double t = LineFootParameter(s, aNearest);
    if (!DragParameterValid(t)) {
        return false;
    }
    const int32_t i = s.FirstIndex;
    if (aContour.BezierCurve() == TBezierCurve::bcCubicCFF) {
        const TCoordinatePoint delta = PointMinus(v.PointEnd, v.Point);
        const double b = kCubicDragFactor / t;
        const double c = kCubicDragFactor / (1 - t);
        aContour.InsertNewCoordinatePoint(
            i + 1, ClampCoordinatePoint(PointPlus(MidPoint(S, aNearest), PointTimes(delta, b))), false);
        aContour.InsertNewCoordinatePoint(
            i + 2, ClampCoordinatePoint(PointPlus(MidPoint(aNearest, E), PointTimes(delta, c))), false);
    } else {
        aContour.InsertNewCoordinatePoint(
            i + 1, ClampCoordinatePoint(QuadraticControlThrough(S, E, v.PointEnd, t)), false);
    }
    return true;
}

bool DragQuadratic(TContour& aContour, const TContourSegment& s, double T,
                   const TContourIterationPointOnOutline& v) {
    if (!DragParameterValid(T)) {
        return false;
    }
    TTrueTypePoint* control = aContour.RealPoint(int64_t{s.FirstIndex} + 1);
    control->Coordinate = ClampCoordinatePoint(QuadraticControlThrough(s.fPoint1, s.fPoint3, v.PointEnd, T));
    // An implied end would follow the moved control: it is pinned where it was.
    if (s.FirstPointVirtual()) {
        aContour.InsertNewCoordinatePointBefore(control, ClampCoordinatePoint(s.fPoint1), true);
    }
    if (s.LastPointVirtual()) {
        aContour.InsertNewCoordinatePointAfter(control, ClampCoordinatePoint(s.fPoint3), true);
    }
    return true;
}

bool DragCubic(TContour& aContour, const TContourSegment& s, double T,
               const TContourIterationPointOnOutline& v) {
    if (!DragParameterValid(T)) {
        return false;
    }
    const TCoordinatePoint delta = PointMinus(v.PointEnd, v.Point);
    TTrueTypePoint* control1 = aContour.RealPoint(int64_t{s.FirstIndex} + 1);
    TTrueTypePoint* control2 = aContour.RealPoint(int64_t{s.FirstIndex} + 2);
    control1->Coordinate =
        ClampCoordinatePoint(PointPlus(control1->Coordinate, PointTimes(delta, kCubicDragFactor / T)));
    control2->Coordinate =
        ClampCoordinatePoint(PointPlus(control2->Coordinate, PointTimes(delta, kCubicDragFactor / (1 - T))));
    return true;
}

// Walks the segments for the first hit and applies the visitor's split or move to it.
void ApplyFirstOutlineHit(TContour* aEditable, const TContour& aContour, TContourIterationPointOnOutline& v) {
    TOutlineHitWalk walk;
    walk.Visitor = &v;
    IterateSegments(aContour, VisitSegmentForHit, &walk);
    v.Found = false;
    if (!walk.Hit) {
        return;
    }
    const TContourSegment& s = walk.Segment;
    if (aEditable != nullptr && v.Process) {
        switch (s.SegmentType) {
        case TSegmentType::stLine:
            v.PointIndex = SplitLineAtNearest(*aEditable, s, walk.Nearest);
            break;
        case TSegmentType::stQuadratic:
            v.PointIndex = SplitQuadraticAt(*aEditable, s, walk.T);
            break;
        default:
            v.PointIndex = SplitCubicAt(*aEditable, s, walk.T);
            break;
        }
        v.Found = true;
    } else if (aEditable != nullptr && v.ProcessMove) {
        switch (s.SegmentType) {
        case TSegmentType::stLine:
            v.Found = DragLine(*aEditable, s, walk.Nearest, v);
            break;
        case TSegmentType::stQuadratic:
            v.Found = DragQuadratic(*aEditable, s, walk.T, v);
            break;
        default:
            v.Found = DragCubic(*aEditable, s, walk.T, v);
            break;
        }
    } else {
        v.Found = true;
    }
}

bool InGrownFullBox(const TContour& aContour, const TCoordinatePoint& aPoint, double aMargin) {
    return TIntersecting::PointInRect(
        TIntersecting::BoundingBoxAddMargin(CalculateFullBoundingBox(aContour), aMargin), aPoint);
}

// The outlines asked about most recently, with their segments cut once: the boolean operations ask
// whether many points lie on the same few outlines, and cutting the segments costs more than checking
// that the contour is still the same. A contour is the same when its kind, its closing and every point's
// coordinates (bit for bit) and on-curve flag are, since those alone decide the cut.
} // namespace

// Out of the anonymous namespace: TOutlineHitTest holds one.
struct TCachedHitSegment {
    TContourSegment Segment;
    double Left = 0;
    double Right = 0;
    double Low = 0;
    double High = 0;
};

// An outline's segments with their boxes, and the box of all its points with the curves' extremes.
struct TCachedHitOutline {
    std::vector<TCachedHitSegment> Segments;
    TDoubleRect FullBox;
};

namespace {

constexpr std::size_t kHitOutlineCacheSize = 16;

void CollectHitSegment(const TContourSegment& s, void* aData, bool& Abort) {
    (void)Abort;
    auto& segments = *static_cast<std::vector<TCachedHitSegment>*>(aData);
    TCachedHitSegment cached;
    cached.Segment = s;
    cached.Segment.Source = nullptr; // the entry may outlive the contour
    const TCoordinatePoint* points[4] = {&s.fPoint1, &s.fPoint2, &s.fPoint3, &s.fPoint4};
    const int32_t used = s.SegmentType == TSegmentType::stCubic       ? 4
                         : s.SegmentType == TSegmentType::stQuadratic ? 3
                         : s.SegmentType == TSegmentType::stLine      ? 2
                                                                      : 1;
    cached.Left = cached.Right = points[0]->X;
    cached.Low = cached.High = points[0]->Y;
    for (int32_t k = 1; k < used; ++k) {
        cached.Left = std::min(cached.Left, points[k]->X);
        cached.Right = std::max(cached.Right, points[k]->X);
        cached.Low = std::min(cached.Low, points[k]->Y);
        cached.High = std::max(cached.High, points[k]->Y);
    }
    if (s.SegmentType != TSegmentType::stLine && s.SegmentType != TSegmentType::stQuadratic &&
        s.SegmentType != TSegmentType::stCubic) {
        // No search runs on such a segment; an infinite box keeps the box test from deciding for it.
        cached.Left = cached.Low = -std::numeric_limits<double>::infinity();
        cached.Right = cached.High = std::numeric_limits<double>::infinity();
    }
    segments.push_back(cached);
}

// The cached outline of aContour, or nullptr when aPoint lies outside the box of its points grown by
// aMargin (then no segment can hit it).
const TCachedHitOutline* CachedHitOutlineOf(const TContour& aContour, const TCoordinatePoint& aPoint,
                                            double aMargin) {
    thread_local TRecentContourCache<ckfClosed | ckfSameObject, TCachedHitOutline, kHitOutlineCacheSize>
        cache;
    if (const TCachedHitOutline* kept = cache.Find(aContour)) {
        return TIntersecting::PointInRect(TIntersecting::BoundingBoxAddMargin(kept->FullBox, aMargin), aPoint)
                   ? kept
                   : nullptr;
    }
    const TDoubleRect box = CalculateFullBoundingBox(aContour);
    if (!TIntersecting::PointInRect(TIntersecting::BoundingBoxAddMargin(box, aMargin), aPoint)) {
        return nullptr;
    }
    TCachedHitOutline& entry = cache.Add(aContour);
    entry.FullBox = box;
    entry.Segments.clear();
    entry.Segments.reserve(static_cast<std::size_t>(aContour.Count()));
    IterateSegments(aContour, CollectHitSegment, &entry.Segments);
    return &entry;
}

// ---------------------------------------------------------------------------------------------------
// Overlaps

void CrossSegmentPair(TContourIterationIntersecting& v, const TContourSegment& A, const TContourSegment& B,
                      const TCoordinateList& aExcludes) {
    TCoordinateList unused;
    const auto reportCurveLine = [&](const TIntersectingLineBezier& aFound) {
        for (const TIntersectingMatchLineBezier& match : aFound.Match) {
            v.ProcessMatch(match.CrossPoint, A, B);
        }
    };
    const auto reportCurves = [&](const TIntersectingBeziers& aFound) {
        for (const TIntersectingMatchBeziers& match : aFound.Match) {
            v.ProcessMatch(match.CrossPoint, A, B);
        }
    };
    const TSegmentType a = A.SegmentType;
    const TSegmentType b = B.SegmentType;
    if (a == TSegmentType::stLine && b == TSegmentType::stLine) {
        TCoordinatePoint cross;
        if (TIntersecting::IntersectingLines(A.ToLine(), B.ToLine(), aExcludes, cross)) {
            v.ProcessMatch(cross, A, B);
        }
    } else if (a == TSegmentType::stLine || b == TSegmentType::stLine) {
        const TContourSegment& line = a == TSegmentType::stLine ? A : B;
        const TContourSegment& curve = a == TSegmentType::stLine ? B : A;
        TIntersectingLineBezier found;
        if (curve.SegmentType == TSegmentType::stQuadratic) {
            TIntersecting::IntersectingBezierWithDoubleLine(curve.ToBezierRecQuadratic(), line.ToLine(),
                                                            aExcludes, unused, found);
        } else {
            TIntersecting::IntersectingBezierCubicWithDoubleLine(curve.ToBezierRecCubic(), line.ToLine(),
                                                                 aExcludes, unused, found);
        }
        reportCurveLine(found);
    } else if (a == TSegmentType::stQuadratic && b == TSegmentType::stQuadratic) {
        TIntersectingBeziers found;
        TIntersecting::IntersectingBeziers(A.ToBezierRecQuadratic(), B.ToBezierRecQuadratic(), aExcludes,
                                           unused, found);
        reportCurves(found);
    } else if (a == TSegmentType::stCubic && b == TSegmentType::stCubic) {
        TIntersectingBeziers found;
        TIntersecting::IntersectingBeziersCubic(A.ToBezierRecCubic(), B.ToBezierRecCubic(), aExcludes, unused,
                                                found);
        reportCurves(found);
    } else {
        const TContourSegment& quadratic = a == TSegmentType::stQuadratic ? A : B;
        const TContourSegment& cubic = a == TSegmentType::stQuadratic ? B : A;
        TIntersectingBeziers found;
        TIntersecting::IntersectingBezierQuadraticCubic(quadratic.ToBezierRecQuadratic(),
                                                        cubic.ToBezierRecCubic(), aExcludes, unused, found);
        reportCurves(found);
    }
}

} // namespace

// Out of the anonymous namespace: TContourRelationTest holds them.
// A segment of the walk with the box of the points its type uses.
struct TRelationSegment {
    TContourSegment Segment;
    double Left = 0;
    double Right = 0;
    double Low = 0;
    double High = 0;
};

namespace {

// One segment pair of the crossing walk: A of the contour walked, B of the other.
void CrossSegments(TContourIterationIntersecting& v, const TContourSegment& A, const TContourSegment& B) {
    if (!IsCurveSegment(A) && A.SegmentType != TSegmentType::stLine) {
        return;
    }
    if (!IsCurveSegment(B) && B.SegmentType != TSegmentType::stLine) {
        return;
    }
    TCoordinateList excludes;
    if (A.Source == B.Source) {
        // Within one contour a segment meets its neighbours at their shared ends: no crossing.
        if (TIntersecting::SamePointIntersecting(A.fPoint1, B.fPoint1)) {
            return;
        }
        if (TIntersecting::SamePointIntersecting(A.fPoint1, B.LastPoint())) {
            excludes.Add(A.fPoint1);
        }
        if (TIntersecting::SamePointIntersecting(A.LastPoint(), B.fPoint1)) {
            excludes.Add(A.LastPoint());
        }
    }
    // A real start point is the previous segment's end, where it is found already.
    if (!A.FirstPointVirtual()) {
        excludes.Add(A.fPoint1);
    }
    if (!B.FirstPointVirtual()) {
        excludes.Add(B.fPoint1);
    }
    CrossSegmentPair(v, A, B, excludes);
}

// Every crossing or touching point the searches report lies within 0.001 of the point boxes of both
// pieces (the widest margin a search grows a box by), and a curve lies inside the box of its points: two
// segments whose boxes stay farther apart than this cannot meet.
constexpr double kApartSegmentSlack = 0.01;

void CollectBoxedSegment(const TContourSegment& s, void* aData, bool& Abort) {
    (void)Abort;
    auto& segments = *static_cast<std::vector<TRelationSegment>*>(aData);
    TRelationSegment boxed;
    boxed.Segment = s;
    const TCoordinatePoint* points[4] = {&s.fPoint1, &s.fPoint2, &s.fPoint3, &s.fPoint4};
    const int32_t used = s.SegmentType == TSegmentType::stCubic       ? 4
                         : s.SegmentType == TSegmentType::stQuadratic ? 3
                         : s.SegmentType == TSegmentType::stLine      ? 2
                                                                      : 1;
    boxed.Left = boxed.Right = points[0]->X;
    boxed.Low = boxed.High = points[0]->Y;
    for (int32_t k = 1; k < used; ++k) {
        boxed.Left = std::min(boxed.Left, points[k]->X);
        boxed.Right = std::max(boxed.Right, points[k]->X);
        boxed.Low = std::min(boxed.Low, points[k]->Y);
        boxed.High = std::max(boxed.High, points[k]->Y);
    }
    segments.push_back(boxed);
}

// Written so that a NaN never counts as apart.
bool SegmentsApart(const TRelationSegment& a, const TRelationSegment& b) {
    return a.Right + kApartSegmentSlack < b.Left || b.Right + kApartSegmentSlack < a.Left ||
           a.High + kApartSegmentSlack < b.Low || b.High + kApartSegmentSlack < a.Low;
}

// The ray through aPoint cannot meet the segment left of aPoint (or on it): the segment adds nothing to
// the crossings the point test counts. Crossings right of the point are counted too but never read.
bool SegmentOffLeftRay(const TRelationSegment& a, const TCoordinatePoint& aPoint) {
    return aPoint.Y + kApartSegmentSlack < a.Low || a.High + kApartSegmentSlack < aPoint.Y ||
           aPoint.X + kApartSegmentSlack < a.Left;
}

} // namespace

// ---------------------------------------------------------------------------------------------------

struct TContourRelationTest::TData {
    bool HasBox = false;
    TDoubleRect FullBox;
    bool HasSegments = false;
    std::vector<TRelationSegment> Segments;
    // The copy with on-curve points at the extremes (none when it would equal the contour) and its
    // segments, for the point test.
    bool HasRaySegments = false;
    std::unique_ptr<TContour> RayContour;
    std::vector<TRelationSegment> RaySegments;

    void NeedBox(const TContour& aContour) {
        if (!HasBox) {
            HasBox = true;
            FullBox = CalculateFullBoundingBox(aContour);
        }
    }
    void NeedSegments(const TContour& aContour) {
        if (!HasSegments) {
            HasSegments = true;
            Segments.reserve(static_cast<std::size_t>(aContour.Count()));
            IterateSegments(aContour, CollectBoxedSegment, &Segments);
        }
    }
};

TContourRelationTest::TContourRelationTest(const TContour& aContour) : fContour(aContour) {}

TContourRelationTest::~TContourRelationTest() = default;

TContourRelationTest::TData& TContourRelationTest::Data() const {
    if (!fData) {
        fData = std::make_unique<TData>();
    }
    return *fData;
}

bool TContourRelationTest::OverlapsWith(const TContourRelationTest& aOther, bool aFindAllIntersections,
                                        TCoordinateList* aIntersectingPoints,
                                        TCoordinateList* aTouchingPoints) const {
    TData& data = Data();
    TData& other = aOther.Data();
    data.NeedBox(fContour);
    other.NeedBox(aOther.fContour);
    if (!TIntersecting::OverlappingBoundingBoxesReal(data.FullBox, other.FullBox)) {
        return false;
    }
    data.NeedSegments(fContour);
    other.NeedSegments(aOther.fContour);
    TContourIterationIntersecting v;
    v.Init();
    v.Contour = &aOther.fContour;
    v.FindAllIntersections = aFindAllIntersections;
    v.TheIntersectingPoints = aIntersectingPoints;
    v.TouchingPoints = aTouchingPoints;
    // Every segment of this contour against every one of the other, in the order of the two walks;
    // without aFindAllIntersections the walk stops after the first segment of this contour that crosses.
    for (const TRelationSegment& a : data.Segments) {
        v.Segment = a.Segment;
        for (const TRelationSegment& b : other.Segments) {
            if (!SegmentsApart(a, b)) {
                CrossSegments(v, a.Segment, b.Segment);
            }
        }
        if (v.Intersecting && !aFindAllIntersections) {
            break;
        }
    }
    return v.Intersecting;
}

bool TContourRelationTest::PointInside(const TCoordinatePoint& aPoint) const {
    if (fContour.Count() <= 2) {
        return false;
    }
    TData& data = Data();
    data.NeedBox(fContour);
    if (!TIntersecting::PointInRect(data.FullBox, aPoint)) {
        return false;
    }
    if (!data.HasRaySegments) {
        // With an on-curve point at every extreme no curve piece crosses a horizontal line twice between
        // two on-curve points, so a crossing at a piece's end decides alone whether the outline passes
        // the ray. A contour with no extreme to put in is walked itself: the copy would equal it.
        data.HasRaySegments = true;
        const TContour* ray = &fContour;
        if (!NoCurveExtremesToInsert(fContour)) {
            data.RayContour = std::make_unique<TContour>(fContour.BezierCurve());
            data.RayContour->Assign(fContour);
            InsertOnCurveExtremePoints(*data.RayContour, true, nullptr, true, false, TDoubleRect{});
            ray = data.RayContour.get();
        }
        data.RaySegments.reserve(static_cast<std::size_t>(ray->Count()));
        IterateSegments(*ray, CollectBoxedSegment, &data.RaySegments);
    }
    TContourIterationPointInContour state;
    state.Point = aPoint;
    state.VertLineDouble = LineDouble(-kCrossingRayHalfWidth, aPoint.Y, kCrossingRayHalfWidth, aPoint.Y);
    for (const TRelationSegment& s : data.RaySegments) {
        if (!SegmentOffLeftRay(s, aPoint)) {
            bool abort = false;
            CountSegmentRayCrossings(s.Segment, &state, abort);
        }
    }
    return state.LeftCount % 2 == 1;
}

bool PointInContourInternally(const TContour& aContour, const TCoordinatePoint& aPoint) {
    return TContourRelationTest(aContour).PointInside(aPoint);
}

bool PointInContour(const TContour& aContour, const TCoordinatePoint& aPoint, double aMargin) {
    return PointInContourInternally(aContour, aPoint) || PointOnOutline(aContour, aPoint, aMargin);
}

namespace {

// The segments in the walk's order, each tried only where its box allows a hit: the first hit answers,
// as the walk would stop there.
bool PointOnHitSegments(const TCachedHitOutline& aOutline, const TCoordinatePoint& aPoint, double aMargin) {
    const TCachedHitOutline* entry = &aOutline;
    TContourIterationPointOnOutline v;
    v.Point = aPoint;
    v.Margin = aMargin;
    TOutlineHitWalk walk;
    walk.Visitor = &v;
    const double grow = aMargin + kSegmentBoxSlack;
    for (const TCachedHitSegment& cached : entry->Segments) {
        if (aMargin >= 0 && (aPoint.X < cached.Left - grow || aPoint.X > cached.Right + grow ||
                             aPoint.Y < cached.Low - grow || aPoint.Y > cached.High + grow)) {
            continue;
        }
        bool abort = false;
        SearchSegmentForHit(cached.Segment, walk, abort);
        if (abort) {
            return true;
        }
    }
    return false;
}

} // namespace

bool PointOnOutline(const TContour& aContour, const TCoordinatePoint& aPoint, double aMargin) {
    if (aContour.Count() <= 1) {
        return false;
    }
    const TCachedHitOutline* entry = CachedHitOutlineOf(aContour, aPoint, aMargin);
    if (entry == nullptr) {
        return false;
    }
    return PointOnHitSegments(*entry, aPoint, aMargin);
}

struct TOutlineHitTest::TData {
    bool HasSegments = false;
    TCachedHitOutline Outline;
};

TOutlineHitTest::TOutlineHitTest(const TContour& aContour) : fContour(aContour) {}

TOutlineHitTest::~TOutlineHitTest() = default;

bool TOutlineHitTest::PointOnOutline(const TCoordinatePoint& aPoint, double aMargin) const {
    // As the cached outline of PointOnOutline, read from this outline once.
    if (fContour.Count() <= 1) {
        return false;
    }
    if (!fData) {
        fData = std::make_unique<TData>();
        fData->Outline.FullBox = CalculateFullBoundingBox(fContour);
    }
    if (!TIntersecting::PointInRect(TIntersecting::BoundingBoxAddMargin(fData->Outline.FullBox, aMargin),
                                    aPoint)) {
        return false;
    }
    if (!fData->HasSegments) {
        fData->HasSegments = true;
        fData->Outline.Segments.reserve(static_cast<std::size_t>(fContour.Count()));
        IterateSegments(fContour, CollectHitSegment, &fData->Outline.Segments);
    }
    return PointOnHitSegments(fData->Outline, aPoint, aMargin);
}

bool SplitContourSegmentAtPos(TContour& aContour, const TCoordinatePoint& aPos, double aMargin,
                              int32_t& aPointIndex) {
    if (aContour.Count() < 2 || (aMargin >= 0 && !InGrownFullBox(aContour, aPos, aMargin))) {
        return false;
    }
    TContourIterationPointOnOutline v;
    v.Point = aPos;
    v.Margin = aMargin;
    v.Process = true;
    ApplyFirstOutlineHit(&aContour, aContour, v);
    if (v.Found) {
        aPointIndex = v.PointIndex;
    }
    return v.Found;
}

bool PerformSegmentMove(TContour& aContour, const TCoordinatePoint& aPosStart,
                        const TCoordinatePoint& aPosEnd, double aMargin) {
    if (aContour.Count() < 2 || (aMargin >= 0 && !InGrownFullBox(aContour, aPosStart, aMargin))) {
        return false;
    }
    TContourIterationPointOnOutline v;
    v.Point = aPosStart;
    v.PointEnd = aPosEnd;
    v.Margin = aMargin;
    v.ProcessMove = true;
    ApplyFirstOutlineHit(&aContour, aContour, v);
    return v.Found;
}

bool OverlapsWithContourInternaly(const TContour& aContour, const TContour& aOther,
                                  bool aFindAllIntersections, TCoordinateList* aIntersectingPoints,
                                  TCoordinateList* aTouchingPoints) {
    const TContourRelationTest test(aContour);
    if (&aOther == &aContour) {
        return test.OverlapsWith(test, aFindAllIntersections, aIntersectingPoints, aTouchingPoints);
    }
    return test.OverlapsWith(TContourRelationTest(aOther), aFindAllIntersections, aIntersectingPoints,
                             aTouchingPoints);
}

bool SelfIntersecting(const TContour& aContour, TCoordinateList* aIntersectingPoints) {
    return OverlapsWithContourInternaly(aContour, aContour, true, aIntersectingPoints, nullptr);
}

bool InContour(const TContour& aContour, const TContour& aOther) {
    TCoordinateList touching;
    if (OverlapsWithContourInternaly(aContour, aOther, false, nullptr, &touching)) {
        return false;
    }
    TCoordinatePoint point;
    return GetPointNotInList(aContour, touching, point) && PointInContourInternally(aOther, point);
}

bool GetPointNotInList(const TContour& aContour, const TCoordinateList& aPoints, TCoordinatePoint& aPoint) {
    const int32_t count = aContour.Count();
    for (int32_t i = 0; i < count; ++i) {
        const TTrueTypePoint& p = *aContour.Items(i);
        if (p.OnCurve) {
            aPoint = p.Coordinate;
            if (!aPoints.HasEqual(aPoint)) {
                return true;
            }
        }
    }
    for (const bool onCurve : {true, false}) {
        for (int32_t i = 0; i < count; ++i) {
            const TTrueTypePoint& p = *aContour.Items(i);
            const TTrueTypePoint& q = *aContour.RealPoint(int64_t{i} + 1);
            if (p.OnCurve == onCurve && q.OnCurve == onCurve) {
                aPoint = MidPoint(p.Coordinate, q.Coordinate);
                if (!aPoints.HasEqual(aPoint)) {
                    return true;
                }
            }
        }
    }
    return false;
}

} // namespace qm
