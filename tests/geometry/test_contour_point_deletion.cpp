// Deleting points with and without curve joining, and the quadratic and cubic joins themselves. The
// halves that the joins must merge back come from fontTools' splitQuadraticAtT / splitCubicAtT.

#include "geometry/contour_point_deletion.h"

#include "geometry/contour_editing.h"
#include "geometry/curve_functions.h"
#include "geometry/outline_contours.h"
#include "support/python_oracle.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

using namespace qm;

namespace QM_UNITY_ID {
namespace {

constexpr auto kQ = TBezierCurve::bcQuadraticTTF;
constexpr auto kC = TBezierCurve::bcCubicCFF;

TCoordinatePoint P(double x, double y) {
    return {x, y};
}

struct Pt {
    double x;
    double y;
    bool on;
    bool marked = false;
};

// A closed contour with InitFlags applied before the marks, as the outline model does.
std::unique_ptr<TContour> Make(TBezierCurve kind, const std::vector<Pt>& pts) {
    auto c = std::make_unique<TContour>(kind);
    for (const Pt& p : pts) {
        c->AddNewPointDouble(p.x, p.y, p.on);
    }
    InitFlags(*c);
    for (int32_t i = 0; i < c->Count(); ++i) {
        if (pts[i].marked) {
            c->Items(i)->MarkForDeletion();
        }
    }
    return c;
}

std::string Pattern(const TContour& c) {
    std::string s;
    for (const TTrueTypePoint* p : c) {
        s += p->OnCurve ? 'o' : '-';
    }
    return s;
}

std::string Marks(const TContour& c) {
    std::string s;
    for (const TTrueTypePoint* p : c) {
        s += p->Flags.Contains(TTrueTypePointFlag::ttpfMarkForDeletion) ? 'x' : '.';
    }
    return s;
}

std::string Dump(const TContour& c) {
    std::string s;
    for (const TTrueTypePoint* p : c) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%s%g,%g%c", s.empty() ? "" : " ", p->Coordinate.X, p->Coordinate.Y,
                      p->OnCurve ? 'o' : '-');
        s += buf;
    }
    return s;
}

void ExpectNear(const TCoordinatePoint& a, const TCoordinatePoint& b, double tol) {
    EXPECT_NEAR(a.X, b.X, tol);
    EXPECT_NEAR(a.Y, b.Y, tol);
}

// The curves whose halves are joined back; every split is made by fontTools in one run.
struct SplitCase {
    const char* kind; // "q" or "c"
    std::vector<double> curve;
    double t;
};
const SplitCase kCpdSplits[] = {
    {"q", {0, 0, 50, 100, 120, 0}, 0.5},  // an arch: its control lies above both ends
    {"q", {0, 0, 0, 100, 120, 150}, 0.3}, // monotone pieces: the control lies in the box of the ends
    {"q", {10, -20, 200, 40, 300, 250}, 0.7},
    {"c", {0, 0, 30, 10, 70, 90, 100, 100}, 0.5},     // no horizontal or vertical extreme
    {"c", {0, 0, 20, 120, 180, 120, 200, 0}, 0.5},    // an arch: its top is an extreme
    {"c", {-50, 10, 0, 300, 260, 330, 400, 40}, 0.5}, // a wide, asymmetric arch
};

std::vector<std::string> CpdSplitOracleInput() {
    std::vector<std::string> lines;
    for (const SplitCase& s : kCpdSplits) {
        std::vector<double> v = s.curve;
        v.push_back(s.t);
        lines.push_back(qm::testing::OracleLine(s.kind, v));
    }
    return lines;
}

// fontTools splits every case in one run, made by the first test that needs a split; the tests that
// need none run without Python, and each test that needs one fails when that run failed.
qm::testing::TCachedPythonOracle& CpdSplitOracle() {
    static qm::testing::TCachedPythonOracle oracle(qm::testing::kSplitCurveOracle, CpdSplitOracleInput());
    return oracle;
}

class ContourPointDeletion : public ::testing::Test {
protected:
    // The split points of case i (5 for a quadratic, 7 for a cubic); fails the test when missing.
    static std::vector<TCoordinatePoint> Split(size_t i) {
        const std::vector<std::string>& out = CpdSplitOracle().Lines();
        if (i >= out.size()) {
            ADD_FAILURE() << "no oracle output for case " << i;
            return {};
        }
        const std::vector<double> v = qm::testing::OracleNumbers(out[i]);
        std::vector<TCoordinatePoint> pts;
        for (size_t k = 0; k + 1 < v.size(); k += 2) {
            pts.push_back(P(v[k], v[k + 1]));
        }
        return pts;
    }
    static TCoordinatePoint Curve(size_t i, size_t k) {
        return P(kCpdSplits[i].curve[2 * k], kCpdSplits[i].curve[2 * k + 1]);
    }
};

} // namespace

// ---------------------------------------------------------------------------------------------------
// Quadratic joins

TEST_F(ContourPointDeletion, QuadraticJoinRecoversTheSplitParabola) {
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const auto& s = Split(i);
        ASSERT_EQ(s.size(), 5u);
        const TQuadraticJoinResult plain = JoinQuadraticSegments(s[0], s[1], s[2], s[3], s[4]);
        EXPECT_TRUE(plain.Valid);
        EXPECT_EQ(plain.Score, 100);
        ExpectNear(plain.Control, Curve(i, 1), 1e-9);

        // The checked join takes only a control inside the box of the ends (the pieces between extremes).
        const TQuadraticJoinResult checked =
            JoinQuadraticSegmentsChecked(s[0], s[1], s[2], s[3], s[4], false);
        EXPECT_EQ(checked.Valid, i != 0);
        if (checked.Valid) {
            EXPECT_LT(checked.Score, 0.01);
            ExpectNear(checked.Control, Curve(i, 1), 1e-9);
        }
    }
}

TEST_F(ContourPointDeletion, QuadraticJoinsThatCannotBeMade) {
    // A zero-length control on either side.
    EXPECT_FALSE(JoinQuadraticSegments(P(0, 0), P(50, 50), P(50, 50), P(80, 40), P(100, 0)).Valid);
    EXPECT_FALSE(JoinQuadraticSegments(P(0, 0), P(50, 50), P(80, 40), P(80, 40), P(100, 0)).Valid);
    EXPECT_FALSE(
        JoinQuadraticSegmentsChecked(P(0, 0), P(50, 50), P(50, 50), P(80, 40), P(100, 0), true).Valid);

    // A zigzag: the joined point is a corner, so neither the exact nor the loose join applies.
    const TCoordinatePoint z[5] = {P(0, 0), P(50, 100), P(100, 0), P(150, 100), P(200, 0)};
    EXPECT_FALSE(JoinQuadraticSegmentsChecked(z[0], z[1], z[2], z[3], z[4], false).Valid);
    EXPECT_FALSE(JoinQuadraticSegmentsChecked(z[0], z[1], z[2], z[3], z[4], true).Valid);
}

TEST_F(ContourPointDeletion, LooseQuadraticJoinTakesTheCrossingOfTheOuterControls) {
    // The halves of (0,0) (0,200) (200,200) at t = 0.5 with the joined point slid 5 units along its
    // tangent: the extrapolated controls no longer agree, but the point is still smooth.
    const double slide = 5 / std::sqrt(2.0);
    const TCoordinatePoint q[5] = {P(0, 0), P(0, 100), P(50 + slide, 150 + slide), P(100, 200), P(200, 200)};
    EXPECT_FALSE(JoinQuadraticSegmentsChecked(q[0], q[1], q[2], q[3], q[4], false).Valid);
    const TQuadraticJoinResult loose = JoinQuadraticSegmentsChecked(q[0], q[1], q[2], q[3], q[4], true);
    EXPECT_TRUE(loose.Valid);
    ExpectNear(loose.Control, P(0, 200), 1e-9);
    EXPECT_LT(loose.Score, 1);
}

// ---------------------------------------------------------------------------------------------------
// Cubic joins

TEST_F(ContourPointDeletion, CubicJoinOfTwoHalvesFindsTheWholeCubic) {
    struct Case {
        size_t split;
        bool noExtremeCheck;
    };
    for (const Case& c : {Case{3, false}, Case{3, true}, Case{4, true}, Case{5, true}}) {
        SCOPED_TRACE(c.split);
        const auto& s = Split(c.split);
        ASSERT_EQ(s.size(), 7u);
        const TCubicJoinResult join =
            JoinCubicSegments(s[0], s[1], s[2], s[3], s[4], s[5], s[6], c.noExtremeCheck, 1);
        ASSERT_TRUE(join.Valid);
        EXPECT_LT(join.Error, 0.1);
        // The joined curve follows the original one.
        const TBezierCubic original{Curve(c.split, 0), Curve(c.split, 1), Curve(c.split, 2),
                                    Curve(c.split, 3)};
        const TBezierCubic joined{s[0], join.C1, join.C2, s[6]};
        for (double t = 0; t <= 1; t += 0.125) {
            ExpectNear(CubicPointAt(joined, t), CubicPointAt(original, t), 0.5);
        }
    }
}

TEST_F(ContourPointDeletion, CubicJoinRejections) {
    const auto& s = Split(4);
    ASSERT_EQ(s.size(), 7u);
    // The arch's only single cubic has an extreme at its top.
    EXPECT_FALSE(JoinCubicSegments(s[0], s[1], s[2], s[3], s[4], s[5], s[6], false, 1).Valid);
    // A zero-length inner handle.
    EXPECT_FALSE(JoinCubicSegments(s[0], s[1], s[3], s[3], s[4], s[5], s[6], true, 1).Valid);

    const TCoordinatePoint orgB = Curve(4, 1);
    const TCoordinatePoint orgC = Curve(4, 2);
    const TCubicJoinResult none;
    const TCubicJoinResult exact =
        GetJoinBezierCubicErrorInfo(s[0], s[1], s[2], s[3], s[4], s[5], s[6], orgB, orgC, true, 1, none);
    ASSERT_TRUE(exact.Valid);
    EXPECT_LT(exact.Error, 0.01);
    // With the extreme check the same candidate is refused and best comes back unchanged.
    const TCubicJoinResult refused =
        GetJoinBezierCubicErrorInfo(s[0], s[1], s[2], s[3], s[4], s[5], s[6], orgB, orgC, false, 1, none);
    EXPECT_FALSE(refused.Valid);
    // A worse candidate does not replace a better best.
    const TCubicJoinResult worse = GetJoinBezierCubicErrorInfo(s[0], s[1], s[2], s[3], s[4], s[5], s[6],
                                                               P(orgB.X, orgB.Y + 6), orgC, true, 10, exact);
    EXPECT_EQ(worse.C1, orgB);
    EXPECT_EQ(worse.Error, exact.Error);
}

// ---------------------------------------------------------------------------------------------------
// Deleting points

TEST_F(ContourPointDeletion, QuadraticDeletionSmartAndPlain) {
    const auto& s = Split(0);
    ASSERT_EQ(s.size(), 5u);
    const std::vector<Pt> pts = {{s[0].X, s[0].Y, true},
                                 {s[1].X, s[1].Y, false},
                                 {s[2].X, s[2].Y, true, true},
                                 {s[3].X, s[3].Y, false},
                                 {s[4].X, s[4].Y, true}};
    auto smart = Make(kQ, pts);
    DeleteSelectedPointsPrepare(*smart);
    DeleteSelectedPointsPerform(*smart, true, 1);
    ASSERT_EQ(Pattern(*smart), "o-o");
    ExpectNear(smart->Items(1)->Coordinate, Curve(0, 1), 1e-9);
    EXPECT_TRUE(smart->Items(1)->Flags.IsEmpty());

    auto plain = Make(kQ, pts);
    DeleteSelectedPointsPrepare(*plain);
    DeleteSelectedPointsPerform(*plain, false, 1);
    EXPECT_EQ(Dump(*plain), "0,0o 25,50- 85,50- 120,0o");
}

TEST_F(ContourPointDeletion, QuadraticSmartDeletionNextToImpliedPoints) {
    // Controls on both sides of the deleted point are followed by further controls: the implied on-curve
    // points are made real for the join and removed afterwards.
    auto c = Make(kQ, {{0, 0, true},
                       {0, 100, false},
                       {50, 200, false},
                       {100, 200, true, true},
                       {150, 200, false},
                       {200, 100, false},
                       {200, 0, true}});
    DeleteSelectedPointsPerform(*c, true, 1);
    EXPECT_EQ(Dump(*c), "0,0o 0,100- 100,250- 200,100- 200,0o");
}

TEST_F(ContourPointDeletion, CubicDeletionSmartAndPlain) {
    const auto& s = Split(3);
    ASSERT_EQ(s.size(), 7u);
    std::vector<Pt> pts;
    for (size_t k = 0; k < 7; ++k) {
        pts.push_back({s[k].X, s[k].Y, k % 3 == 0, k == 3});
    }
    auto smart = Make(kC, pts);
    DeleteSelectedPointsPrepare(*smart);
    EXPECT_EQ(Marks(*smart), "..xxx..");
    DeleteSelectedPointsPerform(*smart, true, 1);
    ASSERT_EQ(Pattern(*smart), "o--o");
    ExpectNear(smart->Items(1)->Coordinate, Curve(3, 1), 1);
    ExpectNear(smart->Items(2)->Coordinate, Curve(3, 2), 1);

    auto plain = Make(kC, pts);
    DeleteSelectedPointsPrepare(*plain);
    DeleteSelectedPointsPerform(*plain, false, 1);
    ASSERT_EQ(Pattern(*plain), "o--o");
    EXPECT_EQ(plain->Items(1)->Coordinate, s[1]);
    EXPECT_EQ(plain->Items(2)->Coordinate, s[5]);
}

TEST_F(ContourPointDeletion, CubicSCurveJoinsOnlyWithinTheMargin) {
    const std::vector<Pt> pts = {{0, 0, true},           {0, 60, false},    {40, 100, false},
                                 {100, 100, true, true}, {160, 100, false}, {200, 140, false},
                                 {200, 200, true}};
    // Not matched within 0.5: the point and its inner handles go, the outer handles stay.
    auto tight = Make(kC, pts);
    DeleteSelectedPointsPrepare(*tight);
    DeleteSelectedPointsPerform(*tight, true, 0.5);
    EXPECT_EQ(Dump(*tight), "0,0o 0,60- 200,140- 200,200o");
    // Within 5 one S-shaped cubic follows both halves: its handles grow along their directions.
    auto loose = Make(kC, pts);
    DeleteSelectedPointsPrepare(*loose);
    DeleteSelectedPointsPerform(*loose, true, 5);
    ASSERT_EQ(Pattern(*loose), "o--o");
    EXPECT_EQ(loose->Items(1)->Coordinate.X, 0);
    EXPECT_GT(loose->Items(1)->Coordinate.Y, 100);
    EXPECT_EQ(loose->Items(2)->Coordinate.X, 200);
    EXPECT_LT(loose->Items(2)->Coordinate.Y, 100);
}

TEST_F(ContourPointDeletion, CubicPreparationMarks) {
    struct Case {
        std::vector<Pt> pts;
        const char* marks;
    };
    const Case cases[] = {
        // The handle after an on-curve neighbour sits on the next handle: it goes too.
        {{{0, 0, true}, {50, 0, true, true}, {60, 40, false}, {60, 40, false}, {100, 100, true}}, ".xx.."},
        // The handle before sits on the one before it (retracted pair): it goes too.
        {{{0, 0, true}, {10, 50, false}, {10, 50, false}, {50, 100, true, true}, {100, 100, true}}, "..xx."},
        // Nothing else is marked next to a deleted point between a handle and an on-curve point.
        {{{0, 0, true}, {10, 50, false}, {20, 80, false}, {50, 100, true, true}, {100, 100, true}}, "...x."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.marks);
        auto contour = Make(kC, c.pts);
        DeleteSelectedPointsPrepare(*contour);
        EXPECT_EQ(Marks(*contour), c.marks);
    }
    // Quadratic contours are left alone.
    auto q =
        Make(kQ, {{0, 0, true}, {10, 50, false}, {50, 100, true, true}, {60, 100, false}, {100, 0, true}});
    DeleteSelectedPointsPrepare(*q);
    EXPECT_EQ(Marks(*q), "..x..");
}

TEST_F(ContourPointDeletion, CubicSingleHandlesGetAPartner) {
    struct Case {
        std::vector<Pt> pts;
        const char* expected;
    };
    const Case cases[] = {
        // The on-curve point before had a handle: the partner sits on the next on-curve point.
        {{{0, 0, true}, {0, 50, false}, {50, 100, false, true}, {100, 100, true}, {100, 0, true}},
         "0,0o 0,50- 100,100- 100,100o 100,0o"},
        // Only the on-curve point after had one: the partner sits on the previous on-curve point.
        {{{0, 0, true}, {50, 0, true, true}, {60, 40, false}, {100, 100, true}, {100, 0, true}},
         "0,0o 0,0- 60,40- 100,100o 100,0o"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        auto contour = Make(kC, c.pts);
        DeleteSelectedPointsPerform(*contour, false, 1);
        EXPECT_EQ(Dump(*contour), c.expected);
    }
    TContour empty(kC);
    DeleteSelectedPointsPerform(empty, true, 1);
    EXPECT_EQ(empty.Count(), 0);
}

} // namespace QM_UNITY_ID
