/*
 * Edits and tests the point list of one contour in place: appending and splitting curves, adding
 * or dropping implied points, reordering, stroking open paths, and building ellipses. Neighbours
 * are read through RealPoint, which wraps from the last point to the first, and scans that insert
 * or delete on the way run from the highest index down so that positions still to visit do not
 * shift. What passes from one call to the next lives in the contour itself: its curve kind, its
 * closed state and the flags of its points. FixOffOff, for example, marks the points it adds so
 * that DeleteByFlag can take them out again.
 */
#include "geometry/contour_editing.h"

#include "fontdata/kinds/bezier_curves.h"
#include "fontdata/records/line_double.h"
#include "geometry/contour_segments.h"
#include "geometry/curve_functions.h"
#include "geometry/plane_geometry.h"
#include "rtl/lists.h"

#include <array>
#include <cmath>
#include <memory>

namespace qm {

namespace {

using PointFlag = TTrueTypePointFlag;

bool IsQuadraticContour(const TContour& aContour) {
    return aContour.BezierCurve() == TBezierCurve::bcQuadraticTTF;
}

bool IsCubicContour(const TContour& aContour) {
    return aContour.BezierCurve() == TBezierCurve::bcCubicCFF;
}

// Inserts a copy (coordinate, flags) of aSource at Index with the given on-curve state.
void InsertPointCopy(TContour& aContour, int32_t Index, const TTrueTypePoint& aSource, bool OnCurve) {
    // The unique_ptr owns the copy until Insert has returned, so a throwing Insert leaks nothing;
    // release then leaves the point to the contour.
    auto point = std::make_unique<TTrueTypePoint>();
    point->Assign(aSource);
    point->OnCurve = OnCurve;
    aContour.Insert(Index, point.get());
    point.release();
}

// Between every two consecutive controls (the pair last - first included), from the last pair to the
// first, the implied on-curve point at their middle becomes a real point with aFlags.
void InsertOnCurvesBetweenOffCurves(TContour& aContour, TTrueTypePointFlags aFlags) {
    // For i at the last point the new point goes to the end of the list, and later steps insert
    // further down, so each pair is still the original one when its turn comes.
    for (int32_t i = aContour.Count() - 1; i >= 0; --i) {
        const TTrueTypePoint* p = aContour.Items(i);
        const TTrueTypePoint* q = aContour.RealPoint(int64_t(i) + 1);
        if (!p->OnCurve && !q->OnCurve) {
            TTrueTypePoint* inserted =
                aContour.InsertNewCoordinatePoint(i + 1, MidPoint(p->Coordinate, q->Coordinate), true);
            inserted->Flags = aFlags;
        }
    }
}

// RoundToInt of v lies in -32768 .. 32767; values RoundToInt cannot take (NaN, beyond 32 bits) do not.
bool CoordinateInBounds(double v) {
    // Rounding a value within the bounds of whole units stays within them (and NaN fails both tests).
    if (v >= -32767.0 && v <= 32767.0) {
        return true;
    }
    // The limit of 1e9 lies inside the 32-bit range, so the RoundToInt call below never meets a
    // value it cannot take, and anything larger is far out of bounds anyway.
    if (!std::isfinite(v) || std::fabs(v) > 1e9) {
        return false;
    }
    // Only values near the edges get here: 32767.4 rounds to 32767 and passes, 32767.6 rounds to
    // 32768 and fails.
    const int32_t r = RoundToInt(v);
    return r >= -32768 && r <= 32767;
}

TLineDouble LineBetween(const TCoordinatePoint& a, const TCoordinatePoint& b) {
    return TLineDouble{a, b};
}

struct TCircleTemplatePoint {
    double X;
    double Y;
    bool OnCurve;
};

// The circle templates in the box 0 .. 100, starting at the bottom, running through left, top, right.
constexpr double kCubicCircleNear = 22.38576250846033;
// Near and far mirror each other about the centre 50: both lie 27.614 from it, about 0.5523 of the
// radius, the usual control distance for a quarter circle drawn as one cubic.
constexpr double kCubicCircleFar = 77.61423749153967;
// Four quarter arcs of on, off, off, running clockwise with y up. The last arc ends at the first
// point, which is not repeated, so the shape is whole only when read as closed.
constexpr std::array<TCircleTemplatePoint, 12> kCubicCircleTemplate = {{
    {50, 0, true},
    {kCubicCircleNear, 0, false},
    {0, kCubicCircleNear, false},
    {0, 50, true},
    {0, kCubicCircleFar, false},
    {kCubicCircleNear, 100, false},
    {50, 100, true},
    {kCubicCircleFar, 100, false},
    {100, kCubicCircleFar, false},
    {100, 50, true},
    {100, kCubicCircleNear, false},
    {kCubicCircleFar, 0, false},
}};

// The two On values place the controls on the sides of the box, and the two Off values place the
// on-curve points on its diagonals. Each diagonal point is the middle of its two neighbouring
// controls: (29.289, 0) and (0, 29.289) give (14.645, 14.645).
constexpr double kQuadraticCircleOnNear = 29.28932188134525;
constexpr double kQuadraticCircleOnFar = 70.71067811865476;
constexpr double kQuadraticCircleOffNear = 14.644660940672624;
constexpr double kQuadraticCircleOffFar = 85.35533905932738;
constexpr std::array<TCircleTemplatePoint, 16> kQuadraticCircleTemplate = {{
    {50, 0, true},
    {kQuadraticCircleOnNear, 0, false},
    {kQuadraticCircleOffNear, kQuadraticCircleOffNear, true},
    {0, kQuadraticCircleOnNear, false},
    {0, 50, true},
    {0, kQuadraticCircleOnFar, false},
    {kQuadraticCircleOffNear, kQuadraticCircleOffFar, true},
    {kQuadraticCircleOnNear, 100, false},
    {50, 100, true},
    {kQuadraticCircleOnFar, 100, false},
    {kQuadraticCircleOffFar, kQuadraticCircleOffFar, true},
    {100, kQuadraticCircleOnFar, false},
    {100, 50, true},
    {100, kQuadraticCircleOnNear, false},
    {kQuadraticCircleOffFar, kQuadraticCircleOffNear, true},
    {kQuadraticCircleOnFar, 0, false},
}};

} // namespace

// ---------------------------------------------------------------------------------------------------
// Appending curves

void AddCubic(TContour& aContour, const TBezierCubic& aCubic) {
    // PointA is not added; the contour must already end with it.
    aContour.AddNewCoordinatePoint(aCubic.PointB, false, {});
    aContour.AddNewCoordinatePoint(aCubic.PointC, false, {});
    aContour.AddNewCoordinatePoint(aCubic.PointD, true, {});
}

// Counterpart of AddCubic for chains where each segment brings its own start: PointD is left out
// and has to come as the start of the next segment, or as the first point of the closed contour.
void AddCubicABC(TContour& aContour, const TBezierCubic& aCubic) {
    aContour.AddNewCoordinatePoint(aCubic.PointA, true, {});
    aContour.AddNewCoordinatePoint(aCubic.PointB, false, {});
    aContour.AddNewCoordinatePoint(aCubic.PointC, false, {});
}

// ---------------------------------------------------------------------------------------------------
// Removing and marking

void DeleteByFlag(TContour& aContour, TTrueTypePointFlag aFlag) {
    // Running downwards keeps the indexes of the points not yet tested valid after a Delete.
    for (int32_t i = aContour.Count() - 1; i >= 0; --i) {
        if (aContour.Items(i)->Flags.Contains(aFlag)) {
            aContour.Delete(i);
        }
    }
}

bool EqualFirstLastOn(const TContour& aContour) {
    // A single point is its own first and last and would compare equal to itself; without this
    // test DeleteLastPointIfEqualToFirst would empty the contour.
    if (aContour.Count() <= 1) {
        return false;
    }
    const TTrueTypePoint* first = aContour.First();
    const TTrueTypePoint* last = aContour.Last();
    return first->OnCurve && last->OnCurve && TCoordinatePoint::IsEqual(first->Coordinate, last->Coordinate);
}

// Removes at most one point, and so takes back the closing copy that PerformSingleStroke appends.
void DeleteLastPointIfEqualToFirst(TContour& aContour) {
    if (EqualFirstLastOn(aContour)) {
        aContour.Delete(aContour.Count() - 1);
    }
}

// Replaces the whole flag set, so marks such as ttpfVirtual or ttpfMarkForDeletion are lost.
void MarkAllOrg(TContour& aContour) {
    for (TTrueTypePoint* point : aContour) {
        point->Flags = TTrueTypePointFlags{PointFlag::ttpfOriginal};
    }
}

// Rebuilds the neighbour flags from the on-curve states alone; all other flags are dropped and
// controls end up with none. In on, off, off, on the first point gets ttpfNextIsOff and the last
// ttpfPrevIsOff, while the first and last see each other as on-curve neighbours.
void InitFlags(TContour& aContour) {
    for (TTrueTypePoint* point : aContour) {
        point->Flags.Clear();
    }
    for (int32_t i = 0; i < aContour.Count(); ++i) {
        TTrueTypePoint* point = aContour.Items(i);
        if (!point->OnCurve) {
            continue;
        }
        if (!aContour.RealPoint(int64_t(i) - 1)->OnCurve) {
            point->Flags.Include(PointFlag::ttpfPrevIsOff);
        }
        if (!aContour.RealPoint(int64_t(i) + 1)->OnCurve) {
            point->Flags.Include(PointFlag::ttpfNextIsOff);
        }
    }
}

TContourDeletionState ContourDeletionState(const TContour& aContour) {
    int32_t marked = 0;
    for (const TTrueTypePoint* point : aContour) {
        if (point->Flags.Contains(PointFlag::ttpfMarkForDeletion)) {
            ++marked;
        }
    }
    // This test comes first, so an empty contour, with 0 of 0 points marked, counts as cdsAll.
    if (marked == aContour.Count()) {
        return TContourDeletionState::cdsAll;
    }
    return marked > 0 ? TContourDeletionState::cdsSome : TContourDeletionState::cdsNone;
}

// ---------------------------------------------------------------------------------------------------
// Order and openness

void ChangeDirection(TContour& aContour) {
    if (aContour.Count() < 2) {
        return;
    }
    aContour.Reverse();
    // Reversing 0 1 2 3 gives 3 2 1 0, and moving the last point to the front gives 0 3 2 1, so a
    // closed contour keeps its start point. An open path has to begin at its old end and is only
    // reversed.
    if (aContour.Closed()) {
        aContour.Move(aContour.Count() - 1, 0);
    }
}

void ToggleOpenContour(TContour& aContour) {
    aContour.SetClosed(!aContour.Closed());
}

// Looks no further than point 2, which covers the two controls of a cubic curve; a contour that
// starts with three or more controls keeps its start.
void StartWithON(TContour& aContour) {
    if (aContour.Count() <= 1 || aContour.Items(0)->OnCurve) {
        return;
    }
    if (aContour.Items(1)->OnCurve) {
        aContour.SetFirstPoint(1);
    } else if (aContour.Count() > 2 && aContour.Items(2)->OnCurve) {
        // Two points have no point 2; the contour then stays as it is.
        aContour.SetFirstPoint(2);
    }
}

// Starts the contour at the on-curve point with the lowest rounded Y and, among equals, the
// largest rounded X: of (0, 0), (100, 0) and (100, 50) it picks (100, 0).
void StartWithOnAtBottomLeft(TContour& aContour) {
    if (aContour.Count() < 2) {
        return;
    }
    int32_t candidate = 0;
    for (int32_t i = 1; i < aContour.Count(); ++i) {
        const TTrueTypePoint* point = aContour.Items(i);
        if (!point->OnCurve) {
            continue;
        }
        const TTrueTypePoint* best = aContour.Items(candidate);
        // Point 0 is the first candidate even when it is a control, and then gives way to the
        // first on-curve point found. With no on-curve point at all the start stays at 0.
        bool take = !best->OnCurve;
        if (!take) {
            const int32_t y = RoundToInt(point->Coordinate.Y);
            const int32_t bestY = RoundToInt(best->Coordinate.Y);
            take =
                y < bestY || (y == bestY && RoundToInt(point->Coordinate.X) > RoundToInt(best->Coordinate.X));
        }
        if (take) {
            candidate = i;
        }
    }
    aContour.SetFirstPoint(candidate);
}

// ---------------------------------------------------------------------------------------------------
// Point pattern of the curve kind

void AddOffCurvesBetweenOnCurves(TContour& aContour) {
    const bool cubic = IsCubicContour(aContour);
    for (int32_t i = aContour.Count() - 1; i >= 0; --i) {
        const TCoordinatePoint p = aContour.Items(i)->Coordinate;
        const TTrueTypePoint* qPoint = aContour.RealPoint(int64_t(i) + 1);
        if (!aContour.Items(i)->OnCurve || !qPoint->OnCurve) {
            continue;
        }
        const TCoordinatePoint q = qPoint->Coordinate;
        if (cubic) {
            const TCoordinatePoint d = TCoordinatePoint::Subtract(q, p);
            const TCoordinatePoint third1{p.X + d.X / 3, p.Y + d.Y / 3};
            const TCoordinatePoint third2{p.X + 2 * d.X / 3, p.Y + 2 * d.Y / 3};
            // Both go in at i + 1, so the second one is inserted first and pushed up by the first.
            // From (0, 0) to (30, 0) the controls become (10, 0) and (20, 0), which keeps the
            // piece straight.
            aContour.InsertNewCoordinatePoint(i + 1, third2, false)->MarkVirtual();
            aContour.InsertNewCoordinatePoint(i + 1, third1, false)->MarkVirtual();
        } else {
            aContour.InsertNewCoordinatePoint(i + 1, MidPoint(p, q), false);
        }
    }
}

// The added points carry no flags, so DeleteByFlag cannot tell them from drawn ones;
// DeleteVirtualsEx still finds them by their position.
void AddOnCurvesBetweenOffCurves(TContour& aContour) {
    if (!IsQuadraticContour(aContour)) {
        return;
    }
    InsertOnCurvesBetweenOffCurves(aContour, {});
}

void AddVirtualOnCurvesBetweenOffCurves(TContour& aContour) {
    if (!IsQuadraticContour(aContour)) {
        return;
    }
    InsertOnCurvesBetweenOffCurves(aContour, {PointFlag::ttpfVirtual});
}

void FixOffOff(TContour& aContour) {
    // A lone control would be its own neighbour and get an on-curve point on top of itself, so
    // fewer than two points are left alone.
    if (!IsQuadraticContour(aContour) || aContour.Count() < 2) {
        return;
    }
    InsertOnCurvesBetweenOffCurves(aContour, {PointFlag::ttpfMarkForDeletion, PointFlag::ttpfVirtual});
}

// Goes by position, not by the ttpfVirtual flag: a drawn on-curve point that lies midway between
// two controls goes as well, since the curve implies it. A contour made up of such points and
// controls can end with controls only.
void DeleteVirtualsEx(TContour& aContour) {
    if (!IsQuadraticContour(aContour)) {
        return;
    }
    for (int32_t i = aContour.Count() - 1; i >= 0; --i) {
        const TTrueTypePoint* point = aContour.Items(i);
        const TTrueTypePoint* prev = aContour.RealPoint(int64_t(i) - 1);
        const TTrueTypePoint* next = aContour.RealPoint(int64_t(i) + 1);
        if (point->OnCurve && !prev->OnCurve && !next->OnCurve &&
            TCoordinatePoint::IsEqual(point->Coordinate, MidPoint(prev->Coordinate, next->Coordinate))) {
            aContour.Delete(i);
        }
    }
}

void ForceValidCurve(TContour& aContour) {
    if (!IsCubicContour(aContour)) {
        return;
    }
    // Brings runs of controls to pairs, and works backwards because each step relies on the points
    // inserted after it. With controls A B C between on-curve points, C is left, B gets an
    // on-curve copy before it, and A, now alone, is doubled: A A, on-curve B, B C.
    for (int32_t i = aContour.Count() - 1; i >= 0; --i) {
        const TTrueTypePoint* prev = aContour.RealPoint(int64_t(i) - 1);
        const TTrueTypePoint* cur = aContour.Items(i);
        const TTrueTypePoint* next = aContour.RealPoint(int64_t(i) + 1);
        if (cur->OnCurve) {
            continue;
        }
        if (prev->OnCurve && next->OnCurve) {
            InsertPointCopy(aContour, i, *cur, false);
        } else if (!prev->OnCurve && !next->OnCurve) {
            InsertPointCopy(aContour, i, *cur, true);
        }
    }
}

// ---------------------------------------------------------------------------------------------------
// Splitting a curve

void AddPoint(TContour& aContour, double TheT) {
    // Only the curve formed by the first three points is split; later points just move up.
    if (aContour.Count() < 3) {
        RaiseListIndexError(2, aContour.Count());
    }
    TTrueTypePoint* control = aContour.Items(1);
    const TTrueTypePoint* start = aContour.Items(0);
    const TTrueTypePoint* end = aContour.Items(2);
    // The range is tested in negated form so that a NaN is refused too. Its limits match the step
    // of 0.001 used for the tangent, which keeps both sample points within the curve.
    if (!start->OnCurve || control->OnCurve || !end->OnCurve || !(TheT >= 0.001 && TheT <= 0.999)) {
        return;
    }
    const TCoordinatePoint p0 = start->Coordinate;
    const TCoordinatePoint p1 = control->Coordinate;
    const TCoordinatePoint p2 = end->Coordinate;
    const TCoordinatePoint onCurve = QuadraticPointAt(p0, p1, p2, TheT);
    // The chord between two samples at equal distances from TheT is parallel to the tangent there
    // and misses the curve point by only a millionth of p0 - 2 * p1 + p2.
    const TLineDouble tangent =
        LineBetween(QuadraticPointAt(p0, p1, p2, TheT - 0.001), QuadraticPointAt(p0, p1, p2, TheT + 0.001));

    TCoordinatePoint leftControl;
    // The new controls lie where the tangent cuts the two legs of the old control. For (0, 0),
    // (50, 100), (100, 0) and TheT 0.5 the curve point is (50, 50) and the controls are about (25,
    // 50) and (75, 50). Where no intersection is found, that side becomes a straight piece without
    // a control.
    const bool hasLeft = TIntersecting::IntersectingFullLines(LineBetween(p0, p1), tangent, leftControl);
    TCoordinatePoint rightControl;
    const bool hasRight = TIntersecting::IntersectingFullLines(tangent, LineBetween(p1, p2), rightControl);

    // The old control object becomes the new on-curve point; its former position lives on in p1.
    control->Coordinate = onCurve;
    control->OnCurve = true;
    int32_t onCurveIndex = 1;
    if (hasLeft) {
        aContour.InsertNewCoordinatePoint(1, leftControl, false);
        onCurveIndex = 2;
    }
    if (hasRight) {
        // Right after the new on-curve point, also when the left control could not be placed.
        aContour.InsertNewCoordinatePoint(onCurveIndex + 1, rightControl, false);
    }
}

// Replaces the cubic that starts at Index by its two halves, a net gain of three points. The flags
// of the four old points are not carried over.
void SplitCubicCurve(TContour& aContour, const TInflectionItem& aInflectionItem) {
    const int32_t i = aInflectionItem.Index;
    if (!aContour.ValidIndex(i)) {
        RaiseListIndexError(i, aContour.Count());
    }
    // Fewer points would read one point object twice as two corners of the curve.
    if (aContour.Count() < 4) {
        RaiseListIndexError(int64_t(i) + 3, aContour.Count());
    }
    // The old points are kept by address because the insertions below shift their indexes, and the
    // curve may wrap past the end of the list.
    std::array<TTrueTypePoint*, 4> old{};
    for (int32_t k = 0; k < 4; ++k) {
        old[static_cast<size_t>(k)] = aContour.RealPoint(int64_t(i) + k);
    }
    const TCubicSplitPoints split = SplitCubic(old[0]->Coordinate, old[1]->Coordinate, old[2]->Coordinate,
                                               old[3]->Coordinate, aInflectionItem.T);
    // The seven points go in as on, off, off, on, off, off, on. If the curve ended at point 0, its
    // new end now stands last and the contour starts at the old point 1.
    for (int32_t k = 0; k < 7; ++k) {
        aContour.InsertNewCoordinatePoint(i + 1 + k, split[static_cast<size_t>(k)], k % 3 == 0);
    }
    for (TTrueTypePoint* point : old) {
        aContour.Remove(point);
    }
}

// ---------------------------------------------------------------------------------------------------
// Strokes of open paths

void PerformSingleStroke(TContour& aContour) {
    if (aContour.Closed() && aContour.Count() > 2 && aContour.First()->OnCurve && aContour.Last()->OnCurve) {
        aContour.AddCopy(*aContour.First());
    }
}

// Runs the path back over itself to enclose no area of its own. Open 0 1 2 3 becomes 0 1 2 3 2 1,
// neither end being doubled; closed 0 1 2 3 becomes 0 1 2 3 0 3 2 1.
void PerformDoubleStroke(TContour& aContour) {
    const int32_t count = aContour.Count();
    if (count < 3) {
        return;
    }
    const bool cubic = IsCubicContour(aContour);
    if (!aContour.Closed()) {
        // A cubic path may turn back only at an on-curve point; turning at a control would break
        // the pairs of controls that its curves are made of.
        if (cubic && !(aContour.First()->OnCurve && aContour.Last()->OnCurve)) {
            return;
        }
        for (int32_t j = count - 2; j >= 1; --j) {
            aContour.AddCopy(*aContour.Items(j));
        }
    } else {
        if (cubic && !aContour.First()->OnCurve) {
            return;
        }
        aContour.AddCopy(*aContour.First());
        for (int32_t j = count - 1; j >= 1; --j) {
            aContour.AddCopy(*aContour.Items(j));
        }
    }
}

// ---------------------------------------------------------------------------------------------------
// Shapes

void AsEllipse(TContour& aContour, double aCX, double aCY, double aRX, double aRY) {
    aContour.Clear();
    if (IsCubicContour(aContour)) {
        for (const TCircleTemplatePoint& t : kCubicCircleTemplate) {
            aContour.AddNewCoordinatePoint({t.X, t.Y}, t.OnCurve, {});
        }
    } else {
        for (const TCircleTemplatePoint& t : kQuadraticCircleTemplate) {
            aContour.AddNewCoordinatePoint({t.X, t.Y}, t.OnCurve, {});
        }
    }
    TCM m;
    // Maps the box 0 .. 100 onto the ellipse's bounds: with aCX 300 and aRX 100 the scale is 2 and
    // the shift 200, so 0, 50 and 100 become 200, 300 and 400.
    MakeMatrix(m, aCX - aRX, aCY - aRY, 2 * aRX / 100, 2 * aRY / 100, 0, 0);
    aContour.TransMatrix(m);
}

// ---------------------------------------------------------------------------------------------------
// Tests

bool CoordinateExists(const TContour& aContour, const TCoordinatePoint& TheCoordinate, bool OnCurveOnly) {
    // Both sides are compared as TPoint, so coordinates that differ only by what AsPoint drops
    // count as the same.
    const TPoint wanted = TheCoordinate.AsPoint();
    for (const TTrueTypePoint* point : aContour) {
        if (OnCurveOnly && !point->OnCurve) {
            continue;
        }
        if (point->Coordinate.AsPoint() == wanted) {
            return true;
        }
    }
    return false;
}

// One bad coordinate is enough, on a control as well as on the curve, and NaN counts as bad; an
// empty contour is within bounds.
bool OutOfBounds(const TContour& aContour) {
    for (const TTrueTypePoint* point : aContour) {
        if (!CoordinateInBounds(point->Coordinate.X) || !CoordinateInBounds(point->Coordinate.Y)) {
            return true;
        }
    }
    return false;
}

} // namespace qm
