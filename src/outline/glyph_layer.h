#pragma once
// Glyph layers: one drawing of a glyph. A master layer draws the glyph at one of the font's masters; an
// intermediate layer at any other location of the design space (the interpolated kind is what a layer
// instance makes where the glyph has no master layer). Every layer owns its outline data (outline and
// metrics) and its outline issues, and reports changes of its outline to its layer list.
//
// The outline data routes the outline's change event to DoOutlineChange and the metrics' to
// DoMetricsChange, with the changed object as Sender.

#include "foundation/base_object.h"
#include "rtl/sets.h"

#include <cstdint>
#include <memory>
#include <string>

namespace qm {

class TBaseLayer;
class TFontContainer;
class TFontMaster;
class TGlyphContainer;
class TGlyphLayers;
class TOutlineBase;
class TOutlineData;
class TOutlineIssues;
class TOutlineMetrics;
class TVarTuple;

// Change flags of one layer, collected by the glyph. lsCustom is the visited mark of recursive walks and
// of stream readers; callers clear it before use.
enum class TLayerState : uint8_t {
    lsSelectionChanged,
    lsOutlineChanged,
    lsUndoRedo,
    lsCustom,
    lsRemoveHinting,
    lsHasMemberRemoveHinting,
    lsInterpolating
};
using TLayerStates = TSet<TLayerState>;

class TBaseGlyphLayer : public TObjectEx {
    QM_CLASS(TBaseGlyphLayer, TObjectEx)
public:
    // aOwner is the glyph's layer list (not owned); it may be null for a free-standing working layer.
    explicit TBaseGlyphLayer(TGlyphLayers* aOwner);
    TBaseGlyphLayer(const TBaseGlyphLayer&) = delete;
    TBaseGlyphLayer& operator=(const TBaseGlyphLayer&) = delete;
    ~TBaseGlyphLayer() override;

    // The location the layer draws the glyph at. Abstract here: raises EAbstractError.
    virtual TBaseLayer* BaseLayer() const;
    // Change handlers; abstract here (EAbstractError).
    virtual void DoOutlineChange(TObjectEx* Sender);
    virtual void DoMetricsChange(TObjectEx* Sender);
    virtual void DoSelectionChange(TObjectEx* Sender);

    TGlyphLayers* Owner() const { return fOwner; }
    // The glyph and the font the layer belongs to, through its layer list; null without one.
    TGlyphContainer* Glyph() const;
    TFontContainer* Font() const;
    // fMain's outline and metrics.
    TOutlineBase* Outline() const;
    TOutlineMetrics* Metrics() const;
    TOutlineIssues* Issues() const { return fIssues.get(); }
    // The base layer's Name.
    std::u16string DisplayName() const;
    // The owning glyph's index in the font; -1 without a glyph.
    int32_t GlyphIndex() const;
    // The base layer is a primary or an intermediate master.
    bool IsMaster() const;

    // fStates := (fStates + aEnter) - aLeave.
    void DoStateChange(TLayerStates aEnter, TLayerStates aLeave);
    void MarkForUndoRedo();

    TGlyphLayers* fOwner = nullptr;
    std::unique_ptr<TOutlineData> fMain;
    std::unique_ptr<TOutlineIssues> fIssues;
    TLayerStates fStates;
};

class TGlyphLayerNew : public TBaseGlyphLayer {
    QM_CLASS(TGlyphLayerNew, TBaseGlyphLayer)
public:
    explicit TGlyphLayerNew(TGlyphLayers* aOwner);
    ~TGlyphLayerNew() override;

    // While True, DefaultMaster passes the layer over: set only while the layer itself is regenerated
    // by interpolation.
    bool fIgnore = false;
};

class TGlyphLayerMaster : public TGlyphLayerNew {
    QM_CLASS(TGlyphLayerMaster, TGlyphLayerNew)
public:
    // aMaster is not owned and must outlive the layer.
    TGlyphLayerMaster(TGlyphLayers* aOwner, TFontMaster* aMaster);
    ~TGlyphLayerMaster() override;

    // fMaster.
    TBaseLayer* BaseLayer() const override;
    // Invalidates the issues, adds lsOutlineChanged and tells the layer list (Changed).
    void DoOutlineChange(TObjectEx* Sender) override;
    // Adds lsOutlineChanged.
    void DoMetricsChange(TObjectEx* Sender) override;
    // Adds lsSelectionChanged.
    void DoSelectionChange(TObjectEx* Sender) override;

    TFontMaster* Master() const { return fMaster; }

    TFontMaster* fMaster = nullptr;
};

// A layer at a location of its own: it owns an interpolated base layer at a copy of the tuple it is
// created with. Outline and metrics changes are not reported; an intermediate layer is a working copy.
class TGlyphLayerIntermediate : public TGlyphLayerNew {
    QM_CLASS(TGlyphLayerIntermediate, TGlyphLayerNew)
public:
    TGlyphLayerIntermediate(TGlyphLayers* aOwner, const TVarTuple& aTuple);
    ~TGlyphLayerIntermediate() override;

    // fLayer.
    TBaseLayer* BaseLayer() const override;
    // Do nothing.
    void DoOutlineChange(TObjectEx* Sender) override;
    void DoMetricsChange(TObjectEx* Sender) override;
    // Adds lsSelectionChanged.
    void DoSelectionChange(TObjectEx* Sender) override;

    std::unique_ptr<TBaseLayer> fLayer;
};

// The kind a layer instance makes for a location where the glyph has no master layer.
class TGlyphLayerInterpolated : public TGlyphLayerIntermediate {
    QM_CLASS(TGlyphLayerInterpolated, TGlyphLayerIntermediate)
public:
    TGlyphLayerInterpolated(TGlyphLayers* aOwner, const TVarTuple& aTuple);
    ~TGlyphLayerInterpolated() override;
};

} // namespace qm
