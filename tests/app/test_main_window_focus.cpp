// The main window following the focus and routing the Edit commands, as a user drives it: Delete, Cut,
// Copy, Paste and Select All on the overview and on a focused box; the active document from the focused
// control and message 1327; a tool panel's edit committed when the focus leaves it (Enter commits, Escape
// refills, nothing inside a command or while the panels fill); Ctrl(+Shift)+Tab; the tag colour under a
// glyph tab; the layout, toolbars and lock between runs; the logo on the start page.

#include "app/main_form.h"
#include "app/overview_rows.h"

#include "support/temp_folder.h"
#include "support/test_actions.h"
#include "ui/shell/qt_test_application.h"

#include "actions/composite_actions.h"
#include "document/clipboard_utils.h"
#include "document/font_manager.h"
#include "document/project.h"
#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontcontainer/glyph_lists.h"
#include "fontdata/kinds/color_tags.h"
#include "foundation/application_settings.h"
#include "foundation/system_utils.h"
#include "foundation/undo_history.h"
#include "outline/glyph_layer.h"
#include "outline/glyph_layers.h"
#include "outline/outline_base.h"
#include "outline/outline_element_list.h"
#include "outline/outline_elements.h"
#include "platform/clipboard.h"
#include "platform/shell_services.h"
#include "ui/glyphedit/glyph_window.h"
#include "variation/font_masters.h"
#include "variation/layer_instances.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtCore/QStringListModel>
#include <QtGui/QAction>
#include <QtGui/QStandardItemModel>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDockWidget>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QMenu>
#include <QtWidgets/QStatusBar>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QTreeView>
#include <QtWidgets/QVBoxLayout>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace qm;

namespace QM_UNITY_ID {
namespace {

// Builds a font in memory without reading a file, so the path given is just a name. The caller
// owns the manager until it moves it into AddFontPanel. Glyph names follow the index, which lets
// the tests tell from a row's text which glyph has moved there.
std::unique_ptr<TTrueTypeFontManager> MakeFont(const std::u16string& aFileName, int32_t aGlyphs) {
    auto manager = std::make_unique<TTrueTypeFontManager>();
    TFontContainer& font = *manager->FontContainer();
    font.Init(false, 0);
    // Counts up from whatever Init left in the container, so aGlyphs is the total wanted and not
    // the number added.
    while (font.Count() < aGlyphs) {
        font.AddGlyph();
    }
    for (int32_t i = 0; i < font.Count(); ++i) {
        // Index 2 gives "gc" and index 6 gives "gg". From index 26 on the letters start again, so
        // a font of 40 glyphs has duplicate names and must be checked by count, not by name.
        font.Items(i)->SetName(u"g" + std::u16string(1, char16_t(u'a' + i % 26)));
    }
    // The selected layer instance is pointed at the default master, the same layer into which the
    // composite test below puts its components.
    manager->SelectedLayerInstance()->SetLayer(font.FontMasters()->DefaultMaster());
    manager->SetFilename(aFileName);
    manager->Project()->SetState(TQMProjectState::psProjectFromFont);
    return manager;
}

// Opens a fresh main window for each test in a temporary home folder. The settings belong to the
// fixture and not to the window, so a test can reset fForm, call Open again and see what one run
// leaves for the next.
class MainWindowFocus : public qm::testing::TTempHomeFolderTest {
protected:
    void SetUp() override {
        qm::testing::TTempHomeFolderTest::SetUp();
        qm::testing::TestApplication();
        // Must be set before Open, because the window is created from these settings. The layout
        // test turns it off later to let a saved layout be read.
        fSettings.FactoryDefaults = true;
        Open();
    }
    void TearDown() override {
        // One test installs a hook that answers message boxes. It is cleared here so that it
        // cannot reach into the next test.
        SetShowMessageDialogHook({});
        // The window goes while the temporary home folder still exists; the base class takes the
        // folder down afterwards.
        fForm.reset();
        qm::testing::TTempHomeFolderTest::TearDown();
    }
    // Reset fForm before calling this a second time: the assignment creates the new window first
    // and destroys the old one after that, so two windows would share the settings for a moment.
    void Open() {
        fForm = CreateZtForm<TMainFormQuillmoor>(fSettings);
        fForm->resize(1200, 800);
        fForm->show();
        // Qt gives the keyboard focus to widgets of the active window, so without this the
        // setFocus calls and hasFocus checks in the tests would not take effect.
        QApplication::setActiveWindow(fForm.get());
        Idle();
    }
    void Idle() { qm::testing::ProcessEventsUntilIdle(); }
    QString Hint() { return fForm->findChild<QLabel*>(QStringLiteral("sbp1"))->text(); }
    // A box of the Glyph Properties panel, as the panels will have them.
    QLineEdit* PanelBox(const char* aName) {
        // The box becomes a child of the panel's widget, which deletes it together with the
        // window. The pointer returned is therefore borrowed and dangles once fForm is reset.
        QDockWidget* panel = fForm->Panel(QStringLiteral("dpGlyphProperties"));
        auto* box = new QLineEdit(panel->widget());
        box->setObjectName(QString::fromLatin1(aName));
        // A widget holds one layout, so the first box creates it and a second box in the same
        // panel joins it.
        if (panel->widget()->layout() == nullptr) {
            new QVBoxLayout(panel->widget());
        }
        panel->widget()->layout()->addWidget(box);
        // A hidden widget cannot take the focus, so both the panel and the box are shown before a
        // test calls setFocus on the box.
        panel->show();
        box->show();
        return box;
    }

    // Declared before fForm and so destroyed after it: the window uses these settings for as long
    // as it lives.
    TAppSettings fSettings;
    std::unique_ptr<TMainFormQuillmoor> fForm;
};

TEST_F(MainWindowFocus, DeleteCutAndCopyActOnTheSelectedGlyphsOnlyWithTheOverviewFocused) {
    TDockPanelFont* panel = fForm->AddFontPanel(MakeFont(u"/fonts/A.ttf", 10), false);
    TFrameFont* frame = panel->FrameFont();
    TTrueTypeFontManager& manager = *panel->FontManager();
    TGlyphListView* rows = frame->GlyphListView();
    rows->setFocus();
    Idle();
    // The three rows stay selected while the focus moves to the tree below, so a Delete that
    // ignored the focus would have something to remove.
    frame->SelectRows({1, 2, 3});
    Idle();

    // Del with a tool panel's tree focused deletes nothing.
    auto* tree = new QTreeView(fForm->Panel(QStringLiteral("dpGlyphProperties"))->widget());
    tree->show();
    tree->setFocus();
    Idle();
    QTest::keyClick(tree, Qt::Key_Delete);
    // The command is also called directly, so the check covers both the key and the command's own
    // test of the focus.
    fForm->EditDelete();
    EXPECT_EQ(manager.FontContainer()->Count(), 10);

    rows->setFocus();
    Idle();
    QTest::keyClick(rows, Qt::Key_Delete);
    Idle();
    ASSERT_EQ(manager.FontContainer()->Count(), 7);
    EXPECT_EQ(rows->ItemCount(), 7);
    // With rows 1 to 3 gone, the glyph from row 4, "ge", moves up to row 1. After the undo row 1
    // is "gb" again.
    EXPECT_EQ(app_test::RowText(*rows, 1), QStringLiteral("1\tge"));
    EXPECT_EQ(fForm->Action(QStringLiteral("miEditUndo"))->text(), QStringLiteral("&Undo Delete Glyphs"));
    QTest::keyClick(fForm.get(), Qt::Key_Z, Qt::ControlModifier);
    Idle();
    ASSERT_EQ(manager.FontContainer()->Count(), 10);
    EXPECT_EQ(app_test::RowText(*rows, 1), QStringLiteral("1\tgb"));

    // Copy puts the glyphs on the clipboard and keeps them; Cut takes them out.
    ClipboardClear();
    // The clipboard has just been emptied, so the glyph format and the enabled Paste found below
    // come from this copy.
    frame->SelectRows({4, 5});
    Idle();
    rows->setFocus();
    EXPECT_TRUE(fForm->Action(QStringLiteral("miEditCut"))->isEnabled());
    QTest::keyClick(rows, Qt::Key_C, Qt::ControlModifier);
    EXPECT_TRUE(ClipboardHasFormat(kClipGlyphData));
    EXPECT_TRUE(fForm->Action(QStringLiteral("miEditPaste"))->isEnabled()) << "glyphs on the clipboard";
    EXPECT_EQ(manager.FontContainer()->Count(), 10);
    QTest::keyClick(rows, Qt::Key_X, Qt::ControlModifier);
    Idle();
    EXPECT_EQ(manager.FontContainer()->Count(), 8);
    // Rows 4 and 5 held "ge" and "gf", so cutting them brings "gg" from row 6 up to row 4.
    EXPECT_EQ(app_test::RowText(*rows, 4), QStringLiteral("4\tgg"));
    // The commands above must leave the window listening to its controls again; a flag left set
    // would show up here.
    EXPECT_FALSE(fForm->IgnoringControlChanges());
}

TEST_F(MainWindowFocus, AFocusedBoxTakesTheClipboardCommandsAndATreeSelectAll) {
    TDockPanelFont* panel = fForm->AddFontPanel(MakeFont(u"/fonts/A.ttf", 10), false);
    // Two glyphs stay selected in the overview throughout. The counts of 10 glyphs and 2 selected
    // at the end show that the commands went to the box and not to the font.
    panel->FrameFont()->SelectRows({1, 2});
    Idle();
    QLineEdit* box = PanelBox("edName");
    box->setText(QStringLiteral("alpha"));
    box->setFocus();
    Idle();
    EXPECT_FALSE(fForm->Action(QStringLiteral("miEditDelete"))->isEnabled()) << "Del edits the text";
    box->selectAll();
    fForm->EditCut();
    EXPECT_EQ(box->text(), QString());
    fForm->EditPaste();
    EXPECT_EQ(box->text(), QStringLiteral("alpha"));
    box->selectAll();
    fForm->EditCopy();
    // Moving the cursor drops the selection, so the paste inserts in front of the text and gives
    // "alphaalpha". With the text still selected it would be replaced and read "alpha" as before.
    box->setCursorPosition(0);
    fForm->EditPaste();
    EXPECT_EQ(box->text(), QStringLiteral("alphaalpha"));
    EXPECT_EQ(panel->FontManager()->FontContainer()->Count(), 10);
    EXPECT_EQ(panel->FontManager()->SelectedGlyphList()->Count(), 2);

    auto* tree = new QTreeView(fForm->Panel(QStringLiteral("dpGlyphProperties"))->widget());
    auto* model = new QStandardItemModel(tree);
    for (const char* row : {"one", "two", "three"}) {
        model->appendRow(new QStandardItem(QString::fromLatin1(row)));
    }
    // A view does not take ownership of its model, which is why the model was created with the
    // tree as its parent.
    tree->setModel(model);
    // A tree view starts in single selection mode, in which selecting all rows does nothing.
    tree->setSelectionMode(QAbstractItemView::ExtendedSelection);
    tree->show();
    tree->setFocus();
    Idle();
    fForm->Action(QStringLiteral("miEditSelectAll"))->trigger();
    EXPECT_EQ(tree->selectionModel()->selectedRows().size(), 3);
    EXPECT_EQ(panel->FontManager()->SelectedGlyphList()->Count(), 2);
}

TEST_F(MainWindowFocus, TheFocusedDocumentBecomesActiveAndMessage1327FindsItAfterACommand) {
    TDockPanelFont* first = fForm->AddFontPanel(MakeFont(u"/fonts/First.ttf", 5), false);
    TDockPanelFont* second = fForm->AddFontPanel(MakeFont(u"/fonts/Second.ttf", 6), false);
    std::vector<TModelChanges> refreshed;
    // Records the change set of each refresh, so the test can see how much the window thought had
    // changed. The vector is captured by reference, so the window is reset at the end of the test
    // while the vector still exists.
    fForm->AddPanelFiller([&](const TModelChanges& aChanges) { refreshed.push_back(aChanges); });

    TDockPanelGlyph* glyph = fForm->OpenGlyphWindow(second->FrameFont(), 1);
    ASSERT_NE(glyph, nullptr);
    // Opening the glyph window may have refreshed the panels as well; clearing here leaves the
    // refreshes caused by the change of focus.
    refreshed.clear();
    second->FrameFont()->GlyphListView()->setFocus();
    fForm->DocumentTabs()->setCurrentIndex(1);
    Idle();
    EXPECT_EQ(fForm->ActiveFormInfo().FrameFont(), second->FrameFont());
    ASSERT_FALSE(refreshed.empty());
    // The glyph window and this overview belong to the same font, so the panels need refilling for
    // the glyph alone. Going to the first font below reports mcAny instead.
    EXPECT_EQ(refreshed.back(), TModelChanges{TModelChange::mcGlyph}) << "the same font";

    refreshed.clear();
    fForm->DocumentTabs()->setCurrentIndex(0);
    first->FrameFont()->GlyphListView()->setFocus();
    Idle();
    EXPECT_EQ(fForm->ActiveFormInfo().FrameFont(), first->FrameFont());
    ASSERT_FALSE(refreshed.empty());
    EXPECT_EQ(refreshed.back(), TModelChanges{TModelChange::mcAny}) << "another font";

    // Closing a document leaves the choice of the next to message 1327.
    fForm->CloseGlyphWindow(glyph);
    Idle();
    EXPECT_EQ(fForm->DocumentTabs()->count(), 2);
    // With the glyph tab closed, the two tabs left are the two fonts in the order of FontPanels,
    // so the tab index can be used there. The test leaves open which font comes next and requires
    // that the active document matches the current tab.
    EXPECT_EQ(fForm->ActiveFormInfo().FrameFont(),
              fForm->FontPanels().Items(fForm->DocumentTabs()->currentIndex())->FrameFont());
    fForm.reset();
}

TEST_F(MainWindowFocus, APanelEditIsCommittedOnceWhenTheFocusLeavesItAndEscapeRefillsIt) {
    TDockPanelFont* panel = fForm->AddFontPanel(MakeFont(u"/fonts/A.ttf", 5), false);
    TGlyphListView* rows = panel->FrameFont()->GlyphListView();
    QLineEdit* name = PanelBox("edName");
    QLineEdit* other = PanelBox("edNote");
    // Plays the value held by the font. The filler below writes it into the box at each refresh,
    // so "ga" coming back shows that the box was refilled.
    QString model = QStringLiteral("ga");
    std::vector<QString> committed;
    // Reads the box at the moment of the commit, so each entry is the text that would have gone
    // into the font.
    fForm->SetControlCommit(name, [&] { committed.push_back(name->text()); });
    bool moveFocusWhileFilling = false;
    fForm->AddPanelFiller([&](const TModelChanges&) {
        name->setText(model);
        // When switched on, the focus leaves the box in the middle of a refresh, right after the
        // filler has written to it.
        if (moveFocusWhileFilling) {
            other->setFocus();
        }
    });
    fForm->SetAllGenericKeyPress(fForm->Panel(QStringLiteral("dpGlyphProperties")));

    // Typed, then a click into the overview: committed once.
    name->setText(model);
    name->setFocus();
    Idle();
    // The text was set before the focus came, which leaves the cursor behind "ga"; typing one
    // letter gives "gax".
    QTest::keyClicks(name, QStringLiteral("x"));
    rows->setFocus();
    Idle();
    ASSERT_EQ(committed.size(), 1u);
    EXPECT_EQ(committed[0], QStringLiteral("gax"));

    // Enter commits at once.
    committed.clear();
    name->setFocus();
    Idle();
    // No Idle follows, so the commit has to happen within the key press itself and not when events
    // are handled later.
    QTest::keyClick(name, Qt::Key_Return);
    EXPECT_EQ(committed.size(), 1u);

    // Escape: the font's value comes back, nothing is committed, the box loses the focus.
    committed.clear();
    name->setFocus();
    Idle();
    name->setText(QStringLiteral("typed"));
    QTest::keyClick(name, Qt::Key_Escape);
    Idle();
    // The box held "typed" when Escape was pressed. The refill puts "ga" back, and the focus then
    // leaves without a commit, although the text had been changed.
    EXPECT_EQ(name->text(), model);
    EXPECT_FALSE(name->hasFocus());
    EXPECT_TRUE(committed.empty());

    // A command commits the pending edit first, then the focus moves without committing.
    name->setFocus();
    Idle();
    name->setText(QStringLiteral("before command"));
    {
        // The constructor commits the pending edit before it returns, as the count is checked
        // without running events. The command lasts until the end of this block.
        TCommandBracket command(*fForm);
        ASSERT_EQ(committed.size(), 1u);
        EXPECT_EQ(committed[0], QStringLiteral("before command"));
        name->setText(QStringLiteral("during"));
        rows->setFocus();
        // Events run here with the focus already in the overview, so a commit caused by the focus
        // change would have its chance; the count must still be 1.
        Idle();
        EXPECT_EQ(committed.size(), 1u);
    }
    // The next look at the focus after the command commits what was typed meanwhile: here message 1327.
    QCoreApplication::postEvent(fForm.get(), new QEvent(static_cast<QEvent::Type>(kActiveFormChangeEvent)));
    // Delivers the posted event, which Qt owns and deletes. The command is over by now, so the
    // edit held back is committed as the second entry.
    Idle();
    ASSERT_EQ(committed.size(), 2u);
    EXPECT_EQ(committed[1], QStringLiteral("during"));

    // Filling the panels never commits what it writes, even when the focus moves meanwhile.
    committed.clear();
    name->setFocus();
    Idle();
    moveFocusWhileFilling = true;
    // The filler writes "ga" and then moves the focus to the other box. Taken for a user leaving
    // the box, that would commit a value nobody typed.
    fForm->RefreshUserInterface({TModelChange::mcFontProperties});
    moveFocusWhileFilling = false;
    EXPECT_TRUE(other->hasFocus());
    EXPECT_TRUE(committed.empty());
    // The window goes before what the filler and the commit refer to.
    fForm.reset();
}

TEST_F(MainWindowFocus, CtrlTabWrapsRoundTheTabsBothWays) {
    for (const char16_t* file : {u"/fonts/A.ttf", u"/fonts/B.ttf", u"/fonts/C.ttf"}) {
        fForm->AddFontPanel(MakeFont(file, 3), false);
    }
    QTabBar* tabs = fForm->DocumentTabs();
    // A font just added becomes the current tab, so the walk starts at the last of three: forward
    // wraps from 2 to 0, back wraps from 0 to 2, and one more step back gives 1.
    ASSERT_EQ(tabs->currentIndex(), 2);
    QTest::keyClick(fForm.get(), Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(tabs->currentIndex(), 0);
    EXPECT_EQ(fForm->ActiveFormInfo().FrameFont(), fForm->FontPanels().Items(0)->FrameFont());
    // Qt reports Tab pressed with Shift as Key_Backtab, so the test sends that key and not
    // Key_Tab.
    QTest::keyClick(fForm.get(), Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(tabs->currentIndex(), 2);
    QTest::keyClick(fForm.get(), Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(tabs->currentIndex(), 1);
}

TEST_F(MainWindowFocus, AGlyphTabOfATaggedGlyphShowsTheTagColourUnderIt) {
    TDockPanelFont* panel = fForm->AddFontPanel(MakeFont(u"/fonts/A.ttf", 4), false);
    TGlyphContainer* glyph = panel->FontManager()->FontContainer()->Items(2);
    glyph->TagObject()->SetTagColor(0xFFFF0000u);
    fForm->OpenGlyphWindow(panel->FrameFont(), 2);
    QTabBar* tabs = fForm->DocumentTabs();
    Idle();
    // Paints the tab bar afresh at each call and reads one pixel, in the middle of the bottom edge
    // of tab 1, the glyph tab. Tab 0 is the font.
    auto bottomCentre = [tabs] {
        const QImage image = tabs->grab().toImage();
        const QRect tab = tabs->tabRect(1);
        return QColor(image.pixel(tab.center().x(), tab.bottom()));
    };
    const QColor tagged = bottomCentre();
    // Limits are used instead of an exact colour, so the test accepts a somewhat different shade
    // of red.
    EXPECT_GT(tagged.red(), 150);
    EXPECT_LT(tagged.green(), 120);
    glyph->TagObject()->SetTagType(TTagType::ttNone);
    tabs->update();
    Idle();
    const QColor plain = bottomCentre();
    // High red together with low green counts as the bar. A light tab has high red too, but also
    // high green: white, with 255 for both, passes as plain.
    EXPECT_FALSE(plain.red() > 150 && plain.green() < 120);
    const QColor first =
        QColor(tabs->grab().toImage().pixel(tabs->tabRect(0).center().x(), tabs->tabRect(0).bottom()));
    EXPECT_FALSE(first.red() > 150 && first.green() < 120) << "the font's own tab has no bar";
}

TEST_F(MainWindowFocus, LayoutToolbarsAndLockComeBackAndAHugeFloatingPanelIsReset) {
    // The first start: no layout is read, even when one exists.
    EXPECT_FALSE(fForm->LoadDockLayout());
    // The theme commands set the setting and carry the check mark.
    fForm->Action(QStringLiteral("acThemeDark"))->trigger();
    EXPECT_EQ(fSettings.ThemeMode, 2);
    EXPECT_TRUE(fForm->Action(QStringLiteral("acThemeDark"))->isChecked());
    EXPECT_FALSE(fForm->Action(QStringLiteral("acThemeLight"))->isChecked());
    fForm->Action(QStringLiteral("acThemeAuto"))->trigger();
    EXPECT_EQ(fSettings.ThemeMode, 0);
    QToolBar* standard = fForm->Toolbar(QStringLiteral("tbStandard"));
    ASSERT_NE(standard, nullptr);
    EXPECT_TRUE(standard->isVisible());
    EXPECT_TRUE(standard->isMovable());
    fForm.reset();

    // From here on each Open behaves like a later start and may read the saved layout. None has
    // been written yet, so the first attempt still returns false.
    fSettings.FactoryDefaults = false;
    Open();
    EXPECT_FALSE(fForm->LoadDockLayout()) << "no layout.xml yet";
    QDockWidget* find = fForm->Panel(QStringLiteral("dpFind"));
    QDockWidget* preview = fForm->Panel(QStringLiteral("dpPreview"));
    find->show();
    // Far wider than the 20000 pixels the next start accepts, so the saved state holds a panel
    // that must not come back at this size.
    find->setGeometry(40, 60, 30000, 300);
    preview->hide();
    fForm->Toolbar(QStringLiteral("tbOverview"))->hide();
    fForm->Action(QStringLiteral("acToolbarsLock"))->trigger();
    EXPECT_FALSE(fForm->Toolbar(QStringLiteral("tbStandard"))->isMovable());
    fForm->statusBar()->hide();
    Idle();
    // Closing is what stores the lock, the status bar setting and the layout file checked below,
    // so the window is closed here and not just reset.
    ASSERT_TRUE(fForm->close());
    EXPECT_TRUE(fSettings.LockToolbars);
    EXPECT_FALSE(fSettings.ShowToolbarStatus);
    const std::u16string layout = TMainFormQuillmoor::DockLayoutFileName();
    ASSERT_TRUE(std::filesystem::exists(std::filesystem::path(layout)));
    fForm.reset();

    Open();
    // The earlier panel pointers died with the old window, so each panel is looked up again after
    // Open.
    find = fForm->Panel(QStringLiteral("dpFind"));
    EXPECT_TRUE(find->isFloating());
    EXPECT_LE(find->width(), 20000);
    EXPECT_FALSE(fForm->Panel(QStringLiteral("dpPreview"))->isVisible());
    EXPECT_TRUE(fForm->Panel(QStringLiteral("dpGlyphProperties"))->isVisible());
    EXPECT_FALSE(fForm->Toolbar(QStringLiteral("tbOverview"))->isVisible());
    EXPECT_TRUE(fForm->Toolbar(QStringLiteral("tbStandard"))->isVisible());
    EXPECT_FALSE(fForm->Toolbar(QStringLiteral("tbStandard"))->isMovable()) << "locked again";
    EXPECT_FALSE(fForm->statusBar()->isVisible());

    // A layout written while the floating Find window was 30000 px wide brings it back 200 x 200, on the
    // screen.
    find->setFloating(true);
    find->show();
    find->resize(30000, 300);
    // Makes sure the width was really taken. Had the platform cut it down, the saved layout would
    // hold a normal size and the check after the restart would prove nothing.
    ASSERT_EQ(find->width(), 30000);
    fForm->SaveDockLayout();
    fForm.reset();
    Open();
    find = fForm->Panel(QStringLiteral("dpFind"));
    EXPECT_EQ(find->size(), QSize(200, 200));
    EXPECT_TRUE(
        QGuiApplication::primaryScreen()->availableGeometry().contains(find->frameGeometry().topLeft()));
    // A damaged file gives the design layout.
    fForm.reset();
    {
        // Written while no window exists, so nothing can save a good layout over it before the
        // next Open reads it. Neither element is closed, which makes the XML malformed.
        std::FILE* file = std::fopen(std::filesystem::path(layout).c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fputs("<layout><state>", file);
        std::fclose(file);
    }
    Open();
    EXPECT_FALSE(fForm->LoadDockLayout());
    EXPECT_TRUE(fForm->Panel(QStringLiteral("dpFontProperties"))->isFloating());
}

TEST_F(MainWindowFocus, TheStartPageShowsTheLogo) {
    auto* logo = fForm->findChild<QLabel*>(QStringLiteral("imLogo"));
    ASSERT_NE(logo, nullptr);
    const QPixmap pixmap = logo->pixmap();
    ASSERT_FALSE(pixmap.isNull());
    const QImage image = pixmap.toImage();
    // The corner pixel stands for the background. Every third pixel in both directions is compared
    // with it, and more than 50 must differ, so a pixmap of one plain colour fails.
    const QRgb background = image.pixel(0, 0);
    int drawn = 0;
    for (int y = 0; y < image.height(); y += 3) {
        for (int x = 0; x < image.width(); x += 3) {
            drawn += image.pixel(x, y) != background ? 1 : 0;
        }
    }
    EXPECT_GT(drawn, 50);
}

TEST_F(MainWindowFocus, TheUndoDropDownListsTwentyStepsHighlightsUpToTheHoveredOneAndUndoesThatMany) {
    TDockPanelFont* panel = fForm->AddFontPanel(MakeFont(u"/fonts/A.ttf", 40), false);
    TTrueTypeFontManager& manager = *panel->FontManager();
    // Deletes glyph 0 the given number of times, one undo step each. The selection is cleared
    // first so that each step removes a single glyph. The manager is driven directly, so the
    // window is refreshed by hand after the loop.
    auto deleteFirst = [&](int32_t aTimes) {
        for (int32_t i = 0; i < aTimes; ++i) {
            manager.SelectedGlyphList()->Clear();
            manager.SelectedGlyphList()->SetSelected(0, true);
            manager.DeleteSelectedGlyphs();
        }
        fForm->RefreshUserInterface({TModelChange::mcAny});
    };
    auto* list = fForm->findChild<QListWidget*>(QStringLiteral("lbUndoList"));
    auto* summary = fForm->findChild<QLabel*>(QStringLiteral("lblUndoSummary"));
    auto* menu = fForm->findChild<QMenu*>(QStringLiteral("pmUndo"));
    ASSERT_NE(list, nullptr);
    ASSERT_NE(summary, nullptr);
    ASSERT_NE(menu, nullptr);

    deleteFirst(3);
    // Emitting the signal fills the list without opening the menu, whose popup would take over the
    // input.
    emit menu->aboutToShow();
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("Delete Glyphs"));
    EXPECT_EQ(summary->text(), QStringLiteral("Cancel"));

    deleteFirst(22);
    emit menu->aboutToShow();
    // There are now 3 + 22 = 25 steps to undo, but the list stops at 20.
    ASSERT_EQ(list->count(), 20);
    fForm->HighlightUndoRedoSteps(false, 4);
    EXPECT_EQ(fForm->UndoRedoSelectedIndex(), 4);
    EXPECT_EQ(summary->text(), QStringLiteral("Undo 4 actions"));
    const QBrush highlight = list->palette().highlight();
    // Four steps cover items 0 to 3. Items 4 and 5 are looked at as well, to show that the
    // highlight ends there.
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(list->item(i)->background() == highlight, i < 4) << i;
    }
    fForm->HighlightUndoRedoSteps(false, 1);
    EXPECT_EQ(summary->text(), QStringLiteral("Undo 1 action"));

    ASSERT_EQ(manager.FontContainer()->Count(), 15);
    // Clicking an item undoes every step down to and including it: item 1 means two steps, which
    // brings 15 glyphs back to 17. The redo list then holds those two, and redoing both returns to
    // 15.
    emit list->itemClicked(list->item(1));
    EXPECT_EQ(manager.FontContainer()->Count(), 17);
    auto* redoList = fForm->findChild<QListWidget*>(QStringLiteral("lbRedoList"));
    emit fForm->findChild<QMenu*>(QStringLiteral("pmRedo"))->aboutToShow();
    ASSERT_NE(redoList, nullptr);
    EXPECT_EQ(redoList->count(), 2);
    fForm->PerformUndoRedoSteps(true, 2);
    EXPECT_EQ(manager.FontContainer()->Count(), 15);
}

TEST_F(MainWindowFocus, CompleteCompositesRunsTheChosenKindAndTheToolbarButtonRepeatsTheStoredOne) {
    // The action records a step named after its kind and changes nothing.
    using TRecorded = qm::testing::TTestRecordingActionOf<TActionFontCompleteComposites>;
    int32_t runs = 0;
    // Replaces the real action with the recording one while this object lives. The counter is
    // declared before it and the window is reset at the end of the test, so the recorded steps go
    // before both.
    TActionClassScope scope;
    scope.Register(TActionType::atFontCompleteComposites,
                   qm::testing::TestActionFactory<TRecorded>(TActionType::atFontCompleteComposites,
                                                             [&runs](TRecorded&) { ++runs; }));
    TDockPanelFont* panel = fForm->AddFontPanel(MakeFont(u"/fonts/A.ttf", 8), false);
    TTrueTypeFontManager& manager = *panel->FontManager();
    // Undo names are listed from the newest step to the oldest, so the expected list below reads
    // backwards and front() is the latest run.
    auto kindsRun = [&] {
        std::vector<std::u16string> names;
        for (int32_t i = 0; i < manager.UndoRedoRepeat()->UndoCount(); ++i) {
            names.push_back(manager.UndoRedoRepeat()->GetUndoName(i));
        }
        return names;
    };
    panel->FrameFont()->SelectRows({1, 3});
    Idle();
    // Starts from a value that differs from the 3 expected later, so it shows which command stores
    // its kind: the menu item leaves 1, the toolbar item writes 3, and the plain button then runs
    // that stored kind again.
    fSettings.CompleteCompositesAction = 1;
    fForm->Action(QStringLiteral("miEditCompositesNewAnchor"))->trigger();
    EXPECT_EQ(fSettings.CompleteCompositesAction, 1) << "the menu leaves the setting";
    fForm->Action(QStringLiteral("btnCompositesNewAnchorEx"))->trigger();
    EXPECT_EQ(fSettings.CompleteCompositesAction, 3);
    fForm->Action(QStringLiteral("btnCompositesNew"))->trigger();
    ASSERT_EQ(runs, 3);
    EXPECT_EQ(kindsRun(), (std::vector<std::u16string>{u"Complete Composites - Anchor Based Reposition",
                                                       u"Complete Composites - Anchor Based Reposition",
                                                       u"Complete Composites - Anchor Based"}));
    EXPECT_EQ(manager.SelectedGlyphList()->Count(), 2);

    // In a glyph window only the glyph shown, whatever the overview had selected.
    fForm->OpenGlyphWindow(panel->FrameFont(), 5);
    fSettings.CompleteCompositesAction = 7;
    fForm->Action(QStringLiteral("btnCompositesNew"))->trigger();
    ASSERT_EQ(runs, 4);
    EXPECT_EQ(kindsRun().front(), u"Complete Composites - Auto");
    // Rows 1 and 3 were selected in the overview before. The command in the glyph window replaces
    // that selection with glyph 5, the one shown.
    ASSERT_EQ(manager.SelectedGlyphList()->Count(), 1);
    EXPECT_EQ(manager.SelectedGlyphList()->Items(0), 5);
    fForm.reset();
}

TEST_F(MainWindowFocus, SelectCompositesSelectsExactlyTheCompositeGlyphs) {
    auto manager = MakeFont(u"/fonts/A.ttf", 6);
    TFontContainer& font = *manager->FontContainer();
    // Glyphs 2 and 4 each get a component that refers to glyph 0. Glyph 0 is used by composites
    // without being one, so it must not be selected.
    for (int32_t composite : {2, 4}) {
        font.Items(composite)
            ->Layers()
            ->DefaultMaster()
            ->Outline()
            ->Elements()
            .AddComponent()
            ->CompositeMember()
            .SetGlyphAndIndex(font.Items(0));
    }
    TDockPanelFont* panel = fForm->AddFontPanel(std::move(manager), false);
    // Row 1 is a plain glyph, and selecting it first shows that the command replaces the selection
    // instead of adding to it.
    panel->FrameFont()->SelectRows({1});
    fForm->Action(QStringLiteral("miEditSelectComposites"))->trigger();
    Idle();
    const TSelectedGlyphList& selected = *panel->FontManager()->SelectedGlyphList();
    ASSERT_EQ(selected.Count(), 2);
    EXPECT_EQ(selected.Items(0), 2);
    EXPECT_EQ(selected.Items(1), 4);
    EXPECT_EQ(panel->FrameFont()->GlyphListView()->SelectedCount(), 2);
}

TEST_F(MainWindowFocus, PanelCommandsShowAndHideAndAltEnterBringsFontPropertiesBackOnScreen) {
    QDockWidget* preview = fForm->Panel(QStringLiteral("dpPreview"));
    ASSERT_TRUE(preview->isVisible());
    auto* box = new QLineEdit(preview->widget());
    box->show();
    // The focus sits inside the panel that F8 is about to hide, so it has to go somewhere else.
    box->setFocus();
    Idle();
    QTest::keyClick(fForm.get(), Qt::Key_F8);
    EXPECT_FALSE(preview->isVisible());
    EXPECT_TRUE(fForm->hasFocus()) << "the focus goes back to the main window";
    QTest::keyClick(fForm.get(), Qt::Key_F8);
    EXPECT_TRUE(preview->isVisible());

    // Font Properties floats at the first show; pushed far off the screen, Alt+Enter (a font open) brings
    // it back.
    fForm->AddFontPanel(MakeFont(u"/fonts/A.ttf", 3), false);
    QDockWidget* properties = fForm->Panel(QStringLiteral("dpFontProperties"));
    ASSERT_TRUE(properties->isFloating());
    const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
    properties->show();
    properties->move(work.right() + 5000, work.bottom() + 5000);
    QTest::keyClick(fForm.get(), Qt::Key_Return, Qt::AltModifier);
    EXPECT_TRUE(properties->isVisible());
    // The top left corner is what counts: it must not lie beyond the right or bottom edge of the
    // work area, where the move had put it 5000 pixels outside.
    EXPECT_LE(properties->frameGeometry().top(), work.bottom());
    EXPECT_LE(properties->frameGeometry().left(), work.right());
    // A second press must not hide the panel again, unlike F8 above, which switches between shown
    // and hidden.
    QTest::keyClick(fForm.get(), Qt::Key_Return, Qt::AltModifier);
    EXPECT_TRUE(properties->isVisible()) << "Alt+Enter always shows";
}

TEST_F(MainWindowFocus, PanelTitlesNameTheSelectedGlyphOrTheProjectAndClosingCommitsTheEdit) {
    QDockWidget* properties = fForm->Panel(QStringLiteral("dpGlyphProperties"));
    fForm->UpdatePanelCaption(properties, QStringLiteral("Glyph Properties"));
    EXPECT_EQ(properties->windowTitle(), QStringLiteral("Glyph Properties"));
    auto font = MakeFont(u"/fonts/Sample Font.ttf", 4);
    // The project's own file name is set here because the caption for a project is expected to
    // show it, without the folder.
    font->Project()->SetFileName(u"/fonts/Sample Font.ttf");
    TDockPanelFont* panel = fForm->AddFontPanel(std::move(font), false);
    fForm->UpdatePanelCaptionProject(properties, QStringLiteral("Masters"));
    EXPECT_EQ(properties->windowTitle(), QStringLiteral("Masters - Sample Font.ttf"));
    fForm->OpenGlyphWindow(panel->FrameFont(), 2);
    fForm->UpdatePanelCaption(properties, QStringLiteral("Glyph Properties"));
    // The number is the glyph's index and the name comes from MakeFont, where index 2 gives "gc".
    // Before a font was open the same call left the title plain.
    EXPECT_EQ(properties->windowTitle(), QStringLiteral("Glyph Properties (#2 gc)"));

    // A box being typed into when the window closes commits its text.
    QLineEdit* name = PanelBox("edName");
    int32_t commits = 0;
    fForm->SetControlCommit(name, [&commits] { ++commits; });
    fForm->DocumentTabs()->setCurrentIndex(0);
    name->setFocus();
    Idle();
    QTest::keyClicks(name, QStringLiteral("x"));
    // Answers No to any message box, so that closing the window cannot stop and wait for a user.
    SetShowMessageDialogHook([](std::u16string_view, TMsgDlgType, TMsgDlgButtons, int32_t) { return mrNo; });
    fForm->close();
    EXPECT_EQ(commits, 1);
    // The commit callback refers to the local counter, so the window has to go before the counter
    // does.
    fForm.reset();
}

TEST_F(MainWindowFocus, CompatibilityDisplayOptionsAreTheActiveProjectsAndNothingWithoutAFont) {
    // Called with no font open: there is no project to change, and the call must simply return.
    fForm->ToggleCompatibility(TCompatibilityOption::copOffset);
    TDockPanelFont* first = fForm->AddFontPanel(MakeFont(u"/fonts/A.ttf", 3), false);
    // The font added last is the active one, so the toggles below belong to this project and the
    // first must keep the options read next.
    TDockPanelFont* second = fForm->AddFontPanel(MakeFont(u"/fonts/B.ttf", 3), false);
    const TCompatibilityOptions untouched = first->FontManager()->Project()->ShowCompatibility();
    second->FontManager()->Project()->SetShowCompatibility({TCompatibilityOption::copIncompatible});
    fForm->ToggleCompatibility(TCompatibilityOption::copOffset);
    fForm->ToggleCompatibility(TCompatibilityOption::copAllMasters);
    // The project started with copIncompatible alone. After the two toggles that option is gone,
    // copVisible has been switched on along with them, and copOffset has stayed on when
    // copAllMasters was added.
    EXPECT_EQ(second->FontManager()->Project()->ShowCompatibility(),
              (TCompatibilityOptions{TCompatibilityOption::copVisible, TCompatibilityOption::copOffset,
                                     TCompatibilityOption::copAllMasters}));
    EXPECT_EQ(first->FontManager()->Project()->ShowCompatibility(), untouched);
}

} // namespace
} // namespace QM_UNITY_ID
