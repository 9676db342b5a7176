#pragma once
// Converting a contour between quadratic (TrueType) and cubic (CFF) curves.
//
// Every conversion walks the contour's segments as if it were closed, so an open path's closing segment
// is converted too, builds the new points apart and only then replaces the contour's points; the result
// is reversed with its start point kept, because outer contours run clockwise in quadratic outlines and
// counter-clockwise in cubic ones. Quadratic curves become cubic exactly; cubic curves become chains of
// quadratic curves within the tolerance.
//
// A tolerance that is not finite and greater than 0 raises EArgumentException before anything changes.

#include "fontdata/kinds/bezier_curves.h"

namespace qm {

class TContour;
class TIntegerList;

// Converts the contour to aBezierCurve; a contour that already has that kind is left as it is.
void SetBezierCurve(TContour& aContour, TBezierCurve aBezierCurve, double aTolerance);

// For the compatible conversion of several masters: called once per master for the contours at the
// same contour position, it leaves in aMaxSegments, per segment position, the largest number of
// quadratic pieces any master's segment needs (1 for a segment that is not cubic). The contour is not
// changed.
void CompatConvertToQuadraticInit(TContour& aContour, TIntegerList& aMaxSegments, double aTolerance);

// Converts a cubic contour to quadratic, giving the cubic segment at segment position k exactly
// aMaxSegments[k] pieces, so that masters prepared with the same list get the same point structure. A
// list too short for a cubic segment raises EArgumentOutOfRangeException and leaves the contour
// unchanged. A contour that is already quadratic is left as it is.
void CompatConvertToQuadraticApply(TContour& aContour, const TIntegerList& aMaxSegments, double aTolerance);

} // namespace qm
