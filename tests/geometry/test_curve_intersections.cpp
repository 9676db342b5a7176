// Crossings of segments, curves and circles and their collectors. Curve crossings are judged by fontTools
// (curveLineIntersections, curveCurveIntersections) on tables of cases in one Python run each.

#include "geometry/curve_intersections.h"

#include "fontdata/records/line_double.h"
#include "geometry/coordinate_list.h"

#include <gtest/gtest.h>

#include "support/python_oracle.h"

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

using namespace qm;

namespace QM_UNITY_ID {
namespace {

using TCI = TIntersectingCurves;

TCoordinatePoint TciP(double x, double y) {
    return {x, y};
}

TBezierQuadratic TciQ(double ax, double ay, double bx, double by, double cx, double cy) {
    return {{ax, ay}, {bx, by}, {cx, cy}};
}

// Takes the four points as x y pairs in curve order. The indexing is unchecked, so the vector must
// hold at least eight numbers.
TBezierCubic TciC(const std::vector<double>& v) {
    return {{v[0], v[1]}, {v[2], v[3]}, {v[4], v[5]}, {v[6], v[7]}};
}

// A crossing as the oracle or our search reports it: the point and the parameter on each curve (the
// segment's parameter is left at 0 for our curve-and-segment searches).
struct TciCross {
    double x, y, t1, t2;
};

// Builds one input line for the oracle script, which splits it at '|' and then at blanks. The
// blank after each number on the left and before each on the right keeps the numbers apart. The
// quadratic (0,0) (50,100) (100,0) with the segment (0,20) (100,30) becomes "0 0 50 100 100 0 | 0
// 20 100 30".
std::string TciLine(const std::vector<double>& a, const std::vector<double>& b) {
    std::ostringstream s;
    // 17 significant digits bring a double back unchanged from text, so Python computes on exactly
    // the inputs our searches get.
    s.precision(17);
    for (double v : a) {
        s << v << ' ';
    }
    s << '|';
    for (double v : b) {
        s << ' ' << v;
    }
    return s.str();
}

// Reads the numbers in groups of four, the order in which the script prints them. An empty line
// gives an empty list, which is how the script reports a pair without crossings. An incomplete
// last group is dropped, since the loop ends at the first failed read.
std::vector<TciCross> TciParse(const std::string& line) {
    std::istringstream s(line);
    std::vector<TciCross> out;
    TciCross c{};
    while (s >> c.x >> c.y >> c.t1 >> c.t2) {
        out.push_back(c);
    }
    return out;
}

// Every oracle crossing is one of ours (point within 0.05, parameters within 1/128) and there are as many.
void TciExpectSame(const std::vector<TciCross>& ours, const std::vector<TciCross>& oracle, bool aCheckT2,
                   const std::string& what) {
    // The lambda is called within the streamed message, which GoogleTest evaluates only when the
    // expectation fails, so passing cases never build the listing of both sides.
    EXPECT_EQ(ours.size(), oracle.size()) << what << [&] {
        std::ostringstream s;
        for (const TciCross& m : ours) {
            s << "\n ours " << m.x << ' ' << m.y << " t " << m.t1 << ' ' << m.t2;
        }
        for (const TciCross& m : oracle) {
            s << "\n oracle " << m.x << ' ' << m.y << " t " << m.t1 << ' ' << m.t2;
        }
        return s.str();
    }();
    // Each oracle crossing is looked up among all of ours, so the two lists may be in different
    // orders. A surplus crossing on our side is not noticed here; the count comparison above
    // catches it.
    for (const TciCross& o : oracle) {
        bool found = false;
        for (const TciCross& m : ours) {
            // Both the place and the parameter have to agree, because a curve that crosses itself
            // can pass through one point at two parameters. The second parameter counts only if
            // the caller asks for it.
            found = found || (std::fabs(m.x - o.x) <= 0.05 && std::fabs(m.y - o.y) <= 0.05 &&
                              std::fabs(m.t1 - o.t1) <= 1.0 / 128 &&
                              (!aCheckT2 || std::fabs(m.t2 - o.t2) <= 1.0 / 128));
        }
        EXPECT_TRUE(found) << what << ": missing " << o.x << ' ' << o.y << " t " << o.t1 << ' ' << o.t2;
    }
}

// Curve points then the other curve or line after '|'; prints x y t1 t2 per distinct crossing (fontTools
// may report one crossing twice, a fraction of a unit apart).
const char* const kTciOracleScript = R"PY(
import sys
from fontTools.misc.bezierTools import curveLineIntersections, curveCurveIntersections
def pts(vals):
    return [(vals[i], vals[i + 1]) for i in range(0, len(vals), 2)]
out = open(sys.argv[2], "w")
for line in open(sys.argv[1]):
    left, right = line.split("|")
    a = pts([float(v) for v in left.split()])
    b = pts([float(v) for v in right.split()])
    if len(b) == 2:
        found = [i for i in curveLineIntersections(a, b) if 0 <= i.t2 <= 1]
    else:
        found = curveCurveIntersections(a, b)
    kept = []
    for i in found:
        if all(abs(i.pt[0] - k.pt[0]) > 0.5 or abs(i.pt[1] - k.pt[1]) > 0.5 or
               abs(i.t1 - k.t1) > 1 / 128.0 or abs(i.t2 - k.t2) > 1 / 128.0 for k in kept):
            kept.append(i)
    out.write(" ".join("%.12g %.12g %.12g %.12g" % (k.pt[0], k.pt[1], k.t1, k.t2) for k in kept) + "\n")
)PY";

// The 0 only fills the t2 slot. Results converted here must therefore be compared with aCheckT2
// false, or an oracle crossing further than 1/128 along the segment would count as missing.
std::vector<TciCross> TciOurs(const TIntersectingLineBezier& r) {
    std::vector<TciCross> out;
    for (const TIntersectingMatchLineBezier& m : r.Match) {
        out.push_back({m.CrossPoint.X, m.CrossPoint.Y, m.CrossT, 0});
    }
    return out;
}

// CrossT1 belongs to the curve passed first and CrossT2 to the second, matching t1 and t2 of the
// oracle, which gets the curves in the same order.
std::vector<TciCross> TciOurs(const TIntersectingBeziers& r) {
    std::vector<TciCross> out;
    for (const TIntersectingMatchBeziers& m : r.Match) {
        out.push_back({m.CrossPoint.X, m.CrossPoint.Y, m.CrossT1, m.CrossT2});
    }
    return out;
}

// Runs the search that fits the curve: six numbers are a quadratic, and any other size is read as
// a cubic, so it has to be eight. The line is given by its two ends, x y x y.
TIntersectingLineBezier TciCurveLine(const std::vector<double>& curve, const std::vector<double>& line,
                                     const TCoordinateList& excludes = {}) {
    TIntersectingLineBezier result;
    TCoordinateList points;
    const TLineDouble l = LineDouble(line[0], line[1], line[2], line[3]);
    if (curve.size() == 6) {
        TCI::IntersectingBezierWithDoubleLine(
            TciQ(curve[0], curve[1], curve[2], curve[3], curve[4], curve[5]), l, excludes, points, result);
    } else {
        TCI::IntersectingBezierCubicWithDoubleLine(TciC(curve), l, excludes, points, result);
    }
    // Crossings are expected in the result alone. The point list has to stay empty on every call,
    // also in the tests that pass exclusions or non-finite coordinates.
    EXPECT_TRUE(points.IsEmpty());
    return result;
}

// Picks the search by the sizes of both curves. A mixed pair must name the quadratic first: given
// a cubic and then a quadratic, the last branch would cut the cubic to six numbers and read past
// the end of the quadratic's.
TIntersectingBeziers TciCurveCurve(const std::vector<double>& a, const std::vector<double>& b,
                                   const TCoordinateList& excludes = {}) {
    TIntersectingBeziers result;
    TCoordinateList points;
    const auto q = [](const std::vector<double>& v) { return TciQ(v[0], v[1], v[2], v[3], v[4], v[5]); };
    if (a.size() == 6 && b.size() == 6) {
        TCI::IntersectingBeziers(q(a), q(b), excludes, points, result);
    } else if (a.size() == 8 && b.size() == 8) {
        TCI::IntersectingBeziersCubic(TciC(a), TciC(b), excludes, points, result);
    } else {
        TCI::IntersectingBezierQuadraticCubic(q(a), TciC(b), excludes, points, result);
    }
    return result;
}

// One case for the oracle and our search alike. The first curve has six or eight numbers; the
// second entry has four for a segment, or six or eight for another curve. The script tells a
// segment by its two points.
struct TciPair {
    std::vector<double> a;
    std::vector<double> b;
};

// ---------------------------------------------------------------------------------------------------
// Segment and segment

TEST(CurveIntersections, IntersectingLinesCases) {
    // The expected point is read only for rows with a crossing, so the others leave it at its
    // default.
    struct Case {
        TLineDouble l1, l2;
        std::vector<TCoordinatePoint> excludes;
        bool found;
        TCoordinatePoint cross;
    };
    // A crossing has to lie on both segments. In the second row the lines through them meet at (5,
    // 5), but the second segment already ends at (4, 6), so nothing is found.
    const Case cases[] = {
        {LineDouble(0, 0, 10, 10), LineDouble(0, 10, 10, 0), {}, true, {5, 5}},
        {LineDouble(0, 0, 10, 10), LineDouble(0, 10, 4, 6), {}, false, {}},
        // Shared end with boxes that only touch; excluded, the bodies are searched and do not cross.
        {LineDouble(0, 0, 10, 0), LineDouble(10, 0, 20, 5), {}, true, {10, 0}},
        {LineDouble(0, 0, 10, 0), LineDouble(10, 0, 20, 5), {{10, 0}}, false, {}},
        // Shared end excluded, but the segments still cross elsewhere along collinear overlap.
        {LineDouble(0, 0, 10, 0), LineDouble(10, 0, 4, 0), {{10, 0}}, true, {4, 0}},
        // Collinear overlap: the start of the common piece, else its end.
        {LineDouble(0, 0, 10, 0), LineDouble(5, 0, 15, 0), {}, true, {5, 0}},
        {LineDouble(0, 0, 10, 0), LineDouble(5, 0, 15, 0), {{5, 0}}, true, {10, 0}},
        {LineDouble(0, 0, 0, 10), LineDouble(0, 12, 0, 3), {}, true, {0, 3}},
        // Collinear end to end: only the shared end, nothing once it is excluded.
        {LineDouble(0, 0, 10, 0), LineDouble(10, 0, 20, 0), {}, true, {10, 0}},
        {LineDouble(0, 0, 10, 0), LineDouble(10, 0, 20, 0), {{10, 0}}, false, {}},
        // Parallel, and apart.
        {LineDouble(0, 0, 10, 0), LineDouble(0, 1, 10, 1), {}, false, {}},
        {LineDouble(0, 0, 1, 1), LineDouble(5, 0, 6, -1), {}, false, {}},
        // The crossing itself excluded.
        {LineDouble(0, 0, 10, 10), LineDouble(0, 10, 10, 0), {{5, 5}}, false, {}},
    };
    int index = 0;
    for (const Case& c : cases) {
        TCoordinateList excludes;
        for (const TCoordinatePoint& p : c.excludes) {
            excludes.Add(p);
        }
        // Starts at a point no row expects, so a search that returns true without writing its
        // crossing fails the comparison below.
        TCoordinatePoint cross{-99, -99};
        EXPECT_EQ(TCI::IntersectingLines(c.l1, c.l2, excludes, cross), c.found) << "case " << index;
        if (c.found) {
            EXPECT_NEAR(cross.X, c.cross.X, 1e-9) << "case " << index;
            EXPECT_NEAR(cross.Y, c.cross.Y, 1e-9) << "case " << index;
        }
        ++index;
    }
}

// ---------------------------------------------------------------------------------------------------
// Collectors

TEST(CurveIntersections, LineBezierCollectorKeepsEarliestAndLatest) {
    TIntersectingLineBezier r;
    // The last parameter comes out of order on purpose. The collector is then expected to hold
    // three matches, with 0.1 in the place of 0.2 as the earliest while 0.5 and 0.8 stay.
    for (double t : {0.2, 0.5, 0.8, 0.1}) {
        r.AddMatch(t, TciP(t * 100, 0));
    }
    ASSERT_EQ(r.Match.Count(), 3);
    EXPECT_EQ(r.Match[0].CrossT, 0.1);
    EXPECT_EQ(r.Match[1].CrossT, 0.5);
    EXPECT_EQ(r.Match[2].CrossT, 0.8);
    r.AddMatch(0.6, TciP(60, 0)); // between the first and the last: dropped
    r.AddMatch(0.9, TciP(90, 0)); // replaces the last
    EXPECT_EQ(r.Match[2].CrossT, 0.9);
    EXPECT_EQ(r.Match[1].CrossT, 0.5);
}

TEST(CurveIntersections, LineBezierCollectorNearEqualMatches) {
    // Of two matches within 0.01 at the same point, the one nearer the curve's end on the new one's side.
    struct Case {
        double first, second, kept;
    };
    // Each pair is added in both orders and must end the same way. Above the middle the larger
    // parameter stays, 0.705 of 0.70 and 0.705; below it the smaller one, 0.295 of 0.295 and 0.30.
    for (const Case& c : {Case{0.70, 0.705, 0.705}, Case{0.705, 0.70, 0.705}, Case{0.30, 0.295, 0.295},
                          Case{0.295, 0.30, 0.295}}) {
        TIntersectingLineBezier r;
        r.AddMatch(c.first, TciP(1, 1));
        // The second point is 0.0005 off, so being the same point is a matter of tolerance, not of
        // equality.
        r.AddMatch(c.second, TciP(1, 1.0005));
        ASSERT_EQ(r.Match.Count(), 1) << c.first << ' ' << c.second;
        EXPECT_EQ(r.Match[0].CrossT, c.kept) << c.first << ' ' << c.second;
    }
}

TEST(CurveIntersections, ConsolidateMergesNearCrossings) {
    TIntersectingLineBezier low;
    low.AddMatch(0.2, TciP(0, 0));
    // The parameters are 0.05 apart, beyond the 0.01 within which adding already merges, so it is
    // left to Consolidate to join the two points 0.3 apart. In the lower half the smaller
    // parameter survives.
    low.AddMatch(0.25, TciP(0.3, 0));
    low.Consolidate(false);
    ASSERT_EQ(low.Match.Count(), 1);
    EXPECT_EQ(low.Match[0].CrossT, 0.2);

    TIntersectingLineBezier high;
    high.AddMatch(0.7, TciP(0, 0));
    // The same distances in the upper half, where the larger parameter survives.
    high.AddMatch(0.75, TciP(0.3, 0));
    high.Consolidate(false);
    ASSERT_EQ(high.Match.Count(), 1);
    EXPECT_EQ(high.Match[0].CrossT, 0.75);

    TIntersectingLineBezier ends;
    ends.AddMatch(0, TciP(0, 0));
    ends.AddMatch(0.5, TciP(50, 0));
    ends.AddMatch(1, TciP(100, 0));
    // With true only crossings at an end of the curve are kept: 0 and 1 stay, 0.5 goes.
    ends.Consolidate(true);
    ASSERT_EQ(ends.Match.Count(), 2);
    EXPECT_EQ(ends.Match[1].CrossT, 1);

    // Two curves: sorted by score; of near neighbours the low score stays below 0.25, the later above.
    TIntersectingBeziers b;
    // The score is the product of the two parameters: 0.81, 0.72, 0.02, 0.04 and 0.25 in the order
    // added. The pair near (10, 10) keeps 0.81, the pair near (0, 0) keeps 0.02, and (5, 5) has no
    // neighbour, which leaves three matches in rising order.
    b.AddMatch(0.9, 0.9, TciP(10, 10));
    b.AddMatch(0.8, 0.9, TciP(10.2, 10));
    b.AddMatch(0.1, 0.2, TciP(0, 0));
    b.AddMatch(0.2, 0.2, TciP(0.1, 0));
    b.AddMatch(0.5, 0.5, TciP(5, 5));
    b.Consolidate(false);
    ASSERT_EQ(b.Match.Count(), 3);
    EXPECT_DOUBLE_EQ(b.Match[0].Score, 0.02);
    EXPECT_DOUBLE_EQ(b.Match[1].Score, 0.25);
    EXPECT_DOUBLE_EQ(b.Match[2].Score, 0.81);
    // An existing match is recognised by parameters and point together. Here the parameters are
    // off by 0.005 and the point by 0.0005; in the next check the point is equal, but 0.52 is too
    // far from 0.5.
    EXPECT_TRUE(b.Exists(0.505, 0.495, TciP(5.0005, 5)));
    EXPECT_FALSE(b.Exists(0.52, 0.5, TciP(5, 5)));

    // Exclusion has a tolerance too: the listed point is 0.0009 away from (5, 5) on both axes and
    // still removes that match.
    TCoordinateList excludes{TciP(5.0009, 4.9991)};
    b.Exclude(excludes);
    EXPECT_EQ(b.Match.Count(), 2);
    b.Consolidate(true); // neither parameter of any match at an end
    EXPECT_FALSE(b.FoundIt());
}

// ---------------------------------------------------------------------------------------------------
// Curve searches against fontTools

TEST(CurveIntersections, CurveWithLineMatchesFontTools) {
    // The table includes misses: the first arch peaks at y = 50, so the segment at y = 70 stays
    // above it, and the one from (30, 10) to (60, 12) lies wholly beneath it. In the looped cubic
    // cut at x = 50, two crossings share the point (50, 30), at t of about 0.113 and 0.887, so
    // only the parameter separates them.
    const std::vector<TciPair> cases = {
        {{0, 0, 50, 100, 100, 0}, {0, 20, 100, 30}},
        {{0, 0, 50, 100, 100, 0}, {-10, 40, 30, -5}},
        {{0, 0, 50, 100, 100, 0}, {50, -10, 50, 80}},
        {{0, 0, 50, 100, 100, 0}, {0, 70, 100, 70}},
        {{10, 10, 300, -50, 20, 400}, {-100, 100, 500, 150}},
        {{0, 0, 50, 100, 100, 0}, {30, 10, 60, 12}},
        {{0, 0, 30, 100, 70, -100, 100, 0}, {-5, 1, 105, -1}},
        {{0, 0, 30, 100, 70, -100, 100, 0}, {20, -40, 20, 40}},
        {{0, 0, 0, 100, 100, 100, 100, 0}, {-20, 50, 120, 40}},
        {{0, 0, 200, 100, -100, 100, 100, 0}, {0, 40, 100, 40}},
        {{0, 0, 200, 100, -100, 100, 100, 0}, {50, 0, 50, 100}},
        {{100, 0, 0, 0, 0, 0, 0, 100}, {0, 0, 100, 100}},
    };
    std::vector<std::string> lines;
    for (const TciPair& c : cases) {
        lines.push_back(TciLine(c.a, c.b));
    }
    const std::vector<std::string> out = qm::testing::RunPythonOracle(kTciOracleScript, lines);
    // Output line i answers case i. This has to be an ASSERT, as the loop below indexes the output
    // by case number.
    ASSERT_EQ(out.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        TciExpectSame(TciOurs(TciCurveLine(cases[i].a, cases[i].b)), TciParse(out[i]), false,
                      "case " + std::to_string(i));
    }
}

TEST(CurveIntersections, CurveWithCurveMatchesFontTools) {
    // The fourth pair lies apart, one arch over x from 0 to 100 and the other from 200 to 300, and
    // must give nothing. The last two pairs mix the kinds and put the quadratic first, as
    // TciCurveCurve needs.
    const std::vector<TciPair> cases = {
        {{0, 0, 50, 100, 100, 0}, {0, 80, 50, -60, 100, 70}},
        {{0, 0, 50, 100, 100, 0}, {-20, 30, 60, 90, 120, 10}},
        {{0, 0, 100, 0, 100, 100}, {0, 100, 0, 0, 100, 0}},
        {{0, 0, 50, 100, 100, 0}, {200, 0, 250, 100, 300, 0}},
        {{0, 0, 30, 100, 70, -100, 100, 0}, {0, 52, 40, -78, 60, 82, 100, -48}},
        {{0, 0, 0, 100, 100, 100, 100, 0}, {-10, 20, 150, 30, -50, 60, 110, 70}},
        {{0, 0, 30, 100, 70, -100, 100, 0}, {0, 10, 10, -20, 90, -20, 100, 10}},
        {{0, 0, 50, 100, 100, 0}, {0, 10, 30, 100, 70, -100, 100, 60}},
        {{10, 80, 50, -50, 90, 80}, {0, 0, 0, 100, 100, 100, 100, 0}},
    };
    std::vector<std::string> lines;
    for (const TciPair& c : cases) {
        lines.push_back(TciLine(c.a, c.b));
    }
    const std::vector<std::string> out = qm::testing::RunPythonOracle(kTciOracleScript, lines);
    ASSERT_EQ(out.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        // Both parameters are compared here, since a match of two curves carries one for each.
        TciExpectSame(TciOurs(TciCurveCurve(cases[i].a, cases[i].b)), TciParse(out[i]), true,
                      "case " + std::to_string(i));
    }
}

// ---------------------------------------------------------------------------------------------------
// Special cases of the searches

TEST(CurveIntersections, IdenticalAndStraightCurves) {
    const std::vector<double> curve = {0, 0, 50, 100, 100, 0};
    // A curve laid on itself shares every point, yet a single match is expected, at the common end
    // with both parameters 1.
    const TIntersectingBeziers self = TciCurveCurve(curve, curve);
    ASSERT_EQ(self.Match.Count(), 1);
    EXPECT_EQ(self.Match[0].CrossT1, 1);
    EXPECT_EQ(self.Match[0].CrossT2, 1);
    EXPECT_EQ(self.Match[0].CrossPoint, TciP(100, 0));
    // The same arch run backwards covers the same points but must report nothing.
    EXPECT_FALSE(TciCurveCurve(curve, {100, 0, 50, 100, 0, 0}).FoundIt());

    const std::vector<double> cubic = {0, 0, 30, 100, 70, -100, 100, 0};
    EXPECT_EQ(TciCurveCurve(cubic, cubic).Match.Count(), 1);
    EXPECT_FALSE(TciCurveCurve(cubic, {100, 0, 70, -100, 30, 100, 0, 0}).FoundIt());

    // Straight curves lying along each other or along a segment give no match, whichever way the
    // segment runs.
    const std::vector<double> straight = {0, 0, 50, 0, 100, 0};
    EXPECT_FALSE(TciCurveCurve(straight, straight).FoundIt());
    EXPECT_FALSE(TciCurveLine(straight, {100, 0, 0, 0}).FoundIt());
    EXPECT_FALSE(TciCurveLine({0, 0, 30, 0, 60, 0, 100, 0}, {0, 0, 100, 0}).FoundIt());
}

TEST(CurveIntersections, StraightCurvesKeepTheirCrossings) {
    // A straight curve across a segment or across another straight curve crosses it once in the middle.
    for (const std::vector<double>& line : {std::vector<double>{50, -10, 50, 10}, {49.5, -10, 50.5, 10}}) {
        // The upright and the slanted segment both meet y = 0 at x = 50. The control points are
        // evenly spaced, so x = 100 t and the crossing lies at t = 0.5.
        const TIntersectingLineBezier r = TciCurveLine({0, 0, 50, 0, 100, 0}, line);
        ASSERT_EQ(r.Match.Count(), 1);
        EXPECT_NEAR(r.Match[0].CrossPoint.X, 50, 1e-6);
        EXPECT_NEAR(r.Match[0].CrossT, 0.5, 1.0 / 128);
    }
    // The control points are spaced unevenly here: at t = 0.5 the curve is only at x = 42.5. The
    // crossing at x = 50 therefore comes later, and only its place is checked.
    const TIntersectingLineBezier cubic = TciCurveLine({0, 0, 20, 20, 60, 60, 100, 100}, {0, 100, 100, 0});
    ASSERT_EQ(cubic.Match.Count(), 1);
    EXPECT_NEAR(cubic.Match[0].CrossPoint.X, 50, 1e-6);

    const TIntersectingBeziers x = TciCurveCurve({0, 0, 50, 50, 100, 100}, {0, 100, 50, 50, 100, 0});
    ASSERT_EQ(x.Match.Count(), 1);
    EXPECT_NEAR(x.Match[0].CrossPoint.X, 50, 1e-6);
    EXPECT_NEAR(x.Match[0].CrossPoint.Y, 50, 1e-6);

    // Running along the segment beyond both of its ends: only crossings at the curve's ends count.
    EXPECT_FALSE(TciCurveLine({0, 0, 50, 0, 100, 0}, {20, 0, 80, 0}).FoundIt());
}

TEST(CurveIntersections, ExclusionsGoBeforeMerging) {
    // Two curves from a shared, excluded start that cross again 0.36 units away: the crossing stays.
    const std::vector<double> arch = {0, 0, 0.2, 0.4, 0.4, 0};
    // With these points y is 0.8 t (1 - t) on the arch and 0.1 t on the ray, while x is 0.4 t on
    // both. Apart from the start they meet at t = 0.875, the point (0.35, 0.0875).
    const std::vector<double> ray = {0, 0, 0.2, 0.05, 0.4, 0.1};
    // Without exclusions only some crossing is required, as merging may join the two. If it also
    // ran before the exclusion, the pair could collapse onto the start and be removed with it.
    const TIntersectingBeziers all = TciCurveCurve(arch, ray);
    ASSERT_TRUE(all.FoundIt());
    const TIntersectingBeziers r = TciCurveCurve(arch, ray, TCoordinateList{TciP(0, 0)});
    ASSERT_EQ(r.Match.Count(), 1);
    EXPECT_NEAR(r.Match[0].CrossPoint.X, 0.35, 0.01);
    EXPECT_NEAR(r.Match[0].CrossPoint.Y, 0.0875, 0.01);
}

TEST(CurveIntersections, NonFiniteAndHugeInputEnd) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // A NaN or an infinity in any of the inputs, whether curve, segment or circle search, must
    // lead to an empty result and not to an endless subdivision.
    EXPECT_FALSE(TciCurveLine({0, 0, nan, 5, 10, 0}, {0, 1, 10, 1}).FoundIt());
    EXPECT_FALSE(TciCurveLine({0, 0, 5, 5, 10, 0}, {inf, 1, 10, 1}).FoundIt());
    EXPECT_FALSE(TciCurveLine({0, 0, 3, nan, 7, 5, 10, 0}, {0, 1, 10, 1}).FoundIt());
    EXPECT_FALSE(TciCurveCurve({0, 0, nan, 5, 10, 0}, {0, 1, 5, -5, 10, 1}).FoundIt());
    EXPECT_FALSE(TciCurveCurve({0, 0, 3, 5, 7, 5, 10, 0}, {0, 1, 3, -5, 7, inf, 10, 1}).FoundIt());
    EXPECT_FALSE(TciCurveCurve({0, 0, 5, 5, 10, 0}, {0, 1, 3, -5, 7, -inf, 10, 1}).FoundIt());
    EXPECT_EQ(TCI::IntersectingBezierWithCircle(TciQ(0, 0, nan, 0, 10, 0), TciP(0, 0), 5).NumberOfMatches, 0);

    // Coordinates too large for the flatness tests: the depth bound ends the search.
    const double big = 1e300;
    // These coordinates are finite, but their squares overflow a double. The crossings are not
    // checked; what matters is that both calls return.
    TciCurveLine({0, 0, 3 * big, big, 7 * big, -big, 10 * big, 0}, {0, 0, 10 * big, 0});
    TciCurveCurve({0, 0, 3 * big, big, 7 * big, -big, 10 * big, 0},
                  {0, big, 3 * big, -big, 7 * big, big, 10 * big, -big});
}

// ---------------------------------------------------------------------------------------------------
// Circles and extension

TEST(CurveIntersections, CircleThroughBothEnds) {
    // The circle around the middle of the chord through both ends of an arch that stays outside it.
    const TIntersectingData d =
        TCI::IntersectingBezierWithCircle(TciQ(0, 0, 50, 50, 100, 0), TciP(50, 0), 50);
    // Only the ends lie on the circle: at t = 0.5 the arch is at (50, 25), just 25 from the
    // centre. Both ends are expected with exact parameters and points, not merely close ones.
    ASSERT_EQ(d.NumberOfMatches, 2);
    EXPECT_EQ(d.Match[0].T, 0);
    EXPECT_EQ(d.Match[0].Point, TciP(0, 0));
    EXPECT_EQ(d.Match[1].T, 1);
    EXPECT_EQ(d.Match[1].Point, TciP(100, 0));
    EXPECT_LT(d.Match[1].Deviation, 1e-9);

    // A cubic through the circle four times: the four crossings, each where the curve meets it.
    const TBezierCubic wave = TciC({-100, 0, 0, 300, 0, -300, 100, 0});
    const TIntersectingData c = TCI::IntersectingBezierCubicWithCircle(wave, TciP(0, 0), 30);
    // The curve starts and ends 100 units from the centre and passes through it at t = 0.5, so it
    // has to enter and leave the circle of radius 30 at least once.
    EXPECT_GE(c.NumberOfMatches, 2);
    EXPECT_LE(c.NumberOfMatches, 4);
    EXPECT_LE(c.Match[0].T, c.Match[1].T);
    for (int i = 0; i < c.NumberOfMatches; ++i) {
        EXPECT_LT(c.Match[i].Deviation, 0.05) << i;
        // Evaluates the curve afresh at the reported parameter, so the check relies on neither the
        // reported point nor its deviation.
        const TCoordinatePoint p = CubicPointAt(wave, c.Match[i].T);
        EXPECT_NEAR(std::hypot(p.X, p.Y), 30, 0.05) << i;
    }
}

TEST(CurveIntersections, ExtendCurves) {
    // The straight curve of length 100 grows by 50 at its far end and keeps its start. The control
    // point moves to the middle of the longer curve, x = 75.
    const TBezierQuadratic q = ExtendQuadratic(TciP(0, 0), TciP(50, 0), TciP(100, 0));
    EXPECT_EQ(q.PointA, TciP(0, 0));
    EXPECT_NEAR(q.PointC.X, 150, 0.05);
    EXPECT_NEAR(q.PointC.Y, 0, 1e-9);
    EXPECT_NEAR(q.PointB.X, 75, 0.05);

    // Control points at thirds make a straight cubic with x = 100 t, the counterpart of the
    // quadratic above.
    const TBezierCubic c = ExtendCubic(TciP(0, 0), TciP(100.0 / 3, 0), TciP(200.0 / 3, 0), TciP(100, 0));
    EXPECT_NEAR(c.PointD.X, 150, 0.05);
    EXPECT_NEAR(c.PointD.Y, 0, 1e-9);

    // A curve that turns back: it ends 50 units from its old end, beyond it.
    const TBezierQuadratic bent = ExtendQuadratic(TciP(0, 0), TciP(100, 100), TciP(200, 0));
    // The 50 units are measured straight from the old end, not along the curve. Past t = 1 this
    // arch has y = 200 t (1 - t), which is negative, so the sign check rules out a point 50 units
    // back on the arch.
    EXPECT_NEAR(std::hypot(bent.PointC.X - 200, bent.PointC.Y), 50, 0.05);
    EXPECT_LT(bent.PointC.Y, 0);
}

} // namespace
} // namespace QM_UNITY_ID
