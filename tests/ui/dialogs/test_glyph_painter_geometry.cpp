/*
 * Checks the pixel arithmetic of the list-box glyph painters with plain numbers, so no font or
 * window is needed. Row height drives the caption places, the glyph scale and the baseline; the
 * scale then turns font units into glyph origins and advances. Pair colours depend on the
 * positioning values and the direction, and the arrow on a pen position, the row height and the
 * direction. Positions are whole pixels, and exact halves go to the even neighbour, which the odd
 * row heights and the height of 30 bring out.
 */
#include "ui/dialogs/glyph_painter_geometry.h"

#include <gtest/gtest.h>

#include <vector>

namespace qm {
namespace {

TEST(GlyphPainterGeometry, PlacesByItemHeightWithHalvesToEven) {
    struct Row {
        int32_t h, baseline, textHeight;
        TPoint single, pairFirst, pairSecond;
        // The caption columns for lookup types 11 to 14 with no minimum position. At height 40
        // they are 80, 120, 50 and 120.
        int32_t margin, sub11, sub12, sub13, sub14;
        // The two substitution lines have the same heights as the two pair captions in these rows.
        std::array<int32_t, 2> subLines;
    };
    const std::vector<Row> rows = {
        {40, 28, 11, {44, 15}, {64, 6}, {64, 22}, 8, 80, 120, 50, 120, {6, 22}},
        {25, 18, 7, {28, 9}, {40, 4}, {40, 14}, 5, 50, 75, 31, 75, {4, 14}},
        {17, 12, 5, {19, 6}, {27, 3}, {27, 9}, 3, 34, 51, 21, 51, {3, 9}},
        // 0.15 x 30 = 4.5 and 1.25 x 30 = 37.5 go to the even neighbours.
        {30, 21, 8, {33, 11}, {48, 4}, {48, 16}, 6, 60, 90, 38, 90, {4, 16}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.h);
        EXPECT_EQ(GlyphPainterBaseline(r.h), r.baseline);
        EXPECT_EQ(CaptionTextHeight(r.h), r.textHeight);
        EXPECT_EQ(SingleCaptionPlace(r.h), r.single);
        EXPECT_EQ(PairCaptionPlaces(r.h)[0], r.pairFirst);
        EXPECT_EQ(PairCaptionPlaces(r.h)[1], r.pairSecond);
        EXPECT_EQ(SubstitutionMargin(r.h), r.margin);
        EXPECT_EQ(SubstitutionCaptionX(11, r.h, 0), r.sub11);
        EXPECT_EQ(SubstitutionCaptionX(12, r.h, 0), r.sub12);
        EXPECT_EQ(SubstitutionCaptionX(13, r.h, 0), r.sub13);
        EXPECT_EQ(SubstitutionCaptionX(14, r.h, 0), r.sub14);
        EXPECT_EQ(SubstitutionCaptionLines(r.h), r.subLines);
    }
    EXPECT_EQ(SubstitutionCaptionX(15, 40, 0), 0);
    // The last argument is a lower limit for the caption: 95 pushes it right of its usual 80,
    // while 79 leaves it there.
    EXPECT_EQ(SubstitutionCaptionX(11, 40, 95), 95);
    EXPECT_EQ(SubstitutionCaptionX(11, 40, 79), 80);
}

TEST(GlyphPainterGeometry, ScalesAndPlacesGlyphs) {
    EXPECT_DOUBLE_EQ(GlyphPainterScale(40, 1000), 0.026);
    EXPECT_DOUBLE_EQ(GlyphPainterScale(40, 2048), 0.65 * 40 / 2048);
    // Zero units per em give a scale of zero instead of a division by zero.
    EXPECT_EQ(GlyphPainterScale(40, 0), 0.0);
    const double s = 0.026;
    // Ink from 50 to 550: centre 300 units, 7.8 px, left of the 20 px centre of the square.
    EXPECT_EQ(CenteredGlyphOrigin(40, s, 50, 550), (TPoint{12, 28}));
    // The ink is centred on 0, so the origin is half of 41, 20.5, which goes to 20.
    EXPECT_EQ(CenteredGlyphOrigin(41, s, -100, 100), (TPoint{20, 29}));

    const TPainterGlyphMetrics left{60, 50, 600};
    struct Case {
        TPainterValue leftValue, rightValue;
        TPoint leftOrigin, rightOrigin;
    };
    // At 0.026 px per unit, an advance of -50 pulls the second glyph 1.3 px left, from 24 to 23.
    // The first glyph's placement moves only that glyph: 100 units take it from 8 to 11. Positive
    // y is up in font units but down in pixels, so -200 lowers it from 28 to 33.
    const std::vector<Case> cases = {
        {{}, {}, {8, 28}, {24, 28}},
        {{0, 0, -50, 0}, {}, {8, 28}, {23, 28}},
        {{100, -200, 0, 0}, {30, 40, 0, 0}, {11, 33}, {25, 27}},
    };
    for (const Case& c : cases) {
        const TPairGlyphOrigins origins = PairGlyphOrigins(40, s, left, c.leftValue, c.rightValue);
        EXPECT_EQ(origins.Left, c.leftOrigin);
        EXPECT_EQ(origins.Right, c.rightOrigin);
    }
    // The left edge of the ink goes to the pen: 40 units are 1.04 px, and 8 - 1.04 rounds to 7.
    EXPECT_EQ(SubstitutionGlyphOriginX(8, s, 40), 7);
    EXPECT_EQ(SubstitutionGlyphAdvance(s, 500, 1000), 16);
}

// A pair counts as plain kerning only if the first value changes nothing but the advance; right to
// left, the x placement must equal that advance. Anything else gives kerning 0 and red, the same
// as a pair with no values.
TEST(GlyphPainterGeometry, ColoursPairsByPlainKerning) {
    struct Case {
        const char* what;
        TPainterValue first, second;
        bool rtl;
        int32_t kerning;
        uint32_t color;
    };
    const std::vector<Case> cases = {
        {"-50", {0, 0, -50, 0}, {}, false, -50, 0xFF006400u},
        {"+50", {0, 0, 50, 0}, {}, false, 50, 0xFF00008Bu},
        {"zero", {}, {}, false, 0, 0xFFFF0000u},
        {"vertical move", {0, 10, -50, 0}, {}, false, 0, 0xFFFF0000u},
        {"vertical advance", {0, 0, -50, 5}, {}, false, 0, 0xFFFF0000u},
        {"placement left to right", {10, 0, -50, 0}, {}, false, 0, 0xFFFF0000u},
        {"second value used", {0, 0, -50, 0}, {0, 0, 1, 0}, false, 0, 0xFFFF0000u},
        {"right to left: placement equals advance", {-50, 0, -50, 0}, {}, true, -50, 0xFF006400u},
        {"right to left: +50", {50, 0, 50, 0}, {}, true, 50, 0xFF00008Bu},
        {"right to left: advance alone", {0, 0, -50, 0}, {}, true, 0, 0xFFFF0000u},
        {"right to left: second value used", {-50, 0, -50, 0}, {3, 0, 0, 0}, true, 0, 0xFFFF0000u},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PairPainterKerning(c.first, c.second, c.rtl), c.kerning) << c.what;
        EXPECT_EQ(PairPainterColor(c.first, c.second, c.rtl), c.color) << c.what;
    }
}

TEST(GlyphPainterGeometry, ArrowsPointByDirection) {
    using P = TPoint;
    const std::array<P, 7> right = {P{30, 19}, P{36, 19}, P{36, 17}, P{40, 20},
                                    P{36, 23}, P{36, 21}, P{30, 21}};
    const std::array<P, 7> left = {P{40, 19}, P{34, 19}, P{34, 17}, P{30, 20},
                                   P{34, 23}, P{34, 21}, P{40, 21}};
    // The arrow is 10 px long, a 6 px shaft and a 4 px head, centred on y 20. The left one is its
    // mirror image, each x becoming 70 - x.
    EXPECT_EQ(SubstitutionArrow(30, 40, false), right);
    EXPECT_EQ(SubstitutionArrow(30, 40, true), left);
    // Point 3 is the tip.
    EXPECT_EQ(SubstitutionArrow(0, 41, false)[3], (P{10, 20}));
    EXPECT_EQ(kSubstitutionArrowAdvance, 14);
}

} // namespace
} // namespace qm
