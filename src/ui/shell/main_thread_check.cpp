/*
 * Throws when called off the main thread; until a main thread is set, calls from every thread
 * pass.
 */
#include "ui/shell/main_thread_check.h"

#include "rtl/exceptions.h"
#include "rtl/threading.h"

namespace qm {

void AssertMainThread() {
    if (TMainThreadQueue::HasMainThread() && !TMainThreadQueue::IsMainThread()) {
        throw EInvalidOperation(u"Control used from a thread other than the main thread");
    }
}

} // namespace qm
