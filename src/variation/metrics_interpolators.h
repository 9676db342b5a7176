#pragma once
// The font metrics interpolators. The font-wide metrics are stored per primary master: the 38 MVAR
// values of TVariationMetrics and the four of TMetricsExtended. TFontMetricsInterpolator and
// TFontMetricsExInterpolator turn them into variation headers and give the metrics at any location; the
// master list creates both on first need, prepares them once and drops them when the masters change.
//
// Interpolated values are sums of region scalar times delta accumulated in single precision over all
// headers and rounded once, to the nearest integer with ties to even, at the end.

#include "variation/interpolator_base.h"
#include "variation/variation_regions.h"

#include <cstdint>
#include <memory>

namespace qm {

class TFontMasters;
class TMetricsExtended;
class TVariationMetrics;

// The number of deltas of a metrics header: the 38 MVAR values, and ascender, descender, line gap and
// italic angle.
inline constexpr int32_t kFontMetricsDeltaCount = 38;
inline constexpr int32_t kFontMetricsExDeltaCount = 4;

// One master's deltas of the 38 MVAR values; delta k belongs to the k-th MVAR tag in the order of the
// metrics' project stream (hasc ... undo, gsp0 ... gsp9).
class TFontMetricsHeader : public TVarIntegerHeader {
    QM_CLASS(TFontMetricsHeader, TVarIntegerHeader)
public:
    TFontMetricsHeader(const TVarTuple& aStartTuple, const TVarTuple& aPeakTuple, const TVarTuple& aEndTuple,
                       TVariationAxes* aVariationAxes);
    ~TFontMetricsHeader() override;

    // Adds the region's scalar at aTuple times every delta to the sums in aDoubleList; nothing when the
    // scalar is 0 (within 1e-4).
    void Apply(TSingleList& aDoubleList, const TVarTuple& aTuple, bool aAllowExtrapolation) const;
    // Delta aIndex; an index outside the deltas raises EArgumentOutOfRangeException.
    int32_t Delta(int32_t aIndex) const;
};

class TFontMetricsHeaders : public TObjectVarIntegerHeaderList<TFontMetricsHeader> {
public:
    // aDefault: the default master's TVariationMetrics, not owned, may be null.
    explicit TFontMetricsHeaders(TObjectEx* aDefault);
    ~TFontMetricsHeaders() override;

    // aMetrics := the default's values plus, per value, the sum over the headers rounded once (ties to
    // even), at aMetrics's own tuple.
    void InterpolateFromDeltas(TVariationMetrics& aMetrics, bool aAllowExtrapolation) const;
};

// One master's deltas of ascender, descender, line gap and italic angle, in this order.
class TFontMetricsExHeader : public TVarSingleHeader {
    QM_CLASS(TFontMetricsExHeader, TVarSingleHeader)
public:
    TFontMetricsExHeader(const TVarTuple& aStartTuple, const TVarTuple& aPeakTuple, const TVarTuple& aEndTuple,
                         TVariationAxes* aVariationAxes);
    ~TFontMetricsExHeader() override;

    void Apply(TSingleList& aDoubleList, const TVarTuple& aTuple, bool aAllowExtrapolation) const;
    // Appends aMasterPeak's values minus aMasterDefault's.
    void BuildDeltas(const TMetricsExtended& aMasterDefault, const TMetricsExtended& aMasterPeak);
};

class TFontMetricsExHeaders : public TObjectVarSingleHeaderList<TFontMetricsExHeader> {
public:
    // aDefault: the default master's TMetricsExtended, not owned, may be null.
    explicit TFontMetricsExHeaders(TObjectEx* aDefault);
    ~TFontMetricsExHeaders() override;

    // aMetrics := the default's values plus the sums over the headers at aMetrics's own tuple; ascender,
    // descender and line gap grow by their sums rounded once (ties to even), the italic angle by its sum.
    void InterpolateFromDeltas(TMetricsExtended& aMetrics, bool aAllowExtrapolation) const;
};

// Interpolates the 38 MVAR values of the enabled primary masters.
class TFontMetricsInterpolator : public TGlyphLayerInterpolatorBase {
    QM_CLASS(TFontMetricsInterpolator, TGlyphLayerInterpolatorBase)
public:
    // Neither argument is owned. The header list's default is the default master's Metrics (none when
    // the list has no default master).
    TFontMetricsInterpolator(TVariationAxes* aVariationAxes, TFontMasters* aMasters);
    ~TFontMetricsInterpolator() override;

    // The master list's default master.
    TFontMaster* GetDefaultMaster() override;
    void AddMasterDeltas(TBaseLayer* aMaster, const TVarTuple& aStartTuple, const TVarTuple& aEndTuple) override;
    // Every enabled primary master, in list order.
    void CollectMasters() override;
    void CombineHeaders() override;

    // aInstance's values at its own tuple, extrapolated beyond the axis ends.
    void Generate(TVariationMetrics& aInstance) const;
    // Some header has a non-zero delta.
    bool HasVariableMetrics() const;

    TFontMetricsHeaders* FontMetricsHeaders() const { return fFontMetricsHeaders.get(); }

    TFontMasters* fFontMasters = nullptr;
    std::unique_ptr<TFontMetricsHeaders> fFontMetricsHeaders;
};

// Interpolates ascender, descender, line gap and italic angle of the enabled primary masters.
class TFontMetricsExInterpolator : public TGlyphLayerInterpolatorBase {
    QM_CLASS(TFontMetricsExInterpolator, TGlyphLayerInterpolatorBase)
public:
    // Neither argument is owned. The header list's default is the default master's MetricsEx.
    TFontMetricsExInterpolator(TVariationAxes* aVariationAxes, TFontMasters* aMasters);
    ~TFontMetricsExInterpolator() override;

    TFontMaster* GetDefaultMaster() override;
    void AddMasterDeltas(TBaseLayer* aMaster, const TVarTuple& aStartTuple, const TVarTuple& aEndTuple) override;
    void CollectMasters() override;
    void CombineHeaders() override;

    // aInstance's values at its own tuple, extrapolated beyond the axis ends.
    void Generate(TMetricsExtended& aInstance) const;

    TFontMetricsExHeaders* FontMetricsExHeaders() const { return fFontMetricsExHeaders.get(); }

    TFontMasters* fFontMasters = nullptr;
    std::unique_ptr<TFontMetricsExHeaders> fFontMetricsExHeaders;
};

} // namespace qm
