// The glyph edit controller in a window of 800 × 600 pixels: construction and distances, the two
// timers on the test clock, the batched refresh of one font-container dispatch, deleting the shown
// glyph, the active layer, the selection mode across glyphs and colour formats, navigation, and the
// centre-and-zoom and zoom-to-selection fits.

#include "glyph_edit_fixture.h"

#include "document/project.h"
#include "fontcontainer/color_glyphs.h"
#include "fontcontainer/font_container_events.h"
#include "fontcontainer/glyph_lists.h"
#include "fontdata/kinds/state_flags.h"
#include "outline/layer_selection.h"
#include "outline/outline_metrics.h"
#include "platform/timer.h"
#include "ui/glyphedit/drag_data.h"
#include "ui/glyphedit/free_draw_layer.h"
#include "ui/glyphedit/glyph_snap.h"
#include "variation/base_layers.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <thread>

using namespace qm;

namespace QM_UNITY_ID {
namespace {

// Counts the dispatches the font container opens.
class TDispatchCounter : public IFontContainerEventListener {
public:
    // Counts openings only; the other events are ignored. It is public so that a test can zero it
    // after its own preparations.
    int32_t fDispatches = 0;
    void BeginDispatch(TFontContainerEventManager*) override { ++fDispatches; }
    void EndDispatch(TFontContainerEventManager*) override {}
    void FontChanged(TFontContainerEventManager*, TFontChangeStates) override {}
    void GlyphsInserted(TFontContainerEventManager*, TGlyphListEx*) override {}
    void GlyphsChanged(TFontContainerEventManager*, TGlyphListEx*) override {}
    void GlyphsDeleted(TFontContainerEventManager*, TGlyphListEx*) override {}
    void GlyphPropertiesChanged(TFontContainerEventManager*, TGlyphListEx*) override {}
    void GlyphOutlineSelectionChanged(TFontContainerEventManager*, TGlyphListEx*) override {}
    void GlyphSyncSelection(TFontContainerEventManager*) override {}
};

// GoogleTest builds a new fixture object for each test, so locked masters, cleared outlines and
// changed metrics do not leak from one test into the next.
class ControllerGlyphTest : public ::testing::Test {
protected:
    // The font is filled and the settings are attached before the window exists, because the
    // controller takes its background colour and scale from those settings.
    void SetUp() override {
        qm::testing::MakeSmallGlyphFont(Font());
        fManager.SetAppSettings(&fSettings);
        fWindow = std::make_unique<qm::testing::TFakeGlyphWindow>(fManager);
    }
    void TearDown() override { fWindow.reset(); }

    TFontContainer& Font() { return *fManager.FontContainer(); }
    TControllerGlyph& Controller() { return fWindow->Controller(); }
    TGlyphLayerMaster* Layer(int32_t aGlyph) { return Font().Items(aGlyph)->Layers()->DefaultMaster(); }
    void Show(int32_t aGlyph) { Controller().SetGlyphContainer(Font().Items(aGlyph)); }
    // Changes made in the body reach the listeners as one dispatch, which is what the refresh
    // counts below rely on.
    template <class F> void InsideUpdate(F&& aBody) { Font().RunInsideUpdate(true, aBody); }

    // Declared before the manager, which is given its address, so the settings are destroyed after
    // it. TearDown has dropped the window by then.
    TAppSettings fSettings;
    TTrueTypeFontManager fManager;
    std::unique_ptr<qm::testing::TFakeGlyphWindow> fWindow;
};

TEST_F(ControllerGlyphTest, ConstructionPointsTheHelperAtTheControllersLocation) {
    Show(1);
    Controller().SelectGlyphLayer(Font().Items(1), Font().FontMasters()->DefaultMaster());
    // The shared location is overwritten with an empty tuple first, so the master found after
    // SyncNeeded comes from the controller's own location.
    fManager.SelectedLayerInstance()->SetInstance(TVarTuple());
    Controller().SyncNeeded();
    EXPECT_EQ(fManager.SelectedLayerInstance()->Layer(), Font().FontMasters()->DefaultMaster());
    EXPECT_EQ(fManager.SelectedGlyphList()->Count(), 1);
    EXPECT_TRUE(Controller().FreeDrawIsEmpty());
    EXPECT_EQ(Controller().NewTrueTypeContour()->Count(), 0);
    EXPECT_EQ(Controller().BackgroundMonoColor(), fSettings.BackgroundInitColor);
    EXPECT_EQ(Controller().BackgroundScale(), fSettings.BackgroundInitScale);
    EXPECT_FALSE(Controller().BlinkingCaretTimer()->Enabled());
    EXPECT_FALSE(Controller().AutoScrollTimer()->Enabled());
}

TEST_F(ControllerGlyphTest, DistancesAreRoundedHalfToEvenFromTheFactor) {
    struct TCase {
        // The row for 1.0 holds the base distances. Only ties show the rounding rule: 2.5 -> 2 and
        // 4.5 -> 4 would be 3 and 5 if halves went up, while 7.5 -> 8 fits both rules.
        double Factor;
        int32_t Drag, Snap, Work, Margin, Half, SkewSmall, SkewLarge;
    };
    const TCase cases[] = {
        {1.0, 3, 6, 20, 4, 4, 2, 3},
        {1.25, 4, 8, 25, 5, 5, 2, 4},   // 3.75, 7.5 -> 8, 25, 5, 5, 2.5 -> 2, 3.75
        {1.5, 4, 9, 30, 6, 6, 3, 4},    // 4.5 -> 4
        {2.5, 8, 15, 50, 10, 10, 5, 8}, // 7.5 -> 8
    };
    for (const TCase& c : cases) {
        // Each call starts from the base distances again. The controller is shared by all rows, so
        // a factor applied to the previous result would turn the drag distance 4 of the second row
        // into 6 in the third, not 4.
        Controller().InitDistanceValues(c.Factor);
        EXPECT_EQ(Controller().DragDist(), c.Drag) << c.Factor;
        EXPECT_EQ(Controller().SnapDist(), c.Snap) << c.Factor;
        // The drag data keeps a snap distance of its own, which has to follow the controller's.
        EXPECT_EQ(Controller().DragData()->SnapDistance(), c.Snap) << c.Factor;
        EXPECT_EQ(Controller().WorkDist(), c.Work) << c.Factor;
        EXPECT_EQ(Controller().SelectionMargin(), c.Margin) << c.Factor;
        EXPECT_EQ(Controller().WorkingPointHalfSize(), c.Half) << c.Factor;
        EXPECT_EQ(Controller().WorkingPointSkewHalfSizeSmall(), c.SkewSmall) << c.Factor;
        EXPECT_EQ(Controller().WorkingPointSkewHalfSizeLarge(), c.SkewLarge) << c.Factor;
    }
}

TEST(ControllerGlyphTimers, TheCaretAndAutoScrollTimersTickAt650And50MsAndNeverAfterDestroy) {
    // The clock comes before the window because the timers are created with the controller. That
    // is also why this test does not use the fixture, whose SetUp would build the window too
    // early.
    TTestTimerClock clock;
    TAppSettings settings;
    TTrueTypeFontManager manager;
    manager.SetAppSettings(&settings);
    qm::testing::MakeSmallGlyphFont(*manager.FontContainer());
    auto window = std::make_unique<qm::testing::TFakeGlyphWindow>(manager);
    TControllerGlyph& controller = window->Controller();
    EXPECT_EQ(controller.BlinkingCaretTimer()->Interval(), 650);
    EXPECT_EQ(controller.AutoScrollTimer()->Interval(), 50);
    // Long enough for three caret ticks and forty scroll ticks, had either timer been running.
    clock.Advance(2000);
    EXPECT_EQ(window->fCaretInvalidations, 0) << "both start disabled";
    EXPECT_EQ(window->fAutoScrolls, 0);

    controller.BlinkingCaretTimer()->SetEnabled(true);
    controller.AutoScrollTimer()->SetEnabled(true);
    // The caret's state is noted rather than assumed; the test is about its toggling, not about
    // how it starts.
    const bool caret = controller.CaretVisible();
    // 649 / 50 gives 12 whole scroll periods and the caret is still one millisecond short. The
    // next millisecond completes the 13th scroll period and the first caret period together.
    clock.Advance(649);
    EXPECT_EQ(window->fCaretInvalidations, 0);
    EXPECT_EQ(window->fAutoScrolls, 12);
    clock.Advance(1);
    EXPECT_EQ(window->fCaretInvalidations, 1);
    EXPECT_EQ(window->fAutoScrolls, 13);
    EXPECT_NE(controller.CaretVisible(), caret);
    // At 1300 ms in all there have been 1300 / 650 = 2 blinks and 1300 / 50 = 26 scrolls, and two
    // toggles bring the caret back to its first state.
    clock.Advance(650);
    EXPECT_EQ(window->fCaretInvalidations, 2);
    EXPECT_EQ(controller.CaretVisible(), caret);

    // Copied out because the counters go with the window.
    const int32_t scrolls = window->fAutoScrolls;
    const int32_t blinks = window->fCaretInvalidations;
    window.reset();
    // No timer may be left on the clock: a tick after this point would call into a destroyed
    // window.
    EXPECT_EQ(clock.RunningCount(), 0);
    clock.Advance(5000);
    EXPECT_EQ(scrolls, 26);
    EXPECT_EQ(blinks, 2);
}

TEST_F(ControllerGlyphTest, OneDispatchRefreshesAtMostOnceAndACaptionChangeOnlyTheCaption) {
    Show(1);
    const int32_t refreshes = fWindow->fRefreshes;
    // Three events for the shown glyph and one for another arrive in one dispatch and must add up
    // to a single refresh.
    InsideUpdate([&] {
        Font().Items(1)->MarkChanged();
        Font().Items(1)->MarkChanged();
        Font().Items(1)->SelectionChanged();
        Font().Items(2)->MarkChanged();
    });
    EXPECT_EQ(fWindow->fRefreshes, refreshes + 1);
    // Another glyph's change is not this window's.
    InsideUpdate([&] { Font().Items(2)->MarkChanged(); });
    EXPECT_EQ(fWindow->fRefreshes, refreshes + 1);

    TControllerGlyph& c = Controller();
    const int32_t captions = fWindow->fCaptions;
    // The listener methods are called by hand here, which gives the controller exactly one chosen
    // state per dispatch.
    c.BeginDispatch(nullptr);
    c.FontChanged(nullptr, TFontChangeStates{TFontChangeState::fsIndexes});
    c.EndDispatch(nullptr);
    EXPECT_EQ(fWindow->fCaptions, captions + 1);
    EXPECT_EQ(fWindow->fRefreshes, refreshes + 1);
    c.BeginDispatch(nullptr);
    // Changed settings ask for a full refresh. The window's RefreshGlyph does not touch fCaptions,
    // so the unchanged count shows that the controller sent no separate caption update.
    c.FontChanged(nullptr, TFontChangeStates{TFontChangeState::fsSettings});
    c.EndDispatch(nullptr);
    EXPECT_EQ(fWindow->fCaptions, captions + 1) << "the refresh includes the caption";
    EXPECT_EQ(fWindow->fRefreshes, refreshes + 2);
}

TEST_F(ControllerGlyphTest, DeletingTheShownGlyphRefreshesNothingAndLeavesNothingBehind) {
    Show(4);
    // Without a shown glyph and a layer to begin with, the null checks after the deletion would
    // prove nothing.
    ASSERT_TRUE(Controller().Available());
    ASSERT_NE(Controller().ActiveLayer(), nullptr);
    const int32_t refreshes = fWindow->fRefreshes;
    const int32_t captions = fWindow->fCaptions;
    // The change is reported after the deletion mark, so the controller hears of a change to a
    // glyph that is already on its way out and must not refresh for it.
    InsideUpdate([&] {
        Font().Items(4)->MarkForDeletion();
        Font().Items(4)->MarkChanged();
    });
    EXPECT_EQ(fWindow->fRefreshes, refreshes);
    EXPECT_EQ(fWindow->fCaptions, captions);
    EXPECT_FALSE(Controller().Available());
    EXPECT_EQ(Controller().GlyphContainer(), nullptr);
    EXPECT_EQ(Controller().ActiveLayer(), nullptr);
    // The collector frees the glyph on its own thread; the paint after the deletion comes later, and
    // the controller stays unavailable and reaches for no freed glyph (the sanitizer build tells).
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    Controller().UpdateActiveLayer();
    EXPECT_FALSE(Controller().Available());
    EXPECT_FALSE(Controller().ValidGlyph());
    EXPECT_EQ(Controller().ActiveLayer(), nullptr);
    // With no glyph, centring and zooming have to return without touching an outline, and the sync
    // empties the shared glyph list instead of leaving the deleted glyph in it.
    Controller().CenterAndZoomGlyph();
    Controller().ZoomToSelection(0.75);
    Controller().SyncNeeded();
    EXPECT_EQ(fManager.SelectedGlyphList()->Count(), 0);
    // Another glyph brings it back.
    EXPECT_TRUE(Controller().JumpToGlyph(1));
    EXPECT_TRUE(Controller().Available());
    EXPECT_NE(Controller().ActiveLayer(), nullptr);
}

TEST_F(ControllerGlyphTest, AMastersChangeReReadsTheLocationFromTheFontContainer) {
    Show(1);
    ASSERT_NE(Font().LayerInstance(), nullptr);
    // The font container's own location is given a known master, which is the value the controller
    // has to pick up below.
    Font().LayerInstance()->SetLayer(Font().FontMasters()->DefaultMaster());
    for (TFontChangeState state : {TFontChangeState::fsMasters, TFontChangeState::fsAxes}) {
        // Cleared in each round, so that the master seen later cannot be left over from the round
        // before.
        Controller().BaseLayerInstance()->SetLayer(nullptr);
        ASSERT_EQ(Controller().BaseLayerInstance()->Layer(), nullptr);
        Controller().BeginDispatch(nullptr);
        Controller().FontChanged(nullptr, TFontChangeStates{state});
        // Checked before EndDispatch: the location is read again during FontChanged itself and
        // does not wait for the dispatch to close.
        EXPECT_EQ(Controller().BaseLayerInstance()->Layer(), Font().FontMasters()->DefaultMaster());
        EXPECT_TRUE(Controller().ActiveLayerIsMaster());
        Controller().EndDispatch(nullptr);
    }
}

TEST_F(ControllerGlyphTest, AnEmptyLocationIsTheDefaultMasterWithItsMetrics) {
    Show(1);
    // A null layer here is a valid state and not a missing glyph: the controller resolves it to
    // the default master, as the next checks show.
    EXPECT_EQ(Controller().BaseLayerInstance()->Layer(), nullptr);
    ASSERT_NE(Controller().ActiveLayer(), nullptr);
    EXPECT_EQ(Controller().ActiveLayer(), Layer(1));
    EXPECT_EQ(Controller().ActiveMetrics(), Font().FontMasters()->DefaultMaster()->Metrics());
    EXPECT_TRUE(Controller().ActiveLayerEditable());
    // No update is called after locking, so whether the layer can be edited is worked out from the
    // master at the time of the question.
    Font().FontMasters()->DefaultMaster()->SetLocked(true);
    EXPECT_FALSE(Controller().ActiveLayerEditable());
}

TEST_F(ControllerGlyphTest, WhileTheManagerIsBusyTheLastLayerStays) {
    Show(1);
    // Kept for a pointer comparison at the end; it is not dereferenced after the glyph has
    // changed.
    TGlyphLayerNew* layer = Controller().ActiveLayer();
    fManager.SetBusy(true);
    Controller().SetGlyphContainer(Font().Items(2));
    EXPECT_EQ(Controller().ActiveLayer(), nullptr) << "the old glyph's layer is let go";
    // An explicit update does not fetch g2's layer while the manager is busy, and without a layer
    // nothing is editable.
    Controller().UpdateActiveLayer();
    EXPECT_EQ(Controller().ActiveLayer(), nullptr);
    EXPECT_FALSE(Controller().ActiveLayerEditable());
    fManager.SetBusy(false);
    // Once the busy flag is off, the same call succeeds and takes up the layer of the glyph chosen
    // meanwhile.
    Controller().UpdateActiveLayer();
    EXPECT_EQ(Controller().ActiveLayer(), Layer(2));
    EXPECT_NE(layer, Layer(2));
}

TEST_F(ControllerGlyphTest, SelectionModeChangesRunInOneDispatchAndFollowTheGlyph) {
    TDispatchCounter counter;
    Font().Events()->AddListener(&counter);
    Show(1);
    // Showing a glyph may open dispatches of its own; zeroing the counter leaves those of the mode
    // change alone.
    counter.fDispatches = 0;
    Controller().SetSelectionMode(TElementSelectionMode::smPoint);
    EXPECT_EQ(counter.fDispatches, 1);
    EXPECT_EQ(Layer(1)->SelectionMode(), TElementSelectionMode::smPoint);
    // The next glyph takes the mode along.
    Show(2);
    EXPECT_EQ(Controller().SelectionMode(), TElementSelectionMode::smPoint);
    EXPECT_EQ(Layer(2)->SelectionMode(), TElementSelectionMode::smPoint);
    // g2 is a single triangle, hence three points. The element count stays 0 because the counts
    // answer for the current mode.
    Layer(2)->Selection()->SelectAllPoints();
    EXPECT_EQ(Controller().NumberOfSelectedPoints(), 3);
    EXPECT_EQ(Controller().NumberOfSelectedElements(), 0);
    Controller().SetSelectionMode(TElementSelectionMode::smElement);
    EXPECT_EQ(Controller().NumberOfSelectedPoints(), 0) << "points stay selected in the layer";
    // The counter is local while the font lives on in the fixture, so it has to be unregistered
    // before the test returns.
    Font().Events()->RemoveListener(&counter);
}

TEST_F(ControllerGlyphTest, ColourGlyphsSwitchToTheirColourModeAndAPlainGlyphBackToElements) {
    TGlyphContainer* svg = Font().Items(5);
    const std::string document = "<svg xmlns=\"http://www.w3.org/2000/svg\"/>";
    svg->SVGDocument().WriteBuffer(document.data(), static_cast<int64_t>(document.size()));
    // The mode checks below depend on the font seeing this glyph as coloured, so the test stops
    // here if it does not.
    ASSERT_TRUE(svg->HasColor());
    Controller().SelectGlyph(Font().Items(1));
    EXPECT_EQ(Controller().SelectionMode(), TElementSelectionMode::smElement);
    Controller().SelectGlyph(svg);
    EXPECT_EQ(Controller().SelectionMode(), TElementSelectionMode::smColorSVG);
    EXPECT_TRUE(Controller().InColorEditMode());
    Controller().SelectGlyph(Font().Items(2));
    EXPECT_EQ(Controller().SelectionMode(), TElementSelectionMode::smElement);

    TGlyphContainer* colr = Font().Items(7);
    // g7 becomes a colour glyph by gaining an entry that points to g8; its own outline stays as it
    // was.
    colr->ColorGlyphs()->Add(Font().Items(8), 0);
    Controller().SelectGlyph(colr);
    EXPECT_EQ(Controller().SelectionMode(), TElementSelectionMode::smColorCOLR);
    EXPECT_TRUE(Controller().CurrentGlyphIsColor());
    // A colour mode already on stays when the next colour glyph comes.
    Controller().SelectGlyph(svg);
    // The mode depends on the way there: g5 reached from the plain g1 gave smColorSVG, but reached
    // from g7 it keeps smColorCOLR. A plain glyph in between resets it to elements.
    EXPECT_EQ(Controller().SelectionMode(), TElementSelectionMode::smColorCOLR);
    Controller().SelectGlyph(Font().Items(1));
    EXPECT_EQ(Controller().SelectionMode(), TElementSelectionMode::smElement);
}

TEST_F(ControllerGlyphTest, NavigationAsksTheDocumentForTheNeighbours) {
    int32_t changes = 0;
    Controller().fGlyphChanged = [&](TObjectEx*) { ++changes; };
    // -1 and Count() are the nearest indexes outside the range on either side. Both are refused
    // and raise no change event.
    EXPECT_FALSE(Controller().JumpToGlyph(-1));
    EXPECT_FALSE(Controller().JumpToGlyph(Font().Count()));
    EXPECT_EQ(changes, 0);
    // No neighbour handler has been assigned yet, so there is nowhere to go.
    EXPECT_FALSE(Controller().CanNavNext());
    ASSERT_TRUE(Controller().JumpToGlyph(5));
    EXPECT_EQ(changes, 1);
    // The handler writes its answer into aNewIndex. A step of 2 shows that the controller follows
    // the answer and does not simply add 1: from 5 it goes to 7.
    Controller().fGetNextGlyph = [](TObjectEx*, int32_t aIndex, int32_t& aNewIndex) {
        aNewIndex = aIndex + 2;
    };
    // Returning the index it was given means that there is no neighbour, so GlyphPrevious stays on
    // 7.
    Controller().fGetPrevGlyph = [](TObjectEx*, int32_t aIndex, int32_t& aNewIndex) { aNewIndex = aIndex; };
    EXPECT_TRUE(Controller().CanNavNext());
    EXPECT_FALSE(Controller().CanNavPrevious());
    Controller().GlyphNext();
    EXPECT_EQ(Controller().GlyphIndex(), 7);
    Controller().GlyphPrevious();
    EXPECT_EQ(Controller().GlyphIndex(), 7);
}

TEST_F(ControllerGlyphTest, CentringAnEmptyGlyphWithoutMetricsExtentZoomsToOneFifth) {
    TVariationMetrics* metrics = Font().FontMasters()->DefaultMaster()->Metrics();
    // Ascent, descent, outline and advance width are all emptied, which leaves no width or height
    // to fit and brings out the fixed factor.
    metrics->f_hcla = 0;
    metrics->f_hcld = 0;
    TGlyphContainer* empty = Font().Items(6);
    empty->Layers()->DefaultMaster()->Outline()->Elements().Clear();
    empty->Layers()->DefaultMaster()->Metrics()->InitAW(0);
    Controller().SetGlyphContainer(empty);
    // Passing true also clears AutoCenterAndZoomGlyph, so both the 0.2 and the set flag below must
    // come from CenterAndZoomGlyph.
    fWindow->SetActualZoomFactor(3, true);
    Controller().CenterAndZoomGlyph();
    EXPECT_FLOAT_EQ(Controller().ActualZoomFactor(), 0.2f);
    EXPECT_TRUE(Controller().AutoCenterAndZoomGlyph);
}

TEST_F(ControllerGlyphTest, CentringAGlyphFitsItBetweenTheClippingAscentAndDescent) {
    TVariationMetrics* metrics = Font().FontMasters()->DefaultMaster()->Metrics();
    // The height to fit runs from -200 to 1000, which is 1200 units and far more than the
    // triangle's 100.
    metrics->f_hcla = 1000;
    metrics->f_hcld = -200;
    Show(1); // the triangle (0, 0) (101, 0) (0, 100)
    Controller().CenterAndZoomGlyph();
    // 800 / 101 is about 7.92 and 600 / 1200 is 0.5; the smaller one wins, and 0.92 of it gives
    // 0.46.
    EXPECT_FLOAT_EQ(Controller().ActualZoomFactor(),
                    static_cast<float>(0.92 * std::min(800.0 / 101, 600.0 / 1200)));
    // The centre of (0, -200) … (101, 1000) is in the middle of the surface, to a pixel.
    const double pixel = 1 / Controller().ActualZoomFactor();
    // The middle is ((0 + 101) / 2, (-200 + 1000) / 2) = (50.5, 400). One pixel at 0.46 is about
    // 2.17 units, which is the tolerance.
    EXPECT_NEAR(fWindow->fView.CanvasToUnitsX(400), 50.5, pixel);
    EXPECT_NEAR(fWindow->fView.CanvasToUnitsY(300), 400, pixel);
}

TEST_F(ControllerGlyphTest, ZoomToOneSelectedPointIsFiveAndStopsFollowingTheGlyph) {
    Show(1);
    Controller().CenterAndZoomGlyph();
    ASSERT_TRUE(Controller().AutoCenterAndZoomGlyph);
    // Point 1 of element 0 is the corner (101, 0), which is why the view is centred there below. A
    // single point has no extent to fit, so the factor is a fixed 5.
    Controller().SelectAndCenterPoint(0, 1);
    EXPECT_EQ(Controller().NumberOfSelectedPoints(), 1);
    EXPECT_FLOAT_EQ(Controller().ActualZoomFactor(), 5);
    // A zoom to a selection switches the automatic fit off, or a later refit could take the view
    // away from the point.
    EXPECT_FALSE(Controller().AutoCenterAndZoomGlyph);
    EXPECT_NEAR(fWindow->fView.CanvasToUnitsX(400), 101, 1 / 5.0);
    EXPECT_NEAR(fWindow->fView.CanvasToUnitsY(300), 0, 1 / 5.0);

    // The whole element: 0.4 × min(800 / 101, 600 / 100).
    Controller().SelectAndCenterContour(0);
    // 800 / 101 is about 7.92 and 600 / 100 is 6, so the height decides: 0.4 × 6 = 2.4.
    EXPECT_FLOAT_EQ(Controller().ActualZoomFactor(), static_cast<float>(0.4 * 600 / 100));
    // Nothing happens for an element or a point that does not exist.
    Controller().SelectAndCenterPoint(0, 3);
    Controller().SelectAndCenterContour(1);
    EXPECT_FLOAT_EQ(Controller().ActualZoomFactor(), static_cast<float>(0.4 * 600 / 100));
}

TEST_F(ControllerGlyphTest, ZoomStepsStayWithinTheClamps) {
    Show(1);
    // More steps than the range needs, so the last ones push against the limit. From 500 down to
    // 0.001 is a ratio of 500 000, about 59 steps of 1.25, and the loop below takes 120.
    for (int32_t i = 0; i < 60; ++i) {
        Controller().ZoomStepIn();
    }
    EXPECT_EQ(Controller().ActualZoomFactor(), 500);
    for (int32_t i = 0; i < 120; ++i) {
        Controller().ZoomStepOut();
    }
    // The factor is held in single precision, so the expected value is 0.001f widened to double;
    // the double 0.001 would not compare equal.
    EXPECT_EQ(Controller().ActualZoomFactor(), static_cast<double>(0.001f));
    Controller().ZoomStepIn();
    // The step starts from the limit itself and its product is rounded to float again, hence the
    // two casts.
    EXPECT_EQ(Controller().ActualZoomFactor(), static_cast<double>(static_cast<float>(0.001f * 1.25)));
}

TEST_F(ControllerGlyphTest, CanvasAndUnitsAgreeWithTheWindowAndTheMarginCoversFourPixels) {
    Show(1);
    Controller().CenterAndZoomGlyph();
    // An off-centre point with unequal coordinates, so swapped axes or a wrong offset would show
    // up in the round trip.
    const TCoordinatePoint unit = Controller().CanvasToUnits(123, 321);
    EXPECT_EQ(Controller().UnitsToCanvas(unit), (TPoint{123, 321}));
    const TDoubleRect margin = Controller().MarginRectUnits(123, 321);
    // Four pixels on either side make 8 pixels across, and dividing by the zoom turns them into
    // units.
    EXPECT_NEAR(margin.Right - margin.Left, 8 / Controller().ActualZoomFactor(), 1e-3);
    EXPECT_NEAR(margin.Bottom - margin.Top, 8 / Controller().ActualZoomFactor(), 1e-3);
    EXPECT_TRUE(margin.Contains(unit));
}

TEST_F(ControllerGlyphTest, TheSnapContextFollowsTheWindowAndADragEndSnapsOntoAPointOfTheLayer) {
    Show(1); // the triangle (0, 0) (101, 0) (0, 100)
    fWindow->SetActualZoomFactor(2, true);
    fWindow->CenterCoordinate({50, 50});
    fManager.Project()->SetElementsSnapTo(true);
    // Called after the zoom, the centre and the project setting are in place, so that the context
    // takes in all three.
    Controller().UpdateSnapContext();
    const TGlyphSnapContext& context = Controller().Snapper()->Context();
    EXPECT_EQ(context.Zoom, 2);
    EXPECT_EQ(context.Outline, Layer(1)->Outline());
    EXPECT_TRUE(context.IsMaster);
    EXPECT_TRUE(context.ElementsSnapTo);
    // At zoom 2 the surface of 800 × 600 pixels shows 400 × 300 units.
    EXPECT_NEAR(context.VisibleUnits.Right - context.VisibleUnits.Left, 400, 1e-3);
    EXPECT_NEAR(context.VisibleUnits.Bottom - context.VisibleUnits.Top, 300, 1e-3);
    EXPECT_NEAR(context.CenterUnits.X, 50, 0.5);

    TDragData& drag = *Controller().DragData();
    // The drag starts inside the window but away from the corners, so the start does not coincide
    // with the point to be snapped to.
    drag.StartFrom({60, 60});
    // 5 pixels (2.5 units) off on both axes: onto the point.
    drag.MoveTo({101 + 2.5, -2.5});
    Controller().Snapper()->SnapAll();
    // The snap distance is 6 pixels at factor 1, which is 3 units at zoom 2. An offset of 2.5
    // units lies within it and the end lands on the corner; 3.5 units lies outside and the end
    // stays where it was moved.
    EXPECT_EQ(drag.PointEndUnits(), (TCoordinatePoint{101, 0}));
    // 7 pixels off on both axes: the point offers nothing.
    drag.MoveTo({101 + 3.5, -3.5});
    Controller().Snapper()->SnapAll();
    EXPECT_EQ(drag.PointEndUnits(), (TCoordinatePoint{104.5, -3.5}));
}

TEST_F(ControllerGlyphTest, FreeDrawChangesAndTextChangesReachTheirEvents) {
    int32_t applied = 0;
    Controller().fOnAppliedUserAction = [&](TObjectEx*) { ++applied; };
    Controller().FreeDrawLayer()->Start(1, 1, 8, true);
    Controller().FreeDrawLayer()->Move(5, 5, {});
    // Start and Move report one applied action each.
    EXPECT_EQ(applied, 2);
    EXPECT_FALSE(Controller().FreeDrawIsEmpty());
    const int32_t changes = fWindow->fTextToolChanges;
    Show(1);
    // Showing a glyph has to announce a text change at least once; the exact number is left open.
    EXPECT_GT(fWindow->fTextToolChanges, changes);
}

} // namespace
} // namespace QM_UNITY_ID
