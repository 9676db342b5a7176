/*
 * Holds one process-wide dialog function, which ShowDialog calls and which can be replaced for
 * good or for the lifetime of a scope object.
 */
#include "platform/dialog_hooks.h"

#include <utility>

namespace qm {

namespace {

TShowDialogHook& DialogHook() {
    static TShowDialogHook hook;
    return hook;
}

} // namespace

TDialogRequest::~TDialogRequest() = default;

void SetShowDialogHook(TShowDialogHook aHook) {
    DialogHook() = std::move(aHook);
}

TModalResult ShowDialog(std::u16string_view aClassName, TDialogRequest& aRequest) {
    // A copy: the dialog may install another hook while it is shown.
    const TShowDialogHook hook = DialogHook();
    if (!hook) {
        return mrCancel;
    }
    return hook(aClassName, aRequest);
}

// Nested scopes must end in reverse order of creation, since each puts back the hook it found.
TShowDialogHookScope::TShowDialogHookScope(TShowDialogHook aHook) : fPrevious(std::move(DialogHook())) {
    DialogHook() = std::move(aHook);
}

TShowDialogHookScope::~TShowDialogHookScope() {
    DialogHook() = std::move(fPrevious);
}

} // namespace qm
