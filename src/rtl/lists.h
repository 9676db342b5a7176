#pragma once
// Lists in the runtime's manner.
//
// TList<T>: values (or references it does not free) in insertion order, every index checked
// (EArgumentOutOfRangeException naming the index and the largest valid one), and an overridable item
// notification (Notify) that runs for every item added, removed or extracted.
// TObjectList<T>: a list of T* that owns its items (OwnsObjects, True by default): removing or
// clearing frees them, Extract hands one back without freeing it.
// Both take the allocator of their item storage last (the standard one by default), for the lists a
// font holds by the ten thousand with an item or two each.

#include "rtl/exceptions.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

namespace qm {

enum class TCollectionNotification : uint8_t { cnAdded, cnRemoved, cnExtracted };

// Raises EArgumentOutOfRangeException for an index outside 0 .. count - 1.
[[noreturn, gnu::cold]] void RaiseListIndexError(int64_t index, int64_t count);

// aValue inserted at aIndex (at most the size), as vector::insert does it, through an append and a
// rotation: inlined with a constant index 0, vector::insert shows GCC a construction into a zero-size
// reallocation that it cannot rule out (-Wnull-dereference). For the pointers and numbers it is used on,
// the rotation is one memmove, as the insert's shift is.
template <class T, class A>
typename std::vector<T, A>::iterator InsertIntoVector(std::vector<T, A>& aItems, size_t aIndex,
                                                      std::type_identity_t<T> aValue) {
    aItems.push_back(std::move(aValue));
    const auto at = aItems.begin() + static_cast<std::ptrdiff_t>(aIndex);
    std::rotate(at, aItems.end() - 1, aItems.end());
    return at;
}

template <class T, class Alloc = std::allocator<T>> class TList {
public:
    using value_type = T;
    using iterator = typename std::vector<T, Alloc>::iterator;
    using const_iterator = typename std::vector<T, Alloc>::const_iterator;

    TList() = default;
    TList(std::initializer_list<T> items) {
        for (const T& item : items) {
            Add(item);
        }
    }
    TList(const TList& other) : fItems(other.fItems) {}
    TList& operator=(const TList& other) {
        if (this != &other) {
            Clear();
            for (const T& item : other.fItems) {
                Add(item);
            }
        }
        return *this;
    }
    virtual ~TList() = default;

    int32_t Count() const { return static_cast<int32_t>(fItems.size()); }
    bool IsEmpty() const { return fItems.empty(); }
    int32_t Capacity() const { return static_cast<int32_t>(fItems.capacity()); }
    void SetCapacity(int32_t capacity) { fItems.reserve(static_cast<size_t>(std::max(capacity, 0))); }

    [[gnu::always_inline]] const T& Items(int32_t index) const {
        CheckIndex(index);
        return fItems[static_cast<size_t>(index)];
    }
    [[gnu::always_inline]] T& Items(int32_t index) {
        CheckIndex(index);
        return fItems[static_cast<size_t>(index)];
    }
    const T& operator[](int32_t index) const { return Items(index); }
    T& operator[](int32_t index) { return Items(index); }
    // Replaces an item: the old one is notified as removed, the new one as added.
    void SetItems(int32_t index, T value) {
        CheckIndex(index);
        T old = std::move(fItems[static_cast<size_t>(index)]);
        fItems[static_cast<size_t>(index)] = std::move(value);
        Notify(old, TCollectionNotification::cnRemoved);
        Notify(fItems[static_cast<size_t>(index)], TCollectionNotification::cnAdded);
    }

    const T& First() const { return Items(0); }
    const T& Last() const { return Items(Count() - 1); }

    int32_t Add(T value) {
        fItems.push_back(std::move(value));
        Notify(fItems.back(), TCollectionNotification::cnAdded);
        return Count() - 1;
    }
    void Insert(int32_t index, T value) {
        if (index < 0 || index > Count()) {
            RaiseListIndexError(index, Count() + 1);
        }
        const auto at = InsertIntoVector(fItems, static_cast<size_t>(index), std::move(value));
        Notify(*at, TCollectionNotification::cnAdded);
    }
    void Delete(int32_t index) {
        CheckIndex(index);
        T old = std::move(fItems[static_cast<size_t>(index)]);
        fItems.erase(fItems.begin() + index);
        Notify(old, TCollectionNotification::cnRemoved);
    }
    void DeleteRange(int32_t index, int32_t count) {
        if (count <= 0) {
            return;
        }
        if (index < 0 || count > Count() - index) {
            RaiseListIndexError(index < 0 ? index : index + count - 1, Count());
        }
        std::vector<T> old(std::make_move_iterator(fItems.begin() + index),
                           std::make_move_iterator(fItems.begin() + index + count));
        fItems.erase(fItems.begin() + index, fItems.begin() + index + count);
        for (const T& item : old) {
            Notify(item, TCollectionNotification::cnRemoved);
        }
    }
    // Removes the first equal item; returns its former index or -1.
    int32_t Remove(const T& value) {
        int32_t i = IndexOf(value);
        if (i >= 0) {
            Delete(i);
        }
        return i;
    }
    // Takes the first equal item out without the removal notification.
    T Extract(const T& value) {
        int32_t i = IndexOf(value);
        if (i < 0) {
            return T{};
        }
        return ExtractAt(i);
    }
    T ExtractAt(int32_t index) {
        CheckIndex(index);
        T old = std::move(fItems[static_cast<size_t>(index)]);
        fItems.erase(fItems.begin() + index);
        Notify(old, TCollectionNotification::cnExtracted);
        return old;
    }
    void Clear() {
        std::vector<T, Alloc> old;
        old.swap(fItems);
        for (const T& item : old) {
            Notify(item, TCollectionNotification::cnRemoved);
        }
    }

    int32_t IndexOf(const T& value) const {
        auto it = std::find(fItems.begin(), fItems.end(), value);
        return it == fItems.end() ? -1 : static_cast<int32_t>(it - fItems.begin());
    }
    bool Contains(const T& value) const { return IndexOf(value) >= 0; }

    void Exchange(int32_t index1, int32_t index2) {
        CheckIndex(index1);
        CheckIndex(index2);
        std::swap(fItems[static_cast<size_t>(index1)], fItems[static_cast<size_t>(index2)]);
    }
    void Move(int32_t curIndex, int32_t newIndex) {
        CheckIndex(curIndex);
        CheckIndex(newIndex);
        if (curIndex == newIndex) {
            return;
        }
        // A rotation by one of the span between the two places: nothing is reallocated and only that span
        // moves.
        const auto from = fItems.begin() + curIndex;
        const auto to = fItems.begin() + newIndex;
        if (curIndex < newIndex) {
            std::rotate(from, from + 1, to + 1);
        } else {
            std::rotate(to, from, from + 1);
        }
    }
    void Reverse() { std::reverse(fItems.begin(), fItems.end()); }

    // Sorts with a three-way comparison (negative, zero, positive) by the runtime's list quicksort, so
    // that equal items end in the same order with every compiler and library; that order is not their
    // original one (three equal items A, B, C become C, B, A; two stay as they are). See StableSort.
    void Sort(const std::function<int(const T&, const T&)>& compare) {
        if (Count() > 1) {
            QuickSortRange(0, Count() - 1, compare);
        }
    }
    void Sort() {
        if (Count() > 1) {
            QuickSortRange(0, Count() - 1,
                           [](const T& a, const T& b) { return a < b ? -1 : (b < a ? 1 : 0); });
        }
    }
    void StableSort(const std::function<int(const T&, const T&)>& compare) {
        std::stable_sort(fItems.begin(), fItems.end(),
                         [&](const T& a, const T& b) { return compare(a, b) < 0; });
    }

    iterator begin() { return fItems.begin(); }
    iterator end() { return fItems.end(); }
    const_iterator begin() const { return fItems.begin(); }
    const_iterator end() const { return fItems.end(); }
    const std::vector<T, Alloc>& Vector() const { return fItems; }

protected:
    virtual void Notify(const T& item, TCollectionNotification action) {
        (void)item;
        (void)action;
    }
    // Inline wherever an item is asked for: the check is two compares, the raise out of line.
    [[gnu::always_inline]] void CheckIndex(int32_t index) const {
        if (index < 0 || index >= Count()) [[unlikely]] {
            RaiseListIndexError(index, Count());
        }
    }
    // Direct access for subclasses that manage items without notifications.
    std::vector<T, Alloc>& RawItems() { return fItems; }

private:
    // Partitions round the middle item's value; the left part recurses, the right one loops. The scans
    // also stop at the range's ends: a consistent comparison never takes them that far, and an
    // inconsistent one must not lead them out of the list.
    template <class Compare> void QuickSortRange(int32_t left, int32_t right, const Compare& compare) {
        while (left < right) {
            if (right - left == 1) {
                if (compare(fItems[static_cast<size_t>(left)], fItems[static_cast<size_t>(right)]) > 0) {
                    std::swap(fItems[static_cast<size_t>(left)], fItems[static_cast<size_t>(right)]);
                }
                return;
            }
            int32_t i = left;
            int32_t j = right;
            const T pivot = fItems[static_cast<size_t>(left + (right - left) / 2)];
            do {
                while (i < right && compare(fItems[static_cast<size_t>(i)], pivot) < 0) {
                    ++i;
                }
                while (j > left && compare(fItems[static_cast<size_t>(j)], pivot) > 0) {
                    --j;
                }
                if (i <= j) {
                    if (i != j) {
                        std::swap(fItems[static_cast<size_t>(i)], fItems[static_cast<size_t>(j)]);
                    }
                    ++i;
                    --j;
                }
            } while (i <= j);
            if (left < j) {
                QuickSortRange(left, j, compare);
            }
            left = i;
        }
    }

    std::vector<T, Alloc> fItems;
};

template <class T, class Alloc = std::allocator<T*>> class TObjectList : public TList<T*, Alloc> {
public:
    explicit TObjectList(bool ownsObjects = true) : fOwnsObjects(ownsObjects) {}
    TObjectList(const TObjectList&) = delete;
    TObjectList& operator=(const TObjectList&) = delete;
    ~TObjectList() override {
        // Notify is not virtual any more once the subclass is gone; free here, as Clear would.
        this->Clear();
    }

    bool OwnsObjects() const { return fOwnsObjects; }
    void SetOwnsObjects(bool value) { fOwnsObjects = value; }

    using TList<T*, Alloc>::Add;
    int32_t Add(std::unique_ptr<T> item) { return TList<T*, Alloc>::Add(item.release()); }
    // Hands the item at index back to the caller, who owns it from then on.
    std::unique_ptr<T> ExtractItem(int32_t index) { return std::unique_ptr<T>(this->ExtractAt(index)); }

protected:
    void Notify(T* const& item, TCollectionNotification action) override {
        if (fOwnsObjects && action == TCollectionNotification::cnRemoved) {
            delete item;
        }
    }

private:
    bool fOwnsObjects;
};

} // namespace qm
