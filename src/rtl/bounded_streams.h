#pragma once
// Two streams that keep their users inside bounds: TSubStream, a read-only window onto a part of another
// stream (a table of a font file, a block of a project file), and TStreamGuard, a pass-through stream
// that refuses reads, writes and seeks that go beyond the end of the stream it guards.
//
// Both take their offsets and sizes as the 32-bit values the font and project formats store and work in
// 64 bits inside, so no sum of an offset and a size can wrap. A refused call raises before anything
// moves: the positions stay where they were.

#include "rtl/exceptions.h"
#include "rtl/streams.h"

#include <cstdint>

namespace qm {

QM_DECLARE_EXCEPTION(EStreamGuardException, Exception)

// The bytes aOffset .. aOffset + aSize - 1 of a parent stream (not owned), read as a stream of its own
// whose positions run from 0 to aSize. Reading moves the parent's position; nothing else touches it.
class TSubStream : public TStream {
public:
    // Raises Exception "Substream offset is out of range" when the window does not lie inside the
    // parent: a negative offset or size, an offset or an end beyond the parent's size, or an end beyond
    // what a 32-bit offset can address. A window that ends exactly at the parent's end is valid.
    TSubStream(TStream& aParentStream, int32_t aOffset, int32_t aSize);
    ~TSubStream() override;

    // At most the bytes left in the window, never a byte of the parent behind it. A parent that holds
    // fewer bytes than the window promised simply gives fewer.
    int64_t Read(void* buffer, int64_t count) override;
    // Raises Exception "Substream writing is not supported".
    int64_t Write(const void* buffer, int64_t count) override;
    // From the beginning: offset; from the current position: position + offset; from the end:
    // size - offset (the offset counts back from the end of the window). The result is clamped to
    // 0 .. size and returned.
    int64_t Seek(int64_t offset, TSeekOrigin origin) override;
    int64_t Size() override { return fSize; }

    TStream& Parent() const { return *fParent; }
    int64_t Offset() const { return fOffset; }

private:
    TStream* fParent;
    int64_t fOffset;
    int64_t fSize;
    int64_t fPosition = 0;
};

// Forwards to a stream (not owned) what stays inside it; everything else raises EStreamGuardException
// "Stream index out of bounds" before the guarded stream moves.
class TStreamGuard : public TStream {
public:
    explicit TStreamGuard(TStream& aStream);
    ~TStreamGuard() override;

    // Refused when position + count is greater than the size: a read may end exactly at the end.
    int64_t Read(void* buffer, int64_t count) override;
    // Refused when position + count is greater than or equal to the size: a guarded write may neither
    // reach the end nor grow the stream.
    int64_t Write(const void* buffer, int64_t count) override;
    // From the beginning or the end: refused when offset is greater than the size. From the current
    // position: a non-zero offset that lands on or beyond the end is refused with "Stream index out of
    // bounds \"%u\"" of the offset; an offset of 0 never is. What passes goes to the guarded stream as
    // it came.
    int64_t Seek(int64_t offset, TSeekOrigin origin) override;
    int64_t Size() override { return fStream->Size(); }

    TStream& Guarded() const { return *fStream; }

private:
    TStream* fStream;
};

} // namespace qm
