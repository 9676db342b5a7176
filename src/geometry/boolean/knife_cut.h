#pragma once
// Cutting contours along a straight line (the knife tool): every filled region the line crosses falls
// apart into pieces, each closed along the part of the line that runs through it.
//
// The line becomes an open two-point working contour; the crossing detection links it to every working
// contour it meets, and each piece is walked along the contour until it meets the line, then along the
// line, on the side that the winding of all contours marks as material, until it meets a contour again.
//
// The manager's entries (TContourMSIManager::CutThroughContour and CutThroughContours, declared with the
// manager) are defined with this file. They raise SMSITimeout when the budget runs out, in crossing
// detection or in any walk of the cut, and SMSICubicWithQuadratic when quadratic and cubic contours are cut
// together; OutlineContours is then unchanged. When crossing detection gives up, or a coordinate is NaN or
// infinite, the result is ccrInternalFailure and the cleaned input contours come back as they are, so no
// outline is lost. A line whose ends are the same point cuts nothing: ccrNoIntersection, and the contours
// come back exactly as given.

#include "fontdata/records/line_double.h"
#include "geometry/boolean/working_contours.h"

#include <cstdint>

namespace qm {

// Cuts every contour of aList along TheCutLine; the pieces, and a shared copy of every contour the line
// does not cross, go to TheNewContourMSIList (a shared copy of every contour, and ccrNoIntersection, for a
// line whose ends are the same point). ccrInternalFailure when crossing detection gives up and
// ccrOverlappingContours when two contours the line crosses overlap each other: nothing is cut then.
// Otherwise ccrCutPerformed when any contour was crossed, else ccrNoIntersection. Leaves no crossing
// links behind in aList's contours.
TCutThroughResult PerformCutThroughContours(TContourMSIList& aList, const TLineDouble& TheCutLine,
                                            TContourMSIList& TheNewContourMSIList);

// Cuts the contour at Index along TheCutContour, the line already linked to the list's contours; the
// pieces go to TheNewContourMSIList, or a shared copy of the contour when it has no crossing. True when
// the contour had a crossing. A piece that passes a second crossing inside the contour, grows beyond
// 20500 points or comes back to a step of its walk it has taken before (it would loop for ever) is dropped.
// Raises the list's index error for an Index outside the list.
bool CutThroughContour(TContourMSIList& aList, int32_t Index, TContourMSI& TheCutContour,
                       TContourMSIList& TheNewContourMSIList);

} // namespace qm
