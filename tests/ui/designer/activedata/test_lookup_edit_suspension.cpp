// The data under edit set aside while a modal tool may free subtables and rules: nothing under edit
// meanwhile, and afterwards only subtables and rules that still belong to the lookup.

#include "ui/designer/activedata/lookup_edit_suspension.h"

#include "layout/model/context_lookup_base.h"
#include "layout/model/context_rules.h"
#include "layout/model/feature_set_lookup.h"
#include "layout/model/lookup_subtable.h"
#include "ui/designer/activedata/active_gsub_data.h"
#include "ui/designer/featuresettree/feature_tree_fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace qm {
namespace QM_UNITY_ID {
namespace {

using namespace feature_tree_test;

// A chaining lookup of three subtables with three empty rules each.
struct TChainModel {
    // The static_cast is unchecked and relies on the lookup type given here producing context
    // subtables.
    TChainModel() {
        fChain = fModel.AddLookup(15, u"chain");
        for (int32_t i = 0; i < 3; ++i) {
            auto* sub = static_cast<TAbstractContextBaseLookupSub*>(fChain->AddSubTable());
            for (int32_t r = 0; r < 3; ++r) {
                sub->Rules().Add(std::make_unique<TContextRule>(fModel.Set.get()));
            }
        }
    }
    // Takes the current position, not a lasting identity: once subtable 1 is deleted, Sub(1) is
    // the former subtable 2.
    TAbstractContextBaseLookupSub* Sub(int32_t aIndex) const {
        return static_cast<TAbstractContextBaseLookupSub*>(fChain->SubTables().Items(aIndex));
    }

    TTreeSet fModel;
    // Points at the lookup created inside fModel and is not deleted here.
    TAbstractFeatureSetLookup* fChain;
};

// An edited subtable or rule that survives is expected back at its new position. If it was freed,
// the first one left takes its place, and if none is left the index is -1.
TEST(LookupEditSuspension, OnlyLiveSubtablesAndRulesAreEditedAgain) {
    struct Case {
        const char* Name;
        std::function<void(TChainModel&)> Change;
        // With -1 expectedSub stays null.
        int32_t Sub;  // position of the subtable expected under edit
        int32_t Rule; // rule index expected
    };
    // Under edit at the start: subtable 1, its rule 2.
    const Case cases[] = {
        {"nothing", [](TChainModel&) {}, 1, 2},
        {"subtable freed", [](TChainModel& t) { t.fChain->SubTables().Delete(1); }, 0, 0},
        {"subtable moved", [](TChainModel& t) { t.fChain->SubTables().Move(1, 2); }, 2, 2},
        {"rule moved", [](TChainModel& t) { t.Sub(1)->Rules().Move(2, 0); }, 1, 0},
        {"rule freed", [](TChainModel& t) { t.Sub(1)->Rules().Delete(2); }, 1, 0},
        {"every rule freed", [](TChainModel& t) { t.Sub(1)->Rules().Clear(); }, 1, -1},
        {"every subtable freed", [](TChainModel& t) { t.fChain->SubTables().Clear(); }, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // A new model for each case, because Change frees or reorders its parts.
        TChainModel fresh;
        TActiveChainedContextData data(nullptr);
        data.SetSubTable(fresh.fChain, fresh.Sub(1));
        data.SetSelectedRuleIndex(2);
        // Kept only to compare addresses later; after Change it may point to a freed rule and must
        // not be dereferenced.
        TContextRule* rule = fresh.Sub(1)->Rules().Items(2);
        data.Selection().Add(rule);
        TAbstractFeatureSetLookupSub* expectedSub = nullptr;
        {
            // The inner block sets the order: the constructor sets the data aside, Change runs
            // while nothing is under edit, and the destructor at the closing brace restores what
            // still exists.
            const TLookupEditSuspension suspension(data);
            EXPECT_FALSE(data.Valid());
            EXPECT_EQ(data.LookupSub(), nullptr);
            EXPECT_EQ(data.SelectedRule(), nullptr);
            EXPECT_EQ(data.Selection().Count(), 0);
            c.Change(fresh);
            if (c.Sub >= 0) {
                // Read after Change, since the position refers to the altered list: after Move(1,
                // 2) the edited subtable is Items(2).
                expectedSub = fresh.fChain->SubTables().Items(c.Sub);
            }
        }
        EXPECT_EQ(data.Lookup(), fresh.fChain);
        EXPECT_EQ(data.LookupSub(), expectedSub);
        EXPECT_EQ(data.SelectedRuleIndex(), c.Rule);
        // The selection is not restored, even where the selected rule survived.
        EXPECT_EQ(data.Selection().Count(), 0);
        // Holds for "nothing" and "rule moved", where the same rule object must come back. In
        // "rule freed" index 0 is a different rule.
        if (c.Sub == 1 && c.Rule >= 0 && std::string(c.Name) != "rule freed") {
            EXPECT_EQ(data.SelectedRule(), rule);
        }
    }
}

// SetSubTable is never called, so suspending and restoring must both cope with having no lookup.
TEST(LookupEditSuspension, WithoutALookupNothingIsSelected) {
    TActiveChainedContextData data(nullptr);
    { const TLookupEditSuspension suspension(data); }
    EXPECT_FALSE(data.Valid());
    EXPECT_EQ(data.LookupSub(), nullptr);
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
