#pragma once
// Contour segments and the visitors of the segment walk.
//
// Most contour operations walk segments, not raw points: a line, a quadratic curve or a cubic curve with
// its end points, where a quadratic contour's implied on-curve points (the middle of two consecutive
// off-curve points) are made explicit and flagged ttpfVirtual. GetSegment cuts one segment starting at a
// point index; IterateSegmentsRange / IterateSegments walk them, handing each segment to a callback
// together with a visitor object that keeps the operation's running state.
//
// GetSegment, GetSegmentAt and the segment-relative index helpers read their contour cyclically, so they
// raise the list's index error on an empty contour.

#include "fontdata/kinds/bezier_curves.h"
#include "fontdata/records/font_data_types.h"
#include "fontdata/records/line_double.h"
#include "geometry/curve_functions.h"
#include "geometry/outline_contours.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace qm {

class TCoordinateList;
class TPointSelection;
class TIntegerList;

enum class TSegmentType : uint8_t { stUndefined, stPoint, stLine, stQuadratic, stCubic };

// The coordinates of one piece of a contour and its type: the part that outline segments and the
// segments of working contours read alike.
struct TSegmentPoints {
    TCoordinatePoint fPoint1;
    TCoordinatePoint fPoint2;
    TCoordinatePoint fPoint3;
    TCoordinatePoint fPoint4;
    TSegmentType SegmentType = TSegmentType::stUndefined;

    // The points the type uses; (0, 0) for a point the type does not use.
    TCoordinatePoint GetPoint1() const;
    TCoordinatePoint GetPoint2() const;
    TCoordinatePoint GetPoint3() const;
    TCoordinatePoint GetPoint4() const;
    TCoordinatePoint LastPoint() const;
    TCoordinatePoint PointBeforeLast() const;
    // Points that give the tangent direction at the ends, even where a handle sits on its on-curve point.
    TCoordinatePoint PointCloseToStart() const;
    TCoordinatePoint PointCloseToEnd() const;
};

// One piece of a contour as GetSegment reads it. Passed by value to segment callbacks: the methods that
// change points change that copy only.
struct TContourSegment : TSegmentPoints {
    bool fIsFirst = false; // set by the walk: the first reported segment
    bool fIsLast = false;  // set by the walk: the segment reaches or passes the end of the point list
    const TContour* Source = nullptr;
    // Only ttpfVirtual when that end is an implied midpoint.
    TTrueTypePointFlags FlagsFirst;
    TTrueTypePointFlags FlagsLast;
    int32_t FirstIndex = 0;
    int32_t LastIndex = 0;

    // Bearings: at the start pointing back out of the segment, at the end the direction of travel.
    double AngleAtStart() const;
    double AngleAtEnd() const;

    bool FirstPointVirtual() const;
    bool LastPointVirtual() const;
    // The segment runs over the end of the point list; aIndex is not consulted.
    bool IsLastIndex(int32_t aIndex) const;
    // (FirstIndex + aOffset) mod the point count of Source; the remainder takes the sign of the dividend.
    int32_t OffsetFromFirstIndex(int32_t aOffset) const;
    TContourSegment GetNextSegment() const;
    TContourSegment GetPrevSegment() const;

    // Within 0.001 per axis, strictly.
    bool PointIsFirst(const TCoordinatePoint& aPoint) const;
    bool PointIsLast(const TCoordinatePoint& aPoint) const;
    bool PointIsFirstOrLast(const TCoordinatePoint& aPoint) const;

    TLineDouble ToLine() const;
    // Raise Exception "Wrong bezier curver type" for a segment of another type.
    TBezierQuadratic ToBezierRecQuadratic() const;
    TBezierCubic ToBezierRecCubic() const;
    // All points of a line or curve coincide (fine tolerance); False for other types.
    bool SameLocation() const;

    // Rounds the points the type uses, except a quadratic's implied end points.
    void RoundAll();
    void RoundAllIncludingVirtual();
    // Moves the handles halfway towards the middle of the chord.
    void Pull();
};

// The callback of the segment walk; setting Abort stops it.
using TContourGetSegmentProc = std::function<void(const TContourSegment& aSegment, void* aData, bool& Abort)>;

// The segment that starts at point aIndex (taken cyclically); aIndex advances past it.
TContourSegment GetSegment(const TContour& aContour, int32_t& aIndex);
// GetSegment on a copy of aIndex, a negative aIndex first increased by Count.
TContourSegment GetSegmentAt(const TContour& aContour, int32_t aIndex);
// Reports the segments that start at aFrom .. aTo, skipping undefined ones. An open contour never reports
// its closing segment (from its last point back to its first); a closed one reports it last.
void IterateSegmentsRange(const TContour& aContour, int32_t aFrom, int32_t aTo,
                          const TContourGetSegmentProc& aCallback, void* Data);
void IterateSegments(const TContour& aContour, const TContourGetSegmentProc& aCallback, void* Data);

// ---------------------------------------------------------------------------------------------------
// Result records

struct TInflectionItem {
    bool Found = false;
    int32_t Index = 0;
    double T = 0;

    // Found = False; Index and T stay.
    void Init() { Found = false; }
};

struct TComparedContours {
    bool Valid = false;
    bool SameDirection = false;
    int32_t StartIndex = 0; // position in the other contour matching position 0 of this one
    double Score = 0;       // sum of distances; smaller is better

    void Init();
};

enum class TPointLocation : uint8_t { plUndefined, plSame, plAbove, plBelow };

// ---------------------------------------------------------------------------------------------------
// Visitors: the running state of one segment walk. Fields are set by the operation that uses them; a
// new visitor holds zero, False or empty everywhere unless its constructor says otherwise.

class TContourIterationPath {
public:
    std::u16string Path;
    bool RoundFloats = false;
    bool Closed = false;
    TSegmentType PreviousSegmentType = TSegmentType::stUndefined;
};

class TContourIterationBounding {
public:
    TDoubleRect BoundingBox;
    int32_t SegmentCount = 0;
};

class TContourIterationBoundingSkewed {
public:
    // The skew about aSkewRecord.PerformPoint.
    explicit TContourIterationBoundingSkewed(const TSkewRecord& aSkewRecord);

    TCM fMatrix;
    TDoubleRect BoundingBox;
    int32_t SegmentCount = 0;
};

class TContourIterationIntersecting {
public:
    TCoordinateList* TheIntersectingPoints = nullptr;
    TCoordinateList* TouchingPoints = nullptr;
    bool FindAllIntersections = false;
    TContourSegment Segment;
    const TContour* Contour = nullptr;
    bool Intersecting = false;
    bool SimilarCurve = false;

    // Intersecting = SimilarCurve = False.
    void Init();
    // Classifies one crossing between a segment of each contour: the contours only touch there (the
    // crossing goes to TouchingPoints) or they cross (Intersecting, and it goes to TheIntersectingPoints).
    void ProcessMatch(const TCoordinatePoint& aCrossPoint, const TContourSegment& aSegment1,
                      const TContourSegment& aSegment2);
};

class TContourIterationCheckRedundantPointsCubic {
public:
    TContourIterationCheckRedundantPointsCubic() = default;

    int32_t ContourIndex = 0;
    bool ValidCheckLine = false;
    TLineDouble CheckLine;
    TCoordinatePoint CheckPoint;
    TPointSelection* SuspiciousPoints = nullptr;
    bool PointsRounded = false;
    bool AllowOnCurveDiagonals = false;
    bool AllowOffCurveDiagonals = false;
    double TheMaximumRedundantOnCurvePointDistance = 0;
    double TheMaximumRedundantOffCurvePointDistance = 0;
    int32_t SuspiciousPointCount = 0;

    // Counts the point and, when SuspiciousPoints is set, adds (ContourIndex, aIndex) to it once.
    void SetSuspiciousPoint(int32_t aIndex);
};

class TContourIterationPointInContour {
public:
    TCoordinatePoint Point;
    TLineDouble VertLineDouble;
    int32_t LeftCount = 0;
    int32_t RightCount = 0;
    TCoordinateList* TheIntersectingPoints = nullptr;
    bool Local = false;
    TDoubleRect TheVisualGlyphBoundingBox;
    bool aPointsRounded = false;
    int32_t ExtremesCount = 0;
};

class TContourIterationPointOnOutline {
public:
    TContourIterationPointOnOutline() = default;

    TCoordinatePoint Point;
    TCoordinatePoint PointEnd;
    double Margin = 0;
    bool OnlyHorizontalOrVertical = false;
    bool Found = false;
    bool Process = false;
    bool ProcessMove = false;
    int32_t PointIndex = 0;
};

class TContourIterationContourDirection {
public:
    double ContourAngle = 0;  // degrees
    double PreviousAngle = 0; // degrees
    TContourDirection ContourDirection = TContourDirection::cdClockwise;
    bool FirstAngle = false;
    bool LastAngle = false;
    bool Done = false;

    // Starts a walk; ContourAngle keeps its value.
    void Init();
    // Adds the turn from the previous bearing to aAngle, folded into (-180, 180]; the first bearing only
    // starts the count, and a reversal by almost 180 degrees counts as nothing.
    void AddAngle(double aAngle);
    void AddAngleComplete(double aAngle);
};

class TContourIterationContourLength {
public:
    double ContourLength = 0;
};

class TContourIterationLocationNext {
public:
    TCoordinatePoint Point;
    TPointLocation PointLocation = TPointLocation::plUndefined;
};

// Base of the visitors that build a new contour; owns it.
class TContourIterationContourBase {
public:
    explicit TContourIterationContourBase(TBezierCurve aBezierCurve);
    TContourIterationContourBase(const TContourIterationContourBase&) = delete;
    TContourIterationContourBase& operator=(const TContourIterationContourBase&) = delete;
    virtual ~TContourIterationContourBase();

    std::unique_ptr<TContour> Contour;
};

class TContourIterationExtremes : public TContourIterationContourBase {
public:
    using TContourIterationContourBase::TContourIterationContourBase;

    bool PerformMethod = false;
    TCoordinateList* ExtremePoints = nullptr;
    bool Local = false;
    bool Round = false;
    TDoubleRect BoundingBox;
    int32_t ExtremesCount = 0;

    // Counts the extreme and, when ExtremePoints is set, adds it unless the same point is there.
    void AddToExtremeList(const TCoordinatePoint& aPoint);
    // When PerformMethod: appends a new point with empty flags to Contour.
    void PerformAddToContour(const TCoordinatePoint& aPoint, bool OnCurve);
};

class TContourIterationFirstInflection {
public:
    TInflectionItem Inflection;
};

class TContourIterationConvertBezier : public TContourIterationContourBase {
public:
    using TContourIterationContourBase::TContourIterationContourBase;

    double Tolerance = 0;
};

class TContourIterationCompatConvertInit {
public:
    double Tolerance = 0;
    TIntegerList* MaxSegments = nullptr;
    int32_t Index = 0;
};

class TContourIterationCompatConvertApply : public TContourIterationConvertBezier {
public:
    using TContourIterationConvertBezier::TContourIterationConvertBezier;

    TIntegerList* MaxSegments = nullptr;
    int32_t Index = 0;
};

} // namespace qm
