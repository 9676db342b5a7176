/*
 * Moves the selected points of a contour and repairs the shape around them in two passes.
 * TransformSelectedPointsPrepare looks at the coordinates before the move and records, as flags on
 * the points, which of them are to align, mirror or follow; TransformSelectedPointsPerform moves
 * the selection, rounds and switches points, and then acts on those flags. Prepare has to run
 * before Perform, because smoothness and nearly straight angles are measured on the old shape.
 * Both passes walk over triples of neighbouring points, and each later step works on the
 * coordinates that the earlier ones left.
 */
#include "geometry/contour_point_moves.h"

#include "fontdata/kinds/bezier_curves.h"
#include "fontdata/records/font_data_types.h"
#include "fontdata/records/line_double.h"
#include "geometry/contour_measures.h"
#include "geometry/curve_functions.h"
#include "geometry/outline_contours.h"
#include "geometry/plane_geometry.h"

#include <cmath>

namespace qm {

namespace {

using PointFlag = TTrueTypePointFlag;

// An on-curve point whose passage bends by at most this much counts as nearly straight.
constexpr double kNearlyStraightAngle = 30;
// A smooth quadratic point closer than this to its line is left where it is.
constexpr double kQuadraticLineSnapMargin = 0.5;

struct TPointTriple {
    TTrueTypePoint* Prev;
    TTrueTypePoint* Cur;
    TTrueTypePoint* Next;
    int32_t PrevIndex;
    int32_t CurIndex;
};

// Cur is the point after i, not point i itself. A loop over all i still puts each point in the
// middle once, the first one in the last round, when i + 1 wraps round to 0.
TPointTriple PointTripleAt(const TContour& aContour, int32_t i) {
    return {aContour.PointNear(i, 0), aContour.PointNear(i, 1), aContour.PointNear(i, 2),
            aContour.RealIndex(i), aContour.RealIndex(int64_t{i} + 1)};
}

bool HasPointFlag(const TTrueTypePoint* p, PointFlag f) {
    return p->Flags.Contains(f);
}

void MarkPointFlag(TTrueTypePoint* p, PointFlag f) {
    p->Flags.Include(f);
}

bool IsPointSelected(const TTrueTypePoint* p) {
    return HasPointFlag(p, PointFlag::ttpfSelected);
}

bool IsOnBetweenHandles(const TPointTriple& t) {
    return !t.Prev->OnCurve && t.Cur->OnCurve && !t.Next->OnCurve;
}

void MovePointBy(TTrueTypePoint* p, double dx, double dy) {
    p->Coordinate.X += dx;
    p->Coordinate.Y += dy;
}

TCoordinatePoint ProjectOntoLine(const TCoordinatePoint& aPoint, const TCoordinatePoint& aLine1,
                                 const TCoordinatePoint& aLine2) {
    return TIntersecting::ClosestPointOnLine(LineDouble(aLine1, aLine2), aPoint);
}

// A tie counts as horizontal.
bool IsMoreVertical(const TCoordinatePoint& a, const TCoordinatePoint& b) {
    return std::fabs(b.Y - a.Y) > std::fabs(b.X - a.X);
}

// ---------------------------------------------------------------------------------------------------
// Preparation

void PrepareStraightPoint(const TContour& aContour, const TPointTriple& t, TPointActions aActions, bool sp,
                          bool sc, bool sn) {
    // Alignment wins over smoothing: an almost horizontal or vertical passage gets only ttpfAlign
    // flags here, while with paForceAlign any other nearly straight one is smoothed as if
    // paSetForceG1 were set.
    const bool forceAlign = aActions.Contains(TPointAction::paForceAlign);
    if (forceAlign && AlmostHorizontalOrVerticalAtIndex(aContour, t.CurIndex)) {
        const auto alignAll = [&t]() {
            MarkPointFlag(t.Prev, PointFlag::ttpfAlign);
            MarkPointFlag(t.Cur, PointFlag::ttpfAlign);
            MarkPointFlag(t.Next, PointFlag::ttpfAlign);
        };
        // The three points are flagged together because AlignTriples acts only on triples in which
        // each one has the flag.
        if (!t.Prev->OnCurve && (sp || sc)) {
            alignAll();
        }
        if (!t.Next->OnCurve && (sn || sc)) {
            alignAll();
        }
        return;
    }
    if (!forceAlign && !aActions.Contains(TPointAction::paSetForceG1)) {
        return;
    }
    // The flag goes to the point that will be moved: in a quadratic contour the on-curve point
    // itself, in a cubic one a handle.
    if (aContour.BezierCurve() == TBezierCurve::bcQuadraticTTF) {
        MarkPointFlag(t.Cur, PointFlag::ttpfG1);
    } else if (!t.Prev->OnCurve && !t.Next->OnCurve) {
        if (sc || (sp && sn)) {
            MarkPointFlag(t.Prev, PointFlag::ttpfG1BS);
            MarkPointFlag(t.Next, PointFlag::ttpfG1BS);
        } else {
            // Exactly one handle is selected here, since the caller comes only with something
            // selected. That handle itself is brought into line with the other one, whereas
            // PrepareCubicHandles flags the handle that is not dragged.
            MarkPointFlag(sp ? t.Prev : t.Next, PointFlag::ttpfG1);
        }
    } else {
        if (!t.Prev->OnCurve && (sp || sc)) {
            MarkPointFlag(t.Prev, PointFlag::ttpfG1);
        }
        if (!t.Next->OnCurve && (sn || sc)) {
            MarkPointFlag(t.Next, PointFlag::ttpfG1);
        }
    }
}

void PrepareCubicHandles(const TPointTriple& t, TPointActions aActions, bool sp, bool sc, bool sn) {
    const bool moveForceG1 = aActions.Contains(TPointAction::paMoveForceG1);
    const bool moveForceC1 = aActions.Contains(TPointAction::paMoveForceC1);
    const bool keepG1 = aActions.Contains(TPointAction::paKeepG1);
    const bool keepC1 = aActions.Contains(TPointAction::paKeepC1);
    if (!sc) {
        if (sp == sn) {
            return;
        }
        // The handle that is not dragged follows the dragged one.
        TTrueTypePoint* other = sp ? t.Next : t.Prev;
        // Applies whatever the old shape was; the choices below depend on how smooth the passage
        // was before the move.
        if (moveForceC1) {
            MarkPointFlag(other, PointFlag::ttpfC1);
            return;
        }
        switch (SmoothKind(t.Prev->Coordinate, t.Cur->Coordinate, t.Next->Coordinate)) {
        case 1:
            if (moveForceG1 || keepG1) {
                MarkPointFlag(other, PointFlag::ttpfG1);
            }
            break;
        case 2:
            if (keepC1) {
                MarkPointFlag(other, PointFlag::ttpfC1);
            } else if (moveForceG1) {
                MarkPointFlag(other, PointFlag::ttpfG1);
            }
            break;
        default:
            // At a passage that was not smooth, the keep actions do nothing; only paMoveForceG1
            // makes the other handle follow.
            if (moveForceG1) {
                MarkPointFlag(other, PointFlag::ttpfG1);
            }
            break;
        }
        return;
    }
    if (aActions.Contains(TPointAction::paSet)) {
        return;
    }
    if (moveForceC1) {
        MarkPointFlag(t.Prev, PointFlag::ttpfC1BS);
        MarkPointFlag(t.Next, PointFlag::ttpfC1BS);
    } else if (moveForceG1) {
        MarkPointFlag(t.Prev, PointFlag::ttpfG1BS);
        MarkPointFlag(t.Next, PointFlag::ttpfG1BS);
    } else if (!sp && !sn && !aActions.Contains(TPointAction::paForceAlign) &&
               !aActions.Contains(TPointAction::paKeepOnInLine) && (keepG1 || keepC1)) {
        // Selecting the handles makes MoveSelectedPoints treat them like their on-curve point.
        // With a plain offset the three move together, and the passage keeps its angle and its
        // handle lengths without any repair.
        MarkPointFlag(t.Prev, PointFlag::ttpfSelected);
        MarkPointFlag(t.Next, PointFlag::ttpfSelected);
    }
}

// ---------------------------------------------------------------------------------------------------
// The move

void MoveSelectedPoints(TContour& aContour, double aOffsetX, double aOffsetY, TPointActions aActions) {
    // With paSetPosX or paSetPosY the offset is the new coordinate itself, and the axis that is
    // not set stays as it is: paSetPosX with (100, 5) puts each selected point at X = 100 and
    // leaves Y alone.
    const bool setX = aActions.Contains(TPointAction::paSetPosX);
    const bool setY = aActions.Contains(TPointAction::paSetPosY);
    for (int32_t i = 0; i < aContour.Count(); ++i) {
        TTrueTypePoint* p = aContour.Items(i);
        if (!IsPointSelected(p)) {
            continue;
        }
        if (setX) {
            p->Coordinate.X = aOffsetX;
        }
        if (setY) {
            p->Coordinate.Y = aOffsetY;
        }
        if (!setX && !setY) {
            MovePointBy(p, aOffsetX, aOffsetY);
        }
    }
}

void RoundSelectedPoints(TContour& aContour) {
    for (int32_t i = 0; i < aContour.Count(); ++i) {
        TTrueTypePoint* p = aContour.Items(i);
        if (IsPointSelected(p)) {
            p->Coordinate.X = RoundToInt(p->Coordinate.X);
            p->Coordinate.Y = RoundToInt(p->Coordinate.Y);
        }
    }
}

void ChangeSelectedOnOffCurve(TContour& aContour, TPointActions aActions) {
    const bool quadratic = aContour.BezierCurve() == TBezierCurve::bcQuadraticTTF;
    const bool setOn = aActions.Contains(TPointAction::paSetOnCurve);
    const bool setOff = aActions.Contains(TPointAction::paSetOffCurve);
    if (!setOn && !setOff) {
        return;
    }
    for (int32_t i = 0; i < aContour.Count(); ++i) {
        const TPointTriple t = PointTripleAt(aContour, i);
        if (!IsPointSelected(t.Cur)) {
            continue;
        }
        if (setOn && !t.Cur->OnCurve) {
            if (quadratic) {
                t.Cur->OnCurve = true;
            } else {
                // A cubic handle stays a handle; it collapses onto its on-curve point instead.
                if (t.Prev->OnCurve) {
                    t.Cur->Coordinate = t.Prev->Coordinate;
                }
                // A single handle between two on-curve points ends up on the next one, as this
                // assignment comes last.
                if (t.Next->OnCurve) {
                    t.Cur->Coordinate = t.Next->Coordinate;
                }
            }
        }
        // Has no effect on a cubic contour. With both actions set, a selected quadratic point ends
        // off the curve.
        if (setOff && quadratic && t.Cur->OnCurve) {
            t.Cur->OnCurve = false;
        }
    }
}

// Two consecutive aligned on-curve points become an exactly vertical or horizontal edge with the same
// middle and length.
void AlignNearlyStraightEdges(TContour& aContour) {
    for (int32_t i = 0; i < aContour.Count(); ++i) {
        TTrueTypePoint* a = aContour.PointNear(i, 0);
        TTrueTypePoint* b = aContour.PointNear(i, 1);
        if (!a->OnCurve || !b->OnCurve || !HasPointFlag(a, PointFlag::ttpfAlign) ||
            !HasPointFlag(b, PointFlag::ttpfAlign)) {
            continue;
        }
        // For a (0, 0) and b (3, 4) the middle is (1.5, 2) and half the length 2.5. The edge is
        // more vertical than horizontal, so the points become (1.5, -0.5) and (1.5, 4.5); s keeps
        // their order along the axis.
        const TCoordinatePoint m = MidPoint(a->Coordinate, b->Coordinate);
        const double half = TCoordinatePoint::DistanceTo(a->Coordinate, b->Coordinate) / 2;
        if (IsMoreVertical(a->Coordinate, b->Coordinate)) {
            const double s = a->Coordinate.Y <= b->Coordinate.Y ? 1 : -1;
            a->Coordinate = {m.X, m.Y - s * half};
            b->Coordinate = {m.X, m.Y + s * half};
        } else {
            const double s = a->Coordinate.X <= b->Coordinate.X ? 1 : -1;
            a->Coordinate = {m.X - s * half, m.Y};
            b->Coordinate = {m.X + s * half, m.Y};
        }
    }
}

// The handle turned onto the vertical or horizontal through its on-curve point, keeping its length and
// its side.
void SnapHandleToAxis(TTrueTypePoint* aHandle, const TCoordinatePoint& aOn, bool aVertical) {
    // Measured before the handle moves. With aOn (0, 0) and the vertical axis, a handle at (3, 4)
    // goes to (0, 5); one level with aOn goes to the positive side.
    const double length = TCoordinatePoint::DistanceTo(aHandle->Coordinate, aOn);
    if (aVertical) {
        const double s = aHandle->Coordinate.Y >= aOn.Y ? 1 : -1;
        aHandle->Coordinate = {aOn.X, aOn.Y + s * length};
    } else {
        const double s = aHandle->Coordinate.X >= aOn.X ? 1 : -1;
        aHandle->Coordinate = {aOn.X + s * length, aOn.Y};
    }
}

void AlignQuadraticTriple(const TPointTriple& t) {
    // The outer points show which way the passage runs; the other coordinate is the one to be made
    // equal. Equal spreads choose X.
    const bool acrossIsY = std::fabs(t.Prev->Coordinate.X - t.Next->Coordinate.X) >
                           std::fabs(t.Prev->Coordinate.Y - t.Next->Coordinate.Y);
    TTrueTypePoint* const points[3] = {t.Prev, t.Cur, t.Next};
    const auto across = [acrossIsY](TTrueTypePoint* p) -> double& {
        return acrossIsY ? p->Coordinate.Y : p->Coordinate.X;
    };
    int32_t rounded[3];
    for (int k = 0; k < 3; ++k) {
        rounded[k] = RoundToInt(across(points[k]));
    }
    // The mean is taken from rounded values and rounded again, so 10, 12 and 11 give 11. If all
    // three already round to v, as 10.2, 9.9 and 10.1 do, they are left with their fractions.
    const int32_t v = RoundToInt((static_cast<double>(rounded[0]) + rounded[1] + rounded[2]) / 3);
    if (rounded[0] == v && rounded[1] == v && rounded[2] == v) {
        return;
    }
    for (TTrueTypePoint* p : points) {
        across(p) = v;
    }
}

void AlignCubicTriple(const TPointTriple& t) {
    const TCoordinatePoint& cur = t.Cur->Coordinate;
    // The on-curve point stays put and only handles turn. Two handles choose the axis by their own
    // line; a single one takes it from the edge on the other side.
    if (!t.Prev->OnCurve && !t.Next->OnCurve) {
        const bool vertical = IsMoreVertical(t.Prev->Coordinate, t.Next->Coordinate);
        SnapHandleToAxis(t.Prev, cur, vertical);
        SnapHandleToAxis(t.Next, cur, vertical);
    } else if (!t.Prev->OnCurve) {
        SnapHandleToAxis(t.Prev, cur, IsMoreVertical(cur, t.Next->Coordinate));
    } else {
        SnapHandleToAxis(t.Next, cur, IsMoreVertical(t.Prev->Coordinate, cur));
    }
}

void AlignTriples(TContour& aContour) {
    const bool quadratic = aContour.BezierCurve() == TBezierCurve::bcQuadraticTTF;
    for (int32_t i = 0; i < aContour.Count(); ++i) {
        const TPointTriple t = PointTripleAt(aContour, i);
        if (!t.Cur->OnCurve || (t.Prev->OnCurve && t.Next->OnCurve) ||
            !HasPointFlag(t.Prev, PointFlag::ttpfAlign) || !HasPointFlag(t.Cur, PointFlag::ttpfAlign) ||
            !HasPointFlag(t.Next, PointFlag::ttpfAlign)) {
            continue;
        }
        if (quadratic) {
            AlignQuadraticTriple(t);
        } else {
            AlignCubicTriple(t);
        }
    }
}

void SmoothCubicTriple(const TPointTriple& t, double aOffsetX, double aOffsetY) {
    TCoordinatePoint& prev = t.Prev->Coordinate;
    TCoordinatePoint& next = t.Next->Coordinate;
    const TCoordinatePoint& cur = t.Cur->Coordinate;
    if (IsOnBetweenHandles(t)) {
        // A selected handle has already moved with the selection.
        const auto follow = [aOffsetX, aOffsetY](TTrueTypePoint* h) {
            if (!IsPointSelected(h)) {
                MovePointBy(h, aOffsetX, aOffsetY);
            }
        };
        if (HasPointFlag(t.Prev, PointFlag::ttpfC1BS) && HasPointFlag(t.Next, PointFlag::ttpfC1BS)) {
            follow(t.Prev);
            follow(t.Next);
            // Both mirrors are taken before either handle changes; otherwise the second would be
            // built from a moved handle. With cur (0, 0), prev (-4, 0) and next (6, 2) the handles
            // end at (-5, -1) and (5, 1), opposite and equally long.
            const TCoordinatePoint mirrorOfNext = MirrorPoint(cur, next);
            const TCoordinatePoint mirrorOfPrev = MirrorPoint(cur, prev);
            prev = MidPoint(prev, mirrorOfNext);
            next = MidPoint(next, mirrorOfPrev);
        } else if (HasPointFlag(t.Prev, PointFlag::ttpfG1BS) && HasPointFlag(t.Next, PointFlag::ttpfG1BS)) {
            follow(t.Prev);
            follow(t.Next);
            // Here too both reflections come from the old pair; each handle then goes halfway to
            // its own.
            const TCoordinatePoint reflectedPrev = ReflectHandle(prev, cur, next);
            const TCoordinatePoint reflectedNext = ReflectHandle(next, cur, prev);
            prev = MidPoint(prev, reflectedPrev);
            next = MidPoint(next, reflectedNext);
        } else {
            if (HasPointFlag(t.Prev, PointFlag::ttpfC1)) {
                prev = MirrorPoint(cur, next);
            }
            if (HasPointFlag(t.Next, PointFlag::ttpfC1)) {
                next = MirrorPoint(cur, prev);
            }
        }
    }
    // Also reached when one neighbour is on the curve; the handle on the other side is then lined
    // up with that straight edge.
    if (t.Cur->OnCurve) {
        if (!t.Prev->OnCurve && HasPointFlag(t.Prev, PointFlag::ttpfG1)) {
            prev = ReflectHandle(prev, cur, next);
        }
        if (!t.Next->OnCurve && HasPointFlag(t.Next, PointFlag::ttpfG1)) {
            next = ReflectHandle(next, cur, prev);
        }
    }
}

void SmoothQuadraticTriple(const TPointTriple& t) {
    // In a quadratic contour the on-curve point moves and its neighbours stay. Prev (0, 0), next
    // (10, 0) and cur (4, 3) give (4, 0), while cur (4, 0.3) is near enough to remain.
    if (!HasPointFlag(t.Cur, PointFlag::ttpfG1)) {
        return;
    }
    // A degenerate line gives the point itself, which then stays.
    const TCoordinatePoint foot = ProjectOntoLine(t.Cur->Coordinate, t.Prev->Coordinate, t.Next->Coordinate);
    if (!TIntersecting::SamePoint(foot, t.Cur->Coordinate, kQuadraticLineSnapMargin)) {
        t.Cur->Coordinate = foot;
    }
}

// Takes back the part of a move that leaves the passage's line, when exactly one of its three
// points is selected. A dragged handle slides along the opposite handle's line if the passage was
// smooth, else along its own old direction; a dragged on-curve point slides along the line through
// its handles. For a corner at (0, 0) whose handle is dragged from (0, 10) to (3, 12), the handle
// ends at (0, 12).
void KeepOnCurvesInLine(TContour& aContour, const TContour& aBefore) {
    for (int32_t i = 0; i < aContour.Count(); ++i) {
        const TPointTriple t = PointTripleAt(aContour, i);
        if (!IsOnBetweenHandles(t)) {
            continue;
        }
        const bool sp = IsPointSelected(t.Prev);
        const bool sc = IsPointSelected(t.Cur);
        const bool sn = IsPointSelected(t.Next);
        const bool smooth = HasPointFlag(t.Cur, PointFlag::ttpIsSmooth);
        const TCoordinatePoint& cur = t.Cur->Coordinate;
        if (sp && !sc && !sn) {
            // Indexes of aContour also fit aBefore because no step of
            // TransformSelectedPointsPerform adds or removes points.
            const TCoordinatePoint& lineEnd =
                smooth ? t.Next->Coordinate : aBefore.Items(t.PrevIndex)->Coordinate;
            t.Prev->Coordinate = ProjectOntoLine(t.Prev->Coordinate, cur, lineEnd);
        } else if (sc && !sp && !sn) {
            t.Cur->Coordinate = ProjectOntoLine(cur, t.Prev->Coordinate, t.Next->Coordinate);
        } else if (sn && !sp && !sc) {
            const int32_t nextIndex = aContour.RealIndex(int64_t{i} + 2);
            const TCoordinatePoint& lineEnd =
                smooth ? t.Prev->Coordinate : aBefore.Items(nextIndex)->Coordinate;
            t.Next->Coordinate = ProjectOntoLine(t.Next->Coordinate, cur, lineEnd);
        }
    }
}

} // namespace

void TransformSelectedPointsPrepare(TContour& aContour, TPointActions aActions) {
    if (aContour.Count() < 3) {
        return;
    }
    const bool cubic = aContour.BezierCurve() == TBezierCurve::bcCubicCFF;
    for (int32_t i = 0; i < aContour.Count(); ++i) {
        const TPointTriple t = PointTripleAt(aContour, i);
        const bool sp = IsPointSelected(t.Prev);
        const bool sc = IsPointSelected(t.Cur);
        const bool sn = IsPointSelected(t.Next);
        if (t.Cur->OnCurve && (sp || sc || sn)) {
            // Recorded now because KeepOnCurvesInLine needs the old smoothness and runs after the
            // coordinates have changed.
            if (SmoothKind(t.Prev->Coordinate, t.Cur->Coordinate, t.Next->Coordinate) != 0) {
                MarkPointFlag(t.Cur, PointFlag::ttpIsSmooth);
            }
            // A straight passage has 180 degrees, so angles from 150 to 210 qualify.
            if (std::fabs(AngleAtIndex(aContour, t.CurIndex) - 180) <= kNearlyStraightAngle) {
                PrepareStraightPoint(aContour, t, aActions, sp, sc, sn);
            }
        }
        if (cubic && IsOnBetweenHandles(t)) {
            PrepareCubicHandles(t, aActions, sp, sc, sn);
        }
    }
}

void TransformSelectedPointsPerform(TContour& aContour, double aOffsetX, double aOffsetY,
                                    TPointActions aActions) {
    // The copy has to be taken before the first step moves anything, since KeepOnCurvesInLine
    // reads old handle positions from it.
    TContour before(aContour.BezierCurve());
    before.Assign(aContour);

    MoveSelectedPoints(aContour, aOffsetX, aOffsetY, aActions);
    // Rounding comes before alignment and smoothing, which can give the selected points fractions
    // again.
    if (aActions.Contains(TPointAction::paSetForceRound)) {
        RoundSelectedPoints(aContour);
    }
    ChangeSelectedOnOffCurve(aContour, aActions);
    // One or two points are still moved, rounded and switched, but they form no triple of
    // different points to align or smooth.
    if (aContour.Count() < 3) {
        return;
    }
    if (aActions.Contains(TPointAction::paForceAlign)) {
        // Edges go first: AlignCubicTriple snaps handles relative to on-curve points and takes its
        // axis from a straight neighbour, and this step may still move both.
        AlignNearlyStraightEdges(aContour);
        AlignTriples(aContour);
    }
    const bool quadratic = aContour.BezierCurve() == TBezierCurve::bcQuadraticTTF;
    for (int32_t i = 0; i < aContour.Count(); ++i) {
        const TPointTriple t = PointTripleAt(aContour, i);
        if (quadratic) {
            SmoothQuadraticTriple(t);
        } else {
            SmoothCubicTriple(t, aOffsetX, aOffsetY);
        }
    }
    // Runs after the smoothing, so that the projection has the last word on where a dragged point
    // ends.
    if (aActions.Contains(TPointAction::paKeepOnInLine) && !quadratic) {
        KeepOnCurvesInLine(aContour, before);
    }
}

} // namespace qm
