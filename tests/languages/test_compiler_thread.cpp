// The compiler front and the compiler thread, headless: every action through a thread run directly on
// the test's (main) thread and through a started worker served by a wait loop, as the progress dialog
// serves it. Whole sources are otlfd; the lookup actions use a test language registered as the VOLT
// compiler ("KIND NAME" makes a lookup).
#include "test_lookup_compiler.h"

#include "support/temp_folder.h"

#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "foundation/garbage_collector.h"
#include "languages/fea/compiler_front.h"
#include "layout/model/feature_set.h"
#include "layout/model/feature_set_lookup.h"
#include "layout/model/glyph_class_list.h"
#include "layout/model/lookup_lists.h"
#include "rtl/exceptions.h"
#include "rtl/strings.h"
#include "rtl/threading.h"
#include "ui/dialogs/compiler_thread.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <regex>
#include <string>
#include <vector>

namespace QM_UNITY_ID {
namespace {

using namespace qm;
using qm::testing::TTestCompiler;

using TAction = TCompilerAction;
using TStatus = TCompileStatus;

constexpr auto kOTLFD = TOpenTypeCompilerType::dcOTLFD;
constexpr auto kVOLT = TOpenTypeCompilerType::dcVOLT;

// Turns a message into "level text", so that a whole run can be compared as a list of strings. The
// level is used as an index, so the names have to stay in the order of the enum, and only these
// five levels may be passed.
std::string MessageText(TCompilerMessageLevel aLevel, const std::u16string& aMessage) {
    static const char* const kLevels[] = {"info", "hint", "warning", "error", "status"};
    std::string text = Utf16ToUtf8(aMessage);
    // The time differs from run to run, so it becomes a fixed T. The pattern spans the whole
    // message, and the last group takes one or more digits because milliseconds are not padded.
    text = std::regex_replace(text, std::regex("^Elapsed time: \\d\\d:\\d\\d:\\d\\d\\.\\d+$"),
                              "Elapsed time: T");
    return std::string(kLevels[static_cast<int>(aLevel)]) + " " + text;
}

// What the thread's callbacks reported during one run. State starts as tfBusy, so a run whose end
// was not reported cannot pass for a completed one.
struct TRun {
    TProgressThreadState State = TProgressThreadState::tfBusy;
    std::u16string Text;
    int FinishedCalls = 0;
    std::vector<std::string> Progress;
};

// Failed runs leave their error reports in a folder of the test's own.
class CompilerThreadTest : public qm::testing::TTempHomeFolderTest {
protected:
    void SetUp() override {
        TTempHomeFolderTest::SetUp();
        // Makes the test's thread the main thread, which the IsMainThread checks and the
        // CheckSynchronize loops below depend on.
        TMainThreadQueue::InitMainThread();
        // These are the only glyphs the sources can name with success. The names zz and q are
        // missing on purpose and produce the errors in the failing cases.
        for (const char16_t* name : {u".notdef", u"a", u"b", u"c"}) {
            fFont.AddGlyph()->fName = name;
        }
    }
    void TearDown() override {
        // The registered factory captures the fixture and is shared by the whole process, so it
        // has to go before the fixture does. VOLTNeedsARegisteredCompiler also counts on finding
        // none.
        TOpenTypeCompiler::SetVOLTCompilerFactory(nullptr);
        // What the threads handed to the collector goes before the font.
        SetGarbageCollectorActive(false);
        // Leaves the collector running for the next test.
        SetGarbageCollectorActive(true);
        TTempHomeFolderTest::TearDown();
    }

    // Prepares a thread on the fixture's font without running it. For a lookup action the caller
    // still has to set fLookupInput. With aListen false no message handler is set at all.
    std::unique_ptr<TOpenTypeCompilerThread> NewThread(TAction aAction, TOpenTypeCompilerType aType,
                                                       const std::u16string& aScript, bool aListen = true) {
        auto thread = std::make_unique<TOpenTypeCompilerThread>(fFont.FeatureSet(), &fFont);
        thread->fCompilerAction = aAction;
        thread->fCompilerType = aType;
        thread->fScript = aScript;
        if (aListen) {
            thread->fOnMessage = [this](TCompilerMessageLevel aLevel, const std::u16string& aMessage, int32_t,
                                        int32_t, const std::u16string&) {
                // Messages from a worker are delivered on the main thread as well, which is why
                // fMessages needs no lock.
                EXPECT_TRUE(TMainThreadQueue::IsMainThread());
                fMessages.push_back(MessageText(aLevel, aMessage));
            };
        }
        return thread;
    }

    // Directly on this thread, or started and served until it tells its end.
    TRun Run(TOpenTypeCompilerThread& aThread, bool aStarted) {
        TRun run;
        aThread.SetOnFinished([&run](TObjectEx*, TProgressThreadState aState, const std::u16string& aText) {
            EXPECT_TRUE(TMainThreadQueue::IsMainThread());
            ++run.FinishedCalls;
            run.State = aState;
            run.Text = aText;
        });
        // This takes the place of a progress handler set earlier, so a test that needs its own
        // cannot use Run.
        aThread.SetOnProgress([&run](TObjectEx*, const std::u16string& aTitle, int32_t aPercent) {
            run.Progress.push_back(Utf16ToUtf8(aTitle) + " " + std::to_string(aPercent));
        });
        aThread.Init();
        if (!aStarted) {
            aThread.ExecuteDirect();
        } else {
            aThread.Start();
            // A worker's callbacks run inside CheckSynchronize on this thread, so the queue has to
            // be served until the end is reported. Only then is it time to wait for the worker
            // itself.
            while (run.FinishedCalls == 0) {
                TMainThreadQueue::CheckSynchronize(10);
            }
            aThread.WaitFor();
        }
        // The end is reported exactly once, whether the run completed or stopped with an error.
        EXPECT_EQ(run.FinishedCalls, 1);
        return run;
    }

    // A lookup of kind 11 named "org" in the font's set, and the test language as the VOLT compiler.
    TAbstractFeatureSetLookup* PrepareLookup() {
        // The scripts refer to this lookup by kind and name: "11 org" matches it, while "2 org"
        // asks for another kind and fails.
        TAbstractFeatureSetLookup* org = fFont.FeatureSet()->AddLookup(11);
        org->SetName(u"org");
        TOpenTypeCompiler::SetVOLTCompilerFactory(
            [this](TOpenTypeFeatureSet* aFeatureSet, bool aUseGlyphIds, bool aCaseSensitive) {
                EXPECT_EQ(aFeatureSet, fFont.FeatureSet());
                fFactoryFlags.push_back(std::to_string(aUseGlyphIds) + std::to_string(aCaseSensitive));
                return std::make_unique<TTestCompiler>(aFeatureSet);
            });
        return org;
    }

    TFontContainer fFont;
    std::vector<std::string> fMessages;
    // One entry per factory call, with two digits for the glyph id and case flags: "01" means
    // glyph ids off and case sensitivity on.
    std::vector<std::string> fFactoryFlags;
};

TEST_F(CompilerThreadTest, EveryActionDirectlyAndOnAWorker) {
    struct TCase {
        const char* Name;
        TAction Action;
        TOpenTypeCompilerType Type;
        std::u16string Script;
        TStatus Status;
        // Whether the run leaves a new feature set in fFeatureSetOutput. Among these cases only
        // the compiled script does; a syntax check yields none even when it succeeds.
        bool SetOut;
        // The count includes "org", so 1 means that nothing was added and 2 that the compiled
        // lookup stayed in the font's set.
        int32_t LookupsAfter;
        std::vector<std::string> Messages;
    };
    const std::vector<TCase> cases = {
        {"compile script",
         TAction::caCompileScript,
         kOTLFD,
         u"class @x [a b];",
         TStatus::csSucceeded,
         true,
         1,
         {"status Compile script", "warning Unreferenced class \"x\"", "info Elapsed time: T",
          "status Succeeded"}},
        {"compile lookup",
         TAction::caCompileLookup,
         kVOLT,
         u"11 org",
         TStatus::csSucceeded,
         false,
         2,
         {"status Compile lookup", "info Elapsed time: T", "status Succeeded"}},
        {"syntax check script",
         TAction::caSyntaxCheckScript,
         kOTLFD,
         u"class @x [a b];",
         TStatus::csSucceeded,
         false,
         1,
         {"status Syntax check script", "warning Unreferenced class \"x\"", "info Elapsed time: T",
          "status Succeeded"}},
        {"syntax check of a failing script",
         TAction::caSyntaxCheckScript,
         kOTLFD,
         u"class @x [zz];",
         TStatus::csFailed,
         false,
         1,
         {"status Syntax check script", "error Syntax error: Glyph \"zz\" not found", "info Elapsed time: T",
          "status Failed"}},
        {"syntax check lookup",
         TAction::caSyntaxCheckLookup,
         kVOLT,
         u"11 org",
         TStatus::csSucceeded,
         false,
         1,
         {"status Syntax check lookup", "info Elapsed time: T", "status Succeeded"}},
        {"syntax check of a failing lookup",
         TAction::caSyntaxCheckLookup,
         kVOLT,
         u"2 org",
         TStatus::csFailed,
         false,
         1,
         {"status Syntax check lookup",
          "error Cannot change lookuptype from \"SingleSubstitution\" to \"PairAdjustment\"",
          "info Elapsed time: T", "status Failed"}},
    };
    // The same table runs both ways with the same expectations, so a direct run and a worker have
    // to give identical messages, states and results.
    for (bool started : {false, true}) {
        for (const TCase& c : cases) {
            SCOPED_TRACE(std::string(c.Name) + (started ? " on a worker" : " directly"));
            fMessages.clear();
            // Each case starts from an empty set. Otherwise the lookup left by "compile lookup"
            // would raise the counts of the cases after it. Clearing also drops the old "org", so
            // a new one is made every time.
            fFont.FeatureSet()->Clear(true);
            TAbstractFeatureSetLookup* org = PrepareLookup();
            auto thread = NewThread(c.Action, c.Type, c.Script);
            thread->fLookupInput = org;
            const TRun run = Run(*thread, started);
            // The thread state only says that the run came to its end. A source with errors is
            // tfCompleted as well, and the outcome of the compile is in CompilerStatus.
            EXPECT_EQ(run.State, TProgressThreadState::tfCompleted);
            EXPECT_EQ(thread->CompilerStatus(), c.Status);
            EXPECT_EQ(fMessages, c.Messages);
            EXPECT_EQ(thread->fFeatureSetOutput != nullptr, c.SetOut);
            if (c.SetOut) {
                // The class x lands in the output set and, as checked below, not in the font's own
                // set.
                EXPECT_NE(thread->fFeatureSetOutput->GlyphClasses()->GetClassByName(u"x"), nullptr);
            }
            // Only a lookup compile leaves its lookup behind; no action changes the font's own set else.
            EXPECT_EQ(fFont.FeatureSet()->Lookups()->Count(), c.LookupsAfter);
            // "org" stays the first lookup, and a compiled one is appended behind it at index 1,
            // the same object that fLookupOutput points to.
            EXPECT_EQ(fFont.FeatureSet()->Lookups()->Items(0), org);
            EXPECT_EQ(fFont.FeatureSet()->GlyphClasses()->GetClassByName(u"x"), nullptr);
            if (c.Action == TAction::caCompileLookup) {
                ASSERT_NE(thread->fLookupOutput, nullptr);
                EXPECT_EQ(fFont.FeatureSet()->Lookups()->Items(1), thread->fLookupOutput);
            } else {
                EXPECT_EQ(thread->fLookupOutput, nullptr);
            }
            // The progress reaches 100 for failed compiles too.
            EXPECT_EQ(thread->ProgressPercentage(), 100);
        }
    }
}

TEST_F(CompilerThreadTest, TheOptionsReachTheLanguageCompiler) {
    // A glyph the font lacks is a warning with fIgnoreUnknownGlyphs.
    for (bool ignore : {false, true}) {
        fMessages.clear();
        auto thread = NewThread(TAction::caCompileScript, kOTLFD, u"class @x [a zz];");
        thread->fIgnoreUnknownGlyphs = ignore;
        Run(*thread, false);
        EXPECT_EQ(thread->CompilerStatus(), ignore ? TStatus::csSucceeded : TStatus::csFailed);
        // Message 0 is the status line with the title of the action, so the first finding is at
        // index 1.
        EXPECT_EQ(fMessages[1],
                  ignore ? "warning Glyph \"zz\" not found" : "error Syntax error: Glyph \"zz\" not found");
    }
    // The VOLT flags go to the factory.
    TAbstractFeatureSetLookup* org = PrepareLookup();
    for (bool flag : {false, true}) {
        auto thread = NewThread(TAction::caSyntaxCheckLookup, kVOLT, u"11 org");
        thread->fLookupInput = org;
        // The two flags are opposite in each pass, so a mix-up of the factory's arguments would
        // turn the expected "01", "10" into "10", "01".
        thread->fUseGlyphIds = flag;
        thread->fCaseSensitive = !flag;
        Run(*thread, false);
        EXPECT_EQ(thread->CompilerStatus(), TStatus::csSucceeded);
    }
    EXPECT_EQ(fFactoryFlags, (std::vector<std::string>{"01", "10"}));
}

TEST_F(CompilerThreadTest, TheFontSendsNoChangeEventsWhileTheThreadExists) {
    const uint32_t before = fFont.UpdateCount();
    {
        // The constructor raises the update count by one and the destructor lowers it again. The
        // inner block is there to destroy the thread before the last check.
        auto thread = NewThread(TAction::caCompileScript, kOTLFD, u"class @x [a];");
        EXPECT_EQ(fFont.UpdateCount(), before + 1);
        Run(*thread, true);
        // The count is the same after the run as before it, so the compile leaves no update open.
        EXPECT_EQ(fFont.UpdateCount(), before + 1);
    }
    EXPECT_EQ(fFont.UpdateCount(), before);
}

TEST_F(CompilerThreadTest, WithoutAMessageHandlerACompileStillRuns) {
    for (bool started : {false, true}) {
        // The last argument leaves fOnMessage unset. The results below have to arrive all the
        // same, both directly and from a worker.
        auto thread = NewThread(TAction::caCompileScript, kOTLFD, u"class @x [a];", false);
        const TRun run = Run(*thread, started);
        EXPECT_EQ(run.State, TProgressThreadState::tfCompleted);
        EXPECT_EQ(thread->CompilerStatus(), TStatus::csSucceeded);
        EXPECT_NE(thread->fFeatureSetOutput, nullptr);
    }
}

TEST_F(CompilerThreadTest, AFailedCompileEndsWithTheErrorTheTimeAndFailed) {
    // The first class is valid and the second is not. One error is enough to withhold the whole
    // set, and the list below holds no warning about the unreferenced class x.
    auto thread = NewThread(TAction::caCompileScript, kOTLFD, u"class @x [a];\nclass @y [b q];");
    const TRun run = Run(*thread, true);
    EXPECT_EQ(run.State, TProgressThreadState::tfCompleted);
    EXPECT_EQ(thread->CompilerStatus(), TStatus::csFailed);
    EXPECT_EQ(thread->fFeatureSetOutput, nullptr);
    EXPECT_EQ(fMessages,
              (std::vector<std::string>{"status Compile script", "error Syntax error: Glyph \"q\" not found",
                                        "info Elapsed time: T", "status Failed"}));
}

TEST_F(CompilerThreadTest, ALongCompileCancelledMidwayFinishesNormallyWithoutASet) {
    std::u16string source;
    // The source has to be long enough for the compile to be still running when the main thread's
    // Cancel arrives from a progress report.
    constexpr int32_t kLines = 200000;
    source.reserve(kLines * 20);
    for (int32_t i = 0; i < kLines; ++i) {
        source += u"class @c" + Utf8ToUtf16(std::to_string(i)) + u" [a b];\n";
    }
    // Directly, the abort question says yes after 1,000 statements; on a worker, the user's Cancel
    // comes from the main thread once a tenth is done.
    for (bool started : {false, true}) {
        SCOPED_TRACE(started ? "on a worker" : "directly");
        fMessages.clear();
        auto thread = NewThread(TAction::caCompileScript, kOTLFD, source);
        int32_t questions = 0;
        std::vector<std::string> titles;
        bool cancelled = false;
        if (!started) {
            // The first 1000 questions are answered with no and the next with yes. The count of
            // 1001 below shows that nothing is asked after that answer.
            thread->SetOnCheckAbortEx(
                [&questions](TObjectEx*, bool& aAbort) { aAbort = ++questions > 1000; });
        } else {
            TOpenTypeCompilerThread* self = thread.get();
            thread->SetOnProgress(
                [self, &cancelled, &titles](TObjectEx*, const std::u16string& aTitle, int32_t aPercent) {
                    titles.push_back(Utf16ToUtf8(aTitle) + " " + std::to_string(aPercent));
                    // The flag makes sure that Abort is called once. The upper bound keeps a
                    // report of 100 percent, such as the final one, from triggering a cancel.
                    if (!cancelled && aPercent >= 10 && aPercent < 100) {
                        cancelled = true;
                        self->Abort();
                    }
                });
        }
        TRun run;
        if (!started) {
            run = Run(*thread, false);
            EXPECT_EQ(questions, 1001);
        } else {
            // Run sets its own progress handler; serve this one's by hand.
            bool finished = false;
            thread->SetOnFinished([&](TObjectEx*, TProgressThreadState aState, const std::u16string&) {
                finished = true;
                run.State = aState;
            });
            thread->Start();
            while (!finished) {
                TMainThreadQueue::CheckSynchronize(10);
            }
            thread->WaitFor();
            // The Cancel is reported while the compile goes on to its next abort point.
            EXPECT_NE(std::find(titles.begin(), titles.end(), "Aborting... 100"), titles.end());
        }
        // A cancelled compile is still a completed run for the thread; only CompilerStatus tells
        // the difference. There is no set, and the messages close with the time and "Cancelled",
        // without an error.
        EXPECT_EQ(run.State, TProgressThreadState::tfCompleted);
        EXPECT_EQ(thread->CompilerStatus(), TStatus::csCancelled);
        EXPECT_EQ(thread->fFeatureSetOutput, nullptr);
        EXPECT_EQ(fMessages, (std::vector<std::string>{"status Compile script", "info Elapsed time: T",
                                                       "status Cancelled"}));
    }
}

TEST_F(CompilerThreadTest, VOLTNeedsARegisteredCompiler) {
    // The factory is shared between tests, so a registration left over from another one would make
    // the expectations below meaningless.
    ASSERT_FALSE(TOpenTypeCompiler::HasVOLTCompilerFactory());
    for (bool started : {false, true}) {
        fMessages.clear();
        auto thread = NewThread(TAction::caCompileScript, kVOLT, u"anything");
        const TRun run = Run(*thread, started);
        // Here the run itself fails, unlike a source with errors: the state is tfError and the
        // reason comes with the finished callback. The compile status stays csInit, and the
        // messages stop after the title, without a time or a closing status.
        EXPECT_EQ(run.State, TProgressThreadState::tfError);
        EXPECT_EQ(run.Text, u"Unknown compiler type!");
        EXPECT_EQ(thread->CompilerStatus(), TStatus::csInit);
        EXPECT_EQ(fMessages, (std::vector<std::string>{"status Compile script"}));
    }
    // An ordinal beyond the languages (256 would wrap to the first in a byte) compiles nothing either.
    TOpenTypeCompiler front(fFont.FeatureSet());
    for (int32_t ordinal : {3, -1, 256}) {
        try {
            front.SyntaxCheckFeatureSet(ordinal, u"class @x [a];");
            // Reached only if the call did not throw, which would otherwise pass unnoticed.
            ADD_FAILURE() << ordinal;
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), u"Unknown compiler type!");
        }
        EXPECT_EQ(front.CompileStatus(), TStatus::csInit);
    }
    // Registered, the factory's compiler is used: the test language's feature sets never parse.
    PrepareLookup();
    auto thread = NewThread(TAction::caCompileScript, kVOLT, u"anything");
    fMessages.clear();
    Run(*thread, false);
    // The earlier runs had no factory to call, so this is the only entry. Both digits are 0
    // because neither flag was set on the thread.
    EXPECT_EQ(fFactoryFlags, (std::vector<std::string>{"00"}));
    EXPECT_EQ(thread->CompilerStatus(), TStatus::csFailed);
    // The test language gives no message of its own for this failure, so a general one is
    // reported. A failed compile thus still shows an error before its closing status.
    EXPECT_EQ(fMessages, (std::vector<std::string>{"status Compile script",
                                                   "error Parser failed, but without an error message",
                                                   "info Elapsed time: T", "status Failed"}));
}

TEST_F(CompilerThreadTest, AnAbortBeforeTheRunCancelsAtTheFirstAbortPoint) {
    TOpenTypeCompiler front(fFont.FeatureSet());
    std::vector<std::string> messages;
    front.Output()->SetOnMessage(
        [&messages](TCompilerMessageLevel aLevel, const std::u16string& aMessage, int32_t, int32_t,
                    const std::u16string&) { messages.push_back(MessageText(aLevel, aMessage)); });
    // The request is made before the compile begins and has to survive its start. If starting
    // cleared it, this small source would compile to the end.
    front.Abort();
    std::unique_ptr<TOpenTypeFeatureSet> set;
    front.CompileFeatureSet(kOTLFD, u"class @x [a];\nclass @y [b];", set);
    // The cancel takes the normal way out: no exception, a null set, and the time and closing
    // status still reported.
    EXPECT_EQ(front.CompileStatus(), TStatus::csCancelled);
    EXPECT_EQ(set, nullptr);
    EXPECT_EQ(messages, (std::vector<std::string>{"status Compile script", "info Elapsed time: T",
                                                  "status Cancelled"}));
}

} // namespace
} // namespace QM_UNITY_ID
