/*
 * Does the arithmetic and glyph picking behind the proof picture, keeping no state between calls.
 * A mouse release goes through ProofPick, which gathers glyphs from the run and merges them into
 * the caller's filter list.
 */
#include "ui/designer/proof/proof_preview.h"

#include "fontdata/records/font_data_types.h"
#include "layout/shaping/run/glyph_positioning.h"
#include "layout/shaping/run/glyph_run.h"
#include "layout/shaping/run/script_segment.h"
#include "ui/dialogs/dialog_scaling.h"

#include <algorithm>
#include <cstdlib>

namespace qm {

int32_t ProofFontSizeAfterWheel(double aValue, int32_t aSteps) {
    // The sum is made in 64 bits so that a large step count cannot overflow before the clamp. A
    // value of 24.5 with one step up gives 24 + 1 = 25, and 512 with one step up stays 512.
    const int64_t size = static_cast<int64_t>(RoundToInt(aValue)) + aSteps;
    return static_cast<int32_t>(std::clamp<int64_t>(size, kProofMinFontSize, kProofMaxFontSize));
}

double ProofPreviewScale(int32_t aSize, int32_t aUnitsPerEm, int32_t aPPI) {
    if (aUnitsPerEm <= 0) {
        return 0;
    }
    // Size 24 with 1000 units per em at 96 PPI gives 0.032, so a full em is 32 pixels high; at 192
    // PPI it is 64.
    return aSize * 96.0 / (72.0 * aUnitsPerEm) * aPPI / 96.0;
}

TRect ProofDrawingArea(int32_t aWidth, int32_t aHeight, int32_t aMargin) {
    return {aMargin, aMargin, aWidth - aMargin, aHeight};
}

bool ProofDragStarted(TPoint aStart, TPoint aNow, int32_t aDragDist) {
    // The comparison is strict: with a distance of 3, a move of 3 pixels is still a click and 4
    // starts a drag.
    return std::abs(aNow.X - aStart.X) > aDragDist || std::abs(aNow.Y - aStart.Y) > aDragDist;
}

TRect ProofNormalizedRect(TPoint aA, TPoint aB) {
    return {std::min(aA.X, aB.X), std::min(aA.Y, aB.Y), std::max(aA.X, aB.X), std::max(aA.Y, aB.Y)};
}

void ProofPick(const TGlyphRun& aRun, bool aDragged, TPoint aStart, TPoint aEnd, bool aShift,
               TGlyphPositioningList& aFilterList) {
    TGlyphPositioningList picked;
    if (aDragged) {
        aRun.AddGlyphsInRect(ProofNormalizedRect(aStart, aEnd), picked);
    } else if (TGlyphPositioning* record = aRun.GlyphAtPos(aEnd.X, aEnd.Y, false)) {
        picked.Add(record);
    }
    // A click on empty space therefore empties the list without Shift and leaves it as it was with
    // Shift.
    if (!aShift) {
        aFilterList.Clear();
    }
    aFilterList.Merge(picked);
}

std::u16string ProofOutputText(const TGlyphRun& aRun) {
    std::u16string text;
    for (const TScriptSegment* segment : aRun) {
        for (const TGlyphPositioning* record : *segment) {
            text += u'/';
            text += record->GlyphName();
        }
    }
    return text;
}

TGlyphRunHint GlyphRunHintAt(const TGlyphRun* aRun, int32_t aX, int32_t aY) {
    TGlyphRunHint hint;
    const TGlyphPositioning* record = aRun != nullptr ? aRun->GlyphAtPos(aX, aY, false) : nullptr;
    if (record != nullptr) {
        hint.Text = record->GlyphName();
        hint.HandPoint = record->LastAction() != nullptr;
    }
    return hint;
}

} // namespace qm
