// The glyph edit controller's mouse gestures in a window of 800 × 600 pixels: one table of gestures
// (tool, press, moves, release → mode, edit, undo caption), the idle mode's clearing, guidelines dragged
// out of the window, a locked master, a missed release, focus loss, and the rubber band's preview.

#include "glyph_edit_fixture.h"

#include "actions/action_base.h"
#include "actions/glyph_actions.h"
#include "document/project.h"
#include "document/project_settings_records.h"
#include "fontcontainer/color_glyphs.h"
#include "outline/layer_selection.h"
#include "outline/outline_metrics.h"
#include "rtl/strings.h"
#include "ui/glyphedit/drag_data.h"
#include "variation/base_layers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

using namespace qm;

namespace QM_UNITY_ID {
namespace {

using M = TGlyphMode;
using S = TShiftStateItem;

// Fixture of the gesture tests: one font manager, one fake window over it, and helpers that speak
// in font units or pixels. Tests drive the controller with raw mouse calls and then read back the
// mode, the active layer, the guidelines or the undo list. GoogleTest builds a new fixture for
// each test, so edits, locks and guidelines do not carry over.
class ControllerGestureTest : public ::testing::Test {
protected:
    // The order matters: the font is filled before the window is built over its manager, and the
    // master is chosen before the glyph, so that the glyph comes up with an editable layer.
    // Centring comes last because it needs a glyph to fit.
    void SetUp() override {
        qm::testing::MakeSmallGlyphFont(Font());
        fManager.SetAppSettings(&fSettings);
        fWindow = std::make_unique<qm::testing::TFakeGlyphWindow>(fManager);
        // Edits go to the master the window shows.
        Controller().BaseLayerInstance()->SetLayer(Font().FontMasters()->DefaultMaster());
        Controller().SetGlyphContainer(Font().Items(0));
        Controller().CenterAndZoomGlyph();
    }
    // The window works on the manager by reference, so it goes first.
    void TearDown() override { fWindow.reset(); }

    TFontContainer& Font() { return *fManager.FontContainer(); }
    TControllerGlyph& Controller() { return fWindow->Controller(); }
    TGlyphLayerNew* Layer() { return Controller().ActiveLayer(); }
    // Takes font units and returns the nearest whole pixel. The rounding means that converting
    // back can miss the original coordinate by a fraction of a pixel, which is why some tests
    // compare with a tolerance. Canvas Y grows downwards while font Y grows upwards.
    TPoint Pixel(double x, double y) {
        return {static_cast<int32_t>(std::lround(fWindow->fView.UnitsToCanvasX(static_cast<float>(x)))),
                static_cast<int32_t>(std::lround(fWindow->fView.UnitsToCanvasY(static_cast<float>(y))))};
    }
    int32_t UndoCount() { return fManager.UndoRedoRepeat()->UndoCount(); }
    std::u16string UndoName() { return fManager.UndoRedoRepeat()->GetCurrentUndoName(); }
    // Returns the coordinate by value, so a result taken before a drag stays a snapshot to compare
    // with afterwards. The element must be a path; a composite's component has no contour to read
    // here.
    TCoordinatePoint PointAt(int32_t aElement, int32_t aPoint) {
        return Layer()->Outline()->Elements()[aElement]->AsPath()->Contour().Items(aPoint)->Coordinate;
    }
    // A press at aAt, moves by each offset in turn with the button held, the release at the last.
    void Gesture(TPoint aAt, const std::vector<TPoint>& aMoves, TShiftState aShift = {}) {
        // The left button is part of the state during the press and the moves but not at the
        // release, where it is already up. Modifiers such as Shift or Ctrl stay for the whole
        // gesture.
        TShiftState held = aShift;
        held.Include(S::ssLeft);
        Controller().MouseDown(TMouseButton::mbLeft, held, aAt.X, aAt.Y);
        TPoint last = aAt;
        for (const TPoint& move : aMoves) {
            // Offsets count from the press, not from the previous move: {10, 0} then {40, 0} ends
            // 40 pixels right of the press, not 50. With no moves the release falls on the press
            // itself.
            last = {aAt.X + move.X, aAt.Y + move.Y};
            Controller().MouseMove(held, last.X, last.Y);
        }
        Controller().MouseUp(TMouseButton::mbLeft, aShift, last.X, last.Y);
    }

    // Members are destroyed in reverse order, so the settings, which the manager gets by pointer,
    // outlive the manager, and the manager outlives the window.
    TAppSettings fSettings;
    TTrueTypeFontManager fManager;
    std::unique_ptr<qm::testing::TFakeGlyphWindow> fWindow;
};

// One row of the gesture table: how the tool and selection are set up, what the mouse does, and
// what must be true after the press and after the release.
struct TGestureCase {
    const char* Name;
    TElementSelectionMode Mode;
    bool PreSelect; // the point (0, 0) selected before the press
    TShiftState Shift;
    std::vector<TPoint> Moves; // pixel offsets from the press at (100, 0)
    TGlyphMode AfterPress;
    TGlyphMode AfterRelease;
    // Checked in point mode only; the element row leaves it false without meaning anything by it.
    bool Selected;           // the point pressed is selected after the release
    // Counted from the pressed pixel, so it equals the X of the row's last move when the row is a
    // drag.
    int32_t MovedX;          // pixels the point moved right, 0 when no edit
    // nullptr also says that the undo count must stay as it was; a caption says that it grows by
    // exactly one.
    const char16_t* Caption; // the undo caption of the edit, or nullptr
};

// The first two rows fix the drag threshold: a pointer 2 pixels from the press is still a click
// and edits nothing, 3 pixels is a drag. The Shift rows show that a Shift press toggles the point
// at once and arms no drag, so the 10 pixel move after it leaves the outline alone.
TEST_F(ControllerGestureTest, TheGestureTable) {
    const std::vector<TGestureCase> cases = {
        {"click at 2 px",
         TElementSelectionMode::smPoint,
         false,
         {},
         {{2, 0}},
         M::GM_MovePointsStart,
         M::GM_None,
         true,
         0,
         nullptr},
        {"drag at 3 px",
         TElementSelectionMode::smPoint,
         false,
         {},
         {{3, 0}},
         M::GM_MovePointsStart,
         M::GM_None,
         true,
         3,
         u"Move Points"},
        {"drag of a selected point",
         TElementSelectionMode::smPoint,
         true,
         {},
         {{1, 0}, {20, 0}},
         M::GM_MovePointsAlreadySelectedStart,
         M::GM_None,
         true,
         20,
         u"Move Points"},
        {"Shift-click on a selected point",
         TElementSelectionMode::smPoint,
         true,
         {S::ssShift},
         {{10, 0}},
         M::GM_DUMMY,
         M::GM_None,
         false,
         0,
         nullptr},
        {"Shift-click on an unselected point",
         TElementSelectionMode::smPoint,
         false,
         {S::ssShift},
         {},
         M::GM_DUMMY,
         M::GM_None,
         true,
         0,
         nullptr},
        {"element drag",
         TElementSelectionMode::smElement,
         false,
         {},
         {{10, 0}},
         M::GM_MoveElementsStart,
         M::GM_None,
         false,
         10,
         u"Move Selection"},
    };
    // Each case on a glyph of its own (g3 is a composite).
    const int32_t glyphs[] = {0, 1, 2, 5, 6, 7};
    // Rows and glyphs are paired by index, so a row added without a glyph must stop the test here,
    // before the loop reads past the array.
    ASSERT_EQ(cases.size(), std::size(glyphs));
    for (size_t i = 0; i < cases.size(); ++i) {
        const TGestureCase& c = cases[i];
        SCOPED_TRACE(c.Name);
        Controller().SetGlyphContainer(Font().Items(glyphs[i]));
        Controller().CenterAndZoomGlyph();
        Controller().SetSelectionMode(c.Mode);
        // Cleared so that PreSelect alone decides whether the pressed point is already selected.
        Layer()->Selection()->ClearSelections();
        // The press is a pixel right of the second point of the first contour.
        const TCoordinatePoint before = PointAt(0, 1);
        // The press lands one pixel beside the point, so the row also shows that a near miss still
        // grabs it and that the point moves by the pointer's travel instead of jumping to the
        // pointer.
        const TPoint at = Pixel(before.X, before.Y);
        if (c.PreSelect) {
            Layer()->Selection()->AddPointSelection(0, 1);
        }
        // Edits of earlier rows stay on the undo list, so each row compares with its own starting
        // count.
        const int32_t undo = UndoCount();
        TShiftState held = c.Shift;
        held.Include(S::ssLeft);
        Controller().MouseDown(TMouseButton::mbLeft, held, at.X + 1, at.Y);
        // The mode right after the press tells the armed gestures apart: a point selected before
        // the press arms a different start mode from one that the press itself selects.
        EXPECT_EQ(Controller().GlyphMode(), c.AfterPress);
        TPoint last = {at.X + 1, at.Y};
        for (const TPoint& move : c.Moves) {
            last = {at.X + 1 + move.X, at.Y + move.Y};
            Controller().MouseMove(held, last.X, last.Y);
        }
        Controller().MouseUp(TMouseButton::mbLeft, c.Shift, last.X, last.Y);
        EXPECT_EQ(Controller().GlyphMode(), c.AfterRelease);
        if (c.Mode == TElementSelectionMode::smPoint) {
            EXPECT_EQ(Layer()->Selection()->PointSelectionExists(0, 1), c.Selected);
        }
        const TCoordinatePoint after = PointAt(0, 1);
        // The expected shift is the difference of two converted canvas positions, so the scroll
        // position cancels out and only the zoom counts. For 20 pixels it is units(at.X + 21)
        // minus units(at.X + 1). One unit of tolerance covers the rounding to whole units.
        const double expected = c.MovedX == 0
                                    ? 0
                                    : fWindow->fView.CanvasToUnitsX(static_cast<float>(at.X + 1 + c.MovedX)) -
                                          fWindow->fView.CanvasToUnitsX(static_cast<float>(at.X + 1));
        EXPECT_NEAR(after.X - before.X, expected, 1.0);
        // The moves are purely horizontal, so Y must not change even by a rounding step.
        EXPECT_EQ(after.Y, before.Y);
        if (c.Caption == nullptr) {
            EXPECT_EQ(UndoCount(), undo);
        } else {
            EXPECT_EQ(UndoCount(), undo + 1);
            EXPECT_EQ(UndoName(), c.Caption);
        }
    }
}

// Setting the idle mode clears the selection once; setting it again while idle keeps what was
// selected since. Passing through another mode arms the clearing again.
TEST_F(ControllerGestureTest, IdleTwiceClearsTheSelectionOnceUntilAnotherModeWasUsed) {
    Controller().SetSelectionMode(TElementSelectionMode::smPoint);
    Layer()->Selection()->AddPointSelection(0, 0);
    Controller().SetGlyphMode(M::GM_None);
    EXPECT_EQ(Layer()->Selection()->PointSelection()->Count(), 0);
    // Selected again while the controller is already idle: the next idle call must leave this
    // point alone, so the count stays 1.
    Layer()->Selection()->AddPointSelection(0, 0);
    Controller().SetGlyphMode(M::GM_None);
    EXPECT_EQ(Layer()->Selection()->PointSelection()->Count(), 1);
    // Any use of another mode is enough, no mouse input is needed. The count is read only after
    // both idle calls, so the test does not say which of them clears.
    Controller().SetGlyphMode(M::GM_MeasureStart);
    Controller().SetGlyphMode(M::GM_None);
    Controller().SetGlyphMode(M::GM_None);
    EXPECT_EQ(Layer()->Selection()->PointSelection()->Count(), 0);
}

TEST_F(ControllerGestureTest, AClickOnEmptySpaceClearsAndADragThereSelectsWhatTheBandEncloses) {
    Controller().SetSelectionMode(TElementSelectionMode::smPoint);
    Layer()->Selection()->AddPointSelection(0, 2);
    const TPoint empty = Pixel(300, 300);
    // One pixel each way stays below the drag threshold, so this counts as a click on nothing and
    // drops the selected point.
    Gesture(empty, {{1, 1}});
    EXPECT_EQ(Layer()->Selection()->PointSelection()->Count(), 0);

    // A band around (0, 0) and (100, 0); the paint previews it on a copy.
    const TPoint from = Pixel(-20, 20);
    // The band runs from the upper left to the lower right corner and is only 40 units high, so it
    // takes in the two points on the baseline and leaves out the ones higher up.
    const TPoint to = Pixel(120, -20);
    std::vector<TPointSelectionItem> preview;
    // The items are copied out so that they can be compared once the paint is over. ASSERT_NE
    // leaves only the lambda, not the test, and works here because the lambda returns nothing.
    Controller().SetPaintHandOff([&](const TGlyphPaintInput& aInput) {
        ASSERT_NE(aInput.fSelection, nullptr);
        EXPECT_EQ(aInput.fMovingLayer, nullptr);
        preview.clear();
        for (int32_t i = 0; i < aInput.fSelection->PointSelection()->Count(); ++i) {
            preview.push_back(aInput.fSelection->PointSelection()->Items(i));
        }
    });
    TShiftState held{S::ssLeft};
    Controller().MouseDown(TMouseButton::mbLeft, held, from.X, from.Y);
    Controller().MouseMove(held, to.X, to.Y);
    EXPECT_EQ(Controller().GlyphMode(), M::GM_RectangleSelectionStarted);
    // Painted with the button still down: the hand-off receives the selection the band would give,
    // while the layer's own selection stays empty until the release.
    Controller().PaintTheGlyph();
    EXPECT_EQ(Layer()->Selection()->PointSelection()->Count(), 0) << "the preview leaves the layer alone";
    // Removed before the release, so that preview keeps what was shown during the drag and no
    // later paint overwrites it.
    Controller().SetPaintHandOff({});
    Controller().MouseUp(TMouseButton::mbLeft, {}, to.X, to.Y);
    EXPECT_EQ(Controller().GlyphMode(), M::GM_None);
    std::vector<TPointSelectionItem> result;
    for (int32_t i = 0; i < Layer()->Selection()->PointSelection()->Count(); ++i) {
        result.push_back(Layer()->Selection()->PointSelection()->Items(i));
    }
    EXPECT_EQ(result.size(), 2u);
    // Compares the items and their order, so the release must select just what the preview
    // promised. The size check before it keeps two empty lists from passing.
    EXPECT_EQ(preview, result);
}

// A point drag works in two stages: while the button is down the move is applied to a copy of the
// layer for painting, and the release applies the same offset to the real layer as one undo step.
TEST_F(ControllerGestureTest, AMovePreviewIsACopyAndNothingIsRecordedBeforeTheRelease) {
    Controller().SetSelectionMode(TElementSelectionMode::smPoint);
    const TCoordinatePoint before = PointAt(0, 1);
    const TPoint at = Pixel(before.X, before.Y);
    const int32_t undo = UndoCount();
    TShiftState held{S::ssLeft};
    Controller().MouseDown(TMouseButton::mbLeft, held, at.X, at.Y);
    Controller().MouseMove(held, at.X + 30, at.Y - 20);
    // The start mode has become the started mode because the move went past the threshold; without
    // that there would be no moving layer to paint.
    ASSERT_EQ(Controller().GlyphMode(), M::GM_MovePointsStarted);
    TCoordinatePoint previewed;
    Controller().SetPaintHandOff([&](const TGlyphPaintInput& aInput) {
        ASSERT_NE(aInput.fMovingLayer, nullptr);
        // The copy must be another object than the active layer, otherwise painting would already
        // have edited the glyph.
        EXPECT_NE(aInput.fMovingLayer, aInput.fActiveLayer);
        previewed = aInput.fMovingLayer->Outline()->Elements()[0]->AsPath()->Contour().Items(1)->Coordinate;
    });
    Controller().PaintTheGlyph();
    EXPECT_EQ(UndoCount(), undo);
    EXPECT_EQ(PointAt(0, 1), before);
    // The offset of the drag in whole font units. The preview and the later commit are both
    // checked against it, so they cannot round differently.
    const TPoint diff = Controller().DragData()->DiffUnits();
    EXPECT_EQ(previewed.X, before.X + diff.X);
    EXPECT_EQ(previewed.Y, before.Y + diff.Y);
    EXPECT_GT(diff.X, 0);
    // The pointer went up by 20 pixels, which is a smaller canvas Y but a larger font Y, so the
    // difference is positive.
    EXPECT_GT(diff.Y, 0);
    // Released on the pixel of the last move, so the offset read above is still the one committed.
    Controller().MouseUp(TMouseButton::mbLeft, {}, at.X + 30, at.Y - 20);
    EXPECT_EQ(UndoCount(), undo + 1);
    EXPECT_EQ(UndoName(), u"Move Points");
    EXPECT_EQ(PointAt(0, 1).X, before.X + diff.X);
    EXPECT_EQ(PointAt(0, 1).Y, before.Y + diff.Y);
}

// Covers two ways in which a drag ends without its release. Both must return to idle, drop the
// preview and leave the outline and the undo list as they were.
TEST_F(ControllerGestureTest, AMissedReleaseOrAFocusLossCancelsTheDragAndCommitsNothing) {
    Controller().SetSelectionMode(TElementSelectionMode::smPoint);
    const TCoordinatePoint before = PointAt(0, 1);
    const TPoint at = Pixel(before.X, before.Y);
    const int32_t undo = UndoCount();
    TShiftState held{S::ssLeft};
    // The button came up outside the window: the next move arrives without it.
    Controller().MouseDown(TMouseButton::mbLeft, held, at.X, at.Y);
    Controller().MouseMove(held, at.X + 20, at.Y);
    ASSERT_EQ(Controller().GlyphMode(), M::GM_MovePointsStarted);
    // An empty shift state means that no button is down. The controller takes this as a lost
    // release and cancels instead of moving the point on to 40 pixels.
    Controller().MouseMove({}, at.X + 40, at.Y);
    EXPECT_EQ(Controller().GlyphMode(), M::GM_None);
    EXPECT_FALSE(Controller().LeftMouseButtonDown());
    // A release that arrives after the cancel finds no gesture and must not commit the old one.
    Controller().MouseUp(TMouseButton::mbLeft, {}, at.X + 40, at.Y);
    EXPECT_EQ(UndoCount(), undo);
    EXPECT_EQ(PointAt(0, 1), before);

    // The window loses the focus mid-drag.
    Controller().MouseDown(TMouseButton::mbLeft, held, at.X, at.Y);
    Controller().MouseMove(held, at.X + 20, at.Y);
    ASSERT_EQ(Controller().GlyphMode(), M::GM_MovePointsStarted);
    // The call made when the focus goes. It ends the gesture at once, without waiting for another
    // mouse message.
    Controller().CancelGesture();
    EXPECT_EQ(Controller().GlyphMode(), M::GM_None);
    // Starts as true so that the check also fails when the paint never reaches the hand-off.
    bool moving = true;
    Controller().SetPaintHandOff(
        [&](const TGlyphPaintInput& aInput) { moving = aInput.fMovingLayer != nullptr; });
    Controller().PaintTheGlyph();
    EXPECT_FALSE(moving) << "the preview went with the gesture";
    Controller().MouseUp(TMouseButton::mbLeft, {}, at.X + 20, at.Y);
    EXPECT_EQ(UndoCount(), undo);
    EXPECT_EQ(PointAt(0, 1), before);
}

// The lock stops the edit, not the selection: the pressed point ends up selected although the
// pointer travels 40 pixels, well past the threshold.
TEST_F(ControllerGestureTest, OnALockedMasterAPressSelectsButNothingIsDragged) {
    Font().FontMasters()->DefaultMaster()->SetLocked(true);
    // The controller has to look at the master again after the lock changes; the check that
    // follows makes sure the test does not run on a layer that is still editable.
    Controller().UpdateActiveLayer();
    ASSERT_FALSE(Controller().ActiveLayerEditable());
    Controller().SetSelectionMode(TElementSelectionMode::smPoint);
    const TCoordinatePoint before = PointAt(0, 1);
    const TPoint at = Pixel(before.X, before.Y);
    const int32_t undo = UndoCount();
    Gesture(at, {{10, 0}, {40, 0}});
    EXPECT_EQ(Controller().GlyphMode(), M::GM_None);
    EXPECT_TRUE(Layer()->Selection()->PointSelectionExists(0, 1));
    EXPECT_EQ(UndoCount(), undo);
    EXPECT_EQ(PointAt(0, 1), before);
}

// Guidelines belong to the project, not to the glyph, so dragging them marks the project dirty
// without adding an undo step. Where the pointer is released decides between moving and deleting,
// and Ctrl changes the outcome outside the window.
TEST_F(ControllerGestureTest, GuidelinesDraggedOutOfTheWindowGoAndWithCtrlStayWithoutACopy) {
    TGuideLineSettings* guides = fManager.Project()->GuideLines();
    // Added in this order, so index 0 is the line at 300, which is never touched, and index 1 is
    // the one that is dragged.
    guides->GuidelinesHorizontal()->Add(300);
    guides->GuidelinesHorizontal()->Add(500);
    const int32_t undo = UndoCount();
    // Pressed at 500 (away from the glyph): moved within the window it moves.
    const TPoint at = Pixel(-300, 500);
    // Forty pixels up, still inside the window. Up on the canvas means a larger Y, so the line
    // ends above 500.
    Gesture(at, {{0, -10}, {0, -40}});
    EXPECT_EQ(Controller().GlyphMode(), M::GM_None);
    ASSERT_EQ(guides->GuidelinesHorizontal()->Count(), 2);
    // The new position depends on the zoom, so it is read back and used as the start of the next
    // drags instead of being written as a number.
    const int32_t moved = guides->GuidelinesHorizontal()->Get(1)->YValue();
    EXPECT_GT(moved, 500);
    EXPECT_TRUE(fManager.Project()->IsDirty()) << "guidelines are kept outside undo; closing asks";
    EXPECT_EQ(UndoCount(), undo);

    // With Ctrl out of the window: it stays where it was and no copy is added.
    const TPoint again = Pixel(-300, moved);
    // The second offset puts the pointer at canvas Y -50, above the upper edge, wherever the line
    // is: with again.Y at 120 the offset is -170, and 120 - 170 = -50. The first move starts the
    // drag while still inside the window.
    Gesture(again, {{0, -10}, {0, -again.Y - 50}}, {S::ssCtrl});
    ASSERT_EQ(guides->GuidelinesHorizontal()->Count(), 2);
    EXPECT_EQ(guides->GuidelinesHorizontal()->Get(1)->YValue(), moved);

    // Without Ctrl out of the window: deleted.
    Gesture(again, {{0, -10}, {0, -again.Y - 50}});
    ASSERT_EQ(guides->GuidelinesHorizontal()->Count(), 1);
    // The line left over is the untouched one, so the right guideline was deleted.
    EXPECT_EQ(guides->GuidelinesHorizontal()->Get(0)->YValue(), 300);
}

// The metric changes the bearing lines ask of the font manager, seen as the actions it builds.
struct TRequestedProperty {
    TGlyphProperty Property = TGlyphProperty::gpUndefined;
    std::u16string Value;
};

// A metrics action that writes down which property it was asked to set, and to what value, when it
// is destroyed. The log belongs to the test and must outlive the action.
class TRecordedPropertyChange : public TActionLayerPropertyChange {
public:
    TRecordedPropertyChange(TFontContainer* aFont, TSelectionTarget aTarget,
                            std::vector<TRequestedProperty>& aLog)
        : TActionLayerPropertyChange(aFont, TActionType::atLayerPropertyChange, aTarget), fLog(aLog) {}
    // The constructor gets only the font and the target, so the property and the value arrive
    // later. At destruction they are final, and the base members can still be read in the derived
    // destructor.
    ~TRecordedPropertyChange() override { fLog.push_back({fGlyphProperty, fValueStr}); }

private:
    std::vector<TRequestedProperty>& fLog;
};

// Dragging the left bearing line normally changes the left side bearing. A glyph with no advance
// dragged to the right is the exception: its right side bearing grows instead. The recording
// action shows which property was asked for.
TEST_F(ControllerGestureTest, ALeftBearingDraggedRightOnAZeroAdvanceGlyphSetsTheRightSideBearing) {
    std::vector<TRequestedProperty> requested;
    // Registration replaces the factory for this action type and returns the earlier one, which is
    // kept so that it can be put back.
    TActionFactory previous = RegisterActionClass(
        TActionType::atLayerPropertyChange, [&](TFontContainer* aFont, TSelectionTarget aTarget) {
            return std::make_unique<TRecordedPropertyChange>(aFont, aTarget, requested);
        });
    Controller().SetSelectionMode(TElementSelectionMode::smElement);
    // Puts the baseline in the middle of the window, so that a press 40 pixels below it is still
    // inside.
    fWindow->fView.CenterCoordinate({50, 0});
    struct TCase {
        double AdvanceWidth;
        int32_t Pixels;
        TGlyphProperty Expected;
    };
    // A zero advance dragged right widens the glyph; dragged left, or with an advance, the left side
    // bearing follows the line.
    const TCase cases[] = {
        {0, 20, TGlyphProperty::gpRSB}, {0, -20, TGlyphProperty::gpLSB}, {300, 20, TGlyphProperty::gpLSB}};
    for (const TCase& c : cases) {
        // The sum labels the rows: 20, -20 and 320, each different.
        SCOPED_TRACE(c.AdvanceWidth + c.Pixels);
        requested.clear();
        Layer()->Metrics()->InitAW(c.AdvanceWidth);
        // Both bearings are read after the advance is set and before the press, because they are
        // the base the expected values are worked out from.
        const int32_t rsb = Layer()->Metrics()->IntValueRSBSlanted();
        const int32_t lsb = Layer()->Metrics()->IntValueLSBSlanted();
        // The left line is pressed 40 pixels below the triangle, where no element lies.
        const TPoint at = {Pixel(Controller().MetricsLeft(), 0).X, Pixel(0, 0).Y + 40};
        TShiftState held{S::ssLeft};
        Controller().MouseDown(TMouseButton::mbLeft, held, at.X, at.Y);
        ASSERT_EQ(Controller().GlyphMode(), M::GM_MoveBearingLeftStart);
        Controller().MouseMove(held, at.X + c.Pixels, at.Y);
        ASSERT_EQ(Controller().GlyphMode(), M::GM_MoveBearingLeftStarted);
        Controller().MouseUp(TMouseButton::mbLeft, {}, at.X + c.Pixels, at.Y);
        EXPECT_EQ(Controller().GlyphMode(), M::GM_None);
        const int32_t diff = Controller().DragData()->DiffUnits().X;
        // With a difference of 0 the expected value would equal the old bearing, and the check
        // would not show that the drag had counted.
        ASSERT_NE(diff, 0);
        ASSERT_EQ(requested.size(), 1u);
        EXPECT_EQ(requested[0].Property, c.Expected);
        // The left line moved right by diff makes the left bearing smaller: a bearing of 30 and a
        // diff of 10 give 20, and a diff of -10 gives 40. In the zero advance case the right
        // bearing takes the whole diff instead, so 30 becomes 40.
        const int32_t value = c.Expected == TGlyphProperty::gpRSB ? rsb + diff : lsb - diff;
        // The action carries its value as text, so the number is compared in its decimal form.
        EXPECT_EQ(requested[0].Value, IntToStr(value));
    }
    // The recording factory refers to a vector that ends with this test, so the earlier factory
    // goes back in.
    RegisterActionClass(TActionType::atLayerPropertyChange, previous);
}

// The same drag through the real metrics action: the right side bearing of the glyph is set as one undo
// step, whose undo and redo give the font back byte for byte.
TEST_F(ControllerGestureTest, ABearingDragOnAZeroAdvanceGlyphSetsTheRightSideBearingThroughTheAction) {
    Controller().SetSelectionMode(TElementSelectionMode::smElement);
    fWindow->fView.CenterCoordinate({50, 0});
    // Kept as a reference and read again after the release, the undo and the redo, so the test
    // relies on the metrics object staying in place through all of them.
    TOutlineMetrics& metrics = *Font().Items(0)->Layers()->DefaultMaster()->Metrics();
    metrics.InitAW(0);
    const int32_t rsb = metrics.IntValueRSBSlanted();
    // Writes the whole font into memory, so that a change left behind anywhere in the saved data
    // shows up, not just one in the advance or the bearing.
    auto projectBytes = [&] {
        TMemoryStream stream;
        Font().SaveToProjectStreamEx(stream);
        return stream.ToBytes();
    };
    // Taken after the advance is set to 0, since that preparation is not part of the step that
    // undo has to take back.
    const std::vector<uint8_t> before = projectBytes();
    const int32_t undo = UndoCount();
    const TPoint at = {Pixel(Controller().MetricsLeft(), 0).X, Pixel(0, 0).Y + 40};
    TShiftState held{S::ssLeft};
    Controller().MouseDown(TMouseButton::mbLeft, held, at.X, at.Y);
    Controller().MouseMove(held, at.X + 20, at.Y);
    ASSERT_EQ(Controller().GlyphMode(), M::GM_MoveBearingLeftStarted);
    Controller().MouseUp(TMouseButton::mbLeft, {}, at.X + 20, at.Y);
    const int32_t diff = Controller().DragData()->DiffUnits().X;
    ASSERT_GT(diff, 0);
    EXPECT_EQ(UndoCount(), undo + 1);
    EXPECT_EQ(UndoName(), u"Set Right Side-bearing");
    EXPECT_EQ(metrics.IntValueRSBSlanted(), rsb + diff);
    // The right bearing grew while the outline stayed the same, so the advance had to grow from 0
    // with it.
    EXPECT_GT(metrics.IntValueAW(), 0) << "the glyph got an advance";
    const std::vector<uint8_t> after = projectBytes();
    fManager.PerformUndo(1);
    EXPECT_EQ(metrics.IntValueAW(), 0);
    EXPECT_EQ(projectBytes(), before);
    fManager.PerformRedo(1);
    EXPECT_EQ(projectBytes(), after);
}

// Pressing a bearing line arms its drag, but a release within the click distance must build no
// metrics action and add no undo step.
TEST_F(ControllerGestureTest, AClickOnABearingLineOnlyReturnsToIdle) {
    fWindow->fView.CenterCoordinate({50, 0});
    // Forty pixels below the baseline, on the right bearing line, so that the press meets the line
    // and not the outline.
    const TPoint at = {Pixel(Controller().MetricsRight(), 0).X, Pixel(0, 0).Y + 40};
    const int32_t undo = UndoCount();
    TShiftState held{S::ssLeft};
    Controller().MouseDown(TMouseButton::mbLeft, held, at.X, at.Y);
    ASSERT_EQ(Controller().GlyphMode(), M::GM_MoveBearingRightStart);
    Controller().MouseUp(TMouseButton::mbLeft, {}, at.X + 1, at.Y);
    EXPECT_EQ(Controller().GlyphMode(), M::GM_None);
    EXPECT_EQ(UndoCount(), undo);
}

// The top line can be grabbed only while the font has vertical metrics; the same pixel is pressed
// with the setting on and then off.
TEST_F(ControllerGestureTest, AClickOnTheTopLineOfAVerticalFontOnlyReturnsToIdle) {
    Font().SetIncludesVertical(true);
    // The top line may lie outside the view at the current zoom, so it is brought to the middle
    // before its pixel is worked out.
    fWindow->fView.CenterCoordinate({50, static_cast<float>(Layer()->Metrics()->PosTSB())});
    // Far left of the glyph, so that only the line can be hit there.
    const TPoint at = {Pixel(-150, 0).X, Pixel(0, Layer()->Metrics()->PosTSB()).Y};
    const int32_t undo = UndoCount();
    TShiftState held{S::ssLeft};
    Controller().MouseDown(TMouseButton::mbLeft, held, at.X, at.Y);
    ASSERT_EQ(Controller().GlyphMode(), M::GM_MoveBearingTopStart);
    Controller().MouseUp(TMouseButton::mbLeft, {}, at.X, at.Y + 1);
    EXPECT_EQ(Controller().GlyphMode(), M::GM_None);
    EXPECT_EQ(UndoCount(), undo);
    // Without vertical metrics there is no top line to press.
    Font().SetIncludesVertical(false);
    // The same pixel as before, so the font setting alone makes the difference.
    Controller().MouseDown(TMouseButton::mbLeft, held, at.X, at.Y);
    EXPECT_EQ(Controller().GlyphMode(), M::GM_None);
    Controller().MouseUp(TMouseButton::mbLeft, {}, at.X, at.Y);
}

// Plays the messages of a double click in their order: press, release, the double click itself,
// then a second press marked as double and its release. The mode changes at the double click, so
// the second press must not act in the new mode.
TEST_F(ControllerGestureTest, ADoubleClickTogglesPointAndElementModeAndItsSecondPressIsIgnored) {
    Controller().SetSelectionMode(TElementSelectionMode::smElement);
    const TPoint empty = Pixel(300, 300);
    TShiftState held{S::ssLeft};
    Controller().MouseDown(TMouseButton::mbLeft, held, empty.X, empty.Y);
    Controller().MouseUp(TMouseButton::mbLeft, {}, empty.X, empty.Y);
    Controller().DblClick();
    EXPECT_EQ(Controller().SelectionMode(), TElementSelectionMode::smPoint);
    // The flag marks that this double click toggled the mode.
    EXPECT_TRUE(Controller().CompositeDoubleClick);
    // The second press of the double click arms nothing, even on a point.
    const TCoordinatePoint point = PointAt(0, 1);
    const TPoint at = Pixel(point.X, point.Y);
    // ssDouble is what tells the second press from a new click; without it the press on this point
    // would select it and arm a move.
    TShiftState twice{S::ssLeft, S::ssDouble};
    Controller().MouseDown(TMouseButton::mbLeft, twice, at.X, at.Y);
    EXPECT_EQ(Controller().GlyphMode(), M::GM_None);
    EXPECT_FALSE(Layer()->Selection()->PointSelectionExists(0, 1));
    Controller().MouseUp(TMouseButton::mbLeft, {}, at.X, at.Y);
    Controller().DblClick();
    EXPECT_EQ(Controller().SelectionMode(), TElementSelectionMode::smElement);
}

// The dialog waits for the second release, when no button is held any more. The double click only
// notes the guideline, and it takes precedence over the toggling of the selection mode.
TEST_F(ControllerGestureTest, ADoubleClickOnAGuidelineOpensItsDialogAtTheSecondRelease) {
    TGuideLineSettings* guides = fManager.Project()->GuideLines();
    guides->GuidelinesVertical()->Add(-300);
    // One unit from the first line, so a press at -300 finds both within the grab margin.
    guides->GuidelinesVertical()->Add(-301);
    fWindow->fView.CenterCoordinate({-300, 50});
    const TPoint at = Pixel(-300, 50);
    const TElementSelectionMode mode = Controller().SelectionMode();
    TShiftState held{S::ssLeft};
    Controller().MouseDown(TMouseButton::mbLeft, held, at.X, at.Y);
    EXPECT_EQ(Controller().GlyphMode(), M::GM_MoveGuidelineVerticalStart);
    Controller().MouseUp(TMouseButton::mbLeft, {}, at.X, at.Y);
    Controller().DblClick();
    // Nothing has been opened at this stage; the request comes with the release that follows.
    EXPECT_EQ(fWindow->fModifiedGuideline, nullptr);
    TShiftState twice{S::ssLeft, S::ssDouble};
    Controller().MouseDown(TMouseButton::mbLeft, twice, at.X, at.Y);
    Controller().MouseUp(TMouseButton::mbLeft, {}, at.X, at.Y);
    // Of two guidelines within the margin the last listed one is meant.
    EXPECT_EQ(fWindow->fModifiedGuideline, guides->GuidelinesVertical()->Get(1));
    EXPECT_EQ(Controller().SelectionMode(), mode) << "the double click did not toggle the mode";
    // The flag is reset at the release, so the next click starts afresh.
    EXPECT_FALSE(Controller().GuidelineDoubleClick);
}

// With Shift a guideline is turned about a fixed pivot instead of being moved. It counts as
// diagonal from the first real move, and the release takes it out of the horizontal list and puts
// it into the diagonal one.
TEST_F(ControllerGestureTest, TurningAHorizontalGuidelineShowsTheAngleAndMakesItDiagonal) {
    TGuideLineSettings* guides = fManager.Project()->GuideLines();
    guides->GuidelinesHorizontal()->Add(400);
    fWindow->fView.CenterCoordinate({0, 400});
    // The pivot is the point of the guideline nearest to the window's centre: (0, 400).
    const TPoint at = Pixel(-100, 400);
    // Pixel 400 is half of the 800 pixel width. Its unit is taken from the view instead of being
    // assumed to be 0, since the scroll position may leave a small remainder.
    const TCoordinatePoint centre = {fWindow->fView.CanvasToUnitsX(400), 400};
    // The end lies 200 units right of the pivot and 200 above it (600 - 400), which makes an angle
    // of 45 degrees.
    const TPoint end = Pixel(centre.X + 200, 600);
    TShiftState held{S::ssLeft, S::ssShift};
    Controller().MouseDown(TMouseButton::mbLeft, held, at.X, at.Y);
    ASSERT_EQ(Controller().GlyphMode(), M::GM_MoveGuidelineHorizontalAngleStart);
    // Ten pixels are enough to start the drag, and the mode changes from the horizontal to the
    // diagonal kind here, before any release.
    Controller().MouseMove(held, at.X + 10, at.Y);
    ASSERT_EQ(Controller().GlyphMode(), M::GM_MoveGuidelineDiagonalAngleStarted);
    Controller().MouseMove(held, end.X, end.Y);
    const std::u16string prefix =
        u"Diagonal guideline: point 1 (" + IntToStr(RoundToInt(centre.X)) + u", 400) angle ";
    // rfind with position 0 looks only at the beginning, so this asks whether the hint starts with
    // the prefix. The angle after it is left open because pixel rounding affects it.
    EXPECT_EQ(fWindow->fStatusHint.rfind(prefix, 0), 0u) << Utf16ToUtf8(fWindow->fStatusHint);
    EXPECT_NE(fWindow->fStatusHint.find(u" degrees"), std::u16string::npos);
    Controller().MouseUp(TMouseButton::mbLeft, {S::ssShift}, end.X, end.Y);
    EXPECT_EQ(Controller().GlyphMode(), M::GM_None);
    EXPECT_EQ(guides->GuidelinesHorizontal()->Count(), 0);
    ASSERT_EQ(guides->GuidelinesDiagonal()->Count(), 1);
    EXPECT_NEAR(guides->GuidelinesDiagonal()->Get(0)->Angle(), 45, 1);
}

// A move without a button shows what a press there would take. The same edge pixel gives three
// cursors: the segment in point mode, the contour in element mode, and duplicate when Ctrl is
// held.
TEST_F(ControllerGestureTest, HoverCursorsFollowWhatAPressWouldGrab) {
    namespace gc = glyphcursor;
    // g1: the triangle (0, 0), (101, 0), (0, 100) alone.
    Controller().SetGlyphContainer(Font().Items(1));
    ASSERT_EQ(Layer()->Outline()->Elements().Count(), 1);
    // At zoom 2 one font unit covers two pixels, which keeps the point, the edge and the empty
    // spot well apart. The view is centred after zooming.
    fWindow->SetActualZoomFactor(2, true);
    fWindow->fView.CenterCoordinate({50, 50});
    const TPoint point = Pixel(101, 0);
    const TPoint edge = Pixel(50.5, 50); // on the hypotenuse
    const TPoint line = {Pixel(Controller().MetricsLeft(), 0).X, Pixel(0, 0).Y + 40};
    const TPoint empty = Pixel(-60, 80);
    struct TCase {
        TElementSelectionMode Mode;
        TPoint At;
        TShiftState Shift;
        TCursor Expected;
    };
    const TCase cases[] = {
        {TElementSelectionMode::smPoint, point, {}, gc::ZtSELECTPOINT},
        {TElementSelectionMode::smPoint, edge, {}, gc::ZtSEGMENT},
        {TElementSelectionMode::smElement, edge, {}, gc::ZtSELECTCONTOUR},
        {TElementSelectionMode::smElement, edge, {S::ssCtrl}, gc::ZtDUPLICATE},
        {TElementSelectionMode::smElement, line, {}, gc::crHSplit},
        {TElementSelectionMode::smElement, empty, {}, gc::crDefault},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.Expected) + " at " + std::to_string(c.At.X) + "," +
                     std::to_string(c.At.Y));
        Controller().SetSelectionMode(c.Mode);
        // A value written over the last cursor, so that a move which sets none cannot pass on what
        // the row before it left.
        fWindow->fCursor = 99;
        Controller().MouseMove(c.Shift, c.At.X, c.At.Y);
        EXPECT_EQ(fWindow->fCursor, c.Expected);
        // Moves the pointer off to a corner between the rows, because several rows in turn use the
        // same pixel and each should be a new hover.
        Controller().MouseMove({}, 1, 1);
    }
}

// The middle button pans without a tool being chosen and returns to idle, while the zoom tool is a
// chosen mode that stays after each use.
TEST_F(ControllerGestureTest, TheMiddleButtonPansAndTheZoomToolZoomsAtTheClick) {
    const float before = fWindow->fView.CanvasToUnitsX(400);
    TShiftState middle{S::ssMiddle};
    Controller().MouseDown(TMouseButton::mbMiddle, middle, 400, 300);
    EXPECT_EQ(Controller().GlyphMode(), M::GM_HandStarted);
    Controller().MouseMove(middle, 450, 300);
    Controller().MouseUp(TMouseButton::mbMiddle, {}, 450, 300);
    EXPECT_EQ(Controller().GlyphMode(), M::GM_None);
    EXPECT_NE(fWindow->fView.CanvasToUnitsX(400), before) << "the view followed the hand";

    Controller().SetGlyphMode(M::GM_ZoomInStart);
    const double zoom = Controller().ActualZoomFactor();
    // One pixel of movement is still a click, so the tool zooms by its fixed step of 1.25 and
    // draws no rectangle.
    Gesture({400, 300}, {{1, 0}});
    EXPECT_EQ(Controller().GlyphMode(), M::GM_ZoomInStart) << "the tool stays";
    EXPECT_NEAR(Controller().ActualZoomFactor(), zoom * 1.25, 1e-6);
    // With Alt the press zooms out, the release changes nothing more.
    Gesture({400, 300}, {}, {S::ssAlt});
    EXPECT_EQ(Controller().GlyphMode(), M::GM_ZoomInStart);
    // 0.8 is the inverse of 1.25, so the zoom is back at its starting value before the rectangle
    // is drawn.
    EXPECT_NEAR(Controller().ActualZoomFactor(), zoom * 1.25 * 0.8, 1e-6);
    // A zoom rectangle of a quarter of the width fills the window.
    Gesture({300, 250}, {{50, 20}, {200, 100}});
    EXPECT_EQ(Controller().GlyphMode(), M::GM_ZoomInStart);
    // The rectangle runs from (300, 250) to (500, 350), so it is 200 by 100 pixels. The width
    // would allow 800 / 200 = 4 and the height 600 / 100 = 6; the smaller one is used so that the
    // whole rectangle fits.
    EXPECT_NEAR(Controller().ActualZoomFactor(), zoom * 4, 1e-6);
}

// A glyph with colour layers is edited layer by layer: presses go to a selection of their own that
// holds layer indices, not points or elements.
TEST_F(ControllerGestureTest, InColourEditModeAPressSelectsTheColourLayerAndEmptySpaceClearsIt) {
    TGlyphContainer* colr = Font().Items(7);
    // The layer is added before the glyph is selected, so that selecting it finds the layer and
    // turns on colour editing.
    colr->ColorGlyphs()->Add(Font().Items(8), 0);
    Controller().SelectGlyph(colr);
    ASSERT_TRUE(Controller().InColorEditMode());
    fWindow->SetActualZoomFactor(2, true);
    fWindow->fView.CenterCoordinate({50, 50});
    // Kept for the whole test, so each gesture has to change this same selection object.
    TElementSelection* colour = Layer()->Selection()->ColorGlyphSelection();
    ASSERT_NE(colour, nullptr);
    const TPoint inside = Pixel(20, 20);
    const TPoint empty = Pixel(-60, 80);

    Gesture(inside, {{1, 0}});
    EXPECT_EQ(Controller().GlyphMode(), M::GM_None);
    ASSERT_EQ(colour->Count(), 1);
    // The first and only colour layer has index 0.
    EXPECT_EQ(colour->Items(0), 0);
    Controller().MouseMove({}, inside.X + 1, inside.Y + 1);
    EXPECT_EQ(fWindow->fCursor, glyphcursor::ZtSELECTCONTOUR);

    TShiftState held{S::ssLeft, S::ssShift};
    Controller().MouseDown(TMouseButton::mbLeft, held, inside.X, inside.Y);
    // As with points, Shift toggles at the press and leaves a mode that drags nothing.
    EXPECT_EQ(Controller().GlyphMode(), M::GM_DUMMY);
    Controller().MouseUp(TMouseButton::mbLeft, {S::ssShift}, inside.X, inside.Y);
    EXPECT_EQ(colour->Count(), 0) << "Shift toggled it off";

    // Selects the layer again, so that the click on empty space has something to clear.
    Gesture(inside, {});
    ASSERT_EQ(colour->Count(), 1);
    Gesture(empty, {});
    EXPECT_EQ(colour->Count(), 0);
}

// Follows an element drag from the press through the preview to the commit, then shows what the
// same kind of press arms on a segment in point mode.
TEST_F(ControllerGestureTest, AnElementDragPreviewsOnACopyAndASegmentClickInsertsAPoint) {
    // g4: two triangles; the second, (10, 10), (50, 10), (10, 50), is dragged.
    Controller().SetGlyphContainer(Font().Items(4));
    fWindow->SetActualZoomFactor(2, true);
    fWindow->fView.CenterCoordinate({50, 50});
    Controller().SetSelectionMode(TElementSelectionMode::smElement);
    ASSERT_EQ(Layer()->Outline()->Elements().Count(), 2);
    const TCoordinatePoint before = PointAt(1, 1);
    // The middle of the lower edge of the second triangle, between (10, 10) and (50, 10), so the
    // press meets an edge and no point.
    const TPoint at = Pixel(30, 10);
    TShiftState held{S::ssLeft};
    Controller().MouseDown(TMouseButton::mbLeft, held, at.X, at.Y);
    ASSERT_EQ(Controller().GlyphMode(), M::GM_MoveElementsStart);
    EXPECT_TRUE(Layer()->Selection()->ElementSelectionExists(1));
    Controller().MouseMove(held, at.X + 40, at.Y - 20);
    ASSERT_EQ(Controller().GlyphMode(), M::GM_MoveElementsStarted);
    TCoordinatePoint previewed;
    TCoordinatePoint other;
    Controller().SetPaintHandOff([&](const TGlyphPaintInput& aInput) {
        ASSERT_NE(aInput.fMovingLayer, nullptr);
        previewed = aInput.fMovingLayer->Outline()->Elements()[1]->AsPath()->Contour().Items(1)->Coordinate;
        // The copy holds the whole outline, so the unselected first triangle can be checked too:
        // it must be where it was.
        other = aInput.fMovingLayer->Outline()->Elements()[0]->AsPath()->Contour().Items(1)->Coordinate;
    });
    const int32_t undo = UndoCount();
    Controller().PaintTheGlyph();
    // The hand-off insists on a moving layer, so it is removed before the release, after which
    // there is none.
    Controller().SetPaintHandOff({});
    const TPoint diff = Controller().DragData()->DiffUnits();
    // At zoom 2 the 40 pixels right and 20 up are 20 and 10 units.
    EXPECT_EQ(diff.X, 20);
    EXPECT_EQ(diff.Y, 10);
    EXPECT_EQ(previewed.X, before.X + diff.X);
    EXPECT_EQ(previewed.Y, before.Y + diff.Y);
    EXPECT_EQ(other, PointAt(0, 1)) << "only the selected element moves";
    EXPECT_EQ(PointAt(1, 1), before);
    EXPECT_EQ(UndoCount(), undo);
    Controller().MouseUp(TMouseButton::mbLeft, {}, at.X + 40, at.Y - 20);
    EXPECT_EQ(UndoName(), u"Move Selection");
    // The point goes from (50, 10) to (70, 20), the same place the preview showed.
    EXPECT_EQ(PointAt(1, 1).X, before.X + 20);
    EXPECT_EQ(PointAt(1, 1).Y, before.Y + 10);

    // In point mode a press between the points of a segment arms the segment gesture (its split and
    // bend are the font manager's segment actions).
    Controller().SetSelectionMode(TElementSelectionMode::smPoint);
    const TPoint onSegment = Pixel(0, 70); // the first triangle's edge x = 0
    Controller().MouseDown(TMouseButton::mbLeft, held, onSegment.X, onSegment.Y);
    EXPECT_EQ(Controller().GlyphMode(), M::GM_OutlineSelectedStart);
    // Arming the segment gesture selects no point, neither end of the segment included.
    EXPECT_EQ(Layer()->Selection()->PointSelection()->Count(), 0);
    // Cancelled instead of released, so that no segment action is asked for and the outline stays
    // as it is.
    Controller().CancelGesture();
    EXPECT_EQ(Controller().GlyphMode(), M::GM_None);
}

// The gesture has to be over even when its commit fails. Otherwise the controller would stay in
// the drag mode with the button marked as down, and later moves would go on with a drag that has
// ended.
TEST_F(ControllerGestureTest, ACommitThatRaisesStillEndsTheGesture) {
    // This factory throws as soon as the action is asked for, so the failure comes in the middle
    // of the release, before there is an action to carry out.
    TActionFactory previous =
        RegisterActionClass(TActionType::atLayerPropertyChange,
                            [](TFontContainer*, TSelectionTarget) -> std::unique_ptr<TActionBase> {
                                throw EActionException(u"refused");
                            });
    Controller().SetSelectionMode(TElementSelectionMode::smElement);
    fWindow->fView.CenterCoordinate({static_cast<float>(Controller().MetricsRight()), 0});
    const TPoint at = {Pixel(Controller().MetricsRight(), 0).X, Pixel(0, 0).Y + 40};
    TShiftState held{S::ssLeft};
    Controller().MouseDown(TMouseButton::mbLeft, held, at.X, at.Y);
    Controller().MouseMove(held, at.X + 20, at.Y);
    ASSERT_EQ(Controller().GlyphMode(), M::GM_MoveBearingRightStarted);
    // The exception is not swallowed: it reaches the caller of the release, and the mode and the
    // button state are reset all the same.
    EXPECT_THROW(Controller().MouseUp(TMouseButton::mbLeft, {}, at.X + 20, at.Y), EActionException);
    EXPECT_EQ(Controller().GlyphMode(), M::GM_None);
    EXPECT_FALSE(Controller().LeftMouseButtonDown());
    // Puts the working factory back, so that later metric changes are not refused.
    RegisterActionClass(TActionType::atLayerPropertyChange, previous);
}

} // namespace
} // namespace QM_UNITY_ID
