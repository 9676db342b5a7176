#pragma once
// What the substitution subtable readers share: their records (layout/model/lookup_subtable_records.h),
// big-endian words and word arrays, each checked against the bytes left before anything is read or
// allocated, and coverage tables reached through an offset. Every failure raises
// EOTLFTableReaderException naming the field and where it lies, and the table reader drops the subtable.

#include "layout/binary/table_io/feature_font_stream.h"
#include "layout/model/lookup_subtable_records.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace qm {

class TOpenTypeCoverageTable;

// The message of a substitution subtable that ends inside a field: its position and name.
inline constexpr char16_t kShortSubstSubTable[] = u"Failed to read substitution subtable at %d: %s";

// A record at the stream's position, which it passes; aStructure, when given, comes before the field's
// name in the message ("Sequence glyphCount").
template <class Layout, class Record>
void ReadSubstRecord(TOpenTypeFeatureFontStream& aStream, const Layout& aLayout, Record& aRecord,
                     std::u16string_view aStructure = {}) {
    aStream.ReadRecord(aLayout, aRecord, kShortSubstSubTable, aStructure);
}
// The substFormat at the stream's position, which stays where it was.
uint16_t PeekSubstFormat(TOpenTypeFeatureFontStream& aStream);

// aCount words from the stream's position.
std::vector<uint16_t> ReadSubstWords(TOpenTypeFeatureFontStream& aStream, int64_t aCount,
                                     std::u16string_view aField);
// The Coverage table at aStart + aOffset; the stream is left after it.
void ReadSubstCoverage(TOpenTypeFeatureFontStream& aStream, int64_t aStart, uint16_t aOffset,
                       TOpenTypeCoverageTable& aCoverage, std::u16string_view aField);

// The head shared by the multiple, alternate and ligature subtables (one of their head layouts) and the
// offsets of their sets, then the coverage they belong to.
struct TSubstSetTables {
    int64_t Start = 0;
    std::vector<uint16_t> Offsets;
};
TSubstSetTables ReadSubstSetTables(TOpenTypeFeatureFontStream& aStream, int64_t aStart,
                                   TOpenTypeCoverageTable& aCoverage,
                                   const decltype(kMultipleSubstFormat1HeadLayout)& aHeadLayout,
                                   std::u16string_view aOffsetsField);

} // namespace qm
