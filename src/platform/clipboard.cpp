#include "platform/clipboard.h"

#include <mutex>
#include <utility>

namespace qm {

namespace {

std::mutex& ClipMutex() {
    static std::mutex mutex;
    return mutex;
}

TClipboardHooks& ClipHooks() {
    static TClipboardHooks hooks;
    return hooks;
}

std::u16string& ClipHeadlessText() {
    static std::u16string text;
    return text;
}

} // namespace

void SetClipboardHooks(TClipboardHooks hooks) {
    const std::lock_guard<std::mutex> guard(ClipMutex());
    ClipHooks() = std::move(hooks);
}

std::u16string GetClipboardText() {
    std::function<std::u16string()> hook;
    {
        const std::lock_guard<std::mutex> guard(ClipMutex());
        if (!ClipHooks().GetText) {
            return ClipHeadlessText();
        }
        hook = ClipHooks().GetText;
    }
    // Called outside the lock: the editor's clipboard may take a while or call back.
    return hook();
}

void SetClipboardText(std::u16string_view text) {
    std::function<void(std::u16string_view)> hook;
    {
        const std::lock_guard<std::mutex> guard(ClipMutex());
        if (!ClipHooks().SetText) {
            ClipHeadlessText().assign(text);
            return;
        }
        hook = ClipHooks().SetText;
    }
    hook(text);
}

bool ClipboardHasText() {
    return !GetClipboardText().empty();
}

} // namespace qm
