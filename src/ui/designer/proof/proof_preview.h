#pragma once
// The proof window's picture without a toolkit: its geometry, picking glyphs of the
// breakpoint run with the mouse, the output line, the hint over a glyph and the font size's limits.

#include "rtl/geometry_types.h"

#include <cstdint>
#include <string>

namespace qm {

class TGlyphPositioningList;
class TGlyphRun;

// The font size spin's range and the size in the form.
inline constexpr int32_t kProofMinFontSize = 4;
inline constexpr int32_t kProofMaxFontSize = 512;
inline constexpr int32_t kProofDefaultFontSize = 24;
// The drag threshold and the picture's margins at 96 DPI.
inline constexpr int32_t kProofDragDistance = 3;
inline constexpr int32_t kProofPictureMargin = 10;
// The picture's bitmap is filled with RGB(192, 192, 192) before the run is drawn.
inline constexpr uint32_t kProofPictureColor = 0xFFC0C0C0u;
// The special fill's two colours (ARGB): glyphs and marks.
inline constexpr uint32_t kProofSpecialFillBase = 0x8066C2A5u;
inline constexpr uint32_t kProofSpecialFillMark = 0x808DA0CBu;
// The glyphs of the filter list.
inline constexpr uint32_t kProofHighlightColor = 0xFFD02020u;

// The spin value taken to the nearest integer (ties to even) and changed by aSteps (Ctrl + wheel: +1 up, -1
// down), within 4 .. 512.
int32_t ProofFontSizeAfterWheel(double aValue, int32_t aSteps);

// Pixels per font unit: size × 96 / (72 × units per em) × PPI / 96.
double ProofPreviewScale(int32_t aSize, int32_t aUnitsPerEm, int32_t aPPI);
// The picture's drawing area in a client area of aWidth × aHeight: left and right moved in and the top
// moved down by the margin (scaled, aMargin pixels).
TRect ProofDrawingArea(int32_t aWidth, int32_t aHeight, int32_t aMargin);

// The mouse, with the left button held, moved more than aDragDist pixels from aStart horizontally or
// vertically.
bool ProofDragStarted(TPoint aStart, TPoint aNow, int32_t aDragDist);
// The rectangle of two corners, left above right and top above bottom.
TRect ProofNormalizedRect(TPoint aA, TPoint aB);

// A release in the picture: after a drag every glyph of the run in the rectangle of the two points,
// otherwise the glyph at aEnd, if any. Without aShift the list is emptied first; the picked glyphs are
// merged into it (TGlyphPositioningList::Merge: a glyph in the list already leaves it).
void ProofPick(const TGlyphRun& aRun, bool aDragged, TPoint aStart, TPoint aEnd, bool aShift,
               TGlyphPositioningList& aFilterList);

// "/" and the glyph name of every glyph of every segment of the run, in order.
std::u16string ProofOutputText(const TGlyphRun& aRun);

// The hint over a control that shows a run: the name of the glyph at the point (empty when none) and
// whether the cursor is the hand point (the glyph has a last action of the shaping engine).
struct TGlyphRunHint {
    std::u16string Text;
    bool HandPoint = false;
};
TGlyphRunHint GlyphRunHintAt(const TGlyphRun* aRun, int32_t aX, int32_t aY);

} // namespace qm
