#pragma once
// Crossings between working contours: every place where two working contours cross or touch becomes a
// point of both, the two points are linked to each other, and each crossing is classified as a real
// crossing or a touch. Run on a contour against itself, the same machinery cuts self-intersecting
// contours into simple pieces.
//
// Segments of one contour are walked against the segments of the other; a crossing splits a line by a
// new on-curve point, a curve by de Casteljau (the new on-curve point lies exactly at the crossing, the
// new controls are those of the curve split where it passes the crossing). End points that coincide are
// linked without a split. Links never own what they name.
//
// Errors: a quadratic segment met against a cubic one raises SMSICubicWithQuadratic; a spent time budget
// of the list raises SMSITimeout. Both are the runtime's Exception class.

#include "fontdata/kinds/bezier_curves.h"
#include "fontdata/records/font_data_types.h"
#include "fontdata/records/line_double.h"
#include "geometry/boolean/working_contours.h"
#include "geometry/coordinate_list.h"

#include <cstdint>

namespace qm {

// The segment visitor of the crossing walk.
class TContourMSIIterationIntersecting {
public:
    TContourMSIIterationIntersecting() = default;
    TContourMSIIterationIntersecting(const TContourMSIIterationIntersecting&) = delete;
    TContourMSIIterationIntersecting& operator=(const TContourMSIIterationIntersecting&) = delete;
    virtual ~TContourMSIIterationIntersecting() = default;

    // Crossings of the current segment that are real crossings.
    TCoordinateList TheIntersectingPoints;
    // Crossings of the current segment where the two contours only touch.
    TCoordinateList TouchingPoints;
    // The current segment of the first contour.
    TContourMSISegment Segment;
    // A real crossing was processed; it ends the walk over the second contour.
    bool Intersecting = false;
    bool SimilarCurve = false;
    // A point was inserted into the current segment's contour: the segment record is stale, so the walk
    // over the second contour ends and the segment is read afresh.
    bool FirstContourChanged = false;

    // Empties both lists and clears the flags.
    void Init();
    // Links, both ways, every pair of end points of Segment and aSegment (first-first, first-last,
    // last-first, last-last) that exist, are equal (OnCurve and coordinates within 1e-7) and are not
    // linked yet. Always True.
    bool EqualUnconnected(const TContourMSISegment& aSegment);
    // Classifies the crossing aCrossPoint of the two pieces: a touch goes to TouchingPoints; anything
    // else sets Intersecting and goes to TheIntersectingPoints.
    void ProcessMatch(const TCoordinatePoint& aCrossPoint, const TContourMSISegment& aSegment1,
                      const TContourMSISegment& aSegment2);
};

// The segment callback of the walk: Data is the visitor, aSegment a segment of the second contour. Sets
// Stop once the visitor's Intersecting is set. Raises SMSICubicWithQuadratic for a quadratic against a
// cubic segment.
void IntersectSegmentPair(const TContourMSISegment& aSegment, void* Data, bool& Stop);

// Each finds the first crossing of its two pieces that is not in aExcludes, splits both pieces there
// (reusing a piece's end point when the crossing lies on it), links the two crossing points and lets
// the visitor classify the crossing. Nothing happens without a crossing, or when the two points are
// linked already. aSegment1 is the line in the mixed forms.
void SplitAtLineCrossing(TContourMSIIterationIntersecting& aVisitor, const TContourMSISegment& aSegment1,
                         const TContourMSISegment& aSegment2, const TCoordinateList& aExcludes);
void SplitAtLineQuadraticCrossing(TContourMSIIterationIntersecting& aVisitor,
                                  const TContourMSISegment& aSegment1, const TContourMSISegment& aSegment2,
                                  const TCoordinateList& aExcludes);
void SplitAtLineCubicCrossing(TContourMSIIterationIntersecting& aVisitor, const TContourMSISegment& aSegment1,
                              const TContourMSISegment& aSegment2, const TCoordinateList& aExcludes);
void SplitAtQuadraticCrossing(TContourMSIIterationIntersecting& aVisitor, const TContourMSISegment& aSegment1,
                              const TContourMSISegment& aSegment2, const TCoordinateList& aExcludes);
void SplitAtCubicCrossing(TContourMSIIterationIntersecting& aVisitor, const TContourMSISegment& aSegment1,
                          const TContourMSISegment& aSegment2, const TCoordinateList& aExcludes);

// True when two quadratic curves that share the end point aJoin (bit for bit the end of each) can only
// meet within 0.001 of it on both axes, so that the two-curve crossing search, which leaves out every
// point that near an excluded one, finds nothing once aJoin is excluded. Each curve lies in the angle its
// control triangle has at aJoin; when those two angles are at least 30 degrees apart on either side,
// every point within 1.5e-4 of both curves (as near as a reported crossing comes to each) lies within
// 7.5e-4 of aJoin. Curves whose control polygons are shorter than 0.1, nearly doubling back (an angle
// beyond 170 degrees) or with a control within 1e-6 of aJoin are left to the search. (Curves with a
// coordinate that is not finite are never searched, so either answer is right for them.)
bool QuadraticsMeetOnlyAtJoin(const TBezierQuadratic& a, const TBezierQuadratic& b,
                              const TCoordinatePoint& aJoin);
// The same for a line and a quadratic that share the end aJoin: the line-and-curve search, too, reports
// only points within 1.5e-4 of both and leaves out those within 0.001 of an excluded point.
bool LineAndQuadraticMeetOnlyAtJoin(const TLineDouble& aLine, const TBezierQuadratic& q,
                                    const TCoordinatePoint& aJoin);

// Splits the cubic piece aSegment (P0, C1, C2, P3) at aCrossPoint, found near the parameter t: P0 and
// P3 become real, C1 and C2 move to the right half's controls, and the left half's controls and a new
// on-curve point exactly at aCrossPoint are inserted after P0. Returns the new on-curve point; nullptr
// when the piece is not a cubic with point objects at both ends.
TTrueTypePointMSI* SplitCubicPieceAt(const TContourMSISegment& aSegment, const TCoordinatePoint& aCrossPoint,
                                     double t);

// Inserts and links every crossing of aContourA with aContourB (they may be the same contour). With
// aOpen the closing segment of aContourA (last point back to the first) is left out. False, keeping
// the links made so far, once aContourB has grown beyond aMaxCount points. Raises SMSITimeout when the
// list's budget is spent and SMSICubicWithQuadratic as IntersectSegmentPair does.
bool PrepairConnectionsBetweenTwoContours(const TContourMSIList& aList, TContourMSI& aContourA,
                                          TContourMSI& aContourB, int32_t aMaxCount, bool aOpen);

// Cuts the contour at Index into simple pieces at its self-crossings; the pieces (sharing the point
// objects) replace it at the end of the list. False when the contour grew beyond twice its point count
// while its crossings were inserted; pieces that fail later are left as they are.
bool SplitSelfIntersections(TContourMSIList& aList, int32_t Index);

// SplitSelfIntersections on every contour from the last to the first, then deletes contours of fewer
// than three points and drops every crossing link. On False, and when an exception passes, every
// crossing link of the list is dropped as well, so that no link names a deleted contour.
bool SplitSelfIntersectingContours(TContourMSIList& aList);

// False only when no two on-curve points of aContour are equal (both coordinates within 1e-7, as
// GetIndexOfEqualPoint compares them), so that a search for a repeated on-curve point would find none:
// the points sorted by x are compared with their neighbours within the tolerance. Any coordinate that is
// not finite answers True.
bool MayRepeatOnCurvePoint(const TContourMSI& aContour);

// Drops the crossing links of every point of every contour of aList.
void ClearAllConnections(TContourMSIList& aList);

} // namespace qm
