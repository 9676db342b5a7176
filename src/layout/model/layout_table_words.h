#pragma once
// The bodies of small layout sub-tables (Coverage, ClassDef, the glyph arrays of chained rules) read from
// a stream and written to one in bulk. The reader takes the bytes in pieces, each checked against what is
// left before anything is read or allocated, as bounded readers (fontdata/streams/font_streams.h) over a
// memory stream's own block; the writer gathers big-endian words in a buffer on the stack. Neither
// allocates per glyph id.

#include "fontdata/streams/font_streams.h"
#include "layout/model/layout_table_records.h"
#include "rtl/streams.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qm {

// The bytes from a stream's position on, taken in pieces whose sizes are checked against what is left
// before anything is read or allocated.
class TLayoutTableBodyReader {
public:
    explicit TLayoutTableBodyReader(TStream& aStream)
        : fStream(aStream), fMemory(dynamic_cast<TMemoryStream*>(&aStream)) {}

    // The next aCount bytes, valid until the next call; false when fewer are left: the stream then stands
    // at its end, as a read of a short stream leaves it.
    bool Take(int64_t aCount, TBoundedReader& aPiece) {
        const int64_t left = fStream.Remaining();
        if (aCount < 0 || aCount > left) {
            fStream.SetPosition(fStream.Position() + left);
            return false;
        }
        const int64_t at = fStream.Position();
        if (fMemory != nullptr) {
            fStream.SetPosition(at + aCount);
            aPiece = TBoundedReader({fMemory->Memory() + at, static_cast<size_t>(aCount)});
            return true;
        }
        fScratch.resize(static_cast<size_t>(aCount));
        fStream.ReadBuffer(fScratch.data(), aCount);
        aPiece = TBoundedReader(fScratch);
        return true;
    }
    // A record of a layout (fontdata/streams/font_record_layout.h); false when fewer bytes than its size
    // are left.
    template <class Layout, class Record> bool TakeRecord(const Layout& aLayout, Record& aRecord) {
        TBoundedReader piece;
        return Take(Layout::Size, piece) && piece.TryReadRecord(0, aLayout, aRecord).empty();
    }
    // A uint16 that stands alone (a format read to choose the head, a count before an array); false when
    // fewer than two bytes are left.
    bool TakeWord(uint16_t& aValue) {
        TBoundedReader piece;
        if (!Take(2, piece)) {
            return false;
        }
        aValue = piece.ReadUnchecked<uint16_t>(0);
        return true;
    }

private:
    TStream& fStream;
    TMemoryStream* fMemory;
    std::vector<uint8_t> fScratch;
};

// The range records of a format 2 Coverage body (kRangeRecordLayout) or ClassDef body
// (kClassRangeRecordLayout), which share one form, read in place.
class TLayoutRangeRecords {
public:
    TLayoutRangeRecords() = default;
    TLayoutRangeRecords(const TBoundedReader& aRecords, size_t aCount) : fRecords(aRecords), fCount(aCount) {}

    size_t Count() const { return fCount; }
    uint16_t Start(size_t aRecord) const { return Field(aRecord, kStartAt); }
    uint16_t End(size_t aRecord) const { return Field(aRecord, kEndAt); }
    // StartCoverageIndex, or the class.
    uint16_t Value(size_t aRecord) const { return Field(aRecord, kValueAt); }
    // The number of ids the records list together; a record whose end lies below its start lists none.
    int64_t IdCount() const {
        int64_t total = 0;
        for (size_t r = 0; r < fCount; ++r) {
            if (End(r) >= Start(r)) {
                total += End(r) - Start(r) + 1;
            }
        }
        return total;
    }

private:
    static constexpr int64_t kStartAt = kRangeRecordLayout.OffsetOf(u"startGlyphID");
    static constexpr int64_t kEndAt = kRangeRecordLayout.OffsetOf(u"endGlyphID");
    static constexpr int64_t kValueAt = kRangeRecordLayout.OffsetOf(u"startCoverageIndex");
    static_assert(kClassRangeRecordLayout.OffsetOf(u"class") == kValueAt);

    // The whole array was checked when it was taken.
    uint16_t Field(size_t aRecord, int64_t aAt) const {
        return fRecords.ReadUnchecked<uint16_t>(static_cast<int64_t>(aRecord) * kRangeRecordLayout.Size +
                                                aAt);
    }

    TBoundedReader fRecords;
    size_t fCount = 0;
};

// The records of a format 2 body after its head's count; no records when the count is 0 or the body is
// cut short (the stream then stands at its end).
inline TLayoutRangeRecords TakeLayoutRangeRecords(TLayoutTableBodyReader& aBody, uint16_t aRangeCount) {
    TBoundedReader records;
    if (aRangeCount == 0 ||
        !aBody.Take(kRangeRecordLayout.Size * static_cast<int64_t>(aRangeCount), records)) {
        return {};
    }
    return {records, aRangeCount};
}

// Gathers big-endian words and writes them in blocks; Flush writes what is left and must be called at the
// end.
class TLayoutTableWordWriter {
public:
    explicit TLayoutTableWordWriter(TStream& aStream) : fStream(aStream) {}
    TLayoutTableWordWriter(const TLayoutTableWordWriter&) = delete;
    TLayoutTableWordWriter& operator=(const TLayoutTableWordWriter&) = delete;

    void Word(uint16_t aValue) {
        if (fUsed == sizeof(fBuffer)) {
            Flush();
        }
        StoreBigEndian(fBuffer + fUsed, aValue);
        fUsed += 2;
    }
    // A record of a layout, stored whole in the buffer.
    template <class Layout, class Record> void WriteRecord(const Layout& aLayout, const Record& aRecord) {
        if (sizeof(fBuffer) - fUsed < Layout::Size) {
            Flush();
        }
        aLayout.Store({fBuffer + fUsed, Layout::Size}, aRecord);
        fUsed += Layout::Size;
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
