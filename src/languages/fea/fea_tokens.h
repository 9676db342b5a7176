#pragma once
// The token kinds and keywords of the feature-file language, with their texts.

#include <cstdint>
#include <string_view>

namespace qm {

enum class TFEATokenType : uint8_t {
    ttUnknown,
    ttLineComment,
    ttIfDef,
    ttIfNotDef,
    ttEndIf,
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
    ttDash,
    ttDashSALeft,
    ttDashSARight,
    ttDashSABoth,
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
inline constexpr int32_t kFEATokenTypeCount = 28;

enum class TFEAKeyword : uint8_t {
    kwanchor,
    kwanchorDef,
    kwanon,
    kwanonymous,
    kwbase,
    kwby,
    kwconditionset,
    kwcontourpoint,
    kwcursive,
    kwdevice,
    kwenum,
    kwenumerate,
    kwexclude_dflt,
    kwfeature,
    kwfrom,
    kwignore,
    kwinclude,
    kwinclude_dflt,
    kwlanguage,
    kwlanguagesystem,
    kwligature,
    kwlocationDef,
    kwlookup,
    kwlookupflag,
    kwmark,
    kwmarkClass,
    kwnameid,
    kwNULL,
    kwparameters,
    kwpos,
    kwposition,
    kwrequired,
    kwreversesub,
    kwrsub,
    kwscript,
    kwsub,
    kwsubstitute,
    kwsubtable,
    kwtable,
    kwuseExtension,
    kwvalueRecordDef,
    kwvariation,
    kwexcludeDFLT,
    kwincludeDFLT
};
inline constexpr int32_t kFEAKeywordCount = 44;

// The language registers no operator words.
enum class TFEAOperand : uint8_t { opNone };

// The token's name where a parse error says what was expected ("{", "<identifier>", ...).
std::u16string_view FEATokenName(TFEATokenType aType);
// The token's kind in token dumps ("CurlyBracketOpen", "Identifier", ...).
std::u16string_view FEATokenTypeName(TFEATokenType aType);
// The keyword as the language writes it.
std::u16string_view FEAKeywordText(TFEAKeyword aKeyword);

} // namespace qm
