#pragma once
// The glyph editor's tool cursors: 32 x 32 black-and-white pictures of our own, registered once with the
// screen's cursor list under the numbers the edit controller selects them by. Each hot spot is the pixel
// the mouse position refers to.

#include <QtCore/QPoint>

#include <array>
#include <cstdint>
#include <string_view>

namespace qm {

inline constexpr int32_t crZtZoomIn = 5;
inline constexpr int32_t crZtSelectContour = 7;
inline constexpr int32_t crZtSelectPoint = 8;
inline constexpr int32_t crZtMoveContour = 9;
inline constexpr int32_t crZtMovePoint = 10;
inline constexpr int32_t crZtRotate = 11;
inline constexpr int32_t crZtAddContour = 12;
inline constexpr int32_t crZtGuidelined = 13;
inline constexpr int32_t crZtDuplicate = 14;
inline constexpr int32_t crZtFreehand = 15;
inline constexpr int32_t crZtMeasure = 16;
inline constexpr int32_t crZtZoomOut = 17;
inline constexpr int32_t crZtKnife = 18;
inline constexpr int32_t crZtNewRectangle = 19;
inline constexpr int32_t crZtNewEllipse = 20;
inline constexpr int32_t crZtFreeDraw = 21;
inline constexpr int32_t crZtFreeDrawBusy = 22;
inline constexpr int32_t crZtPaintBucket = 23;
inline constexpr int32_t crZtSegment = 24;

inline constexpr int32_t kToolCursorSize = 32;

struct TToolCursorSpec {
    int32_t Number;
    std::u16string_view Name;
    QPoint HotSpot;
};

inline constexpr std::array<TToolCursorSpec, 19> kToolCursors = {{
    {crZtZoomIn, u"ZtZOOMIN", {14, 14}},
    {crZtSelectContour, u"ZtSELECTCONTOUR", {14, 11}},
    {crZtSelectPoint, u"ZtSELECTPOINT", {15, 15}},
    {crZtMoveContour, u"ZtMOVECONTOUR", {14, 11}},
    {crZtMovePoint, u"ZtMOVEPOINT", {15, 15}},
    {crZtRotate, u"ZtROTATE", {14, 11}},
    {crZtAddContour, u"ZtADDCONTOUR", {11, 21}},
    {crZtGuidelined, u"ZtGUIDELINED", {5, 2}},
    {crZtDuplicate, u"ZtDUPLICATE", {5, 2}},
    {crZtFreehand, u"ZtFREEHAND", {15, 15}},
    {crZtMeasure, u"ZtMEASURE", {11, 12}},
    {crZtZoomOut, u"ZtZOOMOUT", {14, 14}},
    {crZtKnife, u"ZtKNIFE", {9, 22}},
    {crZtNewRectangle, u"ZtNEWRECTANGLE", {8, 8}},
    {crZtNewEllipse, u"ZtNEWELLIPSE", {8, 8}},
    {crZtFreeDraw, u"ZtFREEDRAW", {15, 15}},
    {crZtFreeDrawBusy, u"ZtFREEDRAWBUSY", {15, 15}},
    {crZtPaintBucket, u"ZtPAINTBUCKET", {10, 22}},
    {crZtSegment, u"ZtSEGMENT", {5, 2}},
}};

// Registers every tool cursor with the screen's cursor list; the first call does it, later calls return
// at once. Needs the application object.
void RegisterToolCursors();

} // namespace qm
