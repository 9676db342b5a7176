#pragma once
// Point editing of one contour: removing, reordering and marking points, repairing the point pattern of
// the curve kind, splitting a curve, turning open paths into strokes, and building an ellipse.
//
// These keep no state beyond the contour. New points have empty Flags unless stated; a removed point is
// freed when the contour owns its points. Positions outside 0 .. Count - 1 raise the list's index error;
// the walks from the last point to the first do nothing on an empty contour.

#include "fontdata/records/font_data_types.h"
#include "geometry/outline_contours.h"

#include <cstdint>

namespace qm {

struct TBezierCubic;
struct TInflectionItem;

enum class TContourDeletionState : uint8_t { cdsNone, cdsSome, cdsAll };

// ---------------------------------------------------------------------------------------------------
// Appending curves

// PointB and PointC off-curve, PointD on-curve: the segment continues from the current last point.
void AddCubic(TContour& aContour, const TBezierCubic& aCubic);
// PointA on-curve, PointB and PointC off-curve: the end point comes with the next segment.
void AddCubicABC(TContour& aContour, const TBezierCubic& aCubic);

// ---------------------------------------------------------------------------------------------------
// Removing and marking

void DeleteByFlag(TContour& aContour, TTrueTypePointFlag aFlag);
// More than one point, the first and the last on-curve and equal within 1e-7.
bool EqualFirstLastOn(const TContour& aContour);
void DeleteLastPointIfEqualToFirst(TContour& aContour);
// Flags of every point become exactly {ttpfOriginal}.
void MarkAllOrg(TContour& aContour);
// Clears every mark, then flags each on-curve point ttpfPrevIsOff / ttpfNextIsOff from its cyclic
// neighbours.
void InitFlags(TContour& aContour);
// cdsAll when every point (none for an empty contour) is marked for deletion, cdsSome when some are.
TContourDeletionState ContourDeletionState(const TContour& aContour);

// ---------------------------------------------------------------------------------------------------
// Order and openness

// Reverses the point order; a closed contour keeps its start point.
void ChangeDirection(TContour& aContour);
void ToggleOpenContour(TContour& aContour);
// Moves the start off an off-curve point onto point 1 or 2 when one of them is on-curve.
void StartWithON(TContour& aContour);
// Starts at the lowest on-curve point (rounded coordinates), the rightmost of equally low ones.
void StartWithOnAtBottomLeft(TContour& aContour);

// ---------------------------------------------------------------------------------------------------
// Point pattern of the curve kind. Every walk includes the pair last - first.

// Between two consecutive on-curve points: two ttpfVirtual controls at the thirds (cubic) or one
// unmarked control at the middle (quadratic).
void AddOffCurvesBetweenOnCurves(TContour& aContour);
// Quadratic contours only: the implied on-curve point between two consecutive controls made explicit.
void AddOnCurvesBetweenOffCurves(TContour& aContour);
// The same, the inserted points marked ttpfVirtual.
void AddVirtualOnCurvesBetweenOffCurves(TContour& aContour);
// Quadratic contours of 2 points or more: the same, marked ttpfMarkForDeletion and ttpfVirtual.
void FixOffOff(TContour& aContour);
// Quadratic contours only: removes every on-curve point between two controls that sits at their middle.
void DeleteVirtualsEx(TContour& aContour);
// Cubic contours only: a single control between two on-curve points is doubled, and an on-curve point
// is inserted into a run of three controls.
void ForceValidCurve(TContour& aContour);

// ---------------------------------------------------------------------------------------------------
// Splitting a curve

// Splits the quadratic curve of points 0 (on), 1 (off), 2 (on) at TheT (0.001 .. 0.999) into two
// quadratic curves; any other pattern changes nothing. Fewer than 3 points raise the list's index error.
void AddPoint(TContour& aContour, double TheT);
// Splits the cubic curve starting at aInflectionItem.Index (a position of the contour, read cyclically
// from there) at aInflectionItem.T. Fewer than 4 points raise the list's index error.
void SplitCubicCurve(TContour& aContour, const TInflectionItem& aInflectionItem);

// ---------------------------------------------------------------------------------------------------
// Strokes of open paths

// A closed contour of more than 2 points with on-curve ends gets a copy of its first point appended.
void PerformSingleStroke(TContour& aContour);
// Appends copies of the points in reverse order, so the path runs back along itself.
void PerformDoubleStroke(TContour& aContour);

// ---------------------------------------------------------------------------------------------------
// Shapes

// Replaces the points with an ellipse of centre (aCX, aCY) and radii aRX, aRY of the contour's own
// curve kind, starting at the bottom and running clockwise (y up). Closed keeps its value.
void AsEllipse(TContour& aContour, double aCX, double aCY, double aRX, double aRY);

// ---------------------------------------------------------------------------------------------------
// Tests

// Some point (on-curve with OnCurveOnly) rounds to the same integer coordinates as TheCoordinate.
bool CoordinateExists(const TContour& aContour, const TCoordinatePoint& TheCoordinate, bool OnCurveOnly);
// Some point rounds outside the 16-bit range -32768 .. 32767 (a coordinate too large to round, or NaN,
// counts as outside).
bool OutOfBounds(const TContour& aContour);

} // namespace qm
