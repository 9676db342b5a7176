/*
 * Checks a lock that is held through a file and shuts out other holders in the same process as
 * well as in others. While it is held, the file contains a short JSON note about the holder. Each
 * test works in a temporary folder of its own. For the contention test the program starts itself
 * twice; both children log each take and release to one file, and the parent then searches that
 * log for overlaps.
 */
#include "foundation/process_lock_file.h"
#include "foundation/system_utils.h"
#include "platform/build_stamp.h"

#include "rtl/datetime.h"
#include "rtl/strings.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

using namespace qm;

namespace QM_UNITY_ID {
namespace {

namespace fs = std::filesystem;

// Tells the child test that it was started as a child and also hands it the folder to work in.
constexpr const char* kChildDirVariable = "QM_LOCK_TEST_DIR";
// Used by both sides: the child runs this many rounds and the parent expects as many holds per
// process in the log.
constexpr int kChildRounds = 300;

class TLockFolder {
public:
    TLockFolder() {
        std::string pattern = (fs::temp_directory_path() / "qm-lock-XXXXXX").string();
        // Throws because the fatal GoogleTest assertions return from the function and cannot be
        // used in a constructor.
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("mkdtemp failed");
        }
        fPath = pattern;
    }
    ~TLockFolder() {
        std::error_code ignored;
        fs::remove_all(fPath, ignored);
    }
    // A copy would delete the folder while the original is still using it.
    TLockFolder(const TLockFolder&) = delete;
    TLockFolder& operator=(const TLockFolder&) = delete;
    const std::string& Path() const { return fPath; }
    std::u16string Path16() const { return Utf8ToUtf16(fPath); }

private:
    std::string fPath;
};

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteFile(const std::string& path, const std::string& text) {
    // The temporary stream is closed at the end of this statement, so the text is in the file when
    // the function returns.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

void AppendLine(int fd, const std::string& line) {
    // One write per line on an O_APPEND descriptor: lines of two processes never mix.
    ASSERT_EQ(::write(fd, line.data(), line.size()), static_cast<ssize_t>(line.size()));
}

// Sets the time zone for one scope and puts the old one back. TZ belongs to the whole process, and
// tzset makes the C library read it again after each change.
class TTimeZone {
public:
    explicit TTimeZone(const char* tz) {
        if (const char* old = std::getenv("TZ")) {
            fOld = old;
        }
        ::setenv("TZ", tz, 1);
        ::tzset();
    }
    ~TTimeZone() {
        // The optional tells a variable that was not set from one that was set to an empty text.
        if (fOld) {
            ::setenv("TZ", fOld->c_str(), 1);
        } else {
            ::unsetenv("TZ");
        }
        ::tzset();
    }
    TTimeZone(const TTimeZone&) = delete;
    TTimeZone& operator=(const TTimeZone&) = delete;

private:
    std::optional<std::string> fOld;
};

} // namespace

TEST(ProcessLock, SecondHolderFailsUntilTheFirstUnlocks) {
    TLockFolder folder;
    // Neither folder level exists yet, so the lock has to create both.
    const std::u16string base = folder.Path16() + u"/sub/folder";
    auto first = TFileProcessLock::Create(base, u"error_uploader.lock", u"Quillmoor");
    // Two objects for one path compete even within a single process, although they share the
    // process id.
    auto second = TFileProcessLock::Create(base, u"error_uploader.lock", u"Quillmoor");
    EXPECT_EQ(first->LockFilePath(), base + u"/error_uploader.lock");
    EXPECT_FALSE(first->IsLocked());

    EXPECT_TRUE(first->TryLock());
    EXPECT_TRUE(first->IsLocked());
    EXPECT_FALSE(second->TryLock());
    EXPECT_FALSE(second->IsLocked());

    first->Unlock();
    EXPECT_FALSE(first->IsLocked());
    EXPECT_FALSE(fs::exists(Utf16ToUtf8(first->LockFilePath())));
    first->Unlock(); // not locked: nothing

    EXPECT_TRUE(second->TryLock());
    EXPECT_FALSE(first->TryLock());
    // No Unlock is called here: destroying the holder has to release the lock, which the next line
    // proves.
    second.reset(); // the last reference unlocks
    EXPECT_TRUE(first->TryLock());
}

TEST(ProcessLock, TryLockWhileLockedWritesNothing) {
    TLockFolder folder;
    TFileProcessLock lock(folder.Path16(), u"x.lock", u"Quillmoor");
    ASSERT_TRUE(lock.TryLock());
    const std::string path = Utf16ToUtf8(lock.LockFilePath());
    // Overwrites the note while the lock is held. If the repeated TryLock wrote the note again,
    // the marker would be lost.
    WriteFile(path, "marker");
    EXPECT_TRUE(lock.TryLock());
    EXPECT_EQ(ReadFile(path), "marker");
}

TEST(ProcessLock, StaleFileIsTruncatedAndRewritten) {
    TLockFolder folder;
    const std::string path = folder.Path() + "/x.lock";
    // Longer than any note this test produces, so writing without truncating first would leave '#'
    // characters at the end.
    WriteFile(path, std::string(500, '#'));
    TFileProcessLock lock(folder.Path16(), u"x.lock", u"Quillmoor");
    ASSERT_TRUE(lock.TryLock());
    const std::string text = ReadFile(path);
    EXPECT_EQ(text.find('#'), std::string::npos);
    EXPECT_EQ(text.front(), '{');
    EXPECT_EQ(text.back(), '}');
}

TEST(ProcessLock, NoteIsCompactJsonWithThreeMembersInOrder) {
    TLockFolder folder;
    const TDateTime fixed = EncodeDateTime(2024, 1, 2, 3, 4, 5, 678);
    // A fixed clock makes the whole text of the note predictable, down to the milliseconds.
    SetClockHook([fixed] { return fixed; });
    struct Case {
        const char* tz;
        const char* started;
    };
    // The note holds local time with its offset, and Z for an offset of zero. The sign in TZ is
    // the reverse of the one written: EST5 lies five hours behind, so 03:04 becomes 22:04 of the
    // day before with -05:00.
    for (const Case& c :
         {Case{"UTC0", "2024-01-02T03:04:05.678Z"}, Case{"EST5", "2024-01-01T22:04:05.678-05:00"},
          Case{"IST-5:30", "2024-01-02T08:34:05.678+05:30"}}) {
        TTimeZone tz(c.tz);
        // Mixes a letter beyond ASCII, a quote, a backslash and a control character. All must be
        // escaped in the file, and parsing it must give the same owner back in UTF-8.
        TFileProcessLock lock(folder.Path16(), u"x.lock", u"Qu\u00fcll\"moor\\\x01");
        ASSERT_TRUE(lock.TryLock());
        const std::string text = ReadFile(Utf16ToUtf8(lock.LockFilePath()));
        EXPECT_EQ(text, "{\"pid\":" + std::to_string(::getpid()) +
                            ",\"owner\":\"Qu\\u00fcll\\\"moor\\\\\\u0001\",\"started_utc\":\"" + c.started +
                            "\"}");
        // ordered_json keeps the members in file order, while the plain json type sorts them by
        // name and would hide a wrong order.
        const auto json = nlohmann::ordered_json::parse(text);
        std::vector<std::string> keys;
        for (const auto& item : json.items()) {
            keys.push_back(item.key());
        }
        EXPECT_EQ(keys, (std::vector<std::string>{"pid", "owner", "started_utc"}));
        EXPECT_EQ(json["owner"].get<std::string>(), "Qu\xC3\xBCll\"moor\\\x01");
    }
    // The hook would otherwise leave later tests with the fixed time.
    SetClockHook(nullptr);
}

TEST(ProcessLock, LinkUnderTheLockNameIsNotFollowed) {
    TLockFolder folder;
    const std::string victim = folder.Path() + "/victim";
    WriteFile(victim, "precious");
    // Following the link would truncate the other file and write the note into it, so TryLock has
    // to refuse.
    fs::create_symlink(victim, folder.Path() + "/x.lock");
    TFileProcessLock lock(folder.Path16(), u"x.lock", u"Quillmoor");
    EXPECT_FALSE(lock.TryLock());
    EXPECT_EQ(ReadFile(victim), "precious");
}

// Run in a child process by TwoProcessesNeverHoldTheLockTogether (skipped when run on its own): takes
// the lock kChildRounds times and logs each hold into the shared log.
TEST(ProcessLockChild, Contend) {
    const char* dir = std::getenv(kChildDirVariable);
    if (dir == nullptr) {
        GTEST_SKIP() << "runs only as the child of ProcessLock.TwoProcessesNeverHoldTheLockTogether";
    }
    const std::string folder = dir;
    // Opened without O_CREAT, as the parent creates the log before it starts the children.
    const int log = ::open((folder + "/log").c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    ASSERT_GE(log, 0);
    // Start together with the other child, so that the two contend from the first round.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!fs::exists(folder + "/go") && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const std::string pid = std::to_string(::getpid());
    TFileProcessLock lock(Utf8ToUtf16(folder) + u"/locks", u"contended.lock", u"Quillmoor");
    for (int round = 0; round < kChildRounds; ++round) {
        // TryLock returns at once when another process holds the lock, so the child keeps asking
        // and yields in between.
        while (!lock.TryLock()) {
            ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "lock never obtained";
            std::this_thread::yield();
        }
        // "+" is written after taking the lock and "-" before releasing it. Logging outside the
        // hold could show overlaps that never happened.
        AppendLine(log, "+" + pid + "\n");
        // Stretches the hold, so that the other process is likely to try while the lock is taken.
        std::this_thread::sleep_for(std::chrono::microseconds(100));
        AppendLine(log, "-" + pid + "\n");
        lock.Unlock();
    }
    ::close(log);
}

TEST(ProcessLock, TwoProcessesNeverHoldTheLockTogether) {
    TLockFolder folder;
    WriteFile(folder.Path() + "/log", "");
    const std::string program = Utf16ToUtf8(TSystemUtils::AppFileName());
    const std::string filter = "--gtest_filter=ProcessLockChild.Contend";
    const std::string dirSetting = std::string(kChildDirVariable) + "=" + folder.Path();
    std::vector<char*> env;
    for (char** e = environ; *e != nullptr; ++e) {
        env.push_back(*e);
    }
    env.push_back(const_cast<char*>(dirSetting.c_str()));
    env.push_back(nullptr);
    char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(filter.c_str()), nullptr};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Sends the children's standard output to nowhere, so their test reports do not mix with the
    // parent's; stderr stays visible.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    std::vector<pid_t> children;
    for (int i = 0; i < 2; ++i) {
        pid_t pid = 0;
        ASSERT_EQ(posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, env.data()), 0);
        children.push_back(pid);
    }
    posix_spawn_file_actions_destroy(&actions);
    // Written only after both children are started, so neither gets a head start of many rounds.
    WriteFile(folder.Path() + "/go", "");

    // Longer than the 60 seconds of the children, so a stuck child can report its own failure
    // first.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
    std::map<pid_t, int> exitCodes;
    while (exitCodes.size() < children.size() && std::chrono::steady_clock::now() < deadline) {
        for (pid_t child : children) {
            int status = 0;
            // A child that was already collected is skipped, because waiting for it again would
            // fail.
            if (!exitCodes.contains(child) && ::waitpid(child, &status, WNOHANG) == child) {
                // Death by a signal is mapped to 128 plus its number, as shells do: SIGKILL, 9,
                // gives 137 and never passes for success.
                exitCodes[child] = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Runs before the assertion, which would leave the test and could let children live on in a
    // folder being deleted.
    for (pid_t child : children) {
        if (!exitCodes.contains(child)) {
            ::kill(child, SIGKILL);
            ::waitpid(child, nullptr, 0);
        }
    }
    ASSERT_EQ(exitCodes.size(), 2u) << "the children did not finish in time";
    for (const auto& [child, code] : exitCodes) {
        EXPECT_EQ(code, 0) << "child " << child;
    }

    // The log must read "+p", "-p" pairs of one process each: a "+" while another holds is an overlap.
    std::istringstream lines(ReadFile(folder.Path() + "/log"));
    std::string line;
    std::string holder;
    std::map<std::string, int> holds;
    int handovers = 0;
    std::string previous;
    while (std::getline(lines, line)) {
        ASSERT_GE(line.size(), 2u);
        const std::string who = line.substr(1);
        if (line[0] == '+') {
            ASSERT_EQ(holder, "") << "process " << who << " took the lock while " << holder << " held it";
            holder = who;
            ++holds[who];
            // Adds 1 when the lock passes to the other process: holds by A, A, B, A count as 2.
            // The first hold has no predecessor and adds nothing.
            handovers += !previous.empty() && previous != who;
            previous = who;
        } else {
            ASSERT_EQ(holder, who) << "release by a process that did not hold the lock";
            holder.clear();
        }
    }
    // The last hold must have been released as well.
    EXPECT_EQ(holder, "");
    ASSERT_EQ(holds.size(), 2u);
    for (const auto& [who, count] : holds) {
        EXPECT_EQ(count, kChildRounds) << who;
    }
    // Only reported, not checked, as one process may rightly finish all its rounds before the
    // other gets the lock.
    RecordProperty("handovers", handovers);
}

} // namespace QM_UNITY_ID
