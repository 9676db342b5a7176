// The bitmap tracer on small pictures: the pixel staircase, the passes that clean the image, the curve
// fitting of straight and round edges, the placement, the input scaling, failures and the worker.

#include "graphicsimport/bitmap_tracer.h"

#include "platform/canvas_bitmap.h"
#include "rtl/threading.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace qm {
namespace QM_UNITY_ID {
namespace {

constexpr TBitmapPixel kBlack = 0xFF000000u;
constexpr TBitmapPixel kWhite = 0xFFFFFFFFu;

// '#' opaque black, '.' opaque white, one string per row.
void Draw(TCanvasBitmap& aBitmap, const std::vector<std::string>& aRows) {
    aBitmap.SetSize(static_cast<int32_t>(aRows[0].size()), static_cast<int32_t>(aRows.size()));
    for (int32_t y = 0; y < aBitmap.Height(); ++y) {
        for (int32_t x = 0; x < aBitmap.Width(); ++x) {
            aBitmap.SetPixel(x, y,
                             aRows[static_cast<size_t>(y)][static_cast<size_t>(x)] == '#' ? kBlack : kWhite);
        }
    }
}

// Ink inside the circle of radius aRadius about (aCx, aCy), white elsewhere.
void DrawDisc(TCanvasBitmap& aBitmap, double aCx, double aCy, double aRadius) {
    for (int32_t y = 0; y < aBitmap.Height(); ++y) {
        for (int32_t x = 0; x < aBitmap.Width(); ++x) {
            if (std::hypot(x + 0.5 - aCx, y + 0.5 - aCy) < aRadius) {
                aBitmap.SetPixel(x, y, kBlack);
            }
        }
    }
}

std::vector<std::pair<double, double>> Points(const TContour& aContour) {
    std::vector<std::pair<double, double>> points;
    for (int32_t i = 0; i < aContour.Count(); ++i) {
        points.emplace_back(aContour.Items(i)->Coordinate.X, aContour.Items(i)->Coordinate.Y);
    }
    return points;
}

// The signed area of a closed quadratic contour (positive counter-clockwise with y up).
double SignedArea(const TContour& aContour) {
    const int32_t n = aContour.Count();
    double area = 0;
    auto at = [&](int32_t i) { return aContour.Items(((i % n) + n) % n); };
    int32_t first = 0;
    while (first < n && !at(first)->OnCurve) {
        ++first;
    }
    for (int32_t k = 0; k < n; ++k) {
        const TTrueTypePoint* p = at(first + k);
        if (!p->OnCurve) {
            continue;
        }
        const TTrueTypePoint* q = at(first + k + 1);
        const TCoordinatePoint a = p->Coordinate;
        if (q->OnCurve) {
            area += (a.X * q->Coordinate.Y - q->Coordinate.X * a.Y) / 2;
        } else {
            // A control followed by an on-curve point (fitted contours have no implied points).
            const TCoordinatePoint c = q->Coordinate;
            const TCoordinatePoint b = at(first + k + 2)->Coordinate;
            area += (a.X * b.Y - b.X * a.Y) / 2 +
                    ((a.X * c.Y - c.X * a.Y) + (c.X * b.Y - b.X * c.Y) - (a.X * b.Y - b.X * a.Y)) / 3;
        }
    }
    return area;
}

class BitmapTracerTest : public qm::testing::TTempHomeFolderTest {
protected:
    void SetUp() override {
        TTempHomeFolderTest::SetUp();
        TMainThreadQueue::InitMainThread();
        fTracer.SetMultiplier(1);
        fTracer.SetBitmapPositionOrigin(TBitmapPositionOrigin::bpoLeftBottom);
    }

    // Traces the picture on this thread; the picture's bottom edge lands on y = 0, one unit a pixel.
    TOutlineContours& Trace(const std::vector<std::string>& aRows) {
        Draw(fTracer.ConversionBitmapOrg(), aRows);
        return Trace();
    }
    TOutlineContours& Trace() {
        fTracer.ExecuteWithoutMultiThreadingEx();
        EXPECT_EQ(fTracer.FinishedState(), TProgressThreadState::tfCompleted)
            << Utf16ToUtf8(fTracer.FinishedText());
        return fTracer.Contours();
    }
    // The cleaned-up image as rows of '#' and '.'.
    std::vector<std::string> Preview(const std::vector<std::string>& aRows) {
        Draw(fTracer.ConversionBitmapOrg(), aRows);
        const TCanvasBitmap& preview = fTracer.PreviewContours();
        std::vector<std::string> rows;
        for (int32_t y = 0; y < preview.Height(); ++y) {
            std::string row;
            for (int32_t x = 0; x < preview.Width(); ++x) {
                row += preview.Pixel(x, y) == kBlack ? '#' : preview.Pixel(x, y) == kWhite ? '.' : '?';
            }
            rows.push_back(row);
        }
        return rows;
    }

    TBitmapToContours fTracer;
};

TEST_F(BitmapTracerTest, AnIsolatedPixelIsItsFourCornersWithPixelTraceAndDroppedWithout) {
    const std::vector<std::string> picture = {"....", ".#..", "....", "...."};
    fTracer.SetPixelTrace(true);
    TOutlineContours& contours = Trace(picture);
    ASSERT_EQ(contours.Count(), 1);
    // Pixel (1, 1) of a picture 4 high: its top edge y = 1 lands on 4 - 1 = 3; clockwise as seen.
    const std::vector<std::pair<double, double>> expected = {{1, 3}, {2, 3}, {2, 2}, {1, 2}};
    EXPECT_EQ(Points(*contours.Items(0)), expected);
    EXPECT_TRUE(contours.Items(0)->Items(0)->OnCurve);

    fTracer.SetPixelTrace(false);
    EXPECT_EQ(Trace(picture).Count(), 0);
}

TEST_F(BitmapTracerTest, ShapesInTheLastColumnAndRowAreTraced) {
    fTracer.SetPixelTrace(true);
    TOutlineContours& contours = Trace({"...#", "...#", "....", "##.."});
    ASSERT_EQ(contours.Count(), 2);
    // Corners of the pixels, y flipped about the picture's height of 4.
    const std::vector<std::pair<double, double>> column = {{3, 4}, {4, 4}, {4, 2}, {3, 2}};
    const std::vector<std::pair<double, double>> row = {{0, 1}, {2, 1}, {2, 0}, {0, 0}};
    EXPECT_EQ(Points(*contours.Items(0)), column);
    EXPECT_EQ(Points(*contours.Items(1)), row);
}

TEST_F(BitmapTracerTest, StraightEdgesBecomeCornerPointsOnly) {
    // An 8 x 5 block with a 2 x 1 hole: the outer contour clockwise, the hole counter-clockwise.
    TOutlineContours& contours = Trace(
        {"..........", ".########.", ".########.", ".###..###.", ".########.", ".########.", ".........."});
    ASSERT_EQ(contours.Count(), 2);
    const std::vector<std::pair<double, double>> outer = {{1, 6}, {9, 6}, {9, 1}, {1, 1}};
    const std::vector<std::pair<double, double>> hole = {{4, 4}, {4, 3}, {6, 3}, {6, 4}};
    EXPECT_EQ(Points(*contours.Items(0)), outer);
    EXPECT_EQ(Points(*contours.Items(1)), hole);
    for (int32_t c = 0; c < contours.Count(); ++c) {
        for (int32_t i = 0; i < contours.Items(c)->Count(); ++i) {
            EXPECT_TRUE(contours.Items(c)->Items(i)->OnCurve);
        }
    }
}

TEST_F(BitmapTracerTest, ADiscBecomesOneClockwiseCurvedContourOfItsArea) {
    TCanvasBitmap& picture = fTracer.ConversionBitmapOrg();
    picture.SetSize(60, 60);
    picture.Fill(kWhite);
    DrawDisc(picture, 30, 30, 24);
    TOutlineContours& contours = Trace();
    ASSERT_EQ(contours.Count(), 1);
    const TContour& disc = *contours.Items(0);
    int32_t controls = 0;
    for (int32_t i = 0; i < disc.Count(); ++i) {
        controls += disc.Items(i)->OnCurve ? 0 : 1;
    }
    // At least one curve a quadrant, between the flat runs at the extremes.
    EXPECT_GE(controls, 4);
    EXPECT_LT(disc.Count(), 40);
    // Clockwise with y up, as outer TrueType contours run.
    EXPECT_NEAR(-SignedArea(disc), M_PI * 24 * 24, 0.01 * M_PI * 24 * 24);
    const TDoubleRect box = contours.CalculateContourVisualBoundings();
    EXPECT_NEAR(box.Left, 6, 1);
    EXPECT_NEAR(box.Right, 54, 1);
    EXPECT_NEAR(box.Top, 6, 1);
    EXPECT_NEAR(box.Bottom, 54, 1);
}

// Pictures of round shapes traced under each smoothing and erode setting give the same points, bit for
// bit, as when these figures were taken: a change meant to speed up the tracer must keep its output.
TEST_F(BitmapTracerTest, RoundShapesTraceToTheirPinnedPoints) {
    struct TCase {
        int32_t Size;
        // Discs drawn as ink, then as background (holes), each (centre x, centre y, radius).
        std::vector<std::vector<double>> Ink;
        std::vector<std::vector<double>> Holes;
        int32_t SmoothFilter;
        int32_t Erode;
        int32_t Points;
        uint64_t Hash;
    };
    const TCase cases[] = {
        {60, {{30, 30, 24}}, {}, 0, 0, 12, 6257639801465336161u},
        {90, {{45.3, 43.7, 40}}, {{41.1, 47.9, 22}}, 1, 0, 24, 3729437400220653454u},
        {80, {{28.4, 30.2, 20.5}, {50.6, 47.1, 25.3}}, {}, 2, 1, 16, 4075822956891641433u},
        {70, {{35.5, 34.25, 30.7}}, {{30.2, 38.4, 9.6}, {44.8, 28.3, 7.1}}, 0, -1, 34, 3360007750959380640u},
        {240, {{120.3, 119.6, 110}}, {{112.2, 126.1, 64.5}}, 0, 0, 36, 6136715087723379183u},
    };
    for (const TCase& c : cases) {
        TCanvasBitmap& picture = fTracer.ConversionBitmapOrg();
        picture.SetSize(c.Size, c.Size);
        picture.Fill(kWhite);
        for (const auto& disc : c.Ink) {
            DrawDisc(picture, disc[0], disc[1], disc[2]);
        }
        for (const auto& hole : c.Holes) {
            for (int32_t y = 0; y < c.Size; ++y) {
                for (int32_t x = 0; x < c.Size; ++x) {
                    if (std::hypot(x + 0.5 - hole[0], y + 0.5 - hole[1]) < hole[2]) {
                        picture.SetPixel(x, y, kWhite);
                    }
                }
            }
        }
        fTracer.SetSmoothFilter(c.SmoothFilter);
        fTracer.SetErode(c.Erode);
        const TOutlineContours& contours = Trace();
        // FNV-1a over every coordinate's bits and on-curve flag, contour by contour.
        uint64_t hash = 14695981039346656037u;
        auto mix = [&](uint64_t aValue) {
            for (int32_t k = 0; k < 8; ++k) {
                hash = (hash ^ ((aValue >> (8 * k)) & 0xFF)) * 1099511628211u;
            }
        };
        int32_t points = 0;
        for (int32_t i = 0; i < contours.Count(); ++i) {
            const TContour& contour = *contours.Items(i);
            mix(static_cast<uint64_t>(contour.Count()));
            for (int32_t j = 0; j < contour.Count(); ++j) {
                const TTrueTypePoint& point = *contour.Items(j);
                mix(std::bit_cast<uint64_t>(point.Coordinate.X));
                mix(std::bit_cast<uint64_t>(point.Coordinate.Y));
                mix(point.OnCurve ? 1 : 0);
                ++points;
            }
        }
        EXPECT_EQ(points, c.Points) << "picture of " << c.Size;
        EXPECT_EQ(hash, c.Hash) << "picture of " << c.Size;
    }
}

TEST_F(BitmapTracerTest, ErodeAndDilateStopAtTheImageBorder) {
    struct TCase {
        int32_t Erode;
        std::vector<std::string> Picture;
        std::vector<std::string> Expected;
    };
    const TCase cases[] = {
        // Growing: the ink spreads to its eight neighbours inside the image.
        {1, {"#...", "....", "...."}, {"##..", "##..", "...."}},
        {2, {".....", ".....", "..#..", ".....", "....."}, {"#####", "#####", "#####", "#####", "#####"}},
        // Shrinking: ink next to background goes, the image border eats nothing, and a one-pixel hole
        // surrounded by ink is filled.
        {-1, {"#####", "#####", "##.##", "#####", "#####"}, {"#####", "#...#", "#.#.#", "#...#", "#####"}},
        {-1, {"####.", "####.", "####.", "####."}, {"###..", "###..", "###..", "###.."}},
        {0, {"#.#", ".#."}, {"#.#", ".#."}},
    };
    for (const TCase& c : cases) {
        fTracer.SetErode(c.Erode);
        EXPECT_EQ(Preview(c.Picture), c.Expected) << "erode " << c.Erode;
    }
}

TEST_F(BitmapTracerTest, ThresholdInversionAndSmoothingDecideTheInk) {
    // Grey colours 0, 1, 127, 128 and 255 in one row: over white their grey levels are 1, 2, 128, 129
    // and 255 (the luminance scaled by alpha shifts by 8 bits, so black is 1).
    auto greys = [](TCanvasBitmap& aBitmap) {
        const uint32_t levels[] = {0, 1, 127, 128, 255};
        aBitmap.SetSize(5, 1);
        for (int32_t x = 0; x < 5; ++x) {
            const uint32_t g = levels[x];
            aBitmap.SetPixel(x, 0, 0xFF000000u | (g << 16) | (g << 8) | g);
        }
    };
    struct TCase {
        int32_t Threshold;
        bool Invert;
        std::string Expected;
    };
    const TCase cases[] = {{128, false, "###.."}, {255, false, "#####"}, {1, false, "#...."},
                           {0, false, "....."},   {128, true, "..###"},  {255, true, "....#"},
                           {0, true, "#####"}};
    for (const TCase& c : cases) {
        greys(fTracer.ConversionBitmapOrg());
        fTracer.SetThreshold(static_cast<uint8_t>(c.Threshold));
        fTracer.SetInvertBitmap(c.Invert);
        const TCanvasBitmap& preview = fTracer.PreviewContours();
        std::string row;
        for (int32_t x = 0; x < preview.Width(); ++x) {
            row += preview.Pixel(x, 0) == kBlack ? '#' : '.';
        }
        EXPECT_EQ(row, c.Expected) << "threshold " << c.Threshold << (c.Invert ? " inverted" : "");
    }
    fTracer.SetThreshold(128);
    fTracer.SetInvertBitmap(false);
    // The 3 x 3 smoothing fills a one-pixel notch, rounds off the corners and removes a lone pixel.
    fTracer.SetSmoothFilter(1);
    EXPECT_EQ(Preview({".......", ".#####.", ".##.##.", ".#####.", ".......", ".....#.", "......."}),
              std::vector<std::string>(
                  {".......", "..###..", ".#####.", "..###..", ".......", ".......", "......."}));
}

TEST_F(BitmapTracerTest, PixelsAreReadAsStraightColoursOverWhite) {
    // Mid grey at half opacity, stored premultiplied (0x80404040): over white it is light (grey level
    // 192), while the premultiplied channels read as a colour would give 160.
    TCanvasBitmap& picture = fTracer.ConversionBitmapOrg();
    picture.SetSize(1, 1);
    picture.SetPixel(0, 0, PremultiplyColor(0x80808080u));
    ASSERT_EQ(picture.Pixel(0, 0), 0x80404040u);
    fTracer.SetThreshold(191);
    EXPECT_EQ(fTracer.PreviewContours().Pixel(0, 0), kWhite);
    fTracer.SetThreshold(192);
    EXPECT_EQ(fTracer.PreviewContours().Pixel(0, 0), kBlack);
    // Transparent pixels are white.
    picture.SetPixel(0, 0, 0);
    fTracer.SetThreshold(254);
    EXPECT_EQ(fTracer.PreviewContours().Pixel(0, 0), kWhite);
}

TEST_F(BitmapTracerTest, EveryPixelOfAManyColouredPictureIsThresholdedByItsOwnGreyLevel) {
    // 97 x 40 pixels (rows that are no multiple of four) drawn from 700 colours of every opacity, in runs
    // and scattered, so that colours recur far apart; each pixel's ink is the grey level of its straight
    // colour over white, (61 R + 174 G + 21 B) / 256 weighted by alpha, against the threshold.
    std::mt19937 random(73);
    std::vector<uint32_t> palette;
    for (int32_t i = 0; i < 700; ++i) {
        palette.push_back(PremultiplyColor(static_cast<uint32_t>(random())));
    }
    palette[0] = 0;
    palette[1] = kWhite;
    palette[2] = kBlack;
    TCanvasBitmap& picture = fTracer.ConversionBitmapOrg();
    picture.SetSize(97, 40);
    for (int32_t y = 0; y < picture.Height(); ++y) {
        for (int32_t x = 0; x < picture.Width();) {
            const uint32_t colour = palette[random() % palette.size()];
            for (int32_t run = static_cast<int32_t>(random() % 4 == 0 ? random() % 20 : 1);
                 run > 0 && x < picture.Width(); --run, ++x) {
                picture.SetPixel(x, y, colour);
            }
        }
    }
    auto grey = [](uint32_t aPremultiplied) {
        const uint32_t straight = UnpremultiplyPixel(aPremultiplied);
        const int32_t a = static_cast<int32_t>(straight >> 24);
        const int32_t luminance = (61 * static_cast<int32_t>((straight >> 16) & 0xFF) +
                                   174 * static_cast<int32_t>((straight >> 8) & 0xFF) +
                                   21 * static_cast<int32_t>(straight & 0xFF)) >>
                                  8;
        return 255 - ((a * (255 - luminance)) >> 8);
    };
    for (const int32_t threshold : {0, 100, 128, 200, 255}) {
        for (const bool invert : {false, true}) {
            fTracer.SetThreshold(static_cast<uint8_t>(threshold));
            fTracer.SetInvertBitmap(invert);
            const TCanvasBitmap& preview = fTracer.PreviewContours();
            int32_t wrong = 0;
            for (int32_t y = 0; y < picture.Height(); ++y) {
                for (int32_t x = 0; x < picture.Width(); ++x) {
                    const int32_t level = grey(picture.Pixel(x, y));
                    const bool ink = invert ? level >= threshold : level <= threshold;
                    wrong += (preview.Pixel(x, y) == kBlack) != ink ? 1 : 0;
                }
            }
            EXPECT_EQ(wrong, 0) << "threshold " << threshold << (invert ? " inverted" : "");
        }
    }
}

TEST_F(BitmapTracerTest, InputScalingIsBilinearWhenGrowingAndAreaAverageWhenShrinking) {
    TCanvasBitmap source;
    Draw(source, {"#.", ".."});
    TCanvasBitmap target;
    ScaleBitmapSmooth(source, target, 4, 4);
    // Bilinear between pixel centres, the edges held: 0, 64, 191 and 255 from the black corner.
    const uint32_t expected[4][4] = {
        {0, 64, 191, 255}, {64, 112, 207, 255}, {191, 207, 239, 255}, {255, 255, 255, 255}};
    for (int32_t y = 0; y < 4; ++y) {
        for (int32_t x = 0; x < 4; ++x) {
            const uint32_t g = expected[y][x];
            EXPECT_EQ(target.Pixel(x, y), 0xFF000000u | (g << 16) | (g << 8) | g) << x << "," << y;
        }
    }
    // Shrinking averages the covered area: three white quarters and a black one.
    Draw(source, {"#.##", "..##", "....", "...."});
    ScaleBitmapSmooth(source, target, 2, 2);
    EXPECT_EQ(target.Pixel(0, 0), 0xFFBFBFBFu);
    EXPECT_EQ(target.Pixel(1, 0), kBlack);
    EXPECT_EQ(target.Pixel(0, 1), kWhite);
    // Premultiplied channels are averaged: half of transparent and half of opaque black.
    source.SetSize(2, 1);
    source.SetPixel(0, 0, 0);
    source.SetPixel(1, 0, kBlack);
    ScaleBitmapSmooth(source, target, 1, 1);
    EXPECT_EQ(target.Pixel(0, 0), 0x80000000u);
    // Through the tracer: Resize scales the working image, rounded halves to even.
    Draw(fTracer.ConversionBitmapOrg(), {"##..", "##..", "....", "...."});
    fTracer.SetResize(0.5);
    EXPECT_EQ(Preview({"##..", "##..", "....", "...."}), std::vector<std::string>({"#.", ".."}));
    fTracer.SetResize(1.25);
    EXPECT_EQ(fTracer.PreviewContours().Width(), 5);
    fTracer.SetResize(0.125);
    EXPECT_EQ(fTracer.PreviewContours().Width(), 0);
    EXPECT_EQ(Trace().Count(), 0);
}

TEST_F(BitmapTracerTest, PlacementAlignsTheChosenPointOfTheImageOrContourBox) {
    struct TCase {
        TBitmapPositionType Type;
        TBitmapPositionOrigin Origin;
        TPoint Position;
        // The contour's top-left corner, then its bottom-right corner (y up).
        double Left, Top, Right, Bottom;
    };
    // A 2 x 2 block at pixels (1..2, 1..2) of a 5 x 4 picture, 10 units a pixel: the image box is
    // (0, 0) - (40, 30), the block's scaled box (10, 10) - (30, 30) with y down.
    const TCase cases[] = {
        {TBitmapPositionType::bptImage, TBitmapPositionOrigin::bpoLeftBottom, {0, 0}, 10, 30, 30, 10},
        {TBitmapPositionType::bptImage, TBitmapPositionOrigin::bpoLeftTop, {0, 0}, 10, 0, 30, -20},
        {TBitmapPositionType::bptImage, TBitmapPositionOrigin::bpoRightBottom, {100, 50}, 70, 80, 90, 60},
        {TBitmapPositionType::bptImage, TBitmapPositionOrigin::bpoMidMid, {0, 0}, -10, 15, 10, -5},
        {TBitmapPositionType::bptContours, TBitmapPositionOrigin::bpoLeftBottom, {5, 7}, 5, 27, 25, 7},
        {TBitmapPositionType::bptContours, TBitmapPositionOrigin::bpoRightTop, {0, 0}, -20, 0, 0, -20},
        {TBitmapPositionType::bptContours, TBitmapPositionOrigin::bpoMidMid, {0, 0}, -10, 10, 10, -10},
    };
    fTracer.SetMultiplier(10);
    fTracer.SetPixelTrace(true);
    for (const TCase& c : cases) {
        fTracer.SetBitmapPositionType(c.Type);
        fTracer.SetBitmapPositionOrigin(c.Origin);
        fTracer.SetGlyphPosition(c.Position);
        TOutlineContours& contours = Trace({".....", ".##..", ".##..", "....."});
        ASSERT_EQ(contours.Count(), 1);
        const std::vector<std::pair<double, double>> expected = {
            {c.Left, c.Top}, {c.Right, c.Top}, {c.Right, c.Bottom}, {c.Left, c.Bottom}};
        EXPECT_EQ(Points(*contours.Items(0)), expected) << static_cast<int>(c.Origin);
        const TDoubleRect box = fTracer.CountoursBoundingRectangle();
        EXPECT_EQ(box.Left, 10);
        EXPECT_EQ(box.Top, 10);
        EXPECT_EQ(box.Right, 30);
        EXPECT_EQ(box.Bottom, 30);
    }
}

TEST_F(BitmapTracerTest, AFailedRunEndsAsAnErrorWithoutContours) {
    TOutlineContours& first = Trace({"......", ".####.", ".####.", "......"});
    EXPECT_EQ(first.Count(), 1);
    // A working image beyond the largest bitmap cannot be prepared.
    for (double resize : {1e5, std::numeric_limits<double>::quiet_NaN()}) {
        fTracer.SetResize(resize);
        fTracer.ExecuteWithoutMultiThreadingEx();
        EXPECT_EQ(fTracer.FinishedState(), TProgressThreadState::tfError);
        EXPECT_EQ(fTracer.FinishedText(), u"Image is too complex. The operation is cancelled.");
        EXPECT_EQ(fTracer.Contours().Count(), 0);
    }
}

// Sixty discs of radius 6 in rows, for runs with many contours to fit.
void DrawDiscs(TCanvasBitmap& aBitmap) {
    aBitmap.SetSize(160, 100);
    aBitmap.Fill(kWhite);
    for (int32_t row = 0; row < 6; ++row) {
        for (int32_t column = 0; column < 10; ++column) {
            DrawDisc(aBitmap, 8 + column * 16, 8 + row * 16, 6);
        }
    }
}

TEST_F(BitmapTracerTest, TheWorkerReportsItsStepsAndCancelStopsTheFitting) {
    TBitmapToContours full;
    DrawDiscs(full.ConversionBitmapOrg());
    full.SetMultiplier(1);
    std::vector<std::pair<std::u16string, int32_t>> reports;
    full.SetOnProgress([&](TObjectEx*, const std::u16string& aTitle, int32_t aPercentage) {
        reports.emplace_back(aTitle, aPercentage);
    });
    TActionStatus status = RunWithProgressDialog(nullptr, full, u"Tracing");
    EXPECT_EQ(status.fResult, TActionResult::arSucceeded);
    EXPECT_EQ(full.Contours().Count(), 60);
    const std::vector<std::u16string> titles = {u"Start Generating",
                                                u"Analyze Image",
                                                u"Smooth Image",
                                                u"Erode or Dilate",
                                                u"Retrieving Contours",
                                                u"Clean up contours",
                                                u"Calculate Glyph Coordinates"};
    ASSERT_FALSE(reports.empty());
    int32_t fitting = 0;
    for (size_t i = 0; i < reports.size(); ++i) {
        EXPECT_NE(std::find(titles.begin(), titles.end(), reports[i].first), titles.end());
        if (i > 0) {
            EXPECT_GE(reports[i].second, reports[i - 1].second);
        }
        fitting += reports[i].first == u"Retrieving Contours" && reports[i].second > 11 ? 1 : 0;
    }
    EXPECT_GE(fitting, 10);

    TBitmapToContours cancelled;
    DrawDiscs(cancelled.ConversionBitmapOrg());
    cancelled.SetMultiplier(1);
    std::vector<std::u16string> after;
    cancelled.SetOnProgress([&](TObjectEx*, const std::u16string& aTitle, int32_t aPercentage) {
        if (cancelled.Aborted()) {
            after.push_back(aTitle);
        } else if (aTitle == u"Retrieving Contours" && aPercentage > 20) {
            cancelled.Abort();
        }
    });
    status = RunWithProgressDialog(nullptr, cancelled, u"Tracing");
    EXPECT_EQ(status.fResult, TActionResult::arCancelled);
    EXPECT_EQ(cancelled.FinishedState(), TProgressThreadState::tfAbortedByUser);
    // The fitting stopped after the segment it was at: part of the discs, no clean-up.
    EXPECT_GT(cancelled.Contours().Count(), 0);
    EXPECT_LT(cancelled.Contours().Count(), 60);
    EXPECT_EQ(std::find(after.begin(), after.end(), u"Clean up contours"), after.end());
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
