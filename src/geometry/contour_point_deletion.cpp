/*
 * Removes marked points from a contour and, in smart mode, first reshapes the remaining controls
 * so that one curve replaces the two that met at a marked point. DeleteSelectedPointsPrepare
 * extends the marks to inner cubic handles; DeleteSelectedPointsPerform then rewrites controls
 * through the join functions, deletes by flag and gives lone cubic handles a partner. The joins
 * extrapolate the old controls from the ratio in which the joint splits the curve, and the cubic
 * one goes on to search around that start. Cubic contours need the prepare step first, because
 * joining two curves requires marks on the handles beside the joint.
 */
#include "geometry/contour_point_deletion.h"

#include "fontdata/kinds/bezier_curves.h"
#include "fontdata/records/line_double.h"
#include "foundation/performance_manager.h"
#include "geometry/contour_editing.h"
#include "geometry/curve_functions.h"
#include "geometry/outline_contours.h"
#include "geometry/plane_geometry.h"

#include <cmath>
#include <cstdint>

namespace qm {

namespace {

using PointFlag = TTrueTypePointFlag;

constexpr double kControlAgreement = 1;      // largest gap between the two extrapolated controls
constexpr double kControlBoxMargin = 0.1;    // the control may lie this far outside the box of the ends
constexpr double kLooseJoinAngle = 20;       // degrees the old controls may bend at the joined point
constexpr double kLooseJoinLineDistance = 2; // how far the joined point may lie off the controls' line
constexpr double kUnmeasuredJoinScore = 100;
constexpr double kFirstSearchStep = 0.1;
constexpr double kLastSearchStep = 0.001;
constexpr double kGoodEnoughJoinScore = 0.1;
constexpr double kSmallJoinGain = 0.99;

TCoordinatePoint WeightedSum(double a, const TCoordinatePoint& P, double b, const TCoordinatePoint& Q) {
    return {a * P.X + b * Q.X, a * P.Y + b * Q.Y};
}

TCoordinatePoint StepAlong(const TCoordinatePoint& P, double s, const TCoordinatePoint& D) {
    return {P.X + s * D.X, P.Y + s * D.Y};
}

// The old controls extrapolated to where the control of one curve would be when P2 split it:
// aFromStart along P0 -> P1, aFromEnd along P4 -> P3. False when |P1 P2| or |P2 P3| is 0.
bool ExtrapolateOldControls(const TCoordinatePoint& P0, const TCoordinatePoint& P1,
                            const TCoordinatePoint& P2, const TCoordinatePoint& P3,
                            const TCoordinatePoint& P4, TCoordinatePoint& aFromStart,
                            TCoordinatePoint& aFromEnd) {
    const double d1 = TCoordinatePoint::DistanceTo(P1, P2);
    const double d2 = TCoordinatePoint::DistanceTo(P2, P3);
    // Written as negations so that a NaN distance is refused along with 0; both distances end up
    // as divisors below.
    if (!(d1 > 0) || !(d2 > 0)) {
        return false;
    }
    // Splitting a quadratic at t gives d1 : d2 = t : (1 - t), so k + 1 = 1 / t undoes the
    // shortening of the first handle. With P0 (0, 0), P1 (5, 10), P2 (10, 10), P3 (15, 10) and P4
    // (20, 0), k is 1 and both extrapolations give (10, 20).
    const double k = d2 / d1;
    aFromStart = WeightedSum(k + 1, P1, -k, P0);
    aFromEnd = WeightedSum((k + 1) / k, P3, -1 / k, P4);
    return true;
}

// The fit test of a quadratic join with control X: X near the box of the ends, and the new curve's
// middle within reach of the nearest-point search on either old curve.
TQuadraticJoinResult CheckQuadraticJoinFit(const TCoordinatePoint& P0, const TCoordinatePoint& P1,
                                           const TCoordinatePoint& P2, const TCoordinatePoint& P3,
                                           const TCoordinatePoint& P4, const TCoordinatePoint& X) {
    TQuadraticJoinResult result;
    if (!TIntersecting::PointInRectMargin(TIntersecting::MakeBoundingBox(P0, P4), X, kControlBoxMargin)) {
        return result;
    }
    // The new curve's point at t = 0.5, that is P0 / 4 + X / 2 + P4 / 4. The old joint need not
    // lie there, so either old curve may be the near one; both are searched and the smaller
    // distance counts.
    const TCoordinatePoint middle = MidPoint(MidPoint(P0, P4), X);
    const TNearestPointOnBezierQuadraticResult notFound;
    const TNearestPointOnBezierQuadraticResult first =
        TIntersecting::FindNearestPointOnBezier(TBezierQuadratic{P0, P1, P2}, middle, 0, 1, notFound);
    if (first.Found) {
        result = {true, first.Distance, X};
    }
    const TNearestPointOnBezierQuadraticResult second =
        TIntersecting::FindNearestPointOnBezier(TBezierQuadratic{P2, P3, P4}, middle, 0, 1, notFound);
    if (second.Found) {
        if (result.Valid) {
            result.Score = std::fmin(result.Score, second.Distance);
        } else {
            result = {true, second.Distance, X};
        }
    }
    return result;
}

// Measures the candidate P0, C1, C2, P6 and replaces vBest with it when it is accepted; true then.
bool EvaluateCubicJoinCandidate(const TCoordinatePoint& P0, const TCoordinatePoint& P1,
                                const TCoordinatePoint& P2, const TCoordinatePoint& P3,
                                const TCoordinatePoint& P4, const TCoordinatePoint& P5,
                                const TCoordinatePoint& P6, const TCoordinatePoint& C1,
                                const TCoordinatePoint& C2, bool aNoExtremeCheck, double aMargin,
                                TCubicJoinResult& vBest) {
    const TPerformanceTimerScope timer(u"GetJoinBezierCubicErrorInfo");
    const TBezierCubic candidate{P0, C1, C2, P6};
    if (!aNoExtremeCheck) {
        TExtremes extremes;
        TIntersecting::CalcExtremesCubic(extremes, P0, C1, C2, P6);
        if (extremes.Count() > 0) {
            return false;
        }
    }
    const double margin = 2 * aMargin;
    const TNearestPointOnBezierCubicResult notFound;
    const TNearestPointOnBezierCubicResult atJoint =
        TIntersecting::FindNearestPointOnBezierCubicMargin(candidate, P3, 0, 1, margin, notFound);
    if (!atJoint.Found) {
        return false;
    }
    double error = atJoint.Distance;
    // The error can only grow from here, through fmax, so a candidate already worse than the best
    // is dropped before the four remaining searches.
    if (vBest.Valid && error > vBest.Error) {
        return false;
    }
    const TBezierCubic first{P0, P1, P2, P3};
    const TBezierCubic second{P3, P4, P5, P6};
    for (const double t : {0.25, 0.75}) {
        const TCoordinatePoint point = CubicPointAt(candidate, t);
        TNearestPointOnBezierCubicResult nearest =
            TIntersecting::FindNearestPointOnBezierCubicMargin(first, point, 0, 1, margin, notFound);
        nearest = TIntersecting::FindNearestPointOnBezierCubicMargin(second, point, 0, 1, margin, nearest);
        if (!nearest.Found) {
            return false;
        }
        error = std::fmax(error, nearest.Distance);
    }
    // A tie passes and replaces the best. JoinCubicSegments can therefore see an accepted
    // candidate without any gain, which is why it tests the gain separately.
    if (vBest.Valid && !(error <= vBest.Error)) {
        return false;
    }
    vBest = {true, error, C1, C2};
    return true;
}

bool IsMarkedForDeletion(const TTrueTypePoint* aPoint) {
    return aPoint->Flags.Contains(PointFlag::ttpfMarkForDeletion);
}

// Smart deletion in a cubic contour: joins the curves around marked on-curve points.
void JoinCubicsAroundDeleted(TContour& aContour, double aMargin) {
    // Each round looks at seven points from i on, the size of two cubic segments sharing an end.
    // The indexes may run past the last point, so that a joint near the contour's start is covered
    // too.
    int32_t i = 0;
    while (i < aContour.Count()) {
        TTrueTypePoint* p[7];
        for (int32_t k = 0; k < 7; ++k) {
            p[k] = aContour.RealPoint(int64_t(i) + k);
        }
        TCoordinatePoint c[7];
        for (int32_t k = 0; k < 7; ++k) {
            c[k] = p[k]->Coordinate;
        }
        // Two curves meeting at a marked point. The inner handles p[2] and p[4] must be marked as
        // well, which DeleteSelectedPointsPrepare sees to; the outer handles p[1] and p[5] survive
        // and carry the new controls.
        if (p[0]->OnCurve && !p[1]->OnCurve && !p[2]->OnCurve && IsMarkedForDeletion(p[2]) && p[3]->OnCurve &&
            IsMarkedForDeletion(p[3]) && !p[4]->OnCurve && IsMarkedForDeletion(p[4]) && !p[5]->OnCurve &&
            p[6]->OnCurve) {
            const TCubicJoinResult join =
                JoinCubicSegments(c[0], c[1], c[2], c[3], c[4], c[5], c[6], true, aMargin);
            if (join.Valid) {
                p[1]->Coordinate = join.C1;
                p[5]->Coordinate = join.C2;
                p[2]->MarkProcessed();
                p[3]->MarkProcessed();
                p[4]->MarkProcessed();
                // The three points go at once and i stays, so the next round can take the merged
                // curve as the first half of a further join.
                DeleteByFlag(aContour, PointFlag::ttpfProcessed);
                continue;
            }
        } else if (p[0]->OnCurve && !IsMarkedForDeletion(p[0]) && p[1]->OnCurve &&
                   IsMarkedForDeletion(p[1]) && !p[2]->OnCurve && !p[3]->OnCurve && p[4]->OnCurve &&
                   !IsMarkedForDeletion(p[2]) && !IsMarkedForDeletion(p[3]) && !IsMarkedForDeletion(p[4])) {
            // The line from c[0] to the marked point enters as a cubic with both inner controls at
            // its middle, which makes |P2 P3| half the line instead of 0. The marked point itself
            // stays in the contour until the deletion at the end of DeleteSelectedPointsPerform.
            const TCoordinatePoint m = MidPoint(c[0], c[1]);
            const TCubicJoinResult join =
                JoinCubicSegments(c[0], m, m, c[1], c[2], c[3], c[4], true, aMargin);
            if (join.Valid) {
                p[2]->Coordinate = join.C1;
                p[3]->Coordinate = join.C2;
            }
        } else if (p[0]->OnCurve && !p[1]->OnCurve && !p[2]->OnCurve && !IsMarkedForDeletion(p[0]) &&
                   !IsMarkedForDeletion(p[1]) && !IsMarkedForDeletion(p[2]) && p[3]->OnCurve &&
                   IsMarkedForDeletion(p[3]) && p[4]->OnCurve && !IsMarkedForDeletion(p[4])) {
            const TCoordinatePoint m = MidPoint(c[3], c[4]);
            const TCubicJoinResult join =
                JoinCubicSegments(c[0], c[1], c[2], c[3], m, m, c[4], true, aMargin);
            if (join.Valid) {
                p[1]->Coordinate = join.C1;
                p[2]->Coordinate = join.C2;
            }
        }
        ++i;
    }
}

// Smart deletion in a quadratic contour whose implied on-curve points are real (and marked).
void JoinQuadraticsAroundDeleted(TContour& aContour) {
    // Five points hold two quadratic curves that share an end: on, off, on, off, on. This relies
    // on FixOffOff having run; with two controls in a row, c[0] or c[4] could be a control instead
    // of a curve's end.
    int32_t i = 0;
    while (i < aContour.Count()) {
        TTrueTypePoint* p[5];
        TCoordinatePoint c[5];
        for (int32_t k = 0; k < 5; ++k) {
            p[k] = aContour.RealPoint(int64_t(i) + k);
            c[k] = p[k]->Coordinate;
        }
        if (!p[1]->OnCurve && p[2]->OnCurve && IsMarkedForDeletion(p[2]) && !p[3]->OnCurve) {
            // An implied point between two unmarked controls is no joint that anybody asked to
            // delete, so its curves are left alone. It keeps its mark and goes in the final
            // deletion, which leaves the two controls in a row again.
            if (!(p[2]->IsVirtual() && !IsMarkedForDeletion(p[1]) && !IsMarkedForDeletion(p[3]))) {
                const TQuadraticJoinResult join = JoinQuadraticSegments(c[0], c[1], c[2], c[3], c[4]);
                if (join.Valid) {
                    p[1]->Flags.Include(PointFlag::ttpfMarkForDeletion);
                    p[1]->MarkProcessed();
                    p[3]->Flags.Include(PointFlag::ttpfMarkForDeletion);
                    p[3]->MarkProcessed();
                    // The joint itself is reused as the new control. Clearing its flags takes off
                    // the deletion mark, without which the final DeleteByFlag would remove the
                    // control; its two old neighbours are deleted right here.
                    p[2]->Coordinate = join.Control;
                    p[2]->OnCurve = false;
                    p[2]->Flags.Clear();
                    DeleteByFlag(aContour, PointFlag::ttpfProcessed);
                    continue;
                }
            }
        } else if (p[0]->OnCurve && p[1]->OnCurve && IsMarkedForDeletion(p[1]) && !p[2]->OnCurve) {
            // A line that ends at the marked point, written as a quadratic with its control in the
            // middle. The control of the following curve takes the joined position.
            const TCoordinatePoint m = MidPoint(c[0], c[1]);
            const TQuadraticJoinResult join = JoinQuadraticSegments(c[0], m, c[1], c[2], c[3]);
            if (join.Valid) {
                p[2]->Coordinate = join.Control;
            }
        } else if (!p[1]->OnCurve && p[2]->OnCurve && IsMarkedForDeletion(p[2]) && p[3]->OnCurve) {
            const TCoordinatePoint m = MidPoint(c[2], c[3]);
            const TQuadraticJoinResult join = JoinQuadraticSegments(c[0], c[1], c[2], m, c[3]);
            if (join.Valid) {
                p[1]->Coordinate = join.Control;
            }
        }
        ++i;
    }
}

// A single handle between two on-curve points gets a partner on the neighbour that had a handle on that
// side before the deletion.
void PairSingleHandles(TContour& aContour) {
    // Runs from the end, since an insertion at i or i + 1 shifts only points that have been
    // visited.
    for (int32_t i = aContour.Count() - 1; i >= 0; --i) {
        const TTrueTypePoint* prev = aContour.RealPoint(int64_t(i) - 1);
        const TTrueTypePoint* cur = aContour.Items(i);
        const TTrueTypePoint* next = aContour.RealPoint(int64_t(i) + 1);
        if (!prev->OnCurve || cur->OnCurve || !next->OnCurve) {
            continue;
        }
        // If prev had a handle on its outgoing side before the deletion, the single handle counts
        // as that one, and the missing one is put on next with no length. On (0, 0), off (3, 5),
        // on (10, 0) thus gets a second off point at (10, 0). Otherwise a former handle of next
        // puts the new one on prev; with neither flag nothing is inserted.
        if (prev->Flags.Contains(PointFlag::ttpfNextIsOff)) {
            aContour.InsertNewCoordinatePoint(i + 1, next->Coordinate, false);
        } else if (next->Flags.Contains(PointFlag::ttpfPrevIsOff)) {
            aContour.InsertNewCoordinatePoint(i, prev->Coordinate, false);
        }
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// Quadratic joins

TQuadraticJoinResult JoinQuadraticSegments(const TCoordinatePoint& P0, const TCoordinatePoint& P1,
                                           const TCoordinatePoint& P2, const TCoordinatePoint& P3,
                                           const TCoordinatePoint& P4) {
    TCoordinatePoint A;
    TCoordinatePoint B;
    if (!ExtrapolateOldControls(P0, P1, P2, P3, P4, A, B)) {
        return {};
    }
    // For the halves of one parabola A and B agree; for other shapes their middle is a compromise
    // whose fit is not measured here.
    return {true, kUnmeasuredJoinScore, MidPoint(A, B)};
}

TQuadraticJoinResult JoinQuadraticSegmentsChecked(const TCoordinatePoint& P0, const TCoordinatePoint& P1,
                                                  const TCoordinatePoint& P2, const TCoordinatePoint& P3,
                                                  const TCoordinatePoint& P4, bool aLoose) {
    TQuadraticJoinResult result;
    TCoordinatePoint A;
    TCoordinatePoint B;
    if (ExtrapolateOldControls(P0, P1, P2, P3, P4, A, B) &&
        TCoordinatePoint::DistanceTo(A, B) < kControlAgreement) {
        result = CheckQuadraticJoinFit(P0, P1, P2, P3, P4, MidPoint(A, B));
    }
    // The loose join also runs when the fit test turned the first control down, not just when the
    // extrapolations failed or disagreed.
    if (!result.Valid && aLoose) {
        result = JoinQuadraticSegmentsLoose(P0, P1, P2, P3, P4);
    }
    return result;
}

TQuadraticJoinResult JoinQuadraticSegmentsLoose(const TCoordinatePoint& P0, const TCoordinatePoint& P1,
                                                const TCoordinatePoint& P2, const TCoordinatePoint& P3,
                                                const TCoordinatePoint& P4) {
    // Both directions are taken from P2, so at a smooth joint they are opposite and the fold is
    // near 0.
    const double fold = AngleFold(TCoordinatePoint::AngleTo(P2, P1), TCoordinatePoint::AngleTo(P2, P3));
    if (!(std::fabs(fold) <= kLooseJoinAngle)) {
        return {};
    }
    if (!(TIntersecting::DistancePointToLine(P2, LineDouble(P1, P3)) < kLooseJoinLineDistance)) {
        return {};
    }
    TCoordinatePoint X;
    // X is where the two outer tangents cross, so the new curve keeps the old tangent lines at P0
    // and P4. Lines without a crossing give no join.
    if (!TIntersecting::IntersectingFullLines(LineDouble(P0, P1), LineDouble(P4, P3), X)) {
        return {};
    }
    return CheckQuadraticJoinFit(P0, P1, P2, P3, P4, X);
}

// ---------------------------------------------------------------------------------------------------
// Cubic joins

TCubicJoinResult GetJoinBezierCubicErrorInfo(const TCoordinatePoint& P0, const TCoordinatePoint& P1,
                                             const TCoordinatePoint& P2, const TCoordinatePoint& P3,
                                             const TCoordinatePoint& P4, const TCoordinatePoint& P5,
                                             const TCoordinatePoint& P6, const TCoordinatePoint& C1,
                                             const TCoordinatePoint& C2, bool aNoExtremeCheck, double aMargin,
                                             const TCubicJoinResult& best) {
    TCubicJoinResult answer = best;
    EvaluateCubicJoinCandidate(P0, P1, P2, P3, P4, P5, P6, C1, C2, aNoExtremeCheck, aMargin, answer);
    return answer;
}

TCubicJoinResult JoinCubicSegments(const TCoordinatePoint& P0, const TCoordinatePoint& P1,
                                   const TCoordinatePoint& P2, const TCoordinatePoint& P3,
                                   const TCoordinatePoint& P4, const TCoordinatePoint& P5,
                                   const TCoordinatePoint& P6, bool aNoExtremeCheck, double aMargin) {
    const double d1 = TCoordinatePoint::DistanceTo(P2, P3);
    const double d2 = TCoordinatePoint::DistanceTo(P3, P4);
    if (!(d1 > 0) || !(d2 > 0)) {
        return {};
    }
    // The inner handles of a cubic split at t are also in the ratio t : (1 - t). For P0 (0, 0), P1
    // (0, 4), P2 (2, 6), P3 (4, 6), P4 (6, 6), P5 (8, 4) and P6 (8, 0), k is 1 and the search
    // starts from C1 (0, 8) and C2 (8, 8).
    const double k = d2 / d1;
    TCoordinatePoint C1 = WeightedSum(k + 1, P1, -k, P0);
    TCoordinatePoint C2 = WeightedSum((k + 1) / k, P5, -1 / k, P6);
    // The directions are not normalised, so s is relative: with D1 = (0, 4) and s = 0.1, C1 moves
    // by (0, 0.4). Moving along them keeps the tangent lines at both ends.
    const TCoordinatePoint D1 = TCoordinatePoint::Subtract(P1, P0);
    const TCoordinatePoint D2 = TCoordinatePoint::Subtract(P5, P6);

    TCubicJoinResult best;
    double s = kFirstSearchStep;
    bool firstRound = true;
    while (true) {
        // errorBefore means something only when hadBest is true. An unset Error is 0, and measured
        // against that a first find would look like a loss.
        const bool hadBest = best.Valid;
        const double errorBefore = best.Error;
        // Each control moved alone, both ways, then both together in the four sign combinations.
        // All eight start from the C1 and C2 of the round's beginning; the best found becomes the
        // centre only after the loop.
        const TCoordinatePoint candidates[8][2] = {
            {StepAlong(C1, s, D1), C2},
            {StepAlong(C1, -s, D1), C2},
            {C1, StepAlong(C2, s, D2)},
            {C1, StepAlong(C2, -s, D2)},
            {StepAlong(C1, s, D1), StepAlong(C2, s, D2)},
            {StepAlong(C1, -s, D1), StepAlong(C2, s, D2)},
            {StepAlong(C1, s, D1), StepAlong(C2, -s, D2)},
            {StepAlong(C1, -s, D1), StepAlong(C2, -s, D2)},
        };
        bool accepted = false;
        for (const auto& pair : candidates) {
            accepted |= EvaluateCubicJoinCandidate(P0, P1, P2, P3, P4, P5, P6, pair[0], pair[1],
                                                   aNoExtremeCheck, aMargin, best);
        }
        if (best.Valid) {
            C1 = best.C1;
            C2 = best.C2;
        }
        // A round that gains less than 1 % (or nothing, or nothing but NaN) narrows the step.
        if (!accepted || (!firstRound && hadBest && !(best.Error <= kSmallJoinGain * errorBefore))) {
            s /= 2;
        }
        firstRound = false;
        // The loop has to end: a round without enough gain halves s, and rounds with it lower the
        // error by 1 % or more until it falls below kGoodEnoughJoinScore.
        if (s < kLastSearchStep || (best.Valid && best.Error < kGoodEnoughJoinScore)) {
            break;
        }
    }
    // The search works with twice the margin, since a poor start can lead to a good end, but the
    // answer must be below aMargin. C1 and C2 stay filled in when it is refused, so callers must
    // look at Valid.
    best.Valid = best.Valid && best.Error < aMargin;
    return best;
}

// ---------------------------------------------------------------------------------------------------
// Deleting marked points

void DeleteSelectedPointsPrepare(TContour& aContour) {
    if (aContour.BezierCurve() != TBezierCurve::bcCubicCFF) {
        return;
    }
    // a and b are the nearest unmarked points before the marked one, c and d those after it, so
    // each new mark changes what the next look finds. In on, off, off, on (marked), off, off, on
    // the first look marks both inner handles; the second finds one handle left on each side and
    // moves on.
    int32_t i = 0;
    while (i < aContour.Count()) {
        bool marked = false;
        int32_t a = 0;
        int32_t b = 0;
        int32_t c = 0;
        int32_t d = 0;
        if (IsMarkedForDeletion(aContour.Items(i)) && aContour.PreviousNotMarkedForDeletion(i, a) &&
            aContour.PreviousNotMarkedForDeletion(a, b) && aContour.NextNotMarkedForDeletion(i, c) &&
            aContour.NextNotMarkedForDeletion(c, d)) {
            TTrueTypePoint* pa = aContour.RealPoint(a);
            TTrueTypePoint* pb = aContour.RealPoint(b);
            TTrueTypePoint* pc = aContour.RealPoint(c);
            TTrueTypePoint* pd = aContour.RealPoint(d);
            if (pa->OnCurve) {
                // With an on-curve point before the marked one, handle c goes only when it
                // coincides with the point after it.
                if (!pc->OnCurve && TCoordinatePoint::IsEqual(pc->Coordinate, pd->Coordinate)) {
                    pc->MarkForDeletion();
                    marked = true;
                }
            } else if (!pc->OnCurve) {
                // With handles on both sides, each side gives up the one nearest the marked point
                // as long as another handle stands behind it.
                if (!pb->OnCurve) {
                    pa->MarkForDeletion();
                    marked = true;
                }
                if (!pd->OnCurve) {
                    pc->MarkForDeletion();
                    marked = true;
                }
            } else if (TCoordinatePoint::IsEqual(pb->Coordinate, pa->Coordinate)) {
                pa->MarkForDeletion();
                marked = true;
            }
        }
        // After a new mark the same point is looked at again. Each repeat uses up an unmarked
        // point, so the repeats come to an end.
        if (!marked) {
            ++i;
        }
    }
}

void DeleteSelectedPointsPerform(TContour& aContour, bool aSmart, double aMargin) {
    const bool cubic = aContour.BezierCurve() == TBezierCurve::bcCubicCFF;
    if (aSmart) {
        if (cubic) {
            JoinCubicsAroundDeleted(aContour, aMargin);
        } else {
            FixOffOff(aContour);
            JoinQuadraticsAroundDeleted(aContour);
        }
    }
    // Takes the marked points whose join failed as well as those still waiting after a successful
    // one; a failed join does not keep a point.
    DeleteByFlag(aContour, PointFlag::ttpfMarkForDeletion);
    if (cubic) {
        PairSingleHandles(aContour);
    }
}

} // namespace qm
