#include "layout/model/glyph_class_index.h"

#include "layout/model/glyph_class.h"

#include <algorithm>

namespace qm {

void TGlyphItemIndex::Build() {
    std::vector<std::pair<const TGlyphContainer*, int32_t>> entries;
    for (size_t i = 0; i < fKeys.size(); ++i) {
        if (fKeys[i].first == nullptr) {
            continue;
        }
        for (const TGlyphContainer* glyph : fKeys[i].first->Glyphs()) {
            if (glyph != nullptr) {
                entries.emplace_back(glyph, static_cast<int32_t>(i));
            }
        }
    }
    const std::less<const TGlyphContainer*> before;
    std::sort(entries.begin(), entries.end(), [&before](const auto& a, const auto& b) {
        return before(a.first, b.first) || (a.first == b.first && a.second < b.second);
    });
    entries.erase(std::unique(entries.begin(), entries.end()), entries.end());
    fPositions.resize(entries.size());
    size_t glyphs = 0;
    for (size_t i = 0; i < entries.size(); ++i) {
        fPositions[i] = entries[i].second;
        glyphs += i == 0 || entries[i].first != entries[i - 1].first ? 1 : 0;
    }
    size_t capacity = 16;
    while (capacity < 2 * glyphs) {
        capacity *= 2;
    }
    fRangeKeys.assign(capacity, nullptr);
    fRanges.assign(capacity, {0, 0});
    fRangeMask = capacity - 1;
    for (size_t i = 0; i < entries.size();) {
        const TGlyphContainer* glyph = entries[i].first;
        size_t end = i + 1;
        while (end < entries.size() && entries[end].first == glyph) {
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
