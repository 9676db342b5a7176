#pragma once
// TBasicExpression: the evaluator of a metric expression ("=H", "+=10", "lsb(n)+20"): numbers, the four
// operators, parentheses, min, max, abs and round, every other name handed to a callback; computed in
// doubles, delivered rounded to an integer.
//
// Grammar (tokens as they stand: "+=", "-=" and "=" only at the start, a call is "name(" with no blank
// before the parenthesis, a quoted name may hold any character but the quote):
//   Expression = Term {("+" | "-") Term}     Term = Factor {("*" | "/") Factor}
//   Factor = number | name | name(params) | "quoted name" | ("+" | "-") Factor | "(" Expression ")"
//          | min(Expression, Expression) | max(...) | abs(Expression) | round(Expression)
// Any failure (syntax, division by 0, a name the callback does not resolve, more text after the
// expression) only makes Process answer False; no message is made.
//
// Nesting is bounded: parentheses, signs and calls within a text, and the texts of other glyphs that a
// name evaluates while it resolves, count together per thread; past kMaxExpressionDepth the evaluation
// stops and every text of that nesting fails, so a deep text or a long chain of glyphs whose metrics
// refer to the next cannot exhaust the stack.
//
// Expressions are made through NewBasicExpression: a TBasicExpression, or what a factory installed with
// SetBasicExpressionFactory makes instead (tests install evaluators of their own).

#include "foundation/base_object.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qm {

inline constexpr int32_t kMaxExpressionDepth = 256;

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

    // Evaluates aInput: True when it succeeded, with the result (rounded, ties to even) in fValue.
    // Virtual so that an installed factory may hand out its own evaluator.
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

private:
    // The scanner: positions are 1-based into fInput; a surrogate pair is one character.
    char32_t CharAt(int32_t aPos) const;
    bool AtEnd() const;
    char32_t PeekChar() const;
    void SkipChar();
    void SkipBlanks();
    // Reads tokens until one is not etSpace.
    void NextToken();
    TExpressionTokenType ReadToken();
    TExpressionTokenType ReadName();
    // Unicode letters, "-", "." and "_", after the first character also the digits 0-9.
    std::u16string ReadGlyphNameRun();
    // After "name(": parameters separated by "," up to the closing ")".
    void ReadParamList();
    void AddParam(std::u16string aParam);
    // The grammar.
    double Expression();
    double Term();
    double Factor();
    // The current token must be aTokenType (fFailed otherwise); then the next token is read.
    bool Require(TExpressionTokenType aTokenType);
};

using TBasicExpressionFactory = std::function<std::unique_ptr<TBasicExpression>(
    TBasicExpressionCallback aCallback, TExpressionDestination aDestination)>;

// Installs a process-wide factory in place of TBasicExpression (an empty function puts TBasicExpression
// back) and returns the one it replaces. Install at start-up or in a test, not while expressions
// evaluate on another thread.
TBasicExpressionFactory SetBasicExpressionFactory(TBasicExpressionFactory aFactory);
// A factory other than TBasicExpression's is installed.
bool BasicExpressionFactoryInstalled();
// A new expression: the installed factory's, else a TBasicExpression; never nullptr.
std::unique_ptr<TBasicExpression> NewBasicExpression(TBasicExpressionCallback aCallback,
                                                     TExpressionDestination aDestination);

} // namespace qm
