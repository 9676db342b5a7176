#pragma once
// The glyph lists that carry sets of glyphs through the system:
// - TGlyphListEx: a list of glyphs that owns them or not (chosen at creation). The font document is one
//   (owning); every container event carries its glyphs in one (not owning). Its membership test works on
//   glyph identity: the key of a glyph is its address, and a search first sorts the list by key (an
//   order that is arbitrary but fixed while the glyphs live). A list filled by plain appends is therefore
//   reordered in place by its first search.
// - TSelectedGlyphList: a glyph selection as a set of glyph indexes (each at most once), ascending after
//   any search. Stream form (little-endian, inside undo items and clipboard data): Int32 count, then count
//   x Int32 glyph index in the list's current order.

#include "foundation/base_object.h"
#include "foundation/integer_list.h"
#include "rtl/lists.h"

#include <cstdint>

namespace qm {

class TGlyphContainer;
class TStream;

class TGlyphListEx : public TObjectList<TGlyphContainer> {
public:
    // aOwnsObjects: removing or clearing an item frees it.
    explicit TGlyphListEx(bool aOwnsObjects = true) : TObjectList<TGlyphContainer>(aOwnsObjects) {}
    TGlyphListEx(const TGlyphListEx&) = delete;
    TGlyphListEx& operator=(const TGlyphListEx&) = delete;
    ~TGlyphListEx() override;

    // The glyph's identity as a search key.
    static uintptr_t GetKey(const TGlyphContainer* aGlyphContainer) {
        return reinterpret_cast<uintptr_t>(aGlyphContainer);
    }

    // FindKey of the glyph's key.
    bool Find(const TGlyphContainer* aGlyphContainer, int32_t& aIndex);
    // SortNeeded, then the first position whose key is not below aKey (found when equal); 0 and False
    // on an empty list.
    bool FindKey(uintptr_t aKey, int32_t& aIndex);
    bool ExistsEx(const TGlyphContainer* aGlyphContainer);
    // False when listed already; else inserts it at its key position and returns True.
    bool AddUnique(TGlyphContainer* aGlyphContainer);
    // Sorts the items by ascending key unless they are known to be so.
    void SortNeeded();

    bool Sorted() const { return fSorted; }

    bool fSorted = false;

protected:
    // An added item clears fSorted; the inherited behaviour (freeing removed items) stays.
    void Notify(TGlyphContainer* const& item, TCollectionNotification action) override;
};

class TSelectedGlyphList : public TObjectEx {
    QM_CLASS(TSelectedGlyphList, TObjectEx)
public:
    TSelectedGlyphList();
    TSelectedGlyphList(const TSelectedGlyphList&) = delete;
    TSelectedGlyphList& operator=(const TSelectedGlyphList&) = delete;
    // Unhooks the list's notification before the list goes.
    ~TSelectedGlyphList() override;

    int32_t Count() const { return fIntegerList.Count(); }
    // The glyph index at a position; EArgumentOutOfRangeException outside the list.
    int32_t GetItems(int32_t aIndex) const { return fIntegerList.Items(aIndex); }
    int32_t Items(int32_t aIndex) const { return GetItems(aIndex); }

    // SortIfNeeded, then a binary search: the position of the index, else its insertion position.
    bool FindGlyphIndex(int32_t aItem, int32_t& aFoundIndex);
    void SortIfNeeded();
    bool GetSelected(int32_t aGlyphIndex);
    // Selects (inserted at its sorted position) or deselects the index; the list is sorted afterwards.
    void SetSelected(int32_t aGlyphIndex, bool aValue);
    void SelectSingleGlyph(int32_t aGlyphIndex);
    // Deselects every index of aSource.
    void Exclude(const TSelectedGlyphList& aSource);
    // Removes the last aCount entries in the list's current order; empties it when it holds fewer.
    void DeleteLast(int32_t aCount);
    void Clear();
    void Assign(const TSelectedGlyphList& aSource);

    // Replaces the content and leaves it marked unsorted; an index stored twice is kept once (the first).
    // A short stream or a count the stream cannot
    // hold raises EReadError and leaves the selection as it was.
    void LoadFromStream(TStream& aStreamData);
    void SaveToStream(TStream& aStreamData) const;

    const TIntegerList& IntegerList() const { return fIntegerList; }

    bool fSorted = false;
    TIntegerList fIntegerList;
};

} // namespace qm
