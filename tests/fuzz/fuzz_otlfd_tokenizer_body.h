// One fuzz input through the otlfd tokenizer: the bytes as UTF-8 text (malformed sequences read as
// U+FFFD, as an otlfd source is read).
//
// Tokenizing never raises. The list ends with its one end-of-data token; positions start at 1:1 and
// never go back; every token but a quoted text, an operator and the end of data is the source text at
// its line and column, an operator stands where the source has "->" (CR, LF and CR LF each one line
// break); a word holds no white space, command character or line break, and is a keyword exactly when
// IsOTLFDKeyword says so; tokenizing the text again gives the same dump.
// A finding is any exception, a crash or hang, or a broken rule above.
#pragma once

#include "fuzz_reader_support.h"

#include "languages/otlfd/otlfd_tokenizer.h"
#include "rtl/strings.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qm::fuzz {

namespace otlfd_tokenizer {

using TTokens = TTokenList<TOTLFDToken>;

inline bool IsWordBreak(char16_t c) {
    return std::u16string_view(u"\t \r\n\"#()-/;<>@[]{}").find(c) != std::u16string_view::npos;
}

inline std::string Judge(std::u16string_view aText) {
    TTokens tokens;
    TOTLFDTokenizer().Tokenize(aText, &tokens);
    const std::vector<size_t> starts = LineStarts(aText);
    int32_t line = 1;
    int32_t col = 1;
    for (const TOTLFDToken* t = tokens.First(); t != nullptr; t = TTokens::NextOf(t)) {
        const std::string at = std::to_string(t->fLine) + ":" + std::to_string(t->fCol);
        if (t->fLine < line || (t->fLine == line && t->fCol < col) || t->fCol < 1) {
            return "a token at " + at + " goes back";
        }
        line = t->fLine;
        col = t->fCol;
        const bool last = t == tokens.Last();
        if ((t->fTokenType == TOTLFTokenType::ttEndOfData) != last) {
            return "the end-of-data token is not the last and only one";
        }
        if (last || t->fTokenType == TOTLFTokenType::ttQuotedText) {
            continue;
        }
        if (static_cast<size_t>(t->fLine) > starts.size()) {
            return "a token beyond the last line";
        }
        const size_t offset = starts[static_cast<size_t>(t->fLine) - 1] + static_cast<size_t>(t->fCol) - 1;
        const std::u16string_view expected = t->fTokenType == TOTLFTokenType::ttOperand
                                                 ? std::u16string_view(u"->")
                                                 : std::u16string_view(t->fValue);
        if (expected.empty() || aText.substr(offset, expected.size()) != expected) {
            return "the token at " + at + " is not the source text there";
        }
        if (t->fTokenType == TOTLFTokenType::ttIdentifier || t->fTokenType == TOTLFTokenType::ttKeyword) {
            for (char16_t c : t->fValue) {
                if (IsWordBreak(c)) {
                    return "the word at " + at + " holds a character that ends words";
                }
            }
            if ((t->fTokenType == TOTLFTokenType::ttKeyword) != IsOTLFDKeyword(t->fValue)) {
                return "the word at " + at + " and the keyword test disagree";
            }
        }
    }
    TTokens again;
    TOTLFDTokenizer().Tokenize(aText, &again);
    if (again.DumpToString() != tokens.DumpToString()) {
        return "a second tokenizing gives other tokens";
    }
    return {};
}

} // namespace otlfd_tokenizer

inline std::string FuzzOTLFDTokenizerInput(const uint8_t* data, size_t size) {
    try {
        return otlfd_tokenizer::Judge(
            Utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(data), size)));
    } catch (const std::exception& e) {
        return FuzzUnexpected(e);
    }
}

} // namespace qm::fuzz
