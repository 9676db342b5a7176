/*
 * Lets an instance refer to a layer that is either shared, which it does not delete, or an
 * interpolated one that it builds from a tuple and deletes itself. fOwnsLayer tells the two apart,
 * and the setters and Assign go through ReleaseOwnedLayer when they replace the pointer. An
 * interpolated layer is taken over by copying its tuple, so instances do not share ownership of
 * one.
 */
#include "variation/layer_instances.h"

#include "fontdata/records/var_tuples.h"

namespace qm {

TLayerInterpolated::TLayerInterpolated(const TVarTuple& aTuple) : fTuple(std::make_unique<TVarTuple>()) {
    fTuple->Assign(aTuple);
}

TLayerInterpolated::~TLayerInterpolated() = default;

TBaseLayerInstance::TBaseLayerInstance() = default;

TBaseLayerInstance::~TBaseLayerInstance() {
    ReleaseOwnedLayer();
}

void TBaseLayerInstance::ReleaseOwnedLayer() {
    if (fOwnsLayer) {
        delete fLayer;
    }
    // Both are reset so that a later call or the destructor does not delete the layer twice.
    fOwnsLayer = false;
    fLayer = nullptr;
}

void TBaseLayerInstance::SetLayer(TBaseLayer* aLayer) {
    if (aLayer != nullptr && aLayer->LayerType() == TLayerType::ltInterpolated) {
        SetInstance(*aLayer->Tuple());
        return;
    }
    if (aLayer == fLayer && !fOwnsLayer) {
        return;
    }
    ReleaseOwnedLayer();
    fLayer = aLayer;
}

void TBaseLayerInstance::SetInstance(const TVarTuple& aTuple) {
    // The copy is made before the old layer goes: aTuple may be that layer's own tuple.
    auto layer = std::make_unique<TLayerInterpolated>(aTuple);
    ReleaseOwnedLayer();
    fLayer = layer.release();
    fOwnsLayer = true;
}

void TBaseLayerInstance::Assign(const TBaseLayerInstance& aSource) {
    if (&aSource == this) {
        return;
    }
    if (aSource.fLayer == nullptr) {
        ReleaseOwnedLayer();
    } else if (aSource.fOwnsLayer) {
        SetInstance(*aSource.fLayer->Tuple());
    } else {
        SetLayer(aSource.fLayer);
    }
}

bool TBaseLayerInstance::Matches(const TBaseLayer* aLayer) const {
    if (fLayer == nullptr || aLayer == nullptr) {
        return false;
    }
    if (fLayer->LayerType() != aLayer->LayerType()) {
        return false;
    }
    // Interpolated layers are copied from instance to instance, so their addresses say nothing and
    // the tuples are compared instead.
    if (fLayer->LayerType() != TLayerType::ltInterpolated) {
        return fLayer == aLayer;
    }
    return fLayer->Tuple()->Equals(aLayer->Tuple());
}

void TBaseLayerInstance::AddVariationAxis(int32_t aIndex) {
    // A shared layer is skipped: several instances may point at it, and each would change its axes
    // again.
    if (fOwnsLayer && fLayer != nullptr) {
        fLayer->AddVariationAxis(aIndex);
    }
}

void TBaseLayerInstance::DeleteVariationAxis(int32_t aIndex) {
    if (fOwnsLayer && fLayer != nullptr) {
        fLayer->DeleteVariationAxis(aIndex);
    }
}

void TBaseLayerInstance::MoveVariationAxis(int32_t aIndexFrom, int32_t aIndexTo) {
    if (fOwnsLayer && fLayer != nullptr) {
        fLayer->MoveVariationAxis(aIndexFrom, aIndexTo);
    }
}

} // namespace qm
