#pragma once
// The entries the multiple and alternate subtable writers lay out: one per input glyph, pointing to the
// item whose outputs it gets, kept once per glyph (the first item for a glyph wins, as in the preview),
// in glyph id order, with the coverage of their glyphs written through the table optimizer.

#include "layout/model/lookup_subtable_records.h"

#include <cstdint>
#include <vector>

namespace qm {

class TGlyphContainer;
class TGSUBSimpleItem;
class TOpenTypeCoverageTable;
class TOpenTypeFeatureSet;
class TStream;
class TTableOptimizer;

struct TSubstEntry {
    TGlyphContainer* Left;
    const TGSUBSimpleItem* Item;
};

// Sorts by the glyph id of Left, keeping only the first entry of every glyph.
void SortUniqueSubstEntries(std::vector<TSubstEntry>& aEntries);
// Writes the head of a multiple, alternate or ligature subtable (one of their head layouts): format 1,
// the coverage's offset (through the optimizer) and the count of its glyphs, one set each.
void WriteSubstSetsHead(TStream& aStream, TTableOptimizer* aOptimizer,
                        const decltype(kMultipleSubstFormat1HeadLayout)& aHeadLayout,
                        const TOpenTypeCoverageTable& aCoverage);
// The same with the coverage of the entries' glyphs.
void WriteSubstEntryCoverage(TStream& aStream, TTableOptimizer* aOptimizer, TOpenTypeFeatureSet* aFeatureSet,
                             const decltype(kMultipleSubstFormat1HeadLayout)& aHeadLayout,
                             const std::vector<TSubstEntry>& aEntries);

} // namespace qm
