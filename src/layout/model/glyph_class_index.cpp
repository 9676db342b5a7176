/*
 * Turns the classes that Update gathered into sorted, flattened lists, so that a glyph leads
 * straight to the items it can match. Build collects one entry per glyph and item, orders them by
 * glyph and then item, and records where a glyph's run lies in a hash table that Candidates
 * probes. UpdateFrom calls it with the lock held; it takes none itself.
 */
#include "layout/model/glyph_class_index.h"

#include "fontcontainer/glyph_container.h"
#include "layout/model/glyph_class.h"

#include <algorithm>

namespace qm {

void TGlyphItemIndex::Build() {
    struct TEntry {
        const TGlyphContainer* Glyph;
        int32_t Item;
        int32_t Rank;
    };
    std::vector<TEntry> entries;
    for (size_t i = 0; i < fKeys.size(); ++i) {
        if (fKeys[i].first == nullptr) {
            continue;
        }
        int32_t rank = 0;
        for (const TGlyphContainer* glyph : fKeys[i].first->Glyphs()) {
            if (glyph != nullptr) {
                entries.push_back({glyph, static_cast<int32_t>(i), rank});
            }
            // A nil member still counts, so the rank stays the true place in the class.
            ++rank;
        }
    }
    // By glyph, then item; of a glyph a class lists twice its first place stays.
    const std::less<const TGlyphContainer*> before;
    std::sort(entries.begin(), entries.end(), [&before](const TEntry& a, const TEntry& b) {
        return before(a.Glyph, b.Glyph) ||
               (a.Glyph == b.Glyph && (a.Item < b.Item || (a.Item == b.Item && a.Rank < b.Rank)));
    });
    entries.erase(
        std::unique(entries.begin(), entries.end(),
                    [](const TEntry& a, const TEntry& b) { return a.Glyph == b.Glyph && a.Item == b.Item; }),
        entries.end());
    // With item 0 holding A, B, A and item 1 holding B, and A sorted first, positions become 0, 0,
    // 1 and ranks 0, 1, 0.
    fPositions.resize(entries.size());
    fRanks.resize(entries.size());
    size_t glyphs = 0;
    for (size_t i = 0; i < entries.size(); ++i) {
        fPositions[i] = entries[i].Item;
        fRanks[i] = entries[i].Rank;
        glyphs += i == 0 || entries[i].Glyph != entries[i - 1].Glyph ? 1 : 0;
    }
    size_t capacity = 16;
    // At least half the table stays free, so a probe always meets a nil key and ends; 9 glyphs
    // give 32 entries.
    while (capacity < 2 * glyphs) {
        capacity *= 2;
    }
    fRangeKeys.assign(capacity, nullptr);
    fRanges.assign(capacity, {0, 0});
    fRangeMask = capacity - 1;
    fDigest = {};
    for (size_t i = 0; i < entries.size();) {
        const TGlyphContainer* glyph = entries[i].Glyph;
        fDigest.Add(glyph->SerialNumber());
        size_t end = i + 1;
        while (end < entries.size() && entries[end].Glyph == glyph) {
            ++end;
        }
        size_t at = HashOf(glyph) & fRangeMask;
        while (fRangeKeys[at] != nullptr) {
            at = (at + 1) & fRangeMask;
        }
        fRangeKeys[at] = glyph;
        fRanges[at] = {static_cast<uint32_t>(i), static_cast<uint32_t>(end - i)};
        i = end;
    }
    ++fBuilds;
}

} // namespace qm
