#pragma once
// Field access shared by the fixed-size table classes.
//
// TTableFieldReader reads a table's fields in file order from the table's window. A table that ends
// early is read as far as it goes: every field past the end reads as 0, and one warning names the
// table and the first field it lacks, so the rest of the font still opens.
//
// SaturateUInt16 and SaturateInt16 bring a metric value into its 16-bit field: a value that does not
// fit is written as the nearest limit, with a warning naming the field, rather than as its low bits,
// which would turn a large value into an unrelated small one.

#include "fontdata/records/font_data_types.h"
#include "fontdata/streams/font_record_layout.h"
#include "fontdata/streams/font_streams.h"

#include <cstdint>
#include <span>
#include <string_view>

namespace qm {

class TStream;

class TTableFieldReader {
public:
    // aTableName is the tag the warning shows ("head").
    TTableFieldReader(TStream& aStream, std::u16string_view aTableName);

    // The fields of a record layout (fontdata/streams/font_record_layout.h) in file order: a field past
    // the table's end reads as its missing value (0, four blanks for a tag), and so does every later one,
    // in this record and in those read after it. Returns whether the whole record was there.
    template <class Layout, class Record> bool Read(const Layout& aLayout, Record& aRecord) {
        uint8_t bytes[Layout::Size];
        size_t had = 0;
        const int64_t start = fStream.Position();
        if (!fTruncated) {
            had = Layout::ReadUpTo(fStream, bytes);
        }
        size_t taken = 0;
        const std::u16string_view missing =
            aLayout.LoadOrMissing(std::span<const uint8_t>(bytes, had), aRecord, &taken);
        if (missing.empty()) {
            return true;
        }
        if (!fTruncated) {
            fStream.SetPosition(start + static_cast<int64_t>(taken));
            Truncate(missing);
        }
        return false;
    }

    // Whether any field was missing.
    bool Truncated() const { return fTruncated; }

private:
    // The warning of a table that ends before aField.
    void Truncate(std::u16string_view aField);

    TStream& fStream;
    std::u16string_view fTableName;
    bool fTruncated = false;
};

// aField names the table and the field for the warning ("'hhea' advanceWidthMax").
uint16_t SaturateUInt16(int64_t aValue, std::u16string_view aField);
int16_t SaturateInt16(int64_t aValue, std::u16string_view aField);

} // namespace qm
