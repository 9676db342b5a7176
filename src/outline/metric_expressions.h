#pragma once
// TBasicExpression: the evaluator of a metric expression ("=H", "+=10", "lsb(n)+20"): numbers, the four
// operators, parentheses, min, max, abs and round, every other name handed to a callback; computed in
// doubles, delivered rounded to an integer.
//
// Expressions are made through NewBasicExpression, which asks the installed factory. Until an evaluator
// is installed there is none: NewBasicExpression gives nullptr and the metric that wanted it stays
// invalid. The class itself fails every Process until its evaluator is built, so an expression never
// reports a value it did not compute.

#include "foundation/base_object.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qm {

// Which metric an expression computes; also the order in which the metrics evaluate.
enum class TExpressionDestination : uint8_t { edLSB, edRSB, edAW, edTSB, edBSB, edAH };

enum class TExpressionTokenType : uint8_t {
    etUnknown,
    etEOS,
    etSpace,
    etComma,
    etNumber,
    etCallback,
    etPlus,
    etMinus,
    etMultiply,
    etDivide,
    etMin,
    etMax,
    etAbs,
    etRound,
    etLeftParenthesis,
    etRightParenthesis
};

// Resolves a name or a call: the callee writes aValid and aValue.
using TBasicExpressionCallback = std::function<void(
    TObjectEx* Sender, TExpressionDestination aDestination, const std::u16string& aFunction,
    const std::vector<std::u16string>& aParams, bool& aValid, double& aValue)>;

class TBasicExpression : public TObjectEx {
    QM_CLASS(TBasicExpression, TObjectEx)
public:
    TBasicExpression(TBasicExpressionCallback aCallback, TExpressionDestination aDestination);
    ~TBasicExpression() override;

    // Evaluates aInput: True when it succeeded, with the result in fValue. Virtual so that an installed
    // factory may hand out its own evaluator.
    virtual bool Process(const std::u16string& aInput);

    int32_t Value() const { return fValue; }
    bool Failed() const { return fFailed; }
    TExpressionDestination Destination() const { return fDestination; }

    TExpressionDestination fDestination;
    TBasicExpressionCallback fCallback;
    std::u16string fInput;
    bool fFailed = false;
    int32_t fValue = 0;
    std::u16string fFunction;
    int32_t fParamCount = 0;
    std::vector<std::u16string> fCallbackParams;
    TExpressionTokenType fTokenType = TExpressionTokenType::etUnknown;
    int32_t fNextCharPos = 1;
    int32_t fTokenStart = 1;
    int32_t fTokenLength = 0;
    int32_t fStateNextCharPos = 0;
    int32_t fStateTokenLength = 0;
};

using TBasicExpressionFactory = std::function<std::unique_ptr<TBasicExpression>(
    TBasicExpressionCallback aCallback, TExpressionDestination aDestination)>;

// Installs the process-wide factory (an empty function uninstalls it) and returns the one it replaces.
// Install at start-up or in a test, not while expressions evaluate on another thread.
TBasicExpressionFactory SetBasicExpressionFactory(TBasicExpressionFactory aFactory);
bool BasicExpressionFactoryInstalled();
// A new expression from the installed factory; nullptr while none is installed.
std::unique_ptr<TBasicExpression> NewBasicExpression(TBasicExpressionCallback aCallback,
                                                     TExpressionDestination aDestination);

} // namespace qm
