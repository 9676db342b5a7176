#include "outline/glyph_layers.h"

#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontdata/var_tuples.h"
#include "outline/layer_selection.h"
#include "outline/outline_base.h"
#include "outline/outline_data.h"
#include "outline/outline_element_list.h"
#include "outline/outline_issues.h"
#include "outline/outline_metrics.h"
#include "variation/base_layers.h"
#include "variation/font_masters.h"

namespace qm {

TGlyphLayers::TGlyphLayers(TGlyphContainer* aGlyph) : fGlyph(aGlyph) {}

TGlyphLayers::~TGlyphLayers() {
    fInterpolator.reset();
}

// ---- finding layers

TGlyphLayerMaster* TGlyphLayers::FindByMaster(const TFontMaster* aMaster) const {
    for (TGlyphLayerMaster* layer : *this) {
        if (layer->fMaster == aMaster) {
            return layer;
        }
    }
    return nullptr;
}

TGlyphLayerMaster* TGlyphLayers::FindByLayer(const TBaseLayer* aLayer) const {
    if (aLayer == nullptr) {
        return nullptr;
    }
    if (aLayer->IsMaster()) {
        return FindByMaster(aLayer->AsMaster());
    }
    const TVarTuple* tuple = aLayer->Tuple();
    for (TGlyphLayerMaster* layer : *this) {
        const TBaseLayer* base = layer->BaseLayer();
        if (base != nullptr && base->Tuple() != nullptr && base->Tuple()->Equals(tuple)) {
            return layer;
        }
    }
    return nullptr;
}

int32_t TGlyphLayers::IndexByLayer(const TBaseLayer* aLayer) const {
    for (int32_t i = 0; i < Count(); ++i) {
        if (Items(i)->BaseLayer() == aLayer) {
            return i;
        }
    }
    return -1;
}

TGlyphLayerMaster* TGlyphLayers::DefaultMaster() const {
    TGlyphLayerMaster* first = nullptr;
    for (TGlyphLayerMaster* layer : *this) {
        if (layer->fIgnore) {
            continue;
        }
        if (layer->fMaster != nullptr && layer->fMaster->IsDefault()) {
            return layer;
        }
        if (first == nullptr) {
            first = layer;
        }
    }
    return first;
}

TOutlineBase* TGlyphLayers::MainOutline() const {
    const TGlyphLayerMaster* layer = DefaultMaster();
    return layer != nullptr ? layer->Outline() : nullptr;
}

std::unique_ptr<TLayerInstance> TGlyphLayers::InstanceNeededEx(TBaseLayer* aLayer) {
    return std::make_unique<TLayerInstance>(this, aLayer);
}

// ---- adding and removing layers

TGlyphLayerMaster* TGlyphLayers::AddMaster(TFontMaster* aFontMaster) {
    auto layer = std::make_unique<TGlyphLayerMaster>(this, aFontMaster);
    TGlyphLayerMaster* result = layer.get();
    Add(std::move(layer));
    Changed();
    return result;
}

TGlyphLayerMaster* TGlyphLayers::ForceMaster(TFontMaster* aMaster, bool aInterpolate) {
    TGlyphLayerMaster* result = FindByMaster(aMaster);
    if (result == nullptr) {
        auto layer = std::make_unique<TGlyphLayerMaster>(this, aMaster);
        if (aInterpolate && Count() > 0) {
            GenerateLayer(layer.get());
        }
        result = layer.get();
        Add(std::move(layer));
    }
    Changed();
    return result;
}

void TGlyphLayers::ForceIntersections() {
    TFontContainer* font = fGlyph != nullptr ? fGlyph->FontContainer() : nullptr;
    TFontMasters* masters = font != nullptr ? font->FontMasters() : nullptr;
    if (masters != nullptr) {
        for (TFontMaster* master : *masters) {
            if (FindByMaster(master) != nullptr) {
                continue;
            }
            auto layer = std::make_unique<TGlyphLayerMaster>(this, master);
            if (Count() > 0) {
                GenerateLayer(layer.get());
            }
            Add(std::move(layer));
        }
    }
    Changed();
}

TGlyphLayerMaster* TGlyphLayers::Reinterpolate(TFontMaster* aMaster) {
    TGlyphLayerMaster* layer = FindByMaster(aMaster);
    if (layer == nullptr) {
        auto created = std::make_unique<TGlyphLayerMaster>(this, aMaster);
        if (Count() > 0) {
            GenerateLayer(created.get());
        }
        layer = created.get();
        Add(std::move(created));
        Changed();
        return layer;
    }
    // The ignored layer is passed over by DefaultMaster and by the interpolator built now; the mark is
    // taken off again whatever the interpolation does.
    struct TIgnoreWhileRegenerated {
        TGlyphLayerMaster* fLayer;
        ~TIgnoreWhileRegenerated() { fLayer->fIgnore = false; }
    } ignore{layer};
    layer->fIgnore = true;
    InvalidateInstance();
    InvalidateCompatibility();
    GenerateLayer(layer);
    InvalidateInstance();
    return layer;
}

void TGlyphLayers::DeleteMaster(TFontMaster* aFontMaster) {
    for (int32_t i = Count() - 1; i >= 0; --i) {
        if (Items(i)->fMaster == aFontMaster) {
            Delete(i);
        }
    }
    InvalidateInstance();
    InvalidateCompatibility();
}

void TGlyphLayers::DeleteVarLayers() {
    for (int32_t i = Count() - 1; i >= 0; --i) {
        const TFontMaster* master = Items(i)->fMaster;
        if (master == nullptr || !master->IsDefault()) {
            Delete(i);
        }
    }
    InvalidateInstance();
    InvalidateCompatibility();
}

void TGlyphLayers::ForceDecomposedInstances(const TList<TFontMaster*>& aMasters) {
    if (aMasters.Count() == 0) {
        return;
    }
    for (TFontMaster* master : aMasters) {
        ForceMaster(master, true);
    }
    Decompose();
}

void TGlyphLayers::DecomposedComponentsMarkedForDeletion() {
    TList<TFontMaster*> masters;
    for (TGlyphLayerMaster* layer : *this) {
        if (TOutlineBase* outline = layer->Outline()) {
            outline->NeedsSimplification(masters, false);
        }
    }
    for (TFontMaster* master : masters) {
        ForceMaster(master, true);
    }
    for (TGlyphLayerMaster* layer : *this) {
        if (TOutlineBase* outline = layer->Outline()) {
            outline->DecomposeComponentsMarkedForDeletion();
        }
    }
}

// ---- interpolation

TGlyphLayerInterpolator* TGlyphLayers::GetInterpolator() {
    return nullptr;
}

void TGlyphLayers::GenerateLayer(TGlyphLayerNew*) {}

void TGlyphLayers::InvalidateInstance() {
    fInterpolator.reset();
}

// ---- compatibility

void TGlyphLayers::InvalidateCompatibility() {
    fCalcCompatibleLayers = true;
    fCalcInterpolationIssues = true;
    fCalcInterpolationIssuesExtended = true;
}

void TGlyphLayers::Changed() {
    fStates.Include(TLayerState::lsOutlineChanged);
    InvalidateCompatibility();
}

TInterpolationIssues TGlyphLayers::InterpolationIssues() {
    if (fCalcInterpolationIssues) {
        fCalcInterpolationIssues = false;
        fInterpolationIssues = {};
    }
    return fInterpolationIssues;
}

TInterpolationIssuesExtended TGlyphLayers::InterpolationIssuesExtended() {
    if (fCalcInterpolationIssuesExtended) {
        fCalcInterpolationIssuesExtended = false;
        fInterpolationIssuesExtended = {};
    }
    return fInterpolationIssuesExtended;
}

bool TGlyphLayers::CompatibleLayers() {
    if (fCalcCompatibleLayers) {
        fCalcCompatibleLayers = false;
        fCompatibleLayers = true;
    }
    return fCompatibleLayers;
}

bool TGlyphLayers::AllowMakeCompatible() {
    return Count() > 1 && DefaultMaster() != nullptr &&
           (!InterpolationIssues().IsEmpty() || !InterpolationIssuesExtended().IsEmpty());
}

// ---- states

TLayerStates TGlyphLayers::CalcCombinedStates() {
    TLayerStates result = fStates;
    for (const TGlyphLayerMaster* layer : *this) {
        result = result + layer->fStates;
    }
    if (result.Contains(TLayerState::lsOutlineChanged)) {
        InvalidateCompatibility();
    }
    return result;
}

void TGlyphLayers::ResetStates() {
    fStates = {};
    for (TGlyphLayerMaster* layer : *this) {
        layer->fStates = {};
    }
}

// ---- queries

bool TGlyphLayers::ContainsOverlappingComponents() const {
    for (TGlyphLayerMaster* layer : *this) {
        TOutlineBase* outline = layer->Outline();
        if (outline != nullptr && outline->HasComposites() && layer->Issues() != nullptr &&
            layer->Issues()->IntersectingElements().Count() > 0) {
            return true;
        }
    }
    return false;
}

bool TGlyphLayers::ContainsScaledComponent() const {
    for (const TGlyphLayerMaster* layer : *this) {
        TOutlineBase* outline = layer->Outline();
        if (outline != nullptr && outline->ContainsScaledComponent()) {
            return true;
        }
    }
    return false;
}

bool TGlyphLayers::UsesGlyph(int32_t aGlyphIndex) const {
    for (const TGlyphLayerMaster* layer : *this) {
        TOutlineBase* outline = layer->Outline();
        if (outline != nullptr && outline->UsesGlyph(aGlyphIndex)) {
            return true;
        }
    }
    return false;
}

bool TGlyphLayers::HasChangedDependancy() const {
    return false;
}

bool TGlyphLayers::HasChangingDependancy() const {
    return false;
}

bool TGlyphLayers::HasComponentsMarkedForDeletion() const {
    bool result = false;
    for (const TGlyphLayerMaster* layer : *this) {
        TOutlineBase* outline = layer->Outline();
        if (outline != nullptr && outline->HasComponentsMarkedForDeletion()) {
            result = true;
        }
    }
    return result;
}

bool TGlyphLayers::HasMemberChanges() const {
    for (const TGlyphLayerMaster* layer : *this) {
        if (layer->fStates.Contains(TLayerState::lsOutlineChanged)) {
            return true;
        }
    }
    return false;
}

bool TGlyphLayers::HasTags() const {
    return false;
}

bool TGlyphLayers::SameTagColor(TAlphaColor&) const {
    return false;
}

bool TGlyphLayers::NeedsSimplification(TList<TFontMaster*>& aMasters, bool aAllMembers) const {
    aMasters.Clear();
    for (const TGlyphLayerMaster* layer : *this) {
        TOutlineBase* outline = layer->Outline();
        if (outline != nullptr && outline->NeedsSimplification(aMasters, aAllMembers)) {
            return true;
        }
    }
    return false;
}

// ---- operations on every layer

void TGlyphLayers::Decompose() {
    for (TGlyphLayerMaster* layer : *this) {
        layer->Outline()->Decompose();
    }
    InvalidateInstance();
}

void TGlyphLayers::DecomposeHybrids() {
    for (TGlyphLayerMaster* layer : *this) {
        layer->Outline()->DecomposeHybrids();
    }
    InvalidateInstance();
}

void TGlyphLayers::DeleteSinglePointContours() {
    for (TGlyphLayerMaster* layer : *this) {
        layer->Outline()->Elements().DeleteSinglePointContours();
    }
    InvalidateInstance();
}

void TGlyphLayers::FlattenComponents() {
    for (TGlyphLayerMaster* layer : *this) {
        layer->Outline()->FlattenComponents();
    }
    InvalidateInstance();
}

void TGlyphLayers::ForceSupportedComponents() {
    for (TGlyphLayerMaster* layer : *this) {
        layer->Outline()->ForceSupportedComponents();
    }
    InvalidateInstance();
}

void TGlyphLayers::ProcessElementsOutOfBounds() {
    for (TGlyphLayerMaster* layer : *this) {
        layer->Outline()->ProcessElementsOutOfBounds();
    }
    InvalidateInstance();
}

void TGlyphLayers::DeleteOpenContours() {
    for (TGlyphLayerMaster* layer : *this) {
        layer->Outline()->Elements().DeleteOpenContours();
    }
}

void TGlyphLayers::ForceFirstOnCurve() {
    for (TGlyphLayerMaster* layer : *this) {
        layer->Outline()->Elements().ForceFirstOnCurve();
    }
}

void TGlyphLayers::ResetComposites() {
    for (TGlyphLayerMaster* layer : *this) {
        layer->Outline()->Elements().ResetComposites();
    }
}

void TGlyphLayers::PreventSelectionOutOfBounds() {}

void TGlyphLayers::ClearInvalidExpressions() {
    for (TGlyphLayerMaster* layer : *this) {
        layer->Metrics()->ClearInvalidExpressions();
    }
}

void TGlyphLayers::ClearTags() {}

void TGlyphLayers::InvalidateValidationIssues() {
    for (TGlyphLayerMaster* layer : *this) {
        layer->Issues()->Invalidate();
    }
}

void TGlyphLayers::ResetControlPointContour() {}

void TGlyphLayers::ColorSelectionChanged() {
    for (TGlyphLayerMaster* layer : *this) {
        layer->DoSelectionChange(this);
    }
}

void TGlyphLayers::InvalidateSelectionBoxes() {}

// ---- curve kinds

void TGlyphLayers::ForceCompatibleCurves(TBezierCurve, double) {}

void TGlyphLayers::KeepCompatibleCurves(const TElementSelection&, TBezierCurve) {}

} // namespace qm
