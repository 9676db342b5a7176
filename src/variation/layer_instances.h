#pragma once
// The layer that editors, previews and exporters work at: one of the font's masters (borrowed) or an
// arbitrary location between them, which the holder keeps as its own private copy so that the location
// outlives whoever chose it.
//
// An empty holder (nothing set yet) matches nothing, ignores axis operations, and makes an empty
// holder of any holder it is assigned to.

#include "foundation/base_object.h"
#include "variation/base_layers.h"

#include <cstdint>
#include <memory>

namespace qm {

class TVarTuple;

// A location that is no master: its own tuple, ltInterpolated, no name.
class TLayerInterpolated : public TBaseLayer {
    QM_CLASS(TLayerInterpolated, TBaseLayer)
public:
    // Keeps a copy of aTuple.
    explicit TLayerInterpolated(const TVarTuple& aTuple);
    ~TLayerInterpolated() override;

    TVarTuple* Tuple() const override { return fTuple.get(); }
    TLayerType LayerType() const override { return TLayerType::ltInterpolated; }

private:
    std::unique_ptr<TVarTuple> fTuple;
};

class TBaseLayerInstance : public TObjectEx {
    QM_CLASS(TBaseLayerInstance, TObjectEx)
public:
    // Holds nothing.
    TBaseLayerInstance();
    TBaseLayerInstance(const TBaseLayerInstance&) = delete;
    TBaseLayerInstance& operator=(const TBaseLayerInstance&) = delete;
    ~TBaseLayerInstance() override;

    // The held layer; null until the first SetLayer or SetInstance.
    TBaseLayer* Layer() const { return fLayer; }
    bool OwnsLayer() const { return fOwnsLayer; }

    // An interpolated layer is held as a private copy of its tuple; any other layer is borrowed.
    void SetLayer(TBaseLayer* aLayer);
    // Holds a private interpolated layer at a copy of aTuple (safe with the holder's own tuple).
    void SetInstance(const TVarTuple& aTuple);
    // A private copy of an owned source layer, the same borrowed layer otherwise; an empty source
    // empties this holder.
    void Assign(const TBaseLayerInstance& aSource);
    // Same kind and, for an interpolated layer, an equal tuple, for any other the very same object.
    // Nothing matches an empty holder.
    bool Matches(const TBaseLayer* aLayer) const;
    // Forwarded to an owned layer only: a borrowed master follows its master list.
    void AddVariationAxis(int32_t aIndex);
    void DeleteVariationAxis(int32_t aIndex);
    void MoveVariationAxis(int32_t aIndexFrom, int32_t aIndexTo);

private:
    void ReleaseOwnedLayer();

    bool fOwnsLayer = false;
    TBaseLayer* fLayer = nullptr;
};

} // namespace qm
