// Outline operations applied to every glyph of the font: curve kinds, components, open contours and
// the default drawing of ".notdef". The caller holds the update bracket.

#include "fontcontainer/font_container.h"

#include "fontcontainer/glyph_container.h"
#include "fontdata/records/font_data_types.h"
#include "fontdata/records/global_metrics.h"
#include "outline/glyph_layer.h"
#include "outline/glyph_layers.h"
#include "outline/layer_selection.h"
#include "outline/outline_base.h"
#include "variation/font_masters.h"
#include "variation/variation_metrics.h"

#include <memory>

namespace qm {

// Like the other loops over the font, this visits each glyph once and leaves the actual work to
// the glyph or its layers; the container decides nothing itself.
void TFontContainer::ConvertVariableComposites() {
    for (TGlyphContainer* glyph : *this) {
        glyph->ConvertVariableComposites();
    }
}

void TFontContainer::DecomposeHybrids() {
    for (TGlyphContainer* glyph : *this) {
        glyph->DecomposeHybrids();
    }
}

void TFontContainer::ForceSupportedComponents() {
    for (TGlyphContainer* glyph : *this) {
        glyph->Layers()->ForceSupportedComponents();
    }
}

void TFontContainer::FlattenComponents() {
    for (TGlyphContainer* glyph : *this) {
        glyph->Layers()->FlattenComponents();
    }
}

void TFontContainer::ForceCubicBezierCurves() {
    for (TGlyphContainer* glyph : *this) {
        glyph->ForceCubicBezierCurves();
    }
}

void TFontContainer::ForceQuadraticBezierCurves() {
    for (TGlyphContainer* glyph : *this) {
        glyph->ForceQuadraticBezierCurves();
    }
}

void TFontContainer::DeleteOpenContours() {
    for (TGlyphContainer* glyph : *this) {
        glyph->DeleteOpenContours();
    }
}

void TFontContainer::ProcessElementsOutOfBounds() {
    for (TGlyphContainer* glyph : *this) {
        glyph->ProcessElementsOutOfBounds();
    }
}

void TFontContainer::RemoveAllGlyphOutlines() {
    for (TGlyphContainer* glyph : *this) {
        glyph->RemoveAllOutlines();
    }
}

void TFontContainer::InvalidateValidationIssues() {
    for (TGlyphContainer* glyph : *this) {
        glyph->Layers()->InvalidateValidationIssues();
    }
}

void TFontContainer::ClearAnchorSelections() {
    for (TGlyphContainer* glyph : *this) {
        glyph->AnchorSelection()->Clear();
    }
}

void TFontContainer::ClearReferences() {
    for (TGlyphContainer* glyph : *this) {
        glyph->ClearReferences();
    }
}

// Tests and decomposes only the layer of the default master; a glyph without that layer is
// skipped. Decompose() is not told the glyph index, so it is not limited to the component that was
// searched for.
void TFontContainer::DecomposeCompositesThatUseGlyph(int32_t aGlyphIndex) {
    for (TGlyphContainer* glyph : *this) {
        TGlyphLayerMaster* layer = glyph->Layers()->DefaultMaster();
        if (layer != nullptr && layer->Outline()->UsesGlyph(aGlyphIndex)) {
            layer->Decompose();
        }
    }
}

// The decision is made for each glyph over all its layers together, and a match decomposes them
// all.
void TFontContainer::ProcessComponentAction(TComponentAction aComponentAction) {
    if (aComponentAction == TComponentAction::comNoChange) {
        return;
    }
    for (TGlyphContainer* glyph : *this) {
        TGlyphLayers& layers = *glyph->Layers();
        bool decompose = false;
        switch (aComponentAction) {
        case TComponentAction::comDecomposeAll:
            decompose = true;
            break;
        case TComponentAction::comDecomposeScaled:
            decompose = layers.ContainsScaledComponent();
            break;
        case TComponentAction::comDecomposeOverlapping:
            decompose = layers.ContainsOverlappingComponents();
            break;
        case TComponentAction::comDecomposeOverScal:
            // The overlap test runs only if no scaled component was found.
            decompose = layers.ContainsScaledComponent() || layers.ContainsOverlappingComponents();
            break;
        // Already handled by the early return; the case is there so that the switch names every
        // action.
        case TComponentAction::comNoChange:
            break;
        }
        if (decompose) {
            layers.Decompose();
        }
    }
}

// Leaves a glyph alone if its main outline has any content. Otherwise it draws the missing-glyph
// box for every master, sized by that master's cap height.
void TFontContainer::ForceNotdefOutline(TGlyphContainer* aGlyph) {
    if (TOutlineBase* main = aGlyph->MainOutline(); main != nullptr && !main->IsEmpty()) {
        return;
    }
    // Discards what is left in all layers, so each master starts from an empty one.
    aGlyph->Layers()->Clear();
    const int32_t unitsPerEm = fGlobalMetrics->fUnitsPerEm;
    for (TFontMaster* master : *fFontMasters) {
        int32_t height = 0;
        {
            // The metrics object is owned here and freed at the end of the block; only the height
            // is carried out of it.
            const std::unique_ptr<TMetricsInstance> metrics = fFontMasters->MetricsNeeded(master);
            height = metrics->Metrics()->f_cpht;
        }
        // A cap height below a quarter of the em, zero included, is taken as unusable. At 1000
        // units the limit is 250, and anything lower is replaced by 700.
        if (unitsPerEm / 4.0 > height) {
            height = RoundToInt(unitsPerEm * 0.7);
        }
        // Integer arithmetic from left to right: 700 * 3 / 4 gives 525, while 3 / 4 computed first
        // would give 0.
        const int32_t width = height * 3 / 4;
        // About an eighth of the height, rounded to a multiple of ten: 700 * 0.0125 is 8.75, which
        // rounds to 9 and gives 90.
        const int32_t thickness = RoundToInt(height * 0.0125) * 10;
        aGlyph->Layers()
            ->ForceMaster(master, false)
            ->AddMissingGlyphOutlines(width, height, thickness, thickness);
    }
}

} // namespace qm
