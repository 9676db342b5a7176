#pragma once
// What the character map's format readers and writers share: the window onto one subtable's bytes, the
// sink that takes the mappings a reader produces (glyph check, each code point once, the table's read
// budget), and the big-endian writing into a byte buffer. Private to sfnt/cmap/.

#include "sfnt/cmap/cmap_subtable.h"

#include "fontdata/streams/font_streams.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <map>
#include <span>
#include <string>
#include <vector>

namespace qm::cmap_io {

// Raised by a window read that does not fit: the reader ends the subtable there.
struct TCmapWindowEnd {
    const char16_t* Field;
    int64_t Offset;
};
// Raised by the sink when the table's budget is used up.
struct TCmapBudgetEnd {};

// The bytes of one subtable, from its format word on.
class TCmapWindow {
public:
    explicit TCmapWindow(std::span<const uint8_t> aBytes) : fBytes(aBytes) {}

    int64_t Size() const { return static_cast<int64_t>(fBytes.size()); }
    bool Fits(int64_t aAt, int64_t aCount) const { return aAt >= 0 && aCount >= 0 && aAt <= Size() && aCount <= Size() - aAt; }
    void Require(int64_t aAt, int64_t aCount, const char16_t* aField) const {
        if (!Fits(aAt, aCount)) {
            throw TCmapWindowEnd{aField, aAt};
        }
    }
    uint8_t U8(int64_t aAt, const char16_t* aField) const {
        Require(aAt, 1, aField);
        return fBytes[static_cast<size_t>(aAt)];
    }
    uint16_t U16(int64_t aAt, const char16_t* aField) const {
        Require(aAt, 2, aField);
        return static_cast<uint16_t>(fds_detail::LoadBE<2>(fBytes.data() + aAt));
    }
    uint32_t U24(int64_t aAt, const char16_t* aField) const {
        Require(aAt, 3, aField);
        return static_cast<uint32_t>(fds_detail::LoadBE<3>(fBytes.data() + aAt));
    }
    uint32_t U32(int64_t aAt, const char16_t* aField) const {
        Require(aAt, 4, aField);
        return static_cast<uint32_t>(fds_detail::LoadBE<4>(fBytes.data() + aAt));
    }
    // For loops over arrays already checked with Require.
    uint16_t U16Unchecked(int64_t aAt) const { return static_cast<uint16_t>(fds_detail::LoadBE<2>(fBytes.data() + aAt)); }
    uint32_t U32Unchecked(int64_t aAt) const { return static_cast<uint32_t>(fds_detail::LoadBE<4>(fBytes.data() + aAt)); }

private:
    std::span<const uint8_t> fBytes;
};

// Takes the mappings of one subtable being read.
class TCmapMappingSink {
public:
    // Warnings of one kind beyond this many in a subtable are only counted, and reported as one at the end.
    static constexpr int32_t kWarningsPerKind = 100;

    TCmapMappingSink(std::vector<TCharacterToGlyphIndexMapping>& aMappings, uint16_t aFormat, uint32_t aNumGlyphs,
                     TCmapReadBudget& aBudget)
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

// Big-endian values appended to, or patched into, a byte buffer.
inline void PutU8(std::vector<uint8_t>& aOut, uint32_t aValue) {
    aOut.push_back(static_cast<uint8_t>(aValue));
}
inline void PutU16(std::vector<uint8_t>& aOut, uint32_t aValue) {
    aOut.push_back(static_cast<uint8_t>(aValue >> 8));
    aOut.push_back(static_cast<uint8_t>(aValue));
}
inline void PutU24(std::vector<uint8_t>& aOut, uint32_t aValue) {
    aOut.push_back(static_cast<uint8_t>(aValue >> 16));
    PutU16(aOut, aValue);
}
inline void PutU32(std::vector<uint8_t>& aOut, uint32_t aValue) {
    PutU16(aOut, aValue >> 16);
    PutU16(aOut, aValue);
}
inline void PatchU16(std::vector<uint8_t>& aOut, size_t aAt, uint32_t aValue) {
    fds_detail::StoreBE<2>(aOut.data() + aAt, aValue);
}
inline void PatchU32(std::vector<uint8_t>& aOut, size_t aAt, uint32_t aValue) {
    fds_detail::StoreBE<4>(aOut.data() + aAt, aValue);
}

// The first mapping of each character from aLow to aHigh of sorted mappings, in character order: a view
// of the mappings themselves when no character repeats, else of a copy without the repeats.
class TFirstMappings {
public:
    std::span<const TCharacterToGlyphIndexMapping> View() const { return fView; }

private:
    friend TFirstMappings FirstMappings(const std::vector<TCharacterToGlyphIndexMapping>& aSorted, int64_t aLow,
                                        int64_t aHigh);
    std::vector<TCharacterToGlyphIndexMapping> fCopy;
    std::span<const TCharacterToGlyphIndexMapping> fView;
};
TFirstMappings FirstMappings(const std::vector<TCharacterToGlyphIndexMapping>& aSorted, int64_t aLow, int64_t aHigh);

} // namespace qm::cmap_io
