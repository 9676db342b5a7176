#pragma once
// What the core asks of the application shell: the translated modal message dialog, the state of
// the application (for error reports) and the reading direction of the user's locale.
//
// The editor installs its own functions at start-up. Without them the headless defaults answer: the
// message dialog writes its text to stderr and answers its default button; the application state is
// "no application", with no active form and no monitors; the locale reads left to right.
//
// The hooks may be installed and called from any thread; the message dialog of the editor itself must
// be called on the main thread, as every window is.

#include "rtl/sets.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

enum class TMsgDlgType : uint8_t { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

enum class TMsgDlgBtn : uint8_t {
    mbYes,
    mbNo,
    mbOK,
    mbCancel,
    mbAbort,
    mbRetry,
    mbIgnore,
    mbAll,
    mbNoToAll,
    mbYesToAll,
    mbHelp,
    mbClose
};
using TMsgDlgButtons = TSet<TMsgDlgBtn>;

// The result of a modal dialog: the button pressed.
using TModalResult = int32_t;
inline constexpr TModalResult mrNone = 0;
inline constexpr TModalResult mrOk = 1;
inline constexpr TModalResult mrCancel = 2;
inline constexpr TModalResult mrAbort = 3;
inline constexpr TModalResult mrRetry = 4;
inline constexpr TModalResult mrIgnore = 5;
inline constexpr TModalResult mrYes = 6;
inline constexpr TModalResult mrNo = 7;
inline constexpr TModalResult mrClose = 8;
inline constexpr TModalResult mrHelp = 9;
inline constexpr TModalResult mrTryAgain = 10;
inline constexpr TModalResult mrContinue = 11;
inline constexpr TModalResult mrAll = 12;
inline constexpr TModalResult mrNoToAll = 13;
inline constexpr TModalResult mrYesToAll = 14;

// The keys and mouse buttons held during an input event.
enum class TShiftStateItem : uint8_t {
    ssShift,
    ssAlt,
    ssCtrl,
    ssLeft,
    ssRight,
    ssMiddle,
    ssDouble,
    ssTouch,
    ssPen,
    ssCommand,
    ssHorizontal
};
using TShiftState = TSet<TShiftStateItem>;

using TShowMessageDialogHook = std::function<TModalResult(std::u16string_view text, TMsgDlgType dialogType,
                                                          TMsgDlgButtons buttons, int32_t helpContext)>;

// Shows a modal message dialog with the text and the buttons asked for (captions translated by the
// editor) and returns the modal result of the button pressed.
TModalResult ShowMessageDialog(std::u16string_view text, TMsgDlgType dialogType, TMsgDlgButtons buttons,
                               int32_t helpContext);
// Installs the editor's dialog; an empty function restores the headless default.
void SetShowMessageDialogHook(TShowMessageDialogHook hook);
// The headless default: writes "<Type>: <text>" to stderr and answers the default button.
TModalResult HeadlessShowMessageDialog(std::u16string_view text, TMsgDlgType dialogType,
                                       TMsgDlgButtons buttons, int32_t helpContext);

// The button a message dialog marks as its default: OK when asked for, else Yes, else Retry (which a
// dialog without Retry then does not show, so that it marks none).
TMsgDlgBtn MessageDialogDefaultButton(TMsgDlgButtons buttons);
// The button a dialog answers when the user just presses Enter: the marked default button when it is
// asked for, else the first button asked for (in the order of TMsgDlgBtn); none when no button is asked
// for.
TModalResult DefaultModalResult(TMsgDlgButtons buttons);
TModalResult ModalResultOfButton(TMsgDlgBtn button);

// The state of the application object.
enum class TApplicationState : uint8_t {
    asNone,       // there is no application object (tools, tests)
    asRunning,    // the application runs
    asTerminating // the application is ending
};

// One monitor of the desktop, as error reports list them.
struct TMonitorInfo {
    int32_t MonitorNum = 0;
    bool Primary = false;
    int32_t PixelsPerInch = 96;
};

// The active form and its active control, as error reports name them.
struct TActiveFormInfo {
    std::u16string FormClassName;
    std::u16string FormName;
    // While the form is being destroyed its monitor is not asked for.
    bool Destroying = false;
    int32_t MonitorNum = -1;
    bool HasControl = false;
    std::u16string ControlClassName;
    std::u16string ControlName;
};

// The editor's answers about itself. Each function may be empty (the headless answer is used) and may
// raise; callers guard every call on its own.
struct TApplicationShellHooks {
    std::function<TApplicationState()> State;
    // The title of the application (message boxes of error reports).
    std::function<std::u16string()> Title;
    // False when no form is active.
    std::function<bool(TActiveFormInfo& info)> ActiveForm;
    std::function<std::vector<TMonitorInfo>()> Monitors;
    // True when the user's default locale lays text out right to left.
    std::function<bool()> RightToLeftLocale;
};

// Installs the editor's answers; a default-constructed table restores the headless ones.
void SetApplicationShellHooks(TApplicationShellHooks hooks);

// The answers of the installed hooks, or the headless ones: asNone, the empty title, no active form,
// no monitors, left to right.
TApplicationState GetApplicationState();
std::u16string GetApplicationTitle();
bool GetActiveFormInfo(TActiveFormInfo& info);
std::vector<TMonitorInfo> GetMonitors();
bool IsUserLocaleRightToLeft();

// The default system beep, sounded when an edit is refused. The editor installs its own; headless it
// does nothing. An empty function restores the headless default.
using TMessageBeepHook = std::function<void()>;
void SetMessageBeepHook(TMessageBeepHook hook);
void MessageBeep();

} // namespace qm
