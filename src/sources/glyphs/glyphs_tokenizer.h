#pragma once
// The lexical layer of .glyphs files (old-style property lists): the token, the tokenizer settings and
// the tokenizer.
//
// TAB and space are white space; the punctuation { } ( ) [ ] @ : ; , = < > and the single quote are
// tokens of one character; "#" comments out the rest of its line (the comment stays a token, which the
// parser refuses); a double quote starts a quoted text with backslash escapes. Every other run of
// characters is an identifier: numbers, names and unquoted strings alike.

#include "languages/framework/tokenizer.h"
#include "sources/glyphs/glyphs_tokens.h"

#include <string>
#include <string_view>

namespace qm {

class TGlyphsToken : public TAbstractToken {
    QM_CLASS(TGlyphsToken, TAbstractToken)

public:
    // The value in double quotes (a quoted text, whose value holds its quotes, shows them doubled).
    std::u16string GetDescription() const override;
    std::u16string GetValue() const override { return fValue; }
    // Sets the value and makes the token an identifier.
    void SetValue(std::u16string_view aValue) override;
    void SetValue(std::u16string_view aValue, TGlyphsTokenType aType);
    // "[line:col] [dump name] [value]" and CR LF.
    std::u16string GetDumpLine() const override;

    TGlyphsTokenType TokenType() const { return fTokenType; }
    TGlyphsKeyword Keyword() const { return fTokenData.Keyword; }
    TGlyphsOperand Operand() const { return fTokenData.Operand; }

    TGlyphsTokenType fTokenType = TGlyphsTokenType::ttUnknown;
    TGlyphsTokenData fTokenData;
    // The text: a punctuation character, a word, a comment with its "#", or a quoted text with its
    // escapes decoded and one double quote added at each end.
    std::u16string fValue;
};

class TGlyphsTokenizerSettings : public TTokenizerSettings {
public:
    TGlyphsTokenizerSettings();
};

extern template class TTokenizer<TGlyphsToken>;

class TGlyphsTokenizer : public TTokenizer<TGlyphsToken> {
    QM_CLASS(TGlyphsTokenizer, TTokenizer<TGlyphsToken>)

public:
    TGlyphsTokenizer();

protected:
    TTokenClass GetTokenClass() const override;
    void HandleCommandChar(char16_t aChar, TGlyphsToken* aToken) override;
    void HandleWord(std::u16string_view aWord, TGlyphsToken* aToken) override;
    void HandleEndOfData(TGlyphsToken* aToken) override;
    void HandleKeyword(int32_t aIndex, std::u16string_view aWord, TGlyphsToken* aToken) override;
    void HandleOperatorWord(int32_t aIndex, std::u16string_view aWord, TGlyphsToken* aToken) override;

private:
    // After the opening double quote: appends the decoded text up to the closing one, which is consumed.
    void ReadQuotedGlyphsText(std::u16string& text);
    // The character of an escape: code 10 becomes CR LF, or LF alone right after a CR.
    static void AppendEscapedUnit(std::u16string& aText, char16_t aUnit);
};

} // namespace qm
