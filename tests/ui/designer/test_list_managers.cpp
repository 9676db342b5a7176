// The subtable and rule managers and the lookup selection driven on screen over the feature tree's small
// model: their action states, input boxes and list, and the data under edit re-selected after a manager
// freed the subtable or rule it showed.

#include "ui/designer/list_managers.h"

#include "layout/model/context_lookup_base.h"
#include "layout/model/context_rules.h"
#include "layout/model/feature_set_lookup.h"
#include "layout/model/lookup_lists.h"
#include "layout/model/lookup_subtable.h"
#include "rtl/strings.h"
#include "ui/designer/activedata/active_data.h"
#include "ui/designer/activedata/active_gsub_data.h"
#include "ui/designer/featuresettree/feature_tree_fixture.h"
#include "ui/designer/list_manager_rules.h"
#include "ui/shell/qt_test_application.h"

#include <QtCore/QTimer>
#include <QtGui/QAction>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QInputDialog>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace qm {
namespace QM_UNITY_ID {
namespace {

using namespace feature_tree_test;

// Must be called before the call that opens the dialog: the zero timer fires only once an event
// loop runs, which is the loop of the modal dialog itself. aAction then works on the open form,
// and the blocked call returns when aAction closes it.
template <class TForm> void WhenShown(const std::function<void(TForm&)>& aAction) {
    // aAction is captured by copy, since the caller's temporary function object is gone when the
    // timer fires.
    QTimer::singleShot(0, [aAction] {
        // The form is found as the topmost modal widget, so a dialog of another class fails the
        // cast and aAction does not run on it.
        auto* form = dynamic_cast<TForm*>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        // Shortcuts reach the active window only.
        form->activateWindow();
        // Activation arrives as an event from the window system, so it has to be waited for before
        // keys are sent.
        ASSERT_TRUE(QTest::qWaitForWindowActive(form));
        aAction(*form);
    });
}

// Answers the next input box: records its caption, prompt and proposal, then types aText (OK) or
// cancels (no text).
struct TInputAnswer {
    QString Caption, Prompt, Proposal;
};
// Used from inside a manager's own callback: the input box opens over the manager and becomes the
// active modal widget. aSeen is held by reference and must outlive the box; aText is copied.
void AnswerInput(TInputAnswer& aSeen, const std::optional<QString>& aText) {
    WhenShown<QInputDialog>([&aSeen, aText](QInputDialog& aBox) {
        EXPECT_EQ(aBox.objectName(), QStringLiteral("InputQuery"));
        // Read before setTextValue, so that Proposal is the text the box opened with and not the
        // answer.
        aSeen = {aBox.windowTitle(), aBox.labelText(), aBox.textValue()};
        // Tests whether there is an answer, not whether it has text: QString() confirms an empty
        // name, std::nullopt cancels.
        if (aText) {
            aBox.setTextValue(*aText);
            aBox.accept();
        } else {
            aBox.reject();
        }
    });
}

void Select(QListWidget* aList, std::initializer_list<int> aRows) {
    aList->clearSelection();
    for (const int row : aRows) {
        // The Select flag adds the row to the selection instead of replacing it. The last row
        // given ends up current: {1, 0} selects both rows and leaves row 0 current.
        aList->setCurrentRow(row, QItemSelectionModel::Select);
    }
}

// The entries' texts joined by "|", without the subtables' item counts " (0)".
std::string ListText(const QListWidget* aList) {
    std::string text;
    for (int row = 0; row < aList->count(); ++row) {
        QString entry = aList->item(row)->text();
        // " (0)" is four characters, so "B (0)" becomes "B". Any other count stays in the text and
        // would show up in a comparison; rule names without the suffix pass unchanged.
        if (entry.endsWith(QStringLiteral(" (0)"))) {
            entry.chop(4);
        }
        text += (row == 0 ? "" : "|") + entry.toStdString();
    }
    return text;
}

// One chain lookup with the subtables A, B and C, of which B alone gets rules: r1, r2 and r3. Each
// test starts from a new copy of this model.
class ListManagers : public ::testing::Test {
protected:
    ListManagers() {
        // Comes first because widgets need an existing QApplication.
        testing::TestApplication();
        fChain = fModel.AddLookup(15, u"chain");
        for (const char16_t* name : {u"A", u"B", u"C"}) {
            fChain->AddSubTable(name);
        }
        fSub = dynamic_cast<TAbstractContextBaseLookupSub*>(fChain->SubTables().Items(1));
        for (const char16_t* name : {u"r1", u"r2", u"r3"}) {
            auto rule = std::make_unique<TContextRule>(fModel.Set.get());
            rule->SetName(name);
            // The list takes over the rule with the move; afterwards it is reached only through
            // Rules().
            fSub->Rules().Add(std::move(rule));
        }
    }
    // Goes by the current position, so a test that moves or deletes subtables must fetch its
    // pointer beforehand.
    TAbstractFeatureSetLookupSub* SubTable(int32_t aIndex) const { return fChain->SubTables().Items(aIndex); }

    TTreeSet fModel;
    // fChain and fSub only point into fModel, and go stale when a test deletes what they point to.
    TAbstractFeatureSetLookup* fChain;
    TAbstractContextBaseLookupSub* fSub;
};

// The move turns A, B, C into B, C, A. Deleting rows 0 and 1 frees B, which was under edit, and C,
// so A is the only subtable left to edit.
TEST_F(ListManagers, TwoSelectedSubtablesKeepOnlyDeleteWhichFreesBothAndTheFirstIsEditedAgain) {
    TActiveChainedContextData data(nullptr);
    data.SetSubTable(fChain, SubTable(1));
    data.SetSelectedRuleIndex(2);
    // This is A, fetched before the move; afterwards SubTable(0) would be B.
    TAbstractFeatureSetLookupSub* first = SubTable(0);
    // Starts as true so that the check after the manager closes also fails if the callback never
    // ran.
    bool shownWhileOpen = true;
    WhenShown<TSubLookupMgr>([&](TSubLookupMgr& aForm) {
        // Nothing under edit while the manager may free it.
        shownWhileOpen = data.Valid() || data.LookupSub() != nullptr || data.SelectedRule() != nullptr;
        EXPECT_EQ(aForm.windowTitle(), QStringLiteral("Subtable Manager"));
        EXPECT_EQ(ListText(aForm.lbLookups), "B|C|A");
        // Shown by display name, which counts the items.
        EXPECT_EQ(aForm.lbLookups->item(0)->text(), QStringLiteral("B (0)"));
        EXPECT_TRUE(aForm.acNewLookup->isEnabled());
        Select(aForm.lbLookups, {0, 1});
        EXPECT_FALSE(aForm.acRename->isEnabled());
        EXPECT_FALSE(aForm.acMoveUp->isEnabled());
        EXPECT_FALSE(aForm.acMovedown->isEnabled());
        EXPECT_TRUE(aForm.acDelete->isEnabled());
        aForm.findChild<QPushButton*>(QStringLiteral("btnDelete"))->click();
        EXPECT_EQ(ListText(aForm.lbLookups), "A");
        aForm.btnClose->click();
    });
    // Moved first, so that the order in the list is the lookup's and B stays under edit until deleted.
    fChain->SubTables().Move(0, 2);
    // Blocks until the queued callback has closed the manager, so the lines below see the data
    // after it was selected again.
    EXPECT_EQ(ExecuteSubTableManager(nullptr, data), mrOk);
    EXPECT_FALSE(shownWhileOpen);
    ASSERT_EQ(fChain->SubTables().Count(), 1);
    EXPECT_EQ(data.Lookup(), fChain);
    EXPECT_EQ(data.LookupSub(), first);
    // Index 2 belonged to B's rules; A has none, so no rule is selected.
    EXPECT_EQ(data.SelectedRuleIndex(), -1);
    EXPECT_TRUE(data.RequiredUpdatesUI().Contains(TCommonDataChange::cdcRebuildSubTableList));
}

TEST_F(ListManagers, AddRenameAndMoveThroughTheInputBoxKeepTheSubtableUnderEdit) {
    TActiveData data(nullptr);
    data.SetSubTable(fChain, SubTable(2));
    // Kept as a pointer because both the name and the position of C change below.
    TAbstractFeatureSetLookupSub* edited = SubTable(2);
    TInputAnswer seen;
    WhenShown<TSubLookupMgr>([&](TSubLookupMgr& aForm) {
        // Cancel adds nothing.
        AnswerInput(seen, std::nullopt);
        // Returns only after the input box has closed, which is why its answer is queued first and
        // its texts can be checked right after.
        aForm.acNewLookup->trigger();
        EXPECT_EQ(seen.Caption, QStringLiteral("Enter subtable name"));
        EXPECT_EQ(seen.Prompt, QStringLiteral("Subtable name"));
        EXPECT_EQ(seen.Proposal, QStringLiteral("Subtable 4"));
        EXPECT_EQ(ListText(aForm.lbLookups), "A|B|C");
        // An emptied name: the proposal's name after all; the new entry is selected.
        AnswerInput(seen, QString());
        aForm.acNewLookup->trigger();
        EXPECT_EQ(ListText(aForm.lbLookups), "A|B|C|Subtable 4");
        EXPECT_EQ(aForm.SelectedRows(), std::vector<int32_t>{3});
        EXPECT_FALSE(aForm.acMovedown->isEnabled());
        // The new entry is last, so the action is disabled, and triggering a disabled QAction does
        // nothing.
        aForm.acMovedown->trigger();
        EXPECT_EQ(ListText(aForm.lbLookups), "A|B|C|Subtable 4");
        // Rename proposes the name, stores blanks as the position's name.
        Select(aForm.lbLookups, {2});
        // The input boxes took the activation; shortcuts reach the active window only.
        aForm.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&aForm));
        AnswerInput(seen, QStringLiteral("  "));
        QTest::keyClick(aForm.lbLookups, Qt::Key_F2);
        EXPECT_EQ(seen.Caption, QStringLiteral("Enter new name"));
        EXPECT_EQ(seen.Prompt, QStringLiteral("New name"));
        EXPECT_EQ(seen.Proposal, QStringLiteral("C"));
        // The name counts positions from one: the blank entry at row 2 becomes "Subtable 3".
        EXPECT_EQ(ListText(aForm.lbLookups), "A|B|Subtable 3|Subtable 4");
        aForm.acMoveUp->trigger();
        EXPECT_EQ(ListText(aForm.lbLookups), "A|Subtable 3|B|Subtable 4");
        EXPECT_EQ(aForm.SelectedRows(), std::vector<int32_t>{1});
        aForm.reject();
    });
    EXPECT_EQ(ExecuteSubTableManager(nullptr, data), mrCancel);
    // Every change is in the model, also when the manager is closed otherwise.
    EXPECT_EQ(fChain->SubTables().Count(), 4);
    // C is now called "Subtable 3" and stands at position 1, yet it is the same object that is
    // under edit.
    EXPECT_EQ(data.LookupSub(), edited);
    EXPECT_EQ(fChain->SubTables().IndexOf(edited), 1);
}

// Adding r4, deleting r1 and moving r2 down gives r3, r2, r4. The delete takes r2 from index 1 to
// 0 and the move takes it back to 1, so the pointer is compared as well as the index.
TEST_F(ListManagers, TheRuleUnderEditFollowsItsMoveAndAFreedOneGivesWayToTheFirst) {
    TActiveChainedContextData data(nullptr);
    data.SetSubTable(fChain, fSub);
    data.SetSelectedRuleIndex(1);
    TContextRule* second = fSub->Rules().Items(1);
    TInputAnswer seen;
    WhenShown<TRuleMgr>([&](TRuleMgr& aForm) {
        EXPECT_EQ(aForm.windowTitle(), QStringLiteral("Rule Manager"));
        EXPECT_EQ(data.SelectedRule(), nullptr);
        EXPECT_EQ(ListText(aForm.lbRules), "r1|r2|r3");
        AnswerInput(seen, QStringLiteral("r4"));
        aForm.acNewLookup->trigger();
        EXPECT_EQ(seen.Caption, QStringLiteral("Enter rule name"));
        EXPECT_EQ(seen.Prompt, QStringLiteral("Rule name"));
        EXPECT_EQ(seen.Proposal, QStringLiteral("Rule 4"));
        Select(aForm.lbRules, {0});
        aForm.acDelete->trigger();
        // Selected anew because the rows shifted with the delete: row 0 is now r2.
        Select(aForm.lbRules, {0});
        aForm.acMovedown->trigger();
        EXPECT_EQ(ListText(aForm.lbRules), "r3|r2|r4");
        aForm.btnClose->click();
    });
    EXPECT_EQ(ExecuteRuleManager(nullptr, data), mrOk);
    EXPECT_EQ(data.LookupSub(), fSub);
    EXPECT_EQ(data.SelectedRuleIndex(), 1);
    EXPECT_EQ(data.SelectedRule(), second);

    WhenShown<TRuleMgr>([&](TRuleMgr& aForm) {
        // Ctrl+A selects every rule; Delete frees them all.
        QTest::keyClick(aForm.lbRules, Qt::Key_A, Qt::ControlModifier);
        EXPECT_EQ(aForm.SelectedRows().size(), 3u);
        aForm.acDelete->trigger();
        EXPECT_EQ(aForm.lbRules->count(), 0);
        aForm.btnClose->click();
    });
    EXPECT_EQ(ExecuteRuleManager(nullptr, data), mrOk);
    EXPECT_EQ(fSub->Rules().Count(), 0);
    // With all three rules freed there is no first one to fall back on, so the index is -1.
    EXPECT_EQ(data.SelectedRuleIndex(), -1);
    EXPECT_EQ(data.SelectedRule(), nullptr);
}

// No callback is queued here, so both calls have to return by themselves: the first without any
// lookup, the second with a lookup but no subtable.
TEST_F(ListManagers, WithoutALookupOrContextSubtableNoManagerOpens) {
    TActiveChainedContextData data(nullptr);
    EXPECT_EQ(ExecuteSubTableManager(nullptr, data), mrCancel);
    data.SetSubTable(fModel.Kern1, nullptr);
    EXPECT_EQ(ExecuteRuleManager(nullptr, data), mrCancel);
    EXPECT_EQ(data.Lookup(), fModel.Kern1);
}

TEST_F(ListManagers, TheLookupSelectionTakesTheSelectedLookupsInListOrder) {
    fModel.AddLookup(5, u"chainpos");
    TSelectLookupTableForm form(nullptr, fModel.Set.get());
    AddRuleLookupExclusions(*form.fExcludeList, *fModel.Set, *fChain);
    // Added on top of the rule's own exclusions and before Initialize, so "other" is missing from
    // the list checked below.
    form.fExcludeList->Add(fModel.Other);
    form.Initialize();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Select lookup table"));
    EXPECT_EQ(ListText(form.lbLookupTables), "liga1|ss01a");
    // Selected in reverse, to show that the result follows the rows and not the order of
    // selection.
    Select(form.lbLookupTables, {1, 0});
    EXPECT_EQ(form.SelectedLookups(), (std::vector<TAbstractFeatureSetLookup*>{fModel.Liga1, fModel.Ss01a}));
    WhenShown<TSelectLookupTableForm>([](TSelectLookupTableForm& aForm) {
        QListWidget* list = aForm.lbLookupTables;
        const QRect rect = list->visualItemRect(list->item(0));
        // An item view takes its mouse events on the viewport, and visualItemRect gives
        // coordinates in that same widget.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, rect.center());
        // If the double click did not close the form, exec would never return; done(mrAbort) ends
        // it, so the test fails instead of hanging.
        if (aForm.isVisible()) {
            ADD_FAILURE() << "still open after a double click at " << rect.center().x() << ","
                          << rect.center().y();
            aForm.done(mrAbort);
        }
    });
    EXPECT_EQ(form.exec(), mrOk);
}

TEST_F(ListManagers, TheRulesLookupSelectionAddsTheChosenLookupsToTheSelectedRule) {
    TActiveChainedContextData data(nullptr);
    data.SetSubTable(fChain, fSub);
    // Index 1 is r2, the rule that is to receive the chosen lookups.
    data.SetSelectedRuleIndex(1);
    WhenShown<TSelectLookupTableForm>([](TSelectLookupTableForm& aForm) {
        // Substitution lookups only, the chain itself not among them.
        EXPECT_EQ(ListText(aForm.lbLookupTables), "liga1|ss01a|other");
        // Picks "other" before "liga1"; the calls are still expected in list order, liga1 first.
        Select(aForm.lbLookupTables, {2, 0});
        aForm.btnOK->click();
    });
    EXPECT_EQ(ExecuteSelectLookupTable(nullptr, data), mrOk);
    // A reference to the rule's own list, so the last check also sees whatever the second,
    // cancelled selection did to it.
    const TContextSubstTableList& calls = fSub->Rules().Items(1)->SubstTables();
    ASSERT_EQ(calls.Count(), 2);
    EXPECT_EQ(calls.Items(0)->Table(), fModel.Liga1);
    EXPECT_EQ(calls.Items(1)->Table(), fModel.Other);
    EXPECT_EQ(fSub->Rules().Items(0)->SubstTables().Count(), 0);

    WhenShown<TSelectLookupTableForm>([](TSelectLookupTableForm& aForm) {
        // ss01a is selected when Cancel is clicked, so an unchanged count shows that the selection
        // was dropped.
        Select(aForm.lbLookupTables, {1});
        aForm.btnCancel->click();
    });
    EXPECT_EQ(ExecuteSelectLookupTable(nullptr, data), mrCancel);
    EXPECT_EQ(calls.Count(), 2);
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
