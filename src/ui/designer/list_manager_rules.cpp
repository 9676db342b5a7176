/*
 * Edits a lookup's subtables or a context subtable's rules by position, and works out which
 * manager actions and which lookups a dialog may offer. Delete and Move in the base class check
 * the positions and hand valid ones to the derived class, which acts on the model through a
 * reference; Count is read from the model on each call, so nothing is cached. For a rule's
 * lookups, AddRuleLookupExclusions fills the exclude list first and SelectableRuleLookups then
 * filters by it.
 */
#include "ui/designer/list_manager_rules.h"

#include "layout/model/context_lookup_base.h"
#include "layout/model/context_rules.h"
#include "layout/model/feature_set.h"
#include "layout/model/feature_set_lookup.h"
#include "layout/model/lookup_lists.h"
#include "layout/model/lookup_subtable.h"
#include "rtl/format.h"

#include <algorithm>
#include <memory>

namespace qm {

namespace {
constexpr uint8_t kContextPositioningKind = 5;
} // namespace

// Sorting and removing repeats makes it possible to delete from the highest position down, so that
// a deletion shifts only entries already dealt with. With five entries, {3, 1, 3, 9} becomes {1,
// 3, 9}: 9 is skipped, then 3 and 1 go. A repeated 3 would otherwise take the entry that moved
// into its place.
void TManagedNameList::Delete(std::vector<int32_t> aIndexes) {
    std::sort(aIndexes.begin(), aIndexes.end());
    aIndexes.erase(std::unique(aIndexes.begin(), aIndexes.end()), aIndexes.end());
    for (auto it = aIndexes.rbegin(); it != aIndexes.rend(); ++it) {
        if (*it >= 0 && *it < Count()) {
            DeleteAt(*it);
        }
    }
}

int32_t TManagedNameList::Move(int32_t aIndex, bool aUp) {
    // With three entries, moving 2 down gives target 3 and returns 2 unchanged; moving 2 up gives
    // target 1.
    const int32_t target = aUp ? aIndex - 1 : aIndex + 1;
    if (aIndex < 0 || aIndex >= Count() || target < 0 || target >= Count()) {
        return aIndex;
    }
    MoveEntry(aIndex, target);
    return target;
}

int32_t TSubTableNameList::Count() const {
    return fLookup.SubTables().Count();
}

std::u16string TSubTableNameList::DisplayName(int32_t aIndex) const {
    return fLookup.SubTables().Items(aIndex)->DisplayName();
}

std::u16string TSubTableNameList::Name(int32_t aIndex) const {
    return fLookup.SubTables().Items(aIndex)->Name();
}

std::u16string TSubTableNameList::ProposedName() const {
    return Format(u"Subtable %d", {Count() + 1});
}

int32_t TSubTableNameList::Add(const std::u16string& aName) {
    fLookup.AddSubTable(aName);
    fLookup.CreatePrettySubTableNames(false);
    return Count() - 1;
}

void TSubTableNameList::Rename(int32_t aIndex, const std::u16string& aName) {
    fLookup.SubTables().Items(aIndex)->SetName(aName);
    fLookup.CreatePrettySubTableNames(false);
}

void TSubTableNameList::DeleteAt(int32_t aIndex) {
    fLookup.SubTables().Delete(aIndex);
}

void TSubTableNameList::MoveEntry(int32_t aFrom, int32_t aTo) {
    fLookup.SubTables().Move(aFrom, aTo);
}

int32_t TRuleNameList::Count() const {
    return fLookupSub.Rules().Count();
}

std::u16string TRuleNameList::DisplayName(int32_t aIndex) const {
    return fLookupSub.Rules().Items(aIndex)->DisplayName();
}

std::u16string TRuleNameList::Name(int32_t aIndex) const {
    return fLookupSub.Rules().Items(aIndex)->Name();
}

std::u16string TRuleNameList::ProposedName() const {
    return Format(u"Rule %d", {Count() + 1});
}

int32_t TRuleNameList::Add(const std::u16string& aName) {
    auto rule = std::make_unique<TContextRule>(fLookupSub.FeatureSet());
    rule->SetName(aName);
    fLookupSub.Rules().Add(std::move(rule));
    // Runs after the append, so the new rule is already counted when blank names are filled in.
    fLookupSub.CreatePrettyRuleNames(false);
    return Count() - 1;
}

void TRuleNameList::Rename(int32_t aIndex, const std::u16string& aName) {
    fLookupSub.Rules().Items(aIndex)->SetName(aName);
    fLookupSub.CreatePrettyRuleNames(false);
}

void TRuleNameList::DeleteAt(int32_t aIndex) {
    fLookupSub.Rules().Delete(aIndex);
}

void TRuleNameList::MoveEntry(int32_t aFrom, int32_t aTo) {
    fLookupSub.Rules().Move(aFrom, aTo);
}

TListManagerActionStates ListManagerActionStates(int32_t aFocused, int32_t aCount, int32_t aSelectedCount) {
    TListManagerActionStates states;
    // A focus of -1 fails this range test, which turns off all four actions. Of three entries with
    // the first focused and alone selected, Rename, Delete and MoveDown are on; with two selected
    // only Delete stays on.
    const bool focused = aFocused >= 0 && aFocused < aCount;
    const bool single = aSelectedCount == 1;
    states.Rename = focused && single;
    states.Delete = focused;
    states.MoveUp = focused && single && aFocused > 0;
    states.MoveDown = focused && single && aFocused < aCount - 1;
    return states;
}

std::vector<TAbstractFeatureSetLookup*>
SelectableRuleLookups(const TOpenTypeFeatureSet& aFeatureSet,
                      const TFeatureSetLookupReferenceList& aExcludeList) {
    std::vector<TAbstractFeatureSetLookup*> result;
    for (TAbstractFeatureSetLookup* lookup : *aFeatureSet.Lookups()) {
        if (lookup->GetLookupType() != kContextPositioningKind && aExcludeList.IndexOf(lookup) < 0) {
            result.push_back(lookup);
        }
    }
    return result;
}

void AddRuleLookupExclusions(TFeatureSetLookupReferenceList& aExcludeList,
                             const TOpenTypeFeatureSet& aFeatureSet,
                             const TAbstractFeatureSetLookup& aEditedLookup) {
    // For a substitution lookup the IsGPOS lookups go in, otherwise the IsGSUB ones. What the
    // caller put in the list before stays there.
    const bool editsSubstitution = aEditedLookup.IsGSUB();
    for (TAbstractFeatureSetLookup* lookup : *aFeatureSet.Lookups()) {
        const bool otherTable = editsSubstitution ? lookup->IsGPOS() : lookup->IsGSUB();
        if (lookup == &aEditedLookup || otherTable || lookup->GetLookupType() == 0) {
            aExcludeList.Add(lookup);
        }
    }
}

} // namespace qm
