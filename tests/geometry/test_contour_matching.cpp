// Contour comparison: node and angle compatibility, equality up to start and direction, and the scored
// match of start point and direction.

#include "geometry/contour_matching.h"

#include "geometry/outline_contours.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace qm;

namespace QM_UNITY_ID {
namespace {

// Builds small contours from point lists and checks how two of them are compared. MtMake turns a
// list into a heap-allocated contour, and MtCycle gives the same outline another start or
// direction, so the expected pairing is known beforehand. The comparisons then answer at three
// levels: plain yes or no compatibility, equality after rounding, and a scored match with a start
// index and a direction. A score of 0 is a perfect fit, and larger scores are worse.
struct MtPt {
    double X;
    double Y;
    bool On = true;
};

// The kind defaults to quadratic, so only tests about differing curve kinds name one.
std::unique_ptr<TContour> MtMake(const std::vector<MtPt>& pts,
                                 TBezierCurve kind = TBezierCurve::bcQuadraticTTF) {
    auto c = std::make_unique<TContour>(kind);
    for (const MtPt& p : pts) {
        c->AddNewPointDouble(p.X, p.Y, p.On);
    }
    return c;
}

// pts started at position aStart, read forwards or backwards.
std::vector<MtPt> MtCycle(const std::vector<MtPt>& pts, int aStart, bool aReversed) {
    // The double modulo keeps negative positions in range: with 4 points, start 1 read backwards
    // visits 1, 0, -1, -2, which become 1, 0, 3, 2. An empty list never reaches the modulo.
    const int n = static_cast<int>(pts.size());
    std::vector<MtPt> r;
    for (int i = 0; i < n; ++i) {
        const int k = aReversed ? aStart - i : aStart + i;
        r.push_back(pts[static_cast<std::size_t>(((k % n) + n) % n)]);
    }
    return r;
}

// A clockwise square (y up).
const std::vector<MtPt> kMtSquare = {{0, 0}, {0, 100}, {100, 100}, {100, 0}};

} // namespace

TEST(ContourMatchingTest, CompareExFindsStartAndDirection) {
    struct Case {
        const char* Name;
        std::vector<MtPt> Other;
        bool SameDirection;
        // Index in the second contour of the point that pairs with point 0 of the first. Reversed
        // from its second point, the square reads 1, 0, 3, 2, so its old point 0 is found at index
        // 1.
        int32_t StartIndex;
    };
    const std::vector<Case> cases = {
        {"itself", kMtSquare, true, 0},
        {"started at its third point", MtCycle(kMtSquare, 2, false), true, 2},
        // The sure directions differ, so the reverse match wins.
        {"reversed", MtCycle(kMtSquare, 0, true), false, 0},
        {"reversed, started at its second point", MtCycle(kMtSquare, 1, true), false, 1},
    };
    const auto square = MtMake(kMtSquare);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const TComparedContours r = CompareEx(*square, *MtMake(c.Other));
        EXPECT_TRUE(r.Valid);
        EXPECT_EQ(r.SameDirection, c.SameDirection);
        EXPECT_EQ(r.StartIndex, c.StartIndex);
        EXPECT_NEAR(r.Score, 0.0, 1e-9);
    }
}

TEST(ContourMatchingTest, CompareExKeepsForwardWhenBothRunTheSameWay) {
    // Both clockwise; the best reverse pairing scores about 480 against about 493 forwards.
    const auto square = MtMake(kMtSquare);
    // Doubled signed area is 1600 + 6000 - 3000 - 5600 = -1000, so this shape is clockwise like
    // the square. By score alone the reverse pairing would win, which shows that agreeing
    // directions outweigh the lower score.
    const auto other = MtMake({{80, 0}, {80, 20}, {100, 100}, {100, 70}});
    const TComparedContours r = CompareEx(*square, *other);
    EXPECT_TRUE(r.Valid);
    EXPECT_TRUE(r.SameDirection);
    EXPECT_GT(r.Score, 480.0);
}

TEST(ContourMatchingTest, CompareExInvalidCases) {
    const auto square = MtMake(kMtSquare);
    // Only 1 unit wide.
    EXPECT_FALSE(CompareEx(*square, *MtMake({{0, 0}, {0, 100}, {1, 100}, {1, 0}})).Valid);
    // Differing point counts leave no one-to-one pairing, and two empty contours do not count as a
    // match either.
    EXPECT_FALSE(CompareEx(*square, *MtMake({{0, 0}, {0, 100}, {100, 100}})).Valid);
    EXPECT_FALSE(CompareEx(*MtMake({}), *MtMake({})).Valid);
    // No start gives the same on-curve pattern.
    EXPECT_FALSE(
        CompareEx(*square, *MtMake({{0, 0}, {0, 100, false}, {100, 100, false}, {100, 0, false}})).Valid);
    // Fewer than 3 distinct points: only the plain pairing is tried.
    const auto doubled = MtMake({{0, 0}, {0, 0}, {100, 100}, {100, 100}});
    const TComparedContours r = CompareEx(*doubled, *MtMake(MtCycle(kMtSquare, 0, false)));
    EXPECT_TRUE(r.Valid);
    EXPECT_TRUE(r.SameDirection);
    EXPECT_EQ(r.StartIndex, 0);
}

TEST(ContourMatchingTest, EqualsUpToStartAndDirectionOnRoundedPoints) {
    const std::vector<MtPt> shape = {{0, 0}, {0, 100}, {50, 150, false}, {100, 100}, {100, 0}};
    const auto a = MtMake(shape);
    EXPECT_TRUE(Equals(*a, *MtMake(MtCycle(shape, 2, true))));
    EXPECT_TRUE(Equals(*a, *MtMake(MtCycle(shape, 3, false))));

    std::vector<MtPt> moved = MtCycle(shape, 2, true);
    // Position 1 of the cycle 2, 1, 0, 4, 3 is the corner (0, 100). Its X of 0.4 still rounds to
    // 0; the next step makes it 0.6, which rounds to 1 and breaks equality.
    moved[1].X += 0.4;
    EXPECT_TRUE(Equals(*a, *MtMake(moved)));
    moved[1].X += 0.2;
    EXPECT_FALSE(Equals(*a, *MtMake(moved)));

    std::vector<MtPt> flipped = shape;
    flipped[2].On = true;
    EXPECT_FALSE(Equals(*a, *MtMake(flipped)));
    EXPECT_FALSE(Equals(*a, *MtMake(shape, TBezierCurve::bcCubicCFF)));
    EXPECT_FALSE(Equals(*MtMake({}), *MtMake({})));
}

TEST(ContourMatchingTest, CompatibleAnglesAllowsFewerThanOneTurnedEdgeInSix) {
    // The doubled corner makes edge 3 degenerate in the first contour, so moving point 2 of the second
    // turns only edge 2, by 90 degrees.
    std::vector<MtPt> a = {{0, 0}, {0, 100}, {100, 100}, {100, 100}, {100, 0}, {50, 0}};
    std::vector<MtPt> b = a;
    b[2] = {0, 200};
    EXPECT_FALSE(CompatibleAngles(*MtMake(a), *MtMake(b)));
    // Adds x = 45, 40, 35, 30, 25 and 20 along the bottom edge to both contours, which turns
    // nothing. One turned edge in 6 was refused; one in 12 is accepted.
    for (double x = 45; x >= 20; x -= 5) {
        a.push_back({x, 0});
        b.push_back({x, 0});
    }
    ASSERT_EQ(a.size(), 12u);
    EXPECT_TRUE(CompatibleAngles(*MtMake(a), *MtMake(b)));
    EXPECT_FALSE(CompatibleAngles(*MtMake(a), *MtMake(kMtSquare)));
}

TEST(ContourMatchingTest, CompatibleNodesAndFlavour) {
    const auto a = MtMake({{0, 0}, {0, 100, false}, {100, 100}});
    // Coordinates play no part here: only the number of points and the on/off pattern must agree.
    EXPECT_TRUE(CompatibleNodes(*a, *MtMake({{5, 5}, {9, 9, false}, {1, 1}})));
    EXPECT_FALSE(CompatibleNodes(*a, *MtMake({{5, 5}, {9, 9}, {1, 1}})));
    EXPECT_FALSE(CompatibleNodes(*a, *MtMake({{5, 5}, {9, 9, false}})));
    EXPECT_TRUE(CompatibleFlavour(*a, *MtMake({})));
    EXPECT_FALSE(CompatibleFlavour(*a, *MtMake({}, TBezierCurve::bcCubicCFF)));
}

TEST(ContourMatchingTest, ScoreContourMatch) {
    const auto a = MtMake(kMtSquare);
    std::vector<MtPt> shifted = MtCycle(kMtSquare, 1, true);
    for (MtPt& p : shifted) {
        p.X += 10;
    }
    const auto b = MtMake(shifted);
    TComparedContours m;
    m.Init();
    m.SameDirection = false;
    m.StartIndex = 1;
    // Point (0, 0) pairs with (10, 0) at index 1. Measured from the two centres both are (-50,
    // -50), so the shift vanishes; without centres the four pairs are 10 apart each, giving 40.
    EXPECT_NEAR(ScoreContourMatch(m, *a, *b, {50, 50}, {60, 50}), 0.0, 1e-9);
    EXPECT_NEAR(ScoreContourMatch(m, *a, *b, {0, 0}, {0, 0}), 40.0, 1e-9);
    // -1 marks contours that cannot be scored, here 4 points against 5 and then two empty ones. A
    // sum of distances cannot be negative, so the value is unambiguous.
    EXPECT_EQ(ScoreContourMatch(m, *a, *MtMake({{0, 0}, {0, 1}, {1, 1}, {1, 0}, {2, 2}}), {}, {}), -1.0);
    EXPECT_EQ(ScoreContourMatch(m, *MtMake({}), *MtMake({}), {}, {}), -1.0);
}

} // namespace QM_UNITY_ID
