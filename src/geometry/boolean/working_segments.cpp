// The segment cut of working contours and the segment record.

#include "geometry/boolean/working_contours.h"

#include "rtl/lists.h"

namespace qm {

// Reads up to four consecutive points cyclically and picks the segment type from their on-curve
// pattern. aIndex is advanced but not wrapped, which lets a walk recognise its end by comparing it
// with the count.
TContourMSISegment TContourMSI::GetSegment(int32_t& aIndex) {
    const int32_t count = Count();
    if (count == 0) {
        RaiseListIndexError(aIndex, 0);
    }
    TContourMSISegment s;
    s.Source = this;
    if (count == 1) {
        s.SegmentType = TSegmentType::stPoint;
        s.fPoint1 = Items(0)->Coordinate;
        s.PointMSIFirst = Items(0);
        ++aIndex;
        return s;
    }

    // Widened so that adding up to 3 cannot overflow. With few points the indices wrap onto each
    // other: for an on-curve and an off-curve point, i2 is i0 again, giving a quadratic piece that
    // returns to its start.
    const int64_t i = aIndex;
    const int32_t i0 = RealIndex(i);
    const int32_t i1 = RealIndex(i + 1);
    const int32_t i2 = RealIndex(i + 2);
    const int32_t i3 = RealIndex(i + 3);
    TTrueTypePointMSI* p0 = Items(i0);
    TTrueTypePointMSI* p1 = Items(i1);
    TTrueTypePointMSI* p2 = Items(i2);
    TTrueTypePointMSI* p3 = Items(i3);
    const bool quadratic = fBezierCurve == TBezierCurve::bcQuadraticTTF;

    s.FirstIndex = i0;
    int32_t advance = 1;
    if (p0->OnCurve && p1->OnCurve) {
        s.SegmentType = TSegmentType::stLine;
        s.fPoint1 = p0->Coordinate;
        s.fPoint2 = p1->Coordinate;
        s.LastIndex = i1;
        s.PointMSIFirst = p0;
        s.PointMSILast = p1;
    } else if (quadratic && !p1->OnCurve) {
        // A quadratic piece through P1; either end may be the implied middle of two off-curve points.
        s.SegmentType = TSegmentType::stQuadratic;
        s.fPoint2 = p1->Coordinate;
        if (p0->OnCurve) {
            s.fPoint1 = p0->Coordinate;
            s.PointMSIFirst = p0;
        } else {
            s.fPoint1 = MidPoint(p0->Coordinate, p1->Coordinate);
            s.VirtualPoints.Include(TVirtualPoint::vpFirst);
        }
        if (p2->OnCurve) {
            s.fPoint3 = p2->Coordinate;
            s.LastIndex = i2;
            s.PointMSILast = p2;
            advance = 2;
        } else {
            s.fPoint3 = MidPoint(p1->Coordinate, p2->Coordinate);
            s.VirtualPoints.Include(TVirtualPoint::vpLast);
            // No point object lies at this end, so the index names the control point. advance
            // stays 1, and the next cut starts from that same off-curve point. With off-curve
            // (0,0), (10,0), (10,10) this piece runs from (5,0) to (10,5), and the next one starts
            // at (10,5).
            s.LastIndex = i1;
        }
    } else if (!quadratic && p0->OnCurve && !p1->OnCurve && !p2->OnCurve && p3->OnCurve) {
        s.SegmentType = TSegmentType::stCubic;
        s.fPoint1 = p0->Coordinate;
        s.fPoint2 = p1->Coordinate;
        s.fPoint3 = p2->Coordinate;
        s.fPoint4 = p3->Coordinate;
        // In a contour of exactly three points, on, off, off, i3 wraps to i0 and the curve closes
        // on its own start.
        s.LastIndex = i3;
        s.PointMSIFirst = p0;
        s.PointMSILast = p3;
        advance = 3;
    } else {
        // Reached when the index falls inside a curve, such as a quadratic off-curve point
        // followed by an on-curve one. Advancing by 1 still lets a walk move on.
        s.SegmentType = TSegmentType::stUndefined;
        s.LastIndex = 0;
        s.PointMSIFirst = p0->OnCurve ? p0 : nullptr;
    }
    aIndex += advance;
    return s;
}

TContourMSISegment TContourMSI::GetSegmentAt(int32_t aIndex) {
    int32_t i = aIndex < 0 ? Count() + aIndex : aIndex;
    return GetSegment(i);
}

void TContourMSI::IterateSegments(const TContourMSIGetSegmentProc& aCallback, void* Data) {
    bool stop = false;
    int32_t i = 0;
    // The count is read afresh at every step: callbacks may split the segment they are given.
    while (i <= Count() - 1 && !stop) {
        // GetSegment moves i forward. A contour off, on, on loses nothing by the skipped cut at
        // index 0: index 1 gives the line, and index 2 gives the curve that wraps through point 0.
        const TContourMSISegment s = GetSegment(i);
        if (s.SegmentType != TSegmentType::stUndefined) {
            aCallback(s, Data, stop);
        }
    }
}

// ---------------------------------------------------------------------------------------------------
// TContourMSISegment

bool TContourMSISegment::PointIsFirst(const TCoordinatePoint& aPoint) const {
    return TCoordinatePoint::IsEqual(aPoint, fPoint1);
}

bool TContourMSISegment::PointIsLast(const TCoordinatePoint& aPoint) const {
    return TCoordinatePoint::IsEqual(aPoint, LastPoint());
}

TContourMSISegment TContourMSISegment::GetNextSegment() const {
    if (Source == nullptr) {
        return {};
    }
    // One step suffices after a line, and after a quadratic piece ending between two off-curve
    // points. After on, off, on it lands on the control point, whose cut is undefined, and the
    // second try one further finds the end point.
    const int32_t step = SegmentType == TSegmentType::stCubic ? 3 : 1;
    TContourMSISegment next = Source->GetSegmentAt(FirstIndex + step);
    if (next.SegmentType == TSegmentType::stUndefined) {
        next = Source->GetSegmentAt(FirstIndex + step + 1);
    }
    return next;
}

TContourMSISegment TContourMSISegment::GetPrevSegment() const {
    if (Source == nullptr) {
        return {};
    }
    TContourMSISegment prev;
    // The distance depends on the previous segment: 1 back for a line, 2 for a quadratic on, off,
    // on, and 3 for a cubic, with undefined cuts in between. If all three are undefined, the last
    // of them is returned.
    for (int32_t back = 1; back <= 3; ++back) {
        prev = Source->GetSegmentAt(FirstIndex - back);
        if (prev.SegmentType != TSegmentType::stUndefined) {
            break;
        }
    }
    return prev;
}

TLineDouble TContourMSISegment::ToLine() const {
    // The type is not checked: for a curve, fPoint2 is a control point, so the result is not the
    // chord.
    return LineDouble(fPoint1, fPoint2);
}

TBezierQuadratic TContourMSISegment::ToBezierRecQuadratic() const {
    // A line cut fills only the first two points, so fPoint3 has no meaning without this check.
    if (SegmentType != TSegmentType::stQuadratic) {
        RaiseMSIError(SMSIWrongBezierType);
    }
    return TBezierQuadratic{fPoint1, fPoint2, fPoint3};
}

TBezierCubic TContourMSISegment::ToBezierRecCubic() const {
    // fPoint4 is filled by the cubic cut alone.
    if (SegmentType != TSegmentType::stCubic) {
        RaiseMSIError(SMSIWrongBezierType);
    }
    return TBezierCubic{fPoint1, fPoint2, fPoint3, fPoint4};
}

} // namespace qm
