// One GPOS anchor and the slots of an anchor list: NULL slots, flags, moves and transformations that
// saturate, and the three stream forms with their hostile counts.

#include "fontdata/records/font_data_types.h"
#include "fontdata/streams/font_streams.h"
#include "fontdata/streams/warning_collector.h"
#include "outline/gpos_anchor.h"
#include "rtl/exceptions.h"
#include "rtl/streams.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace qm {
namespace QM_UNITY_ID {
namespace {

using TBytes = std::vector<uint8_t>;

// Flattens the list so that one comparison covers slot count, order, NULL state and coordinates.
// Flags and reference counts are not part of it, and a NULL slot still shows the coordinates it
// holds.
std::vector<std::pair<bool, TPoint>> Slots(const TOTGPOSAnchorList& aList) {
    std::vector<std::pair<bool, TPoint>> slots;
    for (const TOTGPOSAnchor* anchor : aList) {
        slots.push_back({anchor->fIsNULL, {anchor->fXCoord, anchor->fYCoord}});
    }
    return slots;
}

// Goes through the library's own writer, so NaN and infinity can be fed to the reader without
// spelling out their bytes.
TBytes SingleBytes(float aValue) {
    TMemoryStream stream;
    StreamWriteSingle(stream, aValue);
    return stream.ToBytes();
}

TEST(GPOSAnchorList, ForcePadsWithNullSlotsAndCompactDropsOnlyTrailingOnes) {
    TOTGPOSAnchorList list;
    TOTGPOSAnchor* anchor = nullptr;
    // ValidAnchor answers false both for a missing slot and for a NULL one. The out pointer tells
    // them apart: null here, the slot itself further down.
    EXPECT_FALSE(list.ValidAnchor(0, anchor));
    EXPECT_EQ(anchor, nullptr);
    // Index 2 on an empty list makes three slots; 0 and 1 are NULL padding that keeps the index
    // meaningful.
    TOTGPOSAnchor* forced = list.ForceAnchor(2);
    EXPECT_EQ(Slots(list),
              (std::vector<std::pair<bool, TPoint>>{{true, {0, 0}}, {true, {0, 0}}, {false, {0, 0}}}));
    // Forcing an existing slot returns the same object, so pointers to it stay good.
    EXPECT_EQ(list.ForceAnchor(2), forced);
    EXPECT_FALSE(list.ValidAnchor(0, anchor));
    EXPECT_EQ(anchor, list.Items(0)); // the NULL anchor is handed out
    EXPECT_EQ(list.FindAnchor(3), nullptr);
    EXPECT_EQ(list.FindAnchor(-1), nullptr);
    list.DeleteAnchor(7); // outside: nothing
    // Nothing goes here: the NULL slots 0 and 1 stand before a valid one, and dropping them would
    // renumber it.
    list.Compact();
    EXPECT_EQ(list.Count(), 3);
    // Deleting only turns the slot NULL, so the count stays 3. Now all three are trailing NULLs
    // and the next Compact empties the list.
    list.DeleteAnchor(2);
    EXPECT_EQ(list.Count(), 3);
    list.Compact();
    EXPECT_EQ(list.Count(), 0);
    // A negative index is merely not found by FindAnchor, but forcing one raises.
    EXPECT_THROW(list.ForceAnchor(-1), EArgumentOutOfRangeException);
}

TEST(GPOSAnchor, MatchesAssignsAndMovesAsTheFlagsAllow) {
    TOTGPOSAnchor a;
    TOTGPOSAnchor b;
    a.fIsNULL = b.fIsNULL = true;
    a.fXCoord = 5;
    EXPECT_TRUE(a.Matches(&b)); // two NULL anchors, whatever their coordinates
    b.fIsNULL = false;
    EXPECT_FALSE(a.Matches(&b));
    EXPECT_FALSE(b.Matches(&a));
    EXPECT_FALSE(a.Matches(nullptr));

    TOTGPOSAnchor target;
    target.Lock(true);
    target.fRefCount = 3;
    b.fXCoord = 10;
    b.fYCoord = 20;
    // Assign writes the coordinates even into a locked anchor, yet leaves the target's lock and
    // reference count alone. Move, in contrast, does nothing while the lock is set.
    target.Assign(b);
    EXPECT_TRUE(target.SameCoord(10, 20));
    EXPECT_TRUE(target.Locked());
    EXPECT_EQ(target.fRefCount, 3);
    target.Move(5.0, 5.0);
    EXPECT_TRUE(target.SameCoord(10, 20));

    TOTGPOSAnchor moved;
    // Halves round to the even neighbour: 0.5 gives 0 and 2.5 gives 2, where rounding up would
    // give 1 and 3.
    moved.Move(0.5, 2.5);
    EXPECT_TRUE(moved.SameCoord(0, 2));
    moved.Move(TPoint{-3, 4});
    EXPECT_TRUE(moved.SameCoord(-3, 6));
    // Diff is this anchor minus the argument: -3 - 10 = -13 and 6 - 20 = -14.
    EXPECT_EQ(moved.Diff(b), (TPoint{-13, -14}));
}

TEST(GPOSAnchor, ValuesBeyondInt16SaturateInsteadOfWrapping) {
    struct TCase {
        double DiffX, DiffY;
        int16_t X, Y;
    };
    // Converting an out-of-range double to an integer is undefined in C++, so the limit has to
    // apply before the conversion. NaN has no nearest value and becomes 0; 32767.5 rounds to 32768
    // and is then held at 32767.
    const TCase cases[] = {
        {40000, -40000, 32767, -32768},
        {1e300, -1e300, 32767, -32768},
        {std::numeric_limits<double>::quiet_NaN(), 32767.5, 0, 32767},
    };
    for (const TCase& c : cases) {
        TOTGPOSAnchor anchor;
        anchor.Move(c.DiffX, c.DiffY);
        EXPECT_TRUE(anchor.SameCoord(c.X, c.Y)) << c.DiffX << " " << anchor.fXCoord << "," << anchor.fYCoord;
    }
    TOTGPOSAnchor anchor;
    anchor.fXCoord = 20000;
    anchor.fYCoord = -20000;
    TCM doubled = IdentityMatrix();
    // Elements 0 and 4 are the x and y scale, so 20000 and -20000 become 40000 and -40000, both
    // past the 16-bit range.
    doubled[0] = doubled[4] = 2;
    anchor.TransMatrix(doubled, false);
    EXPECT_TRUE(anchor.SameCoord(32767, -32768));
}

TEST(GPOSAnchor, ClearInternalFlagsKeepsOnlyTheInheritanceMark) {
    using F = TAnchorFlag;
    struct TCase {
        TAnchorFlags Before, After;
    };
    // An inherited anchor keeps a trace of that, while the lock and the used-by flag go. The trace
    // lasts for one call only: a second call clears afWasInherited too, as the last case shows.
    const TCase cases[] = {
        {{F::afLocked, F::afInherited}, {F::afWasInherited}},
        {{F::afLocked, F::afUsedBy}, {}},
        {{F::afWasInherited}, {}},
    };
    for (const TCase& c : cases) {
        TOTGPOSAnchor anchor;
        anchor.fFlags = c.Before;
        anchor.ClearInternalFlags();
        EXPECT_EQ(anchor.fFlags, c.After);
    }
}

TEST(GPOSAnchorList, TransMatrixMovesUnlockedAnchorsAndWithInheritedOnlyTheInheritedOnes) {
    TOTGPOSAnchorList list;
    list.ForceAnchor(0)->fXCoord = 10;
    list.ForceAnchor(1)->fXCoord = 10;
    list.ForceAnchor(2)->fXCoord = 10;
    // Marks slot 1 as inherited, which is what the first transformation below selects by.
    list.Items(1)->AutoAttached();
    list.Items(2)->Lock(true);
    TCM shift;
    // The y shift of 0.5 rounds back to 0 in every pass. Coordinates are stored as integers, so
    // the halves of two passes do not add up to 1.
    InitTranslationMatrix(shift, 5, 0.5);
    list.TransMatrix(shift, true);
    EXPECT_EQ(Slots(list)[0].second, (TPoint{10, 0}));
    EXPECT_EQ(Slots(list)[1].second, (TPoint{15, 0}));
    // Without the restriction slots 0 and 1 both move, to 15 and 20; the locked slot 2 stays at
    // 10.
    list.TransMatrix(shift, false);
    EXPECT_EQ(Slots(list)[0].second, (TPoint{15, 0}));
    EXPECT_EQ(Slots(list)[1].second, (TPoint{20, 0}));
    EXPECT_EQ(Slots(list)[2].second, (TPoint{10, 0}));

    // Slot 1 now carries only afWasInherited, and RemoveInheritedAnchors still turns it NULL, so
    // either flag is enough. The slot itself stays in the list.
    list.Items(1)->ClearInternalFlags();
    list.RemoveInheritedAnchors();
    EXPECT_TRUE(list.Items(1)->fIsNULL);
    EXPECT_FALSE(list.Items(0)->fIsNULL);
}

TEST(GPOSAnchor, OpenTypeFormsReadTheirFieldsAndWriteFormat1) {
    TOTGPOSAnchor anchor;
    anchor.fXCoord = -120;
    anchor.fYCoord = 700;
    TMemoryStream written;
    anchor.SaveToStream(written);
    // Big-endian format 1: -120 is FF88 and 700 is 02BC.
    EXPECT_EQ(written.ToBytes(), (TBytes{0x00, 0x01, 0xFF, 0x88, 0x02, 0xBC}));

    struct TCase {
        TBytes Bytes;
        int16_t X, Y;
        int64_t Read;
    };
    // Read is where the stream must stand afterwards. Format 2 takes 8 bytes and leaves the AA;
    // format 3 stops after the coordinates, with its two device offsets unread.
    const TCase cases[] = {
        {{0x00, 0x01, 0xFF, 0x88, 0x02, 0xBC}, -120, 700, 6},
        {{0x00, 0x02, 0x00, 0x10, 0x00, 0x20, 0x00, 0x05, 0xAA}, 16, 32, 8}, // anchorPoint skipped
        {{0x00, 0x03, 0x00, 0x10, 0x00, 0x20, 0x00, 0x06, 0x00, 0x00}, 16, 32, 6},
    };
    for (const TCase& c : cases) {
        TBytesStream stream(c.Bytes);
        TOTGPOSAnchor read;
        read.LoadFromStreamInternal(stream);
        EXPECT_TRUE(read.SameCoord(c.X, c.Y));
        EXPECT_EQ(stream.Position(), c.Read);
    }
    // The big-endian reads raise at the end of the stream rather than answering 0.
    for (TBytes truncated : {TBytes{}, TBytes{0x00}, TBytes{0x00, 0x02, 0x00, 0x10, 0x00, 0x20, 0x00}}) {
        // The last input holds both coordinates and lacks only one byte of the anchorPoint, and
        // still has to raise.
        TBytesStream stream(truncated);
        TOTGPOSAnchor read;
        EXPECT_THROW(read.LoadFromStreamInternal(stream), EReadError);
    }
}

TEST(GPOSAnchor, QM14SinglesRoundHalvesToEvenAndNonFiniteOnesReadZeroWithAWarning) {
    struct TCase {
        float X, Y;
        int16_t ReadX, ReadY;
        bool Warns;
    };
    const float inf = std::numeric_limits<float>::infinity();
    // A finite value that is too large saturates silently, but an infinite one reads as 0 with a
    // warning, not as the nearest limit.
    const TCase cases[] = {
        {12.5f, -12.5f, 12, -12, false},
        {13.5f, 1e9f, 14, 32767, false},
        {std::nanf(""), -inf, 0, 0, true},
    };
    for (const TCase& c : cases) {
        // The leading byte is the NULL flag; coordinates follow it and are read even for a NULL
        // anchor.
        TBytes bytes{1};
        for (float v : {c.X, c.Y}) {
            const TBytes single = SingleBytes(v);
            bytes.insert(bytes.end(), single.begin(), single.end());
        }
        // The collector is shared, so warnings of the previous case would be counted again without
        // this.
        TWarningCollector::Clear();
        TBytesStream stream(bytes);
        TOTGPOSAnchor anchor;
        anchor.LoadFromStreamQM14(stream);
        EXPECT_TRUE(anchor.fIsNULL);
        EXPECT_EQ(anchor.fXCoord, c.ReadX);
        EXPECT_EQ(anchor.fYCoord, c.ReadY);
        // Two, because each of the two bad coordinates warns on its own.
        EXPECT_EQ(TWarningCollector::Warnings().Count(), c.Warns ? 2 : 0);
    }
}

TEST(GPOSAnchorList, ListFormsAppendOrReplaceAndRefuseCountsTheBytesCannotHold) {
    TOTGPOSAnchorList list;
    list.ForceAnchor(1)->fXCoord = -7;
    TMemoryStream qm14;
    list.SaveToStreamQM14(qm14);
    qm14.SetPosition(0);
    TOTGPOSAnchorList read;
    read.LoadFromStreamQM14(qm14);
    qm14.SetPosition(0);
    read.LoadFromStreamQM14(qm14); // appended
    ASSERT_EQ(read.Count(), 4);
    EXPECT_TRUE(read.Items(2)->fIsNULL);
    EXPECT_TRUE(read.Items(3)->SameCoord(-7, 0));

    // Legacy project form: count, then NULL byte and an OpenType table per anchor; replaces the list.
    TBytesStream project(TBytes{2, 0, 0, 0, 1, 0, 1, 0, 5, 0, 6, 0, 0, 1, 0, 7, 0, 8});
    // The count is little-endian while the anchor tables are big-endian. The first anchor is NULL
    // but keeps its 5, 6, and the four slots read before are gone.
    read.LoadFromStream(project);
    EXPECT_EQ(Slots(read), (std::vector<std::pair<bool, TPoint>>{{true, {5, 6}}, {false, {7, 8}}}));
    TBytesStream legacy(TBytes{1, 0, 0, 0, 0, 1, 0, 9, 0, 10});
    // This form has no NULL byte: the table follows the count directly, so the anchor comes out as
    // not NULL.
    read.LoadFromStreamLegacyV2(legacy);
    EXPECT_EQ(Slots(read), (std::vector<std::pair<bool, TPoint>>{{false, {9, 10}}}));

    using TLoad = void (TOTGPOSAnchorList::*)(TStream&);
    for (TLoad load : {&TOTGPOSAnchorList::LoadFromStreamQM14, &TOTGPOSAnchorList::LoadFromStream,
                       &TOTGPOSAnchorList::LoadFromStreamLegacyV2}) {
        // The counts are all bits set, the largest positive 32-bit value with three bytes behind
        // it, and a plausible 2 followed by only seven bytes, which is one anchor of the project
        // form.
        for (TBytes hostile : {TBytes{0xFF, 0xFF, 0xFF, 0xFF}, TBytes{0xFF, 0xFF, 0xFF, 0x7F, 0, 0, 0},
                               TBytes{2, 0, 0, 0, 1, 0, 1, 0, 5, 0, 6}}) {
            TBytesStream stream(hostile);
            EXPECT_THROW((read.*load)(stream), FontException);
        }
    }
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
