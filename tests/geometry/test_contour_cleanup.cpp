/*
 * Checks the clean-up operations on single contours: inserting points at curve extremes, finding
 * and removing redundant points, repairing duplicate knots and reporting places an outline passes
 * twice. Most tests build a small contour from a point list, run one operation that edits it in
 * place or fills a selection, and compare the points or indices left. Two extreme tests instead
 * write contours as lines of numbers for a fontTools script and match its answers by position, so
 * the order of the lines matters. Expected point lists fix the start point and order as well as
 * the shape.
 */
#include "geometry/contour_cleanup.h"

#include "geometry/coordinate_list.h"
#include "geometry/outline_contours.h"
#include "outline/layer_selection.h"
#include "rtl/exceptions.h"
#include "support/python_oracle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace qm;

namespace QM_UNITY_ID {
namespace {

// Has no equality operator on purpose of use: coordinates here come out of curve splitting, so
// they are compared through ExpectPoints with a tolerance.
struct Pt {
    double X;
    double Y;
    bool On;
};

// The closed flag is set before the points are added and defaults to closed; the open contour test
// is the one that passes false.
std::unique_ptr<TContour> MakeContour(TBezierCurve aKind, const std::vector<Pt>& aPoints,
                                      bool aClosed = true) {
    auto c = std::make_unique<TContour>(aKind);
    c->SetClosed(aClosed);
    for (const Pt& p : aPoints) {
        c->AddNewPointDouble(p.X, p.Y, p.On);
    }
    return c;
}

std::unique_ptr<TContour> Quad(const std::vector<Pt>& aPoints) {
    return MakeContour(TBezierCurve::bcQuadraticTTF, aPoints);
}
std::unique_ptr<TContour> Cubic(const std::vector<Pt>& aPoints) {
    return MakeContour(TBezierCurve::bcCubicCFF, aPoints);
}

std::vector<Pt> PointsOf(const TContour& c) {
    std::vector<Pt> out;
    for (int32_t i = 0; i < c.Count(); ++i) {
        out.push_back({c.Items(i)->Coordinate.X, c.Items(i)->Coordinate.Y, c.Items(i)->OnCurve});
    }
    return out;
}

// Compares index by index, so a rotated contour fails. The count is asserted first because the
// loop indexes the expected list by the contour's count; a mismatch leaves this helper only, and
// the calling test goes on.
void ExpectPoints(const TContour& c, const std::vector<Pt>& expected, double tolerance = 1e-9) {
    ASSERT_EQ(c.Count(), static_cast<int32_t>(expected.size()));
    for (int32_t i = 0; i < c.Count(); ++i) {
        EXPECT_NEAR(c.Items(i)->Coordinate.X, expected[i].X, tolerance) << "point " << i;
        EXPECT_NEAR(c.Items(i)->Coordinate.Y, expected[i].Y, tolerance) << "point " << i;
        EXPECT_EQ(c.Items(i)->OnCurve, expected[i].On) << "point " << i;
    }
}

// Sorted, so a test does not depend on the order in which points were found. The element index is
// dropped here and has to be checked separately where it matters.
std::vector<int32_t> Indexes(const TPointSelection& s) {
    std::vector<int32_t> out;
    for (int32_t i = 0; i < s.Count(); ++i) {
        out.push_back(s.Items(i).PointIndex);
    }
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// Extreme points

// Every curve of a closed contour (the curve, then the line back to its start) is cut at its extremes.
// fontTools judges the cut: its own split at the turning parameters must give the same pieces, and the
// control box of the result must equal the drawn bounds of the original->
TEST(ContourCleanup, ExtremeInsertionMatchesFontToolsSplits) {
    // For each curve the script writes four bounds, the number of turning parameters and then x,
    // y, flag for each point of the split curve. A quadratic turns at t = (a - b) / (a - 2b + c):
    // the y values 0, 100, 0 give -100 / -200 = 0.5. Parameters at the ends are filtered out,
    // since a point already exists there.
    static const char* kScript = R"(
import sys
from fontTools.misc.bezierTools import splitQuadraticAtT, splitCubicAtT, solveQuadratic
from fontTools.pens.boundsPen import BoundsPen
def turns(vals):
    ts = set()
    if len(vals) == 3:
        a, b, c = vals
        d = a - 2 * b + c
        if d != 0:
            ts.add((a - b) / d)
    else:
        p0, p1, p2, p3 = vals
        # derivative / 3 = A t^2 + B t + C
        A = -p0 + 3 * p1 - 3 * p2 + p3
        B = 2 * (p0 - 2 * p1 + p2)
        C = p1 - p0
        ts.update(solveQuadratic(A, B, C))
    return {t for t in ts if 1e-9 < t < 1 - 1e-9}
with open(sys.argv[1]) as f, open(sys.argv[2], 'w') as out:
    for line in f:
        parts = line.split()
        v = [float(x) for x in parts[1:]]
        pts = list(zip(v[0::2], v[1::2]))
        ts = sorted(turns([p[0] for p in pts]) | turns([p[1] for p in pts]))
        pieces = (splitQuadraticAtT if len(pts) == 3 else splitCubicAtT)(*pts, *ts)
        seq = []
        for piece in pieces:
            seq.append((piece[0], 1))
            seq.extend((p, 0) for p in piece[1:-1])
        seq.append((pts[-1], 1))
        pen = BoundsPen(None)
        pen.moveTo(pts[0])
        (pen.qCurveTo if len(pts) == 3 else pen.curveTo)(*pts[1:])
        pen.closePath()
        out.write(' '.join(repr(float(x)) for x in pen.bounds) + ' ' + repr(len(ts)) + ' ' +
                  ' '.join('%r %r %d' % (p[0], p[1], on) for p, on in seq) + '\n')
)";
    // Six numbers make a quadratic curve, eight a cubic one. In the fourth, the x values 0, 0,
    // 100, 100 turn only at the ends, so y alone causes a cut, at (50, 75). The last one swings
    // both ways in y and is cut twice.
    const std::vector<std::vector<double>> curves = {
        {0, 0, 50, 100, 100, 0},
        {0, 0, 200, 50, 0, 100},
        {10, 20, -80, 150, 300, 90},
        {0, 0, 0, 100, 100, 100, 100, 0},
        {0, 0, 150, 80, -50, 120, 100, 10},
        {-20, 40, 300, -100, -200, -60, 120, 200},
        {0, 0, 100, 100, 200, -100, 300, 0},
    };
    std::vector<std::string> lines;
    for (const auto& v : curves) {
        lines.push_back(qm::testing::OracleLine(v.size() == 6 ? "q" : "c", v));
    }
    const std::vector<std::string> out = qm::testing::RunPythonOracle(kScript, lines);
    ASSERT_EQ(out.size(), curves.size());
    for (size_t i = 0; i < curves.size(); ++i) {
        const std::vector<double>& v = curves[i];
        const bool quadratic = v.size() == 6;
        std::vector<Pt> input;
        for (size_t k = 0; k < v.size(); k += 2) {
            // Only the first and last point are on-curve. As the contour is closed, a straight
            // line leads from the last back to the first; it adds no extreme of its own.
            const bool end = k == 0 || k + 2 == v.size();
            input.push_back({v[k], v[k + 1], end});
        }
        auto contour = quadratic ? Quad(input) : Cubic(input);
        TCoordinateList extremes;
        // The fourth argument is on, so extremes count wherever they lie and the empty box holds
        // none of them back. Each curve in the table turns at least once, so a false result ends
        // the test.
        ASSERT_TRUE(InsertOnCurveExtremePoints(*contour, true, &extremes, true, false, TDoubleRect{}))
            << lines[i];

        const std::vector<double> expected = qm::testing::OracleNumbers(out[i]);
        // Bounds and count fill the first five places and are read without further checks, so a
        // shorter answer has to stop the test here.
        ASSERT_GE(expected.size(), 5u);
        EXPECT_EQ(extremes.Count(), static_cast<int32_t>(expected[4])) << lines[i];
        std::vector<Pt> sequence;
        // The point triples begin after those five numbers. The shared end of two pieces is
        // written once, matching a contour that holds each cut point once.
        for (size_t k = 5; k + 2 < expected.size(); k += 3) {
            sequence.push_back({expected[k], expected[k + 1], expected[k + 2] != 0});
        }
        SCOPED_TRACE(lines[i]);
        // Both sides compute the turning parameters on their own, so the split points agree only
        // up to rounding error.
        ExpectPoints(*contour, sequence, 1e-6);

        // With every extreme on-curve, the control points span exactly the drawn bounds.
        double left = 1e300, top = 1e300, right = -1e300, bottom = -1e300;
        // Here top is the smallest y and bottom the largest, which matches the order of fontTools'
        // bounds: least x, least y, greatest x, greatest y.
        for (const Pt& p : PointsOf(*contour)) {
            left = std::min(left, p.X);
            top = std::min(top, p.Y);
            right = std::max(right, p.X);
            bottom = std::max(bottom, p.Y);
        }
        EXPECT_NEAR(left, expected[0], 0.01);
        EXPECT_NEAR(top, expected[1], 0.01);
        EXPECT_NEAR(right, expected[2], 0.01);
        EXPECT_NEAR(bottom, expected[3], 0.01);
    }
}

// Whole quadratic contours with implied on-curve points: fontTools draws the contour before and after,
// and the drawn bounds must stay while the control points come to span them.
TEST(ContourCleanup, ExtremeInsertionKeepsTrueTypeOutlinesForFontTools) {
    // The first word of a line picks the measure: "ctl" gives the box around all control points,
    // anything else the box of the drawn curve. An on-curve point ends a line or a curve depending
    // on the point before it, and for the first point that is the last one of the list.
    static const char* kScript = R"(
import sys
from fontTools.pens.boundsPen import BoundsPen, ControlBoundsPen
from fontTools.pens.pointPen import PointToSegmentPen
def draw(pen, v):
    pts = [(v[k], v[k + 1], v[k + 2]) for k in range(0, len(v), 3)]
    pp = PointToSegmentPen(pen)
    pp.beginPath()
    for i, (x, y, on) in enumerate(pts):
        prev_on = pts[i - 1][2]
        pp.addPoint((x, y), ('line' if prev_on else 'qcurve') if on else None)
    pp.endPath()
with open(sys.argv[1]) as f, open(sys.argv[2], 'w') as out:
    for line in f:
        parts = line.split()
        v = [float(x) for x in parts[1:]]
        pen = ControlBoundsPen(None) if parts[0] == 'ctl' else BoundsPen(None)
        draw(pen, v)
        out.write(' '.join(repr(float(x)) for x in pen.bounds) + '\n')
)";
    // The first contour has no on-curve point at all, the second ends on a control so that its
    // last curve wraps to the start, and the third runs through three controls in a row.
    const std::vector<std::vector<Pt>> contours = {
        {{0, 100, false}, {100, 0, false}, {0, -100, false}, {-100, 0, false}},
        {{0, 0, true}, {-40, 120, false}, {160, 200, false}, {220, 40, true}, {300, -60, false}},
        {{10, 10, true}, {300, 15, false}, {280, 300, false}, {-50, 250, false}, {40, 120, true}},
    };
    // Reads the contour as it is at the moment of the call. The first line must therefore be taken
    // before the insertion, which changes the contour in place.
    auto line = [](const char* kind, const TContour& c) {
        std::vector<double> v;
        for (const Pt& p : PointsOf(c)) {
            v.insert(v.end(), {p.X, p.Y, p.On ? 1.0 : 0.0});
        }
        return qm::testing::OracleLine(kind, v);
    };
    std::vector<std::string> lines;
    for (const auto& points : contours) {
        auto contour = Quad(points);
        lines.push_back(line("drawn", *contour));
        // The list of found extremes is optional; with null the points are still inserted.
        ASSERT_TRUE(InsertOnCurveExtremePoints(*contour, true, nullptr, true, false, TDoubleRect{}));
        lines.push_back(line("drawn", *contour));
        lines.push_back(line("ctl", *contour));
    }
    const std::vector<std::string> out = qm::testing::RunPythonOracle(kScript, lines);
    ASSERT_EQ(out.size(), lines.size());
    // Each contour has produced three lines in a row: drawn before, drawn after and control box
    // after, hence the step of 3.
    for (size_t i = 0; i < out.size(); i += 3) {
        const std::vector<double> before = qm::testing::OracleNumbers(out[i]);
        const std::vector<double> after = qm::testing::OracleNumbers(out[i + 1]);
        const std::vector<double> controls = qm::testing::OracleNumbers(out[i + 2]);
        ASSERT_EQ(before.size(), 4u);
        ASSERT_EQ(after.size(), 4u);
        ASSERT_EQ(controls.size(), 4u);
        for (size_t k = 0; k < 4; ++k) {
            EXPECT_NEAR(after[k], before[k], 0.01) << lines[i];
            // The diamond's top control at y 100 pulls its curve up to 75 only, so before the
            // insertion the control box is too large. After the cut at (0, 75) the new controls
            // lie at y 75 as well, and the two boxes agree.
            EXPECT_NEAR(controls[k], before[k], 0.01) << lines[i];
        }
    }
}

// With Local off only extremes outside the glyph's visual box count; inside it nothing changes,
// whatever PerformMethod says.
TEST(ContourCleanup, ExtremesInsideTheVisualBoxAreLeftAlone) {
    const std::vector<Pt> arch = {{0, 0, true}, {50, 100, false}, {100, 0, true}};
    struct Case {
        TDoubleRect Box;
        bool Perform;
        bool Expected;
    };
    // The arch's top (50, 50) lies outside a box that stops at y 40.
    const Case cases[] = {{{0, 0, 100, 60}, true, false},
                          {{0, 0, 100, 60}, false, false},
                          {{0, 0, 100, 40}, false, true},
                          {{0, 0, 100, 40}, true, true}};
    for (const Case& c : cases) {
        auto contour = Quad(arch);
        TCoordinateList found;
        // The result tells whether an extreme counts, not whether the contour was changed: the
        // third case returns true although nothing may be inserted.
        EXPECT_EQ(InsertOnCurveExtremePoints(*contour, c.Perform, &found, false, false, c.Box), c.Expected);
        if (c.Expected && c.Perform) {
            // The curve is cut in its middle. Halving the control's two legs gives (25, 50) and
            // (75, 50), with the new on-curve point (50, 50) between them.
            ExpectPoints(*contour,
                         {{0, 0, true}, {25, 50, false}, {50, 50, true}, {75, 50, false}, {100, 0, true}});
        } else {
            ExpectPoints(*contour, arch);
        }
        // The extreme is listed even when it is not inserted, so a caller can ask for the places
        // alone and leave the outline as it is.
        EXPECT_EQ(found.Count(), c.Expected ? 1 : 0);
    }
}

// An implied midpoint at the top of two curves is an extreme in y: it becomes a real on-curve point,
// and the drawing stays.
TEST(ContourCleanup, ImpliedMidpointAtAnExtremeBecomesReal) {
    // Neither curve turns inside: the y values 0, 100, 100 of the first give t = 1, which is the
    // joint with the second. The extreme exists only as the implied point (50, 100), so looking at
    // the inner parameters of each curve would miss it.
    auto contour = Quad({{0, 0, true}, {0, 100, false}, {100, 100, false}, {100, 0, true}});
    TCoordinateList found;
    EXPECT_TRUE(InsertOnCurveExtremePoints(*contour, true, &found, true, false, TDoubleRect{}));
    ExpectPoints(*contour,
                 {{0, 0, true}, {0, 100, false}, {50, 100, true}, {100, 100, false}, {100, 0, true}});
    // Two curves meet at this place, yet it is reported once.
    ASSERT_EQ(found.Count(), 1);
    EXPECT_EQ(found.Items(0), (TCoordinatePoint{50, 100}));
}

// A curve closing on an implied midpoint that the first curve starts from: the cut curves end and start
// there once, and the contour gets no second copy of it.
TEST(ContourCleanup, ExtremeCutsAroundImpliedMidpointsKeepOnePointThere) {
    // Four controls in a diamond: every on-curve point is implied, and each curve turns at its middle.
    auto contour = Quad({{0, 100, false}, {100, 0, false}, {0, -100, false}, {-100, 0, false}});
    EXPECT_TRUE(InsertOnCurveExtremePoints(*contour, true, nullptr, true, false, TDoubleRect{}));
    for (int32_t i = 0; i < contour->Count(); ++i) {
        const TTrueTypePoint* a = contour->Items(i);
        // On the last round the index is one past the end, so the last point is compared with the
        // first. The closing joint is where a second copy of the start would show up.
        const TTrueTypePoint* b = contour->RealPoint(i + 1);
        // Only two on-curve neighbours at one place are a failure. Controls may lie anywhere,
        // including on a neighbour.
        EXPECT_FALSE(a->OnCurve && b->OnCurve && TCoordinatePoint::IsEqual(a->Coordinate, b->Coordinate))
            << "point " << i;
    }
    // Per curve: its start made real, a control, the extreme, a control.
    EXPECT_EQ(contour->Count(), 16);
}

TEST(ContourCleanup, OpenContourKeepsItsLastPoint) {
    // The final false makes the contour open, so no line leads back to the start and (100, 0) has
    // to remain as the end of the drawn curve.
    auto contour =
        MakeContour(TBezierCurve::bcQuadraticTTF, {{0, 0, true}, {50, 100, false}, {100, 0, true}}, false);
    EXPECT_TRUE(InsertOnCurveExtremePoints(*contour, true, nullptr, true, false, TDoubleRect{}));
    EXPECT_FALSE(contour->Closed());
    ExpectPoints(*contour, {{0, 0, true}, {25, 50, false}, {50, 50, true}, {75, 50, false}, {100, 0, true}});
}

// The check that lets a caller skip the insertion: true exactly where the insertion finds nothing, for
// every pattern of points the segment reader knows, wrapping ones included.
TEST(ContourCleanup, NoCurveExtremesToInsertAgreesWithTheInsertion) {
    // Expected holds the answer of the check, true for "nothing to insert". The insertion itself
    // answers the other way round, which is why it is compared with the negated value below.
    struct Case {
        const char* Name;
        TBezierCurve Kind;
        std::vector<Pt> Points;
        bool Expected;
    };
    // The quarter arcs run level or upright where they meet, so their turns fall on existing
    // points. The arch has y values 0, 100, 100, 0 and turns at its middle. Two entries have a
    // curve that runs past the end of the list back to point 0, and one has a lone control that
    // makes no cubic piece.
    const Case cases[] = {
        {"cubic square of lines",
         TBezierCurve::bcCubicCFF,
         {{0, 0, true}, {0, 100, true}, {100, 100, true}, {100, 0, true}},
         true},
        {"cubic quarter arcs, extremes on the curve",
         TBezierCurve::bcCubicCFF,
         {{0, 50, true},
          {0, 78, false},
          {22, 100, false},
          {50, 100, true},
          {78, 100, false},
          {100, 78, false},
          {100, 50, true},
          {100, 0, true}},
         true},
        {"cubic arch over its chord",
         TBezierCurve::bcCubicCFF,
         {{0, 0, true}, {0, 100, false}, {100, 100, false}, {100, 0, true}},
         false},
        {"cubic arch closing the contour",
         TBezierCurve::bcCubicCFF,
         {{100, 0, true}, {0, 0, true}, {0, 100, false}, {100, 100, false}},
         false},
        {"cubic of three points, wrapping to its start",
         TBezierCurve::bcCubicCFF,
         {{0, 0, true}, {100, 100, false}, {-100, 100, false}},
         false},
        {"cubic with a run of points that forms no curve",
         TBezierCurve::bcCubicCFF,
         {{0, 0, true}, {50, 100, false}, {100, 0, true}},
         true},
        {"quadratic without any extreme",
         TBezierCurve::bcQuadraticTTF,
         {{0, 0, true}, {0, 100, true}, {100, 100, true}},
         false},
        {"single point", TBezierCurve::bcCubicCFF, {{5, 5, true}}, true},
    };
    for (const Case& c : cases) {
        auto contour = MakeContour(c.Kind, c.Points);
        EXPECT_EQ(NoCurveExtremesToInsert(*contour), c.Expected) << c.Name;
        // The quadratic entry expects false although it consists of lines only: the check does not
        // clear it for skipping, while the insertion could still find nothing. The two answers are
        // therefore compared for cubic contours alone.
        if (c.Kind == TBezierCurve::bcCubicCFF) {
            TCoordinateList found;
            EXPECT_EQ(InsertOnCurveExtremePoints(*contour, true, &found, true, false, TDoubleRect{}),
                      !c.Expected)
                << c.Name;
            EXPECT_EQ(found.Count() == 0, c.Expected) << c.Name;
        }
    }
}

// ---------------------------------------------------------------------------------------------------
// Redundant and suspicious points

TEST(ContourCleanup, RedundantPointOnASquareSide) {
    // Offset lifts the middle point of the lower side off the line; AllowOn and MaxOn are the
    // switch and the limit for accepting such a distance.
    struct Case {
        double Offset;
        bool AllowOn;
        double MaxOn;
        bool Redundant;
    };
    // Without the allowance, offsets of 0.005 and 0.4 still count as on the side because they
    // round to 0, while 0.6 rounds to 1 and does not. With the allowance the distance itself
    // decides: 0.6 passes a limit of 0.6 and fails one of 0.5.
    const Case cases[] = {
        {0, false, 0, true},    {0.005, false, 0, true}, {0.6, false, 0, false},
        {0.6, true, 0.6, true}, {0.6, true, 0.5, false}, {0.4, false, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Offset);
        auto contour =
            Quad({{0, 0, true}, {50, c.Offset, true}, {100, 0, true}, {100, 100, true}, {0, 100, true}});
        TPointSelection redundant;
        EXPECT_EQ(CheckRedundantPoints(*contour, 3, &redundant, nullptr, c.AllowOn, false, c.MaxOn, 0),
                  c.Redundant);
        EXPECT_EQ(Indexes(redundant), c.Redundant ? std::vector<int32_t>{1} : std::vector<int32_t>{});
        if (c.Redundant) {
            // The element number passed in, 3, comes back unchanged in the item, which lets one
            // selection hold points from several elements.
            EXPECT_EQ(redundant.Items(0).ElementIndex, 3);
        }
    }
}

TEST(ContourCleanup, PlainShapesHaveNoRedundantPoints) {
    auto square = Quad({{0, 0, true}, {100, 0, true}, {100, 100, true}, {0, 100, true}});
    TPointSelection redundant;
    TPointSelection suspicious;
    // Both allowances are on at 0.5, and the corners must still be kept: each lies far from the
    // line through its neighbours.
    EXPECT_FALSE(CheckRedundantPoints(*square, 0, &redundant, &suspicious, true, true, 0.5, 0.5));
    EXPECT_EQ(redundant.Count(), 0);
    EXPECT_EQ(suspicious.Count(), 0);
    auto arch = Quad({{0, 0, true}, {50, 100, false}, {100, 0, true}, {50, -20, true}});
    // The selections from the square are used again, so the zero counts below cover both calls.
    EXPECT_FALSE(CheckRedundantPoints(*arch, 0, &redundant, &suspicious, false, false, 0, 0));
    EXPECT_EQ(redundant.Count(), 0);
    EXPECT_EQ(suspicious.Count(), 0);
    // With only two points there is no third one to lie between others. The contour is reported as
    // having nothing redundant instead of failing.
    EXPECT_FALSE(CheckRedundantPoints(*Quad({{0, 0, true}, {10, 0, true}}), 0, &redundant, nullptr, false,
                                      false, 0, 0));
}

TEST(ContourCleanup, StraightQuadraticControlIsRedundant) {
    // The control (50, 0) lies on the chord from (0, 0) to (100, 0), so the curve is that same
    // line and the control adds nothing to it.
    auto contour = Quad({{0, 0, true}, {50, 0, false}, {100, 0, true}, {100, 100, true}, {0, 100, true}});
    TPointSelection redundant;
    EXPECT_TRUE(CheckRedundantPoints(*contour, 0, &redundant, nullptr, false, false, 0, 0));
    EXPECT_EQ(Indexes(redundant), std::vector<int32_t>{1});
}

TEST(ContourCleanup, ControlBeyondTheChordIsSuspicious) {
    // The control is in line with the chord but 20 beyond its end, so the curve overshoots and
    // turns back. This is not the case of a superfluous control between the ends, and it goes to
    // the other selection.
    auto quad = Quad({{0, 0, true}, {120, 0, false}, {100, 0, true}, {50, 100, true}});
    TPointSelection suspicious;
    // Either selection may be left null when the caller wants only the other kind. The return
    // value is not looked at because it concerns redundant points.
    CheckRedundantPoints(*quad, 2, nullptr, &suspicious, false, false, 0, 0);
    EXPECT_EQ(Indexes(suspicious), std::vector<int32_t>{1});
    EXPECT_EQ(suspicious.Items(0).ElementIndex, 2);

    // One control lies before the start and one past the end of the chord from 0 to 100. Both are
    // reported, each under its own index.
    auto cubic = Cubic({{0, 0, true}, {-30, 0, false}, {130, 0, false}, {100, 0, true}, {50, 100, true}});
    TPointSelection cubicSuspicious;
    CheckRedundantPoints(*cubic, 0, nullptr, &cubicSuspicious, false, false, 0, 0);
    EXPECT_EQ(Indexes(cubicSuspicious), (std::vector<int32_t>{1, 2}));
}

TEST(ContourCleanup, RemoveRedundantPointsDeletesThem) {
    // Two sides carry a middle point, (50, 0) and (100, 50). Removing the first shifts the indices
    // behind it, and the second must still be the one that goes.
    auto contour = Quad(
        {{0, 0, true}, {50, 0, true}, {100, 0, true}, {100, 50, true}, {100, 100, true}, {0, 100, true}});
    EXPECT_TRUE(RemoveRedundantPoints(*contour, false, false, 0, 0));
    ExpectPoints(*contour, {{0, 0, true}, {100, 0, true}, {100, 100, true}, {0, 100, true}});
    // A second run finds nothing, so the return value tells whether this call removed something.
    EXPECT_FALSE(RemoveRedundantPoints(*contour, false, false, 0, 0));

    auto diagonal = Quad({{0, 0, true}, {50, 0.3, true}, {100, 0, true}, {100, 100, true}, {0, 100, true}});
    // The point lies 0.3 off its side and is removed with both limits at 1, which brings the
    // contour from five points to its four corners.
    EXPECT_TRUE(DeleteRedundantPoints(*diagonal, 1, 1));
    EXPECT_EQ(diagonal->Count(), 4);
}

// ---------------------------------------------------------------------------------------------------
// Narrow removals

TEST(ContourCleanup, RedundantOnCurveBetweenControlsIsDeleted) {
    // The on-curve point (60, 110) is exactly the middle of (20, 100) and (100, 120). Once it is
    // deleted, the two controls imply the same point, so the drawn outline does not change.
    auto contour = Quad({{0, 0, true}, {20, 100, false}, {60, 110, true}, {100, 120, false}, {200, 0, true}});
    DeleteRedundantOnBetweenOffs(*contour);
    ExpectPoints(*contour, {{0, 0, true}, {20, 100, false}, {100, 120, false}, {200, 0, true}});
    // At the top of the outline it is an extreme and stays.
    auto top = Quad({{0, 0, true}, {0, 100, false}, {50, 100, true}, {100, 100, false}, {100, 0, true}});
    DeleteRedundantOnBetweenOffs(*top);
    EXPECT_EQ(top->Count(), 5);
}

TEST(ContourCleanup, RemoveCloseOnOffOnCollapsesTinyBumps) {
    // The bump is the run (100, 3), (102, 3.5), (104, 3), four units wide and half a unit high. It
    // shrinks to one on-curve point in the middle of its ends, (102, 3).
    auto bump = Quad(
        {{0, 60, true}, {50, 80, true}, {100, 3, true}, {102, 3.5, false}, {104, 3, true}, {150, 60, true}});
    RemoveCloseOnOffOn(*bump);
    ExpectPoints(*bump, {{0, 60, true}, {50, 80, true}, {102, 3, true}, {150, 60, true}});

    // The point before the bump lies on its start's horizontal: an edge anchors the bump->
    const std::vector<Pt> anchored = {{0, 60, true},     {50, 3, true},  {100, 3, true},
                                      {102, 3.5, false}, {104, 3, true}, {150, 60, true}};
    auto kept = Quad(anchored);
    RemoveCloseOnOffOn(*kept);
    ExpectPoints(*kept, anchored);

    // A bump across the end of the point list loses its own control and end, not a neighbour.
    auto wrapped = Quad({{102, 3.5, false}, {104, 3, true}, {150, 60, true}, {50, 80, true}, {100, 3, true}});
    RemoveCloseOnOffOn(*wrapped);
    ExpectPoints(*wrapped, {{150, 60, true}, {50, 80, true}, {102, 3, true}});
}

// ---------------------------------------------------------------------------------------------------
// Duplicate knots and equal points

TEST(ContourCleanup, DuplicateKnots) {
    // The two controls differ, but both round to (50, 50); that is what makes them a duplicate
    // knot.
    const std::vector<Pt> knot = {{0, 0, true}, {50, 50, false}, {50.2, 50.1, false}, {100, 0, true}};
    TPointSelection found;
    CheckDuplicateKnots(*Quad(knot), 7, found);
    ASSERT_EQ(found.Count(), 1);
    // The item carries the element number passed in and the index of the first of the two
    // controls.
    EXPECT_EQ(found.Items(0), (TPointSelectionItem{7, 1}));
    // Repeating the check on the same selection adds no second entry for the same point.
    CheckDuplicateKnots(*Quad(knot), 7, found);
    EXPECT_EQ(found.Count(), 1);
    TPointSelection none;
    // In a cubic contour two controls in a row belong to one curve, so even a close pair is no
    // duplicate knot and nothing is reported.
    CheckDuplicateKnots(*Cubic({{0, 0, true}, {50, 50, false}, {50.2, 50.1, false}, {100, 0, true}}), 0,
                        none);
    EXPECT_EQ(none.Count(), 0);

    auto fixed = Quad(knot);
    // The second control turns into an on-curve point and keeps its exact place. The pair is then
    // a control and an on-curve point, so the second run finds no knot and returns false.
    EXPECT_TRUE(FixDuplicateKnots(*fixed));
    ExpectPoints(*fixed, {{0, 0, true}, {50, 50, false}, {50.2, 50.1, true}, {100, 0, true}});
    EXPECT_FALSE(FixDuplicateKnots(*fixed));
    auto cubic = Cubic(knot);
    EXPECT_FALSE(FixDuplicateKnots(*cubic));
}

TEST(ContourCleanup, FixDuplicateKnotsBetweenThreeControls) {
    // Three controls in a row, the last two on the same integer point: an on-curve point takes the knot's
    // place and the middle control becomes the on-curve point between its neighbours.
    auto contour = Quad({{300, 0, true}, {0, 100, false}, {100, 100, false}, {100.2, 100.3, false}});
    EXPECT_TRUE(FixDuplicateKnots(*contour));
    ExpectPoints(
        *contour,
        {{300, 0, true}, {0, 100, false}, {50.1, 100.15, true}, {100, 100, true}, {100.2, 100.3, false}});
}

TEST(ContourCleanup, EqualCoordinates) {
    TCoordinateList list;
    // (50, 50) and (50.3, 49.8) round to the same integer point and are four corners' walk apart,
    // so the outline really passes there twice. The first and last points coincide as well but are
    // not listed.
    auto loop = Quad({{0, 0, true},
                      {100, 0, true},
                      {50, 50, true},
                      {100, 100, true},
                      {0, 100, true},
                      {50.3, 49.8, true},
                      {20, 20, true},
                      {0, 0, true}});
    EXPECT_TRUE(EqualCoordinates(*loop, &list));
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.Items(0), (TCoordinatePoint{50, 50}));

    // Only the first and last points meet, or neighbours repeat: not a crossing of the outline.
    auto closedTwice = Quad({{0, 0, true}, {100, 0, true}, {100, 0, true}, {0, 100, true}, {0, 0, true}});
    // The list is optional; with null the call just answers yes or no.
    EXPECT_FALSE(EqualCoordinates(*closedTwice, nullptr));
    // Controls do not count.
    auto controls = Quad({{0, 0, true}, {50, 50, false}, {100, 0, true}, {50, 50, false}});
    EXPECT_FALSE(EqualCoordinates(*controls, nullptr));
}

// Contours of whole numbers are scanned in one view (rounding changes nothing there); the answer must
// be that of both views: here whole-number shapes, a negative zero, and the same shapes off the grid.
TEST(ContourCleanup, RedundantPointsOnAndOffTheGrid) {
    struct Case {
        const char* Name;
        std::vector<Pt> Points;
        std::vector<int32_t> Redundant;
    };
    // Negative zero compares equal to zero but has other bits. A test for whole numbers that
    // looked at the bits could take it for a different value, so it gets its own shape.
    const double negativeZero = -0.0;
    // Both middle points of one side are expected, although each has the other as a neighbour. For
    // a redundant first point the neighbours are the last point and the second, so the scan has to
    // wrap. The 0.3 rounds onto the side while 3 stays off it.
    const Case cases[] = {
        {"midpoint of a side",
         {{0, 0, true}, {50, 0, true}, {100, 0, true}, {100, 100, true}, {0, 100, true}},
         {1}},
        {"two points on a side",
         {{0, 0, true}, {30, 0, true}, {60, 0, true}, {100, 0, true}, {100, 100, true}, {0, 100, true}},
         {1, 2}},
        {"first point on a side",
         {{50, 0, true}, {100, 0, true}, {100, 100, true}, {0, 100, true}, {0, 0, true}},
         {0}},
        {"negative zero",
         {{negativeZero, negativeZero, true},
          {50, negativeZero, true},
          {100, 0, true},
          {100, 100, true},
          {0, 100, true}},
         {1}},
        {"off the grid",
         {{0.25, 0.25, true},
          {50.25, 0.25, true},
          {100.25, 0.25, true},
          {100.25, 100.25, true},
          {0.25, 100.25, true}},
         {1}},
        {"on the grid only when rounded",
         {{0, 0, true}, {50, 0.3, true}, {100, 0, true}, {100, 100, true}, {0, 100, true}},
         {1}},
        {"no point on a side",
         {{0, 0, true}, {50, 3, true}, {100, 0, true}, {100, 100, true}, {0, 100, true}},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TPointSelection redundant;
        // Both allowances are off, so only the exact and the rounded coordinates decide, and the
        // result must be true just when some index is expected.
        EXPECT_EQ(CheckRedundantPoints(*Quad(c.Points), 0, &redundant, nullptr, false, false, 0, 0),
                  !c.Redundant.empty());
        EXPECT_EQ(Indexes(redundant), c.Redundant);
    }
}

// Without a selection for suspicious points their pass is left out; the answer stays the same, and a
// coordinate that no 32-bit integer holds still raises the range error of rounding.
TEST(ContourCleanup, RedundantPointsWithoutSuspiciousSelection) {
    // The first shape has a control past the end of its chord, so the suspicious pass has
    // something to look at. The second has a redundant point next to a curve, and the third lies
    // off the grid by a half.
    const std::vector<std::vector<Pt>> shapes = {
        {{0, 0, true}, {150, 0, false}, {100, 0, true}, {100, 100, true}, {0, 100, true}},
        {{0, 0, true}, {50, 0, true}, {100, 0, true}, {100, 100, false}, {0, 100, true}},
        {{0.5, 0.5, true}, {50.5, 0.5, true}, {100.5, 0.5, true}, {100.5, 100.5, true}, {0.5, 100.5, true}},
    };
    for (size_t k = 0; k < shapes.size(); ++k) {
        SCOPED_TRACE(k);
        auto contour = Quad(shapes[k]);
        TPointSelection withSuspicious;
        TPointSelection suspicious;
        TPointSelection alone;
        // The same contour is examined twice, with and without the second selection. Each call
        // gets its own list of redundant points, so the results can be compared and neither sees
        // what the other found.
        const bool a = CheckRedundantPoints(*contour, 0, &withSuspicious, &suspicious, false, false, 0, 0);
        const bool b = CheckRedundantPoints(*contour, 0, &alone, nullptr, false, false, 0, 0);
        EXPECT_EQ(a, b);
        EXPECT_EQ(Indexes(withSuspicious), Indexes(alone));
    }
    // The largest 32-bit signed integer is 2147483647, so 3e9 and its negative lie outside the
    // range on either side.
    for (const double huge : {3e9, -3e9}) {
        SCOPED_TRACE(huge);
        auto contour =
            Quad({{0, 0, true}, {huge, 0, false}, {100, 0, true}, {100, 100, true}, {0, 100, true}});
        TPointSelection redundant;
        TPointSelection suspicious;
        EXPECT_THROW(CheckRedundantPoints(*contour, 0, &redundant, &suspicious, false, false, 0, 0),
                     ERangeError);
        // Leaving out the suspicious pass must not leave out the rounding of the control's
        // coordinate; otherwise the same contour would raise an error or not depending on which
        // selections were asked for.
        EXPECT_THROW(CheckRedundantPoints(*contour, 0, &redundant, nullptr, false, false, 0, 0), ERangeError);
    }
}

} // namespace QM_UNITY_ID
