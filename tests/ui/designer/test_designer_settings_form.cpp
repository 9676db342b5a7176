// The designer's settings dialog on screen: the page its caller asks for, colours between the settings'
// ARGB and the buttons, the code page's presets and hand-picked colours, and what OK and Cancel store.

#include "ui/designer/designer_settings_form.h"

#include "document/font_manager.h"
#include "fontcontainer/font_container.h"
#include "foundation/application_settings.h"
#include "layout/model/feature_set.h"
#include "rtl/strings.h"
#include "support/system_font_paths.h"
#include "support/temp_folder.h"
#include "ui/designer/codeeditor/code_editor_form.h"
#include "ui/designer/codeeditor/feature_editor_settings.h"
#include "ui/shell/color_button.h"
#include "ui/shell/qt_test_application.h"
#include "ui/shell/qt_text.h"

#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QColorDialog>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFontDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>

#include <gtest/gtest.h>

#include <memory>

namespace qm {
namespace QM_UNITY_ID {
namespace {

// Drives the settings dialog without putting it on screen and compares its widgets, its working
// copy of the code settings and the application settings. Initialize fills the widgets for one
// page, edits on the code page reach CodeSettings at once, and Finalize writes the result to the
// application settings. Modal dialogs block their caller, so their handlers are queued on a zero
// timer before the call that opens them and run inside the nested event loop. The second fixture
// goes the same way from the code editor's own command.
class DesignerSettingsForm : public ::testing::Test {
protected:
    // Qt needs an application object before the first widget is built, so this runs ahead of every
    // form.
    DesignerSettingsForm() { testing::TestApplication(); }
    // The form works on the fixture's fSettings, which outlives it because the tests hold the form
    // in a local. The attribute lets show() and exec() run as usual, isVisible() included, while
    // nothing appears on screen.
    std::unique_ptr<TFormOpenTypeDesignerSettings> Form(int32_t aPage) {
        auto form = CreateZtForm<TFormOpenTypeDesignerSettings>(nullptr, fSettings);
        form->setAttribute(Qt::WA_DontShowOnScreen);
        form->Initialize(aPage);
        return form;
    }
    // Picks an entry as a user would. Qt emits activated only for user interaction, so
    // setCurrentIndex alone would not reach a handler of that signal, and it is emitted by hand.
    // The text must be present: findText gives -1 otherwise and the helper stops there.
    static void Choose(QComboBox* aBox, const QString& aText) {
        const int index = aBox->findText(aText);
        ASSERT_GE(index, 0);
        aBox->setCurrentIndex(index);
        emit aBox->activated(index);
    }

    TAppSettings fSettings;
};

TEST_F(DesignerSettingsForm, EachCallerSeesOnlyItsOwnPage) {
    for (const int32_t page : {kDesignerSettingsVisualPage, kDesignerSettingsCodePage}) {
        auto form = Form(page);
        form->show();
        QWidget* own = page == kDesignerSettingsCodePage ? form->tsCodeEditor : form->tsVisualEditor;
        EXPECT_EQ(form->pcTabs->currentWidget(), own);
        EXPECT_TRUE(own->isVisible());
        // The tab bar is hidden as well, so a user cannot switch to the other caller's page.
        EXPECT_FALSE(form->pcTabs->tabBar()->isVisible());
        for (int i = 0; i < form->pcTabs->count(); ++i) {
            EXPECT_EQ(form->pcTabs->isTabVisible(i), form->pcTabs->widget(i) == own);
        }
        EXPECT_EQ(form->windowTitle(), QStringLiteral("OpenType Designer Settings"));
    }
}

TEST_F(DesignerSettingsForm, ColoursAreShownWithoutAlphaAndStoredOpaque) {
    // The settings hold ARGB while the buttons hold the colour with red in the low byte and no
    // alpha: 0x00123456 has red 0x12, green 0x34 and blue 0x56 and shows as 0x563412. The alpha
    // values differ on purpose, to show that none of them reaches a button.
    fSettings.KerningColorGridLines = 0x00123456;
    fSettings.KerningColorBackground = 0x80ABCDEF;
    fSettings.KerningColorBaseLine = 0xFFFF0000;
    fSettings.KerningColorAnchorCloud = 0x7F010203;
    fSettings.OTDGlyphFillColor = 0x00000000;
    fSettings.KerningShowGridLines = true;
    fSettings.OTDFillGlyphOutlines = false;
    auto form = Form(kDesignerSettingsVisualPage);
    EXPECT_EQ(form->btnGrid->Color(), 0x563412);
    EXPECT_EQ(form->btnBackground->Color(), 0xEFCDAB);
    EXPECT_EQ(form->btnBaseLine->Color(), 0x0000FF);
    EXPECT_EQ(form->btnAnchorCloud->Color(), 0x030201);
    EXPECT_TRUE(form->cbShowGrid->isChecked());
    EXPECT_FALSE(form->cbFillGlyphOutlines->isChecked());
    EXPECT_TRUE(form->cbShowBaseLine->isChecked());
    form->cbShowBearings->setChecked(false);
    // Storing turns the bytes round again and sets alpha to 0xFF whatever it was: 0x80ABCDEF comes
    // back as 0xFFABCDEF, and the fully transparent 0x00000000 becomes opaque black, 0xFF000000. A
    // colour can thus change in the settings without having been edited.
    form->Finalize();
    EXPECT_EQ(fSettings.KerningColorGridLines, 0xFF123456u);
    EXPECT_EQ(fSettings.KerningColorBackground, 0xFFABCDEFu);
    EXPECT_EQ(fSettings.KerningColorBaseLine, 0xFFFF0000u);
    EXPECT_EQ(fSettings.KerningColorAnchorCloud, 0xFF010203u);
    EXPECT_EQ(fSettings.OTDGlyphFillColor, 0xFF000000u);
    EXPECT_FALSE(fSettings.KerningShowBearingLines);
    EXPECT_TRUE(fSettings.KerningShowGridLines);
}

TEST_F(DesignerSettingsForm, AHandPickedColourMakesThePresetCustomUntilAPresetIsChosen) {
    auto form = Form(kDesignerSettingsCodePage);
    EXPECT_EQ(form->cbQuickPick->currentText(), QStringLiteral("Default Light"));
    EXPECT_EQ(form->lblSelectedFont->text(), QStringLiteral("Courier New, 8"));
    EXPECT_EQ(form->btnForeground->Color(), 0);
    EXPECT_EQ(form->btnBackgroundColor->Color(), 0xFFFFFF);
    // Picked in the colour dialog.
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->setCurrentColor(QColor(0x11, 0x22, 0x33));
        dialog->accept();
    });
    form->btnForeground->click();
    EXPECT_EQ(form->cbQuickPick->currentText(), QStringLiteral("Custom"));
    EXPECT_EQ(form->CodeSettings().QuickPick(), TQuickPickSetting::qpsCustom);
    // Red 0x11 ends up in the low byte, so the picked 11, 22, 33 is stored as 0x332211. Only the
    // foreground was picked, and the background keeps the preset's white.
    EXPECT_EQ(form->CodeSettings().fEditorForeColor, 0x332211);
    EXPECT_EQ(form->CodeSettings().fEditorBackColor, 0xFFFFFF);

    // The gutter's colours on the second element; switching elements changes no colour.
    Choose(form->cbElement, QStringLiteral("Line numbers"));
    EXPECT_EQ(form->btnForeground->Color(), 0x808080);
    EXPECT_EQ(form->btnBackgroundColor->Color(), 0xF4F4F4);
    EXPECT_EQ(form->btnBackgroundColor->DefaultColor(), 0xF4F4F4);
    // Setting the button's colour from code reaches the settings too, without the colour dialog.
    // It goes to the element selected at that moment, here the gutter, and leaves the editor's
    // 0x332211 alone.
    form->btnBackgroundColor->SetColor(0x445566);
    EXPECT_EQ(form->CodeSettings().fLineBackColor, 0x445566);
    EXPECT_EQ(form->CodeSettings().fEditorForeColor, 0x332211);

    // A preset replaces the hand-picked colours of both elements. The buttons still show the
    // gutter, which is black on 0xC0C0C0 here, while the editor itself has the reverse, 0xC0C0C0
    // on black.
    Choose(form->cbQuickPick, QStringLiteral("Default Dark"));
    EXPECT_EQ(form->CodeSettings().QuickPick(), TQuickPickSetting::qpsDark);
    EXPECT_EQ(form->btnForeground->Color(), 0);
    EXPECT_EQ(form->btnBackgroundColor->Color(), 0xC0C0C0);
    EXPECT_EQ(form->CodeSettings().fEditorForeColor, 0xC0C0C0);
    EXPECT_EQ(form->CodeSettings().fEditorBackColor, 0);
    EXPECT_EQ(form->cbQuickPick->currentText(), QStringLiteral("Default Dark"));

    form->cbUseLineWrapping->setChecked(false);
    form->Finalize();
    // A fresh object read from fSettings shows what was really stored, not what the form still
    // holds in memory.
    TOpenTypeFeatureEditorSettings stored;
    stored.LoadFromSettings(fSettings);
    EXPECT_EQ(stored.QuickPick(), TQuickPickSetting::qpsDark);
    EXPECT_EQ(stored.fEditorForeColor, 0xC0C0C0);
    EXPECT_FALSE(stored.fUseLineWrapping);
    EXPECT_TRUE(stored.fShowLineNumbers);
}

// The dialog is given 72 points, above the upper bound, so both the label and the stored font must
// say 64. The lower bound is not exercised here.
TEST_F(DesignerSettingsForm, TheChosenFontIsShownAndStoredWithinFourToSixtyFourPoints) {
    auto form = Form(kDesignerSettingsCodePage);
    QString family;
    QTimer::singleShot(0, [&family] {
        auto* dialog = qobject_cast<QFontDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->objectName(), QStringLiteral("FontDialog"));
        EXPECT_TRUE(dialog->testOption(QFontDialog::MonospacedFonts));
        QFont font(QStringLiteral("DejaVu Sans Mono"));
        font.setPointSize(72);
        dialog->setCurrentFont(font);
        // The family is read back from the dialog instead of being assumed, since the font asked
        // for may not be installed and Qt may then settle on another.
        family = dialog->currentFont().family();
        dialog->accept();
    });
    form->btnSelectFont->click();
    // An empty family would mean that the timer's handler never got as far as the font dialog, and
    // the comparisons below would say nothing.
    ASSERT_FALSE(family.isEmpty());
    EXPECT_EQ(form->lblSelectedFont->text(), family + QStringLiteral(", 64"));
    form->Finalize();
    TOpenTypeFeatureEditorSettings stored;
    stored.LoadFromSettings(fSettings);
    EXPECT_EQ(stored.EditorFont().Name, FromQString(family));
    EXPECT_EQ(stored.EditorFont().Size, 64);
}

TEST_F(DesignerSettingsForm, CancelStoresNothing) {
    fSettings.OTLFEditorSettings = u"[options]\r\nquickpick=2\r\n";
    auto form = Form(kDesignerSettingsCodePage);
    EXPECT_EQ(form->cbQuickPick->currentText(), QStringLiteral("Default Dark"));
    QTimer::singleShot(0, [&form] {
        // Changes are made on both pages, the hidden visual one included, so that Cancel has
        // something to drop in each group of settings. The settings text must stay the same to the
        // character, and the grid colour must keep its default.
        Choose(form->cbQuickPick, QStringLiteral("Custom"));
        form->btnForeground->SetColor(0x0000FF);
        form->cbShowLineNumbers->setChecked(false);
        form->btnGrid->SetColor(0x00FF00);
        form->btnCancel->click();
    });
    EXPECT_EQ(form->exec(), mrCancel);
    EXPECT_EQ(fSettings.OTLFEditorSettings, u"[options]\r\nquickpick=2\r\n");
    EXPECT_EQ(fSettings.KerningColorGridLines, 0xFFC0C0C0u);
}

// The code editor's Settings command opens the dialog on its code page; OK stores the choice and hands it
// to the editor.
class DesignerSettingsFromCodeEditor : public testing::TTempHomeFolderTest {
protected:
    void SetUp() override {
        TTempHomeFolderTest::SetUp();
        testing::TestApplication();
        fManager.SetAppSettings(&fSettings);
        ASSERT_TRUE(fManager.LoadFontFromFileEx(Utf8ToUtf16(testing::kDejaVuSansPath)).Succeeded());
        fCopy = std::make_unique<TOpenTypeFeatureSet>(fManager.FontContainer());
        InstallCodeEditorSettingsDialog(fSettings);
    }
    void TearDown() override {
        // The hook is set outside the fixture and would outlast it, while the dialog it opens
        // stores into fSettings, which goes away with the test.
        SetCodeEditorSettingsDialog({});
        TTempHomeFolderTest::TearDown();
    }

    // Members are destroyed in reverse order, so the feature set goes before the manager whose
    // font container it was built on, and the settings handed to the manager go last.
    TAppSettings fSettings;
    TTrueTypeFontManager fManager;
    std::unique_ptr<TOpenTypeFeatureSet> fCopy;
};

TEST_F(DesignerSettingsFromCodeEditor, OkStoresTheCodePageAndTheEditorTakesIt) {
    auto editor = CreateZtForm<TCodeEditorForm>(nullptr, &fManager, fCopy.get());
    editor->Initialize();
    ASSERT_TRUE(editor->acSettings->isEnabled());
    // Recorded while the dialog is open, because the test body only continues after it has closed.
    bool onlyCodePage = false;
    QTimer::singleShot(0, [&onlyCodePage] {
        auto* form = dynamic_cast<TFormOpenTypeDesignerSettings*>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        onlyCodePage = form->pcTabs->currentWidget() == form->tsCodeEditor &&
                       !form->pcTabs->isTabVisible(form->pcTabs->indexOf(form->tsVisualEditor));
        const int dark = form->cbQuickPick->findText(QStringLiteral("Default Dark"));
        // As in Choose above, the index is set and the signal then emitted by hand, so that the
        // form applies the preset.
        form->cbQuickPick->setCurrentIndex(dark);
        emit form->cbQuickPick->activated(dark);
        form->cbShowLineNumbers->setChecked(false);
        form->btnOK->click();
    });
    editor->acSettings->trigger();
    EXPECT_TRUE(onlyCodePage);
    // OK has two effects to check: the running editor takes over the settings, down to the line
    // numbers of its source view, and the application settings hold the same choice for later.
    EXPECT_EQ(editor->CodeSettings().QuickPick(), TQuickPickSetting::qpsDark);
    EXPECT_FALSE(editor->CodeSettings().fShowLineNumbers);
    EXPECT_FALSE(editor->mmoSource->ShowLineNumbers());
    TOpenTypeFeatureEditorSettings stored;
    stored.LoadFromSettings(fSettings);
    EXPECT_EQ(stored.QuickPick(), TQuickPickSetting::qpsDark);
    EXPECT_FALSE(stored.fShowLineNumbers);

    // Cancel: neither the editor nor the settings change.
    QTimer::singleShot(0, [] {
        auto* form = dynamic_cast<TFormOpenTypeDesignerSettings*>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        form->cbShowLineNumbers->setChecked(true);
        form->btnCancel->click();
    });
    editor->acSettings->trigger();
    EXPECT_FALSE(editor->CodeSettings().fShowLineNumbers);
    stored.LoadFromSettings(fSettings);
    EXPECT_FALSE(stored.fShowLineNumbers);
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
