#pragma once
// The character map of a font: which code point is shown by which glyph, as entries kept sorted by
// code point for binary search. Several code points may map to one glyph (space and no-break space).
// Each entry keeps its glyph's own code-point list in step: creating an entry appends its code point
// there, and detaching it (Detach, done by every list operation that frees or hands over an entry)
// takes it out again.
//
// An entry's destructor touches nothing but itself: entries are freed on the garbage collector's
// thread (the deleted characters of an update) and with the whole font, neither of which may reach
// into a glyph.
//
// Each entry caches what the validation and the overview ask of a character: whether its code point is
// valid for the font's encoding, assigned, and visible. In a symbol font the characters live in the
// private-use range U+F000 .. U+F100, where U+F020 is the blank.

#include "fontdata/unicode/content_serial.h"
#include "foundation/base_object.h"
#include "geometry/point_blocks.h"
#include "rtl/lists.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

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
    // A font maps thousands of characters: the entries take the point storage
    // (geometry/point_blocks.h) rather than one heap request each.
    static void* operator new(std::size_t aSize) { return TakePointBlock(aSize); }
    static void operator delete(void* aBlock, std::size_t aSize) noexcept { FreePointBlock(aBlock, aSize); }

    int64_t Codepoint() const { return fCodepoint; }
    TGlyphContainer* Glyph() const { return fGlyph; }
    // Nothing when equal; otherwise the old value leaves the glyph's list, the new one (when >= 0)
    // joins it, and the glyph is marked property-changed. The character list is not re-sorted.
    void SetCodepoint(int64_t aValue);
    // SetCodepoint(-1): the entry no longer stands for a code point of its glyph.
    void Detach() { SetCodepoint(-1); }
    void MarkForDeletion() { fMarkedForDeletion = true; }
    void InvalidateStates() { fUpdateRequired = true; }

    // The cached tests, brought up to date first.
    // Symbol font: outside U+F000 .. U+F100. Unicode font: a noncharacter or no Unicode scalar value.
    bool IsInvalid();
    // Unicode font: a control character or a code point no block assigns, except NUL, backspace, tab,
    // line feed, carriage return and U+001D, which fonts carry on purpose. Never in a symbol font.
    bool IsUndefined();
    // Without visible ink: U+F020 in a symbol font, blanks, controls and format characters otherwise.
    bool IsNonVisualChar();
    // The character needs ink.
    bool MissingOutlines();
    // The glyph has no layer at all, or a visible character's glyph has no outline at its default
    // master.
    bool IsIncomplete();
    // Ink at the default master where the character has none.
    bool IsOvercomplete();

    // -1 once the entry has been detached from its glyph.
    int64_t fCodepoint = -1;
    TGlyphContainer* fGlyph = nullptr;
    bool fUpdateRequired = true;
    bool fIsNonVisualChar = false;
    bool fIsInvalid = false;
    bool fIsUndefined = false;
    bool fMarkedForDeletion = false;

private:
    // Only when fUpdateRequired: clears it and the three cached states, then computes them.
    void UpdateStates();
};

// Every change of the entries the list holds counts as an edit of the glyph data (GlyphDataChanged).
class TCharacterContainerList : public TObjectList<TCharacterContainer> {
public:
    // Takes every entry aPick chooses out of the list in one pass, the others keeping their order; the
    // caller owns what is returned, in list order.
    template <class F> std::vector<std::unique_ptr<TCharacterContainer>> ExtractAll(const F& aPick) {
        GlyphDataChanged();
        std::vector<TCharacterContainer*>& items = RawItems();
        std::vector<std::unique_ptr<TCharacterContainer>> picked;
        // Reserved first, so that nothing below can fail half-way with an entry in both places.
        picked.reserve(static_cast<size_t>(std::count_if(items.begin(), items.end(), aPick)));
        size_t kept = 0;
        for (TCharacterContainer* entry : items) {
            if (aPick(entry)) {
                picked.emplace_back(entry);
            } else {
                items[kept++] = entry;
            }
        }
        items.resize(kept);
        return picked;
    }

protected:
    void Notify(TCharacterContainer* const& aItem, TCollectionNotification aAction) override {
        GlyphDataChanged();
        TObjectList<TCharacterContainer>::Notify(aItem, aAction);
    }
};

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
    // The entry at a position; EArgumentOutOfRangeException outside the list, also for First and Last of
    // an empty list.
    TCharacterContainer* Items(int32_t aIndex) const { return fCharacterList.Items(aIndex); }
    TCharacterContainer* GetItem(int32_t aIndex) const { return Items(aIndex); }
    TCharacterContainer* First() const { return Items(0); }
    TCharacterContainer* Last() const { return Items(Count() - 1); }
    bool SortedByCodepoint() const { return fSortedByCodepoint; }

    // Sorts when needed, then a binary search. Found: the index of an entry with that code point (of
    // several equal ones, the one the search met first). Not found: where it would be inserted, that is
    // the first entry with a larger code point, or Count.
    bool Find(int64_t aCodepoint, int32_t& aIndex);
    // An unsorted list appends; a sorted one appends a code point above the last one and otherwise
    // inserts where Find points, an equal code point going before the equal entry found. Returns the
    // position. The list owns the entry from then on.
    int32_t Add(std::unique_ptr<TCharacterContainer> aValue);
    // An entry for the glyph at aGlyphIndex of the font; an invalid index raises the glyph list's
    // EArgumentOutOfRangeException and creates nothing.
    int32_t Add(int64_t aCodepoint, int32_t aGlyphIndex);
    // Clear, then an entry per source entry for the glyph at the same glyph index in this list's font.
    void Assign(const TCharacterList& aSource);
    // Detaches and frees every entry; the empty list counts as sorted.
    void Clear();
    // Ascending by code point with the runtime's list quicksort: equal code points end up adjacent, in
    // the order that sort leaves them.
    void QuickSort();
    // QuickSort when the list is not known to be sorted.
    void SortIfNeeded();
    // Marks the list unsorted, after code points were changed in place; the next search sorts it.
    void MarkUnsorted() {
        fSortedByCodepoint = false;
        GlyphDataChanged();
    }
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
    // Sorted, then every entry whose code point equals its predecessor's is deleted (its code point
    // leaves its glyph); the entry the sort left first keeps the code point. True when any was deleted.
    bool RemoveDuplicates();

private:
    TFontContainer* fFontContainer = nullptr;
    TCharacterContainerList fCharacterList;
    bool fSortedByCodepoint = true;
};

} // namespace qm
