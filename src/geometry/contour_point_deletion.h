#pragma once
// Deleting on-curve points of a contour, plainly or smartly: in smart mode the two curves around each
// deleted point are merged into one curve that follows the old shape. The glyph outline model marks the
// points to delete with ttpfMarkForDeletion (after InitFlags, whose ttpfPrevIsOff / ttpfNextIsOff the
// deletion reads), then calls DeleteSelectedPointsPrepare and DeleteSelectedPointsPerform.
//
// The curve joins are pure functions of their points; the outline optimiser uses them as well. A join
// that cannot be made answers Valid false; nothing here raises for degenerate geometry.

#include "fontdata/records/font_data_types.h"

namespace qm {

class TContour;

// One quadratic curve P0, Control, P4 replacing two. Score is the fit error in font units (100 when it
// was not measured).
struct TQuadraticJoinResult {
    bool Valid = false;
    double Score = 0;
    TCoordinatePoint Control;
};

// One cubic curve P0, C1, C2, P6 replacing two. Error is the fit error in font units.
struct TCubicJoinResult {
    bool Valid = false;
    double Error = 0;
    TCoordinatePoint C1;
    TCoordinatePoint C2;
};

// ---------------------------------------------------------------------------------------------------
// Quadratic joins of P0-P1-P2 and P2-P3-P4

// The control where the two old controls' lines, extended in the proportion of |P1 P2| to |P2 P3|,
// meet; exact for the halves of one parabola. Invalid when P1 = P2 or P2 = P3.
TQuadraticJoinResult JoinQuadraticSegments(const TCoordinatePoint& P0, const TCoordinatePoint& P1,
                                           const TCoordinatePoint& P2, const TCoordinatePoint& P3,
                                           const TCoordinatePoint& P4);
// The same control, accepted only when the two extensions nearly agree (within 1), the control lies
// near the box of P0 and P4, and the new curve's middle lies within 3 of an old curve; Score is that
// distance. With aLoose, JoinQuadraticSegmentsLoose is tried when this fails.
TQuadraticJoinResult JoinQuadraticSegmentsChecked(const TCoordinatePoint& P0, const TCoordinatePoint& P1,
                                                  const TCoordinatePoint& P2, const TCoordinatePoint& P3,
                                                  const TCoordinatePoint& P4, bool aLoose);
// The crossing of the lines P0-P1 and P4-P3 as control, when P2 sits smoothly (within 20 degrees, 2
// units) between P1 and P3, with the same box and fit tests.
TQuadraticJoinResult JoinQuadraticSegmentsLoose(const TCoordinatePoint& P0, const TCoordinatePoint& P1,
                                                const TCoordinatePoint& P2, const TCoordinatePoint& P3,
                                                const TCoordinatePoint& P4);

// ---------------------------------------------------------------------------------------------------
// Cubic joins of P0-P1-P2-P3 and P3-P4-P5-P6

// Measures the candidate P0, C1, C2, P6 against the old pair: the worst of its distance to P3 and the
// distances of its points at t = 0.25 and 0.75 to the old curves. Answers best unless the candidate is
// at least as good (or best is invalid); a candidate with a horizontal or vertical extreme (unless
// aNoExtremeCheck) or farther than 2 * aMargin from P3 is never taken. Timed as
// "GetJoinBezierCubicErrorInfo".
TCubicJoinResult GetJoinBezierCubicErrorInfo(const TCoordinatePoint& P0, const TCoordinatePoint& P1,
                                             const TCoordinatePoint& P2, const TCoordinatePoint& P3,
                                             const TCoordinatePoint& P4, const TCoordinatePoint& P5,
                                             const TCoordinatePoint& P6, const TCoordinatePoint& C1,
                                             const TCoordinatePoint& C2, bool aNoExtremeCheck, double aMargin,
                                             const TCubicJoinResult& best);
// A search for the controls along the outer handles' directions, from the controls that are exact for
// two halves of one cubic. Valid when the best error found is below aMargin; invalid when P2 = P3 or
// P3 = P4.
TCubicJoinResult JoinCubicSegments(const TCoordinatePoint& P0, const TCoordinatePoint& P1,
                                   const TCoordinatePoint& P2, const TCoordinatePoint& P3,
                                   const TCoordinatePoint& P4, const TCoordinatePoint& P5,
                                   const TCoordinatePoint& P6, bool aNoExtremeCheck, double aMargin);

// ---------------------------------------------------------------------------------------------------
// Deleting marked points

// Cubic contours only: marks the inner handles next to each marked point (and handles retracted onto
// their neighbours) so that the deletion leaves whole cubic segments.
void DeleteSelectedPointsPrepare(TContour& aContour);
// Removes every point marked for deletion. With aSmart the curves around each deleted on-curve point
// are first joined where a join fits within aMargin (cubic) or can be made at all (quadratic). In a
// cubic contour a single handle left between two on-curve points afterwards gets a partner on the
// on-curve point that had a handle before.
void DeleteSelectedPointsPerform(TContour& aContour, bool aSmart, double aMargin);

} // namespace qm
