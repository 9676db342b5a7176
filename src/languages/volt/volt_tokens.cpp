/*
 * Turns token types and keyword ordinals into text by indexing constant tables with the enum
 * value. The returned views point at string literals, so callers may keep them for the life of the
 * program.
 */
#include "languages/volt/volt_tokens.h"

#include <array>

namespace qm {

namespace {

// Both type tables follow the order of TVoltTokenType: ttQuotedText has value 1 and picks the
// second entry of each.
constexpr std::array<std::u16string_view, kVoltTokenTypeCount> kVoltTokenNames = {
    u"<keyword>", u"<quotedtext>", u"<data>", u"<end-of-data>"};

constexpr std::array<std::u16string_view, kVoltTokenTypeCount> kVoltTokenTypeNames = {
    u"Keyword", u"QuotedText", u"Data", u"End-Of-Data"};

// Must match TVOLTKeyword position by position; SUB, for example, stands at index 17, the value of
// kwSub. A new keyword needs the same place in both and a higher kVOLTKeywordCount. A list shorter
// than the count still compiles and leaves empty texts at its end.
constexpr std::array<std::u16string_view, kVOLTKeywordCount> kVOLTKeywordTexts = {
    u"DEF_GLYPH",
    u"END_GLYPH",
    u"DEF_SCRIPT",
    u"END_SCRIPT",
    u"DEF_LANGSYS",
    u"END_LANGSYS",
    u"DEF_LOOKUP",
    u"DEF_FEATURE",
    u"END_FEATURE",
    u"DEF_GROUP",
    u"END_GROUP",
    u"DEF_ANCHOR",
    u"END_ANCHOR",
    u"AS_SUBSTITUTION",
    u"END_SUBSTITUTION",
    u"AS_POSITION",
    u"END_POSITION",
    u"SUB",
    u"END_SUB",
    u"IN_CONTEXT",
    u"EXCEPT_CONTEXT",
    u"END_CONTEXT",
    u"POS",
    u"END_POS",
    u"ENUM",
    u"END_ENUM",
    u"ADJUST_SINGLE",
    u"ADJUST_PAIR",
    u"END_ADJUST",
    u"ATTACH_CURSIVE",
    u"ATTACH_CARET_ON",
    u"END_ATTACH",
    u"LEFT",
    u"RIGHT",
    u"FIRST",
    u"SECOND",
    u"GROUP",
    u"GLYPH",
    u"RANGE",
    u"WITH",
    u"ID",
    u"UNICODE",
    u"UNICODEVALUES",
    u"TYPE",
    u"BASE",
    u"MARK",
    u"LIGATURE",
    u"NAME",
    u"TAG",
    u"LOOKUP",
    u"PROCESS_BASE",
    u"SKIP_BASE",
    u"PROCESS_MARKS",
    u"SKIP_MARKS",
    u"MARK_GLYPH_SET",
    u"ALL",
    u"NONE",
    u"ENTER",
    u"EXIT",
    u"DIRECTION",
    u"RTL",
    u"LTR",
    u"REVERSAL",
    u"ATTACH",
    u"AT",
    u"ANCHOR",
    u"TO",
    u"ON",
    u"EMPTY",
    u"COMPONENT",
    u"COMPONENTS",
    u"LOCKED",
    u"BY",
    u"ADV",
    u"DX",
    u"DY",
    u"ADJUST_BY",
    u"GRID_PPEM",
    u"PRESENTATION_PPEM",
    u"PPOSITIONING_PPEM",
    u"CMAP_FORMAT",
    u"COMPILER_USEEXTENSIONLOOKUPS",
    u"COMPILER_USEPAIRPOSFORMAT2",
    u"DO_NOT_TOUCH_CMAP",
    u"END",
    u"COMMENTS"};

} // namespace

std::u16string_view VoltTokenName(TVoltTokenType aType) {
    // The enum's underlying type is unsigned, so the upper bound is the one check needed before
    // indexing.
    const auto i = static_cast<size_t>(aType);
    return i < kVoltTokenNames.size() ? kVoltTokenNames[i] : std::u16string_view();
}

std::u16string_view VoltTokenTypeName(TVoltTokenType aType) {
    const auto i = static_cast<size_t>(aType);
    return i < kVoltTokenTypeNames.size() ? kVoltTokenTypeNames[i] : std::u16string_view();
}

std::u16string_view VOLTKeywordText(TVOLTKeyword aKeyword) {
    // kwComments, ordinal 85, is the last to find a text; 86 already gives the empty view.
    const auto i = static_cast<size_t>(aKeyword);
    return i < kVOLTKeywordTexts.size() ? kVOLTKeywordTexts[i] : std::u16string_view();
}

} // namespace qm
