// The designer's features frame, offscreen: its actions' states for the tree's selections, the tool bar
// and context menu in order, the hidden trim and rebuild commands, the shortcuts, the selection a
// rebuild leaves, the steps the frame runs itself, and the selection's colour on the focused row.

#include "ui/designer/features_frame.h"

#include "layout/model/feature_set_lookup.h"
#include "layout/model/feature_variations.h"
#include "platform/shell_services.h"
#include "rtl/streams.h"
#include "ui/designer/change_tag_form.h"
#include "ui/designer/featuresettree/feature_tree_fixture.h"
#include "ui/designer/featuresettree/feature_tree_widget.h"
#include "ui/designer/item_add_form.h"
#include "ui/designer/rename_form.h"
#include "ui/shell/qt_test_application.h"

#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace qm {
namespace QM_UNITY_ID {
namespace {

using namespace feature_tree_test;

// The captions of the visible entries, "-" for a separator.
std::vector<std::string> VisibleEntries(const QList<QAction*>& aActions) {
    // Captions keep their "&" mnemonic markers, and a visible action without text yields an empty
    // string, like the last entry expected of the tool bar.
    std::vector<std::string> entries;
    for (const QAction* action : aActions) {
        // A separator is recorded before visibility is looked at, so it appears even when the
        // entries around it are hidden, and two can stand side by side in a result.
        if (action->isSeparator()) {
            entries.emplace_back("-");
        } else if (action->isVisible()) {
            entries.push_back(action->text().toStdString());
        }
    }
    return entries;
}

// googletest builds a new fixture for each test, so each one starts from its own model and a newly
// built frame, and changes made to the model in one test do not reach the next.
class FeaturesFrame : public ::testing::Test {
protected:
    FeaturesFrame() {
        // The application object has to exist before the first widget is constructed, so this
        // comes ahead of the frame.
        testing::TestApplication();
        fFrame.reset(CreateZtFrame<TFeaturesFrame>(nullptr));
        fFrame->resize(320, 420);
        fFrame->show();
        // Added before the rebuild, so the tree is filled from a set in which this lookup already
        // has a subtable. The enabled "code" action and the Ctrl+F8 test depend on it.
        fModel.Kern1->AddSubTable();
        fFrame->Rebuild(fModel.Set.get(), true, false);
    }
    // The hooks installed by the tests capture this fixture or a test's locals. Clearing the hook
    // here, before the members are destroyed, keeps a later message from calling into objects that
    // are gone.
    ~FeaturesFrame() override { SetShowMessageDialogHook({}); }
    TVirtualKerningFeatureTree& Tree() { return fFrame->Tree(); }
    // The node is looked up by key on each call, so callers hold no node pointers across a
    // rebuild. The assertion returns from this helper only: if the key is not found, the calling
    // test goes on with its previous selection.
    void Select(const TNodeKey& aKey) {
        TFeatureTreeNode* node = FindNode(Tree(), aKey);
        ASSERT_NE(node, nullptr);
        Click(Tree(), node);
        fFrame->TreeWidget()->ShowFocusedNode(true, false);
        // Updated explicitly, so that the states read straight after a selection belong to it,
        // without the event loop having to run first.
        fFrame->FeaturesUpdateActions();
    }
    // The frame's guarded actions that are enabled.
    std::string EnabledActions() {
        // The order here fixes the order of the words in the result, and the expected strings must
        // follow it: with only delete and changing the tag enabled the result is "delete tag". New
        // item and auto naming are left out because the state test checks them separately.
        const std::vector<std::pair<const char*, QAction*>> actions = {
            {"delete", fFrame->acDelete},
            {"rename", fFrame->acRename},
            {"up", fFrame->acMoveUp},
            {"down", fFrame->acMoveDown},
            {"tag", fFrame->acChangeTag},
            {"rebuild", fFrame->acRebuild},
            {"autokern", fFrame->acAutoKern},
            {"autoclass", fFrame->acAutoClass},
            {"break", fFrame->acBreakClasses},
            {"clear", fFrame->acClearLookup},
            {"duplicate", fFrame->acDuplicateLookup},
            {"code", fFrame->acCodeEditor},
        };
        std::string result;
        for (const auto& [name, action] : actions) {
            if (action->isEnabled()) {
                result += (result.empty() ? "" : " ") + std::string(name);
            }
        }
        return result;
    }

    // Runs aDialog's steps once the modal dialog of type T is up.
    template <class T> void WhenModal(std::function<void(T&)> aSteps) {
        // Call this before the action that opens the dialog. That action blocks in the dialog's
        // own event loop, which is where the zero timer fires; queued afterwards, the steps would
        // come too late to close it. The steps are moved into the timer's lambda because this
        // method returns before they run, and they have to end the dialog for the blocked call to
        // return.
        QTimer::singleShot(0, [this, steps = std::move(aSteps)] {
            // The cast gives null both when no modal widget is up and when it is of another type.
            // The steps are then skipped and fDialogSeen becomes false, which the tests check
            // after the action returns.
            auto* dialog = dynamic_cast<T*>(QApplication::activeModalWidget());
            fDialogSeen = dialog != nullptr;
            if (dialog != nullptr) {
                steps(*dialog);
            }
        });
    }
    // Serialises the whole set, so that comparing two results detects a change in whatever the
    // project stream stores, not just in the fields a test thinks of.
    std::vector<uint8_t> Bytes() {
        TMemoryStream stream;
        fModel.Set->SaveToProjectStreamEx(stream);
        return stream.ToBytes();
    }
    void CatchMessages() {
        // Answers OK at once, so that a message is recorded instead of waiting for a user. The
        // text arrives as a view and is copied into a string to outlive the call.
        SetShowMessageDialogHook([this](std::u16string_view aText, TMsgDlgType, TMsgDlgButtons, int32_t) {
            fMessages.emplace_back(aText);
            return mrOk;
        });
    }

    // Declared before the frame, hence destroyed after it: the frame is given a raw pointer to
    // this model's set.
    TTreeSet fModel;
    std::unique_ptr<TFeaturesFrame> fFrame;
    bool fDialogSeen = false;
    std::vector<std::u16string> fMessages;
};

TEST_F(FeaturesFrame, ActionStatesFollowTheSelection) {
    struct TCase {
        const char* Name;
        TNodeKey Key;
        const char* Enabled;
    };
    // The move commands follow a node's neighbours: Kern1 comes first under its feature and gets
    // only "down", Kern2 only "up", while Liga1 in the lookups view has neighbours on both sides
    // and gets both.
    const std::vector<TCase> cases = {
        {"Scripts view", ScriptsKey(), ""},
        {"script", ScriptsKey(fModel.Latn), "delete tag"},
        {"language", ScriptsKey(fModel.Latn, fModel.Deu), "delete tag"},
        {"feature", ScriptsKey(fModel.Latn, fModel.LatnDefault, fModel.Liga), "delete rename tag"},
        // kern1 has a subtable and a next sibling under its feature.
        {"first pair lookup of kern", ScriptsKey(fModel.Dflt, fModel.DfltDefault, fModel.Kern, fModel.Kern1),
         "delete rename down autokern autoclass break clear duplicate code"},
        {"second pair lookup of kern", ScriptsKey(fModel.Dflt, fModel.DfltDefault, fModel.Kern, fModel.Kern2),
         "delete rename up autokern autoclass break clear duplicate"},
        {"ligature lookup", LookupsKey(fModel.Liga1), "delete rename up down break clear duplicate"},
        {"ornm feature", FeaturesKey(fModel.Ornm), "delete rename tag rebuild"},
        {"variation", VariationsKey(fModel.Variation1), "delete down"},
        {"Variations view", VariationsKey(), ""},
    };
    // The cases share one frame and run in sequence, so a state left over from the previous
    // selection shows up as a mismatch in the next.
    for (const TCase& c : cases) {
        Select(c.Key);
        EXPECT_EQ(EnabledActions(), c.Enabled) << c.Name;
        // Duplicating goes with clearing; a new item is always offered on the tool bar.
        EXPECT_EQ(fFrame->acDuplicateLookup->isEnabled(), fFrame->acClearLookup->isEnabled()) << c.Name;
        EXPECT_TRUE(fFrame->acNewItem->isEnabled()) << c.Name;
        EXPECT_TRUE(fFrame->acAutoNaming->isEnabled()) << c.Name;
    }
}

TEST_F(FeaturesFrame, ARebuildWithoutASelectionSelectsTheFirstVisibleNode) {
    // Selection and focus are both cleared because the constructor has already rebuilt once, and a
    // rebuild keeps an existing selection, as the second half of this test shows.
    Tree().Nodes().ClearSelection();
    Tree().Nodes().SetFocusedNode(nullptr);
    fFrame->Rebuild(fModel.Set.get(), true, false);
    ASSERT_EQ(Tree().Nodes().SelectedCount(), 1);
    EXPECT_EQ(Tree().Nodes().FirstSelected(), Tree().Nodes().GetFirst());
    // The tree's nodes and the Qt widget each hold a selection; this checks that the widget's own
    // selection model agrees with the nodes.
    const QModelIndex first = fFrame->TreeWidget()->Model().index(0, 0);
    EXPECT_TRUE(fFrame->TreeWidget()->selectionModel()->isSelected(first));
    // A selection the rebuild keeps stays as it is.
    Select(LookupsKey(fModel.Liga1));
    fFrame->Rebuild(fModel.Set.get(), true, false);
    EXPECT_EQ(KeyOf(Tree(), Tree().Nodes().FirstSelected()), LookupsKey(fModel.Liga1));
}

TEST_F(FeaturesFrame, ToolBarInOrder) {
    // The doubled "-" is expected: separators are listed whatever lies between them.
    EXPECT_EQ(VisibleEntries(fFrame->tbFeatures->actions()),
              (std::vector<std::string>{"Generates and Update", "Proofing", "Explorer", "-", "&New Item",
                                        "&Delete", "-", "-", "Move &Up", "&Move Down", "-", ""}));
    EXPECT_EQ(fFrame->tbAdvanced->text(), QStringLiteral("Advanced"));
    EXPECT_EQ(VisibleEntries(fFrame->pmAdvanced->actions()),
              (std::vector<std::string>{"Auto Naming (features and lookups)", "Generate Kerning", "-",
                                        "Generate Classes (all lookups)", "Break Classes (all lookups)",
                                        "Cleanup"}));
}

TEST_F(FeaturesFrame, ContextMenuInOrderWithTrimAndRebuildHidden) {
    // A pair lookup: rename, automatic kerning (and, in the original design, trimming) are offered.
    Select(ScriptsKey(fModel.Dflt, fModel.DfltDefault, fModel.Kern, fModel.Kern1));
    // Called directly, so the entries can be read without opening the menu, which would wait for
    // input.
    fFrame->PreparePopup();
    EXPECT_EQ(
        VisibleEntries(fFrame->pmFeatures->actions()),
        (std::vector<std::string>{"&New Item", "-", "&Open in Code Editor...", "-", "&Duplicate", "&Delete",
                                  "&Clear", "&Rename", "-", "Auto Kern", "&Autoclass", "&Break Classes", "-",
                                  "&Expand", "Co&llapse", "-", "Move &Up", "Move Do&wn"}));
    // No new item on a lookup node from the menu; the tool bar still offers it.
    EXPECT_FALSE(fFrame->miNewItem->isEnabled());
    EXPECT_TRUE(fFrame->acNewItem->isEnabled());
    EXPECT_FALSE(fFrame->miTrim->isVisible());

    // The ornm feature may be rebuilt by the guards, yet the command stays hidden; its tag may change.
    Select(FeaturesKey(fModel.Ornm));
    // The entries depend on the selected node, so the menu has to be prepared again after each new
    // selection.
    fFrame->PreparePopup();
    EXPECT_TRUE(fFrame->acRebuild->isEnabled());
    // Enabled and visible are independent here: this same feature lists "rebuild" among its
    // enabled actions in the state test, yet its menu entry must not show.
    EXPECT_FALSE(fFrame->miRebuild->isVisible());
    const std::vector<std::string> entries = VisibleEntries(fFrame->pmFeatures->actions());
    EXPECT_EQ(std::count(entries.begin(), entries.end(), "Change &Tag"), 1);
    EXPECT_EQ(std::count(entries.begin(), entries.end(), "Auto Kern"), 0);
    EXPECT_EQ(std::count(entries.begin(), entries.end(), "Reb&uild"), 0);
    EXPECT_TRUE(fFrame->miNewItem->isEnabled());
}

TEST_F(FeaturesFrame, CtrlF8OpensTheLookupInTheCodeEditor) {
    std::vector<TAbstractFeatureSetLookup*> opened;
    Tree().OnDoOpenInCodeEditor = [&](TAbstractFeatureSetLookup* aLookup) { opened.push_back(aLookup); };
    Select(LookupsKey(fModel.Kern1));
    // Qt matches a window shortcut only while its window is active, so the key is sent after
    // activation has been confirmed and the tree has the focus.
    fFrame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(fFrame.get()));
    fFrame->TreeWidget()->setFocus();
    QTest::keyClick(fFrame->TreeWidget(), Qt::Key_F8, Qt::ControlModifier);
    EXPECT_EQ(opened, std::vector<TAbstractFeatureSetLookup*>{fModel.Kern1});
    // A lookup without subtables cannot be opened.
    Select(LookupsKey(fModel.Liga1));
    QTest::keyClick(fFrame->TreeWidget(), Qt::Key_F8, Qt::ControlModifier);
    // Still the one entry from Kern1, so the second key press opened nothing.
    EXPECT_EQ(opened.size(), 1u);
    EXPECT_EQ(fFrame->acRename->shortcut(), QKeySequence(Qt::Key_F2));
}

TEST_F(FeaturesFrame, F2RenamesTheLookupRefusingAnotherLookupsNameInOtherCase) {
    CatchMessages();
    TTreeEvents events(Tree());
    Select(LookupsKey(fModel.Kern1));
    fFrame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(fFrame.get()));
    fFrame->TreeWidget()->setFocus();
    bool stayedOpen = false;
    // The first OK tries "KERN2", which differs from the other lookup's name only in case, and
    // must leave the form open with one message. The second OK, with "pairs", is accepted and
    // closes it. Visibility is read between the two clicks, as afterwards the form is closed
    // either way.
    WhenModal<TOTLFRenameForm>([&](TOTLFRenameForm& aForm) {
        EXPECT_EQ(aForm.edCustom->text(), QStringLiteral("kern1"));
        aForm.edCustom->setText(QStringLiteral("KERN2"));
        QTest::mouseClick(aForm.btnOK, Qt::LeftButton);
        stayedOpen = aForm.isVisible();
        aForm.edCustom->setText(QStringLiteral("pairs"));
        QTest::mouseClick(aForm.btnOK, Qt::LeftButton);
    });
    // Returns only once the form has closed, so the results of the steps can be checked right
    // below.
    QTest::keyClick(fFrame->TreeWidget(), Qt::Key_F2);
    EXPECT_TRUE(fDialogSeen);
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(fMessages, std::vector<std::u16string>{u"Please provide a unique name."});
    EXPECT_EQ(fModel.Kern1->Name(), u"pairs");
    // Two clicks on OK but one data event: the refused name must not report a change.
    EXPECT_EQ(events.Count("data"), 1);
    // The rebuild kept the selection, and the row shows the new name.
    TFeatureTreeNode* node = Tree().Nodes().FirstSelected();
    EXPECT_EQ(KeyOf(Tree(), node), LookupsKey(fModel.Kern1));
    EXPECT_EQ(fFrame->TreeWidget()->Model().IndexOf(node).data().toString().toStdString(),
              Utf16ToUtf8(fModel.Kern1->DisplayNameEx()));

    // Cancelled: nothing changes.
    WhenModal<TOTLFRenameForm>(
        [](TOTLFRenameForm& aForm) { QTest::mouseClick(aForm.btnCancel, Qt::LeftButton); });
    fFrame->acRename->trigger();
    EXPECT_TRUE(fDialogSeen);
    // The count is cumulative, so 1 is the event of the earlier rename and the cancelled form
    // added none.
    EXPECT_EQ(events.Count("data"), 1);
}

TEST_F(FeaturesFrame, ChangeTagRetagsTheSelectedFeature) {
    CatchMessages();
    TTreeEvents events(Tree());
    Select(FeaturesKey(fModel.Ornm));
    WhenModal<TChangeTagForm>([](TChangeTagForm& aForm) {
        aForm.rbCustom->setChecked(true);
        aForm.edCustom->setText(QStringLiteral("zz01"));
        QTest::mouseClick(aForm.btnOK, Qt::LeftButton);
    });
    fFrame->acChangeTag->trigger();
    EXPECT_TRUE(fDialogSeen);
    EXPECT_EQ(fModel.Ornm->Tag().Signature, FeatureTag("zz01"));
    EXPECT_EQ(events.Count("data"), 1);
    EXPECT_TRUE(fMessages.empty());
}

TEST_F(FeaturesFrame, ANewLookupFromTheWizardIsFocusedAndACancelChangesNothing) {
    CatchMessages();
    TTreeEvents events(Tree());
    Select(LookupsKey());
    // Taken after the selection, so the comparison covers only what opening and cancelling the
    // wizard does.
    const std::vector<uint8_t> before = Bytes();
    WhenModal<TOpenTypeItemAddFrm>([](TOpenTypeItemAddFrm& aWizard) {
        EXPECT_EQ(aWizard.CurrentPage(), TItemAddPage::ipLookup);
        EXPECT_TRUE(aWizard.fCanAddUnlinkedLookup);
        QTest::mouseClick(aWizard.btnCancel, Qt::LeftButton);
    });
    fFrame->acNewItem->trigger();
    EXPECT_TRUE(fDialogSeen);
    EXPECT_EQ(Bytes(), before);
    EXPECT_TRUE(events.Events.empty());

    const int32_t lookups = fModel.Set->Lookups()->Count();
    WhenModal<TOpenTypeItemAddFrm>([](TOpenTypeItemAddFrm& aWizard) {
        // The index is zero-based while lookup types count from one: entry 1 yields the lookup
        // whose type is 2 below.
        aWizard.rbLookupKinds[1].first->setChecked(true);
        QTest::mouseClick(aWizard.btnNext, Qt::LeftButton);
    });
    fFrame->acNewItem->trigger();
    EXPECT_TRUE(fDialogSeen);
    ASSERT_EQ(fModel.Set->Lookups()->Count(), lookups + 1);
    TAbstractFeatureSetLookup* added = Tree().ActiveLookup();
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->GetLookupType(), 2);
    EXPECT_EQ(KeyOf(Tree(), Tree().Nodes().FocusedNode()), LookupsKey(added));
    // The cancelled run left the event list empty, so this one event comes from the added lookup.
    EXPECT_EQ(events.Count("data"), 1);
    EXPECT_TRUE(fMessages.empty());
}

TEST_F(FeaturesFrame, ProofingAndExplorerRaiseTheirToggles) {
    std::vector<std::string> toggles;
    // Both actions are first triggered with no handler assigned, which has to pass without effect.
    fFrame->acProofing->trigger();
    fFrame->acExplorer->trigger();
    fFrame->fOnToggleProofing = [&](TFeaturesFrame* aSender) {
        EXPECT_EQ(aSender, fFrame.get());
        toggles.emplace_back("proofing");
    };
    fFrame->fOnToggleExplorer = [&](TFeaturesFrame*) { toggles.emplace_back("explorer"); };
    // Triggered in the reverse of the earlier order, so the recorded list also shows that each
    // action raises its own toggle.
    fFrame->acExplorer->trigger();
    fFrame->acProofing->trigger();
    EXPECT_EQ(toggles, (std::vector<std::string>{"explorer", "proofing"}));
}

TEST_F(FeaturesFrame, ANewItemOnTheVariationsViewAddsAFocusedVariation) {
    TTreeEvents events(Tree());
    Select(VariationsKey());
    // No dialog steps are queued, because on this view the variation is added directly; a modal
    // dialog here would block the test.
    fFrame->acNewItem->trigger();
    ASSERT_EQ(fModel.Set->Variations()->Count(), 3);
    // Index 2 is the last of three, so the new variation is expected after the existing ones.
    TOpenTypeFeatureVariation* added = fModel.Set->Variations()->Items(2);
    EXPECT_EQ(KeyOf(Tree(), Tree().Nodes().FocusedNode()), VariationsKey(added));
    EXPECT_EQ(Tree().ActiveVariation(), added);
    EXPECT_EQ(events.Count("data"), 1);
}

TEST_F(FeaturesFrame, CleanupAsksFirst) {
    std::vector<std::u16string> questions;
    // The hook captures this by reference, so changing it between the two triggers changes the
    // reply without installing another hook.
    TModalResult answer = mrNo;
    SetShowMessageDialogHook(
        [&](std::u16string_view aText, TMsgDlgType aType, TMsgDlgButtons aButtons, int32_t) {
            EXPECT_EQ(aType, TMsgDlgType::mtConfirmation);
            EXPECT_EQ(aButtons, (TMsgDlgButtons{TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}));
            questions.emplace_back(aText);
            return answer;
        });
    const int32_t features = fModel.Set->Features()->Count();
    fFrame->acCleanup->trigger();
    EXPECT_EQ(fModel.Set->Features()->Count(), features);
    answer = mrYes;
    fFrame->acCleanup->trigger();
    EXPECT_LT(fModel.Set->Features()->Count(), features);
    // One question for each trigger, the declined one included.
    EXPECT_EQ(questions,
              std::vector<std::u16string>(
                  2, u"Are you sure you want to delete all unused lookups, features, languages and "
                     u"scripts?"));
}

TEST_F(FeaturesFrame, AutoNamingNamesFeaturesAndLookups) {
    TTreeEvents events(Tree());
    // Emptied so that the naming has a lookup to fill; the check asks for some name, not a
    // particular one.
    fModel.Liga1->SetName(u"");
    fFrame->acAutoNaming->trigger();
    EXPECT_FALSE(fModel.Liga1->Name().empty());
    EXPECT_EQ(events.Count("data"), 1);
}

TEST_F(FeaturesFrame, TheFocusedRowShowsTheSelectionColour) {
    // A copy with fixed colours makes the highlight an exact value to search for, whatever the
    // platform's theme. It takes effect only once it is set on the widget.
    QPalette palette = fFrame->TreeWidget()->palette();
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Highlight, QColor(0x20, 0x60, 0xC0));
    palette.setColor(QPalette::Inactive, QPalette::Highlight, QColor(0x20, 0x60, 0xC0));
    fFrame->TreeWidget()->setPalette(palette);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(fFrame.get()));
    const TNodeKey key = ScriptsKey(fModel.Latn, fModel.LatnDefault, fModel.Liga);
    Select(key);
    const QModelIndex focused = fFrame->TreeWidget()->Model().IndexOf(FindNode(Tree(), key));
    ASSERT_EQ(fFrame->TreeWidget()->currentIndex(), focused);
    const QImage image = fFrame->grab().toImage();
    const auto highlighted = [&](const QModelIndex& aIndex) {
        // The rectangle is in the viewport's coordinates but the image shows the whole frame, so
        // its corner is mapped to the frame before pixels are read.
        QRect row = fFrame->TreeWidget()->visualRect(aIndex);
        row.moveTopLeft(fFrame->TreeWidget()->viewport()->mapTo(fFrame.get(), row.topLeft()));
        int32_t count = 0;
        // QRect's bottom and right are the last row and column inside it, hence "<=". An empty
        // rectangle runs no iteration and counts 0.
        for (int y = row.top(); y <= row.bottom(); ++y) {
            for (int x = row.left(); x <= row.right(); ++x) {
                count += image.pixelColor(x, y) == QColor(0x20, 0x60, 0xC0) ? 1 : 0;
            }
        }
        return count;
    };
    // Only exact matches count, and text drawn over the row lowers the number, so a threshold is
    // used instead of the row's full area. The script row, an ancestor of the focused one, must
    // have no such pixel.
    EXPECT_GT(highlighted(focused), 50);
    EXPECT_EQ(highlighted(fFrame->TreeWidget()->Model().IndexOf(FindNode(Tree(), ScriptsKey(fModel.Latn)))),
              0);
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
