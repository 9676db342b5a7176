#pragma once
// What the substitution subtable readers share: big-endian words and word arrays checked against the
// bytes left before anything is read or allocated, and coverage tables reached through an offset.
// Every failure raises EOTLFTableReaderException naming the field, and the table reader drops the
// subtable.

#include "layout/binary/table_io/feature_font_stream.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace qm {

class TOpenTypeCoverageTable;

uint16_t ReadSubstWord(TOpenTypeFeatureFontStream& aStream, std::u16string_view aField);
// aCount words from the stream's position.
std::vector<uint16_t> ReadSubstWords(TOpenTypeFeatureFontStream& aStream, int64_t aCount,
                                     std::u16string_view aField);
// The Coverage table at aStart + aOffset; the stream is left after it.
void ReadSubstCoverage(TOpenTypeFeatureFontStream& aStream, int64_t aStart, uint16_t aOffset,
                       TOpenTypeCoverageTable& aCoverage, std::u16string_view aField);

// The head shared by the multiple, alternate and ligature subtables after substFormat: coverageOffset, a
// count of sub-table offsets and the offsets, then the coverage they belong to.
struct TSubstSetTables {
    int64_t Start = 0;
    std::vector<uint16_t> Offsets;
};
TSubstSetTables ReadSubstSetTables(TOpenTypeFeatureFontStream& aStream, int64_t aStart,
                                   TOpenTypeCoverageTable& aCoverage, std::u16string_view aCountField,
                                   std::u16string_view aOffsetsField);

} // namespace qm
