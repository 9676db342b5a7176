/*
 * Moves bytes to and from memory blocks and POSIX file descriptors through one Read, Write and
 * Seek contract. ReadBuffer and WriteBuffer try the inline memory copy first and fall back to the
 * slow loops here, which call the virtual Read or Write until the whole count has moved, or throw.
 * Memory streams share the base class fields with those inline paths, so both sides must keep the
 * size within the capacity. Loading and saving combine these parts: a file stream is opened, and
 * its bytes are moved in one exact call.
 */
#include "rtl/streams.h"

#include "rtl/exceptions.h"
#include "rtl/files.h"
#include "rtl/format.h"
#include "rtl/strings.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qm {

namespace {

constexpr int64_t kCopyChunk = 1 << 20;

std::u16string FileErrorText(std::u16string_view pattern, const std::u16string& fileName, int error) {
    return Format(pattern, {fileName, SysErrorMessage(error)});
}

} // namespace

TStream::~TStream() = default;

// The position is not clamped for memory streams: one past the end is legal, and a later Read
// there returns 0 while a Write fills the gap.
void TStream::SetPosition(int64_t position) {
    if (fIsMemory) {
        fMemPosition = position;
    } else {
        Seek(position, TSeekOrigin::soBeginning);
    }
}

// Measures by seeking to the end and back, so the position is restored. TFileStream relies on this
// version, while TMemoryStream returns its size field.
int64_t TStream::Size() {
    int64_t here = Seek(0, TSeekOrigin::soCurrent);
    int64_t end = Seek(0, TSeekOrigin::soEnd);
    Seek(here, TSeekOrigin::soBeginning);
    return end;
}

void TStream::SetSize(int64_t) {
    throw EStreamError(u"Stream size cannot be changed");
}

int64_t TStream::Remaining() {
    int64_t rest = Size() - Position();
    return rest > 0 ? rest : 0;
}

void TStream::ReadBufferSlow(void* buffer, int64_t count) {
    // ReadDirect has already refused the request, so a memory stream gets here when the range is
    // not fully available.
    if (fIsMemory) {
        // A memory stream knows at once that it cannot deliver: fail without moving.
        throw EReadError(std::u16string(SReadError));
    }
    auto* p = static_cast<uint8_t*>(buffer);
    int64_t done = 0;
    while (done < count) {
        int64_t n = Read(p + done, count - done);
        // Zero means the end of the data and also a failed read, so both raise. Bytes read before
        // that stay consumed.
        if (n <= 0) {
            throw EReadError(std::u16string(SReadError));
        }
        done += n;
    }
}

// Memory streams arrive here when a write needs more capacity or starts past the end; their Write
// then grows the block and takes the whole count in one pass.
void TStream::WriteBufferSlow(const void* buffer, int64_t count) {
    const auto* p = static_cast<const uint8_t*>(buffer);
    int64_t done = 0;
    while (done < count) {
        int64_t n = Write(p + done, count - done);
        if (n <= 0) {
            throw EWriteError(std::u16string(SWriteError));
        }
        done += n;
    }
}

int64_t TStream::CopyFrom(TStream& source, int64_t count) {
    // With an empty source the count stays 0, the loop is skipped and the result is 0.
    if (count == 0) {
        source.SetPosition(0);
        count = source.Size();
    }
    std::vector<uint8_t> chunk(static_cast<size_t>(std::min(count, kCopyChunk)));
    int64_t done = 0;
    while (done < count) {
        // A count of 2.5 MiB moves as 1, 1 and 0.5 MiB. Both calls are exact or throw, so done
        // advances by the full n.
        int64_t n = std::min(count - done, kCopyChunk);
        source.ReadBuffer(chunk.data(), n);
        WriteBuffer(chunk.data(), n);
        done += n;
    }
    return done;
}

TMemoryStream::TMemoryStream() {
    fIsMemory = true;
}

TMemoryStream::~TMemoryStream() {
    std::free(fMemData);
}

int64_t TMemoryStream::Read(void* buffer, int64_t count) {
    if (count <= 0 || fMemPosition < 0 || fMemPosition >= fMemSize) {
        return 0;
    }
    int64_t n = std::min(count, fMemSize - fMemPosition);
    std::memcpy(buffer, fMemData + fMemPosition, static_cast<size_t>(n));
    fMemPosition += n;
    return n;
}

int64_t TMemoryStream::Write(const void* buffer, int64_t count) {
    if (count <= 0 || fMemPosition < 0) {
        return 0;
    }
    // With size 3 and position 5, writing 2 bytes gives end 7: bytes 3 and 4 are zeroed, 5 and 6
    // are written, and the size becomes 7. Growing comes first because the gap may lie beyond the
    // old block.
    int64_t end = fMemPosition + count;
    if (end > fMemCapacity) {
        Grow(end);
    }
    if (fMemPosition > fMemSize) {
        // Writing past the end leaves no undefined bytes in the gap.
        std::memset(fMemData + fMemSize, 0, static_cast<size_t>(fMemPosition - fMemSize));
    }
    std::memcpy(fMemData + fMemPosition, buffer, static_cast<size_t>(count));
    fMemPosition = end;
    if (end > fMemSize) {
        fMemSize = end;
    }
    return count;
}

// No bounds are checked. A negative position is stored as it is, and Read and Write then return 0.
int64_t TMemoryStream::Seek(int64_t offset, TSeekOrigin origin) {
    switch (origin) {
    case TSeekOrigin::soBeginning:
        fMemPosition = offset;
        break;
    case TSeekOrigin::soCurrent:
        fMemPosition += offset;
        break;
    case TSeekOrigin::soEnd:
        fMemPosition = fMemSize + offset;
        break;
    }
    return fMemPosition;
}

void TMemoryStream::SetSize(int64_t newSize) {
    if (newSize < 0) {
        throw EStreamError(u"Stream size cannot be negative");
    }
    if (newSize > fMemCapacity) {
        SetCapacity(newSize);
    }
    // Spare capacity may still hold bytes from before an earlier shrink, so the added range is
    // cleared even when nothing was allocated.
    if (newSize > fMemSize) {
        std::memset(fMemData + fMemSize, 0, static_cast<size_t>(newSize - fMemSize));
    }
    fMemSize = newSize;
    if (fMemPosition > newSize) {
        fMemPosition = newSize;
    }
}

void TMemoryStream::SetCapacity(int64_t newCapacity) {
    // The capacity never drops below the size, so this call cannot cut off content.
    if (newCapacity < fMemSize) {
        newCapacity = fMemSize;
    }
    // Zero is handled apart because the result of realloc with size 0 depends on the C library.
    if (newCapacity == 0) {
        std::free(fMemData);
        fMemData = nullptr;
        fMemCapacity = 0;
        return;
    }
    // The result goes into a separate pointer: when realloc fails, the old block is still valid
    // and the stream keeps it.
    void* p = std::realloc(fMemData, static_cast<size_t>(newCapacity));
    if (p == nullptr) {
        throw EOutOfMemory(std::u16string(SMemoryStreamError));
    }
    fMemData = static_cast<uint8_t*>(p);
    fMemCapacity = newCapacity;
}

// The returned pointer holds until the block is next reallocated or freed, so fill the bytes
// before writing more to the stream.
uint8_t* TMemoryStream::ExtendUninitialized(int64_t count) {
    if (count < 0) {
        throw EStreamError(u"Stream size cannot be negative");
    }
    const int64_t end = fMemSize + count;
    if (end > fMemCapacity) {
        Grow(end);
    }
    uint8_t* start = fMemData + fMemSize;
    fMemSize = end;
    return start;
}

void TMemoryStream::Grow(int64_t needed) {
    // Grow geometrically so that appending small values stays linear overall.
    int64_t capacity = std::max<int64_t>(needed, fMemCapacity + fMemCapacity / 2);
    // Rounds up to a multiple of 4096. With capacity 4096 and 4097 bytes needed, the larger
    // candidate is 6144, which becomes 8192.
    capacity = (capacity + 0xFFF) & ~int64_t(0xFFF);
    SetCapacity(capacity);
}

// Unlike SetSize(0), which keeps the block for reuse, this gives the memory back.
void TMemoryStream::Clear() {
    std::free(fMemData);
    fMemData = nullptr;
    fMemSize = 0;
    fMemCapacity = 0;
    fMemPosition = 0;
}

void TMemoryStream::LoadFromStream(TStream& stream) {
    stream.SetPosition(0);
    int64_t n = stream.Size();
    SetSize(n);
    if (n > 0) {
        stream.ReadBuffer(fMemData, n);
    }
    fMemPosition = 0;
}

void TMemoryStream::LoadFromFile(const std::u16string& fileName) {
    TFileStream file(fileName, TFileMode::fmOpenRead);
    LoadFromStream(file);
}

// Writes at the target's current position and leaves this stream's own position alone.
void TMemoryStream::SaveToStream(TStream& stream) {
    if (fMemSize > 0) {
        stream.WriteBuffer(fMemData, fMemSize);
    }
}

void TMemoryStream::SaveToFile(const std::u16string& fileName) {
    TFileStream file(fileName, TFileMode::fmCreate);
    SaveToStream(file);
}

std::vector<uint8_t> TMemoryStream::ToBytes() const {
    return std::vector<uint8_t>(fMemData, fMemData + fMemSize);
}

TBytesStream::TBytesStream(const std::vector<uint8_t>& bytes) {
    // The position stays 0 after the copy, so reading starts at the first byte.
    if (!bytes.empty()) {
        SetSize(static_cast<int64_t>(bytes.size()));
        std::memcpy(fMemData, bytes.data(), bytes.size());
    }
}

TFileStream::TFileStream(const std::u16string& fileName, TFileMode mode) : fFileName(fileName) {
    // O_CLOEXEC keeps the descriptor from leaking into programs started with exec.
    int flags = O_CLOEXEC;
    switch (mode) {
    case TFileMode::fmCreate:
        flags |= O_RDWR | O_CREAT | O_TRUNC;
        break;
    case TFileMode::fmOpenRead:
        flags |= O_RDONLY;
        break;
    case TFileMode::fmOpenWrite:
        flags |= O_WRONLY;
        break;
    case TFileMode::fmOpenReadWrite:
        flags |= O_RDWR;
        break;
    }
    fHandle = ::open(NativePath(fileName).c_str(), flags, 0644);
    if (fHandle < 0) {
        // errno is saved at once, since the calls that build the message may overwrite it.
        int error = errno;
        if (mode == TFileMode::fmCreate) {
            throw EFCreateError(FileErrorText(SFCreateError, fileName, error));
        }
        throw EFOpenError(FileErrorText(SFOpenError, fileName, error));
    }
    struct stat st {};
    // Opening a directory read-only succeeds on POSIX systems, so it is rejected here. The handle
    // is closed by hand because the destructor does not run when a constructor throws.
    if (::fstat(fHandle, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fHandle);
        fHandle = -1;
        throw EFOpenError(FileErrorText(SFOpenError, fileName, EISDIR));
    }
}

TFileStream::~TFileStream() {
    if (fHandle >= 0) {
        ::close(fHandle);
    }
}

// A read interrupted by a signal before any data arrives is retried. Other errors return 0, the
// same as the end of the file, and ReadBuffer turns that into EReadError.
int64_t TFileStream::Read(void* buffer, int64_t count) {
    if (count <= 0) {
        return 0;
    }
    ssize_t n;
    do {
        n = ::read(fHandle, buffer, static_cast<size_t>(count));
    } while (n < 0 && errno == EINTR);
    return n < 0 ? 0 : n;
}

int64_t TFileStream::Write(const void* buffer, int64_t count) {
    if (count <= 0) {
        return 0;
    }
    ssize_t n;
    do {
        n = ::write(fHandle, buffer, static_cast<size_t>(count));
    } while (n < 0 && errno == EINTR);
    return n < 0 ? 0 : n;
}

// Returns the new offset from the start, or -1 when lseek fails.
int64_t TFileStream::Seek(int64_t offset, TSeekOrigin origin) {
    int whence = origin == TSeekOrigin::soBeginning
                     ? SEEK_SET
                     : (origin == TSeekOrigin::soCurrent ? SEEK_CUR : SEEK_END);
    off_t r = ::lseek(fHandle, static_cast<off_t>(offset), whence);
    return r < 0 ? -1 : static_cast<int64_t>(r);
}

void TFileStream::SetSize(int64_t newSize) {
    if (::ftruncate(fHandle, static_cast<off_t>(newSize)) != 0) {
        throw EStreamError(u"Stream size error: " + SysErrorMessage(errno));
    }
    // ftruncate does not move the file offset. Without this step a write after shrinking would
    // start past the new end and leave a gap.
    if (Position() > newSize) {
        Seek(newSize, TSeekOrigin::soBeginning);
    }
}

void TFileStream::Flush() {
    if (::fsync(fHandle) != 0) {
        throw EWriteError(u"Cannot flush file \"" + fFileName + u"\". " + SysErrorMessage(errno));
    }
}

// The text is converted to UTF-16 before the local buffer goes out of scope.
std::u16string SysErrorMessage(int errorCode) {
    char buf[256];
    // The GNU strerror_r returns the text, which may or may not be the buffer.
    const char* text = strerror_r(errorCode, buf, sizeof buf);
    return Utf8ToUtf16(text);
}

} // namespace qm
