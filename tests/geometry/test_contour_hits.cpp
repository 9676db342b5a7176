// Point in contour, outline hits, segment splits and drags, overlaps. Inside or outside is judged by
// fontTools (PointInsidePen, even-odd) on a table of contours and a grid of points, in one Python run per
// test; splits of curves by fontTools' splitQuadraticAtT / splitCubicAtT.

#include "geometry/contour_hits.h"

#include "geometry/contour_editing.h"
#include "geometry/contour_segments.h"
#include "geometry/coordinate_list.h"
#include "geometry/curve_functions.h"
#include "geometry/outline_contours.h"
#include "support/python_oracle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace qm;

namespace QM_UNITY_ID {
namespace {

// The helpers turn short point tables into TContour objects and read them back as plain THitPt
// values, so a test can state a contour before and after a call as a list. The inside tests and
// the curve split test each write one text line per contour or case, pass the lines to a Python
// script in a single call, and match the returned lines by position. The other tests use numbers
// small enough to work out by hand. Tests share no contour: each builds its own, because splitting
// and dragging change the contour they are given.
struct THitPt {
    double X;
    double Y;
    bool On;
};

constexpr TBezierCurve kQ = TBezierCurve::bcQuadraticTTF;
constexpr TBezierCurve kC = TBezierCurve::bcCubicCFF;

// Points are added in the order given, so table positions equal contour indices, which the index
// checks below rely on. An empty table gives an empty contour that keeps its kind, ready for
// AsEllipse. The table may start with an off-curve point. The caller owns the result.
std::unique_ptr<TContour> HitMake(TBezierCurve kind, const std::vector<THitPt>& pts) {
    auto c = std::make_unique<TContour>(kind);
    for (const THitPt& p : pts) {
        c->AddNewPointDouble(p.X, p.Y, p.On);
    }
    return c;
}

// The kind still matters for a contour without curves: when a straight edge is dragged, a
// quadratic contour gains one control point and a cubic one gains two.
std::unique_ptr<TContour> HitPolygon(TBezierCurve kind, const std::vector<std::pair<double, double>>& pts) {
    std::vector<THitPt> all;
    for (const auto& [x, y] : pts) {
        all.push_back({x, y, true});
    }
    return HitMake(kind, all);
}

TCoordinatePoint P(double x, double y) {
    return {x, y};
}

std::vector<THitPt> HitPoints(const TContour& c) {
    std::vector<THitPt> out;
    for (int32_t i = 0; i < c.Count(); ++i) {
        out.push_back({c.Items(i)->Coordinate.X, c.Items(i)->Coordinate.Y, c.Items(i)->OnCurve});
    }
    return out;
}

// The tolerance covers coordinates only; the on-curve flag must match exactly. The size check
// comes first because the loop indexes both lists by the same i. A failed ASSERT leaves just this
// helper, so the calling test carries on after it.
void HitExpectPoints(const TContour& c, const std::vector<THitPt>& expected, double tol = 1e-9) {
    const std::vector<THitPt> actual = HitPoints(c);
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i) {
        EXPECT_NEAR(actual[i].X, expected[i].X, tol) << "point " << i;
        EXPECT_NEAR(actual[i].Y, expected[i].Y, tol) << "point " << i;
        EXPECT_EQ(actual[i].On, expected[i].On) << "point " << i;
    }
}

// One line per contour: "q|c x y on ... | px py px py ...". The answer per point: 1 inside, 0 outside,
// s where the point lies within 0.5 of the outline (no even-odd answer is sure there).
const char* const kHitInsideScript = R"PY(
import sys, math
from fontTools.pens.pointInsidePen import PointInsidePen

def pieces(kind, pts):
    k = next(i for i, p in enumerate(pts) if p[2])
    pts = pts[k:] + pts[:k]
    start = pts[0][:2]
    cur, offs, out = start, [], []
    for p in pts[1:] + [pts[0]]:
        if p[2]:
            out.append((cur, offs, p[:2]))
            cur, offs = p[:2], []
        else:
            offs.append(p[:2])
    return start, out

def mid(a, b):
    return ((a[0] + b[0]) / 2, (a[1] + b[1]) / 2)

def samples(kind, seg):
    s, offs, e = seg
    if not offs:
        parts = [(s, e)]
    elif kind == "c":
        parts = [(s, offs[0], offs[1], e)]
    else:
        parts, a = [], s
        for i, o in enumerate(offs):
            b = e if i == len(offs) - 1 else mid(o, offs[i + 1])
            parts.append((a, o, b))
            a = b
    for part in parts:
        for i in range(401):
            t = i / 400.0
            if len(part) == 2:
                w = [1 - t, t]
            elif len(part) == 3:
                w = [(1 - t) ** 2, 2 * t * (1 - t), t * t]
            else:
                w = [(1 - t) ** 3, 3 * t * (1 - t) ** 2, 3 * t * t * (1 - t), t ** 3]
            yield (sum(wi * p[0] for wi, p in zip(w, part)), sum(wi * p[1] for wi, p in zip(w, part)))

out = open(sys.argv[2], "w")
for line in open(sys.argv[1]):
    left, right = line.split("|")
    vals = left.split()
    kind = vals[0]
    nums = [float(v) for v in vals[1:]]
    pts = [(nums[i], nums[i + 1], nums[i + 2] > 0.5) for i in range(0, len(nums), 3)]
    start, segs = pieces(kind, pts)
    curve = [q for seg in segs for q in samples(kind, seg)]
    tests = [float(v) for v in right.split()]
    answers = []
    for i in range(0, len(tests), 2):
        x, y = tests[i], tests[i + 1]
        if min(math.hypot(x - q[0], y - q[1]) for q in curve) < 0.5:
            answers.append("s")
            continue
        pen = PointInsidePen(None, (x, y), evenOdd=True)
        pen.moveTo(start)
        for s, offs, e in segs:
            if not offs:
                pen.lineTo(e)
            elif kind == "c":
                pen.curveTo(*offs, e)
            else:
                pen.qCurveTo(*offs, e)
        pen.closePath()
        answers.append("1" if pen.getResult() else "0")
    out.write(" ".join(answers) + "\n")
)PY";

// Every grid point against every contour; points fontTools cannot decide are left out.
void HitCheckInsideAgainstOracle(const std::vector<const TContour*>& contours,
                                 const std::vector<TCoordinatePoint>& grid) {
    // The script handles each line by itself, so the whole grid is repeated after the bar for
    // every contour. The order of contours here is the order of the answer lines.
    std::vector<std::string> lines;
    for (const TContour* c : contours) {
        std::vector<double> values;
        for (const THitPt& p : HitPoints(*c)) {
            // The on-curve flag travels as a number because the script reads everything after the
            // kind letter as floats, in groups of three, and takes a value above 0.5 as on-curve.
            values.insert(values.end(), {p.X, p.Y, p.On ? 1.0 : 0.0});
        }
        std::string line = qm::testing::OracleLine(c->BezierCurve() == kC ? "c" : "q", values) + " |";
        std::vector<double> gridValues;
        for (const TCoordinatePoint& g : grid) {
            gridValues.insert(gridValues.end(), {g.X, g.Y});
        }
        line += qm::testing::OracleLine("", gridValues);
        lines.push_back(line);
    }
    const std::vector<std::string> out = qm::testing::RunPythonOracle(kHitInsideScript, lines);
    // Must hold before out[k] is read below; a script that stopped early would otherwise lead to
    // an index past the end.
    ASSERT_EQ(out.size(), contours.size());
    int decided = 0;
    for (size_t k = 0; k < contours.size(); ++k) {
        std::istringstream answers(out[k]);
        // Answers come in grid order, one word per point. The word is read before the skip, since
        // leaving an "s" unread would shift the following answers onto the wrong points.
        for (const TCoordinatePoint& g : grid) {
            std::string answer;
            ASSERT_TRUE(answers >> answer);
            if (answer == "s") {
                continue;
            }
            ++decided;
            EXPECT_EQ(PointInContourInternally(*contours[k], g), answer == "1")
                << "contour " << k << " point (" << g.X << ", " << g.Y << ")";
        }
    }
    // Keeps the test from passing without comparing anything, for example if nearly every answer
    // were "s". The straight test asks 6 * 252 = 1512 points and the curved one 5 * 594 = 2970, so
    // 100 is a low bar.
    EXPECT_GT(decided, 100);
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// Point in contour

TEST(ContourHits, PointInStraightContoursMatchesFontTools) {
    // Holds the contours for the whole test, because the vector of raw pointers made from it
    // further down owns nothing.
    std::vector<std::unique_ptr<TContour>> owned;
    owned.push_back(HitPolygon(kQ, {{0, 0}, {100, 0}, {100, 100}, {0, 100}}));
    // The ray at y = 50 meets a vertex where the outline turns back (both neighbours above) ...
    owned.push_back(HitPolygon(kQ, {{0, 0}, {100, 0}, {100, 100}, {50, 50}, {0, 100}}));
    // ... and one where it goes on downwards.
    owned.push_back(HitPolygon(kC, {{0, 0}, {100, 0}, {100, 100}, {0, 100}, {-50, 50}}));
    // A horizontal edge on the ray, the outline going on across it ...
    owned.push_back(HitPolygon(kQ, {{0, 0}, {100, 0}, {100, 50}, {60, 50}, {60, 100}, {0, 100}}));
    // ... and turning back at it.
    owned.push_back(
        HitPolygon(kC, {{0, 0}, {100, 0}, {100, 100}, {70, 100}, {70, 50}, {30, 50}, {30, 100}, {0, 100}}));
    // A pentagram: its centre is outside by the even-odd rule.
    owned.push_back(HitPolygon(kQ, {{50, 100}, {80, 0}, {0, 65}, {100, 65}, {20, 0}}));
    std::vector<const TContour*> contours;
    for (const auto& c : owned) {
        contours.push_back(c.get());
    }
    std::vector<TCoordinatePoint> grid;
    // Rows at multiples of 10 pass exactly through the vertices and horizontal edges at y = 0, 50
    // and 100, the hard cases for a ray. Columns end in 5, so points stay clear of the upright
    // edges, which lie at multiples of 10, and get a definite answer.
    for (double y = -10; y <= 110; y += 10) {
        for (double x = -55; x <= 115; x += 10) {
            grid.push_back(P(x, y));
        }
    }
    // An extra row along the pentagram's horizontal edge from (0, 65) to (100, 65). Points from x
    // = 5 to 95 lie on that edge and come back as "s"; those at x = -55 to -5 and at 105 and 115
    // are decided, with the edge level with them.
    for (double x = -55; x <= 115; x += 10) {
        grid.push_back(P(x, 65));
    }
    HitCheckInsideAgainstOracle(contours, grid);
}

TEST(ContourHits, PointInCurvedContoursMatchesFontTools) {
    std::vector<std::unique_ptr<TContour>> owned;
    owned.push_back(HitMake(kQ, {}));
    AsEllipse(*owned.back(), 50, 50, 45, 30);
    owned.push_back(HitMake(kC, {}));
    AsEllipse(*owned.back(), 40, 60, 50, 45);
    // Two controls in a row imply an on-curve point midway, here (110, 30) between (100, -20) and
    // (120, 80). The table ends with a control, so the last curve runs from (60, 100) around the
    // end of the list back to (0, 0).
    owned.push_back(
        HitMake(kQ, {{0, 0, true}, {100, -20, false}, {120, 80, false}, {60, 100, true}, {-30, 120, false}}));
    // Two cubic segments followed by three straight ones, the last of which is the closing edge
    // from (-10, 120) to (0, 0), so both segment types occur in one contour.
    owned.push_back(HitMake(kC, {{0, 0, true},
                                 {120, 0, false},
                                 {120, 60, false},
                                 {60, 60, true},
                                 {0, 60, false},
                                 {0, 110, false},
                                 {110, 110, true},
                                 {110, 120, true},
                                 {-10, 120, true}}));
    // A quadratic curve that crosses the ray twice between two on-curve points.
    owned.push_back(HitMake(kQ, {{0, 0, true}, {50, 200, false}, {100, 0, true}}));
    std::vector<const TContour*> contours;
    for (const auto& c : owned) {
        contours.push_back(c.get());
    }
    // Rows every 5 units include y = 100, the very top of the last arch: its height is 400 * t *
    // (1 - t), which peaks at 100 for t = 0.5. There a ray touches the curve without crossing it
    // and must not change the answer.
    std::vector<TCoordinatePoint> grid;
    for (double y = -30; y <= 130; y += 5) {
        for (double x = -35; x <= 135; x += 10) {
            grid.push_back(P(x, y));
        }
    }
    HitCheckInsideAgainstOracle(contours, grid);
}

TEST(ContourHits, PointInContourTakesTheMarginOnlyForTheOutline) {
    const auto square = HitPolygon(kQ, {{0, 0}, {100, 0}, {100, 100}, {0, 100}});
    // Lies 0.3 outside the right edge: outside by the strict test, but accepted once a margin of
    // 0.5 counts points near the outline as well. At x = 100.7 the distance exceeds the margin.
    const TCoordinatePoint nearEdge = P(100.3, 50);
    EXPECT_FALSE(PointInContourInternally(*square, nearEdge));
    EXPECT_TRUE(PointInContour(*square, nearEdge, 0.5));
    EXPECT_FALSE(PointInContour(*square, P(100.7, 50), 0.5));
    EXPECT_TRUE(PointOnOutline(*square, P(50, -0.4), 0.5));
    // The centre is inside the square but 50 units from every edge, so being inside does not make
    // a point an outline hit.
    EXPECT_FALSE(PointOnOutline(*square, P(50, 50), 0.5));
    // Too few points to enclose anything.
    const auto two = HitPolygon(kQ, {{0, 0}, {100, 100}});
    EXPECT_FALSE(PointInContourInternally(*two, P(50, 50)));
    // Two points still form a line that can be hit: (50, 50.2) is about 0.14 from the diagonal. A
    // single point forms no segment, so below not even its own position counts as a hit.
    EXPECT_TRUE(PointOnOutline(*two, P(50, 50.2), 0.5));
    const auto one = HitPolygon(kQ, {{0, 0}});
    EXPECT_FALSE(PointOnOutline(*one, P(0, 0), 0.5));
}

TEST(ContourHits, OutlineHitsFollowTheContourAsItChanges) {
    // The same contour object asked again after each change: every answer must reflect the contour as
    // it is then, whatever was asked of it before.
    auto contour = HitPolygon(kQ, {{0, 0}, {0, 100}, {100, 100}, {100, 0}});
    EXPECT_TRUE(PointOnOutline(*contour, P(100.2, 50), 0.5));
    EXPECT_TRUE(PointOnOutline(*contour, P(50, 0.3), 0.5));
    // Moves the right edge from x = 100 to x = 200 by writing straight into the points. The number
    // of points and the closed state stay the same, so an answer kept from the earlier calls could
    // be told stale only by comparing coordinates.
    contour->Items(2)->Coordinate = {200, 100};
    contour->Items(3)->Coordinate = {200, 0};
    EXPECT_FALSE(PointOnOutline(*contour, P(100.2, 50), 0.5));
    EXPECT_TRUE(PointOnOutline(*contour, P(199.8, 50), 0.5));
    // An open contour has no closing edge (from the last point back to the first).
    contour->SetClosed(false);
    EXPECT_FALSE(PointOnOutline(*contour, P(100, 0.3), 0.5));
    EXPECT_TRUE(PointOnOutline(*contour, P(0.3, 50), 0.5));
    contour->SetClosed(true);
    EXPECT_TRUE(PointOnOutline(*contour, P(100, 0.3), 0.5));
    // The top edge becomes a curve through (100, 150): its middle is no longer on the outline.
    contour->InsertNewCoordinatePoint(2, P(100, 200), false);
    EXPECT_FALSE(PointOnOutline(*contour, P(100, 100.2), 0.5));
    EXPECT_TRUE(PointOnOutline(*contour, P(100, 149.8), 0.5));
    // Only the flag changes here, no coordinate. The curve turns into two straight edges meeting
    // at (100, 200), so the hit moves from y = 149.8 to y = 199.8.
    contour->Items(2)->OnCurve = true;
    EXPECT_TRUE(PointOnOutline(*contour, P(100, 199.8), 0.5));
    EXPECT_FALSE(PointOnOutline(*contour, P(100, 149.8), 0.5));
}

TEST(ContourHits, PointsBesideCurvesAreOnTheOutlineWithinTheMargin) {
    // Points beside a quadratic and a cubic curve, along the normal at several parameters: within the
    // margin they are on the outline, beyond it they are not. Many points, asked in turn of two
    // contours, also exercise reuse of what was read of each contour.
    const auto quad = HitMake(kQ, {{0, 0, true}, {50, 120, false}, {100, 0, true}});
    const auto cubic = HitMake(kC, {{0, 0, true}, {0, 100, false}, {100, -40, false}, {100, 60, true}});
    const double margin = 0.01;
    // Runs t from 0.05 to 0.95. The ends are left out because the curves stop there, and a point
    // beside an end has outline on one side only.
    for (int step = 1; step < 20; ++step) {
        const double t = step / 20.0;
        const TCoordinatePoint qp = QuadraticPointAt(P(0, 0), P(50, 120), P(100, 0), t);
        // The derivative of the quadratic, 2(1 - t)(P1 - P0) + 2t(P2 - P1), with differences (50,
        // 120) and (50, -120). At t = 0.5 it is (100, 0), a level tangent at the top of the arch.
        const TCoordinatePoint qd = {2 * (1 - t) * 50 + 2 * t * 50, 2 * (1 - t) * 120 - 2 * t * 120};
        const TCoordinatePoint cp = CubicPointAt(P(0, 0), P(0, 100), P(100, -40), P(100, 60), t);
        // The cubic's derivative, 3(1 - t)^2 (P1 - P0) + 6(1 - t)t (P2 - P1) + 3t^2 (P3 - P2),
        // with differences (0, 100), (100, -140) and (0, 100). At t = 0.5 it is (150, -60).
        const TCoordinatePoint cd = {3 * (1 - t) * (1 - t) * 0 + 6 * (1 - t) * t * 100 + 3 * t * t * 0,
                                     3 * (1 - t) * (1 - t) * 100 + 6 * (1 - t) * t * (-140) +
                                         3 * t * t * 100};
        struct Probe {
            const TContour* contour;
            TCoordinatePoint at;
            TCoordinatePoint tangent;
        };
        for (const Probe& probe : {Probe{quad.get(), qp, qd}, Probe{cubic.get(), cp, cd}}) {
            // Cannot be zero here: the x part is 100 for the quadratic at every t and 600 * t * (1
            // - t) for the cubic, which is positive between the ends. The division below depends
            // on that.
            const double length = std::hypot(probe.tangent.X, probe.tangent.Y);
            const TCoordinatePoint normal = {-probe.tangent.Y / length, probe.tangent.X / length};
            for (const double side : {1.0, -1.0}) {
                // Offsets of 0.005 and 0.03 are tiny against the bend of the curves; the
                // quadratic's tightest radius is about 20.8, at its top. The offset along the
                // normal is therefore the true distance to the outline, and the expected answers
                // follow directly from the margin.
                const auto beside = [&](double d) {
                    return P(probe.at.X + side * d * normal.X, probe.at.Y + side * d * normal.Y);
                };
                EXPECT_TRUE(PointOnOutline(*probe.contour, beside(0.5 * margin), margin)) << t;
                EXPECT_FALSE(PointOnOutline(*probe.contour, beside(3 * margin), margin)) << t;
            }
        }
    }
}

// ---------------------------------------------------------------------------------------------------
// Splitting a segment

TEST(ContourHits, SplitStraightEdgeInsertsOneOnCurvePoint) {
    auto square = HitPolygon(kQ, {{0, 0}, {100, 0}, {100, 100}, {0, 100}});
    int32_t index = -1;
    // The click lies 0.3 above the bottom edge, and the new point is its foot on the edge, (40,
    // 0), not the click itself. The returned index is the position of the new point.
    ASSERT_TRUE(SplitContourSegmentAtPos(*square, P(40, 0.3), 1, index));
    EXPECT_EQ(index, 1);
    HitExpectPoints(*square, {{0, 0, true}, {40, 0, true}, {100, 0, true}, {100, 100, true}, {0, 100, true}});

    // The closing edge (last point back to the first) gets its point at the end.
    ASSERT_TRUE(SplitContourSegmentAtPos(*square, P(-0.2, 50), 1, index));
    EXPECT_EQ(index, 5);
    EXPECT_EQ(square->Items(5)->Coordinate, P(0, 50));

    // Outside the grown box nothing is split; a negative margin skips that test.
    auto other = HitPolygon(kQ, {{0, 0}, {100, 0}, {100, 100}, {0, 100}});
    // The click is 5 below the edge with a margin of 1, and a refused split must leave the contour
    // as it was. With -1 the same click succeeds and lands on its foot, (30, 0).
    EXPECT_FALSE(SplitContourSegmentAtPos(*other, P(30, -5), 1, index));
    EXPECT_EQ(other->Count(), 4);
    ASSERT_TRUE(SplitContourSegmentAtPos(*other, P(30, -5), -1, index));
    EXPECT_EQ(index, 1);
    EXPECT_EQ(other->Items(1)->Coordinate, P(30, 0));
    EXPECT_FALSE(SplitContourSegmentAtPos(*HitPolygon(kQ, {{0, 0}}), P(0, 0), -1, index));

    // Beside a corner the click goes to the edge it lies along, never beyond an edge's end.
    auto corner = HitPolygon(kQ, {{0, 0}, {100, 0}, {100, 100}, {0, 100}});
    // The foot on the bottom edge would be at x = 100.5, past its end, while the right edge has a
    // proper foot at (100, 0.2). The next click, at (100.5, -0.3), lies past the ends of both
    // edges, so it is refused and the count stays at 5.
    ASSERT_TRUE(SplitContourSegmentAtPos(*corner, P(100.5, 0.2), 1, index));
    EXPECT_EQ(index, 2);
    EXPECT_EQ(corner->Items(2)->Coordinate, P(100, 0.2));
    EXPECT_FALSE(SplitContourSegmentAtPos(*corner, P(100.5, -0.3), 1, index));
    EXPECT_EQ(corner->Count(), 5);
}

TEST(ContourHits, SplitCurvesMatchesFontTools) {
    // A quadratic of real ends, one with implied ends (the middle of two controls), and a cubic, each
    // clicked exactly on the curve at t.
    struct Case {
        TBezierCurve kind;
        std::vector<THitPt> pts;
        double t;
    };
    const Case cases[] = {
        {kQ, {{0, 0, true}, {50, 100, false}, {100, 0, true}}, 0.3},
        {kQ, {{0, 0, false}, {100, 0, false}, {100, 100, false}, {0, 100, false}}, 0.6},
        {kC, {{0, 0, true}, {0, 100, false}, {100, 120, false}, {100, 0, true}}, 0.5},
        {kC, {{10, 10, true}, {30, 90, false}, {120, 100, false}, {90, -20, true}}, 0.25},
    };
    std::vector<std::string> lines;
    std::vector<std::vector<TCoordinatePoint>> curves;
    for (const Case& c : cases) {
        const auto contour = HitMake(c.kind, c.pts);
        // The segment carries resolved ends, so for the contour made of controls alone fPoint1 and
        // fPoint3 are computed middles that are not in the point table. The fourth point is read
        // for cubics only.
        const TContourSegment s = GetSegmentAt(*contour, 0);
        std::vector<TCoordinatePoint> pts = {s.fPoint1, s.fPoint2, s.fPoint3};
        if (c.kind == kC) {
            pts.push_back(s.fPoint4);
        }
        // Kept under the same index as the cases and the script's lines, so the second loop can
        // work out the click from the same points that the script was given.
        curves.push_back(pts);
        std::vector<double> values = {c.t};
        for (const TCoordinatePoint& p : pts) {
            values.insert(values.end(), {p.X, p.Y});
        }
        lines.push_back(qm::testing::OracleLine(c.kind == kC ? "c" : "q", values));
    }
    // The script joins the two halves and drops the second copy of the split point, giving 3 + 3 -
    // 1 = 5 points for a quadratic and 4 + 4 - 1 = 7 for a cubic.
    const char* const script = R"PY(
import sys
from fontTools.misc.bezierTools import splitQuadraticAtT, splitCubicAtT
out = open(sys.argv[2], "w")
for line in open(sys.argv[1]):
    v = line.split()
    t = float(v[1])
    n = [float(x) for x in v[2:]]
    pts = [(n[i], n[i + 1]) for i in range(0, len(n), 2)]
    halves = splitQuadraticAtT(*pts, t) if v[0] == "q" else splitCubicAtT(*pts, t)
    flat = list(halves[0]) + list(halves[1])[1:]
    out.write(" ".join("%.12g %.12g" % p for p in flat) + "\n")
)PY";
    const std::vector<std::string> out = qm::testing::RunPythonOracle(script, lines);
    ASSERT_EQ(out.size(), std::size(cases));
    for (size_t k = 0; k < std::size(cases); ++k) {
        const Case& c = cases[k];
        auto contour = HitMake(c.kind, c.pts);
        // The click is the curve point at c.t; the first case gives (30, 42) for t = 0.3. The
        // split receives just this position and must find the parameter again, hence the tolerance
        // of 0.01 in the checks below.
        const TCoordinatePoint click =
            c.kind == kC ? CubicPointAt({curves[k][0], curves[k][1], curves[k][2], curves[k][3]}, c.t)
                         : QuadraticPointAt(curves[k][0], curves[k][1], curves[k][2], c.t);
        int32_t index = -1;
        ASSERT_TRUE(SplitContourSegmentAtPos(*contour, click, 1, index)) << k;
        const std::vector<double> expected = qm::testing::OracleNumbers(out[k]);
        const size_t n = expected.size() / 2;
        // The split curve's points replace the old ones in place; behind an implied start the control
        // before it stays at position 0.
        const int32_t first = c.pts[0].On ? 0 : 1;
        // Guards the Items calls below, which read positions first to first + n - 1.
        ASSERT_GE(contour->Count(), first + static_cast<int32_t>(n)) << k;
        for (size_t i = 0; i < n; ++i) {
            const TTrueTypePoint& p = *contour->Items(first + static_cast<int32_t>(i));
            EXPECT_NEAR(p.Coordinate.X, expected[2 * i], 0.01) << k << " point " << i;
            EXPECT_NEAR(p.Coordinate.Y, expected[2 * i + 1], 0.01) << k << " point " << i;
            // Real points are the two ends and the split point in the middle: positions 0, 2 and 4
            // of 5, or 0, 3 and 6 of 7. Implied ends must have become real on-curve points too.
            // With first = 1 and n = 5, the returned index is 3.
            const bool on = i == 0 || i == n - 1 || i == n / 2;
            EXPECT_EQ(p.OnCurve, on) << k << " point " << i;
        }
        EXPECT_EQ(index, first + static_cast<int32_t>(n / 2)) << k;
        EXPECT_NEAR(contour->Items(index)->Coordinate.X, click.X, 0.01) << k;
        EXPECT_NEAR(contour->Items(index)->Coordinate.Y, click.Y, 0.01) << k;
    }
}

// ---------------------------------------------------------------------------------------------------
// Dragging a segment

TEST(ContourHits, DraggingAStraightEdgeBendsItThroughTheNewPosition) {
    auto quadratic = HitPolygon(kQ, {{0, 0}, {100, 0}, {100, 100}, {0, 100}});
    // At t = 0.5 the ends contribute (25, 0) and the control counts half, so reaching (50, 30)
    // needs the control at ((50 - 25) / 0.5, 30 / 0.5) = (50, 60).
    ASSERT_TRUE(PerformSegmentMove(*quadratic, P(50, 0), P(50, 30), 1));
    HitExpectPoints(*quadratic,
                    {{0, 0, true}, {50, 60, false}, {100, 0, true}, {100, 100, true}, {0, 100, true}});
    EXPECT_NEAR(QuadraticPointAt(P(0, 0), P(50, 60), P(100, 0), 0.5).Y, 30, 1e-9);

    // Off the middle the control still makes the curve pass through the new position at the grab's t.
    auto offMiddle = HitPolygon(kQ, {{0, 0}, {100, 0}, {100, 100}, {0, 100}});
    // The grab is at t = 0.25, where the weights are 0.5625, 0.375 and 0.0625. The control that
    // fits is ((25 - 6.25) / 0.375, 20 / 0.375), about (50, 53.33). The test evaluates the curve
    // instead of comparing those rounded numbers.
    ASSERT_TRUE(PerformSegmentMove(*offMiddle, P(25, 0), P(25, 20), 1));
    const TCoordinatePoint control = offMiddle->Items(1)->Coordinate;
    const TCoordinatePoint through = QuadraticPointAt(P(0, 0), control, P(100, 0), 0.25);
    EXPECT_NEAR(through.X, 25, 1e-9);
    EXPECT_NEAR(through.Y, 20, 1e-9);

    // A straight edge in a cubic contour gains two controls at once, so the contour grows from
    // four points to six.
    auto cubic = HitPolygon(kC, {{0, 0}, {100, 0}, {100, 100}, {0, 100}});
    ASSERT_TRUE(PerformSegmentMove(*cubic, P(50, 0), P(50, 30), 1));
    HitExpectPoints(
        *cubic,
        {{0, 0, true}, {25, 36, false}, {75, 36, false}, {100, 0, true}, {100, 100, true}, {0, 100, true}});
}

TEST(ContourHits, DraggingAtASegmentEndOrFarAwayIsBounded) {
    // At the corner (t below 0.001) and beyond the edge's end nothing moves.
    for (const TCoordinatePoint grab : {P(0.05, 0), P(99.95, 0.2), P(100.5, 0.2)}) {
        auto square = HitPolygon(kQ, {{0, 0}, {100, 0}, {100, 100}, {0, 100}});
        EXPECT_FALSE(PerformSegmentMove(*square, grab, P(grab.X, 30), 1)) << grab.X;
        EXPECT_EQ(square->Count(), 4) << grab.X;
    }
    // A drag far out pins the control at the border of the design space.
    auto square = HitPolygon(kQ, {{0, 0}, {100, 0}, {100, 100}, {0, 100}});
    // Without a bound the control would go to -100000 / 0.5 = -200000. It stops at -16384 in y
    // while x keeps its value of 50.
    ASSERT_TRUE(PerformSegmentMove(*square, P(50, 0), P(50, -100000), 1));
    EXPECT_EQ(square->Items(1)->Coordinate, P(50, -16384));
    // The middle of the square is 50 units from the remaining straight edges, far beyond the
    // margin of 1, so there is no segment to grab and the call reports false.
    EXPECT_FALSE(PerformSegmentMove(*square, P(50, 50), P(50, 80), 1));
}

TEST(ContourHits, DraggingCurvesMovesTheirControls) {
    auto quadratic = HitMake(kQ, {{0, 0, true}, {50, 100, false}, {100, 0, true}});
    // The middle of the curve is the grab point, and moving it up by 20 moves the control by 40,
    // from 100 to 140, since the control has half the weight at t = 0.5.
    ASSERT_TRUE(PerformSegmentMove(*quadratic, P(50, 50), P(50, 70), 1));
    ASSERT_EQ(quadratic->Count(), 3);
    EXPECT_NEAR(quadratic->Items(1)->Coordinate.X, 50, 0.01);
    EXPECT_NEAR(quadratic->Items(1)->Coordinate.Y, 140, 0.01);

    // Implied ends are pinned as real points around the moved control.
    auto implied = HitMake(kQ, {{0, 0, false}, {100, 0, false}, {100, 100, false}, {0, 100, false}});
    // The grabbed curve runs from the implied (50, 0) by way of control (100, 0) to the implied
    // (100, 50), and (87.5, 12.5) is its middle. Two points are inserted, so four become six; the
    // neighbouring curves keep their shape because their shared ends are now fixed.
    ASSERT_TRUE(PerformSegmentMove(*implied, P(87.5, 12.5), P(90, 10), 1));
    ASSERT_EQ(implied->Count(), 6);
    // Index 2 is compared with its own coordinates, so this call checks only its flag. Its
    // position is judged by the curve evaluation that follows: to pass through (90, 10) the
    // control has to be near (105, -5).
    HitExpectPoints(*implied, {{0, 0, false},
                               {50, 0, true},
                               {implied->Items(2)->Coordinate.X, implied->Items(2)->Coordinate.Y, false},
                               {100, 50, true},
                               {100, 100, false},
                               {0, 100, false}});
    const TCoordinatePoint through =
        QuadraticPointAt(P(50, 0), implied->Items(2)->Coordinate, P(100, 50), 0.5);
    EXPECT_NEAR(through.X, 90, 0.01);
    EXPECT_NEAR(through.Y, 10, 0.01);

    auto cubic = HitMake(kC, {{0, 0, true}, {0, 100, false}, {100, 100, false}, {100, 0, true}});
    // Grabbed at its middle, the curve keeps its four points and both ends; the two controls rise
    // by the same amount, from 100 to 112, and keep their x.
    ASSERT_TRUE(PerformSegmentMove(*cubic, P(50, 75), P(50, 85), 1));
    HitExpectPoints(*cubic, {{0, 0, true}, {0, 112, false}, {100, 112, false}, {100, 0, true}}, 0.01);
}

// ---------------------------------------------------------------------------------------------------
// Overlaps

TEST(ContourHits, FigureEightIntersectsItself) {
    const auto eight = HitPolygon(kQ, {{0, 0}, {100, 100}, {100, 0}, {0, 100}});
    TCoordinateList crossings;
    EXPECT_TRUE(SelfIntersecting(*eight, &crossings));
    // Exactly one crossing: the two diagonals meet at (50, 50), while the corners that
    // neighbouring edges share are not reported.
    ASSERT_EQ(crossings.Count(), 1);
    EXPECT_NEAR(crossings[0].X, 50, 1e-6);
    EXPECT_NEAR(crossings[0].Y, 50, 1e-6);

    // A curved figure eight: two cubic loops crossing at (50, 50).
    const auto curved = HitMake(kC, {{0, 0, true},
                                     {60, 40, false},
                                     {60, 60, false},
                                     {100, 100, true},
                                     {140, 140, false},
                                     {140, -40, false},
                                     {100, 0, true},
                                     {60, 40, false},
                                     {40, 60, false},
                                     {0, 100, true},
                                     {-40, 140, false},
                                     {-40, -40, false}});
    TCoordinateList curvedCrossings;
    EXPECT_TRUE(SelfIntersecting(*curved, &curvedCrossings));
    // Must hold before the contour counts as crossing itself in a useful way, but neither the
    // exact number nor the position is fixed for curves here.
    ASSERT_GE(curvedCrossings.Count(), 1);

    const auto square = HitPolygon(kC, {{0, 0}, {100, 0}, {100, 100}, {0, 100}});
    TCoordinateList none;
    EXPECT_FALSE(SelfIntersecting(*square, &none));
    EXPECT_EQ(none.Count(), 0);
    auto circle = HitMake(kQ, {});
    AsEllipse(*circle, 0, 0, 100, 60);
    // The list of crossings is optional; with nullptr only the yes or no answer is wanted. Joints
    // between the curves of a smooth outline must not count as crossings.
    EXPECT_FALSE(SelfIntersecting(*circle, nullptr));
}

TEST(ContourHits, OverlapsAndContainment) {
    const auto outer = HitPolygon(kQ, {{0, 0}, {100, 0}, {100, 100}, {0, 100}});
    const auto inner = HitPolygon(kQ, {{20, 20}, {80, 20}, {80, 80}, {20, 80}});
    const auto crossing = HitPolygon(kQ, {{50, 50}, {150, 50}, {150, 150}, {50, 150}});
    const auto apart = HitPolygon(kQ, {{200, 0}, {300, 0}, {300, 100}, {200, 100}});

    TCoordinateList points;
    EXPECT_TRUE(OverlapsWithContourInternaly(*outer, *crossing, true, &points, nullptr));
    ASSERT_EQ(points.Count(), 2);
    // The crossing square's bottom edge meets x = 100 at (100, 50) and its left edge meets y = 100
    // at (50, 100). Either order is accepted, since the order of the list is not part of what is
    // tested.
    for (const TCoordinatePoint& p : points) {
        EXPECT_TRUE((std::fabs(p.X - 100) < 1e-6 && std::fabs(p.Y - 50) < 1e-6) ||
                    (std::fabs(p.X - 50) < 1e-6 && std::fabs(p.Y - 100) < 1e-6))
            << p.X << ", " << p.Y;
    }
    // Lying wholly inside is not an overlap; only outlines that cross count. Both lists may be
    // null.
    EXPECT_FALSE(OverlapsWithContourInternaly(*outer, *inner, true, nullptr, nullptr));
    EXPECT_FALSE(OverlapsWithContourInternaly(*outer, *apart, true, nullptr, nullptr));

    // The first argument is the contour asked about and the second the one that should enclose it.
    // The order matters, as the swapped call shows, and a contour that is only partly inside does
    // not count.
    EXPECT_TRUE(InContour(*inner, *outer));
    EXPECT_FALSE(InContour(*outer, *inner));
    EXPECT_FALSE(InContour(*crossing, *outer));
    EXPECT_FALSE(InContour(*apart, *outer));

    // A contour inside that touches the outer one at a corner still lies inside it.
    const auto touching = HitPolygon(kQ, {{0, 0}, {50, 20}, {20, 50}});
    TCoordinateList touchingPoints;
    // The shared corner (0, 0) goes to the last list, for touching points, and does not make the
    // result true. The list for crossings is the one before it and is left out here.
    EXPECT_FALSE(OverlapsWithContourInternaly(*touching, *outer, true, nullptr, &touchingPoints));
    EXPECT_TRUE(touchingPoints.HasEqual(P(0, 0)));
    EXPECT_TRUE(InContour(*touching, *outer));
}

TEST(ContourHits, PointNotInListFallsBackToMiddles) {
    const auto c = HitMake(kQ, {{0, 0, true}, {100, 0, true}, {100, 100, false}, {0, 100, false}});
    TCoordinatePoint p;
    // Candidates come in stages as the list grows: first the on-curve points, then (50, 0), the
    // middle of the straight edge, and then (50, 100), the implied point midway between the two
    // controls.
    ASSERT_TRUE(GetPointNotInList(*c, TCoordinateList{P(0, 0)}, p));
    EXPECT_EQ(p, P(100, 0));
    ASSERT_TRUE(GetPointNotInList(*c, TCoordinateList{P(0, 0), P(100, 0)}, p));
    EXPECT_EQ(p, P(50, 0));
    ASSERT_TRUE(GetPointNotInList(*c, TCoordinateList{P(0, 0), P(100, 0), P(50, 0)}, p));
    EXPECT_EQ(p, P(50, 100));
    // With those four taken the search gives up, although the curves have other points. The
    // variable still holds (50, 100) from the call before, so a caller has to go by the return
    // value and not by p.
    EXPECT_FALSE(GetPointNotInList(*c, TCoordinateList{P(0, 0), P(100, 0), P(50, 0), P(50, 100)}, p));
    EXPECT_EQ(p, P(50, 100));
}

} // namespace QM_UNITY_ID
