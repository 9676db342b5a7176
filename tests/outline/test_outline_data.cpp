// Outline data routes its outline's and metrics' changes to the layer; layer instances hand out the
// glyph's own layer or an owned interpolated one; layer lists sort by location; the command flags of a
// selection; and the way from a layer, an outline or an element list to its glyph and font.

#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontdata/records/var_tuples.h"
#include "outline/glyph_layer.h"
#include "outline/glyph_layers.h"
#include "outline/layer_selection.h"
#include "outline/outline_base.h"
#include "outline/outline_data.h"
#include "outline/outline_element_list.h"
#include "outline/outline_metrics.h"
#include "rtl/exceptions.h"
#include "support/test_contours.h"
#include "variation/font_masters.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace qm;
using qm::testing::Make;

namespace QM_UNITY_ID {
namespace {

// A font with a default master at the origin and a glyph with a layer there.
struct TDataFont {
    // Font is held by value and the three pointers below borrow from it. The tests here delete
    // none of them, and they stay usable only as long as this object lives.
    TFontContainer Font;
    TFontMaster* Default = nullptr;
    TGlyphContainer* Glyph = nullptr;
    TGlyphLayerMaster* Layer = nullptr;

    TDataFont() {
        // The master goes in before the glyph, and the fixture adds no layer itself, so Layer
        // depends on the glyph finding a default master to have a layer at.
        Default = Font.FontMasters()->AddDefault();
        Glyph = Font.AddGlyph();
        Layer = Glyph->Layers()->DefaultMaster();
    }
};

} // namespace

// ---- outline data

TEST(OutlineData, RoutesOutlineAndMetricsChangesToTheLayer) {
    TDataFont f;
    ASSERT_NE(f.Layer, nullptr);
    TOutlineData& data = *f.Layer->fMain;
    // Owner, outline parent and metrics parent must all be the same layer, since the two change
    // routes tested below both end in that layer's fStates.
    EXPECT_EQ(data.Owner(), f.Layer);
    EXPECT_EQ(data.Outline()->Parent(), f.Layer);
    EXPECT_EQ(data.Metrics()->fParent, f.Layer);

    // Building the fixture may already have set states, so they are emptied here. Otherwise the
    // flag checked below could be left over and prove nothing about InitAW.
    f.Layer->fStates = {};
    data.Metrics()->InitAW(500);
    EXPECT_TRUE(f.Layer->fStates.Contains(TLayerState::lsOutlineChanged));

    // Emptied a second time because the metrics change has just set the same flag, which would
    // satisfy the outline check whether or not AddPath reports anything.
    f.Layer->fStates = {};
    data.Outline()->Elements().AddPath(
        Make(TBezierCurve::bcQuadraticTTF, {{0, 0, true}, {0, 100, true}, {100, 100, true}}));
    EXPECT_TRUE(f.Layer->fStates.Contains(TLayerState::lsOutlineChanged));
}

TEST(OutlineData, FreeOutlineKeepsTheMetrics) {
    TDataFont f;
    TOutlineData& data = *f.Layer->fMain;
    data.Metrics()->InitAW(321);
    data.FreeOutline();
    EXPECT_EQ(data.Outline(), nullptr);
    EXPECT_EQ(GetLayerOutline(f.Layer), nullptr);
    data.FreeOutline(); // nothing left to free
    EXPECT_EQ(data.Metrics()->ValueAW(), 321);
    // Without an outline the metrics measure an empty box.
    EXPECT_EQ(data.Metrics()->ValueLSB(), 0);
    // The advance width of 321, less a left bearing of 0 and a box of width 0, leaves 321 for the
    // right bearing.
    EXPECT_EQ(data.Metrics()->ValueRSB(), 321);
}

TEST(OutlineData, WithoutAnOwnerNothingIsHooked) {
    TOutlineData data(nullptr);
    // fOnChange is a callable that converts to false when unset. With a null owner both must stay
    // unset, so the InitAW call below stores its value without reaching for a layer.
    EXPECT_FALSE(static_cast<bool>(data.Outline()->fOnChange));
    EXPECT_FALSE(static_cast<bool>(data.Metrics()->fOnChange));
    data.Metrics()->InitAW(10); // no layer to tell
    EXPECT_EQ(data.Metrics()->ValueAW(), 10);
}

// ---- layer instances

TEST(LayerInstance, TheGlyphsOwnLayerIsLentNotOwned) {
    TDataFont f;
    {
        // The inner block destroys this instance before the next one is made. The second instance
        // still finds f.Layer, which shows that giving back a lent layer does not delete it.
        TLayerInstance instance(f.Glyph->Layers(), f.Default);
        EXPECT_EQ(instance.Layer(), f.Layer);
        EXPECT_FALSE(instance.OwnsLayer());
    }
    // A nil location is the default master.
    TLayerInstance instance(f.Glyph->Layers(), nullptr);
    EXPECT_EQ(instance.Layer(), f.Layer);
    EXPECT_FALSE(instance.OwnsLayer());
    EXPECT_EQ(f.Glyph->Layers()->Count(), 1);
}

TEST(LayerInstance, ALocationWithoutALayerGetsAnOwnedInterpolatedLayer) {
    TDataFont f;
    // This master is added after the glyph and gets no layer here, so the instance has to build
    // one for the location at 1.0 and own it.
    TFontMaster* bold = f.Font.FontMasters()->AddMaster(TVarTuple{1.0});
    TLayerInstance instance(f.Glyph->Layers(), bold);
    ASSERT_NE(instance.Layer(), nullptr);
    EXPECT_TRUE(instance.OwnsLayer());
    EXPECT_NE(dynamic_cast<TGlyphLayerInterpolated*>(instance.Layer()), nullptr);
    EXPECT_EQ(f.Glyph->Layers()->Count(), 1); // never enters the glyph's layers
    ASSERT_NE(instance.Layer()->BaseLayer(), nullptr);
    EXPECT_TRUE(instance.Layer()->BaseLayer()->Tuple()->Equals(bold->Tuple()));
}

TEST(LayerInstance, AGlyphWithoutLayersGetsAnEmptyOwnedLayer) {
    TDataFont f;
    // A separate list without a glyph and without layers. f.Default is an enabled location, so the
    // empty list is the only reason for the instance to make its own layer, and even that layer
    // must carry an outline object, though an empty one.
    TGlyphLayers noLayers(nullptr);
    TLayerInstance instance(&noLayers, f.Default);
    ASSERT_NE(instance.Layer(), nullptr);
    EXPECT_TRUE(instance.OwnsLayer());
    ASSERT_NE(GetLayerOutline(instance.Layer()), nullptr);
    EXPECT_TRUE(GetLayerOutline(instance.Layer())->IsEmpty());
}

TEST(LayerInstance, ADisabledLocationIsAlwaysInterpolated) {
    TDataFont f;
    // The glyph still has its layer at this location. Switching the master off is enough to make
    // the instance own a different layer instead of lending f.Layer.
    f.Default->SetEnabled(false);
    TLayerInstance instance(f.Glyph->Layers(), f.Default);
    EXPECT_TRUE(instance.OwnsLayer());
    EXPECT_NE(instance.Layer(), f.Layer);
}

TEST(LayerInstance, InstanceNeededExHandsOutTheSame) {
    TDataFont f;
    // The caller owns the returned instance, which is a separate matter from the layer inside it:
    // that one is still the glyph's own and is only lent.
    std::unique_ptr<TLayerInstance> instance = f.Glyph->Layers()->InstanceNeededEx(f.Default);
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->Layer(), f.Layer);
    EXPECT_FALSE(instance->OwnsLayer());
}

// ---- layer lists

TEST(GlyphLayerList, SortLogicalOrdersByLocation) {
    TDataFont f;
    TGlyphLayers& layers = *f.Glyph->Layers();
    TGlyphLayerMaster* heavy = layers.AddMaster(f.Font.FontMasters()->AddMaster(TVarTuple{1.0}));
    TGlyphLayerMaster* light = layers.AddMaster(f.Font.FontMasters()->AddMaster(TVarTuple{-0.5}));
    TGlyphLayerMaster* medium = layers.AddMaster(f.Font.FontMasters()->AddMaster(TVarTuple{0.5}));
    TGlyphLayerList list;
    // The casts give the braced list a single element type, without which the loop could not
    // deduce it. The order heavy, default, medium, light is deliberately unsorted, so SortLogical
    // has work to do.
    for (TBaseGlyphLayer* layer :
         {static_cast<TBaseGlyphLayer*>(heavy), static_cast<TBaseGlyphLayer*>(f.Layer),
          static_cast<TBaseGlyphLayer*>(medium), static_cast<TBaseGlyphLayer*>(light)}) {
        list.Add(layer);
    }
    list.SortLogical();
    ASSERT_EQ(list.Count(), 4);
    // Neighbours must compare strictly below zero, so two layers at equal locations would fail
    // too. The bound is written as i + 1 < Count() to keep list[i + 1] in range.
    for (int32_t i = 0; i + 1 < list.Count(); ++i) {
        EXPECT_LT(list[i]->BaseLayer()->Compare(*list[i + 1]->BaseLayer()), 0) << i;
    }
    // The default master of a font without axes is at the empty tuple, which sorts first.
    EXPECT_EQ(list[0], f.Layer);
    EXPECT_EQ(list[1], light);
    EXPECT_EQ(list[2], medium);
    EXPECT_EQ(list[3], heavy);
}

// ---- navigation

TEST(LayerNavigation, LeadsFromLayerOutlineAndElementsToGlyphAndFont) {
    TDataFont f;
    EXPECT_EQ(GetLayerGlyph(f.Layer), f.Glyph);
    EXPECT_EQ(GetLayerFont(f.Layer), &f.Font);
    EXPECT_EQ(GetLayersGlyph(f.Glyph->Layers()), f.Glyph);
    TOutlineBase* outline = GetLayerOutline(f.Layer);
    ASSERT_NE(outline, nullptr);
    EXPECT_EQ(GetLayerMetrics(f.Layer), f.Layer->fMain->Metrics());
    EXPECT_EQ(GetOutlineGlyph(outline), f.Glyph);
    EXPECT_EQ(GetElementsGlyph(&outline->Elements()), f.Glyph);
    EXPECT_EQ(GetElementsFont(&outline->Elements()), &f.Font);
}

TEST(LayerNavigation, AbsentLinksGiveNil) {
    // This layer has neither a parent nor a master, so each helper has to stop at the first absent
    // link. The calls after it pass null itself, and they must give null as well.
    TGlyphLayerMaster freeLayer(nullptr, nullptr);
    EXPECT_EQ(GetLayerGlyph(&freeLayer), nullptr);
    EXPECT_EQ(GetLayerFont(&freeLayer), nullptr);
    EXPECT_EQ(GetLayerGlyph(nullptr), nullptr);
    EXPECT_EQ(GetLayersGlyph(nullptr), nullptr);
    EXPECT_EQ(GetOutlineGlyph(nullptr), nullptr);
    EXPECT_EQ(GetElementsFont(nullptr), nullptr);
    TOutlineElements parentless(nullptr);
    EXPECT_EQ(GetElementsGlyph(&parentless), nullptr);
}

TEST(LayerNavigation, AnElementListOfAnotherParentIsAnInvalidCast) {
    TGlyphContainer notAnOutline(u"a");
    TOutlineElements elements(&notAnOutline);
    // A null parent is an ordinary end of the chain and gives null, as in the test above. A parent
    // of another type is a programming error and throws, so callers can tell the two apart.
    EXPECT_THROW(GetElementsGlyph(&elements), EInvalidCast);
    EXPECT_THROW(GetElementsFont(&elements), EInvalidCast);
}

// ---- command flags of a layer's selection

namespace {

struct TElementArrangeCase {
    int32_t Selected;
    int32_t Elements;
    // Index of the first selected element, or -1 when nothing is selected.
    int32_t FirstIndex;
    bool FirstIsComponent;
    // ChangeDirection, ReplaceGlyph, BringToFront, SendToBack, BringForward, SendBackward, Align,
    // Distribute
    const char* Expected;
};

std::string ElementArrangeFlagsText(const TElementArrangeOptions& o) {
    std::string text;
    // The flags are joined in the order in which Expected lists them. Comparing one string shows
    // all eight in a failure message, but a flag moved here must be moved in every row of the
    // table too.
    for (bool flag : {o.ChangeDirection, o.ReplaceGlyph, o.BringToFront, o.SendToBack, o.BringForward,
                      o.SendBackward, o.Align, o.Distribute}) {
        text += flag ? '1' : '0';
    }
    return text;
}

} // namespace

TEST(LayerCommandFlags, ElementArrangeOptionsFollowTheSelection) {
    // Index 0 is the front: alone at 0 an element may only go back, at 4 of 5 only forward, at 2
    // both ways. Replacing needs a single component, aligning two elements, distributing three.
    // Moves in the order vanish once everything is selected, as with 5 of 5.
    const TElementArrangeCase cases[] = {
        {0, 5, -1, false, "00000000"}, {1, 5, 0, false, "10010100"}, // the first element can only go back
        {1, 5, 4, true, "11101000"}, // the last, a component: replace, forward only
        {1, 5, 2, false, "10111100"},  {1, 1, 0, true, "11000000"},  // alone in the outline: nowhere to go
        {2, 5, 0, false, "10111110"},                                // two of five
        {3, 5, 0, false, "10111111"},  {5, 5, 0, false, "10000011"}, // all selected: the order cannot change
        {2, 2, 0, false, "10000010"},
    };
    for (const TElementArrangeCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.Selected << " of " << c.Elements << " at " << c.FirstIndex);
        EXPECT_EQ(ElementArrangeFlagsText(
                      GetElementArrangeOptions(c.Selected, c.Elements, c.FirstIndex, c.FirstIsComponent)),
                  c.Expected);
    }
}

TEST(LayerCommandFlags, ColorGlyphArrangeOptionsNeedExactlyOneMember) {
    struct TCase {
        int32_t Selected, Index, Count;
        const char* Expected; // BringToFront, SendToBack, BringForward, SendBackward
    };
    // Index 0 is the back here, the reverse of the element list: member 0 of 3 gives 1010 and can
    // only come forward, member 2 of 3 gives 0101. An index outside the list, such as 3 of 3 or
    // -1, switches everything off.
    const TCase cases[] = {
        {1, 0, 3, "1010"}, {1, 1, 3, "1111"}, {1, 2, 3, "0101"}, {1, 0, 1, "0000"},
        {2, 1, 3, "0000"}, {0, 0, 3, "0000"}, {1, 3, 3, "0000"}, {1, -1, 3, "0000"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.Selected << " at " << c.Index << " of " << c.Count);
        const TColorGlyphArrangeOptions o = GetColorGlyphArrangeOptions(c.Selected, c.Index, c.Count);
        std::string text;
        for (bool flag : {o.BringToFront, o.SendToBack, o.BringForward, o.SendBackward}) {
            text += flag ? '1' : '0';
        }
        EXPECT_EQ(text, c.Expected);
    }
}

TEST(LayerCommandFlags, PointSelectionOptionsFollowTheCount) {
    struct TCase {
        int32_t Selected;
        bool SameElement;
        const char* Expected; // PointType, Align, Distribute, Join, Split, AddOverlap
    };
    // In these rows aligning and overlapping start at two points and distributing at three.
    // Joining is on for two and four points, whichever elements they lie in, while splitting needs
    // exactly two points of the same element.
    const TCase cases[] = {
        {0, false, "000000"}, {1, true, "100000"},  {2, true, "110111"}, {2, false, "110101"},
        {3, true, "111001"},  {4, false, "111101"}, {5, true, "111001"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.Selected << (c.SameElement ? " same" : " different"));
        const TPointSelectionOptions o = GetPointSelectionOptions(c.Selected, c.SameElement);
        std::string text;
        for (bool flag : {o.PointType, o.Align, o.Distribute, o.Join, o.Split, o.AddOverlap}) {
            text += flag ? '1' : '0';
        }
        EXPECT_EQ(text, c.Expected);
    }
}

TEST(OutlineSelectionInfo, InitZeroesTheFourCounts) {
    // All four counts start non-zero, so a field that Init skipped would show.
    TOutlineSelectionInfo info{1, 2, 3, 4};
    info.Init();
    EXPECT_EQ(info.NumberOfColorGlyphs, 0);
    EXPECT_EQ(info.NumberOfComponents, 0);
    EXPECT_EQ(info.NumberOfConctours, 0);
    EXPECT_EQ(info.NumberOfPoints, 0);
}

TEST(LayerCommandFlags, TheSelectionsOfALayerGiveTheSameFlags) {
    TDataFont f;
    TOutlineElements& elements = GetLayerOutline(f.Layer)->Elements();
    for (int i = 0; i < 4; ++i) {
        elements.AddPath(
            Make(TBezierCurve::bcQuadraticTTF, {{0, 0, true}, {0, 100, true}, {100, 100, true}}));
    }
    // The component lands at index 4, behind four triangles. Selecting it alone must therefore
    // give the flags of the table row "1 of 5 at 4, a component".
    elements.AddComponent();
    TElementSelection selection;
    selection.AddSelection(4);
    EXPECT_EQ(ElementArrangeFlagsText(GetElementArrangeOptions(elements, selection)), "11101000");
    selection.AddSelection(1);
    EXPECT_EQ(ElementArrangeFlagsText(GetElementArrangeOptions(elements, selection)), "10111110");
    // Together with 4 and 1 this selects all five elements, which matches the row "5 of 5".
    for (int32_t i : {0, 2, 3}) {
        selection.AddSelection(i);
    }
    EXPECT_EQ(ElementArrangeFlagsText(GetElementArrangeOptions(elements, selection)), "10000011");

    TPointSelection points;
    // The first argument is the element and the second the point in it. These two points lie in
    // elements 0 and 2, so they can be joined but not split.
    points.AddSelection(0, 1);
    points.AddSelection(2, 0);
    TPointSelectionOptions o = GetPointSelectionOptions(points);
    EXPECT_TRUE(o.Join);
    EXPECT_FALSE(o.Split);
    // Swapping the point of element 2 for a second one of element 0 keeps the count at two and
    // changes only whether both share an element, which turns Split on.
    points.RemoveSelection(2, 0);
    points.AddSelection(0, 2);
    o = GetPointSelectionOptions(points);
    EXPECT_TRUE(o.Join);
    EXPECT_TRUE(o.Split);
}

} // namespace QM_UNITY_ID
