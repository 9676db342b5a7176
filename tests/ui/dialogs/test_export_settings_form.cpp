// The export settings dialog and its variable-font subsets dialog as a user meets them, on Inter's
// variable roman and on DejaVuSans: what a project without stored settings shows, what OK stores (also
// when it refuses a missing folder), the rows the export kind and the outline format force, the rows a
// static font hides, the folder button, and the subsets dialog's texts, selection rules and Cancel; an
// accepted subsets edit changes the document as one undoable step.

#include "ui/dialogs/export_settings_form.h"
#include "ui/dialogs/subsets_form.h"

#include "support/system_font_paths.h"
#include "support/temp_folder.h"
#include "ui/shell/qt_test_application.h"

#include "document/font_manager.h"
#include "document/project.h"
#include "document/project_meta.h"
#include "fontcontainer/font_container.h"
#include "foundation/application_settings.h"
#include "foundation/undo_history.h"
#include "platform/file_dialogs.h"
#include "platform/shell_services.h"
#include "rtl/strings.h"
#include "rtl/threading.h"
#include "variation/variable_font_subsets.h"

#include <QtCore/QTimer>
#include <QtGui/QAction>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QTreeWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qm {
namespace QM_UNITY_ID {
namespace {

namespace fs = std::filesystem;
using enum TExportSettingsRow;

// The tests read the installed font itself, so they need Inter at this path. It stands for the
// variable case throughout, while DejaVuSans stands for the static one.
constexpr char kInterRoman[] = "/usr/share/fonts/truetype/inter-vf/Inter-roman.var.ttf";

// Each test gets a fresh manager, settings object and message list, wired together in SetUp. A
// test loads a font, optionally edits the project's stored export settings, and only then builds a
// form, because the form takes its state from both when it is initialised.
class ExportSettingsForm : public testing::TTempHomeFolderTest {
protected:
    // The base set-up comes first because fRoot is used below, and the application must exist
    // before any widget is created.
    void SetUp() override {
        TTempHomeFolderTest::SetUp();
        testing::TestApplication();
        // SetUp runs again for each test in the same process, so the queue is initialised only
        // when no main thread is registered yet.
        if (!TMainThreadQueue::HasMainThread()) {
            TMainThreadQueue::InitMainThread();
        }
        // This folder is what the path edits show when the project has stored no path of its own.
        fSettings.SaveDialogInitialDirNew = Path(fRoot);
        fManager.SetAppSettings(&fSettings);
        // The hook answers every message with mrOk at once and records its text, so a refusal
        // cannot block the test and can be checked afterwards.
        SetShowMessageDialogHook([this](std::u16string_view aText, TMsgDlgType, TMsgDlgButtons, int32_t) {
            fMessages.emplace_back(aText);
            return mrOk;
        });
    }
    void TearDown() override {
        // The hook captures this fixture, which is destroyed after the test, so it has to be
        // removed before then.
        SetShowMessageDialogHook({});
        TTempHomeFolderTest::TearDown();
    }
    // A fatal assertion in a helper leaves the helper only: after a failed load the calling test
    // is marked as failed but still runs on.
    void Load(const char* aFileName) {
        ASSERT_TRUE(fManager.LoadFontFromFileEx(Utf8ToUtf16(aFileName)).Succeeded());
    }
    // What a project that never stored export settings holds.
    void ForgetStoredSettings() {
        TMemIniFileEx& store = fManager.Project()->ExportSettings();
        store.EraseSection(kExportSettingsDesktopSection);
        store.EraseSection(kExportSettingsWebSection);
    }
    // Initialize fills the pages before the form is shown. The caller owns the form, and a second
    // call builds an independent one that reads the store anew, which is how the tests check what
    // was kept.
    std::unique_ptr<TExportSettingsForm> Form(TExportSettingsFormStyle aStyle) {
        auto form = CreateZtForm<TExportSettingsForm>(fManager);
        form->Initialize(aStyle);
        form->show();
        return form;
    }
    // A missing key reads as -1, which lets a test tell a row that was never written from one
    // stored as 0. The qualified call uses TMemIniFile's own ReadInteger, whatever the derived
    // class declares under that name.
    int32_t Stored(std::u16string_view aSection, std::u16string_view aKey) const {
        return fManager.Project()->ExportSettings().TMemIniFile::ReadInteger(aSection, aKey, -1);
    }
    static std::u16string Path(const fs::path& aPath) { return Utf8ToUtf16(aPath.string()); }
    static QString Text(const TExportSettingsForm::TPageControls& aPage, TExportSettingsRow aRow) {
        return aPage.Combo(aRow)->currentText();
    }
    // Items are found by their visible text, so the tests do not depend on the order of the list.
    // The assertion stops before an index of -1, which would clear the combo box. Qt signals a
    // change only when the index really differs, so choosing the current item triggers none of the
    // form's rules.
    static void Choose(const TExportSettingsForm::TPageControls& aPage, TExportSettingsRow aRow,
                       const char* aText) {
        QComboBox* combo = aPage.Combo(aRow);
        const int index = combo->findText(QString::fromUtf8(aText));
        ASSERT_GE(index, 0) << aText;
        combo->setCurrentIndex(index);
    }

    // The manager holds a pointer to these settings. Members are destroyed in reverse order, so
    // declaring the settings first keeps them alive as long as the manager.
    TAppSettings fSettings;
    TTrueTypeFontManager fManager;
    std::vector<std::u16string> fMessages;
};

TEST_F(ExportSettingsForm, AProjectWithoutStoredSettingsShowsTheDefaultsOnBothPages) {
    Load(kInterRoman);
    ForgetStoredSettings();
    auto form = Form(TExportSettingsFormStyle::esfsSettings);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Font Export Settings"));
    EXPECT_TRUE(form->pcExport->tabBar()->isVisible());
    EXPECT_EQ(form->pcExport->tabText(0), QStringLiteral("Desktop Font (ttf/otf)"));
    EXPECT_EQ(form->pcExport->tabText(1), QStringLiteral("Web Font (woff/woff2)"));
    EXPECT_TRUE(form->btnSubsets->isVisibleTo(form.get()));
    for (const TExportSettingsForm::TPageControls* page : {&form->fDesktop, &form->fWeb}) {
        // One of the two pages is always the hidden tab, where isVisible would be false for every
        // control. isVisibleTo asks whether the control would show if its page did.
        EXPECT_TRUE(page->Combo(esrInstances)->isVisibleTo(page->Page));
        EXPECT_EQ(Text(*page, esrInstances), QStringLiteral("Variable font"));
        EXPECT_EQ(Text(*page, esrOutlineFormat), QStringLiteral("TrueType"));
        EXPECT_EQ(Text(*page, esrComponents), QStringLiteral("Decompose scaled (recommended)"));
        EXPECT_EQ(Text(*page, esrContours), QStringLiteral("No change"));
        EXPECT_EQ(Text(*page, esrColor), QStringLiteral("No"));
        EXPECT_EQ(Text(*page, esrGlyphNames), QStringLiteral("No"));
        EXPECT_EQ(Text(*page, esrHinting), QStringLiteral("No"));
        EXPECT_EQ(Text(*page, esrOpenContours), QStringLiteral("Close (recommended)"));
        EXPECT_EQ(Text(*page, esrExistingFiles), QStringLiteral("Rename existing files"));
        EXPECT_EQ(page->edPath->text(), QString::fromStdString(fRoot.string())) << "the last save folder";
        // A variable font exported as one: TrueType without contour changes.
        EXPECT_FALSE(page->Combo(esrOutlineFormat)->isEnabled());
        EXPECT_FALSE(page->Combo(esrContours)->isEnabled());
    }
    // Combo returns null for a row the page does not have, so Text and Choose, which use the
    // result unchecked, must not be called for this row on the desktop page.
    EXPECT_EQ(form->fDesktop.Combo(esrWoffVersions), nullptr);
    EXPECT_EQ(Text(form->fWeb, esrWoffVersions), QStringLiteral("V. 1 and 2"));
}

// The stored instances numbers are pinned to the texts: 3 is Current layer and 4 is Statics from
// Axis Values. The second form has to turn them back into the same texts, so a change to the item
// order must keep the mapping right in both directions.
TEST_F(ExportSettingsForm, OKStoresEveryRowOfBothPagesWithTheInstancesItemsSwapped) {
    Load(kInterRoman);
    ForgetStoredSettings();
    auto form = Form(TExportSettingsFormStyle::esfsSettings);
    Choose(form->fDesktop, esrInstances, "Current layer");
    // The instances are chosen before the outline format, because that row is locked to TrueType
    // as long as the page exports one variable font.
    Choose(form->fWeb, esrInstances, "Statics from Axis Values");
    Choose(form->fWeb, esrOutlineFormat, "CFF (PostScript)");
    Choose(form->fWeb, esrColor, "Both COLR and SVG");
    Choose(form->fWeb, esrWoffVersions, "Version 2");
    form->fDesktop.edPath->setText(QStringLiteral("/nowhere"));
    QTest::mouseClick(form->btnOK, Qt::LeftButton);
    EXPECT_EQ(form->result(), mrOk) << "the settings style checks no folder";
    EXPECT_TRUE(fMessages.empty());
    EXPECT_EQ(Stored(kExportSettingsDesktopSection, u"instances"), 3);
    EXPECT_EQ(Stored(kExportSettingsWebSection, u"instances"), 4);
    EXPECT_EQ(Stored(kExportSettingsWebSection, u"outlinefmt"), 1);
    EXPECT_EQ(Stored(kExportSettingsWebSection, u"components"), 0) << "CFF keeps the components";
    // The desktop page stays on TrueType, so its default, Decompose scaled, is stored as 2. The
    // same default on the web page was overruled by CFF and went out as 0.
    EXPECT_EQ(Stored(kExportSettingsDesktopSection, u"components"), 2);
    EXPECT_EQ(Stored(kExportSettingsWebSection, u"color"), 4);
    EXPECT_EQ(Stored(kExportSettingsWebSection, u"versions"), 2);
    // The desktop page has no such row, so its section must not gain the key.
    EXPECT_EQ(Stored(kExportSettingsDesktopSection, u"versions"), -1);
    EXPECT_EQ(Stored(u"", u"version"), 2);
    EXPECT_EQ(fManager.Project()->ExportSettings().ReadString(std::u16string(kExportSettingsDesktopSection),
                                                              u"path", u""),
              u"/nowhere");
    EXPECT_TRUE(fManager.Project()->IsDirty());

    // The store opens the dialog as it was left.
    auto again = Form(TExportSettingsFormStyle::esfsSettings);
    EXPECT_EQ(Text(again->fDesktop, esrInstances), QStringLiteral("Current layer"));
    EXPECT_EQ(Text(again->fWeb, esrInstances), QStringLiteral("Statics from Axis Values"));
    EXPECT_EQ(Text(again->fWeb, esrOutlineFormat), QStringLiteral("CFF (PostScript)"));
}

// The rules run when a combo box changes, so the order of the choices below is the test: statics
// unlock the outline format, CFF then locks the components, glyph names and hinting, and the
// return to a variable font has to undo each lock.
TEST_F(ExportSettingsForm, BackToOneVariableFontForcesTrueTypeAndOpensTheComponentsAgain) {
    Load(kInterRoman);
    auto form = Form(TExportSettingsFormStyle::esfsSettings);
    const TExportSettingsForm::TPageControls& page = form->fDesktop;
    Choose(page, esrInstances, "Statics from Instances");
    EXPECT_TRUE(page.Combo(esrOutlineFormat)->isEnabled());
    Choose(page, esrOutlineFormat, "CFF (PostScript)");
    Choose(page, esrContours, "Remove overlap");
    EXPECT_EQ(Text(page, esrComponents), QStringLiteral("No change"));
    EXPECT_FALSE(page.Combo(esrComponents)->isEnabled());
    EXPECT_FALSE(page.Combo(esrGlyphNames)->isEnabled());
    EXPECT_FALSE(page.Combo(esrHinting)->isEnabled()) << "Inter is no symbol font";
    EXPECT_TRUE(form->fWeb.Combo(esrComponents)->isEnabled()) << "the other page keeps its own rows";

    // This one change has to reset two rows the user had altered, the outline format and the
    // contours, and lock the first again.
    Choose(page, esrInstances, "Variable font");
    EXPECT_EQ(Text(page, esrOutlineFormat), QStringLiteral("TrueType"));
    EXPECT_FALSE(page.Combo(esrOutlineFormat)->isEnabled());
    EXPECT_EQ(Text(page, esrContours), QStringLiteral("No change"));
    EXPECT_TRUE(page.Combo(esrComponents)->isEnabled());
    // The row is open again but keeps the value CFF forced on it. The choice made before CFF is
    // not brought back.
    EXPECT_EQ(Text(page, esrComponents), QStringLiteral("No change"));
    EXPECT_TRUE(page.Combo(esrGlyphNames)->isEnabled());
    EXPECT_TRUE(page.Combo(esrHinting)->isEnabled());
}

// With the instances combo box hidden, the web page reuses that row: its label is retitled and the
// WOFF versions combo box takes the place beside it.
TEST_F(ExportSettingsForm, AStaticFontHasNoExportRowNorSubsetsAndItsWebPageShowsTheVersion) {
    Load(testing::kDejaVuSansPath);
    auto form = Form(TExportSettingsFormStyle::esfsSettings);
    QWidget* desktop = form->fDesktop.Page;
    QWidget* web = form->fWeb.Page;
    EXPECT_FALSE(form->fDesktop.Label(esrInstances)->isVisibleTo(desktop));
    EXPECT_FALSE(form->fDesktop.Combo(esrInstances)->isVisibleTo(desktop));
    EXPECT_FALSE(form->btnSubsets->isVisibleTo(form.get()));
    EXPECT_FALSE(form->fWeb.Combo(esrInstances)->isVisibleTo(web));
    EXPECT_TRUE(form->fWeb.Label(esrInstances)->isVisibleTo(web));
    EXPECT_EQ(form->fWeb.Label(esrInstances)->text(), QStringLiteral("Version"));
    QComboBox* versions = form->fWeb.Combo(esrWoffVersions);
    EXPECT_TRUE(versions->isVisibleTo(web));
    // The geometry is compared only after the web tab is current and pending events have run,
    // since the layout of a page that was never shown need not be settled.
    form->pcExport->setCurrentIndex(1);
    QApplication::processEvents();
    EXPECT_EQ(versions->geometry().left(), form->fWeb.Combo(esrOutlineFormat)->geometry().left());
    EXPECT_EQ(versions->width(), form->fWeb.Combo(esrOutlineFormat)->width());
    // A static font may go out in CFF.
    EXPECT_TRUE(form->fDesktop.Combo(esrOutlineFormat)->isEnabled());
}

TEST_F(ExportSettingsForm, AnExportStyleRefusesAMissingFolderOfItsPageButStoresTheSettings) {
    Load(testing::kDejaVuSansPath);
    // Only the desktop folder exists at first, so a refusal below can come only from the web
    // page's path.
    fs::create_directories(fRoot / "desktop");
    auto form = Form(TExportSettingsFormStyle::esfsExportWebfont);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Export as Web Font (woff/woff2)"));
    EXPECT_EQ(form->btnOK->text(), QStringLiteral("Export"));
    EXPECT_FALSE(form->pcExport->tabBar()->isVisibleTo(form.get()));
    EXPECT_EQ(form->pcExport->currentIndex(), 1);
    form->fDesktop.edPath->setText(QString::fromStdString((fRoot / "desktop").string()));
    form->fWeb.edPath->setText(QString::fromStdString((fRoot / "web").string()));
    Choose(form->fWeb, esrColor, "COLR (layered glyphs)");
    QTest::mouseClick(form->btnOK, Qt::LeftButton);
    // Comparing the whole list also proves that the user is told once and not once per page.
    EXPECT_EQ(fMessages, std::vector<std::u16string>{u"Please provide a valid output folder."});
    EXPECT_TRUE(form->isVisible()) << "the dialog stays open";
    EXPECT_EQ(form->result(), 0);
    // A refused export does not lose the user's choices: the rows are written to the project
    // before the folder is checked.
    EXPECT_EQ(Stored(kExportSettingsWebSection, u"color"), 1) << "stored before the refusal";
    EXPECT_EQ(Stored(u"", u"version"), 2);

    // With the folder there the export goes on.
    fs::create_directories(fRoot / "web");
    QTest::mouseClick(form->btnOK, Qt::LeftButton);
    EXPECT_EQ(form->result(), mrOk);
    // The count is still the one from the first click, so the accepted export showed no message.
    EXPECT_EQ(fMessages.size(), 1u);

    // The desktop style checks the desktop folder only.
    auto desktop = Form(TExportSettingsFormStyle::esfsExportFont);
    EXPECT_EQ(desktop->windowTitle(), QStringLiteral("Export as Desktop Font (ttf/otf)"));
    EXPECT_EQ(desktop->pcExport->currentIndex(), 0);
    // Only the other page's path is made bad here, so mrOk shows that it was not looked at.
    desktop->fWeb.edPath->setText(QStringLiteral("/missing"));
    QTest::mouseClick(desktop->btnOK, Qt::LeftButton);
    EXPECT_EQ(desktop->result(), mrOk);
}

// The second case stores a value on the web page alone and still expects the row on both pages:
// use on one page is enough to show it everywhere.
TEST_F(ExportSettingsForm, OpenContourRowsShowOnlyWhenSwitchedOnOrInUse) {
    Load(testing::kDejaVuSansPath);
    const struct {
        bool Enabled;
        int32_t WebOpenContours;
        bool Visible;
    } cases[] = {{false, 0, false}, {false, 1, true}, {true, 0, true}};
    for (const auto& c : cases) {
        fSettings.FontEnableOpenContours = c.Enabled;
        // The value has to be in the store before the form is built. Writing it in each round also
        // replaces what the round before left, so the third case really tests the switch with 0
        // stored.
        fManager.Project()->ExportSettings().WriteInteger(kExportSettingsWebSection, u"opencontours",
                                                          c.WebOpenContours);
        auto form = Form(TExportSettingsFormStyle::esfsSettings);
        for (const TExportSettingsForm::TPageControls* page : {&form->fDesktop, &form->fWeb}) {
            EXPECT_EQ(page->Combo(esrOpenContours)->isVisibleTo(page->Page), c.Visible) << c.WebOpenContours;
            EXPECT_EQ(page->Label(esrOpenContours)->isVisibleTo(page->Page), c.Visible);
        }
        // The rows below move up into the place of the hidden ones.
        QApplication::processEvents();
        if (!c.Visible) {
            const TExportSettingsForm::TPageControls& desktop = form->fDesktop;
            // The distance between two neighbouring rows serves as the measure. With a pitch of 30
            // the path row must start less than 45 below the hinting row: directly following it is
            // about 30 away, while an empty row between them would make it about 60.
            const int pitch = desktop.Combo(esrHinting)->y() - desktop.Combo(esrGlyphNames)->y();
            // The edit's own y is relative to its direct parent, so it is mapped to the page to be
            // comparable with the combo boxes.
            const int pathRow = desktop.edPath->mapTo(desktop.Page, QPoint(0, 0)).y();
            EXPECT_LT(pathRow - desktop.Combo(esrHinting)->y(), pitch * 3 / 2) << "no gap where the row was";
        }
    }
}

TEST_F(ExportSettingsForm, TheFolderButtonStartsInTheEditsFolderAndKeepsTheChoice) {
    Load(testing::kDejaVuSansPath);
    fs::create_directories(fRoot / "chosen");
    fs::create_directories(fRoot / "typed");
    std::vector<std::u16string> started;
    // The hook stands in for the folder dialog: it notes where the dialog would have opened and
    // always picks the same folder. It writes to the list above by reference, so the list is
    // declared first and outlives it.
    const TFolderDialogHookScope picker(
        [&](const TFolderDialogRequest& aRequest) -> std::optional<std::u16string> {
            started.push_back(aRequest.InitialFolder);
            return Path(fRoot / "chosen");
        });
    // This value matches neither expected start folder, so it would show up in the results if the
    // button fell back to the last save folder.
    fSettings.SaveDialogInitialDirNew = u"/last";
    auto form = Form(TExportSettingsFormStyle::esfsSettings);
    form->fDesktop.edPath->setText(QString::fromStdString((fRoot / "typed").string() + "/"));
    QTest::mouseClick(form->fDesktop.btnPath, Qt::LeftButton);
    // A folder that is none: the project file's folder (DejaVuSans's).
    form->fWeb.edPath->setText(QStringLiteral("/not/there"));
    QTest::mouseClick(form->fWeb.btnPath, Qt::LeftButton);
    // The entries are indexed next, so a missing call has to end the test here.
    ASSERT_EQ(started.size(), 2u);
    EXPECT_EQ(started[0], Path(fRoot / "typed")) << "without the trailing separator";
    EXPECT_EQ(started[1], u"/usr/share/fonts/truetype/dejavu");
    EXPECT_EQ(form->fDesktop.edPath->text(), QString::fromStdString((fRoot / "chosen").string()));
    EXPECT_EQ(form->fWeb.edPath->text(), QString::fromStdString((fRoot / "chosen").string()));
    EXPECT_EQ(fSettings.SaveDialogInitialDirNew, Path(fRoot / "chosen"));
}

// Stored page numbers outside the two tabs, such as 5 and -1, open the first page instead of
// leaving the dialog without a current one.
TEST_F(ExportSettingsForm, TheSettingsStyleOpensOnThePageUsedLastAndKeepsIt) {
    Load(testing::kDejaVuSansPath);
    const struct {
        int32_t Stored;
        int Opened;
    } cases[] = {{1, 1}, {0, 0}, {5, 0}, {-1, 0}};
    for (const auto& c : cases) {
        fSettings.ExportSettingsPage = c.Stored;
        auto form = Form(TExportSettingsFormStyle::esfsSettings);
        EXPECT_EQ(form->pcExport->currentIndex(), c.Opened) << c.Stored;
    }
    {
        // The inner block destroys the form before the setting is checked. OK is never clicked, so
        // the page is remembered without the dialog being confirmed.
        auto form = Form(TExportSettingsFormStyle::esfsSettings);
        form->pcExport->setCurrentIndex(1);
    }
    EXPECT_EQ(fSettings.ExportSettingsPage, 1);
    {
        // The web font style opens on page 1, so a form that wrote its page back would turn this 0
        // into 1.
        fSettings.ExportSettingsPage = 0;
        auto form = Form(TExportSettingsFormStyle::esfsExportWebfont);
    }
    EXPECT_EQ(fSettings.ExportSettingsPage, 0) << "an export style leaves the setting alone";
}

// ---- the subsets dialog

class SubsetsForm : public ExportSettingsForm {
protected:
    // The font is loaded before the form is made, because Initialize takes the font container by
    // reference and there must be one to dereference.
    void SetUp() override {
        ExportSettingsForm::SetUp();
        Load(kInterRoman);
        fForm = CreateZtForm<TSubsetsForm>();
        fForm->Initialize(*fManager.FontContainer());
        fForm->show();
    }
    // The form goes first, while the manager, the message hook and the temporary folder it may
    // rely on are still in place.
    void TearDown() override {
        fForm.reset();
        ExportSettingsForm::TearDown();
    }
    // Column 1 holds the name in both trees. The default column 2 holds the file name of a font or
    // the value range of a subset. The row must exist, since the item is used unchecked.
    QString RowText(QTreeWidget* aTree, int aRow, int aColumn = 2) const {
        return aTree->topLevelItem(aRow)->text(aColumn);
    }
    // The text goes in key by key, so the form sees each intermediate state, such as 2, 20 and
    // 200, and must cope with all of them.
    void Type(QLineEdit* aEdit, const char* aText) {
        aEdit->selectAll();
        QTest::keyClick(aEdit, Qt::Key_Delete);
        QTest::keyClicks(aEdit, QString::fromUtf8(aText));
    }
    // The rows are added one at a time, so the form passes through smaller selections first: for
    // rows 0 and 2 it sees none, then row 0, then both.
    void SelectRows(QTreeWidget* aTree, std::initializer_list<int> aRows) {
        aTree->clearSelection();
        for (const int row : aRows) {
            aTree->topLevelItem(row)->setSelected(true);
        }
    }

    std::unique_ptr<TSubsetsForm> fForm;
};

TEST_F(SubsetsForm, TheRowShowsWhatTheEditorSets) {
    EXPECT_EQ(fForm->windowTitle(), QStringLiteral("Variable Font - Subsets"));
    ASSERT_GE(fForm->cbAxis->count(), 1);
    EXPECT_EQ(fForm->cbAxis->itemText(0), QStringLiteral("Weight"));
    EXPECT_EQ(fForm->vstVariableFonts->topLevelItemCount(), 0);
    EXPECT_FALSE(fForm->edName->isEnabled());
    EXPECT_FALSE(fForm->acAddSubset->isEnabled());

    fForm->acAddVariableFont->trigger();
    ASSERT_NE(fForm->SelectedVariableFont(), nullptr);
    EXPECT_EQ(RowText(fForm->vstVariableFonts, 0, 1), QStringLiteral("New"));
    EXPECT_EQ(fForm->edName->text(), QStringLiteral("New"));
    Type(fForm->edName, "Inter Text");
    Type(fForm->edFileName, "InterText.ttf");
    EXPECT_EQ(RowText(fForm->vstVariableFonts, 0, 1), QStringLiteral("Inter Text"));
    EXPECT_EQ(RowText(fForm->vstVariableFonts, 0), QStringLiteral("InterText.ttf"));

    fForm->acAddSubset->trigger();
    // The pointer refers to the entry being edited and is kept to the end of the test, so the
    // edits below must change that object in place.
    TVFSubset* subset = fForm->SelectedSubset();
    ASSERT_NE(subset, nullptr);
    EXPECT_EQ(subset->fName, u"New");
    // Choosing the axis also names the subset. Qt reports the choice only if the index changes, so
    // the box must not already stand on 0 for a subset that has no axis yet.
    fForm->cbAxis->setCurrentIndex(0);
    EXPECT_EQ(subset->fName, u"Weight");
    EXPECT_EQ(RowText(fForm->vstSubsets, 0, 1), QStringLiteral("Weight"));
    Type(fForm->edMinimum, "200");
    Type(fForm->edDefault, "400");
    Type(fForm->edMaximum, "700");
    EXPECT_EQ(RowText(fForm->vstSubsets, 0), QStringLiteral("min=200 default=400 max=700"));
    Type(fForm->edMinimum, "light");
    EXPECT_EQ(RowText(fForm->vstSubsets, 0), QStringLiteral("default=400 max=700"))
        << "no number: no minimum";
    // Clearing from code sends no key events, yet the row has to follow, so the form must react to
    // any change of the text and not just to typing.
    fForm->edDefault->clear();
    EXPECT_EQ(RowText(fForm->vstSubsets, 0), QStringLiteral("max=700"));

    // The click is aimed near the left edge. A check box reacts only on its indicator and label,
    // and the default target, the centre, can lie beyond them when the widget is wide.
    QTest::mouseClick(fForm->cbSingleValue, Qt::LeftButton, Qt::NoModifier,
                      QPoint(4, fForm->cbSingleValue->height() / 2));
    ASSERT_TRUE(fForm->cbSingleValue->isChecked());
    EXPECT_EQ(fForm->lblDefault->text(), QStringLiteral("User Value"));
    EXPECT_EQ(fForm->lblDefaultHint->text(), QStringLiteral("(required)"));
    EXPECT_FALSE(fForm->edMinimum->isEnabled());
    EXPECT_TRUE(fForm->edMaximum->text().isEmpty());
    Type(fForm->edDefault, "400");
    EXPECT_EQ(RowText(fForm->vstSubsets, 0), QStringLiteral("user=400"));
    fForm->edDefault->clear();
    EXPECT_TRUE(fForm->cbSingleValue->isChecked()) << "the box stays ticked";
    // The value 4 is the maximum alone: the minimum went with the text that was no number and the
    // user value with the clearing. The maximum of 700 was only hidden from its edit, so it
    // reappears in the row and, once the box is unticked, in the edit.
    EXPECT_EQ(VFSubsetIncludesToBits(subset->fIncludes), 4);
    EXPECT_EQ(RowText(fForm->vstSubsets, 0), QStringLiteral("max=700"));

    QTest::mouseClick(fForm->cbSingleValue, Qt::LeftButton, Qt::NoModifier,
                      QPoint(4, fForm->cbSingleValue->height() / 2));
    EXPECT_EQ(fForm->lblDefault->text(), QStringLiteral("Default Value"));
    EXPECT_EQ(fForm->edMaximum->text(), QStringLiteral("700"));
    EXPECT_TRUE(fForm->edMinimum->isEnabled());
}

// Each added font becomes the selected one, which is why the name and the subset of each round go
// to the new row.
TEST_F(SubsetsForm, SeveralSelectedFontsLeaveTheEditorsEmptyAndGoTogether) {
    for (int i = 0; i < 3; ++i) {
        fForm->acAddVariableFont->trigger();
        Type(fForm->edName, ("Font " + std::to_string(i)).c_str());
        fForm->acAddSubset->trigger();
    }
    // The new last row is the selected one.
    EXPECT_EQ(fForm->vstVariableFonts->topLevelItem(2)->isSelected(), true);
    EXPECT_FALSE(fForm->acMoveDownVariableFont->isEnabled());
    EXPECT_TRUE(fForm->acMoveUpVariableFont->isEnabled());
    SelectRows(fForm->vstVariableFonts, {0});
    EXPECT_FALSE(fForm->acMoveUpVariableFont->isEnabled());
    EXPECT_TRUE(fForm->acMoveDownVariableFont->isEnabled());
    EXPECT_EQ(fForm->edName->text(), QStringLiteral("Font 0"));
    EXPECT_EQ(fForm->vstSubsets->topLevelItemCount(), 1);
    EXPECT_NE(fForm->SelectedSubset(), nullptr) << "the first subset is selected";
    // The order becomes Font 1, Font 0, Font 2, and the selection moves along with the font.
    fForm->acMoveDownVariableFont->trigger();
    EXPECT_EQ(fForm->VariableFonts().Items(1)->fName, u"Font 0");
    EXPECT_EQ(RowText(fForm->vstVariableFonts, 1, 1), QStringLiteral("Font 0"));
    EXPECT_TRUE(fForm->vstVariableFonts->topLevelItem(1)->isSelected());

    // After the move these rows are Font 1 and Font 2, so deleting both has to leave Font 0. With
    // two fonts selected there is no single one to edit, hence the null result and the closed
    // editors.
    SelectRows(fForm->vstVariableFonts, {0, 2});
    EXPECT_EQ(fForm->SelectedVariableFont(), nullptr);
    EXPECT_FALSE(fForm->edName->isEnabled());
    EXPECT_TRUE(fForm->edName->text().isEmpty());
    EXPECT_FALSE(fForm->edFileName->isEnabled());
    EXPECT_EQ(fForm->vstSubsets->topLevelItemCount(), 0);
    EXPECT_FALSE(fForm->cbAxis->isEnabled());
    EXPECT_FALSE(fForm->acAddSubset->isEnabled());
    EXPECT_FALSE(fForm->acMoveUpVariableFont->isEnabled());
    // Triggering a disabled action does nothing, so this is asserted before the deletion relies on
    // it.
    ASSERT_TRUE(fForm->acDeleteVariableFont->isEnabled());
    fForm->acDeleteVariableFont->trigger();
    ASSERT_EQ(fForm->VariableFonts().Count(), 1);
    EXPECT_EQ(fForm->VariableFonts().Items(0)->fName, u"Font 0");
    EXPECT_EQ(fForm->vstVariableFonts->topLevelItemCount(), 1);
}

TEST_F(SubsetsForm, CancelLeavesTheFontsListAndOKThroughTheExportSettingsIsOneUndoableChange) {
    // The reference is taken once and read again after OK and after the undo, so both must change
    // this list in place and not replace the object.
    TVFVariableFonts& fonts = *fManager.FontContainer()->VariableFonts();
    ASSERT_EQ(fonts.Count(), 0);
    // Loading may already have marked the document as modified. Clearing the mark makes the later
    // checks report this dialog's changes alone.
    fManager.UndoRedoRepeat()->ClearModifiedProperty();
    auto settings = Form(TExportSettingsFormStyle::esfsSettings);
    // The click on the subsets button does not return until the modal dialog closes, so the
    // actions are scheduled beforehand. A timer keeps polling from inside the dialog's event loop
    // until the dialog is up.
    const auto onSubsets = [](std::function<void(TSubsetsForm&)> aAct) {
        auto* timer = new QTimer;
        timer->setInterval(5);
        QObject::connect(timer, &QTimer::timeout, [timer, act = std::move(aAct)] {
            // The cast gives null both when no modal window is open and when it is a different
            // one. In either case the next tick tries again.
            auto* form = dynamic_cast<TSubsetsForm*>(QApplication::activeModalWidget());
            if (form == nullptr || !form->isVisible()) {
                return;
            }
            // The timer stops before acting, because the action handles events itself and another
            // tick would run it twice. deleteLater keeps the timer, and with it the lambda being
            // executed, alive until this call has returned.
            timer->stop();
            timer->deleteLater();
            act(*form);
        });
        timer->start();
    };
    // The default value is left out on purpose: only the minimum and maximum are set, which gives
    // the flags 2 and 4 checked below.
    const auto addWeightRange = [this](TSubsetsForm& aForm) {
        aForm.acAddVariableFont->trigger();
        aForm.acAddSubset->trigger();
        aForm.cbAxis->setCurrentIndex(0);
        Type(aForm.edMinimum, "400");
        Type(aForm.edMaximum, "700");
    };
    onSubsets([&](TSubsetsForm& aForm) {
        addWeightRange(aForm);
        QTest::mouseClick(aForm.btnCancel, Qt::LeftButton);
    });
    QTest::mouseClick(settings->btnSubsets, Qt::LeftButton);
    // The dialog had a complete subset when it was cancelled, so an empty list shows that it edits
    // a copy and not the font's own list.
    EXPECT_EQ(fonts.Count(), 0);
    EXPECT_FALSE(fManager.UndoRedoRepeat()->Modified());

    onSubsets([&](TSubsetsForm& aForm) {
        addWeightRange(aForm);
        QTest::mouseClick(aForm.btnOK, Qt::LeftButton);
    });
    QTest::mouseClick(settings->btnSubsets, Qt::LeftButton);
    ASSERT_EQ(fonts.Count(), 1);
    ASSERT_EQ(fonts.Items(0)->Count(), 1);
    EXPECT_EQ(fonts.Items(0)->Items(0)->fName, u"Weight");
    EXPECT_EQ(VFSubsetIncludesToBits(fonts.Items(0)->Items(0)->fIncludes), 2 | 4);
    EXPECT_TRUE(fManager.UndoRedoRepeat()->Modified()) << "closing the document asks to save";
    EXPECT_EQ(fManager.UndoRedoRepeat()->GetCurrentUndoName(), u"Change Variable Fonts");

    // The list opens as the font now has it; OK without a change records nothing.
    onSubsets([&](TSubsetsForm& aForm) {
        EXPECT_EQ(aForm.vstSubsets->topLevelItem(0)->text(2), QStringLiteral("min=400 max=700"));
        QTest::mouseClick(aForm.btnOK, Qt::LeftButton);
    });
    QTest::mouseClick(settings->btnSubsets, Qt::LeftButton);
    // The count is still 1 from the edit before, so confirming an unchanged list adds no empty
    // step for the user to undo.
    EXPECT_EQ(fManager.UndoRedoRepeat()->UndoCount(), 1);

    // A single undo has to remove the font together with its subset and bring back the unmodified
    // state set at the start.
    fManager.PerformUndo();
    EXPECT_EQ(fonts.Count(), 0);
    EXPECT_FALSE(fManager.UndoRedoRepeat()->Modified());
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
