// Stroke thickness and corner extension: offsets of squares and stems, bevelled and trimmed spikes,
// coincident points, and corners extended along lines and curves.

#include "geometry/contour_thickness.h"

#include "geometry/outline_contours.h"

#include <gtest/gtest.h>

#include "support/test_contours.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace qm;

namespace QM_UNITY_ID {
namespace {

using qm::testing::Make;
using qm::testing::Pt;

using F = TTrueTypePointFlag;
constexpr auto kQ = TBezierCurve::bcQuadraticTTF;
constexpr auto kC = TBezierCurve::bcCubicCFF;

void ExpectPoints(const TContour& c, const std::vector<Pt>& expected, double tolerance = 1e-6) {
    ASSERT_EQ(c.Count(), static_cast<int32_t>(expected.size()));
    for (int32_t i = 0; i < c.Count(); ++i) {
        const TTrueTypePoint& p = *c.Items(i);
        const Pt& e = expected[static_cast<size_t>(i)];
        EXPECT_NEAR(p.Coordinate.X, e.x, tolerance) << "point " << i;
        EXPECT_NEAR(p.Coordinate.Y, e.y, tolerance) << "point " << i;
        EXPECT_EQ(p.OnCurve, e.on) << "point " << i;
    }
}

double Distance(const TCoordinatePoint& a, double x, double y) {
    return std::hypot(a.X - x, a.Y - y);
}

// Clockwise in y-up units: up the left side, along the top, down the right side.
const std::vector<Pt> kClockwiseSquare = {{0, 0, true}, {0, 100, true}, {100, 100, true}, {100, 0, true}};
const std::vector<Pt> kCounterClockwiseSquare = {
    {0, 0, true}, {100, 0, true}, {100, 100, true}, {0, 100, true}};

TEST(ContourThickness, SquaresGrowAndShrinkAroundTheirCentre) {
    struct Case {
        TBezierCurve kind;
        const std::vector<Pt>* square;
        int32_t size;
    };
    for (const Case& t : {Case{kQ, &kClockwiseSquare, 10}, Case{kQ, &kClockwiseSquare, -10},
                          Case{kC, &kCounterClockwiseSquare, 10}, Case{kC, &kCounterClockwiseSquare, -10}}) {
        SCOPED_TRACE(::testing::Message() << "cubic " << (t.kind == kC) << " size " << t.size);
        auto c = Make(t.kind, *t.square);
        ChangeThickness(*c, t.size, t.size);
        std::vector<Pt> expected;
        for (const Pt& p : *t.square) {
            expected.push_back(
                {p.x == 0 ? -t.size : 100.0 + t.size, p.y == 0 ? -t.size : 100.0 + t.size, true});
        }
        ExpectPoints(*c, expected);
    }
}

TEST(ContourThickness, HorizontalSizeWidensStemsOnly) {
    auto c = Make(kQ, {{0, 0, true}, {0, 300, true}, {50, 300, true}, {50, 0, true}});
    ChangeThickness(*c, 10, 0);
    ExpectPoints(*c, {{-10, 0, true}, {-10, 300, true}, {60, 300, true}, {60, 0, true}});
}

TEST(ContourThickness, CurvedContourKeepsItsPointPattern) {
    // A quadratic contour with an implied on-curve point between two controls: the implied point is
    // used to offset the controls and is left out again.
    auto c = Make(kQ, {{0, 0, true}, {0, 100, false}, {100, 100, false}, {100, 0, true}});
    ChangeThickness(*c, 10, 10);
    ASSERT_EQ(c->Count(), 4);
    EXPECT_TRUE(c->Items(0)->OnCurve);
    EXPECT_FALSE(c->Items(1)->OnCurve);
    EXPECT_FALSE(c->Items(2)->OnCurve);
    EXPECT_TRUE(c->Items(3)->OnCurve);
    EXPECT_NEAR(c->Items(1)->Coordinate.X, -10, 1e-9);
    EXPECT_NEAR(c->Items(2)->Coordinate.X, 110, 1e-9);
    EXPECT_NEAR(c->Items(1)->Coordinate.Y, 110, 1e-9);

    // Controls only, clockwise: every on-curve point is implied. The rebuilt contour begins with the
    // control of its first whole segment.
    auto round = Make(kQ, {{-100, 100, false}, {100, 100, false}, {100, -100, false}, {-100, -100, false}});
    ChangeThickness(*round, 10, 10);
    ExpectPoints(*round, {{110, 110, false}, {110, -110, false}, {-110, -110, false}, {-110, 110, false}});
}

// A spike with a tip angle of about 5.7 degrees, clockwise: up to the tip, down, back along the base.
const std::vector<Pt> kSpike = {{-20, 0, true}, {0, 400, true}, {20, 0, true}};
// Where the inward offsets of the two long edges cross: 10 / sin(half tip angle) below the tip.
const double kTrimmedTipY = 400 - 10 * std::hypot(20.0, 400.0) / 20.0;

TEST(ContourThickness, GrownSpikeIsBevelled) {
    auto c = Make(kQ, kSpike);
    ChangeThickness(*c, 10, 10);
    ASSERT_EQ(c->Count(), 4);
    for (int32_t i : {1, 2}) {
        const TTrueTypePoint& p = *c->Items(i);
        EXPECT_TRUE(p.OnCurve);
        EXPECT_EQ(p.Flags, TTrueTypePointFlags{F::ttpfCustom});
        EXPECT_NEAR(Distance(p.Coordinate, 0, 400), 10, 1e-6);
    }
    EXPECT_LT(c->Items(1)->Coordinate.X, 0);
    EXPECT_GT(c->Items(2)->Coordinate.X, 0);
}

TEST(ContourThickness, ShrunkSpikeIsTrimmedWhereItsEdgesCross) {
    auto c = Make(kQ, kSpike);
    ChangeThickness(*c, -10, -10);
    ASSERT_EQ(c->Count(), 3);
    EXPECT_NEAR(c->Items(1)->Coordinate.X, 0, 1e-6);
    EXPECT_NEAR(c->Items(1)->Coordinate.Y, kTrimmedTipY, 1e-6);
    for (const TTrueTypePoint* p : *c) {
        EXPECT_TRUE(p->OnCurve);
        EXPECT_FALSE(p->Flags.Contains(F::ttpfCustom));
    }
}

TEST(ContourThickness, TrimmedCornerOfCubicCurvesKeepsTheCubicPattern) {
    // The same spike, counter-clockwise, its long edges cubic curves with handles at the thirds.
    auto c = Make(kC, {{-20, 0, true},
                       {20, 0, true},
                       {40.0 / 3, 400.0 / 3, false},
                       {20.0 / 3, 800.0 / 3, false},
                       {0, 400, true},
                       {-20.0 / 3, 800.0 / 3, false},
                       {-40.0 / 3, 400.0 / 3, false}});
    // The spike starts at its tip, so that the trimmed corner spans the start of the walk.
    c->SetFirstPoint(4);
    ChangeThickness(*c, -10, -10);
    std::string pattern;
    double tipY = -1;
    for (const TTrueTypePoint* p : *c) {
        pattern += p->OnCurve ? 'o' : '-';
        EXPECT_FALSE(p->Flags.Contains(F::ttpfCustom));
        if (p->OnCurve && std::fabs(p->Coordinate.X) < 1) {
            tipY = p->Coordinate.Y;
        }
    }
    // The same cyclic pattern: a line along the base and two cubic curves meeting at the tip.
    EXPECT_EQ(pattern.size(), 7u);
    EXPECT_NE((pattern + pattern).find("o--oo--"), std::string::npos) << pattern;
    EXPECT_NEAR(tipY, kTrimmedTipY, 1.0);
}

TEST(ContourThickness, EmptyContourStaysEmpty) {
    TContour c(kQ);
    ChangeThickness(c, 10, 10);
    EXPECT_EQ(c.Count(), 0);
}

TEST(ContourThickness, CoincidentPointsTakeTheDirectionOfTheirNeighbours) {
    // A doubled corner and, in the cubic contour, handles retracted onto their on-curve points: the
    // coincident points move with their corner, finite and without a jump.
    auto doubled =
        Make(kQ, {{0, 0, true}, {0, 100, true}, {100, 100, true}, {100, 100, true}, {100, 0, true}});
    ChangeThickness(*doubled, 10, 10);
    ExpectPoints(*doubled,
                 {{-10, -10, true}, {-10, 110, true}, {110, 110, true}, {110, 110, true}, {110, -10, true}});

    auto retracted = Make(
        kC,
        {{0, 0, true}, {100, 0, true}, {100, 100, true}, {100, 100, false}, {0, 100, false}, {0, 100, true}});
    ChangeThickness(*retracted, 10, 10);
    ExpectPoints(*retracted, {{-10, -10, true},
                              {110, -10, true},
                              {110, 110, true},
                              {110, 110, false},
                              {-10, 110, false},
                              {-10, 110, true}});

    auto single = Make(kQ, {{5, 5, true}, {5, 5, true}});
    ChangeThickness(*single, 10, 10);
    ExpectPoints(*single, {{5, 5, true}, {5, 5, true}});
}

TEST(ContourThickness, SquareCornerIsExtendedAlongBothSides) {
    auto c = Make(kQ, kClockwiseSquare);
    c->Items(1)->Flags.Include(F::ttpfExtendCorners);
    ExtendCorners(*c);
    ExpectPoints(*c, {{0, 0, true}, {0, 140, true}, {-40, 100, true}, {100, 100, true}, {100, 0, true}});
    EXPECT_EQ(c->Items(1)->Flags, TTrueTypePointFlags{F::ttpfCornerStart});
    EXPECT_EQ(c->Items(2)->Flags, TTrueTypePointFlags{F::ttpfCornerEnd});
}

TEST(ContourThickness, OffCurveMarksAreOnlyCleared) {
    auto c = Make(kQ, {{0, 0, true}, {0, 100, false}, {100, 0, true}});
    c->Items(1)->Flags.Include(F::ttpfExtendCorners);
    ExtendCorners(*c);
    ExpectPoints(*c, {{0, 0, true}, {0, 100, false}, {100, 0, true}});
    EXPECT_TRUE(c->Items(1)->Flags.IsEmpty());
}

TEST(ContourThickness, CurveCornerIsContinuedFiftyUnits) {
    // The corner (100, 100) ends a curve and starts a line down to (100, 0).
    struct Case {
        const char* name;
        TBezierCurve kind;
        std::vector<Pt> points;
        int32_t corner;
        int32_t added;      // points the extension inserts
        int32_t curveStart; // the extended curve's on-curve start in the result
        double startX;
        double startY;
    };
    const std::vector<Case> cases = {
        {"quadratic", kQ, {{0, 0, true}, {0, 100, false}, {100, 100, true}, {100, 0, true}}, 2, 1, 0, 0, 0},
        {"quadratic from an implied start",
         kQ,
         {{0, 0, true}, {-50, 50, false}, {0, 100, false}, {100, 100, true}, {100, 0, true}},
         3,
         2,
         2,
         -25,
         75},
        {"cubic",
         kC,
         {{0, 0, true}, {0, 60, false}, {40, 100, false}, {100, 100, true}, {100, 0, true}},
         3,
         1,
         0,
         0,
         0},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.name);
        auto original = Make(t.kind, t.points);
        auto c = Make(t.kind, t.points);
        c->Items(t.corner)->Flags.Include(F::ttpfExtendCorners);
        ExtendCorners(*c);
        ASSERT_EQ(c->Count(), original->Count() + t.added);
        const int32_t s = t.corner + t.added - 1;
        ASSERT_TRUE(c->Items(s)->Flags.Contains(F::ttpfCornerStart));
        EXPECT_NEAR(Distance(c->Items(s)->Coordinate, 100, 100), 50, 1.0);
        // The outgoing line: 40 units up beyond the corner.
        EXPECT_NEAR(Distance(c->Items(s + 1)->Coordinate, 100, 140), 0, 1e-9);

        // The continued curve starts where it started (an implied start made real) and still passes
        // through the old corner.
        EXPECT_TRUE(c->Items(t.curveStart)->OnCurve);
        EXPECT_NEAR(Distance(c->Items(t.curveStart)->Coordinate, t.startX, t.startY), 0, 1e-9);
        std::vector<TCoordinatePoint> curve;
        for (int32_t i = t.curveStart; i <= s; ++i) {
            curve.push_back(c->Items(i)->Coordinate);
        }
        double nearest = 1e9;
        for (int k = 0; k <= 20000; ++k) {
            const double u = k / 20000.0;
            const double v = 1 - u;
            TCoordinatePoint p;
            if (curve.size() == 3) {
                p = {v * v * curve[0].X + 2 * u * v * curve[1].X + u * u * curve[2].X,
                     v * v * curve[0].Y + 2 * u * v * curve[1].Y + u * u * curve[2].Y};
            } else {
                ASSERT_EQ(curve.size(), 4u);
                p = {v * v * v * curve[0].X + 3 * u * v * v * curve[1].X + 3 * u * u * v * curve[2].X +
                         u * u * u * curve[3].X,
                     v * v * v * curve[0].Y + 3 * u * v * v * curve[1].Y + 3 * u * u * v * curve[2].Y +
                         u * u * u * curve[3].Y};
            }
            nearest = std::min(nearest, Distance(p, 100, 100));
        }
        EXPECT_LT(nearest, 0.05);
    }
}

} // namespace
} // namespace QM_UNITY_ID
