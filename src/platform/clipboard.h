#pragma once
// The clipboard of the desktop: plain text, formats by name (each one whole byte stream) and a picture.
//
// The editor installs the system clipboard at start-up. Without it the headless default keeps the
// content in this process, so that copy and paste work between the objects of one run (and in tests).
//
// Opening nests: ClipboardOpen counts, and only the outermost ClipboardClose lets go. The writes of one
// outermost open replace the whole content together when it closes; a write outside any open is a
// content of its own (as if opened and closed around it). The first open of a nest tries the system
// clipboard a few times, sleeping between the tries (the sleep is a hook, so tests do not wait).
//
// The hooks may be installed and called from any thread; the open count is per process.

#include "rtl/exceptions.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

QM_DECLARE_EXCEPTION(EClipboardException, Exception)

// A picture on the clipboard: plain (not premultiplied) ARGB pixels, rows top to bottom.
struct TClipboardPicture {
    int32_t Width = 0;
    int32_t Height = 0;
    std::vector<uint32_t> Pixels;
};

// Everything one open places on the clipboard.
struct TClipboardContent {
    std::optional<std::u16string> Text;
    std::map<std::u16string, std::vector<uint8_t>, std::less<>> Formats;
    std::optional<TClipboardPicture> Picture;
};

struct TClipboardHooks {
    // The clipboard's text; empty when it holds no text.
    std::function<std::u16string()> GetText;
    // Replaces the whole content with the text.
    std::function<void(std::u16string_view text)> SetText;
    // One try at opening the system clipboard; false with the system's error text when another
    // program holds it.
    std::function<bool(std::u16string& error)> TryOpen;
    std::function<void()> Close;
    std::function<bool(std::u16string_view format)> HasFormat;
    // The whole content of a format; empty when absent.
    std::function<std::vector<uint8_t>(std::u16string_view format)> GetFormat;
    // Replaces the whole content.
    std::function<void(const TClipboardContent& content)> SetContent;
    std::function<bool()> HasPicture;
    // False when the clipboard holds no picture that can be read.
    std::function<bool(TClipboardPicture& picture)> GetPicture;
};

// Installs the editor's clipboard; a default-constructed table (or one with an empty function)
// restores the headless default for that operation.
void SetClipboardHooks(TClipboardHooks hooks);
// The wait between two tries at opening; the default sleeps. An empty function restores it.
void SetClipboardSleepHook(std::function<void(int32_t milliseconds)> sleep);

std::u16string GetClipboardText();
void SetClipboardText(std::u16string_view text);
// The clipboard holds text that is not empty.
bool ClipboardHasText();

// Opens one level. The first level tries the system clipboard, then again after 100, 200, 300 and 400 ms
// (five quiet tries) and once more after 500 ms; when that fails too, EClipboardException "Cannot open
// clipboard: %s" with the system's error text.
void ClipboardOpen();
// Closes one level; the outermost close places what was written meanwhile. A close without an open
// does nothing.
void ClipboardClose();
// The current nesting depth.
int32_t ClipboardOpenCount();

bool ClipboardHasFormat(std::u16string_view format);
// The content under the format name; empty when absent.
std::vector<uint8_t> ClipboardGetFormat(std::u16string_view format);
void ClipboardSetFormat(std::u16string_view format, std::vector<uint8_t> data);
bool ClipboardHasPicture();
bool ClipboardGetPicture(TClipboardPicture& picture);
void ClipboardSetPicture(TClipboardPicture picture);
// Empties the clipboard (a content of nothing).
void ClipboardClear();

// The MIME types the editor's clipboard uses for a format name (the system's own formats are
// "application/x-quillmoor-…", drawings take the common types); the first is where it writes, all of
// them are where it looks. Empty for a name without a type.
struct TClipboardMimeEntry {
    std::u16string_view Format;
    std::string_view MimeTypes; // separated by ';'
};
std::span<const TClipboardMimeEntry> ClipboardMimeTable();
std::vector<std::string> ClipboardMimeTypes(std::u16string_view format);

} // namespace qm
