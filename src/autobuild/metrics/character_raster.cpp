#include "autobuild/metrics/character_raster.h"

#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontdata/kinds/glyph_drawing.h"
#include "fontdata/records/font_data_types.h"
#include "foundation/colors.h"
#include "outline/glyph_layer.h"
#include "outline/glyph_layers.h"
#include "outline/outline_base.h"
#include "outline/outline_data.h"
#include "outline/outline_elements.h"
#include "platform/canvas_bitmap.h"
#include "platform/raster_canvas.h"
#include "rtl/exceptions.h"
#include "rtl/format.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace qm {

namespace {

// Rows per block of the nearest-edge search.
constexpr int32_t kProfileBlockRows = 8;
// Lower bounds of a block are computed apart from the distances they bound; a block is passed over
// only when its bound exceeds the best distance by more than any rounding of either can make up.
constexpr double kBoundSlack = 1e-7;
// How far beyond the closest pair an edge's partner may lie and still count as contact.
constexpr double kContactRange = 18;
// The closest pair's distance before any pair was compared.
constexpr double kNoClosestPair = 1234567;
// Ink is what reads darker than this grey level on white.
constexpr int32_t kInkGreyLevel = 200;
constexpr int32_t kMinRasterWidth = 3;
constexpr int32_t kMaxRasterWidth = 2000;
constexpr int32_t kOutlinePPI = 96;
constexpr uint32_t kOpaqueWhite = 0xFFFFFFFF;

// The distance of a right-profile edge (rx, ry) of the left glyph to a left-profile edge (lx, ly) of
// the right glyph, the right glyph moved aShift pixels past the left glyph's ink width. Both searches
// compute it through this one expression, so that they compare the very same values.
inline double EdgeDistance(int32_t aRightX, int32_t aRightY, int32_t aLeftX, int32_t aLeftY, double aInkWidth,
                           double aShift) {
    const double dx = static_cast<double>(aLeftX - aRightX) + aInkWidth + aShift;
    const double dy = static_cast<double>(aRightY - aLeftY);
    return std::sqrt(dx * dx + dy * dy);
}

// The smallest magnitude in [aLow, aHigh].
inline double GapToZero(double aLow, double aHigh) {
    if (aLow > 0) {
        return aLow;
    }
    return aHigh < 0 ? -aHigh : 0;
}

struct TNearestEdge {
    double Distance = std::numeric_limits<double>::infinity();
    int32_t Index = -1;
};

bool IsInkPixel(TBitmapPixel aPixel) {
    const uint32_t argb = (aPixel >> 24) == 0xFF ? aPixel : UnpremultiplyPixel(aPixel);
    return ArgbLuminanceOnWhite(argb) < kInkGreyLevel;
}

} // namespace

void TEdgeInfo::ProcessMatch(const TEdgeInfo& aOther, double aDistance) {
    if (!CloseBy.Found || aDistance < CloseBy.Distance) {
        CloseBy.Found = true;
        CloseBy.Coordinate = aOther.Coordinate;
        CloseBy.Distance = aDistance;
    }
}

const TEdgeInfo& TSideCoordinateList::Items(int32_t aIndex) const {
    if (aIndex < 0 || aIndex >= Count()) {
        throw EArgumentOutOfRangeException(
            Format(u"Side profile index %d out of range (last valid index %d)", {aIndex, Count() - 1}));
    }
    return fItems[static_cast<size_t>(aIndex)];
}

TEdgeInfo& TSideCoordinateList::Items(int32_t aIndex) {
    return const_cast<TEdgeInfo&>(static_cast<const TSideCoordinateList*>(this)->Items(aIndex));
}

void TSideCoordinateList::Reset() {
    for (TEdgeInfo& edge : fItems) {
        edge.Reset();
    }
}

TCharacterRaster::TCharacterRaster(int32_t aGlyphIndex, int32_t aUnitsPerEm)
    : fGlyphIndex(aGlyphIndex), fUnitsPerEm(aUnitsPerEm) {}

TCharacterRaster::~TCharacterRaster() = default;

void TCharacterRaster::Clear() {
    fExtremesLeft.clear();
    fExtremesRight.clear();
}

void TCharacterRaster::PrepareOutline(TFontContainer& aFontContainer, TBaseLayer* aLayer,
                                      TCanvasBitmap& aBitmap, int32_t aHeight, double aScaleFactor) {
    TGlyphContainer* glyph = aFontContainer.Items(fGlyphIndex);
    std::unique_ptr<TLayerInstance> instance =
        glyph != nullptr ? glyph->Layers()->InstanceNeededEx(aLayer) : nullptr;
    TGlyphLayerNew* layer = instance != nullptr ? instance->Layer() : nullptr;
    TOutlineBase* outline = layer != nullptr ? layer->Outline() : nullptr;
    TDoubleRect box;
    if (outline != nullptr && outline->HasOutlines()) {
        box = outline->BoundingBoxInk();
    }
    fOutlineWidth = box.Right - box.Left;
    // Clamped before rounding, so that no outline width is too large to round.
    const double scaledWidth = std::clamp(fOutlineWidth * aScaleFactor, -1.0e6, 1.0e6);
    const int32_t width = std::clamp(RoundToInt(scaledWidth) + 2, kMinRasterWidth, kMaxRasterWidth);
    aBitmap.SetSize(width + 1, aHeight);

    TOutlinePositionScaleTransformData position;
    position.Layer = layer;
    position.Origin.X = static_cast<float>(1 - RoundToInt(box.Left * aScaleFactor));
    position.Origin.Y = static_cast<float>(RoundToInt(aHeight * 0.75));
    position.Scale = aScaleFactor;
    if (layer != nullptr) {
        TOutlineDrawOptions options;
        aFontContainer.InitOutlineDrawOptions(options, kOutlinePPI, TGlyphDrawMode::gdmMonochrome,
                                              TGlyphOutlineMode::gomFMX_Winding, true, false);
        options.DrawLine = false;
        options.FillBackground = true;
        options.BackgroundColor = kOpaqueWhite;
        TRasterCanvas canvas(aBitmap);
        layer->DrawOnBitmap(canvas, options, position);
    } else {
        aBitmap.Fill(PremultiplyColor(kOpaqueWhite));
    }
    instance.reset();
    Build(aBitmap);
}

void TCharacterRaster::Build(const TCanvasBitmap& aBitmap) {
    fCharWidth = aBitmap.Width();
    fActualHeight = aBitmap.Height();
    fSideCoordinatesLeft.Clear();
    fSideCoordinatesRight.Clear();
    for (int32_t y = 0; y < fActualHeight; ++y) {
        const TBitmapPixel* row = aBitmap.ScanLine(y);
        int32_t first = 0;
        while (first < fCharWidth && !IsInkPixel(row[first])) {
            ++first;
        }
        if (first == fCharWidth) {
            continue;
        }
        int32_t last = fCharWidth - 1;
        while (!IsInkPixel(row[last])) {
            --last;
        }
        fSideCoordinatesLeft.Add({first, y});
        fSideCoordinatesRight.Add({last, y});
    }
    ComputeSymmetry();
    BuildProfileIndex(fSideCoordinatesLeft, fLeftIndex);
    BuildProfileIndex(fSideCoordinatesRight, fRightIndex);
}

void TCharacterRaster::ComputeSymmetry() {
    fSymmetric = 0;
    const int32_t n = fSideCoordinatesLeft.Count();
    if (n == 0 || n != fSideCoordinatesRight.Count() || fUnitsPerEm <= 0) {
        return;
    }
    const std::vector<TEdgeInfo>& left = fSideCoordinatesLeft.Edges();
    const std::vector<TEdgeInfo>& right = fSideCoordinatesRight.Edges();
    double sum = 0;
    for (int32_t i = 0; i < n; ++i) {
        sum += left[i].Coordinate.X + right[i].Coordinate.X;
    }
    const double mean = sum / n;
    double squares = 0;
    for (int32_t i = 0; i < n; ++i) {
        const double deviation = (left[i].Coordinate.X + right[i].Coordinate.X) - mean;
        squares += deviation * deviation;
    }
    const double rms = std::sqrt(squares / n);
    fSymmetric = 1 - rms * 10 / fUnitsPerEm;
    if (fSymmetric < 0.99) {
        fSymmetric = 0;
    }
}

void TCharacterRaster::BuildProfileIndex(const TSideCoordinateList& aList, TProfileIndex& aIndex) const {
    const std::vector<TEdgeInfo>& edges = aList.Edges();
    const int32_t count = aList.Count();
    aIndex.Xs.clear();
    aIndex.Ys.clear();
    for (const TEdgeInfo& edge : edges) {
        aIndex.Xs.push_back(edge.Coordinate.X);
        aIndex.Ys.push_back(edge.Coordinate.Y);
    }
    aIndex.Blocks.clear();
    for (int32_t first = 0; first < count; first += kProfileBlockRows) {
        TProfileBlock block;
        block.First = first;
        block.Last = std::min(count, first + kProfileBlockRows) - 1;
        block.MinY = edges[first].Coordinate.Y;
        block.MaxY = edges[block.Last].Coordinate.Y;
        block.MinX = edges[first].Coordinate.X;
        block.MaxX = block.MinX;
        for (int32_t j = first + 1; j <= block.Last; ++j) {
            block.MinX = std::min(block.MinX, edges[j].Coordinate.X);
            block.MaxX = std::max(block.MaxX, edges[j].Coordinate.X);
        }
        aIndex.Blocks.push_back(block);
    }
    for (size_t b = 0; b < aIndex.Blocks.size(); ++b) {
        TProfileBlock& block = aIndex.Blocks[b];
        block.MinXBackward = b == 0 ? block.MinX : std::min(block.MinX, aIndex.Blocks[b - 1].MinXBackward);
        block.MaxXBackward = b == 0 ? block.MaxX : std::max(block.MaxX, aIndex.Blocks[b - 1].MaxXBackward);
    }
    for (size_t b = aIndex.Blocks.size(); b-- > 0;) {
        TProfileBlock& block = aIndex.Blocks[b];
        const bool last = b + 1 == aIndex.Blocks.size();
        block.MinXOnward = last ? block.MinX : std::min(block.MinX, aIndex.Blocks[b + 1].MinXOnward);
        block.MaxXOnward = last ? block.MaxX : std::max(block.MaxX, aIndex.Blocks[b + 1].MaxXOnward);
    }
    aIndex.RowStart.assign(static_cast<size_t>(std::max(fActualHeight, 0)) + 1, count);
    int32_t position = count;
    for (int32_t y = fActualHeight; y >= 0; --y) {
        while (position > 0 && edges[position - 1].Coordinate.Y >= y) {
            --position;
        }
        aIndex.RowStart[y] = position;
    }
}

namespace {

// The first nearest edge (in profile order) of the profile aIndex for a query edge at (aQueryX,
// aQueryY). With aCandidatesOnLeftGlyph the profile is the left glyph's right one and the query an edge of
// the right glyph's left profile, else the other way round; distances are those of EdgeDistance, to the
// last bit. Blocks are visited outwards from the query's row: a block that cannot hold an edge as close
// as the best so far is passed over, and the walk in a direction ends where no block further on can, by
// its vertical gap and the X extent of everything beyond. aHint, when a valid position, is a likely
// nearest edge (the partner of the step before, or of the row before): its distance bounds the search
// from the start.
// Edges farther than aReach (a squared distance) are not looked for: without one nearer the result has
// no edge (Index -1).
template <bool aCandidatesOnLeftGlyph, typename TIndex>
TNearestEdge FindNearestEdge(const TIndex& aIndex, int32_t aQueryX, int32_t aQueryY, double aInkWidth,
                             double aOffset, int32_t aHint, double aReach) {
    TNearestEdge nearest;
    const auto& blocks = aIndex.Blocks;
    if (blocks.empty()) {
        return nearest;
    }
    const int32_t* xs = aIndex.Xs.data();
    const int32_t* ys = aIndex.Ys.data();
    const int32_t count = static_cast<int32_t>(aIndex.Xs.size());
    // dx as EdgeDistance computes it: the left glyph's right edge subtracted from the right glyph's left one.
    const auto dxOf = [&](int32_t aX) {
        const int32_t difference = aCandidatesOnLeftGlyph ? aQueryX - aX : aX - aQueryX;
        return static_cast<double>(difference) + aInkWidth + aOffset;
    };
    // Squared distances beyond this bound cannot come out at or below the best distance.
    double reach = aReach;
    const auto take = [&](int32_t j, double aSquare) {
        const double d = std::sqrt(aSquare);
        if (d < nearest.Distance || (d == nearest.Distance && j < nearest.Index)) {
            nearest.Distance = d;
            nearest.Index = j;
            reach = (d + kBoundSlack) * (d + kBoundSlack);
        }
    };
    const auto squareOf = [&](int32_t j) {
        const double dx = dxOf(xs[j]);
        const double dy = static_cast<double>(ys[j] - aQueryY);
        return dx * dx + dy * dy;
    };
    if (aHint >= 0 && aHint < count) {
        const double square = squareOf(aHint);
        if (square <= reach) {
            take(aHint, square);
        }
    }
    const auto scan = [&](const auto& aBlock) {
        for (int32_t j = aBlock.First; j <= aBlock.Last; ++j) {
            const double square = squareOf(j);
            if (square <= reach) {
                take(j, square);
            }
        }
    };
    const auto beyondReach = [&](int32_t aMinX, int32_t aMaxX, double aGapY) {
        const double low = aCandidatesOnLeftGlyph ? dxOf(aMaxX) : dxOf(aMinX);
        const double high = aCandidatesOnLeftGlyph ? dxOf(aMinX) : dxOf(aMaxX);
        const double gapX = GapToZero(low, high);
        return gapX * gapX + aGapY * aGapY > reach;
    };
    const int32_t lastRow = static_cast<int32_t>(aIndex.RowStart.size()) - 1;
    const int32_t start = std::min(aIndex.RowStart[std::clamp(aQueryY, 0, lastRow)], count - 1);
    const int32_t home = start / kProfileBlockRows;
    const int32_t blockCount = static_cast<int32_t>(blocks.size());
    {
        const auto& block = blocks[home];
        const double gapY = std::max({0, block.MinY - aQueryY, aQueryY - block.MaxY});
        if (!beyondReach(block.MinX, block.MaxX, gapY)) {
            scan(block);
        }
    }
    for (int32_t b = home + 1; b < blockCount; ++b) {
        const auto& block = blocks[b];
        const double gapY = std::max(0, block.MinY - aQueryY);
        if (gapY * gapY > reach) {
            break;
        }
        if (!beyondReach(block.MinX, block.MaxX, gapY)) {
            scan(block);
        } else if (beyondReach(block.MinXOnward, block.MaxXOnward, gapY)) {
            break;
        }
    }
    for (int32_t b = home - 1; b >= 0; --b) {
        const auto& block = blocks[b];
        const double gapY = std::max(0, aQueryY - block.MaxY);
        if (gapY * gapY > reach) {
            break;
        }
        if (!beyondReach(block.MinX, block.MaxX, gapY)) {
            scan(block);
        } else if (beyondReach(block.MinXBackward, block.MaxXBackward, gapY)) {
            break;
        }
    }
    return nearest;
}

} // namespace

TOpticalStep TCharacterRaster::MeasureAtOffset(TCharacterRaster& aChar, double aScaleFactor, double aOffset) {
    std::vector<int32_t> leftHints;
    std::vector<int32_t> rightHints;
    return MeasureAtOffsetHinted(aChar, aScaleFactor, aOffset, leftHints, rightHints, false);
}

namespace {

// The hint of the query at aPosition: its partner of the step before, else the partner of the query
// before it moved one row on.
int32_t PartnerHint(std::vector<int32_t>& aHints, size_t aPosition, int32_t aPrevious) {
    if (aHints[aPosition] >= 0) {
        return aHints[aPosition];
    }
    return aPrevious >= 0 ? aPrevious + 1 : -1;
}

} // namespace

TOpticalStep TCharacterRaster::MeasureAtOffsetHinted(TCharacterRaster& aChar, double aScaleFactor,
                                                     double aOffset, std::vector<int32_t>& aLeftHints,
                                                     std::vector<int32_t>& aRightHints, bool aContactOnly) {
    std::vector<TEdgeInfo>& rights = fSideCoordinatesRight.Edges();
    std::vector<TEdgeInfo>& lefts = aChar.fSideCoordinatesLeft.Edges();
    fSideCoordinatesRight.Reset();
    aChar.fSideCoordinatesLeft.Reset();
    aLeftHints.resize(lefts.size(), -1);
    aRightHints.resize(rights.size(), -1);
    const double inkWidth = fOutlineWidth * aScaleFactor;
    double minimum = kNoClosestPair;
    if (!rights.empty() && !lefts.empty()) {
        // Only edges within the contact range of the closest pair count. The closest pair is no farther
        // apart than any two edges, such as an edge and its partner of the step before, so edges beyond
        // that distance plus the range need not be looked for: they are left without a partner.
        double reach = std::numeric_limits<double>::infinity();
        if (aContactOnly) {
            double bound = std::numeric_limits<double>::infinity();
            const int32_t lastRow = static_cast<int32_t>(fRightIndex.RowStart.size()) - 1;
            for (size_t k = 0; k < lefts.size(); ++k) {
                const TPoint& l = lefts[k].Coordinate;
                // The partner of the step before, else the edge of the same row or the next one below.
                int32_t candidate = aLeftHints[k];
                if (candidate < 0) {
                    candidate = std::min(fRightIndex.RowStart[std::clamp(l.Y, 0, lastRow)],
                                         static_cast<int32_t>(rights.size()) - 1);
                }
                const TPoint& r = rights[candidate].Coordinate;
                bound = std::min(bound, EdgeDistance(r.X, r.Y, l.X, l.Y, inkWidth, aOffset));
            }
            reach = (bound + kContactRange + kBoundSlack) * (bound + kContactRange + kBoundSlack);
        }
        int32_t previous = -1;
        for (size_t k = 0; k < lefts.size(); ++k) {
            TEdgeInfo& l = lefts[k];
            const int32_t lx = l.Coordinate.X;
            const int32_t ly = l.Coordinate.Y;
            const TNearestEdge nearest = FindNearestEdge<true>(fRightIndex, lx, ly, inkWidth, aOffset,
                                                               PartnerHint(aLeftHints, k, previous), reach);
            previous = nearest.Index;
            if (nearest.Index < 0) {
                continue;
            }
            l.CloseBy.Found = true;
            l.CloseBy.Coordinate = rights[nearest.Index].Coordinate;
            l.CloseBy.Distance = nearest.Distance;
            minimum = std::min(minimum, nearest.Distance);
            aLeftHints[k] = nearest.Index;
        }
        previous = -1;
        for (size_t k = 0; k < rights.size(); ++k) {
            TEdgeInfo& r = rights[k];
            const int32_t rx = r.Coordinate.X;
            const int32_t ry = r.Coordinate.Y;
            const TNearestEdge nearest = FindNearestEdge<false>(aChar.fLeftIndex, rx, ry, inkWidth, aOffset,
                                                                PartnerHint(aRightHints, k, previous), reach);
            previous = nearest.Index;
            if (nearest.Index < 0) {
                continue;
            }
            r.CloseBy.Found = true;
            r.CloseBy.Coordinate = lefts[nearest.Index].Coordinate;
            r.CloseBy.Distance = nearest.Distance;
            aRightHints[k] = nearest.Index;
        }
    }
    return EvaluateStep(aChar, minimum);
}

TOpticalStep TCharacterRaster::MeasureAtOffsetQuadratic(TCharacterRaster& aChar, double aScaleFactor,
                                                        double aOffset) {
    aChar.fSideCoordinatesLeft.Reset();
    fSideCoordinatesRight.Reset();
    const double inkWidth = fOutlineWidth * aScaleFactor;
    double minimum = kNoClosestPair;
    for (TEdgeInfo& r : fSideCoordinatesRight.Edges()) {
        for (TEdgeInfo& l : aChar.fSideCoordinatesLeft.Edges()) {
            const double d = EdgeDistance(r.Coordinate.X, r.Coordinate.Y, l.Coordinate.X, l.Coordinate.Y,
                                          inkWidth, aOffset);
            if (d <= minimum) {
                minimum = d;
            }
            l.ProcessMatch(r, d);
            r.ProcessMatch(l, d);
        }
    }
    return EvaluateStep(aChar, minimum);
}

TOpticalStep TCharacterRaster::EvaluateStep(TCharacterRaster& aChar, double aMinimum) const {
    const std::vector<TEdgeInfo>* sides[2] = {&aChar.fSideCoordinatesLeft.Edges(),
                                              &fSideCoordinatesRight.Edges()};
    TOpticalStep step;
    step.Minimum = aMinimum;
    const double contactLimit = aMinimum + kContactRange;
    const double bandLimit = aMinimum + 15;
    int32_t bandCount = 0;
    double bandSum = 0;
    double lastAngle = 0;
    double lastSine = 0;
    int32_t c3 = 0;
    int32_t c6 = 0;
    int32_t c9 = 0;
    for (const std::vector<TEdgeInfo>* side : sides) {
        for (const TEdgeInfo& edge : *side) {
            if (!edge.CloseBy.Found) {
                continue;
            }
            const double d = edge.CloseBy.Distance;
            if (edge.FoundBetween(0, contactLimit)) {
                ++step.ContactCount;
            }
            if (d >= aMinimum && d <= bandLimit) {
                ++bandCount;
                // Neighbouring rows of straight stems are often at the very same distance.
                const double angle = (d - aMinimum) * std::numbers::pi / 15;
                if (angle != lastAngle) {
                    lastAngle = angle;
                    lastSine = std::sin(angle);
                }
                bandSum += (lastSine * 0.4 + 0.7) * d;
            }
            c3 += edge.FoundBetween(aMinimum, aMinimum + 3) ? 1 : 0;
            c6 += edge.FoundBetween(aMinimum + 3, aMinimum + 6) ? 1 : 0;
            c9 += edge.FoundBetween(aMinimum + 6, aMinimum + 9) ? 1 : 0;
        }
    }
    double band = bandCount > 0 ? bandSum / bandCount : 0;
    // Contact along only a few rows (a point, a serif tip) reads closer than its distance says.
    if (bandCount * 0.3 > c3 + c6) {
        band *= 0.95;
    }
    if (bandCount * 0.4 > c3 + c6 + c9) {
        band *= 0.95;
    }
    step.BandValue = band;
    return step;
}

template <typename TMeasure>
TPairMetrics TCharacterRaster::SearchOffset(double aScaleFactor, double aFaultFactor1, TMeasure aMeasure) {
    double offset = 0;
    double step = aFaultFactor1;
    bool contact = false;
    do {
        const TOpticalStep measured = aMeasure(offset - 2);
        contact = measured.Contact();
        if (contact) {
            const double visualGap =
                measured.BandValue / (static_cast<double>(measured.ContactCount) / fActualHeight + 0.5);
            offset = visualGap > aFaultFactor1 ? offset - step : offset + step;
        } else {
            offset -= step;
        }
        step /= 2;
    } while (step >= 0.01);
    TPairMetrics result;
    if (contact) {
        result.Found = true;
        result.KernValue = RoundToInt(offset / aScaleFactor);
    }
    return result;
}

TPairMetrics TCharacterRaster::CalculateOpticalDistance(TCharacterRaster& aChar, double aScaleFactor,
                                                        double /*aDistance*/, double /*aMargin*/,
                                                        double aFaultFactor1, double /*aFaultFactor2*/) {
    // The partners of one step are the likely partners of the next.
    std::vector<int32_t> leftHints;
    std::vector<int32_t> rightHints;
    return SearchOffset(aScaleFactor, aFaultFactor1, [&](double aOffset) {
        return MeasureAtOffsetHinted(aChar, aScaleFactor, aOffset, leftHints, rightHints, true);
    });
}

TPairMetrics TCharacterRaster::CalculateOpticalDistanceQuadratic(TCharacterRaster& aChar, double aScaleFactor,
                                                                 double aFaultFactor1) {
    return SearchOffset(aScaleFactor, aFaultFactor1, [&](double aOffset) {
        return MeasureAtOffsetQuadratic(aChar, aScaleFactor, aOffset);
    });
}

} // namespace qm
