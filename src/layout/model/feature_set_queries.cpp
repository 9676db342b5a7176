// The feature set's queries about features and lookups, and its per-master operations.

#include "layout/model/feature_set.h"

#include "fontcontainer/glyph_name_data.h"
#include "fontdata/unicode/script_tags.h"
#include "layout/model/feature_scripts.h"
#include "layout/model/feature_set_lookup.h"
#include "layout/model/feature_variations.h"
#include "layout/model/features.h"
#include "layout/model/lookup_lists.h"
#include "outline/glyph_anchors.h"
#include "rtl/format.h"

#include <string_view>

namespace qm {

namespace {

// The suffix order of glyph-name suggestions: these tags, then ss00 ... ss99, then cv01 ... cv99.
constexpr std::array<std::u16string_view, 24> kSuffixOrder = {
    u"liga", u"dlig", u"hlig", u"rlig", u"smcp", u"pcap", u"c2sc", u"c2pc",
    u"sups", u"subs", u"tnum", u"onum", u"numr", u"case", u"lnum", u"pnum",
    u"dnom", u"frac", u"salt", u"init", u"fina", u"medi", u"isol", u"locl"};

} // namespace

bool TOpenTypeFeatureSet::FeatureInRTL(const TOpenTypeFeature* aFeature) const {
    for (TOpenTypeFeatureScript* script : *fScripts) {
        if (IsRightToLeftScript(script->Tag().Signature) && script->ContainsFeature(aFeature)) {
            return true;
        }
    }
    return false;
}

TOpenTypeFeature* TOpenTypeFeatureSet::FindFeature(TOpenTypeScriptTag aScript, TOpenTypeLanguageTag aLanguage,
                                                   TOpenTypeFeatureTagRec aFeatureTag) const {
    TOpenTypeFeatureScript* script = fScripts->FindByTag(aScript);
    if (script == nullptr) {
        return nullptr;
    }
    // A query finds; it does not add an empty language system to the script the way ForceLanguage
    // would, which would change the model (and the font written from it) behind the caller's back.
    TOpenTypeFeatureLanguage* language = aLanguage.Signature == DefaultLanguageTag
                                             ? script->DefaultLanguage()
                                             : script->Languages()->FindByTag(aLanguage);
    return language != nullptr ? language->Features()->FindByTag(aFeatureTag) : nullptr;
}

int32_t TOpenTypeFeatureSet::GetMaxContext() const {
    return fLookups->GetMaxContext();
}

std::u16string TOpenTypeFeatureSet::PreferredFeatureSuffix(const std::u16string& aCurrent,
                                                           const std::u16string& aOther) {
    // The preferred glyph-name suffixes, then ss00 ... ss99, then cv01 ... cv99.
    for (std::u16string_view tag : PreferredGlyphNameSuffixes()) {
        if (aCurrent == tag || aOther == tag) {
            return std::u16string(tag);
        }
    }
    for (int32_t prefix = 0; prefix < 2; ++prefix) {
        for (int32_t number = prefix == 0 ? 0 : 1; number <= 99; ++number) {
            const std::u16string tag = Format(prefix == 0 ? u"ss%.2d" : u"cv%.2d", {number});
            if (aCurrent == tag || aOther == tag) {
                return tag;
            }
        }
    }
    return aCurrent;
}

bool TOpenTypeFeatureSet::GetSuggestedGlyphNameInfo(TGlyphNameData* aGlyphNameData) {
    bool result = false;
    std::u16string suffix;
    for (TAbstractFeatureSetLookup* lookup : *fLookups) {
        if (!lookup->GetSuggestedGlyphNameInfo(aGlyphNameData)) {
            continue;
        }
        result = true;
        for (TOpenTypeFeature* feature : *fFeatures) {
            fLookups->ClearReferences();
            feature->ReferenceLookups(true);
            if (lookup->RefCount() > 0) {
                const std::u16string tag = FeatureTagToTrimmedString(feature->Tag().Signature);
                if (suffix.empty()) {
                    suffix = tag;
                } else if (suffix != tag) {
                    suffix = PreferredFeatureSuffix(suffix, tag);
                }
            }
        }
        if (aGlyphNameData != nullptr) {
            aGlyphNameData->SetSuffix(suffix);
        }
    }
    if (aGlyphNameData != nullptr) {
        aGlyphNameData->SortByPreferredPrefix();
    }
    // The counts served as scratch for one feature at a time; everything that reads them later (the
    // optimiser, the writers, the panels) needs the counts of the whole model again.
    UpdateReferenceCounters();
    return result;
}

// ---------------------------------------------------------------------------------------------------
// Masters

void TOpenTypeFeatureSet::ImportMaster(TFontMaster* aDstMaster, TOpenTypeFeatureSet* aSrcFeatureSet,
                                       TFontMaster* aSrcMaster) {
    if (aSrcFeatureSet == nullptr) {
        return;
    }
    fAnchors->ImportMaster(aDstMaster, *aSrcFeatureSet->Anchors(), aSrcMaster);
    for (TAbstractFeatureSetLookup* source : *aSrcFeatureSet->Lookups()) {
        TAbstractFeatureSetLookup* lookup = fLookups->FindByName(source->Name());
        if (lookup != nullptr && lookup->GetLookupType() == source->GetLookupType()) {
            lookup->ImportMaster(aDstMaster, source, aSrcMaster);
        }
    }
}

void TOpenTypeFeatureSet::Reinterpolate(TFontMaster* aFontMaster) {
    fAnchors->Reinterpolate(aFontMaster);
    for (TAbstractFeatureSetLookup* lookup : *fLookups) {
        lookup->Reinterpolate(aFontMaster);
    }
}

void TOpenTypeFeatureSet::ForceDefault(TFontMaster* aMaster) {
    fLookups->ForceDefault(aMaster);
    fAnchors->ForceDefault(aMaster);
}

void TOpenTypeFeatureSet::ForceIntersections() {
    fLookups->ForceIntersections();
    fAnchors->ForceIntersections();
}

void TOpenTypeFeatureSet::DeleteMaster(TFontMaster* aFontMaster) {
    CountDeletion();
    fAnchors->DeleteMaster(aFontMaster);
    fLookups->DeleteMaster(aFontMaster);
}

void TOpenTypeFeatureSet::DeleteVarLayers() {
    CountDeletion();
    fAnchors->DeleteVarLayers();
    fLookups->DeleteVarLayers();
    fVariations->Clear();
}

} // namespace qm
