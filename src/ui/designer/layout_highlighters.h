#pragma once
// The syntax highlighters of the layout code editor, one per layout language: TSynOTLFDSyn for otlfd
// source, TSynFEASyn for Adobe feature files and TSynVoltSyn for VOLT project source. They colour text
// only; the compilers check it. The editor hands a highlighter one line at a time and asks for the next
// token, its kind and its attribute; no state is carried from one line to the next. The Qt editor reaches
// them through TLayoutSyntaxHighlighter (layout_syntax_highlighter.h).

#include "foundation/colors.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace qm {

enum class TtkTokenKind : uint8_t {
    tkClassRef,
    tkComment,
    tkDeclarationKeyword,
    tkIdentifier,
    tkLookupFlags,
    tkNull,
    tkSection,
    tkSymbol,
    tkUnknown
};

// The editor's own text colour, for attributes that set none.
inline constexpr TColor kSynNoColor = 0x1FFFFFFF;

// A display attribute: its stored and friendly names, style and text colour as 0x00BBGGRR (kSynNoColor: the
// editor's default); no background colour.
struct TSynHighlighterAttributes {
    std::u16string Name;
    std::u16string FriendlyName;
    bool Bold = false;
    bool Italic = false;
    TColor Foreground = kSynNoColor;
    TColor Background = kSynNoColor;
};

// The platform's generic attribute requests.
enum class TSynGenericAttribute : uint8_t { Comment, Identifier, Keyword, String, Symbol, Whitespace };

// One scanned token: start (0-based code unit), length and kind.
struct TSynToken {
    int32_t Pos = 0;
    int32_t Length = 0;
    TtkTokenKind Kind = TtkTokenKind::tkNull;
    bool operator==(const TSynToken&) const = default;
};

// The family's scanner; the three languages differ in their keywords and two character sets.
class TSynLayoutHighlighter {
public:
    // A language's keywords: each one's kind by its upper-case form, and the spellings as listed.
    struct TKeywordTable {
        std::unordered_map<std::u16string, TtkTokenKind> Kinds;
        std::vector<std::u16string> Spellings;
    };

    virtual ~TSynLayoutHighlighter() = default;
    TSynLayoutHighlighter(const TSynLayoutHighlighter&) = delete;
    TSynLayoutHighlighter& operator=(const TSynLayoutHighlighter&) = delete;

    // Starts scanning aLine and scans its first token.
    void SetLine(std::u16string_view aLine, int32_t aLineNumber);
    // Scans the token after the current one.
    void Next();
    // True once the end-of-line token is the current one.
    bool GetEol() const { return fRun == static_cast<int32_t>(fLine.size()) + 1; }
    TtkTokenKind GetTokenKind() const { return fTokenId; }
    int32_t GetTokenPos() const { return fTokenPos; }
    int32_t GetTokenLength() const { return fRun - fTokenPos; }
    std::u16string GetToken() const;
    // The attribute the current token is shown with; none for the end of the line.
    const TSynHighlighterAttributes* GetTokenAttribute() const;
    const TSynHighlighterAttributes* GetDefaultAttribute(TSynGenericAttribute aIndex) const;

    // No state carries over between lines: the range is always 0.
    int32_t GetRange() const { return 0; }
    void SetRange(int32_t aValue) { (void)aValue; }
    void ResetRange() {}

    // The keywords joined by commas, sorted alphabetically without regard to letter case.
    std::u16string GetKeyWords() const;
    bool IsKeyword(std::u16string_view aWord) const;
    int32_t KeywordCount() const { return static_cast<int32_t>(fKeywords.Spellings.size()); }

    bool CaseSensitive() const { return false; }
    std::u16string DefaultFilter() const { return u"All files (*.*)|*.*"; }
    std::u16string GetLanguageName() const { return {}; }
    std::u16string GetFriendlyLanguageName() const { return {}; }
    std::u16string GetSampleSource() const { return u"Sample source for: \r\nSyntax Parser/Highlighter"; }

    // The attributes in the order the constructor creates them.
    const std::vector<const TSynHighlighterAttributes*>& Attributes() const { return fAttributes; }

    // Scans a whole line: every token up to and including the end-of-line token.
    std::vector<TSynToken> ScanLine(std::u16string_view aLine);

    TSynHighlighterAttributes fClassRefAttri;
    TSynHighlighterAttributes fCommentAttri;
    TSynHighlighterAttributes fDeclarationKeywordAttri;
    TSynHighlighterAttributes fIdentifierAttri;
    TSynHighlighterAttributes fLookupFlagsAttri;
    TSynHighlighterAttributes fSectionAttri;
    TSynHighlighterAttributes fSymbolAttri;

protected:
    TSynLayoutHighlighter(const TKeywordTable& aKeywords, std::u16string_view aSymbolChars,
                          std::u16string_view aExtraIdentChars);

private:
    bool IsIdentChar(char16_t aChar) const;
    bool IsSymbolChar(char16_t aChar) const;
    void IdentifierRun();
    TtkTokenKind WordKind(std::u16string_view aWord) const;

    const TKeywordTable& fKeywords;
    std::u16string fSymbolChars;
    std::u16string fExtraIdentChars;
    std::vector<const TSynHighlighterAttributes*> fAttributes;
    std::u16string fLine;
    int32_t fRun = 0;
    int32_t fTokenPos = 0;
    TtkTokenKind fTokenId = TtkTokenKind::tkNull;
};

// The system's own otlfd language.
class TSynOTLFDSyn : public TSynLayoutHighlighter {
public:
    TSynOTLFDSyn();
};

// Adobe feature files: "-" and "." continue a word, so glyph names such as a.sc stay one token.
class TSynFEASyn : public TSynLayoutHighlighter {
public:
    TSynFEASyn();
};

// VOLT project source; ADJUST_BY, AT, BY, ON and TO are shown as symbols.
class TSynVoltSyn : public TSynLayoutHighlighter {
public:
    TSynVoltSyn();
};

} // namespace qm
