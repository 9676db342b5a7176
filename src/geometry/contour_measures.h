#pragma once
// Measures of a contour built on the segment walk: SVG path data, bounding boxes, centre and length, the
// angles at a point, point smoothness and the turning angle from which the winding direction follows.
//
// Bearings are TCoordinatePoint::AngleTo: degrees from +y towards +x, so a positive change of bearing is
// a clockwise turn in y-up font units. Nothing here changes the contour; degenerate geometry (coincident
// points) is never an error.

#include "fontdata/records/font_data_types.h"
#include "geometry/contour_segments.h"

#include <cstdint>
#include <string>

namespace qm {

class TContour;

struct TPointInfo {
    TCoordinatePoint Coordinate;
    bool OnCurve = false;
    bool IsSmooth = false;
};

// SVG path data with whole-number coordinates: an absolute "M", then relative "l", "q" and "c" commands
// (a command letter only where the segment type changes) and " z" for a closed contour. aSingleLine is
// accepted for the callers that wrap the text into a path element; it does not change the text.
std::u16string ToPath(const TContour& aContour, bool aSingleLine);

// Normalised boxes; (0, 0, 0, 0) for an empty contour.
// All points, on- and off-curve.
TDoubleRect CalculateFullBoundingBox(const TContour& aContour);
// The on-curve points and, in a quadratic contour, the implied midpoint of every pair of consecutive
// off-curve points (the last-first pair included); (0, 0, 0, 0) when there is no such point.
TDoubleRect CalculateBoundingBoxOn(const TContour& aContour);
// The drawn outline, curve extremes included.
TDoubleRect CalculateVisualBoundingBox(const TContour& aContour);
// The drawn outline after skewing every segment point about aSkewRecord.PerformPoint.
TDoubleRect VisualBoundingBoxSkewed(const TContour& aContour, const TSkewRecord& aSkewRecord);
// The full box is narrower and lower than 0.1 units.
bool IsTiny(const TContour& aContour);

// The mean of all points; (0, 0) for an empty contour.
TCoordinatePoint CalcCenter(const TContour& aContour);
// The drawn length: every segment measured once (lines exactly, curves by their sampled arc length).
double CalcContourLength(const TContour& aContour);
// The points that differ from their cyclic predecessor; at least 1 for a contour with points.
int32_t DiverseCount(const TContour& aContour);

// The angle between the incoming and the outgoing direction at the segment start aIndex, in [0, 360):
// 180 where the outline runs straight on; 0 for a point or an undefined segment.
double AngleAtIndex(const TContour& aContour, int32_t aIndex);
// Both directions at aIndex lie within 10 degrees of horizontal, or both within 10 degrees of vertical.
bool AlmostHorizontalOrVerticalAtIndex(const TContour& aContour, int32_t aIndex);
// Raises the list's index error for an index outside 0 .. Count - 1.
TPointInfo GetPointInfo(const TContour& aContour, int32_t aIndex);

// The total turn along the outline in degrees: about +360 for a simple clockwise loop, -360 for a
// counter-clockwise one, 0 for fewer than 3 points. Zero-length segments are passed over, so a doubled
// point does not change the result.
double CalcContourAngleInternal(const TContour& aContour);

// The first cubic segment that has an inflection, with the segment's first index and the smallest
// inflection parameter; Found False (Index and T 0) when there is none.
TInflectionItem FindFirstInflection(const TContour& aContour);

} // namespace qm
