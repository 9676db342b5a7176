/*
 * Gives the texts of a token kind for parse errors and for dumps, using the enumerator's value as
 * the index into two parallel tables.
 */
#include "sources/glyphs/glyphs_tokens.h"

#include <array>

namespace qm {

namespace {

// Entries follow the order of TGlyphsTokenType: ttParenthesisOpen is 4, and index 4 holds "(". A
// new kind needs its entry at the same place in both tables; a list that is too short still
// compiles and leaves empty texts at the end.
constexpr std::array<std::u16string_view, kGlyphsTokenTypeCount> kGlyphsTokenDescriptions = {
    u"<unknown>",
    u"#",
    u"{",
    u"}",
    u"(",
    u")",
    u"[",
    u"]",
    u"@",
    u":",
    u";",
    u",",
    u"=",
    u">",
    u"<",
    u"<contextual>",
    u"<operator>",
    u"<keyword>",
    u"<identifier>",
    u"<quotedtext>",
    u"<end-of-data>"};

constexpr std::array<std::u16string_view, kGlyphsTokenTypeCount> kGlyphsTokenDumpNames = {
    u"<UNKNOWN>",
    u"LineComment",
    u"CurlyBracketOpen",
    u"CurlyBracketClose",
    u"ParenthesisOpen",
    u"ParenthesisClose",
    u"BracketOpen",
    u"BracketClose",
    u"At",
    u"Colon",
    u"Semicolon",
    u"Comma",
    u"Equal",
    u"Greater-Than",
    u"Lesser-Than",
    u"SingleQuote",
    u"Operator",
    u"Keyword",
    u"Identifier",
    u"QuotedText",
    u"<END-OF-DATA>"};

} // namespace

std::u16string_view GlyphsTokenDescription(TGlyphsTokenType aType) {
    const auto i = static_cast<size_t>(aType);
    // A value outside the enumeration gives an empty text instead of a read past the table.
    return i < kGlyphsTokenDescriptions.size() ? kGlyphsTokenDescriptions[i] : std::u16string_view();
}

std::u16string_view GlyphsTokenDumpName(TGlyphsTokenType aType) {
    const auto i = static_cast<size_t>(aType);
    return i < kGlyphsTokenDumpNames.size() ? kGlyphsTokenDumpNames[i] : std::u16string_view();
}

} // namespace qm
