#pragma once
// Turns every problem a layout parser finds into a compiler message with position and, for errors, into
// the parser exception that ends the parse.
//
// Each message operation comes twice: with a finished text, which is used as it stands (a text holding
// a user's name with a "%" in it is never read as a format), and with a format and its arguments.
// All Raise operations but RaiseWarning and RaiseHint never return.

#include "foundation/base_object.h"
#include "languages/framework/compiler_output.h"

#include <initializer_list>
#include <string>
#include <string_view>

namespace qm {

// Every syntax error; the compiler catches it and reports a failed run.
QM_DECLARE_EXCEPTION(EParserException, Exception)
// An inconsistency inside the compiler; not caught by the compiler.
QM_DECLARE_EXCEPTION(EInternalParserError, Exception)

template <class T> class TParserErrorHandler;

template <> class TParserErrorHandler<TAbstractToken> : public TObjectEx {
    QM_CLASS(TParserErrorHandler, TObjectEx)

public:
    explicit TParserErrorHandler(TCompilerOutput<TAbstractToken>* aOutput) : fOutput(aOutput) {}

    [[noreturn]] void RaiseSyntaxError(const TAbstractToken* aToken, std::u16string_view aMessage) const;
    [[noreturn]] void RaiseSyntaxError(const TAbstractToken* aToken, std::u16string_view aError,
                                       std::initializer_list<TVarRec> aArgs) const;
    // aMessage names what was expected.
    [[noreturn]] void RaiseExpectError(const TAbstractToken* aToken, std::u16string_view aMessage) const;
    [[noreturn]] void RaiseExpectError(const TAbstractToken* aToken, std::u16string_view aFormat,
                                       std::initializer_list<TVarRec> aArgs) const;
    [[noreturn]] void RaiseUnExpectError(const TAbstractToken* aToken) const;
    [[noreturn]] void RaiseEOFError(const TAbstractToken* aToken) const;
    [[noreturn]] void RaiseInternalError(std::u16string_view aMessage) const;
    [[noreturn]] void RaiseInternalError(std::u16string_view aFormat,
                                         std::initializer_list<TVarRec> aArgs) const;
    // A warning the output refuses (warnings counted as errors) becomes a syntax error.
    void RaiseWarning(const TAbstractToken* aToken, std::u16string_view aMessage) const;
    void RaiseWarning(const TAbstractToken* aToken, std::u16string_view aError,
                      std::initializer_list<TVarRec> aArgs) const;
    void RaiseHint(const TAbstractToken* aToken, std::u16string_view aMessage) const;
    void RaiseHint(const TAbstractToken* aToken, std::u16string_view aError,
                   std::initializer_list<TVarRec> aArgs) const;

    TCompilerOutput<TAbstractToken>* Output() const { return fOutput; }

private:
    TCompilerOutput<TAbstractToken>* fOutput;
};

template <class T> class TParserErrorHandler : public TParserErrorHandler<TAbstractToken> {
public:
    using TParserErrorHandler<TAbstractToken>::TParserErrorHandler;
};

} // namespace qm
