/*
 * Keeps a queue of font files to open and works it off from a timer. Entries are texts of a file
 * name with an optional "?" and font index, and the same list settings turn them into one
 * delimited text and back. Idle arms the timer when entries wait, and Timer then confirms, parses
 * and opens them, counting the files it cannot identify for the message built here.
 */
#include "shell/open_queue.h"

#include "fontdata/records/font_vocabulary.h"
#include "platform/snippets.h"
#include "rtl/format.h"
#include "rtl/string_list.h"
#include "rtl/strings.h"

namespace qm {

namespace {

constexpr TSnippetRec kOneFileNotIdentified{u"MainForm.FileNotIdentified",
                                            u"The file could not be identified as a font file."};
constexpr TSnippetRec kFilesNotIdentified{u"MainForm.FilesNotIdentified",
                                          u"Several files could not be identified as a font file."};
constexpr TSnippetRec kImportImageHint{
    u"MainForm.ImportImageHint",
    u" To import an image, drag and drop it onto a cell in the font overview panel or in a glyph panel."};

// Splitting and joining both start from these settings; if they differed, a saved list would not
// read back as the same entries.
TStringList FilesFromLastTimeList() {
    TStringList list;
    list.SetDelimiter(u';');
    list.SetQuoteChar(u'"');
    list.SetStrictDelimiter(false);
    return list;
}

} // namespace

// "a.ttc" with index 2 gives "a.ttc?2"; a negative index gives the bare name.
std::u16string FormatOpenQueueEntry(std::u16string_view aFileName, int32_t aFontIndex) {
    std::u16string result(aFileName);
    if (aFontIndex >= 0) {
        result += u'?';
        result += IntToStr(aFontIndex);
    }
    return result;
}

std::optional<TOpenQueueEntry> ParseOpenQueueEntry(std::u16string_view aEntry) {
    if (aEntry.empty()) {
        return std::nullopt;
    }
    std::vector<std::u16string_view> parts;
    size_t start = 0;
    for (;;) {
        const size_t mark = aEntry.find(u'?', start);
        parts.push_back(aEntry.substr(start, mark == std::u16string_view::npos ? mark : mark - start));
        if (mark == std::u16string_view::npos) {
            break;
        }
        start = mark + 1;
    }
    TOpenQueueEntry entry;
    entry.FileName = std::u16string(parts[0]);
    // An index counts only when there is exactly one "?": "a.ttc?2" gives 2, while "a.ttc" and an
    // index that is not a number give -1.
    entry.FontIndex = parts.size() == 2 ? StrToIntDef(parts[1], -1) : -1;
    return entry;
}

std::vector<std::u16string> SplitFilesFromLastTime(std::u16string_view aText) {
    TStringList list = FilesFromLastTimeList();
    list.SetDelimitedText(aText);
    std::vector<std::u16string> result;
    for (int32_t i = 0; i < list.Count(); ++i) {
        result.push_back(list[i]);
    }
    return result;
}

std::u16string JoinFilesFromLastTime(const std::vector<std::u16string>& aEntries) {
    if (aEntries.empty()) {
        return {};
    }
    TStringList list = FilesFromLastTimeList();
    for (const std::u16string& entry : aEntries) {
        list.Add(entry);
    }
    return list.DelimitedText();
}

std::u16string TemplateFontFileName(int32_t aTemplateCount) {
    return Format(u"Font%d.ttf", {aTemplateCount});
}

std::u16string UnidentifiedFilesMessage(int32_t aTotal, int32_t aUnidentified) {
    if (aUnidentified <= 0) {
        return {};
    }
    // The singular text needs a single file in total; one unidentified file out of three gets the
    // plural text.
    const bool one = aTotal == 1 && aUnidentified == 1;
    return SnippetText(one ? kOneFileNotIdentified : kFilesNotIdentified) + SnippetText(kImportImageHint);
}

std::optional<std::u16string> TOpenQueue::TakeFirst() {
    if (fEntries.empty()) {
        return std::nullopt;
    }
    std::u16string entry = std::move(fEntries.front());
    fEntries.pop_front();
    return entry;
}

void TOpenQueue::Idle() {
    // Not armed while Timer is at work, so idle processing during a confirmation or an opening
    // does not start a second run.
    if (!fEntries.empty() && !fOpening) {
        fTimerEnabled = true;
    }
}

TOpenQueue::TRunResult TOpenQueue::Timer(bool aIgnoringControlChanges,
                                         const std::function<bool(int32_t aCount)>& aConfirm,
                                         const std::function<void(const TOpenQueueEntry& aEntry)>& aOpen) {
    TRunResult result;
    if (aIgnoringControlChanges) {
        // Leaves the entries and the timer as they are, so a later tick can try again.
        result.Deferred = true;
        return result;
    }
    // Clears the flag even when a callback throws; otherwise Idle would never arm the timer again.
    struct TOpeningGuard {
        bool& flag;
        explicit TOpeningGuard(bool& aFlag) : flag(aFlag) { flag = true; }
        ~TOpeningGuard() { flag = false; }
        TOpeningGuard(const TOpeningGuard&) = delete;
        TOpeningGuard& operator=(const TOpeningGuard&) = delete;
    } guard(fOpening);
    fTimerEnabled = false;
    result.Total = Count();
    if (aConfirm && !aConfirm(result.Total)) {
        result.Confirmed = false;
        // Declining drops the whole queue. An empty aConfirm counts as consent.
        fEntries.clear();
        return result;
    }
    // Each entry leaves the queue before it is opened. Entries added by aOpen are handled in this
    // same run but are not in Total; if aOpen throws, the rest stay queued.
    while (std::optional<std::u16string> entry = TakeFirst()) {
        std::optional<TOpenQueueEntry> parsed = ParseOpenQueueEntry(*entry);
        if (!parsed) {
            // An empty entry is part of Total but is not counted as unidentified.
            continue;
        }
        if (IsFontDocumentFile(parsed->FileName)) {
            aOpen(*parsed);
        } else {
            ++result.Unidentified;
        }
    }
    return result;
}

} // namespace qm
