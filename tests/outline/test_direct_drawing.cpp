// Direct drawing of outlines: the scene and its order, stroke widths, tag colours, layers drawn into
// bitmaps and canvases, colour layers, and the bitmap pool.

#include "outline_test_font.h"

#include "fontcontainer/color_glyphs.h"
#include "fontdata/kinds/glyph_drawing.h"
#include "outline/direct_drawing.h"
#include "platform/raster_canvas.h"
#include "rtl/streams.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

namespace qm {
namespace QM_UNITY_ID {
namespace {

using testing::TOutlineTestFont;

// Colours are ARGB with alpha in the top byte, so opaque white is 0xFFFFFFFF. A pixel that nothing
// has drawn on reads 0, which is how the tests tell untouched from painted black.
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kBlack = 0xFF000000u;

// Baseline options for the tests: winding fill, monochrome, no contour line. Each test then
// switches on only what it checks, so an expected colour can come from one source only.
TOutlineDrawOptions PlainOptions() {
    TOutlineDrawOptions options;
    options.InitEx(96);
    options.GlyphOutlineMode = TGlyphOutlineMode::gomFMX_Winding;
    options.GlyphDrawMode = TGlyphDrawMode::gdmMonochrome;
    options.DrawLine = false;
    return options;
}

// Font units 1:1 onto the canvas with the baseline at row aBaseline.
TOutlinePositionScaleTransformData Transform(TBaseGlyphLayer* aLayer, float aBaseline, float aLeft = 0) {
    // Font y grows upwards and canvas rows grow downwards, so a point lands on row aBaseline - y.
    // With baseline 40, the fixture's square from y 10 to 30 covers rows 10 to 30, and its centre
    // is pixel (20, 20).
    TOutlinePositionScaleTransformData transform;
    transform.Layer = aLayer;
    transform.Origin = {aLeft, aBaseline};
    transform.Scale = 1;
    return transform;
}

// GoogleTest builds a new fixture for each test, so glyphs that one test adds to the font are not
// seen by another.
class DirectDrawing : public ::testing::Test {
protected:
    DirectDrawing() {
        fSquare = fFont.AddGlyph(u"square");
        TOutlineTestFont::AddSquare(fSquare, 10, 10, 20);
    }
    TBaseGlyphLayer* Square() const { return TOutlineTestFont::Layer(fSquare); }

    TOutlineTestFont fFont;
    // Points to a glyph made by fFont; the fixture itself never deletes it.
    TGlyphContainer* fSquare = nullptr;
};

TEST_F(DirectDrawing, AnUninitialisedOutlineModeRaisesBeforeAnythingIsDrawn) {
    TCanvasBitmap bitmap(40, 40);
    TRasterCanvas canvas(bitmap);
    TOutlineDrawOptions options = PlainOptions();
    options.GlyphOutlineMode = TGlyphOutlineMode::gomNotInitialized;
    // The background is requested on purpose: pixel (0, 0) staying 0 shows that the mode is
    // checked before even the background is painted.
    options.FillBackground = true;
    options.BackgroundColor = kWhite;
    try {
        Square()->DrawOnBitmap(canvas, options, Transform(Square(), 40));
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), u"Invalid GlyphOutlineMode");
    }
    EXPECT_EQ(bitmap.Pixel(0, 0), 0u);
    // A depth of 0 after the exception shows that no scene was left open on the canvas.
    EXPECT_EQ(canvas.SceneDepth(), 0);
}

// Below a scale of 0.25 the width is multiplied by scale / 0.25, and the result is then raised to
// at least 1. Width 2 at scale 0.2 gives 2 * 0.8 = 1.6; at scale 0.1 it gives 0.8, which becomes
// 1. From 0.25 upwards the width is kept, so 3 stays 3 at scale 0.5.
TEST_F(DirectDrawing, PenWidthsGrowWithTheScaleBelowAQuarterAndAreNeverThinnerThanOnePixel) {
    struct TCase {
        double scale;
        float width, expected;
    };
    for (const TCase& c :
         {TCase{0.1, 2, 1}, TCase{0.2, 2, 1.6f}, TCase{1, 0.5f, 1}, TCase{0.5, 3, 3}, TCase{0.25, 0.2f, 1}}) {
        EXPECT_FLOAT_EQ(ScaledStrokeWidth(c.width, c.scale), c.expected) << c.scale << " " << c.width;
    }
}

// Each sampled pixel lies where a later step covers an earlier one, or where just one step paints,
// so a changed drawing order shows up as a wrong colour.
TEST_F(DirectDrawing, TheSceneDrawsBackgroundGuidesOutlineBarsAndNodesInThisOrder) {
    TCanvasBitmap bitmap(60, 50);
    TRasterCanvas canvas(bitmap);
    TOutlineDrawOptions options = PlainOptions();
    options.FillBackground = true;
    options.BackgroundColor = kWhite;
    options.ShowMetrics = true;
    options.AdvanceWidth = 40;
    options.FillColor = 0xFF0000FFu;
    options.ShowUnderline = true;
    // The position is the top edge of the bar, measured from the baseline: row 40 + 4 = 44. With
    // thickness 2 the bar fills rows 44 and 45, so row 45 is black and row 42 is still background.
    options.UnderlinePosition = -4;
    options.UnderlineThickness = 2;
    options.ShowNodes = true;
    options.NodeColor = 0xFFFF0000u;
    options.NodeRadiusOn = 2;
    Square()->DrawOnBitmap(canvas, options, Transform(Square(), 40));
    // Right of the advance: the background darkened by 30 at opacity 0.4.
    EXPECT_EQ(bitmap.Pixel(50, 5), 0xFFF3F3F3u);
    // Left of the advance at x = 40 the background keeps its plain colour.
    EXPECT_EQ(bitmap.Pixel(30, 5), kWhite);
    // The outline over the background, the node over the outline, the bar below the baseline.
    EXPECT_EQ(bitmap.Pixel(20, 20), 0xFF0000FFu);
    // The square's top left corner is a node at canvas position (10, 10). The pixel there also
    // belongs to the fill, so red instead of blue shows that the nodes come after the outline.
    EXPECT_EQ(bitmap.Pixel(10, 10), 0xFFFF0000u);
    EXPECT_EQ(bitmap.Pixel(20, 45), kBlack);
    EXPECT_EQ(bitmap.Pixel(20, 42), kWhite);
    EXPECT_EQ(canvas.SceneDepth(), 0);
}

// The bitmap is 20 pixels wide, so the halves meet at x = 10; columns 4 and 15 sample one side
// each.
TEST_F(DirectDrawing, WithTheLayerTagOnlyTheLayerTagColourFillsTheRightHalf) {
    TCanvasBitmap bitmap(20, 10);
    TRasterCanvas canvas(bitmap);
    TOutlineDrawOptions options = PlainOptions();
    options.FillOutline = false;
    options.FillBackground = true;
    options.BackgroundColor = kWhite;
    options.IncludeLayerTag = true;
    options.LayerTagColor = 0xFF00FF00u;
    DrawBackgroundAndGuides(canvas, options, Transform(Square(), 10));
    EXPECT_EQ(bitmap.Pixel(4, 5), kWhite);
    EXPECT_EQ(bitmap.Pixel(15, 5), 0xFF00FF00u);
    // Without the layer tag a glyph tag colour fills everything.
    options.IncludeLayerTag = false;
    options.GlyphTagColor = 0xFF0000FFu;
    // Drawn over the first result without clearing: the green right half has to turn blue as well,
    // and the tag colour wins over the white BackgroundColor that is still set.
    DrawBackgroundAndGuides(canvas, options, Transform(Square(), 10));
    EXPECT_EQ(bitmap.Pixel(4, 5), 0xFF0000FFu);
    EXPECT_EQ(bitmap.Pixel(15, 5), 0xFF0000FFu);
}

// The two squares span x 5 to 15 and 25 to 35. Selection indices count from zero, so 1 means the
// second square.
TEST_F(DirectDrawing, OpenContourModeStrokesWithTheFillColourAndSelectedElementsDrawAlone) {
    TGlyphContainer* two = fFont.AddGlyph(u"two");
    TOutlineTestFont::AddSquare(two, 5, 5, 10);
    TOutlineTestFont::AddSquare(two, 25, 5, 10);
    TBaseGlyphLayer* layer = TOutlineTestFont::Layer(two);
    TCanvasBitmap bitmap(40, 20);
    TRasterCanvas canvas(bitmap);
    TOutlineDrawOptions options = PlainOptions();
    options.GlyphOutlineMode = TGlyphOutlineMode::gomFMX_OpenContours;
    // The pen is centred on the contour: along the edge at x = 25 it covers 24 to 26, so pixel 25
    // is fully black while the middle of the square at x = 30 stays empty. DrawLine is false here,
    // yet the stroke is still drawn.
    options.StrokeWidth = 2;
    TElementSelection selection;
    selection.AddSelection(1);
    selection.AddSelection(7); // no such element: passed over
    DrawSelectedElements(canvas, layer->Outline()->Elements(), selection, options, Transform(layer, 20));
    EXPECT_EQ(bitmap.Pixel(10, 10), 0u);     // the first square is not selected
    EXPECT_EQ(bitmap.Pixel(30, 10), 0u);     // a stroke, not a fill
    EXPECT_EQ(bitmap.Pixel(25, 10), kBlack); // on the second square's edge
}

// The first call must leave the red around the square, the second must replace it with white. A
// bitmap without size is accepted and stays empty.
TEST_F(DirectDrawing, DrawAlphaKeepsTheBitmapsPictureUnlessTheBackgroundIsFilled) {
    TCanvasBitmap bitmap(40, 40);
    bitmap.Fill(0xFFFF0000u);
    TOutlineDrawOptions options = PlainOptions();
    Square()->DrawAlpha(bitmap, options, Transform(Square(), 40));
    EXPECT_EQ(bitmap.Pixel(20, 20), kBlack);
    EXPECT_EQ(bitmap.Pixel(2, 2), 0xFFFF0000u);
    options.FillBackground = true;
    options.BackgroundColor = kWhite;
    Square()->DrawAlpha(bitmap, options, Transform(Square(), 40));
    EXPECT_EQ(bitmap.Pixel(2, 2), kWhite);
    TCanvasBitmap empty;
    Square()->DrawAlpha(empty, options, Transform(Square(), 40));
    EXPECT_TRUE(empty.IsEmpty());
}

TEST_F(DirectDrawing, DrawCanvasPaintsTheRectangleAsADirectDrawingWould) {
    TCanvasBitmap direct(60, 60);
    direct.Fill(0xFF00FF00u);
    TCanvasBitmap viaRect(60, 60);
    viaRect.Fill(0xFF00FF00u);
    TRasterCanvas directCanvas(direct);
    TRasterCanvas rectCanvas(viaRect);
    const TOutlineDrawOptions options = PlainOptions();
    Square()->DrawOnBitmap(directCanvas, options, Transform(Square(), 50, 5));
    // The square lies at x 15 to 35 and rows 20 to 40, wholly inside the rectangle, so the
    // rectangle cuts nothing off. The rectangle does not start at (0, 0), so an origin that was
    // not adjusted for it would shift the picture.
    Square()->DrawCanvas(rectCanvas, Rect(8, 12, 48, 52), options, Transform(Square(), 50, 5));
    // Comparing all pixels also covers the area inside the rectangle but outside the square, where
    // the green beneath must survive.
    EXPECT_EQ(direct.Pixels(), viaRect.Pixels());
    // Guards against both bitmaps matching merely because neither was drawn on.
    EXPECT_EQ(viaRect.Pixel(20, 30), kBlack);
}

TEST_F(DirectDrawing, SvgDocumentsAreNotDrawnOnTheRasterCanvas) {
    TCanvasBitmap bitmap(10, 10);
    TRasterCanvas canvas(bitmap);
    TMemoryStream svg;
    const std::string text = "<svg xmlns=\"http://www.w3.org/2000/svg\"/>";
    svg.WriteBuffer(text.data(), static_cast<int64_t>(text.size()));
    TOutlineDrawOptions options = PlainOptions();
    options.FillBackground = true;
    options.BackgroundColor = kWhite;
    // The result is false and, although a background is requested, the canvas stays untouched.
    EXPECT_FALSE(DrawSVGDocumentOnCanvas(canvas, svg, 1000, options, Transform(Square(), 10)));
    EXPECT_EQ(bitmap.Pixel(5, 5), 0u);
    WarmUpDirectDrawing();
}

// The base glyph gets no contours of its own, so what is painted comes from its two colour layers,
// at x 0 to 10 and 20 to 30, with background showing in the gap between them.
TEST_F(DirectDrawing, ColourLayersPaintInTheirPaletteEntriesAndOnlyTheFirstDrawsTheBackground) {
    fFont.Font().Palettes()->AddDefaultPalette();
    TGlyphContainer* left = fFont.AddGlyph(u"left");
    TOutlineTestFont::AddSquare(left, 0, 0, 10);
    TGlyphContainer* right = fFont.AddGlyph(u"right");
    TOutlineTestFont::AddSquare(right, 20, 0, 10);
    TGlyphContainer* base = fFont.AddGlyph(u"base");
    base->ColorGlyphs()->Add(left, 4);   // red
    base->ColorGlyphs()->Add(right, 14); // blue
    TBaseGlyphLayer* layer = TOutlineTestFont::Layer(base);

    TCanvasBitmap bitmap(30, 10);
    TRasterCanvas canvas(bitmap);
    TOutlineDrawOptions options = PlainOptions();
    options.GlyphDrawMode = TGlyphDrawMode::gdmColorIfAvailable;
    options.FillBackground = true;
    options.BackgroundColor = kWhite;
    layer->DrawOnBitmap(canvas, options, Transform(layer, 10));
    // If the second layer filled the background again, it would wipe out the left square and this
    // pixel would be white.
    EXPECT_EQ(bitmap.Pixel(5, 5), kDefaultPaletteColors[4]);
    EXPECT_EQ(bitmap.Pixel(25, 5), kDefaultPaletteColors[14]);
    EXPECT_EQ(bitmap.Pixel(15, 5), kWhite);

    // A palette the font does not have draws nothing.
    TCanvasBitmap none(30, 10);
    TRasterCanvas noneCanvas(none);
    options.PaletteIndex = 3;
    layer->DrawOnBitmap(noneCanvas, options, Transform(layer, 10));
    // Not even the requested background is painted when the palette is missing.
    EXPECT_EQ(none.Pixel(15, 5), 0u);

    // In the developer's mode the layers are outlined too.
    TCanvasBitmap dev(30, 10);
    TRasterCanvas devCanvas(dev);
    options.PaletteIndex = 0;
    options.FillBackground = false;
    options.GlyphDrawMode = TGlyphDrawMode::gdmColorDev;
    options.LineColor = 0xFF00FF00u;
    layer->DrawOnBitmap(devCanvas, options, Transform(layer, 10));
    // The line runs along the edges only, so the middle of each square keeps its palette colour.
    EXPECT_EQ(dev.Pixel(5, 5), kDefaultPaletteColors[4]);
    // The pen of one pixel centred on the left edge of the blue square covers half of pixel 20.
    EXPECT_GE((dev.Pixel(20, 5) >> 8) & 0xFF, 0x7Fu);
    EXPECT_EQ(dev.Pixel(25, 5), kDefaultPaletteColors[14]);
}

TEST_F(DirectDrawing, TheMaskDrawsOnlyInMonochrome) {
    auto* layer = dynamic_cast<TGlyphLayerNew*>(Square());
    ASSERT_NE(layer, nullptr);
    // The mask needs contents first; without this copy the monochrome check below would have
    // nothing to draw.
    layer->CopyToMask(false);
    TCanvasBitmap bitmap(40, 40);
    TRasterCanvas canvas(bitmap);
    TOutlineDrawOptions options = PlainOptions();
    layer->DrawMaskOnBitmap(canvas, options, Transform(layer, 40));
    EXPECT_EQ(bitmap.Pixel(20, 20), kBlack);
    TCanvasBitmap colour(40, 40);
    TRasterCanvas colourCanvas(colour);
    options.GlyphDrawMode = TGlyphDrawMode::gdmColorCOLR;
    layer->DrawMaskOnBitmap(colourCanvas, options, Transform(layer, 40));
    EXPECT_EQ(colour.Pixel(20, 20), 0u);
}

TEST(BitmapPool, SeventeenLocksMakeSeventeenBitmapsAndTheNextLockTrimsThePool) {
    TBitmapPool pool;
    std::vector<TCanvasBitmap*> locked;
    // No bitmap is unlocked inside the loop, so none can be reused and the pool has to grow to 17.
    // The widths run from 10 to 26.
    for (int32_t i = 0; i < 17; ++i) {
        locked.push_back(pool.LockBitmapBySize(10 + i, 10));
    }
    EXPECT_EQ(std::set<TCanvasBitmap*>(locked.begin(), locked.end()).size(), 17u);
    EXPECT_EQ(pool.Count(), 17);
    for (TCanvasBitmap* bitmap : locked) {
        pool.UnlockBitmap(bitmap);
    }
    // The most recently locked is at the front and survives the trim; asking its size reuses it.
    EXPECT_EQ(pool.LockBitmapBySize(26, 10), locked.back());
    EXPECT_LT(pool.Count(), 16);
}

TEST(BitmapPool, LocksOfOneSizeGetTheirOwnBitmapsAndFreedOnesAreReused) {
    TBitmapPool pool;
    TCanvasBitmap* first = pool.LockBitmapBySize(100, 100);
    TCanvasBitmap* second = pool.LockBitmapBySize(100, 100);
    EXPECT_NE(first, second);
    TCanvasBitmap stranger(100, 100);
    // Unlocking a bitmap that the pool did not hand out is ignored: it is not taken in, and the
    // count stays at 2.
    pool.UnlockBitmap(&stranger);
    EXPECT_EQ(pool.Count(), 2);
    // Both pooled bitmaps of this size are still locked, so a third one is made.
    TCanvasBitmap* third = pool.LockBitmapBySize(100, 100);
    EXPECT_NE(third, first);
    EXPECT_NE(third, second);
    pool.UnlockBitmap(second);
    // The second bitmap is now the only free one of this size, so it has to be the one returned.
    EXPECT_EQ(pool.LockBitmapBySize(100, 100), second);
    EXPECT_TRUE(second->HasSize(100, 100));
}

TEST(BitmapPool, AFullPoolResizesItsLeastRecentlyUsedFreeBitmap) {
    TBitmapPool pool;
    std::vector<TCanvasBitmap*> bitmaps;
    for (int32_t i = 0; i < TBitmapPool::kMaxPoolSize; ++i) {
        bitmaps.push_back(pool.LockBitmapBySize(5 + i, 5));
    }
    for (TCanvasBitmap* bitmap : bitmaps) {
        pool.UnlockBitmap(bitmap);
    }
    // No pooled bitmap has height 3, so none fits. The first one was both locked and unlocked
    // before the others, so it is the one resized, and the count does not grow.
    TCanvasBitmap* resized = pool.LockBitmapBySize(200, 3);
    EXPECT_EQ(resized, bitmaps.front());
    EXPECT_TRUE(resized->HasSize(200, 3));
    EXPECT_EQ(pool.Count(), TBitmapPool::kMaxPoolSize);
}

// Four threads cycle through the same 20 widths, 8 to 27, each starting one step further on, so
// they can ask for the same size at the same time.
TEST(BitmapPool, ThreadsLockAndUnlockWithoutSharingABitmap) {
    TBitmapPool pool;
    std::vector<std::thread> threads;
    std::atomic<int> clashes{0};
    for (int t = 0; t < 4; ++t) {
        // The thread number is captured by value because the loop variable changes while the
        // threads run. The pool and the counter are captured by reference and outlive the threads,
        // which are joined below.
        threads.emplace_back([&, t] {
            for (int i = 0; i < 200; ++i) {
                TCanvasBitmap* bitmap = pool.LockBitmapBySize(8 + (i + t) % 20, 8);
                // Each holder marks its bitmap; another holder at the same time would see the mark.
                if (bitmap->Pixel(0, 0) != 0) {
                    ++clashes;
                }
                bitmap->SetPixel(0, 0, 1);
                // The mark must be cleared before the unlock; otherwise the next holder would find
                // it and count a clash that never happened.
                bitmap->SetPixel(0, 0, 0);
                pool.UnlockBitmap(bitmap);
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    // Read after all threads have been joined, so every increment is included.
    EXPECT_EQ(clashes.load(), 0);
    EXPECT_LE(pool.Count(), 20);
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
