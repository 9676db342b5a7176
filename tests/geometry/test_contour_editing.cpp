// Contour point editing: removal, marking, reordering, the point pattern of the curve kinds, curve
// splitting, strokes, the ellipse shape and the coordinate tests.

#include "geometry/contour_editing.h"

#include "fontdata/kinds/bezier_curves.h"
#include "geometry/contour_segments.h"
#include "geometry/curve_functions.h"
#include "geometry/outline_contours.h"
#include "rtl/exceptions.h"

#include <gtest/gtest.h>

#include "support/test_contours.h"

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

using F = TTrueTypePointFlag;
// Runs the contour editing operations on small hand-written contours and compares the outcome with
// point strings, flags or a reference curve split. A test builds a contour, applies an operation
// that changes it in place, then reads it back through Dump when order and coordinates matter,
// Pattern when just the on/off sequence does, or ExpectNear when rounding is expected. Several
// tests run both curve kinds, because the same call may change one and leave the other alone.
// Empty, one-point and out-of-range inputs pin down the edges.
constexpr auto kQ = TBezierCurve::bcQuadraticTTF;
constexpr auto kC = TBezierCurve::bcCubicCFF;

// "x,y" per point, 'o' on-curve / '-' off-curve, joined by spaces.
std::string Dump(const TContour& c) {
    std::string s;
    for (const TTrueTypePoint* p : c) {
        if (!s.empty()) {
            s += ' ';
        }
        char buf[64];
        // %g keeps six significant digits, so 5 + 1e-8 prints as 5. This text cannot show small
        // errors; tests that care about them compare numbers.
        std::snprintf(buf, sizeof buf, "%g,%g%c", p->Coordinate.X, p->Coordinate.Y, p->OnCurve ? 'o' : '-');
        s += buf;
    }
    return s;
}

// One character per point without separators, so the length of the result is also the point count.
std::string Pattern(const TContour& c) {
    std::string s;
    for (const TTrueTypePoint* p : c) {
        s += p->OnCurve ? 'o' : '-';
    }
    return s;
}

void ExpectNear(const TCoordinatePoint& a, const TCoordinatePoint& b, double tol) {
    EXPECT_NEAR(a.X, b.X, tol);
    EXPECT_NEAR(a.Y, b.Y, tol);
}

// A B C D at distinct x.
const std::vector<Pt> kAbcd = {{1, 0, true}, {2, 0, true}, {3, 5, true}, {4, 5, true}};

} // namespace

TEST(ContourEditing, AddCubicAndAddCubicAbc) {
    auto c = Make(kC, {{0, 0, true}});
    const TBezierCubic cubic{{0, 0}, {1, 2}, {3, 4}, {5, 6}};
    // AddCubic appends the last three points and relies on the contour already ending at the
    // cubic's start.
    AddCubic(*c, cubic);
    EXPECT_EQ(Dump(*c), "0,0o 1,2- 3,4- 5,6o");
    // AddCubicABC appends the first three points and leaves out the end (5, 6), which has to come
    // from whatever follows.
    AddCubicABC(*c, cubic);
    EXPECT_EQ(Dump(*c), "0,0o 1,2- 3,4- 5,6o 0,0o 1,2- 3,4-");
    for (const TTrueTypePoint* p : *c) {
        EXPECT_TRUE(p->Flags.IsEmpty());
    }
}

TEST(ContourEditing, DeleteByFlagAndDeletionState) {
    auto c = Make(kQ, {{0, 0, true}, {1, 0, false}, {2, 0, true}, {3, 0, false}});
    EXPECT_EQ(ContourDeletionState(*c), TContourDeletionState::cdsNone);
    c->Items(0)->MarkForDeletion();
    c->Items(3)->MarkForDeletion();
    c->Items(1)->MarkVirtual();
    EXPECT_EQ(ContourDeletionState(*c), TContourDeletionState::cdsSome);
    DeleteByFlag(*c, F::ttpfMarkForDeletion);
    EXPECT_EQ(Dump(*c), "1,0- 2,0o");
    DeleteByFlag(*c, F::ttpfSelected);
    EXPECT_EQ(c->Count(), 2);
    for (TTrueTypePoint* p : *c) {
        p->MarkForDeletion();
    }
    EXPECT_EQ(ContourDeletionState(*c), TContourDeletionState::cdsAll);
    DeleteByFlag(*c, F::ttpfMarkForDeletion);
    EXPECT_EQ(c->Count(), 0);
    // With no points left, "all marked" holds trivially, so an empty contour reports cdsAll rather
    // than cdsNone.
    EXPECT_EQ(ContourDeletionState(*c), TContourDeletionState::cdsAll);
    DeleteByFlag(*c, F::ttpfMarkForDeletion); // empty: nothing
}

TEST(ContourEditing, EqualFirstLastOn) {
    struct Case {
        std::vector<Pt> pts;
        bool equal;
    };
    // Equality needs two separate points, both on-curve, and allows a small gap: 1e-8 on each axis
    // passes, 1e-6 does not. A lone point does not count as its own duplicate.
    const Case cases[] = {
        {{{5, 5, true}}, false},
        {{{5, 5, true}, {5, 5, true}}, true},
        {{{5, 5, true}, {9, 0, false}, {5 + 1e-8, 5 - 1e-8, true}}, true},
        {{{5, 5, true}, {9, 0, false}, {5 + 1e-6, 5, true}}, false},
        {{{5, 5, true}, {9, 0, false}, {5, 5, false}}, false},
        {{{5, 5, false}, {9, 0, true}, {5, 5, true}}, false},
    };
    for (const Case& k : cases) {
        auto c = Make(kQ, k.pts);
        EXPECT_EQ(EqualFirstLastOn(*c), k.equal) << Dump(*c);
        DeleteLastPointIfEqualToFirst(*c);
        EXPECT_EQ(c->Count(), static_cast<int32_t>(k.pts.size()) - (k.equal ? 1 : 0));
    }
    TContour empty(kQ);
    EXPECT_FALSE(EqualFirstLastOn(empty));
    DeleteLastPointIfEqualToFirst(empty);
}

TEST(ContourEditing, MarkAllOrgAndInitFlags) {
    auto c = Make(kQ, {{0, 0, true}, {1, 1, false}, {2, 0, true}, {3, 0, true}});
    // These flags must vanish: MarkAllOrg replaces the whole set instead of adding to it.
    c->Items(2)->Flags = {F::ttpfSelected, F::ttpfCustom};
    MarkAllOrg(*c);
    for (const TTrueTypePoint* p : *c) {
        EXPECT_TRUE(p->Flags == TTrueTypePointFlags{F::ttpfOriginal});
    }
    c->Items(3)->Flags.Include(F::ttpfSelected);
    InitFlags(*c);
    // InitFlags clears the old flags and records off-curve neighbours. Point 0 is followed by the
    // control at 1 and preceded, across the end, by on-curve point 3, so it gets just the next
    // flag.
    EXPECT_TRUE(c->Items(0)->Flags == TTrueTypePointFlags{F::ttpfNextIsOff});
    EXPECT_TRUE(c->Items(1)->Flags.IsEmpty());
    EXPECT_TRUE(c->Items(2)->Flags == TTrueTypePointFlags{F::ttpfPrevIsOff});
    EXPECT_TRUE(c->Items(3)->Flags.IsEmpty());
    // Cyclic neighbours: the first point sees the last one.
    auto d = Make(kQ, {{0, 0, true}, {1, 1, true}, {2, 0, false}});
    InitFlags(*d);
    EXPECT_TRUE(d->Items(0)->Flags == TTrueTypePointFlags{F::ttpfPrevIsOff});
    EXPECT_TRUE(d->Items(1)->Flags == TTrueTypePointFlags{F::ttpfNextIsOff});
    TContour empty(kQ);
    InitFlags(empty);
}

TEST(ContourEditing, ChangeDirectionAndToggle) {
    auto closed = Make(kQ, kAbcd, true);
    // A closed contour keeps its start point and reverses the rest, A B C D to A D C B. An open
    // one is reversed end to end, so its start and end swap.
    ChangeDirection(*closed);
    EXPECT_EQ(Dump(*closed), "1,0o 4,5o 3,5o 2,0o");
    auto open = Make(kQ, kAbcd, false);
    ChangeDirection(*open);
    EXPECT_EQ(Dump(*open), "4,5o 3,5o 2,0o 1,0o");
    auto one = Make(kQ, {{7, 7, true}});
    ChangeDirection(*one);
    EXPECT_EQ(one->Count(), 1);
    ToggleOpenContour(*open);
    EXPECT_TRUE(open->Closed());
    ToggleOpenContour(*open);
    EXPECT_FALSE(open->Closed());
}

TEST(ContourEditing, StartWithON) {
    struct Case {
        std::vector<Pt> pts;
        std::string expected;
    };
    // The search looks at points 1 and 2 and no further: an on-curve point at index 3 is not found
    // and the order stays. Otherwise the list is rotated, which keeps the cyclic order.
    const Case cases[] = {
        {{{0, 0, false}, {1, 0, true}, {2, 0, true}}, "1,0o 2,0o 0,0-"},
        {{{0, 0, false}, {1, 0, false}, {2, 0, true}}, "2,0o 0,0- 1,0-"},
        {{{0, 0, false}, {1, 0, false}, {2, 0, false}, {3, 0, true}}, "0,0- 1,0- 2,0- 3,0o"},
        {{{0, 0, true}, {1, 0, false}}, "0,0o 1,0-"},
        {{{0, 0, false}, {1, 0, false}}, "0,0- 1,0-"}, // no point 2 to read
        {{{0, 0, false}}, "0,0-"},
    };
    for (const Case& k : cases) {
        auto c = Make(kQ, k.pts);
        StartWithON(*c);
        EXPECT_EQ(Dump(*c), k.expected);
    }
}

TEST(ContourEditing, StartWithOnAtBottomLeft) {
    struct Case {
        std::vector<Pt> pts;
        std::string first;
    };
    // The lowest row wins and a tie goes to the larger x, whatever the name suggests: of (0, 0)
    // and (10, 0) the second becomes the start.
    const Case cases[] = {
        {{{0, 0, true}, {10, 0, true}, {5, -1, true}}, "5,-1o"},
        {{{0, 0, true}, {10, 0, true}}, "10,0o"},
        // An off-curve start is replaced by any on-curve point, off-curve points never win.
        {{{0, -50, false}, {3, 9, true}, {4, -60, false}, {2, 9, true}}, "3,9o"},
        // Coordinates compare rounded: 0.4 and 0 are the same row, the rightmost wins.
        {{{0, 0.4, true}, {-3, 0, true}, {2, 0.3, true}, {1, -0.4, true}}, "2,0.3o"},
    };
    for (const Case& k : cases) {
        auto c = Make(kQ, k.pts);
        StartWithOnAtBottomLeft(*c);
        ASSERT_EQ(c->Count(), static_cast<int32_t>(k.pts.size()));
        EXPECT_EQ(Dump(*c).substr(0, k.first.size()), k.first);
    }
}

TEST(ContourEditing, AddOffCurvesBetweenOnCurves) {
    // Each straight side gets one control at its middle, the closing side included: (0, 10) to (0,
    // 0) adds (0, 5) at the end of the list.
    auto tri = Make(kQ, {{0, 0, true}, {10, 0, true}, {0, 10, true}});
    AddOffCurvesBetweenOnCurves(*tri);
    EXPECT_EQ(Dump(*tri), "0,0o 5,0- 10,0o 5,5- 0,10o 0,5-");
    for (const TTrueTypePoint* p : *tri) {
        EXPECT_TRUE(p->Flags.IsEmpty());
    }
    // A straight cubic side gets controls at one and two thirds, x = 10 and 20 between 0 and 30.
    // The side that already has controls is passed over.
    auto cubic = Make(kC, {{0, 0, true}, {30, 0, true}, {40, 10, false}, {50, 10, false}, {60, 0, true}});
    AddOffCurvesBetweenOnCurves(*cubic);
    EXPECT_EQ(Dump(*cubic), "0,0o 10,0- 20,0- 30,0o 40,10- 50,10- 60,0o 40,0- 20,0-");
    // The inserted controls are flagged virtual here, unlike the quadratic ones above. Index 4 is
    // a control from the input and stays unflagged.
    for (int32_t i : {1, 2, 7, 8}) {
        EXPECT_TRUE(cubic->Items(i)->Flags == TTrueTypePointFlags{F::ttpfVirtual});
    }
    EXPECT_TRUE(cubic->Items(4)->Flags.IsEmpty());
    TContour empty(kC);
    AddOffCurvesBetweenOnCurves(empty);
    EXPECT_EQ(empty.Count(), 0);
}

TEST(ContourEditing, OnCurvesBetweenOffCurvesAndBack) {
    const std::vector<Pt> pts = {{0, 0, false}, {10, 0, false}, {10, 10, true}, {0, 10, false}};
    const std::string explicitForm = "0,0- 5,0o 10,0- 10,10o 0,10- 0,5o";
    struct Case {
        void (*op)(TContour&);
        TTrueTypePointFlags flags;
    };
    // The three operations place the same points and differ in the flags they leave. The controls
    // (0, 10) and (0, 0) meet across the end of the list, so their middle (0, 5) becomes point 5.
    const Case cases[] = {
        {AddOnCurvesBetweenOffCurves, {}},
        {AddVirtualOnCurvesBetweenOffCurves, {F::ttpfVirtual}},
        {FixOffOff, {F::ttpfMarkForDeletion, F::ttpfVirtual}},
    };
    for (const Case& k : cases) {
        auto c = Make(kQ, pts);
        k.op(*c);
        ASSERT_EQ(Dump(*c), explicitForm);
        EXPECT_TRUE(c->Items(1)->Flags == k.flags);
        EXPECT_TRUE(c->Items(5)->Flags == k.flags);
        EXPECT_TRUE(c->Items(3)->Flags.IsEmpty());
        // Deletion does not depend on the virtual flag: the points added by the first operation
        // carry no flags and still go, because they lie halfway between two controls.
        DeleteVirtualsEx(*c);
        EXPECT_EQ(Dump(*c), "0,0- 10,0- 10,10o 0,10-");
        // Cubic contours are left alone.
        auto cubic = Make(kC, pts);
        k.op(*cubic);
        EXPECT_EQ(cubic->Count(), 4);
    }
    // An on-curve point off the middle stays.
    auto kept = Make(kQ, {{0, 0, false}, {5, 1, true}, {10, 0, false}});
    DeleteVirtualsEx(*kept);
    EXPECT_EQ(kept->Count(), 3);
    auto one = Make(kQ, {{0, 0, false}});
    FixOffOff(*one);
    EXPECT_EQ(one->Count(), 1);
}

TEST(ContourEditing, ForceValidCurve) {
    // A cubic segment needs two controls. Each single one is doubled in place, the one before the
    // closing point too, so 4 points become 6.
    auto c = Make(kC, {{0, 0, true}, {1, 1, false}, {2, 0, true}, {3, -1, false}});
    c->Items(1)->MarkVirtual();
    ForceValidCurve(*c);
    EXPECT_EQ(Dump(*c), "0,0o 1,1- 1,1- 2,0o 3,-1- 3,-1-");
    EXPECT_TRUE(c->Items(2)->IsVirtual()); // a copy of the control
    // Three controls in a row fit no cubic segment, so an on-curve point goes in at the position
    // of the second, (2, 2). With the doubled control, 5 points become 7.
    auto runs = Make(kC, {{0, 0, true}, {1, 1, false}, {2, 2, false}, {3, 3, false}, {4, 0, true}});
    ForceValidCurve(*runs);
    // The inserted on-curve point then leaves the first control single, so it is doubled as well.
    EXPECT_EQ(Dump(*runs), "0,0o 1,1- 1,1- 2,2o 2,2- 3,3- 4,0o");
    auto quad = Make(kQ, {{0, 0, true}, {1, 1, false}, {2, 0, true}});
    ForceValidCurve(*quad);
    EXPECT_EQ(quad->Count(), 3);
}

TEST(ContourEditing, AddPointSplitsTheQuadratic) {
    const std::vector<std::vector<Pt>> curves = {
        {{0, 0, true}, {50, 100, false}, {100, 0, true}},
        {{-20, 300, true}, {400, 310, false}, {120, -80, true}, {9, 9, false}},
        {{0, 0, true}, {10, 0, false}, {10, 10, true}},
    };
    for (const auto& pts : curves) {
        for (double t : {0.001, 0.25, 0.5, 0.8, 0.999}) {
            auto c = Make(kQ, pts);
            AddPoint(*c, t);
            ASSERT_EQ(Pattern(*c), std::string("o-o-o") + (pts.size() > 3 ? "-" : "")) << t;
            // The reference is the exact split. At t = 0.5 the first curve gives (0, 0), (25, 50),
            // (50, 50), (75, 50), (100, 0).
            const TQuadraticSplitPoints halves =
                SplitQuadratic({pts[0].x, pts[0].y}, {pts[1].x, pts[1].y}, {pts[2].x, pts[2].y}, t);
            // The tangent is taken through the curve points at t -+ 0.001, so a control point close to an
            // end may sit a little off the exact halves.
            const double tol = (t < 0.01 || t > 0.99) ? 0.5 : 0.01;
            for (int32_t i = 0; i < 5; ++i) {
                ExpectNear(c->Items(i)->Coordinate, halves[static_cast<size_t>(i)], tol);
            }
        }
    }
    // Other patterns and parameters change nothing.
    for (double t : {0.0005, 0.9995, -1.0, std::numeric_limits<double>::quiet_NaN()}) {
        auto c = Make(kQ, curves[0]);
        AddPoint(*c, t);
        EXPECT_EQ(c->Count(), 3);
    }
    auto line = Make(kQ, {{0, 0, true}, {5, 5, true}, {10, 0, true}});
    AddPoint(*line, 0.5);
    EXPECT_EQ(Dump(*line), "0,0o 5,5o 10,0o");
    // A control on its start point: the curve is a straight line and every new point stays finite on it.
    auto degenerate = Make(kQ, {{0, 0, true}, {0, 0, false}, {10, 10, true}});
    AddPoint(*degenerate, 0.5);
    for (const TTrueTypePoint* p : *degenerate) {
        EXPECT_TRUE(std::isfinite(p->Coordinate.X) && std::isfinite(p->Coordinate.Y)) << Dump(*degenerate);
        EXPECT_NEAR(p->Coordinate.X, p->Coordinate.Y, 1e-9) << Dump(*degenerate);
    }
    EXPECT_EQ(degenerate->Items(0)->Coordinate, (TCoordinatePoint{0, 0}));
    EXPECT_EQ(degenerate->Last()->Coordinate, (TCoordinatePoint{10, 10}));
    auto two = Make(kQ, {{0, 0, true}, {5, 5, false}});
    // Two points are an error, unlike the three-point contour of another pattern above, which is
    // left as it is.
    EXPECT_THROW(AddPoint(*two, 0.5), EArgumentOutOfRangeException);
}

TEST(ContourEditing, SplitCubicCurve) {
    const std::vector<Pt> pts = {{0, 0, true},  {10, 40, false},  {60, 40, false},
                                 {70, 0, true}, {80, -10, false}, {-10, -10, false}};
    struct Case {
        int32_t index;
        double t;
    };
    // Index 4 runs across the end of the list, through points 4, 5, 0 and 1, and begins on an
    // off-curve point.
    for (const Case& k : {Case{0, 0.5}, Case{3, 0.3}, Case{4, 0.7}}) {
        auto c = Make(kC, pts);
        std::vector<TCoordinatePoint> corners;
        // The corners are copied before the split, since the call rewrites these points in the
        // contour.
        for (int32_t j = 0; j < 4; ++j) {
            corners.push_back(c->RealPoint(k.index + j)->Coordinate);
        }
        TInflectionItem item;
        item.Found = true;
        item.Index = k.index;
        item.T = k.t;
        SplitCubicCurve(*c, item);
        ASSERT_EQ(c->Count(), 9);
        const TCubicSplitPoints split = SplitCubic(corners[0], corners[1], corners[2], corners[3], k.t);
        // The seven new points follow each other cyclically, starting where the old start point was.
        int32_t start = -1;
        // A segment that wraps may shift the numbering, so the start is searched for: an on-curve
        // point at the first split position, with the last split position six steps on.
        for (int32_t i = 0; i < c->Count(); ++i) {
            if (TCoordinatePoint::IsEqual(c->Items(i)->Coordinate, split[0]) && c->Items(i)->OnCurve &&
                TCoordinatePoint::IsEqual(c->RealPoint(i + 6)->Coordinate, split[6])) {
                start = i;
            }
        }
        ASSERT_GE(start, 0) << k.index;
        for (int32_t j = 0; j < 7; ++j) {
            const TTrueTypePoint* p = c->RealPoint(start + j);
            // Both ends and the middle must be on-curve whatever they were before; for index 4 the
            // first corner was a control.
            EXPECT_EQ(p->OnCurve, j % 3 == 0);
            ExpectNear(p->Coordinate, split[static_cast<size_t>(j)], 1e-9);
            EXPECT_TRUE(p->Flags.IsEmpty());
        }
        // The remaining old points (two controls) follow unchanged.
        EXPECT_EQ(Pattern(*c).size(), 9u);
    }
    TInflectionItem item;
    // Six points allow the indices 0 to 5, so 6 is the first one past the end.
    item.Index = 6;
    auto c = Make(kC, pts);
    EXPECT_THROW(SplitCubicCurve(*c, item), EArgumentOutOfRangeException);
    item.Index = -1;
    EXPECT_THROW(SplitCubicCurve(*c, item), EArgumentOutOfRangeException);
    item.Index = 0;
    auto three = Make(kC, {{0, 0, true}, {1, 1, false}, {2, 2, false}});
    // Three points cannot hold a cubic, so even index 0 fails, and the contour must come through
    // the exception with its points still there.
    EXPECT_THROW(SplitCubicCurve(*three, item), EArgumentOutOfRangeException);
    EXPECT_EQ(three->Count(), 3);
}

TEST(ContourEditing, Strokes) {
    auto closed = Make(kQ, kAbcd, true);
    // A closed path gets a copy of its first point at the end; an open path has no closing side to
    // spell out and keeps its four points.
    PerformSingleStroke(*closed);
    EXPECT_EQ(Dump(*closed), "1,0o 2,0o 3,5o 4,5o 1,0o");
    auto open = Make(kQ, kAbcd, false);
    PerformSingleStroke(*open);
    EXPECT_EQ(open->Count(), 4);

    open = Make(kQ, kAbcd, false);
    // The way back repeats the inner points and neither end, so 4 points become 4 + 2 = 6.
    PerformDoubleStroke(*open);
    EXPECT_EQ(Dump(*open), "1,0o 2,0o 3,5o 4,5o 3,5o 2,0o");
    EXPECT_FALSE(open->Closed());
    closed = Make(kQ, kAbcd, true);
    // The closed path first returns to its start and then goes back around: 4 + 1 + 3 = 8 points.
    PerformDoubleStroke(*closed);
    EXPECT_EQ(Dump(*closed), "1,0o 2,0o 3,5o 4,5o 1,0o 4,5o 3,5o 2,0o");
    EXPECT_TRUE(closed->Closed());

    // Cubic paths need on-curve ends; quadratic ones do not.
    const std::vector<Pt> offEnd = {{1, 0, true}, {2, 0, false}, {3, 5, false}};
    auto cubicOpen = Make(kC, offEnd, false);
    PerformDoubleStroke(*cubicOpen);
    EXPECT_EQ(cubicOpen->Count(), 3);
    auto quadOpen = Make(kQ, offEnd, false);
    PerformDoubleStroke(*quadOpen);
    EXPECT_EQ(Dump(*quadOpen), "1,0o 2,0- 3,5- 2,0-");
    auto cubicClosed = Make(kC, {{1, 0, false}, {2, 0, true}, {3, 5, true}}, true);
    PerformDoubleStroke(*cubicClosed);
    EXPECT_EQ(cubicClosed->Count(), 3);
    auto two = Make(kQ, {{1, 0, true}, {2, 0, true}}, false);
    PerformDoubleStroke(*two);
    EXPECT_EQ(two->Count(), 2);
}

TEST(ContourEditing, AsEllipse) {
    for (TBezierCurve kind : {kC, kQ}) {
        auto c = Make(kind, kAbcd, false);
        // The old points, the selected one among them, are replaced, while the open state is kept.
        c->Items(0)->Flags.Include(F::ttpfSelected);
        AsEllipse(*c, 0, 0, 50, 25);
        ASSERT_EQ(c->Count(), kind == kC ? 12 : 16);
        EXPECT_FALSE(c->Closed());
        ExpectNear(c->Items(0)->Coordinate, {0, -25}, 1e-12);
        EXPECT_TRUE(c->Items(0)->OnCurve);
        EXPECT_TRUE(c->Items(0)->Flags.IsEmpty());
        const int32_t quarter = c->Count() / 4;
        // The quarters run from the bottom to the left, the top and the right, which is clockwise
        // with y pointing up.
        ExpectNear(c->Items(quarter)->Coordinate, {-50, 0}, 1e-12);
        ExpectNear(c->Items(2 * quarter)->Coordinate, {0, 25}, 1e-12);
        ExpectNear(c->Items(3 * quarter)->Coordinate, {50, 0}, 1e-12);
        for (const TTrueTypePoint* p : *c) {
            const double u = p->Coordinate.X / 50;
            const double v = p->Coordinate.Y / 25;
            if (p->OnCurve) {
                EXPECT_NEAR(u * u + v * v, 1.0, 1e-12); // every on-curve point lies on the ellipse
            }
            EXPECT_LE(std::fabs(u), 1 + 1e-12);
            EXPECT_LE(std::fabs(v), 1 + 1e-12);
        }
    }
    // The cubic quarter arc meets the circle at 45 degrees within the usual 0.03% of the kappa arc.
    auto circle = Make(kC, {});
    AsEllipse(*circle, 300, -200, 100, 100);
    const TCoordinatePoint mid =
        CubicPointAt(circle->Items(0)->Coordinate, circle->Items(1)->Coordinate, circle->Items(2)->Coordinate,
                     circle->Items(3)->Coordinate, 0.5);
    EXPECT_NEAR(std::hypot(mid.X - 300, mid.Y + 200), 100, 0.03);
    ExpectNear(circle->Items(0)->Coordinate, {300, -300}, 1e-12);
    // The first control lies on the tangent at the bottom point, kappa times the radius (about
    // 55.23) to the left.
    ExpectNear(circle->Items(1)->Coordinate, {300 - 100 * 0.5522847498307933, -300}, 1e-9);
}

TEST(ContourEditing, CoordinateExistsAndOutOfBounds) {
    auto c = Make(kQ, {{10.4, -3.6, true}, {20, 20, false}});
    // Both sides are rounded before the comparison: (10.4, -3.6) and (9.6, -4.4) both become (10,
    // -4). The on-curve flag has to match as well.
    EXPECT_TRUE(CoordinateExists(*c, {9.6, -4.4}, true));
    EXPECT_FALSE(CoordinateExists(*c, {10.6, -4}, false));
    EXPECT_TRUE(CoordinateExists(*c, {20.2, 19.9}, false));
    EXPECT_FALSE(CoordinateExists(*c, {20.2, 19.9}, true));
    TContour empty(kQ);
    EXPECT_FALSE(CoordinateExists(empty, {0, 0}, false));
    EXPECT_FALSE(OutOfBounds(empty));

    struct Case {
        double x;
        double y;
        bool out;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Coordinates are judged after rounding against the signed 16-bit range: 32767.4 is in,
    // 32767.5 is out, and -32768.5 is still in. NaN counts as out.
    const Case cases[] = {
        {32767, -32768, false}, {32767.4, -32768.5, false},
        {32767.5, 0, true},     {0, -32768.6, true},
        {1e12, 0, true},        {0, -inf, true},
        {nan, 0, true},         {-32769, 5, true},
        {-32767, 32767, false}, {0, 32767.0000001, false},
    };
    for (const Case& k : cases) {
        auto d = Make(kQ, {{0, 0, true}, {k.x, k.y, false}});
        EXPECT_EQ(OutOfBounds(*d), k.out) << k.x << "," << k.y;
    }
}

} // namespace QM_UNITY_ID
