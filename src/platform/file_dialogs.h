#pragma once
// The file-open and file-save dialogs the core asks for a path. A request names the dialog's title,
// its filter in the common "Description|pattern;pattern|…" form (an optional trailing "|" allowed),
// the filter shown first (1-based), the folder it opens in and a suggested file name. The answer is
// the chosen path, or none when the user cancels.
//
// The editor installs its dialogs at start-up; headless, every dialog answers none. Main thread only.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace qm {

enum class TFileDialogKind : uint8_t { fdkOpen, fdkSave };

struct TFileDialogRequest {
    TFileDialogKind Kind = TFileDialogKind::fdkOpen;
    std::u16string Title;
    std::u16string Filter;
    // 1-based, as the filter's entries are counted.
    int32_t FilterIndex = 1;
    std::u16string InitialFolder;
    std::u16string FileName;
    // Added to a saved name without an extension (no dot).
    std::u16string DefaultExtension;
    // Open: only an existing file may be chosen. Save: asks before an existing file is replaced.
    bool FileMustExist = false;
    bool OverwritePrompt = false;
    // Open: several files may be chosen at once (ShowFileDialogFiles answers them all).
    bool AllowMultiSelect = false;
};

// One entry of a filter: its description and its patterns ("*.txt", "lib.plist").
struct TFileDialogFilterEntry {
    std::u16string Description;
    std::vector<std::u16string> Patterns;
    friend bool operator==(const TFileDialogFilterEntry&, const TFileDialogFilterEntry&) = default;
};

// The entries of a filter text. Pairs of description and patterns separated by "|", patterns by ";";
// empty patterns are dropped, and a description without a pattern part (an odd last field) is left
// out.
std::vector<TFileDialogFilterEntry> ParseFileDialogFilter(const std::u16string& aFilter);

using TFileDialogHook = std::function<std::optional<std::u16string>(const TFileDialogRequest& aRequest)>;

// Installs the editor's dialogs; an empty function restores the headless default (none).
void SetFileDialogHook(TFileDialogHook aHook);
std::optional<std::u16string> ShowFileDialog(const TFileDialogRequest& aRequest);

// An open dialog that may answer several files: the chosen paths in the dialog's order, none when the
// user cancels.
using TFileDialogFilesHook = std::function<std::vector<std::u16string>(const TFileDialogRequest& aRequest)>;

// Installs the editor's multi-select dialog; an empty function restores the default, which asks the
// single-file dialog and answers its one path.
void SetFileDialogFilesHook(TFileDialogFilesHook aHook);
std::vector<std::u16string> ShowFileDialogFiles(const TFileDialogRequest& aRequest);

// The folder picker: a title (none: the platform's) and the folder it opens in (none: the platform's).
struct TFolderDialogRequest {
    std::u16string Title;
    std::u16string InitialFolder;
};
using TFolderDialogHook = std::function<std::optional<std::u16string>(const TFolderDialogRequest& aRequest)>;

// Installs the editor's folder picker; headless it answers none.
void SetFolderDialogHook(TFolderDialogHook aHook);
std::optional<std::u16string> ShowFolderDialog(const TFolderDialogRequest& aRequest);

// Installs a hook for the lifetime of the object and puts the previous one back when it goes.
class TFileDialogHookScope {
public:
    explicit TFileDialogHookScope(TFileDialogHook aHook);
    TFileDialogHookScope(const TFileDialogHookScope&) = delete;
    TFileDialogHookScope& operator=(const TFileDialogHookScope&) = delete;
    ~TFileDialogHookScope();

private:
    TFileDialogHook fPrevious;
};

// The same for the multi-select hook.
class TFileDialogFilesHookScope {
public:
    explicit TFileDialogFilesHookScope(TFileDialogFilesHook aHook);
    TFileDialogFilesHookScope(const TFileDialogFilesHookScope&) = delete;
    TFileDialogFilesHookScope& operator=(const TFileDialogFilesHookScope&) = delete;
    ~TFileDialogFilesHookScope();

private:
    TFileDialogFilesHook fPrevious;
};

// The same for the folder picker.
class TFolderDialogHookScope {
public:
    explicit TFolderDialogHookScope(TFolderDialogHook aHook);
    TFolderDialogHookScope(const TFolderDialogHookScope&) = delete;
    TFolderDialogHookScope& operator=(const TFolderDialogHookScope&) = delete;
    ~TFolderDialogHookScope();

private:
    TFolderDialogHook fPrevious;
};

} // namespace qm
