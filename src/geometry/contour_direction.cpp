#include "geometry/contour_direction.h"

#include "geometry/boolean/crossings.h"
#include "geometry/boolean/working_contours.h"
#include "geometry/contour_cleanup.h"
#include "geometry/contour_keys.h"
#include "geometry/contour_measures.h"
#include "rtl/exceptions.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace qm {

namespace {

struct TAreaPoint {
    TCoordinatePoint P;
    bool OnCurve;
};

// The contribution of the straight piece a -> b to the enclosed area (trapezoid rule).
double LineAreaTerm(const TCoordinatePoint& a, const TCoordinatePoint& b) {
    return -(b.X - a.X) * (b.Y + a.Y) * 0.5;
}

// The exact area between a quadratic piece and its chord, plus the chord's own trapezoid.
double QuadraticAreaTerm(const TCoordinatePoint& p0, const TCoordinatePoint& p1, const TCoordinatePoint& p2) {
    const double x1 = p1.X - p0.X, y1 = p1.Y - p0.Y;
    const double x2 = p2.X - p0.X, y2 = p2.Y - p0.Y;
    return -(x2 * y1 - x1 * y2) / 3 + LineAreaTerm(p0, p2);
}

double CubicAreaTerm(const TCoordinatePoint& p0, const TCoordinatePoint& p1, const TCoordinatePoint& p2,
                     const TCoordinatePoint& p3) {
    const double x1 = p1.X - p0.X, y1 = p1.Y - p0.Y;
    const double x2 = p2.X - p0.X, y2 = p2.Y - p0.Y;
    const double x3 = p3.X - p0.X, y3 = p3.Y - p0.Y;
    return -(x1 * (-y2 - y3) + x2 * (y1 - 2 * y3) + x3 * (y1 + 2 * y2)) * 0.15 + LineAreaTerm(p0, p3);
}

bool AllPointsFinite(const TContour& aContour) {
    for (const TTrueTypePoint* p : aContour) {
        if (!std::isfinite(p->Coordinate.X) || !std::isfinite(p->Coordinate.Y)) {
            return false;
        }
    }
    return true;
}

// On-curve points at every curve extreme of a copy: the turn is then measured between pieces that
// never bend by more than a quarter turn.
void InsertExtremes(TContour& aCopy) {
    InsertOnCurveExtremePoints(aCopy, true, nullptr, true, false, TDoubleRect{});
}

// Where the outline that the angle walk of a working copy of aCopy reads (TContourMSI::Assign, then
// CalcContourAngle's copy without the virtual points) starts on aCopy, when that outline has aCopy's
// points in aCopy's order: every point finite and no two neighbouring on-curve points equal, so that
// the working copy drops no point. Its implied on-curve points come and go again, and it starts at its
// second point when a quadratic contour starts off the curve (the second point, or the implied one
// after the first, is then on it) or a cubic one starts off and then on the curve. -1 when the working
// copy might drop a point.
int32_t AngleOutlineStartOfWorkingCopy(const TContour& aCopy) {
    const int32_t count = aCopy.Count();
    if (count < 2) {
        return -1;
    }
    const bool quadratic = aCopy.BezierCurve() == TBezierCurve::bcQuadraticTTF;
    for (int32_t i = 0; i < count; ++i) {
        const TTrueTypePoint& p = *aCopy.Items(i);
        if (!std::isfinite(p.Coordinate.X) || !std::isfinite(p.Coordinate.Y)) {
            return -1;
        }
        // Only two on-curve points can be equal neighbours: an implied point sits between two
        // off-curve ones, and points of different kinds never equal each other.
        if (quadratic && p.IsEqual(*aCopy.Items(i + 1 == count ? 0 : i + 1))) {
            return -1;
        }
    }
    const bool startsOff = !aCopy.Items(0)->OnCurve;
    return startsOff && (quadratic || aCopy.Items(1)->OnCurve) ? 1 : 0;
}

// The total turn of the outline that starts at aCopy's point aFirst and runs through all of aCopy's
// points (a closed outline, as the working copy's is). The walk reads the kind, the closing, the
// coordinates and the on-curve states, never the flags: starting at the first point of a closed copy,
// it walks aCopy itself.
double TurnOfOutlineFrom(const TContour& aCopy, int32_t aFirst) {
    if (aFirst == 0 && aCopy.Closed()) {
        return CalcContourAngleInternal(aCopy);
    }
    TContour outline(aCopy.BezierCurve());
    const int32_t count = aCopy.Count();
    for (int32_t k = 0; k < count; ++k) {
        const TTrueTypePoint& p = *aCopy.Items((aFirst + k) % count);
        outline.AddNewPointDouble(p.Coordinate.X, p.Coordinate.Y, p.OnCurve);
    }
    return CalcContourAngleInternal(outline);
}

bool IsFullTurn(double aAngle) {
    return std::abs(std::abs(aAngle) - 360.0) <= 1e-4;
}

} // namespace

double CalcContourArea(const TContour& aContour) {
    const int32_t count = aContour.Count();
    if (count < 2) {
        return 0;
    }
    const bool quadratic = aContour.BezierCurve() == TBezierCurve::bcQuadraticTTF;
    std::vector<TAreaPoint> pts;
    pts.reserve(static_cast<std::size_t>(count) * 2);
    for (int32_t i = 0; i < count; ++i) {
        const TTrueTypePoint& p = *aContour.Items(i);
        pts.push_back({p.Coordinate, p.OnCurve});
        const TTrueTypePoint& q = *aContour.RealPoint(i + 1);
        if (quadratic && !p.OnCurve && !q.OnCurve) {
            pts.push_back({MidPoint(p.Coordinate, q.Coordinate), true});
        }
    }
    std::size_t start = 0;
    while (start < pts.size() && !pts[start].OnCurve) {
        ++start;
    }
    if (start == pts.size()) {
        start = 0; // no on-curve point at all: the control polygon
    }
    const std::size_t m = pts.size();
    auto at = [&](std::size_t k) -> const TAreaPoint& { return pts[(start + k) % m]; };
    double area = 0;
    std::size_t k = 0;
    while (k < m) {
        const TAreaPoint& a = at(k);
        const TAreaPoint& b = at(k + 1);
        if (a.OnCurve && !b.OnCurve && quadratic && at(k + 2).OnCurve) {
            area += QuadraticAreaTerm(a.P, b.P, at(k + 2).P);
            k += 2;
        } else if (a.OnCurve && !b.OnCurve && !quadratic && !at(k + 2).OnCurve && at(k + 3).OnCurve) {
            area += CubicAreaTerm(a.P, b.P, at(k + 2).P, at(k + 3).P);
            k += 3;
        } else {
            area += LineAreaTerm(a.P, b.P);
            k += 1;
        }
    }
    return area;
}

TContourDirection TryGetContourDirection(const TContour& aContour) {
    if (!AllPointsFinite(aContour)) {
        return TContourDirection::cdUnknown;
    }
    TContour copy(aContour.BezierCurve());
    copy.Assign(aContour);
    InsertExtremes(copy);
    return CalcContourAngleInternal(copy) >= 0 ? TContourDirection::cdClockwise
                                               : TContourDirection::cdCounterClockwise;
}

namespace {

// The combiner asks for the direction of the same outline many times over (the same traced contour in
// its selection and its classification, copies of it in later passes), and each answer costs a copy
// with the extremes put in and a walk over it. The last answers are kept per thread, keyed by
// everything the answer reads: kind, closed state and every point's coordinates (bit for bit), on-curve
// state and flags.
thread_local TRecentContourCache<ckfClosed | ckfFlags, TContourDirection, 32> gDirectionCache;

TContourDirection ComputeContourDirection(const TContour& aContour);
TContourDirection DirectionOfFiniteCopy(TContour& copy);
TContourDirection DirectionWithExtremes(const TContour& aCopy);

} // namespace

TContourDirection ContourDirection(const TContour& aContour) {
    if (const TContourDirection* kept = gDirectionCache.Find(aContour)) {
        return *kept;
    }
    const TContourDirection result = ComputeContourDirection(aContour);
    gDirectionCache.Add(aContour) = result;
    return result;
}

namespace {

TContourDirection ComputeContourDirection(const TContour& aContour) {
    if (!AllPointsFinite(aContour)) {
        return TContourDirection::cdUnknown;
    }
    // A contour with no extreme to put in is its own copy with extremes: the copy would equal it.
    if (NoCurveExtremesToInsert(aContour)) {
        return DirectionWithExtremes(aContour);
    }
    TContour copy(aContour.BezierCurve());
    copy.Assign(aContour);
    return DirectionOfFiniteCopy(copy);
}

} // namespace

TContourDirection ContourDirectionOfCopy(TContour& aCopy) {
    if (!AllPointsFinite(aCopy)) {
        return TContourDirection::cdUnknown;
    }
    return DirectionOfFiniteCopy(aCopy);
}

namespace {

// The direction of a copy of finite points, on which the extremes are put in here.
TContourDirection DirectionOfFiniteCopy(TContour& copy) {
    InsertExtremes(copy);
    return DirectionWithExtremes(copy);
}

// The direction of a copy of finite points that has its extremes in already.
TContourDirection DirectionWithExtremes(const TContour& copy) {
    double angle = 0;
    const int32_t first = AngleOutlineStartOfWorkingCopy(copy);
    if (first >= 0) {
        angle = TurnOfOutlineFrom(copy, first);
    } else {
        TContourMSI working(copy.BezierCurve());
        working.Assign(copy);
        angle = working.CalcContourAngle();
    }
    if (IsFullTurn(angle)) {
        return angle > 0 ? TContourDirection::cdClockwise : TContourDirection::cdCounterClockwise;
    }
    // A cusp turns by an undecidable half turn and a loop adds turns of its own: the sign of the
    // enclosed area still tells which way the outline mostly runs.
    const double area = CalcContourArea(copy);
    if (area < 0) {
        return TContourDirection::cdClockwise;
    }
    if (area > 0) {
        return TContourDirection::cdCounterClockwise;
    }
    return TContourDirection::cdUnknown;
}

} // namespace

TContourDirection ContourDirectionSure(const TContour& aContour) {
    if (!AllPointsFinite(aContour)) {
        return TContourDirection::cdNotCalculated;
    }
    TContourMSIList list(0);
    try {
        list.Add(aContour);
        if (!SplitSelfIntersectingContours(list) || list.Count() != 1) {
            return TContourDirection::cdNotCalculated;
        }
    } catch (const Exception&) {
        // Out of time or beyond the point bound: not certain.
        return TContourDirection::cdNotCalculated;
    }
    const double angle = list.Get(0)->CalcContourAngle();
    if (std::abs(angle) > 30) {
        return angle >= 0 ? TContourDirection::cdClockwise : TContourDirection::cdCounterClockwise;
    }
    return TContourDirection::cdNotCalculated;
}

bool CommonDirection(const TContour& aContour) {
    const TContourDirection usual = aContour.BezierCurve() == TBezierCurve::bcQuadraticTTF
                                        ? TContourDirection::cdClockwise
                                        : TContourDirection::cdCounterClockwise;
    return ContourDirection(aContour) == usual;
}

void UpdateDirection(TContour& aContour) {
    aContour.SetContourDirectionTmp(ContourDirection(aContour));
}

} // namespace qm
