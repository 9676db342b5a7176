// One fuzz input through the readers of glyph-data offsets: the loca forms of 16 and 32 bits and the
// oldest project form (a big-endian count and 32-bit values).
//
// Input: byte 0 modulo 3 picks the form (short, long, project); bit 7 set puts three offsets in the list
// before the load (the font forms append). Bytes 1 to 4 are the glyph count, a little-endian int32, for
// the font forms; the rest is the stream.
//
// What loads must be the stored values (twice the short values; the long ones as their bits), appended
// to what was there. Finalized and saved, the offsets must read back in the chosen form as the values
// that form writes; a table read in the short form, or in the long one when Finalize keeps it, must
// save to exactly the bytes read. A finding is a broken round trip or an exception other than EReadError.
#pragma once

#include "fuzz_reader_support.h"

#include "fontdata/records/loca_offsets.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

namespace qm::fuzz {

namespace loca_offsets {

inline int32_t StoredOffset(const uint8_t* p, bool isShort) {
    if (isShort) {
        return (int32_t(p[0]) << 8 | int32_t(p[1])) * 2;
    }
    return static_cast<int32_t>(uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 |
                                uint32_t(p[3]));
}

inline constexpr int32_t kPrefilled[] = {0, 6, 10};

// The offsets after the first `skip` agree with the stored ones at data.
inline std::string CheckStored(const TIntegerList& list, int32_t skip, const uint8_t* data, int64_t n,
                               bool isShort) {
    if (list.Count() != skip + n) {
        return "the list holds " + std::to_string(list.Count()) + " offsets, not " + std::to_string(skip + n);
    }
    const int entrySize = isShort ? 2 : 4;
    for (int64_t i = 0; i < n; ++i) {
        if (list.Items(static_cast<int32_t>(skip + i)) != StoredOffset(data + entrySize * i, isShort)) {
            return "offset " + std::to_string(i) + " is not the stored value";
        }
    }
    return {};
}

// Finalizes a list of the loaded offsets, saves it and reads the saved bytes back.
inline std::string CheckSaved(const uint8_t* data, int64_t n, bool isShort) {
    TOffsets offsets;
    for (int64_t i = 0; i < n; ++i) {
        offsets.Add(StoredOffset(data + (isShort ? 2 : 4) * i, isShort));
    }
    offsets.Finalize();
    TMemoryStream saved;
    offsets.SaveToFontStream(saved);
    if (saved.Size() != offsets.Size()) {
        return "the saved offsets take " + std::to_string(saved.Size()) + " bytes, Size says " +
               std::to_string(offsets.Size());
    }
    const bool savedShort = offsets.Format() == TOffsetFormat::ofuint16;
    if (isShort && !savedShort) {
        return "offsets read in the short form are saved in the long one";
    }
    saved.SetPosition(0);
    TOffsets reread;
    reread.LoadFromFontStream(saved, static_cast<int32_t>(n - 1), offsets.Format());
    const TIntegerList& expected = savedShort ? offsets.Offsets16() : offsets;
    if (reread.Count() != expected.Count()) {
        return "the saved offsets read back as another count";
    }
    for (int32_t i = 0; i < expected.Count(); ++i) {
        if (reread.Items(i) != expected.Items(i)) {
            return "saved offset " + std::to_string(i) + " reads back as another value";
        }
    }
    if (isShort == savedShort) {
        const std::vector<uint8_t> bytes = saved.ToBytes();
        if (!std::equal(bytes.begin(), bytes.end(), data, data + bytes.size())) {
            return "offsets saved in the form they were read in differ from the bytes read";
        }
    }
    return {};
}

inline std::string CheckFontForm(const uint8_t* data, size_t size, bool isShort, bool prefill) {
    if (size < 4) {
        return {};
    }
    const int32_t count = static_cast<int32_t>(uint32_t(data[0]) | uint32_t(data[1]) << 8 |
                                               uint32_t(data[2]) << 16 | uint32_t(data[3]) << 24);
    const uint8_t* table = data + 4;
    TMemoryStream in;
    FuzzFillMemoryStream(in, table, size - 4);
    TOffsets offsets;
    const int32_t skip = prefill ? static_cast<int32_t>(std::size(kPrefilled)) : 0;
    for (int32_t i = 0; i < skip; ++i) {
        offsets.Add(kPrefilled[i]);
    }
    try {
        offsets.LoadFromFontStream(in, count, isShort ? TOffsetFormat::ofuint16 : TOffsetFormat::ofuint32);
    } catch (const EReadError&) {
        // Offsets the stream cannot hold are refused before any is added.
        return offsets.Count() == skip ? std::string() : "a refused load added offsets";
    }
    const int64_t n = count < 0 ? 0 : int64_t{count} + 1;
    if (in.Position() != n * (isShort ? 2 : 4)) {
        return "the reader stopped at another position than the offsets' end";
    }
    if (std::string finding = CheckStored(offsets, skip, table, n, isShort); !finding.empty()) {
        return finding;
    }
    if (offsets.Format() != TOffsetFormat::ofuint16) {
        return "loading changed the form for writing";
    }
    return CheckSaved(table, n, isShort);
}

inline std::string CheckProjectForm(const uint8_t* data, size_t size) {
    TMemoryStream in;
    FuzzFillMemoryStream(in, data, size);
    TOffsets offsets;
    offsets.Add(1);
    offsets.LoadFromStreamQM13(in);
    const int32_t count = StoredOffset(data, false);
    return CheckStored(offsets, 0, data + 4, count < 0 ? 0 : count, false);
}

} // namespace loca_offsets

inline std::string FuzzLocaOffsetsInput(const uint8_t* data, size_t size) {
    using namespace loca_offsets;
    if (size == 0) {
        return {};
    }
    const int form = data[0] % 3;
    const bool prefill = (data[0] & 0x80) != 0;
    try {
        if (form == 2) {
            return CheckProjectForm(data + 1, size - 1);
        }
        return CheckFontForm(data + 1, size - 1, form == 0, prefill);
    } catch (const Exception& e) {
        return FuzzIsExactly<EReadError>(e) ? std::string() : FuzzUnexpected(e);
    } catch (const std::exception& e) {
        return FuzzUnexpected(e);
    }
}

} // namespace qm::fuzz
