/*
 * Builds, edits, transforms and stores contours, each an ordered list of heap-allocated points
 * with a curve kind and a closed flag. Whether a contour frees its points hangs on fOwnsObjects,
 * so the methods that add, move or drop points are written around that flag. Neighbour lookups
 * treat the list as a ring by folding indexes through RealIndex and RealPoint. Points have two
 * binary forms, a data stream and a project stream, which differ in field order and in the width
 * of the count. Both loaders read everything into temporary points first and replace the contour
 * only after the last read has succeeded.
 */
#include "geometry/outline_contours.h"

#include "fontdata/streams/font_streams.h"
#include "rtl/exceptions.h"
#include "rtl/format.h"
#include "rtl/streams.h"

#include <cmath>
#include <memory>
#include <vector>

namespace qm {

namespace {

// One project record is the 2-byte on-curve word plus two 8-byte doubles, 2 + 8 + 8 = 18. It has
// to match what SaveToProjectStream writes per point, because the count check divides by it.
constexpr int64_t kProjectPointRecordSize = 18;
constexpr int32_t kMaxDataStreamPoints = 65535;

// Coordinates of an outline are finite; anything else in a stream is damage, not data.
double ReadFiniteCoordinate(TStream& stream, const char16_t* what) {
    const double v = StreamReadDouble(stream);
    if (!std::isfinite(v)) {
        throw EReadError(Format(u"Contour point %s is not a finite number", {what}));
    }
    return v;
}

// Called before any room is reserved, so a damaged count cannot cause a huge allocation. The
// division rounds down to whole records: with 40 bytes left and 18-byte records, 40 / 18 = 2, so a
// count of 3 is refused and a count of 2 passes.
void CheckStreamPointCount(TStream& stream, int64_t count, int64_t recordSize, const char16_t* form) {
    const int64_t remaining = stream.Remaining();
    if (count > remaining / recordSize) {
        throw EReadError(Format(u"%s: %d points need %d bytes, only %d remain",
                                {form, count, count * recordSize, remaining}));
    }
}

using TOwnedPoints = std::vector<std::unique_ptr<TTrueTypePoint>>;

} // namespace

// ---------------------------------------------------------------------------------------------------
// Points

TAbstractPoint::~TAbstractPoint() = default;

void TTrueTypePoint::Assign(const TTrueTypePoint& aPoint) {
    Coordinate = aPoint.Coordinate;
    OnCurve = aPoint.OnCurve;
    Flags = aPoint.Flags;
}

// Flags take no part, so a point marked for deletion can equal an unmarked one.
bool TTrueTypePoint::IsEqual(const TTrueTypePoint& aPoint) const {
    return OnCurve == aPoint.OnCurve && TCoordinatePoint::IsEqual(Coordinate, aPoint.Coordinate);
}

void TTrueTypePoint::Transform(double CompOffsetX, double CompOffsetY, double Compxscale, double Compyscale,
                               double Compscale01, double Compscale10, bool CompIs2By2) {
    (void)CompIs2By2;
    // Both old values are kept because each new coordinate needs the two of them; writing
    // Coordinate.X first would feed the changed x into y. With scales 1, Compscale01 0.5,
    // Compscale10 0 and no offsets, (10, 20) becomes (10, 20 + 5) = (10, 25).
    const double x = Coordinate.X;
    const double y = Coordinate.Y;
    Coordinate.X = Compxscale * x + Compscale10 * y + CompOffsetX;
    Coordinate.Y = Compyscale * y + Compscale01 * x + CompOffsetY;
}

void TTrueTypePoint::TransMatrix(const TCM& aTransformationMatrix) {
    Coordinate = TransformCoordinatePoint(aTransformationMatrix, Coordinate);
}

// The order is X, Y, then a one-byte on-curve flag. Flags are not written, so deletion marks do
// not survive either stream form.
void TTrueTypePoint::SaveToStream(TStream& StreamData) const {
    StreamWriteDouble(StreamData, Coordinate.X);
    StreamWriteDouble(StreamData, Coordinate.Y);
    WriteBooleanByte(StreamData, OnCurve ? 1 : 0);
}

void TTrueTypePoint::LoadFromStream(TStream& StreamData) {
    // All fields are read into locals first; if a read throws, the point keeps its former state.
    const double x = ReadFiniteCoordinate(StreamData, u"X");
    const double y = ReadFiniteCoordinate(StreamData, u"Y");
    const bool onCurve = ReadBooleanByte(StreamData) != 0;
    Coordinate = {x, y};
    OnCurve = onCurve;
}

// Here the on-curve state comes first and takes a 16-bit word, so the two stream forms cannot be
// read by each other's loader.
void TTrueTypePoint::SaveToProjectStream(TStream& StreamData) const {
    WriteUInt16BE(StreamData, OnCurve ? 1 : 0);
    StreamWriteDouble(StreamData, Coordinate.X);
    StreamWriteDouble(StreamData, Coordinate.Y);
}

void TTrueTypePoint::LoadFromProjectStream(TStream& StreamData) {
    // Only the value 1 means on-curve: a word of 2 loads as off-curve, while the data stream form
    // takes every nonzero flag as on-curve.
    const bool onCurve = ReadBigEndian<uint16_t>(StreamData, u"on-curve word") == 1;
    const double x = ReadFiniteCoordinate(StreamData, u"X");
    const double y = ReadFiniteCoordinate(StreamData, u"Y");
    Coordinate = {x, y};
    OnCurve = onCurve;
}

// ---------------------------------------------------------------------------------------------------
// Contours: ownership

TContour::TContour(TBezierCurve aBezierCurve) : TPointObjectList<TTrueTypePoint>(aBezierCurve) {}

TContour::~TContour() {
    // The list's own destructor cannot reach this class's Notify any more: free the points here, as
    // Clear would, without a notification per point.
    std::vector<TTrueTypePoint*>& points = RawItems();
    if (fOwnsObjects) {
        for (TTrueTypePoint* point : points) {
            delete point;
        }
    }
    // The base destructor runs next and must find an empty list, not pointers to points already
    // freed.
    points.clear();
}

// ---------------------------------------------------------------------------------------------------
// Adding and inserting

TTrueTypePoint* TContour::AddNewCoordinatePoint(const TCoordinatePoint& aPoint, bool OnCurve,
                                                TTrueTypePointFlags aFlags) {
    // The unique_ptr frees the point if Add throws; it lets go only once the list holds the
    // pointer. The returned pointer is the one stored in the contour, so in an owning contour the
    // caller must not delete it.
    auto point = std::make_unique<TTrueTypePoint>(aPoint, OnCurve, aFlags);
    Add(point.get());
    return point.release();
}

void TContour::AddNewPoint(int32_t X, int32_t Y, bool OnCurve) {
    AddNewCoordinatePoint(CoordinatePoint(X, Y), OnCurve, {});
}

void TContour::AddNewPointDouble(double X, double Y, bool OnCurve) {
    AddNewCoordinatePoint(CoordinatePoint(X, Y), OnCurve, {});
}

TTrueTypePoint* TContour::InsertNewCoordinatePoint(int32_t Index, const TCoordinatePoint& aPoint,
                                                   bool OnCurve) {
    auto point = std::make_unique<TTrueTypePoint>(aPoint, OnCurve);
    Insert(Index, point.get());
    return point.release();
}

void TContour::InsertNewPointDouble(int32_t Index, double X, double Y, bool OnCurve) {
    InsertNewCoordinatePoint(Index, CoordinatePoint(X, Y), OnCurve);
}

void TContour::InsertNewOnCurveCoordinatePoint(int32_t Index, const TCoordinatePoint& aPoint) {
    InsertNewCoordinatePoint(Index, aPoint, true);
}

TTrueTypePoint* TContour::InsertNewCoordinatePointBefore(const TTrueTypePoint* aCurrentPoint,
                                                         const TCoordinatePoint& aPoint, bool OnCurve) {
    return InsertNewCoordinatePoint(IndexOf(const_cast<TTrueTypePoint*>(aCurrentPoint)), aPoint, OnCurve);
}

TTrueTypePoint* TContour::InsertNewCoordinatePointAfter(const TTrueTypePoint* aCurrentPoint,
                                                        const TCoordinatePoint& aPoint, bool OnCurve) {
    // For the last of 4 points IndexOf gives 3, so the new point goes in at index 4, the end of
    // the list, and not in front of the first point.
    return InsertNewCoordinatePoint(IndexOf(const_cast<TTrueTypePoint*>(aCurrentPoint)) + 1, aPoint, OnCurve);
}

// Moves the point objects themselves to the end of this contour without copying, so pointers to
// them stay valid. Curve kind and closed flag of this contour are left alone.
void TContour::AddFromContour(TContour& aContour) {
    // Taking over one's own points would append them twice and then drop them all, unfreed.
    if (&aContour == this) {
        return;
    }
    SetCapacity(Count() + aContour.Count());
    for (TTrueTypePoint* point : aContour) {
        Add(point);
    }
    // Ownership has to be dropped before Clear, which would otherwise free the points now held
    // here. aContour stays non-owning afterwards, unlike the source of AssignTakingPoints.
    aContour.SetOwnsObjects(false);
    aContour.Clear();
}

// ---------------------------------------------------------------------------------------------------
// Copying

void TContour::Assign(const TContour& Source) {
    // Clearing first would free the very points about to be copied.
    if (&Source == this) {
        return;
    }
    // fOwnsObjects is not taken over from Source; this contour keeps its own setting and receives
    // new point objects, Flags included.
    Clear();
    fBezierCurve = Source.fBezierCurve;
    fClosed = Source.fClosed;
    SetCapacity(Source.Count());
    for (const TTrueTypePoint* point : Source) {
        AddCopy(*point);
    }
}

void TContour::AssignTakingPoints(TContour& Source) {
    if (&Source == this) {
        return;
    }
    // Points that either side does not own are copied: the owner stays the one that frees them.
    if (!Source.fOwnsObjects || !fOwnsObjects) {
        Assign(Source);
        return;
    }
    // Must precede the swap: points still in this list would otherwise end up in Source.
    Clear();
    fBezierCurve = Source.fBezierCurve;
    fClosed = Source.fClosed;
    // Source gives its points up without freeing them: the emptied list here and Source's change places
    // (an added point's notification does nothing here), and Source, empty, still owns its points.
    RawItems().swap(Source.RawItems());
}

void TContour::AddCopy(const TTrueTypePoint& Value) {
    auto point = std::make_unique<TTrueTypePoint>();
    point->Assign(Value);
    Add(point.get());
    point.release();
}

// ---------------------------------------------------------------------------------------------------
// Point access

TTrueTypePoint* TContour::PointNear(int64_t aIndex, int64_t aOffset) const {
    // The sum is formed in 64 bits and may lie outside the list; RealPoint folds it back onto the
    // ring. PointBefore and PointAfter, in contrast, demand a valid index.
    return RealPoint(aIndex + aOffset);
}

TTrueTypePoint* TContour::PointBefore(int32_t aIndex) const {
    // The check comes first because in an empty contour index 0 would lead to Count() - 1 = -1.
    CheckIndex(aIndex);
    return Items(aIndex == 0 ? Count() - 1 : aIndex - 1);
}

TTrueTypePoint* TContour::PointAfter(int32_t aIndex) const {
    CheckIndex(aIndex);
    return Items(aIndex == Count() - 1 ? 0 : aIndex + 1);
}

// Counts both ends, walking forward from aIndex1 and over the end of the list if needed. With 10
// points, 8 to 1 gives 1 - 8 = -7, folded to 3, plus 1 = 4 points: 8, 9, 0 and 1. Equal indexes
// give 1.
int32_t TContour::NumberOfPointsInRange(int64_t aIndex1, int64_t aIndex2) const {
    const int32_t first = RealIndex(aIndex1);
    const int32_t last = RealIndex(aIndex2);
    return RealIndex(static_cast<int64_t>(last) - first) + 1;
}

namespace {

// Walks the ring from aIndexCur in the direction of step; the starting point itself is not tested.
// The index found is left unfolded: with 5 points, going forward from 4 to an unmarked point 0
// yields 5. Callers must therefore go through RealIndex or RealPoint. When nothing is found,
// aIndex is set to aIndexCur.
bool FindUnmarkedPoint(const TContour& contour, int32_t aIndexCur, int32_t step, int32_t& aIndex) {
    const int32_t home = contour.RealIndex(aIndexCur);
    // Held in 64 bits so that stepping past the int32_t limits cannot overflow; only an index
    // beyond those limits is folded before it is returned.
    int64_t i = static_cast<int64_t>(aIndexCur) + step;
    // The walk ends on coming back to the start, so a single-point contour finds nothing. The
    // limit on n keeps an empty contour from being entered.
    for (int32_t n = 0; n < contour.Count() && contour.RealIndex(i) != home; ++n, i += step) {
        if (!contour.RealPoint(i)->Flags.Contains(TTrueTypePointFlag::ttpfMarkForDeletion)) {
            aIndex = (i > INT32_MAX || i < INT32_MIN) ? contour.RealIndex(i) : static_cast<int32_t>(i);
            return true;
        }
    }
    aIndex = aIndexCur;
    return false;
}

} // namespace

bool TContour::NextNotMarkedForDeletion(int32_t aIndexCur, int32_t& aIndex) const {
    return FindUnmarkedPoint(*this, aIndexCur, 1, aIndex);
}

bool TContour::PreviousNotMarkedForDeletion(int32_t aIndexCur, int32_t& aIndex) const {
    return FindUnmarkedPoint(*this, aIndexCur, -1, aIndex);
}

// ---------------------------------------------------------------------------------------------------
// Transformations

void TContour::TransMatrix(const TCM& aTransformationMatrix) {
    for (TTrueTypePoint* point : *this) {
        point->TransMatrix(aTransformationMatrix);
    }
}

void TContour::TransMatrixComplete(const TCM& aTransformationMatrix) {
    TransMatrix(aTransformationMatrix);
}

void TContour::MovePoints(double DiffX, double DiffY) {
    for (TTrueTypePoint* point : *this) {
        point->Coordinate.X += DiffX;
        point->Coordinate.Y += DiffY;
    }
}

void TContour::RoundCoordinates() {
    // Computed in full first, so that a coordinate RoundToInt rejects leaves the contour as it was.
    std::vector<TCoordinatePoint> rounded;
    rounded.reserve(static_cast<size_t>(Count()));
    for (const TTrueTypePoint* point : *this) {
        rounded.push_back(point->Coordinate.Round());
    }
    for (int32_t i = 0; i < Count(); ++i) {
        Items(i)->Coordinate = rounded[static_cast<size_t>(i)];
    }
}

void TContour::RoundCoordinatesEx(int32_t aDecimals) {
    // Zero or negative aDecimals round to whole numbers. With 2 the factor is 100: 12.3456 becomes
    // 1234.56, rounds to 1235 and is stored as 12.35.
    const double f = aDecimals <= 0 ? 1.0 : std::pow(10.0, aDecimals);
    std::vector<TCoordinatePoint> rounded;
    rounded.reserve(static_cast<size_t>(Count()));
    for (const TTrueTypePoint* point : *this) {
        rounded.push_back({RoundToInt(point->Coordinate.X * f) / f, RoundToInt(point->Coordinate.Y * f) / f});
    }
    // Written back in a second pass for the same reason as in RoundCoordinates: a value that
    // RoundToInt rejects must not leave half the points rounded.
    for (int32_t i = 0; i < Count(); ++i) {
        Items(i)->Coordinate = rounded[static_cast<size_t>(i)];
    }
}

// ---------------------------------------------------------------------------------------------------
// Streams

namespace {

// Only appends, so the caller has to clear the contour first. Each point is released just after
// its Add; if one throws, the points not yet handed over are still freed by the vector.
void ReplaceContourPoints(TContour& contour, TOwnedPoints& points) {
    contour.SetCapacity(static_cast<int32_t>(points.size()));
    for (auto& point : points) {
        contour.Add(point.get());
        point.release();
    }
}

} // namespace

void TContour::SaveToStream(TStream& StreamData) const {
    // Tested before the first byte goes out, so a refused contour leaves no partial record. Cast
    // to the 16-bit count field, 65536 points would be stored as 0.
    if (Count() > kMaxDataStreamPoints) {
        throw EWriteError(Format(u"A contour of %d points cannot be written: the contour data stream holds "
                                 u"at most 65535",
                                 {Count()}));
    }
    WriteUInt16BE(StreamData, static_cast<uint16_t>(fBezierCurve));
    WriteBooleanByte(StreamData, fClosed ? 1 : 0);
    WriteUInt16BE(StreamData, static_cast<uint16_t>(Count()));
    for (const TTrueTypePoint* point : *this) {
        point->SaveToStream(StreamData);
    }
}

void TContour::LoadFromStream(TStream& StreamData) {
    const uint16_t kind = ReadUInt16BE(StreamData);
    const bool closed = ReadBooleanByte(StreamData) != 0;
    const uint16_t count = ReadUInt16BE(StreamData);
    CheckStreamPointCount(StreamData, count, kContourDataPointSize, u"Contour data");
    TOwnedPoints points;
    points.reserve(count);
    for (uint16_t i = 0; i < count; ++i) {
        points.push_back(std::make_unique<TTrueTypePoint>());
        points.back()->LoadFromStream(StreamData);
    }
    // The old points go only now, when all new ones have been read; a truncated stream or a
    // non-finite coordinate throws earlier and leaves the contour unchanged.
    Clear();
    // The curve kind is taken from its low byte as it stands, as every reader of this form does.
    fBezierCurve = static_cast<TBezierCurve>(kind & 0xFF);
    fClosed = closed;
    ReplaceContourPoints(*this, points);
}

void TContour::SaveToProjectStream(TStream& StreamData) const {
    WriteUInt16BE(StreamData, static_cast<uint16_t>(fBezierCurve));
    WriteBooleanByte(StreamData, fClosed ? 1 : 0);
    // The count is 32 bits wide here, so the 65535 limit of the data stream does not apply.
    WriteInt32BE(StreamData, Count());
    for (const TTrueTypePoint* point : *this) {
        point->SaveToProjectStream(StreamData);
    }
}

void TContour::LoadFromProjectStream(TStream& StreamData, uint32_t aVersion) {
    const uint16_t kind = ReadUInt16BE(StreamData);
    // For versions without the flag, the contour keeps the closed state it had before loading.
    bool closed = fClosed;
    // Project files of versions 1 and 2 carry no closed flag.
    if (aVersion > 2) {
        closed = ReadBooleanByte(StreamData) != 0;
    }
    const int32_t storedCount = ReadInt32BE(StreamData);
    // A negative stored count is read as 0 and loads as an empty contour, not as an error.
    const int64_t count = storedCount > 0 ? storedCount : 0;
    CheckStreamPointCount(StreamData, count, kProjectPointRecordSize, u"Contour project data");
    TOwnedPoints points;
    points.reserve(static_cast<size_t>(count));
    for (int64_t i = 0; i < count; ++i) {
        points.push_back(std::make_unique<TTrueTypePoint>());
        points.back()->LoadFromProjectStream(StreamData);
    }
    Clear();
    fBezierCurve = static_cast<TBezierCurve>(kind & 0xFF);
    fClosed = closed;
    ReplaceContourPoints(*this, points);
}

void TContour::ClearKeepingRoom() {
    // An owning contour has to go through Clear so that its points are freed. The direct path
    // below relies on std::vector::clear keeping its capacity, so refilling up to the former size
    // needs no new allocation.
    if (fOwnsObjects) {
        Clear();
        return;
    }
    // Taking out a point the contour does not own notifies nothing.
    RawItems().clear();
}

// Like Assign, but hands on only position and on-curve state, the same point fields that the
// project stream carries; Flags of the source points are left out.
void TContour::AssignProjectRecord(const TContour& Source) {
    if (&Source == this) {
        return;
    }
    Clear();
    fBezierCurve = Source.fBezierCurve;
    fClosed = Source.fClosed;
    RawItems().reserve(static_cast<size_t>(Source.Count()));
    for (const TTrueTypePoint* point : Source) {
        AppendNewPoint(point->Coordinate, point->OnCurve);
    }
}

} // namespace qm
