/*
 * Checks the VOLT tokenizer and the token walker on short sources by comparing exact text. The
 * tokenizer tests compare whole dumps, keyword spellings and token descriptions, so a shifted
 * position or a changed token type shows up at once. The walker tests tokenize a source into a
 * fixture that ties the token list, the message output, the error handler and the walker together,
 * then check moves and raised messages. A walker test keeps one walker whose position carries over
 * from call to call, so the order of its lines matters.
 */
#include "languages/framework/compiler_output.h"
#include "languages/framework/parser_error_handler.h"
#include "languages/volt/volt_token_walker.h"
#include "languages/volt/volt_tokenizer.h"

#include <gtest/gtest.h>

#include <string>

namespace QM_UNITY_ID {
namespace {

using qm::TVOLTKeyword;
using qm::TVOLTToken;
using qm::TVoltTokenType;
using TTokens = qm::TTokenList<TVOLTToken>;

std::u16string Dump(std::u16string_view aSource) {
    TTokens tokens;
    qm::TVOLTTokenizer().Tokenize(aSource, &tokens);
    return tokens.DumpToString();
}

// Both spelling and number are expected: a keyword inserted ahead of 79 or 85 shifts the enum and
// fails here, even if the text table was shifted with it.
TEST(VOLTTokenizer, KeywordTableKeepsVOLTsSpellings) {
    EXPECT_EQ(qm::VOLTKeywordText(TVOLTKeyword::kwDefGlyph), u"DEF_GLYPH");
    EXPECT_EQ(qm::VOLTKeywordText(TVOLTKeyword::kwPositioningPPWM), u"PPOSITIONING_PPEM");
    EXPECT_EQ(static_cast<int>(TVOLTKeyword::kwPositioningPPWM), 79);
    EXPECT_EQ(qm::VOLTKeywordText(TVOLTKeyword::kwComments), u"COMMENTS");
    EXPECT_EQ(static_cast<int>(TVOLTKeyword::kwComments), 85);
}

// Each source with its whole dump: letter case of keywords, the misspelt keyword, quotes glued to words,
// CR LF inside a quote, tabs, data words of any characters, an unclosed quote, the empty text.
TEST(VOLTTokenizer, DumpsOfSmallSources) {
    const struct {
        std::u16string_view Source;
        std::u16string_view Dump;
    } cases[] = {
        {u"def_glyph Def_Glyph DEF_GLYPH",
         u"[1:1] [Keyword] [DEF_GLYPH]\r\n[1:11] [Keyword] [DEF_GLYPH]\r\n[1:21] [Keyword] [DEF_GLYPH]\r\n"
         u"[1:30] [End-Of-Data] []\r\n"},
        {u"POSITIONING_PPEM PPOSITIONING_PPEM", u"[1:1] [Data] [POSITIONING_PPEM]\r\n[1:18] [Keyword] "
                                                u"[PPOSITIONING_PPEM]\r\n[1:35] [End-Of-Data] []\r\n"},
        {u"GLYPH\"a\"END", u"[1:1] [Keyword] [GLYPH]\r\n[1:6] [QuotedText] [a]\r\n[1:9] [Keyword] [END]\r\n"
                           u"[1:12] [End-Of-Data] []\r\n"},
        {u"\"a\r\nb\" X", u"[1:1] [QuotedText] [a\rb]\r\n[2:4] [Data] [X]\r\n[2:5] [End-Of-Data] []\r\n"},
        {u"ID\t-12\t0x1F a.b #x",
         u"[1:1] [Keyword] [ID]\r\n[1:4] [Data] [-12]\r\n[1:8] [Data] [0x1F]\r\n"
         u"[1:13] [Data] [a.b]\r\n[1:17] [Data] [#x]\r\n[1:19] [End-Of-Data] []\r\n"},
        {u"END\nEND\rEND", u"[1:1] [Keyword] [END]\r\n[2:1] [Keyword] [END]\r\n[3:1] [Keyword] [END]\r\n"
                           u"[3:4] [End-Of-Data] []\r\n"},
        {u"NAME \"open end",
         u"[1:1] [Keyword] [NAME]\r\n[1:6] [QuotedText] [open end]\r\n[1:15] [End-Of-Data] []\r\n"},
        {u"", u"[1:1] [End-Of-Data] []\r\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Dump(c.Source), c.Dump) << std::string(c.Source.begin(), c.Source.end());
    }
}

TEST(VOLTTokenizer, KeywordTokensKeepTheirWrittenFormAndDescribeByTable) {
    TTokens tokens;
    qm::TVOLTTokenizer().Tokenize(u"Def_Glyph \"x\" y", &tokens);
    const TVOLTToken* first = tokens.First();
    EXPECT_TRUE(first->IsKeyword(TVOLTKeyword::kwDefGlyph));
    EXPECT_EQ(first->fValue, u"Def_Glyph");
    EXPECT_EQ(first->Description(), u"keyword \"DEF_GLYPH\"");
    const TVOLTToken* second = TTokens::NextOf(first);
    EXPECT_EQ(second->Description(), u"\"x\"");
    // Two steps past "x" lie y and then the end-of-data token, whose empty value is described as a
    // bare pair of quotes.
    EXPECT_EQ(TTokens::NextOf(TTokens::NextOf(second))->Description(), u"\"\"");
    // Renaming a token makes it data.
    TVOLTToken* renamed = TTokens::NextOf(first);
    renamed->SetValue(u"x_ref");
    EXPECT_EQ(renamed->fTokenType, TVoltTokenType::ttData);
}

// The members are initialized in the order declared, and each takes the address of an earlier one,
// so keep Tokens, Output, Errors, Walker in this order. The constructor body fills Tokens last;
// the walker is therefore built over a still empty list.
struct TWalkerFixture {
    explicit TWalkerFixture(std::u16string_view aSource) { qm::TVOLTTokenizer().Tokenize(aSource, &Tokens); }
    TTokens Tokens;
    qm::TCompilerOutput<TVOLTToken> Output{nullptr};
    qm::TParserErrorHandler<TVOLTToken> Errors{&Output};
    qm::TVOLTTokenWalker Walker{&Tokens, &Errors};
};

// Runs the action and returns the text of the qm::Exception it raises, or "no error" when it
// returns normally. Exceptions of other kinds pass through and fail the test.
std::string MessageOf(const std::function<void()>& aAction) {
    try {
        aAction();
    } catch (const qm::Exception& e) {
        // The message without the raising class's name in front.
        const std::u16string text = e.Message();
        // Only the first dot splits the text. Without a dot, npos + 1 wraps to 0 and the whole
        // message is returned.
        const size_t dot = text.find(u'.');
        return std::string(text.begin() + static_cast<std::ptrdiff_t>(dot + 1), text.end());
    }
    return "no error";
}

TEST(VOLTTokenWalker, TestsMoveOnlyOnAMatchAndNeverOntoTheEnd) {
    TWalkerFixture f(u"GLYPH \"a\" 12");
    EXPECT_FALSE(f.Walker.NextIfKeyword(TVOLTKeyword::kwGroup));
    EXPECT_EQ(f.Walker.Pivot(), nullptr);
    EXPECT_TRUE(f.Walker.NextIfKeyword(TVOLTKeyword::kwGlyph));
    EXPECT_FALSE(f.Walker.NextIfType(TVoltTokenType::ttData));
    EXPECT_TRUE(f.Walker.NextIfNotType(TVoltTokenType::ttData));
    EXPECT_TRUE(f.Walker.NextIfType(TVoltTokenType::ttData));
    // The next token is end-of-data, which is not ttData either, yet the test answers false and
    // the pivot stays on 12.
    EXPECT_FALSE(f.Walker.NextIfNotType(TVoltTokenType::ttData));
    EXPECT_EQ(f.Walker.Pivot()->fValue, u"12");
    EXPECT_EQ(MessageOf([&] { f.Walker.NextExpectType(TVoltTokenType::ttData); }), "Unexpected EOF");
}

// A failed expectation still consumes its token: the three calls report GLYPH at 1, "a" at 7 and
// 12 at 11 in turn, without any move between them.
TEST(VOLTTokenWalker, ExpectErrorsNameWhatWasExpectedAndWhatWasFound) {
    TWalkerFixture f(u"GLYPH \"a\" 12 END");
    EXPECT_EQ(MessageOf([&] { f.Walker.NextExpectKeyword(TVOLTKeyword::kwGroup); }),
              "Syntax error line 1 at position 1 \"GROUP\" expected but keyword \"GLYPH\" found");
    EXPECT_EQ(MessageOf([&] { f.Walker.NextExpectKeyword(); }),
              "Syntax error line 1 at position 7 \"<keyword>\" expected but \"a\" found");
    EXPECT_EQ(MessageOf([&] { f.Walker.NextExpectType(TVoltTokenType::ttQuotedText); }),
              "Syntax error line 1 at position 11 \"<quotedtext>\" expected but \"12\" found");
    // END comes next and would match, so the message shows that the cancel is checked even by
    // calls that otherwise only answer true or false.
    f.Walker.Cancel();
    EXPECT_EQ(MessageOf([&] { f.Walker.NextIfKeyword(TVOLTKeyword::kwEnd); }), "TokenWalker cancelled");
}

} // namespace
} // namespace QM_UNITY_ID
