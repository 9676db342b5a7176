// Shaping a segment with the feature set: the script and language system chosen, the steps of the
// segment around the features, and which lookups run in which order, in the plain and in the staged
// order, with and without feature variations. What ran is read from the segment's trace.
#include "feature_set_fixture.h"

#include "fontdata/records/var_tuples.h"
#include "fontdata/unicode/unicode_names.h"
#include "layout/model/feature_application.h"
#include "layout/model/feature_variations.h"
#include "layout/shaping/run/otlf_debug_data.h"
#include "layout/shaping/run/script_segment.h"
#include "rtl/exceptions.h"
#include "variation/layer_instances.h"
#include "variation/variation_axes.h"
#include "variation/variation_axis.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace qm {
namespace QM_UNITY_ID {
namespace {

using namespace layout_test;

// A segment that notes the engine's steps, in order, and marks the point between the two tables in
// its trace.
class TStepSegment : public TScriptSegment {
public:
    // Takes the tag as a literal of exactly four characters plus the terminator. A tag held in a
    // pointer can't go through here; such a test replaces Script after construction.
    explicit TStepSegment(const char (&aScript)[5])
        : TScriptSegment(TOpenTypeScriptTag(ScriptTag(aScript))) {}
    // The overridden steps note their names and do not call the base class, so a test sees the
    // engine's calls and their order without the work of the steps.
    void Start() override { Steps.push_back("Start"); }
    void StoreInstance() override { Steps.push_back("StoreInstance"); }
    // Title and flag become one word: u"Input" with true gives "Input+", u"Output" with false
    // gives "Output-". The title is narrowed character by character, which is enough for ASCII
    // titles.
    void StoreGlyphNames(const std::u16string& aTitle, bool aShowOriginal) override {
        Steps.push_back(std::string(aTitle.begin(), aTitle.end()) + (aShowOriginal ? "+" : "-"));
    }
    void ScriptShapeOpenType() override { Steps.push_back("ScriptShapeOpenType"); }
    void ValidateGlyphType() override { Steps.push_back("ValidateGlyphType"); }
    void CalcComponentIndex() override {
        Steps.push_back("CalcComponentIndex");
        // The step falls after the substitutions and before the positioning, so a plain record
        // here splits the trace. A run that skips the step, as one without a language system does,
        // has no "|" at all.
        DebugData()->StorePlain(u"|");
    }
    // The engine asks this while it shapes; setting TimeIsUp beforehand makes the run end with its
    // time-out exception, with no real waiting.
    bool OutOfTime() const override { return TimeIsUp; }
    std::vector<std::string> Steps;
    bool TimeIsUp = false;
};

TOpenTypeFeatureTagRecList Tags(std::initializer_list<const char*> aTags) {
    TOpenTypeFeatureTagRecList list;
    for (const char* tag : aTags) {
        list.Add(TOpenTypeFeatureTagRec(TagValue(tag)));
    }
    return list;
}

// The order of calls is part of each test's set-up: calls of L give the order of the lookup list,
// calls of F the order of features in the language system. The first decides when a lookup runs
// within a stage, the second which feature is named for a shared lookup.
class FeatureApplication : public FeatureSetFixture {
protected:
    // A named lookup of a GSUB (11) or GPOS (2) kind.
    TStreamTestLookup* L(const std::string& aName, uint8_t aKind = 11) {
        // The name is widened character by character, so it should be plain ASCII; Applied narrows
        // it back the same way.
        TStreamTestLookup* lookup = AddTestLookup(aKind, std::u16string(aName.begin(), aName.end()));
        fByName[aName] = lookup;
        return lookup;
    }
    // A feature of the language system.
    TOpenTypeFeature* F(TOpenTypeFeatureLanguage* aLanguage, const char (&aTag)[5],
                        std::initializer_list<TAbstractFeatureSetLookup*> aLookups) {
        TOpenTypeFeature* feature = AddTestFeature(aTag, aLookups);
        // This is what makes the feature reachable by shaping. One made with AddTestFeature alone
        // belongs to the set but to no language system, which is how the alternates of the
        // variation tests are made.
        aLanguage->Features()->Add(feature);
        return feature;
    }

    // The trace in short: "tag:lookup" per lookup applied, "|" between the tables, "var" for a matching
    // feature variation and "tag>alternate" for each feature it switches.
    static std::vector<std::string> Applied(const TScriptSegment& aSegment) {
        std::vector<std::string> result;
        // A lookup record does not carry its feature here, so the tag of the last feature record
        // is kept and put before the lookups that follow it.
        uint32_t featureTag = 0;
        for (const TOTLFDebugRecord& record : aSegment.DebugData()->Records()) {
            switch (record.Kind) {
            case TOTLFDebugRecordKind::drkFeature:
                featureTag = record.Tag;
                break;
            case TOTLFDebugRecordKind::drkLookup: {
                // Object is untyped and the record's kind alone tells what it points to. A cast
                // must therefore match its case label.
                const auto* lookup = static_cast<const TAbstractFeatureSetLookup*>(record.Object);
                result.push_back(TOpenTypeFeatureTagRec(featureTag).ToAnsiString() + ":" +
                                 std::string(lookup->Name().begin(), lookup->Name().end()));
                break;
            }
            case TOTLFDebugRecordKind::drkPlain:
                result.push_back("|");
                break;
            case TOTLFDebugRecordKind::drkVariation:
                result.push_back("var");
                break;
            // Source and alternate can share a tag, so the alternate is shown by its name:
            // "liga>ligaBold", where two tags would read "liga>liga". The alternate needs a
            // SetName for this.
            case TOTLFDebugRecordKind::drkVariationSubstitution: {
                const auto* from = static_cast<const TOpenTypeFeature*>(record.Object);
                const auto* to = static_cast<const TOpenTypeFeature*>(record.Object2);
                result.push_back(from->Tag().ToAnsiString() + ">" +
                                 std::string(to->Name().begin(), to->Name().end()));
                break;
            }
            // Other kinds, error records among them, are left out of the short form; a test that
            // cares about them has to walk Records() itself.
            default:
                break;
            }
        }
        return result;
    }

    std::vector<std::string> Shape(const char (&aScript)[5], std::initializer_list<const char*> aTags,
                                   bool aLayoutMode, bool aRightToLeft = false) {
        // A new segment per call keeps the traces of two calls apart. The result holds copied
        // strings, so it outlives the segment.
        TStepSegment segment(aScript);
        if (aRightToLeft) {
            segment.SetBidiClass(TBidiClass::bcRightToLeft);
        }
        // Needs a named list because ApplyToRun may change the tags it is given.
        TOpenTypeFeatureTagRecList tags = Tags(aTags);
        fSet.ApplyToRun(&segment, tags, 0, aLayoutMode);
        return Applied(segment);
    }

    std::map<std::string, TStreamTestLookup*> fByName;
};

TEST_F(FeatureApplication, TheScriptOfTheSegmentWithADefaultLanguageSystemElseDFLT) {
    struct TCase {
        const char* Name;
        std::vector<std::pair<const char*, bool>> Scripts; // tag, has a default language system
        const char* Segment;
        const char* Script; // "" for none
        bool Language;
    };
    const std::vector<TCase> cases = {
        {"the segment's script", {{"DFLT", true}, {"latn", true}}, "latn", "latn", true},
        {"without its default language system", {{"DFLT", true}, {"latn", false}}, "latn", "DFLT", true},
        {"another script", {{"DFLT", true}, {"latn", true}}, "cyrl", "DFLT", true},
        {"DFLT without a default", {{"DFLT", false}}, "cyrl", "DFLT", false},
        {"no DFLT", {{"latn", true}}, "cyrl", "", false},
        {"no scripts", {}, "latn", "", false},
    };
    for (const TCase& c : cases) {
        // A new set for each case, over the same font, so that scripts added for one case can't be
        // found in the next.
        TOpenTypeFeatureSet set(&fFont);
        for (const auto& [tag, withDefault] : c.Scripts) {
            TOpenTypeFeatureScript* script = set.AddScript(TOpenTypeScriptTag(TagValue(tag)));
            // Every script gets a Turkish language system, and gets it first. A script without a
            // default one is therefore not empty, and picking merely the first language system
            // would fail the check below.
            script->AddLanguage(FeatureTag("TRK "));
            if (withDefault) {
                script->AddLanguage(DefaultLanguageTag);
            }
        }
        TScriptSegment segment(TOpenTypeScriptTag(TagValue(c.Segment)));
        // No tags and no features: the case is about which script and language system are chosen,
        // not about lookups.
        TOpenTypeFeatureTagRecList tags;
        set.ApplyToRun(&segment, tags, 0, false);
        const TOTLFDebugData* trace = segment.DebugData();
        // The script may be null, which stands as "" in the table. Script and language are
        // separate results: DFLT without a default language system is still recorded as the
        // script, with a null language.
        const std::string script = trace->Script() != nullptr ? trace->Script()->Tag().ToAnsiString2() : "";
        EXPECT_EQ(script, c.Script) << c.Name;
        EXPECT_EQ(trace->Language() != nullptr, c.Language) << c.Name;
        if (trace->Language() != nullptr) {
            EXPECT_EQ(trace->Language(), trace->Script()->DefaultLanguage()) << c.Name;
        }
        // The segment's own script is kept beside the chosen one: a cyrl segment shaped under DFLT
        // has DFLT as Script() and cyrl as ClusterScript().
        EXPECT_EQ(trace->ClusterScript(), segment.Script) << c.Name;
    }
}

TEST_F(FeatureApplication, TheSegmentsStepsRunInOrderAndOnTheirConditions) {
    TStreamTestLookup* lookup = L("A");
    F(DefaultLanguageOf("latn"), "liga", {lookup});
    TOpenTypeFeatureScript* latn = fSet.Scripts()->FindByEnum(ScriptTag("latn"));
    struct TCase {
        const char* Name;
        const char* Segment;
        bool Language;
        bool LayoutMode;
        std::vector<const char*> Tags;
        std::vector<std::string> Steps;
    };
    // The two lists differ in ScriptShapeOpenType alone, which comes between the input names and
    // the glyph validation. Layout mode brings it in, and so does a tag of four 0x01 bytes outside
    // layout mode.
    const std::vector<std::string> plain = {"Start", "Input+", "ValidateGlyphType", "CalcComponentIndex",
                                            "Output-"};
    const std::vector<std::string> shaped = {
        "Start", "Input+", "ScriptShapeOpenType", "ValidateGlyphType", "CalcComponentIndex", "Output-"};
    const std::vector<TCase> cases = {
        {"plain", "latn", true, false, {"liga"}, plain},
        {"layout mode", "latn", true, true, {"liga"}, shaped},
        {"normalize", "latn", true, false, {"liga", "\x01\x01\x01\x01"}, shaped},
        {"no language system",
         "latn",
         false,
         true,
         {"liga"},
         {"Start", "Input+", "ScriptShapeOpenType", "ValidateGlyphType", "Output-"}},
        // An Arabic segment under a script of another tag, in layout mode: an error, nothing more.
        {"arab under latn", "arab", true, true, {"liga"}, {"Start"}},
        {"arab under latn, plain", "arab", true, false, {"liga"}, plain},
    };
    for (const TCase& c : cases) {
        TStepSegment segment("latn");
        // The constructor takes a literal, the table holds pointers, so the script is set
        // afterwards.
        segment.Script = TOpenTypeScriptTag(TagValue(c.Segment));
        TOpenTypeFeatureTagRecList tags;
        for (const char* tag : c.Tags) {
            tags.Add(TOpenTypeFeatureTagRec(TagValue(tag)));
        }
        // Script and language system are handed over directly, past the choice made by ApplyToRun.
        // That is what allows an arab segment under latn and a null language system.
        fSet.ApplyToRunSL(latn, c.Language ? latn->DefaultLanguage() : nullptr, &segment, tags, 0,
                          c.LayoutMode);
        EXPECT_EQ(segment.Steps, c.Steps) << c.Name;
        // The expected error hangs on the case's name: renaming that case in the table means
        // changing this string too.
        const bool mismatch = std::string(c.Name) == "arab under latn";
        bool errorRecorded = false;
        for (const TOTLFDebugRecord& record : segment.DebugData()->Records()) {
            if (record.Kind == TOTLFDebugRecordKind::drkError) {
                // Assigned, not accumulated: with several error records the last one decides.
                errorRecorded = record.Text ==
                                u"Script mismatch; ensure the OpenType features are within the "
                                u"correct script";
            }
        }
        EXPECT_EQ(errorRecorded, mismatch) << c.Name;
    }
}

TEST_F(FeatureApplication, AVariableFontRecordsTheInstance) {
    TVariationAxis* axis = fFont.VariationAxes()->AddVariationAxis();
    axis->minValue = 100;
    axis->defaultValue = 400;
    axis->maxValue = 900;
    fFont.VariationAxes()->RebuildIds();
    // Checked first, since a font that does not count as variable would lose the StoreInstance
    // step for a reason this test is not about.
    ASSERT_TRUE(fFont.IsVariable());
    TStepSegment segment("latn");
    TOpenTypeFeatureTagRecList tags;
    // With neither script nor language system the frame of steps still runs, with StoreInstance
    // straight after Start. CalcComponentIndex is missing because there is no language system.
    fSet.ApplyToRunSL(nullptr, nullptr, &segment, tags, 0, false);
    EXPECT_EQ(segment.Steps,
              (std::vector<std::string>{"Start", "StoreInstance", "Input+", "ValidateGlyphType", "Output-"}));
}

TEST_F(FeatureApplication, ThePlainOrderRunsSwitchedOnLookupsInListOrderSubstitutionsFirst) {
    TOpenTypeFeatureLanguage* latn = DefaultLanguageOf("latn");
    // The list order is kern, ligaAndDlig, locl, first, smcp. kern heads the list and still runs
    // last, because substitutions go before positioning.
    TStreamTestLookup* kern = L("kern", 2);
    TStreamTestLookup* both = L("ligaAndDlig");
    TStreamTestLookup* locl = L("locl");
    TStreamTestLookup* first = L("first");
    TStreamTestLookup* smcp = L("smcp");
    // LangSys order: dlig before liga, so the shared lookup runs for dlig when both are on.
    F(latn, "kern", {kern});
    // Named here as first, then both, but ligaAndDlig comes earlier in the lookup list, so the
    // expected trace has it before first.
    F(latn, "dlig", {first, both});
    F(latn, "liga", {both});
    F(latn, "locl", {locl});
    F(latn, "smcp", {smcp});
    // A lookup of a language system that is not the default one never runs here.
    TStreamTestLookup* turkish = L("turkish");
    // Its feature has the tag liga, which is switched on below, so only the choice of language
    // system keeps this lookup out.
    fSet.AddLanguage(fSet.Scripts()->FindByEnum(ScriptTag("latn")), TOpenTypeLanguageTag(FeatureTag("TRK ")))
        ->Features()
        ->Add(AddTestFeature("liga", {turkish}));

    EXPECT_EQ(Shape("latn", {"liga", "kern"}, false),
              (std::vector<std::string>{"liga:ligaAndDlig", "|", "kern:kern"}));
    EXPECT_EQ(Shape("latn", {"liga", "dlig", "kern"}, false),
              (std::vector<std::string>{"dlig:ligaAndDlig", "dlig:first", "|", "kern:kern"}));
    // locl runs only when switched on in this order.
    EXPECT_EQ(Shape("latn", {"locl"}, false), (std::vector<std::string>{"locl:locl", "|"}));
    // Without tags no lookup runs, yet the step between the tables is still taken, hence the
    // single "|".
    EXPECT_EQ(Shape("latn", {}, false), (std::vector<std::string>{"|"}));
}

TEST_F(FeatureApplication, TheStagedOrderRunsEachLookupOnceInTheFirstStageThatSelectsIt) {
    TOpenTypeFeatureLanguage* latn = DefaultLanguageOf("latn");
    // As the creation order is the list order, ligaAndDlig, ccmp, locl and ccmpAndLiga run in that
    // order in the last stage, while rvrn and ltra, created among them, move ahead by their stage.
    TStreamTestLookup* shared = L("ligaAndDlig");
    TStreamTestLookup* ccmp = L("ccmp");
    TStreamTestLookup* rvrn = L("rvrn");
    TStreamTestLookup* kern = L("kern", 2);
    TStreamTestLookup* locl = L("locl");
    TStreamTestLookup* ltra = L("ltra");
    TStreamTestLookup* rtla = L("rtla");
    TStreamTestLookup* rtlm = L("rtlm");
    // Belongs to both liga and ccmp, which share the last stage for latn. It runs once and is
    // named for liga, the earlier of the two in the language system.
    TStreamTestLookup* ccmpAndLiga = L("ccmpAndLiga");
    // A lookup of the wrong table for its feature: positioning under ccmp, and next to it
    // substitution under mark. Neither appears in any expected trace, so a feature's tag does not
    // carry a lookup into the other table.
    TStreamTestLookup* positioningInCcmp = L("positioningInCcmp", 2);
    TStreamTestLookup* substitutionInMark = L("substitutionInMark");
    F(latn, "liga", {shared, ccmpAndLiga});
    F(latn, "dlig", {shared});
    F(latn, "ccmp", {ccmp, ccmpAndLiga, positioningInCcmp});
    F(latn, "rvrn", {rvrn});
    F(latn, "kern", {kern});
    F(latn, "locl", {locl});
    F(latn, "ltra", {ltra});
    F(latn, "rtla", {rtla});
    F(latn, "rtlm", {rtlm});
    F(latn, "mark", {substitutionInMark});
    // Done after the last F call, when the list is full. The nko run then has the same features as
    // latn and differs in script, direction and tags. Its tag list is empty, so liga and kern show
    // up there without being switched on.
    DefaultLanguageOf("nko ")->Features()->AssignByRef(*latn->Features());

    // Left to right: rvrn, ltrm, ltra, then the last stage in list order (locl runs although it is not
    // switched on; the lookup of liga and dlig runs there as dlig is on). GPOS last.
    EXPECT_EQ(Shape("latn", {"dlig", "kern"}, true),
              (std::vector<std::string>{"rvrn:rvrn", "ltra:ltra", "liga:ligaAndDlig", "ccmp:ccmp",
                                        "locl:locl", "liga:ccmpAndLiga", "|", "kern:kern"}));
    // The plain order runs only what is switched on.
    EXPECT_EQ(Shape("latn", {"dlig", "kern"}, false),
              (std::vector<std::string>{"dlig:ligaAndDlig", "|", "kern:kern"}));
    // Right to left: rtlm and rtla, never ltra.
    EXPECT_EQ(Shape("nko ", {}, true, true),
              (std::vector<std::string>{"rvrn:rvrn", "rtlm:rtlm", "rtla:rtla", "liga:ligaAndDlig",
                                        "ccmp:ccmp", "locl:locl", "liga:ccmpAndLiga", "|", "kern:kern"}));
}

TEST_F(FeatureApplication, ComplexScriptsRunTheirStagesOneAfterTheOther) {
    TOpenTypeFeatureLanguage* arab = DefaultLanguageOf("arab");
    // In list order, the reverse of the stages they belong to.
    TStreamTestLookup* liga = L("liga");
    TStreamTestLookup* init = L("init");
    TStreamTestLookup* fina = L("fina");
    TStreamTestLookup* isol = L("isol");
    TStreamTestLookup* half = L("half");
    // Created before ccmp, so it runs first within the ccmp stage, and it does not run again for
    // liga. Unlike in the latn test, ccmp has an earlier stage than liga here, so the lookup is
    // named for ccmp.
    TStreamTestLookup* ccmpAndLiga = L("ccmpAndLiga");
    TStreamTestLookup* ccmp = L("ccmp");
    TStreamTestLookup* mark = L("mark", 2);
    TStreamTestLookup* curs = L("curs", 2);
    // Runs for kern although no tag is passed. The three positioning lookups come out in list
    // order: mark, curs, kernOff.
    TStreamTestLookup* kernOff = L("kernOff", 2);
    F(arab, "liga", {liga, ccmpAndLiga});
    F(arab, "init", {init});
    F(arab, "fina", {fina});
    F(arab, "isol", {isol});
    F(arab, "half", {half});
    F(arab, "ccmp", {ccmp, ccmpAndLiga});
    F(arab, "mark", {mark});
    F(arab, "curs", {curs});
    F(arab, "kern", {kernOff});
    EXPECT_EQ(
        Shape("arab", {}, true, true),
        (std::vector<std::string>{"ccmp:ccmpAndLiga", "ccmp:ccmp", "half:half", "isol:isol", "fina:fina",
                                  "init:init", "liga:liga", "|", "mark:mark", "curs:curs", "kern:kernOff"}));
}

// A font with one weight axis, two features in the latn language system and a bold alternate for
// each. The alternates can run only through a variation record, which each test adds for itself.
class FeatureApplicationVariations : public FeatureApplication {
protected:
    FeatureApplicationVariations() {
        TVariationAxis* axis = fFont.VariationAxes()->AddVariationAxis();
        axis->AxisTag = TTag::FromBytes("wght");
        axis->minValue = 100;
        axis->defaultValue = 400;
        axis->maxValue = 900;
        fFont.VariationAxes()->RebuildIds();
        fLanguage = DefaultLanguageOf("latn");
        fLiga = F(fLanguage, "liga", {L("liga")});
        fKern = F(fLanguage, "kern", {L("kern", 2)});
        // Made without F, so no language system lists it. The name is needed because its tag
        // equals that of the feature it replaces.
        fLigaBold = AddTestFeature("liga", {L("ligaBold")});
        fLigaBold->SetName(u"ligaBold");
        fKernBold = AddTestFeature("kern", {L("kernBold", 2)});
        fKernBold->SetName(u"kernBold");
    }
    // A record from wght 650 up.
    TOpenTypeFeatureVariation* AddBoldRecord() {
        TOpenTypeFeatureVariation* variation = fSet.Variations()->AddVariation();
        // The limits are in user units, while ShapeAt takes normalised ones. With a default of 400
        // and a maximum of 900, 650 lies at (650 - 400) / (900 - 400) = 0.5, so 1.0 meets the
        // condition and 0.0 and -1.0 do not.
        variation->Conditions()->AddConditionUser(fFont.VariationAxes()->Axes(0), 650, 900);
        return variation;
    }
    std::vector<std::string> ShapeAt(double aNormalized, bool aLayoutMode) {
        TStepSegment segment("latn");
        // One value for the font's one axis, set before shaping because the variation record is
        // chosen by it.
        segment.LayerInstance()->SetInstance(TVarTuple{aNormalized});
        TOpenTypeFeatureTagRecList tags = Tags({"liga", "kern"});
        fSet.ApplyToRun(&segment, tags, 0, aLayoutMode);
        return Applied(segment);
    }

    TOpenTypeFeatureLanguage* fLanguage = nullptr;
    TOpenTypeFeature* fLiga = nullptr;
    TOpenTypeFeature* fKern = nullptr;
    TOpenTypeFeature* fLigaBold = nullptr;
    TOpenTypeFeature* fKernBold = nullptr;
};

TEST_F(FeatureApplicationVariations, TheStagedOrderTakesTheAlternatesOfTheRecordAtTheLocation) {
    AddBoldRecord()->Substitutions()->AddSubstitution(fLiga, fLigaBold);
    // Judged by the source feature's tag: the alternate runs for liga.
    EXPECT_EQ(ShapeAt(1.0, true),
              (std::vector<std::string>{"var", "liga>ligaBold", "liga:ligaBold", "|", "kern:kern"}));
    // 0.0 is weight 400, below the record's range: no "var" is recorded and liga keeps its own
    // lookup.
    EXPECT_EQ(ShapeAt(0.0, true), (std::vector<std::string>{"liga:liga", "|", "kern:kern"}));
    // The plain order takes no notice of feature variations.
    EXPECT_EQ(ShapeAt(1.0, false), (std::vector<std::string>{"liga:liga", "|", "kern:kern"}));
}

TEST_F(FeatureApplicationVariations, PositioningTakesTheFirstRecordWithPositioningLookups) {
    // The first record switches only GSUB features, the second the kerning: GSUB applies the first,
    // GPOS the second, each from the features' own lookups.
    AddBoldRecord()->Substitutions()->AddSubstitution(fLiga, fLigaBold);
    // Same condition as the first record, so at 1.0 both match. Taking the first match for both
    // tables would leave kern with its own lookup.
    AddBoldRecord()->Substitutions()->AddSubstitution(fKern, fKernBold);
    EXPECT_EQ(ShapeAt(1.0, true), (std::vector<std::string>{"var", "liga>ligaBold", "liga:ligaBold", "|",
                                                            "var", "kern>kernBold", "kern:kernBold"}));
    // -1.0 is weight 100, where neither record matches, so both tables use the features' own
    // lookups.
    EXPECT_EQ(ShapeAt(-1.0, true), (std::vector<std::string>{"liga:liga", "|", "kern:kern"}));
}

TEST_F(FeatureApplicationVariations, ALanguageSystemWithoutFeaturesStillRecordsTheVariation) {
    AddBoldRecord()->Substitutions()->AddSubstitution(fLiga, fLigaBold);
    // The record still matches, but liga is no longer in the language system, so there is nothing
    // to switch: "var" stands without "liga>ligaBold" and no lookup follows.
    fLanguage->Features()->Clear();
    EXPECT_EQ(ShapeAt(1.0, true), (std::vector<std::string>{"var", "|"}));
}

TEST_F(FeatureApplication, TheSegmentsFeatureSettingsReachTheCallersTagsAndTheLookups) {
    TOpenTypeFeatureLanguage* latn = DefaultLanguageOf("latn");
    F(latn, "liga", {L("liga")});
    F(latn, "smcp", {L("smcp")});
    TStepSegment segment("latn");
    // Drops the caller's tags before the segment's own are added: liga goes, smcp comes in, and
    // the lookups follow the new list.
    segment.SetClearCurrentFeatureTags(true);
    segment.FeatureTagsInclude().Add(TagOf("smcp"));
    TOpenTypeFeatureTagRecList tags = Tags({"liga"});
    fSet.ApplyToRun(&segment, tags, 0, false);
    EXPECT_EQ(Applied(segment), (std::vector<std::string>{"smcp:smcp", "|"}));
    // The list is changed in place, so the caller sees the result. The count is asserted so that
    // Items(0) is not read from an empty list.
    ASSERT_EQ(tags.Count(), 1);
    EXPECT_EQ(tags.Items(0), TagOf("smcp"));
}

TEST_F(FeatureApplication, ErrorsOfTheLookupsPassThroughAndNoSegmentIsNothingToDo) {
    F(DefaultLanguageOf("latn"), "liga", {L("liga")});
    TOpenTypeFeatureTagRecList tags = Tags({"liga"});
    // A null segment returns without an exception, both here and one level down, where the
    // language system is called directly.
    fSet.ApplyToRun(nullptr, tags, 0, true);
    DefaultLanguageOf("latn")->ApplyFeatures(fSet.Lookups(), nullptr, tags, 0, true);
    for (bool layoutMode : {false, true}) {
        // Declared outside the try block, so that its trace can still be read after the exception.
        TStepSegment segment("latn");
        segment.TimeIsUp = true;
        try {
            fSet.ApplyToRun(&segment, tags, 0, layoutMode);
            // Reached only if shaping returns normally, which would mean that the time-out was
            // swallowed on the way.
            ADD_FAILURE() << "no exception";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), u"Shaping engine out of time");
        }
        // The lookup was on its way when the time ran out.
        EXPECT_EQ(Applied(segment), (std::vector<std::string>{"liga:liga"})) << layoutMode;
    }
}

TEST_F(FeatureApplication, TheWorkingListFollowsTheLanguageSystem) {
    TOpenTypeFeature* liga = AddTestFeature("liga", {L("a")});
    TOpenTypeFeature* kern = AddTestFeature("kern", {L("b", 2)});
    TOpenTypeFeatureReferenceList features(&fSet);
    features.Add(liga);
    features.Add(kern);
    // Added twice on purpose: the working list keeps an entry per reference, three in all, and a
    // search by feature gives the first, index 0.
    features.Add(liga);
    TOpenTypeFeatureExList entries(&fSet);
    entries.Build(features);
    ASSERT_EQ(entries.Count(), 3);
    EXPECT_EQ(entries.FindByFeature(liga), 0);
    EXPECT_EQ(entries.FindByFeature(kern), 1);
    EXPECT_EQ(entries.FindByFeature(nullptr), -1);
    // Switching an entry to an alternate moves its target lookups with it. The reset clears the
    // target feature and goes back to the entry's own lookups, so a switch made for one table need
    // not stay for the other.
    entries.Items(0)->SetTarget(kern);
    EXPECT_EQ(entries.Items(0)->TargetLookups, kern->Lookups());
    entries.ResetTargetLookups();
    EXPECT_EQ(entries.Items(0)->TargetFeature, nullptr);
    EXPECT_EQ(entries.Items(0)->TargetLookups, liga->Lookups());
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
