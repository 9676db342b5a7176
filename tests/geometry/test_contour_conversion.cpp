// Curve kind conversion of a contour: quadratic curves become cubic exactly (judged by fontTools'
// BasePen elevation behind PointToSegmentPen), cubic curves become quadratic chains that stay within
// the tolerance (judged by dense samples both ways), round trips, the compatible conversion of masters
// and the argument errors.

#include "geometry/contour_conversion.h"

#include "foundation/integer_list.h"
#include "geometry/contour_editing.h"
#include "geometry/contour_segments.h"
#include "geometry/curve_approximation.h"
#include "geometry/curve_functions.h"
#include "geometry/outline_contours.h"
#include "rtl/exceptions.h"

#include <gtest/gtest.h>

#include "support/python_oracle.h"
#include "support/test_contours.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <string>
#include <vector>

using namespace qm;

namespace QM_UNITY_ID {
namespace {

using qm::testing::Make;
using qm::testing::Pt;

// TrueType quadratic contours may hold runs of off-curve points, with an on-curve point implied
// halfway between two neighbours; cubic contours take their off-curve points in pairs. The same
// list of points therefore means a different outline under each kind.
constexpr auto kQ = TBezierCurve::bcQuadraticTTF;
constexpr auto kC = TBezierCurve::bcCubicCFF;
// Dense sampling finds the distance to a curve only up to its own step; this much is allowed beyond the
// tolerance.
constexpr double kSampleSlack = 0.05;

// Writes coordinates to four decimals with 'o' for on-curve and '-' for off-curve points. Two
// equal dumps agree only to that rounding, and neither the closed state nor the flags show up, so
// tests that care about those check them separately or use ExactDump.
std::string Dump(const TContour& c) {
    std::string s;
    for (const TTrueTypePoint* p : c) {
        char buf[80];
        std::snprintf(buf, sizeof buf, "%s%.4f,%.4f%c", s.empty() ? "" : " ", p->Coordinate.X,
                      p->Coordinate.Y, p->OnCurve ? 'o' : '-');
        s += buf;
    }
    return s;
}

// Every segment of the contour including the closing one, as its points.
std::vector<std::vector<TCoordinatePoint>> Segments(const TContour& c) {
    // Works on a copy so that the contour under test keeps its own closed state. SetClosed comes
    // after Assign, so the walk sees a closed contour whatever state was assigned.
    TContour closed(c.BezierCurve());
    closed.Assign(c);
    closed.SetClosed(true);
    std::vector<std::vector<TCoordinatePoint>> out;
    IterateSegments(
        closed,
        [&out](const TContourSegment& s, void*, bool&) {
            // The number of points stored per segment is the only record of its kind: 2 for a
            // line, 3 for a quadratic, 4 for a cubic. SegmentPointAt relies on it. Other segment
            // types, a lone point among them, are dropped.
            switch (s.SegmentType) {
            case TSegmentType::stLine:
                out.push_back({s.GetPoint1(), s.GetPoint2()});
                break;
            case TSegmentType::stQuadratic:
                out.push_back({s.GetPoint1(), s.GetPoint2(), s.GetPoint3()});
                break;
            case TSegmentType::stCubic:
                out.push_back({s.GetPoint1(), s.GetPoint2(), s.GetPoint3(), s.GetPoint4()});
                break;
            default:
                break;
            }
        },
        nullptr);
    return out;
}

// Picks the formula from the number of points. Anything that is not 2 or 3 long is read as a cubic
// through s[3], so only the lists built by Segments fit here. t runs from 0 at the first point to
// 1 at the last.
TCoordinatePoint SegmentPointAt(const std::vector<TCoordinatePoint>& s, double t) {
    if (s.size() == 2) {
        return {s[0].X + (s[1].X - s[0].X) * t, s[0].Y + (s[1].Y - s[0].Y) * t};
    }
    if (s.size() == 3) {
        return QuadraticPointAt(s[0], s[1], s[2], t);
    }
    return CubicPointAt(s[0], s[1], s[2], s[3], t);
}

// Distance from p to the outline: a coarse scan of every segment, then a finer scan around the best.
double DistanceToOutline(const std::vector<std::vector<TCoordinatePoint>>& outline,
                         const TCoordinatePoint& p) {
    // An empty outline gives infinity, so a conversion that lost every segment fails the tolerance
    // check instead of passing as distance 0.
    double best = std::numeric_limits<double>::infinity();
    for (const auto& s : outline) {
        constexpr int kCoarse = 200;
        int bestK = 0;
        double bestD = std::numeric_limits<double>::infinity();
        for (int k = 0; k <= kCoarse; ++k) {
            const double d = TCoordinatePoint::DistanceTo(SegmentPointAt(s, double(k) / kCoarse), p);
            if (d < bestD) {
                bestD = d;
                bestK = k;
            }
        }
        // The finer scan covers one coarse step to each side of the best sample, clamped to the
        // ends of the curve. With bestK = 50 it runs from t = 0.245 to 0.255 in steps of 0.00005;
        // with bestK = 0 it runs from 0 to 0.005.
        const double lo = std::max(0.0, (bestK - 1.0) / kCoarse);
        const double hi = std::min(1.0, (bestK + 1.0) / kCoarse);
        for (int k = 0; k <= 200; ++k) {
            // Starting from the coarse result, this can only lower the distance. Every sample lies
            // on the curve, so the result is never below the true distance beyond rounding:
            // sampling errors can make a good conversion look slightly worse, which is what
            // kSampleSlack absorbs.
            bestD =
                std::min(bestD, TCoordinatePoint::DistanceTo(SegmentPointAt(s, lo + (hi - lo) * k / 200), p));
        }
        best = std::min(best, bestD);
    }
    return best;
}

// The largest distance of dense samples of one outline from the other.
double Deviation(const std::vector<std::vector<TCoordinatePoint>>& from,
                 const std::vector<std::vector<TCoordinatePoint>>& to) {
    // Measures one direction only. If `to` has a stray loop that `from` lacks, this stays small,
    // so callers run it both ways. An empty `from` gives 0.
    double worst = 0;
    for (const auto& s : from) {
        for (int k = 0; k <= 100; ++k) {
            worst = std::max(worst, DistanceToOutline(to, SegmentPointAt(s, k / 100.0)));
        }
    }
    return worst;
}

// Drops the leading tag of each input line and reads triples of x, y and on-curve flag. pts[i - 1]
// wraps to the last point at i = 0, which makes the contour closed. Rec defines no quadratic
// callback, so BasePen elevates each quadratic and hands it to _curveToOne. The closing line is
// recorded only when the pen is not already back at the start. Segments are joined by ';', with
// %.17g so that doubles survive the text.
const char* const kElevationScript = R"PY(
import sys
from fontTools.pens.basePen import BasePen
from fontTools.pens.pointPen import PointToSegmentPen

class Rec(BasePen):
    def __init__(self):
        super().__init__(None)
        self.segs = []
        self.start = None
    def _moveTo(self, p):
        self.start = p
    def _lineTo(self, p):
        self.segs.append([self._getCurrentPoint(), p])
    def _curveToOne(self, a, b, c):
        self.segs.append([self._getCurrentPoint(), a, b, c])
    def _closePath(self):
        cur = self._getCurrentPoint()
        if cur != self.start:
            self.segs.append([cur, self.start])

with open(sys.argv[1]) as f, open(sys.argv[2], "w") as out:
    for line in f:
        v = line.split()[1:]
        pts = [(float(v[i]), float(v[i + 1]), v[i + 2] == "1") for i in range(0, len(v), 3)]
        rec = Rec()
        pen = PointToSegmentPen(rec)
        pen.beginPath()
        for i, (x, y, on) in enumerate(pts):
            kind = None
            if on:
                kind = "line" if pts[i - 1][2] else "qcurve"
            pen.addPoint((x, y), segmentType=kind)
        pen.endPath()
        out.write(";".join(" ".join("%.17g %.17g" % p for p in s) for s in rec.segs) + "\n")
)PY";

} // namespace

TEST(ContourConversion, QuadraticToCubicMatchesFontToolsElevation) {
    // Besides plain curves these cover implied points, a start off the curve and an end off the
    // curve. In the second, (0, 50) and (50, 100) imply an on-curve point at (25, 75). The fourth
    // has no on-curve point at all: its curves join at (50, 100), (100, 50), (50, 0) and (0, 50).
    const std::vector<std::vector<Pt>> fixtures = {
        {{0, 0, true}, {0, 100, false}, {100, 100, true}, {100, 0, true}},
        {{0, 0, true}, {0, 50, false}, {50, 100, false}, {100, 100, true}, {100, 0, true}},
        {{10, 0, false}, {100, 0, true}, {100, 100, false}, {0, 100, true}},
        {{0, 100, false}, {100, 100, false}, {100, 0, false}, {0, 0, false}},
        {{0.5, -3.25, true}, {40.1, 70.7, false}, {90, -20, false}, {120.3, 15, true}, {60, -80, false}},
    };
    std::vector<std::string> lines;
    for (const auto& f : fixtures) {
        std::vector<double> v;
        for (const Pt& p : f) {
            // Three numbers per point, the layout the script steps through.
            v.insert(v.end(), {p.x, p.y, p.on ? 1.0 : 0.0});
        }
        lines.push_back(qm::testing::OracleLine("q", v));
    }
    const std::vector<std::string> out = qm::testing::RunPythonOracle(kElevationScript, lines);
    ASSERT_EQ(out.size(), fixtures.size());
    for (size_t i = 0; i < fixtures.size(); ++i) {
        auto c = Make(kQ, fixtures[i]);
        // Elevation is exact, so the tolerance of 0.5 must not show in the result; the comparison
        // below allows only 1e-9.
        SetBezierCurve(*c, kC, 0.5);
        ASSERT_EQ(c->BezierCurve(), kC);
        EXPECT_TRUE(c->Closed());
        // Back to the original winding to compare segment by segment.
        ChangeDirection(*c);
        const auto ours = Segments(*c);
        std::vector<std::vector<double>> theirs;
        size_t from = 0;
        // Splits the line at ';'. When no separator is left, find gives npos and min turns it into
        // the line's length, so the last piece is taken and `from` then passes the end. For "a;b"
        // the pieces are [0, 1) and [2, 3), and `from` ends at 4.
        while (from <= out[i].size()) {
            const size_t to = std::min(out[i].find(';', from), out[i].size());
            theirs.push_back(qm::testing::OracleNumbers(out[i].substr(from, to - from)));
            from = to + 1;
        }
        ASSERT_EQ(ours.size(), theirs.size()) << lines[i];
        // The oracle may start elsewhere on the closed outline: find its first segment in ours.
        size_t shift = 0;
        // Only start points are compared here; the loop below checks the whole segments. Without a
        // match shift ends at ours.size(), which the assertion after the loop reports.
        while (shift < ours.size() && !(std::fabs(ours[shift][0].X - theirs[0][0]) < 1e-9 &&
                                        std::fabs(ours[shift][0].Y - theirs[0][1]) < 1e-9)) {
            ++shift;
        }
        ASSERT_LT(shift, ours.size()) << lines[i];
        for (size_t k = 0; k < ours.size(); ++k) {
            // Walks our segments as a ring. With 5 segments and a shift of 3 the order is 3, 4, 0,
            // 1, 2.
            const auto& s = ours[(k + shift) % ours.size()];
            // 4 numbers for a line and 8 for a cubic, so a line standing where a curve belongs
            // fails here, before theirs[k] is indexed.
            ASSERT_EQ(s.size() * 2, theirs[k].size()) << lines[i] << " segment " << k;
            for (size_t j = 0; j < s.size(); ++j) {
                EXPECT_NEAR(s[j].X, theirs[k][2 * j], 1e-9) << lines[i] << " segment " << k;
                EXPECT_NEAR(s[j].Y, theirs[k][2 * j + 1], 1e-9) << lines[i] << " segment " << k;
            }
        }
    }
}

namespace {

// The conversion to cubic curves as the segment walk makes it: every segment of the contour treated as
// closed, a point's or a line's start on the curve, a quadratic curve elevated; then the winding reversed.
// Points bit for bit, with their on-curve state and flags.
std::string ExactDump(const TContour& c) {
    // Unlike Dump, this includes the closed state and prints coordinates with %a, which loses no
    // bits, so even a difference in the last bit or in the sign of a zero shows. Of the flags it
    // tells only whether any are set.
    std::string s = c.Closed() ? "closed" : "open";
    for (const TTrueTypePoint* p : c) {
        char buf[96];
        std::snprintf(buf, sizeof buf, " %a,%a%c%d", p->Coordinate.X, p->Coordinate.Y, p->OnCurve ? 'o' : '-',
                      p->Flags.IsEmpty() ? 0 : 1);
        s += buf;
    }
    return s;
}

std::string SegmentWalkConversion(const TContour& c) {
    TContour closed(kQ);
    closed.Assign(c);
    closed.SetClosed(true);
    TContour out(kC);
    IterateSegments(
        closed,
        [&](const TContourSegment& s, void*, bool&) {
            // Only the start is added, since the next segment begins at this one's end and the
            // last one ends at the first start. Lone points are kept here, unlike in Segments, so
            // a one-point contour does not come out empty.
            if (s.SegmentType == TSegmentType::stPoint || s.SegmentType == TSegmentType::stLine) {
                out.AddNewPointDouble(s.fPoint1.X, s.fPoint1.Y, true);
            } else if (s.SegmentType == TSegmentType::stQuadratic) {
                AddCubicABC(out, QuadraticToCubicBezier(s.fPoint1, s.fPoint2, s.fPoint3));
            }
        },
        nullptr);
    // The walk ran over a closed copy, so the source's own state is restored here, and before the
    // reversal: a closed outline keeps its start point when reversed, while an open one is turned
    // round whole.
    out.SetClosed(c.Closed());
    ChangeDirection(out);
    return ExactDump(out);
}

} // namespace

TEST(ContourConversion, QuadraticToCubicReadsTheSegmentsOfTheSegmentWalk) {
    // Small and degenerate contours, where a point-by-point reading could differ from the segment
    // walk. In "repeated points" the first line has zero length, and the point implied between the
    // two controls at (4, 4) falls on them.
    const struct {
        const char* Name;
        bool Closed;
        std::vector<Pt> Points;
    } cases[] = {
        {"one point", true, {{3, 4, true}}},
        {"one off-curve point", true, {{3, 4, false}}},
        {"two points", true, {{0, 0, true}, {10, 5, false}}},
        {"two off-curve points", true, {{0, 0, false}, {10, 5, false}}},
        {"all off the curve, odd count", true, {{0, 0, false}, {10, 0, false}, {10, 10, false}}},
        {"starting off, then on", true, {{5, 9, false}, {0, 0, true}, {10, 0, true}, {10, 10, false}}},
        {"lines only", true, {{0, 0, true}, {0, 10, true}, {10, 10, true}}},
        {"repeated points", true, {{0, 0, true}, {0, 0, true}, {4, 4, false}, {4, 4, false}, {8, 0, true}}},
        {"open, ending off the curve", false, {{0, 0, true}, {0, 90, false}, {90, 90, true}, {90, 0, false}}},
        {"open, starting off the curve",
         false,
         {{0, 90, false}, {90, 90, true}, {90, 0, false}, {0, 0, false}}},
        {"runs of off-curve points",
         true,
         {{0.1, 0.2, true},
          {1e-9, 7.5, false},
          {3.3, -2.25, false},
          {6, 6, false},
          {9, 1, true},
          {4, -8, false}}},
    };
    for (const auto& c : cases) {
        auto contour = Make(kQ, c.Points, c.Closed);
        // Must be taken before the conversion, which changes the contour in place.
        const std::string expected = SegmentWalkConversion(*contour);
        SetBezierCurve(*contour, kC, 1.0);
        EXPECT_EQ(ExactDump(*contour), expected) << c.Name;
        EXPECT_EQ(contour->BezierCurve(), kC) << c.Name;
    }
}

TEST(ContourConversion, ReversesKeepingTheStartPoint) {
    auto c = Make(kQ, {{0, 0, true}, {0, 100, false}, {100, 100, true}, {100, 0, true}});
    SetBezierCurve(*c, kC, 0.5);
    // The curve (0, 0), (0, 100), (100, 100) gets controls two thirds of the way from each end to
    // the old control: (0, 66.6667) and (33.3333, 100). Reversal keeps (0, 0) first and turns the
    // rest round, so the two lines now come before the curve.
    EXPECT_EQ(Dump(*c),
              "0.0000,0.0000o 100.0000,0.0000o 100.0000,100.0000o 33.3333,100.0000- 0.0000,66.6667-");
}

// No reversal either: the winding changes only when the kind does. For the quadratic contour, the
// point implied between the two off-curve points must not be written out.
TEST(ContourConversion, SameKindChangesNothing) {
    for (TBezierCurve kind : {kQ, kC}) {
        auto c = Make(kind, {{0, 0, true}, {0, 100, false}, {100, 100, false}, {100, 0, true}});
        const std::string before = Dump(*c);
        SetBezierCurve(*c, kind, 1);
        EXPECT_EQ(Dump(*c), before);
        EXPECT_EQ(c->BezierCurve(), kind);
    }
}

TEST(ContourConversion, OpenPathConvertsItsClosingCurve) {
    auto c = Make(kQ, {{0, 0, true}, {0, 90, false}, {90, 90, true}, {90, 0, false}}, false);
    SetBezierCurve(*c, kC, 0.5);
    EXPECT_FALSE(c->Closed());
    // An open path is reversed whole; the curve from (90, 90) back to (0, 0) came along.
    EXPECT_EQ(Dump(*c), "60.0000,0.0000- 90.0000,30.0000- 90.0000,90.0000o 30.0000,90.0000- "
                        "0.0000,60.0000- 0.0000,0.0000o");
}

TEST(ContourConversion, CubicToQuadraticStaysWithinTolerance) {
    // Handle length of 165.69 for the quarter arcs of the circle below.
    const double k = 0.5523 * 300;
    const std::vector<std::vector<Pt>> fixtures = {
        // A circle of radius 300.
        {{0, 300, true},
         {k, 300, false},
         {300, k, false},
         {300, 0, true},
         {300, -k, false},
         {k, -300, false},
         {0, -300, true},
         {-k, -300, false},
         {-300, -k, false},
         {-300, 0, true},
         {-300, k, false},
         {-k, 300, false}},
        // An S-bend (an inflection) closed by a line.
        {{0, 0, true}, {300, 400, false}, {-100, 400, false}, {200, 0, true}},
        // Lines, a tight hook and a large sweep.
        {{0, 0, true},
         {500, 0, true},
         {900, 0, false},
         {900, 700, false},
         {450, 300, true},
         {-1500, 2000, false},
         {-40, -900, false}},
    };
    for (double tolerance : {1.0, 0.25}) {
        for (size_t i = 0; i < fixtures.size(); ++i) {
            auto source = Make(kC, fixtures[i]);
            // A second contour from the same points, because the conversion overwrites its
            // argument and the cubic outline is still needed as the reference.
            auto c = Make(kC, fixtures[i]);
            SetBezierCurve(*c, kQ, tolerance);
            ASSERT_EQ(c->BezierCurve(), kQ);
            EXPECT_EQ(c->Items(0)->Coordinate, source->Items(0)->Coordinate);
            const auto expected = Segments(*source);
            ChangeDirection(*c);
            const auto ours = Segments(*c);
            // Guards against a conversion that simply replaces each cubic with one quadratic.
            EXPECT_GT(ours.size(), expected.size());
            // The first check finds parts of the cubic outline that the chain misses, the second
            // finds parts of the chain that stray from the cubic.
            EXPECT_LE(Deviation(expected, ours), tolerance + kSampleSlack) << i << " at " << tolerance;
            EXPECT_LE(Deviation(ours, expected), tolerance + kSampleSlack) << i << " at " << tolerance;
        }
    }
}

TEST(ContourConversion, QuadraticRoundTripComesBackExactly) {
    const std::vector<Pt> pts = {{0, 0, true},      {-20, 140, false}, {100, 200, true},
                                 {300, 210, false}, {260, -40, true},  {120, -60, true}};
    auto c = Make(kQ, pts);
    SetBezierCurve(*c, kC, 0.5);
    SetBezierCurve(*c, kQ, 0.5);
    ASSERT_EQ(c->BezierCurve(), kQ);
    // No ChangeDirection is needed, as the two conversions reverse the contour twice. Equal dumps
    // also mean that each elevated curve came back as a single quadratic rather than a chain.
    EXPECT_EQ(Dump(*c), Dump(*Make(kQ, pts)));
}

TEST(ContourConversion, CompatibleConversionGivesMastersOneStructure) {
    // Master B bends the second and third curves much harder, so they need more pieces there.
    auto a = Make(kC, {{0, 0, true},
                       {0, 200, false},
                       {200, 400, false},
                       {400, 400, true},
                       {500, 400, false},
                       {600, 300, false},
                       {600, 200, true},
                       {600, 100, false},
                       {500, 0, false},
                       {400, 0, true},
                       {300, -50, false},
                       {100, -50, false}});
    auto b = Make(kC, {{0, 0, true},
                       {0, 200, false},
                       {200, 400, false},
                       {400, 400, true},
                       {1400, 400, false},
                       {-200, 300, false},
                       {600, 200, true},
                       {1600, 100, false},
                       {-500, 0, false},
                       {400, 0, true},
                       {300, -50, false},
                       {100, -50, false}});
    const double tolerance = 0.5;
    TIntegerList counts;
    // Both masters go through Init before either is applied. The list starts empty and keeps the
    // larger piece count for each segment, so applying one master earlier would use counts that
    // the other could still raise.
    CompatConvertToQuadraticInit(*a, counts, tolerance);
    CompatConvertToQuadraticInit(*b, counts, tolerance);
    ASSERT_EQ(counts.Count(), 4);
    // Taken while the contours are still cubic; these serve both for the piece counts and as the
    // reference for the final deviation checks.
    const auto segA = Segments(*a);
    const auto segB = Segments(*b);
    bool differ = false;
    for (int32_t k = 0; k < 4; ++k) {
        const auto cubic = [](const std::vector<TCoordinatePoint>& s) {
            // Reading s[3] is fine here because both masters consist of four cubics and no lines.
            return TBezierCubic{s[0], s[1], s[2], s[3]};
        };
        const int32_t na = CountQuadraticPieces(cubic(segA[k]), tolerance);
        const int32_t nb = CountQuadraticPieces(cubic(segB[k]), tolerance);
        EXPECT_EQ(counts.Items(k), std::max(na, nb)) << k;
        differ = differ || na != nb;
    }
    // If both masters needed the same counts everywhere, the maximum would equal either one and
    // the check above would prove nothing about combining them.
    ASSERT_TRUE(differ) << "the masters should need different piece counts somewhere";
    const std::string aBefore = Dump(*a);
    CompatConvertToQuadraticApply(*a, counts, tolerance);
    CompatConvertToQuadraticApply(*b, counts, tolerance);
    ASSERT_EQ(a->Count(), b->Count());
    int32_t expectedCount = 0;
    for (int32_t k = 0; k < 4; ++k) {
        // Each quadratic piece adds its on-curve start and one control, and its end belongs to the
        // next piece. A count of 3 thus gives 6 points, with the joins between pieces written out
        // rather than implied.
        expectedCount += 2 * counts.Items(k);
    }
    EXPECT_EQ(a->Count(), expectedCount);
    for (int32_t i = 0; i < a->Count(); ++i) {
        // Equal totals are not enough: point i must play the same role in both masters for them to
        // correspond point by point.
        EXPECT_EQ(a->Items(i)->OnCurve, b->Items(i)->OnCurve) << i;
    }
    // Every master still follows its own cubic outline.
    ChangeDirection(*a);
    ChangeDirection(*b);
    EXPECT_LE(Deviation(segA, Segments(*a)), tolerance + kSampleSlack);
    EXPECT_LE(Deviation(segB, Segments(*b)), tolerance + kSampleSlack);
    EXPECT_NE(Dump(*a), aBefore);
}

TEST(ContourConversion, ErrorsLeaveTheContourUnchanged) {
    const std::vector<Pt> pts = {{0, 0, true}, {0, 100, false}, {100, 100, false}, {100, 0, true}};
    for (double bad :
         {0.0, -1.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        auto c = Make(kC, pts);
        const std::string before = Dump(*c);
        TIntegerList counts;
        EXPECT_THROW(SetBezierCurve(*c, kQ, bad), EArgumentException) << bad;
        EXPECT_THROW(CompatConvertToQuadraticInit(*c, counts, bad), EArgumentException) << bad;
        // The list itself is valid for this contour, so the tolerance is the only reason to throw.
        EXPECT_THROW(CompatConvertToQuadraticApply(*c, TIntegerList{1, 1}, bad), EArgumentException) << bad;
        EXPECT_EQ(Dump(*c), before);
        EXPECT_EQ(c->BezierCurve(), kC);
        // Init has to check the tolerance before it adds anything, since the list is shared
        // between masters.
        EXPECT_EQ(counts.Count(), 0);
    }
    // Segment 0 is the cubic, segment 1 the closing line: a list of one entry is enough, an empty one is
    // not, and a count below 1 is refused.
    auto c = Make(kC, pts, false);
    const std::string before = Dump(*c);
    EXPECT_THROW(CompatConvertToQuadraticApply(*c, TIntegerList{}, 1), EArgumentOutOfRangeException);
    EXPECT_THROW(CompatConvertToQuadraticApply(*c, TIntegerList{0}, 1), EArgumentOutOfRangeException);
    EXPECT_EQ(Dump(*c), before);
    EXPECT_FALSE(c->Closed());
    EXPECT_EQ(c->BezierCurve(), kC);
    CompatConvertToQuadraticApply(*c, TIntegerList{2}, 1);
    EXPECT_EQ(c->BezierCurve(), kQ);
    // Two pieces of the cubic, then the closing line's start.
    EXPECT_EQ(c->Count(), 5);
}

} // namespace QM_UNITY_ID
