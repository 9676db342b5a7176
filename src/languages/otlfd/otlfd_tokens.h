#pragma once
// The token kinds, keywords and operators of the otlfd language, with their texts.

#include <cstdint>
#include <string_view>

namespace qm {

enum class TOTLFTokenType : uint8_t {
    ttUnknown,
    ttLineComment,
    ttCurlyBracketOpen,
    ttCurlyBracketClose,
    ttParenthesisOpen,
    ttParenthesisClose,
    ttBracketOpen,
    ttBracketClose,
    ttAt,
    ttSemicolon,
    ttDash,
    ttSlash,
    ttGreaterThan,
    ttLesserThan,
    ttOperand,
    ttKeyword,
    ttIdentifier,
    ttQuotedText,
    ttEndOfData
};
inline constexpr int32_t kOTLFTokenTypeCount = 19;

enum class TOTLFKeyword : uint8_t {
    kwScript,
    kwFeature,
    kwFParams,
    kwLookup,
    kwClass,
    kwGroup,
    kwContext,
    kwIgnore,
    kwInclude,
    kwReverse,
    kwLookupFlags,
    kwLanguage,
    kwSubTable,
    kwBackTrack,
    kwInput,
    kwLookAhead,
    kwSub,
    kwPos,
    kwMark,
    kwAnchor,
    kwNULL,
    kwCursive,
    kwEntry,
    kwExit,
    kwIndex,
    kwdesignsize,
    kwsubfamily,
    kwrange,
    kwname,
    kwlabel,
    kwtooltip,
    kwsampletext,
    kwvariant,
    kwcharacters,
    kwoption
};
inline constexpr int32_t kOTLFKeywordCount = 35;

enum class TOTLFOperand : uint8_t { opAssign };
inline constexpr int32_t kOTLFOperandCount = 1;

// The token's name where a parse error says what was expected ("{", "<identifier>", ...).
std::u16string_view OTLFTokenName(TOTLFTokenType aType);
// The token's kind in token dumps ("CurlyBracketOpen", "Identifier", ...).
std::u16string_view OTLFTokenTypeName(TOTLFTokenType aType);
// The keyword as the language writes it; empty for an ordinal out of range.
std::u16string_view OTLFKeywordText(TOTLFKeyword aKeyword);
// The operator as the language writes it ("->"); empty for an ordinal out of range.
std::u16string_view OTLFOperandText(TOTLFOperand aOperand);

} // namespace qm
