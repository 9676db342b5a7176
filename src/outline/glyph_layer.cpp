#include "outline/glyph_layer.h"

#include "fontcontainer/glyph_container.h"
#include "outline/glyph_layers.h"
#include "outline/outline_data.h"
#include "outline/outline_issues.h"
#include "rtl/exceptions.h"
#include "variation/base_layers.h"
#include "variation/font_masters.h"
#include "variation/layer_instances.h"

namespace qm {

// ---- TBaseGlyphLayer

TBaseGlyphLayer::TBaseGlyphLayer(TGlyphLayers* aOwner) : fOwner(aOwner) {
    fMain = std::make_unique<TOutlineData>(this);
    fIssues = std::make_unique<TOutlineIssues>(this);
}

TBaseGlyphLayer::~TBaseGlyphLayer() {
    fIssues.reset();
    fMain.reset();
}

TBaseLayer* TBaseGlyphLayer::BaseLayer() const {
    AbstractError();
}

void TBaseGlyphLayer::DoOutlineChange(TObjectEx*) {
    AbstractError();
}

void TBaseGlyphLayer::DoMetricsChange(TObjectEx*) {
    AbstractError();
}

void TBaseGlyphLayer::DoSelectionChange(TObjectEx*) {
    AbstractError();
}

TGlyphContainer* TBaseGlyphLayer::Glyph() const {
    return fOwner != nullptr ? fOwner->Glyph() : nullptr;
}

TFontContainer* TBaseGlyphLayer::Font() const {
    TGlyphContainer* glyph = Glyph();
    return glyph != nullptr ? glyph->FontContainer() : nullptr;
}

TOutlineBase* TBaseGlyphLayer::Outline() const {
    return fMain != nullptr ? fMain->Outline() : nullptr;
}

TOutlineMetrics* TBaseGlyphLayer::Metrics() const {
    return fMain != nullptr ? fMain->Metrics() : nullptr;
}

std::u16string TBaseGlyphLayer::DisplayName() const {
    const TBaseLayer* base = BaseLayer();
    return base != nullptr ? base->Name() : std::u16string();
}

int32_t TBaseGlyphLayer::GlyphIndex() const {
    const TGlyphContainer* glyph = Glyph();
    return glyph != nullptr ? glyph->GlyphIndex() : -1;
}

bool TBaseGlyphLayer::IsMaster() const {
    const TBaseLayer* base = BaseLayer();
    return base != nullptr && base->IsMaster();
}

void TBaseGlyphLayer::DoStateChange(TLayerStates aEnter, TLayerStates aLeave) {
    fStates = (fStates + aEnter) - aLeave;
}

void TBaseGlyphLayer::MarkForUndoRedo() {
    fStates.Include(TLayerState::lsUndoRedo);
}

// ---- TGlyphLayerNew

TGlyphLayerNew::TGlyphLayerNew(TGlyphLayers* aOwner) : TBaseGlyphLayer(aOwner) {}

TGlyphLayerNew::~TGlyphLayerNew() = default;

// ---- TGlyphLayerMaster

TGlyphLayerMaster::TGlyphLayerMaster(TGlyphLayers* aOwner, TFontMaster* aMaster)
    : TGlyphLayerNew(aOwner), fMaster(aMaster) {}

TGlyphLayerMaster::~TGlyphLayerMaster() = default;

TBaseLayer* TGlyphLayerMaster::BaseLayer() const {
    return fMaster;
}

void TGlyphLayerMaster::DoOutlineChange(TObjectEx*) {
    if (fIssues != nullptr) {
        fIssues->Invalidate();
    }
    fStates.Include(TLayerState::lsOutlineChanged);
    if (fOwner != nullptr) {
        fOwner->Changed();
    }
}

void TGlyphLayerMaster::DoMetricsChange(TObjectEx*) {
    fStates.Include(TLayerState::lsOutlineChanged);
}

void TGlyphLayerMaster::DoSelectionChange(TObjectEx*) {
    fStates.Include(TLayerState::lsSelectionChanged);
}

// ---- TGlyphLayerIntermediate

TGlyphLayerIntermediate::TGlyphLayerIntermediate(TGlyphLayers* aOwner, const TVarTuple& aTuple)
    : TGlyphLayerNew(aOwner), fLayer(std::make_unique<TLayerInterpolated>(aTuple)) {}

TGlyphLayerIntermediate::~TGlyphLayerIntermediate() = default;

TBaseLayer* TGlyphLayerIntermediate::BaseLayer() const {
    return fLayer.get();
}

void TGlyphLayerIntermediate::DoOutlineChange(TObjectEx*) {}

void TGlyphLayerIntermediate::DoMetricsChange(TObjectEx*) {}

void TGlyphLayerIntermediate::DoSelectionChange(TObjectEx*) {
    fStates.Include(TLayerState::lsSelectionChanged);
}

// ---- TGlyphLayerInterpolated

TGlyphLayerInterpolated::TGlyphLayerInterpolated(TGlyphLayers* aOwner, const TVarTuple& aTuple)
    : TGlyphLayerIntermediate(aOwner, aTuple) {}

TGlyphLayerInterpolated::~TGlyphLayerInterpolated() = default;

} // namespace qm
