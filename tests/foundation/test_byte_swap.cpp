/*
 * Checks byte order reversal for single values and for whole buffers, where the count is given in
 * bytes and must be a non-negative multiple of the element size.
 */
#include "foundation/byte_swap.h"

#include "rtl/exceptions.h"

#include <gtest/gtest.h>

#include <array>

using namespace qm;

TEST(ByteSwap, ValuesAndVariables) {
    EXPECT_EQ(SwapUInt16(0x1234), 0x3412);
    EXPECT_EQ(SwapUInt32(0x12345678u), 0x78563412u);
    uint16_t w = 0xABCD;
    SwapUInt16InPlace(w);
    EXPECT_EQ(w, 0xCDAB);
    uint32_t d = 0x01020304u;
    SwapUInt32InPlace(d);
    EXPECT_EQ(d, 0x04030201u);
}

TEST(ByteSwap, Buffers) {
    std::array<uint8_t, 8> words = {1, 2, 3, 4, 5, 6, 7, 8};
    SwapBytes32(words.data(), 8);
    EXPECT_EQ(words, (std::array<uint8_t, 8>{4, 3, 2, 1, 8, 7, 6, 5}));
    // Continues on the result of the 32-bit swap. Six bytes are three pairs, so the last two, 6
    // and 5, stay as they are.
    SwapBytes16(words.data(), 6);
    EXPECT_EQ(words, (std::array<uint8_t, 8>{3, 4, 1, 2, 7, 8, 6, 5}));
    SwapBytes16(words.data(), 0);
    SwapBytes32(nullptr, 0);
    EXPECT_EQ(words, (std::array<uint8_t, 8>{3, 4, 1, 2, 7, 8, 6, 5}));
}

TEST(ByteSwap, InvalidCountsRaiseBeforeTouchingTheBuffer) {
    struct Case {
        bool wide;
        int32_t count;
    };
    // 6 is even but not a multiple of 4, so it is invalid only for the 32-bit swap. The array is
    // rebuilt for each case to show that nothing was swapped before the exception.
    for (Case c : {Case{false, 3}, Case{false, -2}, Case{true, 6}, Case{true, 2}, Case{true, -4}}) {
        std::array<uint8_t, 8> bytes = {1, 2, 3, 4, 5, 6, 7, 8};
        try {
            c.wide ? SwapBytes32(bytes.data(), c.count) : SwapBytes16(bytes.data(), c.count);
            ADD_FAILURE() << "no exception for count " << c.count;
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), u"Invalid swap count");
        }
        EXPECT_EQ(bytes, (std::array<uint8_t, 8>{1, 2, 3, 4, 5, 6, 7, 8}));
    }
}
