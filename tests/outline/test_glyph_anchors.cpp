// The font's anchor store: finding and forcing anchors, sets and containers, edits, the choice of a
// mark's class, masters, the glyph -> container index, and the project, undo and universal streams.

#include "fontdata/streams/font_streams.h"
#include "outline/anchor_test_font.h"
#include "outline/glyph_layer.h"
#include "outline/glyph_layers.h"
#include "outline/layer_selection.h"
#include "outline/outline_base.h"
#include "rtl/exceptions.h"
#include "rtl/streams.h"
#include "variation/variable_font_subsets.h"

#include <gtest/gtest.h>

#include <vector>

namespace qm::testing {
namespace QM_UNITY_ID {
namespace {

using TBytes = std::vector<uint8_t>;

// Writes the whole store to a fresh memory stream and returns the raw bytes. The stream tests
// compare two such snapshots, so any difference in what the project form writes shows up without
// walking containers, sets and layers by hand.
TBytes ProjectBytes(const TGlyphAnchors& aAnchors) {
    TMemoryStream stream;
    aAnchors.SaveToProjectStream(stream);
    return stream.ToBytes();
}

TEST(GlyphAnchors, ForceFindAndDeleteAnchorsOfTheDefaultMaster) {
    TAnchorTestFont f(3);
    TOTGPOSAnchor* top = f.Put(1, u"top", false, 0, 250, 700);
    // Naming Regular explicitly reaches the slot that the call without a master filled. Put must
    // return the same pointer here, not append a second anchor.
    EXPECT_EQ(f.Put(1, u"top", false, 0, 250, 700, f.Regular), top);
    TAnchorClass* topClass = f.Classes().FindClass(u"top");
    EXPECT_EQ(f.Anchors().FindAnchor(f.Glyph(1), topClass, false, 0, f.Regular), top);
    // This overload takes the class by index, and a null master stands for the default one. An
    // anchor that does not exist gives null, as the next check shows with anchor index 1, while a
    // class index beyond the list raises an exception, as index 5 does below.
    EXPECT_EQ(f.Anchors().FindAnchor(f.Glyph(1), 0, false, 0, nullptr), top);
    EXPECT_EQ(f.Anchors().FindAnchor(f.Glyph(1), topClass, false, 1, nullptr), nullptr);
    EXPECT_EQ(f.Anchors().FindAnchor(f.Glyph(1), topClass, false, 0, f.Bold), nullptr);
    EXPECT_EQ(f.Anchors().FindBaseAnchors(f.Glyph(1), topClass, nullptr)->Count(), 1);
    EXPECT_TRUE(f.Anchors().FindAnchor(f.Glyph(1), topClass, false));
    EXPECT_THROW(f.Anchors().FindAnchor(f.Glyph(1), 5, false, 0, nullptr), EArgumentOutOfRangeException);

    // Another master's layer: nothing changes and the glyph hears nothing.
    f.Glyph(1)->ResetStates();
    // The states were reset just before, so a gsAnchorChanged left by the earlier calls cannot be
    // mistaken for a notification from this deletion.
    f.Anchors().DeleteAnchor(f.Glyph(1), topClass, false, 0, f.Bold);
    EXPECT_FALSE(f.Glyph(1)->fStates.Contains(TGlyphContainerState::gsAnchorChanged));
    EXPECT_NE(f.Anchors().ByGlyph(f.Glyph(1)), nullptr);
    // Taking the last anchor also takes its emptied parents: the glyph's container goes, and Count
    // drops to 0.
    f.Anchors().DeleteAnchor(f.Glyph(1), topClass, false, 0, nullptr);
    EXPECT_TRUE(f.Glyph(1)->fStates.Contains(TGlyphContainerState::gsAnchorChanged));
    EXPECT_EQ(f.Anchors().ByGlyph(f.Glyph(1)), nullptr);
    EXPECT_EQ(f.Anchors().Count(), 0);

    // Asking for an instance creates the set and its layer but no anchor. GlyphHasMarkAnchors
    // therefore has to look for actual anchors, since a set on the mark side alone must not count.
    const auto instance = f.Anchors().InstanceNeededEx(f.Glyph(2), topClass, true, nullptr);
    EXPECT_EQ(instance->Anchors()->Count(), 0);
    EXPECT_FALSE(f.Anchors().GlyphHasMarkAnchors(f.Glyph(2)));
    f.Put(2, u"top", true, 0, 1, 2);
    EXPECT_TRUE(f.Anchors().GlyphHasMarkAnchors(f.Glyph(2)));
    // For the cursive class the side flag selects the role: true is the entry and false the exit.
    // Filling the entry must leave FindExit at null.
    f.Put(2, u"Cursive", true, 0, 3, 4);
    EXPECT_TRUE(f.Anchors().FindEntry(f.Glyph(2), nullptr)->SameCoord(3, 4));
    EXPECT_EQ(f.Anchors().FindExit(f.Glyph(2), nullptr), nullptr);
    EXPECT_EQ(f.Anchors().FindAnchorSetEntry(f.Glyph(2))->AnchorClassTypeName(), u"Entry");
}

TEST(GlyphAnchors, TheGlyphIndexFollowsAppendsDeletionsAndSorting) {
    TAnchorTestFont f(40, false);
    // Filling from glyph 39 down to 0 makes container order the reverse of glyph order, so an
    // index that merely echoed the glyph number would fail at once.
    for (int32_t i = 39; i >= 0; --i) {
        f.Put(i, u"top", false, 0, static_cast<int16_t>(i), 0);
    }
    EXPECT_EQ(f.Anchors().IndexOfGlyph(f.Glyph(39)), 0);
    // Glyph 35 sits at position 4, so removing it moves every later container down by one, and
    // glyph 0 goes from 39 to 38. The repeated call finds nothing and must leave the index alone.
    f.Anchors().DeleteByGlyph(f.Glyph(35));
    f.Anchors().DeleteByGlyph(f.Glyph(35));
    EXPECT_EQ(f.Anchors().IndexOfGlyph(f.Glyph(35)), -1);
    EXPECT_EQ(f.Anchors().IndexOfGlyph(f.Glyph(0)), 38);
    // Sorting moves the containers into glyph order, so each stored position has to be renewed.
    // The loop checks every remaining container against its own position.
    f.Anchors().SortEx();
    for (int32_t i = 0; i < f.Anchors().Count(); ++i) {
        EXPECT_EQ(f.Anchors().IndexOfGlyph(f.Anchors().Items(i)->Glyph()), i);
    }
    EXPECT_EQ(f.Anchors().Items(0)->Glyph(), f.Glyph(0));
    // DeleteMarkedGlyphs picks its glyphs by this state. With glyph 3 gone from the sorted store,
    // glyph 4 moves from position 4 to 3.
    f.Glyph(3)->fStates.Include(TGlyphContainerState::gsDeletePending);
    f.Anchors().DeleteMarkedGlyphs();
    EXPECT_EQ(f.Anchors().ByGlyph(f.Glyph(3)), nullptr);
    EXPECT_EQ(f.Anchors().IndexOfGlyph(f.Glyph(4)), 3);
}

TEST(GlyphAnchors, TheMostImportantSharedClassAttachesAMark) {
    TAnchorTestFont f(2);
    TGlyphContainer* base = f.Glyph(0);
    TGlyphContainer* mark = f.Glyph(1);
    // A mark can attach only through a class that the base has on its base side and the mark has
    // on its mark side. With no anchors yet there is none, so the result is null.
    EXPECT_EQ(f.Anchors().GetBestMarkAnchorClass(0x0301, base, mark), nullptr);
    f.Put(1, u"center", true, 0, 0, 0);
    f.Put(0, u"center", false, 0, 0, 0);
    EXPECT_EQ(f.Anchors().GetBestMarkAnchorClass(0x0301, base, mark)->Name(), u"center");
    // The classes are added in the order center, bottom, top, and all three end up shared. The
    // answer then changes from center to top, so the first shared class found does not simply win.
    f.Put(1, u"bottom", true, 0, 0, 0);
    f.Put(1, u"top", true, 0, 0, 0);
    f.Put(0, u"bottom", false, 0, 0, 0);
    f.Put(0, u"top", false, 0, 0, 0);
    EXPECT_EQ(f.Anchors().GetBestMarkAnchorClass(0x0301, base, mark)->Name(), u"top");
    EXPECT_EQ(f.Anchors().GetBestMarkAnchorClass(0x0301, nullptr, mark), nullptr);

    // Glyph 0 has base anchors only, so the fallback fills the base class and leaves the mark
    // class null. A caller has to check each side separately.
    const TMarkAnchorClasses fallback = f.Anchors().GetMarkAnchorClassesFallback(base);
    EXPECT_EQ(fallback.AnchorClassBase->Name(), u"top");
    EXPECT_EQ(fallback.AnchorClassMark, nullptr);
}

TEST(GlyphAnchors, ReplacingAClassKeepsTheLatestSetOfEachSide) {
    TAnchorTestFont f(1);
    f.Put(0, u"A", false, 0, 1, 1);
    f.Put(0, u"B", false, 0, 2, 2);
    f.Put(0, u"A", true, 0, 3, 3);
    TAnchorClass* a = f.Classes().FindClass(u"A");
    TAnchorClass* b = f.Classes().FindClass(u"B");
    // Renaming A to B leaves two base sets of class B, (1,1) and (2,2), and the later one is kept.
    // The mark set (3,3) has no rival on its side and survives, so class and side together
    // identify a set and two remain.
    f.Anchors().ReplaceAnchorClass(a, b);
    const TVarAnchorSetList* sets = f.Anchors().ByGlyph(f.Glyph(0))->AnchorSets();
    ASSERT_EQ(sets->Count(), 2);
    EXPECT_TRUE(f.Anchors().FindAnchor(f.Glyph(0), b, false, 0, nullptr)->SameCoord(2, 2));
    EXPECT_TRUE(f.Anchors().FindAnchor(f.Glyph(0), b, true, 0, nullptr)->SameCoord(3, 3));
    // Both remaining sets belong to B, so removing its references empties the container, which
    // must then leave the store as well.
    f.Anchors().DeleteClassReferences(b);
    EXPECT_EQ(f.Anchors().Count(), 0);
}

TEST(GlyphAnchors, ImportMasterMakesOnlyTheDestinationLayer) {
    TAnchorTestFont f(2);
    f.Put(0, u"top", false, 0, 1, 1);
    TAnchorTestFont source(0, false);
    source.AddGlyph(u"other");
    // The source glyph takes its name from the destination's glyph 1, because the import pairs
    // glyphs by name. Glyph 0 finds no partner in the source.
    source.AddGlyph(f.Glyph(1)->fName);
    source.Put(1, u"bottom", true, 0, 50, -20);
    source.Put(1, u"Cursive", false, 0, 60, 0);
    f.Anchors().ImportMaster(f.Bold, source.Anchors(), source.Regular);
    // A glyph without a namesake gets an empty layer for the destination master.
    const TVarAnchorSet* top = f.Anchors().FindAnchorSetBase(f.Glyph(0), f.Classes().FindClass(u"top"));
    // The two layers are the untouched default one, holding (1,1), and the new empty one for Bold.
    ASSERT_EQ(top->AnchorsLayers()->Count(), 2);
    EXPECT_EQ(top->AnchorsLayers()->FindByLayer(f.Bold)->Anchors()->Count(), 0);
    // The destination had neither this class nor this set before, so the import creates both. It
    // adds only the Bold layer and no empty one for the default master.
    const TVarAnchorSet* bottom = f.Anchors().FindAnchorSetMark(f.Glyph(1), f.Classes().FindClass(u"bottom"));
    ASSERT_EQ(bottom->AnchorsLayers()->Count(), 1);
    EXPECT_TRUE(bottom->AnchorsLayers()->Items(0)->Anchors()->Items(0)->SameCoord(50, -20));
    EXPECT_EQ(bottom->AnchorsLayers()->Items(0)->fMaster, f.Bold);
    EXPECT_TRUE(f.Anchors().FindExit(f.Glyph(1), f.Bold)->SameCoord(60, 0));

    TFontMasterReferenceList masters;
    // An empty layer still counts: glyph 0 reports Bold next to the default master, although its
    // Bold layer holds no anchor.
    f.Anchors().CollectMasters(f.Glyph(0), masters);
    EXPECT_EQ(masters.Count(), 2);
    // Glyph 1 had layers for Bold alone, so deleting that master leaves its sets empty and its
    // container is removed too.
    f.Anchors().DeleteMaster(f.Bold);
    EXPECT_EQ(f.Anchors().ByGlyph(f.Glyph(1)), nullptr);
}

TEST(GlyphAnchors, AnchorsInARectangleCountItsEdgesWhicheverWayItIsGiven) {
    TAnchorTestFont f(1);
    f.Put(0, u"top", false, 0, 100, 200);
    // Putting index 2 straight after index 0 leaves slot 1 as a mere filler. The search below must
    // not report it.
    f.Put(0, u"top", false, 2, 300, 400);
    const TBaseGlyphLayer* layer = f.Glyph(0)->Layers()->DefaultMaster();
    TAnchorSelection found;
    // The corners come in reverse order and both anchors lie exactly on them, so the rectangle has
    // to be normalised and its edges included.
    EXPECT_TRUE(f.Anchors().AnchorsInRectangle(layer, TDoubleRect{300, 400, 100, 200}, &found));
    EXPECT_EQ(found.Vector(), (std::vector<TAnchorSelectionItem>{{0, false, 0}, {0, false, 2}}));
    // A rectangle shrunk to a single point still hits the anchor there. Passing null for the list
    // asks only whether anything was found.
    EXPECT_TRUE(f.Anchors().AnchorsInRectangle(layer, TDoubleRect{100, 200, 100, 200}, nullptr));
    // One unit inside each edge misses both anchors. The list still holds two items from the first
    // search, so it must be cleared even when nothing is found.
    EXPECT_FALSE(f.Anchors().AnchorsInRectangle(layer, TDoubleRect{101, 201, 299, 399}, &found));
    EXPECT_EQ(found.Count(), 0);

    f.Glyph(0)->AnchorSelection()->AddSelection(0, false, 2);
    f.Glyph(0)->AnchorSelection()->AddSelection(0, false, 1);
    f.Glyph(0)->AnchorSelection()->AddSelection(3, true, 0);
    // Validation keeps only selections that still point at a real anchor. The filler at index 1
    // and the item for a set that does not exist are dropped, which leaves index 2.
    f.Anchors().ValidateSelection(f.Glyph(0), nullptr);
    EXPECT_EQ(f.Glyph(0)->AnchorSelection()->Vector(), (std::vector<TAnchorSelectionItem>{{0, false, 2}}));
}

TEST(GlyphAnchors, OutlineTransformationsMoveTheLayersAnchorsAndAutoAttachClearsTheirFlags) {
    TAnchorTestFont f(1, false);
    TOTGPOSAnchor* anchor = f.Put(0, u"top", false, 0, 100, 200);
    TCM matrix;
    InitTranslationMatrix(matrix, 10, -5);
    // The translation by (10, -5) takes the anchor from (100, 200) to (110, 195) along with the
    // outline.
    f.Glyph(0)->MainOutline()->TransMatrix(matrix);
    EXPECT_TRUE(anchor->SameCoord(110, 195));
    // A locked anchor stays where it is while the outline moves, so the coordinates after
    // MoveOutline are unchanged.
    anchor->Lock(true);
    f.Glyph(0)->MainOutline()->MoveOutline(1, 1);
    EXPECT_TRUE(anchor->SameCoord(110, 195));
    anchor->AutoAttached();
    f.Font->BeginUpdate();
    f.Font->ProcessAutoAttach();
    // The comparison is with the exact set, so no other flag may remain. It is made before
    // EndUpdate, so it shows the result of ProcessAutoAttach itself.
    EXPECT_EQ(anchor->fFlags, TAnchorFlags{TAnchorFlag::afWasInherited});
    f.Font->EndUpdate();
}

// Gives each stream test a store with both sides, two masters, a cursive exit list with a gap and
// an explicit NULL anchor, so that a form which loses any of these is noticed.
struct GlyphAnchorStreams : ::testing::Test {
    TAnchorTestFont f{4};
    void SetUp() override {
        f.Put(0, u"top", false, 0, 101, -3);
        f.Put(0, u"top", false, 0, 111, 7, f.Bold);
        f.Put(2, u"top", true, 0, 5, 6);
        f.Put(2, u"Cursive", false, 2, 8, 9);
        f.Put(2, u"Cursive", false, 0, 1, 1)->fIsNULL = true;
        // Ids are rebuilt after the Puts, because those calls create the class being numbered and
        // the project form refers to classes by id.
        f.FeatureSet()->RebuildIds();
    }
};

TEST_F(GlyphAnchorStreams, ProjectFormReadsBackTheSameBytesAndRefusesWhatDoesNotFit) {
    const TBytes bytes = ProjectBytes(f.Anchors());
    TBytesStream stream(bytes);
    f.Anchors().LoadFromStreamQM14(stream);
    EXPECT_EQ(ProjectBytes(f.Anchors()), bytes);
    stream.SetPosition(0);
    f.Anchors().LoadFromStreamQM14(stream); // emptied first: the same store again
    EXPECT_EQ(ProjectBytes(f.Anchors()), bytes);

    // A glyph index twice merges both records.
    TMemoryStream twice;
    StreamWriteInteger(twice, 2);
    // Each record holds glyph index, set count, class id, side flag and layer count. Both name
    // glyph 3, but ids 0 and -1 are different classes, so the merged container ends up with two
    // sets.
    for (int32_t id : {0, -1}) {
        StreamWriteInteger(twice, 3);
        StreamWriteInteger(twice, 1);
        StreamWriteInteger(twice, id);
        StreamWriteBoolean(twice, true);
        StreamWriteInteger(twice, 0);
    }
    twice.SetPosition(0);
    f.Anchors().LoadFromStreamQM14(twice);
    EXPECT_EQ(f.Anchors().Count(), 1);
    EXPECT_EQ(f.Anchors().ByGlyph(f.Glyph(3))->AnchorSets()->Count(), 2);

    // A set of a further cursive class (id -3) brings the class back and is written as it was read.
    TMemoryStream further;
    StreamWriteInteger(further, 1);
    StreamWriteInteger(further, 1);
    StreamWriteInteger(further, 1);
    // Negative ids stand for cursive classes, with -1 as number 0, so -3 is CursiveClass(2).
    // Bringing it back also creates number 1 before it, hence two further classes.
    StreamWriteInteger(further, -3);
    StreamWriteBoolean(further, false);
    StreamWriteInteger(further, 0);
    further.SetPosition(0);
    f.Anchors().LoadFromStreamQM14(further);
    ASSERT_EQ(f.FeatureSet()->AnchorClasses()->FurtherCursiveClassCount(), 2);
    EXPECT_NE(f.Anchors().FindAnchorSet(f.Glyph(1), f.FeatureSet()->AnchorClasses()->CursiveClass(2), false),
              nullptr);
    EXPECT_EQ(ProjectBytes(f.Anchors()), further.ToBytes());

    struct TCase {
        TBytes Bytes;
        bool RangeError;
    };
    const TCase cases[] = {
        {{0xFF, 0xFF, 0xFF, 0xFF}, false},
        {{3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, false},
        {{1, 0, 0, 0, 9, 0, 0, 0, 0, 0, 0, 0}, true},                            // glyph 9 of 4
        {{1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 7, 0, 0, 0, 0, 0, 0, 0, 0}, true}, // class id 7 of 1
        {{1, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}, false},
    };
    // Rows that refer to a glyph or class the font does not have raise the range exception. The
    // others fail on the counts themselves and raise FontException.
    for (const TCase& c : cases) {
        TBytesStream hostile(c.Bytes);
        if (c.RangeError) {
            EXPECT_THROW(f.Anchors().LoadFromStreamQM14(hostile), EArgumentOutOfRangeException);
        } else {
            EXPECT_THROW(f.Anchors().LoadFromStreamQM14(hostile), FontException);
        }
    }
}

TEST_F(GlyphAnchorStreams, UndoFormsRestoreWhatADeletionTakes) {
    const TBytes before = ProjectBytes(f.Anchors());
    TMemoryStream none;
    // No glyph is marked yet, so the undo form consists of a zero count and nothing else.
    f.Anchors().SaveToUndoStream(none);
    EXPECT_EQ(none.ToBytes(), (TBytes{0, 0, 0, 0}));

    // The mark has to be set before saving, since the undo form writes only glyphs pending
    // deletion, and saving has to come before the deletion takes their anchors away.
    f.Glyph(2)->fStates.Include(TGlyphContainerState::gsDeletePending);
    TMemoryStream glyphs;
    f.Anchors().SaveToUndoStream(glyphs);
    f.Anchors().DeleteMarkedGlyphs();
    EXPECT_EQ(f.Anchors().Count(), 1);
    glyphs.SetPosition(0);
    f.Anchors().LoadFromUndoStream(glyphs);
    EXPECT_EQ(ProjectBytes(f.Anchors()), before);
    // The reader must stop exactly at the end of what was written, neither leaving bytes behind
    // nor asking for more.
    EXPECT_EQ(glyphs.Position(), glyphs.Size());

    f.Bold->MarkForDeletion();
    TMemoryStream masters;
    f.Anchors().SaveToUndoStreamMasters(masters);
    f.Anchors().DeleteMaster(f.Bold);
    // The second pass loads into a store that is already restored. The bytes must still match, so
    // loading has to replace the master's layers and not add them again.
    for (int32_t pass = 0; pass < 2; ++pass) {
        masters.SetPosition(0);
        f.Anchors().LoadFromUndoStreamMasters(masters);
        EXPECT_EQ(ProjectBytes(f.Anchors()), before);
    }
}

TEST_F(GlyphAnchorStreams, UniversalFormsGoByNameAndLocationAndScaleOnReading) {
    TMemoryStream empty;
    f.Anchors().SaveToUniversalStream(empty, f.Glyph(1));
    EXPECT_EQ(empty.ToBytes(), (TBytes{0, 0, 0, 0}));
    empty.SetPosition(0);
    // Loading an empty form is not a no-op: it removes the anchors glyph 0 had. SetUp is called
    // again afterwards to put them back for the rest of the test.
    f.Anchors().LoadFromUniversalStream(empty, f.Glyph(0), 1);
    EXPECT_EQ(f.Anchors().ByGlyph(f.Glyph(0)), nullptr);
    SetUp();

    TMemoryStream glyph0;
    f.Anchors().SaveToUniversalStream(glyph0, f.Glyph(0));
    TMemoryStream glyph2;
    f.Anchors().SaveToUniversalStream(glyph2, f.Glyph(2));

    TAnchorTestFont fresh(1, false);
    glyph0.SetPosition(0);
    // The target font has neither the class nor Bold, so loading creates both. Scale 2 turns (101,
    // -3) into (202, -6) and (111, 7) into (222, 14).
    fresh.Anchors().LoadFromUniversalStream(glyph0, fresh.Glyph(0), 2);
    TAnchorClass* top = fresh.Classes().FindClass(u"top");
    ASSERT_NE(top, nullptr);
    ASSERT_EQ(fresh.Font->FontMasters()->Count(), 2); // Bold made at its location
    TFontMaster* bold = fresh.Font->FontMasters()->Items(1);
    EXPECT_EQ(bold->Name(), u"Bold");
    EXPECT_TRUE(fresh.Anchors().FindAnchor(fresh.Glyph(0), top, false, 0, nullptr)->SameCoord(202, -6));
    EXPECT_TRUE(fresh.Anchors().FindAnchor(fresh.Glyph(0), top, false, 0, bold)->SameCoord(222, 14));
    glyph0.SetPosition(0);
    // The scale applies to the values in the stream, not to the doubled ones already stored. 50.5
    // becomes 50 and -1.5 becomes -2, so halves round to the even neighbour.
    fresh.Anchors().LoadFromUniversalStream(glyph0, fresh.Glyph(0), 0.5);
    EXPECT_EQ(fresh.Font->FontMasters()->Count(), 2); // found again
    EXPECT_TRUE(fresh.Anchors().FindAnchor(fresh.Glyph(0), top, false, 0, nullptr)->SameCoord(50, -2));

    glyph2.SetPosition(0);
    // The glyph passed in decides where the anchors go, so glyph 2's form can be loaded into glyph
    // 0, replacing what that glyph held.
    fresh.Anchors().LoadFromUniversalStream(glyph2, fresh.Glyph(0), 1);
    const TOTGPOSAnchorList* exits =
        fresh.Anchors().InstanceNeededExit(fresh.Glyph(0), nullptr)->Layer()->Anchors();
    // Positions in the list are anchor indexes and must survive the trip: slot 0 was set NULL
    // explicitly, slot 1 is the filler, and (8, 9) stays at index 2.
    ASSERT_EQ(exits->Count(), 3);
    EXPECT_TRUE(exits->Items(0)->fIsNULL);
    EXPECT_TRUE(exits->Items(1)->fIsNULL);
    EXPECT_TRUE(exits->Items(2)->SameCoord(8, 9));

    // A master at the location under another name is no match: a new master is made.
    TAnchorTestFont renamed(1);
    renamed.Bold->SetName(u"Heavy");
    glyph0.SetPosition(0);
    renamed.Anchors().LoadFromUniversalStream(glyph0, renamed.Glyph(0), 1);
    EXPECT_EQ(renamed.Font->FontMasters()->Count(), 3);

    // The instance form at Bold replaces only that layer.
    TMemoryStream instance;
    f.Anchors().SaveToUniversalStreamInstance(instance, f.Glyph(0), f.Bold);
    instance.SetPosition(0);
    // The null master sends the layer saved from Bold to the default master, which then holds
    // (111, 7). No Bold layer may appear as a side effect, so the last lookup gives null.
    fresh.Anchors().LoadFromUniversalStreamInstance(instance, fresh.Glyph(0), 1, nullptr);
    EXPECT_TRUE(fresh.Anchors().FindAnchor(fresh.Glyph(0), top, false, 0, nullptr)->SameCoord(111, 7));
    EXPECT_EQ(fresh.Anchors().FindAnchor(fresh.Glyph(0), top, false, 0, bold), nullptr);
}

TEST_F(GlyphAnchorStreams, UniversalFormsOfAStoreWithoutAFontRaiseFontException) {
    TMemoryStream glyph0;
    f.Anchors().SaveToUniversalStream(glyph0, f.Glyph(0));
    // The universal forms name masters by location: a feature set made without a font has none.
    TOpenTypeFeatureSet fontless(nullptr);
    // The container gives the save something to write, so that it reaches the point where masters
    // are needed.
    fontless.Anchors()->ForceByGlyph(f.Glyph(0));
    TMemoryStream out;
    EXPECT_THROW(fontless.Anchors()->SaveToUniversalStream(out, f.Glyph(0)), FontException);
    // Rewinding matters here: at the end of the stream the load could fail for lack of data and
    // hide the case being tested.
    glyph0.SetPosition(0);
    EXPECT_THROW(fontless.Anchors()->LoadFromUniversalStream(glyph0, f.Glyph(0), 1), FontException);
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm::testing
