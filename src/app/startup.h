#pragma once
// The program's main routine: the order in which the process-wide services, the look and the
// translations, the data modules, the splash and the main window come up, and go again.

#include "platform/shell_services.h"

#include <QtWidgets/QApplication>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace qm {

class TMainFormQuillmoor;
class TSplashForm;

inline constexpr std::u16string_view kApplicationTitle = u"Zantrel Quillmoor";

// What the start-up lets a caller replace: the desktop's answers, the splash's least time, and a look at
// the windows as they come up (tests, benchmarks, screenshots).
struct TStartupOptions {
    // Null: the keyboard and the desktop as they are.
    std::function<bool()> CtrlKeyDown;
    std::function<bool()> DesktopPrefersDark;
    int32_t SplashMinimumMs = 1500;
    // The folder of the language files; by default "localization" in the program's data folder (none
    // when it does not exist: only the built-in English texts).
    std::optional<std::u16string> LanguageFolder;
    // Answers the message dialogs in place of the message box (tests).
    std::function<TModalResult(std::u16string_view aText, TMsgDlgType aType, TMsgDlgButtons aButtons,
                               int32_t aHelpContext)>
        DialogProvider;
    // Called once the splash is shown.
    std::function<void(TSplashForm& aSplash)> SplashShown;
    // Called once the main window is shown and the event loop has nothing else to do; the window may
    // be closed from here, which ends the run.
    std::function<void(TMainFormQuillmoor& aMainForm)> MainWindowIdle;
};

// The registrations of every unit with start-up work (step 1); a second call does nothing.
void RegisterQuillmoorUnits();

// Runs steps 2 to 9 on the application (made by the caller, on the main thread) with the program's
// parameters; returns the process's exit code.
int RunQuillmoor(QApplication& aApplication, const std::vector<std::u16string>& aParameters,
                 const TStartupOptions& aOptions = {});

} // namespace qm
