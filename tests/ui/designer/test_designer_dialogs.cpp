// The add wizard, the rename dialog, the tag dialog and the delete dialog driven on screen over the small
// layout model of the feature tree's tests; their message boxes are caught by the dialog hook.

#include "ui/designer/change_tag_form.h"
#include "ui/designer/feature_item_dialogs.h"
#include "ui/designer/item_add_form.h"
#include "ui/designer/rename_form.h"

#include "layout/model/feature_set_lookup.h"
#include "platform/shell_services.h"
#include "rtl/streams.h"
#include "ui/designer/featuresettree/feature_tree_fixture.h"
#include "ui/designer/featuresettree/feature_tree_widget.h"
#include "ui/shell/qt_test_application.h"

#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QTabWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qm {
namespace QM_UNITY_ID {
namespace {

using namespace feature_tree_test;

// Fixture for the dialog tests. Google Test builds a new object for every TEST_F, so each test
// starts with its own layout model and an empty message list, and changes made to the model by one
// test never reach the next.
class DesignerDialogs : public ::testing::Test {
protected:
    DesignerDialogs() {
        // Comes first because Qt widgets cannot be built without an application object.
        testing::TestApplication();
        // From here on a message box does not block: its text is recorded and the default result
        // for its buttons is returned at once, so the dialog code carries on as if the user had
        // pressed the default button.
        SetShowMessageDialogHook(
            [this](std::u16string_view aText, TMsgDlgType, TMsgDlgButtons aButtons, int32_t) {
                fMessages.emplace_back(aText);
                return DefaultModalResult(aButtons);
            });
    }
    // The hook holds a pointer to this fixture, so it has to go before fMessages does; a message
    // raised after that would be written into a destroyed vector. This also removes the hook that
    // one test installs in place of the constructor's.
    ~DesignerDialogs() override { SetShowMessageDialogHook({}); }

    // Serialises the whole feature set. Comparing two of these snapshots shows whether a dialog
    // changed anything at all in the model, without walking its scripts, languages, features and
    // lookups.
    std::vector<uint8_t> Bytes() {
        TMemoryStream stream;
        fModel.Set->SaveToProjectStreamEx(stream);
        return stream.ToBytes();
    }
    // The attribute makes show() run its usual course without a window appearing. isVisible()
    // still answers true afterwards, which the tests rely on to tell an open dialog from a closed
    // one. Callers set the selection fields on the form before they call Initialize.
    std::unique_ptr<TOpenTypeItemAddFrm> Wizard() {
        auto form = CreateZtForm<TOpenTypeItemAddFrm>();
        form->setAttribute(Qt::WA_DontShowOnScreen);
        return form;
    }
    // Picks an entry by its text, as a user would. The ASSERT needs a void function and leaves
    // just this helper, so after a missing entry the calling test still runs on with the old
    // choice.
    static void Choose(QComboBox* aList, const QString& aText) {
        const int index = aList->findText(aText);
        ASSERT_GE(index, 0) << aText.toStdString();
        aList->setCurrentIndex(index);
        // setCurrentIndex does not emit activated, which Qt keeps for choices made by the user. It
        // is sent by hand so that what the form ties to a user's choice, such as checking the
        // radio button beside the list, happens here too.
        emit aList->activated(index);
    }

    // The dialogs get raw pointers into this model. They are locals of the test bodies, so they
    // are gone before the fixture destroys it.
    TTreeSet fModel;
    // Message texts in the order they were raised. They pile up over a test, which is why later
    // checks look at back() or clear the list first.
    std::vector<std::u16string> fMessages;
};

// Both passes run on the same model, cancel first. The cancelled pass must leave the bytes as they
// were, so the snapshot taken before the loop still holds for the second pass, where Arabic must
// again be missing.
TEST_F(DesignerDialogs, TheAddWizardAddsArabicWithUrduOnlyWhenTheLanguagePageFinishes) {
    const std::vector<uint8_t> before = Bytes();
    for (const bool finish : {false, true}) {
        auto wizard = Wizard();
        wizard->Initialize(fModel.Set.get());
        wizard->show();
        // Nothing selected, DFLT and latn present.
        EXPECT_EQ(wizard->windowTitle(), QStringLiteral("Add Script"));
        EXPECT_EQ(wizard->CurrentPage(), TItemAddPage::ipScript);
        EXPECT_FALSE(wizard->rbDefaultScript->isEnabled());
        EXPECT_TRUE(wizard->rbKnownScript->isChecked());
        EXPECT_EQ(wizard->lbKnownScripts->currentIndex(), 0);
        EXPECT_FALSE(wizard->btnBack->isVisible());
        EXPECT_EQ(wizard->btnNext->text(), QStringLiteral("&Next"));
        EXPECT_EQ(wizard->lblScriptHint->text(),
                  QStringLiteral("Click Next to continue, or click Cancel to exit."));
        Choose(wizard->lbKnownScripts, QStringLiteral("Arabic (arab)"));
        QTest::mouseClick(wizard->btnNext, Qt::LeftButton);
        ASSERT_EQ(wizard->CurrentPage(), TItemAddPage::ipLanguage);
        EXPECT_TRUE(wizard->btnBack->isVisible());
        EXPECT_EQ(wizard->lblProgress->text(), QStringLiteral("Arabic"));
        EXPECT_TRUE(wizard->rbDefaultLanguage->isChecked());
        // Moving on from the script page writes nothing: Arabic is held in the wizard until the
        // last page finishes, so Cancel has nothing to undo.
        EXPECT_EQ(Bytes(), before);
        Choose(wizard->lbKnownLanguages, QStringLiteral("Urdu (URD )"));
        EXPECT_TRUE(wizard->rbKnownLanguage->isChecked());
        // On the language page the same btnNext ends the wizard, so the two passes differ in this
        // one click.
        QTest::mouseClick(finish ? wizard->btnNext : wizard->btnCancel, Qt::LeftButton);
        EXPECT_FALSE(wizard->isVisible());
        EXPECT_EQ(wizard->result(), finish ? mrOk : mrCancel);
        if (!finish) {
            EXPECT_EQ(Bytes(), before);
        }
    }
    TOpenTypeFeatureScript* arab = fModel.Set->Scripts()->FindByEnum(ScriptTag("arab"));
    ASSERT_NE(arab, nullptr);
    // One language and no default one: picking Urdu replaced the preset default choice instead of
    // adding to it. Its tag has three letters and is padded with a space to the four characters of
    // an OpenType tag.
    ASSERT_EQ(arab->Languages()->Count(), 1);
    EXPECT_EQ(arab->Languages()->Items(0)->Tag().Signature, FeatureTag("URD "));
    EXPECT_EQ(arab->DefaultLanguage(), nullptr);
    EXPECT_TRUE(fMessages.empty());
}

TEST_F(DesignerDialogs, BackReturnsToTheScriptPageAndATypedTagIsChecked) {
    // With DFLT gone the default script can be added again, so the wizard opens with that choice.
    // It needs no language page, and the first page therefore already shows Finish.
    fModel.Set->DeleteScript(fModel.Dflt);
    auto wizard = Wizard();
    wizard->Initialize(fModel.Set.get());
    wizard->show();
    // latn is there: the default script stays chosen.
    EXPECT_TRUE(wizard->rbDefaultScript->isChecked());
    EXPECT_EQ(wizard->btnNext->text(), QStringLiteral("&Finish"));
    EXPECT_EQ(wizard->lblScriptHint->text(),
              QStringLiteral("Click Finish to add the default script along with default language."));
    // A click into the edit field is enough to select the custom choice; the radio button itself
    // is not touched.
    QTest::mouseClick(wizard->edCustomScript, Qt::LeftButton);
    EXPECT_TRUE(wizard->rbCustomScript->isChecked());
    // Five keys are typed and four characters stay, the length of an OpenType tag.
    QTest::keyClicks(wizard->edCustomScript, QStringLiteral("abcde"));
    EXPECT_EQ(wizard->edCustomScript->text(), QStringLiteral("abcd"));
    // Four spaces have the right length but are still no tag, so Next raises the message and the
    // page does not change.
    wizard->edCustomScript->setText(QStringLiteral("    "));
    QTest::mouseClick(wizard->btnNext, Qt::LeftButton);
    EXPECT_EQ(fMessages, std::vector<std::u16string>{u"Please provide a valid script."});
    EXPECT_EQ(wizard->CurrentPage(), TItemAddPage::ipScript);
    wizard->edCustomScript->setText(QStringLiteral("ab"));
    QTest::mouseClick(wizard->btnNext, Qt::LeftButton);
    ASSERT_EQ(wizard->CurrentPage(), TItemAddPage::ipLanguage);
    // A short tag is accepted and padded on the right: "ab" becomes "ab" and two spaces.
    EXPECT_EQ(wizard->fEnumS, ScriptTag("ab  "));
    QTest::mouseClick(wizard->btnBack, Qt::LeftButton);
    EXPECT_EQ(wizard->CurrentPage(), TItemAddPage::ipScript);
    EXPECT_FALSE(wizard->btnBack->isVisible());
    EXPECT_TRUE(wizard->lblProgress->text().isEmpty());
    // The custom script is still the choice after Back, and it leads on to a language page, so the
    // caption is Next and not Finish.
    EXPECT_EQ(wizard->btnNext->text(), QStringLiteral("&Next"));
    // The default script: added at once with its default language system.
    wizard->rbDefaultScript->setChecked(true);
    QTest::mouseClick(wizard->btnNext, Qt::LeftButton);
    EXPECT_EQ(wizard->result(), mrOk);
    // After mrOk the wizard's own fields point at the items it added; this is how a caller learns
    // what was created.
    ASSERT_NE(wizard->fScript, nullptr);
    EXPECT_EQ(wizard->fScript->Tag().Signature, ScriptTag("DFLT"));
    EXPECT_EQ(wizard->fLanguage, wizard->fScript->DefaultLanguage());
}

TEST_F(DesignerDialogs, TheDefaultScriptRefusesAnotherLanguage) {
    const std::vector<uint8_t> before = Bytes();
    auto wizard = Wizard();
    // A script set before Initialize counts as already chosen: the wizard skips the script page
    // and opens on the languages.
    wizard->fScript = fModel.Dflt;
    wizard->Initialize(fModel.Set.get());
    wizard->show();
    EXPECT_EQ(wizard->windowTitle(), QStringLiteral("Add Language"));
    EXPECT_EQ(wizard->CurrentPage(), TItemAddPage::ipLanguage);
    EXPECT_FALSE(wizard->rbDefaultLanguage->isEnabled());
    EXPECT_TRUE(wizard->rbKnownLanguage->isChecked());
    Choose(wizard->lbKnownLanguages, QStringLiteral("Urdu (URD )"));
    // The rule is checked when the wizard is about to finish, not when Urdu is picked. The refusal
    // leaves it open on the same page with the model unchanged.
    QTest::mouseClick(wizard->btnNext, Qt::LeftButton);
    EXPECT_EQ(fMessages,
              std::vector<std::u16string>{u"The default script is only allowed in combination with a "
                                          u"default language. No other languages are allowed."});
    EXPECT_TRUE(wizard->isVisible());
    EXPECT_EQ(wizard->CurrentPage(), TItemAddPage::ipLanguage);
    EXPECT_EQ(Bytes(), before);
}

TEST_F(DesignerDialogs, TheFeatureAndLookupPagesAddWhatTheSelectionLacks) {
    auto features = Wizard();
    // Script and language are both given, so what is left to add is a feature, and the progress
    // label shows the path that leads to it.
    features->fScript = fModel.Latn;
    features->fLanguage = fModel.Deu;
    features->Initialize(fModel.Set.get());
    features->show();
    EXPECT_EQ(features->windowTitle(), QStringLiteral("Add Feature"));
    EXPECT_EQ(features->lblProgress->text(), QStringLiteral("Latin (latn) -> German (DEU)"));
    EXPECT_TRUE(features->rbExistingFeature->isChecked());
    EXPECT_EQ(features->lbExistingFeatures->count(), 3);
    // Picking a known tag moves the choice away from the preset existing feature, so a feature
    // tagged smcp is added and linked to the German language system.
    Choose(features->lbKnownFeatures, QStringLiteral("Small Capitals (smcp)"));
    QTest::mouseClick(features->btnNext, Qt::LeftButton);
    ASSERT_EQ(features->result(), mrOk);
    ASSERT_NE(features->fFeature, nullptr);
    EXPECT_EQ(features->fFeature->Tag().Signature, FeatureTag("smcp"));
    EXPECT_TRUE(fModel.Deu->Features()->Contains(features->fFeature));

    auto lookups = Wizard();
    lookups->fScript = fModel.Latn;
    lookups->fLanguage = fModel.Deu;
    // The feature just added is the parent here, and the selected lookup serves as a starting
    // point for the preset kind.
    lookups->fFeature = features->fFeature;
    lookups->fLookup = fModel.Kern1;
    lookups->Initialize(fModel.Set.get());
    lookups->show();
    EXPECT_EQ(lookups->windowTitle(), QStringLiteral("Add Lookup"));
    EXPECT_EQ(lookups->btnNext->text(), QStringLiteral("&Finish"));
    EXPECT_FALSE(lookups->rbExistingLookup->isChecked());
    // Reads the whole radio group as one number: the kind of the checked button, -1 for the
    // existing lookup choice, or 0 if nothing is checked.
    auto checked = [&] {
        for (const auto& [button, kind] : lookups->rbLookupKinds) {
            if (button->isChecked()) {
                return kind;
            }
        }
        return lookups->rbExistingLookup->isChecked() ? -1 : 0;
    };
    EXPECT_EQ(checked(), 11);
    // The fourteen choices are one group across both boxes.
    lookups->rbLookupKinds[1].first->setChecked(true);
    // The second value of the pair is the kind, not the index: entry 1 gives 2, while entry 8,
    // used below, leads to a lookup of type 12.
    EXPECT_EQ(checked(), 2);
    Choose(lookups->lbExistingLookups, QStringLiteral("other"));
    EXPECT_EQ(checked(), -1);
    lookups->rbLookupKinds[8].first->setChecked(true);
    QTest::mouseClick(lookups->btnNext, Qt::LeftButton);
    ASSERT_EQ(lookups->result(), mrOk);
    EXPECT_EQ(lookups->fLookup->GetLookupType(), 12);
    // The place in the list is checked as well as the link, since OpenType applies lookups in the
    // order of the lookup list.
    EXPECT_EQ(fModel.Set->Lookups()->IndexOf(lookups->fLookup), 1);
    EXPECT_EQ(fModel.LookupsOf(features->fFeature),
              std::vector<TAbstractFeatureSetLookup*>{lookups->fLookup});
    EXPECT_TRUE(fMessages.empty());
    fModel.Set->UpdateReferenceCounters();
}

TEST_F(DesignerDialogs, RenameRefusesAnotherLookupsNameInOtherCaseAndStaysOpen) {
    TOTLFRenameForm form;
    form.setAttribute(Qt::WA_DontShowOnScreen);
    form.fFeatureSet = fModel.Set.get();
    form.fLookup = fModel.Kern1;
    form.Initialize();
    form.show();
    EXPECT_EQ(form.edCustom->text(), QStringLiteral("kern1"));
    // The blank is trimmed and case is ignored, so " KERN2" clashes with the existing kern2.
    form.edCustom->setText(QStringLiteral(" KERN2"));
    QTest::mouseClick(form.btnOK, Qt::LeftButton);
    EXPECT_EQ(fMessages, std::vector<std::u16string>{u"Please provide a unique name."});
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(fModel.Kern1->Name(), u"kern1");
    // Blanks at both ends are dropped before the name is stored, so the lookup ends up as "pairs".
    form.edCustom->setText(QStringLiteral(" pairs "));
    QTest::mouseClick(form.btnOK, Qt::LeftButton);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.result(), mrOk);
    EXPECT_EQ(fModel.Kern1->Name(), u"pairs");
}

TEST_F(DesignerDialogs, TheTagDialogStaysOpenOnTheSameTagAndRefusesATakenOne) {
    auto form = CreateZtForm<TChangeTagForm>();
    form->setAttribute(Qt::WA_DontShowOnScreen);
    form->fFeatureSet = fModel.Set.get();
    form->fScript = fModel.Latn;
    form->Initialize();
    form->show();
    EXPECT_TRUE(form->rbPredefined->isChecked());
    EXPECT_EQ(form->lbPredefined->currentText(), QStringLiteral("Latin (latn)"));
    // OK on the unchanged tag neither closes the dialog nor raises a message.
    QTest::mouseClick(form->btnOK, Qt::LeftButton);
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(fMessages.empty());
    // The default choice stands for DFLT, which the model still has, so it is refused as taken.
    form->rbDefault->setChecked(true);
    QTest::mouseClick(form->btnOK, Qt::LeftButton);
    EXPECT_EQ(fMessages, std::vector<std::u16string>{
                             u"A script with this tag already exist. Please provide a unique tag."});
    QTest::mouseClick(form->edCustom, Qt::LeftButton);
    EXPECT_TRUE(form->rbCustom->isChecked());
    form->edCustom->setText(QStringLiteral("    "));
    QTest::mouseClick(form->btnOK, Qt::LeftButton);
    EXPECT_EQ(fMessages.back(), u"The tag in invalid. Please provide a unique tag.");
    form->edCustom->setText(QStringLiteral("ab"));
    QTest::mouseClick(form->btnOK, Qt::LeftButton);
    EXPECT_EQ(form->result(), mrOk);
    EXPECT_EQ(fModel.Latn->Tag().Signature, ScriptTag("ab  "));

    // A feature: no default choice; an unknown tag opens under Custom.
    auto feature = CreateZtForm<TChangeTagForm>();
    feature->setAttribute(Qt::WA_DontShowOnScreen);
    feature->fFeatureSet = fModel.Set.get();
    // The tag has to change before Initialize, which reads it to decide between the predefined
    // list and the custom field.
    fModel.Ornm->SetTag(TOpenTypeFeatureTagRec(FeatureTag("zz01")));
    feature->fFeature = fModel.Ornm;
    feature->Initialize();
    feature->show();
    EXPECT_FALSE(feature->rbDefault->isVisible());
    EXPECT_TRUE(feature->rbCustom->isChecked());
    EXPECT_EQ(feature->edCustom->text(), QStringLiteral("zz01"));
    EXPECT_EQ(feature->lbPredefined->count(), 250);
    // The list rests on its first entry although that is not the feature's tag; the checked radio
    // button tells which of the two counts.
    EXPECT_EQ(feature->lbPredefined->currentIndex(), 0);

    // A language system: "Default" is its default choice, refused while the script has a default one.
    auto language = CreateZtForm<TChangeTagForm>();
    language->setAttribute(Qt::WA_DontShowOnScreen);
    language->fFeatureSet = fModel.Set.get();
    language->fLanguage = fModel.Deu;
    language->Initialize();
    language->show();
    EXPECT_EQ(language->rbDefault->text(), QStringLiteral("Default"));
    EXPECT_TRUE(language->rbPredefined->isChecked());
    EXPECT_EQ(language->lbPredefined->count(), 634);
    language->rbDefault->setChecked(true);
    QTest::mouseClick(language->btnOK, Qt::LeftButton);
    EXPECT_EQ(fMessages.back(), u"A language with this tag already exist. Please provide a unique tag.");
    EXPECT_TRUE(language->isVisible());
    // The dialog stays open with Default still chosen. Once the script's default language is gone,
    // the same OK succeeds, so the clash is tested against the model at each click and not once in
    // Initialize.
    fModel.Latn->DeleteDefaultLanguage();
    QTest::mouseClick(language->btnOK, Qt::LeftButton);
    EXPECT_EQ(language->result(), mrOk);
    // The German language system itself became the default one: it is the same object under
    // another tag, not a new one.
    EXPECT_EQ(fModel.Latn->DefaultLanguage(), fModel.Deu);
}

TEST_F(DesignerDialogs, TheDeleteDialogOfALookupWithoutAParentOffersTwoChoices) {
    // Starts with a value that differs from the answers expected here.
    int32_t answer = -5;
    // The Ask function does not return until its dialog closes, so the answer is queued first. The
    // timer fires inside the dialog's own event loop, where the dialog is the active modal widget.
    QTimer::singleShot(0, [&] {
        auto* form = dynamic_cast<TDeleteFeatureLookupForm*>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->windowTitle(), QStringLiteral("How to delete lookup?"));
        // The option drops one of the choices, which leaves two, with the last one preset. Without
        // options the feature dialog below has three and presets the first.
        ASSERT_EQ(form->fChoices.size(), 2u);
        EXPECT_TRUE(form->fChoices[1]->isChecked());
        EXPECT_EQ(form->fChoices[1]->text(),
                  QStringLiteral("Delete lookup (Note: this will also remove all Chained "
                                 "Context subtables referencing this lookup!)"));
        form->btnOK->click();
    });
    answer = AskDeleteLookup(TDeleteConfirmationOpts{TDeleteConfirmationOpt::dcoNoSingleRefDelete});
    // Accepting gives the position of the choice counted from one: fChoices[1] gives 2. Cancelling
    // gives -1.
    EXPECT_EQ(answer, 2);
    QTimer::singleShot(0, [&] {
        auto* form = dynamic_cast<TDeleteFeatureLookupForm*>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        ASSERT_EQ(form->fChoices.size(), 3u);
        EXPECT_TRUE(form->fChoices[0]->isChecked());
        form->btnCancel->click();
    });
    EXPECT_EQ(AskDeleteFeature({}), -1);
    // The confirmations through the message dialog.
    fMessages.clear();
    // Replaces the fixture's hook so that the answers differ. The text is stored before the size
    // is read: the first question sees size 1 and gets Yes, the second and third see 2 and 3 and
    // get No. This works because the list was cleared just before.
    SetShowMessageDialogHook(
        [this](std::u16string_view aText, TMsgDlgType, TMsgDlgButtons aButtons, int32_t) {
            fMessages.emplace_back(aText);
            EXPECT_TRUE(aButtons.Contains(TMsgDlgBtn::mbYes) && aButtons.Contains(TMsgDlgBtn::mbNo));
            return fMessages.size() == 1 ? mrYes : mrNo;
        });
    EXPECT_TRUE(ConfirmDeleteScript());
    EXPECT_FALSE(ConfirmDeleteLanguage());
    EXPECT_FALSE(ConfirmDeleteVariation());
    EXPECT_EQ(fMessages, (std::vector<std::u16string>{u"Are you sure you want to delete this script?",
                                                      u"Are you sure you want to delete this language?",
                                                      u"Are you sure you want to delete this variation?"}));
}

TEST_F(DesignerDialogs, TheFeatureTreeAsksItsDeleteQuestionsThroughTheDeleteDialog) {
    TFeatureTreeWidget widget(nullptr);
    const TFeatureTreeDeleteQuestions& questions = widget.Tree().fDeleteQuestions;
    // The callbacks must be set by the widget's constructor, as nothing else has run yet; calling
    // an empty one would throw.
    ASSERT_TRUE(questions.ConfirmDeleteScript && questions.ConfirmDeleteLanguage &&
                questions.ConfirmDeleteVariation && questions.AskDeleteFeature && questions.AskDeleteLookup);
    QTimer::singleShot(0, [&] {
        auto* form = dynamic_cast<TDeleteFeatureLookupForm*>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        // The dialog belongs to the tree widget that asked, so it is modal over the right window.
        EXPECT_EQ(form->parentWidget(), &widget);
        EXPECT_EQ(form->windowTitle(), QStringLiteral("How to delete feature?"));
        ASSERT_EQ(form->fChoices.size(), 2u);
        form->fChoices[0]->setChecked(true);
        form->btnOK->click();
    });
    EXPECT_EQ(questions.AskDeleteFeature(true), 1);
    // No modal window opens for this one: it goes through the message hook, whose default result
    // counts as consent here.
    EXPECT_TRUE(questions.ConfirmDeleteScript());
    EXPECT_EQ(fMessages, std::vector<std::u16string>{u"Are you sure you want to delete this script?"});
}

// Runs aAnswer on the dialog once it is shown modally.
template <class TForm> void WhenShown(std::function<void(TForm&)> aAnswer) {
    // aAnswer is captured by value because this function has returned by the time the timer fires.
    // It must be called before the dialog opens, since the call that opens it blocks.
    QTimer::singleShot(0, [aAnswer] {
        auto* form = dynamic_cast<TForm*>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        aAnswer(*form);
    });
}

TEST_F(DesignerDialogs, TheTreesSelectionFillsTheDialogsAndTheAddedItemTakesTheFocus) {
    TVirtualKerningFeatureTree tree(nullptr);
    tree.Rebuild(fModel.Set.get(), false, false);
    // The selected node supplies the script and language, which is why the wizard opens on its
    // feature page without any field being set here.
    Click(tree, FindNode(tree, ScriptsKey(fModel.Latn, fModel.Deu)));
    WhenShown<TOpenTypeItemAddFrm>([](TOpenTypeItemAddFrm& aForm) {
        EXPECT_EQ(aForm.windowTitle(), QStringLiteral("Add Feature"));
        aForm.btnCancel->click();
    });
    // A cancelled wizard yields false, and the tree's selection stays as it was for the next
    // attempt.
    EXPECT_FALSE(ExecuteAddItem(tree, nullptr));
    WhenShown<TOpenTypeItemAddFrm>([](TOpenTypeItemAddFrm& aForm) {
        aForm.rbFeatureTags[4].first->setChecked(true);
        aForm.btnNext->click();
    });
    ASSERT_TRUE(ExecuteAddItem(tree, nullptr));
    tree.Rebuild(fModel.Set.get(), true, false);
    // After the rebuild the new feature is the active one, still under the German language system
    // that was selected before.
    TOpenTypeFeature* smcp = tree.GetActiveFeature();
    ASSERT_NE(smcp, nullptr);
    EXPECT_EQ(smcp->Tag().Signature, FeatureTag("smcp"));
    EXPECT_EQ(tree.GetActiveLanguage(), fModel.Deu);

    // The key names the full path down to the lookup, through the default language and its kern
    // feature, so the rename dialog opens on kern2.
    Click(tree, FindNode(tree, ScriptsKey(fModel.Latn, fModel.LatnDefault, fModel.Kern, fModel.Kern2)));
    WhenShown<TOTLFRenameForm>([](TOTLFRenameForm& aForm) {
        EXPECT_EQ(aForm.edCustom->text(), QStringLiteral("kern2"));
        aForm.edCustom->setText(QStringLiteral("pairs"));
        aForm.btnOK->click();
    });
    EXPECT_TRUE(ExecuteRename(tree, nullptr));
    EXPECT_EQ(fModel.Kern2->Name(), u"pairs");

    tree.Rebuild(fModel.Set.get(), true, false);
    // This node comes from the feature branch of the tree and has no script or language above it
    // in its key; the feature alone is enough for the tag dialog.
    Click(tree, FindNode(tree, FeaturesKey(fModel.Ornm)));
    WhenShown<TChangeTagForm>([](TChangeTagForm& aForm) {
        EXPECT_TRUE(aForm.rbPredefined->isChecked());
        aForm.rbCustom->setChecked(true);
        aForm.edCustom->setText(QStringLiteral("zz01"));
        aForm.btnOK->click();
    });
    EXPECT_TRUE(ExecuteChangeTag(tree, nullptr));
    EXPECT_EQ(fModel.Ornm->Tag().Signature, FeatureTag("zz01"));
    EXPECT_TRUE(fMessages.empty());
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
