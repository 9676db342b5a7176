/*
 * Reports each problem to the compiler output, when there is one, and raises an exception for
 * errors. The overloads that take arguments format their text and pass it to the finished-text
 * overload of the same name. Expect, unexpected and end-of-file errors all end in the
 * finished-text RaiseSyntaxError, so the wording and exception class of syntax errors are set
 * there alone. Internal errors take a separate path with their own exception class.
 */
#include "languages/framework/parser_error_handler.h"

namespace qm {

void TParserErrorHandler<TAbstractToken>::RaiseSyntaxError(const TAbstractToken* aToken,
                                                           std::u16string_view aMessage) const {
    std::u16string shown(u"Syntax error: ");
    shown += aMessage;
    // The output is optional, but the exception is raised either way. Reporting has to come first,
    // since control does not come back from the raise below.
    if (fOutput != nullptr) {
        fOutput->AddError(aToken, std::u16string_view(shown));
    }
    std::u16string text(u"Syntax error ");
    if (aToken != nullptr) {
        text += Format(u"line %d at position %d ", {aToken->fLine, aToken->fCol});
    }
    text += aMessage;
    RaiseErrorAs(text, ExceptionClassOf<EParserException>());
}

void TParserErrorHandler<TAbstractToken>::RaiseSyntaxError(const TAbstractToken* aToken,
                                                           std::u16string_view aError,
                                                           std::initializer_list<TVarRec> aArgs) const {
    RaiseSyntaxError(aToken, std::u16string_view(Format(aError, aArgs)));
}

void TParserErrorHandler<TAbstractToken>::RaiseExpectError(const TAbstractToken* aToken,
                                                           std::u16string_view aMessage) const {
    const std::u16string found = aToken != nullptr ? aToken->Description() : std::u16string();
    // With aMessage ; and a token described as keyword "end" this gives: ";" expected but keyword
    // "end" found.
    RaiseSyntaxError(aToken, std::u16string_view(Format(u"\"%s\" expected but %s found", {aMessage, found})));
}

void TParserErrorHandler<TAbstractToken>::RaiseExpectError(const TAbstractToken* aToken,
                                                           std::u16string_view aFormat,
                                                           std::initializer_list<TVarRec> aArgs) const {
    RaiseExpectError(aToken, std::u16string_view(Format(aFormat, aArgs)));
}

void TParserErrorHandler<TAbstractToken>::RaiseUnExpectError(const TAbstractToken* aToken) const {
    const std::u16string found = aToken != nullptr ? aToken->Description() : std::u16string();
    RaiseSyntaxError(aToken, std::u16string_view(Format(u"Unexpected %s", {found})));
}

void TParserErrorHandler<TAbstractToken>::RaiseEOFError(const TAbstractToken* aToken) const {
    RaiseSyntaxError(aToken, std::u16string_view(u"Declaration expected but end of file found"));
}

void TParserErrorHandler<TAbstractToken>::RaiseInternalError(std::u16string_view aMessage) const {
    std::u16string text(u"Internal error: ");
    text += aMessage;
    if (fOutput != nullptr) {
        // No token is passed, as an internal error has no source position; output and exception
        // share one text.
        fOutput->AddError(nullptr, std::u16string_view(text));
    }
    RaiseErrorAs(text, ExceptionClassOf<EInternalParserError>());
}

void TParserErrorHandler<TAbstractToken>::RaiseInternalError(std::u16string_view aFormat,
                                                             std::initializer_list<TVarRec> aArgs) const {
    RaiseInternalError(std::u16string_view(Format(aFormat, aArgs)));
}

void TParserErrorHandler<TAbstractToken>::RaiseWarning(const TAbstractToken* aToken,
                                                       std::u16string_view aMessage) const {
    // Without an output the warning is dropped and parsing goes on. A refused warning is also
    // added to the output as an error, by RaiseSyntaxError.
    if (fOutput != nullptr && !fOutput->AddWarning(aToken, aMessage)) {
        RaiseSyntaxError(aToken, aMessage);
    }
}

void TParserErrorHandler<TAbstractToken>::RaiseWarning(const TAbstractToken* aToken,
                                                       std::u16string_view aError,
                                                       std::initializer_list<TVarRec> aArgs) const {
    RaiseWarning(aToken, std::u16string_view(Format(aError, aArgs)));
}

void TParserErrorHandler<TAbstractToken>::RaiseHint(const TAbstractToken* aToken,
                                                    std::u16string_view aMessage) const {
    if (fOutput != nullptr) {
        // Nothing is checked afterwards, so unlike a warning a hint is not turned into an error
        // here.
        fOutput->AddHint(aToken, aMessage);
    }
}

void TParserErrorHandler<TAbstractToken>::RaiseHint(const TAbstractToken* aToken, std::u16string_view aError,
                                                    std::initializer_list<TVarRec> aArgs) const {
    RaiseHint(aToken, std::u16string_view(Format(aError, aArgs)));
}

} // namespace qm
