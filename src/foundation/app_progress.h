#pragma once
// The one application-wide progress source that the task-bar button, the status area and the progress
// dialogs follow. Work reports in brackets: BeginProgress, any number of SetProgress and
// SetProgressState calls, EndProgress. Everything runs on the main thread; workers report through
// TMainThreadQueue::Synchronize.

#include "foundation/base_object.h"
#include "foundation/initializer.h"
#include "rtl/lists.h"

#include <cstdint>
#include <memory>
#include <string>

namespace qm {

enum class TApplicationProgressState : uint8_t { apsNormal, apsPause, apsError };

class TApplicationProgress;

// A view that follows the progress. Listeners are not owned: each registers for its whole lifetime and
// unregisters before it goes.
class IApplicationProcessListener {
public:
    virtual ~IApplicationProcessListener() = default;
    virtual void ProgressBegin(TApplicationProgress* sender) = 0;
    virtual void ProgressEnd(TApplicationProgress* sender) = 0;
    virtual void ProgressChanged(TApplicationProgress* sender, const std::u16string& aAction,
                                 int32_t aProgress) = 0;
    virtual void ProgressStateChanged(TApplicationProgress* sender, TApplicationProgressState aState) = 0;
};

using TApplicationProcessListeners = TList<IApplicationProcessListener*>;

class TApplicationProgress : public TObjectEx {
    QM_CLASS(TApplicationProgress, TObjectEx)
public:
    TApplicationProgress();
    ~TApplicationProgress() override;

    void AddListener(IApplicationProcessListener* aListener);
    void RemoveListener(IApplicationProcessListener* aListener);

    // Raises "Cannot nest Begin/EndProgress calls!" while a bracket is open.
    void BeginProgress();
    // Same action and percentage as stored: nothing happens, not even the checks.
    void SetProgress(const std::u16string& aAction, int32_t aProgress);
    // Keeps the last action text.
    void SetProgress(int32_t aProgress);
    // Tells the listeners; the state itself is not kept.
    void SetProgressState(TApplicationProgressState aState);
    void EndProgress();

    int32_t Progress() const { return fProgress; }
    bool InProgress() const { return fInProgress; }
    const std::u16string& LastAction() const { return fLastAction; }
    int32_t ListenerCount() const { return fListeners->Count(); }

private:
    void CheckMainThread() const;
    void CheckInProgress() const;
    // Calls every listener registered when the notification starts and still registered when its turn
    // comes, so that a listener may unregister itself or another one from inside a notification.
    template <class F> void NotifyListeners(F&& notify);

    std::unique_ptr<TApplicationProcessListeners> fListeners;
    int32_t fProgress = 0;
    bool fInProgress = false;
    std::u16string fLastAction;
};

// Static access to the one TApplicationProgress, which lives from the ieInitialize to the ieFinalize
// of ApplicationProgressUnitInitializer. Outside that time every operation raises.
class TApplicationProgressManager {
public:
    TApplicationProgressManager() = delete;

    static void AddListener(IApplicationProcessListener* aListener);
    static void RemoveListener(IApplicationProcessListener* aListener);
    static void BeginProgress();
    static void EndProgress();

    // The instance, for the views and dialogs that report or follow through it directly.
    static TApplicationProgress& ApplicationProgress();
    static bool HasApplicationProgress();
};

// Unit initialiser (priority 7): creates the instance at ieInitialize and frees it at ieFinalize.
void ApplicationProgressUnitInitializer(TInitializerEvent aEvent);

} // namespace qm
