#pragma once
// Storage for point objects, kept per thread. An outline operation makes and frees points by the
// thousand (every copy of a contour, every working contour, every result), a few dozen bytes each, and
// frees them in bulk; the general heap keeps only a handful of freed blocks of a size ready for reuse.
// Here each thread keeps the blocks its points freed, by size, for the next points it makes.
//
// A block may be freed on another thread than the one that took it: it then joins that thread's
// blocks. Every thread keeps a bounded number and gives back the rest, and all it keeps when it ends.
// Builds with AddressSanitizer take every block from the general heap, so that a point used after it
// was freed is still reported.

#include <cstddef>

namespace qm {

// A block of at least aSize bytes, aligned for any point object.
void* TakePointBlock(std::size_t aSize);
// Frees aBlock, which TakePointBlock gave for aSize.
void FreePointBlock(void* aBlock, std::size_t aSize) noexcept;

} // namespace qm
