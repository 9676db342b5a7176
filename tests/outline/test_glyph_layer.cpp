// Glyph layers: which selection is in force, what an outline, mask or selection change invalidates,
// the mask operations, copies, the hinting marks over components, the selection modes, the command
// flags of the selection in force and the member queries of outlines.
#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontdata/records/font_vocabulary.h"
#include "fontdata/records/var_tuples.h"
#include "fontdata/streams/warning_collector.h"
#include "geometry/outline_contours.h"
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
#include "outline/selection_boxes.h"
#include "rtl/exceptions.h"
#include "support/test_contours.h"
#include "variation/font_masters.h"
#include "variation/variable_font_subsets.h"
#include "variation/variation_axes.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace qm {
namespace QM_UNITY_ID {
namespace {

using testing::Make;

// One "wght" axis and three masters: the default at 0, two more at -1 and 1.
struct TLayerTestFont {
    // The master pointers below are filled from this font's own master list and are never deleted
    // here; they are of use only while font lives.
    TFontContainer font;
    TFontMaster* def = nullptr;
    TFontMaster* light = nullptr;
    TFontMaster* bold = nullptr;

    TLayerTestFont() {
        // The axis comes first because the master tuples carry one coordinate for each axis, here
        // the single "wght".
        font.VariationAxes()->AddVariationAxis()->InitByTag(Tag("wght"));
        font.VariationAxes()->RebuildIds();
        def = font.FontMasters()->AddDefault();
        light = font.FontMasters()->AddMasterEx(TVarTuple{-1.0}, false);
        bold = font.FontMasters()->AddMasterEx(TVarTuple{1.0}, false);
    }

    // A glyph of the font with a layer for each master given, each drawn as a square of that size (a
    // size of 0 leaves the layer empty).
    TGlyphContainer* Glyph(const std::u16string& aName, const std::vector<TFontMaster*>& aMasters,
                           double aSize = 100) {
        TGlyphContainer* glyph = font.AddGlyph();
        // Names are not checked for duplicates here: tests that loop over cases call this with "g"
        // again and get a new glyph each time, untouched by the case before.
        glyph->fName = aName;
        // Drops any layers AddGlyph may have made, so the glyph holds just the masters given, in
        // the order given; some tests rely on that order.
        glyph->Layers()->Clear();
        for (TFontMaster* master : aMasters) {
            TGlyphLayerMaster* layer = glyph->Layers()->AddMaster(master);
            if (aSize > 0) {
                AddSquare(*layer->Outline(), 0, aSize);
            }
        }
        return glyph;
    }

    // The four corners go bottom left, top left, top right, bottom right, with the bottom edge at
    // y 0. For aX 300 and aSize 50 the points 0 to 3 are (300, 0), (300, 50), (350, 50) and (350,
    // 0). Point 0 is on the left edge, which the mask test reads back as the element's position.
    static void AddSquare(TOutlineBase& aOutline, double aX, double aSize) {
        aOutline.Elements().AddPath(
            Make(TBezierCurve::bcQuadraticTTF,
                 {{aX, 0, true}, {aX, aSize, true}, {aX + aSize, aSize, true}, {aX + aSize, 0, true}}));
    }

    // Adds a reference to aMember, not its contours, and does not look for cycles, so a test can
    // make a glyph that uses itself or two that use each other.
    static TOutlineComponent* AddMember(TOutlineBase& aOutline, TGlyphContainer* aMember) {
        TOutlineComponent* component = aOutline.Elements().AddComponent();
        component->CompositeMember().SetGlyphAndIndex(aMember);
        return component;
    }
};

// ---- the selection in force

TEST(GlyphLayerSelection, CompatibleMastersShareTheDefaultMastersSelection) {
    TLayerTestFont f;
    TGlyphContainer* glyph = f.Glyph(u"a", {f.bold, f.def, f.light});
    TGlyphLayers& layers = *glyph->Layers();
    TGlyphLayerMaster* def = layers.FindByMaster(f.def);
    TGlyphLayerMaster* bold = layers.FindByMaster(f.bold);
    ASSERT_TRUE(layers.CompatibleLayers());

    // Selected through bold, yet the entry must show at each layer and sit in the default master's
    // own selection, while bold's own stays empty.
    bold->Selection()->AddPointSelection(0, 2);
    for (int32_t i = 0; i < layers.Count(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(layers.Items(i)->Selection(), def->OwnSelection());
        EXPECT_TRUE(layers.Items(i)->Selection()->PointSelectionExists(0, 2));
    }
    EXPECT_EQ(bold->OwnSelection()->PointSelection()->Count(), 0);

    // An intermediate layer of the glyph shares it too.
    TGlyphLayerTemp temp(&layers, TVarTuple{0.5});
    EXPECT_EQ(temp.Selection(), def->OwnSelection());
}

TEST(GlyphLayerSelection, ALayerMakesItsSelectionOnlyWhenAskedFor) {
    // A large font's layers are mostly never selected: reading and copying them makes no selection, and
    // clearing one that was never made still clears the glyph's anchor selection, as clearing a made
    // one does.
    TLayerTestFont f;
    TGlyphContainer* glyph = f.Glyph(u"a", {f.def, f.bold});
    TGlyphLayerMaster* def = glyph->Layers()->FindByMaster(f.def);
    TGlyphLayerMaster* bold = glyph->Layers()->FindByMaster(f.bold);
    EXPECT_EQ(def->MadeSelection(), nullptr);
    EXPECT_EQ(bold->MadeSelection(), nullptr);
    glyph->AnchorSelection()->Add({0, false, 0});
    def->ClearOwnSelection();
    EXPECT_EQ(def->MadeSelection(), nullptr);
    EXPECT_EQ(glyph->AnchorSelection()->Count(), 0);
    // Asking bold for its selection makes the default master's, because the two layers are
    // compatible and that one is in force.
    TGlyphLayerSelection* made = bold->Selection();
    EXPECT_EQ(made, def->MadeSelection());
    // MadeSelection follows the same rule as Selection, so bold reports the default master's
    // object and not a null of its own.
    EXPECT_EQ(bold->MadeSelection(), made);
}

TEST(GlyphLayerSelection, WhoseSelectionIsInForce) {
    TLayerTestFont f;
    struct Case {
        const char* Name;
        bool BoldCompatible;
        bool IntermediateUsesDefault; // an intermediate layer always shares the default master's
    };
    const Case cases[] = {{"compatible", true, true}, {"incompatible", false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TGlyphContainer* glyph = f.Glyph(u"g", {f.def, f.bold});
        TGlyphLayers& layers = *glyph->Layers();
        TGlyphLayerMaster* def = layers.FindByMaster(f.def);
        TGlyphLayerMaster* bold = layers.FindByMaster(f.bold);
        if (!c.BoldCompatible) {
            // Two contours against one break the compatibility. Bold then uses its own selection,
            // while the intermediate layer below keeps the default master's.
            TLayerTestFont::AddSquare(*bold->Outline(), 300, 50); // one contour more
        }
        EXPECT_EQ(layers.CompatibleLayers(), c.BoldCompatible);
        EXPECT_EQ(def->Selection(), def->OwnSelection());
        EXPECT_EQ(bold->Selection(), c.BoldCompatible ? def->OwnSelection() : bold->OwnSelection());
        TGlyphLayerInterpolated between(&layers, TVarTuple{0.5});
        EXPECT_EQ(between.Selection(), def->OwnSelection());
    }
}

TEST(GlyphLayerSelection, AnIntermediateLayerOfAGlyphWithoutMastersUsesItsOwn) {
    TLayerTestFont f;
    TGlyphContainer* glyph = f.Glyph(u"empty", {});
    TGlyphLayerTemp temp(glyph->Layers(), TVarTuple{0.5});
    EXPECT_EQ(temp.Selection(), temp.OwnSelection());
    // Constructed without a list of layers at all; selecting must still work and set the state
    // flag, with no glyph to report to.
    TGlyphLayerTemp free(nullptr, TVarTuple{0.5});
    EXPECT_EQ(free.Selection(), free.OwnSelection());
    free.Selection()->AddElementSelection(0);
    EXPECT_TRUE(free.fStates.Contains(TLayerState::lsSelectionChanged));
}

TEST(GlyphLayerSelection, PreventSelectionOutOfBoundsWorksOnTheOwnSelection) {
    TLayerTestFont f;
    TGlyphContainer* glyph = f.Glyph(u"a", {f.def, f.bold});
    TGlyphLayers& layers = *glyph->Layers();
    TGlyphLayerMaster* def = layers.FindByMaster(f.def);
    TGlyphLayerMaster* bold = layers.FindByMaster(f.bold);
    ASSERT_TRUE(layers.CompatibleLayers());
    // Stale entries in both selections: the shared one and the bold layer's own.
    def->OwnSelection()->AddPointSelection(0, 9);
    // One square gives the point indexes 0 to 3 and the element index 0, so point 9 and element 4
    // are out of range, while point 1 and element 0 are not.
    def->OwnSelection()->AddElementSelection(4);
    bold->OwnSelection()->AddPointSelection(0, 1);
    bold->OwnSelection()->AddPointSelection(0, 9);
    bold->OwnSelection()->AddElementSelection(0);
    bold->OwnSelection()->AddElementSelection(4);

    bold->PreventSelectionOutOfBounds();
    // Even the valid point 1 and element 0 are gone. Bold shares the default master's selection,
    // so its own is not in force and is emptied whole rather than filtered.
    EXPECT_EQ(bold->OwnSelection()->PointSelection()->Count(), 0);
    EXPECT_EQ(bold->OwnSelection()->ElementSelection()->Count(), 0);
    EXPECT_EQ(def->OwnSelection()->PointSelection()->Count(), 1); // the selection in force is left alone
    EXPECT_EQ(def->OwnSelection()->ElementSelection()->Count(), 1);

    // Valid entries stay.
    def->PreventSelectionOutOfBounds();
    def->OwnSelection()->AddPointSelection(0, 3);
    def->OwnSelection()->AddElementSelection(0);
    def->PreventSelectionOutOfBounds();
    EXPECT_TRUE(def->OwnSelection()->PointSelectionExists(0, 3));
    EXPECT_TRUE(def->OwnSelection()->ElementSelectionExists(0));
}

TEST(GlyphLayerSelection, SelectionChangesInvalidateTheBoxesThatShowIt) {
    TLayerTestFont f;
    struct Case {
        const char* Name;
        bool Compatible;
        int Changed;                   // 0 default, 1 bold, 2 an intermediate layer
        std::vector<bool> Invalidated; // default, bold, intermediate
    };
    const Case cases[] = {
        {"compatible master: every master", true, 1, {true, true, false}},
        {"incompatible master: only itself", false, 1, {false, true, false}},
        {"intermediate: the masters, not itself", false, 2, {true, true, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TGlyphContainer* glyph = f.Glyph(u"g", {f.def, f.bold});
        TGlyphLayers& layers = *glyph->Layers();
        TGlyphLayerMaster* def = layers.FindByMaster(f.def);
        TGlyphLayerMaster* bold = layers.FindByMaster(f.bold);
        if (!c.Compatible) {
            bold->Outline()->Clear();
            TLayerTestFont::AddSquare(*bold->Outline(), 0, 50);
            // Still one contour, as in the default master, but with five points against four: a
            // difference in points alone is enough to make the layers incompatible.
            bold->Outline()->Elements().Items(0)->AsPath()->Contour().AddNewPointDouble(25, -10, false);
        }
        ASSERT_EQ(layers.CompatibleLayers(), c.Compatible);
        TGlyphLayerTemp temp(&layers, TVarTuple{0.5});
        TBaseGlyphLayer* all[] = {def, bold, &temp};
        for (TBaseGlyphLayer* layer : all) {
            // Asking for the elements fills the boxes. Without this the flag could be false from
            // the start and each layer would look invalidated.
            layer->SelectionBoundingBoxes()->Elements();
            ASSERT_TRUE(layer->SelectionBoundingBoxes()->fFieldsCalculated);
            layer->fStates = {};
        }
        all[c.Changed]->DoSelectionChange(all[c.Changed]);
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            // The flag is read inverted: not calculated means invalidated. The intermediate
            // layer's boxes stay calculated in all three cases, even when it reports the change
            // itself.
            EXPECT_EQ(!all[i]->SelectionBoundingBoxes()->fFieldsCalculated, c.Invalidated[i]);
        }
        EXPECT_TRUE(all[c.Changed]->fStates.Contains(TLayerState::lsSelectionChanged));
    }
}

// ---- outline changes and the interpolator

TEST(GlyphLayerChanges, OnlyMainOutlineChangesOutsideInterpolationDropTheInterpolator) {
    TLayerTestFont f;
    struct Case {
        const char* Name;
        void (*Change)(TGlyphLayerMaster& aLayer);
        bool Dropped;
    };
    const Case cases[] = {
        {"main outline", [](TGlyphLayerMaster& l) { TLayerTestFont::AddSquare(*l.Outline(), 200, 10); },
         true},
        {"main outline while interpolating",
         [](TGlyphLayerMaster& l) {
             // Marks the change as part of an interpolation, which must not throw away the
             // interpolator. The flag is left set, as the next case has its own glyph.
             l.fStates.Include(TLayerState::lsInterpolating);
             TLayerTestFont::AddSquare(*l.Outline(), 200, 10);
         },
         false},
        {"mask outline", [](TGlyphLayerMaster& l) { TLayerTestFont::AddSquare(*l.Mask(), 200, 10); }, false},
        {"metrics", [](TGlyphLayerMaster& l) { l.Metrics()->InitAW(700); }, false},
        {"the layer itself as sender", [](TGlyphLayerMaster& l) { l.DoOutlineChange(&l); }, false},
        {"swap with mask", [](TGlyphLayerMaster& l) { l.SwapWithMask(); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TGlyphContainer* glyph = f.Glyph(u"g", {f.def, f.bold});
        TGlyphLayers& layers = *glyph->Layers();
        TGlyphLayerMaster* bold = layers.FindByMaster(f.bold);
        // Getting the interpolator makes sure that there is one to drop; the check after the
        // change asks HasInterpolator instead, which answers only yes or no.
        ASSERT_NE(layers.GetInterpolator(), nullptr);
        ASSERT_TRUE(layers.HasInterpolator());
        // Reset before the change, not after: the second case sets lsInterpolating inside Change
        // and needs it in force while the square is added.
        bold->fStates = {};
        c.Change(*bold);
        EXPECT_EQ(!layers.HasInterpolator(), c.Dropped);
    }
}

TEST(GlyphLayerChanges, AnOutlineChangeInvalidatesBoxesAndIssuesAndTellsTheList) {
    TLayerTestFont f;
    TGlyphContainer* glyph = f.Glyph(u"g", {f.def});
    TGlyphLayers& layers = *glyph->Layers();
    TGlyphLayerMaster* def = layers.FindByMaster(f.def);
    // This call and the next fill what the change has to invalidate; boxes and issues that were
    // never calculated would pass the checks below without any invalidation.
    def->SelectionBoundingBoxes()->Elements();
    def->Issues()->IntersectingElements();
    // Both states are cleared, since drawing the first square may already have set
    // lsOutlineChanged in the list and in the layer.
    layers.fStates = {};
    def->fStates = {};

    TLayerTestFont::AddSquare(*def->Mask(), 0, 10); // the mask reports as well, with itself as Sender
    EXPECT_FALSE(def->SelectionBoundingBoxes()->fFieldsCalculated);
    EXPECT_FALSE(def->Issues()->FieldsCalculated());
    EXPECT_TRUE(def->fStates.Contains(TLayerState::lsOutlineChanged));
    EXPECT_TRUE(layers.fStates.Contains(TLayerState::lsOutlineChanged));
}

// ---- mask

TEST(GlyphLayerMask, CopyToMaskCopiesTheSelectedElementsOrAll) {
    TLayerTestFont f;
    struct Case {
        const char* Name;
        bool Add;
        // Element indexes in the order they are selected, which the mask follows instead of the
        // drawing order: selecting 2 and then 0 of the squares at 0, 200 and 400 gives 400, 0.
        std::vector<int32_t> Selected;
        std::vector<double> ExpectedX; // left edge of each mask element, in order
    };
    const Case cases[] = {
        {"nothing selected: all", false, {}, {0, 200, 400}},
        {"two selected, in selection order", false, {2, 0}, {400, 0}},
        {"adding keeps the mask", true, {1}, {900, 200}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TGlyphContainer* glyph = f.Glyph(u"g", {f.def}, 0);
        TGlyphLayerMaster* layer = glyph->Layers()->FindByMaster(f.def);
        for (double x : {0.0, 200.0, 400.0}) {
            TLayerTestFont::AddSquare(*layer->Outline(), x, 100);
        }
        // An old mask element that must be gone when c.Add is false and come first when it is
        // true: the third case gives 900, then element 1 at 200.
        TLayerTestFont::AddSquare(*layer->Mask(), 900, 100);
        for (int32_t index : c.Selected) {
            layer->Selection()->AddElementSelection(index);
        }
        layer->CopyToMask(c.Add);
        TOutlineElements& mask = layer->Mask()->Elements();
        ASSERT_EQ(mask.Count(), static_cast<int32_t>(c.ExpectedX.size()));
        for (int32_t i = 0; i < mask.Count(); ++i) {
            EXPECT_EQ(mask[i]->AsPath()->Contour().Items(0)->Coordinate.X, c.ExpectedX[i]);
        }
        EXPECT_EQ(layer->Outline()->Elements().Count(), 3); // the drawing is untouched
    }
}

TEST(GlyphLayerMask, CopyToMaskOfAStaleSelectionRaisesTheListsIndexError) {
    TLayerTestFont f;
    TGlyphContainer* glyph = f.Glyph(u"g", {f.def});
    TGlyphLayerMaster* layer = glyph->Layers()->FindByMaster(f.def);
    TLayerTestFont::AddSquare(*layer->Mask(), 900, 10);
    layer->Selection()->AddElementSelection(0);
    layer->Selection()->AddElementSelection(5);
    EXPECT_THROW(layer->CopyToMask(false), EArgumentOutOfRangeException);
    EXPECT_EQ(layer->Mask()->Elements().Count(), 1); // the mask is kept
}

TEST(GlyphLayerMask, SwapWithMaskTwicePutsBothOutlinesBack) {
    TLayerTestFont f;
    TGlyphContainer* glyph = f.Glyph(u"g", {f.def});
    TGlyphLayerMaster* layer = glyph->Layers()->FindByMaster(f.def);
    // The swap exchanges the two outline objects, not their contents, so a pointer taken before it
    // then has the other role. Code holding Outline() across a swap would go on working on the
    // mask.
    TOutlineBase* drawing = layer->Outline();
    TOutlineBase* mask = layer->Mask();
    // The selection holds indexes into the main outline, which need not fit the outline swapped
    // in; that is why it must be empty afterwards.
    layer->Selection()->AddElementSelection(0);

    layer->SwapWithMask();
    EXPECT_EQ(layer->Outline(), mask);
    EXPECT_EQ(layer->Mask(), drawing);
    EXPECT_EQ(layer->Selection()->ElementSelection()->Count(), 0);
    // The swapped-in drawing reports as the main outline now.
    layer->fStates = {};
    TLayerTestFont::AddSquare(*layer->Outline(), 0, 10);
    EXPECT_TRUE(layer->fStates.Contains(TLayerState::lsOutlineChanged));

    layer->SwapWithMask();
    EXPECT_EQ(layer->Outline(), drawing);
    EXPECT_EQ(layer->Mask(), mask);
    EXPECT_EQ(layer->Selection()->ElementSelection()->Count(), 0);
}

// ---- copies

TEST(GlyphLayerCopies, DuplicateAndCopyFrom) {
    TLayerTestFont f;
    TGlyphContainer* glyph = f.Glyph(u"g", {f.def, f.bold});
    TGlyphLayerMaster* def = glyph->Layers()->FindByMaster(f.def);
    TGlyphLayerMaster* bold = glyph->Layers()->FindByMaster(f.bold);
    // The default master now has two elements and an advance of 640, bold one element and 500, so
    // each result below tells its source.
    TLayerTestFont::AddSquare(*def->Outline(), 300, 20);
    def->Metrics()->InitAW(640);
    bold->Metrics()->InitAW(500);

    // Without a source: the outline is cleared, the metrics stay.
    bold->Duplicate_C222(nullptr, false, true);
    // A null source is a valid way to empty the outline here, whereas CopyFrom at the end of the
    // test throws on null.
    EXPECT_EQ(bold->Outline()->Elements().Count(), 0);
    EXPECT_EQ(bold->Metrics()->ValueAW(), 500);

    bold->DuplicateDefaultOutline_C111();
    EXPECT_EQ(bold->Outline()->Elements().Count(), 2);
    EXPECT_EQ(bold->Metrics()->ValueAW(), 640);

    // The layer itself: nothing.
    def->Duplicate_C222(def, true, true);
    def->CopyFrom(def);
    // Copying a layer onto itself must stop before the target is cleared, or the source would be
    // lost with it.
    EXPECT_EQ(def->Outline()->Elements().Count(), 2);

    bold->Outline()->Clear();
    bold->Metrics()->InitAW(1);
    bold->CopyFrom(def);
    EXPECT_EQ(bold->Outline()->Elements().Count(), 2);
    EXPECT_EQ(bold->Metrics()->ValueAW(), 640);
    EXPECT_THROW(bold->CopyFrom(nullptr), Exception);
}

TEST(GlyphLayerCopies, DuplicateDecomposesOnRequest) {
    TLayerTestFont f;
    TGlyphContainer* base = f.Glyph(u"base", {f.def});
    TGlyphContainer* composite = f.Glyph(u"composite", {f.def}, 0);
    TGlyphContainer* target = f.Glyph(u"target", {f.def}, 0);
    TLayerTestFont::AddMember(*composite->MainOutline(), base);
    TGlyphLayerMaster* layer = target->Layers()->FindByMaster(f.def);
    TGlyphLayerMaster* source = composite->Layers()->FindByMaster(f.def);

    layer->Duplicate_C222(source, false, false);
    EXPECT_EQ(layer->Outline()->GlyphType(), TGlyphType::gtComposite);
    // The same source again, now with the second argument true: the reference to base is replaced
    // by base's contours, and the composite copied before is gone from the target.
    layer->Duplicate_C222(source, true, false);
    EXPECT_EQ(layer->Outline()->GlyphType(), TGlyphType::gtSimple);
}

// ---- other operations

TEST(GlyphLayerOperations, MissingGlyphBoxRecursionAndHorizontalShift) {
    TLayerTestFont f;
    TGlyphContainer* glyph = f.Glyph(u"g", {f.def}, 0);
    TGlyphLayerMaster* layer = glyph->Layers()->FindByMaster(f.def);

    layer->AddMissingGlyphOutlines(500, 700, 50, 30);
    EXPECT_EQ(layer->Outline()->NumberOfContours(), 2);
    EXPECT_EQ(layer->Metrics()->IntValueLSB(), 30);
    EXPECT_EQ(layer->Metrics()->IntValueRSB(), 30);

    // A glyph that uses itself loses its outline.
    TLayerTestFont::AddMember(*layer->Outline(), glyph);
    // The whole outline goes, the two contours added above as well as the component that refers
    // back to its own glyph.
    layer->FixCompositeRecursion();
    EXPECT_EQ(layer->Outline()->Elements().Count(), 0);

    TLayerTestFont::AddSquare(*layer->Outline(), 0, 10);
    layer->Metrics()->fHorDiff = 25;
    layer->ProcessHorDiff();
    EXPECT_EQ(layer->Outline()->BoundingBox().Left, 25);
    layer->Metrics()->fHorDiff = 0.00001; // within the tolerance: no move
    layer->ProcessHorDiff();
    EXPECT_EQ(layer->Outline()->BoundingBox().Left, 25);
}

TEST(GlyphLayerOperations, BoundingBoxByModeFallsBackToTheAdvanceAndTheMasterMetrics) {
    TLayerTestFont f;
    f.def->Metrics()->f_hcla = 900;
    f.def->Metrics()->f_hcld = -200;
    TGlyphContainer* glyph = f.Glyph(u"g", {f.def}, 0);
    TGlyphLayerMaster* layer = glyph->Layers()->FindByMaster(f.def);
    layer->Metrics()->InitAW(600);

    // The outline is empty, so the box is made of other values: 0 to the advance of 600 across,
    // and f_hcld to f_hcla of the master, -200 to 900, upwards. Top holds the lower y and Bottom
    // the higher.
    TDoubleRect box = layer->BoundingBoxByMode(TGlyphDrawMode::gdmColorCOLR);
    EXPECT_EQ(box.Left, 0);
    EXPECT_EQ(box.Right, 600);
    EXPECT_EQ(box.Top, -200);
    EXPECT_EQ(box.Bottom, 900);

    TLayerTestFont::AddSquare(*layer->Outline(), 10, 100);
    box = layer->BoundingBoxByMode(TGlyphDrawMode::gdmMonochrome);
    EXPECT_EQ(box.Left, 10);
    EXPECT_EQ(box.Right, 110);
    EXPECT_EQ(box.Top, 0);
    EXPECT_EQ(box.Bottom, 100);
}

TEST(GlyphLayerOperations, ForwardedOperationsClearTheElementSelectionInForce) {
    TLayerTestFont f;
    TGlyphContainer* base = f.Glyph(u"base", {f.def});
    TGlyphContainer* glyph = f.Glyph(u"g", {f.def});
    TGlyphLayerMaster* layer = glyph->Layers()->FindByMaster(f.def);
    TLayerTestFont::AddMember(*layer->Outline(), base);
    // Element 0 is the square and element 1 the component, which makes g a mix of both.
    // Decomposing replaces the component, so an index kept from before could point at something
    // else; the selection must end empty.
    layer->Selection()->AddElementSelection(1);
    layer->DecomposeHybrids();
    EXPECT_EQ(layer->Outline()->GlyphType(), TGlyphType::gtSimple);
    EXPECT_EQ(layer->Selection()->ElementSelection()->Count(), 0);
    EXPECT_EQ(layer->OutlineTypeString(), GlyphTypeName(TGlyphType::gtSimple));
    EXPECT_TRUE(layer->OutlineAtPos(TCoordinatePoint{50, 50}));
    EXPECT_FALSE(layer->OutlineAtPos(TCoordinatePoint{500, 500}));
}

// ---- hinting marks over components

TEST(GlyphLayerHinting, TheMemberMarkFollowsComponentsAndStopsAtCycles) {
    TLayerTestFont f;
    TGlyphContainer* hinted = f.Glyph(u"hinted", {f.def});
    TGlyphContainer* middle = f.Glyph(u"middle", {f.def}, 0);
    TGlyphContainer* top = f.Glyph(u"top", {f.def}, 0);
    TLayerTestFont::AddMember(*middle->MainOutline(), hinted);
    TLayerTestFont::AddMember(*top->MainOutline(), middle);
    hinted->Layers()->DefaultMaster()->fStates = {TLayerState::lsRemoveHinting};

    // Called on top alone, the walk goes down through middle and marks each layer that has such a
    // member beneath it. The hinted glyph has no members and is left unmarked.
    top->Layers()->DefaultMaster()->SetHasMemberRemoveHinting();
    EXPECT_TRUE(top->Layers()->DefaultMaster()->fStates.Contains(TLayerState::lsHasMemberRemoveHinting));
    EXPECT_TRUE(middle->Layers()->DefaultMaster()->fStates.Contains(TLayerState::lsHasMemberRemoveHinting));
    EXPECT_FALSE(hinted->Layers()->DefaultMaster()->fStates.Contains(TLayerState::lsHasMemberRemoveHinting));

    // Two glyphs that use each other: the walk ends, with a warning.
    TGlyphContainer* a = f.Glyph(u"cycleA", {f.def}, 0);
    TGlyphContainer* b = f.Glyph(u"cycleB", {f.def}, 0);
    TLayerTestFont::AddMember(*a->MainOutline(), b);
    TLayerTestFont::AddMember(*b->MainOutline(), a);
    // The collector is shared by the whole program and may still hold earlier warnings, so it is
    // emptied before an exact count is checked.
    TWarningCollector::Clear();
    a->Layers()->DefaultMaster()->SetHasMemberRemoveHinting();
    EXPECT_EQ(TWarningCollector::Warnings().Count(), 1);
    EXPECT_TRUE(b->Layers()->DefaultMaster()->fStates.Contains(TLayerState::lsCustom));
}

TEST(GlyphLayerHinting, AChainDeeperThanTheWalkAllowsIsCutWithAWarning) {
    TLayerTestFont f;
    // chain0 uses chain1 ... uses chain19, which is hinted.
    std::vector<TGlyphContainer*> chain;
    for (int i = 0; i < 20; ++i) {
        chain.push_back(f.Glyph(u"chain" + std::u16string(1, static_cast<char16_t>(u'a' + i)), {f.def},
                                i == 19 ? 100 : 0));
    }
    for (int i = 0; i + 1 < 20; ++i) {
        TLayerTestFont::AddMember(*chain[i]->MainOutline(), chain[i + 1]);
    }
    chain[19]->Layers()->DefaultMaster()->fStates = {TLayerState::lsRemoveHinting};
    TWarningCollector::Clear();
    // From chain[0] the hinted glyph is 19 references away, which is too deep, so the mark is
    // missing and a warning tells of it. From chain[10] it is 9 away and is found. The limit of
    // the walk lies between the two.
    chain[0]->Layers()->DefaultMaster()->SetHasMemberRemoveHinting();
    EXPECT_EQ(TWarningCollector::Warnings().Count(), 1);
    EXPECT_FALSE(
        chain[0]->Layers()->DefaultMaster()->fStates.Contains(TLayerState::lsHasMemberRemoveHinting));
    // A glyph near the end, within reach, is marked.
    for (TGlyphContainer* glyph : chain) {
        // Clears what the cut walk left on the layers, so that it cannot influence the second
        // walk. This also wipes lsRemoveHinting, which is why it is set again afterwards.
        glyph->Layers()->DefaultMaster()->fStates = {};
    }
    chain[19]->Layers()->DefaultMaster()->fStates = {TLayerState::lsRemoveHinting};
    chain[10]->Layers()->DefaultMaster()->SetHasMemberRemoveHinting();
    EXPECT_TRUE(
        chain[10]->Layers()->DefaultMaster()->fStates.Contains(TLayerState::lsHasMemberRemoveHinting));
}

// ---- selection modes and command flags

TEST(GlyphLayerCommands, FlagsComeFromTheSelectionInForce) {
    TLayerTestFont f;
    TGlyphContainer* glyph = f.Glyph(u"g", {f.def, f.bold});
    TGlyphLayerMaster* def = glyph->Layers()->FindByMaster(f.def);
    TGlyphLayerMaster* bold = glyph->Layers()->FindByMaster(f.bold);
    for (TGlyphLayerMaster* layer : {def, bold}) {
        // Both layers get the same second square and so stay compatible; otherwise bold would
        // answer from its own empty selection.
        TLayerTestFont::AddSquare(*layer->Outline(), 300, 10);
    }
    def->Selection()->AddElementSelection(1);
    // Points 0 and 2 are opposite corners of the first square; these two points of one contour
    // allow both a join and a split.
    def->Selection()->AddPointSelection(0, 0);
    def->Selection()->AddPointSelection(0, 2);

    // Bold is asked although the selection was made on def. The selected element is the second of
    // two: it can still go to the front but no further back, so the front is the start of the
    // element list here.
    const TElementArrangeOptions elements = bold->GetElementArrangeOptions();
    EXPECT_TRUE(elements.ChangeDirection);
    EXPECT_FALSE(elements.ReplaceGlyph);
    EXPECT_TRUE(elements.BringToFront);
    EXPECT_FALSE(elements.SendToBack);
    const TPointSelectionOptions points = bold->GetPointSelectionOptions();
    EXPECT_TRUE(points.Join);
    EXPECT_TRUE(points.Split);
    const TColorGlyphArrangeOptions colors = bold->GetColorGlyphArrangeOptions();
    EXPECT_FALSE(colors.BringToFront || colors.SendToBack || colors.BringForward || colors.SendBackward);
}

// ---- member queries of outlines

TEST(OutlineMembers, ChangingDependencyIsTheUnionAtAnyDepthAndEndsInCycles) {
    TLayerTestFont f;
    TGlyphContainer* leaf = f.Glyph(u"leaf", {f.def});
    TGlyphContainer* middle = f.Glyph(u"middle", {f.def}, 0);
    TGlyphContainer* top = f.Glyph(u"top", {f.def}, 0);
    TLayerTestFont::AddMember(*middle->MainOutline(), leaf);
    TLayerTestFont::AddMember(*top->MainOutline(), middle);
    for (TGlyphContainer* glyph : {leaf, middle, top}) {
        glyph->fStates = {};
    }
    leaf->fStates = {TGlyphContainerState::gsChanging};
    middle->fStates = {TGlyphContainerState::gsOutlineChanged};

    EXPECT_EQ(
        top->MainOutline()->HasChangingDependancy(),
        (TGlyphContainerStates{TGlyphContainerState::gsChanging, TGlyphContainerState::gsOutlineChanged}));
    // A glyph's own state is not counted: leaf is marked gsChanging but has no members, so its
    // result is empty.
    EXPECT_EQ(leaf->MainOutline()->HasChangingDependancy(), TGlyphContainerStates{});

    // Now top uses middle, middle uses leaf and leaf uses top. The walk must end and still report
    // what it found on the way; the exact number of warnings is left open.
    TLayerTestFont::AddMember(*leaf->MainOutline(), top); // a cycle read from a file
    TWarningCollector::Clear();
    EXPECT_TRUE(top->MainOutline()->HasChangingDependancy().Contains(TGlyphContainerState::gsChanging));
    EXPECT_GE(TWarningCollector::Warnings().Count(), 1);
}

TEST(OutlineMembers, CollectMastersAddsEachMemberMasterOnce) {
    TLayerTestFont f;
    TGlyphContainer* a = f.Glyph(u"a", {f.def, f.bold});
    TGlyphContainer* b = f.Glyph(u"b", {f.light, f.bold});
    TGlyphContainer* composite = f.Glyph(u"composite", {f.def}, 0);
    TLayerTestFont::AddMember(*composite->MainOutline(), a);
    TLayerTestFont::AddMember(*composite->MainOutline(), b);
    TFontMasterReferenceList masters;
    composite->MainOutline()->CollectMasters(masters);
    // The order is that of first meeting: a brings def and bold, then b brings light, its bold
    // being in the list already. The check is fatal because the lines below index up to 2.
    ASSERT_EQ(masters.Count(), 3);
    EXPECT_EQ(masters[0], f.def);
    EXPECT_EQ(masters[1], f.bold);
    EXPECT_EQ(masters[2], f.light);
}

TEST(GlyphLayerModes, SelectionModesGoThroughTheSelectionInForce) {
    TLayerTestFont f;
    TGlyphContainer* glyph = f.Glyph(u"g", {f.def, f.bold});
    TGlyphLayerMaster* def = glyph->Layers()->FindByMaster(f.def);
    TGlyphLayerMaster* bold = glyph->Layers()->FindByMaster(f.bold);

    bold->SetSelectionMode(TElementSelectionMode::smPoint);
    // Set so that the change to elements and back has something to undo; without it psmMove could
    // just be the value from the start.
    bold->SetPointSelectionMode(TPointSelectionMode::psmResize);
    EXPECT_EQ(def->OwnSelection()->SelectionModeForw(), TElementSelectionMode::smPoint);
    bold->SetSelectionMode(TElementSelectionMode::smElement);
    bold->SetSelectionMode(TElementSelectionMode::smPoint); // a mode change to points: psmMove again
    EXPECT_EQ(def->PointSelectionMode(), TPointSelectionMode::psmMove);

    // Both flags are cleared so that the contour mode change has to set them. It must do so on
    // both layers, since both show the one selection.
    def->SelectionBoundingBoxes()->fRecalcControlPointContour = false;
    bold->SelectionBoundingBoxes()->fRecalcControlPointContour = false;
    bold->SetContourSelectionMode(TContourSelectionMode::csmRotateAndSkew);
    EXPECT_EQ(def->ContourSelectionMode(), TContourSelectionMode::csmRotateAndSkew);
    EXPECT_TRUE(def->SelectionBoundingBoxes()->fRecalcControlPointContour);
    EXPECT_TRUE(bold->SelectionBoundingBoxes()->fRecalcControlPointContour);
    bold->SetSelectionMode(TElementSelectionMode::smElement);
    EXPECT_EQ(def->ContourSelectionMode(), TContourSelectionMode::csmResize);
}

TEST(OutlineMembers, MemberChangesAskEveryMemberAndMarkTheOutline) {
    TLayerTestFont f;
    TGlyphContainer* changed = f.Glyph(u"changed", {f.def});
    TGlyphContainer* still = f.Glyph(u"still", {f.def});
    TGlyphContainer* composite = f.Glyph(u"composite", {f.def}, 0);
    TLayerTestFont::AddMember(*composite->MainOutline(), changed);
    TLayerTestFont::AddMember(*composite->MainOutline(), still);
    for (TGlyphContainer* glyph : {changed, still, composite}) {
        // The answers are remembered in the glyph states, so flags left from making the glyphs
        // could stand in for a real check. The layers are cleared too, leaving one known change.
        glyph->fStates = {};
        glyph->Layers()->ResetStates();
    }
    changed->Layers()->DefaultMaster()->fStates = {TLayerState::lsOutlineChanged};
    TGlyphLayerMaster* layer = composite->Layers()->DefaultMaster();

    // The first member, changed, already answers yes, yet still must be asked too: a loop that
    // stopped at the first hit would leave its memo unset.
    EXPECT_TRUE(composite->MainOutline()->HasMemberChanges());
    EXPECT_TRUE(layer->fStates.Contains(TLayerState::lsOutlineChanged));
    // Both members were asked: each carries its memo now.
    EXPECT_TRUE(changed->fStates.Contains(TGlyphContainerState::gsOutlineChanged));
    EXPECT_TRUE(still->fStates.Contains(TGlyphContainerState::gsProcessedOutlineChanged));
    EXPECT_FALSE(still->fStates.Contains(TGlyphContainerState::gsOutlineChanged));

    layer->fStates = {};
    EXPECT_FALSE(still->MainOutline()->HasMemberChanges());
    EXPECT_FALSE(changed->MainOutline()->HasMemberChanges()); // no members
}

// ---- lifetime

TEST(GlyphLayerLifetime, AFreeLayerOutlivesItsGlyphAndFont) {
    // A working layer handed to the collector may be freed after the font it was made for.
    auto f = std::make_unique<TLayerTestFont>();
    TGlyphContainer* glyph = f->Glyph(u"g", {f->def});
    auto temp = std::make_unique<TGlyphLayerTemp>(glyph->Layers(), TVarTuple{0.5});
    // The selection is made at the default master, since temp shares that one, and so it goes with
    // the font while temp remains.
    temp->Selection()->AddElementSelection(0);
    // The explicit resets fix the order. Left to the end of the scope, temp, declared last, would
    // be destroyed first and the case would not arise.
    f.reset();
    temp.reset();
    // There is no value to compare: the test passes when temp can be destroyed after the font
    // without a crash.
    SUCCEED();
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
