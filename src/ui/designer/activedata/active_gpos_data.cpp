/*
 * Edits the items of a single or pair adjustment subtable: one item is current, and layer
 * instances give access to its glyph outlines and its values at the layer shown. Choosing an item,
 * a glyph or another layer rebuilds the instances and then copies the values for a later reset.
 * Edits clamp to 16 bits, write through the instance and record a change flag only when something
 * differs. Pairs are stored as first and second, while the window speaks of left and right; the
 * lookup's right-to-left flag maps one to the other at each call. Instances are dropped before the
 * item they read is deleted.
 */
#include "ui/designer/activedata/active_gpos_data.h"

#include "fontcontainer/glyph_container.h"
#include "layout/lookups/gpos/gpos_lookups.h"
#include "layout/lookups/gpos/gpos_pair.h"
#include "layout/lookups/gpos/gpos_single.h"
#include "layout/model/feature_set_lookup.h"
#include "layout/model/glyph_class.h"
#include "layout/model/gpos_values.h"
#include "outline/glyph_layers.h"
#include "outline/outline_data.h"
#include "variation/base_layers.h"

#include <algorithm>

namespace qm {

namespace {

// Compares with numbers already clamped, so typing 40000 over a stored 32767 is no change and
// raises no flag.
bool SameAs16Bit(const TOTGPOSValue& aValue, int16_t aXAdvance, int16_t aYAdvance, int16_t aXPlacement,
                 int16_t aYPlacement) {
    return aValue.fXAdvance == aXAdvance && aValue.fYAdvance == aYAdvance &&
           aValue.fXPlacement == aXPlacement && aValue.fYPlacement == aYPlacement;
}

// Sets these four fields and leaves whatever else the value holds alone.
void WriteValue(TOTGPOSValue& aValue, int16_t aXAdvance, int16_t aYAdvance, int16_t aXPlacement,
                int16_t aYPlacement) {
    aValue.fXAdvance = aXAdvance;
    aValue.fYAdvance = aYAdvance;
    aValue.fXPlacement = aXPlacement;
    aValue.fYPlacement = aYPlacement;
}

// Null without an instance or without a layer in it; the callers take null as "nothing to edit"
// and return.
TOTGPOSValue* ValueOf(const std::unique_ptr<TGPOSLayerInstance>& aInstance) {
    return aInstance != nullptr && aInstance->Layer() != nullptr ? aInstance->Layer()->Value() : nullptr;
}

TGlyphLayerNew* LayerOf(const std::unique_ptr<TLayerInstance>& aInstance) {
    return aInstance != nullptr ? aInstance->Layer() : nullptr;
}

// The neighbour left where the item at aIndex went: the next one, or the new last one.
template <class TItem, class TItems> TItem* NeighbourAt(TItems& aItems, int32_t aIndex) {
    // After deleting index 2 of three items, two are left and min(2, 1) gives the new last one;
    // after deleting index 0, the item that moved up to 0 is taken. An empty list has no neighbour
    // and gives null.
    if (aItems.Count() == 0) {
        return nullptr;
    }
    return aItems.Items(std::min(aIndex, aItems.Count() - 1));
}

} // namespace

// ---------------------------------------------------------------------------------------------------------
// Single adjustment

TActiveGPOSSingleData::TActiveGPOSSingleData(TBaseLayer* aLayer)
    : TActiveData(aLayer), fReset(std::make_unique<TOTGPOSValue>()) {}

TActiveGPOSSingleData::~TActiveGPOSSingleData() = default;

// Null also when the current subtable is of another kind, so the operations below do nothing on it
// instead of misreading its items.
TGPOSSingleLookupSub* TActiveGPOSSingleData::SubTable() const {
    return fLookup != nullptr ? dynamic_cast<TGPOSSingleLookupSub*>(fLookupSub) : nullptr;
}

TGlyphClass* TActiveGPOSSingleData::GlyphClass() const {
    return fSingle != nullptr ? fSingle->GlyphClass() : nullptr;
}

TGlyphLayerNew* TActiveGPOSSingleData::Layer() const {
    return LayerOf(fLayerInstance);
}

// A layer the instance does not own is one of the item's own value layers; an owned one is a copy
// made for a location between masters.
bool TActiveGPOSSingleData::IsMaster() const {
    return fGPOSLayerInstance != nullptr && fGPOSLayerInstance->Layer() != nullptr &&
           !fGPOSLayerInstance->fOwnsLayer;
}

TOTGPOSValue* TActiveGPOSSingleData::Value() const {
    return ValueOf(fGPOSLayerInstance);
}

// Leaves no current item, without touching the subtable. As fSingle becomes null, a following
// SetSingle does its full work even for the item that was current before. The glyph flag is raised
// only if a glyph was shown.
void TActiveGPOSSingleData::Forget() {
    fGPOSLayerInstance.reset();
    fLayerInstance.reset();
    fSingle = nullptr;
    if (fGlyph != nullptr) {
        AddChange(TSingleDataChange::sdcGlyph);
        fGlyph = nullptr;
    }
}

void TActiveGPOSSingleData::SetSingle(TGPOSSingle* aSingle) {
    if (aSingle == fSingle) {
        return;
    }
    AddChange(TSingleDataChange::sdcRebuildSingleCombo);
    // Set before the glyph is handled, because UpdateLayerInstances takes the value layers from
    // fSingle.
    fSingle = aSingle;
    TGlyphContainer* glyph = aSingle != nullptr ? PrimaryGlyphOf(aSingle->GlyphClass()) : nullptr;
    if (glyph == fGlyph) {
        // Another item of the same glyph: its own values, and their reset copy.
        UpdateLayerInstances();
        UpdateResetValue();
        return;
    }
    SetGlyph(glyph);
}

// Changes the glyph shown and not the item's class. The instances come first and the reset copy
// second, since the copy is read through the new value instance.
void TActiveGPOSSingleData::SetGlyph(TGlyphContainer* aGlyph) {
    if (aGlyph == fGlyph) {
        return;
    }
    AddChange(TSingleDataChange::sdcGlyph);
    fGlyph = aGlyph;
    UpdateLayerInstances();
    UpdateResetValue();
}

// Both instances are dropped before any check, so a missing glyph or item leaves none behind that
// belongs to the previous one.
void TActiveGPOSSingleData::UpdateLayerInstances() {
    fGPOSLayerInstance.reset();
    fLayerInstance.reset();
    if (fGlyph == nullptr || fSingle == nullptr) {
        return;
    }
    fLayerInstance = fGlyph->Layers()->InstanceNeededEx(CurrentLayer());
    // An item without value layers gets no value instance: Value is then null, and SetValueCoord
    // and ResetValues change nothing.
    if (fSingle->Layers().Count() > 0) {
        fGPOSLayerInstance = fSingle->Layers().InstanceNeededEx(CurrentLayer());
    }
}

// Without a value the old copy stays; it cannot be applied meanwhile, as ResetValues needs a value
// too.
void TActiveGPOSSingleData::UpdateResetValue() {
    if (TOTGPOSValue* value = Value()) {
        fReset->Assign(*value);
    }
}

// Takes all four numbers at once, so a caller changing one of them passes the other three as they
// are. The reset copy is not renewed here: after edits from 10 to 20 and then to 30, ResetValues
// goes back to 10.
void TActiveGPOSSingleData::SetValueCoord(int32_t aXAdvance, int32_t aYAdvance, int32_t aXPlacement,
                                          int32_t aYPlacement) {
    TOTGPOSValue* value = Value();
    if (value == nullptr) {
        return;
    }
    const int16_t xAdvance = ClampToInt16(aXAdvance);
    const int16_t yAdvance = ClampToInt16(aYAdvance);
    const int16_t xPlacement = ClampToInt16(aXPlacement);
    const int16_t yPlacement = ClampToInt16(aYPlacement);
    if (SameAs16Bit(*value, xAdvance, yAdvance, xPlacement, yPlacement)) {
        return;
    }
    WriteValue(*value, xAdvance, yAdvance, xPlacement, yPlacement);
    AddChange(TSingleDataChange::sdcValue);
}

void TActiveGPOSSingleData::ResetValues() {
    if (TOTGPOSValue* value = Value()) {
        AddChange(TSingleDataChange::sdcValue);
        value->Assign(*fReset);
    }
}

void TActiveGPOSSingleData::AddSingle(std::unique_ptr<TGPOSSingle> aSingle) {
    TGPOSSingleLookupSub* sub = SubTable();
    if (sub == nullptr || aSingle == nullptr) {
        return;
    }
    // The pointer is taken before the move, which empties aSingle; the item is selected by pointer
    // because sorting may put it at any index.
    TGPOSSingle* single = aSingle.get();
    sub->Items().Add(std::move(aSingle));
    sub->SortItems();
    SetSingle(single);
    AddChange(TSingleDataChange::sdcRebuildSingleListBox);
    AddChange(TCommonDataChange::cdcInvalidateTree);
    AddChange(TCommonDataChange::cdcRepaintEditArea);
}

void TActiveGPOSSingleData::DeleteSingle() {
    TGPOSSingleLookupSub* sub = SubTable();
    if (sub == nullptr || fSingle == nullptr) {
        return;
    }
    // Looked up before Forget, which sets fSingle to null.
    const int32_t index = sub->Items().IndexOf(fSingle);
    if (index < 0) {
        return;
    }
    // The selection does not own its items, so an entry left here would point at a deleted one.
    fSelection.Remove(fSingle);
    // The instances read the item's layers: they go before the item does.
    Forget();
    sub->Items().Delete(index);
    // With the list now empty this passes null, which equals the fSingle that Forget left, so
    // nothing is current.
    SetSingle(NeighbourAt<TGPOSSingle>(sub->Items(), index));
    AddChange(TSingleDataChange::sdcRebuildSingleListBox);
    AddChange(TCommonDataChange::cdcInvalidateTree);
}

// The list and combo are flagged even when the base finds the flags unchanged.
void TActiveGPOSSingleData::SetFlags(uint32_t aValue) {
    TActiveData::SetFlags(aValue);
    AddChange(TSingleDataChange::sdcRebuildSingleListBox);
    AddChange(TSingleDataChange::sdcRebuildSingleCombo);
}

void TActiveGPOSSingleData::ClearChanges() {
    // Both sets go together: the base empties the common changes, the next line those of this
    // page.
    TActiveData::ClearChanges();
    fRequiredAdditionalUpdatesUI = {};
}

void TActiveGPOSSingleData::Init() {
    TActiveData::Init();
    AddChange(TSingleDataChange::sdcRebuildSingleListBox);
    AddChange(TSingleDataChange::sdcRebuildSingleCombo);
    AddChange(TSingleDataChange::sdcValue);
    // Comes before the new choice, so that the first item is set up afresh even if it was already
    // current, for instance after its lookup was chosen again.
    Forget();
    TGPOSSingleLookupSub* sub = SubTable();
    if (sub != nullptr && sub->Items().Count() > 0) {
        SetSingle(sub->Items().Items(0));
    }
}

void TActiveGPOSSingleData::UpdateTuple(TBaseLayer* aLayer) {
    // The base goes first, because UpdateLayerInstances reads the layer through CurrentLayer.
    TActiveData::UpdateTuple(aLayer);
    UpdateLayerInstances();
    UpdateResetValue();
}

void TActiveGPOSSingleData::AddLayer(TFontMaster* aMaster) {
    AddChange(TSingleDataChange::sdcValue);
    if (fSingle != nullptr && aMaster != nullptr) {
        fSingle->Layers().ForceMaster(aMaster, true);
    }
    UpdateLayerInstances();
}

void TActiveGPOSSingleData::DeleteLayer(TFontMaster* aMaster) {
    AddChange(TSingleDataChange::sdcValue);
    // The instance may be the very layer that goes.
    fGPOSLayerInstance.reset();
    if (fSingle != nullptr && aMaster != nullptr) {
        // If this was the last value layer, UpdateLayerInstances makes no value instance and Value
        // is null until a layer is added.
        fSingle->Layers().DeleteMaster(aMaster);
    }
    UpdateLayerInstances();
}

// A glyph named A gives "/A"; without a current glyph the text is empty.
std::u16string TActiveGPOSSingleData::SelectionToPreviewText() {
    return fGlyph != nullptr ? u"/" + fGlyph->Name() : std::u16string();
}

void TActiveGPOSSingleData::SelectionDelete() {
    TGPOSSingleLookupSub* sub = SubTable();
    if (sub == nullptr) {
        return;
    }
    // The current item may be among those deleted, so its instances go first. No neighbour is
    // chosen afterwards: the page is left without a current item.
    Forget();
    for (int32_t i = 0; i < fSelection.Count(); ++i) {
        auto* single = dynamic_cast<TGPOSSingle*>(fSelection.Items(i));
        // The index is looked up for each item, as every deletion shifts those behind it. Entries
        // of another kind or from another subtable give -1 and are skipped.
        const int32_t index = single != nullptr ? sub->Items().IndexOf(single) : -1;
        if (index >= 0) {
            sub->Items().Delete(index);
        }
    }
    fSelection.Clear();
    AddChange(TSingleDataChange::sdcRebuildSingleListBox);
    AddChange(TCommonDataChange::cdcInvalidateTree);
}

// ---------------------------------------------------------------------------------------------------------
// Pair adjustment

TActiveGPOSPairData::TActiveGPOSPairData(TBaseLayer* aLayer)
    : TActiveData(aLayer), fResetFirst(std::make_unique<TOTGPOSValue>()),
      fResetSecond(std::make_unique<TOTGPOSValue>()) {}

TActiveGPOSPairData::~TActiveGPOSPairData() = default;

TGPOSPairLookupSub* TActiveGPOSPairData::SubTable() const {
    return fLookup != nullptr ? dynamic_cast<TGPOSPairLookupSub*>(fLookupSub) : nullptr;
}

// In a right-to-left lookup the first glyph of a pair stands on the right, so the left group is
// the second class.
TGlyphClass* TActiveGPOSPairData::GroupLeft() const {
    if (fPair == nullptr) {
        return nullptr;
    }
    return IsRightToLeft() ? fPair->ClassSecond() : fPair->ClassFirst();
}

TGlyphClass* TActiveGPOSPairData::GroupRight() const {
    if (fPair == nullptr) {
        return nullptr;
    }
    return IsRightToLeft() ? fPair->ClassFirst() : fPair->ClassSecond();
}

TGlyphLayerNew* TActiveGPOSPairData::LayerLeft() const {
    // The conditional picks one of two members by reference, so no unique_ptr is copied or moved.
    return LayerOf(IsRightToLeft() ? fLayerInstanceSecond : fLayerInstanceFirst);
}

TGlyphLayerNew* TActiveGPOSPairData::LayerRight() const {
    return LayerOf(IsRightToLeft() ? fLayerInstanceFirst : fLayerInstanceSecond);
}

TOTGPOSValue* TActiveGPOSPairData::ValueFirst() const {
    return ValueOf(fGPOSLayerInstanceFirst);
}

TOTGPOSValue* TActiveGPOSPairData::ValueSecond() const {
    return ValueOf(fGPOSLayerInstanceSecond);
}

// For a pair with -50 on its first side, this returns that value left to right, while ValueRight
// returns it right to left.
TOTGPOSValue* TActiveGPOSPairData::ValueLeft() const {
    return IsRightToLeft() ? ValueSecond() : ValueFirst();
}

TOTGPOSValue* TActiveGPOSPairData::ValueRight() const {
    return IsRightToLeft() ? ValueFirst() : ValueSecond();
}

// Drops the instances of both sides before the pair. If either glyph was set both sides are
// flagged, since the glyphs are shown together.
void TActiveGPOSPairData::Forget() {
    fGPOSLayerInstanceFirst.reset();
    fGPOSLayerInstanceSecond.reset();
    fLayerInstanceFirst.reset();
    fLayerInstanceSecond.reset();
    fPair = nullptr;
    if (fGlyphFirst != nullptr || fGlyphSecond != nullptr) {
        AddChange(TPairDataChange::pdcGlyphLeft);
        AddChange(TPairDataChange::pdcGlyphRight);
        fGlyphFirst = nullptr;
        fGlyphSecond = nullptr;
    }
}

void TActiveGPOSPairData::SetPair(TGPOSPair* aPair) {
    if (aPair == fPair) {
        return;
    }
    AddChange(TPairDataChange::pdcRebuildPairCombos);
    fPair = aPair;
    TGlyphContainer* first = aPair != nullptr ? PrimaryGlyphOf(aPair->ClassFirst()) : nullptr;
    TGlyphContainer* second = aPair != nullptr ? PrimaryGlyphOf(aPair->ClassSecond()) : nullptr;
    // A pair is shown with both glyphs or none: if one class is empty or missing, the other side's
    // glyph is dropped as well, and no instances are made.
    if (first == nullptr || second == nullptr) {
        first = nullptr;
        second = nullptr;
    }
    if (first == fGlyphFirst && second == fGlyphSecond) {
        // Another pair of the same glyphs: its own values, and their reset copies.
        UpdateLayerInstancesFirst();
        UpdateLayerInstancesSecond();
        UpdateResetValues();
        InvalidateIsBasic();
        return;
    }
    SetGlyphs(first, second);
}

void TActiveGPOSPairData::SetGlyphs(TGlyphContainer* aGlyphFirst, TGlyphContainer* aGlyphSecond) {
    if (aGlyphFirst == fGlyphFirst && aGlyphSecond == fGlyphSecond) {
        return;
    }
    AddChange(TPairDataChange::pdcGlyphLeft);
    AddChange(TPairDataChange::pdcGlyphRight);
    // Both glyphs are set before either side is updated, as UpdateLayerInstances makes nothing
    // while one of them is null.
    fGlyphFirst = aGlyphFirst;
    fGlyphSecond = aGlyphSecond;
    UpdateLayerInstancesFirst();
    UpdateLayerInstancesSecond();
    UpdateResetValues();
    InvalidateIsBasic();
}

// Replaces the glyph of one side only, with the pair and its classes kept. The screen side is
// turned into first or second here: left is first, or second in a right-to-left lookup.
void TActiveGPOSPairData::SetGlyphLeft(TGlyphContainer* aGlyph) {
    if (aGlyph == GlyphLeft()) {
        return;
    }
    AddChange(TPairDataChange::pdcGlyphLeft);
    const bool first = !IsRightToLeft();
    (first ? fGlyphFirst : fGlyphSecond) = aGlyph;
    UpdateLayerInstances(first);
    UpdateResetValues();
}

void TActiveGPOSPairData::SetGlyphRight(TGlyphContainer* aGlyph) {
    if (aGlyph == GlyphRight()) {
        return;
    }
    AddChange(TPairDataChange::pdcGlyphRight);
    // The mirror of the left side: right is the first glyph only in a right-to-left lookup.
    const bool first = IsRightToLeft();
    (first ? fGlyphFirst : fGlyphSecond) = aGlyph;
    UpdateLayerInstances(first);
    UpdateResetValues();
}

void TActiveGPOSPairData::UpdateLayerInstances(bool aFirst) {
    // References to the members of the side asked for, so the resets and assignments below act on
    // the object's own instances.
    std::unique_ptr<TLayerInstance>& layer = aFirst ? fLayerInstanceFirst : fLayerInstanceSecond;
    std::unique_ptr<TGPOSLayerInstance>& value = aFirst ? fGPOSLayerInstanceFirst : fGPOSLayerInstanceSecond;
    value.reset();
    layer.reset();
    if (fPair == nullptr || fGlyphFirst == nullptr || fGlyphSecond == nullptr) {
        return;
    }
    TGlyphContainer* glyph = aFirst ? fGlyphFirst : fGlyphSecond;
    TGPOSValueLayers& values = aFirst ? *fPair->fLayersFirst : *fPair->fLayersSecond;
    layer = glyph->Layers()->InstanceNeededEx(CurrentLayer());
    // A side without value layers keeps a null value; ForceMaster can give it a layer at the first
    // edit on a master.
    if (values.Count() > 0) {
        value = values.InstanceNeededEx(CurrentLayer());
    }
}

void TActiveGPOSPairData::UpdateLayerInstancesFirst() {
    UpdateLayerInstances(true);
}

void TActiveGPOSPairData::UpdateLayerInstancesSecond() {
    UpdateLayerInstances(false);
}

void TActiveGPOSPairData::UpdateResetValues() {
    TOTGPOSValue* first = ValueFirst();
    TOTGPOSValue* second = ValueSecond();
    // Copies both sides or neither, so the two reset copies come from the same moment.
    if (first != nullptr && second != nullptr) {
        fResetFirst->Assign(*first);
        fResetSecond->Assign(*second);
    }
}

// Answers from a cached result and walks the pairs only when one of the changes below has marked
// it stale.
bool TActiveGPOSPairData::IsBasic() {
    if (fRecalcIsBasic) {
        RecalcIsBasic();
    }
    return fIsBasic;
}

void TActiveGPOSPairData::RecalcIsBasic() {
    // Cleared before the early returns, as each of them leaves a valid answer: true without a
    // subtable or with an empty one, false at the first pair that is not basic.
    fRecalcIsBasic = false;
    fIsBasic = true;
    TGPOSPairLookupSub* sub = SubTable();
    if (sub == nullptr) {
        return;
    }
    const bool rtl = IsRightToLeft();
    for (const TGPOSPair* pair : sub->Items()) {
        if (!pair->IsBasic(rtl)) {
            fIsBasic = false;
            return;
        }
    }
}

// Spares a walk over all pairs after each edit. While all were basic, only the edited pair can
// have changed that, so checking it is enough. Once the answer is false, another pair may be the
// cause, so the full count is left to the next IsBasic call.
void TActiveGPOSPairData::UpdateIsBasic() {
    if (fRecalcIsBasic) {
        return;
    }
    if (fIsBasic) {
        fIsBasic = fPair != nullptr && fPair->IsBasic(IsRightToLeft());
    } else {
        // The edit may have made every pair plain again.
        fRecalcIsBasic = true;
    }
}

// Gives the side a value layer of its own at the current master before an edit, so that the edit
// lands in the pair and not in an interpolated copy. Between masters, or where the layer exists,
// it changes nothing.
void TActiveGPOSPairData::ForceMaster(bool aFirst) {
    if (fPair == nullptr || !CurrentLayerIsMaster()) {
        return;
    }
    TFontMaster* master = CurrentLayer()->AsMaster();
    TGPOSValueLayers& values = aFirst ? *fPair->fLayersFirst : *fPair->fLayersSecond;
    if (values.FindByLayer(master) != nullptr) {
        return;
    }
    // The instance may hold an interpolated copy; it goes before the layers change.
    (aFirst ? fGPOSLayerInstanceFirst : fGPOSLayerInstanceSecond).reset();
    values.ForceMaster(master, true);
    // The instance was dropped above, so it is fetched again, now on the new layer; the reset
    // copies stay as they were.
    UpdateLayerInstances(aFirst);
}

void TActiveGPOSPairData::SetSideCoord(bool aFirst, int32_t aXAdvance, int32_t aYAdvance, int32_t aXPlacement,
                                       int32_t aYPlacement) {
    if (!ValidPair()) {
        return;
    }
    // Comes before the value is read, since it may replace the instance and with it the pointer
    // that ValueFirst or ValueSecond returns.
    ForceMaster(aFirst);
    TOTGPOSValue* value = aFirst ? ValueFirst() : ValueSecond();
    if (value == nullptr) {
        return;
    }
    const int16_t xAdvance = ClampToInt16(aXAdvance);
    const int16_t yAdvance = ClampToInt16(aYAdvance);
    const int16_t xPlacement = ClampToInt16(aXPlacement);
    const int16_t yPlacement = ClampToInt16(aYPlacement);
    if (SameAs16Bit(*value, xAdvance, yAdvance, xPlacement, yPlacement)) {
        return;
    }
    WriteValue(*value, xAdvance, yAdvance, xPlacement, yPlacement);
    // Follows the write, because it asks the pair about its new values.
    UpdateIsBasic();
    // The side is named as it stands on screen now.
    AddChange(aFirst != IsRightToLeft() ? TPairDataChange::pdcValueLeft : TPairDataChange::pdcValueRight);
}

void TActiveGPOSPairData::SetValueLeftCoord(int32_t aXAdvance, int32_t aYAdvance, int32_t aXPlacement,
                                            int32_t aYPlacement) {
    // Left is the first side in a left-to-right lookup, so aFirst is true there and false right to
    // left.
    SetSideCoord(!IsRightToLeft(), aXAdvance, aYAdvance, aXPlacement, aYPlacement);
}

void TActiveGPOSPairData::SetValueRightCoord(int32_t aXAdvance, int32_t aYAdvance, int32_t aXPlacement,
                                             int32_t aYPlacement) {
    SetSideCoord(IsRightToLeft(), aXAdvance, aYAdvance, aXPlacement, aYPlacement);
}

// Goes through the normal edit for each side, so a side already at zero raises no value flag.
void TActiveGPOSPairData::ClearValues() {
    SetValueLeftCoord(0, 0, 0, 0);
    SetValueRightCoord(0, 0, 0, 0);
}

// Puts back what UpdateResetValues last copied, which need not be zero, and only if both sides
// have a value. Both may change at once, so the basic state is counted anew instead of checked for
// one pair.
void TActiveGPOSPairData::ResetValues() {
    TOTGPOSValue* first = ValueFirst();
    TOTGPOSValue* second = ValueSecond();
    if (first == nullptr || second == nullptr) {
        return;
    }
    AddChange(TPairDataChange::pdcValueLeft);
    AddChange(TPairDataChange::pdcValueRight);
    first->Assign(*fResetFirst);
    second->Assign(*fResetSecond);
    InvalidateIsBasic();
}

void TActiveGPOSPairData::AddPair(std::unique_ptr<TGPOSPair> aPair) {
    TGPOSPairLookupSub* sub = SubTable();
    if (sub == nullptr || aPair == nullptr) {
        return;
    }
    TGPOSPair* pair = aPair.get();
    sub->Items().Add(std::move(aPair));
    // Sorting may move the new pair, so it is selected by the pointer taken before the move.
    sub->SortItems();
    SetPair(pair);
    InvalidateIsBasic();
    AddChange(TPairDataChange::pdcRebuildPairListBox);
    AddChange(TCommonDataChange::cdcInvalidateTree);
    AddChange(TCommonDataChange::cdcRepaintEditArea);
}

void TActiveGPOSPairData::DeletePair() {
    TGPOSPairLookupSub* sub = SubTable();
    if (sub == nullptr || fPair == nullptr) {
        return;
    }
    const int32_t index = sub->Items().IndexOf(fPair);
    if (index < 0) {
        return;
    }
    fSelection.Remove(fPair);
    // The instances read the pair's value layers, so they go before Delete destroys it; the index
    // was taken while fPair was still set.
    Forget();
    sub->Items().Delete(index);
    SetPair(NeighbourAt<TGPOSPair>(sub->Items(), index));
    // The deleted pair may have been the only one that was not basic.
    InvalidateIsBasic();
    AddChange(TPairDataChange::pdcRebuildPairListBox);
    AddChange(TCommonDataChange::cdcInvalidateTree);
}

void TActiveGPOSPairData::SetFlags(uint32_t aValue) {
    TActiveData::SetFlags(aValue);
    // The direction may have changed. The instances are kept by first and second, but left and
    // right now name the other ones, and whether a pair is basic depends on the direction too.
    UpdateLayerInstancesFirst();
    UpdateLayerInstancesSecond();
    UpdateResetValues();
    InvalidateIsBasic();
    AddChange(TPairDataChange::pdcRebuildPairListBox);
    AddChange(TPairDataChange::pdcRebuildPairCombos);
}

void TActiveGPOSPairData::ClearChanges() {
    TActiveData::ClearChanges();
    fRequiredAdditionalUpdatesUI = {};
}

void TActiveGPOSPairData::Init() {
    TActiveData::Init();
    AddChange(TPairDataChange::pdcRebuildPairListBox);
    AddChange(TPairDataChange::pdcRebuildPairCombos);
    AddChange(TPairDataChange::pdcValueLeft);
    AddChange(TPairDataChange::pdcValueRight);
    // Makes SetPair see a change even when the first pair was already current, so its instances
    // are built again.
    Forget();
    TGPOSPairLookupSub* sub = SubTable();
    if (sub != nullptr && sub->Items().Count() > 0) {
        SetPair(sub->Items().Items(0));
    }
    InvalidateIsBasic();
}

void TActiveGPOSPairData::UpdateTuple(TBaseLayer* aLayer) {
    // Has to precede the updates, which fetch both sides for the layer set here.
    TActiveData::UpdateTuple(aLayer);
    UpdateLayerInstancesFirst();
    UpdateLayerInstancesSecond();
    UpdateResetValues();
}

void TActiveGPOSPairData::AddLayer(TFontMaster* aMaster) {
    AddChange(TPairDataChange::pdcValueLeft);
    AddChange(TPairDataChange::pdcValueRight);
    // Dropped before the layers change, as either instance may hold an interpolated copy that the
    // new master makes out of date.
    fGPOSLayerInstanceFirst.reset();
    fGPOSLayerInstanceSecond.reset();
    if (fPair != nullptr && aMaster != nullptr) {
        fPair->fLayersFirst->ForceMaster(aMaster, true);
        fPair->fLayersSecond->ForceMaster(aMaster, true);
    }
    UpdateLayerInstancesFirst();
    UpdateLayerInstancesSecond();
}

void TActiveGPOSPairData::DeleteLayer(TFontMaster* aMaster) {
    AddChange(TPairDataChange::pdcValueLeft);
    AddChange(TPairDataChange::pdcValueRight);
    // Either instance may stand on the layer about to be deleted.
    fGPOSLayerInstanceFirst.reset();
    fGPOSLayerInstanceSecond.reset();
    if (fPair != nullptr && aMaster != nullptr) {
        fPair->fLayersFirst->DeleteMaster(aMaster);
        fPair->fLayersSecond->DeleteMaster(aMaster);
    }
    UpdateLayerInstancesFirst();
    UpdateLayerInstancesSecond();
}

// Follows the stored order and not the screen: first A and second V give "/A/V" in either
// direction.
std::u16string TActiveGPOSPairData::SelectionToPreviewText() {
    if (fGlyphFirst == nullptr || fGlyphSecond == nullptr) {
        return {};
    }
    return u"/" + fGlyphFirst->Name() + u"/" + fGlyphSecond->Name();
}

void TActiveGPOSPairData::SelectionDelete() {
    TGPOSPairLookupSub* sub = SubTable();
    if (sub == nullptr) {
        return;
    }
    // The current pair may be in the selection, so its instances are released before any deletion;
    // no pair is current afterwards.
    Forget();
    for (int32_t i = 0; i < fSelection.Count(); ++i) {
        auto* pair = dynamic_cast<TGPOSPair*>(fSelection.Items(i));
        const int32_t index = pair != nullptr ? sub->Items().IndexOf(pair) : -1;
        if (index >= 0) {
            sub->Items().Delete(index);
        }
    }
    // The entries deleted above are dangling pointers by now, so the list is emptied before
    // anything reads it again.
    fSelection.Clear();
    InvalidateIsBasic();
    AddChange(TPairDataChange::pdcRebuildPairListBox);
    AddChange(TCommonDataChange::cdcInvalidateTree);
}

} // namespace qm
