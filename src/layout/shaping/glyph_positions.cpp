// Screen geometry of a shaped run: placing the records of each segment with a pen, wrapping and
// aligning lines (or stacking columns in vertical text), hit testing, and tabular figures.
//
// Every rounding here goes half to even (RoundToInt), as the painters and the metrics tools expect the
// same cells on every platform.

#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontdata/records/global_metrics.h"
#include "fontdata/unicode/content_serial.h"
#include "fontdata/unicode/unicode_names.h"
#include "layout/shaping/run/glyph_positioning.h"
#include "layout/shaping/run/glyph_run.h"
#include "layout/shaping/run/script_segment.h"
#include "outline/glyph_layer.h"
#include "outline/glyph_layers.h"
#include "outline/outline_base.h"
#include "outline/outline_data.h"
#include "outline/outline_metrics.h"
#include "variation/base_layers.h"
#include "variation/layer_instances.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

namespace qm {

namespace {

constexpr bool IsStrongBidi(TBidiClass aClass) {
    return aClass == TBidiClass::bcLeftToRight || aClass == TBidiClass::bcRightToLeft ||
           aClass == TBidiClass::bcArabicLetter;
}

// The direction of the pen through a record, looked up by the record's bidi class and the direction
// before it (kBidiLeftToRight or not): kBidiLeftToRight when the pen goes on left to right after it (a
// strong class sets the direction, any other keeps it), kBidiPlaceLeftToRight when the record itself is
// placed left to right (as numbers are whatever the direction).
constexpr uint8_t kBidiLeftToRight = 1;
constexpr uint8_t kBidiPlaceLeftToRight = 2;
constexpr std::array<uint8_t, 512> kBidiPen = [] {
    std::array<uint8_t, 512> pen{};
    for (int32_t bidi = 0; bidi < 256; ++bidi) {
        const auto bidiClass = static_cast<TBidiClass>(bidi);
        const bool number =
            bidiClass == TBidiClass::bcEuropeanNumber || bidiClass == TBidiClass::bcArabicNumber;
        for (uint8_t before = 0; before < 2; ++before) {
            const uint8_t after = bidiClass == TBidiClass::bcLeftToRight ? kBidiLeftToRight
                                  : IsStrongBidi(bidiClass)              ? 0
                                                                         : before;
            pen[2 * bidi + before] =
                static_cast<uint8_t>(after | (after != 0 || number ? kBidiPlaceLeftToRight : 0));
        }
    }
    return pen;
}();

TFontContainer* SegmentFont(const TScriptSegment& aSegment) {
    return aSegment.Root() != nullptr ? aSegment.Root()->FontContainer() : nullptr;
}

int32_t UnitsPerEm(const TFontContainer* aFont) {
    return aFont != nullptr && aFont->GlobalMetrics() != nullptr ? aFont->GlobalMetrics()->fUnitsPerEm : 1000;
}

int32_t SafeLineHeight(const TFontContainer* aFont, const TVariationMetrics& aMetrics) {
    if (aFont != nullptr) {
        return aFont->GetSafeLineHeight(aMetrics);
    }
    const int32_t height = aMetrics.f_hcla - aMetrics.f_hcld;
    return height < 100 ? 1000 : height;
}

TOutlineMetrics* RecordMetrics(const TGlyphPositioning& aRecord) {
    return aRecord.InstanceLayer() != nullptr ? GetLayerMetrics(aRecord.InstanceLayer()) : nullptr;
}

TDoubleRect RecordInkBox(const TGlyphPositioning& aRecord) {
    TOutlineBase* outline =
        aRecord.InstanceLayer() != nullptr ? GetLayerOutline(aRecord.InstanceLayer()) : nullptr;
    return outline != nullptr ? outline->BoundingBox() : TDoubleRect();
}

// What every record of a segment takes whatever the layout does to it.
void SetRecordConstants(TGlyphPositioning& aRecord, int32_t aLineHeight, double aScale,
                        TGlyphDrawMode aMode) {
    aRecord.fLineHeight = aLineHeight;
    aRecord.fScale = aScale;
    aRecord.fGlyphDrawMode = aMode;
}

// The positions serial of the record's run, 0 for a record outside any.
uint64_t RunPositionsSerial(const TGlyphPositioning& aRecord) {
    const TGlyphRun* run = aRecord.fScriptSegment != nullptr ? aRecord.fScriptSegment->Root() : nullptr;
    return run != nullptr ? run->PositionsSerial() : 0;
}

// The cells the placement makes besides Left and Base: none (vertical text, which stacks its own),
// horizontal ones, horizontal ones and their extent (a line that cannot wrap and is aligned by it), or
// horizontal ones whose Top and Bottom are final too (where no line moves).
enum class TPlacedCells : uint8_t { pcNone, pcHorizontal, pcExtent, pcFinal };

struct TPlacement {
    double PenX;
    double PenY;
    double Scale;
    double Ascent;
    double Descent;
    int32_t LineHeight;
    TGlyphDrawMode DrawMode;
    // Found with pcExtent: the smallest Left and the largest Right of the records.
    double SmallestLeft = std::numeric_limits<double>::max();
    double LargestRight = std::numeric_limits<double>::lowest();
};

// Places every record with the pen, in order, starting in the segment's direction.
template <TPlacedCells kCells>
void PlaceRecords(const std::vector<TGlyphPositioning*>& aRecords, bool aLeftToRight,
                  TPlacement& aPlacement) {
    const double scale = aPlacement.Scale;
    double penX = aPlacement.PenX;
    const double penY = aPlacement.PenY;
    uint8_t direction = aLeftToRight ? kBidiLeftToRight : 0;
    for (TGlyphPositioning* record : aRecords) {
        const uint8_t pen = kBidiPen[2 * static_cast<size_t>(record->BidiClass()) + direction];
        direction = pen & kBidiLeftToRight;
        // The attachment target: the cursive predecessor, else the mark's base.
        TGlyphPositioning* target = record->PlacementGlyphMarkPos();
        if (record->ConnectGlyphCursPrev() != nullptr) [[unlikely]] {
            target = record->ConnectGlyphCursPrev();
        }
        const int32_t width = record->AdvanceWidth();
        const int16_t xAdvance = record->XAdvance();
        const double advance = (width + xAdvance) * scale;
        // What moves the pen: a glyph GDEF classes as a mark has no advance, not even one the lookups
        // gave it (its width is zeroed after positioning, as every shaper of our scripts does it); any
        // other glyph keeps its advance, whatever its character's category.
        const bool zeroedMark = xAdvance != 0 && record->ActsAsMark();
        const double penAdvance = zeroedMark ? 0.0 : advance;
        // A glyph attached to a base stands at the base's anchor while the pen goes on from where it
        // was; a cursive glyph takes the pen along.
        const bool onBase = target != nullptr && record->ConnectGlyphCursPrev() == nullptr;
        double left = penX;
        double base = penY;
        if ((pen & kBidiPlaceLeftToRight) != 0) {
            if (target != nullptr) [[unlikely]] {
                left = target->fLeft;
                base = target->fBase;
                if (record->PlacementGlyphAdjkPos() != nullptr) {
                    left += (target->AdvanceWidth() + target->XAdvance()) * scale;
                }
            }
            left += record->XPlacementMrk() * scale;
            base -= record->YPlacement() * scale;
            if ((width | xAdvance) != 0 && !zeroedMark) {
                penX = onBase ? penX + penAdvance : left + penAdvance;
            }
        } else {
            penX -= penAdvance;
            left = target != nullptr ? target->fLeft : penX;
            base = target != nullptr ? target->fBase : penY;
            base -= record->YPlacement() * scale;
            left += record->XPlacementMrk() * scale;
            if (!record->ActsAsMark() && !onBase) {
                penX = left;
            }
        }
        left += record->XPlacementVal() * scale;
        record->fLeft = left;
        record->fBase = base;
        if constexpr (kCells != TPlacedCells::pcNone) {
            // A horizontal cell is the advance from where the record stands now.
            const double right = left + advance;
            record->fRight = right;
            if constexpr (kCells == TPlacedCells::pcExtent) {
                aPlacement.SmallestLeft = std::min(aPlacement.SmallestLeft, left);
                aPlacement.LargestRight = std::max(aPlacement.LargestRight, right);
            }
        }
        if constexpr (kCells == TPlacedCells::pcFinal) {
            record->fTop = base - aPlacement.Ascent;
            record->fBottom = base - aPlacement.Descent;
        }
        SetRecordConstants(*record, aPlacement.LineHeight, scale, aPlacement.DrawMode);
    }
}

} // namespace

struct TScriptSegment::TPlacedLine {
    double Ascent = 0;
    double Descent = 0;
    // No line moves: Top and Bottom were set with the placement.
    bool Final = false;
    // The line cannot wrap, and these are the smallest Left and the largest Right of all its records.
    bool HasExtent = false;
    double SmallestLeft = 0;
    double LargestRight = 0;
};

// ---------------------------------------------------------------------------------------------------
// TGlyphPositioning

void TGlyphPositioning::Scroll(double aX, double aY) {
    fLeft += aX;
    fRight += aX;
    fBase += aY;
    fTop += aY;
    fBottom += aY;
}

void TGlyphPositioning::ResetPosition() {
    fLeft = 0;
    fBase = 0;
    fXAdvance = 0;
    fYAdvance = 0;
    fXPlacementVal = 0;
    fXPlacementMrk = 0;
    fYPlacement = 0;
    ForgetOutlineBox();
}

TDoubleRect TGlyphPositioning::OutlineBoundingBox() {
    const uint64_t serial = RunPositionsSerial(*this) + 1;
    if (fOutlineBoxSerial != serial) {
        fOutlineBoxSerial = serial;
        TGlyphLayerNew* layer = fInstanceLayer;
        // The layer's box has y growing upward: its Top is yMin and its Bottom yMax.
        const TDoubleRect box = layer != nullptr ? layer->BoundingBoxByMode(fGlyphDrawMode) : TDoubleRect();
        const double yMin = std::min(box.Top, box.Bottom);
        const double yMax = std::max(box.Top, box.Bottom);
        fOutlineBoundingBox = {fLeft + box.Left * fScale, fBase - yMax * fScale, fLeft + box.Right * fScale,
                               fBase - yMin * fScale};
    }
    return fOutlineBoundingBox;
}

bool TGlyphPositioning::HasOutlines() const {
    TOutlineBase* outline = fInstanceLayer != nullptr ? GetLayerOutline(fInstanceLayer) : nullptr;
    return outline != nullptr && outline->HasOutlines();
}

bool TGlyphPositioning::InBoundingBox(const TPointF& aPos) {
    const TDoubleRect box = OutlineBoundingBox();
    const double x = aPos.X * fScale;
    const double y = aPos.Y * fScale;
    return x >= box.Left && x <= box.Right && y >= box.Top && y <= box.Bottom;
}

bool TGlyphPositioning::InCell(const TPointF& aPos) const {
    const double x = aPos.X * fScale;
    const double y = aPos.Y * fScale;
    return x >= fLeft && x <= fRight && y >= fTop && y <= fBottom;
}

bool TGlyphPositioning::GlyphAtPos(const TPointF& aPos, bool aPrecise) {
    if (!InBoundingBox(aPos)) {
        return false;
    }
    if (!aPrecise || fGlyphDrawMode == TGlyphDrawMode::gdmColorSVG ||
        fGlyphDrawMode == TGlyphDrawMode::gdmColorSBIX) {
        return true;
    }
    TGlyphLayerNew* layer = fInstanceLayer;
    if (layer == nullptr || fScale == 0) {
        return false;
    }
    return layer->OutlineAtPos({aPos.X - fLeft / fScale, fBase / fScale - aPos.Y});
}

bool TGlyphPositioning::GlyphInRect(const TRect& aRect) {
    const TDoubleRect box = OutlineBoundingBox();
    const int32_t left = RoundToInt(box.Left);
    const int32_t top = RoundToInt(box.Top);
    const int32_t right = RoundToInt(box.Right);
    const int32_t bottom = RoundToInt(box.Bottom);
    return left < aRect.Right && aRect.Left < right && top < aRect.Bottom && aRect.Top < bottom;
}

TRect TGlyphPositioning::SelectedRect() const {
    return {RoundToInt(fLeft), RoundToInt(fTop), RoundToInt(fRight), RoundToInt(fBottom)};
}

void TGlyphPositioningList::Merge(const TGlyphPositioningList& aOtherList) {
    for (TGlyphPositioning* record : aOtherList) {
        const int32_t index = IndexOf(record);
        if (index >= 0) {
            Delete(index);
        } else {
            Add(record);
        }
    }
}

// ---------------------------------------------------------------------------------------------------
// TScriptSegment

TLeftRight TScriptSegment::Alignment() const {
    for (const TGlyphPositioning* record : *this) {
        if (IsStrongBidi(record->BidiClass())) {
            return record->BidiClass() == TBidiClass::bcLeftToRight ? TLeftRight::taLeftJustify
                                                                    : TLeftRight::taRightJustify;
        }
    }
    return LTR() ? TLeftRight::taLeftJustify : TLeftRight::taRightJustify;
}

void TScriptSegment::Scroll(double aX, double aY) {
    for (TGlyphPositioning* record : *this) {
        record->Scroll(aX, aY);
    }
}

void TScriptSegment::Adjust(double aDX) {
    for (TGlyphPositioning* record : *this) {
        record->fLeft += aDX;
    }
}

void TScriptSegment::ResetPositions() {
    for (TGlyphPositioning* record : *this) {
        record->ResetPosition();
    }
}

void TScriptSegment::MoveRecords(int32_t aFrom, int32_t aTo, double aDX, double aDY) {
    const std::vector<TGlyphPositioning*>& records = Vector();
    for (int32_t k = std::max(aFrom, 0); k <= aTo && k < Count(); ++k) {
        records[static_cast<size_t>(k)]->Scroll(aDX, aDY);
    }
}

void TScriptSegment::CalcPositions(const TRect& aRect, double aScale, const TPointF& aOrigin,
                                   const TDoubleRect& aCurrentPos, bool aFirst, bool aSingleLine,
                                   bool aAutoWrap, TWritingMode aWritingMode, TLeftRight aAlign,
                                   const TVariationMetrics& aActiveMetrics, TGlyphDrawMode aGlyphDrawMode,
                                   bool& aIsNewLine) {
    if (Count() == 0) {
        fNextPos = aCurrentPos;
        return;
    }
    TFontContainer* font = SegmentFont(*this);
    const bool allInstances = fRoot != nullptr && fRoot->AllInstances();
    const int32_t unitsPerEm = UnitsPerEm(font);
    const double lineAdvance = RoundToInt(SafeLineHeight(font, aActiveMetrics) * aScale);
    const double ascent = RoundToInt(aActiveMetrics.f_hcla * aScale);
    const double descent = RoundToInt(aActiveMetrics.f_hcld * aScale);
    const double padding = static_cast<double>(unitsPerEm / 8) * aScale;
    const int32_t lineHeight = static_cast<int32_t>(lineAdvance);
    const double penX = aCurrentPos.Left;
    const double penY = aCurrentPos.Top;
    const bool vertical = aWritingMode != TWritingMode::wmHorizontalTB;
    // A line that cannot wrap never moves down, and the first segment of a left-aligned left-to-right
    // line does not move at all: there a record's cell is final as soon as it is placed. Any other such
    // line is aligned by its extent, which the placement finds.
    const bool unwrapped = !vertical && !allInstances && (aSingleLine || !aAutoWrap);
    const bool leftAligned = aAlign == TLeftRight::taLeftJustify;
    TPlacedLine placed;
    placed.Ascent = ascent;
    placed.Descent = descent;
    placed.Final = unwrapped && LTR() && leftAligned && aFirst;
    placed.HasExtent = unwrapped && !(LTR() && leftAligned);
    const std::vector<TGlyphPositioning*>& records = Vector();

    // Placement.
    if (allInstances) {
        TGlyphPositioning* first = records.front();
        first->fLeft = penX + padding - RecordInkBox(*first).Left * aScale;
        first->fBase = penY;
    } else {
        TPlacement placement{penX, penY, aScale, ascent, descent, lineHeight, aGlyphDrawMode};
        if (vertical) {
            PlaceRecords<TPlacedCells::pcNone>(records, LTR(), placement);
        } else if (placed.Final) {
            PlaceRecords<TPlacedCells::pcFinal>(records, LTR(), placement);
        } else if (placed.HasExtent) {
            PlaceRecords<TPlacedCells::pcExtent>(records, LTR(), placement);
            placed.SmallestLeft = placement.SmallestLeft;
            placed.LargestRight = placement.LargestRight;
        } else {
            PlaceRecords<TPlacedCells::pcHorizontal>(records, LTR(), placement);
        }
    }

    // Cells (horizontal ones without all instances were made with the placement).
    if (allInstances || vertical) {
        double verticalPen = aCurrentPos.Top;
        for (TGlyphPositioning* record : records) {
            if (allInstances) {
                const TDoubleRect ink = RecordInkBox(*record);
                record->fRight = record->fLeft + 2 * padding + (ink.Right - ink.Left) * aScale;
                SetRecordConstants(*record, lineHeight, aScale, aGlyphDrawMode);
            } else {
                const TOutlineMetrics* metrics = RecordMetrics(*record);
                const double width = metrics != nullptr ? metrics->ValueAW() : 0;
                const double height = metrics != nullptr ? metrics->ValueAH() : 0;
                record->fRight = aCurrentPos.Right;
                record->fLeft = record->fRight - width * aScale;
                record->fTop = verticalPen;
                const bool ownHeight = font != nullptr && font->IncludesVertical() && height > 0;
                record->fBottom = record->fTop + (ownHeight ? height : unitsPerEm) * aScale;
                verticalPen = record->fBottom;
            }
        }
    }

    switch (aWritingMode) {
    case TWritingMode::wmHorizontalTB:
        LayoutHorizontal(aRect, aOrigin, aCurrentPos, aFirst, aSingleLine, aAutoWrap, aAlign, lineAdvance,
                         placed, aIsNewLine);
        break;
    case TWritingMode::wmVerticalRL:
        LayoutVertical(aRect, aCurrentPos, aSingleLine, aAutoWrap, lineAdvance, aIsNewLine);
        for (TGlyphPositioning* record : records) {
            const TOutlineMetrics* metrics = RecordMetrics(*record);
            record->fBase = record->fTop;
            if (font != nullptr && font->IncludesVertical()) {
                record->fBase += -ascent + (metrics != nullptr ? metrics->VerticalOffset() : 0) * aScale;
            }
        }
        break;
    case TWritingMode::wmVerticalLR:
        // Cells only: no column layout, and the next segment's position is left as it was.
        break;
    }
}

void TScriptSegment::LayoutHorizontal(const TRect& aRect, const TPointF& aOrigin, TDoubleRect aLine,
                                      bool aFirst, bool aSingleLine, bool aAutoWrap, TLeftRight aAlign,
                                      double aLineAdvance, const TPlacedLine& aPlaced, bool& aIsNewLine) {
    const bool allInstances = fRoot != nullptr && fRoot->AllInstances();
    const bool ltr = LTR();
    const bool left = aAlign == TLeftRight::taLeftJustify;
    double lineY = aLine.Top;
    const int32_t count = Count();
    const int32_t lastIndex = count - 1;
    // Read in place: every index below is one of the records'.
    const std::vector<TGlyphPositioning*>& records = Vector();
    auto at = [&records](int32_t aIndex) { return records[static_cast<size_t>(aIndex)]; };
    int32_t s = 0;
    if (aSingleLine || !aAutoWrap) {
        // Nothing wraps: the walk would only clear the new-line flag at the first possible wrap point.
        if (allInstances || std::any_of(records.begin(), records.end(), [](const TGlyphPositioning* aRecord) {
                return !aRecord->ActsAsMark() && !aRecord->IsSpaceChar();
            })) {
            aIsNewLine = false;
        }
    } else {
        int32_t w = 0;
        int32_t b = -1;
        int32_t i = 0;
        while (i < count) {
            TGlyphPositioning* record = at(i);
            if (!allInstances) {
                const bool mark = record->ActsAsMark();
                const bool space = record->IsSpaceChar();
                if (mark || space) {
                    if (space && !mark && i > 0 && !at(i - 1)->IsSpaceChar()) {
                        w = i - 1;
                    }
                    ++i;
                    continue;
                }
            }
            bool full = false;
            if (aIsNewLine) {
                aIsNewLine = false;
            } else {
                const double width = aLine.Right - aLine.Left;
                full = ltr ? width <= at(i)->fRight - at(s)->fLeft : width <= at(s)->fRight - at(i)->fLeft;
                if (full) {
                    aIsNewLine = true;
                    lineY += aLineAdvance;
                    if (b < 0 && (aLine.Left != aRect.Left || aLine.Right != aRect.Right)) {
                        // The line was begun by an earlier segment: this segment's part moves down whole.
                        i = s;
                    } else {
                        if (b > w) {
                            i = b;
                        }
                        double dx = 0;
                        if (left) {
                            dx = ltr ? aLine.Left - at(s)->fLeft : aLine.Left - at(w)->fLeft;
                        } else {
                            dx = ltr ? aLine.Right - at(w)->fRight : aLine.Right - at(s)->fRight;
                        }
                        MoveRecords(s, i - 1, dx, 0);
                    }
                    aLine.Left = aRect.Left;
                    aLine.Right = aRect.Right;
                    s = i;
                    w = i;
                    const double dx = ltr ? aRect.Left - at(i)->fLeft : aRect.Left - at(i)->fRight;
                    MoveRecords(i, lastIndex, dx, aLineAdvance);
                }
            }
            if (i > 0 && at(i - 1)->IsSpaceChar()) {
                b = i;
            }
            if (!full) {
                ++i;
            }
        }
    }

    // The last line, s to the end, moves sideways, except the start of a left-aligned left-to-right line.
    const bool moves = !(left && ltr && s == 0 && aFirst);
    double dx = 0;
    if (moves) {
        if (left && ltr) {
            dx = aLine.Left - at(s)->fLeft;
        } else {
            // Without wrapping the last line is the whole segment, whose extent the placement found.
            double smallestLeft = aPlaced.SmallestLeft;
            double largestRight = aPlaced.LargestRight;
            if (!aPlaced.HasExtent) {
                smallestLeft = std::numeric_limits<double>::max();
                largestRight = std::numeric_limits<double>::lowest();
                for (int32_t k = s; k <= lastIndex; ++k) {
                    smallestLeft = std::min(smallestLeft, at(k)->fLeft);
                    largestRight = std::max(largestRight, at(k)->fRight);
                }
            }
            dx = left ? aLine.Left - smallestLeft : aLine.Right - largestRight;
        }
    }
    // Top and Bottom follow the final Base, so the pass that sets them makes that move as well; records
    // placed where they stay have theirs already.
    auto setTopAndBottom = [&aPlaced](TGlyphPositioning* aRecord) {
        aRecord->fTop = aRecord->fBase - aPlaced.Ascent;
        aRecord->fBottom = aRecord->fBase - aPlaced.Descent;
    };
    const int32_t moveFrom = moves ? s : count;
    for (int32_t k = aPlaced.Final ? moveFrom : 0; k < moveFrom; ++k) {
        setTopAndBottom(at(k));
    }
    for (int32_t k = moveFrom; k < count; ++k) {
        TGlyphPositioning* record = at(k);
        record->Scroll(dx, 0);
        setTopAndBottom(record);
    }
    fNextPos = aLine;
    if (left) {
        fNextPos.Left = ltr ? at(lastIndex)->fRight : at(s)->fRight;
        fNextPos.Right = aRect.Right;
    } else {
        fNextPos.Left = aRect.Left;
        fNextPos.Right = ltr ? at(s)->fLeft : at(lastIndex)->fLeft;
    }
    if (EndsWithNewLine() && !aIsNewLine && !aSingleLine) {
        aIsNewLine = true;
        lineY += aLineAdvance;
        fNextPos.Left = aOrigin.X;
        fNextPos.Right = aRect.Right;
    }
    fNextPos.Bottom = aRect.Bottom;
    fNextPos.Top = lineY;
}

void TScriptSegment::LayoutVertical(const TRect& aRect, TDoubleRect aLine, bool aSingleLine, bool aAutoWrap,
                                    double aLineAdvance, bool& aIsNewLine) {
    const bool allInstances = fRoot != nullptr && fRoot->AllInstances();
    const int32_t count = Count();
    const int32_t lastIndex = count - 1;
    int32_t s = 0;
    int32_t w = 0;
    int32_t b = -1;
    int32_t i = 0;
    while (i < count) {
        TGlyphPositioning* record = Items(i);
        if (!allInstances && (record->ActsAsMark() || record->IsSpaceChar())) {
            if (record->IsSpaceChar() && !record->ActsAsMark() && i > 0 && !Items(i - 1)->IsSpaceChar()) {
                w = i - 1;
            }
            ++i;
            continue;
        }
        bool full = false;
        if (aSingleLine || aIsNewLine || !aAutoWrap) {
            aIsNewLine = false;
        } else {
            full = aLine.Bottom - aLine.Top <= Items(i)->fBottom - Items(s)->fTop;
            if (full) {
                aIsNewLine = true;
                if (b < 0 && (aLine.Top != aRect.Top || aLine.Bottom != aRect.Bottom)) {
                    i = s;
                } else {
                    if (b > w) {
                        i = b;
                    }
                    MoveRecords(s, i - 1, 0, aLine.Top - Items(s)->fTop);
                    s = i;
                }
                aLine.Top = aRect.Top;
                aLine.Bottom = aRect.Bottom;
                // The next column lies to the left.
                MoveRecords(s, lastIndex, -aLineAdvance, aRect.Top - Items(s)->fTop);
                w = s;
                i = s;
            }
        }
        if (i > 0 && Items(i - 1)->IsSpaceChar()) {
            b = i;
        }
        if (!full) {
            ++i;
        }
    }
    MoveRecords(s, lastIndex, 0, aLine.Top - Items(s)->fTop);
    fNextPos = aLine;
    fNextPos.Top = aRect.Top;
    fNextPos.Bottom = Items(lastIndex)->fBottom;
    fNextPos.Left = aRect.Left;
}

TGlyphPositioning* TScriptSegment::GlyphAtPos(const TPointF& aPos, bool aPrecise) const {
    for (TGlyphPositioning* record : *this) {
        if (record->HasOutlines() && record->ActsAsMark() && record->GlyphAtPos(aPos, aPrecise)) {
            return record;
        }
    }
    for (TGlyphPositioning* record : *this) {
        if (record->HasOutlines() && !record->ActsAsMark() && record->GlyphAtPos(aPos, aPrecise)) {
            return record;
        }
    }
    for (TGlyphPositioning* record : *this) {
        if (!record->HasOutlines() && record->InCell(aPos)) {
            return record;
        }
    }
    return nullptr;
}

void TScriptSegment::AddGlyphsInRect(const TRect& aRect, TGlyphPositioningList& aList) const {
    for (TGlyphPositioning* record : *this) {
        if (record->GlyphInRect(aRect)) {
            aList.Add(record);
        }
    }
}

// ---------------------------------------------------------------------------------------------------
// TGlyphRun

void TGlyphRun::CalcPositions(const TRect& aRect, double aScale, const TPointF& aOrigin, bool aSingleLine,
                              bool aAutoWrap, TWritingMode aWritingMode,
                              const TVariationMetrics& aActiveMetrics, bool aFixBaseLine,
                              bool aForceLeftJustify, TGlyphDrawMode aGlyphDrawMode) {
    // Every record's outline box is forgotten: a box is kept only with the serial it was computed at.
    fPositionsSerial = NextContentSerial();
    if (Count() == 0) {
        return;
    }
    fScale = aScale;
    fOrigin = aOrigin;
    const int32_t ascent = RoundToInt(aActiveMetrics.f_hcla * aScale);
    if (aFixBaseLine) {
        fOrigin.Y = static_cast<float>(fOrigin.Y + ascent);
    }
    TRect layout = aRect;
    layout.Left = RoundToInt(fOrigin.X);
    layout.Top = RoundToInt(fOrigin.Y);
    TDoubleRect current{static_cast<double>(layout.Left), static_cast<double>(layout.Top),
                        static_cast<double>(aRect.Right), static_cast<double>(aRect.Bottom)};
    const TLeftRight align = aForceLeftJustify ? TLeftRight::taLeftJustify : Items(0)->Alignment();
    bool isNewLine = true;
    for (int32_t k = 0; k < Count(); ++k) {
        Items(k)->CalcPositions(layout, aScale, fOrigin, current, k == 0, aSingleLine, aAutoWrap,
                                aWritingMode, align, aActiveMetrics, aGlyphDrawMode, isNewLine);
        current = Items(k)->NextPos();
    }
    const int32_t lastLineY = RoundToInt(current.Top);
    fBottom = lastLineY - ascent;
    const int32_t lineHeight = RoundToInt(SafeLineHeight(fFontContainer, aActiveMetrics) * aScale);
    fLineCount = lineHeight <= 0 ? 1 : lastLineY / lineHeight + 1;
}

void TGlyphRun::Scroll(double aX, double aY) {
    for (TScriptSegment* segment : *this) {
        segment->Scroll(aX, aY);
    }
}

void TGlyphRun::Adjust(double aDX) {
    for (TScriptSegment* segment : *this) {
        segment->Adjust(aDX);
    }
}

void TGlyphRun::ResetPositions() {
    for (TScriptSegment* segment : *this) {
        segment->ResetPositions();
    }
}

TGlyphPositioning* TGlyphRun::GlyphAtPos(double aX, double aY, bool aPrecise) const {
    if (fScale == 0) {
        return nullptr;
    }
    return GlyphAtPos(TPointF{static_cast<float>(aX / fScale), static_cast<float>(aY / fScale)}, aPrecise);
}

TGlyphPositioning* TGlyphRun::GlyphAtPos(const TPointF& aPos, bool aPrecise) const {
    for (const TScriptSegment* segment : *this) {
        if (TGlyphPositioning* record = segment->GlyphAtPos(aPos, aPrecise)) {
            return record;
        }
    }
    return nullptr;
}

void TGlyphRun::AddGlyphsInRect(const TRect& aRect, TGlyphPositioningList& aList) const {
    for (const TScriptSegment* segment : *this) {
        segment->AddGlyphsInRect(aRect, aList);
    }
}

void TGlyphRun::TabularFigures(int32_t aSetting, double aUpemPerc) {
    auto isDigit = [](int32_t aCodePoint) { return aCodePoint >= 0x30 && aCodePoint <= 0x39; };
    if (aSetting == 2) {
        for (TScriptSegment* segment : *this) {
            for (TGlyphPositioning* record : *segment) {
                if (isDigit(record->OriginalCodepoint())) {
                    record->fXAdvance = 0;
                }
            }
        }
        return;
    }
    if (aSetting != 0 || fFontContainer == nullptr) {
        return;
    }
    int32_t glyphs = 0;
    int64_t inkSum = 0;
    for (int32_t digit = 0x30; digit <= 0x39; ++digit) {
        TGlyphContainer* glyph = nullptr;
        if (fFontContainer->GlyphByCodepoint(digit, glyph) && glyph->Layers() != nullptr) {
            TOutlineBase* outline = glyph->Layers()->MainOutline();
            const TDoubleRect ink = outline != nullptr ? outline->BoundingBox() : TDoubleRect();
            inkSum += RoundToInt(ink.Right - ink.Left);
            ++glyphs;
        }
    }
    if (glyphs == 0) {
        return;
    }
    const int32_t tabular = RoundToInt((aUpemPerc + 1) * 1.05 * static_cast<double>(inkSum) / glyphs);
    for (TScriptSegment* segment : *this) {
        for (TGlyphPositioning* record : *segment) {
            TGlyphContainer* glyph = nullptr;
            if (!isDigit(record->OriginalCodepoint()) ||
                !fFontContainer->GlyphByCodepoint(record->OriginalCodepoint(), glyph)) {
                continue;
            }
            const TBaseLayer* segmentLayer = segment->LayerInstance()->Layer();
            TGlyphLayerMaster* layer = segmentLayer != nullptr ? glyph->Layers()->FindByLayer(segmentLayer)
                                                               : glyph->Layers()->DefaultMaster();
            if (layer == nullptr) {
                continue;
            }
            TOutlineBase* outline = GetLayerOutline(layer);
            const TDoubleRect ink = outline != nullptr ? outline->BoundingBox() : TDoubleRect();
            const TOutlineMetrics* metrics = GetLayerMetrics(layer);
            record->fXAdvance = static_cast<int16_t>(record->fXAdvance + tabular - record->AdvanceWidth());
            record->fXPlacementVal = static_cast<int16_t>((tabular - RoundToInt(ink.Right - ink.Left)) / 2 -
                                                          (metrics != nullptr ? metrics->IntValueLSB() : 0));
        }
    }
}

} // namespace qm
