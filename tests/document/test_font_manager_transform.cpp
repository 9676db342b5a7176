// Transformation runs through the font manager, with a worker of our own that keeps the recording
// contract: a run that appends glyphs and changes others through undo, redo and undo; a run cancelled
// half-way and one that fails, both rolled back to the same project stream; damaged records refused
// before anything changes.

#include "document/font_manager.h"
#include "document/transform_record.h"
#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontcontainer/glyph_lists.h"
#include "fontdata/kinds/bezier_curves.h"
#include "foundation/application_settings.h"
#include "foundation/undo_history.h"
#include "outline/glyph_layer.h"
#include "outline/glyph_layers.h"
#include "outline/outline_base.h"
#include "outline/outline_element_list.h"
#include "outline/outline_elements.h"
#include "platform/font_tool_hooks.h"
#include "rtl/exceptions.h"
#include "rtl/streams.h"
#include "rtl/threading.h"
#include "support/test_contours.h"
#include "ui/dialogs/progress_thread.h"
#include "variation/font_masters.h"
#include "variation/layer_instances.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace qm {
namespace QM_UNITY_ID {
namespace {

using testing::Make;

// Appends aAppend glyphs with a triangle each and code points from U+E000, moves the outline of every
// glyph of the range by 7 units (saving each first), reports progress per glyph and raises at glyph
// aFailAt of the range.
class TTestTransformationThread : public TTransformRecordingThread {
public:
    // Glyph positions in the range start at 0, so the default of -1 for aFailAt matches none of
    // them and the run does not raise.
    TTestTransformationThread(TTrueTypeFontManager& aManager, int32_t aAppend, int32_t aFailAt = -1)
        : TTransformRecordingThread(u"TTestTransformationThread", aManager), fAppend(aAppend),
          fFailAt(aFailAt) {}
    // Stops the thread while this class is still whole. In the base destructor fAppend, fFailAt
    // and this RunProgram override would already be gone.
    ~TTestTransformationThread() override { StopThread(); }

protected:
    void RunProgram() override {
        TFontContainer& font = Font();
        TFontMaster* master = font.FontMasters()->DefaultMaster();
        // With 3 appended to a font of 12, the new glyphs get indices 12 to 14 and code points
        // U+E000 to U+E002. There is no abort check in this loop, so a cancelled or failed run has
        // appended glyphs that the rollback must remove as well.
        for (int32_t i = 0; i < fAppend; ++i) {
            TGlyphContainer* glyph = font.AddGlyph();
            glyph->SetName(u"new" + IntToStr(i));
            glyph->Layers()
                ->ForceMaster(master, false)
                ->Outline()
                ->Elements()
                .AddPath(
                    Make(TBezierCurve::bcQuadraticTTF, {{0, 0, true}, {50.0 + i, 0, true}, {0, 50, true}}));
            font.AddCharacter(0xE000 + i, glyph->GlyphIndex());
        }
        TSelectedGlyphList& range = SelectedGlyphList();
        for (int32_t i = 0; i < range.Count(); ++i) {
            // Returning here leaves the range as it was, because the new selection is set only
            // after the loop.
            if (Aborted()) {
                return;
            }
            // Raises before the glyph is saved or touched. With aFailAt 2 and the range 2, 5, 7,
            // glyphs 2 and 5 are already changed and 7 is not.
            if (i == fFailAt) {
                throw EConvertError(u"step failed");
            }
            const int32_t index = range.GetItems(i);
            // Has to come before the first change to the glyph: the record must hold the old state
            // for a rollback or undo to put back.
            SaveGlyphForUndo(index);
            TGlyphContainer* glyph = font.Items(index);
            // Changes a property as well as the outline, so that undo has to restore both. The
            // outline gains a second triangle next to the one from SetUp.
            glyph->SetAutoAttach(!glyph->AutoAttach());
            TOutlineElements& elements = glyph->Layers()->DefaultMaster()->Outline()->Elements();
            elements.AddPath(
                Make(TBezierCurve::bcQuadraticTTF, {{7, 7, true}, {70, 7, true}, {7, 70, true}}));
            // For a range of three the reports are 33, 66 and 100. One report per glyph gives a
            // cancel after a set number of reports a place to land between glyphs.
            ReportProgress(u"Transforming glyphs", 100 * (i + 1) / range.Count(), true);
        }
        // Leaves glyph 0 selected instead of the original range, so the tests can tell the
        // selection after a run from the one before it.
        range.Clear();
        range.SetSelected(0, true);
    }

private:
    int32_t fAppend;
    int32_t fFailAt;
};

// Builds a small font of 12 distinct glyphs with 2, 5 and 7 selected. The tests run the worker on
// it and compare whole project streams to see what was changed or restored.
class FontManagerTransform : public ::testing::Test {
protected:
    void SetUp() override {
        TMainThreadQueue::InitMainThread();
        TFontContainer& font = Font();
        font.Init(false, 0);
        TFontMaster* master = font.FontMasters()->DefaultMaster();
        // Fills up whatever Init has created to 12 glyphs, so the indices used in the tests do not
        // depend on its number.
        while (font.Count() < 12) {
            font.AddGlyph();
        }
        for (int32_t i = 0; i < font.Count(); ++i) {
            TGlyphContainer* glyph = font.Items(i);
            glyph->SetName(u"g" + IntToStr(i));
            // The width grows with the index, so glyphs that were swapped or restored in the wrong
            // place would change the stream. Code points run from U+0041 for glyph 0 to U+004C for
            // glyph 11.
            glyph->Layers()
                ->ForceMaster(master, false)
                ->Outline()
                ->Elements()
                .AddPath(
                    Make(TBezierCurve::bcQuadraticTTF, {{0, 0, true}, {100.0 + i, 0, true}, {0, 100, true}}));
            font.AddCharacter(0x41 + i, i);
        }
        fManager.SelectedLayerInstance()->SetLayer(master);
        fManager.SetAppSettings(&fSettings);
        Select({2, 5, 7});
    }
    // Both settings live outside the fixture, so they are cleared here even when a test stopped
    // early at an ASSERT.
    void TearDown() override {
        SetHeadlessCancelAfterReports(0);
        SetTransformationDialogHook(nullptr);
    }

    TFontContainer& Font() { return *fManager.FontContainer(); }
    void Select(std::initializer_list<int32_t> aGlyphs) {
        fManager.SelectedGlyphList()->Clear();
        for (int32_t g : aGlyphs) {
            fManager.SelectedGlyphList()->fIntegerList.Add(g);
        }
    }
    std::vector<int32_t> Selection() {
        std::vector<int32_t> list;
        for (int32_t i = 0; i < fManager.SelectedGlyphList()->Count(); ++i) {
            list.push_back(fManager.SelectedGlyphList()->GetItems(i));
        }
        return list;
    }
    std::vector<uint8_t> State() {
        TMemoryStream stream;
        Font().SaveToProjectStreamEx(stream);
        return stream.ToBytes();
    }
    // The worker lives on this stack frame, so nothing may hold on to it after RunTransformation
    // returns; later undo and redo have to work from the record alone.
    TActionStatus Run(int32_t aAppend, int32_t aFailAt = -1) {
        TTestTransformationThread thread(fManager, aAppend, aFailAt);
        thread.UseRangeSelection = true;
        thread.Target = TSelectionTarget::stAllLayers;
        return fManager.RunTransformation(thread);
    }

    // Declared before fManager, which is given its address, so that it is destroyed after it.
    TAppSettings fSettings;
    TTrueTypeFontManager fManager;
};

TEST_F(FontManagerTransform, AppendedGlyphsGoAndComeBackThroughUndoAndRedo) {
    const std::vector<uint8_t> before = State();
    const TActionStatus status = Run(3);
    ASSERT_EQ(status.fResult, TActionResult::arSucceeded) << Utf16ToUtf8(status.fInfo);
    const std::vector<uint8_t> after = State();
    EXPECT_EQ(Font().Count(), 15);
    // The range the worker left behind has become the manager's selection. Undo and redo below
    // have to switch between this one and the original 2, 5, 7.
    EXPECT_EQ(Selection(), std::vector<int32_t>{0});
    ASSERT_EQ(fManager.UndoRedoRepeat()->UndoCount(), 1);
    EXPECT_EQ(fManager.UndoRedoRepeat()->GetCurrentUndoName(), u"Glyph Transformer");

    fManager.PerformUndo();
    EXPECT_EQ(Font().Count(), 12);
    EXPECT_EQ(State(), before);
    EXPECT_EQ(Selection(), (std::vector<int32_t>{2, 5, 7}));
    fManager.PerformRedo();
    EXPECT_EQ(Font().Count(), 15);
    EXPECT_EQ(Selection(), std::vector<int32_t>{0});
    EXPECT_EQ(Font().Items(14)->Name(), u"new2");
    // Glyph 14 is the last of the three appended, so it must return with its name, its code point
    // and its own triangle of three points. Glyph 5 was in the range and has two contours, one
    // from SetUp and one from the run.
    EXPECT_EQ(Font().GlyphIndexByCodepoint(0xE002), 14);
    EXPECT_EQ(Font().Items(14)->Layers()->DefaultMaster()->Outline()->NumberOfPoints(), 3);
    EXPECT_EQ(Font().Items(5)->Layers()->DefaultMaster()->Outline()->NumberOfContours(), 2);
    // The appended glyphs come back from their records, where a change time never set reads back as
    // the format's first day; everything else is as after the run.
    const std::vector<uint8_t> redone = State();
    // Only the sizes are compared here, because the change times of the appended glyphs may
    // differ. From this point the redone state is the reference, and another undo and redo must
    // reproduce it byte for byte.
    EXPECT_EQ(redone.size(), after.size());
    fManager.PerformUndo();
    EXPECT_EQ(State(), before);
    fManager.PerformRedo();
    EXPECT_EQ(State(), redone);
    fManager.PerformUndo();
    EXPECT_EQ(State(), before);
}

TEST_F(FontManagerTransform, CancelledAndFailedRunsAreRolledBackWithoutAnUndoItem) {
    const std::vector<uint8_t> before = State();
    // Cancels part-way through the work, when the two new glyphs are already in the font. The
    // count is reset straight after the run so that it does not affect the next one.
    SetHeadlessCancelAfterReports(2);
    const TActionStatus cancelled = Run(2);
    SetHeadlessCancelAfterReports(0);
    EXPECT_EQ(cancelled.fResult, TActionResult::arCancelled);
    EXPECT_EQ(State(), before);
    EXPECT_EQ(Font().Count(), 12);
    EXPECT_EQ(fManager.UndoRedoRepeat()->UndoCount(), 0);
    EXPECT_EQ(Selection(), (std::vector<int32_t>{2, 5, 7}));

    // One glyph is appended and glyphs 2 and 5 are changed before the exception at the third. Its
    // text has to come back in fInfo, and the font has to match the stream taken before both runs.
    const TActionStatus failed = Run(1, 2);
    EXPECT_EQ(failed.fResult, TActionResult::arFailed);
    EXPECT_EQ(failed.fInfo, u"step failed");
    EXPECT_EQ(State(), before);
    EXPECT_EQ(fManager.UndoRedoRepeat()->UndoCount(), 0);
}

// A record that is cut short, or that names a glyph or master the font lacks, is refused whole.
TEST_F(FontManagerTransform, DamagedRecordsAreRefusedBeforeAnythingChanges) {
    TTestTransformationThread thread(fManager, 2);
    thread.UseRangeSelection = true;
    // The worker is run directly here, not through RunTransformation, so the test fills its range
    // itself, and the record stays in the thread's stream where it can be copied.
    thread.SelectedGlyphList().Assign(*fManager.SelectedGlyphList());
    thread.ExecuteDirect();
    ASSERT_EQ(thread.FinishedState(), TProgressThreadState::tfCompleted);
    const std::vector<uint8_t> record = thread.Stream().ToBytes();
    // Taken after the run, since reverting starts from the changed font. A refused record must
    // leave exactly this state.
    const std::vector<uint8_t> changed = State();
    // True only when the manager raises its own exception type and the font is unchanged. An
    // exception of another type is not caught and fails the test.
    const auto refused = [&](std::vector<uint8_t> aBytes) {
        TMemoryStream stream;
        stream.WriteBuffer(aBytes.data(), static_cast<int64_t>(aBytes.size()));
        // Writing leaves the position at the end, so the stream is rewound before the record is
        // read.
        stream.SetPosition(0);
        bool raised = false;
        try {
            fManager.RevertTransformation(stream);
        } catch (const EFontManagerException&) {
            raised = true;
        }
        return raised && State() == changed;
    };
    // The cuts range from an empty record to one that lacks just its last byte. A length of 20
    // ends before the selection offset at byte 25, while the longer cuts lose data further on.
    for (size_t size :
         {size_t(0), size_t(20), size_t(33), size_t(40), record.size() / 2, record.size() - 1}) {
        EXPECT_TRUE(refused(std::vector<uint8_t>(record.begin(), record.begin() + std::ptrdiff_t(size))))
            << size;
    }
    // Returns a copy of the record with four bytes replaced, lowest byte first: 5000 is 0x1388 and
    // becomes 88 13 00 00. The cast to unsigned comes before the shift so that negative values
    // such as -3 also split into plain bytes.
    const auto with = [&](size_t aAt, int32_t aValue) {
        std::vector<uint8_t> bytes = record;
        for (int b = 0; b < 4; ++b) {
            bytes[aAt + size_t(b)] = uint8_t(uint32_t(aValue) >> (8 * b));
        }
        return bytes;
    };
    EXPECT_TRUE(refused(with(1, int32_t(record.size())))); // masters offset past the end
    EXPECT_TRUE(refused(with(9, 5000)));                   // appended count beyond the font
    EXPECT_TRUE(refused(with(25, -3)));                    // selection offset
    int32_t mastersAt = 0;
    // The offset sits at byte 1, which is not aligned for an int32_t, so it is copied out rather
    // than read through a pointer.
    std::memcpy(&mastersAt, record.data() + 1, 4);
    EXPECT_TRUE(refused(with(size_t(mastersAt) + 4, 9))); // master index 9
    int32_t glyphsAt = 0;
    std::memcpy(&glyphsAt, record.data() + 5, 4);
    // The touched-glyph count takes the first four bytes at glyphsAt, and the index of the first
    // glyph follows it. The font has 14 glyphs after this run, far fewer than 4000.
    EXPECT_TRUE(refused(with(size_t(glyphsAt) + 4, 4000)));   // glyph index 4000
    EXPECT_TRUE(refused(with(size_t(glyphsAt), 0x7FFFFFFF))); // touched-glyph count

    // The whole record still applies.
    TMemoryStream stream;
    // The undamaged record has to be accepted; otherwise the refusals above could come from
    // something other than the damage.
    stream.WriteBuffer(record.data(), static_cast<int64_t>(record.size()));
    stream.SetPosition(0);
    fManager.RevertTransformation(stream);
    EXPECT_NE(State(), changed);
}

TEST_F(FontManagerTransform, TheDialogHookMakesTheWorkerOrNothingRuns) {
    const std::vector<uint8_t> before = State();
    // No hook is set yet, so there is no worker to run and the history stays empty.
    fManager.Transform();
    EXPECT_EQ(fManager.UndoRedoRepeat()->UndoCount(), 0);
    int32_t asked = -1;
    // The count passed in is the number of selected glyphs, 3 here; the initial -1 would show that
    // the hook was not called. The worker is handed over as a unique_ptr to its base class, so the
    // caller owns it.
    SetTransformationDialogHook([&](TTrueTypeFontManager& aManager, int32_t aCount) {
        asked = aCount;
        auto thread = std::make_unique<TTestTransformationThread>(aManager, 1);
        thread->UseRangeSelection = true;
        return std::unique_ptr<TTransformRecordingThread>(std::move(thread));
    });
    fManager.Transform();
    EXPECT_EQ(asked, 3);
    EXPECT_EQ(fManager.UndoRedoRepeat()->UndoCount(), 1);
    // The 12 glyphs from SetUp and the one this worker appends.
    EXPECT_EQ(Font().Count(), 13);
    fManager.PerformUndo();
    EXPECT_EQ(State(), before);
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
