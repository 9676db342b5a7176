#pragma once
// The garbage collector: takes over objects whose destruction takes long (a closed font's whole model, a
// big undo history) and frees them later on a thread of its own, so that the user interface does not
// freeze.
//
// A hand-over moves sole ownership: the caller first unhooks the object from everything other threads
// reach, and the object's destructor must be safe on another thread (it touches no thread-bound or
// unguarded shared state). Objects are freed in hand-over order, in batches, on the collector thread; on
// the caller's thread instead while collecting is switched off, once termination was requested, and once
// the process-wide collector is being freed. A destructor that raises is reported and the others are
// still freed.
//
// TGarbageCollector is the facade over the process-wide TGarbageCollectorInstance, created on first use;
// the module frees it at ieFinalize (priority 4).

#include "foundation/initializer.h"
#include "foundation/singleton.h"
#include "foundation/worker_thread.h"
#include "rtl/lists.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace qm {

// Sole ownership of one object of any class, with the deleter that frees it.
class TGarbageObject {
public:
    TGarbageObject() = default;
    TGarbageObject(std::nullptr_t) {}
    template <class T> TGarbageObject(std::unique_ptr<T> object) {
        if (object) {
            fObject = object.release();
            fDeleter = [](void* p) { delete static_cast<T*>(p); };
        }
    }
    TGarbageObject(TGarbageObject&& other) noexcept
        : fObject(std::exchange(other.fObject, nullptr)), fDeleter(std::exchange(other.fDeleter, nullptr)) {}
    TGarbageObject& operator=(TGarbageObject&& other) noexcept;
    TGarbageObject(const TGarbageObject&) = delete;
    TGarbageObject& operator=(const TGarbageObject&) = delete;
    // An object never freed explicitly is freed here; an exception of its destructor is reported.
    ~TGarbageObject() { FreeObjectSafely(); }

    explicit operator bool() const { return fObject != nullptr; }
    // Frees the object now, on the calling thread. An exception of the destructor goes to the error
    // reports (the run goes on); nothing for no object.
    void FreeObjectSafely() noexcept;

private:
    void* fObject = nullptr;
    void (*fDeleter)(void*) = nullptr;
};

using TGarbageObjectList = std::vector<TGarbageObject>;

class TGarbageCollectorInstance : public TThreadEx {
    QM_CLASS(TGarbageCollectorInstance, TThreadEx, .HasFixedLogTag = true, .FixedLogTag = 0)
public:
    // Runs at once.
    TGarbageCollectorInstance();
    // Drains the queue (Active false), terminates the thread and waits for it, then frees what is left.
    ~TGarbageCollectorInstance() override;

    void Collect(TGarbageObject aObject);
    // One hand-over for the whole list; the list is left empty.
    void CollectList(TGarbageObjectList& aList);
    template <class T> void CollectList(std::vector<std::unique_ptr<T>>& aList) {
        TGarbageObjectList objects = ToGarbage(aList);
        CollectList(objects);
    }
    template <class T> void CollectList(TObjectList<T>& aList) {
        TGarbageObjectList objects = ToGarbage(aList);
        CollectList(objects);
    }
    void LogResults();

    // True while objects wait or are being freed.
    bool IsBusy();
    bool Active() const { return fActive.load(); }
    // Switching off waits until the queue is drained (serving the main thread's queue meanwhile when
    // called on the main thread); from then on hand-overs are freed by their callers. On the collector
    // thread itself it only switches.
    void SetActive(bool aValue);

    uint32_t Total() const { return fTotal.load(); }
    int64_t Max() const { return fMax.load(); }

    template <class T> static TGarbageObjectList ToGarbage(std::vector<std::unique_ptr<T>>& aList) {
        TGarbageObjectList objects;
        objects.reserve(aList.size());
        for (auto& object : aList) {
            objects.emplace_back(std::move(object));
        }
        aList.clear();
        return objects;
    }
    template <class T> static TGarbageObjectList ToGarbage(TObjectList<T>& aList) {
        TGarbageObjectList objects;
        objects.reserve(static_cast<size_t>(aList.Count()));
        while (aList.Count() > 0) {
            objects.emplace_back(aList.ExtractItem(0));
        }
        return objects;
    }

protected:
    void Execute() override;

private:
    // Appends under the lock unless collecting is off or termination was asked; false then, and the
    // objects stay the caller's.
    bool TryEnqueue(TGarbageObjectList& aObjects);
    // Takes the queue out under the lock.
    TGarbageObjectList TakeQueue(TGarbageObjectList aSpare, bool aCountWorkLoad);

    std::atomic<uint32_t> fTotal{0};
    std::atomic<int64_t> fMax{0};
    TGarbageObjectList fGarbage;
    std::mutex fCriticalSection;
    std::unique_ptr<TEvent> fEventObject;
    std::atomic<bool> fActive{true};
    int32_t fWorkLoad = 0;
};

class TGarbageCollector;
using TGarbageCollectorSingleton = TSingleton<TGarbageCollectorInstance, TGarbageCollector>;

class TGarbageCollector : public TGarbageCollectorSingleton {
    QM_CLASS(TGarbageCollector, TGarbageCollectorSingleton)
public:
    static void Collect(TGarbageObject aObject);
    template <class T> static void Collect(std::unique_ptr<T> aObject) {
        Collect(TGarbageObject(std::move(aObject)));
    }
    static void CollectList(TGarbageObjectList& aList);
    template <class T> static void CollectList(std::vector<std::unique_ptr<T>>& aList) {
        TGarbageObjectList objects = TGarbageCollectorInstance::ToGarbage(aList);
        CollectList(objects);
    }
    template <class T> static void CollectList(TObjectList<T>& aList) {
        TGarbageObjectList objects = TGarbageCollectorInstance::ToGarbage(aList);
        CollectList(objects);
    }
    static void LogResults();
};

void SetGarbageCollectorActive(bool aValue);

// The module's start-up and shutdown work (priority 4): frees the collector at ieFinalize.
void GarbageCollectorUnitInitializer(TInitializerEvent aEvent);

} // namespace qm
