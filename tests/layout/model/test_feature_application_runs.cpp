// Applying features to runs of glyphs: which glyphs come out of the plain and the staged order, with
// the test substitution lookups and chained context lookups, and under feature variations.
#include "context_test_font.h"

#include "fontdata/records/var_tuples.h"
#include "layout/model/feature_scripts.h"
#include "layout/model/feature_variations.h"
#include "layout/model/features.h"
#include "layout/model/lookup_lists.h"
#include "layout/shaping/run/otlf_debug_data.h"
#include "variation/layer_instances.h"
#include "variation/variation_axes.h"
#include "variation/variation_axis.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <string>

namespace qm {
namespace QM_UNITY_ID {
namespace {

using namespace layout_test;

class FeatureApplicationRuns : public ::testing::Test {
protected:
    TOpenTypeFeatureSet& Set() { return *fFont.Set; }
    TOpenTypeFeatureLanguage* Latin() {
        TOpenTypeFeatureScript* script = Set().Scripts()->FindByEnum(ScriptTag("latn"));
        if (script == nullptr) {
            script = Set().AddScript(TOpenTypeScriptTag(ScriptTag("latn")));
        }
        return script->ForceLanguage(DefaultLanguageTag);
    }
    // A feature of the language system over the lookups.
    TOpenTypeFeature* Feature(TOpenTypeFeatureLanguage* aLanguage, const char (&aTag)[5],
                              std::initializer_list<TAbstractFeatureSetLookup*> aLookups) {
        TOpenTypeFeature* feature = NewFeature(aTag, aLookups);
        if (aLanguage != nullptr) {
            aLanguage->Features()->Add(feature);
        }
        return feature;
    }
    TOpenTypeFeature* NewFeature(const char (&aTag)[5],
                                 std::initializer_list<TAbstractFeatureSetLookup*> aLookups) {
        TOpenTypeFeature* feature = Set().AddFeature(TOpenTypeFeatureTagRec(FeatureTag(aTag)));
        for (TAbstractFeatureSetLookup* lookup : aLookups) {
            feature->Lookups()->Add(lookup);
        }
        return feature;
    }
    TTestSingleLookup* Single(const char16_t* aFrom, const char16_t* aTo) {
        return AddTestSingleLookup(Set(), {{fFont.G(aFrom), fFont.G(aTo)}});
    }

    // The glyph names after shaping the text with the tags switched on; aWeight is the normalised
    // location of the segment on the font's first axis, when it has one. Shaped with the trace and
    // without it (where the steps of an earlier application can be taken again): the two must agree.
    std::u16string Shape(const std::u16string& aText, std::initializer_list<const char*> aTags,
                         bool aLayoutMode, double aWeight = 0) {
        const std::u16string untraced = ShapeOnce(aText, aTags, aLayoutMode, aWeight, false);
        const std::u16string traced = ShapeOnce(aText, aTags, aLayoutMode, aWeight, true);
        EXPECT_EQ(untraced, traced) << "without the trace";
        return traced;
    }
    std::u16string ShapeOnce(const std::u16string& aText, std::initializer_list<const char*> aTags,
                             bool aLayoutMode, double aWeight, bool aTrace) {
        std::unique_ptr<TScriptSegment> segment = fFont.Run(aText);
        segment->DebugData()->SetRecordsEnabled(aTrace);
        segment->Script = TOpenTypeScriptTag(ScriptTag("latn"));
        segment->LayerInstance()->SetInstance(TVarTuple{aWeight});
        TOpenTypeFeatureTagRecList tags;
        for (const char* tag : aTags) {
            uint32_t signature = 0;
            for (int i = 0; i < 4; ++i) {
                signature |= static_cast<uint32_t>(static_cast<uint8_t>(tag[i])) << (8 * i);
            }
            tags.AddFeature(TOpenTypeFeatureTagRec(signature));
        }
        Set().ApplyToRun(segment.get(), tags, 0, aLayoutMode);
        return TContextTestFont::Text(*segment);
    }

    TContextTestFont fFont;
};

TEST_F(FeatureApplicationRuns, LookupsRunInLookupListOrderWhateverOrderTheFeaturesHave) {
    TTestLigatureLookup* ligature =
        AddTestLigatureLookup(Set(), {fFont.G(u"f"), fFont.G(u"i")}, fFont.G(u"f_i"));
    TTestSingleLookup* single = Single(u"i", u"z");
    Feature(Latin(), "calt", {single});
    Feature(Latin(), "liga", {ligature});
    for (bool layoutMode : {false, true}) {
        EXPECT_EQ(Shape(u"f i", {"liga", "calt"}, layoutMode), u"f_i") << layoutMode;
        EXPECT_EQ(Shape(u"f i", {"calt"}, layoutMode), layoutMode ? u"f_i" : u"f z") << layoutMode;
    }
}

TEST_F(FeatureApplicationRuns, AnEarlierStageRunsFirstAndOnlyTheStagedOrderHasFixedStages) {
    Feature(Latin(), "liga", {Single(u"a", u"A")});
    Feature(Latin(), "rvrn", {Single(u"a", u"b")});
    Feature(Latin(), "smcp", {Single(u"b", u"B")});
    EXPECT_EQ(Shape(u"a", {"liga", "rvrn"}, false), u"A");
    EXPECT_EQ(Shape(u"a", {"liga"}, false), u"A");
    EXPECT_EQ(Shape(u"a", {"liga"}, true), u"b");
    // smcp runs in the last stage, after rvrn made the b.
    EXPECT_EQ(Shape(u"a", {"smcp"}, true), u"B");
    EXPECT_EQ(Shape(u"a", {"smcp"}, false), u"a");
}

TEST_F(FeatureApplicationRuns, OnlyTheDefaultLanguageSystemIsApplied) {
    Feature(Latin(), "liga", {Single(u"a", u"A")});
    TOpenTypeFeatureScript* latn = Set().Scripts()->FindByEnum(ScriptTag("latn"));
    Feature(latn->AddLanguage(FeatureTag("TRK ")), "liga", {Single(u"b", u"B")});
    EXPECT_EQ(Shape(u"a b", {"liga"}, false), u"A b");
    EXPECT_EQ(Shape(u"a b", {"liga"}, true), u"A b");
}

TEST_F(FeatureApplicationRuns, FeatureVariationsSwitchTheLookupsOfTheStagedOrderOnly) {
    TVariationAxis* weight = fFont.Font.VariationAxes()->AddVariationAxis();
    weight->AxisTag = TTag::FromBytes("wght");
    weight->minValue = 100;
    weight->defaultValue = 400;
    weight->maxValue = 900;
    fFont.Font.VariationAxes()->RebuildIds();
    TOpenTypeFeature* liga = Feature(Latin(), "liga", {Single(u"a", u"A")});
    TOpenTypeFeature* ligaBold = NewFeature("liga", {Single(u"a", u"B")});
    TOpenTypeFeatureVariation* bold = Set().Variations()->AddVariation();
    bold->Conditions()->AddConditionUser(weight, 650, 900);
    bold->Substitutions()->AddSubstitution(liga, ligaBold);

    EXPECT_EQ(Shape(u"a", {"liga"}, true, 1.0), u"B");
    EXPECT_EQ(Shape(u"a", {"liga"}, true, 0.0), u"A");
    EXPECT_EQ(Shape(u"a", {"liga"}, false, 1.0), u"A");
}

TEST_F(FeatureApplicationRuns, AChainedContextLookupOfAFeatureAppliesItsNestedLookup) {
    TTestSingleLookup* nested = fFont.AddSub();
    TGSUBChainedContextLookup* context = fFont.AddChained();
    fFont.AddRule(TContextTestFont::Sub(context), {}, fFont.Singles({u"a"}), fFont.Singles({u"b"}),
                  {{0, nested}});
    Feature(Latin(), "calt", {context});
    for (bool layoutMode : {false, true}) {
        EXPECT_EQ(Shape(u"a b a c", {"calt"}, layoutMode), u"A b a c") << layoutMode;
        // The nested lookup belongs to no feature and never runs on its own.
        EXPECT_EQ(Shape(u"c", {"calt"}, layoutMode), u"c") << layoutMode;
    }
}

TEST_F(FeatureApplicationRuns, AnEditBetweenTwoShapingsReachesTheSecond) {
    TOpenTypeFeature* liga = Feature(Latin(), "liga", {Single(u"a", u"A")});
    TTestSingleLookup* bToB = Single(u"b", u"B");
    TOpenTypeFeature* smcp = Feature(Latin(), "smcp", {bToB});
    TTestSingleLookup* cToX = Single(u"c", u"x");
    TTestSingleLookup* xToC = Single(u"x", u"C");
    Feature(Latin(), "rlig", {xToC, cToX});
    TTestSingleLookup* bToZ = Single(u"b", u"z");
    TFeatureSetLookupList& lookups = *Set().Lookups();
    // Each edit in turn, then the text shaped again with the tags; without the trace first, so that
    // the steps of the last shaping are there to be taken again.
    struct TEdit {
        const char* What;
        std::function<void()> Edit;
        std::initializer_list<const char*> Tags;
        const char16_t* Expected;
    };
    const TEdit edits[] = {
        {"nothing", [] {}, {"liga", "smcp", "rlig"}, u"A B C"},
        {"a tag switched off", [] {}, {"liga", "rlig"}, u"A b C"},
        {"a lookup added to a feature", [&] { liga->Lookups()->Add(bToZ); }, {"liga", "rlig"}, u"A z C"},
        {"a lookup taken from a feature", [&] { liga->Lookups()->Delete(0); }, {"liga", "rlig"}, u"a z C"},
        {"a feature's tag",
         [&] { smcp->SetTag(TOpenTypeFeatureTagRec(FeatureTag("liga"))); },
         {"liga", "rlig"},
         u"a B C"},
        {"a feature taken from the language system",
         [&] { Latin()->Features()->Delete(Latin()->Features()->IndexOf(smcp)); },
         {"liga", "rlig"},
         u"a z C"},
        {"two lookups exchanged in the lookup list",
         [&] { lookups.Exchange(lookups.IndexOf(cToX), lookups.IndexOf(xToC)); },
         {"liga", "rlig"},
         u"a z x"},
        // Applied at the places they had, the lookups would now be x to C, c to x and b to B.
        {"a lookup that runs exchanged with one that does not",
         [&] { lookups.Exchange(lookups.IndexOf(bToB), lookups.IndexOf(bToZ)); },
         {"liga", "rlig"},
         u"a z x"},
    };
    for (const TEdit& edit : edits) {
        edit.Edit();
        EXPECT_EQ(Shape(u"a b c", edit.Tags, true), edit.Expected) << edit.What;
        EXPECT_EQ(Shape(u"a b c", edit.Tags, false), edit.Expected) << edit.What;
    }
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
