/*
 * Gives the substitution readers a common way through a subtable: peek at the format, read the
 * head and its word array, then follow the coverage offset. The steps move one shared stream, so
 * their order matters.
 */
#include "layout/lookups/gsub/gsub_subtable_reading.h"

#include "fontdata/streams/font_streams.h"
#include "layout/model/coverage_table.h"

namespace qm {

uint16_t PeekSubstFormat(TOpenTypeFeatureFontStream& aStream) {
    const int64_t start = aStream.Position();
    TSubtableFormat format;
    ReadSubstRecord(aStream, kSubstFormatLayout, format);
    aStream.SetPosition(start);
    return format.format;
}

std::vector<uint16_t> ReadSubstWords(TOpenTypeFeatureFontStream& aStream, int64_t aCount,
                                     std::u16string_view aField) {
    const TBoundedReader bytes(aStream.RemainingBytes());
    // The size is checked before the vector is allocated, so a large count in a short table raises
    // instead of reserving memory; a count of 3 needs 6 bytes left.
    if (aCount < 0 || !bytes.Fits(0, 2 * aCount)) {
        TOpenTypeFeatureFontStream::RaiseFieldEnd(kShortSubstSubTable, aStream.Position(), {}, aField);
    }
    std::vector<uint16_t> words(static_cast<size_t>(aCount));
    for (size_t i = 0; i < words.size(); ++i) {
        words[i] = bytes.ReadUnchecked<uint16_t>(2 * static_cast<int64_t>(i));
    }
    // The words were read from the remaining bytes without moving the stream, so it is advanced
    // here past the whole array.
    aStream.SetPosition(aStream.Position() + 2 * aCount);
    return words;
}

void ReadSubstCoverage(TOpenTypeFeatureFontStream& aStream, int64_t aStart, uint16_t aOffset,
                       TOpenTypeCoverageTable& aCoverage, std::u16string_view aField) {
    aStream.SeekOffset(aStart, aOffset, aField);
    aCoverage.LoadFromStream(aStream);
}

TSubstSetTables ReadSubstSetTables(TOpenTypeFeatureFontStream& aStream, int64_t aStart,
                                   TOpenTypeCoverageTable& aCoverage,
                                   const decltype(kMultipleSubstFormat1HeadLayout)& aHeadLayout,
                                   std::u16string_view aOffsetsField) {
    TSubstSetTables result;
    result.Start = aStart;
    aStream.SetPosition(aStart);
    TSubstSetsHead head;
    ReadSubstRecord(aStream, aHeadLayout, head);
    // The offsets follow the head directly, so they are read before the coverage seek takes the
    // stream elsewhere.
    result.Offsets = ReadSubstWords(aStream, head.setCount, aOffsetsField);
    ReadSubstCoverage(aStream, aStart, head.coverageOffset, aCoverage, u"coverageOffset");
    return result;
}

} // namespace qm
