/*
 * Gives token types, keywords and operators their texts through constant tables indexed by the
 * enum ordinals. The accessors check the ordinal against the table size before reading, so a bad
 * value yields a fallback and not an access past the end. The views returned refer to string
 * literals and stay valid for the whole run. The tokenizer builds its keyword list from these
 * texts, so the order of the keyword table decides which keyword a word becomes.
 */
#include "languages/otlfd/otlfd_tokens.h"

#include <array>

namespace qm {

namespace {

// Entry n belongs to the token type with ordinal n: ttCurlyBracketOpen is 2 and finds "{" there.
// The array size comes from the count constant, so a surplus text fails to compile, but a missing
// one leaves an empty view at the end without any message. A new type therefore needs its enum
// value, the count and both type tables changed together. A comment started by "//" also has the
// name "#", since both forms share one type.
constexpr std::array<std::u16string_view, kOTLFTokenTypeCount> kOTLFTokenNames = {u"<unknown>",
                                                                                  u"#",
                                                                                  u"{",
                                                                                  u"}",
                                                                                  u"(",
                                                                                  u")",
                                                                                  u"[",
                                                                                  u"]",
                                                                                  u"@",
                                                                                  u";",
                                                                                  u"-",
                                                                                  u"/",
                                                                                  u">",
                                                                                  u"<",
                                                                                  u"<operator>",
                                                                                  u"<keyword>",
                                                                                  u"<identifier>",
                                                                                  u"<quotedtext>",
                                                                                  u"<end-of-data>"};

// Runs parallel to the table above but names the kind where that one shows the spelling: ordinal
// 13 is "<" there and "Lesser-Than" here. GetDumpLine prints these names.
constexpr std::array<std::u16string_view, kOTLFTokenTypeCount> kOTLFTokenTypeNames = {u"<UNKNOWN>",
                                                                                      u"LineComment",
                                                                                      u"CurlyBracketOpen",
                                                                                      u"CurlyBracketClose",
                                                                                      u"ParenthesisOpen",
                                                                                      u"ParenthesisClose",
                                                                                      u"BracketOpen",
                                                                                      u"BracketClose",
                                                                                      u"At",
                                                                                      u"Semicolon",
                                                                                      u"Dash",
                                                                                      u"Slash",
                                                                                      u"Greater-Than",
                                                                                      u"Lesser-Than",
                                                                                      u"Operator",
                                                                                      u"Keyword",
                                                                                      u"Identifier",
                                                                                      u"QuotedText",
                                                                                      u"<END-OF-DATA>"};

// The order must be that of TOTLFKeyword, because the tokenizer stores a word's position in this
// list as its keyword ordinal. Swapping "sub" (16) and "pos" (17) here would make every "sub" in a
// source arrive as kwPos. Constant and text can differ, as with kwFParams, which is written
// "params". A new keyword goes to the same position in the enum and here, and kOTLFKeywordCount
// grows with it.
constexpr std::array<std::u16string_view, kOTLFKeywordCount> kOTLFKeywordTexts = {
    u"script",  u"feature",   u"params",  u"lookup",      u"class",      u"group",      u"context",
    u"ignore",  u"include",   u"reverse", u"lookupflags", u"language",   u"subtable",   u"backtrack",
    u"input",   u"lookahead", u"sub",     u"pos",         u"mark",       u"anchor",     u"NULL",
    u"cursive", u"entry",     u"exit",    u"index",       u"designsize", u"subfamily",  u"range",
    u"name",    u"label",     u"tooltip", u"sampletext",  u"variant",    u"characters", u"option"};

// The single entry belongs to opAssign, ordinal 0. That is also the default of fTokenData, so an
// operator can only be recognised by its token type together with the ordinal.
constexpr std::array<std::u16string_view, kOTLFOperandCount> kOTLFOperandTexts = {u"->"};

} // namespace

std::u16string_view OTLFTokenName(TOTLFTokenType aType) {
    // The enum is stored in a byte and may hold a value without a name after a cast. The value 19,
    // one past ttEndOfData, fails the size test and gives entry 0, "<unknown>".
    const auto i = static_cast<size_t>(aType);
    return i < kOTLFTokenNames.size() ? kOTLFTokenNames[i] : kOTLFTokenNames[0];
}

std::u16string_view OTLFTokenTypeName(TOTLFTokenType aType) {
    // The fallback is again entry 0, here "<UNKNOWN>", so a dump line always has a kind to show.
    const auto i = static_cast<size_t>(aType);
    return i < kOTLFTokenTypeNames.size() ? kOTLFTokenTypeNames[i] : kOTLFTokenTypeNames[0];
}

std::u16string_view OTLFKeywordText(TOTLFKeyword aKeyword) {
    // Unlike the type names there is no placeholder. Ordinal 35, one past kwoption, gives an empty
    // view, and a token description made from it reads keyword "" with nothing between the quotes.
    const auto i = static_cast<size_t>(aKeyword);
    return i < kOTLFKeywordTexts.size() ? kOTLFKeywordTexts[i] : std::u16string_view();
}

std::u16string_view OTLFOperandText(TOTLFOperand aOperand) {
    // Any ordinal but 0 is out of range and gives an empty view.
    const auto i = static_cast<size_t>(aOperand);
    return i < kOTLFOperandTexts.size() ? kOTLFOperandTexts[i] : std::u16string_view();
}

} // namespace qm
