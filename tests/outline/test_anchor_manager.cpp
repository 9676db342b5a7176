// The anchor block of older projects: its versions, entry records, the first entry of a glyph, class
// and side winning, and the classes it replaces.

#include "outline/anchor_manager.h"
#include "outline/anchor_test_font.h"
#include "rtl/exceptions.h"
#include "rtl/streams.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qm::testing {
namespace QM_UNITY_ID {
namespace {

// A version-1 or version-2 block with the classes (record 0 the cursive class's place) and the entries
// written by aEntries.
std::unique_ptr<TMemoryStream> Block(uint32_t aVersion, const std::vector<std::u16string>& aClasses,
                                     const std::function<int32_t(TStream&)>& aEntries) {
    auto result = std::make_unique<TMemoryStream>();
    TMemoryStream& stream = *result;
    StreamWriteLongWord(stream, aVersion);
    // One more than the names given, for the cursive place at record 0. In the entries, class 1 is
    // therefore the first name of aClasses.
    StreamWriteInteger(stream, static_cast<int32_t>(aClasses.size()) + 1);
    StreamWriteUnicodeString(stream, u"");
    for (const std::u16string& name : aClasses) {
        StreamWriteUnicodeString(stream, name);
    }
    // The number of entries is known only after aEntries has run, so a zero holds its place and is
    // overwritten afterwards. The returned number is written unchecked, which lets a test claim
    // more entries than it wrote.
    const int64_t countPosition = stream.Position();
    StreamWriteInteger(stream, 0);
    const int32_t count = aEntries(stream);
    stream.SetPosition(countPosition);
    StreamWriteInteger(stream, count);
    // The reader starts at the current position, so the block is handed over rewound.
    stream.SetPosition(0);
    return result;
}

// An OpenType anchor table of format 1: the format number, x and y, each 16 bits big-endian, six
// bytes in all.
void WriteOpenTypeAnchor(TStream& aStream, int16_t aX, int16_t aY) {
    WriteUInt16BE(aStream, 1);
    WriteInt16BE(aStream, aX);
    WriteInt16BE(aStream, aY);
}

// The fields must be written in this order, as the reader has no tags to go by. In the cases
// below, flag 1 with class 0 gives a cursive entry, and flag 0 a base anchor.
void WriteEntryV1(TStream& aStream, int32_t aGlyph, int16_t aX, int16_t aY, int32_t aClass, int32_t aFlags) {
    StreamWriteInteger(aStream, aGlyph);
    WriteOpenTypeAnchor(aStream, aX, aY);
    StreamWriteInteger(aStream, aClass);
    StreamWriteInteger(aStream, aFlags);
}

TEST(AnchorManager, VersionOneEntriesReachTheDefaultMasterAndTheFirstEntryWins) {
    TAnchorTestFont f(6);
    const auto block = Block(1, {u"top", u"bottom"}, [](TStream& s) {
        WriteEntryV1(s, 5, 120, 700, 1, 0);
        WriteEntryV1(s, 5, 999, 999, 1, 0); // same glyph, class and side: dropped
        WriteEntryV1(s, 2, 10, 20, 0, 1);   // cursive entry
        // -2 stands where the glyph would and announces the list. The glyph (4), the number of
        // anchors (2), the anchors, the class (2, "bottom") and the flags follow.
        StreamWriteInteger(s, -2);          // a list of anchors for a ligature
        StreamWriteInteger(s, 4);
        StreamWriteInteger(s, 2);
        WriteOpenTypeAnchor(s, 1, 2);
        WriteOpenTypeAnchor(s, 3, 4);
        StreamWriteInteger(s, 2);
        StreamWriteInteger(s, 0);
        // Counts records, including the duplicate that loading drops.
        return 4;
    });
    TAnchorManager manager(f.Font.get());
    manager.LoadFromStream(*block);
    ASSERT_EQ(f.Classes().Count(), 2);
    TAnchorClass* top = f.Classes().Items(0);
    EXPECT_EQ(top->Name(), u"top");
    EXPECT_TRUE(f.Anchors().FindAnchor(f.Glyph(5), top, false, 0, f.Regular)->SameCoord(120, 700));
    // A single base anchor remains for the glyph, so the second record was not added beside the
    // first.
    EXPECT_EQ(f.Anchors().FindBaseAnchors(f.Glyph(5), top, nullptr)->Count(), 1);
    EXPECT_TRUE(f.Anchors().FindEntry(f.Glyph(2), nullptr)->SameCoord(10, 20));
    // Index 1 picks the second anchor of the list, (3, 4).
    EXPECT_TRUE(f.Anchors().FindAnchor(f.Glyph(4), f.Classes().Items(1), false, 1, nullptr)->SameCoord(3, 4));
    // The entries are only a stage on the way to the font's anchors and are gone after loading.
    EXPECT_EQ(manager.Entries()->Count(), 0);
}

TEST(AnchorManager, VersionTwoAndAnEmptyBlock) {
    TAnchorTestFont f(3);
    const auto empty = Block(2, {}, [](TStream&) { return 0; });
    TAnchorManager(f.Font.get()).LoadFromStream(*empty);
    EXPECT_EQ(f.Classes().Count(), 0);
    EXPECT_EQ(f.Anchors().Count(), 0);

    // In version 2 an entry has a number of anchors after the glyph, and a null flag before each
    // anchor. A null anchor still takes its six bytes. The last two numbers are class 1 and flag
    // 1, the mark side.
    const auto block = Block(2, {u""}, [](TStream& s) {
        StreamWriteInteger(s, 1);
        StreamWriteInteger(s, 2);
        StreamWriteBoolean(s, true);
        WriteOpenTypeAnchor(s, 0, 0);
        StreamWriteBoolean(s, false);
        WriteOpenTypeAnchor(s, -5, 6);
        StreamWriteInteger(s, 1);
        StreamWriteInteger(s, 1);
        return 1;
    });
    TAnchorManager(f.Font.get()).LoadFromStream(*block);
    ASSERT_EQ(f.Classes().Count(), 1);
    EXPECT_EQ(f.Classes().Items(0)->Name().substr(0, 7), u"Anchor_"); // a record without a name
    const TOTGPOSAnchorList* anchors =
        f.Anchors().FindAnchorSetMark(f.Glyph(1), f.Classes().Items(0))->AnchorsLayers()->Items(0)->Anchors();
    ASSERT_EQ(anchors->Count(), 2);
    EXPECT_TRUE(anchors->Items(0)->fIsNULL);
    EXPECT_TRUE(anchors->Items(1)->SameCoord(-5, 6));
}

TEST(AnchorManager, OldClassesLeaveTheAnchorsBeforeTheyAreFreed) {
    TAnchorTestFont f(2);
    // Gives glyph 0 an anchor of a class that the block does not contain, so that loading has to
    // remove both.
    f.Put(0, u"old", false, 0, 1, 1);
    const auto block = Block(1, {u"new"}, [](TStream& s) {
        WriteEntryV1(s, 1, 7, 7, 1, 0);
        return 1;
    });
    TAnchorManager(f.Font.get()).LoadFromStream(*block);
    EXPECT_EQ(f.Anchors().ByGlyph(f.Glyph(0)), nullptr);
    ASSERT_EQ(f.Anchors().Count(), 1);
    // The one set left belongs to glyph 1's new anchor and points to the class that was loaded,
    // not to the old one.
    EXPECT_EQ(f.Anchors().Items(0)->AnchorSets()->Items(0)->AnchorClass(), f.Classes().Items(0));
}

TEST(AnchorManager, BadBlocksFailBeforeAnythingReachesTheAnchors) {
    TAnchorTestFont f(2);
    TMemoryStream version3;
    StreamWriteLongWord(version3, 3);
    version3.SetPosition(0);
    try {
        TAnchorManager(f.Font.get()).LoadFromStream(version3);
        ADD_FAILURE();
    } catch (const FontException& e) {
        EXPECT_EQ(e.Message(), u"Unsupported anchor format 00000003");
    }
    TAnchorClassManagerEntries entries(nullptr, true);
    TAnchorClassManagerEntry entry(&entries, nullptr, false, nullptr);
    // The entry checks the version for itself, without the manager in front of it.
    EXPECT_THROW(entry.LoadFromStreamQM13(version3, 3), FontException);

    struct TCase {
        std::function<int32_t(TStream&)> Entries;
        // Numbers beyond the classes or glyphs raise the range exception; malformed records raise
        // FontException.
        bool RangeError;
    };
    const TCase cases[] = {
        {[](TStream& s) {
             WriteEntryV1(s, 0, 1, 1, -1, 0);
             return 1;
         },
         false}, // class reference < 0
        {[](TStream& s) {
             WriteEntryV1(s, 0, 1, 1, 2, 0);
             return 1;
         },
         true}, // beyond the classes
        {[](TStream& s) {
             WriteEntryV1(s, 9, 1, 1, 1, 0);
             return 1;
         },
         true}, // glyph 9 of 2
        {[](TStream& s) {
             WriteEntryV1(s, 0, 1, 1, 1, 0);
             // One record is written but 1000 are claimed, so the block ends long before the count
             // is reached.
             return 1000;
         },
         false},
        {[](TStream& s) {
             StreamWriteInteger(s, -2);
             StreamWriteInteger(s, 0);
             // A negative number of anchors in a ligature list.
             StreamWriteInteger(s, -1);
             StreamWriteInteger(s, 1);
             StreamWriteInteger(s, 0);
             StreamWriteInteger(s, 0);
             return 1;
         },
         false},
    };
    for (const TCase& c : cases) {
        // A good entry comes before each bad one. Had entries been passed on as they were read, it
        // would show in the count checked at the end.
        const auto block = Block(1, {u"top"}, [&](TStream& s) {
            WriteEntryV1(s, 1, 5, 5, 1, 0);
            return 1 + c.Entries(s);
        });
        if (c.RangeError) {
            EXPECT_THROW(TAnchorManager(f.Font.get()).LoadFromStream(*block), EArgumentOutOfRangeException);
        } else {
            EXPECT_THROW(TAnchorManager(f.Font.get()).LoadFromStream(*block), FontException);
        }
        EXPECT_EQ(f.Anchors().Count(), 0);
    }
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm::testing
