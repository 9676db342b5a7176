#pragma once
// Layers: everything that sits at a location of the design space. TBaseLayer answers the location
// (Tuple), the kind (LayerType) and the name; TFontMaster is one master of the font, a location with its
// own font metrics; TVariationMetrics and TMetricsExtended are the metric values held for one layer,
// layers themselves so that the metrics interpolators treat them like any other location.
//
// Tuple and LayerType are abstract in the bases: calling them on a class that does not answer them
// raises EAbstractError. The concrete metrics classes are in variation_metrics.h.

#include "fontdata/layer_kinds.h"
#include "foundation/base_object.h"

#include <cstdint>
#include <memory>
#include <string>

namespace qm {

class TVarTuple;
class TFontMasters;

class TBaseLayer : public TObjectEx {
    QM_CLASS(TBaseLayer, TObjectEx)
public:
    // Enabled on creation.
    TBaseLayer();
    ~TBaseLayer() override;

    // The layer's location: the live object of the layer (or of its master), never a copy.
    virtual TVarTuple* Tuple() const;
    virtual TLayerType LayerType() const;
    // Empty in the base.
    virtual std::u16string Name() const;
    // Runs after Enabled changed; does nothing here.
    virtual void EnabledChanged(bool aValue);

    bool Enabled() const { return fEnabled; }
    void SetEnabled(bool aValue);
    bool Locked() const { return fLocked; }
    void SetLocked(bool aValue) { fLocked = aValue; }
    // Position in the owning list.
    int32_t ItemIndex() const { return fItemIndex; }
    void SetItemIndex(int32_t aValue) { fItemIndex = aValue; }

    bool fEnabled = false;
    bool fLocked = false;
    int32_t fItemIndex = 0;

protected:
    // Leaves every field zero, fEnabled included: the constructor of the table-tagged metrics, which
    // does not run the layer's own constructor.
    struct TSkipLayerCreate {};
    explicit TBaseLayer(TSkipLayerCreate) {}
};

// The font-wide values that OpenType MVAR can vary, one int32 per MVAR value tag, in the order of the
// project stream; f_gsp0 ... f_gsp9 are the gasp range values.
class TVariationMetrics : public TBaseLayer {
    QM_CLASS(TVariationMetrics, TBaseLayer)
public:
    // The caret slope rises (hcrs, vcrs) are 1, everything else 0; Enabled stays False.
    TVariationMetrics();
    ~TVariationMetrics() override;

    int32_t f_hasc = 0; // TypoAscender
    int32_t f_hdsc = 0; // TypoDescender
    int32_t f_hlgp = 0; // TypoLineGap
    int32_t f_hcla = 0; // WinAscent
    int32_t f_hcld = 0; // WinDescent
    int32_t f_vasc = 0; // VertTypoAscender
    int32_t f_vdsc = 0; // VertTypoDescender
    int32_t f_vlgp = 0; // VertTypoLineGap
    int32_t f_hcrs = 0; // CaretSlopeRise
    int32_t f_hcrn = 0; // CaretSlopeRun
    int32_t f_hcof = 0; // CaretOffset
    int32_t f_vcrs = 0; // VertCaretSlopeRise
    int32_t f_vcrn = 0; // VertCaretSlopeRun
    int32_t f_vcof = 0; // VertCaretOffset
    int32_t f_xhgt = 0; // xHeight
    int32_t f_cpht = 0; // CapHeight
    int32_t f_sbxs = 0; // SubscriptXSize
    int32_t f_sbys = 0; // SubscriptYSize
    int32_t f_sbxo = 0; // SubscriptXOffset
    int32_t f_sbyo = 0; // SubscriptYOffset
    int32_t f_spxs = 0; // SuperscriptXSize
    int32_t f_spys = 0; // SuperscriptYSize
    int32_t f_spxo = 0; // SuperscriptXOffset
    int32_t f_spyo = 0; // SuperscriptYOffset
    int32_t f_strs = 0; // StrikeoutSize
    int32_t f_stro = 0; // StrikeoutPosition
    int32_t f_unds = 0; // UnderlineThickness
    int32_t f_undo = 0; // UnderlinePosition
    int32_t f_gsp0 = 0;
    int32_t f_gsp1 = 0;
    int32_t f_gsp2 = 0;
    int32_t f_gsp3 = 0;
    int32_t f_gsp4 = 0;
    int32_t f_gsp5 = 0;
    int32_t f_gsp6 = 0;
    int32_t f_gsp7 = 0;
    int32_t f_gsp8 = 0;
    int32_t f_gsp9 = 0;
};

// Ascender, descender, line gap and italic angle (degrees) of one layer. It has no constructor of its
// own: the layer's constructor runs, so it is enabled.
class TMetricsExtended : public TBaseLayer {
    QM_CLASS(TMetricsExtended, TBaseLayer)
public:
    TMetricsExtended() = default;
    ~TMetricsExtended() override;

    int32_t fAscender = 0;
    int32_t fDescender = 0;
    int32_t fLineGap = 0;
    double fItalicAngle = 0;
};

// One master of the font: a location with its own font metrics. The metrics objects are bound to this
// master and answer its tuple; the master owns them and its tuple.
class TFontMaster : public TBaseLayer {
    QM_CLASS(TFontMaster, TBaseLayer)
public:
    // An empty tuple, a primary master, metrics bound to this master. aOwner is the master list (not
    // owned), may be null.
    explicit TFontMaster(TFontMasters* aOwner);
    TFontMaster(const TFontMaster&) = delete;
    TFontMaster& operator=(const TFontMaster&) = delete;
    ~TFontMaster() override;

    TVarTuple* Tuple() const override;
    TLayerType LayerType() const override { return fLayerType; }

    TFontMasters* Owner() const { return fOwner; }
    TVariationMetrics* Metrics() const { return fMetrics.get(); }
    TMetricsExtended* MetricsEx() const { return fMetricsEx.get(); }

    TFontMasters* fOwner = nullptr;
    TLayerType fLayerType = TLayerType::ltPrimaryMaster;

private:
    // Declared before the metrics, so that the metrics go first when the master is freed.
    std::unique_ptr<TVarTuple> fTuple;
    std::unique_ptr<TVariationMetrics> fMetrics;
    std::unique_ptr<TMetricsExtended> fMetricsEx;
};

} // namespace qm
