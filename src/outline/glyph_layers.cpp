#include "outline/glyph_layers.h"

#include "fontdata/var_tuples.h"
#include "outline/outline_base.h"
#include "outline/outline_data.h"
#include "variation/base_layers.h"
#include "variation/font_masters.h"

namespace qm {

TGlyphLayers::TGlyphLayers(TGlyphContainer* aGlyph) : fGlyph(aGlyph) {}

TGlyphLayers::~TGlyphLayers() = default;

TGlyphLayerMaster* TGlyphLayers::AddMaster(TFontMaster* aFontMaster) {
    auto layer = std::make_unique<TGlyphLayerMaster>(this, aFontMaster);
    TGlyphLayerMaster* result = layer.get();
    Add(std::move(layer));
    Changed();
    return result;
}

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

bool TGlyphLayers::UsesGlyph(int32_t aGlyphIndex) const {
    for (const TGlyphLayerMaster* layer : *this) {
        TOutlineBase* outline = layer->Outline();
        if (outline != nullptr && outline->UsesGlyph(aGlyphIndex)) {
            return true;
        }
    }
    return false;
}

void TGlyphLayers::Changed() {
    fStates.Include(TLayerState::lsOutlineChanged);
    InvalidateCompatibility();
}

void TGlyphLayers::InvalidateCompatibility() {
    fCalcCompatibleLayers = true;
    fCalcInterpolationIssues = true;
    fCalcInterpolationIssuesExtended = true;
}

} // namespace qm
