#include "foundation/unix_time.h"

#include "rtl/exceptions.h"

#include <algorithm>
#include <cfenv>
#include <cmath>

namespace qm {

TDateTime UnixTimeToLocalDateTime(int64_t seconds) {
    return UnixToDateTime(seconds, false);
}

TDateTime UnixTimeToDateTime(int64_t seconds) {
    return static_cast<double>(seconds) / SecsPerDay + UnixDateDelta;
}

int64_t DateTimeToUnixTime(TDateTime value) {
    if (std::isnan(value)) {
        throw EConvertError(u"Invalid date-time value");
    }
    value = std::clamp(value, MinDateTime, MaxDateTime);
    // nearbyint rounds by the current mode, which is to nearest with ties to even unless changed.
    const int oldMode = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const double seconds = std::nearbyint((value - UnixDateDelta) * SecsPerDay);
    std::fesetround(oldMode);
    return static_cast<int64_t>(seconds);
}

} // namespace qm
