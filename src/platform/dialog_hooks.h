#pragma once
// The modal dialogs the core opens by class name: the font manager fills a request (a struct derived
// from TDialogRequest, holding what the dialog is given and, once it is accepted, what the user chose)
// and asks the editor to show the dialog of that class. The editor installs its dialogs at start-up;
// without them every dialog answers mrCancel at once and leaves its request as it was, so headless runs
// and tests change nothing through a dialog unless they install a fake.
//
// Main thread only, as every window is.

#include "platform/shell_services.h"

#include <functional>
#include <string_view>

namespace qm {

// Base of the requests handed to a dialog; the dialog of a class knows its request's type.
struct TDialogRequest {
    TDialogRequest() = default;
    TDialogRequest(const TDialogRequest&) = default;
    TDialogRequest& operator=(const TDialogRequest&) = default;
    virtual ~TDialogRequest();
};

using TShowDialogHook = std::function<TModalResult(std::u16string_view aClassName, TDialogRequest& aRequest)>;

// Installs the editor's dialogs; an empty function restores the headless default (mrCancel).
void SetShowDialogHook(TShowDialogHook aHook);
// Shows the dialog of the class modally with the request and returns its modal result.
TModalResult ShowDialog(std::u16string_view aClassName, TDialogRequest& aRequest);

// Installs a hook for the lifetime of the object and puts the previous one back when it goes.
class TShowDialogHookScope {
public:
    explicit TShowDialogHookScope(TShowDialogHook aHook);
    TShowDialogHookScope(const TShowDialogHookScope&) = delete;
    TShowDialogHookScope& operator=(const TShowDialogHookScope&) = delete;
    ~TShowDialogHookScope();

private:
    TShowDialogHook fPrevious;
};

} // namespace qm
