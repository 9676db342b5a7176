// The main window as a user meets it: fonts as document tabs with their overview rows, the status bar
// and the commands following the active document, the selection refreshed once at idle, undo through
// the font manager, and closing fonts from the right with a Cancel that keeps the rest.

#include "app/main_form.h"
#include "app/overview_rows.h"

#include "support/temp_folder.h"
#include "ui/shell/qt_test_application.h"

#include "document/font_manager.h"
#include "document/project.h"
#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontcontainer/glyph_lists.h"
#include "foundation/application_settings.h"
#include "platform/shell_services.h"
#include "ui/glyphedit/glyph_window.h"
#include "variation/font_masters.h"
#include "variation/layer_instances.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QStringList>
#include <QtGui/QAction>
#include <QtTest/QTest>
#include <QtWidgets/QDockWidget>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QTabBar>

#include <memory>
#include <string>
#include <vector>

using namespace qm;

namespace QM_UNITY_ID {
namespace {

// Builds fonts in memory, opens them as tabs in a real main window and checks tab texts, status
// labels, command states and dialogs. A finished font manager is moved into AddFontPanel, and the
// panel that comes back leads to the same manager and to its overview rows. Commands arrive as
// triggered actions, key clicks or direct calls on the form. Changes to the selection reach the
// manager's list at once, but the status bar shows them after the idle step. Message boxes are
// answered by a hook, which has to be gone before the form is destroyed.
std::unique_ptr<TTrueTypeFontManager> MakeFont(const std::u16string& aFileName, int32_t aGlyphs) {
    auto manager = std::make_unique<TTrueTypeFontManager>();
    TFontContainer& font = *manager->FontContainer();
    font.Init(false, 0);
    // Tops the container up to the wanted count instead of adding a fixed number, so glyphs that
    // Init may have left there are counted in.
    while (font.Count() < aGlyphs) {
        font.AddGlyph();
    }
    // Names run against the index: glyph 0 is z0, glyph 25 is a0, glyph 26 starts again as z1. A
    // sort by name therefore has to move glyphs even in a font of three (z0, y0, x0), which the
    // undo and closing tests rely on. The digit stays a digit up to 260 glyphs.
    for (int32_t i = 0; i < font.Count(); ++i) {
        font.Items(i)->SetName(std::u16string(1, char16_t(u'z' - i % 26)) +
                               std::u16string(1, char16_t(u'0' + i / 26)));
    }
    manager->SelectedLayerInstance()->SetLayer(font.FontMasters()->DefaultMaster());
    manager->SetFilename(aFileName);
    // As a font file opens: its project has no file yet.
    manager->Project()->SetState(TQMProjectState::psProjectFromFont);
    return manager;
}

QString Label(TMainFormQuillmoor& aForm, const char* aName) {
    auto* label = aForm.findChild<QLabel*>(QString::fromLatin1(aName));
    return label != nullptr ? label->text() : QStringLiteral("<none>");
}

class MainWindow : public qm::testing::TTempHomeFolderTest {
protected:
    // The order matters: the temporary home folder comes first, the application must exist before
    // a widget is made, and the settings are filled in before the form is created from them.
    void SetUp() override {
        qm::testing::TTempHomeFolderTest::SetUp();
        qm::testing::TestApplication();
        fSettings.FactoryDefaults = true;
        fSettings.OnStartupOpenFonts = true;
        fForm = CreateZtForm<TMainFormQuillmoor>(fSettings);
        fForm->resize(1200, 800);
        fForm->show();
        QCoreApplication::processEvents();
    }
    // The hook goes first, because a test's hook may refer to locals of the test body that have
    // already ended. The form goes before the base class cleans up its folder.
    void TearDown() override {
        SetShowMessageDialogHook({});
        fForm.reset();
        qm::testing::TTempHomeFolderTest::TearDown();
    }
    void Idle() { qm::testing::ProcessEventsUntilIdle(); }

    // Declared before the form, so it is destroyed after it; the form is created from these
    // settings, and the closing test reads back what the form wrote here.
    TAppSettings fSettings;
    std::unique_ptr<TMainFormQuillmoor> fForm;
};

TEST_F(MainWindow, FirstShowWithFactoryDefaultsHidesTheSecondaryPanelsAndFloatsFind) {
    for (const char* name : {"dpMasters", "dpVariations", "dpBackground", "dpValidation", "dpPalette",
                             "dpSamples", "dpFontProperties"}) {
        // ASSERT ends the test before the next line would use a null panel; the streamed name
        // tells which one was missing.
        ASSERT_NE(fForm->Panel(QString::fromLatin1(name)), nullptr) << name;
        EXPECT_FALSE(fForm->Panel(QString::fromLatin1(name))->isVisible()) << name;
    }
    EXPECT_TRUE(fForm->Panel(QStringLiteral("dpFontProperties"))->isFloating());
    EXPECT_TRUE(fForm->Panel(QStringLiteral("dpFind"))->isFloating());
    // No allowed area means that the user can't dock this panel by dragging it. Its position is
    // read after show(), once the window has been placed.
    EXPECT_EQ(fForm->Panel(QStringLiteral("dpFind"))->allowedAreas(), Qt::NoDockWidgetArea);
    fForm->Panel(QStringLiteral("dpFind"))->show();
    EXPECT_EQ(fForm->Panel(QStringLiteral("dpFind"))->geometry().topLeft(), QPoint(100, 200));
    EXPECT_TRUE(fForm->Panel(QStringLiteral("dpGlyphProperties"))->isVisible());
    // Without a font every font command is off and Undo reads plain.
    EXPECT_FALSE(fForm->Action(QStringLiteral("miFileClose"))->isEnabled());
    EXPECT_FALSE(fForm->Action(QStringLiteral("miEditUndo"))->isEnabled());
    EXPECT_EQ(fForm->Action(QStringLiteral("miEditUndo"))->text(), QStringLiteral("&Undo"));
    EXPECT_FALSE(fForm->DocumentTabs()->isVisible());
}

TEST_F(MainWindow, AFontBecomesTheLastTabWithItsRowsAndGlyphCount) {
    fForm->AddFontPanel(MakeFont(u"/fonts/First.ttf", 40), false);
    // The second font is added while the first is active, so the checks below also show that a new
    // tab takes over the title, the active form and the glyph count.
    TDockPanelFont* second = fForm->AddFontPanel(MakeFont(u"/fonts/Second.ttf", 30), false);
    ASSERT_EQ(fForm->DocumentTabs()->count(), 2);
    EXPECT_EQ(fForm->DocumentTabs()->currentIndex(), 1);
    EXPECT_TRUE(fForm->DocumentTabs()->tabText(1).startsWith(QStringLiteral("Second.ttf")));
    EXPECT_TRUE(fForm->windowTitle().contains(QStringLiteral("Second.ttf")));
    EXPECT_EQ(fForm->ActiveFormInfo().FrameFont(), second->FrameFont());
    TGlyphListView* rows = second->FrameFont()->GlyphListView();
    ASSERT_EQ(rows->ItemCount(), 30);
    EXPECT_EQ(app_test::RowText(*rows, 0), QStringLiteral("0\tz0"));
    // Row text is index, tab, name. For row 27, 27 % 26 is 1, which gives y, and 27 / 26 is 1,
    // which gives the digit: y1.
    EXPECT_EQ(app_test::RowText(*rows, 27), QStringLiteral("27\ty1"));
    EXPECT_EQ(Label(*fForm, "sbp3"), QStringLiteral("30 glyphs"));
    EXPECT_TRUE(fForm->Action(QStringLiteral("miFileClose"))->isEnabled());

    // Ctrl+Tab wraps round the tabs.
    fForm->NextDocumentTab(false);
    EXPECT_EQ(fForm->DocumentTabs()->currentIndex(), 0);
    EXPECT_EQ(Label(*fForm, "sbp3"), QStringLiteral("40 glyphs"));
    fForm->NextDocumentTab(true);
    EXPECT_EQ(fForm->DocumentTabs()->currentIndex(), 1);
}

TEST_F(MainWindow, ASelectionFillsTheManagersListAndRefreshesOnceAtIdle) {
    TDockPanelFont* panel = fForm->AddFontPanel(MakeFont(u"/fonts/A.ttf", 40), false);
    TFrameFont* frame = panel->FrameFont();
    // Taken after the font is added, so updates already made by opening it don't count.
    const int32_t before = fForm->MenuUpdateCount();
    frame->SelectRows({2, 5, 7});
    // The second call replaces the first selection rather than adding to it: the list ends up as
    // 2, 5, 9 with three entries, without the 7. Both calls share a single refresh.
    frame->SelectRows({2, 5, 9});
    EXPECT_EQ(fForm->MenuUpdateCount(), before); // waits for idle
    Idle();
    EXPECT_EQ(fForm->MenuUpdateCount(), before + 1);
    EXPECT_EQ(Label(*fForm, "sbp2"), QStringLiteral("3 items selected"));
    const TSelectedGlyphList& selected = *panel->FontManager()->SelectedGlyphList();
    ASSERT_EQ(selected.Count(), 3);
    EXPECT_EQ(selected.Items(0), 2);
    EXPECT_EQ(selected.Items(2), 9);
}

TEST_F(MainWindow, SortingIsUndoneAndRedoneThroughTheManagerAndMarksTheTab) {
    TDockPanelFont* panel = fForm->AddFontPanel(MakeFont(u"/fonts/A.ttf", 40), false);
    TTrueTypeFontManager& manager = *panel->FontManager();
    TGlyphListView* rows = panel->FrameFont()->GlyphListView();
    // Reads the rows afresh on each call, so one lambda serves for the order before the sort,
    // after it, after undo and after redo.
    auto order = [rows] {
        QStringList names;
        for (int i = 0; i < rows->ItemCount(); ++i) {
            names << app_test::RowText(*rows, i);
        }
        return names;
    };
    const QStringList before = order();
    // The sort is called on the manager, past the form's own commands, so the form has to be told
    // to refresh before the rows, the Undo text and the tab's asterisk are checked.
    manager.SortGlyphs(TGlyphSortBy::gsbName);
    fForm->RefreshUserInterface({TModelChange::mcAny});
    const QStringList sorted = order();
    EXPECT_NE(sorted, before);
    EXPECT_EQ(fForm->Action(QStringLiteral("miEditUndo"))->text(), QStringLiteral("&Undo Sort Glyphs"));
    EXPECT_TRUE(fForm->Action(QStringLiteral("miEditUndo"))->isEnabled());
    EXPECT_TRUE(fForm->Action(QStringLiteral("miFileSaveAll"))->isEnabled());
    EXPECT_TRUE(fForm->DocumentTabs()->tabText(0).startsWith(QStringLiteral("*")));

    QTest::keyClick(fForm.get(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(order(), before);
    EXPECT_TRUE(fForm->Action(QStringLiteral("miEditRedo"))->isEnabled());
    QTest::keyClick(fForm.get(), Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(order(), sorted);
}

TEST_F(MainWindow, CloseAllStopsAtACancelAndRemembersTheClosedFontsInTabOrder) {
    fForm->AddFontPanel(MakeFont(u"/fonts/One.ttf", 3), false);
    TDockPanelFont* middle = fForm->AddFontPanel(MakeFont(u"/fonts/Two Words.ttf", 3), false);
    fForm->AddFontPanel(MakeFont(u"/fonts/Three.ttc", 3), false);
    // A font index other than 0 has to survive in the remembered list, where it shows up as the
    // "?1" after the file name.
    fForm->FontPanels().Items(2)->FontManager()->SetFontIndex(1);
    // The sort leaves this font with an unsaved change. The other two are unchanged and close
    // without a question.
    middle->FontManager()->SortGlyphs(TGlyphSortBy::gsbName);
    std::vector<std::u16string> asked;
    SetShowMessageDialogHook([&](std::u16string_view aText, TMsgDlgType, TMsgDlgButtons aButtons, int32_t) {
        asked.emplace_back(aText);
        // EXPECT is needed here: ASSERT returns without a value, which a lambda that returns a
        // result doesn't allow.
        EXPECT_TRUE(aButtons.Contains(TMsgDlgBtn::mbCancel));
        return mrCancel;
    });
    // Closing starts at the right: Three goes silently, Two Words asks and gets Cancel, so the
    // window refuses to close and One is never reached. Two panels remain, and the list already
    // holds Three.
    EXPECT_FALSE(fForm->close());
    EXPECT_TRUE(fForm->isVisible());
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], u"Do you want to save changes you made to project \u201cTwo Words\u201d?");
    ASSERT_EQ(fForm->FontPanels().Count(), 2);
    EXPECT_EQ(fForm->DocumentTabs()->count(), 2);
    EXPECT_EQ(fSettings.FilesFromLastTime2, u"/fonts/Three.ttc?1");

    // No: the middle font closes unsaved, then the first; the list holds them left to right.
    SetShowMessageDialogHook([](std::u16string_view, TMsgDlgType, TMsgDlgButtons, int32_t) { return mrNo; });
    EXPECT_TRUE(fForm->CloseFontPanels(true, false));
    EXPECT_EQ(fForm->FontPanels().Count(), 0);
    // The second round starts the list anew, so Three is no longer in it. The name with a space is
    // quoted, and a semicolon separates the entries.
    EXPECT_EQ(fSettings.FilesFromLastTime2, u"/fonts/One.ttf;\"/fonts/Two Words.ttf\"");
    EXPECT_EQ(Label(*fForm, "sbp3"), QStringLiteral(" "));
}

TEST_F(MainWindow, CtrlWClosesAGlyphTabAndTheOverviewComesBack) {
    TDockPanelFont* panel = fForm->AddFontPanel(MakeFont(u"/fonts/A.ttf", 5), false);
    // Glyph 2 is named x0 by the font maker, which is where the expected tab text comes from.
    TDockPanelGlyph* glyph = fForm->OpenGlyphWindow(panel->FrameFont(), 2);
    ASSERT_NE(glyph, nullptr);
    EXPECT_EQ(fForm->DocumentTabs()->count(), 2);
    // The glyph's name, then the project's (before it has a file, the font file's name).
    EXPECT_EQ(fForm->DocumentTabs()->tabText(1), QStringLiteral("x0 - A.ttf"));
    EXPECT_TRUE(fForm->ActiveFormInfo().IsGlyph());
    EXPECT_EQ(Label(*fForm, "sbp3"), QStringLiteral("Contour mode"));
    // Ctrl+W acts on the active tab, here the glyph's. The font stays open, and the same status
    // label goes back from the editing mode to the glyph count.
    QTest::keyClick(fForm.get(), Qt::Key_W, Qt::ControlModifier);
    EXPECT_EQ(fForm->DocumentTabs()->count(), 1);
    EXPECT_TRUE(fForm->ActiveFormInfo().IsFont());
    EXPECT_EQ(Label(*fForm, "sbp3"), QStringLiteral("5 glyphs"));
}

TEST_F(MainWindow, EditCommandsGoToAFocusedTextBoxFirstThenToTheOverview) {
    TDockPanelFont* panel = fForm->AddFontPanel(MakeFont(u"/fonts/A.ttf", 10), false);
    TFrameFont* frame = panel->FrameFont();
    TGlyphListView* rows = frame->GlyphListView();
    // The command goes by keyboard focus, so the overview needs it before Select All is triggered.
    rows->setFocus();
    fForm->Action(QStringLiteral("miEditSelectAll"))->trigger();
    Idle();
    EXPECT_EQ(panel->FontManager()->SelectedGlyphList()->Count(), 10);
    EXPECT_EQ(Label(*fForm, "sbp2"), QStringLiteral("10 items selected"));
    fForm->Action(QStringLiteral("miEditClearSelection"))->trigger();
    EXPECT_EQ(panel->FontManager()->SelectedGlyphList()->Count(), 0);
    frame->SelectRows({1, 2});
    fForm->Action(QStringLiteral("miEditInvertSelection"))->trigger();
    // Two of ten rows were selected, so inverting leaves eight. The list is read without an idle
    // step, since only the refresh of the window is deferred.
    EXPECT_EQ(panel->FontManager()->SelectedGlyphList()->Count(), 8);

    // A text box with the focus takes Select All; the glyph selection stays.
    auto* box = new QLineEdit(QStringLiteral("kerning"), fForm->Panel(QStringLiteral("dpPreview"))->widget());
    fForm->Panel(QStringLiteral("dpPreview"))->show();
    box->show();
    box->setFocus();
    // Starts from no selection, so the selected text below can only come from the command.
    box->deselect();
    fForm->EditSelectAll();
    EXPECT_EQ(box->selectedText(), QStringLiteral("kerning"));
    EXPECT_EQ(panel->FontManager()->SelectedGlyphList()->Count(), 8);
    // Delete goes to the focused box (its selected text), not to the selected glyphs.
    fForm->EditDelete();
    EXPECT_EQ(panel->FontManager()->FontContainer()->Count(), 10);
    EXPECT_EQ(box->text(), QString());
}

} // namespace
} // namespace QM_UNITY_ID
