/*
 * Records threads and their states in a list and turns them into text lines for diagnosis. The
 * static TThreadList calls go through WithThreadRegistry, which locks the module's guard, creates
 * the instance on first use and passes it to the operation; the instance then locks its own
 * fSection. Entries are appended and then changed in place, and lookups run from the newest entry
 * back. At process end a static object's destructor marks the module ended and frees the instance,
 * after which the static calls find nothing to act on.
 */
#include "foundation/thread_registry.h"

#include "rtl/number_format.h"
#include "rtl/string_list.h"
#include "rtl/strings.h"
#include "rtl/threading.h"

#include <memory>
#include <unistd.h>

namespace qm {

namespace {

constexpr std::u16string_view kThreadCreatedTimePattern = u"yyyy-mm-dd hh:nn:ss:zzz";

std::u16string ThreadCreatedTimeText(TDateTime value) {
    return FormatDateTime(kThreadCreatedTimePattern, value, InvariantFormatSettings());
}

// The process-wide registry. The module data is never destroyed, so that a thread still running at
// process end finds the registry gone (and does nothing) instead of touching a destroyed mutex.
struct TThreadRegistryModule {
    // Protects both Instance and Ended, so a caller sees either a live registry or the ended flag,
    // never a state between.
    std::mutex Guard;
    std::unique_ptr<TThreadListInstance> Instance;
    bool Ended = false;
};

TThreadRegistryModule& ThreadRegistryModule() {
    static TThreadRegistryModule* const module = new TThreadRegistryModule();
    return *module;
}

// Its one instance is a static inside AcquireThreadRegistryLocked, so this destructor runs at exit
// only if the registry was ever created.
struct TThreadRegistryModuleEnd {
    ~TThreadRegistryModuleEnd() {
        TThreadRegistryModule& module = ThreadRegistryModule();
        // Declared outside the locked block: the registry is moved out under the guard but
        // destroyed after the guard is released.
        std::unique_ptr<TThreadListInstance> instance;
        {
            std::lock_guard<std::mutex> guard(module.Guard);
            module.Ended = true;
            instance = std::move(module.Instance);
        }
    }
};

// The registry, created on first use; nullptr after the module end. Called with the guard held.
TThreadListInstance* AcquireThreadRegistryLocked(TThreadRegistryModule& module) {
    // Checked before creation, so a late call during exit cannot build a second registry that
    // nothing would free.
    if (module.Ended) {
        return nullptr;
    }
    if (!module.Instance) {
        static TThreadRegistryModuleEnd moduleEnd;
        // The process's initial thread is the one whose id is the process id.
        module.Instance = std::make_unique<TThreadListInstance>(static_cast<uint32_t>(getpid()));
    }
    return module.Instance.get();
}

// Runs the operation on the process-wide registry. The guard is held throughout, so that the module end
// cannot free the registry under a caller.
template <class F> void WithThreadRegistry(F&& operation) {
    TThreadRegistryModule& module = ThreadRegistryModule();
    std::lock_guard<std::mutex> guard(module.Guard);
    // The guard is not recursive, so an operation must not call TThreadList again on the same
    // thread. The lock order is the module guard first, then the instance's fSection.
    if (TThreadListInstance* instance = AcquireThreadRegistryLocked(module)) {
        operation(*instance);
    }
}

} // namespace

std::u16string_view ThreadExWaitStateText(TThreadExWaitState aState) {
    switch (aState) {
    case TThreadExWaitState::wsInitializing:
        return u"Initializing";
    case TThreadExWaitState::wsTerminating:
        return u"Terminating";
    case TThreadExWaitState::wsTerminated:
        return u"Terminated";
    case TThreadExWaitState::wsBlocked:
        return u"Blocked";
    case TThreadExWaitState::wsRunning:
        return u"Running";
    case TThreadExWaitState::wsSleeping:
        return u"Sleeping";
    case TThreadExWaitState::wsFinished:
        return u"Finished";
    }
    // Reached only by a value outside the enumeration; the line then shows an empty state.
    return u"";
}

// Builds, for id 6699 named "Loader", a line such as "00001A2B : Loader - Running (since ...) :
// info". It reads the changeable fields without locking; Output calls it with fSection held.
std::u16string TThreadObject::OutputLine() const {
    std::u16string line = IntToHex(ThreadId, 8);
    line += u" : ";
    line += ThreadName;
    line += u" - ";
    line += ThreadExWaitStateText(ThreadState);
    line += u" (since ";
    line += ThreadCreatedTimeText(LastStateChange);
    line += u") : ";
    line += ThreadStateInfo;
    // The text of the last wait stays in the entry after the thread is unblocked, so the flag
    // decides whether it is shown.
    if (ThreadBlocked) {
        line += u" - Blocked (since ";
        line += ThreadCreatedTimeText(LastBlockedChange);
        line += u") : ";
        line += ThreadBlockedInfo;
    }
    return line;
}

// The main thread's entry has a null Thread. A later AddThread with nullptr therefore matches it
// and adds nothing until that entry is set to wsTerminated.
TThreadListInstance::TThreadListInstance(uint32_t aMainThreadId) {
    AddThread(nullptr, aMainThreadId, u"MainVCL");
}

void TThreadListInstance::AddThread(const TSubThread* aThread, uint32_t aThreadId,
                                    std::u16string_view aThreadName) {
    std::lock_guard<std::mutex> guard(fSection);
    // Matches by object, not by id. A terminated entry does not count, so an object that is
    // started again, or a new one at a reused address, gets an entry of its own while the old one
    // stays as history.
    for (int32_t n = fThreads.Count() - 1; n >= 0; --n) {
        const TThreadObject* entry = fThreads.Items(n);
        if (entry->Thread == aThread && entry->ThreadState != TThreadExWaitState::wsTerminated) {
            return;
        }
    }
    // Filled in completely before it joins the list; LastBlockedChange stays 0 until the first
    // SetThreadWaitState.
    auto entry = std::make_unique<TThreadObject>();
    entry->Thread = aThread;
    entry->ThreadId = aThreadId;
    entry->ThreadName = std::u16string(aThreadName);
    entry->ThreadState = TThreadExWaitState::wsInitializing;
    entry->LastStateChange = Now();
    fThreads.Add(std::move(entry));
}

// The caller must hold fSection. With id 500 in entries 2 and 7, the search starts at the end and
// returns entry 7, so a reused id never changes the older thread's record.
TThreadObject* TThreadListInstance::FindNewestById(uint32_t aThreadId) {
    for (int32_t n = fThreads.Count() - 1; n >= 0; --n) {
        TThreadObject* entry = fThreads.Items(n);
        if (entry->ThreadId == aThreadId) {
            return entry;
        }
    }
    return nullptr;
}

// Accepts any change of state without checking the order. Setting wsTerminated has an effect
// beyond the text: it lets AddThread register the same object again.
void TThreadListInstance::SetThreadState(uint32_t aThreadId, TThreadExWaitState aThreadState,
                                         std::u16string_view aInfo) {
    std::lock_guard<std::mutex> guard(fSection);
    if (TThreadObject* entry = FindNewestById(aThreadId)) {
        entry->ThreadState = aThreadState;
        entry->ThreadStateInfo = std::u16string(aInfo);
        entry->LastStateChange = Now();
    }
}

// Takes no id, so it must be called on the thread that waits. Both blocking and unblocking renew
// LastBlockedChange; ThreadState is left alone.
void TThreadListInstance::SetThreadWaitState(bool aBlocked, std::u16string_view aInfo) {
    std::lock_guard<std::mutex> guard(fSection);
    if (TThreadObject* entry = FindNewestById(GetCurrentThreadId())) {
        entry->ThreadBlocked = aBlocked;
        entry->ThreadBlockedInfo = std::u16string(aInfo);
        entry->LastBlockedChange = Now();
    }
}

const TThreadObject* TThreadListInstance::GetCurrentThreadObject() {
    std::lock_guard<std::mutex> guard(fSection);
    return FindNewestById(GetCurrentThreadId());
}

// When it returns false, aSnapshot is unchanged. The copy includes the strings, so the caller can
// read them while the entry goes on changing.
bool TThreadListInstance::GetCurrentThreadSnapshot(TThreadObject& aSnapshot) {
    std::lock_guard<std::mutex> guard(fSection);
    const TThreadObject* entry = FindNewestById(GetCurrentThreadId());
    if (entry == nullptr) {
        return false;
    }
    aSnapshot = *entry;
    return true;
}

// Appends to whatever the list already holds. State changes by other threads wait until all lines
// are written, so the lines show one moment.
void TThreadListInstance::Output(TStringList& aStringList) {
    std::lock_guard<std::mutex> guard(fSection);
    for (int32_t n = 0; n < fThreads.Count(); ++n) {
        aStringList.Add(fThreads.Items(n)->OutputLine());
    }
}

int32_t TThreadListInstance::Count() {
    std::lock_guard<std::mutex> guard(fSection);
    return fThreads.Count();
}

void TThreadList::AddThread(const TSubThread* aThread, uint32_t aThreadId, std::u16string_view aThreadName) {
    WithThreadRegistry([&](TThreadListInstance& list) { list.AddThread(aThread, aThreadId, aThreadName); });
}

void TThreadList::SetThreadState(uint32_t aThreadId, TThreadExWaitState aThreadState,
                                 std::u16string_view aInfo) {
    WithThreadRegistry(
        [&](TThreadListInstance& list) { list.SetThreadState(aThreadId, aThreadState, aInfo); });
}

void TThreadList::SetThreadWaitState(bool aBlocked, std::u16string_view aInfo) {
    WithThreadRegistry([&](TThreadListInstance& list) { list.SetThreadWaitState(aBlocked, aInfo); });
}

// The pointer leaves after both locks are released and is valid until the module end frees the
// registry. The result is nullptr when the registry has ended or the calling thread has no entry.
const TThreadObject* TThreadList::GetCurrentThreadObject() {
    const TThreadObject* result = nullptr;
    WithThreadRegistry([&](TThreadListInstance& list) { result = list.GetCurrentThreadObject(); });
    return result;
}

bool TThreadList::GetCurrentThreadSnapshot(TThreadObject& aSnapshot) {
    // Stays false if the registry has ended, because the operation is then not run.
    bool found = false;
    WithThreadRegistry([&](TThreadListInstance& list) { found = list.GetCurrentThreadSnapshot(aSnapshot); });
    return found;
}

void TThreadList::Output(TStringList& aStringList) {
    WithThreadRegistry([&](TThreadListInstance& list) { list.Output(aStringList); });
}

} // namespace qm
