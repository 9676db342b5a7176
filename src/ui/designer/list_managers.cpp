/*
 * Shows the list dialogs and runs them over the layout model. In a manager, an action changes the
 * model through the TManagedNameList and then RebuildList refills the list box from it, so row i
 * in the box stands for entry i. The lookup selection keeps the same pairing between its rows and
 * fOffered, and changes nothing itself: SelectRuleLookups adds the chosen lookups after OK. The
 * Execute functions check that there is something to edit, suspend the edited data where a manager
 * may free parts of it, and return mrOk or mrCancel.
 */
#include "ui/designer/list_managers.h"

#include "layout/model/context_lookup_base.h"
#include "layout/model/feature_set.h"
#include "layout/model/feature_set_lookup.h"
#include "layout/model/lookup_lists.h"
#include "ui/designer/activedata/active_data.h"
#include "ui/designer/activedata/active_gsub_data.h"
#include "ui/designer/activedata/lookup_edit_suspension.h"
#include "ui/designer/list_manager_rules.h"
#include "ui/dialogs/dialog_helpers.h"
#include "ui/dialogs/system_font.h"
#include "ui/shell/input_query.h"
#include "ui/shell/qt_text.h"

#include <QtGui/QAction>
#include <QtGui/QKeySequence>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace qm {

namespace {

constexpr int32_t kSelectLookupTableHelpContext = 158;

// A QPushButton does not follow a QAction by itself, so clicks are passed on and the enabled state
// is copied whenever the action reports a change. The caption is read once, here. The button
// starts enabled; the UpdateActions call that ends the form's constructor brings it in step.
QPushButton* ActionButton(QWidget* aParent, QAction* aAction, const QString& aName) {
    auto* button = new QPushButton(aAction->text(), aParent);
    button->setObjectName(aName);
    QObject::connect(button, &QPushButton::clicked, aAction, &QAction::trigger);
    QObject::connect(aAction, &QAction::changed, button,
                     [button, aAction] { button->setEnabled(aAction->isEnabled()); });
    return button;
}

} // namespace

TListManagerForm::TListManagerForm(QWidget* aOwner, std::unique_ptr<TManagedNameList> aList)
    : TZtBaseForm<QDialog>(aOwner), fList(std::move(aList)) {
    resize(360, 300);
    ApplySystemFontAndColor(this, 0);
    fListBox = new QListWidget(this);
    fListBox->setSelectionMode(QAbstractItemView::ExtendedSelection);

    const auto makeAction = [this](const QString& aName, const QString& aCaption,
                                   const QKeySequence& aShortcut) {
        auto* action = new QAction(aCaption, this);
        action->setObjectName(aName);
        action->setShortcut(aShortcut);
        // The action must be added to the window for its shortcut to work there; the button made
        // from it does not register the key.
        addAction(action);
        return action;
    };
    acNewLookup = makeAction(QStringLiteral("acNewLookup"), QStringLiteral("Add..."), {});
    acRename = makeAction(QStringLiteral("acRename"), QStringLiteral("Rename"), QKeySequence(Qt::Key_F2));
    acDelete = makeAction(QStringLiteral("acDelete"), QStringLiteral("Delete"), {});
    acMoveUp = makeAction(QStringLiteral("acMoveUp"), QStringLiteral("Move &Up"), {});
    acMovedown = makeAction(QStringLiteral("acMovedown"), QStringLiteral("Move &Down"), {});
    acEditSelectAll = makeAction(QStringLiteral("acEditSelectAll"), QStringLiteral("Select &All"),
                                 QKeySequence(Qt::CTRL | Qt::Key_A));

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(ActionButton(this, acNewLookup, QStringLiteral("btnAdd")));
    buttons->addWidget(ActionButton(this, acRename, QStringLiteral("btnRename")));
    buttons->addWidget(ActionButton(this, acDelete, QStringLiteral("btnDelete")));
    buttons->addWidget(ActionButton(this, acMoveUp, QStringLiteral("btnMoveUp")));
    buttons->addWidget(ActionButton(this, acMovedown, QStringLiteral("btnMoveDown")));
    buttons->addStretch();
    btnClose = new QPushButton(QStringLiteral("&Close"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setDefault(true);
    buttons->addWidget(btnClose);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(fListBox, 1);
    layout->addLayout(buttons);

    connect(acNewLookup, &QAction::triggered, this, [this] { AddClick(); });
    connect(acRename, &QAction::triggered, this, [this] { RenameClick(); });
    connect(acDelete, &QAction::triggered, this, [this] { DeleteClick(); });
    connect(acMoveUp, &QAction::triggered, this, [this] { MoveClick(true); });
    connect(acMovedown, &QAction::triggered, this, [this] { MoveClick(false); });
    connect(acEditSelectAll, &QAction::triggered, this, [this] {
        fListBox->selectAll();
        UpdateActions();
    });
    connect(btnClose, &QPushButton::clicked, this, [this] { done(mrOk); });
    // Selection and current row can change apart from each other, as with Ctrl+click, and the
    // action states depend on both.
    connect(fListBox, &QListWidget::itemSelectionChanged, this, [this] { UpdateActions(); });
    connect(fListBox, &QListWidget::currentRowChanged, this, [this] { UpdateActions(); });
    UpdateActions();
}

// Defaulted here because the header only declares TManagedNameList, and the unique_ptr needs the
// full type to delete it.
TListManagerForm::~TListManagerForm() = default;

void TListManagerForm::Initialize() {
    RebuildList(-1);
}

std::vector<int32_t> TListManagerForm::SelectedRows() const {
    std::vector<int32_t> rows;
    for (int32_t row = 0; row < fListBox->count(); ++row) {
        if (fListBox->item(row)->isSelected()) {
            rows.push_back(row);
        }
    }
    return rows;
}

void TListManagerForm::UpdateActions() {
    const TListManagerActionStates states = ListManagerActionStates(
        fListBox->currentRow(), fListBox->count(), static_cast<int32_t>(SelectedRows().size()));
    acRename->setEnabled(states.Rename);
    acDelete->setEnabled(states.Delete);
    acMoveUp->setEnabled(states.MoveUp);
    acMovedown->setEnabled(states.MoveDown);
}

void TListManagerForm::RebuildList(int32_t aRow) {
    {
        // Blocked while the list is emptied and refilled, or clear and setCurrentRow would run
        // UpdateActions on a half-built list. With -1 no row becomes current, so Rename, Delete
        // and the moves are off afterwards.
        const QSignalBlocker blocker(fListBox);
        fListBox->clear();
        for (int32_t i = 0; i < fList->Count(); ++i) {
            fListBox->addItem(ToQString(fList->DisplayName(i)));
        }
        if (aRow >= 0 && aRow < fListBox->count()) {
            fListBox->setCurrentRow(aRow, QItemSelectionModel::ClearAndSelect);
        }
    }
    UpdateActions();
}

void TListManagerForm::AddClick() {
    // The input box gets the proposal in name and leaves the user's text there; cancelling leaves
    // the model and the list as they were.
    std::u16string name = fList->ProposedName();
    if (!ExecuteInputQuery(this, fList->AddCaption(), fList->AddPrompt(), name)) {
        return;
    }
    RebuildList(fList->Add(name));
}

void TListManagerForm::RenameClick() {
    const int32_t row = fListBox->currentRow();
    if (!acRename->isEnabled() || row < 0 || row >= fList->Count()) {
        return;
    }
    std::u16string name = fList->Name(row);
    if (!ExecuteInputQuery(this, u"Enter new name", u"New name", name)) {
        return;
    }
    fList->Rename(row, name);
    RebuildList(row);
}

void TListManagerForm::DeleteClick() {
    if (!acDelete->isEnabled()) {
        return;
    }
    // The rows serve directly as model positions. Several entries can go at once without adjusting
    // rows here, as TManagedNameList::Delete handles the order.
    fList->Delete(SelectedRows());
    RebuildList(-1);
}

void TListManagerForm::MoveClick(bool aUp) {
    QAction* action = aUp ? acMoveUp : acMovedown;
    if (!action->isEnabled()) {
        return;
    }
    // Move returns where the entry now stands, so the selection follows it: row 2 moved up is
    // selected again as row 1, ready for another step.
    RebuildList(fList->Move(fListBox->currentRow(), aUp));
}

// aLookup must not be null, as it is dereferenced for the base class. lbLookups is a second name
// for the base's fListBox, not another widget.
TSubLookupMgr::TSubLookupMgr(QWidget* AOwner, TAbstractFeatureSetLookup* aLookup)
    : TListManagerForm(AOwner, std::make_unique<TSubTableNameList>(*aLookup)), fLookup(aLookup) {
    setObjectName(QStringLiteral("SubLookupMgr"));
    setWindowTitle(QStringLiteral("Subtable Manager"));
    lbLookups = fListBox;
    lbLookups->setObjectName(QStringLiteral("lbLookups"));
}

// As in TSubLookupMgr, aLookupSub must not be null and lbRules is the base's own list box.
TRuleMgr::TRuleMgr(QWidget* AOwner, TAbstractContextBaseLookupSub* aLookupSub)
    : TListManagerForm(AOwner, std::make_unique<TRuleNameList>(*aLookupSub)), fLookupSub(aLookupSub) {
    setObjectName(QStringLiteral("RuleMgr"));
    setWindowTitle(QStringLiteral("Rule Manager"));
    lbRules = fListBox;
    lbRules->setObjectName(QStringLiteral("lbRules"));
}

TSelectLookupTableForm::TSelectLookupTableForm(QWidget* AOwner, TOpenTypeFeatureSet* aFeatureSet)
    : TZtBaseForm<QDialog>(AOwner), fFeatureSet(aFeatureSet),
      fExcludeList(std::make_unique<TFeatureSetLookupReferenceList>(aFeatureSet)) {
    setObjectName(QStringLiteral("SelectLookupTableForm"));
    setWindowTitle(QStringLiteral("Select lookup table"));
    resize(360, 320);
    ApplySystemFontAndColor(this, 0);
    lblLookupTables = new QLabel(QStringLiteral("&Lookup Table:"), this);
    lbLookupTables = new QListWidget(this);
    lbLookupTables->setObjectName(QStringLiteral("lbLookupTables"));
    lbLookupTables->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lblLookupTables->setBuddy(lbLookupTables);
    const TDialogButtonRow buttonRow = MakeDialogButtonRow(
        this, QStringLiteral("OK"), QStringLiteral("Cancel"), kSelectLookupTableHelpContext);
    btnOK = buttonRow.OK;
    btnCancel = buttonRow.Cancel;
    btnHelp = buttonRow.Help;
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblLookupTables);
    layout->addWidget(lbLookupTables, 1);
    layout->addLayout(buttonRow.Row);
    connect(btnOK, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
    connect(lbLookupTables, &QListWidget::itemDoubleClicked, this, [this] { done(mrOk); });
}

// Needs the full type of the exclude list, which the header only declares.
TSelectLookupTableForm::~TSelectLookupTableForm() = default;

void TSelectLookupTableForm::Initialize() {
    // fOffered keeps the lookup pointers in the order of the rows, so it must be refilled together
    // with the list box. Exclusions added after this call have no effect on what is offered.
    fOffered = SelectableRuleLookups(*fFeatureSet, *fExcludeList);
    lbLookupTables->clear();
    for (const TAbstractFeatureSetLookup* lookup : fOffered) {
        lbLookupTables->addItem(ToQString(lookup->DisplayName()));
    }
}

std::vector<TAbstractFeatureSetLookup*> TSelectLookupTableForm::SelectedLookups() const {
    std::vector<TAbstractFeatureSetLookup*> lookups;
    // Stops at the shorter of the two lists, so a row without a matching fOffered entry is never
    // looked up.
    for (int32_t row = 0; row < lbLookupTables->count() && row < static_cast<int32_t>(fOffered.size());
         ++row) {
        if (lbLookupTables->item(row)->isSelected()) {
            lookups.push_back(fOffered[static_cast<size_t>(row)]);
        }
    }
    return lookups;
}

namespace {

// Shared by both managers. The form goes before the counters are updated, and they are updated
// whichever result the dialog gave, because the edits are already in the model: mrCancel here does
// not mean that nothing changed.
template <class TForm, class TOwned>
TModalResult RunManager(QWidget* aOwner, TOwned* aOwned, TOpenTypeFeatureSet* aFeatureSet) {
    auto form = CreateZtForm<TForm>(aOwner, aOwned);
    form->Initialize();
    const TModalResult result = form->exec();
    if (result == mrOk) {
        form->Finalize();
    }
    form.reset();
    if (aFeatureSet != nullptr) {
        aFeatureSet->UpdateReferenceCounters();
    }
    return result == mrOk ? mrOk : mrCancel;
}

} // namespace

TModalResult ExecuteSubTableManager(QWidget* aOwner, TActiveData& aData) {
    TAbstractFeatureSetLookup* lookup = aData.Lookup();
    if (lookup == nullptr) {
        return mrCancel;
    }
    // Declared before the run, so it is destroyed only after RunManager has closed the form and
    // updated the reference counters. The lookup pointer was taken before, while the data still
    // holds it.
    const TLookupEditSuspension suspension(aData);
    return RunManager<TSubLookupMgr>(aOwner, lookup, lookup->FeatureSet());
}

TModalResult ExecuteRuleManager(QWidget* aOwner, TActiveChainedContextData& aData) {
    TAbstractContextBaseLookupSub* sub = aData.SubTable();
    if (sub == nullptr) {
        return mrCancel;
    }
    const TLookupEditSuspension suspension(aData);
    return RunManager<TRuleMgr>(aOwner, sub, sub->FeatureSet());
}

namespace {

// A template because the two data classes only need to share Lookup and AddSubstTable by name. The
// exclusions go in before Initialize, which reads them, and the rule is touched only after OK.
template <class TData> TModalResult SelectRuleLookups(QWidget* aOwner, TData& aData) {
    TAbstractFeatureSetLookup* edited = aData.Lookup();
    if (edited == nullptr || edited->FeatureSet() == nullptr) {
        return mrCancel;
    }
    auto form = CreateZtForm<TSelectLookupTableForm>(aOwner, edited->FeatureSet());
    AddRuleLookupExclusions(*form->fExcludeList, *edited->FeatureSet(), *edited);
    form->Initialize();
    if (form->exec() != mrOk) {
        return mrCancel;
    }
    form->Finalize();
    for (TAbstractFeatureSetLookup* lookup : form->SelectedLookups()) {
        aData.AddSubstTable(lookup);
    }
    return mrOk;
}

} // namespace

TModalResult ExecuteSelectLookupTable(QWidget* aOwner, TActiveChainedContextData& aData) {
    return SelectRuleLookups(aOwner, aData);
}

TModalResult ExecuteSelectLookupTable(QWidget* aOwner, TActiveGSUBReverseData& aData) {
    return SelectRuleLookups(aOwner, aData);
}

} // namespace qm
