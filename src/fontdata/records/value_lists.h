#pragma once
// Lists of plain values: integers that keep their earlier order through a sort, and points.

#include "fontdata/records/font_data_types.h"
#include "rtl/lists.h"

#include <cstdint>

namespace qm {

// A value with the position it had before sorting, so that sorting by (Value, Index) keeps equal values
// in their earlier order.
struct TStableInteger {
    int32_t Value = 0;
    int32_t Index = 0;

    static TStableInteger Create(int32_t aValue, int32_t aIndex) { return {aValue, aIndex}; }
    friend bool operator==(const TStableInteger&, const TStableInteger&) = default;
};

using TStableIntegerList = TList<TStableInteger>;
using TCoordinatePointList = TList<TCoordinatePoint>;

} // namespace qm
