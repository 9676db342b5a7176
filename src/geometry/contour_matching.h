#pragma once
// Comparing two contours: whether they can be interpolated point by point (same points, same on-curve
// pattern, same curve kind, no edge turned by about a right angle), whether they are the same contour up
// to start point and direction, and the scored match that finds the start point and direction of one
// contour that fits another best.
//
// Interpolation between masters and the duplicate-contour check build on these; the contour list uses
// the scored match to recommend start points, reversals and swaps. None of these changes a contour or
// fails on degenerate geometry; empty contours and different point counts simply do not match.

#include "fontdata/records/font_data_types.h"
#include "geometry/contour_segments.h"
#include "geometry/outline_contours.h"

namespace qm {

// The same number of points and the same OnCurve at every position.
bool CompatibleNodes(const TContour& aContour, const TContour& aOther);
// The same curve kind.
bool CompatibleFlavour(const TContour& aContour, const TContour& aOther);
// Fewer than one edge in six turns by 75 to 105 degrees between the two contours (edges of coincident
// ends are passed over). False when the point counts differ.
bool CompatibleAngles(const TContour& aContour, const TContour& aOther);
// The same cycle of points, from some start, forwards or backwards: equal rounded coordinates and equal
// OnCurve. False when the curve kinds or the counts differ or the contours are empty. Raises ERangeError
// for a coordinate that cannot be rounded to 32 bits.
bool Equals(const TContour& aContour, const TContour& OtherContour);

// The best start point and direction of aOther against aContour, scored by the distances of points and
// edge middles relative to the contours' centres. Valid False when the counts differ, a contour is
// empty, either visual box is narrower or lower than 1.5 units, or no start gives the same on-curve
// pattern. Ties go to the earliest start; a better reverse match wins over the forward one only when
// the two contours are not known to run the same way.
TComparedContours CompareEx(const TContour& aContour, const TContour& aOther);

// The sum of the distances between A's points and the points of B that aComparison pairs with them,
// both taken relative to the given centres; -1 when A is empty or the counts differ.
double ScoreContourMatch(const TComparedContours& aComparison, const TContour& A, const TContour& B,
                         const TCoordinatePoint& aCentreA, const TCoordinatePoint& aCentreB);

} // namespace qm
