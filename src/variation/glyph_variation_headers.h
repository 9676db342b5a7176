#pragma once
// The variation headers of one glyph, in memory: one header per region (each standing for a master),
// each with one delta per outline point, per component and four phantom deltas for the metrics.
//
// Layout of a header's deltas, n entries: one per outline point in contour order (all points of the
// first contour, then of the second, ...), then one per component in element order, then four phantom
// entries: (horizontal origin offset change, 0), (advance width change, 0), (0, vertical origin offset
// change), (0, advance height change). Headers built from the layers always have that layout; the
// reference outline is the outline of the glyph's default master layer.
//
// The headers are what the glyph's interpolator builds and what interpolated layers are made from; the
// same list is what a variable font stores for the glyph.

#include "fontdata/font_data_types.h"
#include "foundation/base_object.h"
#include "rtl/lists.h"
#include "variation/variation_regions.h"

#include <cstdint>
#include <vector>

namespace qm {

class TBaseGlyphLayer;
class TFontMaster;
class TGlyphLayers;

// One delta of one header: known (read, inferred or computed) or not.
class TVarDelta : public TObjectEx {
    QM_CLASS(TVarDelta, TObjectEx)
public:
    // Not available, (0, 0).
    TVarDelta();
    ~TVarDelta() override;

    // available := True; the delta grows by (aDiffX, aDiffY).
    void ProcessDelta(double aDiffX, double aDiffY);
    // available := True; the delta := (aDiffX, aDiffY).
    void ProcessInferredDelta(double aDiffX, double aDiffY);
    // X or Y is not 0 (exactly); available is not looked at.
    bool Active() const { return delta.X != 0 || delta.Y != 0; }
    void DumpToLog() const {}

    bool available = false;
    TCoordinatePoint delta;
};

class TDeltaList : public TObjectList<TVarDelta> {
public:
    TDeltaList();
    ~TDeltaList() override;

    // Clears the list and appends aCount new deltas (none for a negative count).
    void Init(int32_t aCount);
    // Appends an available delta (aX, aY).
    void AddDelta(double aX, double aY);
    // How many of the aCount deltas from aIndex are Active; 0 when aCount < 1. A range outside the list
    // raises the list-index error.
    int32_t Active(int32_t aIndex, int32_t aCount) const;
    // Equal counts and every pair equal in X and in Y within 1e-7.
    bool Same(const TDeltaList& aOther) const;
    // True when aCount <= 1 or all aCount deltas from aIndex equal the first of them in X and Y within
    // 1e-7. A range outside the list raises the list-index error.
    bool Same(int32_t aIndex, int32_t aCount) const;
    void DumpToLog() const {}
};

// The change of one component's 2x2 transform between the default and one master. Kept in memory
// only: a variable font has no place for it.
struct TVarCompMatrix {
    double DeltaxScale = 0;
    double DeltayScale = 0;
    double Deltascale01 = 0;
    double Deltascale10 = 0;
};
using TVarCompMatrixList = std::vector<TVarCompMatrix>;

// One region with its deltas for one glyph.
class TTupleVariationHeader : public TVarBaseHeader {
    QM_CLASS(TTupleVariationHeader, TVarBaseHeader)
public:
    // aLayers (not owned) is the glyph's layer list; empty region, empty lists, all flags False.
    explicit TTupleVariationHeader(TGlyphLayers* aLayers);
    // The region copied from the tuples.
    TTupleVariationHeader(TGlyphLayers* aLayers, const TVarTuple& aStartTuple, const TVarTuple& aPeakTuple,
                          const TVarTuple& aEndTuple, TVariationAxes* aVariationAxes);
    ~TTupleVariationHeader() override;

    // Every delta has |X| < 0.5 and |Y| < 0.5; fTransform is not looked at.
    bool Useless() const override;

    // Adds the header's deltas, weighted by its region's scalar at the target's location, to the
    // target's points, components and metrics. True when nothing changed because the scalar is 0 or the
    // deltas were applied; False for an incompatible header and for deltas whose layout does not match
    // the target's outline (the target is then left partly changed: the caller discards it).
    bool Apply(TBaseGlyphLayer* aGlyphOutlineLayer, bool aAllowExtrapolation) const;

    TDeltaList* Deltas() { return &fDeltas; }
    const TDeltaList* Deltas() const { return &fDeltas; }

    TGlyphLayers* fLayers = nullptr;
    bool fHasPrivatePointNumbers = false;
    uint16_t fVariationDataSize = 0;
    TDeltaList fDeltas;
    TVarCompMatrixList fTransform;
    bool fEmpty = false;
};

// The headers of one glyph, in block order.
class TTupleVariationHeaders : public TObjectVarHeaderList<TTupleVariationHeader> {
public:
    // aLayers (not owned) is the glyph's layer list, may be null; the list's default is the master of
    // its default master layer.
    explicit TTupleVariationHeaders(TGlyphLayers* aLayers);
    ~TTupleVariationHeaders() override;

    // Over all deltas of the source header, the largest of |source X - factor * target X| and
    // |source Y - factor * target Y|; a delta the target lacks counts as (0, 0).
    double Deviation(int32_t aSourceIndex, int32_t aTargetIndex, double aFactor) const override;

    // Copies the glyph's default master layer into the target and applies every header in list order.
    // When a header cannot be applied (an incompatible master), or there is no default master layer,
    // the target ends with an empty outline and the default master layer's metrics, and False is
    // returned.
    bool InterpolateFromDeltas(TBaseGlyphLayer* aGlyphOutlineLayer, bool aAllowExtrapolation) const;
    // When the glyph has no layer for aMaster, adds one and fills it by interpolation without
    // extrapolation; nothing when the layer exists (or without a layer list or master).
    void GenerateLayer(TFontMaster* aMaster);
    // No header is incompatible.
    bool FullyCompatible() const;
    void TestInterpolator() const {}

    TGlyphLayers* fLayers = nullptr;
};

} // namespace qm
