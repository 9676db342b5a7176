// Edits of a font's axes, masters and instances, kept in step in the masters, the named instances, the
// shown location, the glyph layers and the STAT records; and the reductions an export makes of a
// variable font (RemoveVar, TruncateVariableFont, ForceSingleInstance).

#include "fontcontainer/font_container.h"

#include "support/font_outline_fixture.h"
#include "support/variation_axis_fixture.h"

#include "fontcontainer/character_list.h"
#include "fontcontainer/color_glyphs.h"
#include "fontcontainer/glyph_container.h"
#include "fontdata/streams/font_streams.h"
#include "layout/lookups/gsub/gsub_lookups.h"
#include "layout/lookups/gsub/gsub_simple_items.h"
#include "layout/model/feature_set.h"
#include "layout/model/feature_set_lookup.h"
#include "layout/model/feature_tags.h"
#include "layout/model/feature_variations.h"
#include "layout/model/features.h"
#include "layout/model/glyph_class_list.h"
#include "layout/model/glyph_class_reference_list.h"
#include "layout/model/lookup_lists.h"
#include "outline/composite_member.h"
#include "outline/glyph_layer.h"
#include "outline/glyph_layers.h"
#include "outline/outline_base.h"
#include "outline/outline_data.h"
#include "outline/outline_element_list.h"
#include "rtl/exceptions.h"
#include "rtl/strings.h"
#include "variation/base_layers.h"
#include "variation/font_masters.h"
#include "variation/layer_instances.h"
#include "variation/named_instances.h"
#include "variation/style_attributes.h"
#include "variation/variation_axes.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace qm;

namespace QM_UNITY_ID {
namespace {

TVarCoordinates At(std::initializer_list<float> aValues) {
    return TVarCoordinates(aValues);
}

// Copies the coordinates into a plain vector, so that one EXPECT_EQ checks their count, order and
// values together: a coordinate too many or too few fails as surely as a wrong value.
std::vector<float> Values(const TVarCoordinates& aCoordinates) {
    return {aCoordinates.begin(), aCoordinates.end()};
}

// The contour has three corners, (0, 0), (aSize, 0) and (aSize, aSize), so its bounding box is
// aSize wide. That width is the mark by which the tests tell one drawing from another.
void AddSquare(TGlyphLayerMaster* aLayer, double aSize) {
    qm::testing::TFixtureGlyph glyph{
        "square", 500, {{true, {{0, 0, true}, {aSize, 0, true}, {aSize, aSize, true}}}}, {}};
    qm::testing::AddFixtureContours(aLayer->Outline()->Elements(), glyph, TBezierCurve::bcQuadraticTTF);
}

// Measures the bounding box, so a composite reports the width of the member it shows even though
// it has no contour of its own.
double Width(TGlyphLayerMaster* aLayer) {
    const TDoubleRect box = aLayer->Outline()->BoundingBox();
    return box.Right - box.Left;
}

// A font of two axes (wght 100..900, wdth 75..100), three masters (regular at the default, bold,
// condensed), a named instance at each and one glyph "a" (U+0061) with a drawing in every master.
class TVariableFont {
public:
    // The order matters: coordinates are matched to axes by place, so both axes exist before the
    // first location {wght, wdth} is written, and the masters exist before the loop that gives the
    // glyph a layer for each of them.
    TVariableFont() {
        Weight = AddAxis(Tag("wght"), 100, 400, 900);
        Width = AddAxis(Tag("wdth"), 75, 100, 100);
        Regular = Font.FontMasters()->AddDefault();
        Regular->SetCoordinates(At({400, 100}));
        Regular->SetName(u"Regular");
        Bold = AddMaster(u"Bold", At({900, 100}));
        Condensed = AddMaster(u"Condensed", At({400, 75}));
        Font.UpdateAxesValues();
        AddInstance(u"Regular", At({400, 100}));
        AddInstance(u"Bold", At({900, 100}));
        AddInstance(u"Condensed", At({400, 75}));
        Font.BeginUpdate();
        Glyph = Font.AddGlyph();
        Glyph->fName = u"a";
        // The glyph just added is the font's first, hence index 0.
        Font.AddCharacter(0x61, 0);
        for (TFontMaster* master : *Font.FontMasters()) {
            AddSquare(Glyph->Layers()->ForceMaster(master, false), 100);
        }
        Font.EndUpdate(false);
        // Puts the view on the default master, so a test that needs another starting point sets it
        // itself before the edit it checks.
        Font.LayerInstance()->SetLayer(Regular);
    }

    TVariationAxis* AddAxis(const TTag& aTag, double aMin, double aDefault, double aMax) {
        return qm::testing::AddTaggedAxis(Font, aTag, aMin, aDefault, aMax);
    }
    TFontMaster* AddMaster(const std::u16string& aName, const TVarCoordinates& aAt) {
        TFontMaster* master = Font.FontMasters()->AddMaster();
        master->SetCoordinates(aAt);
        master->SetName(aName);
        return master;
    }
    // The coordinates are stored as given, without a check against the axes. The truncation test
    // uses this to add locations outside the ranges and one with a coordinate missing.
    TVarInstance* AddInstance(const std::u16string& aName, const TVarCoordinates& aAt) {
        TVarInstance* instance = Font.VarInstances()->AddInstance();
        instance->fStyleName.SetDefaultName(aName);
        instance->fCoordinates = aAt;
        instance->fInclude = true;
        return instance;
    }
    // Three after construction, one layer for each master.
    int32_t LayerCount() const { return Glyph->Layers()->Count(); }

    // The font hands out the objects behind the pointers below and this class frees none of them,
    // so a pointer to a deleted axis or master must not be used again.
    TFontContainer Font;
    TVariationAxis* Weight = nullptr;
    TVariationAxis* Width = nullptr;
    TFontMaster* Regular = nullptr;
    TFontMaster* Bold = nullptr;
    TFontMaster* Condensed = nullptr;
    TGlyphContainer* Glyph = nullptr;
};

// ---- axes

TEST(FontContainerAxisEdits, AUsedAxisGivesEveryLocationACoordinateAtItsPlace) {
    // The first argument of AddVariationAxis is the place in the axis list, with -1 for the end;
    // the second makes the axis global, that is, one that takes no part in locations.
    TVariableFont f;
    // Inserted between the two used axes behind nothing unused: place 1.
    TVariationAxis* slant = f.Font.AddVariationAxis(1, false);
    EXPECT_EQ(f.Font.VariationAxes()->Axes(1), slant);
    EXPECT_EQ(slant->LocationIndex(), 1);
    // Bold stood at {900, 100}. The new coordinate 0 goes in at place 1 and pushes the width's 100
    // to place 2; the named instances must shift in the same way.
    EXPECT_EQ(Values(*f.Bold->Coordinates()), (std::vector<float>{900, 0, 100}));
    EXPECT_EQ(Values(f.Font.VarInstances()->Instances(2)->fCoordinates), (std::vector<float>{400, 0, 75}));
    // Appended: the last place.
    f.Font.AddVariationAxis(-1, false);
    EXPECT_EQ(Values(*f.Regular->Coordinates()), (std::vector<float>{400, 0, 100, 0}));
    // A global axis has no coordinate.
    TVariationAxis* global = f.Font.AddVariationAxis(0, true);
    EXPECT_FALSE(global->axisUsed);
    EXPECT_EQ(global->LocationIndex(), -1);
    EXPECT_EQ(f.Regular->Coordinates()->Count(), 4);
}

TEST(FontContainerAxisEdits, AUsedAxisBehindAnUnusedOneTakesPlaceZero) {
    TFontContainer font;
    font.AddVariationAxis(-1, true);
    TFontMaster* master = font.FontMasters()->AddDefault();
    TBaseLayerInstance* shown = font.LayerInstance();
    // Starts the shown location from an empty tuple, so that the growth to one coordinate below
    // can come only from adding the axis.
    shown->SetInstance(TVarTuple());
    TVarInstance* instance = font.VarInstances()->AddInstance();
    // The new axis stands at index 1 of the list but at place 0 of a location, because the global
    // axis before it is not counted. Using the list index for the coordinate would write past the
    // end of these empty locations.
    TVariationAxis* weight = font.AddVariationAxis(1, false);
    EXPECT_EQ(weight->LocationIndex(), 0);
    EXPECT_EQ(Values(*master->Coordinates()), (std::vector<float>{0}));
    EXPECT_EQ(Values(instance->fCoordinates), (std::vector<float>{0}));
    // The tuple is reached through a pointer that may be null, so the test stops here rather than
    // read a count through it.
    ASSERT_NE(shown->Layer()->Tuple(), nullptr);
    EXPECT_EQ(shown->Layer()->Tuple()->Count(), 1);
}

TEST(FontContainerAxisEdits, DeletingAnAxisTakesItsCoordinatesAndSTATRecordsAlong) {
    TVariableFont f;
    // Appended behind weight and width, so it has index 2. Deleting it first leaves the width at
    // index 1 for the second deletion.
    TVariationAxis* unused = f.Font.AddVariationAxis(-1, true);
    TStatAxisValue* onUnused = f.Font.AddAxisValue(unused, 0, u"Upright", true);
    ASSERT_NE(onUnused, nullptr);
    f.Font.AddAxisValue(f.Width, 75, u"Condensed", false);
    f.Font.AddAxisValue(f.Weight, 900, u"Black", false);

    // The unused axis: no coordinate changes, its STAT record goes.
    f.Font.DeleteVariationAxis(2);
    // With no coordinate of its own, the deleted axis must not cost the locations their last
    // value. Only the record on that axis goes, which takes the three STAT records down to two.
    EXPECT_EQ(Values(*f.Condensed->Coordinates()), (std::vector<float>{400, 75}));
    EXPECT_EQ(f.Font.StyleAttributes()->StatAxisValues.Count(), 2);

    // The width axis: its coordinate everywhere and its record.
    f.Font.DeleteVariationAxis(1);
    EXPECT_EQ(f.Font.VariationAxes()->Count(), 1);
    // Condensed goes from {400, 75} to {400}, and the Bold instance from {900, 100} to {900}: what
    // is removed is the coordinate at the width's place, not simply a matching value.
    EXPECT_EQ(Values(*f.Condensed->Coordinates()), (std::vector<float>{400}));
    EXPECT_EQ(Values(f.Font.VarInstances()->Instances(1)->fCoordinates), (std::vector<float>{900}));
    ASSERT_EQ(f.Font.StyleAttributes()->StatAxisValues.Count(), 1);
    EXPECT_EQ(f.Font.StyleAttributes()->StatAxisValues.StatAxisValues(0)->ValueNames.DefaultName(), u"Black");

    // One axis is left, so index 1 is the first one out of range.
    EXPECT_THROW(f.Font.DeleteVariationAxis(1), EArgumentOutOfRangeException);
}

TEST(FontContainerAxisEdits, MovingAnAxisMovesTheCoordinatesOnlyBetweenUsedAxes) {
    TVariableFont f;
    // The arguments are the old and the new index. Bold's {900, 100} becomes {100, 900}, and the
    // Condensed instance's {400, 75} becomes {75, 400}; if the coordinates stayed behind, weights
    // would be read as widths.
    f.Font.MoveVariationAxis(0, 1);
    EXPECT_EQ(f.Font.VariationAxes()->Axes(0), f.Width);
    EXPECT_EQ(Values(*f.Bold->Coordinates()), (std::vector<float>{100, 900}));
    EXPECT_EQ(Values(f.Font.VarInstances()->Instances(2)->fCoordinates), (std::vector<float>{75, 400}));

    // Past an unused axis nothing moves, and the used axes keep their order.
    f.Font.AddVariationAxis(-1, true);
    // The list goes from width, weight, unused to width, unused, weight. The weight changes its
    // index from 1 to 2 but is still the second used axis, so its location place stays 1.
    f.Font.MoveVariationAxis(1, 2);
    EXPECT_EQ(Values(*f.Bold->Coordinates()), (std::vector<float>{100, 900}));
    EXPECT_EQ(f.Weight->LocationIndex(), 1);

    // With three axes the last valid target is 2. The refused move must leave the list as it was,
    // so the weight is still found at index 2 afterwards.
    EXPECT_THROW(f.Font.MoveVariationAxis(2, 3), EArgumentOutOfRangeException);
    EXPECT_EQ(f.Font.VariationAxes()->Axes(2), f.Weight);
}

TEST(FontContainerAxisEdits, ForceGlobalAxesLeavesTheCoordinates) {
    TVariableFont f;
    ASSERT_TRUE(f.Font.IsVariable());
    // Making every axis global ends IsVariable although three masters remain. Unlike deleting an
    // axis, it does not shorten the locations, so Bold still carries two values.
    f.Font.ForceGlobalAxes();
    EXPECT_FALSE(f.Font.IsVariable());
    EXPECT_EQ(Values(*f.Bold->Coordinates()), (std::vector<float>{900, 100}));
}

// ---- masters

TEST(FontContainerMasterEdits, DeletingAMasterTakesItsLayersAndLeavesTheViewOnTheDefault) {
    TVariableFont f;
    // Shows the master that is about to be deleted, so the view has to be led elsewhere; left
    // alone it would go on naming a master that is no longer in the font.
    f.Font.LayerInstance()->SetLayer(f.Bold);
    ASSERT_EQ(f.LayerCount(), 3);
    f.Font.DeleteMaster(1);
    EXPECT_EQ(f.Font.FontMasters()->Count(), 2);
    EXPECT_EQ(f.LayerCount(), 2);
    // Condensed moved from index 2 to 1 when Bold went. Its layer must still belong to it, which
    // would fail if layers were removed or matched by a stale index.
    EXPECT_EQ(f.Glyph->Layers()->FindByLayer(f.Condensed)->BaseLayer(), f.Condensed);
    EXPECT_EQ(f.Font.LayerInstance()->Layer(), f.Regular);

    EXPECT_THROW(f.Font.DeleteMaster(2), EArgumentOutOfRangeException);
    // Deletes the default master itself. Condensed is the one left and has to take over as
    // default, since the font is never left without one here.
    f.Font.DeleteMaster(0);
    EXPECT_EQ(f.Font.FontMasters()->DefaultMaster(), f.Condensed);
    // The only master is refused before its layers go.
    EXPECT_THROW(f.Font.DeleteMaster(0), FontException);
    EXPECT_EQ(f.LayerCount(), 1);
}

TEST(FontContainerMasterEdits, ForceDefaultGivesEveryGlyphALayerForTheNewDefault) {
    TVariableFont f;
    // A master added after the glyph was drawn gets no layer by itself, as the next check
    // confirms. ForceDefault has to supply it, or the glyph would have no drawing at the new
    // default.
    TFontMaster* light = f.AddMaster(u"Light", At({100, 100}));
    ASSERT_EQ(f.Glyph->Layers()->FindByLayer(light), nullptr);
    f.Font.ForceDefault(light);
    EXPECT_EQ(f.Font.FontMasters()->DefaultMaster(), light);
    TGlyphLayerMaster* layer = f.Glyph->Layers()->FindByLayer(light);
    ASSERT_NE(layer, nullptr);
    // Interpolated (extrapolated) from the other masters' drawings.
    EXPECT_FALSE(layer->Outline()->IsEmpty());
}

TEST(FontContainerMasterEdits, ImportingIntoAFontWithGlyphsFillsOnlyEmptyLayersOfMatchingGlyphs) {
    TVariableFont f;
    // The source: "a" by code point under another name, "b" not in the target, both drawn at 300.
    TFontContainer source;
    TFontMaster* sourceMaster = source.FontMasters()->AddDefault();
    sourceMaster->SetName(u"Black");
    // An arbitrary value that the target's masters are not given, so finding it later shows that
    // the metrics came over with the master.
    sourceMaster->Metrics()->f_xhgt = 555;
    // Makes sure there is a default instance to name; that name is later looked for on the
    // instance the import adds.
    source.ForceDefaultInstance();
    source.GetDefaultVarInstance()->fStyleName.SetDefaultName(u"Black");
    source.BeginUpdate();
    TGlyphContainer* a = source.AddGlyph();
    // The name differs from the target's "a" on purpose: the two glyphs can be paired only through
    // the code point U+0061.
    a->fName = u"a.alt";
    source.AddCharacter(0x61, 0);
    AddSquare(a->Layers()->DefaultMaster(), 300);
    TGlyphContainer* b = source.AddGlyph();
    b->fName = u"b";
    AddSquare(b->Layers()->DefaultMaster(), 300);
    source.EndUpdate(false);

    // No master of the target stands at {900, 75}, so the import adds a fourth one, found at index
    // 3.
    f.Font.ImportMaster(source, At({900, 75}));
    ASSERT_EQ(f.Font.FontMasters()->Count(), 4);
    TFontMaster* imported = f.Font.FontMasters()->Items(3);
    EXPECT_EQ(imported->Name(), u"Black");
    EXPECT_EQ(Values(*imported->Coordinates()), (std::vector<float>{900, 75}));
    EXPECT_EQ(imported->Metrics()->f_xhgt, 555);
    // The source's "b" has no partner in the target and is left out: the import fills glyphs, it
    // does not add any.
    EXPECT_EQ(f.Font.Count(), 1);
    TGlyphLayerMaster* layer = f.Glyph->Layers()->FindByLayer(imported);
    ASSERT_NE(layer, nullptr);
    // The target's own three drawings are all 100 wide, so a layer interpolated from them would be
    // 100 as well. A width of 300 can come only from the source.
    EXPECT_DOUBLE_EQ(Width(layer), 300);
    // Its named instance, from the source's default instance.
    TVarInstance* instance = nullptr;
    ASSERT_TRUE(f.Font.VarInstances()->FindByCoordinates(At({900, 75}), instance));
    EXPECT_EQ(instance->fStyleName.DefaultName(), u"Black");

    // A second import at an existing master's layers never overwrites them.
    f.Font.ImportMasterData(f.Bold, source, sourceMaster);
    EXPECT_DOUBLE_EQ(Width(f.Glyph->Layers()->FindByLayer(f.Bold)), 100);
}

TEST(FontContainerMasterEdits, ImportingIntoAnEmptyFontCopiesTheWholeFont) {
    TVariableFont source;
    source.Font.ForceDefaultInstance();
    TFontContainer empty;
    // The location is empty because the target has no axes yet that a coordinate could belong to.
    empty.ImportMaster(source.Font, TVarCoordinates());
    // The source has three masters, and only its default one arrives.
    ASSERT_EQ(empty.FontMasters()->Count(), 1);
    EXPECT_EQ(empty.FontMasters()->DefaultMaster()->Name(), u"Regular");
    ASSERT_EQ(empty.Count(), 1);
    EXPECT_EQ(empty.Items(0)->fName, u"a");
    EXPECT_EQ(empty.GlyphIndexByCodepoint(0x61), 0);
    EXPECT_FALSE(empty.Items(0)->Layers()->MainOutline()->IsEmpty());
    // The import must close whatever update it opened, also on this path that copies the whole
    // font.
    EXPECT_FALSE(empty.IsUpdating());
}

TEST(FontContainerMasterEdits, ImportingSeveralMastersIntoAnEmptyFontCopiesEachGlyphAtTheDefaultMaster) {
    // The source's default is its second master, "Bold": "b" is drawn 300 wide there and 100 in the
    // others, "c" is a composite of "b", and "b" has a note, an expression and a colour layer of "a".
    TVariableFont source;
    source.Font.BeginUpdate();
    TGlyphContainer* b = source.Font.AddGlyph();
    b->fName = u"b";
    b->fGlyphNote = u"wide in Bold";
    b->SetExpressionLSB(u"a");
    TGlyphContainer* c = source.Font.AddGlyph();
    c->fName = u"c";
    for (TFontMaster* master : *source.Font.FontMasters()) {
        // For each master "b" gets its layer before "c" refers to it, and the width 300 in Bold
        // alone later reveals which master a copied drawing was taken from.
        AddSquare(b->Layers()->ForceMaster(master, false), master == source.Bold ? 300 : 100);
        ASSERT_TRUE(c->Layers()->ForceMaster(master, false)->Outline()->AddGlyphMember(b));
    }
    source.Font.EndUpdate(false);
    source.Font.AddDefaultPalette();
    // The arguments are the glyph that gets the colour layer, the glyph drawn as that layer and
    // the palette entry: glyph 1 ("b") shows glyph 0 ("a") in entry 2.
    source.Font.AddColorLayer(1, 0, 2);
    // Must come before "d" and "e" are added. ForceDefault gives every glyph present a layer for
    // the new default, and "d" is meant to have none there.
    source.Font.ForceDefault(source.Bold);
    source.Font.ForceDefaultInstance();
    // "d" is drawn in Regular alone, "e" nowhere.
    source.Font.BeginUpdate();
    TGlyphContainer* d = source.Font.AddGlyph();
    d->fName = u"d";
    AddSquare(d->Layers()->ForceMaster(source.Regular, false), 200);
    source.Font.AddGlyph()->fName = u"e";
    source.Font.EndUpdate(false);

    TFontContainer empty;
    empty.ImportMaster(source.Font, TVarCoordinates());
    ASSERT_EQ(empty.FontMasters()->Count(), 1);
    TFontMaster* master = empty.FontMasters()->DefaultMaster();
    EXPECT_EQ(master->Name(), u"Bold");
    // The five glyphs keep the source's order, a, b, c, d, e, and the indexes used from here on
    // rely on it.
    ASSERT_EQ(empty.Count(), 5);
    for (TGlyphContainer* glyph : empty) {
        SCOPED_TRACE(Utf16ToUtf8(glyph->fName));
        // One layer each, bound to the copy's own master: neither the layers of the other two
        // masters nor a reference to a master of the source may come along.
        ASSERT_EQ(glyph->Layers()->Count(), 1);
        EXPECT_EQ(glyph->Layers()->Items(0)->Master(), master);
    }
    TGlyphContainer* copiedB = empty.Items(1);
    EXPECT_DOUBLE_EQ(Width(copiedB->Layers()->DefaultMaster()), 300);
    EXPECT_EQ(copiedB->fGlyphNote, u"wide in Bold");
    EXPECT_EQ(copiedB->ExpressionLSB(), u"a");
    ASSERT_EQ(copiedB->ColorGlyphs()->Count(), 1);
    // Compares addresses, not names: the colour layer has to point at the copy's "a", as a pointer
    // into the source would dangle once that font is gone.
    EXPECT_EQ(copiedB->ColorGlyphs()->Items(0)->Glyph(), empty.Items(0));
    EXPECT_EQ(copiedB->ColorGlyphs()->Items(0)->PaletteEntryIndex(), 2);
    // The composite's member is the copy's "b", whose drawing it shows.
    TOutlineBase* composite = empty.Items(2)->Layers()->MainOutline();
    ASSERT_EQ(composite->Elements().OutlineComponents().Count(), 1);
    EXPECT_EQ(composite->Elements().OutlineComponents().Items(0)->fGlyph, copiedB);
    EXPECT_DOUBLE_EQ(Width(empty.Items(2)->Layers()->DefaultMaster()), 300);
    // Without an own layer at the source's default the drawing is the one the source shows there.
    const std::unique_ptr<TLayerInstance> shown = d->Layers()->InstanceNeededEx(source.Bold);
    EXPECT_EQ(empty.Items(3)->Layers()->DefaultMaster()->Outline()->BoundingBox(),
              shown->Layer()->Outline()->BoundingBox());
    // A glyph drawn nowhere still gets its layer, as the loop above requires, but the outline in
    // it stays empty.
    EXPECT_TRUE(empty.Items(4)->Layers()->DefaultMaster()->Outline()->IsEmpty());
    EXPECT_FALSE(empty.IsUpdating());
}

// ---- instances and the export's reductions

TEST(FontContainerInstanceEdits, AddedInstancesStandAtTheAxesDefaults) {
    TVariableFont f;
    TVarInstance* added = f.Font.AddVarInstance();
    // The weight's default is 400 and the width's is 100, so the new instance has the same
    // location as "Regular"; a location already in use is no reason to refuse it.
    EXPECT_EQ(Values(added->fCoordinates), (std::vector<float>{400, 100}));
    EXPECT_EQ(f.Font.VarInstances()->Count(), 4);
    // Four instances become three and the rest move up, which brings "Bold" to index 0 and makes
    // index 3 the first one out of range below.
    f.Font.DeleteInstance(0);
    EXPECT_EQ(f.Font.VarInstances()->Instances(0)->fStyleName.DefaultName(), u"Bold");
    EXPECT_THROW(f.Font.DeleteInstance(3), EArgumentOutOfRangeException);
}

TEST(FontContainerVariableReductions, RemoveVarAloneDropsTheLayersOfTheDeletedMasters) {
    TVariableFont f;
    // The view starts on a master that RemoveVar deletes, so this also checks that it falls back
    // to the default.
    f.Font.LayerInstance()->SetLayer(f.Condensed);
    f.Font.RemoveVar();
    EXPECT_EQ(f.Font.FontMasters()->Count(), 1);
    EXPECT_EQ(f.LayerCount(), 1);
    EXPECT_EQ(f.Glyph->Layers()->Items(0)->BaseLayer(), f.Regular);
    EXPECT_EQ(f.Font.LayerInstance()->Layer(), f.Regular);
    // Of the instances only the one at the default location {400, 100} survives; Bold differs in
    // weight and Condensed in width.
    ASSERT_EQ(f.Font.VarInstances()->Count(), 1);
    EXPECT_EQ(f.Font.VarInstances()->Instances(0)->fStyleName.DefaultName(), u"Regular");
    EXPECT_FALSE(f.Font.IsVariable());
}

TEST(FontContainerVariableReductions, RemoveVarKeepsTheSTATValuesOfTheDefaultLocationOnly) {
    TVariableFont f;
    f.Font.AddAxisValue(f.Weight, 400, u"Regular", true);
    f.Font.AddAxisValue(f.Weight, 900, u"Black", false);
    f.Font.AddAxisValue(f.Width, 75, u"Condensed", false);
    // No instance at the default location: every instance goes.
    f.Font.DeleteInstance(0);
    f.Font.RemoveVar();
    EXPECT_EQ(f.Font.VarInstances()->Count(), 0);
    // The defaults are 400 and 100. Of the three values the weight 400 matches and stays, while
    // the weight 900 and the width 75 go.
    ASSERT_EQ(f.Font.StyleAttributes()->StatAxisValues.Count(), 1);
    EXPECT_EQ(f.Font.StyleAttributes()->StatAxisValues.StatAxisValues(0)->ValueNames.DefaultName(),
              u"Regular");
}

TEST(FontContainerVariableReductions, ForceSingleInstanceKeepsMastersAxesAndInstances) {
    TVariableFont f;
    f.Font.ForceSingleInstance();
    // Only the glyph's layers are reduced, from three to one. Unlike RemoveVar, the call leaves
    // the font's description of its variation whole, so IsVariable stays true.
    EXPECT_EQ(f.LayerCount(), 1);
    EXPECT_EQ(f.Font.FontMasters()->Count(), 3);
    EXPECT_EQ(f.Font.VarInstances()->Count(), 3);
    EXPECT_TRUE(f.Font.IsVariable());
}

TEST(FontContainerVariableReductions, TruncateDropsWhatLiesOutsideTheAxesRanges) {
    TVariableFont f;
    // Each added instance has its own reason to go: "Thin" lies below the weight range, "Wide" is
    // half a unit above the width's 100, "Short" has one coordinate for two axes, and "Edge" falls
    // out once the weight ends at 800.
    f.AddInstance(u"Thin", At({50, 100}));
    f.AddInstance(u"Wide", At({400, 100.5f}));
    f.AddInstance(u"Short", At({400}));
    f.AddInstance(u"Edge", At({900, 75}));
    // The masters give the weight axis 400 .. 900.
    f.Font.AddAxisValue(f.Weight, 900, u"Black", false);
    f.Font.AddAxisValue(f.Weight, 400, u"Regular", true);
    // Out of the range now that the axis is narrowed.
    f.Weight->maxValue = 800;
    f.Font.TruncateVariableFont();
    std::vector<std::u16string> kept;
    for (const TVarInstance* instance : *f.Font.VarInstances()) {
        kept.push_back(instance->fStyleName.DefaultName());
    }
    // "Bold" at weight 900 goes with the added four. "Condensed" stays although its width 75 is
    // exactly the axis minimum, so the ends of a range count as inside.
    EXPECT_EQ(kept, (std::vector<std::u16string>{u"Regular", u"Condensed"}));
    ASSERT_EQ(f.Font.StyleAttributes()->StatAxisValues.Count(), 1);
    EXPECT_EQ(f.Font.StyleAttributes()->StatAxisValues.StatAxisValues(0)->ValueNames.DefaultName(),
              u"Regular");
}

TEST(FontContainerVariableReductions, ApplyVariationsMovesCodePointsToTheSubstitutesWhereTheyApply) {
    TVariableFont f;
    f.Font.BeginUpdate();
    TGlyphContainer* heavy = f.Font.AddGlyph();
    heavy->fName = u"a.heavy";
    f.Font.EndUpdate(false);
    TOpenTypeFeatureSet* set = f.Font.FeatureSet();
    TAbstractFeatureSetLookup* lookup = set->AddLookup(&TGSUBSingleLookup::Create);
    // The cast is valid because the lookup was made by TGSUBSingleLookup's factory just above, so
    // its subtables are of that kind.
    auto* sub = static_cast<TGSUBSingleLookupSub*>(lookup->AddSubTable());
    TGSUBSimpleItem* item = sub->Items().AddItem();
    // Input and output are glyph classes, here holding one glyph each, so the item replaces "a"
    // with "a.heavy".
    item->Input().Add(set->GlyphClasses()->ForceByGlyph(f.Glyph));
    item->Output().Add(set->GlyphClasses()->ForceByGlyph(heavy));
    // The tag is packed with its first letter in the lowest byte, which gives 0x6E727672. The
    // feature rvrn is OpenType's required variation alternates.
    const TOpenTypeFeatureTagRec rvrn(static_cast<uint32_t>('r' | 'v' << 8 | 'r' << 16 | 'n' << 24));
    // Two features share the tag. This one has no lookup and stands for the ordinary state; the
    // other carries the lookup and takes its place where the condition holds.
    TOpenTypeFeature* from = set->AddFeature(rvrn);
    TOpenTypeFeature* to = set->AddFeature(rvrn);
    to->Lookups()->Add(lookup);
    TOpenTypeFeatureVariation* variation = set->Variations()->AddVariation();
    // The range is in user units of the weight axis. Regular at 400 is below it, and Bold at 900
    // sits on its upper end, which still counts as a match.
    variation->Conditions()->AddConditionUser(f.Weight, 600, 900);
    variation->Substitutions()->AddSubstitution(from, to);

    // The regular weight lies outside the condition: the character map stays.
    f.Font.ApplyVariations(f.Regular);
    EXPECT_EQ(f.Font.GlyphIndexByCodepoint(0x61), 0);
    f.Font.BeginUpdate();
    f.Font.ApplyVariations(f.Bold);
    f.Font.EndUpdate(false);
    // The code point has moved from glyph 0 to glyph 1, and "a" must have given it up: one left on
    // both would make the character map ambiguous.
    EXPECT_EQ(f.Font.GlyphIndexByCodepoint(0x61), 1);
    EXPECT_EQ(f.Glyph->Codepoints().Count(), 0);
}

} // namespace
} // namespace QM_UNITY_ID
