// The font manager's action runner, its undo groups and the undo items it writes and replays, on a
// small font made here: glyphs with one triangle each, glyph 3 a composite of glyph 2, and
// instructions on glyphs 2 and 3.

#include "document/font_manager.h"
#include "document/project.h"
#include "document/project_meta.h"
#include "fontcontainer/color_glyphs.h"
#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontcontainer/glyph_lists.h"
#include "fontdata/kinds/bezier_curves.h"
#include "fontdata/records/global_metrics.h"
#include "foundation/application_settings.h"
#include "foundation/undo_history.h"
#include "layout/model/feature_set.h"
#include "layout/model/glyph_class.h"
#include "layout/model/glyph_class_list.h"
#include "outline/composite_member.h"
#include "outline/glyph_layer.h"
#include "outline/glyph_layers.h"
#include "outline/outline_base.h"
#include "outline/outline_element_list.h"
#include "outline/outline_elements.h"
#include "platform/shell_services.h"
#include "rtl/exceptions.h"
#include "rtl/streams.h"
#include "support/test_actions.h"
#include "support/test_contours.h"
#include "variation/font_masters.h"
#include "variation/layer_instances.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qm {
namespace QM_UNITY_ID {
namespace {

using testing::Make;
using testing::TTestFailingAction;
using testing::TTestFontChangeAction;
using testing::TTestMovePointsAction;
using testing::TTestRecordingAction;
using testing::TTestSetNoteAction;

std::vector<uint8_t> Bytes(TMemoryStream& aStream) {
    return aStream.ToBytes();
}

// The snapshot is whatever the outline saves for its hinting, so two results compare equal when
// the instructions are the same byte for byte.
std::vector<uint8_t> Instructions(TGlyphLayerMaster* aLayer) {
    TMemoryStream stream;
    aLayer->Outline()->SaveHintingDataToStream(stream);
    return Bytes(stream);
}

// Builds the record the loader reads: a big-endian 32-bit length, then the instruction bytes. For
// B0 01 2F the stream holds 00 00 00 03 B0 01 2F. The position has to go back to 0 before loading,
// because writing leaves it at the end.
void SetInstructions(TGlyphLayerMaster* aLayer, const std::vector<uint8_t>& aBytes) {
    TMemoryStream stream;
    StreamWriteULongBigEndian(stream, static_cast<uint32_t>(aBytes.size()));
    stream.WriteBuffer(aBytes.data(), static_cast<int64_t>(aBytes.size()));
    stream.SetPosition(0);
    aLayer->Outline()->LoadHintingDataFromStream(stream);
}

// Fixture that builds the font afresh for each test and swaps test actions in for five action
// types. Glyph indices carry meaning across the tests: 2 and 3 have instructions, 3 uses 2, and 36
// is the glyph with a plain name.
class FontManagerTest : public ::testing::Test {
protected:
    static constexpr int32_t kGlyphCount = 40;

    void SetUp() override {
        TFontContainer& font = Font();
        font.Init(false, 0);
        TFontMaster* master = font.FontMasters()->DefaultMaster();
        // Tops the font up to 40 glyphs, whatever number Init leaves in it, so the highest index
        // is 39.
        while (font.Count() < kGlyphCount) {
            font.AddGlyph();
        }
        for (int32_t i = 0; i < font.Count(); ++i) {
            TGlyphContainer* glyph = font.Items(i);
            // The letter is the index modulo 26 and the digit the index divided by 26, which keeps
            // the names distinct: 5 gives gF0, 9 gives gJ0, 30 gives gE1. The expected captions
            // spell these names out.
            glyph->SetName(
                i == 36 ? u"a" : u"g" + std::u16string(1, char16_t(u'A' + i % 26)) + char16_t(u'0' + i / 26));
            TGlyphLayerMaster* layer = glyph->Layers()->ForceMaster(master, false);
            // Glyph 3 refers to glyph 2 instead of having points of its own, so an edit of glyph 2
            // also concerns glyph 3. The instruction tests depend on that link.
            if (i == 3) {
                TOutlineComponent* component = layer->Outline()->Elements().AddComponent();
                component->CompositeMember().SetGlyphAndIndex(font.Items(2));
            } else {
                // The second point moves right with the index, so glyph 5 is 105 units wide. Each
                // triangle starts at x = 0, which lets a test see a move as a left edge that is no
                // longer 0.
                layer->Outline()->Elements().AddPath(
                    Make(TBezierCurve::bcQuadraticTTF, {{0, 0, true}, {100.0 + i, 0, true}, {0, 100, true}}));
            }
        }
        SetInstructions(Layer(2), {0xB0, 0x01, 0x2F});
        SetInstructions(Layer(3), {0xB0, 0x02});
        // Makes the default master the chosen layer, which is what active-layer actions need in
        // order to run.
        fManager.SelectedLayerInstance()->SetLayer(master);
        fScope.Register(TActionType::atOutlineMovePoints,
                        testing::TestActionFactory<TTestMovePointsAction>(TActionType::atOutlineMovePoints));
        fScope.Register(TActionType::atGlyphPropertyChange,
                        testing::TestActionFactory<TTestSetNoteAction>(TActionType::atGlyphPropertyChange));
        fScope.Register(TActionType::atFontPropertyChange,
                        testing::TestActionFactory<TTestFontChangeAction>(TActionType::atFontPropertyChange));
        fScope.Register(TActionType::atOutlineMakeEmpty,
                        testing::TestActionFactory<TTestFailingAction>(TActionType::atOutlineMakeEmpty));
        // The factory gives the log to each action it makes. Undo and redo build their actions
        // anew from the stored header, so setting the pointer on one action in a test would miss
        // the replayed calls.
        fScope.Register(TActionType::atOutlineTransformElements,
                        testing::TestActionFactory<TTestRecordingAction>(
                            TActionType::atOutlineTransformElements,
                            [this](TTestRecordingAction& a) { a.fLog = &fLog; }));
        // The manager gets a pointer to the fixture's settings, so a test changes a field of
        // fSettings directly and the next call sees it.
        fManager.SetAppSettings(&fSettings);
    }

    TFontContainer& Font() { return *fManager.FontContainer(); }
    TztcUndoRedoRepeatStreamer& History() { return *fManager.UndoRedoRepeat(); }
    TGlyphLayerMaster* Layer(int32_t aGlyph) { return Font().Items(aGlyph)->Layers()->DefaultMaster(); }
    // Fills the list in the order given, without sorting. The tests rely on this: selecting 9 and
    // 5 must process 9 first, and undo must bring back the same order.
    void Select(std::initializer_list<int32_t> aGlyphs) {
        fManager.SelectedGlyphList()->Clear();
        for (int32_t g : aGlyphs) {
            fManager.SelectedGlyphList()->fIntegerList.Add(g);
        }
    }
    // The whole font as its project bytes, so one comparison covers all that is saved. The
    // selection belongs to the manager and has to be checked separately.
    std::vector<uint8_t> State() {
        TMemoryStream stream;
        Font().SaveToProjectStreamEx(stream);
        return Bytes(stream);
    }
    // The cast is unchecked, so T must be the class that SetUp registered for aType; any other
    // pairing is undefined behaviour. Ownership passes from the base pointer to the returned one.
    template <class T> std::unique_ptr<T> Create(TActionType aType, TSelectionTarget aTarget) {
        std::unique_ptr<TActionBase> action = fManager.CreateAction(aType, aTarget);
        return std::unique_ptr<T>(static_cast<T*>(action.release()));
    }
    // The stored bytes of the newest undo (or redo) item; small items are stored as written.
    std::vector<uint8_t> NewestItem(bool aUndo) {
        const TUndoRedoList& list = aUndo ? History().UndoList() : History().RedoList();
        // The newest group is the last in either list and the newest item the last in its group.
        // There must be at least one group, since an empty list would be asked for index -1.
        TUndoRedoRepeatItemList* group = list.Items(list.Count() - 1);
        TUndoRedoRepeatItem* item = group->GetUndoRedoRepeatItem(group->Count() - 1);
        EXPECT_FALSE(item->IsCompressed());
        return Bytes(item->UndoRedoRepeatMemoryStream());
    }

    // Declared before the manager, and so destroyed after it, because the manager keeps a pointer
    // to these settings.
    TAppSettings fSettings;
    TTrueTypeFontManager fManager;
    TActionClassScope fScope;
    std::vector<std::string> fLog;
};

// The glyph prefix appears only when a glyph-level action has exactly one glyph selected. Two
// glyphs, or the all-layers target, leave the bare name, and an empty name falls back to the
// action's class name.
TEST_F(FontManagerTest, CaptionsOfGroups) {
    struct Case {
        std::initializer_list<int32_t> glyphs;
        TSelectionTarget target;
        const char16_t* name;
        const char16_t* expected;
    };
    const Case cases[] = {
        {{36}, TSelectionTarget::stGlyphs, u"Move", u"Glyph 36 (a) - Move"},
        {{36, 5}, TSelectionTarget::stGlyphs, u"Move", u"Move"},
        {{36}, TSelectionTarget::stAllLayers, u"Move", u"Move"},
        {{5}, TSelectionTarget::stGlyphs, u"", u"Glyph 5 (gF0) - TActionOutlineMovePoints"},
    };
    for (const Case& c : cases) {
        Select(c.glyphs);
        auto action = fManager.CreateAction(TActionType::atOutlineMovePoints, c.target);
        action->SetName(c.name);
        ASSERT_TRUE(fManager.PerformSelectionAction(*action));
        EXPECT_EQ(History().GetCurrentUndoName(), c.expected);
    }
    // With no glyph name the caption drops the parentheses too, leaving the index alone.
    Font().Items(36)->SetName(u"");
    Select({36});
    fManager.PerformActionByType(TActionType::atOutlineMovePoints, TSelectionTarget::stGlyphs, u"Move");
    EXPECT_EQ(History().GetCurrentUndoName(), u"Glyph 36 - Move");
    // The layer captions carry the index but not the glyph's name, gH0. For the default master
    // nothing follows the dash, so the trailing space is part of the expected text.
    EXPECT_EQ(fManager.GetGlyphLayerCaption(Layer(7)), u"Glyph 7 - ");
    EXPECT_EQ(fManager.GetAnchorLayerCaption(Font().Items(7), Font().FontMasters()->DefaultMaster()),
              u"Glyph 7 - ");
}

// Fixes the order of callbacks for each target: Prepare, then the preparation of every selected
// item, then one Perform, then the work item by item. The two font targets end in a single
// PerformFont, and stFontGlyphs differs from stFont only in preparing the glyphs first.
TEST_F(FontManagerTest, RunnerCallsInOrder) {
    struct Case {
        TSelectionTarget target;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {TSelectionTarget::stFont, {"Prepare edit=1 list=1 layer=1", "Perform", "PerformFont"}},
        {TSelectionTarget::stFontGlyphs,
         {"Prepare edit=1 list=1 layer=1", "PrepareGlyph 9", "PrepareGlyph 5", "Perform", "PerformFont"}},
        {TSelectionTarget::stGlyphs,
         {"Prepare edit=1 list=1 layer=1", "PrepareGlyph 9", "PrepareGlyph 5", "Perform",
          "PerformGlyph 9 elements=0", "PerformGlyph 5 elements=0"}},
        {TSelectionTarget::stActiveLayer,
         {"Prepare edit=1 list=1 layer=1", "PrepareLayer 9", "PrepareLayer 5", "Perform", "PerformLayer 9",
          "PerformLayer 5"}},
    };
    // Shows up as edit=1 in the Prepare lines, so the test also sees that the setting reaches the
    // action.
    fSettings.EditAcrossLayers = true;
    for (const Case& c : cases) {
        fLog.clear();
        Select({9, 5});
        EXPECT_TRUE(fManager.PerformActionByType(TActionType::atOutlineTransformElements, c.target, u"Rec"));
        EXPECT_EQ(fLog, c.expected) << static_cast<int>(c.target);
        // Undo replays the same levels with the undo operations, redo with the redo ones.
        fLog.clear();
        fManager.PerformUndo(1);
        fManager.PerformRedo(1);
        std::vector<std::string> replayed;
        for (const std::string& line : c.expected) {
            for (const char* level : {"Font", "Glyph ", "Layer "}) {
                if (line.rfind(std::string("Perform") + level, 0) == 0) {
                    // Derives the undo line from the perform line. "PerformGlyph 9 elements=0"
                    // loses its first 7 characters and its tail and becomes "UndoGlyph 9".
                    // "PerformFont" has no tail, so the length is huge and substr stops at the end
                    // of the string. The bare "Perform" matches no level and is not replayed.
                    replayed.push_back("Undo" + line.substr(7, line.find(" elements") - 7));
                }
            }
        }
        // Replay keeps the order of the first run, glyph 9 before glyph 5, for undo as well as for
        // redo. The redo lines go into a copy because appending to the vector being iterated would
        // invalidate the loop.
        std::vector<std::string> expectedReplay = replayed;
        for (const std::string& line : replayed) {
            expectedReplay.push_back("Redo" + line.substr(4));
        }
        EXPECT_EQ(fLog, expectedReplay) << static_cast<int>(c.target);
    }
    // The visible layers have no record form: refused before the action is called at all.
    fLog.clear();
    // The cases above have left groups behind, so the count is compared with its value here and
    // not with zero.
    const int32_t undoCount = fManager.UndoRedoRepeat()->UndoCount();
    EXPECT_THROW(fManager.PerformActionByType(TActionType::atOutlineTransformElements,
                                              TSelectionTarget::stVisibleLayers, u"Rec"),
                 EFontManagerException);
    EXPECT_TRUE(fLog.empty());
    EXPECT_EQ(fManager.UndoRedoRepeat()->UndoCount(), undoCount);
}

// Three ways for nothing to be recorded: a chosen location that is no master, a Perform that
// returns false, and a group begun inside another.
TEST_F(FontManagerTest, RefusalsRecordNothing) {
    int beeps = 0;
    // The hook captures a local counter by reference, so it has to be cleared before the test
    // returns.
    SetMessageBeepHook([&] { ++beeps; });
    Select({5});
    // An interpolated location is no master: an active-layer action beeps and does nothing.
    TBaseLayerInstance location;
    // The coordinates are those of the default master, yet the selection is now a location and not
    // the master itself. For an active-layer action that difference is enough to be turned down.
    location.SetInstance(*Font().FontMasters()->DefaultMaster()->Tuple());
    fManager.SelectedLayerInstance()->Assign(location);
    EXPECT_FALSE(fManager.PerformActionByType(TActionType::atOutlineTransformElements,
                                              TSelectionTarget::stActiveLayer, u""));
    EXPECT_EQ(beeps, 1);
    EXPECT_TRUE(fLog.empty());
    SetMessageBeepHook({});
    fManager.SelectedLayerInstance()->SetLayer(Font().FontMasters()->DefaultMaster());

    // Perform returning false: no group, and the runner reports true.
    auto action =
        Create<TTestRecordingAction>(TActionType::atOutlineTransformElements, TSelectionTarget::stGlyphs);
    action->fPerformResult = false;
    // True means that the run was not broken off, not that something changed; the empty history
    // below tells the two apart.
    EXPECT_TRUE(fManager.PerformSelectionAction(*action));
    EXPECT_EQ(History().UndoCount(), 0);
    EXPECT_EQ(Font().UpdateCount(), 0u);

    // A group inside a group is refused, and no bracket of the font stays open.
    fManager.UndoBeginUpdate(u"outer");
    EXPECT_THROW(fManager.UndoBeginUpdate(u"inner"), EztcUndoRedoRepeatStreamerError);
    // One open update belongs to the outer group. A count of 2 would mean that the refused inner
    // call had left its own bracket open, and the font would never leave its update.
    EXPECT_EQ(Font().UpdateCount(), 1u);
    fManager.UndoEndUpdate();
    EXPECT_EQ(Font().UpdateCount(), 0u);
}

TEST_F(FontManagerTest, UndoAndRedoRestoreStateSelectionAndHints) {
    const std::vector<uint8_t> start = State();
    const std::vector<uint8_t> hints2 = Instructions(Layer(2));
    const std::vector<uint8_t> hints3 = Instructions(Layer(3));
    Select({5, 2});
    ASSERT_TRUE(
        fManager.PerformActionByType(TActionType::atOutlineMovePoints, TSelectionTarget::stGlyphs, u""));
    // Glyph 2 changed, so its instructions and those of its user, glyph 3, went.
    EXPECT_FALSE(Layer(2)->Outline()->HasHintingData());
    EXPECT_FALSE(Layer(3)->Outline()->HasHintingData());
    const std::vector<uint8_t> edited = State();
    EXPECT_NE(edited, start);

    // Selects another glyph first, so that finding 5 and 2 selected afterwards proves that the
    // undo item restored them, in their order.
    Select({7});
    fManager.PerformUndo(1);
    EXPECT_EQ(State(), start);
    EXPECT_EQ(Instructions(Layer(2)), hints2);
    EXPECT_EQ(Instructions(Layer(3)), hints3);
    ASSERT_EQ(fManager.SelectedGlyphList()->Count(), 2);
    EXPECT_EQ(fManager.SelectedGlyphList()->Items(0), 5);
    EXPECT_EQ(fManager.SelectedGlyphList()->Items(1), 2);

    Select({7});
    fManager.PerformRedo(1);
    EXPECT_EQ(State(), edited);
    // Redo restores the selection as well, replacing glyph 7 with the two glyphs of the action.
    EXPECT_EQ(fManager.SelectedGlyphList()->Count(), 2);
    fManager.PerformUndo(1);
    EXPECT_EQ(State(), start);
    // Undoing more groups than there are ignores the rest, in one bracket.
    Select({5});
    fManager.PerformActionByType(TActionType::atGlyphPropertyChange, TSelectionTarget::stGlyphs, u"");
    fManager.PerformActionByType(TActionType::atFontPropertyChange, TSelectionTarget::stFont, u"");
    fManager.PerformUndo(3);
    EXPECT_EQ(State(), start);
    EXPECT_EQ(History().UndoCount(), 0);
    // Two and not three: the move undone earlier was still waiting to be redone, and the new
    // actions discarded it.
    EXPECT_EQ(History().RedoCount(), 2);
    fManager.PerformRedo(3);
    EXPECT_EQ(Font().Items(5)->GlyphNote(), u"noted");
    fManager.PerformRepeat();
    // The repeat adds no group here, so the count stays at the two that were redone.
    EXPECT_EQ(History().UndoCount(), 2);
}

// The same kind of location makes an active-layer action beep and stop, but an all-layers action
// runs there.
TEST_F(FontManagerTest, AnAllLayersRunAtAMastersLocationUndoesOnThatMastersLayers) {
    // The location chosen is no master, but it is the default master's: each glyph's layer there is that
    // master's, so the record names the master and undo finds the layers again.
    const std::vector<uint8_t> start = State();
    TBaseLayerInstance location;
    location.SetInstance(*Font().FontMasters()->DefaultMaster()->Tuple());
    fManager.SelectedLayerInstance()->Assign(location);
    Select({5, 9});
    ASSERT_TRUE(
        fManager.PerformActionByType(TActionType::atOutlineMovePoints, TSelectionTarget::stAllLayers, u""));
    const std::vector<uint8_t> edited = State();
    EXPECT_NE(edited, start);
    fManager.PerformUndo(1);
    EXPECT_EQ(State(), start);
    fManager.PerformRedo(1);
    EXPECT_EQ(State(), edited);
}

// Each replay consumes an item and writes its inverse into the other list. The item from the first
// run carries 1, the one written by undo 0, and the one written by redo 1 again. Bytes 0 and 1 are
// the type, 2 the target, 3 the edit flag, 4 the content flag and 5 the direction.
TEST_F(FontManagerTest, DirectionByteFlipsWithEachReplay) {
    Select({5, 9});
    fManager.PerformActionByType(TActionType::atGlyphPropertyChange, TSelectionTarget::stGlyphs, u"");
    // Header: type UInt16, target, edit across layers; then content present and the direction.
    constexpr size_t kDirection = 5;
    EXPECT_EQ(NewestItem(true).at(kDirection), 1);
    fManager.PerformUndo(1);
    EXPECT_EQ(NewestItem(false).at(kDirection), 0);
    fManager.PerformRedo(1);
    EXPECT_EQ(NewestItem(true).at(kDirection), 1);
}

// Returning false ends the run but does not roll it back: glyph 5 stays moved, glyph 7 is not
// reached, and the group remains so that the user can undo the part that was done. An exception is
// handled differently, as the next test shows.
TEST_F(FontManagerTest, FalseFromPerformGlyphStopsTheRun) {
    const std::vector<uint8_t> start = State();
    Select({5, 6, 7});
    auto action = Create<TTestFailingAction>(TActionType::atOutlineMakeEmpty, TSelectionTarget::stGlyphs);
    action->fFailGlyph = 6;
    const TCoordinatePoint before7 = Layer(7)->Outline()->BoundingBoxInk().TopLeft();
    EXPECT_FALSE(fManager.PerformSelectionAction(*action));
    EXPECT_EQ(History().UndoCount(), 1);
    EXPECT_NE(Layer(5)->Outline()->BoundingBoxInk().TopLeft().X, 0);
    EXPECT_EQ(Layer(7)->Outline()->BoundingBoxInk().TopLeft().X, before7.X);
    fManager.PerformUndo(1);
    EXPECT_EQ(State(), start);
}

// An exception, unlike a false result, rolls the font back and drops the group while still
// reaching the caller.
TEST_F(FontManagerTest, RaisingActionChangesNeitherFontNorHistory) {
    Select({9});
    // Puts one group into the history beforehand, so the checks can tell an untouched history from
    // one that was emptied.
    fManager.PerformActionByType(TActionType::atGlyphPropertyChange, TSelectionTarget::stGlyphs, u"");
    const std::vector<uint8_t> start = State();
    struct Case {
        TSelectionTarget target;
        std::initializer_list<int32_t> glyphs;
    };
    // Glyph 6 raises as the last, the middle and the only glyph. In the first two cases glyph 2
    // comes before it, so its edit and the instructions of glyphs 2 and 3 must come back.
    const Case cases[] = {
        {TSelectionTarget::stGlyphs, {5, 2, 6}},
        {TSelectionTarget::stActiveLayer, {2, 6, 7}},
        {TSelectionTarget::stAllLayers, {6}},
    };
    for (const Case& c : cases) {
        Select(c.glyphs);
        auto action = Create<TTestFailingAction>(TActionType::atOutlineMakeEmpty, c.target);
        action->fFailGlyph = 6;
        action->fRaise = true;
        EXPECT_THROW(fManager.PerformSelectionAction(*action), EAbort);
        EXPECT_EQ(State(), start) << static_cast<int>(c.target);
        EXPECT_TRUE(Layer(2)->Outline()->HasHintingData());
        EXPECT_TRUE(Layer(3)->Outline()->HasHintingData());
        EXPECT_EQ(History().UndoCount(), 1);
        EXPECT_EQ(History().RedoCount(), 0);
        EXPECT_EQ(History().GetCurrentUndoName(), u"Glyph 9 (gJ0) - TActionGlyphPropertyChange");
        // The streamer must be idle again and the font's updates balanced, or the next case would
        // start inside the failed run.
        EXPECT_EQ(History().UndoRedoRepeatState(), TUndoRedoRepeatState::urrsNone);
        EXPECT_EQ(Font().UpdateCount(), 0u);
    }
}

TEST_F(FontManagerTest, ReplayOfAMissingGlyphRaisesAndKeepsTheHistory) {
    Select({38, 39});
    fManager.PerformActionByType(TActionType::atGlyphPropertyChange, TSelectionTarget::stGlyphs, u"");
    // The last glyph goes behind the history's back.
    Font().RunInsideUpdate(true, [&] { Font().Items(39)->MarkForDeletion(); });
    // The marked glyph is gone once the update closes. The indices now end at 38, so the stored
    // index 39 is out of range when the undo looks it up.
    ASSERT_EQ(Font().Count(), 39);
    EXPECT_THROW(fManager.PerformUndo(1), EArgumentOutOfRangeException);
    // Glyph 38 still exists and could have been undone alone, but it keeps its note: a failed
    // replay is all or nothing. The group also stays on the undo side.
    EXPECT_EQ(Font().Items(38)->GlyphNote(), u"noted");
    EXPECT_EQ(History().UndoCount(), 1);
    EXPECT_EQ(History().RedoCount(), 0);
    EXPECT_EQ(History().UndoRedoRepeatState(), TUndoRedoRepeatState::urrsNone);
    EXPECT_EQ(Font().UpdateCount(), 0u);
}

TEST_F(FontManagerTest, ActionHeaderRoundTripAndUnknownTypes) {
    auto action = fManager.CreateAction(TActionType::atOutlineMovePoints, TSelectionTarget::stAllLayers);
    action->SetEditAcrossLayers(true);
    TMemoryStream stream;
    fManager.WriteActionHeader(stream, *action);
    // The header is four bytes: the type as a little-endian 16-bit number (79, 0), the target (4)
    // and the edit-across-layers flag (1).
    EXPECT_EQ(Bytes(stream), (std::vector<uint8_t>{79, 0, 4, 1}));
    stream.SetPosition(0);
    auto read = fManager.ReadActionHeader(stream);
    EXPECT_EQ(read->ActionType(), TActionType::atOutlineMovePoints);
    EXPECT_EQ(read->Target(), TSelectionTarget::stAllLayers);
    EXPECT_TRUE(read->EditAcrossLayers());
    // The rest of each header is well formed, so the type alone causes the refusal. The value 5 is
    // below the accepted 79, which shows that the check is more than an upper limit.
    for (uint16_t ordinal : {uint16_t(96), uint16_t(255), uint16_t(5)}) {
        TMemoryStream bad;
        WriteLittleEndian<uint16_t>(bad, ordinal);
        WriteLittleEndian<uint8_t>(bad, 2);
        WriteLittleEndian<uint8_t>(bad, 0);
        bad.SetPosition(0);
        EXPECT_THROW(fManager.ReadActionHeader(bad), EActionException) << ordinal;
    }
}

// Disabling the layer removes the instructions of glyph 2 and of its user, glyph 3, in one group.
// Undo and redo move only the instructions; the master's enabled flag is not part of the record
// and stays off after the undo.
TEST_F(FontManagerTest, HintingItemsAndLayerState) {
    const std::vector<uint8_t> hints2 = Instructions(Layer(2));
    const std::vector<uint8_t> hints3 = Instructions(Layer(3));
    fManager.LayerState(Layer(2), false);
    EXPECT_FALSE(Font().FontMasters()->DefaultMaster()->Enabled());
    EXPECT_FALSE(Layer(2)->Outline()->HasHintingData());
    EXPECT_FALSE(Layer(3)->Outline()->HasHintingData());
    EXPECT_EQ(History().GetCurrentUndoName(), u"Glyph 2 - Layer State Change");
    fManager.PerformUndo(1);
    EXPECT_EQ(Instructions(Layer(2)), hints2);
    EXPECT_EQ(Instructions(Layer(3)), hints3);
    EXPECT_FALSE(Font().FontMasters()->DefaultMaster()->Enabled());
    fManager.PerformRedo(1);
    EXPECT_FALSE(Layer(2)->Outline()->HasHintingData());
    fManager.PerformUndo(1);
    EXPECT_EQ(Instructions(Layer(2)), hints2);
}

// A hinting item whose layer went since is passed over, and its inverse still reads back.
TEST_F(FontManagerTest, HintingItemWithoutItsLayer) {
    TFontMaster* master = Font().FontMasters()->DefaultMaster();
    // RemoveLayerHinting adds its item to the group that is open, so the caller brackets it.
    fManager.UndoBeginUpdate(u"Hints");
    fManager.RemoveLayerHinting(Layer(2));
    fManager.UndoEndUpdate();
    Font().Items(2)->Layers()->DeleteMaster(master);
    ASSERT_EQ(Font().Items(2)->Layers()->FindByLayer(master), nullptr);
    fManager.PerformUndo(1);
    // The group still moves to the redo side although its layer could not be found, so the history
    // does not get stuck on it.
    EXPECT_EQ(History().RedoCount(), 1);
    Font().Items(2)->Layers()->ForceMaster(master, false);
    fManager.PerformRedo(1);
    fManager.PerformUndo(1);
    // The layer made again started without instructions, and the items written by the later
    // replays describe that state. The original bytes therefore do not return.
    EXPECT_FALSE(Layer(2)->Outline()->HasHintingData());
    EXPECT_EQ(History().UndoRedoRepeatState(), TUndoRedoRepeatState::urrsNone);
}

TEST_F(FontManagerTest, HeadersAndFlags) {
    TMemoryStream stream;
    fManager.WriteHeaderGlyphLayer(stream, Layer(7));
    fManager.WriteHeaderFlags(stream, 0x0102);
    // The glyph index and the master index are little-endian 32-bit numbers, 7 and 0, whereas the
    // flags are big-endian: 0x0102 is stored as 1, 2. Reader and writer must keep this mixture.
    EXPECT_EQ(Bytes(stream), (std::vector<uint8_t>{7, 0, 0, 0, 0, 0, 0, 0, 1, 2}));
    stream.SetPosition(0);
    EXPECT_EQ(fManager.ReadHeaderGlyphLayer(stream), Layer(7));
    EXPECT_EQ(fManager.ReadHeaderFlags(stream), 0x0102);
    // Reading past the end gives 0 and does not raise, so an item that ends before its flags reads
    // as having none set.
    EXPECT_EQ(fManager.ReadHeaderFlags(stream), 0);
    TMemoryStream missing;
    // Glyph 7 exists but there is no master 3, so the second index is the one that raises.
    WriteLittleEndian<int32_t>(missing, 7);
    WriteLittleEndian<int32_t>(missing, 3);
    missing.SetPosition(0);
    EXPECT_THROW(fManager.ReadHeaderGlyphLayer(missing), EArgumentOutOfRangeException);
}

TEST_F(FontManagerTest, FeatureSetSnapshot) {
    TOpenTypeFeatureSet edited(&Font());
    edited.AssignQM14(Font().FeatureSet());
    // An unchanged copy is no change: the call returns false.
    EXPECT_FALSE(fManager.ApplyChangesOpenTypeDesigner(&edited));
    // AddGlyphClass hands the new class to the caller, and the Add below passes its ownership on
    // to the list.
    std::unique_ptr<TGlyphClass> caps =
        edited.GlyphClasses()->AddGlyphClass(TGlyphClassSource::gcsFont, u"caps");
    caps->AddGlyphByID(5);
    edited.GlyphClasses()->Add(std::move(caps));
    ASSERT_TRUE(fManager.ApplyChangesOpenTypeDesigner(&edited));
    EXPECT_EQ(History().GetCurrentUndoName(), u"OpenType Designer Changes");
    // The second round replays the items that the first round wrote. The edited set is left alone
    // throughout, so it differs from the font's exactly while the change is undone.
    for (int round = 0; round < 2; ++round) {
        fManager.PerformUndo(1);
        EXPECT_TRUE(fManager.OpenTypeDesignerChanges(&edited));
        fManager.PerformRedo(1);
        EXPECT_FALSE(fManager.OpenTypeDesignerChanges(&edited));
    }
}

TEST_F(FontManagerTest, ColorMemberOrderAndDeletion) {
    TColorGlyphs* members = Font().Items(10)->ColorGlyphs();
    // The palette entry is the glyph index less 11, so glyphs 11 to 14 get 0 to 3 and a member can
    // be recognised by either number after a move.
    for (int32_t g : {11, 12, 13, 14}) {
        members->Add(Font().Items(g), g - 11);
    }
    fManager.UndoBeginUpdate(u"Order");
    members->ChangeGlyphOrder(3, 0);
    // The caller has already moved the member; this call only records the move from 3 to 0. The
    // order is now 14, 11, 12, 13.
    fManager.AddColorMemberOrderItem(Font().Items(10), 3, 0);
    fManager.UndoEndUpdate();
    EXPECT_EQ(members->Items(0)->Glyph(), Font().Items(14));
    fManager.PerformUndo(1);
    EXPECT_EQ(members->Items(3)->Glyph(), Font().Items(14));
    // Undo also selects the member at the position it went back to.
    EXPECT_TRUE(members->ColorGlyphSelection().SelectionExists(3));
    fManager.PerformRedo(1);
    EXPECT_EQ(members->Items(0)->Glyph(), Font().Items(14));

    // The replays leave a selection behind, which would otherwise be deleted along with the
    // members chosen here.
    members->ColorGlyphSelection().Clear();
    // Selected out of order on purpose: positions 2 and 0 hold glyphs 12 and 14, so 11 and 13 must
    // remain. Deleting position 0 first without adjusting the other would take glyph 13 instead of
    // 12.
    members->ColorGlyphSelection().AddSelection(2);
    members->ColorGlyphSelection().AddSelection(0);
    fManager.UndoBeginUpdate(u"Delete");
    fManager.DeleteColorMembersRecorded(Font().Items(10));
    fManager.UndoEndUpdate();
    ASSERT_EQ(members->Count(), 2);
    EXPECT_EQ(members->Items(0)->Glyph(), Font().Items(11));
    EXPECT_EQ(members->Items(1)->Glyph(), Font().Items(13));
    fManager.PerformUndo(1);
    ASSERT_EQ(members->Count(), 4);
    EXPECT_EQ(members->Items(0)->Glyph(), Font().Items(14));
    EXPECT_EQ(members->Items(2)->Glyph(), Font().Items(12));
    // Glyph 12 returns with its palette entry, 12 - 11 = 1, and not merely to its old place.
    EXPECT_EQ(members->Items(2)->PaletteEntryIndex(), 1);
    fManager.PerformRedo(1);
    EXPECT_EQ(members->Count(), 2);
}

TEST_F(FontManagerTest, ForceFontScalesAndRefusesZeroUnits) {
    Font().GlobalMetrics()->fUnitsPerEm = 2048;
    fManager.ForceFont();
    EXPECT_EQ(Font().GlobalMetrics()->fUnitsPerEm, 1000);
    const TDoubleRect box = Layer(5)->Outline()->BoundingBoxInk();
    // The scale is 1000 / 2048 = 0.48828125, so the right edge of glyph 5 goes from 105 to about
    // 51.27.
    EXPECT_NEAR(box.Right, 105 * 0.48828125, 1e-6);
    // The default passed is 0, so reading 1 proves that ForceFont stored the value.
    EXPECT_EQ(fManager.Project()->ExportSettings().ReadInteger(u"options.woff", u"outlinefmt", 0), 1);
    EXPECT_EQ(History().UndoCount(), 0);
    // Zero units per em leave no scale to compute, and the call raises.
    Font().GlobalMetrics()->fUnitsPerEm = 0;
    EXPECT_THROW(fManager.ForceFont(), EFontManagerException);
}

TEST_F(FontManagerTest, PreferredOutlineFormatAndFileName) {
    struct Case {
        int32_t setting;
        int32_t outlinefmt;
        TPreferredBezierCurve expected;
    };
    // Settings 0 to 3 each name a format, 4 follows the project's outlinefmt, and 9 ends up like
    // 0. An outlinefmt of -1 means that the project value is not written. Written values stay in
    // the project, so the case {4, -1} must come before {4, 1} to see the default.
    const Case cases[] = {
        {0, -1, TPreferredBezierCurve::pbcAsIsQuadratic}, {1, -1, TPreferredBezierCurve::pbcAsIsCubic},
        {2, -1, TPreferredBezierCurve::pbcQuadraticTTF},  {3, -1, TPreferredBezierCurve::pbcCubicCFF},
        {4, -1, TPreferredBezierCurve::pbcQuadraticTTF},  {4, 1, TPreferredBezierCurve::pbcCubicCFF},
        {4, 0, TPreferredBezierCurve::pbcQuadraticTTF},   {9, 1, TPreferredBezierCurve::pbcAsIsQuadratic},
    };
    for (const Case& c : cases) {
        fSettings.ExchangeOutlineFormat = c.setting;
        if (c.outlinefmt >= 0) {
            fManager.Project()->ExportSettings().WriteInteger(u"options.ttf", u"outlinefmt", c.outlinefmt);
        }
        EXPECT_EQ(fManager.PreferredOutlineFormat(), c.expected) << c.setting << " " << c.outlinefmt;
    }
    {
        // The scope marks the manager busy for as long as it lives, hence the block of its own.
        TFontManagerBusyScope busy(fManager);
        EXPECT_TRUE(fManager.Busy());
    }
    EXPECT_FALSE(fManager.Busy());
    int events = 0;
    fManager.SetUpdateFileName([&](TObjectEx*, const std::u16string&) { ++events; });
    fManager.SetFilename(u"a.qmp");
    fManager.SetFilename(u"a.qmp");
    // The second call passes the name already set and raises no event.
    EXPECT_EQ(events, 1);
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
