/*
 * Keeps the selections of one glyph layer and the lists that hold them. A change to a list's items
 * runs that list's item hook; the layer selection points the hooks of its three lists at its own
 * change event, and the contour hook first resets the rotation centre. Edits to elements, contours
 * and points go to lists held in the object, while anchor and colour layer edits go to lists
 * reached through the owning layer's glyph and do nothing when there is none. The whole-outline
 * operations walk the owner's elements and write indexes into the lists, which can go stale when
 * the outline changes later. The selection mode stays unknown until first read and decides,
 * together with the contour or point mode, which transform handles apply.
 */
#include "outline/layer_selection.h"

#include "fontcontainer/color_glyphs.h"
#include "fontcontainer/glyph_container.h"
#include "fontdata/streams/font_streams.h"
#include "foundation/enum_ordinals.h"
#include "foundation/settings_enums.h"
#include "geometry/outline_contours.h"
#include "outline/glyph_layer.h"
#include "outline/glyph_layers.h"
#include "outline/outline_base.h"
#include "outline/outline_element_list.h"
#include "outline/outline_elements.h"
#include "rtl/streams.h"

namespace qm {

namespace {

// Compares instead of returning a - b, because the difference of two distant values overflows:
// 2000000000 and -2000000000 lie further apart than int32_t can hold, and a stream may supply any
// 32-bit index.
int CompareSelectionIndexes(int32_t a, int32_t b) {
    return a < b ? -1 : (a > b ? 1 : 0);
}

// A count read from a selection stream, checked against the bytes that follow before anything is
// allocated for it.
int32_t ReadSelectionCount(TStream& aStream, int64_t aItemSize, const char16_t* aListName) {
    const int32_t count = ReadLittleEndian<int32_t>(aStream, u"selection count");
    if (count < 0) {
        RaiseFontExceptionFmt(u"Failed to read %s: negative count %d", {aListName, count});
    }
    const int64_t remaining = aStream.Remaining();
    // The product is formed in 64 bits so that a huge count cannot wrap to a small size and pass.
    // For anchors at 9 bytes an item, a count of 3 needs 27 bytes; with 26 left it raises before
    // the caller sizes its vector. Extra bytes are accepted, since other data may follow the list.
    if (static_cast<int64_t>(count) * aItemSize > remaining) {
        RaiseFontExceptionFmt(u"Failed to read %s: count %d needs %d bytes, %d left",
                              {aListName, count, static_cast<int64_t>(count) * aItemSize, remaining});
    }
    return count;
}

int32_t ReadSelectionInteger(TStream& aStream, const char16_t* aField) {
    return ReadLittleEndian<int32_t>(aStream, aField);
}

// The mode is stored as one byte and is converted only when the ordinal belongs to the enum, so a
// list never takes on a mode value that the switches over it do not know.
template <class E> E ReadSelectionMode(TStream& aStream, const char16_t* aListName) {
    const auto ordinal = static_cast<int32_t>(ReadLittleEndian<uint8_t>(aStream, u"selection mode"));
    E mode{};
    if (!TryOrdinalToEnum(ordinal, mode)) {
        RaiseFontExceptionFmt(u"Failed to read %s: mode %d is unknown", {aListName, ordinal});
    }
    return mode;
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// TElementSelection

void TElementSelection::SortByIndex() {
    Sort(CompareSelectionIndexes);
}

// Goes through AddSelection, which skips indexes already present, so each element appears once at
// the place of its first point. Points (3,0), (1,2), (3,5) give the elements 3, 1.
void TElementSelection::FromPoints(const TPointSelection& aPointSelection) {
    Clear();
    for (const TPointSelectionItem& item : aPointSelection) {
        AddSelection(item.ElementIndex);
    }
}

void TElementSelection::Assign(const TElementSelection& aSource) {
    // ReplaceItems empties this list before adding, so assigning a list to itself is skipped
    // altogether and signals nothing.
    if (&aSource != this) {
        ReplaceItems(aSource.Vector());
    }
}

// The layout must stay in step with LoadFromStream: a 4-byte count, then 4 bytes for each index,
// so three elements take 16 bytes. The order of selection is saved as it stands.
void TElementSelection::SaveToStream(TStream& aStream) const {
    StreamWriteInteger(aStream, Count());
    for (int32_t index : *this) {
        StreamWriteInteger(aStream, index);
    }
}

void TElementSelection::LoadFromStream(TStream& aStream) {
    const int32_t count = ReadSelectionCount(aStream, 4, u"element selection");
    // Reads into a local vector first. An exception halfway through leaves the current items and
    // their listeners untouched, and the list is replaced only once the last index has been read.
    std::vector<int32_t> items(static_cast<size_t>(count));
    for (int32_t& index : items) {
        index = ReadSelectionInteger(aStream, u"element index");
    }
    ReplaceItems(items);
}

// ---------------------------------------------------------------------------------------------------
// TContourSelection

void TContourSelection::AddFirstSelection(int32_t aContourIndex) {
    // Unlike the element and point lists, this one does not move an index that is already present.
    // With 4, 7 selected, adding 7 changes nothing and signals nothing, while adding 2 gives 2, 4,
    // 7.
    if (!Contains(aContourIndex)) {
        Insert(0, aContourIndex);
    }
}

void TContourSelection::SortByIndex() {
    Sort(CompareSelectionIndexes);
}

void TContourSelection::Assign(const TContourSelection& aSource) {
    if (&aSource != this) {
        // The mode is set before the items are replaced, so a listener called for the first item
        // already sees the new mode. The mode itself raises no event here; if both lists are
        // empty, nothing is signalled even when the mode differs.
        fContourSelectionMode = aSource.fContourSelectionMode;
        ReplaceItems(aSource.Vector());
    }
}

// The mode byte comes ahead of the count, which sets this layout apart from that of the element
// selection: three contours take 1 + 4 + 12 = 17 bytes.
void TContourSelection::SaveToStream(TStream& aStream) const {
    WriteLittleEndian<uint8_t>(aStream, static_cast<uint8_t>(fContourSelectionMode));
    StreamWriteInteger(aStream, Count());
    for (int32_t index : *this) {
        StreamWriteInteger(aStream, index);
    }
}

void TContourSelection::LoadFromStream(TStream& aStream) {
    const auto mode = ReadSelectionMode<TContourSelectionMode>(aStream, u"contour selection");
    const int32_t count = ReadSelectionCount(aStream, 4, u"contour selection");
    std::vector<int32_t> items(static_cast<size_t>(count));
    for (int32_t& index : items) {
        index = ReadSelectionInteger(aStream, u"contour index");
    }
    // Mode and items change together, and only after every read has succeeded, so a failed load
    // cannot pair a new mode with old items.
    fContourSelectionMode = mode;
    ReplaceItems(items);
}

// ---------------------------------------------------------------------------------------------------
// TPointSelection

void TPointSelection::AddSelection(int32_t aElementIndex, int32_t aPointIndex) {
    AddKey({aElementIndex, aPointIndex});
}

void TPointSelection::AddFirstSelection(int32_t aElementIndex, int32_t aPointIndex) {
    // A pair that is already selected is removed and inserted again, which counts as two changes
    // for the item hook; a new pair counts as one.
    MoveKeyToFront({aElementIndex, aPointIndex});
}

void TPointSelection::RemoveSelection(int32_t aElementIndex, int32_t aPointIndex) {
    RemoveKey({aElementIndex, aPointIndex});
}

void TPointSelection::ToggleSelection(int32_t aElementIndex, int32_t aPointIndex) {
    ToggleKey({aElementIndex, aPointIndex});
}

bool TPointSelection::PointSelectionExists(int32_t aElementIndex, int32_t aPointIndex) const {
    return Contains({aElementIndex, aPointIndex});
}

void TPointSelection::SortByIndex() {
    // The element index decides first and the point index only breaks ties, so the points of one
    // element end up next to each other. RestrictOnePerElement depends on that grouping.
    Sort([](const TPointSelectionItem& a, const TPointSelectionItem& b) {
        if (a.ElementIndex != b.ElementIndex) {
            return CompareSelectionIndexes(a.ElementIndex, b.ElementIndex);
        }
        return CompareSelectionIndexes(a.PointIndex, b.PointIndex);
    });
}

// For a point inserted at 2, selected points 1, 2, 5 of that element become 1, 3, 6, so each item
// still means the same point as before. Everything from the insertion place on shifts by the same
// step, so no two pairs can become equal. The items are edited in place, which does not run the
// item hook.
void TPointSelection::PointInserted(int32_t aElementIndex, int32_t aPointIndex) {
    for (TPointSelectionItem& item : *this) {
        if (item.ElementIndex == aElementIndex && item.PointIndex >= aPointIndex) {
            ++item.PointIndex;
        }
    }
}

void TPointSelection::RestrictOnePerElement() {
    if (Count() < 2) {
        return;
    }
    // Sorting puts the items of one element side by side with the lowest point first, so comparing
    // neighbours is enough to find the surplus ones. The original order of selection is lost.
    SortByIndex();
    // Runs from the end so that a deletion moves only items already visited. Sorted pairs (1,2),
    // (3,1), (3,5) lose (3,5) at i = 2; at i = 1 the elements differ and both remaining pairs
    // stay.
    for (int32_t i = Count() - 1; i >= 1; --i) {
        if (Items(i).ElementIndex == Items(i - 1).ElementIndex) {
            Delete(i);
        }
    }
}

void TPointSelection::Assign(const TPointSelection& aSource) {
    if (&aSource != this) {
        fPointSelectionMode = aSource.fPointSelectionMode;
        ReplaceItems(aSource.Vector());
    }
}

// Each point takes 8 bytes, the element index before the point index, so two points take 1 + 4 +
// 16 = 21 bytes. The item size that LoadFromStream passes to the count check must match this.
void TPointSelection::SaveToStream(TStream& aStream) const {
    WriteLittleEndian<uint8_t>(aStream, static_cast<uint8_t>(fPointSelectionMode));
    StreamWriteInteger(aStream, Count());
    for (const TPointSelectionItem& item : *this) {
        StreamWriteInteger(aStream, item.ElementIndex);
        StreamWriteInteger(aStream, item.PointIndex);
    }
}

void TPointSelection::LoadFromStream(TStream& aStream) {
    const auto mode = ReadSelectionMode<TPointSelectionMode>(aStream, u"point selection");
    const int32_t count = ReadSelectionCount(aStream, 8, u"point selection");
    std::vector<TPointSelectionItem> items(static_cast<size_t>(count));
    for (TPointSelectionItem& item : items) {
        item.ElementIndex = ReadSelectionInteger(aStream, u"element index");
        item.PointIndex = ReadSelectionInteger(aStream, u"point index");
    }
    // Nothing of the list has been touched up to here, so a short stream leaves both the old mode
    // and the old items in place.
    fPointSelectionMode = mode;
    ReplaceItems(items);
}

// ---------------------------------------------------------------------------------------------------
// TAnchorSelection

void TAnchorSelection::AddSelection(int32_t aAnchorClassIndex, bool aMark, int32_t aComponentIndex) {
    // An anchor is identified by all three values together: the mark and base sides of one class,
    // or two components of one ligature, are separate items that can be selected side by side.
    AddKey({aAnchorClassIndex, aMark, aComponentIndex});
}

void TAnchorSelection::RemoveSelection(int32_t aAnchorClassIndex, bool aMark, int32_t aComponentIndex) {
    RemoveKey({aAnchorClassIndex, aMark, aComponentIndex});
}

void TAnchorSelection::ToggleSelection(int32_t aAnchorClassIndex, bool aMark, int32_t aComponentIndex) {
    ToggleKey({aAnchorClassIndex, aMark, aComponentIndex});
}

bool TAnchorSelection::AnchorSelectionExists(int32_t aAnchorClassIndex, bool aMark,
                                             int32_t aComponentIndex) const {
    return Contains({aAnchorClassIndex, aMark, aComponentIndex});
}

void TAnchorSelection::SortByIndex() {
    Sort([](const TAnchorSelectionItem& a, const TAnchorSelectionItem& b) {
        if (a.AnchorClassIndex != b.AnchorClassIndex) {
            return CompareSelectionIndexes(a.AnchorClassIndex, b.AnchorClassIndex);
        }
        // Within one class the base side sorts ahead of the mark side whatever the component: (2,
        // false, 1) comes before (2, true, 0).
        if (a.Mark != b.Mark) {
            return a.Mark ? 1 : -1;
        }
        return CompareSelectionIndexes(a.ComponentIndex, b.ComponentIndex);
    });
}

// The order of selection does not matter: both lists are sorted and then compared item by item,
// which is why the argument is not const. When the counts differ it returns before sorting, and
// both lists keep their order.
bool TAnchorSelection::EqualAnchorSelection(TAnchorSelection& aAnchorSelection) {
    if (Count() != aAnchorSelection.Count()) {
        return false;
    }
    SortByIndex();
    aAnchorSelection.SortByIndex();
    return Vector() == aAnchorSelection.Vector();
}

void TAnchorSelection::Assign(const TAnchorSelection& aSource) {
    if (&aSource != this) {
        ReplaceItems(aSource.Vector());
    }
}

// Each anchor takes 4 + 1 + 4 = 9 bytes with no padding, so two anchors take 22 bytes including
// the count. This is the item size that LoadFromStream checks against.
void TAnchorSelection::SaveToStream(TStream& aStream) const {
    StreamWriteInteger(aStream, Count());
    for (const TAnchorSelectionItem& item : *this) {
        StreamWriteInteger(aStream, item.AnchorClassIndex);
        WriteLittleEndian<uint8_t>(aStream, item.Mark ? 1 : 0);
        StreamWriteInteger(aStream, item.ComponentIndex);
    }
}

void TAnchorSelection::LoadFromStream(TStream& aStream) {
    const int32_t count = ReadSelectionCount(aStream, 9, u"anchor selection");
    std::vector<TAnchorSelectionItem> items(static_cast<size_t>(count));
    for (TAnchorSelectionItem& item : items) {
        item.AnchorClassIndex = ReadSelectionInteger(aStream, u"anchor class index");
        // Any nonzero byte reads as the mark side, although SaveToStream writes only 0 or 1.
        item.Mark = ReadLittleEndian<uint8_t>(aStream, u"mark") != 0;
        item.ComponentIndex = ReadSelectionInteger(aStream, u"component index");
    }
    ReplaceItems(items);
}

// ---------------------------------------------------------------------------------------------------
// TGlyphLayerSelection

TGlyphLayerSelection::TGlyphLayerSelection(TBaseGlyphLayer* aOwner) : fOwner(aOwner) {
    // The hooks capture this object, which holds the lists as members and cannot be copied, so the
    // pointer stays valid for as long as they are set. The contour list has its own handler
    // because its changes also affect the rotation centre.
    fElementSelection.fOnItemChange = [this] { DoChange(); };
    fContourSelection.fOnItemChange = [this] { ContourItemChanged(); };
    fPointSelection.fOnItemChange = [this] { DoChange(); };
}

// The lists are destroyed after this body has run, so their hooks are emptied here first;
// otherwise a hook could call back into an object that is half gone.
TGlyphLayerSelection::~TGlyphLayerSelection() {
    // Destructors may run on the collector's thread: nothing reaches the owner from here.
    fOnChange = nullptr;
    fElementSelection.fOnItemChange = nullptr;
    fContourSelection.fOnItemChange = nullptr;
    fPointSelection.fOnItemChange = nullptr;
}

TGlyphContainer* TGlyphLayerSelection::OwnerGlyph() const {
    return fOwner != nullptr ? fOwner->Glyph() : nullptr;
}

// Null means that there is no owner or that the owner has no outline. The operations over the
// whole outline treat both alike and find nothing to select.
TOutlineElements* TGlyphLayerSelection::OwnerElements() const {
    TOutlineBase* outline = fOwner != nullptr ? fOwner->Outline() : nullptr;
    return outline != nullptr ? &outline->Elements() : nullptr;
}

TAnchorSelection* TGlyphLayerSelection::AnchorSelection() const {
    const TGlyphContainer* glyph = OwnerGlyph();
    return glyph != nullptr ? glyph->AnchorSelection() : nullptr;
}

// The list belongs to the glyph's colour data, not to this object, so selections of layers in the
// same glyph reach the same list. Callers must test for null, since a glyph may have no colour
// data.
TElementSelection* TGlyphLayerSelection::ColorGlyphSelection() const {
    const TGlyphContainer* glyph = OwnerGlyph();
    TColorGlyphs* colors = glyph != nullptr ? glyph->ColorGlyphs() : nullptr;
    return colors != nullptr ? &colors->ColorGlyphSelection() : nullptr;
}

// Runs once for each contour added or removed, so clearing five contours resets five times and
// signals five times. The reset comes before DoChange so that a listener already finds the new
// rotation centre.
void TGlyphLayerSelection::ContourItemChanged() {
    // A changed contour selection moves the rotation centre of every layer back to its element box.
    if (TGlyphLayers* layers = fOwner != nullptr ? fOwner->Owner() : nullptr) {
        layers->ResetControlPointContour();
    }
    DoChange();
}

// Called directly, once for each change and with no batching: a listener sees the intermediate
// states of a bulk operation such as SelectAllPoints, not just its result.
void TGlyphLayerSelection::DoChange() {
    if (fOnChange) {
        fOnChange(this);
    }
}

void TGlyphLayerSelection::AddElementSelection(int32_t aElementIndex) {
    fElementSelection.AddSelection(aElementIndex);
}

// An element already selected moves to the front: with 4, 7, 9 selected, adding 9 gives 9, 4, 7
// and signals twice, once for the removal and once for the insertion.
void TGlyphLayerSelection::AddFirstElementSelection(int32_t aElementIndex) {
    fElementSelection.AddFirstSelection(aElementIndex);
}

void TGlyphLayerSelection::RemoveElementSelection(int32_t aElementIndex) {
    fElementSelection.RemoveSelection(aElementIndex);
}

bool TGlyphLayerSelection::ElementSelectionExists(int32_t aElementIndex) const {
    return fElementSelection.SelectionExists(aElementIndex);
}

void TGlyphLayerSelection::AddContourSelection(int32_t aContourIndex) {
    fContourSelection.AddSelection(aContourIndex);
}

void TGlyphLayerSelection::RemoveContourSelection(int32_t aContourIndex) {
    fContourSelection.RemoveSelection(aContourIndex);
}

bool TGlyphLayerSelection::ContourSelectionExists(int32_t aContourIndex) const {
    return fContourSelection.ContourSelectionExists(aContourIndex);
}

void TGlyphLayerSelection::AddPointSelection(int32_t aElementIndex, int32_t aPointIndex) {
    fPointSelection.AddSelection(aElementIndex, aPointIndex);
}

void TGlyphLayerSelection::AddFirstPointSelection(int32_t aElementIndex, int32_t aPointIndex) {
    fPointSelection.AddFirstSelection(aElementIndex, aPointIndex);
}

void TGlyphLayerSelection::RemovePointSelection(int32_t aElementIndex, int32_t aPointIndex) {
    fPointSelection.RemoveSelection(aElementIndex, aPointIndex);
}

bool TGlyphLayerSelection::PointSelectionExists(int32_t aElementIndex, int32_t aPointIndex) const {
    return fPointSelection.PointSelectionExists(aElementIndex, aPointIndex);
}

void TGlyphLayerSelection::AddColorGlyphSelection(int32_t aIndex) {
    if (TElementSelection* colors = ColorGlyphSelection()) {
        colors->AddSelection(aIndex);
    }
}

void TGlyphLayerSelection::RemoveColorGlyphSelection(int32_t aIndex) {
    if (TElementSelection* colors = ColorGlyphSelection()) {
        colors->RemoveSelection(aIndex);
    }
}

// Without colour data the answer is false, in line with AddColorGlyphSelection, which stores
// nothing in that case.
bool TGlyphLayerSelection::ColorGlyphSelectionExists(int32_t aIndex) const {
    const TElementSelection* colors = ColorGlyphSelection();
    return colors != nullptr && colors->SelectionExists(aIndex);
}

void TGlyphLayerSelection::ClearElementSelection() {
    fElementSelection.Clear();
}

void TGlyphLayerSelection::ClearContourSelection() {
    fContourSelection.Clear();
}

void TGlyphLayerSelection::ClearPointSelection() {
    fPointSelection.Clear();
}

void TGlyphLayerSelection::ClearColorGlyphSelection() {
    if (TElementSelection* colors = ColorGlyphSelection()) {
        colors->Clear();
    }
}

// Needs only a glyph, not a layer selection, and touches the two lists independently: a glyph
// without colour data still has its anchor selection cleared.
void TGlyphLayerSelection::ClearGlyphSelections(TGlyphContainer* aGlyph) {
    if (aGlyph == nullptr) {
        return;
    }
    if (TColorGlyphs* colors = aGlyph->ColorGlyphs()) {
        colors->ColorGlyphSelection().Clear();
    }
    if (TAnchorSelection* anchors = aGlyph->AnchorSelection()) {
        anchors->Clear();
    }
}

// The colour layer and anchor lists belong to the glyph, so emptying them here also empties them
// for the selections of its other layers. Lists that are already empty signal nothing.
void TGlyphLayerSelection::ClearSelections() {
    ClearColorGlyphSelection();
    ClearElementSelection();
    ClearContourSelection();
    ClearPointSelection();
    if (TAnchorSelection* anchors = AnchorSelection()) {
        anchors->Clear();
    }
}

void TGlyphLayerSelection::Clear() {
    ClearSelections();
    // Both modes are written straight to the fields, bypassing the setters that would signal. The
    // selection mode is left alone, so one that has been resolved or set stays in force after a
    // clear.
    fContourSelection.fContourSelectionMode = TContourSelectionMode::csmResize;
    fPointSelection.fPointSelectionMode = TPointSelectionMode::psmMove;
}

// Works without a self-assignment check of its own because each list makes one. That also covers
// two layers of the same glyph, whose colour selections are one and the same list and so stay as
// they are.
void TGlyphLayerSelection::Assign(const TGlyphLayerSelection& aSource) {
    TElementSelection* colors = ColorGlyphSelection();
    const TElementSelection* sourceColors = aSource.ColorGlyphSelection();
    if (colors != nullptr && sourceColors != nullptr) {
        colors->Assign(*sourceColors);
    }
    fElementSelection.Assign(aSource.fElementSelection);
    fPointSelection.Assign(aSource.fPointSelection);
    // Copied directly instead of through SetSelectionModeForw, which would clear some of the lists
    // just assigned and raise another event. An unknown mode is copied as unknown and is later
    // resolved from this object's own glyph.
    fSelectionMode = aSource.fSelectionMode;
}

// The old selection goes first, even when there is no outline to select from, and the new one runs
// in outline order from index 0.
void TGlyphLayerSelection::SelectAllElements() {
    ClearElementSelection();
    if (const TOutlineElements* elements = OwnerElements()) {
        for (int32_t i = 0; i < elements->Count(); ++i) {
            fElementSelection.AddSelection(i);
        }
    }
}

// Despite the name, the result goes into the element selection and the contour selection is not
// touched. An outline of path, component, path gives the elements 0 and 2.
void TGlyphLayerSelection::SelectAllContours() {
    ClearElementSelection();
    if (const TOutlineElements* elements = OwnerElements()) {
        for (int32_t i = 0; i < elements->Count(); ++i) {
            if (elements->Elements(i)->ElementType() == TElementType::etPath) {
                fElementSelection.AddSelection(i);
            }
        }
    }
}

// Elements that become selected are appended, so the order changes too: with three elements and 2,
// 0 selected, the steps are 2, then 2, 1, then 1. Indexes beyond the outline are never toggled and
// remain.
void TGlyphLayerSelection::InvertAllElements() {
    if (const TOutlineElements* elements = OwnerElements()) {
        for (int32_t i = 0; i < elements->Count(); ++i) {
            fElementSelection.ToggleSelection(i);
        }
    }
}

// Adds to the current point selection without clearing it, so pairs already selected keep their
// position. Elements that are not paths have no contour to walk and are passed over.
void TGlyphLayerSelection::SelectAllPoints() {
    if (const TOutlineElements* elements = OwnerElements()) {
        for (int32_t i = 0; i < elements->Count(); ++i) {
            if (const TOutlinePath* path = elements->Elements(i)->AsPath()) {
                for (int32_t p = 0; p < path->Contour().Count(); ++p) {
                    fPointSelection.AddSelection(i, p);
                }
            }
        }
    }
}

// Each pair is toggled exactly once, so changing the list during the walk cannot affect pairs
// still to come.
void TGlyphLayerSelection::InvertAllPoints() {
    if (const TOutlineElements* elements = OwnerElements()) {
        for (int32_t i = 0; i < elements->Count(); ++i) {
            if (const TOutlinePath* path = elements->Elements(i)->AsPath()) {
                for (int32_t p = 0; p < path->Contour().Count(); ++p) {
                    fPointSelection.ToggleSelection(i, p);
                }
            }
        }
    }
}

namespace {

// Returns 0 for a missing glyph or missing colour data, so the loops that use it simply do not
// run.
int32_t ColorLayerCountOfGlyph(const TGlyphContainer* aGlyph) {
    const TColorGlyphs* colors = aGlyph != nullptr ? aGlyph->ColorGlyphs() : nullptr;
    return colors != nullptr ? colors->Count() : 0;
}

} // namespace

// Adds the missing layers behind those already selected; unlike SelectAllElements it does not
// clear first.
void TGlyphLayerSelection::SelectAllColorGlyphs() {
    if (TElementSelection* colors = ColorGlyphSelection()) {
        const int32_t count = ColorLayerCountOfGlyph(OwnerGlyph());
        for (int32_t i = 0; i < count; ++i) {
            colors->AddSelection(i);
        }
    }
}

void TGlyphLayerSelection::InvertAllColorGlyphs() {
    if (TElementSelection* colors = ColorGlyphSelection()) {
        const int32_t count = ColorLayerCountOfGlyph(OwnerGlyph());
        for (int32_t i = 0; i < count; ++i) {
            colors->ToggleSelection(i);
        }
    }
}

// The previous selection is dropped in any case, so an empty or missing outline leaves no element
// selected.
void TGlyphLayerSelection::SelectFirstElement() {
    ClearElementSelection();
    const TOutlineElements* elements = OwnerElements();
    if (elements != nullptr && elements->Count() > 0) {
        fElementSelection.AddSelection(0);
    }
}

// Stops at the first component. An outline without one ends with an empty element selection, not
// with the old one.
void TGlyphLayerSelection::SelectFirstComponent() {
    ClearElementSelection();
    if (const TOutlineElements* elements = OwnerElements()) {
        for (int32_t i = 0; i < elements->Count(); ++i) {
            if (elements->Elements(i)->ElementType() == TElementType::etComponent) {
                fElementSelection.AddSelection(i);
                return;
            }
        }
    }
}

// Paths without points are skipped: if element 0 is a component, element 1 an empty path and
// element 2 has points, the pair (2, 0) is selected.
void TGlyphLayerSelection::SelectFirstPoint() {
    ClearPointSelection();
    if (const TOutlineElements* elements = OwnerElements()) {
        for (int32_t i = 0; i < elements->Count(); ++i) {
            const TOutlinePath* path = elements->Elements(i)->AsPath();
            if (path != nullptr && path->Contour().Count() > 0) {
                fPointSelection.AddSelection(i, 0);
                return;
            }
        }
    }
}

// Has a lasting side effect: the elements' selection marks are rewritten from the element
// selection before the test. The marks are complete before the comparing loop starts, so they are
// right even when that loop returns early. A missing outline counts as true, and no marks are
// written.
bool TGlyphLayerSelection::AllContoursSelected() {
    TOutlineElements* elements = OwnerElements();
    if (elements == nullptr) {
        return true;
    }
    // Only the selection marks are reset: a deletion mark pending on an element stays.
    for (TOutlineElement* element : *elements) {
        element->Flags.Exclude(TElementFlag::efSelected);
    }
    for (int32_t index : fElementSelection) {
        // A stale index (an element deleted since it was selected) marks nothing.
        if (elements->ValidIndex(index)) {
            elements->Elements(index)->MarkSelected();
        }
    }
    for (int32_t i = 0; i < elements->Count(); ++i) {
        const TOutlineElement* element = elements->Elements(i);
        const bool isPath = element->ElementType() == TElementType::etPath;
        // A path must be marked and anything else must not be. For path, component, path,
        // selecting 0 and 2 gives true, selecting only 0 fails at element 2, and selecting all
        // three fails at element 1.
        if (element->Selected() != isPath) {
            return false;
        }
    }
    return true;
}

// The first read stores the resolved mode without signalling. Later reads return it unchanged even
// if the glyph's colour data has changed; setting smUnknown makes the next read resolve it again.
TElementSelectionMode TGlyphLayerSelection::SelectionModeForw() {
    if (fSelectionMode == TElementSelectionMode::smUnknown) {
        // Resolved from what the glyph can show; a selection of no glyph selects elements.
        const TGlyphContainer* glyph = OwnerGlyph();
        const TGlyphDrawMode mode = glyph != nullptr
                                        ? glyph->ModeNormalized(TGlyphDrawMode::gdmColorIfAvailable)
                                        : TGlyphDrawMode::gdmMonochrome;
        switch (mode) {
        case TGlyphDrawMode::gdmColorCOLR:
            fSelectionMode = TElementSelectionMode::smColorCOLR;
            break;
        case TGlyphDrawMode::gdmColorSVG:
            fSelectionMode = TElementSelectionMode::smColorSVG;
            break;
        default:
            fSelectionMode = TElementSelectionMode::smElement;
            break;
        }
    }
    return fSelectionMode;
}

void TGlyphLayerSelection::SetSelectionModeForw(TElementSelectionMode aValue) {
    if (aValue == fSelectionMode) {
        return;
    }
    // Stored before the lists are cleared, because each cleared item signals and its listener
    // should already read the new mode.
    fSelectionMode = aValue;
    // The element selection is never cleared by a mode change.
    switch (aValue) {
    case TElementSelectionMode::smElement:
        ClearPointSelection();
        ClearColorGlyphSelection();
        break;
    case TElementSelectionMode::smPoint:
        ClearContourSelection();
        ClearColorGlyphSelection();
        break;
    case TElementSelectionMode::smColorCOLR:
        ClearPointSelection();
        ClearContourSelection();
        break;
    case TElementSelectionMode::smColorSVG:
        ClearPointSelection();
        ClearContourSelection();
        ClearColorGlyphSelection();
        break;
    case TElementSelectionMode::smUnknown:
        break;
    }
    // Needed even after the clears above: when those lists were empty, this is the only signal
    // that the mode has changed.
    DoChange();
}

TContourSelectionMode TGlyphLayerSelection::ContourSelectionModeForw() const {
    return fContourSelection.fContourSelectionMode;
}

// Signals through DoChange directly, not through ContourItemChanged: a new mode leaves the
// selected contours as they are, so the rotation centre is not reset.
void TGlyphLayerSelection::SetContourSelectionModeForw(TContourSelectionMode aValue) {
    if (aValue != fContourSelection.fContourSelectionMode) {
        fContourSelection.fContourSelectionMode = aValue;
        DoChange();
    }
}

TPointSelectionMode TGlyphLayerSelection::PointSelectionMode() const {
    return fPointSelection.fPointSelectionMode;
}

void TGlyphLayerSelection::SetPointSelectionMode(TPointSelectionMode aValue) {
    if (aValue != fPointSelection.fPointSelectionMode) {
        fPointSelection.fPointSelectionMode = aValue;
        DoChange();
    }
}

// Not const, because reading the selection mode may resolve and store it. In element mode every
// contour mode other than csmRotateAndSkew gives the resize handles.
TUserSelector TGlyphLayerSelection::UserSelector() {
    switch (SelectionModeForw()) {
    case TElementSelectionMode::smElement:
        return ContourSelectionModeForw() == TContourSelectionMode::csmRotateAndSkew
                   ? TUserSelector::usRotateAndSkew
                   : TUserSelector::usResize;
    case TElementSelectionMode::smPoint:
        switch (PointSelectionMode()) {
        case TPointSelectionMode::psmMove:
            return TUserSelector::usMove;
        case TPointSelectionMode::psmResize:
            return TUserSelector::usResize;
        case TPointSelectionMode::psmRotateAndSkew:
            return TUserSelector::usRotateAndSkew;
        }
        break;
    // The colour modes end up here and get no transform handles.
    default:
        break;
    }
    return TUserSelector::usNone;
}

} // namespace qm
