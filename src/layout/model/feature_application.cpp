#include "layout/model/feature_application.h"

#include "fontdata/kinds/lookup_kinds.h"
#include "fontdata/unicode/script_tags.h"
#include "layout/model/feature_scripts.h"
#include "layout/model/feature_set.h"
#include "layout/model/feature_set_lookup.h"
#include "layout/model/feature_variations.h"
#include "layout/model/features.h"
#include "layout/model/glyph_digest.h"
#include "layout/model/layout_edit_stamp.h"
#include "layout/model/lookup_lists.h"
#include "layout/model/lookup_subtable.h"
#include "layout/shaping/run/otlf_debug_data.h"
#include "layout/shaping/run/script_segment.h"
#include "variation/layer_instances.h"

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <utility>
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
using TStageTags = std::initializer_list<uint32_t>;
constexpr TStageTags kStageLocalisedForms = {FeatureTag("locl"), FeatureTag("ccmp"), FeatureTag("nukt"),
                                             FeatureTag("akhn")};
constexpr TStageTags kStageBelowAndHalfForms = {FeatureTag("rkrf"), FeatureTag("abvf"), FeatureTag("blwf"),
                                                FeatureTag("half"), FeatureTag("pstf"), FeatureTag("vatu"),
                                                FeatureTag("cjct")};
// Stages 6 to 14 of complex scripts, one tag each.
constexpr TStageTags kStageSingleTagForms = {FeatureTag("rphf"), FeatureTag("pref"), FeatureTag("isol"),
                                             FeatureTag("fina"), FeatureTag("fin2"), FeatureTag("fin3"),
                                             FeatureTag("medi"), FeatureTag("med2"), FeatureTag("init")};
constexpr TStageTags kStageComplexLast = {FeatureTag("abvs"), FeatureTag("blws"), FeatureTag("calt"),
                                          FeatureTag("clig"), FeatureTag("haln"), FeatureTag("liga"),
                                          FeatureTag("pres"), FeatureTag("psts"), FeatureTag("rclt"),
                                          FeatureTag("rlig"), FeatureTag("rand")};
constexpr TStageTags kStageOtherLast = {FeatureTag("locl"), FeatureTag("ccmp"), FeatureTag("calt"),
                                        FeatureTag("clig"), FeatureTag("liga"), FeatureTag("rclt"),
                                        FeatureTag("rlig"), FeatureTag("rand")};
constexpr TStageTags kStageComplexPositioning = {FeatureTag("curs"), FeatureTag("dist"), FeatureTag("kern"),
                                                 FeatureTag("mark"), FeatureTag("abvm"), FeatureTag("blwm"),
                                                 FeatureTag("mkmk")};
constexpr TStageTags kStageOtherPositioning = {FeatureTag("dist"), FeatureTag("kern"), FeatureTag("mark"),
                                               FeatureTag("mkmk")};

bool LookupBelongsToTable(const TAbstractFeatureSetLookup* aLookup, TLookupType aTable) {
    const uint8_t kind = aLookup->GetLookupType();
    return aTable == TLookupType::ltGSUB ? IsSubstitutionLookupKind(kind) : IsPositioningLookupKind(kind);
}

// The lookups an application applied, in order, each with the entry it was applied for: the lookups
// before TablesBetween are the substitutions, applied before the segment's CalcComponentIndex.
struct TAppliedSteps {
    std::vector<std::pair<int32_t, int32_t>> Steps; // entry position, place in the lookup list
    size_t TablesBetween = 0;
};

// One application of a language system's features to a segment. What it allocates is per run and per
// feature entry or lookup, never per glyph or per stage: the switched-on entries are found once, the
// lookups' places in the lookup list once, and each pass marks which entry selects the lookup at each
// place before it walks the list.
class TFeatureApplication {
public:
    TFeatureApplication(TOpenTypeFeatureSet* aFeatureSet, TFeatureSetLookupList& aLookups,
                        TScriptSegment& aSegment, const TOpenTypeFeatureTagRecList& aFeatureTags,
                        int32_t aAlternateIndex, TOpenTypeFeatureExList& aEntries)
        : fFeatureSet(aFeatureSet), fLookups(aLookups), fSegment(aSegment), fAlternateIndex(aAlternateIndex),
          fEntries(aEntries), fTrace(*aSegment.DebugData()) {
        fEntrySwitchedOn.reserve(static_cast<size_t>(aEntries.Count()));
        for (const TOpenTypeFeatureEx* entry : aEntries) {
            fEntrySwitchedOn.push_back(entry->SourceFeature != nullptr &&
                                       aFeatureTags.Contains(entry->SourceFeature->Tag()));
        }
        const int32_t count = aLookups.Count();
        fSelected.assign(static_cast<size_t>(count), nullptr);
        fRemaining.assign(static_cast<size_t>(count), true);
    }

    // Each lookup applied is noted in aSteps (nil: nowhere).
    void NoteStepsIn(TAppliedSteps* aSteps) { fSteps = aSteps; }

    void RunPlainOrder() {
        // Feature variations take no part in this order: the entries keep their own lookups.
        LocateTargets();
        SelectEntries(true, {});
        ApplySelected(TLookupType::ltGSUB, false);
        NoteTablesBetween();
        fSegment.CalcComponentIndex();
        ApplySelected(TLookupType::ltGPOS, false);
    }

    void RunStagedOrder() {
        const bool complex = IsComplexPreviewScript(fSegment.Script.Signature);
        const bool leftToRight = fSegment.LTR();

        TakeVariationTargets(TLookupType::ltGSUB);
        RunStage(TLookupType::ltGSUB, false, {FeatureTag("rvrn")});
        RunStage(TLookupType::ltGSUB, false, {leftToRight ? FeatureTag("ltrm") : FeatureTag("rtlm")});
        RunStage(TLookupType::ltGSUB, false, {leftToRight ? FeatureTag("ltra") : FeatureTag("rtla")});
        if (complex) {
            RunStage(TLookupType::ltGSUB, false, kStageLocalisedForms);
            RunStage(TLookupType::ltGSUB, false, kStageBelowAndHalfForms);
            for (uint32_t tag : kStageSingleTagForms) {
                RunStage(TLookupType::ltGSUB, false, {tag});
            }
            RunStage(TLookupType::ltGSUB, true, kStageComplexLast);
        } else {
            RunStage(TLookupType::ltGSUB, true, kStageOtherLast);
        }
        NoteTablesBetween();
        fSegment.CalcComponentIndex();

        std::fill(fRemaining.begin(), fRemaining.end(), true);
        // GPOS has a FeatureVariations table of its own: the record that applies to positioning is the
        // first one with GPOS lookups at this location, and the GSUB record's alternates must not switch
        // the positioning features. So the targets go back to the features' own lookups and the GPOS
        // record is looked up afresh.
        TakeVariationTargets(TLookupType::ltGPOS);
        RunStage(TLookupType::ltGPOS, true, complex ? kStageComplexPositioning : kStageOtherPositioning);
    }

private:
    void NoteTablesBetween() {
        if (fSteps != nullptr) {
            fSteps->TablesBetween = fSteps->Steps.size();
        }
    }

    // Resets the targets, then lets the first feature variation that matches the segment's location for
    // the table switch the entries of its From features to its alternate features.
    void TakeVariationTargets(TLookupType aTable) {
        fEntries.ResetTargetLookups();
        SwitchToVariationTargets(aTable);
        LocateTargets();
    }

    void SwitchToVariationTargets(TLookupType aTable) {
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

    // The place of the lookup in the lookup list; -1 for one that is not there. A lookup's number is its
    // place whenever the list was numbered since it last changed; otherwise the places are looked up
    // in a table made once for the run.
    int32_t PlaceOf(const TAbstractFeatureSetLookup* aLookup) {
        const int32_t id = aLookup->Id234();
        if (id >= 0 && id < fLookups.Count() && fLookups.Items(id) == aLookup) {
            return id;
        }
        if (fPlaces.empty()) {
            fPlaces.reserve(static_cast<size_t>(fLookups.Count()));
            for (int32_t i = 0; i < fLookups.Count(); ++i) {
                fPlaces.emplace_back(fLookups.Items(i), i);
            }
            std::sort(fPlaces.begin(), fPlaces.end());
        }
        auto it = std::lower_bound(fPlaces.begin(), fPlaces.end(), std::make_pair(aLookup, int32_t{0}));
        return it != fPlaces.end() && it->first == aLookup ? it->second : -1;
    }

    // The places of every entry's target lookups, kept one after the other.
    void LocateTargets() {
        fTargetPlaces.clear();
        fTargetPlacesStart.assign(static_cast<size_t>(fEntries.Count()) + 1, 0);
        for (int32_t i = 0; i < fEntries.Count(); ++i) {
            const TOpenTypeFeatureEx* entry = fEntries.Items(i);
            if (entry->SourceFeature != nullptr && entry->TargetLookups != nullptr) {
                for (const TAbstractFeatureSetLookup* lookup : *entry->TargetLookups) {
                    const int32_t place = lookup != nullptr ? PlaceOf(lookup) : -1;
                    if (place >= 0) {
                        fTargetPlaces.push_back(place);
                    }
                }
            }
            fTargetPlacesStart[static_cast<size_t>(i) + 1] = static_cast<int32_t>(fTargetPlaces.size());
        }
    }

    // For every lookup, the first entry (in LangSys order) whose source feature's tag is switched on
    // (among the feature tags with aWithFeatureTags, or among aFixed) and whose target lookups hold it:
    // the feature the lookup is applied for. False when no entry is switched on.
    bool SelectEntries(bool aWithFeatureTags, TStageTags aFixed) {
        std::fill(fSelected.begin(), fSelected.end(), nullptr);
        bool any = false;
        for (int32_t i = 0; i < fEntries.Count(); ++i) {
            const int32_t first = fTargetPlacesStart[static_cast<size_t>(i)];
            const int32_t last = fTargetPlacesStart[static_cast<size_t>(i) + 1];
            if (first == last) {
                continue;
            }
            TOpenTypeFeatureEx* entry = fEntries.Items(i);
            bool switchedOn = aWithFeatureTags && fEntrySwitchedOn[static_cast<size_t>(i)];
            const uint32_t tag = entry->SourceFeature->Tag().Signature;
            for (uint32_t fixed : aFixed) {
                switchedOn = switchedOn || fixed == tag;
            }
            if (!switchedOn) {
                continue;
            }
            for (int32_t k = first; k < last; ++k) {
                TOpenTypeFeatureEx*& selected =
                    fSelected[static_cast<size_t>(fTargetPlaces[static_cast<size_t>(k)])];
                if (selected == nullptr) {
                    selected = entry;
                    any = true;
                }
            }
        }
        return any;
    }

    // Applies, in lookup-list order, every lookup of the table that an entry selects; with aOnlyRemaining
    // only those not applied yet in this table, and each applied one is done.
    void ApplySelected(TLookupType aTable, bool aOnlyRemaining) {
        for (size_t i = 0; i < fSelected.size(); ++i) {
            TOpenTypeFeatureEx* entry = fSelected[i];
            if (entry == nullptr || (aOnlyRemaining && !fRemaining[i])) {
                continue;
            }
            TAbstractFeatureSetLookup* lookup = fLookups.Items(static_cast<int32_t>(i));
            if (!LookupBelongsToTable(lookup, aTable)) {
                continue;
            }
            if (fSteps != nullptr) {
                fSteps->Steps.emplace_back(fEntries.IndexOf(entry), static_cast<int32_t>(i));
            }
            fTrace.StoreFeature(entry, entry->SourceFeature->Tag().Signature);
            fTrace.StoreLookup(lookup, -1);
            fRemaining[i] = false;
            lookup->ApplyToRunFull(&fSegment, fAlternateIndex);
        }
    }

    // One stage: its tags are the switched-on tags (aWithFeatureTags) and the fixed ones.
    void RunStage(TLookupType aTable, bool aWithFeatureTags, TStageTags aFixed) {
        if (SelectEntries(aWithFeatureTags, aFixed)) {
            ApplySelected(aTable, true);
        }
    }

    TOpenTypeFeatureSet* fFeatureSet;
    TFeatureSetLookupList& fLookups;
    TScriptSegment& fSegment;
    int32_t fAlternateIndex;
    TOpenTypeFeatureExList& fEntries;
    TOTLFDebugData& fTrace;
    // Per entry: its source feature's tag is among the switched-on tags.
    std::vector<bool> fEntrySwitchedOn;
    // The lookups with their places in the lookup list, ordered by lookup; made when a lookup's number
    // is not its place.
    std::vector<std::pair<const TAbstractFeatureSetLookup*, int32_t>> fPlaces;
    // The places of the entries' target lookups: those of entry i from fTargetPlacesStart[i] on.
    std::vector<int32_t> fTargetPlaces;
    std::vector<int32_t> fTargetPlacesStart;
    // Per place of the lookup list: the entry that selects the lookup there in the current pass.
    std::vector<TOpenTypeFeatureEx*> fSelected;
    // Per place of the lookup list: not applied yet in the current table.
    std::vector<bool> fRemaining;
    TAppliedSteps* fSteps = nullptr;
};

// What an application without the trace applies, kept per thread for the last few language systems:
// without feature variations the lookups and the order they run in follow only from the language
// system's features (their tags and lookups), the switched-on tags, the lookup list (each lookup's kind
// and place), the order (plain or staged), the segment's direction and whether its script is complex.
// What of that is the model's holds while the layout edit stamp stands: every list of the model moves it
// on when it changes, and so does a feature's tag; a lookup's kind is its class's. So the key is the
// stamp with the rest; an application whose key differs from every kept one works the steps out anew.
// The entries the steps name are the plan's own, made as the application makes its own.
struct TAppliedPlan {
    std::vector<uintptr_t> Key;
    std::vector<std::unique_ptr<TOpenTypeFeatureEx>> Entries;
    TAppliedSteps Steps;
    // Per step, the glyphs its lookup's subtables may be tried at, worked out at the step's first pass
    // without the trace (they rest on the model alone, which the key's stamp holds still): a segment
    // with none of them gets nothing from the pass, which is then left out. Without the trace a pass
    // stores nothing either.
    // The step's lookup, entry and feature tag are read once, when the plan is kept (the key's stamp
    // holds the lookup list and the features' tags still): a segment goes through every step.
    struct TStepGlyphs {
        TAbstractFeatureSetLookup* Lookup = nullptr;
        TOpenTypeFeatureEx* Entry = nullptr;
        uint32_t FeatureTag = 0;
        TGlyphDigest Digest;
        enum class TState : uint8_t { gsNotAsked, gsKnown, gsAlwaysPass } State = TState::gsNotAsked;
    };
    mutable std::vector<TStepGlyphs> StepGlyphs;
};

class TAppliedPlans {
public:
    static constexpr size_t kKept = 4;

    // Shared, so that a plan being applied stays whole even if an application inside it kept another.
    std::shared_ptr<const TAppliedPlan> Find(const std::vector<uintptr_t>& aKey) const {
        for (const std::shared_ptr<const TAppliedPlan>& plan : fPlans) {
            if (plan->Key == aKey) {
                return plan;
            }
        }
        return nullptr;
    }
    void Keep(std::shared_ptr<const TAppliedPlan> aPlan) {
        if (fPlans.size() < kKept) {
            fPlans.push_back(std::move(aPlan));
        } else {
            fPlans[fNext] = std::move(aPlan);
            fNext = (fNext + 1) % kKept;
        }
    }

private:
    std::vector<std::shared_ptr<const TAppliedPlan>> fPlans;
    size_t fNext = 0;
};

thread_local TAppliedPlans tAppliedPlans;

// The key of an application (see TAppliedPlan) into aKey; false when the set has feature variations,
// whose choice follows the segment's location, so the application is not kept.
bool MakePlanKey(const TOpenTypeFeatureLanguage& aLanguage, const TFeatureSetLookupList& aLookups,
                 const TScriptSegment& aSegment, const TOpenTypeFeatureTagRecList& aFeatureTags,
                 bool aLayoutMode, std::vector<uintptr_t>& aKey) {
    const TOpenTypeFeatureSet* featureSet = aLanguage.FeatureSet();
    if (featureSet != nullptr && featureSet->Variations()->Count() != 0) {
        return false;
    }
    // Made for every segment: written in place, the key's room kept from the segment before.
    constexpr size_t kFixed = 7;
    aKey.resize(kFixed + static_cast<size_t>(aFeatureTags.Count()));
    uintptr_t* key = aKey.data();
    key[0] = static_cast<uintptr_t>(LayoutEditStamp());
    key[1] = reinterpret_cast<uintptr_t>(&aLanguage);
    key[2] = reinterpret_cast<uintptr_t>(featureSet);
    key[3] = reinterpret_cast<uintptr_t>(&aLookups);
    key[4] = static_cast<uintptr_t>(aLayoutMode);
    key[5] = static_cast<uintptr_t>(aSegment.LTR());
    key[6] = static_cast<uintptr_t>(IsComplexPreviewScript(aSegment.Script.Signature));
    size_t at = kFixed;
    for (const TOpenTypeFeatureTagRec& tag : aFeatureTags) {
        key[at++] = static_cast<uintptr_t>(tag.Signature);
    }
    return true;
}

// The kept steps applied as the application that worked them out applied them.
void ApplyPlan(const TAppliedPlan& aPlan, TScriptSegment& aSegment, int32_t aAlternateIndex) {
    TOTLFDebugData& trace = *aSegment.DebugData();
    const size_t stepCount = aPlan.StepGlyphs.size();
    const bool recording = trace.RecordsEnabled();
    using TState = TAppliedPlan::TStepGlyphs::TState;
    for (size_t k = 0; k < stepCount; ++k) {
        if (k == aPlan.Steps.TablesBetween) {
            aSegment.CalcComponentIndex();
        }
        TAppliedPlan::TStepGlyphs& glyphs = aPlan.StepGlyphs[k];
        TOpenTypeFeatureEx* entry = glyphs.Entry;
        TAbstractFeatureSetLookup* lookup = glyphs.Lookup;
        if (!recording) {
            if (glyphs.State == TState::gsNotAsked) {
                // A lookup that aligns the chains after its pass does so whatever the pass found.
                glyphs.State = !lookup->AlignsCursiveChains() &&
                                       lookup->SubTables().AddToGlyphDigest(aSegment, glyphs.Digest)
                                   ? TState::gsKnown
                                   : TState::gsAlwaysPass;
            }
            if (glyphs.State == TState::gsKnown && !glyphs.Digest.MayMeet(aSegment.GlyphDigest())) {
                // A step left out tells the trace nothing; only the last one's feature stays behind
                // as the one applied last.
                if (k + 1 == stepCount) {
                    trace.StoreFeature(entry, glyphs.FeatureTag);
                }
                continue;
            }
        }
        trace.StoreFeature(entry, glyphs.FeatureTag);
        trace.StoreLookup(lookup, -1);
        lookup->ApplyToRunFull(&aSegment, aAlternateIndex);
    }
    if (stepCount <= aPlan.Steps.TablesBetween) {
        aSegment.CalcComponentIndex();
    }
}

} // namespace

void TOpenTypeFeatureLanguage::ApplyFeatures(TFeatureSetLookupList* aLookups, TScriptSegment* aSegment,
                                             TOpenTypeFeatureTagRecList& aFeatureTags,
                                             int32_t aAlternateIndex, bool aLayoutMode) {
    if (aLookups == nullptr || aSegment == nullptr) {
        return;
    }
    aSegment->OverrideFeatureSettings(aFeatureTags);
    // The steps worked out for the same key before are applied again. The trace sees the same: without
    // feature variations, which are never kept, the selection itself stores nothing, and each step
    // stores its feature and lookup as it is applied.
    thread_local std::vector<uintptr_t> key;
    const bool keep = MakePlanKey(*this, *aLookups, *aSegment, aFeatureTags, aLayoutMode, key);
    if (keep) {
        if (const std::shared_ptr<const TAppliedPlan> plan = tAppliedPlans.Find(key)) {
            ApplyPlan(*plan, *aSegment, aAlternateIndex);
            return;
        }
    }
    std::shared_ptr<TAppliedPlan> plan;
    if (keep) {
        plan = std::make_shared<TAppliedPlan>();
        plan->Key = key;
        plan->Entries.reserve(static_cast<size_t>(fFeatures->Count()));
        for (TOpenTypeFeature* feature : *fFeatures) {
            plan->Entries.push_back(std::make_unique<TOpenTypeFeatureEx>(FeatureSet(), feature));
        }
    }
    TOpenTypeFeatureExList entries(FeatureSet());
    entries.Build(*fFeatures);
    TFeatureApplication application(FeatureSet(), *aLookups, *aSegment, aFeatureTags, aAlternateIndex,
                                    entries);
    application.NoteStepsIn(plan != nullptr ? &plan->Steps : nullptr);
    if (aLayoutMode) {
        application.RunStagedOrder();
    } else {
        application.RunPlainOrder();
    }
    if (plan != nullptr) {
        plan->StepGlyphs.assign(plan->Steps.Steps.size(), {});
        for (size_t k = 0; k < plan->StepGlyphs.size(); ++k) {
            TAppliedPlan::TStepGlyphs& step = plan->StepGlyphs[k];
            step.Entry = plan->Entries[static_cast<size_t>(plan->Steps.Steps[k].first)].get();
            step.Lookup = aLookups->Items(plan->Steps.Steps[k].second);
            step.FeatureTag = step.Entry->SourceFeature->Tag().Signature;
        }
        tAppliedPlans.Keep(std::move(plan));
    }
}

} // namespace qm
