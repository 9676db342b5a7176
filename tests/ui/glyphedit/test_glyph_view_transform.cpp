// The glyph window's view transform: the scroll-bar ranges for a zoom and a surface, the conversions
// between pixels and units, the zoom's single-precision clamp, zooming about a point and centring.

#include "ui/glyphedit/glyph_view_transform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace qm;

namespace QM_UNITY_ID {
namespace {

// Each half of the unit range is scaled by the zoom, 0.2 in a new view, and shortened by three
// eighths of the surface: a height of 600 gives Round(-3276.8 + 225) = -3052. Where the minimum
// does not stay below the maximum, the bar is disabled at 0 in 0 … 1.
TEST(GlyphViewTransform, RangesFollowZoomAndSizeAndANarrowSurfaceDisablesTheBar) {
    TGlyphViewTransform view;
    view.SetSurfaceSize(800, 600);
    // Round(0.2 × -16384 + 300) … Round(0.2 × 16383 - 300); (3 × 600) div 8 = 225.
    EXPECT_EQ(view.HorzBar().Min, -2977);
    EXPECT_EQ(view.HorzBar().Max, 2977);
    EXPECT_EQ(view.VertBar().Min, -3052);
    EXPECT_EQ(view.VertBar().Max, 3052);
    EXPECT_TRUE(view.HorzBar().Enabled);

    // At 0.001 a width of 800 gives -16.384 + 300 as minimum and 16.383 - 300 as maximum, so
    // nothing is left to scroll. A height of 7 takes off just 21 div 8 = 2 and keeps a range.
    ASSERT_TRUE(view.SetActualZoomFactor(0.001));
    view.SetSurfaceSize(800, 7);
    EXPECT_FALSE(view.HorzBar().Enabled);
    EXPECT_EQ(view.HorzBar().Position, 0);
    EXPECT_EQ(view.HorzBar().Min, 0);
    EXPECT_EQ(view.HorzBar().Max, 1);
    // Round(-16.384 + 2) = -14 … Round(16.383 - 2) = 14.
    EXPECT_TRUE(view.VertBar().Enabled);
    EXPECT_EQ(view.VertBar().Min, -14);
    EXPECT_EQ(view.VertBar().Max, 14);
}

TEST(GlyphViewTransform, ZoomIsClampedInSinglePrecisionAndAnEqualZoomChangesNothing) {
    struct TCase {
        double Request;
        double Expected;
    };
    // The zoom is held as a float widened to double, so a request of 0.3 reads back as the nearest
    // float; an exact comparison with the double 0.3 would fail.
    const TCase cases[] = {
        {1000, 500}, {0.0001, static_cast<double>(0.001f)}, {0.3, static_cast<double>(0.3f)}, {-5, 0.001f}};
    for (const TCase& c : cases) {
        TGlyphViewTransform view;
        view.SetSurfaceSize(800, 600);
        EXPECT_TRUE(view.SetActualZoomFactor(c.Request)) << c.Request;
        EXPECT_EQ(view.Zoom(), c.Expected) << c.Request;
    }
    TGlyphViewTransform view;
    view.SetSurfaceSize(800, 600);
    ASSERT_TRUE(view.SetActualZoomFactor(500));
    EXPECT_FALSE(view.SetActualZoomFactor(500));
    EXPECT_FALSE(view.SetActualZoomFactor(625)) << "already at the upper bound";
    // NaN compares false with both bounds, so it has to be refused on its own; the zoom stays at
    // 500.
    EXPECT_FALSE(view.SetActualZoomFactor(std::numeric_limits<double>::quiet_NaN()));
    EXPECT_EQ(view.Zoom(), 500);
}

TEST(GlyphViewTransform, ConversionsInvertEachOtherAndPositionsScaleWithTheZoom) {
    TGlyphViewTransform view;
    view.SetSurfaceSize(800, 600);
    view.SetScrollPositionX(-100);
    view.SetScrollPositionY(-1500);
    EXPECT_EQ(view.HorzBar().Position, 380); // Round(-100 × 0.2 + 400)
    EXPECT_DOUBLE_EQ(view.ScrollPositionX(), -100);
    EXPECT_DOUBLE_EQ(view.ScrollPositionY(), -1500);
    // The top left pixel is (-100, 1500) in units; y grows downwards in pixels, upwards in units.
    EXPECT_FLOAT_EQ(view.CanvasToUnitsX(0), -100);
    EXPECT_FLOAT_EQ(view.CanvasToUnitsY(0), 1500);
    EXPECT_FLOAT_EQ(view.CanvasToUnitsY(600), -1500);
    EXPECT_FLOAT_EQ(view.UnitsToCanvasX(view.CanvasToUnitsX(123)), 123);
    EXPECT_FLOAT_EQ(view.UnitsToCanvasY(view.CanvasToUnitsY(77)), 77);

    // The position is the unit at the surface's centre times the zoom: 1900 × 0.2 = 380, with -100
    // at the left edge. Doubling both keeps 1900 in the centre.
    const int32_t before = view.HorzBar().Position;
    ASSERT_TRUE(view.SetActualZoomFactor(0.4));
    EXPECT_EQ(view.HorzBar().Position, before * 2);
}

TEST(GlyphViewTransform, CentringAndZoomingAboutAPointKeepThatUnitInPlace) {
    TGlyphViewTransform view;
    view.SetSurfaceSize(800, 600);
    view.CenterCoordinate({500, 700});
    EXPECT_NEAR(view.CanvasToUnitsX(400), 500, 1 / view.Zoom());
    EXPECT_NEAR(view.CanvasToUnitsY(300), 700, 1 / view.Zoom());

    // Pixel 200 is 500 - 200 / 0.2 = -500 in units and pixel 150 is 700 + 150 / 0.2 = 1450. The
    // tolerance of 5 units is one pixel at the old zoom.
    const TPointF mouse{200, 150};
    const TPointF unit = view.CanvasPointToUnits(mouse);
    ASSERT_TRUE(view.ZoomAtPoint(0.5, mouse));
    // The point under the mouse moved to the centre.
    EXPECT_NEAR(view.CanvasToUnitsX(400), unit.X, 1 / 0.2);
    EXPECT_NEAR(view.CanvasToUnitsY(300), unit.Y, 1 / 0.2);
}

TEST(GlyphViewTransform, ScrollingByUnitsAndPixelsStaysInTheRange) {
    TGlyphViewTransform view;
    view.SetSurfaceSize(800, 600);
    view.ScrollByPixels(100000, -100000);
    EXPECT_EQ(view.HorzBar().Position, view.HorzBar().Max);
    EXPECT_EQ(view.VertBar().Position, view.VertBar().Min);
    view.ScrollByUnits(-50, 0);
    EXPECT_EQ(view.HorzBar().Position, view.HorzBar().Max - 10);
    EXPECT_EQ(view.VertBar().Position, view.VertBar().Min);
    // 1e30 does not fit an int32_t, so the value must be limited before it becomes a position.
    view.SetScrollPositionX(1e30);
    EXPECT_EQ(view.HorzBar().Position, view.HorzBar().Max);
}

} // namespace
} // namespace QM_UNITY_ID
