/*
 * Runs the program from the process-wide services to the closing of the main window, then takes
 * things down in a fixed order. A start with parameters first offers them to an instance already
 * running and ends if they were taken. Otherwise the look, the media module, the splash and the
 * main window follow, and the main window is made only if the splash was accepted. The endRun
 * lambda holds the part of the shutdown common to every exit, while runFlag tells it whether the
 * units still need finalising. RegisterQuillmoorUnits has to run before RunQuillmoor, since
 * registration is accepted only in the registering state.
 */
#include "app/startup.h"

#include "app/main_form.h"
#include "app/splash_form.h"
#include "foundation/application_settings.h"
#include "foundation/exception_handler.h"
#include "foundation/initializer.h"
#include "foundation/system_utils.h"
#include "languages/volt/volt_compiler.h"
#include "rtl/strings.h"
#include "rtl/threading.h"
#include "shell/language_manager.h"
#include "shell/multi_instance.h"
#include "shell/shell_units.h"
#include "shell/thread_manager.h"
#include "ui/dialogs/progress_dialog.h"
#include "ui/dialogs/system_font.h"
#include "ui/shell/main_thread_check.h"
#include "ui/shell/media_module.h"
#include "ui/shell/qt_platform_hooks.h"
#include "ui/shell/shell_modules.h"

#include <QtCore/QTimer>
#include <QtGui/QFont>

#include <filesystem>
#include <memory>

namespace qm {

namespace {

// Queued calls of workers run on the main thread from the event loop.
void PumpMainThreadQueue(QApplication& aApplication) {
    // The wake function may be called on a worker thread; the queued call moves the work to the
    // application's thread. It holds a reference to the application, which is why RunQuillmoor
    // clears it before returning or rethrowing.
    TMainThreadQueue::SetWakeMainThread([&aApplication] {
        QMetaObject::invokeMethod(
            &aApplication, [] { TMainThreadQueue::CheckSynchronize(0); }, Qt::QueuedConnection);
    });
}

// Asks for the captions of a set with one button and takes the first; an empty string means there
// is no caption for it.
std::u16string TranslatedButtonCaption(TMsgDlgBtn aButton) {
    const TButtonCaptions captions = LanguageManager().GetCustomButtonCaptions(TMsgDlgButtons{aButton});
    return captions.empty() ? std::u16string() : captions.front();
}

void SetUpApplication(QApplication& aApplication) {
    QFont font;
    AssignSystemMessageFont(font);
    QApplication::setFont(font);
    aApplication.setProperty("qmTitle", QString::fromStdU16String(std::u16string(kApplicationTitle)));
    InstallQtPlatformHooks(TranslatedButtonCaption);
    InstallProgressDialog();
}

// The language step of the media module: the global localization pass, the language files, then the
// settings' language.
void LoadLanguages(TAppSettings& aSettings, const std::u16string& aFolder) {
    // The texts are collected and the files loaded before the language is set, so that the
    // settings' language can be found among them.
    TLanguageManager& manager = LanguageManager();
    manager.InitCollect();
    manager.Load(aFolder);
    manager.TrySetLang(aSettings.Language, false);
}

} // namespace

void RegisterQuillmoorUnits() {
    if (TUnitInitializer::State() != TInitializerState::isRegistering) {
        return;
    }
    // The state can still be registering on a second call, so the static flag is what keeps the
    // units from being registered twice.
    static bool registered = false;
    if (registered) {
        return;
    }
    registered = true;
    RegisterFoundationUnits();
    RegisterVOLTCompilerUnit();
    RegisterShellUnits();
}

namespace {

// Builds the path with exactly one slash, so "/data" and "/data/" both give "/data/localization".
// An unknown data folder or a missing directory gives an empty string.
std::u16string LanguageFilesFolder() {
    const std::u16string folder = TSystemUtils::ProgramDataFolder();
    if (folder.empty()) {
        return {};
    }
    std::u16string languages = folder;
    if (languages.back() != u'/') {
        languages += u'/';
    }
    languages += u"localization";
    return std::filesystem::is_directory(std::filesystem::path(Utf16ToUtf8(languages))) ? languages
                                                                                        : std::u16string();
}

} // namespace

int RunQuillmoor(QApplication& aApplication, const std::vector<std::u16string>& aParameters,
                 const TStartupOptions& aOptions) {
    if (!TMainThreadQueue::HasMainThread()) {
        TMainThreadQueue::InitMainThread();
    }
    AssertMainThread();
    PumpMainThreadQueue(aApplication);
    TExceptionHandler::StoreInfo(u"Quillmoor", u"Initialize");
    // A caller may have initialised the units already; initialisation runs only from the two
    // states that come before it.
    if (TUnitInitializer::State() == TInitializerState::isRegistering ||
        TUnitInitializer::State() == TInitializerState::isRegistered) {
        TUnitInitializer::Initialize();
    }

    // False means the run ends without a main window, either because another instance took the
    // parameters or because the splash was not accepted.
    bool runFlag = true;
    // Held from here to the end of the run; nothing waits on it.
    std::unique_ptr<TNamedMutex> processMutex = std::make_unique<TNamedMutex>(u"ZtQuillmoor");
    std::unique_ptr<TMultiInstanceHandler> multiInstance;
    // Locals are destroyed in reverse order, so the settings and the modules declared here outlive
    // the main window that uses them.
    auto settings = std::make_unique<TAppSettings>();
    TShellModules modules;
    std::unique_ptr<TMainFormQuillmoor> mainForm;
    // The instance handler goes first, because its activation callback holds a plain pointer to
    // the main window; endRun therefore has to run before mainForm is reset. Units are finalised
    // here only when no main window ran.
    const auto endRun = [&] {
        multiInstance.reset();
        processMutex.reset();
        if (!runFlag && TUnitInitializer::State() == TInitializerState::isInitialized) {
            TUnitInitializer::Finalize();
        }
        TExceptionHandler::StoreInfo(u"Quillmoor", u"Done");
    };
    try {
        multiInstance = std::make_unique<TMultiInstanceHandler>(u"TMainFormQuillmoor");
        // A second start with something to open hands it to the first and ends.
        if (!aParameters.empty() && !multiInstance->PrimaryInstance() &&
            multiInstance->SendArgsToPrimaryInstance(aParameters)) {
            runFlag = false;
        }
    } catch (...) {
        endRun();
        throw;
    }
    if (!runFlag) {
        endRun();
        TMainThreadQueue::SetWakeMainThread({});
        return 0;
    }
    try {
        SetUpApplication(aApplication);
        if (aOptions.DialogProvider) {
            SetShowMessageDialogHook(aOptions.DialogProvider);
        }
        TMediaEnvironment environment;
        environment.CtrlKeyDown = aOptions.CtrlKeyDown;
        environment.DesktopPrefersDark = aOptions.DesktopPrefersDark;
        // Only an unset option falls back to the default folder; a folder set to an empty string
        // is passed on as it is.
        const std::u16string languageFolder =
            aOptions.LanguageFolder ? *aOptions.LanguageFolder : LanguageFilesFolder();
        environment.LoadLanguages = [languageFolder](TAppSettings& aSettings) {
            LoadLanguages(aSettings, languageFolder);
        };
        // The media module is not one of the splash's five steps: it must exist first, as the
        // splash takes its logo from it.
        modules.SetMedia(std::make_unique<TdmMedia>(*settings, environment));

        {
            // The block destroys the splash before the main window is created.
            TSplashOptions splashOptions;
            splashOptions.MinimumShowMs = aOptions.SplashMinimumMs;
            auto splash = CreateZtForm<TSplashForm>(modules, splashOptions);
            if (aOptions.SplashShown) {
                // The call is queued and runs once exec has started its event loop; with the
                // splash as context object it is dropped if the splash is gone by then.
                QTimer::singleShot(0, splash.get(),
                                   [&aOptions, form = splash.get()] { aOptions.SplashShown(*form); });
            }
            runFlag = splash->exec() == QDialog::Accepted;
        }

        if (runFlag) {
            mainForm = CreateZtForm<TMainFormQuillmoor>(*settings);
            mainForm->show();
            multiInstance->SetMainWindow([form = mainForm.get()] {
                // Clears just the minimised bit and keeps the others, so a maximised window comes
                // back maximised.
                form->setWindowState((form->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
                form->raise();
                form->activateWindow();
            });
            if (aOptions.MainWindowIdle) {
                QTimer::singleShot(0, mainForm.get(),
                                   [&aOptions, form = mainForm.get()] { aOptions.MainWindowIdle(*form); });
            }
            QApplication::exec();
        }
    } catch (...) {
        // Follows the order of the normal exit below: the handler goes before the window, and the
        // window before the hooks and the wake function. The exception is then passed on to the
        // caller.
        endRun();
        mainForm.reset();
        RemoveProgressDialog();
        RemoveQtPlatformHooks();
        TMainThreadQueue::SetWakeMainThread({});
        throw;
    }
    endRun();
    // The main window's destructor saves the settings and finalises the services it ran with.
    mainForm.reset();
    RemoveProgressDialog();
    RemoveQtPlatformHooks();
    TMainThreadQueue::SetWakeMainThread({});
    return 0;
}

} // namespace qm
