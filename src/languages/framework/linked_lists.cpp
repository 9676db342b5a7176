/*
 * Keeps items linked to each other and to the list that holds them, with every removal going
 * through Unlink. Adding or moving starts with Adopt, which unlinks the item wherever it is; the
 * caller then sets the neighbour links, the ends and the count together. fIndex and fCurrent
 * remember the last position GetListItem reached, and a change that can shift positions resets
 * them.
 */
#include "languages/framework/linked_lists.h"

namespace qm {

TLinkedListItem::~TLinkedListItem() {
    Unlink();
}

void TLinkedListItem::Unlink() {
    if (fPrev != nullptr) {
        fPrev->fNext = fNext;
    }
    if (fNext != nullptr) {
        fNext->fPrev = fPrev;
    }
    if (fParent != nullptr) {
        if (fParent->fFirst == this) {
            fParent->fFirst = fNext;
        }
        if (fParent->fLast == this) {
            fParent->fLast = fPrev;
        }
        --fParent->fCount;
        // The removed item may be the cached one or stand before it, so the cache is dropped
        // rather than adjusted.
        fParent->fIndex = -1;
        fParent->fCurrent = nullptr;
        fParent = nullptr;
    }
    fNext = nullptr;
    fPrev = nullptr;
}

TLinkedListBase::~TLinkedListBase() {
    Clear();
}

void TLinkedListBase::Adopt(TLinkedListItem* aLink) {
    aLink->Unlink();
    aLink->fParent = this;
}

void TLinkedListBase::Add(TLinkedListItem* aLink) {
    // Unlinking from this very list empties the cache; from another list or a free item it does not.
    Adopt(aLink);
    if (fFirst == nullptr) {
        fFirst = aLink;
    }
    aLink->fPrev = fLast;
    aLink->fNext = nullptr;
    if (fLast != nullptr) {
        fLast->fNext = aLink;
    }
    fLast = aLink;
    ++fCount;
}

void TLinkedListBase::Insert(TLinkedListItem* aLink) {
    Adopt(aLink);
    aLink->fPrev = nullptr;
    aLink->fNext = fFirst;
    if (fFirst != nullptr) {
        fFirst->fPrev = aLink;
    }
    fFirst = aLink;
    if (fLast == nullptr) {
        fLast = aLink;
    }
    ++fCount;
    fIndex = -1;
    fCurrent = nullptr;
}

void TLinkedListBase::AddAfter(TLinkedListItem* aAfterLink, TLinkedListItem* aLink) {
    if (fFirst == nullptr || aAfterLink == nullptr) {
        Insert(aLink);
        return;
    }
    // Adopt would cut the anchor itself out of the list and lose the place to insert at, so an
    // item placed after itself stays where it is.
    if (aAfterLink == aLink) {
        return;
    }
    Adopt(aLink);
    aLink->fNext = aAfterLink->fNext;
    aLink->fPrev = aAfterLink;
    if (aAfterLink->fNext != nullptr) {
        aAfterLink->fNext->fPrev = aLink;
    }
    aAfterLink->fNext = aLink;
    if (fLast == aAfterLink) {
        fLast = aLink;
    }
    ++fCount;
    fIndex = -1;
    fCurrent = nullptr;
}

TLinkedListItem* TLinkedListBase::PopItem() {
    TLinkedListItem* item = fLast;
    if (item != nullptr) {
        item->Unlink();
    }
    return item;
}

TLinkedListItem* TLinkedListBase::ShiftItem() {
    TLinkedListItem* item = fFirst;
    if (item != nullptr) {
        item->Unlink();
    }
    return item;
}

TLinkedListItem* TLinkedListBase::GetListItem(int32_t aIndex) {
    if (aIndex < 0 || aIndex >= fCount) {
        RaiseError(u"GetItem: List index out of bounds \"%d\"", {aIndex});
    }
    // The walk goes on from the cached position: with index 5 cached, index 7 takes two steps
    // forward and index 4 one step back.
    if (fIndex < 0) {
        fIndex = 0;
        fCurrent = fFirst;
    }
    while (fIndex < aIndex) {
        fCurrent = fCurrent->fNext;
        ++fIndex;
    }
    while (fIndex > aIndex) {
        fCurrent = fCurrent->fPrev;
        --fIndex;
    }
    return fCurrent;
}

void TLinkedListBase::Clear() {
    while (fFirst != nullptr) {
        // The item's destructor unlinks it, which moves fFirst on and so ends the loop.
        delete fFirst;
    }
}

} // namespace qm
