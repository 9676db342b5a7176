#include "variation/base_layers.h"

#include "fontdata/var_tuples.h"
#include "rtl/exceptions.h"
#include "variation/variation_metrics.h"

namespace qm {

// ---------------------------------------------------------------------------------------------------
// TBaseLayer

TBaseLayer::TBaseLayer() : fEnabled(true) {}

TBaseLayer::~TBaseLayer() = default;

TVarTuple* TBaseLayer::Tuple() const {
    AbstractError();
}

TLayerType TBaseLayer::LayerType() const {
    AbstractError();
}

std::u16string TBaseLayer::Name() const {
    return {};
}

void TBaseLayer::EnabledChanged(bool aValue) {
    (void)aValue;
}

void TBaseLayer::SetEnabled(bool aValue) {
    fEnabled = aValue;
    EnabledChanged(aValue);
}

// ---------------------------------------------------------------------------------------------------
// TVariationMetrics, TMetricsExtended

TVariationMetrics::TVariationMetrics() : TBaseLayer(TSkipLayerCreate{}) {
    f_hcrs = 1;
    f_vcrs = 1;
}

TVariationMetrics::~TVariationMetrics() = default;

TMetricsExtended::~TMetricsExtended() = default;

// ---------------------------------------------------------------------------------------------------
// TFontMaster

TFontMaster::TFontMaster(TFontMasters* aOwner)
    : fOwner(aOwner), fTuple(std::make_unique<TVarTuple>()), fCoordinates(std::make_unique<TVarCoordinates>()),
      fMetrics(std::make_unique<TVariationMetricsPrimary>(this)),
      fMetricsEx(std::make_unique<TVariationMetricsExPrimary>(this)) {}

TFontMaster::~TFontMaster() = default;

TVarTuple* TFontMaster::Tuple() const {
    return fTuple.get();
}

} // namespace qm
