#pragma once
// The contour combiner: union (which is also how overlaps are removed), intersection and exclusion of
// the contours of one glyph layer, computed on working contours and handed back as new outline
// contours.
//
// The contours are copied into working contours, self-intersections are split, every crossing between
// two contours becomes a linked point of both, every elementary region of the arrangement is traced and
// given its winding number over the input (+1 per clockwise, -1 per counter-clockwise contour around
// it), the regions the operation asks for are kept, neighbours are merged along their shared edges, and
// the result is oriented (filled regions in the direction of their winding, holes the other way).
// Curves stay curves: crossings split them by de Casteljau.
//
// A manager serves one operation and counts its time budget from its construction, in processor time
// of the thread that constructs it: waiting for a processor on a loaded machine costs none of it. Errors
// are the runtime's Exception class with the messages of working_contours.h (E8131, E8132, E8137, E8140,
// mixed curve kinds); OutlineContours is filled only at the very end, so an exception or a False result
// leaves it as it was.
//
// Threads: managers on different threads may run at the same time, each on outline contours of its own.
// The combiner shares nothing between threads: it has no global state, and the answers it keeps for
// reuse (directions, contours prepared for location tests, outline hits, the inside tests between pairs
// of outlines, the trace's point locations) are kept per thread. A manager, the contours it is given and
// the contours it returns belong to one thread at a time; construct and run a manager on the same
// thread, since its budget is that thread's processor time.

#include "fontdata/kinds/bezier_curves.h"
#include "fontdata/kinds/outline_overlaps.h"
#include "fontdata/records/font_data_types.h"
#include "fontdata/records/line_double.h"
#include "geometry/boolean/working_contours.h"
#include "geometry/outline_contours_list.h"

#include <cstdint>

namespace qm {

class TContourMSIManager {
public:
    // aBezierCurve is the kind of the contours the walks create; the budget is aTimeout when it is
    // 1 .. 4999 ms, else 5000 ms, of the calling thread's processor time from now.
    TContourMSIManager(TBezierCurve aBezierCurve, uint64_t aTimeout);
    TContourMSIManager(const TContourMSIManager&) = delete;
    TContourMSIManager& operator=(const TContourMSIManager&) = delete;
    ~TContourMSIManager();

    // The result contours, owned; every operation appends to it.
    TOutlineContours OutlineContours;

    TBezierCurve BezierCurve() const { return fBezierCurve; }
    uint64_t Timeout() const { return fTimeout; }
    // Raises SMSITimeout once the budget is spent.
    void CheckTimeout() const;
    // A working list whose own budget ends when this manager's does; raises SMSITimeout when nothing is
    // left.
    std::unique_ptr<TContourMSIList> NewList() const;

    // Combines the contours of aSource by aOperation and appends the result to OutlineContours. aSource
    // is cleaned of redundant points first, whatever happens then. False when aSource is empty, when
    // crossing detection gives up, when a coordinate is not finite, or when the result fails its own
    // check (no two result contours cross; every result edge separates filled from unfilled under the
    // operation's rule on the winding of aSource): OutlineContours is then unchanged. True otherwise,
    // also for an empty result. Raises the messages above (too many regions, an ambiguous turn, a merge
    // trace too long, the budget spent, mixed curve kinds).
    bool OverlapAdd(TOutlineContours& aSource, TMSIOperation aOperation);

    // Cutting along a line; defined with the cutting.
    bool CutThroughContour(TContour& aSource, const TLineDouble& aCutLine);
    TCutThroughResult CutThroughContours(TOutlineContours& aSource, const TLineDouble& aCutLine);

    // Traces every elementary region of the linked arrangement M into R; a contour of M without any
    // traced region is itself elementary. Raises SMSITooManyRegions when more than 400 regions wait,
    // SMSITimeout, and SMSIAmbiguousTurn from WalkContours.
    void TraceElementaryContours(TContourMSIList& M, TContourMSIList& R);
    // Traces the region that starts at A's crossing i and turns into B; W (a new contour owned by the
    // caller until this returns) is added to P when the region closes. True when W went to P; W is
    // freed otherwise.
    bool WalkContours(TContourMSI* A, TContourMSI* B, TContourMSI* W, int32_t i, bool skip,
                      TContourMSIList& P);

private:
    TBezierCurve fBezierCurve;
    uint64_t fTimeout;
    TThreadTimeBudget fStopwatch;
};

// ---------------------------------------------------------------------------------------------------
// Steps of the operation on working lists

// Appends to TheOutlineContours, for every working contour in order, a new closed owning contour of its
// kind with a new point (coordinate and OnCurve) for every point that is not virtual.
void AddToContours(const TContourMSIList& aList, TOutlineContours& TheOutlineContours);
// Of each group of equal contours (same cycle, any start, either direction) only the last stays.
void RemoveEqualContours(TContourMSIList& aList);
// Keeps the contours of R that lie in or on some contour of M, or touch none, giving each its winding
// number over M (UnitedDirection) and ElementDepth 1; deletes the others. Checks R's budget before
// every test.
void ClassifyElementaryContours(TContourMSIList& R, TContourMSIList& M);
// Keeps the regions aOperation asks for (intersection: |winding| >= 2; exclusion: |winding| <= 1;
// union: all), merges neighbours, drops regions of winding 0 that are not holes, and orients the rest.
void SelectByOperation(TContourMSIList& R, TMSIOperation aOperation);
// Merges the contours of L that share edges. aBudget's CheckTimeout guards the work (L itself in the
// short form).
void JoinContours(TContourMSIList& L, const TContourMSIList& aBudget);
void JoinContours(TContourMSIList& L);
// Merges X and Y (X may be Y: a contour that runs along itself) into the contours added to T; True
// when any was made.
bool JoinPair(TContourMSIList& T, TContourMSI& X, TContourMSI& Y, const TContourMSIList& aBudget);
// Every stretch where an edge of X runs the other way in Y starts a merged outline, which is traced,
// split where it touches itself and added to T. True when any was made.
bool JoinAlongSharedEdges(TContourMSIList& T, TContourMSI& X, TContourMSI& Y, const TContourMSIList& aBudget);
// Walks the merged outline from C's point i into N, jumping to O where the next edge of C is shared the
// other way in O. True when it jumped at least once before it closed or gave up; False once the walk
// grows beyond N's count plus 100 steps. Raises SMSITraceTooLong beyond 20500 steps and SMSITimeout.
bool TraceJoin(TContourMSI& C, int32_t i, TContourMSI& O, TContourMSI& N, int32_t counter, bool skip,
               const TContourMSIList& aBudget);
// Cuts N into loops where it meets itself at an on-curve point and adds the loops to T, which takes N
// over (N must not be in a list yet).
void SplitAtRepeatedPoints(TContourMSIList& T, TContourMSI* N, TContourMSI& X);

// The check OverlapAdd runs on its result, contours of fewer than three points left out (they are
// dropped from every result): no two contours of aResult cross, every edge of aResult has
// a filled and an unfilled side, and beside every edge of aInput aResult fills exactly where the rule of
// aOperation holds for the winding number of aInput (union: not 0; intersection: 2 or more either way;
// exclusion: 1 either way). Sides are tested 0.02 units off an edge (a result edge at its middle or,
// failing that, at a quarter and three quarters of it), so parts thinner than that fail the check.
bool CheckCombinedResult(const TContourMSIList& aInput, const TOutlineContours& aResult,
                         TMSIOperation aOperation);

} // namespace qm
