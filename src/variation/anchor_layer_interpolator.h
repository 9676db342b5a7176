#pragma once
// The interpolator of anchor layers: made over the font's axes and one variable anchor, prepared once,
// then asked to generate target layers. Preparing turns the layers of the masters that take part into
// variation headers, one per master that differs from what the masters nearer the default give at its
// location; each header holds an (x, y) delta per anchor slot. Generating makes the target's slots a
// copy of the default layer's, each anchor moved by the sum of the headers' deltas at the target's
// location, rounded once. The item variation store asks the headers for one slot's deltas to store
// them in the font.
//
// A slot varies in a master only where both the default side and the master hold a valid anchor; NULL
// and missing anchors give (0, 0). A master whose layer holds no valid anchor takes no part.

#include "fontdata/records/value_lists.h"
#include "variation/interpolator_base.h"
#include "variation/variation_regions.h"

#include <memory>

namespace qm {

class TVarAnchorLayerMaster;
class TVarAnchorLayers;
class TVariationAxes;

// One master's deltas of every anchor slot of the layer.
class TAnchorVariationHeaderEx : public TVarBaseHeader {
    QM_CLASS(TAnchorVariationHeaderEx, TVarBaseHeader)
public:
    using TVarBaseHeader::TVarBaseHeader;
    ~TAnchorVariationHeaderEx() override;

    // Every delta is below 0.5 in both coordinates (also when there are none).
    bool Useless() const override;
    // aCombinedDeltas[i] += the header's scalar at aTuple times delta i, for the slots both hold.
    void Apply(TCoordinatePointList& aCombinedDeltas, const TVarTuple& aTuple,
               bool aAllowExtrapolation) const;
    // One delta per slot of aMasterDefault (the value the headers so far give at the master): the
    // master's anchor minus that one where both are valid anchors, (0, 0) elsewhere.
    void BuildDeltas(const TVarAnchorLayerMaster& aMasterDefault, const TVarAnchorLayerMaster& aMasterPeak);
    // The delta of one slot; (0, 0) for a slot the header does not hold.
    TCoordinatePoint GetSingleDelta(int32_t aComponentIndex) const;

    TCoordinatePointList fDeltas;
};

class TAnchorVariationHeadersEx : public TObjectVarHeaderList<TAnchorVariationHeaderEx> {
public:
    // aDefault: the default master's anchor layer (not owned, may be null).
    explicit TAnchorVariationHeadersEx(TObjectEx* aDefault);
    ~TAnchorVariationHeadersEx() override;

    // The largest |source - factor * target| over the x and y of every delta of the source.
    double Deviation(int32_t aSourceIndex, int32_t aTargetIndex, double aFactor) const override;
    // aLayer's slots := the default layer's, each moved by the headers' sum at aLayer's location,
    // rounded once. Nothing without a default layer.
    void InterpolateFromDeltas(TVarAnchorLayerMaster& aLayer, bool aAllowExtrapolation) const;
};

class TAnchorLayerInterpolator : public TGlyphLayerInterpolatorBase {
    QM_CLASS(TAnchorLayerInterpolator, TGlyphLayerInterpolatorBase)
public:
    // Neither argument is owned; aLayers may be null (nothing to interpolate).
    TAnchorLayerInterpolator(TVariationAxes* aVariationAxes, const TVarAnchorLayers* aLayers);
    ~TAnchorLayerInterpolator() override;

    // The master of the list's default layer.
    TFontMaster* GetDefaultMaster() override;
    void AddMasterDeltas(TBaseLayer* aMaster, const TVarTuple& aStartTuple,
                         const TVarTuple& aEndTuple) override;
    // The masters of the layers, in list order, that are not ignored, whose master is enabled and that
    // hold at least one valid anchor.
    void CollectMasters() override;
    void CombineHeaders() override;
    // The target's slots at its location, extrapolating past the masters.
    void Generate(TVarAnchorLayerMaster& aTarget) const;
    TAnchorVariationHeadersEx* AnchorVariationHeaders() const { return fAnchorVariationHeaders.get(); }

    const TVarAnchorLayers* fLayers = nullptr;
    std::unique_ptr<TAnchorVariationHeadersEx> fAnchorVariationHeaders;
};

} // namespace qm
