// Lists whose item storage comes from the point blocks: the list operations behave as with the standard
// storage, through growth past the largest kept block size and back.

#include "geometry/point_blocks.h"
#include "rtl/lists.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using namespace qm;

namespace QM_UNITY_ID {
namespace {

TEST(PointBlockAllocator, AListKeepsItsItemsThroughGrowthInsertsDeletesAndClears) {
    TList<int64_t, TPointBlockAllocator<int64_t>> list;
    std::vector<int64_t> expected;
    // 300 items of 8 bytes outgrow the largest kept block (1,024 bytes): the storage moves to the heap.
    for (int64_t i = 0; i < 300; ++i) {
        list.Add(i);
        expected.push_back(i);
    }
    list.Insert(0, -1);
    expected.insert(expected.begin(), -1);
    list.Insert(150, -2);
    expected.insert(expected.begin() + 150, -2);
    list.Delete(7);
    expected.erase(expected.begin() + 7);
    list.DeleteRange(20, 200);
    expected.erase(expected.begin() + 20, expected.begin() + 220);
    EXPECT_EQ(std::vector<int64_t>(list.begin(), list.end()), expected);
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    for (int64_t i = 0; i < 3; ++i) {
        list.Add(i * 10);
    }
    EXPECT_EQ(std::vector<int64_t>(list.begin(), list.end()), (std::vector<int64_t>{0, 10, 20}));
}

TEST(PointBlockAllocator, AnObjectListOwnsAndFreesItsItems) {
    struct TCounted {
        explicit TCounted(int32_t& aLive) : fLive(aLive) { ++fLive; }
        ~TCounted() { --fLive; }
        int32_t& fLive;
    };
    int32_t live = 0;
    {
        TObjectList<TCounted, TPointBlockAllocator<TCounted*>> list;
        for (int32_t i = 0; i < 40; ++i) {
            list.Add(std::make_unique<TCounted>(live));
        }
        list.Delete(3);
        EXPECT_EQ(live, 39);
        std::unique_ptr<TCounted> kept = list.ExtractItem(0);
        EXPECT_EQ(list.Count(), 38);
        EXPECT_EQ(live, 39);
    }
    EXPECT_EQ(live, 0);
}

} // namespace
} // namespace QM_UNITY_ID
