#pragma once
// TExportSettingsForm: how one project's font is exported, for desktop fonts and for web fonts
// separately (which instances, the outline format, components and contours, colour tables, glyph
// names, hinting, open contours, the output folder and what happens to existing files). The settings
// live in the project's export-settings store; the form reads them at once and writes every row of
// both pages back on OK. Shown with one page before an export (OK reads "Export") or with both as a
// plain settings dialog.

#include "platform/dialog_hooks.h"
#include "ui/dialogs/export_settings_rules.h"
#include "ui/shell/base_form.h"

#include <QtWidgets/QDialog>

#include <array>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QToolButton;
class QWidget;

namespace qm {

class TMemIniFileEx;
class TQuillmoorProject;
class TTrueTypeFontManager;

class TExportSettingsForm : public TZtBaseForm<QDialog> {
public:
    // The manager's project and its store; the controls are loaded at once.
    explicit TExportSettingsForm(TTrueTypeFontManager& aFontManager, QWidget* aParent = nullptr);
    ~TExportSettingsForm() override;

    // The page (and the tabs) of the style; the settings style opens on the page used last.
    void Initialize(TExportSettingsFormStyle aStyle);

    // The controls of one page.
    struct TPageControls {
        QWidget* Page = nullptr;
        std::array<QLabel*, kExportSettingsRowCount> Labels{};
        std::array<QComboBox*, kExportSettingsRowCount> Combos{};
        QLabel* lblPath = nullptr;
        QLineEdit* edPath = nullptr;
        QToolButton* btnPath = nullptr;

        QComboBox* Combo(TExportSettingsRow aRow) const { return Combos[static_cast<size_t>(aRow)]; }
        QLabel* Label(TExportSettingsRow aRow) const { return Labels[static_cast<size_t>(aRow)]; }
    };

    QTabWidget* pcExport = nullptr;
    TPageControls fDesktop;
    TPageControls fWeb;
    QPushButton* btnSubsets = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;
    QPushButton* btnHelp = nullptr;

    TExportSettingsFormStyle Style() const { return fStyle; }

    // Esc: Cancel.
    void reject() override;

private:
    TPageControls MakePage(const QString& aName, bool aWeb);
    void LoadPage(TPageControls& aPage, std::u16string_view aSection);
    TExportSettingsPage PageState(const TPageControls& aPage) const;
    void UpdateGui();
    void UpdatePage(TPageControls& aPage);
    void HideOpenContourRows();
    void ChooseFolder(TPageControls& aPage);
    void btnOkClick();
    void btnSubsetsClick();

    TTrueTypeFontManager* fFontManager = nullptr;
    TQuillmoorProject* fProject = nullptr;
    TMemIniFileEx* fSettings = nullptr;
    TExportSettingsFormStyle fStyle = TExportSettingsFormStyle::esfsSettings;
    bool fIsVariable = false;
    bool fIsSymbol = false;
    bool fUpdating = false;
};

// Shows the form for a TExportSettingsRequest (the dialog hook's "TExportSettingsForm"): mrOk once the
// settings are stored and the folder of an export style exists.
TModalResult ShowExportSettingsForm(TDialogRequest& aRequest, QWidget* aParent);

} // namespace qm
