// The raster's pixels, every bit of them, for every glyph of DejaVu Sans: a digest over the drawn bitmaps
// under both fill rules, over a cleared and over a white background, and on narrow and wide bitmaps
// (the raster sweeps bitmaps of 128 pixels and more by their marked cells). Work on the raster that
// means to keep its output keeps these digests; a change of the output changes them on purpose.

#include "fontio/sfnt_import_test_support.h"

#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontdata/kinds/glyph_drawing.h"
#include "fontdata/records/global_metrics.h"
#include "outline/glyph_layer.h"
#include "outline/glyph_layers.h"
#include "outline/outline_base.h"
#include "outline/outline_element_list.h"
#include "outline/outline_elements.h"
#include "platform/raster_canvas.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>

namespace qm {
namespace QM_UNITY_ID {
namespace {

constexpr const char* kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// FNV-1a over 64 bits.
class TDigest {
public:
    void Add(uint32_t aValue) {
        for (int32_t i = 0; i < 4; ++i) {
            fValue = (fValue ^ ((aValue >> (8 * i)) & 0xFFu)) * 0x100000001B3u;
        }
    }
    uint64_t Value() const { return fValue; }

private:
    uint64_t fValue = 0xCBF29CE484222325u;
};

struct TDigestCase {
    const char* Name;
    double PixelsPerEm;
    int32_t GlyphLimit;
    TFillRule Rule;
    uint32_t Background;
    float Opacity;
    uint64_t Expected;
};

TEST(DirectDrawingDigest, EveryDejaVuSansGlyphDrawsTheSamePixels) {
    ASSERT_TRUE(std::filesystem::exists(kDejaVuSans)) << "fonts-dejavu-core is not installed";
    auto imported = fontio_test::ImportFile(kDejaVuSans);
    TFontContainer& font = *imported->Font;
    TOutlineDrawOptions options;
    options.InitEx(96);
    options.GlyphOutlineMode = TGlyphOutlineMode::gomFMX_Winding;
    options.GlyphDrawMode = TGlyphDrawMode::gdmMonochrome;
    options.DrawLine = false;

    const TDigestCase cases[] = {
        {"64 ppem, non-zero, cleared", 64, INT32_MAX, TFillRule::frNonZero, 0, 1, 0x604fc1c44ee57071u},
        {"64 ppem, even-odd, white, half opacity", 64, INT32_MAX, TFillRule::frEvenOdd, 0xFFFFFFFFu, 0.5f,
         0x2894ea6e449b33edu},
        {"300 ppem, non-zero, white", 300, 400, TFillRule::frNonZero, 0xFFFFFFFFu, 1, 0x6d484cf32f65356fu},
        {"300 ppem, even-odd, cleared, opacity 0.7", 300, 400, TFillRule::frEvenOdd, 0, 0.7f,
         0xe7f955c62282bf21u},
    };
    for (const TDigestCase& test : cases) {
        SCOPED_TRACE(test.Name);
        const double scale = test.PixelsPerEm / font.GlobalMetrics()->fUnitsPerEm;
        TDigest digest;
        int32_t drawn = 0;
        TCanvasBitmap bitmap;
        for (int32_t index = 0; index < font.Count() && drawn < test.GlyphLimit; ++index) {
            TBaseGlyphLayer* layer = font.Items(index)->Layers()->DefaultMaster();
            if (layer == nullptr || !layer->Outline()->HasContours()) {
                continue;
            }
            const TDoubleRect box = layer->Outline()->BoundingBoxInk();
            // A pixel of margin and a fraction of a pixel of offset, so that edges fall inside pixels.
            const int32_t left = static_cast<int32_t>(std::floor(box.Left * scale)) - 1;
            const int32_t bottom = static_cast<int32_t>(std::floor(box.Top * scale)) - 1;
            const int32_t right = static_cast<int32_t>(std::ceil(box.Right * scale)) + 1;
            const int32_t top = static_cast<int32_t>(std::ceil(box.Bottom * scale)) + 1;
            bitmap.SetSize(right - left, top - bottom);
            if (test.Background != 0) {
                bitmap.Fill(test.Background);
            }
            TOutlinePositionScaleTransformData transform;
            transform.Layer = layer;
            transform.Scale = scale;
            transform.Origin = {static_cast<float>(-left) + 0.3f, static_cast<float>(top) - 0.2f};
            TRecordedPathData path;
            TRecordedPathData open;
            layer->Outline()->Elements().AddToPath(path, open, options, transform.Matrix());
            TRasterCanvas canvas(bitmap);
            canvas.SetFillRule(test.Rule);
            canvas.FillPath(path, 0xFF203040u, test.Opacity);
            digest.Add(static_cast<uint32_t>(bitmap.Width()));
            digest.Add(static_cast<uint32_t>(bitmap.Height()));
            for (const TBitmapPixel pixel : bitmap.Pixels()) {
                digest.Add(pixel);
            }
            ++drawn;
        }
        EXPECT_GT(drawn, 300);
        EXPECT_EQ(digest.Value(), test.Expected) << std::hex << "0x" << digest.Value();
    }
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
