// The font-wide values the exporter writes into maxp, hhea, vhea, head and OS/2, and the boxes the
// metrics calculations start from, measured on one layer location of every glyph.

#include "fontcontainer/font_container.h"

#include "fontcontainer/character_list.h"
#include "fontcontainer/glyph_container.h"
#include "fontdata/records/font_data_types.h"
#include "fontdata/records/font_properties.h"
#include "outline/glyph_layer.h"
#include "outline/glyph_layers.h"
#include "outline/outline_base.h"
#include "outline/outline_data.h"
#include "outline/outline_metrics.h"
#include "variation/font_masters.h"
#include "variation/named_instances.h"

#include <memory>

namespace qm {

namespace {

constexpr uint8_t kPanoseMonospaced = 9;

// Keeps the first glyph that reaches a new maximum.
void TakeMaximum(int32_t aValue, int32_t aIndex, int32_t& aMaximum, int32_t& aMaximumIndex) {
    if (aValue > aMaximum) {
        aMaximum = aValue;
        aMaximumIndex = aIndex;
    }
}

// A minimum or maximum that the first qualifying glyph sets whatever its value.
void TakeMinimumFirst(int32_t aValue, int32_t aIndex, int32_t& aMinimum, int32_t& aMinimumIndex) {
    if (aMinimumIndex < 0 || aValue < aMinimum) {
        aMinimum = aValue;
        aMinimumIndex = aIndex;
    }
}

void TakeMaximumFirst(int32_t aValue, int32_t aIndex, int32_t& aMaximum, int32_t& aMaximumIndex) {
    if (aMaximumIndex < 0 || aValue > aMaximum) {
        aMaximum = aValue;
        aMaximumIndex = aIndex;
    }
}

// Strict comparisons: ties keep the earlier glyph.
void AddToFontBox(TBoundingBoxInfo& aInfo, const TDoubleRect& aBox, int32_t aIndex) {
    if (aInfo.xMinIndex < 0) {
        aInfo.BoundingBox = aBox;
        aInfo.xMinIndex = aInfo.xMaxIndex = aInfo.yMinIndex = aInfo.yMaxIndex = aIndex;
        return;
    }
    TDoubleRect& box = aInfo.BoundingBox;
    if (aBox.Left < box.Left) {
        box.Left = aBox.Left;
        aInfo.xMinIndex = aIndex;
    }
    if (aBox.Right > box.Right) {
        box.Right = aBox.Right;
        aInfo.xMaxIndex = aIndex;
    }
    if (aBox.Top < box.Top) {
        box.Top = aBox.Top;
        aInfo.yMinIndex = aIndex;
    }
    if (aBox.Bottom > box.Bottom) {
        box.Bottom = aBox.Bottom;
        aInfo.yMaxIndex = aIndex;
    }
}

void AddToUnion(TDoubleRect& aUnion, bool& aFirst, const TDoubleRect& aBox) {
    if (aFirst) {
        aUnion = aBox;
        aFirst = false;
        return;
    }
    aUnion.Left = std::min(aUnion.Left, aBox.Left);
    aUnion.Top = std::min(aUnion.Top, aBox.Top);
    aUnion.Right = std::max(aUnion.Right, aBox.Right);
    aUnion.Bottom = std::max(aUnion.Bottom, aBox.Bottom);
}

// The ink box of the glyph's layer at aLayer, when that layer has outlines.
bool InkBoxAt(TGlyphContainer& aGlyph, TBaseLayer* aLayer, TDoubleRect& aBox) {
    const std::unique_ptr<TLayerInstance> instance = aGlyph.Layers()->InstanceNeededEx(aLayer);
    TGlyphLayerNew* layer = instance != nullptr ? instance->Layer() : nullptr;
    TOutlineBase* outline = layer != nullptr ? layer->Outline() : nullptr;
    if (outline == nullptr || !outline->HasOutlines()) {
        return false;
    }
    aBox = outline->BoundingBoxInk();
    return true;
}

} // namespace

TCalculatedProperties TFontContainer::CalcCalculatedProperties(TBaseLayer* aLayer) {
    TCalculatedProperties r;
    r.Init();
    r.BoundingBoxInfo.Init();
    int64_t advanceSum = 0;
    int32_t advanceCount = 0;
    for (int32_t i = 0; i < Count(); ++i) {
        const std::unique_ptr<TLayerInstance> instance = Items(i)->Layers()->InstanceNeededEx(aLayer);
        TGlyphLayerNew* layer = instance != nullptr ? instance->Layer() : nullptr;
        if (layer == nullptr) {
            continue;
        }
        TOutlineBase& outline = *layer->Outline();
        const TOutlineMetrics& metrics = *layer->Metrics();

        const int32_t points = outline.NumberOfPoints();
        r.TotalPoints += points;
        TakeMaximum(points, i, r.MaxPoints, r.MaxPointsIndex);
        TakeMaximum(outline.NumberOfContours(), i, r.MaxContours, r.MaxContoursIndex);
        TakeMaximum(outline.NumberOfCompositePoints(), i, r.MaxCompositePoints, r.MaxCompositePointsIndex);
        TakeMaximum(outline.NumberOfCompositeContours(), i, r.MaxCompositeContours,
                    r.MaxCompositeContoursIndex);
        TakeMaximum(outline.NumberOfComponentsElements(), i, r.MaxComponentElements,
                    r.MaxComponentElementsIndex);
        TakeMaximum(outline.NumberOfComponentDepth(), i, r.MaxComponentDepth, r.MaxComponentDepthIndex);
        TakeMaximum(outline.SizeOfInstructions(), i, r.MaxSizeOfInstructions, r.MaxSizeOfInstructionsIndex);

        const int32_t advanceWidth = metrics.IntValueAW();
        if (advanceWidth > 0) {
            advanceSum += advanceWidth;
            ++advanceCount;
        }
        TakeMaximum(advanceWidth, i, r.AdvanceWidthMax, r.AdvanceWidthMaxIndex);

        const TDoubleRect box = outline.BoundingBox();
        if (outline.HasOutlines()) {
            const int32_t lsb = metrics.IntValueHmxtLSB();
            TakeMinimumFirst(lsb, i, r.MinLeftSideBearing, r.MinLeftSideBearingIndex);
            TakeMinimumFirst(metrics.IntValueHmxtRSB(), i, r.MinRightSideBearing, r.MinRightSideBearingIndex);
            TakeMaximumFirst(lsb + RoundToInt(box.Right - box.Left), i, r.MaxXExtent, r.MaxXExtentIndex);
            AddToFontBox(r.BoundingBoxInfo, box, i);
        }
        TakeMaximum(metrics.IntValueAH(), i, r.AdvanceHeightMax, r.AdvanceHeightMaxIndex);
        const int32_t tsb = metrics.IntValueHmxtTSB();
        TakeMinimumFirst(tsb, i, r.MinTopSideBearing, r.MinTopSideBearingIndex);
        TakeMinimumFirst(metrics.IntValueHmxtBSB(), i, r.MinBottomSideBearing, r.MinBottomSideBearingIndex);
        TakeMaximumFirst(tsb + RoundToInt(box.Bottom - box.Top), i, r.MaxYExtent, r.MaxYExtentIndex);
    }
    GetMinMaxIndexValues(r.FirstCharacter, r.LastCharacter, r.FirstCharacterIndex, r.LastCharacterIndex);
    const int32_t breakChar = fIsSymbol ? 0xF020 : 0x0020;
    r.BreakChar = GlyphIndexByCodepoint(breakChar) >= 0 ? breakChar : 0;
    r.AvgCharWidth = advanceCount > 0 ? static_cast<int32_t>(advanceSum / advanceCount) : 0;

    // A monospaced font with double-width glyphs averages wider than its cells: report the cell, the
    // width of "a" at the default master.
    const TVarInstance* instance = GetDefaultVarInstance();
    TGlyphContainer* a = nullptr;
    if (instance != nullptr && instance->fPanose.Proportion == kPanoseMonospaced &&
        GlyphByCodepoint(0x61, a)) {
        if (TGlyphLayerMaster* layer = a->Layers()->FindByMaster(fFontMasters->DefaultMaster())) {
            const int32_t cell = layer->Metrics()->IntValueAW();
            if (r.AvgCharWidth * 0.7 > cell) {
                r.AvgCharWidth = cell;
            }
        }
    }
    return r;
}

int32_t TFontContainer::CalculateAvgCharWidth() {
    return CalcCalculatedProperties(fFontMasters->DefaultMaster()).AvgCharWidth;
}

TBoundingBoxInfo TFontContainer::CalculateFontBoundingBox(TBaseLayer* aLayer) {
    TBoundingBoxInfo info;
    info.Init();
    for (int32_t i = 0; i < Count(); ++i) {
        const std::unique_ptr<TLayerInstance> instance = Items(i)->Layers()->InstanceNeededEx(aLayer);
        TGlyphLayerNew* layer = instance != nullptr ? instance->Layer() : nullptr;
        TOutlineBase* outline = layer != nullptr ? layer->Outline() : nullptr;
        if (outline != nullptr && outline->HasOutlines()) {
            AddToFontBox(info, outline->BoundingBox(), i);
        }
    }
    return info;
}

void TFontContainer::GetMinMaxIndexValues(int32_t& aFirstIndex, int32_t& aLastIndex,
                                          int32_t& aFirstCharIndexIndex, int32_t& aLastCharIndexIndex) const {
    aFirstIndex = 0;
    aLastIndex = 0;
    aFirstCharIndexIndex = -1;
    aLastCharIndexIndex = -1;
    const TCharacterList& characters = *fCharacters;
    auto qualifies = [](const TCharacterContainer* c) {
        return c->Codepoint() >= 0 && c->Glyph() != nullptr && c->Glyph()->GlyphIndex() > 0;
    };
    for (int32_t k = 0; k < characters.Count(); ++k) {
        if (const TCharacterContainer* c = characters.Items(k); qualifies(c)) {
            aFirstIndex = static_cast<int32_t>(c->Codepoint());
            aFirstCharIndexIndex = c->Glyph()->GlyphIndex();
            break;
        }
    }
    for (int32_t k = characters.Count() - 1; k >= 0; --k) {
        if (const TCharacterContainer* c = characters.Items(k); qualifies(c)) {
            aLastIndex = static_cast<int32_t>(c->Codepoint());
            aLastCharIndexIndex = c->Glyph()->GlyphIndex();
            break;
        }
    }
}

TDoubleRect TFontContainer::CalculateMetricsBoundingBox(TBaseLayer* aLayer) {
    if (fIsSymbol) {
        return CalculateMetricsBoundingBoxAll(aLayer);
    }
    TDoubleRect result;
    bool first = true;
    for (int32_t k = 0; k < fCharacters->Count(); ++k) {
        const TCharacterContainer* c = fCharacters->Items(k);
        const int64_t code = c->Codepoint();
        // From 20, not 32: the control codes 20 to 31 count too.
        const bool decides = (code >= 20 && code <= 127) || (code >= 160 && code <= 255);
        TDoubleRect box;
        if (decides && c->Glyph() != nullptr && InkBoxAt(*c->Glyph(), aLayer, box)) {
            AddToUnion(result, first, box);
        }
    }
    return result;
}

TDoubleRect TFontContainer::CalculateMetricsBoundingBoxAll(TBaseLayer* aLayer) {
    TDoubleRect result;
    bool first = true;
    for (TGlyphContainer* glyph : *this) {
        TDoubleRect box;
        if (glyph->fName != u".notdef" && InkBoxAt(*glyph, aLayer, box)) {
            AddToUnion(result, first, box);
        }
    }
    return result;
}

} // namespace qm
