#pragma once
// The selection lists of a glyph layer: the selected points (pairs of element and point index) and the
// selected contours (contour indexes). The contour operations fill and sort lists that their callers
// hand them; the layer owns its own lists.

#include "rtl/lists.h"

#include <cstdint>

namespace qm {

struct TPointSelectionItem {
    int32_t ElementIndex = 0; // the contour
    int32_t PointIndex = 0;   // the point within it

    friend bool operator==(const TPointSelectionItem&, const TPointSelectionItem&) = default;
};

class TPointSelection : public TList<TPointSelectionItem> {
public:
    // Appends the pair unless the list already holds it.
    void AddSelection(int32_t aElementIndex, int32_t aPointIndex);
    // Ascending by element index and, within one element, by point index.
    void SortByIndex();
};

class TContourSelection : public TList<int32_t> {
public:
    // Appends the index unless the list already holds it.
    void AddSelection(int32_t aContourIndex);
};

} // namespace qm
