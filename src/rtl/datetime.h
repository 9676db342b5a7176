#pragma once
// Dates and times in the runtime's manner: TDateTime is a double of days since 1899-12-30 00:00, the
// fraction the time of day. Before that day the integer part counts back and the fraction still runs
// forward (-1.25 is 1899-12-29 06:00), so arithmetic goes through milliseconds, never through the
// double directly.
//
// Local time follows the TZ environment variable through localtime_r and mktime.

#include <cstdint>
#include <string>
#include <string_view>

namespace qm {

struct TFormatSettings;

using TDateTime = double;

inline constexpr double HoursPerDay = 24;
inline constexpr double MinsPerDay = 24 * 60;
inline constexpr double SecsPerDay = 24 * 60 * 60;
inline constexpr double MSecsPerDay = 24 * 60 * 60 * 1000.0;
// TDateTime of 1970-01-01 00:00.
inline constexpr TDateTime UnixDateDelta = 25569;
// 0001-01-01 00:00 and 9999-12-31 23:59:59.999: values outside are clamped to these where converted.
inline constexpr TDateTime MinDateTime = -693593.0;
inline constexpr TDateTime MaxDateTime = 2958465.99999999;

inline constexpr std::u16string_view SDateEncodeError = u"Invalid argument to date encode";
inline constexpr std::u16string_view STimeEncodeError = u"Invalid argument to time encode";

bool IsLeapYear(uint16_t year);
uint16_t DaysInAMonth(uint16_t year, uint16_t month);

// Years 1 to 9999; raise EConvertError "Invalid argument to date encode" / "... time encode".
bool TryEncodeDate(uint16_t year, uint16_t month, uint16_t day, TDateTime& date);
TDateTime EncodeDate(uint16_t year, uint16_t month, uint16_t day);
bool TryEncodeTime(uint16_t hour, uint16_t minute, uint16_t second, uint16_t msec, TDateTime& time);
TDateTime EncodeTime(uint16_t hour, uint16_t minute, uint16_t second, uint16_t msec);
TDateTime EncodeDateTime(uint16_t year, uint16_t month, uint16_t day, uint16_t hour, uint16_t minute,
                         uint16_t second, uint16_t msec);
// The time is rounded to the millisecond first (23:59:59.9996 decodes as the next day). A value that is
// not finite decodes as year, month and day 0; others are clamped to MinDateTime .. MaxDateTime.
void DecodeDate(TDateTime value, uint16_t& year, uint16_t& month, uint16_t& day);
void DecodeTime(TDateTime value, uint16_t& hour, uint16_t& minute, uint16_t& second, uint16_t& msec);
void DecodeDateTime(TDateTime value, uint16_t& year, uint16_t& month, uint16_t& day, uint16_t& hour,
                    uint16_t& minute, uint16_t& second, uint16_t& msec);
// 1 = Sunday .. 7 = Saturday.
int DayOfWeek(TDateTime value);

// The day (integer part) and the time of day (the fraction, never negative).
TDateTime DateOf(TDateTime value);
TDateTime TimeOf(TDateTime value);

TDateTime Now();
TDateTime NowUTC();
TDateTime Date();

TDateTime IncMilliSecond(TDateTime value, int64_t count = 1);
TDateTime IncSecond(TDateTime value, int64_t count = 1);
TDateTime IncMinute(TDateTime value, int64_t count = 1);
TDateTime IncHour(TDateTime value, int64_t count = 1);
TDateTime IncDay(TDateTime value, int64_t count = 1);
// Whole units between two moments, never negative.
int64_t MilliSecondsBetween(TDateTime a, TDateTime b);
int64_t SecondsBetween(TDateTime a, TDateTime b);
int64_t DaysBetween(TDateTime a, TDateTime b);

// Seconds since 1970-01-01 00:00 UTC, rounded down; a local time is converted to UTC first.
int64_t DateTimeToUnix(TDateTime value, bool inputIsUTC = true);
TDateTime UnixToDateTime(int64_t seconds, bool returnUTC = true);
// Conversions between the local time of TZ and UTC; the milliseconds are kept.
TDateTime LocalToUniversal(TDateTime local);
TDateTime UniversalToLocal(TDateTime universal);

// Patterns: yyyy yy, m mm (month; minutes right after h or hh), mmm mmmm (month names), d dd, ddd dddd
// (day names), ddddd dddddd (short / long date format), h hh (12-hour when am/pm, a/p or ampm occurs),
// n nn, s ss, z zzz, t tt (short / long time format), c (short date and long time), am/pm a/p ampm,
// '/' and ':' as the settings' separators, 'text' and "text" literal. Letters are case-insensitive.
std::u16string FormatDateTime(std::u16string_view pattern, TDateTime value);
std::u16string FormatDateTime(std::u16string_view pattern, TDateTime value, const TFormatSettings& settings);

} // namespace qm
