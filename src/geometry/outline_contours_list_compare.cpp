/*
 * Compares a contour list with the list of another master, pairing contours by index, and measures
 * the gap between one contour and the others of its own list. Compatible only reads both lists and
 * stops at the first structural difference. CompatibleExtended scores pairings through CompareEx
 * and ScoreContourMatch and writes its advice into the Recommended fields of this list's contours.
 * Its result names a single kind of issue, so the advice for each contour has to be read from
 * those fields.
 */
#include "geometry/outline_contours_list.h"

#include "geometry/contour_matching.h"
#include "geometry/contour_measures.h"
#include "geometry/contour_polygons.h"
#include "geometry/contour_segments.h"

namespace qm {

TInterpolationIssues TOutlineContours::Compatible(const TOutlineContours& aOutlineContours) const {
    using I = TLayerCompatibilityIssue;
    const int32_t count = Count();
    if (count != aOutlineContours.Count()) {
        return TInterpolationIssues{I::lciOutlines};
    }
    // Equal counts are settled above, so one index serves both lists. Each test covers the whole
    // list before the next begins: a point count mismatch in the last contour is reported ahead of
    // a node mismatch in the first.
    for (int32_t i = 0; i < count; ++i) {
        if (Items(i)->Count() != aOutlineContours.Items(i)->Count()) {
            return TInterpolationIssues{I::lciOutlines, I::lciOutlineContourMismatch};
        }
    }
    for (int32_t i = 0; i < count; ++i) {
        if (!CompatibleNodes(*Items(i), *aOutlineContours.Items(i))) {
            return TInterpolationIssues{I::lciOutlineNodeType};
        }
    }
    for (int32_t i = 0; i < count; ++i) {
        if (!CompatibleFlavour(*Items(i), *aOutlineContours.Items(i))) {
            return TInterpolationIssues{I::lciOutlines, I::lciOutlineContourFlavour};
        }
    }
    for (int32_t i = 0; i < count; ++i) {
        if (Items(i)->Closed() != aOutlineContours.Items(i)->Closed()) {
            return TInterpolationIssues{I::lciOutlines};
        }
    }
    return TInterpolationIssues{};
}

TInterpolationIssuesExtended TOutlineContours::CompatibleExtended(const TOutlineContours& aOutlineContours) {
    bool direction = false;
    bool start = false;
    bool swapped = false;
    const int32_t count = Count();
    for (int32_t i = 0; i < count; ++i) {
        TContour& c = *Items(i);
        const TContour& d = *aOutlineContours.Items(i);
        // Cleared before the comparison, so a contour that now matches, or that cannot be
        // compared, keeps no advice from an earlier run.
        c.RecommendedStartPoint = 0;
        c.RecommendedChangeDirection = false;
        c.RecommendedSwap = false;
        const TComparedContours r0 = CompareEx(c, d);
        if (r0.Valid) {
            if (!r0.SameDirection) {
                c.RecommendedChangeDirection = true;
                direction = true;
            }
            if (r0.StartIndex != 0) {
                c.RecommendedStartPoint = r0.StartIndex;
                start = true;
            }
        }
        for (int32_t k = 0; k < count; ++k) {
            if (k == i) {
                continue;
            }
            const TContour& e = *aOutlineContours.Items(k);
            const TContour& f = *Items(k);
            const TComparedContours r1 = CompareEx(c, e);
            // Without a valid straight match for c there is nothing to weigh a swap against, so
            // all three fields then stay at their cleared values.
            if (!r1.Valid || !r0.Valid) {
                continue;
            }
            const TComparedContours r2 = CompareEx(f, d);
            const TComparedContours r3 = CompareEx(f, e);
            if (!r2.Valid || !r3.Valid) {
                c.RecommendedSwap = true;
                swapped = true;
                continue;
            }
            // Lower scores are better: the straight pairing C-D, F-E against the crossed one C-E, F-D,
            // then judged again with every contour taken relative to the centre of its pair.
            if ((r0.Score + r3.Score) * 2 > r1.Score + r2.Score) {
                const TCoordinatePoint p1 = MidPoint(CalcCenter(c), CalcCenter(f));
                const TCoordinatePoint p2 = MidPoint(CalcCenter(d), CalcCenter(e));
                const double sCD = ScoreContourMatch(r0, c, d, p1, p2);
                const double sFE = ScoreContourMatch(r3, f, e, p1, p2);
                const double sCE = ScoreContourMatch(r1, c, e, p1, p2);
                const double sFD = ScoreContourMatch(r2, f, d, p1, p2);
                // Both straight scores must be worse than the mean of the crossed ones. With
                // crossed scores 4 and 2 the mean is 3, so straight scores 5 and 3 recommend no
                // swap, while 5 and 3.5 do.
                const double m = (sCE + sFD) / 2;
                if (sCD > m && sFE > m) {
                    c.RecommendedSwap = true;
                    swapped = true;
                }
            }
        }
    }
    using X = TLayerCompatibilityIssueExtended;
    // One issue is returned even when several were found: a swap hides a direction change, and
    // that hides a start point change.
    if (swapped) {
        return TInterpolationIssuesExtended{X::lciOutlineContourSwapped};
    }
    if (direction) {
        return TInterpolationIssuesExtended{X::lciOutlineContourDirection};
    }
    if (start) {
        return TInterpolationIssuesExtended{X::lciOutlineContourStart};
    }
    return TInterpolationIssuesExtended{};
}

double TOutlineContours::CalculateMinDistanceBetweenContours(int32_t aIndex) const {
    const TContour& contour = *Items(aIndex);
    double result = -1;
    for (int32_t k = 0; k < Count(); ++k) {
        if (k == aIndex) {
            continue;
        }
        const double d = DistanceBetweenContours(contour, *Items(k));
        // A negative distance is skipped as not measurable, while 0 counts and can be the minimum;
        // result < 0 means that nothing has been accepted yet.
        if (d >= 0 && (result < 0 || d < result)) {
            result = d;
        }
    }
    return result;
}

} // namespace qm
