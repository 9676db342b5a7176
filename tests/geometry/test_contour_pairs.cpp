// Contour pairs: counting per first contour, marking and removing, and the confirmation of crossings
// by FixCertains. Contours take part by identity only, so two equal empty contours stand for different
// shapes.

#include "geometry/contour_pairs.h"

#include "geometry/outline_contours.h"

#include <gtest/gtest.h>

#include <vector>

using namespace qm;

namespace QM_UNITY_ID {
namespace {

using PairMatch = TContourMatch;

std::vector<TContourMatch> PairMatches(const TContourPairs& pairs) {
    std::vector<TContourMatch> result;
    for (const TContourPair* pair : pairs) {
        result.push_back(pair->fContourMatch);
    }
    return result;
}

struct ContourPairsTest : ::testing::Test {
    TContour A{TBezierCurve::bcQuadraticTTF};
    TContour B{TBezierCurve::bcQuadraticTTF};
    TContour C{TBezierCurve::bcQuadraticTTF};
    TContour D{TBezierCurve::bcQuadraticTTF};
};

} // namespace

TEST_F(ContourPairsTest, FixCertains) {
    struct PairSpec {
        TContour* c1;
        TContour* c2;
        TContourMatch match;
    };
    struct Case {
        const char* name;
        std::vector<PairSpec> pairs;
        std::vector<TContourMatch> after;
    } cases[] = {
        {"crossing without any inside pair",
         {{&A, &B, PairMatch::cmThroughDir}},
         {PairMatch::cmThroughMaybe}},
        {"hole of the crossing inside a third contour",
         {{&A, &B, PairMatch::cmThroughDir},
          {&B, &C, PairMatch::cmInside},
          {&A, &C, PairMatch::cmThroughMaybe}},
         {PairMatch::cmThroughDir, PairMatch::cmInside, PairMatch::cmThroughFine}},
        {"list order does not matter",
         {{&A, &C, PairMatch::cmThroughMaybe},
          {&B, &C, PairMatch::cmInside},
          {&A, &B, PairMatch::cmThroughDir}},
         {PairMatch::cmThroughFine, PairMatch::cmInside, PairMatch::cmThroughDir}},
        {"only the pair in the same order is confirmed",
         {{&C, &A, PairMatch::cmThroughMaybe},
          {&A, &B, PairMatch::cmThroughDir},
          {&B, &C, PairMatch::cmInside}},
         {PairMatch::cmThroughMaybe, PairMatch::cmThroughDir, PairMatch::cmInside}},
        {"an unrelated inside pair keeps the crossing but confirms nothing",
         {{&A, &B, PairMatch::cmThroughDir},
          {&C, &D, PairMatch::cmInside},
          {&A, &D, PairMatch::cmThroughMaybe}},
         {PairMatch::cmThroughDir, PairMatch::cmInside, PairMatch::cmThroughMaybe}},
        {"no crossing pair changes nothing",
         {{&A, &B, PairMatch::cmThroughMaybe},
          {&B, &A, PairMatch::cmThroughMaybe},
          {&C, &D, PairMatch::cmThroughFine}},
         {PairMatch::cmThroughMaybe, PairMatch::cmThroughMaybe, PairMatch::cmThroughFine}},
    };
    for (const Case& k : cases) {
        TContourPairs pairs;
        for (const PairSpec& p : k.pairs) {
            pairs.AddPair(p.c1, p.c2, p.match);
        }
        pairs.FixCertains();
        EXPECT_EQ(PairMatches(pairs), k.after) << k.name;
        EXPECT_EQ(pairs.Count(), static_cast<int32_t>(k.pairs.size())) << k.name;
    }
}

TEST_F(ContourPairsTest, CountAsContour1CountsMaybeApartFromTheRest) {
    TContourPairs pairs;
    pairs.AddPair(&A, &B, PairMatch::cmInside);
    pairs.AddPair(&A, &C, PairMatch::cmThroughMaybe);
    pairs.AddPair(&C, &A, PairMatch::cmThroughMaybe);
    auto count = pairs.CountAsContour1(&A);
    EXPECT_EQ(count.CountSure, 1);
    EXPECT_EQ(count.CountMaybe, 1);
    pairs.AddPair(&A, &D, PairMatch::cmThroughDir);
    pairs.AddPair(&A, &D, PairMatch::cmThroughFine);
    count = pairs.CountAsContour1(&A);
    EXPECT_EQ(count.CountSure, 3);
    EXPECT_EQ(count.CountMaybe, 1);
    count = pairs.CountAsContour1(&B);
    EXPECT_EQ(count.CountSure, 0);
    EXPECT_EQ(count.CountMaybe, 0);
}

TEST_F(ContourPairsTest, MarkedPairsCountUntilRemoved) {
    TContourPairs pairs;
    pairs.AddPair(&A, &B, PairMatch::cmInside);
    pairs.AddPair(&C, &D, PairMatch::cmThroughDir);
    pairs.AddPair(&A, &C, PairMatch::cmThroughMaybe);
    pairs.AddPair(&B, &A, PairMatch::cmThroughMaybe);
    pairs.MarkForRemovalFirstContains(&A);
    EXPECT_TRUE(pairs.Items(0)->fMarkedForRemoval);
    EXPECT_FALSE(pairs.Items(1)->fMarkedForRemoval);
    EXPECT_TRUE(pairs.Items(2)->fMarkedForRemoval);
    EXPECT_TRUE(pairs.SecondContains(&B));
    EXPECT_EQ(pairs.CountAsContour1(&A).CountSure, 1);
    pairs.RemoveMarked();
    ASSERT_EQ(pairs.Count(), 2);
    EXPECT_EQ(pairs.Items(0)->fContour1, &C);
    EXPECT_EQ(pairs.Items(1)->fContour1, &B);
    EXPECT_FALSE(pairs.SecondContains(&B));
    EXPECT_TRUE(pairs.SecondContains(&A));
    EXPECT_TRUE(pairs.SecondContains(&D));
    EXPECT_FALSE(pairs.SecondContains(&C));
    pairs.RemoveMarked();
    EXPECT_EQ(pairs.Count(), 2);
}

} // namespace QM_UNITY_ID
