// Contour segments: the cut of a contour into lines and curves (implied on-curve points made explicit),
// the segment walk, the segment record's own methods and the iteration visitors. The walk is judged by
// fontTools (PointToSegmentPen feeding a BasePen, which splits implied on-curve points the same way) on
// a table of generated contours in one Python run.

#include "geometry/contour_segments.h"

#include "fontdata/kinds/bezier_curves.h"
#include "fontdata/records/line_double.h"
#include "foundation/integer_list.h"
#include "geometry/coordinate_list.h"
#include "geometry/outline_contours.h"
#include "outline/layer_selection.h"
#include "rtl/exceptions.h"

#include "support/python_oracle.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

using namespace qm;

namespace QM_UNITY_ID {
namespace {

using ST = TSegmentType;

TCoordinatePoint P(double x, double y) {
    return {x, y};
}

// The exact flag set expected at an end the contour does not store. Comparing a whole set with it
// also proves that no flag of a neighbouring point leaked into the implied end.
const TTrueTypePointFlags kVirtual{TTrueTypePointFlag::ttpfVirtual};

struct TPt {
    double X;
    double Y;
    bool On;
};

// The kind decides how the same points are cut: on, off, on is one quadratic in a bcQuadraticTTF
// contour but an undefined pattern in a bcCubicCFF one. The points are copied in, so the caller
// may change its vector afterwards, and the returned contour belongs to the caller.
std::unique_ptr<TContour> MakeContour(TBezierCurve kind, const std::vector<TPt>& pts, bool closed = true) {
    auto c = std::make_unique<TContour>(kind);
    for (const TPt& p : pts) {
        c->AddNewPointDouble(p.X, p.Y, p.On);
    }
    c->SetClosed(closed);
    return c;
}

std::unique_ptr<TContour> Quad(const std::vector<TPt>& pts, bool closed = true) {
    return MakeContour(TBezierCurve::bcQuadraticTTF, pts, closed);
}

std::unique_ptr<TContour> Cubic(const std::vector<TPt>& pts, bool closed = true) {
    return MakeContour(TBezierCurve::bcCubicCFF, pts, closed);
}

// Collects what the walk reports, in order. The default -2 for the upper end stands for the last
// point, so a real limit of -2 cannot be asked for through this helper. An empty result means that
// the callback did not run.
std::vector<TContourSegment> Walk(const TContour& c, int32_t from = 0, int32_t to = -2) {
    std::vector<TContourSegment> out;
    const int32_t last = to == -2 ? c.Count() - 1 : to;
    IterateSegmentsRange(
        c, from, last,
        [](const TContourSegment& s, void* data, bool&) {
            // The vector arrives through the untyped data pointer, so the cast must name the exact
            // type of the variable whose address is passed below.
            static_cast<std::vector<TContourSegment>*>(data)->push_back(s);
        },
        &out);
    return out;
}

// Builds a segment by hand, without cutting a contour, so that the record's methods can be tested
// on any points. Slots beyond the given points, both indexes and the flags keep their defaults. A
// test that needs neighbours has to supply a source contour, which the segment refers to but does
// not own.
TContourSegment Seg(ST type, std::vector<TCoordinatePoint> pts, TContour* source = nullptr) {
    TContourSegment s;
    s.SegmentType = type;
    TCoordinatePoint* slots[] = {&s.fPoint1, &s.fPoint2, &s.fPoint3, &s.fPoint4};
    // There are four slots and no bounds check, so a caller may pass at most four points.
    for (size_t i = 0; i < pts.size(); ++i) {
        *slots[i] = pts[i];
    }
    s.Source = source;
    return s;
}

// EXPECT_DOUBLE_EQ allows a difference of four units in the last place, so a midpoint need not
// match bit for bit. The label tells apart several points checked under one trace.
void ExpectPoint(const TCoordinatePoint& actual, const TCoordinatePoint& expected,
                 const std::string& what = {}) {
    EXPECT_DOUBLE_EQ(actual.X, expected.X) << what;
    EXPECT_DOUBLE_EQ(actual.Y, expected.Y) << what;
}

// ---------------------------------------------------------------------------------------------------
// Cutting

struct TCutCase {
    const char* name;
    TBezierCurve kind;
    std::vector<TPt> pts;
    // May lie outside the contour: the table starts at -1 in a contour of three points and at 5 in
    // a contour of one.
    int32_t start;
    ST type;
    // Expected points in slot order. Slots without an entry here must hold (0, 0), so an undefined
    // pattern lists none.
    std::vector<TCoordinatePoint> points;
    // How far GetSegment moves the caller's index, counted from the start as given and not
    // wrapped. A start of 5 ends at 6 even when the contour has a single point.
    int32_t advance;
    // Unlike the advanced index, both ends are wrapped into the contour: a start of -1 in three
    // points gives 2. An implied end has no index of its own, so the index of the off-curve point
    // beside it stands in.
    int32_t firstIndex;
    int32_t lastIndex;
    bool firstVirtual;
    bool lastVirtual;
};

// The two quadratic rows over the same four points show how an implied point is shared. Between
// (0, 10) and (10, 10) it lies at (5, 10): the first cut ends there and advances by 1, to the
// off-curve point at index 1, and the cut from index 1 starts there. An undefined pattern also
// advances by 1, which lets a walk move on instead of stalling.
TEST(ContourSegmentsTest, GetSegmentCutsEveryPattern) {
    const auto q = TBezierCurve::bcQuadraticTTF;
    const auto c = TBezierCurve::bcCubicCFF;
    const std::vector<TCutCase> cases = {
        {"line",
         q,
         {{0, 0, true}, {10, 0, true}, {10, 10, true}},
         0,
         ST::stLine,
         {P(0, 0), P(10, 0)},
         1,
         0,
         1,
         false,
         false},
        {"line in a cubic contour",
         c,
         {{0, 0, true}, {10, 0, true}},
         1,
         ST::stLine,
         {P(10, 0), P(0, 0)},
         1,
         1,
         0,
         false,
         false},
        {"on off on",
         q,
         {{0, 0, true}, {5, 9, false}, {10, 0, true}, {5, -9, true}},
         0,
         ST::stQuadratic,
         {P(0, 0), P(5, 9), P(10, 0)},
         2,
         0,
         2,
         false,
         false},
        {"on off off",
         q,
         {{0, 0, true}, {0, 10, false}, {10, 10, false}, {10, 0, true}},
         0,
         ST::stQuadratic,
         {P(0, 0), P(0, 10), P(5, 10)},
         1,
         0,
         1,
         false,
         true},
        {"off off on",
         q,
         {{0, 0, true}, {0, 10, false}, {10, 10, false}, {10, 0, true}},
         1,
         ST::stQuadratic,
         {P(5, 10), P(10, 10), P(10, 0)},
         2,
         1,
         3,
         true,
         false},
        {"off off off",
         q,
         {{0, 0, false}, {10, 0, false}, {10, 10, false}},
         0,
         ST::stQuadratic,
         {P(5, 0), P(10, 0), P(10, 5)},
         1,
         0,
         1,
         true,
         true},
        {"on off off on",
         c,
         {{0, 0, true}, {0, 10, false}, {10, 10, false}, {10, 0, true}},
         0,
         ST::stCubic,
         {P(0, 0), P(0, 10), P(10, 10), P(10, 0)},
         3,
         0,
         3,
         false,
         false},
        {"cubic wrapping the end",
         c,
         {{10, 10, false}, {10, 0, true}, {0, 0, true}, {0, 10, false}},
         2,
         ST::stCubic,
         {P(0, 0), P(0, 10), P(10, 10), P(10, 0)},
         3,
         2,
         1,
         false,
         false},
        {"cubic on off on",
         c,
         {{0, 0, true}, {5, 9, false}, {10, 0, true}},
         0,
         ST::stUndefined,
         {},
         1,
         0,
         1,
         false,
         false},
        {"cubic on off off off",
         c,
         {{0, 0, true}, {1, 9, false}, {5, 9, false}, {9, 9, false}},
         0,
         ST::stUndefined,
         {},
         1,
         0,
         1,
         false,
         false},
        {"quadratic off on",
         q,
         {{0, 0, true}, {5, 9, false}, {10, 0, true}},
         1,
         ST::stUndefined,
         {},
         1,
         1,
         2,
         false,
         false},
        {"negative start taken cyclically",
         q,
         {{0, 0, true}, {10, 0, true}, {10, 10, true}},
         -1,
         ST::stLine,
         {P(10, 10), P(0, 0)},
         1,
         2,
         0,
         false,
         false},
        {"one point", q, {{7, 8, false}}, 5, ST::stPoint, {P(7, 8)}, 1, 0, 0, false, false},
    };
    for (const TCutCase& k : cases) {
        SCOPED_TRACE(k.name);
        auto contour = MakeContour(k.kind, k.pts);
        // GetSegment takes the index by reference and moves it on, so it gets a copy and the table
        // keeps the start for the check of the advance.
        int32_t i = k.start;
        const TContourSegment s = GetSegment(*contour, i);
        EXPECT_EQ(s.SegmentType, k.type);
        EXPECT_EQ(i, k.start + k.advance);
        EXPECT_EQ(s.FirstIndex, k.firstIndex);
        EXPECT_EQ(s.LastIndex, k.lastIndex);
        EXPECT_EQ(s.Source, contour.get());
        // Being first or last is knowledge of the walk, not of a single cut: even the rows that
        // start at index 0 expect false here.
        EXPECT_FALSE(s.fIsFirst);
        EXPECT_FALSE(s.fIsLast);
        const TCoordinatePoint got[] = {s.fPoint1, s.fPoint2, s.fPoint3, s.fPoint4};
        for (size_t n = 0; n < 4; ++n) {
            // All four slots are checked, so a leftover point in a slot the type does not use
            // fails the row.
            ExpectPoint(got[n], n < k.points.size() ? k.points[n] : P(0, 0),
                        "point " + std::to_string(n + 1));
        }
        // An implied end must carry the virtual flag and nothing else, while for a stored end this
        // table just rules that flag out. Other flags of stored points have their own test below.
        if (k.firstVirtual) {
            EXPECT_EQ(s.FlagsFirst, kVirtual);
        } else {
            EXPECT_FALSE(s.FirstPointVirtual());
        }
        if (k.lastVirtual) {
            EXPECT_EQ(s.FlagsLast, kVirtual);
        } else {
            EXPECT_FALSE(s.LastPointVirtual());
        }
    }
}

// Each end gets a different flag, so a cut that swapped the ends, or took both sets from one
// point, would fail.
TEST(ContourSegmentsTest, EndFlagsComeFromThePoints) {
    auto c = Quad({{0, 0, true}, {5, 9, false}, {10, 0, true}});
    c->Items(0)->Flags.Include(TTrueTypePointFlag::ttpfSelected);
    c->Items(2)->Flags.Include(TTrueTypePointFlag::ttpfCornerEnd);
    const TContourSegment s = GetSegmentAt(*c, 0);
    EXPECT_EQ(s.FlagsFirst, TTrueTypePointFlags{TTrueTypePointFlag::ttpfSelected});
    EXPECT_EQ(s.FlagsLast, TTrueTypePointFlags{TTrueTypePointFlag::ttpfCornerEnd});
}

// Cutting needs at least one point and raises, while iterating over an empty contour is a legal
// walk with no callbacks. Code that calls GetSegment or GetSegmentAt directly therefore has to
// check the count, and code that iterates does not.
TEST(ContourSegmentsTest, EmptyContourRaisesTheListIndexError) {
    TContour c(TBezierCurve::bcQuadraticTTF);
    int32_t i = 0;
    EXPECT_THROW(GetSegment(c, i), EArgumentOutOfRangeException);
    EXPECT_THROW(GetSegmentAt(c, -1), EArgumentOutOfRangeException);
    int calls = 0;
    IterateSegments(
        c, [&](const TContourSegment&, void*, bool&) { ++calls; }, nullptr);
    EXPECT_EQ(calls, 0);

    // The segment is made by hand because an empty contour yields none. Its own fields are valid,
    // but the methods below have to go through Source to find a neighbour or wrap an index.
    TContourSegment s = Seg(ST::stLine, {P(0, 0), P(1, 0)}, &c);
    EXPECT_THROW(s.OffsetFromFirstIndex(1), EArgumentOutOfRangeException);
    EXPECT_THROW(s.GetNextSegment(), EArgumentOutOfRangeException);
    EXPECT_THROW(s.GetPrevSegment(), EArgumentOutOfRangeException);
    // With no source at all, these two methods raise the same exception as for an empty contour,
    // not an access to a null pointer.
    s.Source = nullptr;
    EXPECT_THROW(s.OffsetFromFirstIndex(1), EArgumentOutOfRangeException);
    EXPECT_THROW(s.GetPrevSegment(), EArgumentOutOfRangeException);
}

TEST(ContourSegmentsTest, GetSegmentAtWrapsANegativeIndexOnce) {
    auto c = Quad({{0, 0, true}, {10, 0, true}, {10, 10, true}});
    EXPECT_EQ(GetSegmentAt(*c, -1).FirstIndex, 2);
    // With three points, -4 leaves the remainder -1, and adding the count once gives 2. The
    // positive 4 below needs no such correction: its remainder is 1.
    EXPECT_EQ(GetSegmentAt(*c, -4).FirstIndex, 2);
    EXPECT_EQ(GetSegmentAt(*c, 4).FirstIndex, 1);
}

// ---------------------------------------------------------------------------------------------------
// Walking

TEST(ContourSegmentsTest, FourOffCurvePointsGiveFourVirtualQuadratics) {
    auto c = Quad({{0, 0, false}, {100, 0, false}, {100, 100, false}, {0, 100, false}});
    const auto segs = Walk(*c);
    ASSERT_EQ(segs.size(), 4u);
    // Entry k is the middle between off-curve points k and k + 1, taken cyclically: the last one,
    // (0, 50), lies between (0, 100) and (0, 0).
    const TCoordinatePoint mids[] = {P(50, 0), P(100, 50), P(50, 100), P(0, 50)};
    for (size_t k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(segs[k].SegmentType, ST::stQuadratic);
        // From the middle after point k, around point k + 1, to the middle after it.
        ExpectPoint(segs[k].fPoint1, mids[k]);
        // Each end is the next segment's start, and the fourth segment must close on the first
        // middle, hence the remainder.
        ExpectPoint(segs[k].fPoint3, mids[(k + 1) % 4]);
        EXPECT_EQ(segs[k].FlagsFirst, kVirtual);
        EXPECT_EQ(segs[k].FlagsLast, kVirtual);
        EXPECT_EQ(segs[k].fIsFirst, k == 0);
        EXPECT_EQ(segs[k].fIsLast, k == 3);
    }
}

TEST(ContourSegmentsTest, OpenContourOmitsItsClosingSegment) {
    const std::vector<TPt> pts = {{0, 0, true}, {10, 0, true}, {10, 10, true}};
    // Both contours are temporaries destroyed at the end of their statement, while the copied
    // segments live on. The checks below may therefore read stored values such as indexes and
    // flags, but must not follow Source or call a method that does.
    const auto closed = Walk(*Quad(pts, true));
    const auto open = Walk(*Quad(pts, false));
    ASSERT_EQ(closed.size(), 3u);
    ASSERT_EQ(open.size(), 2u);
    EXPECT_TRUE(closed[2].fIsLast);
    EXPECT_EQ(closed[2].FirstIndex, 2);
    EXPECT_EQ(closed[2].LastIndex, 0);
    // The final segment of this open contour is reported without the last mark, because that mark
    // belongs to the omitted closing segment. A callback cannot count on fIsLast to tell it that
    // an open walk is over.
    EXPECT_FALSE(open[1].fIsLast);

    // A single point is reported even when the contour is open.
    const auto single = Walk(*Quad({{3, 4, true}}, false));
    ASSERT_EQ(single.size(), 1u);
    EXPECT_EQ(single[0].SegmentType, ST::stPoint);
    EXPECT_TRUE(single[0].fIsFirst);
    EXPECT_TRUE(single[0].fIsLast);
}

TEST(ContourSegmentsTest, CubicWalkStepsOverUndefinedPatterns) {
    // on, off, on is no cubic: one undefined step at 0, another at the off-curve 1, then lines from 2.
    auto c = Cubic({{0, 0, true}, {5, 9, false}, {10, 0, true}, {20, 0, true}});
    const auto segs = Walk(*c);
    ASSERT_EQ(segs.size(), 2u);
    EXPECT_EQ(segs[0].SegmentType, ST::stLine);
    EXPECT_EQ(segs[0].FirstIndex, 2);
    // The mark goes to the first segment reported, not to the one that starts at index 0. Here the
    // undefined steps at 0 and 1 come before it and are not passed to the callback.
    EXPECT_TRUE(segs[0].fIsFirst);
    EXPECT_EQ(segs[1].FirstIndex, 3);
    EXPECT_EQ(segs[1].LastIndex, 0);
    EXPECT_TRUE(segs[1].fIsLast);
}

TEST(ContourSegmentsTest, RangeLimitsFirstFlagAndAbort) {
    auto c = Quad({{0, 0, true}, {10, 0, true}, {10, 10, true}, {0, 10, true}});
    // A lower limit of 4 is past the last index of these four points and is not wrapped to 0.
    // Limits in the wrong order also give an empty walk instead of one around the end.
    EXPECT_TRUE(Walk(*c, 4, 6).empty());
    EXPECT_TRUE(Walk(*c, 2, 1).empty());

    // The upper limit is inclusive and applies to where a segment starts: the segment from 2 is
    // reported although it ends at 3.
    const auto mid = Walk(*c, 1, 2);
    ASSERT_EQ(mid.size(), 2u);
    EXPECT_FALSE(mid[0].fIsFirst); // only a walk from 0 marks its first segment
    EXPECT_EQ(mid[0].FirstIndex, 1);
    EXPECT_EQ(mid[1].FirstIndex, 2);

    std::vector<int32_t> seen;
    IterateSegments(
        *c,
        [&](const TContourSegment& s, void* data, bool& abort) {
            // The data pointer has to reach the callback unchanged. The vector itself is filled
            // through the capture.
            EXPECT_EQ(data, &seen);
            seen.push_back(s.FirstIndex);
            // Abort is read after the callback returns, so the segment that sets it has already
            // been delivered: 1 is in the list, 2 and 3 are not.
            abort = s.FirstIndex == 1;
        },
        &seen);
    EXPECT_EQ(seen, (std::vector<int32_t>{0, 1}));
}

// The walk against fontTools: every segment with its implied points, for closed contours of every
// on/off pattern (in any cyclic order) and for open contours that start and end on the curve.
std::string CsTestFormat(const TContourSegment& s) {
    const char* tag = s.SegmentType == ST::stLine ? "L" : s.SegmentType == ST::stQuadratic ? "Q" : "C";
    const int n = s.SegmentType == ST::stLine ? 2 : s.SegmentType == ST::stQuadratic ? 3 : 4;
    const TCoordinatePoint pts[] = {s.fPoint1, s.fPoint2, s.fPoint3, s.fPoint4};
    std::string out = tag;
    char buf[64];
    for (int k = 0; k < n; ++k) {
        std::snprintf(buf, sizeof buf, " %.4f %.4f", pts[k].X, pts[k].Y);
        out += buf;
    }
    return out;
}

// An empty line gives an empty list, so a contour without segments compares equal to an empty
// walk.
std::vector<std::string> CsTestSplit(const std::string& line) {
    std::vector<std::string> parts;
    std::stringstream s(line);
    for (std::string part; std::getline(s, part, ';');) {
        parts.push_back(part);
    }
    return parts;
}

// A closed contour has no natural first segment, so the two sides may start at different places.
// Any rotation is accepted, but a reversed order is not.
bool CsTestCyclicEqual(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    if (a.size() != b.size()) {
        return false;
    }
    // The second condition lets the body run once for two empty lists: the inner loop is skipped,
    // same stays true and they count as equal. The remainder by a.size() is not evaluated in that
    // case.
    for (size_t r = 0; r < a.size() || r == 0; ++r) {
        bool same = true;
        for (size_t k = 0; k < a.size() && same; ++k) {
            same = a[(k + r) % a.size()] == b[k];
        }
        if (same) {
            return true;
        }
    }
    return false;
}

// Reads one contour per line (kind, closed flag, then x, y and on-curve flag for each point) and
// writes one line of segments for each. An on-curve point is typed by the point before it: a line
// after an on-curve point, otherwise a curve. For the first point of a closed contour, Python's
// index -1 picks the last point, which is the cyclic neighbour needed. outputImpliedClosingLine
// makes the pen emit the closing line that the walk reports too.
const char* const kCsSegmentOracle = R"PY(
import sys
from fontTools.pens.basePen import BasePen
from fontTools.pens.pointPen import PointToSegmentPen

class SegmentRecorder(BasePen):
    def __init__(self):
        super().__init__(None)
        self.segments = []
    def _moveTo(self, pt):
        pass
    def _lineTo(self, pt):
        self.segments.append(("L", self._getCurrentPoint(), pt))
    def _qCurveToOne(self, p1, p2):
        self.segments.append(("Q", self._getCurrentPoint(), p1, p2))
    def _curveToOne(self, p1, p2, p3):
        self.segments.append(("C", self._getCurrentPoint(), p1, p2, p3))
    def _closePath(self):
        pass
    def _endPath(self):
        pass

out = []
for line in open(sys.argv[1]):
    f = line.split()
    kind, closed, v = f[0], f[1] == "1", f[2:]
    pts = [((float(v[i]), float(v[i + 1])), v[i + 2] == "1") for i in range(0, len(v), 3)]
    rec = SegmentRecorder()
    pen = PointToSegmentPen(rec, outputImpliedClosingLine=True)
    pen.beginPath()
    for k, (pt, on) in enumerate(pts):
        if not on:
            st = None
        elif not closed and k == 0:
            st = "move"
        elif pts[k - 1][1]:
            st = "line"
        else:
            st = "qcurve" if kind == "q" else "curve"
        pen.addPoint(pt, st)
    pen.endPath()
    out.append(";".join(" ".join([s[0]] + ["%.4f %.4f" % p for p in s[1:]]) for s in rec.segments))
open(sys.argv[2], "w").write("\n".join(out) + "\n")
)PY";

std::vector<std::string> CsTestRunOracle(const std::vector<std::string>& lines) {
    return qm::testing::RunPythonOracle(kCsSegmentOracle, lines);
}

// Keeps the contour and its text for the script together, so that results can be matched by
// position and a failure can show its input.
struct TCsOracleCase {
    std::unique_ptr<TContour> contour;
    std::string line;
};

// Both forms come from the same points. The stream writes six significant digits by default, which
// is exact for the whole numbers up to 500 used here; coordinates with more digits would reach the
// script rounded and the two sides would disagree.
TCsOracleCase CsTestCase(TBezierCurve kind, const std::vector<TPt>& pts, bool closed) {
    std::ostringstream s;
    s << (kind == TBezierCurve::bcQuadraticTTF ? "q" : "c") << ' ' << (closed ? 1 : 0);
    for (const TPt& p : pts) {
        s << ' ' << p.X << ' ' << p.Y << ' ' << (p.On ? 1 : 0);
    }
    return {MakeContour(kind, pts, closed), s.str()};
}

TEST(ContourSegmentsTest, WalkMatchesFontTools) {
    // The fixed seed repeats the same contours on each run with the same standard library. Adding
    // or moving a draw changes the contours generated after it.
    std::mt19937 rng(126);
    std::uniform_int_distribution<int> coord(-500, 500);
    std::uniform_int_distribution<int> coin(0, 1);
    // Braces fix the order of evaluation from left to right, so X is drawn before Y. As arguments
    // of an ordinary function call the two draws could happen in either order.
    auto point = [&](bool on) { return TPt{double(coord(rng)), double(coord(rng)), on}; };
    std::vector<TCsOracleCase> cases;
    for (int n = 0; n < 60; ++n) {
        // Quadratic, closed, any pattern of at least two points.
        const int count = 2 + n % 8;
        // From two to nine points: n = 0 gives 2, n = 7 gives 9, and n = 8 starts again at 2.
        std::vector<TPt> pts;
        for (int k = 0; k < count; ++k) {
            pts.push_back(point(coin(rng) == 1));
        }
        // The case holds its own copy of the points, so changing the ends of pts for the open
        // variant leaves this one as it was.
        cases.push_back(CsTestCase(TBezierCurve::bcQuadraticTTF, pts, true));
        // Quadratic, open: on-curve at both ends.
        pts.front().On = true;
        pts.back().On = true;
        cases.push_back(CsTestCase(TBezierCurve::bcQuadraticTTF, pts, false));
        // Cubic: lines and curves from an on-curve start, open, then closed and rotated.
        std::vector<TPt> cubic = {point(true)};
        // One to four pieces, each a line or a curve. Off-curve points are added in pairs and
        // followed by an on-curve point, so there is no undefined pattern between an on-curve
        // point and the next; the closing segment is a line.
        for (int k = 0; k < 1 + n % 4; ++k) {
            if (coin(rng) == 1) {
                cubic.push_back(point(false));
                cubic.push_back(point(false));
            }
            cubic.push_back(point(true));
        }
        cases.push_back(CsTestCase(TBezierCurve::bcCubicCFF, cubic, false));
        // The rotation may put an off-curve point first, so the closed walk has to step over it
        // and finish with a cubic that wraps the end. For n = 1 the old first point becomes the
        // last, and a curve that left it now runs from the last index into the first ones.
        std::rotate(cubic.begin(), cubic.begin() + n % cubic.size(), cubic.end());
        cases.push_back(CsTestCase(TBezierCurve::bcCubicCFF, cubic, true));
    }
    std::vector<std::string> lines;
    for (const auto& k : cases) {
        lines.push_back(k.line);
    }
    const std::vector<std::string> expected = CsTestRunOracle(lines);
    // This has to stop the test, because the loop below reads expected at each index of cases.
    ASSERT_EQ(expected.size(), cases.size());
    for (size_t k = 0; k < cases.size(); ++k) {
        SCOPED_TRACE(cases[k].line);
        std::vector<std::string> ours;
        for (const TContourSegment& s : Walk(*cases[k].contour)) {
            ours.push_back(CsTestFormat(s));
        }
        const std::vector<std::string> theirs = CsTestSplit(expected[k]);
        // An open contour has a fixed start, so there the order must match as well.
        if (cases[k].contour->Closed()) {
            EXPECT_TRUE(CsTestCyclicEqual(ours, theirs)) << expected[k];
        } else {
            EXPECT_EQ(ours, theirs);
        }
    }
}

// ---------------------------------------------------------------------------------------------------
// The segment record

TEST(ContourSegmentsTest, PointAccessorsFollowTheType) {
    const std::vector<TCoordinatePoint> four = {P(1, 2), P(3, 4), P(5, 6), P(7, 8)};
    struct TRow {
        ST type;
        int used;   // points the type uses
        int last;   // 1-based index of LastPoint, 0 for (0, 0)
        int before; // 1-based index of PointBeforeLast
    };
    const TRow rows[] = {{ST::stUndefined, 0, 0, 0},
                         {ST::stPoint, 1, 1, 1},
                         {ST::stLine, 2, 2, 1},
                         {ST::stQuadratic, 3, 3, 2},
                         {ST::stCubic, 4, 4, 3}};
    for (const TRow& r : rows) {
        SCOPED_TRACE(static_cast<int>(r.type));
        // All four slots are filled whatever the type is. The accessors must hide those the type
        // does not use: GetPoint3 of a line returns (0, 0), not (5, 6).
        const TContourSegment s = Seg(r.type, four);
        const TCoordinatePoint got[] = {s.GetPoint1(), s.GetPoint2(), s.GetPoint3(), s.GetPoint4()};
        for (int k = 0; k < 4; ++k) {
            ExpectPoint(got[k], k < r.used ? four[k] : P(0, 0), "GetPoint" + std::to_string(k + 1));
        }
        ExpectPoint(s.LastPoint(), r.last ? four[r.last - 1] : P(0, 0), "LastPoint");
        // A point segment has nothing before its end, so its only point is returned for both ends.
        ExpectPoint(s.PointBeforeLast(), r.before ? four[r.before - 1] : P(0, 0), "PointBeforeLast");
    }
}

TEST(ContourSegmentsTest, AnglesAtTheEnds) {
    // Angles are bearings in degrees, with 0 up and growing clockwise. The end looks along the
    // direction of travel, the start looks backwards out of the segment, so an upward line gives 0
    // at its end and 180 at its start. The sign of 180 is left open, hence the absolute value.
    const TContourSegment line = Seg(ST::stLine, {P(0, 0), P(0, 10)});
    EXPECT_DOUBLE_EQ(line.AngleAtEnd(), 0);
    EXPECT_DOUBLE_EQ(std::abs(line.AngleAtStart()), 180);
    // An undefined segment answers 0 even though its slots hold two different points.
    EXPECT_DOUBLE_EQ(Seg(ST::stUndefined, {P(3, 3), P(9, 1)}).AngleAtStart(), 0);

    // A handle lying on its on-curve point still gives the tangent of the drawn curve.
    const TContourSegment q = Seg(ST::stQuadratic, {P(0, 0), P(0, 0), P(100, 100)});
    EXPECT_NEAR(q.AngleAtStart(), -135, 1e-6);
    EXPECT_NEAR(q.AngleAtEnd(), 45, 1e-6);
    // The second handle lies on the end point, so the curve arrives along the direction from (0,
    // 50) to (100, 0), a bearing of about 116.6. The checks ask just for the right quarter and so
    // leave room for an approximation.
    const TContourSegment c = Seg(ST::stCubic, {P(0, 0), P(0, 50), P(100, 0), P(100, 0)});
    EXPECT_NEAR(std::abs(c.AngleAtStart()), 180, 0.1);
    EXPECT_GT(c.AngleAtEnd(), 90); // arrives heading right and down
    EXPECT_LT(c.AngleAtEnd(), 180);
}

TEST(ContourSegmentsTest, EndPointTestsUseAStrictMargin) {
    const TContourSegment s = Seg(ST::stQuadratic, {P(0, 0), P(5, 9), P(10, 0)});
    // The margin of 0.001 applies to each coordinate by itself: this point is about 0.00127 away
    // from the start and still counts. Exactly 0.001 in one coordinate, as in the next check, does
    // not.
    EXPECT_TRUE(s.PointIsFirst(P(0.0009, -0.0009)));
    EXPECT_FALSE(s.PointIsFirst(P(0.001, 0)));
    EXPECT_TRUE(s.PointIsLast(P(10, 0.0005)));
    EXPECT_FALSE(s.PointIsLast(P(5, 9)));
    EXPECT_TRUE(s.PointIsFirstOrLast(P(10, 0)));
    EXPECT_FALSE(s.PointIsFirstOrLast(P(5, 0)));
}

TEST(ContourSegmentsTest, CurveRecordsCheckTheType) {
    const TContourSegment q = Seg(ST::stQuadratic, {P(0, 0), P(5, 9), P(10, 0)});
    EXPECT_EQ(q.ToBezierRecQuadratic(), (TBezierQuadratic{P(0, 0), P(5, 9), P(10, 0)}));
    const TContourSegment c = Seg(ST::stCubic, {P(0, 0), P(1, 9), P(9, 9), P(10, 0)});
    EXPECT_EQ(c.ToBezierRecCubic(), (TBezierCubic{P(0, 0), P(1, 9), P(9, 9), P(10, 0)}));
    // ToLine takes the first two points whatever the type is. For a cubic that is the start and
    // its first handle, not the chord.
    EXPECT_EQ(c.ToLine(), LineDouble(0, 0, 1, 9));
    // The second point is read as the type allows: a point segment has none, so (0, 0) is used and
    // the (8, 8) in the slot is ignored.
    EXPECT_EQ(Seg(ST::stPoint, {P(4, 4), P(8, 8)}).ToLine(), LineDouble(4, 4, 0, 0));
    for (const TContourSegment& wrong : {c, Seg(ST::stLine, {P(0, 0), P(1, 1)})}) {
        try {
            (void)wrong.ToBezierRecQuadratic();
            // Reached if the conversion returns normally; without it a missing exception would
            // pass unnoticed.
            ADD_FAILURE() << "no exception";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), u"Wrong bezier curver type");
        }
    }
    EXPECT_THROW((void)q.ToBezierRecCubic(), Exception);
}

TEST(ContourSegmentsTest, SameLocation) {
    // A gap of 5e-8 still counts as the same place, so the comparison has a tolerance.
    EXPECT_TRUE(Seg(ST::stLine, {P(1, 1), P(1, 1 + 5e-8)}).SameLocation());
    EXPECT_FALSE(Seg(ST::stLine, {P(1, 1), P(1, 2)}).SameLocation());
    EXPECT_TRUE(Seg(ST::stQuadratic, {P(1, 1), P(1, 1), P(1, 1)}).SameLocation());
    EXPECT_FALSE(Seg(ST::stQuadratic, {P(1, 1), P(1, 1), P(2, 1)}).SameLocation());
    EXPECT_TRUE(Seg(ST::stCubic, {P(3, 3), P(3, 3), P(3, 3), P(3, 3)}).SameLocation());
    EXPECT_FALSE(Seg(ST::stCubic, {P(3, 3), P(3, 3), P(3, 3), P(3, 4)}).SameLocation());
    // With fewer than two points there is nothing to compare, and the answer is false. A false
    // result therefore does not prove that a segment has any extent.
    EXPECT_FALSE(Seg(ST::stPoint, {P(3, 3)}).SameLocation());
    EXPECT_FALSE(Seg(ST::stUndefined, {}).SameLocation());
}

TEST(ContourSegmentsTest, RoundingKeepsImpliedPointsUnlessAsked) {
    TContourSegment s = Seg(ST::stQuadratic, {P(0.5, 1.5), P(2.4, 2.6), P(3.5, 4.5)});
    s.FlagsLast = kVirtual;
    // The copy must be taken before s is rounded, so that both methods start from the same
    // fractions.
    TContourSegment all = s;
    s.RoundAll();
    // 0.5 goes to 0 and 1.5 to 2. The implied end stays at (3.5, 4.5) because it has no stored
    // point of its own, while the other method also rounds it, to (4, 4).
    ExpectPoint(s.fPoint1, P(0, 2)); // ties to even
    ExpectPoint(s.fPoint2, P(2, 3));
    ExpectPoint(s.fPoint3, P(3.5, 4.5));
    all.RoundAllIncludingVirtual();
    ExpectPoint(all.fPoint3, P(4, 4));

    TContourSegment first = Seg(ST::stQuadratic, {P(0.5, 1.5), P(2.4, 2.6), P(3.5, 4.5)});
    first.FlagsFirst = kVirtual;
    first.RoundAll();
    ExpectPoint(first.fPoint1, P(0.5, 1.5));
    ExpectPoint(first.fPoint3, P(4, 4));

    TContourSegment line = Seg(ST::stLine, {P(0.6, 0.4), P(1.5, 2.5), P(9.9, 9.9)});
    line.FlagsFirst = kVirtual; // only quadratics have implied points
    line.RoundAll();
    ExpectPoint(line.fPoint1, P(1, 0));
    ExpectPoint(line.fPoint2, P(2, 2));
    // The third slot is not part of a line, so rounding leaves its value alone.
    ExpectPoint(line.fPoint3, P(9.9, 9.9));
}

TEST(ContourSegmentsTest, PullMovesHandlesHalfwayToTheChordMiddle) {
    TContourSegment q = Seg(ST::stQuadratic, {P(0, 0), P(50, 100), P(100, 0)});
    q.Pull();
    // The chord from (0, 0) to (100, 0) has its middle at (50, 0), and halfway to it from (50,
    // 100) is (50, 50). In the cubic below each handle moves by itself: (0, 100) goes to (25, 50)
    // and (100, 100) to (75, 50).
    ExpectPoint(q.fPoint2, P(50, 50));
    TContourSegment c = Seg(ST::stCubic, {P(0, 0), P(0, 100), P(100, 100), P(100, 0)});
    c.Pull();
    ExpectPoint(c.fPoint2, P(25, 50));
    ExpectPoint(c.fPoint3, P(75, 50));
    ExpectPoint(c.fPoint4, P(100, 0));
    TContourSegment l = Seg(ST::stLine, {P(0, 0), P(10, 10)});
    l.Pull();
    // A line has no handles, so its second slot is an end point and must not move.
    ExpectPoint(l.fPoint2, P(10, 10));
}

TEST(ContourSegmentsTest, IndexHelpersAndNeighbours) {
    // Line 0-1, quadratic 1-2-3, line 3-4, line 4-0.
    auto c = Quad({{0, 0, true}, {10, 0, true}, {15, 5, false}, {10, 10, true}, {0, 10, true}});
    const TContourSegment quad = GetSegmentAt(*c, 1);
    ASSERT_EQ(quad.SegmentType, ST::stQuadratic);
    EXPECT_EQ(quad.OffsetFromFirstIndex(2), 3);
    // The offset is added to FirstIndex and reduced by the count of 5: 1 + 6 = 7 gives 2. For the
    // next check 1 - 3 = -2 stays -2, so a caller stepping backwards must not use the result as an
    // index directly.
    EXPECT_EQ(quad.OffsetFromFirstIndex(6), 2);
    EXPECT_EQ(quad.OffsetFromFirstIndex(-3), -2); // the remainder keeps the dividend's sign
    EXPECT_FALSE(quad.IsLastIndex(0));
    // 12345 is no index of this contour, yet the closing line from 4 to 0 answers true: the result
    // comes from the segment, not from the argument.
    EXPECT_TRUE(GetSegmentAt(*c, 4).IsLastIndex(12345));

    // From the quadratic, the next start (index 2) is off-curve after on-curve: undefined, so index 3.
    EXPECT_EQ(quad.GetNextSegment().FirstIndex, 3);
    EXPECT_EQ(quad.GetPrevSegment().FirstIndex, 0);
    EXPECT_EQ(GetSegmentAt(*c, 3).GetPrevSegment().FirstIndex, 1); // skips the undefined step at 2
    // Going back from the first segment wraps to the closing one.
    EXPECT_EQ(GetSegmentAt(*c, 0).GetPrevSegment().FirstIndex, 4);

    auto cubic = Cubic({{0, 0, true}, {0, 10, false}, {10, 10, false}, {10, 0, true}, {5, -5, true}});
    const TContourSegment cs = GetSegmentAt(*cubic, 0);
    ASSERT_EQ(cs.SegmentType, ST::stCubic);
    EXPECT_EQ(cs.GetNextSegment().FirstIndex, 3);
    // Back from the line at 3: 2 and 1 are off-curve starts, so the walk back reaches the cubic at 0.
    EXPECT_EQ(GetSegmentAt(*cubic, 3).GetPrevSegment().FirstIndex, 0);
}

// ---------------------------------------------------------------------------------------------------
// Visitors and records

TEST(ContourSegmentsTest, DirectionVisitorSumsTurns) {
    TContourIterationContourDirection d;
    d.Init();
    // The first bearing just sets the starting direction, and each later one adds the turn since
    // the one before. From 180 to -90 the difference is -270, which folds to 90, so four equal
    // turns make 360.
    for (double a : {0.0, 90.0, 180.0, -90.0, 0.0}) {
        d.AddAngle(a);
    }
    EXPECT_DOUBLE_EQ(d.ContourAngle, 360);

    TContourIterationContourDirection r;
    r.Init();
    r.AddAngle(0);
    r.AddAngle(179.96); // almost a reversal: counts as nothing
    EXPECT_DOUBLE_EQ(r.ContourAngle, 0);
    // The ignored turn still moved the remembered bearing to 179.96. From there the difference is
    // -180.06, which folds to 179.94; had 0 been kept, the sum would have changed by just -0.1.
    r.AddAngle(-0.1); // a turn of 179.94 once folded: counts
    EXPECT_NEAR(r.ContourAngle, 179.94, 1e-9);

    // Init keeps the sum; LastAngle ends the walk after one more bearing.
    r.Init();
    // Init forgot the previous bearing, so 10 is a new starting direction and adds nothing.
    r.AddAngle(10);
    r.LastAngle = true;
    // Adds the turn of 10, bringing the sum to 189.94, and then sets Done. The 90 that follows is
    // ignored.
    r.AddAngle(20);
    EXPECT_TRUE(r.Done);
    r.AddAngle(90);
    EXPECT_NEAR(r.ContourAngle, 189.94, 1e-9);
    // Adds its argument straight to the sum: it is not folded into half a turn, and it works
    // although Done is set.
    r.AddAngleComplete(-200);
    EXPECT_NEAR(r.ContourAngle, -10.06, 1e-9);
}

TEST(ContourSegmentsTest, ProcessMatchTellsCrossingFromTouching) {
    TCoordinateList crossings;
    TCoordinateList touchings;
    TContourIterationIntersecting v;
    // The visitor borrows both lists, so they have to outlive its use.
    v.TheIntersectingPoints = &crossings;
    v.TouchingPoints = &touchings;
    // Both results are set to true first, because a fresh visitor could not show that Init clears
    // them.
    v.Intersecting = true;
    v.SimilarCurve = true;
    v.Init();
    EXPECT_FALSE(v.Intersecting);
    EXPECT_FALSE(v.SimilarCurve);

    // Two lines crossing in their middles.
    auto a = Quad({{0, 0, true}, {10, 10, true}, {20, 0, true}});
    auto b = Quad({{0, 10, true}, {10, 0, true}, {-5, -5, true}});
    v.ProcessMatch(P(5, 5), GetSegmentAt(*a, 0), GetSegmentAt(*b, 0));
    v.ProcessMatch(P(5, 5), GetSegmentAt(*a, 0), GetSegmentAt(*b, 0));
    EXPECT_TRUE(v.Intersecting);
    EXPECT_EQ(crossings.Count(), 1); // an identical point is not added twice
    EXPECT_EQ(touchings.Count(), 0);

    // Two squares sharing the corner (10, 10), the second staying on its side.
    v.Init();
    auto s1 = Quad({{0, 0, true}, {10, 0, true}, {10, 10, true}, {0, 10, true}});
    auto s2 = Quad({{10, 10, true}, {20, 10, true}, {20, 20, true}, {10, 20, true}});
    // Both segments start at the shared corner, so the match alone cannot tell a crossing from a
    // touch. One square lies below and left of the corner, the other above and right, and the
    // contours do not pass through each other.
    v.ProcessMatch(P(10, 10), GetSegmentAt(*s1, 2), GetSegmentAt(*s2, 0));
    EXPECT_FALSE(v.Intersecting);
    EXPECT_EQ(touchings.Count(), 1);
    EXPECT_EQ(crossings.Count(), 1);

    // The same corner reached as the end of the incoming segment.
    v.ProcessMatch(P(10, 10), GetSegmentAt(*s1, 1), GetSegmentAt(*s2, 3));
    EXPECT_FALSE(v.Intersecting);

    // A curve crossed inside itself: no area, so a crossing.
    auto q = Quad({{0, 0, true}, {10, 20, false}, {20, 0, true}});
    v.ProcessMatch(P(10, 10), GetSegmentAt(*q, 0), GetSegmentAt(*b, 0));
    EXPECT_TRUE(v.Intersecting);
    EXPECT_EQ(crossings.Count(), 2);

    // Without lists only the flag changes.
    TContourIterationIntersecting bare;
    bare.Init();
    bare.ProcessMatch(P(5, 5), GetSegmentAt(*a, 0), GetSegmentAt(*b, 0));
    EXPECT_TRUE(bare.Intersecting);
}

TEST(ContourSegmentsTest, VisitorsStartEmptyAndCollectOnce) {
    TPointSelection selection;
    TContourIterationCheckRedundantPointsCubic r;
    EXPECT_FALSE(r.ValidCheckLine);
    r.ContourIndex = 3;
    // Called before a list is attached: the call is counted but its point is not stored, and
    // nothing is added later.
    r.SetSuspiciousPoint(7);
    r.SuspiciousPoints = &selection;
    r.SetSuspiciousPoint(7);
    r.SetSuspiciousPoint(7);
    r.SetSuspiciousPoint(2);
    // The count is of calls, the list of distinct points: four calls leave just 7 and 2, each
    // stored with the contour index set above. The two numbers must not be used for one another.
    EXPECT_EQ(r.SuspiciousPointCount, 4);
    ASSERT_EQ(selection.Count(), 2);
    EXPECT_EQ(selection.Items(0), (TPointSelectionItem{3, 7}));

    TCoordinateList extremes;
    // The visitor makes its own empty contour of the given kind; the caller supplies just the list
    // of extremes.
    TContourIterationExtremes e(TBezierCurve::bcCubicCFF);
    ASSERT_NE(e.Contour, nullptr);
    EXPECT_EQ(e.Contour->BezierCurve(), TBezierCurve::bcCubicCFF);
    EXPECT_EQ(e.Contour->Count(), 0);
    e.AddToExtremeList(P(1, 1));
    e.ExtremePoints = &extremes;
    e.AddToExtremeList(P(1, 1));
    e.AddToExtremeList(P(1, 1));
    EXPECT_EQ(e.ExtremesCount, 3);
    EXPECT_EQ(extremes.Count(), 1);
    // PerformMethod is off at first, so this adds nothing. Whoever wants the contour filled has to
    // switch it on before the walk.
    e.PerformAddToContour(P(2, 2), true);
    EXPECT_EQ(e.Contour->Count(), 0);
    e.PerformMethod = true;
    e.PerformAddToContour(P(2, 2), false);
    ASSERT_EQ(e.Contour->Count(), 1);
    EXPECT_FALSE(e.Contour->Items(0)->OnCurve);
    EXPECT_TRUE(e.Contour->Items(0)->Flags.IsEmpty());

    TContourIterationCompatConvertApply apply(TBezierCurve::bcQuadraticTTF);
    EXPECT_EQ(apply.Contour->BezierCurve(), TBezierCurve::bcQuadraticTTF);
    EXPECT_EQ(apply.MaxSegments, nullptr);
    EXPECT_EQ(apply.Tolerance, 0);

    TContourIterationPointOnOutline o;
    EXPECT_FALSE(o.Found);
    EXPECT_FALSE(o.Process);

    TSkewRecord skew;
    skew.PerformPoint = P(10, 20);
    skew.AngleX = 0.3;
    TContourIterationBoundingSkewed b(skew);
    // Compared with the record's own Matrix(), so this checks that the constructor takes the
    // matrix over, not how the skew is computed.
    EXPECT_EQ(b.fMatrix, skew.Matrix());
    EXPECT_EQ(b.SegmentCount, 0);
}

TEST(ContourSegmentsTest, RecordInitialisers) {
    // The fields are changed first so that the reset shows. Note that Init sets both flags to
    // true: a pair counts as valid and running the same way until something says otherwise.
    TComparedContours c;
    c.StartIndex = 5;
    c.Score = 2.5;
    c.Init();
    EXPECT_TRUE(c.Valid);
    EXPECT_TRUE(c.SameDirection);
    EXPECT_EQ(c.StartIndex, 0);
    EXPECT_EQ(c.Score, 0);

    TInflectionItem i;
    i.Found = true;
    i.Index = 4;
    i.T = 0.25;
    // This Init clears Found and nothing else. Index and T keep the old item's values, so a reader
    // must check Found before using them.
    i.Init();
    EXPECT_FALSE(i.Found);
    EXPECT_EQ(i.Index, 4);
    EXPECT_EQ(i.T, 0.25);
}

} // namespace
} // namespace QM_UNITY_ID
