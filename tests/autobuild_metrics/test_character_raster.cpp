// Glyph rasters and their optical distance: rectangles give exact profiles and values, and the pruned
// nearest-edge search finds the same partners as the comparison of every edge with every edge.
#include "autobuild/metrics/character_raster.h"

#include "autobuild_metrics/metrics_test_font.h"
#include "platform/canvas_bitmap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace qm {
namespace QM_UNITY_ID {
namespace {

using metrics_test::Rectangle;
using metrics_test::TMetricsTestFont;
using metrics_test::TPolygon;

// 200 pixels per em at 1000 units per em.
constexpr double kScale = 0.2;
// At 0.2 pixels per unit, 400 rows cover 2000 units. With the baseline on row 300, that is 1500
// units above it and 500 below.
constexpr int32_t kHeight = 400;

// Draws the glyph into the caller's bitmap and returns the raster with its edge profiles. The
// fixed 1000 has to agree with the units per em of the font, which is the default of
// TMetricsTestFont.
std::unique_ptr<TCharacterRaster> RasterOf(TMetricsTestFont& aFont, TGlyphContainer* aGlyph,
                                           TCanvasBitmap& aBitmap) {
    auto raster = std::make_unique<TCharacterRaster>(aGlyph->GlyphIndex(), 1000);
    raster->PrepareOutline(*aFont.Font, nullptr, aBitmap, kHeight, kScale);
    return raster;
}

TEST(CharacterRaster, RectangleProfilesArePixelExact) {
    TMetricsTestFont font;
    // 100 x 500 units: columns 1 to 20 and rows 200 to 299 are ink wherever the rectangle stands.
    for (const double left : {0.0, 50.0, -35.0}) {
        TCanvasBitmap bitmap;
        auto raster = RasterOf(font, font.Add(u"r", -1, {Rectangle(left, 0, left + 100, 500)}), bitmap);
        // 100 units are 20 pixels of ink, and the raster is 3 columns wider than that.
        EXPECT_EQ(raster->fCharWidth, 23) << left;
        EXPECT_EQ(raster->fActualHeight, kHeight);
        // The outline width stays in font units, while the raster width is in pixels.
        EXPECT_DOUBLE_EQ(raster->fOutlineWidth, 100);
        // 500 units give 100 rows, one edge for each. The check must stop the test on failure,
        // because the loop indexes 100 items on both sides.
        ASSERT_EQ(raster->fSideCoordinatesLeft.Count(), 100) << left;
        ASSERT_EQ(raster->fSideCoordinatesRight.Count(), 100);
        for (int32_t i = 0; i < 100; ++i) {
            EXPECT_EQ(raster->fSideCoordinatesLeft.Items(i).Coordinate.X, 1);
            // Rows count downward from the top: the upper edge at 500 units lies 100 pixels above
            // row 300, so item 0 is row 200.
            EXPECT_EQ(raster->fSideCoordinatesLeft.Items(i).Coordinate.Y, 200 + i);
            EXPECT_EQ(raster->fSideCoordinatesRight.Items(i).Coordinate.X, 20);
            EXPECT_EQ(raster->fSideCoordinatesRight.Items(i).Coordinate.Y, 200 + i);
        }
        EXPECT_DOUBLE_EQ(raster->fSymmetric, 1);
    }
}

TEST(CharacterRaster, WidthSymmetryAndClipping) {
    struct TCase {
        const char* Name;
        std::vector<TPolygon> Shapes;
        int32_t Width;
        int32_t Rows;
        int32_t LastRightX; // -1: no rows
        bool Symmetric;
    };
    // Values follow from the 0.2 scale: H is 600 units wide, so 120 pixels of ink plus 3 columns,
    // and 700 high, so 140 rows. LastRightX belongs to the bottom row, which for L is the foot at
    // 500 x 0.2 = 100, not the stem at 20.
    const TCase cases[] = {
        {"empty", {}, 4, 0, -1, false},
        // Narrower than the three-pixel minimum.
        {"hairline", {Rectangle(0, 0, 5, 500)}, 4, 100, 1, true},
        {"H",
         {Rectangle(0, 0, 100, 700), Rectangle(500, 0, 600, 700), Rectangle(100, 300, 500, 400)},
         123,
         140,
         120,
         true},
        {"L", {{{0, 0}, {0, 700}, {100, 700}, {100, 100}, {500, 100}, {500, 0}}}, 103, 140, 100, false},
        // 12000 units are 2400 pixels: clipped to 2001, the right profile on the last column.
        {"wide", {Rectangle(0, 0, 12000, 500)}, 2001, 100, 2000, true},
    };
    for (const TCase& c : cases) {
        // A new font and bitmap for each case, so that the bitmap width checked below cannot come
        // from an earlier glyph.
        TMetricsTestFont font;
        TCanvasBitmap bitmap;
        auto raster = RasterOf(font, font.Add(u"g", -1, c.Shapes), bitmap);
        EXPECT_EQ(raster->fCharWidth, c.Width) << c.Name;
        EXPECT_EQ(bitmap.Width(), c.Width) << c.Name;
        ASSERT_EQ(raster->fSideCoordinatesLeft.Count(), c.Rows) << c.Name;
        // The empty glyph has no edges, and indexing its profiles would reach outside the lists.
        if (c.Rows > 0) {
            EXPECT_EQ(raster->fSideCoordinatesRight.Items(c.Rows - 1).Coordinate.X, c.LastRightX) << c.Name;
            EXPECT_EQ(raster->fSideCoordinatesLeft.Items(0).Coordinate.X, 1) << c.Name;
        }
        if (c.Symmetric) {
            EXPECT_GE(raster->fSymmetric, 0.99) << c.Name;
        } else {
            // A shape that fails the symmetry test gets exactly 0, not a low score, and so does a
            // glyph without ink.
            EXPECT_EQ(raster->fSymmetric, 0) << c.Name;
        }
    }
}

TEST(CharacterRaster, TwoRectanglesMeetWhereTheWeightedGapIsTheTarget) {
    TMetricsTestFont font;
    TCanvasBitmap bitmap;
    // One bitmap serves all three rasters in turn. This works because the measurements below use
    // the profiles kept in each raster, not the pixels.
    auto left = RasterOf(font, font.Add(u"l", -1, {Rectangle(0, 0, 100, 500)}), bitmap);
    auto right = RasterOf(font, font.Add(u"r", -1, {Rectangle(0, 0, 100, 500)}), bitmap);
    auto empty = RasterOf(font, font.Add(u"e", -1, {}), bitmap);

    // Every edge meets its own row at |offset + 1|: all 200 edges in contact, the band at weight 0.7.
    const TOpticalStep step = left->MeasureAtOffset(*right, kScale, 3);
    // Each rectangle contributes 100 rows, one edge per row, and all of them have a partner in
    // range.
    EXPECT_EQ(step.ContactCount, 200);
    EXPECT_DOUBLE_EQ(step.Minimum, 4);
    EXPECT_NEAR(step.BandValue, 0.7 * 4, 1e-12);
    // The partner in the same row is 4 pixels away, one row up or down already sqrt(17), about
    // 4.12. So item 7, on row 207, must pick row 207.
    EXPECT_TRUE(right->fSideCoordinatesLeft.Items(7).CloseBy.Found);
    EXPECT_EQ(right->fSideCoordinatesLeft.Items(7).CloseBy.Coordinate.Y, 207);

    // The visual gap 0.7 (b - 1) over a divisor of 200 / 400 + 0.5 meets 7 pixels at b = 11: 55 units.
    const TPairMetrics pair = left->CalculateOpticalDistance(*right, kScale, 270, 80, 7, 0.3);
    EXPECT_TRUE(pair.Found);
    // The distance found in pixels is turned back into font units: 11 / 0.2 = 55.
    EXPECT_EQ(pair.KernValue, 55);
    const TPairMetrics plain = left->CalculateOpticalDistanceQuadratic(*right, kScale, 7);
    EXPECT_EQ(plain.Found, pair.Found);
    EXPECT_EQ(plain.KernValue, pair.KernValue);
    // The unused arguments change nothing.
    EXPECT_EQ(left->CalculateOpticalDistance(*right, kScale, 1, 2, 7, 9).KernValue, 55);

    // A target of 0 makes one step and keeps the touching position.
    const TPairMetrics zero = left->CalculateOpticalDistance(*right, kScale, 0, 0, 0, 0);
    EXPECT_TRUE(zero.Found);
    EXPECT_EQ(zero.KernValue, 0);

    // Tries the empty glyph on either side, since each order reads a different profile of it.
    for (const TPairMetrics& none : {left->CalculateOpticalDistance(*empty, kScale, 0, 0, 7, 0),
                                     empty->CalculateOpticalDistance(*left, kScale, 0, 0, 7, 0)}) {
        // Found has to be checked along with the value: a kern of 0 is also the valid result for
        // the target of 0 above.
        EXPECT_FALSE(none.Found);
        EXPECT_EQ(none.KernValue, 0);
    }
}

// Compares two profiles edge by edge. The fatal checks return from this function alone, so the
// calling test goes on to its next shapes and offsets.
void ExpectSamePartners(const TSideCoordinateList& aFast, const TSideCoordinateList& aPlain,
                        const std::string& aWhat) {
    ASSERT_EQ(aFast.Count(), aPlain.Count());
    for (int32_t i = 0; i < aFast.Count(); ++i) {
        const TCloseByInfo& f = aFast.Items(i).CloseBy;
        const TCloseByInfo& p = aPlain.Items(i).CloseBy;
        ASSERT_EQ(f.Found, p.Found) << aWhat << " edge " << i;
        // Without a partner, distance and coordinate carry no result to compare. Otherwise the
        // values must be identical, without tolerance, so both searches have to settle ties alike.
        if (p.Found) {
            ASSERT_EQ(f.Distance, p.Distance) << aWhat << " edge " << i;
            ASSERT_EQ(f.Coordinate.X, p.Coordinate.X) << aWhat << " edge " << i;
            ASSERT_EQ(f.Coordinate.Y, p.Coordinate.Y) << aWhat << " edge " << i;
        }
    }
}

TEST(CharacterRaster, PrunedSearchPicksTheSamePartnersAsTheFullComparison) {
    TMetricsTestFont font;
    TCanvasBitmap bitmap;
    const std::vector<std::vector<TPolygon>> shapes = {
        {Rectangle(0, 0, 100, 500)},
        // Rows 200 to 250 and 260 to 299 with a gap between: a row in the gap has two nearest rows.
        {Rectangle(0, 0, 100, 200), Rectangle(0, 245, 100, 500)},
        {{{0, 0}, {0, 700}, {100, 700}, {100, 100}, {500, 100}, {500, 0}}},
        {{{0, -200}, {250, 700}, {500, -200}}},
        {{{0, 300}, {300, 700}, {600, 300}, {300, -100}}},
        {Rectangle(0, 400, 150, 700)},
    };
    std::vector<std::unique_ptr<TCharacterRaster>> rasters;
    for (const auto& shape : shapes) {
        rasters.push_back(RasterOf(font, font.Add(u"g", -1, shape), bitmap));
    }
    TCharacterRaster plainLeft(0, 1000);
    TCharacterRaster plainRight(0, 1000);
    // Takes all 36 ordered pairs, also each shape with itself. That works on one raster, because
    // the left partner uses its right profile and the right partner its left one.
    for (size_t a = 0; a < rasters.size(); ++a) {
        for (size_t b = 0; b < rasters.size(); ++b) {
            // Covers overlapping positions, where the offset is negative, as well as fractional
            // and wide ones.
            for (const double offset : {-30.0, -2.0, 0.5, 7.25, 40.0}) {
                TCharacterRaster& left = *rasters[a];
                TCharacterRaster& right = *rasters[b];
                const std::string what =
                    std::to_string(a) + "/" + std::to_string(b) + " at " + std::to_string(offset);
                const TOpticalStep fast = left.MeasureAtOffset(right, kScale, offset);
                // Copies are needed: both searches write their partners into the same edges, so
                // without them the second run would be compared with itself.
                const TSideCoordinateList fastRight = left.fSideCoordinatesRight;
                const TSideCoordinateList fastLeft = right.fSideCoordinatesLeft;
                const TOpticalStep plain = left.MeasureAtOffsetQuadratic(right, kScale, offset);
                EXPECT_EQ(fast.ContactCount, plain.ContactCount) << what;
                EXPECT_EQ(fast.Minimum, plain.Minimum) << what;
                EXPECT_EQ(fast.BandValue, plain.BandValue) << what;
                ExpectSamePartners(fastRight, left.fSideCoordinatesRight, what + " right profile");
                ExpectSamePartners(fastLeft, right.fSideCoordinatesLeft, what + " left profile");
            }
            const TPairMetrics fast = rasters[a]->CalculateOpticalDistance(*rasters[b], kScale, 0, 0, 30, 0);
            // Copied for the same reason, before the second search overwrites the partners.
            const TSideCoordinateList fastRight = rasters[a]->fSideCoordinatesRight;
            const TSideCoordinateList fastLeft = rasters[b]->fSideCoordinatesLeft;
            const TPairMetrics plain = rasters[a]->CalculateOpticalDistanceQuadratic(*rasters[b], kScale, 30);
            EXPECT_EQ(fast.Found, plain.Found) << a << "/" << b;
            EXPECT_EQ(fast.KernValue, plain.KernValue) << a << "/" << b;
            // The whole search looks only for partners in contact range (18 pixels past the closest pair):
            // those are the same; an edge farther off may be left without one.
            double minimum = 1234567;
            // Reads the partners that the full comparison has just stored, so it must run after
            // it.
            for (const TEdgeInfo& edge : rasters[b]->fSideCoordinatesLeft.Edges()) {
                minimum = std::min(minimum, edge.CloseBy.Distance);
            }
            const auto expectContactPartners = [&](const TSideCoordinateList& aFast,
                                                   const TSideCoordinateList& aPlain) {
                for (int32_t i = 0; i < aPlain.Count(); ++i) {
                    const TCloseByInfo& f = aFast.Items(i).CloseBy;
                    const TCloseByInfo& p = aPlain.Items(i).CloseBy;
                    // An edge is checked if it lies in contact range or if the pruned search found
                    // something for it. With a minimum of 10, an edge at 27.9 must have its
                    // partner; one at 28 may lack it, but a partner it does have must be the right
                    // one.
                    if (p.Distance < minimum + 18 || f.Found) {
                        ASSERT_TRUE(f.Found) << a << "/" << b << " edge " << i;
                        ASSERT_EQ(f.Distance, p.Distance) << a << "/" << b << " edge " << i;
                        ASSERT_EQ(f.Coordinate.Y, p.Coordinate.Y) << a << "/" << b << " edge " << i;
                    }
                }
            };
            expectContactPartners(fastRight, rasters[a]->fSideCoordinatesRight);
            expectContactPartners(fastLeft, rasters[b]->fSideCoordinatesLeft);
        }
    }
}

TEST(CharacterRaster, EdgeKeepsItsFirstNearestPartner) {
    TEdgeInfo edge({5, 5});
    const TEdgeInfo a({1, 1});
    const TEdgeInfo b({2, 2});
    const TEdgeInfo c({3, 3});
    edge.ProcessMatch(a, 4);
    // An equal distance does not replace the partner already held; the 3.5 below is strictly
    // nearer and does.
    edge.ProcessMatch(b, 4);
    EXPECT_EQ(edge.CloseBy.Coordinate.X, 1);
    edge.ProcessMatch(c, 3.5);
    EXPECT_EQ(edge.CloseBy.Coordinate.X, 3);
    // The lower bound is included and the upper one is not: 3.5 lies in 3.5 to 3.6 but not in 0 to
    // 3.5.
    EXPECT_TRUE(edge.FoundBetween(3.5, 3.6));
    EXPECT_FALSE(edge.FoundBetween(0, 3.5));
    edge.Reset();
    // After a reset no interval matches, however wide, because the edge has no partner.
    EXPECT_FALSE(edge.FoundBetween(0, 100));
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
