/*
 * Converts date-time values, days since 1899-12-30 held in a double, to and from calendar fields,
 * Unix seconds, local time and text. Shifts, differences and zone conversions go through whole
 * milliseconds on a continuous scale, because the double itself is not continuous before day 0.
 * The decoding functions and the formatter share one step that splits a value into fields.
 * Formatting decodes once and then walks the pattern, calling itself for specifiers that stand for
 * a pattern from the settings. Values that are not finite decode to all-zero fields, which the
 * formatter has to tolerate.
 */
#include "rtl/datetime.h"

#include "rtl/exceptions.h"
#include "rtl/number_format.h"

#include <cerrno>
#include <cmath>
#include <ctime>

namespace qm {

namespace {

constexpr int64_t kMillisecondsPerDay = 86400000;
// 25569 is the number of days from 1899-12-30 to 1970-01-01.
constexpr int64_t kUnixEpochMilliseconds = 25569 * kMillisecondsPerDay;

// Rounds towards minus infinity, where the built-in division rounds towards zero: -1 ms belongs to
// day -1, not to day 0. The remainder a caller computes from the result is therefore never
// negative for a positive divisor.
int64_t FloorDivide(int64_t a, int64_t b) {
    int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) {
        --q;
    }
    return q;
}

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's civil calendar algorithms).
int64_t DaysFromCivilDate(int64_t y, unsigned m, unsigned d) {
    // The year is counted from March, so that the leap day falls at its end and does not shift the
    // months; January and February belong to the year before.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // Adding -3 to the unsigned month wraps around to month - 3, so March is 0 and February 11.
    // 2000-03-01 has day of year 0 and era 5, which gives 5 * 146097 - 719468 = 11017.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

// The inverse of DaysFromCivilDate, for days before 1970 as well: 11017 becomes 730485, era 5 with
// day 0 in it, and so 2000-03-01.
void CivilDateFromDays(int64_t z, int64_t& y, unsigned& m, unsigned& d) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // The divisions take out the leap days before dividing by 365, so the last day of a leap year
    // does not spill into the next one; the result is 0 .. 399.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = static_cast<int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    // Back from the March-based year: January and February lie in the following calendar year.
    y += m <= 2;
}

// Milliseconds since 1899-12-30 00:00 on a continuous scale; the runtime's encoding of days before
// 1899-12-30 (integer part back, fraction forward) is undone here.
int64_t DateTimeToMilliseconds(TDateTime value) {
    // Has to come first: llround has no defined result for a NaN or an infinity. Such a value
    // counts as day 0 at midnight.
    if (!std::isfinite(value)) {
        return 0;
    }
    if (value < MinDateTime) {
        value = MinDateTime;
    } else if (value > MaxDateTime) {
        value = MaxDateTime;
    }
    if (value >= 0) {
        return std::llround(value * MSecsPerDay);
    }
    // For -1.25 the day is -1 and the time +0.25, hence -86400000 + 21600000 = -64800000, which is
    // 06:00 on 1899-12-29. Between -1 and 0 the day is 0, so -0.25 and 0.25 mean the same moment.
    const double day = std::trunc(value);
    return static_cast<int64_t>(day) * kMillisecondsPerDay + std::llround((day - value) * MSecsPerDay);
}

// The inverse of DateTimeToMilliseconds, held to the range from the start of the first valid day
// to the last millisecond of the last one.
TDateTime MillisecondsToDateTime(int64_t ms) {
    const int64_t minMs = static_cast<int64_t>(MinDateTime) * kMillisecondsPerDay;
    const int64_t maxMs = (static_cast<int64_t>(MaxDateTime) + 1) * kMillisecondsPerDay - 1;
    ms = ms < minMs ? minMs : (ms > maxMs ? maxMs : ms);
    // The floor keeps the time of day positive before day 0 too: -64800000 gives day -1 and 0.25,
    // put together as -1 - 0.25 = -1.25.
    const int64_t day = FloorDivide(ms, kMillisecondsPerDay);
    const double time = static_cast<double>(ms - day * kMillisecondsPerDay) / MSecsPerDay;
    return day >= 0 ? static_cast<double>(day) + time : static_cast<double>(day) - time;
}

// Adds without leaving int64 (the result is clamped to the date range afterwards anyway).
int64_t AddMillisecondsClamped(int64_t ms, int64_t count, int64_t unit) {
    const int64_t limit = 400000LL * 365 * kMillisecondsPerDay;
    // Dividing the limit by the unit tests the product without computing it, so count * unit
    // cannot overflow below. The unit must be positive.
    if (count > limit / unit) {
        return limit;
    }
    if (count < -limit / unit) {
        return -limit;
    }
    return ms + count * unit;
}

// Month and DayOfWeek stay 0 when the value was not finite; code that uses them as an index must
// test for that.
struct TDateTimeFields {
    uint16_t Year = 0, Month = 0, Day = 0, Hour = 0, Minute = 0, Second = 0, MSec = 0;
    int DayOfWeek = 0; // 1 = Sunday
};

TDateTimeFields DecodeDateTimeFields(TDateTime value) {
    TDateTimeFields f;
    if (!std::isfinite(value)) {
        return f;
    }
    // Rounding to milliseconds happens before day and time are split, so a value a hair before
    // midnight becomes 00:00 of the next day in both parts and never 24:00.
    const int64_t ms = DateTimeToMilliseconds(value);
    const int64_t day = FloorDivide(ms, kMillisecondsPerDay);
    int64_t rest = ms - day * kMillisecondsPerDay;
    int64_t y;
    unsigned m, d;
    // Moves the day count from 1899-12-30 to the 1970 base that the calendar function expects.
    CivilDateFromDays(day - 25569, y, m, d);
    f.Year = static_cast<uint16_t>(y);
    f.Month = static_cast<uint16_t>(m);
    f.Day = static_cast<uint16_t>(d);
    f.Hour = static_cast<uint16_t>(rest / 3600000);
    rest %= 3600000;
    f.Minute = static_cast<uint16_t>(rest / 60000);
    rest %= 60000;
    f.Second = static_cast<uint16_t>(rest / 1000);
    f.MSec = static_cast<uint16_t>(rest % 1000);
    // 1899-12-30 was a Saturday.
    f.DayOfWeek = static_cast<int>(((day % 7) + 7 + 6) % 7) + 1;
    return f;
}

// Expects a whole day and a time from 0 to below 1. Before day 0 the time is subtracted: -1 and
// 0.25 give -1.25.
TDateTime ComposeDateAndTime(TDateTime date, TDateTime time) {
    return date >= 0 ? date + time : date - time;
}

// minDigits is only a lower bound and nothing is cut off: 5 with 2 digits gives "05", 123 gives
// "123". The digits are produced from the last to the first and then copied in reverse; the do
// loop makes 0 yield one digit.
void AppendZeroPadded(std::u16string& out, unsigned value, int minDigits) {
    char16_t buf[12];
    int n = 0;
    do {
        buf[n++] = static_cast<char16_t>(u'0' + value % 10);
        value /= 10;
    } while (value != 0);
    for (int i = n; i < minDigits; ++i) {
        out += u'0';
    }
    while (n > 0) {
        out += buf[--n];
    }
}

char16_t AsciiLowerChar(char16_t c) {
    return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c;
}

// The word must be in lower case, as only the pattern is folded, and i must not exceed the
// pattern's size or the unsigned difference wraps.
bool PatternMatchesAt(std::u16string_view pattern, size_t i, std::u16string_view word) {
    if (pattern.size() - i < word.size()) {
        return false;
    }
    for (size_t k = 0; k < word.size(); ++k) {
        if (AsciiLowerChar(pattern[i + k]) != word[k]) {
            return false;
        }
    }
    return true;
}

// Length of an am/pm specifier at i, 0 when none starts there.
size_t AmPmSpecifierLength(std::u16string_view pattern, size_t i) {
    if (PatternMatchesAt(pattern, i, u"am/pm")) {
        return 5;
    }
    if (PatternMatchesAt(pattern, i, u"ampm")) {
        return 4;
    }
    if (PatternMatchesAt(pattern, i, u"a/p")) {
        return 3;
    }
    return 0;
}

// Looks through the rest of the pattern, passing over quoted text, so that an hour knows whether
// to count to 12: "h am/pm" does, "h 'am/pm'" does not.
bool AmPmSpecifierFollows(std::u16string_view pattern, size_t from) {
    char16_t quote = 0;
    for (size_t i = from; i < pattern.size(); ++i) {
        const char16_t c = pattern[i];
        if (quote != 0) {
            quote = c == quote ? 0 : quote;
        } else if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (AmPmSpecifierLength(pattern, i) != 0) {
            return true;
        }
    }
    return false;
}

// A letter in the case the pattern wrote its specifier.
char16_t InPatternCase(char16_t patternChar, char16_t lower) {
    return (patternChar >= u'A' && patternChar <= u'Z') ? static_cast<char16_t>(lower - 32) : lower;
}

// Appends the value as the pattern describes it. A run of one letter, in either case, is one
// specifier whose length selects the form; quoted text and unknown characters are copied.
void AppendFormattedDateTime(std::u16string& out, std::u16string_view pattern, const TDateTimeFields& f,
                             const TFormatSettings& s, int depth) {
    if (depth > 2) {
        return; // a settings pattern that names itself
    }
    bool afterHour = false;
    size_t i = 0;
    while (i < pattern.size()) {
        const char16_t c = pattern[i];
        const char16_t lc = AsciiLowerChar(c);
        if (c == u'"' || c == u'\'') {
            // An unclosed quote takes the rest of the pattern as text; i then passes the size and
            // the loop ends.
            size_t end = pattern.find(c, i + 1);
            if (end == std::u16string_view::npos) {
                end = pattern.size();
            }
            out.append(pattern.substr(i + 1, end - i - 1));
            i = end + 1;
            continue;
        }
        size_t count = 1;
        while (i + count < pattern.size() && AsciiLowerChar(pattern[i + count]) == lc) {
            ++count;
        }
        bool hourToken = false;
        switch (lc) {
        case u'y':
            if (count <= 2) {
                AppendZeroPadded(out, f.Year % 100u, 2);
            } else {
                AppendZeroPadded(out, f.Year, 4);
            }
            break;
        case u'm':
            // An "mm" after an hour means minutes: in "hh:mm dd/mm" the first is the minute and
            // the second, after the day, the month.
            if (afterHour && count <= 2) {
                AppendZeroPadded(out, f.Minute, static_cast<int>(count));
            } else if (count <= 2) {
                // One or two letters give the number, three the short name and four or more the
                // long name. Month 0, from a value that is not finite, prints no name.
                AppendZeroPadded(out, f.Month, static_cast<int>(count));
            } else if (f.Month >= 1 && f.Month <= 12) {
                out += count == 3 ? s.ShortMonthNames[f.Month - 1u] : s.LongMonthNames[f.Month - 1u];
            }
            break;
        case u'd':
            if (count <= 2) {
                AppendZeroPadded(out, f.Day, static_cast<int>(count));
            } else if (count <= 4) {
                if (f.DayOfWeek >= 1) {
                    out += count == 3 ? s.ShortDayNames[f.DayOfWeek - 1u] : s.LongDayNames[f.DayOfWeek - 1u];
                }
            } else {
                // Five letters stand for the short date pattern, six or more for the long one.
                AppendFormattedDateTime(out, count == 5 ? s.ShortDateFormat : s.LongDateFormat, f, s,
                                        depth + 1);
            }
            break;
        case u'h': {
            unsigned hour = f.Hour;
            // On the 12-hour clock 0 becomes 12, 12 stays and 13 becomes 1.
            if (AmPmSpecifierFollows(pattern, i + count)) {
                hour = hour % 12 == 0 ? 12 : hour % 12;
            }
            AppendZeroPadded(out, hour, count >= 2 ? 2 : 1);
            hourToken = true;
            break;
        }
        case u'n':
            AppendZeroPadded(out, f.Minute, count >= 2 ? 2 : 1);
            break;
        case u's':
            AppendZeroPadded(out, f.Second, count >= 2 ? 2 : 1);
            break;
        case u'z':
            // "z" prints 7 ms as "7", "zzz" as "007".
            AppendZeroPadded(out, f.MSec, count >= 3 ? 3 : 1);
            break;
        case u't':
            AppendFormattedDateTime(out, count == 1 ? s.ShortTimeFormat : s.LongTimeFormat, f, s, depth + 1);
            break;
        case u'c':
            AppendFormattedDateTime(out, s.ShortDateFormat, f, s, depth + 1);
            // The time is left out at exactly midnight, so a pure date prints without one.
            if (f.Hour != 0 || f.Minute != 0 || f.Second != 0 || f.MSec != 0) {
                out += u' ';
                AppendFormattedDateTime(out, s.LongTimeFormat, f, s, depth + 1);
            }
            break;
        case u'a':
            // Replaces the length of the run of letters by that of the whole specifier, so that
            // the step at the end of the loop passes over "/pm" as well. The three lengths 5, 4
            // and 3 tell the forms apart.
            count = AmPmSpecifierLength(pattern, i);
            if (count == 5) {
                // The half of "am/pm" that applies lends its case: for an afternoon "AM/PM" gives
                // "PM" and "am/pm" gives "pm".
                const size_t at = f.Hour < 12 ? i : i + 3;
                out += InPatternCase(pattern[at], f.Hour < 12 ? u'a' : u'p');
                out += InPatternCase(pattern[at + 1], u'm');
            } else if (count == 4) {
                out += f.Hour < 12 ? s.TimeAMString : s.TimePMString;
            } else if (count == 3) {
                out += f.Hour < 12 ? InPatternCase(pattern[i], u'a') : InPatternCase(pattern[i + 2], u'p');
            } else {
                out += c;
                // Only one letter is consumed, as a specifier may start at the next one: "aam/pm"
                // prints an "a" followed by am or pm.
                count = 1;
            }
            break;
        case u'/':
            out.append(count, s.DateSeparator);
            break;
        case u':':
            out.append(count, s.TimeSeparator);
            break;
        default:
            out.append(pattern.substr(i, count));
            i += count;
            continue; // literal text keeps "m" after "h" a minute
        }
        // Separators leave the flag alone, so that the "mm" in "hh:mm" still sees the hour before
        // it; other specifiers overwrite it.
        if (lc != u'/' && lc != u':') {
            afterHour = hourToken;
        }
        i += count;
    }
}

} // namespace

bool IsLeapYear(uint16_t year) {
    // 2024 and 2000 are leap years, 1900 is not.
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

uint16_t DaysInAMonth(uint16_t year, uint16_t month) {
    static constexpr uint16_t kDaysOfWeekAndMonths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // 0 for an impossible month also keeps the table index within bounds.
    if (month < 1 || month > 12) {
        return 0;
    }
    return month == 2 && IsLeapYear(year) ? 29 : kDaysOfWeekAndMonths[month - 1];
}

// On failure date keeps its old value. The result is a whole number of days: 1970-01-01 gives 0 +
// 25569.
bool TryEncodeDate(uint16_t year, uint16_t month, uint16_t day, TDateTime& date) {
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInAMonth(year, month)) {
        return false;
    }
    date = static_cast<double>(DaysFromCivilDate(year, month, day) + 25569);
    return true;
}

TDateTime EncodeDate(uint16_t year, uint16_t month, uint16_t day) {
    TDateTime date = 0;
    if (!TryEncodeDate(year, month, day, date)) {
        throw EConvertError(std::u16string(SDateEncodeError));
    }
    return date;
}

bool TryEncodeTime(uint16_t hour, uint16_t minute, uint16_t second, uint16_t msec, TDateTime& time) {
    // 24:00 and a leap second of 60 are refused, so the fraction stays below 1; 06:00 gives
    // 21600000 ms, a quarter of a day.
    if (hour >= 24 || minute >= 60 || second >= 60 || msec >= 1000) {
        return false;
    }
    time = (hour * 3600000.0 + minute * 60000.0 + second * 1000.0 + msec) / MSecsPerDay;
    return true;
}

TDateTime EncodeTime(uint16_t hour, uint16_t minute, uint16_t second, uint16_t msec) {
    TDateTime time = 0;
    if (!TryEncodeTime(hour, minute, second, msec, time)) {
        throw EConvertError(std::u16string(STimeEncodeError));
    }
    return time;
}

TDateTime EncodeDateTime(uint16_t year, uint16_t month, uint16_t day, uint16_t hour, uint16_t minute,
                         uint16_t second, uint16_t msec) {
    return ComposeDateAndTime(EncodeDate(year, month, day), EncodeTime(hour, minute, second, msec));
}

void DecodeDate(TDateTime value, uint16_t& year, uint16_t& month, uint16_t& day) {
    const TDateTimeFields f = DecodeDateTimeFields(value);
    year = f.Year;
    month = f.Month;
    day = f.Day;
}

void DecodeTime(TDateTime value, uint16_t& hour, uint16_t& minute, uint16_t& second, uint16_t& msec) {
    const TDateTimeFields f = DecodeDateTimeFields(value);
    hour = f.Hour;
    minute = f.Minute;
    second = f.Second;
    msec = f.MSec;
}

void DecodeDateTime(TDateTime value, uint16_t& year, uint16_t& month, uint16_t& day, uint16_t& hour,
                    uint16_t& minute, uint16_t& second, uint16_t& msec) {
    const TDateTimeFields f = DecodeDateTimeFields(value);
    year = f.Year;
    month = f.Month;
    day = f.Day;
    hour = f.Hour;
    minute = f.Minute;
    second = f.Second;
    msec = f.MSec;
}

int DayOfWeek(TDateTime value) {
    return DecodeDateTimeFields(value).DayOfWeek;
}

// Cutting towards zero finds the right day before day 0 as well: -1.25 gives -1. Unlike decoding,
// it does not round to milliseconds first.
TDateTime DateOf(TDateTime value) {
    return std::isfinite(value) ? std::trunc(value) : value;
}

TDateTime TimeOf(TDateTime value) {
    return std::isfinite(value) ? std::fabs(value - std::trunc(value)) : value;
}

TDateTime NowUTC() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return MillisecondsToDateTime(static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000 +
                                  kUnixEpochMilliseconds);
}

TDateTime Now() {
    return UniversalToLocal(NowUTC());
}

TDateTime Date() {
    return DateOf(Now());
}

// This and the other Inc functions add on the millisecond scale, where a negative count goes back
// and results outside the date range are clamped. Adding fractions to the double would fail before
// day 0: six hours after -1.25 is -1.5, not -1.
TDateTime IncMilliSecond(TDateTime value, int64_t count) {
    return MillisecondsToDateTime(AddMillisecondsClamped(DateTimeToMilliseconds(value), count, 1));
}

TDateTime IncSecond(TDateTime value, int64_t count) {
    return MillisecondsToDateTime(AddMillisecondsClamped(DateTimeToMilliseconds(value), count, 1000));
}

TDateTime IncMinute(TDateTime value, int64_t count) {
    return MillisecondsToDateTime(AddMillisecondsClamped(DateTimeToMilliseconds(value), count, 60000));
}

TDateTime IncHour(TDateTime value, int64_t count) {
    return MillisecondsToDateTime(AddMillisecondsClamped(DateTimeToMilliseconds(value), count, 3600000));
}

// A day is a fixed 24 hours here; no time zone or daylight saving is involved.
TDateTime IncDay(TDateTime value, int64_t count) {
    return MillisecondsToDateTime(
        AddMillisecondsClamped(DateTimeToMilliseconds(value), count, kMillisecondsPerDay));
}

// The order of the arguments does not matter; the distance is never negative.
int64_t MilliSecondsBetween(TDateTime a, TDateTime b) {
    const int64_t d = DateTimeToMilliseconds(a) - DateTimeToMilliseconds(b);
    return d < 0 ? -d : d;
}

int64_t SecondsBetween(TDateTime a, TDateTime b) {
    return MilliSecondsBetween(a, b) / 1000;
}

// Counts full spans of 24 hours, not changes of date: from 23:00 to 01:00 of the next day is 0.
int64_t DaysBetween(TDateTime a, TDateTime b) {
    return MilliSecondsBetween(a, b) / kMillisecondsPerDay;
}

int64_t DateTimeToUnix(TDateTime value, bool inputIsUTC) {
    if (!inputIsUTC) {
        value = LocalToUniversal(value);
    }
    // The floor matters before 1970: half a second before the epoch is -500 ms and gives -1, where
    // plain division would give 0.
    return FloorDivide(DateTimeToMilliseconds(value) - kUnixEpochMilliseconds, 1000);
}

TDateTime UnixToDateTime(int64_t seconds, bool returnUTC) {
    const TDateTime universal =
        MillisecondsToDateTime(AddMillisecondsClamped(kUnixEpochMilliseconds, seconds, 1000));
    return returnUTC ? universal : UniversalToLocal(universal);
}

TDateTime UniversalToLocal(TDateTime universal) {
    const int64_t ms = DateTimeToMilliseconds(universal);
    const time_t seconds = static_cast<time_t>(FloorDivide(ms - kUnixEpochMilliseconds, 1000));
    tzset(); // localtime_r need not notice a changed TZ by itself
    tm local{};
    if (localtime_r(&seconds, &local) == nullptr) {
        return universal;
    }
    // The offset in force at that very moment is added to the milliseconds, not to the rounded
    // seconds, so the fraction of a second survives.
    return MillisecondsToDateTime(ms + static_cast<int64_t>(local.tm_gmtoff) * 1000);
}

TDateTime LocalToUniversal(TDateTime local) {
    const TDateTimeFields f = DecodeDateTimeFields(local);
    tm fields{};
    fields.tm_year = f.Year - 1900;
    fields.tm_mon = f.Month - 1;
    fields.tm_mday = f.Day;
    fields.tm_hour = f.Hour;
    fields.tm_min = f.Minute;
    fields.tm_sec = f.Second;
    // Lets mktime decide from the zone's rules whether daylight saving applies on that date.
    fields.tm_isdst = -1;
    errno = 0;
    const time_t seconds = mktime(&fields);
    // -1 is also the valid result for one second before the epoch, so only errno, cleared above,
    // tells a failure apart; the value then comes back unchanged.
    if (seconds == static_cast<time_t>(-1) && errno != 0) {
        return local;
    }
    // The tm structure holds whole seconds only, so the milliseconds are added back here.
    return MillisecondsToDateTime(static_cast<int64_t>(seconds) * 1000 + f.MSec + kUnixEpochMilliseconds);
}

std::u16string FormatDateTime(std::u16string_view pattern, TDateTime value) {
    return FormatDateTime(pattern, value, UserFormatSettings());
}

std::u16string FormatDateTime(std::u16string_view pattern, TDateTime value, const TFormatSettings& settings) {
    std::u16string out;
    const TDateTimeFields f = DecodeDateTimeFields(value);
    // An empty pattern means "c": the short date, followed by the long time unless it is midnight.
    if (pattern.empty()) {
        AppendFormattedDateTime(out, u"c", f, settings, 0);
    } else {
        AppendFormattedDateTime(out, pattern, f, settings, 0);
    }
    return out;
}

} // namespace qm
