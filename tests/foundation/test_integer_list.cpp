/*
 * Checks a list of 32-bit integers: its binary stream form, its comma-separated text, searching
 * and comparing, and the flag that reports changes. The tests compare the content with plain
 * vectors. Where the flag matters after earlier edits, ResetChanges is called first, so that it
 * reflects only the step under test.
 */
#include "foundation/integer_list.h"

#include "rtl/exceptions.h"
#include "rtl/streams.h"

#include <gtest/gtest.h>

using namespace qm;

namespace QM_UNITY_ID {
namespace {

std::vector<int32_t> Items(const TIntegerList& list) {
    return list.Vector();
}

} // namespace

TEST(IntegerList, StreamFormAndRoundTrip) {
    TIntegerList list{1, 2};
    TMemoryStream stream;
    list.SaveToStream(stream);
    // The count comes first, then the items, each number in four bytes with the low one first: 4 +
    // 2 * 4 = 12 bytes.
    EXPECT_EQ(stream.ToBytes(), (std::vector<uint8_t>{2, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0}));

    // The 9 must be gone after loading, because loading replaces the content.
    TIntegerList other{9};
    TMemoryStream negative;
    // The smallest value is written as a difference because 2147483648 does not fit in an int.
    TIntegerList{-7, 0x7FFFFFFF, -2147483647 - 1}.SaveToStream(negative);
    negative.SetPosition(0);
    other.LoadFromStream(negative);
    EXPECT_EQ(Items(other), (std::vector<int32_t>{-7, 0x7FFFFFFF, -2147483647 - 1}));
    EXPECT_EQ(negative.Position(), negative.Size());
}

TEST(IntegerList, LoadFromStreamChecksTheCountFirst) {
    // Announces 3 items but holds 2: nothing is added.
    TBytesStream shortStream({3, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0});
    // The old item is lost too: after the failed load the list is empty, not restored.
    TIntegerList list{5};
    EXPECT_THROW(list.LoadFromStream(shortStream), EReadError);
    EXPECT_EQ(list.Count(), 0);

    // A hostile count must not allocate.
    TBytesStream huge({0xFF, 0xFF, 0xFF, 0x7F});
    // The count is 2147483647 with no items behind it.
    EXPECT_THROW(list.LoadFromStream(huge), EReadError);

    TBytesStream noCount({1, 0});
    EXPECT_THROW(list.LoadFromStream(noCount), EReadError);

    // A count of -2 raises nothing and is taken as an empty list, so the 4 added next disappears.
    TBytesStream negativeCount({0xFE, 0xFF, 0xFF, 0xFF, 1, 0, 0, 0});
    list.Add(4);
    list.LoadFromStream(negativeCount);
    EXPECT_EQ(list.Count(), 0);
}

TEST(IntegerList, CommaSeparated) {
    TIntegerList list{1, -2, 30};
    EXPECT_EQ(list.ToCommaSeparated(), u"1,-2,30");
    EXPECT_EQ(TIntegerList().ToCommaSeparated(), u"");

    struct Case {
        std::u16string text;
        std::vector<int32_t> items;
    };
    // Commas and blanks both separate. A part that is no 32-bit number becomes 0 and keeps its
    // place, so "1,,x,7" gives 1, 0, 0, 7. A comma at the end adds one more empty part, while a
    // text of blanks gives no items. Quotes hold a part together, which makes "1 2" a single part
    // and therefore 0.
    const Case cases[] = {
        {u"1,-2,30", {1, -2, 30}},
        {u"1,,x,7", {1, 0, 0, 7}},
        {u"", {}},
        {u"   ", {}},
        {u" 4 5\t6 ", {4, 5, 6}},
        {u"1,", {1, 0}},
        {u"1 , 2", {1, 2}},
        {u"\" 9 \",\"1 2\"", {9, 0}},
        {u"\"3\"\"\",8", {0, 8}},
        {u"$10,0x1F", {16, 31}},
        {u"99999999999", {0}},
    };
    for (const Case& c : cases) {
        // The list is reused from case to case, so leftovers of the case before would show.
        list.FromCommaSeparated(c.text);
        EXPECT_EQ(Items(list), c.items) << "text: " << std::string(c.text.begin(), c.text.end());
    }
}

TEST(IntegerList, QueriesAndTexts) {
    // The separator follows each item, the last one included.
    EXPECT_EQ(TIntegerList({4, 5}).ToLogString(), u"4 | 5 | ");
    EXPECT_TRUE(TIntegerList().AllZero());
    EXPECT_TRUE(TIntegerList({0, 0}).AllZero());
    EXPECT_FALSE(TIntegerList({0, 0, 1}).AllZero());
    EXPECT_FALSE(TIntegerList({1, 2}).Matches(TIntegerList{2, 1}));
    EXPECT_FALSE(TIntegerList({1, 2}).Matches(TIntegerList{1, 2, 3}));
    EXPECT_TRUE(TIntegerList({1, 2}).Matches(TIntegerList{1, 2}));

    TIntegerList sorted{2, 4, 8};
    int32_t index = -1;
    EXPECT_TRUE(sorted.BinarySearch(4, index));
    EXPECT_EQ(index, 1);
    // On a miss, index is where the value would have to be inserted: 5 goes before the 8 at index
    // 2, and 9 goes behind the end at 3.
    EXPECT_FALSE(sorted.BinarySearch(5, index));
    EXPECT_EQ(index, 2);
    EXPECT_FALSE(sorted.BinarySearch(9, index));
    EXPECT_EQ(index, 3);
}

TEST(IntegerList, ChangeFlag) {
    TIntegerList list;
    EXPECT_FALSE(list.Changed());
    list.Add(1);
    list.Add(2);
    EXPECT_TRUE(list.Changed());

    list.ResetChanges();
    // An existing value gives its index and leaves the flag alone; a new one gives the index at
    // which it was added.
    EXPECT_EQ(list.AddUnique(2), 1);
    EXPECT_FALSE(list.Changed());
    EXPECT_EQ(list.AddUnique(3), 2);
    EXPECT_TRUE(list.Changed());

    list.ResetChanges();
    list.Swap(0, 2);
    EXPECT_EQ(Items(list), (std::vector<int32_t>{3, 2, 1}));
    EXPECT_THROW(list.Swap(0, 3), EArgumentOutOfRangeException);

    int notified = 0;
    list.OnNotify = [&](int32_t, TCollectionNotification) { ++notified; };
    list.Delete(0);
    EXPECT_TRUE(list.Changed());
    list.ResetChanges();
    list.Clear();
    EXPECT_TRUE(list.Changed());
    // One notification from Delete and two from Clear, which reports each remaining item.
    EXPECT_EQ(notified, 3);
}

TEST(IntegerList, Assign) {
    TIntegerList source{7, 8, 7};
    TIntegerList target{1};
    target.ResetChanges();
    target.Assign(source);
    EXPECT_EQ(Items(target), (std::vector<int32_t>{7, 8, 7}));
    EXPECT_TRUE(target.Changed());
    // Assigning a list to itself must not clear the source before it is copied.
    target.Assign(target);
    EXPECT_EQ(Items(target), (std::vector<int32_t>{7, 8, 7}));
}

} // namespace QM_UNITY_ID
