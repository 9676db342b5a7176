/*
 * Primary layers hold no location and ask their master on each Tuple() call, while interpolated
 * layers fill a tuple of their own once, at construction.
 */
#include "variation/variation_metrics.h"

#include "fontdata/records/var_tuples.h"

namespace qm {

TVariationMetricsPrimary::TVariationMetricsPrimary(TFontMaster* aMaster) : fMaster(aMaster) {}

TVariationMetricsPrimary::~TVariationMetricsPrimary() = default;

// Dereferences the unowned fMaster on each call, so a non-null master must outlive this layer.
TVarTuple* TVariationMetricsPrimary::Tuple() const {
    return fMaster != nullptr ? fMaster->Tuple() : nullptr;
}

TVariationMetricsExPrimary::TVariationMetricsExPrimary(TFontMaster* aMaster) : fMaster(aMaster) {}

TVariationMetricsExPrimary::~TVariationMetricsExPrimary() = default;

TVarTuple* TVariationMetricsExPrimary::Tuple() const {
    return fMaster != nullptr ? fMaster->Tuple() : nullptr;
}

TVariationMetricsInterpolated::TVariationMetricsInterpolated(const TVarTuple& aTuple)
    : fTuple(std::make_unique<TVarTuple>()) {
    fTuple->Assign(aTuple);
}

// Defined here because unique_ptr needs the complete TVarTuple to delete it, and the header itself
// just forward-declares that class.
TVariationMetricsInterpolated::~TVariationMetricsInterpolated() = default;

TVariationMetricsExInterpolated::TVariationMetricsExInterpolated(const TVarTuple& aTuple)
    : fTuple(std::make_unique<TVarTuple>()) {
    fTuple->Assign(aTuple);
}

TVariationMetricsExInterpolated::~TVariationMetricsExInterpolated() = default;

} // namespace qm
