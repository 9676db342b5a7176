/*
 * Supplies the VOLT part of the generic tokenizer: the settings hold the blanks, the quote and the
 * keyword texts, and each handler fills the token it is given with a value and a type. Keyword
 * recognition depends on the settings and HandleKeyword agreeing on the index of a text.
 */
#include "languages/volt/volt_tokenizer.h"

#include "rtl/format.h"

namespace qm {

template class TTokenizer<TVOLTToken>;

std::u16string TVOLTToken::GetDescription() const {
    if (fTokenType == TVoltTokenType::ttKeyword) {
        return Format(u"keyword \"%s\"", {VOLTKeywordText(fKeyword)});
    }
    std::u16string text(u"\"");
    text += fValue;
    text += u'"';
    return text;
}

void TVOLTToken::SetValue(std::u16string_view aValue) {
    fValue.assign(aValue);
    // fKeyword keeps its old value; IsKeyword tests the type first, so that leftover cannot match.
    fTokenType = TVoltTokenType::ttData;
}

std::u16string TVOLTToken::GetDumpLine() const {
    const std::u16string_view shown =
        fTokenType == TVoltTokenType::ttKeyword ? VOLTKeywordText(fKeyword) : std::u16string_view(fValue);
    return Format(u"[%d:%d] [%s] [%s]\r\n", {fLine, fCol, VoltTokenTypeName(fTokenType), shown});
}

TVOLTTokenizerSettings::TVOLTTokenizerSettings() {
    fWhiteSpaceChars = {u'\t', u' '};
    fCommandChars = {u'"'};
    // The position in the list must equal the ordinal, because HandleKeyword casts the index
    // straight back: DEF_SCRIPT is added third, gets index 2 and returns as kwDefScript.
    for (int32_t i = 0; i < kVOLTKeywordCount; ++i) {
        fKeywords1.Add(VOLTKeywordText(static_cast<TVOLTKeyword>(i)));
    }
}

TVOLTTokenizer::TVOLTTokenizer()
    : TTokenizer<TVOLTToken>(TokenizerSettingsClassOf<TVOLTTokenizerSettings>()) {}

TVOLTTokenizer::TTokenClass TVOLTTokenizer::GetTokenClass() const {
    return []() -> TVOLTToken* { return new TVOLTToken(); };
}

void TVOLTTokenizer::HandleCommandChar(char16_t aChar, TVOLTToken* aToken) {
    if (aChar != u'"') {
        return;
    }
    // Steps off the opening quote, at which the read below would otherwise stop at once.
    Advance();
    // Up to the next quote, line breaks counted (a CR LF keeps its CR); an unclosed quote takes the rest.
    aToken->fValue = ReadUntilChar(u'"');
    // After an unclosed quote there is no closing one to step over. Two adjacent quotes give an
    // empty value that is still a quoted text.
    if (HasData()) {
        Advance();
    }
    aToken->fTokenType = TVoltTokenType::ttQuotedText;
}

void TVOLTTokenizer::HandleWord(std::u16string_view aWord, TVOLTToken* aToken) {
    aToken->fValue.assign(aWord);
    aToken->fTokenType = TVoltTokenType::ttData;
}

void TVOLTTokenizer::HandleEndOfData(TVOLTToken* aToken) {
    aToken->fValue.clear();
    aToken->fTokenType = TVoltTokenType::ttEndOfData;
}

void TVOLTTokenizer::HandleKeyword(int32_t aIndex, std::u16string_view aWord, TVOLTToken* aToken) {
    aToken->fValue.assign(aWord);
    aToken->fTokenType = TVoltTokenType::ttKeyword;
    aToken->fKeyword = static_cast<TVOLTKeyword>(aIndex);
}

} // namespace qm
