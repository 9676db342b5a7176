// The geometry primitives of TIntersecting: distances, tolerant tests with their exact tolerances, boxes,
// flatness, line crossings and the shape predicates. Control-point bounds and line crossings are judged
// by fontTools (ControlBoundsPen, lineLineIntersections) on tables of cases in one Python run each.

#include "geometry/plane_geometry.h"

#include "fontdata/records/line_double.h"
#include "geometry/outline_contours.h"

#include <gtest/gtest.h>

#include "support/python_oracle.h"

#include <unistd.h>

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

using TI = TIntersecting;

TCoordinatePoint P(double x, double y) {
    return {x, y};
}

void ExpectNear(const TCoordinatePoint& actual, const TCoordinatePoint& expected, double tolerance,
                const std::string& what = {}) {
    EXPECT_NEAR(actual.X, expected.X, tolerance) << what;
    EXPECT_NEAR(actual.Y, expected.Y, tolerance) << what;
}

void ExpectNear(const TLineDouble& actual, const TLineDouble& expected, double tolerance) {
    ExpectNear(actual.Point1, expected.Point1, tolerance, "start");
    ExpectNear(actual.Point2, expected.Point2, tolerance, "end");
}

const char* const kIscBoundsOracle = R"PY(
import sys
from fontTools.pens.boundsPen import ControlBoundsPen
out = []
for line in open(sys.argv[1]):
    f = line.split()
    v = [float(x) for x in f[1:]]
    pts = [(v[i], v[i + 1]) for i in range(0, len(v), 2)]
    pen = ControlBoundsPen(None)
    pen.moveTo(pts[0])
    if f[0] == "q":
        pen.qCurveTo(*pts[1:])
    else:
        pen.curveTo(*pts[1:])
    pen.endPath()
    out.append("%r %r %r %r" % pen.bounds)
with open(sys.argv[2], "w") as o:
    o.write("\n".join(out) + "\n")
)PY";

const char* const kIscLinesOracle = R"PY(
import sys
from fontTools.misc.bezierTools import lineLineIntersections
out = []
for line in open(sys.argv[1]):
    v = [float(x) for x in line.split()[1:]]
    found = lineLineIntersections((v[0], v[1]), (v[2], v[3]), (v[4], v[5]), (v[6], v[7]))
    out.append(" ".join(["%d" % len(found)] + ["%r %r" % i.pt for i in found]))
with open(sys.argv[2], "w") as o:
    o.write("\n".join(out) + "\n")
)PY";

} // namespace

TEST(Intersecting, IntegerDistancesUse64Bits) {
    EXPECT_DOUBLE_EQ(TI::DistanceBetweenPoints(TPoint{0, 0}, TPoint{3, 4}), 5);
    // 46341 squared no longer fits a signed 32-bit sum.
    EXPECT_DOUBLE_EQ(TI::DistanceBetweenPoints(TPoint{-20000, 7}, TPoint{26341, 7}), 46341);
    const int32_t lo = std::numeric_limits<int32_t>::min();
    const int32_t hi = std::numeric_limits<int32_t>::max();
    EXPECT_NEAR(TI::DistanceBetweenPoints(TPoint{lo, lo}, TPoint{hi, hi}), std::sqrt(2.0) * 4294967295.0,
                1e-3);
    EXPECT_DOUBLE_EQ(TI::DistanceBetweenPoints(P(1, 1), P(4, 5)), 5);
    EXPECT_DOUBLE_EQ(TI::MaxHorVerDistanceBetweenPoints(P(1, 1), P(4, -6)), 7);
    EXPECT_DOUBLE_EQ(TI::LineLength(LineDouble(1, 1, 4, 5)), 5);
}

TEST(Intersecting, DistancesToLinesAndSegments) {
    const double r2 = std::sqrt(2.0);
    // The infinite line, also beyond the ends.
    EXPECT_NEAR(TI::DistancePointToLine(P(0, 10), LineDouble(0, 0, 10, 10)), 10 / r2, 1e-12);
    EXPECT_NEAR(TI::DistancePointToLine(P(20, 0), LineDouble(0, 0, 10, 10)), 20 / r2, 1e-12);
    EXPECT_NEAR(TI::DistancePointToLine(P(8, 100), LineDouble(5, 0, 5, 10)), 3, 1e-12);
    EXPECT_NEAR(TI::DistancePointToLine(P(0, 7), LineDouble(-3, 1, 9, 1)), 6, 1e-12);
    // Through a point with a mathematical angle.
    EXPECT_NEAR(TI::DistancePointToLine(P(0, 0), 90, P(3, 7)), 3, 1e-12);
    EXPECT_NEAR(TI::DistancePointToLine(P(0, 0), 45, P(0, 10)), 10 / r2, 1e-12);
    // The segment: the nearer end outside its span, the point of a zero-length one.
    EXPECT_NEAR(TI::DistancePointToLineEx(P(5, 3), LineDouble(0, 0, 10, 0)), 3, 1e-12);
    EXPECT_NEAR(TI::DistancePointToLineEx(P(13, 4), LineDouble(0, 0, 10, 0)), 5, 1e-12);
    EXPECT_NEAR(TI::DistancePointToLineEx(P(-3, -4), LineDouble(0, 0, 10, 0)), 5, 1e-12);
    EXPECT_NEAR(TI::DistancePointToLineEx(P(5, 6), LineDouble(2, 2, 2, 2)), 5, 1e-12);
}

TEST(Intersecting, SamenessTestsKeepTheirOwnTolerances) {
    // SamePoint is strict: 0.001 apart is not the same at margin 0.001, and margin 0 matches nothing.
    EXPECT_FALSE(TI::SamePoint(P(0, 0), P(0.001, 0), 0.001));
    EXPECT_FALSE(TI::SamePointEx(P(0, 0), P(0, 0.001)));
    EXPECT_TRUE(TI::SamePointEx(P(0, 0), P(0.0009, -0.0009)));
    EXPECT_FALSE(TI::SamePoint(P(1, 1), P(1, 1), 0));
    // SamePointIntersecting is the inclusive 1e-7 test.
    EXPECT_TRUE(TI::SamePointIntersecting(P(0, 0), P(1e-7, -1e-7)));
    EXPECT_FALSE(TI::SamePointIntersecting(P(0, 0), P(2e-7, 0)));
    EXPECT_TRUE(TI::SameValueEx(0, 0.001));
    EXPECT_FALSE(TI::SameValueEx(0, 0.0011));
    // Rounding ties to even.
    EXPECT_TRUE(TI::SameRoundedValue(2.5, 2));
    EXPECT_TRUE(TI::SameRoundedValue(3.5, 4));
    EXPECT_FALSE(TI::SameRoundedValue(2.5, 3));
    EXPECT_TRUE(TI::SameRoundedPoint(P(0.5, 1.5), P(0, 2)));
    EXPECT_FALSE(TI::SameRoundedPoint(P(0.5, 1.5), P(0, 1)));
    EXPECT_EQ(TI::RoundPoint(P(2.5, -2.5)), P(2, -2));
    EXPECT_EQ(TI::RoundPoint(P(2.6, -3.5)), P(3, -4));
}

TEST(Intersecting, SameAngleAcrossTheSeam) {
    struct Case {
        double a, b;
        bool expected;
    };
    const Case cases[] = {
        {-179.9995, 179.9999, true}, {179.9999, -179.9995, true}, {-179, 180.0005, false},
        {10, 10.001, true},          {10, 10.0011, false},        {-180, 180, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TI::SameAngle(c.a, c.b), c.expected) << c.a << " " << c.b;
    }
}

TEST(Intersecting, ValueBetween) {
    struct Case {
        double v, lo, hi;
        bool include, expected;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {0, 0, 1, false, false},
        {0, 0, 1, true, true},
        {0.5, 0, 1, false, true},
        {1.5, 0, 1, true, false},
        {-0.5, 0, 1, true, false},
        {1 + 1e-13, 0, 1, true, true}, // within 1e-12 of a bound counts as on it
        {1 - 1e-13, 0, 1, false, false},
        {2e-12, 0, 1, false, true},
        {1e6 + 1e-7, 0, 1e6, true, true}, // the tolerance grows with the values: 1e-6 here
        {1e6 - 1e-7, 0, 1e6, false, false},
        {nan, 0, 1, true, false},
        {nan, 0, 1, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TI::ValueBetween(c.v, c.lo, c.hi, c.include), c.expected)
            << c.v << " in " << c.lo << ".." << c.hi << " include " << c.include;
    }
}

TEST(Intersecting, PointsBetweenBeyondAndOnLines) {
    EXPECT_EQ(TI::PointBetween(P(0, 0), P(10, 20)), P(5, 10));
    EXPECT_EQ(TI::PointBetweenEx(P(0, 0), P(10, 20), 0.25), P(2.5, 5));
    EXPECT_EQ(TI::PointExtended(P(1, 1), P(3, 4)), P(5, 7));
    EXPECT_EQ(TI::ForcePointInBoundingBox(DoubleRect(0, 0, 10, 10), P(-5, 20)), P(0, 10));
    EXPECT_EQ(TI::ForcePointInBoundingBox(DoubleRect(0, 0, 10, 10), P(4, 6)), P(4, 6));
    ExpectNear(TI::ClosestPointOnLine(LineDouble(0, 0, 10, 10), P(0, 10)), P(5, 5), 1e-12);
    ExpectNear(TI::ClosestPointOnLine(LineDouble(0, 0, 10, 10), P(30, 10)), P(20, 20), 1e-12);
    EXPECT_EQ(TI::ClosestPointOnLine(LineDouble(3, 3, 3, 3), P(7, 1)), P(7, 1));
    ExpectNear(TI::ClosestPointOnLine(P(0, 0), 0, P(4, 9)), P(4, 0), 1e-12);
    ExpectNear(TI::ClosestPointOnLine(P(0, 0), 90, P(4, 9)), P(0, 9), 1e-12);
    ExpectNear(TI::ClosestPointOnLine(P(1, 1), 45, P(1, 3)), P(2, 2), 1e-12);
}

TEST(Intersecting, BoxesAndPointsInThem) {
    EXPECT_EQ(TI::MakeBoundingBox(P(10, -5), P(2, 7)), DoubleRect(2, -5, 10, 7));
    EXPECT_EQ(TI::MakeBoundingBoxFromSinglePoint(P(3, 4)), DoubleRect(3, 4, 3, 4));
    EXPECT_EQ(TI::MergeBoundingBoxes(DoubleRect(0, 0, 1, 1), DoubleRect(5, -2, 6, 0)),
              DoubleRect(0, -2, 6, 1));
    EXPECT_EQ(TI::MergeBoundingBoxAndPoint(DoubleRect(0, 0, 1, 1), P(5, -2)), DoubleRect(0, -2, 5, 1));
    EXPECT_EQ(TI::BoundingBoxAddMargin(DoubleRect(0, 0, 1, 1), 2), DoubleRect(-2, -2, 3, 3));
    EXPECT_EQ(TI::BezierGlyfBoundingBox({P(0, 0), P(50, 100), P(100, 0)}), DoubleRect(0, 0, 100, 100));
    EXPECT_EQ(TI::BezierCubicGlyfBoundingBox({P(0, 0), P(-10, 80), P(90, -20), P(100, 0)}),
              DoubleRect(-10, -20, 100, 80));
    // PointInRect takes the rectangle as it is; PointInRectMargin normalises it first.
    EXPECT_FALSE(TI::PointInRect(DoubleRect(10, 0, 0, 10), P(5, 5)));
    EXPECT_TRUE(TI::PointInRectMargin(DoubleRect(10, 0, 0, 10), P(5, 5), 0));
    EXPECT_TRUE(TI::PointInRect(DoubleRect(0, 0, 10, 10), P(10, 10)));
    EXPECT_TRUE(TI::PointInRectMargin(DoubleRect(0, 0, 10, 10), P(10.5, 5), 0.5));
    EXPECT_FALSE(TI::PointInRectMargin(DoubleRect(0, 0, 10, 10), P(10.5, 5), 0.4));
    // Near a side line anywhere along it, not only within the rectangle.
    EXPECT_TRUE(TI::PointOnBoundingRect(DoubleRect(0, 0, 10, 10), P(50, 10.05), 0.1));
    EXPECT_TRUE(TI::PointOnBoundingRect(DoubleRect(0, 0, 10, 10), P(-0.1, 5), 0.1));
    EXPECT_FALSE(TI::PointOnBoundingRect(DoubleRect(0, 0, 10, 10), P(5, 5), 0.1));
}

TEST(Intersecting, BoxOverlapsWithTheirMargins) {
    EXPECT_TRUE(TI::OverlappingBoundingBoxesReal(DoubleRect(0, 0, 10, 10), DoubleRect(10, 0, 20, 10)));
    EXPECT_FALSE(TI::OverlappingBoundingBoxesReal(DoubleRect(0, 0, 10, 10), DoubleRect(10.001, 0, 20, 10)));
    EXPECT_FALSE(TI::OverlappingBoundingBoxesReal(DoubleRect(0, 0, 10, 10), DoubleRect(0, -5, 10, -0.5)));
    EXPECT_TRUE(TI::OverlappingBoundingBoxesReal(DoubleRect(10, 10, 0, 0), DoubleRect(5, 5, 6, 6)));
    EXPECT_FALSE(TI::OverlappingBoundingBoxesReal(DoubleRect(10, 0, 0, 10), DoubleRect(20, 0, 30, 10)));

    // Curve boxes grow by 1e-5 each: a gap of 1.5e-5 closes, one of 2.5e-5 does not.
    const TBezierQuadratic q{P(0, 0), P(5, 10), P(10, 0)};
    const auto quadraticAt = [](double x) { return TBezierQuadratic{P(x, 0), P(x + 5, 10), P(x + 10, 0)}; };
    const auto cubicAt = [](double x) {
        return TBezierCubic{P(x, 0), P(x + 2, 10), P(x + 8, 10), P(x + 10, 0)};
    };
    const TBezierCubic c = cubicAt(0);
    EXPECT_TRUE(TI::OverlappingBoundingBoxes(q, quadraticAt(10 + 1.5e-5)));
    EXPECT_FALSE(TI::OverlappingBoundingBoxes(q, quadraticAt(10 + 2.5e-5)));
    EXPECT_TRUE(TI::OverlappingBoundingBoxesCubic(c, cubicAt(10 + 1.5e-5)));
    EXPECT_FALSE(TI::OverlappingBoundingBoxesCubic(c, cubicAt(10 + 2.5e-5)));
    EXPECT_TRUE(TI::OverlappingBoundingBoxesQuadraticCubic(q, cubicAt(10 + 1.5e-5)));
    EXPECT_FALSE(TI::OverlappingBoundingBoxesQuadraticCubic(q, cubicAt(-10 - 2.5e-5)));

    // Against a line: the line's own box, with 1e-5 for quadratic and 0.001 for cubic curves.
    EXPECT_TRUE(TI::OverlappingBoundingBoxAndLine(q, LineDouble(10.000005, 5, 20, 5)));
    EXPECT_FALSE(TI::OverlappingBoundingBoxAndLine(q, LineDouble(10.000015, 5, 20, 5)));
    EXPECT_FALSE(TI::OverlappingBoundingBoxAndLine(q, LineDouble(20, 5, 10.0009, 5)));
    EXPECT_TRUE(TI::OverlappingBoundingBoxBezierCubicAndLine(c, LineDouble(20, 5, 10.0009, 5)));
    EXPECT_FALSE(TI::OverlappingBoundingBoxBezierCubicAndLine(c, LineDouble(20, 5, 10.0011, 5)));
    EXPECT_FALSE(TI::OverlappingBoundingBoxBezierCubicAndLine(c, LineDouble(0, 10.0011, 10, 20)));
    // A line whose box overlaps counts, even when the line itself passes by.
    EXPECT_TRUE(TI::OverlappingBoundingBoxAndLine(q, LineDouble(-5, 30, 30, 5)));
}

TEST(Intersecting, FlatnessStopsSubdivision) {
    const TBezierQuadratic straight{P(0, 0), P(5, 0), P(10, 0)};
    EXPECT_FALSE(TI::Flat(straight, 0.02));
    EXPECT_TRUE(TI::Flat(straight, 0.01));
    EXPECT_TRUE(TI::Flat({P(0, 0), P(5, 5e-5), P(10, 0)}, 0.005));
    EXPECT_FALSE(TI::Flat({P(0, 0), P(5, 2e-4), P(10, 0)}, 0.005));
    // A control point beyond the chord's end is measured to that end.
    EXPECT_FALSE(TI::Flat({P(0, 0), P(10.001, 0), P(10, 0)}, 0.005));
    // The answer is the distance's, however close to the limit: control points a few units of the last
    // place either side of 1e-4 from the chord, before, on and beyond it, and chords of no length.
    for (const double along : {-3.0, 0.0, 0.37, 5.0, 13.0}) {
        for (const double chordEnd : {10.0, 1e-8, 0.0}) {
            for (int32_t ulps = -4; ulps <= 4; ++ulps) {
                double off = 1e-4;
                for (int32_t k = 0; k < std::abs(ulps); ++k) {
                    off = std::nextafter(off, ulps < 0 ? 0.0 : 1.0);
                }
                const TBezierQuadratic q{P(0, 0), P(along, off), P(chordEnd, 0)};
                const bool expected =
                    TI::DistancePointToLineEx(q.PointB, LineDouble(q.PointA, q.PointC)) < 1e-4;
                EXPECT_EQ(TI::Flat(q, 0.005), expected) << along << " " << chordEnd << " " << ulps;
            }
        }
    }

    const TBezierCubic tiny{P(0, 0), P(0.003, 0), P(0.006, 0), P(0.009, 0)};
    EXPECT_TRUE(TI::FlatCubic(tiny, 0.01));
    EXPECT_FALSE(TI::FlatCubic(tiny, 0.011));
    // Longer pieces are flat only at intervals of 1e-4 or less and when they bend little.
    const TBezierCubic gentle{P(0, 0), P(1, 0), P(2, 0.01), P(3, 0.03)};
    EXPECT_TRUE(TI::FlatCubic(gentle, 1e-4));
    EXPECT_FALSE(TI::FlatCubic(gentle, 2e-4));
    EXPECT_FALSE(TI::FlatCubic({P(0, 0), P(1, 0), P(2, 0.01), P(3, 0.08)}, 1e-4));
}

TEST(Intersecting, CrossingsOfInfiniteLines) {
    TCoordinatePoint cross;
    bool sameLine = true;
    ASSERT_TRUE(
        TI::IntersectingFullLines(LineDouble(0, 0, 10, 10), LineDouble(0, 10, 10, 0), cross, sameLine));
    ExpectNear(cross, P(5, 5), 1e-12);
    EXPECT_FALSE(sameLine);
    // Anywhere on both lines, not only on the segments.
    ASSERT_TRUE(TI::IntersectingFullLines(LineDouble(0, 0, 1, 1), LineDouble(10, 0, 10, 1), cross));
    ExpectNear(cross, P(10, 10), 1e-12);
    // Collinear: the second line's first point.
    ASSERT_TRUE(
        TI::IntersectingFullLines(LineDouble(0, 0, 10, 0), LineDouble(20, 0, 30, 0), cross, sameLine));
    EXPECT_EQ(cross, P(20, 0));
    EXPECT_TRUE(sameLine);
    // Parallel and distinct: no crossing, the point left alone.
    cross = P(-1, -1);
    EXPECT_FALSE(
        TI::IntersectingFullLines(LineDouble(0, 0, 10, 0), LineDouble(0, 1, 10, 1), cross, sameLine));
    EXPECT_FALSE(sameLine);
    EXPECT_EQ(cross, P(-1, -1));
}

TEST(Intersecting, SegmentInRectAndGuidelines) {
    const TDoubleRect rect = DoubleRect(0, 0, 100, 50);
    TLineDouble segment;
    // A horizontal line gives the piece between the left and right sides, outside the rectangle too.
    ASSERT_TRUE(TI::SegmentInRect(LineDouble(10, 80, 20, 80), rect, segment));
    ExpectNear(segment, LineDouble(0, 80, 100, 80), 1e-12);
    ASSERT_TRUE(TI::SegmentInRect(LineDouble(30, -5, 30, 5), rect, segment));
    ExpectNear(segment, LineDouble(30, 0, 30, 50), 1e-12);
    ASSERT_TRUE(TI::SegmentInRect(LineDouble(0, 0, 1, 1), rect, segment));
    ExpectNear(segment, LineDouble(0, 0, 100, 100), 1e-12);

    ExpectNear(TI::GetDiagonalGuidelineSegment(rect, LineDouble(30, -5, 30, 5)), LineDouble(30, 50, 30, 0),
               0);
    ExpectNear(TI::GetDiagonalGuidelineSegment(rect, LineDouble(0, 10, 10, 15)), LineDouble(0, 10, 100, 60),
               1e-12);
    ExpectNear(TI::GetDiagonalGuidelineSegment(rect, LineDouble(0, 0, 1, 2)), LineDouble(25, 50, 0, 0),
               1e-12);
    // A shallow line against a rectangle without height: the left side is a point off the line.
    ExpectNear(TI::GetDiagonalGuidelineSegment(DoubleRect(0, 10, 100, 10), LineDouble(0, 0, 10, 5)),
               LineDouble(0, 0, 0, 0), 0);
}

TEST(Intersecting, ShapePredicates) {
    // Inflection: the halves turn opposite ways, each by more than 0.1 degrees.
    EXPECT_TRUE(TI::IsInflection(P(0, 0), P(0, 100), P(50, 100), P(100, 100), P(100, 200)));
    EXPECT_FALSE(TI::IsInflection(P(0, 0), P(0, 100), P(50, 100), P(100, 100), P(100, 0)));
    EXPECT_FALSE(TI::IsInflection(P(0, 0), P(50, 0.01), P(100, 0), P(150, -0.01), P(200, 0)));

    EXPECT_TRUE(TI::IsLocalTopOrBottomLL(LineDouble(0, 0, 5, 10), LineDouble(5, 10, 10, 0), P(5, 10)));
    EXPECT_FALSE(TI::IsLocalTopOrBottomLL(LineDouble(0, 0, 5, 10), LineDouble(5, 10, 10, 20), P(5, 10)));
    EXPECT_FALSE(TI::IsLocalTopOrBottomLL(LineDouble(0, 0, 5, 10), LineDouble(5, 10, 10, 0), P(5, 10.001)));

    struct Case {
        TCrossArea other;
        bool touching;
    };
    // A path from the left through (0, 0) to the right, against:
    const TCrossArea horizontal{P(-10, 0), P(0, 0), P(10, 0)};
    const Case cases[] = {
        {{P(0, -10), P(0, 0), P(0, 10)}, false},    // one from below leaving upwards: a crossing
        {{P(-10, 10), P(0, 0), P(10, 10)}, true},   // a dip from above: both directions on one side
        {{P(-10, -10), P(0, 0), P(10, -10)}, true}, // a bump from below
        {{P(-10, 0), P(0, 0), P(10, 10)}, false},   // a shared direction counts as crossing
        {{P(-5, 10), P(0, 0), P(5, -10)}, false},   // crossing at a slant
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TI::TouchingCrossAreas(horizontal, c.other), c.touching)
            << c.other.Point1.X << "," << c.other.Point1.Y << " -> " << c.other.Point3.X << ","
            << c.other.Point3.Y;
    }
}

TEST(Intersecting, RedundantOnCurvePointBetweenTwoOffCurvePoints) {
    const auto on = [](double x, double y) { return TTrueTypePoint(P(x, y), true); };
    const auto off = [](double x, double y) { return TTrueTypePoint(P(x, y), false); };
    // Exactly where the midpoint of its handles would be implied.
    EXPECT_TRUE(TI::IsRedundantOnBetweenOffs(on(0, 0), off(20, 60), on(50, 75), off(80, 90), on(100, 100)));
    // Off-curve neighbours further out: the curve halves start at the implied midpoints.
    EXPECT_TRUE(
        TI::IsRedundantOnBetweenOffs(off(-10, 0), off(20, 60), on(50, 75), off(80, 90), off(120, 100)));
    // Close enough that the drawn halves move by less than 0.5.
    EXPECT_TRUE(
        TI::IsRedundantOnBetweenOffs(on(0, 0), off(20, 60), on(50.5, 75.3), off(80, 90), on(100, 100)));
    // On the handle line but 3 units from the midpoint: each half moves by 0.75.
    const double ux = 60 / std::sqrt(4500.0), uy = 30 / std::sqrt(4500.0);
    EXPECT_FALSE(TI::IsRedundantOnBetweenOffs(on(0, 0), off(20, 60), on(50 + 3 * ux, 75 + 3 * uy),
                                              off(80, 90), on(100, 100)));
    // 1.5 units off the handle line.
    EXPECT_FALSE(TI::IsRedundantOnBetweenOffs(on(0, 0), off(20, 60), on(50 - 1.5 * uy, 75 + 1.5 * ux),
                                              off(80, 90), on(100, 100)));
    // An extreme stays: the point lies on the top of the bounds of its neighbours.
    EXPECT_FALSE(TI::IsRedundantOnBetweenOffs(on(0, 0), off(0, 100), on(50, 100), off(100, 100), on(100, 0)));
    // Only an on-curve point between two off-curve points qualifies.
    EXPECT_FALSE(TI::IsRedundantOnBetweenOffs(on(0, 0), on(20, 60), on(50, 75), off(80, 90), on(100, 100)));
    EXPECT_FALSE(TI::IsRedundantOnBetweenOffs(on(0, 0), off(20, 60), off(50, 75), off(80, 90), on(100, 100)));
    EXPECT_FALSE(TI::IsRedundantOnBetweenOffs(on(0, 0), off(20, 60), on(50, 75), on(80, 90), on(100, 100)));
}

TEST(Intersecting, ControlBoundsAgreeWithFontTools) {
    std::mt19937 random(7731);
    std::uniform_real_distribution<double> coordinate(-2000, 2000);
    std::vector<TBezierQuadratic> quadratics = {{P(0, 0), P(50, 100), P(100, 0)},
                                                {P(5, 5), P(5, 5), P(5, 5)}};
    std::vector<TBezierCubic> cubics = {{P(0, 0), P(-10, 80), P(90, -20), P(100, 0)}};
    const auto point = [&] { return P(coordinate(random), coordinate(random)); };
    for (int i = 0; i < 15; ++i) {
        quadratics.push_back({point(), point(), point()});
        cubics.push_back({point(), point(), point(), point()});
    }
    std::vector<std::string> lines;
    for (const TBezierQuadratic& q : quadratics) {
        lines.push_back(qm::testing::OracleLine(
            "q", {q.PointA.X, q.PointA.Y, q.PointB.X, q.PointB.Y, q.PointC.X, q.PointC.Y}));
    }
    for (const TBezierCubic& c : cubics) {
        lines.push_back(qm::testing::OracleLine("c", {c.PointA.X, c.PointA.Y, c.PointB.X, c.PointB.Y,
                                                      c.PointC.X, c.PointC.Y, c.PointD.X, c.PointD.Y}));
    }
    const std::vector<std::string> out = qm::testing::RunPythonOracle(kIscBoundsOracle, lines);
    ASSERT_EQ(out.size(), lines.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        const TDoubleRect ours = i < quadratics.size()
                                     ? TI::BezierGlyfBoundingBox(quadratics[i])
                                     : TI::BezierCubicGlyfBoundingBox(cubics[i - quadratics.size()]);
        const std::vector<double> theirs = qm::testing::OracleNumbers(out[i]);
        ASSERT_EQ(theirs.size(), 4u) << out[i];
        // (xMin, yMin, xMax, yMax) is (Left, Top, Right, Bottom).
        EXPECT_NEAR(ours.Left, theirs[0], 0.01) << lines[i];
        EXPECT_NEAR(ours.Top, theirs[1], 0.01) << lines[i];
        EXPECT_NEAR(ours.Right, theirs[2], 0.01) << lines[i];
        EXPECT_NEAR(ours.Bottom, theirs[3], 0.01) << lines[i];
    }
}

TEST(Intersecting, LineCrossingsAgreeWithFontTools) {
    // Segments built to cross inside both (fontTools reports crossings of segments), and parallel pairs.
    std::mt19937 random(4242);
    std::uniform_real_distribution<double> coordinate(-1000, 1000);
    std::uniform_real_distribution<double> angle(0, 3.141592653589793);
    std::uniform_real_distribution<double> reach(5, 400);
    std::vector<TLineDouble> firsts, seconds;
    for (int i = 0; i < 30; ++i) {
        const TCoordinatePoint x = P(coordinate(random), coordinate(random));
        const double a1 = angle(random);
        // The second direction differs by at least 5 degrees: no (near-)collinear cases.
        const double a2 = a1 + 0.09 + std::fmod(angle(random), 3.141592653589793 - 0.18);
        const auto through = [&](double a) {
            const double r1 = reach(random), r2 = reach(random);
            return LineDouble(x.X - r1 * std::cos(a), x.Y - r1 * std::sin(a), x.X + r2 * std::cos(a),
                              x.Y + r2 * std::sin(a));
        };
        firsts.push_back(through(a1));
        seconds.push_back(through(a2));
    }
    firsts.push_back(LineDouble(0, 0, 10, 0));
    seconds.push_back(LineDouble(0, 1, 10, 1));
    firsts.push_back(LineDouble(3, -4, 3, 9));
    seconds.push_back(LineDouble(7, 2, 7, 20));
    firsts.push_back(LineDouble(0, 0, 10, 5));
    seconds.push_back(LineDouble(0, 3, 20, 13));
    std::vector<std::string> lines;
    for (size_t i = 0; i < firsts.size(); ++i) {
        const TLineDouble& l1 = firsts[i];
        const TLineDouble& l2 = seconds[i];
        lines.push_back(qm::testing::OracleLine(
            "l", {l1.x1(), l1.y1(), l1.x2(), l1.y2(), l2.x1(), l2.y1(), l2.x2(), l2.y2()}));
    }
    const std::vector<std::string> out = qm::testing::RunPythonOracle(kIscLinesOracle, lines);
    ASSERT_EQ(out.size(), lines.size());
    int crossings = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::vector<double> theirs = qm::testing::OracleNumbers(out[i]);
        ASSERT_FALSE(theirs.empty()) << lines[i];
        TCoordinatePoint cross;
        const bool found = TI::IntersectingFullLines(firsts[i], seconds[i], cross);
        EXPECT_EQ(found, theirs[0] == 1) << lines[i];
        if (found && theirs[0] == 1) {
            ++crossings;
            ExpectNear(cross, P(theirs[1], theirs[2]), 1e-6, lines[i]);
        }
    }
    EXPECT_EQ(crossings, 30);
}

} // namespace QM_UNITY_ID
