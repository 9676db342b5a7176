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

// The range records of a format 2 Coverage or ClassDef body, which share one layout: uint16
// StartGlyphID, uint16 EndGlyphID, then a uint16 value (StartCoverageIndex, or the Class).
struct TLayoutRangeRecords {
    const uint8_t* Bytes = nullptr;
    size_t Count = 0;

    uint16_t Start(size_t aRecord) const { return LayoutWordAt(Bytes, 3 * aRecord); }
    uint16_t End(size_t aRecord) const { return LayoutWordAt(Bytes, 3 * aRecord + 1); }
    uint16_t Value(size_t aRecord) const { return LayoutWordAt(Bytes, 3 * aRecord + 2); }
    // The number of ids the records list together; a record whose end lies below its start lists none.
    int64_t IdCount() const {
        int64_t total = 0;
        for (size_t r = 0; r < Count; ++r) {
            if (End(r) >= Start(r)) {
                total += End(r) - Start(r) + 1;
            }
        }
        return total;
    }
};

// The uint16 record count and the records of a format 2 body; no records when the count is 0 or the
// body is cut short (the stream then stands at its end).
inline TLayoutRangeRecords TakeLayoutRangeRecords(TLayoutTableBodyReader& aBody) {
    uint16_t rangeCount = 0;
    if (!aBody.TakeWord(rangeCount) || rangeCount == 0) {
        return {};
    }
    const uint8_t* records = aBody.Take(6 * static_cast<int64_t>(rangeCount));
    if (records == nullptr) {
        return {};
    }
    return {records, rangeCount};
}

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
