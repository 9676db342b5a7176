/*
 * Checks the analysis that decides how a font's features and lookups are laid out in a feature
 * file, and the naming of master locations. The fixture builds lookups, features and language
 * systems in an in-memory feature set, runs PrepareUsage and compares compact text renderings of
 * the result. Lookup ids follow the order of creation from 0, across substitution and positioning
 * lookups, so the numbers in expected strings are read off the order of the helper calls. A test
 * must finish building before it prepares, because a second run on the same analysis changes
 * nothing. The location tests at the end use TFontLocations on its own.
 */
#include "languages/writers/fea_usage.h"

#include "fontcontainer/font_container.h"
#include "fontdata/unicode/script_tags.h"
#include "layout/lookups/gpos/gpos_lookups.h"
#include "layout/lookups/gsub/gsub_lookups.h"
#include "layout/model/context_lookup_base.h"
#include "layout/model/context_rules.h"
#include "layout/model/feature_scripts.h"
#include "layout/model/feature_set.h"
#include "layout/model/features.h"
#include "layout/model/glyph_class_list.h"
#include "layout/model/glyph_class_reference_list.h"
#include "layout/model/lookup_lists.h"
#include "rtl/strings.h"
#include "variation/base_layers.h"
#include "variation/font_masters.h"
#include "variation/variation_axes.h"
#include "variation/variation_axis.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace qm {
namespace QM_UNITY_ID {
namespace {

// Packs the first character into the lowest byte and pads short tags with spaces: "TRK" becomes
// 0x204B5254. The inner cast to uint8_t keeps a negative char from spreading its sign into the
// higher bytes.
uint32_t Tag4(const std::string& aText) {
    uint32_t tag = 0;
    for (size_t i = 0; i < 4; ++i) {
        tag |= static_cast<uint32_t>(static_cast<uint8_t>(i < aText.size() ? aText[i] : ' ')) << (8 * i);
    }
    return tag;
}

// Reverses Tag4, lowest byte first, and drops the padding, so "TRK " prints as "TRK". Zero is
// printed as "dflt", the name the tests use for a default language.
std::string TagText(uint32_t aTag) {
    if (aTag == 0) {
        return "dflt";
    }
    std::string text;
    for (int i = 0; i < 4; ++i) {
        text += static_cast<char>(aTag >> (8 * i) & 0xFF);
    }
    while (!text.empty() && text.back() == ' ') {
        text.pop_back();
    }
    return text;
}

// Keeps the order of the list instead of sorting it, because several tests check exactly that
// order.
std::string Ids(const TLookupList& aLookups) {
    std::string text;
    for (const TAbstractFeatureSetLookup* lookup : aLookups) {
        text += (text.empty() ? "" : " ") + std::to_string(lookup->Id234());
    }
    return text;
}

// One line per feature: "tag: mutual | script/lang[flags]=ids ..." where the flags are x (exclude the
// defaults), s (a language statement) and r (the mutual lookups named again); entries without lookups,
// statement or flags are left out.
std::string Describe(const TFEAUsageAnalysis& aAnalysis) {
    std::string text;
    for (const TFeatureUsage* usage : aAnalysis.FeaturesAll()) {
        text += TagText(usage->Feature().Signature) + ": " + Ids(usage->MutualLookups()) + " |";
        for (const TScriptLanguageUsage* entry : usage->UsageList()) {
            std::string flags;
            // The flag shows the exception, so it is printed when the defaults are not included.
            flags += entry->IncludeDefault() ? "" : "x";
            flags += entry->NeedsStatement() ? "s" : "";
            flags += entry->RepeatsMutual() ? "r" : "";
            // An entry with a flag is printed even when it has no lookups, as in "latn/TRK[s]=",
            // since its statement alone matters.
            if (entry->Lookups().IsEmpty() && flags.empty()) {
                continue;
            }
            text += " " + TagText(entry->Script()) + "/" + TagText(entry->Language()) +
                    (flags.empty() ? "" : "[" + flags + "]") + "=" + Ids(entry->Lookups());
        }
        text += "\n";
    }
    return text;
}

// A "c" after the id marks a copy: "2c 0 1 2" is a copy of lookup 2, followed by the originals 0,
// 1 and 2.
std::string GlobalText(const TFEAUsageAnalysis& aAnalysis) {
    std::string text;
    for (const TGlobalLookupEntry& entry : aAnalysis.GlobalSection()) {
        text += (text.empty() ? "" : " ") + std::to_string(entry.Lookup->Id234()) + (entry.IsCopy ? "c" : "");
    }
    return text;
}

// Holds one font, one feature set and one analysis per test. GoogleTest creates a new fixture
// object for each test, so ids start again at 0.
class FeaUsage : public ::testing::Test {
protected:
    TAbstractFeatureSetLookup* Sub() { return fSet.AddLookup(&TGSUBSingleLookup::Create); }
    TAbstractFeatureSetLookup* Pos() { return fSet.AddLookup(&TGPOSPairLookup::Create); }
    // A chained context substitution whose one rule calls the lookups in order.
    TAbstractFeatureSetLookup* Calling(std::initializer_list<TAbstractFeatureSetLookup*> aCalled) {
        auto* lookup =
            static_cast<TAbstractContextBaseLookup*>(fSet.AddLookup(&TGSUBChainedContextLookup::Create));
        auto* sub = static_cast<TAbstractContextBaseLookupSub*>(lookup->AddSubTable());
        // The rule is created even when no lookups are passed. Tests use Calling({}) and add the
        // call afterwards when the called lookup must be created later, and so have a higher id,
        // than its caller.
        auto rule = std::make_unique<TContextRule>(&fSet);
        rule->Input().Add(fSet.GlyphClasses()->Class0());
        for (TAbstractFeatureSetLookup* called : aCalled) {
            rule->SubstTables().Add(called, 0);
        }
        // Moving the unique_ptr gives the rule to the list, so it must be filled before this line.
        sub->Rules().Add(std::move(rule));
        return lookup;
    }
    // Adds a feature on each call, even for a tag used before. Tests rely on this to give one tag
    // different lookups in different language systems.
    TOpenTypeFeature* Feature(const char* aTag, std::initializer_list<TAbstractFeatureSetLookup*> aLookups) {
        TOpenTypeFeature* feature = fSet.AddFeature(TOpenTypeFeatureTagRec(Tag4(aTag)));
        for (TAbstractFeatureSetLookup* lookup : aLookups) {
            feature->Lookups()->Add(lookup);
        }
        return feature;
    }
    // The language system ("dflt" for the script's default), given the features.
    TOpenTypeFeatureLanguage* System(const char* aScript, const char* aLanguage,
                                     std::initializer_list<TOpenTypeFeature*> aFeatures) {
        TOpenTypeFeatureScript* script = fSet.Scripts()->ForceByEnum(Tag4(aScript));
        const std::string language(aLanguage);
        // The text "dflt" is mapped to DefaultLanguageTag and not packed as four letters, so that
        // the system counts as the script's default.
        TOpenTypeFeatureLanguage* system =
            script->ForceLanguage(language == "dflt" ? DefaultLanguageTag : Tag4(language));
        for (TOpenTypeFeature* feature : aFeatures) {
            system->Features()->Add(feature);
        }
        return system;
    }
    // Returns the fixture's own analysis, so a test can chain on the result or go on using
    // fAnalysis.
    TFEAUsageAnalysis& Prepare() {
        fAnalysis.PrepareUsage(&fSet);
        return fAnalysis;
    }

    // The font is declared before the set, which takes its address: members are constructed in
    // this order and destroyed in reverse, so the set never outlives its font.
    TFontContainer fFont;
    TOpenTypeFeatureSet fSet{&fFont};
    TFEAUsageAnalysis fAnalysis;
};

// Mutual lookups are those shared by the language systems. With a single system both lookups
// qualify, and as each is used in one place, the global section stays empty.
TEST_F(FeaUsage, OneLanguageSystemMakesEveryLookupMutual) {
    TAbstractFeatureSetLookup* a = Sub();
    TAbstractFeatureSetLookup* b = Sub();
    System("latn", "dflt", {Feature("liga", {a, b})});
    EXPECT_EQ(Describe(Prepare()), "liga: 0 1 |\n");
    EXPECT_EQ(GlobalText(fAnalysis), "");
}

// The systems are added in scrambled order. The result puts DFLT first, then latn, then the other
// scripts by tag; within a script the default language leads and the others follow by tag. The
// usage entries of a feature have to keep the same order.
TEST_F(FeaUsage, LanguageSystemsInFeatureFileOrder) {
    TOpenTypeFeature* f = Feature("kern", {Pos()});
    System("cyrl", "dflt", {f});
    System("latn", "TRK", {f});
    System("latn", "DEU", {f});
    System("latn", "dflt", {f});
    System("arab", "URD", {f});
    System("DFLT", "dflt", {f});
    System("latn", "AZE", {f});
    std::string order;
    for (const TOpenTypeFeatureLanguage* system : Prepare().LanguageSystems()) {
        order += TagText(system->Script()->Tag().Signature) + "/" + TagText(system->Tag().Signature) + " ";
    }
    EXPECT_EQ(order, "DFLT/dflt latn/dflt latn/AZE latn/DEU latn/TRK arab/URD cyrl/dflt ");
    std::string entries;
    for (const TScriptLanguageUsage* entry : fAnalysis.FeaturesAll()[0]->UsageList()) {
        entries += TagText(entry->Script()) + "/" + TagText(entry->Language()) + " ";
    }
    EXPECT_EQ(entries, order);
}

// Lookups found in each system become mutual, and an entry lists what remains. In "exclude with
// mutual" the sets {2}, {0,1,2} and {1,2} share only 2, which leaves latn/dflt with 0 and 1, and
// TRK with 1. As TRK lacks the default's 0, it has to exclude the defaults (x), which takes a
// statement (s) and means that 2 is named again (r).
TEST_F(FeaUsage, MutualLookupsIncludeDefaultAndLanguageStatements) {
    struct TCase {
        const char* Name;
        std::vector<std::pair<const char*, std::vector<int>>> Systems; // "script/lang", lookup indices
        const char* Expected;
    };
    const TCase cases[] = {
        // latn/TRK holds just latn's defaults, DFLT has none: nothing is mutual; TRK takes the defaults
        // and still needs its statement, or it would keep only what precedes the first script.
        {"same lookups as the default",
         {{"DFLT/dflt", {}}, {"latn/dflt", {0, 1}}, {"latn/TRK", {0, 1}}},
         "test:  | latn/dflt=0 1 latn/TRK[s]=\n"},
        {"one lookup more", {{"latn/dflt", {0}}, {"latn/TRK", {0, 1}}}, "test: 0 | latn/TRK[s]=1\n"},
        {"one lookup less",
         {{"DFLT/dflt", {}}, {"latn/dflt", {0, 1}}, {"latn/TRK", {1}}},
         "test:  | latn/dflt=0 1 latn/TRK[xs]=1\n"},
        // The mutual lookup is named again after exclude_dflt.
        {"exclude with mutual",
         {{"DFLT/dflt", {2}}, {"latn/dflt", {0, 1, 2}}, {"latn/TRK", {1, 2}}},
         "test: 2 | latn/dflt=0 1 latn/TRK[xsr]=1\n"},
        // A script without a default language system starts its languages from nothing.
        {"script without default",
         {{"DFLT/dflt", {0}}, {"arab/URD", {0, 1}}, {"arab/SND", {0}}},
         "test: 0 | arab/URD[sr]=1\n"},
        {"all mutual", {{"DFLT/dflt", {0}}, {"latn/dflt", {0}}, {"latn/TRK", {0}}}, "test: 0 |\n"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case gets its own font, set and analysis, since an analysis that has been prepared
        // once keeps its first result.
        TFontContainer font;
        TOpenTypeFeatureSet set(&font);
        std::vector<TAbstractFeatureSetLookup*> lookups;
        for (int i = 0; i < 3; ++i) {
            // The ids equal the indices in the case table, so expected strings can be compared
            // with the table directly.
            lookups.push_back(set.AddLookup(&TGSUBSingleLookup::Create));
        }
        for (const auto& [name, indices] : c.Systems) {
            const std::string text(name);
            // The feature is added even when the case lists no lookups for it. In such a case the
            // empty system is what keeps the others' lookups from being mutual.
            TOpenTypeFeature* feature = set.AddFeature(TOpenTypeFeatureTagRec(Tag4("test")));
            for (int i : indices) {
                feature->Lookups()->Add(lookups[static_cast<size_t>(i)]);
            }
            // The name splits at fixed places: four letters of script, a slash, and the language
            // from position 5, so "arab/URD" gives "arab" and "URD".
            TOpenTypeFeatureScript* script = set.Scripts()->ForceByEnum(Tag4(text.substr(0, 4)));
            const std::string language = text.substr(5);
            script->ForceLanguage(language == "dflt" ? DefaultLanguageTag : Tag4(language))
                ->Features()
                ->Add(feature);
        }
        TFEAUsageAnalysis analysis;
        analysis.PrepareUsage(&set);
        std::string text = Describe(analysis);
        EXPECT_EQ(text, c.Expected);
    }
}

// By the ordinary rule {0} and {1} share nothing and no lookup would be mutual. For aalt the
// lookups of the first system, here DFLT/dflt, are taken as mutual anyway, and latn keeps its own.
TEST_F(FeaUsage, AaltTakesTheFirstSystemsLookupsAsMutual) {
    TAbstractFeatureSetLookup* a = Sub();
    TAbstractFeatureSetLookup* b = Sub();
    System("DFLT", "dflt", {Feature("aalt", {a})});
    System("latn", "dflt", {Feature("aalt", {b})});
    EXPECT_EQ(Describe(Prepare()), "aalt: 0 | latn/dflt=1\n");
}

TEST_F(FeaUsage, FeaturesMergeByTagAndSortByLowestLookup) {
    TAbstractFeatureSetLookup* a = Sub();
    TAbstractFeatureSetLookup* b = Sub();
    TAbstractFeatureSetLookup* c = Pos();
    System("DFLT", "dflt", {Feature("kern", {c}), Feature("ccmp", {b}), Feature("liga", {b})});
    System("latn", "dflt", {Feature("kern", {c}), Feature("ccmp", {a})});
    // The two kern features become one line and share lookup 2. The ccmp features share none, and
    // liga is missing from latn, so its lookup is listed under DFLT alone. The lines are ordered
    // by lowest lookup id: 0, 1, 2.
    EXPECT_EQ(Describe(Prepare()), "ccmp:  | DFLT/dflt=1 latn/dflt=0\n"
                                   "liga:  | DFLT/dflt=1\n"
                                   "kern: 2 |\n");
    EXPECT_EQ(fAnalysis.FeaturesAll()[0]->LowestLookupId(), 0);
    EXPECT_EQ(fAnalysis.FeaturesAll()[1]->LowestLookupId(), 1);
    // b is used by ccmp and liga, so it is global; a is used in one place, but in place it would be
    // defined after b, so it goes global too; c is numbered in its own table.
    EXPECT_EQ(GlobalText(fAnalysis), "0 1");
    // This list is not sorted by id: ccmp names 1 under DFLT before it names 0 under latn.
    EXPECT_EQ(Ids(fAnalysis.LookupsGSUB()), "1 0");
    EXPECT_EQ(Ids(fAnalysis.LookupsGPOS()), "2");
    // An ASSERT, because the lines below index into the list and would read past a shorter one.
    ASSERT_EQ(fAnalysis.FeaturesGSUB().Count(), 2);
    EXPECT_EQ(TagText(fAnalysis.FeaturesGSUB()[0].Signature), "ccmp");
    EXPECT_EQ(TagText(fAnalysis.FeaturesGSUB()[1].Signature), "liga");
    ASSERT_EQ(fAnalysis.FeaturesGPOS().Count(), 1);
}

TEST_F(FeaUsage, GlobalLookups) {
    TAbstractFeatureSetLookup* shared = Pos();             // 0: kern and dist
    Sub();                                                 // 1: nowhere
    TAbstractFeatureSetLookup* called = Sub();             // 2: only rules call it
    TAbstractFeatureSetLookup* caller = Calling({called}); // 3: calc
    TAbstractFeatureSetLookup* single = Sub();             // 4: liga only
    System("DFLT", "dflt",
           {Feature("kern", {shared}), Feature("dist", {shared}), Feature("calt", {caller}),
            Feature("liga", {single})});
    Prepare();
    // The order of this list differs from that of the written section: the rule-called lookup
    // comes first, then the shared one, then the unused one. The section checked below holds the
    // same three as 0 1 2.
    EXPECT_EQ(Ids(fAnalysis.GlobalLookups()), "2 0 1");
    EXPECT_TRUE(fAnalysis.IsGlobal(shared));
    // The caller is used by one feature only, so it can be defined in place; its callee 2 already
    // stands in the global section before it.
    EXPECT_FALSE(fAnalysis.IsGlobal(caller));
    EXPECT_FALSE(fAnalysis.IsGlobal(single));
    EXPECT_EQ(GlobalText(fAnalysis), "0 1 2");
}

// No feature names lookup 2, so its place in the list order is free. It can move ahead of its
// caller 1, which gives 0 2 1, and no copy is needed.
TEST_F(FeaUsage, RuleOnlyLookupsStandBeforeTheirFirstCaller) {
    TAbstractFeatureSetLookup* shared = Sub();       // 0: global (two features)
    TAbstractFeatureSetLookup* caller = Calling({}); // 1: global (two features)
    TAbstractFeatureSetLookup* late = Sub();         // 2: called by 1 only
    // The call is added here because lookup 2 did not exist yet when its caller was built.
    static_cast<TAbstractContextBaseLookupSub*>(caller->SubTables().Items(0))
        ->Rules()
        .Items(0)
        ->SubstTables()
        .Add(late, 0);
    System("DFLT", "dflt", {Feature("ccmp", {shared, caller}), Feature("calt", {shared, caller})});
    Prepare();
    EXPECT_EQ(GlobalText(fAnalysis), "0 2 1");
    EXPECT_FALSE(fAnalysis.CallsCopy(caller, false, late));
}

// Here a feature also uses the called lookup, so its original must keep its place after 0 and 1.
// The caller 0 still needs something defined before it, and the copy at the head of the section
// fills that need.
TEST_F(FeaUsage, ACalledLookupThatFollowsItsCallerIsCalledThroughACopy) {
    TAbstractFeatureSetLookup* caller = Calling({}); // 0
    TAbstractFeatureSetLookup* other = Sub();        // 1
    TAbstractFeatureSetLookup* used = Sub();         // 2: called by 0, used by liga
    static_cast<TAbstractContextBaseLookupSub*>(caller->SubTables().Items(0))
        ->Rules()
        .Items(0)
        ->SubstTables()
        .Add(used, 0);
    System("DFLT", "dflt", {Feature("calt", {caller}), Feature("ccmp", {other}), Feature("liga", {used})});
    Prepare();
    // The called lookup is global and defined first, so the lookups before it in the list go global to
    // keep their order; the caller then precedes it and calls its copy.
    EXPECT_EQ(GlobalText(fAnalysis), "2c 0 1 2");
    // The second argument tells whether the caller itself is a copy; here the question is about
    // the original.
    EXPECT_TRUE(fAnalysis.CallsCopy(caller, false, used));
    EXPECT_TRUE(fAnalysis.IsGlobal(caller));
    EXPECT_TRUE(fAnalysis.IsGlobal(other));
}

// In the end the section gives 0 1 2 and aaaa then defines 3 in place. The substitution ids rise
// throughout, so nothing more has to move.
TEST_F(FeaUsage, LookupsDefinedOutOfListOrderGoGlobalUntilNoneIs) {
    TAbstractFeatureSetLookup* l0 = Sub();
    TAbstractFeatureSetLookup* l1 = Sub();
    Sub(); // 2: unused, global
    TAbstractFeatureSetLookup* l3 = Sub();
    TAbstractFeatureSetLookup* p4 = Pos();
    // Written: the global section (2), then aaaa's 0 and 3, then bbbb's 1 - out of order. With 1 global,
    // 0 follows 1, so it goes global too; 3 stays in place. The positioning lookup is numbered apart.
    System("DFLT", "dflt", {Feature("aaaa", {l0, l3}), Feature("bbbb", {l1}), Feature("kern", {p4})});
    Prepare();
    EXPECT_EQ(GlobalText(fAnalysis), "0 1 2");
    EXPECT_FALSE(fAnalysis.IsGlobal(l3));
    EXPECT_FALSE(fAnalysis.IsGlobal(p4));
    EXPECT_TRUE(fAnalysis.IsGlobal(l0));
    EXPECT_TRUE(fAnalysis.IsGlobal(l1));
}

TEST_F(FeaUsage, ReferenceCountsAreRestoredAndASecondPrepareDoesNothing) {
    TAbstractFeatureSetLookup* a = Sub();
    TAbstractFeatureSetLookup* b = Calling({a});
    System("DFLT", "dflt", {Feature("calt", {b}), Feature("ccmp", {a})});
    System("latn", "dflt", {Feature("calt", {b})});
    // The counters are brought up to date first, so the comparison below is against the counts of
    // the finished set.
    fSet.UpdateReferenceCounters();
    const int32_t countA = a->RefCount();
    const int32_t countB = b->RefCount();
    Prepare();
    EXPECT_EQ(a->RefCount(), countA);
    EXPECT_EQ(b->RefCount(), countB);
    const std::string first = Describe(fAnalysis) + GlobalText(fAnalysis);
    // The second run must not append to lists already filled; the count of two language systems
    // below would otherwise grow.
    Prepare();
    EXPECT_EQ(Describe(fAnalysis) + GlobalText(fAnalysis), first);
    EXPECT_EQ(fAnalysis.LanguageSystems().Count(), 2);
}

// A name that is taken gets the lowest free number, counted from 1: Bold, Bold1, Bold2. Comparison
// is case-sensitive, so "bold" is free while "Bold" is taken.
TEST(FeaLocations, NamesAndLookups) {
    TFontLocations locations;
    EXPECT_EQ(locations.ForceUnique(u"Bold"), u"Bold");
    locations.AddLocation(u"Bold", u"wght=700d", nullptr);
    EXPECT_EQ(locations.ForceUnique(u"Bold"), u"Bold1");
    locations.AddLocation(u"Bold1", u"wght=800d", nullptr);
    EXPECT_EQ(locations.ForceUnique(u"Bold"), u"Bold2");
    EXPECT_EQ(locations.ForceUnique(u"bold"), u"bold");
    EXPECT_EQ(locations.ByName(u"bold"), nullptr);
    // Both entries were added with a null master, so the query needs a non-null address that
    // belongs to none of them. The address is not that of a real TFontMaster, so ByMaster may
    // compare it but must not read through it.
    EXPECT_EQ(locations.ByMaster(reinterpret_cast<TFontMaster*>(&locations)), u"UNKNOWN");
}

TEST(FeaLocations, MasterLocationsOverTheUsedAxes) {
    TFontContainer font;
    for (const char* tag : {"wght", "XHGT", "wdth"}) {
        TVariationAxis* axis = font.VariationAxes()->AddVariationAxis(-1);
        axis->AxisTag = TTag::FromBytes(tag);
        // XHGT is the one axis marked as unused. It lies between the other two when they are
        // added, yet must not show up in the location text.
        axis->axisUsed = std::string(tag) != "XHGT";
    }
    font.VariationAxes()->RebuildIds();
    struct TMaster {
        const char16_t* Name;
        float Weight;
        float Width;
    };
    // Names are reduced to letters and then made unique: "Bold 2" loses the space and the digit,
    // becomes "Bold", finds that taken and ends as Bold1. "Semi Bold" becomes SemiBold.
    const TMaster masters[] = {{u"Regular", 400, 100}, {u"Bold", 700, 100},      {u"Bold 2", 700, 75.5f},
                               {u"12 3", 300, 100},    {u"Semi Bold", 600, 100}, {u"- -", 200, 100}};
    TFontLocations locations;
    int32_t index = 0;
    for (const TMaster& m : masters) {
        TFontMaster* master = font.FontMasters()->AddMaster();
        master->SetName(m.Name);
        // Just two coordinates are set, weight and width, one for each used axis; the unused axis
        // takes no slot.
        master->SetCoordinates(TVarCoordinates{m.Weight, m.Width});
        // The index passed equals the master's position in the table, which is where the numbers
        // in Master3 and Master5 come from.
        locations.AddMasterLocation(&font, master, index++);
    }
    // Captures by reference, so the second call shows the order after sorting.
    const auto text = [&] {
        std::string result;
        for (const TFontLocation* location : locations) {
            result += Utf16ToUtf8(location->Name() + u" " + location->Location()) + "; ";
        }
        return result;
    };
    // A name without letters gets "Master" and the master's index: a location name must begin with
    // a letter.
    EXPECT_EQ(text(),
              "Regular wght=400d, wdth=100d; Bold wght=700d, wdth=100d; Bold1 wght=700d, wdth=75.5d; "
              "Master3 wght=300d, wdth=100d; SemiBold wght=600d, wdth=100d; Master5 wght=200d, wdth=100d; ");
    // Sorts by coordinates, weight first and then width, so Bold1 at 75.5 comes before Bold at
    // 100. The names stay as they were given and are not renumbered.
    locations.PrettySort();
    EXPECT_EQ(text(),
              "Master5 wght=200d, wdth=100d; Master3 wght=300d, wdth=100d; Regular wght=400d, wdth=100d; "
              "SemiBold wght=600d, wdth=100d; Bold1 wght=700d, wdth=75.5d; Bold wght=700d, wdth=100d; ");
    // Looking up by master or by name must still give the same pairs after the entries have moved.
    EXPECT_EQ(locations.ByMaster(font.FontMasters()->Items(1)), u"Bold");
    EXPECT_EQ(locations.ByName(u"Bold1"), font.FontMasters()->Items(2));
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
