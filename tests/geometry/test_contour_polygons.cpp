/*
 * Tests the conversion of quadratic contours into integer device polygons, together with the
 * bounds and the distances computed from the same outlines. Small point lists become contours,
 * AddOutlines appends their flattened vertices to one TPolyPolyGon, and the tests read back the
 * vertex array and the per-contour counts. Those accumulate from call to call until Clear, so
 * several tests check totals or that a failed call leaves earlier contours in place. Expected
 * values are worked out by hand, except for curve accuracy and curve bounds, which a fontTools
 * script measures in one run over all its cases.
 */
#include "geometry/contour_polygons.h"

#include "geometry/outline_contours.h"
#include "rtl/exceptions.h"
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

// A contour point in font units, with y pointing up. On has no default, so a list that leaves it
// out yields an off-curve point.
struct PgPt {
    double X;
    double Y;
    bool On;
};

// Builds a quadratic contour and hands ownership to the caller. Many tests dereference the result
// inside a call, so that contour is destroyed at the end of the statement; the vertices read
// afterwards are the polygon's own.
std::unique_ptr<TContour> PgQuad(const std::vector<PgPt>& aPoints) {
    auto c = std::make_unique<TContour>(TBezierCurve::bcQuadraticTTF);
    for (const PgPt& p : aPoints) {
        c->AddNewPointDouble(p.X, p.Y, p.On);
    }
    return c;
}

// Sets the device and axis scales to 1 and touches nothing else: swap terms, offsets and origin
// keep their initial values. Device y still runs downwards, so contour point (0, 100) becomes
// vertex (0, -100).
void PgIdentity(TPolyPolyGon& poly) {
    poly.Scale = 1;
    poly.xscale = 1;
    poly.yscale = 1;
}

// Copies just the first NumberOfPoints entries, because that count, not the size of the array,
// tells how many vertices are in use.
std::vector<TPoint> PgVertices(const TPolyPolyGon& poly) {
    return {poly.PolysArray.begin(), poly.PolysArray.begin() + poly.NumberOfPoints};
}

// Serves as a plain four-vertex run, as the good contour that must survive a failing call, and as
// the left-hand shape in the distance test, where its right edge at x = 100 and its corner (100,
// 100) matter.
const std::vector<PgPt> kPgSquare = {{0, 0, true}, {0, 100, true}, {100, 100, true}, {100, 0, true}};

// Each case: "case Scale OriginX OriginY", its contour points "pt x y on", its device vertices "v x y".
// Answers per case: the largest distance of a vertex from the curve and of the curve from the polygon,
// both in device units, and the curve's bounds from BoundsPen.
const char* const kPgFlattenOracle = R"PY(
import math, sys
from fontTools.misc.bezierTools import linePointAtT, quadraticPointAtT
from fontTools.pens.basePen import BasePen
from fontTools.pens.boundsPen import BoundsPen
from fontTools.pens.pointPen import PointToSegmentPen

N = 100

class Sampler(BasePen):
    def __init__(self):
        super().__init__(None)
        self.samples = []
    def _moveTo(self, p):
        self.start = p
    def _lineTo(self, p):
        p0 = self._getCurrentPoint()
        self.samples += [linePointAtT(p0, p, i / N) for i in range(N + 1)]
    def _qCurveToOne(self, p1, p2):
        p0 = self._getCurrentPoint()
        self.samples += [quadraticPointAtT(p0, p1, p2, i / N) for i in range(N + 1)]
    def _closePath(self):
        self._lineTo(self.start)

def draw(points, pen):
    pp = PointToSegmentPen(pen)
    pp.beginPath()
    all_off = not any(on for _, _, on in points)
    for i, (x, y, on) in enumerate(points):
        prev_on = points[i - 1][2]
        kind = None if not on else ('line' if prev_on else 'qcurve')
        pp.addPoint((x, y), segmentType=None if all_off else kind)
    pp.endPath()

def seg_dist(p, a, b):
    ax, ay = a; bx, by = b; px, py = p
    dx, dy = bx - ax, by - ay
    L = dx * dx + dy * dy
    t = 0.0 if L == 0 else max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / L))
    return math.hypot(px - ax - t * dx, py - ay - t * dy)

def poly_dist(p, poly):
    return min(seg_dist(p, poly[i], poly[(i + 1) % len(poly)]) for i in range(len(poly)))

cases = []
for line in open(sys.argv[1]):
    f = line.split()
    if f[0] == 'case':
        cases.append({'s': float(f[1]), 'o': (float(f[2]), float(f[3])), 'pts': [], 'v': []})
    elif f[0] == 'pt':
        cases[-1]['pts'].append((float(f[1]), float(f[2]), f[3] == '1'))
    elif f[0] == 'v':
        cases[-1]['v'].append((float(f[1]), float(f[2])))
with open(sys.argv[2], 'w') as out:
    for c in cases:
        sampler = Sampler()
        draw(c['pts'], sampler)
        s, (ox, oy) = c['s'], c['o']
        dev = [(ox + s * x, oy - s * y) for x, y in sampler.samples]
        curve = dev
        vmax = max(poly_dist(v, curve) for v in c['v'])
        cmax = max(poly_dist(p, c['v']) for p in dev[::2])
        bp = BoundsPen(None)
        draw(c['pts'], bp)
        out.write('%r %r %r %r %r %r\n' % ((vmax, cmax) + bp.bounds))
)PY";

} // namespace

TEST(ContourPolygons, MapFollowsRoundingSwapScaleAndOrigin) {
    struct Case {
        double Scale, XScale, YScale, S01, S10;
        int32_t OffsetX, OffsetY, OriginX, OriginY;
        bool Exact;
        TCoordinatePoint In, Out;
    };
    // The first four rows show that x and y change places when both swap terms are set: (10, 20)
    // gives (20, -10), while either term alone changes nothing. In the last row x is 3 * 10 + 5 =
    // 35 and y is -1 * 20 + 7 = -13, which the device step turns into 100 + 70 = 170 and 200 + 26
    // = 226.
    const Case cases[] = {
        {1, 1, 1, 0, 0, 0, 0, 0, 0, false, {10, 20}, {10, -20}},
        {1, 1, 1, 1, 1, 0, 0, 0, 0, false, {10, 20}, {20, -10}},
        {1, 1, 1, 1, 0, 0, 0, 0, 0, false, {10, 20}, {10, -20}},
        {1, 1, 1, 0, 1, 0, 0, 0, 0, false, {10, 20}, {10, -20}},
        // Input rounded with ties to even before mapping, unless exact.
        {1, 1, 1, 0, 0, 0, 0, 0, 0, false, {2.5, 3.5}, {2, -4}},
        {1, 1, 1, 0, 0, 0, 0, 0, 0, true, {2.5, 3.5}, {2.5, -3.5}},
        // Axis scales, then offsets, then device scale and origin.
        {2, 3, -1, 0, 0, 5, 7, 100, 200, false, {10, 20}, {100 + 2 * 35, 200 - 2 * -13}},
    };
    for (const Case& c : cases) {
        TPolyPolyGon poly;
        poly.Scale = c.Scale;
        poly.xscale = c.XScale;
        poly.yscale = c.YScale;
        poly.scale01 = c.S01;
        poly.scale10 = c.S10;
        poly.OffsetX = c.OffsetX;
        poly.OffsetY = c.OffsetY;
        poly.Origin = {c.OriginX, c.OriginY};
        poly.CalculateExactBounding = c.Exact;
        const TCoordinatePoint got = poly.Map(c.In);
        EXPECT_DOUBLE_EQ(got.X, c.Out.X) << c.In.X << "," << c.In.Y;
        EXPECT_DOUBLE_EQ(got.Y, c.Out.Y) << c.In.X << "," << c.In.Y;
    }
}

TEST(ContourPolygons, RunsAndCounts) {
    TPolyPolyGon poly;
    PgIdentity(poly);
    EXPECT_EQ(poly.MinScale, 1.0);
    // One point adds nothing; a run that ends with one point is taken back.
    poly.AddOutlines(*PgQuad({{5, 5, true}}), 1);
    // Two points, but one on-curve point and one control produce no polygon either, and both
    // counters must be back at zero.
    poly.AddOutlines(*PgQuad({{5, 5, true}, {9, 9, false}}), 1);
    EXPECT_EQ(poly.NumberOfPoints, 0);
    EXPECT_EQ(poly.NumberOfContours, 0);

    poly.AddOutlines(*PgQuad(kPgSquare), 1);
    poly.AddOutlines(*PgQuad({{200, 0, true}, {300, 0, true}, {300, 50, true}}), 1);
    EXPECT_EQ(poly.NumberOfContours, 2);
    // The counts hold the length of each contour's run, in order; a contour's first vertex is
    // found by adding up the counts before it.
    EXPECT_EQ(poly.PolyCountsArray, (std::vector<int32_t>{4, 3}));
    EXPECT_EQ(
        PgVertices(poly),
        (std::vector<TPoint>{{0, 0}, {0, -100}, {100, -100}, {100, 0}, {200, 0}, {300, 0}, {300, -50}}));

    // Closing adds one vertex and counts it to the last run, 3 becoming 4. The expected value is
    // (0, 0), where the first contour starts, not (200, 0), where the last one does. The size
    // check also matters for the line after it: back() is the last used vertex when the array
    // holds exactly 8.
    poly.CloseOutline();
    EXPECT_EQ(poly.NumberOfPoints, 8);
    EXPECT_EQ(poly.PolysArray.size(), 8u);
    EXPECT_EQ(poly.PolysArray.back(), (TPoint{0, 0}));
    EXPECT_EQ(poly.PolyCountsArray.back(), 4);

    // Clear also drops the buffer size to 0, so the next outline allocates from the start again.
    poly.Clear();
    EXPECT_EQ(poly.NumberOfPoints, 0);
    EXPECT_EQ(poly.FBufferSize, 0);
    EXPECT_TRUE(poly.PolyCountsArray.empty());
}

TEST(ContourPolygons, AllOffCurveContourStartsAtMiddleOfLastAndFirst) {
    TPolyPolyGon poly;
    PgIdentity(poly);
    // The last point (0, -100) and the first (100, 0) have their middle at (50, -50), which the y
    // flip turns into device (50, 50).
    poly.AddOutlines(*PgQuad({{100, 0, false}, {0, 100, false}, {-100, 0, false}, {0, -100, false}}), 1);
    ASSERT_EQ(poly.NumberOfContours, 1);
    EXPECT_EQ(poly.PolysArray[0], (TPoint{50, 50}));
}

TEST(ContourPolygons, BufferGrowsInStepsOf5000) {
    std::vector<PgPt> points;
    for (int i = 0; i < 5001; ++i) {
        // The casts are required: an int32-sized value inside braces does not convert to double
        // implicitly. Straight on-curve points give one vertex apiece, so the vertex count equals
        // the point count and the buffer limit can be hit exactly.
        points.push_back({static_cast<double>(i), static_cast<double>(i % 2), true});
    }
    TPolyPolyGon poly;
    PgIdentity(poly);
    // Exactly 5000 vertices must still fit the first step; one more vertex, below, needs the
    // second step and gives 10000.
    poly.AddOutlines(*PgQuad(std::vector<PgPt>(points.begin(), points.begin() + 5000)), 1);
    EXPECT_EQ(poly.FBufferSize, 5000);
    poly.Clear();
    poly.AddOutlines(*PgQuad(points), 1);
    EXPECT_EQ(poly.FBufferSize, 10000);
    EXPECT_EQ(poly.NumberOfPoints, 5001);
}

TEST(ContourPolygons, FlatteningFollowsTheCurveAsFontToolsDrawsIt) {
    struct Case {
        double Scale;
        int32_t OriginX, OriginY;
        std::vector<PgPt> Points;
    };
    // The cases cover a contour without on-curve points, two neighbouring controls with an implied
    // point between them, a contour that starts off-curve with an enlarged and shifted device, and
    // a reduced one made of two arches.
    const std::vector<Case> cases = {
        {1, 0, 0, {{100, 0, false}, {0, 100, false}, {-100, 0, false}, {0, -100, false}}},
        {1,
         0,
         0,
         {{0, 0, true},
          {0, 150, false},
          {80, 260, false},
          {250, 300, true},
          {400, 300, true},
          {420, 100, false},
          {300, -40, true}}},
        {2, 500, 700, {{50, 200, false}, {200, 200, true}, {200, 0, true}, {0, 0, true}}},
        {0.5, 10, 10, {{0, 0, true}, {300, 400, false}, {600, 0, true}, {300, -400, false}}},
    };
    std::vector<std::string> lines;
    for (const Case& c : cases) {
        TPolyPolyGon poly;
        PgIdentity(poly);
        poly.Scale = c.Scale;
        poly.Origin = {c.OriginX, c.OriginY};
        const auto contour = PgQuad(c.Points);
        poly.AddOutlines(*contour, 1);
        ASSERT_EQ(poly.NumberOfContours, 1);
        EXPECT_LT(poly.NumberOfPoints, 3000);
        // The case line has to come first, since the script attaches the pt and v lines that
        // follow to the latest case.
        lines.push_back(qm::testing::OracleLine("case", {c.Scale, double(c.OriginX), double(c.OriginY)}));
        for (const PgPt& p : c.Points) {
            // The script compares this field with the text "1", so the flag must be written
            // without a decimal part; "1.0" would be read as off-curve.
            lines.push_back(qm::testing::OracleLine("pt", {p.X, p.Y, p.On ? 1.0 : 0.0}));
        }
        for (const TPoint& v : PgVertices(poly)) {
            lines.push_back(qm::testing::OracleLine("v", {double(v.X), double(v.Y)}));
        }
    }
    const std::vector<std::string> out = qm::testing::RunPythonOracle(kPgFlattenOracle, lines);
    // Fatal checks, here and on the six numbers of an answer, because the indexing below relies on
    // both sizes.
    ASSERT_EQ(out.size(), cases.size());
    for (size_t n = 0; n < cases.size(); ++n) {
        const std::vector<double> r = qm::testing::OracleNumbers(out[n]);
        ASSERT_EQ(r.size(), 6u);
        // Vertices are curve points rounded to the device grid; chords stay within a device unit or
        // straight within 0.003 radians.
        EXPECT_LE(r[0], 0.75) << "case " << n;
        // Rounding to the grid moves a vertex by at most half a unit per axis, about 0.71
        // diagonally, which the 0.75 above just covers. This second limit is wider because a chord
        // may also cut away from the curve between its ends.
        EXPECT_LE(r[1], 1.5) << "case " << n;

        TPolyPolyGon bounds;
        PgIdentity(bounds);
        // The oracle's bounds are in contour units, so a fresh polygon with identity scales is
        // used rather than the case's device mapping. BoundsPen returns xMin, yMin, xMax, yMax;
        // Top is therefore the smaller y and Bottom the larger, without the device flip.
        const TDoubleRect rect = bounds.CalculateBoundingRect(*PgQuad(cases[n].Points));
        EXPECT_TRUE(bounds.CalculateExactBounding);
        EXPECT_NEAR(rect.Left, r[2], 0.01) << "case " << n;
        EXPECT_NEAR(rect.Top, r[3], 0.01) << "case " << n;
        EXPECT_NEAR(rect.Right, r[4], 0.01) << "case " << n;
        EXPECT_NEAR(rect.Bottom, r[5], 0.01) << "case " << n;
    }
}

TEST(ContourPolygons, BoundingRectOfSmallContours) {
    TPolyPolyGon poly;
    PgIdentity(poly);
    const TDoubleRect empty = poly.CalculateBoundingRect(TContour(TBezierCurve::bcQuadraticTTF));
    EXPECT_EQ(empty.Left, 0);
    EXPECT_EQ(empty.Top, 0);
    EXPECT_EQ(empty.Right, 0);
    EXPECT_EQ(empty.Bottom, 0);
    // The fractions survive, so the bounds are taken without rounding the input. Both values are
    // exact in binary, which allows plain equality.
    const TDoubleRect single = poly.CalculateBoundingRect(*PgQuad({{3.25, -7.5, true}}));
    EXPECT_EQ(single.Left, 3.25);
    EXPECT_EQ(single.Right, 3.25);
    EXPECT_EQ(single.Top, -7.5);
    EXPECT_EQ(single.Bottom, -7.5);
}

TEST(ContourPolygons, DeviceInputsSaturateAndNonFiniteCoordinatesRaise) {
    TPolyPolyGon poly;
    PgIdentity(poly);
    // The y of -1e12 turns positive in the device flip, so both coordinates of the second point
    // exceed the int32 maximum of 2147483647 and must stop there.
    poly.AddOutlines(*PgQuad({{0, 0, true}, {1e12, -1e12, true}, {5e9, 0, false}}), 1);
    ASSERT_EQ(poly.NumberOfContours, 1);
    // Every device point lies at x >= 0 and y >= 0; a wrapped integer would turn negative.
    EXPECT_EQ(poly.PolysArray[1],
              (TPoint{std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::max()}));
    for (const TPoint& v : PgVertices(poly)) {
        EXPECT_GE(v.X, 0);
        EXPECT_GE(v.Y, 0);
    }

    // A huge subdivision scale on a curve cannot run away.
    poly.Clear();
    poly.AddOutlines(*PgQuad({{0, 0, true}, {5000, 3000, false}, {10000, 0, true}}), 1e12);
    EXPECT_EQ(poly.NumberOfContours, 1);
    EXPECT_LT(poly.NumberOfPoints, 100'000);

    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (const TCoordinatePoint bad : {TCoordinatePoint{nan, 0}, TCoordinatePoint{0, inf}}) {
        poly.Clear();
        // A good contour goes in first, so the counts of 4 and 1 after the exception prove that
        // the failing call removed its own work and nothing else.
        poly.AddOutlines(*PgQuad(kPgSquare), 1);
        const auto contour = PgQuad({{0, 0, true}, {bad.X, bad.Y, false}, {10, 10, true}});
        EXPECT_THROW(poly.AddOutlines(*contour, 1), EArgumentException);
        EXPECT_EQ(poly.NumberOfPoints, 4);
        EXPECT_EQ(poly.NumberOfContours, 1);
        EXPECT_THROW(poly.CalculateBoundingRect(*contour), EArgumentException);
        EXPECT_THROW(DistanceBetweenContours(*contour, *PgQuad(kPgSquare)), EArgumentException);
    }

    // A device scale that turns a coordinate into NaN (0 * infinity) raises and takes the run back.
    poly.Clear();
    poly.AddOutlines(*PgQuad(kPgSquare), 1);
    // The square's first point is (0, 0), so the mapping computes 0 * infinity. The contour itself
    // is finite here; the NaN arises in the mapping, unlike in the loop above.
    poly.Scale = inf;
    EXPECT_THROW(poly.AddOutlines(*PgQuad(kPgSquare), 1), EArgumentException);
    EXPECT_EQ(poly.NumberOfPoints, 4);
}

TEST(ContourPolygons, DistanceBetweenContours) {
    const auto left = PgQuad(kPgSquare);
    const auto right = PgQuad({{110, 0, true}, {110, 100, true}, {210, 100, true}, {210, 0, true}});
    // The facing edges lie at x = 100 and x = 110. In the next pair the nearest points are the
    // corners (100, 100) and (103, 104), 3 and 4 apart, hence 5.
    EXPECT_DOUBLE_EQ(DistanceBetweenContours(*left, *right), 10);
    const auto diagonal = PgQuad({{103, 104, true}, {150, 150, true}, {150, 104, true}});
    EXPECT_DOUBLE_EQ(DistanceBetweenContours(*left, *diagonal), 5);
    // Without exactly one polygon on each side there is no distance.
    EXPECT_EQ(DistanceBetweenContours(*left, *PgQuad({{5, 5, true}})), -1);
}

} // namespace QM_UNITY_ID
