/*
 * Checks how a walker moves over the tokens of short feature texts and what it raises when the
 * next token is not the wanted one. Walk turns a text into tokens and sets a new walker before the
 * first of them, so a test has to move before it can look at the pivot. Conditional moves answer
 * with a bool and stay put on a mismatch, while expecting moves raise. A wrong token raises a
 * parser exception whose message is compared; the end of the data and a cancelled walker have
 * exception types of their own.
 */
#include "languages/fea/fea_token_walker.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace QM_UNITY_ID {
namespace {

using qm::TFEAKeyword;
using qm::TFEAToken;
using qm::TFEATokenType;
using TTokens = qm::TTokenList<TFEAToken>;

class FEATokenWalker : public ::testing::Test {
protected:
    FEATokenWalker() : fOptions(qm::DefaultBaseCompilerOptions()), fOutput(&fOptions), fErrors(&fOutput) {}
    // The reference is good only until the next call, which destroys the walker; a test that walks
    // a second text has to use the newly returned one.
    qm::TFEATokenWalker& Walk(std::u16string_view aSource) {
        // The old walker points at fTokens, so it goes before the list is cleared and refilled.
        fWalker.reset();
        fTokens.Clear();
        qm::TFEATokenizer().Tokenize(aSource, &fTokens);
        fWalker = std::make_unique<qm::TFEATokenWalker>(&fTokens, &fErrors);
        return *fWalker;
    }
    // The message of the parser exception the call raises.
    template <class F> std::u16string SyntaxError(F&& aCall) {
        // Only parser exceptions are caught; another type leaves the helper and fails the test. If
        // nothing is raised, the failure is recorded and the empty string lets the test go on.
        try {
            aCall();
        } catch (const qm::EParserException& e) {
            return e.Message();
        }
        ADD_FAILURE() << "no syntax error";
        return {};
    }

    // The order of these members matters: the output takes the address of the options and the
    // error handler that of the output. The walker comes last, so it is destroyed before the
    // tokens and the handler it points to.
    qm::TBaseCompilerOptions fOptions;
    qm::TCompilerOutput<TFEAToken> fOutput;
    qm::TParserErrorHandler<TFEAToken> fErrors;
    TTokens fTokens;
    std::unique_ptr<qm::TFEATokenWalker> fWalker;
};

TEST_F(FEATokenWalker, ConditionalMovesMoveOnlyOnAMatch) {
    auto& walker = Walk(u"LOOKUP x ;");
    // Without a pivot the first token is taken, then the one after it tested.
    EXPECT_FALSE(walker.NextIfKeyword(TFEAKeyword::kwlookup));
    EXPECT_EQ(walker.Pivot()->fValue, u"LOOKUP");
    EXPECT_TRUE(walker.NextIfType(TFEATokenType::ttIdentifier));
    EXPECT_FALSE(walker.NextIfNotType(TFEATokenType::ttSemicolon));
    EXPECT_EQ(walker.Pivot()->fValue, u"x");
    EXPECT_TRUE(walker.NextIfType(TFEATokenType::ttSemicolon));
    // Never onto the end of data, whatever is asked.
    EXPECT_FALSE(walker.NextIfType(TFEATokenType::ttEndOfData));
    EXPECT_FALSE(walker.NextIfNotType(TFEATokenType::ttIdentifier));
    EXPECT_EQ(walker.Pivot()->fTokenType, TFEATokenType::ttSemicolon);

    auto& keywords = Walk(u"x Lookup");
    keywords.Next();
    EXPECT_FALSE(keywords.NextIfKeyword(TFEAKeyword::kwfeature));
    // The failed test before this left the pivot on x, so the same token is tested again. Keywords
    // match in any case, yet the token keeps its spelling "Lookup".
    EXPECT_TRUE(keywords.NextIfKeyword(TFEAKeyword::kwlookup));
    EXPECT_EQ(keywords.Pivot()->fValue, u"Lookup");
}

TEST_F(FEATokenWalker, ExpectationsNameWhatWasExpectedAndFound) {
    // Check selects the call made in the switch below, so each row ties a text to one kind of
    // expectation.
    struct TCase {
        std::u16string_view Source;
        int Check;
        std::u16string_view Message;
    };
    // Positions count from 1: the two blanks before scriptx put it at position 3.
    const TCase cases[] = {
        {u"feature", 0,
         u"TParserErrorHandler.Syntax error line 1 at position 1 \"lookup\" expected but keyword \"feature\" "
         u"found"},
        {u"abc", 1,
         u"TParserErrorHandler.Syntax error line 1 at position 1 \"keyword\" expected but \"abc\" found"},
        {u"sub", 2,
         u"TParserErrorHandler.Syntax error line 1 at position 1 \";\" expected but keyword \"sub\" found"},
        {u"{", 3,
         u"TParserErrorHandler.Syntax error line 1 at position 1 \"<tag>\" expected but \"{\" found"},
        {u"  scriptx", 4,
         u"TParserErrorHandler.Syntax error line 1 at position 3 \"\"scriptx\" is not a valid script tag\" "
         u"expected but "
         u"\"scriptx\" found"},
    };
    for (const TCase& c : cases) {
        auto& walker = Walk(c.Source);
        // The checks 0 to 3 look at the pivot, which has to be on the first token already.
        // NextExpectTag moves there by itself.
        if (c.Check != 4) {
            walker.Next();
        }
        const std::u16string message = SyntaxError([&]() {
            switch (c.Check) {
            case 0:
                walker.CheckPivotKeyword(TFEAKeyword::kwlookup);
                break;
            case 1:
                walker.CheckPivotKeyword();
                break;
            case 2:
                walker.CheckPivotType(TFEATokenType::ttSemicolon);
                break;
            case 3:
                walker.CheckPivotType(TFEATokenType::ttIdentifier, u"<tag>");
                break;
            default:
                // The argument is the word used in the message, here "not a valid script tag";
                // scriptx fails because a tag has at most four characters.
                walker.NextExpectTag(u"script");
                break;
            }
        });
        EXPECT_EQ(message, c.Message) << static_cast<int>(c.Check);
    }
}

TEST_F(FEATokenWalker, MovesWithExpectation) {
    auto& walker = Walk(u"script latn;\nlanguage DEU { x");
    // With no pivot yet, an expecting move tests the first token itself, unlike the conditional
    // moves, which take it and test the second.
    walker.NextExpectKeyword(TFEAKeyword::kwscript);
    walker.NextExpectTag(u"script");
    EXPECT_EQ(walker.Pivot()->fValue, u"latn");
    walker.NextExpectType(TFEATokenType::ttSemicolon);
    walker.NextExpectKeyword(TFEAKeyword::kwlanguage);
    walker.NextExpectType(TFEATokenType::ttIdentifier, u"<language>");
    // Tests that the next token is the bracket and then steps past it, so the pivot lands on x.
    walker.SkipNextExpectType(TFEATokenType::ttCurlyBracketOpen);
    EXPECT_EQ(walker.Pivot()->fValue, u"x");
    // The end of data where a token is needed is the end-of-file exception, not an expect error.
    EXPECT_THROW(walker.NextExpectType(TFEATokenType::ttSemicolon), qm::ETokenWalkerEOFException);
    auto& tag = Walk(u"x");
    tag.Next();
    EXPECT_THROW(tag.NextExpectTag(u"language"), qm::ETokenWalkerEOFException);
    // Skipping over the last token lands on the end of data without a complaint.
    auto& skip = Walk(u"a ;");
    skip.Next();
    skip.SkipNextExpectType(TFEATokenType::ttSemicolon);
    EXPECT_EQ(skip.Pivot()->fTokenType, TFEATokenType::ttEndOfData);
}

TEST_F(FEATokenWalker, ACancelledWalkerRaisesOnItsNextMove) {
    auto& walker = Walk(u"a b c");
    walker.Next();
    walker.Cancel();
    // Cancel itself raises nothing; the moves do, although b would have matched both, and the
    // pivot stays on a.
    EXPECT_THROW(walker.NextIfType(TFEATokenType::ttIdentifier), qm::ETokenWalkerCancelled);
    EXPECT_THROW(walker.NextExpectType(TFEATokenType::ttIdentifier), qm::ETokenWalkerCancelled);
    EXPECT_EQ(walker.Pivot()->fValue, u"a");
}

} // namespace
} // namespace QM_UNITY_ID
