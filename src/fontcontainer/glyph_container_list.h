#pragma once
// TGlyphContainerList: a list of glyphs of a font that it does not own (the members of a layout class,
// the glyphs a check found). A glyph may be listed more than once. The reference operations use each
// glyph's reference counter as a scratch count, so set tests over two lists are linear.

#include "rtl/lists.h"

#include <cstdint>

namespace qm {

class TFontContainer;
class TGlyphContainer;

class TGlyphContainerList : public TList<TGlyphContainer*> {
public:
    TGlyphContainerList() = default;
    TGlyphContainerList(const TGlyphContainerList&) = default;
    TGlyphContainerList& operator=(const TGlyphContainerList&) = default;
    ~TGlyphContainerList() override;

    // Sets the reference counter of every listed glyph to 0.
    void ClearReferences();
    // Adds one to a glyph's reference counter per occurrence in the list.
    void ReferenceGlyphs();
    // Some listed glyph has a reference counter above 0.
    bool IsReferenced() const;

    // Empties the list and appends the other's glyphs in order.
    void Assign(const TGlyphContainerList& aList);
    // The same count and the very same glyph at every position.
    bool Matches(const TGlyphContainerList& aOther) const;
    bool ValidIndex(int32_t aIndex) const { return aIndex >= 0 && aIndex < Count(); }
    // Appends the glyph unless it is listed already (a linear search).
    void AddUnique(TGlyphContainer* aGlyph);
    void AddUniqueRange(const TGlyphContainerList& aGlyphs);
    // How many listed glyphs have exactly that script code (TGlyphContainer::GetScriptEnum).
    int32_t ByScript(uint32_t aScript) const;

    // Ascending glyph index.
    void SortByGlyphId();
    // Ascending lowest code point (unmapped glyphs, -1, first), then glyph index.
    void SortByCodePoint();
    // Ascending integer advance width, left or right side bearing of the default master layer, then
    // glyph index. A glyph without a default master layer counts 0.
    void SortByAdvanceWidth();
    void SortByLSB();
    void SortByRSB();
    // Every glyph of the font loses its sort key; then each listed glyph gets the key of the font's
    // recommended order (TFontContainer::GlyphSortKey, "-1-", GlyphSortSuffix).
    void InitSortNames(TFontContainer& aFontContainer);
    // InitSortNames, then by those keys: the recommended order of the listed glyphs, the name and
    // glyph index ending each key.
    void SortByGlyphName(TFontContainer& aFontContainer);
};

} // namespace qm
