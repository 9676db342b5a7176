/*
 * Checks a store of flag bits per code point: bits from repeated Include calls add up, and values
 * above 0x10FFFF share one entry until Clear empties everything.
 */
#include "fontdata/unicode/code_point_flags.h"

#include <gtest/gtest.h>

#include <cstdint>

using namespace qm;

TEST(CodePointFlags, BitsOfEachCodePointAndTheSharedOnesBeyondTheLastPlane) {
    TCodePointFlags flags;
    flags.Include(0x0301, 0x01);
    flags.Include(0x0301, 0x02);
    flags.Include(0x00E9, 0x04);
    flags.Include(0x10FFFF, 0x01);
    flags.Include(0x110000, 0x08);
    flags.Include(0x0041, 0);
    struct Case {
        uint32_t CodePoint;
        uint8_t Flags;
    };
    const Case cases[] = {{0x0000, 0},        {0x0041, 0},       {0x00E9, 0x04},   {0x00EA, 0},
                          {0x0301, 0x03},     {0x0302, 0},       {0x10FFFF, 0x01}, {0x110000, 0x08},
                          {0x7FFFFFFF, 0x08}, {0xFFFFFFFF, 0x08}};
    for (const Case& c : cases) {
        EXPECT_EQ(flags.Flags(c.CodePoint), c.Flags) << std::hex << c.CodePoint;
        // Runs through 1, 2, 4 up to 128; the next shift gives 256, which the cast cuts to 0,
        // ending the loop.
        for (uint8_t bit = 1; bit != 0; bit = static_cast<uint8_t>(bit << 1)) {
            EXPECT_EQ(flags.Has(c.CodePoint, bit), (c.Flags & bit) != 0)
                << std::hex << c.CodePoint << " " << +bit;
        }
    }
    // An empty mask matches nothing, even where bits are set.
    EXPECT_FALSE(flags.Has(0x0301, 0));
    flags.Clear();
    for (const Case& c : cases) {
        EXPECT_EQ(flags.Flags(c.CodePoint), 0) << std::hex << c.CodePoint;
    }
}
