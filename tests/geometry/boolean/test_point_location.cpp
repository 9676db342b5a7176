// Point location and overlap status of working contours: the even-odd test judged by fontTools'
// PointInsidePen, test points on the pieces, overlap classification of contour pairs, winding numbers,
// nesting depth and parents.

#include "geometry/boolean/point_location.h"

#include "geometry/boolean/working_contours.h"
#include "geometry/curve_functions.h"
#include "geometry/outline_contours.h"
#include "geometry/plane_geometry.h"
#include "support/python_oracle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

using namespace qm;

namespace QM_UNITY_ID {
namespace {

// A test point as plain data: coordinates plus the on-curve flag, so the shapes below can be
// written as brace lists and also be sent to the Python script.
struct LocPt {
    double X;
    double Y;
    bool On;
};

using LocPts = std::vector<LocPt>;

// Adds the points in the order given; that order sets the contour's direction and the index of
// each piece, on which later expectations rest.
std::unique_ptr<TContour> LocOutlinePtr(TBezierCurve kind, const LocPts& pts) {
    auto c = std::make_unique<TContour>(kind);
    for (const LocPt& p : pts) {
        c->AddNewPointDouble(p.X, p.Y, p.On);
    }
    return c;
}

// Goes through an ordinary outline and Assign. The temporary outline lives until the end of the
// Assign statement, which is long enough for the call. DirectionIsCachedAndFlipsWithReverse relies
// on the result having no direction computed yet.
std::unique_ptr<TContourMSI> LocWorking(TBezierCurve kind, const LocPts& pts) {
    auto w = std::make_unique<TContourMSI>(kind);
    w->Assign(*LocOutlinePtr(kind, pts));
    return w;
}

// Clockwise (y up) axis-aligned rectangle.
LocPts LocRect(double x0, double y0, double x1, double y1) {
    return {{x0, y0, true}, {x0, y1, true}, {x1, y1, true}, {x1, y0, true}};
}

// Reversing the list turns the direction and also moves the start: a rectangle from (20, 20) to
// (80, 80) then begins at (80, 20) and runs counter-clockwise. The on-curve flags travel with
// their points.
LocPts LocReversed(LocPts pts) {
    return {pts.rbegin(), pts.rend()};
}

// The helpers below treat a contour that is not of this kind as cubic.
constexpr TBezierCurve kLocQ = TBezierCurve::bcQuadraticTTF;
constexpr TBezierCurve kLocC = TBezierCurve::bcCubicCFF;

// Reads one probe per line: the kind, the test point, then x, y, on triples, and writes 1 or 0 in
// the same order. An on-curve point is a line end if the point before it is on-curve, otherwise a
// curve end; for the first point pts[-1] is the last one, which closes the contour. Off-curve
// points get no type.
const char* kLocInsideOracle = R"(
import sys
from fontTools.pens.pointInsidePen import PointInsidePen
from fontTools.pens.pointPen import PointToSegmentPen
out = open(sys.argv[2], 'w')
for line in open(sys.argv[1]):
    f = line.split()
    kind, v = f[0], [float(x) for x in f[1:]]
    tx, ty, v = v[0], v[1], v[2:]
    pts = [(v[i], v[i + 1], v[i + 2] > 0.5) for i in range(0, len(v), 3)]
    pen = PointInsidePen(None, (tx, ty), evenOdd=True)
    pp = PointToSegmentPen(pen)
    pp.beginPath()
    for i, (x, y, on) in enumerate(pts):
        t = None
        if on:
            t = 'line' if pts[i - 1][2] else ('qcurve' if kind == 'q' else 'curve')
        pp.addPoint((x, y), t)
    pp.endPath()
    out.write('%d\n' % (1 if pen.getResult() else 0))
)";

// Collects all probes first and runs the script once, so the answer at position k belongs to the
// probe at position k in both lists.
TEST(ContoursMsiLocationTest, PointInContourFollowsPointInsidePen) {
    struct Shape {
        TBezierCurve Kind;
        LocPts Points;
    };
    // The first shape has off-curve points only, so its on-curve points are implied, such as (25,
    // 75) between the first two.
    const std::vector<Shape> shapes = {
        {kLocQ, {{0, 50, false}, {50, 100, false}, {100, 50, false}, {50, 0, false}}},
        {kLocQ, {{0, 0, true}, {50, 120, false}, {100, 0, true}, {50, 40, false}}},
        {kLocC,
         {{0, 0, true},
          {0, 130, false},
          {100, -30, false},
          {100, 100, true},
          {50, 60, true},
          {100, 0, true}}},
        // A self-intersecting cubic: the even-odd rule leaves the overlap outside.
        {kLocC, {{0, 0, true}, {200, 100, false}, {-100, 100, false}, {100, 0, true}}},
    };
    std::vector<std::string> lines;
    std::vector<std::pair<std::size_t, TCoordinatePoint>> probes;
    for (std::size_t s = 0; s < shapes.size(); ++s) {
        for (int32_t i = 0; i <= 12; ++i) {
            for (int32_t j = 0; j <= 12; ++j) {
                // A 13 by 13 grid from -9.63 to 110.37 in x and from -9.39 to 110.61 in y. The
                // fractions keep the probes off the height of the shapes' points, which have whole
                // coordinates; those ties are left to the edge height tests.
                const TCoordinatePoint p{-10 + 10.0 * i + 0.37, -10 + 10.0 * j + 0.61};
                std::vector<double> values = {p.X, p.Y};
                for (const LocPt& q : shapes[s].Points) {
                    // The flag travels as a number because the script parses everything after the
                    // kind as floats and compares with 0.5.
                    values.insert(values.end(), {q.X, q.Y, q.On ? 1.0 : 0.0});
                }
                lines.push_back(qm::testing::OracleLine(shapes[s].Kind == kLocQ ? "q" : "c", values));
                probes.push_back({s, p});
            }
        }
    }
    const std::vector<std::string> out = qm::testing::RunPythonOracle(kLocInsideOracle, lines);
    // Has to stop the test on a mismatch, since the loop below indexes the answers by probe.
    ASSERT_EQ(out.size(), lines.size());
    int32_t insideCount = 0;
    for (std::size_t k = 0; k < probes.size(); ++k) {
        const Shape& shape = shapes[probes[k].first];
        const auto working = LocWorking(shape.Kind, shape.Points);
        const TCoordinatePoint p = probes[k].second;
        const bool expected = out[k] == "1";
        insideCount += expected ? 1 : 0;
        EXPECT_EQ(PointInContour(*working, p.X, p.Y), expected)
            << "shape " << probes[k].first << " at " << p.X << ", " << p.Y;
    }
    // Guards against a run in which nearly every probe is outside, where a function that just
    // returns false would almost pass.
    EXPECT_GT(insideCount, 100);
}

// An upward or downward edge counts at its lower end but not at its upper end. At y = 50 the side
// at x = 100, from 50 to 100, counts, and the one at x = 50, from 0 to 50, does not; so each
// height meets exactly one of them.
TEST(ContoursMsiLocationTest, PointInContourAtEdgeHeights) {
    // A notch: the bottom edge at y = 0 and the horizontal step at y = 50 meet vertices.
    const auto notch = LocWorking(
        kLocQ,
        {{0, 0, true}, {0, 100, true}, {100, 100, true}, {100, 50, true}, {50, 50, true}, {50, 0, true}});
    EXPECT_TRUE(PointInContour(*notch, 25, 50)); // level with the step, left of it: counted once
    EXPECT_TRUE(PointInContour(*notch, 75, 50)); // on the step, which bounds the inside from below
    // 1e-6 is more than the 1e-7 height tolerance, so this is really below the step: only the side
    // at x = 50 is in reach, and it lies to the left of 75.
    EXPECT_FALSE(PointInContour(*notch, 75, 50 - 1e-6));
    EXPECT_FALSE(PointInContour(*notch, 25, 100)); // a top edge bounds it from above
    // 1e-8 is within the tolerance, so this must give the same answer as y = 50 exactly.
    EXPECT_TRUE(PointInContour(*notch, 25, 50 + 1e-8));
    EXPECT_TRUE(PointInContour(*notch, 25, 0));
    EXPECT_FALSE(PointInContour(*notch, 150, 75));
    // A contour without points contains nothing, and asking must not fail.
    EXPECT_FALSE(PointInContour(TContourMSI(kLocQ), 0, 0));
}

// The even-odd count written plainly: every piece's end goes through the polygon, which drops a point
// within 1e-4 of its last or its first point, and a curve that reaches the height is halved until flat.
class PlainHeightPolygon {
public:
    PlainHeightPolygon(double aX, double aY) : fX(aX), fY(aY) {}

    // A dropped point does not become the last one, so the distance is measured from the last
    // point kept. With x at 0, 8e-5 and 1.6e-4 on one height, the second is dropped, while the
    // third is 1.6e-4 from the first and stays. The next edge then starts at a kept point, leaving
    // no gap.
    void Add(const TCoordinatePoint& p) {
        if (fHas) {
            if (Near(p, fLast) || Near(p, fFirst)) {
                return;
            }
            fInside = Crosses(fLast, p) ? !fInside : fInside;
        } else {
            fFirst = p;
            fHas = true;
        }
        fLast = p;
    }

    // Adds the closing edge from the last kept point to the first without changing the state. With
    // a single point both ends are equal and the edge cannot cross; with none, fHas is false and
    // the answer is outside.
    bool Contains() const { return fHas && Crosses(fLast, fFirst) ? !fInside : fInside; }

    // Adds only end points: the start of the curve must already have been added. The range a to b
    // is the part of the original curve that q covers, so callers begin with 0, 1 and depth 0.
    void Quadratic(const TBezierQuadratic& q, double a, double b, int32_t depth) {
        const double ys[] = {q.PointA.Y, q.PointB.Y, q.PointC.Y};
        // If all control points are on one side of the height, so is the curve, and no chord of it
        // can cross; its end is enough. Otherwise halving goes on until the range is narrow enough
        // and the piece tests flat, with depth 64 as the hard stop.
        if (OneSide(ys, 3) || depth >= 64 ||
            (!(b - a > TIntersecting::kFlatWidestParameterRange) && TIntersecting::Flat(q, b - a))) {
            Add(q.PointC);
            return;
        }
        TBezierQuadratic left, right;
        TIntersecting::SubDivideBezier(q, left, right);
        // The left half has to come first, because the polygon depends on the order of its points.
        // From 0 to 1 the halves cover 0 to 0.5 and 0.5 to 1.
        Quadratic(left, a, (a + b) / 2, depth + 1);
        Quadratic(right, (a + b) / 2, b, depth + 1);
    }

    // Same scheme as Quadratic, with four control heights and the cubic flatness test; again the
    // start point must already be in the polygon.
    void Cubic(const TBezierCubic& c, double a, double b, int32_t depth) {
        const double ys[] = {c.PointA.Y, c.PointB.Y, c.PointC.Y, c.PointD.Y};
        if (OneSide(ys, 4) || depth >= 64 ||
            (!(b - a > TIntersecting::kFlatWidestParameterRange) && TIntersecting::FlatCubic(c, b - a))) {
            Add(c.PointD);
            return;
        }
        TBezierCubic left, right;
        TIntersecting::SubDivideBezierCubic(c, left, right);
        Cubic(left, a, (a + b) / 2, depth + 1);
        Cubic(right, (a + b) / 2, b, depth + 1);
    }

private:
    // Tolerance for heights and for the crossing position. It is much finer than the 1e-4 of Near,
    // so two points can count as one corner and still differ in height.
    static bool Same(double a, double b) { return std::fabs(a - b) <= 1e-7; }
    // Both coordinates have to be close: points 5e-5 apart in x but 1 apart in y are both kept.
    static bool Near(const TCoordinatePoint& a, const TCoordinatePoint& b) {
        return std::abs(a.X - b.X) < 1e-4 && std::abs(a.Y - b.Y) < 1e-4;
    }
    // A control point within 1e-7 of the height counts as neither below nor above, so such a curve
    // is divided further instead of being passed over.
    bool OneSide(const double* ys, int n) const {
        bool below = true;
        bool above = true;
        for (int k = 0; k < n; ++k) {
            below = below && ys[k] < fY && !Same(ys[k], fY);
            above = above && ys[k] > fY && !Same(ys[k], fY);
        }
        return below || above;
    }
    // Casts a ray to the right. One end must be at or below the height and the other clearly
    // above, so a vertex between two rising edges counts once, at a peak not at all and at a
    // valley twice. A horizontal edge never passes this, which also keeps the division away from
    // zero. The crossing must lie more than 1e-7 to the right, so a point on the edge itself does
    // not count it.
    bool Crosses(const TCoordinatePoint& s, const TCoordinatePoint& e) const {
        auto lessOrSame = [](double a, double b) { return a < b || Same(a, b); };
        auto lessNotSame = [](double a, double b) { return a < b && !Same(a, b); };
        return ((lessOrSame(s.Y, fY) && lessNotSame(fY, e.Y)) ||
                (lessOrSame(e.Y, fY) && lessNotSame(fY, s.Y))) &&
               lessNotSame(fX - s.X, (e.X - s.X) * (fY - s.Y) / (e.Y - s.Y));
    }

    double fX;
    double fY;
    bool fHas = false;
    bool fInside = false;
    // Both points have meaning only once fHas is set.
    TCoordinatePoint fFirst;
    TCoordinatePoint fLast;
};

// The walk points of a contour (implied on-curve points made explicit, from the first on-curve point),
// read piece by piece into the plain polygon.
bool PlainPointInContour(const TContourMSI& aContour, double X, double Y) {
    // A walk point: either a point of the contour or an implied on-curve one.
    struct WP {
        TCoordinatePoint P;
        bool On;
    };
    std::vector<WP> pts;
    const bool quadratic = aContour.BezierCurve() == kLocQ;
    for (int32_t i = 0; i < aContour.Count(); ++i) {
        const TTrueTypePointMSI& p = *aContour.Items(i);
        pts.push_back({p.Coordinate, p.OnCurve});
        // For the last point i + 1 equals the count, so this asks for the neighbour across the
        // closing gap, where an implied point may be needed too.
        const TTrueTypePointMSI& q = *aContour.RealPoint(i + 1);
        // Two off-curve neighbours imply an on-curve point halfway only in a quadratic contour.
        // With a single point there is no second neighbour to take a middle with.
        if (quadratic && aContour.Count() >= 2 && !p.OnCurve && !q.OnCurve) {
            pts.push_back({MidPoint(p.Coordinate, q.Coordinate), true});
        }
    }
    // Starting on an on-curve point lets every quadratic curve be met from its start. If there is
    // none, as in a cubic contour of off-curve points only, the order stays as it is.
    const auto firstOn = std::find_if(pts.begin(), pts.end(), [](const WP& w) { return w.On; });
    if (firstOn != pts.end()) {
        std::rotate(pts.begin(), firstOn, pts.end());
    }
    if (pts.empty()) {
        return false;
    }
    // The start is added by hand because every piece after it adds only its end.
    PlainHeightPolygon polygon(X, Y);
    polygon.Add(pts[0].P);
    const std::size_t m = pts.size();
    for (std::size_t k = 0; k < m;) {
        // Wraps around, so the last piece can end at the first point. The polygon drops that
        // repeated point as near its first, and Contains closes the gap.
        auto at = [&](std::size_t j) -> const WP& { return pts[(k + j) % m]; };
        std::size_t count = 2;
        // A curve is taken only when the full pattern is there: on, off, on for quadratic or on,
        // off, off, on for cubic. Anything else goes straight to the next point: in a cubic
        // contour on, off, on becomes two lines with the off-curve point as a corner.
        if (at(0).On && !at(1).On) {
            if (quadratic && at(2).On) {
                count = 3;
            } else if (!quadratic && !at(2).On && at(3).On) {
                count = 4;
            }
        }
        if (count == 3) {
            polygon.Quadratic({at(0).P, at(1).P, at(2).P}, 0, 1, 0);
        } else if (count == 4) {
            polygon.Cubic({at(0).P, at(1).P, at(2).P, at(3).P}, 0, 1, 0);
        } else {
            polygon.Add(at(1).P);
        }
        // The end of one piece is the start of the next, hence one less than the points used: a
        // cubic with four points moves on by three.
        k += count - 1;
    }
    return polygon.Contains();
}

// The count passes over the pieces that lie wholly above or below the line without testing their
// edges; it must still give exactly the plain count, also where ends lie within 1e-4 of each other or
// of the first point (the polygon drops those) and at heights within the 1e-7 tolerance of a point.
TEST(ContoursMsiLocationTest, PointInContourIsThePlainCount) {
    // The fixed seed makes the sequence of shapes repeatable, so the round number in a failure
    // message is enough to find the shape again.
    std::mt19937 random(20261218);
    // Coordinates from a coarse grid, nudged by less and by more than the polygon's 1e-4.
    const double grid[] = {0, 10, 20, 30, 40};
    // Three of the seven entries are zero, so many coordinates stay exactly on the grid and level
    // with others. 3e-5 and 8e-5 are below the drop distance, 1.5e-4 is above it, and 5e-8 is
    // within the height tolerance.
    const double nudges[] = {0, 0, 0, 3e-5, 8e-5, 1.5e-4, 5e-8};
    std::uniform_int_distribution<int> pick(0, 4);
    std::uniform_int_distribution<int> nudge(0, 6);
    std::uniform_int_distribution<int> length(3, 14);
    std::uniform_int_distribution<int> coin(0, 2);
    // Heights inside, at the edge of and just outside the 1e-7 tolerance, and two well away from
    // it.
    const double offsets[] = {-3e-7, -1e-7, -5e-8, 0, 5e-8, 1e-7, 3e-7, 0.5, -0.5};
    int32_t checked = 0;
    int32_t inside = 0;
    for (int32_t round = 0; round < 600; ++round) {
        const TBezierCurve kind = round % 2 == 0 ? kLocQ : kLocC;
        LocPts pts;
        const int n = length(random);
        for (int i = 0; i < n; ++i) {
            // A point close to the one before, now and then: pieces shorter than 1e-4.
            if (i > 0 && coin(random) == 0 && nudge(random) < 3) {
                // Both nudges may be zero, which gives an exact duplicate of the point before.
                pts.push_back({pts.back().X + nudges[nudge(random)], pts.back().Y + nudges[nudge(random)],
                               coin(random) != 0});
                continue;
            }
            pts.push_back({grid[pick(random)] + nudges[nudge(random)],
                           grid[pick(random)] + nudges[nudge(random)], coin(random) != 0});
        }
        // Ensures at least one on-curve point, so the plain walk starts at the first point in
        // either kind.
        pts[0].On = true;
        const auto working = LocWorking(kind, pts);
        for (const LocPt& at : pts) {
            for (const double dy : offsets) {
                // 1e-5 is more than the 1e-7 crossing tolerance but less than the 1e-4 drop
                // distance, so these two probes tell left from right right beside a point.
                for (const double x : {at.X - 15.0, at.X - 1e-5, at.X + 1e-5, at.X + 7.0}) {
                    const double y = at.Y + dy;
                    const bool expected = PlainPointInContour(*working, x, y);
                    ASSERT_EQ(PointInContour(*working, x, y), expected)
                        << "round " << round << " at " << x << ", " << y;
                    ++checked;
                    inside += expected ? 1 : 0;
                }
            }
        }
    }
    // At least a tenth of the probes must be inside, or the agreement would say little.
    EXPECT_GT(inside, checked / 10);
}

// Index 0 of the quadratic covers the first half of the curve and index 1 the second, so the
// points are at parameters 0.25 and 0.75: 2 * 0.75 * 0.25 * 100 = 37.5. The three starting points
// of the cubic all give its middle, (50, 75).
TEST(ContoursMsiLocationTest, HalfWayPointsLieOnThePieces) {
    const auto quad = LocWorking(kLocQ, {{0, 0, true}, {100, 100, false}, {200, 0, true}});
    const auto cubic = LocWorking(kLocC, {{0, 0, true}, {0, 100, false}, {100, 100, false}, {100, 0, true}});
    struct Case {
        const TContourMSI* Contour;
        int32_t Index;
        double X, Y;
    };
    // Indexes wrap around: 5 on three points is 2, and -1 on four points is 3, both being the
    // closing line.
    const std::vector<Case> cases = {
        {quad.get(), 0, 50, 37.5}, {quad.get(), 1, 150, 37.5}, {quad.get(), 2, 100, 0},
        {quad.get(), 5, 100, 0},   {cubic.get(), 0, 50, 75},   {cubic.get(), 1, 50, 75},
        {cubic.get(), 2, 50, 75},  {cubic.get(), 3, 50, 0},    {cubic.get(), -1, 50, 0},
    };
    for (const Case& c : cases) {
        const TCoordinatePoint p = HalfWayAfterPoint(*c.Contour, c.Index);
        EXPECT_NEAR(p.X, c.X, 1e-12) << c.Index;
        EXPECT_NEAR(p.Y, c.Y, 1e-12) << c.Index;
    }
    // Without points there is no piece to take a middle of, so an exception is expected, not a
    // default point.
    EXPECT_ANY_THROW(HalfWayAfterPoint(TContourMSI(kLocQ), 0));
}

// The first contour is the one tested against; the second supplies the piece. Piece 0 of the
// touching triangle has its middle at (0, 50), on the square's left side, and piece 1 at (-25,
// 75), outside it.
TEST(ContoursMsiLocationTest, PointLocationOfTheOthersPieces) {
    const auto square = LocWorking(kLocQ, LocRect(0, 0, 100, 100));
    const auto inner = LocWorking(kLocQ, LocRect(20, 20, 40, 40));
    const auto apart = LocWorking(kLocQ, LocRect(200, 0, 300, 100));
    const auto touching = LocWorking(kLocQ, {{0, 0, true}, {0, 100, true}, {-50, 50, true}});
    using L = TContourMSI::TPointLocation;
    EXPECT_EQ(PointLocationHalfWayAfterPoint(*square, *inner, 0), L::plInside);
    EXPECT_EQ(PointLocationHalfWayAfterPoint(*square, *apart, 2), L::plOutside);
    EXPECT_EQ(PointLocationHalfWayAfterPoint(*square, *touching, 0), L::plOnContour);
    EXPECT_EQ(PointLocationHalfWayAfterPoint(*square, *touching, 1), L::plOutside);
}

// The inside test without the location: inside exactly where the location is plInside, on and off the
// outline, for every piece of contours nested, apart, touching, crossing and along a curve, with and
// without a target read once.
TEST(ContoursMsiLocationTest, InsideTestAgreesWithTheLocation) {
    const std::vector<std::pair<TBezierCurve, std::vector<LocPts>>> sets = {
        {kLocQ,
         {LocRect(0, 0, 100, 100),
          LocRect(20, 20, 40, 40),
          LocRect(200, 0, 300, 100),
          {{0, 0, true}, {0, 100, true}, {-50, 50, true}},
          LocRect(30, 40, 150, 150),
          {{0, 0, true}, {0, 100, true}, {100, 100, true}, {140, 50, false}, {100, 0, true}},
          {{100, 0, true}, {140, 50, false}, {100, 100, true}, {200, 100, true}, {200, 0, true}},
          {{50, 10, false}, {90, 50, false}, {50, 90, false}, {10, 50, false}}}},
        {kLocC,
         {{{0, 0, true}, {0, 100, true}, {80, 100, false}, {80, 0, false}},
          {{-2, -2, true}, {-2, 102, true}, {84, 102, false}, {84, -2, false}},
          LocRect(-10, -10, 50, 110),
          LocRect(10, 10, 20, 20)}},
    };
    int32_t inside = 0;
    int32_t onOutline = 0;
    for (const auto& [kind, shapes] : sets) {
        std::vector<std::unique_ptr<TContourMSI>> contours;
        for (const LocPts& shape : shapes) {
            contours.push_back(LocWorking(kind, shape));
        }
        for (const auto& a : contours) {
            // Built once per contour and reused for every partner, so an answer that depended on
            // an earlier query would show up here. Each contour also meets itself.
            const TLocationTarget target(*a);
            for (const auto& b : contours) {
                for (int32_t i = 0; i < b->Count(); ++i) {
                    const TContourMSI::TPointLocation location = PointLocationHalfWayAfterPoint(*a, *b, i);
                    const bool expected = location == TContourMSI::TPointLocation::plInside;
                    inside += expected ? 1 : 0;
                    onOutline += location == TContourMSI::TPointLocation::plOnContour ? 1 : 0;
                    EXPECT_EQ(PointInsideHalfWayAfterPoint(*a, *b, i), expected) << i;
                    EXPECT_EQ(target.InsideHalfWayAfterPoint(*b, i), expected) << i;
                }
            }
        }
    }
    // The table reaches all three locations.
    EXPECT_GT(inside, 10);
    EXPECT_GT(onOutline, 10);
}

// AB is the status of A as seen against B. Both orders are checked because inside and outside
// swap, while the other statuses stay the same.
TEST(ContoursMsiLocationTest, OverlapStatusOfContourPairs) {
    const LocPts big = LocRect(0, 0, 100, 100);
    // The same square run the other way from another corner.
    const LocPts bigAgain = {{100, 100, true}, {0, 100, true}, {0, 0, true}, {100, 0, true}};
    // The right side of this one bulges out as a quadratic curve; the other lies against that curve.
    const LocPts bulge = {{0, 0, true}, {0, 100, true}, {100, 100, true}, {140, 50, false}, {100, 0, true}};
    const LocPts besideBulge = {
        {100, 0, true}, {140, 50, false}, {100, 100, true}, {200, 100, true}, {200, 0, true}};
    // A "D" of one cubic, inside a slightly larger "D".
    const LocPts letterD = {{0, 0, true}, {0, 100, true}, {80, 100, false}, {80, 0, false}};
    const LocPts largerD = {{-2, -2, true}, {-2, 102, true}, {84, 102, false}, {84, -2, false}};
    struct Case {
        const char* Name;
        TBezierCurve Kind;
        LocPts A, B;
        TOverlapStatus AB, BA;
    };
    using S = TOverlapStatus;
    const std::vector<Case> cases = {
        {"equal", kLocQ, big, bigAgain, S::osEqual, S::osEqual},
        {"equal cubic", kLocC, big, LocReversed(big), S::osEqual, S::osEqual},
        {"nested", kLocQ, LocRect(20, 20, 40, 40), big, S::osInside, S::osOutside},
        {"apart", kLocQ, big, LocRect(200, 0, 300, 100), S::osNotOverlapping, S::osNotOverlapping},
        {"crossing", kLocQ, big, LocRect(30, 40, 150, 150), S::osOverlapping, S::osOverlapping},
        {"shared edge", kLocQ, big, LocRect(100, 20, 200, 80), S::osNotOverlapping, S::osNotOverlapping},
        {"shared curve", kLocQ, bulge, besideBulge, S::osNotOverlapping, S::osNotOverlapping},
        {"cubic inside", kLocC, letterD, largerD, S::osInside, S::osOutside},
        {"cubic crossing", kLocC, letterD, LocRect(-10, -10, 50, 110), S::osOverlapping, S::osOverlapping},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const auto a = LocWorking(c.Kind, c.A);
        const auto b = LocWorking(c.Kind, c.B);
        EXPECT_EQ(OverlapStatus(*a, *b), c.AB);
        EXPECT_EQ(OverlapStatus(*b, *a), c.BA);
    }
    const auto a = LocWorking(kLocQ, big);
    // An empty contour overlaps nothing.
    EXPECT_EQ(OverlapStatus(*a, TContourMSI(kLocQ)), S::osNotOverlapping);
    // Equality is reported by OverlapStatus, as in the equal cases above; ClassifyAgainst gives
    // not overlapping even for a contour against itself, so it cannot stand in for the full
    // status.
    EXPECT_EQ(ClassifyAgainst(*a, *a), S::osNotOverlapping);
}

// A contour whose top edge runs along the top of a larger one, a little above it: within the outline
// test's 1e-4 that edge is on the other's outline and decides nothing, so the contour is inside; beyond
// it, the edge's middle is outside. The inside test passes over the count for a test point far off the
// other's height, which must not change either answer.
TEST(ContoursMsiLocationTest, InsideAlongTheTopOfTheOther) {
    const struct {
        double Above;
        bool Inside;
    } cases[] = {{0, true},     {5e-5, true},    {9e-5, true}, {2e-4, false},
                 {9e-4, false}, {1.1e-3, false}, {0.5, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Above);
        const auto outer = LocWorking(kLocQ, LocRect(0, 0, 100, 100));
        const auto inner = LocWorking(kLocQ, LocRect(20, 40, 80, 100 + c.Above));
        // With 5e-5 the top edge's middle, (50, 100.00005), counts as on the outline and the other
        // three middles decide; with 2e-4 it is outside and the contour is no longer inside.
        EXPECT_EQ(OverlapStatus(*inner, *outer) == TOverlapStatus::osInside, c.Inside);
        TLocationPass pass;
        const int32_t a = pass.Add(*inner);
        const int32_t b = pass.Add(*outer);
        EXPECT_EQ(pass.InsideOrEqual(a, b), c.Inside);
        // The larger contour must not count as inside in any of the cases, even when the top edges
        // coincide.
        EXPECT_FALSE(pass.InsideOrEqual(b, a));
    }
}

// A pass prepares each contour once; every status it gives must be the one OverlapStatus gives, and
// InsideOrEqual must say exactly when that status is osInside or osEqual.
TEST(ContoursMsiLocationTest, LocationPassAgreesWithOverlapStatus) {
    const std::vector<std::pair<TBezierCurve, std::vector<LocPts>>> sets = {
        {kLocQ,
         {LocRect(0, 0, 100, 100),
          {{100, 100, true}, {0, 100, true}, {0, 0, true}, {100, 0, true}},
          LocRect(20, 20, 40, 40),
          LocRect(200, 0, 300, 100),
          LocRect(30, 40, 150, 150),
          LocRect(100, 20, 200, 80),
          {{0, 0, true}, {0, 100, true}, {100, 100, true}, {140, 50, false}, {100, 0, true}},
          {{100, 0, true}, {140, 50, false}, {100, 100, true}, {200, 100, true}, {200, 0, true}},
          // Off-curve points only: every on-curve point is implied.
          {{50, 10, false}, {90, 50, false}, {50, 90, false}, {10, 50, false}},
          {}}},
        {kLocC,
         {{{0, 0, true}, {0, 100, true}, {80, 100, false}, {80, 0, false}},
          {{-2, -2, true}, {-2, 102, true}, {84, 102, false}, {84, -2, false}},
          LocRect(-10, -10, 50, 110),
          LocRect(10, 10, 20, 20),
          LocReversed(LocRect(10, 10, 20, 20))}},
    };
    for (const auto& [kind, shapes] : sets) {
        // Held by pointer so that a contour keeps its address while the vector grows, since the
        // pass has been given a reference to it.
        std::vector<std::unique_ptr<TContourMSI>> contours;
        TLocationPass pass;
        for (const LocPts& shape : shapes) {
            contours.push_back(shape.empty() ? std::make_unique<TContourMSI>(kind) : LocWorking(kind, shape));
            // Add must hand out indexes from 0 in order; the loops below use one number for both
            // the vector and the pass.
            EXPECT_EQ(pass.Add(*contours.back()), static_cast<int32_t>(contours.size() - 1));
        }
        for (std::size_t a = 0; a < contours.size(); ++a) {
            for (std::size_t b = 0; b < contours.size(); ++b) {
                SCOPED_TRACE(std::to_string(a) + " against " + std::to_string(b));
                const TOverlapStatus expected = OverlapStatus(*contours[a], *contours[b]);
                const auto i = static_cast<int32_t>(a);
                const auto j = static_cast<int32_t>(b);
                EXPECT_EQ(pass.Status(i, j), expected);
                EXPECT_EQ(pass.InsideOrEqual(i, j),
                          expected == TOverlapStatus::osInside || expected == TOverlapStatus::osEqual);
            }
        }
    }
}

// Every piece's test point lies on its own contour, wherever the piece is (the last pieces close the
// contour through its first point); on a copy grown by 1 % it lies off the contour, outside.
TEST(ContoursMsiLocationTest, OwnPiecesLieOnTheOutline) {
    // Forty-five points, 8 degrees apart. Every third has radius 500, the others 560. The
    // quadratic ring repeats on, off, on, which gives a curve followed by a line; the cubic one
    // repeats on, off, off.
    for (const TBezierCurve kind : {kLocQ, kLocC}) {
        SCOPED_TRACE(kind == kLocQ ? "quadratic" : "cubic");
        LocPts ring;
        LocPts grown;
        const int32_t corners = 15;
        const double pi = std::acos(-1.0);
        for (int32_t k = 0; k < corners * 3; ++k) {
            const double angle = 2 * pi * k / (corners * 3);
            const double radius = k % 3 == 0 ? 500 : 560;
            const bool on = kind == kLocQ ? k % 3 != 1 : k % 3 == 0;
            ring.push_back({1000 + radius * std::cos(angle), 800 + radius * std::sin(angle), on});
            // At 1.01 times the radius the gap is about 5 units, far beyond the 1e-4 outline
            // tolerance, so no test point can count as on the other ring.
            grown.push_back(
                {1000 + 1.01 * radius * std::cos(angle), 800 + 1.01 * radius * std::sin(angle), on});
        }
        const auto contour = LocWorking(kind, ring);
        const auto larger = LocWorking(kind, grown);
        for (int32_t i = 0; i < contour->Count(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(PointLocationHalfWayAfterPoint(*contour, *contour, i),
                      TContourMSI::TPointLocation::plOnContour);
            EXPECT_EQ(PointLocationHalfWayAfterPoint(*contour, *larger, i),
                      TContourMSI::TPointLocation::plOutside);
            EXPECT_EQ(PointLocationHalfWayAfterPoint(*larger, *contour, i),
                      TContourMSI::TPointLocation::plInside);
        }
    }
}

// A clockwise contour adds 1 for a point inside it and a counter-clockwise one takes 1 away. (75,
// 75) is in both squares, so 1 + 1 = 2; in the hole 1 - 1 = 0, the same as far outside.
TEST(ContoursMsiLocationTest, WindingNumbersAddDirections) {
    TContourMSIList two(0);
    two.Add(*LocOutlinePtr(kLocQ, LocRect(0, 0, 100, 100)));
    two.Add(*LocOutlinePtr(kLocQ, LocRect(50, 50, 150, 150)));
    EXPECT_EQ(GetLocationUnitedDirection(two, {75, 75}), 2);
    EXPECT_EQ(GetLocationUnitedDirection(two, {25, 25}), 1);
    EXPECT_EQ(GetLocationUnitedDirection(two, {300, 300}), 0);
    TContourMSIList hole(0);
    hole.Add(*LocOutlinePtr(kLocQ, LocRect(0, 0, 100, 100)));
    hole.Add(*LocOutlinePtr(kLocQ, LocReversed(LocRect(20, 20, 80, 80))));
    EXPECT_EQ(GetLocationUnitedDirection(hole, {50, 50}), 0);
    EXPECT_EQ(GetLocationUnitedDirection(hole, {10, 50}), 1);
    // The test never asks for this direction itself: the winding query has to leave it stored on
    // the contour.
    EXPECT_EQ(hole.Get(1)->FContourDirection, TContourDirection::cdCounterClockwise);
}

TEST(ContoursMsiLocationTest, DirectionIsCachedAndFlipsWithReverse) {
    auto c = LocWorking(kLocC, LocRect(0, 0, 100, 100));
    ASSERT_EQ(c->FContourDirection, TContourDirection::cdNotCalculated);
    EXPECT_EQ(ContourDirection(*c), TContourDirection::cdClockwise);
    // The direction is already stored at this point, so Reverse has to change or clear it, or the
    // next call would still say clockwise.
    c->Reverse();
    EXPECT_EQ(ContourDirection(*c), TContourDirection::cdCounterClockwise);
    // Unknown is a finished answer, unlike not calculated: it is returned as it stands, although
    // these points do have a direction.
    c->FContourDirection = TContourDirection::cdUnknown;
    EXPECT_EQ(ContourDirection(*c), TContourDirection::cdUnknown);
}

// Directions already computed are reused for contours with the same points; a contour whose points
// changed gets its own.
TEST(ContoursMsiLocationTest, DirectionFollowsThePointsNotTheContour) {
    const LocPts ring = {{0, 0, true}, {0, 100, true}, {50, 150, false}, {100, 100, true}, {100, 0, true}};
    for (const TBezierCurve kind : {kLocQ, kLocC}) {
        auto first = LocWorking(kind, ring);
        EXPECT_EQ(ContourDirection(*first), TContourDirection::cdClockwise);
        auto same = LocWorking(kind, ring);
        EXPECT_EQ(ContourDirection(*same), TContourDirection::cdClockwise);
        for (int32_t i = 0; i < same->Count(); ++i) {
            // Mirroring in x turns the direction round while the number of points, their order and
            // their flags stay the same, so only the coordinates can tell the two contours apart.
            same->Items(i)->Coordinate.X = -same->Items(i)->Coordinate.X;
        }
        // Writing coordinates directly leaves the stored direction alone, so it has to be reset by
        // hand before asking again.
        same->FContourDirection = TContourDirection::cdNotCalculated;
        EXPECT_EQ(ContourDirection(*same), TContourDirection::cdCounterClockwise);
        // Asks again for the unchanged points after the mirrored ones were computed; the newer
        // result must not be given for them.
        first->FContourDirection = TContourDirection::cdNotCalculated;
        EXPECT_EQ(ContourDirection(*first), TContourDirection::cdClockwise);
    }
}

// The contours are listed out of nesting order, with two identical ones, so neither result can
// come from list position alone.
TEST(ContoursMsiLocationTest, NestingDepthAndParents) {
    TContourMSIList list(0);
    list.Add(*LocOutlinePtr(kLocQ, LocRect(20, 20, 80, 80)));
    list.Add(*LocOutlinePtr(kLocQ, LocRect(0, 0, 100, 100)));
    list.Add(*LocOutlinePtr(kLocQ, LocRect(40, 40, 60, 60)));
    list.Add(*LocOutlinePtr(kLocQ, LocRect(200, 0, 300, 100)));
    list.Add(*LocOutlinePtr(kLocQ, LocRect(40, 40, 60, 60)));
    // Has to run before the depths are read from the contours.
    CalculateElementDepth2(list);
    std::vector<int32_t> depths;
    for (int32_t i = 0; i < list.Count(); ++i) {
        depths.push_back(list.Get(i)->ElementDepth2);
    }
    // The depth counts the contours that contain or equal this one. The square from 40 to 60 is
    // inside two others and equal to its twin, which makes 3; the twins count each other.
    EXPECT_EQ(depths, (std::vector<int32_t>{1, 0, 3, 0, 3}));
    // The parent is the closest contour around it: the 20 to 80 square, not the outermost one and
    // not the identical twin at index 4. A contour that nothing surrounds has a null parent.
    EXPECT_EQ(GetParentContour(list, *list.Get(2)), list.Get(0));
    EXPECT_EQ(GetParentContour(list, *list.Get(0)), list.Get(1));
    EXPECT_EQ(GetParentContour(list, *list.Get(1)), nullptr);
    EXPECT_EQ(GetParentContour(list, *list.Get(3)), nullptr);
}

} // namespace
} // namespace QM_UNITY_ID
