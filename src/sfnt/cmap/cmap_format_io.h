#pragma once
// What the character map's format readers and writers share: the reading of a subtable's records, the
// sink that takes the mappings a reader produces (glyph check, each code point once, the table's read
// budget), and the first mapping of each character for the writers. Private to sfnt/cmap/; the byte
// layouts are in fontdata/records/cmap_records.h.

#include "sfnt/cmap/cmap_subtable.h"

#include "fontdata/records/cmap_records.h"
#include "fontdata/streams/font_streams.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <map>
#include <span>
#include <string>
#include <vector>

namespace qm::cmap_io {

// Raised by the sink when the table's budget is used up.
struct TCmapBudgetEnd {};

// Ends a subtable whose record at aAt lacks its field aCut: EFontDataEnd names the field and the offset
// it was looked for at. Nothing when aCut is empty.
template <class Layout> void EndCmapRecordAt(int64_t aAt, const Layout& aLayout, std::u16string_view aCut) {
    if (!aCut.empty()) {
        throw EFontDataEnd(aCut, aAt + static_cast<int64_t>(aLayout.OffsetOf(aCut)));
    }
}
// The record at aAt, or EFontDataEnd naming the first field the bytes lack, at its own offset.
template <class Layout, class Record>
void ReadCmapRecord(const TBoundedReader& aWindow, int64_t aAt, const Layout& aLayout, Record& aRecord) {
    EndCmapRecordAt(aAt, aLayout, aWindow.TryReadRecord(aAt, aLayout, aRecord));
}
// The record at aAt as far as the bytes hold it; EFontDataEnd as ReadCmapRecord unless they hold aField
// and the fields before it. Returns the field the bytes end before (empty when none), for EndCmapRecordAt
// once what the fields up to aField decide is done: the readers take a subtable's language before they
// look at the fields after it.
template <class Layout, class Record>
std::u16string_view ReadCmapRecordThrough(const TBoundedReader& aWindow, int64_t aAt, const Layout& aLayout,
                                          Record& aRecord, std::u16string_view aField) {
    const std::u16string_view cut = aWindow.TryReadRecord(aAt, aLayout, aRecord);
    if (!cut.empty() && aLayout.OffsetOf(cut) <= aLayout.OffsetOf(aField)) {
        EndCmapRecordAt(aAt, aLayout, cut);
    }
    return cut;
}
// The record at aAt of an array that one Require (or a count cut to the bytes) has checked as a whole.
template <class Layout, class Record>
void LoadCheckedCmapRecord(const TBoundedReader& aWindow, int64_t aAt, const Layout& aLayout,
                           Record& aRecord) {
    aLayout.Load(aWindow.Bytes().subspan(static_cast<size_t>(aAt), Layout::Size), aRecord);
}
// Writes aRecord again at aAt of aOut, once its counts and lengths are known.
template <class Layout, class Record>
void StoreCmapRecordAt(std::vector<uint8_t>& aOut, size_t aAt, const Layout& aLayout, const Record& aRecord) {
    aLayout.Store(std::span<uint8_t>(aOut).subspan(aAt), aRecord);
}

// Takes the mappings of one subtable being read.
class TCmapMappingSink {
public:
    // Warnings of one kind beyond this many in a subtable are only counted, and reported as one at the end.
    static constexpr int32_t kWarningsPerKind = 100;

    TCmapMappingSink(std::vector<TCharacterToGlyphIndexMapping>& aMappings, uint16_t aFormat,
                     uint32_t aNumGlyphs, TCmapReadBudget& aBudget)
        : fMappings(aMappings), fFormat(aFormat), fNumGlyphs(aNumGlyphs), fBudget(aBudget) {}
    ~TCmapMappingSink();

    uint16_t Format() const { return fFormat; }

    // Counts aCount code points against the budget; raises TCmapBudgetEnd when they are not left.
    void Spend(int64_t aCount) {
        if (aCount > fBudget.CodePointsLeft) {
            fBudget.CodePointsLeft = 0;
            throw TCmapBudgetEnd{};
        }
        fBudget.CodePointsLeft -= aCount;
    }
    // Room for about aCount more mappings (as far as the budget goes), so that a subtable's mappings are
    // allocated once.
    void Expect(int64_t aCount) {
        fMappings.reserve(fMappings.size() + static_cast<size_t>(std::min(aCount, fBudget.CodePointsLeft)));
    }
    // The glyph check: a glyph index at or above the glyph count (when known) or above 65,535 is
    // reported and dropped.
    void Add(int64_t aCharacter, int64_t aGlyph) {
        if (aGlyph > 0xFFFF || (fNumGlyphs != 0 && aGlyph >= fNumGlyphs)) {
            InvalidGlyph(aGlyph);
            return;
        }
        fMappings.push_back({static_cast<int32_t>(aCharacter), static_cast<uint16_t>(aGlyph)});
    }
    // Calls aVisit (code point) for each code point of aStart .. aEnd that no earlier range of this
    // subtable covered, in ascending order, and counts those against the budget.
    template <class F> void ForEachNewCodePoint(int64_t aStart, int64_t aEnd, F&& aVisit) {
        if (aEnd < aStart) {
            return;
        }
        if (fCovered.empty() || aStart > fCovered.rbegin()->second) {
            VisitRange(aStart, aEnd, aVisit);
            AddCovered(aStart, aEnd);
            return;
        }
        // Overlaps an earlier range (or lies below one): only the gaps are new.
        int64_t from = aStart;
        auto it = fCovered.upper_bound(aStart);
        if (it != fCovered.begin()) {
            auto before = std::prev(it);
            if (before->second >= from) {
                from = before->second + 1;
            }
        }
        for (; from <= aEnd; ++it) {
            const int64_t gapEnd = it == fCovered.end() ? aEnd : std::min(aEnd, it->first - 1);
            if (from <= gapEnd) {
                VisitRange(from, gapEnd, aVisit);
            }
            if (it == fCovered.end()) {
                break;
            }
            from = std::max(from, it->second + 1);
        }
        AddCovered(aStart, aEnd);
    }

private:
    template <class F> void VisitRange(int64_t aStart, int64_t aEnd, F& aVisit) {
        Spend(aEnd - aStart + 1);
        // A range may hold a million code points: room for them at once, still growing geometrically.
        const size_t needed = fMappings.size() + static_cast<size_t>(aEnd - aStart + 1);
        if (needed > fMappings.capacity()) {
            fMappings.reserve(std::max(needed, 2 * fMappings.capacity()));
        }
        for (int64_t c = aStart; c <= aEnd; ++c) {
            aVisit(c);
        }
    }
    void AddCovered(int64_t aStart, int64_t aEnd);
    void InvalidGlyph(int64_t aGlyph);

    std::vector<TCharacterToGlyphIndexMapping>& fMappings;
    uint16_t fFormat;
    uint32_t fNumGlyphs;
    TCmapReadBudget& fBudget;
    // The code points met so far, as disjoint ranges (start -> end), for formats 4, 12 and 13.
    std::map<int64_t, int64_t> fCovered;
    int32_t fInvalidGlyphs = 0;
};

// The first mapping of each character from aLow to aHigh of sorted mappings, in character order: a view
// of the mappings themselves when no character repeats, else of a copy without the repeats.
class TFirstMappings {
public:
    std::span<const TCharacterToGlyphIndexMapping> View() const { return fView; }

private:
    friend TFirstMappings FirstMappings(const std::vector<TCharacterToGlyphIndexMapping>& aSorted,
                                        int64_t aLow, int64_t aHigh);
    std::vector<TCharacterToGlyphIndexMapping> fCopy;
    std::span<const TCharacterToGlyphIndexMapping> fView;
};
TFirstMappings FirstMappings(const std::vector<TCharacterToGlyphIndexMapping>& aSorted, int64_t aLow,
                             int64_t aHigh);

} // namespace qm::cmap_io
