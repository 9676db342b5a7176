/*
 * Holds the base token's defaults, where description and value must be overridden before use, and
 * the keyword index. Build files lower-cased words by length, and IndexOf then compares only words
 * of equal length.
 */
#include "languages/framework/tokenizer.h"

namespace qm {

namespace {

char16_t AsciiLower(char16_t c) {
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c;
}

} // namespace

std::u16string TAbstractToken::GetDescription() const {
    AbstractError();
}

std::u16string TAbstractToken::GetValue() const {
    AbstractError();
}

void TAbstractToken::SetValue(std::u16string_view) {
    AbstractError();
}

std::u16string TAbstractToken::GetDumpLine() const {
    return {};
}

void TTokenizerKeywordIndex::Build(const TStringList& aWords) {
    fByLength.clear();
    for (int32_t i = 0; i < aWords.Count(); ++i) {
        const std::u16string& word = aWords[i];
        // The slot number is the word length, so a longest word of 5 needs 6 slots.
        if (fByLength.size() <= word.size()) {
            fByLength.resize(word.size() + 1);
        }
        std::u16string lower(word);
        for (char16_t& c : lower) {
            c = AsciiLower(c);
        }
        fByLength[word.size()].push_back({std::move(lower), i});
    }
}

int32_t TTokenizerKeywordIndex::IndexOf(std::u16string_view aWord) const {
    // Also covers an index without words, where even an empty aWord stops here.
    if (aWord.size() >= fByLength.size()) {
        return -1;
    }
    for (const TEntry& entry : fByLength[aWord.size()]) {
        size_t k = 0;
        // Entry and word have equal length, so k stays within both.
        while (k < aWord.size() && AsciiLower(aWord[k]) == entry.Lower[k]) {
            ++k;
        }
        if (k == aWord.size()) {
            return entry.Index;
        }
    }
    return -1;
}

} // namespace qm
