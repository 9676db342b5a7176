// The QPainter canvas against the core's raster canvas: the same drawing on both agrees at sampled pixels
// (inside, outside, fill rules, caps, joins, opacity, dashes, arcs, bitmaps); texts are drawn, measured,
// aligned and clipped; the state is saved and restored; the core's bitmaps are shown as they are; a long
// outline filled band by band is the picture filled in one piece.

#include "ui/canvas/qt_canvas.h"

#include "ui/shell/qt_test_application.h"

#include "platform/raster_canvas.h"

#include <gtest/gtest.h>

#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QPixmap>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <span>
#include <string>
#include <vector>

using namespace qm;

namespace QM_UNITY_ID {
namespace {

// Side of both pictures in pixels, so sample coordinates must lie in 0 to 99. The tests that make
// their own image do not use it.
constexpr int32_t kSize = 100;

// The two canvases, each drawn on by the same function over a white background.
struct TBothPictures {
    TCanvasBitmap Raster;
    QImage Qt;
};

// Runs aDraw twice, first on the raster canvas and then on the Qt one, so aDraw must not carry
// changes from one run to the next. BeginScene is checked with EXPECT_TRUE because the ASSERT
// macros of GoogleTest only work in functions that return void.
TBothPictures DrawOnBoth(const std::function<void(TCanvas&)>& aDraw) {
    qm::testing::TestApplication();
    TBothPictures pictures{TCanvasBitmap(kSize, kSize),
                           QImage(kSize, kSize, QImage::Format_ARGB32_Premultiplied)};
    {
        // The inner scope ends the canvas before its picture is handed back; the Qt half below
        // does the same.
        TRasterCanvas raster(pictures.Raster);
        EXPECT_TRUE(raster.BeginScene());
        raster.Clear(0xFFFFFFFF);
        aDraw(raster);
        raster.EndScene();
    }
    {
        TQtCanvas canvas(pictures.Qt);
        EXPECT_TRUE(canvas.BeginScene());
        // A QImage made from a size alone has undefined contents, so the opaque white has to be
        // laid down before a sample can expect it.
        canvas.Clear(0xFFFFFFFF);
        aDraw(canvas);
        canvas.EndScene();
    }
    return pictures;
}

TBitmapPixel QtPixel(const QImage& aImage, int32_t aX, int32_t aY) {
    // Takes the stored 32-bit word as it is, with colours premultiplied by alpha. The column is
    // not checked, so aX must be inside the row, and the image must have 32 bits per pixel.
    return reinterpret_cast<const TBitmapPixel*>(aImage.constScanLine(aY))[aX];
}

bool Near(TBitmapPixel a, TBitmapPixel b, int aTolerance) {
    // Compares alpha and the three colours one byte at a time, since a difference of whole words
    // would give the upper channels more weight. 0xFF7F7FFF and 0xFF8080FF differ by 1 in two
    // channels and so pass a tolerance of 1. The tolerance itself still counts as near.
    for (int shift = 0; shift < 32; shift += 8) {
        if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) >
            aTolerance) {
            return false;
        }
    }
    return true;
}

// Each sample: where, and the pixel both canvases must show there.
struct TSample {
    int32_t X;
    int32_t Y;
    TBitmapPixel Expected;
};

// Holds each canvas against the expected pixel, not against the other, so the two may lie up to 6
// apart in a channel and still pass. A failed sample does not stop the rest, and the message tells
// which canvas was off.
void ExpectSamples(const TBothPictures& aPictures, const std::vector<TSample>& aSamples, const char* aWhat) {
    for (const TSample& sample : aSamples) {
        const TBitmapPixel raster = aPictures.Raster.Pixel(sample.X, sample.Y);
        const TBitmapPixel qt = QtPixel(aPictures.Qt, sample.X, sample.Y);
        EXPECT_TRUE(Near(raster, sample.Expected, 3))
            << aWhat << " raster at " << sample.X << "," << sample.Y << ": " << std::hex << raster;
        EXPECT_TRUE(Near(qt, sample.Expected, 3))
            << aWhat << " Qt at " << sample.X << "," << sample.Y << ": " << std::hex << qt;
    }
}

// The corners run right, down, left, which is clockwise with y pointing down. Squares added to one
// path therefore wind the same way, and their winding numbers add up where they overlap.
void AddSquare(TRecordedPathData& aPath, float aLeft, float aTop, float aSide) {
    aPath.MoveTo({aLeft, aTop});
    aPath.LineTo({aLeft + aSide, aTop});
    aPath.LineTo({aLeft + aSide, aTop + aSide});
    aPath.LineTo({aLeft, aTop + aSide});
    aPath.ClosePath();
}

constexpr TBitmapPixel kWhite = 0xFFFFFFFF;
constexpr TBitmapPixel kBlack = 0xFF000000;

TEST(QtCanvas, FillRulesDecideTheInsideAsTheRasterDoes) {
    TRecordedPathData path;
    AddSquare(path, 10, 10, 80);
    AddSquare(path, 30, 30, 40);
    for (const TFillRule rule : {TFillRule::frNonZero, TFillRule::frEvenOdd}) {
        const TBothPictures pictures = DrawOnBoth([&](TCanvas& aCanvas) {
            aCanvas.SetFillRule(rule);
            aCanvas.FillPath(path, 0xFF000000, 1);
        });
        // The centre lies in both squares, which gives a winding number of 2: filled under
        // non-zero, a hole under even-odd. The sample at 20,20 is inside the outer square only and
        // is black under both rules.
        const TBitmapPixel centre = rule == TFillRule::frNonZero ? kBlack : kWhite;
        ExpectSamples(pictures, {{50, 50, centre}, {20, 20, kBlack}, {5, 5, kWhite}, {95, 50, kWhite}},
                      rule == TFillRule::frNonZero ? "non-zero" : "even-odd");
    }
}

TEST(QtCanvas, CubicAndQuadraticFiguresFillAlike) {
    TRecordedPathData path;
    path.MoveTo({10, 50});
    path.CurveTo({10, 10}, {90, 10}, {90, 50});
    path.QuadCurveTo({50, 120}, {10, 50});
    path.ClosePath();
    const TBothPictures pictures =
        DrawOnBoth([&](TCanvas& aCanvas) { aCanvas.FillPath(path, 0xFF000000, 1); });
    // At its middle the cubic reaches y = (50 + 3*10 + 3*10 + 50) / 8 = 20, and the quadratic y =
    // (50 + 2*120 + 50) / 4 = 85. The samples at 25 and 78 are just inside these edges and the one
    // at 90 is just outside, although the quadratic's control point lies at 120.
    ExpectSamples(pictures,
                  {{50, 50, kBlack}, {50, 25, kBlack}, {50, 78, kBlack}, {12, 15, kWhite}, {50, 90, kWhite}},
                  "curves");
}

TEST(QtCanvas, CapsAndJoinsOfStrokesAgree) {
    // A thick open corner: a horizontal then a vertical leg, 20 pixels wide.
    TRecordedPathData corner;
    corner.MoveTo({20, 30});
    corner.LineTo({70, 30});
    corner.LineTo({70, 80});
    struct TCase {
        TStrokeCap Cap;
        TStrokeJoin Join;
        // Beyond the start by 8 pixels on the leg's axis: inside a round cap only.
        TBitmapPixel BeyondStart;
        // Outside the corner along the diagonal, 0.57 widths from it: inside a miter only.
        TBitmapPixel OutsideCorner;
    };
    for (const TCase& c : {TCase{TStrokeCap::scFlat, TStrokeJoin::sjMiter, kWhite, kBlack},
                           TCase{TStrokeCap::scRound, TStrokeJoin::sjRound, kBlack, kWhite},
                           TCase{TStrokeCap::scFlat, TStrokeJoin::sjBevel, kWhite, kWhite}}) {
        const TBothPictures pictures = DrawOnBoth([&](TCanvas& aCanvas) {
            aCanvas.SetStrokeCap(c.Cap);
            aCanvas.SetStrokeJoin(c.Join);
            aCanvas.StrokePath(corner, 0xFF000000, 20, 1);
        });
        // The stroke reaches 10 pixels to each side of the legs. The point 78,22 is 8 right of and
        // 8 above the corner, about 11.3 away: beyond the round join's radius of 10 and the
        // bevel's edge at about 7.1, but within the miter, whose tip is at 80,20. The point 45,45
        // is 15 below the horizontal leg and stays white.
        ExpectSamples(pictures,
                      {{45, 30, kBlack},
                       {70, 55, kBlack},
                       {45, 45, kWhite},
                       {12, 30, c.BeyondStart},
                       {78, 22, c.OutsideCorner}},
                      "caps and joins");
    }
}

TEST(QtCanvas, OpacityAndAlphaBlendAlike) {
    const TBothPictures pictures = DrawOnBoth([](TCanvas& aCanvas) {
        aCanvas.FillRect({0, 0, 50, 100}, 0xFF0000FF, 0.5f);
        aCanvas.FillRect({50, 0, 100, 100}, 0x80FF0000, 1);
        aCanvas.FillEllipse({20, 60, 40, 80}, 0xFF000000, 0.25f);
    });
    // Opaque blue at opacity 0.5 over white leaves about 0x80 in red and green. Red with alpha
    // 0x80 keeps 127/255 of the white, which is 0x7F. The ellipse then takes a quarter off the
    // blue below it: 0x80 becomes 0x60, and 0xFF becomes about 0xC0.
    ExpectSamples(pictures, {{25, 20, 0xFF8080FF}, {75, 20, 0xFFFF7F7F}, {30, 70, 0xFF6060C0}}, "opacity");
}

TEST(QtCanvas, DashesAlternateInPixelsAndRestartWithEachFigure) {
    TRecordedPathData path;
    path.MoveTo({10, 20});
    path.LineTo({90, 20});
    path.MoveTo({14, 60});
    path.LineTo({90, 60});
    const TBothPictures pictures = DrawOnBoth([&](TCanvas& aCanvas) {
        aCanvas.SetStrokeCap(TStrokeCap::scFlat);
        // The lengths are pixels, not multiples of the stroke width as in a QPen's own pattern.
        // From x = 10 the dashes cover 10 to 16 and 20 to 26, with gaps at 16 to 20 and 26 to 30.
        // In the second figure they cover 14 to 20 and 24 to 30.
        aCanvas.SetDash({6, 4});
        aCanvas.StrokePath(path, 0xFF000000, 4, 1);
        // The line drawn after this is sampled at x = 18 and 28, both of which would fall into
        // gaps if the dash pattern were still set.
        aCanvas.SetSolid();
        aCanvas.StrokeLine({10, 90}, {90, 90}, 0xFF000000, 4, 1);
    });
    ExpectSamples(pictures,
                  {{12, 20, kBlack},
                   {18, 20, kWhite},
                   {22, 20, kBlack},
                   {28, 20, kWhite},
                   // The second figure starts its own pattern at x = 14.
                   {16, 60, kBlack},
                   {22, 60, kWhite},
                   {26, 60, kBlack},
                   {18, 90, kBlack},
                   {28, 90, kBlack}},
                  "dashes");
}

TEST(QtCanvas, DashPatternsThatCannotBeDrawnStrokeSolid) {
    qm::testing::TestApplication();
    TCanvasBitmap bitmap(4, 4);
    TRasterCanvas canvas(bitmap);
    // In turn an odd number of lengths, a zero, a negative length and one that is not a number.
    // The braces with a single 3 make a vector holding one element, not three elements.
    for (const std::vector<float>& pattern : {std::vector<float>{3}, std::vector<float>{2, 0},
                                              std::vector<float>{2, -1}, std::vector<float>{1, NAN}}) {
        canvas.SetDash(pattern, 1);
        // A refused pattern leaves the empty pattern that stands for a solid stroke, and the
        // offset of 1 passed along with it is dropped too.
        EXPECT_TRUE(canvas.DashPattern().empty());
        EXPECT_EQ(canvas.DashOffset(), 0);
    }
}

TEST(QtCanvas, HalfTurnArcGoesClockwiseOnTheCanvas) {
    const TBothPictures pictures = DrawOnBoth([](TCanvas& aCanvas) {
        aCanvas.SetStrokeCap(TStrokeCap::scFlat);
        aCanvas.StrokeArc({50, 50}, {30, 30}, 0, 180, 0xFF000000, 4, 1);
    });
    // Angle 0 points right and y grows downwards, so a sweep of 180 degrees passes the bottom
    // point 50,80 at 90 degrees and leaves the top point 50,20 white. At 135 degrees the arc is at
    // about 29,71, since 30 * 0.707 is about 21.
    ExpectSamples(pictures, {{50, 80, kBlack}, {50, 20, kWhite}, {29, 71, kBlack}, {50, 50, kWhite}}, "arc");
}

TEST(QtCanvas, BitmapsAreDrawnScaledAndBlendedAndStretchedReplacing) {
    TCanvasBitmap source(2, 2);
    source.Fill(PremultiplyColor(0xFFFF0000));
    // Premultiplied, this half-transparent blue is stored as 0x80000080, the value expected where
    // the bitmap is stretched.
    source.SetPixel(1, 1, PremultiplyColor(0x800000FF));
    const TBothPictures pictures = DrawOnBoth([&](TCanvas& aCanvas) {
        aCanvas.DrawBitmap(source, {0, 0, 40, 40}, 1);
        aCanvas.DrawBitmap(source, {50, 0, 90, 40}, 0.5f);
        aCanvas.FillRect({0, 50, 100, 100}, 0xFF00FF00, 1);
        aCanvas.StretchBitmap(source, {0, 50, 40, 90});
    });
    // Each source pixel becomes a block of 20 by 20, and the samples are near the middle of a
    // block, away from any smoothing at the seams. Drawn, the translucent blue mixes with white to
    // 0xFF7F7FFF; stretched, it leaves no trace of the green below and keeps its own alpha.
    ExpectSamples(pictures,
                  {{10, 10, 0xFFFF0000},
                   {30, 30, 0xFF7F7FFF},
                   {60, 10, 0xFFFF7F7F},
                   // Stretched: the translucent pixel replaces what was there.
                   {10, 60, 0xFFFF0000},
                   {30, 80, 0x80000080},
                   {60, 60, 0xFF00FF00}},
                  "bitmaps");
}

TEST(QtCanvas, BitmapImageShowsThePremultipliedPixelsWithoutACopy) {
    TCanvasBitmap bitmap(3, 2);
    // Already premultiplied: red 0x40 does not exceed alpha 0x80. Reading exactly this word back
    // shows that no conversion took place.
    bitmap.SetPixel(2, 1, 0x80400000);
    const QImage image = BitmapImage(bitmap);
    ASSERT_EQ(image.size(), QSize(3, 2));
    EXPECT_EQ(image.format(), QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(QtPixel(image, 2, 1), 0x80400000u);
    // The same address means that the image looks into the bitmap's memory, so the bitmap must
    // outlive it. constBits is used because bits() may detach the image and give it a copy of its
    // own.
    EXPECT_EQ(image.constBits(), reinterpret_cast<const uchar*>(bitmap.Pixels().data()));
    EXPECT_TRUE(BitmapImage(TCanvasBitmap()).isNull());
}

TEST(QtCanvas, CopyToBitmapReadsTheImageBack) {
    qm::testing::TestApplication();
    QImage image(10, 10, QImage::Format_ARGB32_Premultiplied);
    TQtCanvas canvas(image);
    ASSERT_TRUE(canvas.BeginScene());
    canvas.Clear(0xFF112233);
    canvas.FillRect({5, 5, 10, 10}, 0xFFFFFFFF, 1);
    canvas.EndScene();
    TCanvasBitmap copy;
    // The copy is asked for after the scene has ended, from a rectangle that reaches 3 pixels past
    // the 10 by 10 canvas to the right and below.
    ASSERT_TRUE(canvas.CopyToBitmap({3, 3, 13, 13}, copy));
    ASSERT_TRUE(copy.HasSize(10, 10));
    // Pixel 0,0 of the copy is 3,3 on the canvas, still background; 3,3 is 6,6, inside the white
    // rectangle that begins at 5; 8,8 would be 11,11.
    EXPECT_EQ(copy.Pixel(0, 0), 0xFF112233u);
    EXPECT_EQ(copy.Pixel(3, 3), 0xFFFFFFFFu);
    // Beyond the canvas: transparent.
    EXPECT_EQ(copy.Pixel(8, 8), 0u);
}

// The darkest pixel's column range in a row band, or -1 when the band is white.
std::pair<int, int> InkColumns(const QImage& aImage, int aTop, int aBottom) {
    int first = -1;
    int last = -1;
    for (int y = aTop; y < aBottom; ++y) {
        for (int x = 0; x < aImage.width(); ++x) {
            // Every pixel darker than mid-grey counts as ink, so faint smoothed edges are left
            // out. qGray ignores alpha, so the image needs an opaque light background. The row
            // aBottom is not included.
            if (qGray(aImage.pixel(x, y)) < 128) {
                // The -1 for "none yet" needs its own case here, as a plain minimum would stay at
                // -1. The maximum for last needs none.
                first = first < 0 ? x : std::min(first, x);
                last = std::max(last, x);
            }
        }
    }
    return {first, last};
}

TEST(QtCanvas, TextsAreDrawnAlignedClippedAndMeasured) {
    qm::testing::TestApplication();
    QImage image(200, 100, QImage::Format_ARGB32_Premultiplied);
    TQtCanvas canvas(image);
    ASSERT_TRUE(canvas.BeginScene());
    canvas.Clear(0xFFFFFFFF);
    TTextSettings leading;
    leading.FontSize = 20;
    canvas.FillText({0, 0, 200, 30}, u"Wing", leading, 1);
    TTextSettings trailing = leading;
    trailing.HorzAlign = TTextAlign::taTrailing;
    canvas.FillText({0, 35, 200, 65}, u"Wing", trailing, 1);
    // Clipped to its rectangle: nothing below y = 75.
    canvas.FillText({0, 70, 200, 75}, u"Wing", leading, 1);
    TTextSettings invisible = leading;
    // Opacity 0 must leave no ink. The check of rows 76 to 99 further down covers this text as
    // well as the overflow of the clipped one above it.
    canvas.FillText({0, 80, 200, 100}, u"Wing", invisible, 0);
    canvas.EndScene();

    const auto [leftFirst, leftLast] = InkColumns(image, 0, 30);
    const auto [rightFirst, rightLast] = InkColumns(image, 35, 65);
    // A band without ink gives -1, which would satisfy the check that the leading text ends left
    // of 100, so both bands must first be known to hold text.
    ASSERT_GE(leftFirst, 0);
    ASSERT_GE(rightFirst, 0);
    EXPECT_LT(leftLast, 100);
    EXPECT_GT(rightFirst, 100);
    EXPECT_EQ(InkColumns(image, 76, 100).first, -1);

    // Measuring works after EndScene, with no scene open. Widths and heights are compared with
    // small tolerances instead of fixed numbers, because the font depends on the machine.
    const TPointF one = canvas.MeasureText(u"W", leading);
    const TPointF four = canvas.MeasureText(u"WWWW", leading);
    const TPointF twoLines = canvas.MeasureText(u"W\nW", leading);
    EXPECT_GT(one.X, 5);
    EXPECT_NEAR(four.X, 4 * one.X, 2);
    EXPECT_GE(one.Y, 20);
    EXPECT_LT(one.Y, 40);
    EXPECT_NEAR(twoLines.Y, 2 * one.Y, 3);
    // The width the leading text took matches its measure.
    EXPECT_NEAR(leftLast - leftFirst + 1, canvas.MeasureText(u"Wing", leading).X, 4);
}

TEST(QtCanvas, StateIsSavedAndRestoredWithThePaintersOwn) {
    qm::testing::TestApplication();
    QImage image(20, 20, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    // An opacity other than 1 on the caller's painter, so that the last checks can tell whether
    // the scene put it back.
    painter.setOpacity(0.75);
    {
        TQtCanvas canvas(painter, 20, 20);
        ASSERT_TRUE(canvas.BeginScene());
        canvas.SetFillRule(TFillRule::frEvenOdd);
        canvas.SetDash({2, 2}, 1);
        // From here on every setting is changed, and the painter is moved directly, without the
        // canvas knowing. RestoreState must therefore bring back both the canvas's own fields and
        // the QPainter's state.
        canvas.SaveState();
        canvas.SetFillRule(TFillRule::frNonZero);
        canvas.SetStrokeCap(TStrokeCap::scFlat);
        canvas.SetStrokeJoin(TStrokeJoin::sjBevel);
        canvas.SetSolid();
        canvas.Painter()->translate(5, 5);
        canvas.RestoreState();
        EXPECT_EQ(canvas.FillRule(), TFillRule::frEvenOdd);
        // Cap and join were not set before SaveState, so round is the value that a new canvas
        // starts with.
        EXPECT_EQ(canvas.StrokeCap(), TStrokeCap::scRound);
        EXPECT_EQ(canvas.StrokeJoin(), TStrokeJoin::sjRound);
        EXPECT_EQ(canvas.DashPattern(), (std::vector<float>{2, 2}));
        EXPECT_EQ(canvas.DashOffset(), 1);
        EXPECT_TRUE(canvas.Painter()->transform().isIdentity());
        // A restore without a save keeps the state.
        canvas.RestoreState();
        EXPECT_EQ(canvas.FillRule(), TFillRule::frEvenOdd);
        // This save is deliberately left without a restore. EndScene has to unwind it, or the
        // shift by 3,3 would remain on the outside painter.
        canvas.SaveState();
        canvas.Painter()->translate(3, 3);
        canvas.FillRect({0, 0, 1, 1}, 0xFF000000, 1);
        canvas.EndScene();
        // Painter() is null once the scene is closed, so callers may use it only between
        // BeginScene and EndScene.
        EXPECT_EQ(canvas.Painter(), nullptr);
    }
    // The outside painter is as it was: the scene's saves and its opacity are undone.
    EXPECT_TRUE(painter.transform().isIdentity());
    EXPECT_DOUBLE_EQ(painter.opacity(), 0.75);
    painter.end();
}

TEST(QtCanvas, SvgDocumentsAreDrawnWithTheirUserUnitsMapped) {
    qm::testing::TestApplication();
    const std::string document = "<svg xmlns='http://www.w3.org/2000/svg' width='100' height='100'>"
                                 "<rect x='10' y='10' width='20' height='20' fill='#000'/></svg>";
    // The span does not own the text; the string has to live as long as the span is in use.
    const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(document.data()), document.size());
    QImage image(100, 100, QImage::Format_ARGB32_Premultiplied);
    TQtCanvas canvas(image);
    EXPECT_TRUE(canvas.CanDrawSVGDocuments());
    ASSERT_TRUE(canvas.BeginScene());
    canvas.Clear(0xFFFFFFFF);
    // The rectangle covers 25 to 65 on the canvas.
    EXPECT_TRUE(canvas.DrawSVGDocument(bytes, {5, 5}, 2));
    const std::string broken = "<svg";
    // A document that cannot be parsed and a scale of 0 are both reported by false rather than by
    // an exception.
    EXPECT_FALSE(canvas.DrawSVGDocument(
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(broken.data()), broken.size()), {0, 0}, 1));
    EXPECT_FALSE(canvas.DrawSVGDocument(bytes, {0, 0}, 0));
    canvas.EndScene();
    EXPECT_EQ(QtPixel(image, 45, 45), kBlack);
    EXPECT_EQ(QtPixel(image, 20, 20), kWhite);
    EXPECT_EQ(QtPixel(image, 70, 70), kWhite);
    // Near the top right corner of the square, 2 pixels inside both edges, so this sample catches
    // a small error in scale or offset that the centre would hide.
    EXPECT_EQ(QtPixel(image, 63, 27), kBlack);
}

TEST(QtCanvas, ImagesAndPixmapsFillTheirRectanglesAtTheOpacity) {
    qm::testing::TestApplication();
    QImage red(4, 4, QImage::Format_ARGB32_Premultiplied);
    red.fill(Qt::red);
    // A QPixmap needs a running QGuiApplication, so TestApplication() has to come before it.
    const QPixmap blue = [] {
        QPixmap pixmap(4, 4);
        pixmap.fill(Qt::blue);
        return pixmap;
    }();
    QImage image(60, 30, QImage::Format_ARGB32_Premultiplied);
    TQtCanvas canvas(image);
    ASSERT_TRUE(canvas.BeginScene());
    canvas.Clear(0xFFFFFFFF);
    canvas.DrawImage(red, {5, 5, 25, 25}, 0.5f);
    canvas.DrawPixmap(blue, {35, 5, 55, 25}, 1);
    // A null image draws nothing: its rectangle spans the whole canvas, yet the samples outside
    // the two pictures stay white.
    canvas.DrawImage(QImage(), {0, 0, 60, 30}, 1);
    canvas.EndScene();
    EXPECT_TRUE(Near(QtPixel(image, 15, 15), 0xFFFF7F7F, 2));
    EXPECT_EQ(QtPixel(image, 45, 15), 0xFF0000FFu);
    EXPECT_EQ(QtPixel(image, 2, 2), kWhite);
    EXPECT_EQ(QtPixel(image, 30, 15), kWhite);
}

TEST(QtCanvas, NothingIsDrawnOutsideAScene) {
    qm::testing::TestApplication();
    QImage image(10, 10, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    TQtCanvas canvas(image);
    // Without BeginScene the call is ignored, and the image keeps its white.
    canvas.FillRect({0, 0, 10, 10}, 0xFF000000, 1);
    EXPECT_EQ(image.pixel(5, 5), 0xFFFFFFFFu);
    QImage empty;
    TQtCanvas none(empty);
    // A null image offers nothing to paint on, so the scene is refused and callers must look at
    // the result.
    EXPECT_FALSE(none.BeginScene());
}

// A long outline filled band by band is, to the pixel, the picture filled in one piece: nested rings
// that pass the canvas on every side, the outer ones going round it altogether, and rings across its
// width that pass its top and bottom, quadratic and cubic, under both fill rules, with a ring left open
// and one cut short by a point that is not finite, in bands of several heights.
TEST(QtCanvas, ALongOutlineFilledInBandsIsTheSamePicture) {
    qm::testing::TestApplication();
    constexpr int32_t kWidth = 300;
    constexpr int32_t kHeight = 220;
    TRecordedPathData path;
    for (int32_t ring = 0; ring < 24; ++ring) {
        // Rings 0 to 11 round (150, 110), passing every side; 12 to 23 across the width (x within 60 to
        // 250), passing the top and the bottom.
        const bool narrow = ring >= 12;
        const double cx = 150 + (narrow ? 2.3 : 7.3) * (ring % 12);
        const double cy = 110 - 3.1 * (ring % 12);
        // The radius grows from 40 to 40 + 21.7 * 11 = 278.7, while the centre drifts right and
        // up. Neighbouring rings are thus not concentric, and their edges meet the rows at varying
        // places.
        const double r = 40 + 21.7 * (ring % 12);
        // A point of the ring at an angle. Narrow rings squeeze only the horizontal radius, for
        // example 278.7 to about 79.7, and keep the full height. The arithmetic is in double and
        // is rounded to float once, at the end.
        const auto at = [&](double aAngle, double aRadius) {
            const double rx = narrow ? 0.25 * aRadius + 10 : aRadius;
            return TPointF{static_cast<float>(cx + rx * std::cos(aAngle)),
                           static_cast<float>(cy + aRadius * std::sin(aAngle))};
        };
        constexpr int32_t kSegments = 60;
        constexpr double kStep = 2 * 3.14159265358979 / kSegments;
        path.MoveTo(at(0, r));
        for (int32_t i = 0; i < kSegments; ++i) {
            // Halfway round, in one wide and one narrow ring. The loop goes on adding curves after
            // the bad point, so both ways of filling also have to treat what follows it alike.
            if ((ring == 8 || ring == 20) && i == 30) {
                path.LineTo({std::numeric_limits<float>::quiet_NaN(), 0});
            }
            // Rings 2, 5, 8 and so on are cubic, which includes the two left open and the two with
            // the bad point.
            if (ring % 3 == 2) {
                path.CurveTo(at((i + 0.33) * kStep, r * 1.03), at((i + 0.66) * kStep, r * 0.98),
                             at((i + 1) * kStep, r));
            } else {
                path.QuadCurveTo(at((i + 0.5) * kStep, r * 1.04), at((i + 1) * kStep, r));
            }
        }
        if (ring != 5 && ring != 17) {
            path.ClosePath();
        }
    }
    // Guards the premise of the test: the outline must be long enough to be filled in bands. The
    // loops make 1488 path calls: 24 rings of a move, 60 curves and a close, less two closes, plus
    // two bad points.
    ASSERT_GE(path.Commands().size(), TQtCanvas::kBandedFillCommands);
    const auto fill = [&](TFillRule aRule, int32_t aBand) {
        QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
        TQtCanvas canvas(image);
        EXPECT_TRUE(canvas.BeginScene());
        canvas.Clear(0xFFFFFFFF);
        canvas.SetFillRule(aRule);
        canvas.SetFillBand(aBand);
        // The colour is translucent on purpose: a row painted by two bands would come out darker,
        // which an opaque colour would hide.
        canvas.FillPath(path, 0x70203040, 1);
        canvas.EndScene();
        return image;
    };
    for (const TFillRule rule : {TFillRule::frNonZero, TFillRule::frEvenOdd}) {
        // A band height of 0 gives the picture filled in one piece, the reference for this fill
        // rule.
        const QImage whole = fill(rule, 0);
        // None of these heights divides 220 evenly; the remainders are 3, 35 and 108.
        for (const int32_t band : {7, 37, 112}) {
            const QImage banded = fill(rule, band);
            int32_t differing = 0;
            for (int32_t y = 0; y < kHeight; ++y) {
                for (int32_t x = 0; x < kWidth; ++x) {
                    // Pixels must match exactly, with no tolerance. They are counted first, so
                    // that a fault gives one message instead of up to 66000.
                    differing += QtPixel(whole, x, y) != QtPixel(banded, x, y) ? 1 : 0;
                }
            }
            EXPECT_EQ(differing, 0) << "bands of " << band
                                    << (rule == TFillRule::frEvenOdd ? ", even-odd" : "");
        }
    }
}

} // namespace
} // namespace QM_UNITY_ID
