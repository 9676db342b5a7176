/*
 * Bounds checks for two stream wrappers, done in 64-bit arithmetic that saturates instead of
 * wrapping. The window keeps its own position and sets the parent's position before it reads, so
 * several windows can take turns on one parent. The guard keeps no position: it asks the wrapped
 * stream for its size and, where the check needs it, its position, and forwards the call only
 * after the comparison. On reads and seeks the window shortens or clamps what goes too far,
 * whereas the guard raises.
 */
#include "rtl/bounded_streams.h"

#include "rtl/format.h"

#include <cstdint>
#include <limits>

namespace qm {

namespace {

constexpr char16_t kStreamIndexOutOfBounds[] = u"Stream index out of bounds";

// a + b, or the int64 limit on the side it overflowed to.
int64_t SaturatingAdd(int64_t a, int64_t b) {
    int64_t result = 0;
    if (__builtin_add_overflow(a, b, &result)) {
        return b > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
    }
    return result;
}

// The same for a - b; subtracting a negative number overflows upwards, so the sign test is the
// reverse of the one for the sum.
int64_t SaturatingSubtract(int64_t a, int64_t b) {
    int64_t result = 0;
    if (__builtin_sub_overflow(a, b, &result)) {
        return b < 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
    }
    return result;
}

[[noreturn]] void RaiseStreamIndexOutOfBounds() {
    throw EStreamGuardException(kStreamIndexOutOfBounds);
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// TSubStream

TSubStream::TSubStream(TStream& aParentStream, int32_t aOffset, int32_t aSize)
    : fParent(&aParentStream), fOffset(aOffset), fSize(aSize) {
    const int64_t parentSize = aParentStream.Size();
    // Both terms are already widened to 64 bits, so the sum is exact. In a parent of 100 bytes,
    // offset 90 with size 10 passes; size 11 gives 101 and is refused.
    const int64_t end = fOffset + fSize;
    if (fOffset < 0 || fSize < 0 || fOffset > parentSize || end > parentSize ||
        end > std::numeric_limits<int32_t>::max()) {
        throw Exception(u"Substream offset is out of range");
    }
}

TSubStream::~TSubStream() = default;

int64_t TSubStream::Read(void* buffer, int64_t count) {
    if (count <= 0) {
        return 0;
    }
    // fPosition stays within 0 .. fSize, so the difference is never negative; at the end of the
    // window count becomes 0 and the parent is not read.
    if (count > fSize - fPosition) {
        count = fSize - fPosition;
    }
    // Needed before each read, since another user of the parent may have moved it.
    fParent->SetPosition(fOffset + fPosition);
    const int64_t n = count > 0 ? fParent->Read(buffer, count) : 0;
    if (n > 0) {
        fPosition += n;
    }
    return n;
}

int64_t TSubStream::Write(const void* buffer, int64_t count) {
    (void)buffer;
    (void)count;
    throw Exception(u"Substream writing is not supported");
}

int64_t TSubStream::Seek(int64_t offset, TSeekOrigin origin) {
    int64_t position = 0;
    switch (origin) {
    case TSeekOrigin::soBeginning:
        position = offset;
        break;
    case TSeekOrigin::soCurrent:
        position = SaturatingAdd(fPosition, offset);
        break;
    case TSeekOrigin::soEnd:
        position = SaturatingSubtract(fSize, offset);
        break;
    }
    // In a window of 100 bytes, 10 from the end gives 90, while -10 from the end gives 110 and is
    // held at 100.
    fPosition = position < 0 ? 0 : (position > fSize ? fSize : position);
    return fPosition;
}

// ---------------------------------------------------------------------------------------------------
// TStreamGuard

TStreamGuard::TStreamGuard(TStream& aStream) : fStream(&aStream) {}

TStreamGuard::~TStreamGuard() = default;

int64_t TStreamGuard::Read(void* buffer, int64_t count) {
    // count > size - position is position + count > size without the sum.
    if (count > SaturatingSubtract(fStream->Size(), fStream->Position())) {
        RaiseStreamIndexOutOfBounds();
    }
    return fStream->Read(buffer, count);
}

int64_t TStreamGuard::Write(const void* buffer, int64_t count) {
    // With size 100 and position 90, 9 bytes pass and 10 raise; at the very end even an empty
    // write raises.
    if (count >= SaturatingSubtract(fStream->Size(), fStream->Position())) {
        RaiseStreamIndexOutOfBounds();
    }
    return fStream->Write(buffer, count);
}

int64_t TStreamGuard::Seek(int64_t offset, TSeekOrigin origin) {
    const int64_t size = fStream->Size();
    if (origin == TSeekOrigin::soCurrent) {
        // A negative offset can be refused too, when the position already lies beyond the end:
        // size 100, position 110 and offset -5 compare as -5 >= -10, and the message shows
        // 4294967291.
        if (offset != 0 && offset >= SaturatingSubtract(size, fStream->Position())) {
            // The offset as the formats' 32-bit value shows it; a wider one as it is.
            if (offset >= std::numeric_limits<int32_t>::min() &&
                offset <= std::numeric_limits<int32_t>::max()) {
                throw EStreamGuardException(Format(u"Stream index out of bounds \"%u\"",
                                                   {static_cast<uint32_t>(static_cast<int32_t>(offset))}));
            }
            throw EStreamGuardException(
                Format(u"Stream index out of bounds \"%u\"", {static_cast<uint64_t>(offset)}));
        }
    } else if (offset > size) {
        RaiseStreamIndexOutOfBounds();
    }
    return fStream->Seek(offset, origin);
}

} // namespace qm
