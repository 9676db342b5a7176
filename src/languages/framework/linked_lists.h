#pragma once
// Intrusive doubly linked lists: the token lists of the layout languages.
//
// An item carries its own links and the list that holds it, so unlinking, moving and splicing never
// allocate. The list owns its items as raw pointers: Clear and the destructor free them, and an item
// taken out by Pop, Shift or Unlink belongs to the caller again. Freeing an item that sits in a list
// unlinks it first, so the list stays consistent.

#include "foundation/base_object.h"

#include <cstdint>

namespace qm {

QM_DECLARE_EXCEPTION(ELinkedListException, Exception)

class TLinkedListBase;

class TLinkedListItem : public TObjectEx {
    QM_CLASS(TLinkedListItem, TObjectEx, .Exception = &ExceptionClassOf<ELinkedListException>)
    friend class TLinkedListBase;

public:
    TLinkedListItem() = default;
    TLinkedListItem(const TLinkedListItem&) = delete;
    TLinkedListItem& operator=(const TLinkedListItem&) = delete;
    ~TLinkedListItem() override;

    // Takes the item out of its list; a free item only has its own links cleared.
    void Unlink();

    TLinkedListItem* Prev() const { return fPrev; }
    TLinkedListItem* Next() const { return fNext; }
    TLinkedListBase* Parent() const { return fParent; }

private:
    TLinkedListItem* fPrev = nullptr;
    TLinkedListItem* fNext = nullptr;
    TLinkedListBase* fParent = nullptr;
};

// The list over plain items; TLinkedList<T> gives it typed access.
class TLinkedListBase : public TObjectEx {
    QM_CLASS(TLinkedListBase, TObjectEx)
    friend class TLinkedListItem;

public:
    TLinkedListBase() = default;
    TLinkedListBase(const TLinkedListBase&) = delete;
    TLinkedListBase& operator=(const TLinkedListBase&) = delete;
    ~TLinkedListBase() override;

    int32_t Count() const { return fCount; }

    // Appends; the position cache stays valid.
    void Add(TLinkedListItem* aLink);
    void Push(TLinkedListItem* aLink) { Add(aLink); }
    // Puts the item at the front.
    void Insert(TLinkedListItem* aLink);
    // Puts aLink directly after aAfterLink, an item of this list; on an empty list or without an
    // anchor, the same as Insert.
    void AddAfter(TLinkedListItem* aAfterLink, TLinkedListItem* aLink);

    TLinkedListItem* PeekItem() const { return fLast; }
    TLinkedListItem* PopItem();
    TLinkedListItem* ShiftItem();
    // The item at a 0-based index; sequential indexes cost one step each through the position cache.
    TLinkedListItem* GetListItem(int32_t aIndex);
    TLinkedListItem* FirstItem() const { return fFirst; }
    TLinkedListItem* LastItem() const { return fLast; }

    // Frees every item.
    void Clear();

private:
    // Takes the item from wherever it is and makes this list its parent.
    void Adopt(TLinkedListItem* aLink);

    int32_t fCount = 0;
    TLinkedListItem* fFirst = nullptr;
    TLinkedListItem* fLast = nullptr;
    TLinkedListItem* fCurrent = nullptr;
    int32_t fIndex = -1;
};

template <class T = TLinkedListItem> class TLinkedList : public TLinkedListBase {
public:
    T* Peek() const { return static_cast<T*>(PeekItem()); }
    T* Pop() { return static_cast<T*>(PopItem()); }
    T* Shift() { return static_cast<T*>(ShiftItem()); }
    T* GetItem(int32_t aIndex) { return static_cast<T*>(GetListItem(aIndex)); }
    T* First() const { return static_cast<T*>(FirstItem()); }
    T* Last() const { return static_cast<T*>(LastItem()); }

    // The item after or before one of this list's items, typed.
    static T* NextOf(const T* aItem) { return static_cast<T*>(aItem->Next()); }
    static T* PrevOf(const T* aItem) { return static_cast<T*>(aItem->Prev()); }
};

} // namespace qm
