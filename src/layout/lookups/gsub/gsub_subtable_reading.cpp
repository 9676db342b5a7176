#include "layout/lookups/gsub/gsub_subtable_reading.h"

#include "layout/model/coverage_table.h"
#include "layout/model/layout_table_words.h"
#include "rtl/format.h"

namespace qm {

namespace {

[[noreturn]] void RaiseShortSubstSubTable(TOpenTypeFeatureFontStream& aStream, std::u16string_view aField) {
    throw EOTLFTableReaderException(Format(u"Failed to read substitution subtable at %d: %s",
                                           {aStream.Position(), std::u16string(aField)}));
}

} // namespace

uint16_t ReadSubstWord(TOpenTypeFeatureFontStream& aStream, std::u16string_view aField) {
    if (aStream.Remaining() < 2) {
        RaiseShortSubstSubTable(aStream, aField);
    }
    TLayoutTableBodyReader body(aStream);
    uint16_t value = 0;
    body.TakeWord(value);
    return value;
}

std::vector<uint16_t> ReadSubstWords(TOpenTypeFeatureFontStream& aStream, int64_t aCount,
                                     std::u16string_view aField) {
    if (aCount < 0 || aStream.Remaining() < 2 * aCount) {
        RaiseShortSubstSubTable(aStream, aField);
    }
    TLayoutTableBodyReader body(aStream);
    const uint8_t* bytes = body.Take(2 * aCount);
    std::vector<uint16_t> words(static_cast<size_t>(aCount));
    for (size_t i = 0; i < words.size(); ++i) {
        words[i] = LayoutWordAt(bytes, i);
    }
    return words;
}

void ReadSubstCoverage(TOpenTypeFeatureFontStream& aStream, int64_t aStart, uint16_t aOffset,
                       TOpenTypeCoverageTable& aCoverage, std::u16string_view aField) {
    aStream.SeekOffset(aStart, aOffset, aField);
    aCoverage.LoadFromStream(aStream);
}

TSubstSetTables ReadSubstSetTables(TOpenTypeFeatureFontStream& aStream, int64_t aStart,
                                   TOpenTypeCoverageTable& aCoverage, std::u16string_view aCountField,
                                   std::u16string_view aOffsetsField) {
    TSubstSetTables result;
    result.Start = aStart;
    const uint16_t coverageOffset = ReadSubstWord(aStream, u"coverageOffset");
    const uint16_t count = ReadSubstWord(aStream, aCountField);
    result.Offsets = ReadSubstWords(aStream, count, aOffsetsField);
    ReadSubstCoverage(aStream, aStart, coverageOffset, aCoverage, u"coverageOffset");
    return result;
}

} // namespace qm
