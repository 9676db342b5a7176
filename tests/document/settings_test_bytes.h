#pragma once
// Byte builders for the settings records and block tests: little-endian and big-endian integers and
// little-endian doubles appended to a byte vector, as the records store them.

#include "fontdata/streams/warning_collector.h"
#include "rtl/streams.h"
#include "rtl/string_list.h"

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

namespace qm::test {

using TBytes = std::vector<uint8_t>;

inline void PutLE(TBytes& b, uint64_t v, int n) {
    for (int i = 0; i < n; ++i) {
        b.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
}
inline void PutBE(TBytes& b, uint64_t v, int n) {
    for (int i = n - 1; i >= 0; --i) {
        b.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
}
inline void PutI32(TBytes& b, int32_t v) {
    PutLE(b, static_cast<uint32_t>(v), 4);
}
inline void PutDouble(TBytes& b, double v) {
    PutLE(b, std::bit_cast<uint64_t>(v), 8);
}
inline void PutTag(TBytes& b, const char* tag) {
    b.insert(b.end(), tag, tag + 4);
}
inline void Append(TBytes& b, const TBytes& more) {
    b.insert(b.end(), more.begin(), more.end());
}

// A section of the settings block: tag, little-endian length, payload.
inline TBytes Section(const char* tag, const TBytes& payload) {
    TBytes b;
    PutTag(b, tag);
    PutI32(b, static_cast<int32_t>(payload.size()));
    Append(b, payload);
    return b;
}

template <class T> TBytes SavedBytes(const T& aRecord) {
    TMemoryStream stream;
    aRecord.SaveToStream(stream);
    return stream.ToBytes();
}

// Loads the bytes into the record and returns the position the read stopped at.
template <class T> int64_t LoadBytes(T& aRecord, const TBytes& aBytes) {
    TBytesStream stream(aBytes);
    aRecord.LoadFromStream(stream);
    return stream.Position();
}

inline std::vector<std::u16string> CollectedWarnings() {
    const TStringList list = TWarningCollector::Warnings();
    std::vector<std::u16string> result;
    for (int32_t i = 0; i < list.Count(); ++i) {
        result.push_back(list[i]);
    }
    return result;
}

} // namespace qm::test
