#pragma once
// What a layout language tells the generic tokenizer: which characters are white space, which are
// tokens (or start tokens) by themselves, and which words are keywords.

#include "rtl/string_list.h"

#include <array>
#include <cstdint>
#include <initializer_list>
#include <memory>

namespace qm {

// A set over the character codes 0-255, tested with one bit; a code above 255 is never a member.
class TTokenizerCharSet {
public:
    constexpr TTokenizerCharSet() = default;
    constexpr TTokenizerCharSet(std::initializer_list<char16_t> chars) {
        for (char16_t c : chars) {
            Include(c);
        }
    }
    constexpr bool Contains(char16_t c) const { return c < 256 && ((fBits[c >> 6] >> (c & 63)) & 1u) != 0; }
    constexpr void Include(char16_t c) {
        if (c < 256) {
            fBits[c >> 6] |= uint64_t(1) << (c & 63);
        }
    }
    constexpr void Exclude(char16_t c) {
        if (c < 256) {
            fBits[c >> 6] &= ~(uint64_t(1) << (c & 63));
        }
    }
    constexpr bool IsEmpty() const { return (fBits[0] | fBits[1] | fBits[2] | fBits[3]) == 0; }

private:
    std::array<uint64_t, 4> fBits{};
};

class TTokenizerSettings {
public:
    // Both word lists start empty and compare without regard to letter case.
    TTokenizerSettings();
    TTokenizerSettings(const TTokenizerSettings&) = delete;
    TTokenizerSettings& operator=(const TTokenizerSettings&) = delete;
    virtual ~TTokenizerSettings();

    // A hit makes a keyword token; a word's index is the language's number for that keyword.
    TStringList fKeywords1;
    // Consulted only when fKeywords1 has no hit.
    TStringList fKeywords2;
    TTokenizerCharSet fWhiteSpaceChars;
    TTokenizerCharSet fCommandChars;
};

// A settings class reference: makes a fresh settings object of that class.
using TTokenizerSettingsClass = std::unique_ptr<TTokenizerSettings> (*)();

template <class S> TTokenizerSettingsClass TokenizerSettingsClassOf() {
    return []() -> std::unique_ptr<TTokenizerSettings> { return std::make_unique<S>(); };
}

} // namespace qm
