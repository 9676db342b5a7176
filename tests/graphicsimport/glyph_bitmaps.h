#pragma once
// Glyph pictures for the tracer's judge and benchmark: a glyph's outline drawn by our raster at a given
// size in pixels per em (black on white, two pixels of margin), and the picture as a PBM file with the
// pixels the tracer counts as ink (grey level at most 128) set.

#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontdata/kinds/glyph_drawing.h"
#include "foundation/colors.h"
#include "outline/glyph_layer.h"
#include "outline/glyph_layers.h"
#include "outline/outline_base.h"
#include "outline/outline_elements.h"
#include "platform/canvas_bitmap.h"
#include "platform/raster_canvas.h"

#include <cmath>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace qm::testing {

// False for a glyph without ink.
inline bool DrawGlyphBitmap(TFontContainer& aFont, int32_t aGlyphIndex, double aScale,
                            TCanvasBitmap& aBitmap) {
    TBaseGlyphLayer* layer = aFont.Items(aGlyphIndex)->Layers()->DefaultMaster();
    if (layer == nullptr || !layer->Outline()->HasContours()) {
        return false;
    }
    const TDoubleRect box = layer->Outline()->BoundingBoxInk();
    const int32_t left = static_cast<int32_t>(std::floor(box.Left * aScale)) - 2;
    const int32_t bottom = static_cast<int32_t>(std::floor(box.Top * aScale)) - 2;
    const int32_t right = static_cast<int32_t>(std::ceil(box.Right * aScale)) + 2;
    const int32_t top = static_cast<int32_t>(std::ceil(box.Bottom * aScale)) + 2;
    aBitmap.SetSize(right - left, top - bottom);
    aBitmap.Fill(0xFFFFFFFFu);
    TRasterCanvas canvas(aBitmap);
    TOutlineDrawOptions options;
    options.InitEx(96);
    options.GlyphOutlineMode = TGlyphOutlineMode::gomFMX_Winding;
    options.GlyphDrawMode = TGlyphDrawMode::gdmMonochrome;
    options.FillOutline = true;
    options.DrawLine = false;
    options.FillColor = 0xFF000000;
    TOutlinePositionScaleTransformData transform;
    transform.Layer = layer;
    transform.Scale = aScale;
    transform.Origin = {static_cast<float>(-left), static_cast<float>(top)};
    layer->DrawOnBitmap(canvas, options, transform);
    return true;
}

inline void WritePbm(const TCanvasBitmap& aBitmap, const std::string& aPath) {
    std::ofstream out(aPath, std::ios::binary);
    out << "P4\n" << aBitmap.Width() << ' ' << aBitmap.Height() << '\n';
    std::vector<char> row(static_cast<size_t>((aBitmap.Width() + 7) / 8));
    for (int32_t y = 0; y < aBitmap.Height(); ++y) {
        std::fill(row.begin(), row.end(), 0);
        for (int32_t x = 0; x < aBitmap.Width(); ++x) {
            if (ArgbLuminanceOnWhite(UnpremultiplyPixel(aBitmap.ScanLine(y)[x])) <= 128) {
                row[static_cast<size_t>(x / 8)] =
                    static_cast<char>(row[static_cast<size_t>(x / 8)] | (0x80 >> (x % 8)));
            }
        }
        out.write(row.data(), static_cast<std::streamsize>(row.size()));
    }
}

} // namespace qm::testing
