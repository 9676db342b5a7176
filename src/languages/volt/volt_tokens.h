#pragma once
// The token kinds and keywords of VOLT project source, with their texts.

#include <cstdint>
#include <string_view>

namespace qm {

enum class TVoltTokenType : uint8_t { ttKeyword, ttQuotedText, ttData, ttEndOfData };
inline constexpr int32_t kVoltTokenTypeCount = 4;

// The ordinal of a keyword is its index into the keyword texts. Ordinal 79's text is
// "PPOSITIONING_PPEM" (with a doubled P), as VOLT writes it.
enum class TVOLTKeyword : uint8_t {
    kwDefGlyph,
    kwEndGlyph,
    kwDefScript,
    kwEndScript,
    kwDefLangSys,
    kwEndLangSys,
    kwDefLookup,
    kwDefFeature,
    kwEndFeature,
    kwDefGroup,
    kwEndGroup,
    kwDefAnchor,
    kwEndAnchor,
    kwAsSubstitution,
    kwEndSubstitution,
    kwAsPosition,
    kwEndPosition,
    kwSub,
    kwEndSub,
    kwInContext,
    kwExceptContext,
    kwEndContext,
    kwPos,
    kwEndPos,
    kwEnum,
    kwEndEnum,
    kwAdjustSingle,
    kwAdjustPair,
    kwEndAdjust,
    kwAttachCursive,
    kwAttachCaretOn,
    kwEndAttach,
    kwLeft,
    kwRight,
    kwFirst,
    kwSecond,
    kwGroup,
    kwGlyph,
    kwRange,
    kwWith,
    kwID,
    kwUnicode,
    kwUnicodeValues,
    kwType,
    kwBase,
    kwMark,
    kwLigature,
    kwName,
    kwTag,
    kwLookup,
    kwProcessBase,
    kwSkipBase,
    kwProcessMarks,
    kwSkipMarks,
    kwMarkGlyphSet,
    kwAll,
    kwNone,
    kwEnter,
    kwExit,
    kwDirection,
    kwRTL,
    kwLTR,
    kwReversal,
    kwAttach,
    kwAt,
    kwAnchor,
    kwTo,
    kwOn,
    kwEmpty,
    kwComponent,
    kwComponents,
    kwLocked,
    kwBy,
    kwAdv,
    kwDX,
    kwDY,
    kwAdjustBy,
    kwGridPPEM,
    kwPresentationPPWM,
    kwPositioningPPWM,
    kwCMAPFormat,
    kwCompilerUseExtensionLookups,
    kwCompilerUsePairPosFormat2,
    kwDoNotTouchCMAP,
    kwEnd,
    kwComments
};
inline constexpr int32_t kVOLTKeywordCount = 86;

// The token's name where a parse error says what was expected ("<keyword>", "<quotedtext>", ...).
std::u16string_view VoltTokenName(TVoltTokenType aType);
// The token's kind in token dumps ("Keyword", "QuotedText", ...).
std::u16string_view VoltTokenTypeName(TVoltTokenType aType);
// The keyword as VOLT writes it; empty for an ordinal out of range.
std::u16string_view VOLTKeywordText(TVOLTKeyword aKeyword);

} // namespace qm
