/*
 * Gives the tokenizer template a minimal concrete language, so that its scanning can be observed
 * through plain records. The settings class lists the blanks, command characters, keywords and
 * operator word, and the tokenizer is constructed with that class. For each piece of text a
 * handler receives a token and writes a kind label and the text into it. The dump line then joins
 * position, kind and text into one comparable string. The handlers for commands, words and
 * keywords also copy fPrevIsSA into the token, while those for operators and the end of data leave
 * it false.
 */
#pragma once
// A small language on the generic tokenizer for the framework's tests: "(" is a command character
// (with "{" reading a braced text through ReadUntilChar), "lookup" and "feature" are keywords, "->" an
// operator word, and "!" a command character whose handler forgets to consume it.

#include "languages/framework/tokenizer.h"
#include "rtl/format.h"

#include <string>
#include <string_view>

namespace qm::testing {

struct TTestToken : public TAbstractToken {
    // HandleKeyword labels its tokens kw plus an index, so the prefix tells keywords from all
    // other kinds, which are described by their quoted text alone.
    std::u16string GetDescription() const override {
        return Kind.starts_with(u"kw") ? Format(u"keyword \"%s\"", {Text}) : u"\"" + Text + u"\"";
    }
    std::u16string GetValue() const override { return Text; }
    void SetValue(std::u16string_view aValue) override { Text.assign(aValue); }
    std::u16string GetDumpLine() const override { return Format(u"%d:%d %s %s|", {fLine, fCol, Kind, Text}); }
    std::u16string Kind;
    std::u16string Text;
    bool PrevIsSA = false;
};

class TTestSettings : public TTokenizerSettings {
public:
    TTestSettings() {
        fWhiteSpaceChars = {u'\t', u' '};
        fCommandChars = {u'(', u'{', u'!'};
        fKeywords1.Add(u"lookup");
        fKeywords1.Add(u"feature");
        fKeywords2.Add(u"->");
    }
};

class TTestTokenizer : public TTokenizer<TTestToken> {
public:
    TTestTokenizer() : TTokenizer<TTestToken>(TokenizerSettingsClassOf<TTestSettings>()) {}

    // Reads past the end on purpose.
    char16_t ReadPastEnd() {
        // One beyond the end position, not on it, so that CurrentChar is asked for an index
        // outside the data. The position stays there afterwards.
        fCurrentPos = static_cast<int32_t>(fTokenData.size()) + 1;
        return CurrentChar();
    }

protected:
    TTokenClass GetTokenClass() const override {
        return []() -> TTestToken* { return new TTestToken(); };
    }
    void HandleCommandChar(char16_t aChar, TTestToken* aToken) override {
        aToken->PrevIsSA = fPrevIsSA;
        if (aChar == u'!') {
            return;
        }
        Advance();
        if (aChar == u'{') {
            aToken->Kind = u"braced";
            aToken->Text = ReadUntilChar(u'}');
            // Steps over the closing brace. If the brace was never closed, the text ran to the end
            // of the data and there is nothing left to consume.
            if (HasData()) {
                Advance();
            }
            return;
        }
        aToken->Kind = u"cmd";
        aToken->Text = std::u16string(1, aChar);
    }
    void HandleWord(std::u16string_view aWord, TTestToken* aToken) override {
        aToken->PrevIsSA = fPrevIsSA;
        aToken->Kind = u"word";
        aToken->Text.assign(aWord);
    }
    void HandleKeyword(int32_t aIndex, std::u16string_view aWord, TTestToken* aToken) override {
        aToken->PrevIsSA = fPrevIsSA;
        aToken->Kind = Format(u"kw%d", {aIndex});
        aToken->Text.assign(aWord);
    }
    void HandleOperatorWord(int32_t aIndex, std::u16string_view aWord, TTestToken* aToken) override {
        aToken->Kind = Format(u"op%d", {aIndex});
        aToken->Text.assign(aWord);
    }
    void HandleEndOfData(TTestToken* aToken) override { aToken->Kind = u"eod"; }
};

} // namespace qm::testing
