/*
 * Sends each clipboard operation either to the function installed for it or to a content kept in
 * this process, choosing separately per operation. The state sits in one object behind one mutex;
 * a call copies the hook it needs under the lock and runs it after letting go. Writes made while
 * an open is counted collect in a pending content that the last close hands to Commit. Reads look
 * only at the placed content, so a nest does not see its own writes until it has closed.
 */
#include "platform/clipboard.h"

#include "rtl/format.h"

#include <chrono>
#include <mutex>
#include <thread>
#include <utility>

namespace qm {

namespace {

// Mutex guards the other fields and is not recursive, so code holding it must not call a function
// here that locks it again. Pending and PendingWritten have meaning only while OpenCount is above
// zero.
struct TClipState {
    std::mutex Mutex;
    TClipboardHooks Hooks;
    std::function<void(int32_t)> Sleep;
    // The headless clipboard.
    TClipboardContent Content;
    int32_t OpenCount = 0;
    // What the outermost open writes, placed when it closes.
    TClipboardContent Pending;
    bool PendingWritten = false;
};

TClipState& Clip() {
    static TClipState state;
    return state;
}

void SleepFor(int32_t aMilliseconds) {
    std::function<void(int32_t)> sleep;
    {
        const std::lock_guard<std::mutex> guard(Clip().Mutex);
        sleep = Clip().Sleep;
    }
    if (sleep) {
        sleep(aMilliseconds);
    } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(aMilliseconds));
    }
}

bool TryOpenOnce(std::u16string& aError) {
    std::function<bool(std::u16string&)> hook;
    {
        const std::lock_guard<std::mutex> guard(Clip().Mutex);
        hook = Clip().Hooks.TryOpen;
    }
    // Without a hook there is no system clipboard to wait for, so the first try succeeds and no
    // sleep follows.
    return !hook || hook(aError);
}

// Places aContent as the whole clipboard content.
void Commit(const TClipboardContent& aContent) {
    std::function<void(const TClipboardContent&)> hook;
    {
        const std::lock_guard<std::mutex> guard(Clip().Mutex);
        hook = Clip().Hooks.SetContent;
        if (!hook) {
            Clip().Content = aContent;
            return;
        }
    }
    hook(aContent);
}

// Runs aWrite on the pending content of the open nest, or on a content of its own outside any open.
template <class F> void Write(F&& aWrite) {
    {
        const std::lock_guard<std::mutex> guard(Clip().Mutex);
        if (Clip().OpenCount > 0) {
            // aWrite runs with the mutex held, so it may only change the content it is given and
            // must not call the clipboard functions.
            aWrite(Clip().Pending);
            Clip().PendingWritten = true;
            return;
        }
    }
    // Starts from an empty content, so a lone ClipboardSetFormat or ClipboardSetPicture replaces
    // whatever text, formats and picture were there before.
    TClipboardContent content;
    aWrite(content);
    Commit(content);
}

// The order within a MIME string matters: the image/x-inkscape-svg row puts its own type first,
// while the other SVG rows carry the same two types with image/svg+xml first.
constexpr TClipboardMimeEntry kMimeTable[] = {
    {u"Zt Font Identification", "application/x-quillmoor-font-identification"},
    {u"Zt Selection", "application/x-quillmoor-selection"},
    {u"Zt Glyph Data", "application/x-quillmoor-glyph-data"},
    {u"Zt Contour Data", "application/x-quillmoor-contour-data"},
    {u"com.adobe.illustrator.aicb", "application/postscript"},
    {u"ADOBE AI3", "application/postscript"},
    {u"Encapsulated PostScript", "application/postscript"},
    {u"public.svg-image", "image/svg+xml;image/x-inkscape-svg"},
    {u"com.adobe.illustrator.svg", "image/svg+xml;image/x-inkscape-svg"},
    {u"Scalable Vector Graphics", "image/svg+xml;image/x-inkscape-svg"},
    {u"image/x-inkscape-svg", "image/x-inkscape-svg;image/svg+xml"},
    {u"com.adobe.pdf", "application/pdf"},
    {u"Portable Document Format", "application/pdf"},
    {u"application/pdf", "application/pdf"},
};

} // namespace

void SetClipboardHooks(TClipboardHooks hooks) {
    const std::lock_guard<std::mutex> guard(Clip().Mutex);
    Clip().Hooks = std::move(hooks);
}

void SetClipboardSleepHook(std::function<void(int32_t milliseconds)> sleep) {
    const std::lock_guard<std::mutex> guard(Clip().Mutex);
    Clip().Sleep = std::move(sleep);
}

std::u16string GetClipboardText() {
    std::function<std::u16string()> hook;
    {
        const std::lock_guard<std::mutex> guard(Clip().Mutex);
        if (!Clip().Hooks.GetText) {
            return Clip().Content.Text.value_or(std::u16string());
        }
        hook = Clip().Hooks.GetText;
    }
    // Called outside the lock: the editor's clipboard may take a while or call back.
    return hook();
}

void SetClipboardText(std::u16string_view text) {
    std::function<void(std::u16string_view)> hook;
    {
        const std::lock_guard<std::mutex> guard(Clip().Mutex);
        if (Clip().OpenCount > 0) {
            // Inside an open only the text is replaced; formats and a picture already pending
            // stay, so one nest can offer the same data in several forms.
            Clip().Pending.Text = std::u16string(text);
            Clip().PendingWritten = true;
            return;
        }
        if (!Clip().Hooks.SetText) {
            Clip().Content = TClipboardContent{};
            Clip().Content.Text = std::u16string(text);
            return;
        }
        hook = Clip().Hooks.SetText;
    }
    hook(text);
}

bool ClipboardHasText() {
    return !GetClipboardText().empty();
}

void ClipboardOpen() {
    {
        const std::lock_guard<std::mutex> guard(Clip().Mutex);
        // Inner levels only count. The outermost open already holds the system clipboard, and
        // resetting Pending here would lose its earlier writes.
        if (Clip().OpenCount > 0) {
            ++Clip().OpenCount;
            return;
        }
    }
    // With the first try made at once, this gives six tries and at most 100 + 200 + 300 + 400 +
    // 500 = 1500 ms of requested waiting. The loop bound of 5 must match the number of waits.
    static constexpr int32_t kWaits[] = {100, 200, 300, 400, 500};
    std::u16string error;
    bool opened = TryOpenOnce(error);
    for (int32_t i = 0; !opened && i < 5; ++i) {
        SleepFor(kWaits[i]);
        // Drops the text of the failed try, so the exception carries only what the last one
        // reported.
        error.clear();
        opened = TryOpenOnce(error);
    }
    if (!opened) {
        throw EClipboardException(Format(u"Cannot open clipboard: %s", {error}));
    }
    const std::lock_guard<std::mutex> guard(Clip().Mutex);
    // Counted only after a successful try: when the open throws, the depth is unchanged and the
    // caller owes no close.
    ++Clip().OpenCount;
    Clip().Pending = TClipboardContent{};
    Clip().PendingWritten = false;
}

void ClipboardClose() {
    TClipboardContent pending;
    bool written = false;
    std::function<void()> close;
    {
        const std::lock_guard<std::mutex> guard(Clip().Mutex);
        if (Clip().OpenCount == 0) {
            return;
        }
        if (--Clip().OpenCount > 0) {
            return;
        }
        written = Clip().PendingWritten;
        // Moved out under the lock and placed after it, because Commit locks the mutex itself.
        pending = std::move(Clip().Pending);
        Clip().Pending = TClipboardContent{};
        Clip().PendingWritten = false;
        close = Clip().Hooks.Close;
    }
    // The content is placed before the Close hook runs, while the system clipboard is still open.
    // Close runs even when nothing was written, to pair with the successful TryOpen.
    if (written) {
        Commit(pending);
    }
    if (close) {
        close();
    }
}

int32_t ClipboardOpenCount() {
    const std::lock_guard<std::mutex> guard(Clip().Mutex);
    return Clip().OpenCount;
}

bool ClipboardHasFormat(std::u16string_view format) {
    std::function<bool(std::u16string_view)> hook;
    {
        const std::lock_guard<std::mutex> guard(Clip().Mutex);
        if (!Clip().Hooks.HasFormat) {
            return Clip().Content.Formats.find(format) != Clip().Content.Formats.end();
        }
        hook = Clip().Hooks.HasFormat;
    }
    return hook(format);
}

std::vector<uint8_t> ClipboardGetFormat(std::u16string_view format) {
    std::function<std::vector<uint8_t>(std::u16string_view)> hook;
    {
        const std::lock_guard<std::mutex> guard(Clip().Mutex);
        if (!Clip().Hooks.GetFormat) {
            const auto found = Clip().Content.Formats.find(format);
            return found != Clip().Content.Formats.end() ? found->second : std::vector<uint8_t>();
        }
        hook = Clip().Hooks.GetFormat;
    }
    return hook(format);
}

void ClipboardSetFormat(std::u16string_view format, std::vector<uint8_t> data) {
    Write([&](TClipboardContent& aContent) { aContent.Formats[std::u16string(format)] = std::move(data); });
}

bool ClipboardHasPicture() {
    std::function<bool()> hook;
    {
        const std::lock_guard<std::mutex> guard(Clip().Mutex);
        if (!Clip().Hooks.HasPicture) {
            return Clip().Content.Picture.has_value();
        }
        hook = Clip().Hooks.HasPicture;
    }
    return hook();
}

bool ClipboardGetPicture(TClipboardPicture& picture) {
    std::function<bool(TClipboardPicture&)> hook;
    {
        const std::lock_guard<std::mutex> guard(Clip().Mutex);
        if (!Clip().Hooks.GetPicture) {
            // With no picture stored, the caller's picture is left untouched.
            if (!Clip().Content.Picture) {
                return false;
            }
            picture = *Clip().Content.Picture;
            return true;
        }
        hook = Clip().Hooks.GetPicture;
    }
    return hook(picture);
}

void ClipboardSetPicture(TClipboardPicture picture) {
    Write([&](TClipboardContent& aContent) { aContent.Picture = std::move(picture); });
}

void ClipboardClear() {
    {
        const std::lock_guard<std::mutex> guard(Clip().Mutex);
        if (Clip().OpenCount > 0) {
            // Discards what this nest has written so far, yet counts as a write: without the flag,
            // the close would take the empty Pending for an open that wrote nothing and leave the
            // old content in place.
            Clip().Pending = TClipboardContent{};
            Clip().PendingWritten = true;
            return;
        }
    }
    Commit(TClipboardContent{});
}

std::span<const TClipboardMimeEntry> ClipboardMimeTable() {
    return kMimeTable;
}

std::vector<std::string> ClipboardMimeTypes(std::u16string_view format) {
    std::vector<std::string> types;
    for (const TClipboardMimeEntry& entry : kMimeTable) {
        if (entry.Format != format) {
            continue;
        }
        // For "image/svg+xml;image/x-inkscape-svg" the first ';' is at 13, so the first type is
        // characters 0 to 12 and rest continues at 14. The next search finds none: substr takes
        // all that is left, and the emptied rest ends the loop.
        std::string_view rest = entry.MimeTypes;
        while (!rest.empty()) {
            const size_t end = rest.find(';');
            types.emplace_back(rest.substr(0, end));
            rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        }
    }
    return types;
}

} // namespace qm
