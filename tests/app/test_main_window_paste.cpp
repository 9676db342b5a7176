// Pasting glyphs on the overview as a user does: rows selected, Ctrl+C, other rows selected, Ctrl+V gives
// them the copied glyphs (a plain paste fills the selection), Ctrl+Z takes the paste back byte for byte;
// glyphs pasted into a second font's tab; a damaged glyph record on the clipboard is reported and
// changes nothing.

#include "app/main_form.h"
#include "app/overview_rows.h"

#include "support/clipboard_records.h"
#include "support/temp_folder.h"
#include "support/test_contours.h"
#include "support/triangle_fonts.h"
#include "ui/shell/qt_test_application.h"

#include "document/clipboard_utils.h"
#include "document/font_manager.h"
#include "document/project.h"
#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontcontainer/glyph_lists.h"
#include "fontdata/kinds/bezier_curves.h"
#include "foundation/application_settings.h"
#include "outline/glyph_layer.h"
#include "outline/glyph_layers.h"
#include "outline/outline_base.h"
#include "outline/outline_element_list.h"
#include "outline/outline_elements.h"
#include "platform/clipboard.h"
#include "platform/shell_services.h"
#include "rtl/streams.h"
#include "rtl/strings.h"
#include "variation/font_masters.h"
#include "variation/layer_instances.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtGui/QAction>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>

#include <memory>
#include <string>
#include <vector>

using namespace qm;

namespace QM_UNITY_ID {
namespace {

using qm::testing::MakeTriangleFont;
using qm::testing::ProjectBytes;
using qm::testing::TriangleWidth;

using qm::testing::CopiedGlyphRecord;
using qm::testing::ReplaceGlyphRecord;

// Each test starts with a fresh home folder, an empty clipboard and a shown main window on factory
// settings. Keys go through QTest as real key events, and message dialogs don't open: their texts
// land in fMessages, so a test can tell a silent paste from a reported one. TearDown undoes the
// set-up in an order that keeps the hook and the window from outliving what they use.
class MainWindowPaste : public qm::testing::TTempHomeFolderTest {
protected:
    void SetUp() override {
        qm::testing::TTempHomeFolderTest::SetUp();
        qm::testing::TestApplication();
        // A glyph record left by an earlier test would otherwise enable Paste before this test has
        // copied anything.
        ClipboardClear();
        // The hook captures this fixture, so TearDown has to take it out again. Answering mrOk at
        // once keeps a test from blocking on a dialog nobody closes.
        SetShowMessageDialogHook([this](std::u16string_view text, TMsgDlgType, TMsgDlgButtons, int32_t) {
            fMessages.emplace_back(text);
            return mrOk;
        });
        fSettings.FactoryDefaults = true;
        fForm = CreateZtForm<TMainFormQuillmoor>(fSettings);
        fForm->resize(1200, 800);
        fForm->show();
        // Qt matches shortcuts against the active window, so without this Ctrl+C, Ctrl+V and
        // Ctrl+Z would not reach the form's actions.
        QApplication::setActiveWindow(fForm.get());
        Idle();
    }
    void TearDown() override {
        // Removed before anything is destroyed, since the hook writes to fMessages of this
        // fixture.
        SetShowMessageDialogHook({});
        fForm.reset();
        ClipboardClear();
        qm::testing::TTempHomeFolderTest::TearDown();
    }
    void Idle() { qm::testing::ProcessEventsUntilIdle(); }
    QString UndoText() { return fForm->Action(QStringLiteral("miEditUndo"))->text(); }

    std::vector<std::u16string> fMessages;
    TAppSettings fSettings;
    std::unique_ptr<TMainFormQuillmoor> fForm;
};

TEST_F(MainWindowPaste, CopyThreeRowsPasteOntoThreeOthersAndCtrlZTakesThePasteBack) {
    // Ten glyphs, aa to aj. The width of a glyph's triangle tells which glyph it is: 100 plus its
    // index plus the last argument, so glyph 6 here starts with 106.
    TDockPanelFont* panel = fForm->AddFontPanel(MakeTriangleFont(u"/fonts/A.ttf", u'a', 10, 0), false);
    TFrameFont* frame = panel->FrameFont();
    TTrueTypeFontManager& manager = *panel->FontManager();
    TGlyphListView* rows = frame->GlyphListView();
    rows->setFocus();
    frame->SelectRows({1, 2, 3});
    Idle();
    QTest::keyClick(rows, Qt::Key_C, Qt::ControlModifier);
    ASSERT_TRUE(ClipboardHasFormat(kClipGlyphData));
    EXPECT_TRUE(fForm->Action(QStringLiteral("miEditPaste"))->isEnabled());

    frame->SelectRows({6, 7, 8});
    Idle();
    // Taken once the target rows are selected, so the comparison after the undo covers the paste
    // and not the change of selection.
    const std::vector<uint8_t> before = ProjectBytes(manager);
    QTest::keyClick(rows, Qt::Key_V, Qt::ControlModifier);
    Idle();
    // The message is read just when the assertion fails, and then fMessages has at least one
    // entry.
    ASSERT_TRUE(fMessages.empty()) << Utf16ToUtf8(fMessages[0]);
    EXPECT_EQ(rows->ItemCount(), 10);
    // Rows 6, 7 and 8 held 106, 107 and 108; they now hold the widths of glyphs 1, 2 and 3 in the
    // same order.
    EXPECT_EQ(TriangleWidth(manager, 6), 101);
    EXPECT_EQ(TriangleWidth(manager, 7), 102);
    EXPECT_EQ(TriangleWidth(manager, 8), 103);
    EXPECT_EQ(app_test::RowText(*rows, 6), QStringLiteral("6\tag")) << "a plain paste keeps names";
    EXPECT_EQ(UndoText(), QStringLiteral("&Undo Paste"));
    EXPECT_EQ(manager.SelectedGlyphList()->Count(), 3);

    QTest::keyClick(fForm.get(), Qt::Key_Z, Qt::ControlModifier);
    Idle();
    EXPECT_EQ(ProjectBytes(manager), before);
    EXPECT_EQ(TriangleWidth(manager, 6), 106);
    // Redo applies the paste again: row 7 goes from its restored 107 back to 102.
    QTest::keyClick(fForm.get(), Qt::Key_Y, Qt::ControlModifier);
    Idle();
    EXPECT_EQ(TriangleWidth(manager, 7), 102);
}

TEST_F(MainWindowPaste, GlyphsCopiedInOneTabArePastedIntoAnotherFontsTab) {
    TDockPanelFont* first = fForm->AddFontPanel(MakeTriangleFont(u"/fonts/A.ttf", u'a', 10, 0), false);
    first->FrameFont()->GlyphListView()->setFocus();
    first->FrameFont()->SelectRows({4, 5, 6});
    Idle();
    QTest::keyClick(first->FrameFont()->GlyphListView(), Qt::Key_C, Qt::ControlModifier);

    // Five glyphs with 50 added to the widths, 150 to 154, so no width here can be mistaken for
    // one from the first font.
    TDockPanelFont* second = fForm->AddFontPanel(MakeTriangleFont(u"/fonts/B.ttf", u'b', 5, 50), false);
    Idle();
    TTrueTypeFontManager& manager = *second->FontManager();
    TGlyphListView* rows = second->FrameFont()->GlyphListView();
    rows->setFocus();
    // One row selected: it and the rows after it take the glyphs.
    second->FrameFont()->SelectRows({3});
    Idle();
    const std::vector<uint8_t> before = ProjectBytes(manager);
    QTest::keyClick(rows, Qt::Key_V, Qt::ControlModifier);
    Idle();
    ASSERT_TRUE(fMessages.empty()) << Utf16ToUtf8(fMessages[0]);
    // The row before the selection keeps its own width, 100 + 2 + 50.
    EXPECT_EQ(TriangleWidth(manager, 2), 152);
    // The copied widths are 104, 105 and 106. Rows 3 and 4 take the first two in place of 153 and
    // 154; 106 is dropped and the font stays at five glyphs.
    EXPECT_EQ(TriangleWidth(manager, 3), 104);
    EXPECT_EQ(TriangleWidth(manager, 4), 105) << "the third glyph has no row to go to";
    EXPECT_EQ(rows->ItemCount(), 5);
    EXPECT_EQ(TriangleWidth(*first->FontManager(), 4), 104);
    QTest::keyClick(fForm.get(), Qt::Key_Z, Qt::ControlModifier);
    Idle();
    EXPECT_EQ(ProjectBytes(manager), before);
}

TEST_F(MainWindowPaste, ADamagedGlyphRecordOnTheClipboardIsReportedAndChangesNothing) {
    TDockPanelFont* panel = fForm->AddFontPanel(MakeTriangleFont(u"/fonts/A.ttf", u'a', 10, 0), false);
    TTrueTypeFontManager& manager = *panel->FontManager();
    TGlyphListView* rows = panel->FrameFont()->GlyphListView();
    rows->setFocus();
    panel->FrameFont()->SelectRows({1, 2, 3});
    Idle();
    QTest::keyClick(rows, Qt::Key_C, Qt::ControlModifier);
    const std::vector<uint8_t> bytes = CopiedGlyphRecord();
    // Guards the cut below: the record must reach past byte 40, or begin() + 40 would be out of
    // range or would cut nothing off.
    ASSERT_GT(bytes.size(), 40u);
    ReplaceGlyphRecord(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 40));

    const std::vector<uint8_t> before = ProjectBytes(manager);
    QTest::keyClick(rows, Qt::Key_V, Qt::ControlModifier);
    Idle();
    // Must hold before fMessages[0] is read. It also shows that the damage is reported once, not
    // once per selected row.
    ASSERT_EQ(fMessages.size(), 1u);
    EXPECT_EQ(fMessages[0], u"The clipboard contains invalid data.");
    // Equal bytes rule out a partial paste, in which some rows were changed before the damage was
    // noticed.
    EXPECT_EQ(ProjectBytes(manager), before);
    EXPECT_EQ(rows->ItemCount(), 10);
}

} // namespace
} // namespace QM_UNITY_ID
