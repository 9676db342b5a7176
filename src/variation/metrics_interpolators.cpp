/*
 * Turns the font-wide metrics of the masters into variation headers and evaluates those headers at
 * a location. A master's deltas are what is left of its values after the headers added before it
 * have been evaluated at its own location, so the order in which masters reach AddMasterDeltas
 * shapes the headers. Both metric sets are evaluated the same way: the scaled deltas are gathered
 * in a list of sums, the default master's values are copied into the target, and the sums are
 * added last. The default metrics are borrowed from the master list and must stay alive as long as
 * headers are evaluated.
 */
#include "variation/metrics_interpolators.h"

#include "fontdata/records/font_data_types.h"
#include "fontdata/records/var_tuples.h"
#include "variation/base_layers.h"
#include "variation/font_masters.h"
#include "variation/variable_font_subsets.h"
#include "variation/variation_metrics.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace qm {

// The loops below use one index for a header's deltas and for ValueAt and SetValueAt, so differing
// counts would skip metrics or run past them.
static_assert(kFontMetricsDeltaCount == TVariationMetrics::kMetricsCount,
              "delta k of a metrics header belongs to metric k in stream order");

namespace {

// Metric values are 32-bit; a difference or a sum beyond that range (only hostile project data gets
// there) stops at the range's end instead of wrapping.
int32_t ClampInterpolatedMetric(int64_t aValue) {
    return static_cast<int32_t>(std::clamp<int64_t>(aValue, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

int32_t InterpolatedMetricDifference(int32_t aMinuend, int32_t aSubtrahend) {
    // Widened before subtracting, because two 32-bit operands would overflow first: 2000000000 -
    // (-2000000000) gives 4000000000, which is then held at 2147483647.
    return ClampInterpolatedMetric(static_cast<int64_t>(aMinuend) - aSubtrahend);
}

// Beyond 2^31 a single is a whole number already, so only smaller sums need rounding; a sum that is not
// a number raises RoundToInt's range error.
int32_t InterpolatedMetricPlusSum(int32_t aValue, float aSum) {
    const double sum = aSum;
    constexpr double kRoundedRange = 2147483648.0;
    // NaN fails the range comparison, so it is tested by itself; otherwise it would reach the
    // integer cast, whose result is undefined for it. Larger sums, infinities included, are capped
    // at 2^32 either way, which is enough to carry any 32-bit value past the far end of the range:
    // -2147483648 + 4294967296 = 2147483648, clamped to 2147483647.
    const int64_t addend = std::fabs(sum) < kRoundedRange || std::isnan(sum)
                               ? RoundToInt(sum)
                               : static_cast<int64_t>(std::clamp(sum, -2 * kRoundedRange, 2 * kRoundedRange));
    return ClampInterpolatedMetric(static_cast<int64_t>(aValue) + addend);
}

// Adds s times every delta to the single-precision sums, one rounding to single per step.
template <class TDeltaList>
void AddScaledDeltasToSums(TSingleList& aSums, const TDeltaList& aDeltas, double aScalar) {
    // The shorter list sets the length, so a header with fewer deltas leaves the remaining sums
    // untouched.
    const int32_t count = std::min(aSums.Count(), aDeltas.Count());
    for (int32_t k = 0; k < count; ++k) {
        // Product and addition run in double because aScalar is one, and the store narrows the
        // result: 10 + 0.5 * 25 = 22.5. Other operand types could shift the last digits and tip a
        // tie in the final rounding.
        aSums[k] = static_cast<float>(aSums[k] + aScalar * aDeltas[k]);
    }
}

TSingleList ZeroInterpolationSums(int32_t aCount) {
    TSingleList sums;
    sums.SetCapacity(aCount);
    // AddScaledDeltasToSums goes by Count, so the zeros have to be added as real entries; reserved
    // capacity alone would let it sum nothing.
    for (int32_t k = 0; k < aCount; ++k) {
        sums.Add(0.0f);
    }
    return sums;
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// Headers

TFontMetricsHeader::TFontMetricsHeader(const TVarTuple& aStartTuple, const TVarTuple& aPeakTuple,
                                       const TVarTuple& aEndTuple, TVariationAxes* aVariationAxes)
    : TVarIntegerHeader(aStartTuple, aPeakTuple, aEndTuple, aVariationAxes) {}

TFontMetricsHeader::~TFontMetricsHeader() = default;

void TFontMetricsHeader::Apply(TSingleList& aDoubleList, const TVarTuple& aTuple,
                               bool aAllowExtrapolation) const {
    const double s = CalcAxisScalar(aTuple, aAllowExtrapolation);
    // The small contribution lost here stays far below a unit for usual deltas: a scalar of
    // 0.00005 with a delta of 1000 would have added 0.05.
    if (SameValueCoarse(s, 0)) {
        return;
    }
    AddScaledDeltasToSums(aDoubleList, fDeltas, s);
}

int32_t TFontMetricsHeader::Delta(int32_t aIndex) const {
    return fDeltas[aIndex];
}

TFontMetricsHeaders::TFontMetricsHeaders(TObjectEx* aDefault)
    : TObjectVarIntegerHeaderList<TFontMetricsHeader>(aDefault) {}

TFontMetricsHeaders::~TFontMetricsHeaders() = default;

// Without a tuple the sums stay 0 and the target receives the plain default values. Without a
// default, or with one of another class, the sums are added to whatever aMetrics already holds, so
// its starting values count and a second call adds the sums again.
void TFontMetricsHeaders::InterpolateFromDeltas(TVariationMetrics& aMetrics, bool aAllowExtrapolation) const {
    TSingleList sums = ZeroInterpolationSums(kFontMetricsDeltaCount);
    const TVarTuple* tuple = aMetrics.Tuple();
    if (tuple != nullptr) {
        for (const TFontMetricsHeader* header : *this) {
            header->Apply(sums, *tuple, aAllowExtrapolation);
        }
    }
    if (const auto* defaultMetrics = dynamic_cast<const TVariationMetrics*>(fDefault)) {
        for (int32_t k = 0; k < kFontMetricsDeltaCount; ++k) {
            aMetrics.SetValueAt(k, defaultMetrics->ValueAt(k));
        }
    }
    // Rounding waits until all headers are summed: two contributions of 0.4 raise a default of 100
    // to 101, while rounding each by itself would leave it at 100.
    for (int32_t k = 0; k < kFontMetricsDeltaCount; ++k) {
        aMetrics.SetValueAt(k, InterpolatedMetricPlusSum(aMetrics.ValueAt(k), sums[k]));
    }
}

TFontMetricsExHeader::TFontMetricsExHeader(const TVarTuple& aStartTuple, const TVarTuple& aPeakTuple,
                                           const TVarTuple& aEndTuple, TVariationAxes* aVariationAxes)
    : TVarSingleHeader(aStartTuple, aPeakTuple, aEndTuple, aVariationAxes) {}

TFontMetricsExHeader::~TFontMetricsExHeader() = default;

void TFontMetricsExHeader::Apply(TSingleList& aDoubleList, const TVarTuple& aTuple,
                                 bool aAllowExtrapolation) const {
    const double s = CalcAxisScalar(aTuple, aAllowExtrapolation);
    if (SameValueCoarse(s, 0)) {
        return;
    }
    AddScaledDeltasToSums(aDoubleList, fDeltas, s);
}

// Appends, so it expects a header that has no deltas yet. The order of the four entries is the
// order in which InterpolateFromDeltas reads its sums back.
void TFontMetricsExHeader::BuildDeltas(const TMetricsExtended& aMasterDefault,
                                       const TMetricsExtended& aMasterPeak) {
    fDeltas.Add(
        static_cast<float>(InterpolatedMetricDifference(aMasterPeak.fAscender, aMasterDefault.fAscender)));
    fDeltas.Add(
        static_cast<float>(InterpolatedMetricDifference(aMasterPeak.fDescender, aMasterDefault.fDescender)));
    fDeltas.Add(
        static_cast<float>(InterpolatedMetricDifference(aMasterPeak.fLineGap, aMasterDefault.fLineGap)));
    // The italic angle can have a fraction, so its difference is stored without the integer step
    // used for the other three.
    fDeltas.Add(static_cast<float>(aMasterPeak.fItalicAngle - aMasterDefault.fItalicAngle));
}

TFontMetricsExHeaders::TFontMetricsExHeaders(TObjectEx* aDefault)
    : TObjectVarSingleHeaderList<TFontMetricsExHeader>(aDefault) {}

TFontMetricsExHeaders::~TFontMetricsExHeaders() = default;

void TFontMetricsExHeaders::InterpolateFromDeltas(TMetricsExtended& aMetrics,
                                                  bool aAllowExtrapolation) const {
    TSingleList sums = ZeroInterpolationSums(kFontMetricsExDeltaCount);
    const TVarTuple* tuple = aMetrics.Tuple();
    if (tuple != nullptr) {
        for (const TFontMetricsExHeader* header : *this) {
            header->Apply(sums, *tuple, aAllowExtrapolation);
        }
    }
    if (const auto* defaultMetrics = dynamic_cast<const TMetricsExtended*>(fDefault)) {
        aMetrics.fAscender = defaultMetrics->fAscender;
        aMetrics.fDescender = defaultMetrics->fDescender;
        aMetrics.fLineGap = defaultMetrics->fLineGap;
        aMetrics.fItalicAngle = defaultMetrics->fItalicAngle;
    }
    // The indexes 0 to 3 follow the order of BuildDeltas; a change there has to be made here too.
    aMetrics.fAscender = InterpolatedMetricPlusSum(aMetrics.fAscender, sums[0]);
    aMetrics.fDescender = InterpolatedMetricPlusSum(aMetrics.fDescender, sums[1]);
    aMetrics.fLineGap = InterpolatedMetricPlusSum(aMetrics.fLineGap, sums[2]);
    aMetrics.fItalicAngle += sums[3];
}

// ---------------------------------------------------------------------------------------------------
// Interpolators

namespace {

TFontMaster* DefaultMasterOfList(TFontMasters* aMasters) {
    return aMasters != nullptr ? aMasters->DefaultMaster() : nullptr;
}

// Every enabled primary master of the list, in list order.
void CollectEnabledPrimaryMasters(TFontMasters* aMasters, TFontMasterReferenceList& aTarget) {
    if (aMasters == nullptr) {
        return;
    }
    for (int32_t i = 0; i < aMasters->Count(); ++i) {
        TFontMaster* master = aMasters->Items(i);
        if (master->Enabled() && master->IsPrimary()) {
            aTarget.Add(master);
        }
    }
}

} // namespace

// The default's metrics pointer is taken once, here, while GetDefaultMaster asks the list on each
// call. An interpolator kept across a change of default master would mix two masters.
TFontMetricsInterpolator::TFontMetricsInterpolator(TVariationAxes* aVariationAxes, TFontMasters* aMasters)
    : TGlyphLayerInterpolatorBase(aVariationAxes), fFontMasters(aMasters) {
    TFontMaster* defaultMaster = DefaultMasterOfList(aMasters);
    fFontMetricsHeaders =
        std::make_unique<TFontMetricsHeaders>(defaultMaster != nullptr ? defaultMaster->Metrics() : nullptr);
}

TFontMetricsInterpolator::~TFontMetricsInterpolator() = default;

TFontMaster* TFontMetricsInterpolator::GetDefaultMaster() {
    return DefaultMasterOfList(fFontMasters);
}

void TFontMetricsInterpolator::AddMasterDeltas(TBaseLayer* aMaster, const TVarTuple& aStartTuple,
                                               const TVarTuple& aEndTuple) {
    // The cast is unchecked: it relies on CollectMasters putting nothing but TFontMaster objects
    // into the list. The master must also have a tuple, as it is dereferenced next.
    auto* master = static_cast<TFontMaster*>(aMaster);
    const TVarTuple& peakTuple = *master->Tuple();
    TVariationMetricsInterpolated interpolated(peakTuple);
    // Evaluates the headers added so far at this master's peak. With a default of 500 and earlier
    // headers giving +100 there, a master value of 650 leaves a delta of 50.
    fFontMetricsHeaders->InterpolateFromDeltas(interpolated, false);
    auto header = std::make_unique<TFontMetricsHeader>(aStartTuple, peakTuple, aEndTuple, fVariationAxes);
    const TVariationMetrics& own = *master->Metrics();
    for (int32_t k = 0; k < kFontMetricsDeltaCount; ++k) {
        // Subtracting the rounded value keeps the delta whole without losing the master's value:
        // if the earlier sum is 99.6, 500 becomes 600 and the delta is 50; evaluated at full
        // scalar, 99.6 + 50 = 149.6 rounds to 150 and gives 650 again.
        header->fDeltas.Add(InterpolatedMetricDifference(own.ValueAt(k), interpolated.ValueAt(k)));
    }
    if (!header->Useless()) {
        fFontMetricsHeaders->Add(std::move(header));
    }
}

void TFontMetricsInterpolator::CollectMasters() {
    CollectEnabledPrimaryMasters(fFontMasters, *fMasters);
}

void TFontMetricsInterpolator::CombineHeaders() {
    fFontMetricsHeaders->DoCombineEx();
}

// Before AddMasterDeltas has added a header, this yields the default master's values.
void TFontMetricsInterpolator::Generate(TVariationMetrics& aInstance) const {
    fFontMetricsHeaders->InterpolateFromDeltas(aInstance, true);
}

bool TFontMetricsInterpolator::HasVariableMetrics() const {
    return !fFontMetricsHeaders->Useless();
}

TFontMetricsExInterpolator::TFontMetricsExInterpolator(TVariationAxes* aVariationAxes, TFontMasters* aMasters)
    : TGlyphLayerInterpolatorBase(aVariationAxes), fFontMasters(aMasters) {
    TFontMaster* defaultMaster = DefaultMasterOfList(aMasters);
    fFontMetricsExHeaders = std::make_unique<TFontMetricsExHeaders>(
        defaultMaster != nullptr ? defaultMaster->MetricsEx() : nullptr);
}

TFontMetricsExInterpolator::~TFontMetricsExInterpolator() = default;

TFontMaster* TFontMetricsExInterpolator::GetDefaultMaster() {
    return DefaultMasterOfList(fFontMasters);
}

void TFontMetricsExInterpolator::AddMasterDeltas(TBaseLayer* aMaster, const TVarTuple& aStartTuple,
                                                 const TVarTuple& aEndTuple) {
    auto* master = static_cast<TFontMaster*>(aMaster);
    const TVarTuple& peakTuple = *master->Tuple();
    TVariationMetricsExInterpolated interpolated(peakTuple);
    fFontMetricsExHeaders->InterpolateFromDeltas(interpolated, false);
    auto header = std::make_unique<TFontMetricsExHeader>(aStartTuple, peakTuple, aEndTuple, fVariationAxes);
    // The first argument is not the default master but the metrics interpolated from the earlier
    // headers, so the deltas hold just the remainder, as in TFontMetricsInterpolator.
    header->BuildDeltas(interpolated, *master->MetricsEx());
    if (!header->Useless()) {
        fFontMetricsExHeaders->Add(std::move(header));
    }
}

void TFontMetricsExInterpolator::CollectMasters() {
    CollectEnabledPrimaryMasters(fFontMasters, *fMasters);
}

void TFontMetricsExInterpolator::CombineHeaders() {
    fFontMetricsExHeaders->DoCombineEx();
}

void TFontMetricsExInterpolator::Generate(TMetricsExtended& aInstance) const {
    fFontMetricsExHeaders->InterpolateFromDeltas(aInstance, true);
}

} // namespace qm
