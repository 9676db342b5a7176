#pragma once
// The two run-length encodings inside a glyph's block of gvar variation data: packed point numbers (which
// entries of a header carry explicit deltas) and packed deltas (their x and y values).
//
// Packed point numbers: a count (0 = all entries; one byte below 128, else two bytes with the high bit
// set), then runs of point-number differences, each a control byte (bit 7: 16-bit values; low 7 bits:
// values - 1) and its unsigned values. Packed deltas: runs, each a control byte (0x80: zeros, no bytes;
// 0x40: int16 values; neither: int8 values; low 6 bits: values - 1) and its values.
//
// The readers take every run layout the encodings allow. The writers produce one fixed layout, which the
// block writer relies on when it measures candidate point sets; they raise FontException for what the
// encodings cannot hold (deltas outside int16, 32768 or more point numbers, point numbers that do not
// ascend or step by more than 65535).

#include "foundation/integer_list.h"

#include <cstdint>
#include <vector>

namespace qm {

class TStream;

// The control byte of a run of packed deltas.
inline constexpr uint8_t kDeltaRunZeros = 0x80;
inline constexpr uint8_t kDeltaRunWords = 0x40;
inline constexpr uint8_t kDeltaRunCountMask = 0x3F;

class TPackedPointNumbers : public TIntegerList {
public:
    TPackedPointNumbers() = default;

    // Neither all entries nor any point number.
    bool IsEmpty() const { return !fUseAll && Count() == 0; }
    // No point numbers, fUseAll False.
    void Reset();
    void AssignEx(const TPackedPointNumbers& aSource);
    // With fUseAll: aOther is all entries too; otherwise the same numbers in the same order.
    bool MatchesEx(const TPackedPointNumbers& aOther) const;

    // Appends the numbers read (the list is expected empty); a zero count sets fUseAll. A run that goes
    // past the count is read completely.
    void LoadFromFontStream(TStream& aStream);
    // All entries and an empty list are the single byte 0.
    void SaveToFontStream(TStream& aStream) const;
    // The encoded form, appended to aBytes.
    void AppendEncoded(std::vector<uint8_t>& aBytes) const;
    // The bytes SaveToFontStream writes.
    int32_t CalcDataSize() const;
    // Project stream: an int32 count and that many int32 values, big-endian; fUseAll stays as it is.
    void LoadFromStreamQM13(TStream& aStream);
    void LogValues() const {}

    bool fUseAll = false;
};

// Deltas: all x values, then all y values.
class TPackedDeltas : public TIntegerList {
public:
    TPackedDeltas() = default;

    // Reads the x and then the y values of aTotal entries: two packings of aTotal values each. A run that
    // goes past its packing's count, or data that ends early, raises FontException.
    void LoadFromStream(TStream& aStream, int32_t aTotal);
    // Writes the whole list as one packing (the caller packs x and y separately).
    void SaveToStream(TStream& aStream) const;
    // One packing of the values, appended to aBytes.
    static void AppendEncoded(const int32_t* aValues, int32_t aCount, std::vector<uint8_t>& aBytes);
    // The byte size of that packing, without building it.
    static int32_t EncodedSize(const int32_t* aValues, int32_t aCount);
    void LoadFromStreamQM13(TStream& aStream);
};

} // namespace qm
