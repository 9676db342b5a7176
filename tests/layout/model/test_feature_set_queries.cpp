// The feature set's queries, its master operations and its whole-set passes.
#include "feature_set_fixture.h"

#include "fontcontainer/glyph_name_data.h"
#include "layout/model/feature_variations.h"
#include "layout/model/glyph_class_list.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace qm {
namespace QM_UNITY_ID {
namespace {

using namespace layout_test;

// A subtable that, when its value is not 0, suggests a name for every glyph (one single-substitution
// source) and notes the master operations it is asked for.
class TSuggestingSubTable : public TStreamTestSubTable {
public:
    using TStreamTestSubTable::TStreamTestSubTable;
    // Has the signature that GetSubTableClass returns a pointer to, so a lookup can make its
    // subtables through that pointer without naming this type.
    static std::unique_ptr<TAbstractFeatureSetLookupSub> Create(TOpenTypeFeatureSet* aSet,
                                                                TAbstractFeatureSetLookup* aParent) {
        return std::make_unique<TSuggestingSubTable>(aSet, aParent);
    }
    // fValue is the switch. With 0 the name data stays untouched and the answer is false; with
    // another value one source is added per call, so two suggesting subtables give a count of 2.
    bool GetSuggestedGlyphNameInfo(TGlyphNameData* aGlyphNameData) override {
        if (fValue == 0) {
            return false;
        }
        aGlyphNameData->AddFromSingle();
        return true;
    }
    // The master operations just note their own name and do not pass the call on to the base
    // class. The master argument is unnamed and never read, which lets the tests pass nullptr.
    void Reinterpolate(TFontMaster*) override { Log(u"Reinterpolate"); }
    void ForceDefault(TFontMaster*) override { Log(u"ForceDefault"); }
    void ForceIntersections() override { Log(u"ForceIntersections"); }
    void DeleteMaster(TFontMaster*) override { Log(u"DeleteMaster"); }
    void DeleteVarLayers() override { Log(u"DeleteVarLayers"); }

    // Not owned. It is null until AddSuggestingLookup points it at the fixture's log, and a null
    // log drops the entry. The fixture's log is destroyed before the inherited fSet, so a subtable
    // must not log from its destructor.
    std::vector<std::u16string>* fLog = nullptr;

private:
    // The lookup's name is read at the time of the call. Lookup a asked to reinterpolate gives
    // "a.Reinterpolate", so one list shows both the operation and the lookup it reached.
    void Log(const std::u16string& aWhat) {
        if (fLog != nullptr) {
            fLog->push_back(Parent()->Name() + u"." + aWhat);
        }
    }
};

// A lookup of a kind whose subtables are TSuggestingSubTable; it notes the masters it imports.
template <uint8_t Kind> class TSuggestingLookup : public TStreamTestLookup {
public:
    // The kind is a template argument because Create is handed over as a plain function pointer
    // that receives just the set, with no room for a kind chosen at run time.
    explicit TSuggestingLookup(TOpenTypeFeatureSet* aSet) : TStreamTestLookup(aSet, Kind) {}
    static std::unique_ptr<TAbstractFeatureSetLookup> Create(TOpenTypeFeatureSet* aSet) {
        return std::make_unique<TSuggestingLookup>(aSet);
    }
    // AddSuggestingLookup casts the subtable it gets to TSuggestingSubTable, and this override is
    // what makes that cast valid.
    TFeatureSetLookupSubClass GetSubTableClass() const override { return &TSuggestingSubTable::Create; }
    // Keeps the address of the source lookup so that a test can tell which one was matched. Null
    // afterwards means that no import reached this lookup.
    void ImportMaster(TFontMaster*, TAbstractFeatureSetLookup* aSourceLookup, TFontMaster*) override {
        fImportedFrom = aSourceLookup;
    }
    TAbstractFeatureSetLookup* fImportedFrom = nullptr;
};

class FeatureSetQueries : public FeatureSetFixture {
protected:
    // A lookup whose subtable suggests names (aSuggests) and logs to fLog.
    TSuggestingLookup<11>* AddSuggestingLookup(bool aSuggests, const std::u16string& aName = u"L") {
        // The cast holds because the factory passed here makes exactly this instantiation.
        // Changing the kind in one place means changing it in the cast and the return type too.
        auto* lookup = static_cast<TSuggestingLookup<11>*>(fSet.AddLookup(&TSuggestingLookup<11>::Create));
        lookup->SetName(aName);
        lookup->AddSubTable();
        auto* sub = static_cast<TSuggestingSubTable*>(lookup->SubTables().Items(0));
        // The subtable is always there, even for a lookup that suggests nothing, so a test of the
        // silent case still asks a subtable and gets its false.
        sub->fValue = aSuggests ? 1 : 0;
        sub->fLog = &fLog;
        return lookup;
    }
    std::vector<std::u16string> fLog;
};

TEST_F(FeatureSetQueries, FeatureInRTLAsksTheRightToLeftScripts) {
    TOpenTypeFeature* latin = AddTestFeature("liga", {});
    TOpenTypeFeature* arabic = AddTestFeature("init", {});
    TOpenTypeFeature* hebrew = AddTestFeature("ccmp", {});
    TOpenTypeFeature* everywhere = AddTestFeature("kern", {});
    TOpenTypeFeature* nowhere = AddTestFeature("dlig", {});
    DefaultLanguageOf("latn")->Features()->Add(latin);
    DefaultLanguageOf("DFLT")->Features()->Add(everywhere);
    TOpenTypeFeatureScript* arab = fSet.AddScript(TOpenTypeScriptTag(ScriptTag("arab")));
    // The arab script gets no default language here, so init can be found just by going through
    // the script's named languages as well.
    arab->AddLanguage(FeatureTag("URD "))->Features()->Add(arabic);
    DefaultLanguageOf("hebr")->Features()->Add(hebrew);
    // kern now hangs on DFLT and on hebr. One right-to-left script is enough for a true answer,
    // whatever other scripts use the feature.
    DefaultLanguageOf("hebr")->Features()->Add(everywhere);

    EXPECT_FALSE(fSet.FeatureInRTL(latin));
    EXPECT_TRUE(fSet.FeatureInRTL(arabic));
    EXPECT_TRUE(fSet.FeatureInRTL(hebrew));
    EXPECT_TRUE(fSet.FeatureInRTL(everywhere));
    EXPECT_FALSE(fSet.FeatureInRTL(nowhere));
}

TEST_F(FeatureSetQueries, FindFeatureFindsWithoutAddingLanguageSystems) {
    TOpenTypeFeature* liga = AddTestFeature("liga", {});
    // Two features share the tag liga, so the tag alone cannot decide between them; the language
    // system has to.
    TOpenTypeFeature* turkishLiga = AddTestFeature("liga", {});
    DefaultLanguageOf("latn")->Features()->Add(liga);
    TOpenTypeFeatureScript* latn = fSet.Scripts()->FindByEnum(ScriptTag("latn"));
    latn->AddLanguage(FeatureTag("TRK "))->Features()->Add(turkishLiga);
    TOpenTypeFeatureScript* cyrl = fSet.AddScript(TOpenTypeScriptTag(ScriptTag("cyrl")));

    struct TCase {
        const char* Script;
        uint32_t Language;
        const char* Feature;
        TOpenTypeFeature* Expected;
    };
    // DEU is not a language of latn and gives null instead of falling back to the default
    // language's liga. cyrl exists but has no language at all, and grek is not in the set; both
    // must give null too.
    const std::vector<TCase> cases = {
        {"latn", DefaultLanguageTag, "liga", liga},    {"latn", FeatureTag("TRK "), "liga", turkishLiga},
        {"latn", FeatureTag("DEU "), "liga", nullptr}, {"latn", DefaultLanguageTag, "kern", nullptr},
        {"cyrl", DefaultLanguageTag, "liga", nullptr}, {"grek", DefaultLanguageTag, "liga", nullptr},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(fSet.FindFeature(TOpenTypeScriptTag(TagValue(c.Script)), TOpenTypeLanguageTag(c.Language),
                                   TOpenTypeFeatureTagRec(TagValue(c.Feature))),
                  c.Expected)
            << c.Script << " " << TOpenTypeLanguageTag(c.Language).ToAnsiString() << " " << c.Feature;
    }
    // The queries added no language system anywhere.
    EXPECT_EQ(latn->Languages()->Count(), 1);
    // cyrl was added bare and must stay so. A lookup that created the default language on the way
    // would return the same null above and show up just here.
    EXPECT_EQ(cyrl->Languages()->Count(), 0);
    EXPECT_EQ(cyrl->DefaultLanguage(), nullptr);
}

TEST_F(FeatureSetQueries, GetMaxContextIsTheLookupsLargest) {
    // A set without lookups answers 0. Below, the largest value, 7, sits between 3 and 5, so
    // taking the first or the last lookup's value would not pass.
    EXPECT_EQ(fSet.GetMaxContext(), 0);
    AddTestLookup(11)->Sub(0)->fValue = 3;
    AddTestLookup(2)->Sub(0)->fValue = 7;
    AddTestLookup(11)->Sub(0)->fValue = 5;
    EXPECT_EQ(fSet.GetMaxContext(), 7);
}

TEST_F(FeatureSetQueries, PreferredFeatureSuffixFollowsTheSuffixOrder) {
    struct TCase {
        const char16_t* Current;
        const char16_t* Other;
        const char16_t* Preferred;
    };
    // When neither tag outranks the other, the current one stays: kern against mark gives kern,
    // and mark against kern gives mark. The ss tags go before the cv tags, and cv01 before cv02.
    // ss00 and cv00 get no rank, which is why kern keeps its place against cv00 but yields to
    // cv99.
    const std::vector<TCase> cases = {
        {u"ss03", u"liga", u"liga"}, {u"liga", u"ss03", u"liga"}, {u"locl", u"salt", u"salt"},
        {u"ss03", u"cv02", u"ss03"}, {u"cv02", u"ss99", u"ss99"}, {u"cv02", u"cv01", u"cv01"},
        {u"kern", u"mark", u"kern"}, {u"mark", u"kern", u"mark"}, {u"ss00", u"kern", u"ss00"},
        {u"cv00", u"kern", u"cv00"}, {u"kern", u"cv00", u"kern"}, {u"kern", u"cv99", u"cv99"},
    };
    for (const TCase& c : cases) {
        // The failure text narrows exactly four characters of each tag, so every tag in the table
        // must have at least four.
        EXPECT_EQ(TOpenTypeFeatureSet::PreferredFeatureSuffix(c.Current, c.Other), c.Preferred)
            << std::string(c.Current, c.Current + 4) << " " << std::string(c.Other, c.Other + 4);
    }
}

TEST_F(FeatureSetQueries, NameSuggestionsTakeThePreferredTagOfTheFeaturesReachingTheLookup) {
    struct TCase {
        std::vector<const char*> Features;
        std::u16string Suffix;
    };
    const std::vector<TCase> cases = {
        {{}, u""},
        {{"ss03", "liga"}, u"liga"},
        {{"ss03", "cv02"}, u"ss03"},
        {{"kern", "mark"}, u"kern"},
        {{"mark", "kern", "smcp"}, u"smcp"},
    };
    for (const TCase& c : cases) {
        // Each case starts from a cleared set. Lookups left from the case before would add further
        // sources and break the count of 1.
        fSet.Clear(true);
        TSuggestingLookup<11>* suggesting = AddSuggestingLookup(true);
        // This second lookup suggests nothing and must add no source.
        AddSuggestingLookup(false);
        for (const char* tag : c.Features) {
            TOpenTypeFeature* feature = fSet.AddFeature(TOpenTypeFeatureTagRec(TagValue(tag)));
            // The features are in no language system, yet their tags count. For mark, kern, smcp
            // the order matters: mark holds against kern, then gives way to smcp.
            feature->Lookups()->Add(suggesting);
        }
        TGlyphNameData data(nullptr);
        EXPECT_TRUE(fSet.GetSuggestedGlyphNameInfo(&data));
        ASSERT_EQ(data.Count(), 1);
        EXPECT_EQ(data.Sources(0)->Suffix, c.Suffix) << ::testing::PrintToString(c.Features);
    }
}

TEST_F(FeatureSetQueries, NameSuggestionsCountNestedLookupsKeepTheSuffixAcrossLookupsAndRecount) {
    TSuggestingLookup<11>* first = AddSuggestingLookup(true, u"first");
    TSuggestingLookup<11>* second = AddSuggestingLookup(true, u"second");
    // The second is reached only through a context lookup of kern.
    TStreamTestLookup* context = AddTestLookup(15);
    // Without this link no feature would reach the second lookup, since kern lists just the
    // context lookup.
    context->Sub(0)->fNested = second;
    TOpenTypeFeature* dlig = AddTestFeature("dlig", {first});
    TOpenTypeFeature* kern = AddTestFeature("kern", {context});
    DefaultLanguageOf("latn")->Features()->Add(dlig);
    DefaultLanguageOf("latn")->Features()->Add(kern);
    // The counts are brought up to date before they are noted, so the comparison at the end shows
    // that the query leaves the same counts as a plain recount.
    fSet.UpdateReferenceCounters();
    const std::vector<int32_t> countsBefore = {first->RefCount(), second->RefCount(), context->RefCount(),
                                               dlig->RefCount(), kern->RefCount()};

    TGlyphNameData data(nullptr);
    EXPECT_TRUE(fSet.GetSuggestedGlyphNameInfo(&data));
    ASSERT_EQ(data.Count(), 2);
    // The suffix is not started afresh for the second lookup: dlig is preferred to kern. The sources are
    // then ordered by suffix rank (both dlig here, so they keep their order).
    EXPECT_EQ(data.Sources(0)->Suffix, u"dlig");
    EXPECT_EQ(data.Sources(1)->Suffix, u"dlig");
    EXPECT_EQ((std::vector<int32_t>{first->RefCount(), second->RefCount(), context->RefCount(),
                                    dlig->RefCount(), kern->RefCount()}),
              countsBefore);
}

TEST_F(FeatureSetQueries, NoSuggestionGivesFalse) {
    // The set is not empty here, so the false answer comes from the subtable and not from a lack
    // of lookups.
    AddSuggestingLookup(false);
    TGlyphNameData data(nullptr);
    EXPECT_FALSE(fSet.GetSuggestedGlyphNameInfo(&data));
    EXPECT_EQ(data.Count(), 0);
}

TEST_F(FeatureSetQueries, MastersReachTheLookupsAndImportsGoToNamesakesOfTheSameKind) {
    TFontContainer sourceFont;
    TOpenTypeFeatureSet source(&sourceFont);
    auto* sourceA = source.AddLookup(&TSuggestingLookup<11>::Create);
    sourceA->SetName(u"a");
    // Same name as a lookup in the target but kind 2 instead of 11, so a match by name alone would
    // show as a non-null fImportedFrom.
    auto* sourceB = source.AddLookup(&TSuggestingLookup<2>::Create);
    sourceB->SetName(u"b");
    source.AddLookup(&TSuggestingLookup<11>::Create)->SetName(u"c");

    TSuggestingLookup<11>* a = AddSuggestingLookup(true, u"a");
    TSuggestingLookup<11>* b = AddSuggestingLookup(true, u"b");
    TSuggestingLookup<11>* d = AddSuggestingLookup(true, u"d");
    fSet.ImportMaster(nullptr, &source, nullptr);
    EXPECT_EQ(a->fImportedFrom, sourceA);
    EXPECT_EQ(b->fImportedFrom, nullptr); // another kind
    EXPECT_EQ(d->fImportedFrom, nullptr); // no namesake

    fSet.Reinterpolate(nullptr);
    fSet.ForceDefault(nullptr);
    fSet.ForceIntersections();
    fSet.DeleteMaster(nullptr);
    // Added just before the call so that DeleteVarLayers has a variation to remove. The final
    // count of 0 shows that the set drops its own variations besides asking the subtables.
    fSet.Variations()->AddVariation();
    fSet.DeleteVarLayers();
    // Five operations over three lookups give 15 entries, grouped by operation and in lookup order
    // within each group. The import is missing because the lookup, not the subtable, takes it.
    EXPECT_EQ(fLog, (std::vector<std::u16string>{u"a.Reinterpolate", u"b.Reinterpolate", u"d.Reinterpolate",
                                                 u"a.ForceDefault", u"b.ForceDefault", u"d.ForceDefault",
                                                 u"a.ForceIntersections", u"b.ForceIntersections",
                                                 u"d.ForceIntersections", u"a.DeleteMaster",
                                                 u"b.DeleteMaster", u"d.DeleteMaster", u"a.DeleteVarLayers",
                                                 u"b.DeleteVarLayers", u"d.DeleteVarLayers"}));
    EXPECT_EQ(fSet.Variations()->Count(), 0);
}

TEST_F(FeatureSetQueries, PrepareForSaveSortsCleansAndNumbers) {
    TStreamTestLookup* one = AddTestLookup(11);
    TStreamTestLookup* two = AddTestLookup(11);
    TOpenTypeFeature* liga = AddTestFeature("liga", {two, one});
    TOpenTypeFeature* calt = AddTestFeature("calt", {one});
    AddTestFeature("dlig", {one}); // in no language system
    AddTestFeature("smcp", {});    // empty
    DefaultLanguageOf("latn")->Features()->Add(liga);
    DefaultLanguageOf("latn")->Features()->Add(calt);
    DefaultLanguageOf("DFLT")->Features()->Add(calt);
    TOpenTypeFeatureVariation* variation = fSet.Variations()->AddVariation();
    // Two substitutions start from liga and one from calt, so one of the liga pair has to go. What
    // is left is ordered by place, which puts calt first although it was added second.
    variation->Substitutions()->AddSubstitution(liga, calt);
    variation->Substitutions()->AddSubstitution(calt, liga);
    variation->Substitutions()->AddSubstitution(liga, liga);

    fSet.PrepareForSave();

    // calt moves ahead of liga although it was added later. dlig is dropped despite having a
    // lookup, and smcp because it has neither a lookup nor a language.
    EXPECT_EQ(Features(), (std::vector<TOpenTypeFeature*>{calt, liga}));
    EXPECT_EQ(fSet.Scripts()->Items(0)->Tag(), TOpenTypeScriptTag(ScriptTag("DFLT")));
    EXPECT_EQ(calt->Id234(), 0);
    EXPECT_EQ(liga->Id234(), 1);
    EXPECT_EQ(two->Id234(), 1);
    // One substitution per From feature, by the From feature's place.
    ASSERT_EQ(variation->Substitutions()->Count(), 2);
    EXPECT_EQ(variation->Substitutions()->Items(0)->FeatureFrom(), calt);
    // A count of 0 shows that any batch opened during the preparation was closed again; a leftover
    // one would hold back later recounts.
    EXPECT_EQ(fSet.UpdateCount(), 0);
    EXPECT_GT(liga->RefCount(), 0);
}

TEST_F(FeatureSetQueries, ThePassesOverLookupsAndFeatures) {
    TStreamTestLookup* one = AddTestLookup(11);
    TStreamTestLookup* two = AddTestLookup(11);
    TStreamTestLookup* emptied = AddTestLookup(11);
    // The value 0 makes the test subtable count as empty, which is what RemoveEmptyLookups goes by
    // further down.
    emptied->Sub(0)->fValue = 0;
    TOpenTypeFeature* liga = AddTestFeature("liga", {two, emptied, one});
    DefaultLanguageOf("latn")->Features()->Add(liga);

    fSet.ForceFeatureLookupOrder();
    // The feature's list now follows the order of the set's lookups, not the order in which they
    // were given to the feature.
    EXPECT_EQ(std::vector<TAbstractFeatureSetLookup*>(liga->Lookups()->begin(), liga->Lookups()->end()),
              (std::vector<TAbstractFeatureSetLookup*>{one, two, emptied}));

    fSet.RemoveEmptyLookups();
    EXPECT_EQ(Lookups(), (std::vector<TAbstractFeatureSetLookup*>{one, two}));
    // The removed lookup must also leave the feature's list, or the feature would keep a pointer
    // to a lookup that the set no longer has.
    EXPECT_EQ(liga->Lookups()->Count(), 2);

    // Optimize recounts unless a batch is open.
    fSet.BeginUpdate();
    one->ClearReferences();
    fSet.Optimize();
    EXPECT_EQ(one->RefCount(), 0);
    fSet.EndUpdate();
    // Cleared once more after the batch has ended, so the count of 1 below can come from Optimize
    // alone and not from EndUpdate.
    one->ClearReferences();
    fSet.Optimize();
    EXPECT_EQ(one->RefCount(), 1);

    // The nested records bind through the lookups' own resolution.
    one->Sub(0)->fNestedId = 1;
    TLookupList fontOrder;
    fSet.ResolveReferences(&fontOrder);
    // The id is a place counted from 0 in the set's lookups. With emptied gone these are one and
    // two, so id 1 binds to two.
    EXPECT_EQ(one->Sub(0)->fNested, two);
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
