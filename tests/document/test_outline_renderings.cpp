// The EPS and SVG texts of a layer's outline: number format, placement in the clipboard's vector space,
// the point walk of cubic segments, which elements are written, and SVG fills by direction.

#include "document/outline_renderings.h"
#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontdata/kinds/bezier_curves.h"
#include "fontdata/records/global_metrics.h"
#include "outline/glyph_layer.h"
#include "outline/glyph_layers.h"
#include "outline/layer_selection.h"
#include "outline/outline_base.h"
#include "outline/outline_element_list.h"
#include "rtl/streams.h"
#include "support/test_contours.h"
#include "variation/font_masters.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace qm {
namespace QM_UNITY_ID {
namespace {

using testing::Make;
using testing::Pt;

// Splits a written text at its CR LF pairs and drops the pairs, so tests can address lines by
// index. A blank line stays in the result as an empty string, and an empty stream gives an empty
// vector. The stream is only read, although its Size() needs the const cast.
std::vector<std::string> Lines(const TMemoryStream& aStream) {
    const std::string text(reinterpret_cast<const char*>(aStream.Memory()),
                           static_cast<size_t>(const_cast<TMemoryStream&>(aStream).Size()));
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find("\r\n", start);
        // A tail without CR LF fails the test here and is then left out of the result; without the
        // break, the npos in end would make the next start meaningless.
        EXPECT_NE(end, std::string::npos) << "every line ends with CR LF";
        if (end == std::string::npos) {
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

// Gives each test a fresh font with three undrawn glyphs, addressed as 0 to 2 through Layer().
// Tests draw with AddPath() and hand the layer to the writers together with fSpace.
class OutlineRenderingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        fFont.Init(false, 0);
        // The expected coordinates depend on this em size: 2048 units come out 512 wide, a factor
        // of 0.25.
        fFont.GlobalMetrics()->fUnitsPerEm = 2048;
        // The glyphs a new font starts with have drawings; these three start empty.
        fBase = fFont.Count();
        while (fFont.Count() < fBase + 3) {
            fFont.AddGlyph();
        }
    }
    // aGlyph counts from fBase, not from the font's first glyph, and SetUp() provides for 0, 1 and
    // 2 only. The layer belongs to the font, so repeated calls within a test reach the same
    // drawing.
    TGlyphLayerMaster* Layer(int32_t aGlyph) {
        return fFont.Items(fBase + aGlyph)
            ->Layers()
            ->ForceMaster(fFont.FontMasters()->DefaultMaster(), false);
    }
    // Appends one contour as a further element of the glyph's outline. The order of calls
    // therefore sets the element index that a selection uses.
    void AddPath(int32_t aGlyph, TBezierCurve aKind, const std::vector<Pt>& aPoints) {
        Layer(aGlyph)->Outline()->Elements().AddPath(Make(aKind, aPoints));
    }
    TFontContainer fFont;
    int32_t fBase = 0;
    // Left at its defaults. With the em above, x is placed at x / 4 + 100 and the EPS y at y / 4 -
    // 600.
    TVectorImageSpace fSpace;
};

TEST(OutlineRenderingsNumbers, HundredthsRoundHalvesToEvenWithPointSeparator) {
    // 0.125 is 12.5 hundredths, a tie that goes to the even 12, while 0.375 is 37.5 and goes to
    // 38. -0.004 rounds to zero hundredths and loses its minus sign, and 0.999 carries into the
    // whole part.
    const struct {
        double Value;
        const char* Text;
    } cases[] = {{0.125, "0.12"},   {0.375, "0.38"},  {12.5, "12.50"},     {356, "356.00"},
                 {-600, "-600.00"}, {-0.004, "0.00"}, {-3.14159, "-3.14"}, {1e6 + 0.005, "1000000.00"},
                 {0.999, "1.00"}};
    for (const auto& c : cases) {
        std::string text;
        AppendHundredths(text, c.Value);
        EXPECT_EQ(text, c.Text) << c.Value;
    }
    // Either side of 2^51 hundredths, past which the rounding takes the library call; the values that
    // rounding saturates or takes as 0.
    const struct {
        double Value;
        const char* Text;
    } wide[] = {{2e13 + 0.125, "20000000000000.12"},
                {2.5e13 + 0.125, "25000000000000.12"},
                {1e300, "92233720368547758.07"},
                {-1e300, "-92233720368547758.08"},
                {std::nan(""), "0.00"}};
    for (const auto& c : wide) {
        std::string text;
        AppendHundredths(text, c.Value);
        EXPECT_EQ(text, c.Text) << c.Value;
    }
    EXPECT_EQ(RoundHalfEven(2.5), 2);
    EXPECT_EQ(RoundHalfEven(3.5), 4);
    EXPECT_EQ(RoundHalfEven(-2.5), -2);
}

// The clipboard box of the SVG text: what the C library prints for "%.2f" (the tests run in the "C"
// locale) and what the library's fixed notation gives, ties and values a hair from a half included.
TEST(OutlineRenderingsNumbers, TwoDecimalsAsTheCLibraryPrintsThem) {
    // Here the exact binary value decides, not the decimal in the source: 2.675 is stored slightly
    // below the half and prints as 2.67, 0.005 slightly above and prints as 0.01. Unlike
    // AppendHundredths, a small negative keeps its sign, so -0.001 gives -0.00. 10737418.235 sits
    // just under 2^30 hundredths, which is 10737418.24.
    std::vector<double> values = {0.0,
                                  -0.0,
                                  0.125,
                                  0.375,
                                  -0.125,
                                  2.675,
                                  1.005,
                                  -0.001,
                                  0.004999,
                                  0.005,
                                  0.015,
                                  -0.015,
                                  356.0,
                                  -600.0,
                                  1e9,
                                  -1e9,
                                  1e20,
                                  -1e20,
                                  1e300,
                                  5e-324,
                                  -5e-324,
                                  123.456,
                                  99.995,
                                  1073741.82,
                                  10737418.235,
                                  std::numeric_limits<double>::infinity(),
                                  -std::numeric_limits<double>::infinity(),
                                  std::nan("")};
    // The fixed seed makes the sequence the same on each run, so a failing value can be
    // reproduced.
    std::mt19937_64 random(74);
    for (int k = 0; k < 20000; ++k) {
        // Halves of a hundredth, exact where the binary fraction allows, and their neighbours.
        const double half = (static_cast<double>(random() % 2000000) - 1000000.0 + 0.5) / 100.0;
        values.push_back(half);
        values.push_back(std::nextafter(half, 1e300));
        values.push_back(std::nextafter(half, -1e300));
        // Multiples of an eighth are exact in binary, and the odd ones, such as 0.125 or 0.375,
        // are genuine ties at two decimals.
        values.push_back(static_cast<double>(static_cast<int64_t>(random() % 400000) - 200000) / 8.0);
        // Anywhere in a wide range of sizes, past the quick path's 2^30 hundredths too.
        const double scale = std::ldexp(1.0, static_cast<int>(random() % 80) - 40);
        // The top 53 bits divided by 2^53 give a fraction from 0 up to but not including 1;
        // shifted by a half and scaled by 2^-40 to 2^39, it covers both signs and magnitudes up to
        // 2^38.
        values.push_back((static_cast<double>(random() >> 11) / 9007199254740992.0 - 0.5) * scale);
    }
    for (const double value : values) {
        // Fixed notation writes out all the whole digits: 1e300 takes 301 of them plus the point
        // and two decimals, which fits with room to spare.
        char printed[512];
        std::snprintf(printed, sizeof(printed), "%.2f", value);
        char fixed[512];
        const auto end = std::to_chars(fixed, fixed + sizeof(fixed), value, std::chars_format::fixed, 2);
        std::string text;
        AppendTwoDecimals(text, value);
        // C leaves printf a choice of spelling for infinities and NaN, so those are held to the
        // to_chars text alone.
        if (std::isfinite(value)) {
            ASSERT_EQ(text, printed) << value;
        }
        // to_chars writes no terminating zero, so the string has to end at the returned pointer.
        ASSERT_EQ(text, std::string(fixed, end.ptr)) << value;
    }
}

TEST_F(OutlineRenderingsTest, EpsPlacesPointsWithScaleAndOrigin) {
    // With x / 4 + 100 and y / 4 - 600, point (1024, 0) lands on 356, -600 and (2048, 1024) on
    // 612, -344, which are also the corners of the bounding box.
    AddPath(0, TBezierCurve::bcQuadraticTTF, {{1024, 0, true}, {2048, 0, true}, {2048, 1024, true}});
    TMemoryStream stream;
    ASSERT_TRUE(SaveOutlineAsEPSToStream(stream, *Layer(0), true, fSpace));
    const std::vector<std::string> lines = Lines(stream);
    // Stops the test before the fixed indices below could read past the end of a short text.
    ASSERT_GE(lines.size(), 30u);
    EXPECT_EQ(lines[0], "%!PS-Adobe-3.0");
    EXPECT_EQ(lines[1], "%%Creator: Quillmoor");
    EXPECT_EQ(lines[2], "%%Title: Glyph outline");
    // Searching backwards from position 0 can match only at the start, so this tests the prefix.
    // The rest of the line depends on the time of writing and is checked only for its AM or PM
    // ending.
    EXPECT_EQ(lines[3].rfind("%%CreationDate: ", 0), 0u);
    EXPECT_TRUE(lines[3].ends_with(" AM") || lines[3].ends_with(" PM")) << lines[3];
    EXPECT_EQ(lines[5], "%%BoundingBox: 356 -600 612 -344");
    EXPECT_EQ(lines[21], "0 J 0 j 1 w 10 M []0 d");
    const std::vector<std::string> path(lines.begin() + 22, lines.begin() + 27);
    // Made cubic, the contour runs the other way round (the PostScript direction).
    EXPECT_EQ(path, (std::vector<std::string>{"356.00 -600.00 m", "612.00 -344.00 l", "612.00 -600.00 l",
                                              "356.00 -600.00 l", "s"}));
    // Counted from the end, so that the trailer is found whatever the number of path lines.
    EXPECT_EQ(std::vector<std::string>(lines.end() - 5, lines.end()),
              (std::vector<std::string>{"U", "%%PageTrailer", "showpage", "%%Trailer", "%%EOF"}));
}

TEST_F(OutlineRenderingsTest, QuadraticOutlineBecomesCubicSegmentsWrappingToTheStart) {
    // One on-curve point and one quadratic control: the closing curve ends at point 0.
    AddPath(0, TBezierCurve::bcQuadraticTTF, {{0, 0, true}, {1024, 2048, false}, {2048, 0, true}});
    TMemoryStream eps;
    ASSERT_TRUE(SaveOutlineAsEPSToStream(eps, *Layer(0), true, fSpace));
    int curves = 0;
    for (const std::string& line : Lines(eps)) {
        if (line.ends_with(" c")) {
            ++curves;
        }
        // In PostScript-style path operators, v and y are short curve forms that leave out a
        // control point coinciding with an end point. The writer is expected to use the full c
        // form.
        EXPECT_FALSE(line.ends_with(" v") || line.ends_with(" y")) << line;
    }
    EXPECT_EQ(curves, 1);
    TMemoryStream svg;
    ASSERT_TRUE(SaveOutlineAsSVGToStream(svg, *Layer(0), true, fSpace));
    const std::string text(reinterpret_cast<const char*>(svg.Memory()), static_cast<size_t>(svg.Size()));
    EXPECT_NE(text.find(" C "), std::string::npos);
    EXPECT_EQ(text.find(" Q "), std::string::npos);
}

TEST_F(OutlineRenderingsTest, NothingWithoutContoursOrWithoutSelectedElements) {
    // One stream serves all four calls, so the size check at the end proves that none of them left
    // even a header behind. Glyph 2 has no contours; glyph 0 has one, but with the flag false only
    // selected elements count and nothing is selected.
    TMemoryStream stream;
    EXPECT_FALSE(SaveOutlineAsEPSToStream(stream, *Layer(2), true, fSpace));
    EXPECT_FALSE(SaveOutlineAsSVGToStream(stream, *Layer(2), true, fSpace));
    AddPath(0, TBezierCurve::bcQuadraticTTF, {{0, 0, true}, {100, 0, true}, {0, 100, true}});
    EXPECT_FALSE(SaveOutlineAsEPSToStream(stream, *Layer(0), false, fSpace));
    EXPECT_FALSE(SaveOutlineAsSVGToStream(stream, *Layer(0), false, fSpace));
    EXPECT_EQ(stream.Size(), 0);
}

TEST_F(OutlineRenderingsTest, ContourCopyWritesOnlyTheSelectedElements) {
    AddPath(0, TBezierCurve::bcQuadraticTTF, {{0, 0, true}, {100, 0, true}, {0, 100, true}});
    AddPath(0, TBezierCurve::bcQuadraticTTF, {{1024, 0, true}, {2048, 0, true}, {2048, 1024, true}});
    // Index 1 is the second path added. The first would start at 100.00 -600.00 and widen the box,
    // so the expected box and first point show that it is absent from both.
    Layer(0)->Selection()->AddElementSelection(1);
    TMemoryStream stream;
    ASSERT_TRUE(SaveOutlineAsEPSToStream(stream, *Layer(0), false, fSpace));
    const std::vector<std::string> lines = Lines(stream);
    EXPECT_EQ(lines[5], "%%BoundingBox: 356 -600 612 -344");
    EXPECT_EQ(lines[22], "356.00 -600.00 m");
    // Each contour closes with its own s line, so one such line means one contour was written.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), std::string("s")), 1);
}

TEST_F(OutlineRenderingsTest, SvgMirrorsMovesToZeroAndFillsByDirection) {
    // An outer square and a hole drawn the other way round.
    AddPath(0, TBezierCurve::bcQuadraticTTF,
            {{0, 0, true}, {0, 2048, true}, {2048, 2048, true}, {2048, 0, true}});
    AddPath(0, TBezierCurve::bcQuadraticTTF,
            {{512, 512, true}, {1536, 512, true}, {1536, 1536, true}, {512, 1536, true}});
    TMemoryStream stream;
    ASSERT_TRUE(SaveOutlineAsSVGToStream(stream, *Layer(0), true, fSpace));
    const std::vector<std::string> lines = Lines(stream);
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[0], "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>");
    EXPECT_NE(lines[2].find(" width=\"512\" height=\"512\""), std::string::npos) << lines[2];
    EXPECT_NE(lines[2].find("xmlns=\"http://www.w3.org/2000/svg\""), std::string::npos);
    // x 100 .. 612; y = (0 + 2048) + 600 - y / 4, the sum of the unscaled bounds mirroring.
    EXPECT_EQ(lines[3], "<inkscape:clipboard min=\"100.00,2136.00\" max=\"612.00,2648.00\" />");
    EXPECT_EQ(lines[4].rfind("<path id=\"path0\" fill=\"#", 0), 0u) << lines[4];
    EXPECT_EQ(lines[5].rfind("<path id=\"path1\" fill=\"#", 0), 0u) << lines[5];
    // Exactly one of the two paths must be black. The test leaves open which one, as well as the
    // other's colour.
    const bool firstBlack = lines[4].find("#000000") != std::string::npos;
    EXPECT_NE(firstBlack, lines[5].find("#000000") != std::string::npos) << "outer and hole differ";
    // The path data starts from x 0, whereas the clipboard element keeps the placed position, x
    // from 100.
    EXPECT_NE(lines[4].find("d=\"M 0.00,"), std::string::npos) << lines[4];
    EXPECT_TRUE(lines[4].ends_with(" z\" />")) << lines[4];
    EXPECT_EQ(lines[6], "</svg>");
}

// Coordinates far beyond any drawing (a damaged font's): the clipboard box holds every digit of them.
TEST_F(OutlineRenderingsTest, SvgClipboardBoxOfAHugeOutlineKeepsEveryDigit) {
    AddPath(0, TBezierCurve::bcCubicCFF,
            {{0, 0, true}, {0, 1e70, true}, {1e70, 1e70, true}, {1e70, 0, true}});
    TMemoryStream stream;
    ASSERT_TRUE(SaveOutlineAsSVGToStream(stream, *Layer(0), true, fSpace));
    const std::vector<std::string> lines = Lines(stream);
    ASSERT_GE(lines.size(), 4u);
    // x 100 .. 100 + 1e70 / 4; y from (0 + 1e70) + 600 - 1e70 / 4.
    const double s = 0.25;
    // At this size the 600 is lost in double precision and the sum is 1e70 again. The expected
    // values are still computed in the order of the formula, because the comparison covers all the
    // digits, including those that come from rounding.
    const double mirror = 1e70 + 600;
    char expected[2048];
    std::snprintf(expected, sizeof(expected), "<inkscape:clipboard min=\"%.2f,%.2f\" max=\"%.2f,%.2f\" />",
                  100.0, mirror - s * 1e70, s * 1e70 + 100, mirror - s * 0);
    EXPECT_EQ(lines[3], expected);
}

TEST(OutlineRenderingsPaths, SvgPathDataOfOneContour) {
    const auto contour =
        Make(TBezierCurve::bcCubicCFF,
             {{0, 0, true}, {10, 0, false}, {20, 10, false}, {20, 20, true}, {0.125, 20, true}});
    // Both functions scale the points but neither move nor mirror them. Point 4 is a tie at scale
    // 1, so 0.125 gives 0.12; at scale 2 below it becomes 0.25 exactly.
    EXPECT_EQ(ContourToSVGPathData(*contour, 1.0),
              "d=\"M 0.00,0.00 C 10.00,0.00 20.00,10.00 20.00,20.00 L 0.12,20.00 z\"");
    std::string lines;
    // The EPS form draws an explicit line back to point 0 before s, where the SVG form relies on z
    // alone.
    AddContourToEPS(lines, *contour, 2.0);
    EXPECT_EQ(lines,
              "0.00 0.00 m\r\n20.00 0.00 40.00 20.00 40.00 40.00 c\r\n0.25 40.00 l\r\n0.00 0.00 l\r\ns\r\n");
    // The last off-curve pair's curve ends at point 0.
    const auto wrapping =
        Make(TBezierCurve::bcCubicCFF, {{0, 0, true}, {10, 0, true}, {10, 10, false}, {0, 10, false}});
    lines.clear();
    // The curve already ends at point 0, yet the EPS text still carries the closing line, here of
    // zero length. The text is appended, hence the clear() before each call.
    AddContourToEPS(lines, *wrapping, 1.0);
    EXPECT_EQ(lines,
              "0.00 0.00 m\r\n10.00 0.00 l\r\n10.00 10.00 0.00 10.00 0.00 0.00 c\r\n0.00 0.00 l\r\ns\r\n");
    EXPECT_EQ(ContourToSVGPathData(*wrapping, 1.0),
              "d=\"M 0.00,0.00 L 10.00,0.00 C 10.00,10.00 0.00,10.00 0.00,0.00 z\"");
    // A contour without points has no start to move to, so nothing is appended, not even the
    // closing s.
    TContour empty(TBezierCurve::bcCubicCFF);
    lines.clear();
    AddContourToEPS(lines, empty, 1.0);
    EXPECT_TRUE(lines.empty());
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
