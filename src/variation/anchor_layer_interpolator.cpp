/*
 * Expresses anchor positions as deltas and turns sums of deltas back into positions.
 * AddMasterDeltas measures each master against what the headers added so far already give, so the
 * order of its calls matters: masters that influence others have to be added first.
 * InterpolateFromDeltas serves both sides, filling the scratch layer while headers are built and
 * the target layer in Generate. Deltas are matched by slot index throughout.
 */
#include "variation/anchor_layer_interpolator.h"

#include "fontdata/records/font_data_types.h"
#include "outline/gpos_anchor.h"
#include "outline/var_anchor_layers.h"
#include "variation/base_layers.h"
#include "variation/font_masters.h"
#include "variation/variable_font_subsets.h"

#include <algorithm>
#include <cmath>

namespace qm {

// ---------------------------------------------------------------------------------------------------
// Headers

TAnchorVariationHeaderEx::~TAnchorVariationHeaderEx() = default;

// A single coordinate of 0.5 or more keeps the header. Deltas (0.4, -0.49) alone make it useless;
// (0.5, 0) does not.
bool TAnchorVariationHeaderEx::Useless() const {
    for (const TCoordinatePoint& delta : fDeltas) {
        if (std::fabs(delta.X) >= 0.5 || std::fabs(delta.Y) >= 0.5) {
            return false;
        }
    }
    return true;
}

void TAnchorVariationHeaderEx::Apply(TCoordinatePointList& aCombinedDeltas, const TVarTuple& aTuple,
                                     bool aAllowExtrapolation) const {
    // The scalar says how strongly this header counts at aTuple: with 0.5, a delta of (40, -10)
    // adds (20, -5). The sums are left unrounded here, so that several headers do not pile up
    // rounding errors.
    const double s = CalcAxisScalar(aTuple, aAllowExtrapolation);
    if (SameValueCoarse(s, 0)) {
        return;
    }
    const int32_t count = std::min(fDeltas.Count(), aCombinedDeltas.Count());
    for (int32_t i = 0; i < count; ++i) {
        aCombinedDeltas[i].X += s * fDeltas[i].X;
        aCombinedDeltas[i].Y += s * fDeltas[i].Y;
    }
}

void TAnchorVariationHeaderEx::BuildDeltas(const TVarAnchorLayerMaster& aMasterDefault,
                                           const TVarAnchorLayerMaster& aMasterPeak) {
    const TOTGPOSAnchorList& from = *aMasterDefault.Anchors();
    const TOTGPOSAnchorList& to = *aMasterPeak.Anchors();
    // Every slot gets an entry, also one without a valid pair of anchors, because skipping it
    // would shift the deltas of all later slots. From (100, 500) to a peak of (130, 520) the entry
    // is (30, 20).
    for (int32_t i = 0; i < from.Count(); ++i) {
        TCoordinatePoint delta;
        TOTGPOSAnchor* peak = nullptr;
        if (IsAnchorValid(from.Items(i)) && to.ValidAnchor(i, peak)) {
            delta.X = peak->fXCoord - from.Items(i)->fXCoord;
            delta.Y = peak->fYCoord - from.Items(i)->fYCoord;
        }
        fDeltas.Add(delta);
    }
}

TCoordinatePoint TAnchorVariationHeaderEx::GetSingleDelta(int32_t aComponentIndex) const {
    if (aComponentIndex < 0 || aComponentIndex >= fDeltas.Count()) {
        return {};
    }
    return fDeltas[aComponentIndex];
}

TAnchorVariationHeadersEx::TAnchorVariationHeadersEx(TObjectEx* aDefault)
    : TObjectVarHeaderList<TAnchorVariationHeaderEx>(aDefault) {}

TAnchorVariationHeadersEx::~TAnchorVariationHeadersEx() = default;

// Measures how far the source is from being aFactor times the target; 0 means an exact multiple.
// Source (10, 4), target (20, 10) and factor 0.5 give |10 - 10| = 0 and |4 - 5| = 1, so the result
// is 1. A slot the target lacks counts as (0, 0); extra target slots are not looked at.
double TAnchorVariationHeadersEx::Deviation(int32_t aSourceIndex, int32_t aTargetIndex,
                                            double aFactor) const {
    const TCoordinatePointList& source = Items(aSourceIndex)->fDeltas;
    const TCoordinatePointList& target = Items(aTargetIndex)->fDeltas;
    double result = 0;
    for (int32_t i = 0; i < source.Count(); ++i) {
        const TCoordinatePoint other = i < target.Count() ? target[i] : TCoordinatePoint{};
        result = std::max(
            {result, std::fabs(source[i].X - aFactor * other.X), std::fabs(source[i].Y - aFactor * other.Y)});
    }
    return result;
}

void TAnchorVariationHeadersEx::InterpolateFromDeltas(TVarAnchorLayerMaster& aLayer,
                                                      bool aAllowExtrapolation) const {
    // The cast also yields null for a null fDefault, and aLayer is then left untouched.
    const auto* defaultLayer = dynamic_cast<const TVarAnchorLayerMaster*>(fDefault);
    if (defaultLayer == nullptr) {
        return;
    }
    TCoordinatePointList sums;
    sums.SetCapacity(defaultLayer->Anchors()->Count());
    // One zero per default slot is needed up front, since Apply adds only to entries that exist
    // and would change nothing in an empty list.
    for (int32_t i = 0; i < defaultLayer->Anchors()->Count(); ++i) {
        sums.Add(TCoordinatePoint{});
    }
    const TBaseLayer* base = aLayer.BaseLayer();
    // Without a base layer there is no location to evaluate, so the sums stay zero and the
    // default's positions are used.
    if (base != nullptr) {
        for (const TAnchorVariationHeaderEx* header : *this) {
            header->Apply(sums, *base->Tuple(), aAllowExtrapolation);
        }
    }
    TOTGPOSAnchorList& anchors = *aLayer.Anchors();
    anchors.Assign(*defaultLayer->Anchors());
    // Every anchor moves, a locked one too: a lock keeps the designer's hand off a master's anchor, and
    // the position between masters must be the one the font's stored deltas give there.
    for (int32_t i = 0; i < anchors.Count() && i < sums.Count(); ++i) {
        TOTGPOSAnchor& anchor = *anchors.Items(i);
        anchor.fXCoord = RoundToAnchorCoord(anchor.fXCoord + sums[i].X);
        anchor.fYCoord = RoundToAnchorCoord(anchor.fYCoord + sums[i].Y);
    }
}

// ---------------------------------------------------------------------------------------------------
// Interpolator

TAnchorLayerInterpolator::TAnchorLayerInterpolator(TVariationAxes* aVariationAxes,
                                                   const TVarAnchorLayers* aLayers)
    : TGlyphLayerInterpolatorBase(aVariationAxes), fLayers(aLayers),
      fAnchorVariationHeaders(std::make_unique<TAnchorVariationHeadersEx>(
          aLayers != nullptr ? aLayers->DefaultMaster() : nullptr)) {}

TAnchorLayerInterpolator::~TAnchorLayerInterpolator() = default;

TFontMaster* TAnchorLayerInterpolator::GetDefaultMaster() {
    TVarAnchorLayerPrimary* layer = fLayers != nullptr ? fLayers->DefaultMaster() : nullptr;
    return layer != nullptr ? layer->fMaster : nullptr;
}

void TAnchorLayerInterpolator::AddMasterDeltas(TBaseLayer* aMaster, const TVarTuple& aStartTuple,
                                               const TVarTuple& aEndTuple) {
    // A master without a layer in this anchor adds no header.
    const TVarAnchorLayerPrimary* own = fLayers->FindByLayer(aMaster);
    if (own == nullptr) {
        return;
    }
    const TVarTuple& peak = *aMaster->Tuple();
    // The scratch layer receives the position the earlier headers predict at this master's peak,
    // and only the rest becomes the new delta. With a default x of 100, an earlier contribution of
    // 20 there and a master x of 150, scratch holds 120 and the delta is 30. Using the default's
    // 100 instead would count those 20 units twice.
    TVarAnchorLayerInterpolated scratch(peak);
    fAnchorVariationHeaders->InterpolateFromDeltas(scratch, false);
    auto header = std::make_unique<TAnchorVariationHeaderEx>(aStartTuple, peak, aEndTuple, fVariationAxes);
    header->BuildDeltas(scratch, *own);
    if (!header->Useless()) {
        fAnchorVariationHeaders->Add(std::move(header));
    }
}

void TAnchorLayerInterpolator::CollectMasters() {
    if (fLayers == nullptr) {
        return;
    }
    for (const TVarAnchorLayerPrimary* layer : *fLayers) {
        // The null test on fMaster has to stay ahead of the Enabled() call.
        if (!layer->fIgnore && layer->fMaster != nullptr && layer->fMaster->Enabled() &&
            layer->Anchors()->ContainsExistingAnchors()) {
            fMasters->Add(layer->fMaster);
        }
    }
}

void TAnchorLayerInterpolator::CombineHeaders() {
    fAnchorVariationHeaders->DoCombineEx();
}

void TAnchorLayerInterpolator::Generate(TVarAnchorLayerMaster& aTarget) const {
    // Targets may extrapolate, unlike the scratch layers in AddMasterDeltas, which are computed
    // with extrapolation off.
    fAnchorVariationHeaders->InterpolateFromDeltas(aTarget, true);
}

} // namespace qm
