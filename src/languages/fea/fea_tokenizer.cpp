/*
 * Turns feature-file text into typed tokens. The settings tell the base tokenizer which characters
 * separate words, which ones are tokens or start them, and which words are keywords; the Handle
 * methods then fill in the token they are given. Keywords are registered in enum order, so a
 * keyword's index serves as its TFEAKeyword ordinal in fTokenData.
 */
#include "languages/fea/fea_tokenizer.h"

#include "rtl/format.h"

namespace qm {

template class TTokenizer<TFEAToken>;

namespace {

// Covers the command characters that stand alone as one token. The quotes, "#" and "-" are absent
// because HandleCommandChar deals with them before it calls this.
TFEATokenType SingleCharTokenType(char16_t aChar) {
    switch (aChar) {
    case u'{':
        return TFEATokenType::ttCurlyBracketOpen;
    case u'}':
        return TFEATokenType::ttCurlyBracketClose;
    case u'(':
        return TFEATokenType::ttParenthesisOpen;
    case u')':
        return TFEATokenType::ttParenthesisClose;
    case u'[':
        return TFEATokenType::ttBracketOpen;
    case u']':
        return TFEATokenType::ttBracketClose;
    case u'@':
        return TFEATokenType::ttAt;
    case u':':
        return TFEATokenType::ttColon;
    case u';':
        return TFEATokenType::ttSemicolon;
    case u',':
        return TFEATokenType::ttComma;
    case u'=':
        return TFEATokenType::ttEqual;
    case u'>':
        return TFEATokenType::ttGreaterThan;
    case u'<':
        return TFEATokenType::ttLesserThan;
    default:
        return TFEATokenType::ttUnknown;
    }
}

// Line ends count here although they are not among the tokenizer's white space characters, so a
// dash at the end of a line has space after it.
bool IsSpaceAfterDash(char16_t aChar) {
    return aChar == u'\t' || aChar == u' ' || aChar == u'\r' || aChar == u'\n';
}

} // namespace

std::u16string TFEAToken::GetDescription() const {
    if (fTokenType == TFEATokenType::ttKeyword) {
        return Format(u"keyword \"%s\"", {FEAKeywordText(static_cast<TFEAKeyword>(fTokenData))});
    }
    std::u16string text(u"\"");
    text += fValue;
    text += u'"';
    return text;
}

void TFEAToken::SetValue(std::u16string_view aValue) {
    SetValue(aValue, TFEATokenType::ttIdentifier);
}

// Leaves fTokenData as it was, so a caller that makes a keyword has to store the ordinal itself.
void TFEAToken::SetValue(std::u16string_view aValue, TFEATokenType aType) {
    fValue.assign(aValue);
    fTokenType = aType;
}

std::u16string TFEAToken::GetDumpLine() const {
    // The explicit view gives both branches the same type, so fValue is not copied; the view is
    // used up before the method returns.
    const std::u16string_view shown = fTokenType == TFEATokenType::ttKeyword
                                          ? FEAKeywordText(static_cast<TFEAKeyword>(fTokenData))
                                          : std::u16string_view(fValue);
    return Format(u"[%d:%d] [%s] [%s]\r\n", {fLine, fCol, FEATokenTypeName(fTokenType), shown});
}

void TFEAToken::SetLineComment(std::u16string_view aText) {
    SetValue(aText, TFEATokenType::ttLineComment);
}

// Sets type and index but not the text, which HandleOperatorWord assigns separately.
void TFEAToken::SetOperand(uint8_t aIndex) {
    fTokenType = TFEATokenType::ttOperand;
    fTokenData = aIndex;
}

TFEATokenizerSettings::TFEATokenizerSettings() {
    fWhiteSpaceChars = {u'\t', u' '};
    fCommandChars = {u'"', u'#', u'\'', u'(', u')', u',', u'-', u':', u';',
                     u'<', u'=', u'>',  u'@', u'[', u']', u'{', u'}'};
    // The order must stay that of TFEAKeyword: HandleKeyword stores the index it gets as the
    // ordinal, and IsKeyword compares it with the enum value. Registering "by" anywhere but at
    // index 5 would make it match another keyword.
    for (int32_t i = 0; i < kFEAKeywordCount; ++i) {
        fKeywords1.Add(FEAKeywordText(static_cast<TFEAKeyword>(i)));
    }
}

TFEATokenizer::TFEATokenizer() : TTokenizer<TFEAToken>(TokenizerSettingsClassOf<TFEATokenizerSettings>()) {}

TFEATokenizer::TTokenClass TFEATokenizer::GetTokenClass() const {
    return []() -> TFEAToken* { return new TFEAToken(); };
}

// The character is still current on entry. Each branch has to consume it, by Advance or by one of
// the Read calls, or the tokenizer would meet it again.
void TFEATokenizer::HandleCommandChar(char16_t aChar, TFEAToken* aToken) {
    switch (aChar) {
    case u'"': {
        Advance();
        // ReadQuotedText is called past the opening quote, and both quotes are put back around its
        // result, so the value has the form of the source text.
        std::u16string value(u"\"");
        value += ReadQuotedText();
        value += u'"';
        aToken->SetValue(value, TFEATokenType::ttQuotedText);
        return;
    }
    case u'#': {
        // No Advance comes first, because the text must keep its "#" for the comparisons below.
        // They are case-sensitive, and the value is the whole rest of the line: "#ifdef X" gives
        // ttIfDef with "#ifdef X", while "# note" stays a line comment.
        const std::u16string_view text = ReadRestOfLine();
        TFEATokenType type = TFEATokenType::ttLineComment;
        if (text.starts_with(u"#ifdef")) {
            type = TFEATokenType::ttIfDef;
        } else if (text.starts_with(u"#ifndef")) {
            type = TFEATokenType::ttIfNotDef;
        } else if (text.starts_with(u"#endif")) {
            type = TFEATokenType::ttEndIf;
        }
        aToken->SetValue(text, type);
        return;
    }
    case u'-': {
        // Read before Advance, while it still describes what precedes the dash.
        const bool spaceBefore = fPrevIsSA;
        Advance();
        // HasData guards CurrentChar for a dash that ends the source, which counts as having no
        // space after it. So "a -b" gives ttDashSALeft, "a- b" ttDashSARight, "a - b" ttDashSABoth
        // and "a-b" plain ttDash.
        const bool spaceAfter = HasData() && IsSpaceAfterDash(CurrentChar());
        TFEATokenType type = TFEATokenType::ttDash;
        if (spaceBefore && spaceAfter) {
            type = TFEATokenType::ttDashSABoth;
        } else if (spaceBefore) {
            type = TFEATokenType::ttDashSALeft;
        } else if (spaceAfter) {
            type = TFEATokenType::ttDashSARight;
        }
        aToken->SetValue(u"-", type);
        return;
    }
    case u'\'':
        Advance();
        aToken->SetValue(u"'", TFEATokenType::ttContextual);
        return;
    default:
        break;
    }
    const TFEATokenType type = SingleCharTokenType(aChar);
    // Reached when a character is added to fCommandChars without a case here or in
    // SingleCharTokenType; the present set is fully covered.
    if (type == TFEATokenType::ttUnknown) {
        RaiseError(u"Unimplemented tokenizer input!");
    }
    Advance();
    // The view points at the parameter, which is enough because SetValue copies the text into
    // fValue.
    aToken->SetValue(std::u16string_view(&aChar, 1), type);
}

void TFEATokenizer::HandleWord(std::u16string_view aWord, TFEAToken* aToken) {
    aToken->SetValue(aWord, TFEATokenType::ttIdentifier);
}

void TFEATokenizer::HandleEndOfData(TFEAToken* aToken) {
    aToken->SetValue(u"", TFEATokenType::ttEndOfData);
}

// Keeps the word as the source spells it; later tests go by the ordinal, so its letter case plays
// no part in them.
void TFEATokenizer::HandleKeyword(int32_t aIndex, std::u16string_view aWord, TFEAToken* aToken) {
    aToken->SetValue(aWord, TFEATokenType::ttKeyword);
    aToken->fTokenData = static_cast<uint8_t>(aIndex);
}

void TFEATokenizer::HandleOperatorWord(int32_t aIndex, std::u16string_view aWord, TFEAToken* aToken) {
    aToken->fValue.assign(aWord);
    aToken->SetOperand(static_cast<uint8_t>(aIndex));
}

// Works from the left, multiplying by 8 at each digit: "017" goes 0, 1, 15. Unsigned arithmetic
// makes overflow wrap instead of being undefined.
int32_t OctalToInt(std::u16string_view aText) {
    uint32_t result = 0;
    for (char16_t c : aText) {
        if (c < u'0' || c > u'7') {
            throw Exception(u"Invalid string for conversion to octal");
        }
        result = result * 8 + static_cast<uint32_t>(c - u'0');
    }
    return static_cast<int32_t>(result);
}

} // namespace qm
