#include "geometry/contour_optimiser.h"

#include "geometry/contour_point_deletion.h"
#include "geometry/curve_functions.h"
#include "geometry/outline_contours.h"
#include "rtl/exceptions.h"
#include "support/python_oracle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

using namespace qm;

namespace QM_UNITY_ID {
namespace {

struct OpPt {
    double X;
    double Y;
    bool On;
};

std::unique_ptr<TContour> OpContour(TBezierCurve aKind, const std::vector<OpPt>& aPoints,
                                    bool aClosed = true) {
    auto c = std::make_unique<TContour>(aKind);
    c->SetClosed(aClosed);
    for (const OpPt& p : aPoints) {
        c->AddNewPointDouble(p.X, p.Y, p.On);
    }
    return c;
}

std::vector<OpPt> OpPointsOf(const TContour& c) {
    std::vector<OpPt> out;
    for (const TTrueTypePoint* p : c) {
        out.push_back({p->Coordinate.X, p->Coordinate.Y, p->OnCurve});
    }
    return out;
}

// The contour holds exactly the expected points in this cyclic order, starting anywhere.
void OpExpectCyclic(const TContour& c, const std::vector<OpPt>& expected, double tolerance) {
    ASSERT_EQ(c.Count(), static_cast<int32_t>(expected.size()));
    int32_t start = -1;
    for (int32_t i = 0; i < c.Count(); ++i) {
        const TTrueTypePoint& p = *c.Items(i);
        if (std::fabs(p.Coordinate.X - expected[0].X) <= tolerance &&
            std::fabs(p.Coordinate.Y - expected[0].Y) <= tolerance && p.OnCurve == expected[0].On) {
            start = i;
        }
    }
    ASSERT_GE(start, 0);
    for (size_t k = 0; k < expected.size(); ++k) {
        const TTrueTypePoint& p = *c.RealPoint(start + static_cast<int64_t>(k));
        EXPECT_NEAR(p.Coordinate.X, expected[k].X, tolerance) << "point " << k;
        EXPECT_NEAR(p.Coordinate.Y, expected[k].Y, tolerance) << "point " << k;
        EXPECT_EQ(p.OnCurve, expected[k].On) << "point " << k;
    }
}

bool OpHasPoint(const TContour& c, double x, double y, bool on) {
    for (const TTrueTypePoint* p : c) {
        if (std::fabs(p->Coordinate.X - x) < 1e-9 && std::fabs(p->Coordinate.Y - y) < 1e-9 &&
            p->OnCurve == on) {
            return true;
        }
    }
    return false;
}

} // namespace

TEST(ContourOptimiser, QuadraticHalvesOfOneParabolaJoinIntoOnePiece) {
    // The halves of (0,0) (200,0) (200,200) at t = 0.5, closed by a line; each row starts elsewhere.
    const std::vector<std::vector<OpPt>> rows = {
        {{0, 0, true}, {100, 0, false}, {150, 50, true}, {200, 100, false}, {200, 200, true}},
        {{100, 0, false}, {150, 50, true}, {200, 100, false}, {200, 200, true}, {0, 0, true}},
    };
    for (const auto& row : rows) {
        const auto c = OpContour(TBezierCurve::bcQuadraticTTF, row);
        OptimizeContour(*c, 1, false);
        OpExpectCyclic(*c, {{0, 0, true}, {200, 0, false}, {200, 200, true}}, 1e-6);
    }
}

TEST(ContourOptimiser, QuadraticJoinNeverRemovesTheTopOfTheOutline) {
    // The halves of (0,0) (100,200) (200,0): their common point (100,100) is the top.
    const auto c =
        OpContour(TBezierCurve::bcQuadraticTTF,
                  {{0, 0, true}, {50, 100, false}, {100, 100, true}, {150, 100, false}, {200, 0, true}});
    OptimizeContour(*c, 50, false);
    EXPECT_TRUE(OpHasPoint(*c, 100, 100, true));
    EXPECT_TRUE(OpHasPoint(*c, 0, 0, true));
    EXPECT_TRUE(OpHasPoint(*c, 200, 0, true));
}

TEST(ContourOptimiser, SegmentToleranceIsClampedToAQuarterUnit) {
    // P2 pushed off the parabola until the join's fit error lies between 0.1 and 0.25.
    const TCoordinatePoint p0{0, 0}, p1{100, 0}, p3{200, 100}, p4{200, 200};
    TCoordinatePoint p2{150, 50};
    double score = 0;
    for (double delta = 0; delta < 3; delta += 0.005) {
        const TCoordinatePoint moved{150 - delta, 50 + delta};
        const TQuadraticJoinResult join = JoinQuadraticSegmentsChecked(p0, p1, moved, p3, p4, true);
        if (join.Valid && join.Score > 0.12 && join.Score < 0.24) {
            p2 = moved;
            score = join.Score;
            break;
        }
    }
    ASSERT_GT(score, 0.1);
    for (const double tolerance : {0.1, 0.25}) {
        TOutlineSegment run(TBezierCurve::bcQuadraticTTF);
        for (const OpPt& p : std::vector<OpPt>{{p0.X, p0.Y, true},
                                               {p1.X, p1.Y, false},
                                               {p2.X, p2.Y, true},
                                               {p3.X, p3.Y, false},
                                               {p4.X, p4.Y, true}}) {
            run.AddPoint(TTrueTypePoint({p.X, p.Y}, p.On));
        }
        run.OptimizeSegment(tolerance);
        EXPECT_EQ(run.Points.Count(), 3) << tolerance;
        EXPECT_EQ(run.Points.First()->Coordinate, p0);
        EXPECT_EQ(run.Points.Last()->Coordinate, p4);
    }
}

TEST(ContourOptimiser, CubicHalvesJoinAndCornersStay) {
    // fontTools splits the cubic; the optimiser has to find it again.
    const char* const script = R"PY(
import sys
from fontTools.misc.bezierTools import splitCubicAtT
with open(sys.argv[2], 'w') as out:
    for line in open(sys.argv[1]):
        v = [float(x) for x in line.split()[1:]]
        pts = [(v[0], v[1]), (v[2], v[3]), (v[4], v[5]), (v[6], v[7])]
        a, b = splitCubicAtT(*pts, 0.5)
        out.write(' '.join('%r %r' % p for p in list(a) + list(b)[1:]) + '\n')
)PY";
    const std::vector<TCoordinatePoint> cubic = {{0, 0}, {100, 50}, {150, 150}, {200, 300}};
    const std::vector<std::string> out = qm::testing::RunPythonOracle(
        script, {qm::testing::OracleLine("split", {0, 0, 100, 50, 150, 150, 200, 300})});
    ASSERT_EQ(out.size(), 1u);
    const std::vector<double> v = qm::testing::OracleNumbers(out[0]);
    ASSERT_EQ(v.size(), 14u);
    std::vector<OpPt> halves;
    for (size_t k = 0; k < 7; ++k) {
        halves.push_back({v[2 * k], v[2 * k + 1], k % 3 == 0});
    }
    const auto c = OpContour(TBezierCurve::bcCubicCFF, halves);
    OptimizeContour(*c, 1, false);
    ASSERT_EQ(c->Count(), 4);
    const std::vector<OpPt> got = OpPointsOf(*c);
    int32_t s = 0;
    while (!(got[s].On && got[s].X == 0 && got[s].Y == 0)) {
        ASSERT_LT(++s, 4);
    }
    const TCoordinatePoint a{got[s].X, got[s].Y}, b{got[(s + 1) % 4].X, got[(s + 1) % 4].Y},
        cc{got[(s + 2) % 4].X, got[(s + 2) % 4].Y}, d{got[(s + 3) % 4].X, got[(s + 3) % 4].Y};
    EXPECT_EQ(d, (TCoordinatePoint{200, 300}));
    double worst = 0;
    for (int i = 0; i <= 50; ++i) {
        const TCoordinatePoint original = CubicPointAt(cubic[0], cubic[1], cubic[2], cubic[3], i / 50.0);
        double nearest = std::numeric_limits<double>::max();
        for (int j = 0; j <= 2000; ++j) {
            const TCoordinatePoint q = CubicPointAt(a, b, cc, d, j / 2000.0);
            nearest = std::min(nearest, std::hypot(q.X - original.X, q.Y - original.Y));
        }
        worst = std::max(worst, nearest);
    }
    EXPECT_LT(worst, 0.1 + 0.1);

    // Two pieces meeting at a right angle at (100,100), which is no extreme: two runs, corner kept.
    const std::vector<OpPt> corner = {{0, 0, true},     {40, 60, false},   {60, 100, false},
                                      {100, 100, true}, {100, 140, false}, {140, 160, false},
                                      {200, 200, true}};
    const auto k = OpContour(TBezierCurve::bcCubicCFF, corner);
    TOutlineOptimizer optimizer;
    optimizer.Tolerance = 50;
    optimizer.OptimizeOutline(*k);
    ASSERT_GE(optimizer.Segments.Count(), 2);
    EXPECT_EQ(optimizer.Segments.Items(0)->Points.Last()->Coordinate, (TCoordinatePoint{100, 100}));
    EXPECT_EQ(optimizer.Segments.Items(1)->Points.First()->Coordinate, (TCoordinatePoint{100, 100}));
    OpExpectCyclic(*k, corner, 1e-9);
}

TEST(ContourOptimiser, SmallOpenAndNonFiniteContours) {
    const auto single = OpContour(TBezierCurve::bcQuadraticTTF, {{5, 5, true}});
    OptimizeContour(*single, 1, true);
    EXPECT_EQ(single->Count(), 1);

    // An open path keeps its end points: its closing piece is not drawn.
    const std::vector<OpPt> path = {
        {0, 0, true}, {100, 0, false}, {150, 50, true}, {200, 100, false}, {200, 200, true}};
    const auto open = OpContour(TBezierCurve::bcQuadraticTTF, path, false);
    OptimizeContour(*open, 1, false);
    ASSERT_GE(open->Count(), 3);
    EXPECT_EQ(open->Items(0)->Coordinate, (TCoordinatePoint{0, 0}));
    EXPECT_TRUE(OpHasPoint(*open, 200, 200, true));

    for (const double bad :
         {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        for (const TBezierCurve kind : {TBezierCurve::bcQuadraticTTF, TBezierCurve::bcCubicCFF}) {
            const auto c = OpContour(kind, {{0, 0, true}, {bad, 10, false}, {20, 0, true}, {10, -10, true}});
            EXPECT_THROW(OptimizeContour(*c, 1, true), EArgumentException);
            ASSERT_EQ(c->Count(), 4);
            EXPECT_EQ(c->Items(3)->Coordinate, (TCoordinatePoint{10, -10}));
        }
    }
}

} // namespace QM_UNITY_ID
