// The font-wide services that the font import and the font properties rely on: instance classes from
// their locations, names for unnamed masters, caret offsets, metric expressions and the repair of the
// family and style names.

#include "fontcontainer/font_container.h"

#include "support/font_outline_fixture.h"

#include "fontcontainer/glyph_container.h"
#include "fontdata/records/font_data_types.h"
#include "fontdata/records/global_metrics.h"
#include "outline/glyph_layer.h"
#include "outline/glyph_layers.h"
#include "outline/outline_metrics.h"
#include "variation/base_layers.h"
#include "variation/font_masters.h"
#include "variation/named_instances.h"
#include "variation/style_attributes.h"
#include "variation/variation_axes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace qm;
using qm::testing::TFixtureContour;
using qm::testing::TFixtureGlyph;
using qm::testing::TFontOutlineDump;

namespace QM_UNITY_ID {
namespace {

// Builds small fonts in memory, runs one font-wide service on them and compares the fields it
// leaves behind. The helpers set up what a service reads: axes come first, because a location
// holds one coordinate for each used axis, then STAT values, masters and instances. Masters are
// created without a name so that the naming service has something to fill in. The caret and metric
// tests start from an outline dump instead, since they depend on measured glyphs. No fonts are
// shared between tests, so the order of calls matters only within one.
TVarCoordinates At(std::initializer_list<float> aValues) {
    TVarCoordinates coordinates;
    for (float v : aValues) {
        coordinates.Add(v);
    }
    return coordinates;
}

// Axes are numbered in the order of the calls, so the first used axis added gives coordinate 0 of
// the locations in a test. An axis added with aUsed false takes no place in a location.
TVariationAxis* AddAxis(TFontContainer& aFont, const TTag& aTag, double aMin, double aDefault, double aMax,
                        bool aUsed = true) {
    TVariationAxis* axis = aFont.VariationAxes()->AddVariationAxis();
    axis->InitByTag(aTag);
    // The limits are written after InitByTag, so the test's own numbers stand whatever the tag
    // initialisation puts there.
    axis->minValue = aMin;
    axis->defaultValue = aDefault;
    axis->maxValue = aMax;
    axis->axisUsed = aUsed;
    // Runs last, when axisUsed has its final value, so that the ids are rebuilt for the axes as
    // the test wants them.
    aFont.VariationAxes()->RebuildIds();
    return axis;
}

// A format 1 record gives one name to one value on one axis. An elidable name is left out when a
// full name is put together from several axes.
TStatAxisValue* AddStatValue(TFontContainer& aFont, TVariationAxis* aAxis, double aValue,
                             const char16_t* aName, bool aElidable = false) {
    TStatAxisValue* record = aFont.StyleAttributes()->StatAxisValues.AddStatAxisValue();
    record->format = 1;
    record->AddAxisValue(aAxis, aValue);
    record->ValueNames.SetDefaultName(aName);
    record->fElidable = aElidable;
    return record;
}

// The first call in a font makes the default master and later calls add further ones, so a test
// has to ask for its default location first.
TFontMaster* MasterAt(TFontContainer& aFont, const TVarCoordinates& aCoordinates) {
    TFontMaster* master = aFont.FontMasters()->Count() == 0 ? aFont.FontMasters()->AddDefault()
                                                            : aFont.FontMasters()->AddMaster();
    master->SetCoordinates(aCoordinates);
    // An empty name is what marks a master as unnamed. ProcessFontMasters keeps a name that is
    // already there.
    master->SetName(u"");
    return master;
}

// ---- instance classes

TEST(FontContainerInstanceClasses, WeightWidthAndPanoseFollowTheLocation) {
    struct Case {
        float weight, width;
        uint8_t familyType;
        int32_t weightClass, widthClass;
        uint8_t panoseWeight; // 0: left as it was
    };
    // The two half values show rounding to the even neighbour: 350.5 gives 350 and 351.5 gives
    // 352. Width 93.75 lies midway between 87.5 (class 4) and 100 (class 5) and takes the lower
    // class. The Panose weight is written for family types 2, 3 and 4, while types 0 and 5 keep
    // their 0.
    const std::vector<Case> cases = {
        {700, 100, 2, 700, 5, 8},   {400, 125, 3, 400, 7, 5}, {350.5f, 75, 4, 350, 3, 5},
        {351.5f, 50, 2, 352, 1, 5}, {900, 200, 5, 900, 9, 0}, {100, 93.75f, 0, 100, 4, 0},
    };
    for (const Case& c : cases) {
        // A new font for each case keeps a class or Panose weight from the previous case from
        // passing as a result.
        TFontContainer font;
        // Weight is added before width, which makes c.weight coordinate 0 and c.width coordinate 1
        // below.
        AddAxis(font, Tag("wght"), 100, 400, 900);
        AddAxis(font, Tag("wdth"), 50, 100, 200);
        TVarInstance* instance = font.VarInstances()->AddInstance();
        instance->fCoordinates = At({c.weight, c.width});
        // The family type has to be set before the update, because it decides whether the Panose
        // weight is touched at all.
        instance->fPanose.FamilyType = c.familyType;
        font.UpdateAxisValues(*instance);
        EXPECT_EQ(instance->fWeightClass, c.weightClass) << c.weight;
        EXPECT_EQ(instance->fWidthClass, c.widthClass) << c.width;
        EXPECT_EQ(instance->fPanose.Weight, c.panoseWeight) << c.weight << " family " << int(c.familyType);
    }
}

TEST(FontContainerInstanceClasses, UnusedAxesAndShortLocationsChangeNothing) {
    TFontContainer font;
    AddAxis(font, Tag("wght"), 100, 400, 900, false);
    AddAxis(font, Tag("wdth"), 50, 100, 200);
    TVarInstance* instance = font.VarInstances()->AddInstance();
    // One coordinate: the used width axis (location 0); the weight axis is not used.
    instance->fCoordinates = At({125});
    font.UpdateAxisValues(*instance);
    // Had 125 been taken for a weight, this class would have changed. It went to the width axis,
    // where 125 gives class 7.
    EXPECT_EQ(instance->fWeightClass, 400);
    EXPECT_EQ(instance->fWidthClass, 7);
    instance->fCoordinates.Clear();
    // Class 3 differs both from the 7 of the first update and from the normal 5, so either a
    // leftover or a reset would show up after the update with an empty location.
    instance->fWidthClass = 3;
    font.UpdateAxisValues(*instance);
    EXPECT_EQ(instance->fWidthClass, 3);
}

// ---- master names

TEST(FontContainerMasterNames, UnnamedMastersAreNamedFromInstancesStatValuesOrAxisValues) {
    TFontContainer font;
    TVariationAxis* weight = AddAxis(font, Tag("wght"), 100, 400, 900);
    TVariationAxis* width = AddAxis(font, Tag("wdth"), 75, 100, 100);
    // Weight 400 and width 100 are both elidable, so a master at (400, 100) has no words left of
    // its own. Bold is not elidable.
    AddStatValue(font, weight, 400, u"Regular", true);
    AddStatValue(font, weight, 700, u"Bold");
    AddStatValue(font, width, 100, u"Normal", true);
    TFontMaster* regular = MasterAt(font, At({400, 100}));
    TFontMaster* boldCondensed = MasterAt(font, At({700, 75}));
    TFontMaster* light = MasterAt(font, At({350, 100}));
    TFontMaster* semiBold = MasterAt(font, At({600, 87.5f}));
    TFontMaster* odd = MasterAt(font, At({650, 100}));
    TFontMaster* named = MasterAt(font, At({900, 100}));
    // A master with a name is passed over, although its weight of 900 could have been given a
    // word.
    named->SetName(u"Heavy");
    TVarInstance* instance = font.VarInstances()->AddInstance();
    // This is exactly the location of boldCondensed, so the instance's style name is taken before
    // any name is put together from STAT values.
    instance->fCoordinates = At({700, 75});
    instance->fStyleName.SetDefaultName(u"Bold Condensed");
    font.StyleAttributes()->ElidedFallbackNames.SetDefaultName(u"Roman");

    // One call names all the masters, so the axes, STAT values, instances and fallback name have
    // to be complete by now.
    font.ProcessFontMasters();
    // Every axis elided: the elided fallback name.
    EXPECT_EQ(regular->Name(), u"Roman");
    EXPECT_EQ(boldCondensed->Name(), u"Bold Condensed");
    // 350 lies in no STAT value (the nearest, 400, is not at it): the axis value; width 100 is elided.
    EXPECT_EQ(light->Name(), u"wght=350");
    // No STAT value at weight 600 or width 87.5: both axes by their registered words.
    EXPECT_EQ(semiBold->Name(), u"SemiBold SemiCondensed");
    // A weight between the registered ones keeps the tag form.
    EXPECT_EQ(odd->Name(), u"wght=650");
    EXPECT_EQ(named->Name(), u"Heavy");
}

TEST(FontContainerMasterNames, RegisteredWordsAndUnusedAxesInAxisOrder) {
    TFontContainer font;
    // The italic axis is not used, so the locations below hold only a weight. Its STAT name for
    // value 0 still enters the master names.
    TVariationAxis* italic = AddAxis(font, Tag("ital"), 0, 0, 1, false);
    TVariationAxis* weight = AddAxis(font, Tag("wght"), 100, 400, 900);
    AddStatValue(font, italic, 0, u"Upright");
    // The weight axis comes first in axis order.
    italic->axisOrdering = 1;
    // This reverses the order in which the axes were added. With the order of adding, the name
    // would read "Upright Bold".
    weight->axisOrdering = 0;
    TFontMaster* bold = MasterAt(font, At({700}));
    TFontMaster* regular = MasterAt(font, At({400}));
    // The same location as bold gives the same text, and the later master receives the number.
    TFontMaster* twin = MasterAt(font, At({700}));
    font.ProcessFontMasters();
    EXPECT_EQ(bold->Name(), u"Bold Upright");
    // The regular weight adds nothing but the unused axis's STAT name.
    EXPECT_EQ(regular->Name(), u"Upright");
    // Names are made unique and every master has a colour.
    EXPECT_EQ(twin->Name(), u"Bold Upright (1)");
}

TEST(FontContainerMasterNames, ANameLeftEmptyFallsBackToTheStyleOrTheAxesText) {
    {
        // A static font: the default instance's style.
        TFontContainer font;
        // A font without axes has an empty location.
        TFontMaster* master = MasterAt(font, At({}));
        // Makes sure that there is a default instance before the next line asks for it and sets
        // its style.
        font.ForceDefaultInstance();
        font.GetDefaultVarInstance()->fStyleName.SetDefaultName(u"Book");
        font.ProcessFontMasters();
        EXPECT_EQ(master->Name(), u"Book");
    }
    {
        // A variable font whose only axis gives a blank word (the regular weight) and no STAT value:
        // the axes' text of the location.
        TFontContainer font;
        AddAxis(font, Tag("wght"), 100, 400, 900);
        TFontMaster* master = MasterAt(font, At({400}));
        font.ProcessFontMasters();
        // The expected text comes from the axes themselves, so the test fixes where the name is
        // taken from and not how it is worded.
        EXPECT_EQ(master->Name(), font.VariationAxes()->DisplayName(At({400})));
        // Two empty strings would satisfy the comparison above, so the name is also required to
        // hold some text.
        EXPECT_FALSE(master->Name().empty());
    }
}

// ---- caret offsets

TFixtureContour Box(double aLeft, double aBottom, double aRight, double aTop) {
    // The corners run counterclockwise from the lower left one.
    return {true,
            {{aLeft, aBottom, true}, {aRight, aBottom, true}, {aRight, aTop, true}, {aLeft, aTop, true}}};
}

// Glyph 1 is an upright stem from 100 to 200 in an advance of 300, so without a slant its two side
// bearings are equal at 100. Whatever difference is measured comes from the angle alone.
std::unique_ptr<TFontContainer> ItalicFont(double aItalicAngle, bool aWithI = true) {
    TFontOutlineDump dump;
    dump.unitsPerEm = 1000;
    dump.italicAngle = aItalicAngle;
    dump.glyphs = {TFixtureGlyph{".notdef", 500, {}, {}},
                   TFixtureGlyph{"I", 300, {Box(100, 0, 200, 700)}, {}}};
    auto font = qm::testing::BuildFontFromOutlineDump(dump);
    font->GlobalMetrics()->fUnitsPerEm = 1000;
    if (aWithI) {
        font->AddCharacter(0x0049, 1);
    }
    return font;
}

TEST(FontContainerCaretOffsets, AnItalicFontTakesHalfTheSlantedSideBearingDifferenceOfI) {
    auto font = ItalicFont(-12);
    font->CalcCaretOffsets();
    TFontMaster* master = font->FontMasters()->DefaultMaster();
    const TOutlineMetrics& metrics = *font->Items(1)->DefaultMetrics();
    // An upright stem 700 units tall measured along a 12 degree slant: its side bearings differ by
    // 700 tan 12 degrees.
    EXPECT_EQ(std::abs(master->Metrics()->f_hcof), 74);
    // Fixes the direction as well: the slanted left bearing minus the slanted right one, halved
    // and then rounded.
    EXPECT_EQ(master->Metrics()->f_hcof,
              RoundToInt((metrics.ValueLSBSlanted() - metrics.ValueRSBSlanted()) / 2));
}

TEST(FontContainerCaretOffsets, UprightFontsSetOffsetsAndFontsWithoutIAreLeftAlone) {
    auto upright = ItalicFont(0);
    upright->CalcCaretOffsets();
    EXPECT_EQ(upright->FontMasters()->DefaultMaster()->Metrics()->f_hcof, 0);

    auto withoutI = ItalicFont(-12, false);
    withoutI->CalcCaretOffsets();
    EXPECT_EQ(withoutI->FontMasters()->DefaultMaster()->Metrics()->f_hcof, 0);

    auto set = ItalicFont(-12);
    // An offset other than zero counts as already set. It must come through as 5 and not be
    // replaced by the 74 units that the slant would give.
    set->FontMasters()->DefaultMaster()->Metrics()->f_hcof = 5;
    set->CalcCaretOffsets();
    EXPECT_EQ(set->FontMasters()->DefaultMaster()->Metrics()->f_hcof, 5);
}

// ---- metric expressions

TEST(FontContainerMetricExpressions, OnlyCompositesWhoseFirstMemberGivesTheMetricsGetBaseExpressions) {
    TFontOutlineDump dump;
    dump.unitsPerEm = 1000;
    qm::testing::TFixtureComponent base;
    base.glyph = "A";
    base.index = 0;
    // This flag says that the composite takes its metrics from this component. The copy below
    // clears it, so the two differ in nothing else.
    base.flags = qm::testing::kFixtureUseMyMetrics;
    qm::testing::TFixtureComponent plain = base;
    plain.flags = 0;
    // Four cases in glyph order: a simple glyph, a composite with the flag and the same advance,
    // one without the flag, and one with the flag but an advance of 700 against the 600 of its
    // base.
    dump.glyphs = {TFixtureGlyph{"A", 600, {Box(0, 0, 600, 700)}, {}},
                   TFixtureGlyph{"Aacute", 600, {}, {base}}, TFixtureGlyph{"Agrave", 600, {}, {plain}},
                   TFixtureGlyph{"Awide", 700, {}, {base}}};
    auto font = qm::testing::BuildFontFromOutlineDump(dump);
    font->SetUseMetricsExpressions();
    EXPECT_EQ(font->Items(0)->ExpressionAW(), u"");
    EXPECT_EQ(font->Items(1)->ExpressionAW(), u"base()");
    EXPECT_EQ(font->Items(2)->ExpressionAW(), u"");
    // The flag alone is not enough: base() would stand for 600 here, while the glyph is 700 wide.
    EXPECT_EQ(font->Items(3)->ExpressionAW(), u"");
}

// ---- family and style names

TEST(FontContainerFontNames, EmptyNamesComeFromTheLegacyListsWhichAreEmptiedWhenTheSame) {
    TFontContainer font;
    font.ForceDefaultInstance();
    TVarInstance* instance = font.GetDefaultVarInstance();
    instance->fNameFontFamily.SetDefaultName(u"Sans");
    // A second language shows that the whole list of names is carried over, not just the default
    // one.
    instance->fNameFontFamily.ForceName(1031, u"Sans");
    instance->fNameFontSubfamily.SetDefaultName(u"Bold");
    instance->fStyleName.SetDefaultName(u"Bold Condensed");
    font.FixFontNames();
    EXPECT_EQ(font.GlobalMetrics()->FontName().DefaultName(), u"Sans");
    EXPECT_EQ(font.GlobalMetrics()->FontName().NameByLanguage(1031), u"Sans");
    // The font name was empty and took both entries. The legacy list then said the same as the
    // font name and was emptied.
    EXPECT_EQ(instance->fNameFontFamily.Count(), 0);
    // The style had a text of its own: the legacy subfamily differs and stays.
    EXPECT_EQ(instance->fStyleName.DefaultName(), u"Bold Condensed");
    EXPECT_EQ(instance->fNameFontSubfamily.DefaultName(), u"Bold");
    // The default master takes the style name of the instance at its location.
    EXPECT_EQ(font.FontMasters()->DefaultMaster()->Name(), u"Bold Condensed");
}

TEST(FontContainerFontNames, WithoutANamedInstanceAtTheDefaultMasterNothingChanges) {
    TFontContainer font;
    TFontMaster* master = font.FontMasters()->AddDefault();
    master->SetName(u"Master");
    // The family name sits only on fDummy, which is not a named instance at the default master.
    // The font name staying empty shows that it is not used as a source.
    font.VarInstances()->fDummy->fNameFontFamily.SetDefaultName(u"Sans");
    font.FixFontNames();
    EXPECT_EQ(font.GlobalMetrics()->FontName().DefaultName(), u"");
    EXPECT_EQ(master->Name(), u"Master");
}

} // namespace
} // namespace QM_UNITY_ID
