#pragma once
// The lexical layer of VOLT project source: its token, its tokenizer settings and the tokenizer.
//
// TAB and space are white space and the double quote the only character with a meaning of its own: a
// quoted text runs to the next double quote (line breaks included; an unclosed quote takes the rest of
// the text). Every other run of characters up to a blank, a double quote or a line break is a word: a
// keyword when it is one of the keyword texts in any letter case, else a data token. There are no
// comments and no escapes.

#include "languages/framework/tokenizer.h"
#include "languages/volt/volt_tokens.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace qm {

class TVOLTToken : public TAbstractToken {
    QM_CLASS(TVOLTToken, TAbstractToken)

public:
    // For a keyword: keyword "TEXT" (from the keyword table); otherwise the value in double quotes.
    std::u16string GetDescription() const override;
    std::u16string GetValue() const override { return fValue; }
    // Sets the value and makes the token a data token.
    void SetValue(std::u16string_view aValue) override;
    // "[line:col] [type name] [keyword text or value]" and CR LF.
    std::u16string GetDumpLine() const override;

    bool IsKeyword(TVOLTKeyword aKeyword) const {
        return fTokenType == TVoltTokenType::ttKeyword && fKeyword == aKeyword;
    }

    TVoltTokenType fTokenType = TVoltTokenType::ttData;
    // Meaningful for keyword tokens only.
    TVOLTKeyword fKeyword = TVOLTKeyword::kwDefGlyph;
    // The text as written: a keyword in the source's letter case, a quoted text without its quotes.
    std::u16string fValue;
};

class TVOLTTokenizerSettings : public TTokenizerSettings {
public:
    // The keyword list holds the keyword texts in ordinal order.
    TVOLTTokenizerSettings();
};

extern template class TTokenizer<TVOLTToken>;

class TVOLTTokenizer : public TTokenizer<TVOLTToken> {
    QM_CLASS(TVOLTTokenizer, TTokenizer<TVOLTToken>)

public:
    TVOLTTokenizer();

protected:
    TTokenClass GetTokenClass() const override;
    void HandleCommandChar(char16_t aChar, TVOLTToken* aToken) override;
    void HandleWord(std::u16string_view aWord, TVOLTToken* aToken) override;
    void HandleEndOfData(TVOLTToken* aToken) override;
    void HandleKeyword(int32_t aIndex, std::u16string_view aWord, TVOLTToken* aToken) override;
};

} // namespace qm
