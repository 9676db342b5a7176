/*
 * Keeps the attachment anchors of a font's glyphs and finds, creates, edits and copies them. The
 * path to an anchor runs from the glyph to its container, to the set for a class and side, to the
 * layer of a master and to the anchor at a component index. The Find methods give null where a
 * step is missing, the Force methods create it, and the InstanceNeeded methods return an instance
 * for a layer in either case. Lookups share a map by glyph and cached list positions, which Notify
 * keeps in step with the list. Edits that can empty a set are mostly followed by compaction, which
 * frees containers, so pointers into the store should not be held across them.
 */
#include "outline/glyph_anchors.h"

#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontdata/records/font_data_types.h"
#include "layout/model/feature_set.h"
#include "outline/anchor_classes.h"
#include "outline/anchor_sets.h"
#include "outline/glyph_layer.h"
#include "outline/glyph_layers.h"
#include "outline/gpos_anchor.h"
#include "outline/layer_selection.h"
#include "outline/var_anchor_layers.h"
#include "variation/base_layers.h"
#include "variation/font_masters.h"

#include <algorithm>

namespace qm {

namespace {

// The id AnchorClassById resolves to the class list's cursive class, which is none of its items.
constexpr int32_t kCursiveAnchorClassId = -1;

} // namespace

// TAnchorContainer

TAnchorContainer::TAnchorContainer(TOpenTypeFeatureSet* aFeatureSet, TGlyphContainer* aGlyph)
    : fFeatureSet(aFeatureSet), fGlyph(aGlyph), fVarAnchorSetList(this) {}

TAnchorContainer::~TAnchorContainer() = default;

TVarAnchorSet* TAnchorContainer::FindAnchorSet(const TAnchorClass* aClass, bool aMark) const {
    return fVarAnchorSetList.FindAnchorSet(aClass, aMark);
}

// Compares the two classes on the default master alone; differences on other masters do not count.
// A missing set or default layer gives false, so two classes that are both absent do not match.
bool TAnchorContainer::DefaultAnchorsMatch(TAnchorClass* aClassA, TAnchorClass* aClassB, bool aMark) const {
    const TVarAnchorSet* a = FindAnchorSet(aClassA, aMark);
    const TVarAnchorSet* b = FindAnchorSet(aClassB, aMark);
    if (a == nullptr || b == nullptr) {
        return false;
    }
    const TVarAnchorLayerPrimary* layerA = a->AnchorsLayers()->DefaultMaster();
    const TVarAnchorLayerPrimary* layerB = b->AnchorsLayers()->DefaultMaster();
    return layerA != nullptr && layerB != nullptr && layerA->Anchors()->Matches(*layerB->Anchors());
}

// TGlyphAnchors

TGlyphAnchors::TGlyphAnchors(TOpenTypeFeatureSet* aFeatureSet) : fFeatureSet(aFeatureSet) {}

TGlyphAnchors::~TGlyphAnchors() {
    // Nothing looks a glyph up while the store goes: the index is emptied at once rather than entry by
    // entry as each container is freed. The containers go here, while Notify is still this class's.
    fByGlyph.clear();
    Clear();
}

// Keeps the glyph map and the cached positions in step with the list. Every action other than
// cnAdded is handled as a removal.
void TGlyphAnchors::Notify(TAnchorContainer* const& aItem, TCollectionNotification aAction) {
    if (aAction == TCollectionNotification::cnAdded) {
        // A second container for the same glyph would take over the map entry. ForceByGlyph looks
        // the glyph up first, so it adds no second one.
        fByGlyph[aItem->Glyph()] = aItem;
        // An append keeps every other position; anything else renumbers.
        if (fPositionsValid && Count() > 0 && Last() == aItem) {
            // Count() already includes the new item here. With three containers at 0 to 2, an
            // append makes the count 4 and the new position 3.
            aItem->fIndex = Count() - 1;
        } else {
            fPositionsValid = false;
        }
    } else {
        auto found = fByGlyph.find(aItem->Glyph());
        // The entry is erased only if it points at this container, so removing an older one leaves
        // the entry of a newer one for the same glyph. During destruction the map is already empty
        // and nothing is found.
        if (found != fByGlyph.end() && found->second == aItem) {
            fByGlyph.erase(found);
        }
        fPositionsValid = false;
    }
    // The inherited handler comes last because aItem is read above, and the owning list may free a
    // removed item.
    TObjectList<TAnchorContainer>::Notify(aItem, aAction);
}

// Renumbering waits until IndexOfGlyph needs a position, so a run of deletions costs one pass
// rather than one for each. Although const, this writes to the containers and to the validity
// flag.
void TGlyphAnchors::RebuildPositions() const {
    for (int32_t i = 0; i < Count(); ++i) {
        Items(i)->fIndex = i;
    }
    fPositionsValid = true;
}

TFontContainer* TGlyphAnchors::FontContainer() const {
    return fFeatureSet != nullptr ? fFeatureSet->FontContainer() : nullptr;
}

TAnchorClassList* TGlyphAnchors::AnchorClasses() const {
    return fFeatureSet != nullptr ? fFeatureSet->AnchorClasses() : nullptr;
}

// Resolves the ids that sets are stored under: zero and up are positions in the class list, -1 is
// its entry/exit class, and lower ids are further cursive classes. So 2 gives Items(2), and -3
// goes to ForceCursiveClassById. The last case can add a class to the list even though this method
// is const.
TAnchorClass* TGlyphAnchors::AnchorClassById(int32_t aId) const {
    TAnchorClassList* classes = AnchorClasses();
    if (classes == nullptr) {
        // The call has to leave by an exception, as classes is dereferenced below without another
        // test.
        RaiseListIndexError(aId, 0);
    }
    if (aId == kCursiveAnchorClassId) {
        return classes->EntryExitClass();
    }
    // A stream that names a further cursive class brings it back, as the class list does not store it.
    return aId < kCursiveAnchorClassId ? classes->ForceCursiveClassById(aId, u"anchor set")
                                       : classes->Items(aId);
}

// Turns a stored glyph index into a glyph of the store's own font, and raises an index error when
// there is no font. The range of aIndex is not tested here.
TGlyphContainer* TGlyphAnchors::GlyphAt(int32_t aIndex) const {
    TFontContainer* font = FontContainer();
    if (font == nullptr) {
        RaiseListIndexError(aIndex, 0);
    }
    return font->Items(aIndex);
}

// Lets callers pass null for the default master. The result is itself null when the store has no
// font or the font has no master list.
TFontMaster* TGlyphAnchors::MasterOrDefault(TFontMaster* aMaster) const {
    if (aMaster != nullptr) {
        return aMaster;
    }
    TFontContainer* font = FontContainer();
    return font != nullptr && font->FontMasters() != nullptr ? font->FontMasters()->DefaultMaster() : nullptr;
}

const TBaseLayer* TGlyphAnchors::LayerOrDefault(const TBaseLayer* aLayer) const {
    return aLayer != nullptr ? aLayer : MasterOrDefault(nullptr);
}

// ---- lookups and creation

int32_t TGlyphAnchors::IndexOfGlyph(const TGlyphContainer* aGlyph) const {
    // Uses the map instead of searching the list. The position holds only until the list next
    // changes, so callers use it at once.
    const TAnchorContainer* container = ByGlyph(aGlyph);
    if (container == nullptr) {
        return -1;
    }
    // fIndex means something only while fPositionsValid is set; after a deletion or a sort it may
    // still hold an old number.
    if (!fPositionsValid) {
        RebuildPositions();
    }
    return container->fIndex;
}

TAnchorContainer* TGlyphAnchors::ByGlyph(const TGlyphContainer* aGlyph) const {
    auto found = fByGlyph.find(aGlyph);
    return found != fByGlyph.end() ? found->second : nullptr;
}

// The out parameter is written on failure too, as null, so a value left from an earlier call
// cannot be mistaken for a result.
bool TGlyphAnchors::FindByGlyph(const TGlyphContainer* aGlyph, TVarAnchorSetList*& aVarAnchorSetList) const {
    TAnchorContainer* container = ByGlyph(aGlyph);
    aVarAnchorSetList = container != nullptr ? container->AnchorSets() : nullptr;
    return container != nullptr;
}

TVarAnchorSetList* TGlyphAnchors::ForceByGlyph(TGlyphContainer* aGlyph) {
    if (TAnchorContainer* container = ByGlyph(aGlyph)) {
        return container->AnchorSets();
    }
    auto container = std::make_unique<TAnchorContainer>(fFeatureSet, aGlyph);
    // The set list is fetched before std::move empties the local pointer. Add then runs Notify,
    // which enters the container in the glyph map.
    TVarAnchorSetList* result = container->AnchorSets();
    Add(std::move(container));
    return result;
}

TVarAnchorSet* TGlyphAnchors::FindAnchorSet(const TGlyphContainer* aGlyph, const TAnchorClass* aClass,
                                            bool aMark) const {
    TAnchorContainer* container = ByGlyph(aGlyph);
    return container != nullptr ? container->FindAnchorSet(aClass, aMark) : nullptr;
}

// Taking the class by id makes this stricter than the overload above: in a store without a class
// list, AnchorClassById raises instead of the call returning null.
TVarAnchorSet* TGlyphAnchors::FindAnchorSet(const TBaseGlyphLayer* aGlyphLayer, int32_t aAnchorClassId,
                                            bool aMark) const {
    return FindAnchorSet(aGlyphLayer->Glyph(), AnchorClassById(aAnchorClassId), aMark);
}

TVarAnchorSet* TGlyphAnchors::FindAnchorSetBase(const TGlyphContainer* aGlyph,
                                                const TAnchorClass* aClass) const {
    return FindAnchorSet(aGlyph, aClass, false);
}

TVarAnchorSet* TGlyphAnchors::FindAnchorSetMark(const TGlyphContainer* aGlyph,
                                                const TAnchorClass* aClass) const {
    return FindAnchorSet(aGlyph, aClass, true);
}

// A cursive entry lives on the mark side of the cursive class (true) and an exit on the base side
// (false). The other entry and exit methods keep to this pairing, and swapping it in one of them
// would make it read the opposite anchor.
TVarAnchorSet* TGlyphAnchors::FindAnchorSetEntry(const TGlyphContainer* aGlyph) const {
    return FindAnchorSet(aGlyph, AnchorClassById(kCursiveAnchorClassId), true);
}

TVarAnchorSet* TGlyphAnchors::FindAnchorSetExit(const TGlyphContainer* aGlyph) const {
    return FindAnchorSet(aGlyph, AnchorClassById(kCursiveAnchorClassId), false);
}

TVarAnchorSet* TGlyphAnchors::ForceAnchorSet(TGlyphContainer* aGlyph, TAnchorClass* aClass, bool aMark) {
    return ForceByGlyph(aGlyph)->ForceAnchorSet(aClass, aMark);
}

TVarAnchorSet* TGlyphAnchors::ForceAnchorSetEntry(TGlyphContainer* aGlyph) {
    return ForceAnchorSet(aGlyph, AnchorClassById(kCursiveAnchorClassId), true);
}

TVarAnchorSet* TGlyphAnchors::ForceAnchorSetExit(TGlyphContainer* aGlyph) {
    return ForceAnchorSet(aGlyph, AnchorClassById(kCursiveAnchorClassId), false);
}

// Tells only that a set exists for the class and side. The set may still hold no valid anchor, or
// none on a given master.
bool TGlyphAnchors::FindAnchor(const TGlyphContainer* aGlyph, const TAnchorClass* aClass, bool aMark) const {
    return FindAnchorSet(aGlyph, aClass, aMark) != nullptr;
}

// Looks only at stored layers: a layer without its own entry in the set gives null, even where
// other masters have the anchor. Use InstanceNeededEx to get values for such a layer.
TOTGPOSAnchor* TGlyphAnchors::FindAnchor(const TGlyphContainer* aGlyph, const TAnchorClass* aClass,
                                         bool aMark, int32_t aComponentIndex,
                                         const TBaseLayer* aLayer) const {
    const TVarAnchorSet* set = FindAnchorSet(aGlyph, aClass, aMark);
    if (set == nullptr) {
        return nullptr;
    }
    const TVarAnchorLayerPrimary* layer = set->AnchorsLayers()->FindByLayer(LayerOrDefault(aLayer));
    return layer != nullptr ? layer->Anchors()->FindAnchor(aComponentIndex) : nullptr;
}

TOTGPOSAnchor* TGlyphAnchors::FindAnchor(const TGlyphContainer* aGlyph, int32_t aAnchorClassId, bool aMark,
                                         int32_t aComponentIndex, const TBaseLayer* aLayer) const {
    return FindAnchor(aGlyph, AnchorClassById(aAnchorClassId), aMark, aComponentIndex, aLayer);
}

// Cursive anchors have no further components, so entry and exit use component index 0 throughout.
TOTGPOSAnchor* TGlyphAnchors::FindEntry(const TGlyphContainer* aGlyph, const TBaseLayer* aLayer) const {
    return FindAnchor(aGlyph, AnchorClassById(kCursiveAnchorClassId), true, 0, aLayer);
}

TOTGPOSAnchor* TGlyphAnchors::FindExit(const TGlyphContainer* aGlyph, const TBaseLayer* aLayer) const {
    return FindAnchor(aGlyph, AnchorClassById(kCursiveAnchorClassId), false, 0, aLayer);
}

TOTGPOSAnchorList* TGlyphAnchors::FindBaseAnchors(const TGlyphContainer* aGlyph, const TAnchorClass* aClass,
                                                  const TBaseLayer* aLayer) const {
    const TVarAnchorSet* set = FindAnchorSetBase(aGlyph, aClass);
    const TVarAnchorLayerPrimary* layer =
        set != nullptr ? set->AnchorsLayers()->FindByLayer(LayerOrDefault(aLayer)) : nullptr;
    return layer != nullptr ? layer->Anchors() : nullptr;
}

// Creates the container, the set and the master's layer as needed. These stay in the store even if
// the caller then adds no anchor, until a compaction removes what is empty.
TOTGPOSAnchorList* TGlyphAnchors::ForceAnchors(TGlyphContainer* aGlyph, TAnchorClass* aClass, bool aMark,
                                               TFontMaster* aMaster) {
    TVarAnchorSet* set = ForceAnchorSet(aGlyph, aClass, aMark);
    return set->AnchorsLayers()->ForceMaster(MasterOrDefault(aMaster), false)->Anchors();
}

TOTGPOSAnchor* TGlyphAnchors::ForceAnchor(TGlyphContainer* aGlyph, TAnchorClass* aClass, bool aMark,
                                          int32_t aComponentIndex, TFontMaster* aMaster) {
    return ForceAnchors(aGlyph, aClass, aMark, aMaster)->ForceAnchor(aComponentIndex);
}

TOTGPOSAnchor* TGlyphAnchors::ForceAnchor(TGlyphLayerMaster* aGlyphLayer, TAnchorClass* aClass, bool aMark,
                                          int32_t aComponentIndex) {
    return ForceAnchor(aGlyphLayer->Glyph(), aClass, aMark, aComponentIndex, aGlyphLayer->Master());
}

TOTGPOSAnchor* TGlyphAnchors::ForceEntry(TGlyphContainer* aGlyph, TFontMaster* aLayer) {
    return ForceAnchor(aGlyph, AnchorClassById(kCursiveAnchorClassId), true, 0, aLayer);
}

TOTGPOSAnchor* TGlyphAnchors::ForceExit(TGlyphContainer* aGlyph, TFontMaster* aLayer) {
    return ForceAnchor(aGlyph, AnchorClassById(kCursiveAnchorClassId), false, 0, aLayer);
}

// Returns an instance even for a glyph or class without anchors, so callers can go straight to
// Anchors() without a null test. The caller owns it.
std::unique_ptr<TVarAnchorLayerInstance> TGlyphAnchors::InstanceNeededEx(const TGlyphContainer* aGlyph,
                                                                         const TAnchorClass* aClass,
                                                                         bool aMark,
                                                                         TBaseLayer* aLayer) const {
    TBaseLayer* layer = aLayer != nullptr ? aLayer : MasterOrDefault(nullptr);
    if (const TVarAnchorSet* set = FindAnchorSet(aGlyph, aClass, aMark)) {
        return set->AnchorsLayers()->InstanceNeededEx(layer);
    }
    return std::make_unique<TVarAnchorLayerInstance>(layer);
}

// Builds the instance in storage that the caller keeps, so a loop over many glyphs needs no heap
// allocation for each instance object.
void TGlyphAnchors::MakeInstance(std::optional<TVarAnchorLayerInstance>& aInstance,
                                 const TGlyphContainer* aGlyph, const TAnchorClass* aClass, bool aMark,
                                 TBaseLayer* aLayer) const {
    // As InstanceNeededEx makes it (TVarAnchorLayers::InstanceNeededEx is the instance of the set's layers).
    TBaseLayer* layer = aLayer != nullptr ? aLayer : MasterOrDefault(nullptr);
    // The previous instance ends here, so pointers to its anchors must not be used after the call.
    aInstance.reset();
    if (const TVarAnchorSet* set = FindAnchorSet(aGlyph, aClass, aMark)) {
        aInstance.emplace(*set->AnchorsLayers(), layer);
    } else {
        aInstance.emplace(layer);
    }
}

std::unique_ptr<TVarAnchorLayerInstance> TGlyphAnchors::InstanceNeededEntry(const TGlyphContainer* aGlyph,
                                                                            TBaseLayer* aLayer) const {
    return InstanceNeededEx(aGlyph, AnchorClassById(kCursiveAnchorClassId), true, aLayer);
}

std::unique_ptr<TVarAnchorLayerInstance> TGlyphAnchors::InstanceNeededExit(const TGlyphContainer* aGlyph,
                                                                           TBaseLayer* aLayer) const {
    return InstanceNeededEx(aGlyph, AnchorClassById(kCursiveAnchorClassId), false, aLayer);
}

bool TGlyphAnchors::GlyphHasMarkAnchors(TGlyphContainer* aGlyph) const {
    const TAnchorContainer* container = ByGlyph(aGlyph);
    return container != nullptr && container->AnchorSets()->HasMarkAnchors();
}

// Adds to aFontMasters without clearing it, so the masters of several glyphs can be gathered in
// one list.
void TGlyphAnchors::CollectMasters(const TGlyphContainer* aGlyph,
                                   TFontMasterReferenceList& aFontMasters) const {
    if (const TAnchorContainer* container = ByGlyph(aGlyph)) {
        for (const TVarAnchorSet* set : *container->AnchorSets()) {
            set->AnchorsLayers()->CollectMasters(aFontMasters);
        }
    }
}

// ---- editing

void TGlyphAnchors::CompactGlyph(const TGlyphContainer* aGlyph) {
    TAnchorContainer* container = ByGlyph(aGlyph);
    if (container == nullptr) {
        return;
    }
    // Compacting the sets may leave none, and the container is then deleted as well. Callers must
    // not use a container or set list obtained before this call.
    container->AnchorSets()->Compact();
    if (container->AnchorSets()->Count() == 0) {
        Delete(IndexOfGlyph(aGlyph));
    }
}

void TGlyphAnchors::DeleteAnchor(TGlyphContainer* aGlyph, TAnchorClass* aClass, bool aMark,
                                 int32_t aComponentIndex, const TBaseLayer* aActiveLayer) {
    TVarAnchorSet* set = FindAnchorSet(aGlyph, aClass, aMark);
    TVarAnchorLayerPrimary* layer =
        set != nullptr ? set->AnchorsLayers()->FindByLayer(LayerOrDefault(aActiveLayer)) : nullptr;
    // With no layer to delete from, the method returns early and the glyph is not told of a
    // change.
    if (layer == nullptr) {
        return;
    }
    layer->Anchors()->DeleteAnchor(aComponentIndex);
    // From here on set and layer may be gone. AnchorsChanged follows the compaction, so whoever
    // reacts to it finds the store in its final state.
    CompactGlyph(aGlyph);
    aGlyph->AnchorsChanged();
}

void TGlyphAnchors::DeleteByGlyph(const TGlyphContainer* aGlyph) {
    const int32_t index = IndexOfGlyph(aGlyph);
    if (index >= 0) {
        Delete(index);
    }
}

// SaveToUndoStream has to be called before this if the anchors are to be restorable, as it picks
// its containers by the same state.
void TGlyphAnchors::DeleteMarkedGlyphs() {
    // Going backwards keeps the remaining indices right: deleting item 2 of 5 moves items 3 and 4
    // down, and both have been visited already.
    for (int32_t i = Count() - 1; i >= 0; --i) {
        const TGlyphContainer* glyph = Items(i)->Glyph();
        if (glyph != nullptr && glyph->fStates.Contains(TGlyphContainerState::gsDeletePending)) {
            Delete(i);
        }
    }
}

void TGlyphAnchors::DeleteClassReferences(TAnchorClass* aClass) {
    for (TAnchorContainer* container : *this) {
        container->AnchorSets()->DeleteClassReferences(aClass);
    }
    // Compaction waits until the loop is done, because it deletes containers from the list that
    // the loop iterates.
    CompactAll();
}

// Removes the master's part from each glyph and then drops what became empty.
// SaveToUndoStreamMasters must have run before if the deletion is to be undone.
void TGlyphAnchors::DeleteMaster(TFontMaster* aFontMaster) {
    for (TAnchorContainer* container : *this) {
        container->AnchorSets()->DeleteMaster(aFontMaster);
    }
    CompactAll();
}

// No compaction follows, so the containers keep their places in the list.
void TGlyphAnchors::DeleteVarLayers() {
    for (TAnchorContainer* container : *this) {
        container->AnchorSets()->DeleteVarLayers();
    }
}

// Moves the sets of aOld to aNew and keeps at most one set per side for aNew in each glyph. Sets
// are visited from the back, so the one with the highest index wins. With old base at 0, new base
// at 1 and old mark at 2, the mark is moved and kept, set 1 is kept, and set 0 is moved and then
// deleted as a second base set.
void TGlyphAnchors::ReplaceAnchorClass(TAnchorClass* aOld, TAnchorClass* aNew) {
    for (TAnchorContainer* container : *this) {
        TVarAnchorSetList* sets = container->AnchorSets();
        // Slot 0 stands for the base side and slot 1 for the mark side. The array starts afresh
        // for each glyph.
        bool seen[2] = {false, false};
        for (int32_t i = sets->Count() - 1; i >= 0; --i) {
            TVarAnchorSet* set = sets->Items(i);
            if (set->AnchorClass() == aOld) {
                set->SetAnchorClass(aNew);
            }
            if (set->AnchorClass() != aNew) {
                continue;
            }
            bool& sideSeen = seen[set->Mark() ? 1 : 0];
            if (sideSeen) {
                sets->Delete(i);
            } else {
                sideSeen = true;
            }
        }
    }
}

void TGlyphAnchors::LockAnchors(const TGlyphContainer* aGlyph, bool aLock) {
    if (TAnchorContainer* container = ByGlyph(aGlyph)) {
        for (TVarAnchorSet* set : *container->AnchorSets()) {
            set->AnchorsLayers()->LockAnchors(aLock);
        }
    }
}

// Compacts the sets but keeps the container even when no set is left, unlike CompactGlyph. The
// glyph can therefore still be found in the store with an empty set list.
void TGlyphAnchors::RemoveInheritedAnchors(const TGlyphContainer* aGlyph) {
    if (TAnchorContainer* container = ByGlyph(aGlyph)) {
        for (TVarAnchorSet* set : *container->AnchorSets()) {
            set->AnchorsLayers()->RemoveInheritedAnchors();
        }
        container->AnchorSets()->Compact();
    }
}

void TGlyphAnchors::ReferenceAnchor(const TGlyphContainer* aGlyph, const TAnchorClass* aClass, bool aMark,
                                    int32_t aComponentIndex) {
    // A reference to an anchor that has no set is ignored; no set is created for it.
    if (TVarAnchorSet* set = FindAnchorSet(aGlyph, aClass, aMark)) {
        set->AnchorsLayers()->ReferenceAnchor(aComponentIndex);
    }
}

void TGlyphAnchors::ClearReferences() {
    for (TAnchorContainer* container : *this) {
        container->AnchorSets()->ClearReferences();
    }
}

void TGlyphAnchors::ClearInternalFlags() {
    for (TAnchorContainer* container : *this) {
        container->AnchorSets()->ClearInternalFlags();
    }
}

void TGlyphAnchors::TransMatrix(const TGlyphContainer* aGlyph, const TBaseLayer* aLayer, const TCM& aMatrix) {
    TAnchorContainer* container = ByGlyph(aGlyph);
    if (container == nullptr) {
        return;
    }
    // Both conditions must hold. A glyph that attaches automatically but has not had its linked
    // metrics processed is transformed in full.
    const bool inheritedOnly =
        aGlyph->AutoAttach() && aGlyph->fStates.Contains(TGlyphContainerState::gsProcessedLinkedMetrics);
    const TBaseLayer* layer = LayerOrDefault(aLayer);
    for (TVarAnchorSet* set : *container->AnchorSets()) {
        // Only stored layers are changed. A set without a layer of its own here is skipped, and no
        // layer is created to hold the transformed values.
        if (TVarAnchorLayerPrimary* own = set->AnchorsLayers()->FindByLayer(layer)) {
            own->Anchors()->TransMatrix(aMatrix, inheritedOnly);
        }
    }
}

// Drops the selected items that no longer lead to a valid anchor on aLayer, or on the default
// master when aLayer is null. An item whose class still exists goes too if its anchor is missing
// from that layer.
void TGlyphAnchors::ValidateSelection(TGlyphContainer* aGlyph, const TBaseLayer* aLayer) {
    TAnchorSelection* selection = aGlyph->AnchorSelection();
    if (selection == nullptr) {
        return;
    }
    TAnchorClassList* classes = AnchorClasses();
    for (int32_t i = selection->Count() - 1; i >= 0; --i) {
        const TAnchorSelectionItem item = selection->Items(i);
        // A selected class that no longer exists leaves nothing valid to point at.
        TAnchorClass* anchorClass = classes->FindClassByIndex(item.AnchorClassIndex);
        if (anchorClass == nullptr ||
            !IsAnchorValid(FindAnchor(aGlyph, anchorClass, item.Mark, item.ComponentIndex, aLayer))) {
            selection->Delete(i);
        }
    }
}

// Works on instances, so it also finds anchors on a layer the set does not store. With aAnchors
// null it only answers whether there is a hit and stops at the first; otherwise it collects them
// all.
bool TGlyphAnchors::AnchorsInRectangle(const TBaseGlyphLayer* aGlyphLayer, const TDoubleRect& aRect,
                                       TAnchorSelection* aAnchors) const {
    // The selection is emptied before the glyph is looked up, so a glyph without anchors leaves it
    // empty rather than with its old items.
    if (aAnchors != nullptr) {
        aAnchors->Clear();
    }
    // The rectangle may come with its corners in either order, as when it is dragged backwards:
    // Left 300 and Right 100 become 100 to 300. Points exactly on an edge count as inside.
    const double left = std::min(aRect.Left, aRect.Right);
    const double right = std::max(aRect.Left, aRect.Right);
    const double top = std::min(aRect.Top, aRect.Bottom);
    const double bottom = std::max(aRect.Top, aRect.Bottom);
    const TAnchorContainer* container = ByGlyph(aGlyphLayer->Glyph());
    if (container == nullptr) {
        return false;
    }
    bool result = false;
    for (const TVarAnchorSet* set : *container->AnchorSets()) {
        const std::unique_ptr<TVarAnchorLayerInstance> instance =
            set->AnchorsLayers()->InstanceNeededEx(aGlyphLayer->BaseLayer());
        const TOTGPOSAnchorList* anchors = instance->Anchors();
        for (int32_t i = 0; i < anchors->Count(); ++i) {
            const TOTGPOSAnchor* anchor = anchors->Items(i);
            if (!IsAnchorValid(anchor) || anchor->fXCoord < left || anchor->fXCoord > right ||
                anchor->fYCoord < top || anchor->fYCoord > bottom) {
                continue;
            }
            result = true;
            if (aAnchors == nullptr) {
                return true;
            }
            // The position in the anchor list serves as the component index, which is how
            // ValidateSelection looks the anchor up later.
            aAnchors->AddSelection(set->AnchorClass()->Id(), set->Mark(), i);
        }
    }
    return result;
}

// Runs backwards because it deletes while it walks. No container it has visited is left without
// sets.
void TGlyphAnchors::CompactAll() {
    for (int32_t i = Count() - 1; i >= 0; --i) {
        TVarAnchorSetList* sets = Items(i)->AnchorSets();
        sets->Compact();
        if (sets->Count() == 0) {
            Delete(i);
        }
    }
}

// Puts containers in glyph index order and the sets within each in class order. The map needs no
// update, since it holds pointers to the containers and not their positions.
void TGlyphAnchors::SortEx() {
    Sort([](TAnchorContainer* const& a, TAnchorContainer* const& b) {
        const int32_t indexA = a->Glyph()->GlyphIndex();
        const int32_t indexB = b->Glyph()->GlyphIndex();
        return indexA < indexB ? -1 : (indexA > indexB ? 1 : 0);
    });
    // Sorting moves containers without renumbering them, so IndexOfGlyph would otherwise return
    // positions from before the sort.
    fPositionsValid = false;
    for (TAnchorContainer* container : *this) {
        container->AnchorSets()->SortByAnchorClass();
    }
}

// ---- masters

void TGlyphAnchors::ForceDefault(TFontMaster* aMaster) {
    for (TAnchorContainer* container : *this) {
        container->AnchorSets()->ForceDefault(aMaster);
    }
}

void TGlyphAnchors::ForceIntersections() {
    for (TAnchorContainer* container : *this) {
        container->AnchorSets()->ForceIntersections();
    }
}

void TGlyphAnchors::Reinterpolate(TFontMaster* aFontMaster) {
    for (TAnchorContainer* container : *this) {
        for (TVarAnchorSet* set : *container->AnchorSets()) {
            set->AnchorsLayers()->Reinterpolate(aFontMaster);
        }
    }
}

// Finds or makes this store's counterpart of a class from another store. Named classes go by name,
// because their ids are list positions and can differ between the two lists; cursive classes go by
// id.
TAnchorClass* TGlyphAnchors::TargetClassOf(const TAnchorClass* aSourceClass) {
    TAnchorClassList* classes = AnchorClasses();
    return aSourceClass->IsCursive() ? classes->ForceCursiveClassById(aSourceClass->Id(), u"anchor set")
                                     : classes->ForceClass(aSourceClass->Name());
}

void TGlyphAnchors::ImportMaster(TFontMaster* aDstMaster, const TGlyphAnchors& aSource,
                                 TFontMaster* aSrcMaster) {
    // Each existing set first gets a layer for the new master, including sets whose glyph or class
    // the source lacks. The second pass then fills in those the source does have.
    for (TAnchorContainer* container : *this) {
        for (TVarAnchorSet* set : *container->AnchorSets()) {
            set->AnchorsLayers()->ForceMaster(aDstMaster, false);
        }
    }
    TFontContainer* font = FontContainer();
    // Importing from the same store ends here, so the loop below does not add sets to the store it
    // is reading.
    if (font == nullptr || &aSource == this) {
        return;
    }
    for (const TAnchorContainer* source : aSource) {
        TGlyphContainer* glyph = nullptr;
        // Glyphs are matched by name, as two fonts may order theirs differently. Source glyphs
        // with no namesake here are skipped.
        if (source->Glyph() == nullptr || !font->GlyphByName(source->Glyph()->Name(), glyph) ||
            glyph == nullptr) {
            continue;
        }
        for (const TVarAnchorSet* sourceSet : *source->AnchorSets()) {
            // Only the destination master's layer is made: the other masters of a new set keep no
            // invented values.
            TVarAnchorSet* set =
                ForceAnchorSet(glyph, TargetClassOf(sourceSet->AnchorClass()), sourceSet->Mark());
            // Taking an instance at aSrcMaster gives a result even where the source set stores no
            // layer for that master.
            const std::unique_ptr<TVarAnchorLayerInstance> instance =
                sourceSet->AnchorsLayers()->InstanceNeededEx(aSrcMaster);
            set->AnchorsLayers()->ForceMaster(aDstMaster, false)->Anchors()->Assign(*instance->Anchors());
        }
    }
}

// ---- whole store

void TGlyphAnchors::Assign(const TGlyphAnchors& aSource) {
    // The test must come before Clear, which would otherwise empty the source as well.
    if (&aSource == this) {
        return;
    }
    Clear();
    Merge(aSource);
}

// Adds the source's sets to those already here, glyph by glyph; glyphs that the source does not
// hold are left alone.
void TGlyphAnchors::Merge(const TGlyphAnchors& aSource) {
    if (&aSource == this) {
        return;
    }
    for (const TAnchorContainer* source : aSource) {
        // Glyphs are matched by index and not by name, so both stores must belong to fonts with
        // the same glyph order. ImportMaster is the one that matches by name.
        TGlyphContainer* glyph = GlyphAt(source->Glyph()->GlyphIndex());
        ForceByGlyph(glyph)->Merge(*source->AnchorSets());
    }
}

// ---- composite auto-attachment

void TGlyphAnchors::CopyAutoAttached(TOTGPOSAnchor& aSource, TOTGPOSAnchor& aTarget, int32_t aOffsetX,
                                     int32_t aOffsetY) {
    // The source is marked as used and the target is overwritten, whatever it held. The target is
    // unlocked before it is written and marked as auto-attached last, after Assign has replaced
    // its contents. A source at (120, 700) with the offset (50, -20) ends up at (170, 680).
    aSource.UsedByOther();
    aTarget.Lock(false);
    aTarget.Assign(aSource);
    aTarget.Move(TPoint{aOffsetX, aOffsetY});
    aTarget.AutoAttached();
}

// Copies the base anchors of a component glyph into a composite, moved by the component's offset.
// Mark and cursive anchors are not copied here; the cursive ones have their own methods below.
void TGlyphAnchors::AssignKnownBaseMarks(TGlyphContainer* aGlyphFrom, TGlyphContainer* aGlyphTo,
                                         int32_t aComponentIndex, int32_t aOffsetX, int32_t aOffsetY,
                                         TFontMaster* aMaster) {
    const TAnchorContainer* from = ByGlyph(aGlyphFrom);
    if (from == nullptr) {
        return;
    }
    for (const TVarAnchorSet* set : *from->AnchorSets()) {
        if (set->AnchorType() != TAnchorType::atBase) {
            continue;
        }
        const std::unique_ptr<TVarAnchorLayerInstance> instance =
            set->AnchorsLayers()->InstanceNeededEx(MasterOrDefault(aMaster));
        TOTGPOSAnchorList* anchors = instance->Anchors();
        for (int32_t i = 0; i < anchors->Count(); ++i) {
            TOTGPOSAnchor* source = nullptr;
            // Slots without a valid anchor are passed over before ForceAnchor is called, so they
            // create nothing in the target.
            if (anchors->ValidAnchor(i, source)) {
                TOTGPOSAnchor* target =
                    ForceAnchor(aGlyphTo, set->AnchorClass(), set->Mark(), aComponentIndex + i, aMaster);
                CopyAutoAttached(*source, *target, aOffsetX, aOffsetY);
            }
        }
    }
}

// Copies the mark glyph's own base anchors to the composite for each of the composite's masters.
// The offset is not passed in: it comes from where the mark attaches to the base, so it can differ
// between masters.
void TGlyphAnchors::AssignKnownMarkMarksCool(TGlyphContainer* aGlyphFrom, TGlyphContainer* aGlyphTo,
                                             TAnchorClass* aAnchorClass, int32_t aComponentIndex) {
    const TAnchorContainer* from = ByGlyph(aGlyphFrom);
    if (from == nullptr || aGlyphTo->Layers() == nullptr) {
        return;
    }
    for (TGlyphLayerMaster* glyphLayer : *aGlyphTo->Layers()) {
        TFontMaster* master = glyphLayer->Master();
        const auto markInstance = InstanceNeededEx(aGlyphFrom, aAnchorClass, true, master);
        const auto baseInstance = InstanceNeededEx(aGlyphTo, aAnchorClass, false, master);
        TOTGPOSAnchor* mark = nullptr;
        TOTGPOSAnchor* base = nullptr;
        // Without both anchors there is no offset, so this master is skipped and the others still
        // go ahead.
        if (!markInstance->Anchors()->ValidAnchor(0, mark) ||
            !baseInstance->Anchors()->ValidAnchor(aComponentIndex, base)) {
            continue;
        }
        // The offset must be taken before the loop below. If the mark has a base anchor in
        // aAnchorClass too, the loop overwrites the very anchor that the offset was measured from,
        // so that the next mark attaches to this one.
        const TPoint offset = base->Diff(*mark);
        for (const TVarAnchorSet* set : *from->AnchorSets()) {
            if (set->AnchorType() != TAnchorType::atBase) {
                continue;
            }
            const auto instance = set->AnchorsLayers()->InstanceNeededEx(master);
            TOTGPOSAnchor* source = nullptr;
            if (instance->Anchors()->ValidAnchor(0, source)) {
                TOTGPOSAnchor* target =
                    ForceAnchor(aGlyphTo, set->AnchorClass(), false, aComponentIndex, master);
                CopyAutoAttached(*source, *target, offset.X, offset.Y);
            }
        }
    }
}

// Gives the composite the cursive entry of one of its components, moved by the component's offset.
// An entry already on that master is overwritten.
void TGlyphAnchors::AssignKnownCursiveEntry(TGlyphContainer* aGlyphFrom, TGlyphContainer* aGlyphTo,
                                            int32_t aOffsetX, int32_t aOffsetY, TFontMaster* aLayer) {
    const auto instance = InstanceNeededEntry(aGlyphFrom, MasterOrDefault(aLayer));
    TOTGPOSAnchor* source = nullptr;
    // The set is tested separately because InstanceNeededEntry returns an instance even when the
    // glyph has no entry set.
    if (FindAnchorSetEntry(aGlyphFrom) != nullptr && instance->Anchors()->ValidAnchor(0, source)) {
        CopyAutoAttached(*source, *ForceEntry(aGlyphTo, aLayer), aOffsetX, aOffsetY);
    }
}

void TGlyphAnchors::AssignKnownCursiveExit(TGlyphContainer* aGlyphFrom, TGlyphContainer* aGlyphTo,
                                           int32_t aOffsetX, int32_t aOffsetY, TFontMaster* aLayer) {
    const auto instance = InstanceNeededExit(aGlyphFrom, MasterOrDefault(aLayer));
    TOTGPOSAnchor* source = nullptr;
    if (FindAnchorSetExit(aGlyphFrom) != nullptr && instance->Anchors()->ValidAnchor(0, source)) {
        // A null aLayer means the default master for reading and, through ForceAnchors, for
        // writing too, so both sides use the same master.
        CopyAutoAttached(*source, *ForceExit(aGlyphTo, aLayer), aOffsetX, aOffsetY);
    }
}

// Picks the class that best attaches the mark to the base: one with a mark set in aGlyphMark and a
// base set in aGlyphBase. Null means that a glyph is null, has no container, or shares no such
// class with the other.
TAnchorClass* TGlyphAnchors::GetBestMarkAnchorClass(int32_t aMasterCodePoint, TGlyphContainer* aGlyphBase,
                                                    TGlyphContainer* aGlyphMark) {
    (void)aMasterCodePoint; // the choice rests on the glyphs' sets alone
    TAnchorContainer* base = aGlyphBase != nullptr ? ByGlyph(aGlyphBase) : nullptr;
    TAnchorContainer* mark = aGlyphMark != nullptr ? ByGlyph(aGlyphMark) : nullptr;
    if (base == nullptr || mark == nullptr) {
        return nullptr;
    }
    // Compacting first keeps emptied sets from counting as candidates. Only the set lists are
    // compacted and no container is deleted, so base and mark remain usable.
    base->AnchorSets()->Compact();
    mark->AnchorSets()->Compact();
    TAnchorClassRefs candidates;
    for (const TVarAnchorSet* markSet : *mark->AnchorSets()) {
        if (markSet->AnchorType() != TAnchorType::atMark) {
            continue;
        }
        for (const TVarAnchorSet* baseSet : *base->AnchorSets()) {
            if (baseSet->AnchorType() == TAnchorType::atBase &&
                baseSet->AnchorClass() == markSet->AnchorClass()) {
                candidates.Add(markSet->AnchorClass());
            }
        }
    }
    if (candidates.Count() == 0) {
        return nullptr;
    }
    // The order of the sets in the glyphs does not express a preference, so the candidates are
    // ranked before the first is taken.
    candidates.SortByImportance();
    return candidates.Items(0);
}

// Prefers a class that the glyph has on both sides. With base sets A, B and C and a mark set for
// B, the result is B for both. Without that mark set the loop runs to the end and leaves C, the
// last base class, with the mark class unset.
TMarkAnchorClasses TGlyphAnchors::GetMarkAnchorClassesFallback(const TGlyphContainer* aGlyph) const {
    TMarkAnchorClasses result;
    const TAnchorContainer* container = ByGlyph(aGlyph);
    if (container == nullptr) {
        return result;
    }
    for (const TVarAnchorSet* set : *container->AnchorSets()) {
        if (set->AnchorType() != TAnchorType::atBase) {
            continue;
        }
        result.AnchorClassBase = set->AnchorClass();
        if (container->FindAnchorSet(set->AnchorClass(), true) != nullptr) {
            result.AnchorClassMark = set->AnchorClass();
            break;
        }
    }
    return result;
}

} // namespace qm
