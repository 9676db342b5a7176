#include "variation/anchor_layer_interpolator.h"

#include "outline/gpos_anchor.h"
#include "outline/var_anchor_layers.h"
#include "variation/base_layers.h"

namespace qm {

TAnchorLayerInterpolator::TAnchorLayerInterpolator(TVariationAxes* aVariationAxes,
                                                   const TVarAnchorLayers* aLayers)
    : fVariationAxes(aVariationAxes), fLayers(aLayers) {}

TAnchorLayerInterpolator::~TAnchorLayerInterpolator() = default;

void TAnchorLayerInterpolator::Prepare() {
    fSources.clear();
    if (fLayers == nullptr) {
        return;
    }
    for (TVarAnchorLayerPrimary* layer : *fLayers) {
        if (layer->fMaster != nullptr && layer->fMaster->fEnabled && !layer->fIgnore) {
            fSources.push_back(layer);
        }
    }
}

void TAnchorLayerInterpolator::Generate(TVarAnchorLayerMaster& aTarget) const {
    if (fSources.empty()) {
        return;
    }
    if (fSources.size() > 1) {
        RaiseError(u"Anchors cannot be interpolated between %d masters yet",
                   {static_cast<int32_t>(fSources.size())});
    }
    // A single layer has no delta to any location: the target is its exact copy.
    aTarget.Anchors()->Assign(*fSources.front()->Anchors());
}

} // namespace qm
