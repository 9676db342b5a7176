// The layout model split into a GSUB set and a GPOS set: lookups by table, scripts, language systems and
// features only where their lookups go, feature variations, required features and glyph classes.

#include "fontio/feature_splitter.h"

#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "layout/model/feature_scripts.h"
#include "layout/model/feature_set.h"
#include "layout/model/feature_set_lookup.h"
#include "layout/model/feature_variations.h"
#include "layout/model/features.h"
#include "layout/model/glyph_class.h"
#include "layout/model/glyph_class_list.h"
#include "layout/model/lookup_lists.h"
#include "layout/model/virtual_feature_set.h"
#include "rtl/streams.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace QM_UNITY_ID {
namespace {

using namespace qm;

// Lookup kinds as AddLookup takes them. The splitter sends the first to the GSUB set and the
// second to the GPOS set, which is all these tests need of them.
constexpr int32_t kGSUBSingle = 11;
constexpr int32_t kGPOSSingle = 1;

// The array type accepts only literals of four characters plus the terminator, so a tag missing
// its padding, such as "nko" for "nko ", does not compile.
uint32_t Tag(const char (&aTag)[5]) {
    return FeatureTag(aTag);
}

// A test builds a layout model through Set and the helpers Lookup, Feature and Language, calls
// Split once, and then inspects the results through GSUB and GPOS.
class FeatureSplitter : public ::testing::Test {
protected:
    FeatureSplitter() {
        // Six glyphs named g0 to g5, which give the glyph classes something to refer to.
        for (int i = 0; i < 6; ++i) {
            fFont.AddGlyph()->fName = u"g" + std::u16string(1, static_cast<char16_t>(u'0' + i));
        }
    }

    TOpenTypeFeatureSet& Set() { return *fFont.FeatureSet(); }
    // Appends a lookup to the model and names it. The order of the calls is thus the model order,
    // and the name identifies the lookup in the split sets.
    TAbstractFeatureSetLookup* Lookup(int32_t aKind, const std::u16string& aName) {
        TAbstractFeatureSetLookup* lookup = Set().AddLookup(aKind);
        lookup->SetName(aName);
        return lookup;
    }
    // The feature belongs to no script yet; a test lists it in a language system itself. With
    // aSubstitute it goes into the separate list of variation features, where it can serve as the
    // replacement in a feature variation. Its name then gets a suffix, such as "kern_var", to tell
    // it from the normal feature with the same tag.
    TOpenTypeFeature* Feature(const char (&aTag)[5],
                              std::initializer_list<TAbstractFeatureSetLookup*> aLookups,
                              bool aSubstitute = false) {
        TOpenTypeFeature* feature = aSubstitute ? Set().AddVarFeature(TOpenTypeFeatureTagRec(Tag(aTag)))
                                                : Set().AddFeature(TOpenTypeFeatureTagRec(Tag(aTag)));
        feature->SetName(std::u16string(aTag, aTag + 4) + std::u16string(aSubstitute ? u"_var" : u""));
        for (TAbstractFeatureSetLookup* lookup : aLookups) {
            feature->Lookups()->Add(lookup);
        }
        return feature;
    }
    // The language system of the script (made when missing); DefaultLanguageTag gives the default one.
    TOpenTypeFeatureLanguage* Language(const char (&aScript)[5], uint32_t aLanguage) {
        // Both steps find or create, so repeated calls with the same tags lead to the same
        // language system. Tests use this to add several features to one system by separate calls.
        TOpenTypeFeatureScript* script = Set().Scripts()->FindByEnum(Tag(aScript));
        if (script == nullptr) {
            script = Set().AddScript(TOpenTypeScriptTag(Tag(aScript)));
        }
        return script->ForceLanguage(aLanguage);
    }
    // Has to follow the last change to the model and precede any use of GSUB or GPOS, which
    // dereference the splitter without a check.
    void Split() {
        fSplitter = std::make_unique<TOpenTypeFeatureSplitter>(&Set());
        fSplitter->Split();
    }
    TVirtualOpenTypeFeatureSet& GSUB() { return *fSplitter->GSUBSet(); }
    TVirtualOpenTypeFeatureSet& GPOS() { return *fSplitter->GPOSSet(); }

    // Two overloads with the same body, because a feature set owns its lookups in one list type
    // while a feature refers to them through another.
    static std::vector<std::u16string>
    LookupNames(const TFeatureSetObjectList<TAbstractFeatureSetLookup>& aList) {
        std::vector<std::u16string> names;
        for (TAbstractFeatureSetLookup* lookup : aList) {
            names.push_back(lookup->Name());
        }
        return names;
    }
    static std::vector<std::u16string>
    LookupNames(const TFeatureSetReferenceList<TAbstractFeatureSetLookup>& aList) {
        std::vector<std::u16string> names;
        for (TAbstractFeatureSetLookup* lookup : aList) {
            names.push_back(lookup->Name());
        }
        return names;
    }
    // Unlike Language, this only searches and creates nothing, so null means that the split left
    // out the script or the language system. The default language system is kept apart from the
    // list of languages and needs its own access.
    static TOpenTypeFeatureLanguage* FindLanguage(TOpenTypeFeatureSet& aSet, const char (&aScript)[5],
                                                  uint32_t aLanguage) {
        TOpenTypeFeatureScript* script = aSet.Scripts()->FindByEnum(Tag(aScript));
        if (script == nullptr) {
            return nullptr;
        }
        return aLanguage == DefaultLanguageTag ? script->DefaultLanguage()
                                               : script->Languages()->FindByEnum(aLanguage);
    }

    // Members are destroyed in reverse order, so the splitter goes before the font whose feature
    // set it was given.
    TFontContainer fFont;
    std::unique_ptr<TOpenTypeFeatureSplitter> fSplitter;
};

TEST_F(FeatureSplitter, EveryLookupReachesItsTableInModelOrderAlsoWithoutFeature) {
    // The lookups of both kinds alternate on purpose: each resulting list has to keep the relative
    // order of the model. Only liga1 is used by a feature, yet the other three must arrive too.
    Lookup(kGPOSSingle, u"kern1");
    TAbstractFeatureSetLookup* liga = Lookup(kGSUBSingle, u"liga1");
    Lookup(kGSUBSingle, u"unused");
    Lookup(kGPOSSingle, u"mark1");
    Language("latn", DefaultLanguageTag)->Features()->Add(Feature("liga", {liga}));
    Split();
    EXPECT_EQ(LookupNames(*GSUB().Lookups()), (std::vector<std::u16string>{u"liga1", u"unused"}));
    EXPECT_EQ(LookupNames(*GPOS().Lookups()), (std::vector<std::u16string>{u"kern1", u"mark1"}));
    // The sets share the model's lookups.
    EXPECT_EQ(GSUB().Lookups()->Items(0), liga);
    // The only feature in a language system substitutes, so the GPOS set has lookups but no script
    // at all.
    EXPECT_EQ(GPOS().Scripts()->Count(), 0);
}

TEST_F(FeatureSplitter, AFeatureOfBothKindsIsCopiedIntoBothWithItsOwnKindOfLookups) {
    TAbstractFeatureSetLookup* sub = Lookup(kGSUBSingle, u"sub");
    TAbstractFeatureSetLookup* pos = Lookup(kGPOSSingle, u"pos");
    TOpenTypeFeature* feature = Feature("test", {sub, pos});
    // The length is given explicitly because the data starts with a zero byte, at which a string
    // function would stop.
    feature->FeatureParams()->WriteBuffer("\0\1", 2);
    Language("latn", DefaultLanguageTag)->Features()->Add(feature);
    Split();
    for (TVirtualOpenTypeFeatureSet* set : {&GSUB(), &GPOS()}) {
        ASSERT_EQ(set->Features()->Count(), 1);
        TOpenTypeFeature* copy = set->Features()->Items(0);
        // Each set needs a feature object of its own, since the two copies hold different lookups.
        // Tag, name and parameters are carried over unchanged, and the language system in the set
        // must point to the copy, not to the model's feature.
        EXPECT_NE(copy, feature);
        EXPECT_EQ(copy->Tag(), feature->Tag());
        EXPECT_EQ(copy->Name(), feature->Name());
        EXPECT_EQ(copy->FeatureParams()->Size(), 2);
        const TOpenTypeFeatureLanguage* latn = FindLanguage(*set, "latn", DefaultLanguageTag);
        ASSERT_NE(latn, nullptr);
        EXPECT_EQ(latn->Features()->Items(0), copy);
    }
    EXPECT_EQ(LookupNames(*GSUB().Features()->Items(0)->Lookups()), std::vector<std::u16string>{u"sub"});
    EXPECT_EQ(LookupNames(*GPOS().Features()->Items(0)->Lookups()), std::vector<std::u16string>{u"pos"});
}

TEST_F(FeatureSplitter, SizeFeatureGoesToGPOSOnlyWithParameters) {
    TOpenTypeFeature* withParams = Feature("size", {});
    // Ten bytes of parameters; the octal escape \12 is the byte value 10. The feature has no
    // lookups, so the parameters are the only reason to keep it.
    withParams->FeatureParams()->WriteBuffer("\0\12\0\0\0\0\0\0\0\0", 10);
    Language("latn", DefaultLanguageTag)->Features()->Add(withParams);
    Language("grek", DefaultLanguageTag)->Features()->Add(Feature("size", {}));
    Split();
    ASSERT_EQ(GPOS().Features()->Count(), 1);
    EXPECT_EQ(GPOS().Features()->Items(0)->FeatureParams()->Size(), 10);
    EXPECT_NE(FindLanguage(GPOS(), "latn", DefaultLanguageTag), nullptr);
    // The feature under grek has neither lookups nor parameters and is dropped, and the script
    // that listed nothing else goes with it.
    EXPECT_EQ(GPOS().Scripts()->FindByEnum(Tag("grek")), nullptr);
    EXPECT_EQ(GSUB().Features()->Count(), 0);
}

TEST_F(FeatureSplitter, LanguageSystemsAppearOnlyWhereTheirLookupsGo) {
    TAbstractFeatureSetLookup* sub = Lookup(kGSUBSingle, u"sub");
    TAbstractFeatureSetLookup* pos = Lookup(kGPOSSingle, u"pos");
    TOpenTypeFeature* liga = Feature("liga", {sub});
    TOpenTypeFeature* kern = Feature("kern", {pos});
    Language("latn", DefaultLanguageTag)->Features()->Add(liga);
    Language("latn", DefaultLanguageTag)->Features()->Add(kern);
    // Turkish lists only the positioning feature, so it must appear in GPOS and be absent from
    // GSUB, although the script latn itself exists in both.
    Language("latn", Tag("TRK "))->Features()->Add(kern);
    Split();
    EXPECT_NE(FindLanguage(GSUB(), "latn", DefaultLanguageTag), nullptr);
    EXPECT_EQ(FindLanguage(GSUB(), "latn", Tag("TRK ")), nullptr);
    const TOpenTypeFeatureLanguage* turkish = FindLanguage(GPOS(), "latn", Tag("TRK "));
    ASSERT_NE(turkish, nullptr);
    // Both GPOS language systems share the one copy of kern.
    EXPECT_EQ(GPOS().Features()->Count(), 1);
    EXPECT_EQ(turkish->Features()->Items(0), GPOS().Features()->Items(0));
}

TEST_F(FeatureSplitter, RequiredFeatureStaysRequiredInItsTable) {
    TAbstractFeatureSetLookup* sub = Lookup(kGSUBSingle, u"sub");
    TAbstractFeatureSetLookup* pos = Lookup(kGPOSSingle, u"pos");
    TOpenTypeFeature* required = Feature("rlig", {sub});
    TOpenTypeFeature* kern = Feature("kern", {pos});
    TOpenTypeFeatureLanguage* nko = Language("nko ", DefaultLanguageTag);
    nko->Features()->Add(required);
    nko->Features()->Add(kern);
    // The required feature is set per table kind; here it is set for GSUB only. It is also in the
    // normal feature list of the language system, where the copy is looked for below.
    nko->SetRequiredFeature(TLayoutTableKind::ltkGSUB, required);
    Split();
    TOpenTypeFeatureLanguage* gsub = FindLanguage(GSUB(), "nko ", DefaultLanguageTag);
    ASSERT_NE(gsub, nullptr);
    ASSERT_NE(gsub->RequiredFeature(TLayoutTableKind::ltkGSUB), nullptr);
    // The required feature must be the very object in the copied list, not a second copy and not
    // the model's feature.
    EXPECT_EQ(gsub->RequiredFeature(TLayoutTableKind::ltkGSUB), gsub->Features()->Items(0));
    EXPECT_EQ(gsub->RequiredFeature(TLayoutTableKind::ltkGSUB)->Tag(), required->Tag());
    TOpenTypeFeatureLanguage* gpos = FindLanguage(GPOS(), "nko ", DefaultLanguageTag);
    ASSERT_NE(gpos, nullptr);
    // The language system exists in GPOS because of kern, but the required feature has no
    // positioning lookup and must not be carried over under either table kind.
    EXPECT_EQ(gpos->RequiredFeature(TLayoutTableKind::ltkGSUB), nullptr);
    EXPECT_EQ(gpos->RequiredFeature(TLayoutTableKind::ltkGPOS), nullptr);
}

TEST_F(FeatureSplitter, VariationOfAPositioningSubstituteActsOnlyInGPOS) {
    TAbstractFeatureSetLookup* sub = Lookup(kGSUBSingle, u"sub");
    TAbstractFeatureSetLookup* heavyKern = Lookup(kGPOSSingle, u"heavyKern");
    // F (rvrn) has only a substitution; its substitute T only a positioning lookup.
    TOpenTypeFeature* from = Feature("rvrn", {sub});
    TOpenTypeFeature* to = Feature("rvrn", {heavyKern}, true);
    // A script without a default language system, F in one of its languages.
    Language("latn", Tag("DEU "))->Features()->Add(from);
    // The variation replaces a substitution feature by one that only positions. The splitter
    // therefore has to look at the lookups of the substitute too, not just at those of the feature
    // being replaced.
    TOpenTypeFeatureVariation* variation = Set().Variations()->AddVariation();
    variation->Substitutions()->AddSubstitution(from, to);
    Split();
    ASSERT_EQ(GPOS().Variations()->Count(), 1);
    TVarFeatureSubstitutions& substitutions = *GPOS().Variations()->Items(0)->Substitutions();
    ASSERT_EQ(substitutions.Count(), 1);
    TOpenTypeFeature* fromCopy = substitutions.Items(0)->FeatureFrom();
    TOpenTypeFeature* toCopy = substitutions.Items(0)->FeatureTo();
    // The substitute has to be in the list of variation features of the GPOS set, and it keeps its
    // positioning lookup. The feature it replaces is present as an empty copy, which gives the
    // substitution something to act on.
    EXPECT_EQ(GPOS().VarFeatures()->IndexOf(toCopy), 0);
    EXPECT_EQ(LookupNames(*toCopy->Lookups()), std::vector<std::u16string>{u"heavyKern"});
    EXPECT_TRUE(fromCopy->Lookups()->Count() == 0);
    // F is listed in GPOS in the language that lists it, though it has no positioning lookup itself.
    TOpenTypeFeatureLanguage* deu = FindLanguage(GPOS(), "latn", Tag("DEU "));
    ASSERT_NE(deu, nullptr);
    EXPECT_EQ(deu->Features()->IndexOf(fromCopy), 0);
    // The script had no default language system in the model, and the split must not invent one to
    // hold the feature.
    EXPECT_EQ(GPOS().Scripts()->FindByEnum(Tag("latn"))->DefaultLanguage(), nullptr);
    // GSUB keeps F with its substitution, and no variation acts there.
    ASSERT_EQ(GSUB().Features()->Count(), 1);
    EXPECT_EQ(LookupNames(*GSUB().Features()->Items(0)->Lookups()), std::vector<std::u16string>{u"sub"});
    // The substitute has no substitution lookup, so in GSUB the record would have no effect and
    // both the record and its feature are left out.
    EXPECT_EQ(GSUB().Variations()->Count(), 0);
    EXPECT_EQ(GSUB().VarFeatures()->Count(), 0);
}

TEST_F(FeatureSplitter, AVariationActingInTheOtherTableDoesNotShadowALaterOne) {
    TAbstractFeatureSetLookup* sub = Lookup(kGSUBSingle, u"sub");
    TAbstractFeatureSetLookup* boldSub = Lookup(kGSUBSingle, u"boldSub");
    TAbstractFeatureSetLookup* pos = Lookup(kGPOSSingle, u"pos");
    TAbstractFeatureSetLookup* boldPos = Lookup(kGPOSSingle, u"boldPos");
    TOpenTypeFeature* rvrn = Feature("rvrn", {sub});
    TOpenTypeFeature* kern = Feature("kern", {pos});
    Language("latn", DefaultLanguageTag)->Features()->Add(rvrn);
    Language("latn", DefaultLanguageTag)->Features()->Add(kern);
    // The first record changes only kerning, the second only substitutions: in the model the first
    // matches no substitution, so the second one's applies.
    Set().Variations()->AddVariation()->Substitutions()->AddSubstitution(kern,
                                                                         Feature("kern", {boldPos}, true));
    Set().Variations()->AddVariation()->Substitutions()->AddSubstitution(rvrn,
                                                                         Feature("rvrn", {boldSub}, true));
    Split();
    // Only the first record that matches takes effect in a table. If GSUB kept the kerning record
    // as an empty one, it would match first and hide the record with boldSub. Each set must
    // therefore hold just its own record, which then stands at index 0 in both.
    ASSERT_EQ(GSUB().Variations()->Count(), 1);
    EXPECT_EQ(LookupNames(*GSUB().Variations()->Items(0)->Substitutions()->Items(0)->FeatureTo()->Lookups()),
              std::vector<std::u16string>{u"boldSub"});
    ASSERT_EQ(GPOS().Variations()->Count(), 1);
    EXPECT_EQ(LookupNames(*GPOS().Variations()->Items(0)->Substitutions()->Items(0)->FeatureTo()->Lookups()),
              std::vector<std::u16string>{u"boldPos"});
}

TEST_F(FeatureSplitter, EachSetHoldsOnlyTheGlyphClassesItsLookupsUse) {
    TGlyphClassList& classes = *Set().GlyphClasses();
    // Each class receives glyph 1, so none is empty and only its use by a lookup decides where it
    // goes.
    auto newClass = [&](const std::u16string& aName) {
        TGlyphClass* glyphClass = classes.ForceByName(aName);
        glyphClass->AddGlyphByID(1);
        return glyphClass;
    };
    TGlyphClass* subMarks = newClass(u"subMarks");
    TGlyphClass* posMarks = newClass(u"posMarks");
    newClass(u"unused");
    // The filter class is the only link between a lookup and a class in this test, so it alone
    // must be enough to bring the class into the right set.
    Lookup(kGSUBSingle, u"sub")->SetFilterClass(subMarks);
    Lookup(kGPOSSingle, u"pos")->SetFilterClass(posMarks);
    Split();
    ASSERT_EQ(GSUB().GlyphClasses()->Count(), 1);
    // The sets refer to the model's own class objects, as they do with lookups; only features and
    // language systems are copied.
    EXPECT_EQ(GSUB().GlyphClasses()->Items(0), subMarks);
    ASSERT_EQ(GPOS().GlyphClasses()->Count(), 1);
    EXPECT_EQ(GPOS().GlyphClasses()->Items(0), posMarks);
    // The model keeps its classes.
    EXPECT_EQ(classes.Count(), 3);
}

} // namespace
} // namespace QM_UNITY_ID
