// The drag data of the glyph window: which of the offered candidates decides the snapped end, the
// committed displacement and the sources shown; the slant of a Ctrl drag; the two angles.

#include "document/project_settings_records.h"
#include "geometry/outline_contours.h"
#include "platform/shell_services.h"
#include "ui/glyphedit/drag_data.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace qm {
namespace QM_UNITY_ID {
namespace {

// Runs the drag data through hand-made gestures, without a window or a font, and checks what it
// derives from them. A gesture starts with StartFrom and goes on with MoveTo; snap candidates are
// offered after the move, because the next move drops them, and CalculateBestEndPoint then settles
// the end. The snapping rules sit in a table of cases run by one loop, with a second, smaller
// table for the angles. The remaining tests follow the state kept between calls: candidates,
// slant, selected point and guideline.
struct TOffer {
    bool Point = false;
    TCoordinatePoint At;
    double Pixels = 0;
};

// The pixel distance is given freely and need not match the coordinates, so a case can set
// closeness on screen apart from distance in units.
TOffer PointAt(double x, double y, double pixels) {
    return {true, {x, y}, pixels};
}
TOffer LineAt(double x, double y, double pixels) {
    return {false, {x, y}, pixels};
}

// One gesture with its offers in the order they are made, which matters where candidates tie.
// ExpectedDiff is in whole units, while ExpectedEnd may keep fractions.
struct TSnapCase {
    std::string Name;
    TCoordinatePoint Start;
    TCoordinatePoint End;
    std::vector<TOffer> Offers;
    bool Shift = false;
    TCoordinatePoint ExpectedEnd;
    TPoint ExpectedDiff;
    // The point each applied source names: the element point, or the first point of the line.
    std::vector<TCoordinatePoint> ExpectedSources;
};

// A line candidate's line: through the snap point, one unit to the right and up, so that each line is
// told apart by its first point.
TLineDouble LineThrough(const TCoordinatePoint& p) {
    // The slope is the same for all offers and does not decide how one is classed. That follows
    // from the snap point: (8, 4) shares its Y with the end (3, 4) and counts as horizontal, (3,
    // 9) shares its X and counts as vertical, (4, 5) shares neither and counts as diagonal.
    return LineDouble(p.X, p.Y, p.X + 1, p.Y + 1);
}

TEST(DragData, TheOfferedCandidatesDecideTheEndTheDisplacementAndTheSources) {
    const TCoordinatePoint origin{0, 0};
    // In the crossing case the horizontal offer gives X = 8 and the vertical one Y = 9, hence (8,
    // 9), although the diagonal is just 0.5 pixels away. In the coarse tolerance case 3 and
    // 3.00005 count as equal, and (5, 4) wins at 2 units from the end against about 9.2 for (10,
    // 10). In the last case 0.5 rounds to 0, 1.5 to 2, 12.5 to 12 and 13.5 to 14, so the
    // displacement is (12 - 0, 14 - 2).
    const std::vector<TSnapCase> cases = {
        {"a point at the radius is accepted",
         origin,
         {3, 4},
         {PointAt(10, 10, 6)},
         false,
         {10, 10},
         {10, 10},
         {{10, 10}}},
        {"a point one pixel beyond it is not",
         origin,
         {3, 4},
         {PointAt(10, 10, 7)},
         false,
         {3, 4},
         {3, 4},
         {}},
        {"a point blocks a later, closer line",
         origin,
         {3, 4},
         {PointAt(10, 10, 5), LineAt(3, 20, 1)},
         false,
         {10, 10},
         {10, 10},
         {{10, 10}}},
        {"a point after a closer line still wins",
         origin,
         {3, 4},
         {LineAt(3, 20, 1), PointAt(10, 10, 5)},
         false,
         {10, 10},
         {10, 10},
         {{10, 10}}},
        {"a horizontal and a vertical line snap to their crossing before a closer diagonal",
         origin,
         {3, 4},
         {LineAt(8, 4, 3), LineAt(3, 9, 4), LineAt(4, 5, 0.5)},
         false,
         {8, 9},
         {8, 9},
         {{8, 4}, {3, 9}}},
        {"a diagonal of the same distance wins over a vertical one",
         origin,
         {3, 4},
         {LineAt(3, 9, 2), LineAt(5, 6, 2)},
         false,
         {5, 6},
         {5, 6},
         {{5, 6}}},
        {"a diagonal of the same distance wins over a horizontal one",
         origin,
         {3, 4},
         {LineAt(8, 4, 2), LineAt(5, 6, 2)},
         false,
         {5, 6},
         {5, 6},
         {{5, 6}}},
        {"Shift keeps the horizontal displacement of a square drag",
         origin,
         {10, 10},
         {},
         true,
         {10, 0},
         {10, 0},
         {}},
        {"Shift keeps the larger displacement's axis after snapping",
         origin,
         {3, 4},
         {PointAt(2, 9, 5)},
         true,
         {0, 9},
         {0, 9},
         {{2, 9}}},
        {"equal distances keep the older candidate",
         origin,
         {3, 4},
         {PointAt(8, 4, 3), PointAt(-2, 4, 3)},
         false,
         {8, 4},
         {8, 4},
         {{8, 4}}},
        {"equal pixels within the coarse tolerance go to the nearer in units",
         origin,
         {3, 4},
         {PointAt(10, 10, 3), PointAt(5, 4, 3.00005)},
         false,
         {5, 4},
         {5, 4},
         {{5, 4}}},
        {"the displacement rounds both ends, ties to even",
         {0.5, 1.5},
         {12.5, 13.5},
         {},
         false,
         {12.5, 13.5},
         {12, 12},
         {}},
    };
    for (const TSnapCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TDragData drag;
        // The radius is inclusive: the offer at 6 pixels is taken, the one at 7 is not.
        drag.InitSnapDistance(6);
        drag.StartFrom(c.Start);
        if (c.Shift) {
            drag.UpdateShift(TShiftState{TShiftStateItem::ssShift});
        }
        // The offers have to follow this call, since moving clears the candidates and they are
        // measured against the new end.
        drag.MoveTo(c.End);
        for (const TOffer& offer : c.Offers) {
            if (offer.Point) {
                drag.SnapPoint(offer.At, offer.Pixels, offer.At);
            } else {
                drag.SnapLine(offer.At, offer.Pixels, LineThrough(offer.At), nullptr);
            }
        }
        // Shift acts after snapping. With the end snapped to (2, 9), the vertical displacement is
        // the larger, so X falls back to the start and the end is (0, 9), while the source shown
        // stays (2, 9).
        drag.CalculateBestEndPoint(c.Shift);
        EXPECT_EQ(drag.PointEndUnits(), c.ExpectedEnd);
        EXPECT_EQ(drag.DiffUnits(), c.ExpectedDiff);
        ASSERT_EQ(drag.SnapSources().Count(), static_cast<int32_t>(c.ExpectedSources.size()));
        for (int32_t i = 0; i < drag.SnapSources().Count(); ++i) {
            const TSnapSource* source = drag.SnapSources().Items(i);
            EXPECT_EQ(source->fPoint1, c.ExpectedSources[static_cast<size_t>(i)]);
            // A single source can be a point or a line, so the point candidate tells which. Two
            // sources come from the crossing of two lines and are both lines.
            const bool point = c.ExpectedSources.size() == 1 && drag.SnapDataPoint()->Available();
            EXPECT_EQ(source->fSnapElement, point ? TSnapElement::sePoint : TSnapElement::seLine);
        }
    }
}

TEST(DragData, MovingDropsTheCandidatesAndTheSources) {
    TDragData drag;
    drag.StartFrom({0, 0});
    drag.MoveTo({3, 4});
    drag.SnapPoint({5, 5}, 2, {5, 5});
    drag.SnapLine({3, 8}, 1, LineDouble(0, 8, 1, 8), nullptr);
    drag.CalculateBestEndPoint(false);
    // Point and line were both offered, but the point wins alone, so there is a single source to
    // be dropped by the move that follows.
    ASSERT_EQ(drag.SnapSources().Count(), 1);
    drag.MoveTo({4, 4});
    EXPECT_FALSE(drag.SnapDataPoint()->Available());
    EXPECT_EQ(drag.SnapSources().Count(), 0);
    drag.CalculateBestEndPoint(false);
    EXPECT_EQ(drag.PointEndUnits(), (TCoordinatePoint{4, 4}));
}

TEST(DragData, ALineCandidateGoesToTheBucketOfItsDirectionWithItsSourcePoint) {
    TDragData drag;
    drag.StartFrom({0, 0});
    drag.MoveTo({10, 20});
    TTrueTypePoint source({40, 25}, true);
    // The snap point is 0.00005 off the end's X and still counts as vertical, so the comparison
    // has a tolerance. The line itself runs horizontally, which shows that the bucket depends on
    // where the snap point lies from the end.
    drag.SnapLine({10.00005, 24}, 4, LineDouble(0, 24, 1, 24), &source);
    drag.SnapLine({13, 20}, 3, LineDouble(13, 0, 13, 1), nullptr);
    drag.SnapLine({12, 22}, 2, LineDouble(12, 22, 13, 23), nullptr);
    ASSERT_TRUE(drag.SnapVertical()->Available());
    EXPECT_EQ(drag.SnapVertical()->SnapSource()->fTTPoint, &source);
    // The secondary distance runs from the drag's end to the source point: (10, 20) to (40, 25) is
    // about 30.4 units. Without a source point, as in the horizontal offer, it is 0.
    EXPECT_NEAR(drag.SnapVertical()->DistSecondary(), TCoordinatePoint::DistanceTo({10, 20}, {40, 25}), 1e-9);
    ASSERT_TRUE(drag.SnapHorizontal()->Available());
    EXPECT_EQ(drag.SnapHorizontal()->PointUnits(), (TCoordinatePoint{13, 20}));
    EXPECT_EQ(drag.SnapHorizontal()->DistSecondary(), 0);
    ASSERT_TRUE(drag.SnapDiagonal()->Available());
    EXPECT_EQ(drag.SnapDiagonal()->SnapSource()->fPoint2, (TCoordinatePoint{13, 23}));
}

TEST(DragData, CtrlFreezesTheSlantAndAfterReleaseItFollowsTheHorizontalMovement) {
    TDragData drag;
    drag.StartFrom({100, 0});
    drag.MoveTo({120, 10});
    EXPECT_FALSE(drag.SlantActive());
    drag.UpdateShift(TShiftState{TShiftStateItem::ssCtrl});
    drag.MoveTo({130, 20});
    EXPECT_TRUE(drag.SlantActive());
    // The width is taken at the first move with Ctrl held, 130 - 100 = 30, not at the position
    // where Ctrl went down, which would give 20.
    EXPECT_EQ(drag.SlantWidth(), 30);
    drag.MoveTo({150, 30});
    EXPECT_EQ(drag.SlantWidth(), 30);
    drag.UpdateShift({});
    drag.MoveTo({145, 40});
    // After the release the width changes by the movement since the last position: 30 + (145 -
    // 150) = 25. The vertical part of the move has no influence.
    EXPECT_EQ(drag.SlantWidth(), 25);
    drag.ResetAll();
    EXPECT_FALSE(drag.SlantActive());
    EXPECT_EQ(drag.SlantWidth(), 0);
}

TEST(DragData, ResetAllForgetsTheGestureAndStartingFromAPointMovesTheStart) {
    TDragData drag;
    TTrueTypePoint point({7, 8}, true);
    TGuidelineHorizontal guideline(nullptr);
    drag.StartFrom({1, 1});
    // Selecting a point moves the start from the pressed place (1, 1) onto the point, and
    // SnapStart can then move it once more.
    drag.SnapSelectedPoint(&point);
    drag.SetMovingGuideline(&guideline);
    drag.UpdateShift(TShiftState{TShiftStateItem::ssAlt});
    EXPECT_EQ(drag.PointStartUnits(), (TCoordinatePoint{7, 8}));
    drag.SnapStart({9, 9});
    EXPECT_EQ(drag.PointStartUnits(), (TCoordinatePoint{9, 9}));
    // The drag data holds the addresses of the point and the guideline, so a new gesture must not
    // find those of the last one.
    drag.ResetAll();
    EXPECT_EQ(drag.SelectedPoint(), nullptr);
    EXPECT_EQ(drag.Guideline(), nullptr);
    EXPECT_TRUE(drag.Shift().IsEmpty());
}

// The same direction in two ranges: Angle runs from 0 up to 360, Guideline from -180 to 180. A
// drag to the left is 180 in one and -180 in the other, and one to the lower right is 315 and -45.
struct TAngleCase {
    TCoordinatePoint End;
    double Angle;
    double Guideline;
};

TEST(DragData, AnglesInTheFourDirections) {
    const std::vector<TAngleCase> cases = {
        {{110, 50}, 0, 0},     {{100, 60}, 90, 90}, {{90, 50}, 180, -180},
        {{100, 40}, 270, -90}, {{110, 60}, 45, 45}, {{110, 40}, 315, -45},
    };
    for (const TAngleCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.End.X << ", " << c.End.Y);
        TDragData drag;
        drag.StartFrom({100, 50});
        drag.SetGuidelinePos({100, 50});
        drag.MoveTo(c.End);
        EXPECT_NEAR(drag.AngleDegrees(), c.Angle, 1e-9);
        EXPECT_NEAR(drag.GuidelineAngle(), c.Guideline, 1e-9);
    }
    TDragData drag;
    drag.StartFrom({100, 50});
    // Start and end coincide before the first move, and a drag without length has the angle 0.
    EXPECT_EQ(drag.AngleDegrees(), 0);
    // Both ends are rounded first: 100.4 and 99.6 fall on 100, a drag straight down.
    drag.StartFrom({100.4, 50});
    drag.MoveTo({99.6, 20});
    EXPECT_NEAR(drag.AngleDegrees(), 270, 1e-9);
    // Unlike the angle, these measures use the unrounded ends, so the width is 0.8 and not 0. They
    // are sizes without sign, although the drag went left and down.
    EXPECT_NEAR(drag.LenghtUnits(), std::hypot(0.8, 30), 1e-12);
    EXPECT_NEAR(drag.WidthUnits(), 0.8, 1e-12);
    EXPECT_EQ(drag.HeightUnits(), 30);
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
