// The shared curve and point functions: smoothness, folding, sub-ranges, continuation and the
// near-end searches, with splitting judged by fontTools (splitQuadraticAtT, splitCubicAtT) on a table of
// curves in one Python run.

#include "geometry/curve_functions.h"

#include <gtest/gtest.h>

#include "support/python_oracle.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

using namespace qm;

namespace QM_UNITY_ID {
namespace {

TCoordinatePoint P(double x, double y) {
    return {x, y};
}

void ExpectNear(const TCoordinatePoint& actual, const TCoordinatePoint& expected, double tolerance,
                const std::string& what) {
    EXPECT_NEAR(actual.X, expected.X, tolerance) << what;
    EXPECT_NEAR(actual.Y, expected.Y, tolerance) << what;
}

} // namespace

TEST(CurveFunctions, SmoothKindOfTheHandlesAroundAPoint) {
    struct Case {
        TCoordinatePoint A, B, C;
        int32_t expected;
    };
    const Case cases[] = {
        {P(0, 0), P(10, 0), P(30, 0), 1},       // opposite, unequal lengths: G1
        {P(0, 0), P(10, 0), P(20, 0), 2},       // mirror images: C1
        {P(0, 0), P(10, 0), P(10, 10), 0},      // a corner
        {P(10, 0), P(10.3, 0), P(10.3, 50), 1}, // a handle of 0.5 or less counts as G1
        {P(0, 0), P(0, 40), P(0.9, 80), 2},     // the mirror image within |AB| / 40 = 1 of A
        {P(0, 0), P(0, 40), P(0.9, 120), 1},    // the reflected handle within 1 of A
        {P(0, 0), P(0, 40), P(2.2, 120), 0},    // the reflected handle 1.1 away from A
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SmoothKind(c.A, c.B, c.C), c.expected) << c.C.X << "," << c.C.Y;
    }
}

TEST(CurveFunctions, HandleReflectionAndMirroring) {
    EXPECT_EQ(MirrorPoint(P(10, 5), P(20, 25)), P(0, -15));
    // The handle C reflected through B, scaled to |AB| = 5.
    ExpectNear(ReflectHandle(P(0, 5), P(0, 0), P(0, -20)), P(0, 5), 1e-12, "reflect");
    ExpectNear(ReflectHandle(P(3, 4), P(0, 0), P(-30, 0)), P(5, 0), 1e-12, "reflect scaled");
    // Either handle 0.5 long or shorter: A itself.
    EXPECT_EQ(ReflectHandle(P(0.5, 0), P(0, 0), P(-30, 0)), P(0.5, 0));
    EXPECT_EQ(ReflectHandle(P(7, 0), P(0, 0), P(-0.5, 0)), P(7, 0));
}

TEST(CurveFunctions, AngleFoldAndPointBeyond) {
    EXPECT_DOUBLE_EQ(AngleFold(90, -90), 0);
    EXPECT_DOUBLE_EQ(AngleFold(0, 90), -90);
    EXPECT_DOUBLE_EQ(AngleFold(0, 0), 180);    // 180 stays: the fold is into (-180, 180]
    EXPECT_DOUBLE_EQ(AngleFold(0, -360), 180); // -180 becomes 180
    EXPECT_DOUBLE_EQ(AngleFold(10, -100), 70);
    ExpectNear(PointBeyond(P(0, 0), P(3, 4), 5), P(6, 8), 1e-12, "beyond");
    ExpectNear(PointBeyond(P(10, 10), P(10, 0), 2), P(10, -2), 1e-12, "beyond downwards");
}

TEST(CurveFunctions, CollinearityIsAnAbsoluteCrossProductTest) {
    EXPECT_TRUE(PointsCollinear(P(0, 0), P(5, 5), P(10, 10)));
    EXPECT_TRUE(PointsCollinear(P(0, 0), P(1, 0), P(2, 1e-7)));               // cross product 1e-7: within
    EXPECT_FALSE(PointsCollinear(P(0, 0), P(1, 0), P(2, 2e-7)));              // 2e-7: outside
    EXPECT_FALSE(PointsCollinear(P(0, 0), P(1000, 0), P(2000, 1e-9 * 2000))); // not scaled by the lengths
    EXPECT_TRUE(QuadraticIsStraight({P(0, 0), P(50, 0), P(100, 0)}));
    EXPECT_FALSE(QuadraticIsStraight({P(0, 0), P(50, 1), P(100, 0)}));
    EXPECT_TRUE(CubicIsStraight({P(0, 0), P(10, 10), P(20, 20), P(30, 30)}));
    EXPECT_FALSE(CubicIsStraight({P(0, 0), P(10, 10), P(20, 20), P(30, 31)}));
}

TEST(CurveFunctions, RecordsSwapAndControlPolygonLength) {
    TBezierQuadratic q{P(0, 0), P(3, 4), P(3, 10)};
    EXPECT_DOUBLE_EQ(q.Length(), 11);
    q.Swap();
    EXPECT_EQ(q, (TBezierQuadratic{P(3, 10), P(3, 4), P(0, 0)}));
    TBezierCubic c{P(0, 0), P(1, 1), P(2, 2), P(3, 3)};
    c.Swap();
    EXPECT_EQ(c, (TBezierCubic{P(3, 3), P(2, 2), P(1, 1), P(0, 0)}));
}

TEST(CurveFunctions, SubQuadraticFollowsTheCurve) {
    const TCoordinatePoint p0 = P(0, 0), p1 = P(40, 90), p2 = P(100, 10);
    EXPECT_EQ(SubQuadratic(p0, p1, p2, 0, 1), (TBezierQuadratic{p0, p1, p2}));
    EXPECT_EQ(SubQuadratic(p0, p1, p2, 1, 1.5), (TBezierQuadratic{p2, p2, p2}));
    const TCoordinatePoint atHalf = QuadraticPointAt(p0, p1, p2, 0.5);
    EXPECT_EQ(SubQuadratic(p0, p1, p2, 0.5, 0.2), (TBezierQuadratic{atHalf, atHalf, atHalf}));
    const TCoordinatePoint atMinus = QuadraticPointAt(p0, p1, p2, -0.1);
    EXPECT_EQ(SubQuadratic(p0, p1, p2, -0.1, 0.5), (TBezierQuadratic{atMinus, atMinus, atMinus}));
    // Every point of the piece (a, b) at s is the curve's point at a + s (b - a), also beyond 1.
    const double ranges[][2] = {{0.2, 0.7}, {0, 0.3}, {0.6, 1}, {0.25, 1.6}};
    for (const auto& r : ranges) {
        const TBezierQuadratic piece = SubQuadratic(p0, p1, p2, r[0], r[1]);
        for (double s : {0.0, 0.3, 0.5, 1.0}) {
            ExpectNear(QuadraticPointAt(piece, s), QuadraticPointAt(p0, p1, p2, r[0] + s * (r[1] - r[0])),
                       1e-9, "quadratic piece " + std::to_string(r[0]) + ".." + std::to_string(r[1]));
        }
    }
}

TEST(CurveFunctions, SubCubicAndTheDoubledQuadraticFollowTheCurve) {
    const TCoordinatePoint p0 = P(0, 0), p1 = P(10, 80), p2 = P(90, 120), p3 = P(100, 0);
    EXPECT_EQ(SubCubic(p0, p1, p2, p3, 0, 1), (TBezierCubic{p0, p1, p2, p3}));
    const double ranges[][2] = {{0.1, 0.4}, {0.5, 1}, {0, 2}, {0.3, 0.3}};
    for (const auto& r : ranges) {
        const TBezierCubic piece = SubCubic(p0, p1, p2, p3, r[0], r[1]);
        for (double s : {0.0, 0.25, 0.5, 1.0}) {
            ExpectNear(CubicPointAt(piece, s), CubicPointAt(p0, p1, p2, p3, r[0] + s * (r[1] - r[0])), 1e-9,
                       "cubic piece " + std::to_string(r[0]) + ".." + std::to_string(r[1]));
        }
    }
    const TBezierQuadratic doubled = QuadraticFromPoints(P(0, 0), P(50, 100), P(100, 0));
    for (double s : {0.0, 0.2, 0.5, 0.9}) {
        ExpectNear(QuadraticPointAt(doubled, s), QuadraticPointAt(P(0, 0), P(50, 100), P(100, 0), 2 * s),
                   1e-9, "doubled");
    }
}

TEST(CurveFunctions, PointsNearTheEndsGiveTheTangent) {
    // Coincident points: the point at t = 0.5 is the start already.
    EXPECT_EQ(QuadraticPointNearStart({P(5, 5), P(5, 5), P(5, 5)}), P(5, 5));
    // With the control point on the start the point at t lies 100 t^2 along: 1/64 gives 0.024, 1/128
    // the first one within 0.02.
    const TBezierQuadratic q{P(0, 0), P(0, 0), P(100, 0)};
    EXPECT_EQ(QuadraticPointNearStart(q), P(100.0 / 16384, 0));
    EXPECT_EQ(QuadraticPointNearEnd({P(100, 0), P(0, 0), P(0, 0)}), P(100.0 / 16384, 0));
    // A curve that stays far from its start ends the search at the first t below 1e-4.
    const TCoordinatePoint far = QuadraticPointNearStart({P(0, 0), P(1e300, 0), P(-1e300, 1e300)});
    EXPECT_EQ(far, QuadraticPointAt(P(0, 0), P(1e300, 0), P(-1e300, 1e300), 1.0 / 16384));
    // Cubic with both controls on the start: the point at t lies 100 t^3 along; 1/16 gives 0.024, 1/32
    // the first within 0.02.
    EXPECT_EQ(CubicPointNearStart({P(0, 0), P(0, 0), P(0, 0), P(100, 0)}), P(100.0 / 32768, 0));
    EXPECT_EQ(CubicPointNearEnd({P(100, 0), P(0, 0), P(0, 0), P(0, 0)}), P(100.0 / 32768, 0));
}

// The near-start search point for point as the plain halving sequence finds it: every point computed,
// each distance measured in full.
template <class TCurve, class TPointAt>
TCoordinatePoint PlainPointNearStart(const TCurve& aCurve, const TCoordinatePoint& aStart,
                                     TPointAt aPointAt) {
    double t = 0.5;
    TCoordinatePoint p;
    bool far = false;
    do {
        p = aPointAt(aCurve, t);
        if (t < 1e-4) {
            break;
        }
        far = TCoordinatePoint::DistanceTo(aStart, p) >= 0.02;
        t /= 2;
    } while (far);
    return p;
}

TEST(CurveFunctions, NearStartPointsAreThoseOfThePlainHalving) {
    std::mt19937 random(20261218);
    std::uniform_real_distribution<double> unit(-1, 1);
    // Curves from a hundredth of a unit to beyond the coordinates the search bounds, and straight ones
    // whose points land just beyond and just within the near-start distance.
    const double scales[] = {0.01, 0.05, 0.3, 1, 7, 100, 2000, 1e5, 5e6, 2e7, 1e12};
    for (const double scale : scales) {
        for (int i = 0; i < 400; ++i) {
            const TCoordinatePoint origin = P(unit(random) * scale, unit(random) * scale);
            auto near = [&](double reach) {
                return P(origin.X + unit(random) * reach, origin.Y + unit(random) * reach);
            };
            const TBezierQuadratic q{origin, near(scale), near(scale)};
            EXPECT_EQ(QuadraticPointNearStart(q),
                      PlainPointNearStart(q, q.PointA, [](const TBezierQuadratic& c, double t) {
                          return QuadraticPointAt(c, t);
                      }));
            // Controls drawn towards the start bend the curve back on itself.
            const TBezierCubic c{origin, near(scale * (i % 3 == 0 ? 1e-3 : 1)), near(scale), near(scale)};
            EXPECT_EQ(CubicPointNearStart(c),
                      PlainPointNearStart(
                          c, c.PointA, [](const TBezierCubic& b, double t) { return CubicPointAt(b, t); }));
        }
    }
    for (const double distance : {0.0199, 0.02, 0.0201, 0.0205, 0.021, 0.0211, 0.0215}) {
        for (int halvings = 1; halvings < 14; ++halvings) {
            // The point at t = 2^-halvings lies this far from the start.
            const double length = distance * std::ldexp(1.0, halvings);
            const TBezierQuadratic q{P(3, 4), P(3 + length / 2, 4), P(3 + length, 4)};
            EXPECT_EQ(QuadraticPointNearStart(q),
                      PlainPointNearStart(q, q.PointA, [](const TBezierQuadratic& b, double t) {
                          return QuadraticPointAt(b, t);
                      }));
            const TBezierCubic c{P(3, 4), P(3 + length / 3, 4), P(3 + 2 * length / 3, 4), P(3 + length, 4)};
            EXPECT_EQ(CubicPointNearStart(c),
                      PlainPointNearStart(
                          c, c.PointA, [](const TBezierCubic& b, double t) { return CubicPointAt(b, t); }));
        }
    }
}

TEST(CurveFunctions, SplittingAgreesWithFontTools) {
    std::mt19937 random(20240611);
    std::uniform_real_distribution<double> coordinate(-1000, 1000);
    std::uniform_real_distribution<double> parameter(0.01, 0.99);
    std::vector<std::vector<double>> quadratics = {{0, 0, 50, 100, 100, 0, 0.5}, {0, 0, 0, 0, 100, 0, 0.25}};
    std::vector<std::vector<double>> cubics = {{0, 0, 10, 80, 90, 120, 100, 0, 0.5},
                                               {0, 0, 100, 100, 0, 100, 100, 0, 0.3}};
    for (int i = 0; i < 20; ++i) {
        std::vector<double> q, c;
        for (int k = 0; k < 6; ++k) {
            q.push_back(coordinate(random));
        }
        q.push_back(parameter(random));
        for (int k = 0; k < 8; ++k) {
            c.push_back(coordinate(random));
        }
        c.push_back(parameter(random));
        quadratics.push_back(q);
        cubics.push_back(c);
    }
    std::vector<std::string> lines;
    for (const auto& q : quadratics) {
        lines.push_back(qm::testing::OracleLine("q", q));
    }
    for (const auto& c : cubics) {
        lines.push_back(qm::testing::OracleLine("c", c));
    }
    const std::vector<std::string> out = qm::testing::RunPythonOracle(qm::testing::kSplitCurveOracle, lines);
    ASSERT_EQ(out.size(), lines.size());
    for (size_t i = 0; i < quadratics.size(); ++i) {
        const auto& v = quadratics[i];
        const TQuadraticSplitPoints ours =
            SplitQuadratic({P(v[0], v[1]), P(v[2], v[3]), P(v[4], v[5])}, v[6]);
        const std::vector<double> theirs = qm::testing::OracleNumbers(out[i]);
        ASSERT_EQ(theirs.size(), 10u) << out[i];
        for (size_t k = 0; k < ours.size(); ++k) {
            ExpectNear(ours[k], P(theirs[2 * k], theirs[2 * k + 1]), 1e-9,
                       lines[i] + " point " + std::to_string(k));
        }
        ExpectNear(ours[2], QuadraticPointAt(P(v[0], v[1]), P(v[2], v[3]), P(v[4], v[5]), v[6]), 1e-9,
                   lines[i]);
    }
    for (size_t i = 0; i < cubics.size(); ++i) {
        const auto& v = cubics[i];
        const std::string& line = lines[quadratics.size() + i];
        const TCubicSplitPoints ours =
            SplitCubic({P(v[0], v[1]), P(v[2], v[3]), P(v[4], v[5]), P(v[6], v[7])}, v[8]);
        const std::vector<double> theirs = qm::testing::OracleNumbers(out[quadratics.size() + i]);
        ASSERT_EQ(theirs.size(), 14u) << line;
        for (size_t k = 0; k < ours.size(); ++k) {
            ExpectNear(ours[k], P(theirs[2 * k], theirs[2 * k + 1]), 1e-9,
                       line + " point " + std::to_string(k));
        }
        ExpectNear(ours[3], CubicPointAt(P(v[0], v[1]), P(v[2], v[3]), P(v[4], v[5]), P(v[6], v[7]), v[8]),
                   1e-9, line);
    }
}

} // namespace QM_UNITY_ID
