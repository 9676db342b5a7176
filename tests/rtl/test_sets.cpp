/*
 * Uses the 256-member TSet as the reference for sets of 8, 16 and 32 members: each random edit
 * goes to both forms, and their answers are compared after it. Further tests fix what happens to a
 * member the set cannot hold, and the size of the small form.
 */
#include "rtl/sets.h"

#include <gtest/gtest.h>

#include <random>
#include <stdexcept>

using namespace qm;

namespace QM_UNITY_ID {
namespace {

// With a fixed underlying type each value from 0 to 255 is valid, even though no member is named.
enum class TMember : uint8_t {};

TMember M(unsigned aOrdinal) {
    return static_cast<TMember>(aOrdinal);
}

using TWide = TSet<TMember, 256>;

// A small set (one 32-bit word) and a wide one (std::bitset) built by the same random edits answer
// every question alike.
template <unsigned N> void CheckAgainstWideSet(uint32_t aSeed) {
    using TSmall = TSet<TMember, N>;
    std::mt19937 random(aSeed);
    TSmall a, b;
    TWide wideA, wideB;
    for (int step = 0; step < 200; ++step) {
        // Staying below N keeps Include from throwing, and with N at most 32 the wide set's mask
        // shows all its members.
        const unsigned bit = random() % N;
        switch (random() % 4) {
        case 0:
            a.Include(M(bit));
            wideA.Include(M(bit));
            break;
        case 1:
            a.Exclude(M(bit));
            wideA.Exclude(M(bit));
            break;
        case 2:
            b.Include(M(bit));
            wideB.Include(M(bit));
            break;
        default:
            b.Exclude(M(bit));
            wideB.Exclude(M(bit));
            break;
        }
        ASSERT_EQ(a.ToMask(), wideA.ToMask());
        ASSERT_EQ(a.Count(), wideA.Count());
        ASSERT_EQ(a.IsEmpty(), wideA.IsEmpty());
        ASSERT_EQ((a + b).ToMask(), (wideA + wideB).ToMask());
        ASSERT_EQ((a - b).ToMask(), (wideA - wideB).ToMask());
        ASSERT_EQ((a * b).ToMask(), (wideA * wideB).ToMask());
        ASSERT_EQ(a == b, wideA == wideB);
        ASSERT_EQ(a <= b, wideA <= wideB);
        ASSERT_EQ(b <= a, wideB <= wideA);
        ASSERT_EQ(TSmall::FromMask(a.ToMask()), a);
        // Goes two past the last member, where both sets must answer false.
        for (unsigned k = 0; k < N + 2; ++k) {
            ASSERT_EQ(a.Contains(M(k)), wideA.Contains(M(k))) << k;
        }
    }
}

} // namespace

TEST(SmallSets, AnswerAsWideSets) {
    for (uint32_t seed = 1; seed <= 5; ++seed) {
        CheckAgainstWideSet<8>(seed);
        CheckAgainstWideSet<16>(seed);
        CheckAgainstWideSet<32>(seed);
    }
}

TEST(SmallSets, IncludingAMemberOutsideRaisesAndExcludingItChangesNothing) {
    TSet<TMember, 32> full;
    // Members 0 and 31 are the lowest and highest bits of the word, hence 0x80000001.
    full.Include(M(31)).Include(M(0));
    EXPECT_EQ(full.ToMask(), 0x80000001u);
    // Shifting a 32-bit word by 32 is undefined in C++, so the range has to be tested before any
    // bit is set.
    EXPECT_THROW(full.Include(M(32)), std::out_of_range);
    TSet<TMember, 8> small{M(7)};
    EXPECT_THROW(small.Include(M(8)), std::out_of_range);
    // 200 is a valid TMember but lies outside this set, so there is nothing to remove.
    small.Exclude(M(200));
    EXPECT_EQ(small.ToMask(), 0x80u);
    EXPECT_FALSE(small.Contains(M(200)));
    // FromMask keeps only the members the set can hold, as the wide sets do.
    EXPECT_EQ((TSet<TMember, 8>::FromMask(0x1FF).ToMask()), 0xFFu);
}

TEST(SmallSets, TakeOneWord) {
    EXPECT_EQ(sizeof(TSet<TMember, 8>), 4u);
    EXPECT_EQ(sizeof(TSet<TMember, 32>), 4u);
}

} // namespace QM_UNITY_ID
