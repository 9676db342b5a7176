// The raw tables and the gasp ranges of a font: a table's bytes and its project form, the gasp ranges'
// generation, order and master values, the project blocks of the three lists as byte fixtures, and what
// a damaged block does (an error naming the count, the list as it was).
#include "fontcontainer/font_container.h"
#include "fontcontainer/font_tables.h"
#include "fontcontainer/table_stream.h"
#include "fontdata/records/font_data_types.h"
#include "rtl/exceptions.h"
#include "rtl/streams.h"
#include "rtl/strings.h"
#include "variation/base_layers.h"
#include "variation/font_masters.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace qm {
namespace QM_UNITY_ID {
namespace {

using Bytes = std::vector<uint8_t>;

// Takes ints so that one list can mix numbers up to 0xFF with characters such as 'f'; a list of
// char would reject 0xFF as narrowing where char is signed.
Bytes BytesOf(std::initializer_list<int> values) {
    Bytes bytes;
    for (int v : values) {
        bytes.push_back(static_cast<uint8_t>(v));
    }
    return bytes;
}

Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

// Replaces the content and rewinds. Writing leaves the position at the end, where a load that
// reads from the current position would find no bytes.
void Fill(TMemoryStream& aStream, const Bytes& aBytes) {
    aStream.Clear();
    if (!aBytes.empty()) {
        aStream.WriteBuffer(aBytes.data(), static_cast<int64_t>(aBytes.size()));
    }
    aStream.SetPosition(0);
}

Bytes TableBytes(TTableStream& aTable) {
    return aTable.Stream().ToBytes();
}

std::string TagText(const TTag& aTag) {
    return std::string(aTag.Bytes());
}

// Reduces each range to its limit and behaviour. Selected and Index are left out, so tests that
// care about those look at them separately.
std::vector<std::pair<int32_t, int32_t>> Ranges(const TGaspRanges& aRanges) {
    std::vector<std::pair<int32_t, int32_t>> result;
    for (const TGaspRange* range : aRanges) {
        result.emplace_back(range->RangeMaxPPEM, range->RangeGaspBehavior);
    }
    return result;
}

// ---- TTableStream

TEST(TableStream, KeepsTheWholeSourceAndWritesOnlyWhatItHolds) {
    // The tag takes just the first four of the seven characters.
    TTableUnknown table(TTag::FromBytes("hdmxtra"));
    EXPECT_EQ(TagText(table.TableTag()), "hdmx");
    // A table with a tag but no bytes does not count as empty here, although saving it writes
    // nothing. IsEmpty therefore does not tell whether there are bytes to write.
    EXPECT_FALSE(table.IsEmpty());

    TMemoryStream out;
    table.SaveToStream(out);
    EXPECT_EQ(out.Size(), 0); // an empty table writes nothing

    TMemoryStream source;
    Fill(source, BytesOf({1, 2, 3, 4, 5}));
    // The load takes all five bytes and not just the two after this position.
    source.SetPosition(3);
    table.LoadFromStream(source);
    EXPECT_EQ(TableBytes(table), BytesOf({1, 2, 3, 4, 5}));
    table.SaveToStream(out);
    EXPECT_EQ(out.ToBytes(), BytesOf({1, 2, 3, 4, 5}));

    TTableHinting copy(Tag("prep"));
    // Assign copies the bytes but not the tag, and it accepts a table of another class. Equals
    // likewise passes although the tags are prep and hdmx.
    copy.Assign(table);
    EXPECT_EQ(TableBytes(copy), BytesOf({1, 2, 3, 4, 5}));
    EXPECT_EQ(TagText(copy.TableTag()), "prep");
    EXPECT_TRUE(copy.Equals(&table));
    // The letter x is 0x78, which is none of the bytes 1 to 5, so the content differs wherever in
    // the stream it is written.
    copy.Stream().WriteBuffer("x", 1);
    EXPECT_FALSE(copy.Equals(&table));
}

TEST(TableStream, ProjectFormIsALittleEndianCountAndTheBytes) {
    TTableStream table(Tag("fpgm"));
    TMemoryStream content;
    Fill(content, BytesOf({0xB0, 0x01, 0x2C}));
    table.LoadFromStream(content);
    table.Stream().SetPosition(2); // written from its first byte whatever its position

    TMemoryStream stream;
    table.SaveToStreamEx(stream);
    EXPECT_EQ(stream.ToBytes(), BytesOf({3, 0, 0, 0, 0xB0, 0x01, 0x2C}));

    TTableStream loaded(Tag("fpgm"));
    // The stream's own bytes are copied into the new list before Fill clears it, so passing them
    // back in works. The added 0xEE stands for data that follows the table.
    Fill(stream, Concat({stream.ToBytes(), BytesOf({0xEE})}));
    loaded.LoadFromStreamEx(stream);
    EXPECT_EQ(TableBytes(loaded), BytesOf({0xB0, 0x01, 0x2C}));
    // Four bytes of count and three of content make 7. The load must stop there and leave the 0xEE
    // to the next reader.
    EXPECT_EQ(stream.Position(), 7);

    // No bytes: just the count 0, read back as an empty table, the source right after the count.
    TTableStream empty(Tag("cvt "));
    TMemoryStream emptyStream;
    empty.SaveToStreamEx(emptyStream);
    EXPECT_EQ(emptyStream.ToBytes(), BytesOf({0, 0, 0, 0}));
    Fill(emptyStream, BytesOf({0, 0, 0, 0, 9, 9}));
    // The table still holds three bytes from the load above, so this also shows that a count of 0
    // empties it.
    loaded.LoadFromStreamEx(emptyStream);
    EXPECT_EQ(loaded.Stream().Size(), 0);
    EXPECT_EQ(emptyStream.Position(), 4);
}

TEST(TableStream, ACountBeyondTheBytesLeftRaisesAndKeepsTheTable) {
    TTableStream table(Tag("glyf"));
    TMemoryStream content;
    Fill(content, BytesOf({7, 7}));
    table.LoadFromStream(content);
    // The first asks for 3 bytes where 2 are left, the second for the largest 32-bit count where
    // none are left, and the third ends inside the count itself. The table must still hold its two
    // bytes after each.
    const Bytes cases[] = {BytesOf({3, 0, 0, 0, 1, 2}), BytesOf({0xFF, 0xFF, 0xFF, 0xFF}), BytesOf({1, 0})};
    for (const Bytes& bytes : cases) {
        TMemoryStream stream;
        Fill(stream, bytes);
        EXPECT_THROW(table.LoadFromStreamEx(stream), EReadError);
        EXPECT_EQ(TableBytes(table), BytesOf({7, 7}));
    }
    TMemoryStream stream;
    Fill(stream, BytesOf({3, 0, 0, 0, 1, 2}));
    // This is the first block of the loop above, which has already shown that it raises; here only
    // the text of the error is checked.
    try {
        table.LoadFromStreamEx(stream);
    } catch (const EReadError& e) {
        EXPECT_EQ(Utf16ToUtf8(e.Message()),
                  "Failed to read table 'glyf': byte count 3 exceeds the 2 bytes left");
    }
}

// ---- TGaspRanges

TEST(GaspRanges, GenerateByWeightClass) {
    // The pairs sit on both sides of each step: the first limit is 9 below a weight of 400, 8 from
    // 400 to 699, and 7 from 700 on.
    const std::pair<int32_t, int32_t> cases[] = {{0, 9}, {399, 9}, {400, 8}, {699, 8}, {700, 7}, {1000, 7}};
    for (const auto& [weight, first] : cases) {
        TGaspRanges ranges;
        // Generate has to drop this range; kept, it would be a fourth one in the result.
        ranges.AddGaspRange(5, 1);
        ranges.Generate(weight);
        const std::vector<std::pair<int32_t, int32_t>> expected = {{first, 10}, {17, 5}, {65535, 15}};
        EXPECT_EQ(Ranges(ranges), expected) << weight;
    }
}

TEST(GaspRanges, AssignSelectionIdsAndAStableSort) {
    TGaspRanges ranges;
    ranges.AddGaspRange(20, 1)->Selected = true;
    ranges.AddGaspRange(8, 2);
    ranges.AddGaspRange(20, 3)->Selected = true;
    ranges.AddGaspRange(8, 4);
    ranges.AddGaspRange(20, 5);
    ranges.AddGaspRange(65535, 6);
    // A number that does not match the range's place, so the copy below can show that Index is not
    // taken over.
    ranges.Items(0)->Index = 77;

    TGaspRanges copy;
    copy.AddGaspRange(1, 1);
    copy.Assign(ranges);
    EXPECT_EQ(Ranges(copy), Ranges(ranges));
    EXPECT_FALSE(copy.Items(0)->Selected); // limit and behaviour only
    EXPECT_EQ(copy.Items(0)->Index, 0);

    ranges.ClearSelection();
    for (const TGaspRange* range : ranges) {
        EXPECT_FALSE(range->Selected);
    }

    // Three equal limits are where the list's quicksort alone would reverse them.
    ranges.SortRangesByLimit();
    const std::vector<std::pair<int32_t, int32_t>> sorted = {{8, 2},  {8, 4},  {20, 1},
                                                             {20, 3}, {20, 5}, {65535, 6}};
    EXPECT_EQ(Ranges(ranges), sorted);
    // The sort numbers the ranges by their old places before it moves them, which also overwrites
    // the 77. The range (8, 2) came from place 1 and (20, 1) from place 0. RebuildIds then sets
    // the numbers to the new places.
    const int32_t indexes[] = {1, 3, 0, 2, 4, 5};
    for (int32_t i = 0; i < ranges.Count(); ++i) {
        EXPECT_EQ(ranges.Items(i)->Index, indexes[i]);
    }
    ranges.RebuildIds();
    for (int32_t i = 0; i < ranges.Count(); ++i) {
        EXPECT_EQ(ranges.Items(i)->Index, i);
    }
}

TEST(GaspRanges, TwelveRangesStreamWholeWhileMastersHoldTen) {
    TGaspRanges ranges;
    for (int32_t i = 0; i < 12; ++i) {
        ranges.AddGaspRange(10 + i, i % 16);
    }
    // Behaviour and limit each take two bytes in the block, so 0x12345 comes back as 0x2345.
    ranges.Items(11)->RangeMaxPPEM = 0x12345; // only the low 16 bits are stored

    TMemoryStream stream;
    ranges.SaveToStream(stream);
    const Bytes bytes = stream.ToBytes();
    // The version and the count take 4 bytes each, then come 4 bytes for each of the 12 ranges, 56
    // in all.
    ASSERT_EQ(bytes.size(), 8u + 12 * 4);
    // The block mixes byte orders: version and count are little-endian, while the limit 10 and
    // behaviour 0 of the first range are big-endian 16-bit values.
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 12), BytesOf({1, 0, 0, 0, 12, 0, 0, 0, 0, 10, 0, 0}));
    EXPECT_EQ(Bytes(bytes.end() - 4, bytes.end()), BytesOf({0x23, 0x45, 0, 11}));

    TGaspRanges loaded;
    // Loading ranges replaces what the list held, in contrast to the table lists, where it
    // appends. The count below is 12 and not 13.
    loaded.AddGaspRange(1, 1);
    stream.SetPosition(0);
    loaded.LoadFromStream(stream);
    ASSERT_EQ(loaded.Count(), 12);
    EXPECT_EQ(loaded.Items(11)->RangeMaxPPEM, 0x2345);
    EXPECT_EQ(loaded.Items(10)->RangeMaxPPEM, 20);
    EXPECT_EQ(loaded.Items(10)->RangeGaspBehavior, 10);

    TVariationMetrics metrics;
    metrics.f_hasc = 800;
    // Copies the limits of the first ten ranges, 10 to 19, into f_gsp0 to f_gsp9. The ranges at
    // places 10 and 11 have no master value, and other metrics such as f_hasc stay.
    loaded.UpdateMetrics(metrics);
    EXPECT_EQ(metrics.f_gsp0, 10);
    EXPECT_EQ(metrics.f_gsp9, 19);
    EXPECT_EQ(metrics.f_hasc, 800);

    metrics.f_gsp3 = 333;
    // The opposite direction: the master's values go back into the limits of the first ten ranges.
    loaded.ProcessMetrics(metrics);
    EXPECT_EQ(loaded.Items(3)->RangeMaxPPEM, 333);
    EXPECT_EQ(loaded.Items(10)->RangeMaxPPEM, 20); // not represented per master

    // Fewer ranges than master values: only theirs move.
    TGaspRanges two;
    two.AddGaspRange(7, 1);
    two.AddGaspRange(65535, 2);
    two.UpdateMetrics(metrics);
    EXPECT_EQ(metrics.f_gsp1, 65535);
    // Still the 12 written from the longer list above, since the third value has no range in this
    // one.
    EXPECT_EQ(metrics.f_gsp2, 12);
}

TEST(GaspRanges, ABadBlockRaisesAndKeepsTheRanges) {
    struct Case {
        const char* What;
        Bytes Block;
    };
    // The second block announces two ranges, 8 bytes, but has 6, so it ends in the middle of the
    // second range. The third ends after one byte of the count.
    const Case cases[] = {
        {"hostile count", BytesOf({1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 8, 0, 10})},
        {"one range short", BytesOf({1, 0, 0, 0, 2, 0, 0, 0, 0, 8, 0, 10, 0, 9})},
        {"no count", BytesOf({1, 0, 0, 0, 2})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        TGaspRanges ranges;
        ranges.AddGaspRange(65535, 10);
        TMemoryStream stream;
        Fill(stream, c.Block);
        EXPECT_THROW(ranges.LoadFromStream(stream), EReadError);
        EXPECT_EQ(Ranges(ranges), (std::vector<std::pair<int32_t, int32_t>>{{65535, 10}}));
    }
    // The version is not looked at.
    TGaspRanges ranges;
    TMemoryStream stream;
    // The version is 9 here where saving writes 1, and the range loads all the same.
    Fill(stream, BytesOf({9, 0, 0, 0, 1, 0, 0, 0, 0xFF, 0xFF, 0, 15}));
    ranges.LoadFromStream(stream);
    EXPECT_EQ(Ranges(ranges), (std::vector<std::pair<int32_t, int32_t>>{{65535, 15}}));
}

// ---- TUnknownTables, THintingTables

TEST(TableLists, ProjectBlockRoundTrip) {
    THintingTables tables;
    auto fpgm = std::make_unique<TTableHinting>(Tag("fpgm"));
    // The length is passed because the bytes are binary data and not text that ends at a zero.
    fpgm->Stream().WriteBuffer("\xB0\x01", 2);
    tables.Add(std::move(fpgm));
    tables.Add(std::make_unique<TTableHinting>(Tag("cvt"))); // zero bytes, tag padded on writing

    TMemoryStream stream;
    tables.SaveToStream(stream);
    // Version 2, the number of tables, then for each table its tag, its byte count and its bytes.
    // The table without bytes still takes 8 bytes, so its tag survives the round trip.
    const Bytes expected = BytesOf(
        {2, 0, 0, 0, 2, 0, 0, 0, 'f', 'p', 'g', 'm', 2, 0, 0, 0, 0xB0, 0x01, 'c', 'v', 't', ' ', 0, 0, 0, 0});
    EXPECT_EQ(stream.ToBytes(), expected);

    // Loading appends.
    THintingTables loaded;
    loaded.Add(std::make_unique<TTableHinting>(Tag("prep")));
    stream.SetPosition(0);
    loaded.LoadFromStream(stream);
    ASSERT_EQ(loaded.Count(), 3);
    EXPECT_EQ(TagText(loaded.Items(1)->TableTag()), "fpgm");
    EXPECT_EQ(TableBytes(*loaded.Items(1)), BytesOf({0xB0, 0x01}));
    EXPECT_EQ(TagText(loaded.Items(2)->TableTag()), "cvt ");
    EXPECT_EQ(loaded.Items(2)->Stream().Size(), 0);
    EXPECT_EQ(stream.Position(), stream.Size());

    THintingTables copy;
    copy.Add(std::make_unique<TTableHinting>(Tag("gasp")));
    // Assign replaces the list, so gasp is gone and the count is 3, where loading would have kept
    // it.
    copy.Assign(loaded);
    ASSERT_EQ(copy.Count(), 3);
    // The tables are copied, not shared: the two lists hold different objects with equal bytes.
    EXPECT_NE(copy.Items(1), loaded.Items(1));
    EXPECT_EQ(TableBytes(*copy.Items(1)), BytesOf({0xB0, 0x01}));
    EXPECT_EQ(TagText(copy.Items(0)->TableTag()), "prep");

    // A table of the other list's class becomes one of this list's.
    TUnknownTables unknown;
    TTableUnknown* kept = unknown.AddTableCopy(*loaded.Items(1));
    EXPECT_EQ(TagText(kept->TableTag()), "fpgm");
    EXPECT_EQ(TableBytes(*kept), BytesOf({0xB0, 0x01}));
}

TEST(TableLists, EmptyBlocksAndDamagedBlocks) {
    struct Case {
        const char* What;
        Bytes Block;
        bool Raises;
        int64_t PositionAfter;
    };
    // Version 1 ends after the version, so the position is 4 and the 5 that follows is not read as
    // a count. An empty version 2 list ends at 8, before the 0xAA. PositionAfter is not checked
    // for the blocks that raise.
    const Case cases[] = {
        {"version 1 holds nothing more", BytesOf({1, 0, 0, 0, 5, 0, 0, 0, 'a', 'b', 'c', 'd'}), false, 4},
        {"version 2, no tables", BytesOf({2, 0, 0, 0, 0, 0, 0, 0, 0xAA}), false, 8},
        {"hostile table count", BytesOf({2, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x0F, 'a', 'b', 'c', 'd', 0, 0, 0, 0}),
         true, 0},
        {"hostile byte count",
         BytesOf({2, 0, 0, 0, 1, 0, 0, 0, 'a', 'b', 'c', 'd', 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}), true, 0},
        {"second table cut",
         BytesOf({2, 0, 0, 0, 2, 0, 0, 0, 'a', 'b', 'c', 'd', 0, 0, 0, 0, 'e', 'f', 'g', 'h', 1, 0}), true,
         0},
        {"no count", BytesOf({2, 0, 0, 0}), true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        TUnknownTables tables;
        tables.Add(std::make_unique<TTableUnknown>(Tag("LTSH")));
        TMemoryStream stream;
        Fill(stream, c.Block);
        if (c.Raises) {
            EXPECT_THROW(tables.LoadFromStream(stream), EReadError);
        } else {
            tables.LoadFromStream(stream);
            EXPECT_EQ(stream.Position(), c.PositionAfter);
        }
        // This holds for the block whose first table is whole and whose second is cut as well: the
        // first must not be left in the list when the second fails.
        ASSERT_EQ(tables.Count(), 1);
        EXPECT_EQ(TagText(tables.Items(0)->TableTag()), "LTSH");
    }
}

TEST(TableLists, RemoveTableAndTableByTag) {
    TUnknownTables tables;
    // The tag cvt is given once with its space and once without; both are padded to the same four
    // bytes, so they count as one tag.
    for (const char* tag : {"VDMX", "cvt ", "hdmx", "cvt", "VDMX"}) {
        tables.Add(std::make_unique<TTableUnknown>(TTag::FromBytes(tag)));
    }
    TTableUnknown* second = tables.Items(1);
    EXPECT_EQ(tables.TableByTag(Tag("cvt")), second); // the first, tags padded alike
    EXPECT_EQ(tables.TableByTag(Tag("kern")), nullptr);
    // Takes out each table with the tag and not just the first, so five tables become three, and
    // removing VDMX then leaves one.
    tables.RemoveTable(Tag("cvt "));
    ASSERT_EQ(tables.Count(), 3);
    tables.RemoveTable(Tag("VDMX"));
    ASSERT_EQ(tables.Count(), 1);
    EXPECT_EQ(TagText(tables.Items(0)->TableTag()), "hdmx");
    tables.RemoveTable(Tag("none"));
    EXPECT_EQ(tables.Count(), 1);
}

// ---- TFontContainer::UpdateGasp

TEST(FontGasp, UpdateGaspFillsAnEmptyListAndThePrimaryMasters) {
    TFontContainer font;
    TFontMaster* primary = font.FontMasters()->AddDefault();
    TFontMaster* intermediate = font.FontMasters()->AddMaster();
    // Marks this master as intermediate so that UpdateGasp passes it over; its 4 has to survive
    // the call.
    intermediate->fLayerType = TLayerType::ltIntermediateMaster;
    intermediate->Metrics()->f_gsp0 = 4;
    // The fourth value has no range, as three are generated, so 44 must stay too.
    primary->Metrics()->f_gsp3 = 44;

    font.UpdateGasp();
    // The first limit, 8, is the one Generate gives for weight classes from 400 to 699.
    const std::vector<std::pair<int32_t, int32_t>> generated = {{8, 10}, {17, 5}, {65535, 15}};
    EXPECT_EQ(Ranges(*font.GaspRanges()), generated);
    EXPECT_EQ(primary->Metrics()->f_gsp0, 8);
    EXPECT_EQ(primary->Metrics()->f_gsp1, 17);
    EXPECT_EQ(primary->Metrics()->f_gsp2, 65535);
    EXPECT_EQ(primary->Metrics()->f_gsp3, 44);
    EXPECT_EQ(intermediate->Metrics()->f_gsp0, 4);
    EXPECT_EQ(intermediate->Metrics()->f_gsp1, 0);

    // A font with any range changes neither its ranges nor its masters.
    font.GaspRanges()->Clear();
    font.GaspRanges()->AddGaspRange(12, 3);
    // Neither the limit 12 of the existing range nor a generated one, so any write to the master
    // would be seen.
    primary->Metrics()->f_gsp0 = 99;
    font.UpdateGasp();
    EXPECT_EQ(Ranges(*font.GaspRanges()), (std::vector<std::pair<int32_t, int32_t>>{{12, 3}}));
    EXPECT_EQ(primary->Metrics()->f_gsp0, 99);
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
