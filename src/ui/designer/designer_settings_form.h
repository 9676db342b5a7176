#pragma once
// TFormOpenTypeDesignerSettings ("OpenType Designer Settings"): the colours and switches of the
// designer's visual editing area on the page "Visual Editor", and the layout code editor's appearance on
// the page "Code Editor". The tabs are hidden: the designer opens the first page, the code editor the
// second. OK stores both pages into the application settings; Cancel stores nothing.

#include "ui/shell/base_form.h"

#include <QtWidgets/QDialog>

#include <cstdint>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QTabWidget;
class QWidget;

namespace qm {

class TAppSettings;
class TColorButton;
class TOpenTypeFeatureEditorSettings;

// The pages, as Initialize takes them.
inline constexpr int32_t kDesignerSettingsVisualPage = 0;
inline constexpr int32_t kDesignerSettingsCodePage = 1;

class TFormOpenTypeDesignerSettings : public TZtBaseForm<QDialog> {
public:
    TFormOpenTypeDesignerSettings(QWidget* AOwner, TAppSettings& aSettings);
    ~TFormOpenTypeDesignerSettings() override;

    // Fills both pages from the settings and shows page aTabIndex alone (anything but the code page:
    // the visual page).
    void Initialize(int32_t aTabIndex);
    // After OK: stores both pages.
    void Finalize();

    const TOpenTypeFeatureEditorSettings& CodeSettings() const { return *fCodeSettings; }

    QTabWidget* pcTabs = nullptr;
    QWidget* tsVisualEditor = nullptr;
    QWidget* tsCodeEditor = nullptr;
    TColorButton* btnGrid = nullptr;
    TColorButton* btnBackground = nullptr;
    TColorButton* btnBaseLine = nullptr;
    TColorButton* btnGlyphFillColor = nullptr;
    TColorButton* btnAnchorCloud = nullptr;
    QCheckBox* cbShowGrid = nullptr;
    QCheckBox* cbShowBearings = nullptr;
    QCheckBox* cbShowBaseLine = nullptr;
    QCheckBox* cbFillGlyphOutlines = nullptr;
    QCheckBox* cbShowAnchorCloud = nullptr;
    QLabel* lblSelectedFont = nullptr;
    QPushButton* btnSelectFont = nullptr;
    QCheckBox* cbShowLineNumbers = nullptr;
    QCheckBox* cbUseLineWrapping = nullptr;
    QComboBox* cbQuickPick = nullptr;
    QComboBox* cbElement = nullptr;
    TColorButton* btnForeground = nullptr;
    TColorButton* btnBackgroundColor = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;
    QPushButton* btnHelp = nullptr;

private:
    QWidget* BuildVisualPage();
    QWidget* BuildCodePage();
    // Shows the code settings on the code page.
    void ShowCodeSettings();
    // Fills the two colour buttons for the element chosen.
    void ShowElementColors();
    void ElementColorChanged(bool aForeground);
    void QuickPickChosen(int aIndex);
    void SelectFontClick();

    TAppSettings& fSettings;
    std::unique_ptr<TOpenTypeFeatureEditorSettings> fCodeSettings;
    bool fChanging = false;
    bool fLoading = true;
};

// Makes the dialog the code editor's Settings command: on its code page over aSettings (loaded from and,
// on OK, saved to them), handing the chosen appearance back to the editor. aSettings must outlive the
// installation; an empty install (SetCodeEditorSettingsDialog({})) removes it.
void InstallCodeEditorSettingsDialog(TAppSettings& aSettings);

} // namespace qm
