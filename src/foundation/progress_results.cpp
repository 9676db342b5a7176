/*
 * Each change of TActionStatus sets result and info together, so the text of an earlier error does
 * not linger after a later outcome.
 */
#include "foundation/progress_results.h"

namespace qm {

void TActionStatus::Init() {
    fResult = TActionResult::arInit;
    fInfo.clear();
}

void TActionStatus::Success() {
    fResult = TActionResult::arSucceeded;
    fInfo.clear();
}

void TActionStatus::Failed() {
    fResult = TActionResult::arFailed;
    fInfo.clear();
}

void TActionStatus::Error(const std::u16string& aMessage) {
    fResult = TActionResult::arError;
    fInfo = aMessage;
}

void TActionStatus::Abort() {
    fResult = TActionResult::arCancelled;
    fInfo.clear();
}

// An action still at arInit counts as not succeeded.
bool TActionStatus::Succeeded() const {
    return fResult == TActionResult::arSucceeded;
}

} // namespace qm
