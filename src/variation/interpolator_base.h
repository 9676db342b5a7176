#pragma once
// The common driver of every interpolator: it collects the masters that take part, takes the default
// master's value as the base, visits the other masters from the nearest to the farthest, works out each
// master's region from the masters around it and lets the concrete interpolator add a header with the
// difference between the master's value and what the headers built so far give at its location. Last,
// headers that continue each other are combined.
//
// A concrete interpolator answers the default master, collects the masters, adds one master's header and
// combines its header list; it is prepared once and discarded, not updated, when masters, axes or
// values change.

#include "foundation/base_object.h"

#include <memory>

namespace qm {

class TBaseLayer;
class TFontMaster;
class TFontMasterReferenceList;
class TGlyphLayerNew;
class TGlyphLayers;
class TVarTuple;
class TVariationAxes;

class TGlyphLayerInterpolatorBase : public TObjectEx {
    QM_CLASS(TGlyphLayerInterpolatorBase, TObjectEx, .LogTagName = u"Interpolator")
public:
    // aVariationAxes is not owned; it is handed to every header's region. The master list starts empty.
    explicit TGlyphLayerInterpolatorBase(TVariationAxes* aVariationAxes);
    TGlyphLayerInterpolatorBase(const TGlyphLayerInterpolatorBase&) = delete;
    TGlyphLayerInterpolatorBase& operator=(const TGlyphLayerInterpolatorBase&) = delete;
    // Frees the master list, not the masters.
    ~TGlyphLayerInterpolatorBase() override;

    // CollectMasters, GenerateDeltas, CombineHeaders. Called once per object.
    void Prepare();

    // The master whose value is the base of all deltas.
    virtual TFontMaster* GetDefaultMaster() = 0;
    // Adds the header of one master with region (aStartTuple, the master's tuple, aEndTuple).
    virtual void AddMasterDeltas(TBaseLayer* aMaster, const TVarTuple& aStartTuple,
                                 const TVarTuple& aEndTuple) = 0;
    // Fills fMasters with the masters that take part.
    virtual void CollectMasters() = 0;
    // Does nothing here; the concrete interpolators combine their header lists.
    virtual void CombineHeaders();

    // Visits every collected master but the default one, nearest to the default first (equal distances
    // in list order), and adds the header of each that has a region. Nothing without masters.
    void GenerateDeltas();
    // The region of aMaster from the pair of collected masters that brackets it best, written to
    // aStartTuple (element-wise minimum) and aEndTuple (element-wise maximum); False, with both tuples
    // left as they are, when no pair brackets it or aMaster sits at the default location.
    bool CalcMasterRegion(const TFontMaster* aMaster, TVarTuple& aStartTuple, TVarTuple& aEndTuple) const;

    TVariationAxes* VariationAxes() const { return fVariationAxes; }
    TFontMasterReferenceList* Masters() const { return fMasters.get(); }

    TVariationAxes* fVariationAxes = nullptr;
    std::unique_ptr<TFontMasterReferenceList> fMasters;
};

// The driver over one glyph's layers: the base is the glyph's default master layer, and every layer that
// takes part in variations contributes its master.
class TGlyphLayerInterpolatorEx : public TGlyphLayerInterpolatorBase {
    QM_CLASS(TGlyphLayerInterpolatorEx, TGlyphLayerInterpolatorBase)
public:
    // Neither argument is owned; aLayers is the glyph's layer list and may be null (no masters).
    TGlyphLayerInterpolatorEx(TVariationAxes* aVariationAxes, TGlyphLayers* aLayers);
    ~TGlyphLayerInterpolatorEx() override;

    // The master of the glyph's default master layer; null without one.
    TFontMaster* GetDefaultMaster() override;
    // The master of every layer, in list order, that is not ignored and whose master is enabled; the
    // default master is collected like any other and serves as a corner of regions.
    void CollectMasters() override;

    TGlyphLayers* Layers() const { return fLayers; }

    TGlyphLayers* fLayers = nullptr;
};

// A glyph interpolator that fills layers.
class TGlyphLayerInterpolatorGen : public TGlyphLayerInterpolatorEx {
    QM_CLASS(TGlyphLayerInterpolatorGen, TGlyphLayerInterpolatorEx)
public:
    using TGlyphLayerInterpolatorEx::TGlyphLayerInterpolatorEx;
    ~TGlyphLayerInterpolatorGen() override;

    // Marks aInstance lsInterpolating (so that its outline change does not drop the glyph's
    // interpolator), fills it by InterpolateLayer and takes the mark off again, also when filling
    // raises. Nothing for a null layer.
    void Generate(TGlyphLayerNew* aInstance);

    // Fills a glyph layer with the interpolated outline and metrics at the layer's location. Abstract
    // here: raises EAbstractError.
    virtual void InterpolateLayer(TGlyphLayerNew* aLayer);
};

} // namespace qm
