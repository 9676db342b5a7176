/*
 * Keeps three independent process-wide hooks, for one file, several files and a folder, and splits
 * filter texts into entries. Each Show function calls its hook, or gives an empty answer without
 * one; only the several-files dialog first falls back to the single-file one. The scope classes
 * swap a hook in and later restore the one they found, so nested scopes of one kind must end in
 * reverse order.
 */
#include "platform/file_dialogs.h"

#include <utility>

namespace qm {

namespace {

TFileDialogHook& FileDialogHook() {
    static TFileDialogHook hook;
    return hook;
}

TFileDialogFilesHook& FileDialogFilesHook() {
    static TFileDialogFilesHook hook;
    return hook;
}

TFolderDialogHook& FolderDialogHook() {
    static TFolderDialogHook hook;
    return hook;
}

// Keeps empty parts and returns at least one: "a||b" gives "a", "" and "b", and an empty text
// gives one empty part. ParseFileDialogFilter relies on this to keep descriptions and patterns
// paired.
std::vector<std::u16string> SplitText(const std::u16string& aText, char16_t aSeparator) {
    std::vector<std::u16string> parts;
    size_t start = 0;
    while (true) {
        const size_t end = aText.find(aSeparator, start);
        parts.push_back(
            aText.substr(start, end == std::u16string::npos ? std::u16string::npos : end - start));
        if (end == std::u16string::npos) {
            return parts;
        }
        start = end + 1;
    }
}

} // namespace

std::vector<TFileDialogFilterEntry> ParseFileDialogFilter(const std::u16string& aFilter) {
    std::vector<TFileDialogFilterEntry> entries;
    const std::vector<std::u16string> fields = SplitText(aFilter, u'|');
    // "Text|*.txt;*.md|" splits into "Text", "*.txt;*.md" and "". The pair at 0 gives one entry
    // with two patterns; at i = 2 the test 3 < 3 fails, so the field after the trailing bar makes
    // no entry.
    for (size_t i = 0; i + 1 < fields.size(); i += 2) {
        TFileDialogFilterEntry entry;
        entry.Description = fields[i];
        for (std::u16string& pattern : SplitText(fields[i + 1], u';')) {
            if (!pattern.empty()) {
                entry.Patterns.push_back(std::move(pattern));
            }
        }
        // Only a wholly empty pair is dropped; a description whose patterns are all empty still
        // makes an entry.
        if (entry.Description.empty() && entry.Patterns.empty()) {
            continue;
        }
        entries.push_back(std::move(entry));
    }
    return entries;
}

void SetFileDialogHook(TFileDialogHook aHook) {
    FileDialogHook() = std::move(aHook);
}

std::optional<std::u16string> ShowFileDialog(const TFileDialogRequest& aRequest) {
    // A copy, so the running function stays alive even if the dialog installs another hook.
    const TFileDialogHook hook = FileDialogHook();
    if (!hook) {
        return std::nullopt;
    }
    return hook(aRequest);
}

TFileDialogHookScope::TFileDialogHookScope(TFileDialogHook aHook) : fPrevious(std::move(FileDialogHook())) {
    FileDialogHook() = std::move(aHook);
}

TFileDialogHookScope::~TFileDialogHookScope() {
    FileDialogHook() = std::move(fPrevious);
}

void SetFileDialogFilesHook(TFileDialogFilesHook aHook) {
    FileDialogFilesHook() = std::move(aHook);
}

std::vector<std::u16string> ShowFileDialogFiles(const TFileDialogRequest& aRequest) {
    const TFileDialogFilesHook hook = FileDialogFilesHook();
    if (hook) {
        return hook(aRequest);
    }
    std::vector<std::u16string> files;
    // A cancelled dialog and an empty path both give an empty list, so callers never get an empty
    // file name from this fallback.
    if (std::optional<std::u16string> file = ShowFileDialog(aRequest); file && !file->empty()) {
        files.push_back(std::move(*file));
    }
    return files;
}

TFileDialogFilesHookScope::TFileDialogFilesHookScope(TFileDialogFilesHook aHook)
    : fPrevious(std::move(FileDialogFilesHook())) {
    FileDialogFilesHook() = std::move(aHook);
}

TFileDialogFilesHookScope::~TFileDialogFilesHookScope() {
    FileDialogFilesHook() = std::move(fPrevious);
}

void SetFolderDialogHook(TFolderDialogHook aHook) {
    FolderDialogHook() = std::move(aHook);
}

std::optional<std::u16string> ShowFolderDialog(const TFolderDialogRequest& aRequest) {
    const TFolderDialogHook hook = FolderDialogHook();
    if (!hook) {
        return std::nullopt;
    }
    return hook(aRequest);
}

TFolderDialogHookScope::TFolderDialogHookScope(TFolderDialogHook aHook)
    : fPrevious(std::move(FolderDialogHook())) {
    FolderDialogHook() = std::move(aHook);
}

TFolderDialogHookScope::~TFolderDialogHookScope() {
    FolderDialogHook() = std::move(fPrevious);
}

} // namespace qm
