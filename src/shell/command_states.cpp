/*
 * Turns a snapshot of the application's state into the enabled states, check marks and texts of
 * its commands, keyed by command name. ComputeCommandStates first has ComputeFlags reduce the
 * input to a set of flags, then writes through a TWriter into the result, step by step. The order
 * matters: a later write replaces an earlier one, and mirrored items copy what their source holds
 * at that moment. While a drag runs in the glyph window it returns after the first steps, with
 * StoppedEarly set. ToggleCompatibilityOption stands apart and works on an option set alone.
 */
#include "shell/command_states.h"

#include "platform/snippets.h"
#include "rtl/number_format.h"
#include "rtl/strings.h"

#include <initializer_list>
#include <span>

namespace qm {

namespace {

constexpr TNumberSnippetRec kItemsSelected{u"GlobalText.ItemsSelected", u"%d item selected",
                                           u"%d items selected"};
constexpr TNumberSnippetRec kGlyphsNumber{u"GlobalText.GlyphsNumber", u"%d glyph", u"%d glyphs"};
constexpr TSnippetRec kColorModeCOLR{u"GlobalText.ColorModeCOLR", u"Color mode COLR"};
constexpr TSnippetRec kColorModeSVG{u"GlobalText.ColorModeSVG", u"Color mode SVG"};
constexpr TSnippetRec kContourMode{u"GlobalText.ContourMode", u"Contour mode"};
constexpr TSnippetRec kPointMode{u"GlobalText.PointMode", u"Point mode"};
constexpr TSnippetRec kUndo{u"GlobalText.Undo", u"&Undo"};
constexpr TSnippetRec kRedo{u"GlobalText.Redo", u"&Redo"};
// The position is the tag's index: entry 0 is the fallback text of miEditSelectTaggedGlyphs1 and
// entry 4 that of miEditSelectTaggedGlyphs5, so reordering the entries renames the menu items.
constexpr TSnippetRec kTagNames[5] = {{u"GlobalText.TagImportant", u"Important"},
                                      {u"GlobalText.TagIncomplete", u"Incomplete"},
                                      {u"GlobalText.TagCompleted", u"Completed"},
                                      {u"GlobalText.TagReview", u"Review"},
                                      {u"GlobalText.TagWorkspace", u"Workspace"}};

// The working flags of one run.
struct TFlags {
    bool FontAvailable = false, OverviewActive = false, OverviewSelection = false;
    bool GlyphWindow = false, GlyphValid = false, LayerValid = false, ColorMode = false;
    bool ColorCOLR = false, ColorSVG = false, ContourMode = false, PointMode = false;
    bool MasterLayer = false, OutlineNotEmpty = false, OutlineOps = false, AddMember = false;
    bool MaskOps = false, AddToMask = false, AnyElement = false, CurvePoints = false, PointTools = false;
    bool Join = false, Split = false, Align = false, Distribute = false;
    bool ToFront = false, ToBack = false, Forward = false, Backward = false;
};

TFlags ComputeFlags(const TCommandStateInput& in) {
    TFlags f;
    // The root of the other flags: each of them goes back to this one through its conditions, so
    // with no font, or with tafNone as the active form, the whole set stays false.
    f.FontAvailable = in.FontAvailable && in.ActiveForm != TActiveForm::tafNone;
    f.OverviewActive = f.FontAvailable && in.ActiveForm == TActiveForm::tafFont;
    f.OverviewSelection = f.OverviewActive && in.SelectedGlyphs > 0;
    f.GlyphWindow = f.FontAvailable && in.ActiveForm == TActiveForm::tafGlyph;
    // GlyphWindow, GlyphValid and LayerValid form a chain, each including the one before. Testing
    // LayerValid is therefore enough to know that a glyph window is active and its glyph is valid.
    f.GlyphValid = f.GlyphWindow && in.GlyphValid;
    f.LayerValid = f.GlyphValid && in.LayerValid;
    // Colour editing overrides the selection mode: ContourMode and PointMode both demand that it
    // is off, so at most one of the three is true. With ColorEditMode set and a SelectionMode of
    // 1, the result is colour mode and not contour mode.
    f.ColorMode = f.LayerValid && in.ColorEditMode;
    f.ColorCOLR = f.ColorMode && in.SelectionMode == 3;
    f.ColorSVG = f.ColorMode && in.SelectionMode == 4;
    f.ContourMode = f.LayerValid && !f.ColorMode && in.SelectionMode == 1;
    f.PointMode = f.LayerValid && !f.ColorMode && in.SelectionMode == 2;
    // Colour editing switches this off too, so the flags built on it are off in colour mode even
    // when the active layer is the master.
    f.MasterLayer = f.LayerValid && !f.ColorMode && in.ActiveLayerIsMaster;
    f.OutlineNotEmpty = f.MasterLayer && !in.OutlineEmpty;
    // In the overview a selection is enough, and the outlines of the selected glyphs are not
    // looked at; in a glyph window the outline must not be empty.
    f.OutlineOps = f.OverviewSelection || f.OutlineNotEmpty;
    f.AddMember = (f.OverviewSelection && in.AllowAddCompositeMember) || f.MasterLayer;
    f.MaskOps = f.OverviewSelection || f.MasterLayer;
    f.AddToMask = f.MasterLayer;
    // OutlineNotEmpty brings in the master layer as well, so elements selected on another layer do
    // not count.
    f.AnyElement = f.ContourMode && f.OutlineNotEmpty && in.ElementCount > 0 && in.SelectedElements > 0;
    f.PointTools = f.PointMode && f.OutlineNotEmpty;
    f.CurvePoints = f.PointTools && in.SelectedPoints > 0;
    // Two or four selected points allow a join and three do not; a split takes exactly two, and
    // they must lie on one contour.
    f.Join = f.PointMode && (in.SelectedPoints == 2 || in.SelectedPoints == 4);
    f.Split = f.PointMode && in.SelectedPoints == 2 && in.SelectedPointsOnOneContour;
    // Counts what the current mode selects, elements or points. Outside these two modes it is 0,
    // so selected colour layers enable neither aligning nor distributing.
    const int32_t selected = f.ContourMode ? in.SelectedElements : f.PointMode ? in.SelectedPoints : 0;
    f.Align = selected > 1;
    // Two objects can be aligned, but distributing needs a third to place between the outer two.
    f.Distribute = selected > 2;
    if (f.ContourMode) {
        const int32_t count = in.ElementCount;
        // Index 0 is the front: of three elements, index 0 can only go back, index 1 can go both
        // ways and index 2 can only go forward. A negative index leaves the four flags off.
        if (in.SelectedElements == 1 && in.SelectedElementIndex >= 0) {
            f.ToFront = f.Forward = in.SelectedElementIndex > 0;
            f.ToBack = f.Backward = in.SelectedElementIndex < count - 1;
        } else if (in.SelectedElements > 1 && in.SelectedElements < count) {
            // With several selected, no single position decides. Two of three can move either way,
            // but a selection that covers the whole outline has nothing to pass, and the flags
            // stay off.
            f.ToFront = f.Forward = f.ToBack = f.Backward = true;
        }
    } else if (f.ColorMode && in.SelectedColorLayers == 1 && in.SelectedColorLayerIndex >= 0) {
        // Colour layers stack upwards, outline elements downwards.
        f.ToFront = f.Forward = in.SelectedColorLayerIndex < in.ColorLayerCount - 1;
        f.ToBack = f.Backward = in.SelectedColorLayerIndex > 0;
    }
    return f;
}

// Writes into a TCommandStates that it refers to but does not own, so the states must outlive it.
// An entry appears on the first write to its name; Enable and Check each change one half of it and
// leave the other as it was, while Set replaces both.
class TWriter {
public:
    explicit TWriter(TCommandStates& aStates) : fStates(aStates) {}

    void Enable(std::string_view aName, bool aEnabled) { Get(aName).Enabled = aEnabled; }
    void Check(std::string_view aName, bool aChecked) { Get(aName).Checked = aChecked; }
    void Set(std::string_view aName, bool aEnabled, bool aChecked) { Get(aName) = {aEnabled, aChecked}; }
    void EnableAll(std::span<const std::string_view> aNames, bool aEnabled) {
        for (std::string_view name : aNames) {
            Enable(name, aEnabled);
        }
    }
    // Serves calls with a braced list. The span refers to the list's own array, which lasts until
    // the call returns, and nothing keeps it.
    void EnableAll(std::initializer_list<std::string_view> aNames, bool aEnabled) {
        EnableAll(std::span<const std::string_view>(aNames.begin(), aNames.size()), aEnabled);
    }
    // The item takes the source's enabled state and check mark.
    void Mirror(std::string_view aName, std::string_view aSource) { Get(aName) = fStates.State(aSource); }
    // Leaves the item's check mark alone, which Mirror would overwrite. btnMSIKnife and
    // btnNewContour rely on this, as their marks are set before their enabled state is copied.
    void MirrorEnabled(std::string_view aName, std::string_view aSource) {
        Enable(aName, fStates.Enabled(aSource));
    }
    // Replaces a text already stored under the name. Texts are kept apart from the states, so this
    // creates no command entry.
    void Text(std::string_view aName, std::u16string aText) {
        fStates.Texts.insert_or_assign(std::string(aName), std::move(aText));
    }

private:
    // Finds or creates the entry. The lookup uses the view directly, so a key string is built just
    // for a new name.
    TCommandState& Get(std::string_view aName) {
        auto it = fStates.Commands.find(aName);
        if (it == fStates.Commands.end()) {
            it = fStates.Commands.emplace(std::string(aName), TCommandState{}).first;
        }
        return it->second;
    }

    TCommandStates& fStates;
};

// The overview branch and the last branch of step 12 disable these through the list, while the
// layer branch enables them by name. A name added here needs a line there too, or its enabled
// state in a valid layer is merely the default.
constexpr std::string_view kViewToggles[] = {"btnZoomSelected",
                                             "btnShowGrid",
                                             "btnSnapToGrid",
                                             "btnSnapToUserDefinedGuidelines",
                                             "btnShowUserDefinedGuidelines",
                                             "btnLockUserDefinedGuidelines",
                                             "btnShowAnchors",
                                             "btnLockAnchors",
                                             "btnAnchorsShow",
                                             "btnAnchorsLock",
                                             "btnShowConnectionsBetweenPoints",
                                             "btnShowFirstAndLastPoints",
                                             "btnShowMetrics",
                                             "btnLockMetrics"};
// Disabled as a group where no layer is being edited; the layer branch of step 12 sets each of
// them by name, together with its check mark.
constexpr std::string_view kToolButtons[] = {"btnFreehand", "btnMeasure",   "btnPaintBucket",
                                             "btnHand",     "btnSelection", "acDrawingTextTool"};

std::u16string FormatNumber(double aValue) {
    return FloatToStr(aValue);
}

} // namespace

// A name that was never written gives a default TCommandState and no error, so a misspelt name
// goes unnoticed. After an early stop the same holds for names that only the later steps write.
TCommandState TCommandStates::State(std::string_view aName) const {
    auto it = Commands.find(aName);
    return it == Commands.end() ? TCommandState{} : it->second;
}

// An unknown name and a stored empty text give the same empty result.
std::u16string TCommandStates::Text(std::string_view aName) const {
    auto it = Texts.find(aName);
    return it == Texts.end() ? std::u16string() : it->second;
}

// aIndex counts from 0, one less than the number in the menu item's name; outside 0 to 4 the
// result is empty.
std::u16string DefaultTagName(int32_t aIndex) {
    return aIndex >= 0 && aIndex < 5 ? SnippetText(kTagNames[aIndex]) : std::u16string();
}

std::u16string NormalizeHintText(std::u16string_view aText) {
    const std::u16string trimmed = Trim(aText);
    // Line breaks go first, because the blank that replaces one may stand beside another, and the
    // next step then folds the two into one. A lone CR or LF inside the text is kept.
    const std::u16string joined = StringReplaceAll(trimmed, u"\r\n", u" ");
    return StringReplaceAll(joined, u"  ", u" ");
}

// Builds the result afresh and keeps nothing from an earlier run, so a check mark that no step
// writes falls back to the default instead of holding its old value.
TCommandStates ComputeCommandStates(const TCommandStateInput& in) {
    TCommandStates result;
    TWriter w(result);
    const TFlags f = ComputeFlags(in);

    // 1. Status texts.
    std::u16string hint, detail, mode = u" ";
    // The texts are gathered before step 7 but stored after it, so a run that stops there leaves
    // the status fields of the result untouched. If no branch is taken, the mode stays a single
    // blank.
    if (f.OverviewActive) {
        mode = FormatNumberSnippetCount(kGlyphsNumber, in.GlyphCount);
        if (in.SelectedGlyphs > 0) {
            detail = FormatNumberSnippetCount(kItemsSelected, in.SelectedGlyphs);
        }
    } else if (f.ColorMode) {
        // Colour mode with neither COLR nor SVG selected is shown as COLR.
        mode = SnippetText(f.ColorSVG ? kColorModeSVG : kColorModeCOLR);
    } else if (f.GlyphWindow) {
        if (in.ControllerStatus) {
            hint = NormalizeHintText(in.ControllerStatus->first);
            detail = NormalizeHintText(in.ControllerStatus->second);
        }
        // Reached without a valid layer too, where neither mode flag is set and the text is
        // therefore that of contour mode.
        mode = SnippetText(f.PointMode ? kPointMode : kContourMode);
    }

    // 2. Check marks that never depend on the document; the themes can always be chosen.
    w.Set("acThemeWindows", true, in.ThemeMode == 3);
    w.Set("acThemeAuto", true, in.ThemeMode == 0);
    w.Set("acThemeLight", true, in.ThemeMode == 1);
    w.Set("acThemeDark", true, in.ThemeMode == 2);
    const int32_t cc = in.CompleteCompositesAction;
    w.Check("btnCompositesNewAnchor", cc == 2);
    w.Check("btnCompositesNewAnchorEx", cc == 3);
    w.Check("btnCompositesNewCC", cc == 4);
    // Takes the values that the three above do not, including ones out of range, so exactly one of
    // the four is checked: 3 checks btnCompositesNewAnchorEx, while 0, 1 or 9 check this one.
    w.Check("btnCompositesNewAuto", cc < 2 || cc > 4);

    // 3.-6.
    w.EnableAll({"miSortingOrderToggle", "miGlyphOverviewGrouping", "miGlyphOverviewSorting",
                 "miGlyphOverviewCaption"},
                f.OverviewActive);
    // The three mode buttons stay enabled in whichever mode is current, so that the user can
    // change to another; the check mark shows the current one.
    w.Set("btnColor", f.LayerValid, f.ColorMode);
    w.Set("btnContour", f.LayerValid, f.ContourMode);
    w.Set("btnPoint", f.LayerValid, f.PointMode);
    w.Enable("acMaskSetAsMask", f.MaskOps);
    // Needs the master layer in a glyph window, whereas the other mask commands are also on for an
    // overview selection.
    w.Enable("acMaskAddToMask", f.AddToMask);
    w.Enable("acMaskSwapMask", f.MaskOps);
    w.Enable("acMaskClearMask", f.MaskOps);
    w.Enable("acMaskAssignMask", f.MaskOps);
    // btnFilledOutline, miViewFillOutline and miViewOpenContours are switched off again in step 12
    // when there is neither an overview nor a valid layer, so this write must come first.
    w.EnableAll({"miHSWindowsClose",
                 "btnFilledOutline",
                 "miViewFillOutline",
                 "miViewOpenContours",
                 "miViewGlyphDisplayMode",
                 "miViewDrawModeColorAuto",
                 "miViewDrawModeMono",
                 "miViewDrawModeColorCOLR",
                 "miViewDrawModeColorSVG",
                 "miGlyphDisplayMode",
                 "miFileExportSettings",
                 "miFileExportTTF",
                 "miFileExportWoff",
                 "miFileExportExportAll",
                 "miFileExportAllFontsTTF",
                 "miFileExportAllFontsWoff",
                 "miFileExportAllFontsAllFormats",
                 "miFileExportAsTTF",
                 "miFileExportAsWOFF",
                 "btnExport",
                 "miToolsGuideLinesOptions",
                 "miToolsGridOptions",
                 "miToolsMetricsOptions",
                 "acToolsTags",
                 "miFileSaveProject",
                 "miFileSaveProjectAs"},
                f.FontAvailable);
    // The mark shows the setting even while the command is disabled.
    w.Check("btnFilledOutline", in.FilledOutline);
    w.Check("miViewFillOutline", in.FilledOutline);
    result.CloseFindPanel = !f.FontAvailable && in.FindPanelVisible;

    // 7. A running drag stops here.
    if (f.GlyphWindow && (in.GlyphMode == TGlyphMode::GM_MovePointsStarted ||
                          in.GlyphMode == TGlyphMode::GM_MoveElementsStarted ||
                          in.GlyphMode == TGlyphMode::GM_FreeDrawStarted)) {
        // The result then holds just what steps 2 to 6 wrote, and the texts gathered above are
        // dropped. StoppedEarly lets a caller tell this partial result from a full one.
        result.StoppedEarly = true;
        return result;
    }

    // 8. Status bar.
    result.StatusBarSet = true;
    result.Hint = std::move(hint);
    result.Detail = std::move(detail);
    result.Mode = std::move(mode);

    // 9.-11.
    w.EnableAll({"sePreviewSize", "cbFeatures", "edPreviewText", "acMaskView", "acMaskSnapTo",
                 "acViewPointsSnapTo", "acToolsAutoUpdateMetrics"},
                f.FontAvailable);
    w.Check("acViewRulers", in.ShowRulers);
    w.Check("acViewScrollbars", in.ShowScrollbars);
    // Without a font these marks are not written and keep the default. The btn names get their
    // enabled state in step 12 through Enable, which leaves the marks as they are.
    if (f.FontAvailable) {
        w.Check("btnSnapToUserDefinedGuidelines", in.GuidelinesSnap);
        w.Check("btnShowUserDefinedGuidelines", in.GuidelinesShow);
        w.Check("btnLockUserDefinedGuidelines", in.GuidelinesLock);
        w.Check("btnShowGrid", in.GridVisible);
        w.Check("btnSnapToGrid", in.GridSnap);
        w.Check("acMaskView", in.MaskVisible);
        w.Check("acMaskSnapTo", in.MaskSnap);
        w.Check("acViewPointsSnapTo", in.ElementSnap);
        w.Check("acToolsAutoUpdateMetrics", in.AutoUpdateMetrics);
        w.Check("btnShowAnchors", in.AnchorsVisible);
        w.Check("btnLockAnchors", in.AnchorsLocked);
        w.Check("btnAnchorsShow", in.AnchorsVisible);
        w.Check("btnAnchorsLock", in.AnchorsLocked);
    }
    w.Check("miEditCurveOn", false);
    w.Check("miEditCurveOff", false);

    // 12. Zoom and tools.
    if (f.OverviewActive) {
        w.EnableAll({"btnZoomIn", "btnZoomOut"}, true);
        w.EnableAll(kToolButtons, false);
        w.Enable("edZoomFactor", true);
        // The overview has a numeric zoom factor, formatted here; a glyph window supplies its text
        // ready-made in ZoomText.
        w.Text("edZoomFactor", IntToStr(in.FontZoomFactor));
        w.Set("btnCenter", true, false);
        w.EnableAll(kViewToggles, false);
        w.EnableAll({"btnPreviousGlyph", "btnNextGlyph"}, false);
    } else if (f.LayerValid) {
        const TGlyphMode m = in.GlyphMode;
        // The tools are compared with the one current mode, so at most one shows as active;
        // GM_None counts as the selection tool.
        w.Set("btnSelection", true, m == TGlyphMode::GM_None);
        w.Set("btnFreehand", true, m == TGlyphMode::GM_FreehandStart);
        w.Set("btnHand", true, m == TGlyphMode::GM_HandStart);
        w.Set("acDrawingTextTool", true, m == TGlyphMode::GM_TextToolStarted);
        w.Set("btnMeasure", true, m == TGlyphMode::GM_MeasureStart);
        // Only the mark is set here. Step 19 copies it to miEditMSIKnife, and the enabled state
        // comes back from that item near the end.
        w.Check("btnMSIKnife", m == TGlyphMode::GM_KnifeStart);
        // Enabled in colour mode alone, while a valid layer is enough for the tools above.
        w.Set("btnPaintBucket", f.ColorMode, m == TGlyphMode::GM_PaintBucket);
        const bool zoomTool = m == TGlyphMode::GM_ZoomInStart;
        // Both zoom buttons share one glyph mode, so the direction decides which of them is
        // marked.
        w.Set("btnZoomIn", true, zoomTool && in.ZoomToolDirection == TZoomToolDirection::ztdZoomIn);
        w.Set("btnZoomOut", true, zoomTool && in.ZoomToolDirection == TZoomToolDirection::ztdZoomOut);
        w.Set("btnCenter", true, in.AutoCenterAndZoom);
        w.Enable("edZoomFactor", true);
        w.Text("edZoomFactor", in.ZoomText);
        w.Enable("btnZoomSelected", in.HasSelection);
        w.EnableAll({"btnShowGrid", "btnShowUserDefinedGuidelines", "btnLockUserDefinedGuidelines",
                     "btnShowAnchors", "btnLockAnchors", "btnAnchorsShow", "btnAnchorsLock", "btnShowMetrics",
                     "btnLockMetrics"},
                    true);
        // Off in colour mode, whereas the group above stays on for any valid layer. Their check
        // marks are written all the same.
        w.EnableAll({"btnSnapToGrid", "btnSnapToUserDefinedGuidelines", "btnShowConnectionsBetweenPoints",
                     "btnShowFirstAndLastPoints"},
                    !f.ColorMode);
        w.Check("btnShowConnectionsBetweenPoints", in.ShowConnectionsBetweenPoints);
        w.Check("btnShowFirstAndLastPoints", in.ShowFirstAndLastPointIndicators);
        w.Check("btnShowMetrics", in.MetricsVisible);
        w.Check("btnLockMetrics", in.MetricsLocked);
        w.Enable("btnPreviousGlyph", !in.IsFirstGlyph);
        w.Enable("btnNextGlyph", !in.IsLastGlyph);
    } else {
        w.EnableAll({"btnZoomIn", "btnZoomOut"}, false);
        w.EnableAll(kToolButtons, false);
        w.Enable("edZoomFactor", false);
        w.Text("edZoomFactor", u"");
        w.Enable("btnCenter", false);
        w.EnableAll(kViewToggles, false);
        w.EnableAll({"btnFilledOutline", "miViewFillOutline", "miViewOpenContours"}, false);
        // A valid glyph whose layer is not valid still lets the user step to its neighbours, so
        // these two test GlyphValid themselves.
        w.Enable("btnPreviousGlyph", f.GlyphValid && !in.IsFirstGlyph);
        w.Enable("btnNextGlyph", f.GlyphValid && !in.IsLastGlyph);
    }

    // 13. Background panel.
    const bool background = f.GlyphValid;
    // The panel depends on the glyph and not on the layer, so it stays enabled when the layer is
    // not valid.
    w.EnableAll({"edBackgroundXPos", "edBackgroundYPos", "edBackgroundScale", "btnBackgroundImageFromGlyph",
                 "btnBackgroundImageLoad", "btnBackgroundImagePaste", "btnBackgroundImageConvertToContours",
                 "btnBackgroundImageMonoColor"},
                background);
    w.Set("cbBackgroundImageVisible", background, background && in.BackgroundVisible);
    w.Set("cbBackgroundImageMono", background, background && in.BackgroundMono);
    // Without a valid glyph the fields are written as 0, so that they do not show the input's
    // values for a panel that is off.
    w.Text("edBackgroundXPos", FormatNumber(background ? in.BackgroundX : 0));
    w.Text("edBackgroundYPos", FormatNumber(background ? in.BackgroundY : 0));
    // The scale is a factor and is shown as a percentage: 0.5 gives 50.
    w.Text("edBackgroundScale", FormatNumber(background ? in.BackgroundScale * 100 : 0));
    w.Text("btnBackgroundImageMonoColor", IntToStr(background ? in.BackgroundMonoColor : 0));

    // 14.-16.
    w.Enable("miFileSaveAll", in.AnyProjectModified);
    w.EnableAll({"miFileClose", "miFileCloseAll", "miFilePrint", "acSearch", "acSearchNext",
                 "acSearchPrevious", "miFileExportAsUFO", "acFileExportDesignspace"},
                f.FontAvailable);
    // Item names count from 1 and descriptions from 0: i = 2 writes miEditSelectTaggedGlyphs3 from
    // TagDescriptions[2]. A text is written in either case, and it is the default name when there
    // is no font, no tag settings or an empty description.
    for (int32_t i = 0; i < 5; ++i) {
        const std::string name = "miEditSelectTaggedGlyphs" + std::to_string(i + 1);
        const bool tags = f.FontAvailable && in.HasTagSettings;
        w.Enable(name, tags);
        const std::u16string& description = in.TagDescriptions[static_cast<size_t>(i)];
        w.Text(name, tags && !description.empty() ? description : DefaultTagName(i));
    }

    // 17. Selection commands.
    const std::initializer_list<std::string_view> selection = {"miEditSelectAll", "miEditClearSelection",
                                                               "miEditInvertSelection"};
    if (f.OverviewActive) {
        w.Enable("miEditDelete", in.SelectedGlyphs > 0);
        // The named list can be passed in each branch because its array lives as long as the
        // variable.
        w.EnableAll(selection, true);
        w.EnableAll({"miEditSelectComposites", "miEditSelectTaggedGlyphs"}, true);
    } else if (f.GlyphValid) {
        w.Enable("miEditDelete", in.CanDelete);
        w.EnableAll(selection, true);
        w.Enable("miEditSelectComposites", false);
        // Marks the draw mode for a valid glyph; these items got their enabled state from
        // FontAvailable before step 7.
        w.Check("miViewDrawModeColorAuto", in.GlyphDrawMode == TGlyphDrawMode::gdmColorIfAvailable);
        w.Check("miViewDrawModeColorCOLR", in.GlyphDrawMode == TGlyphDrawMode::gdmColorCOLR);
        w.Check("miViewDrawModeColorSVG", in.GlyphDrawMode == TGlyphDrawMode::gdmColorSVG);
        w.Check("miViewDrawModeMono", in.GlyphDrawMode == TGlyphDrawMode::gdmMonochrome);
    } else {
        w.Enable("miEditDelete", false);
        w.EnableAll(selection, false);
        w.Enable("miEditSelectComposites", false);
    }

    // Clipboard: the view decides; without one everything is off. Paste Special is the overview's only.
    const bool view = f.OverviewActive || f.GlyphWindow;
    // The Allow values count only while the overview or a glyph window is active, so one that is
    // still set without them has no effect.
    w.EnableAll({"miEditCut", "miHSEditCutShortcut", "btnCut"}, view && in.AllowCut);
    w.Enable("acEditCopy", view && in.AllowCopy);
    w.EnableAll({"miEditPaste", "btnPaste"}, view && in.AllowPaste);
    w.Enable("miEditPasteSpecial", f.OverviewActive && in.AllowPasteSpecial);

    // 18. Colour modes.
    w.Check("miColorModeMono", f.ContourMode || f.PointMode);
    // In colour mode with a SelectionMode other than 3 or 4, none of the colour mode items is
    // checked, since the contour and point flags are off then too.
    w.Check("miColorModeCOLR", f.ColorCOLR);
    w.Check("miColorModeSVG", f.ColorSVG);
    w.Check("miViewColorModeMono", f.ContourMode || f.PointMode);
    w.Check("miViewColorModeCOLR", f.ColorCOLR);
    w.Check("miViewColorModeSVG", f.ColorSVG);
    w.Check("miViewModePoint", f.PointMode);
    w.Check("miViewModeContour", f.ContourMode);

    // 19. Outline commands.
    w.Enable("miEditMakeEmpty", f.OverviewSelection || f.ColorMode || f.OutlineNotEmpty);
    // Unlike miEditMakeEmpty, these are off in colour mode, because OutlineNotEmpty excludes it.
    w.EnableAll({"miEditMakeSimple", "miEditConvertContours"}, f.OverviewSelection || f.OutlineNotEmpty);
    w.EnableAll({"miEditOptimizeContours", "miEditMSIContoursMerge", "miEditMSIContoursExclusion",
                 "miEditMSIContoursIntersect"},
                f.OutlineOps);
    // Reads back the mark that step 12 gave btnMSIKnife, so this line must come after it. Without
    // a valid layer no mark was written and the default is used.
    w.Set("miEditMSIKnife", f.OutlineNotEmpty, result.Checked("btnMSIKnife"));
    // The point tools need a non-empty outline but no selected point; the three commands after
    // them need at least one.
    w.EnableAll({"btnPointsForceG1", "btnPointsForceAlign", "btnPointsForceHarmonize", "btnPointsForceRound"},
                f.PointTools);
    w.EnableAll({"miEditCurveOn", "miEditCurveOff", "miInsertPoints"}, f.CurvePoints);
    w.EnableAll({"miEditCompositesNew", "miEditCustomFormula"}, f.OverviewSelection || f.MasterLayer);
    w.Enable("miToolsImportImage", f.MasterLayer);
    w.Enable("miAddCGM", f.AddMember);
    w.Enable("miEditJoinContours", f.Join);
    w.Enable("miEditSplitContours", f.Split);
    w.EnableAll(
        {"btnSearchList", "miInsertCharacter", "miInsertGlyphs", "btnInsertCharacters", "btnInsertGlyphs"},
        f.OverviewActive);
    w.Enable("miEditChangeDirection", f.AnyElement);
    // A new contour can go into an empty master layer, while flipping, mirroring and rotating need
    // an outline that is not empty.
    w.EnableAll({"miInsertFreeDraw", "miInsertContour", "btnNewRectangle", "btnNewEllipse"}, f.MasterLayer);
    w.EnableAll({"btnFlip", "btnMirror", "btnRotateLeft", "btnRotateRight"}, f.OutlineNotEmpty);
    w.EnableAll({"miViewModePoint", "miViewModeContour", "miViewModeColor"}, f.GlyphValid);
    // The first pair is spelled out because it fixes the element type of the list; a bare braced
    // pair has none to deduce. The items copy both halves of a button's state, which step 12 has
    // settled by now: in the overview miViewFitonScreen comes out enabled and unchecked, like
    // btnCenter.
    for (auto [item, source] : {std::pair{"miViewZoomIn", "btnZoomIn"},
                                {"miViewZoomOut", "btnZoomOut"},
                                {"miViewZoomtoSelection", "btnZoomSelected"},
                                {"miViewFitonScreen", "btnCenter"},
                                {"miViewGrid", "btnShowGrid"},
                                {"miViewGuidelines", "btnShowUserDefinedGuidelines"},
                                {"miViewSnaptoGrid", "btnSnapToGrid"},
                                {"miViewSnaptoGuidelines", "btnSnapToUserDefinedGuidelines"},
                                {"miViewLockGuidelines", "btnLockUserDefinedGuidelines"},
                                {"miViewMetrics", "btnShowMetrics"},
                                {"miLockMetrics", "btnLockMetrics"},
                                {"miShowAnchors", "btnShowAnchors"},
                                {"miLockAnchors", "btnLockAnchors"}}) {
        w.Mirror(item, source);
    }

    // 20.-22.
    w.EnableAll({"miFormatSettings",
                 "miOpenTypeDesigner",
                 "miFontAnchorManager",
                 "miUVS",
                 "miFontTestTTFOTF",
                 "miFontTestWOFF",
                 "miFontInstall",
                 "miFontSortRecommended",
                 "miFontSortUnicode",
                 "miFontSortName",
                 "miFontSortGlyphType",
                 "miFontSortAlpha",
                 "miFontSortFromFile",
                 "miFontProblemReport",
                 "miFontProperties",
                 "miToolsTransform",
                 "miToolsAutoMetrics",
                 "miToolsAutoKern",
                 "miToolsGlyphNamesClear",
                 "miToolsGlyphNamesGenerate",
                 "miToolsGlyphNamesEdit",
                 "miToolsGlyphNamesSearchReplace",
                 "miToolsExportGlyphProperties",
                 "btnPrint",
                 "btnPrint2",
                 "btnClose",
                 "btnSave",
                 "btnSaveAs",
                 "btnFontTestTTFOTF",
                 "btnFontTestWoff",
                 "btnFontInstall",
                 "btnFontProperties",
                 "btnValidate",
                 "btnOpenTypeDesigner",
                 "btnGlyphTransformer"},
                f.FontAvailable);
    // With a font available exactly one of these two is on, depending on whether it is a symbol
    // font.
    w.Enable("miToolsConvertFontToUnicode", f.FontAvailable && in.IsSymbolFont);
    w.Enable("miToolsConvertFontToSymbol", f.FontAvailable && !in.IsSymbolFont);
    if (f.GlyphWindow) {
        // Check leaves the enabled state alone: that of miInsertContour is already set from the
        // master layer, and btnNewContour copies it near the end.
        const bool drawing = in.GlyphMode == TGlyphMode::GM_UserDefinedContour;
        w.Check("miInsertContour", drawing);
        w.Check("btnNewContour", drawing);
    }

    // 24. Undo and redo.
    std::u16string undoCaption = SnippetText(kUndo);
    std::u16string redoCaption = SnippetText(kRedo);
    bool canUndo = false, canRedo = false;
    if (f.FontAvailable) {
        const bool contour = f.GlyphWindow && (in.GlyphMode == TGlyphMode::GM_UserDefinedContour ||
                                               in.GlyphMode == TGlyphMode::GM_UserDefinedContourDragging);
        canUndo = in.CanUndo && !contour;
        // Tests the input and not canUndo, so the caption still names the action while a contour
        // mode keeps the command off. With the default text and an UndoName of "Move" it reads
        // "&Undo Move".
        if (in.CanUndo) {
            undoCaption += u' ';
            undoCaption += in.UndoName;
        }
        canRedo = in.CanRedo && !contour;
        if (in.CanRedo) {
            redoCaption += u' ';
            redoCaption += in.RedoName;
        }
    }
    // Free drawing also switches both off, but after the captions are built, so they keep their
    // action names.
    if (f.GlyphWindow &&
        (in.GlyphMode == TGlyphMode::GM_FreeDrawStart || in.GlyphMode == TGlyphMode::GM_FreeDrawStarted ||
         in.GlyphMode == TGlyphMode::GM_FreeDrawRestart)) {
        canUndo = canRedo = false;
    }
    w.Enable("miEditUndo", canUndo);
    w.Enable("miEditRedo", canRedo);
    w.Text("miEditUndo", undoCaption);
    w.Text("miEditRedo", redoCaption);
    w.Enable("btnUndo", canUndo);
    w.Enable("btnRedo", canRedo);
    w.Enable("miHSEditRedoShortcut", canRedo);

    // 25. Arrangement.
    w.Enable("btnBringToFront", f.ToFront);
    w.Enable("btnSendToBack", f.ToBack);
    w.Enable("btnBringForward", f.Forward);
    w.Enable("btnSendBackward", f.Backward);
    w.EnableAll({"btnAlignLeft", "btnAlignCenter", "btnAlignRight", "btnAlignTop", "btnAlignMiddle",
                 "btnAlignBottom"},
                f.Align);
    w.EnableAll({"btnDistributeHorizontally", "btnDistributeVertically"}, f.Distribute);

    // Buttons that follow a menu item.
    for (auto [button, item] : {std::pair{"btnMakeEmpty", "miEditMakeEmpty"},
                                {"btnMakeSimple", "miEditMakeSimple"},
                                {"btnCustomFormula", "miEditCustomFormula"},
                                {"btnCompositesNew", "miEditCompositesNew"},
                                {"btnChangeDirection", "miEditChangeDirection"},
                                {"btnOptimizeContours", "miEditOptimizeContours"},
                                {"btnMSIMerge", "miEditMSIContoursMerge"},
                                {"btnMSIIntersect", "miEditMSIContoursIntersect"},
                                {"btnMSIExclusion", "miEditMSIContoursExclusion"},
                                {"btnMSIKnife", "miEditMSIKnife"},
                                {"btnSaveAll", "miFileSaveAll"},
                                {"btnImportImage", "miToolsImportImage"},
                                {"btnFreeDraw", "miInsertFreeDraw"},
                                {"btnNewContour", "miInsertContour"},
                                {"btnAddCGM", "miAddCGM"}}) {
        // Runs after the last change to the menu items whose enabled state it copies. The buttons'
        // own marks survive, such as that of btnMSIKnife from step 12.
        w.MirrorEnabled(button, item);
    }
    // The kinds of the Complete Composites drop-down and of its menu go with the button.
    for (const char* kind : {"btnCompositesNewAuto", "btnCompositesNewAnchor", "btnCompositesNewAnchorEx",
                             "btnCompositesNewCC", "miEditCompositesNewAuto", "miEditCompositesNewAnchor",
                             "miEditCompositesNewAnchorEx", "miEditCompositesNewCC"}) {
        // The four btn kinds keep the marks of step 2, one of which is set.
        w.MirrorEnabled(kind, "miEditCompositesNew");
    }
    return result;
}

TCompatibilityOptions ToggleCompatibilityOption(TCompatibilityOptions aOptions,
                                                TCompatibilityOption aOption) {
    // Switching an option off touches no other: copVisible stays when the last option goes, and
    // taking copVisible away keeps the rest.
    if (aOptions.Contains(aOption)) {
        aOptions.Exclude(aOption);
        return aOptions;
    }
    aOptions.Include(aOption);
    // Switching any option on makes the display visible as well.
    aOptions.Include(TCompatibilityOption::copVisible);
    // The two exclude each other: from copVisible and copIncompatible, switching copAllMasters on
    // gives copVisible and copAllMasters.
    if (aOption == TCompatibilityOption::copAllMasters) {
        aOptions.Exclude(TCompatibilityOption::copIncompatible);
    } else if (aOption == TCompatibilityOption::copIncompatible) {
        aOptions.Exclude(TCompatibilityOption::copAllMasters);
    }
    return aOptions;
}

} // namespace qm
