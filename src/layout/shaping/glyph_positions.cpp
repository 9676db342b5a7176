// Screen geometry of a shaped run: placing the records of each segment with a pen, wrapping and
// aligning lines (or stacking columns in vertical text), hit testing, and tabular figures.
//
// Every rounding here goes half to even (RoundToInt), as the painters and the metrics tools expect the
// same cells on every platform.

#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontdata/global_metrics.h"
#include "fontdata/unicode_names.h"
#include "layout/shaping/glyph_positioning.h"
#include "layout/shaping/glyph_run.h"
#include "layout/shaping/script_segment.h"
#include "outline/glyph_layer.h"
#include "outline/glyph_layers.h"
#include "outline/outline_base.h"
#include "outline/outline_data.h"
#include "outline/outline_metrics.h"
#include "variation/base_layers.h"
#include "variation/layer_instances.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace qm {

namespace {

bool IsStrongBidi(TBidiClass aClass) {
    return aClass == TBidiClass::bcLeftToRight || aClass == TBidiClass::bcRightToLeft ||
           aClass == TBidiClass::bcArabicLetter;
}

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

} // namespace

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
    fBoundingBoxRetrieved = false;
}

TDoubleRect TGlyphPositioning::OutlineBoundingBox() {
    if (!fBoundingBoxRetrieved) {
        fBoundingBoxRetrieved = true;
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
    double penX = aCurrentPos.Left;
    const double penY = aCurrentPos.Top;
    const bool vertical = aWritingMode != TWritingMode::wmHorizontalTB;

    // Placement.
    if (allInstances) {
        TGlyphPositioning* first = Items(0);
        first->fLeft = penX + padding - RecordInkBox(*first).Left * aScale;
        first->fBase = penY;
    } else {
        bool leftToRight = LTR();
        for (TGlyphPositioning* record : *this) {
            TGlyphPositioning* target = record->ConnectGlyphCursPrev() != nullptr
                                            ? record->ConnectGlyphCursPrev()
                                            : record->PlacementGlyphMarkPos();
            if (IsStrongBidi(record->BidiClass())) {
                leftToRight = record->BidiClass() == TBidiClass::bcLeftToRight;
            }
            const int32_t width = record->AdvanceWidth();
            const double advance = (width + record->XAdvance()) * aScale;
            if (record->BidiClass() == TBidiClass::bcEuropeanNumber ||
                record->BidiClass() == TBidiClass::bcArabicNumber || leftToRight) {
                if (target != nullptr) {
                    record->fLeft = target->fLeft;
                    record->fBase = target->fBase;
                    if (record->PlacementGlyphAdjkPos() != nullptr) {
                        record->fLeft += (target->AdvanceWidth() + target->XAdvance()) * aScale;
                    }
                } else {
                    record->fLeft = penX;
                    record->fBase = penY;
                }
                record->fLeft += record->XPlacementMrk() * aScale;
                record->fBase -= record->YPlacement() * aScale;
                if ((width != 0 || record->XAdvance() != 0) &&
                    record->OriginalGeneralCategory() != TGeneralCategory::gcNonspacingMark) {
                    penX = record->fLeft + advance;
                }
            } else {
                penX -= advance;
                record->fLeft = target != nullptr ? target->fLeft : penX;
                record->fBase = target != nullptr ? target->fBase : penY;
                record->fBase -= record->YPlacement() * aScale;
                record->fLeft += record->XPlacementMrk() * aScale;
                if (!record->ActsAsMark()) {
                    penX = record->fLeft;
                }
            }
            record->fLeft += record->XPlacementVal() * aScale;
            // A horizontal cell is the advance from where the record stands now.
            if (!vertical) {
                record->fRight = record->fLeft + advance;
            }
        }
    }

    // Cells (horizontal ones without all instances were made with the placement).
    double verticalPen = aCurrentPos.Top;
    for (TGlyphPositioning* record : *this) {
        if (allInstances) {
            const TDoubleRect ink = RecordInkBox(*record);
            record->fRight = record->fLeft + 2 * padding + (ink.Right - ink.Left) * aScale;
        } else if (vertical) {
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
        record->fLineHeight = static_cast<int32_t>(lineAdvance);
    }

    switch (aWritingMode) {
    case TWritingMode::wmHorizontalTB:
        LayoutHorizontal(aRect, aOrigin, aCurrentPos, aFirst, aSingleLine, aAutoWrap, aAlign, lineAdvance,
                         aIsNewLine);
        for (TGlyphPositioning* record : *this) {
            record->fTop = record->fBase - ascent;
            record->fBottom = record->fBase - descent;
            record->fScale = aScale;
            record->fGlyphDrawMode = aGlyphDrawMode;
        }
        break;
    case TWritingMode::wmVerticalRL:
        LayoutVertical(aRect, aCurrentPos, aSingleLine, aAutoWrap, lineAdvance, aIsNewLine);
        for (TGlyphPositioning* record : *this) {
            const TOutlineMetrics* metrics = RecordMetrics(*record);
            record->fBase = record->fTop;
            if (font != nullptr && font->IncludesVertical()) {
                record->fBase += -ascent + (metrics != nullptr ? metrics->VerticalOffset() : 0) * aScale;
            }
            record->fScale = aScale;
            record->fGlyphDrawMode = aGlyphDrawMode;
        }
        break;
    case TWritingMode::wmVerticalLR:
        // Cells only: no column layout, and the next segment's position is left as it was.
        for (TGlyphPositioning* record : *this) {
            record->fScale = aScale;
            record->fGlyphDrawMode = aGlyphDrawMode;
        }
        break;
    }
}

void TScriptSegment::LayoutHorizontal(const TRect& aRect, const TPointF& aOrigin, TDoubleRect aLine,
                                      bool aFirst, bool aSingleLine, bool aAutoWrap, TLeftRight aAlign,
                                      double aLineAdvance, bool& aIsNewLine) {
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
        if (aSingleLine || aIsNewLine || !aAutoWrap) {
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
                        dx = ltr ? aLine.Left - Items(s)->fLeft : aLine.Left - Items(w)->fLeft;
                    } else {
                        dx = ltr ? aLine.Right - Items(w)->fRight : aLine.Right - Items(s)->fRight;
                    }
                    MoveRecords(s, i - 1, dx, 0);
                }
                aLine.Left = aRect.Left;
                aLine.Right = aRect.Right;
                s = i;
                w = i;
                const double dx = ltr ? aRect.Left - Items(i)->fLeft : aRect.Left - Items(i)->fRight;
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

    // The last line.
    double smallestLeft = std::numeric_limits<double>::max();
    double largestRight = std::numeric_limits<double>::lowest();
    for (int32_t k = s; k <= lastIndex; ++k) {
        smallestLeft = std::min(smallestLeft, at(k)->fLeft);
        largestRight = std::max(largestRight, at(k)->fRight);
    }
    fNextPos = aLine;
    if (left) {
        if (ltr) {
            if (!(s == 0 && aFirst)) {
                MoveRecords(s, lastIndex, aLine.Left - Items(s)->fLeft, 0);
            }
            fNextPos.Left = Items(lastIndex)->fRight;
        } else {
            MoveRecords(s, lastIndex, aLine.Left - smallestLeft, 0);
            fNextPos.Left = Items(s)->fRight;
        }
        fNextPos.Right = aRect.Right;
    } else {
        MoveRecords(s, lastIndex, aLine.Right - largestRight, 0);
        fNextPos.Left = aRect.Left;
        fNextPos.Right = ltr ? Items(s)->fLeft : Items(lastIndex)->fLeft;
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
    for (TScriptSegment* segment : *this) {
        for (TGlyphPositioning* record : *segment) {
            record->ForgetOutlineBox();
        }
    }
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
    fBottom = RoundToInt(current.Top) - ascent;
    const int32_t lineHeight = RoundToInt(SafeLineHeight(fFontContainer, aActiveMetrics) * aScale);
    fLineCount = lineHeight <= 0 ? 1 : RoundToInt(current.Top) / lineHeight + 1;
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
