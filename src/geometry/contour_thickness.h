#pragma once
// Outline effects of one contour: changing the stroke thickness (the bold and thin effects) and
// extending marked corners so that stroked open paths overlap cleanly where they join.
//
// Both treat point indices cyclically, for open and closed contours alike, and do nothing on an empty
// contour. Coincident points (a retracted handle, a doubled point) are never an error: an edge of zero
// length takes its direction from the nearest point that differs.

#include "geometry/contour_segments.h"

#include <cstdint>
#include <vector>

namespace qm {

class TContour;

// Offsets every point by SizeX horizontally and SizeY vertically along the normal of its edges: positive
// values grow the filled area of outer contours (clockwise quadratic, counter-clockwise cubic), negative
// values shrink it. Sharp on-curve corners are bevelled with two on-curve points flagged {ttpfCustom};
// where the offset edges around a bevel cross, they are trimmed at the crossing and the bevel goes. The
// point flags are reset first (InitFlags), and in a quadratic contour every implied on-curve point
// becomes a real point flagged ttpfVirtual.
void ChangeThickness(TContour& aContour, int32_t SizeX, int32_t SizeY);

// Splits every on-curve point flagged ttpfExtendCorners into two: the end of the incoming stroke
// (ttpfCornerStart), moved 40 units on along a line or continued 50 units along a curve, and the start
// of the outgoing stroke (ttpfCornerEnd), extended the same way backwards. The flag is removed from
// every point that holds it, off-curve ones included.
void ExtendCorners(TContour& aContour);

// The running state of the walk that rebuilds a contour from its offset points: it appends to Contour
// and passes over SkipCount more segments (those a trimmed corner replaced).
class TContourFixCorners {
public:
    TContour* Contour = nullptr;
    int32_t SkipCount = 0;
    // Per point of the walked contour: the first point of a bevel. The flags alone cannot tell the two
    // points of a bevel apart, nor a bevel from a stroke between two bevels.
    std::vector<bool> BevelStarts;

    // Appends what the segment contributes: its start and controls, or, at the first point of a bevel
    // whose neighbouring segments cross, the trimmed pieces up to and from the crossing.
    void AddSegment(const TContourSegment& aSegment);

private:
    bool AddTrimmedCorner(const TContourSegment& aSegment);
    void AddPlainSegment(const TContourSegment& aSegment);
};

} // namespace qm
