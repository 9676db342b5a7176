// Drawing of a glyph's colour layers (outline/direct_drawing.h).

#include "fontcontainer/color_glyphs.h"
#include "fontcontainer/glyph_container.h"
#include "fontdata/kinds/glyph_drawing.h"
#include "outline/direct_drawing.h"
#include "outline/glyph_layer.h"
#include "outline/glyph_layers.h"
#include "outline/outline_base.h"
#include "outline/outline_data.h"
#include "outline/outline_elements.h"

namespace qm {

// Layers are painted in list order on one canvas, so a later layer covers an earlier one where
// both fill.
void TColorGlyphs::DrawOnBitmap(TCanvas& aCanvas, const TOutlineDrawOptions& aOutlineDrawOptions,
                                const TOutlinePositionScaleTransformData& aOutlinePositionScaleTransformData,
                                const TFontPalette& aFontPalette) const {
    if (Count() == 0) {
        if (TBaseGlyphLayer* layer = aOutlinePositionScaleTransformData.Layer) {
            layer->Outline()->DrawOnBitmap(aCanvas, aOutlineDrawOptions, aOutlinePositionScaleTransformData);
        }
        return;
    }
    // A copy, because the loop changes the fill colour and two flags, and the caller's options
    // must stay as they were.
    TOutlineDrawOptions options = aOutlineDrawOptions;
    TBaseLayer* location = aOutlinePositionScaleTransformData.Layer != nullptr
                               ? aOutlinePositionScaleTransformData.Layer->BaseLayer()
                               : nullptr;
    for (int32_t i = 0; i < Count(); ++i) {
        const TColorGlyph* colorGlyph = Items(i);
        // An unfilled drawing keeps the caller's colour. No index check is needed: GetColor
        // answers opaque black for an entry outside the palette.
        if (options.FillOutline) {
            options.FillColor = aFontPalette.GetColor(colorGlyph->PaletteEntryIndex());
        }
        if (colorGlyph->Glyph() != nullptr) {
            // The instance is held until its outline is drawn. A glyph that yields none is
            // skipped, and the later layers still draw.
            const std::unique_ptr<TLayerInstance> instance =
                colorGlyph->Glyph()->Layers()->InstanceNeededEx(location);
            if (instance && instance->Layer() != nullptr) {
                instance->Layer()->Outline()->DrawOnBitmap(aCanvas, options,
                                                           aOutlinePositionScaleTransformData);
            }
        }
        // Cleared after the first pass, since a later layer's background would paint over the
        // layers beneath it.
        options.FillBackground = false;
        options.ShowMetrics = false;
    }
}

} // namespace qm
