/*
 * Checks how compiler messages are filtered, positioned and turned into text. The fixture links an
 * options set, an output object and a token, and records what reaches the handler, so a test
 * compares whole message lists in order. The output reads the fixture's options through a pointer,
 * which lets a test change them between calls. The tests without the fixture cover two free
 * functions, one that builds the display line of a message and one that fills a time pattern from
 * milliseconds.
 */
#include "languages/framework/compiler_output.h"

#include "test_language.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace QM_UNITY_ID {
namespace {

using qm::TBaseCompilerOption;
using qm::TBaseCompilerOptions;
using qm::TCompilerMessageLevel;

// The defaulted comparison covers all five fields, so one vector comparison checks the texts,
// positions and file names as well as the order.
struct TMessage {
    TCompilerMessageLevel Level;
    std::u16string Text;
    int32_t Line;
    int32_t Col;
    std::u16string File;
    bool operator==(const TMessage&) const = default;
};

class CompilerOutput : public ::testing::Test {
protected:
    CompilerOutput() : fOptions(qm::DefaultBaseCompilerOptions()), fOutput(&fOptions) {
        fOutput.SetOnMessage([this](TCompilerMessageLevel aLevel, const std::u16string& aText, int32_t aLine,
                                    int32_t aCol, const std::u16string& aFile) {
            fMessages.push_back({aLevel, aText, aLine, aCol, aFile});
        });
        fToken.fLine = 12;
        fToken.fCol = 3;
    }

    // Members are initialised in this order, and fOutput is given the address of fOptions, so the
    // options have to stay declared first.
    TBaseCompilerOptions fOptions;
    qm::TCompilerOutput<qm::testing::TTestToken> fOutput;
    qm::testing::TTestToken fToken;
    std::vector<TMessage> fMessages;
};

TEST_F(CompilerOutput, DefaultOptionsAreTheByteSeven) {
    EXPECT_EQ(fOptions.ToMask(), 7u);
}

TEST_F(CompilerOutput, EachLevelIsFilteredByItsOption) {
    fOutput.AddError(&fToken, u"e");
    // The result tells whether the warning leaves the compile valid: true here, false once
    // bcoWarningIsError is set, even when the warning itself is not shown.
    EXPECT_TRUE(fOutput.AddWarning(&fToken, u"w %d", {1}));
    fOutput.AddHint(&fToken, u"h");
    fOutput.AddInfo(u"i %s", {u"x"});
    fOutput.AddStatus(u"Succeeded");
    fOutput.AddError(nullptr, u"no position");
    const std::vector<TMessage> all = {
        {TCompilerMessageLevel::cmlError, u"e", 12, 3, u""},
        {TCompilerMessageLevel::cmlWarning, u"w 1", 12, 3, u""},
        {TCompilerMessageLevel::cmlHint, u"h", 12, 3, u""},
        {TCompilerMessageLevel::cmlInfo, u"i x", 0, 0, u""},
        {TCompilerMessageLevel::cmlStatus, u"Succeeded", 0, 0, u""},
        {TCompilerMessageLevel::cmlError, u"no position", 0, 0, u""},
    };
    EXPECT_EQ(fMessages, all);

    // Changed through the owner's options, read at every call.
    fMessages.clear();
    // The assignment replaces the whole set, so warnings, hints, infos and statuses are filtered
    // out. Errors depend on no option and still arrive.
    fOptions = {TBaseCompilerOption::bcoWarningIsError};
    fOutput.AddError(&fToken, u"e");
    EXPECT_FALSE(fOutput.AddWarning(&fToken, u"w"));
    EXPECT_FALSE(fOutput.AddWarning(&fToken, u"w %d", {2}));
    fOutput.AddHint(&fToken, u"h %d", {3});
    fOutput.AddInfo(u"i");
    fOutput.AddStatus(u"s %s", {u"x"});
    EXPECT_EQ(fMessages, (std::vector<TMessage>{{TCompilerMessageLevel::cmlError, u"e", 12, 3, u""}}));
}

TEST_F(CompilerOutput, WithoutAHandlerMessagesAreDropped) {
    fOutput.SetOnMessage({});
    fOutput.AddError(&fToken, u"e");
    // The result comes from the options and not from delivery, so it stays true with no handler
    // set.
    EXPECT_TRUE(fOutput.AddWarning(&fToken, u"w"));
    EXPECT_TRUE(fMessages.empty());
}

TEST_F(CompilerOutput, FinishedTextsAreNotFormats) {
    // Without an argument list the text goes through as it is. Glyph names and source excerpts may
    // contain percent signs, which must not be taken for placeholders.
    fOutput.AddError(&fToken, u"glyph \"a%sb%d\" unknown");
    EXPECT_TRUE(fOutput.AddWarning(&fToken, u"100%"));
    ASSERT_EQ(fMessages.size(), 2u);
    EXPECT_EQ(fMessages[0].Text, u"glyph \"a%sb%d\" unknown");
    EXPECT_EQ(fMessages[1].Text, u"100%");
}

TEST_F(CompilerOutput, MessagesAboutAnIncludedFileNameIt) {
    // Index 0 stands for the main source, which has no name, so added files count from 1.
    EXPECT_EQ(fOutput.AddSourceFile(u"inc.fea"), 1);
    EXPECT_EQ(fOutput.AddSourceFile(u"more/other.fea"), 2);
    fToken.fFileIndex = 2;
    fOutput.AddError(&fToken, u"e");
    fToken.fFileIndex = 0;
    fOutput.AddError(&fToken, u"main");
    EXPECT_EQ(fMessages,
              (std::vector<TMessage>{{TCompilerMessageLevel::cmlError, u"e", 12, 3, u"more/other.fea"},
                                     {TCompilerMessageLevel::cmlError, u"main", 12, 3, u""}}));
    EXPECT_EQ(fOutput.SourceFileName(0), u"");
    // An index beyond the list gives an empty name instead of failing.
    EXPECT_EQ(fOutput.SourceFileName(9), u"");
    EXPECT_EQ(fOutput.SourceFileCount(), 3);
}

TEST(CompilerMessageText, OneLineForms) {
    using L = TCompilerMessageLevel;
    struct TCase {
        L Level;
        std::u16string_view Message;
        int32_t Line;
        int32_t Col;
        std::u16string_view File;
        std::u16string_view Shown;
    };
    // The position is shown only when line and column are both set: 3 and 0 print none. Info and
    // status texts stand bare, even with a position of 4 and 4. A level without a label, such as
    // cmlCustom2, keeps the space before its position.
    const TCase cases[] = {
        {L::cmlError, u"m", 0, 0, u"", u"[Error] : m"},
        {L::cmlError, u"m", 3, 0, u"", u"[Error] : m"},
        {L::cmlWarning, u"m", 12, 3, u"", u"[Warning] (12: 3): m"},
        {L::cmlHint, u"50% %s", 1, 1, u"", u"[Hint] (1: 1): 50% %s"},
        {L::cmlError, u"Syntax error: x", 3, 7, u"inc.fea", u"[Error] inc.fea (3: 7): Syntax error: x"},
        {L::cmlStatus, u"Succeeded", 4, 4, u"", u"Succeeded"},
        {L::cmlInfo, u"Elapsed time: 00:00:01.05", 0, 0, u"", u"Elapsed time: 00:00:01.05"},
        {L::cmlCustom2, u"m", 2, 2, u"", u" (2: 2): m"},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(qm::FormatCompilerMessage(c.Level, c.Message, c.Line, c.Col, c.File), c.Shown);
    }
}

TEST(CompilerMessageText, ElapsedTimeInTableOrder) {
    struct TCase {
        std::u16string_view Pattern;
        int64_t Ms;
        std::u16string_view Shown;
    };
    // The type is 64 bits wide because 800 days are 69,120,000,000 ms, more than 32 bits can hold.
    const int64_t day = 86'400'000;
    // Capitals give totals, small letters the rest within the next larger unit, and doubled small
    // letters pad to two digits. 3,723,045 ms is 1 h 2 min 3 s 45 ms, so %MM is 62 and %mm is 02;
    // %ms is not padded. A year counts 365 days, so day 400 leaves 35. Longer placeholders go
    // before shorter ones: in %ss%s%ss, 61 s gives 01, 1 and 01.
    const TCase cases[] = {
        {u"%hh:%mm:%ss.%ms", 3'723'045, u"01:02:03.45"},
        {u"%hh:%mm:%ss.%ms", 1'005, u"00:00:01.05"},
        {u"%hh:%mm:%ss.%ms", 0, u"00:00:00.00"},
        {u"%hh:%mm:%ss.%ms", 90'000'000, u"01:00:00.00"},
        {u"%hh:%mm:%ss.%ms", 59'999, u"00:00:59.999"},
        {u"%HH", 90'000'000, u"25"},
        {u"%MS|%SS|%S|%s|%MM|%M|%m|%H|%h", 3'723'045, u"3723045|3723|3723|3|62|62|2|1|1"},
        {u"%DD %dd %D %d", 400 * day, u"400 35 400 35"},
        {u"%YY %yy %Y %y", 800 * day, u"02 02 2 2"},
        {u"%ss%s%ss", 61'000, u"01101"},
        {u"no placeholders %", 5, u"no placeholders %"},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(qm::FormatElapsedTime(c.Pattern, c.Ms), c.Shown) << c.Ms;
    }
}

} // namespace
} // namespace QM_UNITY_ID
