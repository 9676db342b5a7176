#pragma once
// The character map of a font: which code point is shown by which glyph, as entries kept sorted by
// code point for binary search. Each entry keeps its glyph's own code-point list in step: creating an
// entry appends its code point there, and detaching it (Detach, done by every list operation that
// frees or hands over an entry) takes it out again.
//
// An entry's destructor touches nothing but itself: entries are freed on the garbage collector's
// thread (the deleted characters of an update) and with the whole font, neither of which may reach
// into a glyph.

#include "foundation/base_object.h"
#include "rtl/lists.h"

#include <cstdint>
#include <memory>

namespace qm {

class TFontContainer;
class TGlyphContainer;

class TCharacterContainer : public TObjectEx {
    QM_CLASS(TCharacterContainer, TObjectEx)
public:
    // Appends aCodepoint to the glyph's code-point list and marks the glyph property-changed.
    TCharacterContainer(int32_t aCodepoint, TGlyphContainer* aGlyph);
    TCharacterContainer(const TCharacterContainer&) = delete;
    TCharacterContainer& operator=(const TCharacterContainer&) = delete;
    ~TCharacterContainer() override;

    int64_t Codepoint() const { return fCodepoint; }
    TGlyphContainer* Glyph() const { return fGlyph; }
    // Nothing when equal; otherwise the old value leaves the glyph's list, the new one (when >= 0)
    // joins it, and the glyph is marked property-changed. The character list is not re-sorted.
    void SetCodepoint(int64_t aValue);
    // SetCodepoint(-1): the entry no longer stands for a code point of its glyph.
    void Detach() { SetCodepoint(-1); }
    void MarkForDeletion() { fMarkedForDeletion = true; }
    void InvalidateStates() { fUpdateRequired = true; }

    // -1 once the entry has been detached from its glyph.
    int64_t fCodepoint = -1;
    TGlyphContainer* fGlyph = nullptr;
    bool fUpdateRequired = true;
    bool fMarkedForDeletion = false;
};

class TCharacterContainerList : public TObjectList<TCharacterContainer> {};

class TCharacterList : public TObjectEx {
    QM_CLASS(TCharacterList, TObjectEx)
public:
    explicit TCharacterList(TFontContainer* aFontContainer);
    TCharacterList(const TCharacterList&) = delete;
    TCharacterList& operator=(const TCharacterList&) = delete;
    // Frees the entries without detaching them (see the file comment).
    ~TCharacterList() override;

    TFontContainer* FontContainer() const { return fFontContainer; }
    int32_t Count() const { return fCharacterList.Count(); }
    TCharacterContainer* Items(int32_t aIndex) const { return fCharacterList.Items(aIndex); }

    // Sorts when needed; the index of an entry with that code point, or the insertion position.
    bool Find(int64_t aCodepoint, int32_t& aIndex);
    // Keeps the list sorted when it is; returns the position. The list owns the entry from then on.
    int32_t Add(std::unique_ptr<TCharacterContainer> aValue);
    // An entry for the glyph at aGlyphIndex of the font; an invalid index raises the glyph list's
    // EArgumentOutOfRangeException and creates nothing.
    int32_t Add(int64_t aCodepoint, int32_t aGlyphIndex);
    // Detaches and frees every entry.
    void Clear();
    // Detaches and frees the entry at aIndex.
    void Delete(int32_t aIndex);
    // Takes the entry out of the list without freeing or detaching it; nil when it is not listed.
    std::unique_ptr<TCharacterContainer> Extract(TCharacterContainer* aEntry);
    // From the last entry to the first, Delete of every entry marked for deletion.
    void DeleteMarkedForDeletion();
    // From the last entry to the first, Delete of every entry whose glyph is in gsDeletePending.
    void DeleteMarkedGlyphs();
    // Marks every entry of aGlyph, empties the glyph's code-point list, then DeleteMarkedForDeletion.
    void DeleteByGlyph(TGlyphContainer* aGlyph);
    void SortIfNeeded();

private:
    TFontContainer* fFontContainer = nullptr;
    TCharacterContainerList fCharacterList;
    bool fSortedByCodepoint = true;
};

} // namespace qm
