/*
 * Flattens a feature set into entries and narrows that list step by step. Update fills it through
 * AddLanguageEntries, and every public removal passes its own condition to RemoveEntriesWhere.
 * Removals act on what earlier ones left, so they can be chained until Update starts over. The
 * conditions on table, type and tag follow the entries' pointers, so the feature set's objects
 * must still exist when those run.
 */
#include "fontio/feature_array.h"

#include "layout/model/feature_scripts.h"
#include "layout/model/feature_set.h"
#include "layout/model/feature_set_lookup.h"
#include "layout/model/features.h"
#include "layout/model/lookup_lists.h"

#include <unordered_map>

namespace qm {

TOpenTypeFeatureArrayEntry::~TOpenTypeFeatureArrayEntry() = default;

TOpenTypeFeatureArray::TOpenTypeFeatureArray(TOpenTypeFeatureSet* aFeatureSet) : fFeatureSet(aFeatureSet) {
    Update();
}

TOpenTypeFeatureArray::~TOpenTypeFeatureArray() = default;

void TOpenTypeFeatureArray::Update() {
    // Clearing first means that entries removed earlier come back if the feature set still holds
    // them. A null feature set leaves the array empty.
    fEntries.Clear();
    if (fFeatureSet == nullptr) {
        return;
    }
    for (TOpenTypeFeatureScript* script : *fFeatureSet->Scripts()) {
        if (script->DefaultLanguage() != nullptr) {
            AddLanguageEntries(script, script->DefaultLanguage());
        }
        for (TOpenTypeFeatureLanguage* language : *script->Languages()) {
            AddLanguageEntries(script, language);
        }
    }
}

void TOpenTypeFeatureArray::AddLanguageEntries(TOpenTypeFeatureScript* aScript,
                                               TOpenTypeFeatureLanguage* aLanguage) {
    // A feature without lookups yields no entry. Two languages that both list a feature with two
    // lookups yield four.
    for (TOpenTypeFeature* feature : *aLanguage->Features()) {
        for (TAbstractFeatureSetLookup* lookup : *feature->Lookups()) {
            fEntries.Add(std::make_unique<TOpenTypeFeatureArrayEntry>(aScript, aLanguage, feature, lookup));
        }
    }
}

bool TOpenTypeFeatureArray::LookupExists(const TAbstractFeatureSetLookup* aLookup) const {
    for (const TOpenTypeFeatureArrayEntry* entry : fEntries) {
        if (entry->fLookup == aLookup) {
            return true;
        }
    }
    return false;
}

void TOpenTypeFeatureArray::RemoveEntriesWhere(
    const std::function<bool(const TOpenTypeFeatureArrayEntry&)>& aCondition) {
    // Deleting from the end keeps the indices still to visit valid: removing entry 3 shifts only
    // entries already tested.
    for (int32_t i = fEntries.Count() - 1; i >= 0; --i) {
        if (aCondition(*fEntries.Items(i))) {
            fEntries.Delete(i);
        }
    }
}

void TOpenTypeFeatureArray::RemoveGSUB() {
    RemoveEntriesWhere([](const TOpenTypeFeatureArrayEntry& e) { return e.fLookup->IsGSUB(); });
}

void TOpenTypeFeatureArray::RemoveGPOS() {
    RemoveEntriesWhere([](const TOpenTypeFeatureArrayEntry& e) { return e.fLookup->IsGPOS(); });
}

void TOpenTypeFeatureArray::RemoveGSUBLookupType(uint8_t aLookupType) {
    RemoveEntriesWhere([aLookupType](const TOpenTypeFeatureArrayEntry& e) {
        return e.fLookup->IsGSUB() && e.fLookup->GetLookupType() == aLookupType;
    });
}

void TOpenTypeFeatureArray::RemoveGPOSLookupType(uint8_t aLookupType) {
    RemoveEntriesWhere([aLookupType](const TOpenTypeFeatureArrayEntry& e) {
        return e.fLookup->IsGPOS() && e.fLookup->GetLookupType() == aLookupType;
    });
}

void TOpenTypeFeatureArray::RemoveAllGSUBLookupsExcept(uint8_t aLookupType) {
    RemoveEntriesWhere([aLookupType](const TOpenTypeFeatureArrayEntry& e) {
        return e.fLookup->IsGSUB() && e.fLookup->GetLookupType() != aLookupType;
    });
}

void TOpenTypeFeatureArray::RemoveAllGPOSLookupsExcept(uint8_t aLookupType) {
    RemoveEntriesWhere([aLookupType](const TOpenTypeFeatureArrayEntry& e) {
        return e.fLookup->IsGPOS() && e.fLookup->GetLookupType() != aLookupType;
    });
}

void TOpenTypeFeatureArray::RemoveAllFeaturesExcept(TOpenTypeFeatureTagRec aFeatureTag) {
    RemoveEntriesWhere(
        [aFeatureTag](const TOpenTypeFeatureArrayEntry& e) { return !(e.fFeature->Tag() == aFeatureTag); });
}

// Walking from the last entry, an entry goes while an earlier one still holds its lookup.
void TOpenTypeFeatureArray::RemoveDuplicateLookups() {
    // Run this after the other filters: if a lookup's first entry belongs to a feature that is
    // filtered out later, the lookup is lost with it.
    std::unordered_map<const TAbstractFeatureSetLookup*, int32_t> uses;
    for (const TOpenTypeFeatureArrayEntry* entry : fEntries) {
        ++uses[entry->fLookup];
    }
    RemoveEntriesWhere([&uses](const TOpenTypeFeatureArrayEntry& e) {
        // The number of entries of this lookup still in the list. For lookups A, B, A, A the count
        // of A starts at 3: the last two entries go, bringing it to 1, then B and the first A
        // stay. This relies on the walk from last to first and on one call per entry.
        int32_t& left = uses[e.fLookup];
        if (left > 1) {
            --left;
            return true;
        }
        return false;
    });
}

} // namespace qm
