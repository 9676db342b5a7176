#include "geometry/boolean/combiner.h"

#include "geometry/boolean/crossings.h"
#include "geometry/boolean/point_location.h"
#include "geometry/contour_keys.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

namespace qm {

namespace {

constexpr int32_t kMaxJoinTraceSteps = 20500;

int32_t SignOfCount(int32_t aValue) {
    return aValue > 0 ? 1 : (aValue < 0 ? -1 : 0);
}

// jn is the point just before j in a contour of aCount points.
bool IsJustBefore(int32_t jn, int32_t j, int32_t aCount) {
    return (aCount + j - jn) % aCount == 1;
}

// False only when no point of the boxed contour can equal aPoint: an equal point lies within 1e-7 of
// it, so aPoint lies at least that near to the box; the margin is ten times that.
bool NearJoinedContourBox(const TContourPointBox& aBox, const TCoordinatePoint& aPoint) {
    constexpr double kJoinBoxMargin = 1e-6;
    return !(aPoint.X < aBox.Left - kJoinBoxMargin || aPoint.X > aBox.Right + kJoinBoxMargin ||
             aPoint.Y < aBox.Low - kJoinBoxMargin || aPoint.Y > aBox.High + kJoinBoxMargin);
}

void ResetWalkedCounts(TContourMSI& aContour) {
    for (TTrueTypePointMSI* point : aContour) {
        point->AlreadyWalked = 0;
    }
}

// GetIndexOfEqualPoint asked of one contour many times, through an index of its points: the merging only
// reads the two contours it joins and builds new ones, so neither changes while it runs.
class JoinPointIndex {
public:
    explicit JoinPointIndex(const TContourMSI& aContour) : fIndex(aContour) {}

    // fIndex.Contour().GetIndexOfEqualPoint(aOther, aIndex, aOnlyOncurve).
    int32_t IndexOfEqualPoint(const TContourMSI& aOther, int32_t aIndex, bool aOnlyOncurve) const {
        if (!aOther.ValidIndex(aIndex)) {
            return -1;
        }
        const TTrueTypePointMSI& wanted = *aOther.Items(aIndex);
        if (aOnlyOncurve && !wanted.OnCurve) {
            return -1;
        }
        return fIndex.FirstIndexOfEqualPoint(wanted, &aOther == &fIndex.Contour() ? aIndex : -1);
    }

    // Some on-curve point of aOther equals an on-curve point of this contour: without one, no edge of
    // the two is shared.
    bool SharesOnCurvePointWith(const TContourMSI& aOther) const {
        for (int32_t i = 0; i < aOther.Count(); ++i) {
            if (aOther.Items(i)->OnCurve && IndexOfEqualPoint(aOther, i, true) >= 0) {
                return true;
            }
        }
        return false;
    }

private:
    TContourMSIPointIndex fIndex;
};

bool JoinAlongSharedEdgesIndexed(TContourMSIList& T, TContourMSI& X, TContourMSI& Y, const JoinPointIndex& aX,
                                 const JoinPointIndex& aY, const TContourMSIList& aBudget);
bool TraceJoinIndexed(TContourMSI& C, int32_t i, TContourMSI& O, TContourMSI& N, int32_t counter, bool skip,
                      const JoinPointIndex& aC, const JoinPointIndex& aO, const TContourMSIList& aBudget);

// JoinPair with the two contours' indexes made already.
bool JoinPairIndexed(TContourMSIList& T, TContourMSI& X, TContourMSI& Y, const JoinPointIndex& aX,
                     const JoinPointIndex& aY, const TContourMSIList& aBudget) {
    ResetWalkedCounts(X);
    ResetWalkedCounts(Y);
    if (X.Count() < 2 || Y.Count() < 2) {
        return false;
    }
    const bool first = JoinAlongSharedEdgesIndexed(T, X, Y, aX, aY, aBudget);
    const bool second = JoinAlongSharedEdgesIndexed(T, Y, X, aY, aX, aBudget);
    return first || second;
}

// A loop cut off against the direction of the outline it came from (see SplitAtRepeatedPoints) runs
// the other way round from the regions it is joined with. When a region lies inside such a loop and
// shares edges with it, the shared edges run opposite ways as between neighbours, but the loop is the
// region's outline, not its neighbour: joining them would cut the region out of the loop.
bool MayBeNestedLoop(TContourMSI& X, TContourMSI& Y) {
    return SignOfCount(X.UnitedDirection) == SignOfCount(Y.UnitedDirection) &&
           ContourDirection(X) != ContourDirection(Y);
}

// Some on-curve point of X is followed by a point that Y has just before its point equal to it: an edge
// that Y runs the other way. Every stretch that JoinAlongSharedEdges(T, X, Y) traces starts at such an
// edge (the lookups are the ones it makes), so without one it traces nothing.
// aVisit(i, j) at each such edge, X[i] being Y[j], in X's order; it returns true to stop there, and so
// does this. Y's points are looked up only near its box: most lookups find nothing.
template <typename TVisit>
bool VisitEdgesRunTheOtherWay(const TContourMSI& X, const TContourMSI& Y, const JoinPointIndex& aY,
                              TVisit&& aVisit) {
    const TContourPointBox yBox = ContourPointBox(Y);
    for (int32_t i = 0; i < X.Count(); ++i) {
        if (!NearJoinedContourBox(yBox, X.Items(i)->Coordinate)) {
            continue;
        }
        const int32_t j = aY.IndexOfEqualPoint(X, i, true);
        if (j < 0) {
            continue;
        }
        const int32_t jn = aY.IndexOfEqualPoint(X, X.NextIndex(i), false);
        if (jn >= 0 && IsJustBefore(jn, j, Y.Count()) && aVisit(i, j)) {
            return true;
        }
    }
    return false;
}

bool RunsAnEdgeTheOtherWay(const TContourMSI& X, const TContourMSI& Y, const JoinPointIndex& aY) {
    return VisitEdgesRunTheOtherWay(X, Y, aY, [](int32_t, int32_t) { return true; });
}

bool IsNestedLoop(TContourMSI& X, TContourMSI& Y) {
    if (!MayBeNestedLoop(X, Y)) {
        return false;
    }
    const TOverlapStatus status = OverlapStatus(X, Y);
    return status == TOverlapStatus::osInside || status == TOverlapStatus::osOutside;
}

} // namespace

void JoinContours(TContourMSIList& L) {
    JoinContours(L, L);
}

void JoinContours(TContourMSIList& L, const TContourMSIList& aBudget) {
    if (L.Count() == 0) {
        return;
    }
    for (int32_t x = L.Count() - 1; x >= 0; --x) {
        aBudget.CheckTimeout();
        TContourMSIList joined(L.Timeout());
        TContourMSI& contour = *L.Get(x);
        const JoinPointIndex index(contour);
        if (JoinPairIndexed(joined, contour, contour, index, index, aBudget)) {
            L.Delete(x);
            L.Append(joined);
        }
    }

    TContourMSIList setAside(L.Timeout());
    while (L.Count() > 1) {
        aBudget.CheckTimeout();
        const int32_t last = L.Count() - 1;
        TContourMSI& x = *L.Get(last);
        TContourMSIList joined(L.Timeout());
        bool done = false;
        const JoinPointIndex xIndex(x);
        for (int32_t o = last - 1; o >= 0; --o) {
            TContourMSI& other = *L.Get(o);
            if (x.IsEqual(other) && ContourDirection(x) != ContourDirection(other)) {
                L.Delete(last);
                done = true;
                break;
            }
            // Contours without a common on-curve point share no edge, and joining them makes nothing (its
            // walk marks are read only within the join): whether they are nested, which takes the costly
            // overlap status, is not asked then.
            const bool mayBeNested = MayBeNestedLoop(x, other);
            if (mayBeNested && !xIndex.SharesOnCurvePointWith(other)) {
                continue;
            }
            const JoinPointIndex otherIndex(other);
            // Nor do contours without an edge that one runs the other way from the other: nothing is
            // traced, and the overlap status is not asked either.
            if (mayBeNested && !RunsAnEdgeTheOtherWay(x, other, otherIndex) &&
                !RunsAnEdgeTheOtherWay(other, x, xIndex)) {
                continue;
            }
            if (!IsNestedLoop(x, other) && JoinPairIndexed(joined, x, other, xIndex, otherIndex, aBudget)) {
                L.Delete(last);
                L.Delete(o);
                done = true;
                break;
            }
        }
        if (done) {
            L.Append(joined);
        } else {
            setAside.Add(&x);
            L.Delete(last);
        }
    }
    L.Append(setAside);
}

bool JoinPair(TContourMSIList& T, TContourMSI& X, TContourMSI& Y, const TContourMSIList& aBudget) {
    const JoinPointIndex x(X);
    if (&X == &Y) {
        return JoinPairIndexed(T, X, Y, x, x, aBudget);
    }
    const JoinPointIndex y(Y);
    return JoinPairIndexed(T, X, Y, x, y, aBudget);
}

bool JoinAlongSharedEdges(TContourMSIList& T, TContourMSI& X, TContourMSI& Y,
                          const TContourMSIList& aBudget) {
    const JoinPointIndex x(X);
    if (&X == &Y) {
        return JoinAlongSharedEdgesIndexed(T, X, Y, x, x, aBudget);
    }
    const JoinPointIndex y(Y);
    return JoinAlongSharedEdgesIndexed(T, X, Y, x, y, aBudget);
}

namespace {

bool JoinAlongSharedEdgesIndexed(TContourMSIList& T, TContourMSI& X, TContourMSI& Y, const JoinPointIndex& aX,
                                 const JoinPointIndex& aY, const TContourMSIList& aBudget) {
    bool result = false;
    // A stretch a contour shares with itself starts at an on-curve point that it passes twice: a
    // contour without one (most of them) has nothing to look up.
    if (&X == &Y && !MayRepeatOnCurvePoint(X)) {
        return false;
    }
    // Neither contour's points change here: the walks only mark them walked and build new outlines.
    VisitEdgesRunTheOtherWay(X, Y, aY, [&](int32_t i, int32_t j) {
        if (Y.Items(j)->AlreadyWalked != 0) {
            return false;
        }
        const int32_t jp = aY.IndexOfEqualPoint(X, X.PreviousIndex(i), false);
        if (jp >= 0 && IsJustBefore(j, jp, Y.Count())) {
            return false; // the edge into X[i] is shared as well: the stretch starts earlier
        }
        auto merged = std::make_unique<TContourMSI>(X.BezierCurve());
        merged->UnitedDirection = SignOfCount(X.UnitedDirection);
        merged->ElementDepth = X.ElementDepth;
        merged->ElementDepth2 = X.ElementDepth2;
        if (TraceJoinIndexed(Y, j, X, *merged, 0, true, aY, aX, aBudget)) {
            SplitAtRepeatedPoints(T, merged.release(), X);
            result = true;
        }
        return false;
    });
    return result;
}

bool TraceJoinIndexed(TContourMSI& C, int32_t i, TContourMSI& O, TContourMSI& N, int32_t counter, bool skip,
                      const JoinPointIndex& aC, const JoinPointIndex& aO, const TContourMSIList& aBudget) {
    // The walk steps along one contour and jumps to the other where an edge is shared; one step per
    // turn of the loop keeps deep outlines off the call stack.
    TContourMSI* current = &C;
    TContourMSI* other = &O;
    const JoinPointIndex* otherIndex = &aO;
    const JoinPointIndex* currentIndex = &aC;
    bool jumped = false;
    while (true) {
        ++counter;
        if (counter > N.Count() + 100) {
            return jumped;
        }
        if (counter > kMaxJoinTraceSteps) {
            RaiseMSIError(SMSITraceTooLong);
        }
        aBudget.CheckTimeout();
        TTrueTypePointMSI* p = current->Items(i);
        if (N.Count() >= 2 && p->IsEqual(*N.Items(0))) {
            return jumped; // closed
        }
        N.Add(p);
        p->AlreadyWalked = 1;

        const int32_t j = otherIndex->IndexOfEqualPoint(*current, i, true);
        const int32_t jn = otherIndex->IndexOfEqualPoint(*current, current->NextIndex(i), false);
        if (!skip && j >= 0 && jn >= 0 && IsJustBefore(jn, j, other->Count())) {
            std::swap(current, other);
            std::swap(currentIndex, otherIndex);
            i = j;
            skip = true;
            jumped = true;
        } else {
            i = current->NextIndex(i);
            skip = false;
        }
    }
}

} // namespace

bool TraceJoin(TContourMSI& C, int32_t i, TContourMSI& O, TContourMSI& N, int32_t counter, bool skip,
               const TContourMSIList& aBudget) {
    const JoinPointIndex c(C);
    if (&C == &O) {
        return TraceJoinIndexed(C, i, O, N, counter, skip, c, c, aBudget);
    }
    const JoinPointIndex o(O);
    return TraceJoinIndexed(C, i, O, N, counter, skip, c, o, aBudget);
}

void SplitAtRepeatedPoints(TContourMSIList& T, TContourMSI* N, TContourMSI& X) {
    // Each loop cut off is handled completely before the rest of its outline goes on, and every outline
    // goes to T once it has no repeated point left: a stack of pending outlines gives that order without
    // recursion.
    struct Pending {
        std::unique_ptr<TContourMSI> contour;
        int32_t i;
    };
    std::vector<Pending> stack;
    stack.push_back({std::unique_ptr<TContourMSI>(N), 0});
    while (!stack.empty()) {
        Pending& top = stack.back();
        TContourMSI& n = *top.contour;
        // An outline that passes no on-curve point twice has nothing to cut: the search below would
        // find no repeated point anywhere on it.
        if (top.i == 0 && !MayRepeatOnCurvePoint(n)) {
            top.i = n.Count();
        }
        if (top.i < n.Count()) {
            const int32_t j = n.GetIndexOfEqualPoint(n, top.i, true);
            if (j < 0) {
                ++top.i;
                continue;
            }
            const int32_t count = n.Count();
            TContourMSI firstLoop(n.BezierCurve());
            for (int32_t k = top.i; k != j; k = (k + 1) % count) {
                firstLoop.Add(n.Items(k));
            }
            auto secondLoop = std::make_unique<TContourMSI>(n.BezierCurve());
            for (int32_t k = j; k != top.i; k = (k + 1) % count) {
                secondLoop->Add(n.Items(k));
            }
            n.BasicCopy(firstLoop);
            top.i = 0;
            secondLoop->UnitedDirection = n.UnitedDirection;
            secondLoop->ElementDepth = n.ElementDepth;
            secondLoop->ElementDepth2 = n.ElementDepth2;
            if (ContourDirection(X) != ContourDirection(*secondLoop)) {
                secondLoop->UnitedDirection = X.UnitedDirection == 0 ? 1 : 0;
            }
            stack.push_back({std::move(secondLoop), 0});
            continue;
        }
        TContourMSI* done = top.contour.release();
        stack.pop_back();
        T.Add(done);
        const TContourDirection xDirection = ContourDirection(X);
        const TContourDirection nDirection = ContourDirection(*done);
        if (xDirection != TContourDirection::cdUnknown && nDirection != TContourDirection::cdUnknown &&
            xDirection != nDirection) {
            done->UnitedDirection = X.UnitedDirection == 0 ? 1 : 0;
        }
    }
}

} // namespace qm
