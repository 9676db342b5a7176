#pragma once
// TGlyphLayers: the drawings of one glyph at the font's masters, one TGlyphLayerMaster per master at
// which the glyph has a drawing of its own. The order is the order the layers were added or loaded in,
// not the order of the font's masters. A glyph without a layer at some master is drawn there by
// interpolation, through a layer instance (InstanceNeededEx).

#include "foundation/base_object.h"
#include "outline/glyph_layer.h"
#include "rtl/lists.h"

#include <cstdint>
#include <memory>

namespace qm {

class TBaseLayer;
class TFontMaster;
class TGlyphContainer;
class TLayerInstance;
class TOutlineBase;

class TGlyphLayers : public TObjectEx, public TObjectList<TGlyphLayerMaster> {
    QM_CLASS(TGlyphLayers, TObjectEx)
public:
    // aGlyph is the owning glyph (not owned); may be null for a list that belongs to no glyph.
    explicit TGlyphLayers(TGlyphContainer* aGlyph);
    TGlyphLayers(const TGlyphLayers&) = delete;
    TGlyphLayers& operator=(const TGlyphLayers&) = delete;
    ~TGlyphLayers() override;

    TGlyphContainer* Glyph() const { return fGlyph; }

    // Creates a layer for the master, appends it, calls Changed and returns it; no test for a layer the
    // master has already.
    TGlyphLayerMaster* AddMaster(TFontMaster* aFontMaster);

    // The first layer whose master is aMaster (identity); null when none is.
    TGlyphLayerMaster* FindByMaster(const TFontMaster* aMaster) const;
    // A master: FindByMaster; any other layer: the first layer whose base layer is at an equal location.
    // Null when none is, and for a null aLayer.
    TGlyphLayerMaster* FindByLayer(const TBaseLayer* aLayer) const;
    // Position of the first layer whose BaseLayer is aLayer (identity); -1 when none is.
    int32_t IndexByLayer(const TBaseLayer* aLayer) const;
    // The first layer, passing over ignored ones, whose master is the default master; when none is,
    // the first layer not passed over; null for an empty list or when all are ignored.
    TGlyphLayerMaster* DefaultMaster() const;
    // The outline of DefaultMaster; null without one.
    TOutlineBase* MainOutline() const;
    // The glyph at aLayer's location (null: the font's default master), which the caller frees: the
    // glyph's own layer there when aLayer is enabled, otherwise an owned interpolated layer at aLayer's
    // location.
    std::unique_ptr<TLayerInstance> InstanceNeededEx(TBaseLayer* aLayer);

    // Some layer's outline uses the glyph with that index as a component, directly or through nested
    // components.
    bool UsesGlyph(int32_t aGlyphIndex) const;

    // Adds lsOutlineChanged to fStates and invalidates the compatibility values.
    void Changed();
    // Sets the three recalculation flags.
    void InvalidateCompatibility();

    TLayerStates fStates;
    bool fCalcCompatibleLayers = false;
    bool fCalcInterpolationIssues = false;
    bool fCalcInterpolationIssuesExtended = false;
    TGlyphContainer* fGlyph = nullptr;
};

} // namespace qm
