/*
 * Splits one line of layout source at a time into tokens, with one scanner shared by three
 * languages that differ only in their keyword table and two character sets. Next moves fRun over
 * the line, leaves the token's start in fTokenPos and its kind in fTokenId, and looks words up in
 * the table without regard to letter case; the getters read those fields. SetLine already scans
 * the first token, so a caller reads before it calls Next and stops once GetEol is true. The
 * keyword tables are built on first use and shared by reference.
 */
#include "ui/designer/layout_highlighters.h"

#include <algorithm>

namespace qm {

namespace {

// Identifier characters are ASCII, so ASCII upper case is the keyword sets' letter-case rule.
std::u16string KeywordUpperCase(std::u16string_view aText) {
    // The table's keys and the words looked up in it both pass through here; folding one side
    // differently would make keywords miss.
    std::u16string result(aText);
    for (char16_t& c : result) {
        if (c >= u'a' && c <= u'z') {
            c = static_cast<char16_t>(c - u'a' + u'A');
        }
    }
    return result;
}

// ASCII only: an accented or non-Latin letter cannot start a word and comes out of Next as a
// tkUnknown token of one code unit.
bool IsKeywordLetter(char16_t aChar) {
    return (aChar >= u'A' && aChar <= u'Z') || (aChar >= u'a' && aChar <= u'z');
}

// The words point to string literals; BuildKeywordTable copies them, so the groups can be
// temporaries.
struct THighlighterKeywordGroup {
    TtkTokenKind Kind;
    std::vector<const char16_t*> Words;
};

TSynLayoutHighlighter::TKeywordTable BuildKeywordTable(const std::vector<THighlighterKeywordGroup>& aGroups) {
    TSynLayoutHighlighter::TKeywordTable table;
    for (const THighlighterKeywordGroup& group : aGroups) {
        for (const char16_t* word : group.Words) {
            // emplace keeps the first kind if a word is listed twice, while Spellings would take
            // both entries and KeywordCount would count both. Each word therefore belongs in one
            // group only.
            table.Kinds.emplace(KeywordUpperCase(word), group.Kind);
            table.Spellings.emplace_back(word);
        }
    }
    return table;
}

std::vector<THighlighterKeywordGroup> OTLFDKeywordGroups() {
    return {
        {TtkTokenKind::tkSection,
         {u"class", u"feature", u"group", u"language", u"lookup", u"params", u"script", u"subtable"}},
        {TtkTokenKind::tkDeclarationKeyword,
         {u"anchor", u"backtrack",      u"characters",  u"context", u"cursive", u"designsize",
          u"entry",  u"exit",           u"ignore",      u"include", u"index",   u"input",
          u"label",  u"lookahead",      u"lookupflags", u"mark",    u"name",    u"NULL",
          u"option", u"PairPosFormat1", u"pos",         u"range",   u"reverse", u"sampletext",
          u"sub",    u"subfamily",      u"tooltip",     u"variant"}},
        {TtkTokenKind::tkLookupFlags,
         {u"IgnoreBaseGlyphs", u"IgnoreLigatures", u"IgnoreMarks", u"MarkAttachmentType", u"RightToLeft",
          u"UseMarkFilteringSet"}},
    };
}

std::vector<THighlighterKeywordGroup> FEAKeywordGroups() {
    return {
        {TtkTokenKind::tkSection,
         {u"class", u"conditionset", u"feature", u"language", u"languagesystem", u"lookup", u"script",
          u"variation"}},
        {TtkTokenKind::tkDeclarationKeyword,
         {u"anchor",       u"anchorDef",  u"anon",     u"anonymous", u"base",         u"by",
          u"contourpoint", u"cursive",    u"device",   u"enum",      u"enumerate",    u"exclude_dflt",
          u"excludeDFLT",  u"from",       u"ignore",   u"include",   u"include_dflt", u"includeDFLT",
          u"ligature",     u"lookupflag", u"mark",     u"markClass", u"nameid",       u"NULL",
          u"parameters",   u"pos",        u"position", u"required",  u"reversesub",   u"rsub",
          u"sub",          u"substitute", u"subtable", u"table",     u"useExtension", u"valueRecordDef"}},
        {TtkTokenKind::tkLookupFlags,
         {u"IgnoreBaseGlyphs", u"IgnoreLigatures", u"IgnoreMarks", u"MarkAttachmentType", u"RightToLeft",
          u"UseMarkFilteringSet"}},
    };
}

std::vector<THighlighterKeywordGroup> VoltKeywordGroups() {
    return {
        {TtkTokenKind::tkSection,
         {u"DEF_ANCHOR", u"DEF_FEATURE", u"DEF_GLYPH", u"DEF_GROUP", u"DEF_LANGSYS", u"DEF_LOOKUP",
          u"DEF_SCRIPT", u"END_ANCHOR", u"END_FEATURE", u"END_GLYPH", u"END_GROUP", u"END_LANGSYS",
          u"END_SCRIPT"}},
        {TtkTokenKind::tkDeclarationKeyword,
         {u"ADJUST_PAIR", u"ADJUST_SINGLE", u"ADV", u"ANCHOR", u"AS_POSITION", u"AS_SUBSTITUTION", u"ATTACH",
          u"ATTACH_CARET_ON", u"ATTACH_CURSIVE", u"BASE", u"CMAP_FORMAT", u"COMMENTS",
          u"COMPILER_USEEXTENSIONLOOKUPS", u"COMPILER_USEPAIRPOSFORMAT2", u"COMPONENT", u"COMPONENTS",
          u"DO_NOT_TOUCH_CMAP", u"DX", u"DY", u"EMPTY", u"END", u"END_ADJUST", u"END_ATTACH", u"END_CONTEXT",
          u"END_ENUM", u"END_POS", u"END_POSITION", u"END_SUB", u"END_SUBSTITUTION", u"ENTER", u"ENUM",
          u"EXCEPT_CONTEXT", u"EXIT", u"FIRST", u"GLYPH", u"GRID_PPEM", u"GROUP", u"ID", u"IN_CONTEXT",
          u"LEFT", u"LIGATURE", u"LOCKED", u"LOOKUP", u"MARK", u"NAME", u"POS",
          // With two P, as the VOLT compiler reads it.
          u"PPOSITIONING_PPEM", u"PRESENTATION_PPEM", u"RANGE", u"REVERSAL", u"RIGHT", u"SECOND", u"SUB",
          u"TAG", u"TYPE", u"UNICODE", u"UNICODEVALUES", u"WITH"}},
        {TtkTokenKind::tkLookupFlags,
         {u"ALL", u"DIRECTION", u"LTR", u"MARK_GLYPH_SET", u"NONE", u"PROCESS_BASE", u"PROCESS_MARKS", u"RTL",
          u"SKIP_BASE", u"SKIP_MARKS"}},
        {TtkTokenKind::tkSymbol, {u"ADJUST_BY", u"AT", u"BY", u"ON", u"TO"}},
    };
}

const TSynLayoutHighlighter::TKeywordTable& OTLFDKeywords() {
    // The highlighters keep a reference to this table, so it has to be static: it is built at the
    // first call and then shared by every highlighter of the language.
    static const TSynLayoutHighlighter::TKeywordTable table = BuildKeywordTable(OTLFDKeywordGroups());
    return table;
}

const TSynLayoutHighlighter::TKeywordTable& FEAKeywords() {
    static const TSynLayoutHighlighter::TKeywordTable table = BuildKeywordTable(FEAKeywordGroups());
    return table;
}

const TSynLayoutHighlighter::TKeywordTable& VoltKeywords() {
    static const TSynLayoutHighlighter::TKeywordTable table = BuildKeywordTable(VoltKeywordGroups());
    return table;
}

TSynHighlighterAttributes MakeHighlighterAttribute(const char16_t* aName, bool aBold, bool aItalic,
                                                   TColor aForeground) {
    TSynHighlighterAttributes attribute;
    attribute.Name = aName;
    attribute.FriendlyName = aName;
    attribute.Bold = aBold;
    attribute.Italic = aItalic;
    attribute.Foreground = aForeground;
    return attribute;
}

} // namespace

TSynLayoutHighlighter::TSynLayoutHighlighter(const TKeywordTable& aKeywords, std::u16string_view aSymbolChars,
                                             std::u16string_view aExtraIdentChars)
    : fKeywords(aKeywords), fSymbolChars(aSymbolChars), fExtraIdentChars(aExtraIdentChars) {
    // Foregrounds are 0x00BBGGRR, so 0x800000 is a dark blue, not a dark red.
    fClassRefAttri = MakeHighlighterAttribute(u"ClassRef", true, false, 0x008080);
    fCommentAttri = MakeHighlighterAttribute(u"Comment", false, true, 0x808000);
    fDeclarationKeywordAttri = MakeHighlighterAttribute(u"DeclarationKeyword", true, false, 0x008000);
    fIdentifierAttri = MakeHighlighterAttribute(u"Identifier", false, false, kSynNoColor);
    fLookupFlagsAttri = MakeHighlighterAttribute(u"LookupFlags", true, false, 0x800080);
    fSectionAttri = MakeHighlighterAttribute(u"Section", true, false, 0x800000);
    fSymbolAttri = MakeHighlighterAttribute(u"Symbol", true, false, 0x808080);
    // These are pointers to the object's own members; they stay valid because the class cannot be
    // copied. The order is the one Attributes promises.
    fAttributes = {&fClassRefAttri,   &fCommentAttri,     &fDeclarationKeywordAttri,
                   &fIdentifierAttri, &fLookupFlagsAttri, &fSectionAttri,
                   &fSymbolAttri};
    // With an empty fLine, GetEol compares fRun with 0 + 1, so 1 makes it true and a Next before
    // any SetLine returns at once.
    fRun = 1; // at the end of the empty line until a line is set
}

void TSynLayoutHighlighter::SetLine(std::u16string_view aLine, int32_t aLineNumber) {
    (void)aLineNumber;
    // The text is copied, so the caller's buffer may go away once SetLine returns.
    fLine.assign(aLine);
    fRun = 0;
    Next();
}

bool TSynLayoutHighlighter::IsIdentChar(char16_t aChar) const {
    // Digits are accepted here but not as a first character: "12ab" scans as two tkUnknown tokens
    // and the identifier "ab".
    return IsKeywordLetter(aChar) || (aChar >= u'0' && aChar <= u'9') || aChar == u'_' ||
           fExtraIdentChars.find(aChar) != std::u16string::npos;
}

bool TSynLayoutHighlighter::IsSymbolChar(char16_t aChar) const {
    return fSymbolChars.find(aChar) != std::u16string::npos;
}

// Moves fRun past the rest of a word and stops at the line's end. Next has already consumed the
// first character, so a run of length zero is fine.
void TSynLayoutHighlighter::IdentifierRun() {
    const auto length = static_cast<int32_t>(fLine.size());
    while (fRun < length && IsIdentChar(fLine[static_cast<size_t>(fRun)])) {
        ++fRun;
    }
}

TtkTokenKind TSynLayoutHighlighter::WordKind(std::u16string_view aWord) const {
    // The whole word must match: in a feature file "mark" is a keyword, but "mark.alt" is one word
    // and stays an identifier.
    const auto found = fKeywords.Kinds.find(KeywordUpperCase(aWord));
    return found == fKeywords.Kinds.end() ? TtkTokenKind::tkIdentifier : found->second;
}

void TSynLayoutHighlighter::Next() {
    const auto length = static_cast<int32_t>(fLine.size());
    if (fRun > length) {
        return; // past the end: the end-of-line token stays the current one
    }
    fTokenPos = fRun;
    // The end-of-line token starts at length, and stepping fRun to length + 1 is what GetEol
    // tests. GetTokenLength therefore gives 1 for it although it covers no text; an empty line
    // yields just this token, at position 0.
    if (fRun == length) {
        fTokenId = TtkTokenKind::tkNull;
        ++fRun;
        return;
    }
    const char16_t c = fLine[static_cast<size_t>(fRun)];
    if (c == u'\n') {
        fTokenId = TtkTokenKind::tkUnknown;
        ++fRun;
    } else if (c == u'\r') {
        fTokenId = TtkTokenKind::tkUnknown;
        ++fRun;
        // A carriage return and the line feed after it form one token of length 2.
        if (fRun < length && fLine[static_cast<size_t>(fRun)] == u'\n') {
            ++fRun;
        }
    } else if (c == u'#') {
        fTokenId = TtkTokenKind::tkComment;
        // A comment takes everything up to the end of the line, including symbols and keywords,
        // and even a line break held in fLine.
        fRun = length;
    } else if (IsSymbolChar(c)) {
        fTokenId = TtkTokenKind::tkSymbol;
        ++fRun;
    } else if (c == u'@') {
        fTokenId = TtkTokenKind::tkClassRef;
        ++fRun;
        // The name after "@" is never looked up, so "@mark" is a class reference and not a
        // keyword; a lone "@" is a class reference of length 1.
        IdentifierRun();
    } else if (IsKeywordLetter(c) || c == u'_') {
        ++fRun;
        IdentifierRun();
        // For "sub a.sc;" in a feature file the tokens are "sub" (0, length 3), a space (3, 1),
        // "a.sc" (4, 4), ";" (8, 1) and the end of the line (9, 1).
        fTokenId = WordKind(std::u16string_view(fLine).substr(static_cast<size_t>(fTokenPos),
                                                              static_cast<size_t>(fRun - fTokenPos)));
    } else {
        fTokenId = TtkTokenKind::tkUnknown;
        // Whatever is left, such as blanks and digits outside words, advances by one code unit, so
        // each call makes progress and the scan ends.
        ++fRun;
    }
}

std::u16string TSynLayoutHighlighter::GetToken() const {
    const auto length = static_cast<int32_t>(fLine.size());
    // At the end of the line fRun is one past the text; clamping it makes the token empty instead
    // of reading beyond fLine.
    const int32_t end = std::min(fRun, length);
    if (fTokenPos >= end) {
        return {};
    }
    return fLine.substr(static_cast<size_t>(fTokenPos), static_cast<size_t>(end - fTokenPos));
}

const TSynHighlighterAttributes* TSynLayoutHighlighter::GetTokenAttribute() const {
    switch (fTokenId) {
    case TtkTokenKind::tkClassRef:
        return &fClassRefAttri;
    case TtkTokenKind::tkComment:
        return &fCommentAttri;
    case TtkTokenKind::tkDeclarationKeyword:
        return &fDeclarationKeywordAttri;
    case TtkTokenKind::tkIdentifier:
    // Unknown text shares the identifier attribute, so a change to that attribute also recolours
    // blanks and stray characters.
    case TtkTokenKind::tkUnknown:
        return &fIdentifierAttri;
    case TtkTokenKind::tkLookupFlags:
        return &fLookupFlagsAttri;
    case TtkTokenKind::tkSection:
        return &fSectionAttri;
    case TtkTokenKind::tkSymbol:
        return &fSymbolAttri;
    case TtkTokenKind::tkNull:
        break;
    }
    return nullptr;
}

const TSynHighlighterAttributes*
TSynLayoutHighlighter::GetDefaultAttribute(TSynGenericAttribute aIndex) const {
    switch (aIndex) {
    case TSynGenericAttribute::Comment:
        return &fCommentAttri;
    case TSynGenericAttribute::Identifier:
        return &fIdentifierAttri;
    case TSynGenericAttribute::Symbol:
        return &fSymbolAttri;
    // Keywords are spread over several attributes here, and strings and blanks have none of their
    // own, so these requests return null and callers must check for it.
    case TSynGenericAttribute::Keyword:
    case TSynGenericAttribute::String:
    case TSynGenericAttribute::Whitespace:
        break;
    }
    return nullptr;
}

bool TSynLayoutHighlighter::IsKeyword(std::u16string_view aWord) const {
    return fKeywords.Kinds.contains(KeywordUpperCase(aWord));
}

std::u16string TSynLayoutHighlighter::GetKeyWords() const {
    // Sorts a copy, because the table is shared and const.
    std::vector<std::u16string> words = fKeywords.Spellings;
    // The keywords differ in more than letter case, so the order of equal keys never arises.
    std::sort(words.begin(), words.end(), [](const std::u16string& a, const std::u16string& b) {
        // Comparing upper-case forms puts "_" after the letters: "includeDFLT" comes before
        // "include_dflt", since "D" is below "_".
        return KeywordUpperCase(a) < KeywordUpperCase(b);
    });
    std::u16string result;
    for (const std::u16string& word : words) {
        if (!result.empty()) {
            result += u',';
        }
        result += word;
    }
    return result;
}

std::vector<TSynToken> TSynLayoutHighlighter::ScanLine(std::u16string_view aLine) {
    std::vector<TSynToken> tokens;
    // Replaces the line being scanned, so a caller in the middle of its own SetLine and Next loop
    // loses its place.
    SetLine(aLine, 0);
    for (;;) {
        // Stored before the end test, so the end-of-line token is included and the result is never
        // empty.
        tokens.push_back(TSynToken{GetTokenPos(), GetTokenLength(), GetTokenKind()});
        if (GetEol()) {
            break;
        }
        Next();
    }
    return tokens;
}

TSynOTLFDSyn::TSynOTLFDSyn() : TSynLayoutHighlighter(OTLFDKeywords(), u"-;>[]{}", u"") {}

TSynFEASyn::TSynFEASyn() : TSynLayoutHighlighter(FEAKeywords(), u"-;>[]{}", u"-.") {}

// Braces are not symbols in this language, so they scan as tkUnknown.
TSynVoltSyn::TSynVoltSyn() : TSynLayoutHighlighter(VoltKeywords(), u"-;>[]", u"") {}

} // namespace qm
