// The memory of the shaping trace: what the pool hands out is aligned, never overlaps anything still in
// use, a request above the pooled size has a block of its own, each thread takes from blocks of its own,
// and a block whose things are all freed, on whichever thread, serves again.

#include "layout/shaping/run/otlf_debug_pool.h"

#include <barrier>
#include <cstdint>
#include <cstring>
#include <new>
#include <set>
#include <thread>
#include <vector>

namespace qm {
namespace QM_UNITY_ID {
namespace {

struct TPoolThing {
    unsigned char* Memory;
    std::size_t Size;
    unsigned char Pattern;
};

uintptr_t BlockOf(const void* aPointer) {
    return reinterpret_cast<uintptr_t>(aPointer) & ~(uintptr_t{kOTLFDebugBlockSize} - 1);
}

TPoolThing MakeThing(std::size_t aSize, unsigned char aPattern) {
    auto* memory = static_cast<unsigned char*>(OTLFDebugAllocate(aSize));
    std::memset(memory, aPattern, aSize);
    return {memory, aSize, aPattern};
}

bool Intact(const TPoolThing& aThing) {
    for (std::size_t i = 0; i < aThing.Size; ++i) {
        if (aThing.Memory[i] != aThing.Pattern) {
            return false;
        }
    }
    return true;
}

void FreeAll(std::vector<TPoolThing>& aThings) {
    for (const TPoolThing& thing : aThings) {
        OTLFDebugFree(thing.Memory);
    }
    aThings.clear();
}

// Sizes of all kinds: the smallest, unaligned ones, the largest pooled one and beyond it.
constexpr std::size_t kThingSizes[] = {1,
                                       7,
                                       16,
                                       17,
                                       100,
                                       255,
                                       1024,
                                       kOTLFDebugPooledSize - 1,
                                       kOTLFDebugPooledSize,
                                       kOTLFDebugPooledSize + 1,
                                       3 * kOTLFDebugBlockSize};

TEST(OTLFDebugPool, ThingsAreAlignedAndNeverOverlapWhatIsStillInUse) {
    std::vector<TPoolThing> kept;
    std::vector<TPoolThing> churn;
    unsigned char pattern = 1;
    for (int round = 0; round < 40; ++round) {
        for (const std::size_t size : kThingSizes) {
            TPoolThing thing = MakeThing(size, pattern++);
            EXPECT_EQ(reinterpret_cast<uintptr_t>(thing.Memory) % __STDCPP_DEFAULT_NEW_ALIGNMENT__, 0u)
                << "size " << size;
            // Every other thing lives on while the rest are freed and their room is taken again.
            (round % 2 == 0 ? kept : churn).push_back(thing);
        }
        FreeAll(churn);
    }
    for (const TPoolThing& thing : kept) {
        EXPECT_TRUE(Intact(thing)) << "size " << thing.Size;
    }
    FreeAll(kept);
}

TEST(OTLFDebugPool, LargeRequestsHaveBlocksOfTheirOwn) {
#ifdef QM_OTLF_DEBUG_HEAP
    GTEST_SKIP() << "the heap serves every request under AddressSanitizer";
#endif
    std::vector<TPoolThing> things;
    for (int round = 0; round < 8; ++round) {
        for (const std::size_t size : kThingSizes) {
            things.push_back(MakeThing(size, 0x5A));
        }
    }
    for (const TPoolThing& large : things) {
        if (large.Size <= kOTLFDebugPooledSize) {
            continue;
        }
        for (const TPoolThing& other : things) {
            if (other.Memory != large.Memory) {
                EXPECT_NE(BlockOf(other.Memory), BlockOf(large.Memory))
                    << "sizes " << large.Size << ", " << other.Size;
            }
        }
    }
    FreeAll(things);
}

TEST(OTLFDebugPool, ThreadsTakeFromBlocksOfTheirOwn) {
#ifdef QM_OTLF_DEBUG_HEAP
    GTEST_SKIP() << "the heap serves every request under AddressSanitizer";
#endif
    constexpr int kThreads = 4;
    std::barrier allMade(kThreads);
    std::vector<std::set<uintptr_t>> blocks(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            std::vector<TPoolThing> things;
            for (int i = 0; i < 3000; ++i) {
                things.push_back(MakeThing(48, static_cast<unsigned char>(t + 1)));
                blocks[t].insert(BlockOf(things.back().Memory));
            }
            // All threads hold their things at once.
            allMade.arrive_and_wait();
            for (const TPoolThing& thing : things) {
                EXPECT_TRUE(Intact(thing));
            }
            FreeAll(things);
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    for (int a = 0; a < kThreads; ++a) {
        for (int b = a + 1; b < kThreads; ++b) {
            for (const uintptr_t block : blocks[a]) {
                EXPECT_EQ(blocks[b].count(block), 0u) << "threads " << a << " and " << b;
            }
        }
    }
}

// Rounds of things that fill several blocks, freed on this thread or another: the blocks serve again, so
// the rounds keep to a few blocks. Blocks that were never freed would take new ones every round.
TEST(OTLFDebugPool, BlocksFreedWholeOnAnyThreadServeAgain) {
#ifdef QM_OTLF_DEBUG_HEAP
    GTEST_SKIP() << "the heap serves every request under AddressSanitizer";
#endif
    constexpr int kRounds = 100;
    constexpr std::size_t kBlocksPerRound = 8;
    constexpr std::size_t kThingsPerRound = kBlocksPerRound * kOTLFDebugBlockSize / 256;
    for (const bool elsewhere : {false, true}) {
        std::set<uintptr_t> blocks;
        for (int round = 0; round < kRounds; ++round) {
            std::vector<TPoolThing> things;
            for (std::size_t i = 0; i < kThingsPerRound; ++i) {
                things.push_back(MakeThing(256 - 16, 0x33));
                blocks.insert(BlockOf(things.back().Memory));
            }
            if (elsewhere) {
                std::thread([&things] { FreeAll(things); }).join();
            } else {
                FreeAll(things);
            }
        }
        // The free blocks kept for every pool of the process may serve too, and other threads may add to
        // them.
        EXPECT_LE(blocks.size(), 4 * kBlocksPerRound + 64)
            << (elsewhere ? "freed on another thread" : "freed here");
    }
}

TEST(OTLFDebugPool, AllocatorServesContainersAndRefusesCountsBeyondMemory) {
    std::vector<int64_t, TOTLFDebugAllocator<int64_t>> values;
    for (int64_t i = 0; i < 100000; ++i) {
        values.push_back(i * 3);
    }
    for (int64_t i = 0; i < 100000; ++i) {
        ASSERT_EQ(values[static_cast<size_t>(i)], i * 3);
    }
    TOTLFDebugAllocator<int64_t> allocator;
    EXPECT_THROW((void)allocator.allocate(SIZE_MAX / 4), std::bad_array_new_length);
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
