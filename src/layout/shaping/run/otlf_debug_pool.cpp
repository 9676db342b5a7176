#include "layout/shaping/run/otlf_debug_pool.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <new>
#include <vector>

namespace qm {

#ifndef QM_OTLF_DEBUG_HEAP

thread_local constinit TOTLFDebugPoolCursor gOTLFDebugPoolCursor;

namespace {

constexpr std::size_t kBlockHead = 16;
// The count of a block while it is being filled: above anything it can hold, so that frees never take it
// to 0 before the pool has moved on and added what it made.
constexpr int64_t kFilling = int64_t{1} << 40;
// The free blocks kept for the pools: cleared trees are freed in batches, and their blocks serve the
// next ones while still mapped (and perhaps in a cache) rather than going back to the heap.
constexpr size_t kKeptBlocks = 64;

struct TPoolBlock {
    std::atomic<int64_t> Live;
    // A block of the pools, not one of its own for a large request.
    bool Pooled;
};

static_assert(sizeof(TPoolBlock) <= kBlockHead);

struct TFreeBlocks {
    std::mutex Lock;
    std::vector<void*> Blocks;
};

// Never freed: the collector's thread may free trees while the program ends.
TFreeBlocks& FreeBlocks() {
    static TFreeBlocks* sBlocks = new TFreeBlocks();
    return *sBlocks;
}

void ReleaseBlock(TPoolBlock* aBlock, int64_t aCount) noexcept {
    if (aBlock->Live.fetch_sub(aCount, std::memory_order_acq_rel) != aCount) {
        return;
    }
    const bool pooled = aBlock->Pooled;
    aBlock->~TPoolBlock();
    if (pooled) {
        TFreeBlocks& free = FreeBlocks();
        std::lock_guard<std::mutex> guard(free.Lock);
        if (free.Blocks.size() < kKeptBlocks) {
            free.Blocks.push_back(aBlock);
            return;
        }
    }
    ::operator delete(static_cast<void*>(aBlock), std::align_val_t(kOTLFDebugBlockSize));
}

TPoolBlock* NewBlock(std::size_t aSize, int64_t aLive) {
    void* memory = nullptr;
    if (aSize == kOTLFDebugBlockSize) {
        TFreeBlocks& free = FreeBlocks();
        std::lock_guard<std::mutex> guard(free.Lock);
        if (!free.Blocks.empty()) {
            memory = free.Blocks.back();
            free.Blocks.pop_back();
        }
    }
    if (memory == nullptr) {
        memory = ::operator new(aSize, std::align_val_t(kOTLFDebugBlockSize));
    }
    return new (memory) TPoolBlock{aLive, aSize == kOTLFDebugBlockSize};
}

// The block the thread's cursor takes from; it counts what was made in it when the thread ends.
struct TPoolOwner {
    TPoolBlock* Block = nullptr;

    TPoolOwner() = default;
    TPoolOwner(const TPoolOwner&) = delete;
    TPoolOwner& operator=(const TPoolOwner&) = delete;
    ~TPoolOwner() { Retire(); }

    void Retire() noexcept {
        if (Block != nullptr) {
            TOTLFDebugPoolCursor& cursor = gOTLFDebugPoolCursor;
            ReleaseBlock(Block, kFilling - cursor.Made);
            Block = nullptr;
            cursor = {};
        }
    }
};

thread_local TPoolOwner tPoolOwner;

} // namespace

void* OTLFDebugAllocateElsewhere(std::size_t aSize) {
    if (aSize > kOTLFDebugPooledSize) {
        char* block = reinterpret_cast<char*>(NewBlock(kBlockHead + aSize, 1));
        return block + kBlockHead;
    }
    TPoolBlock* block = NewBlock(kOTLFDebugBlockSize, kFilling);
    TPoolOwner& owner = tPoolOwner;
    owner.Retire();
    owner.Block = block;
    TOTLFDebugPoolCursor& cursor = gOTLFDebugPoolCursor;
    cursor.Next = reinterpret_cast<char*>(block) + kBlockHead + aSize;
    cursor.End = reinterpret_cast<char*>(block) + kOTLFDebugBlockSize;
    cursor.Made = 1;
    return reinterpret_cast<char*>(block) + kBlockHead;
}

#endif

void OTLFDebugFree(void* aPointer) noexcept {
#ifdef QM_OTLF_DEBUG_HEAP
    ::operator delete(aPointer);
#else
    if (aPointer != nullptr) {
        const auto address = reinterpret_cast<std::uintptr_t>(aPointer);
        ReleaseBlock(reinterpret_cast<TPoolBlock*>(address & ~(std::uintptr_t{kOTLFDebugBlockSize} - 1)), 1);
    }
#endif
}

} // namespace qm
