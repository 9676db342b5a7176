#pragma once
// Storage for point objects, kept per thread. An outline operation makes and frees points by the
// thousand (every copy of a contour, every working contour, every result) and a font read makes a
// hundred thousand, a few dozen bytes each; one heap request per point costs more than the point's own
// work. Here new blocks are cut from chunks of many, and each thread keeps the blocks its points freed,
// by size, for the next points it makes. The other objects a font holds by the thousand (glyphs, their
// layers, outlines and contours, anchors, positioning values) take the same storage, up to 1,024 bytes.
//
// A block may be freed on another thread than the one that took it: it then joins that thread's
// blocks. Blocks of the kept sizes never go back to the heap: the storage stays at the most points that
// lived at once, and a thread that ends hands what it kept to the threads that go on. Builds with
// AddressSanitizer take every block from the general heap, so that a point used after it was freed is
// still reported.

#include <cstddef>

namespace qm {

// A block of at least aSize bytes, aligned for any point object.
void* TakePointBlock(std::size_t aSize);
// Frees aBlock, which TakePointBlock gave for aSize.
void FreePointBlock(void* aBlock, std::size_t aSize) noexcept;

// The storage above for a container's items: the lists that a font holds by the ten thousand with an
// item or two each (the per-master values of every kerning pair) take no heap request per list.
template <class T> struct TPointBlockAllocator {
    using value_type = T;

    TPointBlockAllocator() = default;
    template <class U> constexpr TPointBlockAllocator(const TPointBlockAllocator<U>&) noexcept {}

    T* allocate(std::size_t aCount) { return static_cast<T*>(TakePointBlock(aCount * sizeof(T))); }
    void deallocate(T* aItems, std::size_t aCount) noexcept { FreePointBlock(aItems, aCount * sizeof(T)); }

    friend bool operator==(const TPointBlockAllocator&, const TPointBlockAllocator&) { return true; }
};

} // namespace qm
