#pragma once
// TSubsetsForm: the variable fonts an export writes from one variable font, each with a name, an
// optional file name and the subsets that pin an axis to one value or narrow its range and move its
// default. The form edits its own copy of the font's list; whoever shows it takes the copy after OK, so
// Cancel leaves the font's list as it was.

#include "ui/shell/base_form.h"

#include <QtWidgets/QDialog>

#include <memory>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace qm {

class TFontContainer;
class TVFSubset;
class TVFVariableFont;
class TVFVariableFonts;

class TSubsetsForm : public TZtBaseForm<QDialog> {
public:
    explicit TSubsetsForm(QWidget* aParent = nullptr);
    ~TSubsetsForm() override;

    // The axis names of the font in axis order, a copy of its variable-font list, the first font
    // selected.
    void Initialize(const TFontContainer& aFontContainer);
    // Nothing: the caller takes VariableFonts().
    void Finalize();

    // The working copy; after OK, the edited list.
    TVFVariableFonts& VariableFonts() const { return *fVariableFonts; }
    TVFVariableFont* SelectedVariableFont() const { return fSelectedVariableFont; }
    TVFSubset* SelectedSubset() const { return fSelectedSubset; }

    QAction* acAddVariableFont = nullptr;
    QAction* acDeleteVariableFont = nullptr;
    QAction* acMoveUpVariableFont = nullptr;
    QAction* acMoveDownVariableFont = nullptr;
    QTreeWidget* vstVariableFonts = nullptr;
    QLineEdit* edName = nullptr;
    QLineEdit* edFileName = nullptr;
    QAction* acAddSubset = nullptr;
    QAction* acDeleteSubset = nullptr;
    QAction* acMoveUpSubset = nullptr;
    QAction* acMoveDownSubset = nullptr;
    QTreeWidget* vstSubsets = nullptr;
    QComboBox* cbAxis = nullptr;
    QCheckBox* cbSingleValue = nullptr;
    QLabel* lblDefault = nullptr;
    QLabel* lblDefaultHint = nullptr;
    QLineEdit* edDefault = nullptr;
    QLineEdit* edMinimum = nullptr;
    QLineEdit* edMaximum = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;
    QPushButton* btnHelp = nullptr;

    // Esc: Cancel.
    void reject() override;

protected:
    void showEvent(QShowEvent* aEvent) override;

private:
    void FillVariableFonts();
    void VariableFontSelectionChanged(bool aForce);
    void SubsetSelectionChanged();
    void LoadSubsetEditor();
    void UpdateVariableFontActions();
    void UpdateSubsetActions();
    void RedrawVariableFont(TVFVariableFont* aFont);
    void RedrawSubset(TVFSubset* aSubset);

    void AddVariableFont();
    void DeleteVariableFonts();
    void MoveVariableFont(int aDelta);
    void AddSubset();
    void DeleteSubsets();
    void MoveSubset(int aDelta);

    void NameEdited();
    void FileNameEdited();
    void AxisEdited(const QString& aText);
    void DefaultEdited();
    void MinimumEdited();
    void MaximumEdited();
    void SingleValueToggled(bool aChecked);

    void AssignImageLists();

    const TFontContainer* fFontContainer = nullptr;
    std::unique_ptr<TVFVariableFonts> fVariableFonts;
    TVFVariableFont* fSelectedVariableFont = nullptr;
    TVFSubset* fSelectedSubset = nullptr;
    bool fUpdating = false;
    bool fScreenFollowed = false;
};

} // namespace qm
