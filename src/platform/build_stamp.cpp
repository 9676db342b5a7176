#include "platform/build_stamp.h"

#include "qm_build_stamp.h"

#include <mutex>
#include <utility>

namespace qm {

namespace {

std::mutex& BsClockMutex() {
    static std::mutex mutex;
    return mutex;
}

TClockHook& BsClockHook() {
    static TClockHook hook;
    return hook;
}

} // namespace

int64_t BuildTimeUnixSeconds() {
    return QM_BUILD_TIME_UNIX;
}

TBuildVersion BuildVersion() {
    return TBuildVersion{QM_VERSION_MAJOR, QM_VERSION_MINOR, QM_VERSION_RELEASE, QM_VERSION_BUILD};
}

void SetClockHook(TClockHook hook) {
    const std::lock_guard<std::mutex> guard(BsClockMutex());
    BsClockHook() = std::move(hook);
}

TDateTime ClockNowUTC() {
    TClockHook hook;
    {
        const std::lock_guard<std::mutex> guard(BsClockMutex());
        hook = BsClockHook();
    }
    return hook ? hook() : NowUTC();
}

TDateTime ClockNow() {
    return UniversalToLocal(ClockNowUTC());
}

} // namespace qm
