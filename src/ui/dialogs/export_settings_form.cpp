/*
 * Shows the export settings as two pages of combo boxes, desktop and web, each with an output
 * folder. Controls are the working copy: LoadPage fills them from the project's settings,
 * PageState reads them back into a plain state, and UpdatePage passes that state through the
 * shared rules and writes the outcome to the combos. The fUpdating flag keeps such writes from
 * starting another round. OK stores both pages, and in the two export styles it also demands an
 * existing folder. Call Initialize after construction and before exec, since it sets the style
 * that OK and the destructor go by.
 */
#include "ui/dialogs/export_settings_form.h"

#include "document/dialog_requests.h"
#include "document/font_manager.h"
#include "document/project.h"
#include "document/project_meta.h"
#include "fontcontainer/font_container.h"
#include "foundation/application_settings.h"
#include "platform/shell_services.h"
#include "platform/snippets.h"
#include "rtl/files.h"
#include "shell/select_folder.h"
#include "ui/dialogs/dialog_helpers.h"
#include "ui/dialogs/subsets_form.h"
#include "ui/dialogs/system_font.h"
#include "ui/shell/qt_text.h"

#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

namespace qm {

namespace {

constexpr int32_t kExportSettingsHelpContext = 199;

constexpr TSnippetRec kExportSettingsCaption{u"Forms.ExportSettingsForm.Caption", u"Font Export Settings"};
constexpr TSnippetRec kExportDesktopCaption{u"FormFontExportDesktop", u"Export as Desktop Font (ttf/otf)"};
constexpr TSnippetRec kExportWebCaption{u"FormFontExportWeb", u"Export as Web Font (woff/woff2)"};
constexpr TSnippetRec kExportButton{u"GlobalText.Export", u"Export"};
constexpr TSnippetRec kInvalidOutputFolder{u"Forms.ExportSettingsForm.InvalidFolder",
                                           u"Please provide a valid output folder."};

// These must match the order in which the constructor adds the tabs.
constexpr int kExportDesktopPage = 0;
constexpr int kExportWebPage = 1;

// The grid rows of a page: the combos in their order, the web page's WOFF versions beside "Export",
// the output folder after the open contours, the existing files last.
int GridRow(TExportSettingsRow aRow) {
    // The existing files skip one row, which kPathGridRow gives to the output folder. Were
    // esrOpenContours 5, the folder would stand in row 6 and the existing files in row 7. A row
    // handled by the default case must therefore not number above esrOpenContours, or it would
    // share a cell with one of these.
    switch (aRow) {
    case TExportSettingsRow::esrWoffVersions:
        return 0;
    case TExportSettingsRow::esrExistingFiles:
        return static_cast<int>(TExportSettingsRow::esrOpenContours) + 2;
    default:
        return static_cast<int>(aRow);
    }
}

constexpr int kPathGridRow = static_cast<int>(TExportSettingsRow::esrOpenContours) + 1;

// Turns "/fonts//" into "/fonts". The last character is never removed, so "/" stays the root and
// does not become an empty path.
std::u16string WithoutTrailingSeparator(std::u16string aFolder) {
    while (aFolder.size() > 1 && (aFolder.back() == u'/' || aFolder.back() == u'\\')) {
        aFolder.pop_back();
    }
    return aFolder;
}

// Empty when the name has no separator, and also when its only separator is the first character;
// ChooseFolder then moves on to its next candidate.
std::u16string ProjectFolderOf(const std::u16string& aFileName) {
    const size_t slash = aFileName.find_last_of(u"/\\");
    return slash == std::u16string::npos ? std::u16string() : aFileName.substr(0, slash);
}

} // namespace

// The font manager must have a project, because its settings are taken here without a check;
// ShowExportSettingsForm tests this beforehand. A missing font is allowed and is treated as
// neither variable nor symbol.
TExportSettingsForm::TExportSettingsForm(TTrueTypeFontManager& aFontManager, QWidget* aParent)
    : TZtBaseForm<QDialog>(aParent), fFontManager(&aFontManager), fProject(aFontManager.Project()),
      fSettings(&aFontManager.Project()->ExportSettings()) {
    setObjectName(QStringLiteral("ExportSettingsForm"));
    setWindowTitle(ToQString(SnippetText(kExportSettingsCaption)));
    ApplySystemFontAndColor(this, 0);

    pcExport = new QTabWidget(this);
    pcExport->setObjectName(QStringLiteral("pcExport"));
    fDesktop = MakePage(QStringLiteral("tsDesktop"), false);
    fWeb = MakePage(QStringLiteral("tsWeb"), true);
    pcExport->addTab(fDesktop.Page, QStringLiteral("Desktop Font (ttf/otf)"));
    pcExport->addTab(fWeb.Page, QStringLiteral("Web Font (woff/woff2)"));

    const TDialogButtonRow buttonRow = MakeDialogButtonRow(
        this, QStringLiteral("&OK"), QStringLiteral("&Cancel"), kExportSettingsHelpContext);
    btnOK = buttonRow.OK;
    btnCancel = buttonRow.Cancel;
    btnHelp = buttonRow.Help;
    btnSubsets = new QPushButton(QStringLiteral("Subsets..."), this);
    btnSubsets->setObjectName(QStringLiteral("btnSubsets"));
    buttonRow.Row->insertWidget(0, btnSubsets);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(pcExport);
    layout->addLayout(buttonRow.Row);

    connect(btnOK, &QPushButton::clicked, this, [this] { btnOkClick(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
    connect(btnSubsets, &QPushButton::clicked, this, [this] { btnSubsetsClick(); });

    // Loading.
    const TFontContainer* font = fFontManager->FontContainer();
    fIsVariable = font != nullptr && font->IsVariable();
    fIsSymbol = font != nullptr && font->IsSymbol();
    // Without a variable font there are no instances to choose, so the desktop page loses that
    // row. The web page reuses it: its label becomes "Version" and the WOFF versions combo moves
    // from the right-hand columns into the place of the hidden instances combo. The hidden combos
    // still exist, so they are loaded and stored like the others.
    if (!fIsVariable) {
        fDesktop.Label(TExportSettingsRow::esrInstances)->hide();
        fDesktop.Combo(TExportSettingsRow::esrInstances)->hide();
        auto* grid = static_cast<QGridLayout*>(fWeb.Page->layout());
        fWeb.Label(TExportSettingsRow::esrInstances)->setText(QStringLiteral("Version"));
        fWeb.Combo(TExportSettingsRow::esrInstances)->hide();
        fWeb.Label(TExportSettingsRow::esrWoffVersions)->hide();
        QComboBox* versions = fWeb.Combo(TExportSettingsRow::esrWoffVersions);
        // Taken out of its old cell first, so that the grid does not hold the same widget twice.
        grid->removeWidget(versions);
        grid->addWidget(versions, GridRow(TExportSettingsRow::esrInstances), 1);
        btnSubsets->hide();
    }
    LoadPage(fDesktop, kExportSettingsDesktopSection);
    LoadPage(fWeb, kExportSettingsWebSection);
    const auto openContours = [](const TPageControls& aPage) {
        return aPage.Combo(TExportSettingsRow::esrOpenContours)->currentIndex();
    };
    // Tested only after both pages are loaded: the rows stay visible when either page has
    // something other than the first item stored, so that a choice in effect is not concealed.
    if (!fFontManager->AppSettings().FontEnableOpenContours && openContours(fDesktop) == 0 &&
        openContours(fWeb) == 0) {
        HideOpenContourRows();
    }
    // LoadPage holds updates back, so the rules run here for the first time on the loaded values.
    UpdateGui();
    adjustSize();
}

// Remembers the open tab whether the form ended with OK or Cancel, but only in the settings style;
// the export styles pick the page themselves and must not overwrite the user's last one. The tab
// widget is still alive here, since Qt deletes child widgets later, in the base destructor.
TExportSettingsForm::~TExportSettingsForm() {
    if (fStyle == TExportSettingsFormStyle::esfsSettings && fFontManager != nullptr) {
        fFontManager->MutableAppSettings().ExportSettingsPage = pcExport->currentIndex();
    }
}

// Builds one page from the row definitions and returns its control pointers by value. The web page
// gets a control for every row; the desktop page leaves the WOFF versions null, which is why loops
// over Combos test each pointer.
TExportSettingsForm::TPageControls TExportSettingsForm::MakePage(const QString& aName, bool aWeb) {
    TPageControls page;
    page.Page = new QWidget(pcExport);
    page.Page->setObjectName(aName);
    auto* grid = new QGridLayout(page.Page);
    const QString prefix = aWeb ? QStringLiteral("Web") : QStringLiteral("Desktop");
    for (int32_t i = 0; i < kExportSettingsRowCount; ++i) {
        const auto row = static_cast<TExportSettingsRow>(i);
        if (row == TExportSettingsRow::esrWoffVersions && !aWeb) {
            continue;
        }
        const TExportSettingsRowDef& def = ExportSettingsRowDef(row);
        auto* label = new QLabel(ToQString(def.Label), page.Page);
        label->setObjectName(QStringLiteral("lbl") + prefix + ToQString(def.Key));
        auto* combo = new QComboBox(page.Page);
        combo->setObjectName(QStringLiteral("cb") + prefix + ToQString(def.Key));
        for (std::u16string_view item : def.Items) {
            combo->addItem(ToQString(item));
        }
        label->setBuddy(combo);
        if (row == TExportSettingsRow::esrWoffVersions) {
            grid->addWidget(label, GridRow(row), 2);
            grid->addWidget(combo, GridRow(row), 3);
        } else {
            grid->addWidget(label, GridRow(row), 0);
            grid->addWidget(combo, GridRow(row), 1);
        }
        page.Labels[static_cast<size_t>(i)] = label;
        page.Combos[static_cast<size_t>(i)] = combo;
        // A change in the first three rows does not run the rules again; a change in another row
        // does. The connection is made after the items are added, because the first item moves an
        // empty combo's index from -1 to 0 and the signal would reach UpdateGui while the pages
        // are still being built.
        switch (row) {
        case TExportSettingsRow::esrGlyphNames:
        case TExportSettingsRow::esrHinting:
        case TExportSettingsRow::esrWoffVersions:
            break;
        default:
            connect(combo, &QComboBox::currentIndexChanged, this, [this] { UpdateGui(); });
            break;
        }
    }
    page.lblPath = new QLabel(QStringLiteral("Output Folder"), page.Page);
    page.edPath = new QLineEdit(page.Page);
    page.edPath->setObjectName(QStringLiteral("ed") + prefix + QStringLiteral("Path"));
    page.btnPath = new QToolButton(page.Page);
    page.btnPath->setObjectName(QStringLiteral("btn") + prefix + QStringLiteral("Path"));
    page.btnPath->setText(QStringLiteral("..."));
    page.lblPath->setBuddy(page.edPath);
    auto* pathRow = new QHBoxLayout;
    pathRow->addWidget(page.edPath, 1);
    pathRow->addWidget(page.btnPath);
    grid->addWidget(page.lblPath, kPathGridRow, 0);
    grid->addLayout(pathRow, kPathGridRow, 1, 1, 3);
    grid->setColumnStretch(1, 1);
    // The empty row below the last one takes the spare height, so the controls stay together at
    // the top.
    grid->setRowStretch(GridRow(TExportSettingsRow::esrExistingFiles) + 1, 1);
    // The click handler outlives the local page, so it must refer to the member that the
    // constructor assigns the result to.
    TPageControls* target = aWeb ? &fWeb : &fDesktop;
    connect(page.btnPath, &QToolButton::clicked, this, [this, target] { ChooseFolder(*target); });
    return page;
}

void TExportSettingsForm::LoadPage(TPageControls& aPage, std::u16string_view aSection) {
    const TExportSettingsPage state =
        ReadExportSettingsPage(*fSettings, aSection, fFontManager->AppSettings().SaveDialogInitialDirNew);
    // Each setCurrentIndex may signal a change. Without the flag the rules would run on a page
    // that is only partly loaded and could alter rows still to be set.
    fUpdating = true;
    for (int32_t i = 0; i < kExportSettingsRowCount; ++i) {
        if (QComboBox* combo = aPage.Combos[static_cast<size_t>(i)]) {
            combo->setCurrentIndex(state.Items[static_cast<size_t>(i)]);
        }
    }
    aPage.edPath->setText(ToQString(state.Path));
    fUpdating = false;
}

// Gives a complete state even for a page that lacks a combo: that row gets its default item, so
// the desktop page also has a WOFF versions value to store. Every row starts out enabled, and the
// rules decide anew on each pass which ones are not.
TExportSettingsPage TExportSettingsForm::PageState(const TPageControls& aPage) const {
    TExportSettingsPage state;
    for (int32_t i = 0; i < kExportSettingsRowCount; ++i) {
        const QComboBox* combo = aPage.Combos[static_cast<size_t>(i)];
        state.Items[static_cast<size_t>(i)] =
            combo != nullptr ? combo->currentIndex()
                             : ExportSettingsRowDef(static_cast<TExportSettingsRow>(i)).DefaultItem;
        state.Enabled[static_cast<size_t>(i)] = true;
    }
    state.Path = FromQString(aPage.edPath->text());
    return state;
}

// A change on one page refreshes both, each from its own controls. Calls that arrive while a page
// is being written return at once.
void TExportSettingsForm::UpdateGui() {
    if (fUpdating) {
        return;
    }
    UpdatePage(fDesktop);
    UpdatePage(fWeb);
}

void TExportSettingsForm::UpdatePage(TPageControls& aPage) {
    TExportSettingsPage state = PageState(aPage);
    ApplyExportSettingsRules(state, fIsVariable, fIsSymbol);
    // The combos signal the changes made below; without the flag each would call UpdateGui again
    // from inside this loop. The rules thus see the state once per change, and their outcome is
    // not fed through them a second time.
    fUpdating = true;
    for (int32_t i = 0; i < kExportSettingsRowCount; ++i) {
        if (QComboBox* combo = aPage.Combos[static_cast<size_t>(i)]) {
            combo->setCurrentIndex(state.Items[static_cast<size_t>(i)]);
            combo->setEnabled(state.Enabled[static_cast<size_t>(i)]);
        }
    }
    fUpdating = false;
}

// Hides the rows only; their values still go through PageState and are stored on OK.
void TExportSettingsForm::HideOpenContourRows() {
    for (TPageControls* page : {&fDesktop, &fWeb}) {
        page->Label(TExportSettingsRow::esrOpenContours)->hide();
        page->Combo(TExportSettingsRow::esrOpenContours)->hide();
    }
}

void TExportSettingsForm::Initialize(TExportSettingsFormStyle aStyle) {
    fStyle = aStyle;
    switch (aStyle) {
    case TExportSettingsFormStyle::esfsExportFont:
    // The style decides the page, so the tabs are hidden and the user cannot switch to the page
    // whose folder OK would not check.
    case TExportSettingsFormStyle::esfsExportWebfont: {
        const bool web = aStyle == TExportSettingsFormStyle::esfsExportWebfont;
        ShowPageControlTabs(pcExport, false);
        pcExport->setCurrentIndex(web ? kExportWebPage : kExportDesktopPage);
        setWindowTitle(ToQString(SnippetText(web ? kExportWebCaption : kExportDesktopCaption)));
        btnOK->setText(ToQString(SnippetText(kExportButton)));
        break;
    }
    case TExportSettingsFormStyle::esfsSettings: {
        ShowPageControlTabs(pcExport, true);
        const int32_t page = fFontManager->AppSettings().ExportSettingsPage;
        // A remembered index outside the two tabs, such as -1 or 5, opens the first one.
        pcExport->setCurrentIndex(page >= 0 && page < pcExport->count() ? page : 0);
        break;
    }
    }
}

// The dialog starts in the folder typed on the page if it exists, else in the project file's
// folder, else in the last folder remembered. The variable folder is both that start and the
// answer; on a cancel neither the page nor the remembered folder changes.
void TExportSettingsForm::ChooseFolder(TPageControls& aPage) {
    const std::u16string edited = WithoutTrailingSeparator(FromQString(aPage.edPath->text()));
    const std::u16string projectFolder = ProjectFolderOf(fProject->FileName());
    std::u16string folder;
    if (!edited.empty() && DirectoryExists(edited)) {
        folder = edited;
    } else if (!projectFolder.empty() && DirectoryExists(projectFolder)) {
        folder = projectFolder;
    } else {
        folder = fFontManager->AppSettings().SaveDialogInitialDirNew;
    }
    if (!SelectExistingFolder(folder, {})) {
        return;
    }
    aPage.edPath->setText(ToQString(folder));
    // One remembered folder serves both pages, and LoadPage also passes it along when it reads the
    // settings.
    fFontManager->MutableAppSettings().SaveDialogInitialDirNew = folder;
}

// Storing comes before the folder test, so a Cancel after a refusal leaves the new values in the
// settings.
void TExportSettingsForm::btnOkClick() {
    // Every row of both pages is stored, also when the folder is refused below.
    WriteExportSettingsPage(*fSettings, kExportSettingsDesktopSection, PageState(fDesktop));
    WriteExportSettingsPage(*fSettings, kExportSettingsWebSection, PageState(fWeb));
    fSettings->WriteInteger(u"", u"version", kExportSettingsVersion);
    // Stays null in the settings style, where an empty or missing folder is accepted. When
    // exporting, only the folder of the page being exported counts.
    const TPageControls* checked = nullptr;
    if (fStyle == TExportSettingsFormStyle::esfsExportFont) {
        checked = &fDesktop;
    } else if (fStyle == TExportSettingsFormStyle::esfsExportWebfont) {
        checked = &fWeb;
    }
    if (checked != nullptr) {
        const std::u16string folder = FromQString(checked->edPath->text());
        if (folder.empty() || !DirectoryExists(folder)) {
            ShowMessageDialog(SnippetText(kInvalidOutputFolder), TMsgDlgType::mtError,
                              TMsgDlgButtons{TMsgDlgBtn::mbOK}, 0);
            // The form stays open so that the folder can be corrected.
            return;
        }
    }
    done(mrOk);
}

// An accepted subset list goes to the font manager at once, and cancelling the export settings
// afterwards does not take it back. Finalize comes before VariableFonts is read.
void TExportSettingsForm::btnSubsetsClick() {
    TFontContainer* font = fFontManager->FontContainer();
    if (font == nullptr) {
        return;
    }
    auto form = CreateZtForm<TSubsetsForm>(this);
    form->Initialize(*font);
    if (form->exec() != mrOk) {
        return;
    }
    form->Finalize();
    fFontManager->ReplaceVariableFonts(form->VariableFonts());
}

// Qt calls this for Escape and for the window's close button, so both end with the same result as
// the Cancel button.
void TExportSettingsForm::reject() {
    done(mrCancel);
}

// The request must really be a TExportSettingsRequest, since the cast is not checked. Style 0
// exports a desktop font, 1 a web font, and any other value opens the plain settings. The caller
// gets mrOk or mrCancel and nothing else; a missing font manager or project counts as cancelled.
TModalResult ShowExportSettingsForm(TDialogRequest& aRequest, QWidget* aParent) {
    auto& request = static_cast<TExportSettingsRequest&>(aRequest);
    if (request.FontManager == nullptr || request.FontManager->Project() == nullptr) {
        return mrCancel;
    }
    TExportSettingsFormStyle style = TExportSettingsFormStyle::esfsSettings;
    if (request.Style == 0) {
        style = TExportSettingsFormStyle::esfsExportFont;
    } else if (request.Style == 1) {
        style = TExportSettingsFormStyle::esfsExportWebfont;
    }
    auto form = CreateZtForm<TExportSettingsForm>(*request.FontManager, aParent);
    form->Initialize(style);
    return form->exec() == mrOk ? mrOk : mrCancel;
}

} // namespace qm
