// Contour keys: which changes of a contour make its key differ under each choice of fields, the ring
// cache's replacement of its oldest answer, the numbering of keys by contents, and the point box.

#include "geometry/contour_keys.h"

#include "geometry/outline_contours.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

using namespace qm;

namespace QM_UNITY_ID {
namespace {

std::unique_ptr<TContour> KeyContour(TBezierCurve aKind = TBezierCurve::bcQuadraticTTF) {
    auto c = std::make_unique<TContour>(aKind);
    c->AddNewPointDouble(0, 0, true);
    c->AddNewPointDouble(0, 100, true);
    c->AddNewPointDouble(50, 150, false);
    c->AddNewPointDouble(100, 0, true);
    return c;
}

template <unsigned aFields> bool KeySame(const TContour& a, const TContour& b) {
    TContourKey<aFields> key;
    key.Assign(a, TContourKey<aFields>::HashOf(a));
    return key.Matches(b, TContourKey<aFields>::HashOf(b));
}

} // namespace

TEST(ContourKeysTest, WhatMakesKeysDiffer) {
    struct Case {
        const char* Name;
        std::function<void(std::unique_ptr<TContour>&)> Change;
        bool SamePlain;    // kind, coordinates and on-curve only
        bool SameClosed;   // with the closing
        bool SameFlags;    // with the flags
        bool SameVirtual;  // with the virtual state
        bool SameRealOnly; // virtual points left out
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<Case> cases = {
        {"nothing", [](std::unique_ptr<TContour>&) {}, true, true, true, true, true},
        {"x one ulp",
         [](std::unique_ptr<TContour>& c) { c->Items(1)->Coordinate.X = std::nextafter(0.0, 1.0); }, false,
         false, false, false, false},
        {"y minus zero", [](std::unique_ptr<TContour>& c) { c->Items(0)->Coordinate.Y = -0.0; }, false, false,
         false, false, false},
        {"on-curve", [](std::unique_ptr<TContour>& c) { c->Items(2)->OnCurve = true; }, false, false, false,
         false, false},
        {"kind", [](std::unique_ptr<TContour>& c) { c = KeyContour(TBezierCurve::bcCubicCFF); }, false, false,
         false, false, false},
        {"one point more", [](std::unique_ptr<TContour>& c) { c->AddNewPointDouble(100, -10, true); }, false,
         false, false, false, false},
        {"open", [](std::unique_ptr<TContour>& c) { c->SetClosed(!c->Closed()); }, true, false, true, true,
         true},
        {"selected",
         [](std::unique_ptr<TContour>& c) { c->Items(3)->Flags.Include(TTrueTypePointFlag::ttpfSelected); },
         true, true, false, true, true},
        {"virtual point added",
         [](std::unique_ptr<TContour>& c) {
             c->AddNewPointDouble(50, 0, true);
             c->Items(4)->MarkVirtual();
         },
         false, false, false, false, true},
        {"point made virtual", [](std::unique_ptr<TContour>& c) { c->Items(3)->MarkVirtual(); }, true, true,
         false, false, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.Name);
        auto a = KeyContour();
        auto b = KeyContour();
        k.Change(b);
        EXPECT_EQ(KeySame<0>(*a, *b), k.SamePlain);
        EXPECT_EQ(KeySame<ckfClosed>(*a, *b), k.SameClosed);
        EXPECT_EQ(KeySame<ckfFlags>(*a, *b), k.SameFlags);
        EXPECT_EQ(KeySame<ckfVirtual>(*a, *b), k.SameVirtual);
        EXPECT_EQ(KeySame<ckfRealPointsOnly>(*a, *b), k.SameRealOnly);
    }
    // A NaN matches only itself bit for bit; another object matches only without ckfSameObject.
    auto a = KeyContour();
    auto b = KeyContour();
    a->Items(0)->Coordinate.X = nan;
    b->Items(0)->Coordinate.X = nan;
    EXPECT_TRUE(KeySame<0>(*a, *b));
    EXPECT_FALSE(KeySame<ckfSameObject>(*a, *b));
    EXPECT_TRUE(KeySame<ckfSameObject>(*a, *a));
    b->Items(0)->Coordinate.X = -nan;
    EXPECT_FALSE(KeySame<0>(*a, *b));
    // A key never assigned matches nothing, not even an empty contour.
    TContour empty(TBezierCurve::bcQuadraticTTF);
    EXPECT_FALSE(TContourKey<0>().Matches(empty, TContourKey<0>::HashOf(empty)));
}

TEST(ContourKeysTest, RingCacheReplacesTheOldest) {
    TRecentContourCache<0, int, 2> cache;
    std::vector<std::unique_ptr<TContour>> contours;
    for (int k = 0; k < 3; ++k) {
        contours.push_back(KeyContour());
        contours.back()->Items(0)->Coordinate.X = k;
    }
    EXPECT_EQ(cache.Find(*contours[0]), nullptr);
    cache.Add(*contours[0]) = 10;
    cache.Add(*contours[1]) = 11;
    ASSERT_NE(cache.Find(*contours[0]), nullptr);
    EXPECT_EQ(*cache.Find(*contours[0]), 10);
    cache.Add(*contours[2]) = 12;
    EXPECT_EQ(cache.Find(*contours[0]), nullptr);
    EXPECT_EQ(*cache.Find(*contours[1]), 11);
    EXPECT_EQ(*cache.Find(*contours[2]), 12);
    // A copy with the same points finds the answer; a changed point does not.
    auto copy = KeyContour();
    copy->Items(0)->Coordinate.X = 2;
    EXPECT_EQ(*cache.Find(*copy), 12);
    copy->Items(2)->Coordinate.Y = 151;
    EXPECT_EQ(cache.Find(*copy), nullptr);
}

// Equal contents share a number whatever the object, new contents take the next one, and once the
// points held would pass the bound every key is forgotten: the generation grows and the numbering starts
// again. A contour larger than the bound on its own still gets its number.
TEST(ContourKeysTest, KeyNumbersByContents) {
    // Each key contour holds 4 points: the bound holds two of them.
    TContourKeyNumbers<0> numbers(9);
    const auto numberOf = [&](const TContour& c) { return numbers.NumberOf(c, TContourKey<0>::HashOf(c)); };
    std::vector<std::unique_ptr<TContour>> contours;
    for (int k = 0; k < 3; ++k) {
        contours.push_back(KeyContour());
        contours.back()->Items(0)->Coordinate.X = k;
    }
    const uint64_t first = numbers.Generation();
    EXPECT_EQ(numberOf(*contours[0]), 0u);
    EXPECT_EQ(numberOf(*contours[1]), 1u);
    auto copy = KeyContour();
    copy->Items(0)->Coordinate.X = 1;
    EXPECT_EQ(numberOf(*copy), 1u);
    EXPECT_EQ(numberOf(*contours[0]), 0u);
    EXPECT_EQ(numbers.Generation(), first);
    // A third key would hold 12 points: everything goes, and it is numbered afresh.
    EXPECT_EQ(numberOf(*contours[2]), 0u);
    EXPECT_EQ(numbers.Generation(), first + 1);
    EXPECT_EQ(numberOf(*contours[0]), 1u);
    EXPECT_EQ(numbers.Generation(), first + 1);

    TContour large(TBezierCurve::bcQuadraticTTF);
    for (int k = 0; k < 20; ++k) {
        large.AddNewPointDouble(k, k % 3, true);
    }
    EXPECT_EQ(numberOf(large), 0u);
    EXPECT_EQ(numbers.Generation(), first + 2);
    EXPECT_EQ(numberOf(large), 0u);
    EXPECT_EQ(numbers.Generation(), first + 2);
}

TEST(ContourKeysTest, PointBox) {
    const TContourPointBox box = ContourPointBox(*KeyContour());
    EXPECT_TRUE(box.Valid);
    EXPECT_EQ(box.Left, 0);
    EXPECT_EQ(box.Right, 100);
    EXPECT_EQ(box.Low, 0);
    EXPECT_EQ(box.High, 150);
    const std::vector<TCoordinatePoint> points = {{3, -2}, {-1, 7}, {5, 1}};
    const TContourPointBox b = ContourPointBox(points);
    EXPECT_TRUE(b.Valid);
    EXPECT_EQ(b.Left, -1);
    EXPECT_EQ(b.Right, 5);
    EXPECT_EQ(b.Low, -2);
    EXPECT_EQ(b.High, 7);
    const TContourPointBox none = ContourPointBox(std::vector<TCoordinatePoint>{});
    EXPECT_FALSE(none.Valid);
    EXPECT_EQ(none.Left, 0);
    EXPECT_EQ(none.High, 0);
}

} // namespace QM_UNITY_ID
