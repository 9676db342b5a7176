/*
 * Tests how one process hands its command-line arguments to another that is already running under
 * the same name. A forked child plays the running instance, and because the two processes share no
 * memory after the fork, they talk through files in the fixture's folder as well as through the
 * socket under test. The child writes its socket path to "ready", the parent sends requests and
 * reads the logs back, then writes "stop" and checks the exit code. The last test needs no process
 * and checks the byte form of the arguments alone.
 */
#include "shell/multi_instance.h"

#include "rtl/string_list.h"
#include "rtl/strings.h"
#include "rtl/threading.h"
#include "shell/command_line.h"
#include "shell/thread_manager.h"

#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

using namespace qm;
using namespace qm::testing;

namespace QM_UNITY_ID {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The file is looked for before the clock is read, so one that already exists counts even with a
// timeout of zero.
bool WaitForFile(const fs::path& aPath, std::chrono::milliseconds aTimeout = 5000ms) {
    const auto end = std::chrono::steady_clock::now() + aTimeout;
    while (!fs::exists(aPath)) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

class MultiInstanceTest : public TTempHomeFolderTest {
protected:
    // A second process that runs an instance with its main window until told to stop; it logs what it
    // is handed into "received" ("|" after each argument, a line per hand-over) and "raised".
    pid_t StartInstance() {
        // The child gets a copy of the fixture and so knows the same fRoot and fId, but nothing it
        // changes in memory comes back to the test.
        const pid_t child = ::fork();
        if (child == 0) {
            TMainThreadQueue::InitMainThread();
            TMultiInstanceHandler handler(fId);
            TCommandLineArgsProcessor::SetOnProcessArgs(
                [this](TCommandLineArgsSource, const TStringList& aArgs) {
                    // Opened anew for each hand-over and closed when the lambda returns, so the
                    // text is in the file by the time the parent reads it. Append mode keeps the
                    // earlier lines.
                    std::ofstream out(fRoot / "received", std::ios::app);
                    for (int32_t i = 0; i < aArgs.Count(); ++i) {
                        out << Utf16ToUtf8(aArgs[i]) << "|";
                    }
                    out << "\n";
                });
            const bool listening =
                handler.SetMainWindow([this] { std::ofstream(fRoot / "raised") << "yes"; });
            // Written even if listening failed, so the parent does not wait out its timeout; the
            // exit code 3 then reports the failure in StopInstance.
            std::ofstream(fRoot / "ready") << handler.SocketPath();
            const auto end = std::chrono::steady_clock::now() + 10s;
            // The queue is served in slices of 10 so that "stop" is noticed soon. The 10 s limit
            // ends the child even when a failed ASSERT leaves the test before StopInstance.
            while (listening && !fs::exists(fRoot / "stop") && std::chrono::steady_clock::now() < end) {
                TMainThreadQueue::CheckSynchronize(10);
            }
            ::_exit(listening ? 0 : 3);
        }
        EXPECT_TRUE(WaitForFile(fRoot / "ready"));
        return child;
    }
    void StopInstance(pid_t aChild) {
        std::ofstream(fRoot / "stop") << "stop";
        int status = 0;
        ::waitpid(aChild, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    // Gives the whole log since the child started, so later expectations repeat the earlier lines.
    // Without a log file the result is empty.
    std::string Received() {
        std::ifstream in(fRoot / "received");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // The path stays in "ready" after the child has ended, which the check against a dead socket
    // relies on.
    std::string SocketOfInstance() {
        std::ifstream in(fRoot / "ready");
        std::string path;
        std::getline(in, path);
        return path;
    }

    const std::u16string fId = u"TMainFormQuillmoor";
};

TEST_F(MultiInstanceTest, NoOtherInstanceMeansNoHandOver) {
    TMultiInstanceHandler handler(fId);
    EXPECT_TRUE(handler.PrimaryInstance());
    EXPECT_TRUE(handler.FindOtherInstances().empty());
    EXPECT_FALSE(handler.SendArgsToPrimaryInstance({u"a.ttf"}));
}

TEST_F(MultiInstanceTest, ParametersReachThePrimaryAsSeparateArguments) {
    const pid_t child = StartInstance();
    {
        TMultiInstanceHandler second(fId);
        EXPECT_FALSE(second.PrimaryInstance());
        const TOtherInstanceList others = second.FindOtherInstances();
        ASSERT_EQ(others.size(), 1u);
        EXPECT_TRUE(others[0]->IsPrimary());
        // Four arguments go in and three arrive: the empty one is dropped, while the blank and the
        // umlauts come through unchanged.
        EXPECT_TRUE(second.SendArgsToPrimaryInstance({u"a.ttf", u"", u"b b.otf", u"Grüße.otf"}));
        EXPECT_EQ(Received(), "a.ttf|b b.otf|Grüße.otf|\n");
        EXPECT_TRUE(fs::exists(fRoot / "raised"));
        // Another record code: accepted, no arguments, the window still comes to the front.
        EXPECT_EQ(SendInstanceRequest(SocketOfInstance(), kInstanceCopyData, 2000, 12345,
                                      BuildArgumentBlock({u"x"})),
                  1);
        // The lone line break is the second hand-over: the callback ran, but with no arguments.
        EXPECT_EQ(Received(), "a.ttf|b b.otf|Grüße.otf|\n\n");
        // A block beyond 1 MiB is refused; an unknown request gets 0.
        EXPECT_EQ(SendInstanceRequest(SocketOfInstance(), kInstanceCopyData, 2000, kCopyDataCommandLine,
                                      std::vector<uint8_t>(kMaxCopyDataSize + 2, 0x41)),
                  0);
        EXPECT_EQ(SendInstanceRequest(SocketOfInstance(), 9, 2000), 0);
    }
    StopInstance(child);
    // A socket nobody listens on any more answers 0.
    EXPECT_EQ(SendInstanceRequest(SocketOfInstance(), kInstanceAskPrimary, 2000), 0);
}

TEST_F(MultiInstanceTest, WithoutAPrimaryTheFirstFoundIsAskedToBecomeIt) {
    // The name's first holder is gone as far as windows go: only this mutex object keeps it.
    TNamedMutex firstHolder(u"Global\\" + fId);
    const pid_t child = StartInstance();
    {
        TMultiInstanceHandler third(fId);
        const std::string socket = SocketOfInstance();
        // The answer 1 means a listener that is not primary; after the hand-over below the same
        // question gets 2.
        EXPECT_EQ(SendInstanceRequest(socket, kInstanceAskPrimary, 2000), 1);
        // A receiver that is not primary takes no arguments.
        EXPECT_EQ(SendInstanceRequest(socket, kInstanceCopyData, 2000, kCopyDataCommandLine,
                                      BuildArgumentBlock({u"early.ttf"})),
                  0);
        // No primary exists, so the child is promoted first and then given the arguments. The log
        // holds "late.ttf" alone, which shows the refused "early.ttf" was not kept for later.
        EXPECT_TRUE(third.SendArgsToPrimaryInstance({u"late.ttf"}));
        EXPECT_EQ(Received(), "late.ttf|\n");
        EXPECT_EQ(SendInstanceRequest(socket, kInstanceAskPrimary, 2000), 2);
    }
    StopInstance(child);
}

TEST(ArgumentBlock, IsReadWithinItsLength) {
    std::vector<uint8_t> block = BuildArgumentBlock({u"a", u"bc"});
    // In bytes: "a" with its terminator is 4, "bc" with its terminator 6, and the closing
    // terminator 2, 12 in all.
    EXPECT_EQ(block.size(), 2u * 2 + 2 * 3 + 2);
    EXPECT_EQ(ArgumentBlockText(block), u"\ta\tbc");
    // Cut inside the second parameter, and without terminators: what is there, nothing beyond.
    block.resize(6);
    EXPECT_EQ(ArgumentBlockText(block), u"\ta\tb");
    // Two bytes make one character, low byte first: 0x41 0x00 is "A", and the single byte left
    // over is ignored.
    EXPECT_EQ(ArgumentBlockText({0x41, 0x00, 0x42}), u"\tA");
    EXPECT_EQ(ArgumentBlockText({}), u"");
}

} // namespace
} // namespace QM_UNITY_ID
