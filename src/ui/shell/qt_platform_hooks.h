#pragma once
// The editor's answers to the core's platform hooks: the message dialog as a QMessageBox, the system
// clipboard, the beep, the file dialogs, the printer, the forms the core opens by class name, the
// application's state for error reports and the idle inhibitor that keeps the system awake. Installed once
// the QApplication exists; RemoveQtPlatformHooks puts the headless defaults back before it goes.

#include "platform/shell_services.h"

#include <functional>
#include <string>

namespace qm {

// The caption of a dialog button in the user interface's language; empty: Qt's own caption.
using TButtonCaptionProvider = std::function<std::u16string(TMsgDlgBtn aButton)>;

// The button a message dialog marks as default: OK when asked for, else Yes, else Retry (mrNone when
// none of them is asked for).
TModalResult MessageDialogDefaultResult(TMsgDlgButtons aButtons);
// Shows the message box modally on the main thread and returns the modal result of the pressed button.
TModalResult ShowQtMessageDialog(std::u16string_view aText, TMsgDlgType aType, TMsgDlgButtons aButtons,
                                 int32_t aHelpContext, const TButtonCaptionProvider& aCaptions);

void InstallQtPlatformHooks(TButtonCaptionProvider aCaptions = {});
void RemoveQtPlatformHooks();

} // namespace qm
