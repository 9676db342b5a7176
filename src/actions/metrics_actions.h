#pragma once
// The actions that set glyph metrics (side bearings, advances and their vertical counterparts) on many
// glyphs at once: a value or an expression typed for the selected glyphs, automatic metrics, and the
// automatic side bearings of the visited layers.
//
// The font-wide ones change the selected glyphs in dependency order, so that a glyph whose metrics follow
// another selected glyph is changed after it. Their record: Int32 metrics group (the TGlyphProperty),
// Boolean edit across layers, then per handled glyph its Int32 index, the Int32 index of its active layer
// (-1: none; absent when editing across layers) and each changed layer's metrics group: for the horizontal
// group TargetLSB (Int32), ExpressionLSB, LSB (Double), TargetRSB, ExpressionRSB, TargetAW, ExpressionAW,
// AW (Double); the vertical group likewise with TSB, BSB and AH.

#include "actions/outline_actions.h"
#include "fontdata/kinds/font_data_enums.h"
#include "fontdata/kinds/glyph_command_options.h"
#include "fontdata/records/font_properties.h"
#include "fontdata/records/glyph_metrics.h"

#include <memory>
#include <string>

namespace qm {

class TAppSettings;
class TBaseGlyphLayer;
class TCharMetricsObjectList;

class TActionFontBaseMetrics : public TActionBase {
public:
    using TActionBase::TActionBase;
    // The glyph's layer for the active layer, or every layer when editing across layers, loses its
    // TrueType instructions.
    void PrepareGlyph(TGlyphContainer* aGlyph) override;
    // Reads the whole record against the font before any layer changes, then restores the glyphs from
    // the last recorded to the first (a composite is recorded after the glyphs it draws changed).
    void UndoFont(TStream& aStreamIn, TStream& aStreamOut) override;
    // The change of one layer's metrics.
    virtual void ChangeLayerMetrics(TBaseGlyphLayer* aLayer);
    // Changes the selected glyphs in dependency order and records them. Glyphs that depend on each
    // other in a cycle are changed last, in selection order, so that the record holds one entry per
    // selected glyph.
    void PerformRecordingRun(TStream& aStream);

    TGlyphProperty fGlyphProperty = TGlyphProperty::gpUndefined;

private:
    TGlyphLayerMaster* ActiveLayerOf(TGlyphContainer* aGlyph, int32_t& aIndex) const;
};

// The metrics fields of the glyph properties panel: fValueStr "#" resets the metric's link, an integer
// sets its value, any other text becomes the layer's expression.
class TActionLayerPropertyChange : public TActionFontBaseMetrics {
public:
    using TActionFontBaseMetrics::TActionFontBaseMetrics;
    // "Set Left Side-bearing" and the other five metrics, else "Set Layer Property"; a name set with
    // SetName wins.
    std::u16string GetName() const override;
    void PerformFont(TStream& aStream) override;
    void ChangeLayerMetrics(TBaseGlyphLayer* aLayer) override;

    std::u16string fValueStr;
    TExpressionTarget fExpressionTarget = TExpressionTarget::etValue;
    int32_t fValueInt = 0;
};

// The automatic metrics command: optical side bearings computed under the progress dialog, fixed
// bearings, a fixed width (the outline centred in it) or fixed vertical metrics.
class TActionFontAutoMetrics : public TActionFontBaseMetrics {
public:
    TActionFontAutoMetrics(TFontContainer* aFontContainer, TActionType aActionType, TSelectionTarget aTarget);
    ~TActionFontAutoMetrics() override;
    void Prepare() override;
    // The optical run: False when it was cancelled or failed, so that nothing is recorded.
    bool Perform() override;
    void PerformFont(TStream& aStream) override;
    void ChangeLayerMetrics(TBaseGlyphLayer* aLayer) override;

    bool fWholeFont = false;
    TSelectionTarget fApplyTo = TSelectionTarget::stGlyphs;
    TAutoMetricsOption fAutoMetricsOption = TAutoMetricsOption::amoOpticalMetrics;
    TAutoMetricsData fAutoMetricsData;
    // The optical factor and figures settings; the defaults when none were given. Not owned.
    const TAppSettings* fAppSettings = nullptr;
    std::unique_ptr<TCharMetricsObjectList> fCharMetricsList;
};

// Applies side bearings computed beforehand (the optical metrics dialog's list, the caller's) to every
// glyph of the font whose preferred code point has an entry.
class TActionFontOpticalMetrics : public TActionFontBaseMetrics {
public:
    using TActionFontBaseMetrics::TActionFontBaseMetrics;
    void Prepare() override;
    void PerformFont(TStream& aStream) override;
    void ChangeLayerMetrics(TBaseGlyphLayer* aLayer) override;
    const TCharMetricsObjectList* fCharMetricsList = nullptr;
};

// Automatic side bearings of each visited layer: a mark lies left of the origin with no advance.
class TActionLayerAutoMetrics : public TActionOutlineBase {
public:
    using TActionOutlineBase::TActionOutlineBase;
    bool GetAutoSelectAll() const override;
    void PerformLayer(TGlyphLayerMaster* aLayer, TStream& aStream) override;
    void UndoLayer(TGlyphLayerMaster* aLayer, TStream& aStreamIn, TStream& aStreamOut) override;
};

std::unique_ptr<TActionBase> CreateLayerPropertyChange(TFontContainer* aFontContainer,
                                                       TActionType aActionType, TSelectionTarget aTarget);
std::unique_ptr<TActionBase> CreateFontAutoMetrics(TFontContainer* aFontContainer, TActionType aActionType,
                                                   TSelectionTarget aTarget);
std::unique_ptr<TActionBase> CreateFontOpticalMetrics(TFontContainer* aFontContainer, TActionType aActionType,
                                                      TSelectionTarget aTarget);
std::unique_ptr<TActionBase> CreateLayerAutoMetrics(TFontContainer* aFontContainer, TActionType aActionType,
                                                    TSelectionTarget aTarget);

} // namespace qm
