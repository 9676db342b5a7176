/*
 * Tests the mutexes, named and plain, and the numbering of objects. A named mutex works between
 * processes, so its checks run partly in forked children, which report through their exit code. A
 * plain one is tried from a second thread. Holds are counted and belong to a thread: each Acquire
 * needs its own Release by the thread that made it.
 */
#include "shell/runtime_folder.h"
#include "shell/thread_manager.h"

#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace qm;
using namespace qm::testing;

namespace QM_UNITY_ID {
namespace {

// Runs the check in a child process; its result is the child's exit code (0 true, 1 false).
bool InChildProcess(const std::function<bool()>& aCheck) {
    // A failed expectation in the child would not reach the parent's test result, so only the exit
    // code counts. The child must end in _exit on every path, or it would go on running the
    // remaining tests as a second test program.
    const pid_t child = ::fork();
    if (child == 0) {
        bool result = false;
        try {
            result = aCheck();
        } catch (...) {
            ::_exit(2);
        }
        ::_exit(result ? 0 : 1);
    }
    // A child ended by a signal has no exit code: the expectation fails and the result is false.
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_NE(WEXITSTATUS(status), 2) << "the child raised";
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Catches E and classes derived from it. An exception of another type passes through and fails the
// test.
template <class E> std::string RaisedMessage(const std::function<void()>& aCall) {
    try {
        aCall();
    } catch (const E& e) {
        return e.what();
    }
    return "(nothing raised)";
}

class NamedMutexTest : public TTempHomeFolderTest {
protected:
    const std::u16string fName = u"Global\\TMainFormQuillmoor";
};

TEST_F(NamedMutexTest, TheFirstProcessOfANameIsFirstAndHoldsExcludeOtherProcesses) {
    {
        TNamedMutex mutex(fName);
        EXPECT_TRUE(mutex.FirstInstance());
        // The parent still holds the name, so the child's object for it cannot be first.
        EXPECT_TRUE(InChildProcess([&] { return !TNamedMutex(fName).FirstInstance(); }));
        mutex.Acquire();
        mutex.Acquire();
        EXPECT_EQ(mutex.LockCount(), 2);
        EXPECT_FALSE(InChildProcess([&] { return TNamedMutex(fName).TryAcquire(); }));
        mutex.Release();
        // Two holds and one release leave a count of 1, so other processes are still shut out.
        EXPECT_FALSE(InChildProcess([&] { return TNamedMutex(fName).TryAcquire(); }));
        mutex.Release();
        EXPECT_FALSE(mutex.Acquired());
        EXPECT_TRUE(InChildProcess([&] {
            TNamedMutex other(fName);
            const bool got = other.TryAcquire();
            other.Release();
            return got;
        }));
    }
    // Once every process has let the name go, the next one is first again.
    EXPECT_TRUE(TNamedMutex(fName).FirstInstance());
    EXPECT_TRUE(TNamedMutex(u"Other name").FirstInstance());
}

TEST_F(NamedMutexTest, ReleaseChecksTheCallerWithTheExceptionClassOfTheObject) {
    TNamedMutex mutex(fName);
    EXPECT_EQ(RaisedMessage<ENamedMutexException>([&] { mutex.Release(); }),
              "Release: Thread is trying to release an unlocked mutex!");
    EXPECT_FALSE(mutex.Acquired());
    mutex.Acquire();
    std::string fromOtherThread;
    std::thread([&] {
        fromOtherThread = RaisedMessage<ENamedMutexException>([&] { mutex.Release(); });
    }).join();
    // The thread has been joined, so its message can be read without a lock.
    EXPECT_EQ(fromOtherThread, "Release: Thread not owning the mutex is trying to release it!");
    EXPECT_TRUE(mutex.CallerAcquired());
    // The refused release did not change the count; the owner still has its one hold.
    EXPECT_EQ(mutex.LockCount(), 1);
    mutex.Release();
    EXPECT_FALSE(mutex.CallerAcquired());
    EXPECT_EQ(mutex.LockCount(), 0);

    TCustomMutex plain(u"plain");
    EXPECT_EQ(RaisedMessage<EMutexException>([&] { plain.Release(); }),
              "Release: Thread is trying to release an unlocked mutex!");
    plain.Acquire();
    // Starts as the opposite of what is expected, so the check cannot pass unless the thread has
    // stored its result.
    bool otherGot = true;
    std::thread([&] { otherGot = plain.TryAcquire(); }).join();
    EXPECT_FALSE(otherGot);
    plain.Release();
    // The thread that took the mutex also gives it back, since a release from any other thread
    // raises.
    std::thread([&] {
        otherGot = plain.TryAcquire();
        plain.Release();
    }).join();
    EXPECT_TRUE(otherGot);
}

TEST_F(NamedMutexTest, ANameMadeByAStricterOwnerIsOpenedForWaitingAndNotFirst) {
    // Permission bits do not stop the superuser, so the read-only file below would prove nothing.
    if (::geteuid() == 0) {
        GTEST_SKIP() << "the superuser opens every file";
    }
    const std::string folder = ShellRuntimeFolder();
    ASSERT_FALSE(folder.empty());
    // Has to match the path the mutex builds for itself; with a different one the mutex would make
    // a new file and be first.
    const std::string nameFile = folder + "/" + RuntimeFileName(fName) + ".mutex";
    { std::ofstream(nameFile) << ""; }
    // Read-only for everyone, the owner included: the mutex can still open the file, hence the
    // handle, but not for writing.
    ASSERT_EQ(::chmod(nameFile.c_str(), 0444), 0);
    TNamedMutex mutex(fName);
    EXPECT_FALSE(mutex.FirstInstance());
    EXPECT_TRUE(mutex.HasHandle());
}

TEST(ThreadManager, ObjectNumbersCountUpAtomically) {
    const int32_t before = TThreadManager::RegisterObject(nullptr, u"probe");
    std::thread a([] {
        for (int i = 0; i < 1000; ++i) {
            TThreadManager::RegisterObject(nullptr, u"a");
        }
    });
    std::thread b([] {
        for (int i = 0; i < 1000; ++i) {
            TThreadManager::RegisterObject(nullptr, u"b");
        }
    });
    a.join();
    b.join();
    TCustomMutex mutex(u"numbered");
    // The two threads take 2000 numbers and the mutex the next one: with 7 before, it gets 2008. A
    // lost update would make the number smaller.
    EXPECT_EQ(mutex.DebugId(), before + 2001);
    EXPECT_EQ(mutex.DebugName(), u"numbered");
}

} // namespace
} // namespace QM_UNITY_ID
