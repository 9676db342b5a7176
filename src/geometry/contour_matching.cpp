/*
 * Decides whether two contours can be paired point by point and which pairing fits best.
 * CompatibleNodes and CompatibleAngles pair points of equal index, while Equals tries every
 * rotation in both directions on rounded coordinates. CompareEx works out centres and visual boxes
 * once, then has MatchCandidate score each start and direction, the lowest score being the best
 * fit. ScoreContourMatch takes such a result and measures its pairing around centres supplied by
 * the caller.
 */
#include "geometry/contour_matching.h"

#include "geometry/contour_direction.h"
#include "geometry/contour_measures.h"

#include <cmath>
#include <cstdint>

namespace qm {

namespace {

// An edge turns "by about a right angle" between two masters when its bearing changes by 75..105 degrees.
constexpr double kRightAngle = 90.0;
// The test against this is strict, so a change of exactly 75 or 105 degrees does not count.
constexpr double kRightAngleSlack = 15.0;
// Boxes narrower or lower than this give no meaningful relative positions.
constexpr double kMinimumMatchExtent = 1.5;

double VectorLength(double x, double y) {
    return std::hypot(x, y);
}

// |(C1 - a) - (C2 - b)|: a and b compared as positions relative to their contours' centres.
double CentredDistance(const TCoordinatePoint& c1, const TCoordinatePoint& a, const TCoordinatePoint& c2,
                       const TCoordinatePoint& b) {
    // Shifting a whole contour together with its centre changes nothing here. With centres (10, 0)
    // and (110, 0), the points (12, 0) and (113, 0) lie 2 and 3 to the right, so the distance is
    // 1.
    return VectorLength((c1.X - a.X) - (c2.X - b.X), (c1.Y - a.Y) - (c2.Y - b.Y));
}

// The position of p inside the box, 0 .. 1 on both axes with y measured downwards from Bottom.
TCoordinatePoint RelativePositionInBox(const TCoordinatePoint& p, const TDoubleRect& box) {
    const double w = DoubleRectWidth(box);
    const double h = DoubleRectHeight(box);
    TCoordinatePoint r;
    // An extent that compares as zero gives position 0 instead of a division by it.
    r.X = SameValueCoarse(w, 0) ? 0.0 : (p.X - box.Left) / w;
    r.Y = SameValueCoarse(h, 0) ? 0.0 : (box.Bottom - p.Y) / h;
    return r;
}

bool SameRoundedTrueTypePoint(const TTrueTypePoint& a, const TTrueTypePoint& b) {
    // Rounding comes before comparing, so x values of 10.2 and 10.4 are equal but 10.4 and 10.6
    // are not.
    return a.OnCurve == b.OnCurve && RoundToInt(a.Coordinate.X) == RoundToInt(b.Coordinate.X) &&
           RoundToInt(a.Coordinate.Y) == RoundToInt(b.Coordinate.Y);
}

// Holds what stays the same for all candidates of one comparison. The contours are borrowed and
// must outlive it.
struct TContourMatchInput {
    const TContour* P = nullptr;
    const TContour* Q = nullptr;
    TCoordinatePoint C1, C2;
    TDoubleRect B1, B2;
};

// The candidate pairing P's point i with Q's point s + i (forwards) or s - i (backwards).
TComparedContours MatchCandidate(const TContourMatchInput& in, int32_t s, bool sameDirection) {
    TComparedContours r;
    r.Init();
    r.SameDirection = sameDirection;
    r.StartIndex = s;
    const TContour& P = *in.P;
    const TContour& Q = *in.Q;
    const int32_t n = P.Count();
    // The index may run below 0 or past the last point, and RealPoint takes it round the contour.
    // For n = 4 and s = 1, backwards gives 1, 0, -1, -2, which are points 1, 0, 3, 2.
    auto qIndex = [&](int64_t i) -> int64_t { return sameDirection ? s + i : s - i; };
    const TTrueTypePoint* pPrev = P.RealPoint(-1);
    const TTrueTypePoint* qPrev = Q.RealPoint(qIndex(-1));
    double score = 0;
    for (int32_t i = 0; i < n; ++i) {
        const TTrueTypePoint* p = P.RealPoint(i);
        const TTrueTypePoint* q = Q.RealPoint(qIndex(i));
        // One on-curve mismatch rules out the whole candidate, whatever its distances.
        if (p->OnCurve != q->OnCurve) {
            r.Valid = false;
            return r;
        }
        // Edge middles count too. Starting from the point before the first brings in the edge that
        // joins the last point to the first.
        score += CentredDistance(in.C1, MidPoint(pPrev->Coordinate, p->Coordinate), in.C2,
                                 MidPoint(qPrev->Coordinate, q->Coordinate));
        const TCoordinatePoint wp = RelativePositionInBox(p->Coordinate, in.B1);
        const TCoordinatePoint wq = RelativePositionInBox(q->Coordinate, in.B2);
        // The weight starts at 1 and grows with the difference of the places in the boxes: places
        // 0.5 apart and a centred distance of 10 add 15.
        score += (1.0 + VectorLength(wp.X - wq.X, wp.Y - wq.Y)) *
                 CentredDistance(in.C1, p->Coordinate, in.C2, q->Coordinate);
        pPrev = p;
        qPrev = q;
    }
    r.Score = score;
    return r;
}

// False also when either direction is not sure, so it does not mean that the two run opposite
// ways.
bool SameSureDirection(const TContour& P, const TContour& Q) {
    const TContourDirection dp = ContourDirectionSure(P);
    const TContourDirection dq = ContourDirectionSure(Q);
    return (dp == TContourDirection::cdClockwise && dq == TContourDirection::cdClockwise) ||
           (dp == TContourDirection::cdCounterClockwise && dq == TContourDirection::cdCounterClockwise);
}

} // namespace

bool CompatibleNodes(const TContour& aContour, const TContour& aOther) {
    if (aContour.Count() != aOther.Count()) {
        return false;
    }
    // Two empty contours pass, as there is nothing to differ.
    for (int32_t i = 0; i < aContour.Count(); ++i) {
        if (aContour.Items(i)->OnCurve != aOther.Items(i)->OnCurve) {
            return false;
        }
    }
    return true;
}

bool CompatibleFlavour(const TContour& aContour, const TContour& aOther) {
    return aContour.BezierCurve() == aOther.BezierCurve();
}

bool CompatibleAngles(const TContour& aContour, const TContour& aOther) {
    const int32_t n = aContour.Count();
    if (n != aOther.Count()) {
        return false;
    }
    int32_t turned = 0;
    for (int32_t i = 0; i < n; ++i) {
        const TCoordinatePoint& a0 = aContour.RealPoint(int64_t{i} - 1)->Coordinate;
        const TCoordinatePoint& a1 = aContour.Items(i)->Coordinate;
        const TCoordinatePoint& b0 = aOther.RealPoint(int64_t{i} - 1)->Coordinate;
        const TCoordinatePoint& b1 = aOther.Items(i)->Coordinate;
        if (TCoordinatePoint::IsEqual(a0, a1) || TCoordinatePoint::IsEqual(b0, b1)) {
            continue;
        }
        double e = std::fabs(TCoordinatePoint::AngleTo(a0, a1) - TCoordinatePoint::AngleTo(b0, b1));
        // Bearings of 170 and -170 differ by 340 but are only 20 degrees apart, so the larger way
        // round is folded back.
        if (e > 180.0) {
            e = 360.0 - e;
        }
        if (std::fabs(e - kRightAngle) < kRightAngleSlack) {
            ++turned;
        }
    }
    // The division is not in integers and the comparison is strict: 6 points allow no turned edge,
    // 7 allow one. Empty contours fail, since 0 is not greater than 0.
    return static_cast<double>(n) / 6.0 > static_cast<double>(turned);
}

bool Equals(const TContour& aContour, const TContour& OtherContour) {
    if (aContour.BezierCurve() != OtherContour.BezierCurve()) {
        return false;
    }
    const int32_t n = aContour.Count();
    if (n == 0 || n != OtherContour.Count()) {
        return false;
    }
    for (int32_t s = 0; s < n; ++s) {
        bool all = true;
        for (int32_t i = 0; i < n && all; ++i) {
            all = SameRoundedTrueTypePoint(*aContour.Items((s + i) % n), *OtherContour.Items(i));
        }
        if (all) {
            return true;
        }
    }
    for (int32_t s = 0; s < n; ++s) {
        bool all = true;
        for (int32_t i = 0; i < n && all; ++i) {
            // Adding n keeps the index positive before the remainder is taken: for n = 4, s = 0
            // and i = 3 it is 1.
            all = SameRoundedTrueTypePoint(*aContour.Items((n + s - i) % n), *OtherContour.Items(i));
        }
        if (all) {
            return true;
        }
    }
    return false;
}

TComparedContours CompareEx(const TContour& aContour, const TContour& aOther) {
    // Serves both as the failure result and as the starting value of each direction's best.
    TComparedContours invalid;
    invalid.Init();
    invalid.Valid = false;

    const int32_t n = aContour.Count();
    if (n == 0 || aOther.Count() != n) {
        return invalid;
    }
    TContourMatchInput in;
    in.P = &aContour;
    in.Q = &aOther;
    in.C1 = CalcCenter(aContour);
    in.C2 = CalcCenter(aOther);
    in.B1 = CalculateVisualBoundingBox(aContour);
    in.B2 = CalculateVisualBoundingBox(aOther);
    if (DoubleRectWidth(in.B1) < kMinimumMatchExtent || DoubleRectHeight(in.B1) < kMinimumMatchExtent ||
        DoubleRectWidth(in.B2) < kMinimumMatchExtent || DoubleRectHeight(in.B2) < kMinimumMatchExtent) {
        return invalid;
    }

    // With fewer than three points that differ from their predecessor, the contour encloses no
    // area to give a direction, so only the pairing by equal index is tried.
    if (DiverseCount(aContour) < 3 || DiverseCount(aOther) < 3) {
        const TComparedContours only = MatchCandidate(in, 0, true);
        return only.Valid ? only : invalid;
    }

    TComparedContours forward = invalid;
    TComparedContours reverse = invalid;
    for (int32_t s = 0; s < n; ++s) {
        for (const bool same : {true, false}) {
            const TComparedContours c = MatchCandidate(in, s, same);
            if (!c.Valid) {
                continue;
            }
            TComparedContours& best = same ? forward : reverse;
            // A later start must be lower by more than the comparison's tolerance to replace the
            // best, so rounding noise does not move the start point.
            if (!best.Valid || GreaterNotSame(best.Score, c.Score)) {
                best = c;
            }
        }
    }

    if (!forward.Valid) {
        return reverse.Valid ? reverse : invalid;
    }
    if (!reverse.Valid) {
        return forward;
    }
    // Reversal needs a clearly lower score, two contours that are not tiny, and no sure agreement
    // in direction. With scores of 40 forwards and 25 backwards, two surely clockwise contours
    // still get the forward match.
    if (!LessOrSame(forward.Score, reverse.Score) && !IsTiny(aContour) && !IsTiny(aOther) &&
        !SameSureDirection(aContour, aOther)) {
        return reverse;
    }
    return forward;
}

// Leaves out the edge middles and box weights of MatchCandidate, so its result cannot be compared
// with a Score from there. Valid is not looked at; the caller must check it first.
double ScoreContourMatch(const TComparedContours& aComparison, const TContour& A, const TContour& B,
                         const TCoordinatePoint& aCentreA, const TCoordinatePoint& aCentreB) {
    const int32_t n = A.Count();
    if (n == 0 || n != B.Count()) {
        // A sum of distances cannot be negative, so -1 cannot be mistaken for a score.
        return -1;
    }
    double sum = 0;
    for (int32_t i = 0; i < n; ++i) {
        const int64_t m = aComparison.SameDirection ? int64_t{aComparison.StartIndex} + i
                                                    : int64_t{aComparison.StartIndex} - i;
        sum += CentredDistance(aCentreA, A.Items(i)->Coordinate, aCentreB, B.RealPoint(m)->Coordinate);
    }
    return sum;
}

} // namespace qm
