#pragma once
// States and modes of the windows and panels: the active document window, a glyph window's interaction
// mode, a panel's update status, the kerning editor mode, the purpose of the glyph-member picker, the
// overview's sort order and the directions in which something is covered.
//
// Ordinals matter: project streams, undo entries and the panels address these values by number, so
// values are only ever appended, never reordered.

#include "foundation/enum_ordinals.h"

#include <cstdint>

namespace qm {

// Which kind of document window is active.
enum class TActiveForm : uint8_t { tafNone, tafFont, tafGlyph };

// Interaction state of a glyph window: a mode whose name ends in Start is armed by a press (or a tool),
// the matching Started one is its drag. The glyph editor owns their meaning; others only test them.
enum class TGlyphMode : uint8_t {
    GM_None,
    GM_HandStart,
    GM_HandStarted,
    GM_RectangleSelectionStarted,
    GM_ZoomInStart,
    GM_ZoomInStarted,
    GM_ZoomOutStarted,
    GM_MoveBearingLeftStart,
    GM_MoveBearingRightStart,
    GM_MoveBearingTopStart,
    GM_MoveBearingBottomStart,
    GM_MoveBearingLeftStarted,
    GM_MoveBearingRightStarted,
    GM_MoveBearingTopStarted,
    GM_MoveBearingBottomStarted,
    GM_MovePointsStart,
    GM_MovePointsAlreadySelectedStart,
    GM_MovePointsStarted,
    GM_MoveElementsStart,
    GM_MoveElementsAlreadySelectedStart,
    GM_MoveElementsStarted,
    GM_OutlineSelectedStart,
    GM_OutlineSelectedStarted,
    GM_PointWorkingPointStart,
    GM_PointWorkingPointStarted,
    GM_PointWorkingControlPointStart,
    GM_PointWorkingControlPointStarted,
    GM_ContourWorkingPointStart,
    GM_ContourWorkingPointStarted,
    GM_ContourWorkingControlPointStart,
    GM_ContourWorkingControlPointStarted,
    GM_GlyphSelectedStart,
    GM_UserDefinedContour,
    GM_UserDefinedContourDragging,
    GM_Guideline_First,
    GM_MoveGuidelineDiagonalStart,
    GM_MoveGuidelineDiagonalStarted,
    GM_MoveGuidelineDiagonalAngleStart,
    GM_MoveGuidelineDiagonalAngleStarted,
    GM_GuidelineHorizontalStart,
    GM_GuidelineHorizontalStarted,
    GM_MoveGuidelineHorizontalStart,
    GM_MoveGuidelineHorizontalStarted,
    GM_MoveGuidelineHorizontalAngleStart,
    GM_GuidelineVerticalStart,
    GM_GuidelineVerticalStarted,
    GM_MoveGuidelineVerticalStart,
    GM_MoveGuidelineVerticalStarted,
    GM_MoveGuidelineVerticalAngleStart,
    GM_Guideline_Last,
    GM_FreeDrawStart,
    GM_FreeDrawStarted,
    GM_FreeDrawRestart,
    GM_FreehandStart,
    GM_FreehandStarted,
    GM_MeasureStart,
    GM_MeasureStarted,
    GM_KnifeStart,
    GM_KnifeStarted,
    GM_NewObjectStart,
    GM_NewObjectStarted,
    GM_MoveAnchorStart,
    GM_MoveAnchorStarted,
    GM_PaintBucket,
    GM_TextToolStart,
    GM_TextToolStarted,
    GM_DUMMY,
};

// What a panel is updating; while not idle a control ignores its own change events.
enum class TUpdateStatus : uint8_t { usIdle, usUpdatingUI, usUpdatingValues };

// Kerning editor mode.
enum class TKerningEditMode : uint8_t { kemSimple, kemAdvanced };

// Purpose in which the glyph-member picker is shown.
enum class TGlyphMemberFormStyle : uint8_t {
    gmfsCompositeMemberSingle,
    gmfsCompositeMemberMultiple,
    gmfsColorSelection,
    gmfsKerningGroup,
    gmfsGlyphsAutoMetrics,
    gmfsTextTool,
    gmfsUVS
};

// Sort order of the glyph overview.
enum class TGlyphSortBy : uint8_t {
    gsbRecommended,
    gsbCodepoint,
    gsbName,
    gsbGlyphType,
    gsbAlphanumeric,
    gsbGlyphReorderIndex
};

// In which directions something is covered.
enum class TCoverageKind : uint8_t { ckNone, ckHorizontal, ckVertical, ckBoth };

QM_ENUM_COUNT_FROM_LAST(TActiveForm, tafGlyph)
QM_ENUM_COUNT_FROM_LAST(TKerningEditMode, kemAdvanced)
QM_ENUM_COUNT_FROM_LAST(TUpdateStatus, usUpdatingValues)
QM_ENUM_COUNT_FROM_LAST(TGlyphMemberFormStyle, gmfsUVS)
QM_ENUM_COUNT_FROM_LAST(TGlyphSortBy, gsbGlyphReorderIndex)
QM_ENUM_COUNT_FROM_LAST(TCoverageKind, ckBoth)
QM_ENUM_COUNT_FROM_LAST(TGlyphMode, GM_DUMMY)

} // namespace qm
