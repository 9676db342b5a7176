#pragma once
// The thread manager and the mutex objects.
//
// The thread manager is the registry through which synchronisation objects and threads announce
// themselves; only its object numbering has an effect. TCustomMutex is a recursive mutex with a
// per-object hold count that checks its caller (a thread that does not own it cannot release it).
// TNamedMutex is a mutex that processes share by name, and tells whether this process created the
// name first.
//
// A named mutex lives in lock files of the runtime folder (shell/runtime_folder.h): the name file is
// held shared (flock LOCK_SH) by every process that has the mutex open, for the life of the object;
// the first creator is the one that got it exclusively before (the creators take turns through a guard
// file, so the step from exclusive to shared leaves no gap). Holds (Acquire) are an exclusive flock of
// a second file, taken on top of the in-process recursive mutex.

#include "foundation/base_object.h"
#include "foundation/initializer.h"
#include "foundation/singleton.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace qm {

QM_DECLARE_EXCEPTION(EThreadSynchronisationObjectException, Exception)
QM_DECLARE_EXCEPTION(EMutexException, Exception)
QM_DECLARE_EXCEPTION(ENamedMutexException, Exception)

class TThreadExManagerInstance : public TObjectEx {
    QM_CLASS(TThreadExManagerInstance, TObjectEx)
public:
    int32_t RegisterObject() { return ++fLastObjectId; }
    int32_t LastObjectId() const { return fLastObjectId.load(); }

private:
    std::atomic<int32_t> fLastObjectId{0};
};

class TThreadManager;
using TThreadManagerSingleton = TSingleton<TThreadExManagerInstance, TThreadManager>;

class TThreadManager : public TThreadManagerSingleton {
    QM_CLASS(TThreadManager, TThreadManagerSingleton)
public:
    // A new object number, 1 for the first call; from any thread.
    static int32_t RegisterObject(const TObjectEx* aObject, std::u16string_view aName);
    // Accepted and without effect.
    static void RegisterThread(std::u16string_view /*aName*/) {}
    static void SetWaitState(int32_t /*aObjectId*/, int32_t /*aState*/, const TObjectEx* /*aObject*/,
                             bool /*aActive*/, std::u16string_view /*aStateText*/, int32_t /*aRefCount*/) {}
};

// Registers with priority 1; the finalise event frees the singleton.
void ThreadManagerUnitInitializer(TInitializerEvent aEvent);

class TThreadSynchronisationObject : public TObjectEx {
    QM_CLASS(TThreadSynchronisationObject, TObjectEx,
             .Exception = &ExceptionClassOf<EThreadSynchronisationObjectException>)
public:
    explicit TThreadSynchronisationObject(std::u16string aDebugName);

    const std::u16string& DebugName() const { return fDebugName; }
    int32_t DebugId() const { return fDebugId; }

private:
    std::u16string fDebugName;
    int32_t fDebugId = 0;
};

// The operating-system side of a mutex: a recursive in-process lock that knows its owner thread and,
// for a named mutex, the lock file that holds it across processes.
class TMutexHandle;

class TCustomMutex : public TThreadSynchronisationObject {
    QM_CLASS(TCustomMutex, TThreadSynchronisationObject, .Exception = &ExceptionClassOf<EMutexException>)
public:
    // An unnamed mutex of this process.
    explicit TCustomMutex(std::u16string aDebugName);
    // Holds left are reported (a log entry) and given back.
    ~TCustomMutex() override;

    bool Acquired() const { return fLockCount.load() > 0; }
    bool TryAcquire();
    // Raises "Aquire: Failed to aquire mutex" when the wait fails.
    void Acquire();
    void Release();
    // Whether the calling thread already held the mutex; the count is unchanged.
    bool CallerAcquired();
    int32_t LockCount() const { return fLockCount.load(); }
    bool HasHandle() const { return fHandle != nullptr; }

protected:
    TCustomMutex(std::u16string aDebugName, std::unique_ptr<TMutexHandle> aHandle);
    void SetHandle(std::unique_ptr<TMutexHandle> aHandle);

private:
    std::atomic<int32_t> fLockCount{0};
    std::unique_ptr<TMutexHandle> fHandle;
};

class TNamedMutex : public TCustomMutex {
    QM_CLASS(TNamedMutex, TCustomMutex, .Exception = &ExceptionClassOf<ENamedMutexException>)
public:
    explicit TNamedMutex(const std::u16string& aName) : TNamedMutex(aName, aName) {}
    // Raises "Create: Failed to create mutex: %s" when the name exists and cannot be opened either.
    TNamedMutex(const std::u16string& aName, std::u16string aDebugName);

    bool FirstInstance() const { return fFirstInstance; }

private:
    bool fFirstInstance = true;
};

} // namespace qm
