// The boxes of what is selected in a layer: the element, point and colour boxes, their corners, stale
// indexes, the lazy recomputation (also after a failure), the control point, and, with every element
// of every DejaVu Sans glyph selected, the element box against fontTools' BoundsPen.

#include "outline/selection_boxes.h"

#include "fontcontainer/color_glyphs.h"
#include "outline/layer_selection.h"
#include "outline/outline_test_font.h"
#include "rtl/exceptions.h"
#include "rtl/strings.h"
#include "support/font_outline_fixture.h"
#include "support/python_oracle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

using namespace qm;
using qm::testing::TOutlineTestFont;

namespace QM_UNITY_ID {
namespace {

// A path whose box cannot be measured while fFailures is above 0.
class TBoxFailingPath : public TOutlinePath {
public:
    TBoxFailingPath(TOutlineElements* aParent, std::unique_ptr<TContour> aContour)
        : TOutlinePath(aParent, std::move(aContour)) {}
    // Each throw uses up one failure, so with fFailures at 1 the next measurement throws and the
    // one after it falls through to the real box.
    TDoubleRect VisualBoundingBox() const override {
        if (fFailures > 0) {
            --fFailures;
            throw std::runtime_error("box not measurable");
        }
        return TOutlinePath::VisualBoundingBox();
    }
    // Mutable because the const override counts it down.
    mutable int fFailures = 0;
};

// Glyph "a": 0 a square path 0 .. 100, 1 a component of "b" (a square 0 .. 10) moved to (200, -50),
// 2 a quadratic bump from (300, 0) over the off-curve (350, 80) to (400, 0), whose top is y 40; and
// elements that draw nothing: 3 a path without points, 4 a component of the empty "space", 5 a
// component of "dot", whose only contour is a lone point; then 6 a lone point path at (500, 500).
class SelectionBoxesOutline : public ::testing::Test {
protected:
    // The order of the AddGlyph calls matters: "b" and "space" become the font's glyphs 0 and 1,
    // and the colour test fetches them by those numbers. The order of the additions to "a" in turn
    // fixes the element indexes 0 to 6 used in the tests, so a new element belongs at the end.
    void SetUp() override {
        TGlyphContainer* member = fFont.AddGlyph(u"b");
        TOutlineTestFont::AddSquare(member, 0, 0, 10);
        TGlyphContainer* space = fFont.AddGlyph(u"space");
        TGlyphContainer* dot = fFont.AddGlyph(u"dot");
        // The lone point lies far out at (-700, -700), so a box that wrongly took it in through
        // the component would show it at once.
        TOutlineTestFont::Outline(dot).Elements().AddPath(
            qm::testing::Make(TBezierCurve::bcQuadraticTTF, {{-700, -700, true}}));
        fGlyph = fFont.AddGlyph(u"a");
        TOutlineTestFont::AddSquare(fGlyph, 0, 0, 100);
        TOutlineTestFont::AddMember(fGlyph, member, 200, -50);
        // Halfway along the curve the height is a quarter of 0, half of 80 and a quarter of 0,
        // which makes 40. A box taken from the control points would reach 80 instead.
        Elements().AddPath(qm::testing::Make(TBezierCurve::bcQuadraticTTF,
                                             {{300, 0, true}, {350, 80, false}, {400, 0, true}}));
        Elements().AddPath(TBezierCurve::bcQuadraticTTF);
        // The offset (900, 900) lies outside every other element, so a component without ink that
        // still contributed its position would visibly stretch the box.
        TOutlineTestFont::AddMember(fGlyph, space, 900, 900);
        TOutlineTestFont::AddMember(fGlyph, dot, 0, 0);
        Elements().AddPath(qm::testing::Make(TBezierCurve::bcQuadraticTTF, {{500, 500, true}}));
        fLayer = TOutlineTestFont::Layer(fGlyph);
    }

    TOutlineElements& Elements() { return TOutlineTestFont::Outline(fGlyph).Elements(); }
    TGlyphLayerSelection& Selection() { return *fLayer->Selection(); }

    TOutlineTestFont fFont;
    TGlyphContainer* fGlyph = nullptr;
    TBaseGlyphLayer* fLayer = nullptr;
};

// Seventeen significant digits tell any two different doubles apart, so comparing the texts is an
// exact comparison that also prints the whole box on a failure. A negative zero prints as -0 and
// does not match 0.
std::string BoxText(const TDoubleRect& r) {
    std::ostringstream s;
    s.precision(17);
    s << '(' << r.Left << ", " << r.Top << ", " << r.Right << ", " << r.Bottom << ')';
    return s.str();
}

} // namespace

// The element box and the point box are computed from separate lists, so each case sets both and
// expects them not to influence each other. An index that resolves to nothing is skipped, and a
// list in which nothing resolves gives the zero box.
TEST_F(SelectionBoxesOutline, ElementAndPointBoxesSkipWhatDoesNotResolve) {
    struct Case {
        const char* Name;
        std::vector<int32_t> Elements;
        std::vector<TPointSelectionItem> Points;
        TDoubleRect ElementBox;
        TDoubleRect PointBox;
    };
    // Elements run from 0 to 6, so 7 is the first index past the end. Among the points, (1, 0)
    // addresses a component, (0, 4) is one past the square's four points and (3, 0) asks for a
    // point of the empty path. The square's points 1, 2 and 3 are (0, 100), (100, 100) and (100,
    // 0), which gives the point boxes expected here.
    const std::vector<Case> cases = {
        {"nothing selected", {}, {}, {0, 0, 0, 0}, {0, 0, 0, 0}},
        {"the square", {0}, {{0, 2}}, {0, 0, 100, 100}, {100, 100, 100, 100}},
        {"the component", {1}, {}, {200, -50, 210, -40}, {0, 0, 0, 0}},
        {"the bump: its top, not its off-curve point", {2}, {{2, 1}}, {300, 0, 400, 40}, {350, 80, 350, 80}},
        {"all three, and points of two paths",
         {2, 1, 0},
         {{2, 0}, {0, 1}, {2, 2}},
         {0, -50, 400, 100},
         {0, 0, 400, 100}},
        {"stale indexes only",
         {7, -1, 99},
         {{1, 0}, {0, 4}, {9, 0}, {2, -1}, {3, 0}},
         {0, 0, 0, 0},
         {0, 0, 0, 0}},
        {"elements that draw nothing only", {3, 4, 5}, {}, {0, 0, 0, 0}, {0, 0, 0, 0}},
        {"elements that draw nothing do not pull the box to the origin",
         {4, 2, 3, 5},
         {},
         {300, 0, 400, 40},
         {0, 0, 0, 0}},
        {"a lone point path is its own box", {6, 2}, {{6, 0}}, {300, 0, 500, 500}, {500, 500, 500, 500}},
        {"stale indexes among valid ones",
         {7, 1},
         {{0, 9}, {0, 3}, {1, 0}},
         {200, -50, 210, -40},
         {100, 0, 100, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // The selection belongs to the layer and outlives the case, so it has to be emptied before
        // the next indexes go in.
        Selection().ClearSelections();
        for (int32_t index : c.Elements) {
            Selection().AddElementSelection(index);
        }
        for (const TPointSelectionItem& item : c.Points) {
            Selection().AddPointSelection(item.ElementIndex, item.PointIndex);
        }
        // A new object for each case, because one that has computed its boxes keeps them when the
        // selection changes.
        TSelectionBoundingBoxes boxes(fLayer);
        EXPECT_EQ(BoxText(boxes.Elements()), BoxText(c.ElementBox));
        EXPECT_EQ(BoxText(boxes.Point()), BoxText(c.PointBox));
        EXPECT_EQ(BoxText(boxes.ColorGlyph()), BoxText({0, 0, 0, 0}));
    }
}

TEST_F(SelectionBoxesOutline, ColourBoxUnitesTheSelectedColourLayersThatDraw) {
    // Layers: 0 "b" (0 .. 10), 1 "space" (nothing), 2 "a" itself (its ink leaves out the lone points:
    // 0, -50 .. 400, 100), 3 "b" again, 4 "far", a square 1000 .. 1010.
    TGlyphContainer* far = fFont.AddGlyph(u"far");
    // "far" is placed away from the origin so that a zero box wrongly united with it would be
    // noticed: the left edge would drop from 1000 to 0.
    TOutlineTestFont::AddSquare(far, 1000, 1000, 10);
    TColorGlyphs& colors = *fGlyph->ColorGlyphs();
    colors.Add(fFont.Font().Items(0), 0);
    colors.Add(fFont.Font().Items(1), 0);
    colors.Add(fGlyph, 0);
    colors.Add(fFont.Font().Items(0), 0);
    colors.Add(far, 0);
    struct Case {
        std::vector<int32_t> Selected;
        TDoubleRect Box;
    };
    // Five colour layers exist, so 9 and -1 resolve to nothing. In the last case the square of "b"
    // lies inside the ink of "a", so the union equals that ink alone.
    const std::vector<Case> cases = {
        {{}, {0, 0, 0, 0}},
        {{0}, {0, 0, 10, 10}},
        {{1}, {0, 0, 0, 0}},
        {{1, 3}, {0, 0, 10, 10}},
        {{9, -1, 0}, {0, 0, 10, 10}},
        // A layer that draws nothing does not pull the box to the origin.
        {{1, 4}, {1000, 1000, 1010, 1010}},
        {{4, 3}, {0, 0, 1010, 1010}},
        {{0, 2}, fGlyph->MainOutline()->BoundingBoxInk()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.Selected));
        // This selection is held by the glyph's colour layers, apart from the element and point
        // lists of the glyph layer, and needs its own clearing.
        colors.ColorGlyphSelection().Clear();
        for (int32_t index : c.Selected) {
            colors.ColorGlyphSelection().Add(index);
        }
        TSelectionBoundingBoxes boxes(fLayer);
        EXPECT_EQ(BoxText(boxes.ColorGlyph()), BoxText(c.Box));
    }
    // Ties the box that the last case took from the glyph itself to fixed numbers. The ink box
    // ends at 400 and 100 although the lone point path sits at (500, 500), whereas the element box
    // does include that path when it is selected.
    EXPECT_EQ(BoxText(fGlyph->MainOutline()->BoundingBoxInk()), BoxText({0, -50, 400, 100}));
}

TEST_F(SelectionBoxesOutline, CornersOfTheBoxes) {
    Selection().AddElementSelection(0);
    Selection().AddElementSelection(1); // element box 0, -50 .. 210, 100
    Selection().AddPointSelection(2, 0);
    Selection().AddPointSelection(2, 1); // point box 300, 0 .. 350, 80
    TSelectionBoundingBoxes boxes(fLayer);
    struct Case {
        TCornerKind Kind;
        TCoordinatePoint Element;
        TCoordinatePoint Point;
    };
    // Y grows upwards here: the top corners take the larger y, which the rectangle stores in
    // Bottom. The element box 0, -50 .. 210, 100 therefore has its left top corner at (0, 100),
    // and its middle at (210 / 2, (-50 + 100) / 2) = (105, 25).
    const std::vector<Case> cases = {
        {TCornerKind::ckLeftTop, {0, 100}, {300, 80}},      {TCornerKind::ckTop, {105, 100}, {325, 80}},
        {TCornerKind::ckRightTop, {210, 100}, {350, 80}},   {TCornerKind::ckLeft, {0, 25}, {300, 40}},
        {TCornerKind::ckMiddle, {105, 25}, {325, 40}},      {TCornerKind::ckRight, {210, 25}, {350, 40}},
        {TCornerKind::ckLeftBottom, {0, -50}, {300, 0}},    {TCornerKind::ckBottom, {105, -50}, {325, 0}},
        {TCornerKind::ckRightBottom, {210, -50}, {350, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.Kind));
        EXPECT_EQ(boxes.ElementCorner(c.Kind), c.Element);
        EXPECT_EQ(boxes.PointCorner(c.Kind), c.Point);
    }
    // One point: a box of no extent at it, every corner the point itself.
    Selection().ClearPointSelection();
    Selection().AddPointSelection(0, 3);
    // The corner reads above have already computed the boxes, so without this call the old point
    // box 300, 0 .. 350, 80 would be returned.
    boxes.Invalidate();
    EXPECT_EQ(BoxText(boxes.Point()), BoxText({100, 0, 100, 0}));
    EXPECT_EQ(boxes.PointCorner(TCornerKind::ckLeftTop), (TCoordinatePoint{100, 0}));
    // Nothing selected: the middle is the origin.
    Selection().ClearElementSelection();
    boxes.Invalidate();
    EXPECT_EQ(boxes.ElementCorner(TCornerKind::ckMiddle), (TCoordinatePoint{0, 0}));
}

TEST_F(SelectionBoxesOutline, BoxesAreKeptUntilInvalidatedAndAFailedComputationIsRepeated) {
    // Created while nothing is selected; that the first read still sees element 0 shows that the
    // constructor computes nothing.
    TSelectionBoundingBoxes boxes(fLayer);
    Selection().AddElementSelection(0);
    EXPECT_FALSE(boxes.FieldsCalculated());
    EXPECT_EQ(BoxText(boxes.Elements()), BoxText({0, 0, 100, 100}));
    EXPECT_TRUE(boxes.FieldsCalculated());
    // The box object does not notice the new element: the read below still gives the square alone,
    // and after Invalidate the union with the bump, which ends at 400.
    Selection().AddElementSelection(2);
    EXPECT_EQ(BoxText(boxes.Elements()), BoxText({0, 0, 100, 100}));
    boxes.Invalidate();
    EXPECT_EQ(BoxText(boxes.Elements()), BoxText({0, 0, 400, 100}));

    auto failing = std::make_unique<TBoxFailingPath>(
        &Elements(), qm::testing::Make(TBezierCurve::bcQuadraticTTF, {{-20, -20, true}, {-10, -10, true}}));
    // Taken before the move, since the element list owns the path afterwards and the test still
    // has to set its failure count.
    TBoxFailingPath* path = failing.get();
    Elements().Add(std::move(failing));
    Selection().AddElementSelection(Elements().Count() - 1);
    // Set once the path is in the list, so that a measurement made while adding it could not use
    // up the single failure.
    path->fFailures = 1;
    boxes.Invalidate();
    EXPECT_THROW(boxes.Elements(), std::runtime_error);
    // The flag must stay false after the throw; if it were already set, the next read would return
    // half-computed boxes instead of measuring again.
    EXPECT_FALSE(boxes.FieldsCalculated());
    // The next read computes again, and succeeds.
    EXPECT_EQ(BoxText(boxes.Elements()), BoxText({-20, -20, 400, 100}));
    EXPECT_TRUE(boxes.FieldsCalculated());
}

TEST_F(SelectionBoxesOutline, ControlPoint) {
    TSelectionBoundingBoxes boxes(fLayer);
    int events = 0;
    // The handler counts changes of the stored point, not calls: the second write of (12, 34)
    // below is silent.
    boxes.fOnChange = [&](TObjectEx* aSender) {
        EXPECT_EQ(aSender, &boxes);
        ++events;
    };
    boxes.SetControlPoint({12, 34});
    boxes.SetControlPoint({12, 34});
    EXPECT_EQ(events, 1);
    EXPECT_EQ(boxes.ControlPoint(), (TCoordinatePoint{12, 34}));

    // No Invalidate is needed after these selections, because the boxes are first computed when
    // the reset below takes effect.
    Selection().AddElementSelection(0); // element box centre (50, 50)
    Selection().AddPointSelection(2, 0);
    Selection().AddPointSelection(2, 2); // point box centre (350, 0)
    boxes.ResetControlPointContour();
    EXPECT_EQ(boxes.ControlPoint(), (TCoordinatePoint{50, 50}));
    EXPECT_EQ(events, 2);
    // The reset is used once: a point written afterwards stays.
    boxes.SetControlPoint({1, 2});
    EXPECT_EQ(boxes.ControlPoint(), (TCoordinatePoint{1, 2}));

    // A reset is only noted and takes effect at the next read of the control point. Of the two
    // resets here just the later one is carried out, so this pair raises one event and the next
    // pair another, from 3 to 5. Applied at once, the four calls would raise the count to 6.
    boxes.ResetControlPointContour();
    boxes.ResetControlPointPoint(); // the later reset wins
    EXPECT_EQ(boxes.ControlPoint(), (TCoordinatePoint{350, 0}));
    boxes.ResetControlPointPoint();
    boxes.ResetControlPointContour();
    EXPECT_EQ(boxes.ControlPoint(), (TCoordinatePoint{50, 50}));
    EXPECT_EQ(events, 5);
    // A centre equal to the stored point changes nothing.
    boxes.ResetControlPointContour();
    EXPECT_EQ(boxes.ControlPoint(), (TCoordinatePoint{50, 50}));
    EXPECT_EQ(events, 5);

    // Without a layer there is no selection to measure: the boxes are zero and their centre is the
    // origin.
    TSelectionBoundingBoxes unowned(nullptr);
    unowned.ResetControlPointPoint();
    EXPECT_EQ(unowned.ControlPoint(), (TCoordinatePoint{0, 0}));
    EXPECT_EQ(BoxText(unowned.Elements()), BoxText({0, 0, 0, 0}));
}

// Every element of every glyph selected: the element box is the glyph's tight box, components
// decomposed, as fontTools' BoundsPen measures it.
TEST(SelectionBoxesOracle, AllElementsSelectedGiveTheBoundsPenBoxOfEveryDejaVuSansGlyph) {
    const std::filesystem::path script =
        std::filesystem::path(__FILE__).parent_path().parent_path() / "support" / "glyph_bounds_oracle.py";
    // The script prints one line for each glyph in font order: the name, then either the word none
    // or the four box values.
    const std::vector<std::string> lines =
        qm::testing::OracleOutputLines(qm::testing::RunPythonFile(script, {qm::testing::kDejaVuSansPath}));
    ASSERT_FALSE(lines.empty());
    qm::testing::TFontOutlineFixture fixture =
        qm::testing::LoadFontOutlineFixture(qm::testing::kDejaVuSansPath);
    ASSERT_NE(fixture.font, nullptr);
    TFontContainer& font = *fixture.font;
    // Must hold before the loop, which uses the glyph index to address the lines.
    ASSERT_EQ(static_cast<size_t>(font.Count()), lines.size());

    int32_t mismatches = 0;
    int32_t measured = 0;
    std::ostringstream report;
    for (int32_t i = 0; i < font.Count(); ++i) {
        std::istringstream line(lines[static_cast<size_t>(i)]);
        std::string name;
        line >> name;
        TGlyphContainer* glyph = font.Items(i);
        // Stops at the first glyph whose name differs, since from there on the boxes of unrelated
        // glyphs would be compared.
        ASSERT_EQ(Utf16ToUtf8(glyph->fName), name) << "glyph " << i;
        TBaseGlyphLayer* layer = glyph->Layers()->DefaultMaster();
        layer->Selection()->SelectAllElements();
        TSelectionBoundingBoxes boxes(layer);
        const TDoubleRect box = boxes.Elements();
        TDoubleRect expected;
        std::string first;
        // Read as text because the first value may be the word none. In that case expected keeps
        // its default value, and the selection box has to match that.
        line >> first;
        if (first != "none") {
            expected.Left = std::stod(first);
            line >> expected.Top >> expected.Right >> expected.Bottom;
            ++measured;
        }
        const bool same =
            std::abs(box.Left - expected.Left) <= 1e-6 && std::abs(box.Top - expected.Top) <= 1e-6 &&
            std::abs(box.Right - expected.Right) <= 1e-6 && std::abs(box.Bottom - expected.Bottom) <= 1e-6;
        // The counter advances just for differing boxes, as the right side is evaluated only then.
        // The first 12 are written to the report, while all of them are counted.
        if (!same && mismatches++ < 12) {
            report << name << ": " << BoxText(box) << ", BoundsPen " << BoxText(expected) << '\n';
        }
    }
    EXPECT_EQ(mismatches, 0) << report.str();
    // Guards against a hollow pass in which the script measured hardly any glyph and empty boxes
    // were compared with empty ones.
    EXPECT_GT(measured, 3000);
}

} // namespace QM_UNITY_ID
