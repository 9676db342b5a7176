// Cubic-to-quadratic approximation and the curve measures: lengths judged by fontTools
// (calcQuadraticArcLength, calcCubicArcLength) in one Python run, inflections by their closed form
// and by sampling the curvature, fits by dense samples of the cubic against the quadratic chain.

#include "geometry/curve_approximation.h"
#include "geometry/outline_contours.h"
#include "rtl/exceptions.h"

#include <gtest/gtest.h>

#include "support/python_oracle.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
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

TBezierCubic RandomCubic(std::mt19937& random, double range) {
    std::uniform_real_distribution<double> coordinate(-range, range);
    return {P(coordinate(random), coordinate(random)), P(coordinate(random), coordinate(random)),
            P(coordinate(random), coordinate(random)), P(coordinate(random), coordinate(random))};
}

// The inflection parameters as the roots of B'(t) x B''(t) = 0, written without aligning the curve:
// with a = B - A, b = C - 2B + A, c = D - 3C + 3B - A it is (b x c) t^2 + (a x c) t + (a x b) = 0.
std::vector<double> ClosedFormInflections(const TBezierCubic& k) {
    const auto cross = [](const TCoordinatePoint& u, const TCoordinatePoint& v) {
        return u.X * v.Y - u.Y * v.X;
    };
    const TCoordinatePoint a = {k.PointB.X - k.PointA.X, k.PointB.Y - k.PointA.Y};
    const TCoordinatePoint b = {k.PointC.X - 2 * k.PointB.X + k.PointA.X,
                                k.PointC.Y - 2 * k.PointB.Y + k.PointA.Y};
    const TCoordinatePoint c = {k.PointD.X - 3 * k.PointC.X + 3 * k.PointB.X - k.PointA.X,
                                k.PointD.Y - 3 * k.PointC.Y + 3 * k.PointB.Y - k.PointA.Y};
    const double qa = cross(b, c);
    const double qb = cross(a, c);
    const double qc = cross(a, b);
    std::vector<double> roots;
    if (std::fabs(qa) < 1e-9 * (std::fabs(qb) + std::fabs(qc))) {
        roots.push_back(-qc / qb);
    } else {
        const double disc = qb * qb - 4 * qa * qc;
        if (disc >= 0) {
            roots.push_back((-qb - std::sqrt(disc)) / (2 * qa));
            roots.push_back((-qb + std::sqrt(disc)) / (2 * qa));
        }
    }
    std::vector<double> inside;
    for (double r : roots) {
        if (r >= 0.01 && r <= 0.99) {
            inside.push_back(r);
        }
    }
    std::sort(inside.begin(), inside.end());
    return inside;
}

// Signed curvature numerator B'(t) x B''(t).
double CurvatureSign(const TBezierCubic& k, double t) {
    const double h = 1e-5;
    const TCoordinatePoint p0 = CubicPointAt(k, t - h);
    const TCoordinatePoint p1 = CubicPointAt(k, t);
    const TCoordinatePoint p2 = CubicPointAt(k, t + h);
    return (p1.X - p0.X) * (p2.Y - p1.Y) - (p1.Y - p0.Y) * (p2.X - p1.X);
}

// The quadratic pieces of points appended from index aFirst on, closed by aEnd.
std::vector<TBezierQuadratic> ChainFrom(const TContour& aContour, int32_t aFirst,
                                        const TCoordinatePoint& aEnd) {
    std::vector<TBezierQuadratic> pieces;
    for (int32_t i = aFirst; i + 1 < aContour.Count(); i += 2) {
        const TCoordinatePoint next = i + 2 < aContour.Count() ? aContour[i + 2]->Coordinate : aEnd;
        pieces.push_back({aContour[i]->Coordinate, aContour[i + 1]->Coordinate, next});
    }
    return pieces;
}

// The distance from p to the quadratic curve, found apart from the code under test: the ends, and the
// minima of |Q(t) - p|^2 where its derivative changes sign from - to +, bisected.
double QuadraticDistance(const TBezierQuadratic& q, const TCoordinatePoint& p) {
    const auto distance = [&](double t) { return TCoordinatePoint::DistanceTo(QuadraticPointAt(q, t), p); };
    const auto slope = [&](double t) {
        const TCoordinatePoint at = QuadraticPointAt(q, t);
        const double dx = (1 - t) * (q.PointB.X - q.PointA.X) + t * (q.PointC.X - q.PointB.X);
        const double dy = (1 - t) * (q.PointB.Y - q.PointA.Y) + t * (q.PointC.Y - q.PointB.Y);
        return (at.X - p.X) * dx + (at.Y - p.Y) * dy;
    };
    double best = std::min(distance(0), distance(1));
    constexpr int kSteps = 64;
    double previous = slope(0);
    for (int i = 1; i <= kSteps; ++i) {
        const double t = static_cast<double>(i) / kSteps;
        const double current = slope(t);
        if (previous < 0 && current >= 0) {
            double lo = t - 1.0 / kSteps;
            double hi = t;
            for (int k = 0; k < 60; ++k) {
                const double mid = (lo + hi) / 2;
                (slope(mid) < 0 ? lo : hi) = mid;
            }
            best = std::min(best, distance((lo + hi) / 2));
        }
        previous = current;
    }
    return best;
}

// The largest distance from 1001 samples of the cubic to the nearest of the quadratic pieces.
double ChainDeviation(const TBezierCubic& aCubic, const std::vector<TBezierQuadratic>& aPieces) {
    double worst = 0;
    for (int k = 0; k <= 1000; ++k) {
        const TCoordinatePoint sample = CubicPointAt(aCubic, k / 1000.0);
        double nearest = 1e300;
        for (const TBezierQuadratic& q : aPieces) {
            nearest = std::min(nearest, QuadraticDistance(q, sample));
        }
        worst = std::max(worst, nearest);
    }
    return worst;
}

// Samples every 0.02 of the parameter bound a fit's deviation there; between samples a slack of 10% of
// the tolerance plus 0.01 units covers what a quadratic piece can drift.
double FitBound(double aTolerance) {
    return 1.1 * aTolerance + 0.01;
}

void ExpectChainShape(const TContour& aContour, int32_t aFirst) {
    ASSERT_EQ((aContour.Count() - aFirst) % 2, 0);
    for (int32_t i = aFirst; i < aContour.Count(); ++i) {
        EXPECT_EQ(aContour[i]->OnCurve, (i - aFirst) % 2 == 0) << i;
        EXPECT_TRUE(aContour[i]->Flags.IsEmpty()) << i;
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// Measures

TEST(CurveApproximation, QuadraticToCubicIsTheDegreeElevation) {
    const TBezierCubic c = QuadraticToCubicBezier(P(0, 0), P(30, 60), P(90, 0));
    EXPECT_EQ(c.PointA, P(0, 0));
    EXPECT_EQ(c.PointB, P(20, 40));
    EXPECT_EQ(c.PointC, P(50, 40));
    EXPECT_EQ(c.PointD, P(90, 0));
    for (double t : {0.1, 0.37, 0.5, 0.9}) {
        const TCoordinatePoint q = QuadraticPointAt(P(0, 0), P(30, 60), P(90, 0), t);
        const TCoordinatePoint k = CubicPointAt(c, t);
        EXPECT_NEAR(q.X, k.X, 1e-9);
        EXPECT_NEAR(q.Y, k.Y, 1e-9);
    }
}

TEST(CurveApproximation, LengthsAgreeWithFontTools) {
    static const char* kScript = R"(
import sys
from fontTools.misc.bezierTools import calcQuadraticArcLength, calcCubicArcLength
with open(sys.argv[1]) as f, open(sys.argv[2], 'w') as out:
    for line in f:
        v = [float(x) for x in line.split()]
        pts = list(zip(v[0::2], v[1::2]))
        n = calcQuadraticArcLength(*pts) if len(pts) == 3 else calcCubicArcLength(*pts, tolerance=1e-4)
        out.write(repr(float(n)) + '\n')
)";
    std::vector<std::vector<double>> curves = {
        {0, 0, 50, 100, 100, 0},          {0, 0, 50, 0, 100, 0},        {0, 0, 0, 100, 100, 100, 100, 0},
        {0, 0, 100, 100, 0, 100, 100, 0}, {0, 0, 0, 0, 100, 0, 100, 0}, {10, 10, 400, -20, -300, 50, 40, 600},
    };
    std::mt19937 random(21);
    std::uniform_int_distribution<int> coordinate(-500, 500);
    for (int i = 0; i < 30; ++i) {
        std::vector<double> v;
        for (int k = 0; k < (i % 2 == 0 ? 6 : 8); ++k) {
            v.push_back(coordinate(random));
        }
        curves.push_back(v);
    }
    std::vector<std::string> lines;
    for (const auto& v : curves) {
        std::ostringstream s;
        s.precision(17);
        for (double x : v) {
            s << x << ' ';
        }
        lines.push_back(s.str());
    }
    const std::vector<std::string> out = qm::testing::RunPythonOracle(kScript, lines);
    ASSERT_EQ(out.size(), curves.size());
    for (size_t i = 0; i < curves.size(); ++i) {
        const auto& v = curves[i];
        const double ours =
            v.size() == 6 ? QuadraticCurveLength({P(v[0], v[1]), P(v[2], v[3]), P(v[4], v[5])})
                          : CubicCurveLength({P(v[0], v[1]), P(v[2], v[3]), P(v[4], v[5]), P(v[6], v[7])});
        const double theirs = std::stod(out[i]);
        EXPECT_NEAR(ours, theirs, 1e-4 * std::max(1.0, theirs)) << lines[i];
    }
}

TEST(CurveApproximation, InflectionsMatchClosedFormAndCurvature) {
    std::mt19937 random(22);
    int withInflection = 0;
    for (int i = 0; i < 300; ++i) {
        const TBezierCubic k = RandomCubic(random, 300);
        TExtremes list;
        const bool found = CubicInflections(k, list);
        std::vector<double> ours;
        for (int32_t j = 0; j < list.Count(); ++j) {
            ours.push_back(list[j]);
        }
        std::sort(ours.begin(), ours.end());
        const std::vector<double> expected = ClosedFormInflections(k);
        EXPECT_EQ(found, !expected.empty()) << i;
        ASSERT_EQ(ours.size(), expected.size()) << i;
        for (size_t j = 0; j < ours.size(); ++j) {
            EXPECT_NEAR(ours[j], expected[j], 1e-7) << i;
            // The curvature changes sign there (away from cusps, where it would vanish on both sides).
            const double before = CurvatureSign(k, ours[j] - 1e-3);
            const double after = CurvatureSign(k, ours[j] + 1e-3);
            if (std::fabs(before) > 1e-9 && std::fabs(after) > 1e-9) {
                EXPECT_LT(before * after, 0) << i;
            }
        }
        withInflection += found ? 1 : 0;
    }
    EXPECT_GT(withInflection, 30);

    // An S-curve with its inflection in the middle; an arch has none.
    TExtremes s;
    ASSERT_TRUE(CubicInflections({P(0, 0), P(100, 100), P(0, 100), P(100, 200)}, s));
    ASSERT_EQ(s.Count(), 1);
    EXPECT_NEAR(s[0], 0.5, 1e-9);
    TExtremes arch;
    EXPECT_FALSE(CubicInflections({P(0, 0), P(0, 100), P(100, 100), P(100, 0)}, arch));
    EXPECT_EQ(arch.Count(), 0);
}

TEST(CurveApproximation, StraightCubicsHaveNoInflection) {
    // Collinear control points between the ends, at positions where rounding leaves a tiny curvature
    // whose sign changes inside the curve (the middle two), and handles on the ends.
    const std::vector<TBezierCubic> straight = {
        {P(0, 0), P(100.0 / 3, 100.0 / 3 * 0.7), P(200.0 / 3, 200.0 / 3 * 0.7), P(100, 70)},
        {P(-67.253555843663378, 101.84762426822829), P(35.68091509935735, 135.03548402050467),
         P(105.10090558641028, 157.41769366496865), P(261.3234436228081, 207.78655100690435)},
        {P(-33.928263717640334, -162.25366785031034), P(-10.42219666343097, 14.604465653157291),
         P(-8.9755760439803076, 25.488745956350726), P(20.648344330590362, 248.37721353449865)},
        {P(0, 0), P(0, 0), P(100, 100), P(100, 100)},
        {P(10, 10), P(10, 10), P(10, 10), P(10, 10)},
    };
    for (const TBezierCubic& k : straight) {
        TExtremes list;
        EXPECT_FALSE(CubicInflections(k, list));
        EXPECT_EQ(list.Count(), 0);
        TContour contour(TBezierCurve::bcQuadraticTTF);
        AppendCubicAsQuadratics(contour, k, 0.5);
        EXPECT_EQ(contour.Count(), 2) << "a straight cubic is one quadratic piece";
    }
}

// ---------------------------------------------------------------------------------------------------
// Fitting

TEST(CurveApproximation, FitOfSpecialCubics) {
    // A degree-elevated quadratic: its tangents cross at the quadratic's control point.
    const TQuadraticFitResult elevated =
        FitQuadraticToCubic(QuadraticToCubicBezier(P(0, 0), P(30, 60), P(90, 0)), 0.1);
    EXPECT_TRUE(elevated.Accepted);
    EXPECT_NEAR(elevated.ControlPoint.X, 30, 1e-9);
    EXPECT_NEAR(elevated.ControlPoint.Y, 60, 1e-9);
    EXPECT_LT(elevated.Error, 1e-6);

    // Handles on the end points: the control point is D and the line is drawn exactly.
    const TQuadraticFitResult line = FitQuadraticToCubic({P(0, 0), P(0, 0), P(100, 50), P(100, 50)}, 0.5);
    EXPECT_TRUE(line.Accepted);
    EXPECT_EQ(line.ControlPoint, P(100, 50));

    // A horizontal start tangent, an end tangent neither horizontal nor vertical, tangents that do not
    // make a good fit: the control point keeps the start tangent.
    const TBezierCubic k{P(0, 0), P(40, 0), P(90, 60), P(100, 100)};
    const TQuadraticFitResult horizontal = FitQuadraticToCubic(k, 0.01);
    EXPECT_NEAR(horizontal.ControlPoint.Y, 0, 1e-12);
    EXPECT_NEAR(horizontal.ControlPoint.X, 60, 1e-12);

    // A tiny cubic is always accepted, with error 0.
    const TBezierCubic tinyCubic{P(5, 5), P(5, 5), P(5.03, 5.01), P(5.02, 5.02)};
    const TQuadraticFitResult tiny = FitQuadraticToCubic(tinyCubic, 0.001);
    EXPECT_TRUE(tiny.Accepted);
    EXPECT_EQ(tiny.Error, 0);
    EXPECT_EQ(CountQuadraticPieces(tinyCubic, 0.001), 1);
}

TEST(CurveApproximation, AcceptedFitsStayWithinTheTolerance) {
    // Cubics near a quadratic curve: degree-elevated ones with their handles moved a little.
    std::mt19937 random(23);
    std::uniform_real_distribution<double> coordinate(-200, 200);
    std::uniform_real_distribution<double> nudge(-6, 6);
    int accepted = 0;
    for (int i = 0; i < 200; ++i) {
        TBezierCubic k = QuadraticToCubicBezier(P(coordinate(random), coordinate(random)),
                                                P(coordinate(random), coordinate(random)),
                                                P(coordinate(random), coordinate(random)));
        k.PointB = P(k.PointB.X + nudge(random), k.PointB.Y + nudge(random));
        k.PointC = P(k.PointC.X + nudge(random), k.PointC.Y + nudge(random));
        const double tolerance = std::vector<double>{0.25, 1, 4}[i % 3];
        const TQuadraticFitResult fit = FitQuadraticToCubic(k, tolerance);
        if (!fit.Accepted) {
            continue;
        }
        ++accepted;
        EXPECT_LE(fit.Error, tolerance);
        const double deviation = ChainDeviation(k, {{k.PointA, fit.ControlPoint, k.PointD}});
        EXPECT_LE(deviation, FitBound(tolerance)) << i;
    }
    EXPECT_GT(accepted, 50);
}

TEST(CurveApproximation, ChainsFollowTheCubic) {
    std::mt19937 random(24);
    for (int i = 0; i < 40; ++i) {
        const TBezierCubic k = RandomCubic(random, 500);
        const double tolerance = std::vector<double>{0.2, 1, 3}[i % 3];
        TContour contour(TBezierCurve::bcQuadraticTTF);
        contour.AddNewCoordinatePoint(P(-1, -1), true, {}); // what came before stays
        AppendCubicAsQuadratics(contour, k, tolerance);
        ASSERT_GE(contour.Count(), 3);
        EXPECT_EQ(contour[0]->Coordinate, P(-1, -1));
        ExpectChainShape(contour, 1);
        EXPECT_EQ(contour[1]->Coordinate, k.PointA);
        const std::vector<TBezierQuadratic> chain = ChainFrom(contour, 1, k.PointD);
        EXPECT_LE(ChainDeviation(k, chain), FitBound(tolerance)) << i;

        // Every inflection of the cubic is where one piece ends and the next begins.
        TExtremes inflections;
        CubicInflections(k, inflections);
        if (inflections.Count() > 0) {
            const TCoordinatePoint at = CubicPointAt(k, inflections[0]);
            bool onBoundary = false;
            for (int32_t j = 1; j < contour.Count(); j += 2) {
                onBoundary = onBoundary || TCoordinatePoint::DistanceTo(contour[j]->Coordinate, at) < 1e-6;
            }
            EXPECT_TRUE(onBoundary) << i;
        }

        // The compatible form: the counted number of pieces, each accepted.
        const int32_t count = CountQuadraticPieces(k, tolerance);
        ASSERT_GE(count, 1);
        ASSERT_LE(count, 21);
        TContour pieces(TBezierCurve::bcQuadraticTTF);
        AppendCubicAsQuadraticPieces(pieces, k, tolerance, count);
        EXPECT_EQ(pieces.Count(), 2 * count);
        ExpectChainShape(pieces, 0);
        if (count <= 20) {
            EXPECT_LE(ChainDeviation(k, ChainFrom(pieces, 0, k.PointD)), FitBound(tolerance)) << i;
        }
    }
}

TEST(CurveApproximation, SpecialChains) {
    // A degree-elevated quadratic gives back its quadratic: start and control point.
    TContour elevated(TBezierCurve::bcQuadraticTTF);
    AppendCubicAsQuadratics(elevated, QuadraticToCubicBezier(P(0, 0), P(30, 60), P(90, 0)), 0.1);
    ASSERT_EQ(elevated.Count(), 2);
    EXPECT_EQ(elevated[0]->Coordinate, P(0, 0));
    EXPECT_TRUE(elevated[0]->OnCurve);
    EXPECT_NEAR(elevated[1]->Coordinate.X, 30, 1e-9);
    EXPECT_NEAR(elevated[1]->Coordinate.Y, 60, 1e-9);
    EXPECT_FALSE(elevated[1]->OnCurve);

    // An S-curve: split at its inflection (t = 0.5, the point (50, 100)) before fitting.
    TContour s(TBezierCurve::bcQuadraticTTF);
    AppendCubicAsQuadratics(s, {P(0, 0), P(100, 100), P(0, 100), P(100, 200)}, 1);
    ASSERT_GE(s.Count(), 4);
    bool split = false;
    for (int32_t j = 0; j < s.Count(); j += 2) {
        split = split || TCoordinatePoint::DistanceTo(s[j]->Coordinate, P(50, 100)) < 1e-9;
    }
    EXPECT_TRUE(split);

    // Exactly the count asked for, accepted or not; a large cubic with a tight tolerance needs more
    // than 20 pieces.
    const TBezierCubic big{P(0, 0), P(0, 16000), P(16000, -16000), P(16000, 16000)};
    EXPECT_EQ(CountQuadraticPieces(big, 0.001), 21);
    TContour three(TBezierCurve::bcQuadraticTTF);
    AppendCubicAsQuadraticPieces(three, big, 0.001, 3);
    EXPECT_EQ(three.Count(), 6);
    EXPECT_EQ(three[0]->Coordinate, big.PointA);
    const TCoordinatePoint third = CubicPointAt(big, 1.0 / 3);
    EXPECT_NEAR(three[2]->Coordinate.X, third.X, 1e-6);
    EXPECT_NEAR(three[2]->Coordinate.Y, third.Y, 1e-6);
}

TEST(CurveApproximation, BadArgumentsRaiseBeforeTheContourChanges) {
    const TBezierCubic k{P(0, 0), P(0, 100), P(100, 100), P(100, 0)};
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    TContour contour(TBezierCurve::bcQuadraticTTF);
    contour.AddNewCoordinatePoint(P(1, 1), true, {});
    for (double tolerance : {0.0, -1.0, nan, inf, -inf}) {
        EXPECT_THROW(AppendCubicAsQuadratics(contour, k, tolerance), EArgumentException) << tolerance;
        EXPECT_THROW(AppendCubicAsQuadraticPieces(contour, k, tolerance, 2), EArgumentException) << tolerance;
        EXPECT_THROW(CountQuadraticPieces(k, tolerance), EArgumentException) << tolerance;
        EXPECT_THROW(FitQuadraticToCubic(k, tolerance), EArgumentException) << tolerance;
    }
    for (const TBezierCubic& bad : {TBezierCubic{P(0, 0), P(nan, 1), P(2, 2), P(3, 3)},
                                    TBezierCubic{P(0, 0), P(1, 1), P(2, 2), P(3, inf)}}) {
        EXPECT_THROW(AppendCubicAsQuadratics(contour, bad, 1), EArgumentException);
        EXPECT_THROW(AppendCubicAsQuadraticPieces(contour, bad, 1, 2), EArgumentException);
        EXPECT_THROW(CountQuadraticPieces(bad, 1), EArgumentException);
    }
    EXPECT_THROW(AppendCubicAsQuadraticPieces(contour, k, 1, 0), EArgumentOutOfRangeException);
    ASSERT_EQ(contour.Count(), 1);
    EXPECT_EQ(contour[0]->Coordinate, P(1, 1));

    // A measure with no positive limit takes no sample.
    EXPECT_EQ(MeasureQuadraticFit({P(0, 0), P(500, 500), P(100, 0)}, k, 0), 0);
}

TEST(CurveApproximation, HugeCoordinatesEndInBoundedTime) {
    // No fit can meet the tolerance at this scale; the piece search gives up at a bound.
    const TBezierCubic huge{P(0, 0), P(0, 1e200), P(1e200, 1e200), P(1e200, 0)};
    TContour contour(TBezierCurve::bcQuadraticTTF);
    AppendCubicAsQuadratics(contour, huge, 1);
    EXPECT_GT(contour.Count(), 0);
    EXPECT_LE(contour.Count(), 2000);
    ExpectChainShape(contour, 0);
}

} // namespace QM_UNITY_ID
