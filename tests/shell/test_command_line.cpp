/*
 * Checks how a command line becomes a list of arguments and how that list reaches the program. The
 * text is split at tabs and at the character 0x14, with quotes as a way to group. The processor is
 * used through static calls, so its handler and parameters are shared state: a handler must be set
 * before anything is processed, and the test that sets one takes it away again.
 */
#include "shell/command_line.h"

#include "rtl/string_list.h"
#include "rtl/strings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace qm;

namespace QM_UNITY_ID {
namespace {

// Copies the list into a vector, which EXPECT_EQ can compare and print.
std::vector<std::u16string> Split(std::u16string_view aText) {
    TStringList args;
    TCommandLineArgsProcessor::SplitCommandLine(aText, args);
    std::vector<std::u16string> result;
    for (int32_t i = 0; i < args.Count(); ++i) {
        result.push_back(args[i]);
    }
    return result;
}

TEST(CommandLineSplit, TabAndCharacter20SeparateBlanksDoNotQuotesGroupAndVanish) {
    using V = std::vector<std::u16string>;
    EXPECT_EQ(Split(u" /home/me/My Fonts/a b.otf"), V{u"/home/me/My Fonts/a b.otf"});
    // The extra parentheses keep the macro from taking the comma inside the braces as its own.
    EXPECT_EQ(Split(u"\ta.ttf\tb b.otf"), (V{u"a.ttf", u"b b.otf"}));
    EXPECT_EQ(Split(u"a.ttf\x14/newproject"), (V{u"a.ttf", u"/newproject"}));
    // A closing quote ends the argument even without a separator, so w stands alone.
    EXPECT_EQ(Split(u"\"x\ty\x14z\"w"), (V{u"x\ty\x14z", u"w"}));
    // An opening quote does not start a new argument: pre and quoted stay together.
    EXPECT_EQ(Split(u"pre\"quoted\"post"), (V{u"prequoted", u"post"}));
    // Empty and blank-only pieces are dropped, even quoted ones.
    EXPECT_EQ(Split(u" \t\"\" \x14 \"  \"\t"), V{});
    EXPECT_EQ(Split(u"\"open to the end"), V{u"open to the end"});
    EXPECT_EQ(Split(u""), V{});
}

TEST(CommandLineProcessing, HandlerGetsTheSourceAndTheArguments) {
    std::vector<std::pair<TCommandLineArgsSource, std::vector<std::u16string>>> calls;
    // No handler is set yet, so this call is lost and not kept for later; only two calls are
    // counted below.
    TCommandLineArgsProcessor::ProcessManually(TCommandLineArgsSource::casOtherInstance, u"dropped");
    TCommandLineArgsProcessor::SetOnProcessArgs(
        [&](TCommandLineArgsSource aSource, const TStringList& aArgs) {
            std::vector<std::u16string> args;
            for (int32_t i = 0; i < aArgs.Count(); ++i) {
                args.push_back(aArgs[i]);
            }
            calls.emplace_back(aSource, args);
        });
    // The program's name and the empty argument do not reach the handler.
    const char* argv[] = {"quillmoor", "my font.ttf", "", "/NewProject"};
    TCommandLineArgsProcessor::SetProcessParameters(4, argv);
    TCommandLineArgsProcessor::ProcessDefault();
    TCommandLineArgsProcessor::ProcessManually(TCommandLineArgsSource::casOtherInstance, u"\ta.ttf\tb.ttf");
    // The handler refers to the local calls and must not outlive it.
    TCommandLineArgsProcessor::SetOnProcessArgs({});
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].first, TCommandLineArgsSource::casShell);
    EXPECT_EQ(calls[0].second, (std::vector<std::u16string>{u"my font.ttf", u"/NewProject"}));
    EXPECT_EQ(calls[1].first, TCommandLineArgsSource::casOtherInstance);
    EXPECT_EQ(calls[1].second, (std::vector<std::u16string>{u"a.ttf", u"b.ttf"}));
    EXPECT_EQ(CommandLineArgsSourceName(TCommandLineArgsSource::casOtherInstance), u"Other instance");
}

} // namespace
} // namespace QM_UNITY_ID
