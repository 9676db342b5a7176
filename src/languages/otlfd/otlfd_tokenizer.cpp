/*
 * Turns otlfd characters into typed tokens and tests names against the same lexical rules. The
 * Handle overrides fill in the token they are given: its type, its text and, for keywords and
 * operators, an ordinal in fTokenData. That ordinal is what the walker compares and what
 * descriptions and dumps turn back into text, so the keyword list built by the settings has to
 * keep the order of TOTLFKeyword.
 */
#include "languages/otlfd/otlfd_tokenizer.h"

#include "rtl/format.h"

namespace qm {

template class TTokenizer<TOTLFDToken>;

namespace {

// Covers the characters that form a token alone. The double quote, "#", "/" and "-" are absent
// because HandleCommandChar deals with them before asking here.
TOTLFTokenType OTLFDPunctuationType(char16_t aChar) {
    switch (aChar) {
    case u'{':
        return TOTLFTokenType::ttCurlyBracketOpen;
    case u'}':
        return TOTLFTokenType::ttCurlyBracketClose;
    case u'(':
        return TOTLFTokenType::ttParenthesisOpen;
    case u')':
        return TOTLFTokenType::ttParenthesisClose;
    case u'[':
        return TOTLFTokenType::ttBracketOpen;
    case u']':
        return TOTLFTokenType::ttBracketClose;
    case u'@':
        return TOTLFTokenType::ttAt;
    case u';':
        return TOTLFTokenType::ttSemicolon;
    case u'>':
        return TOTLFTokenType::ttGreaterThan;
    case u'<':
        return TOTLFTokenType::ttLesserThan;
    default:
        return TOTLFTokenType::ttUnknown;
    }
}

// Digits count as a start, so 12 is a valid name by this test. Only ASCII letters pass; an
// accented letter does not.
bool IsOTLFDNameStart(char16_t c) {
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_';
}

} // namespace

std::u16string TOTLFDToken::GetDescription() const {
    // The text comes from the operator table because HandleCommandChar stores no value for "->";
    // using fValue would show empty quotes.
    if (fTokenType == TOTLFTokenType::ttOperand) {
        return Format(u"operator \"%s\"", {OTLFOperandText(static_cast<TOTLFOperand>(fTokenData))});
    }
    if (fTokenType == TOTLFTokenType::ttKeyword) {
        return Format(u"keyword \"%s\"", {OTLFKeywordText(static_cast<TOTLFKeyword>(fTokenData))});
    }
    std::u16string text(u"\"");
    text += fValue;
    text += u'"';
    return text;
}

void TOTLFDToken::SetValue(std::u16string_view aValue) {
    SetValue(aValue, TOTLFTokenType::ttIdentifier);
}

void TOTLFDToken::SetValue(std::u16string_view aValue, TOTLFTokenType aType) {
    // fTokenData is left alone. An old ordinal does no harm to IsKeyword and IsOperand, as both
    // look at the type first.
    fValue.assign(aValue);
    fTokenType = aType;
}

std::u16string TOTLFDToken::GetDumpLine() const {
    std::u16string_view shown(fValue);
    if (fTokenType == TOTLFTokenType::ttOperand) {
        shown = OTLFOperandText(static_cast<TOTLFOperand>(fTokenData));
    } else if (fTokenType == TOTLFTokenType::ttKeyword) {
        shown = OTLFKeywordText(static_cast<TOTLFKeyword>(fTokenData));
    }
    return Format(u"[%d:%d] [%s] [%s]\r\n", {fLine, fCol, OTLFTokenTypeName(fTokenType), shown});
}

void TOTLFDToken::SetLineComment(std::u16string_view aText) {
    SetValue(aText, TOTLFTokenType::ttLineComment);
}

void TOTLFDToken::SetOperand(uint8_t aIndex) {
    fTokenType = TOTLFTokenType::ttOperand;
    fTokenData = aIndex;
}

TOTLFDTokenizerSettings::TOTLFDTokenizerSettings() {
    fWhiteSpaceChars = {u'\t', u' '};
    // Each character listed here needs a branch in HandleCommandChar or a case in
    // OTLFDPunctuationType; one added only here ends in the error raised there.
    fCommandChars = {u'"', u'#', u'(', u')', u'-', u'/', u';', u'<', u'>', u'@', u'[', u']', u'{', u'}'};
    // The position in this list comes back as the index in HandleKeyword and is stored as the
    // ordinal: "feature" is added second, has index 1 and so equals kwFeature.
    for (int32_t i = 0; i < kOTLFKeywordCount; ++i) {
        fKeywords1.Add(OTLFKeywordText(static_cast<TOTLFKeyword>(i)));
    }
    // Added last, at index 35, so that it shifts no keyword's ordinal.
    fKeywords1.Add(OTLFOperandText(TOTLFOperand::opAssign));
}

TOTLFDTokenizer::TOTLFDTokenizer()
    : TTokenizer<TOTLFDToken>(TokenizerSettingsClassOf<TOTLFDTokenizerSettings>()) {}

TOTLFDTokenizer::TTokenClass TOTLFDTokenizer::GetTokenClass() const {
    return []() -> TOTLFDToken* { return new TOTLFDToken(); };
}

void TOTLFDTokenizer::HandleCommandChar(char16_t aChar, TOTLFDToken* aToken) {
    switch (aChar) {
    case u'"': {
        // The opening quote is stepped over before reading, and both quotes are put back
        // afterwards, so the value of a quoted abc is five characters long.
        Advance();
        std::u16string value(u"\"");
        value += ReadQuotedText();
        value += u'"';
        aToken->SetValue(value, TOTLFTokenType::ttQuotedText);
        return;
    }
    case u'#':
        // There is no Advance before this, so the "#" stays part of the comment text.
        aToken->SetLineComment(ReadRestOfLine());
        return;
    case u'/':
        // One character of look-ahead decides between a comment and a slash, and HasData guards a
        // source that ends in "/". The first slash is already consumed by then, so it is put back
        // in front of the rest, which starts with the second.
        Advance();
        if (HasData() && CurrentChar() == u'/') {
            std::u16string text(u"/");
            text += ReadRestOfLine();
            aToken->SetLineComment(text);
        } else {
            aToken->SetValue(u"/", TOTLFTokenType::ttSlash);
        }
        return;
    case u'-':
        // For "->" both characters are consumed and one token results. For "-5" only the dash is
        // taken, and the 5 is left for the next token.
        Advance();
        if (HasData() && CurrentChar() == u'>') {
            Advance();
            aToken->SetOperand(static_cast<uint8_t>(TOTLFOperand::opAssign));
        } else {
            aToken->SetValue(u"-", TOTLFTokenType::ttDash);
        }
        return;
    default:
        break;
    }
    const TOTLFTokenType type = OTLFDPunctuationType(aChar);
    if (type == TOTLFTokenType::ttUnknown) {
        // Reached only when the settings' command characters and the cases here have fallen out of
        // step.
        RaiseError(u"Unimplemented tokenizer input!");
    }
    Advance();
    // The view covers the local parameter, which is enough because SetValue copies the text.
    aToken->SetValue(std::u16string_view(&aChar, 1), type);
}

void TOTLFDTokenizer::HandleWord(std::u16string_view aWord, TOTLFDToken* aToken) {
    aToken->SetValue(aWord, TOTLFTokenType::ttIdentifier);
}

void TOTLFDTokenizer::HandleEndOfData(TOTLFDToken* aToken) {
    aToken->SetValue(u"", TOTLFTokenType::ttEndOfData);
}

void TOTLFDTokenizer::HandleKeyword(int32_t aIndex, std::u16string_view aWord, TOTLFDToken* aToken) {
    // The value keeps the source's spelling while the ordinal identifies the keyword, so IsKeyword
    // does not depend on letter case. The 35 ordinals fit easily into the byte.
    aToken->SetValue(aWord, TOTLFTokenType::ttKeyword);
    aToken->fTokenData = static_cast<uint8_t>(aIndex);
}

void TOTLFDTokenizer::HandleOperatorWord(int32_t aIndex, std::u16string_view aWord, TOTLFDToken* aToken) {
    aToken->fValue.assign(aWord);
    aToken->SetOperand(static_cast<uint8_t>(aIndex));
}

// The index is built on the first call and kept for the rest of the run; C++ guarantees a single
// initialisation even when several threads arrive together.
bool IsOTLFDKeyword(std::u16string_view aText) {
    // The tokenizer's own look-up over the keywords alone.
    static const TTokenizerKeywordIndex keywords = [] {
        TStringList words;
        for (int32_t i = 0; i < kOTLFKeywordCount; ++i) {
            words.Add(OTLFKeywordText(static_cast<TOTLFKeyword>(i)));
        }
        TTokenizerKeywordIndex index;
        index.Build(words);
        return index;
    }();
    return keywords.IndexOf(aText) >= 0;
}

bool IsValidOTLFDName(std::u16string_view aText) {
    return IsValidOTLFDNameEx(aText, false);
}

// Looks at characters only: "feature" passes although the tokenizer reads it as a keyword, which
// IsOTLFDKeyword tells apart. "f_i.alt+1" passes, while ".notdef" fails because a dot may not come
// first.
bool IsValidOTLFDNameEx(std::u16string_view aText, bool aAllowSpace) {
    if (aText.empty() || !IsOTLFDNameStart(aText[0])) {
        return false;
    }
    for (size_t i = 1; i < aText.size(); ++i) {
        const char16_t c = aText[i];
        // The space is accepted only from the second character on, so with aAllowSpace "A B"
        // passes and " A" does not.
        if (!IsOTLFDNameStart(c) && c != u'+' && c != u'.' && c != u'\\' && !(aAllowSpace && c == u' ')) {
            return false;
        }
    }
    return true;
}

} // namespace qm
