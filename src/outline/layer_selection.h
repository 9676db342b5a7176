#pragma once
// The selection lists of a glyph layer: the selected elements (element indexes), contours (contour
// indexes), points (pairs of element and point index) and anchors (anchor class, side, ligature
// component). Items are kept in the order they were selected. The contour operations fill and sort lists
// that their callers hand them; the layer owns its own lists. TElementSelection also serves as a plain
// list of indexes (colour layers, elements to decompose, hit-test results).
//
// Streams are little-endian; a loaded list holds exactly the items read, duplicates included, and a
// stream that is short, holds a count its bytes cannot cover or an unknown mode raises an exception
// naming the field and leaves the list as it was. Assign copies through such a stream.

#include "fontdata/selection_modes.h"
#include "rtl/lists.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace qm {

class TPointSelection;
class TStream;

// The element and contour lists store the bare index as their item.
using TElementSelectionItem = int32_t; // ElementIndex
using TContourSelectionItem = int32_t; // ContourIndex

struct TPointSelectionItem {
    int32_t ElementIndex = 0; // the contour
    int32_t PointIndex = 0;   // the point within it

    friend bool operator==(const TPointSelectionItem&, const TPointSelectionItem&) = default;
};

struct TAnchorSelectionItem {
    int32_t AnchorClassIndex = 0;
    bool Mark = false;          // the mark-side anchor; False: the base-side one
    int32_t ComponentIndex = 0; // ligature component

    friend bool operator==(const TAnchorSelectionItem&, const TAnchorSelectionItem&) = default;
};

// What the four lists share: the item is its own key.
template <class T> class TSelectionList : public TList<T> {
public:
    TSelectionList() = default;
    // A copy holds the items, not the hook: it must not signal the owner of the original.
    TSelectionList(const TSelectionList& aOther) : TList<T>(aOther) {}
    TSelectionList& operator=(const TSelectionList& aOther) {
        TList<T>::operator=(aOther);
        return *this;
    }

    // Runs once for every item added, removed or cleared out (not for sorting or moving); the layer
    // selection hooks its change event here.
    std::function<void()> fOnItemChange;

    // The position of the first item that aOther also holds, else -1.
    int32_t FindFirst(const TSelectionList& aOther) const {
        for (int32_t i = 0; i < this->Count(); ++i) {
            if (aOther.Contains(this->Items(i))) {
                return i;
            }
        }
        return -1;
    }

protected:
    void AddKey(const T& aKey) {
        if (!this->Contains(aKey)) {
            this->Add(aKey);
        }
    }
    // Removes the key if present, then inserts it at position 0.
    void MoveKeyToFront(const T& aKey) {
        this->Remove(aKey);
        this->Insert(0, aKey);
    }
    void RemoveKey(const T& aKey) { this->Remove(aKey); }
    void ToggleKey(const T& aKey) {
        if (this->Remove(aKey) < 0) {
            this->Add(aKey);
        }
    }
    void Notify(const T& item, TCollectionNotification action) override {
        TList<T>::Notify(item, action);
        if (fOnItemChange) {
            fOnItemChange();
        }
    }
    // Replaces the items by those read (each one notified as a change).
    void ReplaceItems(const std::vector<T>& aItems) {
        this->Clear();
        for (const T& item : aItems) {
            this->Add(item);
        }
    }
};

class TElementSelection : public TSelectionList<TElementSelectionItem> {
public:
    void AddSelection(int32_t aElementIndex) { AddKey(aElementIndex); }
    void AddFirstSelection(int32_t aElementIndex) { MoveKeyToFront(aElementIndex); }
    void RemoveSelection(int32_t aElementIndex) { RemoveKey(aElementIndex); }
    void ToggleSelection(int32_t aElementIndex) { ToggleKey(aElementIndex); }
    bool SelectionExists(int32_t aElementIndex) const { return this->Contains(aElementIndex); }
    // Ascending element index.
    void SortByIndex();
    // Clears the list, then adds (when absent) the element index of every point, in point order.
    void FromPoints(const TPointSelection& aPointSelection);

    void Assign(const TElementSelection& aSource);
    // count: Integer; count x element index: Integer.
    void SaveToStream(TStream& aStream) const;
    void LoadFromStream(TStream& aStream);
};

class TContourSelection : public TSelectionList<TContourSelectionItem> {
public:
    TContourSelectionMode fContourSelectionMode = TContourSelectionMode::csmResize;

    // Appends the index unless the list already holds it.
    void AddSelection(int32_t aContourIndex) { AddKey(aContourIndex); }
    // Inserts at position 0 only when absent: a selected contour keeps its place.
    void AddFirstSelection(int32_t aContourIndex);
    void RemoveSelection(int32_t aContourIndex) { RemoveKey(aContourIndex); }
    void ToggleSelection(int32_t aContourIndex) { ToggleKey(aContourIndex); }
    bool ContourSelectionExists(int32_t aContourIndex) const { return this->Contains(aContourIndex); }
    // Ascending contour index.
    void SortByIndex();

    void Assign(const TContourSelection& aSource);
    // mode: UInt8; count: Integer; count x contour index: Integer.
    void SaveToStream(TStream& aStream) const;
    void LoadFromStream(TStream& aStream);
};

class TPointSelection : public TSelectionList<TPointSelectionItem> {
public:
    TPointSelectionMode fPointSelectionMode = TPointSelectionMode::psmMove;

    // Appends the pair unless the list already holds it.
    void AddSelection(int32_t aElementIndex, int32_t aPointIndex);
    // Removes the pair if present, then inserts it at position 0.
    void AddFirstSelection(int32_t aElementIndex, int32_t aPointIndex);
    void RemoveSelection(int32_t aElementIndex, int32_t aPointIndex);
    void ToggleSelection(int32_t aElementIndex, int32_t aPointIndex);
    bool PointSelectionExists(int32_t aElementIndex, int32_t aPointIndex) const;
    // Ascending by element index and, within one element, by point index.
    void SortByIndex();
    // Every item of the element at or after aPointIndex moves one point on, following a point inserted
    // into the contour.
    void PointInserted(int32_t aElementIndex, int32_t aPointIndex);
    // Sorted, one item per element remains: the one with the lowest point index.
    void RestrictOnePerElement();

    void Assign(const TPointSelection& aSource);
    // mode: UInt8; count: Integer; count x (element index: Integer, point index: Integer).
    void SaveToStream(TStream& aStream) const;
    void LoadFromStream(TStream& aStream);
};

class TAnchorSelection : public TSelectionList<TAnchorSelectionItem> {
public:
    void AddSelection(int32_t aAnchorClassIndex, bool aMark, int32_t aComponentIndex);
    void RemoveSelection(int32_t aAnchorClassIndex, bool aMark, int32_t aComponentIndex);
    void ToggleSelection(int32_t aAnchorClassIndex, bool aMark, int32_t aComponentIndex);
    bool AnchorSelectionExists(int32_t aAnchorClassIndex, bool aMark, int32_t aComponentIndex) const;
    // By class index, then mark flag (False first), then component index.
    void SortByIndex();
    // Equal counts and, both lists sorted (and left so), equal items.
    bool EqualAnchorSelection(TAnchorSelection& aAnchorSelection);

    void Assign(const TAnchorSelection& aSource);
    // count: Integer; count x (class index: Integer, mark: UInt8 0 or 1, component index: Integer).
    void SaveToStream(TStream& aStream) const;
    void LoadFromStream(TStream& aStream);
};

} // namespace qm
