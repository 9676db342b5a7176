#pragma once
// The plain-text clipboard of the desktop.
//
// The editor installs the system clipboard at start-up. Without it the headless default keeps the text
// in this process, so that copy and paste work between the objects of one run (and in tests).
// The hooks may be installed and called from any thread.

#include <functional>
#include <string>
#include <string_view>

namespace qm {

struct TClipboardHooks {
    // The clipboard's text; empty when it holds no text.
    std::function<std::u16string()> GetText;
    std::function<void(std::u16string_view text)> SetText;
};

// Installs the editor's clipboard; a default-constructed table (or one with an empty function)
// restores the headless default for that operation.
void SetClipboardHooks(TClipboardHooks hooks);

std::u16string GetClipboardText();
void SetClipboardText(std::u16string_view text);
// The clipboard holds text that is not empty.
bool ClipboardHasText();

} // namespace qm
