#pragma once
// The font metrics interpolators. The font-wide metrics are stored per primary master: the 38 MVAR
// values of TVariationMetrics and the four of TMetricsExtended. TFontMetricsInterpolator and
// TFontMetricsExInterpolator turn them into variation headers and give the metrics at any location; the
// master list creates both on first need, prepares them once and drops them when the masters change.
//
// Interpolated values are sums of region scalar times delta accumulated in single precision over all
// headers and rounded once, to the nearest integer with ties to even, at the end.

#include "variation/interpolator_base.h"

#include <memory>

namespace qm {

class TFontMasters;
class TFontMetricsHeaders;
class TFontMetricsExHeaders;
class TMetricsExtended;
class TVariationMetrics;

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
