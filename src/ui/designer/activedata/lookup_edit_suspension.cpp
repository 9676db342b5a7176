/*
 * Remembers the lookup, subtable and rule as plain pointers, empties the active data, and on
 * destruction finds them again by pointer identity, so reordering in between does no harm.
 */
#include "ui/designer/activedata/lookup_edit_suspension.h"

#include "layout/model/context_lookup_base.h"
#include "layout/model/context_rules.h"
#include "layout/model/feature_set_lookup.h"
#include "layout/model/lookup_subtable.h"
#include "ui/designer/activedata/active_data.h"
#include "ui/designer/activedata/active_gsub_data.h"

namespace qm {

TLookupEditSuspension::TLookupEditSuspension(TActiveData& aData)
    : fData(aData), fLookup(aData.Lookup()), fLookupSub(aData.LookupSub()) {
    // Read before the reset below, while the data still has its subtable; for data that is not
    // chained context, fRule stays null.
    if (auto* chained = dynamic_cast<TActiveChainedContextData*>(&aData)) {
        fRule = chained->SelectedRule();
    }
    fData.Selection().Clear();
    fData.SetSubTable(nullptr, nullptr);
}

TLookupEditSuspension::~TLookupEditSuspension() {
    Reselect();
}

void TLookupEditSuspension::Reselect() {
    fData.Selection().Clear();
    if (fLookup == nullptr) {
        fData.Invalidate();
        return;
    }
    // Unlike the subtable and rule, the lookup is dereferenced here, so it must outlive this
    // object, as must the active data.
    const TFeatureSetLookupSubList& subTables = fLookup->SubTables();
    const int32_t subIndex = subTables.IndexOf(fLookupSub);
    if (subIndex < 0) {
        // The subtable under edit is gone: the lookup's first one, as a fresh selection gives.
        fData.SetLookup(fLookup);
        return;
    }
    fData.SetSubTable(fLookup, subTables.Items(subIndex));
    auto* chained = dynamic_cast<TActiveChainedContextData*>(&fData);
    TAbstractContextBaseLookupSub* sub = chained != nullptr ? chained->SubTable() : nullptr;
    if (sub != nullptr && fRule != nullptr) {
        // The index is looked up afresh: a rule moved from position 3 to 1 is selected at 1, and
        // one no longer listed gives a negative index, leaving the selection as SetSubTable left
        // it.
        const int32_t ruleIndex = sub->Rules().IndexOf(fRule);
        if (ruleIndex >= 0) {
            chained->SetSelectedRuleIndex(ruleIndex);
        }
    }
}

} // namespace qm
