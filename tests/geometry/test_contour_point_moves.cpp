// Moving selected points: the plain move and its set, round and on/off-curve variants, handles that keep
// a smooth point smooth, mirrored or in line, and the alignment of nearly straight passages. Each case
// runs the preparation and the move on a small contour, as a drag does.

#include "geometry/contour_point_moves.h"

#include "fontdata/kinds/bezier_curves.h"
#include "geometry/outline_contours.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

using namespace qm;

namespace QM_UNITY_ID {
namespace {

using A = TPointAction;
using F = TTrueTypePointFlag;
constexpr auto kQ = TBezierCurve::bcQuadraticTTF;
constexpr auto kC = TBezierCurve::bcCubicCFF;

struct Pt {
    double x;
    double y;
    bool on;
};

std::unique_ptr<TContour> Make(TBezierCurve kind, const std::vector<Pt>& pts,
                               const std::vector<int>& selected) {
    auto c = std::make_unique<TContour>(kind);
    for (const Pt& p : pts) {
        c->AddNewPointDouble(p.x, p.y, p.on);
    }
    for (int i : selected) {
        c->Items(i)->Flags.Include(F::ttpfSelected);
    }
    return c;
}

void Drag(TContour& c, double dx, double dy, TPointActions actions) {
    TransformSelectedPointsPrepare(c, actions);
    TransformSelectedPointsPerform(c, dx, dy, actions);
}

std::string Dump(const TContour& c) {
    std::string s;
    for (const TTrueTypePoint* p : c) {
        char buf[80];
        std::snprintf(buf, sizeof buf, "%s%.3f,%.3f%c", s.empty() ? "" : " ", p->Coordinate.X,
                      p->Coordinate.Y, p->OnCurve ? 'o' : '-');
        s += buf;
    }
    return s;
}

// A closed cubic contour whose point 0 sits between the handles 5 and 1.
std::vector<Pt> Cubic(Pt prev, Pt next) {
    return {{0, 0, true}, next, {200, 100, false}, {200, 200, true}, {100, 300, false}, prev};
}

void ExpectAt(const TContour& c, int i, double x, double y) {
    EXPECT_NEAR(c.Items(i)->Coordinate.X, x, 1e-9) << "point " << i << " of " << Dump(c);
    EXPECT_NEAR(c.Items(i)->Coordinate.Y, y, 1e-9) << "point " << i << " of " << Dump(c);
}

} // namespace

TEST(ContourPointMoves, NothingSelectedNothingMoves) {
    TPointActions all;
    for (int a = 0; a <= static_cast<int>(A::paSetOffCurve); ++a) {
        if (static_cast<A>(a) != A::paSetPosX && static_cast<A>(a) != A::paSetPosY) {
            all.Include(static_cast<A>(a));
        }
    }
    for (TBezierCurve kind : {kQ, kC}) {
        auto c = Make(kind, Cubic({-100.4, 0.3, false}, {100.2, 0, false}), {});
        const std::string before = Dump(*c);
        Drag(*c, 13, -7, all);
        EXPECT_EQ(Dump(*c), before);
    }
}

TEST(ContourPointMoves, MoveSetAndRoundOnlyTheSelection) {
    const std::vector<Pt> pts = {
        {0.4, 0.6, true}, {50.5, 99.5, false}, {100.2, 0.7, true}, {60.6, -40.4, true}};
    struct Case {
        TPointActions actions;
        double dx, dy;
        std::string expected;
    } cases[] = {
        {{}, 10, -5, "10.400,-4.400o 50.500,99.500- 110.200,-4.300o 60.600,-40.400o"},
        {{A::paSetPosX}, 100, -5, "100.000,0.600o 50.500,99.500- 100.000,0.700o 60.600,-40.400o"},
        {{A::paSetPosY}, 100, -5, "0.400,-5.000o 50.500,99.500- 100.200,-5.000o 60.600,-40.400o"},
        {{A::paSetPosX, A::paSetPosY}, 7, 8, "7.000,8.000o 50.500,99.500- 7.000,8.000o 60.600,-40.400o"},
        {{A::paSetForceRound}, 0, 0, "0.000,1.000o 50.500,99.500- 100.000,1.000o 60.600,-40.400o"},
        // Ties go to the even integer.
        {{A::paSetForceRound}, 0.1, -0.1, "0.000,0.000o 50.500,99.500- 100.000,1.000o 60.600,-40.400o"},
    };
    for (const Case& k : cases) {
        auto c = Make(kQ, pts, {0, 2});
        Drag(*c, k.dx, k.dy, k.actions);
        EXPECT_EQ(Dump(*c), k.expected);
    }
}

TEST(ContourPointMoves, SetOnCurveAndOffCurve) {
    auto q = Make(kQ, {{0, 0, true}, {50, 80, false}, {100, 0, true}}, {1});
    Drag(*q, 0, 0, {A::paSetOnCurve});
    EXPECT_EQ(Dump(*q), "0.000,0.000o 50.000,80.000o 100.000,0.000o");
    Drag(*q, 0, 0, {A::paSetOffCurve});
    EXPECT_EQ(Dump(*q), "0.000,0.000o 50.000,80.000- 100.000,0.000o");
    // A cubic handle cannot become an on-curve point: it collapses onto its own on-curve point.
    auto c = Make(kC, Cubic({-100, 0, false}, {50, 50, false}), {1});
    Drag(*c, 0, 0, {A::paSetOnCurve, A::paSetOffCurve});
    ExpectAt(*c, 1, 0, 0);
    EXPECT_FALSE(c->Items(1)->OnCurve);
    EXPECT_TRUE(c->Items(0)->OnCurve);
}

TEST(ContourPointMoves, DraggingOneHandle) {
    const double g = 100 / std::hypot(50.0, 20.0);
    struct Case {
        const char* name;
        Pt next; // the handle dragged by (0, 20); the prev handle is (-100, 0)
        TPointActions actions;
        double prevX, prevY;
    } cases[] = {{"C1 keeps mirrored", {100, 0, false}, {A::paKeepC1}, -100, -20},
                 {"C1 with G1 only stays", {100, 0, false}, {A::paKeepG1}, -100, 0},
                 {"G1 turns, keeping its length", {50, 0, false}, {A::paKeepG1}, -50 * g, -20 * g},
                 {"corner stays", {50, 50, false}, {A::paKeepG1, A::paKeepC1}, -100, 0},
                 {"corner forced mirrored", {50, 50, false}, {A::paMoveForceC1}, -50, -70},
                 {"corner forced in line",
                  {50, 50, false},
                  {A::paMoveForceG1},
                  -5000 / std::hypot(50.0, 70.0),
                  -7000 / std::hypot(50.0, 70.0)}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        auto c = Make(kC, Cubic({-100, 0, false}, k.next), {1});
        Drag(*c, 0, 20, k.actions);
        ExpectAt(*c, 1, k.next.x, k.next.y + 20);
        ExpectAt(*c, 0, 0, 0);
        ExpectAt(*c, 5, k.prevX, k.prevY);
    }
}

TEST(ContourPointMoves, DraggingTheOnCurvePoint) {
    // The length of the corner's next handle, (50, 50).
    const double r = 100 / std::sqrt(2.0);
    struct Case {
        const char* name;
        Pt next;
        std::vector<int> selected;
        TPointActions actions;
        double prevX, prevY, nextX, nextY;
    } cases[] = {
        {"handles follow a smooth point", {100, 0, false}, {0}, {A::paKeepG1}, -70, -10, 130, -10},
        {"handles stay without a keep", {100, 0, false}, {0}, {}, -100, 0, 100, 0},
        {"typed position moves no handle", {100, 0, false}, {0}, {A::paKeepG1, A::paSet}, -100, 0, 100, 0},
        // The handles follow, then each goes halfway to the mirror of the other.
        {"forced mirror", {50, 50, false}, {0}, {A::paMoveForceC1}, -45, -35, 105, 15},
        // The handles follow, then each goes halfway to its reflection, which turns them in line.
        {"forced in line",
         {50, 50, false},
         {0},
         {A::paMoveForceG1},
         (-40 - r) / 2,
         (-20 - r) / 2,
         (110 + r) / 2,
         15},
        // Handles dragged with their point are not moved twice, so the drag stays rigid.
        {"forced in line with handles selected",
         {100, 0, false},
         {5, 0, 1},
         {A::paMoveForceG1},
         -70,
         -10,
         130,
         -10},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        auto c = Make(kC, Cubic({-100, 0, false}, k.next), k.selected);
        Drag(*c, 30, -10, k.actions);
        ExpectAt(*c, 0, 30, -10);
        ExpectAt(*c, 5, k.prevX, k.prevY);
        ExpectAt(*c, 1, k.nextX, k.nextY);
    }
}

TEST(ContourPointMoves, KeepOnInLine) {
    struct Case {
        const char* name;
        Pt prev, next;
        int selected;
        double dx, dy;
        int moved;
        double x, y;
    } cases[] = {
        // A corner's handle keeps its own direction.
        {"corner handle", {-100, 0, false}, {50, 50, false}, 5, -20, 30, 5, -120, 0},
        // A smooth point's handle stays in line with the other handle.
        {"smooth handle", {-100, -100, false}, {50, 50, false}, 5, 0, 40, 5, -80, -80},
        {"other smooth handle", {-100, -100, false}, {50, 50, false}, 1, 40, 0, 1, 70, 70},
        {"point between its handles", {-100, 0, false}, {100, 0, false}, 0, 10, 30, 0, 10, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        auto c = Make(kC, Cubic(k.prev, k.next), {k.selected});
        Drag(*c, k.dx, k.dy, {A::paKeepOnInLine});
        ExpectAt(*c, k.moved, k.x, k.y);
    }
}

TEST(ContourPointMoves, QuadraticSmoothPointStaysOnItsLine) {
    struct Case {
        double dx, dy, x, y;
    } cases[] = {{0, 3, 100, 0}, {20, 3, 120, 0}, {0, 0.3, 100, 0.3}};
    for (const Case& k : cases) {
        auto c = Make(kQ, {{0, 0, false}, {100, 0, true}, {200, 0, false}, {100, -100, true}}, {1});
        Drag(*c, k.dx, k.dy, {A::paSetForceG1});
        ExpectAt(*c, 1, k.x, k.y);
        ExpectAt(*c, 0, 0, 0);
        ExpectAt(*c, 2, 200, 0);
    }
}

TEST(ContourPointMoves, ForceAlignMakesAnEdgeExactlyVertical) {
    const double length = 200;
    const double a = 2 * std::numbers::pi / 180;
    auto c =
        Make(kQ, {{0, 0, true}, {length * std::sin(a), length * std::cos(a), true}, {100, 100, true}}, {});
    c->Items(0)->Flags.Include(F::ttpfAlign);
    c->Items(1)->Flags.Include(F::ttpfAlign);
    TransformSelectedPointsPerform(*c, 0, 0, {A::paForceAlign});
    const double mx = length * std::sin(a) / 2;
    const double my = length * std::cos(a) / 2;
    ExpectAt(*c, 0, mx, my - length / 2);
    ExpectAt(*c, 1, mx, my + length / 2);
    ExpectAt(*c, 2, 100, 100);
}

TEST(ContourPointMoves, ForceAlignSnapsANearlyHorizontalPassage) {
    // The passage through point 1 bends by about 2 degrees towards its control point.
    auto q = Make(kQ, {{0, 0, true}, {100, 2, true}, {200, 0, false}, {150, -100, true}}, {1});
    Drag(*q, 0, 0, {A::paForceAlign});
    for (int i : {0, 1, 2}) {
        EXPECT_TRUE(q->Items(i)->Flags.Contains(F::ttpfAlign)) << i;
        EXPECT_EQ(q->Items(i)->Coordinate.Y, 1) << Dump(*q);
    }
    ExpectAt(*q, 3, 150, -100);
    // In a cubic contour the handles turn onto the horizontal through their point, keeping length and side.
    auto c = Make(kC, Cubic({-100, 3, false}, {80, -2, false}), {0});
    Drag(*c, 0, 0, {A::paForceAlign});
    ExpectAt(*c, 0, 0, 0);
    ExpectAt(*c, 5, -std::hypot(100.0, 3.0), 0);
    ExpectAt(*c, 1, std::hypot(80.0, 2.0), 0);
}

} // namespace QM_UNITY_ID
