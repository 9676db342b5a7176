#pragma once
// The main window's open queue: files that arrive outside a menu command (drops, the command line, a
// second instance, fonts dragged out of an overview, the fonts open at the end of the last run) are
// queued as entries "file" or "file?index" and opened by a 400 ms timer once nothing else is opening.
// Also the text form of the fonts remembered from the last run (the setting FilesFromLastTime2).

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

inline constexpr int32_t kOpenFilesTimerInterval = 400;

struct TOpenQueueEntry {
    std::u16string FileName;
    // The member of a collection; -1: every member of a collection, the file itself otherwise.
    int32_t FontIndex = -1;
    bool operator==(const TOpenQueueEntry&) const = default;
};

// "name" or "name?index" (index >= 0).
std::u16string FormatOpenQueueEntry(std::u16string_view aFileName, int32_t aFontIndex);
// Splits at "?": the first part is the name; the index is the second part as a number when there are
// exactly two parts (-1 when it is no number), else -1. An empty entry gives nothing.
std::optional<TOpenQueueEntry> ParseOpenQueueEntry(std::u16string_view aEntry);

// The entries of FilesFromLastTime2: separated by ";"; blanks and control characters before an entry are
// skipped; an entry in double quotes runs to the closing quote (a doubled quote stands for one), any
// other ends at ";", a blank or a control character.
std::vector<std::u16string> SplitFilesFromLastTime(std::u16string_view aText);
// The entries joined with ";"; one holding a blank, a control character, a double quote or ";" is written
// in double quotes with its quotes doubled. SplitFilesFromLastTime gives the entries back.
std::u16string JoinFilesFromLastTime(const std::vector<std::u16string>& aEntries);

// The file name of the n-th font made from a template in this run: "Font1.ttf", "Font2.ttf", ...
std::u16string TemplateFontFileName(int32_t aTemplateCount);

// What one run of the queue reports for the files that are no font documents ("" when all were fonts).
std::u16string UnidentifiedFilesMessage(int32_t aTotal, int32_t aUnidentified);

// The queue and its timer's state. Producers only append; the main window's idle handler and timer drive
// it; the opening itself is the caller's.
class TOpenQueue {
public:
    void Append(std::u16string aEntry) { fEntries.push_back(std::move(aEntry)); }
    bool Empty() const { return fEntries.empty(); }
    int32_t Count() const { return static_cast<int32_t>(fEntries.size()); }
    void Clear() { fEntries.clear(); }
    std::optional<std::u16string> TakeFirst();

    bool TimerEnabled() const { return fTimerEnabled; }
    bool Opening() const { return fOpening; }

    // At idle: the timer starts when something is queued and the queue is not being emptied.
    void Idle();

    struct TRunResult {
        // The timer waited for a running command and stays enabled.
        bool Deferred = false;
        int32_t Total = 0;
        int32_t Unidentified = 0;
        bool Confirmed = true;
    };
    // The timer fired. While a command runs (aIgnoringControlChanges) nothing happens and the timer keeps
    // running. Otherwise the timer stops and the queue is emptied, entries added meanwhile included:
    // aConfirm (number of entries) may refuse the whole run, which drops the queue; each font document
    // entry goes to aOpen, others are counted as unidentified; empty entries are skipped.
    TRunResult Timer(bool aIgnoringControlChanges, const std::function<bool(int32_t aCount)>& aConfirm,
                     const std::function<void(const TOpenQueueEntry& aEntry)>& aOpen);

private:
    std::deque<std::u16string> fEntries;
    bool fTimerEnabled = false;
    bool fOpening = false;
};

} // namespace qm
