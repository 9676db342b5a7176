/*
 * Turns a list of glyph and item entries into the sorted list and the coverage that a substitution
 * subtable is written from. The sort has to come first: the coverage is filled in list order, and
 * its glyph count becomes the set count in the head.
 */
#include "layout/lookups/gsub/gsub_subtable_entries.h"

#include "fontcontainer/glyph_container.h"
#include "fontdata/records/table_records.h"
#include "fontdata/streams/font_streams.h"
#include "layout/binary/table_io/table_optimizer.h"
#include "layout/model/coverage_table.h"

#include <algorithm>

namespace qm {

void SortUniqueSubstEntries(std::vector<TSubstEntry>& aEntries) {
    // The sort is stable so that entries with the same glyph id keep their order, which lets
    // std::unique keep the earliest: ids 7, 3, 7 become 3, 7, 7 and then 3, 7.
    std::stable_sort(aEntries.begin(), aEntries.end(), [](const TSubstEntry& l, const TSubstEntry& r) {
        return l.Left->GlyphIndex() < r.Left->GlyphIndex();
    });
    aEntries.erase(std::unique(aEntries.begin(), aEntries.end(),
                               [](const TSubstEntry& l, const TSubstEntry& r) { return l.Left == r.Left; }),
                   aEntries.end());
}

void WriteSubstSetsHead(TStream& aStream, TTableOptimizer* aOptimizer,
                        const decltype(kMultipleSubstFormat1HeadLayout)& aHeadLayout,
                        const TOpenTypeCoverageTable& aCoverage) {
    TSubstSetsHead head;
    head.substFormat = 1;
    // The offset is stored against the position at which the head is about to start, so this must
    // run before Write moves the stream.
    head.coverageOffset = aOptimizer->OptStoreCoverageField(aStream, aStream.Position(), aHeadLayout,
                                                            u"coverageOffset", &aCoverage);
    head.setCount = static_cast<uint16_t>(aCoverage.Count());
    aHeadLayout.Write(aStream, head);
}

void WriteSubstEntryCoverage(TStream& aStream, TTableOptimizer* aOptimizer, TOpenTypeFeatureSet* aFeatureSet,
                             const decltype(kMultipleSubstFormat1HeadLayout)& aHeadLayout,
                             const std::vector<TSubstEntry>& aEntries) {
    TOpenTypeCoverageTable coverage(aFeatureSet);
    for (const TSubstEntry& entry : aEntries) {
        coverage.Add(static_cast<uint16_t>(entry.Left->GlyphIndex()));
    }
    WriteSubstSetsHead(aStream, aOptimizer, aHeadLayout, coverage);
}

} // namespace qm
