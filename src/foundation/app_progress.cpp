/*
 * Broadcasts the progress of the task under way to registered listeners and creates and destroys
 * the single object that does so. A report passes the thread check, then the bracket check, then
 * updates the stored action and percentage, and only then goes out through NotifyListeners, so
 * listeners see the new values. The fields are plain members without a lock, which is why each
 * operation here that changes them or the listener list checks for the main thread first. The
 * static manager forwards to the instance held in an atomic pointer, which the unit initialiser
 * fills and empties.
 */
#include "foundation/app_progress.h"

#include "rtl/threading.h"

#include <atomic>
#include <vector>

namespace qm {

namespace {

// The instance of the unit initialiser; atomic because a worker may ask for it while the main thread
// creates or frees it.
std::atomic<TApplicationProgress*> gAppProgressInstance{nullptr};

} // namespace

TApplicationProgress::TApplicationProgress() : fListeners(std::make_unique<TApplicationProcessListeners>()) {}

// The list holds plain pointers that it does not own, so every listener has to be removed while
// this object still exists; one that stayed registered would later try to unregister from freed
// memory.
TApplicationProgress::~TApplicationProgress() {
    CheckCondition(fListeners->Count() == 0,
                   u"Not all application progress listeners have unregistered themselves!");
}

void TApplicationProgress::CheckMainThread() const {
    if (!TMainThreadQueue::IsMainThread()) {
        RaiseError(u"ApplicationProgress not updated from main thread context! Make sure you synchronize!!");
    }
}

// Guards the calls that make sense only inside a bracket. BeginProgress does not use it, since it
// needs the opposite condition.
void TApplicationProgress::CheckInProgress() const {
    if (!fInProgress) {
        RaiseError(u"Not in Begin/EndProgress!");
    }
}

// Walks a copy of the list, because a callback that adds or removes listeners would otherwise
// change the vector being iterated. The Contains test then drops those removed since the copy was
// made: with A, B and C registered, if A removes B during its own call, B is skipped and C is
// still called. A listener added by a callback is not in the copy and first hears the next
// notification.
template <class F> void TApplicationProgress::NotifyListeners(F&& notify) {
    const std::vector<IApplicationProcessListener*> listeners = fListeners->Vector();
    for (IApplicationProcessListener* listener : listeners) {
        if (fListeners->Contains(listener)) {
            notify(listener);
        }
    }
}

void TApplicationProgress::AddListener(IApplicationProcessListener* aListener) {
    CheckMainThread();
    fListeners->Add(aListener);
}

void TApplicationProgress::RemoveListener(IApplicationProcessListener* aListener) {
    CheckMainThread();
    fListeners->Remove(aListener);
}

void TApplicationProgress::BeginProgress() {
    // The thread is checked before anything is touched: a worker must not write the fields that the
    // main thread reads.
    CheckMainThread();
    // Clearing the stored pair keeps the last bracket from silencing the new one: if that one
    // ended on "Save" at 100, a first report of "Save" at 100 would otherwise count as unchanged.
    // An empty action at 0 equals the cleared state, so as a first report it notifies nobody.
    fProgress = 0;
    fLastAction.clear();
    if (fInProgress) {
        RaiseError(u"Cannot nest Begin/EndProgress calls!");
    }
    // Set before the listeners are told, so that one of them may already call SetProgress or
    // SetProgressState from ProgressBegin without failing the bracket check.
    fInProgress = true;
    NotifyListeners([this](IApplicationProcessListener* listener) { listener->ProgressBegin(this); });
}

void TApplicationProgress::SetProgress(const std::u16string& aAction, int32_t aProgress) {
    CheckMainThread();
    // Stops repeated reports from a tight loop before they reach the listeners. An unchanged pair
    // returns ahead of the bracket check, so it does not raise outside a bracket; the thread check
    // has already run.
    if (aAction == fLastAction && aProgress == fProgress) {
        return;
    }
    CheckInProgress();
    fLastAction = aAction;
    fProgress = aProgress;
    // The members are read at each call, not captured by value. If a listener reports new progress
    // from inside its callback, the listeners still waiting in this round receive the newer action
    // and percentage.
    NotifyListeners([this](IApplicationProcessListener* listener) {
        listener->ProgressChanged(this, fLastAction, fProgress);
    });
}

void TApplicationProgress::SetProgress(int32_t aProgress) {
    CheckMainThread();
    // Passes a copy, so that the other overload does not get a reference to the very member it
    // compares and assigns. After "Saving" at 10, a call with 20 notifies the listeners with
    // "Saving" and 20.
    SetProgress(std::u16string(fLastAction), aProgress);
}

void TApplicationProgress::SetProgressState(TApplicationProgressState aState) {
    CheckMainThread();
    CheckInProgress();
    // Nothing is stored or compared, so setting the same state twice notifies twice, and a
    // listener added later does not learn the current state.
    NotifyListeners([this, aState](IApplicationProcessListener* listener) {
        listener->ProgressStateChanged(this, aState);
    });
}

void TApplicationProgress::EndProgress() {
    CheckMainThread();
    CheckInProgress();
    // The bracket is still open while ProgressEnd goes out: InProgress returns true there, and a
    // listener that calls BeginProgress from this callback raises the nesting error. A new bracket
    // can start once this method has returned.
    NotifyListeners([this](IApplicationProcessListener* listener) { listener->ProgressEnd(this); });
    fInProgress = false;
}

TApplicationProgress& TApplicationProgressManager::ApplicationProgress() {
    // Loaded once into a local so that the test and the returned reference use the same value; a
    // second load could see null if the instance is freed in between. The reference does not keep
    // the instance alive, so it must not be used after ieFinalize.
    TApplicationProgress* instance = gAppProgressInstance.load();
    if (instance == nullptr) {
        throw Exception(u"TApplicationProgressManager: the application progress does not exist outside the "
                        u"application's run");
    }
    return *instance;
}

// Lets code that may run before ieInitialize or after ieFinalize ask first instead of catching the
// exception of ApplicationProgress.
bool TApplicationProgressManager::HasApplicationProgress() {
    return gAppProgressInstance.load() != nullptr;
}

void TApplicationProgressManager::AddListener(IApplicationProcessListener* aListener) {
    ApplicationProgress().AddListener(aListener);
}

void TApplicationProgressManager::RemoveListener(IApplicationProcessListener* aListener) {
    ApplicationProgress().RemoveListener(aListener);
}

void TApplicationProgressManager::BeginProgress() {
    ApplicationProgress().BeginProgress();
}

void TApplicationProgressManager::EndProgress() {
    ApplicationProgress().EndProgress();
}

void ApplicationProgressUnitInitializer(TInitializerEvent aEvent) {
    switch (aEvent) {
    case TInitializerEvent::ieRegister:
        TUnitInitializer::Register(&ApplicationProgressUnitInitializer, 7);
        break;
    case TInitializerEvent::ieInitialize:
        // A repeated ieInitialize keeps the existing instance and with it the registered
        // listeners.
        if (gAppProgressInstance.load() == nullptr) {
            gAppProgressInstance.store(new TApplicationProgress());
        }
        break;
    case TInitializerEvent::ieFinalize:
        // The pointer is emptied before the destructor runs, so from then on
        // HasApplicationProgress returns false and the manager's calls raise instead of reaching a
        // half-destroyed object. Without an instance this deletes null, which does nothing.
        delete gAppProgressInstance.exchange(nullptr);
        break;
    }
}

} // namespace qm
