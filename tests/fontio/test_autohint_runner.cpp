/*
 * Runs TTTFAutoHintRunner and its base TThreadedConsoleAppRunner against shell scripts and, at the
 * end, against the installed ttfautohint. The runner works on a thread of its own, so its events
 * and output land in lock-guarded objects, THintingRecord and TCollectingRunner, which a test
 * polls while the program runs and reads freely once WaitFor has succeeded. A test sets the
 * program, parameters and events first, then starts the runner with HintFont or Start and waits
 * for its end. Fake programs leave the arguments they got in args.txt in the test's folder, from
 * which they are compared with the expected ones.
 */
#include "fontio/autohint_runner.h"
#include "fontio/console_app_runner.h"
#include "rtl/strings.h"

#include "support/python_oracle.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace qm {
namespace QM_UNITY_ID {
namespace {

using namespace std::chrono_literals;

// The iterator holds a descriptor on the folder it lists, and that one is counted too. Two results
// can therefore be compared with each other, but neither is the exact number of descriptors open
// outside this call.
size_t OpenDescriptorCount() {
    size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        ++count;
    }
    return count;
}

// A zombie counts as gone: it runs no more and only waits for its parent to collect it, yet kill
// with signal 0 still succeeds on it.
bool ProcessGone(pid_t pid) {
    if (::kill(pid, 0) != 0 && errno == ESRCH) {
        return true;
    }
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    // The state letter follows the program name, which stands in parentheses and may itself hold
    // blanks or parentheses, so the last one is searched for. In "123 (sleep) Z" it is at index 10
    // and the state at 12. An empty line, left when the process ended after the kill call, has no
    // parenthesis and means gone.
    const size_t paren = line.rfind(')');
    return paren == std::string::npos || (paren + 2 < line.size() && line[paren + 2] == 'Z');
}

// What the runner's events reported, recorded on its thread and read after it ended.
struct THintingRecord {
    std::mutex lock;
    std::vector<int32_t> progress;
    std::vector<std::string> items;
    int32_t doneCount = 0;
    // A value that no test expects, so an end that was never reported cannot pass for an exit
    // code.
    int32_t exitCode = 12345;
    std::u16string error;

    // The handlers capture this record, so it must stay at its address and alive until the
    // runner's thread has ended. Attach before starting the runner, or early events are lost.
    void Attach(TTTFAutoHintRunner& runner) {
        runner.OnHintingProgress = [this](int32_t p) {
            const std::lock_guard<std::mutex> guard(lock);
            progress.push_back(p);
        };
        runner.OnWriteComplete = [this](const std::string& item) {
            const std::lock_guard<std::mutex> guard(lock);
            items.push_back(item);
        };
        runner.OnHintingDone = [this](int32_t code, const std::u16string& text) {
            const std::lock_guard<std::mutex> guard(lock);
            ++doneCount;
            exitCode = code;
            error = text;
        };
    }
};

// A settings folder of its own (QM_HOME) and fake autohinters written as shell scripts.
class TAutoHintRunnerTest : public qm::testing::TTempHomeFolderTest {
protected:
    // A script that writes its arguments, one a line, to args.txt, then runs the body.
    std::u16string FakeProgram(const std::string& aName, const std::string& aBody) {
        const std::filesystem::path path = fRoot / aName;
        // The stream is a temporary, closed at the end of this statement. The script is thus
        // complete on disk, and no longer open for writing, when it is run. The exit code of the
        // body's last command becomes that of the script.
        std::ofstream(path) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '"
                            << (fRoot / "args.txt").string() << "'\n"
                            << aBody << "\n";
        ::chmod(path.c_str(), 0755);
        return path.u16string();
    }
    std::vector<std::string> Arguments() {
        // An argument with blanks stays on one line, so "out file.ttf" comes back as a single
        // entry.
        std::ifstream in(fRoot / "args.txt");
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) {
            lines.push_back(line);
        }
        return lines;
    }
    void WriteOptions(TTTFAutoHintRunner& runner, const std::string& aText) {
        // The stream creates the file but not its folder, so the folder must exist before this is
        // called.
        std::ofstream(std::filesystem::path(runner.CFGName())) << aText;
    }
    // Runs the runner to its end on files in and out.
    void Hint(TTTFAutoHintRunner& runner) {
        runner.HintFont(u"in.ttf", u"out file.ttf");
        ASSERT_TRUE(runner.WaitFor(20000));
    }
};

TEST_F(TAutoHintRunnerTest, FindsTheProgramAndItsOptionsFile) {
    TTTFAutoHintRunner runner;
    // No ttfautohint lies beside the test program: the one on PATH is run.
    EXPECT_EQ(runner.FileName(), u"ttfautohint");
    EXPECT_EQ(runner.CFGName(), fRoot.u16string() + u"/.config/Zantrel/Quillmoor/15.0/ttfautohint.ini");
}

TEST_F(TAutoHintRunnerTest, ParametersComeFromTheOptionsFile) {
    struct TCase {
        const char* options;
        std::vector<std::string> expected;
    };
    // The input and output names are expected last, after the options, in each case.
    const std::vector<std::string> tail = {"in.ttf", "out file.ttf"};
    // The second case covers the value forms: TRUE in capitals switches an option on, $10 is
    // hexadecimal and gives 16, "no" and "false" leave the switch out, and the missing
    // hinting-range-max keeps its default 50. Extra parameters are split at runs of blanks.
    const TCase cases[] = {
        {nullptr,
         {"--verbose", "--hinting-limit=200", "--ignore-restrictions", "--hinting-range-min=8",
          "--hinting-range-max=50", "--no-info", "--stem-width-mode=qsq", "--increase-x-height=14"}},
        {"[autohinting]\nlatin-fallback = TRUE\nhinting-limit=300\nignore-restrictions=no\n"
         "hinting-range-min=$10\nno-info=false\nstem-width-mode=nnn\nincrease-x-height=0\n"
         "extraparams =  --windows-compatibility   --x-height-snapping-exceptions=6-8 \n",
         {"--verbose", "--latin-fallback", "--hinting-limit=300", "--hinting-range-min=16",
          "--hinting-range-max=50", "--stem-width-mode=nnn", "--increase-x-height=0",
          "--windows-compatibility", "--x-height-snapping-exceptions=6-8"}},
        // Keys of another section, and numbers that are none, give the defaults.
        {"[other]\nlatin-fallback=true\n[AUTOHINTING]\nhinting-limit=many\n",
         {"--verbose", "--hinting-limit=200", "--ignore-restrictions", "--hinting-range-min=8",
          "--hinting-range-max=50", "--no-info", "--stem-width-mode=qsq", "--increase-x-height=14"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.options ? c.options : "no options file");
        TTTFAutoHintRunner runner;
        std::filesystem::create_directories(std::filesystem::path(runner.CFGName()).parent_path());
        // The cases share one settings folder, so a file left by an earlier case would otherwise
        // supply its options to the case that wants none.
        std::filesystem::remove(std::filesystem::path(runner.CFGName()));
        if (c.options != nullptr) {
            // The runner already exists at this point, so the expected arguments also show that
            // the options are not fixed when it is constructed.
            WriteOptions(runner, c.options);
        }
        runner.SetFileName(FakeProgram("fake.sh", "exit 0"));
        Hint(runner);
        std::vector<std::string> expected = c.expected;
        expected.insert(expected.end(), tail.begin(), tail.end());
        EXPECT_EQ(Arguments(), expected);
        EXPECT_EQ(runner.ExitCode(), 0);
    }
}

TEST_F(TAutoHintRunnerTest, CallerParametersComeFirst) {
    TTTFAutoHintRunner runner;
    runner.SetFileName(FakeProgram("fake.sh", "exit 0"));
    runner.Parameters().Add(u"--symbol");
    Hint(runner);
    const std::vector<std::string> args = Arguments();
    // Stops the test before the two lookups below if the script recorded fewer arguments.
    ASSERT_GE(args.size(), 2u);
    EXPECT_EQ(args[0], "--symbol");
    EXPECT_EQ(args[1], "--verbose");
}

// Progress items are cut at white space however the output is split between reads, on stdout and
// stderr alike; what the program wrote just before it ended still counts.
TEST_F(TAutoHintRunnerTest, ProgressItemsSurviveAnySplit) {
    struct TCase {
        const char* body;
        std::vector<int32_t> progress;
        std::vector<std::string> items;
    };
    // In the first case the pauses force separate reads of "  1", "0% 2" and "0%", which must join
    // to 10% and 20% across both streams. The fourth case shows that 5%, 100% and "done" are items
    // but give no progress, and that a last 90% without white space after it still counts. The
    // final 100 is not printed by the program: it is added when the program ends with code 0.
    const TCase cases[] = {
        {"printf '  1'; sleep 0.1; printf '0%% 2' >&2; sleep 0.1; printf '0%%'; sleep 0.1; printf '\\n'",
         {10, 20, 100},
         {"10%", "20%"}},
        {"printf '45%%'; sleep 0.1; printf '\\n'", {45, 100}, {"45%"}},
        {"printf '45%%\\n'", {45, 100}, {"45%"}},
        {"printf '5%% 100%% done 90%%'", {90, 100}, {"5%", "100%", "done", "90%"}},
        {"printf '  10%% 20%% 30%% 40%% 50%% 60%% 70%% 80%% 90%%\\n' >&2",
         {10, 20, 30, 40, 50, 60, 70, 80, 90, 100},
         {"10%", "20%", "30%", "40%", "50%", "60%", "70%", "80%", "90%"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.body);
        TTTFAutoHintRunner runner;
        THintingRecord record;
        record.Attach(runner);
        runner.SetFileName(FakeProgram("fake.sh", c.body));
        Hint(runner);
        EXPECT_EQ(record.progress, c.progress);
        EXPECT_EQ(record.items, c.items);
        EXPECT_EQ(record.doneCount, 1);
        EXPECT_EQ(record.exitCode, 0);
        EXPECT_EQ(record.error, u"");
    }
}

// Output of several read blocks written just before the program ends is read to its end.
TEST_F(TAutoHintRunnerTest, OutputLeftByAnEndedProgramIsRead) {
    // Whether the program ends before or after its output is read depends on timing, so several
    // rounds are run.
    for (int round = 0; round < 5; ++round) {
        TTTFAutoHintRunner runner;
        THintingRecord record;
        record.Attach(runner);
        // Each turn of the loop adds the four bytes of " 50%", so with the closing " 90%" and
        // newline the script writes 12005 bytes in one go.
        runner.SetFileName(FakeProgram("fake.sh", "s=''; i=0; while [ $i -lt 3000 ]; do s=\"$s 50%\"; "
                                                  "i=$((i+1)); done; printf '%s 90%%\n' \"$s\""));
        Hint(runner);
        // 3000 times 50, then 90, then the 100 of a successful end. Equal values in a row are each
        // reported, and the count is checked first because the indexes below rely on it.
        ASSERT_EQ(record.progress.size(), 3002u);
        EXPECT_EQ(record.progress[2999], 50);
        EXPECT_EQ(record.progress[3000], 90);
        EXPECT_EQ(record.progress[3001], 100);
    }
}

TEST_F(TAutoHintRunnerTest, FailuresReportTheirCodeAndText) {
    struct TCase {
        const char* body;
        int32_t code;
        std::u16string error;
    };
    // The format writes 1100 digits, which passes the limit of 1024. The pause keeps the tail in a
    // later read, so that it is collected afresh instead of being dropped with the digits. The
    // string must outlive the cases, which hold only a pointer to its text.
    const std::string longOutput = "printf '%01100d' 0; sleep 0.5; printf 'tail text\\n'; exit 1";
    // Output, if there was some, becomes the error text; a silent program gets a message of its
    // file name without folder and its code. An end by signal is reported as 128 plus the signal,
    // here 128 + 11 = 139.
    const TCase cases[] = {
        {"exit 1", 1, u"fake.sh terminated with errorcode 1"},
        {"exit 7", 7, u"fake.sh terminated with errorcode 7"},
        {"printf 'Error: bad font\\n' >&2; exit 1", 1, u"Error: bad font\n"},
        // The collected output is dropped each time it passes 1024 bytes.
        {longOutput.c_str(), 1, u"tail text\n"},
        {"kill -SEGV $$", 128 + SIGSEGV, u"fake.sh terminated with errorcode 139"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.body);
        TTTFAutoHintRunner runner;
        THintingRecord record;
        record.Attach(runner);
        runner.SetFileName(FakeProgram("fake.sh", c.body));
        Hint(runner);
        EXPECT_EQ(record.doneCount, 1);
        EXPECT_EQ(record.exitCode, c.code);
        EXPECT_EQ(record.error, c.error);
        EXPECT_EQ(runner.LastError(), c.error);
        // A failed run does not get the closing 100.
        EXPECT_TRUE(record.progress.empty());
        // The state tells whether the program could be started, not how it ended: it stays
        // casRunning here, while a program that is not found gives casFailed.
        EXPECT_EQ(runner.AppState(), TConsoleAppState::casRunning);
    }
}

TEST_F(TAutoHintRunnerTest, MissingProgramEndsWithMinusOne) {
    for (const std::u16string& name :
         {(fRoot / "nothere").u16string(), std::u16string(u"quillmoor-no-such-hinter")}) {
        TTTFAutoHintRunner runner;
        THintingRecord record;
        record.Attach(runner);
        runner.SetFileName(name);
        Hint(runner);
        EXPECT_EQ(record.doneCount, 1);
        EXPECT_EQ(record.exitCode, -1);
        // The message names the program without its folder. A name with no slash is kept whole,
        // from index 0.
        const std::u16string bare =
            name.substr(name.rfind(u'/') == std::u16string::npos ? 0 : name.rfind(u'/') + 1);
        EXPECT_EQ(record.error, bare + u" not found");
        EXPECT_TRUE(record.progress.empty());
        EXPECT_EQ(runner.AppState(), TConsoleAppState::casFailed);
    }
}

// Terminate stops the program and what it started at once; the end is still reported, as a failure.
TEST_F(TAutoHintRunnerTest, TerminateStopsTheProgramWithoutLeavingAnything) {
    // Taken before the runner exists, so that a pipe end it leaves open shows as a difference at
    // the end.
    const size_t descriptorsBefore = OpenDescriptorCount();
    const std::filesystem::path pids = fRoot / "pids.txt";
    pid_t shell = -1;
    pid_t sleeper = -1;
    THintingRecord record;
    {
        TTTFAutoHintRunner runner;
        record.Attach(runner);
        // The sleep is a child of the shell, not of the test, and shows whether the whole family
        // is stopped. Both process ids are written before the progress is printed, so the file is
        // complete once 10% has arrived. The blank after 10% ends the item, and wait keeps the
        // shell alive until it is stopped.
        runner.SetFileName(FakeProgram("slow.sh", "sleep 30 & echo $$ $! > '" + pids.string() +
                                                      "'; printf '  10%% '; wait"));
        runner.HintFont(u"in.ttf", u"out.ttf");
        // Waits up to about five seconds for the first progress. The lock is needed because the
        // runner's thread is still writing to the record.
        for (int i = 0; i < 500; ++i) {
            {
                const std::lock_guard<std::mutex> guard(record.lock);
                if (!record.progress.empty()) {
                    break;
                }
            }
            std::this_thread::sleep_for(10ms);
        }
        std::ifstream(pids) >> shell >> sleeper;
        ASSERT_GT(shell, 0);
        ASSERT_GT(sleeper, 0);
        const auto start = std::chrono::steady_clock::now();
        runner.Terminate();
        ASSERT_TRUE(runner.WaitFor(10000));
        // Far less than the 30 seconds of the sleep, so the runner cannot merely have waited for
        // the program's own end.
        EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);
        EXPECT_EQ(runner.ExitCode(), -2);
    }
    EXPECT_EQ(record.progress, std::vector<int32_t>{10});
    EXPECT_EQ(record.doneCount, 1);
    EXPECT_EQ(record.exitCode, -2);
    // The error text is the collected output as written, blanks included, not the item cut from
    // it.
    EXPECT_EQ(record.error, u"  10% ");
    EXPECT_TRUE(ProcessGone(shell));
    bool sleeperGone = false;
    // The sleep is not a child the test can wait for, so its end is polled for, up to about two
    // seconds.
    for (int i = 0; i < 100 && !sleeperGone; ++i) {
        sleeperGone = ProcessGone(sleeper);
        std::this_thread::sleep_for(20ms);
    }
    EXPECT_TRUE(sleeperGone);
    EXPECT_EQ(OpenDescriptorCount(), descriptorsBefore);
}

// A runner that keeps what its program wrote.
class TCollectingRunner : public TThreadedConsoleAppRunner {
public:
    // The thread calls the overrides below, which use this class's lock and text. It must have
    // ended before those members are destroyed, which would be too late in the base class's
    // destructor.
    ~TCollectingRunner() override {
        Terminate();
        WaitFor();
    }
    std::string Output() {
        const std::lock_guard<std::mutex> guard(fLock);
        return fOutput;
    }
    // Not guarded by the lock, so read it only after WaitFor has succeeded.
    int32_t fEndCode = 12345;

protected:
    void ProcessOutput(const std::string& aData) override {
        const std::lock_guard<std::mutex> guard(fLock);
        fOutput += aData;
    }

private:
    std::mutex fLock;
    std::string fOutput;
    void AppTerminated(int32_t aExitCode, const std::u16string&) override { fEndCode = aExitCode; }
};

TEST_F(TAutoHintRunnerTest, StandardInputReachesTheProgram) {
    const size_t descriptorsBefore = OpenDescriptorCount();
    {
        TCollectingRunner runner;
        runner.SetFileName(u"sh");
        runner.Parameters().Add(u"-c");
        // With -c, the shell takes the argument after the script as $0. Seeing it whole in the
        // output shows that blanks do not split an argument.
        runner.Parameters().Add(u"read line; echo \"got: $line\"; echo \"arg: $0\"");
        runner.Parameters().Add(u"one argument with blanks");
        EXPECT_FALSE(runner.Write("too early\n"));
        runner.Start();
        bool written = false;
        // Start returns before the program can necessarily take input, so writing is retried until
        // it succeeds once. The loop then stops, and the line is sent a single time.
        for (int i = 0; i < 500 && !written; ++i) {
            written = runner.Write("hello there\n");
            if (!written) {
                std::this_thread::sleep_for(10ms);
            }
        }
        EXPECT_TRUE(written);
        ASSERT_TRUE(runner.WaitFor(20000));
        EXPECT_EQ(runner.Output(), "got: hello there\narg: one argument with blanks\n");
        EXPECT_EQ(runner.fEndCode, 0);
        // After the end there is nobody to write to.
        EXPECT_FALSE(runner.Write("late\n"));
    }
    EXPECT_EQ(OpenDescriptorCount(), descriptorsBefore);
}

TEST_F(TAutoHintRunnerTest, WritingToAProgramThatStoppedReadingFails) {
    TCollectingRunner runner;
    runner.SetFileName(u"sh");
    runner.Parameters().Add(u"-c");
    // The script closes its input first and then prints, so "closed" tells the test that the pipe
    // has lost its reader. The sleep keeps the program running, so the write meets a closed input
    // and not an ended program.
    runner.Parameters().Add(u"exec 0<&-; echo closed; sleep 30");
    runner.Start();
    for (int i = 0; i < 500 && runner.Output().empty(); ++i) {
        std::this_thread::sleep_for(10ms);
    }
    // The pipe's reader is gone: EPIPE, not SIGPIPE.
    EXPECT_FALSE(runner.Write(std::string(100000, 'x')));
    runner.Terminate();
    ASSERT_TRUE(runner.WaitFor(10000));
    EXPECT_EQ(runner.fEndCode, -2);
}

// Prints for each hinting table whether the hinted font has it and whether its bytes differ from
// the source's, then whether the glyph order was kept. The source must have all three tables
// itself, or reading them raises an error. The tag "cvt " includes its blank, which is stripped
// only for printing.
constexpr const char* kHintedTables = R"PY(
import sys
from fontTools.ttLib import TTFont
source = TTFont(sys.argv[1])
hinted = TTFont(sys.argv[2])
for tag in ("fpgm", "prep", "cvt "):
    print(tag.strip(), tag in hinted, hinted.getTableData(tag) != source.getTableData(tag))
print("glyphs", hinted.getGlyphOrder() == source.getGlyphOrder())
)PY";

TEST_F(TAutoHintRunnerTest, HintsARealFont) {
    const std::string source = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    ASSERT_TRUE(std::filesystem::exists(source));
    const std::filesystem::path output = fRoot / "hinted font.ttf";
    TTTFAutoHintRunner runner;
    THintingRecord record;
    record.Attach(runner);
    // Makes sure that the installed program is run, under its default name, and not a fake one.
    ASSERT_EQ(runner.FileName(), u"ttfautohint");
    runner.HintFont(Utf8ToUtf16(source), output.u16string());
    ASSERT_TRUE(runner.WaitFor(120000));
    ASSERT_EQ(record.doneCount, 1);
    ASSERT_EQ(record.exitCode, 0) << std::string(record.error.begin(), record.error.end());
    // ttfautohint writes "  10% 20% ... 90%" to its standard error.
    EXPECT_EQ(record.progress, (std::vector<int32_t>{10, 20, 30, 40, 50, 60, 70, 80, 90, 100}));
    EXPECT_EQ(qm::testing::RunPythonScript(kHintedTables, {source, output.string()}),
              "fpgm True True\nprep True True\ncvt True True\nglyphs True\n");
    // The paths are quoted for the shell because the font's name holds a blank. Both output
    // streams go to ots.txt, whose text is shown if the check ends with a code other than 0.
    const std::string ots = "ots-sanitize '" + output.string() + "' '" + (fRoot / "ots.ttf").string() +
                            "' > '" + (fRoot / "ots.txt").string() + "' 2>&1";
    EXPECT_EQ(std::system(ots.c_str()), 0) << qm::testing::ReadOracleFile(fRoot / "ots.txt");
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
