#pragma once
// One QApplication for a test program that drives widgets, on Qt's offscreen platform unless the caller
// chose another, with the test's thread as the main thread.

#include "rtl/threading.h"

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

} // namespace qm::testing
