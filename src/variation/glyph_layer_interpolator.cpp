/*
 * Builds the variation headers of one glyph master by master and replays them to give a layer at a
 * location. AddMasterDeltas measures a master against the default layer plus the headers added
 * before it, so the order in which masters arrive decides what each header holds. CombineHeaders
 * closes the preparation, and InterpolateLayer then applies the finished list to a caller's layer.
 * The advance-width classes take the same path with one integer per header in place of point,
 * component and metric differences.
 */
#include "variation/glyph_layer_interpolator.h"

#include "fontdata/kinds/issue_kinds.h"
#include "fontdata/records/var_tuples.h"
#include "foundation/performance_manager.h"
#include "geometry/outline_contours.h"
#include "geometry/outline_contours_list.h"
#include "outline/composite_member.h"
#include "outline/glyph_layer.h"
#include "outline/glyph_layers.h"
#include "outline/outline_base.h"
#include "outline/outline_element_list.h"
#include "outline/outline_metrics.h"
#include "variation/base_layers.h"

#include <cmath>
#include <memory>

namespace qm {

namespace {

// The master layer's outline has the interpolated layer's structure: as many contours with as many
// points each, and as many components. Differences can only be taken point by point between such
// outlines; a layer whose compatibility record is stale must not be read past its ends.
bool SameOutlineStructureForDeltas(TOutlineBase& aMaster, TOutlineBase& aInterpolated) {
    TOutlineElements& master = aMaster.Elements();
    TOutlineElements& interpolated = aInterpolated.Elements();
    TOutlineContours& masterContours = master.OutlineContours();
    TOutlineContours& interpolatedContours = interpolated.OutlineContours();
    // Both counts are compared before the loop, which indexes the two contour lists with the same
    // c.
    if (masterContours.Count() != interpolatedContours.Count() ||
        master.OutlineComponents().Count() != interpolated.OutlineComponents().Count()) {
        return false;
    }
    for (int32_t c = 0; c < masterContours.Count(); ++c) {
        // The match is contour by contour, not by total: contours of 4 and 8 points against 8 and
        // 4 fail at c = 0, although both outlines have 12 points.
        if (masterContours.Items(c)->Count() != interpolatedContours.Items(c)->Count()) {
            return false;
        }
    }
    return true;
}

// The master layer's differences from the interpolated one, in the headers' entry layout.
void AddGlyphLayerDeltas(TTupleVariationHeader& aHeader, TBaseGlyphLayer& aMaster,
                         TBaseGlyphLayer& aInterpolated) {
    // Needs outlines that have passed SameOutlineStructureForDeltas: the loops are bounded by the
    // interpolated outline and index the master's contours, points and components without checks
    // of their own.
    TOutlineElements& master = aMaster.Outline()->Elements();
    TOutlineElements& interpolated = aInterpolated.Outline()->Elements();
    TOutlineContours& masterContours = master.OutlineContours();
    TOutlineContours& interpolatedContours = interpolated.OutlineContours();
    for (int32_t c = 0; c < interpolatedContours.Count(); ++c) {
        const TContour& from = *interpolatedContours.Items(c);
        const TContour& to = *masterContours.Items(c);
        for (int32_t j = 0; j < from.Count(); ++j) {
            const TCoordinatePoint& a = from.Items(j)->Coordinate;
            const TCoordinatePoint& b = to.Items(j)->Coordinate;
            // Master minus reference, so the delta applied at full weight lands on the master: 120
            // in the master against 100 interpolated stores 20.
            aHeader.fDeltas.AddDelta(b.X - a.X, b.Y - a.Y);
        }
    }
    TOutlineComponents& masterComponents = master.OutlineComponents();
    TOutlineComponents& interpolatedComponents = interpolated.OutlineComponents();
    for (int32_t k = 0; k < interpolatedComponents.Count(); ++k) {
        const TCompositeMember& a = *interpolatedComponents.Items(k);
        const TCompositeMember& b = *masterComponents.Items(k);
        // Each component adds one offset entry after all the point entries, while its scale
        // differences go to fTransform, which so gains one element per component in the same
        // order.
        aHeader.fDeltas.AddDelta(b.offsetX - a.offsetX, b.offsetY - a.offsetY);
        aHeader.fTransform.push_back(TVarCompMatrix{b.xScale - a.xScale, b.yScale - a.yScale,
                                                    b.scale01 - a.scale01, b.scale10 - a.scale10});
    }
    const TOutlineMetrics& l = *aMaster.Metrics();
    const TOutlineMetrics& i = *aInterpolated.Metrics();
    // Four metric entries close the list: horizontal origin, advance width, vertical origin,
    // advance height. The first two move only X and the last two only Y. Code that finds them
    // counts back from the end, so nothing may be added after them.
    aHeader.fDeltas.AddDelta(l.HorizontalOffset() - i.HorizontalOffset(), 0);
    aHeader.fDeltas.AddDelta(l.IntValueAW() - i.IntValueAW(), 0);
    aHeader.fDeltas.AddDelta(0, l.VerticalOffset() - i.VerticalOffset());
    aHeader.fDeltas.AddDelta(0, l.IntValueAH() - i.IntValueAH());
}

// Some header has a weight at aTuple (without extrapolation): interpolating there changes the default.
bool HeadersReachLocation(const TTupleVariationHeaders& aHeaders, const TVarTuple& aTuple) {
    for (const TTupleVariationHeader* header : aHeaders) {
        // One header with a nonzero scalar is enough. An empty list gives false, so the first
        // master is measured against the default layer directly.
        if (!SameValueCoarse(header->CalcAxisScalar(aTuple, false), 0)) {
            return true;
        }
    }
    return false;
}

} // namespace

TGlyphLayerInterpolator::TGlyphLayerInterpolator(TVariationAxes* aVariationAxes, TGlyphLayers* aLayers)
    : TGlyphLayerInterpolatorGen(aVariationAxes, aLayers),
      fTupleVariationHeaders(std::make_unique<TTupleVariationHeaders>(aLayers)) {}

TGlyphLayerInterpolator::~TGlyphLayerInterpolator() = default;

void TGlyphLayerInterpolator::AddMasterDeltas(TBaseLayer* aMaster, const TVarTuple& aStartTuple,
                                              const TVarTuple& aEndTuple) {
    if (fLayers == nullptr || aMaster == nullptr) {
        return;
    }
    TGlyphLayerMaster* layer = fLayers->FindByLayer(aMaster);
    if (layer == nullptr || layer->fIgnore) {
        return;
    }
    const TVarTuple& peak = *aMaster->Tuple();
    // Where no header built so far reaches, the interpolation is the default master layer itself: the
    // differences are taken against it, without a copy (the masters next to the default, on every axis).
    TBaseGlyphLayer* reference = fLayers->DefaultMaster();
    // When there is no default master, compatible is false, and the short-circuit tests below then
    // keep the null reference from being used.
    bool compatible =
        reference != nullptr && !layer->CompatibilityIssues().Contains(TLayerCompatibilityIssue::lciOutlines);
    if (compatible && HeadersReachLocation(*fTupleVariationHeaders, peak)) {
        reference = ScratchLayerAt(peak);
        // Extrapolation is off here, as in the HeadersReachLocation test, so both judge the
        // headers' reach the same way. A false result leads to the incompatible header below.
        compatible = fTupleVariationHeaders->InterpolateFromDeltas(reference, false);
    }
    compatible = compatible && SameOutlineStructureForDeltas(*layer->Outline(), *reference->Outline());
    if (!compatible) {
        auto header =
            std::make_unique<TTupleVariationHeader>(fLayers, aStartTuple, peak, aEndTuple, fVariationAxes);
        // This header carries no deltas and is added without the Useless() test, because its
        // presence in the list is what marks the glyph as incompatible.
        header->fIncompatible = true;
        fTupleVariationHeaders->Add(std::move(header));
        return;
    }
    auto header =
        std::make_unique<TTupleVariationHeader>(fLayers, aStartTuple, peak, aEndTuple, fVariationAxes);
    // Room for the point entries, the component entries and the four metric entries: a plain
    // outline of 12 points reserves 16.
    header->fDeltas.SetCapacity(layer->Outline()->NumberOfPoints() +
                                layer->Outline()->NumberOfComponentsElements() + 4);
    AddGlyphLayerDeltas(*header, *layer, *reference);
    // Later masters are measured against the list as it stands, so a header dropped here plays no
    // part in their reference.
    if (!header->Useless()) {
        fTupleVariationHeaders->Add(std::move(header));
    }
}

void TGlyphLayerInterpolator::CombineHeaders() {
    // The scratch layer serves only AddMasterDeltas. Should another master be added later,
    // ScratchLayerAt creates a new one.
    fScratchLayer.reset();
    fTupleVariationHeaders->DoCombineEx();
}

// Only the location is set here. On reuse the outline and metrics are still those of the previous
// master, so the caller must interpolate into the layer before reading it. The interpolator keeps
// ownership, and the next call moves the same layer elsewhere.
TGlyphLayerInterpolated* TGlyphLayerInterpolator::ScratchLayerAt(const TVarTuple& aTuple) {
    if (fScratchLayer == nullptr) {
        fScratchLayer = std::make_unique<TGlyphLayerInterpolated>(fLayers, aTuple);
    } else {
        fScratchLayer->BaseLayer()->Tuple()->Assign(aTuple);
    }
    return fScratchLayer.get();
}

void TGlyphLayerInterpolator::InterpolateLayer(TGlyphLayerNew* aLayer) {
    const TPerformanceTimerScope timer(u"fMasters.Interpolateoutlines");
    // Extrapolation is on, unlike while the headers are built, so a layer placed beyond an axis
    // end follows the deltas further.
    fTupleVariationHeaders->InterpolateFromDeltas(aLayer, true);
}

TTupleVariationHeaderAdvanceWidth::TTupleVariationHeaderAdvanceWidth(const TVarTuple& aStartTuple,
                                                                     const TVarTuple& aPeakTuple,
                                                                     const TVarTuple& aEndTuple,
                                                                     TVariationAxes* aVariationAxes)
    : TVarBaseHeader(aStartTuple, aPeakTuple, aEndTuple, aVariationAxes) {}

TTupleVariationHeaderAdvanceWidth::~TTupleVariationHeaderAdvanceWidth() = default;

bool TTupleVariationHeaderAdvanceWidth::Useless() const {
    // An exact comparison is enough because the delta is an integer.
    return fDeltaAdvanceWidth == 0;
}

void TTupleVariationHeaderAdvanceWidth::Apply(TBaseGlyphLayer* aGlyphOutlineLayer,
                                              bool aAllowExtrapolation) const {
    if (aGlyphOutlineLayer == nullptr) {
        return;
    }
    // The scalar is taken at the target layer's own location, so that tuple must be set before the
    // call.
    const double s = CalcAxisScalar(*aGlyphOutlineLayer->BaseLayer()->Tuple(), aAllowExtrapolation);
    if (SameValueCoarse(s, 0)) {
        return;
    }
    // The amount is added to the current width: a delta of 40 at scalar 0.5 passes 20.
    aGlyphOutlineLayer->Metrics()->VFInc(0, s * fDeltaAdvanceWidth, 0, 0);
}

TTupleVariationHeadersAdvanceWidth::TTupleVariationHeadersAdvanceWidth(TObjectEx* aDefault,
                                                                       TGlyphLayers* aLayers)
    : TObjectVarHeaderList<TTupleVariationHeaderAdvanceWidth>(aDefault), fLayers(aLayers) {}

TTupleVariationHeadersAdvanceWidth::~TTupleVariationHeadersAdvanceWidth() = default;

double TTupleVariationHeadersAdvanceWidth::Deviation(int32_t aSourceIndex, int32_t aTargetIndex,
                                                     double aFactor) const {
    // Zero means the source is exactly aFactor times the target. With deltas 31 and 60 and a
    // factor of 0.5 the result is 1.
    return std::fabs(Items(aSourceIndex)->fDeltaAdvanceWidth -
                     aFactor * Items(aTargetIndex)->fDeltaAdvanceWidth);
}

void TTupleVariationHeadersAdvanceWidth::InterpolateFromDeltas(TBaseGlyphLayer* aGlyphOutlineLayer,
                                                               bool aAllowExtrapolation) const {
    if (aGlyphOutlineLayer == nullptr) {
        return;
    }
    aGlyphOutlineLayer->Outline()->Clear();
    TGlyphLayerMaster* defaultLayer = fLayers != nullptr ? fLayers->DefaultMaster() : nullptr;
    // When the target is the default layer itself there is nothing to copy, and the headers add to
    // its own metrics.
    if (defaultLayer != nullptr && defaultLayer != aGlyphOutlineLayer) {
        aGlyphOutlineLayer->Metrics()->Assign(*defaultLayer->Metrics());
    }
    // Apply increments the metrics, so the default's values have to be in place before this loop.
    for (const TTupleVariationHeaderAdvanceWidth* header : *this) {
        header->Apply(aGlyphOutlineLayer, aAllowExtrapolation);
    }
}

TGlyphLayerInterpolatorAdvanceWidth::TGlyphLayerInterpolatorAdvanceWidth(TVariationAxes* aVariationAxes,
                                                                         TGlyphLayers* aLayers)
    : TGlyphLayerInterpolatorEx(aVariationAxes, aLayers) {
    // A glyph without a default layer still gets a header list, with a null default.
    TGlyphLayerMaster* defaultLayer = aLayers != nullptr ? aLayers->DefaultMaster() : nullptr;
    fTupleVariationHeaders = std::make_unique<TTupleVariationHeadersAdvanceWidth>(
        defaultLayer != nullptr ? defaultLayer->fMaster : nullptr, aLayers);
}

TGlyphLayerInterpolatorAdvanceWidth::~TGlyphLayerInterpolatorAdvanceWidth() = default;

void TGlyphLayerInterpolatorAdvanceWidth::AddMasterDeltas(TBaseLayer* aMaster, const TVarTuple& aStartTuple,
                                                          const TVarTuple& aEndTuple) {
    if (fLayers == nullptr || aMaster == nullptr) {
        return;
    }
    TGlyphLayerMaster* layer = fLayers->FindByLayer(aMaster);
    if (layer == nullptr) {
        return;
    }
    const TVarTuple& peak = *aMaster->Tuple();
    // A fresh layer for each master, placed at its peak. Only its metrics matter, since the
    // interpolation clears the outline.
    TGlyphLayerInterpolated interpolated(fLayers, peak);
    fTupleVariationHeaders->InterpolateFromDeltas(&interpolated, false);
    auto header =
        std::make_unique<TTupleVariationHeaderAdvanceWidth>(aStartTuple, peak, aEndTuple, fVariationAxes);
    // The part of the width that earlier headers do not explain: 620 in the master against 600
    // interpolated leaves 20.
    header->fDeltaAdvanceWidth = layer->Metrics()->IntValueAW() - interpolated.Metrics()->IntValueAW();
    if (!header->Useless()) {
        fTupleVariationHeaders->Add(std::move(header));
    }
}

void TGlyphLayerInterpolatorAdvanceWidth::CombineHeaders() {
    fTupleVariationHeaders->DoCombineEx();
}

} // namespace qm
