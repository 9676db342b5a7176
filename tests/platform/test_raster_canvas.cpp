// The raster canvas: exact area coverage, the two fill rules, opacity over premultiplied pixels, strokes
// with caps and joins, clipping, and reading pixels back.

#include "platform/raster_canvas.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace qm {
namespace QM_UNITY_ID {
namespace {

// Opaque black. Drawn at full opacity on an empty bitmap, it leaves a pixel whose alpha is its
// coverage, from 0 to 255.
constexpr uint32_t kBlack = 0xFF000000u;

// Pixels hold alpha in the top byte, then red, green and blue.
uint32_t Alpha(const TCanvasBitmap& aBitmap, int32_t aX, int32_t aY) {
    return aBitmap.Pixel(aX, aY) >> 24;
}

// With y growing downwards, right, down, left is clockwise on the screen. The direction decides
// the sign of the winding number, so a square run the other way can cancel one around it.
void AddSquare(TRecordedPathData& aPath, float aLeft, float aTop, float aSize, bool aClockwise) {
    aPath.MoveTo({aLeft, aTop});
    if (aClockwise) {
        aPath.LineTo({aLeft + aSize, aTop});
        aPath.LineTo({aLeft + aSize, aTop + aSize});
        aPath.LineTo({aLeft, aTop + aSize});
    } else {
        aPath.LineTo({aLeft, aTop + aSize});
        aPath.LineTo({aLeft + aSize, aTop + aSize});
        aPath.LineTo({aLeft + aSize, aTop});
    }
    aPath.ClosePath();
}

TEST(RasterCanvas, APixelIsCoveredByTheAreaThatLiesInIt) {
    TCanvasBitmap bitmap(5, 4);
    TRasterCanvas canvas(bitmap);
    // Across, the rectangle covers half of pixel 1, all of pixel 2 and half of pixel 3; down, it
    // covers rows 1 and 2 whole. Half of 255 is 127.5, so either rounding is accepted.
    canvas.FillRect({1.5f, 1, 3.5f, 3}, kBlack, 1);
    struct TCase {
        int32_t x, y;
        uint32_t low, high;
    };
    for (const TCase& c : {TCase{0, 1, 0, 0}, TCase{1, 1, 127, 128}, TCase{2, 1, 255, 255},
                           TCase{3, 2, 127, 128}, TCase{4, 2, 0, 0}, TCase{2, 0, 0, 0}, TCase{2, 3, 0, 0}}) {
        EXPECT_GE(Alpha(bitmap, c.x, c.y), c.low) << c.x << "," << c.y;
        EXPECT_LE(Alpha(bitmap, c.x, c.y), c.high) << c.x << "," << c.y;
    }
}

TEST(RasterCanvas, OverlapsAreInsideForNonZeroAndOutsideForEvenOdd) {
    TRecordedPathData path;
    // The squares span 1 to 7 and 4 to 10 on both axes and overlap from 4 to 7, where the winding
    // number is 2.
    AddSquare(path, 1, 1, 6, true);
    AddSquare(path, 4, 4, 6, true);
    // A hole runs the other way: outside under both rules.
    AddSquare(path, 1.5f, 1.5f, 2, false);
    // Each rule gets a new bitmap, since what the first fill left would hide what the second
    // leaves out.
    for (const TFillRule rule : {TFillRule::frNonZero, TFillRule::frEvenOdd}) {
        TCanvasBitmap bitmap(12, 12);
        TRasterCanvas canvas(bitmap);
        canvas.SetFillRule(rule);
        canvas.FillPath(path, kBlack, 1);
        // Winding 2 is not zero, so it is inside for one rule; it is even, so it is outside for
        // the other.
        EXPECT_EQ(Alpha(bitmap, 5, 5), rule == TFillRule::frNonZero ? 255u : 0u);
        // Pixel (2, 2) lies whole inside the hole, which spans 1.5 to 3.5. The outer square adds
        // one and the hole takes one away, leaving 0.
        EXPECT_EQ(Alpha(bitmap, 2, 2), 0u);
        EXPECT_EQ(Alpha(bitmap, 5, 2), 255u);
        EXPECT_EQ(Alpha(bitmap, 8, 8), 255u);
        EXPECT_EQ(Alpha(bitmap, 10, 1), 0u);
    }
}

TEST(RasterCanvas, OpacityBlendsOverPremultipliedPixels) {
    TCanvasBitmap bitmap(2, 1);
    TRasterCanvas canvas(bitmap);
    canvas.Clear(0xFFFFFFFFu);
    canvas.FillRect({0, 0, 1, 1}, 0xFFFF0000u, 0.5f);
    // Red at half opacity over white: red stays full, green and blue halve.
    const uint32_t mixed = bitmap.Pixel(0, 0);
    EXPECT_EQ(mixed >> 24, 255u);
    EXPECT_EQ((mixed >> 16) & 0xFF, 255u);
    EXPECT_NEAR(static_cast<int>((mixed >> 8) & 0xFF), 128, 1);
    EXPECT_NEAR(static_cast<int>(mixed & 0xFF), 128, 1);
    EXPECT_EQ(bitmap.Pixel(1, 0), 0xFFFFFFFFu);

    TCanvasBitmap clear(1, 1);
    TRasterCanvas overNothing(clear);
    overNothing.FillRect({0, 0, 1, 1}, 0xFFFF0000u, 0.5f);
    EXPECT_NEAR(static_cast<int>(clear.Pixel(0, 0) >> 24), 128, 1);
    // Over nothing, red is halved along with alpha, because the stored colour is premultiplied; a
    // plain colour would still read 255.
    EXPECT_NEAR(static_cast<int>((clear.Pixel(0, 0) >> 16) & 0xFF), 128, 1);
    // Red 255 at alpha 128 is stored as 128, and 128 * 255 / 128 gives 255 back.
    EXPECT_EQ(UnpremultiplyPixel(PremultiplyColor(0x80FF0000u)), 0x80FF0000u);
}

TEST(RasterCanvas, StrokesHaveTheirCapsAndOverlappingPiecesDoNotDarkenEachOther) {
    for (const TStrokeCap cap : {TStrokeCap::scRound, TStrokeCap::scFlat}) {
        TCanvasBitmap bitmap(20, 12);
        TRasterCanvas canvas(bitmap);
        canvas.SetStrokeCap(cap);
        // A width of 4 around y = 5.5 covers 3.5 to 7.5: row 4 is full and row 8 is untouched.
        canvas.StrokeLine({5, 5.5f}, {15, 5.5f}, kBlack, 4, 1);
        EXPECT_EQ(Alpha(bitmap, 10, 4), 255u);
        EXPECT_EQ(Alpha(bitmap, 10, 8), 0u);
        // 1.5 pixels before the start, within the round cap's radius of 2.
        EXPECT_EQ(Alpha(bitmap, 3, 5) > 128, cap == TStrokeCap::scRound);
    }
    // A zigzag at half opacity: joins, caps and segments overlap, yet no pixel gets more than half.
    TRecordedPathData zigzag;
    zigzag.MoveTo({2, 2});
    zigzag.LineTo({18, 10});
    zigzag.LineTo({2, 18});
    zigzag.LineTo({18, 18});
    TCanvasBitmap bitmap(20, 20);
    TRasterCanvas canvas(bitmap);
    // If each segment, join and cap were blended by itself, two of them over one pixel would give
    // three quarters, about 191. The stroke's whole coverage has to be gathered before the opacity
    // is applied.
    canvas.StrokePath(zigzag, kBlack, 3, 0.5f);
    uint32_t highest = 0;
    for (int32_t y = 0; y < 20; ++y) {
        for (int32_t x = 0; x < 20; ++x) {
            highest = std::max(highest, Alpha(bitmap, x, y));
        }
    }
    // The lower bound keeps the test from passing on a stroke that drew nothing.
    EXPECT_GE(highest, 126u);
    EXPECT_LE(highest, 128u);
}

TEST(RasterCanvas, FiguresReachingFarOutsideAreClippedAndNonFinitePointsDrawNothing) {
    TCanvasBitmap bitmap(8, 8);
    TRasterCanvas canvas(bitmap);
    TRecordedPathData huge;
    // The figure reaches millions of pixels past each side and holds the whole bitmap, so clipping
    // must keep the winding of edges that lie outside; dropping them would leave pixels empty.
    huge.MoveTo({-1e7f, -1e7f});
    huge.CurveTo({1e7f, -1e7f}, {3e7f, 1e7f}, {1e7f, 3e7f});
    huge.LineTo({-1e7f, 1e7f});
    canvas.FillPath(huge, kBlack, 1);
    for (int32_t y = 0; y < 8; ++y) {
        for (int32_t x = 0; x < 8; ++x) {
            ASSERT_EQ(Alpha(bitmap, x, y), 255u) << x << "," << y;
        }
    }
    TCanvasBitmap other(8, 8);
    TRasterCanvas second(other);
    // A NaN fails each ordered comparison, so it can slip through range checks written for
    // numbers. One such point is enough for the figure to draw nothing, filled or stroked, though
    // its other points are finite.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    TRecordedPathData broken;
    broken.MoveTo({1, 1});
    broken.LineTo({nan, 6});
    broken.QuadCurveTo({std::numeric_limits<float>::infinity(), 1}, {1, 6});
    second.FillPath(broken, kBlack, 1);
    second.StrokePath(broken, kBlack, 2, 1);
    for (int32_t y = 0; y < 8; ++y) {
        for (int32_t x = 0; x < 8; ++x) {
            ASSERT_EQ(other.Pixel(x, y), 0u);
        }
    }
    // An open figure is closed for filling.
    TRecordedPathData open;
    open.MoveTo({0, 0});
    open.LineTo({8, 0});
    open.LineTo({8, 8});
    open.LineTo({0, 8});
    // Drawn on the canvas that was just given the broken path, so this also shows that nothing of
    // that path lingers.
    second.FillPath(open, kBlack, 1);
    EXPECT_EQ(Alpha(other, 4, 4), 255u);
}

// Crossing itself (winding two in its middle), a curved hole, and a shallow sliver across many pixels.
void AddMixedFigures(TRecordedPathData& path, float aLeft) {
    // The tips are listed in drawing order, skipping one each time, which makes the sides cross
    // and winds the middle twice. The loop below begins at the first tip again; that edge has no
    // length and adds no area.
    const TPointF star[] = {{30, 2}, {42.3f, 38}, {11.1f, 15.6f}, {48.9f, 15.6f}, {17.7f, 38}};
    path.MoveTo({aLeft + star[0].X, star[0].Y});
    for (const TPointF& p : star) {
        path.LineTo({aLeft + p.X, p.Y});
    }
    path.ClosePath();
    // An arch over the middle of the star, closed by a straight base at y = 30.
    path.MoveTo({aLeft + 40.5f, 30});
    path.QuadCurveTo({aLeft + 40.5f, 20.25f}, {aLeft + 30, 20.25f});
    path.QuadCurveTo({aLeft + 19.5f, 20.25f}, {aLeft + 19.5f, 30});
    path.ClosePath();
    // The upper edge falls only 3.7 pixels over a run of 63.4, so within one row it passes through
    // many pixels, each covered in part.
    path.MoveTo({aLeft + 0.3f, 41.2f});
    path.LineTo({aLeft + 63.7f, 44.9f});
    path.LineTo({aLeft + 0.3f, 46.1f});
    path.ClosePath();
}

TEST(RasterCanvas, WideBitmapsGiveTheFiguresTheSameCoverageAsNarrowOnes) {
    // Wide bitmaps sweep only the cells their edges touch; narrow ones sweep each row whole.
    struct TCase {
        TFillRule rule;
        float opacity;
        uint32_t background;
    };
    // Both rules run on an empty background and again at partial opacity, once over opaque white
    // and once over a translucent colour, so blending is compared as well as coverage.
    for (const TCase& c :
         {TCase{TFillRule::frNonZero, 1, 0}, TCase{TFillRule::frEvenOdd, 1, 0},
          TCase{TFillRule::frNonZero, 0.6f, 0xFFFFFFFFu}, TCase{TFillRule::frEvenOdd, 0.6f, 0x80336699u}}) {
        TCanvasBitmap narrow(64, 48);
        TRasterCanvas narrowCanvas(narrow);
        narrowCanvas.Clear(c.background);
        narrowCanvas.SetFillRule(c.rule);
        TRecordedPathData left;
        AddMixedFigures(left, 0);
        TRecordedPathData shifted;
        // Moved by 280, the figures span about 280 to 344: past pixel 256 and still inside the
        // width of 400.
        AddMixedFigures(shifted, 280);
        narrowCanvas.FillPath(left, 0xFF204080u, c.opacity);
        // Once at the left, once past the first 256 pixels of the row.
        TCanvasBitmap wide(400, 48);
        TRasterCanvas wideCanvas(wide);
        wideCanvas.Clear(c.background);
        wideCanvas.SetFillRule(c.rule);
        wideCanvas.FillPath(left, 0xFF204080u, c.opacity);
        wideCanvas.FillPath(shifted, 0xFF204080u, c.opacity);
        int32_t covered = 0;
        for (int32_t y = 0; y < 48; ++y) {
            for (int32_t x = 0; x < 64; ++x) {
                // The same path at the same place must match bit for bit, whichever way the rows
                // are swept.
                ASSERT_EQ(wide.Pixel(x, y), narrow.Pixel(x, y)) << x << "," << y;
                for (const int32_t shift : {0, 8, 16, 24}) {
                    // One step of difference is allowed per channel, because a float near 280 has
                    // fewer bits left for the fraction than one near 0, so the moved points are
                    // rounded a little differently.
                    ASSERT_NEAR(static_cast<int>((wide.Pixel(x + 280, y) >> shift) & 0xFF),
                                static_cast<int>((narrow.Pixel(x, y) >> shift) & 0xFF), 1)
                        << x << "," << y;
                }
                covered += narrow.Pixel(x, y) != PremultiplyColor(c.background) ? 1 : 0;
            }
            // The gap between the two copies must stay background; coverage carried on along a row
            // past a figure's last edge would show here.
            for (int32_t x = 64; x < 280; ++x) {
                ASSERT_EQ(wide.Pixel(x, y), PremultiplyColor(c.background)) << x << "," << y;
            }
        }
        // Guards against an empty success: two bitmaps with nothing drawn would also be equal.
        EXPECT_GT(covered, 600);
    }
}

TEST(RasterCanvas, PixelsAreReadBackAndStretchedByNearestPixel) {
    TCanvasBitmap bitmap(4, 4);
    TRasterCanvas canvas(bitmap);
    canvas.FillRect({0, 0, 2, 4}, 0xFFFF0000u, 1);
    TCanvasBitmap copy;
    // The rectangle starts one column in and one row above the canvas, so copy pixel (x, y) is
    // canvas pixel (x + 1, y - 1). The empty bitmap takes on the rectangle's size of 3 by 3, and
    // the row outside the canvas stays transparent.
    ASSERT_TRUE(canvas.CopyToBitmap(Rect(1, -1, 4, 2), copy));
    ASSERT_TRUE(copy.HasSize(3, 3));
    EXPECT_EQ(copy.Pixel(0, 0), 0u);          // above the canvas
    EXPECT_EQ(copy.Pixel(0, 1), 0xFFFF0000u); // canvas (1, 0)
    EXPECT_EQ(copy.Pixel(1, 1), 0u);          // canvas (2, 0)

    TCanvasBitmap small(2, 1);
    small.SetPixel(0, 0, 0xFF0000FFu);
    small.SetPixel(1, 0, 0xFF00FF00u);
    // Each source pixel becomes a block of 2 by 2: columns 0 and 1 are blue, 2 and 3 green. Row 2
    // lies below the target and keeps its red.
    canvas.StretchBitmap(small, Rect(0, 0, 4, 2));
    EXPECT_EQ(bitmap.Pixel(1, 1), 0xFF0000FFu);
    EXPECT_EQ(bitmap.Pixel(2, 0), 0xFF00FF00u);
    EXPECT_EQ(bitmap.Pixel(0, 2), 0xFFFF0000u);
    // Coordinates run from 0 to the side less one, so 4 is the first column outside.
    EXPECT_THROW(bitmap.Pixel(4, 0), EArgumentOutOfRangeException);
    EXPECT_THROW(TCanvasBitmap(-1, 3), EArgumentOutOfRangeException);
    // Both sides at the limit together are refused too, so keeping each side within kMaxSide is
    // not enough.
    EXPECT_THROW(TCanvasBitmap(TCanvasBitmap::kMaxSide, TCanvasBitmap::kMaxSide),
                 EArgumentOutOfRangeException);
}

TEST(RasterCanvas, DashesCutClosedFiguresTooAndAFarLongSegmentEnds) {
    TCanvasBitmap bitmap(40, 40);
    TRasterCanvas canvas(bitmap);
    canvas.SetStrokeCap(TStrokeCap::scFlat);
    // Dash lengths are in pixels, not in multiples of the stroke's width: with a width of 2 the
    // first dash still ends 10 pixels along.
    canvas.SetDash({10, 10});
    TRecordedPathData square;
    AddSquare(square, 5, 5, 30, true);
    canvas.StrokePath(square, kBlack, 2, 1);
    // Along the top from x = 5: on to 15, off to 25, on to 35; the closing side, 90 to 120 pixels
    // along, is cut as well: off, on from y = 25 to 15, off.
    EXPECT_EQ(Alpha(bitmap, 10, 5), 255u);
    EXPECT_EQ(Alpha(bitmap, 20, 5), 0u);
    EXPECT_EQ(Alpha(bitmap, 30, 5), 255u);
    EXPECT_EQ(Alpha(bitmap, 5, 30), 0u);
    EXPECT_EQ(Alpha(bitmap, 5, 20), 255u);
    EXPECT_EQ(Alpha(bitmap, 5, 10), 0u);

    // Twenty million dashes on one segment, nearly all far outside: the stroke still ends.
    bitmap.Fill(0);
    canvas.SetDash({0.5f, 0.5f});
    canvas.StrokeLine({-1e7f, 20}, {1e7f, 20}, kBlack, 2, 1);
    // Without this the dashes would stay set on the canvas and cut the next line, whose middle
    // must be solid.
    canvas.SetSolid();
    canvas.StrokeLine({0, 30}, {40, 30}, kBlack, 2, 1);
    EXPECT_EQ(Alpha(bitmap, 20, 30), 255u);
}

TEST(RasterCanvas, BitmapsAreBlendedIntoRectanglesAtTheirOpacity) {
    TCanvasBitmap source(2, 1);
    source.SetPixel(0, 0, PremultiplyColor(0xFFFF0000));
    source.SetPixel(1, 0, 0);
    TCanvasBitmap bitmap(10, 10);
    bitmap.Fill(PremultiplyColor(0xFF0000FF));
    TRasterCanvas canvas(bitmap);
    // Two source pixels over ten columns: the left one fills columns 0 to 4, the right one 5 to 9.
    canvas.DrawBitmap(source, {0, 0, 10, 10}, 1);
    EXPECT_EQ(bitmap.Pixel(2, 5), 0xFFFF0000u);
    // A transparent source pixel leaves the canvas as it was.
    EXPECT_EQ(bitmap.Pixel(7, 5), 0xFF0000FFu);
    // Half red over the red already there is red again; the bitmap is refilled with blue below to
    // make the mix visible.
    canvas.DrawBitmap(source, {0, 0, 10, 10}, 0.5f);
    EXPECT_EQ(bitmap.Pixel(2, 5), 0xFFFF0000u);
    bitmap.Fill(PremultiplyColor(0xFF0000FF));
    canvas.DrawBitmap(source, {0, 0, 10, 10}, 0.5f);
    // Red gets 255 / 2 rounded up, 128, and blue keeps the other 127, so the two shares add up to
    // 255 and the pixel stays opaque.
    EXPECT_EQ(bitmap.Pixel(2, 5), 0xFF80007Fu);
    // Empty, inverted or non-finite rectangles draw nothing.
    for (const TRectF& rect : {TRectF{5, 5, 5, 9}, TRectF{9, 9, 1, 1}, TRectF{0, 0, NAN, 10}}) {
        canvas.DrawBitmap(source, rect, 1);
    }
    EXPECT_EQ(bitmap.Pixel(6, 6), 0xFF0000FFu);
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
