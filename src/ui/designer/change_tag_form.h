#pragma once
// TChangeTagForm: the new tag of the script, language system or feature selected in the feature tree,
// chosen as the default tag, from the known tags or typed. TDeleteFeatureLookupForm: how a feature or a
// lookup is to be deleted. Both apply the rules of feature_item_rules.h; the feature tree asks its delete
// questions through the functions at the end.

#include "ui/designer/feature_item_rules.h"
#include "ui/shell/base_form.h"

#include <QtWidgets/QDialog>

#include <cstdint>
#include <vector>

class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QWidget;

namespace qm {

class TOpenTypeFeature;
class TOpenTypeFeatureLanguage;
class TOpenTypeFeatureScript;
class TOpenTypeFeatureSet;
struct TFeatureTreeDeleteQuestions;

class TChangeTagForm : public TZtBaseForm<QDialog> {
public:
    explicit TChangeTagForm(QWidget* aParent = nullptr);

    // The feature when fFeature is set; else the language system fLanguage (of the script fScript) when
    // set; else the script fScript.
    void Initialize();
    void Finalize() {}

    TOpenTypeFeatureSet* fFeatureSet = nullptr;
    TOpenTypeFeatureScript* fScript = nullptr;
    TOpenTypeFeatureLanguage* fLanguage = nullptr;
    TOpenTypeFeature* fFeature = nullptr;

    QGroupBox* gbChangeTag = nullptr;
    QRadioButton* rbDefault = nullptr;
    QRadioButton* rbPredefined = nullptr;
    QComboBox* lbPredefined = nullptr;
    QRadioButton* rbCustom = nullptr;
    QLineEdit* edCustom = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;
    QPushButton* btnHelp = nullptr;

protected:
    bool eventFilter(QObject* aWatched, QEvent* aEvent) override;

private:
    void OKClick();
    TOpenTypeFeatureScript* ScriptOfLanguage() const;

    std::vector<TTagListEntry> fEntries;
};

class TDeleteFeatureLookupForm : public TZtBaseForm<QDialog> {
public:
    explicit TDeleteFeatureLookupForm(QWidget* aParent = nullptr);

    void Initialize(TDeleteConfirmationType aType, TDeleteConfirmationOpts aOptions);
    // The decision of the choice made (0, 1, 2).
    int32_t Decision() const;

    QGroupBox* rgOptions = nullptr;
    std::vector<QRadioButton*> fChoices;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

private:
    TDeleteConfirmationOpts fOptions;
};

// The delete dialog shown modally: 0 the reference under the parent, 1 every reference, 2 the item
// itself, -1 cancelled.
int32_t AskDeleteFeature(TDeleteConfirmationOpts aOptions, QWidget* aParent = nullptr);
int32_t AskDeleteLookup(TDeleteConfirmationOpts aOptions, QWidget* aParent = nullptr);
// Yes/no confirmations; true on Yes.
bool ConfirmDeleteScript();
bool ConfirmDeleteLanguage();
bool ConfirmDeleteVariation();
// The feature tree's delete questions answered by the functions above (dialogs owned by aParent).
TFeatureTreeDeleteQuestions FeatureTreeDeleteQuestions(QWidget* aParent);

} // namespace qm
