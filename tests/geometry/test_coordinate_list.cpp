// The plain coordinate list: bitwise and tolerant membership, the 0.1 filter of AddCoordinateSpecial,
// extreme points, perimeter and resampling by length.

#include "geometry/coordinate_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace qm;

namespace QM_UNITY_ID {
namespace {

// Returns a vector copy, so one EXPECT_EQ checks the count and order of the points as well as
// their coordinates.
std::vector<TCoordinatePoint> Pts(const TCoordinateList& l) {
    return l.Vector();
}

} // namespace

TEST(CoordinateList, UniqueComparesBitsHasEqualIsTolerant) {
    TCoordinateList l;
    l.Add({-0.0, 0});
    l.AddCoordinateUnique({0, 0}); // 0.0 and -0.0 differ in their bits
    EXPECT_EQ(l.Count(), 2);
    // Index 0 holds -0.0 and index 1 holds 0.0, so each of these two calls finds its bitwise twin
    // and adds nothing.
    l.AddCoordinateUnique({0, 0});
    l.AddCoordinateUnique({-0.0, 0});
    EXPECT_EQ(l.Count(), 2);
    // The search passes over -0.0 at index 0, which shows that it is bitwise too.
    EXPECT_EQ(l.IndexOf({0, 0}), 1);
    EXPECT_EQ(l.Remove({0, 0}), 1);
    EXPECT_EQ(l.Count(), 1);
    // Only -0.0 is left by now, yet 0.0 is found, because this test is tolerant.
    EXPECT_TRUE(l.HasEqual({0, 0}));
    EXPECT_TRUE(l.HasEqual({1e-7, -1e-7}));
    EXPECT_FALSE(l.HasEqual({2e-7, 0}));
}

TEST(CoordinateList, AddCoordinateSpecialComparesTheLastPointOnly) {
    // The gap is judged per axis: (10.1, 9.9) is about 0.14 away from (10, 10) in a straight line
    // but is still too close. In the third case an equal point stands earlier in the list and does
    // not block the new one.
    struct Case {
        std::vector<TCoordinatePoint> before;
        bool appended;
    } cases[] = {{{{10.1, 9.9}}, false},
                 {{{10.11, 10}}, true},
                 {{{10, 10}, {50, 50}}, true},
                 {{{9.95, 10.05}}, false},
                 {{}, true}};
    for (const Case& k : cases) {
        TCoordinateList l;
        for (const auto& p : k.before) {
            l.Add(p);
        }
        l.AddCoordinateSpecial({10, 10});
        EXPECT_EQ(l.Count(), static_cast<int32_t>(k.before.size()) + (k.appended ? 1 : 0));
    }
}

TEST(CoordinateList, RemoveLastIfEqualToFirst) {
    // The last point is 0.1 off the first on both axes and is removed. That leaves (5, 5) last, so
    // the second call changes nothing.
    TCoordinateList l{{0, 0}, {5, 5}, {0.1, -0.1}};
    l.RemoveLastIfEqualToFirst();
    EXPECT_EQ(l.Count(), 2);
    l.RemoveLastIfEqualToFirst();
    EXPECT_EQ(l.Count(), 2);
    // A lone point is both first and last and must survive.
    TCoordinateList one{{0, 0}};
    one.RemoveLastIfEqualToFirst();
    EXPECT_EQ(one.Count(), 1);
}

TEST(CoordinateList, ExtremePoints) {
    TCoordinateList top{{0, 5}, {3, 9}, {1, 9}};
    EXPECT_EQ(top.PointMostTop(), (TCoordinatePoint{3, 9}));
    TCoordinateList center{{4, 0}, {0, 2}, {0, 0}};
    // The points (0, 0) and (0, 2) share the smallest X, and the result is their midpoint. The
    // call also reorders the list by X, then Y, as the next check shows.
    EXPECT_EQ(center.PointCenterLeft(), (TCoordinatePoint{0, 1}));
    EXPECT_EQ(Pts(center), (std::vector<TCoordinatePoint>{{0, 0}, {0, 2}, {4, 0}}));

    TCoordinateList l{{3, 1}, {-2, 7}, {-2, -4}, {8, 0}, {8, -1}};
    // Ties on X: the left extreme takes the lower Y, the right extreme the higher one.
    EXPECT_EQ(l.PointMostLeft(), (TCoordinatePoint{-2, -4}));
    EXPECT_EQ(l.PointMostRight(), (TCoordinatePoint{8, 0}));
    l.SortVertical();
    EXPECT_EQ(Pts(l), (std::vector<TCoordinatePoint>{{-2, -4}, {8, -1}, {8, 0}, {3, 1}, {-2, 7}}));

    TCoordinateList empty;
    EXPECT_EQ(empty.PointMostLeft(), TCoordinatePoint{});
    EXPECT_EQ(empty.PointMostRight(), TCoordinatePoint{});
    EXPECT_EQ(empty.PointMostTop(), TCoordinatePoint{});
    EXPECT_EQ(empty.PointCenterLeft(), TCoordinatePoint{});
    TCoordinateList single{{6, 6}};
    EXPECT_EQ(single.PointCenterLeft(), (TCoordinatePoint{6, 6}));
}

TEST(CoordinateList, PointLengthIsTheClosedPerimeter) {
    EXPECT_DOUBLE_EQ((TCoordinateList{{0, 0}, {1, 0}, {1, 1}, {0, 1}}).PointLength(), 4);
    // Two points count the edge there and back: 5 + 5.
    EXPECT_DOUBLE_EQ((TCoordinateList{{0, 0}, {3, 4}}).PointLength(), 10);
    EXPECT_EQ((TCoordinateList{{5, 5}}).PointLength(), 0);
    EXPECT_EQ(TCoordinateList().PointLength(), 0);
}

TEST(CoordinateList, AddPointsByLength) {
    const TCoordinateList square{{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    TCoordinateList out;
    // A count of 4 yields five points, since the start is appended again to close the walk.
    square.AddPointsByLength(out, 4);
    EXPECT_EQ(Pts(out), (std::vector<TCoordinatePoint>{{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}}));
    TCoordinateList none;
    square.AddPointsByLength(none, 0);
    square.AddPointsByLength(none, -3);
    TCoordinateList().AddPointsByLength(none, 5);
    EXPECT_EQ(none.Count(), 0);

    // A repeated point (an edge of length 0) is stepped over; the points fall every 5 units.
    const TCoordinateList box{{0, 0}, {10, 0}, {10, 0}, {10, 10}, {0, 10}};
    TCoordinateList sampled;
    box.AddPointsByLength(sampled, 8);
    const std::vector<TCoordinatePoint> expected{{0, 0},  {5, 0},  {10, 0}, {10, 5}, {10, 10},
                                                 {5, 10}, {0, 10}, {0, 5},  {0, 0}};
    ASSERT_EQ(sampled.Count(), static_cast<int32_t>(expected.size()));
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(sampled[static_cast<int32_t>(i)].X, expected[i].X, 1e-9) << i;
        EXPECT_NEAR(sampled[static_cast<int32_t>(i)].Y, expected[i].Y, 1e-9) << i;
    }

    // Closer than 0.1 to the point appended before: dropped.
    TCoordinateList dense;
    // The closed perimeter is 2, out and back, hence 2 / 40 = 0.05.
    const TCoordinateList line{{0, 0}, {1, 0}};
    line.AddPointsByLength(dense, 40); // step 0.05
    EXPECT_GT(dense.Count(), 10);
    for (int32_t i = 1; i < dense.Count(); ++i) {
        // The larger axis gap is measured because the filter compares X and Y separately.
        EXPECT_GT(std::max(std::abs(dense[i].X - dense[i - 1].X), std::abs(dense[i].Y - dense[i - 1].Y)),
                  0.1);
    }
}

} // namespace QM_UNITY_ID
