#pragma once
// TSingleton<T, TFacade>: the base of the process-wide services that exist once, are created on first
// use from any thread and are destroyed exactly once.
//
// A service is published as a facade class derived from its instantiation; the facade is the second
// template argument, so that misuse is reported through the facade's own RaiseError (its exception
// class). The base's template argument list has a comma, so name it with an alias first:
//
//     class TPerformanceManager;
//     using TPerformanceManagerSingleton = TSingleton<TPerformanceManagerInstance, TPerformanceManager>;
//     class TPerformanceManager : public TPerformanceManagerSingleton {
//         QM_CLASS(TPerformanceManager, TPerformanceManagerSingleton)
//         ...
//
// The module end (at process exit) frees an instance that FreeInstance did not, and never throws; the
// class-level data itself outlives it, so later calls are refused as after FreeInstance.

#include "foundation/base_object.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <mutex>

namespace qm {

enum class TSingletonState : uint8_t { ssNone, ssCreating, ssCreated, ssFreeing, ssFreed };

template <class T, class TFacade> class TSingleton : public TObjectEx {
    QM_CLASS(TSingleton, TObjectEx)
public:
    // The instance, created on first use by the calling thread.
    static T& Instance();
    // Destroys the instance; once only ("This singleton has already been freed!" the second time).
    static void FreeInstance();
    static TSingletonState State() { return Data().State.load(); }
    // Whether the instance exists now (never creates it).
    static bool HasInstance() { return Data().Instance.load() != nullptr; }

private:
    static void CheckNotGone(TSingletonState state);

    struct TSingletonData {
        // Creation and destruction; recursive, so that a constructor asking for its own instance is
        // detected ("It's me again") instead of deadlocking.
        std::recursive_mutex Lock;
        std::atomic<TSingletonState> State{TSingletonState::ssNone};
        std::atomic<T*> Instance{nullptr};
        std::atomic<bool> CanFree{true};
    };

    // The module end: frees what FreeInstance did not, at process exit, without throwing.
    struct TSingletonModuleEnd {
        TSingletonData* Data;
        ~TSingletonModuleEnd() {
            if (!Data->CanFree.exchange(false)) {
                return;
            }
            std::lock_guard<std::recursive_mutex> guard(Data->Lock);
            if (Data->Instance.load() == nullptr) {
                return;
            }
            Data->State.store(TSingletonState::ssFreeing);
            T* instance = Data->Instance.exchange(nullptr);
            try {
                delete instance;
            } catch (...) {
                std::fputs("TSingleton: the destructor of a singleton raised at process end\n", stderr);
            }
            Data->State.store(TSingletonState::ssFreed);
        }
    };

    static TSingletonData* CreateData() {
        auto* data = new TSingletonData();
        static TSingletonModuleEnd moduleEnd{data};
        return data;
    }

    // Never destroyed: a call during or after the module end (from another service's destructor) finds
    // the state ssFreed and is refused, instead of touching a destroyed object.
    static TSingletonData& Data() {
        static TSingletonData* const data = CreateData();
        return *data;
    }
};

template <class T, class TFacade> void TSingleton<T, TFacade>::CheckNotGone(TSingletonState state) {
    if (state == TSingletonState::ssFreeing) {
        TFacade::StaticClass().RaiseError(u"It is not wise to talk to me while I'm moving out of here!");
    }
    if (state == TSingletonState::ssFreed) {
        TFacade::StaticClass().RaiseError(u"You are too late, as I'm already gone...");
    }
}

template <class T, class TFacade> T& TSingleton<T, TFacade>::Instance() {
    TSingletonData& data = Data();
    CheckNotGone(data.State.load());
    if (T* existing = data.Instance.load(std::memory_order_acquire)) {
        return *existing;
    }
    std::lock_guard<std::recursive_mutex> guard(data.Lock);
    // Again under the lock: a FreeInstance that ran meanwhile must not be followed by a new instance.
    CheckNotGone(data.State.load());
    T* instance = data.Instance.load();
    if (instance == nullptr) {
        if (data.State.load() == TSingletonState::ssCreating) {
            TFacade::StaticClass().RaiseError(u"It's me again, so big problem here...");
        }
        data.State.store(TSingletonState::ssCreating);
        // A constructor that raises leaves ssCreating: the service stays refused from then on.
        instance = new T();
        data.Instance.store(instance, std::memory_order_release);
        data.State.store(TSingletonState::ssCreated);
    }
    return *instance;
}

template <class T, class TFacade> void TSingleton<T, TFacade>::FreeInstance() {
    TSingletonData& data = Data();
    if (!data.CanFree.exchange(false)) {
        throw Exception(u"This singleton has already been freed!");
    }
    std::lock_guard<std::recursive_mutex> guard(data.Lock);
    if (data.State.load() == TSingletonState::ssFreed) {
        return;
    }
    if (data.Instance.load() == nullptr) {
        return;
    }
    data.State.store(TSingletonState::ssFreeing);
    // Unpublished before it is destroyed, so that no caller is handed an object being destroyed.
    T* instance = data.Instance.exchange(nullptr);
    try {
        delete instance;
    } catch (...) {
        data.State.store(TSingletonState::ssFreed);
        throw;
    }
    data.State.store(TSingletonState::ssFreed);
}

} // namespace qm
