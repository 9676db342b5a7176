/*
 * Checks the base class of lookup subtables, the list that holds them and the way a lookup applies
 * that list to a run of glyphs. A recording subtable stands in for real ones: its fields set what
 * it counts, saves and matches, and it writes each split visit and apply attempt to a log the test
 * owns. A small lookup class creates these subtables and reports a chosen kind and direction,
 * while a segment class lets the test control the time limit and count cursive alignments. Most
 * tests set up the subtables, make one call on the lookup or subtable, then compare the log, the
 * stream bytes or the position with literal values.
 */
#include "layout/model/lookup_subtable.h"

#include "fontdata/streams/font_streams.h"
#include "layout/model/feature_set.h"
#include "layout/model/feature_set_lookup.h"
#include "layout/model/feature_tags.h"
#include "layout/shaping/run/otlf_debug_data.h"
#include "layout/shaping/run/script_segment.h"
#include "rtl/exceptions.h"
#include "rtl/streams.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

using namespace qm;

namespace QM_UNITY_ID {
namespace {

// What the subtables of a test saw, in order.
struct TSubTableLog {
    std::vector<std::pair<int32_t, int32_t>> SplitVisits;       // (subtable number, its size then)
    std::vector<std::tuple<int32_t, int32_t, int32_t>> Applied; // (subtable number, index, alternate)
};

// A subtable with settable counts that splits itself into pieces of at most two units, and applies at
// the run positions it is told.
class TCountingSubTable : public TAbstractFeatureSetLookupSub {
    QM_CLASS(TCountingSubTable, TAbstractFeatureSetLookupSub)
public:
    using TAbstractFeatureSetLookupSub::TAbstractFeatureSetLookupSub;

    int32_t ItemCount() const override { return Items; }
    int32_t FullItemCount() const override { return FullItems; }
    void SplitOversized() override;
    bool ApplyToRun(TScriptSegment*, int32_t aIndex, int32_t aAlternateIndex) override {
        // The attempt is logged before the answer is known, so the log also holds positions where
        // the subtable did not apply. The order tests rely on this.
        if (Log != nullptr) {
            Log->Applied.emplace_back(Number, aIndex, aAlternateIndex);
        }
        for (int32_t index : AppliesAt) {
            if (index == aIndex) {
                return true;
            }
        }
        return false;
    }
    void SaveInternalData(TStream& aStream) override {
        // The base call has to come first because it clears the internal flags; a pair format bit
        // set before it would be lost.
        TAbstractFeatureSetLookupSub::SaveInternalData(aStream);
        if (!InternalData.empty()) {
            aStream.WriteBuffer(InternalData.data(), static_cast<int64_t>(InternalData.size()));
        }
        if (KeepsPairPosFormat1) {
            SetInternalFlags(InternalFlags() | ilsfPairPosFormat1);
        }
    }

    int32_t Number = 0;
    int32_t Items = 0;
    // -1 means the subtable does not know its full count, which differs from a known count of 0.
    int32_t FullItems = -1;
    // Used only by SplitOversized; it has no effect on ItemCount or on saving.
    int32_t Size = 0;
    std::vector<int32_t> AppliesAt;
    std::vector<uint8_t> InternalData;
    bool KeepsPairPosFormat1 = false;
    // Not owned and may be null. The tests declare the log before the lookup so that it outlives
    // the subtables pointing to it.
    TSubTableLog* Log = nullptr;
};

std::unique_ptr<TAbstractFeatureSetLookupSub> CreateCountingSubTable(TOpenTypeFeatureSet* aFeatureSet,
                                                                     TAbstractFeatureSetLookup* aParent) {
    return std::make_unique<TCountingSubTable>(aFeatureSet, aParent);
}

// Shared by all tests in the process, so a test that expects certain piece numbers must set it
// first. Starting at 100 keeps the pieces apart from subtables numbered by hand.
int32_t gNextSplitNumber = 100;

// Keeps two units and moves the remainder into one new subtable, which is split in turn only when
// the list's walk reaches it. With Size 5 this subtable keeps 2 and the piece gets 3; the piece
// then keeps 2 and passes on 1, which is small enough to stop.
void TCountingSubTable::SplitOversized() {
    if (Log != nullptr) {
        Log->SplitVisits.emplace_back(Number, Size);
    }
    if (Size <= 2) {
        return;
    }
    TFeatureSetLookupSubList& list = Parent()->SubTables();
    auto rest = Parent()->CreateSubTable();
    // The cast holds because TCountingLookup names CreateCountingSubTable as its subtable factory,
    // so this class must be used under that lookup.
    auto* piece = static_cast<TCountingSubTable*>(rest.get());
    piece->Number = gNextSplitNumber++;
    piece->Size = Size - 2;
    piece->Log = Log;
    Size = 2;
    // Inserting directly behind this subtable keeps the pieces ahead of the lookup's later
    // subtables and puts them where the walk goes next. The list takes over the pointer that
    // release gives up.
    list.Insert(list.IndexOf(this) + 1, rest.release());
}

class TCountingLookup : public TAbstractFeatureSetLookup {
    QM_CLASS(TCountingLookup, TAbstractFeatureSetLookup)
public:
    TCountingLookup(TOpenTypeFeatureSet* aFeatureSet, uint8_t aKind, bool aReverse = false)
        : TAbstractFeatureSetLookup(aFeatureSet), fKind(aKind), fReverse(aReverse) {}
    uint8_t GetLookupType() const override { return fKind; }
    TFeatureSetLookupSubClass GetSubTableClass() const override { return &CreateCountingSubTable; }
    bool IsReverse() const override { return fReverse; }

    // The returned pointer is for setting fields only; the subtable belongs to the lookup.
    TCountingSubTable* Add(int32_t aNumber, TSubTableLog* aLog = nullptr) {
        auto* subTable = static_cast<TCountingSubTable*>(AddSubTable());
        subTable->Number = aNumber;
        subTable->Log = aLog;
        return subTable;
    }

private:
    uint8_t fKind;
    bool fReverse;
};

// A segment whose time budget and cursive alignment the test controls and watches.
class TWatchedSegment : public TScriptSegment {
public:
    explicit TWatchedSegment(int32_t aGlyphCount) {
        for (int32_t i = 0; i < aGlyphCount; ++i) {
            // The glyphs are null, which is enough here because the recording subtable looks only
            // at the index.
            AddGlyph(nullptr);
        }
    }
    bool OutOfTime() const override { return TimeIsUp; }
    void AlignCursive() override { ++AlignCursiveCalls; }
    // Records the feature as the current one in the debug data. The lookup's handling of "rand"
    // depends on this record, so the call must come before the lookup is applied. The array
    // reference accepts only four-character tags plus the terminator.
    void ApplyFeature(const char (&aTag)[5]) { DebugData()->StoreFeature(nullptr, FeatureTag(aTag)); }

    bool TimeIsUp = false;
    int32_t AlignCursiveCalls = 0;
};

class LookupSubTableTest : public ::testing::Test {
protected:
    // The feature set has no font, and the tests build their lookups on the stack instead of
    // adding them to the set.
    LookupSubTableTest() : fFeatureSet(nullptr) {}
    TOpenTypeFeatureSet fFeatureSet;
};

// ---------------------------------------------------------------------------------------------------
// The slot table's defaults

TEST_F(LookupSubTableTest, BaseSlotsAnswerTheirDefaults) {
    TCountingLookup lookup(&fFeatureSet, 2);
    TAbstractFeatureSetLookupSub subTable(&fFeatureSet, &lookup);
    TWatchedSegment segment(1);
    EXPECT_EQ(subTable.Parent(), &lookup);
    EXPECT_TRUE(subTable.Empty());
    EXPECT_EQ(subTable.ContextInputCount(), 1);
    EXPECT_EQ(subTable.ItemCount(), 0);
    EXPECT_EQ(subTable.FullItemCount(), -1);
    EXPECT_FALSE(subTable.ApplyToRun(&segment, 0, 0));
    EXPECT_EQ(subTable.GetMaxContext(), 0);
    EXPECT_FALSE(subTable.GetSuggestedGlyphNameInfo(nullptr));
    EXPECT_FALSE(subTable.Matches(&subTable));
    EXPECT_TRUE(subTable.AddInputGlyphs(5, nullptr));
    EXPECT_EQ(subTable.MarkGlyphFlags(), 0);
    EXPECT_TRUE(subTable.IsGPOS());
    EXPECT_FALSE(subTable.IsGSUB());
    // All bits are set first so that the clearing done by SaveInternalData shows up.
    subTable.SetInternalFlags(0xFFFF);
    TMemoryStream stream;
    subTable.SaveInternalData(stream);
    EXPECT_EQ(subTable.InternalFlags(), 0);
    EXPECT_EQ(stream.Size(), 0);
    // The operations that do nothing leave the subtable as it was.
    subTable.ForceIntersections();
    subTable.DeleteVarLayers();
    subTable.AutoClass();
    subTable.CalculateDeletionFlags();
    subTable.ClearValues();
    subTable.DeleteMarkedItems();
    subTable.CheckRanges();
    subTable.RemoveInvalidItems();
    subTable.ReferenceAnchors();
    subTable.ReferenceClasses(true);
    subTable.ReferenceLookups(true);
    subTable.RemoveDroppedItems();
    subTable.ResolveLookupReferences(nullptr);
    subTable.SplitOversized();
    subTable.PrepareForFontSave();
    subTable.MoveCodepoints();
    subTable.SortItems();
    // An empty name still gets the space and the item count 0; the unknown full count of -1 is
    // left out.
    EXPECT_EQ(subTable.DisplayName(), u" (0)");
}

TEST_F(LookupSubTableTest, AbstractSlotsRaiseAbstractError) {
    TCountingLookup lookup(&fFeatureSet, 11);
    TAbstractFeatureSetLookupSub subTable(&fFeatureSet, &lookup);
    EXPECT_THROW(subTable.BreakClass(nullptr), EAbstractError);
    EXPECT_THROW(subTable.RemoveClass(nullptr), EAbstractError);
    EXPECT_THROW(subTable.BuildExplorer(nullptr, nullptr, nullptr), EAbstractError);
    // Through the list as well: a lookup whose subtables lack them fails the same way.
    lookup.Add(1);
    EXPECT_THROW(lookup.BreakClass(nullptr), EAbstractError);
}

TEST_F(LookupSubTableTest, DisplayNameShowsTheCountsThatAreKnown) {
    TCountingLookup lookup(&fFeatureSet, 11);
    TCountingSubTable* subTable = lookup.Add(1);
    subTable->SetName(u"Sub");
    struct Row {
        int32_t Items, FullItems;
        const char16_t* Text;
    };
    // A negative item count hides the whole bracket even when the full count is known, whereas
    // zeros are real counts and are shown.
    const Row rows[] = {{5, -1, u"Sub (5)"}, {5, 12, u"Sub (5/12)"}, {-1, 12, u"Sub"}, {0, 0, u"Sub (0/0)"}};
    for (const Row& row : rows) {
        subTable->Items = row.Items;
        subTable->FullItems = row.FullItems;
        EXPECT_EQ(subTable->DisplayName(), row.Text);
    }
    subTable->Items = 5;
    subTable->FullItems = 12;
    lookup.SetName(u"L");
    EXPECT_EQ(lookup.DisplayNameEx(), u"L (5/12) <- not used!");
}

// ---------------------------------------------------------------------------------------------------
// The project form of the base part

TEST_F(LookupSubTableTest, InternalFlagsAndTheExtraBlockAreWrittenAsTheSubTableAsks) {
    TCountingLookup lookup(&fFeatureSet, 2);
    struct Row {
        std::vector<uint8_t> InternalData;
        bool PairPosFormat1;
        std::vector<uint8_t> Expected; // after the eight bytes of the empty name and comment
    };
    // Flags and block size are little-endian, and the size appears only when the subtable wrote
    // data. In the last row 3 is the extra data bit 1 plus the pair format bit 2, then comes size
    // 1 in four bytes, then the byte 7.
    const Row rows[] = {
        {{}, false, {0, 0}},
        {{}, true, {2, 0}},
        {{7, 8, 9}, false, {1, 0, 3, 0, 0, 0, 7, 8, 9}},
        {{7}, true, {3, 0, 1, 0, 0, 0, 7}},
    };
    for (const Row& row : rows) {
        TCountingSubTable subTable(&fFeatureSet, &lookup);
        subTable.InternalData = row.InternalData;
        subTable.KeepsPairPosFormat1 = row.PairPosFormat1;
        TMemoryStream stream;
        subTable.SaveToProjectStreamQM14(stream);
        std::vector<uint8_t> bytes = stream.ToBytes();
        // Must stop the test on a short stream, since begin() + 8 would otherwise point past the
        // end.
        ASSERT_GE(bytes.size(), 8u);
        EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 8, bytes.end()), row.Expected);
    }
}

TEST_F(LookupSubTableTest, ReadingSkipsTheExtraBlockByItsSizeAndReadsNoFlagsBeforeVersionTen) {
    TCountingLookup lookup(&fFeatureSet, 2);
    struct Row {
        int32_t Version;
        std::vector<uint8_t> AfterBase;
        uint16_t InternalFlags;
    };
    // At version 9 the marker follows the base part directly, so reading flags there would consume
    // part of it. The last row has the extra data bit with size 0, which is valid and skips
    // nothing.
    const Row rows[] = {
        {9, {}, 0},
        {10, {0, 0}, 0},
        {10, {2, 0}, 2},
        {10, {1, 0, 6, 0, 0, 0, 1, 2, 3, 4, 5, 6}, 1},
        {12, {3, 0, 0, 0, 0, 0}, 3},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Version);
        TMemoryStream stream;
        // Two zero lengths stand for the empty name and the empty comment.
        StreamWriteInteger(stream, 0);
        StreamWriteInteger(stream, 0);
        stream.WriteBuffer(row.AfterBase.data(), static_cast<int64_t>(row.AfterBase.size()));
        StreamWriteInteger(stream, 0x12345678); // the subtable class's own data
        stream.SetPosition(0);
        TCountingSubTable subTable(&fFeatureSet, &lookup);
        subTable.LoadFromProjectStreamQM13(stream, row.Version);
        EXPECT_EQ(subTable.InternalFlags(), row.InternalFlags);
        // The marker comes back intact only if the reader stopped exactly at the end of its own
        // part; one byte too many or too few changes the value.
        EXPECT_EQ(StreamReadInteger(stream), 0x12345678);
    }
}

TEST_F(LookupSubTableTest, AnExtraBlockLargerThanTheStreamOrNegativeFailsClearly) {
    TCountingLookup lookup(&fFeatureSet, 2);
    // Only four bytes follow the size field, so 7 is already too large. A skip of -4 would move
    // back onto the size field itself, and the largest value would overflow a 32-bit position.
    for (int32_t size : {7, -4, 0x7FFFFFFF}) {
        SCOPED_TRACE(size);
        TMemoryStream stream;
        StreamWriteInteger(stream, 0);
        StreamWriteInteger(stream, 0);
        StreamWriteWord(stream, ilsfHasExtraData);
        StreamWriteInteger(stream, size);
        StreamWriteInteger(stream, 0);
        stream.SetPosition(0);
        TCountingSubTable subTable(&fFeatureSet, &lookup);
        EXPECT_THROW(subTable.LoadFromProjectStreamQM13(stream, 10), EReadError);
        EXPECT_LE(stream.Position(), stream.Size());
    }
}

// ---------------------------------------------------------------------------------------------------
// The subtable list

TEST_F(LookupSubTableTest, FullItemCountStopsAtTheFirstSubTableThatDoesNotCount) {
    struct Row {
        std::vector<int32_t> FullItems;
        int32_t Expected;
    };
    // The sum covers the subtables before the first -1: {3, 4, -1, 10} gives 7 and the 10 is
    // ignored. If nothing was counted the answer is -1, while a single 0 gives 0.
    const Row rows[] = {{{}, -1}, {{4, -1}, 4}, {{-1, 4}, -1}, {{3, 4}, 7}, {{3, 4, -1, 10}, 7}, {{0}, 0}};
    for (const Row& row : rows) {
        TCountingLookup lookup(&fFeatureSet, 11);
        for (int32_t fullItems : row.FullItems) {
            lookup.Add(1)->FullItems = fullItems;
        }
        EXPECT_EQ(lookup.FullItemCount(), row.Expected);
    }
}

TEST_F(LookupSubTableTest, SplitOversizedVisitsTheSubTablesASplitInserts) {
    TSubTableLog log;
    TCountingLookup lookup(&fFeatureSet, 2);
    lookup.Add(1, &log)->Size = 5;
    lookup.Add(2, &log)->Size = 1;
    gNextSplitNumber = 100;
    lookup.SplitOversizedSubTables();
    // Each pair holds the size before that visit's split. Subtable 1 arrives with 5 and leaves
    // piece 100 with 3, which leaves piece 101 with 1; only then is subtable 2 reached.
    const std::vector<std::pair<int32_t, int32_t>> expected = {{1, 5}, {100, 3}, {101, 1}, {2, 1}};
    EXPECT_EQ(log.SplitVisits, expected);
    ASSERT_EQ(lookup.SubTables().Count(), 4);
    EXPECT_EQ(static_cast<TCountingSubTable*>(lookup.SubTables().Items(3))->Number, 2);
}

TEST_F(LookupSubTableTest, FindByNameAndMatchesOfTheList) {
    TCountingLookup lookup(&fFeatureSet, 2);
    lookup.AddSubTable(u"a");
    TAbstractFeatureSetLookupSub* b = lookup.AddSubTable(u"b");
    lookup.AddSubTable(u"b");
    // With two subtables named "b" the first one is returned, and the comparison is
    // case-sensitive.
    EXPECT_EQ(lookup.SubTables().FindByName(u"b"), b);
    EXPECT_EQ(lookup.SubTables().FindByName(u"B"), nullptr);
    TCountingLookup empty(&fFeatureSet, 2);
    EXPECT_TRUE(empty.SubTables().Matches(TCountingLookup(&fFeatureSet, 2).SubTables()));
    // The counting subtable keeps the base Matches (false), so lists of equal count still differ.
    EXPECT_FALSE(lookup.SubTables().Matches(lookup.SubTables()));
}

TEST_F(LookupSubTableTest, UndoCountBeyondTheSubTablesFailsBeforeReading) {
    TCountingLookup lookup(&fFeatureSet, 2);
    lookup.Add(1);
    TMemoryStream stream;
    StreamWriteInteger(stream, 2);
    stream.SetPosition(0);
    EXPECT_THROW(lookup.SubTables().LoadFromUndoStream(stream), EArgumentOutOfRangeException);
    // Only the four bytes of the count were consumed: it announces 2 subtables while the lookup
    // holds 1.
    EXPECT_EQ(stream.Position(), 4);
}

// ---------------------------------------------------------------------------------------------------
// Application to a run

TEST_F(LookupSubTableTest, RunPassTriesTheSubTablesInOrderAtEveryPosition) {
    TSubTableLog log;
    TCountingLookup lookup(&fFeatureSet, 11);
    // Subtable 1 applies at position 1, so subtable 2 is not tried there and the expected list has
    // no {2, 1, 4}. At positions 0 and 2 both are tried.
    lookup.Add(1, &log)->AppliesAt = {1};
    lookup.Add(2, &log);
    TWatchedSegment segment(3);
    segment.ApplyFeature("liga");
    lookup.ApplyToRunFull(&segment, 4);
    const std::vector<std::tuple<int32_t, int32_t, int32_t>> expected = {
        {1, 0, 4}, {2, 0, 4}, {1, 1, 4}, {1, 2, 4}, {2, 2, 4}};
    EXPECT_EQ(log.Applied, expected);
    EXPECT_FALSE(segment.RunModeIsReverse());
    // Every subtable tried was recorded in the trace.
    int32_t subTableRecords = 0;
    for (const TOTLFDebugRecord& record : segment.DebugData()->Records()) {
        subTableRecords += record.Kind == TOTLFDebugRecordKind::drkLookupSub ? 1 : 0;
    }
    // One record for each of the five attempts, whether or not the subtable applied.
    EXPECT_EQ(subTableRecords, 5);
}

TEST_F(LookupSubTableTest, ReverseLookupsWalkFromTheEndAndRandGetsMinusOne) {
    TSubTableLog log;
    TCountingLookup lookup(&fFeatureSet, 17, true);
    lookup.Add(1, &log);
    TWatchedSegment segment(3);
    segment.ApplyFeature("rand");
    lookup.ApplyToRunFull(&segment, 4);
    // Positions run 2, 1, 0, and under "rand" the alternate index 4 passed by the caller is
    // replaced by -1.
    const std::vector<std::tuple<int32_t, int32_t, int32_t>> expected = {{1, 2, -1}, {1, 1, -1}, {1, 0, -1}};
    EXPECT_EQ(log.Applied, expected);
    EXPECT_FALSE(segment.RunModeIsReverse());
}

TEST_F(LookupSubTableTest, ApplyAtOnePositionAnswersWhetherASubTableApplied) {
    TSubTableLog log;
    TCountingLookup lookup(&fFeatureSet, 11);
    lookup.Add(1, &log);
    lookup.Add(2, &log)->AppliesAt = {2};
    lookup.Add(3, &log);
    TWatchedSegment segment(3);
    // Subtable 2 applies at position 2, which ends the search before subtable 3. At position 1
    // none applies, so all three are tried and the answer is false.
    EXPECT_TRUE(lookup.ApplyToRun1255(&segment, 2, 7));
    EXPECT_FALSE(lookup.ApplyToRun1255(&segment, 1, 7));
    const std::vector<std::tuple<int32_t, int32_t, int32_t>> expected = {
        {1, 2, 7}, {2, 2, 7}, {1, 1, 7}, {2, 1, 7}, {3, 1, 7}};
    EXPECT_EQ(log.Applied, expected);
    segment.ApplyFeature("rand");
    log.Applied.clear();
    lookup.ApplyToRun1255(&segment, 2, 7);
    EXPECT_EQ(std::get<2>(log.Applied.front()), -1);
}

TEST_F(LookupSubTableTest, OutOfTimeRaisesAndCursiveRightToLeftAligns) {
    TSubTableLog log;
    TCountingLookup cursive(&fFeatureSet, 7);
    cursive.Add(1, &log);
    TWatchedSegment segment(2);
    cursive.ApplyToRunFull(&segment, 0);
    EXPECT_EQ(segment.AlignCursiveCalls, 0);
    cursive.SetFlags(lfRightToLeft);
    cursive.ApplyToRunFull(&segment, 0);
    // One alignment for the whole pass, not one per glyph: the segment has two glyphs and the
    // count is 1.
    EXPECT_EQ(segment.AlignCursiveCalls, 1);
    TCountingLookup single(&fFeatureSet, 1);
    single.SetFlags(lfRightToLeft);
    single.ApplyToRunFull(&segment, 0);
    // The count stays at 1 because the right-to-left flag alone does not trigger alignment; a
    // lookup of kind 1 leaves the segment unaligned.
    EXPECT_EQ(segment.AlignCursiveCalls, 1);

    segment.TimeIsUp = true;
    log.Applied.clear();
    try {
        cursive.ApplyToRunFull(&segment, 0);
        FAIL() << "no exception";
    } catch (const EFeatureSetException&) {
        FAIL() << "the base exception class is expected";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), u"Shaping engine out of time");
    }
    // The time check comes before the first subtable is tried, and the aborted pass does not reach
    // the alignment either.
    EXPECT_TRUE(log.Applied.empty());
    EXPECT_EQ(segment.AlignCursiveCalls, 1);
}

} // namespace
} // namespace QM_UNITY_ID
