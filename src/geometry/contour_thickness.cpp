#include "geometry/contour_thickness.h"

#include "fontdata/kinds/bezier_curves.h"
#include "fontdata/records/font_data_types.h"
#include "fontdata/records/line_double.h"
#include "geometry/contour_editing.h"
#include "geometry/coordinate_list.h"
#include "geometry/curve_functions.h"
#include "geometry/curve_intersections.h"
#include "geometry/outline_contours.h"
#include "geometry/plane_geometry.h"

#include <cmath>
#include <numbers>

namespace qm {

namespace {

using PointFlag = TTrueTypePointFlag;

// Bearings closer than this are one direction: the point lies on a straight edge.
constexpr double kStraightBearingAngle = 0.01;
// A sharp off-curve point whose edges turn by less than this stays on the side of its incoming edge.
constexpr double kOffCurveSideTurn = 90;
constexpr double kLineExtensionLength = 40;

TCoordinatePoint SumOfPoints(const TCoordinatePoint& a, const TCoordinatePoint& b) {
    return {a.X + b.X, a.Y + b.Y};
}

TCoordinatePoint DifferenceOfPoints(const TCoordinatePoint& a, const TCoordinatePoint& b) {
    return {a.X - b.X, a.Y - b.Y};
}

// The difference of two bearings seen across the +-180 seam, so that an edge running straight down
// (bearings near 180 and near -180) does not look like a reversal.
double BearingDifferenceAcrossSeam(double a1, double a2) {
    const double d = std::fmod(std::fabs(a1 - a2), 360.0);
    return d > 180 ? 360 - d : d;
}

// Perpendicular to an edge of bearing aBearing, pointing to its left for positive sizes: outwards of a
// clockwise contour.
TCoordinatePoint PerpendicularOffset(double aBearing, double aSizeX, double aSizeY) {
    const double r = aBearing * std::numbers::pi / 180.0;
    return {-aSizeX * std::cos(r), aSizeY * std::sin(r)};
}

// A cubic contour whose points all fall into lines and on-off-off-on curves. Only such a contour can be
// walked as cubic segments without losing points.
bool CubicPatternValid(const TContour& aContour) {
    const int32_t count = aContour.Count();
    int32_t start = -1;
    for (int32_t i = 0; i < count; ++i) {
        if (aContour.Items(i)->OnCurve) {
            start = i;
            break;
        }
    }
    if (start < 0) {
        return false;
    }
    int64_t walked = 0;
    while (walked < count) {
        const int64_t i = start + walked;
        if (aContour.RealPoint(i + 1)->OnCurve) {
            walked += 1;
        } else if (!aContour.RealPoint(i + 2)->OnCurve && aContour.RealPoint(i + 3)->OnCurve) {
            walked += 3;
        } else {
            return false;
        }
    }
    return walked == count;
}

// For every position, the index of the nearest point before (aStep -1) or after (aStep 1) that differs
// from it, or -1 when every point lies on the same spot. Runs of coincident points are passed over in
// one walk, so long runs stay linear.
std::vector<int32_t> NearestDifferingIndices(const TContour& aContour, int32_t aStep) {
    const int32_t count = aContour.Count();
    std::vector<int32_t> result(static_cast<size_t>(count), -1);
    auto same = [&](int64_t a, int64_t b) {
        return TCoordinatePoint::IsEqual(aContour.RealPoint(a)->Coordinate,
                                         aContour.RealPoint(b)->Coordinate);
    };
    // A position whose neighbour on the aStep side differs starts the walk.
    int32_t anchor = -1;
    for (int32_t i = 0; i < count; ++i) {
        if (!same(i, int64_t(i) + aStep)) {
            anchor = i;
            break;
        }
    }
    if (anchor < 0) {
        return result;
    }
    // Walking against aStep, each point's nearest differing point on the aStep side is its neighbour
    // when that differs, else the one its neighbour found.
    int32_t found = aContour.RealIndex(int64_t(anchor) + aStep);
    for (int32_t k = 0; k < count; ++k) {
        const int64_t i = int64_t(anchor) - int64_t(k) * aStep;
        if (!same(i, i + aStep)) {
            found = aContour.RealIndex(i + aStep);
        }
        result[static_cast<size_t>(aContour.RealIndex(i))] = found;
    }
    return result;
}

// Every point of a piece within 1e-7 of its start.
bool PieceIsDegenerate(const TCoordinatePoint* aPoints, int32_t aCount) {
    for (int32_t i = 1; i < aCount; ++i) {
        if (!TCoordinatePoint::IsEqual(aPoints[0], aPoints[i])) {
            return false;
        }
    }
    return true;
}

// The first crossing of two segments, with its parameter on each curve (unset for a line).
bool FirstSegmentCrossing(const TContourSegment& s, const TContourSegment& n, TCoordinatePoint& aCross,
                          double& aTS, double& aTN) {
    const TCoordinateList excludes;
    TCoordinateList unused;
    const TSegmentType ts = s.SegmentType;
    const TSegmentType tn = n.SegmentType;
    using ST = TSegmentType;
    if (ts == ST::stLine && tn == ST::stLine) {
        return TIntersecting::IntersectingLines(s.ToLine(), n.ToLine(), excludes, aCross);
    }
    if ((ts == ST::stLine && (tn == ST::stQuadratic || tn == ST::stCubic)) ||
        (tn == ST::stLine && (ts == ST::stQuadratic || ts == ST::stCubic))) {
        const bool curveFirst = tn == ST::stLine;
        const TContourSegment& curve = curveFirst ? s : n;
        const TContourSegment& line = curveFirst ? n : s;
        TIntersectingLineBezier found;
        if (curve.SegmentType == ST::stQuadratic) {
            TIntersecting::IntersectingBezierWithDoubleLine(curve.ToBezierRecQuadratic(), line.ToLine(),
                                                            excludes, unused, found);
        } else {
            TIntersecting::IntersectingBezierCubicWithDoubleLine(curve.ToBezierRecCubic(), line.ToLine(),
                                                                 excludes, unused, found);
        }
        if (!found.FoundIt()) {
            return false;
        }
        aCross = found.Match.First().CrossPoint;
        (curveFirst ? aTS : aTN) = found.Match.First().CrossT;
        return true;
    }
    TIntersectingBeziers found;
    if (ts == ST::stQuadratic && tn == ST::stQuadratic) {
        TIntersecting::IntersectingBeziers(s.ToBezierRecQuadratic(), n.ToBezierRecQuadratic(), excludes,
                                           unused, found);
    } else if (ts == ST::stCubic && tn == ST::stCubic) {
        TIntersecting::IntersectingBeziersCubic(s.ToBezierRecCubic(), n.ToBezierRecCubic(), excludes, unused,
                                                found);
    } else {
        return false;
    }
    if (!found.FoundIt()) {
        return false;
    }
    aCross = found.Match.First().CrossPoint;
    aTS = found.Match.First().CrossT1;
    aTN = found.Match.First().CrossT2;
    return true;
}

// The on-curve point d units beyond aPoint on the line from the nearest earlier (aStep -1) or later
// (aStep 1) point that differs from it; unchanged when every point lies on the same spot.
void ExtendAlongLine(TContour& aContour, TTrueTypePoint& aPoint, int32_t aStep) {
    const int64_t index = aContour.IndexOf(&aPoint);
    for (int64_t k = 1; k < aContour.Count(); ++k) {
        const TTrueTypePoint* from = aContour.RealPoint(index + k * aStep);
        if (!TCoordinatePoint::IsEqual(from->Coordinate, aPoint.Coordinate)) {
            aPoint.Coordinate = PointBeyond(from->Coordinate, aPoint.Coordinate, kLineExtensionLength);
            return;
        }
    }
}

// Continues the curve that reaches aEnd from the aStep side (-1: the incoming curve, 1: the outgoing
// one taken backwards) beyond aEnd.
void ExtendCurveBeyondEnd(TContour& aContour, TTrueTypePoint& aEnd, int32_t aStep) {
    const int64_t index = aContour.IndexOf(&aEnd);
    TTrueTypePoint* near = aContour.RealPoint(index + aStep);
    if (near->OnCurve) {
        ExtendAlongLine(aContour, aEnd, aStep);
        return;
    }
    if (aContour.BezierCurve() == TBezierCurve::bcCubicCFF) {
        TTrueTypePoint* far = aContour.RealPoint(index + 2 * aStep);
        const TTrueTypePoint* anchor = aContour.RealPoint(index + 3 * aStep);
        // A broken point pattern has no cubic curve here to continue.
        if (far->OnCurve || !anchor->OnCurve) {
            return;
        }
        const TBezierCubic c =
            ExtendCubic(anchor->Coordinate, far->Coordinate, near->Coordinate, aEnd.Coordinate);
        far->Coordinate = c.PointB;
        near->Coordinate = c.PointC;
        aEnd.Coordinate = c.PointD;
        return;
    }
    const TTrueTypePoint* beyond = aContour.RealPoint(index + 2 * aStep);
    TCoordinatePoint anchor = beyond->Coordinate;
    if (!beyond->OnCurve) {
        // The curve starts at the implied on-curve point between the two controls; make it real so the
        // continued curve keeps its start.
        anchor = MidPoint(near->Coordinate, beyond->Coordinate);
        if (aStep < 0) {
            aContour.InsertNewCoordinatePointBefore(near, anchor, true);
        } else {
            aContour.InsertNewCoordinatePointAfter(near, anchor, true);
        }
    }
    const TBezierQuadratic q = ExtendQuadratic(anchor, near->Coordinate, aEnd.Coordinate);
    near->Coordinate = q.PointB;
    aEnd.Coordinate = q.PointC;
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// TContourFixCorners

void TContourFixCorners::AddSegment(const TContourSegment& aSegment) {
    if (SkipCount >= 1) {
        --SkipCount;
        return;
    }
    const bool bevelAhead = aSegment.FlagsLast.Contains(PointFlag::ttpfCustom) && aSegment.LastIndex >= 0 &&
                            static_cast<size_t>(aSegment.LastIndex) < BevelStarts.size() &&
                            BevelStarts[static_cast<size_t>(aSegment.LastIndex)];
    if (bevelAhead && AddTrimmedCorner(aSegment)) {
        return;
    }
    AddPlainSegment(aSegment);
}

bool TContourFixCorners::AddTrimmedCorner(const TContourSegment& aSegment) {
    const TContourSegment after = aSegment.GetNextSegment().GetNextSegment();
    TCoordinatePoint cross;
    double tS = 0;
    double tN = 0;
    if (!FirstSegmentCrossing(aSegment, after, cross, tS, tN)) {
        return false;
    }
    SkipCount = 2;
    Contour->AddNewCoordinatePoint(aSegment.fPoint1, true, aSegment.FlagsFirst);
    if (aSegment.SegmentType == TSegmentType::stQuadratic) {
        const TQuadraticSplitPoints sp = SplitQuadratic(aSegment.ToBezierRecQuadratic(), tS);
        if (!PieceIsDegenerate(&sp[0], 3)) {
            Contour->AddNewCoordinatePoint(sp[1], false, {});
        }
    } else if (aSegment.SegmentType == TSegmentType::stCubic) {
        const TCubicSplitPoints sp = SplitCubic(aSegment.ToBezierRecCubic(), tS);
        if (!PieceIsDegenerate(&sp[0], 4)) {
            Contour->AddNewCoordinatePoint(sp[1], false, {});
            Contour->AddNewCoordinatePoint(sp[2], false, {});
        }
    }
    Contour->AddNewCoordinatePoint(cross, true, {});
    if (after.SegmentType == TSegmentType::stQuadratic) {
        const TQuadraticSplitPoints sp = SplitQuadratic(after.ToBezierRecQuadratic(), tN);
        if (!PieceIsDegenerate(&sp[2], 3)) {
            Contour->AddNewCoordinatePoint(sp[3], false, {});
        }
    } else if (after.SegmentType == TSegmentType::stCubic) {
        const TCubicSplitPoints sp = SplitCubic(after.ToBezierRecCubic(), tN);
        if (!PieceIsDegenerate(&sp[3], 4)) {
            Contour->AddNewCoordinatePoint(sp[4], false, {});
            Contour->AddNewCoordinatePoint(sp[5], false, {});
        }
    }
    return true;
}

void TContourFixCorners::AddPlainSegment(const TContourSegment& aSegment) {
    const TContour& source = *aSegment.Source;
    auto addControl = [&](int32_t aOffset) {
        const TTrueTypePoint* p = source.RealPoint(int64_t(aSegment.FirstIndex) + aOffset);
        Contour->AddNewCoordinatePoint(p->Coordinate, false, p->Flags);
    };
    switch (aSegment.SegmentType) {
    case TSegmentType::stPoint:
    case TSegmentType::stLine:
        Contour->AddNewCoordinatePoint(aSegment.fPoint1, true, aSegment.FlagsFirst);
        break;
    case TSegmentType::stQuadratic:
        if (!aSegment.FirstPointVirtual()) {
            Contour->AddNewCoordinatePoint(aSegment.fPoint1, true, aSegment.FlagsFirst);
        }
        addControl(1);
        break;
    case TSegmentType::stCubic:
        Contour->AddNewCoordinatePoint(aSegment.fPoint1, true, aSegment.FlagsFirst);
        addControl(1);
        addControl(2);
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------------------------------------------
// Thickness

void ChangeThickness(TContour& aContour, int32_t SizeX, int32_t SizeY) {
    if (aContour.Count() == 0) {
        return;
    }
    double sizeX = SizeX;
    double sizeY = SizeY;
    const double size = std::sqrt(sizeX * sizeX + sizeY * sizeY);
    InitFlags(aContour);
    const bool cubic = aContour.BezierCurve() == TBezierCurve::bcCubicCFF;
    if (cubic) {
        // Outer cubic contours run counter-clockwise.
        sizeX = -sizeX;
        sizeY = -sizeY;
    } else {
        AddVirtualOnCurvesBetweenOffCurves(aContour);
    }

    // A valid cubic contour is rebuilt from cubic pieces, so that a trimmed corner splits true cubic
    // curves and keeps the on-off-off-on pattern. Any other is read as quadratic pieces, which lose no
    // point whatever the pattern.
    const TBezierCurve offsetKind =
        !cubic || CubicPatternValid(aContour) ? aContour.BezierCurve() : TBezierCurve::bcQuadraticTTF;
    TContour offset(offsetKind);
    TContourFixCorners fix;
    const int32_t count = aContour.Count();
    const std::vector<int32_t> prevIndex = NearestDifferingIndices(aContour, -1);
    const std::vector<int32_t> nextIndex = NearestDifferingIndices(aContour, 1);

    for (int32_t i = 0; i < count; ++i) {
        const TTrueTypePoint& cur = *aContour.Items(i);
        const TCoordinatePoint c = cur.Coordinate;
        if (prevIndex[static_cast<size_t>(i)] < 0) {
            // All points on one spot: no edge gives a direction.
            offset.AddNewCoordinatePoint(c, cur.OnCurve, cur.Flags);
            fix.BevelStarts.push_back(false);
            continue;
        }
        // A zero-length edge has no bearing: the nearest point that differs gives it.
        const TCoordinatePoint prev = aContour.Items(prevIndex[static_cast<size_t>(i)])->Coordinate;
        const TCoordinatePoint next = aContour.Items(nextIndex[static_cast<size_t>(i)])->Coordinate;
        const double a1 = TCoordinatePoint::AngleTo(prev, c);
        const double a2 = TCoordinatePoint::AngleTo(c, next);
        const double turn = BearingDifferenceAcrossSeam(a1, a2);
        const TCoordinatePoint v1 = PerpendicularOffset(a1, sizeX, sizeY);
        const TLineDouble l1 = LineDouble(SumOfPoints(prev, v1), SumOfPoints(c, v1));

        TCoordinatePoint p = SumOfPoints(c, v1);
        bool sharp = false;
        TCoordinatePoint foot1;
        TCoordinatePoint foot2;
        if (turn > kStraightBearingAngle) {
            const TCoordinatePoint v2 = PerpendicularOffset(a2, sizeX, sizeY);
            const TLineDouble l2 = LineDouble(SumOfPoints(c, v2), SumOfPoints(next, v2));
            TCoordinatePoint cross;
            bool sameLine = false;
            // Parallel offset lines (the outline turns straight back here) have no crossing: the point
            // keeps the offset of its incoming edge, P = cur + v(a1).
            if (TIntersecting::IntersectingFullLines(l1, l2, cross, sameLine) && !sameLine) {
                p = cross;
            }
            const double reach = TCoordinatePoint::DistanceTo(c, p);
            if (GreaterNotSame(reach, 2 * size)) {
                foot1 = TIntersecting::ClosestPointOnLine(l1, c);
                foot2 = TIntersecting::ClosestPointOnLine(l2, c);
                sharp =
                    reach + TCoordinatePoint::DistanceTo(foot1, p) + TCoordinatePoint::DistanceTo(foot2, p) >
                    6 * size;
            }
        }
        if (sharp && cur.OnCurve) {
            offset.AddNewCoordinatePoint(foot1, true, TTrueTypePointFlags{PointFlag::ttpfCustom});
            offset.AddNewCoordinatePoint(foot2, true, TTrueTypePointFlags{PointFlag::ttpfCustom});
            fix.BevelStarts.push_back(true);
            fix.BevelStarts.push_back(false);
            continue;
        }
        if (sharp) {
            p = turn < kOffCurveSideTurn ? SumOfPoints(c, v1) : DifferenceOfPoints(c, v1);
        }
        offset.AddNewCoordinatePoint(p, cur.OnCurve, cur.Flags);
        fix.BevelStarts.push_back(false);
    }

    aContour.Clear();
    fix.Contour = &aContour;
    // The walk must not begin inside a bevelled corner, or the corner's pieces would be added before the
    // segment that trims them is met: begin at the first plain on-curve point when point 0 is a bevel's.
    const int32_t offsetCount = offset.Count();
    int32_t from = 0;
    if (offset.Items(0)->Flags.Contains(PointFlag::ttpfCustom)) {
        for (int32_t i = 1; i < offsetCount; ++i) {
            const TTrueTypePoint* p = offset.Items(i);
            if (p->OnCurve && !p->Flags.Contains(PointFlag::ttpfCustom)) {
                from = i;
                break;
            }
        }
    }
    IterateSegmentsRange(
        offset, from, from + offsetCount - 1,
        [](const TContourSegment& aSegment, void* aData, bool&) {
            static_cast<TContourFixCorners*>(aData)->AddSegment(aSegment);
        },
        &fix);
}

// ---------------------------------------------------------------------------------------------------
// Corners

void ExtendCorners(TContour& aContour) {
    std::vector<TTrueTypePoint*> marked;
    for (int32_t i = aContour.Count() - 1; i >= 0; --i) {
        if (aContour.Items(i)->Flags.Contains(PointFlag::ttpfExtendCorners)) {
            marked.push_back(aContour.Items(i));
        }
    }
    // Points are taken by identity: the points inserted for one corner move the positions of others.
    for (TTrueTypePoint* end : marked) {
        end->Flags.Exclude(PointFlag::ttpfExtendCorners);
        if (!end->OnCurve) {
            continue;
        }
        TTrueTypePoint* start = aContour.InsertNewCoordinatePointBefore(end, end->Coordinate, true);
        start->Flags = end->Flags;
        start->Flags.Include(PointFlag::ttpfCornerStart);
        end->Flags.Include(PointFlag::ttpfCornerEnd);
        ExtendCurveBeyondEnd(aContour, *start, -1);
        ExtendCurveBeyondEnd(aContour, *end, 1);
    }
}

} // namespace qm
