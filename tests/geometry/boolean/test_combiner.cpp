// Union, intersection and exclusion of contours, judged by fontTools: the winding numbers of the input
// and of the result at a grid of points (fontTools.pens.pointInsidePen) and the result's area
// (fontTools.pens.areaPen).

#include "geometry/boolean/combiner.h"

#include "geometry/boolean/point_location.h"
#include "rtl/exceptions.h"
#include "support/processor_time.h"
#include "support/python_oracle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace qm;
using qm::testing::OracleNumbers;
using qm::testing::RunPythonOracle;

namespace QM_UNITY_ID {
namespace {

constexpr TBezierCurve kQuad = TBezierCurve::bcQuadraticTTF;
constexpr TBezierCurve kCubic = TBezierCurve::bcCubicCFF;

struct Pt {
    double x;
    double y;
    bool on = true;
};

std::unique_ptr<TContour> MakeContour(TBezierCurve aKind, const std::vector<Pt>& aPoints) {
    auto contour = std::make_unique<TContour>(aKind);
    for (const Pt& p : aPoints) {
        contour->AddNewPointDouble(p.x, p.y, p.on);
    }
    return contour;
}

// Clockwise (y up) unless aClockwise is false.
std::vector<Pt> Rect(double x0, double y0, double x1, double y1, bool aClockwise = true) {
    if (aClockwise) {
        return {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}};
    }
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

// A quadratic circle of eight off-curve points, clockwise.
std::vector<Pt> Circle(double cx, double cy, double r) {
    std::vector<Pt> points;
    const double k = r / std::cos(M_PI / 8);
    for (int i = 0; i < 8; ++i) {
        const double a = -i * M_PI / 4;
        points.push_back({cx + k * std::cos(a), cy + k * std::sin(a), false});
    }
    return points;
}

struct Shape {
    TBezierCurve kind;
    std::vector<Pt> points;
};

Shape Moved(const Shape& aShape, double dx, double dy) {
    Shape moved = aShape;
    for (Pt& p : moved.points) {
        p.x += dx;
        p.y += dy;
    }
    return moved;
}

std::unique_ptr<TOutlineContours> MakeSource(const std::vector<Shape>& aShapes) {
    auto source = std::make_unique<TOutlineContours>();
    for (const Shape& shape : aShapes) {
        source->Add(MakeContour(shape.kind, shape.points));
    }
    return source;
}

const char* const kWindingOracle = R"PY(
import sys
from fontTools.pens.areaPen import AreaPen
from fontTools.pens.pointInsidePen import PointInsidePen

glyphs, tests = [], []
for line in open(sys.argv[1]):
    f = line.split()
    if not f:
        continue
    if f[0] == 'G':
        glyphs.append([])
    elif f[0] == 'C':
        glyphs[-1].append((f[1] == '1', []))
    elif f[0] == 'P':
        glyphs[-1][-1][1].append((float(f[1]), float(f[2]), f[3] == '1'))
    elif f[0] == 'T':
        tests.append((float(f[1]), float(f[2])))

def draw(pen, quad, pts):
    if not pts:
        return
    ons = [i for i, p in enumerate(pts) if p[2]]
    if not ons:
        if quad:
            first, last = pts[0], pts[-1]
            start = ((first[0] + last[0]) / 2, (first[1] + last[1]) / 2)
            pen.moveTo(start)
            pen.qCurveTo(*[p[:2] for p in pts], start)
            pen.closePath()
        else:
            pen.moveTo(pts[0][:2])
            for p in pts[1:]:
                pen.lineTo(p[:2])
            pen.closePath()
        return
    rot = pts[ons[0]:] + pts[:ons[0]]
    pen.moveTo(rot[0][:2])
    offs = []
    for p in rot[1:] + [rot[0]]:
        if not p[2]:
            offs.append(p[:2])
            continue
        if not offs:
            pen.lineTo(p[:2])
        elif quad:
            pen.qCurveTo(*offs, p[:2])
        elif len(offs) == 2:
            pen.curveTo(*offs, p[:2])
        else:
            for o in offs:
                pen.lineTo(o)
            pen.lineTo(p[:2])
        offs = []
    pen.closePath()

def draw_glyph(pen, glyph):
    for quad, pts in glyph:
        draw(pen, quad, pts)

with open(sys.argv[2], 'w') as out:
    for g in glyphs:
        pen = AreaPen()
        draw_glyph(pen, g)
        out.write('A %r\n' % pen.value)
    for t in tests:
        ws = []
        for g in glyphs:
            pen = PointInsidePen(None, t, evenOdd=False)
            draw_glyph(pen, g)
            ws.append(str(pen.getWinding()))
        out.write('W ' + ' '.join(ws) + '\n')
)PY";

void AddGlyphLines(std::vector<std::string>& aLines, const TOutlineContours& aContours) {
    aLines.push_back("G");
    for (const TContour* contour : aContours) {
        aLines.push_back(contour->BezierCurve() == kQuad ? "C 1" : "C 0");
        for (const TTrueTypePoint* p : *contour) {
            aLines.push_back(qm::testing::OracleLine("P", {p->Coordinate.X, p->Coordinate.Y}) +
                             (p->OnCurve ? " 1" : " 0"));
        }
    }
}

bool Wanted(TMSIOperation aOperation, int w) {
    switch (aOperation) {
    case TMSIOperation::opIntersection:
        return std::abs(w) >= 2;
    case TMSIOperation::opExclusion:
        return std::abs(w) == 1;
    case TMSIOperation::opUnion:
        break;
    }
    return w != 0;
}

struct OracleVerdict {
    double resultArea = 0; // fontTools' sign: clockwise contours count negative
    int mismatches = 0;
    int overlapping = 0; // grid points covered twice by the result
    std::string firstMismatch;
};

// The input's winding (fontTools) decides at every grid point whether the result must cover it.
OracleVerdict JudgeByOracle(const TOutlineContours& aInput, const TOutlineContours& aResult,
                            TMSIOperation aOperation) {
    std::vector<std::string> lines;
    AddGlyphLines(lines, aInput);
    AddGlyphLines(lines, aResult);
    const TDoubleRect box = aInput.CalculateContourGlyfBoundings();
    const double x0 = std::min(box.Left, box.Right) - 10;
    const double x1 = std::max(box.Left, box.Right) + 10;
    const double y0 = std::min(box.Top, box.Bottom) - 10;
    const double y1 = std::max(box.Top, box.Bottom) + 10;
    constexpr int kSteps = 37;
    for (int i = 0; i < kSteps; ++i) {
        for (int j = 0; j < kSteps; ++j) {
            // Offsets of 0.37 and 0.61 of a step keep grid points off the round coordinates of the
            // fixtures' edges.
            lines.push_back(qm::testing::OracleLine(
                "T", {x0 + (x1 - x0) * (i + 0.37) / kSteps, y0 + (y1 - y0) * (j + 0.61) / kSteps}));
        }
    }
    const std::vector<std::string> out = RunPythonOracle(kWindingOracle, lines);
    OracleVerdict verdict;
    EXPECT_EQ(out.size(), 2u + kSteps * kSteps);
    if (out.size() != 2u + kSteps * kSteps) {
        return verdict;
    }
    verdict.resultArea = OracleNumbers(out[1].substr(2))[0];
    for (size_t k = 2; k < out.size(); ++k) {
        const std::vector<double> w = OracleNumbers(out[k].substr(2));
        const int in = static_cast<int>(w[0]);
        const int res = static_cast<int>(w[1]);
        if (Wanted(aOperation, in) != (res != 0)) {
            if (verdict.mismatches++ == 0) {
                verdict.firstMismatch = lines[lines.size() - out.size() + k] + " input " +
                                        std::to_string(in) + " result " + std::to_string(res);
            }
        }
        if (std::abs(res) > 1) {
            ++verdict.overlapping;
        }
    }
    return verdict;
}

struct BooleanCase {
    const char* name;
    std::vector<Shape> shapes;
    TMSIOperation operation;
    int contours; // expected result contours; -1: not fixed
    double area;  // expected |area| of the result; < 0: not fixed
};

std::vector<BooleanCase> BooleanCases() {
    const auto u = TMSIOperation::opUnion;
    const auto x = TMSIOperation::opIntersection;
    const auto e = TMSIOperation::opExclusion;
    const Shape a{kQuad, Rect(0, 0, 100, 100)};
    const Shape b{kQuad, Rect(50, 50, 150, 150)};
    // An affine image of the cubic (0, 0), (100, 100), (0, 100), (100, 0), whose tangent vanishes at
    // t = 0.5: a cusp. (The image keeps fontTools' cubic solver away from the curve's degenerate y.)
    const Shape cusp{kCubic, {{0, 0}, {120, 110, false}, {20, 100, false}, {100, 10}}};
    // Outlines of DejaVu Sans Bold, each with its copy moved by (37, 23). A five-pointed star ring whose
    // hole (a pentagram) shares every tip with the outline (U+2729), with controls on their on-curve
    // points; six arms around a hexagonal hole that touches them at its corners only (U+2732).
    const Shape star{kQuad, {{48, 933},   {48, 933, false},   {572, 1064},  {572, 1064, false},
                             {858, 1522}, {858, 1522, false}, {1144, 1064}, {1144, 1064, false},
                             {1668, 933}, {1668, 933, false}, {1323, 518},  {1323, 518, false},
                             {1359, -19}, {1359, -19, false}, {858, 182},   {858, 182, false},
                             {357, -19},  {357, -19, false},  {393, 518},   {393, 518, false}}};
    const Shape pentagram{kQuad,
                          {{858, 1522},
                           {667, 933},
                           {48, 933},
                           {548, 569},
                           {357, -19},
                           {858, 345},
                           {1359, -19},
                           {1168, 569},
                           {1668, 933},
                           {1049, 933}}};
    const std::vector<Shape> stars = {star, pentagram, Moved(star, 37, 23), Moved(pentagram, 37, 23)};
    const Shape hexagon{kQuad,
                        {{738, 954},
                         {738, 954, false},
                         {618, 747},
                         {618, 747, false},
                         {738, 538},
                         {738, 538, false},
                         {978, 538},
                         {978, 538, false},
                         {1098, 747},
                         {1098, 747, false},
                         {978, 954},
                         {978, 954, false}}};
    const Shape arms{kQuad, {{618, 747},  {618, 747, false},  {152, 1016},  {272, 1224},
                             {738, 954},  {738, 954, false},  {738, 1493},  {978, 1492},
                             {978, 954},  {978, 954, false},  {1444, 1224}, {1564, 1016},
                             {1098, 747}, {1098, 747, false}, {1564, 477},  {1444, 269},
                             {978, 538},  {978, 538, false},  {978, 0},     {738, 0},
                             {738, 538},  {738, 538, false},  {272, 269},   {152, 477}}};
    const std::vector<Shape> asterisks = {hexagon, arms, Moved(hexagon, 37, 23), Moved(arms, 37, 23)};
    // The ring of U+06BC under the stroke that crosses its top, and the ring's moved copy: the
    // crescents where only one of the two holes lies are covered once.
    const Shape ringHole{kQuad,
                         {{506, -80},
                          {506, -44, false},
                          {480, -18},
                          {455, 7, false},
                          {381, 7, false},
                          {331, -43, false},
                          {331, -80},
                          {331, -118, false},
                          {381, -168, false},
                          {455, -168, false},
                          {480, -142},
                          {506, -117, false}}};
    const Shape ring{kQuad,
                     {{637, 12, false},
                      {637, -172, false},
                      {574, -236},
                      {510, -300, false},
                      {326, -300, false},
                      {263, -236},
                      {199, -172, false},
                      {199, 12, false},
                      {263, 76},
                      {326, 139, false},
                      {510, 139, false},
                      {574, 76}}};
    const Shape stroke{kQuad,
                       {{597, 371},
                        {597, 189, false},
                        {529, 92},
                        {465, 0, false},
                        {337, 0},
                        {337, 0, false},
                        {-20, 0},
                        {-20, 0, false},
                        {-20, 256},
                        {-20, 256, false},
                        {78, 256},
                        {146, 256, false},
                        {190, 300},
                        {239, 349, false},
                        {239, 455},
                        {239, 455, false},
                        {239, 600},
                        {597, 600}}};
    const std::vector<Shape> rings = {ringHole, ring, stroke, Moved(ringHole, 37, 23), Moved(ring, 37, 23)};
    // A square with a spike into it whose two curves share their control point (a cusp at the tip),
    // and its moved copy: each spike lies inside the other square.
    const Shape spiked{kQuad,
                       {{0, 0},
                        {0, 100},
                        {40, 100},
                        {45, 60, false},
                        {55, 40},
                        {45, 60, false},
                        {60, 100},
                        {100, 100},
                        {100, 0}}};
    const std::vector<Shape> spikes = {spiked, Moved(spiked, 37, 23)};
    return {
        {"StarRingSharingCornersUnion", stars, u, -1, -1},
        {"StarRingSharingCornersIntersection", stars, x, -1, -1},
        {"StarRingSharingCornersExclusion", stars, e, -1, -1},
        {"ArmsAroundTouchingHoleIntersection", asterisks, x, -1, -1},
        {"ArmsAroundTouchingHoleExclusion", asterisks, e, -1, -1},
        {"CrescentsBetweenRingsExclusion", rings, e, -1, -1},
        {"CuspSharingItsControlUnion", spikes, u, -1, -1},
        {"CuspSharingItsControlExclusion", spikes, e, -1, -1},
        {"UnionSquares", {a, b}, u, 1, 17500},
        {"IntersectSquares", {a, b}, x, 1, 2500},
        {"ExcludeSquares", {a, b}, e, 2, 15000},
        {"UnionNestedSameDirection", {a, {kQuad, Rect(25, 25, 75, 75)}}, u, 1, 10000},
        {"UnionNestedHole", {a, {kQuad, Rect(25, 25, 75, 75, false)}}, u, 2, 7500},
        {"UnionHoleCrossingSquare",
         {a, {kQuad, Rect(25, 25, 75, 75, false)}, {kQuad, Rect(60, 40, 130, 60)}},
         u,
         -1,
         -1},
        {"IntersectHoleCrossingSquare",
         {a, {kQuad, Rect(25, 25, 75, 75, false)}, {kQuad, Rect(60, 40, 130, 60)}},
         x,
         -1,
         -1},
        {"FigureEight", {{kQuad, {{0, 0}, {100, 100}, {100, 0}, {0, 100}}}}, u, 2, -1},
        {"SharedEdge", {a, {kQuad, Rect(100, 0, 200, 100)}}, u, 1, 20000},
        {"CollinearEdgesUnion", {a, {kQuad, Rect(50, 0, 150, 100)}}, u, 1, 15000},
        {"CollinearEdgesIntersection", {a, {kQuad, Rect(50, 0, 150, 100)}}, x, 1, 5000},
        {"TouchingCorners", {a, {kQuad, Rect(100, 100, 200, 200)}}, u, -1, 20000},
        {"SameTwice", {a, a}, u, 1, 10000},
        {"SameBothWays", {a, {kQuad, Rect(0, 0, 100, 100, false)}}, u, 0, 0},
        {"Apart", {a, {kQuad, Rect(200, 0, 300, 100, false)}}, u, 2, -1},
        {"Sliver", {a, {kQuad, Rect(99, 10, 199, 90)}}, x, 1, 80},
        {"CirclesUnion", {{kQuad, Circle(0, 0, 100)}, {kQuad, Circle(120, 30, 80)}}, u, 1, -1},
        {"CirclesIntersection", {{kQuad, Circle(0, 0, 100)}, {kQuad, Circle(120, 30, 80)}}, x, 1, -1},
        {"CirclesExclusion", {{kQuad, Circle(0, 0, 100)}, {kQuad, Circle(120, 30, 80)}}, e, 2, -1},
        {"CuspUnion", {cusp, {kCubic, Rect(40, -20, 140, 40, false)}}, u, -1, -1},
        {"CuspIntersection", {cusp, {kCubic, Rect(40, -20, 140, 40)}}, x, -1, -1},
        {"TinyContoursDropped", {a, {kQuad, {{500, 500}}}, {kQuad, {{600, 600}, {700, 600}}}}, u, 1, 10000},
        // Two rings, the second moved: their intersection keeps the union of the two holes as its hole.
        {"IntersectRingsKeepsTheHoles",
         {a,
          {kQuad, Rect(30, 30, 70, 70, false)},
          {kQuad, Rect(20, 10, 120, 110)},
          {kQuad, Rect(50, 40, 90, 80, false)}},
         x,
         2,
         4600},
        // What is covered twice is a hole of the exclusion, also where nothing crosses.
        {"ExcludeNestedSquares", {a, {kQuad, Rect(25, 25, 75, 75)}}, e, 2, 7500},
        {"IntersectApartIsEmpty", {a, {kQuad, Rect(200, 0, 300, 100)}}, x, 0, 0},
        // Nothing overlaps: the exclusion is its input again, judged with the input's own windings.
        {"ExcludeApartKeepsBoth", {a, {kQuad, Rect(200, 0, 300, 100)}}, e, 2, 20000},
        // A corner 0.01 inside the square: the exclusion's edges along the thin tip lie closer together
        // than the result check's usual side distance.
        {"ExcludeThinTip",
         {a, {kQuad, {{99.99, 50}, {100.6, 120}, {160, 120}, {160, -20}, {100.6, -20}}}},
         e,
         -1,
         -1},
    };
}

class BooleanOperation : public ::testing::TestWithParam<BooleanCase> {};

TEST_P(BooleanOperation, MatchesTheWindingOfTheInput) {
    const BooleanCase& c = GetParam();
    auto source = MakeSource(c.shapes);
    TOutlineContours original;
    original.AddContours(*source);
    TContourMSIManager manager(c.shapes[0].kind, 0);
    ASSERT_TRUE(manager.OverlapAdd(*source, c.operation));
    const TOutlineContours& result = manager.OutlineContours;
    if (c.contours >= 0) {
        EXPECT_EQ(result.Count(), c.contours);
    }
    for (const TContour* contour : result) {
        EXPECT_GE(contour->Count(), 3);
        EXPECT_TRUE(contour->Closed());
        EXPECT_EQ(contour->BezierCurve(), c.shapes[0].kind);
    }
    const OracleVerdict verdict = JudgeByOracle(original, result, c.operation);
    EXPECT_EQ(verdict.mismatches, 0) << verdict.firstMismatch;
    EXPECT_EQ(verdict.overlapping, 0);
    if (c.area >= 0) {
        EXPECT_NEAR(std::abs(verdict.resultArea), c.area, 0.01);
    }
}

INSTANTIATE_TEST_SUITE_P(Contours, BooleanOperation, ::testing::ValuesIn(BooleanCases()),
                         [](const ::testing::TestParamInfo<BooleanCase>& aInfo) { return aInfo.param.name; });

// Twice the signed area of a polygon: negative when it runs clockwise (y up).
double ShoelaceArea(const TContour& aContour) {
    double sum = 0;
    for (int32_t i = 0; i < aContour.Count(); ++i) {
        const TCoordinatePoint& a = aContour.Items(i)->Coordinate;
        const TCoordinatePoint& b = aContour.RealPoint(i + 1)->Coordinate;
        sum += a.X * b.Y - b.X * a.Y;
    }
    return sum;
}

TEST(ContourMSIManager, UnionKeepsTheDirectionOfTheWinding) {
    // Clockwise outer contours stay clockwise and holes run the other way; a lone counter-clockwise
    // contour has winding -1 and stays counter-clockwise.
    auto source = MakeSource({{kQuad, Rect(0, 0, 100, 100)},
                              {kQuad, Rect(25, 25, 75, 75, false)},
                              {kQuad, Rect(200, 0, 300, 100, false)}});
    TContourMSIManager manager(kQuad, 0);
    ASSERT_TRUE(manager.OverlapAdd(*source, TMSIOperation::opUnion));
    ASSERT_EQ(manager.OutlineContours.Count(), 3);
    std::vector<double> areas;
    for (const TContour* contour : manager.OutlineContours) {
        areas.push_back(ShoelaceArea(*contour) / 2);
    }
    std::sort(areas.begin(), areas.end());
    EXPECT_DOUBLE_EQ(areas[0], -10000);
    EXPECT_DOUBLE_EQ(areas[1], 2500);
    EXPECT_DOUBLE_EQ(areas[2], 10000);
}

TEST(ContourMSIManager, EmptySourceAndNonFiniteCoordinatesGiveFalse) {
    TContourMSIManager manager(kQuad, 0);
    TOutlineContours empty;
    EXPECT_FALSE(manager.OverlapAdd(empty, TMSIOperation::opUnion));

    auto bad = MakeSource({{kQuad, Rect(0, 0, 100, 100)}});
    bad->Items(0)->Items(1)->Coordinate.X = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(manager.OverlapAdd(*bad, TMSIOperation::opUnion));
    bad->Items(0)->Items(1)->Coordinate.X = std::numeric_limits<double>::infinity();
    EXPECT_FALSE(manager.OverlapAdd(*bad, TMSIOperation::opUnion));
    EXPECT_EQ(manager.OutlineContours.Count(), 0);
}

TEST(ContourMSIManager, OnlyTinyContoursGiveAnEmptyResult) {
    auto source = MakeSource({{kQuad, {{0, 0}}}, {kQuad, {{10, 0}, {20, 0}}}});
    TContourMSIManager manager(kQuad, 0);
    EXPECT_TRUE(manager.OverlapAdd(*source, TMSIOperation::opUnion));
    EXPECT_EQ(manager.OutlineContours.Count(), 0);
}

TEST(ContourMSIManager, OpenContourComesBackClosedAndResultsAppend) {
    auto source = MakeSource({{kQuad, Rect(0, 0, 100, 100)}});
    source->Items(0)->SetClosed(false);
    TContourMSIManager manager(kQuad, 0);
    ASSERT_TRUE(manager.OverlapAdd(*source, TMSIOperation::opUnion));
    auto second = MakeSource({{kQuad, Rect(200, 0, 300, 100)}});
    ASSERT_TRUE(manager.OverlapAdd(*second, TMSIOperation::opUnion));
    ASSERT_EQ(manager.OutlineContours.Count(), 2);
    EXPECT_TRUE(manager.OutlineContours.Items(0)->Closed());
}

TEST(ContourMSIManager, ImpliedOnCurvePointAtACrossingBecomesReal) {
    // The circle's implied on-curve points lie at -22.5 + 45k degrees; the square's left edge passes
    // through the two at +-22.5 degrees, so the crossings fall on them.
    const double x = 100 * std::cos(M_PI / 8);
    const double y = 100 * std::sin(M_PI / 8);
    auto source = MakeSource({{kQuad, Circle(0, 0, 100)}, {kQuad, Rect(x, -100, 200, 100)}});
    TContourMSIManager manager(kQuad, 0);
    ASSERT_TRUE(manager.OverlapAdd(*source, TMSIOperation::opUnion));
    ASSERT_EQ(manager.OutlineContours.Count(), 1);
    int kept = 0;
    for (const TTrueTypePoint* p : *manager.OutlineContours.Items(0)) {
        kept += p->OnCurve && std::abs(p->Coordinate.X - x) < 1e-6 &&
                std::abs(std::abs(p->Coordinate.Y) - y) < 1e-6;
    }
    EXPECT_EQ(kept, 2);
}

TEST(ContourMSIManager, BudgetIsClampedAndCountsProcessorTimeFromCreation) {
    struct Row {
        uint64_t asked;
        uint64_t kept;
    };
    for (const Row row : {Row{0, 5000}, Row{1, 1}, Row{4999, 4999}, Row{5000, 5000}, Row{13000, 5000}}) {
        EXPECT_EQ(TContourMSIManager(kQuad, row.asked).Timeout(), row.kept) << row.asked;
    }
    // The budget counts the thread's processor time: sleeping uses none of it, working does.
    TContourMSIManager resting(kQuad, 10);
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    EXPECT_NO_THROW(resting.CheckTimeout());
    TContourMSIManager manager(kQuad, 1);
    qm::testing::SpendProcessorTime(20);
    auto source = MakeSource({{kQuad, Rect(0, 0, 100, 100)}, {kQuad, Rect(50, 50, 150, 150)}});
    try {
        manager.OverlapAdd(*source, TMSIOperation::opUnion);
        ADD_FAILURE() << "no exception";
    } catch (const Exception& error) {
        EXPECT_EQ(error.Message(), u"Operation failed: too many or too complex contours. [Error E8140]");
    }
    EXPECT_EQ(manager.OutlineContours.Count(), 0);
}

TEST(ContourMSIManager, MixedCurveKindsRaise) {
    auto source = std::make_unique<TOutlineContours>();
    source->Add(MakeContour(kQuad, Circle(0, 0, 100)));
    source->Add(MakeContour(kCubic, {{50, 0}, {100, 100, false}, {150, 100, false}, {200, 0}, {125, -100}}));
    TContourMSIManager manager(kQuad, 0);
    try {
        manager.OverlapAdd(*source, TMSIOperation::opUnion);
        ADD_FAILURE() << "no exception";
    } catch (const Exception& error) {
        EXPECT_EQ(error.Message(), u"Cannot combine cubic with quadratic curves");
    }
}

TEST(ContourMSIManager, ResultCheckRejectsLostAndOverlappingRegions) {
    TContourMSIList input(0);
    input.Add(*MakeContour(kQuad, Rect(0, 0, 100, 100)));
    input.Add(*MakeContour(kQuad, Rect(200, 0, 300, 100)));
    auto both = MakeSource({{kQuad, Rect(0, 0, 100, 100)}, {kQuad, Rect(200, 0, 300, 100)}});
    EXPECT_TRUE(CheckCombinedResult(input, *both, TMSIOperation::opUnion));
    auto lost = MakeSource({{kQuad, Rect(0, 0, 100, 100)}});
    EXPECT_FALSE(CheckCombinedResult(input, *lost, TMSIOperation::opUnion));
    auto crossing = MakeSource(
        {{kQuad, Rect(0, 0, 100, 100)}, {kQuad, Rect(200, 0, 300, 100)}, {kQuad, Rect(50, 50, 250, 60)}});
    EXPECT_FALSE(CheckCombinedResult(input, *crossing, TMSIOperation::opUnion));
    // Two halves that share an edge cover the right area but leave an edge inside the fill.
    auto halves = MakeSource(
        {{kQuad, Rect(0, 0, 50, 100)}, {kQuad, Rect(50, 0, 100, 100)}, {kQuad, Rect(200, 0, 300, 100)}});
    EXPECT_FALSE(CheckCombinedResult(input, *halves, TMSIOperation::opUnion));
}

// A cubic circle of four arcs, clockwise.
std::vector<Pt> CubicCircle(double cx, double cy, double r) {
    const double k = r * 0.5522847498;
    return {{cx, cy + r}, {cx + k, cy + r, false}, {cx + r, cy + k, false},
            {cx + r, cy}, {cx + r, cy - k, false}, {cx + k, cy - r, false},
            {cx, cy - r}, {cx - k, cy - r, false}, {cx - r, cy - k, false},
            {cx - r, cy}, {cx - r, cy + k, false}, {cx - k, cy + r, false}};
}

// The check counts windings on the curves themselves: a test point 0.02 beside a curved edge must fall
// on the right side for both curve kinds, and crossing arcs must be found.
TEST(ContourMSIManager, ResultCheckJudgesCurvedOutlines) {
    struct Row {
        TBezierCurve kind;
        std::vector<Pt> first;
        std::vector<Pt> second;
    };
    for (const Row& row : {Row{kQuad, Circle(0, 0, 100), Circle(120, 30, 80)},
                           Row{kCubic, CubicCircle(0, 0, 100), CubicCircle(120, 30, 80)}}) {
        TContourMSIList input(0);
        input.Add(*MakeContour(row.kind, row.first));
        input.Add(*MakeContour(row.kind, row.second));
        auto source = MakeSource({{row.kind, row.first}, {row.kind, row.second}});
        TContourMSIManager manager(row.kind, 0);
        ASSERT_TRUE(manager.OverlapAdd(*source, TMSIOperation::opUnion));
        EXPECT_TRUE(CheckCombinedResult(input, manager.OutlineContours, TMSIOperation::opUnion));
        // The input itself: the circles cross.
        EXPECT_FALSE(CheckCombinedResult(input, *source, TMSIOperation::opUnion));
        auto one = MakeSource({{row.kind, row.first}});
        EXPECT_FALSE(CheckCombinedResult(input, *one, TMSIOperation::opUnion));
        // The union shrunk by a hair still fails: its edges no longer separate filled from empty.
        TOutlineContours shrunk;
        shrunk.AddContours(manager.OutlineContours);
        for (TContour* contour : shrunk) {
            for (TTrueTypePoint* point : *contour) {
                point->Coordinate.X = 20 + (point->Coordinate.X - 20) * 0.999;
                point->Coordinate.Y = 15 + (point->Coordinate.Y - 15) * 0.999;
            }
        }
        EXPECT_FALSE(CheckCombinedResult(input, shrunk, TMSIOperation::opUnion));
    }
}

// Outlines that come within a hair of each other do not cross, and outlines that overlap by a hair do:
// the crossing search of the check must not pass over a thin crossing of arcs whose boxes overlap widely.
// Each pair of circles is placed along a direction in which both reach farthest, so they touch there when
// their centres lie twice that reach apart.
TEST(ContourMSIManager, ResultCheckTellsArcsCrossingByAHairFromArcsAHairApart) {
    const double quadReach = (100 * std::cos(M_PI / 8) + 100 / std::cos(M_PI / 8)) / 2;
    const double cubicDiagonalReach = std::sqrt(2.0) * (3 * 100 * 0.5522847498 + 4 * 100) / 8;
    struct Row {
        TBezierCurve kind;
        std::vector<Pt> (*circle)(double, double, double);
        double angle;
        double reach;
    };
    const Row rows[] = {
        {kQuad, Circle, 0, quadReach},
        {kQuad, Circle, M_PI / 2, quadReach},
        {kQuad, Circle, M_PI, quadReach},
        {kCubic, CubicCircle, 0, 100},
        {kCubic, CubicCircle, -M_PI / 2, 100},
        {kCubic, CubicCircle, M_PI / 4, cubicDiagonalReach},
        {kCubic, CubicCircle, 3 * M_PI / 4, cubicDiagonalReach},
    };
    for (const Row& row : rows) {
        for (const double gap : {0.5, 0.05, -0.05, -0.5}) {
            const double d = 2 * row.reach + gap;
            const auto first = row.circle(0, 0, 100);
            const auto second = row.circle(d * std::cos(row.angle), d * std::sin(row.angle), 100);
            TContourMSIList input(0);
            input.Add(*MakeContour(row.kind, first));
            input.Add(*MakeContour(row.kind, second));
            auto result = MakeSource({{row.kind, first}, {row.kind, second}});
            EXPECT_EQ(CheckCombinedResult(input, *result, TMSIOperation::opUnion), gap > 0)
                << "angle " << row.angle << ", gap " << gap;
        }
    }
    // A straight edge beside the quadratic circle's arc, and crossing it.
    for (const double gap : {0.5, 0.05, -0.05, -0.3}) {
        const auto circle = Circle(0, 0, 100);
        const auto square = Rect(quadReach + gap, -50, quadReach + gap + 100, 50);
        TContourMSIList input(0);
        input.Add(*MakeContour(kQuad, circle));
        input.Add(*MakeContour(kQuad, square));
        auto result = MakeSource({{kQuad, circle}, {kQuad, square}});
        EXPECT_EQ(CheckCombinedResult(input, *result, TMSIOperation::opUnion), gap > 0) << "gap " << gap;
    }
}

TEST(ContourMSIJoin, SquaresSharingAnEdgeMergeIntoOneOutline) {
    TContourMSIList list(0);
    list.Add(*MakeContour(kQuad, Rect(0, 0, 100, 100)));
    list.Add(*MakeContour(kQuad, Rect(100, 0, 200, 100)));
    // The shared edge must exist as points in both contours, as crossing detection leaves it.
    for (TContourMSI* contour : list.ContourList) {
        contour->UnitedDirection = 1;
    }
    JoinContours(list);
    // The trace passes the shared corner twice; the one-point loop cut off there is dropped later.
    const TContourMSI* outline = nullptr;
    for (const TContourMSI* contour : list.ContourList) {
        if (contour->Count() >= 3) {
            EXPECT_EQ(outline, nullptr);
            outline = contour;
        }
    }
    ASSERT_NE(outline, nullptr);
    const TContourMSI& merged = *outline;
    EXPECT_EQ(merged.UnitedDirection, 1);
    int corners = 0;
    for (const TTrueTypePointMSI* p : merged) {
        corners += (std::abs(p->Coordinate.X - 100) > 1e-9) ? 1 : 0;
    }
    EXPECT_EQ(corners, 4);
}

// Two contours of one winding running opposite ways round may be a loop and a region nested in it, which
// are not merged; others are merged along every edge one runs the other way from the other. Pairs
// without such an edge are left as they are, whether nested or not.
TEST(ContourMSIJoin, OppositeContoursMergeOnlyAlongAnEdgeRunTheOtherWay) {
    const std::vector<Pt> square = Rect(0, 0, 100, 100);
    struct Case {
        const char* Name;
        std::vector<Pt> Other;
        bool Merged;
    };
    const std::vector<Case> cases = {
        // The bottom edge, run the other way, and a stretch beyond the square: they overlap.
        {"overlapping", {{0, 0}, {100, 0}, {150, 0}, {150, 50}, {0, 50}}, true},
        // Inside the square along its bottom edge: a nested region.
        {"nested", Rect(0, 0, 100, 50, false), false},
        // Beside it: the shared edge runs the same way in both.
        {"beside", Rect(100, 0, 200, 100, false), false},
        // Only a corner in common.
        {"corner", Rect(100, 100, 200, 200, false), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TContourMSIList list(0);
        list.Add(*MakeContour(kQuad, square));
        list.Add(*MakeContour(kQuad, c.Other));
        TContourMSI* first = list.Get(0);
        TContourMSI* second = list.Get(1);
        for (TContourMSI* contour : list.ContourList) {
            contour->UnitedDirection = 1;
        }
        ASSERT_NE(ContourDirection(*first), ContourDirection(*second));
        JoinContours(list);
        const bool unchanged =
            list.Count() == 2 && list.ContourList.Contains(first) && list.ContourList.Contains(second);
        EXPECT_EQ(!unchanged, c.Merged);
    }
}

TEST(ContourMSIJoin, RemoveEqualContoursKeepsTheLastOfEachCycleInOrder) {
    // Equal: the same cycle of points within 1e-7, from any start, in either direction.
    const std::vector<Pt> square = Rect(0, 0, 10, 10);
    std::vector<Pt> reversed(square.rbegin(), square.rend());
    std::vector<Pt> rotated = {square[2], square[3], square[0], square[1]};
    std::vector<Pt> near = square;
    near[1].x += 5e-8;
    std::vector<Pt> moved = square;
    moved[1].x += 1e-6;
    std::vector<Pt> offCurve = square;
    offCurve[1].on = false;
    const std::vector<Pt> other = Rect(20, 0, 30, 10);
    // Named by their place in the input; the survivors keep their order.
    const std::vector<std::vector<Pt>> input = {square,   other, moved,   reversed,
                                                offCurve, near,  rotated, other};
    const std::vector<int> survivors = {2, 4, 6, 7};

    TContourMSIList list(0);
    std::vector<const TContourMSI*> made;
    for (const std::vector<Pt>& points : input) {
        auto contour = std::make_unique<TContourMSI>(kQuad);
        contour->Assign(*MakeContour(kQuad, points));
        made.push_back(contour.get());
        list.Add(contour.release());
    }
    RemoveEqualContours(list);
    ASSERT_EQ(list.Count(), static_cast<int32_t>(survivors.size()));
    for (size_t k = 0; k < survivors.size(); ++k) {
        EXPECT_EQ(list.Get(static_cast<int32_t>(k)), made[static_cast<size_t>(survivors[k])]) << k;
    }
}

TEST(ContourMSIJoin, SplitAtRepeatedPointsCutsEveryLoop) {
    // One outline through the centre three times: three loops, each with its own points.
    TContourMSIList pieces(0);
    TContourMSI source(kQuad);
    source.Assign(*MakeContour(
        kQuad, {{0, 0}, {10, 10}, {0, 20}, {0, 0}, {-10, 10}, {-20, 0}, {0, 0}, {10, -10}, {20, -20}}));
    auto outline = std::make_unique<TContourMSI>(kQuad);
    outline->BasicCopy(source);
    TContourMSI reference(kQuad);
    reference.BasicCopy(source);
    SplitAtRepeatedPoints(pieces, outline.release(), reference);
    ASSERT_EQ(pieces.Count(), 3);
    int total = 0;
    for (const TContourMSI* piece : pieces.ContourList) {
        total += piece->Count();
    }
    EXPECT_EQ(total, source.Count());
}

} // namespace
} // namespace QM_UNITY_ID
