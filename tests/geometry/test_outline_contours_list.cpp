// The contour list: ownership and copies, the four kinds of bounding box (judged by fontTools BoundsPen
// and ControlBoundsPen through a TransformPen for the slanted boxes), range boxes, the SVG path element,
// cleanup of every contour, containment pairs and the SVG order, and the interpolation tests.

#include "geometry/outline_contours_list.h"

#include "geometry/contour_measures.h"
#include "geometry/contour_pairs.h"
#include "geometry/outline_contours.h"
#include "outline/layer_selection.h"
#include "rtl/exceptions.h"
#include "support/python_oracle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace qm;

namespace QM_UNITY_ID {
namespace {

struct OclPt {
    double X;
    double Y;
    bool On;
};

TContour* OclAdd(TOutlineContours& list, TBezierCurve kind, const std::vector<OclPt>& pts,
                 bool closed = true) {
    auto c = std::make_unique<TContour>(kind);
    for (const OclPt& p : pts) {
        c->AddNewPointDouble(p.X, p.Y, p.On);
    }
    c->SetClosed(closed);
    TContour* raw = c.get();
    list.Add(std::move(c));
    return raw;
}

TContour* OclQuad(TOutlineContours& list, const std::vector<OclPt>& pts, bool closed = true) {
    return OclAdd(list, TBezierCurve::bcQuadraticTTF, pts, closed);
}

TContour* OclSquare(TOutlineContours& list, double x0, double y0, double x1, double y1,
                    TBezierCurve kind = TBezierCurve::bcQuadraticTTF) {
    return OclAdd(list, kind, {{x0, y0, true}, {x0, y1, true}, {x1, y1, true}, {x1, y0, true}});
}

void OclExpectBox(const TDoubleRect& r, const std::vector<double>& ltrb, double tol) {
    ASSERT_EQ(ltrb.size(), 4u);
    EXPECT_NEAR(r.Left, ltrb[0], tol);
    EXPECT_NEAR(r.Top, ltrb[1], tol);
    EXPECT_NEAR(r.Right, ltrb[2], tol);
    EXPECT_NEAR(r.Bottom, ltrb[3], tol);
}

bool OclSameBox(const TDoubleRect& a, const TDoubleRect& b) {
    return a.Left == b.Left && a.Top == b.Top && a.Right == b.Right && a.Bottom == b.Bottom;
}

// Lines "C kind x y on ..." describe the contours (closed, each starting on-curve); a line
// "Q pen minPoints xx xy yx yy dx dy" asks for the bounds of the contours with at least minPoints points
// drawn through that fontTools Transform, with BoundsPen ("ink") or ControlBoundsPen ("ctrl").
const char* kOclBoundsOracle = R"PY(
import sys
from fontTools.pens.boundsPen import BoundsPen, ControlBoundsPen
from fontTools.pens.transformPen import TransformPen
contours, out = [], []
def draw(pen, kind, pts):
    pen.moveTo(pts[0][:2])
    offs = []
    for x, y, on in pts[1:] + [pts[0]]:
        if not on:
            offs.append((x, y))
            continue
        if not offs:
            pen.lineTo((x, y))
        elif kind == 'q':
            pen.qCurveTo(*offs, (x, y))
        else:
            pen.curveTo(*offs, (x, y))
        offs = []
    pen.closePath()
for line in open(sys.argv[1]):
    f = line.split()
    if f[0] == 'C':
        v = f[2:]
        contours.append((f[1], [(float(v[i]), float(v[i+1]), v[i+2] == '1') for i in range(0, len(v), 3)]))
    elif f[0] == 'Q':
        inner = BoundsPen(None) if f[1] == 'ink' else ControlBoundsPen(None)
        pen = TransformPen(inner, tuple(float(x) for x in f[3:9]))
        for kind, pts in contours:
            if len(pts) >= int(f[2]):
                draw(pen, kind, pts)
        out.append('%r %r %r %r' % inner.bounds)
open(sys.argv[2], 'w').write('\n'.join(out) + '\n')
)PY";

std::vector<std::string> OclContourLines(const TOutlineContours& list) {
    std::vector<std::string> lines;
    for (const TContour* c : list) {
        std::vector<double> v;
        for (const TTrueTypePoint* p : *c) {
            v.insert(v.end(), {p->Coordinate.X, p->Coordinate.Y, p->OnCurve ? 1.0 : 0.0});
        }
        lines.push_back(
            qm::testing::OracleLine(c->BezierCurve() == TBezierCurve::bcCubicCFF ? "C c" : "C q", v));
    }
    return lines;
}

// A small glyph: a quadratic bowl with an all-curve outer edge, its counter, a separate dot made of a
// single curve and a stray two-point contour; the last counts for the ink box but not for the slanted or
// range boxes.
void OclGlyph(TOutlineContours& list) {
    OclQuad(list, {{100, 0, true},
                   {0, 0, false},
                   {0, 150, false},
                   {50, 300, true},
                   {400, 380, false},
                   {420, 120, false},
                   {360, -40, false}});
    OclQuad(list, {{120, 60, true}, {80, 150, false}, {150, 240, true}, {320, 150, false}});
    OclQuad(list, {{200, 500, true}, {150, 560, false}, {260, 620, false}, {240, 500, false}});
    OclQuad(list, {{-30, 700, true}, {10, -60, true}});
}

TEST(OutlineContoursList, OwnershipAndCopies) {
    TOutlineContours list;
    OclGlyph(list);
    list.Items(1)->SetClosed(false);
    OclAdd(list, TBezierCurve::bcCubicCFF, {{0, 0, true}, {10, 0, false}, {20, 5, false}, {30, 0, true}});

    TOutlineContours copy;
    copy.Assign(list);
    ASSERT_EQ(copy.Count(), list.Count());
    for (int32_t i = 0; i < list.Count(); ++i) {
        const TContour& a = *list.Items(i);
        const TContour& b = *copy.Items(i);
        EXPECT_NE(&a, &b);
        EXPECT_EQ(a.BezierCurve(), b.BezierCurve());
        EXPECT_EQ(a.Closed(), b.Closed());
        ASSERT_EQ(a.Count(), b.Count());
        for (int32_t k = 0; k < a.Count(); ++k) {
            EXPECT_NE(a.Items(k), b.Items(k));
            EXPECT_TRUE(a.Items(k)->IsEqual(*b.Items(k)));
        }
    }

    // Assigning a list to itself keeps its contours; adding it to itself copies what it held once.
    TContour* first = copy.Items(0);
    copy.Assign(copy);
    ASSERT_EQ(copy.Count(), list.Count());
    EXPECT_EQ(copy.Items(0), first);
    copy.AddContours(copy);
    EXPECT_EQ(copy.Count(), 2 * list.Count());
    EXPECT_TRUE(copy.Items(list.Count())->Items(0)->IsEqual(*first->Items(0)));

    // A list without ownership holds references: freeing it leaves the contours to their owner
    // (the sanitizer build reports a double free otherwise).
    {
        TOutlineContours refs(false);
        for (TContour* c : list) {
            refs.Add(c);
        }
        refs.Delete(0);
    }
    EXPECT_EQ(list.Items(0)->Count(), 7);

    EXPECT_THROW(list.CalculateGlyfBoundingBox(list.Count()), EArgumentOutOfRangeException);
    EXPECT_THROW(list.CalculateVisualBoundingBox(-1), EArgumentOutOfRangeException);
    EXPECT_THROW(list.VisualBoundingBoxSkewed(99, TSkewRecord{}), EArgumentOutOfRangeException);
}

TEST(OutlineContoursList, CurveKinds) {
    TOutlineContours list;
    EXPECT_TRUE(list.AllBezierCurves(TBezierCurve::bcQuadraticTTF));
    EXPECT_TRUE(list.AllBezierCurves(TBezierCurve::bcCubicCFF));
    OclGlyph(list);
    TContour* cubic =
        OclAdd(list, TBezierCurve::bcCubicCFF, {{0, 0, true}, {10, 0, false}, {20, 5, false}, {30, 0, true}});
    EXPECT_FALSE(list.AllBezierCurves(TBezierCurve::bcCubicCFF));
    const TTrueTypePoint* cubicFirst = cubic->Items(0);
    list.SetAllBezierCurves(TBezierCurve::bcCubicCFF, 0.5);
    EXPECT_TRUE(list.AllBezierCurves(TBezierCurve::bcCubicCFF));
    // A contour already of that kind is left alone, point objects and all.
    EXPECT_EQ(cubic->Items(0), cubicFirst);
    EXPECT_EQ(cubic->Count(), 4);

    TCM shift = IdentityMatrix();
    TranslateMatrix(shift, 5, -7);
    list.TransMatrix(shift);
    EXPECT_EQ(cubic->Items(3)->Coordinate.X, 35);
    EXPECT_EQ(cubic->Items(3)->Coordinate.Y, -7);
}

TEST(OutlineContoursList, BoxesAgainstFontTools) {
    TOutlineContours list;
    OclGlyph(list);
    const double angle = 12.0;
    const double t = std::tan(angle * 0.017453292519943295);
    std::vector<std::string> lines = OclContourLines(list);
    lines.push_back("Q ctrl 0 1 0 0 1 0 0");
    lines.push_back("Q ink 2 1 0 0 1 0 0");
    lines.push_back(qm::testing::OracleLine("Q ink 3", {1, 0, t, 1, 0, 0}));
    const std::vector<std::string> out = qm::testing::RunPythonOracle(kOclBoundsOracle, lines);
    ASSERT_EQ(out.size(), 3u);

    const TBoundingRects boxes = list.CalcBoundings(angle);
    OclExpectBox(boxes.BoundingBoxPoint, qm::testing::OracleNumbers(out[0]), 0.01);
    OclExpectBox(boxes.BoundingBoxInk, qm::testing::OracleNumbers(out[1]), 0.01);
    OclExpectBox(boxes.BoundingBoxRevSlanted, qm::testing::OracleNumbers(out[2]), 0.01);
    OclExpectBox(list.CalculateContourGlyfBoundings(), qm::testing::OracleNumbers(out[0]), 0.01);

    // On-curve points and the implied midpoints: (410, 250) between the outer edge's control points.
    OclExpectBox(boxes.BoundingBoxOn, {-30, -60, 410, 700}, 1e-9);

    // Within 1e-4 of zero the slanted box is the ink box itself, two-point contour included.
    const TBoundingRects upright = list.CalcBoundings(0.00005);
    EXPECT_TRUE(OclSameBox(upright.BoundingBoxRevSlanted, upright.BoundingBoxInk));
    EXPECT_EQ(upright.BoundingBoxInk.Bottom, 700);
}

TEST(OutlineContoursList, RangeBoxesAgainstFontTools) {
    TOutlineContours list;
    OclGlyph(list);
    // Skewed about the centre of the upright range box of contours 1 .. 2.
    TDoubleRect upright;
    ASSERT_TRUE(list.VisualBoundingBoxRange(upright, 1, 2));
    const TCoordinatePoint c = DoubleRectCenter(upright);
    const double a = -0.3;
    const double t = std::tan(a);
    TOutlineContours range(false);
    range.Add(list.Items(1));
    range.Add(list.Items(2));
    std::vector<std::string> lines = OclContourLines(range);
    lines.push_back("Q ink 3 1 0 0 1 0 0");
    lines.push_back(qm::testing::OracleLine("Q ink 3", {1, 0, t, 1, -t * c.Y, 0}));
    const std::vector<std::string> out = qm::testing::RunPythonOracle(kOclBoundsOracle, lines);
    ASSERT_EQ(out.size(), 2u);
    OclExpectBox(upright, qm::testing::OracleNumbers(out[0]), 0.01);
    TDoubleRect skewed;
    ASSERT_TRUE(list.VisualBoundingBoxRangeSkewed(skewed, 1, 2, a));
    OclExpectBox(skewed, qm::testing::OracleNumbers(out[1]), 0.01);
    TDoubleRect straight;
    ASSERT_TRUE(list.VisualBoundingBoxRangeSkewed(straight, 1, 2, 0));
    EXPECT_TRUE(OclSameBox(straight, upright));

    // (0, 0) means every contour; the two-point contour never counts here.
    TDoubleRect all;
    ASSERT_TRUE(list.VisualBoundingBoxRange(all, 0, 0));
    EXPECT_LT(all.Bottom, 700);
    EXPECT_EQ(list.CalculateContourVisualBoundings().Bottom, 700);

    const TDoubleRect marker{1, 2, 3, 4};
    struct {
        int32_t Index;
        int32_t Count;
    } const bad[] = {{2, 3}, {-1, 2}, {1, 0}, {0, -1}, {4, 1}, {3, 1}, {2147483647, 2147483647}};
    for (const auto& r : bad) {
        TDoubleRect box = marker;
        EXPECT_FALSE(list.VisualBoundingBoxRange(box, r.Index, r.Count)) << r.Index << " " << r.Count;
        EXPECT_FALSE(list.VisualBoundingBoxRangeSkewed(box, r.Index, r.Count, 0.2));
        EXPECT_TRUE(OclSameBox(box, marker));
    }
}

TEST(OutlineContoursList, EmptyContoursInBoxes) {
    TOutlineContours list;
    TDoubleRect box;
    EXPECT_TRUE(OclSameBox(list.CalculateContourGlyfBoundings(), TDoubleRect{}));
    EXPECT_FALSE(list.VisualBoundingBoxRange(box, 0, 0));
    TBoundingRects rects = list.CalcBoundings(10);
    EXPECT_TRUE(OclSameBox(rects.BoundingBoxRevSlanted, TDoubleRect{}));
    rects.BoundingBoxInk = TDoubleRect{1, 1, 2, 2};
    rects.Init();
    EXPECT_TRUE(OclSameBox(rects.BoundingBoxInk, TDoubleRect{}));

    // A contour without points is not drawn: the ink box ignores it, the point box takes in (0, 0).
    list.Add(std::make_unique<TContour>(TBezierCurve::bcQuadraticTTF));
    OclSquare(list, 100, 100, 200, 300);
    OclExpectBox(list.CalculateContourVisualBoundings(), {100, 100, 200, 300}, 1e-9);
    OclExpectBox(list.CalculateContourGlyfBoundings(), {0, 0, 200, 300}, 1e-9);
    ASSERT_TRUE(list.VisualBoundingBoxRange(box, 0, 2));
    OclExpectBox(box, {100, 100, 200, 300}, 1e-9);
}

TEST(OutlineContoursList, PathElement) {
    TOutlineContours list;
    EXPECT_EQ(list.ToPath(false, u""), u"<path d=\"\" />");
    OclSquare(list, 0, 0, 10, 10);
    list.Add(std::make_unique<TContour>(TBezierCurve::bcQuadraticTTF));
    OclSquare(list, 20, 0, 30, 10);
    const std::u16string a = qm::ToPath(*list.Items(0), false);
    const std::u16string b = qm::ToPath(*list.Items(2), false);
    ASSERT_FALSE(a.empty());
    EXPECT_EQ(list.ToPath(false, u""), u"<path d=\"" + a + u" " + b + u"\" />");
    EXPECT_EQ(list.ToPath(true, u"fill=\"red\""), u"<path d=\"" + a + u" " + b + u"\" fill=\"red\"/>");
}

TEST(OutlineContoursList, RemoveRedundantPointsCleansEveryContour) {
    TOutlineContours list;
    // Each square has a point halfway along an edge.
    OclQuad(list, {{0, 0, true}, {0, 50, true}, {0, 100, true}, {100, 100, true}, {100, 0, true}});
    OclQuad(list, {{200, 0, true}, {200, 100, true}, {300, 100, true}, {300, 50, true}, {300, 0, true}});
    OclSquare(list, 400, 0, 500, 100);
    EXPECT_TRUE(list.RemoveRedundantPoints(true, true, 1, 1));
    EXPECT_EQ(list.Items(0)->Count(), 4);
    EXPECT_EQ(list.Items(1)->Count(), 4);
    EXPECT_EQ(list.Items(2)->Count(), 4);
    EXPECT_FALSE(list.RemoveRedundantPoints(true, true, 1, 1));
}

TEST(OutlineContoursList, PairsAndSvgOrder) {
    // Cubic contours that never had their direction worked out count as holes: crossings give no pair
    // and containment alone decides the order.
    const TBezierCurve cff = TBezierCurve::bcCubicCFF;
    {
        TOutlineContours list;
        TContour* counter = OclSquare(list, 100, 100, 200, 200, cff);
        TContour* dot = OclSquare(list, 500, 0, 600, 100, cff);
        TContour* outer = OclSquare(list, 0, 0, 300, 300, cff);
        TContour* inner = OclSquare(list, 140, 140, 160, 160, cff);
        list.OrderBySVG();
        ASSERT_EQ(list.Count(), 4);
        // Every container comes before what it holds: each pass moves the contours it frees to the
        // front, so the dot and the innermost square, freed first, end up behind.
        EXPECT_EQ(list.Items(0), outer);
        EXPECT_EQ(list.Items(1), counter);
        EXPECT_EQ(list.Items(2), inner);
        EXPECT_EQ(list.Items(3), dot);
    }
    {
        TOutlineContours list;
        TContour* a = OclSquare(list, 0, 0, 100, 100, cff);
        TContour* b = OclSquare(list, 50, 50, 150, 150, cff);
        TContourPairs pairs;
        TContourSelection selection;
        list.BuildContourPairs(pairs, &selection);
        EXPECT_EQ(pairs.Count(), 0);
        ASSERT_EQ(selection.Count(), 2);
        EXPECT_EQ(selection.Items(0), 0);
        EXPECT_EQ(selection.Items(1), 1);
        list.OrderBySVG();
        EXPECT_EQ(list.Items(0), b);
        EXPECT_EQ(list.Items(1), a);
    }
    {
        // Quadratic contours hold the clockwise default, so crossing ones are both outer and hold each
        // other for ever: the ordering stops and leaves them where they are.
        TOutlineContours list;
        TContour* a = OclSquare(list, 0, 0, 100, 100);
        TContour* b = OclSquare(list, 50, 50, 150, 150);
        TContour* c = OclSquare(list, 300, 0, 400, 100);
        TContourPairs pairs;
        list.BuildContourPairs(pairs, nullptr);
        ASSERT_EQ(pairs.Count(), 2);
        EXPECT_EQ(pairs.Items(0)->fContour1, b);
        EXPECT_EQ(pairs.Items(0)->fContour2, a);
        EXPECT_EQ(pairs.Items(0)->fContourMatch, TContourMatch::cmThroughMaybe);
        EXPECT_EQ(pairs.Items(1)->fContour1, a);
        list.OrderBySVG();
        EXPECT_EQ(list.Items(0), c);
        EXPECT_EQ(list.Items(1), a);
        EXPECT_EQ(list.Items(2), b);
    }
}

TEST(OutlineContoursList, MinDistanceBetweenContours) {
    TOutlineContours list;
    OclSquare(list, 0, 0, 100, 100);
    EXPECT_EQ(list.CalculateMinDistanceBetweenContours(0), -1);
    OclSquare(list, 130, 0, 230, 100);
    OclSquare(list, 110, 0, 120, 100);
    EXPECT_NEAR(list.CalculateMinDistanceBetweenContours(0), 10, 1e-9);
    EXPECT_NEAR(list.CalculateMinDistanceBetweenContours(1), 10, 1e-9);
    EXPECT_THROW(list.CalculateMinDistanceBetweenContours(3), EArgumentOutOfRangeException);
}

TEST(OutlineContoursList, Compatible) {
    using I = TLayerCompatibilityIssue;
    TOutlineContours empty;
    TOutlineContours other;
    EXPECT_EQ(empty.Compatible(other), TInterpolationIssues{});
    TOutlineContours a;
    OclGlyph(a);
    EXPECT_EQ(a.Compatible(empty), TInterpolationIssues{I::lciOutlines});

    struct Case {
        const char* Name;
        void (*Change)(TOutlineContours&);
        TInterpolationIssues Expected;
    } const cases[] = {
        {"same", [](TOutlineContours&) {}, {}},
        // A point count and, further on, an open contour: the point count is reported alone.
        {"points first",
         [](TOutlineContours& b) {
             b.Items(1)->AddNewPointDouble(1, 1, true);
             b.Items(2)->SetClosed(false);
         },
         {I::lciOutlines, I::lciOutlineContourMismatch}},
        {"node type",
         [](TOutlineContours& b) { b.Items(2)->Items(1)->OnCurve = true; },
         {I::lciOutlineNodeType}},
        {"flavour",
         [](TOutlineContours& b) {
             auto cubic = std::make_unique<TContour>(TBezierCurve::bcCubicCFF);
             for (const TTrueTypePoint* p : *b.Items(3)) {
                 cubic->AddNewPointDouble(p->Coordinate.X, p->Coordinate.Y, p->OnCurve);
             }
             b.SetItems(3, cubic.release());
         },
         {I::lciOutlines, I::lciOutlineContourFlavour}},
        {"closed", [](TOutlineContours& b) { b.Items(3)->SetClosed(false); }, {I::lciOutlines}},
    };
    for (const Case& c : cases) {
        TOutlineContours b;
        b.Assign(a);
        c.Change(b);
        EXPECT_EQ(a.Compatible(b), c.Expected) << c.Name;
    }
}

TEST(OutlineContoursList, CompatibleExtended) {
    using X = TLayerCompatibilityIssueExtended;
    TOutlineContours a;
    OclSquare(a, 0, 0, 100, 100);
    OclSquare(a, 300, 0, 400, 100);
    TOutlineContours b;
    b.Assign(a);
    EXPECT_EQ(a.CompatibleExtended(b), TInterpolationIssuesExtended{});

    // Contour 1 of the other master starts two points further on.
    b.Items(1)->SetFirstPoint(2);
    EXPECT_EQ(a.CompatibleExtended(b), TInterpolationIssuesExtended{X::lciOutlineContourStart});
    EXPECT_EQ(a.Items(0)->RecommendedStartPoint, 0);
    EXPECT_EQ(a.Items(1)->RecommendedStartPoint, 2);

    // A square and a wide rectangle listed in swapped order, the square also reversed: the swap is
    // reported alone, the reversal stays recommended.
    TOutlineContours d;
    OclSquare(d, 0, 0, 100, 100);
    OclSquare(d, 300, 0, 600, 100);
    TOutlineContours e;
    OclSquare(e, 300, 0, 600, 100);
    OclAdd(e, TBezierCurve::bcQuadraticTTF, {{0, 0, true}, {100, 0, true}, {100, 100, true}, {0, 100, true}});
    EXPECT_EQ(d.CompatibleExtended(e), TInterpolationIssuesExtended{X::lciOutlineContourSwapped});
    EXPECT_TRUE(d.Items(0)->RecommendedSwap);
    EXPECT_TRUE(d.Items(1)->RecommendedSwap);
    EXPECT_TRUE(d.Items(0)->RecommendedChangeDirection || d.Items(1)->RecommendedChangeDirection);

    // A second call starts from fresh recommendations.
    EXPECT_EQ(d.CompatibleExtended(d), TInterpolationIssuesExtended{});
    EXPECT_FALSE(d.Items(0)->RecommendedSwap || d.Items(1)->RecommendedSwap);
    EXPECT_FALSE(d.Items(0)->RecommendedChangeDirection || d.Items(1)->RecommendedChangeDirection);

    TOutlineContours fewer;
    OclSquare(fewer, 0, 0, 100, 100);
    EXPECT_THROW(a.CompatibleExtended(fewer), EArgumentOutOfRangeException);
}

} // namespace
} // namespace QM_UNITY_ID
