// The subtable and rule managers' changes to the layout model, their action states and the lookups the
// rule's lookup selection offers, on the feature tree's small model.

#include "ui/designer/list_manager_rules.h"

#include "layout/model/context_lookup_base.h"
#include "layout/model/context_rules.h"
#include "layout/model/feature_set_lookup.h"
#include "layout/model/glyph_class_reference_list.h"
#include "layout/model/lookup_lists.h"
#include "layout/model/lookup_subtable.h"
#include "rtl/strings.h"
#include "ui/designer/featuresettree/feature_tree_fixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace qm {
namespace QM_UNITY_ID {
namespace {

using namespace feature_tree_test;

std::string Names(const TManagedNameList& aList) {
    std::string text;
    for (int32_t i = 0; i < aList.Count(); ++i) {
        text += (i == 0 ? "" : "|") + Utf16ToUtf8(aList.Name(i));
    }
    return text;
}

class ListManagerRules : public ::testing::Test {
protected:
    ListManagerRules() {
        fChain = fModel.AddLookup(15, u"chain");
        for (const char16_t* name : {u"A", u"B", u"C"}) {
            fChain->AddSubTable(name);
        }
        fSub = dynamic_cast<TAbstractContextBaseLookupSub*>(fChain->SubTables().Items(0));
    }

    TTreeSet fModel;
    TAbstractFeatureSetLookup* fChain;
    TAbstractContextBaseLookupSub* fSub;
};

TEST_F(ListManagerRules, AddProposesTheNextNumberAndNamesBlankSubtablesByPosition) {
    TSubTableNameList list(*fChain);
    EXPECT_EQ(list.ProposedName(), u"Subtable 4");
    EXPECT_EQ(list.AddCaption(), u"Enter subtable name");
    EXPECT_EQ(list.AddPrompt(), u"Subtable name");
    // An emptied name in the input box: the new subtable gets the proposed name after all.
    EXPECT_EQ(list.Add(u""), 3);
    EXPECT_EQ(Names(list), "A|B|C|Subtable 4");
    // Renames are stored as typed; blanks become the position's name.
    list.Rename(0, u"  x ");
    list.Rename(1, u"C");
    list.Rename(2, u" \t");
    EXPECT_EQ(Names(list), "  x |C|Subtable 3|Subtable 4");
    // The new subtable is of the lookup's own subtable class.
    EXPECT_NE(dynamic_cast<TAbstractContextBaseLookupSub*>(fChain->SubTables().Items(3)), nullptr);
}

TEST_F(ListManagerRules, RulesAreNamedLikeSubtables) {
    ASSERT_NE(fSub, nullptr);
    TRuleNameList list(*fSub);
    EXPECT_EQ(list.ProposedName(), u"Rule 1");
    EXPECT_EQ(list.AddCaption(), u"Enter rule name");
    EXPECT_EQ(list.AddPrompt(), u"Rule name");
    EXPECT_EQ(list.Add(u"first"), 0);
    EXPECT_EQ(list.Add(u"second"), 1);
    EXPECT_EQ(list.ProposedName(), u"Rule 3");
    list.Rename(1, u"   ");
    EXPECT_EQ(Names(list), "first|Rule 2");
    // A new rule is empty and belongs to the subtable's feature set.
    const TContextRule* rule = fSub->Rules().Items(1);
    EXPECT_EQ(rule->FeatureSet(), fModel.Set.get());
    EXPECT_EQ(rule->Input().Count(), 0);
}

TEST_F(ListManagerRules, DeleteTakesEverySelectedEntryAndMoveStopsAtTheEnds) {
    TSubTableNameList list(*fChain);
    list.Add(u"D");
    struct Case {
        int32_t Index;
        bool Up;
        int32_t Result;
        const char* Names;
    };
    const Case cases[] = {
        {3, false, 3, "A|B|C|D"}, {0, true, 0, "A|B|C|D"}, {0, false, 1, "B|A|C|D"},
        {3, true, 2, "B|A|D|C"},  {7, true, 7, "B|A|D|C"}, {-1, false, -1, "B|A|D|C"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Index);
        EXPECT_EQ(list.Move(c.Index, c.Up), c.Result);
        EXPECT_EQ(Names(list), c.Names);
    }
    // Positions in any order, repeated or outside the list: each entry named goes once.
    list.Delete({3, 0, 3, 9, -1});
    EXPECT_EQ(Names(list), "A|D");
    list.Delete({0, 1});
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.ProposedName(), u"Subtable 1");
}

TEST(ListManagerActionStates, RenameAndMovesNeedExactlyOneSelectedEntry) {
    struct Case {
        int32_t Focused, Count, Selected;
        TListManagerActionStates States;
    };
    const Case cases[] = {
        {-1, 0, 0, {false, false, false, false}}, {-1, 3, 0, {false, false, false, false}},
        {0, 3, 1, {true, true, false, true}},     {1, 3, 1, {true, true, true, true}},
        {2, 3, 1, {true, true, true, false}},     {1, 3, 2, {false, true, false, false}},
        {0, 1, 1, {true, true, false, false}},    {2, 3, 0, {false, true, false, false}},
        {3, 3, 1, {false, false, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.Focused << " " << c.Count << " " << c.Selected);
        EXPECT_EQ(ListManagerActionStates(c.Focused, c.Count, c.Selected), c.States);
    }
}

TEST_F(ListManagerRules, TheLookupSelectionNeverOffersContextPositioning) {
    TAbstractFeatureSetLookup* chainPos = fModel.AddLookup(5, u"chainpos");
    // A lookup of no known kind: the model's base class.
    TAbstractFeatureSetLookup* unknown = fModel.Set->AddLookup(
        [](TOpenTypeFeatureSet* aSet) { return std::make_unique<TAbstractFeatureSetLookup>(aSet); });
    unknown->SetName(u"unknown");
    ASSERT_EQ(unknown->GetLookupType(), 0);
    const auto names = [](const std::vector<TAbstractFeatureSetLookup*>& aLookups) {
        std::string text;
        for (const TAbstractFeatureSetLookup* lookup : aLookups) {
            text += (text.empty() ? "" : " ") + Utf16ToUtf8(lookup->Name());
        }
        return text;
    };
    TFeatureSetLookupReferenceList exclude(fModel.Set.get());
    EXPECT_EQ(names(SelectableRuleLookups(*fModel.Set, exclude)),
              "kern1 liga1 ss01a other kern2 chain unknown");
    // The callers of a substitution rule: no positioning, not itself, nothing of no known kind.
    AddRuleLookupExclusions(exclude, *fModel.Set, *fChain);
    EXPECT_EQ(names(SelectableRuleLookups(*fModel.Set, exclude)), "liga1 ss01a other");
    exclude.Clear();
    AddRuleLookupExclusions(exclude, *fModel.Set, *chainPos);
    EXPECT_EQ(names(SelectableRuleLookups(*fModel.Set, exclude)), "kern1 kern2");
    EXPECT_GE(exclude.IndexOf(unknown), 0);
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
