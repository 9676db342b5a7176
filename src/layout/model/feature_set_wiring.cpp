// Wiring a lookup into features: the automatic layout tools make a lookup and then make it reachable
// from a feature of a tag, in the language systems of one script or of all scripts. Features are shared
// between language systems in fixed ways (below); reference counts are left to the caller.
#include "layout/model/feature_set.h"

#include "fontdata/unicode/script_tags.h"
#include "layout/model/feature_scripts.h"
#include "layout/model/features.h"
#include "layout/model/lookup_lists.h"

#include <vector>

namespace qm {

namespace {

// The language systems of a script in wiring order: the default one (made when missing), then the
// others in list order.
std::vector<TOpenTypeFeatureLanguage*> LanguagesToWire(TOpenTypeFeatureScript* aScript) {
    std::vector<TOpenTypeFeatureLanguage*> languages;
    languages.reserve(static_cast<size_t>(aScript->Languages()->Count()) + 1);
    languages.push_back(aScript->ForceLanguage(DefaultLanguageTag));
    for (TOpenTypeFeatureLanguage* language : *aScript->Languages()) {
        languages.push_back(language);
    }
    return languages;
}

} // namespace

TOpenTypeFeature* TOpenTypeFeatureSet::NewWiringFeature(TOpenTypeFeatureTagRec aFeatureTag) {
    TOpenTypeFeature* feature = AddFeature(aFeatureTag, false);
    fFeatures->ForceUniqueName(feature);
    return feature;
}

TOpenTypeFeature* TOpenTypeFeatureSet::WireLookupIntoScript(TOpenTypeFeatureScript* aScript,
                                                            TOpenTypeFeatureTagRec aFeatureTag,
                                                            TAbstractFeatureSetLookup* aLookup, bool aReplace,
                                                            TOpenTypeFeature* aShared) {
    TOpenTypeFeatureLanguage* defaultLanguage = aScript->ForceLanguage(DefaultLanguageTag);
    TOpenTypeFeature* feature = defaultLanguage->Features()->FindByTag(aFeatureTag);
    // When the default language system has the feature, another language system without one gets a
    // feature of its own; otherwise all of them share the one feature the default language system
    // receives.
    const bool defaultHadFeature = feature != nullptr;
    if (defaultHadFeature) {
        feature->Lookups()->AddLookupUnique(aLookup, aReplace);
    } else {
        if (aShared != nullptr) {
            feature = aShared;
        } else {
            feature = NewWiringFeature(aFeatureTag);
            feature->Lookups()->AddLookupUnique(aLookup, aReplace);
        }
        defaultLanguage->Features()->Add(feature);
    }
    for (TOpenTypeFeatureLanguage* language : *aScript->Languages()) {
        if (TOpenTypeFeature* own = language->Features()->FindByTag(aFeatureTag)) {
            own->Lookups()->AddLookupUnique(aLookup, aReplace);
        } else if (defaultHadFeature) {
            TOpenTypeFeature* added = NewWiringFeature(aFeatureTag);
            language->Features()->Add(added);
            added->Lookups()->AddLookupUnique(aLookup, aReplace);
        } else {
            language->Features()->Add(feature);
        }
    }
    return feature;
}

void TOpenTypeFeatureSet::AddLookupToFeature(TOpenTypeScriptTag aScriptTag,
                                             TOpenTypeFeatureTagRec aFeatureTag,
                                             TAbstractFeatureSetLookup* aLookup, bool aReplace) {
    TOpenTypeFeatureScript* script = fScripts->ForceByEnum(aScriptTag.Signature);
    TOpenTypeFeature* feature = WireLookupIntoScript(script, aFeatureTag, aLookup, aReplace, nullptr);
    // Latin text also reaches the DFLT script, which shapers use for scripts a font does not list.
    if (aScriptTag.Signature == ScriptTag("latn")) {
        if (TOpenTypeFeatureScript* fallback = fScripts->FindByEnum(ScriptTag("DFLT"))) {
            WireLookupIntoScript(fallback, aFeatureTag, aLookup, aReplace, feature);
        }
    }
}

void TOpenTypeFeatureSet::AddLookupToFeature(TOpenTypeFeatureTagRec aFeatureTag,
                                             TAbstractFeatureSetLookup* aLookup, int32_t aDirection) {
    TOpenTypeFeature* shared = nullptr;
    for (TOpenTypeFeatureScript* script : *fScripts) {
        if (!ScriptMatchesDirection(script->Tag().Signature, aDirection)) {
            continue;
        }
        for (TOpenTypeFeatureLanguage* language : LanguagesToWire(script)) {
            TOpenTypeFeature* feature = language->Features()->FindByTag(aFeatureTag);
            if (feature == nullptr) {
                if (shared == nullptr) {
                    shared = NewWiringFeature(aFeatureTag);
                }
                feature = shared;
                language->Features()->Add(feature);
            }
            feature->Lookups()->AddLookupUnique(aLookup, false);
        }
    }
}

void TOpenTypeFeatureSet::AddLookupToFeature(TOpenTypeFeatureTagRec aFeatureTag,
                                             TAbstractFeatureSetLookup* aLookup) {
    AddLookupToFeature(aFeatureTag, aLookup, 2);
}

void TOpenTypeFeatureSet::AddFeatureToAll(TOpenTypeFeature* aFeature) {
    if (aFeature == nullptr) {
        return;
    }
    auto addTo = [aFeature](TOpenTypeFeatureLanguage* aLanguage) {
        if (aLanguage != nullptr && aLanguage->Features()->FindByTag(aFeature->Tag()) == nullptr) {
            aLanguage->Features()->Add(aFeature);
        }
    };
    for (TOpenTypeFeatureScript* script : *fScripts) {
        addTo(script->DefaultLanguage());
        for (TOpenTypeFeatureLanguage* language : *script->Languages()) {
            addTo(language);
        }
    }
}

} // namespace qm
