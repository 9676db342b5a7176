// One fuzz input through the feature-file tokenizer: the bytes as UTF-8 text (malformed sequences read
// as U+FFFD, as a feature file is read).
//
// Tokenizing never raises. The list ends with its one end-of-data token; positions start at 1:1 and
// never go back; every token but a quoted text and the end of data is the source text at its line and
// column (CR, LF and CR LF each one line break); a word holds no white space, command character or
// line break; tokenizing the text again gives the same dump.
// A finding is any exception, a crash or hang, or a broken rule above.
#pragma once

#include "fuzz_reader_support.h"

#include "languages/fea/fea_tokenizer.h"
#include "rtl/strings.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qm::fuzz {

namespace fea_tokenizer {

using TTokens = TTokenList<TFEAToken>;

inline bool IsWordBreak(char16_t c) {
    return std::u16string_view(u"\t \r\n\"#'(),-:;<=>@[]{}").find(c) != std::u16string_view::npos;
}

inline std::string Judge(std::u16string_view aText) {
    TTokens tokens;
    TFEATokenizer().Tokenize(aText, &tokens);
    const std::vector<size_t> starts = LineStarts(aText);
    int32_t line = 1;
    int32_t col = 1;
    for (const TFEAToken* t = tokens.First(); t != nullptr; t = TTokens::NextOf(t)) {
        if (t->fLine < line || (t->fLine == line && t->fCol < col) || t->fCol < 1) {
            return "a token at " + std::to_string(t->fLine) + ":" + std::to_string(t->fCol) + " goes back";
        }
        line = t->fLine;
        col = t->fCol;
        const bool last = t == tokens.Last();
        if ((t->fTokenType == TFEATokenType::ttEndOfData) != last) {
            return "the end-of-data token is not the last and only one";
        }
        if (last || t->fTokenType == TFEATokenType::ttQuotedText) {
            continue;
        }
        if (static_cast<size_t>(t->fLine) > starts.size()) {
            return "a token beyond the last line";
        }
        const size_t at = starts[static_cast<size_t>(t->fLine) - 1] + static_cast<size_t>(t->fCol) - 1;
        if (t->fValue.empty() || aText.substr(at, t->fValue.size()) != t->fValue) {
            return "the token at " + std::to_string(t->fLine) + ":" + std::to_string(t->fCol) +
                   " is not the source text there";
        }
        if (t->fTokenType == TFEATokenType::ttIdentifier || t->fTokenType == TFEATokenType::ttKeyword) {
            for (char16_t c : t->fValue) {
                if (IsWordBreak(c)) {
                    return "a word holds a character that ends words";
                }
            }
        }
    }
    TTokens again;
    TFEATokenizer().Tokenize(aText, &again);
    if (again.DumpToString() != tokens.DumpToString()) {
        return "a second tokenizing gives other tokens";
    }
    return {};
}

} // namespace fea_tokenizer

inline std::string FuzzFEATokenizerInput(const uint8_t* data, size_t size) {
    try {
        return fea_tokenizer::Judge(Utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(data), size)));
    } catch (const std::exception& e) {
        return FuzzUnexpected(e);
    }
}

} // namespace qm::fuzz
