// Crossings of segments, curves and circles by recursive subdivision, and their collectors.

#include "geometry/curve_intersections.h"

#include "fontdata/records/line_double.h"
#include "geometry/coordinate_list.h"
#include "geometry/nearest_points.h"
#include "geometry/plane_geometry.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace qm {

namespace {

// Parameters of two matches agree within this (inclusive); points strictly within it per axis.
constexpr double kMatchTolerance = 0.01;
// Crossings nearer than this are one crossing.
constexpr double kCrossingMergeDistance = 0.5;
// A point within this of a segment lies on it.
constexpr double kOnSegmentTolerance = 1e-7;
// Crossings are accepted this far outside the two segments' boxes.
constexpr double kCrossingBoxMargin = 1e-4;
// Lines whose squared length is below this are no longer halved.
constexpr double kShortLineSquaredLength = 0.01;
// The circle search keeps pieces whose end lies within this of the circle, and treats points
// nearer than kCircleSamePointDistance as the same crossing.
constexpr double kCircleNearDistance = 3;
constexpr double kCircleSamePointDistance = 5;
// A piece is halved while half its parameter width is at least this. Starting from width 1 the
// widths are powers of two, so the last halving has h = 2^-13 (about 0.000122) and the smallest
// pieces are 2^-13 wide.
constexpr double kCircleMinHalfWidth = 1e-4;
// In units, measured from the old end of the curve: it sets how far an extension reaches.
constexpr double kExtendCircleRadius = 50;
constexpr double kExtendDefaultParameter = 0.75;

// A NaN on either side compares as different, because the comparison with the tolerance is then
// false.
bool SameMatchParameter(double a, double b) {
    return std::fabs(a - b) <= kMatchTolerance;
}

bool GeometryFinite(const TCoordinatePoint& p) {
    return std::isfinite(p.X) && std::isfinite(p.Y);
}
bool GeometryFinite(const TBezierQuadratic& q) {
    return GeometryFinite(q.PointA) && GeometryFinite(q.PointB) && GeometryFinite(q.PointC);
}
bool GeometryFinite(const TBezierCubic& c) {
    return GeometryFinite(c.PointA) && GeometryFinite(c.PointB) && GeometryFinite(c.PointC) &&
           GeometryFinite(c.PointD);
}
bool GeometryFinite(const TLineDouble& l) {
    return GeometryFinite(l.Point1) && GeometryFinite(l.Point2);
}

// Coordinates no larger than this stay finite through any number of halvings: every point of a half is
// an interpolation between points of the whole, and no difference of two such coordinates overflows. A
// search that starts on such pieces need not test the finiteness of every piece it halves down to.
constexpr double kHalvingSafeCoordinate = 1e300;

bool HalvingStaysFinite(const TCoordinatePoint& p) {
    // False for NaN as well.
    return std::fabs(p.X) <= kHalvingSafeCoordinate && std::fabs(p.Y) <= kHalvingSafeCoordinate;
}
bool HalvingStaysFinite(const TBezierQuadratic& q) {
    return HalvingStaysFinite(q.PointA) && HalvingStaysFinite(q.PointB) && HalvingStaysFinite(q.PointC);
}
bool HalvingStaysFinite(const TBezierCubic& c) {
    return HalvingStaysFinite(c.PointA) && HalvingStaysFinite(c.PointB) && HalvingStaysFinite(c.PointC) &&
           HalvingStaysFinite(c.PointD);
}

// Filters single points while crossings are being computed. The collectors' Exclude runs
// afterwards as well, because end matches are added without passing through here.
bool NotExcluded(const TCoordinateList& aExcludes, const TCoordinatePoint& p) {
    return !aExcludes.HasEqual(p);
}

bool OnLineSegment(const TCoordinatePoint& p, const TLineDouble& line) {
    return LessOrSame(TIntersecting::DistancePointToLineEx(p, line), kOnSegmentTolerance);
}

// Shorter than 0.1 units, since the limit applies to the squared length. The square root is spared
// because this is asked at each halving step.
bool IsShortLine(const TLineDouble& l) {
    const double dx = l.x2() - l.x1();
    const double dy = l.y2() - l.y1();
    return dx * dx + dy * dy < kShortLineSquaredLength;
}

// Both halves take the same computed midpoint, so no gap opens between them. The outputs must be
// other objects than l: l1 is written before l.Point2 is read for the second half.
void HalveLine(const TLineDouble& l, TLineDouble& l1, TLineDouble& l2) {
    const TCoordinatePoint mid = MidPoint(l.Point1, l.Point2);
    l1 = LineDouble(l.Point1, mid);
    l2 = LineDouble(mid, l.Point2);
}

// The same operations for both curve kinds, so that one search serves every pair of kinds.
const TCoordinatePoint& CurveStart(const TBezierQuadratic& q) {
    return q.PointA;
}
const TCoordinatePoint& CurveStart(const TBezierCubic& c) {
    return c.PointA;
}
const TCoordinatePoint& CurveEnd(const TBezierQuadratic& q) {
    return q.PointC;
}
const TCoordinatePoint& CurveEnd(const TBezierCubic& c) {
    return c.PointD;
}
// A piece too wide in its parameter is not flat: told here, without the call, for the first halvings.
bool CurveFlat(const TBezierQuadratic& q, double aTDiff) {
    return !(aTDiff > TIntersecting::kFlatWidestParameterRange) && TIntersecting::Flat(q, aTDiff);
}
bool CurveFlat(const TBezierCubic& c, double aTDiff) {
    return !(aTDiff > TIntersecting::kFlatWidestParameterRange) && TIntersecting::FlatCubic(c, aTDiff);
}
bool CurveStraight(const TBezierQuadratic& q) {
    return QuadraticIsStraight(q);
}
bool CurveStraight(const TBezierCubic& c) {
    return CubicIsStraight(c);
}
// These overloads let the search templates halve either kind by one name. Left covers the first
// half of the parameter range and right the second, which the callers rely on when they hand down
// tStart, tMid and tEnd.
void HalveCurve(const TBezierQuadratic& q, TBezierQuadratic& left, TBezierQuadratic& right) {
    TIntersectingNearest::SubDivideBezier(q, left, right);
}
void HalveCurve(const TBezierCubic& c, TBezierCubic& left, TBezierCubic& right) {
    TIntersectingNearest::SubDivideBezierCubic(c, left, right);
}
bool CurveBoxMeetsLine(const TBezierQuadratic& q, const TLineDouble& l) {
    return TIntersecting::OverlappingBoundingBoxAndLine(q, l);
}
bool CurveBoxMeetsLine(const TBezierCubic& c, const TLineDouble& l) {
    return TIntersecting::OverlappingBoundingBoxBezierCubicAndLine(c, l);
}

// Both ends of the straight curve lie on the infinite line through a-b: the curve runs along it.
template <class TCurve>
bool StraightCurveAlong(const TCurve& aCurve, const TCoordinatePoint& a, const TCoordinatePoint& b) {
    // Only the ends are tested, so the caller must already know that the curve is straight. When a
    // equals b the cross product is 0 for whatever point is tested and the answer is true, so a
    // and b must differ for the result to mean anything.
    return PointsCollinear(a, b, CurveStart(aCurve)) && PointsCollinear(a, b, CurveEnd(aCurve));
}

// Range search of a curve piece against a segment. aFiniteBelow: the piece stays finite however often
// it is halved (HalvingStaysFinite), so its halves are not tested for it.
template <class TCurve>
void SearchCurveAgainstLine(const TCurve& aPiece, const TLineDouble& aLine, double tStart, double tEnd,
                            const TCoordinateList& aExcludes, TIntersectingLineBezier& aResult,
                            int32_t aDepth, bool aFiniteBelow) {
    // The depth limit ends the recursion even for pieces that never count as flat. The finiteness
    // test stands before the box test so that boxes are not compared on NaN or infinite
    // coordinates, and it is skipped when the whole curve was found small enough at the start.
    if (aDepth > kIntersectingMaxDepth || (!aFiniteBelow && !GeometryFinite(aPiece)) ||
        !CurveBoxMeetsLine(aPiece, aLine)) {
        return;
    }
    // Serves both as the split parameter and, for a flat piece, as the parameter reported for a
    // crossing. The reported value can thus be off by up to half the piece's parameter width,
    // which is why matches are later compared with tolerances.
    const double tMid = (tStart + tEnd) / 2;
    if (CurveFlat(aPiece, tEnd - tStart)) {
        const TCoordinatePoint& start = CurveStart(aPiece);
        const TCoordinatePoint& end = CurveEnd(aPiece);
        // Only the piece that holds the curve's real start may report parameter 0; a joint between
        // two pieces is not an end. The exact 0 is passed instead of the piece's middle parameter,
        // so that later steps can recognise the match as an end.
        if (SameValueFine(tStart, 0) && OnLineSegment(start, aLine)) {
            aResult.AddMatch(0, start);
        }
        if (SameValueFine(tEnd, 1) && OnLineSegment(end, aLine)) {
            aResult.AddMatch(1, end);
        }
        TCoordinatePoint cross;
        // Runs even after an end match, so one crossing can arrive twice, once with 0 or 1 and
        // once with tMid. The collector's duplicate test and Consolidate bring such pairs
        // together.
        if (TIntersectingCurves::IntersectingLines(aLine, LineDouble(start, end), aExcludes, cross)) {
            aResult.AddMatch(tMid, cross);
        }
        return;
    }
    TCurve left;
    TCurve right;
    HalveCurve(aPiece, left, right);
    const int32_t depth = aDepth + 1;
    // A line this short is kept whole and only the curve is halved, which gives two calls instead
    // of four. Halving it further would add calls without narrowing the search noticeably.
    if (IsShortLine(aLine)) {
        SearchCurveAgainstLine(left, aLine, tStart, tMid, aExcludes, aResult, depth, aFiniteBelow);
        SearchCurveAgainstLine(right, aLine, tMid, tEnd, aExcludes, aResult, depth, aFiniteBelow);
        return;
    }
    TLineDouble line1;
    TLineDouble line2;
    HalveLine(aLine, line1, line2);
    // Both halves of the curve meet both halves of the line, since the curve may cross the line in
    // either direction or more than once. The order of the calls decides the order in which
    // matches reach AddMatch, and what that does with a match depends on how many it already
    // holds, so another order can give another result.
    SearchCurveAgainstLine(left, line1, tStart, tMid, aExcludes, aResult, depth, aFiniteBelow);
    SearchCurveAgainstLine(right, line2, tMid, tEnd, aExcludes, aResult, depth, aFiniteBelow);
    SearchCurveAgainstLine(right, line1, tMid, tEnd, aExcludes, aResult, depth, aFiniteBelow);
    SearchCurveAgainstLine(left, line2, tStart, tMid, aExcludes, aResult, depth, aFiniteBelow);
}

// The whole curve and segment test: rules for straight curves first, then the search, then the
// clean-up of the collector. Matches are added to what aResult already holds, and the clean-up
// covers those too.
template <class TCurve>
void IntersectCurveWithLine(const TCurve& aCurve, const TLineDouble& aLine, const TCoordinateList& aExcludes,
                            TIntersectingLineBezier& aResult) {
    // Input with a NaN or infinite coordinate gives no matches and leaves the collector as it was.
    if (!GeometryFinite(aCurve) || !GeometryFinite(aLine)) {
        return;
    }
    const TCoordinatePoint& a = CurveStart(aCurve);
    const TCoordinatePoint& c = CurveEnd(aCurve);
    bool headTail = false;
    if (CurveStraight(aCurve)) {
        // A straight curve that has the segment's own two ends, in either direction, coincides
        // with it. No crossing is reported, as otherwise both ends would be.
        if ((TCoordinatePoint::IsEqual(a, aLine.Point1) && TCoordinatePoint::IsEqual(c, aLine.Point2)) ||
            (TCoordinatePoint::IsEqual(a, aLine.Point2) && TCoordinatePoint::IsEqual(c, aLine.Point1))) {
            return;
        }
        // For a straight curve the ends are tried directly, with their exact parameters 0 and 1.
        // If one of them counts, the subdivision is not needed.
        if (OnLineSegment(a, aLine)) {
            aResult.AddMatch(0, a);
        }
        if (OnLineSegment(c, aLine)) {
            aResult.AddMatch(1, c);
        }
        // Excluded ends must go before the test that follows. Otherwise a hit at an excluded joint
        // would end the call here and a crossing elsewhere on the curve would never be searched
        // for.
        aResult.Exclude(aExcludes);
        if (aResult.FoundIt()) {
            return;
        }
        // Only a curve running along the line gives a spray of chord crossings to thin out; one that
        // crosses it keeps its crossing.
        headTail = StraightCurveAlong(aCurve, aLine.Point1, aLine.Point2);
    }
    // The size of the coordinates is tested once here for the whole curve. With large but finite
    // coordinates the flag is false and the search tests the pieces one by one.
    SearchCurveAgainstLine(aCurve, aLine, 0, 1, aExcludes, aResult, 0, HalvingStaysFinite(aCurve));
    // Excluded points go before merging, so that an excluded neighbour cannot absorb a real crossing.
    aResult.Exclude(aExcludes);
    aResult.Consolidate(headTail);
}

// A piece of the two-curve search with what its comparisons read: its box, taken when the piece is
// made, and its flatness, taken when first asked (a piece always covers the same parameter range). Each
// half of a halved piece meets both halves of the other curve: measured once, it serves both.
template <class TCurve> struct CurveSearchPiece {
    // Leaves Box unmeasured: whoever fills Curve afterwards has to call Measure before the piece
    // enters the search, as HalvePiece does.
    CurveSearchPiece() = default;
    explicit CurveSearchPiece(const TCurve& aCurve) : Curve(aCurve) { Measure(); }

    TCurve Curve;
    TDoubleRect Box;

    // Has to follow each change of Curve, because the search prunes by Box alone. It does not
    // reset the remembered flatness, so a piece whose flatness was already asked must not be given
    // another curve.
    void Measure() { Box = TIntersecting::CurveSearchBox(Curve); }

    // aTDiff counts only on the first call; later calls return the remembered answer whatever they
    // pass. This holds because the search hands a piece down together with its unchanged parameter
    // range.
    bool Flat(double aTDiff) const {
        if (fFlat < 0) {
            fFlat = CurveFlat(Curve, aTDiff) ? 1 : 0;
        }
        return fFlat != 0;
    }

private:
    // -1 is not asked yet, 0 is not flat, 1 is flat. It is mutable because the search passes its
    // pieces by const reference and still fills in the answer.
    mutable int8_t fFlat = -1;
};

// The targets should be freshly constructed: their boxes are measured here, but an old flatness
// answer in them would stay.
template <class TCurve>
void HalvePiece(const CurveSearchPiece<TCurve>& aPiece, CurveSearchPiece<TCurve>& aLeft,
                CurveSearchPiece<TCurve>& aRight) {
    HalveCurve(aPiece.Curve, aLeft.Curve, aRight.Curve);
    aLeft.Measure();
    aRight.Measure();
}

// Range search of two curve pieces; aFiniteBelow as in the search against a segment, for both.
template <class TCurve1, class TCurve2>
void SearchCurveAgainstCurve(const CurveSearchPiece<TCurve1>& aSearch1,
                             const CurveSearchPiece<TCurve2>& aSearch2, double t1s, double t1e, double t2s,
                             double t2e, const TCoordinateList& aExcludes, TIntersectingBeziers& aResult,
                             int32_t aDepth, bool aFiniteBelow) {
    const TCurve1& aPiece1 = aSearch1.Curve;
    const TCurve2& aPiece2 = aSearch2.Curve;
    // Most of the pruning happens here: a pair whose boxes do not overlap cannot cross and is
    // dropped with all its halves. The depth counts halving steps of the pair, whether one or both
    // curves were halved in a step.
    if (aDepth > kIntersectingMaxDepth ||
        (!aFiniteBelow && (!GeometryFinite(aPiece1) || !GeometryFinite(aPiece2))) ||
        !TIntersecting::OverlappingBoundingBoxesReal(aSearch1.Box, aSearch2.Box)) {
        return;
    }
    const bool flat1 = aSearch1.Flat(t1e - t1s);
    const bool flat2 = aSearch2.Flat(t2e - t2s);
    const double t1m = (t1s + t1e) / 2;
    const double t2m = (t2s + t2e) / 2;
    const int32_t depth = aDepth + 1;
    // A curve is halved until it is flat, independently of the other. Two curved pieces give four
    // pairs; when one is already flat it is passed on whole, with its box, flatness and parameter
    // range, and only the other narrows, giving two pairs.
    if (!flat1) {
        CurveSearchPiece<TCurve1> left1;
        CurveSearchPiece<TCurve1> right1;
        HalvePiece(aSearch1, left1, right1);
        if (!flat2) {
            CurveSearchPiece<TCurve2> left2;
            CurveSearchPiece<TCurve2> right2;
            HalvePiece(aSearch2, left2, right2);
            SearchCurveAgainstCurve(left1, left2, t1s, t1m, t2s, t2m, aExcludes, aResult, depth,
                                    aFiniteBelow);
            SearchCurveAgainstCurve(right1, left2, t1m, t1e, t2s, t2m, aExcludes, aResult, depth,
                                    aFiniteBelow);
            SearchCurveAgainstCurve(left1, right2, t1s, t1m, t2m, t2e, aExcludes, aResult, depth,
                                    aFiniteBelow);
            SearchCurveAgainstCurve(right1, right2, t1m, t1e, t2m, t2e, aExcludes, aResult, depth,
                                    aFiniteBelow);
        } else {
            SearchCurveAgainstCurve(left1, aSearch2, t1s, t1m, t2s, t2e, aExcludes, aResult, depth,
                                    aFiniteBelow);
            SearchCurveAgainstCurve(right1, aSearch2, t1m, t1e, t2s, t2e, aExcludes, aResult, depth,
                                    aFiniteBelow);
        }
        return;
    }
    // The first piece is flat here, so its range t1s to t1e goes down unchanged while the second
    // is halved.
    if (!flat2) {
        CurveSearchPiece<TCurve2> left2;
        CurveSearchPiece<TCurve2> right2;
        HalvePiece(aSearch2, left2, right2);
        SearchCurveAgainstCurve(aSearch1, left2, t1s, t1e, t2s, t2m, aExcludes, aResult, depth, aFiniteBelow);
        SearchCurveAgainstCurve(aSearch1, right2, t1s, t1e, t2m, t2e, aExcludes, aResult, depth,
                                aFiniteBelow);
        return;
    }
    const TCoordinatePoint& start1 = CurveStart(aPiece1);
    const TCoordinatePoint& end1 = CurveEnd(aPiece1);
    const TCoordinatePoint& start2 = CurveStart(aPiece2);
    const TCoordinatePoint& end2 = CurveEnd(aPiece2);
    // From here on both pieces are flat and their chords stand in for them. Ends of the curves are
    // compared first, because they can be reported with exact parameters, then the chords are
    // crossed.
    const TLineDouble chord1 = LineDouble(start1, end1);
    const TLineDouble chord2 = LineDouble(start2, end2);
    // These tell whether a piece holds a real end of its whole curve. Ends of inner pieces are
    // mere split points and must not be reported with parameter 0 or 1.
    const bool head1 = SameValueFine(t1s, 0);
    const bool tail1 = SameValueFine(t1e, 1);
    const bool head2 = SameValueFine(t2s, 0);
    const bool tail2 = SameValueFine(t2e, 1);
    const bool ends2 = head2 || tail2;
    // Takes an end p of the first curve, with its exact parameter t1. If the second piece holds an
    // end of its own curve, p is compared with that end and the match gets exact parameters on
    // both sides. Against an inner piece, p only has to lie on the chord and the second parameter
    // is the piece's middle. Other meetings are left to the chord crossing below.
    const auto endOfFirst = [&](const TCoordinatePoint& p, double t1) {
        if (head2 && TCoordinatePoint::IsEqual(p, start2)) {
            aResult.AddMatch(t1, 0, p);
        }
        if (tail2 && TCoordinatePoint::IsEqual(p, end2)) {
            aResult.AddMatch(t1, 1, p);
        }
        if (!ends2 && OnLineSegment(p, chord2)) {
            aResult.AddMatch(t1, t2m, p);
        }
    };
    if (head1) {
        endOfFirst(start1, 0);
    }
    if (tail1) {
        endOfFirst(end1, 1);
    }
    // The mirrored case: an end of the second curve touching an inner piece of the first. Pieces
    // that hold an end of the first curve were handled by endOfFirst.
    if (!head1 && !tail1) {
        if (head2 && OnLineSegment(start2, chord1)) {
            aResult.AddMatch(t1m, 0, start2);
        }
        if (tail2 && OnLineSegment(end2, chord1)) {
            aResult.AddMatch(t1m, 1, end2);
        }
    }
    TCoordinatePoint cross;
    // Tried even when an end matched above, so the same place may be added again with the middle
    // parameters. Consolidate later merges entries that lie close together and follow each other
    // in its order.
    if (TIntersectingCurves::IntersectingLines(chord1, chord2, aExcludes, cross)) {
        aResult.AddMatch(t1m, t2m, cross);
    }
}

// Accepts either drawing direction: the ends may match start to start or start to end.
bool SameCurveEnds(const TCoordinatePoint& a1, const TCoordinatePoint& c1, const TCoordinatePoint& a2,
                   const TCoordinatePoint& c2) {
    return (TCoordinatePoint::IsEqual(a1, a2) && TCoordinatePoint::IsEqual(c1, c2)) ||
           (TCoordinatePoint::IsEqual(a1, c2) && TCoordinatePoint::IsEqual(c1, a2));
}

// The two-curve search after the rules for identical curves. aSkipSearch: the one match is in.
template <class TCurve1, class TCurve2>
void IntersectCurveWithCurve(const TCurve1& aCurve1, const TCurve2& aCurve2, const TCoordinateList& aExcludes,
                             TIntersectingBeziers& aResult, bool headTail, bool aSkipSearch) {
    // With aSkipSearch the caller has already added the single match at both ends. Exclusion still
    // has to run on it, so an excluded end point leaves no match at all.
    if (!aSkipSearch) {
        // Each curve starts as one piece over its full range 0 to 1. The finiteness tests are
        // dropped for the pair only if both curves allow it, since one flag serves both.
        SearchCurveAgainstCurve(CurveSearchPiece<TCurve1>(aCurve1), CurveSearchPiece<TCurve2>(aCurve2), 0, 1,
                                0, 1, aExcludes, aResult, 0,
                                HalvingStaysFinite(aCurve1) && HalvingStaysFinite(aCurve2));
    }
    aResult.Exclude(aExcludes);
    aResult.Consolidate(headTail);
}

// Both curves straight: nothing when they share both ends; head and tail only when they run along one
// line. False: stop.
template <class TCurve1, class TCurve2>
bool StraightCurvePair(const TCurve1& aCurve1, const TCurve2& aCurve2, bool& headTail) {
    // Set on each path, so that a caller never goes on with an old value. True is returned for any
    // pair that is not straight on both sides, meaning that the normal search should run.
    headTail = false;
    if (!CurveStraight(aCurve1) || !CurveStraight(aCurve2)) {
        return true;
    }
    // Two straight curves with the same ends coincide over their whole length, and the caller then
    // returns without a match. This comes before the identity rules of the callers, so identical
    // straight curves give nothing, while identical bent ones can give one match at their end.
    if (SameCurveEnds(CurveStart(aCurve1), CurveEnd(aCurve1), CurveStart(aCurve2), CurveEnd(aCurve2))) {
        return false;
    }
    const TCoordinatePoint& a = CurveStart(aCurve1);
    const TCoordinatePoint& b = CurveEnd(aCurve1);
    // A degenerate first curve has no direction of its own: take the second's.
    headTail = TCoordinatePoint::IsEqual(a, b)
                   ? StraightCurveAlong(aCurve1, CurveStart(aCurve2), CurveEnd(aCurve2))
                   : StraightCurveAlong(aCurve2, a, b);
    return true;
}

// Adds a point found near the circle, or improves the held one within 5 units.
void AddCircleMatch(TIntersectingData& aData, const TCoordinatePoint& aPoint, double aDeviation, double aT) {
    bool held = false;
    for (int32_t i = 0; i < aData.NumberOfMatches; ++i) {
        TIntersectingDataMatch& entry = aData.Match[static_cast<size_t>(i)];
        if (TIntersecting::DistanceBetweenPoints(entry.Point, aPoint) < kCircleSamePointDistance) {
            held = true;
            // The search meets the same crossing through many neighbouring pieces, and the point
            // nearest the circle wins. With radius 50, a point at distance 49 is held with
            // deviation 1; one 3 units away from it at distance 49.8 has deviation 0.2 and
            // replaces it. On equal deviation the held one stays.
            if (entry.Deviation > aDeviation) {
                entry = {aT, aDeviation, aPoint};
            }
        }
    }
    // A point far from the held ones opens a new entry. When the array is full such a point is
    // dropped, though held entries can still be improved.
    if (!held && aData.NumberOfMatches < static_cast<int32_t>(aData.Match.size())) {
        aData.Match[static_cast<size_t>(aData.NumberOfMatches)] = {aT, aDeviation, aPoint};
        ++aData.NumberOfMatches;
    }
    // An improvement can change the parameter of an entry, so the order of the first two is
    // restored after each call and not just after an addition.
    if (aData.NumberOfMatches >= 2 && aData.Match[0].T > aData.Match[1].T) {
        std::swap(aData.Match[0], aData.Match[1]);
    }
}

// Every piece down to intervals below 2e-4, without box pruning: the halving ends by the interval
// width alone, whatever the coordinates.
template <class TCurve>
void SearchCurveAgainstCircle(const TCurve& aPiece, const TCoordinatePoint& aMid, double aRadius,
                              double tStart, double tEnd, TIntersectingData& aData) {
    const TCoordinatePoint& start = CurveStart(aPiece);
    const TCoordinatePoint& end = CurveEnd(aPiece);
    // The deviation is the distance from the circle line itself, so points inside and outside the
    // circle count alike.
    const double dS = std::fabs(TIntersecting::DistanceBetweenPoints(aMid, start) - aRadius);
    const double dE = std::fabs(TIntersecting::DistanceBetweenPoints(aMid, end) - aRadius);
    // At most one end is offered, the one nearer the circle. On a tie neither is, and a NaN
    // distance makes both comparisons false, so such a piece adds nothing.
    if (dS < dE && dS < kCircleNearDistance) {
        AddCircleMatch(aData, start, dS, tStart);
    } else if (dS > dE && dE < kCircleNearDistance) {
        AddCircleMatch(aData, end, dE, tEnd);
    }
    // h is used from both sides: tEnd - h and tStart + h are the same middle. Widths here are
    // powers of two, so the values are exact and the halves meet without a gap.
    const double h = (tEnd - tStart) / 2;
    // Thirteen halvings lead from width 1 to 2^-13, where h is about 0.000061 and the recursion
    // stops. That makes 8192 smallest pieces for a curve, a fixed amount of work that does not
    // depend on the circle.
    if (h >= kCircleMinHalfWidth) {
        TCurve left;
        TCurve right;
        HalveCurve(aPiece, left, right);
        SearchCurveAgainstCircle(left, aMid, aRadius, tStart, tEnd - h, aData);
        SearchCurveAgainstCircle(right, aMid, aRadius, tStart + h, tEnd, aData);
    }
}

// The largest parameter of the circle's crossings, or the default when none lies beyond the middle.
double ExtendCircleParameter(const TIntersectingData& aData) {
    // Stays at -1 when there are no matches, which falls to the default below like any other value
    // up to 0.5.
    double t = -1;
    for (int32_t i = 0; i < aData.NumberOfMatches; ++i) {
        t = std::max(t, aData.Match[static_cast<size_t>(i)].T);
    }
    // On the doubled curve 0.5 is the old end, so a crossing at or before it lies on the original
    // part and cannot end an extension. Matches at 0.3 and 0.7 give 0.7; a match at 0.3 alone
    // gives 0.75.
    return t <= 0.5 ? kExtendDefaultParameter : t;
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// Match records

bool TIntersectingMatchLineBezier::IsEqual(const TIntersectingMatchLineBezier& aOther) const {
    // Both the parameter and the point must agree. A curve that passes through one point twice has
    // two different matches there.
    return SameMatchParameter(CrossT, aOther.CrossT) &&
           TIntersecting::SamePoint(CrossPoint, aOther.CrossPoint, kMatchTolerance);
}

bool TIntersectingMatchBeziers::IsEqual(const TIntersectingMatchBeziers& aOther) const {
    return SameMatchParameter(CrossT1, aOther.CrossT1) && SameMatchParameter(CrossT2, aOther.CrossT2) &&
           TIntersecting::SamePoint(CrossPoint, aOther.CrossPoint, kMatchTolerance);
}

// ---------------------------------------------------------------------------------------------------
// Curve and segment collector

void TIntersectingLineBezier::AddMatch(double aCrossT, const TCoordinatePoint& aCrossPoint) {
    // Holds at most three matches, in ascending order of parameter, and what happens to a new one
    // depends on the count. The order must stay intact, because the branches below compare only
    // with the first and the last entry.
    const TIntersectingMatchLineBezier match{aCrossPoint, aCrossT};
    switch (Match.Count()) {
    case 0:
        Match.Add(match);
        break;
    case 1: {
        const double f = Match[0].CrossT;
        if (Exists(aCrossT, aCrossPoint)) {
            // Of two records of one crossing, the one nearer its end of the curve stays. Held
            // 0.992 and new 1: the new one is above 0.5 and not below the held, so it replaces it.
            // Held 0 and new 0.008: both comparisons are false and the 0 stays. Exact end
            // parameters therefore win over middle ones.
            if ((aCrossT > 0.5) != (aCrossT < f)) {
                Match.SetItems(0, match);
            }
        } else if (aCrossT < f) {
            Match.Insert(0, match);
        } else {
            Match.Add(match);
        }
        break;
    }
    case 2:
        // No duplicate test from here on; near-equal entries are left to Consolidate. With 0.2 and
        // 0.8 held, a new 0.5 goes in between, and so does a value equal to one of them.
        if (aCrossT < Match[0].CrossT) {
            Match.Insert(0, match);
        } else if (aCrossT > Match[1].CrossT) {
            Match.Add(match);
        } else {
            Match.Insert(1, match);
        }
        break;
    case 3:
        // The count no longer grows: a match outside the held range replaces the outermost entry
        // on that side, and one within it is dropped. With 0.1, 0.5 and 0.9 held, a new 0.95 takes
        // the place of 0.9 and a new 0.6 is ignored.
        if (aCrossT < Match[0].CrossT) {
            Match.SetItems(0, match);
        } else if (aCrossT > Match[2].CrossT) {
            Match.SetItems(2, match);
        }
        break;
    default:
        break;
    }
}

bool TIntersectingLineBezier::Exists(double aCrossT, const TCoordinatePoint& aCrossPoint) const {
    for (const TIntersectingMatchLineBezier& m : Match) {
        if (SameMatchParameter(m.CrossT, aCrossT) && TIntersecting::SamePointEx(m.CrossPoint, aCrossPoint)) {
            return true;
        }
    }
    return false;
}

namespace {

// Removing every match near any excluded point is the same as removing them point by point.
template <class TMatch> void RemoveExcludedMatches(TList<TMatch>& aMatch, const TCoordinateList& aExcludes) {
    if (aExcludes.IsEmpty()) {
        return;
    }
    // Runs from the back, so that a deletion shifts only entries that were already visited.
    for (int32_t i = aMatch.Count() - 1; i >= 0; --i) {
        for (const TCoordinatePoint& p : aExcludes) {
            if (TIntersecting::SamePointEx(aMatch[i].CrossPoint, p)) {
                aMatch.Delete(i);
                // The entry at i is gone, so it must not be compared with further excluded points:
                // the index now names another entry or none.
                break;
            }
        }
    }
}

// From the second-to-last entry down to the first: of two neighbours nearer than 0.5 units one goes,
// the later one when aKeepEarlier says so for the earlier. Done in one pass: the survivor to the right
// is what each entry meets.
template <class TMatch, class TKeepEarlier>
void MergeNeighbourMatches(TList<TMatch>& aMatch, TKeepEarlier aKeepEarlier) {
    const int32_t count = aMatch.Count();
    if (count < 2) {
        return;
    }
    // Filled from last to first, so that its back is always the survivor that the next entry on
    // the left has to meet.
    std::vector<TMatch> reversed;
    reversed.reserve(static_cast<size_t>(count));
    reversed.push_back(aMatch[count - 1]);
    for (int32_t i = count - 2; i >= 0; --i) {
        const TMatch& current = aMatch[i];
        TMatch& right = reversed.back();
        // The distance is taken to the survivor, not to the original neighbour, so the outcome
        // depends on what was kept. Take points at x = 0, 0.3 and 0.6. If the earlier is kept, 0.3
        // replaces 0.6, then 0 replaces 0.3, and one remains. If the later is kept, 0.3 falls to
        // 0.6, but 0 is 0.6 away from it and two remain.
        if (TIntersecting::DistanceBetweenPoints(current.CrossPoint, right.CrossPoint) <
            kCrossingMergeDistance) {
            if (aKeepEarlier(current)) {
                right = current;
            }
        } else {
            reversed.push_back(current);
        }
    }
    // The list is emptied only now, since the loop above reads from it. Writing back from the rear
    // of the vector restores the ascending order.
    aMatch.Clear();
    for (auto it = reversed.rbegin(); it != reversed.rend(); ++it) {
        aMatch.Add(*it);
    }
}

bool ParameterAtEnd(double t) {
    return SameValueFine(t, 0) || SameValueFine(t, 1);
}

} // namespace

void TIntersectingLineBezier::Exclude(const TCoordinateList& aExcludes) {
    RemoveExcludedMatches(Match, aExcludes);
}

void TIntersectingLineBezier::Consolidate(bool aOnlyHeadOrTail) {
    // A single match is kept even when only ends are asked for; the filter below works on two or
    // more.
    if (Match.Count() <= 1) {
        return;
    }
    if (aOnlyHeadOrTail) {
        for (int32_t i = Match.Count() - 1; i >= 0; --i) {
            if (!ParameterAtEnd(Match[i].CrossT)) {
                Match.Delete(i);
            }
        }
    }
    // The filter may have left one match or none, and then there is nothing to sort or merge.
    if (Match.Count() <= 1) {
        return;
    }
    // Merging looks at neighbours only, so the matches have to be in parameter order first.
    Match.StableSort([](const TIntersectingMatchLineBezier& a, const TIntersectingMatchLineBezier& b) {
        return CompareDoubles(a.CrossT, b.CrossT);
    });
    // Below the middle the earlier match survives, from the middle on the later, so the one closer
    // to the curve's end stays. Of 0 and 0.004 at one point the 0 is kept; of 0.996 and 1 the 1 is
    // kept.
    MergeNeighbourMatches(Match, [](const TIntersectingMatchLineBezier& m) { return m.CrossT < 0.5; });
}

// ---------------------------------------------------------------------------------------------------
// Two-curve collector

void TIntersectingBeziers::AddMatch(double aCrossT1, double aCrossT2, const TCoordinatePoint& aCrossPoint) {
    // Adds without a limit or a duplicate test, unlike the collector for a segment; thinning out
    // is left to Consolidate. The last value is the score that it sorts by, the product of the two
    // parameters.
    Match.Add({aCrossPoint, aCrossT1, aCrossT2, aCrossT1 * aCrossT2});
}

bool TIntersectingBeziers::Exists(double aCrossT1, double aCrossT2,
                                  const TCoordinatePoint& aCrossPoint) const {
    for (const TIntersectingMatchBeziers& m : Match) {
        if (SameMatchParameter(m.CrossT1, aCrossT1) && SameMatchParameter(m.CrossT2, aCrossT2) &&
            TIntersecting::SamePointEx(m.CrossPoint, aCrossPoint)) {
            return true;
        }
    }
    return false;
}

void TIntersectingBeziers::Exclude(const TCoordinateList& aExcludes) {
    RemoveExcludedMatches(Match, aExcludes);
}

void TIntersectingBeziers::Consolidate(bool aOnlyHeadOrTail) {
    if (aOnlyHeadOrTail) {
        // A match stays if it is at an end of either curve. This runs before the count is tested,
        // so here even a single match away from the ends is removed.
        for (int32_t i = Match.Count() - 1; i >= 0; --i) {
            if (!ParameterAtEnd(Match[i].CrossT1) && !ParameterAtEnd(Match[i].CrossT2)) {
                Match.Delete(i);
            }
        }
    }
    if (Match.Count() <= 1) {
        return;
    }
    // Two parameters give no single order, so the product stands in. Entries next to each other by
    // score need not be neighbours along either curve; the distance test in the merge decides
    // whether they are one crossing.
    Match.StableSort([](const TIntersectingMatchBeziers& a, const TIntersectingMatchBeziers& b) {
        return CompareDoubles(a.Score, b.Score);
    });
    // 0.25 is the score at the middle of both curves, 0.5 x 0.5. Of (0, 0) and (0.004, 0.004) at
    // one point the first is kept; of (0.996, 0.996), score about 0.992, and (1, 1) the second is,
    // so exact ends survive at both sides.
    MergeNeighbourMatches(Match, [](const TIntersectingMatchBeziers& m) { return m.Score < 0.25; });
}

// ---------------------------------------------------------------------------------------------------
// Segment and segment

bool TIntersectingCurves::CollinearOverlap(const TLineDouble& aLine1, const TLineDouble& aLine2,
                                           TCoordinatePoint& S, TCoordinatePoint& E) {
    // Points on a nearly vertical line cannot be ordered by X, so Y is used when the first line's
    // X values differ by less than 0.001. The same axis serves both lines, which the caller has
    // found to lie on one line.
    const bool byY = std::fabs(aLine1.x1() - aLine1.x2()) < 0.001;
    const auto coord = [byY](const TCoordinatePoint& p) { return byY ? p.Y : p.X; };
    const auto lowUp = [&coord](const TLineDouble& l, TCoordinatePoint& low, TCoordinatePoint& up) {
        const bool firstLow = coord(l.Point1) <= coord(l.Point2);
        low = firstLow ? l.Point1 : l.Point2;
        up = firstLow ? l.Point2 : l.Point1;
    };
    TCoordinatePoint low1, up1, low2, up2;
    lowUp(aLine1, low1, up1);
    lowUp(aLine2, low2, up2);
    // The overlap runs from the higher of the two lower ends to the lower of the two upper ends.
    // For 0 to 10 and 4 to 15 along X that is 4 to 10. S and E are copies of input points, so no
    // rounding enters.
    S = coord(low2) > coord(low1) ? low2 : low1;
    E = coord(up2) < coord(up1) ? up2 : up1;
    // Lines that merely touch give E equal to S and count as not overlapping. S and E are written
    // in either case and mean an overlap only when this is true.
    return coord(E) > coord(S);
}

bool TIntersectingCurves::IntersectingLines(const TLineDouble& aLine1, const TLineDouble& aLine2,
                                            const TCoordinateList& aExcludes, TCoordinatePoint& aCrossPoint) {
    const bool q1Free = NotExcluded(aExcludes, aLine2.Point1);
    const bool q2Free = NotExcluded(aExcludes, aLine2.Point2);
    // A common end is taken before any computation, which returns the input point itself instead
    // of a rounded crossing. The point must be free on both sides; an excluded common end falls
    // through to the general test, which applies the exclusions again.
    const auto sharedEnd = [&](const TCoordinatePoint& p) {
        return NotExcluded(aExcludes, p) && ((q1Free && TCoordinatePoint::IsEqual(p, aLine2.Point1)) ||
                                             (q2Free && TCoordinatePoint::IsEqual(p, aLine2.Point2)));
    };
    if (sharedEnd(aLine1.Point1)) {
        aCrossPoint = aLine1.Point1;
        return true;
    }
    if (sharedEnd(aLine1.Point2)) {
        aCrossPoint = aLine1.Point2;
        return true;
    }
    // A cheap rejection before the lines are crossed. It also comes before the test for one common
    // line, so separate segments on the same line usually end here.
    const TDoubleRect r1 = TIntersecting::MakeBoundingBox(aLine1.Point1, aLine1.Point2);
    const TDoubleRect r2 = TIntersecting::MakeBoundingBox(aLine2.Point1, aLine2.Point2);
    if (!TDoubleRect::Overlaps(r1, r2)) {
        return false;
    }
    TCoordinatePoint cross;
    bool sameLine = false;
    if (!TIntersecting::IntersectingFullLines(aLine1, aLine2, cross, sameLine)) {
        return false;
    }
    if (!sameLine) {
        // The crossing belongs to the infinite lines, so it must also lie in the boxes of both
        // segments. The small margin keeps a crossing at a segment's end that rounding has pushed
        // just outside.
        if (TIntersecting::PointInRectMargin(r1, cross, kCrossingBoxMargin) &&
            TIntersecting::PointInRectMargin(r2, cross, kCrossingBoxMargin) &&
            NotExcluded(aExcludes, cross)) {
            aCrossPoint = cross;
            return true;
        }
        return false;
    }
    // Segments on one line share a whole stretch, yet one point is reported: the start of the
    // overlap, or its end when the start is excluded. For an overlap from 4 to 10 with 4 excluded
    // the result is 10; with both excluded there is none.
    TCoordinatePoint s;
    TCoordinatePoint e;
    if (!CollinearOverlap(aLine1, aLine2, s, e)) {
        return false;
    }
    if (NotExcluded(aExcludes, s)) {
        aCrossPoint = s;
        return true;
    }
    if (NotExcluded(aExcludes, e)) {
        aCrossPoint = e;
        return true;
    }
    return false;
}

// ---------------------------------------------------------------------------------------------------
// Curve and segment

void TIntersectingCurves::IntersectingBezierWithDoubleLine(const TBezierQuadratic& aBezier,
                                                           const TLineDouble& aLine,
                                                           const TCoordinateList& aExcludes,
                                                           TCoordinateList& aIntersectingPoints,
                                                           TIntersectingLineBezier& aIntersectingLineBezier) {
    (void)aIntersectingPoints;
    IntersectCurveWithLine(aBezier, aLine, aExcludes, aIntersectingLineBezier);
}

void TIntersectingCurves::IntersectingBezierCubicWithDoubleLine(
    const TBezierCubic& aBezier, const TLineDouble& aLine, const TCoordinateList& aExcludes,
    TCoordinateList& aIntersectingPoints, TIntersectingLineBezier& aIntersectingLineBezier) {
    (void)aIntersectingPoints;
    IntersectCurveWithLine(aBezier, aLine, aExcludes, aIntersectingLineBezier);
}

// ---------------------------------------------------------------------------------------------------
// Curve and curve

void TIntersectingCurves::IntersectingBeziers(const TBezierQuadratic& aBezier1,
                                              const TBezierQuadratic& aBezier2,
                                              const TCoordinateList& aExcludes,
                                              TCoordinateList& aIntersectingPoints,
                                              TIntersectingBeziers& aIntersectingBeziers) {
    (void)aIntersectingPoints;
    if (!GeometryFinite(aBezier1) || !GeometryFinite(aBezier2)) {
        return;
    }
    bool headTail = false;
    if (!StraightCurvePair(aBezier1, aBezier2, headTail)) {
        return;
    }
    const auto same = [](const TCoordinatePoint& a, const TCoordinatePoint& b) {
        return TIntersecting::SamePointEx(a, b);
    };
    const TBezierQuadratic& q1 = aBezier1;
    const TBezierQuadratic& q2 = aBezier2;
    // The second curve is the first drawn backwards: they coincide everywhere and no match is
    // reported.
    if (same(q1.PointC, q2.PointA) && same(q1.PointB, q2.PointB) && same(q1.PointA, q2.PointC)) {
        return;
    }
    // Two cases give a single match at the ends and no search: curves identical in the same
    // direction, where the pieces would match along the whole length, and two tiny curves that
    // share their end, each with a control polygon shorter than 0.1 units.
    const bool endOnly =
        (same(q1.PointC, q2.PointC) && q1.Length() < 0.1 && q2.Length() < 0.1) ||
        (same(q1.PointA, q2.PointA) && same(q1.PointB, q2.PointB) && same(q1.PointC, q2.PointC));
    if (endOnly) {
        aIntersectingBeziers.AddMatch(1, 1, q1.PointC);
    }
    IntersectCurveWithCurve(q1, q2, aExcludes, aIntersectingBeziers, headTail, endOnly);
}

void TIntersectingCurves::IntersectingBeziersCubic(const TBezierCubic& aBezier1, const TBezierCubic& aBezier2,
                                                   const TCoordinateList& aExcludes,
                                                   TCoordinateList& aIntersectingPoints,
                                                   TIntersectingBeziers& aIntersectingBeziers) {
    (void)aIntersectingPoints;
    if (!GeometryFinite(aBezier1) || !GeometryFinite(aBezier2)) {
        return;
    }
    bool headTail = false;
    if (!StraightCurvePair(aBezier1, aBezier2, headTail)) {
        return;
    }
    const auto same = [](const TCoordinatePoint& a, const TCoordinatePoint& b) {
        return TIntersecting::SamePointEx(a, b);
    };
    const TBezierCubic& c1 = aBezier1;
    const TBezierCubic& c2 = aBezier2;
    // As for quadratics, a curve and its reverse give no match, here with all four points compared
    // crosswise.
    if (same(c1.PointD, c2.PointA) && same(c1.PointC, c2.PointB) && same(c1.PointB, c2.PointC) &&
        same(c1.PointA, c2.PointD)) {
        return;
    }
    // Identical cubics get the one match at their ends. There is no rule for tiny curves here, so
    // those go through the search.
    const bool endOnly = same(c1.PointA, c2.PointA) && same(c1.PointB, c2.PointB) &&
                         same(c1.PointC, c2.PointC) && same(c1.PointD, c2.PointD);
    if (endOnly) {
        aIntersectingBeziers.AddMatch(1, 1, c1.PointD);
    }
    IntersectCurveWithCurve(c1, c2, aExcludes, aIntersectingBeziers, headTail, endOnly);
}

// The quadratic is always the first curve, so CrossT1 belongs to it and CrossT2 to the cubic.
void TIntersectingCurves::IntersectingBezierQuadraticCubic(const TBezierQuadratic& aBezier1,
                                                           const TBezierCubic& aBezier2,
                                                           const TCoordinateList& aExcludes,
                                                           TCoordinateList& aIntersectingPoints,
                                                           TIntersectingBeziers& aIntersectingBeziers) {
    (void)aIntersectingPoints;
    if (!GeometryFinite(aBezier1) || !GeometryFinite(aBezier2)) {
        return;
    }
    bool headTail = false;
    if (!StraightCurvePair(aBezier1, aBezier2, headTail)) {
        return;
    }
    // Curves of different kinds are not compared for identity beyond the straight case, so no
    // match is added beforehand and the search is never skipped.
    IntersectCurveWithCurve(aBezier1, aBezier2, aExcludes, aIntersectingBeziers, headTail, false);
}

// ---------------------------------------------------------------------------------------------------
// Curve and circle

TIntersectingData TIntersectingCurves::IntersectingBezierWithCircle(const TBezierQuadratic& TheBezier,
                                                                    const TCoordinatePoint& aCircleMid,
                                                                    double aCircleRadius) {
    // The collected points are samples at piece ends near the circle, not solved crossings. Each
    // keeps its remaining distance from the circle as its deviation.
    TIntersectingData data;
    SearchCurveAgainstCircle(TheBezier, aCircleMid, aCircleRadius, 0, 1, data);
    return data;
}

TIntersectingData TIntersectingCurves::IntersectingBezierCubicWithCircle(const TBezierCubic& TheBezier,
                                                                         const TCoordinatePoint& aCircleMid,
                                                                         double aCircleRadius) {
    TIntersectingData data;
    SearchCurveAgainstCircle(TheBezier, aCircleMid, aCircleRadius, 0, 1, data);
    return data;
}

// ---------------------------------------------------------------------------------------------------
// Curve extension

TBezierQuadratic ExtendQuadratic(const TCoordinatePoint& P0, const TCoordinatePoint& P1,
                                 const TCoordinatePoint& P2) {
    // The old end P2 lies at parameter 0.5 of the doubled curve, and the part beyond it is the
    // continuation to be cut.
    const TBezierQuadratic doubled = QuadraticFromPoints(P0, P1, P2);
    // The circle around the old end marks where the extension is 50 units away from it. For a
    // straight curve from (0, 0) over (50, 0) to (100, 0) the doubled one reaches (200, 0); the
    // circle meets it at parameters 0.25 and 0.75, and the larger puts the new end at (150, 0).
    const double t = ExtendCircleParameter(
        TIntersectingCurves::IntersectingBezierWithCircle(doubled, P2, kExtendCircleRadius));
    // The left part runs from P0 through the old end to the cut, so the result contains the
    // original curve and does not replace it by the added stretch.
    return QuadraticSplitLeft(SplitQuadratic(doubled, t));
}

TBezierCubic ExtendCubic(const TCoordinatePoint& P0, const TCoordinatePoint& P1, const TCoordinatePoint& P2,
                         const TCoordinatePoint& P3) {
    // A range up to 2 continues the cubic beyond its end by the same polynomial, so the old end P3
    // again lies at 0.5, as ExtendCircleParameter expects.
    const TBezierCubic doubled = SubCubic(P0, P1, P2, P3, 0, 2);
    const double t = ExtendCircleParameter(
        TIntersectingCurves::IntersectingBezierCubicWithCircle(doubled, P3, kExtendCircleRadius));
    return CubicSplitLeft(SplitCubic(doubled, t));
}

} // namespace qm
