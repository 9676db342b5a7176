// Glyph layers and the layer list of a glyph: which layer draws the glyph at a master or a location,
// the default master with ignored layers, instances at any location, and what an outline change of a
// layer reports.
#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontdata/var_tuples.h"
#include "geometry/outline_contours.h"
#include "outline/glyph_layer.h"
#include "outline/glyph_layers.h"
#include "outline/outline_base.h"
#include "outline/outline_data.h"
#include "outline/outline_element_list.h"
#include "outline/outline_elements.h"
#include "outline/outline_issues.h"
#include "outline/outline_metrics.h"
#include "rtl/exceptions.h"
#include "variation/font_masters.h"
#include "variation/layer_instances.h"
#include "variation/variation_axes.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace qm {
namespace {

// One axis and three masters: the default at 0, two more at -1 and 1.
struct TThreeMasterFont {
    TFontContainer font;
    TFontMaster* def = nullptr;
    TFontMaster* light = nullptr;
    TFontMaster* bold = nullptr;

    TThreeMasterFont() {
        font.VariationAxes()->AddVariationAxis()->InitByTag(Tag("wght"));
        font.VariationAxes()->RebuildIds();
        def = font.FontMasters()->AddDefault();
        light = font.FontMasters()->AddMasterEx(TVarTuple{-1.0}, false);
        bold = font.FontMasters()->AddMasterEx(TVarTuple{1.0}, false);
    }
};

void AddSquare(TOutlineBase& outline, double x) {
    auto contour = std::make_unique<TContour>(TBezierCurve::bcQuadraticTTF);
    contour->AddNewPointDouble(x, 0, true);
    contour->AddNewPointDouble(x, 100, true);
    contour->AddNewPointDouble(x + 100, 100, true);
    contour->AddNewPointDouble(x + 100, 0, true);
    outline.Elements().AddPath(std::move(contour));
}

TEST(GlyphLayers, DefaultMasterPassesOverIgnoredLayers) {
    TThreeMasterFont f;
    struct Case {
        const char* Name;
        std::vector<int> Masters; // 0 default, 1 light, 2 bold, in list order
        std::vector<bool> Ignored;
        int Expected; // position in the list, -1 for none
    };
    const Case cases[] = {
        {"empty list", {}, {}, -1},
        {"only a non-default master", {1}, {false}, 0},
        {"default after others", {1, 2, 0}, {false, false, false}, 2},
        {"ignored default: the first layer not passed over", {1, 0, 2}, {true, true, false}, 2},
        {"all ignored", {0, 1}, {true, true}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TGlyphContainer glyph(&f.font, true);
        TFontMaster* masters[] = {f.def, f.light, f.bold};
        for (size_t i = 0; i < c.Masters.size(); ++i) {
            glyph.Layers()->AddMaster(masters[c.Masters[i]])->fIgnore = c.Ignored[i];
        }
        TGlyphLayerMaster* expected = c.Expected < 0 ? nullptr : glyph.Layers()->Items(c.Expected);
        EXPECT_EQ(glyph.Layers()->DefaultMaster(), expected);
        EXPECT_EQ(glyph.Layers()->MainOutline(), expected != nullptr ? expected->Outline() : nullptr);
        EXPECT_EQ(glyph.MainOutline(), glyph.Layers()->MainOutline());
    }
}

TEST(GlyphLayers, AddMasterAppendsInInsertionOrderWithoutATest) {
    TThreeMasterFont f;
    TGlyphLayers layers(nullptr);
    TGlyphLayerMaster* bold = layers.AddMaster(f.bold);
    TGlyphLayerMaster* def = layers.AddMaster(f.def);
    TGlyphLayerMaster* again = layers.AddMaster(f.bold);
    ASSERT_EQ(layers.Count(), 3);
    EXPECT_EQ(layers.Items(0), bold);
    EXPECT_EQ(layers.Items(1), def);
    EXPECT_EQ(layers.Items(2), again);
    EXPECT_NE(bold, again);
    EXPECT_EQ(bold->Owner(), &layers);
    EXPECT_EQ(bold->BaseLayer(), f.bold);
    // Changed: the list's state and the three recalculation flags.
    EXPECT_TRUE(layers.fStates.Contains(TLayerState::lsOutlineChanged));
    EXPECT_TRUE(layers.fCalcCompatibleLayers);
    EXPECT_TRUE(layers.fCalcInterpolationIssues);
    EXPECT_TRUE(layers.fCalcInterpolationIssuesExtended);
}

TEST(GlyphLayers, FindByMasterAndByLayer) {
    TThreeMasterFont f;
    TGlyphContainer glyph(&f.font, true);
    TGlyphLayers& layers = *glyph.Layers();
    TGlyphLayerMaster* def = layers.AddMaster(f.def);
    TGlyphLayerMaster* bold = layers.AddMaster(f.bold);

    EXPECT_EQ(layers.FindByMaster(f.bold), bold);
    EXPECT_EQ(layers.FindByMaster(f.light), nullptr);
    EXPECT_EQ(layers.FindByLayer(f.def), def);
    EXPECT_EQ(layers.FindByLayer(f.light), nullptr);
    EXPECT_EQ(layers.FindByLayer(nullptr), nullptr);

    // A location that is no master, but lies exactly at a master's location: that master's layer.
    TLayerInterpolated atBold(TVarTuple{1.0});
    TLayerInterpolated between(TVarTuple{0.5});
    EXPECT_EQ(layers.FindByLayer(&atBold), bold);
    EXPECT_EQ(layers.FindByLayer(&between), nullptr);

    EXPECT_EQ(layers.IndexByLayer(f.bold), 1);
    EXPECT_EQ(layers.IndexByLayer(&atBold), -1); // identity, not location
}

TEST(GlyphLayers, InstanceNeededExGivesTheOwnLayerOrAnOwnedInterpolatedOne) {
    TThreeMasterFont f;
    TGlyphContainer glyph(&f.font, true);
    TGlyphLayerMaster* def = glyph.Layers()->AddMaster(f.def);
    AddSquare(*def->Outline(), 0);

    {
        std::unique_ptr<TLayerInstance> own = glyph.Layers()->InstanceNeededEx(f.def);
        EXPECT_EQ(own->Layer(), def);
        EXPECT_FALSE(own->OwnsLayer());
    }
    EXPECT_EQ(glyph.Layers()->Count(), 1); // the instance did not free the glyph's own layer
    {
        std::unique_ptr<TLayerInstance> other = glyph.Layers()->InstanceNeededEx(f.bold);
        ASSERT_NE(other->Layer(), nullptr);
        EXPECT_TRUE(other->OwnsLayer());
        EXPECT_NE(dynamic_cast<TGlyphLayerInterpolated*>(other->Layer()), nullptr);
        ASSERT_NE(other->Layer()->BaseLayer(), nullptr);
        EXPECT_TRUE(other->Layer()->BaseLayer()->Tuple()->Equals(f.bold->Tuple()));
    }
    // A disabled master is drawn by interpolation even where the glyph has a layer.
    f.def->SetEnabled(false);
    std::unique_ptr<TLayerInstance> disabled = glyph.Layers()->InstanceNeededEx(f.def);
    EXPECT_TRUE(disabled->OwnsLayer());
    EXPECT_NE(disabled->Layer(), def);
    EXPECT_EQ(glyph.Layers()->Count(), 1);
}

TEST(GlyphLayers, InstanceOfAGlyphWithoutLayersIsAnEmptyOwnedLayer) {
    TThreeMasterFont f;
    TGlyphContainer glyph(&f.font, true);
    std::unique_ptr<TLayerInstance> instance = glyph.Layers()->InstanceNeededEx(f.light);
    ASSERT_NE(instance->Layer(), nullptr);
    EXPECT_TRUE(instance->OwnsLayer());
    EXPECT_EQ(instance->Layer()->Outline()->Elements().Count(), 0);
    EXPECT_EQ(glyph.Layers()->Count(), 0);
}

TEST(GlyphLayer, MasterOutlineChangeInvalidatesTheIssuesAndTellsTheList) {
    TThreeMasterFont f;
    TGlyphContainer glyph(&f.font, true);
    TGlyphLayerMaster* layer = glyph.Layers()->AddMaster(f.def);
    AddSquare(*layer->Outline(), 0);
    glyph.Layers()->fStates = {};
    glyph.Layers()->fCalcCompatibleLayers = false;
    layer->fStates = {};

    layer->Issues()->IntersectingElements();
    ASSERT_TRUE(layer->Issues()->FieldsCalculated());

    AddSquare(*layer->Outline(), 300);
    EXPECT_FALSE(layer->Issues()->FieldsCalculated());
    EXPECT_TRUE(layer->fStates.Contains(TLayerState::lsOutlineChanged));
    EXPECT_TRUE(glyph.Layers()->fStates.Contains(TLayerState::lsOutlineChanged));
    EXPECT_TRUE(glyph.Layers()->fCalcCompatibleLayers);
}

TEST(GlyphLayer, MetricsAndSelectionChangesOnlyMarkTheLayer) {
    TThreeMasterFont f;
    TGlyphContainer glyph(&f.font, true);
    TGlyphLayerMaster* layer = glyph.Layers()->AddMaster(f.def);
    glyph.Layers()->fStates = {};
    layer->fStates = {};

    layer->Metrics()->InitAW(500);
    EXPECT_TRUE(layer->fStates.Contains(TLayerState::lsOutlineChanged));
    EXPECT_FALSE(glyph.Layers()->fStates.Contains(TLayerState::lsOutlineChanged));

    layer->DoSelectionChange(layer);
    EXPECT_TRUE(layer->fStates.Contains(TLayerState::lsSelectionChanged));
}

TEST(GlyphLayer, IntermediateLayerReportsNoOutlineChange) {
    TThreeMasterFont f;
    TGlyphContainer glyph(&f.font, true);
    TGlyphLayerInterpolated layer(glyph.Layers(), TVarTuple{0.5});
    AddSquare(*layer.Outline(), 0);
    layer.Metrics()->InitAW(500);
    EXPECT_TRUE(layer.fStates.IsEmpty());
    EXPECT_TRUE(glyph.Layers()->fStates.IsEmpty());
    EXPECT_EQ(layer.BaseLayer()->LayerType(), TLayerType::ltInterpolated);
    EXPECT_FALSE(layer.IsMaster());
    layer.DoSelectionChange(&layer);
    EXPECT_TRUE(layer.fStates.Contains(TLayerState::lsSelectionChanged));
}

TEST(GlyphLayer, NavigationAndStates) {
    TThreeMasterFont f;
    f.bold->SetName(u"Bold");
    TGlyphContainer* glyph = f.font.AddGlyph();
    glyph->Layers()->AddMaster(f.bold);
    TGlyphLayerMaster* layer = glyph->Layers()->FindByMaster(f.bold);
    EXPECT_EQ(layer->Glyph(), glyph);
    EXPECT_EQ(layer->Font(), &f.font);
    EXPECT_EQ(layer->GlyphIndex(), 0);
    EXPECT_EQ(layer->DisplayName(), u"Bold");
    EXPECT_TRUE(layer->IsMaster());
    EXPECT_EQ(layer->Outline(), layer->fMain->Outline());
    EXPECT_EQ(layer->Metrics(), layer->fMain->Metrics());

    layer->fStates = {TLayerState::lsCustom};
    layer->DoStateChange({TLayerState::lsRemoveHinting, TLayerState::lsCustom}, {TLayerState::lsCustom});
    EXPECT_EQ(layer->fStates, TLayerStates{TLayerState::lsRemoveHinting});
    layer->MarkForUndoRedo();
    EXPECT_TRUE(layer->fStates.Contains(TLayerState::lsUndoRedo));

    TGlyphLayerMaster orphan(nullptr, f.def);
    EXPECT_EQ(orphan.Glyph(), nullptr);
    EXPECT_EQ(orphan.Font(), nullptr);
    EXPECT_EQ(orphan.GlyphIndex(), -1);
}

TEST(GlyphLayer, TheBaseLayerOfTheAbstractLayerRaises) {
    TBaseGlyphLayer layer(nullptr);
    EXPECT_THROW(layer.BaseLayer(), EAbstractError);
    EXPECT_THROW(layer.DoOutlineChange(&layer), EAbstractError);
    EXPECT_THROW(layer.IsMaster(), EAbstractError);
}

TEST(GlyphLayer, StateOrdinalsAreTheStoredBits) {
    EXPECT_EQ((TLayerStates{TLayerState::lsSelectionChanged}).ToMask(), 1u);
    EXPECT_EQ((TLayerStates{TLayerState::lsCustom}).ToMask(), 8u);
    EXPECT_EQ((TLayerStates{TLayerState::lsInterpolating}).ToMask(), 64u);
}

} // namespace
} // namespace qm
