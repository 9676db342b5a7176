#pragma once
// The records that the outline edit actions keep in their undo items: the element order, the points a
// deletion removes and the positions of the points a move changes. TOutlineElements writes them
// (SaveIndexesToStream, SaveDeleteUndoData, SaveMoveUndoData); the readers below take the deletion and
// move records apart again. Integers are little-endian, coordinates 8-byte IEEE doubles.
//
//   element order record   one int32 per element, in the list's order, with no count: the list's own
//                          element count says how many
//   point-deletion record  int32 element count, then per element one state byte (a path's
//                          TContourDeletionState, 0 for a component), followed for cdsSome and cdsAll
//                          by the path's contour data form (TContour::SaveToStream) before the deletion
//   point-move record      int32 count N, then N entries of kMoveUndoEntrySize bytes: element index
//                          (int32), point index (int32), the point's contour data record (x, y, on-curve)

#include "fontdata/records/font_data_types.h"
#include "geometry/contour_editing.h"
#include "geometry/outline_contours.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace qm {

class TStream;

inline constexpr int64_t kEditRecordCountSize = 4;
inline constexpr int64_t kElementOrderValueSize = 4;
inline constexpr int64_t kDeleteUndoStateSize = 1;
inline constexpr int64_t kMoveUndoEntrySize = 4 + 4 + kContourDataPointSize;
static_assert(kMoveUndoEntrySize == 25, "element index, point index and the 17-byte point record");

// A path point that the move record keeps: selected, or marked by the contour to move with the selection.
bool IsMoveUndoPoint(const TTrueTypePoint& aPoint);

// One element of a point-deletion record: Contour is set for cdsSome and cdsAll.
struct TDeleteUndoEntry {
    TContourDeletionState State = TContourDeletionState::cdsNone;
    std::unique_ptr<TContour> Contour;
};

struct TMoveUndoEntry {
    int32_t ElementIndex = 0;
    int32_t PointIndex = 0;
    TCoordinatePoint Coordinate;
    bool OnCurve = false;
};

// Read the records at the stream's position. A count beyond what the bytes left can hold, a state
// byte above 2 or a damaged contour raises EReadError naming the field, before anything is returned.
std::vector<TDeleteUndoEntry> LoadDeleteUndoData(TStream& aStream);
std::vector<TMoveUndoEntry> LoadMoveUndoData(TStream& aStream);

} // namespace qm
