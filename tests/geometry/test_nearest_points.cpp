// Nearest points, extremes, exact bounds, subdivision and the equation solvers. The solvers and the
// bounds are judged by fontTools (solveQuadratic, solveCubic, calcQuadraticBounds, calcCubicBounds) on
// tables of cases in one Python run; nearest points by brute-force sampling.

#include "fontdata/records/line_double.h"
#include "geometry/curve_approximation.h"
#include "geometry/nearest_points.h"

#include <gtest/gtest.h>

#include "support/python_oracle.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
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

std::vector<double> ListValues(const TList<double>& list) {
    std::vector<double> values;
    for (int32_t i = 0; i < list.Count(); ++i) {
        values.push_back(list[i]);
    }
    return values;
}

// Sorted, with values within 1e-6 of each other merged: a double root is one root.
std::vector<double> DistinctRoots(std::vector<double> roots) {
    std::sort(roots.begin(), roots.end());
    std::vector<double> distinct;
    for (double r : roots) {
        if (distinct.empty() || std::fabs(r - distinct.back()) > 1e-6) {
            distinct.push_back(r);
        }
    }
    return distinct;
}

// The smallest distance from p to the curve, by dense sampling and a local refinement.
template <class F> double BruteForceDistance(F pointAt, const TCoordinatePoint& p, double* bestT = nullptr) {
    constexpr int kSamples = 4000;
    double best = 1e300;
    double tBest = 0;
    for (int k = 0; k <= kSamples; ++k) {
        const double t = static_cast<double>(k) / kSamples;
        const double d = TCoordinatePoint::DistanceTo(pointAt(t), p);
        if (d < best) {
            best = d;
            tBest = t;
        }
    }
    double lo = std::max(0.0, tBest - 1.0 / kSamples);
    double hi = std::min(1.0, tBest + 1.0 / kSamples);
    for (int i = 0; i < 100; ++i) {
        const double m1 = lo + (hi - lo) / 3;
        const double m2 = hi - (hi - lo) / 3;
        if (TCoordinatePoint::DistanceTo(pointAt(m1), p) < TCoordinatePoint::DistanceTo(pointAt(m2), p)) {
            hi = m2;
        } else {
            lo = m1;
        }
    }
    const double t = (lo + hi) / 2;
    if (bestT != nullptr) {
        *bestT = t;
    }
    return std::min(best, TCoordinatePoint::DistanceTo(pointAt(t), p));
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// Equations

TEST(Nearest, SolveQuadraticEquationAppendsRootsInItsOrder) {
    struct Case {
        double a, b, c;
        bool found;
        std::vector<double> roots;
    };
    const Case cases[] = {
        {1, -3, 2, true, {2, 1}},  {0, 2, -4, true, {2}},  {0, 0, 1, false, {}},
        {1, 2, 1, true, {-1, -1}}, {1, 0, 1, false, {}},   {1e-13, 2, -4, true, {2}},
        {2, 0, 0, true, {0}},      {NAN, 1, 1, false, {}}, {0, 1e-300, 1, false, {}},
    };
    for (const Case& c : cases) {
        TSolutions list;
        list.Add(42); // appended to, never cleared
        EXPECT_EQ(SolveQuadraticEquation(c.a, c.b, c.c, list), c.found) << c.a << " " << c.b << " " << c.c;
        std::vector<double> expected = {42};
        expected.insert(expected.end(), c.roots.begin(), c.roots.end());
        const std::vector<double> actual = ListValues(list);
        ASSERT_EQ(actual.size(), expected.size()) << c.a << " " << c.b << " " << c.c;
        for (size_t i = 0; i < actual.size(); ++i) {
            EXPECT_NEAR(actual[i], expected[i], 1e-12);
        }
    }
}

TEST(Nearest, SolveCubicEquationKeepsItsBranchOrder) {
    struct Case {
        double a, b, c, d;
        std::vector<double> roots;
    };
    const Case cases[] = {
        {1, -6, 11, -6, {3, 1, 2}}, // three real roots
        {0, 1, -3, 2, {1, 2}},      // quadratic
        {0, -1, 3, -2, {2, 1}},     // quadratic with a negative leading coefficient
        {0, 0, 2, -4, {2}},         // linear
        {0, 0, 0, 5, {}},           // none
        {1, 0, 0, -8, {2}},         // one real root
        {1, -4, 5, -2, {2, 1}},     // double root 1: listed once
        {1, -3, 3, -1, {1, 1}},     // triple root
    };
    for (const Case& c : cases) {
        TSolutions list;
        list.Add(42); // cleared first
        EXPECT_EQ(TIntersectingNearest::SolveCubicEquation(c.a, c.b, c.c, c.d, list), !c.roots.empty());
        const std::vector<double> actual = ListValues(list);
        ASSERT_EQ(actual.size(), c.roots.size()) << c.a << " " << c.b << " " << c.c << " " << c.d;
        for (size_t i = 0; i < actual.size(); ++i) {
            EXPECT_NEAR(actual[i], c.roots[i], 1e-6) << c.a << " " << c.b << " " << c.c << " " << c.d;
        }
    }
}

TEST(Nearest, CubicShortcutsAreNamed) {
    struct Case {
        double a, b, c, d;
        bool noShortcut;
    };
    const Case cases[] = {
        {1, -6, 11, -6, true},   // three distinct real roots by the cosine
        {1, 0, 1, 1, true},      // one real root, both cube roots' arguments well away from 0
        {1, -4, 5, -2, false},   // a double root: the discriminant is taken as 0
        {0, 1, -3, 2, false},    // the leading coefficient is dropped
        {1e-5, 1, -3, 2, false}, // as it is up to 1e-4
        {1, 0, 0, -8, false},    // one cube root's argument is exactly 0
        // The nearest-point cubic of a quadratic curve and a point 0.01 from it whose second cube root's
        // argument (-8.6e-8) is taken as 0: the root found, 0.960619, is 3e-5 from the true 0.960587.
        {73543.0676, -81668.56139999999, 30810.725220159988, -19424.183086080004, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TIntersectingNearest::SolveCubicEquationTakesNoShortcut(c.a, c.b, c.c, c.d), c.noShortcut)
            << c.a << " " << c.b << " " << c.c << " " << c.d;
        EXPECT_EQ(TCubicShortcutTest(c.a, c.b).TakesNoShortcut(c.c, c.d), c.noShortcut);
    }
    TSolutions roots;
    TIntersectingNearest::SolveCubicEquation(73543.0676, -81668.56139999999, 30810.725220159988,
                                             -19424.183086080004, roots);
    ASSERT_EQ(roots.Count(), 1);
    EXPECT_NEAR(roots[0], 0.960619405, 1e-9);
}

// The quick test gives the exact answer: on cubics built to lie on either side of each threshold by
// a hair, on cubics of every size, and on the nearest-point cubics of random curves and points.
TEST(Nearest, QuickCubicShortcutTestAgreesWithTheSolver) {
    std::mt19937 random(44);
    std::uniform_real_distribution<double> unit(-1, 1);
    std::uniform_real_distribution<double> exponent(-9, 3);
    int shortcuts = 0;
    int others = 0;
    const auto check = [&](double a, double b, double c, double d) {
        const bool exact = TIntersectingNearest::SolveCubicEquationTakesNoShortcut(a, b, c, d);
        ASSERT_EQ(TCubicShortcutTest(a, b).TakesNoShortcut(c, d), exact)
            << a << " " << b << " " << c << " " << d;
        (exact ? others : shortcuts) += 1;
    };
    for (int i = 0; i < 20000; ++i) {
        const double a = std::pow(10.0, 4 * unit(random) + 1);
        const double m = 3 * unit(random);
        // The depressed form y^3 + p*y + q wanted, from the two cube roots' arguments x1 and x2
        // (q = -(x1 + x2), p^3 = -27 * x1 * x2) or from the discriminant u directly.
        double p = 0;
        double q = 0;
        const double small = (unit(random) < 0 ? -1 : 1) * std::pow(10.0, exponent(random) - 4);
        switch (i % 3) {
        case 0: { // a cube root's argument near 1e-7
            const double x1 = unit(random);
            q = -(x1 + small);
            p = std::cbrt(-27 * x1 * small);
            break;
        }
        case 1: // the discriminant near 1e-7, either sign
            p = unit(random);
            q = std::sqrt(std::max(0.0, small - 4 * p * p * p / 27));
            break;
        default: // anything
            p = 10 * unit(random);
            q = 10 * unit(random);
            break;
        }
        const double c = a * (p + m * m / 3);
        const double d = a * (q - m * (2 * m * m - 9 * (p + m * m / 3)) / 27);
        check(a, m * a, c, d);
        if (HasFatalFailure()) {
            return;
        }
    }
    for (int i = 0; i < 20000; ++i) {
        const double range = std::pow(10.0, 6 * unit(random) + 1);
        const auto point = [&] { return P(range * unit(random), range * unit(random)); };
        const TBezierQuadratic q{point(), point(), point()};
        const TCoordinatePoint d0 = {q.PointB.X - q.PointA.X, q.PointB.Y - q.PointA.Y};
        const TCoordinatePoint d1 = {q.PointA.X - 2 * q.PointB.X + q.PointC.X,
                                     q.PointA.Y - 2 * q.PointB.Y + q.PointC.Y};
        const TCoordinatePoint on = QuadraticPointAt(q, (unit(random) + 1) / 2);
        const TCoordinatePoint sample = P(on.X + unit(random), on.Y + unit(random));
        const TCoordinatePoint d2 = {q.PointA.X - sample.X, q.PointA.Y - sample.Y};
        const auto dot = [](const TCoordinatePoint& u, const TCoordinatePoint& v) {
            return u.X * v.X + u.Y * v.Y;
        };
        check(dot(d1, d1), 3 * dot(d0, d1), 2 * dot(d0, d0) + dot(d2, d1), dot(d2, d0));
        if (HasFatalFailure()) {
            return;
        }
    }
    EXPECT_GT(shortcuts, 3000);
    EXPECT_GT(others, 20000);
}

TEST(Nearest, SolversAgreeWithFontTools) {
    static const char* kScript = R"(
import sys
from fontTools.misc.bezierTools import solveQuadratic, solveCubic
with open(sys.argv[1]) as f, open(sys.argv[2], 'w') as out:
    for line in f:
        parts = line.split()
        v = [float(x) for x in parts[1:]]
        roots = solveQuadratic(*v) if parts[0] == 'q' else solveCubic(*v)
        out.write(' '.join(repr(float(r)) for r in roots) + '\n')
)";
    std::mt19937 random(5);
    std::uniform_int_distribution<int> root(-8, 8);
    std::uniform_real_distribution<double> coefficient(-20, 20);
    std::vector<std::vector<double>> quadratics;
    std::vector<std::vector<double>> cubics;
    for (int i = 0; i < 40; ++i) {
        quadratics.push_back({coefficient(random), coefficient(random), coefficient(random)});
        // Integer roots (double roots included) scaled by a leading coefficient, and general cubics.
        const double a = std::vector<double>{1, -2, 0.5, 3}[i % 4];
        const double r1 = root(random) / 2.0, r2 = root(random) / 2.0, r3 = root(random) / 2.0;
        cubics.push_back({a, -a * (r1 + r2 + r3), a * (r1 * r2 + r1 * r3 + r2 * r3), -a * r1 * r2 * r3});
        cubics.push_back(
            {coefficient(random), coefficient(random), coefficient(random), coefficient(random)});
    }
    quadratics.push_back({1, -3, 2});
    quadratics.push_back({0, 2, -4});
    quadratics.push_back({1, 2, 1});
    std::vector<std::string> lines;
    for (const auto& q : quadratics) {
        lines.push_back(qm::testing::OracleLine("q", q));
    }
    for (const auto& c : cubics) {
        lines.push_back(qm::testing::OracleLine("c", c));
    }
    const std::vector<std::string> out = qm::testing::RunPythonOracle(kScript, lines);
    ASSERT_EQ(out.size(), lines.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::vector<double> v = qm::testing::OracleNumbers(lines[i].substr(2));
        TSolutions list;
        if (v.size() == 3) {
            SolveQuadraticEquation(v[0], v[1], v[2], list);
        } else {
            TIntersectingNearest::SolveCubicEquation(v[0], v[1], v[2], v[3], list);
        }
        const std::vector<double> ours = DistinctRoots(ListValues(list));
        const std::vector<double> theirs = DistinctRoots(qm::testing::OracleNumbers(out[i]));
        ASSERT_EQ(ours.size(), theirs.size()) << lines[i];
        for (size_t k = 0; k < ours.size(); ++k) {
            // fontTools rounds the cubic's roots to six decimals.
            EXPECT_NEAR(ours[k], theirs[k], 2e-6 * std::max(1.0, std::fabs(theirs[k]))) << lines[i];
        }
    }
}

// ---------------------------------------------------------------------------------------------------
// Nearest point on a line

TEST(Nearest, NearestPointOnLineTakesTheFootWithinTheMargin) {
    const TLineDouble line = LineDouble(0, 0, 100, 0);
    struct Case {
        TCoordinatePoint point;
        double margin;
        bool found;
        TCoordinatePoint foot;
        double distance;
    };
    const Case cases[] = {
        {P(30, 2), 3, true, P(30, 0), 2},    {P(30, 2), 2, true, P(30, 0), 2}, // margin inclusive
        {P(30, 2), 1.5, false, {}, 0},       {P(30, -50), -1, true, P(30, 0), 50},
        {P(102, 1), 3, true, P(102, 0), 1},  // the foot is not clamped to the segment
        {P(104, 1), 3, false, {}, 0},        // outside the grown box
        {P(500, 7), -1, true, P(500, 0), 7}, // unlimited: any foot of the infinite line
    };
    for (const Case& c : cases) {
        const TNearestPointOnLineResult r = TIntersectingNearest::FindNearestPointOnLine(
            line, c.point, c.margin, TNearestPointOnLineResult{});
        EXPECT_EQ(r.Found, c.found) << c.point.X << "," << c.point.Y << " margin " << c.margin;
        if (c.found) {
            EXPECT_NEAR(r.PointOnCurve.X, c.foot.X, 1e-9);
            EXPECT_NEAR(r.PointOnCurve.Y, c.foot.Y, 1e-9);
            EXPECT_NEAR(r.Distance, c.distance, 1e-9);
        }
    }
    // A slanted line: the foot is the perpendicular's crossing.
    const TNearestPointOnLineResult slanted = TIntersectingNearest::FindNearestPointOnLine(
        LineDouble(0, 0, 10, 10), P(0, 10), -1, TNearestPointOnLineResult{});
    ASSERT_TRUE(slanted.Found);
    EXPECT_NEAR(slanted.PointOnCurve.X, 5, 1e-9);
    EXPECT_NEAR(slanted.PointOnCurve.Y, 5, 1e-9);
    EXPECT_NEAR(slanted.Distance, std::sqrt(50.0), 1e-9);
}

TEST(Nearest, NearestPointOnADegenerateLineKeepsTheInput) {
    const TNearestPointOnLineResult init{true, P(7, 8), 1.25};
    for (const TLineDouble& line : {LineDouble(5, 5, 5, 5), LineDouble(5, 5, 5.0001, 5)}) {
        for (double margin : {-1.0, 3.0}) {
            const TNearestPointOnLineResult r =
                TIntersectingNearest::FindNearestPointOnLine(line, P(5, 5), margin, init);
            EXPECT_TRUE(r.Found);
            EXPECT_EQ(r.PointOnCurve, P(7, 8));
            EXPECT_EQ(r.Distance, 1.25);
        }
    }
}

// ---------------------------------------------------------------------------------------------------
// Nearest point on a quadratic curve

TEST(Nearest, StraightQuadraticUsesItsChordAndTheCurveParameter) {
    const TBezierQuadratic straight{P(0, 0), P(50, 0), P(100, 0)};
    const TNearestPointOnBezierQuadraticResult none;
    const auto middle =
        TIntersectingNearest::FindNearestPointOnBezierMargin(straight, P(50, 2), 0, 1, 3, none);
    ASSERT_TRUE(middle.Found);
    EXPECT_NEAR(middle.TPossible, 0.5, 1e-9);
    EXPECT_NEAR(middle.Distance, 2, 1e-9);
    EXPECT_NEAR(middle.PointOnCurve.X, 50, 1e-9);

    // Beside the quarter: the chord's foot, and the parameter where the curve passes it.
    const auto quarter = TIntersectingNearest::FindNearestPointOnBezier(straight, P(25, -2), 0, 1, none);
    ASSERT_TRUE(quarter.Found);
    EXPECT_NEAR(quarter.PointOnCurve.X, 25, 1e-9);
    EXPECT_NEAR(quarter.Distance, 2, 1e-9);
    EXPECT_NEAR(quarter.TPossible, 0.25, 1e-9);

    // A control point 0.4 off the chord and not in the middle: the parameter is still the curve's own.
    const TBezierQuadratic nearlyStraight{P(0, 0), P(20, 0.4), P(100, 0)};
    const auto skewed = TIntersectingNearest::FindNearestPointOnBezier(nearlyStraight, P(60, 1), 0, 1, none);
    ASSERT_TRUE(skewed.Found);
    double bruteT = 0;
    BruteForceDistance([&](double t) { return QuadraticPointAt(nearlyStraight, t); }, P(60, 1), &bruteT);
    EXPECT_NEAR(skewed.TPossible, bruteT, 1e-4);
    EXPECT_NEAR(skewed.PointOnCurve.X, 60, 1e-9);

    // Too far for the margin: the input's point and parameter stay, the distance is the unset one.
    const TNearestPointOnBezierQuadraticResult init{true, P(1, 2), 0.75, 0.5};
    const auto kept = TIntersectingNearest::FindNearestPointOnBezierMargin(straight, P(50, 2), 0, 1, 1, init);
    EXPECT_TRUE(kept.Found);
    EXPECT_EQ(kept.PointOnCurve, P(1, 2));
    EXPECT_EQ(kept.TPossible, 0.75);
    EXPECT_EQ(kept.Distance, 9999);
}

TEST(Nearest, QuadraticNearestPointMatchesBruteForce) {
    std::mt19937 random(11);
    std::uniform_real_distribution<double> coordinate(-200, 200);
    for (int i = 0; i < 200; ++i) {
        const TBezierQuadratic q{P(coordinate(random), coordinate(random)),
                                 P(coordinate(random), coordinate(random)),
                                 P(coordinate(random), coordinate(random))};
        const TCoordinatePoint p = P(coordinate(random), coordinate(random));
        const auto r = TIntersectingNearest::FindNearestPointOnBezierMargin(
            q, p, 0, 1, -1, TNearestPointOnBezierQuadraticResult{});
        const double brute = BruteForceDistance([&](double t) { return QuadraticPointAt(q, t); }, p);
        ASSERT_TRUE(r.Found) << i;
        EXPECT_NEAR(r.Distance, brute, 1e-6 * std::max(1.0, brute)) << i;
        const TCoordinatePoint onCurve = QuadraticPointAt(q, r.TPossible);
        EXPECT_NEAR(onCurve.X, r.PointOnCurve.X, 1e-6) << i;
        EXPECT_NEAR(onCurve.Y, r.PointOnCurve.Y, 1e-6) << i;
    }
}

// ---------------------------------------------------------------------------------------------------
// Nearest point on a cubic curve

TEST(Nearest, CubicNearestPointMatchesBruteForce) {
    std::mt19937 random(12);
    std::uniform_real_distribution<double> coordinate(-200, 200);
    for (int i = 0; i < 200; ++i) {
        const TBezierCubic c{
            P(coordinate(random), coordinate(random)), P(coordinate(random), coordinate(random)),
            P(coordinate(random), coordinate(random)), P(coordinate(random), coordinate(random))};
        const TCoordinatePoint p = P(coordinate(random), coordinate(random));
        const auto r = TIntersectingNearest::FindNearestPointOnBezierCubicMargin(
            c, p, 0, 1, -1, TNearestPointOnBezierCubicResult{});
        const double brute = BruteForceDistance([&](double t) { return CubicPointAt(c, t); }, p);
        ASSERT_TRUE(r.Found) << i;
        // Sampling can lock onto a local minimum only when two are nearly as near; the refined
        // parameter is within 6.25e-5 of the minimum it found.
        EXPECT_NEAR(r.Distance, brute, 1e-3 * std::max(1.0, brute)) << i;
        const TCoordinatePoint onCurve = CubicPointAt(c, r.T);
        EXPECT_EQ(onCurve, r.PointOnCurve);
    }
}

TEST(Nearest, CubicNearestPointHonoursMarginAndInput) {
    const TBezierCubic c{P(0, 0), P(0, 100), P(100, 100), P(100, 0)};
    const TNearestPointOnBezierCubicResult none;
    const TNearestPointOnBezierCubicResult init{true, P(-1, -1), 0.3, 0.25};

    // More than 3 units outside the control box: the input comes back unchanged.
    const auto outside = TIntersectingNearest::FindNearestPointOnBezierCubic(c, P(104, 50), 0, 1, init);
    EXPECT_EQ(outside.PointOnCurve, init.PointOnCurve);
    EXPECT_EQ(outside.T, init.T);
    EXPECT_EQ(outside.Distance, init.Distance);

    // The curve's top is at (50, 75): 2 units above it is found with the default margin.
    const auto above = TIntersectingNearest::FindNearestPointOnBezierCubic(c, P(50, 77), 0, 1, none);
    ASSERT_TRUE(above.Found);
    EXPECT_NEAR(above.T, 0.5, 1e-4);
    EXPECT_NEAR(above.Distance, 2, 1e-6);
    // The margin test is strict.
    EXPECT_FALSE(
        TIntersectingNearest::FindNearestPointOnBezierCubicMargin(c, P(50, 77), 0, 1, 2, none).Found);
    // A nearer input wins.
    const auto better = TIntersectingNearest::FindNearestPointOnBezierCubic(c, P(50, 77), 0, 1, init);
    EXPECT_EQ(better.PointOnCurve, init.PointOnCurve);
    // A farther one loses.
    const TNearestPointOnBezierCubicResult far{true, P(-1, -1), 0.3, 2.5};
    EXPECT_NEAR(TIntersectingNearest::FindNearestPointOnBezierCubic(c, P(50, 77), 0, 1, far).Distance, 2,
                1e-6);
}

// ---------------------------------------------------------------------------------------------------
// Extremes and bounds

TEST(Nearest, ExtremesAreAppendedAndSorted) {
    TExtremes quadratic;
    quadratic.Add(0.9);
    TIntersectingNearest::CalcExtremesQuadratic(quadratic, {P(0, 0), P(50, 100), P(100, 0)});
    EXPECT_EQ(ListValues(quadratic), (std::vector<double>{0.5, 0.9}));

    // x turns at 0.4 and y at 0.5; both kept, sorted.
    TExtremes both;
    both.Add(0.45);
    TIntersectingNearest::CalcExtremesQuadratic(both, {P(0, 0), P(100, 100), P(-50, 0)});
    ASSERT_EQ(both.Count(), 3);
    EXPECT_NEAR(both[0], 0.4, 1e-12);
    EXPECT_EQ(both[1], 0.45);
    EXPECT_NEAR(both[2], 0.5, 1e-12);

    // Cubic: x control values within 0.01 of the start give nothing for x; y turns at 0.5.
    TExtremes cubic;
    TIntersectingNearest::CalcExtremesCubic(cubic, P(0, 0), P(0.01, 100), P(-0.01, 100), P(0.005, 0));
    ASSERT_EQ(cubic.Count(), 1);
    EXPECT_NEAR(cubic[0], 0.5, 1e-12);
    // Just beyond 0.01 the x axis counts.
    TExtremes notFlat;
    TIntersectingNearest::CalcExtremesCubic(notFlat, P(0, 0), P(0.02, 100), P(-0.02, 100), P(0, 0));
    EXPECT_EQ(notFlat.Count(), 3);
}

TEST(Nearest, BoundsAgreeWithFontTools) {
    static const char* kScript = R"(
import sys
from fontTools.misc.bezierTools import calcQuadraticBounds, calcCubicBounds
with open(sys.argv[1]) as f, open(sys.argv[2], 'w') as out:
    for line in f:
        parts = line.split()
        v = [float(x) for x in parts[1:]]
        pts = list(zip(v[0::2], v[1::2]))
        box = calcQuadraticBounds(*pts) if parts[0] == 'q' else calcCubicBounds(*pts)
        out.write(' '.join(repr(float(x)) for x in box) + '\n')
)";
    std::mt19937 random(13);
    std::uniform_int_distribution<int> coordinate(-300, 300);
    std::vector<std::string> lines;
    lines.push_back(qm::testing::OracleLine("q", {0, 0, 50, 100, 100, 0}));
    for (int i = 0; i < 60; ++i) {
        std::vector<double> v;
        for (int k = 0; k < (i % 2 == 0 ? 6 : 8); ++k) {
            v.push_back(coordinate(random));
        }
        lines.push_back(qm::testing::OracleLine(i % 2 == 0 ? "q" : "c", v));
    }
    const std::vector<std::string> out = qm::testing::RunPythonOracle(kScript, lines);
    ASSERT_EQ(out.size(), lines.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::vector<double> v = qm::testing::OracleNumbers(lines[i].substr(2));
        const TDoubleRect box =
            v.size() == 6 ? TIntersectingNearest::MakeBoundingBoxFromQuadratic(
                                {P(v[0], v[1]), P(v[2], v[3]), P(v[4], v[5])})
                          : TIntersectingNearest::MakeBoundingBoxFromCubic(P(v[0], v[1]), P(v[2], v[3]),
                                                                           P(v[4], v[5]), P(v[6], v[7]));
        const std::vector<double> expected = qm::testing::OracleNumbers(out[i]);
        ASSERT_EQ(expected.size(), 4u);
        EXPECT_NEAR(box.Left, expected[0], 1e-6) << lines[i];
        EXPECT_NEAR(box.Top, expected[1], 1e-6) << lines[i];
        EXPECT_NEAR(box.Right, expected[2], 1e-6) << lines[i];
        EXPECT_NEAR(box.Bottom, expected[3], 1e-6) << lines[i];
    }
}

// ---------------------------------------------------------------------------------------------------
// Subdivision and split halves

TEST(Nearest, SubdivisionHalvesMeetOnTheCurve) {
    const TBezierQuadratic q{P(0, 0), P(50, 100), P(100, 0)};
    TBezierQuadratic ql, qr;
    TIntersectingNearest::SubDivideBezier(q, ql, qr);
    EXPECT_EQ(ql.PointA, q.PointA);
    EXPECT_EQ(qr.PointC, q.PointC);
    EXPECT_EQ(ql.PointC, qr.PointA);
    EXPECT_EQ(ql.PointC, QuadraticPointAt(q, 0.5));
    EXPECT_EQ(ql.PointB, P(25, 50));

    const TBezierCubic c{P(0, 0), P(0, 100), P(100, 100), P(100, 0)};
    TBezierCubic cl, cr;
    TIntersectingNearest::SubDivideBezierCubic(c, cl, cr);
    EXPECT_EQ(cl.PointA, c.PointA);
    EXPECT_EQ(cr.PointD, c.PointD);
    EXPECT_EQ(cl.PointD, P(50, 75));
    EXPECT_EQ(cr.PointA, P(50, 75));
    EXPECT_EQ(cl.PointB, P(0, 50));
    EXPECT_EQ(cr.PointC, P(100, 50));
}

TEST(Nearest, RetractedHalvesHaveHandlesOnTheirEnds) {
    // A quadratic whose control point sits on its start: the left half's handle is retracted too.
    const TQuadraticSplitPoints q = SplitQuadratic(TBezierQuadratic{P(0, 0), P(0, 0), P(100, 0)}, 0.5);
    EXPECT_TRUE(QuadraticSplitLeftRetracted(q));
    EXPECT_FALSE(QuadraticSplitRightRetracted(q));
    EXPECT_EQ(QuadraticSplitRight(q).PointC, P(100, 0));
    const TQuadraticSplitPoints curved =
        SplitQuadratic(TBezierQuadratic{P(0, 0), P(50, 100), P(100, 0)}, 0.5);
    EXPECT_FALSE(QuadraticSplitLeftRetracted(curved));
    EXPECT_FALSE(QuadraticSplitRightRetracted(curved));

    // A line with both handles on its ends: split very near the start, the tiny left half and the
    // right half both keep their handles on their ends; split in the middle, neither does.
    const TBezierCubic line{P(0, 0), P(0, 0), P(100, 0), P(100, 0)};
    const TCubicSplitPoints nearStart = SplitCubic(line, 1e-6);
    EXPECT_TRUE(CubicSplitLeftRetracted(nearStart));
    EXPECT_TRUE(CubicSplitRightRetracted(nearStart));
    const TCubicSplitPoints middle = SplitCubic(line, 0.5);
    EXPECT_FALSE(CubicSplitLeftRetracted(middle));
    EXPECT_FALSE(CubicSplitRightRetracted(middle));
    EXPECT_EQ(CubicSplitLeft(middle).PointD, CubicSplitRight(middle).PointA);
    // A curved cubic split near its start: only the tiny half is retracted.
    const TCubicSplitPoints arch = SplitCubic(TBezierCubic{P(0, 0), P(0, 100), P(100, 100), P(100, 0)}, 1e-6);
    EXPECT_TRUE(CubicSplitLeftRetracted(arch));
    EXPECT_FALSE(CubicSplitRightRetracted(arch));
}

} // namespace QM_UNITY_ID
