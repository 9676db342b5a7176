#pragma once
// Cleanup and outline checks of one contour: redundant points on straight runs, suspicious controls
// that double back, duplicate knots of quadratic curves, equal on-curve points, and missing on-curve
// points at the extremes of curves.
//
// The checks report into the selections and coordinate lists they are given (or only count when given
// none); a finding is never an error. The repairs change the contour in place and never take it below
// one point. Where points are compared on the integer grid (duplicate knots, equal coordinates), a
// coordinate that RoundToInt cannot take raises ERangeError.

#include "fontdata/records/font_data_types.h"

#include <cstdint>

namespace qm {

class TContour;
class TCoordinateList;
class TPointSelection;

// Adds (TheContourIndex, position) to aRedundantPoints for every point that lies on a straight run
// between two on-curve points (within 0.01 of the line, or within the maximum distances where the
// diagonal switches allow), and to aSuspiciousPoints for controls that lie on a chord beyond its ends
// and curve ends doubled back over by a neighbouring line. Either selection may be null. True when
// redundant points were found; False below 3 points.
bool CheckRedundantPoints(const TContour& aContour, int32_t TheContourIndex,
                          TPointSelection* aRedundantPoints, TPointSelection* aSuspiciousPoints,
                          bool AllowOnCurveDiagonals, bool AllowOffCurveDiagonals,
                          double TheMaximumRedundantOnCurvePointDistance,
                          double TheMaximumRedundantOffCurvePointDistance);
// Removes what CheckRedundantPoints finds, from the highest position down, while more than 1 point is
// left. True when anything was found.
bool RemoveRedundantPoints(TContour& aContour, bool AllowOnCurveDiagonals, bool AllowOffCurveDiagonals,
                           double TheMaximumRedundantOnCurvePointDistance,
                           double TheMaximumRedundantOffCurvePointDistance);
// RemoveRedundantPoints with both diagonal switches on.
bool DeleteRedundantPoints(TContour& aContour, double aMaximumRedundantOnCurvePointDistance,
                           double aMaximumRedundantOffCurvePointDistance);

// Removes each on-curve point that sits redundantly between two controls; nothing below 3 points.
void DeleteRedundantOnBetweenOffs(TContour& aContour);
// Collapses each tiny bump on, off, on (both legs under 6 units, the control within 1 of the chord) into
// one on-curve point at the middle of its ends, unless a neighbouring on-curve point shares X or Y with
// an end (within 1); nothing below 3 points.
void RemoveCloseOnOffOn(TContour& aContour);

// Quadratic contours of more than 2 points: adds (aElementIndex, position) for each control that rounds
// to the same integer point as a neighbour where one of the pair is off-curve.
void CheckDuplicateKnots(const TContour& aContour, int32_t aElementIndex, TPointSelection& aDuplicateKnots);
// Repairs those knots by making controls on-curve or inserting on-curve points. False for cubic contours
// and below 3 points; True when anything changed.
bool FixDuplicateKnots(TContour& aContour);

// Two on-curve points at least two positions apart (the pair first - last excepted) with the same rounded
// coordinates; each such coordinate goes once into TheIntersectingPoints when given. False for 3 points
// or fewer.
bool EqualCoordinates(const TContour& aContour, TCoordinateList* TheIntersectingPoints);

// Cuts curves at their horizontal and vertical extremes, making the extreme points on-curve; with Local
// False only extremes outside TheVisualGlyphBoundingBox count. Each inserted extreme goes into
// TheIntersectingPoints when given. The contour changes only when PerformMethod is True and an extreme
// was found; the result tells whether one was. aRound rounds the segments before they are read.
bool InsertOnCurveExtremePoints(TContour& aContour, bool PerformMethod,
                                TCoordinateList* TheIntersectingPoints, bool Local, bool aRound,
                                const TDoubleRect& TheVisualGlyphBoundingBox);
// InsertOnCurveExtremePoints finds no extreme in aContour, whatever its other arguments: a cubic contour
// none of whose curves has an extreme strictly inside it, as CalcExtremesCubic finds them. A quadratic
// contour always gives false (its implied points may be extremes of their own).
bool NoCurveExtremesToInsert(const TContour& aContour);

} // namespace qm
