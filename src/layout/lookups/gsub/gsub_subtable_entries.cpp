#include "layout/lookups/gsub/gsub_subtable_entries.h"

#include "fontcontainer/glyph_container.h"
#include "fontdata/streams/font_streams.h"
#include "fontdata/records/table_records.h"
#include "layout/binary/table_io/table_optimizer.h"
#include "layout/model/coverage_table.h"

#include <algorithm>

namespace qm {

void SortUniqueSubstEntries(std::vector<TSubstEntry>& aEntries) {
    std::stable_sort(aEntries.begin(), aEntries.end(), [](const TSubstEntry& l, const TSubstEntry& r) {
        return l.Left->GlyphIndex() < r.Left->GlyphIndex();
    });
    aEntries.erase(std::unique(aEntries.begin(), aEntries.end(),
                               [](const TSubstEntry& l, const TSubstEntry& r) { return l.Left == r.Left; }),
                   aEntries.end());
}

void WriteSubstEntryCoverage(TStream& aStream, TTableOptimizer* aOptimizer, TOpenTypeFeatureSet* aFeatureSet,
                             const std::vector<TSubstEntry>& aEntries) {
    TOpenTypeCoverageTable coverage(aFeatureSet);
    for (const TSubstEntry& entry : aEntries) {
        coverage.Add(static_cast<uint16_t>(entry.Left->GlyphIndex()));
    }
    WriteUInt16BE(aStream, static_cast<uint16_t>(aOptimizer->OptStoreCoverage(
                               aStream, aStream.Position(), TOffsetFormat::ofuint16, &coverage)));
    WriteUInt16BE(aStream, static_cast<uint16_t>(coverage.Count()));
}

} // namespace qm
