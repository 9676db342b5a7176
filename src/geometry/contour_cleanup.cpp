/*
 * Finds and alters points of a glyph contour: redundant points on straight runs, flat bumps,
 * coincident controls, repeated on-curve points and missing curve extremes. Redundancy is decided
 * by walking from one on-curve point to the next, scanning the exact coordinates and, where
 * needed, the rounded ones; the removers then delete what CheckRedundantPoints has listed.
 * Extremes are found by replaying the contour's segments through a builder into a second contour,
 * which replaces the first only after the walk has ended and only if the caller asked for the
 * change. Indices wrap round the contour, so deletions go from the back, by identity, or without
 * advancing the index.
 */
#include "geometry/contour_cleanup.h"

#include "geometry/contour_segments.h"
#include "geometry/coordinate_list.h"
#include "geometry/curve_functions.h"
#include "geometry/outline_contours.h"
#include "geometry/plane_geometry.h"
#include "outline/layer_selection.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace qm {

namespace {

// A point this close to the line through the ends of a run lies on it, whatever the diagonal switches.
constexpr double kStraightRunMargin = 0.01;
// The doubling-back tests on rounded segments.
constexpr double kDoublingBackChordMargin = 0.5;
// The far end of the neighbouring line must lie closer than this to the line through the curve's
// end leg.
constexpr double kDoublingBackLineStartMargin = 0.2;
// Upper limit of the distance from that far end to the curve.
constexpr double kDoublingBackNearestLimit = 2;
// The nearest curve point must be further than this from the leg's line and also from the shared
// knot; otherwise the two shapes merely touch where they join.
constexpr double kDoublingBackNearestApart = 0.001;
// The on, off, on bump that RemoveCloseOnOffOn collapses, and the anchoring of its neighbours.
constexpr double kCloseBumpLeg = 6;
// The control must lie closer than this to the line through the two on-curve points.
constexpr double kCloseBumpFlat = 1;
// An on-curve neighbour that differs by no more than this in X or in Y from the bump's near end
// keeps the bump in place.
constexpr double kCloseBumpAnchor = 1;

// Result of one scan. StartIndex and EndIndex are on-curve points when the contour has one, and
// EndIndex is where the next scan starts, whether or not a run was found.
struct TStraightRunScan {
    bool Found = false;
    // Both ends have equal coordinates in the view that was scanned. The start then adds nothing
    // to the outline and is listed together with the points between.
    bool SameEnds = false;
    // The scan has reached the stop index z, or there is no on-curve point at all, so the caller's
    // walk is over.
    bool Done = false;
    int32_t StartIndex = 0;
    int32_t EndIndex = 0;
};

// Tolerances for points off the line. MaxOn and MaxOff count only while the matching switch is on;
// kStraightRunMargin applies in either case.
struct TStraightRunSettings {
    bool AllowOnCurveDiagonals = false;
    bool AllowOffCurveDiagonals = false;
    double MaxOn = 0;
    double MaxOff = 0;
    // Every coordinate is a whole number that rounds to itself: the rounded view is the exact one.
    bool RoundedIsExact = false;
};

// True when every coordinate is finite and rounds to an integer far inside the 32-bit range, so that
// rounding the contour's points (or the middle of two of them) cannot raise.
bool RoundsWithinIntegerRange(const TContour& aContour) {
    constexpr double kSafeRoundingLimit = 2147483000.0;
    for (int32_t k = 0; k < aContour.Count(); ++k) {
        const TCoordinatePoint& p = aContour.Items(k)->Coordinate;
        // The comparison is written as a negated "within", so a NaN coordinate, which fails any
        // comparison, also gives false.
        if (!(std::fabs(p.X) <= kSafeRoundingLimit && std::fabs(p.Y) <= kSafeRoundingLimit)) {
            return false;
        }
    }
    return true;
}

// True when Round gives back every coordinate of the contour unchanged, bit for bit (a negative zero
// would come back positive): whole numbers of the 32-bit range.
bool RoundsToItself(const TContour& aContour) {
    // The largest 32-bit integer. The bound is on the magnitude, so -2147483648 answers false too,
    // which merely makes the caller scan the rounded view as well.
    constexpr double kWholeNumberLimit = 2147483647.0;
    const auto whole = [](double v) {
        return std::isfinite(v) && v == std::trunc(v) && std::fabs(v) <= kWholeNumberLimit &&
               !(v == 0 && std::signbit(v));
    };
    for (int32_t k = 0; k < aContour.Count(); ++k) {
        const TCoordinatePoint& p = aContour.Items(k)->Coordinate;
        if (!whole(p.X) || !whole(p.Y)) {
            return false;
        }
    }
    return true;
}

// First on-curve point at or after aIndex, going round at most once. It may return aIndex's own
// point, so callers pass index + 1 to move on; the index is 64-bit so that this addition cannot
// overflow. Gives -1 for an empty contour or one made of controls alone.
int32_t NextOnCurveIndex(const TContour& aContour, int64_t aIndex) {
    const int32_t count = aContour.Count();
    if (count == 0) {
        return -1;
    }
    const int32_t start = aContour.RealIndex(aIndex);
    for (int32_t k = 0; k < count; ++k) {
        const int32_t c = (start + k) % count;
        if (aContour.Items(c)->OnCurve) {
            return c;
        }
    }
    return -1;
}

TCoordinatePoint CoordinateAtMaybeRounded(const TContour& aContour, int32_t aIndex, bool aRound) {
    const TCoordinatePoint p = aContour.Items(aIndex)->Coordinate;
    return aRound ? p.Round() : p;
}

// Tests the points strictly between s and e against the line through both ends. Two adjacent
// points have nothing between them and therefore always form a run, which later yields nothing to
// delete. Both indices must be in range, since the loop ends only by meeting e.
bool IsStraightRun(const TContour& aContour, int32_t s, int32_t e, bool aRound,
                   const TStraightRunSettings& aSet) {
    const int32_t count = aContour.Count();
    const TLineDouble line = LineDouble(CoordinateAtMaybeRounded(aContour, s, aRound),
                                        CoordinateAtMaybeRounded(aContour, e, aRound));
    for (int32_t c = (s + 1) % count; c != e; c = (c + 1) % count) {
        const double d =
            TIntersecting::DistancePointToLine(CoordinateAtMaybeRounded(aContour, c, aRound), line);
        if (d < kStraightRunMargin) {
            continue;
        }
        const bool on = aContour.Items(c)->OnCurve;
        if (on && aSet.AllowOnCurveDiagonals && d <= aSet.MaxOn) {
            continue;
        }
        if (!on && aSet.AllowOffCurveDiagonals && d <= aSet.MaxOff) {
            continue;
        }
        return false;
    }
    return true;
}

// Takes the on-curve point at or after a as the start and pushes the end forward while everything
// between stays on the line. z is the index where the whole walk ends; -1 matches no index and so
// never ends it.
TStraightRunScan ScanStraightRun(const TContour& aContour, int32_t a, int32_t z, bool aRound,
                                 const TStraightRunSettings& aSet) {
    TStraightRunScan r;
    r.StartIndex = a;
    r.EndIndex = a;
    const int32_t s = NextOnCurveIndex(aContour, a);
    if (s < 0) {
        r.Done = true;
        return r;
    }
    r.StartIndex = s;
    // Counted from a, not from s: if a is a control, both searches give the same point and the
    // scan returns with no run, its EndIndex on that point. This can happen only in the first scan
    // from index 0, as later scans start at an on-curve end.
    int32_t e = NextOnCurveIndex(aContour, static_cast<int64_t>(a) + 1);
    r.EndIndex = e;
    r.Done = e == z;
    if (s == e) {
        return r;
    }
    if (IsStraightRun(aContour, s, e, aRound, aSet)) {
        r.Found = true;
        // Every step moves e to a later on-curve point, so the walk meets s again within Count steps.
        for (;;) {
            // Keeps the last end that passed. For (0,0), (5,0), (10,0), (10,10) the ends 1 and 2
            // pass, but with end 3 the point (5,0) lies about 3.5 off the new diagonal, so the run
            // ends at 2 and the next one starts there.
            r.EndIndex = e;
            // Recorded while passing, because the run may extend beyond z before it breaks.
            if (e == z) {
                r.Done = true;
            }
            e = NextOnCurveIndex(aContour, static_cast<int64_t>(e) + 1);
            // Each longer run is tested afresh from s, since moving the end tilts the line and a
            // point accepted before may now lie too far away.
            if (e == s || !IsStraightRun(aContour, s, e, aRound, aSet)) {
                break;
            }
        }
    }
    r.SameEnds = TCoordinatePoint::IsEqual(CoordinateAtMaybeRounded(aContour, r.StartIndex, aRound),
                                           CoordinateAtMaybeRounded(aContour, r.EndIndex, aRound));
    return r;
}

// Steps from x to y going forward with wrap-around: with 8 points, from 6 to 1 is 8 - 6 + 1 = 3.
// Equal indices give 0.
int32_t StepsForward(const TContour& aContour, int32_t x, int32_t y) {
    return x <= y ? y - x : aContour.Count() - x + y;
}

// Exact coordinates first; the rounded view wins where it sees a run the exact one misses, or a longer
// run (or one that closes on itself) where the exact run's ends differ.
TStraightRunScan ScanExactThenRoundedRun(const TContour& aContour, int32_t a, int32_t z,
                                         const TStraightRunSettings& aSet) {
    const TStraightRunScan exact = ScanStraightRun(aContour, a, z, false, aSet);
    if (aSet.RoundedIsExact) {
        // Both views would scan the same points alike, and equal scans keep the exact one.
        return exact;
    }
    const TStraightRunScan rounded = ScanStraightRun(aContour, a, z, true, aSet);
    if (!exact.Found && rounded.Found) {
        return rounded;
    }
    if (exact.Found && rounded.Found && !exact.SameEnds &&
        (rounded.SameEnds || (exact.EndIndex != rounded.EndIndex &&
                              StepsForward(aContour, rounded.StartIndex, rounded.EndIndex) >=
                                  StepsForward(aContour, exact.StartIndex, exact.EndIndex)))) {
        return rounded;
    }
    return exact;
}

// Tells whether a straight neighbour runs back along the curve it joins. aFrom and aTo are the
// curve's end leg, aEnd is the shared knot, and aUseStart picks the line's far end: its start for
// the previous segment, its end for the next. If aQuad is null, aCubic must not be, as it is
// dereferenced without a test.
bool LineDoublesBack(const TContourSegment& aLine, bool aUseStart, const TCoordinatePoint& aFrom,
                     const TCoordinatePoint& aTo, const TCoordinatePoint& aEnd, const TBezierQuadratic* aQuad,
                     const TBezierCubic* aCubic) {
    if (aLine.SegmentType != TSegmentType::stLine ||
        TIntersecting::SamePointEx(aLine.fPoint1, aLine.fPoint2)) {
        return false;
    }
    const TCoordinatePoint probe = aUseStart ? aLine.fPoint1 : aLine.fPoint2;
    const TLineDouble line = LineDouble(aFrom, aTo);
    if (!(TIntersecting::DistancePointToLine(probe, line) < kDoublingBackLineStartMargin)) {
        return false;
    }
    // Being near the infinite line is not enough: the far end must also lie beside the leg itself,
    // give or take the margin. A line that continues smoothly into the curve has its far end on
    // the opposite side of the knot and normally drops out here.
    if (!TIntersecting::PointInRectMargin(TIntersecting::MakeBoundingBox(aFrom, aTo), probe,
                                          kDoublingBackChordMargin)) {
        return false;
    }
    bool found = false;
    double distance = 0;
    TCoordinatePoint nearest;
    if (aQuad != nullptr) {
        const auto r = TIntersecting::FindNearestPointOnBezier(*aQuad, probe, 0, 1, {});
        found = r.Found;
        distance = r.Distance;
        nearest = r.PointOnCurve;
    } else {
        const auto r = TIntersecting::FindNearestPointOnBezierCubic(*aCubic, probe, 0, 1, {});
        found = r.Found;
        distance = r.Distance;
        nearest = r.PointOnCurve;
    }
    // The curve must pass close to the far end and yet have left the leg's line there. A nearest
    // point at the knot itself says nothing about overlap and is excluded.
    return found && distance < kDoublingBackNearestLimit &&
           TIntersecting::DistancePointToLine(nearest, line) > kDoublingBackNearestApart &&
           TCoordinatePoint::DistanceTo(nearest, aEnd) > kDoublingBackNearestApart;
}

// A control on the chord's line but beyond one of its ends.
bool ControlBeyondChord(const TCoordinatePoint& aStart, const TCoordinatePoint& aControl,
                        const TCoordinatePoint& aEnd) {
    // With ends (0,0) and (10,0), a control at (15,0) is 15 from the start and 10.5 < 15, so it is
    // beyond. One at (10.3,0) is not, as 10.5 exceeds 10.3.
    const double chord = TCoordinatePoint::DistanceTo(aStart, aEnd);
    return TIntersecting::DistancePointToLine(aControl, LineDouble(aStart, aEnd)) <
               kDoublingBackChordMargin &&
           chord + kDoublingBackChordMargin < std::max(TCoordinatePoint::DistanceTo(aStart, aControl),
                                                       TCoordinatePoint::DistanceTo(aControl, aEnd));
}

// Works on rounded copies, so the contour keeps its coordinates. Controls are examined before
// knots, and the neighbouring lines are examined only if no control was reported.
void CheckSuspiciousCurve(const TContourSegment& aSegment,
                          TContourIterationCheckRedundantPointsCubic& aCheck) {
    TContourSegment s = aSegment;
    s.RoundAll();
    auto neighbour = [](TContourSegment n) {
        n.RoundAll();
        return n;
    };
    // A quadratic reports at most one point: its control, else its start, else its end.
    if (s.SegmentType == TSegmentType::stQuadratic) {
        const TBezierQuadratic q = s.ToBezierRecQuadratic();
        if (ControlBeyondChord(q.PointA, q.PointB, q.PointC)) {
            aCheck.SetSuspiciousPoint(s.OffsetFromFirstIndex(1));
        } else if (LineDoublesBack(neighbour(s.GetPrevSegment()), true, q.PointA, q.PointB, q.PointA, &q,
                                   nullptr)) {
            aCheck.SetSuspiciousPoint(s.FirstIndex);
        } else if (LineDoublesBack(neighbour(s.GetNextSegment()), false, q.PointB, q.PointC, q.PointC, &q,
                                   nullptr)) {
            aCheck.SetSuspiciousPoint(s.LastIndex);
        }
    } else if (s.SegmentType == TSegmentType::stCubic) {
        const TBezierCubic c = s.ToBezierRecCubic();
        // Each cubic control is measured against the chord from PointA to PointD, not against the
        // other control, so both can be reported for the same curve.
        const bool b = ControlBeyondChord(c.PointA, c.PointB, c.PointD);
        const bool cc = ControlBeyondChord(c.PointA, c.PointC, c.PointD);
        if (b) {
            aCheck.SetSuspiciousPoint(s.OffsetFromFirstIndex(1));
        }
        if (cc) {
            aCheck.SetSuspiciousPoint(s.OffsetFromFirstIndex(2));
        }
        if (b || cc) {
            return;
        }
        if (LineDoublesBack(neighbour(s.GetPrevSegment()), true, c.PointA, c.PointB, c.PointA, nullptr, &c)) {
            aCheck.SetSuspiciousPoint(s.FirstIndex);
        } else if (LineDoublesBack(neighbour(s.GetNextSegment()), false, c.PointC, c.PointD, c.PointD,
                                   nullptr, &c)) {
            aCheck.SetSuspiciousPoint(s.LastIndex);
        }
    }
}

// Compares whole units, not distance: 9.9 and 10.2 both round to 10 and count as the same.
// RoundToInt needs values that fit its integer range.
bool SameRoundedCoordinate(const TCoordinatePoint& a, const TCoordinatePoint& b) {
    return RoundToInt(a.X) == RoundToInt(b.X) && RoundToInt(a.Y) == RoundToInt(b.Y);
}

// ---------------------------------------------------------------------------------------------------
// Extremes

class TExtremeContourBuilder {
public:
    explicit TExtremeContourBuilder(TContourIterationExtremes& aVisitor) : fV(aVisitor) {}

    // Adds an on-curve point unless it repeats the implied end just added. The flag is cleared on
    // a skip, so one ImpliedEnd absorbs one copy at most.
    void On(const TCoordinatePoint& p) {
        // The start of a curve that begins at an implied midpoint which the piece before has just made
        // explicit: a second copy would be a zero-length line.
        if (fLastIsImpliedEnd && TCoordinatePoint::IsEqual(fLast, p)) {
            fLastIsImpliedEnd = false;
            return;
        }
        Add(p, true);
    }
    // The end of a curve's last piece at an implied midpoint, made explicit because the control before it
    // has moved.
    void ImpliedEnd(const TCoordinatePoint& p) {
        Add(p, true);
        // Must follow Add, which clears the flag.
        fLastIsImpliedEnd = true;
    }
    void Off(const TCoordinatePoint& p) { Add(p, false); }
    bool LastIsImpliedEnd() const { return fLastIsImpliedEnd; }

private:
    void Add(const TCoordinatePoint& p, bool aOnCurve) {
        fV.PerformAddToContour(p, aOnCurve);
        fLast = p;
        fLastIsImpliedEnd = false;
    }

    TContourIterationExtremes& fV;
    // Read only while fLastIsImpliedEnd is set, so its value before the first Add does not matter.
    TCoordinatePoint fLast;
    bool fLastIsImpliedEnd = false;
};

// Decides whether the implied midpoint that starts a quadratic is itself an extreme, which the
// curve's own extremes need not show. The previous segment must be quadratic too, because its
// control is needed.
bool ImpliedStartIsExtreme(const TContourSegment& s, TContourIterationExtremes& v) {
    TContourSegment q = s.GetPrevSegment();
    if (v.Round) {
        q.RoundAllIncludingVirtual();
    }
    if (q.SegmentType != TSegmentType::stQuadratic) {
        return false;
    }
    const TCoordinatePoint a = s.fPoint1;
    const TCoordinatePoint b = s.fPoint2;
    const TCoordinatePoint c = s.fPoint3;
    const TCoordinatePoint qc = q.fPoint2;
    const TCoordinatePoint qs = q.fPoint1;
    // Both controls share the rounded X of the joint, so the tangent there is vertical, and both
    // outer ends lie on the same side. With the joint at X 0 and the outer ends at 30 and 20, the
    // product 600 marks an extreme; with 30 and -20 it is -600 and the outline just passes
    // through.
    const bool inX = TIntersecting::SameRoundedValue(a.X, b.X) &&
                     TIntersecting::SameRoundedValue(a.X, qc.X) && (c.X - a.X) * (qs.X - a.X) > 0;
    const bool inY = TIntersecting::SameRoundedValue(a.Y, b.Y) &&
                     TIntersecting::SameRoundedValue(a.Y, qc.Y) && (c.Y - a.Y) * (qs.Y - a.Y) > 0;
    return inX || inY;
}

// The cut parameters of a curve: its extremes that count, then the end 1.
template <class PointAtFn>
std::vector<double> ExtremeCutParameters(const TExtremes& aExtremes, const TContourIterationExtremes& v,
                                         PointAtFn pointAt) {
    std::vector<double> cuts;
    for (int32_t k = 0; k < aExtremes.Count(); ++k) {
        const double t = aExtremes.Items(k);
        // Unless Local is set, an extreme inside the bounding box does not count and causes no
        // cut.
        if (!v.Local && TIntersecting::PointInRect(v.BoundingBox, pointAt(t))) {
            continue;
        }
        cuts.push_back(t);
    }
    // The closing 1 makes the pieces cover the whole curve; if every extreme was skipped, a single
    // piece from 0 to 1 remains.
    cuts.push_back(1);
    return cuts;
}

// Emits the start and controls of a quadratic, cut at its extremes. The end is normally left to
// the next segment, which starts there. With ends (0,0) and (20,0), control (10,20) and one cut at
// 0.5, it adds on (0,0), off (5,10), on (10,10), off (15,10).
void AddQuadraticWithExtremes(const TContourSegment& s, TContourIterationExtremes& v,
                              TExtremeContourBuilder& out) {
    const TCoordinatePoint A = s.fPoint1;
    const TCoordinatePoint B = s.fPoint2;
    const TCoordinatePoint C = s.fPoint3;
    const bool impliedStart = s.FirstPointVirtual();
    bool startIsExtreme = false;
    if ((v.Local || !TIntersecting::PointInRect(v.BoundingBox, A)) && impliedStart) {
        startIsExtreme = ImpliedStartIsExtreme(s, v);
        if (startIsExtreme) {
            v.AddToExtremeList(A);
        }
    }
    TExtremes extremes;
    TIntersecting::CalcExtremesQuadratic(extremes, TBezierQuadratic{A, B, C});
    if (extremes.Count() == 0) {
        // An implied start can stay implied here because this curve's control is unchanged. If the
        // previous curve was cut, its builder call has already made the point explicit.
        if (!impliedStart || startIsExtreme) {
            out.On(A);
        }
        out.Off(B);
        return;
    }
    const std::vector<double> cuts =
        ExtremeCutParameters(extremes, v, [&](double t) { return QuadraticPointAt(A, B, C, t); });
    double previous = 0;
    for (size_t k = 0; k < cuts.size(); ++k) {
        // Pieces follow one another, each starting at the parameter where the last one stopped, so
        // the cuts are consumed in list order.
        const TBezierQuadratic piece = SubQuadratic(A, B, C, previous, cuts[k]);
        previous = cuts[k];
        const TCoordinatePoint& e = piece.PointA;
        const TCoordinatePoint& f = piece.PointB;
        const TCoordinatePoint& g = piece.PointC;
        // A control equal to one end of its piece makes that piece a straight line, for which the
        // start alone is added. A piece whose three points coincide adds nothing.
        if (!TCoordinatePoint::IsEqual(e, f)) {
            out.On(e);
            if (TCoordinatePoint::IsEqual(f, g)) {
                continue;
            }
            out.Off(f);
            // Only cut points go to the extreme list, not the curve's own ends. A cut between two
            // curved pieces is handed over twice, as the end of one and the start of the next.
            if (!TCoordinatePoint::IsEqual(e, A)) {
                v.AddToExtremeList(e);
            }
            if (!TCoordinatePoint::IsEqual(g, C)) {
                v.AddToExtremeList(g);
            }
            // The implied end was the middle of the old control and the next one. With controls
            // (10,20) and (30,-20) that is (20,0), but after the cut the last control is (15,10)
            // and the middle would be (22.5,-5), so the point has to be written out.
            if (k + 1 == cuts.size() && s.LastPointVirtual()) {
                out.ImpliedEnd(g);
            }
        } else if (!TCoordinatePoint::IsEqual(f, g)) {
            out.On(e);
        }
    }
}

// Same scheme as for quadratics, but without implied points: the start is added even if the curve
// has no extreme, and the end is left to the next segment.
void AddCubicWithExtremes(const TContourSegment& s, TContourIterationExtremes& v,
                          TExtremeContourBuilder& out) {
    const TCoordinatePoint A = s.fPoint1;
    const TCoordinatePoint B = s.fPoint2;
    const TCoordinatePoint C = s.fPoint3;
    const TCoordinatePoint D = s.fPoint4;
    TExtremes extremes;
    TIntersecting::CalcExtremesCubic(extremes, A, B, C, D);
    if (extremes.Count() == 0) {
        out.On(A);
        out.Off(B);
        out.Off(C);
        return;
    }
    const std::vector<double> cuts =
        ExtremeCutParameters(extremes, v, [&](double t) { return CubicPointAt(A, B, C, D, t); });
    double previous = 0;
    for (double cut : cuts) {
        const TBezierCubic piece = SubCubic(A, B, C, D, previous, cut);
        previous = cut;
        const TCoordinatePoint& e = piece.PointA;
        const TCoordinatePoint& f = piece.PointB;
        const TCoordinatePoint& h = piece.PointC;
        const TCoordinatePoint& g = piece.PointD;
        const bool fIsE = TCoordinatePoint::IsEqual(f, e);
        const bool hIsE = TCoordinatePoint::IsEqual(h, e);
        // Both controls must coincide with the same end for the piece to be a line. With only one
        // of them there it is still a curve and keeps both controls.
        if (!fIsE || !hIsE) {
            out.On(e);
            if (TCoordinatePoint::IsEqual(f, g) && TCoordinatePoint::IsEqual(h, g)) {
                continue;
            }
            out.Off(f);
            out.Off(h);
            if (!TCoordinatePoint::IsEqual(e, A)) {
                v.AddToExtremeList(e);
            }
            if (!TCoordinatePoint::IsEqual(g, D)) {
                v.AddToExtremeList(g);
            }
        } else if (!TCoordinatePoint::IsEqual(f, g) || !TCoordinatePoint::IsEqual(h, g)) {
            out.On(e);
        }
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// Redundant points

bool CheckRedundantPoints(const TContour& aContour, int32_t TheContourIndex,
                          TPointSelection* aRedundantPoints, TPointSelection* aSuspiciousPoints,
                          bool AllowOnCurveDiagonals, bool AllowOffCurveDiagonals,
                          double TheMaximumRedundantOnCurvePointDistance,
                          double TheMaximumRedundantOffCurvePointDistance) {
    const int32_t count = aContour.Count();
    if (count < 3) {
        return false;
    }
    const TStraightRunSettings settings{AllowOnCurveDiagonals, AllowOffCurveDiagonals,
                                        TheMaximumRedundantOnCurvePointDistance,
                                        TheMaximumRedundantOffCurvePointDistance, RoundsToItself(aContour)};
    bool result = false;
    // This scan only finds where to begin. Index 0 may lie in the middle of a straight side: for
    // (5,0), (10,0), (10,10), (0,10), (0,0) the scan stops at index 1, the walk starts there, and
    // its last run, from 4 past 0 to 1, lists point 0. Starting at 0 would split that side in two.
    const TStraightRunScan first = ScanExactThenRoundedRun(aContour, 0, -1, settings);
    const int32_t z = first.EndIndex;
    int32_t a = z;
    // Each scan ends at a later on-curve point; the guard only bounds a walk that would not meet z.
    for (int64_t guard = 0; guard <= static_cast<int64_t>(count) + 1; ++guard) {
        const TStraightRunScan run = ScanExactThenRoundedRun(aContour, a, z, settings);
        if (run.Found && run.StartIndex != run.EndIndex) {
            for (int32_t c = run.StartIndex; c != run.EndIndex; c = (c + 1) % count) {
                // The start normally stays as a corner. Where two on-curve points coincide between
                // two curves they form a run of their own with equal ends: the first is listed and
                // the second stays. The run's end is never listed here, as it starts the next run.
                if (c == run.StartIndex && !run.SameEnds) {
                    continue;
                }
                // Set even if there is no list to fill, so a caller can pass null just to ask
                // whether anything is redundant.
                result = true;
                if (aRedundantPoints != nullptr) {
                    aRedundantPoints->AddSelection(TheContourIndex, c);
                }
            }
        }
        if (run.Done) {
            break;
        }
        a = run.EndIndex;
    }

    // The suspicious-point pass only reports into aSuspiciousPoints; without it, it matters only by the
    // range error of rounding a coordinate that no 32-bit integer holds, which finite coordinates well
    // inside that range cannot raise.
    if (aSuspiciousPoints == nullptr && RoundsWithinIntegerRange(aContour)) {
        return result;
    }
    TContourIterationCheckRedundantPointsCubic check;
    check.ContourIndex = TheContourIndex;
    check.SuspiciousPoints = aSuspiciousPoints;
    check.PointsRounded = true;
    check.AllowOnCurveDiagonals = AllowOnCurveDiagonals;
    check.AllowOffCurveDiagonals = AllowOffCurveDiagonals;
    check.TheMaximumRedundantOnCurvePointDistance = TheMaximumRedundantOnCurvePointDistance;
    check.TheMaximumRedundantOffCurvePointDistance = TheMaximumRedundantOffCurvePointDistance;
    IterateSegments(
        aContour,
        [](const TContourSegment& s, void* data, bool&) {
            CheckSuspiciousCurve(s, *static_cast<TContourIterationCheckRedundantPointsCubic*>(data));
        },
        &check);
    return result;
}

bool RemoveRedundantPoints(TContour& aContour, bool AllowOnCurveDiagonals, bool AllowOffCurveDiagonals,
                           double TheMaximumRedundantOnCurvePointDistance,
                           double TheMaximumRedundantOffCurvePointDistance) {
    TPointSelection found;
    const bool result = CheckRedundantPoints(aContour, 0, &found, nullptr, AllowOnCurveDiagonals,
                                             AllowOffCurveDiagonals, TheMaximumRedundantOnCurvePointDistance,
                                             TheMaximumRedundantOffCurvePointDistance);
    // Runs may wrap past index 0 and list high indices before low ones. Sorting and then deleting
    // from the back keeps the remaining indices valid: with 2 and 5 listed, deleting 2 first would
    // move point 5 to 4.
    found.SortByIndex();
    for (int32_t k = found.Count() - 1; k >= 0; --k) {
        // A contour whose points all coincide could otherwise lose every point; one is kept.
        if (aContour.Count() <= 1) {
            break;
        }
        aContour.Delete(found.Items(k).PointIndex);
    }
    return result;
}

bool DeleteRedundantPoints(TContour& aContour, double aMaximumRedundantOnCurvePointDistance,
                           double aMaximumRedundantOffCurvePointDistance) {
    TPointSelection found;
    // The -1 only labels the selection entries, whose PointIndex alone is read below. Both
    // diagonal switches are on, so the two distances always apply.
    const bool result =
        CheckRedundantPoints(aContour, -1, &found, nullptr, true, true, aMaximumRedundantOnCurvePointDistance,
                             aMaximumRedundantOffCurvePointDistance);
    found.SortByIndex();
    for (int32_t k = found.Count() - 1; k >= 0; --k) {
        if (aContour.Count() <= 1) {
            break;
        }
        aContour.Delete(found.Items(k).PointIndex);
    }
    return result;
}

void DeleteRedundantOnBetweenOffs(TContour& aContour) {
    if (aContour.Count() < 3) {
        return;
    }
    for (int32_t i = aContour.Count() - 1; i >= 0; --i) {
        // Deletions during the loop can bring the contour below three points, after which the
        // remaining steps do nothing.
        if (i >= aContour.Count() || aContour.Count() < 3) {
            continue;
        }
        // The window covers two points on either side and wraps, so each test sees the neighbours
        // left by earlier deletions. Going backwards, a deletion moves only points already
        // visited, or index 0's far neighbours, and no index is skipped.
        if (TIntersecting::IsRedundantOnBetweenOffs(*aContour.PointNear(i, -2), *aContour.PointNear(i, -1),
                                                    *aContour.PointNear(i, 0), *aContour.PointNear(i, 1),
                                                    *aContour.PointNear(i, 2))) {
            aContour.Delete(i);
        }
    }
}

void RemoveCloseOnOffOn(TContour& aContour) {
    int32_t i = 0;
    while (aContour.Count() >= 3 && i < aContour.Count()) {
        TTrueTypePoint* p = aContour.PointNear(i, 0);
        TTrueTypePoint* r = aContour.PointNear(i, 1);
        TTrueTypePoint* s = aContour.PointNear(i, 2);
        // In a contour of three points these wrap onto the bump itself: before is s and after is
        // p.
        const TTrueTypePoint* before = aContour.PointNear(i, -1);
        const TTrueTypePoint* after = aContour.PointNear(i, 3);
        // True if the neighbour and the bump's end form a nearly vertical or horizontal line, for
        // example (0.5,80) and (0,0). Moving that end to the middle would tilt the line, so the
        // bump is kept.
        auto anchors = [](const TTrueTypePoint* n, const TTrueTypePoint* end) {
            return n->OnCurve && (std::abs(n->Coordinate.X - end->Coordinate.X) <= kCloseBumpAnchor ||
                                  std::abs(n->Coordinate.Y - end->Coordinate.Y) <= kCloseBumpAnchor);
        };
        const bool bump = p->OnCurve && !r->OnCurve && s->OnCurve &&
                          TCoordinatePoint::DistanceTo(p->Coordinate, r->Coordinate) < kCloseBumpLeg &&
                          TCoordinatePoint::DistanceTo(r->Coordinate, s->Coordinate) < kCloseBumpLeg &&
                          TIntersecting::DistancePointToLine(
                              r->Coordinate, LineDouble(p->Coordinate, s->Coordinate)) < kCloseBumpFlat &&
                          !anchors(before, p) && !anchors(after, s);
        if (!bump) {
            ++i;
            continue;
        }
        // The points (0,0), (2,0.5), (4,0) become a single on-curve point at (2,0). The index
        // stays, so the merged point is tested again with its new neighbours; each merge removes
        // two points, which bounds the loop.
        p->Coordinate = MidPoint(p->Coordinate, s->Coordinate);
        // Removed by identity: at the wrap the positions after p shift once r has gone.
        aContour.Delete(aContour.IndexOf(r));
        aContour.Delete(aContour.IndexOf(s));
    }
}

// ---------------------------------------------------------------------------------------------------
// Duplicate knots

void CheckDuplicateKnots(const TContour& aContour, int32_t aElementIndex, TPointSelection& aDuplicateKnots) {
    const int32_t count = aContour.Count();
    if (aContour.BezierCurve() != TBezierCurve::bcQuadraticTTF || count <= 2) {
        return;
    }
    // The comparison point for index 0 is the last point of the contour.
    const TTrueTypePoint* p = aContour.Items(count - 1);
    for (int32_t k = 0; k < count; ++k) {
        const TTrueTypePoint* c = aContour.Items(k);
        const TTrueTypePoint* n = aContour.Items((k + 1) % count);
        bool reported = false;
        if (!c->OnCurve && (!p->OnCurve || !n->OnCurve)) {
            const bool nearN = SameRoundedCoordinate(c->Coordinate, n->Coordinate);
            const bool nearP = SameRoundedCoordinate(c->Coordinate, p->Coordinate);
            // A control is listed if it coincides with either neighbour while at least one
            // neighbour, not necessarily the coinciding one, is a control too.
            reported = (!n->OnCurve && (nearN || nearP)) || (!p->OnCurve && (nearP || nearN));
        }
        if (reported) {
            aDuplicateKnots.AddSelection(aElementIndex, k);
        } else {
            // A listed point does not become the previous point, so a coinciding pair is listed
            // once. For on (0,0), off (10,10), off (10,10), on (20,0) the first control is listed;
            // the second is then compared with the on-curve points around it and passes.
            p = c;
        }
    }
}

// Turns controls that coincide with a neighbour into on-curve points. In a quadratic outline a
// control lying on its curve's end makes that curve a straight line, so the replacements spell out
// the line's ends instead. c is the point examined; p and n are its neighbours.
bool FixDuplicateKnots(TContour& aContour) {
    if (aContour.BezierCurve() == TBezierCurve::bcCubicCFF || aContour.Count() < 3) {
        return false;
    }
    bool result = false;
    for (int32_t i = aContour.Count() - 1; i >= 0; --i) {
        TTrueTypePoint* p = aContour.PointNear(i, -2);
        TTrueTypePoint* c = aContour.PointNear(i, -1);
        TTrueTypePoint* n = aContour.PointNear(i, 0);
        if (c->OnCurve) {
            continue;
        }
        const bool nNearC = SameRoundedCoordinate(n->Coordinate, c->Coordinate);
        const bool pNearC = SameRoundedCoordinate(p->Coordinate, c->Coordinate);
        // The middle is where an implied on-curve point lay, since c coincides with p or n at each
        // call.
        auto moveToMiddle = [&]() {
            c->Coordinate = MidPoint(p->Coordinate, n->Coordinate);
            c->OnCurve = true;
        };
        if (p->OnCurve && !n->OnCurve && nNearC) {
            c->OnCurve = true;
        } else if (!p->OnCurve && !n->OnCurve && nNearC) {
            // Comes before moveToMiddle, which overwrites c. With controls p (0,0), c (10,10) and
            // n (10,10), a new on-curve point takes (10,10) and c becomes the on-curve point
            // (5,5).
            aContour.InsertNewOnCurveCoordinatePoint(i, c->Coordinate);
            moveToMiddle();
        } else if (!p->OnCurve && pNearC && n->OnCurve) {
            c->OnCurve = true;
        } else if (!p->OnCurve && pNearC && !n->OnCurve) {
            // The mirror case: the new point goes in at c's own index, ahead of c, because the
            // line now runs from the old position of c to the middle.
            aContour.InsertNewOnCurveCoordinatePoint(aContour.RealIndex(static_cast<int64_t>(i) - 1),
                                                     c->Coordinate);
            moveToMiddle();
        } else if (!p->OnCurve && n->OnCurve && nNearC) {
            moveToMiddle();
        } else if (p->OnCurve && pNearC && !n->OnCurve) {
            moveToMiddle();
        } else {
            // Reached if c coincides with neither neighbour or if both neighbours are on the
            // curve; a lone control between two knots is left alone.
            continue;
        }
        result = true;
    }
    return result;
}

// ---------------------------------------------------------------------------------------------------
// Equal on-curve points

bool EqualCoordinates(const TContour& aContour, TCoordinateList* TheIntersectingPoints) {
    const int32_t count = aContour.Count();
    if (count <= 3) {
        return false;
    }
    // Grouped by rounded coordinates, so that a long contour is not compared pair by pair.
    struct Key {
        int32_t X;
        int32_t Y;
        int32_t Index;
    };
    std::vector<Key> keys;
    for (int32_t k = 0; k < count; ++k) {
        const TTrueTypePoint* pt = aContour.Items(k);
        if (pt->OnCurve) {
            keys.push_back({RoundToInt(pt->Coordinate.X), RoundToInt(pt->Coordinate.Y), k});
        }
    }
    // The index is the last sort key, so within a group the indices ascend and the group's last
    // entry is the highest.
    std::sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) {
        return a.X != b.X ? a.X < b.X : a.Y != b.Y ? a.Y < b.Y : a.Index < b.Index;
    });
    std::vector<int32_t> found;
    for (size_t g = 0; g < keys.size();) {
        size_t end = g;
        while (end < keys.size() && keys[end].X == keys[g].X && keys[end].Y == keys[g].Y) {
            ++end;
        }
        const int32_t last = keys[end - 1].Index;
        for (size_t k = g; k < end; ++k) {
            const int32_t i = keys[k].Index;
            bool pair = false;
            if (i != 0) {
                // Testing the highest index is enough: if any later point of the group is at least
                // two steps on, the highest is. Points 1 and 4 count, while 2 and 3 are neighbours
                // and do not.
                pair = last >= i + 2;
            } else {
                for (size_t m = k + 1; m < end && !pair; ++m) {
                    // Point 0 also neighbours the last point through the wrap, so that index has
                    // to be ruled out and the group's highest entry alone cannot decide. Of 6
                    // points, 0 and 5 do not count but 0 and 3 do.
                    pair = keys[m].Index >= 2 && keys[m].Index != count - 1;
                }
            }
            if (pair) {
                found.push_back(i);
            }
        }
        g = end;
    }
    // Groups come in coordinate order; sorting restores contour order before the points are added
    // to the list.
    std::sort(found.begin(), found.end());
    if (TheIntersectingPoints != nullptr) {
        for (int32_t i : found) {
            TheIntersectingPoints->AddCoordinateUnique(aContour.Items(i)->Coordinate);
        }
    }
    return !found.empty();
}

// ---------------------------------------------------------------------------------------------------
// Extreme points

bool NoCurveExtremesToInsert(const TContour& aContour) {
    // Quadratic contours go through the walk because an implied start can be an extreme even if no
    // curve has one of its own.
    if (aContour.BezierCurve() == TBezierCurve::bcQuadraticTTF) {
        return false;
    }
    // Every run of on-, off-, off- and on-curve point, wrapping as the segment reader does: the curves
    // the walk below meets are among them, so asking more of them can only answer false more often.
    const int32_t count = aContour.Count();
    for (int32_t i = 0; i < count; ++i) {
        const TTrueTypePoint& p1 = *aContour.Items(i);
        if (!p1.OnCurve) {
            continue;
        }
        const TTrueTypePoint& p2 = *aContour.RealPoint(static_cast<int64_t>(i) + 1);
        const TTrueTypePoint& p3 = *aContour.RealPoint(static_cast<int64_t>(i) + 2);
        const TTrueTypePoint& p4 = *aContour.RealPoint(static_cast<int64_t>(i) + 3);
        if (p2.OnCurve || p3.OnCurve || !p4.OnCurve) {
            continue;
        }
        TExtremes extremes;
        TIntersecting::CalcExtremesCubic(extremes, p1.Coordinate, p2.Coordinate, p3.Coordinate,
                                         p4.Coordinate);
        if (extremes.Count() != 0) {
            return false;
        }
    }
    return true;
}

// Returns whether an extreme was recorded. With PerformMethod false the contour stays as it is and
// the call only reports, filling TheIntersectingPoints if given.
bool InsertOnCurveExtremePoints(TContour& aContour, bool PerformMethod,
                                TCoordinateList* TheIntersectingPoints, bool Local, bool aRound,
                                const TDoubleRect& TheVisualGlyphBoundingBox) {
    if (aContour.Count() == 0) {
        return false;
    }
    // Without a curve extreme the walk would only build a copy of the contour and throw it away: lines
    // and points add no extreme, and a curve without one adds its own points alone.
    if (NoCurveExtremesToInsert(aContour)) {
        return false;
    }
    TContourIterationExtremes v(aContour.BezierCurve());
    v.Contour->SetClosed(aContour.Closed());
    v.PerformMethod = PerformMethod;
    v.ExtremePoints = TheIntersectingPoints;
    v.Local = Local;
    v.Round = aRound;
    v.BoundingBox = TheVisualGlyphBoundingBox;
    TExtremeContourBuilder out(v);
    bool haveLast = false;
    TContourSegment lastSegment;
    IterateSegments(
        aContour,
        [&](const TContourSegment& s, void*, bool&) {
            switch (s.SegmentType) {
            case TSegmentType::stPoint:
            case TSegmentType::stLine:
                out.On(s.fPoint1);
                break;
            case TSegmentType::stQuadratic:
                AddQuadraticWithExtremes(s, v, out);
                break;
            case TSegmentType::stCubic:
                AddCubicWithExtremes(s, v, out);
                break;
            default:
                break;
            }
            haveLast = true;
            // Kept for the step after the walk, which needs the end of the last segment of an open
            // contour.
            lastSegment = s;
        },
        nullptr);
    // The walk does not report an open contour's closing segment, so its last point is nobody's start.
    if (!aContour.Closed() && aContour.Count() > 1 && haveLast && !lastSegment.LastPointVirtual()) {
        out.On(lastSegment.LastPoint());
    }
    // Leaves the contour untouched even if the walk built a copy, so curves are not rewritten
    // without need.
    if (v.ExtremesCount == 0) {
        return false;
    }
    if (PerformMethod) {
        TContour& built = *v.Contour;
        // The last piece may end on the implied midpoint that the first segment already made explicit.
        if (aContour.Closed() && out.LastIsImpliedEnd() && built.Count() > 1 && built.First()->OnCurve &&
            TCoordinatePoint::IsEqual(built.First()->Coordinate, built.Last()->Coordinate)) {
            built.Delete(built.Count() - 1);
        }
        // Done after the walk, because the segments read aContour while the new contour is being
        // built.
        aContour.AssignTakingPoints(built);
    }
    return true;
}

} // namespace qm
