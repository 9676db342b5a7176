#include "geometry/point_blocks.h"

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

// Sizes are kept in steps of 16 bytes up to this; larger blocks come from the heap alone.
constexpr std::size_t kBlockStep = 16;
constexpr std::size_t kSizeClasses = 16;
// Blocks kept per size on a thread: a few megabytes at most.
constexpr std::size_t kMaxKeptBlocks = 1 << 15;

struct FreeBlock {
    FreeBlock* Next;
};

// Plain data, so that every use costs no test for construction.
struct ThreadBlocks {
    FreeBlock* Heads[kSizeClasses];
    std::size_t Counts[kSizeClasses];
    // The thread is ending and has given its blocks back: points freed after that go to the heap.
    bool Gone;
    // The keeper below has been made, so that what is kept here goes back when the thread ends.
    bool Kept;
};

thread_local ThreadBlocks gBlocks{};

// Gives the thread's blocks back when it ends.
struct ThreadBlocksKeeper {
    ~ThreadBlocksKeeper() {
        gBlocks.Gone = true;
        for (std::size_t c = 0; c < kSizeClasses; ++c) {
            while (FreeBlock* block = gBlocks.Heads[c]) {
                gBlocks.Heads[c] = block->Next;
                ::operator delete(block);
            }
            gBlocks.Counts[c] = 0;
        }
    }
};

std::size_t SizeClassOf(std::size_t aSize) {
    return (aSize + kBlockStep - 1) / kBlockStep - 1;
}

} // namespace

void* TakePointBlock(std::size_t aSize) {
#ifndef QM_POINT_BLOCKS_FROM_HEAP
    const std::size_t c = SizeClassOf(aSize);
    if (c < kSizeClasses && !gBlocks.Gone) {
        if (FreeBlock* block = gBlocks.Heads[c]) {
            gBlocks.Heads[c] = block->Next;
            --gBlocks.Counts[c];
            return block;
        }
        if (!gBlocks.Kept) {
            thread_local ThreadBlocksKeeper keeper;
            gBlocks.Kept = true;
        }
        return ::operator new((c + 1) * kBlockStep);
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
    // A thread that never took a block has no keeper to give back what it would keep.
    if (c < kSizeClasses && gBlocks.Kept && !gBlocks.Gone && gBlocks.Counts[c] < kMaxKeptBlocks) {
        auto* block = static_cast<FreeBlock*>(aBlock);
        block->Next = gBlocks.Heads[c];
        gBlocks.Heads[c] = block;
        ++gBlocks.Counts[c];
        return;
    }
#else
    (void)aSize;
#endif
    ::operator delete(aBlock);
}

} // namespace qm
