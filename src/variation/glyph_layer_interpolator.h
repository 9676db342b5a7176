#pragma once
// The glyph layer interpolators. TGlyphLayerInterpolator turns the masters' outlines and metrics of one
// glyph into the glyph's tuple variation headers and interpolates a layer at any location from them;
// the glyph's layer list creates it on first need, prepares it once and keeps it until the glyph or the
// masters change. TGlyphLayerInterpolatorAdvanceWidth does the same for the advance width alone.
//
// A master whose outline cannot be matched with the default master's does not stop the preparation: it
// leaves an incompatible header, which makes every later interpolation of the glyph give an empty
// outline with the default master's metrics, and the glyph have no variation data.

#include "variation/glyph_variation_headers.h"
#include "variation/interpolator_base.h"
#include "variation/variation_regions.h"

#include <cstdint>
#include <memory>

namespace qm {

class TBaseGlyphLayer;
class TGlyphLayerInterpolated;
class TGlyphLayerNew;
class TGlyphLayers;

class TGlyphLayerInterpolator : public TGlyphLayerInterpolatorGen {
    QM_CLASS(TGlyphLayerInterpolator, TGlyphLayerInterpolatorGen)
public:
    // Neither argument is owned; the header list is created over aLayers.
    TGlyphLayerInterpolator(TVariationAxes* aVariationAxes, TGlyphLayers* aLayers);
    ~TGlyphLayerInterpolator() override;

    // Adds the header of aMaster's layer: its differences from what the headers built so far give at the
    // master's location; an incompatible header when the layer's outline cannot be matched; nothing for
    // an ignored layer or one whose differences are all below half a unit.
    void AddMasterDeltas(TBaseLayer* aMaster, const TVarTuple& aStartTuple,
                         const TVarTuple& aEndTuple) override;
    // Combines the headers that continue each other; the last step of the preparation.
    void CombineHeaders() override;
    // The layer at its own location, extrapolated past the ends of the axes.
    void InterpolateLayer(TGlyphLayerNew* aLayer) override;

    TTupleVariationHeaders* TupleVariationHeaders() const { return fTupleVariationHeaders.get(); }

    std::unique_ptr<TTupleVariationHeaders> fTupleVariationHeaders;

private:
    // The layer every master's location is interpolated into while the headers are built: one for the
    // whole preparation, moved from master to master, freed when the headers are combined.
    TGlyphLayerInterpolated* ScratchLayerAt(const TVarTuple& aTuple);

    std::unique_ptr<TGlyphLayerInterpolated> fScratchLayer;
};

// One master's advance-width delta.
class TTupleVariationHeaderAdvanceWidth : public TVarBaseHeader {
    QM_CLASS(TTupleVariationHeaderAdvanceWidth, TVarBaseHeader)
public:
    TTupleVariationHeaderAdvanceWidth(const TVarTuple& aStartTuple, const TVarTuple& aPeakTuple,
                                      const TVarTuple& aEndTuple, TVariationAxes* aVariationAxes);
    ~TTupleVariationHeaderAdvanceWidth() override;

    // fDeltaAdvanceWidth is 0.
    bool Useless() const override;
    // Grows the target's advance width by the region's scalar at its location times the delta; nothing
    // when the scalar is 0 (within 1e-4).
    void Apply(TBaseGlyphLayer* aGlyphOutlineLayer, bool aAllowExtrapolation) const;

    int32_t fDeltaAdvanceWidth = 0;
};

class TTupleVariationHeadersAdvanceWidth : public TObjectVarHeaderList<TTupleVariationHeaderAdvanceWidth> {
public:
    // aDefault: the master of the glyph's default layer, not owned, may be null.
    explicit TTupleVariationHeadersAdvanceWidth(TObjectEx* aDefault, TGlyphLayers* aLayers);
    ~TTupleVariationHeadersAdvanceWidth() override;

    // |source fDeltaAdvanceWidth - factor * target fDeltaAdvanceWidth|.
    double Deviation(int32_t aSourceIndex, int32_t aTargetIndex, double aFactor) const override;
    // Clears the target's outline, gives it the default master layer's metrics and applies every header.
    // Without a default master layer the metrics are left as they are.
    void InterpolateFromDeltas(TBaseGlyphLayer* aGlyphOutlineLayer, bool aAllowExtrapolation) const;

    TGlyphLayers* fLayers = nullptr;
};

// The advance widths of one glyph's masters, for the advance-width variations of a font.
class TGlyphLayerInterpolatorAdvanceWidth : public TGlyphLayerInterpolatorEx {
    QM_CLASS(TGlyphLayerInterpolatorAdvanceWidth, TGlyphLayerInterpolatorEx)
public:
    // Neither argument is owned.
    TGlyphLayerInterpolatorAdvanceWidth(TVariationAxes* aVariationAxes, TGlyphLayers* aLayers);
    ~TGlyphLayerInterpolatorAdvanceWidth() override;

    // Adds the header of aMaster's layer's advance-width difference; outlines are not compared.
    void AddMasterDeltas(TBaseLayer* aMaster, const TVarTuple& aStartTuple,
                         const TVarTuple& aEndTuple) override;
    void CombineHeaders() override;

    TTupleVariationHeadersAdvanceWidth* TupleVariationHeaders() const { return fTupleVariationHeaders.get(); }

    std::unique_ptr<TTupleVariationHeadersAdvanceWidth> fTupleVariationHeaders;
};

} // namespace qm
