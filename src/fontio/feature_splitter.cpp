#include "fontio/feature_splitter.h"

#include "layout/model/feature_scripts.h"
#include "layout/model/feature_set_lookup.h"
#include "layout/model/feature_variations.h"
#include "layout/model/features.h"
#include "layout/model/glyph_class.h"
#include "layout/model/glyph_class_list.h"
#include "layout/model/lookup_lists.h"
#include "layout/model/naming_helpers.h"
#include "layout/model/virtual_feature_set.h"
#include "rtl/streams.h"

namespace qm {

namespace {

constexpr uint32_t kSizeFeatureTag = FeatureTag("size");

} // namespace

// The lists the split fills are asked for membership once per lookup of every feature: a set per list
// keeps that from costing a pass over the list each time. A list that grew by other hands since is read
// again.
template <class TList, class TItem>
void TOpenTypeFeatureSplitter::AddUnlessListed(TList& aList, TItem* aItem) {
    TListedItems& listed = fListed[&aList];
    if (listed.Count != aList.Count()) {
        listed.Items.clear();
        for (int32_t i = 0; i < aList.Count(); ++i) {
            listed.Items.insert(aList.Items(i));
        }
        listed.Count = aList.Count();
    }
    if (listed.Items.insert(aItem).second) {
        aList.Add(aItem);
        listed.Count = aList.Count();
    }
}

TOpenTypeFeatureSplitter::TOpenTypeFeatureSplitter(TOpenTypeFeatureSet* aFeatureSet)
    : fFeatureSet(aFeatureSet),
      fGPOSSet(std::make_unique<TVirtualOpenTypeFeatureSet>(aFeatureSet->FontContainer())),
      fGSUBSet(std::make_unique<TVirtualOpenTypeFeatureSet>(aFeatureSet->FontContainer())),
      fSplitHelper(std::make_unique<TJoinSplitHelper>()) {}

TOpenTypeFeatureSplitter::~TOpenTypeFeatureSplitter() = default;

void TOpenTypeFeatureSplitter::Split() {
    SplitLookups();
    SplitScripts();
    SplitVariations();
    // Nothing reads the class lists while the sets are filled, so each is made once from the final
    // lookups.
    AssignGlyphClasses(fGSUBSet.get());
    AssignGlyphClasses(fGPOSSet.get());
}

void TOpenTypeFeatureSplitter::AssignGlyphClasses(TVirtualOpenTypeFeatureSet* aSet) {
    fFeatureSet->GlyphClasses()->ClearReferences();
    aSet->Lookups()->ReferenceClasses(true);
    aSet->GlyphClasses()->Clear();
    aSet->GlyphClasses()->AssignReferenced(*fFeatureSet->GlyphClasses());
}

TOpenTypeFeature* TOpenTypeFeatureSplitter::CopyFeature(TVirtualOpenTypeFeatureSet* aSet,
                                                        TOpenTypeFeature* aFeature, bool aAsSubstitute) {
    TAbstractFeatureSetObject* found = nullptr;
    if (fSplitHelper->Find(aSet, aFeature, found)) {
        return static_cast<TOpenTypeFeature*>(found);
    }
    TOpenTypeFeature* copy =
        aAsSubstitute ? aSet->AddVarFeature(aFeature->Tag()) : aSet->AddFeature(aFeature->Tag());
    copy->SetName(aFeature->Name());
    TMemoryStream* params = aFeature->FeatureParams();
    if (params->Size() > 0) {
        copy->FeatureParams()->WriteBuffer(params->Memory(), params->Size());
        copy->FeatureParams()->SetPosition(0);
    }
    fSplitHelper->Add(aSet, aFeature, copy);
    return copy;
}

void TOpenTypeFeatureSplitter::CopyToSet(TVirtualOpenTypeFeatureSet* aSet) {
    const TSplitterStack& s = fStack;
    if (s.Lookup != nullptr) {
        AddUnlessListed(*aSet->Lookups(), s.Lookup);
    }
    TOpenTypeFeatureLanguage* language = nullptr;
    if (s.Script != nullptr) {
        TOpenTypeFeatureScript* script = aSet->Scripts()->FindByTag(s.Script->Tag());
        if (script == nullptr) {
            script = aSet->AddScript(s.Script->Tag());
        }
        if (s.DefLang) {
            language = script->DefaultLanguage();
            if (language == nullptr) {
                language = script->AddLanguage(DefaultLanguageTag);
                language->SetTag(s.Language->Tag());
            }
        } else {
            language = script->Languages()->ForceByEnum(s.Language->Tag().Signature);
        }
    }
    if (s.Feature == nullptr) {
        return;
    }
    TOpenTypeFeature* feature = CopyFeature(aSet, s.Feature, s.Variation != nullptr && s.FeatureTo);
    if (language != nullptr) {
        AddUnlessListed(*language->Features(), feature);
        const TLayoutTableKind table =
            aSet == fGSUBSet.get() ? TLayoutTableKind::ltkGSUB : TLayoutTableKind::ltkGPOS;
        if (s.Language->RequiredFeature(table) == s.Feature) {
            language->SetRequiredFeature(table, feature);
        }
    }
    if (s.Lookup != nullptr) {
        AddUnlessListed(*feature->Lookups(), s.Lookup);
    }
    if (s.Variation == nullptr) {
        return;
    }
    TAbstractFeatureSetObject* found = nullptr;
    TOpenTypeFeatureVariation* variation = nullptr;
    if (fSplitHelper->Find(aSet, s.Variation, found)) {
        variation = static_cast<TOpenTypeFeatureVariation*>(found);
    } else {
        variation = aSet->Variations()->AddVariation();
        variation->Conditions()->Assign(*s.Variation->Conditions());
        fSplitHelper->Add(aSet, s.Variation, variation);
    }
    if (s.FeatureTo && !fSplitHelper->Find(aSet, s.VarSub, found)) {
        TOpenTypeFeature* from = CopyFeature(aSet, s.VarSub->FeatureFrom(), false);
        fSplitHelper->Add(aSet, s.VarSub, variation->Substitutions()->AddSubstitution(from, feature));
    }
}

void TOpenTypeFeatureSplitter::SplitLookup(TAbstractFeatureSetLookup* aLookup) {
    fStack.Lookup = aLookup;
    if (aLookup->IsGPOS()) {
        CopyToSet(fGPOSSet.get());
    } else if (aLookup->IsGSUB()) {
        CopyToSet(fGSUBSet.get());
    }
}

void TOpenTypeFeatureSplitter::SplitLookups() {
    fStack = TSplitterStack();
    for (TAbstractFeatureSetLookup* lookup : *fFeatureSet->Lookups()) {
        SplitLookup(lookup);
    }
}

void TOpenTypeFeatureSplitter::SplitScripts() {
    for (TOpenTypeFeatureScript* script : *fFeatureSet->Scripts()) {
        SplitScript(script);
    }
}

void TOpenTypeFeatureSplitter::SplitScript(TOpenTypeFeatureScript* aScript) {
    fStack.Script = aScript;
    SplitLanguage(aScript->DefaultLanguage(), true);
    for (TOpenTypeFeatureLanguage* language : *aScript->Languages()) {
        SplitLanguage(language, false);
    }
}

void TOpenTypeFeatureSplitter::SplitLanguage(TOpenTypeFeatureLanguage* aLanguage, bool aDefault) {
    if (aLanguage == nullptr) {
        return;
    }
    fStack.Language = aLanguage;
    fStack.DefLang = aDefault;
    for (TOpenTypeFeature* feature : *aLanguage->Features()) {
        SplitFeature(feature);
    }
}

void TOpenTypeFeatureSplitter::SplitFeature(TOpenTypeFeature* aFeature) {
    fStack.Feature = aFeature;
    fStack.Lookup = nullptr;
    if (aFeature->Tag().Signature == kSizeFeatureTag && aFeature->FeatureParams()->Size() > 0) {
        CopyToSet(fGPOSSet.get());
    }
    for (TAbstractFeatureSetLookup* lookup : *aFeature->Lookups()) {
        SplitLookup(lookup);
    }
}

void TOpenTypeFeatureSplitter::SplitVariations() {
    fStack.Script = nullptr;
    for (TOpenTypeFeatureVariation* variation : *fFeatureSet->Variations()) {
        for (TVarFeatureSubstitution* substitution : *variation->Substitutions()) {
            SplitVarSubstitution(variation, substitution);
        }
    }
    for (TVirtualOpenTypeFeatureSet* set : {fGSUBSet.get(), fGPOSSet.get()}) {
        TOpenTypeFeatureVariationList& variations = *set->Variations();
        variations.CleanUp();
        // A record whose substitutions all act in the other table substitutes nothing here, yet as the
        // first record that matches it would keep a later one of this table from applying.
        for (int32_t i = variations.Count() - 1; i >= 0; --i) {
            if (variations.Items(i)->Substitutions()->Count() == 0) {
                variations.Delete(i);
            }
        }
    }
}

void TOpenTypeFeatureSplitter::PlaceReplacedFeature(TOpenTypeFeature* aFrom, TOpenTypeFeature* aTo) {
    const auto has = [&](TLookupType aType) {
        return aFrom->Lookups()->ContainsLookupType(aType) || aTo->Lookups()->ContainsLookupType(aType);
    };
    if (has(TLookupType::ltGSUB)) {
        CopyToSet(fGSUBSet.get());
    }
    if (has(TLookupType::ltGPOS)) {
        CopyToSet(fGPOSSet.get());
    }
}

void TOpenTypeFeatureSplitter::SplitVarSubstitution(TOpenTypeFeatureVariation* aVariation,
                                                    TVarFeatureSubstitution* aSubstitution) {
    TOpenTypeFeature* from = aSubstitution->FeatureFrom();
    TOpenTypeFeature* to = aSubstitution->FeatureTo();
    if (from == nullptr || to == nullptr) {
        return;
    }
    fStack = TSplitterStack();
    fStack.Feature = from;
    // F goes into the language systems that list it, in every set where the variation can act, also
    // when F itself has no lookups of that table.
    for (TOpenTypeFeatureScript* script : *fFeatureSet->Scripts()) {
        fStack.Script = script;
        TOpenTypeFeatureLanguage* defaultLanguage = script->DefaultLanguage();
        if (defaultLanguage != nullptr && defaultLanguage->Features()->IndexOf(from) >= 0) {
            fStack.Language = defaultLanguage;
            fStack.DefLang = true;
            PlaceReplacedFeature(from, to);
        }
        for (TOpenTypeFeatureLanguage* language : *script->Languages()) {
            if (language->Features()->IndexOf(from) >= 0) {
                fStack.Language = language;
                fStack.DefLang = false;
                PlaceReplacedFeature(from, to);
            }
        }
    }
    fStack.Script = nullptr;
    fStack.Language = nullptr;
    fStack.DefLang = false;
    fStack.Variation = aVariation;
    fStack.VarSub = aSubstitution;
    fStack.FeatureTo = false;
    SplitFeature(from);
    fStack.FeatureTo = true;
    SplitFeature(to);
    fStack = TSplitterStack();
}

} // namespace qm
