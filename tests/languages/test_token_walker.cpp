/*
 * Runs the token walker and the parser's error handler over token lists made by the small test
 * tokenizer. The fixture links options, message output and error handler by address and collects
 * whatever reaches the output in fMessages, so a test can compare both the exception and the
 * message it left. A test fills fTokens first and then sets walkers on that list; a new walker
 * stands before the first token. Further lists play the part of included files and are spliced in
 * behind the pivot, after which order, position and progress are checked.
 */
#include "languages/framework/parser_error_handler.h"
#include "languages/framework/token_walker.h"

#include "test_language.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace QM_UNITY_ID {
namespace {

using TTestToken = qm::testing::TTestToken;
using TTokenizer = qm::testing::TTestTokenizer;
using qm::TTokenList;
using TWalker = qm::TTokenWalker<TTestToken>;

// One message as the output delivered it, without the last callback argument. The defaulted
// comparison lets a whole vector be checked at once, including the order and the absence of extra
// messages.
struct TMessage {
    qm::TCompilerMessageLevel Level;
    std::u16string Text;
    int32_t Line;
    int32_t Col;
    bool operator==(const TMessage&) const = default;
};

class TokenWalker : public ::testing::Test {
protected:
    // The output keeps the address of fOptions, so a test can assign new options later and the
    // existing output and handler follow them.
    TokenWalker() : fOptions(qm::DefaultBaseCompilerOptions()), fOutput(&fOptions), fErrors(&fOutput) {
        fOutput.SetOnMessage([this](qm::TCompilerMessageLevel aLevel, const std::u16string& aText,
                                    int32_t aLine, int32_t aCol, const std::u16string&) {
            fMessages.push_back({aLevel, aText, aLine, aCol});
        });
    }
    // Adds the tokens of aSource, ending with an end of data token, to fTokens; aFile marks which
    // source they come from, 0 being the main one.
    void Tokenize(std::u16string_view aSource, uint16_t aFile = 0) {
        TTokenizer tokenizer;
        tokenizer.Tokenize(aSource, &fTokens, aFile);
    }
    // The end of data token is included and shows up as an empty string, the last element in the
    // expected lists.
    std::vector<std::u16string> Values() const {
        std::vector<std::u16string> values;
        for (const TTestToken* t = fTokens.First(); t != nullptr; t = TTokenList<TTestToken>::NextOf(t)) {
            values.push_back(t->Text);
        }
        return values;
    }

    // The order of these three matters: members are built in declaration order, and each one is
    // given the address of the one before.
    qm::TBaseCompilerOptions fOptions;
    qm::TCompilerOutput<TTestToken> fOutput;
    qm::TParserErrorHandler<TTestToken> fErrors;
    TTokenList<TTestToken> fTokens;
    std::vector<TMessage> fMessages;
};

TEST_F(TokenWalker, OnlyTheEndOfData) {
    Tokenize(u"");
    TWalker walker(&fTokens, &fErrors);
    EXPECT_EQ(walker.GetProgress(), 0);
    // Next answers false on reaching the end of data, yet it does move: the pivot is now that
    // token and no longer null.
    EXPECT_FALSE(walker.Next());
    EXPECT_EQ(walker.Pivot(), fTokens.First());
    EXPECT_FALSE(walker.Next());
    EXPECT_EQ(walker.Pivot(), fTokens.First());
    EXPECT_EQ(walker.GetProgress(), 0);
    // A second walker, because the first already stands at the end and this is about the very
    // first move.
    TWalker fresh(&fTokens, &fErrors);
    EXPECT_THROW(fresh.NextCheckEOF(), qm::ETokenWalkerEOFException);
    try {
        // The first raise leaves the walker usable; asking again raises again.
        fresh.NextCheckEOF();
    } catch (const qm::ETokenWalkerEOFException& e) {
        EXPECT_EQ(e.Message(), u"TTokenWalker.Unexpected EOF");
    }
}

TEST_F(TokenWalker, MovesAlongTheListAndStaysAtItsEnds) {
    Tokenize(u"a b\nc");
    TWalker walker(&fTokens, &fErrors);
    // Before the first token there is nothing to go back to, and the pivot stays null.
    EXPECT_FALSE(walker.Prev());
    EXPECT_EQ(walker.Pivot(), nullptr);
    EXPECT_TRUE(walker.Next());
    EXPECT_EQ(walker.Pivot()->Text, u"a");
    // At the first token Prev refuses and keeps the pivot; it does not return to the state before
    // the list.
    EXPECT_FALSE(walker.Prev());
    EXPECT_EQ(walker.Pivot()->Text, u"a");
    walker.NextCheckEOF();
    EXPECT_TRUE(walker.Next());
    EXPECT_EQ(walker.Pivot()->Text, u"c");
    EXPECT_EQ(walker.GetProgress(), 100);
    // The move is made before the exception is raised: the pivot is the end of data token
    // afterwards, and Prev leads back to "c".
    EXPECT_THROW(walker.NextCheckEOF(), qm::ETokenWalkerEOFException);
    EXPECT_EQ(walker.Pivot()->Kind, u"eod");
    EXPECT_FALSE(walker.Next());
    EXPECT_TRUE(walker.Prev());
    EXPECT_EQ(walker.Pivot()->Text, u"c");
}

TEST_F(TokenWalker, CancelStopsEveryMoveButReadingThePivot) {
    Tokenize(u"a b");
    TWalker walker(&fTokens, &fErrors);
    walker.Next();
    // Cancelling comes from another thread, as a user interface would do it. The join makes sure
    // it has happened before the checks go on.
    std::thread([&] { walker.Cancel(); }).join();
    EXPECT_EQ(walker.Pivot()->Text, u"a");
    // Each move is tried on the same cancelled walker, which also shows that raising does not
    // clear the cancelled state.
    const std::function<void()> moves[] = {[&] { walker.Next(); }, [&] { walker.Prev(); },
                                           [&] { walker.NextCheckEOF(); },
                                           [&] { walker.SetPivot(fTokens.First()); }};
    for (const auto& move : moves) {
        try {
            move();
            // Reached only if the move did not raise.
            ADD_FAILURE();
        } catch (const qm::ETokenWalkerCancelled& e) {
            EXPECT_EQ(e.Message(), u"TTokenWalker.TokenWalker cancelled");
        }
    }
    EXPECT_EQ(walker.Pivot()->Text, u"a");
}

TEST_F(TokenWalker, InsertTokensFollowThePivotInTheirOrder) {
    Tokenize(u"t1 t2 t3 t4 t5 t6");
    TTokenList<TTestToken> included;
    TTokenizer().Tokenize(u"i1\ni2\ni3", &included, 1);
    // The included list ends with its own end of data token. It must go before the splice, or that
    // token would sit between i3 and t6.
    delete included.Last();
    TWalker walker(&fTokens, &fErrors);
    // Five moves from before the list put the pivot on t5.
    for (int i = 0; i < 5; ++i) {
        walker.Next();
    }
    walker.InsertTokens(&included);
    // The tokens are moved and not copied: the source list is left empty.
    EXPECT_EQ(included.Count(), 0);
    EXPECT_EQ(Values(), (std::vector<std::u16string>{u"t1", u"t2", u"t3", u"t4", u"t5", u"i1", u"i2", u"i3",
                                                     u"t6", u""}));
    EXPECT_EQ(fTokens.GetItem(5)->Text, u"i1");
    // Without a pivot they go to the front.
    TTokenList<TTestToken> front;
    TTokenizer().Tokenize(u"f1 f2", &front);
    delete front.Last();
    // A walker that has not moved has a null pivot, even though the list is already full.
    TWalker start(&fTokens, &fErrors);
    start.InsertTokens(&front);
    EXPECT_EQ(fTokens.First()->Text, u"f1");
    EXPECT_EQ(fTokens.GetItem(1)->Text, u"f2");
}

TEST_F(TokenWalker, ProgressStaysWithinRangeAndNeverFallsBack) {
    // Ten lines of the main source; an included file of 50 lines spliced after line 5.
    std::u16string source;
    for (int i = 1; i <= 10; ++i) {
        source += qm::Format(u"m%d\n", {i});
    }
    Tokenize(source);
    TTokenList<TTestToken> included;
    std::u16string inc;
    for (int i = 1; i <= 50; ++i) {
        inc += qm::Format(u"i%d\n", {i});
    }
    TTokenizer().Tokenize(inc, &included, 1);
    delete included.Last();
    TWalker walker(&fTokens, &fErrors);
    std::vector<int32_t> progress;
    for (int i = 0; i < 5; ++i) {
        walker.Next();
    }
    EXPECT_EQ(walker.GetProgress(), 50);
    walker.InsertTokens(&included);
    EXPECT_EQ(walker.LastLine(), 10);
    // Taken after the splice, so a drop caused by the insertion itself would not be noticed here;
    // what is compared is every later step.
    int32_t last = walker.GetProgress();
    // The loop stops when the end of data is reached, so the last value noted is that of m10.
    while (walker.Next()) {
        const int32_t now = walker.GetProgress();
        EXPECT_GE(now, last);
        EXPECT_LE(now, 100);
        last = now;
    }
    EXPECT_EQ(last, 100);
}

TEST_F(TokenWalker, ProgressAfterAnIncludeAtTheEndCountsTheMainSource) {
    Tokenize(u"a\nb\nc");
    TTokenList<TTestToken> included;
    TTokenizer().Tokenize(u"x\n\n\n\n\n\n\ny", &included, 1);
    delete included.Last();
    TWalker walker(&fTokens, &fErrors);
    walker.Next();
    walker.Next();
    walker.Next();
    EXPECT_EQ(walker.GetProgress(), 100);
    walker.InsertTokens(&included);
    // Still 3: the last line is taken from the main source even when included tokens are the last
    // ones before the end of data.
    EXPECT_EQ(walker.LastLine(), 3);
    walker.Next();
    EXPECT_EQ(walker.GetProgress(), 100);
}

TEST_F(TokenWalker, SyntaxErrorsAddAPositionedMessageAndRaise) {
    Tokenize(u"\n\n      feature");
    const TTestToken* keyword = fTokens.First();
    struct TCase {
        std::function<void()> Raise;
        std::u16string_view Shown;
        std::u16string_view Exception;
    };
    // Message and exception differ: the message has a colon and carries its position as numbers,
    // the exception has the position in its text. Without arguments a percent sign is kept, and an
    // expected token is put in quotes.
    const TCase cases[] = {
        {[&] { fErrors.RaiseSyntaxError(keyword, u"bad 100%"); }, u"Syntax error: bad 100%",
         u"TParserErrorHandler.Syntax error line 3 at position 7 bad 100%"},
        {[&] { fErrors.RaiseSyntaxError(keyword, u"bad %d", {5}); }, u"Syntax error: bad 5",
         u"TParserErrorHandler.Syntax error line 3 at position 7 bad 5"},
        {[&] { fErrors.RaiseExpectError(keyword, u";"); },
         u"Syntax error: \";\" expected but keyword \"feature\" found",
         u"TParserErrorHandler.Syntax error line 3 at position 7 \";\" expected but keyword \"feature\" "
         u"found"},
        {[&] { fErrors.RaiseExpectError(keyword, u"%s", {u"{"}); },
         u"Syntax error: \"{\" expected but keyword \"feature\" found",
         u"TParserErrorHandler.Syntax error line 3 at position 7 \"{\" expected but keyword \"feature\" "
         u"found"},
        {[&] { fErrors.RaiseUnExpectError(keyword); }, u"Syntax error: Unexpected keyword \"feature\"",
         u"TParserErrorHandler.Syntax error line 3 at position 7 Unexpected keyword \"feature\""},
        {[&] { fErrors.RaiseEOFError(keyword); }, u"Syntax error: Declaration expected but end of file found",
         u"TParserErrorHandler.Syntax error line 3 at position 7 Declaration expected but end of file found"},
    };
    for (const TCase& c : cases) {
        // Cleared for each case, so the comparison below also proves that exactly one message is
        // added per raise.
        fMessages.clear();
        try {
            c.Raise();
            // Copies each UTF-16 unit into a char, which is enough for these ASCII texts.
            ADD_FAILURE() << std::string(c.Shown.begin(), c.Shown.end());
        } catch (const qm::EParserException& e) {
            EXPECT_EQ(e.Message(), c.Exception);
        }
        EXPECT_EQ(fMessages, (std::vector<TMessage>{
                                 {qm::TCompilerMessageLevel::cmlError, std::u16string(c.Shown), 3, 7}}));
    }
}

TEST_F(TokenWalker, ErrorsWithoutAToken) {
    try {
        // With no token there is no position: the exception leaves out its line part and the
        // message reports 0, 0.
        fErrors.RaiseSyntaxError(nullptr, u"m");
        ADD_FAILURE();
    } catch (const qm::EParserException& e) {
        EXPECT_EQ(e.Message(), u"TParserErrorHandler.Syntax error m");
    }
    try {
        fErrors.RaiseInternalError(u"lost %d", {2});
        ADD_FAILURE();
    } catch (const qm::EInternalParserError& e) {
        EXPECT_EQ(e.Message(), u"TParserErrorHandler.Internal error: lost 2");
    }
    EXPECT_EQ(fMessages, (std::vector<TMessage>{
                             {qm::TCompilerMessageLevel::cmlError, u"Syntax error: m", 0, 0},
                             {qm::TCompilerMessageLevel::cmlError, u"Internal error: lost 2", 0, 0}}));
}

TEST_F(TokenWalker, WarningsAndHintsFollowTheOptions) {
    Tokenize(u"a");
    const TTestToken* a = fTokens.First();
    fErrors.RaiseWarning(a, u"w %d", {1});
    fErrors.RaiseHint(a, u"h");
    // No options at all: the hint is dropped without a message or an exception.
    fOptions = {};
    fErrors.RaiseHint(a, u"dropped");
    // Only this option is set. The warning now takes the way of a syntax error, recorded as an
    // error and raised.
    fOptions = {qm::TBaseCompilerOption::bcoWarningIsError};
    try {
        fErrors.RaiseWarning(a, u"w2");
        ADD_FAILURE();
    } catch (const qm::EParserException& e) {
        EXPECT_EQ(e.Message(), u"TParserErrorHandler.Syntax error line 1 at position 1 w2");
    }
    // Three entries for four calls: "dropped" is the one that left no trace.
    EXPECT_EQ(fMessages,
              (std::vector<TMessage>{{qm::TCompilerMessageLevel::cmlWarning, u"w 1", 1, 1},
                                     {qm::TCompilerMessageLevel::cmlHint, u"h", 1, 1},
                                     {qm::TCompilerMessageLevel::cmlError, u"Syntax error: w2", 1, 1}}));
}

} // namespace
} // namespace QM_UNITY_ID
