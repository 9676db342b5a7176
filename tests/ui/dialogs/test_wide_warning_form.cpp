// The wide warning as the user answers it: Yes and No around the centre or OK alone, the tick that
// leaves only Yes, Esc as Cancel, and the show-again answer.

#include "ui/dialogs/wide_warning_form.h"

#include "ui/shell/qt_test_application.h"

#include "platform/shell_services.h"

#include <gtest/gtest.h>

#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

#include <functional>
#include <vector>

using namespace qm;

namespace QM_UNITY_ID {
namespace {

// Runs aAnswer on the warning once it is shown.
void WhenShown(std::function<void(TWideWarningForm&)> aAnswer) {
    // The function returns before the dialog exists, because the caller still has to enter the
    // modal call; the timer therefore lives on the heap and polls every 5 ms from inside that
    // modal loop.
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, answer = std::move(aAnswer)] {
        auto* form = dynamic_cast<TWideWarningForm*>(QApplication::activeModalWidget());
        // No modal widget, or one of another type, gives a null cast; the tick is then dropped and
        // the next one tries again.
        if (form == nullptr || !form->isVisible()) {
            return;
        }
        // Stopped before the answer runs, since the clicks in it may process events and a further
        // tick would answer twice. The timer is deleted later because the running lambda belongs
        // to its connection.
        timer->stop();
        timer->deleteLater();
        answer(*form);
    });
    timer->start();
}

TEST(WideWarning, TheAnswerAndWhetherToShowTheWarningAgain) {
    qm::testing::TestApplication();
    int beeps = 0;
    SetMessageBeepHook([&] { ++beeps; });
    // ShowAgain is the opposite of Tick in each row, however the form is closed; even the
    // cancelled row with the tick reports false.
    struct Case {
        const char* Name;
        bool YesNo;
        bool Tick;
        // 'Y' Yes, 'N' No, 'E' Esc.
        char Press;
        TModalResult Result;
        bool ShowAgain;
    };
    const std::vector<Case> cases = {
        {"yes", true, false, 'Y', mrYes, true},
        {"no", true, false, 'N', mrNo, true},
        {"yes, not again", true, true, 'Y', mrYes, false},
        // The tick disables No: the click does nothing and Esc cancels.
        {"no refused after the tick", true, true, 'N', mrCancel, false},
        {"esc", true, false, 'E', mrCancel, true},
        {"OK alone", false, false, 'Y', mrYes, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        bool checked = false;
        WhenShown([&](TWideWarningForm& form) {
            EXPECT_EQ(form.windowTitle(), QStringLiteral("Delete anchors"));
            EXPECT_EQ(form.lblMessage->text(), QStringLiteral("The anchors of 3 glyphs will be deleted."));
            ASSERT_NE(form.imgIcon, nullptr);
            EXPECT_EQ(form.imgIcon->pos(), QPoint(16, 16));
            if (c.YesNo) {
                // 4 pixels either side of the client's centre (232).
                EXPECT_EQ(form.btnYes->geometry().right() + 1, 228);
                // Qt's right() is x + width - 1, hence the + 1 above: Yes ends at 232 - 4 = 228
                // and No starts at 232 + 4 = 236.
                EXPECT_EQ(form.btnNo->x(), 236);
                EXPECT_EQ(form.btnYes->text(), QStringLiteral("&Yes"));
                EXPECT_TRUE(form.btnNo->isVisibleTo(&form));
            } else {
                // The lone OK is btnYes under another caption, so its row presses 'Y' and expects
                // mrYes. 192 is 232 - 40, the left edge of a centred button 80 pixels wide.
                EXPECT_EQ(form.btnYes->x(), 192);
                EXPECT_EQ(form.btnYes->text(), QStringLiteral("OK"));
                EXPECT_FALSE(form.btnNo->isVisibleTo(&form));
            }
            if (c.Tick) {
                // Clicked near the left edge, because QTest aims at the widget's centre by default
                // and a check box ignores clicks beyond its indicator and text.
                QTest::mouseClick(form.cbDontShowAgain, Qt::LeftButton, {}, QPoint(6, 10));
                EXPECT_TRUE(form.cbDontShowAgain->isChecked());
                EXPECT_FALSE(form.btnNo->isEnabled());
            }
            // Set before the press, which may close the form; the flag proves that the checks
            // above were reached.
            checked = true;
            switch (c.Press) {
            case 'Y':
                QTest::mouseClick(form.btnYes, Qt::LeftButton);
                break;
            case 'N':
                QTest::mouseClick(form.btnNo, Qt::LeftButton);
                // After a refused No the form is still open, and without Esc the modal call below
                // would not return.
                if (form.isVisible()) {
                    QTest::keyClick(&form, Qt::Key_Escape);
                }
                break;
            default:
                QTest::keyClick(&form, Qt::Key_Escape);
                break;
            }
        });
        const TWideWarningAnswer answer =
            ShowWideWarning(nullptr, u"Delete anchors", u"The anchors of 3 glyphs will be deleted.", c.YesNo);
        EXPECT_TRUE(checked);
        EXPECT_EQ(answer.Result, c.Result);
        EXPECT_EQ(answer.ShowAgain, c.ShowAgain);
    }
    EXPECT_EQ(beeps, static_cast<int>(cases.size()));
    // The hook holds a reference to the local counter, so it is dropped before the counter goes
    // out of scope.
    SetMessageBeepHook({});
}

TEST(WideWarning, ClearingTheTickEnablesNoAgainAndACustomKindShowsNoIcon) {
    qm::testing::TestApplication();
    auto form = CreateZtForm<TWideWarningForm>(nullptr);
    EXPECT_EQ(form->MessageString, u"Message");
    EXPECT_EQ(form->DlgType, TMsgDlgType::mtWarning);
    EXPECT_EQ(form->MessageBeepType, 0);
    form->cbDontShowAgain->setChecked(true);
    EXPECT_FALSE(form->btnNo->isEnabled());
    form->cbDontShowAgain->setChecked(false);
    EXPECT_TRUE(form->btnNo->isEnabled());
    form->DlgType = TMsgDlgType::mtCustom;
    // The kind is a plain field, so Initialize is run again after each change; a null icon from
    // mtCustom does not prevent mtError from getting one afterwards.
    form->Initialize();
    EXPECT_EQ(form->imgIcon, nullptr);
    form->DlgType = TMsgDlgType::mtError;
    form->Initialize();
    EXPECT_NE(form->imgIcon, nullptr);
}

} // namespace
} // namespace QM_UNITY_ID
