// The undo records of the element list's edits: the element order of a reorder, and the points that a
// deletion removes or a move changes (layouts in element_edit_records.h).

#include "fontdata/streams/font_streams.h"
#include "foundation/stream_helpers.h"
#include "outline/element_edit_records.h"
#include "outline/outline_element_list.h"
#include "outline/outline_elements.h"
#include "rtl/exceptions.h"
#include "rtl/format.h"
#include "rtl/streams.h"

#include <vector>

namespace qm {

namespace {

// A point that carries at least one of these flags goes into the move record; a point with none of
// them is left out.
const TTrueTypePointFlags kMoveUndoFlags{TTrueTypePointFlag::ttpfSelected, TTrueTypePointFlag::ttpfG1,
                                         TTrueTypePointFlag::ttpfC1,       TTrueTypePointFlag::ttpfC1BS,
                                         TTrueTypePointFlag::ttpfG1BS,     TTrueTypePointFlag::ttpfAlign};

// ReadMoveUndoEntry takes the fields back in this order, so the two functions have to change
// together.
void WriteMoveUndoEntry(TStream& aStream, int32_t aElementIndex, int32_t aPointIndex,
                        const TTrueTypePoint& aPoint) {
    StreamWriteInteger(aStream, aElementIndex);
    StreamWriteInteger(aStream, aPointIndex);
    aPoint.SaveToStream(aStream);
}

TMoveUndoEntry ReadMoveUndoEntry(TStream& aStream) {
    TMoveUndoEntry entry;
    entry.ElementIndex = ReadLittleEndian<int32_t>(aStream, u"move record element index");
    entry.PointIndex = ReadLittleEndian<int32_t>(aStream, u"move record point index");
    // The stream holds a whole point, so a whole point is read to bring the stream to the next
    // entry, although only the coordinate and the on-curve state are kept.
    TTrueTypePoint point;
    point.LoadFromStream(aStream);
    entry.Coordinate = point.Coordinate;
    entry.OnCurve = point.OnCurve;
    return entry;
}

// A record count that the bytes left could hold at aMinimumEntrySize bytes an entry.
int32_t ReadEditRecordCount(TStream& aStream, int64_t aMinimumEntrySize, const char16_t* aRecord) {
    const auto count = ReadLittleEndian<int32_t>(aStream, aRecord);
    // Both callers cast the count to size_t for reserve, where a negative value would turn into a
    // huge one.
    if (count < 0) {
        throw EReadError(Format(u"%s: count %d is negative", {aRecord, count}));
    }
    // The product is formed in 64 bits because a large count times the entry size can exceed 32
    // bits. The check runs before the callers reserve memory for the entries.
    RequireRemainingDetailed(aStream, int64_t{count} * aMinimumEntrySize, aRecord);
    return count;
}

} // namespace

bool IsMoveUndoPoint(const TTrueTypePoint& aPoint) {
    return !(aPoint.Flags * kMoveUndoFlags).IsEmpty();
}

// ---------------------------------------------------------------------------------------------------
// Element order

void TOutlineElements::SaveIndexesToStream(TStream& aStream) const {
    // Value i is the position to which the element now at i goes when RestoreIndexesFromStream
    // reads the record, so the list must hold the same elements in the same order then.
    for (const TOutlineElement* element : *this) {
        StreamWriteInteger(aStream, element->fElementIndex);
    }
}

void TOutlineElements::RestoreIndexesFromStream(TStream& aStream) {
    // The record has no count of its own: a record of another list, or a damaged one, shows only in
    // its values, so they are read and checked whole before a single element moves.
    const int32_t count = Count();
    RequireRemainingDetailed(aStream, int64_t{count} * kElementOrderValueSize, u"element order record");
    std::vector<int32_t> positions(static_cast<size_t>(count));
    std::vector<bool> taken(static_cast<size_t>(count), false);
    for (int32_t i = 0; i < count; ++i) {
        const auto position = ReadLittleEndian<int32_t>(aStream, u"element order record");
        // As many values as there are positions, all in range and none repeated, fill every
        // position once. With three elements 2, 0, 1 passes, while 2, 0, 2 fails at the third
        // value.
        if (position < 0 || position >= count || taken[static_cast<size_t>(position)]) {
            throw EReadError(Format(u"Element order record: position %d of element %d is not one of the "
                                    u"list's %d positions or is given twice",
                                    {position, i, count}));
        }
        taken[static_cast<size_t>(position)] = true;
        positions[static_cast<size_t>(i)] = position;
    }
    ForceValidIndexes();
    for (int32_t i = 0; i < count; ++i) {
        // With elements X, Y, Z and the record 2, 0, 1, X gets 2, Y gets 0 and Z gets 1, and the
        // sort leaves Y, Z, X.
        Items(i)->fRevertIndex = positions[static_cast<size_t>(i)];
    }
    SortByRevertIndex();
    Changed();
}

void TOutlineElements::SortByRevertIndex() {
    Sort([](TOutlineElement* const& a, TOutlineElement* const& b) {
        return a->fRevertIndex < b->fRevertIndex ? -1 : (a->fRevertIndex > b->fRevertIndex ? 1 : 0);
    });
}

// ---------------------------------------------------------------------------------------------------
// Point deletion

void TOutlineElements::SaveDeleteUndoData(TStream& aStream) {
    // The count includes the elements that this call itself removes at its end. DoDeletePoints
    // calls it after the points are marked and before they are deleted, while the contours still
    // hold all their points.
    StreamWriteInteger(aStream, Count());
    // A mark left on an element by earlier work would make DeleteMarkedElements remove that
    // element too.
    ClearMarks();
    for (TOutlineElement* element : *this) {
        const TOutlinePath* path = element->AsPath();
        if (path == nullptr) {
            // An element without a path still writes a state byte, so entry i of the record
            // belongs to element i of the list before the deletion.
            WriteUInt8(aStream, static_cast<uint8_t>(TContourDeletionState::cdsNone));
            continue;
        }
        const TContourDeletionState state = ContourDeletionState(path->Contour());
        WriteUInt8(aStream, static_cast<uint8_t>(state));
        if (state == TContourDeletionState::cdsNone) {
            continue;
        }
        path->Contour().SaveToStream(aStream);
        if (state == TContourDeletionState::cdsAll) {
            // Only marked here, since deleting inside the loop would change the list that is being
            // walked.
            element->MarkForDeletion();
        }
    }
    DeleteMarkedElements();
}

std::vector<TDeleteUndoEntry> LoadDeleteUndoData(TStream& aStream) {
    const int32_t count = ReadEditRecordCount(aStream, kDeleteUndoStateSize, u"point-deletion record count");
    std::vector<TDeleteUndoEntry> entries;
    entries.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        const uint8_t state = ReadUInt8(aStream);
        if (state > static_cast<uint8_t>(TContourDeletionState::cdsAll)) {
            throw EReadError(Format(u"Point-deletion record: element %d has deletion state %d", {i, state}));
        }
        TDeleteUndoEntry& entry = entries.emplace_back();
        entry.State = static_cast<TContourDeletionState>(state);
        // Mirrors SaveDeleteUndoData, which writes a contour after every state but cdsNone.
        if (entry.State != TContourDeletionState::cdsNone) {
            entry.Contour = std::make_unique<TContour>(TBezierCurve::bcQuadraticTTF);
            entry.Contour->LoadFromStream(aStream);
        }
    }
    return entries;
}

// ---------------------------------------------------------------------------------------------------
// Point moves

void TOutlineElements::SaveMoveUndoData(TStream& aStream) const {
    // The number of points is known only after the walk, so a 0 holds its place and is overwritten
    // later. The stream has to allow seeking, and both writes must have the same width.
    const int64_t countPosition = aStream.Position();
    StreamWriteInteger(aStream, 0);
    int32_t count = 0;
    for (int32_t e = 0; e < Count(); ++e) {
        const TOutlinePath* path = Items(e)->AsPath();
        if (path == nullptr) {
            continue;
        }
        const TContour& contour = path->Contour();
        for (int32_t p = 0; p < contour.Count(); ++p) {
            if (IsMoveUndoPoint(*contour.Items(p))) {
                // The indexes are positions at the time of saving, so the entry fits only while
                // list and contour keep their order.
                WriteMoveUndoEntry(aStream, e, p, *contour.Items(p));
                ++count;
            }
        }
    }
    aStream.SetPosition(countPosition);
    StreamWriteInteger(aStream, count);
    // This is the end of the stream, not of the record, so the record has to be the last thing in
    // it.
    aStream.SetPosition(aStream.Size());
}

std::vector<TMoveUndoEntry> LoadMoveUndoData(TStream& aStream) {
    const int32_t count = ReadEditRecordCount(aStream, kMoveUndoEntrySize, u"point-move record count");
    std::vector<TMoveUndoEntry> entries;
    entries.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        entries.push_back(ReadMoveUndoEntry(aStream));
    }
    return entries;
}

} // namespace qm
