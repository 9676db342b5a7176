#pragma once
// The selection lists of a glyph layer: the selected elements (element indexes), contours (contour
// indexes), points (pairs of element and point index) and anchors (anchor class, side, ligature
// component). Items are kept in the order they were selected. The contour operations fill and sort lists
// that their callers hand them; the layer owns its own lists. TElementSelection also serves as a plain
// list of indexes (colour layers, elements to decompose, hit-test results).
//
// Streams are little-endian; a loaded list holds exactly the items read, duplicates included, and a
// stream that is short, holds a count its bytes cannot cover or an unknown mode raises an exception
// naming the field and leaves the list as it was. Assign copies the items (and the mode) of another
// list, each one notified as a change; a list assigned to itself keeps its items.
//
// TGlyphLayerSelection is what one glyph layer has selected: it owns the element, contour and point
// lists and the selection mode, and reaches the two selections that belong to the glyph (its anchors and
// its colour layers) through the layer. Its change event fires once per item added to, removed from or
// cleared out of its three lists and once per effective change of a mode; the glyph's two selections
// signal their changes through the glyph.

#include "fontdata/kinds/selection_modes.h"
#include "foundation/base_object.h"
#include "geometry/point_blocks.h"
#include "rtl/lists.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace qm {

class TBaseGlyphLayer;
class TGlyphContainer;
class TOutlineElements;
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

class TGlyphLayerSelection : public TObjectEx {
    QM_CLASS(TGlyphLayerSelection, TObjectEx)
public:
    // Clears what a selection's Clear clears beside its own lists: the colour-layer and anchor
    // selections aGlyph holds (nothing without a glyph).
    static void ClearGlyphSelections(TGlyphContainer* aGlyph);
    // aOwner is the owning layer (not owned); it may be null for a selection of no layer, which then has
    // no outline, no glyph and so no anchor or colour layer selection.
    explicit TGlyphLayerSelection(TBaseGlyphLayer* aOwner);
    TGlyphLayerSelection(const TGlyphLayerSelection&) = delete;
    TGlyphLayerSelection& operator=(const TGlyphLayerSelection&) = delete;
    // Unhooks the three lists, then frees them; nothing is signalled.
    ~TGlyphLayerSelection() override;

    // One per layer: from the per-thread block storage of the points, as the layer.
    static void* operator new(std::size_t aSize) { return TakePointBlock(aSize); }
    static void operator delete(void* aBlock, std::size_t aSize) noexcept { FreePointBlock(aBlock, aSize); }

    TBaseGlyphLayer* Owner() const { return fOwner; }
    TElementSelection* ElementSelection() const { return &fElementSelection; }
    TContourSelection* ContourSelection() const { return &fContourSelection; }
    TPointSelection* PointSelection() const { return &fPointSelection; }
    // The glyph's anchor selection and its colour layers' selection; null without a glyph.
    TAnchorSelection* AnchorSelection() const;
    TElementSelection* ColorGlyphSelection() const;

    // Forwarders to the lists.
    void AddElementSelection(int32_t aElementIndex);
    void AddFirstElementSelection(int32_t aElementIndex);
    void RemoveElementSelection(int32_t aElementIndex);
    bool ElementSelectionExists(int32_t aElementIndex) const;
    void AddContourSelection(int32_t aContourIndex);
    void RemoveContourSelection(int32_t aContourIndex);
    bool ContourSelectionExists(int32_t aContourIndex) const;
    void AddPointSelection(int32_t aElementIndex, int32_t aPointIndex);
    void AddFirstPointSelection(int32_t aElementIndex, int32_t aPointIndex);
    void RemovePointSelection(int32_t aElementIndex, int32_t aPointIndex);
    bool PointSelectionExists(int32_t aElementIndex, int32_t aPointIndex) const;
    // On the colour layer selection; nothing (False) without a glyph.
    void AddColorGlyphSelection(int32_t aIndex);
    void RemoveColorGlyphSelection(int32_t aIndex);
    bool ColorGlyphSelectionExists(int32_t aIndex) const;

    void ClearElementSelection();
    void ClearContourSelection();
    void ClearPointSelection();
    void ClearColorGlyphSelection();
    // Empties the colour layer, element, contour, point and anchor selections, in that order.
    void ClearSelections();
    // ClearSelections, then the contour mode csmResize and the point mode psmMove, set without an event.
    void Clear();
    // The colour layer selection, the element selection and the point selection with its mode, and the
    // selection mode; the contour and anchor selections stay as they are.
    void Assign(const TGlyphLayerSelection& aSource);

    // Whole-outline selections, over the owning layer's outline.
    void SelectAllElements();
    // The element indexes of the paths, into the element selection.
    void SelectAllContours();
    void InvertAllElements();
    void SelectAllPoints();
    void InvertAllPoints();
    void SelectAllColorGlyphs();
    void InvertAllColorGlyphs();
    void SelectFirstElement();
    void SelectFirstComponent();
    // Point 0 of the first path that has points.
    void SelectFirstPoint();
    // Every path selected and no component (True for an outline without elements); sets the elements'
    // selection marks from the element selection first.
    bool AllContoursSelected();

    // The selection mode; smUnknown is resolved (and stored) from the glyph's colour data on read.
    TElementSelectionMode SelectionModeForw();
    // Stores a different mode, clears what the new mode excludes and signals once.
    void SetSelectionModeForw(TElementSelectionMode aValue);
    TContourSelectionMode ContourSelectionModeForw() const;
    void SetContourSelectionModeForw(TContourSelectionMode aValue);
    TPointSelectionMode PointSelectionMode() const;
    void SetPointSelectionMode(TPointSelectionMode aValue);
    // The transform handles for the current modes.
    TUserSelector UserSelector();

    // fOnChange(this) when assigned.
    void DoChange();

    TBaseGlyphLayer* fOwner = nullptr;
    // Held here rather than on the heap: every layer of a read font has them, most stay empty. Mutable
    // because the accessors hand them out from const layers, as they did when they were pointers.
    mutable TElementSelection fElementSelection;
    mutable TContourSelection fContourSelection;
    mutable TPointSelection fPointSelection;
    TElementSelectionMode fSelectionMode = TElementSelectionMode::smUnknown;
    // Set by the owning layer to its DoSelectionChange.
    TNotifyEvent fOnChange;

private:
    TGlyphContainer* OwnerGlyph() const;
    TOutlineElements* OwnerElements() const;
    void ContourItemChanged();
};

} // namespace qm
