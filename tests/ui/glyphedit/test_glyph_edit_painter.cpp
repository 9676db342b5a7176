// The glyph edit painter on DejaVu Sans: the picture of "l" and "a" at a known view (scale 0.25, the
// unit origin at (25, 425)) probed pixel by pixel on the raster canvas, and once through the window's
// painter on an offscreen paint box; the pixel sizes of a paint at 96, 120 and 144 ppi; the colours.
#include "document/project.h"
#include "document/project_settings_records.h"
#include "fontcontainer/color_glyphs.h"
#include "fontdata/kinds/bezier_curves.h"
#include "fontio/sfnt_importer.h"
#include "geometry/outline_contours.h"
#include "glyph_edit_fixture.h"
#include "layout/model/feature_set.h"
#include "outline/anchor_classes.h"
#include "outline/glyph_anchors.h"
#include "outline/gpos_anchor.h"
#include "outline/layer_selection.h"
#include "platform/raster_canvas.h"
#include "rtl/strings.h"
#include "ui/glyphedit/drag_data.h"
#include "ui/glyphedit/glyph_edit_painter.h"
#include "ui/glyphedit/glyph_edit_painter_base.h"
#include "ui/glyphedit/paint_box.h"
#include "ui/shell/indicator_module.h"
#include "ui/shell/qt_test_application.h"
#include "ui/shell/shell_modules.h"
#include "variation/base_layers.h"

#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <vector>

using namespace qm;

namespace QM_UNITY_ID {
namespace {

// The coordinates probed below, such as (285, 778) inside the stem of "l", belong to the outlines
// of this font; another font file would need other probe points.
constexpr char kDejaVuSans[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
// Side in pixels of the square view. The bitmap, the paint box and the bounds check in AnyAround
// share it, so that they agree on which pixels exist.
constexpr int32_t kSide = 500;

// A font document with what a painter needs around it: settings, manager, importer and a fake
// window whose controller hands out the layers. The members depend on each other in the order of
// their declaration, so keep that order when adding one.
class TDejaVuDocument {
public:
    // The importer is bound to the manager's font container, so fManager has to be built before
    // it. The light background is forced to let the tests compare with pure white whatever the
    // style's colours are.
    TDejaVuDocument() : fImporter(fManager.FontContainer()) {
        fImporter.ImportFromFile(Utf8ToUtf16(kDejaVuSans));
        fSettings.ForceLightGlyphBackground = true;
        fManager.SetAppSettings(&fSettings);
        fWindow = std::make_unique<qm::testing::TFakeGlyphWindow>(fManager);
    }
    // The window was built on fManager, so it has to go while the manager still exists.
    ~TDejaVuDocument() { fWindow.reset(); }

    TFontContainer& Font() { return *fManager.FontContainer(); }
    // Finds the glyph by its exact name and returns the active layer after selecting it, or
    // nullptr when no name matches. Each successful call moves the window's selection, but a
    // painter keeps the layer in its own fActiveLayer, so a test can fetch several layers one
    // after another.
    TGlyphLayerNew* Layer(const std::u16string& aName) {
        for (int32_t i = 0; i < Font().Count(); ++i) {
            if (Font().Items(i)->Name() == aName) {
                fWindow->Controller().SelectGlyph(Font().Items(i));
                return fWindow->Controller().ActiveLayer();
            }
        }
        return nullptr;
    }

    // Declared before fManager, which is given its address: members are destroyed in reverse
    // order, so the settings outlive the manager.
    TAppSettings fSettings;
    TTrueTypeFontManager fManager;
    TOpenTypeImporter fImporter;
    std::unique_ptr<qm::testing::TFakeGlyphWindow> fWindow;
};

// The painter base drawing on the raster canvas of a bitmap of its own.
class TRasterPainter : public TGlyphEditPainterBase {
public:
    // The scroll position is in font units: a unit point lands at ((X + 100) / 4, (1700 - Y) / 4).
    // For (285, 778) that is (96.25, 230.5), which PointToCanvas rounds to (96, 231).
    explicit TRasterPainter(TDejaVuDocument& aDocument) : fBitmap(kSide, kSide), fCanvas(fBitmap) {
        fAppSettings = &aDocument.fSettings;
        fFontContainer = &aDocument.Font();
        fQuillmoorProject = aDocument.fManager.Project();
        fScaleFactor = 0.25;
        fScrollPos = {-100, -1700};
    }
    void Paint() override { PaintOn(fCanvas, kSide, kSide); }
    // Returns straight, not premultiplied, ARGB, so results compare directly with constants like
    // 0xFFE5E5E5. The point must lie inside the bitmap; nothing is clipped here.
    uint32_t At(const TPoint& p) const { return UnpremultiplyPixel(fBitmap.Pixel(p.X, p.Y)); }
    const TRasterCanvas& Canvas() const { return fCanvas; }

    // Stands in for the colours of the desktop style through StyleColors, so a test can change
    // WindowText and then call SetColorScheme.
    TStyleColors fStyle;
    using TGlyphEditPainterBase::GetSelectionFrame;

protected:
    TStyleColors StyleColors() const override { return fStyle; }

private:
    // Must stay ahead of fCanvas, which is constructed on this bitmap.
    TCanvasBitmap fBitmap;
    TRasterCanvas fCanvas;
};

// One byte of an ARGB colour: shift 16 is red, 8 green, 0 blue. The result is signed so that
// callers can add margins and subtract without wrapping around.
int32_t Channel(uint32_t aColor, int32_t aShift) {
    return static_cast<int32_t>((aColor >> aShift) & 0xFF);
}
// Blue has to lead red by more than 60. White, black and greys have equal channels and fail, so
// the fill, the outline and the ghost do not count as nodes.
bool Bluish(uint32_t aColor) {
    return Channel(aColor, 0) > Channel(aColor, 16) + 60;
}
// Any pixel of the square of half side aHalf around aPoint passing the test.
template <class F>
bool AnyAround(const TRasterPainter& aPainter, const TPoint& aPoint, int32_t aHalf, F aTest) {
    // Both ends are included: a half side of 4 looks at 9 by 9 pixels.
    for (int32_t y = aPoint.Y - aHalf; y <= aPoint.Y + aHalf; ++y) {
        for (int32_t x = aPoint.X - aHalf; x <= aPoint.X + aHalf; ++x) {
            // The bounds come first in the condition, so At is not called for a pixel outside the
            // bitmap. A square entirely outside gives false.
            if (x >= 0 && y >= 0 && x < kSide && y < kSide && aTest(aPainter.At({x, y}))) {
                return true;
            }
        }
    }
    return false;
}

// Collects the on-curve coordinates of all contours in outline order. Off-curve control points are
// left out, so the callers probe only the nodes that lie on the outline. Every element has to be a
// path.
std::vector<TCoordinatePoint> OnCurvePoints(TGlyphLayerNew& aLayer) {
    std::vector<TCoordinatePoint> points;
    TOutlineElements& elements = aLayer.Outline()->Elements();
    for (int32_t i = 0; i < elements.Count(); ++i) {
        const TContour& contour = elements.Items(i)->AsPath()->Contour();
        for (int32_t j = 0; j < contour.Count(); ++j) {
            if (contour.Items(j)->OnCurve) {
                points.push_back(contour.Items(j)->Coordinate);
            }
        }
    }
    return points;
}

TEST(GlyphEditPainter, PrepareScalesThePixelSizesToTheScreen) {
    struct Case {
        int32_t PPI;
        int32_t Value2;
        int32_t Value10;
        int32_t HalfHandle;
        int32_t IndicatorHalf;
        float S1;
    };
    // The sizes are those at 96 ppi times PPI / 96, with halves rounded up: at 120 the factor is
    // 1.25, so 2 becomes 2.5 and then 3, and 10 becomes 12.5 and then 13.
    const Case cases[] = {{96, 2, 10, 4, 8, 1.0f}, {120, 3, 13, 5, 10, 1.25f}, {144, 3, 15, 6, 12, 1.5f}};
    TDejaVuDocument doc;
    for (const Case& c : cases) {
        TRasterPainter painter(doc);
        painter.fCurrentPPI = c.PPI;
        painter.Prepare(kSide, kSide);
        EXPECT_EQ(painter.DPIValue2, c.Value2) << c.PPI;
        EXPECT_EQ(painter.DPIValue10, c.Value10) << c.PPI;
        EXPECT_EQ(painter.fWorkingPointHalfSize, c.HalfHandle) << c.PPI;
        EXPECT_EQ(painter.fIndicatorSizeDiv2, c.IndicatorHalf) << c.PPI;
        // The S values stay fractional, unlike the whole-pixel sizes above: at 120 ppi they are
        // 1.25 and 1.875.
        EXPECT_FLOAT_EQ(painter.DPIValueS1, c.S1) << c.PPI;
        EXPECT_FLOAT_EQ(painter.DPIValueS1D5, 1.5f * c.S1) << c.PPI;
    }
}

TEST(GlyphEditPainter, ViewTransformAndTextColour) {
    TDejaVuDocument doc;
    TRasterPainter painter(doc);
    painter.Prepare(kSide, kSide);
    EXPECT_EQ(painter.PointToCanvas({285, 778}), (TPoint{96, 231}));
    // The inverse takes fractional pixels. Feeding it the unrounded (96.25, 230.5) gives back the
    // starting point; the rounded (96, 231) would give (284, 776).
    const TCoordinatePoint back = painter.CanvasToPoint({96.25f, 230.5f});
    EXPECT_NEAR(back.X, 285, 1e-3);
    EXPECT_NEAR(back.Y, 778, 1e-3);
    // A dark style's white text colour would vanish: it is replaced; a grey far enough from white stays.
    doc.fSettings.ForceLightGlyphBackground = false;
    // The limit lies between 0xE0, which is 31 below white and is replaced, and 0xD0, which is 47
    // below and stays.
    const std::pair<uint32_t, uint32_t> cases[] = {{0xFFFFFFFFu, 0xFFF0FBFFu},
                                                   {0xFFE0E0E0u, 0xFFF0FBFFu},
                                                   {0xFFD0D0D0u, 0xFFD0D0D0u},
                                                   {0xFFC0C0C0u, 0xFFC0C0C0u}};
    for (const auto& [windowText, expected] : cases) {
        painter.fStyle.WindowText = windowText;
        // The order matters: the style changes first, then the scheme is set and the paint
        // prepared, and only then is fColorText read.
        painter.SetColorScheme();
        painter.Prepare(kSide, kSide);
        EXPECT_EQ(painter.fColorText, expected) << std::hex << windowText;
    }
}

TEST(GlyphEditPainter, PaintsTheGlyphOnAWhiteView) {
    TDejaVuDocument doc;
    TRasterPainter painter(doc);
    painter.fActiveLayer = doc.Layer(u"l");
    ASSERT_NE(painter.fActiveLayer, nullptr);
    // The default fill is 26 of 255 of the text colour over white.
    painter.Paint();
    // Black at 26 of 255 over white leaves 255 - 26 = 229, which is 0xE5 in each channel.
    EXPECT_EQ(painter.At(painter.PointToCanvas({285, 778})), 0xFFE5E5E5u);
    doc.fSettings.GlyphFillAlpha = 255;
    painter.Paint();
    // These two corners are about (1896, 1700) and (-100, -296) in font units, well away from the
    // stem, so the opaque fill must not reach them.
    EXPECT_EQ(painter.At({kSide - 1, 0}), 0xFFFFFFFFu);
    EXPECT_EQ(painter.At({0, kSide - 1}), 0xFFFFFFFFu);
    const uint32_t stem = painter.At(painter.PointToCanvas({285, 778}));
    EXPECT_EQ(stem >> 24, 0xFFu);
    // A bound instead of an exact colour: the stem only has to be nearly black once the fill is
    // opaque.
    EXPECT_LT(Channel(stem, 16), 0x30) << std::hex << stem;
}

TEST(GlyphEditPainter, NodesOnlyInPointMode) {
    TDejaVuDocument doc;
    TRasterPainter painter(doc);
    TGlyphLayerNew* a = doc.Layer(u"a");
    ASSERT_NE(a, nullptr);
    painter.fActiveLayer = a;
    const std::vector<TCoordinatePoint> points = OnCurvePoints(*a);
    // The loops below would pass on an empty list, so make sure that there are nodes to probe.
    ASSERT_GT(points.size(), 4u);

    // Element mode is painted first as the counter-check: no blue near any node shows that the
    // blue found later comes from point mode.
    a->SetSelectionMode(TElementSelectionMode::smElement);
    painter.Paint();
    for (const TCoordinatePoint& p : points) {
        EXPECT_FALSE(AnyAround(painter, painter.PointToCanvas(p), 4, Bluish)) << p.X << ", " << p.Y;
    }

    a->SetSelectionMode(TElementSelectionMode::smPoint);
    // Selects the first point of the first contour, the one whose centre pixel is probed at the
    // end.
    a->Selection()->AddPointSelection(0, 0);
    painter.Paint();
    for (const TCoordinatePoint& p : points) {
        EXPECT_TRUE(AnyAround(painter, painter.PointToCanvas(p), 4, Bluish)) << p.X << ", " << p.Y;
    }
    // An unselected corner is white inside, the selected first point filled.
    const TContour& contour = a->Outline()->Elements().Items(0)->AsPath()->Contour();
    // The selected point must be a node on the curve for its filled handle to be the one probed
    // below.
    ASSERT_TRUE(contour.Items(0)->OnCurve);
    // Reads the centre pixel alone, not its surroundings: an unselected handle has a blue border
    // too, and only the fill makes the centre blue.
    EXPECT_TRUE(Bluish(painter.At(painter.PointToCanvas(contour.Items(0)->Coordinate))));
}

TEST(GlyphEditPainter, PlaceholderForMissingOutlinesExceptWhileDrawing) {
    TDejaVuDocument doc;
    TRasterPainter painter(doc);
    TGlyphLayerNew* b = doc.Layer(u"b");
    ASSERT_NE(b, nullptr);
    // Emptying the outline is what makes the glyph count as missing its outlines, while it keeps
    // its character "b" for the placeholder to show.
    b->Outline()->Elements().Clear();
    ASSERT_TRUE(b->Glyph()->MissingOutlines());
    painter.fActiveLayer = b;
    // Counts the texts in the placeholder colour over all paints so far, as the canvas keeps its
    // record from one paint to the next.
    const auto placeholders = [&painter] {
        return std::count_if(painter.Canvas().RecordedTexts().begin(), painter.Canvas().RecordedTexts().end(),
                             [](const TRecordedText& t) {
                                 return t.Settings.Color == TGlyphEditPainterBase::kPlaceholderColor;
                             });
    };
    painter.Paint();
    ASSERT_EQ(placeholders(), 1);
    // The assertion above guarantees a match, so the iterator can be dereferenced.
    const TRecordedText& text = *std::find_if(
        painter.Canvas().RecordedTexts().begin(), painter.Canvas().RecordedTexts().end(),
        [](const TRecordedText& t) { return t.Settings.Color == TGlyphEditPainterBase::kPlaceholderColor; });
    EXPECT_EQ(text.Text, u"b");
    // The font size is the em in pixels: 2048 units at scale 0.25 make 512.
    EXPECT_FLOAT_EQ(text.Settings.FontSize, 0.25f * 2048);
    for (TGlyphMode mode :
         {TGlyphMode::GM_UserDefinedContour, TGlyphMode::GM_FreeDrawStarted, TGlyphMode::GM_NewObjectStart}) {
        painter.fGlyphMode = mode;
        painter.Paint();
        // The count is cumulative, so staying at 1 means that the paint in this mode added none; a
        // second placeholder would make it 2.
        EXPECT_EQ(placeholders(), 1) << static_cast<int>(mode) << ": no new placeholder";
    }
}

TEST(GlyphEditPainter, MovingCopyOverAGhostOfTheLayer) {
    TDejaVuDocument doc;
    TRasterPainter painter(doc);
    TGlyphLayerNew* period = doc.Layer(u"period");
    TGlyphLayerNew* l = doc.Layer(u"l");
    ASSERT_NE(period, nullptr);
    ASSERT_NE(l, nullptr);
    painter.fActiveLayer = l;
    // The period stands in for the moved copy. It sits near the baseline, far below the probed
    // row, so whatever shows there belongs to the ghost of "l".
    painter.fMovingLayer = period;
    painter.fGlyphMode = TGlyphMode::GM_MovePointsStarted;
    painter.Paint();
    // The ghost is an unfilled outline: the stem's centre is white, its left edge light grey.
    EXPECT_EQ(painter.At(painter.PointToCanvas({285, 778})), 0xFFFFFFFFu);
    int32_t darkest = 255;
    // The stem's left edge at X = 193 falls at pixel 73.25, so columns 70 to 78 of row 231 cross
    // it with some room on both sides.
    for (int32_t x = 70; x <= 78; ++x) {
        const uint32_t c = painter.At({x, 231});
        EXPECT_EQ(Channel(c, 16), Channel(c, 0)) << x << ": grey";
        darkest = std::min(darkest, Channel(c, 16));
    }
    // The pair of bounds says that a line was drawn and that it was light: 0xC0 less 2 for
    // rounding is the darkest allowed, and 0xF8 or more would mean that hardly anything was there.
    EXPECT_GE(darkest, 0xC0 - 2);
    EXPECT_LT(darkest, 0xF8);
}

// A drag that moves one contour of two leaves a ghost where that contour was.
TEST(GlyphEditPainter, TheMovedContourOfTwoLeavesAGhost) {
    TDejaVuDocument doc;
    TRasterPainter painter(doc);
    TGlyphLayerNew* i = doc.Layer(u"i");
    ASSERT_NE(i, nullptr);
    ASSERT_EQ(i->Outline()->Elements().Count(), 2);
    // The copy is edited in place of the real layer, so the painter can compare the moved contours
    // with the untouched ones of "i".
    TGlyphLayerTemp moving(i->Glyph()->Layers(), TVarTuple());
    moving.Duplicate_C222(i, false, true);
    TOutlineElements& elements = moving.Outline()->Elements();
    // Returns left, bottom and top over all points of the contour, off-curve ones included.
    const auto box = [](const TContour& aContour) {
        double left = 1e9, bottom = 1e9, top = -1e9;
        for (int32_t k = 0; k < aContour.Count(); ++k) {
            left = std::min(left, aContour.Items(k)->Coordinate.X);
            bottom = std::min(bottom, aContour.Items(k)->Coordinate.Y);
            top = std::max(top, aContour.Items(k)->Coordinate.Y);
        }
        return std::array<double, 3>{left, bottom, top};
    };
    // The dot is the contour reaching higher, so the test does not rely on the order of the two
    // contours in the font.
    const int32_t dot =
        box(elements[0]->AsPath()->Contour())[2] > box(elements[1]->AsPath()->Contour())[2] ? 0 : 1;
    // Measured before the shift below and held by value, so it still describes the old place
    // afterwards.
    const std::array<double, 3> was = box(elements[dot]->AsPath()->Contour());
    TContour& contour = elements[dot]->AsPath()->Contour();
    for (int32_t k = 0; k < contour.Count(); ++k) {
        // 600 units are 150 pixels at this scale, which takes the moved dot well clear of the few
        // columns probed at its old edge.
        contour.Items(k)->Coordinate.X += 600;
    }
    painter.fActiveLayer = i;
    painter.fMovingLayer = &moving;
    painter.fGlyphMode = TGlyphMode::GM_MovePointsStarted;
    painter.Paint();
    // Along a row through the dot's old place, its old left edge is a light grey line.
    const TPoint edge = painter.PointToCanvas({was[0], (was[1] + was[2]) / 2});
    int32_t darkest = 255;
    for (int32_t x = edge.X - 3; x <= edge.X + 3; ++x) {
        darkest = std::min(darkest, Channel(painter.At({x, edge.Y}), 16));
    }
    EXPECT_GE(darkest, 0xC0 - 2);
    EXPECT_LT(darkest, 0xF8);
}

TEST(GlyphEditPainter, SelectionFrameMaskAndHandleBox) {
    TDejaVuDocument doc;
    TRasterPainter painter(doc);
    TGlyphLayerNew* a = doc.Layer(u"a");
    painter.fActiveLayer = a;
    a->SetSelectionMode(TElementSelectionMode::smPoint);
    a->Selection()->SetPointSelectionMode(TPointSelectionMode::psmResize);
    // A single point has a box of no width and no height, the edge case for the frame: the mask is
    // empty and the handle box falls back to a square of side fWorkDist.
    a->Selection()->AddPointSelection(0, 0);
    painter.Prepare(kSide, kSide);
    TSelectionFrame frame = painter.GetSelectionFrame();
    EXPECT_EQ(frame.Mask, 0) << "one point has no extent";
    EXPECT_EQ(frame.Handles.Width(), painter.fWorkDist);
    EXPECT_EQ(frame.Handles.Height(), painter.fWorkDist);
    a->SetSelectionMode(TElementSelectionMode::smElement);
    a->Selection()->AddElementSelection(0);
    // The selection has changed since the first frame was asked for, so the boxes are invalidated
    // before the next one.
    a->InvalidateSelectionBoxes();
    frame = painter.GetSelectionFrame();
    EXPECT_EQ(frame.Mask, 0xFF) << "all eight edge and corner points";
}

TEST(GlyphEditPainter, WindowPainterShowsThePicture) {
    // Qt needs its application object before the first widget is created.
    qm::testing::TestApplication();
    TDejaVuDocument doc;
    doc.fSettings.GlyphFillAlpha = 255;
    TZtcPaintBox box;
    box.resize(kSide, kSide);
    TGlyphEditPainter painter(&box);
    painter.fAppSettings = &doc.fSettings;
    painter.fFontContainer = &doc.Font();
    painter.fScaleFactor = 0.25;
    painter.fScrollPos = {-100, -1700};
    // Fetched ahead of "l" and kept for the second half of the test, where it replaces "l" in the
    // painter.
    TGlyphLayerNew* a = doc.Layer(u"a");
    painter.fActiveLayer = doc.Layer(u"l");
    // Each repaint of the box, including those caused by grab, goes through this hook into the
    // painter.
    box.fOnPaint = [&painter](TZtcPaintBox&, QPainter& aPainter) { painter.PaintTo(aPainter); };
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    // Converted to ARGB32 so that pixel values have a known layout without premultiplied alpha.
    QImage shot = box.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(shot.pixel(kSide - 1, 0), 0xFFFFFFFFu);
    // The same spot in the stem as in the raster tests, (285, 778) in font units.
    const QRgb stem = shot.pixel(96, 231);
    EXPECT_EQ(qAlpha(stem), 255);
    EXPECT_LT(qRed(stem), 0x30);
    // Nodes of "a" in point mode only.
    painter.fActiveLayer = a;
    const TCoordinatePoint p = OnCurvePoints(*a).front();
    // Compares two pictures in the 9 by 9 pixels around the node instead of looking for a colour,
    // so it holds however the nodes are drawn.
    const auto changedAround = [&](const QImage& aWith, const QImage& aWithout) {
        const TPoint c = painter.PointToCanvas(p);
        for (int32_t y = c.Y - 4; y <= c.Y + 4; ++y) {
            for (int32_t x = c.X - 4; x <= c.X + 4; ++x) {
                if (aWith.pixel(x, y) != aWithout.pixel(x, y)) {
                    return true;
                }
            }
        }
        return false;
    };
    // Only the selection mode differs between the two pictures, so a difference at the node must
    // come from the mode.
    a->SetSelectionMode(TElementSelectionMode::smElement);
    const QImage elementMode = box.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    a->SetSelectionMode(TElementSelectionMode::smPoint);
    const QImage pointMode = box.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    EXPECT_TRUE(changedAround(pointMode, elementMode));
    // The bitmap is in device pixels, so on a scaled screen it is larger than the box: at a ratio
    // of 2 it would be 1000 by 1000.
    EXPECT_EQ(painter.BitmapVCL().size(), QSize(kSide, kSide) * box.devicePixelRatioF());
}

} // namespace
} // namespace QM_UNITY_ID

namespace QM_UNITY_ID {
namespace {

TEST(GlyphEditPainter, AnchorLabelsMoveDownInOnePass) {
    // Three labels at one height close together: the second moves down by round(1.25 h); the third is
    // compared with the moved second only and stays over the first.
    std::vector<TAnchorLabel> labels = {
        {{120, 50}, {}, u"c", 40}, {{100, 50}, {}, u"a", 40}, {{110, 50}, {}, u"b", 40}};
    // The labels go in as c, a, b and come out sorted from left to right. The moved one lands at
    // 50 + round(12.5) = 63, which is 13 below the third and so more than the height of 10.
    RepositionLabels(labels, 10);
    ASSERT_EQ(labels.size(), 3u);
    EXPECT_EQ(labels[0].vAnchorName, u"a");
    EXPECT_EQ(labels[0].vPointUse, (TPoint{100, 50}));
    EXPECT_EQ(labels[1].vPointUse, (TPoint{110, 63}));
    EXPECT_EQ(labels[2].vPointUse, (TPoint{120, 50}));
    // Far apart: nothing moves.
    std::vector<TAnchorLabel> apart = {{{0, 0}, {}, u"x", 10}, {{50, 5}, {}, u"y", 10}};
    // The heights differ by 5, less than a label's 10, so only the distance across keeps these two
    // in place.
    RepositionLabels(apart, 10);
    EXPECT_EQ(apart[1].vPointUse, (TPoint{50, 5}));
}

TEST(GlyphEditPainter, PenContourPreviewShowsItsNodes) {
    TDejaVuDocument doc;
    TRasterPainter painter(doc);
    TGlyphLayerNew* l = doc.Layer(u"l");
    // Element mode hides the layer's own nodes, so the blue found below can only come from the pen
    // contour.
    l->SetSelectionMode(TElementSelectionMode::smElement);
    painter.fActiveLayer = l;
    TContour contour(TBezierCurve::bcQuadraticTTF);
    contour.AddNewPoint(800, 200, true);
    contour.AddNewPoint(1200, 200, true);
    painter.fUserDefinedContour = &contour;
    // The point that would come next, not yet part of the contour; the preview has to show a node
    // for it as well.
    painter.fUserDefinedContourPoint = {1200, 800};
    painter.fGlyphMode = TGlyphMode::GM_UserDefinedContour;
    painter.Paint();
    for (const TCoordinatePoint& p :
         {TCoordinatePoint{800, 200}, TCoordinatePoint{1200, 200}, TCoordinatePoint{1200, 800}}) {
        EXPECT_TRUE(AnyAround(painter, painter.PointToCanvas(p), 4, Bluish)) << p.X << ", " << p.Y;
    }
    // The contour pointer stays set on purpose here: the mode alone has to switch the preview off.
    painter.fGlyphMode = TGlyphMode::GM_None;
    painter.Paint();
    EXPECT_FALSE(AnyAround(painter, painter.PointToCanvas({1200, 800}), 4, Bluish));
}

} // namespace
} // namespace QM_UNITY_ID

namespace QM_UNITY_ID {
namespace {

TEST(GlyphEditPainter, AnchorsWithTheirLabels) {
    TDejaVuDocument doc;
    TRasterPainter painter(doc);
    ASSERT_NE(painter.fQuillmoorProject, nullptr);
    TGlyphLayerNew* o = doc.Layer(u"o");
    ASSERT_NE(o, nullptr);
    painter.fActiveLayer = o;
    TOpenTypeFeatureSet& features = *doc.Font().FeatureSet();
    TAnchorClass* probe = features.AnchorClasses()->CreateClass(u"probe");
    TFontMaster* master = doc.Font().FontMasters()->DefaultMaster();
    // Creates or finds the anchor for the given role and component at the default master and puts
    // it at a place in font units.
    const auto place = [&](bool aMark, int32_t aComponent, int16_t x, int16_t y) {
        TOTGPOSAnchor* anchor = features.Anchors()->ForceAnchor(o->Glyph(), probe, aMark, aComponent, master);
        anchor->fXCoord = x;
        anchor->fYCoord = y;
    };
    // Each call gives a label of its own kind: component 0 shows the bare class name, component 1
    // adds its number, and the mark adds [M].
    place(false, 0, 400, 1400);
    place(false, 1, 900, 1400);
    place(true, 0, 600, -300);
    painter.Paint();
    std::vector<std::u16string> names;
    for (const TAnchorLabel& label : painter.AnchorLabels()) {
        // Leaves out labels of other anchor classes, so the comparison does not depend on anchors
        // that the font brings along.
        if (label.vAnchorName.starts_with(u"probe")) {
            names.push_back(label.vAnchorName);
        }
    }
    // The order in which the painter lists its labels is not part of the test. Sorted, the digit
    // comes before the bracket.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::u16string>{u"probe", u"probe 1", u"probe [M]"}));
    // Red and blue above 0x60 with green below 0x40, which no grey can satisfy because its
    // channels are equal.
    const auto purple = [](uint32_t c) {
        return Channel(c, 16) > 0x60 && Channel(c, 0) > 0x60 && Channel(c, 8) < 0x40;
    };
    EXPECT_TRUE(AnyAround(painter, painter.PointToCanvas({400, 1400}), 4, purple));
    // Hidden anchors draw nothing.
    painter.fQuillmoorProject->Anchors()->SetVisible(false);
    painter.Paint();
    // The labels are gathered anew by each paint, so those of the first one must not linger.
    EXPECT_TRUE(painter.AnchorLabels().empty());
    EXPECT_FALSE(AnyAround(painter, painter.PointToCanvas({400, 1400}), 4, purple));
}

} // namespace
} // namespace QM_UNITY_ID

namespace QM_UNITY_ID {
namespace {

TEST(GlyphEditPainter, SelectedElementsInRedAndRotateHandlesAroundThePoint) {
    TDejaVuDocument doc;
    TRasterPainter painter(doc);
    TGlyphLayerNew* l = doc.Layer(u"l");
    painter.fActiveLayer = l;
    // Red has to exceed green by more than 80, so the dark outline and the white background both
    // fail.
    const auto red = [](uint32_t c) { return Channel(c, 16) > Channel(c, 8) + 80; };
    l->SetSelectionMode(TElementSelectionMode::smElement);
    painter.Paint();
    // The left edge of the stem, away from the resize handle at its middle height.
    const TPoint edge = painter.PointToCanvas({193, 1200});
    // Checked before anything is selected, to show that the edge is not red by itself.
    EXPECT_FALSE(AnyAround(painter, edge, 2, red));
    l->Selection()->AddElementSelection(0);
    painter.Paint();
    EXPECT_TRUE(AnyAround(painter, edge, 2, red));

    // One selected point with rotate-and-skew: the corner handles lie on a square of side fWorkDist
    // centred on the point.
    l->SetSelectionMode(TElementSelectionMode::smPoint);
    l->Selection()->SetPointSelectionMode(TPointSelectionMode::psmRotateAndSkew);
    l->Selection()->AddPointSelection(0, 0);
    // The frame was last used for a selected element, so its boxes are invalidated before the
    // point's frame is read.
    l->InvalidateSelectionBoxes();
    painter.Prepare(kSide, kSide);
    const TSelectionFrame frame = painter.GetSelectionFrame();
    const TPoint p =
        painter.PointToCanvas(l->Outline()->Elements().Items(0)->AsPath()->Contour().Items(0)->Coordinate);
    EXPECT_EQ(frame.Handles.Width(), painter.fWorkDist);
    EXPECT_EQ((frame.Handles.Left + frame.Handles.Right) / 2, p.X);
    EXPECT_EQ((frame.Handles.Top + frame.Handles.Bottom) / 2, p.Y);
}

TEST(GlyphEditPainter, StatusLines) {
    TDejaVuDocument doc;
    TRasterPainter painter(doc);
    TGlyphLayerNew* l = doc.Layer(u"l");
    painter.fActiveLayer = l;
    EXPECT_EQ(painter.StatusLine(0), u"") << "a master with one kind of contour";
    l->Glyph()->SetAutoAttach(true);
    // Lines that do not apply take no place: with no other message, this one is the first.
    EXPECT_EQ(painter.StatusLine(0), u"Auto Attach");
    // Two cubic contours of one point each join the quadratic contour of "l", which is enough to
    // count as mixed.
    l->Outline()->Elements().AddPath(TBezierCurve::bcCubicCFF)->Contour().AddNewPoint(0, 0, true);
    l->Outline()->Elements().AddPath(TBezierCurve::bcCubicCFF)->Contour().AddNewPoint(10, 0, true);
    EXPECT_EQ(painter.StatusLine(1), u"Mixed contours: 1 quadratic, 2 cubic");
    // A working layer at a location of its own is no master.
    TGlyphLayerTemp temp(l->Glyph()->Layers(), *l->BaseLayer()->Tuple());
    painter.fActiveLayer = &temp;
    EXPECT_EQ(painter.StatusLine(0), u"Interpolated");
    // The new first line pushes this one from index 0 to 1.
    EXPECT_EQ(painter.StatusLine(1), u"Auto Attach");
    painter.Paint();
    const auto& texts = painter.Canvas().RecordedTexts();
    const auto status = std::find_if(texts.begin(), texts.end(),
                                     [](const TRecordedText& t) { return t.Text == u"Interpolated"; });
    // Stops here if the line was not drawn, since the checks below dereference the iterator.
    ASSERT_NE(status, texts.end());
    EXPECT_EQ(status->Settings.Color, 0xFF000080u);
    EXPECT_EQ(status->Rect.Left, 8);
    EXPECT_EQ(status->Rect.Top, 8);
}

} // namespace
} // namespace QM_UNITY_ID

namespace QM_UNITY_ID {
namespace {

// Grabbing renders the widget at once, so a change to the painter or layer shows in the next
// picture without asking for a repaint.
QImage Shot(QWidget& aWidget) {
    return aWidget.grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

// The shell's indicator pictures at the nodes in point mode; the placeholder character in grey, but not
// while a contour is drawn with the pen.
TEST(GlyphEditPainter, WindowPainterWithTheShellsPicturesAndThePlaceholder) {
    qm::testing::TestApplication();
    TShellModules modules;
    // Hands over the indicator pictures, after which the global DMFMX is set. The modules object
    // is a local of the whole test, so the pictures are there for every paint.
    modules.SetIndicators(std::make_unique<TDMFMX>());
    ASSERT_NE(DMFMX, nullptr);
    TDejaVuDocument doc;
    TZtcPaintBox box;
    box.resize(kSide, kSide);
    TGlyphEditPainter painter(&box);
    painter.fAppSettings = &doc.fSettings;
    painter.fFontContainer = &doc.Font();
    painter.fScaleFactor = 0.25;
    painter.fScrollPos = {-100, -1700};
    box.fOnPaint = [&painter](TZtcPaintBox&, QPainter& aPainter) { painter.PaintTo(aPainter); };
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));

    TGlyphLayerNew* a = doc.Layer(u"a");
    painter.fActiveLayer = a;
    a->SetSelectionMode(TElementSelectionMode::smElement);
    const QImage elementMode = Shot(box);
    a->SetSelectionMode(TElementSelectionMode::smPoint);
    const QImage pointMode = Shot(box);
    for (const TCoordinatePoint& p : OnCurvePoints(*a)) {
        const TPoint c = painter.PointToCanvas(p);
        int32_t changed = 0;
        for (int32_t y = c.Y - 4; y <= c.Y + 4; ++y) {
            for (int32_t x = c.X - 4; x <= c.X + 4; ++x) {
                changed += pointMode.pixel(x, y) != elementMode.pixel(x, y) ? 1 : 0;
            }
        }
        // More than 4 of the 81 pixels must differ, so a few stray ones do not pass for a picture.
        EXPECT_GT(changed, 4) << p.X << ", " << p.Y;
    }

    TGlyphLayerNew* b = doc.Layer(u"b");
    b->Outline()->Elements().Clear();
    painter.fActiveLayer = b;
    // Counts exact matches only; the blended pixels along the edges of the character are not
    // included.
    const auto greyPixels = [](const QImage& aImage) {
        int32_t count = 0;
        for (int32_t y = 0; y < aImage.height(); ++y) {
            for (int32_t x = 0; x < aImage.width(); ++x) {
                count += aImage.pixel(x, y) == 0xFFD8D8D8u ? 1 : 0;
            }
        }
        return count;
    };
    // The large placeholder has a solid interior, so far more than a handful of pixels have the
    // pure grey.
    EXPECT_GT(greyPixels(Shot(box)), 100);
    painter.fGlyphMode = TGlyphMode::GM_UserDefinedContour;
    EXPECT_EQ(greyPixels(Shot(box)), 0);
}

} // namespace
} // namespace QM_UNITY_ID

namespace QM_UNITY_ID {
namespace {

TEST(GlyphEditPainter, ZoomRectangleAndThePalettesBackground) {
    TDejaVuDocument doc;
    TRasterPainter painter(doc);
    TGlyphLayerNew* l = doc.Layer(u"l");
    painter.fActiveLayer = l;
    TDragData drag;
    // In pixels the drag runs from (150, 400) to (375, 450). The inside probe is at (275, 425) and
    // the outside one at (425, 425), both to the right of the stem.
    drag.StartFrom({500, 100});
    drag.MoveTo({1400, -100});
    painter.fDragData = &drag;
    painter.fGlyphMode = TGlyphMode::GM_ZoomInStarted;
    painter.Paint();
    // Inside the rectangle the blue wash over white; outside white.
    const uint32_t inside = painter.At(painter.PointToCanvas({1000, 0}));
    // 0x408DBFF4 over white: a quarter of the light blue.
    EXPECT_NEAR(Channel(inside, 16), 226, 2) << std::hex << inside;
    EXPECT_NEAR(Channel(inside, 8), 239, 2) << std::hex << inside;
    EXPECT_NEAR(Channel(inside, 0), 252, 2) << std::hex << inside;
    EXPECT_EQ(painter.At(painter.PointToCanvas({1600, 0})), 0xFFFFFFFFu);

    // Colour-edit mode paints over the background of the current palette.
    TFontPalette* palette = doc.Font().AddDefaultPalette();
    palette->SetBackgroundColor(0xFF102030u);
    // Makes the last palette in the list the current one.
    doc.Font().SetColorPaletteIndex(doc.Font().Palettes()->Count() - 1);
    // The zoom is ended first, so no rectangle or wash is left over in the next picture.
    painter.fDragData = nullptr;
    painter.fGlyphMode = TGlyphMode::GM_None;
    l->SetSelectionMode(TElementSelectionMode::smColorCOLR);
    painter.Paint();
    // The corner that was white in the earlier tests now has the palette's colour, although the
    // settings force a light background.
    EXPECT_EQ(painter.At({kSide - 1, 0}), 0xFF102030u);
}

} // namespace
} // namespace QM_UNITY_ID

namespace QM_UNITY_ID {
namespace {

TEST(GlyphEditPainter, SelectedColourLayersInRed) {
    TDejaVuDocument doc;
    TRasterPainter painter(doc);
    TGlyphLayerNew* l = doc.Layer(u"l");
    TGlyphLayerNew* o = doc.Layer(u"o");
    ASSERT_NE(o->Glyph()->ColorGlyphs(), nullptr);
    // Makes the glyph "l" a colour layer of "o", so painting "o" in colour mode also draws the
    // stem of "l".
    o->Glyph()->ColorGlyphs()->Add(l->Glyph(), 0);
    o->SetSelectionMode(TElementSelectionMode::smColorCOLR);
    painter.fActiveLayer = o;
    const auto red = [](uint32_t c) { return Channel(c, 16) > Channel(c, 8) + 80; };
    painter.Paint();
    // At a height of 1200 units this is above the top of "o", so only the edge of the "l" layer
    // can turn red here.
    const TPoint edge = painter.PointToCanvas({193, 1200});
    EXPECT_FALSE(AnyAround(painter, edge, 2, red));
    // Selects by the index of the colour layer, in a selection separate from that of the outline
    // elements.
    o->Selection()->ColorGlyphSelection()->AddSelection(0);
    painter.Paint();
    EXPECT_TRUE(AnyAround(painter, edge, 2, red));
}

} // namespace
} // namespace QM_UNITY_ID
