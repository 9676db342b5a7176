// The project settings block: its layout, round trips to equal bytes, sections in any order, unknown
// sections dropped, reading on at each section's declared end, a record failing inside its section, a
// section beyond the block's end, other block versions, and the forwarded change notifications.
#include "document/project_settings.h"

#include "settings_test_bytes.h"

#include "fontdata/streams/warning_collector.h"
#include "rtl/bounded_streams.h"
#include "rtl/exceptions.h"
#include "rtl/streams.h"
#include "rtl/strings.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using namespace qm;
using namespace qm::test;

namespace QM_UNITY_ID {
namespace {

// Settings whose every record differs from its defaults.
void FillSettings(TQuillmoorProjectSettings& s) {
    // Each value set here must stay unlike its default, for instance 25 grid units against 100. A
    // record that was skipped on loading would otherwise look the same as one that was read.
    s.Anchors()->SetColor(0x0000FF);
    s.Anchors()->SetLocked(true);
    s.Metrics()->SetLineStyle(4);
    s.Metrics()->SetLocked(true);
    s.Grid()->SetSlanted(true);
    s.Grid()->SetMinGridUnits(25);
    s.GuideLines()->GuidelinesHorizontal()->Add(700);
    s.GuideLines()->GuidelinesDiagonal()->Add({0, 0}, {3, 4}, 0, TGuideType::gtDiagonalPoints);
    s.GuideLines()->SetGuideColor(0x123456);
}

// The stream is new, so the returned bytes hold the block alone, starting at offset 0, and can be
// compared or patched by index.
TBytes SavedBlock(TQuillmoorProjectSettings& s) {
    TMemoryStream stream;
    s.SaveToStream(stream);
    return stream.ToBytes();
}

// The four records' own bytes, each as its own section.
struct TRecordSections {
    TBytes guid, metr, grid, anch;
};

TRecordSections SectionsOf(TQuillmoorProjectSettings& s) {
    // The initialisers follow the member order of TRecordSections. This is also the order in which
    // SaveToStream writes the sections, which LayoutAndRoundTrip checks.
    return {Section("GUID", SavedBytes(*s.GuideLines())), Section("METR", SavedBytes(*s.Metrics())),
            Section("GRID", SavedBytes(*s.Grid())), Section("ANCH", SavedBytes(*s.Anchors()))};
}

// The count is passed apart from the sections and is not checked against them, so a test can
// announce more sections than it supplies. Version and count take 8 bytes, and the first section
// begins at offset 8.
TBytes Block(int32_t version, int32_t count, const std::vector<TBytes>& sections) {
    TBytes b;
    PutI32(b, version);
    PutI32(b, count);
    for (const TBytes& section : sections) {
        Append(b, section);
    }
    return b;
}

void Load(TQuillmoorProjectSettings& s, const TBytes& bytes) {
    TBytesStream stream(bytes);
    s.LoadFromStream(stream);
}

// The fixture prepares one filled settings object, its separate sections and its whole block, so
// that tests can rearrange or damage the bytes and compare the result with the undamaged block.
class ProjectSettingsBlock : public ::testing::Test {
protected:
    void SetUp() override {
        // The collector is shared by all tests in the process. It is cleared before and after each
        // test so that leftover warnings do not enter the exact lists compared here.
        TWarningCollector::Clear();
        // Filling must come first, since both the sections and the block are taken from the filled
        // values.
        FillSettings(filled);
        sections = SectionsOf(filled);
        filledBlock = SavedBlock(filled);
    }
    void TearDown() override { TWarningCollector::Clear(); }

    TQuillmoorProjectSettings filled;
    TRecordSections sections;
    TBytes filledBlock;
};

TEST_F(ProjectSettingsBlock, LayoutAndRoundTrip) {
    // A saved block has version 1, a count of 4 and the sections in the order GUID, METR, GRID,
    // ANCH.
    EXPECT_EQ(filledBlock, Block(1, 4, {sections.guid, sections.metr, sections.grid, sections.anch}));
    TQuillmoorProjectSettings fresh;
    Load(fresh, filledBlock);
    EXPECT_EQ(SavedBlock(fresh), filledBlock);
    EXPECT_TRUE(fresh.Anchors()->Locked());
    EXPECT_EQ(fresh.GuideLines()->GuidelinesDiagonal()->Get(0)->GuideType(), TGuideType::gtDiagonalPoints);
    EXPECT_TRUE(CollectedWarnings().empty());
    // Defaults write and read back the same bytes too.
    TQuillmoorProjectSettings defaults;
    const TBytes defaultBlock = SavedBlock(defaults);
    // The object still holds the filled values, so equal bytes afterwards show that loading
    // replaces the earlier content, guidelines included, and does not merge with it.
    Load(fresh, defaultBlock);
    EXPECT_EQ(SavedBlock(fresh), defaultBlock);
}

TEST_F(ProjectSettingsBlock, AssignCopiesEveryRecordWithOneNotification) {
    TQuillmoorProjectSettings target;
    // The pointer is kept to show that Assign copies into the existing record. Code that holds a
    // record pointer can go on using it after an Assign.
    TAnchorSettings* anchors = target.Anchors();
    int changes = 0;
    target.SetOnChange([&](TObjectEx*) { ++changes; });
    target.Assign(filled);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(target.Anchors(), anchors);
    EXPECT_EQ(SavedBlock(target), filledBlock);
}

TEST_F(ProjectSettingsBlock, WrittenAndReadAtTheStreamsPosition) {
    TMemoryStream stream;
    // Four foreign bytes in front of the block prove that saving and loading work from the current
    // position and neither rewinds the stream nor overwrites what precedes it.
    stream.WriteBuffer("head", 4);
    filled.SaveToStream(stream);
    EXPECT_EQ(stream.Position(), stream.Size());
    TBytes expected = {'h', 'e', 'a', 'd'};
    Append(expected, filledBlock);
    EXPECT_EQ(stream.ToBytes(), expected);
    stream.SetPosition(4);
    TQuillmoorProjectSettings fresh;
    fresh.LoadFromStream(stream);
    EXPECT_EQ(SavedBlock(fresh), filledBlock);
}

TEST_F(ProjectSettingsBlock, SectionsInAnyOrderAndUnknownOnesDropped) {
    const TBytes unknown = Section("ZZZZ", {1, 2, 3});
    const std::vector<std::vector<TBytes>> orders = {
        {sections.anch, sections.grid, sections.metr, sections.guid},
        {sections.guid, sections.metr, unknown, sections.grid, sections.anch},
    };
    for (const auto& order : orders) {
        // Clearing on each pass means that the warnings checked after the loop come from the last
        // order alone, the one that contains the unknown section.
        TWarningCollector::Clear();
        TQuillmoorProjectSettings fresh;
        Load(fresh, Block(1, static_cast<int32_t>(order.size()), order));
        // Equal bytes show two things: the order of reading does not affect the order of writing,
        // and the unknown section is not carried along.
        EXPECT_EQ(SavedBlock(fresh), filledBlock);
    }
    const auto warnings = CollectedWarnings();
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0],
              u"Unknown project settings block \"ZZZZ\" detected. Will be discarded when project is saved!");
}

TEST_F(ProjectSettingsBlock, ReadingGoesOnAtEachSectionsDeclaredEnd) {
    // Trailing bytes the grid record does not read, and an anchor record of a newer version.
    TBytes grid = SavedBytes(*filled.Grid());
    // The grid section now declares five bytes more than its record uses. Unless the reader moved
    // to the declared end, it would take these bytes for the header of the METR section.
    grid.insert(grid.end(), {9, 9, 9, 9, 9});
    TBytes anchors = SavedBytes(*filled.Anchors());
    // Changing the low byte turns the version into 2. The anchor record then reads only its four
    // version bytes and leaves six unread, so the colour stays at its default.
    anchors[0] = 2;
    TQuillmoorProjectSettings fresh;
    Load(fresh, Block(1, 4, {Section("ANCH", anchors), Section("GRID", grid), sections.metr, sections.guid}));
    EXPECT_EQ(fresh.Anchors()->Color(), TAnchorSettings().Color());
    EXPECT_TRUE(fresh.Grid()->Slanted());
    EXPECT_TRUE(fresh.Metrics()->Locked());
    EXPECT_EQ(fresh.GuideLines()->GuidelinesHorizontal()->Count(), 1);
    EXPECT_TRUE(CollectedWarnings().empty());
}

TEST_F(ProjectSettingsBlock, ARecordCutShortFailsOnlyItsSection) {
    TBytes metrics = SavedBytes(*filled.Metrics());
    // Six bytes hold the version, the visible flag and half of the two-byte line mask, so the read
    // fails inside the mask. Section still declares a length that fits these six bytes, so the
    // next section can be found.
    metrics.resize(6);
    TQuillmoorProjectSettings fresh;
    Load(fresh, Block(1, 3, {Section("METR", metrics), sections.grid, sections.anch}));
    EXPECT_TRUE(fresh.Grid()->Slanted());
    EXPECT_TRUE(fresh.Anchors()->Locked());
    EXPECT_EQ(CollectedWarnings(), (std::vector<std::u16string>{u"Failed to read section!"}));
}

TEST_F(ProjectSettingsBlock, ASectionBeyondTheBlockEndStopsAndKeepsWhatWasRead) {
    const TBytes cases[] = {
        // The grid section claims a byte more than the block holds; the anchors after it are not read.
        [&] {
            TBytes b = Block(1, 3, {sections.metr, sections.grid, sections.anch});
            // The length field of GRID lies behind the 8-byte block header, the whole METR section
            // and the four letters of its own name.
            const size_t gridLength = 8 + sections.metr.size() + 4;
            // After the length field come 23 bytes of grid record and 18 of the anchor section, 41
            // in all. The field is set to 42, which fits in its low byte, so the other three can
            // stay zero.
            b[gridLength] = static_cast<uint8_t>(b.size() - (gridLength + 4) + 1);
            return b;
        }(),
        // A negative length.
        [&] {
            TBytes b = Block(1, 3, {sections.metr, sections.grid, sections.anch});
            const size_t gridLength = 8 + sections.metr.size() + 4;
            for (size_t i = 0; i < 4; ++i) {
                // Four bytes of 0xFF make the signed length -1.
                b[gridLength + i] = 0xFF;
            }
            return b;
        }(),
    };
    for (const TBytes& block : cases) {
        TWarningCollector::Clear();
        TQuillmoorProjectSettings fresh;
        EXPECT_NO_THROW(Load(fresh, block));
        // METR stands before the damaged section and keeps its values. GRID is not applied even
        // though its own bytes are complete, because its length is rejected before the record is
        // read.
        EXPECT_TRUE(fresh.Metrics()->Locked());
        EXPECT_FALSE(fresh.Grid()->Slanted());
        EXPECT_FALSE(fresh.Anchors()->Locked());
        EXPECT_EQ(CollectedWarnings(), (std::vector<std::u16string>{u"Failed to read section!"}));
    }
}

TEST_F(ProjectSettingsBlock, HeadersCutShortRaise) {
    // The cases end before the version, before the count, and inside a section header that has its
    // name but only one of its four length bytes. Unlike a bad record or a bad length, these are
    // raised to the caller.
    const std::vector<TBytes> cases = {
        {},
        {1, 0, 0, 0},
        [&] {
            TBytes b = Block(1, 2, {sections.anch});
            b.insert(b.end(), {'G', 'R', 'I', 'D', 1});
            return b;
        }(),
    };
    for (const TBytes& block : cases) {
        TQuillmoorProjectSettings fresh;
        try {
            Load(fresh, block);
            // The message has to be compared too, so the test catches the exception itself and
            // must report explicitly when none arrives.
            ADD_FAILURE() << "no exception for " << block.size() << " bytes";
        } catch (const EStreamGuardException& e) {
            EXPECT_EQ(e.Message(), u"Stream index out of bounds");
        }
    }
}

TEST_F(ProjectSettingsBlock, OtherBlockVersionsChangeNothing) {
    for (int32_t version : {0, 2, -1}) {
        TBytes block = filledBlock;
        // The version fills the first four bytes, low byte first: 2 becomes 02 00 00 00 and -1
        // becomes FF FF FF FF.
        block[0] = static_cast<uint8_t>(version);
        block[1] = block[2] = block[3] = version < 0 ? 0xFF : 0;
        TQuillmoorProjectSettings fresh;
        Load(fresh, block);
        TQuillmoorProjectSettings defaults;
        // The sections behind the version are intact, so it is the version alone that keeps them
        // from being applied. The load neither fails nor changes a value.
        EXPECT_EQ(SavedBlock(fresh), SavedBlock(defaults));
    }
}

TEST(ProjectSettings, RecordChangesReachTheProjectSettings) {
    TQuillmoorProjectSettings s;
    int changes = 0;
    s.SetOnChange([&](TObjectEx* sender) {
        // A change in a record is reported with the project settings as sender, not the record
        // that changed.
        EXPECT_EQ(sender, &s);
        ++changes;
    });
    // One real change is made in each of the four records, the last of them deep in a guideline
    // list, and each must arrive exactly once.
    s.Anchors()->SetVisible(false);
    s.Grid()->SetVisible(true);
    s.Metrics()->SetLineColor(1);
    s.GuideLines()->GuidelinesVertical()->Add(3);
    EXPECT_EQ(changes, 4);
    s.BeginUpdate();
    s.BeginUpdate();
    s.Grid()->SetSnapToGrid(true);
    // Only the inner bracket closes here, so the grid change stays pending until the outer
    // EndUpdate.
    s.EndUpdate();
    EXPECT_EQ(changes, 4);
    s.EndUpdate();
    EXPECT_EQ(changes, 5);
    // Loading fires nothing.
    TQuillmoorProjectSettings other;
    TBytes block = SavedBlock(other);
    // The loaded defaults differ from what s holds after the changes above, so the silence is not
    // due to equal values.
    Load(s, block);
    EXPECT_EQ(changes, 5);
}

} // namespace
} // namespace QM_UNITY_ID
