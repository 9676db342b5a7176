/*
 * Checks dates and times held as one floating-point number, whole days from 1899-12-30 with the
 * time of day as the fraction: encoding, decoding, arithmetic, Unix time, time zones and
 * formatting. Results are mostly compared as decoded fields, because sums of fractions are not
 * exact while fields are whole milliseconds. One test takes its expected calendar from Python
 * instead of from written values. Checks that depend on the local zone first set TZ for the
 * process and put it back when the test ends.
 */
#include "rtl/datetime.h"
#include "rtl/exceptions.h"
#include "rtl/number_format.h"
#include "rtl/strings.h"

#include "support/python_oracle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <random>
#include <sstream>
#include <unistd.h>

using namespace qm;

namespace QM_UNITY_ID {
namespace {

std::string Utf8Of(const std::u16string& s) {
    return Utf16ToUtf8(s);
}

struct TDateTimeFields {
    uint16_t y, mo, d, h, mi, s, ms;
    bool operator==(const TDateTimeFields&) const = default;
};

TDateTimeFields FieldsOf(TDateTime t) {
    TDateTimeFields f{};
    DecodeDateTime(t, f.y, f.mo, f.d, f.h, f.mi, f.s, f.ms);
    return f;
}

// Lets the test library print the fields when a comparison fails. It has to be in the namespace of
// the struct to be found.
std::ostream& operator<<(std::ostream& os, const TDateTimeFields& f) {
    return os << f.y << "-" << f.mo << "-" << f.d << " " << f.h << ":" << f.mi << ":" << f.s << "." << f.ms;
}

// Sets TZ for one test and restores the previous value.
class TScopedTimeZone {
public:
    // The old value is copied before setenv, which may invalidate the pointer from getenv. The C
    // library takes over the new zone with tzset. All of this affects the whole process, so no
    // other thread may use the environment or local time meanwhile.
    explicit TScopedTimeZone(const char* tz) {
        const char* old = std::getenv("TZ");
        fHadOld = old != nullptr;
        if (fHadOld) {
            fOld = old;
        }
        setenv("TZ", tz, 1);
        tzset();
    }
    ~TScopedTimeZone() {
        if (fHadOld) {
            setenv("TZ", fOld.c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }

private:
    // Tells a TZ that was not set from one set to an empty text, so that the destructor removes
    // the first and restores the second.
    bool fHadOld = false;
    std::string fOld;
};

} // namespace

TEST(DateTime, EncodeKnownDays) {
    EXPECT_EQ(EncodeDate(1899, 12, 30), 0);
    EXPECT_EQ(EncodeDate(1970, 1, 1), UnixDateDelta);
    EXPECT_EQ(EncodeDate(2000, 1, 1), 36526);
    EXPECT_EQ(EncodeDate(1, 1, 1), MinDateTime);
    EXPECT_EQ(EncodeDate(9999, 12, 31), 2958465);
    EXPECT_EQ(EncodeDate(2024, 2, 29), 45351);
    EXPECT_EQ(EncodeTime(12, 0, 0, 0), 0.5);
    // Before day 0 the fraction still counts forward from midnight but is written away from zero:
    // day -1 at 6:00 is -1.25, not -0.75.
    EXPECT_EQ(EncodeDateTime(1899, 12, 29, 6, 0, 0, 0), -1.25);

    TDateTime t = 0;
    // 1900 is divisible by 100 but not by 400, so it has no 29 February.
    EXPECT_FALSE(TryEncodeDate(1900, 2, 29, t));
    EXPECT_FALSE(TryEncodeDate(0, 1, 1, t));
    EXPECT_FALSE(TryEncodeDate(2024, 13, 1, t));
    EXPECT_FALSE(TryEncodeTime(24, 0, 0, 0, t));
    try {
        EncodeDate(2023, 2, 29);
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), u"Invalid argument to date encode");
    }
    EXPECT_THROW(EncodeTime(1, 60, 0, 0), EConvertError);
}

TEST(DateTime, DecodeRoundsToTheMillisecondAndHandlesEarlyDays) {
    const TDateTime lastMs = EncodeDateTime(2024, 1, 1, 23, 59, 59, 999);
    EXPECT_EQ(FieldsOf(lastMs + 0.4 / MSecsPerDay), (TDateTimeFields{2024, 1, 1, 23, 59, 59, 999}));
    // Rounding up carries through all fields into the next day. Rounding only the milliseconds
    // would give 1000 of them.
    EXPECT_EQ(FieldsOf(lastMs + 0.6 / MSecsPerDay), (TDateTimeFields{2024, 1, 2, 0, 0, 0, 0}));
    EXPECT_EQ(FieldsOf(-1.25), (TDateTimeFields{1899, 12, 29, 6, 0, 0, 0}));
    // Values that are no date do not throw: NaN gives all zeros, and a huge number the last
    // millisecond of year 9999.
    EXPECT_EQ(FieldsOf(std::nan("")), (TDateTimeFields{0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(FieldsOf(1e300), (TDateTimeFields{9999, 12, 31, 23, 59, 59, 999}));
    EXPECT_EQ(DayOfWeek(EncodeDate(2024, 1, 1)), 2); // a Monday
    // Days of the week run from 1 for Sunday to 7 for Saturday; day 0 was a Saturday.
    EXPECT_EQ(DayOfWeek(0), 7);
    EXPECT_EQ(DayOfWeek(-1), 6);
    EXPECT_EQ(DateOf(36526.75), 36526);
    EXPECT_EQ(TimeOf(36526.75), 0.75);
    EXPECT_EQ(TimeOf(-1.25), 0.25);
}

TEST(DateTime, DecodeAgreesWithPython) {
    // A fixed seed gives the same days in each run, so a failure can be repeated.
    std::mt19937 rng(99);
    std::uniform_int_distribution<int> days(-693593, 2958465);
    // Both ends of the range, the days around 0, and the end of February 1900, where 60 is the
    // 28th and 61 is 1 March.
    std::vector<int> serials = {-693593, -1, 0, 1, 59, 60, 61, 2958465};
    for (int i = 0; i < 2000; ++i) {
        serials.push_back(days(rng));
    }
    std::string input;
    for (int s : serials) {
        input += std::to_string(s) + "\n";
    }
    // One Python process answers for all days, a line each in the same order. isoweekday runs from
    // 1 for Monday to 7 for Sunday; modulo 7 plus 1 turns that into 2 for Monday and 1 for Sunday.
    const std::string output = qm::testing::RunPythonScript(
        "import sys,datetime\nb=datetime.date(1899,12,30)\nfor l in sys.stdin:\n d=b+datetime."
        "timedelta(days=int(l))\n print(d.year,d.month,d.day,d.isoweekday()%7+1)",
        {}, input);
    std::istringstream lines(output);
    for (int s : serials) {
        int y = 0, m = 0, d = 0, dow = 0;
        ASSERT_TRUE(lines >> y >> m >> d >> dow) << s;
        uint16_t yy, mm, dd;
        DecodeDate(s, yy, mm, dd);
        ASSERT_EQ((std::vector<int>{yy, mm, dd, DayOfWeek(s)}), (std::vector<int>{y, m, d, dow})) << s;
        // The way back must give the same serial, exactly.
        ASSERT_EQ(EncodeDate(yy, mm, dd), s);
    }
}

TEST(DateTime, Arithmetic) {
    const TDateTime t = EncodeDateTime(2024, 2, 28, 23, 59, 59, 0);
    EXPECT_EQ(FieldsOf(IncSecond(t)), (TDateTimeFields{2024, 2, 29, 0, 0, 0, 0}));
    EXPECT_EQ(FieldsOf(IncDay(t, 2)), (TDateTimeFields{2024, 3, 1, 23, 59, 59, 0}));
    EXPECT_EQ(FieldsOf(IncMilliSecond(t, -1)), (TDateTimeFields{2024, 2, 28, 23, 59, 58, 999}));
    // Across 1899-12-30, where the encoding of the day changes direction.
    EXPECT_EQ(IncDay(0.25, -1), -1.25);
    EXPECT_EQ(FieldsOf(IncHour(-1.25, 20)), (TDateTimeFields{1899, 12, 30, 2, 0, 0, 0}));
    // An increment far out of range ends at the last valid moment instead of overflowing.
    EXPECT_EQ(FieldsOf(IncSecond(t, INT64_MAX)), (TDateTimeFields{9999, 12, 31, 23, 59, 59, 999}));
    // The distance is positive although the second time is the earlier one.
    EXPECT_EQ(SecondsBetween(t, IncMinute(t, -2)), 120);
    EXPECT_EQ(DaysBetween(EncodeDate(2024, 1, 1), EncodeDate(2023, 1, 1)), 365);
    // Exactly one day apart, from 6:00 to 6:00, although the two numbers differ by 1.5.
    EXPECT_EQ(MilliSecondsBetween(-1.25, 0.25), 86400000);
}

TEST(DateTime, UnixTimeAndTimeZones) {
    EXPECT_EQ(DateTimeToUnix(EncodeDate(1970, 1, 1)), 0);
    EXPECT_EQ(DateTimeToUnix(EncodeDate(2000, 1, 1)), 946684800);
    // Half a second before the epoch goes down to -1; cutting toward zero would give 0.
    EXPECT_EQ(DateTimeToUnix(EncodeDateTime(1969, 12, 31, 23, 59, 59, 500)), -1);
    EXPECT_EQ(UnixToDateTime(946684800), 36526);

    // A full rule in the POSIX form, independent of installed zone data: 5 hours behind UTC, and 4
    // from the second Sunday in March to the first in November.
    TScopedTimeZone zone("EST5EDT,M3.2.0,M11.1.0");
    const TDateTime winter = EncodeDateTime(2024, 1, 15, 12, 0, 0, 250);
    const TDateTime summer = EncodeDateTime(2024, 7, 15, 12, 0, 0, 0);
    EXPECT_EQ(FieldsOf(UniversalToLocal(winter)), (TDateTimeFields{2024, 1, 15, 7, 0, 0, 250}));
    EXPECT_EQ(FieldsOf(UniversalToLocal(summer)), (TDateTimeFields{2024, 7, 15, 8, 0, 0, 0}));
    EXPECT_EQ(FieldsOf(LocalToUniversal(UniversalToLocal(winter))), FieldsOf(winter));
    EXPECT_EQ(FieldsOf(LocalToUniversal(EncodeDateTime(2024, 7, 15, 8, 0, 0, 0))), FieldsOf(summer));
    // With false the value is local time: midnight in winter is 5:00 UTC, hence 5 hours more.
    EXPECT_EQ(DateTimeToUnix(EncodeDateTime(2000, 1, 1, 0, 0, 0, 0), false), 946684800 + 5 * 3600);
    EXPECT_EQ(FieldsOf(UnixToDateTime(946684800, false)), (TDateTimeFields{1999, 12, 31, 19, 0, 0, 0}));

    const double offsetHours = (Now() - NowUTC()) * HoursPerDay;
    // Either offset is right, depending on the day the test runs. The clock is read twice, so 0.01
    // hours, 36 seconds, are allowed between the readings.
    EXPECT_TRUE(std::fabs(offsetHours + 5) < 0.01 || std::fabs(offsetHours + 4) < 0.01) << offsetHours;
    EXPECT_GT(NowUTC(), EncodeDate(2024, 1, 1));
}

TEST(DateTime, FormatPatterns) {
    TFormatSettings s;
    const TDateTime t = EncodeDateTime(2024, 1, 5, 7, 8, 9, 45);
    const TDateTime afternoon = EncodeDateTime(2024, 1, 5, 13, 5, 0, 0);
    // Letters count in either case, and mm means the month unless it follows an hour. A single z
    // is not padded (45), zzz is (045). The pattern c leaves out the time at midnight, and an
    // empty pattern acts like c.
    const struct {
        const char16_t* pattern;
        TDateTime value;
        const char* expected;
    } cases[] = {
        {u"yyyymmdd hhnnss zzz", t, "20240105 070809 045"},
        {u"yy/m/d", t, "24/1/5"},
        {u"hh:mm", t, "07:08"}, // minutes right after the hour
        {u"mm", t, "01"},
        {u"h:nn:ss.z", t, "7:08:09.45"},
        {u"h:nn am/pm", afternoon, "1:05 pm"},
        {u"H:NN AM/PM", afternoon, "1:05 PM"},
        {u"hh a/p", EncodeTime(0, 30, 0, 0), "12 a"},
        {u"h ampm", afternoon, "1 PM"},
        {u"mmm mmmm ddd dddd", t, "Jan January Fri Friday"},
        {u"'yyyy' \"mm\"", t, "yyyy mm"},
        {u"c", t, "2024/01/05 07:08:09"},
        {u"c", EncodeDate(2024, 1, 5), "2024/01/05"},
        {u"", t, "2024/01/05 07:08:09"},
        {u"ddddd t", t, "2024/01/05 07:08"},
        {u"YYYY-MM-DD", t, "2024-01-05"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Utf8Of(FormatDateTime(c.pattern, c.value, s)), c.expected) << Utf8Of(c.pattern);
    }
    // The slash and the colon in a pattern stand for the separators of the settings and are not
    // copied as they are.
    s.DateSeparator = u'.';
    s.TimeSeparator = u'-';
    EXPECT_EQ(FormatDateTime(u"d/m/yyyy h:nn", t, s), u"5.1.2024 7-08");
}

} // namespace QM_UNITY_ID
