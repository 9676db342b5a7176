#include "fontdata/records/loca_offsets.h"

#include "fontdata/streams/font_streams.h"
#include "rtl/exceptions.h"
#include "rtl/format.h"
#include "rtl/streams.h"

#include <limits>
#include <vector>

namespace qm {

namespace {

// The short form stores offset / 2 in a uint16, so a padded offset must stay below 0x20000.
constexpr int64_t kShortOffsetLimit = 0x20000;

// Reads count entries of entrySize bytes in one piece, after checking that the stream holds them and
// that the list can take them.
std::vector<uint8_t> ReadCheckedEntries(TStream& stream, int64_t count, int64_t entrySize, int32_t listCount,
                                        const char16_t* what) {
    const int64_t remaining = stream.Remaining();
    if (count > remaining / entrySize) {
        throw EReadError(qm::Format(u"%s: %d entries of %d bytes exceed the %d bytes left in the stream",
                                    {what, count, entrySize, remaining}));
    }
    if (count > std::numeric_limits<int32_t>::max() - int64_t{listCount}) {
        throw EReadError(qm::Format(u"%s: %d entries are too many for one list", {what, count}));
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(count * entrySize));
    stream.ReadBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
    return bytes;
}

} // namespace

void TOffsets::Finalize() {
    fFormat = TOffsetFormat::ofuint16;
    fOffsets16.Clear();
    if (Count() == 0) {
        return;
    }
    if (Last() >= kShortOffsetLimit) {
        fFormat = TOffsetFormat::ofuint32;
        return;
    }
    fOffsets16.SetCapacity(Count());
    // Every glyph starts at an even offset: the shift grows by one after each glyph of odd length.
    int64_t shift = 0;
    for (int32_t offset : *this) {
        const int64_t padded = (int64_t{offset} + shift + 1) & ~int64_t{1};
        shift = padded - offset;
        // Checked at every entry, not only the last: an unordered or negative offset must not be
        // truncated into a uint16.
        if (padded < 0 || padded >= kShortOffsetLimit) {
            fFormat = TOffsetFormat::ofuint32;
            fOffsets16.Clear();
            return;
        }
        fOffsets16.Add(static_cast<int32_t>(padded));
    }
}

int64_t TOffsets::Size() const {
    return int64_t{Count()} * (fFormat == TOffsetFormat::ofuint16 ? 2 : 4);
}

void TOffsets::SaveToFontStream(TStream& aStream) const {
    std::vector<uint8_t> bytes;
    if (fFormat == TOffsetFormat::ofuint16) {
        // Stale padded offsets would give a table that disagrees with Size and with the glyph data.
        if (fOffsets16.Count() != Count()) {
            throw EInvalidOperation(qm::Format(u"Offsets not finalized: %d offsets, %d padded offsets",
                                               {Count(), fOffsets16.Count()}));
        }
        bytes.resize(static_cast<size_t>(fOffsets16.Count()) * 2);
        uint8_t* p = bytes.data();
        for (int32_t padded : fOffsets16) {
            StoreBigEndian(p, static_cast<uint16_t>(padded / 2));
            p += 2;
        }
    } else {
        bytes.resize(static_cast<size_t>(Count()) * 4);
        uint8_t* p = bytes.data();
        for (int32_t offset : *this) {
            StoreBigEndian(p, static_cast<uint32_t>(offset));
            p += 4;
        }
    }
    aStream.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
}

void TOffsets::LoadFromFontStream(TStream& aStream, int32_t aCount, TOffsetFormat aFormat) {
    if (aCount < 0) {
        return;
    }
    const int64_t n = int64_t{aCount} + 1;
    const bool isShort = aFormat == TOffsetFormat::ofuint16;
    const std::vector<uint8_t> bytes =
        ReadCheckedEntries(aStream, n, isShort ? 2 : 4, Count(), u"Glyph data offsets");
    SetCapacity(static_cast<int32_t>(Count() + n));
    const uint8_t* p = bytes.data();
    for (int64_t i = 0; i < n; ++i) {
        if (isShort) {
            Add(int32_t{LoadBigEndian<uint16_t>(p)} * 2);
            p += 2;
        } else {
            Add(LoadBigEndian<int32_t>(p));
            p += 4;
        }
    }
}

void TOffsets::LoadFromStreamQM13(TStream& aStream) {
    ReadIntegerListBigEndian(*this, aStream);
}

void ReadIntegerListBigEndian(TIntegerList& aList, TStream& aStream) {
    aList.Clear();
    uint8_t head[4];
    aStream.ReadBuffer(head, 4);
    const auto n = LoadBigEndian<int32_t>(head);
    if (n <= 0) {
        return;
    }
    const std::vector<uint8_t> bytes = ReadCheckedEntries(aStream, n, 4, 0, u"Integer list");
    aList.SetCapacity(n);
    for (int32_t i = 0; i < n; ++i) {
        aList.Add(LoadBigEndian<int32_t>(bytes.data() + 4 * static_cast<size_t>(i)));
    }
}

} // namespace qm
