#include "variation/packed_data.h"

#include "fontdata/streams/font_streams.h"
#include "rtl/streams.h"

#include <algorithm>
#include <limits>

namespace qm {

namespace {

constexpr int32_t kMaxPointNumberCount = 32767;
constexpr int32_t kMaxPointRunLength = 128;
// A point-number difference above this is written in 16 bits; 128 itself still goes in a byte.
constexpr int32_t kMaxBytePointDifference = 128;
constexpr int32_t kMaxDeltaRunLength = 64;
// Joined runs stay one short of the control byte's limit.
constexpr int32_t kMaxJoinedDeltaRunLength = 63;
constexpr uint8_t kPointRunWords = 0x80;
// A count of 128 or more takes two bytes, the first with its high bit set.
constexpr uint16_t kPointCountWords = 0x8000;

enum class TDeltaKind : uint8_t { dkZero, dkByte, dkWord };

TDeltaKind DeltaKind(int32_t aValue) {
    if (aValue == 0) {
        return TDeltaKind::dkZero;
    }
    return IsInt8(aValue) ? TDeltaKind::dkByte : TDeltaKind::dkWord;
}

int64_t BytesLeft(TStream& aStream) {
    return aStream.Size() - aStream.Position();
}

// The longest run of values of the same kind from aStart, at most 64.
int32_t BasicDeltaRun(const int32_t* aValues, int32_t aCount, int32_t aStart) {
    const TDeltaKind kind = DeltaKind(aValues[aStart]);
    int32_t end = aStart + 1;
    const int32_t limit = std::min(aCount, aStart + kMaxDeltaRunLength);
    while (end < limit && DeltaKind(aValues[end]) == kind) {
        ++end;
    }
    return end - aStart;
}

// The length of the run that starts at aStart, after the basic run has absorbed what may be joined to it.
int32_t JoinedDeltaRun(const int32_t* aValues, int32_t aCount, int32_t aStart) {
    const TDeltaKind kind = DeltaKind(aValues[aStart]);
    int32_t length = BasicDeltaRun(aValues, aCount, aStart);
    if (kind == TDeltaKind::dkZero) {
        return length;
    }
    while (aStart + length < aCount) {
        const int32_t next = aStart + length;
        const TDeltaKind nextKind = DeltaKind(aValues[next]);
        const int32_t nextLength = BasicDeltaRun(aValues, aCount, next);
        const bool afterIs = next + 1 < aCount && DeltaKind(aValues[next + 1]) == kind;
        bool join = false;
        if (nextKind == kind) {
            join = length + nextLength <= kMaxJoinedDeltaRunLength;
        } else if (nextLength == 1 && afterIs && length + 1 <= kMaxJoinedDeltaRunLength) {
            // A byte run takes one zero in, a word run one byte value, when its own kind goes on after it.
            join = (kind == TDeltaKind::dkByte && nextKind == TDeltaKind::dkZero) ||
                   (kind == TDeltaKind::dkWord && nextKind == TDeltaKind::dkByte);
        }
        if (!join) {
            break;
        }
        length += nextKind == kind ? nextLength : 1;
    }
    return length;
}

void CheckDeltasFit(const int32_t* aValues, int32_t aCount) {
    for (int32_t i = 0; i < aCount; ++i) {
        if (!IsInt16(aValues[i])) {
            RaiseFontExceptionFmt(u"Delta %d does not fit in the 16 bits of packed deltas.", {aValues[i]});
        }
    }
}

// Calls aRun(kind, start, length) for every run of the written layout.
template <class F> void ForEachDeltaRun(const int32_t* aValues, int32_t aCount, F&& aRun) {
    CheckDeltasFit(aValues, aCount);
    int32_t i = 0;
    while (i < aCount) {
        const int32_t length = JoinedDeltaRun(aValues, aCount, i);
        aRun(DeltaKind(aValues[i]), i, length);
        i += length;
    }
}

void CheckPointNumbersFit(const TIntegerList& aPoints) {
    if (aPoints.Count() > kMaxPointNumberCount) {
        RaiseFontExceptionFmt(u"Too many point numbers (%d) for packed point numbers.", {aPoints.Count()});
    }
    int32_t previous = 0;
    for (int32_t i = 0; i < aPoints.Count(); ++i) {
        const int32_t value = aPoints[i] - previous;
        if (!IsUInt16(value)) {
            RaiseFontExceptionFmt(u"Point number %d cannot follow %d in packed point numbers.",
                                  {aPoints[i], previous});
        }
        previous = aPoints[i];
    }
}

} // namespace

void TPackedPointNumbers::Reset() {
    Clear();
    fUseAll = false;
}

void TPackedPointNumbers::AssignEx(const TPackedPointNumbers& aSource) {
    Assign(aSource);
    fUseAll = aSource.fUseAll;
}

bool TPackedPointNumbers::MatchesEx(const TPackedPointNumbers& aOther) const {
    if (fUseAll) {
        return aOther.fUseAll;
    }
    return Matches(aOther);
}

void TPackedPointNumbers::LoadFromFontStream(TStream& aStream) {
    const uint8_t first = ReadUInt8(aStream);
    if (first == 0) {
        fUseAll = true;
        return;
    }
    int32_t count = first;
    if (first >= 0x80) {
        count = ((first & 0x7F) << 8) + ReadUInt8(aStream);
    }
    // Every number takes at least one byte.
    if (count > BytesLeft(aStream)) {
        RaiseFontExceptionFmt(u"Packed point numbers: %d numbers in %d bytes.",
                              {count, static_cast<int32_t>(BytesLeft(aStream))});
    }
    SetCapacity(Count() + count);
    int64_t total = 0;
    const int32_t target = Count() + count;
    while (Count() < target) {
        const uint8_t control = ReadUInt8(aStream);
        const int32_t runLength = (control & 0x7F) + 1;
        const bool words = (control & kPointRunWords) != 0;
        for (int32_t i = 0; i < runLength; ++i) {
            total += words ? ReadUInt16BE(aStream) : ReadUInt8(aStream);
            if (total > std::numeric_limits<int32_t>::max()) {
                RaiseFontException(u"Packed point numbers: a point number is out of range.");
            }
            Add(static_cast<int32_t>(total));
        }
    }
}

void TPackedPointNumbers::AppendEncoded(std::vector<uint8_t>& aBytes) const {
    const int32_t count = fUseAll ? 0 : Count();
    if (count == 0) {
        aBytes.push_back(0);
        return;
    }
    CheckPointNumbersFit(*this);
    if (count < 128) {
        aBytes.push_back(static_cast<uint8_t>(count));
    } else {
        AppendBigEndian(aBytes, static_cast<uint16_t>(count | kPointCountWords));
    }
    auto difference = [this](int32_t i) { return i == 0 ? (*this)[0] : (*this)[i] - (*this)[i - 1]; };
    int32_t i = 0;
    while (i < count) {
        const bool words = difference(i) > kMaxBytePointDifference;
        int32_t length = 1;
        while (i + length < count && length < kMaxPointRunLength &&
               (difference(i + length) > kMaxBytePointDifference) == words) {
            ++length;
        }
        aBytes.push_back(static_cast<uint8_t>((length - 1) + (words ? kPointRunWords : 0)));
        for (int32_t j = i; j < i + length; ++j) {
            const int32_t value = difference(j);
            if (words) {
                AppendBigEndian(aBytes, static_cast<uint16_t>(value));
            } else {
                aBytes.push_back(static_cast<uint8_t>(value));
            }
        }
        i += length;
    }
}

void TPackedPointNumbers::SaveToFontStream(TStream& aStream) const {
    std::vector<uint8_t> bytes;
    AppendEncoded(bytes);
    aStream.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
}

int32_t TPackedPointNumbers::CalcDataSize() const {
    std::vector<uint8_t> bytes;
    AppendEncoded(bytes);
    return static_cast<int32_t>(bytes.size());
}

namespace {

void LoadIntegersQM13(TIntegerList& aList, TStream& aStream) {
    aList.Clear();
    const int32_t count = ReadInt32BE(aStream);
    if (count <= 0) {
        return;
    }
    if (static_cast<int64_t>(count) * 4 > BytesLeft(aStream)) {
        RaiseFontExceptionFmt(u"List of %d values runs past the end of the stream.", {count});
    }
    aList.SetCapacity(count);
    for (int32_t i = 0; i < count; ++i) {
        aList.Add(ReadInt32BE(aStream));
    }
}

// One packing of aTotal values appended to aList.
void LoadDeltaPacking(TIntegerList& aList, TStream& aStream, int32_t aTotal) {
    int32_t read = 0;
    while (read < aTotal) {
        const uint8_t control = ReadUInt8(aStream);
        const int32_t runLength = (control & kDeltaRunCountMask) + 1;
        if (read + runLength > aTotal) {
            RaiseFontExceptionFmt(u"Packed deltas: a run of %d values passes the %d values expected.",
                                  {runLength, aTotal});
        }
        if ((control & kDeltaRunZeros) != 0) {
            for (int32_t i = 0; i < runLength; ++i) {
                aList.Add(0);
            }
        } else if ((control & kDeltaRunWords) != 0) {
            for (int32_t i = 0; i < runLength; ++i) {
                aList.Add(ReadInt16BE(aStream));
            }
        } else {
            for (int32_t i = 0; i < runLength; ++i) {
                aList.Add(ReadInt8(aStream));
            }
        }
        read += runLength;
    }
}

} // namespace

void TPackedPointNumbers::LoadFromStreamQM13(TStream& aStream) {
    LoadIntegersQM13(*this, aStream);
}

void TPackedDeltas::LoadFromStream(TStream& aStream, int32_t aTotal) {
    const int32_t total = std::max(aTotal, 0);
    SetCapacity(Count() + 2 * total);
    LoadDeltaPacking(*this, aStream, total);
    LoadDeltaPacking(*this, aStream, total);
}

void TPackedDeltas::AppendEncoded(const int32_t* aValues, int32_t aCount, std::vector<uint8_t>& aBytes) {
    ForEachDeltaRun(aValues, aCount, [&](TDeltaKind aKind, int32_t aStart, int32_t aLength) {
        const auto countBits = static_cast<uint8_t>(aLength - 1);
        switch (aKind) {
        case TDeltaKind::dkZero:
            aBytes.push_back(countBits + kDeltaRunZeros);
            break;
        case TDeltaKind::dkWord:
            aBytes.push_back(countBits + kDeltaRunWords);
            for (int32_t i = aStart; i < aStart + aLength; ++i) {
                AppendBigEndian(aBytes, static_cast<int16_t>(aValues[i]));
            }
            break;
        case TDeltaKind::dkByte:
            aBytes.push_back(countBits);
            for (int32_t i = aStart; i < aStart + aLength; ++i) {
                aBytes.push_back(static_cast<uint8_t>(aValues[i] & 0xFF));
            }
            break;
        }
    });
}

int32_t TPackedDeltas::EncodedSize(const int32_t* aValues, int32_t aCount) {
    int32_t size = 0;
    ForEachDeltaRun(aValues, aCount, [&](TDeltaKind aKind, int32_t, int32_t aLength) {
        size += 1 + (aKind == TDeltaKind::dkZero ? 0 : aKind == TDeltaKind::dkWord ? 2 * aLength : aLength);
    });
    return size;
}

void TPackedDeltas::SaveToStream(TStream& aStream) const {
    const std::vector<int32_t> values(begin(), end());
    std::vector<uint8_t> bytes;
    AppendEncoded(values.data(), Count(), bytes);
    aStream.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
}

void TPackedDeltas::LoadFromStreamQM13(TStream& aStream) {
    LoadIntegersQM13(*this, aStream);
}

} // namespace qm
