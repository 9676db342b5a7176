#pragma once
// TThreadList: the record of every thread the system's own thread framework started, for diagnosis.
//
// Each entry holds a thread's id, name, state and whether it waits for the main thread. Entries are never
// removed, so an error report shows the whole history of the run; the search from the newest entry makes
// a reused operating-system thread id resolve to its newest entry.
//
// TThreadList's operations are class-level and act on one process-wide TThreadListInstance, created on
// first use with the process's initial thread registered as "MainVCL", and freed at process end; before
// and after that every operation does nothing. Tests make instances of their own.

#include "foundation/base_object.h"
#include "rtl/datetime.h"
#include "rtl/lists.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

namespace qm {

class TStringList;
class TSubThread;

enum class TThreadExWaitState : uint8_t {
    wsInitializing,
    wsTerminating,
    wsTerminated,
    wsBlocked,
    wsRunning,
    wsSleeping,
    wsFinished
};

// "Initializing", "Terminating", ... as the thread lines show them.
std::u16string_view ThreadExWaitStateText(TThreadExWaitState aState);

class TThreadObject : public TObjectEx {
    QM_CLASS(TThreadObject, TObjectEx)
public:
    // One line of TThreadList::Output.
    std::u16string OutputLine() const;

    // Thread, ThreadId and ThreadName never change after registration; the rest changes in place under
    // the registry's lock.
    const TSubThread* Thread = nullptr;
    uint32_t ThreadId = 0;
    std::u16string ThreadName;
    TDateTime LastStateChange = 0;
    TDateTime LastBlockedChange = 0;
    TThreadExWaitState ThreadState = TThreadExWaitState::wsInitializing;
    std::u16string ThreadStateInfo;
    bool ThreadBlocked = false;
    std::u16string ThreadBlockedInfo;
};

class TThreadObjectList : public TObjectList<TThreadObject> {};

// One registry. Every operation holds fSection for its whole duration; an unknown thread id is ignored.
class TThreadListInstance : public TObjectEx {
    QM_CLASS(TThreadListInstance, TObjectEx)
public:
    // Registers the main thread (no thread object) with aMainThreadId and the name "MainVCL".
    explicit TThreadListInstance(uint32_t aMainThreadId);

    // Appends an entry unless a live (not wsTerminated) entry of the same thread object exists.
    void AddThread(const TSubThread* aThread, uint32_t aThreadId, std::u16string_view aThreadName);
    // Changes the newest entry of that id.
    void SetThreadState(uint32_t aThreadId, TThreadExWaitState aThreadState, std::u16string_view aInfo);
    // Changes the calling thread's newest entry.
    void SetThreadWaitState(bool aBlocked, std::u16string_view aInfo);
    // The calling thread's newest entry, or nullptr. The entry lives as long as the registry; only its
    // fixed fields (Thread, ThreadId, ThreadName) may be read without the lock: use
    // GetCurrentThreadSnapshot for the rest.
    const TThreadObject* GetCurrentThreadObject();
    // A copy of the calling thread's newest entry, taken under the lock; false when there is none.
    bool GetCurrentThreadSnapshot(TThreadObject& aSnapshot);
    // Appends one line per entry, in registration order.
    void Output(TStringList& aStringList);
    int32_t Count();

private:
    TThreadObject* FindNewestById(uint32_t aThreadId);

    std::mutex fSection;
    TThreadObjectList fThreads;
};

class TThreadList {
public:
    TThreadList() = delete;

    static void AddThread(const TSubThread* aThread, uint32_t aThreadId, std::u16string_view aThreadName);
    static void SetThreadState(uint32_t aThreadId, TThreadExWaitState aThreadState,
                               std::u16string_view aInfo);
    static void SetThreadWaitState(bool aBlocked, std::u16string_view aInfo);
    static const TThreadObject* GetCurrentThreadObject();
    static bool GetCurrentThreadSnapshot(TThreadObject& aSnapshot);
    static void Output(TStringList& aStringList);
};

} // namespace qm
