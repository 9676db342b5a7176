#pragma once
// The main thread's timers (platform/timer.h) on Qt's event loop: one QTimer for each running timer.
// A handler that raises is logged and does not reach the event loop.

#include "platform/timer.h"

#include <map>

class QTimer;

namespace qm {

class TQtTimerBackend : public TTimerBackend {
public:
    TQtTimerBackend() = default;
    ~TQtTimerBackend() override;

    void Start(TTimer* aTimer, int32_t aInterval) override;
    void Stop(TTimer* aTimer) override;

private:
    std::map<TTimer*, QTimer*> fTimers;
};

// The backend the editor installs with its platform hooks.
TQtTimerBackend& QtTimerBackend();

} // namespace qm
