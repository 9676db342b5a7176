#pragma once
// The generic tokenizer of the layout languages, its base token and the token list.
//
// The framework owns the character loop, line and column counting, white-space skipping, word reading
// and keyword look-up; a language supplies its settings (tokenizer_settings.h), its token class and the
// handlers that turn a command character or a word into one of its tokens. Every list a Tokenize call
// fills ends with exactly one end-of-data token.
//
// Lines and columns count from 1; columns are UTF-16 code units (a TAB is one column). CR, LF and the
// pair CR LF are each one line break. Every token also carries the index of its source in the
// compile's file list (0 is the main source), so that a message about an included file names it.

#include "languages/framework/linked_lists.h"
#include "languages/framework/tokenizer_settings.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

QM_DECLARE_EXCEPTION(ETokenizerException, Exception)

class TAbstractToken : public TLinkedListItem {
    QM_CLASS(TAbstractToken, TLinkedListItem)

public:
    // The token as named in messages (a keyword as keyword "x", other tokens as their value in quotes).
    virtual std::u16string GetDescription() const;
    std::u16string Description() const { return GetDescription(); }
    virtual std::u16string GetValue() const;
    std::u16string Value() const { return GetValue(); }
    virtual void SetValue(std::u16string_view aValue);
    // One line of a token list's dump, with its own line break; empty in the base.
    virtual std::u16string GetDumpLine() const;

    int32_t fCol = 0;
    int32_t fLine = 0;
    // The source the token came from: an index into the compile's file list, 0 for the main source.
    uint16_t fFileIndex = 0;
};

template <class T> class TTokenList : public TLinkedList<T> {
public:
    // The dump lines of all tokens in list order, joined without separators.
    std::u16string DumpToString() const {
        std::u16string text;
        for (const T* token = this->First(); token != nullptr; token = TLinkedList<T>::NextOf(token)) {
            text += token->GetDumpLine();
        }
        return text;
    }
};

// The words of one settings list by length, for a look-up that ignores ASCII letter case; the first
// of equal words wins, as a scan of the list would find it.
class TTokenizerKeywordIndex {
public:
    void Build(const TStringList& aWords);
    // The word's index in the list, or -1.
    int32_t IndexOf(std::u16string_view aWord) const;

private:
    struct TEntry {
        std::u16string Lower;
        int32_t Index;
    };
    std::vector<std::vector<TEntry>> fByLength;
};

template <class T> class TTokenizer : public TObjectEx {
    QM_CLASS(TTokenizer, TObjectEx, .Exception = &ExceptionClassOf<ETokenizerException>)

public:
    using TTokenClass = T* (*)();

    explicit TTokenizer(TTokenizerSettingsClass aSettingsClass) : fSettings(aSettingsClass()) {
        fBuilder.reserve(1024);
    }

    void Reset() {
        fTokens = nullptr;
        fTokenData.clear();
        fCurrentCol = 1;
        fCurrentLine = 1;
        fCurrentPos = 1;
        fPrevIsSA = false;
        fBreakEndedRead = false;
    }

    // Appends the tokens of aString, then one end-of-data token, to aTokens (which keeps them). The
    // tokens carry aFileIndex as their source.
    void Tokenize(std::u16string_view aString, TTokenList<T>* aTokens, uint16_t aFileIndex = 0) {
        Reset();
        fTokenData.assign(aString);
        fTokens = aTokens;
        fFileIndex = aFileIndex;
        fKeywordIndex1.Build(fSettings->fKeywords1);
        fKeywordIndex2.Build(fSettings->fKeywords2);
        while (HasData()) {
            T* token = NextToken();
            if (token == nullptr) {
                break;
            }
            aTokens->Add(token);
        }
        std::unique_ptr<T> endOfData(CreateToken());
        HandleEndOfData(endOfData.get());
        aTokens->Add(endOfData.release());
    }

    const TTokenizerSettings& Settings() const { return *fSettings; }

protected:
    virtual TTokenClass GetTokenClass() const { AbstractError(); }

    // One token, or none when only white space was left.
    virtual T* NextToken() {
        SkipWhiteSpace();
        if (!HasData()) {
            return nullptr;
        }
        std::unique_ptr<T> token(CreateToken());
        const char16_t ch = CurrentChar();
        if (fSettings->fCommandChars.Contains(ch)) {
            const int32_t before = fCurrentPos;
            HandleCommandChar(ch, token.get());
            // A handler that consumed nothing would make the same token forever.
            if (fCurrentPos == before) {
                RaiseError(u"Unimplemented tokenizer input!");
            }
        } else {
            const std::u16string_view word = ReadWord();
            const int32_t i = fKeywordIndex1.IndexOf(word);
            if (i >= 0) {
                HandleKeyword(i, word, token.get());
            } else {
                const int32_t j = fKeywordIndex2.IndexOf(word);
                if (j >= 0) {
                    HandleOperatorWord(j, word, token.get());
                } else {
                    HandleWord(word, token.get());
                }
            }
        }
        return token.release();
    }

    // The text up to, not including, the first stop character, which stays unread; aStop is that
    // character, or 0 when the text ran out. Line breaks inside stay in the text (a CR LF pair gives
    // its CR only) and are counted.
    virtual std::u16string ReadUntilAny(std::u16string_view aStopChars, char16_t& aStop) {
        fBuilder.clear();
        aStop = 0;
        while (HasData()) {
            const char16_t ch = CurrentChar();
            if (aStopChars.find(ch) != std::u16string_view::npos) {
                aStop = ch;
                break;
            }
            fBuilder += ch;
            Advance();
            if (ch == u'\r' || ch == u'\n') {
                NewLine(ch);
            }
        }
        return fBuilder;
    }
    virtual std::u16string ReadUntilChar(char16_t aStopChar) {
        char16_t stop = 0;
        return ReadUntilAny(std::u16string_view(&aStopChar, 1), stop);
    }
    // After an opening double quote: the text up to the closing one, which is consumed; a doubled quote
    // inside reads as one. An unclosed text runs to the end of the data.
    std::u16string ReadQuotedText() {
        std::u16string text;
        while (true) {
            text += ReadUntilChar(u'"');
            if (!HasData()) {
                break;
            }
            Advance();
            if (HasData() && CurrentChar() == u'"') {
                Advance();
                text += u'"';
                continue;
            }
            break;
        }
        return text;
    }

    // Must consume at least the character.
    virtual void HandleCommandChar(char16_t /*aChar*/, T* /*aToken*/) {}
    virtual void HandleWord(std::u16string_view /*aWord*/, T* /*aToken*/) {}
    virtual void HandleEndOfData(T* /*aToken*/) {}
    virtual void HandleKeyword(int32_t /*aIndex*/, std::u16string_view /*aWord*/, T* /*aToken*/) {}
    virtual void HandleOperatorWord(int32_t /*aIndex*/, std::u16string_view /*aWord*/, T* /*aToken*/) {}

    bool HasData() const { return static_cast<size_t>(fCurrentPos) <= fTokenData.size(); }
    // The character at fCurrentPos; past the end raises "Tokenizer out of data".
    char16_t CurrentChar() const {
        if (!HasData()) {
            RaiseError(u"Tokenizer out of data");
        }
        return fTokenData[static_cast<size_t>(fCurrentPos) - 1];
    }
    // Whether a character follows the current one, and which.
    bool HasNextChar() const { return static_cast<size_t>(fCurrentPos) < fTokenData.size(); }
    char16_t NextChar() const {
        if (!HasNextChar()) {
            RaiseError(u"Tokenizer out of data");
        }
        return fTokenData[static_cast<size_t>(fCurrentPos)];
    }
    void Advance() {
        ++fCurrentPos;
        ++fCurrentCol;
    }
    // After the line-break character just consumed: a CR followed by LF takes the LF too.
    void NewLine(char16_t aChar) {
        ++fCurrentLine;
        fCurrentCol = 1;
        if (aChar == u'\r' && HasData() && fTokenData[static_cast<size_t>(fCurrentPos) - 1] == u'\n') {
            ++fCurrentPos;
        }
    }
    T* CreateToken() const {
        T* token = GetTokenClass()();
        token->fLine = fCurrentLine;
        token->fCol = fCurrentCol;
        token->fFileIndex = fFileIndex;
        return token;
    }

    // Skips white space and line breaks; fPrevIsSA tells whether anything was skipped before the next
    // token, a line break that ended the word or comment before it included.
    void SkipWhiteSpace() {
        fPrevIsSA = fBreakEndedRead;
        fBreakEndedRead = false;
        const size_t length = fTokenData.size();
        while (static_cast<size_t>(fCurrentPos) <= length) {
            const char16_t ch = fTokenData[static_cast<size_t>(fCurrentPos) - 1];
            if (fSettings->fWhiteSpaceChars.Contains(ch)) {
                Advance();
            } else if (ch == u'\r' || ch == u'\n') {
                ++fCurrentPos;
                NewLine(ch);
            } else {
                break;
            }
            fPrevIsSA = true;
        }
    }

    // The word up to the next white space, command character or line break; a line break ends the
    // word and is consumed. The view points into the source text.
    std::u16string_view ReadWord() {
        const size_t length = fTokenData.size();
        const size_t start = static_cast<size_t>(fCurrentPos) - 1;
        size_t pos = start;
        while (pos < length) {
            const char16_t ch = fTokenData[pos];
            if (ch < 256 &&
                (fSettings->fWhiteSpaceChars.Contains(ch) || fSettings->fCommandChars.Contains(ch))) {
                break;
            }
            if (ch == u'\r' || ch == u'\n') {
                const std::u16string_view word(fTokenData.data() + start, pos - start);
                fCurrentCol += static_cast<int32_t>(pos - start);
                fCurrentPos = static_cast<int32_t>(pos) + 2;
                NewLine(ch);
                fBreakEndedRead = true;
                return word;
            }
            ++pos;
        }
        fCurrentCol += static_cast<int32_t>(pos - start);
        fCurrentPos = static_cast<int32_t>(pos) + 1;
        return std::u16string_view(fTokenData.data() + start, pos - start);
    }

    // The rest of the line, its line break consumed and left out. The view points into the source.
    std::u16string_view ReadRestOfLine() {
        const size_t length = fTokenData.size();
        const size_t start = static_cast<size_t>(fCurrentPos) - 1;
        size_t pos = start;
        while (pos < length) {
            const char16_t ch = fTokenData[pos];
            if (ch == u'\r' || ch == u'\n') {
                const std::u16string_view text(fTokenData.data() + start, pos - start);
                fCurrentPos = static_cast<int32_t>(pos) + 2;
                NewLine(ch);
                fBreakEndedRead = true;
                return text;
            }
            ++pos;
        }
        fCurrentCol += static_cast<int32_t>(pos - start);
        fCurrentPos = static_cast<int32_t>(pos) + 1;
        return std::u16string_view(fTokenData.data() + start, pos - start);
    }

    std::u16string fTokenData;
    TTokenList<T>* fTokens = nullptr;
    int32_t fCurrentCol = 1;
    int32_t fCurrentLine = 1;
    int32_t fCurrentPos = 1;
    std::unique_ptr<TTokenizerSettings> fSettings;
    bool fPrevIsSA = false;
    std::u16string fBuilder;

private:
    uint16_t fFileIndex = 0;
    // The last word or comment ended at a line break it consumed: the next token follows a break.
    bool fBreakEndedRead = false;
    TTokenizerKeywordIndex fKeywordIndex1;
    TTokenizerKeywordIndex fKeywordIndex2;
};

} // namespace qm
