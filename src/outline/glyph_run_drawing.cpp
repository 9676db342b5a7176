// Drawing of shaped text runs: one outline per positioned glyph (outline/direct_drawing.h).

#include "fontcontainer/font_container.h"
#include "fontdata/kinds/font_data_enums.h"
#include "fontdata/kinds/glyph_drawing.h"
#include "layout/shaping/run/glyph_run.h"
#include "outline/direct_drawing.h"
#include "outline/glyph_layer.h"
#include "outline/outline_elements.h"
#include "platform/raster_canvas.h"
#include "variation/base_layers.h"
#include "variation/font_masters.h"
#include "variation/layer_instances.h"

#include <chrono>

namespace qm {

namespace {

// A selection outranks the mark colours, so a selected mark gets SelectedColor, not MarkColor.
// DefaultColor applies when the record is not selected and ColorMarks is off.
uint32_t RunFillColor(const TGlyphPositioning& aRecord, const TGlyphPositioningList* aSelected,
                      const TRunColorOptions& aColors) {
    if (aSelected != nullptr && aSelected->Contains(const_cast<TGlyphPositioning*>(&aRecord))) {
        return aColors.SelectedColor;
    }
    if (aColors.ColorMarks) {
        return aRecord.OrgOTTypeUsed() == TGlyphOpenTypeType::gotMark ? aColors.MarkColor : aColors.BaseColor;
    }
    return aColors.DefaultColor;
}

// The bars of a line come from the font metrics at its location (nil: the default master).
void SetLineBars(TOutlineDrawOptions& aOptions, const TGlyphRun& aRun, TBaseLayer* aLocation) {
    // Cleared first because the caller passes the same options for line after line: each early
    // return then leaves this line without bars instead of with those of the line before.
    aOptions.ShowUnderline = false;
    aOptions.ShowStrikethrough = false;
    TFontMasters* masters = aRun.FontContainer() != nullptr ? aRun.FontContainer()->FontMasters() : nullptr;
    if ((!aRun.Underline() && !aRun.StrikeThrough()) || masters == nullptr) {
        return;
    }
    TBaseLayer* location = aLocation != nullptr ? aLocation : masters->fDefaultMaster;
    if (location == nullptr) {
        return;
    }
    const TMetricsInstance instance(masters, location);
    if (instance.Metrics() == nullptr) {
        return;
    }
    const TVariationMetrics& metrics = *instance.Metrics();
    aOptions.ShowUnderline = aRun.Underline();
    aOptions.ShowStrikethrough = aRun.StrikeThrough();
    aOptions.UnderlineThickness = metrics.f_unds;
    aOptions.UnderlinePosition = metrics.f_undo;
    aOptions.StrikethroughSize = metrics.f_strs;
    aOptions.StrikethroughPosition = metrics.f_stro;
}

} // namespace

// Returns the number of glyphs drawn, which is lower than the number of drawable records when
// RunDrawingShouldStop ends the loop early.
int32_t DrawGlyphRunOnCanvasBitmap(TCanvasBitmap& aBitmap, TGlyphRun& aRun,
                                   const TGlyphPositioningList* aSelected,
                                   const TOutlineDrawOptions& aOutlineDrawOptions, double aScale,
                                   TRunColorOptions aColors) {
    if (aBitmap.Width() <= 0 || aBitmap.Height() <= 0) {
        return 0;
    }
    // Started before the scene and the background, so their time counts towards the elapsed time
    // that is checked after each glyph.
    const auto start = std::chrono::steady_clock::now();
    TRasterCanvas canvas(aBitmap);
    if (!canvas.BeginScene()) {
        return 0;
    }
    // Ends the scene on every way out, including the early return inside the loop and an
    // exception. It is declared after BeginScene has succeeded, so a scene that did not start is
    // not ended, and after the canvas, so it is destroyed first.
    struct TEndScene {
        TCanvas& Canvas;
        ~TEndScene() { Canvas.EndScene(); }
    } endScene{canvas};
    TOutlineDrawOptions options = aOutlineDrawOptions;
    TOutlinePositionScaleTransformData transform;
    transform.Scale = aScale;
    // The background is painted once, ahead of all glyphs, with a transform that holds just the
    // scale. ShowMetrics is switched off in this copy alone; the glyphs still get the caller's
    // setting.
    if (options.FillBackground) {
        TOutlineDrawOptions background = options;
        background.ShowMetrics = false;
        DrawBackgroundAndGuides(canvas, background, transform);
    }
    // Without this each glyph would be drawn with the background option still on and could cover
    // the glyphs before it.
    options.FillBackground = false;
    int32_t drawn = 0;
    for (TScriptSegment* line : aRun) {
        SetLineBars(options, aRun,
                    line->LayerInstance() != nullptr ? line->LayerInstance()->Layer() : nullptr);
        for (TGlyphPositioning* record : *line) {
            // Skipped records do not count as drawn and do not reach the stop check.
            if (record->IsNewLine() || record->InstanceLayer() == nullptr) {
                continue;
            }
            // The shaped advance is the glyph's own width plus its adjustment: 600 with an
            // XAdvance of -50 gives 550.
            options.AdvanceWidth = record->AdvanceWidth() + record->XAdvance();
            if (!aColors.KeepFillColor) {
                options.FillColor = RunFillColor(*record, aSelected, aColors);
            }
            transform.Origin = record->GetGlyphDrawPos();
            transform.Layer = record->InstanceLayer();
            record->InstanceLayer()->DrawOnBitmap(canvas, options, transform);
            ++drawn;
            const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::steady_clock::now() - start);
            // Tested after the drawing, so at least one glyph appears however late it is. The time
            // is cut to whole milliseconds: 1.9 ms is passed as 1.
            if (RunDrawingShouldStop(drawn, elapsed.count())) {
                return drawn;
            }
        }
    }
    return drawn;
}

int32_t DrawGlyphRunOnBitmap(TCanvasBitmap& aBitmap, TGlyphRun& aRun, const TGlyphPositioningList* aSelected,
                             const TOutlineDrawOptions& aOutlineDrawOptions, double aScale,
                             TRunColorOptions aColors) {
    if (aBitmap.IsEmpty()) {
        return 0;
    }
    TPooledBitmapLock pooled(aBitmap.Width(), aBitmap.Height());
    // Without a background fill the glyphs go on top of what the bitmap already shows, so its
    // pixels are brought into the pooled bitmap before drawing.
    if (!aOutlineDrawOptions.FillBackground) {
        CopyBitmapPixels(aBitmap, pooled.Bitmap(), true);
    }
    const int32_t drawn =
        DrawGlyphRunOnCanvasBitmap(pooled.Bitmap(), aRun, aSelected, aOutlineDrawOptions, aScale, aColors);
    // The result goes back even when drawing stopped early, so the target then shows the glyphs
    // finished so far.
    CopyBitmapPixels(aBitmap, pooled.Bitmap(), false);
    return drawn;
}

} // namespace qm
