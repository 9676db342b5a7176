// A variable font cut down to a variable-font subset: pinned and narrowed axes, the masters, instances,
// glyph layers and STAT values that remain, a discrete italic axis, and the failures.

#include "fontcontainer/font_container.h"

#include "support/font_outline_fixture.h"
#include "support/variation_axis_fixture.h"

#include "fontcontainer/glyph_container.h"
#include "fontdata/streams/font_streams.h"
#include "outline/glyph_layer.h"
#include "outline/glyph_layers.h"
#include "rtl/exceptions.h"
#include "variation/base_layers.h"
#include "variation/font_masters.h"
#include "variation/named_instances.h"
#include "variation/style_attributes.h"
#include "variation/variable_font_subsets.h"
#include "variation/variation_axes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace qm;

namespace QM_UNITY_ID {
namespace {

// wght 100..900 (default 400) and a discrete ital 0..1; masters at every corner, the default at
// (400, 0); an instance per master and one glyph drawn in every master.
class TSubsetFont {
public:
    // Axes come first because each master location holds one coordinate per axis, in the order
    // added: weight, then italic. The masters end up as 0 at (400, 0), 1 at (100, 0), 2 at (900,
    // 0), 3 at (400, 1) and 4 at (900, 1). There is none at (100, 1), and the tests rely on both
    // that gap and these indexes.
    TSubsetFont() {
        Weight = AddAxis(Tag("wght"), 100, 400, 900);
        Italic = AddAxis(Tag("ital"), 0, 0, 1);
        Italic->axisDiscrete = true;
        Font.FontMasters()->AddDefault()->SetCoordinates(TVarCoordinates{400, 0});
        for (const TVarCoordinates& at : {TVarCoordinates{100, 0}, TVarCoordinates{900, 0},
                                          TVarCoordinates{400, 1}, TVarCoordinates{900, 1}}) {
            Font.FontMasters()->AddMaster()->SetCoordinates(at);
        }
        // Paired with the masters by index, so this list must stay as long as the master list and
        // in the same order.
        const char16_t* names[] = {u"Regular", u"Thin", u"Black", u"Italic", u"Black Italic"};
        for (int32_t i = 0; i < Font.FontMasters()->Count(); ++i) {
            TVarInstance* instance = Font.VarInstances()->AddInstance();
            instance->fCoordinates = *Font.FontMasters()->Items(i)->Coordinates();
            instance->fStyleName.SetDefaultName(names[i]);
            instance->fInclude = true;
        }
        Font.StyleAttributes()->ElidedFallbackNames.SetDefaultName(u"Regular");
        // Three STAT values, all on the weight axis; narrowing the range is expected to drop those
        // outside it.
        Font.AddAxisValue(Weight, 100, u"Thin", false);
        Font.AddAxisValue(Weight, 400, u"Regular", true);
        Font.AddAxisValue(Weight, 900, u"Black", false);
        Font.UpdateAxesValues();
        Font.BeginUpdate();
        Glyph = Font.AddGlyph();
        // Each master draws the same three points, so the layers are point compatible and a layer
        // can be interpolated at a weight that has no master.
        for (TFontMaster* master : *Font.FontMasters()) {
            qm::testing::TFixtureGlyph square{
                "a", 500, {{true, {{0, 0, true}, {100, 0, true}, {100, 100, true}}}}, {}};
            qm::testing::AddFixtureContours(
                Glyph->Layers()->ForceMaster(master, false)->Outline()->Elements(), square,
                TBezierCurve::bcQuadraticTTF);
        }
        Font.EndUpdate(false);
        Definition.fName = u"Subset Font";
    }

    TVariationAxis* AddAxis(const TTag& aTag, double aMin, double aDefault, double aMax) {
        return qm::testing::AddTaggedAxis(Font, aTag, aMin, aDefault, aMax);
    }

    // Gives one inner vector per master, in list order. A pinned axis drops out of the
    // coordinates, so the vectors shrink from two values to one when a single axis stays in use.
    std::vector<std::vector<float>> MasterLocations() const {
        std::vector<std::vector<float>> locations;
        for (const TFontMaster* master : *Font.FontMasters()) {
            locations.emplace_back(master->Coordinates()->begin(), master->Coordinates()->end());
        }
        return locations;
    }
    std::vector<std::u16string> InstanceNames() const {
        std::vector<std::u16string> names;
        for (const TVarInstance* instance : *Font.VarInstances()) {
            names.push_back(instance->fStyleName.DefaultName());
        }
        return names;
    }

    // The three pointers below refer to objects inside this font. The tests read them again after
    // SubSet, which keeps an unused axis object and only clears its axisUsed flag.
    TFontContainer Font;
    TVariationAxis* Weight = nullptr;
    TVariationAxis* Italic = nullptr;
    TGlyphContainer* Glyph = nullptr;
    TVFVariableFont Definition;
};

TEST(FontContainerSubset, ASubsetNamingNoAxisPinsEveryAxisAtItsDefault) {
    // The definition holds no entries, so weight is fixed at 400 and italic at 0. Only the master,
    // layer and instance at (400, 0) are left of the five.
    TSubsetFont f;
    f.Font.SubSet(f.Definition);
    EXPECT_FALSE(f.Font.IsVariable());
    EXPECT_FALSE(f.Weight->axisUsed);
    ASSERT_EQ(f.Font.FontMasters()->Count(), 1);
    // With both axes pinned, no coordinate remains in the default master's location.
    EXPECT_EQ(f.Font.FontMasters()->DefaultMaster()->Coordinates()->Count(), 0);
    EXPECT_EQ(f.Glyph->Layers()->Count(), 1);
    EXPECT_EQ(f.InstanceNames(), (std::vector<std::u16string>{u"Regular"}));
    // The subset's own name goes to the dummy instance, which is not part of the list
    // InstanceNames walks.
    EXPECT_EQ(f.Font.VarInstances()->fDummy->fStyleName.DefaultName(), u"Subset Font");
}

TEST(FontContainerSubset, AUserMinimumAloneKeepsTheMaximumAndTheDefault) {
    TSubsetFont f;
    // The entry refers to the axis by its name, not by its tag. Italic has no entry and is
    // therefore pinned.
    f.Definition.AddSubset()->fName = u"Weight";
    f.Definition.Items(0)->SetUserMinimum(250);
    f.Font.SubSet(f.Definition);
    EXPECT_TRUE(f.Weight->axisUsed);
    EXPECT_DOUBLE_EQ(f.Weight->minValue, 250);
    EXPECT_DOUBLE_EQ(f.Weight->defaultValue, 400);
    EXPECT_DOUBLE_EQ(f.Weight->maxValue, 900);
    // The italic axis is discrete: pinned at its default, it leaves the locations.
    EXPECT_FALSE(f.Italic->axisUsed);
    // Masters with italic 1 go, and so does the one at 100, which lies below 250. The survivors
    // keep their order, and a master for the new lower edge follows them.
    EXPECT_EQ(f.MasterLocations(), (std::vector<std::vector<float>>{{400}, {900}, {250}}));
    EXPECT_EQ(f.Font.FontMasters()->DefaultMaster()->Coordinates()->Items(0), 400);
    // Every master has its layer, the new one at 250 interpolated.
    EXPECT_EQ(f.Glyph->Layers()->Count(), 3);
    // No instance is made for the new master at 250: Thin is out of range and both italic
    // instances belong to the other side of the pinned axis.
    EXPECT_EQ(f.InstanceNames(), (std::vector<std::u16string>{u"Regular", u"Black"}));
    // The STAT value below the range goes.
    ASSERT_EQ(f.Font.StyleAttributes()->StatAxisValues.Count(), 2);
}

TEST(FontContainerSubset, ADiscreteItalicAxisAtOneKeepsTheItalicMasters) {
    TSubsetFont f;
    TVFSubset* italic = f.Definition.AddSubset();
    italic->fName = u"Italic";
    italic->SetUserValue(1);
    // Named without values: the weight axis keeps its whole range.
    f.Definition.AddSubset()->fName = u"Weight";
    f.Font.SubSet(f.Definition);
    // Pinning italic at 1 also changes the elided fallback name, which the fixture had set to
    // Regular.
    EXPECT_EQ(f.Font.StyleAttributes()->ElidedFallbackNames.DefaultName(), u"Italic");
    // The masters at (400, 1) and (900, 1) remain, and the former becomes the default. As nothing
    // was drawn at (100, 1), the master at the lower end is created and comes last.
    EXPECT_EQ(f.MasterLocations(), (std::vector<std::vector<float>>{{400}, {900}, {100}}));
    EXPECT_EQ(f.Font.FontMasters()->DefaultMaster()->Coordinates()->Items(0), 400);
    EXPECT_FALSE(f.Italic->axisUsed);
    EXPECT_TRUE(f.Weight->axisUsed);
    EXPECT_DOUBLE_EQ(f.Weight->minValue, 100);
    // Only existing instances are kept, so the created master at 100 brings no third name.
    EXPECT_EQ(f.InstanceNames(), (std::vector<std::u16string>{u"Italic", u"Black Italic"}));
}

TEST(FontContainerSubset, ADiscreteLocationWithoutMasterAndAnEmptyFontFail) {
    TSubsetFont f;
    // Removes the master at (400, 1). Weight has no entry below and is pinned at 400, so the
    // subset needs exactly this location as its default; the remaining italic master at (900, 1)
    // does not replace it.
    f.Font.DeleteMaster(3);
    TVFSubset* italic = f.Definition.AddSubset();
    italic->fName = u"Italic";
    italic->SetUserValue(1);
    try {
        f.Font.SubSet(f.Definition);
        ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
        // Searching backwards from position 0 can match only at the start, which makes this a
        // prefix test. The coordinates that follow in the message are left unchecked.
        EXPECT_EQ(Utf16ToUtf8(e.Message()).rfind("No default master defined at location (", 0), 0u)
            << Utf16ToUtf8(e.Message());
    }

    TFontContainer empty;
    TVFVariableFont definition;
    definition.fName = u"Narrow";
    try {
        // A font without masters fails with a different message, one that carries the definition's
        // name.
        empty.SubSet(definition);
        ADD_FAILURE() << "no exception";
    } catch (const FontException& e) {
        EXPECT_EQ(e.Message(), u"No masters found in subset Narrow");
    }
}

} // namespace
} // namespace QM_UNITY_ID
