// The three layout-language highlighters as token tables (comments, class references, words that run on
// over "-" and ".", digits, keywords in any letter case, the end of the line), their keyword sets and
// attributes, and the Qt adapter colouring a QTextDocument.

#include "ui/designer/layout_highlighters.h"
#include "ui/designer/layout_syntax_highlighter.h"

#include "rtl/strings.h"
#include "ui/shell/qt_test_application.h"

#include <QtGui/QTextBlock>
#include <QtGui/QTextDocument>
#include <QtGui/QTextLayout>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace qm {
namespace QM_UNITY_ID {
namespace {

using K = TtkTokenKind;
using TExpected = std::vector<std::pair<std::u16string, K>>;

enum class TLanguage { otlfd, fea, volt };

std::unique_ptr<TSynLayoutHighlighter> MakeHighlighter(TLanguage aLanguage) {
    switch (aLanguage) {
    case TLanguage::otlfd:
        return std::make_unique<TSynOTLFDSyn>();
    case TLanguage::fea:
        return std::make_unique<TSynFEASyn>();
    case TLanguage::volt:
        break;
    }
    return std::make_unique<TSynVoltSyn>();
}

// The tokens of aLine as (text, kind), the end-of-line token as ("", tkNull).
TExpected Tokens(TSynLayoutHighlighter& aHighlighter, const std::u16string& aLine) {
    TExpected result;
    for (const TSynToken& token : aHighlighter.ScanLine(aLine)) {
        const auto end = std::min<size_t>(aLine.size(), static_cast<size_t>(token.Pos + token.Length));
        const auto pos = std::min<size_t>(aLine.size(), static_cast<size_t>(token.Pos));
        result.emplace_back(aLine.substr(pos, end - pos), token.Kind);
    }
    return result;
}

struct TTokenCase {
    TLanguage Language;
    std::u16string Line;
    TExpected Expected;
};

TEST(LayoutHighlighters, TokenTables) {
    const TExpected eol = {{u"", K::tkNull}};
    const std::vector<TTokenCase> cases = {
        // An empty line yields only the end-of-line token.
        {TLanguage::otlfd, u"", eol},
        {TLanguage::fea, u"", eol},
        {TLanguage::volt, u"", eol},
        // "#" after code turns the rest of the line into one comment; quotes are not recognised.
        {TLanguage::fea,
         u"sub a by b; # note",
         {{u"sub", K::tkDeclarationKeyword},
          {u" ", K::tkUnknown},
          {u"a", K::tkIdentifier},
          {u" ", K::tkUnknown},
          {u"by", K::tkDeclarationKeyword},
          {u" ", K::tkUnknown},
          {u"b", K::tkIdentifier},
          {u";", K::tkSymbol},
          {u" ", K::tkUnknown},
          {u"# note", K::tkComment},
          {u"", K::tkNull}}},
        {TLanguage::otlfd,
         u"name \"a#b\"",
         {{u"name", K::tkDeclarationKeyword},
          {u" ", K::tkUnknown},
          {u"\"", K::tkUnknown},
          {u"a", K::tkIdentifier},
          {u"#b\"", K::tkComment},
          {u"", K::tkNull}}},
        // Class references: @a.sc splits in otlfd and stays whole in feature files.
        {TLanguage::otlfd, u"@UC_Letters", {{u"@UC_Letters", K::tkClassRef}, {u"", K::tkNull}}},
        {TLanguage::otlfd,
         u"@a.sc",
         {{u"@a", K::tkClassRef}, {u".", K::tkUnknown}, {u"sc", K::tkIdentifier}, {u"", K::tkNull}}},
        {TLanguage::fea, u"@a.sc", {{u"@a.sc", K::tkClassRef}, {u"", K::tkNull}}},
        {TLanguage::volt,
         u"@a.sc",
         {{u"@a", K::tkClassRef}, {u".", K::tkUnknown}, {u"sc", K::tkIdentifier}, {u"", K::tkNull}}},
        // In feature files "-" and "." continue a word but do not start one.
        {TLanguage::fea, u"a-b", {{u"a-b", K::tkIdentifier}, {u"", K::tkNull}}},
        {TLanguage::fea,
         u"-a .b",
         {{u"-", K::tkSymbol},
          {u"a", K::tkIdentifier},
          {u" ", K::tkUnknown},
          {u".", K::tkUnknown},
          {u"b", K::tkIdentifier},
          {u"", K::tkNull}}},
        {TLanguage::otlfd,
         u"a-b",
         {{u"a", K::tkIdentifier}, {u"-", K::tkSymbol}, {u"b", K::tkIdentifier}, {u"", K::tkNull}}},
        // Digits are one-character unknown tokens; after a letter they are part of the word.
        {TLanguage::otlfd, u"12", {{u"1", K::tkUnknown}, {u"2", K::tkUnknown}, {u"", K::tkNull}}},
        {TLanguage::otlfd, u"a12", {{u"a12", K::tkIdentifier}, {u"", K::tkNull}}},
        {TLanguage::otlfd, u"_x", {{u"_x", K::tkIdentifier}, {u"", K::tkNull}}},
        // lookupflags is otlfd's keyword; feature files have lookupflag.
        {TLanguage::otlfd, u"lookupflags", {{u"lookupflags", K::tkDeclarationKeyword}, {u"", K::tkNull}}},
        {TLanguage::fea, u"lookupflag", {{u"lookupflag", K::tkDeclarationKeyword}, {u"", K::tkNull}}},
        {TLanguage::fea, u"lookupflags", {{u"lookupflags", K::tkIdentifier}, {u"", K::tkNull}}},
        // Keywords in any letter case.
        {TLanguage::volt, u"def_glyph", {{u"def_glyph", K::tkSection}, {u"", K::tkNull}}},
        {TLanguage::volt, u"DEF_GLYPH", {{u"DEF_GLYPH", K::tkSection}, {u"", K::tkNull}}},
        {TLanguage::volt, u"BY", {{u"BY", K::tkSymbol}, {u"", K::tkNull}}},
        {TLanguage::volt,
         u"PPOSITIONING_PPEM",
         {{u"PPOSITIONING_PPEM", K::tkDeclarationKeyword}, {u"", K::tkNull}}},
        {TLanguage::volt, u"POSITIONING_PPEM", {{u"POSITIONING_PPEM", K::tkIdentifier}, {u"", K::tkNull}}},
        {TLanguage::volt, u"skip_marks", {{u"skip_marks", K::tkLookupFlags}, {u"", K::tkNull}}},
        {TLanguage::otlfd, u"FEATURE", {{u"FEATURE", K::tkSection}, {u"", K::tkNull}}},
        {TLanguage::otlfd, u"ignoremarks", {{u"ignoremarks", K::tkLookupFlags}, {u"", K::tkNull}}},
        {TLanguage::fea, u"LanguageSystem", {{u"LanguageSystem", K::tkSection}, {u"", K::tkNull}}},
        // Symbol characters differ: VOLT has no braces.
        {TLanguage::otlfd,
         u"{[>]};",
         {{u"{", K::tkSymbol},
          {u"[", K::tkSymbol},
          {u">", K::tkSymbol},
          {u"]", K::tkSymbol},
          {u"}", K::tkSymbol},
          {u";", K::tkSymbol},
          {u"", K::tkNull}}},
        {TLanguage::volt, u"{}", {{u"{", K::tkUnknown}, {u"}", K::tkUnknown}, {u"", K::tkNull}}},
        // Line breaks: CR LF is one token, a lone CR or LF one each.
        {TLanguage::otlfd,
         u"a\r\n\rb\n",
         {{u"a", K::tkIdentifier},
          {u"\r\n", K::tkUnknown},
          {u"\r", K::tkUnknown},
          {u"b", K::tkIdentifier},
          {u"\n", K::tkUnknown},
          {u"", K::tkNull}}},
        // Characters outside ASCII are unknown, one code unit each; a lone "@" is a class reference.
        {TLanguage::fea, u"\u00E9@", {{u"\u00E9", K::tkUnknown}, {u"@", K::tkClassRef}, {u"", K::tkNull}}},
    };
    for (const TTokenCase& test : cases) {
        auto highlighter = MakeHighlighter(test.Language);
        EXPECT_EQ(Tokens(*highlighter, test.Line), test.Expected)
            << "line \"" << Utf16ToUtf8(test.Line) << "\", language " << static_cast<int>(test.Language);
    }
}

TEST(LayoutHighlighters, EndOfLineStaysAndRangeIsZero) {
    TSynFEASyn highlighter;
    highlighter.SetLine(u"a", 0);
    EXPECT_FALSE(highlighter.GetEol());
    highlighter.Next();
    EXPECT_TRUE(highlighter.GetEol());
    EXPECT_EQ(highlighter.GetTokenKind(), K::tkNull);
    EXPECT_EQ(highlighter.GetTokenAttribute(), nullptr);
    highlighter.Next(); // past the end nothing moves
    EXPECT_TRUE(highlighter.GetEol());
    EXPECT_EQ(highlighter.GetTokenPos(), 1);
    highlighter.SetRange(7);
    EXPECT_EQ(highlighter.GetRange(), 0);
    highlighter.ResetRange();
    EXPECT_EQ(highlighter.GetRange(), 0);
}

TEST(LayoutHighlighters, KeywordSets) {
    TSynOTLFDSyn otlfd;
    TSynFEASyn fea;
    TSynVoltSyn volt;
    EXPECT_EQ(otlfd.KeywordCount(), 42);
    EXPECT_EQ(fea.KeywordCount(), 50);
    EXPECT_EQ(volt.KeywordCount(), 86);
    // Every spelling is distinct without regard to letter case.
    for (TSynLayoutHighlighter* highlighter : std::vector<TSynLayoutHighlighter*>{&otlfd, &fea, &volt}) {
        const std::u16string words = highlighter->GetKeyWords();
        EXPECT_EQ(std::count(words.begin(), words.end(), u',') + 1, highlighter->KeywordCount());
        EXPECT_EQ(words.find(u' '), std::u16string::npos);
    }
    const std::u16string otlfdWords = otlfd.GetKeyWords();
    EXPECT_TRUE(otlfdWords.starts_with(u"anchor,backtrack,characters,class,context,"));
    // Upper case is compared: "_" sorts after the letters, a prefix before its longer words.
    const std::u16string voltWords = volt.GetKeyWords();
    EXPECT_TRUE(voltWords.starts_with(u"ADJUST_BY,ADJUST_PAIR,ADJUST_SINGLE,ADV,"));
    EXPECT_NE(voltWords.find(u"END,END_ADJUST,"), std::u16string::npos);
    EXPECT_NE(otlfdWords.find(u",NULL,option,PairPosFormat1,params,pos,"), std::u16string::npos);
    EXPECT_NE(fea.GetKeyWords().find(u"excludeDFLT,exclude_dflt,"), std::u16string::npos);
    EXPECT_TRUE(volt.IsKeyword(u"pPositioning_Ppem"));
    EXPECT_FALSE(volt.IsKeyword(u"POSITIONING_PPEM"));
}

TEST(LayoutHighlighters, Attributes) {
    TSynVoltSyn volt;
    struct TAttributeCase {
        std::u16string Name;
        bool Bold;
        bool Italic;
        TColor Foreground;
    };
    const std::vector<TAttributeCase> expected = {
        {u"ClassRef", true, false, 0x008080},
        {u"Comment", false, true, 0x808000},
        {u"DeclarationKeyword", true, false, 0x008000},
        {u"Identifier", false, false, kSynNoColor},
        {u"LookupFlags", true, false, 0x800080},
        {u"Section", true, false, 0x800000},
        {u"Symbol", true, false, 0x808080},
    };
    ASSERT_EQ(volt.Attributes().size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        const TSynHighlighterAttributes& attribute = *volt.Attributes()[i];
        EXPECT_EQ(attribute.Name, expected[i].Name);
        EXPECT_EQ(attribute.FriendlyName, expected[i].Name);
        EXPECT_EQ(attribute.Bold, expected[i].Bold) << i;
        EXPECT_EQ(attribute.Italic, expected[i].Italic) << i;
        EXPECT_EQ(attribute.Foreground, expected[i].Foreground) << i;
        EXPECT_EQ(attribute.Background, kSynNoColor) << i;
    }
    // BY is shown with the Symbol attribute; unknown characters with Identifier.
    volt.SetLine(u"BY", 0);
    EXPECT_EQ(volt.GetTokenAttribute(), &volt.fSymbolAttri);
    volt.SetLine(u"1", 0);
    EXPECT_EQ(volt.GetTokenAttribute(), &volt.fIdentifierAttri);
    EXPECT_EQ(volt.GetDefaultAttribute(TSynGenericAttribute::Comment), &volt.fCommentAttri);
    EXPECT_EQ(volt.GetDefaultAttribute(TSynGenericAttribute::Identifier), &volt.fIdentifierAttri);
    EXPECT_EQ(volt.GetDefaultAttribute(TSynGenericAttribute::Symbol), &volt.fSymbolAttri);
    EXPECT_EQ(volt.GetDefaultAttribute(TSynGenericAttribute::Keyword), nullptr);
    EXPECT_EQ(volt.GetDefaultAttribute(TSynGenericAttribute::String), nullptr);
    EXPECT_EQ(volt.GetDefaultAttribute(TSynGenericAttribute::Whitespace), nullptr);
    EXPECT_EQ(volt.DefaultFilter(), u"All files (*.*)|*.*");
    EXPECT_EQ(volt.GetSampleSource(), u"Sample source for: \r\nSyntax Parser/Highlighter");
    EXPECT_FALSE(volt.CaseSensitive());
}

// The formats laid over a block, as (start, length, format) ranges.
std::vector<QTextLayout::FormatRange> FormatsOf(const QTextDocument& aDocument, int aBlock) {
    const QTextBlock block = aDocument.findBlockByNumber(aBlock);
    QList<QTextLayout::FormatRange> ranges = block.layout()->formats();
    std::vector<QTextLayout::FormatRange> result(ranges.begin(), ranges.end());
    std::sort(result.begin(), result.end(), [](const auto& a, const auto& b) { return a.start < b.start; });
    return result;
}

TEST(LayoutSyntaxHighlighter, ColoursADocument) {
    testing::TestApplication();
    TSynFEASyn fea;
    TSynOTLFDSyn otlfd;
    QTextDocument document(QStringLiteral("@a.sc\nsub x; # c"));
    TLayoutSyntaxHighlighter highlighter(&fea, &document);
    highlighter.rehighlight();

    const QColor olive(128, 128, 0);
    std::vector<QTextLayout::FormatRange> ranges = FormatsOf(document, 0);
    ASSERT_EQ(ranges.size(), 1u);
    EXPECT_EQ(ranges[0].start, 0);
    EXPECT_EQ(ranges[0].length, 5);
    EXPECT_EQ(ranges[0].format.foreground().color(), olive);
    EXPECT_EQ(ranges[0].format.fontWeight(), QFont::Bold);
    EXPECT_EQ(document.findBlockByNumber(0).userState(), 0);

    // "sub" green bold, ";" grey bold, the comment teal italic; identifiers keep the editor's colour.
    bool sawComment = false;
    for (const QTextLayout::FormatRange& range : FormatsOf(document, 1)) {
        if (range.start == 0) {
            EXPECT_EQ(range.length, 3);
            EXPECT_EQ(range.format.foreground().color(), QColor(0, 128, 0));
            EXPECT_EQ(range.format.fontWeight(), QFont::Bold);
        } else if (range.start == 5) {
            EXPECT_EQ(range.format.foreground().color(), QColor(128, 128, 128));
        } else if (range.start == 7) {
            sawComment = true;
            EXPECT_EQ(range.length, 3);
            EXPECT_EQ(range.format.foreground().color(), QColor(0, 128, 128));
            EXPECT_TRUE(range.format.fontItalic());
        } else {
            EXPECT_FALSE(range.format.hasProperty(QTextFormat::ForegroundBrush)) << range.start;
        }
    }
    EXPECT_TRUE(sawComment);

    // Switching to otlfd splits the class reference: "@a" olive, then plain text.
    highlighter.SetHighlighter(&otlfd);
    ranges = FormatsOf(document, 0);
    ASSERT_FALSE(ranges.empty());
    EXPECT_EQ(ranges[0].start, 0);
    EXPECT_EQ(ranges[0].length, 2);
    EXPECT_EQ(ranges[0].format.foreground().color(), olive);
    for (size_t i = 1; i < ranges.size(); ++i) {
        EXPECT_FALSE(ranges[i].format.hasProperty(QTextFormat::ForegroundBrush));
    }
    highlighter.SetHighlighter(nullptr);
    EXPECT_TRUE(FormatsOf(document, 0).empty());
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
