/*
 * Exercises an intrusive list that owns its items, using small heap items that carry an id and an
 * optional counter of destructor runs. The tests change a list and compare the ids in order
 * through Ids, which also checks the links, parents and count while it walks. An item handed to a
 * list is freed by it, whereas one taken out with Pop, Shift or Unlink belongs to the test again
 * and is held in a unique_ptr.
 */
#include "languages/framework/linked_lists.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace QM_UNITY_ID {
namespace {

using qm::TLinkedList;
using qm::TLinkedListItem;

struct TNamedItem : public TLinkedListItem {
    explicit TNamedItem(int aId, int* aFreed = nullptr) : Id(aId), Freed(aFreed) {}
    ~TNamedItem() override {
        // Without a counter the destructor has nothing to record, so tests that don't follow
        // lifetimes pass just an id.
        if (Freed != nullptr) {
            ++*Freed;
        }
    }
    int Id;
    int* Freed;
};

using TList = TLinkedList<TNamedItem>;

// The ids forwards, checked against the links backwards, the count and every parent.
std::vector<int> Ids(const TList& aList) {
    std::vector<int> ids;
    const TNamedItem* last = nullptr;
    for (const TNamedItem* item = aList.First(); item != nullptr; item = TList::NextOf(item)) {
        EXPECT_EQ(item->Parent(), &aList);
        // The variable last trails one item behind, so the first item must have a null Prev.
        EXPECT_EQ(item->Prev(), last);
        ids.push_back(item->Id);
        last = item;
    }
    // After the walk last is the tail, or null for an empty list, which must then report a null
    // Last.
    EXPECT_EQ(aList.Last(), last);
    EXPECT_EQ(aList.Count(), static_cast<int32_t>(ids.size()));
    return ids;
}

TEST(LinkedList, InsertAddAndAddAfterKeepTheLinks) {
    TList list;
    auto* a = new TNamedItem(1);
    list.Insert(a);
    EXPECT_EQ(list.First(), a);
    EXPECT_EQ(list.Last(), a);
    list.Add(new TNamedItem(2));
    list.Insert(new TNamedItem(0));
    auto* tail = new TNamedItem(3);
    list.AddAfter(list.Last(), tail);
    EXPECT_EQ(list.Last(), tail);
    // The list is 0, 1, 2, 3 here, so 9 lands between two linked items rather than at an end.
    list.AddAfter(a, new TNamedItem(9));
    EXPECT_EQ(Ids(list), (std::vector<int>{0, 1, 9, 2, 3}));
    // Without an anchor AddAfter puts the item at the front.
    list.AddAfter(nullptr, new TNamedItem(-1));
    EXPECT_EQ(Ids(list), (std::vector<int>{-1, 0, 1, 9, 2, 3}));
}

TEST(LinkedList, StackAndQueueOperations) {
    TList list;
    EXPECT_EQ(list.Pop(), nullptr);
    EXPECT_EQ(list.Shift(), nullptr);
    EXPECT_EQ(list.Peek(), nullptr);
    for (int i = 1; i <= 3; ++i) {
        list.Push(new TNamedItem(i));
    }
    EXPECT_EQ(list.Peek()->Id, 3);
    // Pop takes 3 from the end that Push fills, while Shift below takes 1 from the other end.
    std::unique_ptr<TNamedItem> popped(list.Pop());
    EXPECT_EQ(popped->Id, 3);
    EXPECT_EQ(popped->Parent(), nullptr);
    EXPECT_EQ(popped->Next(), nullptr);
    EXPECT_EQ(popped->Prev(), nullptr);
    std::unique_ptr<TNamedItem> shifted(list.Shift());
    EXPECT_EQ(shifted->Id, 1);
    EXPECT_EQ(Ids(list), (std::vector<int>{2}));
}

TEST(LinkedList, OwnsItemsAndFreeingOneUnlinksIt) {
    int freed = 0;
    {
        TList list;
        for (int i = 0; i < 4; ++i) {
            list.Add(new TNamedItem(i, &freed));
        }
        // An item may be deleted directly: it leaves its list first, so the list doesn't free it
        // again.
        delete list.GetItem(1);
        EXPECT_EQ(freed, 1);
        EXPECT_EQ(Ids(list), (std::vector<int>{0, 2, 3}));
        delete list.First();
        delete list.Last();
        EXPECT_EQ(Ids(list), (std::vector<int>{2}));
    }
    // Three direct deletes and the one item freed with the list make 4.
    EXPECT_EQ(freed, 4);
}

TEST(LinkedList, AddingAnItemOfAnotherListMovesIt) {
    TList a;
    TList b;
    a.Add(new TNamedItem(1));
    a.Add(new TNamedItem(2));
    b.Add(new TNamedItem(7));
    // No removal from a comes first, because Add itself takes the item out of its former list.
    b.Add(a.First());
    EXPECT_EQ(Ids(a), (std::vector<int>{2}));
    EXPECT_EQ(Ids(b), (std::vector<int>{7, 1}));
    b.AddAfter(b.First(), a.First());
    EXPECT_EQ(Ids(a), (std::vector<int>{}));
    EXPECT_EQ(Ids(b), (std::vector<int>{7, 2, 1}));
    // Moving within one list.
    b.Insert(b.Last());
    EXPECT_EQ(Ids(b), (std::vector<int>{1, 7, 2}));
    b.Add(b.First());
    EXPECT_EQ(Ids(b), (std::vector<int>{7, 2, 1}));
}

TEST(LinkedList, GetItemFollowsInsertionsThroughTheCache) {
    TList list;
    for (int i = 0; i < 5; ++i) {
        list.Add(new TNamedItem(i));
    }
    // Looks up a position before the insertion, so a stale cached index would show in the next
    // check.
    EXPECT_EQ(list.GetItem(2)->Id, 2);
    list.Insert(new TNamedItem(-1));
    EXPECT_EQ(list.GetItem(2)->Id, 1);
    list.AddAfter(list.GetItem(0), new TNamedItem(-2));
    // The list is now -1, -2, 0, 1, 2, 3, 4.
    EXPECT_EQ(list.GetItem(2)->Id, 0);
    // Add leaves the cache valid.
    list.Add(new TNamedItem(5));
    EXPECT_EQ(list.GetItem(3)->Id, 1);
    EXPECT_EQ(list.GetItem(7)->Id, 5);
    EXPECT_EQ(list.GetItem(0)->Id, -1);
    // Unlink doesn't free the item, so the unique_ptr does.
    std::unique_ptr<TNamedItem> unlinked(list.GetItem(1));
    unlinked->Unlink();
    EXPECT_EQ(list.GetItem(1)->Id, 0);
}

TEST(LinkedList, GetItemOutsideTheListRaises) {
    TList list;
    list.Add(new TNamedItem(0));
    for (int32_t index : {-1, 1, 5}) {
        try {
            list.GetItem(index);
            // Reached only if GetItem returned instead of raising.
            ADD_FAILURE() << index;
        } catch (const qm::Exception& e) {
            EXPECT_EQ(e.Message(),
                      u"GetItem: List index out of bounds \"" + qm::Format(u"%d", {index}) + u"\"");
        }
    }
    EXPECT_EQ(Ids(list), (std::vector<int>{0}));
}

TEST(LinkedList, ClearFreesEverything) {
    int freed = 0;
    TList list;
    for (int i = 0; i < 1000; ++i) {
        list.Add(new TNamedItem(i, &freed));
    }
    list.Clear();
    EXPECT_EQ(freed, 1000);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.First(), nullptr);
    EXPECT_EQ(list.Last(), nullptr);
    // A free item unlinks without harm.
    TNamedItem free(1);
    free.Unlink();
    EXPECT_EQ(free.Parent(), nullptr);
}

} // namespace
} // namespace QM_UNITY_ID
