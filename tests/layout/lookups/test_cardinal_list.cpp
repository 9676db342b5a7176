/*
 * Checks a list of unsigned 32-bit values through its three ways in and out: adding and assigning,
 * comma separated text, and the tagged byte string. ValuesOf copies a list into a vector so that
 * whole contents can be compared, and FramedList builds byte strings whose header may disagree
 * with the values that follow. The two readers treat bad input differently: a text item that is no
 * number becomes 0, while a bad byte string is refused as a whole and leaves the list as it was.
 */
#include "foundation/binary_reader_writer.h"
#include "foundation/tagged_serialization.h"
#include "layout/lookups/cardinal_list.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using namespace qm;

namespace QM_UNITY_ID {
namespace {

std::vector<uint32_t> ValuesOf(const TCardinalList& aList) {
    return std::vector<uint32_t>(aList.begin(), aList.end());
}

// The byte string of a list as the serializer frames it, with the column count and the count given.
RawByteString FramedList(int8_t aColumns, int32_t aCount, const std::vector<uint32_t>& aValues) {
    // The order of the writes is the format: column count, value count, an empty string, then the
    // values. aCount goes in as given and is not checked against aValues, which lets a test
    // announce more values than it supplies.
    TBinarySerializer writer;
    writer.Write(aColumns);
    writer.Write(aCount);
    writer.Write(std::u16string());
    for (uint32_t value : aValues) {
        writer.Write(value);
    }
    return writer.AsRawByteString();
}

} // namespace

TEST(CardinalList, AddUniqueAndAssign) {
    TCardinalList list{5, 7};
    list.AddUnique(7);
    list.AddUnique(9);
    EXPECT_EQ(ValuesOf(list), (std::vector<uint32_t>{5, 7, 9}));
    // Starts with a value of its own, to show that Assign replaces rather than appends.
    TCardinalList copy{1};
    copy.Assign(list);
    EXPECT_EQ(ValuesOf(copy), ValuesOf(list));
    // An Assign that cleared its target before copying would leave the list empty here.
    copy.Assign(copy);
    EXPECT_EQ(ValuesOf(copy), ValuesOf(list));
}

TEST(CardinalList, CommaSeparatedText) {
    EXPECT_EQ(TCardinalList{}.ToCommaSeparated(), u"");
    EXPECT_EQ((TCardinalList{1, 2, 3}).ToCommaSeparated(), u"1,2,3");
    // Written as signed 32-bit numbers, and read back as the same bits.
    const TCardinalList high{0x80000000u, 0xFFFFFFFFu};
    EXPECT_EQ(high.ToCommaSeparated(), u"-2147483648,-1");
    TCardinalList read;
    read.FromCommaSeparated(high.ToCommaSeparated());
    EXPECT_EQ(ValuesOf(read), ValuesOf(high));

    struct Case {
        std::u16string text;
        std::vector<uint32_t> values;
    };
    // Empty text gives no values, but an empty item between commas counts as 0. A space separates
    // like a comma, and quotes are stripped. 4294967295 gives 0 even though -1 yields those same
    // 32 bits.
    const std::vector<Case> cases = {
        {u"", {}},
        {u"3,x,7", {3, 0, 7}},
        {u"4 5,6", {4, 5, 6}},
        {u"\"8\",,9", {8, 0, 9}},
        {u"4294967295", {0}}, // beyond a signed 32-bit number: not a number
    };
    for (const Case& test : cases) {
        // The 99 must vanish in every case, also for empty text.
        TCardinalList list{99};
        list.FromCommaSeparated(test.text);
        EXPECT_EQ(ValuesOf(list), test.values) << Utf16ToUtf8(test.text);
    }
}

TEST(CardinalList, SerializeFramesEveryValue) {
    const TCardinalList list{1, 0x80000000u};
    const RawByteString bytes = list.Serialize();
    // Each value is a type letter, its bytes with the lowest first, and a bar; 0x80000000
    // therefore ends in \x80. The length is passed explicitly because the literal contains zero
    // bytes and would otherwise stop at the first one.
    const std::string expected("S\x01|"
                               "i\x02\x00\x00\x00|"
                               "U\x00\x00\x00\x00|"
                               "c\x01\x00\x00\x00|"
                               "c\x00\x00\x00\x80|",
                               3 + 6 + 6 + 6 + 6);
    EXPECT_EQ(std::string(bytes), expected);

    TCardinalList read{42};
    ASSERT_TRUE(read.DeSerialize(bytes));
    EXPECT_EQ(ValuesOf(read), ValuesOf(list));
    // An empty list is valid input: reading it succeeds and removes the earlier values.
    ASSERT_TRUE(read.DeSerialize(TCardinalList{}.Serialize()));
    EXPECT_EQ(read.Count(), 0);
    ASSERT_TRUE(read.DeSerialize(bytes.data(), static_cast<int64_t>(bytes.size())));
    EXPECT_EQ(ValuesOf(read), ValuesOf(list));
}

TEST(CardinalList, DeSerializeRefusesWhatIsNotAList) {
    const RawByteString good = TCardinalList{1, 2, 3}.Serialize();
    TBinarySerializer otherType;
    // The header is right for one column and one value, so only the string in place of the number
    // can cause the refusal.
    otherType.Write(static_cast<int8_t>(1));
    otherType.Write(int32_t(1));
    otherType.Write(std::u16string());
    otherType.Write(std::u16string(u"7"));
    struct Case {
        const char* name;
        RawByteString bytes;
    };
    // Cutting two bytes from the good string removes the closing bar and the last byte of the
    // value 3.
    const std::vector<Case> cases = {
        {"two columns", FramedList(2, 1, {5})},
        {"negative count", FramedList(1, -1, {})},
        {"count beyond the bytes left", FramedList(1, 0x7FFFFFFF, {5})},
        {"one value short", FramedList(1, 3, {5, 6})},
        {"cut inside the last value", RawByteString(good.substr(0, good.size() - 2))},
        {"a value of another type", otherType.AsRawByteString()},
        {"empty", RawByteString()},
    };
    for (const Case& test : cases) {
        // The list is filled beforehand to expose partial reads: some cases fail only after one or
        // two sound values, and none of these may reach the list.
        TCardinalList list{11, 12};
        EXPECT_FALSE(list.DeSerialize(test.bytes)) << test.name;
        EXPECT_EQ(ValuesOf(list), (std::vector<uint32_t>{11, 12})) << test.name;
    }
}

} // namespace QM_UNITY_ID
