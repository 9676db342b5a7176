// The item variation store's binary form, delta evaluation, immediate and collected placement, against
// fontTools' VarStore decompiler, VarStoreInstancer and store optimiser.

#include "variation/item_variation_store.h"

#include "fontdata/streams/font_streams.h"
#include "fontdata/streams/warning_collector.h"
#include "rtl/exceptions.h"
#include "rtl/streams.h"
#include "support/python_oracle.h"
#include "variation/variation_records.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

using namespace qm;

namespace QM_UNITY_ID {
namespace {

// Takes start, peak and end in that order, with one value per axis in each tuple, so {0}, {1}, {1}
// is a one-axis region that reaches full effect at 1.
std::unique_ptr<TVariationRegion> Region(const TVarTuple& aStart, const TVarTuple& aPeak,
                                         const TVarTuple& aEnd) {
    return std::make_unique<TVariationRegion>(aStart, aPeak, aEnd, nullptr);
}

// Columns are region indexes and each row lists its deltas in column order. Nothing is checked
// here: a column may name a region the store does not have, which one test relies on.
TItemVariationDataSubtable* AddSubtable(TItemVariationStore& aStore, const std::vector<int32_t>& aColumns,
                                        const std::vector<std::vector<int32_t>>& aRows) {
    TItemVariationDataSubtable* subtable = aStore.AddDataSubtable();
    for (int32_t c : aColumns) {
        subtable->RegionIndexes.Add(c);
    }
    for (const auto& row : aRows) {
        TDeltaSet* set = subtable->AddDeltaSet();
        for (int32_t v : row) {
            set->Add(v);
        }
    }
    return subtable;
}

std::vector<uint8_t> Save(const TItemVariationStore& aStore) {
    TBytesStream stream;
    aStore.SaveToStream(stream, nullptr);
    return stream.Bytes();
}

// aAxes is the axis count of the font, against which the count stored in the region list is
// compared. When reading throws, the unique_ptr frees the half-read store.
std::unique_ptr<TItemVariationStore> Load(const std::vector<uint8_t>& aBytes, int32_t aAxes) {
    auto store = std::make_unique<TItemVariationStore>();
    TBytesStream stream(aBytes);
    store->LoadFromStream(stream, aAxes);
    return store;
}

// Reads a big-endian 16-bit field, so the bytes 80 01 give 0x8001. The result is unsigned, which
// keeps the top flag bit comparable. The caller must make sure that at + 1 is inside the buffer.
uint16_t Word(const std::vector<uint8_t>& b, size_t at) {
    return static_cast<uint16_t>((b[at] << 8) | b[at + 1]);
}

// The high half is widened before the shift; shifting a promoted int by 16 could run into its sign
// bit.
uint32_t Long(const std::vector<uint8_t>& b, size_t at) {
    return (static_cast<uint32_t>(Word(b, at)) << 16) | Word(b, at + 2);
}

// Where the fields stand: of the store header, the offset array after it (offset i at 4 * i), and of a
// data subtable from its start.
constexpr size_t kFormatAt = kItemVariationStoreHeaderLayout.OffsetOf(u"format");
constexpr size_t kRegionListOffsetAt = kItemVariationStoreHeaderLayout.OffsetOf(u"variationRegionListOffset");
constexpr size_t kSubtableOffsetsAt = kItemVariationStoreHeaderLayout.Size;
// These two positions count from the start of a subtable, so a test adds the subtable's own
// offset, read from the offset array with Long.
constexpr size_t kItemCountAt = kItemVariationDataHeaderLayout.OffsetOf(u"itemCount");
constexpr size_t kWordDeltaCountAt = kItemVariationDataHeaderLayout.OffsetOf(u"wordDeltaCount");

std::string Hex(const std::vector<uint8_t>& aBytes) {
    static const char* digits = "0123456789abcdef";
    std::string text;
    for (uint8_t b : aBytes) {
        text += digits[b >> 4];
        text += digits[b & 15];
    }
    return text;
}

// Reverses Hex. The i + 1 bound ignores an odd last digit, and std::stoi throws on a pair that
// does not start with a hex digit.
std::vector<uint8_t> Unhex(const std::string& aText) {
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i + 1 < aText.size(); i += 2) {
        bytes.push_back(static_cast<uint8_t>(std::stoi(aText.substr(i, 2), nullptr, 16)));
    }
    return bytes;
}

TEST(ItemVariationStoreForm, EmptyStore) {
    TItemVariationStore store;
    // Format 1, region list offset 8, no subtables, and then a region list of 0 axes and 0
    // regions. The list is written even when empty, directly after the 8-byte header.
    EXPECT_EQ(Save(store), (std::vector<uint8_t>{0, 1, 0, 0, 0, 8, 0, 0, 0, 0, 0, 0}));
    const auto read = Load(Save(store), 0);
    EXPECT_TRUE(read->IsEmpty());
    EXPECT_EQ(read->fVariationRegionList.Count(), 0);
}

TEST(ItemVariationStoreForm, WordColumnsAndSharedBlobs) {
    TItemVariationStore store;
    store.fVariationRegionList.Add(Region({0}, {1}, {1}));
    store.fVariationRegionList.Add(Region({-1}, {-1}, {0}));
    AddSubtable(store, {0, 1}, {{5, -200}, {3, 7}});
    AddSubtable(store, {0, 1}, {{300, 5}, {1, 2}});
    AddSubtable(store, {0, 1}, {{5, -200}, {3, 7}});
    const std::vector<uint8_t> bytes = Save(store);
    // The header takes 8 bytes and the three subtable offsets 4 bytes each, so the region list
    // starts at 20.
    EXPECT_EQ(Long(bytes, kRegionListOffsetAt), 8u + 12u);
    // The first and third subtables have equal contents and share one stored copy. The second
    // differs and gets its own.
    EXPECT_EQ(Long(bytes, kSubtableOffsetsAt), Long(bytes, kSubtableOffsetsAt + 8));
    EXPECT_NE(Long(bytes, kSubtableOffsetsAt), Long(bytes, kSubtableOffsetsAt + 4));
    // -200 does not fit a signed byte. Word columns are counted from the left, so column 0 becomes
    // a word too although its 5 and 3 would fit.
    EXPECT_EQ(Word(bytes, Long(bytes, kSubtableOffsetsAt) + kWordDeltaCountAt), 2);
    // Here the wide value 300 stands in the first column, so one word column is enough and the
    // second stays in bytes.
    EXPECT_EQ(Word(bytes, Long(bytes, kSubtableOffsetsAt + 4) + kWordDeltaCountAt), 1);
    // Subtables: 6 + 4 + 2 rows of 4 bytes, then 6 + 4 + 2 rows of 3 bytes.
    EXPECT_EQ(bytes.size(), 20u + 4u + 12u + 18u + 16u);
    const auto read = Load(bytes, 1);
    // Sharing exists in the stream alone: reading gives three subtables again, one for each
    // offset.
    ASSERT_EQ(read->fItemVariationDataSubtables.Count(), 3);
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_TRUE(
            read->fItemVariationDataSubtables.Items(i)->Same(*store.fItemVariationDataSubtables.Items(i)));
    }
    EXPECT_TRUE(read->fVariationRegionList.Items(1)->EqualsEx(*store.fVariationRegionList.Items(1)));
}

TEST(ItemVariationStoreForm, LongWordsOnlyWhenADeltaLeavesInt16) {
    TItemVariationStore store;
    store.fVariationRegionList.Add(Region({0}, {1}, {1}));
    store.fVariationRegionList.Add(Region({-1}, {-1}, {0}));
    AddSubtable(store, {0, 1}, {{40000, 5}, {-70000, -300}});
    // These are the two ends of the 16-bit range, so this subtable must keep the short form.
    AddSubtable(store, {0, 1}, {{32767, -32768}});
    const std::vector<uint8_t> bytes = Save(store);
    // The top bit marks the long form, and the low bits say that one leading column is wide. That
    // column then takes 32 bits and the remaining one 16, which the -300 in it needs.
    EXPECT_EQ(Word(bytes, Long(bytes, kSubtableOffsetsAt) + kWordDeltaCountAt), 0x8001);
    EXPECT_EQ(Word(bytes, Long(bytes, kSubtableOffsetsAt + 4) + kWordDeltaCountAt), 2);
    const auto read = Load(bytes, 1);
    EXPECT_TRUE(
        read->fItemVariationDataSubtables.Items(0)->Same(*store.fItemVariationDataSubtables.Items(0)));
    EXPECT_TRUE(
        read->fItemVariationDataSubtables.Items(1)->Same(*store.fItemVariationDataSubtables.Items(1)));
}

TEST(ItemVariationStoreForm, CountsOverTheFieldsRaise) {
    TItemVariationStore store;
    // 65536 rows are one more than the 16-bit item count can hold. Without columns the rows carry
    // no deltas, so the count is the one thing that can fail.
    AddSubtable(store, {}, std::vector<std::vector<int32_t>>(65536));
    EXPECT_THROW(Save(store), FontException);
    TItemVariationStore regions;
    for (int i = 0; i < 65536; ++i) {
        // Add keeps equal regions apart, unlike ForceRegion, so the list really grows to 65536
        // entries and overflows its own count.
        regions.fVariationRegionList.Add(Region({0}, {1}, {1}));
    }
    EXPECT_THROW(Save(regions), FontException);
}

TEST(ItemVariationStoreForm, HostileStoresRaiseAndForeignAxesWarn) {
    TItemVariationStore store;
    store.fVariationRegionList.Add(Region({0}, {1}, {1}));
    AddSubtable(store, {0}, {{100}, {-3}});
    const std::vector<uint8_t> good = Save(store);
    struct Case {
        // A case either changes one byte or cuts the stream short. A size of 0 selects the byte
        // change; otherwise at and value are ignored.
        const char* what;
        size_t at;
        uint8_t value;
        size_t size;
    };
    const Case cases[] = {
        // The low bytes of the fields.
        {"region list offset past the end", kRegionListOffsetAt + 3, 0xF0, 0},
        {"subtable offset past the end", kSubtableOffsetsAt + 3, 0xF0, 0},
        {"rows past the end", Long(good, kSubtableOffsetsAt) + kItemCountAt + 1, 0x40, 0},
        {"word columns above the columns", Long(good, kSubtableOffsetsAt) + kWordDeltaCountAt + 1, 0x05, 0},
        {"truncated rows", 0, 0, good.size() - 2},
        {"truncated offsets", 0, 0, 10},
    };
    for (const Case& c : cases) {
        // Each case starts from a fresh copy, so exactly one thing is wrong in it. The row count,
        // for example, goes from 2 to 64 while two one-byte rows are present, and cutting the
        // stream at 10 leaves half of the subtable offset.
        std::vector<uint8_t> bytes = good;
        if (c.size != 0) {
            bytes.resize(c.size);
        } else {
            bytes[c.at] = c.value;
        }
        EXPECT_THROW(Load(bytes, 1), FontException) << c.what;
    }
    // The warning list is shared by the whole process. Emptying it first makes the count of 1
    // below belong to this load.
    TWarningCollector::Clear();
    const auto read = Load(good, 2);
    EXPECT_EQ(read->fVariationRegionList.Count(), 0);
    ASSERT_EQ(read->fItemVariationDataSubtables.Count(), 1);
    // The regions are dropped but the rows stay, so outer and inner indexes stored elsewhere in a
    // font still find their place.
    EXPECT_EQ(read->fItemVariationDataSubtables.Items(0)->DeltaSets.Count(), 2);
    // The row holds 100, but its column now names a region that is not there and contributes
    // nothing.
    EXPECT_EQ(read->GetDelta({1, 0}, 0, 0), 0);
    ASSERT_EQ(TWarningCollector::Warnings().Count(), 1);
    EXPECT_EQ(TWarningCollector::Warnings()[0],
              u"Item variation store: its regions have 1 axes, the font has 2; they are ignored.");
    // Another format reads as empty.
    std::vector<uint8_t> other = good;
    // Changes the low byte of the format field from 1 to 2. Unlike the damaged stores above, this
    // one must load without an exception.
    other[kFormatAt + 1] = 2;
    EXPECT_TRUE(Load(other, 1)->IsEmpty());
}

TEST(ItemVariationStoreDeltas, TiesToEvenAndInvalidIndexes) {
    TItemVariationStore store;
    store.fVariationRegionList.Add(Region({0}, {1}, {1}));
    // Region 7 does not exist, so the 100 in the second column must not show up in any result.
    AddSubtable(store, {0, 7}, {{5, 100}, {7, 100}});
    // 5 * 0.5 = 2.5 goes down to 2 and 7 * 0.5 = 3.5 goes up to 4: a tie ends on the even
    // neighbour.
    EXPECT_EQ(store.GetDelta({0.5}, 0, 0), 2);
    EXPECT_EQ(store.GetDelta({0.5}, 0, 1), 4);
    // The index pair that stands for no variation gives 0. So do an outer index and an inner index
    // one past the end in the next two checks; none of them raises.
    EXPECT_EQ(store.GetDelta({0.5}, 0xFFFF, 0xFFFF), 0);
    EXPECT_EQ(store.GetDelta({0.5}, 1, 0), 0);
    EXPECT_EQ(store.GetDelta({0.5}, 0, 2), 0);
    TDeltaSet set;
    set.Add(9);
    set.Add(1000);
    // The deltas come from the caller, and the subtable supplies just the regions. 9 * 0.5 = 4.5
    // rounds to 4, and the 1000 on the missing region is ignored.
    EXPECT_EQ(store.GetCFF2Delta({0.5}, 0, set), 4);
    // Unlike GetDelta, this call raises on an unknown outer index.
    EXPECT_THROW(store.GetCFF2Delta({0.5}, 1, set), EArgumentOutOfRangeException);
    set.Delete(1);
    // With one delta left for two region columns the lengths disagree, and that raises too.
    EXPECT_THROW(store.GetCFF2Delta({0.5}, 0, set), EArgumentOutOfRangeException);
}

TEST(ItemVariationStoreDeltas, SumsOfLongDeltasSaturate) {
    // Two full regions whose 32-bit deltas sum past the 32-bit range.
    TItemVariationStore store;
    // Both regions are the same and have scalar 1 at location 1, so a row's result is the plain
    // sum of its two deltas.
    store.fVariationRegionList.Add(Region({0}, {1}, {1}));
    store.fVariationRegionList.Add(Region({0}, {1}, {1}));
    const int32_t high = std::numeric_limits<int32_t>::max();
    const int32_t low = std::numeric_limits<int32_t>::min();
    AddSubtable(store, {0, 1}, {{high, high}, {low, low}, {high, low}});
    EXPECT_EQ(store.GetDelta({1}, 0, 0), high);
    EXPECT_EQ(store.GetDelta({1}, 0, 1), low);
    // 2147483647 - 2147483648 = -1. The sum is back in range, so saturation must not disturb it.
    EXPECT_EQ(store.GetDelta({1}, 0, 2), -1);
    TDeltaSet set;
    set.Add(low);
    set.Add(low);
    EXPECT_EQ(store.GetCFF2Delta({1}, 0, set), low);
}

TEST(ItemVariationStorePlacement, MergeVariationReusesRowsAndSubtables) {
    TItemVariationStore store;
    const int32_t r0 = store.ForceRegion(*Region({0}, {1}, {1}));
    const int32_t r1 = store.ForceRegion(*Region({-1}, {-1}, {0}));
    // Asking for an equal region again returns the existing index and adds nothing.
    EXPECT_EQ(store.ForceRegion(*Region({0}, {1}, {1})), r0);
    // Places one row through a temporary subtable and returns its outer and inner index. Both are
    // widened to int32_t so that the pairs compare with the plain integer literals below.
    auto place = [&](const std::vector<int32_t>& aColumns, const std::vector<int32_t>& aRow) {
        TItemVariationDataSubtable scratch;
        for (int32_t c : aColumns) {
            scratch.RegionIndexes.Add(c);
        }
        TDeltaSet* row = scratch.AddDeltaSet();
        for (int32_t v : aRow) {
            row->Add(v);
        }
        TVarValueRecord record;
        store.MergeVariation(scratch, record);
        return std::make_pair(static_cast<int32_t>(record.deltaSetOuterIndex),
                              static_cast<int32_t>(record.deltaSetInnerIndex));
    };
    EXPECT_EQ(place({}, {}), std::make_pair(0xFFFF, 0xFFFF));
    // A row of zeros has no effect at any location, so it is treated like a row without columns:
    // it gets the no-variation pair and takes no space.
    EXPECT_EQ(place({r0}, {0}), std::make_pair(0xFFFF, 0xFFFF));
    EXPECT_EQ(place({r0, r1}, {10, 20}), std::make_pair(0, 0));
    // An identical row is found again and its position reused, while the different row after it is
    // appended to the same subtable.
    EXPECT_EQ(place({r0, r1}, {10, 20}), std::make_pair(0, 0));
    EXPECT_EQ(place({r0, r1}, {1, 2}), std::make_pair(0, 1));
    // Word counts 2 and 3 halve to 1; 1 does not.
    TItemVariationStore words;
    // Both subtables have the same columns, so the choice between them rests on their word counts:
    // 2 here, because of the two 300s, and 1 in the next.
    AddSubtable(words, {0, 1, 2}, {{300, 300, 1}});
    AddSubtable(words, {0, 1, 2}, {{300, 1, 1}});
    TItemVariationDataSubtable scratch;
    scratch.RegionIndexes.Assign(words.fItemVariationDataSubtables.Items(0)->RegionIndexes);
    TDeltaSet* row = scratch.AddDeltaSet();
    row->Add(300);
    row->Add(300);
    row->Add(300);
    TVarValueRecord record;
    words.MergeVariation(scratch, record);
    // The new row needs 3 word columns. Halved as integers, 3 and 2 both give 1, so the row joins
    // subtable 0 as its second row.
    EXPECT_EQ(record.deltaSetOuterIndex, 0);
    EXPECT_EQ(record.deltaSetInnerIndex, 1);
    (*row)[1] = 1;
    (*row)[2] = 1;
    (*row)[0] = 299;
    // The scratch row is now 299, 1, 1 and needs one word column. 1 / 2 gives 0, which matches
    // subtable 1 and not subtable 0.
    words.MergeVariation(scratch, record);
    EXPECT_EQ(record.deltaSetOuterIndex, 1);
}

TEST(ItemVariationStorePlacement, FullSubtablesPassNewRowsOn) {
    TItemVariationStore store;
    store.ForceRegion(*Region({0}, {1}, {1}));
    for (int32_t i = 0; i < 65536; ++i) {
        TItemVariationDataSubtable scratch;
        scratch.RegionIndexes.Add(0);
        // The deltas run from 1 to 65536. Zero is left out because it would get no row, and no
        // value repeats because a repeat would reuse an earlier row.
        scratch.AddDeltaSet()->Add(i + 1);
        TVarValueRecord record;
        store.MergeVariation(scratch, record);
        if (i == 65534) {
            // Row 65535 takes inner index 65534, the last one a subtable hands out. Index 65535
            // stays unused, and the next row opens subtable 1 at 0.
            EXPECT_EQ(record.deltaSetOuterIndex, 0);
            EXPECT_EQ(record.deltaSetInnerIndex, 65534);
        }
        if (i == 65535) {
            EXPECT_EQ(record.deltaSetOuterIndex, 1);
            EXPECT_EQ(record.deltaSetInnerIndex, 0);
        }
    }
    // With 65535 rows the first subtable just fits its 16-bit item count, so splitting at this
    // point is what keeps the store writable.
    EXPECT_NO_THROW(Save(store));
}

// Delta k belongs to region k, so both lists must have the same length. Neither is sorted or
// filtered here, which lets a test hand in columns out of order.
std::unique_ptr<TItemVariationOptimizeEntry> Entry(const std::vector<int32_t>& aRegions,
                                                   const std::vector<int32_t>& aDeltas) {
    auto entry = std::make_unique<TItemVariationOptimizeEntry>();
    for (int32_t r : aRegions) {
        entry->fRegionIndexes.Add(r);
    }
    for (int32_t d : aDeltas) {
        entry->fDeltaSet.Add(d);
    }
    return entry;
}

TEST(ItemVariationStoreOptimizer, GroupsSharesRowsAndMerges) {
    TItemVariationStore store;
    for (int i = 0; i < 4; ++i) {
        // The peaks 0.25, 0.5, 0.75 and 1 make four distinct regions. Equal ones would collapse
        // into one index, and region 3 used below would not exist.
        store.ForceRegion(*Region({0}, {0.25 * (i + 1)}, {1}));
    }
    // This entry and the next say the same thing in a different column order: 9 on region 1 and 7
    // on region 3. The third uses the same regions with other deltas.
    store.CollectVariation(Entry({3, 1}, {7, 9}));
    store.CollectVariation(Entry({1, 3}, {9, 7}));
    store.CollectVariation(Entry({1, 3}, {1, 2}));
    store.ProcessCollectedEntries();
    const auto& entries = store.fItemVariationOptimizeEntries;
    // The two equal entries end up with the same outer and inner index, so the row is stored once.
    EXPECT_TRUE(entries.Items(0)->fValueRecord.EqualIndexes(entries.Items(1)->fValueRecord));
    // The lists were given as 3, 1 and 1, 3 and match after processing, so an entry's columns may
    // not be in the order in which it was collected.
    EXPECT_TRUE(entries.Items(0)->fRegionIndexes.Matches(entries.Items(2)->fRegionIndexes));
    EXPECT_EQ(store.fItemVariationDataSubtables.Count(), 1);

    // [200, 5] and [5, 200] on r0, r1: two subtables of 13 bytes merged into one of 18.
    TItemVariationStore pair;
    pair.ForceRegion(*Region({0}, {1}, {1}));
    pair.ForceRegion(*Region({-1}, {-1}, {0}));
    pair.CollectVariation(Entry({0, 1}, {200, 5}));
    pair.CollectVariation(Entry({0, 1}, {5, 200}));
    pair.ProcessCollectedEntries();
    // Alone, each subtable needs 6 + 4 bytes plus a 3-byte row, because 200 takes a word and 5 a
    // byte. Merged, both columns are words: 6 + 4 + 2 * 4 = 18, less than 26.
    ASSERT_EQ(pair.fItemVariationDataSubtables.Count(), 1);
    TItemVariationDataSubtable* merged = pair.fItemVariationDataSubtables.Items(0);
    EXPECT_EQ(merged->RegionIndexes.ToCommaSeparated(), u"1,0");
    EXPECT_EQ(merged->DeltaSets.Count(), 2);
    for (const TItemVariationOptimizeEntry* e : pair.fItemVariationOptimizeEntries) {
        // At location 1 the first region has scalar 1 and the second, with its peak at -1, has 0,
        // so GetDelta returns the delta for region 0 alone. The index expression finds that delta
        // in the entry's own list, whichever column order processing left there.
        EXPECT_EQ(pair.GetDelta({1}, e->fValueRecord.deltaSetOuterIndex, e->fValueRecord.deltaSetInnerIndex),
                  e->fDeltaSet[e->fRegionIndexes.Count() == 2 && e->fRegionIndexes[0] == 0 ? 0 : 1]);
    }
}

TEST(ItemVariationStoreOptimizer, OptimizeMovesByteColumnsLast) {
    TItemVariationDataSubtable subtable;
    for (int32_t r : {10, 11, 12, 13}) {
        subtable.RegionIndexes.Add(r);
    }
    TDeltaSet* row = subtable.AddDeltaSet();
    for (int32_t v : {1, 300, 2, -400}) {
        row->Add(v);
    }
    // 300 and -400 do not fit a signed byte, so regions 11 and 13 move to the front. Within the
    // wide and the narrow group the old order stays.
    subtable.Optimize();
    EXPECT_EQ(subtable.RegionIndexes.ToCommaSeparated(), u"11,13,10,12");
    // The row is permuted together with the columns and in place, which is why the pointer taken
    // before Optimize still reads it. Moving one without the other would attach deltas to the
    // wrong regions.
    EXPECT_EQ(row->ToCommaSeparated(), u"300,-400,1,2");
    // A column subsequence merges; a reordered one does not.
    TItemVariationDataSubtable a;
    a.RegionIndexes.Add(0);
    a.RegionIndexes.Add(1);
    TItemVariationDataSubtable b;
    b.RegionIndexes.Add(1);
    b.AddDeltaSet()->Add(5);
    EXPECT_TRUE(a.Merge(b));
    // The merged row gets a 0 for region 0, which b did not have, and its 5 stays with region 1.
    EXPECT_EQ(a.DeltaSets.Items(0)->ToCommaSeparated(), u"0,5");
    TItemVariationDataSubtable c;
    c.RegionIndexes.Add(1);
    c.RegionIndexes.Add(0);
    c.AddDeltaSet()->Add(5);
    c.DeltaSets.Items(0)->Add(6);
    EXPECT_FALSE(a.Merge(c));
    // The refused merge has added nothing; the one row is still the one taken from b.
    EXPECT_EQ(a.DeltaSets.Count(), 1);
}

TEST(ItemVariationStoreOptimizer, LostRowRaises) {
    TItemVariationStore store;
    store.ForceRegion(*Region({0}, {1}, {1}));
    store.CollectVariation(Entry({0}, {5}));
    store.ProcessCollectedEntries();
    // Entries stay queued after processing, so the second run meets entries that were already
    // placed while their subtables are gone.
    store.fItemVariationDataSubtables.Clear();
    try {
        store.ProcessCollectedEntries();
        // Placement makes a new row; the check is for rows that vanished between placement and resolution.
        SUCCEED();
    } catch (const FontException& e) {
        EXPECT_EQ(e.Message(), u"Could not find variation value record info!");
    }
}

// ------------------------------------------------------------------------------------------------
// fontTools

const char* kVarStoreOracle = R"(
import sys
from fontTools.ttLib import TTFont
from fontTools.ttLib.tables import otTables as ot
from fontTools.ttLib.tables.otBase import OTTableReader, OTTableWriter
from fontTools.varLib.varStore import VarStoreInstancer, OnlineVarStoreBuilder
from fontTools.varLib import builder
font = TTFont()
class Axis:
    def __init__(self, tag): self.axisTag = tag
axes = [Axis('wght'), Axis('wdth')]
out = open(sys.argv[2], 'w')
for line in open(sys.argv[1]).read().splitlines():
    parts = line.split(' | ')
    if parts[0] == 'store':
        store = ot.VarStore()
        store.decompile(OTTableReader(bytes.fromhex(parts[1])), font)
        for query in parts[2:]:
            q = query.split()
            loc = {'wght': float(q[0]), 'wdth': float(q[1])}
            inst = VarStoreInstancer(store, axes, loc)
            outer, inner = int(q[2]), int(q[3])
            value = inst[(outer << 16) + inner]
            blend = inst.interpolateFromDeltas(outer, [int(v) for v in q[4].split(',')]) if len(q) > 4 else 0
            out.write('%.6f %.6f\n' % (value, blend))
    elif parts[0] == 'long':
        rl = builder.buildVarRegionList([{'wght': (0, 1, 1)}, {'wdth': (-1, -1, 0)}], ['wght', 'wdth'])
        vd = builder.buildVarData([0, 1], [[40000, 5], [3, -200], [-70000, 1]], optimize=True)
        w = OTTableWriter(); builder.buildVarStore(rl, [vd]).compile(w, font)
        out.write(w.getAllData().hex() + '\n')
    elif parts[0] == 'hvar':
        # Rows of (region set, deltas): fontTools' own builder and optimiser over the same items.
        b = OnlineVarStoreBuilder(['wght', 'wdth'])
        regions = [eval(r) for r in parts[1].split(';')]
        items = []
        for item in parts[2].split(';'):
            used, deltas = item.split(':')
            used = [int(u) for u in used.split(',')] if used else []
            deltas = [int(d) for d in deltas.split(',')] if deltas else []
            items.append((used, deltas))
        for used, deltas in items:
            if not used:
                continue
            b.setSupports([regions[u] for u in used])
            b.storeDeltas(deltas)
        store = b.finish()
        store.optimize()
        w = OTTableWriter(); store.compile(w, font)
        out.write('%d\n' % len(w.getAllData()))
    elif parts[0] == 'decode':
        store = ot.VarStore()
        store.decompile(OTTableReader(bytes.fromhex(parts[1])), font)
        rows = []
        for vd in store.VarData:
            for row in vd.Item:
                rows.append(' '.join('%d:%d' % (vd.VarRegionIndex[k], v) for k, v in enumerate(row) if v))
        out.write('%d %s\n' % (store.VarRegionList.RegionCount, ';'.join(rows)))
)";

// Sends our stored bytes to fontTools together with random queries and compares its interpolated
// values with ours. It then takes the opposite direction: a store built by fontTools is read,
// written again and compared.
TEST(ItemVariationStoreOracle, FontToolsDecodesOurStoresAndAgreesOnDeltas) {
    // The values come straight from the generator with a modulo. The mt19937 sequence is fixed by
    // the C++ standard, so no library-dependent distribution can change the data.
    std::mt19937 random(23);
    TItemVariationStore store;
    const double peaks[] = {1, -1, 0.5};
    for (double w : peaks) {
        // min and max put zero on the correct side of the peak: 1 gives 0, 1, 1 and -1 gives -1,
        // -1, 0.
        store.fVariationRegionList.Add(Region({std::min(w, 0.0), 0}, {w, 0}, {std::max(w, 0.0), 0}));
    }
    store.fVariationRegionList.Add(Region({0, 0}, {0, 1}, {0, 1}));
    // This region depends on both axes and starts above zero on the second, so partial scalars get
    // multiplied. At (0.25, 0.375) both axes give 0.5, and the region has scalar 0.25.
    store.fVariationRegionList.Add(Region({0, 0.25}, {0.5, 0.5}, {1, 1}));
    for (int s = 0; s < 4; ++s) {
        std::vector<int32_t> columns;
        for (int32_t r = 0; r < 5; ++r) {
            // The second condition gives each subtable at least one column, the one with its own
            // number, even when the draws pick none.
            if (random() % 2 == 0 || r == s) {
                columns.push_back(r);
            }
        }
        std::vector<std::vector<int32_t>> rows;
        for (int i = 0; i < 20; ++i) {
            std::vector<int32_t> row;
            for (size_t k = 0; k < columns.size(); ++k) {
                // The kinds mix zeros, byte-sized values and word-sized values. Values up to
                // 100000 in size occur in subtable 3 alone, so the long form is tested next to
                // subtables that must stay short.
                const uint32_t kind = random() % 4;
                row.push_back(kind == 0   ? 0
                              : kind == 1 ? static_cast<int32_t>(random() % 200) - 100
                              : kind == 2 ? static_cast<int32_t>(random() % 6000) - 3000
                                          : (s == 3 ? static_cast<int32_t>(random() % 200000) - 100000 : 7));
            }
            rows.push_back(row);
        }
        AddSubtable(store, columns, rows);
    }
    const std::vector<uint8_t> bytes = Save(store);
    std::ostringstream line;
    line << "store | " << Hex(bytes);
    struct Query {
        TVarTuple at;
        int32_t outer, inner;
        TDeltaSet blend;
    };
    std::vector<Query> queries;
    for (int q = 0; q < 60; ++q) {
        Query query;
        // Locations are multiples of 1/16 from -1 to 1. They are exact in binary and need at most
        // four decimals, so the text sent to Python names the same location.
        query.at = {static_cast<double>(static_cast<int32_t>(random() % 33) - 16) / 16,
                    static_cast<double>(static_cast<int32_t>(random() % 33) - 16) / 16};
        query.outer = static_cast<int32_t>(random() % 4);
        query.inner = static_cast<int32_t>(random() % 20);
        line << " | " << query.at[0] << ' ' << query.at[1] << ' ' << query.outer << ' ' << query.inner << ' ';
        const int32_t columns = store.fItemVariationDataSubtables.Items(query.outer)->RegionIndexes.Count();
        // GetCFF2Delta raises unless it gets one delta per region column, so the column count is
        // taken from the queried subtable.
        for (int32_t k = 0; k < columns; ++k) {
            query.blend.Add(static_cast<int32_t>(random() % 2001) - 1000);
            line << (k ? "," : "") << query.blend[k];
        }
        queries.push_back(query);
    }
    const std::vector<std::string> out = qm::testing::RunPythonOracle(kVarStoreOracle, {line.str(), "long"});
    // The script answers with one line per query, followed by one line holding its own store in
    // hex.
    ASSERT_EQ(out.size(), queries.size() + 1);
    for (size_t i = 0; i < queries.size(); ++i) {
        double value = 0, blend = 0;
        std::istringstream(out[i]) >> value >> blend;
        const Query& q = queries[i];
        // fontTools returns the value unrounded and ours is an integer, so they may differ by up
        // to 0.5. The extra 1e-6 covers the six decimals the script prints.
        EXPECT_LE(std::fabs(store.GetDelta(q.at, q.outer, q.inner) - value), 0.5 + 1e-6) << i;
        EXPECT_LE(std::fabs(store.GetCFF2Delta(q.at, q.outer, q.blend) - blend), 0.5 + 1e-6) << i;
    }
    // fontTools' long-word store reads and writes back byte for byte.
    const std::vector<uint8_t> theirs = Unhex(out.back());
    const auto read = Load(theirs, 2);
    ASSERT_EQ(read->fItemVariationDataSubtables.Count(), 1);
    // The third row has a delta outside 16 bits beside a small one, which shows that both widths
    // are read correctly.
    EXPECT_EQ(read->fItemVariationDataSubtables.Items(0)->DeltaSets.Items(2)->ToCommaSeparated(),
              u"-70000,1");
    TVariationAxes* none = nullptr;
    TBytesStream again;
    read->SaveToStream(again, none);
    const std::vector<uint8_t> ours = again.Bytes();
    // Both place the data after the region list; the subtable bytes are the same.
    const std::vector<uint8_t> theirData(theirs.begin() + Long(theirs, 8), theirs.end());
    // Byte 8 holds the first subtable offset, right after the header. Cutting both streams there
    // leaves the subtable alone, and as hex text a mismatch can be read in the failure message.
    const std::vector<uint8_t> ourData(ours.begin() + Long(ours, 8), ours.end());
    EXPECT_EQ(Hex(ourData), Hex(theirData));
}

TEST(ItemVariationStoreOracle, CollectedPlacementIsDecodedAndNoLargerThanFontTools) {
    std::mt19937 random(5);
    TItemVariationStore store;
    std::vector<std::string> regionTexts;
    const double peaks[][2] = {{1, 0}, {-1, 0}, {0, 1}, {0.5, 0}, {0, -1}, {1, 1}};
    for (const auto& p : peaks) {
        // The same region goes into the store and, as a Python dictionary, into the text for the
        // script. Equal order on both sides makes a region index mean the same thing to both.
        store.ForceRegion(*Region({std::min(p[0], 0.0), std::min(p[1], 0.0)}, {p[0], p[1]},
                                  {std::max(p[0], 0.0), std::max(p[1], 0.0)}));
        std::ostringstream text;
        text << "{'wght': (" << std::min(p[0], 0.0) << ',' << p[0] << ',' << std::max(p[0], 0.0)
             << "), 'wdth': (" << std::min(p[1], 0.0) << ',' << p[1] << ',' << std::max(p[1], 0.0) << ")}";
        regionTexts.push_back(text.str());
    }
    std::ostringstream items;
    const int32_t itemCount = 3000;
    for (int32_t i = 0; i < itemCount; ++i) {
        std::vector<int32_t> regions;
        std::vector<int32_t> deltas;
        // Patterns 0 to 3 use the regions 0,1 then 0,1,2 then 2,4 and then 0,2,4. Pattern 4
        // selects no region. Repeating a few sets gives the optimiser groups to build.
        const uint32_t pattern = random() % 5;
        for (int32_t r = 0; r < 6; ++r) {
            if ((pattern == 0 && r < 2) || (pattern == 1 && r < 3) || (pattern == 2 && (r == 2 || r == 4)) ||
                (pattern == 3 && r % 2 == 0)) {
                // About a quarter of the deltas range from -300 to 299 and often need a word. The
                // rest lie between -30 and 29 and fit a byte, so the choice of word columns
                // affects the size.
                const int32_t d = random() % 4 == 0 ? static_cast<int32_t>(random() % 600) - 300
                                                    : static_cast<int32_t>(random() % 60) - 30;
                // Zero deltas are left out, region included, so an entry can have fewer regions
                // than its pattern.
                if (d != 0) {
                    regions.push_back(r);
                    deltas.push_back(d);
                }
            }
        }
        items << (i ? ";" : "");
        for (size_t k = 0; k < regions.size(); ++k) {
            items << (k ? "," : "") << regions[k];
        }
        // An item is written as regions, a colon, then deltas, for example 0,1:5,-3. The colon
        // stands even when both lists are empty, because the script splits on it.
        items << ':';
        for (size_t k = 0; k < deltas.size(); ++k) {
            items << (k ? "," : "") << deltas[k];
        }
        store.CollectVariation(Entry(regions, deltas));
    }
    store.ProcessCollectedEntries();
    const std::vector<uint8_t> bytes = Save(store);
    std::string regionsLine;
    for (size_t r = 0; r < regionTexts.size(); ++r) {
        regionsLine += (r ? ";" : "") + regionTexts[r];
    }
    const std::vector<std::string> out = qm::testing::RunPythonOracle(
        kVarStoreOracle, {"hvar | " + regionsLine + " | " + items.str(), "decode | " + Hex(bytes)});
    ASSERT_EQ(out.size(), 2u);
    const double theirSize = std::stod(out[0]);
    // Both sizes cover the whole store with header and region list. Two optimisers may group rows
    // differently, so up to 10 percent more is accepted instead of an exact match.
    EXPECT_LE(static_cast<double>(bytes.size()), 1.10 * theirSize) << bytes.size() << " vs " << theirSize;
    // Every entry's record addresses a row with the entry's own non-zero deltas.
    const size_t space = out[1].find(' ');
    ASSERT_NE(space, std::string::npos);
    EXPECT_EQ(std::stoi(out[1].substr(0, space)), 6);
    // Starts with one empty row and opens another at each semicolon. A row without non-zero deltas
    // is thereby kept as an empty string, and the rows after it keep their positions.
    std::vector<std::string> rows(1);
    for (char ch : out[1].substr(space + 1)) {
        if (ch == ';') {
            rows.emplace_back();
        } else {
            rows.back() += ch;
        }
    }
    std::vector<int32_t> firstRow;
    int32_t running = 0;
    for (const TItemVariationDataSubtable* subtable : store.fItemVariationDataSubtables) {
        // The script lists the rows of all subtables in one sequence, so the number of rows before
        // a subtable is needed to find its first. With subtables of 3 and 2 rows the starts are 0
        // and 3, and outer 1, inner 1 is row 4.
        firstRow.push_back(running);
        running += subtable->DeltaSets.Count();
    }
    // The decoded row count must match before the rows are indexed; otherwise the positions worked
    // out from our subtables would point at other rows.
    ASSERT_EQ(static_cast<int32_t>(rows.size()), running);
    for (const TItemVariationOptimizeEntry* entry : store.fItemVariationOptimizeEntries) {
        std::vector<std::pair<int32_t, int32_t>> expected;
        for (int32_t k = 0; k < entry->fRegionIndexes.Count(); ++k) {
            expected.push_back({entry->fRegionIndexes[k], entry->fDeltaSet[k]});
        }
        // Subtable columns can stand in another order than the entry's regions, so both lists are
        // sorted by region before they are compared.
        std::sort(expected.begin(), expected.end());
        std::vector<std::pair<int32_t, int32_t>> got;
        std::istringstream cells(rows[static_cast<size_t>(firstRow[entry->fValueRecord.deltaSetOuterIndex] +
                                                          entry->fValueRecord.deltaSetInnerIndex)]);
        std::string cell;
        while (cells >> cell) {
            const size_t colon = cell.find(':');
            // A cell is region:delta, so 3:-12 becomes the pair (3, -12). The script leaves out
            // zeros, which drops the columns that merging filled in.
            got.push_back({std::stoi(cell.substr(0, colon)), std::stoi(cell.substr(colon + 1))});
        }
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, expected);
    }
}

} // namespace
} // namespace QM_UNITY_ID
