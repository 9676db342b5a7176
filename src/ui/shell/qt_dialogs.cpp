/*
 * Keeps one process-wide map from class name to the function that shows the form, and runs that
 * function on request. TQtDialogRegistration changes an entry for its own lifetime and then
 * restores the one before.
 */
#include "ui/shell/qt_dialogs.h"

#include "ui/shell/main_thread_check.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include <map>
#include <utility>

namespace qm {

namespace {

// Created on first use, so registrations made during static initialisation find it ready. The
// transparent comparison lets a string view be looked up without building a string.
std::map<std::u16string, TQtDialogFunction, std::less<>>& QtDialogs() {
    static std::map<std::u16string, TQtDialogFunction, std::less<>> dialogs;
    return dialogs;
}

TQtDialogFunction FindQtDialog(std::u16string_view aClassName) {
    const auto& dialogs = QtDialogs();
    const auto found = dialogs.find(aClassName);
    return found != dialogs.end() ? found->second : TQtDialogFunction();
}

} // namespace

void RegisterQtDialog(std::u16string_view aClassName, TQtDialogFunction aShow) {
    auto& dialogs = QtDialogs();
    if (aShow) {
        dialogs.insert_or_assign(std::u16string(aClassName), std::move(aShow));
    } else if (const auto found = dialogs.find(aClassName); found != dialogs.end()) {
        dialogs.erase(found);
    }
}

bool IsQtDialogRegistered(std::u16string_view aClassName) {
    return QtDialogs().contains(aClassName);
}

TModalResult ShowQtDialog(std::u16string_view aClassName, TDialogRequest& aRequest) {
    AssertMainThread();
    // A copy: the form may register others while it is shown.
    const TQtDialogFunction show = FindQtDialog(aClassName);
    if (!show) {
        return mrCancel;
    }
    return show(aRequest, QApplication::activeWindow());
}

// The previous function is fetched in the initialiser list, before the body replaces it.
TQtDialogRegistration::TQtDialogRegistration(std::u16string_view aClassName, TQtDialogFunction aShow)
    : fClassName(aClassName), fPrevious(FindQtDialog(aClassName)) {
    RegisterQtDialog(fClassName, std::move(aShow));
}

// An empty previous function removes the entry. Registrations of one class must end in reverse
// order, or an older function comes back.
TQtDialogRegistration::~TQtDialogRegistration() {
    RegisterQtDialog(fClassName, std::move(fPrevious));
}

} // namespace qm
