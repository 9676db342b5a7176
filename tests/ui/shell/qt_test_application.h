#pragma once
// One QApplication for a test program that drives widgets, on Qt's offscreen platform unless the caller
// chose another, with the test's thread as the main thread.

#include "rtl/threading.h"

#include <QtCore/QAbstractEventDispatcher>
#include <QtCore/QEventLoop>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>

#include <cstdlib>

namespace qm::testing {

inline QApplication& TestApplication() {
    static QApplication* application = [] {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
        if (!TMainThreadQueue::HasMainThread()) {
            TMainThreadQueue::InitMainThread();
        }
        static int argc = 1;
        static char name[] = "quillmoor-test";
        static char* argv[] = {name, nullptr};
        return new QApplication(argc, argv);
    }();
    return *application;
}

// Handles what is pending, then lets the event loop reach the point where it would wait (what the windows
// do at idle runs there), then handles what that idle work posted. Never waits longer than a second.
inline void ProcessEventsUntilIdle() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
    }
    QEventLoop loop;
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, &loop,
                     &QEventLoop::quit);
    QTimer::singleShot(1000, &loop, &QEventLoop::quit);
    loop.exec();
    QCoreApplication::processEvents();
}

} // namespace qm::testing
