/*
 * Fills the core's hook slots with Qt implementations and empties them again on removal. Only the
 * message dialog and the application-state answers are worked out here; clipboard, file dialogs,
 * printing, timers and keep-awake go to their own modules. For a message dialog the core calls the
 * installed hook, which adds the captions given at installation, walks kButtonRoles to build a
 * QMessageBox, runs it and translates the clicked button back into a modal result. The application
 * object's "qmTitle" property is shared by the box's title and the shell's Title answer.
 */
#include "ui/shell/qt_platform_hooks.h"

#include "platform/clipboard.h"
#include "platform/dialog_hooks.h"
#include "platform/file_dialogs.h"
#include "platform/printing.h"
#include "ui/shell/main_thread_check.h"
#include "ui/shell/qt_clipboard.h"
#include "ui/shell/qt_dialogs.h"
#include "ui/shell/qt_file_dialog.h"
#include "ui/shell/qt_printing.h"
#include "ui/shell/qt_system_awake.h"
#include "ui/shell/qt_text.h"
#include "ui/shell/qt_timer_backend.h"

#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>

#include <array>
#include <utility>

namespace qm {

namespace {

// Pairs a core button with Qt's standard button. NoButton marks one that Qt has no counterpart
// for, so ShowQtMessageDialog must add it as a custom button.
struct TButtonRole {
    TMsgDlgBtn Button;
    QMessageBox::StandardButton Standard;
};

// In the order of TMsgDlgBtn, which is the order the buttons are laid out and captioned in.
constexpr std::array<TButtonRole, 12> kButtonRoles = {{
    {TMsgDlgBtn::mbYes, QMessageBox::Yes},
    {TMsgDlgBtn::mbNo, QMessageBox::No},
    {TMsgDlgBtn::mbOK, QMessageBox::Ok},
    {TMsgDlgBtn::mbCancel, QMessageBox::Cancel},
    {TMsgDlgBtn::mbAbort, QMessageBox::Abort},
    {TMsgDlgBtn::mbRetry, QMessageBox::Retry},
    {TMsgDlgBtn::mbIgnore, QMessageBox::Ignore},
    {TMsgDlgBtn::mbAll, QMessageBox::NoButton},
    {TMsgDlgBtn::mbNoToAll, QMessageBox::NoToAll},
    {TMsgDlgBtn::mbYesToAll, QMessageBox::YesToAll},
    {TMsgDlgBtn::mbHelp, QMessageBox::Help},
    {TMsgDlgBtn::mbClose, QMessageBox::Close},
}};

// There is no default label, so compilers can warn when a new dialog type is not handled. The
// custom type leaves the switch and gets no icon.
QMessageBox::Icon IconOfType(TMsgDlgType aType) {
    switch (aType) {
    case TMsgDlgType::mtWarning:
        return QMessageBox::Warning;
    case TMsgDlgType::mtError:
        return QMessageBox::Critical;
    case TMsgDlgType::mtInformation:
        return QMessageBox::Information;
    case TMsgDlgType::mtConfirmation:
        return QMessageBox::Question;
    case TMsgDlgType::mtCustom:
        break;
    }
    return QMessageBox::NoIcon;
}

} // namespace

// The first match wins, whatever else is asked for: Yes, No and Cancel give mrYes, Retry and
// Cancel give mrRetry, No and Cancel give mrNone.
TModalResult MessageDialogDefaultResult(TMsgDlgButtons aButtons) {
    if (aButtons.Contains(TMsgDlgBtn::mbOK)) {
        return mrOk;
    }
    if (aButtons.Contains(TMsgDlgBtn::mbYes)) {
        return mrYes;
    }
    if (aButtons.Contains(TMsgDlgBtn::mbRetry)) {
        return mrRetry;
    }
    return mrNone;
}

TModalResult ShowQtMessageDialog(std::u16string_view aText, TMsgDlgType aType, TMsgDlgButtons aButtons,
                                 int32_t /*aHelpContext*/, const TButtonCaptionProvider& aCaptions) {
    AssertMainThread();
    QMessageBox box(IconOfType(aType), qApp->property("qmTitle").toString(), ToQString(aText));
    box.setObjectName(QStringLiteral("MessageDialog"));
    const TModalResult defaultResult = MessageDialogDefaultResult(aButtons);
    std::vector<std::pair<QAbstractButton*, TModalResult>> results;
    for (const TButtonRole& role : kButtonRoles) {
        if (!aButtons.Contains(role.Button)) {
            continue;
        }
        QPushButton* button = nullptr;
        // Calling an empty std::function would throw, so a missing provider counts as an empty
        // caption, which leaves the button's text alone.
        const std::u16string caption = aCaptions ? aCaptions(role.Button) : std::u16string();
        const TModalResult result = ModalResultOfButton(role.Button);
        // A caption of our own keeps the button's role, so the box lays it out and answers Escape as Qt's.
        button = role.Standard != QMessageBox::NoButton
                     ? box.addButton(role.Standard)
                     : box.addButton(QStringLiteral("All"), QMessageBox::YesRole);
        if (!caption.empty()) {
            button->setText(ToQString(caption));
        }
        // The name carries the enum's number, not the caption, so a lookup by object name works in
        // every interface language.
        button->setObjectName(QStringLiteral("button%1").arg(static_cast<int>(role.Button)));
        results.emplace_back(button, result);
        if (result == defaultResult) {
            box.setDefaultButton(button);
        }
    }
    // results stays empty although the box now has an OK button; the last return relies on that to
    // answer mrOk.
    if (results.empty()) {
        box.setStandardButtons(QMessageBox::Ok);
    }
    box.exec();
    // Buttons are matched by address. The box owns them, so the pointers hold for as long as it is
    // in scope.
    for (const auto& [button, result] : results) {
        if (box.clickedButton() == button) {
            return result;
        }
    }
    // Closed without one of the buttons asked for: the plain OK of a box without buttons, else cancel.
    return results.empty() ? mrOk : mrCancel;
}

// The captions move into the hook itself, because it is called long after this function has
// returned.
void InstallQtPlatformHooks(TButtonCaptionProvider aCaptions) {
    SetShowMessageDialogHook([captions = std::move(aCaptions)](std::u16string_view text, TMsgDlgType type,
                                                               TMsgDlgButtons buttons, int32_t helpContext) {
        return ShowQtMessageDialog(text, type, buttons, helpContext, captions);
    });
    SetClipboardHooks(QtClipboardHooks());
    SetMessageBeepHook([] { QApplication::beep(); });
    SetFileDialogHook(ShowQtFileDialog);
    SetFileDialogFilesHook(ShowQtFileDialogFiles);
    SetFolderDialogHook(ShowQtFolderDialog);
    SetPrintingHooks(QtPrintingHooks());
    SetShowDialogHook(ShowQtDialog);
    TApplicationShellHooks shell;
    // These answers are computed at each call, not at installation, so a title set later or a
    // screen plugged in later is seen.
    shell.State = [] {
        return QCoreApplication::closingDown() ? TApplicationState::asTerminating
                                               : TApplicationState::asRunning;
    };
    shell.Title = [] { return FromQString(qApp->property("qmTitle").toString()); };
    shell.Monitors = [] {
        std::vector<TMonitorInfo> monitors;
        const QScreen* primary = QGuiApplication::primaryScreen();
        int32_t number = 0;
        // Numbers count from 0 in Qt's screen order. The primary screen is found by address, so
        // code must read the flag and not assume that number 0 is primary. The vertical logical
        // DPI loses its fraction: 96.7 becomes 96.
        for (const QScreen* screen : QGuiApplication::screens()) {
            monitors.push_back(
                {number++, screen == primary, static_cast<int32_t>(screen->logicalDotsPerInchY())});
        }
        return monitors;
    };
    shell.RightToLeftLocale = [] { return QLocale().textDirection() == Qt::RightToLeft; };
    SetApplicationShellHooks(std::move(shell));
    SetTimerBackend(&QtTimerBackend());
    InstallQtSystemAwakeHook();
}

// Mirrors InstallQtPlatformHooks setter by setter. A hook added there needs its line here too, or
// the core could still call into Qt after the application object is gone.
void RemoveQtPlatformHooks() {
    SetShowMessageDialogHook({});
    SetClipboardHooks({});
    SetMessageBeepHook({});
    SetFileDialogHook({});
    SetFileDialogFilesHook({});
    SetFolderDialogHook({});
    SetPrintingHooks({});
    SetShowDialogHook({});
    SetApplicationShellHooks({});
    SetTimerBackend(nullptr);
    RemoveQtSystemAwakeHook();
}

} // namespace qm
