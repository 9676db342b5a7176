/*
 * Keeps glyph pointers and glyph indexes in lists that are sorted only when a search needs it. In
 * both classes an fSorted flag says whether the order can be relied on: an add notification clears
 * it, and each search sorts first if it is clear, then bisects. The position a failed search
 * reports is where the item belongs, so inserting there keeps the order and the flag can be set
 * again. Searching can therefore reorder a list, and positions obtained before a search may no
 * longer hold after it.
 */
#include "fontcontainer/glyph_lists.h"

#include "fontcontainer/glyph_container.h"
#include "rtl/exceptions.h"
#include "rtl/format.h"
#include "rtl/streams.h"

#include <unordered_set>

namespace qm {

// ---- TGlyphListEx

TGlyphListEx::~TGlyphListEx() = default;

void TGlyphListEx::Notify(TGlyphContainer* const& item, TCollectionNotification action) {
    if (action == TCollectionNotification::cnAdded) {
        // Only additions can break the order; taking an item out leaves the rest ascending, so the
        // flag survives removals.
        fSorted = false;
    }
    TObjectList<TGlyphContainer>::Notify(item, action);
}

void TGlyphListEx::SortNeeded() {
    if (fSorted) {
        return;
    }
    fSorted = true;
    // The keys are compared rather than subtracted, because the difference of two addresses need
    // not fit the comparer's result.
    Sort([](TGlyphContainer* const& a, TGlyphContainer* const& b) {
        const uintptr_t ka = GetKey(a);
        const uintptr_t kb = GetKey(b);
        return ka < kb ? -1 : (ka > kb ? 1 : 0);
    });
}

bool TGlyphListEx::FindKey(uintptr_t aKey, int32_t& aIndex) {
    SortNeeded();
    aIndex = 0;
    int32_t low = 0;
    int32_t high = Count();
    // Everything before low has a smaller key, everything from high on does not. With keys 10, 20,
    // 30 and aKey 25, mid 1 moves low to 2, mid 2 moves high to 2, and the result is False with
    // aIndex 2.
    while (low < high) {
        const int32_t mid = low + (high - low) / 2;
        if (GetKey(Vector()[static_cast<size_t>(mid)]) < aKey) {
            low = mid + 1;
        } else {
            high = mid;
        }
    }
    aIndex = low;
    return low < Count() && GetKey(Vector()[static_cast<size_t>(low)]) == aKey;
}

bool TGlyphListEx::Find(const TGlyphContainer* aGlyphContainer, int32_t& aIndex) {
    return FindKey(GetKey(aGlyphContainer), aIndex);
}

bool TGlyphListEx::ExistsEx(const TGlyphContainer* aGlyphContainer) {
    int32_t index = 0;
    return Find(aGlyphContainer, index);
}

bool TGlyphListEx::AddUnique(TGlyphContainer* aGlyphContainer) {
    int32_t index = 0;
    if (Find(aGlyphContainer, index)) {
        return false;
    }
    Insert(index, aGlyphContainer);
    // Insert has just reported an addition and so cleared the flag, but the position came from the
    // search and the order still holds. Without this line the next search would sort again.
    fSorted = true;
    return true;
}

// ---- TSelectedGlyphList

TSelectedGlyphList::TSelectedGlyphList() {
    fIntegerList.OnNotify = [this](int32_t, TCollectionNotification action) {
        if (action == TCollectionNotification::cnAdded) {
            fSorted = false;
        }
    };
}

TSelectedGlyphList::~TSelectedGlyphList() {
    fIntegerList.OnNotify = nullptr;
}

void TSelectedGlyphList::SortIfNeeded() {
    if (!fSorted) {
        fIntegerList.Sort();
        fSorted = true;
    }
}

bool TSelectedGlyphList::FindGlyphIndex(int32_t aItem, int32_t& aFoundIndex) {
    SortIfNeeded();
    return fIntegerList.BinarySearch(aItem, aFoundIndex);
}

bool TSelectedGlyphList::GetSelected(int32_t aGlyphIndex) {
    int32_t index = 0;
    return FindGlyphIndex(aGlyphIndex, index);
}

void TSelectedGlyphList::SetSelected(int32_t aGlyphIndex, bool aValue) {
    int32_t index = 0;
    const bool found = FindGlyphIndex(aGlyphIndex, index);
    if (found && !aValue) {
        fIntegerList.Delete(index);
    } else if (!found && aValue) {
        fIntegerList.Insert(index, aGlyphIndex);
    }
    // The insertion above clears the flag through OnNotify, although the index went in at its
    // sorted position.
    fSorted = true;
}

void TSelectedGlyphList::SelectSingleGlyph(int32_t aGlyphIndex) {
    Clear();
    SetSelected(aGlyphIndex, true);
}

void TSelectedGlyphList::Exclude(const TSelectedGlyphList& aSource) {
    // A copy first: excluding a selection from itself must not walk the list it empties.
    const std::vector<int32_t> indexes = aSource.fIntegerList.Vector();
    for (int32_t glyphIndex : indexes) {
        SetSelected(glyphIndex, false);
    }
}

void TSelectedGlyphList::DeleteLast(int32_t aCount) {
    if (aCount <= 0) {
        return;
    }
    if (aCount >= Count()) {
        fIntegerList.Clear();
        return;
    }
    // With 5 entries and aCount 2 this removes positions 3 and 4. Nothing is sorted first, so
    // which indexes go depends on whether a search has run since the last unsorted addition.
    fIntegerList.DeleteRange(Count() - aCount, aCount);
}

void TSelectedGlyphList::Clear() {
    fIntegerList.Clear();
}

void TSelectedGlyphList::Assign(const TSelectedGlyphList& aSource) {
    if (&aSource == this) {
        return;
    }
    fIntegerList.Assign(aSource.fIntegerList);
    // Taken over after the items, so that an add notification during the copy cannot have the last
    // word.
    fSorted = aSource.fSorted;
}

void TSelectedGlyphList::LoadFromStream(TStream& aStreamData) {
    // Reading goes into a local list, so an exception from the stream leaves before fIntegerList
    // is touched.
    TIntegerList loaded;
    loaded.LoadFromStream(aStreamData);
    // A selection holds each index once, or deselecting would leave a copy behind: a stored list with
    // repeats keeps the first of each.
    TIntegerList unique;
    unique.SetCapacity(loaded.Count());
    std::unordered_set<int32_t> seen;
    for (int32_t glyphIndex : loaded) {
        // The second member is true only for a value not seen before: 7, 3, 7 becomes 7, 3, with
        // the stored order kept.
        if (seen.insert(glyphIndex).second) {
            unique.Add(glyphIndex);
        }
    }
    fIntegerList.Assign(unique);
    fSorted = false;
}

void TSelectedGlyphList::SaveToStream(TStream& aStreamData) const {
    fIntegerList.SaveToStream(aStreamData);
}

} // namespace qm
