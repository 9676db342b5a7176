#include "geometry/contour_measures.h"

#include "geometry/contour_segments.h"
#include "geometry/curve_approximation.h"
#include "geometry/curve_functions.h"
#include "geometry/outline_contours.h"
#include "geometry/plane_geometry.h"
#include "rtl/strings.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

namespace qm {

namespace {

// Directions within this many degrees of an axis count as that axis.
constexpr double kAxisBearingMargin = 10;

bool IsCurvedSegment(const TContourSegment& s) {
    return s.SegmentType == TSegmentType::stQuadratic || s.SegmentType == TSegmentType::stCubic;
}

// A number of the path text; one written with separator is set off by a blank unless its minus sign
// separates it already.
void AppendPathNumber(std::u16string& aPath, int64_t aValue, bool aSeparator) {
    const std::u16string text = IntToStr(aValue);
    if (aSeparator && text[0] != u'-') {
        aPath += u' ';
    }
    aPath += text;
}

// Relative coordinates are differences of the rounded points, so a run of commands never drifts from
// the rounded absolute positions.
void AppendRelativePathPoint(std::u16string& aPath, const TCoordinatePoint& aOrigin,
                             const TCoordinatePoint& aPoint, bool aFirstSeparator) {
    AppendPathNumber(aPath, static_cast<int64_t>(RoundToInt(aPoint.X)) - RoundToInt(aOrigin.X),
                     aFirstSeparator);
    AppendPathNumber(aPath, static_cast<int64_t>(RoundToInt(aPoint.Y)) - RoundToInt(aOrigin.Y), true);
}

void AppendSegmentPath(const TContourSegment& s, void* aData, bool& Abort) {
    (void)Abort;
    auto& state = *static_cast<TContourIterationPath*>(aData);
    std::u16string& path = state.Path;
    if (s.fIsFirst) {
        path += u'M';
        AppendPathNumber(path, RoundToInt(s.fPoint1.X), false);
        AppendPathNumber(path, RoundToInt(s.fPoint1.Y), true);
    }
    const TCoordinatePoint* points[3] = {&s.fPoint2, &s.fPoint3, &s.fPoint4};
    int32_t pointCount = 0;
    char16_t command = 0;
    switch (s.SegmentType) {
    case TSegmentType::stLine:
        pointCount = 1;
        command = u'l';
        break;
    case TSegmentType::stQuadratic:
        pointCount = 2;
        command = u'q';
        break;
    case TSegmentType::stCubic:
        pointCount = 3;
        command = u'c';
        break;
    default:
        break;
    }
    if (pointCount > 0) {
        const bool continued = state.PreviousSegmentType == s.SegmentType;
        if (!continued) {
            path += command;
        }
        for (int32_t k = 0; k < pointCount; ++k) {
            AppendRelativePathPoint(path, s.fPoint1, *points[k], continued || k > 0);
        }
    }
    state.PreviousSegmentType = s.SegmentType;
    if (s.fIsLast && state.Closed) {
        path += u" z";
    }
}

TDoubleRect SegmentBoundingBox(const TContourSegment& s) {
    switch (s.SegmentType) {
    case TSegmentType::stLine:
        return TIntersecting::MakeBoundingBox(s.fPoint1, s.fPoint2);
    case TSegmentType::stQuadratic:
        return TIntersecting::MakeBoundingBoxFromQuadratic(s.ToBezierRecQuadratic());
    case TSegmentType::stCubic:
        return TIntersecting::MakeBoundingBoxFromCubic(s.fPoint1, s.fPoint2, s.fPoint3, s.fPoint4);
    default:
        return TIntersecting::MakeBoundingBoxFromSinglePoint(s.fPoint1);
    }
}

void MergeSegmentBox(TDoubleRect& aBox, int32_t& aSegmentCount, const TDoubleRect& aSegmentBox) {
    aBox = aSegmentCount == 0 ? aSegmentBox : UnionDoubleRect(aBox, aSegmentBox);
    ++aSegmentCount;
}

void AddSegmentToBoundingBox(const TContourSegment& s, void* aData, bool& Abort) {
    (void)Abort;
    auto& state = *static_cast<TContourIterationBounding*>(aData);
    MergeSegmentBox(state.BoundingBox, state.SegmentCount, SegmentBoundingBox(s));
}

void AddSkewedSegmentToBoundingBox(const TContourSegment& s, void* aData, bool& Abort) {
    (void)Abort;
    auto& state = *static_cast<TContourIterationBoundingSkewed*>(aData);
    // A skew is affine: the skewed curve is the curve of the skewed control points.
    TContourSegment skewed = s;
    skewed.fPoint1 = TransformCoordinatePoint(state.fMatrix, s.fPoint1);
    skewed.fPoint2 = TransformCoordinatePoint(state.fMatrix, s.fPoint2);
    skewed.fPoint3 = TransformCoordinatePoint(state.fMatrix, s.fPoint3);
    skewed.fPoint4 = TransformCoordinatePoint(state.fMatrix, s.fPoint4);
    MergeSegmentBox(state.BoundingBox, state.SegmentCount, SegmentBoundingBox(skewed));
}

void AddSegmentLength(const TContourSegment& s, void* aData, bool& Abort) {
    (void)Abort;
    auto& state = *static_cast<TContourIterationContourLength*>(aData);
    switch (s.SegmentType) {
    case TSegmentType::stLine:
        state.ContourLength += TCoordinatePoint::DistanceTo(s.fPoint1, s.fPoint2);
        break;
    case TSegmentType::stQuadratic:
        state.ContourLength += QuadraticCurveLength(s.ToBezierRecQuadratic());
        break;
    case TSegmentType::stCubic:
        state.ContourLength += CubicCurveLength(s.ToBezierRecCubic());
        break;
    default:
        break;
    }
}

// The segments a direction walk has read, by where each read started. The walk reads a segment's
// successor before it comes to that successor itself, and a read depends on nothing but the contour
// (unchanged while the walk runs) and the index it starts at: the last few are kept.
class TSegmentReads {
public:
    explicit TSegmentReads(const TContour& aContour) : fContour(aContour) {}

    // GetSegment(the contour, aIndex).
    TContourSegment Read(int32_t& aIndex) {
        for (const TRead& read : fKept) {
            if (read.Used && read.Start == aIndex) {
                aIndex = read.End;
                return read.Segment;
            }
        }
        TRead& read = fKept[fNext];
        fNext = (fNext + 1) % kKept;
        read.Used = true;
        read.Start = aIndex;
        read.Segment = GetSegment(fContour, aIndex);
        read.End = aIndex;
        return read.Segment;
    }

    // s.GetNextSegment() for a segment s of the contour.
    TContourSegment Next(const TContourSegment& s) {
        const int32_t k = s.SegmentType == TSegmentType::stCubic ? 3 : 1;
        int32_t i = s.FirstIndex + k;
        TContourSegment n = Read(i);
        if (n.SegmentType == TSegmentType::stUndefined) {
            i = s.FirstIndex + k + 1;
            n = Read(i);
        }
        return n;
    }

private:
    static constexpr std::size_t kKept = 4;
    struct TRead {
        bool Used = false;
        int32_t Start = 0;
        int32_t End = 0;
        TContourSegment Segment;
    };
    const TContour& fContour;
    TRead fKept[kKept];
    std::size_t fNext = 0;
};

// The next segment that draws something. A zero-length segment has no direction (both of its bearings
// fall back to +90), so taking it as a neighbour would add a false turn of up to 180 degrees.
TContourSegment NextDrawnSegment(const TContourSegment& s, TSegmentReads& aReads) {
    TContourSegment n = aReads.Next(s);
    const int32_t count = s.Source->Count();
    for (int32_t k = 0; k < count && n.SegmentType != TSegmentType::stUndefined && n.SameLocation(); ++k) {
        n = aReads.Next(n);
    }
    if (n.SameLocation()) {
        n.SegmentType = TSegmentType::stUndefined;
    }
    return n;
}

// The turn count of a direction walk, and the start bearing of the neighbour it measured last: the walk
// meets that neighbour next, and a bearing depends on nothing but the segment's kind and points.
struct TDirectionTurnWalk {
    explicit TDirectionTurnWalk(const TContour& aContour) : Reads(aContour) {}

    TSegmentReads Reads;
    TContourIterationContourDirection State;
    bool HasNext = false;
    TSegmentType NextType = TSegmentType::stUndefined;
    TCoordinatePoint NextPoints[4];
    double NextAngleAtStart = 0;
};

bool SameCoordinateBits(const TCoordinatePoint& a, const TCoordinatePoint& b) {
    return std::memcmp(&a.X, &b.X, sizeof(double)) == 0 && std::memcmp(&a.Y, &b.Y, sizeof(double)) == 0;
}

// The points a segment's start bearing reads, in the order of the record.
void StartBearingPoints(const TContourSegment& s, TCoordinatePoint (&aPoints)[4]) {
    aPoints[0] = s.fPoint1;
    aPoints[1] = s.fPoint2;
    aPoints[2] = s.SegmentType == TSegmentType::stQuadratic || s.SegmentType == TSegmentType::stCubic
                     ? s.fPoint3
                     : TCoordinatePoint{};
    aPoints[3] = s.SegmentType == TSegmentType::stCubic ? s.fPoint4 : TCoordinatePoint{};
}

double TurnAtSegmentStart(TDirectionTurnWalk& aWalk, const TContourSegment& s) {
    if (aWalk.HasNext && aWalk.NextType == s.SegmentType) {
        TCoordinatePoint points[4];
        StartBearingPoints(s, points);
        bool same = true;
        for (int k = 0; k < 4 && same; ++k) {
            same = SameCoordinateBits(points[k], aWalk.NextPoints[k]);
        }
        if (same) {
            return aWalk.NextAngleAtStart;
        }
    }
    return s.AngleAtStart();
}

void AddSegmentTurn(const TContourSegment& s, TDirectionTurnWalk& walk) {
    auto& state = walk.State;
    if (s.SameLocation()) {
        return;
    }
    const TContourSegment n = NextDrawnSegment(s, walk.Reads);
    if (n.SegmentType == TSegmentType::stUndefined) {
        return;
    }
    const double end = s.AngleAtEnd();
    if (IsCurvedSegment(s)) {
        state.AddAngleComplete(AngleFold(TurnAtSegmentStart(walk, s), end));
    }
    const double next = n.AngleAtStart();
    state.AddAngleComplete(AngleFold(end, next));
    walk.HasNext = true;
    walk.NextType = n.SegmentType;
    StartBearingPoints(n, walk.NextPoints);
    walk.NextAngleAtStart = next;
}

void FindSegmentInflection(const TContourSegment& s, void* aData, bool& Abort) {
    if (s.SegmentType != TSegmentType::stCubic) {
        return;
    }
    TExtremes inflections;
    if (!CubicInflections(s.ToBezierRecCubic(), inflections)) {
        return;
    }
    auto& state = *static_cast<TContourIterationFirstInflection*>(aData);
    double first = inflections[0];
    for (int32_t k = 1; k < inflections.Count(); ++k) {
        first = std::min(first, inflections[k]);
    }
    state.Inflection.Found = true;
    state.Inflection.Index = s.FirstIndex;
    state.Inflection.T = first;
    Abort = true;
}

// The incoming direction of travel and the outgoing bearing (pointing back out of the segment) at the
// segment start aIndex; false where no line or curve starts there.
bool BearingsAtSegmentStart(const TContour& aContour, int32_t aIndex, double& aIncoming, double& aOutgoing) {
    const TContourSegment s = GetSegmentAt(aContour, aIndex);
    if (s.SegmentType == TSegmentType::stUndefined || s.SegmentType == TSegmentType::stPoint) {
        return false;
    }
    const TContourSegment p = s.GetPrevSegment();
    aOutgoing = TCoordinatePoint::AngleTo(s.fPoint2, s.fPoint1);
    aIncoming = TCoordinatePoint::AngleTo(p.PointBeforeLast(), p.LastPoint());
    return true;
}

// Into [-45, 315), so that every axis direction has one interval around it.
double BearingInAxisRange(double aBearing) {
    if (aBearing < -45) {
        return aBearing + 360;
    }
    if (aBearing >= 315) {
        return aBearing - 360;
    }
    return aBearing;
}

bool BearingNear(double aBearing, double aTarget) {
    return std::fabs(aBearing - aTarget) <= kAxisBearingMargin;
}

bool BearingIsHorizontal(double b) {
    return BearingNear(b, 90) || BearingNear(b, 270);
}

bool BearingIsVertical(double b) {
    return BearingNear(b, 0) || BearingNear(b, 180);
}

} // namespace

std::u16string ToPath(const TContour& aContour, bool aSingleLine) {
    (void)aSingleLine;
    TContourIterationPath state;
    state.Closed = aContour.Closed();
    IterateSegments(aContour, AppendSegmentPath, &state);
    return state.Path;
}

TDoubleRect CalculateFullBoundingBox(const TContour& aContour) {
    // The hit tests ask for this box on every call: the widening is written out as
    // IncludePointInDoubleRect does it (std::min / std::max), so that the loop stays in one piece.
    TDoubleRect box;
    bool first = true;
    for (const TTrueTypePoint* point : aContour) {
        const TCoordinatePoint& p = point->Coordinate;
        if (first) {
            box = {p.X, p.Y, p.X, p.Y};
            first = false;
        } else {
            box.Left = std::min(box.Left, p.X);
            box.Top = std::min(box.Top, p.Y);
            box.Right = std::max(box.Right, p.X);
            box.Bottom = std::max(box.Bottom, p.Y);
        }
    }
    return box;
}

TDoubleRect CalculateBoundingBoxOn(const TContour& aContour) {
    const int32_t count = aContour.Count();
    const bool quadratic = aContour.BezierCurve() == TBezierCurve::bcQuadraticTTF;
    TDoubleRect box;
    bool any = false;
    auto include = [&](const TCoordinatePoint& p) {
        if (any) {
            IncludePointInDoubleRect(box, p);
        } else {
            box = DoubleRectFromPoint(p);
            any = true;
        }
    };
    for (int32_t i = 0; i < count; ++i) {
        const TTrueTypePoint& p = *aContour.Items(i);
        if (p.OnCurve) {
            include(p.Coordinate);
            continue;
        }
        const TTrueTypePoint& next = *aContour.Items((i + 1) % count);
        if (quadratic && count > 1 && !next.OnCurve) {
            include(MidPoint(p.Coordinate, next.Coordinate));
        }
    }
    return box;
}

namespace {

// The walk of CalculateVisualBoundingBox over a contour that is not quadratic, read straight from the
// points: the same segments (lines and cubic curves as the segment reader finds them, the closing one
// of an open contour left out), the same boxes merged in the same order, so that the box is the same bit
// for bit. False, the box unfinished, at the first curve with a control point outside the box of its
// ends: only such a curve needs its extremes.
bool VisualBoxWithoutCurveExtremes(const TContour& aContour, TDoubleRect& aBox) {
    const int32_t count = aContour.Count();
    if (aContour.BezierCurve() == TBezierCurve::bcQuadraticTTF || count < 2) {
        return false;
    }
    TContourIterationBounding state;
    int64_t i = 0;
    while (i <= count - 1) {
        const TTrueTypePoint& p1 = *aContour.RealPoint(i);
        const TTrueTypePoint& p2 = *aContour.RealPoint(i + 1);
        TDoubleRect box;
        if (p1.OnCurve && p2.OnCurve) {
            box = TIntersecting::MakeBoundingBox(p1.Coordinate, p2.Coordinate);
            i += 1;
        } else {
            const TTrueTypePoint& p3 = *aContour.RealPoint(i + 2);
            const TTrueTypePoint& p4 = *aContour.RealPoint(i + 3);
            if (!(p1.OnCurve && !p2.OnCurve && !p3.OnCurve && p4.OnCurve)) {
                i += 1; // no segment starts here
                continue;
            }
            box = TIntersecting::MakeBoundingBox(p1.Coordinate, p4.Coordinate);
            if (!TIntersecting::PointInRect(box, p2.Coordinate) ||
                !TIntersecting::PointInRect(box, p3.Coordinate)) {
                return false;
            }
            i += 3;
        }
        if (i < count || aContour.Closed()) {
            MergeSegmentBox(state.BoundingBox, state.SegmentCount, box);
        }
    }
    aBox = state.BoundingBox;
    return true;
}

} // namespace

TDoubleRect CalculateVisualBoundingBox(const TContour& aContour) {
    TDoubleRect box;
    if (VisualBoxWithoutCurveExtremes(aContour, box)) {
        return box;
    }
    TContourIterationBounding state;
    IterateSegments(aContour, AddSegmentToBoundingBox, &state);
    return state.BoundingBox;
}

TDoubleRect VisualBoundingBoxSkewed(const TContour& aContour, const TSkewRecord& aSkewRecord) {
    TContourIterationBoundingSkewed state(aSkewRecord);
    IterateSegments(aContour, AddSkewedSegmentToBoundingBox, &state);
    return state.BoundingBox;
}

bool IsTiny(const TContour& aContour) {
    const TDoubleRect box = CalculateFullBoundingBox(aContour);
    return box.Right - box.Left < 0.1 && box.Bottom - box.Top < 0.1;
}

TCoordinatePoint CalcCenter(const TContour& aContour) {
    const int32_t count = aContour.Count();
    if (count == 0) {
        return {};
    }
    double x = 0;
    double y = 0;
    for (int32_t i = 0; i < count; ++i) {
        x += aContour.Items(i)->Coordinate.X;
        y += aContour.Items(i)->Coordinate.Y;
    }
    return {x / count, y / count};
}

double CalcContourLength(const TContour& aContour) {
    TContourIterationContourLength state;
    IterateSegments(aContour, AddSegmentLength, &state);
    return state.ContourLength;
}

int32_t DiverseCount(const TContour& aContour) {
    const int32_t count = aContour.Count();
    if (count == 0) {
        return 0;
    }
    int32_t diverse = 0;
    for (int32_t i = 0; i < count; ++i) {
        const TCoordinatePoint& previous = aContour.Items(i == 0 ? count - 1 : i - 1)->Coordinate;
        if (!TCoordinatePoint::IsEqual(aContour.Items(i)->Coordinate, previous)) {
            ++diverse;
        }
    }
    return diverse == 0 ? 1 : diverse;
}

double AngleAtIndex(const TContour& aContour, int32_t aIndex) {
    double incoming = 0;
    double outgoing = 0;
    if (!BearingsAtSegmentStart(aContour, aIndex, incoming, outgoing)) {
        return 0;
    }
    const double angle = incoming - outgoing;
    return angle < 0 ? angle + 360 : angle;
}

bool AlmostHorizontalOrVerticalAtIndex(const TContour& aContour, int32_t aIndex) {
    double incoming = 0;
    double outgoing = 0;
    if (!BearingsAtSegmentStart(aContour, aIndex, incoming, outgoing)) {
        return false;
    }
    const double a = BearingInAxisRange(incoming);
    const double b = BearingInAxisRange(outgoing);
    return (BearingIsHorizontal(a) && BearingIsHorizontal(b)) ||
           (BearingIsVertical(a) && BearingIsVertical(b));
}

TPointInfo GetPointInfo(const TContour& aContour, int32_t aIndex) {
    const TTrueTypePoint& p = *aContour.Items(aIndex);
    TPointInfo info;
    info.Coordinate = p.Coordinate;
    info.OnCurve = p.OnCurve;
    info.IsSmooth = aContour.Count() > 2 && p.OnCurve &&
                    SmoothKind(aContour.PointBefore(aIndex)->Coordinate, p.Coordinate,
                               aContour.PointAfter(aIndex)->Coordinate) != 0;
    return info;
}

double CalcContourAngleInternal(const TContour& aContour) {
    if (aContour.Count() < 3) {
        return 0;
    }
    TDirectionTurnWalk walk(aContour);
    walk.State.Init();
    // IterateSegments, with the reads kept.
    const int32_t count = aContour.Count();
    int32_t i = 0;
    bool first = true;
    while (i <= count - 1) {
        TContourSegment s = walk.Reads.Read(i);
        if (s.SegmentType == TSegmentType::stUndefined) {
            continue;
        }
        s.fIsFirst = first;
        first = false;
        s.fIsLast = i >= count;
        if (!s.fIsLast || aContour.Closed()) {
            AddSegmentTurn(s, walk);
        }
    }
    return walk.State.ContourAngle;
}

TInflectionItem FindFirstInflection(const TContour& aContour) {
    TContourIterationFirstInflection state;
    IterateSegments(aContour, FindSegmentInflection, &state);
    return state.Inflection;
}

} // namespace qm
