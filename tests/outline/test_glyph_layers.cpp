// Glyph layers and the layer list of a glyph: which layer draws the glyph at a master or a location,
// the default master with ignored layers, instances at any location, and what an outline change of a
// layer reports.
#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontdata/kinds/color_tags.h"
#include "fontdata/records/var_tuples.h"
#include "geometry/contour_conversion.h"
#include "geometry/contour_optimiser.h"
#include "geometry/outline_contours.h"
#include "geometry/outline_contours_list.h"
#include "outline/composite_member.h"
#include "outline/glyph_layer.h"
#include "outline/glyph_layers.h"
#include "outline/layer_selection.h"
#include "outline/outline_base.h"
#include "outline/outline_data.h"
#include "outline/outline_element_list.h"
#include "outline/outline_elements.h"
#include "outline/outline_issues.h"
#include "outline/outline_metrics.h"
#include "rtl/exceptions.h"
#include "variation/font_masters.h"
#include "variation/glyph_layer_interpolator.h"
#include "variation/layer_instances.h"
#include "variation/variation_axes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <tuple>
#include <vector>

namespace qm {
namespace QM_UNITY_ID {
namespace {

// One axis and three masters: the default at 0, two more at -1 and 1.
struct TThreeMasterFont {
    // The font owns its masters, and the pointers below are borrowed from it. They are valid as
    // long as this struct lives.
    TFontContainer font;
    TFontMaster* def = nullptr;
    TFontMaster* light = nullptr;
    TFontMaster* bold = nullptr;

    // The axis must exist before the masters, since each tuple value refers to an axis by
    // position. The masters are created in the order default, light, bold, and ForceIntersections
    // adds missing layers in that order.
    TThreeMasterFont() {
        font.VariationAxes()->AddVariationAxis()->InitByTag(Tag("wght"));
        font.VariationAxes()->RebuildIds();
        def = font.FontMasters()->AddDefault();
        light = font.FontMasters()->AddMasterEx(TVarTuple{-1.0}, false);
        bold = font.FontMasters()->AddMasterEx(TVarTuple{1.0}, false);
    }
};

// The square has four on-curve points and a side of 100. Squares at different x have the same
// point structure, so they interpolate point by point, and the x of the first point tells where
// the result lies.
void AddSquare(TOutlineBase& outline, double x) {
    auto contour = std::make_unique<TContour>(TBezierCurve::bcQuadraticTTF);
    contour->AddNewPointDouble(x, 0, true);
    contour->AddNewPointDouble(x, 100, true);
    contour->AddNewPointDouble(x + 100, 100, true);
    contour->AddNewPointDouble(x + 100, 0, true);
    outline.Elements().AddPath(std::move(contour));
}

// A closed cubic contour of four curves (on, off, off, on, ...), a rounded box of half-width aSize
// around (aX, 0), with an S-shaped first curve so that the conversion to quadratic curves splits it at
// its inflection. aExtraLine adds an on-curve point on the last side: another point count.
std::unique_ptr<TContour> RoundedCubicBox(double aX, double aSize, bool aExtraLine = false) {
    // Each of the four curves contributes one on-curve point and two handles, 12 points in all;
    // the last two handles lead back to the first point. With the extra point there are 13. For
    // aSize 100 the first curve runs from (-100, 0) over (-100, 90) and (-20, 30) to (0, 100).
    auto contour = std::make_unique<TContour>(TBezierCurve::bcCubicCFF);
    const double s = aSize;
    auto on = [&](double x, double y) { contour->AddNewPointDouble(aX + x, y, true); };
    auto off = [&](double x, double y) { contour->AddNewPointDouble(aX + x, y, false); };
    on(-s, 0);
    off(-s, s * 0.9);
    off(-s * 0.2, s * 0.3);
    on(0, s);
    off(s * 0.55, s);
    off(s, s * 0.55);
    on(s, 0);
    off(s, -s * 0.55);
    off(s * 0.55, -s);
    on(0, -s);
    if (aExtraLine) {
        on(-s * 0.5, -s);
    }
    off(-s * 0.55, -s);
    off(-s, -s * 0.55);
    return contour;
}

// The points of a contour as (x, y, on-curve), for exact comparisons.
std::vector<std::tuple<double, double, bool>> ContourPoints(const TContour& aContour) {
    std::vector<std::tuple<double, double, bool>> points;
    for (int32_t k = 0; k < aContour.Count(); ++k) {
        const TTrueTypePoint& p = *aContour.Items(k);
        points.emplace_back(p.Coordinate.X, p.Coordinate.Y, p.OnCurve);
    }
    return points;
}

// The coordinates are left out, so contours of different size can be compared for equal structure.
std::vector<bool> OnCurvePattern(const TContour& aContour) {
    std::vector<bool> pattern;
    for (int32_t k = 0; k < aContour.Count(); ++k) {
        pattern.push_back(aContour.Items(k)->OnCurve);
    }
    return pattern;
}

// The first element must exist and be a path; neither is checked here.
TContour& FirstContour(TGlyphLayerMaster* aLayer) {
    return aLayer->Outline()->Elements()[0]->AsPath()->Contour();
}

// It takes the common layer type, so it reads interpolated layers as well as master layers. The
// outline needs at least one contour.
double FirstPointX(TGlyphLayerNew* aLayer) {
    return aLayer->Outline()->Elements().OutlineContours().Items(0)->Items(0)->Coordinate.X;
}

// The list prefers the layer of the default master wherever it stands, and otherwise takes the
// first layer that is not ignored. In the fourth case light at 0 and the default at 1 are both
// ignored, so bold at position 2 is the answer. When no layer qualifies, layer and outline are
// both null, and a caller has to expect that.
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
        // A glyph built this way starts without layers, unlike one made by the font's AddGlyph, so
        // each case controls the list completely.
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
    // A second call for the same master makes a second layer. A caller that wants one layer per
    // master has to look with FindByMaster first or use ForceMaster, which returns a layer already
    // there.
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

// There are two kinds of lookup. FindByLayer falls back on comparing locations, so an interpolated
// layer at 1.0 finds the layer of bold, while one at 0.5 matches no master. IndexByLayer compares
// the object itself and gives -1 for the same location in another object.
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

// An instance either borrows the glyph's own layer or owns a freshly interpolated one, and
// OwnsLayer tells which is freed with it. The glyph has a layer for the default master alone, so
// asking for bold has to take the second way.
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
        // The interpolated layer lies at the location that was asked for, here that of bold,
        // although the outline comes from the default layer.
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
    // With nothing to interpolate from, the caller still gets a layer it can read instead of null.
    // That layer belongs to the instance and is not added to the glyph, so the count stays at
    // zero.
    std::unique_ptr<TLayerInstance> instance = glyph.Layers()->InstanceNeededEx(f.light);
    ASSERT_NE(instance->Layer(), nullptr);
    EXPECT_TRUE(instance->OwnsLayer());
    EXPECT_EQ(instance->Layer()->Outline()->Elements().Count(), 0);
    EXPECT_EQ(glyph.Layers()->Count(), 0);
}

// Every layer is measured against the default master, which stands in the middle of the list here
// so that differences both before and after it are noticed. In the table, -1 means that no layer
// is made, while 0 makes a layer without contours; the second is a mismatch and the first is not.
TEST(GlyphLayers, CompatibleLayersAndTheIssuesFollowTheLayersAgainstTheDefaultMaster) {
    TThreeMasterFont f;
    struct Case {
        const char* Name;
        std::vector<int> Contours; // per layer in list order (light, default, bold): number of squares
        bool Compatible;
        bool Issues;
    };
    const Case cases[] = {
        {"all alike", {1, 1, 1}, true, false},
        {"the first layer differs", {2, 1, 1}, false, true},
        {"the last layer differs", {1, 1, 0}, false, true},
        {"the default alone", {-1, 1, -1}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TGlyphContainer glyph(&f.font, true);
        TGlyphLayers& layers = *glyph.Layers();
        TFontMaster* masters[] = {f.light, f.def, f.bold};
        for (size_t i = 0; i < c.Contours.size(); ++i) {
            if (c.Contours[i] < 0) {
                continue;
            }
            TGlyphLayerMaster* layer = layers.AddMaster(masters[i]);
            for (int k = 0; k < c.Contours[i]; ++k) {
                // A step of 200 keeps squares of width 100 apart, so a layer with two of them has
                // two contours that do not touch.
                AddSquare(*layer->Outline(), 200.0 * k);
            }
        }
        EXPECT_EQ(layers.CompatibleLayers(), c.Compatible);
        EXPECT_FALSE(layers.fCalcCompatibleLayers);
        EXPECT_EQ(layers.InterpolationIssues().Contains(TLayerCompatibilityIssue::lciOutlines), c.Issues);
        EXPECT_EQ(layers.AllowMakeCompatible(), c.Issues);
        // The cached value holds until the compatibility is invalidated.
        layers.fCompatibleLayers = !c.Compatible;
        EXPECT_EQ(layers.CompatibleLayers(), !c.Compatible);
        layers.InvalidateCompatibility();
        EXPECT_EQ(layers.CompatibleLayers(), c.Compatible);
    }
}

TEST(GlyphLayers, AFreshListAnswersItsCachedValuesUntilALayerIsAdded) {
    TThreeMasterFont f;
    TGlyphLayers layers(nullptr);
    // A new list has not been asked to calculate anything, so the initial false is returned as it
    // is. It does not mean that the layers differ: AddMaster raises the flags, and the next read
    // gives true for the single layer.
    EXPECT_FALSE(layers.CompatibleLayers());
    EXPECT_TRUE(layers.InterpolationIssues().IsEmpty());
    EXPECT_FALSE(layers.AllowMakeCompatible());
    layers.AddMaster(f.def);
    EXPECT_TRUE(layers.CompatibleLayers());
    EXPECT_FALSE(layers.AllowMakeCompatible()); // a single layer
}

// The issues are calculated for the whole list at once. The test reads one layer through its
// method and then looks at the fields of the others directly, because calling their methods could
// start the calculation that is to be shown as done already.
TEST(GlyphLayers, ReadingOneLayersIssuesRefreshesEveryLayer) {
    TThreeMasterFont f;
    TGlyphContainer glyph(&f.font, true);
    TGlyphLayers& layers = *glyph.Layers();
    TGlyphLayerMaster* light = layers.AddMaster(f.light);
    TGlyphLayerMaster* def = layers.AddMaster(f.def);
    TGlyphLayerMaster* bold = layers.AddMaster(f.bold);
    for (TGlyphLayerMaster* layer : {light, def, bold}) {
        AddSquare(*layer->Outline(), 0);
    }
    AddSquare(*light->Outline(), 300); // two contours against one
    EXPECT_TRUE(bold->CompatibilityIssues().IsEmpty());
    // Reading the last layer's issues computed the first layer's too.
    EXPECT_TRUE(light->fCompatibilityIssues.Contains(TLayerCompatibilityIssue::lciOutlines));
    EXPECT_FALSE(light->CompatibleOutlines());
    EXPECT_FALSE(layers.CompatibleLayers());

    // Emptying the outline raises the list's flag through the change notification. The next read,
    // through another layer, then finds bold with no contour against one. The default layer is the
    // reference and has no issues of its own.
    bold->Outline()->Elements().Clear();
    EXPECT_TRUE(layers.fCalcInterpolationIssues);
    EXPECT_TRUE(light->CompatibilityIssues().Contains(TLayerCompatibilityIssue::lciOutlines));
    EXPECT_TRUE(bold->fCompatibilityIssues.Contains(TLayerCompatibilityIssue::lciOutlines));
    EXPECT_TRUE(def->fCompatibilityIssues.IsEmpty());
}

// HasTags needs one tagged layer, but SameTagColor needs the same colour on each layer, so an
// untagged layer breaks it: red, none, red has tags without a common colour.
TEST(GlyphLayers, TagsOfTheLayers) {
    TThreeMasterFont f;
    constexpr TAlphaColor red = 0xFFFF0000;
    constexpr TAlphaColor blue = 0xFF0000FF;
    struct Case {
        const char* Name;
        std::vector<TAlphaColor> Tags; // per layer, 0 for none
        bool HasTags;
        bool Same;
    };
    const Case cases[] = {
        {"no layers", {}, false, false},
        {"one of three untagged", {red, 0, red}, true, false},
        {"all one colour", {red, red, red}, true, true},
        {"two colours", {red, blue}, true, false},
        {"none tagged", {0, 0}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TGlyphContainer glyph(&f.font, true);
        TGlyphLayers& layers = *glyph.Layers();
        TFontMaster* masters[] = {f.light, f.def, f.bold};
        for (size_t i = 0; i < c.Tags.size(); ++i) {
            TGlyphLayerMaster* layer = layers.AddMaster(masters[i]);
            if (c.Tags[i] != 0) {
                layer->TagObject()->SetTagColor(c.Tags[i]);
            }
        }
        EXPECT_EQ(layers.HasTags(), c.HasTags);
        // The result is written when there is a common colour. In the other cases the variable
        // must keep the 0 it started with.
        TAlphaColor color = 0;
        EXPECT_EQ(layers.SameTagColor(color), c.Same);
        EXPECT_EQ(color, c.Same ? red : 0);
        layers.ClearTags();
        EXPECT_FALSE(layers.HasTags());
    }
}

// The query has a side effect: each layer whose member changed is marked as changed itself. A loop
// that stopped at the first true would leave the layer of bold unmarked, and that is what the loop
// at the end looks for.
TEST(GlyphLayers, MemberChangesAreAskedOfEveryLayerSoThatEachOutlineIsMarkedChanged) {
    TThreeMasterFont f;
    TGlyphContainer* member = f.font.AddGlyph();
    TGlyphContainer* composite = f.font.AddGlyph();
    TGlyphLayers& layers = *composite->Layers();
    // The font's AddGlyph makes a default layer. It is removed, so that the two layers added
    // below, each with the member, are the entire list.
    layers.Clear();
    for (TFontMaster* master : {f.def, f.bold}) {
        layers.AddMaster(master)->Outline()->AddGlyphMember(member);
    }
    // Adding the layers and members has set change states. Without this reset the first query
    // would be true before the member changed.
    layers.ResetStates();
    member->ResetStates();
    EXPECT_FALSE(layers.HasMemberChanges());

    // The member glyph's outline changed in this update.
    member->ResetStates();
    member->DoStateChange({TGlyphContainerState::gsOutlineChanged}, {});
    EXPECT_TRUE(layers.HasMemberChanges());
    for (TGlyphLayerMaster* layer : layers) {
        EXPECT_TRUE(layer->fStates.Contains(TLayerState::lsOutlineChanged)) << layers.IndexOf(layer);
    }
}

// The list here is separate from the glyph's own, so it can outlive the glyph. The test has no
// value to compare; it passes when the destructors run without touching freed memory.
TEST(GlyphLayers, FreeingTheListCallsIntoNothingItDoesNotOwn) {
    // The collector frees lists on its own thread after their glyph and font may be gone: the list's
    // destructor, its interpolator's and its layers' must not reach the glyph, the font or the masters
    // (the sanitizer runs see any such call).
    auto f = std::make_unique<TThreeMasterFont>();
    auto glyph = std::make_unique<TGlyphContainer>(&f->font, true);
    auto layers = std::make_unique<TGlyphLayers>(glyph.get());
    AddSquare(*layers->AddMaster(f->def)->Outline(), 0);
    AddSquare(*layers->AddMaster(f->bold)->Outline(), 100);
    // A tag and an interpolator are created first, so that the destructors have objects to free
    // that were made from the font and its masters.
    layers->Items(1)->TagObject()->SetTagColor(0xFFFF0000);
    ASSERT_NE(layers->GetInterpolator(), nullptr);
    // The order is the point of the test: first the glyph, then the font with its masters, and the
    // list last.
    glyph.reset();
    f.reset();
    layers.reset();
    SUCCEED();
}

// The combined states are the union over the layers. An outline change among them also raises the
// list's compatibility flag, while a query without changes leaves the flag alone.
TEST(GlyphLayers, CombinedStatesInvalidateTheCompatibilityAndResetClearsThemAll) {
    TThreeMasterFont f;
    TGlyphContainer glyph(&f.font, true);
    TGlyphLayers& layers = *glyph.Layers();
    TGlyphLayerMaster* def = layers.AddMaster(f.def);
    TGlyphLayerMaster* bold = layers.AddMaster(f.bold);
    layers.ResetStates();
    layers.CompatibleLayers();
    EXPECT_EQ(layers.CalcCombinedStates(), TLayerStates{});
    EXPECT_FALSE(layers.fCalcCompatibleLayers);

    // The states are written straight into the fields, which skips the notifications. The flag can
    // then have been raised by CalcCombinedStates alone.
    def->fStates = {TLayerState::lsSelectionChanged};
    bold->fStates = {TLayerState::lsOutlineChanged};
    EXPECT_EQ(layers.CalcCombinedStates(),
              (TLayerStates{TLayerState::lsSelectionChanged, TLayerState::lsOutlineChanged}));
    EXPECT_TRUE(layers.fCalcCompatibleLayers);
    // No layer has a component here. The outline state of bold is enough for the query to answer
    // true.
    EXPECT_TRUE(layers.HasMemberChanges());

    layers.ResetStates();
    EXPECT_TRUE(layers.fStates.IsEmpty());
    EXPECT_TRUE(def->fStates.IsEmpty());
    EXPECT_TRUE(bold->fStates.IsEmpty());
    EXPECT_FALSE(layers.HasMemberChanges());
}

TEST(GlyphLayers, InstancesAndNewLayersAreInterpolatedFromTheLayers) {
    TThreeMasterFont f;
    TFontMaster* mid = f.font.FontMasters()->AddMasterEx(TVarTuple{0.5}, false);
    TGlyphContainer glyph(&f.font, true);
    TGlyphLayers& layers = *glyph.Layers();
    AddSquare(*layers.AddMaster(f.def)->Outline(), 0);
    AddSquare(*layers.AddMaster(f.bold)->Outline(), 100);

    TLayerInterpolated quarter(TVarTuple{0.25});
    std::unique_ptr<TLayerInstance> instance = layers.InstanceNeededEx(&quarter);
    ASSERT_TRUE(instance->OwnsLayer());
    EXPECT_NEAR(FirstPointX(instance->Layer()), 25, 1e-9);
    EXPECT_TRUE(layers.HasInterpolator());

    // Appended after the present layers, interpolated from them.
    TGlyphLayerMaster* layer = layers.ForceMaster(mid, true);
    EXPECT_EQ(layers.Items(2), layer);
    EXPECT_NEAR(FirstPointX(layer), 50, 1e-9);
    // The interpolating state is held during the generation and must be gone once the layer is
    // finished.
    EXPECT_FALSE(layer->fStates.Contains(TLayerState::lsInterpolating));
    // The second call finds the layer it made before, so ForceMaster can be repeated without
    // creating duplicates.
    EXPECT_EQ(layers.ForceMaster(mid, true), layer);
    EXPECT_EQ(layers.Count(), 3);
}

TEST(GlyphLayers, ForceMasterOnAnEmptyListOrWithoutInterpolationMakesAnEmptyLayer) {
    TThreeMasterFont f;
    TGlyphContainer glyph(&f.font, true);
    TGlyphLayers& layers = *glyph.Layers();
    // Interpolation is requested, but the list is empty, so there is no source and the new layer
    // stays empty.
    TGlyphLayerMaster* bold = layers.ForceMaster(f.bold, true);
    EXPECT_EQ(bold->Outline()->Elements().Count(), 0);
    // Bold gets a contour before the next call. The default layer is then empty because of the
    // false argument and not for want of a source.
    AddSquare(*bold->Outline(), 0);
    TGlyphLayerMaster* def = layers.ForceMaster(f.def, false);
    EXPECT_EQ(def->Outline()->Elements().Count(), 0);
    EXPECT_FALSE(layers.HasInterpolator());
    // A list without a glyph has no font to interpolate in.
    TGlyphLayers orphan(nullptr);
    AddSquare(*orphan.AddMaster(f.def)->Outline(), 0);
    EXPECT_EQ(orphan.GetInterpolator(), nullptr);
    EXPECT_EQ(orphan.ForceMaster(f.bold, true)->Outline()->Elements().Count(), 0);
}

// Layers already present keep their places, so bold remains first even though it is the last
// master of the font. The missing ones follow as default, then light.
TEST(GlyphLayers, ForceIntersectionsAddsTheMissingMastersInTheFontsOrderAfterThePresentLayers) {
    TThreeMasterFont f;
    TGlyphContainer glyph(&f.font, true);
    TGlyphLayers& layers = *glyph.Layers();
    AddSquare(*layers.AddMaster(f.bold)->Outline(), 100);
    layers.ForceIntersections();
    ASSERT_EQ(layers.Count(), 3);
    EXPECT_EQ(layers.Items(0)->fMaster, f.bold);
    EXPECT_EQ(layers.Items(1)->fMaster, f.def);
    EXPECT_EQ(layers.Items(2)->fMaster, f.light);
    // Drawn by interpolation from the one layer there was.
    EXPECT_NEAR(FirstPointX(layers.Items(1)), 100, 1e-9);
    layers.fStates = {};
    // The second call finds nothing to add, yet it still marks the list as changed.
    layers.ForceIntersections();
    EXPECT_EQ(layers.Count(), 3);
    EXPECT_TRUE(layers.fStates.Contains(TLayerState::lsOutlineChanged));
}

// The layer being regenerated must not count among its own sources. Its square lies at -500, far
// from the result: default and bold alone give 50, and any share of the old outline would show
// clearly.
TEST(GlyphLayers, ReinterpolateRegeneratesAMasterFromTheOthers) {
    TThreeMasterFont f;
    TFontMaster* mid = f.font.FontMasters()->AddMasterEx(TVarTuple{0.5}, false);
    TGlyphContainer glyph(&f.font, true);
    TGlyphLayers& layers = *glyph.Layers();
    AddSquare(*layers.AddMaster(f.def)->Outline(), 0);
    TGlyphLayerMaster* layer = layers.AddMaster(mid);
    AddSquare(*layer->Outline(), -500);
    AddSquare(*layers.AddMaster(f.bold)->Outline(), 100);
    // This builds an interpolator that includes the square at -500. If Reinterpolate kept it
    // afterwards, later instances would still be drawn from the old outline.
    layers.GetInterpolator();

    // The existing layer object is filled again and not replaced, so pointers to it stay valid.
    EXPECT_EQ(layers.Reinterpolate(mid), layer);
    EXPECT_NEAR(FirstPointX(layer), 50, 1e-9);
    EXPECT_FALSE(layer->fIgnore);
    EXPECT_FALSE(layers.HasInterpolator()); // the next user builds it with the regenerated layer

    // Without a layer: a new one, interpolated and appended.
    layers.DeleteMaster(mid);
    TGlyphLayerMaster* again = layers.Reinterpolate(mid);
    EXPECT_EQ(layers.Items(2), again);
    EXPECT_NEAR(FirstPointX(again), 50, 1e-9);
}

// While it regenerates a layer, the method sets the ignore mark and the interpolating state on it.
// Both must be taken off on the way out of an exception too, or the layer would be passed over
// from then on, for instance by DefaultMaster.
TEST(GlyphLayers, ReinterpolateTakesTheIgnoreMarkOffWhenTheInterpolationRaises) {
    TThreeMasterFont f;
    TGlyphContainer glyph(&f.font, true);
    TGlyphLayers& layers = *glyph.Layers();
    AddSquare(*layers.AddMaster(f.def)->Outline(), 0);
    AddSquare(*layers.AddMaster(f.bold)->Outline(), 100);
    TGlyphLayerMaster* layer = layers.AddMaster(f.light);
    AddSquare(*layer->Outline(), 0);
    // A location without a value for the font's axis: interpolating there reads past its end.
    f.light->Tuple()->Clear();
    EXPECT_THROW(layers.Reinterpolate(f.light), EArgumentOutOfRangeException);
    EXPECT_FALSE(layer->fIgnore);
    EXPECT_FALSE(layer->fStates.Contains(TLayerState::lsInterpolating));
    EXPECT_EQ(layers.DefaultMaster(), layers.Items(0));
}

// Deleting a layer changes the sources of the interpolator and the answer about compatibility, so
// both must be dropped. DeleteVarLayers leaves the default layer, one in all; DeleteMaster takes
// bold and leaves light and default.
TEST(GlyphLayers, DeletingLayersDropsTheInterpolatorAndTheCompatibilityValues) {
    TThreeMasterFont f;
    struct Case {
        const char* Name;
        bool DeleteVarLayers; // else DeleteMaster(bold)
        int Remaining;
    };
    const Case cases[] = {{"DeleteVarLayers", true, 1}, {"DeleteMaster", false, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TGlyphContainer glyph(&f.font, true);
        TGlyphLayers& layers = *glyph.Layers();
        AddSquare(*layers.AddMaster(f.light)->Outline(), -100);
        AddSquare(*layers.AddMaster(f.def)->Outline(), 0);
        layers.AddMaster(f.bold); // incompatible: no contour
        // These reads fill the caches with the values for the empty bold layer. The checks after
        // the deletion would fail if one of them survived, because the remaining squares are
        // alike.
        ASSERT_FALSE(layers.CompatibleLayers());
        layers.InterpolationIssues();
        ASSERT_NE(layers.GetInterpolator(), nullptr);

        if (c.DeleteVarLayers) {
            layers.DeleteVarLayers();
        } else {
            layers.DeleteMaster(f.bold);
        }
        EXPECT_EQ(layers.Count(), c.Remaining);
        EXPECT_EQ(layers.FindByMaster(f.bold), nullptr);
        EXPECT_FALSE(layers.HasInterpolator());
        EXPECT_TRUE(layers.fCalcInterpolationIssues);
        EXPECT_TRUE(layers.CompatibleLayers());
        EXPECT_TRUE(layers.InterpolationIssues().IsEmpty());
    }
}

// The component is put in the second layer, so a query that looked at the default layer alone
// would give the wrong answer.
TEST(GlyphLayers, QueriesOverAllLayers) {
    TThreeMasterFont f;
    TGlyphContainer* member = f.font.AddGlyph();
    TGlyphContainer* glyph = f.font.AddGlyph();
    TGlyphLayers& layers = *glyph->Layers();
    layers.Clear();
    AddSquare(*layers.AddMaster(f.def)->Outline(), 0);
    TGlyphLayerMaster* bold = layers.AddMaster(f.bold);
    EXPECT_FALSE(layers.UsesGlyph(member->GlyphIndex()));
    bold->Outline()->AddGlyphMember(member);
    EXPECT_TRUE(layers.UsesGlyph(member->GlyphIndex()));
    EXPECT_FALSE(layers.ContainsScaledComponent());
    bold->Outline()->Elements().OutlineComponents().Items(0)->xScale = 2;
    EXPECT_TRUE(layers.ContainsScaledComponent());

    // The list is an output that the method empties before it fills it. Light is put in beforehand
    // both times, to show that old entries do not survive. With false a member counts when its
    // glyph is pending deletion; with true this one counts without that.
    TList<TFontMaster*> masters;
    masters.Add(f.light);
    EXPECT_FALSE(layers.NeedsSimplification(masters, false)); // no member is pending deletion
    EXPECT_EQ(masters.Count(), 0);                            // emptied first
    masters.Add(f.light);
    EXPECT_TRUE(layers.NeedsSimplification(masters, true));
    EXPECT_FALSE(masters.Contains(f.light));
    EXPECT_TRUE(masters.Contains(f.def)); // the member glyph's master
}

// Compatible layers are converted together, so that they still have one structure afterwards.
// Converted singly at the same tolerance, the box of half-width 300 could need more quadratic
// pieces than the one of 100, and the two could no longer be interpolated.
TEST(GlyphLayers, ForceCompatibleCurvesGivesCompatibleLayersOneQuadraticStructure) {
    TThreeMasterFont f;
    TGlyphContainer glyph(&f.font, true);
    TGlyphLayers& layers = *glyph.Layers();
    TGlyphLayerMaster* def = layers.AddMaster(f.def);
    TGlyphLayerMaster* bold = layers.AddMaster(f.bold);
    TGlyphLayerMaster* light = layers.AddMaster(f.light);
    def->Outline()->Elements().AddPath(RoundedCubicBox(0, 100));
    bold->Outline()->Elements().AddPath(RoundedCubicBox(0, 300));
    // The extra point makes 13 points against 12, so this layer cannot join the common conversion.
    light->Outline()->Elements().AddPath(RoundedCubicBox(0, 50, true)); // incompatible: converted alone
    // The copy must be taken before the call, because the conversion changes the contours in
    // place. It is then converted with the same tolerance of 1 and optimised, and the comparison
    // below is exact, without a margin.
    auto expectedAlone = std::make_unique<TContour>(TBezierCurve::bcCubicCFF);
    expectedAlone->Assign(FirstContour(light));
    SetBezierCurve(*expectedAlone, TBezierCurve::bcQuadraticTTF, 1);
    OptimizeContour(*expectedAlone, 0.5, true);
    ASSERT_FALSE(layers.CompatibleLayers());
    // An interpolator is built so that its removal can be seen; it would hold points of the cubic
    // structure.
    layers.GetInterpolator();

    layers.ForceCompatibleCurves(TBezierCurve::bcQuadraticTTF, 1);
    for (TGlyphLayerMaster* layer : layers) {
        EXPECT_EQ(FirstContour(layer).BezierCurve(), TBezierCurve::bcQuadraticTTF);
    }
    EXPECT_EQ(FirstContour(def).Count(), FirstContour(bold).Count());
    EXPECT_EQ(OnCurvePattern(FirstContour(def)), OnCurvePattern(FirstContour(bold)));
    EXPECT_GT(FirstContour(def).Count(), 13); // more pieces than curves
    EXPECT_EQ(ContourPoints(FirstContour(light)), ContourPoints(*expectedAlone));
    EXPECT_FALSE(layers.HasInterpolator());
    EXPECT_TRUE(layers.fStates.Contains(TLayerState::lsOutlineChanged));
    EXPECT_FALSE(layers.fCalcInterpolationIssues); // recomputed at once after the lone conversions
}

TEST(GlyphLayers, ForceCompatibleCurvesToCubicReportsTheChangedOutlines) {
    TThreeMasterFont f;
    TGlyphContainer glyph(&f.font, true);
    TGlyphLayers& layers = *glyph.Layers();
    TGlyphLayerMaster* def = layers.AddMaster(f.def);
    TGlyphLayerMaster* bold = layers.AddMaster(f.bold);
    for (TGlyphLayerMaster* layer : {def, bold}) {
        layer->Outline()->Elements().AddPath(RoundedCubicBox(0, layer == def ? 100 : 200));
        // Each contour is converted on its own here, which does not promise equal structures. The
        // assertion below makes sure that these two sizes gave compatible layers before the test
        // goes on.
        SetBezierCurve(FirstContour(layer), TBezierCurve::bcQuadraticTTF, 1);
    }
    ASSERT_TRUE(layers.CompatibleLayers());
    layers.GetInterpolator();
    // The flag is down at this point, so finding it raised after the call can be put down to the
    // conversion.
    layers.fCalcCompatibleLayers = false;
    def->Outline()->BoundingBox();

    layers.ForceCompatibleCurves(TBezierCurve::bcCubicCFF, 1);
    EXPECT_EQ(FirstContour(def).BezierCurve(), TBezierCurve::bcCubicCFF);
    EXPECT_EQ(OnCurvePattern(FirstContour(def)), OnCurvePattern(FirstContour(bold)));
    // The point structure changed: the interpolator and the cached compatibility are outdated.
    EXPECT_FALSE(layers.HasInterpolator());
    EXPECT_TRUE(layers.fCalcCompatibleLayers);
    EXPECT_TRUE(layers.CompatibleLayers());
}

TEST(GlyphLayers, ForceCompatibleCurvesRaisesOnABadToleranceBeforeAnythingChanges) {
    TThreeMasterFont f;
    TGlyphContainer glyph(&f.font, true);
    TGlyphLayerMaster* def = glyph.Layers()->AddMaster(f.def);
    def->Outline()->Elements().AddPath(RoundedCubicBox(0, 100));
    // NaN is listed because each ordered comparison with it is false. A check written as tolerance
    // <= 0 would catch the first two values and let NaN through.
    for (double tolerance : {0.0, -1.0, std::nan("")}) {
        EXPECT_THROW(glyph.Layers()->ForceCompatibleCurves(TBezierCurve::bcQuadraticTTF, tolerance),
                     EArgumentException);
        EXPECT_EQ(FirstContour(def).BezierCurve(), TBezierCurve::bcCubicCFF);
        // Twelve points in a cubic contour are what RoundedCubicBox made, so the error came before
        // the first conversion.
        EXPECT_EQ(FirstContour(def).Count(), 12);
    }
}

// Layers that agree in point count and on-curve pattern are converted together, here default and
// bold. The third layer differs in one of the two and is converted alone, without spoiling the
// others.
TEST(GlyphLayers, KeepCompatibleCurvesConvertsALayerOfAnotherStructureOnItsOwn) {
    TThreeMasterFont f;
    struct Case {
        const char* Name;
        bool ExtraPoint;    // another point count
        bool SwapPointKind; // the same count, another on-curve pattern
    };
    const Case cases[] = {{"point count", true, false}, {"on-curve pattern", false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TGlyphContainer glyph(&f.font, true);
        TGlyphLayers& layers = *glyph.Layers();
        TGlyphLayerMaster* def = layers.AddMaster(f.def);
        TGlyphLayerMaster* bold = layers.AddMaster(f.bold);
        TGlyphLayerMaster* odd = layers.AddMaster(f.light);
        for (TGlyphLayerMaster* layer : {def, bold, odd}) {
            AddSquare(*layer->Outline(), -400); // element 0 stays as it is
        }
        def->Outline()->Elements().AddPath(RoundedCubicBox(0, 100));
        bold->Outline()->Elements().AddPath(RoundedCubicBox(0, 300));
        // With the extra point the contour has 13 points, and default and bold have 12.
        auto oddContour = RoundedCubicBox(0, 50, c.ExtraPoint);
        if (c.SwapPointKind) {
            // The first curve's handles become line points, a line becomes a curve: 13 points still.
            oddContour->Items(1)->OnCurve = true;
            oddContour->Items(2)->OnCurve = true;
        }
        odd->Outline()->Elements().AddPath(std::move(oddContour));
        TContour& oddCubic = odd->Outline()->Elements()[1]->AsPath()->Contour();
        auto expectedAlone = std::make_unique<TContour>(TBezierCurve::bcCubicCFF);
        expectedAlone->Assign(oddCubic);
        // KeepCompatibleCurves takes no tolerance. The expected contour is built with 0.5, so the
        // equality below pins down the value the method uses itself.
        SetBezierCurve(*expectedAlone, TBezierCurve::bcQuadraticTTF, 0.5);
        OptimizeContour(*expectedAlone, 0.5, true);

        TElementSelection selection;
        selection.AddSelection(1);
        // Index 7 does not exist in outlines of two elements and has to be passed over without an
        // error.
        selection.AddSelection(7); // no such element: nothing
        layers.KeepCompatibleCurves(selection, TBezierCurve::bcQuadraticTTF);

        auto contourAt = [](TGlyphLayerMaster* aLayer, int aIndex) -> TContour& {
            return aLayer->Outline()->Elements()[aIndex]->AsPath()->Contour();
        };
        EXPECT_EQ(contourAt(def, 1).BezierCurve(), TBezierCurve::bcQuadraticTTF);
        EXPECT_EQ(contourAt(def, 1).Count(), contourAt(bold, 1).Count());
        EXPECT_EQ(OnCurvePattern(contourAt(def, 1)), OnCurvePattern(contourAt(bold, 1)));
        EXPECT_EQ(ContourPoints(contourAt(odd, 1)), ContourPoints(*expectedAlone));
        // Element 0 is not in the selection, so its four points must be left as they were.
        EXPECT_EQ(contourAt(def, 0).Count(), 4);
    }
}

// An outline change of a master layer travels upwards: it makes the layer's calculated issues
// invalid, marks the layer, marks the list and outdates the list's compatibility. The states are
// cleared after the first square, so that the second one causes all that is checked.
TEST(GlyphLayer, MasterOutlineChangeInvalidatesTheIssuesAndTellsTheList) {
    TThreeMasterFont f;
    TGlyphContainer glyph(&f.font, true);
    TGlyphLayerMaster* layer = glyph.Layers()->AddMaster(f.def);
    AddSquare(*layer->Outline(), 0);
    glyph.Layers()->fStates = {};
    glyph.Layers()->fCalcCompatibleLayers = false;
    layer->fStates = {};

    // The issues are calculated on demand. Without this read there would be no calculated fields
    // whose loss could be observed.
    layer->Issues()->IntersectingElements();
    ASSERT_TRUE(layer->Issues()->FieldsCalculated());

    AddSquare(*layer->Outline(), 300);
    EXPECT_FALSE(layer->Issues()->FieldsCalculated());
    EXPECT_TRUE(layer->fStates.Contains(TLayerState::lsOutlineChanged));
    EXPECT_TRUE(glyph.Layers()->fStates.Contains(TLayerState::lsOutlineChanged));
    EXPECT_TRUE(glyph.Layers()->fCalcCompatibleLayers);
}

// A new advance sets the outline state on the layer but does not reach the list. The list learns
// of it when it combines the states of its layers, as CalcCombinedStates does.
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

// An intermediate layer is a temporary drawing of some location. If its outline or metrics
// reported changes, merely showing an instance would mark the glyph as edited. A selection change
// is still recorded, on the layer itself.
TEST(GlyphLayer, IntermediateLayerReportsNoOutlineChange) {
    TThreeMasterFont f;
    TGlyphContainer glyph(&f.font, true);
    // The layer knows the list but is not in it: it lives on the stack and is freed at the end of
    // the test.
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
    // The glyph is the first one of the font, which gives index 0. The orphan below has no glyph
    // and answers -1, so callers must not use the result as an index unchecked.
    EXPECT_EQ(layer->GlyphIndex(), 0);
    EXPECT_EQ(layer->DisplayName(), u"Bold");
    EXPECT_TRUE(layer->IsMaster());
    EXPECT_EQ(layer->Outline(), layer->fMain->Outline());
    EXPECT_EQ(layer->Metrics(), layer->fMain->Metrics());

    layer->fStates = {TLayerState::lsCustom};
    // The first set is added and the second removed, and removal wins for a state named in both:
    // starting from lsCustom, the result is lsRemoveHinting alone.
    layer->DoStateChange({TLayerState::lsRemoveHinting, TLayerState::lsCustom}, {TLayerState::lsCustom});
    EXPECT_EQ(layer->fStates, TLayerStates{TLayerState::lsRemoveHinting});
    layer->MarkForUndoRedo();
    EXPECT_TRUE(layer->fStates.Contains(TLayerState::lsUndoRedo));

    TGlyphLayerMaster orphan(nullptr, f.def);
    EXPECT_EQ(orphan.Glyph(), nullptr);
    EXPECT_EQ(orphan.Font(), nullptr);
    EXPECT_EQ(orphan.GlyphIndex(), -1);
}

// The base class can be constructed, so a derived class that forgets one of these methods still
// compiles and fails with EAbstractError at the first call.
TEST(GlyphLayer, TheBaseLayerOfTheAbstractLayerRaises) {
    TBaseGlyphLayer layer(nullptr);
    EXPECT_THROW(layer.BaseLayer(), EAbstractError);
    EXPECT_THROW(layer.DoOutlineChange(&layer), EAbstractError);
    EXPECT_THROW(layer.IsMaster(), EAbstractError);
}

// The masks 1, 8 and 64 are bits 0, 3 and 6. Inserting or reordering states would shift these bits
// and change the meaning of masks already stored.
TEST(GlyphLayer, StateOrdinalsAreTheStoredBits) {
    EXPECT_EQ((TLayerStates{TLayerState::lsSelectionChanged}).ToMask(), 1u);
    EXPECT_EQ((TLayerStates{TLayerState::lsCustom}).ToMask(), 8u);
    EXPECT_EQ((TLayerStates{TLayerState::lsInterpolating}).ToMask(), 64u);
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
