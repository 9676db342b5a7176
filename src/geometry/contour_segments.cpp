/*
 * Cuts a contour's point list into point, line, quadratic and cubic segments, walks them in order,
 * and holds the shared steps of the visitors that examine them. ReadSegmentAt makes every cut and
 * moves the index to where the next segment starts; the single reads and the range walk are built
 * on it. A segment copies its coordinates and flags but keeps a pointer to its contour, so asking
 * for a neighbour cuts the contour again and needs it alive with its points in the same places.
 * The visitors collect their results through optional output lists, counters and running sums.
 */
#include "geometry/contour_segments.h"

#include "geometry/coordinate_list.h"
#include "geometry/plane_geometry.h"
#include "outline/layer_selection.h"
#include "rtl/exceptions.h"
#include "rtl/lists.h"

#include <cmath>

namespace qm {

namespace {

// Crossing points are computed, so they meet a segment's end only within this distance.
constexpr double kSegmentPointMargin = 0.001;
// A turn this close to a full reversal is a cusp drawn back on itself, not a turn of the contour.
constexpr double kCuspReversalAngle = 179.95;

// Marks an end that is the middle of two controls and so has no contour point whose flags could be
// copied.
TTrueTypePointFlags VirtualOnlyFlags() {
    return TTrueTypePointFlags{TTrueTypePointFlag::ttpfVirtual};
}

// The cut itself, on a 64-bit index so that a walk to the top of the 32-bit range cannot overflow.
TContourSegment ReadSegmentAt(const TContour& aContour, int64_t& i) {
    const int32_t count = aContour.Count();
    if (count == 0) {
        RaiseListIndexError(i, 0);
    }
    TContourSegment s;
    s.Source = &aContour;
    // A single point has no neighbour to pair with, so it is handled before the lookups, which
    // would find the same point again.
    if (count == 1) {
        s.SegmentType = TSegmentType::stPoint;
        s.fPoint1 = aContour.Items(0)->Coordinate;
        s.FirstIndex = 0;
        s.LastIndex = 0;
        i += 1;
        return s;
    }

    const int32_t i1 = aContour.RealIndex(i);
    const int32_t i2 = aContour.RealIndex(i + 1);
    const TTrueTypePoint& p1 = *aContour.Items(i1);
    const TTrueTypePoint& p2 = *aContour.Items(i2);
    const TTrueTypePoint& p3 = *aContour.RealPoint(i + 2);
    const TTrueTypePoint& p4 = *aContour.RealPoint(i + 3);
    const bool quadratic = aContour.BezierCurve() == TBezierCurve::bcQuadraticTTF;

    s.FirstIndex = i1;
    s.FlagsFirst = p1.Flags;
    // Every pattern not matched below gives an undefined step to the next point.
    s.LastIndex = i2;
    // Undefined comes up when the walk starts on a handle, such as a quadratic control followed by
    // an on-curve point. Moving on by one still brings the walk to a point where a segment starts.
    int64_t advance = 1;

    auto endAt = [&](const TTrueTypePoint& last, int32_t lastIndex) {
        s.LastIndex = lastIndex;
        s.FlagsLast = last.Flags;
    };
    auto endVirtual = [&]() {
        s.LastIndex = i2;
        s.FlagsLast = VirtualOnlyFlags();
    };

    if (p1.OnCurve && p2.OnCurve) {
        s.SegmentType = TSegmentType::stLine;
        s.fPoint1 = p1.Coordinate;
        s.fPoint2 = p2.Coordinate;
        endAt(p2, i2);
    } else if (quadratic && p1.OnCurve && !p2.OnCurve) {
        s.SegmentType = TSegmentType::stQuadratic;
        s.fPoint1 = p1.Coordinate;
        s.fPoint2 = p2.Coordinate;
        if (p3.OnCurve) {
            s.fPoint3 = p3.Coordinate;
            endAt(p3, aContour.RealIndex(i + 2));
            advance = 2;
        } else {
            // The curve ends halfway to the next control: controls at (10, 0) and (20, 0) give the
            // end (15, 0). The advance stays 1, so the next read starts on control p2, takes the
            // branch for two controls and begins at this same middle.
            s.fPoint3 = MidPoint(p2.Coordinate, p3.Coordinate);
            endVirtual();
        }
    } else if (quadratic && !p1.OnCurve && !p2.OnCurve) {
        s.SegmentType = TSegmentType::stQuadratic;
        // The start is implied as well, so FirstIndex names the control before it rather than a
        // point lying on the curve.
        s.fPoint1 = MidPoint(p1.Coordinate, p2.Coordinate);
        s.fPoint2 = p2.Coordinate;
        s.FlagsFirst = VirtualOnlyFlags();
        if (p3.OnCurve) {
            s.fPoint3 = p3.Coordinate;
            endAt(p3, aContour.RealIndex(i + 2));
            advance = 2;
        } else {
            s.fPoint3 = MidPoint(p2.Coordinate, p3.Coordinate);
            endVirtual();
        }
    } else if (!quadratic && p1.OnCurve && !p2.OnCurve && !p3.OnCurve && p4.OnCurve) {
        s.SegmentType = TSegmentType::stCubic;
        s.fPoint1 = p1.Coordinate;
        s.fPoint2 = p2.Coordinate;
        s.fPoint3 = p3.Coordinate;
        s.fPoint4 = p4.Coordinate;
        endAt(p4, aContour.RealIndex(i + 3));
        advance = 3;
    }
    i += advance;
    return s;
}

[[noreturn]] void RaiseWrongCurveType() {
    throw Exception(u"Wrong bezier curver type");
}

// The area around a crossing on one segment: where the outline comes from (Point1) and where it goes
// (Point3). False when the crossing lies inside a curve, where no such area exists.
bool BuildSegmentCrossArea(const TContourSegment& s, const TCoordinatePoint& cross, TCrossArea& area) {
    // Point and undefined segments keep this default area and still count as built.
    area = TCrossArea{};
    switch (s.SegmentType) {
    case TSegmentType::stLine:
    case TSegmentType::stQuadratic:
    case TSegmentType::stCubic:
        break;
    default:
        return true;
    }
    const bool line = s.SegmentType == TSegmentType::stLine;
    // At a joint the area needs both sides, so the missing side comes from the neighbouring
    // segment. The start is tested first, so a segment whose two ends coincide is treated as
    // crossed at its start.
    if (s.PointIsFirst(cross)) {
        area.Point1 = s.GetPrevSegment().PointCloseToEnd();
        area.Point3 = line ? s.GetPoint2() : s.PointCloseToStart();
    } else if (s.PointIsLast(cross)) {
        area.Point1 = s.PointCloseToEnd();
        area.Point3 = s.GetNextSegment().PointCloseToStart();
    } else if (line) {
        area.Point1 = s.GetPoint1();
        area.Point3 = s.GetPoint2();
    } else {
        return false;
    }
    area.Point2 = cross;
    return true;
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// Cutting and walking

TContourSegment GetSegment(const TContour& aContour, int32_t& aIndex) {
    // On return aIndex is the start of the next segment, ready for another call. It can pass
    // Count(): in a closed quadratic off, on, on the last segment starts at 2 and leaves 4.
    int64_t i = aIndex;
    TContourSegment s = ReadSegmentAt(aContour, i);
    aIndex = static_cast<int32_t>(i);
    return s;
}

TContourSegment GetSegmentAt(const TContour& aContour, int32_t aIndex) {
    int64_t i = aIndex;
    // Count is added once, so -1 in a contour of 5 points means index 4.
    if (i < 0) {
        i += aContour.Count();
    }
    return ReadSegmentAt(aContour, i);
}

void IterateSegmentsRange(const TContour& aContour, int32_t aFrom, int32_t aTo,
                          const TContourGetSegmentProc& aCallback, void* Data) {
    const int32_t count = aContour.Count();
    // With aFrom 0 this also catches an empty contour, on which a read would raise.
    if (aFrom >= count || aTo < aFrom) {
        return;
    }
    int64_t i = aFrom;
    bool first = aFrom == 0;
    bool abort = false;
    while (i <= aTo && !abort) {
        TContourSegment s = ReadSegmentAt(aContour, i);
        // The read has already advanced i, so skipping cannot loop. first stays set, and the first
        // segment that is reported still gets fIsFirst.
        if (s.SegmentType == TSegmentType::stUndefined) {
            continue;
        }
        s.fIsFirst = first;
        first = false;
        // i already points past this segment, so reaching count means that it ends the round. In
        // an open contour that is the closing piece back to the start, which is not reported; a
        // lone point is reported either way.
        s.fIsLast = i >= count;
        if (count == 1 || !s.fIsLast || aContour.Closed()) {
            aCallback(s, Data, abort);
        }
    }
}

void IterateSegments(const TContour& aContour, const TContourGetSegmentProc& aCallback, void* Data) {
    IterateSegmentsRange(aContour, 0, aContour.Count() - 1, aCallback, Data);
}

// ---------------------------------------------------------------------------------------------------
// TSegmentPoints and TContourSegment

TCoordinatePoint TSegmentPoints::GetPoint1() const {
    return SegmentType == TSegmentType::stUndefined ? TCoordinatePoint{} : fPoint1;
}

TCoordinatePoint TSegmentPoints::GetPoint2() const {
    // The getters answer by SegmentType and not by what the fields hold, so a point that the type
    // does not have comes back as a default point.
    switch (SegmentType) {
    case TSegmentType::stLine:
    case TSegmentType::stQuadratic:
    case TSegmentType::stCubic:
        return fPoint2;
    default:
        return {};
    }
}

TCoordinatePoint TSegmentPoints::GetPoint3() const {
    switch (SegmentType) {
    case TSegmentType::stQuadratic:
    case TSegmentType::stCubic:
        return fPoint3;
    default:
        return {};
    }
}

TCoordinatePoint TSegmentPoints::GetPoint4() const {
    return SegmentType == TSegmentType::stCubic ? fPoint4 : TCoordinatePoint{};
}

// The end of the segment for each type; code that needs the end should use this, since fPoint2 is
// the end of a line but the control of a curve.
TCoordinatePoint TSegmentPoints::LastPoint() const {
    switch (SegmentType) {
    case TSegmentType::stPoint:
        return fPoint1;
    case TSegmentType::stLine:
        return fPoint2;
    case TSegmentType::stQuadratic:
        return fPoint3;
    case TSegmentType::stCubic:
        return fPoint4;
    default:
        return {};
    }
}

TCoordinatePoint TSegmentPoints::PointBeforeLast() const {
    switch (SegmentType) {
    case TSegmentType::stPoint:
    case TSegmentType::stLine:
        return fPoint1;
    case TSegmentType::stQuadratic:
        return fPoint2;
    case TSegmentType::stCubic:
        return fPoint3;
    default:
        return {};
    }
}

// Gives a direction at the start even where a handle may sit on the end point: curves are sampled
// near the start, while a line is straight and can use its far end.
TCoordinatePoint TSegmentPoints::PointCloseToStart() const {
    switch (SegmentType) {
    case TSegmentType::stQuadratic:
        return QuadraticPointNearStart(TBezierQuadratic{fPoint1, fPoint2, fPoint3});
    case TSegmentType::stCubic:
        return CubicPointNearStart(TBezierCubic{fPoint1, fPoint2, fPoint3, fPoint4});
    default:
        return GetPoint2();
    }
}

TCoordinatePoint TSegmentPoints::PointCloseToEnd() const {
    switch (SegmentType) {
    case TSegmentType::stQuadratic:
        return QuadraticPointNearEnd(TBezierQuadratic{fPoint1, fPoint2, fPoint3});
    case TSegmentType::stCubic:
        return CubicPointNearEnd(TBezierCubic{fPoint1, fPoint2, fPoint3, fPoint4});
    default:
        return GetPoint1();
    }
}

double TContourSegment::AngleAtStart() const {
    if (SegmentType == TSegmentType::stUndefined) {
        return 0;
    }
    // The inner point goes first and the end second, here and in AngleAtEnd. For a line the two
    // methods therefore pass the same two points in opposite order.
    return TCoordinatePoint::AngleTo(PointCloseToStart(), fPoint1);
}

double TContourSegment::AngleAtEnd() const {
    return TCoordinatePoint::AngleTo(PointCloseToEnd(), LastPoint());
}

bool TContourSegment::FirstPointVirtual() const {
    return FlagsFirst.Contains(TTrueTypePointFlag::ttpfVirtual);
}

bool TContourSegment::LastPointVirtual() const {
    return FlagsLast.Contains(TTrueTypePointFlag::ttpfVirtual);
}

bool TContourSegment::IsLastIndex(int32_t aIndex) const {
    (void)aIndex;
    // A segment that runs past the end of the list comes back to a lower or equal index: in a
    // contour of 5 points the closing line goes from 4 to 0.
    return LastIndex <= FirstIndex;
}

int32_t TContourSegment::OffsetFromFirstIndex(int32_t aOffset) const {
    const int64_t count = Source != nullptr ? Source->Count() : 0;
    if (count == 0) {
        RaiseListIndexError(static_cast<int64_t>(FirstIndex) + aOffset, 0);
    }
    // The sum is formed in 64 bits and then wrapped: FirstIndex 4 with offset 3 in a contour of 5
    // points gives 2.
    return static_cast<int32_t>((static_cast<int64_t>(FirstIndex) + aOffset) % count);
}

TContourSegment TContourSegment::GetNextSegment() const {
    if (Source == nullptr) {
        RaiseListIndexError(FirstIndex, 0);
    }
    // A cubic has two handles to step over. For a quadratic, one step lands on its control: if
    // another control follows, that already starts the next curve; if an on-curve point follows,
    // the read is undefined and the second try one further finds the segment.
    const int32_t k = SegmentType == TSegmentType::stCubic ? 3 : 1;
    TContourSegment s = GetSegmentAt(*Source, FirstIndex + k);
    if (s.SegmentType == TSegmentType::stUndefined) {
        s = GetSegmentAt(*Source, FirstIndex + k + 1);
    }
    return s;
}

TContourSegment TContourSegment::GetPrevSegment() const {
    if (Source == nullptr) {
        RaiseListIndexError(FirstIndex, 0);
    }
    // Tries the nearest start first. One step back finds a line, or a curve ending in an implied
    // point; a quadratic with a real end needs two steps, and a cubic needs three to pass both
    // handles.
    TContourSegment s = GetSegmentAt(*Source, FirstIndex - 1);
    if (s.SegmentType == TSegmentType::stUndefined) {
        s = GetSegmentAt(*Source, FirstIndex - 2);
    }
    if (s.SegmentType == TSegmentType::stUndefined) {
        s = GetSegmentAt(*Source, FirstIndex - 3);
    }
    return s;
}

bool TContourSegment::PointIsFirst(const TCoordinatePoint& aPoint) const {
    return TIntersecting::SamePoint(fPoint1, aPoint, kSegmentPointMargin);
}

bool TContourSegment::PointIsLast(const TCoordinatePoint& aPoint) const {
    return TIntersecting::SamePoint(LastPoint(), aPoint, kSegmentPointMargin);
}

bool TContourSegment::PointIsFirstOrLast(const TCoordinatePoint& aPoint) const {
    return PointIsFirst(aPoint) || PointIsLast(aPoint);
}

TLineDouble TContourSegment::ToLine() const {
    // The type is not checked: for a curve this is the line from the start to its first control.
    return LineDouble(GetPoint1(), GetPoint2());
}

TBezierQuadratic TContourSegment::ToBezierRecQuadratic() const {
    if (SegmentType != TSegmentType::stQuadratic) {
        RaiseWrongCurveType();
    }
    return TBezierQuadratic{fPoint1, fPoint2, fPoint3};
}

TBezierCubic TContourSegment::ToBezierRecCubic() const {
    if (SegmentType != TSegmentType::stCubic) {
        RaiseWrongCurveType();
    }
    return TBezierCubic{fPoint1, fPoint2, fPoint3, fPoint4};
}

bool TContourSegment::SameLocation() const {
    auto eq = [](const TCoordinatePoint& a, const TCoordinatePoint& b) {
        return TCoordinatePoint::IsEqual(a, b);
    };
    switch (SegmentType) {
    case TSegmentType::stLine:
        return eq(fPoint1, fPoint2);
    // Equal ends alone are not enough, because a curve can leave and return to the same point.
    // Only when the controls coincide too has it no extent.
    case TSegmentType::stQuadratic:
        return eq(fPoint1, fPoint2) && eq(fPoint2, fPoint3) && eq(fPoint1, fPoint3);
    case TSegmentType::stCubic:
        return eq(fPoint1, fPoint2) && eq(fPoint1, fPoint3) && eq(fPoint1, fPoint4) && eq(fPoint2, fPoint3) &&
               eq(fPoint2, fPoint4) && eq(fPoint3, fPoint4);
    default:
        return false;
    }
}

void TContourSegment::RoundAll() {
    switch (SegmentType) {
    case TSegmentType::stPoint:
        fPoint1 = fPoint1.Round();
        break;
    case TSegmentType::stLine:
        fPoint1 = fPoint1.Round();
        fPoint2 = fPoint2.Round();
        break;
    case TSegmentType::stQuadratic:
        // A virtual end lies midway between two controls, for example 12.5 between 10 and 15, and
        // rounding would push it off that middle. Cubic segments are cut without virtual ends, so
        // they need no such test.
        if (!FirstPointVirtual()) {
            fPoint1 = fPoint1.Round();
        }
        fPoint2 = fPoint2.Round();
        if (!LastPointVirtual()) {
            fPoint3 = fPoint3.Round();
        }
        break;
    case TSegmentType::stCubic:
        fPoint1 = fPoint1.Round();
        fPoint2 = fPoint2.Round();
        fPoint3 = fPoint3.Round();
        fPoint4 = fPoint4.Round();
        break;
    default:
        break;
    }
}

void TContourSegment::RoundAllIncludingVirtual() {
    // Each case rounds its own last point and falls through to the shorter types, so the order of
    // the cases matters.
    switch (SegmentType) {
    case TSegmentType::stCubic:
        fPoint4 = fPoint4.Round();
        [[fallthrough]];
    case TSegmentType::stQuadratic:
        fPoint3 = fPoint3.Round();
        [[fallthrough]];
    case TSegmentType::stLine:
        fPoint2 = fPoint2.Round();
        [[fallthrough]];
    case TSegmentType::stPoint:
        fPoint1 = fPoint1.Round();
        break;
    default:
        break;
    }
}

// Flattens the curve with its ends fixed by moving the controls halfway to the middle of the
// chord. For (0, 0), (10, 20), (20, 0) the control becomes (10, 10), and the height of the curve
// drops from 10 to 5.
void TContourSegment::Pull() {
    if (SegmentType == TSegmentType::stQuadratic) {
        fPoint2 = MidPoint(fPoint2, MidPoint(fPoint1, fPoint3));
    } else if (SegmentType == TSegmentType::stCubic) {
        const TCoordinatePoint m = MidPoint(fPoint1, fPoint4);
        fPoint2 = MidPoint(fPoint2, m);
        fPoint3 = MidPoint(fPoint3, m);
    }
}

// ---------------------------------------------------------------------------------------------------
// Result records

void TComparedContours::Init() {
    Valid = true;
    SameDirection = true;
    StartIndex = 0;
    Score = 0;
}

// ---------------------------------------------------------------------------------------------------
// Visitors

TContourIterationBoundingSkewed::TContourIterationBoundingSkewed(const TSkewRecord& aSkewRecord)
    : fMatrix(aSkewRecord.Matrix()) {}

// Clears the verdicts only; the two point lists keep what they have collected.
void TContourIterationIntersecting::Init() {
    Intersecting = false;
    SimilarCurve = false;
}

void TContourIterationIntersecting::ProcessMatch(const TCoordinatePoint& aCrossPoint,
                                                 const TContourSegment& aSegment1,
                                                 const TContourSegment& aSegment2) {
    TCrossArea area1;
    TCrossArea area2;
    // A crossing inside a curve builds no area and is therefore counted as a real intersection
    // without the touching test.
    const bool built = BuildSegmentCrossArea(aSegment1, aCrossPoint, area1) &&
                       BuildSegmentCrossArea(aSegment2, aCrossPoint, area2);
    // Outlines that meet without passing through each other are recorded apart and leave
    // Intersecting as it was.
    if (built && TIntersecting::TouchingCrossAreas(area1, area2)) {
        if (TouchingPoints != nullptr) {
            TouchingPoints->AddCoordinateUnique(aCrossPoint);
        }
        return;
    }
    Intersecting = true;
    if (TheIntersectingPoints != nullptr) {
        TheIntersectingPoints->AddCoordinateUnique(aCrossPoint);
    }
}

void TContourIterationCheckRedundantPointsCubic::SetSuspiciousPoint(int32_t aIndex) {
    // The count goes up even when no selection is attached, so a caller can ask just for the
    // number.
    ++SuspiciousPointCount;
    if (SuspiciousPoints != nullptr) {
        SuspiciousPoints->AddSelection(ContourIndex, aIndex);
    }
}

void TContourIterationContourDirection::Init() {
    Done = false;
    // The next angle then serves only as a reference, since a turn needs two directions.
    FirstAngle = true;
    LastAngle = false;
}

void TContourIterationContourDirection::AddAngle(double aAngle) {
    if (Done) {
        return;
    }
    if (FirstAngle) {
        FirstAngle = false;
    } else {
        double d = aAngle - PreviousAngle;
        // Brings the turn into the range above -180 up to 180, so that passing the 0/360 seam is
        // not taken for a near full turn: from 350 to 10 the difference -340 becomes 20.
        if (d <= -180) {
            d += 360;
        } else if (d > 180) {
            d -= 360;
        }
        // For a full reversal the sign of the turn is arbitrary, and adding 180 either way could
        // tip the sum. The angle still becomes the reference for the next turn.
        if (std::abs(d) < kCuspReversalAngle) {
            ContourAngle += d;
        }
    }
    PreviousAngle = aAngle;
    // LastAngle has to be set before the final call; that angle is still added, and later ones are
    // ignored.
    if (LastAngle) {
        Done = true;
    }
}

void TContourIterationContourDirection::AddAngleComplete(double aAngle) {
    // Takes a finished turn, not a direction, so it skips the wrapping, the cusp test and the Done
    // check.
    ContourAngle += aAngle;
}

TContourIterationContourBase::TContourIterationContourBase(TBezierCurve aBezierCurve)
    : Contour(std::make_unique<TContour>(aBezierCurve)) {}

// Defined here, where TContour is a complete type, as unique_ptr needs in order to delete it.
TContourIterationContourBase::~TContourIterationContourBase() = default;

void TContourIterationExtremes::AddToExtremeList(const TCoordinatePoint& aPoint) {
    // Counts every call, so the number can be higher than that of the distinct points in the list.
    ++ExtremesCount;
    if (ExtremePoints != nullptr) {
        ExtremePoints->AddCoordinateUnique(aPoint);
    }
}

void TContourIterationExtremes::PerformAddToContour(const TCoordinatePoint& aPoint, bool OnCurve) {
    // Without PerformMethod the visitor only searches, and its own contour receives no points from
    // here.
    if (PerformMethod) {
        Contour->AddNewCoordinatePoint(aPoint, OnCurve, {});
    }
}

TContourSegment TContour::GetSegment(int32_t& aIndex) const {
    // The qm:: prefix is needed in these forwarders: inside the class the plain name finds the
    // member and hides the free function.
    return qm::GetSegment(*this, aIndex);
}

TContourSegment TContour::GetSegmentAt(int32_t aIndex) const {
    return qm::GetSegmentAt(*this, aIndex);
}

void TContour::IterateSegmentsRange(int32_t aFrom, int32_t aTo, const TContourGetSegmentProc& aCallback,
                                    void* Data) const {
    qm::IterateSegmentsRange(*this, aFrom, aTo, aCallback, Data);
}

void TContour::IterateSegments(const TContourGetSegmentProc& aCallback, void* Data) const {
    qm::IterateSegments(*this, aCallback, Data);
}

} // namespace qm
