/*
 * Checks three ways of turning a byte count into text, each with its own rounding and units.
 * Separators come from user format settings shared by the whole process, so the tests install
 * default settings before comparing, and two of them put the saved settings back at the end.
 */
#include "foundation/byte_sizes.h"
#include "rtl/exceptions.h"
#include "rtl/number_format.h"
#include "rtl/strings.h"

#include <gtest/gtest.h>

using namespace qm;

TEST(MetricsBytes, FormatByteSize) {
    const double gib = static_cast<double>(1ULL << 30);
    // The unit is chosen before rounding, so one byte less than 1 MB shows as "1024 KB". GB is the
    // largest unit: UINT64_MAX divided by 2^30 comes to 17179869184, written without thousand
    // separators.
    const struct {
        uint64_t bytes;
        const char* expected;
    } cases[] = {
        {0, "0 bytes"},
        {1, "1 byte"},
        {2, "2 bytes"},
        {1023, "1023 bytes"},
        {1024, "1 KB"},
        {1536, "2 KB"}, // 1.5 rounds to the even 2
        {2560, "2 KB"}, // 2.5 rounds to the even 2
        {1024 * 1023, "1023 KB"},
        {1024 * 1024 - 1, "1024 KB"}, // within 1 % below 1024
        {1ULL << 20, "1 MB"},
        {static_cast<uint64_t>(1.4 * gib), "1 GB"},
        {static_cast<uint64_t>(99.1 * gib), "100 GB"},
        {static_cast<uint64_t>(98.9 * gib), "99 GB"},
        {UINT64_MAX, "17179869184 GB"},
    };
    SetUserFormatSettings(TFormatSettings{});
    for (const auto& c : cases) {
        EXPECT_EQ(Utf16ToUtf8(FormatByteSize(c.bytes)), c.expected) << c.bytes;
    }
}

TEST(MetricsBytes, FormatKiloBytes) {
    const TFormatSettings saved = UserFormatSettings();
    SetUserFormatSettings(TFormatSettings{});
    EXPECT_EQ(FormatKiloBytes(1), u"1 KB");
    EXPECT_EQ(FormatKiloBytes(1024), u"1 KB");
    // Any started kilobyte counts as a whole one, so 1025 bytes give 2, while zero and negative
    // counts give 0. For INT64_MAX the rounding up has to reach 2^53 without overflowing.
    EXPECT_EQ(FormatKiloBytes(1025), u"2 KB");
    EXPECT_EQ(FormatKiloBytes(0), u"0 KB");
    EXPECT_EQ(FormatKiloBytes(-5), u"0 KB");
    EXPECT_EQ(FormatKiloBytes(1263616), u"1,234 KB");
    EXPECT_EQ(FormatKiloBytes(INT64_MAX), u"9,007,199,254,740,992 KB");
    TFormatSettings german;
    german.ThousandSeparator = u'.';
    german.DecimalSeparator = u',';
    SetUserFormatSettings(german);
    EXPECT_EQ(FormatKiloBytes(1263616), u"1.234 KB");
    SetUserFormatSettings(saved);
}

TEST(MetricsBytes, FormatByteSizeUnits) {
    const TFormatSettings saved = UserFormatSettings();
    SetUserFormatSettings(TFormatSettings{});
    // The second argument selects the system: 0 for powers of 1000, 1 for 1024 with "Ki", 2 for
    // 1024 with "K". Values below the first step ignore the decimals but keep the trailing space.
    EXPECT_EQ(FormatByteSizeUnits(512, 1, 1), u"512 ");
    EXPECT_EQ(FormatByteSizeUnits(1536, 1, 1), u"1.5 Ki");
    EXPECT_EQ(FormatByteSizeUnits(1536, 2, 0), u"2 K");
    EXPECT_EQ(FormatByteSizeUnits(999, 0, 2), u"999 ");
    EXPECT_EQ(FormatByteSizeUnits(1000, 0, 2), u"1.00 k");
    EXPECT_EQ(FormatByteSizeUnits(2500000, 0, 1), u"2.5 M");
    EXPECT_EQ(FormatByteSizeUnits(1ULL << 62, 1, 1), u"4.0 Ei");
    EXPECT_EQ(FormatByteSizeUnits(UINT64_MAX, 0, 2), u"18.45 E");
    EXPECT_THROW(FormatByteSizeUnits(1, 3, 0), EArgumentOutOfRangeException);
    EXPECT_THROW(FormatByteSizeUnits(1, -1, 0), EArgumentOutOfRangeException);
    EXPECT_EQ(cBytePrefixes[1][3].PrefixA, "Gi");
    SetUserFormatSettings(saved);
}
