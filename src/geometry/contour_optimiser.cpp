/*
 * Reduces the number of points in a contour by cutting it into runs of copied points, simplifying
 * each run and writing the runs back. OptimizeOutline takes the quadratic or the cubic path; both
 * prepare the contour, then walk it cyclically and fill Segments, whose last entry is the run
 * still being filled. Neighbouring runs share one point. FinishRuns has to follow the walk,
 * because it settles the run left open there, and has to precede RebuildContour, which simplifies
 * the runs and drops each shared end point. DeleteRedundantPoints then works on the contour
 * itself, whether or not runs were made.
 */
#include "geometry/contour_optimiser.h"

#include "fontdata/records/font_data_types.h"
#include "foundation/performance_manager.h"
#include "geometry/contour_cleanup.h"
#include "geometry/contour_editing.h"
#include "geometry/contour_measures.h"
#include "geometry/contour_point_deletion.h"
#include "geometry/curve_functions.h"
#include "geometry/outline_contours.h"
#include "geometry/plane_geometry.h"
#include "rtl/exceptions.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace qm {

namespace {

// OptimizeSegment clamps to this range, so a Tolerance of 0 still joins pieces with an error up to
// about 0.25. The short-line step in OptimizeQuadratic uses the unclamped value and does nothing
// at 0.
constexpr double kMinOptimiseTolerance = 0.25;
constexpr double kMaxOptimiseTolerance = 500;
// A control this close to the middle of its chord hardly bends the piece.
constexpr double kFlatControlDistance = 0.75;
// Cubic runs end where the outline turns by more than this many degrees.
constexpr double kCubicRunCornerAngle = 10;

// Q lies beyond both A and B in x or in y.
bool LiesBeyondBoth(const TTrueTypePoint& Q, const TTrueTypePoint& A, const TTrueTypePoint& B) {
    const TCoordinatePoint& q = Q.Coordinate;
    const TCoordinatePoint& a = A.Coordinate;
    const TCoordinatePoint& b = B.Coordinate;
    // The comparisons are strict, so a tie does not count: (50, 80) lies beyond (0, 0) and (100,
    // 0) in y, but (10, 5) does not lie beyond (0, 0) and (10, 10). Run cutting and joining both
    // use this to keep extreme points from being merged away.
    return (q.X > a.X && q.X > b.X) || (q.X < a.X && q.X < b.X) || (q.Y > a.Y && q.Y > b.Y) ||
           (q.Y < a.Y && q.Y < b.Y);
}

// Has to run before the first edit, so that a throw leaves the contour as it was.
void CheckOptimisedCoordinatesFinite(const TContour& aContour) {
    for (const TTrueTypePoint* point : aContour) {
        if (!std::isfinite(point->Coordinate.X) || !std::isfinite(point->Coordinate.Y)) {
            throw EArgumentException(u"A contour point has a coordinate that is not finite");
        }
    }
}

// Every run of controls between two on-curve points holds exactly two: the run walk steps from one
// on-curve point to the next by three and would otherwise lap the start and copy points twice.
bool HasRegularCubicPattern(const TContour& aContour) {
    const int32_t count = aContour.Count();
    int32_t firstOn = -1;
    for (int32_t i = 0; i < count && firstOn < 0; ++i) {
        if (aContour.Items(i)->OnCurve) {
            firstOn = i;
        }
    }
    // Without an on-curve point there is no place for a run to start.
    if (firstOn < 0) {
        return false;
    }
    int32_t controls = 0;
    // Going up to k = count returns to firstOn itself, so the controls across the contour's end
    // are checked too. On, off, off, on, off reaches the start again with one control pending and
    // is rejected.
    for (int32_t k = 1; k <= count; ++k) {
        if (!aContour.RealPoint(static_cast<int64_t>(firstOn) + k)->OnCurve) {
            ++controls;
        } else {
            // No controls means a line, which the run walk handles as a run of its own.
            if (controls != 0 && controls != 2) {
                return false;
            }
            controls = 0;
        }
    }
    return true;
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// TOutlineSegment

TOutlineSegment::TOutlineSegment(TBezierCurve aBezierCurve) : fBezierCurve(aBezierCurve), Points(true) {}

// Defined here because the header only forward-declares TTrueTypePoint, and destroying the owned
// points needs the complete type.
TOutlineSegment::~TOutlineSegment() = default;

void TOutlineSegment::AddPoint(const TTrueTypePoint& aPoint) {
    auto copy = std::make_unique<TTrueTypePoint>();
    copy->Assign(aPoint);
    Points.Add(std::move(copy));
}

void TOutlineSegment::AddFirst() {
    if (!IsEmpty()) {
        AddPoint(*Points.Items(0));
    }
}

void TOutlineSegment::AddSegment(const TOutlineSegment& aSegment) {
    // The count is read once, so appending a run to itself doubles it instead of looping without
    // end.
    const int32_t count = aSegment.Points.Count();
    for (int32_t i = 0; i < count; ++i) {
        AddPoint(*aSegment.Points.Items(i));
    }
}

void TOutlineSegment::Assign(const TOutlineSegment& aOutlineSegment) {
    // Without this test, Clear would empty the source before it is copied.
    if (&aOutlineSegment == this) {
        return;
    }
    Points.Clear();
    AddSegment(aOutlineSegment);
}

void TOutlineSegment::AddToContour(TContour& aContour) const {
    // The runs A B C and C D A give the contour A B C D. An empty run or one with a single point
    // adds nothing.
    for (int32_t i = 0; i + 1 < Points.Count(); ++i) {
        aContour.AddCopy(*Points.Items(i));
    }
}

// Cyclic access: in C++ the remainder of a negative index is negative or zero, so the count is
// added before the second remainder; with 5 points, -1 becomes 4. The run must not be empty, as
// the count is the divisor.
TTrueTypePoint& TOutlineSegment::PointAt(int64_t aIndex) const {
    const int64_t count = Points.Count();
    return *Points.Items(static_cast<int32_t>(((aIndex % count) + count) % count));
}

void TOutlineSegment::OptimizeSegment(double aTolerance) {
    const TPerformanceTimerScope timer(u"OptimizeSegment");
    if (Points.Count() < 5) {
        return;
    }
    const double tolerance = std::clamp(aTolerance, kMinOptimiseTolerance, kMaxOptimiseTolerance);
    // Joining is greedy, so its result depends on the direction. The first pass runs over a
    // reversed copy; if it joined something, a second pass runs in contour order with half the
    // tolerance, for example 2 and then 1.
    TOutlineSegment reversed(fBezierCurve);
    for (int32_t i = Points.Count() - 1; i >= 0; --i) {
        reversed.AddPoint(*Points.Items(i));
    }
    const bool joined = reversed.Join(0, tolerance);
    // Restores contour order even when nothing was joined, because Assign may still take over this
    // copy after Cleanup.
    reversed.Points.Reverse();
    if (joined) {
        reversed.Join(1, tolerance / 2);
    }
    reversed.Cleanup();
    Cleanup();
    // This run itself is only cleaned up, not joined, so on equal counts its own curves are kept
    // rather than the approximated ones.
    if (reversed.Points.Count() < Points.Count()) {
        Assign(reversed);
    }
}

bool TOutlineSegment::Join(int32_t aMode, double aTolerance) {
    (void)aMode;
    return fBezierCurve == TBezierCurve::bcCubicCFF ? JoinCubic(aTolerance) : JoinQuadratic(aTolerance);
}

bool TOutlineSegment::JoinQuadratic(double aTolerance) {
    if (Points.Count() < 5) {
        return false;
    }
    bool result = false;
    // Windows stay inside the run: its first and last points are shared with the neighbouring runs.
    for (int32_t i = 0; i + 4 < Points.Count(); ++i) {
        TTrueTypePoint& p0 = *Points.Items(i);
        TTrueTypePoint& p1 = *Points.Items(i + 1);
        TTrueTypePoint& p2 = *Points.Items(i + 2);
        TTrueTypePoint& p3 = *Points.Items(i + 3);
        TTrueTypePoint& p4 = *Points.Items(i + 4);
        // The extreme test is repeated here although the runs were cut by it: after joins, p0 and
        // p4 can be different neighbours of p2 than the ones compared during the walk. An
        // inflection is excluded because a single quadratic piece cannot bend both ways.
        if (!(p0.OnCurve && !p1.OnCurve && p2.OnCurve && !p3.OnCurve && p4.OnCurve) ||
            LiesBeyondBoth(p2, p0, p4) ||
            TIntersecting::IsInflection(p0.Coordinate, p1.Coordinate, p2.Coordinate, p3.Coordinate,
                                        p4.Coordinate)) {
            continue;
        }
        const TQuadraticJoinResult join = JoinQuadraticSegmentsChecked(
            p0.Coordinate, p1.Coordinate, p2.Coordinate, p3.Coordinate, p4.Coordinate, true);
        if (join.Valid && join.Score < aTolerance) {
            // Five points become three: p0, the new control and p4. The higher index goes first so
            // that i + 2 still names p2. The loop then moves on, so a joined piece is not the
            // first half of another join in this pass.
            p1.Coordinate = join.Control;
            Points.Delete(i + 3);
            Points.Delete(i + 2);
            result = true;
        }
    }
    return result;
}

bool TOutlineSegment::JoinCubic(double aTolerance) {
    if (Points.Count() < 7) {
        return false;
    }
    bool result = false;
    int32_t i = 0;
    while (i + 6 < Points.Count()) {
        TTrueTypePoint* p[7];
        for (int32_t k = 0; k < 7; ++k) {
            p[k] = Points.Items(i + k);
        }
        const bool pattern = p[0]->OnCurve && !p[1]->OnCurve && !p[2]->OnCurve && p[3]->OnCurve &&
                             !p[4]->OnCurve && !p[5]->OnCurve && p[6]->OnCurve;
        if (pattern && !LiesBeyondBoth(*p[3], *p[0], *p[6])) {
            const TCubicJoinResult join =
                JoinCubicSegments(p[0]->Coordinate, p[1]->Coordinate, p[2]->Coordinate, p[3]->Coordinate,
                                  p[4]->Coordinate, p[5]->Coordinate, p[6]->Coordinate, false, aTolerance);
            // Seven points become four, with p1 and p2 reused as the new controls. Deleting from
            // the highest index down keeps the remaining indices valid, and p6 ends up at i + 3.
            if (join.Valid && join.Error <= aTolerance) {
                p[1]->Coordinate = join.C1;
                p[2]->Coordinate = join.C2;
                p[1]->MarkReal();
                p[2]->MarkReal();
                Points.Delete(i + 5);
                Points.Delete(i + 4);
                Points.Delete(i + 3);
                result = true;
                // The new piece may join again with the next one.
                continue;
            }
        }
        // Windows that do not start on an on-curve point fail the pattern test, so stepping by one
        // is enough to find the next piece.
        ++i;
    }
    return result;
}

void TOutlineSegment::Cleanup() {
    if (fBezierCurve != TBezierCurve::bcQuadraticTTF) {
        return;
    }
    if (Points.Count() > 2) {
        // Turns nearly flat curves into lines. Between (0, 0) and (100, 0), a control at (50, 0.5)
        // is 0.5 from the middle and goes, while (20, 0) is 30 away and stays although it lies on
        // the chord. Walking backwards keeps the indices still to be visited valid, and the run's
        // first and last points are not candidates.
        for (int32_t n = Points.Count() - 2; n >= 1; --n) {
            const TTrueTypePoint& p = *Points.Items(n - 1);
            const TTrueTypePoint& q = *Points.Items(n);
            const TTrueTypePoint& r = *Points.Items(n + 1);
            if (p.OnCurve && !q.OnCurve && r.OnCurve &&
                TIntersecting::DistanceBetweenPoints(q.Coordinate, MidPoint(p.Coordinate, r.Coordinate)) <
                    kFlatControlDistance) {
                Points.Delete(n);
            }
        }
    }
    if (Points.Count() >= 3) {
        for (int32_t n = Points.Count() - 2; n >= 1; --n) {
            // At n = 1 the index n - 2 is -1, and at the other end n + 2 equals the count, hence
            // the cyclic PointAt.
            if (TIntersecting::IsRedundantOnBetweenOffs(PointAt(n - 2), PointAt(n - 1), PointAt(n),
                                                        PointAt(n + 1), PointAt(n + 2))) {
                Points.Delete(n);
            }
        }
    }
}

// ---------------------------------------------------------------------------------------------------
// TOutlineOptimizer

TOutlineOptimizer::TOutlineOptimizer() : Segments(true) {}

TOutlineOptimizer::~TOutlineOptimizer() = default;

void TOutlineOptimizer::OptimizeOutline(TContour& aContour) {
    if (aContour.Count() < 2) {
        return;
    }
    CheckOptimisedCoordinatesFinite(aContour);
    Segments.Clear();
    if (aContour.BezierCurve() == TBezierCurve::bcCubicCFF) {
        OptimizeCubic(aContour);
    } else {
        OptimizeQuadratic(aContour);
    }
}

void TOutlineOptimizer::FinishRuns(const TContour& aContour) {
    (void)aContour;
    TOutlineSegment* open = Segments.Last();
    // No run was closed during the walk, so the whole contour is one run; repeating its first
    // point includes the closing piece, and AddToContour later drops that copy.
    if (Segments.Count() == 1) {
        open->AddFirst();
        return;
    }
    // With runs A B C, C D E and the open run E F, the open run becomes E F A B C and moves to the
    // front, so the rebuilt contour starts at E. The first run must be copied before it is
    // deleted. An empty open run means the walk ended exactly at a run end.
    if (!open->IsEmpty()) {
        // The open run continues through the start of the contour into the first run.
        open->AddSegment(*Segments.Items(0));
        Segments.Delete(0);
        std::unique_ptr<TOutlineSegment> moved = Segments.ExtractItem(Segments.Count() - 1);
        Segments.Insert(0, moved.release());
    }
}

void TOutlineOptimizer::RebuildContour(TContour& aContour) {
    for (TOutlineSegment* run : Segments) {
        run->OptimizeSegment(Tolerance);
    }
    aContour.Clear();
    for (const TOutlineSegment* run : Segments) {
        run->AddToContour(aContour);
    }
}

void TOutlineOptimizer::OptimizeQuadratic(TContour& aContour) {
    const TDoubleRect noBox{};
    MarkAllOrg(aContour);
    InsertOnCurveExtremePoints(aContour, true, nullptr, true, true, noBox);
    AddOnCurvesBetweenOffCurves(aContour);

    // A short line between two curves collapses onto its middle when both curves run on almost along it.
    if (aContour.Count() > 4) {
        // The window is curve, line, curve. Each curve is extended to the far end of the line, and
        // the near end must lie close to the chord from that curve's middle to the far end. With
        // c0 (0, 40), control (50, 0), c2 (100, 0) and c3 (110, 0), the middle is (52.5, 10) and
        // d1 is about 1.7, which passes at a Tolerance of 2.
        for (int32_t a = 0; a < aContour.Count(); ++a) {
            TTrueTypePoint* p[6];
            for (int32_t k = 0; k < 6; ++k) {
                p[k] = aContour.PointNear(a, k);
            }
            if (!(p[0]->OnCurve && !p[1]->OnCurve && p[2]->OnCurve && p[3]->OnCurve && !p[4]->OnCurve &&
                  p[5]->OnCurve)) {
                continue;
            }
            const TCoordinatePoint c0 = p[0]->Coordinate;
            const TCoordinatePoint c2 = p[2]->Coordinate;
            const TCoordinatePoint c3 = p[3]->Coordinate;
            const double d1 = TIntersecting::DistancePointToLine(
                c2, LineDouble(QuadraticPointAt(c0, p[1]->Coordinate, c3, 0.5), c3));
            const double d2 = TIntersecting::DistancePointToLine(
                c3, LineDouble(QuadraticPointAt(p[5]->Coordinate, p[4]->Coordinate, c2, 0.5), c2));
            if (d1 < Tolerance && d2 < Tolerance) {
                p[2]->Coordinate = TIntersecting::PointBetween(c2, c3);
                aContour.Delete(aContour.RealIndex(static_cast<int64_t>(a) + 3));
            }
        }
    }

    // Repeated because the collapse above moves on-curve points and so can shift the extremes.
    InsertOnCurveExtremePoints(aContour, true, nullptr, true, true, noBox);
    AddOffCurvesBetweenOnCurves(aContour);

    // Runs link across the closing piece; an open path's closing piece is not drawn, and a join there
    // would remove the path's end point.
    if (aContour.Count() >= 5 && aContour.Closed()) {
        const bool firstOn = aContour.Items(0)->OnCurve;
        Segments.Add(std::make_unique<TOutlineSegment>(aContour.BezierCurve()));
        auto closeRun = [this, &aContour]() {
            Segments.Add(std::make_unique<TOutlineSegment>(aContour.BezierCurve()));
        };
        // Runs have to start on an on-curve point.
        int32_t i = firstOn ? 0 : 1;
        while (i < aContour.Count()) {
            TTrueTypePoint* q[5];
            for (int32_t k = 0; k < 5; ++k) {
                q[k] = aContour.PointNear(i, k);
            }
            TOutlineSegment* run = Segments.Last();
            // A line forms a run of its own with two points, which OptimizeSegment leaves alone.
            if (q[1]->OnCurve) {
                run->AddPoint(*q[0]);
                run->AddPoint(*q[1]);
                closeRun();
                i += 1;
                continue;
            }
            i += 2;
            run->AddPoint(*q[0]);
            run->AddPoint(*q[1]);
            // The joint q[2] ends the run when a line follows or when it is an extreme, such as
            // (50, 80) between (0, 0) and (100, 0). It is added here and again as q[0] of the next
            // run, which gives the shared point.
            if (q[3]->OnCurve || LiesBeyondBoth(*q[2], *q[0], *q[4])) {
                run->AddPoint(*q[2]);
                closeRun();
            }
        }
        FinishRuns(aContour);
        RebuildContour(aContour);
        // Runs start on-curve, so the rebuilt contour does too; a contour that began with a
        // control gets its last point as the new start.
        if (!firstOn) {
            aContour.SetFirstPoint(aContour.Count() - 1);
        }
    }

    DeleteRedundantPoints(aContour, 0.25, 0.25);
    FixDuplicateKnots(aContour);
}

void TOutlineOptimizer::OptimizeCubic(TContour& aContour) {
    if (ForceOnCurveExtremePoints) {
        InsertOnCurveExtremePoints(aContour, true, nullptr, true, true, TDoubleRect{});
    }
    AddOffCurvesBetweenOnCurves(aContour);

    // Two closed cubic pieces have only 6 points, fewer than the window of 7 that a join needs.
    if (aContour.Count() >= 7 && aContour.Closed() && HasRegularCubicPattern(aContour)) {
        // The pattern check allows at most two controls in a row, so if points 0 and 1 are both
        // controls, point 2 is on-curve.
        int32_t i = 2;
        if (aContour.Items(0)->OnCurve) {
            i = 0;
        } else if (aContour.Items(1)->OnCurve) {
            i = 1;
        }
        Segments.Add(std::make_unique<TOutlineSegment>(aContour.BezierCurve()));
        auto closeRun = [this, &aContour]() {
            Segments.Add(std::make_unique<TOutlineSegment>(aContour.BezierCurve()));
        };
        while (i < aContour.Count()) {
            TTrueTypePoint* q[7];
            for (int32_t k = 0; k < 7; ++k) {
                q[k] = aContour.PointNear(i, k);
            }
            TOutlineSegment* run = Segments.Last();
            if (q[1]->OnCurve) {
                run->AddPoint(*q[0]);
                run->AddPoint(*q[1]);
                closeRun();
                i += 1;
                continue;
            }
            // Taken before i advances, and wrapped because the joint of the last piece can be the
            // contour's start. AngleAtIndex reads the contour, which therefore has to stay
            // unchanged until the walk is over.
            const int32_t joinIndex = aContour.RealIndex(static_cast<int64_t>(i) + 3);
            i += 3;
            run->AddPoint(*q[0]);
            run->AddPoint(*q[1]);
            run->AddPoint(*q[2]);
            // Besides lines and extremes, a piece whose ends nearly coincide and a corner at the
            // joint end the run. Straight on is 180, so an angle of 172 turns by 8 degrees and the
            // run continues, while 165 turns by 15 and ends it.
            const bool endsRun = q[4]->OnCurve || LiesBeyondBoth(*q[3], *q[0], *q[6]) ||
                                 TIntersecting::SamePoint(q[0]->Coordinate, q[3]->Coordinate, 0.1) ||
                                 TIntersecting::SamePoint(q[6]->Coordinate, q[3]->Coordinate, 0.1) ||
                                 std::fabs(AngleAtIndex(aContour, joinIndex) - 180) > kCubicRunCornerAngle;
            if (endsRun) {
                run->AddPoint(*q[3]);
                closeRun();
            }
        }
        FinishRuns(aContour);
        RebuildContour(aContour);
    }

    DeleteRedundantPoints(aContour, 0.25, 0.25);
}

void OptimizeContour(TContour& aContour, double aTolerance, bool aForceOnCurveExtremePoints) {
    if (aContour.Count() < 2) {
        return;
    }
    TOutlineOptimizer optimizer;
    optimizer.Tolerance = aTolerance;
    optimizer.ForceOnCurveExtremePoints = aForceOnCurveExtremePoints;
    optimizer.OptimizeOutline(aContour);
}

} // namespace qm
