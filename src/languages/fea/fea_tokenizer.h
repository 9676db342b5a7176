#pragma once
// The lexical layer of the feature-file language: its token, its tokenizer settings and the tokenizer.
//
// Every character sequence yields tokens; the parser decides what is wrong. Backslash, period,
// underscore, plus sign, digits and letters are word characters, so glyph names, class names after
// "@", numbers, CIDs ("\123") and escaped names are all words; a minus sign is a token of its own,
// typed by the white space around it (so that "a-z" and "a - z" can be told apart).

#include "languages/fea/fea_tokens.h"
#include "languages/framework/tokenizer.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace qm {

class TFEAToken : public TAbstractToken {
    QM_CLASS(TFEAToken, TAbstractToken)

public:
    // For a keyword: keyword "text" (from the keyword table); otherwise the value in double quotes.
    std::u16string GetDescription() const override;
    std::u16string GetValue() const override { return fValue; }
    // Sets the value and makes the token an identifier.
    void SetValue(std::u16string_view aValue) override;
    void SetValue(std::u16string_view aValue, TFEATokenType aType);
    // "[line:col] [type name] [keyword text or value]" and CR LF.
    std::u16string GetDumpLine() const override;

    void SetLineComment(std::u16string_view aText);
    void SetOperand(uint8_t aIndex);

    bool IsKeyword(TFEAKeyword aKeyword) const {
        return fTokenType == TFEATokenType::ttKeyword && fTokenData == static_cast<uint8_t>(aKeyword);
    }

    TFEATokenType fTokenType = TFEATokenType::ttUnknown;
    // The keyword's ordinal for a keyword, the operand's for an operator, else 0.
    uint8_t fTokenData = 0;
    // The text as written (a keyword in the source's letter case; a quoted text with its quotes).
    std::u16string fValue;
};

class TFEATokenizerSettings : public TTokenizerSettings {
public:
    TFEATokenizerSettings();
};

// The tokenizer's loop is compiled once, with the library.
extern template class TTokenizer<TFEAToken>;

class TFEATokenizer : public TTokenizer<TFEAToken> {
    QM_CLASS(TFEATokenizer, TTokenizer<TFEAToken>)

public:
    TFEATokenizer();

protected:
    TTokenClass GetTokenClass() const override;
    void HandleCommandChar(char16_t aChar, TFEAToken* aToken) override;
    void HandleWord(std::u16string_view aWord, TFEAToken* aToken) override;
    void HandleEndOfData(TFEAToken* aToken) override;
    void HandleKeyword(int32_t aIndex, std::u16string_view aWord, TFEAToken* aToken) override;
    void HandleOperatorWord(int32_t aIndex, std::u16string_view aWord, TFEAToken* aToken) override;
};

// A number written with a leading 0: every character must be 0 to 7 ("Invalid string for conversion
// to octal" otherwise); the empty text gives 0. Digits past 32 bits wrap, as 32-bit arithmetic does.
int32_t OctalToInt(std::u16string_view aText);

} // namespace qm
