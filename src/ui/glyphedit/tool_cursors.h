#pragma once
// The glyph editor's tool cursors: 32 x 32 black-and-white pictures of our own, registered once with the
// screen's cursor list under the numbers the edit controller selects them by. Each hot spot is the pixel
// the mouse position refers to.

#include "ui/glyphedit/cursor_ids.h"

#include <QtCore/QPoint>

#include <array>
#include <cstdint>
#include <string_view>

namespace qm {

inline constexpr int32_t kToolCursorSize = 32;

struct TToolCursorSpec {
    int32_t Number;
    std::u16string_view Name;
    QPoint HotSpot;
};

inline constexpr std::array<TToolCursorSpec, 19> kToolCursors = {{
    {glyphcursor::ZtZOOMIN, u"ZtZOOMIN", {14, 14}},
    {glyphcursor::ZtSELECTCONTOUR, u"ZtSELECTCONTOUR", {14, 11}},
    {glyphcursor::ZtSELECTPOINT, u"ZtSELECTPOINT", {15, 15}},
    {glyphcursor::ZtMOVECONTOUR, u"ZtMOVECONTOUR", {14, 11}},
    {glyphcursor::ZtMOVEPOINT, u"ZtMOVEPOINT", {15, 15}},
    {glyphcursor::ZtROTATE, u"ZtROTATE", {14, 11}},
    {glyphcursor::ZtADDCONTOUR, u"ZtADDCONTOUR", {11, 21}},
    {glyphcursor::ZtGUIDELINED, u"ZtGUIDELINED", {5, 2}},
    {glyphcursor::ZtDUPLICATE, u"ZtDUPLICATE", {5, 2}},
    {glyphcursor::ZtFREEHAND, u"ZtFREEHAND", {15, 15}},
    {glyphcursor::ZtMEASURE, u"ZtMEASURE", {11, 12}},
    {glyphcursor::ZtZOOMOUT, u"ZtZOOMOUT", {14, 14}},
    {glyphcursor::ZtKNIFE, u"ZtKNIFE", {9, 22}},
    {glyphcursor::ZtNEWRECTANGLE, u"ZtNEWRECTANGLE", {8, 8}},
    {glyphcursor::ZtNEWELLIPSE, u"ZtNEWELLIPSE", {8, 8}},
    {glyphcursor::ZtFREEDRAW, u"ZtFREEDRAW", {15, 15}},
    {glyphcursor::ZtFREEDRAWBUSY, u"ZtFREEDRAWBUSY", {15, 15}},
    {glyphcursor::ZtPAINTBUCKET, u"ZtPAINTBUCKET", {10, 22}},
    {glyphcursor::ZtSEGMENT, u"ZtSEGMENT", {5, 2}},
}};

// Registers every tool cursor with the screen's cursor list; the first call does it, later calls return
// at once. Needs the application object.
void RegisterToolCursors();

} // namespace qm
