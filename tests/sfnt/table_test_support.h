#pragma once
// Loading a table from bytes, the bytes a table writes, and the warnings collected meanwhile.

#include "fontdata/records/table_base.h"
#include "fontdata/streams/warning_collector.h"
#include "rtl/streams.h"
#include "rtl/strings.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qm::testing {

inline std::vector<uint8_t> SavedTable(TFontTable& aTable) {
    TMemoryStream out;
    aTable.SaveToStream(out);
    return out.ToBytes();
}

inline void LoadTable(TFontTable& aTable, const std::vector<uint8_t>& aBytes) {
    TBytesStream in(aBytes);
    aTable.LoadFromStream(in);
}

// The collected warnings, one a line.
inline std::string CollectedWarnings() {
    const TStringList warnings = TWarningCollector::Warnings();
    std::u16string all;
    for (int32_t i = 0; i < warnings.Count(); ++i) {
        all += warnings[i] + u"\n";
    }
    return Utf16ToUtf8(all);
}

inline uint32_t BytesAt(const std::vector<uint8_t>& b, size_t at, int size) {
    uint32_t v = 0;
    for (int i = 0; i < size; ++i) {
        v = v << 8 | b.at(at + static_cast<size_t>(i));
    }
    return v;
}

} // namespace qm::testing
