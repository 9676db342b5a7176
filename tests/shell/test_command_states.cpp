/*
 * Checks the rules that decide which menu items and buttons are enabled or checked and what texts
 * they and the status bar show. ComputeCommandStates gets everything it needs in one plain input
 * and returns its answers by command name, so no window is involved. Most tests take an input for
 * one of the two kinds of window, change the few fields they are about and compute again. The
 * rules for hint texts and for the compatibility options are separate functions and are checked
 * directly.
 */
#include "shell/command_states.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace qm;

namespace QM_UNITY_ID {
namespace {

// The input for a font window in which aSelected of aGlyphs glyphs are selected; everything else
// keeps its default, so undo, for one, is off.
TCommandStateInput Overview(int32_t aGlyphs, int32_t aSelected) {
    TCommandStateInput in;
    in.ActiveForm = TActiveForm::tafFont;
    in.FontAvailable = true;
    in.GlyphCount = aGlyphs;
    in.SelectedGlyphs = aSelected;
    return in;
}

// The input for a glyph window with a valid, non-empty glyph on its master layer. As the mode
// texts expected below show, 1 is contour mode, 2 point mode, 3 colour mode COLR and 4 colour mode
// SVG.
TCommandStateInput GlyphWindow(int32_t aSelectionMode) {
    TCommandStateInput in;
    in.ActiveForm = TActiveForm::tafGlyph;
    in.FontAvailable = true;
    in.GlyphValid = true;
    in.LayerValid = true;
    in.ActiveLayerIsMaster = true;
    in.OutlineEmpty = false;
    in.SelectionMode = aSelectionMode;
    // Must agree with the selection mode: 3 and 4 are the colour modes.
    in.ColorEditMode = aSelectionMode >= 3;
    return in;
}

TEST(CommandStates, WithoutADocumentEveryFontCommandIsOffAndUndoReadsPlain) {
    const TCommandStates s = ComputeCommandStates(TCommandStateInput{});
    for (const char* name :
         {"miFileClose", "miFileSaveProject", "miFileExportTTF", "btnSave", "miEditUndo", "miEditRedo",
          "btnUndo", "miEditSelectAll", "miEditDelete", "btnZoomIn", "miEditSelectTaggedGlyphs1",
          "miToolsConvertFontToUnicode", "miToolsConvertFontToSymbol"}) {
        EXPECT_FALSE(s.Enabled(name)) << name;
    }
    EXPECT_TRUE(s.StatusBarSet);
    EXPECT_EQ(s.Hint, u"");
    EXPECT_EQ(s.Detail, u"");
    // A single blank, not an empty text, unlike the hint and the detail.
    EXPECT_EQ(s.Mode, u" ");
    EXPECT_EQ(s.Text("miEditUndo"), u"&Undo");
    EXPECT_EQ(s.Text("miEditRedo"), u"&Redo");
    EXPECT_EQ(s.Text("edZoomFactor"), u"");
    // The tag items have built-in names to show even when there is no font to take descriptions
    // from.
    EXPECT_EQ(s.Text("miEditSelectTaggedGlyphs1"), u"Important");
    EXPECT_EQ(s.Text("miEditSelectTaggedGlyphs5"), u"Workspace");
}

TEST(CommandStates, OverviewStatusTextsUseTheSingularAndPluralForms) {
    struct Case {
        int32_t glyphs, selected;
        const char16_t* detail;
        const char16_t* mode;
    };
    // No selection gives an empty detail instead of a count of 0, and large numbers are written
    // without a thousands separator.
    for (const Case& c : {Case{250, 3, u"3 items selected", u"250 glyphs"},
                          Case{1, 1, u"1 item selected", u"1 glyph"}, Case{6253, 0, u"", u"6253 glyphs"}}) {
        const TCommandStates s = ComputeCommandStates(Overview(c.glyphs, c.selected));
        EXPECT_EQ(s.Detail, c.detail);
        EXPECT_EQ(s.Mode, c.mode);
        EXPECT_EQ(s.Hint, u"");
        EXPECT_EQ(s.Enabled("miEditDelete"), c.selected > 0);
        EXPECT_EQ(s.Enabled("miEditMakeEmpty"), c.selected > 0);
        EXPECT_TRUE(s.Enabled("miEditSelectAll"));
        EXPECT_TRUE(s.Enabled("miFileClose"));
        EXPECT_TRUE(s.Enabled("btnZoomIn"));
        // The hand and the grid belong to the glyph window and stay off here, although zooming is
        // allowed.
        EXPECT_FALSE(s.Enabled("btnHand"));
        EXPECT_FALSE(s.Enabled("btnShowGrid"));
        EXPECT_FALSE(s.Enabled("miViewGrid"));
    }
}

TEST(CommandStates, UndoAndRedoCarryTheGroupNamesAndStopWhileDrawing) {
    TCommandStateInput in = Overview(10, 0);
    in.CanUndo = true;
    // The name is put behind the plain caption, giving &Undo Sort Glyphs. Redo is not possible in
    // this input and so keeps its caption alone.
    in.UndoName = u"Sort Glyphs";
    in.AnyProjectModified = true;
    TCommandStates s = ComputeCommandStates(in);
    EXPECT_TRUE(s.Enabled("miEditUndo"));
    EXPECT_TRUE(s.Enabled("btnUndo"));
    EXPECT_EQ(s.Text("miEditUndo"), u"&Undo Sort Glyphs");
    EXPECT_FALSE(s.Enabled("miEditRedo"));
    EXPECT_EQ(s.Text("miEditRedo"), u"&Redo");
    EXPECT_TRUE(s.Enabled("miFileSaveAll"));
    EXPECT_TRUE(s.Enabled("btnSaveAll"));

    for (TGlyphMode mode : {TGlyphMode::GM_UserDefinedContour, TGlyphMode::GM_UserDefinedContourDragging,
                            TGlyphMode::GM_FreeDrawStart, TGlyphMode::GM_FreeDrawRestart}) {
        TCommandStateInput g = GlyphWindow(1);
        // Both are possible here, so only the drawing mode can be what turns the commands off.
        g.CanUndo = g.CanRedo = true;
        g.GlyphMode = mode;
        s = ComputeCommandStates(g);
        EXPECT_FALSE(s.Enabled("miEditUndo")) << int(mode);
        EXPECT_FALSE(s.Enabled("miEditRedo")) << int(mode);
        EXPECT_FALSE(s.Enabled("miHSEditRedoShortcut")) << int(mode);
    }
}

TEST(CommandStates, ContourArrangementAlignAndDistributeFollowTheSelection) {
    struct Case {
        int32_t elements, selected, index;
        bool front, back, align, distribute;
    };
    // A single contour at index 0 is already in front and can only go back; at index 4 of 5 it is
    // the last and can only come forward. Several selected contours have the index -1 and may move
    // both ways, unless all 5 are selected and no other is left to pass. Aligning needs 2
    // contours, distributing 3.
    for (const Case& c :
         {Case{5, 2, -1, true, true, true, false}, Case{5, 3, -1, true, true, true, true},
          Case{5, 1, 0, false, true, false, false}, Case{5, 1, 4, true, false, false, false},
          Case{5, 5, -1, false, false, true, true}, Case{5, 0, -1, false, false, false, false}}) {
        TCommandStateInput in = GlyphWindow(1);
        in.ElementCount = c.elements;
        in.SelectedElements = c.selected;
        in.SelectedElementIndex = c.index;
        const TCommandStates s = ComputeCommandStates(in);
        EXPECT_EQ(s.Enabled("btnBringToFront"), c.front) << c.selected << " " << c.index;
        EXPECT_EQ(s.Enabled("btnBringForward"), c.front);
        EXPECT_EQ(s.Enabled("btnSendToBack"), c.back);
        EXPECT_EQ(s.Enabled("btnSendBackward"), c.back);
        EXPECT_EQ(s.Enabled("btnAlignLeft"), c.align);
        EXPECT_EQ(s.Enabled("btnDistributeVertically"), c.distribute);
        EXPECT_EQ(s.Enabled("miEditChangeDirection"), c.selected > 0);
        EXPECT_EQ(s.Mode, u"Contour mode");
    }
}

TEST(CommandStates, PointJoinAndSplit) {
    struct Case {
        int32_t points;
        bool oneContour, join, split;
    };
    // Two points can be joined whether or not they share a contour, but only two on the same
    // contour can split it. Four points can be joined as well, three cannot.
    for (const Case& c : {Case{2, true, true, true}, Case{2, false, true, false},
                          Case{3, false, false, false}, Case{4, false, true, false}}) {
        TCommandStateInput in = GlyphWindow(2);
        in.SelectedPoints = c.points;
        in.SelectedPointsOnOneContour = c.oneContour;
        const TCommandStates s = ComputeCommandStates(in);
        EXPECT_EQ(s.Enabled("miEditJoinContours"), c.join) << c.points;
        EXPECT_EQ(s.Enabled("miEditSplitContours"), c.split) << c.points;
        EXPECT_TRUE(s.Enabled("miEditCurveOn"));
        // Enabled and checked are separate answers: the command can be used although the input
        // does not say that the selected points are on-curve.
        EXPECT_FALSE(s.Checked("miEditCurveOn"));
        EXPECT_TRUE(s.Checked("btnPoint"));
        EXPECT_EQ(s.Mode, u"Point mode");
    }
}

TEST(CommandStates, TopColourLayerCannotComeForwardButCanGoBack) {
    TCommandStateInput in = GlyphWindow(3);
    in.ColorLayerCount = 4;
    in.SelectedColorLayers = 1;
    // The last of 4 layers is the top one. This is the reverse of the contours above, where index
    // 0 is in front.
    in.SelectedColorLayerIndex = 3;
    TCommandStates s = ComputeCommandStates(in);
    EXPECT_FALSE(s.Enabled("btnBringToFront"));
    EXPECT_FALSE(s.Enabled("btnBringForward"));
    EXPECT_TRUE(s.Enabled("btnSendToBack"));
    EXPECT_TRUE(s.Enabled("btnSendBackward"));
    EXPECT_EQ(s.Mode, u"Color mode COLR");
    EXPECT_TRUE(s.Checked("btnColor"));
    EXPECT_TRUE(s.Enabled("btnPaintBucket"));
    EXPECT_TRUE(s.Checked("miColorModeCOLR"));
    // ColorEditMode is already set by GlyphWindow(3), so changing the mode alone gives a
    // consistent input.
    in.SelectionMode = 4;
    s = ComputeCommandStates(in);
    EXPECT_EQ(s.Mode, u"Color mode SVG");
    EXPECT_TRUE(s.Checked("miViewColorModeSVG"));
}

TEST(CommandStates, ARunningDragStopsAfterTheFontWideCommands) {
    TCommandStateInput in = GlyphWindow(1);
    in.GlyphMode = TGlyphMode::GM_MovePointsStarted;
    // A status is on offer, yet the bar is left alone, because the computation stops before it
    // gets there.
    in.ControllerStatus = std::pair<std::u16string, std::u16string>{u"moving", u"dx 10"};
    const TCommandStates s = ComputeCommandStates(in);
    EXPECT_TRUE(s.StoppedEarly);
    EXPECT_FALSE(s.StatusBarSet);
    EXPECT_TRUE(s.Enabled("miFileSaveProject"));
    // Later commands are not decided, so they keep what they showed.
    EXPECT_EQ(s.Commands.count("miEditUndo"), 0u);
    EXPECT_EQ(s.Commands.count("btnAlignLeft"), 0u);
}

TEST(CommandStates, GlyphWindowToolsFollowTheMode) {
    TCommandStateInput in = GlyphWindow(1);
    in.GlyphMode = TGlyphMode::GM_ZoomInStart;
    // The mode says that the zoom tool is active, and the direction says which button is shown as
    // pressed. Hence zoom out is checked although the mode is called GM_ZoomInStart.
    in.ZoomToolDirection = TZoomToolDirection::ztdZoomOut;
    in.ControllerStatus = std::pair<std::u16string, std::u16string>{u"  Point 3\r\nof  4 ", u"x"};
    TCommandStates s = ComputeCommandStates(in);
    EXPECT_FALSE(s.Checked("btnZoomIn"));
    EXPECT_TRUE(s.Checked("btnZoomOut"));
    EXPECT_TRUE(s.Checked("miViewZoomOut"));
    EXPECT_FALSE(s.Checked("btnSelection"));
    EXPECT_FALSE(s.Enabled("btnPaintBucket"));
    // The controller's text is normalized on its way to the hint: the outer blanks go, the line
    // break becomes one blank and the double blank before the 4 shrinks to one.
    EXPECT_EQ(s.Hint, u"Point 3 of 4");
    EXPECT_EQ(s.Detail, u"x");
    // The same input is used again, so only the glyph mode differs between the steps.
    in.GlyphMode = TGlyphMode::GM_KnifeStart;
    s = ComputeCommandStates(in);
    EXPECT_TRUE(s.Checked("btnMSIKnife"));
    EXPECT_TRUE(s.Checked("miEditMSIKnife"));
    EXPECT_TRUE(s.Enabled("btnMSIKnife"));
    in.GlyphMode = TGlyphMode::GM_UserDefinedContour;
    s = ComputeCommandStates(in);
    EXPECT_TRUE(s.Checked("miInsertContour"));
    EXPECT_TRUE(s.Checked("btnNewContour"));
}

TEST(CommandStates, TagItemsShowTheFontsDescriptions) {
    TCommandStateInput in = Overview(3, 0);
    in.HasTagSettings = true;
    // The descriptions are counted from 0 and the menu items from 1, so entry 1 belongs to item 2.
    // Items without a description of their own keep the built-in name.
    in.TagDescriptions[1] = u"Needs kerning";
    const TCommandStates s = ComputeCommandStates(in);
    EXPECT_TRUE(s.Enabled("miEditSelectTaggedGlyphs2"));
    EXPECT_EQ(s.Text("miEditSelectTaggedGlyphs1"), u"Important");
    EXPECT_EQ(s.Text("miEditSelectTaggedGlyphs2"), u"Needs kerning");
    EXPECT_EQ(s.Text("miEditSelectTaggedGlyphs4"), u"Review");
}

TEST(CommandStates, NormalizeHintText) {
    EXPECT_EQ(NormalizeHintText(u"\t a\r\nb \n"), u"a b");
    // Double blanks are replaced in a single pass, not until none is left. Three blanks are a pair
    // and a single one and give two; four are two pairs and also give two.
    EXPECT_EQ(NormalizeHintText(u"a   b"), u"a  b");
    EXPECT_EQ(NormalizeHintText(u"a    b"), u"a  b");
    // The line break counts as one blank and makes a pair with the blank after it, so one remains.
    EXPECT_EQ(NormalizeHintText(u"a\r\n b"), u"a b");
    EXPECT_EQ(NormalizeHintText(u""), u"");
}

TEST(CommandStates, ClipboardCommandsFollowTheActiveView) {
    struct TCase {
        const char* Name;
        TCommandStateInput In;
        bool Cut, Copy, Paste, Special;
    };
    // Works on a copy of the input, so each row of the table gets its own. Paste special is
    // allowed together with paste, which leaves any difference between the two to the computation.
    auto allowing = [](TCommandStateInput aIn, bool aCut, bool aCopy, bool aPaste) {
        aIn.AllowCut = aCut;
        aIn.AllowCopy = aCopy;
        aIn.AllowPaste = aPaste;
        aIn.AllowPasteSpecial = aPaste;
        return aIn;
    };
    TCommandStateInput none;
    // Everything is allowed here on purpose: without a document the commands must stay off all the
    // same.
    none.AllowCut = none.AllowCopy = none.AllowPaste = none.AllowPasteSpecial = true;
    const TCase cases[] = {
        {"no document", none, false, false, false, false},
        {"overview, nothing allowed", allowing(Overview(10, 0), false, false, false), false, false, false,
         false},
        {"overview, selection and glyphs on the clipboard", allowing(Overview(10, 2), true, true, true), true,
         true, true, true},
        {"glyph window: copy only, paste; never paste special", allowing(GlyphWindow(1), false, true, true),
         false, true, true, false},
    };
    for (const TCase& c : cases) {
        // Adds the row's name to each failure in this pass, as most of the checks below do not say
        // which row they belong to.
        SCOPED_TRACE(c.Name);
        const TCommandStates states = ComputeCommandStates(c.In);
        // The menu item, its shortcut and the button must agree.
        for (const char* name : {"miEditCut", "miHSEditCutShortcut", "btnCut"}) {
            EXPECT_EQ(states.Enabled(name), c.Cut) << name;
        }
        EXPECT_EQ(states.Enabled("acEditCopy"), c.Copy);
        EXPECT_EQ(states.Enabled("miEditPaste"), c.Paste);
        EXPECT_EQ(states.Enabled("btnPaste"), c.Paste);
        EXPECT_EQ(states.Enabled("miEditPasteSpecial"), c.Special);
    }
}

TEST(CommandStates, CompatibilityOptionsToggleWithVisibleAndExcludeEachOther) {
    using O = TCompatibilityOption;
    struct TCase {
        TCompatibilityOptions Before;
        O Option;
        TCompatibilityOptions After;
    };
    // Switching an option on also switches copVisible on, while switching it off leaves copVisible
    // as it is. copAllMasters and copIncompatible replace each other: from copVisible and
    // copIncompatible, choosing copAllMasters gives copVisible and copAllMasters.
    const TCase cases[] = {
        {{}, O::copOffset, {O::copVisible, O::copOffset}},
        {{O::copVisible, O::copOffset}, O::copOffset, {O::copVisible}},
        {{O::copVisible}, O::copVisible, {}},
        {{O::copVisible, O::copIncompatible}, O::copAllMasters, {O::copVisible, O::copAllMasters}},
        {{O::copAllMasters}, O::copIncompatible, {O::copVisible, O::copIncompatible}},
        {{O::copVisible, O::copAllMasters}, O::copAllMasters, {O::copVisible}},
        {{}, O::copAllConnections, {O::copVisible, O::copAllConnections}},
    };
    for (const TCase& c : cases) {
        // The set before is printed as its mask, which tells apart the rows that toggle the same
        // option.
        EXPECT_EQ(ToggleCompatibilityOption(c.Before, c.Option), c.After)
            << static_cast<int>(c.Option) << " from " << c.Before.ToMask();
    }
}

TEST(CommandStates, TheThemesCanAlwaysBeChosenAndTheSettingsOneIsChecked) {
    // No document is set, so the themes are shown to be available without one.
    for (int32_t mode = 0; mode < 4; ++mode) {
        TCommandStateInput in;
        in.ThemeMode = mode;
        const TCommandStates states = ComputeCommandStates(in);
        int32_t index = 0;
        for (const char* name : {"acThemeAuto", "acThemeLight", "acThemeDark", "acThemeWindows"}) {
            EXPECT_TRUE(states.Enabled(name)) << name;
            // The names stand in the order of the ThemeMode values 0 to 3. The index moves on with
            // every name, so exactly one of the four is expected to be checked.
            EXPECT_EQ(states.Checked(name), index++ == mode) << name << " " << mode;
        }
    }
}

} // namespace
} // namespace QM_UNITY_ID
