/*
 * Runs real programs to check how a child process starts, ends and is killed, then checks a
 * pollable event and the local sockets. In the process tests a pipe supplies the three descriptors
 * handed to Start: its read end as input, its write end as both output and error. The end of the
 * program is awaited with a time limit before its exit status or signal is looked at, and the
 * process table then confirms that it is gone. The socket tests check the choice of folder first,
 * then a connection inside a temporary folder.
 */
#include "platform/child_process.h"
#include "platform/local_socket.h"

#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qm {
namespace QM_UNITY_ID {
namespace {

// Adds nothing to the inherited fixture but a suite name of its own, since TEST_F groups tests by
// class name.
class TChildProcessFolderTest : public qm::testing::TTempFolderTest {};

// Both ends of a pipe, closed when the test ends.
struct TTestPipe {
    // -1 stands for an end that is not open, so the destructor skips it.
    int fds[2] = {-1, -1};
    // With close-on-exec, a started program keeps only the copies made for it. Otherwise it would
    // also hold the original write end, and readers would wait for that one too.
    TTestPipe() { EXPECT_EQ(::pipe2(fds, O_CLOEXEC), 0); }
    ~TTestPipe() {
        CloseWrite();
        if (fds[0] >= 0) {
            ::close(fds[0]);
        }
    }
    // May be called twice, by a test and again by the destructor; the reset to -1 prevents closing
    // a number that has since been reused.
    void CloseWrite() {
        if (fds[1] >= 0) {
            ::close(fds[1]);
            fds[1] = -1;
        }
    }
    // Reads until end of file, which comes only when no write end is open any more. Call
    // CloseWrite first, or the read waits for this process itself.
    std::string ReadAll() {
        std::string text;
        char buffer[512];
        ssize_t n;
        while ((n = ::read(fds[0], buffer, sizeof buffer)) > 0) {
            text.append(buffer, static_cast<size_t>(n));
        }
        return text;
    }
};

// A process that does not exist any more, or only as a zombie some other parent has to reap.
bool ProcessGone(pid_t pid) {
    // Signal 0 delivers nothing and only asks whether the process exists.
    if (::kill(pid, 0) != 0 && errno == ESRCH) {
        return true;
    }
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    // The line reads like "812 (sh) Z 1". The name may itself contain a parenthesis, so the last
    // one is sought: here it is at 7 and the state letter two further on, at 9. An empty line
    // means the process vanished after the kill check, which also counts as gone.
    const size_t paren = line.rfind(')');
    return paren == std::string::npos || (paren + 2 < line.size() && line[paren + 2] == 'Z');
}

TEST(ChildProcess, ReportsHowTheProgramEnded) {
    struct TCase {
        const char* script;
        bool exited;
        int status;
        int signal;
    };
    // In the last case the shell signals itself, so it ends by the signal and has no exit status;
    // the field that does not apply stays 0.
    const TCase cases[] = {
        {"exit 0", true, 0, 0},
        {"exit 3", true, 3, 0},
        {"kill -TERM $$", false, 0, SIGTERM},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.script);
        TTestPipe out;
        TChildProcess child;
        ASSERT_EQ(child.Start({"sh", "-c", c.script}, "", out.fds[0], out.fds[1], out.fds[1]), 0);
        ASSERT_TRUE(child.WaitForEnd(10000));
        EXPECT_TRUE(child.Reaped());
        EXPECT_EQ(child.Exited(), c.exited);
        EXPECT_EQ(child.ExitStatus(), c.status);
        EXPECT_EQ(child.TerminationSignal(), c.signal);
        EXPECT_TRUE(ProcessGone(child.Pid()));
    }
}

TEST_F(TChildProcessFolderTest, StartFailuresGiveTheSystemError) {
    // The file gets execute permission, so the failure comes from its content and not from access
    // rights.
    const std::string notProgram = (fRoot / "garbage").string();
    std::ofstream(notProgram) << "\x7f\x01\x02 not a program";
    ::chmod(notProgram.c_str(), 0755);
    struct TCase {
        std::vector<std::string> args;
        std::string folder;
        int error;
    };
    // In turn: a name searched for in PATH, an explicit path, a good program with a missing
    // folder, and a file in no known format. ENOEXEC shows that Start does not hand such a file to
    // a shell, as execvp would.
    const TCase cases[] = {
        {{"quillmoor-no-such-program"}, "", ENOENT},
        {{(fRoot / "missing").string()}, "", ENOENT},
        {{"true"}, (fRoot / "no-folder").string(), ENOENT},
        {{notProgram}, "", ENOEXEC},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.args[0]);
        TTestPipe out;
        TChildProcess child;
        EXPECT_EQ(child.Start(c.args, c.folder, out.fds[0], out.fds[1], out.fds[1]), c.error);
        EXPECT_FALSE(child.Started());
    }
}

TEST_F(TChildProcessFolderTest, RunsInItsFolderWithOnlyItsThreeDescriptors) {
    // A descriptor without close-on-exec, as another thread might leave one.
    const int stray = ::open("/dev/null", O_RDONLY);
    // At 3 or above it is an extra descriptor, not one of the standard three.
    ASSERT_GE(stray, 3);
    TTestPipe out;
    TChildProcess child;
    ASSERT_EQ(child.Start({"sh", "-c", "pwd; ls /proc/self/fd"}, fRoot.string(), out.fds[0], out.fds[1],
                          out.fds[1]),
              0);
    // ReadAll needs this to see the end of the output. Reading comes before WaitForEnd so that the
    // program cannot get stuck on a full pipe.
    out.CloseWrite();
    std::istringstream lines(out.ReadAll());
    ASSERT_TRUE(child.WaitForEnd(10000));
    ::close(stray);
    std::string folder;
    std::getline(lines, folder);
    // Both sides are resolved because pwd may spell the path differently when it contains symbolic
    // links.
    EXPECT_EQ(std::filesystem::canonical(folder), std::filesystem::canonical(fRoot));
    std::set<std::string> descriptors;
    for (std::string line; std::getline(lines, line);) {
        descriptors.insert(line);
    }
    // ls itself reads the folder through descriptor 3.
    EXPECT_EQ(descriptors, (std::set<std::string>{"0", "1", "2", "3"}));
}

TEST(ChildProcess, KillEndsTheProgramAndWhatItStarted) {
    TTestPipe out;
    TChildProcess child;
    // The shell starts sleep in the background, prints its process id and waits, so there is a
    // second process that Kill has to reach.
    ASSERT_EQ(child.Start({"sh", "-c", "sleep 30 & echo $!; wait"}, "", out.fds[0], out.fds[1], out.fds[1]),
              0);
    char buffer[32] = {};
    // Waiting for the id makes sure that sleep is running before Kill. The byte held back keeps
    // the text zero-terminated for atoi.
    ASSERT_GT(::read(out.fds[0], buffer, sizeof buffer - 1), 0);
    const pid_t sleeper = static_cast<pid_t>(std::atoi(buffer));
    ASSERT_GT(sleeper, 0);
    const auto start = std::chrono::steady_clock::now();
    child.Kill();
    ASSERT_TRUE(child.WaitForEnd(5000));
    // Far less than the 30 seconds of sleep, so the end came from Kill.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
    EXPECT_FALSE(child.Exited());
    EXPECT_EQ(child.TerminationSignal(), SIGKILL);
    EXPECT_TRUE(ProcessGone(child.Pid()));
    bool sleeperGone = false;
    // The sleeper is not a child of this process, so WaitForEnd does not cover it; it gets up to
    // 100 times 20 ms, about two seconds, to disappear.
    for (int i = 0; i < 100 && !sleeperGone; ++i) {
        sleeperGone = ProcessGone(sleeper);
        if (!sleeperGone) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    EXPECT_TRUE(sleeperGone);
}

TEST(ChildProcess, DestroyingARunningProgramKillsAndReapsIt) {
    TTestPipe out;
    pid_t pid = -1;
    {
        TChildProcess child;
        ASSERT_EQ(child.Start({"sleep", "30"}, "", out.fds[0], out.fds[1], out.fds[1]), 0);
        // Copied now because the child object is gone when the id is checked.
        pid = child.Pid();
        // TryReap returns at once with false while the program is still running.
        EXPECT_FALSE(child.TryReap());
    }
    EXPECT_TRUE(ProcessGone(pid));
}

TEST(PollEvent, IsReadableWhileSet) {
    TPollEvent event;
    const auto readable = [&] {
        pollfd p{event.Descriptor(), POLLIN, 0};
        return ::poll(&p, 1, 0) == 1;
    };
    EXPECT_FALSE(event.IsSet());
    EXPECT_FALSE(readable());
    event.SetEvent();
    // Setting twice does not count up: the single reset below clears the event.
    event.SetEvent();
    EXPECT_TRUE(event.IsSet());
    EXPECT_TRUE(readable());
    event.ResetEvent();
    EXPECT_FALSE(event.IsSet());
    std::thread setter([&] { event.SetEvent(); });
    pollfd p{event.Descriptor(), POLLIN, 0};
    // The poll may begin before the other thread sets the event, so this also covers waking a
    // waiter.
    EXPECT_EQ(::poll(&p, 1, 5000), 1);
    setter.join();
}

// The runtime folder: $XDG_RUNTIME_DIR, else a folder of our own under /tmp that only we may enter.
TEST(LocalSocket, FolderIsTheRuntimeFolderOrAPrivateOne) {
    const char* old = std::getenv("XDG_RUNTIME_DIR");
    // The text is copied because setenv may invalidate what getenv returned.
    const std::string saved = old != nullptr ? old : "";
    ::setenv("XDG_RUNTIME_DIR", "/run/user/4242/", 1);
    EXPECT_EQ(LocalSocketFolder(), "/run/user/4242");
    EXPECT_EQ(LocalSocketPath(u"pipe"), "/run/user/4242/pipe");
    // A socket address holds only about a hundred bytes of path, so a name of 200 characters gives
    // an empty path and not a shortened one.
    EXPECT_EQ(LocalSocketPath(std::u16string(200, u'x')), "");
    ::setenv("XDG_RUNTIME_DIR", "relative", 1);
    // A relative value is not accepted and gives the same folder as an unset variable.
    const std::string privateFolder = LocalSocketFolder();
    ::unsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(LocalSocketFolder(), privateFolder);
    // Restored before the first ASSERT, which could leave the test early.
    if (old != nullptr) {
        ::setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
    }
    EXPECT_EQ(privateFolder, "/tmp/quillmoor-" + std::to_string(::geteuid()));
    struct stat info {};
    // lstat does not follow links, so a symbolic link to a folder would not pass as one.
    ASSERT_EQ(::lstat(privateFolder.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST_F(TChildProcessFolderTest, LocalSocketConnectsToAListener) {
    const std::string path = (fRoot / "sock").string();
    int error = 0;
    EXPECT_EQ(ConnectLocalSocket(path, error), -1);
    EXPECT_EQ(error, ENOENT);
    const int listener = ListenLocalSocket(path, error);
    ASSERT_GE(listener, 0) << error;
    // Succeeds without an accept, because the system queues the connection on the listener.
    const int client = ConnectLocalSocket(path, error);
    ASSERT_GE(client, 0) << error;
    // The client has to come back non-blocking and closed on exec without further calls by the
    // user.
    EXPECT_NE(::fcntl(client, F_GETFL) & O_NONBLOCK, 0);
    EXPECT_NE(::fcntl(client, F_GETFD) & FD_CLOEXEC, 0);
    ::close(client);
    ::close(listener);
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
