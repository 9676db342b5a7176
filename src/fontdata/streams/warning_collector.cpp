/*
 * Gathers warning texts in one process-wide list behind a mutex. Formatted text is built before
 * the lock is taken and always ends in Add, which alone enforces the line limit. Clear opens a new
 * collection, and Warnings hands out a copy, so a reader does not hold the lock while it walks the
 * lines.
 */
#include "fontdata/streams/warning_collector.h"

#include "fontdata/streams/font_streams.h"
#include "foundation/code_and_number_text.h"

#include <mutex>

namespace qm {

namespace {

struct WarningCollectorState {
    std::mutex Lock;
    TStringList FWarnings;
    // Warnings that came after the list was full; their count is the list's last line.
    int64_t DroppedCount = 0;
};

// Created on first use (thread-safe) and freed at shutdown.
WarningCollectorState& WarningCollectorInstance() {
    static WarningCollectorState state;
    return state;
}

std::u16string DroppedWarningsLine(int64_t dropped) {
    return SafeFormat(u"%d more warnings were dropped", {dropped});
}

} // namespace

void TWarningCollector::Add(std::u16string_view Msg) {
    WarningCollectorState& state = WarningCollectorInstance();
    std::lock_guard<std::mutex> guard(state.Lock);
    if (state.FWarnings.Count() < kMaxWarningLines) {
        state.FWarnings.Add(std::u16string(Msg));
        return;
    }
    ++state.DroppedCount;
    std::u16string line = DroppedWarningsLine(state.DroppedCount);
    if (state.DroppedCount == 1) {
        state.FWarnings.Add(std::move(line));
    } else {
        state.FWarnings.SetStrings(kMaxWarningLines, std::move(line));
    }
}

void TWarningCollector::AddFmt(std::u16string_view Msg, std::initializer_list<TVarRec> Args) {
    AddFmt(Msg, TVarRecs(Args.begin(), Args.size()));
}

void TWarningCollector::AddFmt(std::u16string_view Msg, TVarRecs Args) {
    Add(SafeFormat(Msg, Args));
}

void TWarningCollector::Clear() {
    WarningCollectorState& state = WarningCollectorInstance();
    std::lock_guard<std::mutex> guard(state.Lock);
    state.FWarnings.Clear();
    // Reset together with the list: a count left over would make the next overflow overwrite a
    // line that does not exist yet.
    state.DroppedCount = 0;
}

TStringList TWarningCollector::Warnings() {
    WarningCollectorState& state = WarningCollectorInstance();
    std::lock_guard<std::mutex> guard(state.Lock);
    return state.FWarnings;
}

void LogFontWarningFmt(std::u16string_view format, std::initializer_list<TVarRec> args) {
    TWarningCollector::AddFmt(format, args);
}

} // namespace qm
