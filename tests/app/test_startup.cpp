// The start-up as a user meets it: the splash with its modules, its progress and its least time, then
// the main window; a module that cannot be made stops the start with one message.

#include "app/main_form.h"
#include "app/splash_form.h"
#include "app/startup.h"

#include "support/temp_folder.h"
#include "ui/shell/qt_test_application.h"

#include "foundation/application_settings.h"
#include "foundation/initializer.h"
#include "platform/shell_services.h"
#include "rtl/exceptions.h"
#include "rtl/strings.h"
#include "ui/shell/image_module.h"
#include "ui/shell/media_module.h"
#include "ui/shell/shell_modules.h"

#include <gtest/gtest.h>

#include <QtCore/QElapsedTimer>
#include <QtCore/QProcess>
#include <QtCore/QTimer>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>

#include <cstdlib>
#include <filesystem>

using namespace qm;

namespace QM_UNITY_ID {
namespace {

// The start-up runs once per process, as the program's services do (ctest runs each test in a process of
// its own); a second one in the same process is skipped.
class Startup : public qm::testing::TTempHomeFolderTest {
protected:
    // The unit initializer moves on from isRegistering during a run and ends as isFinalized, so a
    // later test in the same process cannot start again. Skipping in SetUp leaves out the test
    // body, while TearDown still runs.
    void SetUp() override {
        qm::testing::TTempHomeFolderTest::SetUp();
        if (TUnitInitializer::State() != TInitializerState::isRegistering) {
            GTEST_SKIP() << "the start-up has run in this process already";
        }
    }
};

TEST_F(Startup, ReachesTheMainWindowAndSavesTheSettingsWhenItCloses) {
    QApplication& application = qm::testing::TestApplication();
    // Registration belongs before RunQuillmoor, while the initializer is still in its registering
    // state.
    RegisterQuillmoorUnits();
    TStartupOptions options;
    // A fixed answer keeps the test independent of the real keyboard; with Ctrl held down the
    // start would ask whether to reset the settings.
    options.CtrlKeyDown = [] { return false; };
    options.DesktopPrefersDark = [] { return false; };
    options.SplashMinimumMs = 0;
    QImage splashImage;
    QString splashTitle;
    // The callbacks write to locals by reference. That works because RunQuillmoor returns only
    // after the main window has closed, with the locals still alive.
    options.SplashShown = [&](TSplashForm& splash) {
        splashTitle = splash.windowTitle();
        // Grabbed here because the splash is gone by the time the checks run.
        splashImage = splash.grab().toImage();
    };
    QString mainTitle;
    bool hadModules = false;
    options.MainWindowIdle = [&](TMainFormQuillmoor& form) {
        mainTitle = form.windowTitle();
        // The module pointers have to be sampled while the window is up; the run clears them
        // before it returns, as the last check shows.
        hadModules = dmMedia != nullptr && ResourceModule != nullptr && dmGlobal != nullptr &&
                     dm != nullptr && DMFMX != nullptr;
        // Closing the main window ends the event loop and so lets RunQuillmoor return.
        form.close();
    };
    EXPECT_EQ(RunQuillmoor(application, {}, options), 0);
    EXPECT_EQ(splashTitle, QStringLiteral("Quillmoor"));
    ASSERT_FALSE(splashImage.isNull());
    // The grabbed image is measured in device pixels. Dividing by the pixel ratio gives the
    // logical size: at a ratio of 2, 1120 x 960 becomes 560 x 480.
    EXPECT_EQ(splashImage.size() / splashImage.devicePixelRatio(), QSize(560, 480));
    // The page below the header shows the window colour of the light look.
    EXPECT_GT(QColor(splashImage.pixel(20, 230)).lightness(), 200);
    // The header is the dark blue band.
    EXPECT_LT(QColor(splashImage.pixel(500, 20)).lightness(), 120);
    EXPECT_EQ(mainTitle, QStringLiteral("Quillmoor"));
    EXPECT_TRUE(hadModules);
    EXPECT_EQ(MainFormQuillmoor, nullptr);
    EXPECT_EQ(TUnitInitializer::State(), TInitializerState::isFinalized);
    EXPECT_TRUE(
        std::filesystem::exists(std::filesystem::path(Utf16ToUtf8(TAppSettings::SettingsFileName()))));
    // The modules went with the run.
    EXPECT_EQ(dm, nullptr);
}

TEST_F(Startup, ShowsTheSplashAndTheMessageButtonsInTheSettingsLanguage) {
    QApplication& application = qm::testing::TestApplication();
    RegisterQuillmoorUnits();
    TAppSettings stored;
    stored.Language = u"de";
    // The language must be in the settings file before the run, since the start-up reads it from
    // there and not from this object.
    ASSERT_TRUE(stored.SaveToFile());
    TStartupOptions options;
    options.CtrlKeyDown = [] { return false; };
    options.DesktopPrefersDark = [] { return false; };
    options.SplashMinimumMs = 0;
    options.LanguageFolder = Utf8ToUtf16(QM_TEST_DATA "/localization_de");
    QStringList progressTexts;
    options.SplashShown = [&](TSplashForm& splash) {
        // Collects the label text on each tick of the splash's timer. The splash is the context
        // object, so the connection ends when the splash is destroyed.
        QObject::connect(&splash.tmrInit, &QTimer::timeout, &splash,
                         [&progressTexts, &splash] { progressTexts << splash.lblProgress->text(); });
    };
    QStringList captions;
    TModalResult answer = mrNone;
    options.MainWindowIdle = [&](TMainFormQuillmoor& form) {
        // ShowMessageDialog below blocks until it is answered, so the timer that answers it has to
        // be running first. It ticks inside the message box's own event loop.
        auto* timer = new QTimer(&form);
        timer->setInterval(5);
        QObject::connect(timer, &QTimer::timeout, [&captions, timer] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr) {
                return;
            }
            timer->stop();
            // The captions are collected before the click, which closes the box.
            for (QAbstractButton* button : box->buttons()) {
                captions << button->text();
            }
            // The default button is Yes here, which the answer mrYes checked below confirms.
            box->defaultButton()->click();
        });
        timer->start();
        answer = ShowMessageDialog(u"Speichern?", TMsgDlgType::mtConfirmation,
                                   {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}, 0);
        form.close();
    };
    EXPECT_EQ(RunQuillmoor(application, {}, options), 0);
    EXPECT_TRUE(progressTexts.contains(QStringLiteral("Daten werden geladen")))
        << progressTexts.join(u',').toStdString();
    // The German counterpart of the Done that the splash shows after its last module.
    EXPECT_EQ(progressTexts.last(), QStringLiteral("Fertig"));
    EXPECT_EQ(answer, mrYes);
    // The order of buttons in a message box depends on the platform's style, so the captions are
    // compared sorted.
    captions.sort();
    EXPECT_EQ(captions, (QStringList{QStringLiteral("&Ja"), QStringLiteral("&Nein")}));
}

TEST_F(Startup, ASecondStartWithAFileHandsItToTheFirstAndEnds) {
    QApplication& application = qm::testing::TestApplication();
    RegisterQuillmoorUnits();
    TStartupOptions options;
    options.CtrlKeyDown = [] { return false; };
    options.DesktopPrefersDark = [] { return false; };
    options.SplashMinimumMs = 0;
    // -1 means that the second process has not finished, -2 that it crashed or was killed; neither
    // can pass for the expected exit code 0.
    int secondExit = -1;
    qint64 secondMs = -1;
    QElapsedTimer clock;
    options.MainWindowIdle = [&](TMainFormQuillmoor& form) {
        // The second process runs as the program does, in this test's settings folder; a start that
        // handed nothing over would stay in its splash and be ended by the safety timer.
        auto* second = new QProcess(&form);
        QObject::connect(second, &QProcess::finished, &form,
                         [&, second](int exitCode, QProcess::ExitStatus status) {
                             secondExit = status == QProcess::NormalExit ? exitCode : -2;
                             secondMs = clock.elapsed();
                             second->deleteLater();
                             form.close();
                         });
        // Without this limit a second process that hangs would hang the test. Killing it makes
        // finished report a crash exit, so secondExit becomes -2, the form closes and the test
        // fails. With the form as context, the shot is dropped if the form is gone sooner.
        QTimer::singleShot(15000, &form, [second] { second->kill(); });
        clock.start();
        // Returns without waiting for the process, so this first instance gets back to its event
        // loop and can take the file that the second one hands over.
        second->start(QStringLiteral(QM_QUILLMOOR_PROGRAM), {QStringLiteral("font.ufo")});
    };
    EXPECT_EQ(RunQuillmoor(application, {}, options), 0);
    EXPECT_EQ(secondExit, 0);
    EXPECT_GE(secondMs, 0);
    // Well under the 15000 ms of the safety timer, so a process ended by that timer cannot meet
    // this limit.
    EXPECT_LT(secondMs, 10000);
}

// Drives TSplashForm directly, without RunQuillmoor, so it needs none of the once-per-process
// check that Startup makes.
class Splash : public qm::testing::TTempHomeFolderTest {};

TEST_F(Splash, MakesOneModulePerTickThenClosesOnceAfterItsLeastTime) {
    qm::testing::TestApplication();
    TShellModules modules;
    // The splash reads its time from this variable, so the test can move the clock to an exact
    // millisecond without waiting.
    int64_t now = 0;
    TSplashOptions options;
    options.Elapsed = [&] { return now; };
    auto splash = CreateZtForm<TSplashForm>(modules, options);
    // With the timer stopped, the splash advances only through the explicit Tick calls below.
    splash->tmrInit.stop();
    EXPECT_EQ(splash->size(), QSize(560, 480));
    EXPECT_TRUE(splash->lblProgress->text().isEmpty());
    // Five modules, one per tick, each worth a fifth of the bar.
    const int expected[] = {20, 40, 60, 80, 100};
    for (const int position : expected) {
        splash->Tick();
        EXPECT_EQ(splash->pbProgress->value(), position);
    }
    EXPECT_EQ(splash->lblProgress->text(), QStringLiteral("Done"));
    EXPECT_NE(dm, nullptr);
    // One millisecond short of the least time. All modules are made, yet the tick leaves the
    // dialog open with result 0.
    now = 1499;
    splash->Tick();
    EXPECT_EQ(splash->result(), 0);
    // The limit itself is enough: at exactly 1500 the tick accepts the dialog and the timer stays
    // off.
    now = 1500;
    splash->Tick();
    EXPECT_EQ(splash->result(), QDialog::Accepted);
    EXPECT_FALSE(splash->tmrInit.isActive());
    // The logo changes at 125, 150 and 200 percent, and a scale in between takes the lower step:
    // 199 still gives index 2.
    EXPECT_EQ(TSplashForm::LogoIndexForScale(124), 0);
    EXPECT_EQ(TSplashForm::LogoIndexForScale(125), 1);
    EXPECT_EQ(TSplashForm::LogoIndexForScale(150), 2);
    EXPECT_EQ(TSplashForm::LogoIndexForScale(199), 2);
    EXPECT_EQ(TSplashForm::LogoIndexForScale(200), 3);
}

TEST_F(Splash, AModuleThatCannotBeMadeIsReportedOnceAndEndsTheStart) {
    qm::testing::TestApplication();
    std::vector<std::u16string> shown;
    SetShowMessageDialogHook([&](std::u16string_view text, TMsgDlgType, TMsgDlgButtons, int32_t) {
        shown.emplace_back(text);
        return mrOk;
    });
    TShellModules modules;
    TSplashOptions options;
    options.MinimumShowMs = 0;
    // Runs before a module is made, so throwing here stands for a module whose creation fails
    // partway through the start.
    options.BeforeModule = [](int32_t step) {
        if (step == 2) {
            throw EInOutError(u"Cannot read the icons");
        }
    };
    auto splash = CreateZtForm<TSplashForm>(modules, options);
    splash->tmrInit.stop();
    // More ticks than there are modules, so the ones after the failure show that it is not
    // reported again and that the start does not go on.
    for (int tick = 0; tick < 6; ++tick) {
        splash->Tick();
    }
    // The hook refers to the local vector, so it must be gone before the test returns.
    SetShowMessageDialogHook({});
    // Comparing the whole list checks the count as well as the text, which is a fixed opening
    // followed by the exception's message.
    EXPECT_EQ(shown, (std::vector<std::u16string>{u"Quillmoor could not start: Cannot read the icons"}));
    EXPECT_EQ(splash->result(), QDialog::Rejected);
    EXPECT_EQ(dmGlobal, nullptr);
    EXPECT_EQ(dm, nullptr);
}

// Run by tests/scripts/test_ctrl_at_start.sh on a virtual X display with Ctrl held down (xdotool): the
// keyboard as the window system reports it, no stand-in.
TEST_F(Startup, CtrlHeldAtStartAsksWhetherToResetTheSettings) {
    // The script has to set this variable; an ordinary run has no key held down and would wait for
    // a question that does not come.
    if (std::getenv("QM_CTRL_HELD_AT_START") == nullptr) {
        GTEST_SKIP() << "needs Ctrl held on an X display (tests/scripts/test_ctrl_at_start.sh)";
    }
    QApplication& application = qm::testing::TestApplication();
    // The offscreen platform does not see the real keyboard, so the test has a meaning only on an
    // X display.
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    RegisterQuillmoorUnits();
    TAppSettings stored;
    // A marker: if the start read the settings file despite the reset, the language seen below
    // would be de and not empty.
    stored.Language = u"de";
    ASSERT_TRUE(stored.SaveToFile());
    // CtrlKeyDown is left unset, unlike in the other tests, so the start-up asks the window system
    // for the key state.
    TStartupOptions options;
    options.DesktopPrefersDark = [] { return false; };
    options.SplashMinimumMs = 0;
    std::vector<std::u16string> asked;
    // Answers Yes in place of a dialog and keeps the question, so the test can check that it was
    // asked once and with the right text.
    options.DialogProvider = [&](std::u16string_view text, TMsgDlgType, TMsgDlgButtons, int32_t) {
        asked.emplace_back(text);
        return mrYes;
    };
    bool factoryDefaults = false;
    std::u16string language;
    options.MainWindowIdle = [&](TMainFormQuillmoor& form) {
        // Copied out while the form exists, because the form and the settings it gives access to
        // are not available after the run.
        factoryDefaults = form.Settings().FactoryDefaults;
        language = form.Settings().Language;
        form.close();
    };
    EXPECT_EQ(RunQuillmoor(application, {}, options), 0);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], ResetSettingsQuestion());
    EXPECT_TRUE(factoryDefaults);
    // The settings file was not read.
    EXPECT_EQ(language, u"");
}

} // namespace
} // namespace QM_UNITY_ID
