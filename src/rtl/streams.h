#pragma once
// Byte streams: the abstract TStream and its memory and file streams.
//
// Read returns the number of bytes it could read, Write the number it wrote; ReadBuffer and WriteBuffer
// raise EReadError / EWriteError when the whole count cannot be moved. Memory streams keep their bytes
// and position in the base class, so the typed readers and writers of the font and project formats can
// move small values without a virtual call (TStream::ReadDirect / WriteDirect).

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace qm {

enum class TSeekOrigin : uint8_t { soBeginning, soCurrent, soEnd };

class TStream {
public:
    TStream() = default;
    TStream(const TStream&) = delete;
    TStream& operator=(const TStream&) = delete;
    virtual ~TStream();

    virtual int64_t Read(void* buffer, int64_t count) = 0;
    virtual int64_t Write(const void* buffer, int64_t count) = 0;
    virtual int64_t Seek(int64_t offset, TSeekOrigin origin) = 0;

    int64_t Position() { return fIsMemory ? fMemPosition : Seek(0, TSeekOrigin::soCurrent); }
    void SetPosition(int64_t position);
    virtual int64_t Size();
    // Changes the size; raises EStreamError when the stream cannot.
    virtual void SetSize(int64_t newSize);
    // Bytes from the position to the end (0 when the position is past the end).
    int64_t Remaining();

    // Reads or writes exactly count bytes, or raises EReadError / EWriteError.
    void ReadBuffer(void* buffer, int64_t count) {
        if (!ReadDirect(buffer, count)) {
            ReadBufferSlow(buffer, count);
        }
    }
    void WriteBuffer(const void* buffer, int64_t count) {
        if (!WriteDirect(buffer, count)) {
            WriteBufferSlow(buffer, count);
        }
    }

    // Copies count bytes from the source's position; count 0 copies the whole source from its start.
    // Returns the number of bytes copied. Moves data in chunks of at most 1 MiB.
    int64_t CopyFrom(TStream& source, int64_t count = 0);

    // The fast path of memory streams: copies count bytes when the stream is a memory stream that holds
    // them all; returns false (changing nothing) otherwise.
    bool ReadDirect(void* buffer, int64_t count) {
        if (!fIsMemory || count < 0 || fMemPosition < 0 || count > fMemSize - fMemPosition) {
            return false;
        }
        if (count == 0) {
            return true; // an empty stream has no memory, and memcpy may not be handed a null pointer
        }
        std::memcpy(buffer, fMemData + fMemPosition, static_cast<size_t>(count));
        fMemPosition += count;
        return true;
    }
    // Writes into a memory stream when the bytes fit its current capacity.
    bool WriteDirect(const void* buffer, int64_t count) {
        if (!fIsMemory || count < 0 || fMemPosition < 0 || count > fMemCapacity - fMemPosition ||
            fMemPosition > fMemSize) {
            return false;
        }
        if (count == 0) {
            return true;
        }
        std::memcpy(fMemData + fMemPosition, buffer, static_cast<size_t>(count));
        fMemPosition += count;
        if (fMemPosition > fMemSize) {
            fMemSize = fMemPosition;
        }
        return true;
    }

protected:
    // Memory streams keep their state here (fIsMemory set by them).
    bool fIsMemory = false;
    uint8_t* fMemData = nullptr;
    int64_t fMemSize = 0;
    int64_t fMemCapacity = 0;
    int64_t fMemPosition = 0;

private:
    void ReadBufferSlow(void* buffer, int64_t count);
    void WriteBufferSlow(const void* buffer, int64_t count);
};

// A stream over a block of memory that it owns and grows as needed.
class TMemoryStream : public TStream {
public:
    TMemoryStream();
    ~TMemoryStream() override;

    int64_t Read(void* buffer, int64_t count) override;
    int64_t Write(const void* buffer, int64_t count) override;
    int64_t Seek(int64_t offset, TSeekOrigin origin) override;
    int64_t Size() override { return fMemSize; }
    void SetSize(int64_t newSize) override;

    uint8_t* Memory() { return fMemData; }
    const uint8_t* Memory() const { return fMemData; }
    int64_t Capacity() const { return fMemCapacity; }
    void SetCapacity(int64_t newCapacity);
    // Makes the stream count bytes longer without writing them and returns where they start, for a
    // producer that fills them in place (the bytes are undefined until it does); the position stays.
    uint8_t* ExtendUninitialized(int64_t count);
    // Empties the stream and frees its memory.
    void Clear();

    // Replaces the content by the whole of the stream / file; the position is 0 afterwards.
    void LoadFromStream(TStream& stream);
    void LoadFromFile(const std::u16string& fileName);
    // Writes the whole content.
    void SaveToStream(TStream& stream);
    void SaveToFile(const std::u16string& fileName);

    std::vector<uint8_t> ToBytes() const;

private:
    void Grow(int64_t needed);
};

// A memory stream that starts with a copy of the given bytes.
class TBytesStream : public TMemoryStream {
public:
    TBytesStream() = default;
    explicit TBytesStream(const std::vector<uint8_t>& bytes);
    std::vector<uint8_t> Bytes() const { return ToBytes(); }
};

// Open modes of file streams.
enum class TFileMode : uint8_t {
    fmCreate,        // create or truncate, read and write
    fmOpenRead,      // existing file, read only
    fmOpenWrite,     // existing file, write only
    fmOpenReadWrite, // existing file, read and write
};

class TFileStream : public TStream {
public:
    // Raises EFOpenError / EFCreateError with the file name and the system's reason.
    TFileStream(const std::u16string& fileName, TFileMode mode);
    ~TFileStream() override;

    int64_t Read(void* buffer, int64_t count) override;
    int64_t Write(const void* buffer, int64_t count) override;
    int64_t Seek(int64_t offset, TSeekOrigin origin) override;
    void SetSize(int64_t newSize) override;

    const std::u16string& FileName() const { return fFileName; }
    int Handle() const { return fHandle; }
    // Forces the written bytes to the disk.
    void Flush();

private:
    std::u16string fFileName;
    int fHandle = -1;
};

// The text of the system's last error (errno), for messages.
std::u16string SysErrorMessage(int errorCode);

} // namespace qm
