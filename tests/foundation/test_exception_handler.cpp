/*
 * Drives TExceptionHandler through its public calls and judges it mainly by the .error files it
 * leaves under a temporary QM_HOME. The fixture gives each test an empty folder and a new run; the
 * helpers find the reports, split them into lines and look lines up by full text or prefix. Hooks
 * stand in for the clock, the message dialog and the application state, so that times and dialogs
 * can be checked without a user interface. Failures that end the process are set off in a second
 * copy of this binary, whose mode arrives in an environment variable; the parent then checks the
 * exit status and the report. A test that fixes the clock must call ResetRun afterwards, because
 * the run's start is taken from the clock.
 */
#include "foundation/debug_logging.h"
#include "foundation/exception_handler.h"
#include "foundation/system_utils.h"
#include "foundation/worker_thread.h"
#include "platform/build_stamp.h"
#include "platform/shell_services.h"
#include "rtl/datetime.h"
#include "rtl/exceptions.h"
#include "rtl/strings.h"
#include "rtl/threading.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

using namespace qm;

namespace QM_UNITY_ID {
namespace {

namespace fs = std::filesystem;

// Serves as both switch and argument: RunChild sets it, and ExceptionHandlerChild.Run skips itself
// when it is absent, so an ordinary run of the whole binary does not crash itself.
constexpr const char* kChildModeVariable = "QM_EXH_CHILD_MODE";

std::string U8(std::u16string_view text) {
    return Utf16ToUtf8(text);
}

std::string MakeTempFolder() {
    // mkdtemp replaces the six X characters in place, so the pattern has to be a writable string.
    // On failure the result is empty, which SetUp turns into a fatal failure.
    std::string pattern = fs::temp_directory_path().string() + "/qm_exh_XXXXXX";
    const char* made = ::mkdtemp(pattern.data());
    return made != nullptr ? std::string(made) : std::string();
}

std::vector<fs::path> FindReports(const std::string& root) {
    std::vector<fs::path> reports;
    std::error_code ec;
    // The error_code forms turn a missing or unreadable root into an end iterator, so a folder
    // without reports gives an empty list instead of an exception. Tests that expect no report
    // depend on this.
    for (fs::recursive_directory_iterator it(root, ec), end; it != end; it.increment(ec)) {
        if (it->is_regular_file() && it->path().extension() == ".error") {
            reports.push_back(it->path());
        }
    }
    std::sort(reports.begin(), reports.end());
    return reports;
}

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The report's lines without the byte-order mark; fails the test when a line does not end in CR LF.
std::vector<std::string> ReportLines(const std::string& text) {
    // A file that could not be read arrives here as an empty string. It fails this check, skips
    // the loop and yields no lines.
    EXPECT_EQ(text.rfind("\xEF\xBB\xBF", 0), 0u) << "no byte-order mark";
    std::vector<std::string> lines;
    size_t pos = 3;
    while (pos < text.size()) {
        const size_t lf = text.find('\n', pos);
        EXPECT_NE(lf, std::string::npos) << "last line without line break";
        // EXPECT_NE records the failure but does not stop the function. Without this break the
        // code below would index with npos, and npos + 1 would wrap pos round to 0.
        if (lf == std::string::npos) {
            break;
        }
        EXPECT_TRUE(lf > pos && text[lf - 1] == '\r') << "line without CR LF at " << lf;
        // Cuts the CR off along with the LF. For the mark followed by "ab\r\n", pos is 3 and lf is
        // 6, so the length is 6 - 3 - 1 = 2. The test lf > pos keeps a bare LF at the start of a
        // line from looking at the previous line's last character.
        lines.push_back(text.substr(pos, lf - pos - (lf > pos && text[lf - 1] == '\r' ? 1 : 0)));
        pos = lf + 1;
    }
    return lines;
}

// Compares whole lines and returns the first match, or -1. Callers that go on to index from the
// result should first assert that it is not negative.
int IndexOf(const std::vector<std::string>& lines, const std::string& line) {
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i] == line) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

bool HasLineStarting(const std::vector<std::string>& lines, const std::string& prefix) {
    for (const std::string& line : lines) {
        // Searching backwards from position 0 can match nowhere but at the start of the line,
        // which makes this a prefix test.
        if (line.rfind(prefix, 0) == 0) {
            return true;
        }
    }
    return false;
}

void ExpectSectionsInOrder(const std::vector<std::string>& lines) {
    const char* sections[] = {"- Computer and Operating System -",
                              "- Application -",
                              "- Error -",
                              "- Message -",
                              "- Threads -",
                              "- Info -"};
    // A missing section gives -1, which can never be greater than previous, so absence fails the
    // same check as wrong order. Sections not listed here, such as "- DBLock Items -", may stand
    // anywhere in the report.
    int previous = -1;
    for (const char* section : sections) {
        const int at = IndexOf(lines, section);
        EXPECT_GT(at, previous) << section;
        previous = at;
    }
}

void ExpectReportFileName(const fs::path& path) {
    const std::u16string appName = TSystemUtils::AppName();
    const std::string base = U8(TSystemUtils::GetValidFileName(appName.empty() ? u"Report" : appName));
    const std::string name = path.filename().string();
    ASSERT_EQ(name.rfind(base + " ", 0), 0u) << name;
    // The substring still begins with the space after the base name, hence the leading space in
    // the pattern. With the base "Report", the name "Report 12345678 123456 123.error" is matched
    // from its seventh character on.
    EXPECT_TRUE(std::regex_match(name.substr(base.size()), std::regex(R"( \d{8} \d{6} \d{3}\.error)")))
        << name;
}

// Each test writes its reports under a QM_HOME of its own, with the handler's run begun anew.
class ExceptionHandlerTest : public ::testing::Test {
protected:
    void SetUp() override {
        fRoot = MakeTempFolder();
        ASSERT_FALSE(fRoot.empty());
        // The value is copied into a string because the setenv that follows may invalidate the
        // pointer from getenv. The optional keeps "was not set" apart from "was set to an empty
        // value", so TearDown can restore either.
        if (const char* old = std::getenv("QM_HOME")) {
            fOldHome = old;
        }
        ::setenv("QM_HOME", fRoot.c_str(), 1);
        TExceptionHandler::ResetRun();
    }
    void TearDown() override {
        // The hooks outlive the test body, and some dialog hooks hold references to its local
        // variables, which are gone by now. They are cleared before ResetRun so that the new run
        // does not begin on a test's clock.
        SetClockHook({});
        SetShowMessageDialogHook({});
        SetApplicationShellHooks({});
        if (fOldHome) {
            ::setenv("QM_HOME", fOldHome->c_str(), 1);
        } else {
            ::unsetenv("QM_HOME");
        }
        TExceptionHandler::ResetRun();
        std::error_code ec;
        fs::remove_all(fRoot, ec);
    }

    // A clock that stands still until the test moves it.
    void UseFixedClock(TDateTime utc) {
        fClock->store(utc);
        // The lambda owns a share of the atomic, so the hook stays valid for as long as it is
        // installed. It reads the value at each call, which lets MoveClock take effect without
        // installing the hook again.
        SetClockHook([clock = fClock] { return clock->load(); });
    }
    // The load and the store are two separate steps, so the clock may be moved by one thread at a
    // time; other threads may read it meanwhile.
    void MoveClock(int64_t ms) { fClock->store(IncMilliSecond(fClock->load(), ms)); }

    std::string fRoot;
    std::optional<std::string> fOldHome;
    std::shared_ptr<std::atomic<TDateTime>> fClock = std::make_shared<std::atomic<TDateTime>>(0);
};

TEST_F(ExceptionHandlerTest, ReportHasItsSectionsLabelsAndInformation) {
    // One day after the build lies well inside the hundred days within which reports are written.
    // SetUp already began a run before this clock was installed, so the run is begun again to
    // start at the fixed time.
    UseFixedClock(UnixToDateTime(BuildTimeUnixSeconds()) + 1);
    TExceptionHandler::ResetRun();
    TExceptionHandler::StoreInfo(u"FileOpen.Font", u"a.ttf");
    MoveClock(1000);
    TExceptionHandler::StoreInfo(u"FileOpen.Font", u"b.ttf");
    MoveClock(1000);
    TExceptionHandler::StoreInfo(u"FileOpen.Font", u"c.ttf");
    TExceptionHandler::StoreInfo(u"Action", u"Select");
    TExceptionHandler::StoreException(u"Something broke \u2603");

    const auto reports = FindReports(fRoot);
    ASSERT_EQ(reports.size(), 1u);
    ExpectReportFileName(reports[0]);
    const auto lines = ReportLines(ReadAll(reports[0]));
    ExpectSectionsInOrder(lines);
    EXPECT_EQ(lines.front(), "- Computer and Operating System -");
    // These values depend on the machine and the build, so apart from the monitor count just the
    // labels are compared, including their padding.
    for (const char* label : {"Total Disk C : ", "Free Disk C  : ", "Up Time      : ", "Language     : ",
                              "Monitors     : 0", "Name         : ", "Version      : ", "Path         : ",
                              "Module Path  : ", "Hash         : ", "Build date   : ", "Start Date   : "}) {
        EXPECT_TRUE(HasLineStarting(lines, label)) << label;
    }
    // This test installs no State hook, and the report shows a dash. The child process installs
    // one and expects "Running".
    EXPECT_NE(IndexOf(lines, "State        : -"), -1);
    EXPECT_NE(IndexOf(lines, "Address      : 0000000000000000"), -1);
    EXPECT_NE(IndexOf(lines, "Source       : 1"), -1);
    EXPECT_NE(IndexOf(lines, "Error Count  : 1"), -1);
    EXPECT_TRUE(HasLineStarting(lines, "Thread       : MainVCL "));
    // The program's digest is taken only when a report needs it, and still shows in full.
    EXPECT_NE(IndexOf(lines, "Hash         : " + Utf16ToUtf8(TSystemUtils::ModuleHash())), -1);
    const int message = IndexOf(lines, "- Message -");
    ASSERT_GE(message, 0);
    // The snowman U+2603 goes in as UTF-16 and must come out as its three UTF-8 bytes E2 98 83.
    EXPECT_EQ(lines[message + 1], "Something broke \xE2\x98\x83");
    EXPECT_EQ(lines[message + 2], "");
    EXPECT_EQ(lines[message + 3], "Additional Call Stack Information:");
    EXPECT_EQ(lines[message + 4], "GetCallStackMadExcept:");

    // Created at the first setting, modified at the third, counted three times.
    const std::string created = U8(FormatDateTime(u"yyyy-mm-dd hh:nn:ss", ClockNow() - 2.0 / SecsPerDay));
    const std::string modified = U8(FormatDateTime(u"yyyy-mm-dd hh:nn:ss", ClockNow()));
    const int info = IndexOf(lines, "- Info -");
    ASSERT_GE(info, 0);
    // This has to be an ASSERT, since the checks below index up to info + 2.
    ASSERT_EQ(lines.size(), static_cast<size_t>(info + 3)) << "two entries and nothing after them";
    EXPECT_EQ(lines[info + 1], "FileOpen.Font: c.ttf (" + created + " - [3] - " + modified + ")");
    EXPECT_EQ(lines[info + 2], "Action: Select (" + modified + ")");
    const int threads = IndexOf(lines, "- Threads -");
    EXPECT_NE(lines[threads + 1].find(" : MainVCL - "), std::string::npos);
}

TEST_F(ExceptionHandlerTest, AtMostTenReportsPerRunAndTheCountGoesOn) {
    // The eleventh call must still raise the count to 11 while leaving no file, so the limit
    // applies to the writing and not to the counting.
    for (int i = 1; i <= 11; ++i) {
        TExceptionHandler::StoreException(u"Report " + IntToStr(i));
    }
    EXPECT_EQ(TExceptionHandler::ErrorCount(), 11);
    const auto reports = FindReports(fRoot);
    ASSERT_EQ(reports.size(), 10u);
    int tenth = 0;
    for (const auto& report : reports) {
        const auto lines = ReportLines(ReadAll(report));
        // The whole-line comparison matters here: a substring search for "Report 1" would also
        // find "Report 10".
        if (IndexOf(lines, "Report 10") != -1) {
            ++tenth;
            EXPECT_NE(IndexOf(lines, "Error Count  : 10"), -1);
        }
        EXPECT_EQ(IndexOf(lines, "Report 11"), -1);
    }
    EXPECT_EQ(tenth, 1);
}

TEST_F(ExceptionHandlerTest, ReportsInTheSameMillisecondGetTheirOwnFiles) {
    // The clock stands still: the name cannot change with the time.
    UseFixedClock(UnixToDateTime(BuildTimeUnixSeconds()) + 1);
    TExceptionHandler::ResetRun();
    TExceptionHandler::StoreException(u"first");
    TExceptionHandler::StoreException(u"second");
    TExceptionHandler::StoreException(u"third");
    const auto reports = FindReports(fRoot);
    ASSERT_EQ(reports.size(), 3u);
    // The reports are joined because the sorted file names need not follow the order of the calls.
    // The line breaks around each search text make sure that it fills a line of its own.
    std::string all;
    for (const auto& report : reports) {
        all += ReadAll(report);
    }
    for (const char* text : {"\r\nfirst\r\n", "\r\nsecond\r\n", "\r\nthird\r\n"}) {
        EXPECT_NE(all.find(text), std::string::npos) << text;
    }
}

TEST_F(ExceptionHandlerTest, OnlyBuildsAtMostOneHundredDaysOldAtStartReport) {
    const TDateTime built = UnixToDateTime(BuildTimeUnixSeconds());
    const struct {
        double days;
        size_t reports;
    } cases[] = {{0, 1}, {99.5, 1}, {100, 1}, {101, 0}};
    for (const auto& c : cases) {
        std::error_code ec;
        // Each case must begin without reports, or the files of an earlier case would be counted
        // in this one.
        fs::remove_all(fs::path(fRoot) / ".local", ec);
        for (const auto& report : FindReports(fRoot)) {
            fs::remove(report, ec);
        }
        UseFixedClock(built + c.days);
        TExceptionHandler::ResetRun();
        TExceptionHandler::StoreException(u"age test");
        EXPECT_EQ(FindReports(fRoot).size(), c.reports) << c.days << " days";
    }
}

TEST_F(ExceptionHandlerTest, StoreInfoKeysByExactNameAndStoreInfoAlwaysAppends) {
    TExceptionHandler::StoreInfo(u"Name", u"1");
    TExceptionHandler::StoreInfo(u"name", u"2");
    TExceptionHandler::StoreInfo(u"Name", u"3");
    TExceptionHandler::StoreInfoAlways(u"Name", u"4");
    std::u16string text;
    TExceptionHandler::ExportInfo(text);
    const std::string out = U8(text);
    // The output keeps the order of first insertion. "Name" and "name" are separate keys, the
    // second setting of "Name" replaces its value and raises its counter to 2, and StoreInfoAlways
    // adds a new entry although the key exists. The clock is not fixed here, so times are matched
    // by shape: "yyyy-mm-dd hh:nn:ss" has 19 characters.
    const std::regex expected("Info:\r\n"
                              "Name: 3 \\([0-9: -]{19} - \\[2\\] - [0-9: -]{19}\\)\r\n"
                              "name: 2 \\([0-9: -]{19}\\)\r\n"
                              "Name: 4 \\([0-9: -]{19}\\)\r\n");
    EXPECT_TRUE(std::regex_match(out, expected)) << out;
}

TEST_F(ExceptionHandlerTest, ApplicationExceptionIsReportedWithSourceFourAndShown) {
    std::vector<std::u16string> shown;
    // The hook takes the place of the real dialog and copies the text, as the view is not known to
    // outlast the call. Returning mrOk stands for a user who presses OK.
    SetShowMessageDialogHook([&shown](std::u16string_view text, TMsgDlgType type, TMsgDlgButtons, int32_t) {
        EXPECT_EQ(type, TMsgDlgType::mtError);
        shown.emplace_back(text);
        return mrOk;
    });
    TExceptionHandler::HandleApplicationException(nullptr,
                                                  EConvertError(u"'x' is not a valid integer value"));
    const auto reports = FindReports(fRoot);
    ASSERT_EQ(reports.size(), 1u);
    const std::string text = ReadAll(reports[0]);
    EXPECT_NE(text.find("\r\nSource       : 4\r\n"), std::string::npos);
    // The report carries the class name and an address around the message, while the dialog
    // checked below gets the bare message text.
    EXPECT_NE(
        text.find("\r\n- Message -\r\nException EConvertError\r\n'x' is not a valid integer value at address "
                  "00000000\r\n"),
        std::string::npos);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], u"'x' is not a valid integer value");
}

TEST_F(ExceptionHandlerTest, CheckCorrectExceptionHandlersNamesAForeignEvent) {
    // The event is global and TearDown does not restore it, so the test has to put the earlier
    // value back itself.
    const TApplicationExceptionEvent saved = GetApplicationOnException();
    SetApplicationOnException(nullptr);
    try {
        TExceptionHandler::CheckCorrectExceptionHandlers();
        ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), u"Application.OnException is not set correclty for our ExceptionHandler!");
    }
    SetApplicationOnException(&TExceptionHandler::HandleApplicationException);
    EXPECT_NO_THROW(TExceptionHandler::CheckCorrectExceptionHandlers());
    SetApplicationOnException(saved);
}

TEST_F(ExceptionHandlerTest, AMessageArrivingWhileTheDialogIsOpenIsNotShown) {
    // Messages are queued for the main thread, so the test's own thread must be declared the main
    // one before CheckSynchronize can serve them.
    TMainThreadQueue::InitMainThread();
    std::vector<std::u16string> shown;
    SetShowMessageDialogHook([&shown](std::u16string_view text, TMsgDlgType, TMsgDlgButtons, int32_t) {
        shown.emplace_back(text);
        EXPECT_EQ(TExceptionHandler::OpenDialogCount(), 1);
        // The size check limits the nesting to the first dialog. "first" opens, "second" is queued
        // and served while the dialog count is 1, and it must be dropped rather than kept for
        // later. After the count has returned to 0, "third" is shown as usual.
        if (shown.size() == 1) {
            // The modal dialog's own event loop serves the main thread's queue.
            TExceptionHandler::ShowMessageInThread(u"second");
            TMainThreadQueue::CheckSynchronize(0);
        }
        return mrOk;
    });
    TExceptionHandler::ShowMessageInThread(u"first");
    TMainThreadQueue::CheckSynchronize(0);
    EXPECT_EQ(TExceptionHandler::OpenDialogCount(), 0);
    TExceptionHandler::ShowMessageInThread(u"third");
    TMainThreadQueue::CheckSynchronize(0);
    EXPECT_EQ(shown, (std::vector<std::u16string>{u"first", u"third"}));
}

TEST_F(ExceptionHandlerTest, LockItemsAreListedAndEndedByTheirThread) {
    TExceptionHandler::BeginDBLock(u"fonts", true);
    TExceptionHandler::BeginDBLock(u"glyphs", false);
    // Another thread must not be able to end a lock that this thread began. The lock therefore
    // still stands, and the same call succeeds from here right afterwards.
    std::thread other([] { EXPECT_FALSE(TExceptionHandler::EndDBLock(u"glyphs")); });
    other.join();
    EXPECT_TRUE(TExceptionHandler::EndDBLock(u"glyphs"));
    EXPECT_FALSE(TExceptionHandler::EndDBLock(u"unknown"));
    TExceptionHandler::StoreException(u"with locks");
    const auto reports = FindReports(fRoot);
    ASSERT_EQ(reports.size(), 1u);
    const auto lines = ReportLines(ReadAll(reports[0]));
    const int at = IndexOf(lines, "- DBLock Items -");
    ASSERT_GE(at, 1);
    EXPECT_EQ(lines[at - 1], "");
    // An ended lock is not removed at once: "glyphs" stays in the list, marked for deletion, next
    // to the active "fonts". That makes a heading and two items, which end the report. The second
    // argument of BeginDBLock shows up as W for true and R for false.
    ASSERT_EQ(lines.size(), static_cast<size_t>(at + 3));
    // From the last to the first.
    EXPECT_TRUE(
        std::regex_match(lines[at + 1], std::regex(R"([0-9A-F]{8} : glyphs \(.{23}\) R -  \[Marked For )"
                                                   R"(Deletion\] since .{23})")))
        << lines[at + 1];
    EXPECT_TRUE(
        std::regex_match(lines[at + 2], std::regex(R"([0-9A-F]{8} : fonts \(.{23}\) W -  \[Active\])")))
        << lines[at + 2];
}

// ---------------------------------------------------------------------------------------------------
// The roads that end the process run in a child: this test binary again, with the mode in the
// environment, running only ExceptionHandlerChild.Run.

struct TChildResult {
    // Stays false both when the child could not be started and when it ran out of time. The status
    // is the raw value from waitpid and has to be read with the WIF macros.
    bool finished = false;
    int status = 0;
};

TChildResult RunChild(const std::string& mode, const std::string& home) {
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry(*e);
        // The parent's own entries are left out before new ones are appended, because with
        // duplicates getenv in the child could return the old value.
        if (entry.rfind("QM_HOME=", 0) != 0 && entry.rfind(kChildModeVariable, 0) != 0) {
            env.push_back(entry);
        }
    }
    env.push_back("QM_HOME=" + home);
    env.push_back(std::string(kChildModeVariable) + "=" + mode);
    // The pointers refer to the strings inside env, so env must not be changed from here until
    // posix_spawn has returned.
    std::vector<char*> envp;
    for (std::string& entry : env) {
        envp.push_back(entry.data());
    }
    envp.push_back(nullptr);
    // The link leads to the running binary whatever the working directory or the name it was
    // started under.
    std::string exe = fs::read_symlink("/proc/self/exe").string();
    std::string filter = "--gtest_filter=ExceptionHandlerChild.Run";
    char* argv[] = {exe.data(), filter.data(), nullptr};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's own test output would otherwise mix with that of the parent. Its result travels
    // through the exit status and the report instead.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    TChildResult result;
    if (rc != 0) {
        return result;
    }
    // Waiting is done by polling, so that a hanging child cannot block the test run for longer
    // than about 60 seconds. The steady clock is affected neither by the clock hook nor by changes
    // of the system time.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
        const pid_t done = ::waitpid(pid, &result.status, WNOHANG);
        if (done == pid) {
            result.finished = true;
            return result;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &result.status, 0);
    // The killed child has been reaped by the blocking waitpid, so no zombie is left. The status
    // is filled in, but finished stays false and marks the timeout.
    return result;
}

// Deep enough to overflow any thread stack; the result keeps the frames from being folded away.
int ChildRecurse(int depth) {
    // Each call takes at least 4 KiB, so a stack of 8 MiB, for example, is used up after roughly
    // 2000 calls, far below the depth limit. Being volatile, the array must really be written and
    // read.
    volatile char frame[4096];
    frame[0] = static_cast<char>(depth);
    if (depth > 100000000) {
        return frame[0];
    }
    return ChildRecurse(depth + 1) + frame[0];
}

// A worker whose body overflows its stack.
class TStackOverflowWorker : public TThreadEx {
public:
    // The report names the thread by this text; the signal test expects a line starting with
    // "OverflowWorker.@", so the two must change together.
    TStackOverflowWorker() : TThreadEx(u"OverflowWorker", false, false) {}
    ~TStackOverflowWorker() override {
        // The thread is stopped and awaited here, while the derived object still exists, because
        // Execute belongs to this class.
        Terminate();
        WaitFor();
    }

protected:
    void Execute() override { ChildRecurse(1); }
};

TEST(ExceptionHandlerChild, Run) {
    const char* mode = std::getenv(kChildModeVariable);
    if (mode == nullptr) {
        GTEST_SKIP() << "runs only as the child of the process-ending tests";
    }
    TApplicationShellHooks hooks;
    // Set so that the report shows "State        : Running", which RunAndReadReport checks, as it
    // does the info entry stored below.
    hooks.State = [] { return TApplicationState::asRunning; };
    SetApplicationShellHooks(hooks);
    TExceptionHandler::InstallHooks();
    TExceptionHandler::StoreInfo(u"FileOpen.Font", u"crash.ttf");
    const std::string m(mode);
    if (m == "segv") {
        std::raise(SIGSEGV);
    } else if (m == "nullwrite") {
        // Reading the address from a volatile keeps the compiler from seeing a constant invalid
        // pointer. Address 16 lies in the unmapped first page and appears in the report as
        // 0000000000000010.
        volatile uintptr_t address = 16;
        *reinterpret_cast<volatile int*>(address) = 1;
    } else if (m == "overflow") {
        ChildRecurse(1);
    } else if (m == "threadoverflow") {
        // A plain thread that runs the thread-start hook first, as every thread of ours does.
        std::thread([] {
            // A signal handler cannot run on a stack that is already full, and an alternate signal
            // stack applies to a single thread, so this thread has to set up its own before it
            // recurses.
            TExceptionHandler::EnsureThreadSignalStack();
            ChildRecurse(1);
        }).join();
    } else if (m == "threadnullwrite") {
        // A thread nobody prepared: the handler runs on the thread's own stack.
        std::thread([] {
            volatile uintptr_t address = 16;
            *reinterpret_cast<volatile int*>(address) = 1;
        }).join();
    } else if (m == "workeroverflow") {
        auto worker = TThreadEx::Create<TStackOverflowWorker>();
        // Keeps the main thread waiting until the worker's signal ends the whole process.
        worker->WaitFor();
    } else if (m == "terminate") {
        try {
            throw EConvertError(u"uncaught");
        } catch (...) {
            // Called directly because the test framework catches exceptions that leave a test
            // body, and the terminate handler would then never run. Inside the catch block the
            // exception is still the current one and can be examined by that handler.
            std::terminate();
        }
    } else if (m == "logfatal") {
        TLogCollector::LogFatal(u"Fatal %d in %s", {7, u"kerning"});
        std::exit(0);
    }
    // Reached when a mode is unknown or its failure did not end the process. The parent accepts
    // SIGSEGV, 1 or 0 depending on the mode, so 99 fails its check.
    std::exit(99);
}

class ExceptionHandlerProcessTest : public ExceptionHandlerTest {
protected:
    // threadLine: how the report names the thread that failed; empty for a thread the registry does not
    // know, whose report names none.
    std::vector<std::string> RunAndReadReport(const std::string& mode, TChildResult& result,
                                              const std::string& threadLine = kMainThreadLine) {
        result = RunChild(mode, fRoot);
        EXPECT_TRUE(result.finished) << "child did not end in time";
        const auto reports = FindReports(fRoot);
        EXPECT_EQ(reports.size(), 1u);
        // ASSERT cannot be used in a function that returns a value, hence the check and the early
        // return. With the empty list, lookups by the callers give -1, and their own assertions
        // stop them before they index into it.
        if (reports.size() != 1) {
            return {};
        }
        ExpectReportFileName(reports[0]);
        auto lines = ReportLines(ReadAll(reports[0]));
        ExpectSectionsInOrder(lines);
        EXPECT_NE(IndexOf(lines, "State        : Running"), -1);
        if (threadLine.empty()) {
            EXPECT_FALSE(HasLineStarting(lines, "Thread       : "));
        } else {
            EXPECT_TRUE(HasLineStarting(lines, threadLine));
        }
        EXPECT_TRUE(HasLineStarting(lines, "FileOpen.Font: crash.ttf ("));
        EXPECT_NE(IndexOf(lines, "Error Count  : 1"), -1);
        return lines;
    }
    void CheckSignalReport(const char* mode, const char* address, const std::string& threadLine);

    // The trailing space belongs to the prefix, so a longer thread name that merely begins with
    // MainVCL does not match.
    static constexpr const char* kMainThreadLine = "Thread       : MainVCL ";
};

TEST_F(ExceptionHandlerProcessTest, FatalSignalLeavesAReportAndKillsTheProcess) {
    // raise, a fault at a known address, and a stack overflow (reported from the alternate stack), on the
    // main thread, a worker and plain threads.
    const struct {
        const char* mode;
        const char* address;
        const char* threadLine;
    } cases[] = {{"segv", "0000000000000000", kMainThreadLine},
                 {"nullwrite", "0000000000000010", kMainThreadLine},
                 {"overflow", nullptr, kMainThreadLine},
                 {"workeroverflow", nullptr, "Thread       : OverflowWorker.@"},
                 {"threadoverflow", nullptr, ""},
                 {"threadnullwrite", "0000000000000010", ""}};
    for (const auto& c : cases) {
        // Names the mode in failure messages. A fatal assertion in CheckSignalReport ends that
        // call alone, so the remaining modes still run.
        SCOPED_TRACE(c.mode);
        std::error_code ec;
        // The cases share one folder, and RunAndReadReport insists on exactly one report.
        for (const auto& report : FindReports(fRoot)) {
            fs::remove(report, ec);
        }
        CheckSignalReport(c.mode, c.address, c.threadLine);
    }
}

void ExceptionHandlerProcessTest::CheckSignalReport(const char* mode, const char* address,
                                                    const std::string& threadLine) {
    TChildResult result;
    const auto lines = RunAndReadReport(mode, result, threadLine);
    // After writing the report the handler must let the signal take its course: the parent has to
    // see a death by SIGSEGV and not an ordinary exit.
    EXPECT_TRUE(WIFSIGNALED(result.status) && WTERMSIG(result.status) == SIGSEGV) << result.status;
    EXPECT_NE(IndexOf(lines, "Source       : 1"), -1);
    if (address != nullptr) {
        EXPECT_NE(IndexOf(lines, std::string("Address      : ") + address), -1);
    }
    const int message = IndexOf(lines, "- Message -");
    ASSERT_GE(message, 0);
    EXPECT_EQ(lines[message + 1], "Fatal signal SIGSEGV (segmentation fault)");
    EXPECT_EQ(lines[message + 3], "Additional Call Stack Information:");
    EXPECT_EQ(lines[message + 4], "GetCallStackMadExcept:");
    EXPECT_TRUE(HasLineStarting(lines, "Up Time      : "));
    EXPECT_TRUE(HasLineStarting(lines, "Date         : "));
}

TEST_F(ExceptionHandlerProcessTest, UncaughtExceptionLeavesAReportAndExitsWithOne) {
    TChildResult result;
    const auto lines = RunAndReadReport("terminate", result);
    // By default std::terminate aborts with a signal; an exit code of 1 shows that the installed
    // handler ended the process itself.
    EXPECT_TRUE(WIFEXITED(result.status) && WEXITSTATUS(result.status) == 1) << result.status;
    EXPECT_NE(IndexOf(lines, "Source       : 3"), -1);
    const int message = IndexOf(lines, "- Message -");
    ASSERT_GE(message, 0);
    EXPECT_EQ(lines[message + 1], "EConvertError: uncaught");
}

TEST_F(ExceptionHandlerProcessTest, LogFatalWritesAReportWithTheFormattedText) {
    TChildResult result;
    const auto lines = RunAndReadReport("logfatal", result);
    // Code 0 comes from the child's own std::exit after LogFatal has returned, so a fatal log
    // entry writes a report without ending the process.
    EXPECT_TRUE(WIFEXITED(result.status) && WEXITSTATUS(result.status) == 0) << result.status;
    EXPECT_NE(IndexOf(lines, "Source       : 1"), -1);
    EXPECT_NE(IndexOf(lines, "Fatal 7 in kerning"), -1);
}

} // namespace
} // namespace QM_UNITY_ID
