// Every glyph of DejaVu Sans, read by our sfnt importer and drawn by our raster at 64 pixels per em,
// against FreeType's anti-aliased raster of the same glyph loaded unhinted from the same file.

#include "fontio/sfnt_import_test_support.h"

#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontdata/kinds/glyph_drawing.h"
#include "fontdata/records/global_metrics.h"
#include "outline/glyph_layer.h"
#include "outline/glyph_layers.h"
#include "outline/outline_elements.h"
#include "platform/raster_canvas.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace qm {
namespace QM_UNITY_ID {
namespace {

// Draws each glyph with contours twice into buffers of equal size, once by FreeType and once by
// DrawOnBitmap, and compares them pixel by pixel. FreeType's control box fixes the bounds, and
// both drawings are shifted by the same whole pixels, so an index means the same place in both.
// The glyph index ties the two sides together, which is why the glyph counts are compared first.
// The lowest score over the font decides the test.
constexpr const char* kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr int32_t kPixelsPerEm = 64;

// Coverage of both rasters: the sum of the smaller over the sum of the larger value of every pixel.
double CoverageIoU(const std::vector<uint8_t>& aOurs, const std::vector<uint8_t>& aTheirs) {
    // Both vectors must have the same length, as the index runs over aOurs alone. With ours {255,
    // 100} and theirs {255, 200} the sums are 355 and 455, a score of 0.78; two blank rasters
    // would divide by zero and score 1 instead.
    double common = 0;
    double either = 0;
    for (size_t i = 0; i < aOurs.size(); ++i) {
        common += std::min(aOurs[i], aTheirs[i]);
        either += std::max(aOurs[i], aTheirs[i]);
    }
    return either == 0 ? 1.0 : common / either;
}

class TFreeTypeFace {
public:
    explicit TFreeTypeFace(const char* aPath) {
        // The chain stops at the first failure, leaving later handles null for the destructor to
        // pass over. The width 0 makes FreeType take the height for both.
        fOk = FT_Init_FreeType(&fLibrary) == 0 && FT_New_Face(fLibrary, aPath, 0, &fFace) == 0 &&
              FT_Set_Pixel_Sizes(fFace, 0, kPixelsPerEm) == 0;
    }
    ~TFreeTypeFace() {
        if (fFace != nullptr) {
            // The face goes before the library, since FT_Done_FreeType also destroys the faces
            // opened from it.
            FT_Done_Face(fFace);
        }
        if (fLibrary != nullptr) {
            FT_Done_FreeType(fLibrary);
        }
    }
    TFreeTypeFace(const TFreeTypeFace&) = delete;
    TFreeTypeFace& operator=(const TFreeTypeFace&) = delete;

    bool Ok() const { return fOk; }
    FT_Face Face() const { return fFace; }
    FT_Library Library() const { return fLibrary; }

private:
    FT_Library fLibrary = nullptr;
    FT_Face fFace = nullptr;
    bool fOk = false;
};

TEST(DirectDrawingFreeType, EveryDejaVuSansGlyphAt64PpemCoversWhatFreeTypesRasterCovers) {
    ASSERT_TRUE(std::filesystem::exists(kDejaVuSans)) << "fonts-dejavu-core is not installed";
    TFreeTypeFace face(kDejaVuSans);
    ASSERT_TRUE(face.Ok());
    auto imported = fontio_test::ImportFile(kDejaVuSans);
    TFontContainer& font = *imported->Font;
    ASSERT_EQ(font.Count(), face.Face()->num_glyphs);
    const double scale = double(kPixelsPerEm) / font.GlobalMetrics()->fUnitsPerEm;

    TOutlineDrawOptions options;
    options.InitEx(96);
    options.GlyphOutlineMode = TGlyphOutlineMode::gomFMX_Winding;
    options.GlyphDrawMode = TGlyphDrawMode::gdmMonochrome;
    options.FillOutline = true;
    options.DrawLine = false;
    options.FillColor = 0xFF000000;

    double worst = 1;
    std::string worstName;
    int32_t drawn = 0;
    for (int32_t index = 0; index < font.Count(); ++index) {
        ASSERT_EQ(
            FT_Load_Glyph(face.Face(), static_cast<FT_UInt>(index), FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP),
            0);
        FT_Outline& outline = face.Face()->glyph->outline;
        TBaseGlyphLayer* layer = font.Items(index)->Layers()->DefaultMaster();
        ASSERT_NE(layer, nullptr);
        if (outline.n_points == 0) {
            continue;
        }
        FT_BBox box;
        FT_Outline_Get_CBox(&outline, &box);
        // The box is in 64ths of a pixel, and dividing by 64.0 before floor rounds negative values
        // outwards: xMin -10 gives -1, and -3 with the margin.
        const int32_t left = static_cast<int32_t>(std::floor(box.xMin / 64.0)) - 2;
        const int32_t bottom = static_cast<int32_t>(std::floor(box.yMin / 64.0)) - 2;
        const int32_t right = static_cast<int32_t>(std::ceil(box.xMax / 64.0)) + 2;
        const int32_t top = static_cast<int32_t>(std::ceil(box.yMax / 64.0)) + 2;
        const int32_t width = right - left;
        const int32_t height = top - bottom;

        std::vector<uint8_t> theirs(static_cast<size_t>(width * height), 0);
        // A shift by whole pixels, 64 units each, brings the box into the bitmap without changing
        // where edges fall inside pixels.
        FT_Outline_Translate(&outline, -left * 64, -bottom * 64);
        FT_Bitmap target{};
        target.rows = static_cast<unsigned>(height);
        target.width = static_cast<unsigned>(width);
        // A positive pitch stores the top row first, and rows without padding let y * width + x
        // address both buffers.
        target.pitch = width;
        target.buffer = theirs.data();
        target.num_grays = 256;
        target.pixel_mode = FT_PIXEL_MODE_GRAY;
        ASSERT_EQ(FT_Outline_Get_Bitmap(face.Library(), &outline, &target), 0);

        TCanvasBitmap bitmap(width, height);
        TRasterCanvas canvas(bitmap);
        TOutlinePositionScaleTransformData transform;
        transform.Layer = layer;
        transform.Scale = scale;
        // The baseline lies top rows down: with top 50, a point 48 pixels above it lands at 2, as
        // it does in FreeType's bitmap.
        transform.Origin = {static_cast<float>(-left), static_cast<float>(top)};
        layer->DrawOnBitmap(canvas, options, transform);
        std::vector<uint8_t> ours(theirs.size());
        for (int32_t y = 0; y < height; ++y) {
            for (int32_t x = 0; x < width; ++x) {
                // The fill is opaque black on an empty bitmap, so the top byte, alpha, is the
                // coverage.
                ours[static_cast<size_t>(y * width + x)] = static_cast<uint8_t>(bitmap.ScanLine(y)[x] >> 24);
            }
        }
        const double iou = CoverageIoU(ours, theirs);
        ++drawn;
        if (iou < worst) {
            worst = iou;
            worstName = Utf16ToUtf8(font.Items(index)->fName);
        }
    }
    // With no glyph drawn, worst would still be 1 and pass, so the count is checked too.
    EXPECT_GT(drawn, 5000);
    EXPECT_GE(worst, 0.98) << "worst glyph: " << worstName;
    std::printf("DejaVu Sans at %d ppem: %d glyphs drawn, lowest coverage IoU %.4f (%s)\n", kPixelsPerEm,
                drawn, worst, worstName.c_str());
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
