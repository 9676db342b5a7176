#pragma once
// The editor's side of the dialogs the core opens by class name: each form registers the function that
// shows it under its class name, and the core's requests reach it through the dialog hook. A class no
// form has registered answers as headless runs do (mrCancel, the request left as it was).
//
// Main thread only.

#include "platform/dialog_hooks.h"

#include <functional>
#include <string>
#include <string_view>

class QWidget;

namespace qm {

// Shows the form modally over aParent (none: no window is active) with the request; fills the request
// with the user's choices when accepted.
using TQtDialogFunction = std::function<TModalResult(TDialogRequest& aRequest, QWidget* aParent)>;

// Registers the form of a class; a second registration of a class replaces the first, an empty
// function removes it.
void RegisterQtDialog(std::u16string_view aClassName, TQtDialogFunction aShow);
bool IsQtDialogRegistered(std::u16string_view aClassName);
// The registered form of the class over the active window, or mrCancel when none is registered.
TModalResult ShowQtDialog(std::u16string_view aClassName, TDialogRequest& aRequest);

// Registers a form for the lifetime of the object and puts the previous registration back when it goes.
class TQtDialogRegistration {
public:
    TQtDialogRegistration(std::u16string_view aClassName, TQtDialogFunction aShow);
    TQtDialogRegistration(const TQtDialogRegistration&) = delete;
    TQtDialogRegistration& operator=(const TQtDialogRegistration&) = delete;
    ~TQtDialogRegistration();

private:
    std::u16string fClassName;
    TQtDialogFunction fPrevious;
};

} // namespace qm
