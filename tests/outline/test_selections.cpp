// The selection lists of a glyph layer: duplicate-free appending and the sort by index.

#include "outline/layer_selection.h"

#include <gtest/gtest.h>

#include <vector>

using namespace qm;

TEST(LayerSelection, PointSelectionKeepsEachPairOnceAndSorts) {
    TPointSelection s;
    const std::vector<TPointSelectionItem> added{{2, 5}, {0, 3}, {2, 1}, {0, 3}, {-1, 7}, {2, 5}, {0, -4}};
    for (const auto& item : added) {
        s.AddSelection(item.ElementIndex, item.PointIndex);
    }
    EXPECT_EQ(s.Vector(), (std::vector<TPointSelectionItem>{{2, 5}, {0, 3}, {2, 1}, {-1, 7}, {0, -4}}));
    s.SortByIndex();
    EXPECT_EQ(s.Vector(), (std::vector<TPointSelectionItem>{{-1, 7}, {0, -4}, {0, 3}, {2, 1}, {2, 5}}));
}

TEST(LayerSelection, ContourSelectionKeepsEachIndexOnce) {
    TContourSelection s;
    for (int32_t i : {3, 1, 3, 0, 1}) {
        s.AddSelection(i);
    }
    EXPECT_EQ(s.Vector(), (std::vector<int32_t>{3, 1, 0}));
}
