#pragma once
// The memory of the shaping trace (otlf_debug_nodes.h, otlf_debug_data.h).
//
// Trace nodes and their child lists come from blocks of a pool per thread: a shaping pass with the trace
// on makes millions of them, one heap allocation each cost more than the shaping. A block is free again
// when the last thing made in it is freed, on whichever thread that is (the collector's for a cleared
// tree), and a few free blocks wait for the next pool that needs one. Under AddressSanitizer everything
// comes from the heap, so that it still sees each node.

#include <cstddef>
#include <cstdint>
#include <new>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QM_OTLF_DEBUG_HEAP 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define QM_OTLF_DEBUG_HEAP 1
#endif

namespace qm {

// Blocks are aligned to their size, so that a pointer finds its block by rounding down.
inline constexpr std::size_t kOTLFDebugBlockSize = 64 * 1024;
// Requests larger than that go to blocks of their own, each with the block's head before it.
inline constexpr std::size_t kOTLFDebugPooledSize = 4 * 1024;
#ifdef QM_OTLF_DEBUG_HEAP
inline void* OTLFDebugAllocate(std::size_t aSize) {
    return ::operator new(aSize);
}
#else
// Where the thread's pool makes the next thing: most requests are taken from it in place.
struct TOTLFDebugPoolCursor {
    char* Next = nullptr;
    char* End = nullptr;
    int64_t Made = 0;
};
extern thread_local constinit TOTLFDebugPoolCursor gOTLFDebugPoolCursor;
// What does not fit the cursor's block.
void* OTLFDebugAllocateElsewhere(std::size_t aSize);
inline void* OTLFDebugAllocate(std::size_t aSize) {
    constexpr std::size_t kAlign = __STDCPP_DEFAULT_NEW_ALIGNMENT__;
    const std::size_t size = (aSize + kAlign - 1) & ~(kAlign - 1);
    TOTLFDebugPoolCursor& pool = gOTLFDebugPoolCursor;
    if (size > kOTLFDebugPooledSize || static_cast<std::size_t>(pool.End - pool.Next) < size) [[unlikely]] {
        return OTLFDebugAllocateElsewhere(size);
    }
    char* result = pool.Next;
    pool.Next += size;
    ++pool.Made;
    return result;
}
#endif
void OTLFDebugFree(void* aPointer) noexcept;

template <class T> class TOTLFDebugAllocator {
public:
    using value_type = T;
    TOTLFDebugAllocator() = default;
    template <class U> TOTLFDebugAllocator(const TOTLFDebugAllocator<U>&) noexcept {}
    T* allocate(std::size_t aCount) {
        if (aCount > static_cast<std::size_t>(PTRDIFF_MAX) / sizeof(T)) {
            throw std::bad_array_new_length();
        }
        return static_cast<T*>(OTLFDebugAllocate(aCount * sizeof(T)));
    }
    void deallocate(T* aPointer, std::size_t) noexcept { OTLFDebugFree(aPointer); }
    template <class U> bool operator==(const TOTLFDebugAllocator<U>&) const noexcept { return true; }
};

} // namespace qm
