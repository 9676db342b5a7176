/*
 * Holds the lookup, subtable and layer under edit, and gathers in a set the changes the window has
 * still to show. SetLookup picks the lookup's first subtable through Invalidate; the other setters
 * take the subtable as given. Each of these paths ends in the virtual Init, so a derived class
 * chooses its current item there, after the pointers are in place. The layer and selection
 * operations are empty here and get their work from overrides.
 */
#include "ui/designer/activedata/active_data.h"

#include "layout/model/feature_set_lookup.h"
#include "layout/model/glyph_class.h"
#include "layout/model/lookup_subtable.h"
#include "variation/base_layers.h"
#include "variation/layer_instances.h"

#include <algorithm>

namespace qm {

int16_t ClampToInt16(int32_t aValue) {
    // Clamps before the cast, which would otherwise wrap: 40000 becomes 32767 here, where a bare
    // cast would give -25536.
    return static_cast<int16_t>(std::clamp<int32_t>(aValue, INT16_MIN, INT16_MAX));
}

TGlyphContainer* PrimaryGlyphOf(const TGlyphClass* aClass) {
    TGlyphContainer* glyph = nullptr;
    if (aClass == nullptr || !aClass->TryGetPrimaryGlyph(glyph)) {
        return nullptr;
    }
    return glyph;
}

// The instance is made even without a layer, so CurrentLayer and UpdateTuple can use it unchecked.
TActiveData::TActiveData(TBaseLayer* aLayer) : fBaseLayerInstance(std::make_unique<TBaseLayerInstance>()) {
    if (aLayer != nullptr) {
        fBaseLayerInstance->SetLayer(aLayer);
    }
}

TActiveData::~TActiveData() = default;

uint16_t TActiveData::Flags() const {
    return fLookup != nullptr ? fLookup->Flags() : 0;
}

bool TActiveData::IsRightToLeft() const {
    return (Flags() & lfRightToLeft) != 0;
}

void TActiveData::SetFlags(uint32_t aValue) {
    // Masked before the comparison, so 0x10001 counts as 1 and is no change for a lookup whose
    // flags are 1.
    const auto flags = static_cast<uint16_t>(aValue & 0xFFFFu);
    if (fLookup == nullptr || flags == fLookup->Flags()) {
        return;
    }
    AddChange(TCommonDataChange::cdcRepaintEditArea);
    AddChange(TCommonDataChange::cdcFlags);
    fLookup->SetFlags(flags);
}

TGlyphClass* TActiveData::FilterClass() const {
    return fLookup != nullptr ? fLookup->FilterClass() : nullptr;
}

void TActiveData::SetFilterClass(TGlyphClass* aValue) {
    if (fLookup == nullptr || aValue == fLookup->FilterClass()) {
        return;
    }
    AddChange(TCommonDataChange::cdcFilterClass);
    fLookup->SetFilterClass(aValue);
}

TBaseLayer* TActiveData::CurrentLayer() const {
    return fBaseLayerInstance->Layer();
}

bool TActiveData::CurrentLayerIsMaster() const {
    TBaseLayer* layer = CurrentLayer();
    return layer != nullptr && layer->IsMaster();
}

void TActiveData::ClearChanges() {
    fRequiredUpdatesUI = {};
}

void TActiveData::Init() {
    AddChange(TCommonDataChange::cdcRepaintEditArea);
    AddChange(TCommonDataChange::cdcInvalidateTree);
    AddChange(TCommonDataChange::cdcFlags);
    AddChange(TCommonDataChange::cdcRebuildFilterClass);
}

void TActiveData::UpdateTuple(TBaseLayer* aLayer) {
    fBaseLayerInstance->SetLayer(aLayer);
}

void TActiveData::AddLayer(TFontMaster* /*aMaster*/) {}

void TActiveData::DeleteLayer(TFontMaster* /*aMaster*/) {}

std::u16string TActiveData::SelectionToPreviewText() {
    return {};
}

void TActiveData::SelectionDelete() {}

void TActiveData::SetLookup(TAbstractFeatureSetLookup* aLookup) {
    fLookup = aLookup;
    Invalidate();
}

void TActiveData::Invalidate() {
    AddChange(TCommonDataChange::cdcRebuildSubTableList);
    // Cleared first, so that a null lookup or one without subtables does not leave the previous
    // lookup's subtable current.
    fLookupSub = nullptr;
    if (fLookup != nullptr && fLookup->SubTables().Count() > 0) {
        fLookupSub = fLookup->SubTables().Items(0);
    }
    // Runs the derived class's Init, which reads fLookupSub, so this has to come last.
    Init();
}

void TActiveData::SetLookupSub(TAbstractFeatureSetLookupSub* aLookupSub) {
    fLookupSub = aLookupSub;
    Init();
}

void TActiveData::SetSubTable(TAbstractFeatureSetLookup* aLookup, TAbstractFeatureSetLookupSub* aLookupSub) {
    fLookup = aLookup;
    fLookupSub = aLookupSub;
    Init();
}

void TActiveData::ClearLookupSub() {
    if (fLookupSub != nullptr) {
        fLookupSub->Clear();
    }
    Init();
}

} // namespace qm
