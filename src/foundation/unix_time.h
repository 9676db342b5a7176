#pragma once
// Conversions between Unix times (seconds since 1970-01-01 00:00 UTC) and date-time values.

#include "rtl/datetime.h"

#include <cstdint>

namespace qm {

// The Unix time as a local date-time value, by the time zone rules of TZ.
TDateTime UnixTimeToLocalDateTime(int64_t seconds);
// seconds / 86400 + 25569, no time zone conversion.
TDateTime UnixTimeToDateTime(int64_t seconds);
// (value - 25569) x 86400 rounded to the nearest integer, halves to even. Values outside the date range
// (0001-01-01 .. 9999-12-31) are clamped to it first; a value that is not a number raises EConvertError.
int64_t DateTimeToUnixTime(TDateTime value);

} // namespace qm
