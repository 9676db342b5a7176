#pragma once
// One glyph as the eye sees it for optical spacing: the glyph is filled into an off-screen bitmap at a
// fixed pixel height, and for every pixel row holding ink the leftmost and the rightmost ink pixel are
// kept as the glyph's left and right side profiles. Two rasters measure their optical distance by
// sliding the right glyph's left profile against the left glyph's right profile and searching, by
// halving steps, the offset at which a weighted visual gap between the profiles equals a target.
//
// At each offset every edge of one profile needs its nearest edge of the other. The measurement finds
// them through a pruned search over blocks of rows (a block is skipped when no edge in it can come
// closer than the best found so far) and picks the same partners as the full comparison of every edge
// with every edge: the first nearest in list order. Only edges within contact range of the closest pair
// count, so the offset search looks no farther: an edge with no partner that near keeps none, and
// every value measured is the same. CalculateOpticalDistanceQuadratic is the full comparison, kept to
// judge the faster one.

#include <cstdint>
#include <vector>

#include "rtl/geometry_types.h"

namespace qm {

class TBaseLayer;
class TCanvasBitmap;
class TFontContainer;

struct TCloseByInfo {
    bool Found = false;
    TPoint Coordinate;
    double Distance = 0;
    double Angle = 0;
};

class TEdgeInfo {
public:
    TEdgeInfo() = default;
    explicit TEdgeInfo(TPoint aCoordinate) : Coordinate(aCoordinate) {}

    void Reset() { CloseBy.Found = false; }
    // The first partner is taken; a later one only when it is strictly closer.
    void ProcessMatch(const TEdgeInfo& aOther, double aDistance);
    // A partner was found at a distance d with aMinDist <= d < aMaxDist.
    bool FoundBetween(double aMinDist, double aMaxDist) const {
        return CloseBy.Found && CloseBy.Distance >= aMinDist && CloseBy.Distance < aMaxDist;
    }

    TPoint Coordinate;
    TCloseByInfo CloseBy;
};

// One side profile: an edge per ink row, top row first.
class TSideCoordinateList {
public:
    int32_t Count() const { return static_cast<int32_t>(fItems.size()); }
    // Raises EArgumentOutOfRangeException for an index outside the list.
    const TEdgeInfo& Items(int32_t aIndex) const;
    TEdgeInfo& Items(int32_t aIndex);
    void Add(TPoint aCoordinate) { fItems.emplace_back(aCoordinate); }
    void Clear() { fItems.clear(); }
    void Reset();

    std::vector<TEdgeInfo>& Edges() { return fItems; }
    const std::vector<TEdgeInfo>& Edges() const { return fItems; }

private:
    std::vector<TEdgeInfo> fItems;
};

struct TPairMetrics {
    bool Found = false;
    int32_t KernValue = 0;
    int32_t Counter = 0;
    int32_t IterationCount = 0;
};

// What one step of the offset search finds (exposed for tests).
struct TOpticalStep {
    // Edges of both profiles whose partner lies within 18 pixels of the closest pair.
    int32_t ContactCount = 0;
    // The weighted mean distance of the band within 15 pixels of the closest pair, damped for thin contact.
    double BandValue = 0;
    double Minimum = 0;
    bool Contact() const { return ContactCount > 0; }
};

class TCharacterRaster {
public:
    TCharacterRaster(int32_t aGlyphIndex, int32_t aUnitsPerEm);
    TCharacterRaster(const TCharacterRaster&) = delete;
    TCharacterRaster& operator=(const TCharacterRaster&) = delete;
    ~TCharacterRaster();

    // Draws the glyph at aLayer into aBitmap (resized; its content is overwritten) and builds the
    // profiles from it. The glyph index must be valid for the font.
    void PrepareOutline(TFontContainer& aFontContainer, TBaseLayer* aLayer, TCanvasBitmap& aBitmap,
                        int32_t aHeight, double aScaleFactor);
    // The profiles and the symmetry score of the bitmap's picture (dark ink on opaque paper).
    void Build(const TCanvasBitmap& aBitmap);
    void Clear();

    // The receiver is the pair's left glyph, aChar its right one. Only aScaleFactor (pixels per font
    // unit) and aFaultFactor1 (the target gap in pixels, also the first search step) change the result.
    TPairMetrics CalculateOpticalDistance(TCharacterRaster& aChar, double aScaleFactor, double aDistance,
                                          double aMargin, double aFaultFactor1, double aFaultFactor2);
    // The same through the comparison of every edge with every edge.
    TPairMetrics CalculateOpticalDistanceQuadratic(TCharacterRaster& aChar, double aScaleFactor,
                                                   double aFaultFactor1);
    // One step of the search at offset aOffset (pixels): partners found for the receiver's right profile
    // and aChar's left profile, and what the step makes of them.
    TOpticalStep MeasureAtOffset(TCharacterRaster& aChar, double aScaleFactor, double aOffset);
    TOpticalStep MeasureAtOffsetQuadratic(TCharacterRaster& aChar, double aScaleFactor, double aOffset);

    int32_t fGlyphIndex;
    int32_t fUnitsPerEm;
    int32_t fActualHeight = 0;
    int32_t fCharWidth = 0;
    double fOutlineWidth = 0;
    double fSymmetric = 0;
    std::vector<int32_t> fExtremesLeft;
    std::vector<int32_t> fExtremesRight;
    TSideCoordinateList fSideCoordinatesLeft;
    TSideCoordinateList fSideCoordinatesRight;

private:
    // Rows of a profile in blocks with their extents, for the pruned nearest-edge search.
    struct TProfileBlock {
        int32_t First = 0;
        int32_t Last = 0;
        int32_t MinX = 0;
        int32_t MaxX = 0;
        int32_t MinY = 0;
        int32_t MaxY = 0;
        // The extent of X over this block and every block after it, and over this one and every one
        // before it.
        int32_t MinXOnward = 0;
        int32_t MaxXOnward = 0;
        int32_t MinXBackward = 0;
        int32_t MaxXBackward = 0;
    };
    struct TProfileIndex {
        // The edges' coordinates, in profile order.
        std::vector<int32_t> Xs;
        std::vector<int32_t> Ys;
        std::vector<TProfileBlock> Blocks;
        // For every pixel row y (0 .. height), the position of the first edge at or below it.
        std::vector<int32_t> RowStart;
    };

    void BuildProfileIndex(const TSideCoordinateList& aList, TProfileIndex& aIndex) const;
    void ComputeSymmetry();
    template <typename TMeasure>
    TPairMetrics SearchOffset(double aScaleFactor, double aFaultFactor1, TMeasure aMeasure);
    TOpticalStep EvaluateStep(TCharacterRaster& aChar, double aMinimum) const;
    // MeasureAtOffset starting each edge's search from a likely partner (its position in the other
    // profile, -1 for none), which it then updates. With aContactOnly, edges that cannot be in contact
    // (nothing within the contact range of an upper bound of the closest pair) keep no partner: what
    // the step finds is the same.
    TOpticalStep MeasureAtOffsetHinted(TCharacterRaster& aChar, double aScaleFactor, double aOffset,
                                       std::vector<int32_t>& aLeftHints, std::vector<int32_t>& aRightHints,
                                       bool aContactOnly);

    TProfileIndex fLeftIndex;
    TProfileIndex fRightIndex;
};

} // namespace qm
