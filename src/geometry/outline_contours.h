#pragma once
// The points and contours beneath every glyph outline.
//
// A contour is an ordered, cyclic list of heap-allocated points of one curve kind: quadratic (TrueType:
// single off-curve control points between on-curve points, two consecutive off-curve points implying an
// on-curve point at their middle) or cubic (CFF: two off-curve control points between on-curve points).
// Indices are cyclic for open and closed contours alike; the cyclic accessors (RealIndex, RealPoint,
// PointNear and everything built on them) raise the list's index error on an empty contour.
//
// Point flags are working marks of the editing and geometry operations: no stream stores them.
//
// The contour's editing, measuring, testing, conversion and comparison operations are declared in the
// sections marked below and defined in outline_contours_<topic>.cpp files.

#include "fontdata/kinds/bezier_curves.h"
#include "fontdata/records/font_data_types.h"
#include "geometry/point_blocks.h"
#include "rtl/lists.h"
#include "rtl/sets.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace qm {

class TStream;

// ---------------------------------------------------------------------------------------------------
// Points

// The size of one point's record in the contour data stream (TTrueTypePoint::SaveToStream); the undo
// records of point edits embed it.
inline constexpr int64_t kContourDataPointSize = 8 + 8 + 1;

enum class TTrueTypePointFlag : uint8_t {
    ttpfOriginal,
    ttpfPrevIsOff,
    ttpfNextIsOff,
    ttpfMarkForDeletion,
    ttpfProcessed,
    ttpfVirtual,
    ttpfExtendCorners,
    ttpfCornerStart,
    ttpfCornerEnd,
    ttpIsSmooth,
    ttpfSelected,
    ttpfG1,
    ttpfC1,
    ttpfC1BS,
    ttpfG1BS,
    ttpfAlign,
    ttpfCustom
};
// Held in 32 bits, member n at bit n.
using TTrueTypePointFlags = TSet<TTrueTypePointFlag, 32>;

class TAbstractPoint {
public:
    TAbstractPoint() = default;
    TAbstractPoint(const TCoordinatePoint& aCoordinate, bool aOnCurve)
        : Coordinate(aCoordinate), OnCurve(aOnCurve) {}
    TAbstractPoint(const TAbstractPoint&) = default;
    TAbstractPoint& operator=(const TAbstractPoint&) = default;
    virtual ~TAbstractPoint();

    TCoordinatePoint Coordinate; // font units, y grows upwards
    bool OnCurve = false;
};

class TTrueTypePoint : public TAbstractPoint {
public:
    TTrueTypePoint() = default;
    TTrueTypePoint(const TCoordinatePoint& aCoordinate, bool aOnCurve, TTrueTypePointFlags aFlags = {})
        : TAbstractPoint(aCoordinate, aOnCurve), Flags(aFlags) {}

    TTrueTypePointFlags Flags;

    // Points are made and freed by the thousand: their blocks are kept per thread (point_blocks.h). The
    // working points of the combiner, derived from this class, take the same storage at their own size.
    static void* operator new(std::size_t aSize) { return TakePointBlock(aSize); }
    static void operator delete(void* aBlock, std::size_t aSize) noexcept { FreePointBlock(aBlock, aSize); }

    // Copies Coordinate, OnCurve and Flags.
    void Assign(const TTrueTypePoint& aPoint);
    // OnCurve equal and the coordinates equal within 1e-7.
    bool IsEqual(const TTrueTypePoint& aPoint) const;

    void MarkForDeletion() { Flags.Include(TTrueTypePointFlag::ttpfMarkForDeletion); }
    void MarkProcessed() { Flags.Include(TTrueTypePointFlag::ttpfProcessed); }
    void MarkVirtual() { Flags.Include(TTrueTypePointFlag::ttpfVirtual); }
    void MarkReal() { Flags.Exclude(TTrueTypePointFlag::ttpfVirtual); }
    bool IsVirtual() const { return Flags.Contains(TTrueTypePointFlag::ttpfVirtual); }

    // The composite glyph's offsets and 2x2 scale: X' = xscale*X + scale10*Y + OffsetX,
    // Y' = yscale*Y + scale01*X + OffsetY. CompIs2By2 is accepted and not used.
    void Transform(double CompOffsetX, double CompOffsetY, double Compxscale, double Compyscale,
                   double Compscale01, double Compscale10, bool CompIs2By2);
    void TransMatrix(const TCM& aTransformationMatrix);

    // The 17-byte record of the contour data stream: X and Y as little-endian doubles, on-curve byte.
    void SaveToStream(TStream& StreamData) const;
    // Raises EReadError for a short record or a non-finite coordinate; the point is then unchanged.
    void LoadFromStream(TStream& StreamData);
    // The 18-byte record of the contour project stream: big-endian on-curve word, then X and Y.
    void SaveToProjectStream(TStream& StreamData) const;
    void LoadFromProjectStream(TStream& StreamData);
};

// ---------------------------------------------------------------------------------------------------
// The generic list of point objects. The list holds references and notifies every addition, removal and
// extraction (TList::Notify); ownership is the subclass's business.

template <class T> class TPointObjectList : public TList<T*> {
public:
    explicit TPointObjectList(TBezierCurve aBezierCurve) : fBezierCurve(aBezierCurve) {}
    TPointObjectList(const TPointObjectList&) = delete;
    TPointObjectList& operator=(const TPointObjectList&) = delete;

    TBezierCurve BezierCurve() const { return fBezierCurve; }

    // Any integer mapped into 0 .. Count - 1; raises the list's index error on an empty list.
    int32_t RealIndex(int64_t aIndex) const {
        const int64_t count = this->Count();
        // An index already in range, by far the most common, needs no division.
        if (static_cast<uint64_t>(aIndex) < static_cast<uint64_t>(count)) {
            return static_cast<int32_t>(aIndex);
        }
        return WrappedIndex(aIndex, count);
    }
    T* RealPoint(int64_t aIndex) const { return this->Items(RealIndex(aIndex)); }
    int32_t PreviousIndex(int64_t Index) const { return RealIndex(Index - 1); }
    int32_t NextIndex(int64_t Index) const { return RealIndex(Index + 1); }
    bool ValidIndex(int64_t aIndex) const { return aIndex >= 0 && aIndex < this->Count(); }

    // Makes point Index (taken cyclically) the first one; the cyclic order stays. Index <= 0 and an empty
    // list change nothing.
    void SetFirstPoint(int64_t Index) {
        const int64_t count = this->Count();
        if (count == 0 || Index <= 0) {
            return;
        }
        auto& items = this->RawItems();
        std::rotate(items.begin(), items.begin() + static_cast<std::ptrdiff_t>(Index % count), items.end());
    }

protected:
    TBezierCurve fBezierCurve;

private:
    // RealIndex of an index out of range.
    static int32_t WrappedIndex(int64_t aIndex, int64_t aCount) {
        if (aCount == 0) {
            RaiseListIndexError(aIndex, 0);
        }
        if (aIndex == aCount) {
            return 0;
        }
        if (aIndex == -1) {
            return static_cast<int32_t>(aCount - 1);
        }
        return static_cast<int32_t>(((aIndex % aCount) + aCount) % aCount);
    }
};

// ---------------------------------------------------------------------------------------------------
// Contours

enum class TContourDirection : uint8_t { cdClockwise, cdCounterClockwise, cdUnknown, cdNotCalculated };

struct TContourSegment;

// Final, so that the list's notification of each added or freed point is a direct, inline call.
class TContour final : public TPointObjectList<TTrueTypePoint> {
public:
    // Segments (defined in contour_segments.cpp).
    TContourSegment GetSegment(int32_t& aIndex) const;
    TContourSegment GetSegmentAt(int32_t aIndex) const;
    void IterateSegmentsRange(int32_t aFrom, int32_t aTo,
                              const std::function<void(const TContourSegment&, void*, bool&)>& aCallback,
                              void* Data) const;
    void IterateSegments(const std::function<void(const TContourSegment&, void*, bool&)>& aCallback,
                         void* Data) const;

    // An empty, owning, closed contour.
    explicit TContour(TBezierCurve aBezierCurve);
    ~TContour() override;

    // A font holds a contour per path: contours take the point blocks too.
    static void* operator new(std::size_t aSize) { return TakePointBlock(aSize); }
    static void operator delete(void* aBlock, std::size_t aSize) noexcept { FreePointBlock(aBlock, aSize); }

    bool OwnsObjects() const { return fOwnsObjects; }
    void SetOwnsObjects(bool value) { fOwnsObjects = value; }
    bool Closed() const { return fClosed; }
    void SetClosed(bool value) { fClosed = value; }
    TContourDirection ContourDirectionTmp() const { return fContourDirectionTmp; }
    void SetContourDirectionTmp(TContourDirection value) { fContourDirectionTmp = value; }

    // Start index, reversal and swap that the contour list's extended compatibility test recommends.
    int32_t RecommendedStartPoint = 0;
    bool RecommendedChangeDirection = false;
    bool RecommendedSwap = false;

    // -----------------------------------------------------------------------------------------------
    // Adding and inserting (Index is a list position 0 .. Count; Count appends). New points have empty
    // Flags unless stated.

    void AddNewPoint(int32_t X, int32_t Y, bool OnCurve);
    void AddNewPointDouble(double X, double Y, bool OnCurve);
    TTrueTypePoint* AddNewCoordinatePoint(const TCoordinatePoint& aPoint, bool OnCurve,
                                          TTrueTypePointFlags aFlags);
    // AddNewCoordinatePoint with empty flags, inline, for the readers that make every point of a font
    // (reserve first). An added point's notification does nothing here, so it is not sent.
    void AppendNewPoint(const TCoordinatePoint& aPoint, bool OnCurve) {
        auto point = std::make_unique<TTrueTypePoint>(aPoint, OnCurve);
        RawItems().push_back(point.get());
        point.release();
    }
    void InsertNewPointDouble(int32_t Index, double X, double Y, bool OnCurve);
    TTrueTypePoint* InsertNewCoordinatePoint(int32_t Index, const TCoordinatePoint& aPoint, bool OnCurve);
    void InsertNewOnCurveCoordinatePoint(int32_t Index, const TCoordinatePoint& aPoint);
    // At the list position of aCurrentPoint; a point not in the contour gives position -1 and so raises
    // the list's index error.
    TTrueTypePoint* InsertNewCoordinatePointBefore(const TTrueTypePoint* aCurrentPoint,
                                                   const TCoordinatePoint& aPoint, bool OnCurve);
    // At the list position of aCurrentPoint plus one (0 for a point not in the contour).
    TTrueTypePoint* InsertNewCoordinatePointAfter(const TTrueTypePoint* aCurrentPoint,
                                                  const TCoordinatePoint& aPoint, bool OnCurve);
    // Takes over the point objects of aContour (not copies): they are appended here, then aContour
    // becomes non-owning and is cleared. Adding a contour to itself changes nothing.
    void AddFromContour(TContour& aContour);
    // Empties the contour as Clear does, but keeps the room of its points for the next ones. A contour
    // that owns its points frees them as Clear does (and gives the room back).
    void ClearKeepingRoom();

    // -----------------------------------------------------------------------------------------------
    // Copying

    // Clears this contour, copies BezierCurve and Closed, and appends a copy of every point of Source.
    // OwnsObjects, ContourDirectionTmp and the recommendations stay. Assigning a contour to itself
    // changes nothing.
    void Assign(const TContour& Source);
    // As Assign, but the point objects of Source are taken over, not copied, and Source is left empty;
    // when either contour does not own its points they are copied as by Assign. For the functions that
    // build a contour anew and then replace the old one with it.
    void AssignTakingPoints(TContour& Source);
    void AddCopy(const TTrueTypePoint& Value);

    // -----------------------------------------------------------------------------------------------
    // Point access. The cyclic ones raise the list's index error on an empty contour.

    using TPointObjectList<TTrueTypePoint>::RealIndex;
    using TPointObjectList<TTrueTypePoint>::RealPoint;
    using TPointObjectList<TTrueTypePoint>::ValidIndex;

    // The point at (aIndex + aOffset) taken cyclically.
    TTrueTypePoint* PointNear(int64_t aIndex, int64_t aOffset) const;
    // One step back or forward, wrapping once: aIndex itself must lie in 0 .. Count - 1 (else the list's
    // index error).
    TTrueTypePoint* PointBefore(int32_t aIndex) const;
    TTrueTypePoint* PointAfter(int32_t aIndex) const;
    // The points met walking forwards from RealIndex(aIndex1) to RealIndex(aIndex2), both included.
    int32_t NumberOfPointsInRange(int64_t aIndex1, int64_t aIndex2) const;
    // The first index after (before) aIndexCur whose point is not marked for deletion; false when the
    // walk comes back to aIndexCur (aIndex is then aIndexCur). The index found is not reduced to
    // 0 .. Count - 1 unless it would leave 32 bits: read it through RealPoint.
    bool NextNotMarkedForDeletion(int32_t aIndexCur, int32_t& aIndex) const;
    bool PreviousNotMarkedForDeletion(int32_t aIndexCur, int32_t& aIndex) const;

    // -----------------------------------------------------------------------------------------------
    // Transformations of all points

    void TransMatrix(const TCM& aTransformationMatrix);
    void TransMatrixComplete(const TCM& aTransformationMatrix);
    void MovePoints(double DiffX, double DiffY);
    // RoundToInt of every coordinate (ties to even). A coordinate RoundToInt cannot take raises
    // ERangeError and leaves every point as it was.
    void RoundCoordinates();
    // Every coordinate v becomes RoundToInt(v * f) / f with f = 10^aDecimals (1 for aDecimals <= 0).
    void RoundCoordinatesEx(int32_t aDecimals);

    // -----------------------------------------------------------------------------------------------
    // Streams. Reading replaces the whole contour, or raises (EReadError for short or hostile data) and
    // leaves it unchanged.

    // The contour data stream: big-endian curve kind (16 bits), closed byte, big-endian point count
    // (16 bits), 17-byte point records. More than 65,535 points raise EWriteError before any byte.
    void SaveToStream(TStream& StreamData) const;
    void LoadFromStream(TStream& StreamData);
    // The contour project stream: curve kind, closed byte (versions above 2), big-endian signed 32-bit
    // count, 18-byte point records.
    void SaveToProjectStream(TStream& StreamData) const;
    void LoadFromProjectStream(TStream& StreamData, uint32_t aVersion);
    // What LoadFromProjectStream reads back from Source's SaveToProjectStream, without the stream: the
    // curve kind, the closed flag and a point per point of Source with its coordinates and on-curve
    // state, with empty Flags. The reader refuses coordinates that are not finite: the caller makes sure
    // of them first. Assigning a contour to itself changes nothing.
    void AssignProjectRecord(const TContour& Source);

protected:
    // After the list's own notification, a removed (not extracted) point is freed when the contour owns
    // its points.
    void Notify(TTrueTypePoint* const& item, TCollectionNotification action) override {
        TPointObjectList<TTrueTypePoint>::Notify(item, action);
        if (fOwnsObjects && action == TCollectionNotification::cnRemoved) {
            delete item;
        }
    }

    bool fOwnsObjects = true;
    bool fClosed = true;
    TContourDirection fContourDirectionTmp = TContourDirection::cdClockwise;
};

} // namespace qm
