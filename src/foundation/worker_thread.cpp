#include "foundation/worker_thread.h"

#include "foundation/exception_handler.h"
#include "foundation/thread_registry.h"
#include "rtl/format.h"
#include "rtl/strings.h"

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cxxabi.h>
#include <exception>
#include <memory>
#include <pthread.h>
#include <time.h>
#include <typeinfo>

namespace qm {

namespace {

// The worker whose system thread is the calling thread.
thread_local TThreadEx* tThreadExCurrent = nullptr;

constexpr uint32_t kMainThreadPumpSliceMs = 100;
// The system's thread names hold 15 bytes and a terminating zero.
constexpr size_t kSystemThreadNameBytes = 15;

uint32_t MillisecondTickCount() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const uint64_t ms =
        static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
    return static_cast<uint32_t>(ms);
}

std::u16string DemangledTypeName(const std::type_info& type) {
    int status = 0;
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::u16string name = Utf8ToUtf16(status == 0 && demangled != nullptr ? demangled : type.name());
    std::free(demangled);
    return name;
}

// What ended a worker's body goes into the next error report as an information value.
void StoreWorkerExceptionInfo(std::u16string_view aClassName, std::u16string_view aMessage) noexcept {
    try {
        TExceptionHandler::StoreInfo(Format(u"TSubThread.Execute Exception %d", {MillisecondTickCount()}),
                                     Format(u"%s: %s", {aClassName, aMessage}));
    } catch (...) {
        // Recording must not end the process; the information value is lost.
    }
}

// A report of a fatal signal on this thread names it by its registry line, known once it is registered.
void RecordWorkerForCrashReports() noexcept {
    try {
        TExceptionHandler::InstallCrashSignalStack();
    } catch (...) {
        // The report then has no line for this thread; the thread still runs.
    }
}

// The code address of a plain function, else 0: a bound callable has no address of its own.
uintptr_t PlainFunctionAddress(const std::function<void()>& aMethod) {
    if (const auto* function = aMethod.target<void (*)()>()) {
        return reinterpret_cast<uintptr_t>(*function);
    }
    return 0;
}

} // namespace

// ---- TSubThread ----

TSubThread::TSubThread(TThreadEx* aThreadEx, bool aNeedsCom) : fNeedsCom(aNeedsCom), fThreadEx(aThreadEx) {
    // Shared with the thread: this constructor may return, and drop its share, while the thread is still
    // inside SetEvent.
    auto idKnown = std::make_shared<TEvent>(true, false);
    // Named and registered before the constructor returns, so that the registry knows the thread as
    // soon as anyone can change its state.
    fThread = std::thread([this, idKnown] {
        // The error reports' fatal-signal handler runs on a stack of its own on every thread.
        TExceptionHandler::EnsureThreadSignalStack();
        fThreadId = GetCurrentThreadId();
        try {
            SetCurrentThreadName(fThreadEx->fName);
            TThreadList::AddThread(this, fThreadId, fThreadEx->fName);
        } catch (...) {
            // A thread without a name or a registry entry still does its work.
        }
        RecordWorkerForCrashReports();
        idKnown->SetEvent();
        Execute();
    });
    idKnown->WaitFor(INFINITE);
}

TSubThread::~TSubThread() {
    WaitFor();
}

void TSubThread::WaitFor() {
    if (fThread.joinable()) {
        fThread.join();
    }
}

void TSubThread::Execute() noexcept {
    TThreadEx& owner = *fThreadEx;
    tThreadExCurrent = &owner;
    bool ended = false;
    try {
        (void)owner.CheckTerminated();
        try {
            TThreadList::SetThreadState(fThreadId, TThreadExWaitState::wsInitializing, u"Runnable");
            if (!owner.CheckTerminated()) {
                TThreadList::SetThreadState(fThreadId, TThreadExWaitState::wsRunning, u"Running");
                owner.Execute();
            }
        } catch (...) {
            if (!owner.CheckTerminated()) {
                TThreadList::SetThreadState(fThreadId, TThreadExWaitState::wsFinished, u"Finished");
            }
            throw;
        }
        if (!owner.CheckTerminated()) {
            TThreadList::SetThreadState(fThreadId, TThreadExWaitState::wsFinished, u"Finished");
        }
        ended = true;
    } catch (const Exception& e) {
        StoreWorkerExceptionInfo(Utf8ToUtf16(e.ClassName()), e.Message());
    } catch (const std::exception& e) {
        StoreWorkerExceptionInfo(DemangledTypeName(typeid(e)), Utf8ToUtf16(e.what()));
    } catch (...) {
        StoreWorkerExceptionInfo(u"Unknown exception", u"");
    }
    // Finished first, so that whoever sees the end also sees how it ended.
    owner.fFinished.store(ended);
    tThreadExCurrent = nullptr;
    owner.fTermEvent.SetEvent();
}

// ---- TThreadEx ----

TThreadEx::TThreadEx(std::u16string_view aName, bool aSuspended, bool aNeedsCom) {
    fName = std::u16string(aName) + u".@" + UIntToStr(reinterpret_cast<uintptr_t>(this));
    LogDebugFmt(u"TThreadEx.Create (%s)", {fName});
    fSuspended = aSuspended;
    fVCLThread = std::make_unique<TSubThread>(this, aNeedsCom);
    fThreadId = fVCLThread->ThreadId();
}

// The class name is not known yet inside the base's constructor; a subclass that wants its own name
// passes it.
TThreadEx::TThreadEx(bool aSuspended) : TThreadEx(u"TThreadEx", aSuspended, false) {}

TThreadEx::~TThreadEx() {
    TThreadList::SetThreadState(fThreadId, TThreadExWaitState::wsRunning, u"Destroying...");
    LogDebugFmt(u"TThreadEx.Destroy (%s) - Terminating", {fName});
    if (!fTerminated.load()) {
        LogFatal(std::u16string(ClassName()) +
                 u" is not terminated yet: a worker must be terminated before the base destructor runs");
        Terminate();
    }
    // The pumping wait, so that a body inside Synchronize can finish before the join.
    WaitForEndQuietly();
    LogDebugFmt(u"TThreadEx.Destroy (%s) - Terminated", {fName});
    fVCLThread->WaitFor();
    fVCLThread.reset();
    TThreadList::SetThreadState(fThreadId, TThreadExWaitState::wsTerminated, u"Destroyed");
}

void TThreadEx::AfterConstruction() {
    if (fConstructed.exchange(true)) {
        return;
    }
    if (!fSuspended) {
        fSleepEvent.SetEvent();
    }
}

void TThreadEx::Start() {
    LogDebugFmt(u"TThreadEx.Start (%s) - Starting", {fName});
    fConstructed.store(true);
    fSleepEvent.SetEvent();
}

void TThreadEx::Pause() {
    LogDebugFmt(u"TThreadEx.Pause (%s) - Pausing", {fName});
    fSleepEvent.ResetEvent();
    // A pause must not hold back a worker that was told to end: it would never see the request.
    if (fTerminated.load()) {
        fSleepEvent.SetEvent();
    }
}

bool TThreadEx::Running() {
    return fSleepEvent.WaitFor(0) == TWaitResult::wrSignaled;
}

void TThreadEx::Terminate() {
    if (fTerminated.load()) {
        LogDebugFmt(u"TThreadEx.Terminate (%s) - Already terminated!", {fName});
        return;
    }
    LogDebugFmt(u"TThreadEx.Terminate (%s) - Terminating", {fName});
    TThreadList::SetThreadState(fThreadId, TThreadExWaitState::wsTerminating,
                                u"Terminating by " + IntToHex(GetCurrentThreadId(), 8));
    fTerminated.store(true);
    fSleepEvent.SetEvent();
    DoTerminateRequest();
    TThreadList::SetThreadState(fThreadId, TThreadExWaitState::wsTerminated, u"You have been Terminated");
}

bool TThreadEx::WaitFor(uint32_t uTimeOut) {
    if (tThreadExCurrent == this) {
        // The body cannot end while it waits for its own end.
        return fTermEvent.WaitFor(0) == TWaitResult::wrSignaled;
    }
    if (!TMainThreadQueue::IsMainThread()) {
        return fTermEvent.WaitFor(uTimeOut) == TWaitResult::wrSignaled;
    }
    // The worker may be waiting for the main thread inside Synchronize: keep its queue moving.
    int64_t remaining = uTimeOut;
    while (remaining >= 0) {
        if (fTermEvent.WaitFor(kMainThreadPumpSliceMs) == TWaitResult::wrSignaled) {
            return true;
        }
        const auto pumpStart = std::chrono::steady_clock::now();
        TMainThreadQueue::CheckSynchronize(0);
        if (uTimeOut != INFINITE) {
            const auto pumped = std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::steady_clock::now() - pumpStart);
            remaining -= static_cast<int64_t>(kMainThreadPumpSliceMs) + pumped.count();
        }
    }
    return false;
}

void TThreadEx::WaitForEndQuietly() {
    for (;;) {
        try {
            WaitFor();
            return;
        } catch (const Exception& e) {
            LogError(u"TThreadEx.Destroy: a queued call raised while waiting: " + e.Message());
        } catch (const std::exception& e) {
            LogError(u"TThreadEx.Destroy: a queued call raised while waiting: " + Utf8ToUtf16(e.what()));
        } catch (...) {
            LogError(u"TThreadEx.Destroy: a queued call raised while waiting");
        }
    }
}

bool TThreadEx::CheckTerminated() {
    if (tThreadExCurrent == this) {
        fSleepEvent.WaitFor(INFINITE);
    }
    return fTerminated.load();
}

void TThreadEx::Sleep(uint32_t aMilliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(aMilliseconds));
}

void TThreadEx::DoTerminateRequest() {}

void TThreadEx::Execute() {
    AbstractError();
}

void TThreadEx::Synchronize(const std::function<void()>& aMethod, std::u16string_view aMethodName) {
    TThreadEx* worker = tThreadExCurrent;
    std::u16string methodName(aMethodName);
    if (methodName.empty()) {
        methodName = Format(u"0x%.8x", {static_cast<uint64_t>(PlainFunctionAddress(aMethod))});
    }
    if (!TMainThreadQueue::HasMainThread()) {
        StaticClass().RaiseError(u"Trying to call Synchronize from a DLL context?");
    }
    if (worker != nullptr) {
        TThreadList::SetThreadWaitState(true, u"Synchronizing...");
        try {
            TMainThreadQueue::Synchronize(aMethod);
        } catch (const Exception& e) {
            TThreadList::SetThreadWaitState(false, u"Synchronized");
            throw ESynchronizedException(
                Format(u"Synchronize (%s) raised an exception: %s", {methodName, e.Message()}));
        } catch (const std::exception& e) {
            TThreadList::SetThreadWaitState(false, u"Synchronized");
            throw ESynchronizedException(
                Format(u"Synchronize (%s) raised an exception: %s", {methodName, Utf8ToUtf16(e.what())}));
        } catch (...) {
            TThreadList::SetThreadWaitState(false, u"Synchronized");
            throw;
        }
        TThreadList::SetThreadWaitState(false, u"Synchronized");
        return;
    }
    if (TMainThreadQueue::IsMainThread()) {
        StaticClass().LogError(u"TThreadEx.Synchronize within main thread context!!!");
        aMethod();
        return;
    }
    TMainThreadQueue::Synchronize(aMethod);
}

std::u16string NamedEventName(const TObjectEx& aObject, std::u16string_view aName) {
    return std::u16string(aObject.ClassName()) + u"." + std::u16string(aName) + u"@" +
           UIntToStr(reinterpret_cast<uintptr_t>(&aObject));
}

std::unique_ptr<TEvent> CreateNamedEvent(const TObjectEx& aObject, std::u16string_view aName) {
    (void)aObject;
    (void)aName;
    return std::make_unique<TEvent>(false, false);
}

void SetCurrentThreadName(std::u16string_view aName) {
    std::string name = Utf16ToUtf8(aName);
    if (name.size() > kSystemThreadNameBytes) {
        size_t cut = kSystemThreadNameBytes;
        // Never split a UTF-8 sequence: back up over continuation bytes.
        while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0u) == 0x80u) {
            --cut;
        }
        name.resize(cut);
    }
    pthread_setname_np(pthread_self(), name.c_str());
}

} // namespace qm
