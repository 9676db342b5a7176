// Drawing of outlines and layers onto canvases and bitmaps, through the direct drawing of
// outline/direct_drawing.h.

#include "fontcontainer/color_glyphs.h"
#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontdata/kinds/glyph_drawing.h"
#include "fontdata/records/global_metrics.h"
#include "foundation/garbage_collector.h"
#include "outline/direct_drawing.h"
#include "outline/glyph_layer.h"
#include "outline/outline_base.h"
#include "outline/outline_data.h"
#include "outline/outline_elements.h"
#include "platform/raster_canvas.h"

namespace qm {

// Only the element list reaches the drawing routine, so whatever owns the outline, a layer's
// drawing or its mask, is drawn by the same path.
void TOutlineBase::DrawOnBitmap(
    TCanvas& aCanvas, const TOutlineDrawOptions& aOutlineDrawOptions,
    const TOutlinePositionScaleTransformData& aOutlinePositionScaleTransformData) {
    DrawOutlineElements(aCanvas, Elements(), aOutlineDrawOptions, aOutlinePositionScaleTransformData);
}

void TBaseGlyphLayer::DrawOnBitmap(TCanvas& aCanvas, const TOutlineDrawOptions& aOutlineDrawOptions,
                                   const TOutlinePositionScaleTransformData& aTransformData) {
    // Working copy, because the colour branch overwrites DrawLine; the monochrome branch passes
    // the caller's value on unchanged.
    TOutlineDrawOptions options = aOutlineDrawOptions;
    TGlyphContainer* glyph = Glyph();
    // A free-standing layer has no colour data: it draws its outline.
    const TGlyphDrawMode mode =
        glyph != nullptr ? glyph->ModeNormalized(options.GlyphDrawMode) : TGlyphDrawMode::gdmMonochrome;
    TFontContainer* font = Font();
    switch (mode) {
    case TGlyphDrawMode::gdmMonochrome:
        Outline()->DrawOnBitmap(aCanvas, options, aTransformData);
        break;
    case TGlyphDrawMode::gdmColorCOLR:
    case TGlyphDrawMode::gdmColorDev:
        // Tests the mode the caller asked for, not the normalised one, and replaces the caller's
        // DrawLine either way: a request for gdmColorDev gives True even where normalising turned
        // it into gdmColorCOLR.
        options.DrawLine = aOutlineDrawOptions.GlyphDrawMode == TGlyphDrawMode::gdmColorDev;
        // The glyph needs no null test here, since without one the mode is gdmMonochrome. A
        // palette index out of range draws nothing at all; there is no fall back to the plain
        // outline.
        if (font != nullptr && glyph->ColorGlyphs() != nullptr &&
            font->Palettes()->ValidIndex(options.PaletteIndex)) {
            glyph->ColorGlyphs()->DrawOnBitmap(aCanvas, options, aTransformData,
                                               *font->Palettes()->Items(options.PaletteIndex));
        }
        break;
    case TGlyphDrawMode::gdmColorSVG:
        if (font != nullptr) {
            DrawSVGDocumentOnCanvas(aCanvas, glyph->SVGDocument(), font->GlobalMetrics()->fUnitsPerEm,
                                    options, aTransformData);
        }
        break;
    default:
        break;
    }
}

void TBaseGlyphLayer::DrawAlpha(TCanvasBitmap& aBitmap, const TOutlineDrawOptions& aOutlineDrawOptions,
                                const TOutlinePositionScaleTransformData& aTransformData) {
    // DrawCanvas relies on this test when its destination rectangle is empty.
    if (aBitmap.IsEmpty()) {
        return;
    }
    DrawLayerOnBitmap(aBitmap, *this, aOutlineDrawOptions, aTransformData);
}

void TBaseGlyphLayer::DrawCanvas(TCanvas& aCanvas, const TRect& aDestRect,
                                 const TOutlineDrawOptions& aOutlineDrawOptions,
                                 const TOutlinePositionScaleTransformData& aTransformData) {
    // Negative sizes are clamped: a rectangle from Left 10 to Right 5 has width -5 and gives a
    // bitmap 0 pixels wide, which DrawAlpha then leaves alone.
    auto bitmap =
        std::make_unique<TCanvasBitmap>(std::max(0, aDestRect.Width()), std::max(0, aDestRect.Height()));
    TOutlinePositionScaleTransformData transform = aTransformData;
    // Canvas coordinates become bitmap coordinates: with Left 100 an origin at X 130 lands at 30.
    // Only the origin moves, the scale stays.
    transform.Origin.X -= static_cast<float>(aDestRect.Left);
    transform.Origin.Y -= static_cast<float>(aDestRect.Top);
    // Must come before DrawAlpha, which takes the bitmap's picture as the background when it does
    // not fill one itself.
    if (!aOutlineDrawOptions.FillBackground) {
        aCanvas.CopyToBitmap(aDestRect, *bitmap);
    }
    DrawAlpha(*bitmap, aOutlineDrawOptions, transform);
    StretchDrawBitmapDIB(aCanvas, aDestRect, *bitmap);
    // Ownership passes to the collector, so this has to stay the last use of the bitmap.
    TGarbageCollector::Collect(std::move(bitmap));
}

void TGlyphLayerNew::DrawMaskOnBitmap(TCanvas& aCanvas, const TOutlineDrawOptions& aOutlineDrawOptions,
                                      const TOutlinePositionScaleTransformData& aTransformData) {
    TGlyphContainer* glyph = Glyph();
    // Without a glyph the requested mode counts as it stands, unlike in DrawOnBitmap, which falls
    // back to monochrome: asked for gdmColorCOLR, a free-standing layer draws its outline but not
    // its mask.
    const TGlyphDrawMode mode = glyph != nullptr ? glyph->ModeNormalized(aOutlineDrawOptions.GlyphDrawMode)
                                                 : aOutlineDrawOptions.GlyphDrawMode;
    if (mode != TGlyphDrawMode::gdmMonochrome) {
        return;
    }
    const TOutlineDrawOptions options = aOutlineDrawOptions;
    Mask()->DrawOnBitmap(aCanvas, options, aTransformData);
}

} // namespace qm
