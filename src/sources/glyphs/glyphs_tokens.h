#pragma once
// The token kinds of the .glyphs property-list text, with their texts.

#include <cstdint>
#include <string_view>

namespace qm {

enum class TGlyphsTokenType : uint8_t {
    ttUnknown,
    ttLineComment,
    ttCurlyBracketOpen,
    ttCurlyBracketClose,
    ttParenthesisOpen,
    ttParenthesisClose,
    ttBracketOpen,
    ttBracketClose,
    ttAt,
    ttColon,
    ttSemicolon,
    ttComma,
    ttEqual,
    ttGreaterThan,
    ttLesserThan,
    ttContextual,
    ttOperand,
    ttKeyword,
    ttIdentifier,
    ttQuotedText,
    ttEndOfData
};
inline constexpr int32_t kGlyphsTokenTypeCount = 21;

// The format has neither keywords nor operators; the enumerations keep the tokens' shape.
enum class TGlyphsKeyword : uint8_t { gkNone };
enum class TGlyphsOperand : uint8_t { opNone };

struct TGlyphsTokenData {
    TGlyphsKeyword Keyword = TGlyphsKeyword::gkNone;
    TGlyphsOperand Operand = TGlyphsOperand::opNone;
};

// The kind as named where a parse error says what was expected ("{", "<identifier>", ...).
std::u16string_view GlyphsTokenDescription(TGlyphsTokenType aType);
// The kind in token dumps ("CurlyBracketOpen", "Identifier", ...).
std::u16string_view GlyphsTokenDumpName(TGlyphsTokenType aType);

} // namespace qm
