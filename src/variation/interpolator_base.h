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

} // namespace qm
