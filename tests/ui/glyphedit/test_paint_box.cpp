// The glyph window's surface and tool cursors, driven as a user would: a click focuses the surface before
// the press reaches the window, the navigation keys arrive as its own key events (no focus move, no
// shortcut), an exception of a handler is reported instead of leaving the event loop, child panels are
// painted, and every tool cursor has its number and hot spot.

#include "ui/glyphedit/paint_box.h"
#include "ui/glyphedit/tool_cursors.h"
#include "ui/shell/screen_cursors.h"

#include "ui/shell/qt_test_application.h"

#include "platform/shell_services.h"
#include "rtl/exceptions.h"

#include <gtest/gtest.h>

#include <QtGui/QAction>
#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>
#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace qm;

namespace QM_UNITY_ID {
namespace {

// Gives each test a fresh window with an edit field above the surface. Focus starts in the edit,
// so a test can see it move to the surface.
class PaintBoxTest : public ::testing::Test {
protected:
    void SetUp() override {
        qm::testing::TestApplication();
        fWindowOwner = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(&Window());
        fEdit = new QLineEdit(&Window());
        fBox = new TZtcPaintBox(&Window());
        fBox->setMinimumSize(200, 150);
        layout->addWidget(fEdit);
        layout->addWidget(fBox);
        Window().show();
        Window().activateWindow();
        // A fatal failure in SetUp makes googletest skip the test body, so no test sends input to
        // a window that never appeared.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Window()));
        fEdit->setFocus();
    }
    QWidget& Window() const { return *fWindowOwner; }

    // Made once the application exists.
    std::unique_ptr<QWidget> fWindowOwner;
    // Both widgets have the window as parent, which deletes them with itself; these pointers only
    // borrow.
    QLineEdit* fEdit = nullptr;
    TZtcPaintBox* fBox = nullptr;
};

TEST_F(PaintBoxTest, SurfaceIsFocusableAndNeverErasesItsBackground) {
    EXPECT_EQ(fBox->focusPolicy(), Qt::StrongFocus);
    // With this attribute Qt does not clear the area before a paint event, so the paint handler
    // has to cover every pixel itself.
    EXPECT_TRUE(fBox->testAttribute(Qt::WA_OpaquePaintEvent));
}

TEST_F(PaintBoxTest, PressFocusesTheSurfaceBeforeTheWindowSeesIt) {
    // One entry is stored per press, so comparing with a single true checks both that the surface
    // had focus inside the handler and that the handler ran exactly once.
    std::vector<bool> focusedAtPress;
    fBox->fOnMouseDown = [&](QMouseEvent&) { focusedAtPress.push_back(fBox->hasFocus()); };
    // Without this precondition the test could pass although the press moved no focus.
    ASSERT_TRUE(fEdit->hasFocus());
    QTest::mouseClick(fBox, Qt::LeftButton, Qt::NoModifier, QPoint(50, 40));
    EXPECT_EQ(focusedAtPress, std::vector<bool>{true});
    EXPECT_TRUE(fBox->hasFocus());
}

TEST_F(PaintBoxTest, NavigationKeysArriveAsTheSurfacesKeyEvents) {
    // A window shortcut on Escape and on an arrow does not take them from the surface.
    int shortcuts = 0;
    // Qt tries shortcuts before it delivers a key press, unless the focused widget claims the key
    // first. The count must therefore stay 0 for both sequences.
    for (const QKeySequence& sequence : {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::Key_Left)}) {
        auto* action = new QAction(&Window());
        action->setShortcut(sequence);
        Window().addAction(action);
        QObject::connect(action, &QAction::triggered, [&] { ++shortcuts; });
    }
    std::vector<int> down;
    std::vector<int> up;
    QString typed;
    fBox->fOnKeyDown = [&](QKeyEvent& aEvent) { down.push_back(aEvent.key()); };
    fBox->fOnKeyUp = [&](QKeyEvent& aEvent) { up.push_back(aEvent.key()); };
    fBox->fOnKeyPress = [&](const QString& aText) { typed += aText; };
    fBox->setFocus();
    ASSERT_TRUE(fBox->hasFocus());
    // Tab and Backtab would normally move focus to another widget. The list also serves as the
    // expected order of the key events below.
    const std::vector<int> keys = {Qt::Key_Tab,   Qt::Key_Backtab, Qt::Key_Return,
                                   Qt::Key_Enter, Qt::Key_Escape,  Qt::Key_Left,
                                   Qt::Key_Right, Qt::Key_Up,      Qt::Key_Down};
    for (const int key : keys) {
        EXPECT_TRUE(TZtcPaintBox::IsClaimedKey(key));
        QTest::keyClick(fBox, static_cast<Qt::Key>(key));
        // Checked after every key, because keyClick sends to the given widget directly and the
        // recorded lists alone would not reveal a lost focus.
        EXPECT_TRUE(fBox->hasFocus()) << key;
    }
    // An unclaimed key still reaches the down and up handlers, so IsClaimedKey does not decide
    // whether a key arrives.
    QTest::keyClick(fBox, Qt::Key_A);
    EXPECT_FALSE(TZtcPaintBox::IsClaimedKey(Qt::Key_A));
    std::vector<int> expected = keys;
    expected.push_back(Qt::Key_A);
    EXPECT_EQ(down, expected);
    EXPECT_EQ(up, expected);
    EXPECT_EQ(shortcuts, 0);
    // Claimed keys such as Return may have added text before the letter, so only the end is
    // compared.
    EXPECT_TRUE(typed.endsWith(QLatin1Char('a')));
}

TEST_F(PaintBoxTest, AnExceptionOfAHandlerIsReportedAndStaysInTheEvent) {
    std::vector<std::u16string> reports;
    // Stands in for the message dialog, so nobody has to close one. The text is copied because the
    // view need not outlive the call.
    SetShowMessageDialogHook([&](std::u16string_view aText, TMsgDlgType, TMsgDlgButtons, int32_t) {
        reports.emplace_back(aText);
        return mrOk;
    });
    // Two unrelated exception types are thrown, one with UTF-16 text and one with narrow text;
    // both must arrive as the same kind of report.
    fBox->fOnMouseDown = [](QMouseEvent&) { throw EInvalidOperation(u"press failed"); };
    fBox->fOnKeyDown = [](QKeyEvent&) { throw std::runtime_error("key failed"); };
    QTest::mouseClick(fBox, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    QTest::keyClick(fBox, Qt::Key_Escape);
    // The hook refers to the local reports, so it is removed before the next assertion, which can
    // leave the function early.
    SetShowMessageDialogHook({});
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0], u"press failed");
    EXPECT_EQ(reports[1], u"key failed");
}

TEST_F(PaintBoxTest, ChildPanelIsPaintedOverTheSurface) {
    fBox->fOnPaint = [](TZtcPaintBox& aSender, QPainter& aPainter) {
        aPainter.fillRect(aSender.rect(), Qt::white);
    };
    auto* panel = new QWidget(fBox);
    panel->setObjectName(QStringLiteral("MeasurePanel"));
    // The panel covers x 10 to 49 and y 10 to 39. The probe at (20, 20) lies inside it, while
    // (100, 100) lies outside but still within the surface's minimum size of 200 by 150.
    panel->setGeometry(10, 10, 40, 30);
    // A child widget without this flag lets its parent's painting show through; with it, Qt fills
    // the panel with the palette's Window colour set below.
    panel->setAutoFillBackground(true);
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, Qt::red);
    panel->setPalette(palette);
    panel->show();
    const QImage image = fBox->grab().toImage();
    EXPECT_EQ(image.pixelColor(100, 100), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(20, 20), QColor(Qt::red));
}

TEST(ToolCursors, EveryNumberHasItsPictureAndHotSpot) {
    qm::testing::TestApplication();
    RegisterToolCursors();
    // The repeated call must neither fail nor add entries: the count stays at 19, which is number
    // 5 plus 7 to 24, with 6 left out.
    RegisterToolCursors();
    TScreenCursors& cursors = ScreenCursors();
    EXPECT_EQ(cursors.Count(), 19);
    EXPECT_FALSE(cursors.Contains(6));
    // The table of the controller's numbers: number, hot spot.
    const std::vector<std::tuple<int32_t, int, int>> expected = {
        {5, 14, 14}, {7, 14, 11},  {8, 15, 15},  {9, 14, 11},  {10, 15, 15}, {11, 14, 11}, {12, 11, 21},
        {13, 5, 2},  {14, 5, 2},   {15, 15, 15}, {16, 11, 12}, {17, 14, 14}, {18, 9, 22},  {19, 8, 8},
        {20, 8, 8},  {21, 15, 15}, {22, 15, 15}, {23, 10, 22}, {24, 5, 2}};
    for (const auto& [number, x, y] : expected) {
        // Stops at the first missing number, since the checks after it need a real cursor.
        ASSERT_TRUE(cursors.Contains(number)) << number;
        const QCursor cursor = cursors.Cursor(number);
        EXPECT_EQ(cursor.hotSpot(), QPoint(x, y)) << number;
        const QImage picture = cursor.pixmap().toImage();
        ASSERT_EQ(picture.size(), QSize(32, 32)) << number;
        // The hot spot is a drawn pixel, black or white and opaque.
        const QColor hot = picture.pixelColor(x, y);
        EXPECT_EQ(hot.alpha(), 255) << number;
        EXPECT_TRUE(hot == QColor(Qt::black) || hot == QColor(Qt::white)) << number;
    }
    // Zooming in and out differ, and so do idle and busy free drawing.
    EXPECT_NE(cursors.Cursor(glyphcursor::ZtZOOMIN).pixmap().toImage(),
              cursors.Cursor(glyphcursor::ZtZOOMOUT).pixmap().toImage());
    EXPECT_NE(cursors.Cursor(glyphcursor::ZtFREEDRAW).pixmap().toImage(),
              cursors.Cursor(glyphcursor::ZtFREEDRAWBUSY).pixmap().toImage());
    // A number without a registered cursor yields the plain arrow instead of an error.
    EXPECT_EQ(cursors.Cursor(6).shape(), Qt::ArrowCursor);
}

TEST(ToolCursors, ScreenCursorIsOneOverrideCursorAlwaysRestored) {
    qm::testing::TestApplication();
    RegisterToolCursors();
    TScreenCursors& cursors = ScreenCursors();
    cursors.SetScreenCursor(cursors.Cursor(glyphcursor::ZtMOVEPOINT));
    // Qt keeps override cursors on a stack. Setting a second one must replace the first, otherwise
    // the single reset below would uncover the earlier cursor.
    cursors.SetScreenCursor(cursors.Cursor(glyphcursor::ZtKNIFE));
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    // In the table of the previous test only number 18 has the hot spot (9, 22), so this proves
    // that the later cursor is showing.
    EXPECT_EQ(QGuiApplication::overrideCursor()->hotSpot(), QPoint(9, 22));
    // Setting the arrow counts as having no screen cursor, so the override is removed rather than
    // replaced by an arrow.
    cursors.SetScreenCursor(QCursor(Qt::ArrowCursor));
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(cursors.HasScreenCursor());
    cursors.SetScreenCursor(QCursor(Qt::SizeAllCursor));
    cursors.RestoreScreenCursor();
    // A second restore finds nothing left to remove and must do no harm.
    cursors.RestoreScreenCursor();
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

} // namespace
} // namespace QM_UNITY_ID
