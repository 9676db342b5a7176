#include "fontdata/font_data_types_records.h"

#include <algorithm>

namespace qm {

std::atomic<TGlyphOutlineMode> DefaultGlyphOutlineMode{TGlyphOutlineMode::gomFMX_Winding};

// ---------------------------------------------------------------------------------------------------
// TGlyphMetrics

void TGlyphMetrics::Init() {
    CapHeightR = 0;
    xHeightR = 0;
    BaseR = 0;
    fMetricsOrigin.Clear();
}

void TGlyphMetrics::SetCap(int32_t value) {
    CapHeightR = value;
    fMetricsOrigin.Include(TMetricsOrigin::moSuffixCap);
}

void TGlyphMetrics::SetDefaultCap(int32_t value) {
    CapHeightR = value;
    fMetricsOrigin.Include(TMetricsOrigin::moDefaultCap);
}

void TGlyphMetrics::SetX(int32_t value) {
    xHeightR = value;
    fMetricsOrigin.Include(TMetricsOrigin::moSuffixX);
}

void TGlyphMetrics::SetDefaultX(int32_t value) {
    xHeightR = value;
    fMetricsOrigin.Include(TMetricsOrigin::moDefaultX);
}

void TGlyphMetrics::SetBase(int32_t value) {
    BaseR = value;
    fMetricsOrigin.Include(TMetricsOrigin::moSuffixBase);
}

int32_t TGlyphMetrics::Base() const {
    return fMetricsOrigin.Contains(TMetricsOrigin::moSuffixBase) ? BaseR : 0;
}

// ---------------------------------------------------------------------------------------------------
// TOutlineDrawOptions

void TOutlineDrawOptions::InitEx(int32_t aCurrentPPI) {
    constexpr uint32_t kRecOpaqueBlack = 0xFF000000u;
    GlyphDrawMode = TGlyphDrawMode::gdmMonochrome;
    GlyphOutlineMode = DefaultGlyphOutlineMode.load(std::memory_order_relaxed);
    OpenContourMode = TOpenContourMode::ocmClose;
    EditMode = false;
    LineColor = kRecOpaqueBlack;
    FillColor = kRecOpaqueBlack;
    NodeColor = kRecOpaqueBlack;
    FillOutline = true;
    DrawLine = true;
    PaletteIndex = 0;
    PenWidth = static_cast<float>(std::max(aCurrentPPI * 0.7 / 96.0, 1.0));
    StrokeWidth = 10;
    FillBackground = false;
    BackgroundColor = 0;
    IncludeLayerTag = false;
    GlyphTagColor = 0;
    LayerTagColor = 0;
    ShowMetrics = false;
    AdvanceWidth = 0;
    ShowNodes = false;
    NodeRadiusOn = 2;
    NodeRadiusOff = 1.5f;
    ShowUnderline = false;
    UnderlineThickness = 0;
    UnderlinePosition = 0;
    ShowStrikethrough = false;
    StrikethroughSize = 0;
    StrikethroughPosition = 0;
}

// ---------------------------------------------------------------------------------------------------
// TBoundingBoxInfo, TCalculatedProperties

void TBoundingBoxInfo::Init() {
    BoundingBox = TDoubleRect{};
    xMinIndex = -1;
    xMaxIndex = -1;
    yMinIndex = -1;
    yMaxIndex = -1;
}

void TCalculatedProperties::Init() {
    const int32_t firstCharacter = FirstCharacter;
    const int32_t lastCharacter = LastCharacter;
    const int32_t firstCharacterIndex = FirstCharacterIndex;
    const int32_t lastCharacterIndex = LastCharacterIndex;
    *this = TCalculatedProperties{};
    FirstCharacter = firstCharacter;
    LastCharacter = lastCharacter;
    FirstCharacterIndex = firstCharacterIndex;
    LastCharacterIndex = lastCharacterIndex;
    BoundingBoxInfo.Init();
}

// ---------------------------------------------------------------------------------------------------
// TChangedFontData, TSelectionMetrics

void TChangedFontData::Init() {
    FontProperty = TUniversalFontProperty::ufpUndefined;
    PropertyType = TFontPropertyType::fptText;
    ValueText.clear();
    ValueBoolean = false;
    ValueInteger = 0;
    ValueDouble = 0;
    ValueFixed = TFixedRec{};
    ValueRanges.fill(0);
    Index = 0;
}

void TSelectionMetrics::Init() {
    *this = TSelectionMetrics{};
}

// ---------------------------------------------------------------------------------------------------
// TLineDouble

TLineDouble LineDouble(const TCoordinatePoint& p1, const TCoordinatePoint& p2) {
    return {p1, p2};
}

TLineDouble LineDouble(double x1, double y1, double x2, double y2) {
    return {{x1, y1}, {x2, y2}};
}

} // namespace qm
