#include "fontdata/warning_collector.h"

#include "foundation/code_and_number_text.h"

#include <mutex>

namespace qm {

namespace {

struct WarningCollectorState {
    std::mutex Lock;
    TStringList FWarnings;
};

// Created on first use (thread-safe) and freed at shutdown.
WarningCollectorState& WarningCollectorInstance() {
    static WarningCollectorState state;
    return state;
}

} // namespace

void TWarningCollector::Add(std::u16string_view Msg) {
    (void)Msg;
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
}

TStringList TWarningCollector::Warnings() {
    WarningCollectorState& state = WarningCollectorInstance();
    std::lock_guard<std::mutex> guard(state.Lock);
    return state.FWarnings;
}

} // namespace qm
