/*
 * Decides how a feature set's lookups are laid out in feature-file text. PrepareUsage collects
 * which lookups each feature uses per language, splits them into shared and language-specific
 * ones, picks those that must stand in a global section, and orders that section with copies where
 * a rule needs a lookup earlier than its own place. Each stage reads sets filled by the one
 * before, so their order is fixed, and CallsCopy gives useful answers once all have run. The font
 * locations at the end are separate: they give masters unique names and coordinate texts.
 */
#include "languages/writers/fea_usage.h"

#include "fontcontainer/font_container.h"
#include "fontdata/records/font_data_types.h"
#include "fontdata/records/font_vocabulary.h"
#include "fontdata/records/var_tuples.h"
#include "fontdata/unicode/script_tags.h"
#include "foundation/code_and_number_text.h"
#include "layout/model/feature_set.h"
#include "layout/model/feature_set_lookup.h"
#include "layout/model/feature_variations.h"
#include "layout/model/lookup_lists.h"
#include "rtl/strings.h"
#include "variation/base_layers.h"
#include "variation/font_masters.h"
#include "variation/variation_axes.h"
#include "variation/variation_axis.h"

#include <algorithm>
#include <limits>

namespace qm {

namespace {

// The feature-file order of scripts: DFLT, latn, then the tag read with the first character most
// significant (the order of TLanguageSystems::SortByFea).
int64_t ScriptRank(uint32_t aScriptTag) {
    if (aScriptTag == ScriptTag("DFLT")) {
        return -2;
    }
    if (aScriptTag == ScriptTag("latn")) {
        return -1;
    }
    // For a tag that starts with an ASCII character the top bit is clear, so the result is not
    // negative and sorts after the two fixed ranks.
    return static_cast<int32_t>(TagSortKey(aScriptTag));
}

int CompareFea(uint32_t aScriptA, uint32_t aLanguageA, uint32_t aScriptB, uint32_t aLanguageB) {
    // Languages are compared within one script and, unlike scripts, get no fixed ranks here.
    if (aScriptA == aScriptB) {
        return CompareTagSortKeys(aLanguageA, aLanguageB);
    }
    const int64_t rankA = ScriptRank(aScriptA);
    const int64_t rankB = ScriptRank(aScriptB);
    // Compared rather than subtracted, since a 64-bit difference might not fit the int result.
    return rankA < rankB ? -1 : (rankA > rankB ? 1 : 0);
}

uint32_t ScriptOf(const TOpenTypeFeatureLanguage* aLanguage) {
    const TOpenTypeFeatureScript* script = aLanguage->Script();
    // A language without a script is filed under script tag 0.
    return script != nullptr ? script->Tag().Signature : 0;
}

bool IsAalt(TOpenTypeFeatureTagRec aTag) {
    return aTag.Signature == TOpenTypeFeatureTagRec(ScriptTag("aalt")).Signature;
}

// The lookup's table: 0 for substitution, 1 for positioning.
int TableOf(const TAbstractFeatureSetLookup* aLookup) {
    return aLookup->IsGPOS() ? 1 : 0;
}

// Has the model recount its references whatever happens while the analysis counts.
class TRecountGuard {
public:
    // The reference counters belong to the model, and the analysis clears and refills them for its
    // own counts. The destructor restores them on every way out of the scope, exceptions included.
    // The feature set is borrowed and must outlive the guard.
    explicit TRecountGuard(TOpenTypeFeatureSet* aFeatureSet) : fFeatureSet(aFeatureSet) {}
    TRecountGuard(const TRecountGuard&) = delete;
    TRecountGuard& operator=(const TRecountGuard&) = delete;
    ~TRecountGuard() { fFeatureSet->UpdateReferenceCounters(); }

private:
    TOpenTypeFeatureSet* fFeatureSet;
};

} // namespace

// ---------------------------------------------------------------------------------------------------
// TScriptLanguageUsage

TScriptLanguageUsage::TScriptLanguageUsage(uint32_t aScript, uint32_t aLanguage)
    : fScript(aScript), fLanguage(aLanguage),
      fIsDefault(TOpenTypeLanguageTag(aLanguage).IsSame(DefaultLanguageTag)) {}

// Checks whether this language holds all of its script's default lookups and, if so, keeps just
// the additional ones. With defaults A and B, a language holding A, B and C is left with C, while
// one holding A and C keeps both and does not include the defaults. An empty default list counts
// as included.
void TScriptLanguageUsage::CalcIncludeDefault(const TLookupList& aDefaultLookups) {
    fIncludeDefault =
        std::all_of(aDefaultLookups.begin(), aDefaultLookups.end(),
                    [this](TAbstractFeatureSetLookup* lookup) { return fLookupSet.contains(lookup); });
    if (fIncludeDefault && !aDefaultLookups.IsEmpty()) {
        std::unordered_set<const TAbstractFeatureSetLookup*> drop(aDefaultLookups.begin(),
                                                                  aDefaultLookups.end());
        // Rebuilding the list keeps the remaining lookups in their order; the set is trimmed
        // alongside so that both go on describing the same lookups.
        TLookupList kept;
        for (TAbstractFeatureSetLookup* lookup : fLookups) {
            if (drop.contains(lookup)) {
                fLookupSet.erase(lookup);
            } else {
                kept.Add(lookup);
            }
        }
        fLookups = std::move(kept);
    }
}

void TScriptLanguageUsage::ReferenceLookups() {
    for (TAbstractFeatureSetLookup* lookup : fLookups) {
        lookup->Reference();
    }
}

// ---------------------------------------------------------------------------------------------------
// TScriptLanguageUsageList

void TScriptLanguageUsageList::CalcIncludeDefault() {
    for (TScriptLanguageUsage* defaultEntry : *this) {
        if (!defaultEntry->IsDefault()) {
            continue;
        }
        for (TScriptLanguageUsage* entry : *this) {
            // Default entries are skipped as targets, so the lists compared against stay unchanged
            // during the loops. Entries of a script without a default entry are not visited and
            // keep their initial flag.
            if (!entry->IsDefault() && entry->Script() == defaultEntry->Script()) {
                entry->CalcIncludeDefault(defaultEntry->Lookups());
            }
        }
    }
}

void TScriptLanguageUsageList::SortByFea() {
    StableSort([](TScriptLanguageUsage* const& a, TScriptLanguageUsage* const& b) {
        return CompareFea(a->Script(), a->Language(), b->Script(), b->Language());
    });
}

// ---------------------------------------------------------------------------------------------------
// TFeatureUsage

TFeatureUsage::TFeatureUsage(TOpenTypeFeatureTagRec aFeature) : fFeature(aFeature) {}

// Finds or creates the entry for a script and language. The list owns the entry and the map holds
// a plain pointer to it, so sorting the list later does not disturb lookups through the map.
TScriptLanguageUsage* TFeatureUsage::ForceEntry(uint32_t aScript, uint32_t aLanguage) {
    auto [it, added] = fEntries.try_emplace(EntryKey(aScript, aLanguage), nullptr);
    if (added) {
        auto entry = std::make_unique<TScriptLanguageUsage>(aScript, aLanguage);
        it->second = entry.get();
        fUsageList.Add(std::move(entry));
    }
    return it->second;
}

void TFeatureUsage::IncludeLookup(TOpenTypeFeatureLanguage* aLanguage, TAbstractFeatureSetLookup* aLookup) {
    // -1 stands for no lookup yet. The ids must have been assigned before this is called.
    if (fLowestLookupId == -1 || fLowestLookupId > aLookup->Id234()) {
        fLowestLookupId = aLookup->Id234();
    }
    TScriptLanguageUsage* entry = ForceEntry(ScriptOf(aLanguage), aLanguage->Tag().Signature);
    // The same lookup can arrive twice for one language, for instance through two features with
    // the same tag; the set lets it into the list once.
    if (entry->fLookupSet.insert(aLookup).second) {
        entry->fLookups.Add(aLookup);
    }
}

void TFeatureUsage::CalcUsage(const TLanguageSystems& aLanguageSystems) {
    // Gives the feature an entry for every language system of the font, even those where it has no
    // lookups. Such an empty entry prevents any lookup from being mutual, except for aalt.
    for (TOpenTypeFeatureLanguage* language : aLanguageSystems) {
        ForceEntry(ScriptOf(language), language->Tag().Signature);
    }
    fUsageList.SortByFea();
    if (fUsageList.IsEmpty()) {
        return;
    }

    // Mutual lookups: those of the first entry that every other entry holds (for aalt all of them).
    const bool aalt = IsAalt(fFeature);
    std::unordered_set<const TAbstractFeatureSetLookup*> mutual;
    // Searching the first entry is enough, since a lookup missing there cannot be in all of them.
    // Entries holding {1, 2}, {1, 2, 3} and {1} give the mutual lookup 1 and are left with {2},
    // {2, 3} and nothing.
    for (TAbstractFeatureSetLookup* lookup : fUsageList.First()->Lookups()) {
        bool everywhere = true;
        if (!aalt) {
            for (int32_t i = 1; i < fUsageList.Count() && everywhere; ++i) {
                everywhere = fUsageList[i]->fLookupSet.contains(lookup);
            }
        }
        if (everywhere && mutual.insert(lookup).second) {
            fMutualLookups.Add(lookup);
        }
    }
    if (!mutual.empty()) {
        for (TScriptLanguageUsage* entry : fUsageList) {
            TLookupList kept;
            for (TAbstractFeatureSetLookup* lookup : entry->fLookups) {
                if (mutual.contains(lookup)) {
                    entry->fLookupSet.erase(lookup);
                } else {
                    kept.Add(lookup);
                }
            }
            entry->fLookups = std::move(kept);
        }
    }
    // Has to follow the removal of the mutual lookups, so that defaults are compared by what is
    // left of them. A default entry that held nothing but mutual lookups is now empty and counts
    // as included.
    fUsageList.CalcIncludeDefault();
    if (aalt) {
        return;
    }

    // A compiler starts a language from its script's default lookups written so far (include_dflt),
    // or from nothing (exclude_dflt, or a script without a default language system); a language it
    // meets no statement for keeps only the lookups written before the first script. So a language
    // that takes its script's defaults needs a statement when those go beyond the mutual lookups, and
    // a statement that does not start from the defaults names the mutual lookups again.
    for (TScriptLanguageUsage* entry : fUsageList) {
        if (entry->IsDefault()) {
            continue;
        }
        const auto defaultEntry = fEntries.find(EntryKey(entry->Script(), DefaultLanguageTag));
        const bool hasDefault = defaultEntry != fEntries.end();
        // If the default entry still holds A and a language held A as well, the language is now
        // empty yet needs a statement to receive A. If both are empty, the mutual lookups suffice
        // and no statement is needed.
        entry->fNeedsStatement = !entry->Lookups().IsEmpty() || !entry->IncludeDefault() ||
                                 (hasDefault && !defaultEntry->second->Lookups().IsEmpty());
        entry->fRepeatsMutual =
            entry->fNeedsStatement && !fMutualLookups.IsEmpty() && (!entry->IncludeDefault() || !hasDefault);
    }
}

void TFeatureUsage::ReferenceLookups() {
    // Counts the shared block once, plus once for each statement that names the mutual lookups
    // again. Two such statements give every mutual lookup three references, which later sends it
    // to the global section, as it cannot be defined in place three times.
    int32_t times = 1;
    for (const TScriptLanguageUsage* entry : fUsageList) {
        times += entry->RepeatsMutual() ? 1 : 0;
    }
    for (TAbstractFeatureSetLookup* lookup : fMutualLookups) {
        for (int32_t i = 0; i < times; ++i) {
            lookup->Reference();
        }
    }
    for (TScriptLanguageUsage* entry : fUsageList) {
        entry->ReferenceLookups();
    }
}

// ---------------------------------------------------------------------------------------------------
// TFeatureLanguageUsageList

TFeatureUsage* TFeatureLanguageUsageList::ForceFeature(TOpenTypeFeatureTagRec aFeature) {
    // Features are merged by tag, so separate feature objects with the same tag share one usage.
    // As with the language entries, the list owns and the map points.
    auto [it, added] = fByTag.try_emplace(aFeature.Signature, nullptr);
    if (added) {
        auto usage = std::make_unique<TFeatureUsage>(aFeature);
        it->second = usage.get();
        Add(std::move(usage));
    }
    return it->second;
}

void TFeatureLanguageUsageList::AddLookupUsage(TOpenTypeFeatureTagRec aFeature,
                                               TOpenTypeFeatureLanguage* aLanguage,
                                               TAbstractFeatureSetLookup* aLookup) {
    ForceFeature(aFeature)->IncludeLookup(aLanguage, aLookup);
}

void TFeatureLanguageUsageList::CalcUsage(const TLanguageSystems& aLanguageSystems) {
    for (TFeatureUsage* usage : *this) {
        usage->CalcUsage(aLanguageSystems);
    }
}

void TFeatureLanguageUsageList::ReferenceLookups() {
    for (TFeatureUsage* usage : *this) {
        usage->ReferenceLookups();
    }
}

void TFeatureLanguageUsageList::SortByLookupId() {
    StableSort([](TFeatureUsage* const& a, TFeatureUsage* const& b) {
        // A feature without lookups still has -1 and therefore comes first. Equal ids keep the
        // order in which the features were first met.
        return a->LowestLookupId() < b->LowestLookupId()
                   ? -1
                   : (a->LowestLookupId() > b->LowestLookupId() ? 1 : 0);
    });
}

// ---------------------------------------------------------------------------------------------------
// TFEAUsageAnalysis

void TFEAUsageAnalysis::PrepareUsage(TOpenTypeFeatureSet* aFeatureSet) {
    // The results are computed once per analysis object; a later call returns at once, even if it
    // passes another feature set.
    if (fPrepared) {
        return;
    }
    fPrepared = true;
    TFeatureSetLookupList* lookups = aFeatureSet->Lookups();
    // Must come before the collection below, which compares the lookups' ids.
    lookups->NeedIds();

    for (TOpenTypeFeatureScript* script : *aFeatureSet->Scripts()) {
        if (script->DefaultLanguage() != nullptr) {
            CollectLanguageUsage(script->DefaultLanguage());
        }
        for (TOpenTypeFeatureLanguage* language : *script->Languages()) {
            CollectLanguageUsage(language);
        }
    }
    fLanguageSystems.SortByFea();
    fFeaturesAll.SortByLookupId();
    // Needs the collection to be complete: a lookup is mutual only in relation to the full list of
    // language systems.
    fFeaturesAll.CalcUsage(fLanguageSystems);

    // Totals per table.
    std::unordered_set<const TAbstractFeatureSetLookup*> inTotals;
    // Files a lookup under its table the first time it is seen, so lookups reached through
    // features come first, in feature order, and the loop over the full list adds those no feature
    // uses.
    const auto addTotal = [&](TAbstractFeatureSetLookup* lookup) {
        if (inTotals.insert(lookup).second) {
            (lookup->IsGPOS() ? fLookupsGPOS : fLookupsGSUB).Add(lookup);
        }
    };
    for (TOpenTypeFeature* feature : *aFeatureSet->Features()) {
        for (TAbstractFeatureSetLookup* lookup : *feature->Lookups()) {
            addTotal(lookup);
            // A feature with lookups of both kinds is listed for both tables, and one without
            // lookups for neither.
            if (lookup->IsGPOS()) {
                fFeaturesGPOS.AddFeature(feature->Tag());
            } else if (lookup->IsGSUB()) {
                fFeaturesGSUB.AddFeature(feature->Tag());
            }
        }
    }
    for (TAbstractFeatureSetLookup* lookup : *lookups) {
        addTotal(lookup);
    }
    fFeaturesGPOS.SortByTag();
    fFeaturesGSUB.SortByTag();

    // These three calls depend on each other: the first fills the global and feature-used sets,
    // the second may enlarge the global set, and the third lays out the section from the final
    // result.
    CollectGlobals(aFeatureSet);
    KeepListOrder(aFeatureSet);
    BuildGlobalSection(aFeatureSet);
}

void TFEAUsageAnalysis::CollectLanguageUsage(TOpenTypeFeatureLanguage* aLanguage) {
    fLanguageSystems.Add(aLanguage);
    for (TOpenTypeFeature* feature : *aLanguage->Features()) {
        // Registers the feature even when it has no lookups; the inner loop alone would leave it
        // out.
        fFeaturesAll.ForceFeature(feature->Tag());
        for (TAbstractFeatureSetLookup* lookup : *feature->Lookups()) {
            fFeaturesAll.AddLookupUsage(feature->Tag(), aLanguage, lookup);
        }
    }
}

void TFEAUsageAnalysis::AddGlobal(TAbstractFeatureSetLookup* aLookup) {
    if (fGlobalSet.contains(aLookup)) {
        return;
    }
    // The lookups reported as used by this one become global with it and are added ahead of it.
    // The later insert test also covers a lookup that appears in its own list.
    TLookupList called;
    aLookup->GetUsedLookups(&called, 5);
    for (TAbstractFeatureSetLookup* lookup : called) {
        if (fGlobalSet.insert(lookup).second) {
            fGlobalLookups.Add(lookup);
        }
    }
    if (fGlobalSet.insert(aLookup).second) {
        fGlobalLookups.Add(aLookup);
    }
}

// Fills the global, called and feature-used sets by counting references several times over with
// the model's own counters. Each count starts from cleared counters, since a leftover from the
// previous one would change the outcome.
void TFEAUsageAnalysis::CollectGlobals(TOpenTypeFeatureSet* aFeatureSet) {
    TRecountGuard recount(aFeatureSet);
    TFeatureSetLookupList* lookups = aFeatureSet->Lookups();

    aFeatureSet->ClearReferences();
    lookups->ReferenceLookups(true);
    for (TAbstractFeatureSetLookup* lookup : *lookups) {
        if (lookup->RefCount() > 0) {
            fCalled.insert(lookup);
        }
    }

    aFeatureSet->ClearReferences();
    lookups->ReferenceLookups(false);
    for (TAbstractFeatureSetLookup* lookup : *lookups) {
        if (lookup->RefCount() >= 1) {
            AddGlobal(lookup);
        }
    }

    aFeatureSet->ClearReferences();
    // Lookups used by feature variations go global however often they are referenced, and are
    // marked as feature-used so that they take part in the ordering below.
    aFeatureSet->Variations()->ReferenceLookups();
    for (TAbstractFeatureSetLookup* lookup : *lookups) {
        if (lookup->RefCount() >= 1) {
            fFeatureUsed.insert(lookup);
            AddGlobal(lookup);
        }
    }

    aFeatureSet->ClearReferences();
    fFeaturesAll.ReferenceLookups();
    for (TAbstractFeatureSetLookup* lookup : *lookups) {
        const int32_t count = lookup->RefCount();
        // A count of 1 means a single place of use, where the lookup can be written directly. With
        // 2 or more it goes global, and so does one with 0 that no rule calls, which would
        // otherwise be written nowhere. One with 0 that is called is not added by this pass.
        if (count != 1 && !(count == 0 && fCalled.contains(lookup))) {
            AddGlobal(lookup);
        }
    }

    for (const TFeatureUsage* usage : fFeaturesAll) {
        // Lookups that aalt alone uses are not marked as feature-used here, in line with
        // KeepListOrder, which passes over aalt as well.
        if (IsAalt(usage->Feature())) {
            continue;
        }
        fFeatureUsed.insert(usage->MutualLookups().begin(), usage->MutualLookups().end());
        for (const TScriptLanguageUsage* entry : usage->UsageList()) {
            fFeatureUsed.insert(entry->Lookups().begin(), entry->Lookups().end());
        }
    }
}

void TFEAUsageAnalysis::KeepListOrder(TOpenTypeFeatureSet* /*aFeatureSet*/) {
    // The compiler numbers each table's lookups in the order it meets their definitions: the global
    // section (in list order) first, then the lookups written in place, feature by feature. A lookup in
    // place that would come after a later one of its table goes global; that can put a later lookup
    // before the remaining ones in place, so the walk repeats until nothing moves.
    for (bool moved = true; moved;) {
        moved = false;
        int32_t running[2] = {-1, -1};
        for (const TAbstractFeatureSetLookup* lookup : fGlobalLookups) {
            // Global lookups that just rules call do not raise the starting value, so they cannot
            // push a lookup out of its place.
            if (fFeatureUsed.contains(lookup)) {
                running[TableOf(lookup)] = std::max(running[TableOf(lookup)], lookup->Id234());
            }
        }
        const auto walk = [&](const TLookupList& list) {
            for (TAbstractFeatureSetLookup* lookup : list) {
                if (fGlobalSet.contains(lookup)) {
                    continue;
                }
                int32_t& last = running[TableOf(lookup)];
                // With 1 global and 5, 3, 6 written in place in that order, 5 raises the limit and
                // 3 falls below it and goes global. The next round starts from 3, and 5 and 6
                // pass. The two tables have separate limits, so they do not affect each other.
                if (lookup->Id234() < last) {
                    AddGlobal(lookup);
                    moved = true;
                } else {
                    last = lookup->Id234();
                }
            }
        };
        for (const TFeatureUsage* usage : fFeaturesAll) {
            if (IsAalt(usage->Feature())) {
                continue;
            }
            walk(usage->MutualLookups());
            for (const TScriptLanguageUsage* entry : usage->UsageList()) {
                walk(entry->Lookups());
            }
        }
    }
}

// Records the index the entry is about to get, so this has to happen before it is added. Originals
// and copies have separate maps because one lookup may have both.
void TFEAUsageAnalysis::Emit(TAbstractFeatureSetLookup* aLookup, bool aIsCopy) {
    (aIsCopy ? fCopyAt : fOriginalAt)[aLookup] = fGlobalSection.Count();
    fGlobalSection.Add(TGlobalLookupEntry{aLookup, aIsCopy});
}

// Places the global lookups that aLookup calls, deepest first, so that each stands before its
// caller. aBusy holds the chain of callers being worked on; a callee already in it is skipped,
// which ends recursion when lookups call each other in a circle.
void TFEAUsageAnalysis::PlaceCallees(TAbstractFeatureSetLookup* aLookup,
                                     std::unordered_set<const TAbstractFeatureSetLookup*>& aBusy) {
    if (!aBusy.insert(aLookup).second) {
        return;
    }
    TLookupList called;
    aLookup->GetUsedLookups(&called, 2);
    called.Reverse();
    for (TAbstractFeatureSetLookup* callee : called) {
        if (!fGlobalSet.contains(callee) || fOriginalAt.contains(callee) || fCopyAt.contains(callee) ||
            aBusy.contains(callee)) {
            continue;
        }
        PlaceCallees(callee, aBusy);
        // A lookup that a feature uses keeps its place in list order; rules met before it call a copy.
        Emit(callee, fFeatureUsed.contains(callee));
    }
    // Taken off the chain again so that a later walk may pass through this lookup; the set
    // describes the current path, not everything visited.
    aBusy.erase(aLookup);
}

void TFEAUsageAnalysis::BuildGlobalSection(TOpenTypeFeatureSet* /*aFeatureSet*/) {
    // Sorts a copy by id, which leaves fGlobalLookups in the order of discovery.
    TLookupList ordered = fGlobalLookups;
    ordered.StableSort([](TAbstractFeatureSetLookup* const& a, TAbstractFeatureSetLookup* const& b) {
        return a->Id234() < b->Id234() ? -1 : (a->Id234() > b->Id234() ? 1 : 0);
    });
    std::unordered_set<const TAbstractFeatureSetLookup*> busy;
    // Lookups that only rules call stand just before their first caller.
    for (TAbstractFeatureSetLookup* lookup : ordered) {
        if (fCalled.contains(lookup) && !fFeatureUsed.contains(lookup)) {
            continue;
        }
        PlaceCallees(lookup, busy);
        // An earlier copy does not count as placed. If A with id 1 calls B with id 5 and features
        // use both, the section becomes copy of B, A, B. If just rules call B, it becomes B, A.
        if (!fOriginalAt.contains(lookup)) {
            Emit(lookup, false);
        }
    }
    // Callees of the lookups written in place, then whatever no placed lookup calls.
    for (const TFeatureUsage* usage : fFeaturesAll) {
        const auto place = [&](const TLookupList& list) {
            for (TAbstractFeatureSetLookup* lookup : list) {
                // A lookup written in place is not emitted here, but its global callees must be in
                // the section, which comes before the features.
                if (!fGlobalSet.contains(lookup)) {
                    PlaceCallees(lookup, busy);
                }
            }
        };
        place(usage->MutualLookups());
        for (const TScriptLanguageUsage* entry : usage->UsageList()) {
            place(entry->Lookups());
        }
    }
    // Picks up lookups still without an original, such as a circle of lookups that call each other
    // and that nothing placed has reached. After this loop every global lookup has exactly one
    // original.
    for (TAbstractFeatureSetLookup* lookup : ordered) {
        if (!fOriginalAt.contains(lookup)) {
            PlaceCallees(lookup, busy);
            Emit(lookup, false);
        }
    }
}

// Tells whether a rule must name the copy of its callee: it does when the original comes after the
// caller and the copy before it. With copy of B at 0, A at 1 and B at 2, A calls the copy.
bool TFEAUsageAnalysis::CallsCopy(const TAbstractFeatureSetLookup* aCaller, bool aCallerIsCopy,
                                  const TAbstractFeatureSetLookup* aCallee) const {
    const auto copy = fCopyAt.find(aCallee);
    if (copy == fCopyAt.end()) {
        return false;
    }
    const auto& positions = aCallerIsCopy ? fCopyAt : fOriginalAt;
    const auto caller = positions.find(aCaller);
    // A caller without a recorded position is treated as standing after the whole section. No
    // original can come later than that, so it calls the original.
    const int32_t callerAt = caller != positions.end() ? caller->second : std::numeric_limits<int32_t>::max();
    const auto original = fOriginalAt.find(aCallee);
    const int32_t calleeAt =
        original != fOriginalAt.end() ? original->second : std::numeric_limits<int32_t>::max();
    return calleeAt > callerAt && copy->second < callerAt;
}

// ---------------------------------------------------------------------------------------------------
// TFontLocations

void TFontLocations::AddLocation(std::u16string aName, std::u16string aLocation, TFontMaster* aMaster) {
    Add(std::make_unique<TFontLocation>(std::move(aName), std::move(aLocation), aMaster));
}

std::u16string TFontLocations::ByMaster(const TFontMaster* aMaster) const {
    for (const TFontLocation* location : *this) {
        if (location->Master() == aMaster) {
            return location->Name();
        }
    }
    // Reached for a master that has no location, for example because the font has no used axes.
    return u"UNKNOWN";
}

TFontMaster* TFontLocations::ByName(std::u16string_view aName) const {
    for (const TFontLocation* location : *this) {
        // The comparison is exact, including letter case, and the first match wins.
        if (location->Name() == aName) {
            return location->Master();
        }
    }
    return nullptr;
}

std::u16string TFontLocations::ForceUnique(std::u16string_view aName) const {
    std::u16string name(aName);
    const auto taken = [this](const std::u16string& aText) {
        return std::any_of(begin(), end(),
                           [&](const TFontLocation* location) { return location->Name() == aText; });
    };
    for (int32_t i = 1; taken(name); ++i) {
        // The number is put after the original name each time, not after the previous attempt:
        // with Bold and Bold1 taken, the result is Bold2.
        name = std::u16string(aName) + IntToStr(i);
    }
    return name;
}

void TFontLocations::PrettySort() {
    StableSort([](TFontLocation* const& a, TFontLocation* const& b) {
        // Reads the coordinates through each location's master, so every location in the list
        // needs a master that is not null.
        return CompareVarCoordinates(*a->Master()->Coordinates(), *b->Master()->Coordinates());
    });
}

// Builds the location text from the used axes, in axis order and separated by commas, as in
// wght=400d, wdth=100d, and stores it under a unique name.
void TFontLocations::AddMasterLocation(const TFontContainer* aFont, TFontMaster* aMaster, int32_t aIndex) {
    std::u16string text;
    const TVarCoordinates& coordinates = *aMaster->Coordinates();
    for (const TVariationAxis* axis : *aFont->VariationAxes()) {
        if (!axis->axisUsed) {
            continue;
        }
        if (!text.empty()) {
            text += u", ";
        }
        const int32_t at = axis->LocationIndex();
        // An axis whose index lies outside the master's coordinates is written with 0 rather than
        // left out.
        const double value = at >= 0 && at < coordinates.Count() ? coordinates[at] : 0.0;
        text += TagToString(axis->AxisTag) + u"=" + FloatToStrInvariant(value) + u"d";
    }
    if (text.empty()) {
        return;
    }
    // Dropping all but the letters can make different names equal: Bold 1 and Bold 2 both become
    // Bold, and ForceUnique then turns the second into Bold1.
    std::u16string name = LettersOnly(aMaster->Name());
    if (name.empty()) {
        // A location name must begin with a letter.
        name = u"Master" + IntToStr(aIndex);
    }
    AddLocation(ForceUnique(name), std::move(text), aMaster);
}

} // namespace qm
