// Drawing of shaped runs: every positioned glyph at its place in its fill colour, line breaks passed
// over, and the rule that stops long runs.

#include "layout/shaping_test_font.h"

#include "fontdata/kinds/glyph_drawing.h"
#include "fontdata/records/global_metrics.h"
#include "layout/shaping/run/glyph_positioning.h"
#include "layout/shaping/run/glyph_run.h"
#include "layout/shaping/run/script_segment.h"
#include "outline/direct_drawing.h"
#include "platform/raster_canvas.h"
#include "variation/base_layers.h"

#include <gtest/gtest.h>

namespace qm {
namespace QM_UNITY_ID {
namespace {

using layout_test::TShapingTestFont;

// Lays out short strings in a made font and draws the run into small bitmaps, checking the
// returned glyph count and single pixels. Lay must come before drawing, as it fills fRun with the
// positions the drawing calls read, and both steps need the same scale for glyph size and place to
// agree. The stop rule for long runs is tested apart, on plain numbers.
constexpr double kScale = 0.02;

class DirectDrawingRuns : public ::testing::Test {
protected:
    DirectDrawingRuns() : fRun(&fFont.Font) {
        fFont.Font.GlobalMetrics()->fUnitsPerEm = 1000;
        fMetrics.f_hcla = 900;
        fMetrics.f_hcld = -300;
        fFont.Add(u".notdef", -1, 500);
        for (char16_t c = u'a'; c <= u'b'; ++c) {
            // Each box spans 100 to 900 of an advance of 1000 units: at kScale, a covers columns 2
            // to 18 and b 22 to 38, both in rows 10 to 20 above the baseline.
            TShapingTestFont::AddBox(fFont.Add(std::u16string(1, c), c, 1000), 100, 0, 900, 500);
        }
    }
    void Lay(const std::u16string& aText) {
        fRun.ClearAndInit(false);
        fRun.AddString(aText, nullptr);
        fRun.Prepare(2000);
        // The baseline 20 pixels down: a glyph of 1000 units is 20 pixels wide.
        fRun.CalcPositions({0, 0, 3000, 3000}, kScale, {0, 20}, true, false, TWritingMode::wmHorizontalTB,
                           fMetrics, false, true, TGlyphDrawMode::gdmMonochrome);
    }
    static TOutlineDrawOptions Options() {
        TOutlineDrawOptions options;
        options.InitEx(96);
        options.GlyphOutlineMode = TGlyphOutlineMode::gomFMX_Winding;
        options.GlyphDrawMode = TGlyphDrawMode::gdmMonochrome;
        options.DrawLine = false;
        return options;
    }

    // fRun is built from the address of this font, so the font has to be declared first: members
    // are constructed in declaration order and destroyed in reverse.
    TShapingTestFont fFont;
    TVariationMetrics fMetrics;
    TGlyphRun fRun;
};

TEST_F(DirectDrawingRuns, EveryPositionedGlyphIsDrawnAtItsPlaceInItsColour) {
    Lay(u"ab");
    TCanvasBitmap bitmap(60, 30);
    TRunColorOptions colors;
    colors.DefaultColor = 0xFF000000u;
    colors.SelectedColor = 0xFFFF0000u;
    TGlyphPositioningList selected;
    // The list takes the run's own second positioning, the b, so that glyph alone gets the
    // selected colour.
    selected.Add(fRun[0]->Items(1));
    EXPECT_EQ(DrawGlyphRunOnCanvasBitmap(bitmap, fRun, &selected, Options(), kScale, colors), 2);
    EXPECT_EQ(bitmap.Pixel(10, 15), 0xFF000000u);
    // Column 20 lies in the gap between the boxes, and row 22 below the baseline.
    EXPECT_EQ(bitmap.Pixel(20, 15), 0u);
    EXPECT_EQ(bitmap.Pixel(30, 15), 0xFFFF0000u);
    EXPECT_EQ(bitmap.Pixel(10, 22), 0u);

    // Through a pooled bitmap the window bitmap's picture stays the background.
    TCanvasBitmap window(60, 30);
    window.Fill(0xFF00FF00u);
    // With KeepFillColor the glyphs take the options' FillColor, blue here, although DefaultColor
    // is still black.
    colors.KeepFillColor = true;
    TOutlineDrawOptions options = Options();
    options.FillColor = 0xFF0000FFu;
    EXPECT_EQ(DrawGlyphRunOnBitmap(window, fRun, nullptr, options, kScale, colors), 2);
    EXPECT_EQ(window.Pixel(30, 15), 0xFF0000FFu);
    EXPECT_EQ(window.Pixel(20, 15), 0xFF00FF00u);
    TCanvasBitmap empty;
    EXPECT_EQ(DrawGlyphRunOnCanvasBitmap(empty, fRun, nullptr, Options(), kScale, colors), 0);
}

TEST_F(DirectDrawingRuns, LineBreaksAreNotDrawn) {
    Lay(u"a\nb");
    TCanvasBitmap bitmap(60, 60);
    EXPECT_EQ(DrawGlyphRunOnCanvasBitmap(bitmap, fRun, nullptr, Options(), kScale, TRunColorOptions()), 2);
}

TEST(DirectDrawingRunLimit, ALongRunStopsAtTheFirstGlyphPastTwoHundredAndOneSecond) {
    struct TCase {
        int32_t drawn;
        int64_t elapsed;
        bool stop;
    };
    // Both limits must be exceeded: 201 glyphs at exactly 1000 do not stop, nor do 300 at 999 or
    // 200 at 5000.
    for (const TCase& c : {TCase{200, 5000, false}, TCase{201, 1000, false}, TCase{201, 1001, true},
                           TCase{300, 999, false}, TCase{300, 2000, true}}) {
        EXPECT_EQ(RunDrawingShouldStop(c.drawn, c.elapsed), c.stop) << c.drawn << " " << c.elapsed;
    }
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
