#pragma once
// The winding direction of an outline contour.
//
// Whether a contour runs clockwise or counter-clockwise (y up) decides which contours are outer contours
// and which are holes: outer contours run clockwise in quadratic (TrueType) outlines and
// counter-clockwise in cubic (CFF) ones. The direction is read from the total turn along the outline,
// measured on a copy with on-curve points at every curve extreme; where the turn is not a full turn
// (a cusp, a loop) the sign of the enclosed area decides.
//
// None of these functions changes the contour's points. A contour with a NaN or infinite coordinate
// has no direction: cdUnknown (cdNotCalculated for the sure direction).

#include "geometry/outline_contours.h"

namespace qm {

// The signed area enclosed by the closed outline, curves taken exactly: positive for a counter-clockwise
// contour, negative for a clockwise one (y up). Quadratic contours count their implied on-curve points;
// a run of points that forms no curve of the contour's kind counts as straight lines. 0 for fewer than
// 3 points.
double CalcContourArea(const TContour& aContour);

// The quick direction: cdClockwise when the total turn of the copy with extreme points is >= 0, else
// cdCounterClockwise.
TContourDirection TryGetContourDirection(const TContour& aContour);
// The direction as the boolean operations see it (turn measured on the working-contour form of the copy
// with extreme points): a full clockwise turn gives cdClockwise, a full counter-clockwise turn
// cdCounterClockwise; any other turn is decided by the sign of CalcContourArea, an area of 0 giving
// cdUnknown.
TContourDirection ContourDirection(const TContour& aContour);
// ContourDirection of aCopy, a contour made only to be asked this: always worked out afresh, and on
// aCopy itself, which is left with on-curve points at its extremes (the copy ContourDirection would
// make is not needed).
TContourDirection ContourDirectionOfCopy(TContour& aCopy);
// The direction only when it is certain: the contour split at its self-intersections must stay one
// piece turning by more than 30 degrees. Otherwise, also when the split fails or runs out of time,
// cdNotCalculated.
TContourDirection ContourDirectionSure(const TContour& aContour);
// ContourDirection is the usual one of the contour's kind (cdClockwise for quadratic, cdCounterClockwise
// for cubic).
bool CommonDirection(const TContour& aContour);
// Stores ContourDirection as the contour's ContourDirectionTmp.
void UpdateDirection(TContour& aContour);

} // namespace qm
