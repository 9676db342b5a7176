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
    fRanges.clear();
    for (size_t i = 0; i < entries.size(); ++i) {
        fPositions[i] = entries[i].second;
        const auto range = fRanges.try_emplace(entries[i].first, static_cast<uint32_t>(i), 0).first;
        ++range->second.second;
    }
    ++fBuilds;
}

std::span<const int32_t> TGlyphItemIndex::Candidates(const TGlyphContainer* aGlyph) const {
    const auto range = fRanges.find(aGlyph);
    if (range == fRanges.end()) {
        return {};
    }
    return {fPositions.data() + range->second.first, range->second.second};
}

} // namespace qm
