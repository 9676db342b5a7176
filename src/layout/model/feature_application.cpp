#include "layout/model/feature_application.h"

#include "fontdata/lookup_kinds.h"
#include "fontdata/script_tags.h"
#include "layout/model/feature_scripts.h"
#include "layout/model/feature_set.h"
#include "layout/model/feature_set_lookup.h"
#include "layout/model/feature_variations.h"
#include "layout/model/features.h"
#include "layout/model/lookup_lists.h"
#include "layout/shaping/otlf_debug_data.h"
#include "layout/shaping/script_segment.h"
#include "variation/layer_instances.h"

#include <initializer_list>
#include <unordered_map>
#include <vector>

namespace qm {

// ---------------------------------------------------------------------------------------------------
// TOpenTypeFeatureEx

TOpenTypeFeatureEx::TOpenTypeFeatureEx(TOpenTypeFeatureSet* aFeatureSet, TOpenTypeFeature* aSourceFeature)
    : TAbstractFeatureSetObject(aFeatureSet), SourceFeature(aSourceFeature) {
    ResetTarget();
}

TOpenTypeFeatureEx::~TOpenTypeFeatureEx() = default;

void TOpenTypeFeatureEx::ResetTarget() {
    TargetFeature = nullptr;
    TargetLookups = SourceFeature != nullptr ? SourceFeature->Lookups() : nullptr;
}

void TOpenTypeFeatureEx::SetTarget(TOpenTypeFeature* aTargetFeature) {
    TargetFeature = aTargetFeature;
    TargetLookups = aTargetFeature != nullptr ? aTargetFeature->Lookups() : nullptr;
}

// ---------------------------------------------------------------------------------------------------
// TOpenTypeFeatureExList

TOpenTypeFeatureExList::TOpenTypeFeatureExList(TOpenTypeFeatureSet* aFeatureSet)
    : TFeatureSetObjectList<TOpenTypeFeatureEx>(aFeatureSet, true) {}

TOpenTypeFeatureExList::~TOpenTypeFeatureExList() = default;

void TOpenTypeFeatureExList::Build(const TOpenTypeFeatureReferenceList& aFeatures) {
    SetCapacity(Count() + aFeatures.Count());
    for (TOpenTypeFeature* feature : aFeatures) {
        Add(std::make_unique<TOpenTypeFeatureEx>(FeatureSet(), feature));
    }
}

int32_t TOpenTypeFeatureExList::FindByFeature(const TOpenTypeFeature* aFeature) const {
    for (int32_t i = 0; i < Count(); ++i) {
        if (Items(i)->SourceFeature == aFeature) {
            return i;
        }
    }
    return -1;
}

void TOpenTypeFeatureExList::ResetTargetLookups() {
    for (TOpenTypeFeatureEx* entry : *this) {
        entry->ResetTarget();
    }
}

// ---------------------------------------------------------------------------------------------------
// Applying a language system's features

namespace {

// The fixed tags of the stages, in the order given.
constexpr std::initializer_list<const char*> kStageLocalisedForms = {"locl", "ccmp", "nukt", "akhn"};
constexpr std::initializer_list<const char*> kStageBelowAndHalfForms = {"rkrf", "abvf", "blwf", "half",
                                                                        "pstf", "vatu", "cjct"};
// Stages 6 to 14 of complex scripts, one tag each.
constexpr std::initializer_list<const char*> kStageSingleTagForms = {"rphf", "pref", "isol", "fina", "fin2",
                                                                     "fin3", "medi", "med2", "init"};
constexpr std::initializer_list<const char*> kStageComplexLast = {
    "abvs", "blws", "calt", "clig", "haln", "liga", "pres", "psts", "rclt", "rlig", "rand"};
constexpr std::initializer_list<const char*> kStageOtherLast = {"locl", "ccmp", "calt", "clig",
                                                                "liga", "rclt", "rlig", "rand"};
constexpr std::initializer_list<const char*> kStageComplexPositioning = {"curs", "dist", "kern", "mark",
                                                                         "abvm", "blwm", "mkmk"};
constexpr std::initializer_list<const char*> kStageOtherPositioning = {"dist", "kern", "mark", "mkmk"};

uint32_t StageTagOfText(const char* aText) {
    uint32_t tag = 0;
    for (int i = 0; i < 4; ++i) {
        tag |= static_cast<uint32_t>(static_cast<uint8_t>(aText[i])) << (8 * i);
    }
    return tag;
}

bool LookupBelongsToTable(const TAbstractFeatureSetLookup* aLookup, TLookupType aTable) {
    const uint8_t kind = aLookup->GetLookupType();
    return aTable == TLookupType::ltGSUB ? IsSubstitutionLookupKind(kind) : IsPositioningLookupKind(kind);
}

// One application of a language system's features to a segment. Everything it allocates is per run and
// per feature or lookup, never per glyph: each pass first finds, once, which entry selects which lookup,
// then walks the lookups in list order.
class TFeatureApplication {
public:
    TFeatureApplication(TOpenTypeFeatureSet* aFeatureSet, TFeatureSetLookupList& aLookups,
                        TScriptSegment& aSegment, const TOpenTypeFeatureTagRecList& aFeatureTags,
                        int32_t aAlternateIndex, TOpenTypeFeatureExList& aEntries)
        : fFeatureSet(aFeatureSet), fLookups(aLookups), fSegment(aSegment), fFeatureTags(aFeatureTags),
          fAlternateIndex(aAlternateIndex), fEntries(aEntries), fTrace(*aSegment.DebugData()) {}

    void RunPlainOrder() {
        // Feature variations take no part in this order: the entries keep their own lookups.
        SelectEntriesByTags(fFeatureTags, {});
        ApplySelected(TLookupType::ltGSUB, nullptr);
        fSegment.CalcComponentIndex();
        ApplySelected(TLookupType::ltGPOS, nullptr);
    }

    void RunStagedOrder() {
        const bool complex = IsComplexPreviewScript(fSegment.Script.Signature);
        const bool leftToRight = fSegment.LTR();

        fRemaining.assign(static_cast<size_t>(fLookups.Count()), true);
        TakeVariationTargets(TLookupType::ltGSUB);
        RunStage(TLookupType::ltGSUB, false, {"rvrn"});
        RunStage(TLookupType::ltGSUB, false, {leftToRight ? "ltrm" : "rtlm"});
        RunStage(TLookupType::ltGSUB, false, {leftToRight ? "ltra" : "rtla"});
        if (complex) {
            RunStage(TLookupType::ltGSUB, false, kStageLocalisedForms);
            RunStage(TLookupType::ltGSUB, false, kStageBelowAndHalfForms);
            for (const char* tag : kStageSingleTagForms) {
                RunStage(TLookupType::ltGSUB, false, {tag});
            }
            RunStage(TLookupType::ltGSUB, true, kStageComplexLast);
        } else {
            RunStage(TLookupType::ltGSUB, true, kStageOtherLast);
        }
        fSegment.CalcComponentIndex();

        fRemaining.assign(static_cast<size_t>(fLookups.Count()), true);
        // GPOS has a FeatureVariations table of its own: the record that applies to positioning is the
        // first one with GPOS lookups at this location, and the GSUB record's alternates must not switch
        // the positioning features. So the targets go back to the features' own lookups and the GPOS
        // record is looked up afresh.
        TakeVariationTargets(TLookupType::ltGPOS);
        RunStage(TLookupType::ltGPOS, true, complex ? kStageComplexPositioning : kStageOtherPositioning);
    }

private:
    // Resets the targets, then lets the first feature variation that matches the segment's location for
    // the table switch the entries of its From features to its alternate features.
    void TakeVariationTargets(TLookupType aTable) {
        fEntries.ResetTargetLookups();
        if (fFeatureSet == nullptr) {
            return;
        }
        const TBaseLayer* layer =
            fSegment.LayerInstance() != nullptr ? fSegment.LayerInstance()->Layer() : nullptr;
        TOpenTypeFeatureVariation* variation = fFeatureSet->Variations()->FindReplacement(layer, aTable);
        if (variation == nullptr) {
            return;
        }
        fTrace.StoreVariation(variation);
        for (TVarFeatureSubstitution* substitution : *variation->Substitutions()) {
            if (substitution->FeatureTo() == nullptr) {
                continue;
            }
            const int32_t index = fEntries.FindByFeature(substitution->FeatureFrom());
            if (index >= 0) {
                TOpenTypeFeatureEx* entry = fEntries.Items(index);
                fTrace.StoreVariationSubstitution(entry->SourceFeature, substitution->FeatureTo());
                entry->SetTarget(substitution->FeatureTo());
            }
        }
    }

    // For every lookup, the first entry (in LangSys order) whose source feature's tag is switched on and
    // whose target lookups hold it: the feature the lookup is applied for.
    void SelectEntriesByTags(const TOpenTypeFeatureTagRecList& aTags,
                             std::initializer_list<const char*> aFixed) {
        fSelected.clear();
        for (TOpenTypeFeatureEx* entry : fEntries) {
            if (entry->SourceFeature == nullptr || entry->TargetLookups == nullptr) {
                continue;
            }
            const TOpenTypeFeatureTagRec tag = entry->SourceFeature->Tag();
            bool switchedOn = aTags.Contains(tag);
            for (const char* fixed : aFixed) {
                switchedOn = switchedOn || StageTagOfText(fixed) == tag.Signature;
            }
            if (!switchedOn) {
                continue;
            }
            for (TAbstractFeatureSetLookup* lookup : *entry->TargetLookups) {
                fSelected.try_emplace(lookup, entry);
            }
        }
    }

    // Applies, in lookup-list order, every lookup of the table that an entry selects; with aRemaining
    // only those still remaining, and each applied one stops remaining.
    void ApplySelected(TLookupType aTable, std::vector<bool>* aRemaining) {
        if (fSelected.empty()) {
            return;
        }
        for (int32_t i = 0; i < fLookups.Count(); ++i) {
            if (aRemaining != nullptr && !(*aRemaining)[static_cast<size_t>(i)]) {
                continue;
            }
            TAbstractFeatureSetLookup* lookup = fLookups.Items(i);
            if (lookup == nullptr || !LookupBelongsToTable(lookup, aTable)) {
                continue;
            }
            auto it = fSelected.find(lookup);
            if (it == fSelected.end()) {
                continue;
            }
            TOpenTypeFeatureEx* entry = it->second;
            fTrace.StoreFeature(entry, entry->SourceFeature->Tag().Signature);
            fTrace.StoreLookup(lookup, -1);
            if (aRemaining != nullptr) {
                (*aRemaining)[static_cast<size_t>(i)] = false;
            }
            lookup->ApplyToRunFull(&fSegment, fAlternateIndex);
        }
    }

    // One stage: its tags are the switched-on tags (aWithFeatureTags) and the fixed ones.
    void RunStage(TLookupType aTable, bool aWithFeatureTags, std::initializer_list<const char*> aFixed) {
        SelectEntriesByTags(aWithFeatureTags ? fFeatureTags : fNoTags, aFixed);
        ApplySelected(aTable, &fRemaining);
    }

    TOpenTypeFeatureSet* fFeatureSet;
    TFeatureSetLookupList& fLookups;
    TScriptSegment& fSegment;
    const TOpenTypeFeatureTagRecList& fFeatureTags;
    int32_t fAlternateIndex;
    TOpenTypeFeatureExList& fEntries;
    TOTLFDebugData& fTrace;
    const TOpenTypeFeatureTagRecList fNoTags;
    std::unordered_map<const TAbstractFeatureSetLookup*, TOpenTypeFeatureEx*> fSelected;
    // Per position of the lookup list: not applied yet in this table.
    std::vector<bool> fRemaining;
};

} // namespace

void TOpenTypeFeatureLanguage::ApplyFeatures(TFeatureSetLookupList* aLookups, TScriptSegment* aSegment,
                                             TOpenTypeFeatureTagRecList& aFeatureTags,
                                             int32_t aAlternateIndex, bool aLayoutMode) {
    if (aLookups == nullptr || aSegment == nullptr) {
        return;
    }
    aSegment->OverrideFeatureSettings(aFeatureTags);
    TOpenTypeFeatureExList entries(FeatureSet());
    entries.Build(*fFeatures);
    TFeatureApplication application(FeatureSet(), *aLookups, *aSegment, aFeatureTags, aAlternateIndex,
                                    entries);
    if (aLayoutMode) {
        application.RunStagedOrder();
    } else {
        application.RunPlainOrder();
    }
}

} // namespace qm
