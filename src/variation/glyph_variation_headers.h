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
// same list is what a variable font stores for the glyph, as one block of gvar glyph variation data:
//
//   uint16 tupleVariationCount   bits 0-11 headers; 0x8000 shared point numbers follow the headers
//   uint16 dataOffset            4 + size of the header records
//   header records               uint16 variationDataSize, uint16 tupleIndex (bits 0-11 shared tuple;
//                                0x8000 embedded peak, read only; 0x4000 start and end tuples follow;
//                                0x2000 private point numbers), then the tuples as F2Dot14
//   shared point numbers         when flagged
//   serialised data              per header: its own point numbers when flagged, then the packed x
//                                deltas and, packed separately, the y deltas of the listed entries
//
// A block lists one entry per point (simple glyphs) or per component (composite glyphs), then four
// phantom points: pp1 (x of the horizontal origin), pp2 (pp1 + advance width), pp3 (y of the vertical
// origin) and pp4 (pp3 - advance height). The in-memory phantom entries hold the changes of origin and
// advance themselves; writing converts them to the phantom points' movements and reading converts back,
// so that a varying origin does not leak into the advances. Untouched outline points of a header with
// explicit point numbers are inferred from their listed neighbours on the default master's outline.

#include "fontdata/records/font_data_types.h"
#include "foundation/base_object.h"
#include "rtl/lists.h"
#include "variation/packed_data.h"
#include "variation/variation_regions.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace qm {

class TBaseGlyphLayer;
class TFontMaster;
class TGlyphLayers;
class TStream;
struct TGlyphDeltaReference;

// One delta of one header: known (read, inferred or computed) or not. A plain value: a header's list
// keeps its deltas side by side, so that reading a glyph's block allocates once per header.
struct TVarDelta {
    // available := True; the delta grows by (aDiffX, aDiffY).
    void ProcessDelta(double aDiffX, double aDiffY) {
        available = true;
        delta.X += aDiffX;
        delta.Y += aDiffY;
    }
    // available := True; the delta := (aDiffX, aDiffY).
    void ProcessInferredDelta(double aDiffX, double aDiffY) {
        available = true;
        delta.X = aDiffX;
        delta.Y = aDiffY;
    }
    // X or Y is not 0 (exactly); available is not looked at.
    bool Active() const { return delta.X != 0 || delta.Y != 0; }
    void DumpToLog() const {}

    // Not available, (0, 0) until processed.
    bool available = false;
    TCoordinatePoint delta;
};

// The deltas of one header in one contiguous array.
class TDeltaList {
public:
    using iterator = std::vector<TVarDelta>::iterator;
    using const_iterator = std::vector<TVarDelta>::const_iterator;

    int32_t Count() const { return static_cast<int32_t>(fItems.size()); }
    // An index outside the list raises the list-index error.
    TVarDelta* Items(int32_t aIndex) {
        CheckIndex(aIndex);
        return &fItems[static_cast<size_t>(aIndex)];
    }
    const TVarDelta* Items(int32_t aIndex) const {
        CheckIndex(aIndex);
        return &fItems[static_cast<size_t>(aIndex)];
    }
    // The Count() deltas, unchecked.
    TVarDelta* Data() { return fItems.data(); }
    const TVarDelta* Data() const { return fItems.data(); }
    iterator begin() { return fItems.begin(); }
    iterator end() { return fItems.end(); }
    const_iterator begin() const { return fItems.begin(); }
    const_iterator end() const { return fItems.end(); }
    void Clear() { fItems.clear(); }
    void SetCapacity(int32_t aCapacity) { fItems.reserve(static_cast<size_t>(std::max(aCapacity, 0))); }

    // Clears the list and appends aCount new deltas (none for a negative count).
    void Init(int32_t aCount);
    // Appends an available delta (aX, aY).
    void AddDelta(double aX, double aY) { fItems.push_back({true, {aX, aY}}); }
    // How many of the aCount deltas from aIndex are Active; 0 when aCount < 1. A range outside the list
    // raises the list-index error.
    int32_t Active(int32_t aIndex, int32_t aCount) const;
    // Equal counts and every pair equal in X and in Y within 1e-7.
    bool Same(const TDeltaList& aOther) const;
    // True when aCount <= 1 or all aCount deltas from aIndex equal the first of them in X and Y within
    // 1e-7. A range outside the list raises the list-index error.
    bool Same(int32_t aIndex, int32_t aCount) const;
    void DumpToLog() const {}

private:
    void CheckIndex(int32_t aIndex) const {
        if (aIndex < 0 || aIndex >= Count()) {
            RaiseListIndexError(aIndex, Count());
        }
    }

    std::vector<TVarDelta> fItems;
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

// The font-wide shared tuples of gvar: peak tuples that headers refer to by index.
class TVarTuples : public TObjectList<TVarTuple> {
public:
    TVarTuples();
    ~TVarTuples() override;

    // The index of the first equal tuple (TVarTuple equality); a copy is appended when there is none.
    int32_t Force(const TVarTuple& aVarTuple);
    // Appends aTupleCount tuples of aAxisCount F2Dot14 values; a count the stream cannot hold raises
    // FontException before anything is read.
    void LoadFromStream(TStream& aStream, int32_t aTupleCount, int32_t aAxisCount);
    // Every tuple's values as F2Dot14, tuple after tuple.
    void SaveToStream(TStream& aStream) const;
};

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

    // Reads one header record: the region, the flags and the declared data size. A shared tuple index
    // outside aSharedTuples raises the list-index error.
    void LoadFromStream(TStream& aStream, int32_t aAxisCount, const TVarTuples& aSharedTuples);
    // Reads the header's serialised data (exactly its declared size from the stream's position), fills
    // the deltas for the default master's outline and infers the untouched points. Raises "No Point
    // Numbers" without private or shared point numbers, and FontException for data that does not fit.
    void LoadVariationData(TStream& aStream, const TPackedPointNumbers& aSharedPointNumbers);
    // The same with the reference outline's shape worked out by the caller once for the whole block.
    void LoadVariationData(TStream& aStream, const TPackedPointNumbers& aSharedPointNumbers,
                           const TGlyphDeltaReference& aReference);
    // Chooses the point numbers to write: the smallest of three candidates (all entries, the active
    // entries, the active entries less those inference restores). Sets fEmpty when nothing moves.
    void PrepareForSave();
    void PrepareForSave(const TGlyphDeltaReference& aReference);
    // Writes the data (to aStreamData) and the header record (to aStreamHeaders) with the point
    // numbers PrepareForSave chose, or the shared ones.
    void SaveToStreams(TStream& aStreamHeaders, TStream& aStreamData, TVarTuples& aSharedTuples,
                       const TPackedPointNumbers& aSharedPointNumbers);

    TDeltaList* Deltas() { return &fDeltas; }
    const TDeltaList* Deltas() const { return &fDeltas; }

    TGlyphLayers* fLayers = nullptr;
    bool fHasPrivatePointNumbers = false;
    TPackedPointNumbers fPrivatePointNumbers;
    uint16_t fVariationDataSize = 0;
    TDeltaList fDeltas;
    TVarCompMatrixList fTransform;
    bool fEmpty = false;
    // The three candidate point sets and their sizes: packed deltas alone, then with the point numbers.
    TPackedPointNumbers fPPN0;
    TPackedPointNumbers fPPN1;
    TPackedPointNumbers fPPN2;
    int32_t fVarSize0 = 0;
    int32_t fVarSize1 = 0;
    int32_t fVarSize2 = 0;
    int32_t fTotalSize0 = 0;
    int32_t fTotalSize1 = 0;
    int32_t fTotalSize2 = 0;
    int32_t fTotalSizeMin = 0;

    // The deltas as a block stores them, rounded (phantom entries as phantom-point movements): all x,
    // then all y. Filled by PrepareForSave.
    std::vector<int32_t> fFileDeltas;
};

// The headers of one glyph, in block order.
class TTupleVariationHeaders : public TObjectVarHeaderList<TTupleVariationHeader> {
public:
    // aLayers (not owned) is the glyph's layer list, may be null; the list's default is the master of
    // its default master layer.
    explicit TTupleVariationHeaders(TGlyphLayers* aLayers);
    ~TTupleVariationHeaders() override;

    // Reads one glyph's block from the stream's position; aAxisCount is the number of axes of the font.
    // A block whose data does not hold what its headers declare raises FontException.
    void LoadFromStream(TStream& aStream, const TVarTuples& aSharedTuples, int32_t aAxisCount);
    // Writes the glyph's block; nothing for a list that is not fully compatible (reported as a warning
    // for glyph aGlyphIndex) or whose headers all come out empty (they are dropped). Raises
    // FontException for more than 4095 headers and for data the block's 16-bit sizes cannot hold.
    void SaveToStream(TStream& aStream, TVarTuples& aSharedTuples, int32_t aGlyphIndex);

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

private:
    void ChooseSharedPointNumbers(TPackedPointNumbers& aShared);
};

} // namespace qm
