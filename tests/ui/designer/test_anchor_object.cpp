// The anchor marker on the raster canvas: the pixels of its plus sign, edges included and excluded, its
// colour, and the square it answers hits in; hidden, it neither draws nor hits.

#include "ui/designer/anchor_object.h"

#include "platform/canvas_bitmap.h"
#include "platform/raster_canvas.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qm {
namespace QM_UNITY_ID {
namespace {

constexpr TBitmapPixel kRedPixel = 0xFFFF0000;

struct TPainted {
    TCanvasBitmap Bitmap{60, 60};
    int32_t Count = 0;
    explicit TPainted(const TAnchorObject& aAnchor) {
        TRasterCanvas canvas(Bitmap);
        canvas.BeginScene();
        aAnchor.Draw(canvas);
        canvas.EndScene();
        for (TBitmapPixel pixel : Bitmap.Pixels()) {
            Count += pixel != 0 ? 1 : 0;
        }
    }
};

TEST(AnchorObject, DefaultsDrawARedPlusThirtyPixelsLongWithArmsTwoThick) {
    TAnchorObject anchor;
    anchor.fPosition = {30, 25};
    const TPainted painted(anchor);
    struct TCase {
        int32_t X, Y;
        bool Painted;
    };
    // Bars from centre - 15 to centre + 15 and centre - 1 to centre + 1, right and bottom edges out.
    const std::vector<TCase> cases = {
        {30, 25, true},  {29, 24, true},  {31, 25, true},  {30, 26, true},  {29, 26, true},
        {15, 25, true},  {14, 25, false}, {44, 25, true},  {45, 25, false}, {15, 24, true},
        {15, 23, false}, {44, 26, false}, {30, 10, true},  {30, 9, false},  {30, 39, true},
        {30, 40, false}, {29, 39, true},  {28, 30, false}, {31, 30, false}, {40, 35, false},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(painted.Bitmap.Pixel(c.X, c.Y), c.Painted ? kRedPixel : 0u)
            << "pixel " << c.X << ", " << c.Y;
    }
    // Two bars of 2 x 30 that share a square of 2 x 2.
    EXPECT_EQ(painted.Count, 2 * 30 * 2 - 4);
}

TEST(AnchorObject, SizeWidthAndColourShapeTheMarker) {
    TAnchorObject anchor;
    anchor.fPosition = {20, 20};
    anchor.fSize = 5;
    anchor.fWidth = 2;
    anchor.fColor = MakeColorRGB(0, 0, 255);
    const TPainted painted(anchor);
    EXPECT_EQ(painted.Count, 2 * 10 * 4 - 16);
    EXPECT_EQ(painted.Bitmap.Pixel(18, 15), 0xFF0000FFu);
    EXPECT_EQ(painted.Bitmap.Pixel(21, 24), 0xFF0000FFu);
    EXPECT_EQ(painted.Bitmap.Pixel(22, 24), 0u);
    EXPECT_EQ(painted.Bitmap.Pixel(21, 25), 0u);
}

TEST(AnchorObject, HitsTheSquareAboutItsCentreWithoutItsRightAndBottomEdges) {
    TAnchorObject anchor;
    anchor.fPosition = {100, 50};
    struct TCase {
        TPoint Point;
        bool Hit;
    };
    const std::vector<TCase> cases = {
        {{100, 50}, true}, {{85, 35}, true},   {{114, 64}, true}, {{115, 50}, false}, {{100, 65}, false},
        {{84, 50}, false}, {{100, 34}, false}, {{85, 64}, true},  {{114, 35}, true},  {{115, 65}, false},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(anchor.HitTest(c.Point), c.Hit) << c.Point.X << ", " << c.Point.Y;
    }
}

TEST(AnchorObject, AHiddenMarkerNeitherDrawsNorHits) {
    TAnchorObject anchor;
    anchor.fPosition = {30, 30};
    anchor.fVisible = false;
    EXPECT_EQ(TPainted(anchor).Count, 0);
    EXPECT_FALSE(anchor.HitTest({30, 30}));
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
