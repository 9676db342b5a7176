#pragma once
// How a document worker's action ended and where the worker thread is in its life, and the question a
// long job asks to learn whether it is to stop.

#include <cstdint>
#include <functional>
#include <string>

namespace qm {

class TObjectEx;

// The handler sets aAbort to ask the work to stop.
using TOnCheckAbortEx = std::function<void(TObjectEx* aSender, bool& aAbort)>;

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
