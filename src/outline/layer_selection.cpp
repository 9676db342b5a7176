#include "outline/layer_selection.h"

namespace qm {

void TPointSelection::AddSelection(int32_t aElementIndex, int32_t aPointIndex) {
    const TPointSelectionItem item{aElementIndex, aPointIndex};
    if (!Contains(item)) {
        Add(item);
    }
}

void TPointSelection::SortByIndex() {
    Sort([](const TPointSelectionItem& a, const TPointSelectionItem& b) {
        if (a.ElementIndex != b.ElementIndex) {
            return a.ElementIndex < b.ElementIndex ? -1 : 1;
        }
        return a.PointIndex < b.PointIndex ? -1 : (a.PointIndex > b.PointIndex ? 1 : 0);
    });
}

void TContourSelection::AddSelection(int32_t aContourIndex) {
    if (!Contains(aContourIndex)) {
        Add(aContourIndex);
    }
}

} // namespace qm
