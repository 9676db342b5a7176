// Edit > Paste Special on the overview as a user meets it: glyphs copied in one font, Ctrl+Alt+V in
// another opens the Paste Special dialog, whose choice (new glyphs with their names and outlines) is
// pasted as one undoable step and kept for next time; Cancel pastes nothing.

#include "app/main_form.h"
#include "app/overview_rows.h"

#include "support/temp_folder.h"
#include "support/test_contours.h"
#include "support/triangle_fonts.h"
#include "ui/shell/qt_test_application.h"

#include "document/clipboard_utils.h"
#include "document/font_manager.h"
#include "document/project.h"
#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontdata/kinds/bezier_curves.h"
#include "foundation/application_settings.h"
#include "outline/glyph_layer.h"
#include "outline/glyph_layers.h"
#include "outline/outline_base.h"
#include "outline/outline_element_list.h"
#include "outline/outline_elements.h"
#include "platform/clipboard.h"
#include "platform/dialog_hooks.h"
#include "platform/shell_services.h"
#include "rtl/streams.h"
#include "rtl/strings.h"
#include "ui/dialogs/paste_special_form.h"
#include "ui/shell/qt_dialogs.h"
#include "variation/font_masters.h"
#include "variation/layer_instances.h"

#include <gtest/gtest.h>

#include <QtCore/QTimer>
#include <QtGui/QAction>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace qm;

namespace QM_UNITY_ID {
namespace {

using qm::testing::MakeTriangleFont;
using qm::testing::ProjectBytes;
using qm::testing::TriangleWidth;

// Runs aAct on the next Paste Special dialog shown, once it is up.
void OnNextPasteSpecialForm(std::function<void(TPasteSpecialForm&)> aAct) {
    // Call this before sending the key that opens the dialog: a modal dialog runs its own event
    // loop, so the key click may not return until the dialog has closed. The timer ticks inside
    // that loop and finds the dialog there. It has no parent and deletes itself after its one use.
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, act = std::move(aAct)] {
        auto* form = dynamic_cast<TPasteSpecialForm*>(QApplication::activeModalWidget());
        // The cast gives null while no modal widget is up or another kind of dialog is; the next
        // tick, 5 ms later, looks again.
        if (form == nullptr || !form->isVisible()) {
            return;
        }
        // Stopped before the action runs, so that events handled during the action cannot start it
        // a second time.
        timer->stop();
        // Deleted later and not at once, because the running lambda, and the action it holds,
        // belong to this timer's connection.
        timer->deleteLater();
        act(*form);
    });
    timer->start();
}

// On the indicator, at the button's left: a wide button's middle may be outside its text.
void Click(QAbstractButton* aButton) {
    QTest::mouseClick(aButton, Qt::LeftButton, Qt::NoModifier, QPoint(6, aButton->height() / 2));
}

template <class T> T* Control(QWidget& aForm, const char* aName) {
    // Searches the whole tree below the form and matches both the type and the object name; the
    // result is null if either differs.
    return aForm.findChild<T*>(QString::fromLatin1(aName));
}

// Sets up the window as a user would find it at first start, with an empty clipboard and factory
// settings, and records message texts in fMessages. Unlike those messages, the Paste Special
// dialog really opens: fDialogs routes it to the Qt form, and OnNextPasteSpecialForm works its
// controls. The form writes the dialog's choice back to fSettings, which is why that object has to
// outlive fForm.
class MainWindowPasteSpecial : public qm::testing::TTempHomeFolderTest {
protected:
    void SetUp() override {
        qm::testing::TTempHomeFolderTest::SetUp();
        qm::testing::TestApplication();
        ClipboardClear();
        SetShowMessageDialogHook([this](std::u16string_view text, TMsgDlgType, TMsgDlgButtons, int32_t) {
            fMessages.emplace_back(text);
            return mrOk;
        });
        fSettings.FactoryDefaults = true;
        fForm = CreateZtForm<TMainFormQuillmoor>(fSettings);
        fForm->resize(1200, 800);
        fForm->show();
        QApplication::setActiveWindow(fForm.get());
        Idle();
    }
    void TearDown() override {
        // The hook captures this fixture, so it goes before the form and the fixture do.
        SetShowMessageDialogHook({});
        fForm.reset();
        ClipboardClear();
        qm::testing::TTempHomeFolderTest::TearDown();
    }
    void Idle() { qm::testing::ProcessEventsUntilIdle(); }
    // The offscreen platform gives the window no activation back when a dialog closes, as a desktop
    // does: the focus returns to the overview.
    void BackTo(QWidget* aRows) {
        // The window comes first: a widget gets the keyboard focus only while its window is the
        // active one.
        QApplication::setActiveWindow(fForm.get());
        aRows->setFocus();
        Idle();
    }
    // The editor's forms answer the core's dialogs, as at start-up.
    TShowDialogHookScope fDialogs{ShowQtDialog};
    QAction& PasteSpecial() { return *fForm->Action(QStringLiteral("miEditPasteSpecial")); }

    std::vector<std::u16string> fMessages;
    TAppSettings fSettings;
    std::unique_ptr<TMainFormQuillmoor> fForm;
};

TEST_F(MainWindowPasteSpecial, NewGlyphsWithTheirNamesAndOutlinesArePastedAsOneStep) {
    TDockPanelFont* first = fForm->AddFontPanel(MakeTriangleFont(u"/fonts/A.ttf", u'a', 10, 0), false);
    TGlyphListView* source = first->FrameFont()->GlyphListView();
    source->setFocus();
    first->FrameFont()->SelectRows({1, 2, 3});
    Idle();
    // Rows are selected and focused already, so the empty clipboard is what keeps the action
    // disabled.
    EXPECT_FALSE(PasteSpecial().isEnabled()) << "nothing copied yet";
    QTest::keyClick(source, Qt::Key_C, Qt::ControlModifier);

    TDockPanelFont* second = fForm->AddFontPanel(MakeTriangleFont(u"/fonts/B.ttf", u'b', 5, 50), false);
    TTrueTypeFontManager& manager = *second->FontManager();
    TGlyphListView* rows = second->FrameFont()->GlyphListView();
    rows->setFocus();
    // A selected row gives the paste something to overwrite; the check of glyph 0 further down
    // shows that new glyphs leave it alone.
    second->FrameFont()->SelectRows({0});
    Idle();
    ASSERT_TRUE(PasteSpecial().isEnabled());
    EXPECT_EQ(PasteSpecial().shortcut(), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_V));
    // Serves twice: as the expected state after Cancel and as the one after the undo.
    const std::vector<uint8_t> before = ProjectBytes(manager);

    // Cancel pastes nothing.
    OnNextPasteSpecialForm([](TPasteSpecialForm& aForm) { aForm.reject(); });
    QTest::keyClick(rows, Qt::Key_V, Qt::ControlModifier | Qt::AltModifier);
    Idle();
    EXPECT_EQ(ProjectBytes(manager), before);
    BackTo(rows);
    ASSERT_TRUE(PasteSpecial().isEnabled());

    // Starts as false, so the check after the paste also fails if the dialog never came up and the
    // lambda did not run.
    bool firstUse = false;
    OnNextPasteSpecialForm([&](TPasteSpecialForm& aForm) {
        // Read before the clicks below change the controls. This is the second dialog of the test,
        // so it also shows that the cancelled one left no choice behind.
        firstUse = Control<QRadioButton>(aForm, "rbSelectedGlyphs")->isChecked() &&
                   !Control<QCheckBox>(aForm, "cbGlyphName")->isChecked();
        // A click on a check box toggles it, so these clicks count on both boxes starting
        // unticked; the settings checked below confirm that they ended ticked.
        Click(Control<QRadioButton>(aForm, "rbNewGlyphs"));
        Click(Control<QCheckBox>(aForm, "cbGlyphName"));
        Click(Control<QCheckBox>(aForm, "cbOutline"));
        Control<QDialogButtonBox>(aForm, "buttons")->button(QDialogButtonBox::Ok)->click();
    });
    QTest::keyClick(rows, Qt::Key_V, Qt::ControlModifier | Qt::AltModifier);
    Idle();
    EXPECT_TRUE(firstUse);
    ASSERT_TRUE(fMessages.empty()) << Utf16ToUtf8(fMessages[0]);
    // The five glyphs of the font plus three new ones. Rows 5 and 7 are read next, so the test
    // stops here if they are missing.
    ASSERT_EQ(rows->ItemCount(), 8);
    // Glyphs 1 to 3 of the first font are ab, ac and ad; names made for the second font would
    // start with b.
    EXPECT_EQ(app_test::RowText(*rows, 5), QStringLiteral("5\tab"));
    EXPECT_EQ(app_test::RowText(*rows, 7), QStringLiteral("7\tad"));
    // The new glyphs have the source widths 100 + 1 and 100 + 3, without the 50 that the second
    // font's own glyphs carry.
    EXPECT_EQ(TriangleWidth(manager, 5), 101);
    EXPECT_EQ(TriangleWidth(manager, 7), 103);
    EXPECT_EQ(TriangleWidth(manager, 0), 150) << "the selection is not pasted over";
    EXPECT_EQ(fForm->Action(QStringLiteral("miEditUndo"))->text(), QStringLiteral("&Undo Paste Special"));
    // The choice is the next one's start.
    EXPECT_EQ(fSettings.PasteSpecialDestination, 3);
    EXPECT_TRUE(fSettings.PasteSpecialGlyphName);
    EXPECT_TRUE(fSettings.PasteSpecialOutlineData);
    // This box was not clicked, so its setting stays off; the choice is stored box by box.
    EXPECT_FALSE(fSettings.PasteSpecialMetrics);

    // The dialog took the activation with it, and Ctrl+Z is matched against the active window.
    BackTo(rows);
    QTest::keyClick(fForm.get(), Qt::Key_Z, Qt::ControlModifier);
    Idle();
    // A single undo removes the three glyphs together with their names and outlines, so the whole
    // paste was one step.
    EXPECT_EQ(ProjectBytes(manager), before);
    EXPECT_EQ(rows->ItemCount(), 5);
}

} // namespace
} // namespace QM_UNITY_ID
