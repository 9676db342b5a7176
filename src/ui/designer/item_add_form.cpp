/*
 * Runs the dialog that adds a script, language system, feature or lookup to a feature set. The
 * caller fills in the context it has (fScript, fLanguage, fFeature, fLookup and the two flags) and
 * then calls Initialize, which picks one start page from it and prepares that page. The script
 * page can lead on to the language page; the other pages finish the dialog themselves. Each Next
 * handler turns the checked radio button into a tag, an existing object or a kind and passes it to
 * an ItemAdd function, which works on the feature set. The same context fields carry the result
 * back once the dialog has closed with mrOk. A refused choice shows a message and leaves the
 * dialog open on the same page.
 */
#include "ui/designer/item_add_form.h"

#include "fontdata/unicode/script_tags.h"
#include "layout/model/feature_scripts.h"
#include "layout/model/feature_set.h"
#include "layout/model/feature_set_lookup.h"
#include "layout/model/feature_tags.h"
#include "layout/model/features.h"
#include "layout/model/lookup_lists.h"
#include "platform/shell_services.h"
#include "rtl/strings.h"
#include "ui/dialogs/dialog_helpers.h"
#include "ui/shell/qt_text.h"

#include <QtCore/QEvent>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QVBoxLayout>

#include <optional>

namespace qm {

namespace {

constexpr int32_t kItemAddHelpContext = 335;
// Serves both as the tag that the default choice adds and as the one Initialize looks up to see
// whether that choice is still available.
constexpr uint32_t kDefaultScriptTag = ScriptTag("DFLT");

QRadioButton* NewRadio(const char* aName, const char* aCaption, QWidget* aParent) {
    auto* button = new QRadioButton(QString::fromUtf8(aCaption), aParent);
    button->setObjectName(QString::fromUtf8(aName));
    return button;
}

QComboBox* NewList(const char* aName, QWidget* aParent) {
    auto* list = new QComboBox(aParent);
    list->setObjectName(QString::fromUtf8(aName));
    list->setMaxVisibleItems(20);
    return list;
}

// The limit of four characters matches the length of an OpenType tag. Shorter input can still be
// typed, so the text goes through CustomTag before it is used.
QLineEdit* NewTagEdit(const char* aName, QWidget* aParent) {
    auto* edit = new QLineEdit(aParent);
    edit->setObjectName(QString::fromUtf8(aName));
    edit->setMaxLength(4);
    edit->setMaximumWidth(80);
    return edit;
}

// Items are added in the order of aEntries, because EntryTag later uses the combo box index
// directly as an index into the same vector. Sorting or filtering the box alone would pair
// captions with the wrong tags. An empty vector leaves the index at -1, which EntryTag reports as
// no tag.
void FillList(QComboBox* aList, const std::vector<TTagListEntry>& aEntries) {
    aList->clear();
    for (const TTagListEntry& entry : aEntries) {
        aList->addItem(ToQString(entry.Text));
    }
    aList->setCurrentIndex(aEntries.empty() ? -1 : 0);
}

// Returns the tag behind the selected item, or nullopt if nothing is selected or the index lies
// outside the vector. With three entries, indexes 0 to 2 give a tag, while -1 and 3 give nullopt.
std::optional<uint32_t> EntryTag(const QComboBox* aList, const std::vector<TTagListEntry>& aEntries) {
    const int index = aList->currentIndex();
    if (index < 0 || index >= static_cast<int>(aEntries.size())) {
        return std::nullopt;
    }
    return aEntries[static_cast<size_t>(index)].Tag;
}

// The counterpart of EntryTag for lists of model objects. The returned pointer is borrowed from
// aItems, and nullptr means that no item is selected.
template <class T> T* EntryAt(const QComboBox* aList, const std::vector<T*>& aItems) {
    const int index = aList->currentIndex();
    if (index < 0 || index >= static_cast<int>(aItems.size())) {
        return nullptr;
    }
    return aItems[static_cast<size_t>(index)];
}

// Builds the path shown above the pages: two parts "A" and "B" become "A -> B", and a single part
// gets no arrow.
QString Joined(std::initializer_list<std::u16string> aParts) {
    QStringList parts;
    for (const std::u16string& part : aParts) {
        parts << ToQString(part);
    }
    return parts.join(QStringLiteral(" -> "));
}

} // namespace

// Builds the widgets and connections only. No feature set is known yet, so lists that depend on
// the model stay empty until Initialize runs.
TOpenTypeItemAddFrm::TOpenTypeItemAddFrm(QWidget* aParent) : TZtBaseForm<QDialog>(aParent) {
    setObjectName(QStringLiteral("OpenTypeItemAddFrm"));
    setWindowTitle(QStringLiteral("Add"));
    resize(520, 420);
    lblProgress = new QLabel(QStringLiteral("Progress Info"), this);
    lblProgress->setObjectName(QStringLiteral("lblProgress"));
    pcPages = new QTabWidget(this);
    pcPages->setObjectName(QStringLiteral("pcPages"));
    // The script page has to be added first: QTabWidget makes its first tab current, and
    // UpdateScriptHint does nothing unless tsScript is current, which Initialize relies on when it
    // sets the hint before calling ShowPage. No radio button may be checked while the pages are
    // being built, since the toggled handler could then reach btnNext before it exists.
    BuildScriptPage();
    BuildLanguagePage();
    BuildFeaturePage();
    BuildLookupPage();
    // With the tabs hidden, the user moves between pages only through Next and Back, so the checks
    // in their handlers cannot be bypassed by clicking a tab.
    ShowPageControlTabs(pcPages, false);

    btnBack = new QPushButton(QStringLiteral("< &Back"), this);
    btnBack->setObjectName(QStringLiteral("btnBack"));
    btnNext = new QPushButton(QStringLiteral("&Next >"), this);
    btnNext->setObjectName(QStringLiteral("btnNext"));
    btnNext->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnHelp = new QPushButton(QStringLiteral("&Help"), this);
    btnHelp->setObjectName(QStringLiteral("btnHelp"));
    btnHelp->setProperty("qmHelpContext", kItemAddHelpContext);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnBack);
    buttons->addWidget(btnNext);
    buttons->addWidget(btnCancel);
    buttons->addWidget(btnHelp);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblProgress);
    layout->addWidget(pcPages, 1);
    layout->addLayout(buttons);

    connect(btnBack, &QPushButton::clicked, this, [this] { BackClick(); });
    connect(btnNext, &QPushButton::clicked, this, [this] { NextClick(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
}

void TOpenTypeItemAddFrm::BuildScriptPage() {
    // Created without a parent; addTab below hands the page to the tab widget, which then owns it.
    // The other three pages are built the same way.
    tsScript = new QWidget;
    tsScript->setObjectName(QStringLiteral("tsScript"));
    // The three radio buttons share tsScript as their parent, and Qt makes sibling radio buttons
    // exclusive by default, so this page needs no button group.
    rbDefaultScript = NewRadio("rbDefaultScript", "Default script (comes with default language)", tsScript);
    rbKnownScript = NewRadio("rbKnownScript", "Known script", tsScript);
    lbKnownScripts = NewList("lbKnownScripts", tsScript);
    rbCustomScript = NewRadio("rbCustomScript", "Custom", tsScript);
    edCustomScript = NewTagEdit("edCustomScript", tsScript);
    lblScriptHint = new QLabel(tsScript);
    lblScriptHint->setObjectName(QStringLiteral("lblScriptHint"));
    auto* grid = new QGridLayout(tsScript);
    grid->addWidget(rbDefaultScript, 0, 0, 1, 2);
    grid->addWidget(rbKnownScript, 1, 0);
    grid->addWidget(lbKnownScripts, 1, 1);
    grid->addWidget(rbCustomScript, 2, 0);
    grid->addWidget(edCustomScript, 2, 1, Qt::AlignLeft);
    // The empty row 3 takes up the spare height and so pushes the hint in row 4 to the bottom of
    // the page.
    grid->setRowStretch(3, 1);
    grid->addWidget(lblScriptHint, 4, 0, 1, 2);
    grid->setColumnStretch(1, 1);
    pcPages->addTab(tsScript, QStringLiteral("Script"));
    for (QRadioButton* choice : {rbDefaultScript, rbKnownScript, rbCustomScript}) {
        // A change of choice fires toggled twice, once for the button switched off and once for
        // the one switched on. UpdateScriptHint reads the current state instead of the signal's
        // argument, so the last call leaves the right text.
        connect(choice, &QRadioButton::toggled, this, [this] { UpdateScriptHint(); });
    }
    // QComboBox emits activated only when the user picks an item, not on setCurrentIndex. Filling
    // or preselecting the list in code therefore leaves the radio buttons alone.
    connect(lbKnownScripts, &QComboBox::activated, this, [this](int) { rbKnownScript->setChecked(true); });
    // The filter lets a click or focus in the edit select its radio button; see eventFilter.
    edCustomScript->installEventFilter(this);
}

void TOpenTypeItemAddFrm::BuildLanguagePage() {
    tsLanguage = new QWidget;
    tsLanguage->setObjectName(QStringLiteral("tsLanguage"));
    rbDefaultLanguage = NewRadio("rbDefaultLanguage", "Default language", tsLanguage);
    rbKnownLanguage = NewRadio("rbKnownLanguage", "Known language", tsLanguage);
    lbKnownLanguages = NewList("lbKnownLanguages", tsLanguage);
    rbCustomLanguage = NewRadio("rbCustomLanguage", "Custom", tsLanguage);
    edCustomLanguage = NewTagEdit("edCustomLanguage", tsLanguage);
    auto* grid = new QGridLayout(tsLanguage);
    grid->addWidget(rbDefaultLanguage, 0, 0, 1, 2);
    grid->addWidget(rbKnownLanguage, 1, 0);
    grid->addWidget(lbKnownLanguages, 1, 1);
    grid->addWidget(rbCustomLanguage, 2, 0);
    grid->addWidget(edCustomLanguage, 2, 1, Qt::AlignLeft);
    grid->setRowStretch(3, 1);
    grid->setColumnStretch(1, 1);
    pcPages->addTab(tsLanguage, QStringLiteral("Language"));
    connect(lbKnownLanguages, &QComboBox::activated, this,
            [this](int) { rbKnownLanguage->setChecked(true); });
    edCustomLanguage->installEventFilter(this);
}

void TOpenTypeItemAddFrm::BuildFeaturePage() {
    tsFeature = new QWidget;
    tsFeature->setObjectName(QStringLiteral("tsFeature"));
    rbExistingFeature = NewRadio("rbExistingFeature", "Existing feature", tsFeature);
    lbExistingFeatures = NewList("lbExistingFeatures", tsFeature);
    auto* grid = new QGridLayout(tsFeature);
    grid->addWidget(rbExistingFeature, 0, 0);
    grid->addWidget(lbExistingFeatures, 0, 1);
    const struct {
        const char* Name;
        const char* Caption;
        // Declared as a reference to an array of five, four letters and the terminator, so that
        // the literal's length is still part of the type when it is passed to FeatureTag.
        const char (&Tag)[5];
    } presets[] = {{"rbKern", "Kerning (kern)", "kern"},
                   {"rbMark", "Mark positioning (mark)", "mark"},
                   {"rbMkmk", "Mark to mark positioning (mkmk)", "mkmk"},
                   {"rbLiga", "Standard ligatures (liga)", "liga"},
                   {"rbSmcp", "Small capitals (smcp)", "smcp"},
                   {"rbSubs", "Subscript (subs)", "subs"}};
    // Row 0 holds the existing features, so the six presets take rows 1 to 6, the known feature
    // row 7, the custom one row 8, and the stretch lands on row 9. A new preset moves everything
    // below it down without further changes.
    int row = 1;
    for (const auto& preset : presets) {
        QRadioButton* button = NewRadio(preset.Name, preset.Caption, tsFeature);
        grid->addWidget(button, row++, 0, 1, 2);
        // The order of the presets matters in one place: PrepareFeaturePage falls back to the
        // first entry, which is kern.
        rbFeatureTags.emplace_back(button, FeatureTag(preset.Tag));
    }
    rbKnownFeature = NewRadio("rbKnownFeature", "Known feature", tsFeature);
    lbKnownFeatures = NewList("lbKnownFeatures", tsFeature);
    rbCustomFeature = NewRadio("rbCustomFeature", "Custom", tsFeature);
    edCustomFeature = NewTagEdit("edCustomFeature", tsFeature);
    grid->addWidget(rbKnownFeature, row, 0);
    grid->addWidget(lbKnownFeatures, row++, 1);
    grid->addWidget(rbCustomFeature, row, 0);
    grid->addWidget(edCustomFeature, row++, 1, Qt::AlignLeft);
    grid->setRowStretch(row, 1);
    grid->setColumnStretch(1, 1);
    pcPages->addTab(tsFeature, QStringLiteral("Feature"));
    connect(lbExistingFeatures, &QComboBox::activated, this,
            [this](int) { rbExistingFeature->setChecked(true); });
    connect(lbKnownFeatures, &QComboBox::activated, this, [this](int) { rbKnownFeature->setChecked(true); });
    edCustomFeature->installEventFilter(this);
}

void TOpenTypeItemAddFrm::BuildLookupPage() {
    tsLookup = new QWidget;
    tsLookup->setObjectName(QStringLiteral("tsLookup"));
    // The choices on this page have three different parents, the page and the two group boxes, and
    // Qt's automatic exclusivity works only among siblings. The shared group makes them one set,
    // so a new radio button has to be added to it as well.
    fLookupChoices = new QButtonGroup(this);
    rbExistingLookup = NewRadio("rbExistingLookup", "Existing lookup", tsLookup);
    lbExistingLookups = NewList("lbExistingLookups", tsLookup);
    fLookupChoices->addButton(rbExistingLookup);
    auto* top = new QHBoxLayout;
    top->addWidget(rbExistingLookup);
    top->addWidget(lbExistingLookups, 1);
    gbGPOS = new QGroupBox(QStringLiteral(" Glyph Positioning (GPOS) "), tsLookup);
    gbGPOS->setObjectName(QStringLiteral("gbGPOS"));
    gbGSUB = new QGroupBox(QStringLiteral(" Glyph Substitution (GSUB) "), tsLookup);
    gbGSUB->setObjectName(QStringLiteral("gbGSUB"));
    const struct {
        const char* Name;
        const char* Caption;
        // The code passed to ItemAddLookupFinish and matched by KindButton. The codes do not
        // follow the display order: the third positioning entry is 7 and the fourth is 3. Rows can
        // be rearranged freely as long as each caption keeps its code.
        int32_t Kind;
        bool Gpos;
    } kinds[] = {{"rbSingleAdjustment", "Single adjustment", 1, true},
                 {"rbPairAdjustment", "Pair adjustment", 2, true},
                 {"rbCursiveAttachment", "Cursive attachment", 7, true},
                 {"rbMarkToBase", "Mark to base attachment", 3, true},
                 {"rbMarkToLigature", "Mark to ligature attachment", 6, true},
                 {"rbMarkToMark", "Mark to mark attachment", 4, true},
                 {"rbChainedContextPositioning", "Chained context positioning", 5, true},
                 {"rbSingleSubstitution", "Single substitution", 11, false},
                 {"rbMultipleSubstitution", "Multiple substitution (decompose)", 12, false},
                 {"rbAlternateSubstitution", "Alternate substitution", 13, false},
                 {"rbLigatureSubstitution", "Ligature substitution", 14, false},
                 {"rbChainedContextSubstitution", "Chained context substitution", 15, false},
                 {"rbReverseChaining", "Reverse chaining context substitution", 17, false}};
    auto* gposLayout = new QVBoxLayout(gbGPOS);
    auto* gsubLayout = new QVBoxLayout(gbGSUB);
    for (const auto& kind : kinds) {
        QGroupBox* box = kind.Gpos ? gbGPOS : gbGSUB;
        QRadioButton* button = NewRadio(kind.Name, kind.Caption, box);
        (kind.Gpos ? gposLayout : gsubLayout)->addWidget(button);
        fLookupChoices->addButton(button);
        rbLookupKinds.emplace_back(button, kind.Kind);
    }
    gposLayout->addStretch(1);
    gsubLayout->addStretch(1);
    auto* groups = new QHBoxLayout;
    groups->addWidget(gbGPOS);
    groups->addWidget(gbGSUB);
    auto* layout = new QVBoxLayout(tsLookup);
    layout->addLayout(top);
    layout->addLayout(groups, 1);
    pcPages->addTab(tsLookup, QStringLiteral("Lookup"));
    connect(lbExistingLookups, &QComboBox::activated, this,
            [this](int) { rbExistingLookup->setChecked(true); });
}

// Selects the custom choice as soon as its edit is clicked or gets the focus, whether by mouse or
// keyboard. The event is then passed on to the base class and not consumed here, so the edit still
// handles the click itself.
bool TOpenTypeItemAddFrm::eventFilter(QObject* aWatched, QEvent* aEvent) {
    if (aEvent->type() == QEvent::MouseButtonPress || aEvent->type() == QEvent::FocusIn) {
        if (aWatched == edCustomScript) {
            rbCustomScript->setChecked(true);
        } else if (aWatched == edCustomLanguage) {
            rbCustomLanguage->setChecked(true);
        } else if (aWatched == edCustomFeature) {
            rbCustomFeature->setChecked(true);
        }
    }
    return TZtBaseForm<QDialog>::eventFilter(aWatched, aEvent);
}

// Derived from the visible tab, so there is no separate page variable to keep in step with
// ShowPage. Anything that is not one of the other three pages counts as the script page.
TItemAddPage TOpenTypeItemAddFrm::CurrentPage() const {
    const QWidget* page = pcPages->currentWidget();
    if (page == tsLookup) {
        return TItemAddPage::ipLookup;
    }
    if (page == tsFeature) {
        return TItemAddPage::ipFeature;
    }
    return page == tsLanguage ? TItemAddPage::ipLanguage : TItemAddPage::ipScript;
}

// Finds the radio button for a lookup kind. A kind that has no button gives the first one, single
// adjustment, so the result is never null once the lookup page is built.
QRadioButton* TOpenTypeItemAddFrm::KindButton(int32_t aKind) const {
    for (const auto& [button, kind] : rbLookupKinds) {
        if (kind == aKind) {
            return button;
        }
    }
    return rbLookupKinds.front().first;
}

void TOpenTypeItemAddFrm::ShowPage(QWidget* aPage) {
    pcPages->setCurrentWidget(aPage);
}

// Must run after the caller has set the context fields and before the dialog is used, because the
// start page, the candidates and the insert position all depend on them.
void TOpenTypeItemAddFrm::Initialize(TOpenTypeFeatureSet* aFeatureSet) {
    fFeatureSet = aFeatureSet;
    // Taken now because NextLookup overwrites fLookup with its result but still needs the position
    // of the lookup given by the caller. The value -2 marks that none was given.
    fLookupIndex = fLookup != nullptr ? fFeatureSet->Lookups()->IndexOf(fLookup) : -2;
    fKnownScripts = WizardKnownScripts();
    fKnownLanguages = WizardKnownLanguages();
    fKnownFeatures = WizardKnownFeatures();
    FillList(lbKnownScripts, fKnownScripts);
    FillList(lbKnownLanguages, fKnownLanguages);
    FillList(lbKnownFeatures, fKnownFeatures);

    const TItemAddPage page = ItemAddStartPage(fScript != nullptr, fLanguage != nullptr, fFeature != nullptr,
                                               fAddingUnlinkedFeature, fCanAddUnlinkedLookup);
    setWindowTitle(ToQString(ItemAddCaption(page)));
    // Back has a target only after NextScript has moved on to the language page, which is where
    // the button is shown again.
    btnBack->hide();
    lblProgress->clear();
    switch (page) {
    case TItemAddPage::ipLookup:
        fStartTab = tsLookup;
        PrepareLookupPage();
        break;
    case TItemAddPage::ipFeature:
        fStartTab = tsFeature;
        PrepareFeaturePage();
        break;
    case TItemAddPage::ipLanguage:
        fStartTab = tsLanguage;
        PrepareLanguagePage();
        break;
    case TItemAddPage::ipScript: {
        // Set before any radio button is checked, because UpdateScriptHint ignores toggles unless
        // the dialog started on the script page.
        fStartTab = tsScript;
        const TOpenTypeFeatureScriptList& scripts = *fFeatureSet->Scripts();
        // While Latin is missing from the feature set, it is offered as the preselected known
        // script; once it exists, the default script is suggested instead.
        if (scripts.FindByEnum(ScriptTag("latn")) == nullptr) {
            lbKnownScripts->setCurrentIndex(IndexOfTag(fKnownScripts, ScriptTag("latn")));
            rbKnownScript->setChecked(true);
        } else {
            rbDefaultScript->setChecked(true);
        }
        // Runs after the Latin test so that it can override its choice. If both latn and DFLT
        // exist, the default script is checked first and then disabled, and the known script takes
        // over with the first list entry that FillList selected.
        if (scripts.FindByEnum(kDefaultScriptTag) != nullptr) {
            rbDefaultScript->setEnabled(false);
            rbKnownScript->setChecked(true);
        }
        // Called explicitly because toggled fires only on a change: if the right button was
        // already checked, the hint and the button caption would not be refreshed.
        UpdateScriptHint();
        break;
    }
    }
    ShowPage(fStartTab);
}

// Keeps the hint and the caption of btnNext in line with the script choice: the default script
// ends the dialog, any other choice leads to the language page. The test at the top keeps a toggle
// on the hidden script page from overwriting the caption another page has set.
void TOpenTypeItemAddFrm::UpdateScriptHint() {
    if (fStartTab != tsScript || pcPages->currentWidget() != tsScript) {
        return;
    }
    if (rbDefaultScript->isChecked()) {
        lblScriptHint->setText(
            QStringLiteral("Click Finish to add the default script along with default language."));
        btnNext->setText(QStringLiteral("&Finish"));
    } else {
        lblScriptHint->setText(QStringLiteral("Click Next to continue, or click Cancel to exit."));
        btnNext->setText(QStringLiteral("&Next"));
    }
}

// Can run more than once, since the user may go back and choose another script. It therefore
// resets the choice and enables the default language again before testing whether the script
// already has one.
void TOpenTypeItemAddFrm::PrepareLanguagePage() {
    rbDefaultLanguage->setEnabled(true);
    rbDefaultLanguage->setChecked(true);
    lbKnownLanguages->setCurrentIndex(fKnownLanguages.empty() ? -1 : 0);
    if (fScript != nullptr && fScript->DefaultLanguage() != nullptr) {
        rbDefaultLanguage->setEnabled(false);
        rbKnownLanguage->setChecked(true);
    }
    // Without a script object, only the tag that NextScript stored in fEnumS is known, so the name
    // is looked up from that.
    lblProgress->setText(fScript != nullptr ? ToQString(fScript->DisplayName())
                                            : ToQString(ScriptCodeToName(fEnumS)));
    btnNext->setText(QStringLiteral("&Finish"));
}

// Lists the candidates in the order of fExistingFeatures, which NextFeature indexes with the combo
// box position; the two must be refilled together.
void TOpenTypeItemAddFrm::PrepareFeaturePage() {
    fExistingFeatures = ItemAddFeatureCandidates(*fFeatureSet, fLanguage);
    lbExistingFeatures->clear();
    for (const TOpenTypeFeature* feature : fExistingFeatures) {
        lbExistingFeatures->addItem(ToQString(feature->DisplayName()));
    }
    lbExistingFeatures->setCurrentIndex(fExistingFeatures.empty() ? -1 : 0);
    rbExistingFeature->setChecked(true);
    // An existing feature can be chosen only if there is a candidate and a language to link it to.
    // Otherwise the choice is disabled and kern is checked, which also clears the existing choice
    // because the buttons are siblings.
    if (fExistingFeatures.empty() || fLanguage == nullptr) {
        rbExistingFeature->setEnabled(false);
        lbExistingFeatures->setEnabled(false);
        rbFeatureTags.front().first->setChecked(true);
    }
    if (fScript != nullptr && fLanguage != nullptr) {
        lblProgress->setText(Joined({fScript->DisplayName(), fLanguage->DisplayName()}));
    }
    btnNext->setText(QStringLiteral("&Finish"));
}

void TOpenTypeItemAddFrm::PrepareLookupPage() {
    fExistingLookups = ItemAddLookupCandidates(*fFeatureSet, fFeature);
    lbExistingLookups->clear();
    for (const TAbstractFeatureSetLookup* lookup : fExistingLookups) {
        lbExistingLookups->addItem(ToQString(lookup->DisplayName()));
    }
    lbExistingLookups->setCurrentIndex(fExistingLookups.empty() ? -1 : 0);
    rbExistingLookup->setChecked(true);
    // As on the feature page, choosing an existing lookup takes a candidate and a feature to link
    // it to.
    if (fExistingLookups.empty() || fFeature == nullptr) {
        rbExistingLookup->setEnabled(false);
        lbExistingLookups->setEnabled(false);
    }
    if (fFeature == nullptr) {
        // The buttons form one exclusive group, so checking a kind also clears rbExistingLookup:
        // the page opens with a kind selected, and an existing lookup has to be picked by the
        // user. With a feature, the kind follows from its tag; without one it is kind 1, single
        // adjustment.
        KindButton(1)->setChecked(true);
    } else {
        KindButton(PreselectedLookupKind(fFeature->Tag().Signature))->setChecked(true);
    }
    btnNext->setText(QStringLiteral("&Finish"));
    if (fScript != nullptr && fLanguage != nullptr && fFeature != nullptr) {
        lblProgress->setText(
            Joined({fScript->DisplayName(), fLanguage->DisplayName(), fFeature->DisplayName()}));
    } else if (fFeature != nullptr) {
        lblProgress->setText(ToQString(fFeature->DisplayName()));
    } else {
        lblProgress->clear();
    }
}

void TOpenTypeItemAddFrm::BackClick() {
    // The step from script to language is the only one that can be undone. If the dialog started
    // on the language page, the script was given by the caller and there is nothing to return to.
    if (pcPages->currentWidget() != tsLanguage || fStartTab != tsScript) {
        return;
    }
    // Has to come before UpdateScriptHint, which returns early unless the script page is the
    // current one.
    ShowPage(tsScript);
    btnBack->hide();
    lblProgress->clear();
    btnNext->setText(QStringLiteral("&Next"));
    UpdateScriptHint();
}

void TOpenTypeItemAddFrm::Refuse(const std::u16string& aMessage) {
    ShowMessageDialog(aMessage, TMsgDlgType::mtError, TMsgDlgButtons{TMsgDlgBtn::mbOK}, 0);
}

void TOpenTypeItemAddFrm::NextClick() {
    // Qt does not support exceptions leaving a slot, so failures from the model functions are
    // caught here and shown like any refusal. The dialog stays open and the user can change the
    // choice.
    try {
        switch (CurrentPage()) {
        case TItemAddPage::ipScript:
            NextScript();
            break;
        case TItemAddPage::ipLanguage:
            NextLanguage();
            break;
        case TItemAddPage::ipFeature:
            NextFeature();
            break;
        case TItemAddPage::ipLookup:
            NextLookup();
            break;
        }
    } catch (const std::exception& e) {
        Refuse(Utf8ToUtf16(e.what()));
    }
}

void TOpenTypeItemAddFrm::NextScript() {
    // Stays empty when the known list has no selection; ItemAddScriptNext receives that empty
    // value and answers with a message or none.
    std::optional<uint32_t> tag;
    if (rbDefaultScript->isChecked()) {
        tag = kDefaultScriptTag;
    } else if (rbKnownScript->isChecked()) {
        tag = EntryTag(lbKnownScripts, fKnownScripts);
    } else {
        tag = CustomTag(FromQString(edCustomScript->text()));
    }
    bool finished = false;
    const std::u16string message = ItemAddScriptNext(*fFeatureSet, tag, finished, fScript, fLanguage);
    if (!message.empty()) {
        Refuse(message);
        return;
    }
    // Set by ItemAddScriptNext when the script step completes the whole addition, so no language
    // page follows.
    if (finished) {
        done(mrOk);
        return;
    }
    // The dereference has no check of its own: it depends on ItemAddScriptNext having answered a
    // missing tag with a message above. The value must be stored before PrepareLanguagePage, which
    // may take the script name from it, and NextLanguage needs it later.
    fEnumS = *tag;
    PrepareLanguagePage();
    ShowPage(tsLanguage);
    btnBack->show();
}

void TOpenTypeItemAddFrm::NextLanguage() {
    std::optional<uint32_t> tag;
    if (rbDefaultLanguage->isChecked()) {
        tag = DefaultLanguageTag;
    } else if (rbKnownLanguage->isChecked()) {
        tag = EntryTag(lbKnownLanguages, fKnownLanguages);
    } else {
        tag = CustomTag(FromQString(edCustomLanguage->text()));
    }
    const std::u16string message = ItemAddLanguageNext(*fFeatureSet, fEnumS, tag, fScript, fLanguage);
    if (!message.empty()) {
        Refuse(message);
        return;
    }
    done(mrOk);
}

// Passes on either an existing feature or a tag; the one not chosen stays empty. The presets are
// handled last because they have no named fields and are found by searching rbFeatureTags.
void TOpenTypeItemAddFrm::NextFeature() {
    TOpenTypeFeature* existing = nullptr;
    std::optional<uint32_t> tag;
    if (rbExistingFeature->isChecked() && rbExistingFeature->isEnabled()) {
        existing = EntryAt(lbExistingFeatures, fExistingFeatures);
    } else if (rbKnownFeature->isChecked()) {
        tag = EntryTag(lbKnownFeatures, fKnownFeatures);
    } else if (rbCustomFeature->isChecked()) {
        tag = CustomTag(FromQString(edCustomFeature->text()));
    } else {
        for (const auto& [button, presetTag] : rbFeatureTags) {
            if (button->isChecked()) {
                tag = presetTag;
            }
        }
    }
    const std::u16string message = ItemAddFeatureNext(*fFeatureSet, fLanguage, existing, tag, fFeature);
    if (!message.empty()) {
        Refuse(message);
        return;
    }
    done(mrOk);
}

void TOpenTypeItemAddFrm::NextLookup() {
    TAbstractFeatureSetLookup* existing = nullptr;
    // Stays 1 when an existing lookup is chosen, since the exclusive group then has no kind button
    // checked.
    int32_t kind = 1;
    if (rbExistingLookup->isChecked() && rbExistingLookup->isEnabled()) {
        existing = EntryAt(lbExistingLookups, fExistingLookups);
    }
    for (const auto& [button, buttonKind] : rbLookupKinds) {
        if (button->isChecked()) {
            kind = buttonKind;
        }
    }
    // Unlike the other steps, this one returns the lookup itself and no message, so only an
    // exception, caught in NextClick, keeps the dialog open.
    fLookup = ItemAddLookupFinish(*fFeatureSet, fFeature, existing, kind, fLookupIndex);
    done(mrOk);
}

} // namespace qm
