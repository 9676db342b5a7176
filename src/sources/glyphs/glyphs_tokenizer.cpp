/*
 * Turns .glyphs text into typed tokens through handlers that the base tokenizer calls for command
 * characters, words and the end of data. A punctuation mark or comment is settled in one step,
 * while a double quote starts a loop that decodes backslash escapes straight into the token's
 * value. The handlers share the base's cursor, so one that takes a character must also move past
 * it.
 */
#include "sources/glyphs/glyphs_tokenizer.h"

#include "rtl/format.h"
#include "rtl/strings.h"

namespace qm {

// Matches the extern template declaration in the header: the base's member functions are
// instantiated here once for the files that include it.
template class TTokenizer<TGlyphsToken>;

std::u16string TGlyphsToken::GetDescription() const {
    std::u16string text(u"\"");
    text += fValue;
    text += u'"';
    return text;
}

void TGlyphsToken::SetValue(std::u16string_view aValue) {
    SetValue(aValue, TGlyphsTokenType::ttIdentifier);
}

void TGlyphsToken::SetValue(std::u16string_view aValue, TGlyphsTokenType aType) {
    fValue.assign(aValue);
    fTokenType = aType;
}

std::u16string TGlyphsToken::GetDumpLine() const {
    return Format(u"[%d:%d] [%s] [%s]\r\n", {fLine, fCol, GlyphsTokenDumpName(fTokenType), fValue});
}

TGlyphsTokenizerSettings::TGlyphsTokenizerSettings() {
    // A character in neither set can be part of a word: "-12.5" stays one identifier because
    // neither the minus nor the point is listed.
    fWhiteSpaceChars = {u'\t', u' '};
    fCommandChars = {u'"', u'#', u'\'', u'(', u')', u',', u':', u';',
                     u'<', u'=', u'>',  u'@', u'[', u']', u'{', u'}'};
}

TGlyphsTokenizer::TGlyphsTokenizer()
    : TTokenizer<TGlyphsToken>(TokenizerSettingsClassOf<TGlyphsTokenizerSettings>()) {}

TGlyphsTokenizer::TTokenClass TGlyphsTokenizer::GetTokenClass() const {
    return []() -> TGlyphsToken* { return new TGlyphsToken(); };
}

namespace {

// Covers the command characters of the settings except the double quote and "#", which
// HandleCommandChar takes first. A character added to the settings needs a case here too, or
// HandleCommandChar returns with it unconsumed and the token untouched.
TGlyphsTokenType PunctuationTokenType(char16_t aChar) {
    switch (aChar) {
    case u'{':
        return TGlyphsTokenType::ttCurlyBracketOpen;
    case u'}':
        return TGlyphsTokenType::ttCurlyBracketClose;
    case u'(':
        return TGlyphsTokenType::ttParenthesisOpen;
    case u')':
        return TGlyphsTokenType::ttParenthesisClose;
    case u'[':
        return TGlyphsTokenType::ttBracketOpen;
    case u']':
        return TGlyphsTokenType::ttBracketClose;
    case u'@':
        return TGlyphsTokenType::ttAt;
    case u':':
        return TGlyphsTokenType::ttColon;
    case u';':
        return TGlyphsTokenType::ttSemicolon;
    case u',':
        return TGlyphsTokenType::ttComma;
    case u'=':
        return TGlyphsTokenType::ttEqual;
    case u'>':
        return TGlyphsTokenType::ttGreaterThan;
    case u'<':
        return TGlyphsTokenType::ttLesserThan;
    case u'\'':
        return TGlyphsTokenType::ttContextual;
    default:
        return TGlyphsTokenType::ttUnknown;
    }
}

bool IsOctalDigit(char16_t aChar) {
    return aChar >= u'0' && aChar <= u'7';
}

} // namespace

void TGlyphsTokenizer::HandleCommandChar(char16_t aChar, TGlyphsToken* aToken) {
    if (aChar == u'"') {
        Advance();
        aToken->fTokenType = TGlyphsTokenType::ttQuotedText;
        // The value keeps its quotes. ReadQuotedGlyphsText consumes the closing quote without
        // appending it, so both are put on here.
        aToken->fValue.assign(1, u'"');
        ReadQuotedGlyphsText(aToken->fValue);
        aToken->fValue += u'"';
        return;
    }
    if (aChar == u'#') {
        aToken->SetValue(ReadRestOfLine(), TGlyphsTokenType::ttLineComment);
        return;
    }
    const TGlyphsTokenType type = PunctuationTokenType(aChar);
    if (type == TGlyphsTokenType::ttUnknown) {
        return;
    }
    Advance();
    aToken->SetValue(std::u16string_view(&aChar, 1), type);
}

void TGlyphsTokenizer::AppendEscapedUnit(std::u16string& aText, char16_t aUnit) {
    // With "a" as the text so far, the escape \012 gives CR LF. For \015\012 the CR is already the
    // last character when the LF arrives, so only the LF is added and the pair stays one line
    // break.
    if (aUnit == u'\n' && (aText.empty() || aText.back() != u'\r')) {
        aText += u'\r';
    }
    aText += aUnit;
}

void TGlyphsTokenizer::ReadQuotedGlyphsText(std::u16string& text) {
    while (HasData()) {
        // The cursor counts from 1, so the current character is at index fCurrentPos - 1.
        const char16_t ch = fTokenData[static_cast<size_t>(fCurrentPos) - 1];
        if (ch != u'"' && ch != u'\\') {
            text += ch;
            Advance();
            if (ch == u'\r' || ch == u'\n') {
                // A CR LF pair is one line break and stays both characters: texts written with
                // CR LF line breaks read back as they were written.
                if (ch == u'\r' && HasData() && fTokenData[static_cast<size_t>(fCurrentPos) - 1] == u'\n') {
                    text += u'\n';
                }
                NewLine(ch);
            }
            continue;
        }
        Advance();
        // The character is already consumed at this point: a closing quote is passed without being
        // appended, and a backslash that ends the data is dropped.
        if (ch == u'"' || !HasData()) {
            break;
        }
        const char16_t escaped = CurrentChar();
        if (escaped == u'\\' || escaped == u'"') {
            text += escaped;
            Advance();
        } else if (escaped == u'0') {
            Advance();
            // The cursor is on the first digit and NextChar looks at the second, so HasNextChar
            // has to be asked before either is read.
            if (!HasNextChar() || !IsOctalDigit(CurrentChar()) || !IsOctalDigit(NextChar())) {
                // A malformed octal escape ends the text; what follows is scanned as ordinary input.
                break;
            }
            // For \012 this is 1 * 8 + 2 = 10, a line feed. Two digits reach at most 7 * 8 + 7 =
            // 63, and a code of 0 adds nothing to the text.
            const int32_t code = (CurrentChar() - u'0') * 8 + (NextChar() - u'0');
            Advance();
            Advance();
            if (code > 0) {
                AppendEscapedUnit(text, static_cast<char16_t>(code));
            }
        } else if (escaped == u'U') {
            Advance();
            // Counts the characters from the cursor to the end, the current one included: with 10
            // characters and the cursor at 8, 10 - 8 + 1 = 3, too few for four hex digits.
            if (fTokenData.size() - static_cast<size_t>(fCurrentPos) + 1 < 4) {
                RaiseError(u"Tokenizer out of data at line %d, column %d", {fCurrentLine, fCurrentCol});
            }
            char16_t digits[4];
            // All four characters are consumed before any is judged, so an escape with a bad
            // digit, such as \U00G1, leaves nothing in the text.
            for (char16_t& digit : digits) {
                digit = CurrentChar();
                Advance();
            }
            int32_t code = 0;
            bool valid = true;
            for (char16_t digit : digits) {
                const int value = HexDigitValue(digit);
                if (value < 0) {
                    valid = false;
                    break;
                }
                code = code * 16 + value;
            }
            // \U0041 gives 4 * 16 + 1 = 65, the letter A. An escape yields one UTF-16 unit, so a
            // character above U+FFFF takes two in a row, as in \UD83D\UDE00, and the units end up
            // side by side as a surrogate pair.
            if (valid && code > 0) {
                AppendEscapedUnit(text, static_cast<char16_t>(code));
            }
        } else {
            // An unknown escape keeps its backslash; the character is read as ordinary text.
            text += u'\\';
        }
    }
}

void TGlyphsTokenizer::HandleWord(std::u16string_view aWord, TGlyphsToken* aToken) {
    aToken->SetValue(aWord);
}

void TGlyphsTokenizer::HandleEndOfData(TGlyphsToken* aToken) {
    aToken->SetValue(u"", TGlyphsTokenType::ttEndOfData);
}

// The settings constructor above registers no keywords or operator words; this handler and the
// next carry the matched index into the token's data by a plain cast to the enumeration.
void TGlyphsTokenizer::HandleKeyword(int32_t aIndex, std::u16string_view aWord, TGlyphsToken* aToken) {
    aToken->SetValue(aWord, TGlyphsTokenType::ttKeyword);
    aToken->fTokenData.Keyword = static_cast<TGlyphsKeyword>(aIndex);
}

void TGlyphsTokenizer::HandleOperatorWord(int32_t aIndex, std::u16string_view aWord, TGlyphsToken* aToken) {
    aToken->SetValue(aWord, TGlyphsTokenType::ttOperand);
    aToken->fTokenData.Operand = static_cast<TGlyphsOperand>(aIndex);
}

} // namespace qm
