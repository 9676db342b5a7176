// The editor's answers to the core's hooks: the message box (its default button, its captions, the
// result of the button pressed), the system clipboard and the main-thread check.

#include "ui/shell/qt_platform_hooks.h"

#include "ui/dialogs/system_font.h"
#include "ui/shell/main_thread_check.h"
#include "ui/shell/qt_test_application.h"

#include "platform/clipboard.h"
#include "rtl/exceptions.h"

#include <gtest/gtest.h>

#include <QtCore/QTimer>
#include <QtGui/QClipboard>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>

#include <thread>

using namespace qm;

namespace QM_UNITY_ID {
namespace {

// Presses the button of the given kind on the next message box shown, after recording the box's
// default button and the captions of its buttons.
struct TBoxDriver {
    // Set before Arm(). The other two fields are filled when the box is found and are meant to be
    // read once ShowMessageDialog has returned.
    TMsgDlgBtn press;
    QString defaultCaption;
    QStringList captions;

    // The timer's action holds a pointer to this driver, so the driver must stay alive and in
    // place until the box is answered. Call it before showing the box, which blocks until a button
    // is pressed.
    void Arm() {
        auto* timer = new QTimer;
        timer->setInterval(5);
        QObject::connect(timer, &QTimer::timeout, [this, timer] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr) {
                return;
            }
            // Stopping first keeps a later tick from appending the captions a second time.
            timer->stop();
            timer->deleteLater();
            defaultCaption = box->defaultButton() != nullptr ? box->defaultButton()->text() : QString();
            for (QAbstractButton* button : box->buttons()) {
                captions << button->text();
            }
            // The button is found by its kind, through a name such as "button" followed by the
            // enumerator's number, so the search does not depend on translated captions.
            auto* target =
                box->findChild<QAbstractButton*>(QStringLiteral("button%1").arg(static_cast<int>(press)));
            ASSERT_NE(target, nullptr);
            // Comes last because the click ends the box, and its texts have to be read before
            // that.
            target->click();
        });
        timer->start();
    }
};

TEST(QtMessageDialog, DefaultIsOkElseYesElseRetry) {
    EXPECT_EQ(MessageDialogDefaultResult({TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbCancel}), mrYes);
    EXPECT_EQ(MessageDialogDefaultResult({TMsgDlgBtn::mbOK, TMsgDlgBtn::mbCancel}), mrOk);
    EXPECT_EQ(MessageDialogDefaultResult({TMsgDlgBtn::mbAbort, TMsgDlgBtn::mbRetry, TMsgDlgBtn::mbIgnore}),
              mrRetry);
    // With none of the three preferred buttons in the set there is no default result.
    EXPECT_EQ(MessageDialogDefaultResult({TMsgDlgBtn::mbClose}), mrNone);
}

TEST(QtMessageDialog, ShowsTranslatedCaptionsAndAnswersTheButtonPressed) {
    qm::testing::TestApplication();
    // An empty caption means this provider has no text for the button; the second box below
    // consists of such buttons only.
    const TButtonCaptionProvider german = [](TMsgDlgBtn button) -> std::u16string {
        switch (button) {
        case TMsgDlgBtn::mbYes:
            return u"&Ja";
        case TMsgDlgBtn::mbNo:
            return u"&Nein";
        case TMsgDlgBtn::mbCancel:
            return u"Abbrechen";
        default:
            return {};
        }
    };
    InstallQtPlatformHooks(german);
    // Presses No while Yes is the default, so mrNo can only come from the button pressed.
    TBoxDriver driver{TMsgDlgBtn::mbNo, {}, {}};
    driver.Arm();
    const TModalResult result =
        ShowMessageDialog(u"Speichern?", TMsgDlgType::mtConfirmation,
                          {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbCancel}, 0);
    EXPECT_EQ(result, mrNo);
    EXPECT_EQ(driver.defaultCaption, QStringLiteral("&Ja"));
    EXPECT_TRUE(driver.captions.contains(QStringLiteral("&Nein")));
    EXPECT_TRUE(driver.captions.contains(QStringLiteral("Abbrechen")));

    TBoxDriver retry{TMsgDlgBtn::mbIgnore, {}, {}};
    retry.Arm();
    EXPECT_EQ(ShowMessageDialog(u"Failed", TMsgDlgType::mtError,
                                {TMsgDlgBtn::mbAbort, TMsgDlgBtn::mbRetry, TMsgDlgBtn::mbIgnore}, 0),
              mrIgnore);
    // The provider returned nothing for Retry, yet the default button still shows a caption.
    EXPECT_FALSE(retry.defaultCaption.isEmpty());
    EXPECT_EQ(retry.captions.size(), 3);
    RemoveQtPlatformHooks();
}

TEST(QtClipboard, TextRoundTripsThroughTheSystemClipboard) {
    qm::testing::TestApplication();
    InstallQtPlatformHooks();
    // Covers each width of encoding: "A" and "z" take one byte in UTF-8, U+00E9 two and U+1F600
    // four, eight in all. In UTF-16 the last of these is a surrogate pair, which must not be
    // split.
    SetClipboardText(u"A\u00E9\U0001F600z");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromUtf8("A\xC3\xA9\xF0\x9F\x98\x80z"));
    // Now the other direction: a text set through Qt is read by the core's function.
    QGuiApplication::clipboard()->setText(QStringLiteral("from Qt"));
    EXPECT_EQ(GetClipboardText(), u"from Qt");
    EXPECT_TRUE(ClipboardHasText());
    RemoveQtPlatformHooks();
}

TEST(QtMainThread, ControlsRefuseOtherThreads) {
    qm::testing::TestApplication();
    EXPECT_NO_THROW(AssertMainThread());
    bool raised = false;
    std::thread worker([&] {
        // The exception has to be caught on the worker itself; one that left the thread's function
        // would end the program.
        try {
            AssertMainThread();
        } catch (const EInvalidOperation&) {
            raised = true;
        }
    });
    // Joining before the read makes the plain bool enough, as the worker's write is complete by
    // then.
    worker.join();
    EXPECT_TRUE(raised);
}

TEST(QtSystemFont, ScalesFromTheScreensDensity) {
    qm::testing::TestApplication();
    // The density is asked for, not assumed, so the expectations are ratios: the same density
    // keeps 100, twice the density gives 200.
    const int32_t screen = ScreenPixelsPerInch();
    EXPECT_EQ(ScaleFromScreenDPI(100, screen), 100);
    EXPECT_EQ(ScaleFromScreenDPI(100, screen * 2), 200);
    QFont base;
    AssignSystemMessageFont(base);
    QFont scaled;
    QColor color;
    AssignScaledSystemMessageFont(scaled, color, screen * 2);
    EXPECT_EQ(scaled.family(), base.family());
    // A font whose size is set in pixels reports a point size of -1, and then there is no point
    // size to compare.
    if (base.pointSizeF() > 0) {
        EXPECT_DOUBLE_EQ(scaled.pointSizeF(), base.pointSizeF() * 2);
    }
    EXPECT_EQ(color, QApplication::palette().color(QPalette::WindowText));
}

} // namespace
} // namespace QM_UNITY_ID
