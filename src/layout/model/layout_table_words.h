#pragma once
// Big-endian 16-bit words of small layout sub-tables (Coverage, ClassDef) read and written in bulk:
// the reader takes the bytes straight from a memory stream's block, and the writer gathers words in
// a buffer on the stack, so that neither allocates per glyph id.

#include "rtl/streams.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qm {

inline uint16_t LayoutWordAt(const uint8_t* aBytes, size_t aWordIndex) {
    return static_cast<uint16_t>(aBytes[2 * aWordIndex] << 8 | aBytes[2 * aWordIndex + 1]);
}

// The bytes from a stream's position on, taken in pieces whose sizes are checked against what is left
// before anything is read or allocated.
class TLayoutTableBodyReader {
public:
    explicit TLayoutTableBodyReader(TStream& aStream)
        : fStream(aStream), fMemory(dynamic_cast<TMemoryStream*>(&aStream)) {}

    // The next aCount bytes, valid until the next call, or nullptr when fewer are left: the stream then
    // stands at its end, as a read of a short stream leaves it.
    const uint8_t* Take(int64_t aCount) {
        const int64_t left = fStream.Remaining();
        if (aCount < 0 || aCount > left) {
            fStream.SetPosition(fStream.Position() + left);
            return nullptr;
        }
        const int64_t at = fStream.Position();
        if (fMemory != nullptr) {
            fStream.SetPosition(at + aCount);
            return fMemory->Memory() + at;
        }
        fScratch.resize(static_cast<size_t>(aCount));
        fStream.ReadBuffer(fScratch.data(), aCount);
        return fScratch.data();
    }
    // One word; false when fewer than two bytes are left.
    bool TakeWord(uint16_t& aValue) {
        const uint8_t* bytes = Take(2);
        if (bytes == nullptr) {
            return false;
        }
        aValue = LayoutWordAt(bytes, 0);
        return true;
    }

private:
    TStream& fStream;
    TMemoryStream* fMemory;
    std::vector<uint8_t> fScratch;
};

// Gathers words and writes them in blocks; Flush writes what is left and must be called at the end.
class TLayoutTableWordWriter {
public:
    explicit TLayoutTableWordWriter(TStream& aStream) : fStream(aStream) {}
    TLayoutTableWordWriter(const TLayoutTableWordWriter&) = delete;
    TLayoutTableWordWriter& operator=(const TLayoutTableWordWriter&) = delete;

    void Word(uint16_t aValue) {
        if (fUsed == sizeof(fBuffer)) {
            Flush();
        }
        fBuffer[fUsed] = static_cast<uint8_t>(aValue >> 8);
        fBuffer[fUsed + 1] = static_cast<uint8_t>(aValue);
        fUsed += 2;
    }
    void Flush() {
        fStream.WriteBuffer(fBuffer, static_cast<int64_t>(fUsed));
        fUsed = 0;
    }

private:
    TStream& fStream;
    size_t fUsed = 0;
    uint8_t fBuffer[4096];
};

} // namespace qm
