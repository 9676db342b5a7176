// Contour measures: path text, boxes, lengths, angles at a point and the turning angle. Boxes, lengths
// and the turning direction are judged by fontTools (BoundsPen, ControlBoundsPen, calcQuadraticArcLength,
// calcCubicArcLength, AreaPen) on a table of generated contours in one Python run.

#include "geometry/contour_measures.h"

#include "geometry/contour_segments.h"
#include "geometry/curve_functions.h"
#include "geometry/outline_contours.h"
#include "rtl/exceptions.h"
#include "rtl/strings.h"

#include "support/python_oracle.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <numbers>
#include <random>
#include <sstream>
#include <string>
#include <vector>

using namespace qm;

namespace QM_UNITY_ID {
namespace {

// Checks what is measured on a single contour, first on hand-made shapes with known answers and
// then on generated ones. Point lists become contours through CmMake and its two shorthands, which
// also set whether the outline is closed. For the generated shapes, CmCase keeps each contour
// together with a text line describing the same points; all lines go to one fontTools run, whose
// results come back in the same order and are compared case by case. The turning angle has a
// second reference, a simple segment walk written out here.
struct TCmPt {
    double X;
    double Y;
    bool On;
};

// Points are added in list order, and closedness is set explicitly for each contour, because it
// decides whether the segment from the last point back to the first exists.
std::unique_ptr<TContour> CmMake(TBezierCurve kind, const std::vector<TCmPt>& pts, bool closed = true) {
    auto c = std::make_unique<TContour>(kind);
    for (const TCmPt& p : pts) {
        c->AddNewPointDouble(p.X, p.Y, p.On);
    }
    c->SetClosed(closed);
    return c;
}

std::unique_ptr<TContour> CmQuad(const std::vector<TCmPt>& pts, bool closed = true) {
    return CmMake(TBezierCurve::bcQuadraticTTF, pts, closed);
}

std::unique_ptr<TContour> CmCubic(const std::vector<TCmPt>& pts, bool closed = true) {
    return CmMake(TBezierCurve::bcCubicCFF, pts, closed);
}

// Top is the smaller Y and Bottom the larger, so the arguments run minimum X, minimum Y, maximum
// X, maximum Y. Swapping the two vertical values would fail for a box of any height.
void CmExpectBox(const TDoubleRect& r, double l, double t, double rt, double b, double tol = 1e-9) {
    EXPECT_NEAR(r.Left, l, tol);
    EXPECT_NEAR(r.Top, t, tol);
    EXPECT_NEAR(r.Right, rt, tol);
    EXPECT_NEAR(r.Bottom, b, tol);
}

TEST(ContourMeasuresTest, ToPathTexts) {
    // The same three points are used open and closed, so the two expected texts differ just by the
    // closing line and the z.
    const std::vector<TCmPt> open3 = {{0, 0, true}, {10, 0, true}, {10, 10, true}};
    struct Case {
        std::unique_ptr<TContour> contour;
        const char* expected;
    };
    // After the absolute start, numbers are relative to the previous on-curve point, and a minus
    // sign replaces the separating space. In the first case 100 0, -50 80 and -50 -80 sum to zero,
    // so the closing edge is written out before the z.
    Case cases[] = {
        {CmQuad({{0, 0, true}, {100, 0, true}, {50, 80, true}}), "M0 0l100 0-50 80-50-80 z"},
        {CmQuad(open3, false), "M0 0l10 0 0 10"},
        {CmQuad(open3, true), "M0 0l10 0 0 10-10-10 z"},
        {CmQuad({{5, 5, true}}, true), "M5 5 z"},
        {CmQuad({{5, 5, true}}, false), "M5 5"},
        {CmQuad({}, true), ""},
        // Implied on-curve point between two off-curve points; the second curve continues the "q".
        {CmQuad({{0, 0, true}, {10, 20, false}, {30, 20, false}, {40, 0, true}}),
         "M0 0q10 20 20 20 10 0 20-20l-40 0 z"},
        // Ties round to even; relative values are differences of rounded points.
        {CmQuad({{0.5, 1.5, true}, {2.5, 1.5, true}}, false), "M0 2l2 0"},
        {CmCubic({{0, 0, true}, {0, 50, false}, {50, 100, false}, {100, 100, true}, {100, 0, true}}),
         "M0 0c0 50 50 100 100 100l0-100-100 0 z"},
    };
    for (const Case& c : cases) {
        // The second argument makes no difference to any of these texts, so both settings are held
        // to one expectation.
        EXPECT_EQ(Utf16ToUtf8(ToPath(*c.contour, false)), c.expected);
        EXPECT_EQ(Utf16ToUtf8(ToPath(*c.contour, true)), c.expected);
    }
}

TEST(ContourMeasuresTest, BoxesOfOffCurveQuadraticAndEmpty) {
    // With no on-curve points, the implied ones are the midpoints (50, 0), (100, 50), (50, 100)
    // and (0, 50). They also span 0 to 100, which is why all three boxes agree.
    auto c = CmQuad({{0, 0, false}, {100, 0, false}, {100, 100, false}, {0, 100, false}});
    CmExpectBox(CalculateFullBoundingBox(*c), 0, 0, 100, 100);
    CmExpectBox(CalculateBoundingBoxOn(*c), 0, 0, 100, 100);
    // The drawn curve only touches the midpoints: its box is spanned by them.
    CmExpectBox(CalculateVisualBoundingBox(*c), 0, 0, 100, 100, 1e-9);

    // An empty contour is valid input to these measures: they give zeros, count as tiny or report
    // nothing found instead of raising an exception.
    auto empty = CmQuad({});
    CmExpectBox(CalculateFullBoundingBox(*empty), 0, 0, 0, 0);
    CmExpectBox(CalculateBoundingBoxOn(*empty), 0, 0, 0, 0);
    CmExpectBox(CalculateVisualBoundingBox(*empty), 0, 0, 0, 0);
    EXPECT_TRUE(IsTiny(*empty));
    EXPECT_EQ(CalcContourLength(*empty), 0);
    EXPECT_EQ(CalcContourAngleInternal(*empty), 0);
    EXPECT_FALSE(FindFirstInflection(*empty).Found);

    // A cubic contour has no implied points: a lone off-curve pair adds nothing to the on-curve box.
    auto cubic = CmCubic({{0, 0, true}, {-50, 80, false}, {150, 80, false}, {100, 0, true}});
    CmExpectBox(CalculateBoundingBoxOn(*cubic), 0, 0, 100, 0);
    CmExpectBox(CalculateFullBoundingBox(*cubic), -50, 0, 150, 80);
    // At t = 1/2 each handle weighs 3/8, so the highest point is 3/8 * 80 + 3/8 * 80 = 60, well
    // below the handles' 80 that the full box reports.
    const TDoubleRect visual = CalculateVisualBoundingBox(*cubic);
    EXPECT_NEAR(visual.Top, 0, 1e-9);
    EXPECT_NEAR(visual.Bottom, 60, 1e-9); // the curve's top at t = 1/2
}

TEST(ContourMeasuresTest, SkewedBoxIsBoxOfSkewedContour) {
    auto c = CmCubic({{0, 0, true}, {-50, 80, false}, {150, 120, false}, {100, 0, true}, {50, -40, true}});
    TSkewRecord skew;
    skew.PerformPoint = {20, 10};
    skew.AngleX = 0.3;
    skew.AngleY = -0.2;
    // Skewing the control points skews the whole curve, since Bezier curves follow affine maps.
    // Measuring a transformed copy is therefore an independent way to get the expected box. The
    // copy is essential: c must stay unskewed for the call under test.
    auto skewed = CmCubic({});
    skewed->Assign(*c);
    skewed->TransMatrix(skew.Matrix());
    const TDoubleRect expected = CalculateVisualBoundingBox(*skewed);
    CmExpectBox(VisualBoundingBoxSkewed(*c, skew), expected.Left, expected.Top, expected.Right,
                expected.Bottom, 1e-9);
    // A default skew record leaves the outline as it is, so its box must equal the ordinary visual
    // box.
    CmExpectBox(VisualBoundingBoxSkewed(*c, TSkewRecord{}), CalculateVisualBoundingBox(*c).Left,
                CalculateVisualBoundingBox(*c).Top, CalculateVisualBoundingBox(*c).Right,
                CalculateVisualBoundingBox(*c).Bottom, 1e-9);
}

TEST(ContourMeasuresTest, CenterDiverseCountAndTiny) {
    // The centre is the mean over all points, doubled and off-curve ones included: X = (0 + 0 +
    // 100 + 100) / 4 = 50 and Y = 60 / 4 = 15. The middle of the box would have Y = 30.
    auto c = CmQuad({{0, 0, true}, {0, 0, true}, {100, 0, false}, {100, 60, true}});
    EXPECT_DOUBLE_EQ(CalcCenter(*c).X, 50);
    EXPECT_DOUBLE_EQ(CalcCenter(*c).Y, 15);
    EXPECT_EQ(DiverseCount(*c), 3);
    EXPECT_FALSE(IsTiny(*c));
    // Points at one location count once, even where one of them is off-curve.
    auto same = CmQuad({{7, 7, true}, {7, 7, false}, {7, 7, true}});
    EXPECT_EQ(DiverseCount(*same), 1);
    EXPECT_EQ(DiverseCount(*CmQuad({})), 0);
    // The limit lies at 0.1 units: an extent of 0.09 both ways is still tiny, while 0.1 in a
    // single direction no longer is.
    EXPECT_TRUE(IsTiny(*CmQuad({{0, 0, true}, {0.09, 0.09, true}})));
    EXPECT_FALSE(IsTiny(*CmQuad({{0, 0, true}, {0.1, 0, true}})));
    EXPECT_EQ(CalcCenter(*CmQuad({})).X, 0);
}

TEST(ContourMeasuresTest, LengthCountsEverySegmentOnce) {
    auto square = CmQuad({{0, 0, true}, {0, 100, true}, {100, 100, true}, {100, 0, true}});
    EXPECT_DOUBLE_EQ(CalcContourLength(*square), 400);
    // Opening the contour removes just the closing edge, 400 - 100 = 300. A lone point has no
    // length.
    square->SetClosed(false);
    EXPECT_DOUBLE_EQ(CalcContourLength(*square), 300);
    EXPECT_EQ(CalcContourLength(*CmQuad({{3, 4, true}})), 0);
}

TEST(ContourMeasuresTest, AnglesAtIndex) {
    // Clockwise in y-up units: up, right, down, left.
    auto cw = CmQuad({{0, 0, true}, {0, 100, true}, {100, 100, true}, {100, 0, true}, {50, 0, true}});
    for (int32_t i = 0; i < 4; ++i) {
        // A corner that turns right reads 90 and one that turns left reads 270, so the value tells
        // the two directions apart and is not merely the smaller angle. Index 0 takes its incoming
        // edge from the last point.
        EXPECT_DOUBLE_EQ(AngleAtIndex(*cw, i), 90) << i;
        EXPECT_TRUE(AlmostHorizontalOrVerticalAtIndex(*cw, i) == false) << i;
    }
    // Point 4 lies halfway along the bottom edge, so the outline runs straight through it.
    EXPECT_DOUBLE_EQ(AngleAtIndex(*cw, 4), 180);
    EXPECT_TRUE(AlmostHorizontalOrVerticalAtIndex(*cw, 4));
    auto ccw = CmQuad({{0, 0, true}, {100, 0, true}, {100, 100, true}, {0, 100, true}});
    EXPECT_DOUBLE_EQ(AngleAtIndex(*ccw, 1), 270);

    // Nearly straight runs on both axes, within and beyond the 10 degree margin.
    auto vertical = CmQuad({{0, 0, true}, {0, 100, true}, {-15, 200, true}, {50, 300, true}});
    EXPECT_TRUE(AlmostHorizontalOrVerticalAtIndex(*vertical, 1));  // 0 (up) and about 171.5 (seen back)
    EXPECT_FALSE(AlmostHorizontalOrVerticalAtIndex(*vertical, 2)); // the next turn is beyond 10 degrees
    // Off-curve points start no segment.
    auto q = CmQuad({{0, 0, true}, {50, 50, false}, {100, 0, true}});
    EXPECT_EQ(AngleAtIndex(*q, 1), 0);
    EXPECT_FALSE(AlmostHorizontalOrVerticalAtIndex(*q, 1));
    // A lone point has no neighbour to form an angle with and gives 0, but an index into an empty
    // contour raises an exception.
    EXPECT_EQ(AngleAtIndex(*CmQuad({{1, 1, true}}), 0), 0);
    EXPECT_THROW(AngleAtIndex(*CmQuad({}), 0), Exception);
}

TEST(ContourMeasuresTest, PointInfoSmoothness) {
    // A smooth on-curve point with mirrored handles, a corner, and an off-curve point.
    auto c = CmCubic({{0, 0, true},
                      {0, 50, false},
                      {50, 100, false},
                      {100, 100, true},
                      {150, 100, false},
                      {200, 50, false},
                      {200, 0, true}});
    // The handles (50, 100) and (150, 100) lie on one horizontal line with the point (100, 100),
    // so the curve passes through without a bend.
    const TPointInfo smooth = GetPointInfo(*c, 3);
    EXPECT_TRUE(smooth.IsSmooth);
    EXPECT_TRUE(smooth.OnCurve);
    EXPECT_EQ(smooth.Coordinate.X, 100);
    // At point 0 the closing edge arrives leftwards and the curve leaves upwards, a corner.
    // Off-curve points are never reported as smooth here, whatever their neighbours.
    EXPECT_FALSE(GetPointInfo(*c, 0).IsSmooth);
    EXPECT_FALSE(GetPointInfo(*c, 1).IsSmooth);
    EXPECT_FALSE(GetPointInfo(*c, 1).OnCurve);
    EXPECT_FALSE(GetPointInfo(*CmQuad({{0, 0, true}, {10, 0, true}}), 0).IsSmooth);
    // The contour has 7 points, so 7 is one past the end. Indices are not wrapped in this call.
    EXPECT_THROW(GetPointInfo(*c, 7), Exception);
    EXPECT_THROW(GetPointInfo(*c, -1), Exception);
}

TEST(ContourMeasuresTest, TurningAngleIgnoresZeroLengthSegments) {
    const std::vector<TCmPt> cw = {{0, 0, true}, {0, 100, true}, {100, 100, true}, {100, 0, true}};
    // Four right turns of 90 degrees add up to 360; walking the same points backwards gives -360.
    // Clockwise is thus the positive direction for this measure.
    EXPECT_NEAR(CalcContourAngleInternal(*CmQuad(cw)), 360, 1e-9);
    // Doubled points (also at the start and across the wrap) and a doubled handle.
    const std::vector<TCmPt> doubled = {{0, 0, true},     {0, 0, true},   {0, 100, true}, {100, 100, true},
                                        {100, 100, true}, {100, 0, true}, {0, 0, true}};
    EXPECT_NEAR(CalcContourAngleInternal(*CmQuad(doubled)), 360, 1e-9);
    std::vector<TCmPt> ccw(cw.rbegin(), cw.rend());
    EXPECT_NEAR(CalcContourAngleInternal(*CmQuad(ccw)), -360, 1e-9);
    // Fewer than three points, or points that all coincide, enclose nothing to turn around and
    // give exactly 0.
    EXPECT_EQ(CalcContourAngleInternal(*CmQuad({{0, 0, true}, {10, 0, true}})), 0);
    EXPECT_EQ(CalcContourAngleInternal(*CmQuad({{5, 5, true}, {5, 5, true}, {5, 5, true}})), 0);
    // A quadratic circle-like contour of four off-curve points: the turn lies inside the curves.
    auto round = CmQuad({{0, 0, false}, {0, 100, false}, {100, 100, false}, {100, 0, false}});
    // Each of the four curves turns by 90 degrees between its end tangents and the joins are
    // smooth, so leaving out the turn inside curves would give 0.
    EXPECT_NEAR(CalcContourAngleInternal(*round), 360, 1e-9);
}

// The turning angle as the plain segment walk sums it: every segment read where the walk reaches it and
// its drawn successor read again from the segment, each bearing measured afresh.
double PlainTurningAngle(const TContour& aContour) {
    // Mirrors the rule that a contour of fewer than three points has no turning angle.
    if (aContour.Count() < 3) {
        return 0;
    }
    double angle = 0;
    IterateSegments(
        aContour,
        [&](const TContourSegment& s, void*, bool&) {
            // A zero-length segment has no direction, so it must not contribute a bearing.
            if (s.SameLocation()) {
                return;
            }
            TContourSegment n = s.GetNextSegment();
            // Looks past zero-length segments for the next drawn one. The bound of Count steps
            // ends the search on a closed contour where no other segment has any length.
            for (int32_t k = 0;
                 k < aContour.Count() && n.SegmentType != TSegmentType::stUndefined && n.SameLocation();
                 ++k) {
                n = n.GetNextSegment();
            }
            // The loop can stop without success: at the end of an open contour the successor is
            // undefined, and when the bound runs out it is still without length. In both cases
            // there is no join to measure.
            if (n.SameLocation() || n.SegmentType == TSegmentType::stUndefined) {
                return;
            }
            const double end = s.AngleAtEnd();
            // Only curves turn between their own ends; a straight line keeps one bearing. This
            // turn is added before the join's, and the order matters because the test compares
            // results bit for bit and floating-point sums depend on it.
            if (s.SegmentType == TSegmentType::stQuadratic || s.SegmentType == TSegmentType::stCubic) {
                angle += AngleFold(s.AngleAtStart(), end);
            }
            angle += AngleFold(end, n.AngleAtStart());
        },
        nullptr);
    return angle;
}

TEST(ContourMeasuresTest, TurningAngleIsThatOfThePlainSegmentWalk) {
    std::mt19937 random(20261218);
    std::uniform_int_distribution<int> grid(0, 12);
    std::uniform_int_distribution<int> length(3, 14);
    for (int i = 0; i < 3000; ++i) {
        // Points on a coarse grid repeat and line up often: zero-length segments, runs of off-curve
        // points, cusps and doubled handles, open and closed, of both kinds.
        std::vector<TCmPt> pts;
        // At least three points are drawn, so the early return for short contours is not what is
        // being compared here.
        const int n = length(random);
        for (int k = 0; k < n; ++k) {
            // The braces fix the order of the draws as X, Y, then the flag. Of the 13 grid values,
            // the 5 multiples of three make a point off-curve, leaving 8 in 13 on-curve.
            pts.push_back({grid(random) * 10.0, grid(random) * 10.0, grid(random) % 3 != 0});
        }
        // The kind alternates and each fifth contour is open. As 2 and 5 share no factor, both
        // kinds occur open as well as closed.
        const TBezierCurve kind = i % 2 == 0 ? TBezierCurve::bcQuadraticTTF : TBezierCurve::bcCubicCFF;
        const auto contour = CmMake(kind, pts, i % 5 != 0);
        const double expected = PlainTurningAngle(*contour);
        const double angle = CalcContourAngleInternal(*contour);
        // Comparing the bytes is stricter than ==, since 0.0 and -0.0 would differ. The expected
        // value must be reproduced with the same additions in the same order.
        EXPECT_EQ(std::memcmp(&angle, &expected, sizeof angle), 0) << i << ": " << angle << " " << expected;
    }
}

TEST(ContourMeasuresTest, FirstInflection) {
    // A straight line followed by two equal S-curves. Each S is symmetric about its middle, so its
    // inflection lies at t = 1/2, and the first of the two has to be reported.
    auto c = CmCubic({{-100, 0, true},
                      {0, 0, true},
                      {50, 100, false},
                      {50, -100, false},
                      {100, 0, true},
                      {150, 100, false},
                      {150, -100, false},
                      {200, 0, true}});
    const TInflectionItem found = FindFirstInflection(*c);
    EXPECT_TRUE(found.Found);
    EXPECT_EQ(found.Index, 1);
    EXPECT_NEAR(found.T, 0.5, 1e-9);
    // This arc bends one way throughout. Index and T are then 0, which are also possible values of
    // a real result, so Found must be consulted first.
    auto arc = CmCubic({{0, 0, true}, {0, 55, false}, {45, 100, false}, {100, 100, true}});
    const TInflectionItem none = FindFirstInflection(*arc);
    EXPECT_FALSE(none.Found);
    EXPECT_EQ(none.Index, 0);
    EXPECT_EQ(none.T, 0);
}

// ---------------------------------------------------------------------------------------------------
// fontTools oracle

const char* const kCmOracle = R"PY(
import sys
from fontTools.pens.basePen import BasePen
from fontTools.pens.boundsPen import BoundsPen, ControlBoundsPen
from fontTools.pens.areaPen import AreaPen
from fontTools.pens.pointPen import PointToSegmentPen
from fontTools.misc.bezierTools import calcQuadraticArcLength, calcCubicArcLength

class LengthPen(BasePen):
    def __init__(self):
        BasePen.__init__(self, None)
        self.length = 0.0
    def _moveTo(self, p):
        pass
    def _lineTo(self, p):
        a = self._getCurrentPoint()
        self.length += ((p[0] - a[0]) ** 2 + (p[1] - a[1]) ** 2) ** 0.5
    def _qCurveToOne(self, p1, p2):
        self.length += calcQuadraticArcLength(self._getCurrentPoint(), p1, p2)
    def _curveToOne(self, p1, p2, p3):
        self.length += calcCubicArcLength(self._getCurrentPoint(), p1, p2, p3, tolerance=1e-7)

def draw(pen, kind, closed, pts):
    pp = PointToSegmentPen(pen, outputImpliedClosingLine=True)
    pp.beginPath()
    n = len(pts)
    for k, (pt, on) in enumerate(pts):
        if not on:
            st = None
        elif k == 0 and not closed:
            st = "move"
        elif pts[k - 1][1]:
            st = "line"
        else:
            st = "qcurve" if kind == "q" else "curve"
        pp.addPoint(pt, st)
    pp.endPath()

out = []
for line in open(sys.argv[1]):
    f = line.split()
    kind, closed = f[0], f[1] == "1"
    v = f[2:]
    pts = [((float(v[i]), float(v[i + 1])), v[i + 2] == "1") for i in range(0, len(v), 3)]
    res = []
    for pen in (ControlBoundsPen(None), BoundsPen(None)):
        draw(pen, kind, closed, pts)
        res += list(pen.bounds)
    lp = LengthPen()
    draw(lp, kind, closed, pts)
    area = 0.0
    if closed:  # AreaPen measures closed contours only
        ap = AreaPen()
        draw(ap, kind, closed, pts)
        area = ap.value
    res += [lp.length, area]
    out.append(" ".join("%.9f" % x for x in res))
open(sys.argv[2], "w").write("\n".join(out) + "\n")
)PY";

// Gives one row per input line, in input order. A row holds ten numbers: the control-point box,
// the box of the drawn curve, the length and the signed area. The area stays 0 for open contours.
std::vector<std::vector<double>> CmRunOracle(const std::vector<std::string>& lines) {
    std::vector<std::vector<double>> out;
    for (const std::string& line : qm::testing::RunPythonOracle(kCmOracle, lines)) {
        out.push_back(qm::testing::OracleNumbers(line));
    }
    return out;
}

// Holds the contour next to its text form, so both sides measure the same points. The simple flag
// marks outlines that do not cross themselves, where a full turn of 360 degrees either way can be
// expected.
struct TCmCase {
    std::unique_ptr<TContour> contour;
    std::string line;
    bool simple = false;
};

TCmCase CmCase(TBezierCurve kind, const std::vector<TCmPt>& pts, bool closed, bool simple) {
    std::ostringstream s;
    // Seventeen significant digits are enough for a double to survive the trip through decimal
    // text unchanged. The line reads kind, closed flag, then X, Y and on-curve flag per point, as
    // in "q 1 0 0 1".
    s.precision(17);
    s << (kind == TBezierCurve::bcQuadraticTTF ? "q" : "c") << ' ' << (closed ? 1 : 0);
    for (const TCmPt& p : pts) {
        s << ' ' << p.X << ' ' << p.Y << ' ' << (p.On ? 1 : 0);
    }
    return {CmMake(kind, pts, closed), s.str(), simple};
}

// A star-shaped loop: every segment stays inside its own wedge around the origin, so the outline does
// not cross itself. Off-curve points sit at intermediate angles of their segment's wedge.
std::vector<TCmPt> CmStarLoop(std::mt19937& rng, bool cubic, bool clockwise) {
    std::uniform_int_distribution<int> segments(3, 7);
    std::uniform_int_distribution<int> kind(0, 2);
    std::uniform_real_distribution<double> radius(250, 350);
    const int n = segments(rng);
    std::vector<TCmPt> pts;
    // With 3 to 7 segments a wedge spans at most 120 degrees. Negating the angle mirrors the loop
    // and so makes it run clockwise with y up.
    const double wedge = 2 * std::numbers::pi / n;
    const double sign = clockwise ? -1 : 1;
    auto at = [&](double angle, bool on) {
        const double r = radius(rng);
        return TCmPt{r * std::cos(sign * angle), r * std::sin(sign * angle), on};
    };
    for (int k = 0; k < n; ++k) {
        const double a = k * wedge;
        pts.push_back(at(a, true));
        // Shape 0 draws a line. For cubic contours 1 and 2 both give a pair of handles; for
        // quadratic ones they mean one or two off-curve points.
        const int shape = kind(rng);
        if (shape == 0) {
            continue;
        }
        if (cubic) {
            pts.push_back(at(a + wedge / 3, false));
            pts.push_back(at(a + 2 * wedge / 3, false));
        } else {
            pts.push_back(at(a + wedge / 2, false));
            if (shape == 2) { // two off-curve points: an implied on-curve point between them
                // Replaces the point just pushed, with a freshly drawn radius. In a wedge of 90
                // degrees the two points end up at 30 and 60 degrees instead of one at 45.
                pts.back() = at(a + wedge / 3, false);
                pts.push_back(at(a + 2 * wedge / 3, false));
            }
        }
    }
    return pts;
}

// Free-form contours with crossings and sharp turns, for the boxes and lengths only.
std::vector<TCmPt> CmRandomContour(std::mt19937& rng, bool cubic, bool closed) {
    std::uniform_int_distribution<int> coord(-500, 500);
    std::uniform_int_distribution<int> segments(1, 6);
    std::uniform_int_distribution<int> kind(0, 2);
    std::vector<TCmPt> pts;
    auto point = [&](bool on) { return TCmPt{double(coord(rng)), double(coord(rng)), on}; };
    const int n = segments(rng);
    for (int k = 0; k < n; ++k) {
        pts.push_back(point(true));
        const int shape = kind(rng);
        // A cubic segment needs exactly two handles or none, while a quadratic one may have 0, 1
        // or 2 off-curve points.
        for (int j = 0; j < (cubic ? 2 * (shape > 0) : shape); ++j) {
            pts.push_back(point(false));
        }
    }
    if (!closed) {
        pts.push_back(point(true)); // an open contour ends on-curve
    } else if (!cubic && kind(rng) == 0) {
        for (TCmPt& p : pts) { // all off-curve: every on-curve point implied
            p.On = false;
        }
        // A single off-curve point has no neighbour to form an implied midpoint with, so a second
        // one is added.
        if (pts.size() < 2) {
            pts.push_back(point(false));
        }
    }
    return pts;
}

TEST(ContourMeasuresTest, MatchesFontTools) {
    std::mt19937 rng(103);
    std::vector<TCmCase> cases;
    // Indices modulo 4 give the star loops each combination of kind and direction; modulo 3 leaves
    // a third of the free-form contours open.
    for (int i = 0; i < 60; ++i) {
        const bool cubic = i % 2 == 1;
        const TBezierCurve kind = cubic ? TBezierCurve::bcCubicCFF : TBezierCurve::bcQuadraticTTF;
        cases.push_back(CmCase(kind, CmStarLoop(rng, cubic, i % 4 < 2), true, true));
        cases.push_back(CmCase(kind, CmRandomContour(rng, cubic, i % 3 != 0), i % 3 != 0, false));
    }
    std::vector<std::string> lines;
    for (const TCmCase& c : cases) {
        lines.push_back(c.line);
    }
    const std::vector<std::vector<double>> expected = CmRunOracle(lines);
    // Without equal counts, the rows could not be matched to the cases by index.
    ASSERT_EQ(expected.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        const TContour& c = *cases[i].contour;
        const std::vector<double>& e = expected[i];
        ASSERT_EQ(e.size(), 10u) << cases[i].line;
        SCOPED_TRACE(cases[i].line);
        // fontTools orders a box as minimum X, minimum Y, maximum X, maximum Y, which is the
        // argument order of CmExpectBox.
        CmExpectBox(CalculateFullBoundingBox(c), e[0], e[1], e[2], e[3], 0.01);
        CmExpectBox(CalculateVisualBoundingBox(c), e[4], e[5], e[6], e[7], 0.01);
        // Curve lengths are sums of 1000 chords, always a little short: 1e-4 per segment on the
        // glyph-like loops, a relative bound on the sharp turns of the free-form contours.
        int32_t segments = 0;
        // The callback has no captures, so the counter travels through the untyped data pointer.
        IterateSegments(
            c, [](const TContourSegment&, void* d, bool&) { ++*static_cast<int32_t*>(d); }, &segments);
        EXPECT_NEAR(CalcContourLength(c), e[8],
                    cases[i].simple ? 1e-4 * segments : 1e-5 * std::max(1.0, e[8]));
        if (cases[i].simple) {
            // Only the sign of the area is used: AreaPen counts clockwise outlines as negative,
            // and those turn by +360 here. Free-form contours are left out, since an outline that
            // crosses itself may turn by another total.
            EXPECT_NEAR(CalcContourAngleInternal(c), e[9] < 0 ? 360 : -360, 1e-6);
        }
    }
}

} // namespace
} // namespace QM_UNITY_ID
