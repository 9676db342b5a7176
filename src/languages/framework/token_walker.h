#pragma once
// The cursor a layout parser moves along its token list: the pivot. The walker guards against running
// past the end-of-data token, reports the parse progress by source line, can be cancelled from another
// thread, and splices in the tokens of an included source.

#include "foundation/base_object.h"
#include "languages/framework/parser_error_handler.h"
#include "languages/framework/tokenizer.h"

#include <algorithm>
#include <atomic>
#include <cstdint>

namespace qm {

QM_DECLARE_EXCEPTION(ETokenWalkerException, Exception)
QM_DECLARE_EXCEPTION(ETokenWalkerEOFException, ETokenWalkerException)
QM_DECLARE_EXCEPTION(ETokenWalkerCancelled, ETokenWalkerException)

template <class T> class TTokenWalker : public TObjectEx {
    QM_CLASS(TTokenWalker, TObjectEx, .Exception = &ExceptionClassOf<ETokenWalkerException>)

public:
    TTokenWalker(TTokenList<T>* aTokens, TParserErrorHandler<T>* aErrorHandler)
        : fTokens(aTokens), fErrors(aErrorHandler) {
        CalcLastLine();
    }

    T* Pivot() const { return fPivot; }
    void SetPivot(T* aToken) {
        CheckCancelled();
        fPivot = aToken;
    }

    // One token forward (onto the first when there is no pivot; the last token stays); true while the
    // new pivot is not the last token of the list.
    bool Next() {
        CheckCancelled();
        Step();
        return fPivot != nullptr && fPivot->Next() != nullptr;
    }

    // One token back; false, without moving, when there is no pivot or no token before it.
    bool Prev() {
        CheckCancelled();
        if (fPivot == nullptr || fPivot->Prev() == nullptr) {
            return false;
        }
        fPivot = TLinkedList<T>::PrevOf(fPivot);
        return true;
    }

    // Next, raising "Unexpected EOF" when the new pivot is the last token.
    void NextCheckEOF() {
        CheckCancelled();
        Step();
        if (fPivot == nullptr || fPivot->Next() == nullptr) {
            RaiseErrorAs(u"Unexpected EOF", ExceptionClassOf<ETokenWalkerEOFException>());
        }
    }

    // The percentage of the main source passed, by line: within 0 to 100 and never lower than a figure
    // given before (tokens of an included source keep their own lines and leave the figure as it was).
    int32_t GetProgress() {
        if (fPivot != nullptr && fPivot->fFileIndex == 0 && fLastLine > 0) {
            const int64_t percent = static_cast<int64_t>(fPivot->fLine) * 100 / fLastLine;
            fProgress = std::max(fProgress, static_cast<int32_t>(std::clamp<int64_t>(percent, 0, 100)));
        }
        return fProgress;
    }

    // Marks the walker cancelled; safe from another thread. Once cancelled it stays cancelled.
    void Cancel() { fCancelled.store(true, std::memory_order_relaxed); }
    bool Cancelled() const { return fCancelled.load(std::memory_order_relaxed); }

    // Moves all tokens of aTokens directly after the pivot (to the front without one), in their order;
    // aTokens ends empty.
    void InsertTokens(TTokenList<T>* aTokens) {
        bool mainSource = false;
        for (T* token = aTokens->Pop(); token != nullptr; token = aTokens->Pop()) {
            mainSource = mainSource || token->fFileIndex == 0;
            if (fPivot == nullptr) {
                fTokens->Insert(token);
            } else {
                fTokens->AddAfter(fPivot, token);
            }
        }
        // Only tokens of the main source move its last line; the walk back over every included token
        // made each further include cost as much as all before it.
        if (mainSource) {
            CalcLastLine();
        }
    }

    TTokenList<T>* Tokens() const { return fTokens; }
    TParserErrorHandler<T>* Errors() const { return fErrors; }
    int32_t LastLine() const { return fLastLine; }

private:
    void CheckCancelled() const {
        if (Cancelled()) {
            RaiseErrorAs(u"TokenWalker cancelled", ExceptionClassOf<ETokenWalkerCancelled>());
        }
    }
    void Step() {
        if (fPivot == nullptr) {
            fPivot = fTokens->First();
        } else if (fPivot->Next() != nullptr) {
            fPivot = TLinkedList<T>::NextOf(fPivot);
        }
    }
    // The line of the last real token of the main source (the end-of-data token not counted).
    void CalcLastLine() {
        fLastLine = 0;
        T* last = fTokens->Last();
        for (T* token = last != nullptr ? TLinkedList<T>::PrevOf(last) : nullptr; token != nullptr;
             token = TLinkedList<T>::PrevOf(token)) {
            if (token->fFileIndex == 0) {
                fLastLine = token->fLine;
                break;
            }
        }
    }

    T* fPivot = nullptr;
    TTokenList<T>* fTokens;
    TParserErrorHandler<T>* fErrors;
    std::atomic<bool> fCancelled{false};
    int32_t fLastLine = 0;
    int32_t fProgress = 0;
};

} // namespace qm
