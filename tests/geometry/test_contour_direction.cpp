// Contour direction: the signed area and the direction judged by fontTools' AreaPen on a table of
// quadratic and cubic contours (cusps included), the usual direction of each kind, the sure direction
// of a self-intersecting contour, and stored directions.

#include "geometry/contour_direction.h"

#include "geometry/outline_contours.h"
#include "support/python_oracle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

using namespace qm;

namespace QM_UNITY_ID {
namespace {

// Checks the direction functions of a contour against an independent oracle and hand-made shapes.
// One table of point lists feeds both the TContour builder and the text line for Python, so both
// sides judge the same outline, forwards and backwards. A clockwise contour has negative area, and
// reversing the point order flips the sign, so one shape yields two expectations. Further tests
// cover the usual direction per curve kind, self-crossing and degenerate input, the stored
// direction, and repeated calls on changing outlines.
struct DirPt {
    double X;
    double Y;
    bool On;
};

struct DirCase {
    const char* Name;
    TBezierCurve Kind;
    std::vector<DirPt> Points;
};

// Reversed walks the list from its last point to its first, so the contour also starts at the old
// last point. The shape and the on-curve flags stay; the sense of travel changes.
std::unique_ptr<TContour> DirMake(TBezierCurve kind, const std::vector<DirPt>& pts, bool reversed = false) {
    auto c = std::make_unique<TContour>(kind);
    for (std::size_t k = 0; k < pts.size(); ++k) {
        const DirPt& p = reversed ? pts[pts.size() - 1 - k] : pts[k];
        c->AddNewPointDouble(p.X, p.Y, p.On);
    }
    return c;
}

// Flattens the points to x, y, flag triples with 1 for on-curve, so (0, 50, false) becomes 0, 50,
// 0. The index arithmetic must match DirMake, or the oracle would measure another contour than the
// one built.
std::string DirOracleLine(const DirCase& c, bool reversed) {
    std::vector<double> values;
    for (std::size_t k = 0; k < c.Points.size(); ++k) {
        const DirPt& p = reversed ? c.Points[c.Points.size() - 1 - k] : c.Points[k];
        values.insert(values.end(), {p.X, p.Y, p.On ? 1.0 : 0.0});
    }
    return qm::testing::OracleLine(c.Kind == TBezierCurve::bcQuadraticTTF ? "q" : "c", values);
}

const std::vector<DirCase>& DirCases() {
    // Built on the first call and then shared by reference. The names are part of the data: a test
    // below skips shapes with "cusp" in theirs.
    static const std::vector<DirCase> cases = {
        {"square",
         TBezierCurve::bcQuadraticTTF,
         {{0, 0, true}, {0, 100, true}, {100, 100, true}, {100, 0, true}}},
        {"triangle", TBezierCurve::bcCubicCFF, {{0, 0, true}, {50, 80, true}, {100, 0, true}}},
        {"quadratic circle of control points",
         TBezierCurve::bcQuadraticTTF,
         {{0, 50, false}, {50, 50, false}, {50, 0, false}, {0, 0, false}}},
        {"quadratic drop",
         TBezierCurve::bcQuadraticTTF,
         {{0, 0, true}, {-40, 60, false}, {0, 100, false}, {40, 60, false}}},
        {"cubic circle",
         TBezierCurve::bcCubicCFF,
         {{0, 50, true},
          {0, 77.6, false},
          {22.4, 100, false},
          {50, 100, true},
          {77.6, 100, false},
          {100, 77.6, false},
          {100, 50, true},
          {100, 22.4, false},
          {77.6, 0, false},
          {50, 0, true},
          {22.4, 0, false},
          {0, 22.4, false}}},
        // The cubic's derivative vanishes at t = 0.5 (P2 + P3 = P0 + P1).
        {"cubic cusp",
         TBezierCurve::bcCubicCFF,
         {{0, 0, true}, {150, 100, false}, {50, 100, false}, {100, 0, true}}},
        // Two quadratic pieces meet at (100, 100) with opposite tangents.
        {"quadratic cusp",
         TBezierCurve::bcQuadraticTTF,
         {{0, 0, true}, {100, 0, false}, {100, 100, true}, {100, 40, false}}},
        {"cubic starting off-curve",
         TBezierCurve::bcCubicCFF,
         {{100, 60, false}, {60, 100, false}, {0, 100, true}, {0, 0, true}, {100, 0, true}}},
    };
    return cases;
}

TEST(ContourDirectionTest, AreaAndDirectionFollowAreaPen) {
    std::vector<std::string> lines;
    for (const DirCase& c : DirCases()) {
        lines.push_back(DirOracleLine(c, false));
        lines.push_back(DirOracleLine(c, true));
    }
    const std::vector<std::string> out = qm::testing::RunPythonOracle(qm::testing::kContourAreaOracle, lines);
    ASSERT_EQ(out.size(), lines.size());
    for (std::size_t k = 0; k < lines.size(); ++k) {
        // Each case wrote two lines, forward then reversed: k = 5 belongs to case 2 and, being
        // odd, to its reversed form.
        const DirCase& c = DirCases()[k / 2];
        const bool reversed = k % 2 == 1;
        SCOPED_TRACE(std::string(c.Name) + (reversed ? " reversed" : ""));
        const double expected = std::stod(out[k]);
        // An area near zero would leave the sign to rounding and shrink the relative tolerance
        // below to almost nothing.
        ASSERT_GT(std::abs(expected), 1.0);
        const auto contour = DirMake(c.Kind, c.Points, reversed);
        // The tolerance scales with the area: the square gives -10000, so 1e-5 is allowed.
        EXPECT_NEAR(CalcContourArea(*contour), expected, 1e-9 * std::abs(expected));
        const TContourDirection want =
            expected < 0 ? TContourDirection::cdClockwise : TContourDirection::cdCounterClockwise;
        EXPECT_EQ(ContourDirection(*contour), want);
    }
}

TEST(ContourDirectionTest, TryGetFollowsTheTurnOfSimpleContours) {
    for (const DirCase& c : DirCases()) {
        // At a cusp the tangent flips by half a turn, which is neither left nor right, so the turn
        // of the outline does not settle these cases.
        if (std::string(c.Name).find("cusp") != std::string::npos) {
            continue;
        }
        SCOPED_TRACE(c.Name);
        const auto contour = DirMake(c.Kind, c.Points);
        const auto reversed = DirMake(c.Kind, c.Points, true);
        const TContourDirection d = TryGetContourDirection(*contour);
        EXPECT_EQ(d, CalcContourArea(*contour) < 0 ? TContourDirection::cdClockwise
                                                   : TContourDirection::cdCounterClockwise);
        EXPECT_NE(TryGetContourDirection(*reversed), d);
    }
}

TEST(ContourDirectionTest, CommonDirectionDependsOnTheKind) {
    // This order is the usual one for quadratic contours and the unusual one for cubic contours,
    // so each kind must answer true for exactly one of the two orders.
    const std::vector<DirPt> clockwise = {{0, 0, true}, {0, 100, true}, {100, 100, true}, {100, 0, true}};
    EXPECT_FALSE(CommonDirection(*DirMake(TBezierCurve::bcCubicCFF, clockwise)));
    EXPECT_TRUE(CommonDirection(*DirMake(TBezierCurve::bcCubicCFF, clockwise, true)));
    EXPECT_TRUE(CommonDirection(*DirMake(TBezierCurve::bcQuadraticTTF, clockwise)));
    EXPECT_FALSE(CommonDirection(*DirMake(TBezierCurve::bcQuadraticTTF, clockwise, true)));
}

TEST(ContourDirectionTest, SureDirectionNeedsOneSimpleLoop) {
    const std::vector<DirPt> square = {{0, 0, true}, {0, 100, true}, {100, 100, true}, {100, 0, true}};
    EXPECT_EQ(ContourDirectionSure(*DirMake(TBezierCurve::bcQuadraticTTF, square)),
              TContourDirection::cdClockwise);
    EXPECT_EQ(ContourDirectionSure(*DirMake(TBezierCurve::bcCubicCFF, square, true)),
              TContourDirection::cdCounterClockwise);
    // The path crosses itself at (50, 50) and the two lobes run in opposite senses, so their areas
    // cancel to 0 and neither direction fits the whole.
    const std::vector<DirPt> figureEight = {{0, 0, true}, {100, 100, true}, {100, 0, true}, {0, 100, true}};
    EXPECT_EQ(ContourDirectionSure(*DirMake(TBezierCurve::bcQuadraticTTF, figureEight)),
              TContourDirection::cdNotCalculated);
    // A flat zigzag turns by nothing.
    const std::vector<DirPt> flat = {{0, 0, true}, {100, 0, true}, {200, 0, true}};
    EXPECT_EQ(ContourDirectionSure(*DirMake(TBezierCurve::bcQuadraticTTF, flat)),
              TContourDirection::cdNotCalculated);
}

TEST(ContourDirectionTest, UpdateDirectionStoresTheDirection) {
    const std::vector<DirPt> square = {{0, 0, true}, {0, 100, true}, {100, 100, true}, {100, 0, true}};
    auto contour = DirMake(TBezierCurve::bcQuadraticTTF, square, true);
    // The stored value starts as the opposite of this reversed square's true direction, so the
    // check after the update passes only if it was rewritten.
    ASSERT_EQ(contour->ContourDirectionTmp(), TContourDirection::cdClockwise);
    UpdateDirection(*contour);
    EXPECT_EQ(contour->ContourDirectionTmp(), TContourDirection::cdCounterClockwise);
}

TEST(ContourDirectionTest, DegenerateAndNonFiniteContoursHaveNoDirection) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Comparisons with NaN are false, so a plain test for area < 0 would call this contour
    // counter-clockwise; it must report no direction instead.
    auto broken = DirMake(TBezierCurve::bcQuadraticTTF, {{0, 0, true}, {nan, 100, true}, {100, 0, true}});
    EXPECT_EQ(ContourDirection(*broken), TContourDirection::cdUnknown);
    EXPECT_EQ(ContourDirectionSure(*broken), TContourDirection::cdNotCalculated);
    auto line = DirMake(TBezierCurve::bcCubicCFF, {{0, 0, true}, {100, 0, true}});
    EXPECT_EQ(ContourDirection(*line), TContourDirection::cdUnknown);
    EXPECT_EQ(CalcContourArea(TContour(TBezierCurve::bcCubicCFF)), 0);
}

} // namespace

TEST(ContourDirectionTest, RepeatedQuestionsFollowEditsOfTheOutline) {
    // The apex of a triangle moved across its base turns the outline the other way: the same object
    // asked again must see the edit, and see it undone.
    auto triangle = DirMake(TBezierCurve::bcQuadraticTTF, {{0, 0, true}, {50, 80, true}, {100, 0, true}});
    EXPECT_EQ(ContourDirection(*triangle), TContourDirection::cdClockwise);
    // The point is changed directly, without a call on the contour, and the area goes from -4000
    // to 4000. An answer remembered for the object alone would be stale here.
    triangle->Items(1)->Coordinate.Y = -80;
    EXPECT_EQ(ContourDirection(*triangle), TContourDirection::cdCounterClockwise);
    triangle->Items(1)->Coordinate.Y = 80;
    EXPECT_EQ(ContourDirection(*triangle), TContourDirection::cdClockwise);
    // Many outlines asked in turn, each twice and in the same order, more than a short memory holds.
    for (int round = 0; round < 2; ++round) {
        for (int k = 0; k < 80; ++k) {
            SCOPED_TRACE(k);
            // Every third outline is reversed, so the expected answer keeps changing. Each contour
            // is freed at the end of its pass and a later one may get the same address, so an
            // address does not identify an outline.
            const bool clockwise = k % 3 != 0;
            const double x = k;
            const auto c = DirMake(TBezierCurve::bcQuadraticTTF,
                                   {{0, 0, true}, {x, 100, true}, {100 + x, 0, true}}, !clockwise);
            EXPECT_EQ(ContourDirection(*c),
                      clockwise ? TContourDirection::cdClockwise : TContourDirection::cdCounterClockwise);
        }
    }
}

} // namespace QM_UNITY_ID
