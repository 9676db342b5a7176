// The glyph selection helper: each operation targets the window's glyph alone at the window's
// location and hands the font manager one operation, recorded under the caption its row gives (read
// back from the undo history); the manager's glyph selection of another view is dropped; without a
// glyph nothing is recorded; while the manager is busy nothing happens at all.

#include "glyph_edit_fixture.h"

#include "actions/action_base.h"
#include "actions/color_actions.h"
#include "actions/composite_actions.h"
#include "actions/glyph_actions.h"
#include "actions/outline_actions.h"
#include "fontcontainer/glyph_lists.h"
#include "fontdata/kinds/bezier_curves.h"
#include "fontdata/records/var_tuples.h"
#include "geometry/outline_contours_list.h"
#include "outline/layer_selection.h"
#include "rtl/strings.h"
#include "support/test_actions.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace qm;
using qm::testing::Make;

namespace QM_UNITY_ID {
namespace {

// Runs the helper against a live font manager holding a small test font and checks what arrives
// there. The fixture swaps the action classes for recording ones that copy their target, value and
// glyph list into one shared record, and then let the base class carry on so that the undo history
// gets its entry. Its table-driven tests clear that record, plant a foreign glyph selection where
// it matters, run one operation and compare. The tests that need real actions build their own
// manager and compare serialized bytes from before and after.
constexpr int32_t kWindowGlyph = 1;

// What the operation handed the runner.
struct TTaken {
    // Counted rather than flagged, so that an operation performed twice fails the check for 1 just
    // as one never performed does.
    int32_t Calls = 0;
    TSelectionTarget Target{};
    // Filled only by a layer property change; for other actions it stays empty.
    std::u16string Value;
    // Glyph indices in list order. Perform appends to it, so the record has to be reset between
    // operations or the indices pile up.
    std::vector<int32_t> Glyphs;
};

// Recording action for the action class T. It copies its state into a record that lives outside
// the action, so a test can read the result without holding on to the action itself.
template <class T> class TTakingAction : public qm::testing::TTestRecordingActionOf<T> {
public:
    using qm::testing::TTestRecordingActionOf<T>::TTestRecordingActionOf;
    // Has to be set before Perform, which dereferences it without a check; the callback in the
    // fixture's Register does this.
    TTaken* fTaken = nullptr;
    // Takes its notes first and calls the base Perform last, so the record shows the action as the
    // helper handed it over, and the base class still decides the return value.
    bool Perform() override {
        ++fTaken->Calls;
        // The explicit this-> is required: the base class depends on T, so an unqualified Target
        // would not be looked up there.
        fTaken->Target = this->Target();
        // T is a property change in only one of the registrations, so the type is tested at run
        // time; for the others the cast gives null and the value is left alone.
        if (auto* property = dynamic_cast<TActionLayerPropertyChange*>(this)) {
            fTaken->Value = property->fValueStr;
        }
        TSelectedGlyphList* glyphs = this->SelectedGlyphList();
        // A missing list counts as an empty one. The glyph comparison in the test then fails with
        // a readable message instead of the loop crashing.
        for (int32_t i = 0; glyphs != nullptr && i < glyphs->Count(); ++i) {
            fTaken->Glyphs.push_back(glyphs->Items(i));
        }
        return qm::testing::TTestRecordingActionOf<T>::Perform();
    }
};

// Shared set-up of a window on glyph 1 at the default master. The test framework builds a new
// object for each test, so the undo history, selection and record start fresh per test, but not
// per table row.
class GlyphSelectionHelperTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The font is filled first because the lines below take its default master and its glyph 1
        // from it.
        qm::testing::MakeSmallGlyphFont(Font());
        fManager.SetAppSettings(&fSettings);
        fLocation.SetLayer(Font().FontMasters()->DefaultMaster());
        fHelper.SetBaseLayerInstance(&fLocation);
        // Together with the location above, this gives the helper its window state: which glyph it
        // edits and at which layer.
        fHelper.SetGlyph(Font().Items(kWindowGlyph));
        Register<TActionOutlineTransformElements>(TActionType::atOutlineTransformElements);
        Register<TActionOutlineTransformPoints>(TActionType::atOutlineTransformPoints);
        Register<TActionOutlineMovePoints>(TActionType::atOutlineMovePoints);
        Register<TActionOutlineDeletePoints>(TActionType::atOutlineDeletePoints);
        Register<TActionOutlineDuplicateElements>(TActionType::atOutlineDuplicateElements);
        Register<TActionOutlineContoursOperation>(TActionType::atOutlineOutlineContoursOperation);
        Register<TActionOutlineContourKnifeOperation>(TActionType::atOutlineContourKnifeOperation);
        Register<TActionOutlineContourMoveSegment>(TActionType::atOutlineContourMoveSegment);
        Register<TActionOutlineContourSplitSegment>(TActionType::atOutlineContourSplitSegment);
        Register<TActionOutlineConvertCurves>(TActionType::atOutlineConvertCurves);
        Register<TActionFontTurnElementsIntoComponent>(TActionType::atFontTurnElementsIntoComponent);
        Register<TActionFontCompleteComposites>(TActionType::atFontCompleteComposites);
        Register<TActionGlyphAutoAttach>(TActionType::atGlyphAutoAttach);
        Register<TActionOutlineAddElements>(TActionType::atOutlineAddElements);
        Register<TActionOutlineElementsOrder>(TActionType::atOutlineElementsOrder);
        Register<TActionOutlineElementsAlign>(TActionType::atOutlineElementsAlign);
        Register<TActionOutlinePointsAlign>(TActionType::atOutlinePointsAlign);
        Register<TActionOutlineElementsDistribute>(TActionType::atOutlineElementsDistribute);
        Register<TActionOutlinePointsDistribute>(TActionType::atOutlinePointsDistribute);
        Register<TActionGlyphCOLRtoSVG>(TActionType::atGlyphCOLRtoSVG);
        // The concrete class matters here: Perform finds the value text by casting to it, and the
        // side-bearing test compares that text.
        Register<TActionLayerPropertyChange>(TActionType::atLayerPropertyChange);
        // These types are all recorded through the plain action base. A new table row whose action
        // type is registered neither here nor above would leave the record untouched and fail with
        // 0 calls.
        for (TActionType type : {TActionType::atOutlineAddPoints,
                                 TActionType::atOutlineExtendCorner,
                                 TActionType::atOutlineAddOverlap,
                                 TActionType::atOutlineDeleteElements,
                                 TActionType::atOutlineJoinContours,
                                 TActionType::atOutlineSplitContours,
                                 TActionType::atOutlineSplitSelfIntersectingContours,
                                 TActionType::atOutlineContoursDirection,
                                 TActionType::atOutlineFirstPoint,
                                 TActionType::atOutlineOptimizeContours,
                                 TActionType::atOutlineClearMask,
                                 TActionType::atOutlineAddToMask,
                                 TActionType::atOutlineSetAsMask,
                                 TActionType::atOutlineAutoMetrics,
                                 TActionType::atOutlineDecomposeComponents,
                                 TActionType::atOutlineMakeEmpty,
                                 TActionType::atOutlineDecompose,
                                 TActionType::atOutlineToggleOpenContours,
                                 TActionType::atGlyphColorize,
                                 TActionType::atGlyphDecolorize}) {
            Register<TActionBase>(type);
        }
    }

    // Ties an action type to a factory for the recording class. The callback points each new
    // action at this fixture's record; it captures this, so such actions must not be made or
    // performed once the fixture is gone.
    template <class T> void Register(TActionType aType) {
        fScope.Register(aType, qm::testing::TestActionFactory<TTakingAction<T>>(
                                   aType, [this](TTakingAction<T>& a) { a.fTaken = &fTaken; }));
    }

    TFontContainer& Font() { return *fManager.FontContainer(); }
    TztcUndoRedoRepeatStreamer& History() { return *fManager.UndoRedoRepeat(); }

    TAppSettings fSettings;
    TTrueTypeFontManager fManager;
    TBaseLayerInstance fLocation;
    // Built from the manager's address, so it has to be declared after the manager; members are
    // destroyed in reverse order, which ends the helper first.
    TGlyphSelectionHelper fHelper{&fManager};
    TActionClassScope fScope;
    TTaken fTaken;
};

// One operation with the state expected when its action is performed and the caption expected
// afterwards. The label only appears in failure messages, and rows added in loops share one.
struct THelperRow {
    const char* Label;
    std::function<void(TGlyphSelectionHelper&)> Run;
    TSelectionTarget Target;
    // "*" stands for the glyph's "Glyph 1 (g1) - " of a whole-glyph edit.
    std::u16string Caption;
};

// Turns "*Colorize" into "Glyph 1 (g1) - Colorize" and returns a caption without the star, or an
// empty one, unchanged. The prefix is fixed text, so it has to change along with kWindowGlyph.
std::u16string Expand(const std::u16string& aCaption) {
    if (!aCaption.empty() && aCaption[0] == u'*') {
        return u"Glyph 1 (g1) - " + aCaption.substr(1);
    }
    return aCaption;
}

TEST_F(GlyphSelectionHelperTest, EveryRowTargetsTheWindowGlyphUnderItsCaption) {
    using S = TSelectionTarget;
    using H = TGlyphSelectionHelper;
    // Some rows capture these points and the matrix by reference, so all three have to stay in
    // scope until the loop at the end has run the rows.
    const TCoordinatePoint a{10, 10};
    const TCoordinatePoint b{90, 20};
    TCM matrix;
    // A plain shift by (3, 4), although a row using it is captioned "Rotate Elements": for the
    // transform operations the caption is the caller's text and is not worked out from the matrix.
    InitTranslationMatrix(matrix, 3, 4);
    // A vector, because the loops below append to these fixed rows. Where the caption depends on
    // the arguments there are several rows: ApplyPointPosition with only its third flag set
    // expects "On-Curve Points", but with the first flag set as well it expects "Move Points".
    std::vector<THelperRow> rows = {
        {"auto side bearings", [](H& h) { h.ActionAutoSideBearings(); }, S::stAllLayers,
         u"All Layers - Auto Metrics"},
        {"decompose components", [](H& h) { h.ActionDecomposeComponents(); }, S::stAllLayers,
         u"Decompose Components"},
        {"glyph decompose", [](H& h) { h.ActionGlyphDecompose(); }, S::stAllLayers, u"Decompose All Layers"},
        {"make empty", [](H& h) { h.ActionGlyphMakeEmpty(); }, S::stAllLayers, u"All Layers - Clear"},
        {"add to mask", [](H& h) { h.ActionOutlineAddToMask(); }, S::stActiveLayer, u"Layer - Add to Mask"},
        {"clear mask", [](H& h) { h.ActionOutlineClearMask(); }, S::stActiveLayer, u"Layer - Clear Mask"},
        {"set as mask", [](H& h) { h.ActionOutlineSetAsMask(); }, S::stActiveLayer, u"Layer - Set as Mask"},
        {"add overlap", [](H& h) { h.AddOverlap(); }, S::stAllLayers, u"Add Overlap"},
        {"add points", [](H& h) { h.AddSelectedPoints(); }, S::stAllLayers, u"Add Points"},
        {"direction", [](H& h) { h.ChangeDirectionSelectedContours(); }, S::stAllLayers,
         u"Change Contour Direction"},
        {"colorize", [](H& h) { h.Colorize(); }, S::stGlyphs, u"*Colorize"},
        {"colr to svg", [](H& h) { h.ColrToSvg(); }, S::stGlyphs, u"*COLR to SVG"},
        {"auto attach", [](H& h) { h.CompositesAutoAttach(true); }, S::stGlyphs, u"*Auto Attach"},
        {"decolorize", [](H& h) { h.Decolorize(); }, S::stGlyphs, u"*Decolorize"},
        {"delete elements", [](H& h) { h.DeleteSelectedElements(); }, S::stAllLayers, u"Delete Elements"},
        {"delete points", [](H& h) { h.DeleteSelectedPoints(true); }, S::stAllLayers, u"Delete Points"},
        {"extend corner", [](H& h) { h.ExtendCorner(); }, S::stAllLayers, u"Extend Corner"},
        {"duplicate", [](H& h) { h.GlyphCopySelectedElements(5, 5); }, S::stAllLayers, u"Duplicate Elements"},
        {"join", [](H& h) { h.JoinContours(); }, S::stAllLayers, u"Join Contours"},
        {"knife", [&](H& h) { h.KnifeOperation(a, b); }, S::stActiveLayer, u"Slice Contours"},
        {"optimize", [](H& h) { h.OptimizeContours(); }, S::stAllLayers, u"Optimize Contours"},
        {"segment move", [&](H& h) { h.SegmentMove(a, b, 2); }, S::stActiveLayer, u"Move Segment"},
        {"first point", [](H& h) { h.SetFirstPoint(); }, S::stActiveLayer, u"Set First Point"},
        {"split contours", [](H& h) { h.SplitContours(); }, S::stAllLayers, u"Split Contours"},
        {"split segment", [&](H& h) { h.SplitContourSegmentAtPos(a, 2); }, S::stActiveLayer,
         u"Split Segment"},
        {"split self", [](H& h) { h.SplitSelfIntersectingContours(); }, S::stActiveLayer,
         u"Split Self Intersecting Contours"},
        {"toggle open", [](H& h) { h.ToggleOpenContours(); }, S::stAllLayers, u"Toggle Open Contours"},
        {"into component", [](H& h) { h.ActionTurnIntoComponent(u"g7"); }, S::stFont,
         u"Turn Elements into Component"},
        {"to quadratic", [](H& h) { h.ActionConvertCurves(TBezierCurve::bcQuadraticTTF); }, S::stAllLayers,
         u"Curves to Quadratic"},
        {"to cubic", [](H& h) { h.ActionConvertCurves(TBezierCurve::bcCubicCFF); }, S::stAllLayers,
         u"Curves to Cubic"},
        {"distribute h", [](H& h) { h.ActionOutlineElementsDistribute(TDistributeAction::daHorizontally); },
         S::stAllLayers, u"Distribute Horizontally"},
        {"distribute points v",
         [](H& h) { h.ActionOutlinePointsDistribute(TDistributeAction::daVertically); }, S::stAllLayers,
         u"Distribute Vertically"},
        {"union", [](H& h) { h.ContoursOperation(TMSIOperation::opUnion); }, S::stAllLayers,
         u"Union of Contours"},
        {"intersection", [](H& h) { h.ContoursOperation(TMSIOperation::opIntersection); }, S::stAllLayers,
         u"Intersection of Contours"},
        {"exclusion", [](H& h) { h.ContoursOperation(TMSIOperation::opExclusion); }, S::stAllLayers,
         u"Exclusion of Contours"},
        {"curve kind on", [](H& h) { h.GlyphSelectedPointsChangeCurveKind(true); }, S::stAllLayers,
         u"On-Curve Points"},
        {"curve kind off", [](H& h) { h.GlyphSelectedPointsChangeCurveKind(false); }, S::stAllLayers,
         u"Off-Curve Points"},
        {"apply curve only", [](H& h) { h.ApplyPointPosition(false, false, true, 0, 0, true); },
         S::stActiveLayer, u"On-Curve Points"},
        {"apply x and curve", [](H& h) { h.ApplyPointPosition(true, false, true, 5, 0, false); },
         S::stActiveLayer, u"Move Points"},
        {"apply y", [](H& h) { h.ApplyPointPosition(false, true, false, 0, 5, false); }, S::stActiveLayer,
         u"Move Points"},
        {"add contours",
         [](H& h) {
             TOutlineContours contours;
             // release() detaches the contour from its smart pointer, which leaves the list to
             // hold it.
             contours.Add(
                 Make(TBezierCurve::bcQuadraticTTF, {{0, 0, true}, {50, 0, true}, {50, 50, true}}).release());
             h.ActionOutlineAddContours(u"New Rectangle", contours, true);
         },
         S::stAllLayers, u"New Rectangle"},
        {"drag sample",
         [this](H& h) { h.AddContoursToGlyphEx(Font().Items(4)->Layers()->DefaultMaster(), u"Drag Sample"); },
         S::stActiveLayer, u"Drag Sample"},
        {"move selection", [](H& h) { h.GlyphMoveSelectedElements(5, 0); }, S::stActiveLayer,
         u"Move Selection"},
        {"transform elements", [&](H& h) { h.GlyphTransformSelectedElements(u"Rotate Elements", matrix); },
         S::stActiveLayer, u"Rotate Elements"},
        {"transform points", [&](H& h) { h.GlyphTransformSelectedPoints(u"Stretch Points", matrix); },
         S::stActiveLayer, u"Stretch Points"},
    };
    // The position is the enum value: entry 0 is the caption for TOrderAction 0 and so on, so the
    // texts must stay in the order of the enum.
    const char16_t* orders[] = {u"Bring To Front", u"Send To Back", u"Bring Forward",
                                u"Send Backward",  u"Move Up",      u"Move Down"};
    for (int32_t i = 0; i < 6; ++i) {
        // i is captured by value because the row runs long after this loop has ended; a reference
        // would dangle by then.
        rows.push_back({"order", [i](H& h) { h.ActionOutlineElementsOrder(static_cast<TOrderAction>(i)); },
                        S::stAllLayers, orders[i]});
    }
    const char16_t* aligns[] = {u"Align Left", u"Align Center", u"Align Middle"};
    // Runs parallel to the captions above, entry by entry. The actions are named here instead of
    // being cast from the index, so this pair of arrays does not depend on the enum's order.
    const TAlignAction alignActions[] = {TAlignAction::aaAlignLeft, TAlignAction::aaAlignCenter,
                                         TAlignAction::aaAlignMiddle};
    for (int32_t i = 0; i < 3; ++i) {
        // The by-value capture copies the index and the whole action array into the row. Elements
        // and points go through different action types but expect the same caption, hence two rows
        // for each alignment.
        rows.push_back({"align elements", [=](H& h) { h.ActionOutlineElementsAlign(alignActions[i]); },
                        S::stAllLayers, aligns[i]});
        rows.push_back({"align points", [=](H& h) { h.ActionOutlinePointsAlign(alignActions[i]); },
                        S::stAllLayers, aligns[i]});
    }
    // Indexed by the enum value, like the order captions.
    const char16_t* completes[] = {u"Complete Composites - Auto", u"Complete Composites - Anchor Based",
                                   u"Complete Composites - Anchor Based Reposition",
                                   u"Complete Composites - Composite Data"};
    for (int32_t i = 0; i < 4; ++i) {
        // The target is the whole font, yet the common check below still expects the glyph list to
        // hold the window's glyph alone.
        rows.push_back({"complete",
                        [i](H& h) { h.CompleteComposites(static_cast<TCompleteCompositesAction>(i)); },
                        S::stFont, completes[i]});
    }
    // A set of point actions and the caption that the move derives from it.
    struct TMoveCase {
        TPointActions Actions;
        const char16_t* Caption;
    };
    using P = TPointAction;
    // A special caption needs its action to stand alone in the set: paForceAlign gives "Smooth and
    // Align Curves" and paSetForceG1 "Smooth Curves", but both together give "Move Points".
    // Likewise paSetOnCurve loses its own caption once paSetPosX joins it. Harmonizing, rounding
    // and the empty set have no caption of their own and fall back to "Move Points".
    const TMoveCase moves[] = {
        {{P::paForceAlign}, u"Smooth and Align Curves"},
        {{P::paSetForceG1}, u"Smooth Curves"},
        {{P::paForceAlign, P::paSetForceG1}, u"Move Points"},
        {{P::paSetPosX, P::paSetOnCurve}, u"Move Points"},
        {{P::paSetOnCurve}, u"On-Curve Points"},
        {{P::paSetOffCurve}, u"Off-Curve Points"},
        {{P::paSetForceHarmonize}, u"Move Points"},
        {{P::paSetForceRound}, u"Move Points"},
        {{}, u"Move Points"},
    };
    for (const TMoveCase& m : moves) {
        // Capturing the reference m by value copies the whole case into the row, so the row does
        // not depend on the loop variable.
        rows.push_back({"move points", [=](H& h) { h.GlyphMoveSelectedPoints(4, 0, m.Actions); },
                        S::stActiveLayer, m.Caption});
    }

    for (const THelperRow& row : rows) {
        // Without this reset the second row would already see 2 calls and two glyph entries.
        fTaken = {};
        // Another view's selection, which the edit must not reach.
        fManager.SelectedGlyphList()->SetSelected(5, true);
        fManager.SelectedGlyphList()->SetSelected(6, true);
        // Overwrites the location that the previous row left in the manager, so that the layer
        // check at the end of the loop does not rest on a leftover.
        fManager.SelectedLayerInstance()->SetInstance(TVarTuple());
        row.Run(fHelper);
        // The checks are non-fatal, so one broken row does not hide the results of those after it.
        EXPECT_EQ(fTaken.Calls, 1) << row.Label;
        EXPECT_EQ(fTaken.Target, row.Target) << row.Label;
        // Comparing the whole vector also rejects extra or repeated glyphs. The drag sample row
        // reads its contours from glyph 4 and must still report glyph 1 only.
        EXPECT_EQ(fTaken.Glyphs, std::vector<int32_t>{kWindowGlyph}) << row.Label;
        // The history is not cleared between rows; the name read here is that of the current undo
        // step, which this row should just have added.
        EXPECT_EQ(History().GetCurrentUndoName(), Expand(row.Caption)) << row.Label;
        // Compares pointers: the manager has to be at the very layer object of the window's
        // location, not at one that merely looks the same.
        EXPECT_EQ(fManager.SelectedLayerInstance()->Layer(), Font().FontMasters()->DefaultMaster())
            << row.Label;
    }
}

TEST_F(GlyphSelectionHelperTest, SideBearingsAreRoundedHalfToEvenBeforeTheyBecomeText) {
    // The value is passed to Run as an argument, so one signature serves all four sides.
    struct TCase {
        std::function<void(TGlyphSelectionHelper&, double)> Run;
        double Value;
        const char16_t* Text;
        const char16_t* Caption;
    };
    // The halves tell the rounding modes apart: rounding away from zero would turn 12.5 into 13
    // and -2.5 into -3, while cutting off the fraction would turn 13.5 into 13. The values 7.4 and
    // 7.6 cover ordinary rounding down and up.
    const TCase cases[] = {
        {[](TGlyphSelectionHelper& h, double v) { h.OutlineMetricsLSB(v); }, 12.5, u"12",
         u"Set Left Side-bearing"},
        {[](TGlyphSelectionHelper& h, double v) { h.OutlineMetricsLSB(v); }, 13.5, u"14",
         u"Set Left Side-bearing"},
        {[](TGlyphSelectionHelper& h, double v) { h.OutlineMetricsRSB(v); }, -2.5, u"-2",
         u"Set Right Side-bearing"},
        {[](TGlyphSelectionHelper& h, double v) { h.OutlineMetricsTSB(v); }, 7.4, u"7",
         u"Set Top Side-bearing"},
        {[](TGlyphSelectionHelper& h, double v) { h.OutlineMetricsBSB(v); }, 7.6, u"8",
         u"Set Bottom Side-bearing"},
    };
    for (const TCase& c : cases) {
        fTaken = {};
        c.Run(fHelper, c.Value);
        EXPECT_EQ(fTaken.Calls, 1) << c.Value;
        EXPECT_EQ(fTaken.Value, c.Text) << c.Value;
        EXPECT_EQ(fTaken.Glyphs, std::vector<int32_t>{kWindowGlyph});
        EXPECT_EQ(History().GetCurrentUndoName(), c.Caption) << c.Value;
    }
}

// The dialog and clipboard rows target the window's glyph before the font manager decides; headless,
// the dialogs answer Cancel and the copy puts the glyph's elements on the process's clipboard.
TEST_F(GlyphSelectionHelperTest, DialogAndClipboardRowsTargetTheWindowGlyphFirst) {
    // Only the selection is checked for these, not the record or the history, since a cancelled
    // dialog need not lead to any action.
    const std::function<void(TGlyphSelectionHelper&)> operations[] = {
        [](TGlyphSelectionHelper& h) { h.CustomFormula(); },
        [](TGlyphSelectionHelper& h) { h.ShowAddCompositeGlyphMember(); },
        [](TGlyphSelectionHelper& h) { h.ShowReplaceCompositeGlyphMember(); },
        [](TGlyphSelectionHelper& h) { h.Transform(); },
        [](TGlyphSelectionHelper& h) { h.CopySelectedContours(); },
        [](TGlyphSelectionHelper& h) { h.PasteContours(); },
    };
    for (const auto& operation : operations) {
        // Planted again for each operation, because the one before should have left only the
        // window's glyph selected.
        fManager.SelectedGlyphList()->SetSelected(5, true);
        operation(fHelper);
        // Both checks are needed: a count of 1 would also fit the planted glyph 5, and the
        // selected flag alone would also fit a selection of both glyphs.
        EXPECT_EQ(fManager.SelectedGlyphList()->Count(), 1);
        EXPECT_TRUE(fManager.SelectedGlyphList()->GetSelected(kWindowGlyph));
    }
}

// With real actions: without a glyph every operation empties the manager's glyph selection and so
// changes nothing.
TEST(GlyphSelectionHelper, WithoutAGlyphTheSelectionIsClearedAndNothingIsRecorded) {
    // Set up by hand because the fixture would register its recording actions in place of the real
    // ones. The settings come before the manager that is given their address, so they are
    // destroyed after it.
    TAppSettings settings;
    TTrueTypeFontManager manager;
    manager.SetAppSettings(&settings);
    qm::testing::MakeSmallGlyphFont(*manager.FontContainer());
    TMemoryStream start;
    // A snapshot of the whole project, so that a change anywhere in the font shows up, not just
    // one in the selected glyph.
    manager.FontContainer()->SaveToProjectStreamEx(start);
    // Neither a glyph nor a location is set afterwards; that is the state under test.
    TGlyphSelectionHelper helper(&manager);
    const std::function<void(TGlyphSelectionHelper&)> operations[] = {
        [](TGlyphSelectionHelper& h) { h.GlyphMoveSelectedPoints(4, 0, {}); },
        [](TGlyphSelectionHelper& h) { h.GlyphSelectedPointsChangeCurveKind(false); },
        [](TGlyphSelectionHelper& h) { h.Colorize(); },
        [](TGlyphSelectionHelper& h) { h.DeleteSelectedElements(); },
        [](TGlyphSelectionHelper& h) { h.GlyphMoveSelectedElements(3, 3); },
        [](TGlyphSelectionHelper& h) { h.ImportGlyphOutlineFromClipBoard(); },
    };
    for (const auto& operation : operations) {
        // Gives each operation something to clear; with an empty selection the count of 0 below
        // would prove nothing.
        manager.SelectedGlyphList()->SetSelected(5, true);
        operation(helper);
        EXPECT_EQ(manager.SelectedGlyphList()->Count(), 0);
    }
    // Taken once after all the operations, so a difference tells that one of them changed the font
    // but not which.
    TMemoryStream end;
    manager.FontContainer()->SaveToProjectStreamEx(end);
    EXPECT_EQ(end.ToBytes(), start.ToBytes());
}

TEST_F(GlyphSelectionHelperTest, WhileTheManagerIsBusyEditsDoNothing) {
    // Selected before the manager turns busy, so the count below shows that the blocked edits did
    // not clear the selection either.
    fManager.SelectedGlyphList()->SetSelected(5, true);
    fManager.SetBusy(true);
    fHelper.AddOverlap();
    fHelper.GlyphMoveSelectedPoints(4, 0, {});
    EXPECT_FALSE(fHelper.ImportFromFiles({u"/nonexistent.svg"}));
    EXPECT_EQ(fTaken.Calls, 0);
    EXPECT_EQ(History().UndoCount(), 0);
    EXPECT_EQ(fManager.SelectedGlyphList()->Count(), 1);
    fManager.SetBusy(false);
    // The same call on the same helper now gets through, which shows that the busy flag held it
    // back and not the set-up. The count is exactly 1 because the blocked calls added nothing.
    fHelper.AddOverlap();
    EXPECT_EQ(fTaken.Calls, 1);
}

// With real actions: ten glyphs selected in the overview, every one with all its points selected, and
// a point move in the window changes only the window's glyph.
TEST(GlyphSelectionHelper, TenGlyphsSelectedElsewhereThenAnEditChangesOnlyTheWindowGlyph) {
    TAppSettings settings;
    TTrueTypeFontManager manager;
    manager.SetAppSettings(&settings);
    TFontContainer& font = *manager.FontContainer();
    qm::testing::MakeSmallGlyphFont(font);
    // Serializes the outline of a glyph's default master, so that outlines can be compared byte by
    // byte.
    auto outline = [&](int32_t g) {
        TMemoryStream stream;
        font.Items(g)->Layers()->DefaultMaster()->SaveOutlineToStream(stream);
        return stream.ToBytes();
    };
    std::vector<std::vector<uint8_t>> before;
    for (int32_t g = 0; g < font.Count(); ++g) {
        TGlyphLayerMaster* layer = font.Items(g)->Layers()->DefaultMaster();
        layer->SetSelectionMode(TElementSelectionMode::smPoint);
        // With all points selected in every glyph, a move that strayed into another glyph would
        // visibly change its outline.
        layer->Selection()->SelectAllPoints();
        // The snapshot follows the selection changes, so they cannot account for a difference
        // found later. The entries are in glyph order, which lets the final loop use the glyph
        // index.
        before.push_back(outline(g));
    }
    // Glyphs 2 to 11, leaving out the window's glyph 1; the test font needs at least 12 glyphs for
    // this.
    for (int32_t g = 2; g < 12; ++g) {
        manager.SelectedGlyphList()->SetSelected(g, true);
    }
    TBaseLayerInstance location;
    location.SetLayer(font.FontMasters()->DefaultMaster());
    TGlyphSelectionHelper helper(&manager);
    helper.SetBaseLayerInstance(&location);
    helper.SetGlyph(font.Items(kWindowGlyph));

    // The offset is not zero, so the window's outline has to differ afterwards; the empty action
    // set leads to the plain "Move Points" caption.
    helper.GlyphMoveSelectedPoints(7, -3, {});
    EXPECT_EQ(manager.UndoRedoRepeat()->GetCurrentUndoName(), u"Move Points");
    // Goes through the whole font, so glyphs outside the planted selection, such as glyph 0, are
    // checked as well.
    for (int32_t g = 0; g < font.Count(); ++g) {
        if (g == kWindowGlyph) {
            EXPECT_NE(outline(g), before[g]);
        } else {
            EXPECT_EQ(outline(g), before[g]) << g;
        }
    }
    // The ten planted glyphs have been replaced by the window's glyph, not joined by it, which
    // would give 11.
    EXPECT_EQ(manager.SelectedGlyphList()->Count(), 1);
    EXPECT_TRUE(manager.SelectedGlyphList()->GetSelected(kWindowGlyph));
}

} // namespace
} // namespace QM_UNITY_ID
