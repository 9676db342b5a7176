/*
 * Drives the core's timers with QTimers, kept in a map by timer address. Start creates or restarts
 * an entry, a timeout calls the timer's Fire, and Stop removes the entry.
 */
#include "ui/shell/qt_timer_backend.h"

#include <QtCore/QTimer>

#include <cstdio>
#include <exception>

namespace qm {

TQtTimerBackend::~TQtTimerBackend() {
    for (auto& [timer, qtimer] : fTimers) {
        delete qtimer;
    }
}

void TQtTimerBackend::Start(TTimer* aTimer, int32_t aInterval) {
    QTimer*& qtimer = fTimers[aTimer];
    if (qtimer == nullptr) {
        qtimer = new QTimer;
        // The handler holds the bare pointer, so a TTimer must be stopped before it is destroyed.
        QObject::connect(qtimer, &QTimer::timeout, [aTimer] {
            try {
                aTimer->Fire();
            } catch (const std::exception& e) {
                std::fprintf(stderr, "timer: %s\n", e.what());
            } catch (...) {
                std::fprintf(stderr, "timer: unknown exception\n");
            }
        });
    }
    // Starting a running QTimer restarts it with the new interval; the connection is made only
    // once.
    qtimer->start(aInterval);
}

void TQtTimerBackend::Stop(TTimer* aTimer) {
    auto found = fTimers.find(aTimer);
    if (found != fTimers.end()) {
        // Stopping from the timer's own handler: the QTimer goes once the event loop is back.
        found->second->stop();
        found->second->deleteLater();
        fTimers.erase(found);
    }
}

TQtTimerBackend& QtTimerBackend() {
    static TQtTimerBackend backend;
    return backend;
}

} // namespace qm
