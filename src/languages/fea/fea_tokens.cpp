/*
 * Supplies the texts for token types and keywords from one constant table. The table holds three
 * runs in enum order, and each function adds its run's offset to the enum's ordinal. A new
 * enumerator therefore needs its text at the same position in the matching run, or in both token
 * runs for a token type, and a higher count constant.
 */
#include "languages/fea/fea_tokens.h"

#include <array>

namespace qm {

namespace {

// Token names, then type names, then keyword texts: one table, as the language defines them.
constexpr std::array<std::u16string_view, kFEATokenTypeCount* 2 + kFEAKeywordCount> kFEATexts = {
    u"<unknown>", u"#", u"#ifdef", u"#ifndef", u"#endif", u"{", u"}", u"(", u")", u"[", u"]", u"@", u":",
    u";", u",", u"-", u"-", u"-", u"-", u"=", u">", u"<", u"<contextual>", u"<operator>", u"<keyword>",
    u"<identifier>", u"<quotedtext>", u"<end-of-data>",
    //
    u"<UNKNOWN>", u"LineComment", u"#ifdef", u"#ifndef", u"#endif", u"CurlyBracketOpen", u"CurlyBracketClose",
    u"ParenthesisOpen", u"ParenthesisClose", u"BracketOpen", u"BracketClose", u"At", u"Colon", u"Semicolon",
    u"Comma", u"Dash", u"Dash", u"Dash", u"Dash", u"Equal", u"Greater-Than", u"Lesser-Than", u"SingleQuote",
    u"Operator", u"Keyword", u"Identifier", u"QuotedText", u"<END-OF-DATA>",
    //
    u"anchor", u"anchorDef", u"anon", u"anonymous", u"base", u"by", u"conditionset", u"contourpoint",
    u"cursive", u"device", u"enum", u"enumerate", u"exclude_dflt", u"feature", u"from", u"ignore", u"include",
    u"include_dflt", u"language", u"languagesystem", u"ligature", u"locationDef", u"lookup", u"lookupflag",
    u"mark", u"markClass", u"nameid", u"NULL", u"parameters", u"pos", u"position", u"required", u"reversesub",
    u"rsub", u"script", u"sub", u"substitute", u"subtable", u"table", u"useExtension", u"valueRecordDef",
    u"variation", u"excludeDFLT", u"includeDFLT"};

} // namespace

// The first run starts at 0, so the ordinal is the index: ttAt, 11, gives "@". A value outside the
// enum gets the text of ttUnknown.
std::u16string_view FEATokenName(TFEATokenType aType) {
    const auto i = static_cast<size_t>(aType);
    return i < kFEATokenTypeCount ? kFEATexts[i] : kFEATexts[0];
}

// The second run starts at 28, so ttAt is entry 39, "At". An out-of-range value falls back to
// entry 28, "<UNKNOWN>".
std::u16string_view FEATokenTypeName(TFEATokenType aType) {
    const auto i = static_cast<size_t>(aType);
    return kFEATexts[kFEATokenTypeCount + (i < kFEATokenTypeCount ? i : 0)];
}

// Keywords start at 56, so kwby, 5, is entry 61, "by". An out-of-range value gives an empty view,
// not a placeholder text.
std::u16string_view FEAKeywordText(TFEAKeyword aKeyword) {
    const auto i = static_cast<size_t>(aKeyword);
    return i < kFEAKeywordCount ? kFEATexts[kFEATokenTypeCount * 2 + i] : std::u16string_view();
}

} // namespace qm
