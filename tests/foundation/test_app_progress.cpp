/*
 * Drives a progress notifier through its begin/end bracket and checks what listeners hear, which
 * misuse raises and what state is left afterwards. Recording listeners append text lines to one
 * shared log, so comparing a single vector checks content, order across listeners and the absence
 * of extra calls. Raised errors are turned into their message text and compared the same way. The
 * fixture names the main thread before each test, because the notifier refuses calls from other
 * threads. Most tests use a notifier of their own, but the manager test works on the global one
 * and has to put it back.
 */
#include "foundation/app_progress.h"
#include "foundation/progress_results.h"

#include "rtl/exceptions.h"
#include "rtl/strings.h"
#include "rtl/threading.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

using namespace qm;

namespace QM_UNITY_ID {
namespace {

// Records every notification as a line of text.
class TRecordingListener : public IApplicationProcessListener {
public:
    // The log is held by reference and must outlive the listener. The name is put before each
    // line, so listeners sharing a log can be told apart.
    explicit TRecordingListener(std::vector<std::u16string>& log, std::u16string name = u"")
        : fLog(log), fName(std::move(name)) {}

    // Optional hook, run after the begin line is logged, that lets a test change the listener list
    // in the middle of a notification.
    std::function<void()> OnBegin;

    void ProgressBegin(TApplicationProgress*) override {
        fLog.push_back(fName + u"begin");
        if (OnBegin) {
            OnBegin();
        }
    }
    void ProgressEnd(TApplicationProgress*) override { fLog.push_back(fName + u"end"); }
    void ProgressChanged(TApplicationProgress*, const std::u16string& aAction, int32_t aProgress) override {
        fLog.push_back(fName + u"changed " + aAction + u" " + IntToStr(aProgress));
    }
    // The state is logged as its number, so the expected lines depend on the enumerator values:
    // apsError reads "state 2".
    void ProgressStateChanged(TApplicationProgress*, TApplicationProgressState aState) override {
        fLog.push_back(fName + u"state " + IntToStr(static_cast<int>(aState)));
    }

private:
    std::vector<std::u16string>& fLog;
    std::u16string fName;
};

// Returns a marker text when nothing is raised, so a missing exception shows up as a plain
// mismatch. Only Exception is caught; another type would pass through and, on a worker thread, end
// the program.
std::u16string MessageOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const Exception& e) {
        return e.Message();
    }
    return u"(no exception)";
}

class ApplicationProgressTest : public ::testing::Test {
protected:
    // The thread running the test becomes the main thread, which is what makes the worker's calls
    // foreign later on.
    void SetUp() override { TMainThreadQueue::InitMainThread(); }

    std::vector<std::u16string> Log;
};

constexpr const char16_t* kNotInProgress = u"Not in Begin/EndProgress!";

} // namespace

TEST_F(ApplicationProgressTest, ABracketNotifiesEveryListenerInOrder) {
    TApplicationProgress progress;
    TRecordingListener first(Log, u"1:"), second(Log, u"2:");
    progress.AddListener(&first);
    progress.AddListener(&second);

    progress.BeginProgress();
    // No action has been set yet, so the logged line has two spaces: "changed", an empty action,
    // then 20.
    progress.SetProgress(20);
    progress.SetProgress(u"Reading", 40);
    // Repeats the current action and percentage, so it adds no line to the expected log.
    progress.SetProgress(u"Reading", 40);
    // The overload without an action keeps the last one, giving "Reading 55".
    progress.SetProgress(55);
    progress.SetProgressState(TApplicationProgressState::apsError);
    EXPECT_TRUE(progress.InProgress());
    progress.EndProgress();
    EXPECT_FALSE(progress.InProgress());

    EXPECT_EQ(Log, (std::vector<std::u16string>{u"1:begin", u"2:begin", u"1:changed  20", u"2:changed  20",
                                                u"1:changed Reading 40", u"2:changed Reading 40",
                                                u"1:changed Reading 55", u"2:changed Reading 55",
                                                u"1:state 2", u"2:state 2", u"1:end", u"2:end"}));
    // The notifier holds plain pointers and is declared first, so it is destroyed after the
    // listeners; they are taken out while still alive.
    progress.RemoveListener(&first);
    progress.RemoveListener(&second);
}

TEST_F(ApplicationProgressTest, MisuseRaisesAndChangesNothing) {
    TApplicationProgress progress;
    TRecordingListener listener(Log);
    progress.AddListener(&listener);

    // Outside a bracket only a call that changes nothing is let through.
    progress.SetProgress(u"", 0);
    // The percentage is already 0, so the new action alone is enough to be refused.
    EXPECT_EQ(MessageOf([&] { progress.SetProgress(u"x", 0); }), kNotInProgress);
    EXPECT_EQ(MessageOf([&] { progress.SetProgress(1); }), kNotInProgress);
    EXPECT_EQ(MessageOf([&] { progress.SetProgressState(TApplicationProgressState::apsPause); }),
              kNotInProgress);
    EXPECT_EQ(MessageOf([&] { progress.EndProgress(); }), kNotInProgress);
    // The refused calls reached no listener either.
    EXPECT_TRUE(Log.empty());

    progress.BeginProgress();
    progress.SetProgress(u"Saving", 70);
    EXPECT_EQ(MessageOf([&] { progress.BeginProgress(); }), u"Cannot nest Begin/EndProgress calls!");
    // The nested call reset the action and the percentage but left the bracket open.
    EXPECT_TRUE(progress.InProgress());
    EXPECT_EQ(progress.Progress(), 0);
    EXPECT_EQ(progress.LastAction(), u"");
    progress.EndProgress();
    // The reset caused by the nested call is silent: there is neither a second "begin" nor a
    // "changed" line with 0.
    EXPECT_EQ(Log, (std::vector<std::u16string>{u"begin", u"changed Saving 70", u"end"}));
    progress.RemoveListener(&listener);
}

TEST_F(ApplicationProgressTest, EveryOperationFromAWorkerRaises) {
    TApplicationProgress progress;
    TRecordingListener listener(Log);
    progress.AddListener(&listener);
    // The bracket is opened on the main thread first, so the worker's calls are refused for their
    // thread and not for a missing bracket.
    progress.BeginProgress();
    const std::u16string expected =
        u"ApplicationProgress not updated from main thread context! Make sure you synchronize!!";
    // Filled by the worker alone and read after the join, so it needs no lock.
    std::vector<std::u16string> messages;
    std::thread worker([&] {
        messages.push_back(MessageOf([&] { progress.AddListener(&listener); }));
        messages.push_back(MessageOf([&] { progress.RemoveListener(&listener); }));
        messages.push_back(MessageOf([&] { progress.BeginProgress(); }));
        // This call changes nothing and would pass on the main thread even outside a bracket, so
        // the thread is checked before the values.
        messages.push_back(MessageOf([&] { progress.SetProgress(u"", 0); }));
        messages.push_back(MessageOf([&] { progress.SetProgress(5); }));
        messages.push_back(
            MessageOf([&] { progress.SetProgressState(TApplicationProgressState::apsNormal); }));
        messages.push_back(MessageOf([&] { progress.EndProgress(); }));
    });
    worker.join();
    EXPECT_EQ(messages, std::vector<std::u16string>(7, expected));
    // Neither the worker's add nor its remove took effect: the one listener from the main thread
    // is still registered.
    EXPECT_EQ(progress.ListenerCount(), 1);
    EXPECT_TRUE(progress.InProgress());
    progress.EndProgress();
    EXPECT_EQ(Log, (std::vector<std::u16string>{u"begin", u"end"}));
    progress.RemoveListener(&listener);
}

TEST_F(ApplicationProgressTest, AListenerMayUnregisterListenersWhileNotified) {
    TApplicationProgress progress;
    TRecordingListener first(Log, u"1:"), second(Log, u"2:"), third(Log, u"3:");
    // The first removes itself and the third; the third is not called any more.
    first.OnBegin = [&] {
        progress.RemoveListener(&first);
        progress.RemoveListener(&third);
    };
    progress.AddListener(&first);
    progress.AddListener(&second);
    progress.AddListener(&third);
    progress.BeginProgress();
    progress.EndProgress();
    // The second listener is still called although the entry before it vanished during the loop.
    // The first logs its own begin because the line is written before the hook runs.
    EXPECT_EQ(Log, (std::vector<std::u16string>{u"1:begin", u"2:begin", u"2:end"}));
    progress.RemoveListener(&second);
}

TEST_F(ApplicationProgressTest, TheManagerReachesTheInstanceOfTheUnitInitializer) {
    // The foundation test environment has run the start-up registry, which created the instance.
    ASSERT_TRUE(TApplicationProgressManager::HasApplicationProgress());
    TRecordingListener listener(Log);
    TApplicationProgressManager::AddListener(&listener);
    TApplicationProgressManager::BeginProgress();
    TApplicationProgressManager::ApplicationProgress().SetProgress(u"Export", 10);
    TApplicationProgressManager::EndProgress();
    TApplicationProgressManager::RemoveListener(&listener);
    EXPECT_EQ(Log, (std::vector<std::u16string>{u"begin", u"changed Export 10", u"end"}));

    // Destroys the global instance, so the listener had to be removed before this point. The
    // checks that follow use EXPECT, not ASSERT, so a failure still reaches the line that creates
    // the instance again.
    ApplicationProgressUnitInitializer(TInitializerEvent::ieFinalize);
    EXPECT_FALSE(TApplicationProgressManager::HasApplicationProgress());
    EXPECT_THROW(TApplicationProgressManager::AddListener(&listener), Exception);
    EXPECT_THROW(TApplicationProgressManager::BeginProgress(), Exception);

    // Give the environment's own shutdown its instance back.
    ApplicationProgressUnitInitializer(TInitializerEvent::ieInitialize);
    EXPECT_TRUE(TApplicationProgressManager::HasApplicationProgress());
}

TEST(ActionStatus, OperationsSetTheResultAndClearTheInfo) {
    TActionStatus status;
    EXPECT_EQ(status.fResult, TActionResult::arInit);
    EXPECT_FALSE(status.Succeeded());

    status.Error(u"Cannot open file");
    EXPECT_EQ(status.fResult, TActionResult::arError);
    EXPECT_EQ(status.fInfo, u"Cannot open file");
    EXPECT_FALSE(status.Succeeded());
    status.Success();
    EXPECT_EQ(status.fInfo, u"");
    EXPECT_TRUE(status.Succeeded());

    // The operations without arguments fit one member pointer type and share a loop; Error takes a
    // text and is checked above.
    const std::vector<std::pair<void (TActionStatus::*)(), TActionResult>> operations = {
        {&TActionStatus::Init, TActionResult::arInit},
        {&TActionStatus::Failed, TActionResult::arFailed},
        {&TActionStatus::Abort, TActionResult::arCancelled},
    };
    for (const auto& [operation, result] : operations) {
        // Starts each round from an error with a text. Otherwise Init could pass without doing
        // anything, as a new status already holds arInit.
        status.Error(u"x");
        (status.*operation)();
        EXPECT_EQ(status.fResult, result);
        EXPECT_EQ(status.fInfo, u"");
        EXPECT_FALSE(status.Succeeded());
    }
    // Pins the numeric values, so an enumerator inserted ahead of these two fails here.
    EXPECT_EQ(static_cast<int>(TActionResult::arCancelled), 4);
    EXPECT_EQ(static_cast<int>(TProgressThreadState::tfError), 3);
}

} // namespace QM_UNITY_ID
