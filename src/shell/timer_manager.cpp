#include "shell/timer_manager.h"

#include "foundation/exception_handler.h"
#include "rtl/format.h"
#include "rtl/strings.h"
#include "rtl/threading.h"

#include <algorithm>
#include <chrono>
#include <shared_mutex>
#include <typeinfo>

namespace qm {

namespace {

int64_t TimerClockNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

int64_t TimerTickCountMs() {
    return TimerClockNs() / 1000000;
}

// The manager of the process, and the lock that keeps it alive while a timer talks to it.
std::shared_mutex& TimerManagerLock() {
    static std::shared_mutex lock;
    return lock;
}
std::unique_ptr<TTimerManagerInstance>& ProcessTimerManager() {
    static std::unique_ptr<TTimerManagerInstance> instance;
    return instance;
}

std::u16string TimerExceptionClassName(const std::exception& e) {
    if (const auto* own = dynamic_cast<const Exception*>(&e)) {
        return Utf8ToUtf16(own->ClassName());
    }
    return Utf8ToUtf16(typeid(e).name());
}

} // namespace

// --- TThreadedTimer ---------------------------------------------------------------------------------

TThreadedTimer::~TThreadedTimer() {
    fEnabled = false;
    TTimerManager::RemoveTimer(this);
}

void TThreadedTimer::SetEnabled(bool aValue) {
    if (fEnabled.exchange(aValue) != aValue) {
        UpdateTimer();
    }
}

void TThreadedTimer::SetInterval(int32_t aValue) {
    if (fInterval.exchange(aValue) != aValue) {
        UpdateTimer();
    }
}

void TThreadedTimer::SetOnTimer(TTimerEvent aHandler) {
    {
        std::lock_guard<std::mutex> guard(fHandlerLock);
        fOnTimer = std::move(aHandler);
    }
    UpdateTimer();
}

void TThreadedTimer::SetOnSynchronizeTimer(TSynchronizeProc aProc) {
    {
        std::lock_guard<std::mutex> guard(fHandlerLock);
        fOnSynchronizeTimer = std::move(aProc);
    }
    UpdateTimer();
}

void TThreadedTimer::GetHandlers(TSynchronizeProc& aProc, TTimerEvent& aHandler) {
    std::lock_guard<std::mutex> guard(fHandlerLock);
    aProc = fOnSynchronizeTimer;
    aHandler = fOnTimer;
}

void TThreadedTimer::Reset() {
    fStartNs = TimerClockNs();
}

bool TThreadedTimer::CheckDue() {
    if ((TimerClockNs() - fStartNs.load()) / 1000000 <= fInterval.load()) {
        return false;
    }
    Reset();
    return true;
}

void TThreadedTimer::UpdateTimer() {
    if (fEnabled.load()) {
        TTimerManager::AddTimer(this);
    } else {
        TTimerManager::RemoveTimer(this);
    }
}

// --- TTimerManagerInstance --------------------------------------------------------------------------

TTimerManagerInstance::TTimerManagerInstance() : TThreadEx(u"TTimerManagerInstance", false, false) {
    fWaitSignal = CreateNamedEvent(*this, u"fWaitSignal");
}

TTimerManagerInstance::~TTimerManagerInstance() {
    Terminate();
    WaitFor();
}

void TTimerManagerInstance::DoTerminateRequest() {
    if (fWaitSignal) {
        fWaitSignal->SetEvent();
    }
}

void TTimerManagerInstance::StartTimer(TThreadedTimer* aTimer) {
    aTimer->Reset();
    std::lock_guard<std::mutex> guard(fLock);
    if (std::find(fTimers.begin(), fTimers.end(), aTimer) == fTimers.end()) {
        fTimers.push_back(aTimer);
    }
}

void TTimerManagerInstance::StopTimer(TThreadedTimer* aTimer) {
    std::unique_lock<std::mutex> lock(fLock);
    const auto found = std::find(fTimers.begin(), fTimers.end(), aTimer);
    if (found != fTimers.end()) {
        fTimers.erase(found);
    }
    const uint32_t me = GetCurrentThreadId();
    while (fFiring == aTimer && me != ThreadId() && me != fFiringThreadId.load()) {
        if (TMainThreadQueue::IsMainThread()) {
            // The firing may itself wait for the main thread (another timer's procedure queued there).
            lock.unlock();
            TMainThreadQueue::CheckSynchronize(0);
            lock.lock();
            fFired.wait_for(lock, std::chrono::milliseconds(5));
        } else {
            fFired.wait(lock);
        }
    }
}

bool TTimerManagerInstance::Contains(TThreadedTimer* aTimer) {
    std::lock_guard<std::mutex> guard(fLock);
    return std::find(fTimers.begin(), fTimers.end(), aTimer) != fTimers.end();
}

void TTimerManagerInstance::Execute() {
    SetCurrentThreadName(u"TTimerManagerInstance");
    while (!CheckTerminated()) {
        fWaitSignal->WaitFor(50);
        if (CheckTerminated()) {
            break;
        }
        CheckTimers();
    }
}

void TTimerManagerInstance::CheckTimers() {
    std::vector<TThreadedTimer*> due;
    {
        std::lock_guard<std::mutex> guard(fLock);
        for (size_t i = fTimers.size(); i-- > 0;) {
            if (fTimers[i]->CheckDue()) {
                due.push_back(fTimers[i]);
            }
        }
    }
    for (TThreadedTimer* timer : due) {
        {
            std::lock_guard<std::mutex> guard(fLock);
            // Stopped (or destroyed) since it was found due.
            if (std::find(fTimers.begin(), fTimers.end(), timer) == fTimers.end()) {
                continue;
            }
            fFiring = timer;
            fFiringThreadId = ThreadId();
        }
        try {
            FireTimer(timer);
        } catch (const std::exception& e) {
            std::lock_guard<std::mutex> guard(fLock);
            const auto found = std::find(fTimers.begin(), fTimers.end(), timer);
            if (found != fTimers.end()) {
                fTimers.erase(found);
            }
            LogError(u"TTimerManagerInstance.fTimers[vI].CheckTimer raised exception: " +
                     Utf8ToUtf16(e.what()));
            TExceptionHandler::StoreException(
                u"TTimerManagerInstance.fTimers[vI].CheckTimer raised exception.");
        }
        std::lock_guard<std::mutex> guard(fLock);
        fFiring = nullptr;
        fFiringThreadId = 0;
        fFired.notify_all();
    }
}

void TTimerManagerInstance::FireTimer(TThreadedTimer* aTimer) {
    TThreadedTimer::TSynchronizeProc proc;
    TThreadedTimer::TTimerEvent handler;
    aTimer->GetHandlers(proc, handler);
    if (proc) {
        Synchronize([this, &proc] {
            fFiringThreadId = GetCurrentThreadId();
            struct TBack {
                TTimerManagerInstance* self;
                ~TBack() { self->fFiringThreadId = self->ThreadId(); }
            } back{this};
            proc();
        });
    }
    if (handler) {
        try {
            handler(aTimer);
        } catch (const std::exception& e) {
            TExceptionHandler::StoreInfo(
                Format(u"TSubThread.Execute Exception %d", {TimerTickCountMs()}),
                Format(u"%s: %s", {TimerExceptionClassName(e), Utf8ToUtf16(e.what())}));
            TExceptionHandler::StoreException(TimerExceptionClassName(e) + u": " + Utf8ToUtf16(e.what()));
        }
    }
}

// --- TTimerManager ----------------------------------------------------------------------------------

void TTimerManager::AddTimer(TThreadedTimer* aTimer) {
    std::shared_lock<std::shared_mutex> guard(TimerManagerLock());
    if (ProcessTimerManager()) {
        ProcessTimerManager()->StartTimer(aTimer);
    }
}

void TTimerManager::RemoveTimer(TThreadedTimer* aTimer) {
    std::shared_lock<std::shared_mutex> guard(TimerManagerLock());
    if (ProcessTimerManager()) {
        ProcessTimerManager()->StopTimer(aTimer);
    }
}

bool TTimerManager::Running() {
    std::shared_lock<std::shared_mutex> guard(TimerManagerLock());
    return ProcessTimerManager() != nullptr;
}

void TTimerManager::Start() {
    auto instance = TThreadEx::Create<TTimerManagerInstance>();
    std::unique_lock<std::shared_mutex> guard(TimerManagerLock());
    if (!ProcessTimerManager()) {
        ProcessTimerManager() = std::move(instance);
    }
}

void TTimerManager::Stop() {
    {
        // The thread ends first, while timers being destroyed meanwhile still wait for their firing.
        std::shared_lock<std::shared_mutex> guard(TimerManagerLock());
        if (ProcessTimerManager()) {
            ProcessTimerManager()->Terminate();
        }
    }
    std::unique_ptr<TTimerManagerInstance> instance;
    {
        std::unique_lock<std::shared_mutex> guard(TimerManagerLock());
        instance = std::move(ProcessTimerManager());
    }
    instance.reset();
}

void TimerManagerUnitInitializer(TInitializerEvent aEvent) {
    switch (aEvent) {
    case TInitializerEvent::ieRegister:
        TUnitInitializer::Register(&TimerManagerUnitInitializer, 6);
        break;
    case TInitializerEvent::ieInitialize:
        TTimerManager::Start();
        break;
    case TInitializerEvent::ieFinalize:
        TTimerManager::Stop();
        break;
    }
}

} // namespace qm
