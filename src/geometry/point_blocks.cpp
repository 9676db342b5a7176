#include "geometry/point_blocks.h"

#include <mutex>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define QM_POINT_BLOCKS_FROM_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QM_POINT_BLOCKS_FROM_HEAP 1
#endif
#endif

namespace qm {

namespace {

// The kept blocks; a build that takes every block from the heap has none.
#ifndef QM_POINT_BLOCKS_FROM_HEAP

// Sizes are kept in steps of 16 bytes up to 1,024 (a glyph container is the largest object that asks);
// larger blocks come from the heap alone.
constexpr std::size_t kBlockStep = 16;
constexpr std::size_t kSizeClasses = 64;
// New blocks are cut from chunks of 256 blocks (64 KB for the sizes above 256 bytes), so that a font's
// hundred thousand points cost a few hundred heap requests instead of one each.
constexpr std::size_t kBlocksPerChunk = 256;
constexpr std::size_t kLargeChunkBytes = 65536;

constexpr std::size_t BlocksPerChunk(std::size_t aSize) {
    return aSize <= 256 ? kBlocksPerChunk : kLargeChunkBytes / aSize;
}

struct FreeBlock {
    FreeBlock* Next;
};

// Plain data, so that every use costs no test for construction.
struct ThreadBlocks {
    FreeBlock* Heads[kSizeClasses];
    // The part of the newest chunk of each size not yet handed out.
    char* Uncut[kSizeClasses];
    char* UncutEnd[kSizeClasses];
    // The thread is ending and has given its blocks back: points freed after that go to the shared ones.
    bool Gone;
    // The keeper below has been made, so that what is kept here goes back when the thread ends.
    bool Kept;
};

thread_local ThreadBlocks gBlocks{};

// Blocks given back by threads that ended (or freed after their end), for any thread to take over.
struct SharedBlocks {
    std::mutex Lock;
    FreeBlock* Heads[kSizeClasses] = {};
};

SharedBlocks& Shared() {
    // Never destroyed: points may be freed by the destructors that run at exit.
    static SharedBlocks* shared = new SharedBlocks;
    return *shared;
}

void PushShared(std::size_t c, FreeBlock* aFirst, FreeBlock* aLast) {
    SharedBlocks& shared = Shared();
    const std::lock_guard<std::mutex> guard(shared.Lock);
    aLast->Next = shared.Heads[c];
    shared.Heads[c] = aFirst;
}

// Gives the thread's blocks to the shared ones when it ends.
struct ThreadBlocksKeeper {
    ~ThreadBlocksKeeper() {
        gBlocks.Gone = true;
        for (std::size_t c = 0; c < kSizeClasses; ++c) {
            const std::size_t size = (c + 1) * kBlockStep;
            for (; gBlocks.Uncut[c] != nullptr && gBlocks.Uncut[c] + size <= gBlocks.UncutEnd[c];
                 gBlocks.Uncut[c] += size) {
                auto* block = reinterpret_cast<FreeBlock*>(gBlocks.Uncut[c]);
                block->Next = gBlocks.Heads[c];
                gBlocks.Heads[c] = block;
            }
            if (FreeBlock* first = gBlocks.Heads[c]) {
                FreeBlock* last = first;
                while (last->Next != nullptr) {
                    last = last->Next;
                }
                PushShared(c, first, last);
                gBlocks.Heads[c] = nullptr;
            }
        }
    }
};

// Out of line, so that taking and freeing a kept block stay a few instructions.
[[gnu::noinline]] void KeepThreadBlocks() {
    thread_local ThreadBlocksKeeper keeper;
    gBlocks.Kept = true;
}

std::size_t SizeClassOf(std::size_t aSize) {
    return (aSize + kBlockStep - 1) / kBlockStep - 1;
}

// A block of size class c when the thread has none free: the rest of its newest chunk, else the shared
// ones, else a new chunk.
[[gnu::noinline]] void* TakeNewBlock(std::size_t c) {
    const std::size_t size = (c + 1) * kBlockStep;
    if (gBlocks.Gone) {
        return ::operator new(size);
    }
    if (!gBlocks.Kept) {
        KeepThreadBlocks();
    }
    if (gBlocks.Uncut[c] == nullptr || gBlocks.Uncut[c] + size > gBlocks.UncutEnd[c]) {
        {
            SharedBlocks& shared = Shared();
            const std::lock_guard<std::mutex> guard(shared.Lock);
            if (FreeBlock* block = shared.Heads[c]) {
                // The whole shared list moves here: one lock for many points.
                gBlocks.Heads[c] = block->Next;
                shared.Heads[c] = nullptr;
                return block;
            }
        }
        gBlocks.Uncut[c] = static_cast<char*>(::operator new(size* BlocksPerChunk(size)));
        gBlocks.UncutEnd[c] = gBlocks.Uncut[c] + size * BlocksPerChunk(size);
    }
    void* block = gBlocks.Uncut[c];
    gBlocks.Uncut[c] += size;
    return block;
}

#endif

} // namespace

void* TakePointBlock(std::size_t aSize) {
#ifndef QM_POINT_BLOCKS_FROM_HEAP
    const std::size_t c = SizeClassOf(aSize);
    if (c < kSizeClasses) {
        if (FreeBlock* block = gBlocks.Heads[c]) {
            gBlocks.Heads[c] = block->Next;
            return block;
        }
        return TakeNewBlock(c);
    }
#endif
    return ::operator new(aSize);
}

void FreePointBlock(void* aBlock, std::size_t aSize) noexcept {
    if (aBlock == nullptr) {
        return;
    }
#ifndef QM_POINT_BLOCKS_FROM_HEAP
    const std::size_t c = SizeClassOf(aSize);
    // Blocks of the kept sizes may be cut from a chunk: they never go back to the heap one by one.
    if (c < kSizeClasses) {
        auto* block = static_cast<FreeBlock*>(aBlock);
        if (gBlocks.Gone) {
            PushShared(c, block, block);
            return;
        }
        if (!gBlocks.Kept) {
            KeepThreadBlocks();
        }
        block->Next = gBlocks.Heads[c];
        gBlocks.Heads[c] = block;
        return;
    }
#else
    (void)aSize;
#endif
    ::operator delete(aBlock);
}

} // namespace qm
