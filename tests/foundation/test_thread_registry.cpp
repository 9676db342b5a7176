/*
 * Tests of a registry that lists threads with their state, read back mostly as the text lines its
 * Output writes. FakeThread supplies object addresses to register, ThreadListLines turns the
 * output into UTF-8 strings, and kTimeRe matches the times inside a line. Most tests build their
 * own TThreadListInstance, which already holds the main thread's entry, so what a test adds starts
 * at line index 1. One test reads the process-wide TThreadList instead.
 */
#include "foundation/thread_registry.h"
#include "rtl/string_list.h"
#include "rtl/strings.h"
#include "rtl/threading.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace qm;

namespace QM_UNITY_ID {
namespace {

std::vector<std::string> ThreadListLines(TThreadListInstance& list) {
    TStringList lines;
    list.Output(lines);
    std::vector<std::string> result;
    for (int32_t n = 0; n < lines.Count(); ++n) {
        result.push_back(Utf16ToUtf8(lines[n]));
    }
    return result;
}

// Distinct thread objects: the registry only compares their addresses.
const TSubThread* FakeThread(int index) {
    // Static storage keeps the addresses valid and distinct for indexes 0 to 255; the highest
    // index used below is 199. The bytes are not a real TSubThread, so the pointer must not be
    // dereferenced.
    static char slots[256];
    return reinterpret_cast<const TSubThread*>(&slots[index]);
}

// The milliseconds follow a colon, not a point. The pattern is put between escaped parentheses,
// since regex_match has to cover the whole line.
const char* const kTimeRe = R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d:\d{3})";

} // namespace

TEST(ThreadList, StartsWithTheMainThreadInitializing) {
    // The id is printed as eight upper-case hex digits, so 0x1A2B becomes 00001A2B. No info text
    // is set yet, which is why the line ends right after the last colon and space.
    TThreadListInstance list(0x1A2Bu);
    const auto lines = ThreadListLines(list);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(std::regex_match(
        lines[0],
        std::regex(std::string("00001A2B : MainVCL - Initializing \\(since ") + kTimeRe + "\\) : ")))
        << lines[0];
}

TEST(ThreadList, SameLiveThreadObjectIsAddedOnce) {
    TThreadListInstance list(1);
    list.AddThread(FakeThread(0), 100, u"Worker");
    list.AddThread(FakeThread(0), 100, u"Worker again");
    // The main entry plus one worker: the second call finds the object still live and adds
    // nothing. The first name stays, as lines[1] shows further down.
    EXPECT_EQ(list.Count(), 2);
    // A terminated entry is history: the same object registers anew.
    list.SetThreadState(100, TThreadExWaitState::wsTerminated, u"Destroyed");
    list.AddThread(FakeThread(0), 101, u"Worker reborn");
    EXPECT_EQ(list.Count(), 3);
    const auto lines = ThreadListLines(list);
    EXPECT_NE(lines[1].find(" : Worker - Terminated (since "), std::string::npos) << lines[1];
    // Thread id 101 is 65 in hex.
    EXPECT_NE(lines[2].find("00000065 : Worker reborn - Initializing"), std::string::npos) << lines[2];
}

TEST(ThreadList, StateChangeGoesToTheNewestEntryOfAnId) {
    TThreadListInstance list(1);
    list.AddThread(FakeThread(1), 200, u"Old");
    // Two different objects share id 200 (C8 in hex), so both get an entry and the id alone does
    // not tell them apart. The later one has to receive the state change.
    list.AddThread(FakeThread(2), 200, u"New");
    list.SetThreadState(200, TThreadExWaitState::wsRunning, u"Running");
    // No entry has id 999, so this changes nothing and adds nothing; the list still has three
    // lines below.
    list.SetThreadState(999, TThreadExWaitState::wsFinished, u"nobody");
    const auto lines = ThreadListLines(list);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_TRUE(std::regex_match(
        lines[1], std::regex(std::string("000000C8 : Old - Initializing \\(since ") + kTimeRe + "\\) : ")))
        << lines[1];
    EXPECT_TRUE(std::regex_match(
        lines[2], std::regex(std::string("000000C8 : New - Running \\(since ") + kTimeRe + "\\) : Running")))
        << lines[2];
}

TEST(ThreadList, BlockedLineEndsWithTheWait) {
    TThreadListInstance list(1);
    std::vector<std::string> blocked;
    std::vector<std::string> unblocked;
    std::string currentName;
    TThreadObject snapshot;
    bool found = false;
    // The thread registers under its real id, because the wait state and the current-thread
    // lookups take no id and go by the calling thread. Results are stored in locals and checked
    // after the join.
    std::thread worker([&] {
        list.AddThread(FakeThread(3), GetCurrentThreadId(), u"Waiter");
        list.SetThreadState(GetCurrentThreadId(), TThreadExWaitState::wsRunning, u"Running");
        list.SetThreadWaitState(true, u"Synchronizing...");
        blocked = ThreadListLines(list);
        found = list.GetCurrentThreadSnapshot(snapshot);
        list.SetThreadWaitState(false, u"Synchronized");
        unblocked = ThreadListLines(list);
        if (const TThreadObject* entry = list.GetCurrentThreadObject()) {
            currentName = Utf16ToUtf8(entry->ThreadName);
        }
    });
    worker.join();
    ASSERT_EQ(blocked.size(), 2u);
    EXPECT_TRUE(
        std::regex_match(blocked[1], std::regex(std::string("[0-9A-F]{8} : Waiter - Running \\(since ") +
                                                kTimeRe + "\\) : Running - Blocked \\(since " + kTimeRe +
                                                "\\) : Synchronizing\\.\\.\\.")))
        << blocked[1];
    ASSERT_EQ(unblocked.size(), 2u);
    // Once the wait is over the blocked part is gone, and the line ends with the info of the
    // running state again.
    EXPECT_TRUE(unblocked[1].ends_with(") : Running")) << unblocked[1];
    ASSERT_TRUE(found);
    // The snapshot was taken before the wait ended and still says blocked, so it is a copy and not
    // a view of the entry.
    EXPECT_TRUE(snapshot.ThreadBlocked);
    EXPECT_EQ(snapshot.ThreadBlockedInfo, u"Synchronizing...");
    EXPECT_EQ(currentName, "Waiter");
    // The calling thread has no entry here.
    EXPECT_EQ(list.GetCurrentThreadObject(), nullptr);
    // Without an entry for the calling thread the call has no effect, and the list keeps its two
    // lines.
    list.SetThreadWaitState(true, u"ignored");
    EXPECT_EQ(ThreadListLines(list).size(), 2u);
}

TEST(ThreadList, ProcessRegistryStartsWithTheInitialThread) {
    TStringList lines;
    TThreadList::Output(lines);
    ASSERT_GE(lines.Count(), 1);
    const std::string first = Utf16ToUtf8(lines[0]);
    // On Linux the initial thread's id equals the process id. Searching backwards from position 0
    // can match only at the start of the line; the state is left open.
    EXPECT_EQ(first.rfind(Utf16ToUtf8(IntToHex(static_cast<uint32_t>(getpid()), 8)) + " : MainVCL - ", 0), 0u)
        << first;
}

TEST(ThreadList, ConcurrentUseKeepsEveryEntry) {
    TThreadListInstance list(1);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&list, t] {
            for (int n = 0; n < 50; ++n) {
                // Slots t * 50 + n run from 0 to 199 and the ids do not overlap either: t = 3, n =
                // 49 gives slot 199 and id 1349. Each thread therefore changes the state of its
                // own entries while the others append and print.
                list.AddThread(FakeThread(t * 50 + n), static_cast<uint32_t>(1000 + t * 100 + n), u"T");
                list.SetThreadState(static_cast<uint32_t>(1000 + t * 100 + n),
                                    TThreadExWaitState::wsTerminated, u"done");
                TStringList lines;
                list.Output(lines);
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    // Every thread object is new, so each AddThread appended one.
    EXPECT_EQ(list.Count(), 1 + 4 * 50);
}

} // namespace QM_UNITY_ID
