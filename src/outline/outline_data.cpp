/*
 * Ties a glyph layer to its outline and metrics, finds or builds the layer for a font location,
 * and works out which arrange and point commands a selection permits. TOutlineData forwards
 * changes in its outline and metrics to the owning layer, and cuts those callbacks before it frees
 * anything. TLayerInstance prefers a layer the glyph already has and otherwise owns an empty
 * interpolated one. The command flags are computed from plain counts and indexes, which two
 * overloads derive from a selection. The navigation functions climb from elements through outline
 * and layer to glyph and font, giving null when a link they test is missing.
 */
#include "outline/outline_data.h"

#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontdata/records/var_tuples.h"
#include "fontdata/unicode/content_serial.h"
#include "outline/glyph_layer.h"
#include "outline/glyph_layers.h"
#include "outline/layer_selection.h"
#include "outline/outline_base.h"
#include "outline/outline_element_list.h"
#include "outline/outline_elements.h"
#include "outline/outline_metrics.h"
#include "variation/base_layers.h"
#include "variation/font_masters.h"

namespace qm {

namespace {

TBaseLayer* FontDefaultMasterOfLayers(TGlyphLayers* aGlyphLayers) {
    TGlyphContainer* glyph = aGlyphLayers != nullptr ? aGlyphLayers->Glyph() : nullptr;
    TFontContainer* font = glyph != nullptr ? glyph->FontContainer() : nullptr;
    TFontMasters* masters = font != nullptr ? font->FontMasters() : nullptr;
    return masters != nullptr ? masters->DefaultMaster() : nullptr;
}

} // namespace

// ---- TOutlineData

TOutlineData::TOutlineData(TBaseGlyphLayer* aOwner)
    : fOwner(aOwner), fOutline(std::make_unique<TOutlineBase>(aOwner)), fMetrics(aOwner) {
    // The callbacks capture the raw owner pointer, so they must be cleared before the owner goes
    // away. Without an owner none are installed.
    if (aOwner != nullptr) {
        fOutline->fOnChange = [aOwner](TObjectEx* Sender) { aOwner->DoOutlineChange(Sender); };
        fMetrics.fOnChange = [aOwner](TObjectEx* Sender) { aOwner->DoMetricsChange(Sender); };
    }
}

TOutlineData::~TOutlineData() {
    // The layer is being torn down too: nothing freed here may call back into it.
    if (fOutline != nullptr) {
        fOutline->fOnChange = nullptr;
    }
    fMetrics.fOnChange = nullptr;
    fOutline.reset();
}

void TOutlineData::FreeOutline() {
    if (fOutline == nullptr) {
        return;
    }
    // The order matters. The callback goes first so that freeing the outline cannot reach the
    // layer, GlyphDataChanged runs while fOutline is still set, and the move empties fOutline
    // before the outline's destructor runs. A second call returns at the null test.
    fOutline->fOnChange = nullptr;
    GlyphDataChanged();
    std::unique_ptr<TOutlineBase> outline = std::move(fOutline);
    outline.reset();
}

// ---- TLayerInstance

TGlyphLayerNew* TLayerInstance::ExistingLayer(TGlyphLayers* aGlyphLayers, TBaseLayer* aLayer) {
    if (aLayer == nullptr) {
        aLayer = FontDefaultMasterOfLayers(aGlyphLayers);
    }
    // A disabled location is always interpolated, even where the glyph has a layer of its own.
    if (aLayer != nullptr && aLayer->Enabled() && aGlyphLayers != nullptr) {
        return aGlyphLayers->FindByLayer(aLayer);
    }
    return nullptr;
}

TLayerInstance::TLayerInstance(TGlyphLayers* aGlyphLayers, TBaseLayer* aLayer) {
    if (aLayer == nullptr) {
        aLayer = FontDefaultMasterOfLayers(aGlyphLayers);
    }
    // Null comes back for a disabled location, for missing glyph layers and for a location without
    // a layer. The default master is resolved above as well as inside ExistingLayer, because its
    // tuple is needed below when the search fails.
    fLayer = ExistingLayer(aGlyphLayers, aLayer);
    if (fLayer != nullptr) {
        return;
    }
    TVarTuple tuple;
    if (aLayer != nullptr) {
        if (const TVarTuple* location = aLayer->Tuple()) {
            tuple.Assign(*location);
        }
    }
    // Interpolation between the glyph's layers fills this layer once the layer interpolator exists;
    // until then it stays empty, which is also what a glyph without layers gets.
    fOwnedLayer = std::make_unique<TGlyphLayerInterpolated>(aGlyphLayers, tuple);
    // fLayer points either at a layer of the glyph, which is merely borrowed, or at fOwnedLayer;
    // fOwnsLayer tells the two apart.
    fLayer = fOwnedLayer.get();
    fOwnsLayer = true;
}

TLayerInstance::~TLayerInstance() {
    // fLayer may point into fOwnedLayer, so it is cleared before that object is freed. A borrowed
    // layer is left alone.
    fLayer = nullptr;
    fOwnedLayer.reset();
}

// ---- TGlyphLayerList

void TGlyphLayerList::SortLogical() {
    Sort([](TBaseGlyphLayer* const& a, TBaseGlyphLayer* const& b) -> int {
        const TBaseLayer* layerA = a != nullptr ? a->BaseLayer() : nullptr;
        const TBaseLayer* layerB = b != nullptr ? b->BaseLayer() : nullptr;
        if (layerA == nullptr || layerB == nullptr) {
            // A missing base layer compares as lower: if just a lacks one the result is 0 - 1 =
            // -1, and if both lack one it is 0. This also keeps the dereference below away from
            // null.
            return (layerA != nullptr) - (layerB != nullptr);
        }
        return layerA->Compare(*layerB);
    });
}

// ---- command flags

TColorGlyphArrangeOptions GetColorGlyphArrangeOptions(int32_t aSelectedCount, int32_t aSelectedIndex,
                                                      int32_t aColorLayerCount) {
    TColorGlyphArrangeOptions options;
    // One valid selected layer is required; otherwise the default flags are returned. With three
    // layers and index 2 selected, notFront is 2 < 2, false, and notBack is true, so it can only
    // move backward.
    if (aSelectedCount != 1 || aSelectedIndex < 0 || aSelectedIndex >= aColorLayerCount) {
        return options;
    }
    // The front of the colour layers is the end of their list.
    const bool notFront = aSelectedIndex < aColorLayerCount - 1;
    const bool notBack = aSelectedIndex > 0;
    options.BringToFront = notFront;
    options.SendToBack = notBack;
    options.BringForward = notFront;
    options.SendBackward = notBack;
    return options;
}

TElementArrangeOptions GetElementArrangeOptions(int32_t aSelectedCount, int32_t aElementCount,
                                                int32_t aFirstIndex, bool aFirstIsComponent) {
    TElementArrangeOptions options;
    const int32_t k = aSelectedCount;
    const int32_t m = aElementCount;
    // Some but not all elements selected: the selection can move as a block either way.
    const bool partOfSeveral = k > 1 && k < m;
    options.ChangeDirection = k > 0;
    options.ReplaceGlyph = k == 1 && aFirstIsComponent;
    // Here the front is index 0, the reverse of the colour layers above. Of five elements, a
    // single one at index 0 can only go back, while two selected ones can go both ways. With all
    // five selected partOfSeveral is false and both moves are off.
    options.BringToFront = (k == 1 && aFirstIndex > 0) || partOfSeveral;
    options.SendToBack = (k == 1 && aFirstIndex < m - 1) || partOfSeveral;
    options.BringForward = options.BringToFront;
    options.SendBackward = options.SendToBack;
    options.Align = k > 1;
    options.Distribute = k > 2;
    return options;
}

TElementArrangeOptions GetElementArrangeOptions(const TOutlineElements& aElements,
                                                const TElementSelection& aSelection) {
    // An empty selection has no element to read, so -1 stands for "none".
    const int32_t first = aSelection.Count() > 0 ? aSelection[0] : -1;
    const bool firstIsComponent =
        aElements.ValidIndex(first) && aElements[first]->ElementType() == TElementType::etComponent;
    return GetElementArrangeOptions(aSelection.Count(), aElements.Count(), first, firstIsComponent);
}

TPointSelectionOptions GetPointSelectionOptions(int32_t aSelectedCount, bool aSameElement) {
    TPointSelectionOptions options;
    const int32_t k = aSelectedCount;
    options.PointType = k > 0;
    options.Align = k > 1;
    options.Distribute = k > 2;
    // Join accepts exactly two or four points, so three selected points allow Align, Distribute
    // and AddOverlap but neither Join nor Split.
    options.Join = k == 2 || k == 4;
    options.Split = k == 2 && aSameElement;
    options.AddOverlap = k > 1;
    return options;
}

// ---- navigation

TOutlineBase* GetLayerOutline(TBaseGlyphLayer* aLayer) {
    if (aLayer == nullptr || aLayer->fMain == nullptr) {
        return nullptr;
    }
    return aLayer->fMain->Outline();
}

TOutlineMetrics* GetLayerMetrics(TBaseGlyphLayer* aLayer) {
    if (aLayer == nullptr || aLayer->fMain == nullptr) {
        return nullptr;
    }
    return aLayer->fMain->Metrics();
}

TGlyphContainer* GetLayerGlyph(TBaseGlyphLayer* aLayer) {
    return aLayer != nullptr ? GetLayersGlyph(aLayer->Owner()) : nullptr;
}

TFontContainer* GetLayerFont(TBaseGlyphLayer* aLayer) {
    TGlyphContainer* glyph = GetLayerGlyph(aLayer);
    return glyph != nullptr ? glyph->FontContainer() : nullptr;
}

TGlyphContainer* GetLayersGlyph(TGlyphLayers* aLayers) {
    return aLayers != nullptr ? CheckedCast<TGlyphContainer>(static_cast<TObjectEx*>(aLayers->Glyph()))
                              : nullptr;
}

TGlyphContainer* GetOutlineGlyph(TOutlineBase* aOutline) {
    return aOutline != nullptr ? GetLayerGlyph(aOutline->Parent()) : nullptr;
}

TGlyphContainer* GetElementsGlyph(TOutlineElements* aElements) {
    if (aElements == nullptr) {
        return nullptr;
    }
    return GetOutlineGlyph(CheckedCast<TOutlineBase>(aElements->fParent));
}

TFontContainer* GetElementsFont(TOutlineElements* aElements) {
    TGlyphContainer* glyph = GetElementsGlyph(aElements);
    return glyph != nullptr ? glyph->FontContainer() : nullptr;
}

TPointSelectionOptions GetPointSelectionOptions(const TPointSelection& aSelection) {
    // The count is tested first, so both entries exist when they are read. For other counts the
    // flag is false, which changes nothing because Split requires two points.
    const bool sameElement =
        aSelection.Count() == 2 && aSelection[0].ElementIndex == aSelection[1].ElementIndex;
    return GetPointSelectionOptions(aSelection.Count(), sameElement);
}

} // namespace qm
