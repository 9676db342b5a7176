#include "variation/glyph_variation_headers.h"

#include "fontdata/records/var_tuples.h"
#include "geometry/outline_contours.h"
#include "geometry/outline_contours_list.h"
#include "outline/composite_member.h"
#include "outline/glyph_layer.h"
#include "outline/glyph_layers.h"
#include "outline/outline_base.h"
#include "outline/outline_element_list.h"
#include "outline/outline_elements.h"
#include "outline/outline_metrics.h"
#include "rtl/streams.h"
#include "variation/base_layers.h"

#include <algorithm>
#include <cmath>

namespace qm {

namespace {

constexpr double kUselessGlyphDelta = 0.5;
constexpr double kSameGlyphDeltaTolerance = 1e-7;
// Four entries after the points and components: horizontal offset, advance width, vertical offset,
// advance height.
constexpr int32_t kGlyphPhantomDeltaCount = 4;

bool SameGlyphDelta(const TCoordinatePoint& a, const TCoordinatePoint& b) {
    return std::fabs(a.X - b.X) <= kSameGlyphDeltaTolerance &&
           std::fabs(a.Y - b.Y) <= kSameGlyphDeltaTolerance;
}

// Checks that aIndex .. aIndex + aCount - 1 lies in the list, with the list's own index error naming the
// first index outside it.
void CheckDeltaRange(const TDeltaList& aList, int32_t aIndex, int32_t aCount) {
    (void)aList.Items(aIndex);
    (void)aList.Items(aIndex + aCount - 1);
}

// The number of entries a header needs for the outline: points, components and the phantom entries.
int32_t GlyphDeltaEntryCount(TOutlineBase& aOutline) {
    return aOutline.NumberOfPoints() + aOutline.NumberOfComponentsElements() + kGlyphPhantomDeltaCount;
}

// Gives the layer an empty outline and, when there is a default master layer, its metrics.
void EmptyLayerWithDefaultMetrics(TBaseGlyphLayer& aLayer, const TBaseGlyphLayer* aDefault) {
    aLayer.Outline()->Clear();
    if (aDefault != nullptr && aDefault != &aLayer) {
        aLayer.Metrics()->Assign(*aDefault->Metrics());
    }
}

// The target's elements pair off with the source's: as many, of the same kinds in the same order, each
// path with a contour of the same curve kind and point count. Such an outline takes the source's drawing
// by value, without new elements.
bool ElementsPairOffForCopy(const TOutlineElements& aTarget, const TOutlineElements& aSource) {
    if (aTarget.Count() != aSource.Count()) {
        return false;
    }
    for (int32_t i = 0; i < aSource.Count(); ++i) {
        const TOutlineElement* source = aSource.Items(i);
        const TOutlineElement* target = aTarget.Items(i);
        if (source->ElementType() != target->ElementType()) {
            return false;
        }
        if (const TOutlinePath* sourcePath = source->AsPath()) {
            const TContour& a = sourcePath->Contour();
            // Of the source's element type, checked above: a path too.
            const TContour& b = static_cast<const TOutlinePath*>(target)->Contour();
            if (a.BezierCurve() != b.BezierCurve() || a.Count() != b.Count()) {
                return false;
            }
        }
    }
    return true;
}

// What TOutlineBase::AssignWithConnections gives, for elements that pair off: fresh elements' flags,
// the source's contours and members, and the instructions.
void CopyPairedElements(TOutlineBase& aTarget, TOutlineBase& aSource) {
    TOutlineElements& target = aTarget.Elements();
    const TOutlineElements& source = aSource.Elements();
    for (int32_t i = 0; i < source.Count(); ++i) {
        const TOutlineElement* from = source.Items(i);
        TOutlineElement* to = target.Items(i);
        to->ClearFlags();
        if (const TOutlinePath* fromPath = from->AsPath()) {
            const TContour& a = fromPath->Contour();
            // The elements pair off (ElementsPairOffForCopy): to is of from's element type.
            TContour& b = static_cast<TOutlinePath*>(to)->Contour();
            b.SetClosed(a.Closed());
            b.SetContourDirectionTmp(TContourDirection::cdClockwise);
            b.RecommendedChangeDirection = false;
            b.RecommendedSwap = false;
            for (int32_t j = 0; j < a.Count(); ++j) {
                b.Items(j)->Assign(*a.Items(j));
            }
        } else if (const TOutlineComponent* fromComponent = from->AsComponent()) {
            static_cast<TOutlineComponent*>(to)->CompositeMember().AssignEx(fromComponent->CompositeMember());
        }
    }
    TMemoryStream& instructions = aTarget.InstructionStream();
    TMemoryStream& sourceInstructions = aSource.InstructionStream();
    if (instructions.Size() != 0 || sourceInstructions.Size() != 0) {
        instructions.Clear();
        sourceInstructions.SetPosition(0);
        instructions.CopyFrom(sourceInstructions, sourceInstructions.Size());
    }
    target.Changed();
}

// The default master layer's outline and metrics into aLayer. A layer interpolated again (a preview
// that follows a slider, a scratch layer of the preparation) has the default's elements already and
// takes the new values in place.
void CopyDefaultLayerInto(TBaseGlyphLayer& aLayer, TBaseGlyphLayer& aDefault) {
    TOutlineBase& target = *aLayer.Outline();
    TOutlineBase& source = *aDefault.Outline();
    if (ElementsPairOffForCopy(target.Elements(), source.Elements())) {
        CopyPairedElements(target, source);
    } else {
        target.AssignWithConnections(source);
    }
    aLayer.Metrics()->Assign(*aDefault.Metrics());
}

TObjectEx* DefaultMasterOfLayers(const TGlyphLayers* aLayers) {
    const TGlyphLayerMaster* layer = aLayers != nullptr ? aLayers->DefaultMaster() : nullptr;
    return layer != nullptr ? layer->fMaster : nullptr;
}

} // namespace

void TDeltaList::Init(int32_t aCount) {
    fItems.assign(static_cast<size_t>(std::max(aCount, 0)), TVarDelta{});
}

int32_t TDeltaList::Active(int32_t aIndex, int32_t aCount) const {
    if (aCount < 1) {
        return 0;
    }
    CheckDeltaRange(*this, aIndex, aCount);
    int32_t result = 0;
    for (int32_t i = aIndex; i < aIndex + aCount; ++i) {
        if (Items(i)->Active()) {
            ++result;
        }
    }
    return result;
}

bool TDeltaList::Same(const TDeltaList& aOther) const {
    if (Count() != aOther.Count()) {
        return false;
    }
    for (int32_t i = 0; i < Count(); ++i) {
        if (!SameGlyphDelta(Items(i)->delta, aOther.Items(i)->delta)) {
            return false;
        }
    }
    return true;
}

bool TDeltaList::Same(int32_t aIndex, int32_t aCount) const {
    if (aCount <= 1) {
        return true;
    }
    CheckDeltaRange(*this, aIndex, aCount);
    const TCoordinatePoint& first = Items(aIndex)->delta;
    for (int32_t i = aIndex + 1; i < aIndex + aCount; ++i) {
        if (!SameGlyphDelta(Items(i)->delta, first)) {
            return false;
        }
    }
    return true;
}

TTupleVariationHeader::TTupleVariationHeader(TGlyphLayers* aLayers) : fLayers(aLayers) {}

TTupleVariationHeader::TTupleVariationHeader(TGlyphLayers* aLayers, const TVarTuple& aStartTuple,
                                             const TVarTuple& aPeakTuple, const TVarTuple& aEndTuple,
                                             TVariationAxes* aVariationAxes)
    : TVarBaseHeader(aStartTuple, aPeakTuple, aEndTuple, aVariationAxes), fLayers(aLayers) {}

TTupleVariationHeader::~TTupleVariationHeader() = default;

bool TTupleVariationHeader::Useless() const {
    for (const TVarDelta& item : fDeltas) {
        if (std::fabs(item.delta.X) >= kUselessGlyphDelta || std::fabs(item.delta.Y) >= kUselessGlyphDelta) {
            return false;
        }
    }
    return true;
}

bool TTupleVariationHeader::Apply(TBaseGlyphLayer* aGlyphOutlineLayer, bool aAllowExtrapolation) const {
    if (aGlyphOutlineLayer == nullptr) {
        return false;
    }
    const double s = CalcAxisScalar(*aGlyphOutlineLayer->BaseLayer()->Tuple(), aAllowExtrapolation);
    if (SameValueCoarse(s, 0)) {
        return true;
    }
    if (fIncompatible) {
        return false;
    }
    TOutlineBase& outline = *aGlyphOutlineLayer->Outline();
    // Deltas of another layout (a header read for a different outline, or a default layer changed since
    // the header was built) would move the wrong points or read past the list.
    const int32_t n = fDeltas.Count();
    if (n != GlyphDeltaEntryCount(outline)) {
        return false;
    }
    TOutlineElements& elements = outline.Elements();
    int32_t e = 0;
    for (TContour* contour : elements.OutlineContours()) {
        for (TTrueTypePoint* point : *contour) {
            const TVarDelta* item = fDeltas.Items(e++);
            if (item->available) {
                point->Coordinate.X += s * item->delta.X;
                point->Coordinate.Y += s * item->delta.Y;
            }
        }
    }
    int32_t k = 0;
    for (TCompositeMember* member : elements.OutlineComponents()) {
        const TVarDelta* item = fDeltas.Items(e++);
        if (item->available) {
            member->offsetX += s * item->delta.X;
            member->offsetY += s * item->delta.Y;
        }
        if (k < static_cast<int32_t>(fTransform.size())) {
            const TVarCompMatrix& m = fTransform[static_cast<size_t>(k)];
            member->xScale += s * m.DeltaxScale;
            member->yScale += s * m.DeltayScale;
            member->scale01 += s * m.Deltascale01;
            member->scale10 += s * m.Deltascale10;
        }
        ++k;
    }
    // The layer keeps its origin where it is and moves the outline instead: an origin moving right
    // leaves the outline further left of it (as HarfBuzz and FreeType draw a moved pp1).
    aGlyphOutlineLayer->Metrics()->VFInc(-s * fDeltas.Items(n - 4)->delta.X,
                                         s * fDeltas.Items(n - 3)->delta.X, s * fDeltas.Items(n - 2)->delta.Y,
                                         s * fDeltas.Items(n - 1)->delta.Y);
    outline.Changed();
    return true;
}

TTupleVariationHeaders::TTupleVariationHeaders(TGlyphLayers* aLayers)
    : TObjectVarHeaderList<TTupleVariationHeader>(DefaultMasterOfLayers(aLayers)), fLayers(aLayers) {}

TTupleVariationHeaders::~TTupleVariationHeaders() = default;

double TTupleVariationHeaders::Deviation(int32_t aSourceIndex, int32_t aTargetIndex, double aFactor) const {
    const TDeltaList& source = Items(aSourceIndex)->fDeltas;
    const TDeltaList& target = Items(aTargetIndex)->fDeltas;
    double result = 0;
    for (int32_t i = 0; i < source.Count(); ++i) {
        const TCoordinatePoint& s = source.Items(i)->delta;
        const TCoordinatePoint t = i < target.Count() ? target.Items(i)->delta : TCoordinatePoint{};
        result = std::max(result, std::fabs(s.X - aFactor * t.X));
        result = std::max(result, std::fabs(s.Y - aFactor * t.Y));
    }
    return result;
}

bool TTupleVariationHeaders::InterpolateFromDeltas(TBaseGlyphLayer* aGlyphOutlineLayer,
                                                   bool aAllowExtrapolation) const {
    if (aGlyphOutlineLayer == nullptr) {
        return false;
    }
    TGlyphLayerMaster* defaultLayer = fLayers != nullptr ? fLayers->DefaultMaster() : nullptr;
    if (defaultLayer == nullptr) {
        EmptyLayerWithDefaultMetrics(*aGlyphOutlineLayer, nullptr);
        return false;
    }
    if (defaultLayer != aGlyphOutlineLayer) {
        CopyDefaultLayerInto(*aGlyphOutlineLayer, *defaultLayer);
    }
    for (const TTupleVariationHeader* header : *this) {
        if (!header->Apply(aGlyphOutlineLayer, aAllowExtrapolation)) {
            EmptyLayerWithDefaultMetrics(*aGlyphOutlineLayer, defaultLayer);
            return false;
        }
    }
    return true;
}

void TTupleVariationHeaders::GenerateLayer(TFontMaster* aMaster) {
    if (fLayers == nullptr || aMaster == nullptr || fLayers->FindByLayer(aMaster) != nullptr) {
        return;
    }
    TGlyphLayerMaster* layer = fLayers->AddMaster(aMaster);
    // Filling a master layer changes its main outline, which would drop the glyph's interpolator, and
    // with it this list, while it is being read.
    layer->DoStateChange(TLayerStates{TLayerState::lsInterpolating}, {});
    try {
        InterpolateFromDeltas(layer, false);
    } catch (...) {
        layer->DoStateChange({}, TLayerStates{TLayerState::lsInterpolating});
        throw;
    }
    layer->DoStateChange({}, TLayerStates{TLayerState::lsInterpolating});
}

bool TTupleVariationHeaders::FullyCompatible() const {
    return std::none_of(begin(), end(),
                        [](const TTupleVariationHeader* header) { return header->fIncompatible; });
}

} // namespace qm
