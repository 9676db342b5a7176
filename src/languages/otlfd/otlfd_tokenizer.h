#pragma once
// The lexical layer of the otlfd language: its token, its tokenizer settings, the tokenizer and the
// two name tests the otlfd writer uses to decide whether a name is written bare or quoted.
//
// Every character sequence yields tokens; the parser decides what is wrong. Only TAB and space are
// white space; the double quote, "#", both parentheses, "-", "/", ";", "<", ">", "@" and the square and
// curly brackets start tokens of their own, so glyph names, numbers and class names are all words.
// "-" followed by ">" is the operator "->"; "#" and "//" begin a comment to the end of the line.

#include "languages/framework/tokenizer.h"
#include "languages/otlfd/otlfd_tokens.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace qm {

class TOTLFDToken : public TAbstractToken {
    QM_CLASS(TOTLFDToken, TAbstractToken)

public:
    // For an operator: operator "->"; for a keyword: keyword "text" (from the keyword table);
    // otherwise the value in double quotes.
    std::u16string GetDescription() const override;
    std::u16string GetValue() const override { return fValue; }
    // Sets the value and makes the token an identifier.
    void SetValue(std::u16string_view aValue) override;
    void SetValue(std::u16string_view aValue, TOTLFTokenType aType);
    // "[line:col] [type name] [operator or keyword text, or value]" and CR LF.
    std::u16string GetDumpLine() const override;

    void SetLineComment(std::u16string_view aText);
    // An operator token; the value stays as it was.
    void SetOperand(uint8_t aIndex);

    bool IsKeyword(TOTLFKeyword aKeyword) const {
        return fTokenType == TOTLFTokenType::ttKeyword && fTokenData == static_cast<uint8_t>(aKeyword);
    }
    bool IsOperand(TOTLFOperand aOperand) const {
        return fTokenType == TOTLFTokenType::ttOperand && fTokenData == static_cast<uint8_t>(aOperand);
    }

    TOTLFTokenType fTokenType = TOTLFTokenType::ttUnknown;
    // The keyword's ordinal for a keyword, the operator's for an operator, else 0.
    uint8_t fTokenData = 0;
    // The text as written (a keyword in the source's letter case; a quoted text with its quotes; a
    // comment from its "#" or "//"); empty for an operator and the end of data.
    std::u16string fValue;
};

class TOTLFDTokenizerSettings : public TTokenizerSettings {
public:
    // The keyword list holds the keyword texts in ordinal order, then "->" (which no word can match:
    // "-" ends every word; the command handler makes the operator).
    TOTLFDTokenizerSettings();
};

// The tokenizer's loop is compiled once, with the library.
extern template class TTokenizer<TOTLFDToken>;

class TOTLFDTokenizer : public TTokenizer<TOTLFDToken> {
    QM_CLASS(TOTLFDTokenizer, TTokenizer<TOTLFDToken>)

public:
    TOTLFDTokenizer();

protected:
    TTokenClass GetTokenClass() const override;
    void HandleCommandChar(char16_t aChar, TOTLFDToken* aToken) override;
    void HandleWord(std::u16string_view aWord, TOTLFDToken* aToken) override;
    void HandleEndOfData(TOTLFDToken* aToken) override;
    void HandleKeyword(int32_t aIndex, std::u16string_view aWord, TOTLFDToken* aToken) override;
    void HandleOperatorWord(int32_t aIndex, std::u16string_view aWord, TOTLFDToken* aToken) override;
};

// Whether the text is one of the language's keywords in any ASCII letter case (as the tokenizer reads
// them).
bool IsOTLFDKeyword(std::u16string_view aText);
// Whether the text can be written as a bare word: IsValidOTLFDNameEx without spaces.
bool IsValidOTLFDName(std::u16string_view aText);
// A letter, digit or "_" first, then letters, digits and "_", "+", ".", "\" (and the space when
// aAllowSpace is set); not empty. A name that fails must be written in double quotes.
bool IsValidOTLFDNameEx(std::u16string_view aText, bool aAllowSpace);

} // namespace qm
