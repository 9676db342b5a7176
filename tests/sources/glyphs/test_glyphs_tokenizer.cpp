// The .glyphs tokenizer: token kinds and places, quoted texts with their escapes, comments, and the
// walker's expectations.

#include "rtl/strings.h"
#include "sources/glyphs/glyphs_token_walker.h"
#include "sources/glyphs/glyphs_tokenizer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qm {
namespace QM_UNITY_ID {
namespace {

std::string DumpOf(const std::u16string& aText) {
    TTokenList<TGlyphsToken> tokens;
    TGlyphsTokenizer().Tokenize(aText, &tokens);
    return Utf16ToUtf8(tokens.DumpToString());
}

// The value of the only token before the end-of-data token.
std::u16string OnlyValue(const std::u16string& aText) {
    TTokenList<TGlyphsToken> tokens;
    TGlyphsTokenizer().Tokenize(aText, &tokens);
    EXPECT_EQ(tokens.Count(), 2) << Utf16ToUtf8(tokens.DumpToString());
    return tokens.First()->fValue;
}

TEST(GlyphsTokenizer, TokensCarryKindValueLineAndColumn) {
    EXPECT_EQ(DumpOf(u"{a = 1;}"), "[1:1] [CurlyBracketOpen] [{]\r\n"
                                   "[1:2] [Identifier] [a]\r\n"
                                   "[1:4] [Equal] [=]\r\n"
                                   "[1:6] [Identifier] [1]\r\n"
                                   "[1:7] [Semicolon] [;]\r\n"
                                   "[1:8] [CurlyBracketClose] [}]\r\n"
                                   "[1:9] [<END-OF-DATA>] []\r\n");
    EXPECT_EQ(DumpOf(u"( ) [ ] @ : , < > 'abc'"), "[1:1] [ParenthesisOpen] [(]\r\n"
                                                  "[1:3] [ParenthesisClose] [)]\r\n"
                                                  "[1:5] [BracketOpen] [[]\r\n"
                                                  "[1:7] [BracketClose] []]\r\n"
                                                  "[1:9] [At] [@]\r\n"
                                                  "[1:11] [Colon] [:]\r\n"
                                                  "[1:13] [Comma] [,]\r\n"
                                                  "[1:15] [Lesser-Than] [<]\r\n"
                                                  "[1:17] [Greater-Than] [>]\r\n"
                                                  "[1:19] [SingleQuote] [']\r\n"
                                                  "[1:20] [Identifier] [abc]\r\n"
                                                  "[1:23] [SingleQuote] [']\r\n"
                                                  "[1:24] [<END-OF-DATA>] []\r\n");
}

TEST(GlyphsTokenizer, LineBreaksAndComments) {
    // CR LF is one line break, LF CR two; a comment runs to the end of its line and stays a token.
    EXPECT_EQ(DumpOf(u"a\r\nb\n\rc # note ; x\n\td"), "[1:1] [Identifier] [a]\r\n"
                                                      "[2:1] [Identifier] [b]\r\n"
                                                      "[4:1] [Identifier] [c]\r\n"
                                                      "[4:3] [LineComment] [# note ; x]\r\n"
                                                      "[5:2] [Identifier] [d]\r\n"
                                                      "[5:3] [<END-OF-DATA>] []\r\n");
    // Numbers, dotted names and characters beyond Latin-1 are words.
    EXPECT_EQ(DumpOf(u"-3.5 public.kern1.A \u00e4\u20acx"), "[1:1] [Identifier] [-3.5]\r\n"
                                                            "[1:6] [Identifier] [public.kern1.A]\r\n"
                                                            "[1:21] [Identifier] [\u00e4\u20acx]\r\n"
                                                            "[1:24] [<END-OF-DATA>] []\r\n");
}

TEST(GlyphsTokenizer, QuotedTextsDecodeTheirEscapes) {
    struct TCase {
        std::u16string Text;
        std::u16string Value;
    };
    const std::vector<TCase> cases = {
        {u"\"A\\\"B\"", u"\"A\"B\""},
        {u"\"a\\\\b\"", u"\"a\\b\""},
        {u"\"x # y\"", u"\"x # y\""},
        // Octal 012 is a line break, written CR LF; right after a CR only its LF is added.
        {u"\"a\\012b\"", u"\"a\r\nb\""},
        {u"\"a\r\\012b\"", u"\"a\r\nb\""},
        // The octal escape is a zero and two digits: 8 times the first plus the second.
        {u"\"\\0101\\000\"", u"\"\b1\""},
        {u"\"\\101\"", u"\"\\101\""},
        {u"\"\\U2019\"", u"\"\u2019\""},
        {u"\"a\\U0000b\"", u"\"ab\""},
        {u"\"\\U000A\"", u"\"\r\n\""},
        // Two escapes in a row make a surrogate pair.
        {u"\"\\UD83D\\UDE00\"", u"\"\U0001F600\""},
        // Four characters that are no hexadecimal number are dropped.
        {u"\"a\\Uxyzwb\"", u"\"ab\""},
        // An unknown escape keeps its backslash.
        {u"\"a\\nb\"", u"\"a\\nb\""},
        // Raw line breaks stay as written, CR LF included.
        {u"\"a\r\nb\nc\rd\"", u"\"a\r\nb\nc\rd\""},
        // An unclosed text runs to the end.
        {u"\"abc", u"\"abc\""},
        {u"\"abc\\", u"\"abc\""},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(Utf16ToUtf8(OnlyValue(c.Text)), Utf16ToUtf8(c.Value)) << Utf16ToUtf8(c.Text);
    }
}

TEST(GlyphsTokenizer, QuotedTextCountsItsLines) {
    EXPECT_EQ(DumpOf(u"\"a\r\nb\" c"), "[1:1] [QuotedText] [\"a\r\nb\"]\r\n"
                                       "[2:4] [Identifier] [c]\r\n"
                                       "[2:5] [<END-OF-DATA>] []\r\n");
}

TEST(GlyphsTokenizer, MalformedEscapes) {
    // An octal escape without two octal digits ends the text there; the rest is scanned as input.
    EXPECT_EQ(DumpOf(u"\"a\\09\""), "[1:1] [QuotedText] [\"a\"]\r\n"
                                    "[1:5] [Identifier] [9]\r\n"
                                    "[1:6] [QuotedText] [\"\"]\r\n"
                                    "[1:7] [<END-OF-DATA>] []\r\n");
    TTokenList<TGlyphsToken> tokens;
    try {
        TGlyphsTokenizer().Tokenize(u"\"\\U12\"", &tokens);
        FAIL() << "no error";
    } catch (const ETokenizerException& e) {
        EXPECT_NE(e.Message().find(u"Tokenizer out of data at line 1, column 4"), std::u16string::npos)
            << e.what();
    }
}

TEST(GlyphsTokenWalker, ExpectationsAndEndOfData) {
    TTokenList<TGlyphsToken> tokens;
    TGlyphsTokenizer().Tokenize(u"{ key ; abcde", &tokens);
    TParserErrorHandler<TGlyphsToken> errors(nullptr);
    TGlyphsTokenWalker walker(&tokens, &errors);
    EXPECT_FALSE(walker.NextIfType(TGlyphsTokenType::ttSemicolon));
    EXPECT_EQ(walker.Pivot()->fTokenType, TGlyphsTokenType::ttCurlyBracketOpen);
    EXPECT_TRUE(walker.NextIfType(TGlyphsTokenType::ttIdentifier));
    EXPECT_FALSE(walker.NextIfNotType(TGlyphsTokenType::ttSemicolon));
    try {
        walker.CheckPivotType(TGlyphsTokenType::ttEqual);
        FAIL() << "no error";
    } catch (const EParserException& e) {
        EXPECT_NE(e.Message().find(u"\"=\" expected but \"key\" found"), std::u16string::npos) << e.what();
    }
    walker.SkipNextExpectType(TGlyphsTokenType::ttSemicolon);
    EXPECT_EQ(walker.Pivot()->fValue, u"abcde");
    try {
        walker.NextExpectType(TGlyphsTokenType::ttIdentifier);
        FAIL() << "no error";
    } catch (const ETokenWalkerEOFException& e) {
        EXPECT_NE(e.Message().find(u"Unexpected EOF"), std::u16string::npos) << e.what();
    }
    walker.Cancel();
    EXPECT_THROW(walker.NextIfType(TGlyphsTokenType::ttIdentifier), ETokenWalkerCancelled);
}

TEST(GlyphsTokenWalker, TagLongerThanFourCharacters) {
    TTokenList<TGlyphsToken> tokens;
    TGlyphsTokenizer().Tokenize(u"liga abcde", &tokens);
    TParserErrorHandler<TGlyphsToken> errors(nullptr);
    TGlyphsTokenWalker walker(&tokens, &errors);
    walker.Next();
    try {
        walker.NextExpectTag(u"feature");
        FAIL() << "no error";
    } catch (const EParserException& e) {
        EXPECT_NE(e.Message().find(u"\"abcde\" is not a valid feature tag"), std::u16string::npos)
            << e.what();
    }
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
