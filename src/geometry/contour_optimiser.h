#pragma once
// The outline optimiser, which simplifies one contour: it inserts on-curve points at extremes, cuts the
// contour into runs between extremes and corners, joins neighbouring curve pieces of a run into one
// piece wherever the join stays within a tolerance, drops controls that hardly bend a curve, and
// rebuilds the contour from the runs.
//
// Runs hold their own copies of the points; the contour is rebuilt once at the end. A contour with a
// NaN or infinite coordinate raises EArgumentException and is left unchanged.

#include "fontdata/kinds/bezier_curves.h"
#include "rtl/lists.h"

#include <cstdint>

namespace qm {

class TContour;
class TTrueTypePoint;

// One run of points of the contour being optimised, in contour order; its first and last points are
// shared with the neighbouring runs.
class TOutlineSegment {
public:
    explicit TOutlineSegment(TBezierCurve aBezierCurve);
    ~TOutlineSegment();
    TOutlineSegment(const TOutlineSegment&) = delete;
    TOutlineSegment& operator=(const TOutlineSegment&) = delete;

    bool IsEmpty() const { return Points.IsEmpty(); }
    // Appends a new copy of aPoint (coordinate, OnCurve and Flags).
    void AddPoint(const TTrueTypePoint& aPoint);
    // Appends a copy of the run's first point; nothing for an empty run.
    void AddFirst();
    void AddSegment(const TOutlineSegment& aSegment);
    // The points become copies of the other's; fFast and the curve kind stay.
    void Assign(const TOutlineSegment& aOutlineSegment);
    // Appends copies of all points but the last (which the next run starts with).
    void AddToContour(TContour& aContour) const;
    // Joins neighbouring pieces within aTolerance (clamped to 0.25 .. 500) and drops controls that
    // hardly bend a quadratic piece; runs of fewer than 5 points stay as they are. Timed as
    // "OptimizeSegment".
    void OptimizeSegment(double aTolerance);

    bool fFast = true;
    TBezierCurve fBezierCurve;
    TObjectList<TTrueTypePoint> Points;

private:
    bool Join(int32_t aMode, double aTolerance);
    bool JoinQuadratic(double aTolerance);
    bool JoinCubic(double aTolerance);
    void Cleanup();
    TTrueTypePoint& PointAt(int64_t aIndex) const;
};

class TOutlineOptimizer {
public:
    TOutlineOptimizer();
    ~TOutlineOptimizer();
    TOutlineOptimizer(const TOutlineOptimizer&) = delete;
    TOutlineOptimizer& operator=(const TOutlineOptimizer&) = delete;

    // Optimises aContour in place along the path of its curve kind; nothing below 2 points. An
    // optimiser serves one contour. Only closed contours are cut into runs and joined (cubic ones only
    // when every piece has two controls); the others get the extreme points and the redundant-point
    // cleanup alone.
    void OptimizeOutline(TContour& aContour);

    TObjectList<TOutlineSegment> Segments;
    // Largest accepted join error, in font units.
    double Tolerance = 0;
    // Cubic contours: insert on-curve extreme points first.
    bool ForceOnCurveExtremePoints = false;

private:
    void OptimizeQuadratic(TContour& aContour);
    void OptimizeCubic(TContour& aContour);
    // Links the open run at the end of Segments with the first one (closed contours) or closes a
    // single run on itself.
    void FinishRuns(const TContour& aContour);
    void RebuildContour(TContour& aContour);
};

// One optimiser with aTolerance and aForceOnCurveExtremePoints run over the contour; nothing below 2
// points.
void OptimizeContour(TContour& aContour, double aTolerance, bool aForceOnCurveExtremePoints);

} // namespace qm
