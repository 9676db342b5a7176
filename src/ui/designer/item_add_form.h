#pragma once
// TOpenTypeItemAddFrm: the wizard that adds one script, language system, feature or lookup to the layout
// model, starting on the page that the item selected in the feature tree calls for (feature_item_rules.h
// decides the page and every change). The caller sets fScript, fLanguage, fFeature and fLookup to the
// tree's current items and the two unlinked flags, calls Initialize and shows the wizard modally; after OK
// the four fields hold the items added or used.

#include "ui/designer/feature_item_rules.h"
#include "ui/shell/base_form.h"

#include <QtWidgets/QDialog>

#include <cstdint>
#include <utility>
#include <vector>

class QButtonGroup;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QWidget;

namespace qm {

class TAbstractFeatureSetLookup;
class TOpenTypeFeature;
class TOpenTypeFeatureLanguage;
class TOpenTypeFeatureScript;
class TOpenTypeFeatureSet;

class TOpenTypeItemAddFrm : public TZtBaseForm<QDialog> {
public:
    explicit TOpenTypeItemAddFrm(QWidget* aParent = nullptr);

    void Initialize(TOpenTypeFeatureSet* aFeatureSet);
    // The page shown.
    TItemAddPage CurrentPage() const;

    TOpenTypeFeatureSet* fFeatureSet = nullptr;
    QWidget* fStartTab = nullptr;
    uint32_t fEnumS = 0;
    int32_t fLookupIndex = -2;
    TOpenTypeFeatureScript* fScript = nullptr;
    TOpenTypeFeatureLanguage* fLanguage = nullptr;
    TOpenTypeFeature* fFeature = nullptr;
    TAbstractFeatureSetLookup* fLookup = nullptr;
    bool fAddingUnlinkedFeature = false;
    bool fCanAddUnlinkedLookup = false;

    QLabel* lblProgress = nullptr;
    QTabWidget* pcPages = nullptr;
    QWidget* tsScript = nullptr;
    QWidget* tsLanguage = nullptr;
    QWidget* tsFeature = nullptr;
    QWidget* tsLookup = nullptr;
    QPushButton* btnBack = nullptr;
    QPushButton* btnNext = nullptr;
    QPushButton* btnCancel = nullptr;
    QPushButton* btnHelp = nullptr;

    // Script page.
    QRadioButton* rbDefaultScript = nullptr;
    QRadioButton* rbKnownScript = nullptr;
    QComboBox* lbKnownScripts = nullptr;
    QRadioButton* rbCustomScript = nullptr;
    QLineEdit* edCustomScript = nullptr;
    QLabel* lblScriptHint = nullptr;
    // Language page.
    QRadioButton* rbDefaultLanguage = nullptr;
    QRadioButton* rbKnownLanguage = nullptr;
    QComboBox* lbKnownLanguages = nullptr;
    QRadioButton* rbCustomLanguage = nullptr;
    QLineEdit* edCustomLanguage = nullptr;
    // Feature page; rbFeatureTags are kern, mark, mkmk, liga, smcp, subs.
    QRadioButton* rbExistingFeature = nullptr;
    QComboBox* lbExistingFeatures = nullptr;
    std::vector<std::pair<QRadioButton*, uint32_t>> rbFeatureTags;
    QRadioButton* rbKnownFeature = nullptr;
    QComboBox* lbKnownFeatures = nullptr;
    QRadioButton* rbCustomFeature = nullptr;
    QLineEdit* edCustomFeature = nullptr;
    // Lookup page: the existing lookup and the thirteen kinds act as one group.
    QRadioButton* rbExistingLookup = nullptr;
    QComboBox* lbExistingLookups = nullptr;
    QGroupBox* gbGPOS = nullptr;
    QGroupBox* gbGSUB = nullptr;
    std::vector<std::pair<QRadioButton*, int32_t>> rbLookupKinds;

protected:
    bool eventFilter(QObject* aWatched, QEvent* aEvent) override;

private:
    void BuildScriptPage();
    void BuildLanguagePage();
    void BuildFeaturePage();
    void BuildLookupPage();
    void ShowPage(QWidget* aPage);
    void PrepareLanguagePage();
    void PrepareFeaturePage();
    void PrepareLookupPage();
    void UpdateScriptHint();
    void BackClick();
    void NextClick();
    void NextScript();
    void NextLanguage();
    void NextFeature();
    void NextLookup();
    void Refuse(const std::u16string& aMessage);
    QRadioButton* KindButton(int32_t aKind) const;

    QButtonGroup* fLookupChoices = nullptr;
    std::vector<TTagListEntry> fKnownScripts;
    std::vector<TTagListEntry> fKnownLanguages;
    std::vector<TTagListEntry> fKnownFeatures;
    std::vector<TOpenTypeFeature*> fExistingFeatures;
    std::vector<TAbstractFeatureSetLookup*> fExistingLookups;
};

} // namespace qm
