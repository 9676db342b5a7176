#include "platform/system_awake.h"

#include <mutex>
#include <utility>

namespace qm {

namespace {

std::mutex& SystemAwakeLock() {
    static std::mutex lock;
    return lock;
}

TSystemAwakeHook& SystemAwakeHook() {
    static TSystemAwakeHook hook;
    return hook;
}

} // namespace

void SetSystemAwakeHook(TSystemAwakeHook aHook) {
    std::lock_guard<std::mutex> guard(SystemAwakeLock());
    SystemAwakeHook() = std::move(aHook);
}

void RequestSystemAwake(bool aAwake) {
    TSystemAwakeHook hook;
    {
        std::lock_guard<std::mutex> guard(SystemAwakeLock());
        hook = SystemAwakeHook();
    }
    if (hook) {
        hook(aAwake);
    }
}

} // namespace qm
