#pragma once
// The designer's small list dialogs over the layout model: TSubLookupMgr ("Subtable Manager") adds,
// renames, deletes and reorders the subtables of one lookup, TRuleMgr ("Rule Manager") the rules of one
// contextual subtable, and TSelectLookupTableForm ("Select lookup table") picks the lookups a rule is to
// call. The managers change the model at once; when they close, every change is in it.
//
// ExecuteSubTableManager and ExecuteRuleManager are how the designer runs a manager over the data under
// edit: the data is set aside while the dialog runs (lookup_edit_suspension.h), so nothing draws a
// subtable or rule the manager may free, and the references are recounted afterwards. The designer wraps
// the call in its lookup-change bracket and refreshes its page and tree when it returns.

#include "platform/shell_services.h"
#include "ui/shell/base_form.h"

#include <QtWidgets/QDialog>

#include <memory>
#include <vector>

class QAction;
class QLabel;
class QListWidget;
class QPushButton;

namespace qm {

class TAbstractContextBaseLookupSub;
class TAbstractFeatureSetLookup;
class TActiveChainedContextData;
class TActiveData;
class TActiveGSUBReverseData;
class TFeatureSetLookupReferenceList;
class TManagedNameList;
class TOpenTypeFeatureSet;

// The window both managers share over the list they edit.
class TListManagerForm : public TZtBaseForm<QDialog> {
public:
    TListManagerForm(QWidget* aOwner, std::unique_ptr<TManagedNameList> aList);
    ~TListManagerForm() override;

    // Fills the list.
    void Initialize();
    void Finalize() {}

    // The rows selected, in list order.
    std::vector<int32_t> SelectedRows() const;
    // Recomputes the enabled states of the actions.
    void UpdateActions();

    QListWidget* ListBox() const { return fListBox; }

    QAction* acNewLookup = nullptr;
    QAction* acRename = nullptr;
    QAction* acDelete = nullptr;
    QAction* acMoveUp = nullptr;
    QAction* acMovedown = nullptr;
    QAction* acEditSelectAll = nullptr;
    QPushButton* btnClose = nullptr;

protected:
    QListWidget* fListBox = nullptr;

private:
    // Rebuilds the list from the model and makes aRow the one selected entry (none: -1).
    void RebuildList(int32_t aRow);
    void AddClick();
    void RenameClick();
    void DeleteClick();
    void MoveClick(bool aUp);

    std::unique_ptr<TManagedNameList> fList;
};

class TSubLookupMgr : public TListManagerForm {
public:
    TSubLookupMgr(QWidget* AOwner, TAbstractFeatureSetLookup* aLookup);

    QListWidget* lbLookups = nullptr;
    TAbstractFeatureSetLookup* fLookup;
};

class TRuleMgr : public TListManagerForm {
public:
    TRuleMgr(QWidget* AOwner, TAbstractContextBaseLookupSub* aLookupSub);

    QListWidget* lbRules = nullptr;
    TAbstractContextBaseLookupSub* fLookupSub;
};

class TSelectLookupTableForm : public TZtBaseForm<QDialog> {
public:
    TSelectLookupTableForm(QWidget* AOwner, TOpenTypeFeatureSet* aFeatureSet);
    ~TSelectLookupTableForm() override;

    // Lists every lookup offered (SelectableRuleLookups).
    void Initialize();
    void Finalize() {}
    // The lookups selected, in list order.
    std::vector<TAbstractFeatureSetLookup*> SelectedLookups() const;

    TOpenTypeFeatureSet* fFeatureSet;
    // The lookups not to offer; the caller fills it before Initialize.
    std::unique_ptr<TFeatureSetLookupReferenceList> fExcludeList;

    QLabel* lblLookupTables = nullptr;
    QListWidget* lbLookupTables = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;
    QPushButton* btnHelp = nullptr;

private:
    std::vector<TAbstractFeatureSetLookup*> fOffered;
};

// Runs the subtable manager of the data's lookup over aOwner (nothing without a lookup: mrCancel).
TModalResult ExecuteSubTableManager(QWidget* aOwner, TActiveData& aData);
// Runs the rule manager of the data's contextual subtable (nothing without one: mrCancel).
TModalResult ExecuteRuleManager(QWidget* aOwner, TActiveChainedContextData& aData);

// The "Add..." of a rule's referenced lookups: offers every lookup the rule may call (not the lookup
// edited, nothing of the other table, of no known kind or of contextual positioning) and on OK adds those
// chosen, in list order, to the selected rule (the reverse chaining subtable). Nothing without a lookup.
TModalResult ExecuteSelectLookupTable(QWidget* aOwner, TActiveChainedContextData& aData);
TModalResult ExecuteSelectLookupTable(QWidget* aOwner, TActiveGSUBReverseData& aData);

} // namespace qm
