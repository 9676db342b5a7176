#pragma once
// The concrete metrics layers: one pair for a master's own metrics, which answer the master's live tuple
// and ltPrimaryMaster whatever kind of master owns them, and one pair for metrics computed at an
// arbitrary location, which keep their own copy of that location and answer ltInterpolated.

#include "variation/base_layers.h"

#include <memory>

namespace qm {

class TVarTuple;

class TVariationMetricsPrimary : public TVariationMetrics {
    QM_CLASS(TVariationMetricsPrimary, TVariationMetrics)
public:
    // aMaster is not owned.
    explicit TVariationMetricsPrimary(TFontMaster* aMaster);
    ~TVariationMetricsPrimary() override;

    // The master's own tuple object; null when there is no master.
    TVarTuple* Tuple() const override;
    TLayerType LayerType() const override { return TLayerType::ltPrimaryMaster; }

    TFontMaster* fMaster = nullptr;
};

class TVariationMetricsExPrimary : public TMetricsExtended {
    QM_CLASS(TVariationMetricsExPrimary, TMetricsExtended)
public:
    explicit TVariationMetricsExPrimary(TFontMaster* aMaster);
    ~TVariationMetricsExPrimary() override;

    TVarTuple* Tuple() const override;
    TLayerType LayerType() const override { return TLayerType::ltPrimaryMaster; }

    TFontMaster* fMaster = nullptr;
};

class TVariationMetricsInterpolated : public TVariationMetrics {
    QM_CLASS(TVariationMetricsInterpolated, TVariationMetrics)
public:
    // Keeps a copy of aTuple: later changes of aTuple do not move this layer.
    explicit TVariationMetricsInterpolated(const TVarTuple& aTuple);
    ~TVariationMetricsInterpolated() override;

    TVarTuple* Tuple() const override { return fTuple.get(); }
    TLayerType LayerType() const override { return TLayerType::ltInterpolated; }

private:
    std::unique_ptr<TVarTuple> fTuple;
};

class TVariationMetricsExInterpolated : public TMetricsExtended {
    QM_CLASS(TVariationMetricsExInterpolated, TMetricsExtended)
public:
    explicit TVariationMetricsExInterpolated(const TVarTuple& aTuple);
    ~TVariationMetricsExInterpolated() override;

    TVarTuple* Tuple() const override { return fTuple.get(); }
    TLayerType LayerType() const override { return TLayerType::ltInterpolated; }

private:
    std::unique_ptr<TVarTuple> fTuple;
};

} // namespace qm
