/*
 * Stores anchor positions per master and works out positions elsewhere by interpolation. Readers
 * ask InstanceNeededEx, which either lends a master's stored layer or builds a temporary one that
 * the instance frees. Layers for further masters are filled from those already in the list and
 * only then appended, so an empty newcomer does not influence its own values. Copying between sets
 * and the project stream identify masters by their index in the font, while lookups within a set
 * compare master pointers.
 */
#include "outline/var_anchor_layers.h"

#include "fontcontainer/font_container.h"
#include "fontdata/records/var_tuples.h"
#include "fontdata/streams/font_streams.h"
#include "layout/model/feature_set.h"
#include "outline/gpos_anchor.h"
#include "rtl/exceptions.h"
#include "rtl/streams.h"
#include "variation/anchor_layer_interpolator.h"
#include "variation/base_layers.h"
#include "variation/font_masters.h"
#include "variation/layer_instances.h"
#include "variation/variable_font_subsets.h"

namespace qm {

namespace {

// Smallest records: a universal slot (its present byte) and a project layer (master index and an empty
// anchor list).
constexpr int64_t kUniversalSlotBytes = 1;
constexpr int64_t kProjectLayerBytes = 8;

// Runs Prepare on an interpolator over the set's present layers, so callers can go straight to
// Generate. Layers added afterwards call for a new one if they are to count.
std::unique_ptr<TAnchorLayerInterpolator> PreparedInterpolator(const TVarAnchorLayers& aLayers) {
    auto interpolator = std::make_unique<TAnchorLayerInterpolator>(aLayers.VariationAxes(), &aLayers);
    interpolator->Prepare();
    return interpolator;
}

} // namespace

// TVarAnchorLayerMaster

TVarAnchorLayerMaster::TVarAnchorLayerMaster() = default;

TVarAnchorLayerMaster::~TVarAnchorLayerMaster() = default;

TBaseLayer* TVarAnchorLayerMaster::BaseLayer() const {
    AbstractError();
}

void TVarAnchorLayerMaster::SaveToUniversalStream(TStream& aStream) const {
    StreamWriteInteger(aStream, fAnchors.Count());
    for (const TOTGPOSAnchor* anchor : fAnchors) {
        // An invalid slot still writes its byte, so later anchors keep their component number.
        // Valid anchors in slots 0 and 2 only are written as count 3 and then 9, 1 and 9 bytes, 23
        // bytes with the count.
        const bool present = IsAnchorValid(anchor);
        StreamWriteBoolean(aStream, present);
        if (present) {
            StreamWriteInteger(aStream, anchor->fXCoord);
            StreamWriteInteger(aStream, anchor->fYCoord);
        }
    }
}

void TVarAnchorLayerMaster::LoadFromUniversalStream(TStream& aStream, double aScale) {
    const int32_t count = ReadAnchorRecordCount(aStream, kUniversalSlotBytes, u"universal anchor layer");
    for (int32_t i = 0; i < count; ++i) {
        if (!StreamReadBoolean(aStream)) {
            // An absent slot has no coordinates to skip, so the next record begins right after its
            // present byte.
            continue;
        }
        const int32_t x = StreamReadInteger(aStream);
        const int32_t y = StreamReadInteger(aStream);
        TOTGPOSAnchor* anchor = fAnchors.ForceAnchor(i);
        // With a scale of 0.5, 101 becomes 50.5 and is stored as 50, while 103 becomes 51.5 and is
        // stored as 52.
        anchor->fXCoord = RoundToAnchorCoord(aScale * x);
        anchor->fYCoord = RoundToAnchorCoord(aScale * y);
    }
}

// The master is only referred to, not owned, so its layer has to be removed with DeleteMaster
// before the master itself goes away.
TVarAnchorLayerPrimary::TVarAnchorLayerPrimary(TFontMaster* aMaster) : fMaster(aMaster) {}

TBaseLayer* TVarAnchorLayerPrimary::BaseLayer() const {
    return fMaster;
}

// Wraps the location in a layer of its own, so BaseLayer has something to return although no font
// master lies there.
TVarAnchorLayerIntermediate::TVarAnchorLayerIntermediate(const TVarTuple& aTuple)
    : fLayer(std::make_unique<TLayerInterpolated>(aTuple)) {}

TVarAnchorLayerIntermediate::~TVarAnchorLayerIntermediate() = default;

TBaseLayer* TVarAnchorLayerIntermediate::BaseLayer() const {
    return fLayer.get();
}

// TVarAnchorLayerInstance

TVarAnchorLayerInstance::TVarAnchorLayerInstance(const TVarAnchorLayers& aLayers, TBaseLayer* aLayer) {
    TBaseLayer* layer = aLayers.LayerOrDefault(aLayer);
    TVarAnchorLayerPrimary* own = layer != nullptr && layer->fEnabled ? aLayers.FindByLayer(layer) : nullptr;
    if (own != nullptr && own->Anchors()->ContainsExistingAnchors()) {
        // Borrowed from the set: changes made through Anchors() alter the master's stored values,
        // and the instance is usable only while that layer stays in the list.
        fLayer = own;
        return;
    }
    // Stands in for the location when neither the caller nor the font supplies a layer.
    const TVarTuple empty;
    auto interpolated =
        std::make_unique<TVarAnchorLayerInterpolated>(layer != nullptr ? *layer->Tuple() : empty);
    PreparedInterpolator(aLayers)->Generate(*interpolated);
    // Released only after Generate has succeeded. The destructor does not run for an object whose
    // constructor throws, so a raw pointer stored earlier would leak.
    fLayer = interpolated.release();
    fOwnsLayer = true;
}

TVarAnchorLayerInstance::TVarAnchorLayerInstance(TBaseLayer* aLayer) : fOwnsLayer(true) {
    const TVarTuple empty;
    fLayer = new TVarAnchorLayerInterpolated(aLayer != nullptr ? *aLayer->Tuple() : empty);
}

TVarAnchorLayerInstance::~TVarAnchorLayerInstance() {
    // A borrowed layer belongs to the list of TVarAnchorLayers, and deleting it here would free it
    // twice.
    if (fOwnsLayer) {
        delete fLayer;
    }
}

TOTGPOSAnchorList* TVarAnchorLayerInstance::Anchors() const {
    return fLayer->Anchors();
}

// TVarAnchorLayers

TVarAnchorLayers::TVarAnchorLayers(TOpenTypeFeatureSet* aFeatureSet) : fFeatureSet(aFeatureSet) {}

TFontMasters* TVarAnchorLayers::FontMasters() const {
    TFontContainer* font = fFeatureSet != nullptr ? fFeatureSet->FontContainer() : nullptr;
    return font != nullptr ? font->FontMasters() : nullptr;
}

TVariationAxes* TVarAnchorLayers::VariationAxes() const {
    TFontContainer* font = fFeatureSet != nullptr ? fFeatureSet->FontContainer() : nullptr;
    return font != nullptr ? font->VariationAxes() : nullptr;
}

TBaseLayer* TVarAnchorLayers::LayerOrDefault(TBaseLayer* aLayer) const {
    if (aLayer != nullptr) {
        return aLayer;
    }
    TFontMasters* masters = FontMasters();
    return masters != nullptr ? masters->DefaultMaster() : nullptr;
}

// Compares addresses, so a location that is not one of the stored masters gives nullptr even when
// its coordinates equal a master's.
TVarAnchorLayerPrimary* TVarAnchorLayers::FindByLayer(const TBaseLayer* aLayer) const {
    for (TVarAnchorLayerPrimary* layer : *this) {
        if (layer->fMaster == aLayer) {
            return layer;
        }
    }
    return nullptr;
}

TVarAnchorLayerPrimary* TVarAnchorLayers::DefaultMaster() const {
    for (TVarAnchorLayerPrimary* layer : *this) {
        if (layer->fMaster != nullptr && layer->fMaster->IsDefault()) {
            return layer;
        }
    }
    return Count() > 0 ? Items(0) : nullptr;
}

TVarAnchorLayerPrimary* TVarAnchorLayers::ForceMaster(TFontMaster* aMaster, bool aInterpolate) {
    if (TVarAnchorLayerPrimary* found = FindByLayer(aMaster)) {
        return found;
    }
    auto layer = std::make_unique<TVarAnchorLayerPrimary>(aMaster);
    if (aInterpolate && Count() > 0) {
        // Taken while the new layer is still outside the list, so the values come from the other
        // masters alone.
        const std::unique_ptr<TVarAnchorLayerInstance> instance = InstanceNeededEx(aMaster);
        layer->Anchors()->Assign(*instance->Anchors());
    }
    // The pointer is fetched before the move empties the unique_ptr. The list owns the layer from
    // then on, and the result is valid until that layer is deleted.
    TVarAnchorLayerPrimary* result = layer.get();
    Add(std::move(layer));
    return result;
}

TVarAnchorLayerPrimary* TVarAnchorLayers::ForceMasterByIndex(int32_t aIndex) {
    TFontMasters* masters = FontMasters();
    if (masters == nullptr) {
        // Without a master list no index is valid, so this reports the same kind of range error as
        // an empty list would.
        RaiseListIndexError(aIndex, 0);
    }
    return ForceMaster(masters->Items(aIndex), false);
}

// Accepts whichever master it is given and does not check that it is the default one. The anchors
// are generated directly into the new layer, without a temporary instance to copy from.
void TVarAnchorLayers::ForceDefault(TFontMaster* aMaster) {
    if (FindByLayer(aMaster) != nullptr) {
        return;
    }
    auto layer = std::make_unique<TVarAnchorLayerPrimary>(aMaster);
    PreparedInterpolator(*this)->Generate(*layer);
    Add(std::move(layer));
}

void TVarAnchorLayers::ForceIntersections() {
    TFontMasters* masters = FontMasters();
    if (masters == nullptr) {
        return;
    }
    // Prepared once, before the first Add. With layers for two of four masters, both missing ones
    // are computed from the same two, whatever the order of the masters.
    const std::unique_ptr<TAnchorLayerInterpolator> interpolator = PreparedInterpolator(*this);
    for (TFontMaster* master : *masters) {
        if (FindByLayer(master) != nullptr) {
            continue;
        }
        auto layer = std::make_unique<TVarAnchorLayerPrimary>(master);
        interpolator->Generate(*layer);
        Add(std::move(layer));
    }
}

TVarAnchorLayerPrimary* TVarAnchorLayers::Reinterpolate(TFontMaster* aFontMaster) {
    TVarAnchorLayerPrimary* layer = FindByLayer(aFontMaster);
    if (layer == nullptr) {
        auto created = std::make_unique<TVarAnchorLayerPrimary>(aFontMaster);
        // Interpolated before Add, as in ForceMaster, so the new layer is not a source for itself.
        const std::unique_ptr<TVarAnchorLayerInstance> instance = InstanceNeededEx(aFontMaster);
        created->Anchors()->Assign(*instance->Anchors());
        layer = created.get();
        Add(std::move(created));
        return layer;
    }
    // The layer is passed over while the others rebuild it, and takes part again afterwards whatever
    // happens on the way.
    struct TIgnoreGuard {
        TVarAnchorLayerPrimary* fLayer;
        ~TIgnoreGuard() { fLayer->fIgnore = false; }
    } guard{layer};
    layer->fIgnore = true;
    const std::unique_ptr<TVarAnchorLayerInstance> instance = InstanceNeededEx(aFontMaster);
    if (instance->OwnsLayer()) {
        layer->Anchors()->Assign(*instance->Anchors());
    }
    return layer;
}

std::unique_ptr<TVarAnchorLayerInstance> TVarAnchorLayers::InstanceNeededEx(TBaseLayer* aLayer) const {
    return std::make_unique<TVarAnchorLayerInstance>(*this, aLayer);
}

void TVarAnchorLayers::DeleteMaster(TFontMaster* aFontMaster) {
    // Runs backwards because Delete moves the later layers down by one; a forward loop would step
    // over the layer after each deleted one.
    for (int32_t i = Count() - 1; i >= 0; --i) {
        if (Items(i)->fMaster == aFontMaster) {
            Delete(i);
        }
    }
}

void TVarAnchorLayers::DeleteVarLayers() {
    for (int32_t i = Count() - 1; i >= 0; --i) {
        // A layer without a master counts as a variation layer and is removed too.
        if (Items(i)->fMaster == nullptr || !Items(i)->fMaster->IsDefault()) {
            Delete(i);
        }
    }
}

void TVarAnchorLayers::Compact() {
    for (int32_t i = Count() - 1; i >= 0; --i) {
        TOTGPOSAnchorList* anchors = Items(i)->Anchors();
        anchors->Compact();
        if (anchors->Count() == 0) {
            Delete(i);
        }
    }
}

bool TVarAnchorLayers::ContainsAnchor(int32_t aComponentIndex) const {
    for (const TVarAnchorLayerPrimary* layer : *this) {
        if (layer->Anchors()->ValidAnchor(aComponentIndex)) {
            return true;
        }
    }
    return false;
}

// Counts slots, not valid anchors: a layer with an empty slot 0 and an anchor in slot 1 gives 2. A
// set without layers gives 0.
int32_t TVarAnchorLayers::MaxComponents() const {
    int32_t result = 0;
    for (const TVarAnchorLayerPrimary* layer : *this) {
        result = std::max(result, layer->Anchors()->Count());
    }
    return result;
}

// Layers without a valid anchor in this slot are passed over. With x at 120 in two layers and no
// anchor in a third, the result is True and 120; with 120 and 130 it is False and aValue is left
// at 120, so the value means something only on True.
bool TVarAnchorLayers::SameCoordinate(int32_t aComponentIndex, int32_t& aValue, bool aX) const {
    aValue = 0;
    int32_t count = 0;
    for (const TVarAnchorLayerPrimary* layer : *this) {
        TOTGPOSAnchor* anchor = nullptr;
        if (!layer->Anchors()->ValidAnchor(aComponentIndex, anchor)) {
            continue;
        }
        const int32_t value = aX ? anchor->fXCoord : anchor->fYCoord;
        if (count == 0) {
            aValue = value;
        } else if (value != aValue) {
            return false;
        }
        ++count;
    }
    // When no layer has an anchor in the slot there is no common value, so the answer is False and
    // aValue stays 0.
    return count > 0;
}

bool TVarAnchorLayers::SameX(int32_t aComponentIndex, int32_t& aValue) const {
    return SameCoordinate(aComponentIndex, aValue, true);
}

bool TVarAnchorLayers::SameY(int32_t aComponentIndex, int32_t& aValue) const {
    return SameCoordinate(aComponentIndex, aValue, false);
}

bool TVarAnchorLayers::SameEx(const TVarAnchorLayers& aOther) const {
    if (Count() != aOther.Count()) {
        return false;
    }
    for (int32_t i = 0; i < Count(); ++i) {
        // Layers are paired by position, so two sets with the same layers created in a different
        // order can compare as different.
        if (!Items(i)->Anchors()->Matches(*aOther.Items(i)->Anchors())) {
            return false;
        }
    }
    return true;
}

bool TVarAnchorLayers::MatchesComponent(const TVarAnchorLayers& aOther, int32_t aComponentIndex) const {
    // A set with no slots or with more than one cannot stand for a single component, so it does
    // not match even if its first slot agrees.
    if (MaxComponents() != 1 || !aOther.ContainsAnchor(aComponentIndex)) {
        return false;
    }
    auto slotOf = [](const TVarAnchorLayers& aLayers, TFontMaster* aMaster, int32_t aIndex) {
        TOTGPOSAnchor* anchor = nullptr;
        if (TVarAnchorLayerPrimary* layer = aLayers.FindByLayer(aMaster)) {
            layer->Anchors()->ValidAnchor(aIndex, anchor);
        }
        return anchor;
    };
    auto agrees = [&](TFontMaster* aMaster) {
        const TOTGPOSAnchor* a = slotOf(*this, aMaster, 0);
        const TOTGPOSAnchor* b = slotOf(aOther, aMaster, aComponentIndex);
        // Absent on both sides counts as agreement, absent on one side as a difference.
        return (a == nullptr && b == nullptr) || (a != nullptr && b != nullptr && a->Matches(b));
    };
    // Both lists are walked because either may have a master the other lacks. If this set has a
    // layer for A only and aOther has anchors for A and B, the first pass succeeds and the second
    // finds the difference at B. Masters in both are simply compared twice.
    for (const TVarAnchorLayers* layers : {this, &aOther}) {
        for (const TVarAnchorLayerPrimary* layer : *layers) {
            if (!agrees(layer->fMaster)) {
                return false;
            }
        }
    }
    return true;
}

void TVarAnchorLayers::Assign(const TVarAnchorLayers& aSource) {
    // Clear would otherwise empty the source before it is copied.
    if (&aSource == this) {
        return;
    }
    Clear();
    for (const TVarAnchorLayerPrimary* source : aSource) {
        // The index selects the master at the same position in this set's font, which lets the
        // source belong to another font. Each source layer must have a master, since fMaster is
        // dereferenced.
        ForceMasterByIndex(source->fMaster->fItemIndex)->Anchors()->Assign(*source->Anchors());
    }
}

void TVarAnchorLayers::AssignToComponent(const TVarAnchorLayers& aSource, int32_t aComponentIndex) {
    // Component 0 starts a new anchor, so a ligature is put together from component 0 upwards;
    // assigning 0 later would discard the components already placed.
    if (aComponentIndex == 0) {
        Clear();
    }
    for (const TVarAnchorLayerPrimary* source : aSource) {
        if (source->Anchors()->Count() == 0) {
            continue;
        }
        TVarAnchorLayerPrimary* layer = ForceMasterByIndex(source->fMaster->fItemIndex);
        // Only slot 0 of the source is read, so the source is treated as a single-component
        // anchor. ForceAnchor makes the slot when the layer has none at that index.
        layer->Anchors()->ForceAnchor(aComponentIndex)->Assign(*source->Anchors()->Items(0));
    }
}

void TVarAnchorLayers::CollectMasters(TFontMasterReferenceList& aFontMasters) const {
    for (const TVarAnchorLayerPrimary* layer : *this) {
        aFontMasters.AddUnique(layer->fMaster);
    }
}

TDeleteRange TVarAnchorLayers::ContainsMasterMarkedForDeletion() const {
    int32_t marked = 0;
    for (const TVarAnchorLayerPrimary* layer : *this) {
        if (layer->fMaster != nullptr && layer->fMaster->MarkedForDeletion()) {
            ++marked;
        }
    }
    // Tested before the drSome case, so an empty list gives drAll because 0 equals 0. Of three
    // layers, one marked gives drSome and three give drAll. A layer without a master is never
    // marked, so it keeps a set from reaching drAll.
    if (marked == Count()) {
        return TDeleteRange::drAll;
    }
    return marked > 0 ? TDeleteRange::drSome : TDeleteRange::drNone;
}

void TVarAnchorLayers::LockAnchors(bool aLock) {
    for (TVarAnchorLayerPrimary* layer : *this) {
        layer->Anchors()->LockAnchors(aLock);
    }
}

void TVarAnchorLayers::ReferenceAnchor(int32_t aComponentIndex) {
    for (TVarAnchorLayerPrimary* layer : *this) {
        layer->Anchors()->ReferenceAnchor(aComponentIndex);
    }
}

void TVarAnchorLayers::RemoveInheritedAnchors() {
    for (TVarAnchorLayerPrimary* layer : *this) {
        layer->Anchors()->RemoveInheritedAnchors();
    }
}

void TVarAnchorLayers::ClearInternalFlags() {
    for (TVarAnchorLayerPrimary* layer : *this) {
        layer->Anchors()->ClearInternalFlags();
    }
}

void TVarAnchorLayers::ClearReferences() {
    for (TVarAnchorLayerPrimary* layer : *this) {
        layer->Anchors()->ClearReferences();
    }
}

void TVarAnchorLayers::LoadFromStreamQM14(TStream& aStream) {
    Clear();
    const int32_t count = ReadAnchorRecordCount(aStream, kProjectLayerBytes, u"anchor layers");
    for (int32_t i = 0; i < count; ++i) {
        const int32_t masterIndex = StreamReadInteger(aStream);
        // Two records with the same master index end in one layer, so the set can hold fewer
        // layers than the count read. An index outside the font's masters raises and leaves the
        // layers read so far in the set.
        ForceMasterByIndex(masterIndex)->Anchors()->LoadFromStreamQM14(aStream);
    }
}

void TVarAnchorLayers::SaveToProjectStream(TStream& aStream) const {
    StreamWriteInteger(aStream, Count());
    for (const TVarAnchorLayerPrimary* layer : *this) {
        // Written as an index because a pointer means nothing in a file; the font must have its
        // masters in the same order when the set is loaded. Field order has to stay in step with
        // LoadFromStreamQM14.
        StreamWriteInteger(aStream, layer->fMaster->fItemIndex);
        layer->Anchors()->SaveToStreamQM14(aStream);
    }
}

} // namespace qm
