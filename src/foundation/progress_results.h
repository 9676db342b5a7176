#pragma once
// How a document worker's action ended and where the worker thread is in its life.

#include <cstdint>
#include <string>

namespace qm {

enum class TActionResult : uint8_t { arInit, arSucceeded, arFailed, arError, arCancelled };

enum class TProgressThreadState : uint8_t { tfBusy, tfCompleted, tfAbortedByUser, tfError };

struct TActionStatus {
    TActionResult fResult = TActionResult::arInit;
    // The explanation; only an error carries one.
    std::u16string fInfo;

    void Init();
    void Success();
    void Failed();
    void Error(const std::u16string& aMessage);
    void Abort();
    bool Succeeded() const;
};

} // namespace qm
