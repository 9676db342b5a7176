/*
 * Implements the dialogs behind tag changes and deletions in the feature tree. The tag form gets
 * its target through public pointers, which must be set before Initialize reads them; Initialize
 * fills the combo box and checks the radio button that fits the current tag, and OK turns the
 * checked button back into a tag and applies it to the model. The delete form builds its radio
 * buttons from the options and turns the checked row into a decision number. The free functions at
 * the end wrap the questions as plain calls, and FeatureTreeDeleteQuestions bundles them into
 * callbacks.
 */
#include "ui/designer/change_tag_form.h"

#include "layout/model/feature_scripts.h"
#include "layout/model/feature_set.h"
#include "layout/model/feature_tags.h"
#include "layout/model/features.h"
#include "platform/shell_services.h"
#include "rtl/strings.h"
#include "ui/designer/featuresettree/feature_tree.h"
#include "ui/dialogs/dialog_helpers.h"
#include "ui/shell/qt_text.h"

#include <QtCore/QEvent>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QVBoxLayout>

#include <optional>

namespace qm {

namespace {

constexpr int32_t kChangeTagHelpContext = 335;

void ShowRefusal(const std::u16string& aMessage) {
    ShowMessageDialog(aMessage, TMsgDlgType::mtError, TMsgDlgButtons{TMsgDlgBtn::mbOK}, 0);
}

// Only an explicit Yes gives true; any other result of the box counts as a no.
bool Confirm(std::u16string_view aQuestion) {
    return ShowMessageDialog(aQuestion, TMsgDlgType::mtConfirmation,
                             TMsgDlgButtons{TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}, 0) == mrYes;
}

// Decision is asked only after OK. Any other way out gives -1 without a look at the radio buttons,
// one of which Initialize has already checked.
int32_t AskDelete(TDeleteConfirmationType aType, TDeleteConfirmationOpts aOptions, QWidget* aParent) {
    auto form = CreateZtForm<TDeleteFeatureLookupForm>(aParent);
    form->Initialize(aType, aOptions);
    if (form->exec() != mrOk) {
        return -1;
    }
    return form->Decision();
}

} // namespace

TChangeTagForm::TChangeTagForm(QWidget* aParent) : TZtBaseForm<QDialog>(aParent) {
    setObjectName(QStringLiteral("ChangeTagForm"));
    setWindowTitle(QStringLiteral("Change Tag"));
    resize(380, 170);
    gbChangeTag = new QGroupBox(QStringLiteral(" &Change Tag"), this);
    gbChangeTag->setObjectName(QStringLiteral("gbChangeTag"));
    rbDefault = new QRadioButton(QStringLiteral("Default (DFLT)"), gbChangeTag);
    rbDefault->setObjectName(QStringLiteral("rbDefault"));
    rbPredefined = new QRadioButton(QStringLiteral("Predefined"), gbChangeTag);
    rbPredefined->setObjectName(QStringLiteral("rbPredefined"));
    lbPredefined = new QComboBox(gbChangeTag);
    lbPredefined->setObjectName(QStringLiteral("lbPredefined"));
    rbCustom = new QRadioButton(QStringLiteral("Custom"), gbChangeTag);
    rbCustom->setObjectName(QStringLiteral("rbCustom"));
    edCustom = new QLineEdit(gbChangeTag);
    edCustom->setObjectName(QStringLiteral("edCustom"));
    // An OpenType tag has four characters, so a longer one cannot be typed. The text still has to
    // pass CustomTag on OK.
    edCustom->setMaxLength(4);
    edCustom->installEventFilter(this);
    auto* grid = new QGridLayout(gbChangeTag);
    grid->addWidget(rbDefault, 0, 0, 1, 2);
    grid->addWidget(rbPredefined, 1, 0);
    grid->addWidget(lbPredefined, 1, 1);
    grid->addWidget(rbCustom, 2, 0);
    grid->addWidget(edCustom, 2, 1);
    grid->setColumnStretch(1, 1);

    const TDialogButtonRow buttonRow =
        MakeDialogButtonRow(this, QStringLiteral("&OK"), QStringLiteral("&Cancel"), kChangeTagHelpContext);
    btnOK = buttonRow.OK;
    btnCancel = buttonRow.Cancel;
    btnHelp = buttonRow.Help;
    QHBoxLayout* buttons = buttonRow.Row;
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(gbChangeTag);
    layout->addLayout(buttons);

    // The activated signal reports choices made by the user, not setCurrentIndex, so Initialize
    // can set the row without switching a default or custom choice to Predefined.
    connect(lbPredefined, &QComboBox::activated, this, [this](int) { rbPredefined->setChecked(true); });
    // OK runs OKClick instead of closing directly, because a refused tag must leave the dialog
    // open.
    connect(btnOK, &QPushButton::clicked, this, [this] { OKClick(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
}

// Needs fLanguage when fScript is null; OKClick calls it in its language branch alone, where
// fLanguage is set. The result can be null, which the caller checks.
TOpenTypeFeatureScript* TChangeTagForm::ScriptOfLanguage() const {
    return fScript != nullptr ? fScript : fLanguage->Script();
}

void TChangeTagForm::Initialize() {
    int32_t selected = -1;
    uint32_t tag = 0;
    bool isDefault = false;
    if (fFeature != nullptr) {
        fEntries = ChangeTagFeatures();
        tag = fFeature->Tag().Signature;
        // A feature has no default tag, so the choice disappears. OKClick also tests for the
        // hidden button before it accepts the default.
        rbDefault->hide();
    } else if (fLanguage != nullptr) {
        fEntries = ChangeTagLanguages();
        tag = fLanguage->Tag().Signature;
        isDefault = fLanguage->IsDefault();
        rbDefault->setText(QStringLiteral("Default"));
    } else {
        fEntries = ChangeTagScripts();
        tag = fScript != nullptr ? fScript->Tag().Signature : 0;
        isDefault = tag == ScriptTag("DFLT");
    }
    lbPredefined->clear();
    // Row i of the combo box shows fEntries[i]. OKClick relies on this to turn the current row
    // back into a tag, so the box must stay unsorted and both must be filled together.
    for (const TTagListEntry& entry : fEntries) {
        lbPredefined->addItem(ToQString(entry.Text));
    }
    if (isDefault) {
        rbDefault->setChecked(true);
    } else if (fFeature == nullptr && fLanguage == nullptr && fScript == nullptr) {
        rbPredefined->setChecked(true);
    } else {
        // A tag that is not among the known ones gives a negative index; it then goes into the
        // custom field as text, with Custom checked.
        selected = IndexOfTag(fEntries, tag);
        if (selected >= 0) {
            rbPredefined->setChecked(true);
        } else {
            rbCustom->setChecked(true);
            const std::u16string text = fFeature != nullptr    ? fFeature->Tag().ToWideString()
                                        : fLanguage != nullptr ? fLanguage->Tag().ToWideString()
                                                               : TOpenTypeScriptTag(tag).ToString();
            edCustom->setText(ToQString(text));
        }
    }
    // Without a match the first row is shown even though another button may be checked, so that
    // switching to Predefined has a row to take at once. An empty list gets -1, which means no
    // row.
    lbPredefined->setCurrentIndex(selected >= 0 ? selected : (fEntries.empty() ? -1 : 0));
}

// The focus event covers entering the field with Tab, the mouse press covers a click while the
// field already has the focus. The event is only observed here and then handed to the base class.
bool TChangeTagForm::eventFilter(QObject* aWatched, QEvent* aEvent) {
    if (aWatched == edCustom &&
        (aEvent->type() == QEvent::MouseButtonPress || aEvent->type() == QEvent::FocusIn)) {
        rbCustom->setChecked(true);
    }
    return TZtBaseForm<QDialog>::eventFilter(aWatched, aEvent);
}

// Reads a tag from the checked button, applies it by the rule for the kind of target, then acts on
// the outcome. The target order of feature, language, script matches Initialize, so the change
// goes to the object whose tag was shown.
void TChangeTagForm::OKClick() {
    try {
        std::optional<uint32_t> tag;
        // isHidden reports an explicit hide() alone, whereas isVisible would also be false
        // whenever the dialog itself is not on screen.
        if (rbDefault->isChecked() && !rbDefault->isHidden()) {
            tag = fLanguage != nullptr ? DefaultLanguageTag : ScriptTag("DFLT");
        } else if (rbPredefined->isChecked()) {
            const int index = lbPredefined->currentIndex();
            if (index >= 0 && index < static_cast<int>(fEntries.size())) {
                tag = fEntries[static_cast<size_t>(index)].Tag;
            }
        } else {
            tag = CustomTag(FromQString(edCustom->text()));
        }
        // No tag is set when the combo box has no current row or CustomTag yields nothing for the
        // typed text.
        if (!tag) {
            ShowRefusal(std::u16string(kInvalidTagMessage));
            return;
        }
        TTagChangeOutcome outcome;
        if (fFeature != nullptr) {
            outcome = ChangeFeatureTag(*fFeatureSet, *fFeature, *tag);
        } else if (fLanguage != nullptr) {
            TOpenTypeFeatureScript* script = ScriptOfLanguage();
            if (script == nullptr) {
                return;
            }
            outcome = ChangeLanguageTag(*script, *fLanguage, *tag);
        } else if (fScript != nullptr) {
            outcome = ChangeScriptTag(*fFeatureSet, *fScript, *tag);
        } else {
            return;
        }
        // A refusal shows its reason and keeps the dialog open for another choice. The form closes
        // with mrOk only when the tag has changed, so the caller can take mrOk as a sign that the
        // model is different.
        if (outcome.Result == TTagChangeResult::tcRefused) {
            ShowRefusal(outcome.Message);
        } else if (outcome.Result == TTagChangeResult::tcChanged) {
            done(mrOk);
        }
    } catch (const std::exception& e) {
        // Exceptions must not travel through Qt's event loop, so one thrown while the tag is
        // applied is shown like a refusal and the dialog stays open.
        ShowRefusal(Utf8ToUtf16(e.what()));
    }
}

TDeleteFeatureLookupForm::TDeleteFeatureLookupForm(QWidget* aParent) : TZtBaseForm<QDialog>(aParent) {
    setObjectName(QStringLiteral("DeleteFeatureLookupForm"));
    setWindowTitle(QStringLiteral("Delete Feature/Lookup"));
    resize(520, 170);
    rgOptions = new QGroupBox(QStringLiteral("Options"), this);
    rgOptions->setObjectName(QStringLiteral("rgOptions"));
    // A layout constructed with a widget installs itself on it, so the pointer can be dropped
    // here; Initialize finds the layout again through rgOptions->layout().
    new QVBoxLayout(rgOptions);
    btnOK = new QPushButton(QStringLiteral("&OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(rgOptions);
    layout->addLayout(buttons);
    connect(btnOK, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
}

// Can be called again: the old buttons are deleted, which also takes them out of the layout,
// before the new ones are made. DeleteChoices must yield at least one item, because Preselected
// indexes the new buttons.
void TDeleteFeatureLookupForm::Initialize(TDeleteConfirmationType aType, TDeleteConfirmationOpts aOptions) {
    fOptions = aOptions;
    for (QRadioButton* choice : fChoices) {
        delete choice;
    }
    fChoices.clear();
    const TDeleteChoices choices = DeleteChoices(aType, aOptions);
    setWindowTitle(ToQString(choices.Caption));
    rgOptions->setTitle(ToQString(choices.Caption));
    for (const std::u16string& text : choices.Items) {
        auto* choice = new QRadioButton(ToQString(text), rgOptions);
        choice->setObjectName(QStringLiteral("rgOptions%1").arg(fChoices.size()));
        rgOptions->layout()->addWidget(choice);
        fChoices.push_back(choice);
    }
    fChoices[static_cast<size_t>(choices.Preselected)]->setChecked(true);
}

// Radio buttons with the same parent exclude each other, so the loop finds at most one and leaves
// -1 if none is checked. The row number is not yet the answer: the options shaped the list, so
// DeleteDecision gets the same options to translate the row.
int32_t TDeleteFeatureLookupForm::Decision() const {
    int32_t chosen = -1;
    for (size_t i = 0; i < fChoices.size(); ++i) {
        if (fChoices[i]->isChecked()) {
            chosen = static_cast<int32_t>(i);
        }
    }
    return DeleteDecision(chosen, fOptions);
}

int32_t AskDeleteFeature(TDeleteConfirmationOpts aOptions, QWidget* aParent) {
    return AskDelete(TDeleteConfirmationType::dctFeature, aOptions, aParent);
}

int32_t AskDeleteLookup(TDeleteConfirmationOpts aOptions, QWidget* aParent) {
    return AskDelete(TDeleteConfirmationType::dctLookup, aOptions, aParent);
}

bool ConfirmDeleteScript() {
    return Confirm(u"Are you sure you want to delete this script?");
}

bool ConfirmDeleteLanguage() {
    return Confirm(u"Are you sure you want to delete this language?");
}

bool ConfirmDeleteVariation() {
    return Confirm(u"Are you sure you want to delete this variation?");
}

// The callbacks hold aParent as a bare pointer, so the widget must outlive them. The local options
// helper captures nothing and is copied into them, so it may go out of scope here.
TFeatureTreeDeleteQuestions FeatureTreeDeleteQuestions(QWidget* aParent) {
    auto options = [](bool aNoSingleRefDelete) {
        TDeleteConfirmationOpts result;
        if (aNoSingleRefDelete) {
            result.Include(TDeleteConfirmationOpt::dcoNoSingleRefDelete);
        }
        return result;
    };
    TFeatureTreeDeleteQuestions questions;
    questions.ConfirmDeleteScript = [] { return ConfirmDeleteScript(); };
    questions.ConfirmDeleteLanguage = [] { return ConfirmDeleteLanguage(); };
    questions.ConfirmDeleteVariation = [] { return ConfirmDeleteVariation(); };
    questions.AskDeleteFeature = [aParent, options](bool aNoSingleRefDelete) {
        return AskDeleteFeature(options(aNoSingleRefDelete), aParent);
    };
    questions.AskDeleteLookup = [aParent, options](bool aNoSingleRefDelete) {
        return AskDeleteLookup(options(aNoSingleRefDelete), aParent);
    };
    return questions;
}

} // namespace qm
