// The selection of a glyph layer: its change events, the modes and what a mode change clears, Clear and
// Assign, and the whole-outline selections over a layer's outline.

#include "outline/layer_selection.h"

#include "fontcontainer/color_glyphs.h"
#include "outline/outline_test_font.h"
#include "rtl/streams.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace qm;
using qm::testing::TOutlineTestFont;

namespace QM_UNITY_ID {
namespace {

// A glyph "a" of three elements: a square path (4 points), a component of "b", a triangle (3 points).
class LayerSelectionOutline : public ::testing::Test {
protected:
    // The order of the additions fixes the indexes the tests rely on: square 0, component 1,
    // triangle 2. "b" has to exist before "a" can refer to it.
    void SetUp() override {
        fMember = fFont.AddGlyph(u"b");
        TOutlineTestFont::AddSquare(fMember, 0, 0, 10);
        fGlyph = fFont.AddGlyph(u"a");
        TOutlineTestFont::AddSquare(fGlyph, 0, 0, 100);
        TOutlineTestFont::AddMember(fGlyph, fMember, 200, 0);
        Elements().AddPath(qm::testing::Make(TBezierCurve::bcQuadraticTTF,
                                             {{300, 0, true}, {350, 80, true}, {400, 0, true}}));
        fLayer = TOutlineTestFont::Layer(fGlyph);
    }

    // Gives the live element list, so a test can change the outline behind a selection that
    // already exists.
    TOutlineElements& Elements() { return TOutlineTestFont::Outline(fGlyph).Elements(); }

    TOutlineTestFont fFont;
    TGlyphContainer* fMember = nullptr;
    TGlyphContainer* fGlyph = nullptr;
    TBaseGlyphLayer* fLayer = nullptr;
};

// Counts the selection's change events, checking the sender.
struct TSelectionEventCounter {
    // The handler keeps the addresses of this counter and of the selection, so the counter must
    // not be copied or moved while events can still arrive.
    explicit TSelectionEventCounter(TGlyphLayerSelection& aSelection) {
        aSelection.fOnChange = [this, &aSelection](TObjectEx* aSender) {
            EXPECT_EQ(aSender, &aSelection);
            ++Count;
        };
    }
    int Count = 0;
};

// Elements {0, 2}, contours {0, 1}, points (0,0), (0,1), (2,2); point mode, the contour list rotating
// and the points resizing.
void FillLayerSelection(TGlyphLayerSelection& s) {
    // The mode is written to the field directly. Going through SetSelectionModeForw would signal
    // an event and clear lists, while this function has to leave exactly 2 elements, 2 contours
    // and 3 points, the {2, 2, 3} that the tables below start from.
    s.fSelectionMode = TElementSelectionMode::smPoint;
    s.AddElementSelection(0);
    s.AddElementSelection(2);
    s.AddContourSelection(0);
    s.AddContourSelection(1);
    s.AddPointSelection(0, 0);
    s.AddPointSelection(0, 1);
    s.AddPointSelection(2, 2);
    // Both modes differ from those that Clear sets (csmResize and psmMove), so a reset can be told
    // from modes left alone.
    s.ContourSelection()->fContourSelectionMode = TContourSelectionMode::csmRotateAndSkew;
    s.PointSelection()->fPointSelectionMode = TPointSelectionMode::psmResize;
}

// The defaulted comparison lets one EXPECT_EQ check the three lists together, so a row also shows
// that the lists it does not name kept their size.
struct TSelectionCounts {
    int32_t Elements;
    int32_t Contours;
    int32_t Points;
    friend bool operator==(const TSelectionCounts&, const TSelectionCounts&) = default;
};

// Covers only the three lists held per layer selection; colour layers and anchors belong to the
// glyph and are checked separately.
TSelectionCounts CountsOf(const TGlyphLayerSelection& s) {
    return {s.ElementSelection()->Count(), s.ContourSelection()->Count(), s.PointSelection()->Count()};
}

} // namespace

TEST_F(LayerSelectionOutline, OneEventPerItemAndPerEffectiveModeChange) {
    struct Case {
        const char* Name;
        std::function<void(TGlyphLayerSelection&)> Action;
        int Events;
        TSelectionCounts After;
    };
    // Each row starts from {2, 2, 3}. An event stands for one item added or removed, or one mode
    // really changed: moving an element to the front is a removal and an addition (2),
    // ClearSelections removes 2 + 2 + 3 = 7 items, leaving point mode drops 3 points and adds 1
    // for the mode, and selecting every element removes 2 and adds 3.
    const std::vector<Case> cases = {
        {"add a new element", [](auto& s) { s.AddElementSelection(1); }, 1, {3, 2, 3}},
        {"add a present element", [](auto& s) { s.AddElementSelection(2); }, 0, {2, 2, 3}},
        {"element to the front", [](auto& s) { s.AddFirstElementSelection(2); }, 2, {2, 2, 3}},
        {"remove an absent point", [](auto& s) { s.RemovePointSelection(5, 5); }, 0, {2, 2, 3}},
        {"remove a point", [](auto& s) { s.RemovePointSelection(0, 1); }, 1, {2, 2, 2}},
        {"add a contour", [](auto& s) { s.AddContourSelection(7); }, 1, {2, 3, 3}},
        {"remove a contour", [](auto& s) { s.RemoveContourSelection(0); }, 1, {2, 1, 3}},
        {"clear the points", [](auto& s) { s.ClearPointSelection(); }, 3, {2, 2, 0}},
        {"clear the contours", [](auto& s) { s.ClearContourSelection(); }, 2, {2, 0, 3}},
        {"clear the elements", [](auto& s) { s.ClearElementSelection(); }, 2, {0, 2, 3}},
        {"clear an empty list twice",
         [](auto& s) {
             s.ClearPointSelection();
             // The second call finds nothing left to remove, so the total stays at the 3 events of
             // the first.
             s.ClearPointSelection();
         },
         3,
         {2, 2, 0}},
        {"ClearSelections", [](auto& s) { s.ClearSelections(); }, 7, {0, 0, 0}},
        {"Clear: the modes are set silently", [](auto& s) { s.Clear(); }, 7, {0, 0, 0}},
        {"the same selection mode",
         [](auto& s) { s.SetSelectionModeForw(TElementSelectionMode::smPoint); },
         0,
         {2, 2, 3}},
        {"point mode to element mode",
         [](auto& s) { s.SetSelectionModeForw(TElementSelectionMode::smElement); },
         3 + 1,
         {2, 2, 0}},
        {"the same point mode",
         [](auto& s) { s.SetPointSelectionMode(TPointSelectionMode::psmResize); },
         0,
         {2, 2, 3}},
        {"another point mode",
         [](auto& s) { s.SetPointSelectionMode(TPointSelectionMode::psmMove); },
         1,
         {2, 2, 3}},
        {"the same contour mode",
         [](auto& s) { s.SetContourSelectionModeForw(TContourSelectionMode::csmRotateAndSkew); },
         0,
         {2, 2, 3}},
        {"another contour mode",
         [](auto& s) { s.SetContourSelectionModeForw(TContourSelectionMode::csmResize); },
         1,
         {2, 2, 3}},
        {"select every element", [](auto& s) { s.SelectAllElements(); }, 2 + 3, {3, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TGlyphLayerSelection s(fLayer);
        FillLayerSelection(s);
        // Attached only after the filling, whose seven additions would otherwise be counted as
        // well.
        TSelectionEventCounter events(s);
        c.Action(s);
        EXPECT_EQ(events.Count, c.Events);
        EXPECT_EQ(CountsOf(s), c.After);
    }
}

TEST_F(LayerSelectionOutline, ModeChangeClearsExactlyItsRowAndNeverTheElements) {
    struct Case {
        TElementSelectionMode From;
        TElementSelectionMode To;
        TSelectionCounts After;
    };
    using M = TElementSelectionMode;
    // What is cleared depends on the mode entered: element mode drops the points, point mode the
    // contours, either colour mode both, and the unknown mode nothing. Both rows that enter
    // smElement give {2, 2, 0}, whichever mode they leave.
    const std::vector<Case> cases = {
        {M::smPoint, M::smElement, {2, 2, 0}},     {M::smElement, M::smPoint, {2, 0, 3}},
        {M::smElement, M::smColorCOLR, {2, 0, 0}}, {M::smElement, M::smColorSVG, {2, 0, 0}},
        {M::smElement, M::smUnknown, {2, 2, 3}},   {M::smUnknown, M::smElement, {2, 2, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.To));
        TGlyphLayerSelection s(fLayer);
        FillLayerSelection(s);
        // Written to the field so that reaching the starting mode clears nothing; the counts below
        // then show the effect of the one change under test.
        s.fSelectionMode = c.From;
        s.SetSelectionModeForw(c.To);
        // The field is read instead of SelectionModeForw(), because that getter would replace
        // smUnknown by a resolved mode.
        EXPECT_EQ(s.fSelectionMode, c.To);
        EXPECT_EQ(CountsOf(s), c.After);
    }
}

TEST_F(LayerSelectionOutline, ClearResetsTheModesWithoutAnEventAndAssignSkipsTheContours) {
    TGlyphLayerSelection s(fLayer);
    FillLayerSelection(s);
    s.Clear();
    // The filling had set csmRotateAndSkew and psmResize, so both values here come from Clear. The
    // matching event count, 7 for the items and none for the modes, is in the table of the event
    // test.
    EXPECT_EQ(s.ContourSelectionModeForw(), TContourSelectionMode::csmResize);
    EXPECT_EQ(s.PointSelectionMode(), TPointSelectionMode::psmMove);
    EXPECT_EQ(s.fSelectionMode, TElementSelectionMode::smPoint);

    TGlyphLayerSelection source(fLayer);
    FillLayerSelection(source);
    // Goes in front of the points already there. The list keeps the order of selection rather than
    // sorting, so the copy is expected to begin with {2, 0}, {0, 0}.
    source.AddFirstPointSelection(2, 0);
    // A real change to smColorSVG would clear the points that Assign is about to copy, hence the
    // direct write.
    source.fSelectionMode = TElementSelectionMode::smColorSVG;
    TGlyphLayerSelection target(fLayer);
    // Gives the target contents of its own: contour 9 must survive Assign, while element 1 must be
    // replaced and not merged. Index 9 is accepted although the outline has only three elements.
    target.AddContourSelection(9);
    target.AddElementSelection(1);
    // Different from the source's csmRotateAndSkew, so a copied contour mode would show.
    target.ContourSelection()->fContourSelectionMode = TContourSelectionMode::csmResize;
    target.Assign(source);
    EXPECT_EQ(target.ElementSelection()->Vector(), (std::vector<int32_t>{0, 2}));
    EXPECT_EQ(target.PointSelection()->Vector(),
              (std::vector<TPointSelectionItem>{{2, 0}, {0, 0}, {0, 1}, {2, 2}}));
    EXPECT_EQ(target.PointSelectionMode(), TPointSelectionMode::psmResize);
    EXPECT_EQ(target.fSelectionMode, TElementSelectionMode::smColorSVG);
    // The contour list, and its mode, are the target's own.
    EXPECT_EQ(target.ContourSelection()->Vector(), (std::vector<int32_t>{9}));
    EXPECT_EQ(target.ContourSelectionModeForw(), TContourSelectionMode::csmResize);
    // Assigning to itself must keep the contents; emptying the target before reading the source
    // would lose them here.
    target.Assign(target);
    EXPECT_EQ(target.ElementSelection()->Vector(), (std::vector<int32_t>{0, 2}));
}

TEST_F(LayerSelectionOutline, WholeOutlineSelections) {
    using Points = std::vector<TPointSelectionItem>;
    TGlyphLayerSelection s(fLayer);
    s.AddElementSelection(1);
    // The list is rebuilt in outline order: the earlier selection of 1 does not stay in front, and
    // the result is {0, 1, 2}.
    s.SelectAllElements();
    EXPECT_EQ(s.ElementSelection()->Vector(), (std::vector<int32_t>{0, 1, 2}));
    // Works on the element selection, not on the contour list: it selects the elements that are
    // paths, which leaves out component 1.
    s.SelectAllContours();
    EXPECT_EQ(s.ElementSelection()->Vector(), (std::vector<int32_t>{0, 2}));
    s.InvertAllElements();
    EXPECT_EQ(s.ElementSelection()->Vector(), (std::vector<int32_t>{1}));
    s.SelectFirstElement();
    EXPECT_EQ(s.ElementSelection()->Vector(), (std::vector<int32_t>{0}));
    s.SelectFirstComponent();
    EXPECT_EQ(s.ElementSelection()->Vector(), (std::vector<int32_t>{1}));

    s.AddPointSelection(2, 1);
    // Unlike SelectAllElements, this keeps what is selected and appends the rest, so {2, 1} stays
    // first and is not repeated. The component adds no points, which makes 4 + 3 = 7 in all.
    s.SelectAllPoints();
    EXPECT_EQ(s.PointSelection()->Vector(), (Points{{2, 1}, {0, 0}, {0, 1}, {0, 2}, {0, 3}, {2, 0}, {2, 2}}));
    s.ClearPointSelection();
    s.AddPointSelection(0, 2);
    // One of the seven points was selected, so the other six remain, in outline order.
    s.InvertAllPoints();
    EXPECT_EQ(s.PointSelection()->Vector(), (Points{{0, 0}, {0, 1}, {0, 3}, {2, 0}, {2, 1}, {2, 2}}));
    // Replaces the whole point selection, here six points, by a single one.
    s.SelectFirstPoint();
    EXPECT_EQ(s.PointSelection()->Vector(), (Points{{0, 0}}));
    // The contour list is not touched by any of them.
    EXPECT_EQ(s.ContourSelection()->Count(), 0);

    // An empty first path has no point 0: the first point is that of the first path with points.
    Elements().InsertPath(0, TBezierCurve::bcQuadraticTTF);
    s.SelectFirstPoint();
    EXPECT_EQ(s.PointSelection()->Vector(), (Points{{1, 0}}));
    // The path inserted at the front moved each element up by one, so the component is now at
    // index 2.
    s.SelectFirstComponent();
    EXPECT_EQ(s.ElementSelection()->Vector(), (std::vector<int32_t>{2}));

    // Nothing to select: the lists are only cleared.
    Elements().Clear();
    // The lists still hold element 2 and point {1, 0} from before the outline was emptied, so the
    // zero counts below prove that these calls clear even when they find nothing to select.
    s.SelectFirstElement();
    s.SelectFirstComponent();
    s.SelectFirstPoint();
    s.SelectAllElements();
    s.SelectAllPoints();
    EXPECT_EQ(CountsOf(s), (TSelectionCounts{0, 0, 0}));

    // A selection of no layer has no outline to select from.
    TGlyphLayerSelection unowned(nullptr);
    unowned.SelectAllElements();
    unowned.InvertAllPoints();
    EXPECT_EQ(CountsOf(unowned), (TSelectionCounts{0, 0, 0}));
    // With no outline there is no path left unselected, so the answer is true. The two selections
    // that live in the glyph are null in this case, and a caller has to check for that.
    EXPECT_TRUE(unowned.AllContoursSelected());
    EXPECT_EQ(unowned.AnchorSelection(), nullptr);
    EXPECT_EQ(unowned.ColorGlyphSelection(), nullptr);
}

TEST_F(LayerSelectionOutline, AllContoursSelected) {
    struct Case {
        std::vector<int32_t> Selected;
        bool Expected;
    };
    // True needs each path selected and no component with them; the order of selection does not
    // matter, as {2, 0} shows.
    const std::vector<Case> cases = {
        {{}, false},  {{0}, false},       {{2, 0}, true}, {{0, 1, 2}, false}, // all paths and one component
        {{1}, false}, {{0, 2, 17}, true}, // an index of an element since deleted marks nothing
    };
    TGlyphLayerSelection s(fLayer);
    // Set before the queries, to show below that rewriting the selection marks leaves the other
    // flags of an element alone.
    Elements().Elements(1)->MarkForDeletion();
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.Selected));
        // One selection serves all the rows, so the previous row's elements have to go first.
        s.ClearElementSelection();
        for (int32_t index : c.Selected) {
            s.AddElementSelection(index);
        }
        EXPECT_EQ(s.AllContoursSelected(), c.Expected);
        for (int32_t i = 0; i < Elements().Count(); ++i) {
            // The query also writes its view into the elements: each one's mark must match the
            // selection, including marks left by the previous row. After {0, 1, 2}, the row {1}
            // has to unmark 0 and 2.
            EXPECT_EQ(Elements().Elements(i)->Selected(), s.ElementSelectionExists(i)) << i;
        }
    }
    // Only the selection marks are the query's: a pending deletion mark stays.
    EXPECT_TRUE(Elements().Elements(1)->Flags.Contains(TElementFlag::efMarkedForDeletion));
    // Elements 0, 2 and 17 are still in the selection, but an outline without paths leaves nothing
    // unselected, so the answer is true.
    Elements().Clear();
    EXPECT_TRUE(s.AllContoursSelected());
}

TEST_F(LayerSelectionOutline, UserSelectorFollowsTheModes) {
    using M = TElementSelectionMode;
    using C = TContourSelectionMode;
    using P = TPointSelectionMode;
    using U = TUserSelector;
    struct Case {
        M Mode;
        C Contour;
        P Point;
        U Expected;
    };
    // Element mode takes the answer from the contour mode, point mode from the point mode, and the
    // colour modes have none. In the element and point rows the two inner modes differ, so reading
    // the wrong one would give another answer.
    const std::vector<Case> cases = {
        {M::smElement, C::csmResize, P::psmRotateAndSkew, U::usResize},
        {M::smElement, C::csmRotateAndSkew, P::psmMove, U::usRotateAndSkew},
        {M::smPoint, C::csmRotateAndSkew, P::psmMove, U::usMove},
        {M::smPoint, C::csmRotateAndSkew, P::psmResize, U::usResize},
        {M::smPoint, C::csmResize, P::psmRotateAndSkew, U::usRotateAndSkew},
        {M::smColorCOLR, C::csmRotateAndSkew, P::psmResize, U::usNone},
        {M::smColorSVG, C::csmResize, P::psmMove, U::usNone},
        // Unknown resolves to the element mode on a glyph without colour data.
        {M::smUnknown, C::csmRotateAndSkew, P::psmMove, U::usRotateAndSkew},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.Mode));
        TGlyphLayerSelection s(fLayer);
        s.fSelectionMode = c.Mode;
        s.SetContourSelectionModeForw(c.Contour);
        s.SetPointSelectionMode(c.Point);
        EXPECT_EQ(s.UserSelector(), c.Expected);
    }
    TGlyphLayerSelection s(fLayer);
    TSelectionEventCounter events(s);
    // Asking for the mode leaves the resolved value in the field, and does so without a change
    // event.
    EXPECT_EQ(s.SelectionModeForw(), M::smElement);
    EXPECT_EQ(s.fSelectionMode, M::smElement);
    EXPECT_EQ(events.Count, 0);
}

// The glyph's two selections, reached through the layer selection: colour layers and anchors.
TEST_F(LayerSelectionOutline, ColourLayerAndAnchorSelectionsOfTheGlyph) {
    TColorGlyphs& colors = *fGlyph->ColorGlyphs();
    for (int i = 0; i < 4; ++i) {
        colors.Add(fMember, i);
    }
    TGlyphLayerSelection s(fLayer);
    // Both are the glyph's own objects, not copies, so any layer selection of this glyph reads and
    // changes the same colour and anchor lists.
    ASSERT_EQ(s.ColorGlyphSelection(), &colors.ColorGlyphSelection());
    ASSERT_EQ(s.AnchorSelection(), fGlyph->AnchorSelection());
    TSelectionEventCounter events(s);

    s.AddColorGlyphSelection(2);
    s.AddColorGlyphSelection(0);
    EXPECT_TRUE(s.ColorGlyphSelectionExists(2));
    s.RemoveColorGlyphSelection(2);
    EXPECT_FALSE(s.ColorGlyphSelectionExists(2));
    // Only 0 was left of the four layers, so the inversion gives {1, 2, 3}.
    s.InvertAllColorGlyphs();
    EXPECT_EQ(colors.ColorGlyphSelection().Vector(), (std::vector<int32_t>{1, 2, 3}));
    // Appends what is missing, as SelectAllPoints does, so 0 comes last.
    s.SelectAllColorGlyphs();
    EXPECT_EQ(colors.ColorGlyphSelection().Vector(), (std::vector<int32_t>{1, 2, 3, 0}));
    s.AnchorSelection()->AddSelection(4, true, 0);
    // Neither goes through the layer selection's event: the glyph signals them.
    EXPECT_EQ(events.Count, 0);

    // Assign takes the colour layers but not the anchors (nor the contours).
    TGlyphLayerSelection other(fLayer);
    s.ClearColorGlyphSelection();
    EXPECT_EQ(colors.ColorGlyphSelection().Count(), 0);
    s.AddColorGlyphSelection(3);
    // Both selections reach the same colour list through the glyph, so this assigns the list to
    // itself; the 3 must neither vanish nor appear twice.
    other.Assign(s);
    EXPECT_EQ(colors.ColorGlyphSelection().Vector(), (std::vector<int32_t>{3}));
    EXPECT_EQ(fGlyph->AnchorSelection()->Count(), 1);

    s.AddElementSelection(0);
    // Reaches beyond the layer's own lists and also empties the glyph's colour and anchor
    // selections, which changes what other selections of this glyph see.
    s.ClearSelections();
    EXPECT_EQ(colors.ColorGlyphSelection().Count(), 0);
    EXPECT_EQ(fGlyph->AnchorSelection()->Count(), 0);
    EXPECT_EQ(CountsOf(s), (TSelectionCounts{0, 0, 0}));
}

TEST_F(LayerSelectionOutline, ModeChangeClearsTheColourLayersOnlyWhereItsRowSays) {
    struct Case {
        TElementSelectionMode To;
        bool ColoursKept;
    };
    using M = TElementSelectionMode;
    // Only the COLR and the unknown mode keep the selected colour layers; entering the SVG mode
    // drops them although it is a colour mode too.
    const std::vector<Case> cases = {{M::smElement, false},
                                     {M::smPoint, false},
                                     {M::smColorCOLR, true},
                                     {M::smColorSVG, false},
                                     {M::smUnknown, true}};
    fGlyph->ColorGlyphs()->Add(fMember, 0);
    fGlyph->ColorGlyphs()->Add(fMember, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.To));
        TGlyphLayerSelection s(fLayer);
        // The starting mode must differ from the target, because setting the mode already in force
        // does nothing and would leave the colour layers selected.
        s.fSelectionMode = c.To == M::smElement ? M::smPoint : M::smElement;
        // Repeated in each round because the list belongs to the glyph and outlives s: an earlier
        // round may have emptied it, and after one that kept it this adds nothing.
        s.SelectAllColorGlyphs();
        s.SetSelectionModeForw(c.To);
        EXPECT_EQ(s.ColorGlyphSelection()->Count(), c.ColoursKept ? 2 : 0);
    }
}

TEST_F(LayerSelectionOutline, UnknownModeIsResolvedFromWhatTheGlyphCanShow) {
    using M = TElementSelectionMode;
    TGlyphLayerSelection s(fLayer);
    const char svg[] = "<svg/>";
    // Writes the six characters without the terminating zero that sizeof includes.
    fGlyph->SVGDocument().WriteBuffer(svg, sizeof svg - 1);
    EXPECT_EQ(s.SelectionModeForw(), M::smColorSVG);
    // Colour layers come first when the glyph has both.
    fGlyph->ColorGlyphs()->Add(fMember, 0);
    // The read above stored smColorSVG, and a stored mode is not worked out again, so the field
    // has to go back to smUnknown first.
    s.fSelectionMode = M::smUnknown;
    EXPECT_EQ(s.SelectionModeForw(), M::smColorCOLR);
    EXPECT_EQ(s.UserSelector(), TUserSelector::usNone);
    // A resolved mode is stored: it stays when the colour data goes.
    fGlyph->ColorGlyphs()->Clear();
    // The SVG document is still there, so resolving anew would give smColorSVG; getting
    // smColorCOLR shows that the stored mode was used.
    EXPECT_EQ(s.SelectionModeForw(), M::smColorCOLR);
}

} // namespace QM_UNITY_ID
