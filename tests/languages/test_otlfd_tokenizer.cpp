/*
 * Runs short otlfd sources through the tokenizer and the token walker and compares the results
 * exactly: types, positions, values, names and error messages. Most tokenizer tests compare a text
 * dump of the token list; the others read the tokens themselves or call the name and keyword
 * functions directly. The walker tests share a fixture in which the compiler options feed the
 * output, the output feeds the error handler, and the walker gets the tokens and that handler. A
 * failed expectation therefore shows up twice, as an exception and as a recorded message. A test
 * must call Walk before it uses the walker, since Walk fills the token list and creates the
 * walker.
 */
#include "languages/framework/compiler_output.h"
#include "languages/framework/parser_error_handler.h"
#include "languages/otlfd/otlfd_token_walker.h"
#include "languages/otlfd/otlfd_tokenizer.h"

#include "rtl/strings.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace QM_UNITY_ID {
namespace {

using qm::TOTLFDToken;
using qm::TOTLFKeyword;
using qm::TOTLFTokenType;
using TTokens = qm::TTokenList<TOTLFDToken>;

// The dump has one "[line:column] [type] [value]" line per token, the end of data included, so an
// expected text has to account for everything in the source and even an empty source gives one
// line.
std::u16string Dump(std::u16string_view aSource) {
    TTokens tokens;
    qm::TOTLFDTokenizer().Tokenize(aSource, &tokens);
    return tokens.DumpToString();
}

// Puts CR LF after each line, the last one too, because the dump ends that way and is compared as
// a whole: {"a", "b"} gives "a\r\nb\r\n".
std::u16string Lines(std::initializer_list<std::u16string_view> aLines) {
    std::u16string text;
    for (std::u16string_view line : aLines) {
        text += line;
        text += u"\r\n";
    }
    return text;
}

// A whole top level: scripts with their languages, features, classes and a group, glyphs named by
// name, by "uni" code and by index, ranges, both comment forms, CR LF, LF and CR line breaks and tabs.
TEST(OTLFDTokenizer, GoldenDumpOfATopLevelSource) {
    const std::u16string source = u"# otlfd source\r\n"
                                  u"script latn {\r\n"
                                  u"\tfeature kern;\r\n"
                                  u"\tlanguage TRK {\r\n"
                                  u"\t\tfeature \"liga 2\";\r\n"
                                  u"\t}\r\n"
                                  u"}\n"
                                  u"FEATURE kern kern { lookup K1; params P; } // pairs\n"
                                  u"class @lc [a-z uni0041 17 \"a.sc\" @UC];\r"
                                  u"Group @num [zero-nine one.sub- two.sub];";
    // Keywords are dumped in their listed spelling, so "FEATURE" shows as "feature". "@lc" is two
    // tokens, at columns 7 and 8, and "17" is an identifier like the other glyph names. Blanks
    // give no token but count as columns: in "one.sub- two.sub" the dash is at 30 and the next
    // name at 32.
    const std::u16string expected = Lines({
        u"[1:1] [LineComment] [# otlfd source]",
        u"[2:1] [Keyword] [script]",
        u"[2:8] [Identifier] [latn]",
        u"[2:13] [CurlyBracketOpen] [{]",
        u"[3:2] [Keyword] [feature]",
        u"[3:10] [Identifier] [kern]",
        u"[3:14] [Semicolon] [;]",
        u"[4:2] [Keyword] [language]",
        u"[4:11] [Identifier] [TRK]",
        u"[4:15] [CurlyBracketOpen] [{]",
        u"[5:3] [Keyword] [feature]",
        u"[5:11] [QuotedText] [\"liga 2\"]",
        u"[5:19] [Semicolon] [;]",
        u"[6:2] [CurlyBracketClose] [}]",
        u"[7:1] [CurlyBracketClose] [}]",
        u"[8:1] [Keyword] [feature]",
        u"[8:9] [Identifier] [kern]",
        u"[8:14] [Identifier] [kern]",
        u"[8:19] [CurlyBracketOpen] [{]",
        u"[8:21] [Keyword] [lookup]",
        u"[8:28] [Identifier] [K1]",
        u"[8:30] [Semicolon] [;]",
        u"[8:32] [Keyword] [params]",
        u"[8:39] [Identifier] [P]",
        u"[8:40] [Semicolon] [;]",
        u"[8:42] [CurlyBracketClose] [}]",
        u"[8:44] [LineComment] [// pairs]",
        u"[9:1] [Keyword] [class]",
        u"[9:7] [At] [@]",
        u"[9:8] [Identifier] [lc]",
        u"[9:11] [BracketOpen] [[]",
        u"[9:12] [Identifier] [a]",
        u"[9:13] [Dash] [-]",
        u"[9:14] [Identifier] [z]",
        u"[9:16] [Identifier] [uni0041]",
        u"[9:24] [Identifier] [17]",
        u"[9:27] [QuotedText] [\"a.sc\"]",
        u"[9:34] [At] [@]",
        u"[9:35] [Identifier] [UC]",
        u"[9:37] [BracketClose] []]",
        u"[9:38] [Semicolon] [;]",
        u"[10:1] [Keyword] [group]",
        u"[10:7] [At] [@]",
        u"[10:8] [Identifier] [num]",
        u"[10:12] [BracketOpen] [[]",
        u"[10:13] [Identifier] [zero]",
        u"[10:17] [Dash] [-]",
        u"[10:18] [Identifier] [nine]",
        u"[10:23] [Identifier] [one.sub]",
        u"[10:30] [Dash] [-]",
        u"[10:32] [Identifier] [two.sub]",
        u"[10:39] [BracketClose] []]",
        u"[10:40] [Semicolon] [;]",
        u"[10:41] [<END-OF-DATA>] []",
    });
    // As std::string values, two long texts that differ are reported by gtest with a line diff.
    EXPECT_EQ(qm::Utf16ToUtf8(Dump(source)), qm::Utf16ToUtf8(expected));
}

TEST(OTLFDTokenizer, DumpsOfSmallSources) {
    // Source can be a view, since string literals live as long as the program. Dump holds its own
    // text because Lines returns a temporary, which a view would outlive.
    struct TCase {
        std::u16string_view Source;
        std::u16string Dump;
    };
    const TCase cases[] = {
        {u"", Lines({u"[1:1] [<END-OF-DATA>] []"})},
        {u" \t\r\n\n", Lines({u"[3:1] [<END-OF-DATA>] []"})},
        // The operator only without a blank between its two characters.
        {u"a->b", Lines({u"[1:1] [Identifier] [a]", u"[1:2] [Operator] [->]", u"[1:4] [Identifier] [b]",
                         u"[1:5] [<END-OF-DATA>] []"})},
        {u"a - > b", Lines({u"[1:1] [Identifier] [a]", u"[1:3] [Dash] [-]", u"[1:5] [Greater-Than] [>]",
                            u"[1:7] [Identifier] [b]", u"[1:8] [<END-OF-DATA>] []"})},
        {u"-", Lines({u"[1:1] [Dash] [-]", u"[1:2] [<END-OF-DATA>] []"})},
        {u"a/b //c\r\n/",
         Lines({u"[1:1] [Identifier] [a]", u"[1:2] [Slash] [/]", u"[1:3] [Identifier] [b]",
                u"[1:5] [LineComment] [//c]", u"[2:1] [Slash] [/]", u"[2:2] [<END-OF-DATA>] []"})},
        {u"x#c\ny", Lines({u"[1:1] [Identifier] [x]", u"[1:2] [LineComment] [#c]", u"[2:1] [Identifier] [y]",
                           u"[2:2] [<END-OF-DATA>] []"})},
        // A doubled quote is one quote of the text; the token keeps a quote before and after.
        {u"\"say \"\"hi\"\"\"x", Lines({u"[1:1] [QuotedText] [\"say \"hi\"\"]", u"[1:13] [Identifier] [x]",
                                        u"[1:14] [<END-OF-DATA>] []"})},
        {u"\"\"", Lines({u"[1:1] [QuotedText] [\"\"]", u"[1:3] [<END-OF-DATA>] []"})},
        // Quoted text runs over line breaks; one that never closes runs to the end.
        {u"\"a\r\nb\" c",
         Lines({u"[1:1] [QuotedText] [\"a\rb\"]", u"[2:4] [Identifier] [c]", u"[2:5] [<END-OF-DATA>] []"})},
        {u"name \"open",
         Lines({u"[1:1] [Keyword] [name]", u"[1:6] [QuotedText] [\"open\"]", u"[1:11] [<END-OF-DATA>] []"})},
        {u"<(@;)>{}[]",
         Lines({u"[1:1] [Lesser-Than] [<]", u"[1:2] [ParenthesisOpen] [(]", u"[1:3] [At] [@]",
                u"[1:4] [Semicolon] [;]", u"[1:5] [ParenthesisClose] [)]", u"[1:6] [Greater-Than] [>]",
                u"[1:7] [CurlyBracketOpen] [{]", u"[1:8] [CurlyBracketClose] [}]", u"[1:9] [BracketOpen] [[]",
                u"[1:10] [BracketClose] []]", u"[1:11] [<END-OF-DATA>] []"})},
        // Characters the feature-file language splits at are word characters here.
        {u"a,b=c:d'e f\\g+h.i", Lines({u"[1:1] [Identifier] [a,b=c:d'e]", u"[1:11] [Identifier] [f\\g+h.i]",
                                       u"[1:18] [<END-OF-DATA>] []"})},
        // Columns count UTF-16 code units: U+1D400 takes two.
        {u"\U0001D400 x \"\U0001D400\" y",
         Lines({u"[1:1] [Identifier] [\U0001D400]", u"[1:4] [Identifier] [x]",
                u"[1:6] [QuotedText] [\"\U0001D400\"]", u"[1:11] [Identifier] [y]",
                u"[1:12] [<END-OF-DATA>] []"})},
        // CR, LF and CR LF are one break each, also where they end a word or a comment.
        {u"a\rb\nc\r\nd\n\re#\r\nf",
         Lines({u"[1:1] [Identifier] [a]", u"[2:1] [Identifier] [b]", u"[3:1] [Identifier] [c]",
                u"[4:1] [Identifier] [d]", u"[6:1] [Identifier] [e]", u"[6:2] [LineComment] [#]",
                u"[7:1] [Identifier] [f]", u"[7:2] [<END-OF-DATA>] []"})},
        // A tab is one column.
        {u"\t\tsub\ta;", Lines({u"[1:3] [Keyword] [sub]", u"[1:7] [Identifier] [a]", u"[1:8] [Semicolon] [;]",
                                u"[1:9] [<END-OF-DATA>] []"})},
    };
    for (const TCase& c : cases) {
        // Dump(...) is the helper above and c.Dump the expected text; the member hides the
        // helper's name only inside TCase.
        EXPECT_EQ(qm::Utf16ToUtf8(Dump(c.Source)), qm::Utf16ToUtf8(c.Dump)) << qm::Utf16ToUtf8(c.Source);
    }
}

// A keyword is matched as a whole word: "option" is one, "options" is an identifier. The token
// keeps the spelling of the source in fValue, unlike the dump, which shows the listed spelling.
TEST(OTLFDTokenizer, KeywordsIgnoreLetterCaseAndKeepTheirSpelling) {
    TTokens tokens;
    qm::TOTLFDTokenizer().Tokenize(u"sub Sub SUB nUlL LookupFlags option options ->", &tokens);
    struct TExpected {
        TOTLFKeyword Keyword;
        std::u16string_view Value;
    };
    const TExpected expected[] = {{TOTLFKeyword::kwSub, u"sub"},
                                  {TOTLFKeyword::kwSub, u"Sub"},
                                  {TOTLFKeyword::kwSub, u"SUB"},
                                  {TOTLFKeyword::kwNULL, u"nUlL"},
                                  {TOTLFKeyword::kwLookupFlags, u"LookupFlags"},
                                  {TOTLFKeyword::kwoption, u"option"}};
    // The source has eight tokens before the end of data. The loop takes the six keywords and
    // leaves t on "options", which the checks after it rely on.
    const TOTLFDToken* t = tokens.First();
    for (const TExpected& e : expected) {
        ASSERT_NE(t, nullptr);
        EXPECT_TRUE(t->IsKeyword(e.Keyword)) << qm::Utf16ToUtf8(e.Value);
        // The token stores the keyword as its ordinal in one byte, so the enum's values have to
        // fit into a byte.
        EXPECT_EQ(t->fTokenData, static_cast<uint8_t>(e.Keyword));
        EXPECT_EQ(t->fValue, e.Value);
        t = TTokens::NextOf(t);
    }
    EXPECT_EQ(t->fTokenType, TOTLFTokenType::ttIdentifier);
    EXPECT_EQ(t->Description(), u"\"options\"");
    t = TTokens::NextOf(t);
    EXPECT_TRUE(t->IsOperand(qm::TOTLFOperand::opAssign));
    // An operator token records which operator it is and leaves fValue empty; the "->" in its
    // description does not come from the value.
    EXPECT_EQ(t->fValue, u"");
    EXPECT_EQ(t->Description(), u"operator \"->\"");
    EXPECT_EQ(tokens.First()->Description(), u"keyword \"sub\"");
    // The end of data has an empty value, so its description is just the two quotes.
    EXPECT_EQ(tokens.Last()->Description(), u"\"\"");

    // The keyword list is the 35 keyword texts in ordinal order, then the operator.
    const qm::TOTLFDTokenizerSettings settings;
    // An ASSERT, because the indexed reads below go up to entry 35 and must not run past a shorter
    // list.
    ASSERT_EQ(settings.fKeywords1.Count(), qm::kOTLFKeywordCount + 1);
    EXPECT_EQ(settings.fKeywords1[0], u"script");
    EXPECT_EQ(settings.fKeywords1[20], u"NULL");
    EXPECT_EQ(settings.fKeywords1[34], u"option");
    // The operator follows the last keyword, ordinal 34, so index 35 of this list is not a keyword
    // ordinal.
    EXPECT_EQ(settings.fKeywords1[35], u"->");
    EXPECT_EQ(settings.fKeywords2.Count(), 0);

    // What counts is the keyword's text, not the enumerator's name: kwFParams is written "params",
    // so "params" is accepted here and "fparams" is refused below.
    for (std::u16string_view word : {u"sub", u"Sub", u"SUB", u"NULL", u"null", u"DesignSize", u"params"}) {
        EXPECT_TRUE(qm::IsOTLFDKeyword(word)) << qm::Utf16ToUtf8(word);
    }
    // The near misses are the empty word, a keyword with a letter more or less, the operator,
    // which shares the settings list but is no keyword, and a word with a letter outside ASCII.
    for (std::u16string_view word : {u"", u"subs", u"su", u"->", u"fparams", u"lookupflag", u"s\u0131b"}) {
        EXPECT_FALSE(qm::IsOTLFDKeyword(word)) << qm::Utf16ToUtf8(word);
    }
}

TEST(OTLFDTokenizer, TokenNamesAndSetters) {
    // There are two sets of names. OTLFTokenName gives the form seen in the walker's messages,
    // such as "/", and OTLFTokenTypeName the form seen in the dumps, such as "Greater-Than".
    EXPECT_EQ(qm::OTLFTokenName(TOTLFTokenType::ttOperand), u"<operator>");
    EXPECT_EQ(qm::OTLFTokenName(TOTLFTokenType::ttSlash), u"/");
    EXPECT_EQ(qm::OTLFTokenName(TOTLFTokenType::ttEndOfData), u"<end-of-data>");
    EXPECT_EQ(qm::OTLFTokenTypeName(TOTLFTokenType::ttGreaterThan), u"Greater-Than");
    EXPECT_EQ(qm::OTLFTokenTypeName(TOTLFTokenType::ttUnknown), u"<UNKNOWN>");
    EXPECT_EQ(qm::OTLFKeywordText(TOTLFKeyword::kwFParams), u"params");
    // 35 is the first value past the keywords; it gives an empty text, not the "->" that the
    // settings list holds at that index.
    EXPECT_EQ(qm::OTLFKeywordText(static_cast<TOTLFKeyword>(35)), u"");

    // One token goes through all the setters, which shows what each leaves behind. SetValue
    // without a type makes the token an identifier again, even after it was quoted text.
    TOTLFDToken token;
    token.SetValue(u"x", TOTLFTokenType::ttQuotedText);
    token.SetValue(u"y");
    EXPECT_EQ(token.fTokenType, TOTLFTokenType::ttIdentifier);
    EXPECT_EQ(token.Value(), u"y");
    token.SetLineComment(u"# n");
    EXPECT_EQ(token.fTokenType, TOTLFTokenType::ttLineComment);
    token.SetOperand(0);
    EXPECT_EQ(token.fTokenType, TOTLFTokenType::ttOperand);
    // SetOperand changes the type and leaves the value, so the comment's text is still there.
    EXPECT_EQ(token.Value(), u"# n");
}

// Tokenize appends to the list, and each call adds its own end of data. The first source gives
// eight tokens (class, @, a, [, b, ], ; and the end) with index 3; the second gives two with the
// default index 0.
TEST(OTLFDTokenizer, TokensCarryTheirSourcesIndex) {
    TTokens tokens;
    qm::TOTLFDTokenizer().Tokenize(u"class @a [b];", &tokens, 3);
    qm::TOTLFDTokenizer().Tokenize(u"x", &tokens);
    std::vector<uint16_t> files;
    for (const TOTLFDToken* t = tokens.First(); t != nullptr; t = TTokens::NextOf(t)) {
        files.push_back(t->fFileIndex);
    }
    EXPECT_EQ(files, (std::vector<uint16_t>{3, 3, 3, 3, 3, 3, 3, 3, 0, 0}));
}

TEST(OTLFDTokenizer, NamesThatNeedNoQuotes) {
    struct TCase {
        std::u16string_view Name;
        bool Valid;
        bool ValidWithSpace;
    };
    // Some characters are allowed inside a name but not at its start: "a.sc", "A+B" and "a\b" pass
    // where ".notdef", "+a" and "\a" fail. The space option accepts a blank between letters, but
    // not a leading blank or a tab. Letters outside ASCII are refused, although the tokenizer
    // itself reads such characters as identifiers, so this rule is narrower than what can be read.
    const TCase cases[] = {
        {u"", false, false},          {u"a.sc", true, true},      {u"uni0041", true, true},
        {u"f_f_i", true, true},       {u"A+B", true, true},       {u"7", true, true},
        {u"_", true, true},           {u"a\\b", true, true},      {u".notdef", false, false},
        {u"+a", false, false},        {u"\\a", false, false},     {u"a-b", false, false},
        {u"a@b", false, false},       {u"a;b", false, false},     {u"a/b", false, false},
        {u"a b", false, true},        {u" a", false, false},      {u"a\tb", false, false},
        {u"caf\u00E9", false, false}, {u"a\u0100", false, false}, {u"\u00C0", false, false},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(qm::IsValidOTLFDName(c.Name), c.Valid) << qm::Utf16ToUtf8(c.Name);
        EXPECT_EQ(qm::IsValidOTLFDNameEx(c.Name, false), c.Valid) << qm::Utf16ToUtf8(c.Name);
        EXPECT_EQ(qm::IsValidOTLFDNameEx(c.Name, true), c.ValidWithSpace) << qm::Utf16ToUtf8(c.Name);
    }
    // A valid name that is no keyword reads back as one identifier token holding the name.
    for (std::u16string_view name : {u"a.sc", u"A+B", u"a\\b", u"x_1.alt"}) {
        TTokens tokens;
        qm::TOTLFDTokenizer().Tokenize(name, &tokens);
        // The name and the end of data. A name that needs quotes can come apart: "a-b" would give
        // four tokens, with the dash as one of them.
        EXPECT_EQ(tokens.Count(), 2);
        EXPECT_EQ(tokens.First()->fTokenType, TOTLFTokenType::ttIdentifier);
        EXPECT_EQ(tokens.First()->fValue, name);
    }
}

// The defaulted comparison lets a test compare the whole list of messages at once, so an extra or
// a missing message fails as well as a wrong one.
struct TMessage {
    qm::TCompilerMessageLevel Level;
    std::u16string Text;
    int32_t Line;
    int32_t Col;
    bool operator==(const TMessage&) const = default;
};

class OTLFDTokenWalker : public ::testing::Test {
protected:
    // The callback writes into this fixture's fMessages, so the tests see messages in the order
    // they were raised. Its last argument is not kept.
    OTLFDTokenWalker() : fOptions(qm::DefaultBaseCompilerOptions()), fOutput(&fOptions), fErrors(&fOutput) {
        fOutput.SetOnMessage([this](qm::TCompilerMessageLevel aLevel, const std::u16string& aText,
                                    int32_t aLine, int32_t aCol, const std::u16string&) {
            fMessages.push_back({aLevel, aText, aLine, aCol});
        });
    }
    // Tokenize appends to fTokens, so a test that calls Walk again has to clear the list first.
    // The returned reference is valid until the next call, which replaces the walker. A new walker
    // stands before the first token.
    qm::TOTLFDTokenWalker& Walk(std::u16string_view aSource) {
        qm::TOTLFDTokenizer().Tokenize(aSource, &fTokens);
        fWalker = std::make_unique<qm::TOTLFDTokenWalker>(&fTokens, &fErrors);
        return *fWalker;
    }
    // The exception text an operation raises (empty when it raises none), its exception class checked.
    template <class E> std::u16string Raised(const std::function<void()>& aOperation) {
        // Handlers are tried in order, so the one for E has to come first: if E derives from
        // std::exception, the general handler would otherwise take it.
        try {
            aOperation();
        } catch (const E& e) {
            return e.Message();
        } catch (const std::exception& e) {
            // ADD_FAILURE marks the test as failed and goes on, which a function that returns a
            // value needs, as gtest's fatal checks work only in functions returning void. The "?"
            // keeps the result apart from the empty text that means nothing was raised.
            ADD_FAILURE() << "another exception: " << e.what();
            return u"?";
        }
        return {};
    }

    // The order of these members matters. The output is built with the address of the options, and
    // the error handler with that of the output, so each must be declared after the one it takes.
    // Destruction runs in reverse, so the walker goes before the tokens and the handler it was
    // given.
    qm::TBaseCompilerOptions fOptions;
    qm::TCompilerOutput<TOTLFDToken> fOutput;
    qm::TParserErrorHandler<TOTLFDToken> fErrors;
    TTokens fTokens;
    std::unique_ptr<qm::TOTLFDTokenWalker> fWalker;
    std::vector<TMessage> fMessages;
};

TEST_F(OTLFDTokenWalker, NextIfMovesOnlyOnAMatchAndNeverOntoTheEnd) {
    qm::TOTLFDTokenWalker& w = Walk(u"SCRIPT latn { }");
    // Before the first move the next token is the first.
    EXPECT_FALSE(w.NextIfKeyword(TOTLFKeyword::kwFeature));
    // The pivot is the token the walker stands on, and it is null until a first move succeeds.
    EXPECT_EQ(w.Pivot(), nullptr);
    EXPECT_FALSE(w.NextIfType(TOTLFTokenType::ttIdentifier));
    EXPECT_FALSE(w.NextIfNotType(TOTLFTokenType::ttKeyword));
    EXPECT_EQ(w.Pivot(), nullptr);
    EXPECT_TRUE(w.NextIfKeyword(TOTLFKeyword::kwScript));
    EXPECT_EQ(w.Pivot(), fTokens.First());
    EXPECT_FALSE(w.NextIfType(TOTLFTokenType::ttQuotedText));
    EXPECT_TRUE(w.NextIfType(TOTLFTokenType::ttIdentifier));
    EXPECT_EQ(w.Pivot()->fValue, u"latn");
    // The test looks at the next token, not at the pivot: the pivot "latn" is an identifier, but
    // the "{" after it is not, so the walker moves.
    EXPECT_TRUE(w.NextIfNotType(TOTLFTokenType::ttIdentifier));
    EXPECT_EQ(w.Pivot()->fTokenType, TOTLFTokenType::ttCurlyBracketOpen);
    EXPECT_TRUE(w.NextIfNotType(TOTLFTokenType::ttIdentifier));
    EXPECT_EQ(w.Pivot()->fTokenType, TOTLFTokenType::ttCurlyBracketClose);
    // Only the end of data is left: no test moves onto it, whatever it asks.
    EXPECT_FALSE(w.NextIfNotType(TOTLFTokenType::ttIdentifier));
    EXPECT_FALSE(w.NextIfType(TOTLFTokenType::ttEndOfData));
    EXPECT_EQ(w.Pivot()->fTokenType, TOTLFTokenType::ttCurlyBracketClose);
}

TEST_F(OTLFDTokenWalker, ExpectationsRaiseTheExpectErrorAtTheFoundToken) {
    using T = TOTLFTokenType;
    struct TCase {
        std::u16string_view Source;
        std::function<void(qm::TOTLFDTokenWalker&)> Operation;
        std::u16string_view Message;
        int32_t Col;
    };
    // The expected part of a message is the token's name, or the text passed in its place, such as
    // "<scripttag>"; the found part is the token's description. Quoted text keeps its own quotes
    // in the value, which is why "q" appears in two pairs.
    const TCase cases[] = {
        {u"feature", [](auto& w) { w.NextExpectKeyword(TOTLFKeyword::kwScript); },
         u"\"script\" expected but keyword \"feature\" found", 1},
        {u"x y", [](auto& w) { w.NextExpectKeyword(TOTLFKeyword::kwNULL); },
         u"\"NULL\" expected but \"x\" found", 1},
        {u"a -",
         [](auto& w) {
             // This moves onto "a", so that the token tested for the operator is the dash at
             // column 3.
             w.Next();
             w.NextExpectOperator(qm::TOTLFOperand::opAssign);
         },
         u"\"->\" expected but \"-\" found", 3},
        {u"\"q\" ;", [](auto& w) { w.NextExpectType(T::ttIdentifier); },
         u"\"<identifier>\" expected but \"\"q\"\" found", 1},
        {u"-> ;", [](auto& w) { w.NextExpectType(T::ttSemicolon); },
         u"\";\" expected but operator \"->\" found", 1},
        {u"a b", [](auto& w) { w.NextExpectType(T::ttQuotedText, u"<scripttag>"); },
         u"\"<scripttag>\" expected but \"a\" found", 1},
        {u"  ident x",
         [](auto& w) {
             // CheckPivotKeyword looks at the pivot itself, so the case has to move onto a token
             // first. Without an argument it accepts any keyword, and the message just says
             // "keyword".
             w.Next();
             w.CheckPivotKeyword();
         },
         u"\"keyword\" expected but \"ident\" found", 3},
        {u"sub x",
         [](auto& w) {
             w.Next();
             w.CheckPivotKeyword(TOTLFKeyword::kwPos);
         },
         u"\"pos\" expected but keyword \"sub\" found", 1},
        {u"sub x", [](auto& w) { w.SkipNextExpectType(T::ttAt); },
         u"\"@\" expected but keyword \"sub\" found", 1},
    };
    for (const TCase& c : cases) {
        // The cases share one fixture. Without these two calls a case would walk the tokens of the
        // first source again and find the messages of earlier cases.
        fTokens.Clear();
        fMessages.clear();
        qm::TOTLFDTokenWalker& w = Walk(c.Source);
        const std::u16string raised = Raised<qm::EParserException>([&] { c.Operation(w); });
        // The position is built as a single digit, '0' plus Col, so a case must fail at a column
        // from 1 to 9; 10 would give ':'.
        EXPECT_EQ(qm::Utf16ToUtf8(raised),
                  qm::Utf16ToUtf8(u"TParserErrorHandler.Syntax error line 1 at position " +
                                  std::u16string(1, static_cast<char16_t>(u'0' + c.Col)) + u" " +
                                  std::u16string(c.Message)));
        // The message leaves out the position, which the exception text spells out, and carries it
        // in its line and column instead.
        EXPECT_EQ(fMessages,
                  (std::vector<TMessage>{{qm::TCompilerMessageLevel::cmlError,
                                          u"Syntax error: " + std::u16string(c.Message), 1, c.Col}}))
            << qm::Utf16ToUtf8(c.Source);
    }
}

TEST_F(OTLFDTokenWalker, MatchingExpectationsMoveOnAndTheEndOfDataIsAnEOFError) {
    using T = TOTLFTokenType;
    qm::TOTLFDTokenWalker& w = Walk(u"class @ UC [a-> b];");
    w.NextExpectKeyword(TOTLFKeyword::kwClass);
    w.CheckPivotKeyword();
    // SkipNextExpectType checks the next token and then steps past it: "@" is checked and the
    // pivot ends up on "UC".
    w.SkipNextExpectType(T::ttAt);
    EXPECT_EQ(w.Pivot()->fValue, u"UC");
    w.CheckPivotType(T::ttIdentifier);
    w.NextExpectType(T::ttBracketOpen, u"[");
    w.NextExpectType(T::ttIdentifier);
    w.NextExpectOperator(qm::TOTLFOperand::opAssign);
    w.NextExpectType(T::ttIdentifier);
    w.NextExpectType(T::ttBracketClose);
    // SkipNextExpectType steps onto the end of data without an error.
    w.SkipNextExpectType(T::ttSemicolon);
    EXPECT_EQ(w.Pivot(), fTokens.Last());
    EXPECT_TRUE(fMessages.empty());
    // Each expecting move onto the end of data is the walker's end-of-file exception, with no message.
    for (const auto& operation : std::vector<std::function<void()>>{
             [&] { w.NextExpectKeyword(TOTLFKeyword::kwSub); },
             [&] { w.NextExpectOperator(qm::TOTLFOperand::opAssign); },
             [&] { w.NextExpectType(T::ttSemicolon); }, [&] { w.NextExpectType(T::ttSemicolon, u"x"); },
             [&] { w.SkipNextExpectType(T::ttSemicolon); }}) {
        // The end of data is raised by the walker itself under another exception class and does
        // not go through the error handler, so code that watches only the messages would not
        // notice it.
        EXPECT_EQ(Raised<qm::ETokenWalkerEOFException>(operation), u"TOTLFDTokenWalker.Unexpected EOF");
    }
    // The check after this does go through the error handler. It reports column 20, the place of
    // the end of data, one past the ";" at 19.
    EXPECT_TRUE(fMessages.empty());
    // The check of a pivot that is the end of data names what it found as two quotes.
    EXPECT_EQ(Raised<qm::EParserException>([&] { w.CheckPivotType(T::ttSemicolon); }),
              u"TParserErrorHandler.Syntax error line 1 at position 20 \";\" expected but \"\" found");
}

TEST_F(OTLFDTokenWalker, AnEmptySourceHasOnlyTheEndOfData) {
    qm::TOTLFDTokenWalker& w = Walk(u"# only a comment\n");
    // A comment is a token like the others, and the walker does not skip it: the list holds the
    // comment and the end of data.
    EXPECT_EQ(fTokens.Count(), 2);
    EXPECT_TRUE(w.NextIfType(TOTLFTokenType::ttLineComment));
    EXPECT_FALSE(w.NextIfNotType(TOTLFTokenType::ttLineComment));
    // The pivot is still on the comment here. It is the next token being the end of data that
    // raises the exception.
    EXPECT_EQ(Raised<qm::ETokenWalkerEOFException>([&] { w.NextExpectKeyword(TOTLFKeyword::kwScript); }),
              u"TOTLFDTokenWalker.Unexpected EOF");
}

TEST_F(OTLFDTokenWalker, ACancelledWalkerStopsAtItsNextMove) {
    qm::TOTLFDTokenWalker& w = Walk(u"script latn");
    // Joining the thread before going on makes the result certain: the flag is set before the
    // walker's next call.
    std::thread([&] { w.Cancel(); }).join();
    // A test that does not match does not move, so it does not see the flag.
    EXPECT_FALSE(w.NextIfKeyword(TOTLFKeyword::kwFeature));
    // Each of these would match "script" and so would move, which is where the flag is seen. It
    // stays set, so the four raise one after the other on the same walker.
    for (const auto& operation :
         std::vector<std::function<void()>>{[&] { w.NextIfKeyword(TOTLFKeyword::kwScript); },
                                            [&] { w.NextIfType(TOTLFTokenType::ttKeyword); },
                                            [&] { w.NextExpectKeyword(TOTLFKeyword::kwScript); },
                                            [&] { w.SkipNextExpectType(TOTLFTokenType::ttKeyword); }}) {
        EXPECT_EQ(Raised<qm::ETokenWalkerCancelled>(operation), u"TOTLFDTokenWalker.TokenWalker cancelled");
    }
    // The exception comes before the move, so the walker still stands before the first token.
    EXPECT_EQ(w.Pivot(), nullptr);
}

} // namespace
} // namespace QM_UNITY_ID
