#include "platform/shell_services.h"

#include "rtl/strings.h"

#include <cstdio>
#include <mutex>
#include <utility>

namespace qm {

namespace {

std::mutex& ShellServicesMutex() {
    static std::mutex mutex;
    return mutex;
}

TShowMessageDialogHook& MessageDialogHook() {
    static TShowMessageDialogHook hook;
    return hook;
}

TApplicationShellHooks& ApplicationShellHooks() {
    static TApplicationShellHooks hooks;
    return hooks;
}

const char* MessageDialogTypeName(TMsgDlgType dialogType) {
    switch (dialogType) {
    case TMsgDlgType::mtWarning:
        return "Warning";
    case TMsgDlgType::mtError:
        return "Error";
    case TMsgDlgType::mtInformation:
        return "Information";
    case TMsgDlgType::mtConfirmation:
        return "Confirm";
    case TMsgDlgType::mtCustom:
        break;
    }
    return "Message";
}

// A copy of one hook, taken under the lock, so that the call runs without it.
template <class F> F CopyShellHook(F TApplicationShellHooks::*member) {
    const std::lock_guard<std::mutex> guard(ShellServicesMutex());
    return ApplicationShellHooks().*member;
}

} // namespace

TModalResult ModalResultOfButton(TMsgDlgBtn button) {
    switch (button) {
    case TMsgDlgBtn::mbYes:
        return mrYes;
    case TMsgDlgBtn::mbNo:
        return mrNo;
    case TMsgDlgBtn::mbOK:
        return mrOk;
    case TMsgDlgBtn::mbCancel:
        return mrCancel;
    case TMsgDlgBtn::mbAbort:
        return mrAbort;
    case TMsgDlgBtn::mbRetry:
        return mrRetry;
    case TMsgDlgBtn::mbIgnore:
        return mrIgnore;
    case TMsgDlgBtn::mbAll:
        return mrAll;
    case TMsgDlgBtn::mbNoToAll:
        return mrNoToAll;
    case TMsgDlgBtn::mbYesToAll:
        return mrYesToAll;
    case TMsgDlgBtn::mbHelp:
        return mrHelp;
    case TMsgDlgBtn::mbClose:
        return mrClose;
    }
    return mrNone;
}

TMsgDlgBtn MessageDialogDefaultButton(TMsgDlgButtons buttons) {
    if (buttons.Contains(TMsgDlgBtn::mbOK)) {
        return TMsgDlgBtn::mbOK;
    }
    if (buttons.Contains(TMsgDlgBtn::mbYes)) {
        return TMsgDlgBtn::mbYes;
    }
    return TMsgDlgBtn::mbRetry;
}

TModalResult DefaultModalResult(TMsgDlgButtons buttons) {
    const TMsgDlgBtn marked = MessageDialogDefaultButton(buttons);
    if (buttons.Contains(marked)) {
        return ModalResultOfButton(marked);
    }
    for (uint8_t i = 0; i <= static_cast<uint8_t>(TMsgDlgBtn::mbClose); ++i) {
        const auto button = static_cast<TMsgDlgBtn>(i);
        if (buttons.Contains(button)) {
            return ModalResultOfButton(button);
        }
    }
    return mrNone;
}

TModalResult HeadlessShowMessageDialog(std::u16string_view text, TMsgDlgType dialogType,
                                       TMsgDlgButtons buttons, int32_t) {
    const std::string line = std::string(MessageDialogTypeName(dialogType)) + ": " + Utf16ToUtf8(text) + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
    return DefaultModalResult(buttons);
}

void SetShowMessageDialogHook(TShowMessageDialogHook hook) {
    const std::lock_guard<std::mutex> guard(ShellServicesMutex());
    MessageDialogHook() = std::move(hook);
}

TModalResult ShowMessageDialog(std::u16string_view text, TMsgDlgType dialogType, TMsgDlgButtons buttons,
                               int32_t helpContext) {
    TShowMessageDialogHook hook;
    {
        const std::lock_guard<std::mutex> guard(ShellServicesMutex());
        hook = MessageDialogHook();
    }
    if (hook) {
        return hook(text, dialogType, buttons, helpContext);
    }
    return HeadlessShowMessageDialog(text, dialogType, buttons, helpContext);
}

void SetApplicationShellHooks(TApplicationShellHooks hooks) {
    const std::lock_guard<std::mutex> guard(ShellServicesMutex());
    ApplicationShellHooks() = std::move(hooks);
}

TApplicationState GetApplicationState() {
    const auto hook = CopyShellHook(&TApplicationShellHooks::State);
    return hook ? hook() : TApplicationState::asNone;
}

std::u16string GetApplicationTitle() {
    const auto hook = CopyShellHook(&TApplicationShellHooks::Title);
    return hook ? hook() : std::u16string();
}

bool GetActiveFormInfo(TActiveFormInfo& info) {
    const auto hook = CopyShellHook(&TApplicationShellHooks::ActiveForm);
    info = TActiveFormInfo{};
    return hook ? hook(info) : false;
}

std::vector<TMonitorInfo> GetMonitors() {
    const auto hook = CopyShellHook(&TApplicationShellHooks::Monitors);
    return hook ? hook() : std::vector<TMonitorInfo>();
}

bool IsUserLocaleRightToLeft() {
    const auto hook = CopyShellHook(&TApplicationShellHooks::RightToLeftLocale);
    return hook ? hook() : false;
}

namespace {

TMessageBeepHook& MessageBeepHook() {
    static TMessageBeepHook hook;
    return hook;
}

} // namespace

void SetMessageBeepHook(TMessageBeepHook hook) {
    const std::lock_guard<std::mutex> guard(ShellServicesMutex());
    MessageBeepHook() = std::move(hook);
}

void MessageBeep() {
    TMessageBeepHook hook;
    {
        const std::lock_guard<std::mutex> guard(ShellServicesMutex());
        hook = MessageBeepHook();
    }
    if (hook) {
        hook();
    }
}

} // namespace qm
