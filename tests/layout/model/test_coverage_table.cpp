// Glyph range lists, glyph-to-class pairs and the Coverage table: runs, format choice, exact bytes of
// both formats, the limits of 16-bit counts, and reading well-formed, truncated and hostile tables.

#include "layout/binary/table_io/feature_font_stream.h"
#include "layout/model/coverage_table.h"
#include "rtl/exceptions.h"
#include "rtl/streams.h"

#include "layout/layout_test_bytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace QM_UNITY_ID {
namespace {

using namespace qm;
using Bytes = std::vector<uint8_t>;
using Ids = std::vector<uint16_t>;

using qm::layout_test::Words;

// Add keeps input order and repeats, and the run tests depend on both: {5, 5} must reach Assign as
// two ids to give two runs.
TGlyphIdList IdList(const Ids& ids) {
    TGlyphIdList list;
    for (uint16_t id : ids) {
        list.Add(id);
    }
    return list;
}

// Ids go in through Add, not AddUnique, so repeats and unsorted order survive into the table. The
// null feature set is enough here because these tests only store, save and load ids.
TOpenTypeCoverageTable Coverage(const Ids& ids) {
    TOpenTypeCoverageTable table(nullptr);
    for (uint16_t id : ids) {
        table.Add(id);
    }
    return table;
}

Ids IdsOf(const TGlyphIdList& list) {
    return list.Vector();
}

// Both ends are included. The counter is 32 bits wide because IdRange(0, 65535) has to step past
// 65535 to end; a 16-bit counter would wrap to 0 and loop forever.
Ids IdRange(uint32_t first, uint32_t last) {
    Ids ids;
    for (uint32_t id = first; id <= last; ++id) {
        ids.push_back(static_cast<uint16_t>(id));
    }
    return ids;
}

// SaveToStream picks the format itself, so these bytes also show which form was chosen.
Bytes Saved(const TOpenTypeCoverageTable& table) {
    TMemoryStream s;
    table.SaveToStream(s);
    return s.ToBytes();
}

std::vector<TGlyphRangeEntry> Runs(const TAbstractGlyphRangeList& list) {
    return list.Vector();
}

// A stream that is not a memory stream, so that readers take their bytes through Read.
class TPlainByteStream : public TStream {
public:
    explicit TPlainByteStream(Bytes bytes) : fBytes(std::move(bytes)) {}
    int64_t Read(void* buffer, int64_t count) override {
        // The count is cut to what is left, and to 0 when the position lies past the end. With 5
        // bytes, position 4 and a count of 2, one byte is copied and 1 is returned, so a reader
        // sees a short read rather than an exception.
        const int64_t n = std::max<int64_t>(0, std::min<int64_t>(count, Size() - fPos));
        if (n > 0) {
            std::memcpy(buffer, fBytes.data() + fPos, static_cast<size_t>(n));
        }
        fPos += n;
        return n;
    }
    // The stream is read-only: nothing is stored and 0 bytes are reported as written.
    int64_t Write(const void*, int64_t) override { return 0; }
    // The new position is not limited to the size. One past the end is kept as it is, and the next
    // Read returns 0.
    int64_t Seek(int64_t offset, TSeekOrigin origin) override {
        fPos = origin == TSeekOrigin::soBeginning ? offset
               : origin == TSeekOrigin::soCurrent ? fPos + offset
                                                  : Size() + offset;
        return fPos;
    }
    int64_t Size() override { return static_cast<int64_t>(fBytes.size()); }

private:
    Bytes fBytes;
    int64_t fPos = 0;
};

TEST(GlyphRangeList, AssignMakesRunsInInputOrder) {
    struct Case {
        const char* name;
        Ids ids;
        // The third number of a run is its start coverage index, the count of ids in the runs
        // before it. For {1, 2, 3, 7, 8} the run 7 to 8 follows three ids and so gets 3.
        std::vector<TGlyphRangeEntry> coverageRuns;
    };
    const std::vector<Case> cases = {
        {"empty", {}, {}},
        {"runs and a gap", {1, 2, 3, 7, 8}, {{1, 3, 0}, {7, 8, 3}}},
        {"a repeat starts a second run", {5, 5}, {{5, 5, 0}, {5, 5, 1}}},
        {"unsorted", {7, 8, 1, 2}, {{7, 8, 0}, {1, 2, 2}}},
        {"65535 is not followed by 0", {65534, 65535, 0, 1}, {{65534, 65535, 0}, {0, 1, 2}}},
        {"one id", {9}, {{9, 9, 0}}},
    };
    for (const Case& c : cases) {
        TCoverageRangeList coverage;
        coverage.Assign(IdList(c.ids));
        EXPECT_EQ(Runs(coverage), c.coverageRuns) << c.name;

        TClassRangeList classes;
        classes.SetClassId(4);
        classes.Assign(IdList(c.ids));
        // Runs are split the same way in both kinds of list; only Data differs. A class list puts
        // its class id in every run instead of a running index.
        ASSERT_EQ(classes.Count(), coverage.Count()) << c.name;
        for (const TGlyphRangeEntry& run : classes) {
            EXPECT_EQ(run.Data, 4) << c.name;
        }
        // The base list has no meaning for Data and leaves it 0.
        TAbstractGlyphRangeList plain;
        plain.Assign(IdList(c.ids));
        for (const TGlyphRangeEntry& run : plain) {
            EXPECT_EQ(run.Data, 0) << c.name;
        }
    }
}

TEST(GlyphRangeList, AssignAppendsAndSortingRenumbersCoverageIndexes) {
    TCoverageRangeList coverage;
    coverage.Assign(IdList({20, 21, 22}));
    // A second Assign continues the numbering: three ids are already held, so the run 3 to 4
    // starts at 3. Sorting moves that run to the front and must renumber, giving 0 for it and 2
    // for 20 to 22.
    coverage.Assign(IdList({3, 4}));
    EXPECT_EQ(Runs(coverage), (std::vector<TGlyphRangeEntry>{{20, 22, 0}, {3, 4, 3}}));
    coverage.SortByRange();
    EXPECT_EQ(Runs(coverage), (std::vector<TGlyphRangeEntry>{{3, 4, 0}, {20, 22, 2}}));

    TClassRangeList classes;
    classes.SetClassId(1);
    classes.Assign(IdList({9, 10}));
    classes.SetClassId(2);
    // 2 does not follow 9, so this gives two runs of class 2. SetClassId affects only later Assign
    // calls; the run 9 to 10 keeps class 1.
    classes.Assign(IdList({9, 2}));
    classes.SortByRange();
    // Equal starts keep their order: the class 1 run of 9 stays before the class 2 run of 9.
    EXPECT_EQ(Runs(classes), (std::vector<TGlyphRangeEntry>{{2, 2, 2}, {9, 10, 1}, {9, 9, 2}}));
}

TEST(GlyphClassEntryList, FirstEntryWinsAndSortingIsStable) {
    TGlyphClassEntryList entries;
    entries.AddGlyphList(IdList({8, 4}), 1);
    entries.AddGlyphList(IdList({4, 6}), 2);
    entries.AddGlyphList(IdList({4}), 3);
    EXPECT_EQ(entries.Count(), 5);
    EXPECT_EQ(entries.GlyphClass(4), 1);
    EXPECT_EQ(entries.GlyphClass(6), 2);
    // Class 0 is the answer for a glyph without an entry.
    EXPECT_EQ(entries.GlyphClass(5), 0);
    entries.SortByGlyphId();
    // Three entries of glyph 4 keep the order they were added in, so the lowest class stays first.
    EXPECT_EQ(entries.Vector(), (std::vector<TGlyphClassEntry>{{4, 1}, {4, 2}, {4, 3}, {6, 2}, {8, 1}}));
    EXPECT_EQ(entries.GlyphClass(4), 1);
}

// Format 1 takes 4 bytes plus 2 per id, format 2 takes 4 bytes plus 6 per run. {1, 2, 3, 7, 8}
// needs 14 against 16 and gets format 1; {10, 11, 12} needs 10 either way, and a tie goes to
// format 2. The empty table is also a tie, at 4 bytes.
TEST(CoverageTable, WritesTheSmallerFormWithExactBytes) {
    struct Case {
        const char* name;
        Ids ids;
        Bytes bytes;
    };
    const std::vector<Case> cases = {
        {"three ids per run or fewer: format 1", {1, 2, 3, 7, 8}, Words({1, 5, 1, 2, 3, 7, 8})},
        {"a tie gives format 2", {10, 11, 12}, Words({2, 1, 10, 12, 0})},
        {"one id: format 1", {42}, Words({1, 1, 42})},
        {"empty: format 2", {}, Words({2, 0})},
        {"a repeat stays", {5, 5}, Words({1, 2, 5, 5})},
        {"glyph 65535", {65535}, Words({1, 1, 65535})},
        {"a long run: format 2", IdRange(100, 199), Words({2, 1, 100, 199, 0})},
        {"two runs of four", {1, 2, 3, 4, 10, 11, 12, 13}, Words({2, 2, 1, 4, 0, 10, 13, 4})},
        {"unsorted runs keep their coverage indexes",
         {20, 21, 22, 23, 1, 2, 3, 4},
         Words({2, 2, 20, 23, 0, 1, 4, 4})},
    };
    for (const Case& c : cases) {
        const TOpenTypeCoverageTable table = Coverage(c.ids);
        EXPECT_EQ(Saved(table), c.bytes) << c.name;
        // Ties the two size functions to the bytes really written, since the smaller of them must
        // equal the saved length.
        EXPECT_EQ(static_cast<size_t>(std::min(table.Format1Size(), table.Format2Size())), c.bytes.size())
            << c.name;
    }
}

TEST(CoverageTable, EachFormatCanBeForced) {
    // Left to choose, the table would take format 1, 10 bytes against 16. The repeat splits the
    // ids into the runs 5 to 5 and 5 to 6, the second starting at index 1.
    const TOpenTypeCoverageTable table = Coverage({5, 5, 6});
    TMemoryStream one;
    table.SaveToStreamFormat1(one);
    EXPECT_EQ(one.ToBytes(), Words({1, 3, 5, 5, 6}));
    TMemoryStream two;
    table.SaveToStreamFormat2(two);
    EXPECT_EQ(two.ToBytes(), Words({2, 2, 5, 5, 0, 5, 6, 1}));
}

TEST(CoverageTable, CountsBeyondSixteenBitsAreNeverTruncated) {
    // Every glyph id: 65,536 ids do not fit GlyphCount, one range does.
    const TOpenTypeCoverageTable all = Coverage(IdRange(0, 65535));
    EXPECT_EQ(Saved(all), Words({2, 1, 0, 65535, 0}));
    TMemoryStream forced;
    EXPECT_THROW(all.SaveToStreamFormat1(forced), Exception);
    // The count has to be checked before the first word goes out, so that a refused save leaves
    // the stream untouched.
    EXPECT_EQ(forced.Size(), 0);

    // The last run starts at coverage index 65,535: still format 2.
    Ids ids = IdRange(0, 65534);
    // 7 does not follow 65534, so it opens a second run after 65,535 ids. Its index just fits 16
    // bits, while the 65,536 ids no longer fit GlyphCount.
    ids.push_back(7);
    EXPECT_EQ(Saved(Coverage(ids)), Words({2, 2, 0, 65534, 0, 7, 7, 65535}));

    // One id more and neither form fits: the StartCoverageIndex 65,536 and the GlyphCount 65,537.
    ids.push_back(9);
    TMemoryStream neither;
    EXPECT_THROW(Coverage(ids).SaveToStream(neither), Exception);
    EXPECT_EQ(neither.Size(), 0);

    // 65,536 repeats of one id: 65,536 ranges and 65,536 ids.
    const TOpenTypeCoverageTable repeats = Coverage(Ids(65536, 3));
    EXPECT_THROW(repeats.SaveToStream(neither), Exception);
    EXPECT_THROW(repeats.SaveToStreamFormat2(neither), Exception);
    EXPECT_EQ(neither.Size(), 0);
}

TEST(CoverageTable, ReadsBothFormsAndToleratesTruncatedBodies) {
    struct Case {
        const char* name;
        Bytes bytes;
        Ids ids;
    };
    // Two records are announced, but the second has only its first word. The complete record 1 to
    // 3 is dropped as well: a short body adds nothing at all.
    Bytes truncated2 = Words({2, 2, 1, 3, 0, 7});
    const std::vector<Case> cases = {
        {"format 1 in stored order", Words({1, 4, 9, 3, 3, 65535}), {9, 3, 3, 65535}},
        {"format 1 of no ids", Words({1, 0}), {}},
        {"format 2", Words({2, 2, 1, 3, 0, 7, 8, 3}), {1, 2, 3, 7, 8}},
        {"format 2 of no ranges", Words({2, 0}), {}},
        {"a record whose end lies below its start adds nothing; the next is read",
         Words({2, 2, 9, 4, 0, 20, 21, 0}),
         {20, 21}},
        {"format 2 of every glyph id", Words({2, 1, 0, 65535, 0}), IdRange(0, 65535)},
        {"format 1 body cut short adds nothing", Words({1, 3, 5, 6}), {}},
        {"format 1 without its count adds nothing", Words({1}), {}},
        {"format 2 body cut short adds nothing", truncated2, {}},
        {"format 2 count cut to one byte adds nothing", Bytes{0, 2, 0}, {}},
    };
    for (const Case& c : cases) {
        for (bool memory : {true, false}) {
            // The table starts with glyph 77, which no case expects back. Loading therefore has to
            // clear the old ids, even when the body turns out to be too short.
            TOpenTypeCoverageTable table = Coverage({77});
            if (memory) {
                TOpenTypeFeatureFontStream s(c.bytes);
                table.LoadFromStream(s);
            } else {
                TPlainByteStream s(c.bytes);
                table.LoadFromStream(s);
            }
            EXPECT_EQ(IdsOf(table), c.ids) << c.name << (memory ? " (memory)" : " (plain stream)");
        }
    }
}

TEST(CoverageTable, RejectsUnknownFormatsAndHostileRanges) {
    struct Case {
        const char* name;
        Bytes bytes;
        const char* message;
    };
    // Up to 65,536 ids are accepted in total, as one range of every glyph shows. A second full
    // range, or one more glyph, goes over that and is refused. A missing format word also throws,
    // whereas a missing count merely adds nothing.
    const std::vector<Case> cases = {
        {"format 3", Words({3, 1, 5}), "Unsupported Coverage table format"},
        {"format 0", Words({0}), "Unsupported Coverage table format"},
        {"no format", Bytes{}, "Coverage table: CoverageFormat"},
        {"two ranges of every glyph", Words({2, 2, 0, 65535, 0, 0, 65535, 65535}), "RangeRecord"},
        {"one id more than a font can have", Words({2, 2, 0, 65535, 0, 4, 4, 65535}), "RangeRecord"},
    };
    for (const Case& c : cases) {
        TOpenTypeCoverageTable table = Coverage({77});
        TOpenTypeFeatureFontStream s(c.bytes);
        try {
            table.LoadFromStream(s);
            // Without this, a load that returned quietly with an empty table would pass.
            ADD_FAILURE() << c.name << ": no exception";
        } catch (const EOTLFTableReaderException& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.name << ": " << e.what();
        }
        // The old glyph 77 is gone and no ids of the first range remain, although that range was
        // valid by itself.
        EXPECT_EQ(table.Count(), 0) << c.name;
    }
}

TEST(CoverageTable, Format1BodiesAppendAndCanSkipTheFirstGlyph) {
    struct Case {
        const char* name;
        Bytes bytes;
        // When set, the stored count includes a first glyph that is not in the stream, so one id
        // fewer is read. A count of 0 must not become -1.
        bool second;
        Ids ids;
    };
    const std::vector<Case> cases = {
        {"all ids", Words({3, 10, 11, 12}), false, {1, 10, 11, 12}},
        {"a count of 3 reads two ids", Words({3, 10, 11, 12}), true, {1, 10, 11}},
        {"a count of 1 reads none", Words({1, 10}), true, {1}},
        {"a count of 0 reads nothing more", Words({0, 10}), true, {1}},
        {"two ids short of the count add nothing", Words({4, 10, 11}), true, {1}},
    };
    for (const Case& c : cases) {
        TOpenTypeCoverageTable table = Coverage({1});
        TBytesStream s(c.bytes);
        // This reader starts at the count, with no format word before it, and unlike
        // LoadFromStream it keeps the ids already in the table.
        table.LoadFromStreamFormat1(s, c.second);
        EXPECT_EQ(IdsOf(table), c.ids) << c.name;
    }
    // The ids read end where the stored ones do: the next field follows.
    TOpenTypeCoverageTable table(nullptr);
    TBytesStream s(Words({3, 10, 11, 99}));
    table.LoadFromStreamFormat1(s, true);
    // Two bytes of count and two ids of two bytes make 6, which leaves 99 unread.
    EXPECT_EQ(s.Position(), 6);
}

TEST(CoverageTable, RoundTripsOrderedUnsortedAndRepeatingLists) {
    // The lists reach both forms: {9, 3, 3, 4, 5, 6, 7, 1} has four runs and is saved as format 1
    // (20 bytes against 28), while the list crossing from 65535 to 0 is a tie at 16 bytes and is
    // saved as two ranges.
    const std::vector<Ids> lists = {
        {},
        {0},
        {65535},
        {1, 2, 3, 7, 8},
        {5, 5},
        {9, 3, 3, 4, 5, 6, 7, 1},
        IdRange(1000, 1300),
        {65533, 65534, 65535, 0, 1, 2},
        IdRange(0, 65535),
    };
    for (const Ids& ids : lists) {
        TMemoryStream s;
        Coverage(ids).SaveToStream(s);
        s.SetPosition(0);
        TOpenTypeCoverageTable read(nullptr);
        read.LoadFromStream(s);
        EXPECT_EQ(IdsOf(read), ids) << "a list of " << ids.size() << " ids";
        // The reader must consume exactly what was written, no more and no less.
        EXPECT_EQ(s.Position(), s.Size());
    }
}

TEST(CoverageTable, AddUniqueAndSorting) {
    TOpenTypeCoverageTable table(nullptr);
    for (uint16_t id : {65535, 7, 3, 7, 0, 3}) {
        table.AddUnique(id);
    }
    // AddUnique drops later repeats and keeps the order of first appearance.
    EXPECT_EQ(IdsOf(table), (Ids{65535, 7, 3, 0}));
    // Plain Add makes no such check, so the second 7 stays, and sorting does not remove it either.
    table.Add(7);
    table.SortByGlyphIndex();
    EXPECT_EQ(IdsOf(table), (Ids{0, 3, 7, 7, 65535}));
    // Any distinct address will do: the test only compares the pointer and never reads through it.
    int featureSet = 0;
    auto created = TOpenTypeCoverageTable::Create(reinterpret_cast<TOpenTypeFeatureSet*>(&featureSet));
    EXPECT_EQ(created->FeatureSet(), reinterpret_cast<TOpenTypeFeatureSet*>(&featureSet));
    EXPECT_EQ(created->Count(), 0);
}

} // namespace
} // namespace QM_UNITY_ID
