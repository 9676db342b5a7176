/*
 * Runs one modal dialog over two pages of settings, of which the caller shows one. The constructor
 * builds the widgets with design values, Initialize loads the application settings into them, and
 * after an OK the caller runs Finalize to write both pages back. The visual page's values live in
 * its widgets until then, while the code page edits a private TOpenTypeFeatureEditorSettings
 * object that its handlers keep current. The flags fLoading and fChanging keep colour buttons
 * filled by code from being taken for user edits. The dialog also serves as the code editor's
 * settings command, through a callback that hands the edited object back.
 */
#include "ui/designer/designer_settings_form.h"

#include "foundation/application_settings.h"
#include "foundation/colors.h"
#include "ui/designer/codeeditor/code_editor_form.h"
#include "ui/designer/codeeditor/feature_editor_settings.h"
#include "ui/dialogs/dialog_helpers.h"
#include "ui/dialogs/system_font.h"
#include "ui/shell/color_button.h"
#include "ui/shell/qt_text.h"

#include <QtGui/QFont>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFontDialog>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

namespace qm {

namespace {

constexpr int32_t kDesignerSettingsHelpContext = 349;
constexpr int kMinFontSize = 4;
constexpr int kMaxFontSize = 64;
// Position of "Editor" in cbElement. The handlers treat any other index as the line numbers, so a
// third element would need its own branches.
constexpr int kEditorElement = 0;

// The settings keep ARGB; the buttons show colour values, without alpha.
TColor ArgbToButtonColor(TAlphaColor aColor) {
    // ARGB has red in bits 16 to 23, the button colour in its lowest byte: the baseline's ARGB
    // 0xFFFF0000 matches the design value 0x0000FF given to btnBaseLine.
    return static_cast<TColor>(SwapRedBlue(aColor));
}

TColorButton* MakeColorButton(const QString& aCaption, const QString& aName, TColor aDesignColor,
                              QWidget* aParent) {
    auto* button = new TColorButton(aCaption, aParent);
    button->setObjectName(aName);
    button->SetDefaultColor(aDesignColor);
    button->SetColor(aDesignColor);
    return button;
}

QCheckBox* MakeCheckBox(const QString& aCaption, const QString& aName, QWidget* aParent) {
    auto* box = new QCheckBox(aCaption, aParent);
    box->setObjectName(aName);
    return box;
}

} // namespace

// fLoading is true from its initialiser through the whole construction, so a colour change
// reported while the pages are built does not reach fCodeSettings. The OK and Cancel buttons just
// end exec with mrOk or mrCancel; storing is left to the caller.
TFormOpenTypeDesignerSettings::TFormOpenTypeDesignerSettings(QWidget* AOwner, TAppSettings& aSettings)
    : TZtBaseForm<QDialog>(AOwner), fSettings(aSettings),
      fCodeSettings(std::make_unique<TOpenTypeFeatureEditorSettings>()) {
    fCodeSettings->LoadFromSettings(fSettings);
    setObjectName(QStringLiteral("FormOpenTypeDesignerSettings"));
    setWindowTitle(QStringLiteral("OpenType Designer Settings"));
    resize(420, 300);
    ApplySystemFontAndColor(this, 0);
    // The page builders parent their pages to pcTabs and their handlers use fCodeSettings, so both
    // must exist before the builders run.
    pcTabs = new QTabWidget(this);
    pcTabs->setObjectName(QStringLiteral("pcTabs"));
    tsVisualEditor = BuildVisualPage();
    tsCodeEditor = BuildCodePage();
    pcTabs->addTab(tsVisualEditor, QStringLiteral("Visual Editor"));
    pcTabs->addTab(tsCodeEditor, QStringLiteral("Code Editor"));
    const TDialogButtonRow buttonRow = MakeDialogButtonRow(
        this, QStringLiteral("&OK"), QStringLiteral("&Cancel"), kDesignerSettingsHelpContext);
    btnOK = buttonRow.OK;
    btnCancel = buttonRow.Cancel;
    btnHelp = buttonRow.Help;
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pcTabs, 1);
    layout->addLayout(buttonRow.Row);
    connect(btnOK, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
    fLoading = false;
}

// Defined here because the unique_ptr needs the complete TOpenTypeFeatureEditorSettings, which the
// header only forward declares.
TFormOpenTypeDesignerSettings::~TFormOpenTypeDesignerSettings() = default;

QWidget* TFormOpenTypeDesignerSettings::BuildVisualPage() {
    auto* page = new QWidget(pcTabs);
    page->setObjectName(QStringLiteral("tsVisualEditor"));
    auto* colors = new QGroupBox(QStringLiteral(" Colors "), page);
    btnGrid = MakeColorButton(QStringLiteral("Grid"), QStringLiteral("btnGrid"), 0xC0C0C0, colors);
    btnBackground =
        MakeColorButton(QStringLiteral("Background"), QStringLiteral("btnBackground"), 0xFFFFFF, colors);
    btnBaseLine =
        MakeColorButton(QStringLiteral("Baseline"), QStringLiteral("btnBaseLine"), 0x0000FF, colors);
    btnGlyphFillColor =
        MakeColorButton(QStringLiteral("Glyph outlines"), QStringLiteral("btnGlyphFillColor"), 0, colors);
    btnAnchorCloud = MakeColorButton(QStringLiteral("Anchor cloud"), QStringLiteral("btnAnchorCloud"),
                                     ArgbToButtonColor(0xFF80B0F0), colors);
    cbShowGrid = MakeCheckBox(QStringLiteral("Show grid"), QStringLiteral("cbShowGrid"), colors);
    cbShowBearings = MakeCheckBox(QStringLiteral("Show bearings"), QStringLiteral("cbShowBearings"), colors);
    cbShowBaseLine = MakeCheckBox(QStringLiteral("Show baseline"), QStringLiteral("cbShowBaseLine"), colors);
    cbFillGlyphOutlines =
        MakeCheckBox(QStringLiteral("Fill glyph outlines"), QStringLiteral("cbFillGlyphOutlines"), colors);
    cbShowAnchorCloud =
        MakeCheckBox(QStringLiteral("Show anchor cloud"), QStringLiteral("cbShowAnchorCloud"), colors);
    auto* grid = new QGridLayout(colors);
    const std::pair<TColorButton*, QCheckBox*> rows[] = {{btnGrid, cbShowGrid},
                                                         {btnBackground, cbShowBearings},
                                                         {btnBaseLine, cbShowBaseLine},
                                                         {btnGlyphFillColor, cbFillGlyphOutlines},
                                                         {btnAnchorCloud, cbShowAnchorCloud}};
    int row = 0;
    for (const auto& [button, box] : rows) {
        grid->addWidget(button, row, 0);
        grid->addWidget(box, row, 1);
        ++row;
    }
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(colors);
    layout->addStretch();
    return page;
}

QWidget* TFormOpenTypeDesignerSettings::BuildCodePage() {
    auto* page = new QWidget(pcTabs);
    page->setObjectName(QStringLiteral("tsCodeEditor"));
    auto* options = new QGroupBox(QStringLiteral(" Editor Options "), page);
    lblSelectedFont = new QLabel(options);
    lblSelectedFont->setObjectName(QStringLiteral("lblSelectedFont"));
    btnSelectFont = new QPushButton(QStringLiteral("Select"), options);
    btnSelectFont->setObjectName(QStringLiteral("btnSelectFont"));
    cbShowLineNumbers =
        MakeCheckBox(QStringLiteral("Show line numbers"), QStringLiteral("cbShowLineNumbers"), options);
    cbUseLineWrapping =
        MakeCheckBox(QStringLiteral("Use line wrapping"), QStringLiteral("cbUseLineWrapping"), options);
    // Set before the toggled handlers are connected below, so these design values do not overwrite
    // the flags the constructor loaded into fCodeSettings.
    cbShowLineNumbers->setChecked(true);
    cbUseLineWrapping->setChecked(true);
    auto* fontRow = new QHBoxLayout;
    fontRow->addWidget(new QLabel(QStringLiteral("Font:"), options));
    fontRow->addWidget(lblSelectedFont, 1);
    fontRow->addWidget(btnSelectFont);
    auto* optionsLayout = new QVBoxLayout(options);
    optionsLayout->addLayout(fontRow);
    optionsLayout->addWidget(cbShowLineNumbers);
    optionsLayout->addWidget(cbUseLineWrapping);

    auto* colors = new QGroupBox(QStringLiteral(" Colors "), page);
    cbQuickPick = new QComboBox(colors);
    cbQuickPick->setObjectName(QStringLiteral("cbQuickPick"));
    // The index is converted to and from TQuickPickSetting by number, so the entries must stay in
    // the order of that enum's values.
    cbQuickPick->addItems(
        {QStringLiteral("Custom"), QStringLiteral("Default Light"), QStringLiteral("Default Dark")});
    cbElement = new QComboBox(colors);
    cbElement->setObjectName(QStringLiteral("cbElement"));
    cbElement->addItems({QStringLiteral("Editor"), QStringLiteral("Line numbers")});
    btnForeground =
        MakeColorButton(QStringLiteral("Foreground:"), QStringLiteral("btnForeground"), 0, colors);
    btnBackgroundColor = MakeColorButton(QStringLiteral("Background:"), QStringLiteral("btnBackgroundColor"),
                                         0xFFFFFF, colors);
    auto* colorsLayout = new QFormLayout(colors);
    colorsLayout->addRow(QStringLiteral("Quick pick:"), cbQuickPick);
    colorsLayout->addRow(QStringLiteral("Element:"), cbElement);
    colorsLayout->addRow(btnForeground, btnBackgroundColor);

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(options);
    layout->addWidget(colors);
    layout->addStretch();

    connect(btnSelectFont, &QPushButton::clicked, this, [this] { SelectFontClick(); });
    connect(cbShowLineNumbers, &QCheckBox::toggled, this,
            [this](bool aOn) { fCodeSettings->fShowLineNumbers = aOn; });
    connect(cbUseLineWrapping, &QCheckBox::toggled, this,
            [this](bool aOn) { fCodeSettings->fUseLineWrapping = aOn; });
    // activated fires for a user's choice but not for setCurrentIndex, so ShowCodeSettings and
    // ElementColorChanged can move the selection without applying a quick pick.
    // currentIndexChanged also fires from code, which does no harm since ShowElementColors only
    // refills the buttons.
    connect(cbQuickPick, &QComboBox::activated, this, [this](int aIndex) { QuickPickChosen(aIndex); });
    connect(cbElement, &QComboBox::currentIndexChanged, this, [this] { ShowElementColors(); });
    btnForeground->OnChange = [this] { ElementColorChanged(true); };
    btnBackgroundColor->OnChange = [this] { ElementColorChanged(false); };
    return page;
}

// Can be run again on the same form: it reloads fCodeSettings too, so edits not yet stored by
// Finalize are dropped.
void TFormOpenTypeDesignerSettings::Initialize(int32_t aTabIndex) {
    fLoading = true;
    btnGlyphFillColor->SetColor(ArgbToButtonColor(fSettings.OTDGlyphFillColor));
    btnGrid->SetColor(ArgbToButtonColor(fSettings.KerningColorGridLines));
    btnBackground->SetColor(ArgbToButtonColor(fSettings.KerningColorBackground));
    btnBaseLine->SetColor(ArgbToButtonColor(fSettings.KerningColorBaseLine));
    btnAnchorCloud->SetColor(ArgbToButtonColor(fSettings.KerningColorAnchorCloud));
    cbFillGlyphOutlines->setChecked(fSettings.OTDFillGlyphOutlines);
    cbShowGrid->setChecked(fSettings.KerningShowGridLines);
    cbShowBearings->setChecked(fSettings.KerningShowBearingLines);
    cbShowBaseLine->setChecked(fSettings.KerningShowBaseLine);
    cbShowAnchorCloud->setChecked(fSettings.KerningShowAnchorCloud);
    fCodeSettings->LoadFromSettings(fSettings);
    ShowCodeSettings();
    fLoading = false;
    ShowPageControlTabs(pcTabs, false);
    // The index is compared with the code page alone, so 0, -1 or 7 all give the visual page. The
    // chosen page is made current last, after the hiding, which can itself change the current tab.
    QWidget* shown = aTabIndex == kDesignerSettingsCodePage ? tsCodeEditor : tsVisualEditor;
    for (int page = pcTabs->count() - 1; page >= 0; --page) {
        pcTabs->setTabVisible(page, pcTabs->widget(page) == shown);
    }
    pcTabs->setCurrentWidget(shown);
}

void TFormOpenTypeDesignerSettings::ShowCodeSettings() {
    // The caller's value is put back instead of false: Initialize calls this with fLoading already
    // true and clears it itself, while QuickPickChosen and SelectFontClick come with false.
    const bool loading = fLoading;
    fLoading = true;
    cbQuickPick->setCurrentIndex(static_cast<int>(fCodeSettings->QuickPick()));
    lblSelectedFont->setText(ToQString(fCodeSettings->EditorFontText()));
    cbShowLineNumbers->setChecked(fCodeSettings->fShowLineNumbers);
    cbUseLineWrapping->setChecked(fCodeSettings->fUseLineWrapping);
    fLoading = loading;
    ShowElementColors();
}

// Moves both buttons to the chosen element, defaults first. fChanging is set around the SetColor
// calls, so that a button reporting its new colour does not make ElementColorChanged write it back
// and turn the quick pick to Custom.
void TFormOpenTypeDesignerSettings::ShowElementColors() {
    fChanging = true;
    if (cbElement->currentIndex() == kEditorElement) {
        btnForeground->SetDefaultColor(0);
        btnBackgroundColor->SetDefaultColor(0xFFFFFF);
        btnForeground->SetColor(fCodeSettings->fEditorForeColor);
        btnBackgroundColor->SetColor(fCodeSettings->fEditorBackColor);
    } else {
        btnForeground->SetDefaultColor(0x808080);
        btnBackgroundColor->SetDefaultColor(0xF4F4F4);
        btnForeground->SetColor(fCodeSettings->fLineForeColor);
        btnBackgroundColor->SetColor(fCodeSettings->fLineBackColor);
    }
    fChanging = false;
}

// Stores the colour of the button named by aForeground into one of four fields, by the element
// chosen: with "Line numbers" selected and aForeground false, the target is fLineBackColor.
void TFormOpenTypeDesignerSettings::ElementColorChanged(bool aForeground) {
    if (fLoading || fChanging) {
        return;
    }
    const bool editor = cbElement->currentIndex() == kEditorElement;
    TColor& target = aForeground ? (editor ? fCodeSettings->fEditorForeColor : fCodeSettings->fLineForeColor)
                                 : (editor ? fCodeSettings->fEditorBackColor : fCodeSettings->fLineBackColor);
    target = (aForeground ? btnForeground : btnBackgroundColor)->Color();
    // A colour changed by hand no longer belongs to a ready-made scheme. Moving the box does not
    // run QuickPickChosen, so fCodeSettings is told separately.
    cbQuickPick->setCurrentIndex(static_cast<int>(TQuickPickSetting::qpsCustom));
    fCodeSettings->ForceQuickPick(TQuickPickSetting::qpsCustom);
}

void TFormOpenTypeDesignerSettings::QuickPickChosen(int aIndex) {
    fCodeSettings->SetQuickPick(QuickPickOfOrdinal(aIndex));
    ShowCodeSettings();
}

void TFormOpenTypeDesignerSettings::SelectFontClick() {
    const TEditorFont& current = fCodeSettings->EditorFont();
    // A stored size outside the bounds is pulled in first: 0 opens the dialog at 4, 100 at 64.
    QFontDialog dialog(QFont(ToQString(current.Name), std::clamp(current.Size, kMinFontSize, kMaxFontSize)),
                       this);
    dialog.setObjectName(QStringLiteral("FontDialog"));
    dialog.setOption(QFontDialog::MonospacedFonts);
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    const QFont chosen = dialog.selectedFont();
    // pointSize gives -1 for a font sized in pixels; the clamp turns that into 4.
    fCodeSettings->SetEditorFont(TEditorFont{FromQString(chosen.family()),
                                             std::clamp(chosen.pointSize(), kMinFontSize, kMaxFontSize)});
    ShowCodeSettings();
}

void TFormOpenTypeDesignerSettings::Finalize() {
    // The button colours carry no alpha, so each goes back as opaque ARGB: 0x0000FF becomes
    // 0xFFFF0000. An alpha below 0xFF in the old setting is not kept.
    fSettings.OTDGlyphFillColor = ColorToOpaqueArgb(btnGlyphFillColor->Color());
    fSettings.KerningColorGridLines = ColorToOpaqueArgb(btnGrid->Color());
    fSettings.KerningColorBackground = ColorToOpaqueArgb(btnBackground->Color());
    fSettings.KerningColorBaseLine = ColorToOpaqueArgb(btnBaseLine->Color());
    fSettings.KerningColorAnchorCloud = ColorToOpaqueArgb(btnAnchorCloud->Color());
    fSettings.OTDFillGlyphOutlines = cbFillGlyphOutlines->isChecked();
    fSettings.KerningShowGridLines = cbShowGrid->isChecked();
    fSettings.KerningShowBearingLines = cbShowBearings->isChecked();
    fSettings.KerningShowBaseLine = cbShowBaseLine->isChecked();
    fSettings.KerningShowAnchorCloud = cbShowAnchorCloud->isChecked();
    {
        // The box only mirrors fCodeSettings, so it is brought in line without a signal that could
        // start a handler while the settings are being stored.
        const QSignalBlocker blocker(cbQuickPick);
        cbQuickPick->setCurrentIndex(static_cast<int>(fCodeSettings->QuickPick()));
    }
    fCodeSettings->fShowLineNumbers = cbShowLineNumbers->isChecked();
    fCodeSettings->fUseLineWrapping = cbUseLineWrapping->isChecked();
    fCodeSettings->SaveToSettings(fSettings);
}

void InstallCodeEditorSettingsDialog(TAppSettings& aSettings) {
    // The callback keeps a reference to aSettings and builds a new form on each run, so a run
    // starts from the current settings; a cancel returns false with aCodeSettings untouched.
    SetCodeEditorSettingsDialog([&aSettings](QWidget* aOwner, TOpenTypeFeatureEditorSettings& aCodeSettings) {
        auto form = CreateZtForm<TFormOpenTypeDesignerSettings>(aOwner, aSettings);
        form->Initialize(kDesignerSettingsCodePage);
        if (form->exec() != mrOk) {
            return false;
        }
        // Finalize comes before Assign because it still writes the two flags into the object that
        // CodeSettings returns; Assign in turn must run while the form lives, as the form owns
        // that object.
        form->Finalize();
        aCodeSettings.Assign(form->CodeSettings());
        return true;
    });
}

} // namespace qm
