#pragma once
// TOTLFRenameForm: a new name for the lookup selected in the feature tree or, when no lookup is
// selected, for the selected feature. A name that is blank or another lookup's (another feature's),
// letter case ignored, is refused and the dialog stays open.

#include <QtWidgets/QDialog>

#include <string>

class QGroupBox;
class QLineEdit;
class QPushButton;

namespace qm {

class TAbstractFeatureSetLookup;
class TOpenTypeFeature;
class TOpenTypeFeatureSet;

class TOTLFRenameForm : public QDialog {
public:
    explicit TOTLFRenameForm(QWidget* aParent = nullptr);

    // Remembers the current name and puts it into the edit.
    void Initialize();
    void Finalize() {}

    std::u16string fOriginalName;
    TOpenTypeFeatureSet* fFeatureSet = nullptr;
    TOpenTypeFeature* fFeature = nullptr;
    TAbstractFeatureSetLookup* fLookup = nullptr;

    QGroupBox* gbChangeName = nullptr;
    QLineEdit* edCustom = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;
    QPushButton* btnHelp = nullptr;

private:
    void OKClick();
};

} // namespace qm
