#pragma once
// The state of every command of the main window (enabled, checked, caption) and the three status-bar
// texts, computed from a record of the active document and the settings. Qt-free: the window fills the
// record, applies the result to its actions, and tests build records directly. Reads nothing else and
// changes nothing.

#include "fontdata/kinds/issue_kinds.h"
#include "fontdata/kinds/view_states.h"
#include "foundation/settings_enums.h"

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace qm {

// The zoom tool's default direction in a glyph window.
enum class TZoomToolDirection : uint8_t { ztdNone, ztdZoomIn, ztdZoomOut };

struct TCommandStateInput {
    // Settings.
    int32_t ThemeMode = 0;
    int32_t CompleteCompositesAction = 0;
    bool FilledOutline = false;
    bool ShowRulers = false;
    bool ShowScrollbars = false;
    bool ShowConnectionsBetweenPoints = false;
    bool ShowFirstAndLastPointIndicators = false;
    TGlyphDrawMode GlyphDrawMode = TGlyphDrawMode::gdmMonochrome;
    bool FindPanelVisible = false;
    // Some open font's project is modified.
    bool AnyProjectModified = false;

    // The active document.
    TActiveForm ActiveForm = TActiveForm::tafNone;
    bool FontAvailable = false;

    // The active font and its project.
    int32_t GlyphCount = 0;
    bool IsSymbolFont = false;
    bool AutoUpdateMetrics = false;
    bool HasTagSettings = false;
    // The font's description of tag i; empty: the default name.
    std::array<std::u16string, 5> TagDescriptions;
    bool GuidelinesSnap = false, GuidelinesShow = false, GuidelinesLock = false;
    bool GridVisible = false, GridSnap = false;
    bool MaskVisible = false, MaskSnap = false, ElementSnap = false;
    bool AnchorsVisible = false, AnchorsLocked = false;
    bool MetricsVisible = false, MetricsLocked = false;
    bool CanUndo = false, CanRedo = false;
    std::u16string UndoName, RedoName;

    // The clipboard commands of the active view: the overview's cut and copy (AllowCut and AllowCopy
    // alike) and paste from its selection and the clipboard, a glyph window's from its controller.
    bool AllowCut = false, AllowCopy = false, AllowPaste = false, AllowPasteSpecial = false;

    // The font overview.
    int32_t SelectedGlyphs = 0;
    bool AllowAddCompositeMember = false;
    int32_t FontZoomFactor = 0;

    // A glyph window.
    bool GlyphValid = false;
    bool LayerValid = false;
    bool ColorEditMode = false;
    // The layer's selection mode: 1 contours, 2 points, 3 COLR colour layers, 4 SVG colour layers.
    int32_t SelectionMode = 0;
    bool ActiveLayerIsMaster = false;
    bool OutlineEmpty = true;
    TGlyphMode GlyphMode = TGlyphMode::GM_None;
    TZoomToolDirection ZoomToolDirection = TZoomToolDirection::ztdNone;
    bool AutoCenterAndZoom = false;
    std::u16string ZoomText;
    bool HasSelection = false;
    bool IsFirstGlyph = false, IsLastGlyph = false;
    bool CanDelete = false;
    // Outline elements (contours and components) and the selected ones; the index of the one when only
    // one is selected.
    int32_t ElementCount = 0, SelectedElements = 0, SelectedElementIndex = -1;
    // Selected points; whether exactly two selected points lie on one contour.
    int32_t SelectedPoints = 0;
    bool SelectedPointsOnOneContour = false;
    // Colour layers and the selected ones; the index of the one when only one is selected.
    int32_t ColorLayerCount = 0, SelectedColorLayers = 0, SelectedColorLayerIndex = -1;
    // The glyph controller's status, when it has one.
    std::optional<std::pair<std::u16string, std::u16string>> ControllerStatus;
    // The background picture.
    double BackgroundX = 0, BackgroundY = 0, BackgroundScale = 0;
    bool BackgroundVisible = false, BackgroundMono = false;
    uint32_t BackgroundMonoColor = 0;
};

struct TCommandState {
    bool Enabled = false;
    bool Checked = false;
    bool operator==(const TCommandState&) const = default;
};

struct TCommandStates {
    // Every command the run decided, by component name; the others keep their state.
    std::map<std::string, TCommandState, std::less<>> Commands;
    // Captions and texts of the commands and boxes that have one (undo, redo, tags, zoom, background).
    std::map<std::string, std::u16string, std::less<>> Texts;
    // The status bar, unless a drag stopped the run before it.
    bool StatusBarSet = false;
    std::u16string Hint, Detail, Mode;
    // Without a font the Find panel closes.
    bool CloseFindPanel = false;
    // A drag is running: only the commands up to the font-wide ones were decided.
    bool StoppedEarly = false;

    // The command's state; a command the run did not decide reads as disabled and unchecked.
    TCommandState State(std::string_view aName) const;
    bool Enabled(std::string_view aName) const { return State(aName).Enabled; }
    bool Checked(std::string_view aName) const { return State(aName).Checked; }
    std::u16string Text(std::string_view aName) const;
};

TCommandStates ComputeCommandStates(const TCommandStateInput& aInput);

// The hint as the status bar shows it: blanks and control characters removed at both ends, each CR LF
// pair made one blank, then each pair of blanks made one in a single left-to-right pass.
std::u16string NormalizeHintText(std::u16string_view aText);

// A compatibility display option toggled: a set option is cleared; an unset one is set together with
// copVisible, and copAllMasters and copIncompatible exclude each other.
TCompatibilityOptions ToggleCompatibilityOption(TCompatibilityOptions aOptions, TCompatibilityOption aOption);

// The default names of the five glyph tags: "Important", "Incomplete", "Completed", "Review", "Workspace".
std::u16string DefaultTagName(int32_t aIndex);

} // namespace qm
