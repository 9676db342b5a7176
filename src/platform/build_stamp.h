#pragma once
// The stamp of this build (its time and the program's version numbers) and the clock that the program
// compares with it.
//
// The build time is written into a header at every build, so it is the time the program was last
// built, not the time its sources last changed. The clock is the system's unless a test installs
// another; error reports (their age rule) and lock files read the time through it.

#include "rtl/datetime.h"

#include <cstdint>
#include <functional>

namespace qm {

// Seconds since 1970-01-01 00:00 UTC at which this build was made.
int64_t BuildTimeUnixSeconds();

// The program's version numbers (what a version resource holds on other systems).
struct TBuildVersion {
    uint16_t Major = 0;
    uint16_t Minor = 0;
    uint16_t Release = 0;
    uint16_t Build = 0;
};
TBuildVersion BuildVersion();

// Answers the current time in UTC as a date-time value.
using TClockHook = std::function<TDateTime()>;

// Installs a clock (tests); an empty function restores the system clock. Safe from any thread.
void SetClockHook(TClockHook hook);
// The current time in UTC, from the installed clock.
TDateTime ClockNowUTC();
// The current local time (the clock's UTC time converted by the time zone rules of TZ).
TDateTime ClockNow();

} // namespace qm
