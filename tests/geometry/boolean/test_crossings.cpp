// Crossings between working contours: insertion and linking of crossing points (crossing points judged
// by fontTools' curve intersections), touch against crossing, coincident edges, several contours through
// one point, splitting self-intersecting contours, and the time budget.

#include "geometry/boolean/crossings.h"

#include "geometry/boolean/working_contours.h"
#include "geometry/curve_functions.h"
#include "geometry/curve_intersections.h"
#include "geometry/outline_contours.h"
#include "geometry/plane_geometry.h"
#include "rtl/exceptions.h"
#include "support/processor_time.h"
#include "support/python_oracle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <numbers>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

using namespace qm;

namespace QM_UNITY_ID {
namespace {

// An aggregate, so a contour can be written as a braced list; On defaults to true, which lets line
// contours give coordinates alone while control points spell out false.
struct TPt {
    double X;
    double Y;
    bool On = true;
};

// A working contour of the given points (not through Assign, so the points stay as given), added to the
// list, which owns it.
TContourMSI* AddContour(TContourMSIList& aList, TBezierCurve aKind, const std::vector<TPt>& aPoints) {
    // The unique_ptr holds the contour and each new point until Add takes the raw pointer, so an
    // exception while building leaks nothing. The returned pointer does not own the contour and is
    // good only while the list keeps it; the splitting tests ignore it and read the list again
    // instead.
    auto c = std::make_unique<TContourMSI>(aKind);
    for (const TPt& p : aPoints) {
        auto point = std::make_unique<TTrueTypePointMSI>();
        point->Coordinate = {p.X, p.Y};
        point->OnCurve = p.On;
        c->Add(point.release());
    }
    TContourMSI* raw = c.get();
    aList.Add(c.release());
    return raw;
}

// With no control points the segments are straight lines, but the contour still needs a curve
// kind. The cubic kind is given so that these contours can be paired with the cubic curve contours
// below.
TContourMSI* AddLines(TContourMSIList& aList, const std::vector<TPt>& aPoints) {
    return AddContour(aList, TBezierCurve::bcCubicCFF, aPoints);
}

// Gives the points in stored order without normalising the start, so comparing the result pins
// where a point was inserted as well as its place. The comparison is on exact doubles.
std::vector<std::pair<double, double>> Coordinates(const TContourMSI& c) {
    std::vector<std::pair<double, double>> out;
    for (const TTrueTypePointMSI* p : c) {
        out.emplace_back(p->Coordinate.X, p->Coordinate.Y);
    }
    return out;
}

// Counts link entries, not crossings: a linked pair of points adds one on each side, so four
// crossings of two contours give 4 + 4 = 8 over both.
int32_t LinkCount(const TContourMSI& c) {
    int32_t n = 0;
    for (const TTrueTypePointMSI* p : c) {
        n += p->CrossContourPointList.Count();
    }
    return n;
}

// Every link of c names a point of the named contour at the same place, which links back.
void ExpectLinksConsistent(const TContourMSI& c) {
    // The ASSERT checks leave this helper only, not the calling test, and guard the dereferences
    // below them. Coordinates are compared exactly because linked points must carry the same
    // doubles, not merely close ones.
    for (TTrueTypePointMSI* p : c) {
        for (int32_t k = 0; k < p->CrossContourPointList.Count(); ++k) {
            const TCrossContourPointItem* link = p->CrossContourPointList.Get(k);
            ASSERT_NE(link->Contour, nullptr);
            ASSERT_GE(link->Contour->IndexOf(link->Point), 0);
            EXPECT_EQ(link->Point->Coordinate.X, p->Coordinate.X);
            EXPECT_EQ(link->Point->Coordinate.Y, p->Coordinate.Y);
            EXPECT_TRUE(link->Point->IsConnectedWithPoint(p));
            // Matters when a contour was walked against itself: the link may then name the same
            // contour, but must still name another of its points.
            EXPECT_NE(link->Point, p);
        }
    }
}

// An empty result means that f raised nothing. An exception of a type not derived from Exception
// passes through and fails the test by itself.
std::u16string MessageOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const Exception& e) {
        return e.Message();
    }
    return u"";
}

using TCoords = std::vector<std::pair<double, double>>;

} // namespace

TEST(ContoursMsiCrossings, TwoSquaresCrossingGetLinkedPointsAtTheCrossings) {
    TContourMSIList list(0);
    TContourMSI* a = AddLines(list, {{0, 0}, {100, 0}, {100, 100}, {0, 100}});
    TContourMSI* b = AddLines(list, {{25, -25}, {75, -25}, {75, 125}, {25, 125}});
    // As in the plain walk further down, 1000 bounds the point count of the second contour, and
    // false asks for the closing segment to be examined too.
    ASSERT_TRUE(PrepairConnectionsBetweenTwoContours(list, *a, *b, 1000, false));
    // New points stand in the order in which the contour runs: the bottom edge meets x = 25 before
    // 75, the top edge runs right to left and meets 75 first.
    EXPECT_EQ(Coordinates(*a),
              (TCoords{{0, 0}, {25, 0}, {75, 0}, {100, 0}, {100, 100}, {75, 100}, {25, 100}, {0, 100}}));
    // The last two points, (25, 100) and (25, 0), lie on the closing segment from (25, 125) to
    // (25, -25), so they go after the last original point.
    EXPECT_EQ(Coordinates(*b),
              (TCoords{{25, -25}, {75, -25}, {75, 0}, {75, 100}, {75, 125}, {25, 125}, {25, 100}, {25, 0}}));
    EXPECT_EQ(LinkCount(*a) + LinkCount(*b), 8);
    EXPECT_EQ(a->NumberOfConnectionsWithContour(b), 4);
    EXPECT_EQ(b->NumberOfConnectionsWithContour(a), 4);
    ExpectLinksConsistent(*a);
    ExpectLinksConsistent(*b);
    // A second pass finds nothing new.
    ASSERT_TRUE(PrepairConnectionsBetweenTwoContours(list, *a, *b, 1000, false));
    // Four corners and four crossings on each contour make 16. The crossings are now segment ends,
    // so the second pass must recognise them instead of inserting or linking them again.
    EXPECT_EQ(a->Count() + b->Count(), 16);
    EXPECT_EQ(LinkCount(*a) + LinkCount(*b), 8);
}

TEST(ContoursMsiCrossings, SharedCornerIsLinkedWithoutSplitAndOpenLeavesTheClosingSegment) {
    {
        TContourMSIList list(0);
        TContourMSI* a = AddLines(list, {{0, 0}, {100, 0}, {100, 100}, {0, 100}});
        TContourMSI* b = AddLines(list, {{100, 100}, {200, 100}, {200, 200}, {100, 200}});
        ASSERT_TRUE(PrepairConnectionsBetweenTwoContours(list, *a, *b, 1000, false));
        // The shared corner ends two edges of each square, so several segment pairs meet there.
        // They must still leave one link per side and no inserted point.
        EXPECT_EQ(a->Count(), 4);
        EXPECT_EQ(b->Count(), 4);
        EXPECT_TRUE(a->Items(2)->IsConnectedWithPoint(b->Items(0)));
        EXPECT_EQ(LinkCount(*a) + LinkCount(*b), 2);
    }
    {
        // The cut line's closing segment (back along y = 50 the other way) is not examined.
        TContourMSIList list(0);
        // The closing segment from (60, 110) to (50, -10) would cross the square near x = 59.17 on
        // the top edge and near x = 50.83 on the bottom edge. With the open flag set those points
        // must be absent and the connections stay at two instead of four.
        TContourMSI* a = AddLines(list, {{50, -10}, {50, 110}, {60, 110}});
        TContourMSI* b = AddLines(list, {{0, 0}, {100, 0}, {100, 100}, {0, 100}});
        ASSERT_TRUE(PrepairConnectionsBetweenTwoContours(list, *a, *b, 1000, true));
        EXPECT_EQ(Coordinates(*a), (TCoords{{50, -10}, {50, 0}, {50, 100}, {50, 110}, {60, 110}}));
        EXPECT_EQ(b->NumberOfConnectionsWithContour(a), 2);
    }
}

TEST(ContoursMsiCrossings, TouchAndCrossingAreTold) {
    struct TCase {
        const char* name;
        std::vector<TPt> b;
        bool intersecting;
    };
    // The first triangle has its vertex on the edge y = 100 and the rest above it. The second
    // reaches down to (50, 50), so two of its sides cross that edge, at x = 65 and x = 35.
    const std::vector<TCase> cases = {
        {"vertex touching the edge from outside", {{50, 100}, {80, 150}, {20, 150}}, false},
        {"edge crossing the edge", {{50, 50}, {80, 150}, {20, 150}}, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TContourMSIList list(0);
        TContourMSI* a = AddLines(list, {{0, 0}, {100, 0}, {100, 100}, {0, 100}});
        TContourMSI* b = AddLines(list, c.b);
        TContourMSIIterationIntersecting v;
        v.Init();
        v.Segment = a->GetSegmentAt(2); // (100, 100) to (0, 100)
        // Runs one pass of a single fixed segment of a against b, without the outer walk, so that
        // the visitor's result can be read directly.
        b->IterateSegments(IntersectSegmentPair, &v);
        EXPECT_EQ(v.Intersecting, c.intersecting);
        // Two sides of the second triangle cross the edge, yet one pass reports a single crossing.
        // The full walk gets the other by going back to the same start point and repeating the
        // pass with the shortened segment.
        EXPECT_EQ(v.TheIntersectingPoints.Count(), c.intersecting ? 1 : 0);
        EXPECT_EQ(v.TouchingPoints.Count(), c.intersecting ? 0 : 1);
        // Touch or crossing, the edge gets one new point besides its four corners, and that point
        // is linked. The two cases differ in the list the point is reported in, not in what is
        // inserted.
        EXPECT_EQ(a->Count(), 5);
        EXPECT_EQ(a->NumberOfConnectionsWithContour(b), 1);
        ExpectLinksConsistent(*a);
        ExpectLinksConsistent(*b);
    }
}

TEST(ContoursMsiCrossings, CrossingsCloseToEachOtherOnACurveAreBothFound) {
    // The bar's two sides cross the curve 0.3 units apart; the second crossing lies next to the split
    // point of the first.
    TContourMSIList list(0);
    // The curve peaks at y = 0.75 * 20 = 15, and the bar runs from y = -10 to 40 above the bottom
    // edge at -100, so the two long sides of the bar meet a on the curve alone.
    TContourMSI* a = AddContour(list, TBezierCurve::bcCubicCFF,
                                {{0, 0}, {33, 20, false}, {66, 20, false}, {100, 0}, {100, -100}, {0, -100}});
    TContourMSI* b = AddLines(list, {{50, -10}, {50, 40}, {50.3, 40}, {50.3, -10}});
    ASSERT_TRUE(PrepairConnectionsBetweenTwoContours(list, *a, *b, 1000, false));
    EXPECT_EQ(a->NumberOfConnectionsWithContour(b), 2);
    EXPECT_EQ(b->NumberOfConnectionsWithContour(a), 2);
    // Splitting a cubic replaces its two controls by four and adds one on-curve point, three
    // points more per split: 6 + 3 + 3 = 12.
    EXPECT_EQ(a->Count(), 12);
    // The three pieces take the indices 0 to 3, 3 to 6 and 6 to 9, so the two split points stand
    // at 3 and 6. The on-curve checks come first since the coordinates of a control there would
    // mean nothing.
    ASSERT_TRUE(a->Items(3)->OnCurve);
    ASSERT_TRUE(a->Items(6)->OnCurve);
    EXPECT_NEAR(a->Items(3)->Coordinate.X, 50, 1e-6);
    EXPECT_NEAR(a->Items(6)->Coordinate.X, 50.3, 1e-6);
    ExpectLinksConsistent(*a);
}

TEST(ContoursMsiCrossings, CoincidentEdgesLinkTheEndsOfTheCommonPiece) {
    {
        TContourMSIList list(0);
        TContourMSI* a = AddLines(list, {{0, 0}, {100, 0}, {100, 100}, {0, 100}});
        TContourMSI* b = AddLines(list, {{50, 0}, {150, 0}, {150, -100}, {50, -100}});
        ASSERT_TRUE(PrepairConnectionsBetweenTwoContours(list, *a, *b, 1000, false));
        // The bottom edges share the stretch from x = 50 to 100. Its left end is a corner of b and
        // so is new to a, its right end is a corner of a and so is new to b: one inserted point
        // per contour.
        EXPECT_EQ(Coordinates(*a), (TCoords{{0, 0}, {50, 0}, {100, 0}, {100, 100}, {0, 100}}));
        EXPECT_EQ(Coordinates(*b), (TCoords{{50, 0}, {100, 0}, {150, 0}, {150, -100}, {50, -100}}));
        EXPECT_TRUE(a->Items(1)->IsConnectedWithPoint(b->Items(0)));
        EXPECT_TRUE(a->Items(2)->IsConnectedWithPoint(b->Items(1)));
        // Other edges end at the same two points, such as b's closing edge at (50, 0), and must
        // add no further links.
        EXPECT_EQ(LinkCount(*a), 2);
        ExpectLinksConsistent(*a);
        ExpectLinksConsistent(*b);
    }
    {
        // The same square twice, started elsewhere: every corner is linked once, nothing is inserted.
        TContourMSIList list(0);
        TContourMSI* a = AddLines(list, {{0, 0}, {100, 0}, {100, 100}, {0, 100}});
        TContourMSI* b = AddLines(list, {{100, 100}, {0, 100}, {0, 0}, {100, 0}});
        ASSERT_TRUE(PrepairConnectionsBetweenTwoContours(list, *a, *b, 1000, false));
        EXPECT_EQ(a->Count(), 4);
        EXPECT_EQ(b->Count(), 4);
        // Each corner is met by several pairs of coincident and adjoining edges, so a link that
        // already exists must not be added a second time.
        EXPECT_EQ(LinkCount(*a), 4);
        ExpectLinksConsistent(*a);
    }
}

TEST(ContoursMsiCrossings, ThreeContoursThroughOnePointShareOneCrossingPointEach) {
    TContourMSIList list(0);
    TContourMSI* a = AddLines(list, {{0, 50}, {100, 50}, {100, 40}, {0, 40}});
    TContourMSI* b = AddLines(list, {{50, 0}, {50, 100}, {45, 100}, {45, 0}});
    TContourMSI* c = AddLines(list, {{0, 0}, {100, 100}, {100, 90}, {10, 0}});
    // The first call puts (50, 50) into a and b. The later two calls find c passing through that
    // place and must reuse the existing points, not insert others beside them.
    ASSERT_TRUE(PrepairConnectionsBetweenTwoContours(list, *a, *b, 1000, false));
    ASSERT_TRUE(PrepairConnectionsBetweenTwoContours(list, *a, *c, 1000, false));
    ASSERT_TRUE(PrepairConnectionsBetweenTwoContours(list, *b, *c, 1000, false));
    for (TContourMSI* contour : {a, b, c}) {
        int32_t found = 0;
        for (TTrueTypePointMSI* p : *contour) {
            // Picks out the crossing at (50, 50). Other crossings exist, among them a second
            // common point at (50, 40), where c's return edge y = x - 10 meets b's edge x = 50 and
            // a's lower edge.
            if (std::abs(p->Coordinate.X - 50) < 1e-7 && std::abs(p->Coordinate.Y - 50) < 1e-7) {
                ++found;
                // A set of contours, so the check is that the point reaches both other contours
                // and not its own, whatever the number of links.
                std::set<const TContourMSI*> others;
                for (int32_t k = 0; k < p->CrossContourPointList.Count(); ++k) {
                    others.insert(p->CrossContourPointList.Get(k)->Contour);
                }
                EXPECT_EQ(others.size(), 2u);
                EXPECT_EQ(others.count(contour), 0u);
            }
        }
        EXPECT_EQ(found, 1);
        ExpectLinksConsistent(*contour);
    }
}

TEST(ContoursMsiCrossings, FigureEightSplitsIntoTwoPiecesWithoutLinks) {
    struct TCase {
        const char* name;
        TBezierCurve kind;
        std::vector<TPt> points;
    };
    // In each case the first segment crosses the edge from (100, 0) to (0, 100) once. For the
    // quadratic, x + y = 200t along the curve, so it meets x + y = 100 at t = 0.5, in the point
    // (75, 25).
    const std::vector<TCase> cases = {
        {"lines", TBezierCurve::bcCubicCFF, {{0, 0}, {100, 100}, {100, 0}, {0, 100}}},
        {"cubic",
         TBezierCurve::bcCubicCFF,
         {{0, 0}, {50, 0, false}, {100, 120, false}, {100, 100}, {100, 0}, {0, 100}}},
        {"quadratic",
         TBezierCurve::bcQuadraticTTF,
         {{0, 0}, {100, 0, false}, {100, 100}, {100, 0}, {0, 100}}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TContourMSIList list(0);
        AddContour(list, c.kind, c.points);
        ASSERT_TRUE(SplitSelfIntersectingContours(list));
        ASSERT_EQ(list.Count(), 2);
        for (int32_t k = 0; k < 2; ++k) {
            // Three points is the least a closed piece of straight lines can have. The links
            // served the cutting and must be gone afterwards, while the curve kind carries over to
            // both pieces.
            EXPECT_GE(list.Get(k)->Count(), 3);
            EXPECT_EQ(LinkCount(*list.Get(k)), 0);
            EXPECT_EQ(list.Get(k)->BezierCurve(), c.kind);
        }
        // The crossing is an on-curve point of both pieces.
        int32_t shared = 0;
        for (const TTrueTypePointMSI* p : *list.Get(0)) {
            for (const TTrueTypePointMSI* q : *list.Get(1)) {
                // Adds one for each pair of equal on-curve points. A sum of 1 shows that the
                // crossing is in both pieces and that no other on-curve point was copied into
                // both.
                shared += p->OnCurve && q->OnCurve && p->IsEqual(*q);
            }
        }
        EXPECT_EQ(shared, 1);
    }
    // The plain bowtie gives exactly its two triangles.
    TContourMSIList list(0);
    AddLines(list, {{0, 0}, {100, 100}, {100, 0}, {0, 100}});
    ASSERT_TRUE(SplitSelfIntersectingContours(list));
    ASSERT_EQ(list.Count(), 2);
    // Walked from the start, the contour passes (50, 50) twice. One piece runs from the first
    // visit to the second, the other from the second round through the old start, so both keep the
    // direction of the original: the first is clockwise, the second counter-clockwise.
    EXPECT_EQ(Coordinates(*list.Get(0)), (TCoords{{50, 50}, {100, 100}, {100, 0}}));
    EXPECT_EQ(Coordinates(*list.Get(1)), (TCoords{{50, 50}, {0, 100}, {0, 0}}));
}

TEST(ContoursMsiCrossings, FailedSplitLeavesNoLinks) {
    // A pentagram has more crossings than its points allow for; the bowtie after it is split first and
    // its pieces keep points linked through the deleted contour until the failure clears them.
    TContourMSIList list(0);
    std::vector<TPt> star;
    // For k = 0 to 4 the factor 2 * k % 5 gives 0, 2, 4, 1, 3, so the path joins every second of
    // five evenly spaced points, and its edges cross. The centre at x = 500 with radius 100 keeps
    // the star clear of the bowtie.
    for (int32_t k = 0; k < 5; ++k) {
        const double angle = 2 * 3.141592653589793 * (2 * k % 5) / 5;
        star.push_back({500 + 100 * std::sin(angle), 100 * std::cos(angle)});
    }
    AddLines(list, star);
    AddLines(list, {{0, 0}, {100, 100}, {100, 0}, {0, 100}});
    // Too many crossings are reported by a false result, not by an exception. The loop below
    // checks what is left in the list, whatever its number of contours.
    EXPECT_FALSE(SplitSelfIntersectingContours(list));
    for (int32_t k = 0; k < list.Count(); ++k) {
        EXPECT_EQ(LinkCount(*list.Get(k)), 0);
    }
}

TEST(ContoursMsiCrossings, MixedCurveKindsAndSpentBudgetRaise) {
    TContourMSIList list(0);
    TContourMSI* a = AddContour(list, TBezierCurve::bcQuadraticTTF, {{0, 0}, {50, 100, false}, {100, 0}});
    TContourMSI* b =
        AddContour(list, TBezierCurve::bcCubicCFF, {{0, 50}, {30, -50, false}, {70, -50, false}, {100, 50}});
    // Both contours carry a real curve segment and the two curves overlap, so the walk reaches a
    // quadratic against a cubic, a pair that it refuses by raising.
    EXPECT_EQ(MessageOf([&] { PrepairConnectionsBetweenTwoContours(list, *a, *b, 1000, false); }),
              u"Cannot combine cubic with quadratic curves");

    // The constructor argument is the time budget, 1 here against 0 in the other tests.
    TContourMSIList slow(1);
    for (int32_t k = 0; k < 200; ++k) {
        // Each bowtie is 100 wide and they start 200 apart, so they do not meet one another and
        // the work is 200 independent splits.
        const double x = 200.0 * k;
        AddLines(slow, {{x, 0}, {x + 100, 100}, {x + 100, 0}, {x, 100}});
    }
    // Spent after the list has been built, so that it counts against the list's budget. The split
    // then fails on time used up beforehand and not on how slow the machine is.
    qm::testing::SpendProcessorTime(5);
    EXPECT_EQ(MessageOf([&] { SplitSelfIntersectingContours(slow); }),
              u"Operation failed: too many or too complex contours. [Error E8140]");
    // The links must also be cleared when the split ends by an exception, since the list stays
    // usable by the caller.
    for (int32_t k = 0; k < slow.Count(); ++k) {
        EXPECT_EQ(LinkCount(*slow.Get(k)), 0);
    }
}

namespace {

// Each input line holds the two point counts and then the flat coordinates. fontTools treats the
// line as endless, so t2 keeps the hits within the segment; the t1 filter drops hits at the
// curve's ends, which the test does not collect either. Points go out sorted by x and then y, with
// 17 digits so doubles survive the text form. A case without hits still writes an empty line,
// which keeps output and cases in step.
constexpr const char* kMsiCrOracle = R"PY(
import sys
from fontTools.misc.bezierTools import curveCurveIntersections, curveLineIntersections
out = open(sys.argv[2], "w")
for line in open(sys.argv[1]):
    v = line.split()
    n1, n2 = int(v[0]), int(v[1])
    nums = [float(x) for x in v[2:]]
    pts = [(nums[2 * i], nums[2 * i + 1]) for i in range(len(nums) // 2)]
    c1, c2 = pts[:n1], pts[n1:n1 + n2]
    if n2 == 2:
        hits = [h for h in curveLineIntersections(c1, c2) if 0 < h.t2 < 1]
    else:
        hits = curveCurveIntersections(c1, c2)
    hits = [h for h in hits if 1e-6 < h.t1 < 1 - 1e-6]
    pts = sorted((h.pt[0], h.pt[1]) for h in hits)
    out.write(" ".join("%.17g %.17g" % p for p in pts) + "\n")
)PY";

// Expects three points for a quadratic or four for a cubic. The nearest of 2001 evenly spaced
// parameters picks the region, and a narrowing search around it finds the distance, so a curve
// with several near stretches does not trap the search in the wrong one.
double MsiCrTestDistanceToCurve(const std::vector<TCoordinatePoint>& c, const TCoordinatePoint& p) {
    const auto at = [&](double t) {
        return c.size() == 3 ? QuadraticPointAt(c[0], c[1], c[2], t)
                             : CubicPointAt(c[0], c[1], c[2], c[3], t);
    };
    const auto dist = [&](double t) { return std::hypot(at(t).X - p.X, at(t).Y - p.Y); };
    double best = 0;
    double bestDist = dist(0);
    constexpr int32_t kSteps = 2000;
    for (int32_t k = 1; k <= kSteps; ++k) {
        const double d = dist(k / double(kSteps));
        if (d < bestDist) {
            best = k / double(kSteps);
            bestDist = d;
        }
    }
    // One step to either side of the best sample, clamped so that the search does not run past the
    // ends of the curve.
    double lo = std::max(0.0, best - 1.0 / kSteps);
    double hi = std::min(1.0, best + 1.0 / kSteps);
    // Each round drops a third of the interval: hi falls to m2 when m1 is nearer, else lo rises to
    // m1. After 60 rounds the width has shrunk by (2/3)^60, about 3e-11. This relies on the
    // distance having a single minimum in the interval.
    for (int32_t k = 0; k < 60; ++k) {
        const double m1 = lo + (hi - lo) / 3;
        const double m2 = hi - (hi - lo) / 3;
        (dist(m1) < dist(m2) ? hi : lo) = dist(m1) < dist(m2) ? m2 : m1;
    }
    return dist((lo + hi) / 2);
}

} // namespace

TEST(ContoursMsiCrossings, CrossingPointsAgreeWithFontTools) {
    struct TCase {
        TBezierCurve kind;
        std::vector<TCoordinatePoint> curve; // of the first contour
        std::vector<TCoordinatePoint> other; // a line or a curve of the second contour
    };
    using P = TCoordinatePoint;
    const std::vector<TCase> cases = {
        {TBezierCurve::bcCubicCFF, {P{0, 0}, P{30, 120}, P{70, 120}, P{100, 0}}, {P{-10, 40}, P{110, 40}}},
        {TBezierCurve::bcCubicCFF, {P{0, 0}, P{150, 100}, P{-50, 100}, P{100, 0}}, {P{-20, 30}, P{120, 37}}},
        {TBezierCurve::bcCubicCFF, {P{0, 0}, P{0, 100}, P{100, 100}, P{100, 0}}, {P{50, -10}, P{57, 200}}},
        {TBezierCurve::bcCubicCFF,
         {P{0, 0}, P{30, 120}, P{70, 120}, P{100, 0}},
         {P{-5, 100}, P{30, -20}, P{70, -20}, P{105, 100}}},
        {TBezierCurve::bcCubicCFF,
         {P{0, 0}, P{100, 10}, P{100, 100}, P{10, 110}},
         {P{-10, 90}, P{50, -60}, P{60, 150}, P{110, 20}}},
        {TBezierCurve::bcQuadraticTTF, {P{0, 0}, P{50, 120}, P{100, 0}}, {P{-10, 30}, P{110, 45}}},
        {TBezierCurve::bcQuadraticTTF, {P{0, 0}, P{50, 120}, P{100, 0}}, {P{-5, 70}, P{50, -40}, P{105, 70}}},
    };
    std::vector<std::string> lines;
    for (const TCase& c : cases) {
        std::vector<double> values;
        for (const auto* part : {&c.curve, &c.other}) {
            for (const P& p : *part) {
                values.push_back(p.X);
                values.push_back(p.Y);
            }
        }
        // The counts come first because the script receives one flat run of numbers and cuts it
        // into the two pieces by them.
        std::string line = std::to_string(c.curve.size()) + " " + std::to_string(c.other.size());
        lines.push_back(line + qm::testing::OracleLine("", values));
    }
    const std::vector<std::string> out = qm::testing::RunPythonOracle(kMsiCrOracle, lines);
    // out is indexed by case number below, so a lost or extra line would compare a case with the
    // wrong answer.
    ASSERT_EQ(out.size(), cases.size());

    for (size_t n = 0; n < cases.size(); ++n) {
        SCOPED_TRACE("case " + std::to_string(n));
        const TCase& c = cases[n];
        // Each piece is closed by a detour far away from the other piece (down and out for the first, up
        // and out for the second), so that only the two pieces meet where it matters.
        const auto build = [&](TContourMSIList& list, const std::vector<P>& piece, double dir) {
            std::vector<TPt> pts;
            for (size_t k = 0; k < piece.size(); ++k) {
                // Only the two ends of the piece lie on the curve; the points between are
                // controls. A two-point piece has none and becomes a line.
                pts.push_back({piece[k].X, piece[k].Y, k == 0 || k + 1 == piece.size()});
            }
            const P& first = piece.front();
            const P& last = piece.back();
            pts.push_back({last.X + 1000, last.Y + dir * 1000});
            pts.push_back({first.X - 1000, first.Y + dir * 1000});
            return AddContour(list, c.kind, pts);
        };
        TContourMSIList list(0);
        TContourMSI* a = build(list, c.curve, -1);
        TContourMSI* b = build(list, c.other, 1);
        // Splitting inserts points and shifts the indices, so the end of each piece is remembered
        // as a pointer and looked up again after the walk.
        TTrueTypePointMSI* aEnd = a->Items(static_cast<int32_t>(c.curve.size()) - 1);
        TTrueTypePointMSI* bEnd = b->Items(static_cast<int32_t>(c.other.size()) - 1);
        ASSERT_TRUE(PrepairConnectionsBetweenTwoContours(list, *a, *b, 1000, false));
        ExpectLinksConsistent(*a);

        const int32_t aLast = a->IndexOf(aEnd);
        const int32_t bLast = b->IndexOf(bEnd);
        std::vector<std::pair<double, double>> found;
        // Index 0 and aLast are the ends of the piece and are left out, matching the end filter in
        // the script.
        for (int32_t k = 1; k < aLast; ++k) {
            const TTrueTypePointMSI* p = a->Items(k);
            for (int32_t m = 0; p->OnCurve && m < p->CrossContourPointList.Count(); ++m) {
                const int32_t at = b->IndexOf(p->CrossContourPointList.Get(m)->Point);
                // Keeps crossings strictly inside b's own piece. One on the closing detour has an
                // index past bLast and is dropped, since fontTools was not given the detour.
                if (at > 0 && at < bLast) {
                    found.emplace_back(p->Coordinate.X, p->Coordinate.Y);
                }
            }
        }
        // The walk leaves the crossings in curve order while the script sorts by x and then y, so
        // both need the same order before they are compared one by one.
        std::sort(found.begin(), found.end());
        const std::vector<double> expected = qm::testing::OracleNumbers(out[n]);
        // The expected numbers are a flat run of x and y, two per crossing. Asserting the count
        // first keeps the indexing below within range.
        ASSERT_EQ(found.size() * 2, expected.size()) << out[n];
        // fontTools solves a curve against a line exactly, but finds the crossings of two curves by
        // subdivision only to a few hundredths.
        const double tolerance = c.other.size() == 2 ? 0.01 : 0.05;
        for (size_t k = 0; k < found.size(); ++k) {
            EXPECT_NEAR(found[k].first, expected[2 * k], tolerance);
            EXPECT_NEAR(found[k].second, expected[2 * k + 1], tolerance);
        }

        // The split pieces still follow the original curve, also close to the crossings.
        int32_t start = 0;
        for (int32_t k = 1; k <= aLast; ++k) {
            if (!a->Items(k)->OnCurve) {
                continue;
            }
            std::vector<P> piece;
            // Takes both on-curve ends, so neighbouring pieces share a point. A cubic split twice
            // has 10 points and gives the pieces 0 to 3, 3 to 6 and 6 to 9.
            for (int32_t m = start; m <= k; ++m) {
                piece.push_back(a->Items(m)->Coordinate);
            }
            // A split must keep the degree, so each piece has as many points as the original
            // curve; the evaluation below indexes by that count.
            ASSERT_EQ(piece.size(), c.curve.size());
            for (double u : {0.25, 0.5, 0.75, 0.9}) {
                const P q = piece.size() == 3 ? QuadraticPointAt(piece[0], piece[1], piece[2], u)
                                              : CubicPointAt(piece[0], piece[1], piece[2], piece[3], u);
                EXPECT_LT(MsiCrTestDistanceToCurve(c.curve, q), 0.01)
                    << "piece ending at " << k << " u " << u;
            }
            start = k;
        }
    }
}

namespace {

// The crossing walk written out the plain way, every segment of aContourB visited through the segment
// walk: the fast walk must leave both contours exactly as this does.
bool PlainPrepairConnections(const TContourMSIList& aList, TContourMSI& aContourA, TContourMSI& aContourB,
                             int32_t aMaxCount, bool aOpen) {
    TContourMSIIterationIntersecting visitor;
    // GetSegment takes i and moves it on to the start of the following segment, which is what
    // advances the loop. For the closing segment it reaches the point count or more.
    int32_t i = 0;
    while (i < aContourA.Count()) {
        aList.CheckTimeout();
        const int32_t start = i;
        // Kept as a pointer because the pass may insert points ahead of it, above all when both
        // arguments are the same contour, and the index in start would then be stale.
        TTrueTypePointMSI* startPoint = aContourA.Items(start);
        const TContourMSISegment segment = aContourA.GetSegment(i);
        // Tested after GetSegment has advanced i and before the segment is used: at that moment i
        // has reached the count exactly when the segment is the closing one.
        if (aOpen && i >= aContourA.Count()) {
            break;
        }
        if (segment.SegmentType == TSegmentType::stLine || segment.SegmentType == TSegmentType::stQuadratic ||
            segment.SegmentType == TSegmentType::stCubic) {
            visitor.Init();
            visitor.Segment = segment;
            aContourB.IterateSegments(IntersectSegmentPair, &visitor);
            // The segment just read is out of date once a point has been put into it, so the walk
            // returns to the same start point and reads the shorter one. It moves on when a pass
            // finds nothing new, which relies on points already linked not being reported again.
            if (visitor.Intersecting || visitor.FirstContourChanged) {
                const int32_t again = aContourA.IndexOf(startPoint);
                i = again >= 0 ? again : start;
            }
        }
        if (aContourB.Count() > aMaxCount) {
            return false;
        }
    }
    return true;
}

// Compares exact coordinates, the on-curve flag and the number of links, in point order. Link
// targets are left out because the two runs work on separate copies whose pointers differ.
struct TWalkState {
    std::vector<std::tuple<double, double, bool, int32_t>> Points;
    bool operator==(const TWalkState&) const = default;
};

TWalkState WalkState(const TContourMSI& c) {
    TWalkState s;
    for (const TTrueTypePointMSI* p : c) {
        s.Points.emplace_back(p->Coordinate.X, p->Coordinate.Y, p->OnCurve, p->CrossContourPointList.Count());
    }
    return s;
}

} // namespace

TEST(ContoursMsiCrossings, WalkLeavesTheContoursAsThePlainSegmentWalk) {
    const std::vector<TPt> square = {{0, 0}, {100, 0}, {100, 100}, {0, 100}};
    const std::vector<TPt> round = {{0, 50},   {0, 100, false}, {50, 100}, {100, 100, false},
                                    {100, 50}, {100, 0, false}, {50, 0},   {0, 0, false}};
    // Takes the points by value, so square and round stay unchanged for the later cases.
    const auto moved = [](std::vector<TPt> pts, double dx, double dy) {
        for (TPt& p : pts) {
            p.X += dx;
            p.Y += dy;
        }
        return pts;
    };
    struct TCase {
        const char* Name;
        TBezierCurve Kind;
        std::vector<TPt> A;
        std::vector<TPt> B; // empty: A against itself
        bool Open;
    };
    const TCase cases[] = {
        {"crossing squares", TBezierCurve::bcCubicCFF, square, moved(square, 30, 20), false},
        // The other contour's edge runs through a corner from outside: a touch that puts a point into
        // the second contour while its walk goes on.
        {"corner touching an edge",
         TBezierCurve::bcCubicCFF,
         square,
         {{-50, 50}, {50, -50}, {-50, -50}},
         false},
        // The same, and the touched contour crosses the touching edge again further on in its walk.
        {"touch, then a crossing",
         TBezierCurve::bcCubicCFF,
         square,
         {{-50, 50}, {50, -50}, {30, 60}, {-50, 60}},
         false},
        {"edge along an edge",
         TBezierCurve::bcCubicCFF,
         square,
         {{20, 0}, {60, -40}, {80, 0}, {90, 0}},
         false},
        {"crossing rounds", TBezierCurve::bcQuadraticTTF, round, moved(round, 37, 23), false},
        {"round through a square", TBezierCurve::bcQuadraticTTF, moved(square, 10, 10), round, false},
        {"far apart", TBezierCurve::bcQuadraticTTF, round, moved(round, 500, 0), false},
        {"open cut", TBezierCurve::bcCubicCFF, {{50, -10}, {50, 110}, {60, 110}}, square, true},
        {"crossing cubics",
         TBezierCurve::bcCubicCFF,
         {{0, 0}, {0, 60, false}, {40, 100, false}, {100, 100}, {100, 0}},
         {{-20, 50}, {60, 140, false}, {90, -40, false}, {130, 60}},
         false},
        {"figure eight", TBezierCurve::bcCubicCFF, {{0, 0}, {100, 100}, {100, 0}, {0, 100}}, {}, false},
        {"star", TBezierCurve::bcCubicCFF, {{50, 0}, {79, 90}, {2, 35}, {98, 35}, {21, 90}}, {}, false},
        {"looping round",
         TBezierCurve::bcQuadraticTTF,
         {{0, 0}, {100, 100, false}, {100, 0}, {0, 100, false}, {50, 120}, {120, 50, false}},
         {},
         false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Both walks insert into the contours they are given, so each gets its own list with its
        // own copies of the same points.
        TContourMSIList fastList(0);
        TContourMSIList plainList(0);
        TContourMSI* fastA = AddContour(fastList, c.Kind, c.A);
        TContourMSI* plainA = AddContour(plainList, c.Kind, c.A);
        // For an empty B both arguments are the same contour, so an insertion made on the second
        // side also changes the first side in the middle of its walk.
        TContourMSI* fastB = c.B.empty() ? fastA : AddContour(fastList, c.Kind, c.B);
        TContourMSI* plainB = c.B.empty() ? plainA : AddContour(plainList, c.Kind, c.B);
        // The second pass starts from contours that already hold split points and links, and the
        // two walks must agree on those as well.
        for (int pass = 0; pass < 2; ++pass) {
            const bool fast = PrepairConnectionsBetweenTwoContours(fastList, *fastA, *fastB, 1000, c.Open);
            const bool plain = PlainPrepairConnections(plainList, *plainA, *plainB, 1000, c.Open);
            EXPECT_EQ(fast, plain);
            EXPECT_TRUE(WalkState(*fastA) == WalkState(*plainA));
            EXPECT_TRUE(WalkState(*fastB) == WalkState(*plainB));
        }
        ExpectLinksConsistent(*fastA);
        ExpectLinksConsistent(*fastB);
    }
}

// The crossing walk passes over a line or quadratic pair whose control boxes lie in opposite corners
// about an excluded point (on each axis one box ends at or before it and the other starts at or after
// it). That holds only if the searches cannot report anything there but points they drop as excluded:
// shown here on pieces that meet at the point, run into it along the same tangent, meet it at a right
// angle, stop just short of it or shrink to it, and on random pieces in such corners.
TEST(ContoursMsiCrossings, PiecesInOppositeCornersOfAnExcludedPointGiveNoCrossing) {
    struct TPiece {
        std::vector<TCoordinatePoint> Points; // two: a line, three: a quadratic
    };
    struct TCase {
        const char* Name;
        TPiece A;
        TPiece B;
    };
    const TCoordinatePoint e{100, 200};
    const TCase cases[] = {
        {"smooth run through the point",
         {{{0, 0}, {50, 190}, {100, 200}}},
         {{{100, 200}, {150, 210}, {300, 400}}}},
        {"same tangent, nearly flat",
         {{{0, 199}, {60, 200}, {100, 200}}},
         {{{100, 200}, {140, 200}, {200, 201}}}},
        {"line into a curve", {{{20, 120}, {100, 200}}}, {{{100, 200}, {101, 201}, {180, 202}}}},
        {"right angle, line then curve", {{{0, 200}, {100, 200}}}, {{{100, 200}, {100, 260}, {130, 300}}}},
        {"curve back along the line's end", {{{100, 0}, {100, 200}}}, {{{100, 200}, {100, 300}, {250, 200}}}},
        {"stops just short",
         {{{0, 0}, {99.99999, 199.9}, {99.99999, 199.99999}}},
         {{{100.00001, 200}, {100.00001, 200.1}, {120, 300}}}},
        {"shrunk to the point",
         {{{100, 200}, {100, 200}, {100, 200}}},
         {{{100, 200}, {150, 250}, {200, 200}}}},
        {"both shrunk to the point",
         {{{100, 200}, {100, 200}, {100, 200}}},
         {{{100, 200}, {100, 200}, {100, 200}}}},
        {"straight quadratics on one line",
         {{{0, 0}, {50, 100}, {100, 200}}},
         {{{100, 200}, {150, 300}, {200, 400}}}},
        {"tiny pieces",
         {{{99.999, 199.999}, {99.9995, 200}, {100, 200}}},
         {{{100, 200}, {100, 200.0005}, {100.001, 200.001}}}},
    };
    TCoordinateList excludes;
    excludes.Add(e);
    // Runs the search that fits the pair with e excluded and tells whether anything is left. Two
    // lines count as nothing found because no search is run for them here.
    const auto found = [&](const TPiece& a, const TPiece& b) {
        TCoordinateList unused;
        if (a.Points.size() == 2 && b.Points.size() == 2) {
            return false;
        }
        if (a.Points.size() == 2 || b.Points.size() == 2) {
            const TPiece& line = a.Points.size() == 2 ? a : b;
            const TPiece& curve = a.Points.size() == 2 ? b : a;
            TIntersectingLineBezier r;
            TIntersecting::IntersectingBezierWithDoubleLine(
                {curve.Points[0], curve.Points[1], curve.Points[2]},
                LineDouble(line.Points[0], line.Points[1]), excludes, unused, r);
            return r.FoundIt();
        }
        TIntersectingBeziers r;
        TIntersecting::IntersectingBeziers({a.Points[0], a.Points[1], a.Points[2]},
                                           {b.Points[0], b.Points[1], b.Points[2]}, excludes, unused, r);
        return r.FoundIt();
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_FALSE(found(c.A, c.B));
        // The order matters for two quadratics, which are passed on as given. With a line in the
        // pair, found sorts out the roles and both calls run the same search.
        EXPECT_FALSE(found(c.B, c.A));
    }

    // Random pieces, each in one corner about e and the other in the opposite one; ends often on e, on
    // its axes or a hair away, coordinates whole or fractional, large or within a unit.
    std::mt19937 rng(20260);
    std::uniform_real_distribution<double> unit(0, 1);
    // Gives a distance that is never negative, so the sign chosen by the caller alone decides the
    // side of e. 15 percent are exactly 0 and 15 percent at most 1e-6; the rest span the scale,
    // and draws with r above 0.6 are rounded to whole numbers.
    const auto coordinate = [&](double aScale) {
        const double r = unit(rng);
        const double v = r < 0.15 ? 0 : (r < 0.3 ? 1e-6 * unit(rng) : aScale * unit(rng));
        return r > 0.6 ? std::round(v) : v;
    };
    int32_t runs = 0;
    for (int32_t k = 0; k < 3000; ++k) {
        // The signs choose the corner for a, and b gets the opposite ones. With sx = -1 and sy =
        // 1, a has X <= 100 and Y >= 200 while b has X >= 100 and Y <= 200.
        const double sx = unit(rng) < 0.5 ? -1 : 1;
        const double sy = unit(rng) < 0.5 ? -1 : 1;
        const double scale = unit(rng) < 0.3 ? 1 : 400;
        const auto piece = [&](double aSx, double aSy) {
            TPiece p;
            const size_t n = unit(rng) < 0.3 ? 2 : 3;
            for (size_t i = 0; i < n; ++i) {
                p.Points.push_back({e.X + aSx * coordinate(scale), e.Y + aSy * coordinate(scale)});
            }
            if (unit(rng) < 0.6) {
                // Puts one end exactly on e in 60 percent of the pieces, since that is where the
                // search comes closest to reporting the excluded point.
                p.Points[unit(rng) < 0.5 ? 0 : n - 1] = e;
            }
            return p;
        };
        const TPiece a = piece(sx, sy);
        const TPiece b = piece(-sx, -sy);
        // Both are lines in about 9 percent of the rounds (0.3 * 0.3), which leaves some 2730 of
        // the 3000 to be searched.
        if (a.Points.size() == 2 && b.Points.size() == 2) {
            continue;
        }
        ++runs;
        SCOPED_TRACE(k);
        ASSERT_FALSE(found(a, b));
        ASSERT_FALSE(found(b, a));
    }
    // Keeps the test from passing without work, should a change to the generator make it skip most
    // rounds.
    EXPECT_GT(runs, 2000);
}

// Neighbouring pieces that leave their shared end at angles 30 degrees or more apart are passed over by
// the crossing walk: whenever the rule says so, the full search with that end excluded finds nothing,
// in either order. Random pieces from one end point, near it and far, whole and fractional, tight and
// wide angles; and cases the rule must leave to the search.
TEST(ContoursMsiCrossings, NeighboursLeavingTheirJoinApartMeetNowhereElse) {
    const TCoordinatePoint e{100, 200};
    TCoordinateList excludes;
    excludes.Add(e);
    TCoordinateList unused;
    const auto curvesFound = [&](const TBezierQuadratic& a, const TBezierQuadratic& b) {
        TIntersectingBeziers r;
        TIntersecting::IntersectingBeziers(a, b, excludes, unused, r);
        return r.FoundIt();
    };
    const auto lineFound = [&](const TLineDouble& l, const TBezierQuadratic& q) {
        TIntersectingLineBezier r;
        TIntersecting::IntersectingBezierWithDoubleLine(q, l, excludes, unused, r);
        return r.FoundIt();
    };

    struct TCase {
        const char* Name;
        TBezierQuadratic A;
        TBezierQuadratic B;
        // True when the rule may pass the pair over. False leaves the pair to the search and says
        // nothing about whether the curves really cross.
        bool Skipped;
    };
    // In the smooth join the controls lie left and right of e, 180 degrees apart, and in the
    // second case 90. The turning curve starts out to the right, but its far end lies beside the
    // first curve. An angle of 0.35 radians is about 20 degrees, under the limit of 30. A control
    // lying on e gives no direction to measure.
    const TCase cases[] = {
        {"smooth join", {{0, 100}, {50, 200}, e}, {e, {150, 200}, {200, 100}}, true},
        {"right angle", {{0, 200}, {50, 200}, e}, {e, {100, 250}, {150, 300}}, true},
        {"second curve turns back across the first",
         {{0, 200}, {50, 200}, e},
         {e, {150, 210}, {40, 190}},
         false},
        {"angles 20 degrees apart",
         {{0, 200}, {50, 200}, e},
         {e, {100 - 50 * std::cos(0.35), 200 + 50 * std::sin(0.35)}, {0, 250}},
         false},
        {"control on the join", {{0, 100}, e, e}, {e, {150, 200}, {200, 100}}, false},
        {"shorter than 0.1",
         {{99.99, 200}, {99.995, 200.01}, e},
         {e, {100.01, 200}, {100.02, 199.99}},
         false},
        {"join not an end", {{0, 100}, {50, 200}, {99, 200}}, {e, {150, 200}, {200, 100}}, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // The rule must give the same answer whichever curve comes first.
        EXPECT_EQ(QuadraticsMeetOnlyAtJoin(c.A, c.B, e), c.Skipped);
        EXPECT_EQ(QuadraticsMeetOnlyAtJoin(c.B, c.A, e), c.Skipped);
        if (c.Skipped) {
            EXPECT_FALSE(curvesFound(c.A, c.B));
            EXPECT_FALSE(curvesFound(c.B, c.A));
        }
    }
    // The turning curve does cross the first away from the join: the rule must not have passed it over.
    EXPECT_TRUE(curvesFound(cases[2].A, cases[2].B));

    std::mt19937 rng(20261);
    std::uniform_real_distribution<double> unit(0, 1);
    // Draws around e in polar form at the scales 0.5 (20 percent), 30 and 400 (40 percent each).
    // Points of the smallest scale that are then rounded fall exactly on e, which brings in
    // controls and ends that coincide with the join.
    const auto point = [&]() {
        const double scale = unit(rng) < 0.2 ? 0.5 : (unit(rng) < 0.5 ? 30 : 400);
        const double angle = 2 * std::numbers::pi * unit(rng);
        const double r = scale * unit(rng);
        TCoordinatePoint p{e.X + r * std::cos(angle), e.Y + r * std::sin(angle)};
        if (unit(rng) < 0.4) {
            p = {std::round(p.X), std::round(p.Y)};
        }
        return p;
    };
    // The join may be the first or the last point of a curve, and the rule has to handle both
    // directions.
    const auto curve = [&](bool aJoinAtStart) {
        const TCoordinatePoint b = point();
        const TCoordinatePoint far = point();
        return aJoinAtStart ? TBezierQuadratic{e, b, far} : TBezierQuadratic{far, b, e};
    };
    int32_t curvePairs = 0;
    int32_t linePairs = 0;
    for (int32_t k = 0; k < 20000; ++k) {
        SCOPED_TRACE(k);
        const TBezierQuadratic a = curve(unit(rng) < 0.5);
        const TBezierQuadratic b = curve(unit(rng) < 0.5);
        // The implication is checked one way: a pair that the rule passes over must have no
        // crossing. Pairs it declines are not searched.
        if (QuadraticsMeetOnlyAtJoin(a, b, e)) {
            ++curvePairs;
            ASSERT_FALSE(curvesFound(a, b));
            ASSERT_FALSE(curvesFound(b, a));
        }
        const TCoordinatePoint far = point();
        const TLineDouble l = unit(rng) < 0.5 ? LineDouble(e, far) : LineDouble(far, e);
        if (LineAndQuadraticMeetOnlyAtJoin(l, a, e)) {
            ++linePairs;
            ASSERT_FALSE(lineFound(l, a));
        }
    }
    // A rule that declined every pair would satisfy the loop without testing anything, so a
    // minimum number of passed-over pairs is required.
    EXPECT_GT(curvePairs, 3000);
    EXPECT_GT(linePairs, 5000);
}

// The search for a repeated on-curve point runs only where two on-curve points lie within 1e-7 of each
// other; points that share one coordinate alone, or repeat as controls, must not be taken for a repeat.
TEST(ContoursMsiCrossings, RepeatedOnCurvePointsSplitTheContour) {
    struct TCase {
        const char* Name;
        TBezierCurve Kind;
        std::vector<TPt> Points;
        std::vector<int32_t> Counts; // point counts of the resulting contours, in list order
    };
    // In the first case (10, 10) stands at the indices 2 and 6, and cutting there gives two
    // squares of four points. The second moves the repeat by 5e-8 on each axis, about 7.1e-8 away
    // and so within 1e-7. The others share one coordinate or repeat a control, and must stay in
    // one piece.
    const TCase cases[] = {
        {"two squares touching at a corner",
         TBezierCurve::bcCubicCFF,
         {{0, 0}, {10, 0}, {10, 10}, {20, 10}, {20, 20}, {10, 20}, {10, 10}, {0, 10}},
         {4, 4}},
        {"corner repeated within the tolerance",
         TBezierCurve::bcCubicCFF,
         {{0, 0}, {10, 0}, {10, 10}, {20, 10}, {20, 20}, {10, 20}, {10 + 5e-8, 10 - 5e-8}, {0, 10}},
         {4, 4}},
        {"points on one vertical",
         TBezierCurve::bcCubicCFF,
         {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 5}},
         {5}},
        {"points on one horizontal",
         TBezierCurve::bcCubicCFF,
         {{0, 0}, {5, 0}, {10, 0}, {10, 10}, {0, 10}},
         {5}},
        {"controls at one place",
         TBezierCurve::bcQuadraticTTF,
         {{0, 0}, {50, 30, false}, {100, 0}, {100, 100}, {50, 30, false}, {0, 100}},
         {6}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TContourMSIList list(0);
        AddContour(list, c.Kind, c.Points);
        ASSERT_TRUE(SplitSelfIntersectingContours(list));
        std::vector<int32_t> counts;
        for (int32_t k = 0; k < list.Count(); ++k) {
            counts.push_back(list.Get(k)->Count());
        }
        // Comparing the whole list checks the number of contours, their order and their sizes
        // together.
        EXPECT_EQ(counts, c.Counts);
    }
}

} // namespace QM_UNITY_ID
