#pragma once
// The working contours of the boolean operations (overlap removal, union, intersection, exclusion and
// cutting along a line).
//
// The operations never work on outline contours directly: they copy them into working contours whose
// points can carry crossing links to the points of other working contours at the same place. Points are
// shared by several working contours at once and contours by several working lists at once, so both
// carry a reference count: a contour frees a point when it lets go of the point's last reference, a list
// frees a contour in the same way. Crossing links never own what they name.
//
// A quadratic contour is copied in with its implied on-curve points made explicit and marked virtual, so
// every curve piece of a working contour is a whole segment; copying out drops the virtual points again.
//
// Everything here raises the runtime's Exception class with the messages below; index arguments outside
// a list raise the list's index error. Working objects belong to one thread at a time: the one that
// created them, whose processor time their budgets count.

#include "fontdata/kinds/bezier_curves.h"
#include "fontdata/records/font_data_types.h"
#include "fontdata/records/line_double.h"
#include "geometry/contour_segments.h"
#include "geometry/curve_functions.h"
#include "geometry/outline_contours.h"
#include "rtl/lists.h"
#include "rtl/sets.h"
#include "rtl/thread_clock.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

namespace qm {

class TContourMSI;
class TContourMSIList;

// The messages of the boolean operations.
inline constexpr std::u16string_view SMSITooManyRegions =
    u"Operation failed: too many or too complex contours. [Error E8131]";
inline constexpr std::u16string_view SMSIAmbiguousTurn =
    u"Operation failed: too many or too complex contours. [Error E8132]";
inline constexpr std::u16string_view SMSITraceTooLong =
    u"Operation failed, contours too complex. [Error E8137]";
inline constexpr std::u16string_view SMSITimeout =
    u"Operation failed: too many or too complex contours. [Error E8140]";
inline constexpr std::u16string_view SMSICubicWithQuadratic = u"Cannot combine cubic with quadratic curves";
inline constexpr std::u16string_view SMSIWrongBezierType = u"Wrong bezier curver type";

// Raises Exception with aMessage.
[[noreturn]] void RaiseMSIError(std::u16string_view aMessage);

enum class TOverlapStatus : uint8_t { osNotOverlapping, osOverlapping, osEqual, osInside, osOutside };
enum class TCutThroughResult : uint8_t {
    ccrNoIntersection,
    ccrCutPerformed,
    ccrOverlappingContours,
    ccrInternalFailure
};

enum class TVirtualPoint : uint8_t { vpFirst, vpLast };
using TVirtualPoints = TSet<TVirtualPoint, 8>;

class TTrueTypePointMSI;

// One crossing link: the point that holds it lies at the same place as Point, which belongs to Contour.
class TCrossContourPointItem {
public:
    TCrossContourPointItem() = default;
    TCrossContourPointItem(TContourMSI* aContour, TTrueTypePointMSI* aPoint)
        : Contour(aContour), Point(aPoint) {}

    TContourMSI* Contour = nullptr;
    TTrueTypePointMSI* Point = nullptr;
};

// The crossing links of one point, in the order they were made; removing a link frees it.
class TCrossPointList {
public:
    TObjectList<TCrossContourPointItem> TheList;

    void Add(TCrossContourPointItem* TheCrossContourPointItem);
    TCrossContourPointItem* Get(int32_t Index) const { return TheList.Items(Index); }
    int32_t Count() const { return TheList.Count(); }
    void Clear() { TheList.Clear(); }
};

// A point of a working contour.
class TTrueTypePointMSI : public TTrueTypePoint {
public:
    // Coordinate (0, 0), off-curve, no flags, no links.
    TTrueTypePointMSI() = default;
    TTrueTypePointMSI(const TTrueTypePointMSI&) = delete;
    TTrueTypePointMSI& operator=(const TTrueTypePointMSI&) = delete;
    ~TTrueTypePointMSI() override;

    // The number of working contours that hold the point.
    int32_t RefCount = 0;
    TCrossPointList CrossContourPointList;
    // How often a walk has passed the point.
    int32_t AlreadyWalked = 0;

    void ConnectToOtherContour(TContourMSI* aContour, TTrueTypePointMSI* aPoint);
    // Some link names aPoint itself (identity, not place).
    bool IsConnectedWithPoint(const TTrueTypePointMSI* aPoint) const;
    // Removes every link that names aPoint.
    void Unconnect(const TTrueTypePointMSI* aPoint);
};

// One segment of a working contour: the same cut as the outline segment, with the point objects at its
// ends. An end that is the middle of two off-curve points has no point object and is flagged virtual.
struct TContourMSISegment : TSegmentPoints {
    TContourMSI* Source = nullptr;
    TVirtualPoints VirtualPoints;
    int32_t FirstIndex = 0;
    int32_t LastIndex = 0;
    TTrueTypePointMSI* PointMSIFirst = nullptr;
    TTrueTypePointMSI* PointMSILast = nullptr;

    // Fine-tolerance equality with the first and the last point.
    bool PointIsFirst(const TCoordinatePoint& aPoint) const;
    bool PointIsLast(const TCoordinatePoint& aPoint) const;

    // The neighbouring segments of Source, passing over undefined cuts; an undefined segment when Source
    // is not set.
    TContourMSISegment GetNextSegment() const;
    TContourMSISegment GetPrevSegment() const;

    TLineDouble ToLine() const;
    // Raise SMSIWrongBezierType for a segment of another type.
    TBezierQuadratic ToBezierRecQuadratic() const;
    TBezierCubic ToBezierRecCubic() const;
};

// The callback of the segment walk; setting Stop ends it.
using TContourMSIGetSegmentProc =
    std::function<void(const TContourMSISegment& aSegment, void* Data, bool& Stop)>;

// A working contour. Adding a point takes a reference on it; removing one (not extracting it) releases
// the reference and frees the point with its last one.
class TContourMSI : public TPointObjectList<TTrueTypePointMSI> {
public:
    // Where a point lies relative to a working contour.
    enum class TPointLocation : uint8_t { plInside, plOutside, plOnContour };

    explicit TContourMSI(TBezierCurve aBezierCurve);
    ~TContourMSI() override;

    // The number of working lists that hold the contour.
    int32_t RefCount = 0;
    TContourDirection FContourDirection = TContourDirection::cdNotCalculated;
    // The working contours that the walk producing this contour has already used.
    std::unique_ptr<TContourMSIList> TheProcessedContours;
    bool IsWanted = true;
    bool IsValidElementaryContour = false;
    int32_t ElementDepth = 0;
    int32_t ElementDepth2 = 0;
    // Winding number of the region the contour bounds, over the input contours of an operation.
    int32_t UnitedDirection = 0;

    // Replaces the points with copies of Source's (coordinate and OnCurve, no flags) and takes Source's
    // curve kind; a quadratic contour gets its implied on-curve points as virtual points and loses
    // coincident neighbours. Raises EArgumentException, leaving this contour unchanged, when a point of
    // Source has a NaN or infinite coordinate.
    void Assign(const TContour& Source);
    // Clears aContour, gives it this contour's curve kind (its Closed stays) and appends a new point for
    // every point that is not virtual.
    void AssignTo(TContour& aContour) const;
    // Shares Source's point objects (each gains a reference); the curve kind stays. A contour copied onto
    // itself is left as it is.
    void BasicCopy(const TContourMSI& Source);
    // BasicCopy, taking Source's curve kind first.
    void ListCopy(const TContourMSI& Source);

    // Replaces the point at index, taking the new point's reference before releasing the old one.
    void SetItems(int32_t index, TTrueTypePointMSI* value);

    // The same cycle of points (OnCurve and coordinates within 1e-7) from any start, in either direction;
    // False when either contour is empty.
    bool IsEqual(const TContourMSI& OtherContour) const;
    // IsEqual without the reversed direction.
    bool IsEqualSameDirection(const TContourMSI& OtherContour) const;
    // The first index whose point equals aPoint; -1 when none.
    int32_t GetIndexOfEqualPointByPoint(const TTrueTypePointMSI& aPoint) const;
    // The first index whose point equals aContour's point at aIndex, passing over aIndex itself when
    // aContour is this contour; -1 when aIndex is not valid in aContour or when aOnlyOncurve and that
    // point is off-curve.
    int32_t GetIndexOfEqualPoint(const TContourMSI& aContour, int32_t aIndex, bool aOnlyOncurve) const;
    // The links, over all points, that name aContour.
    int32_t NumberOfConnectionsWithContour(const TContourMSI* aContour) const;
    // Deletes every point equal to its cyclic successor; a contour whose points all coincide keeps one.
    void RemoveAdjacentPoints();

    // Reports the segments from index 0 while the index is below the (current) point count, skipping
    // undefined cuts; the callback may insert points.
    void IterateSegments(const TContourMSIGetSegmentProc& aCallback, void* Data);

    // Measured on a temporary outline contour of this contour's kind.
    double CalcContourAngle() const;
    double CalcContourLength() const;

    // Reverses the point order; a cached clockwise or counter-clockwise direction flips with it.
    void Reverse();
    // Drops the crossing links of every point.
    void ClearConnections();
    // Quadratic contours of two points or more: a virtual on-curve point at the middle of every pair of
    // consecutive off-curve points, the last-first pair included.
    void InsertImpliedOnCurves();
    // With two points or more, an off-curve first point followed by an on-curve one: start at the second.
    void StartAtOnCurve();

    // The segment that starts at aIndex (taken cyclically); aIndex advances past it. Raises the list's
    // index error on an empty contour.
    TContourMSISegment GetSegment(int32_t& aIndex);
    // GetSegment on a copy of aIndex, a negative aIndex counting from the end.
    TContourMSISegment GetSegmentAt(int32_t aIndex);

protected:
    void Notify(TTrueTypePointMSI* const& item, TCollectionNotification action) override;
};

// The points of a working contour in order of X, for asking many times which of its points equals a
// given one (TTrueTypePoint::IsEqual) without reading them all: the candidates lie in a window of X well
// wider than the tolerance of the comparison, which then decides. The contour must stay as it was while
// this is used; the points are sorted at the first question that needs it, and a contour of few points is
// simply read.
class TContourMSIPointIndex {
public:
    explicit TContourMSIPointIndex(const TContourMSI& aContour);

    const TContourMSI& Contour() const { return fContour; }
    // The box of all points: a point farther than 1e-6 from it equals none of them.
    double Left() const { return fLeft; }
    double Right() const { return fRight; }
    double Low() const { return fLow; }
    double High() const { return fHigh; }

    // The first index other than aSkipped whose point equals aPoint, -1 when none:
    // GetIndexOfEqualPointByPoint, or GetIndexOfEqualPoint when aSkipped is the index asked about.
    int32_t FirstIndexOfEqualPoint(const TTrueTypePointMSI& aPoint, int32_t aSkipped = -1) const;

private:
    const TContourMSI& fContour;
    double fLeft = 0;
    double fRight = 0;
    double fLow = 0;
    double fHigh = 0;
    mutable bool fSorted = false;
    mutable std::vector<std::pair<double, int32_t>> fByX;
};

// A list of working contours with the time budget of one operation. Adding a contour takes a reference
// on it; deleting releases the reference and frees the contour with its last one.
class TContourMSIList {
public:
    // The budget: aTimeout when it is 1 .. 4999 ms, else 5000 ms, of the calling thread's processor
    // time from now (TThreadTimeBudget: waiting for a processor on a loaded machine does not count).
    explicit TContourMSIList(uint64_t aTimeout);
    TContourMSIList(const TContourMSIList&) = delete;
    TContourMSIList& operator=(const TContourMSIList&) = delete;
    ~TContourMSIList();

    TList<TContourMSI*> ContourList;

    uint64_t Timeout() const { return fTimeout; }

    void Add(TContourMSI* Value);
    // A new working contour Assigned from aContour (taking its kind); raises as Assign does.
    void Add(const TContour& aContour);
    // Adds every contour of Source, shared, in order.
    void Append(const TContourMSIList& Source);
    // Clear, then Append; a list copied onto itself is left as it is.
    void ListCopy(const TContourMSIList& Source);
    void Delete(int32_t Index);
    void Clear();
    TContourMSI* Get(int32_t Index) const { return ContourList.Items(Index); }
    int32_t Count() const { return ContourList.Count(); }

    // Raises SMSITimeout once the creating thread has used more milliseconds of processor time than the
    // budget since construction.
    void CheckTimeout() const;

private:
    uint64_t fTimeout;
    TThreadTimeBudget fStopwatch;
};

} // namespace qm
