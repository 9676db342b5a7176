#pragma once
// The selection of a list shown in a panel: the panel keeps the positions of the selected rows, the
// items keep their own selected mark. Callers renumber first where the list numbers its items, so that
// a row's position is its item's index.

#include "foundation/integer_list.h"

#include <cstdint>

namespace qm {

// aToList: aSelection becomes the positions of the selected items, in list order. Otherwise every item
// is unselected and then the items at the positions in aSelection are selected (a position outside the
// list raises the list's index error).
template <class TItemList, class TIsSelected, class TSetSelected>
void SyncPanelSelection(TItemList& aList, TIntegerList& aSelection, bool aToList, TIsSelected aIsSelected,
                        TSetSelected aSetSelected) {
    if (aToList) {
        aSelection.Clear();
        for (int32_t i = 0; i < aList.Count(); ++i) {
            if (aIsSelected(*aList.Items(i))) {
                aSelection.Add(i);
            }
        }
        return;
    }
    for (int32_t i = 0; i < aList.Count(); ++i) {
        aSetSelected(*aList.Items(i), false);
    }
    for (int32_t index : aSelection) {
        aSetSelected(*aList.Items(index), true);
    }
}

} // namespace qm
