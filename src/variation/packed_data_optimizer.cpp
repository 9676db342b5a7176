#include "variation/packed_data_optimizer.h"

#include "geometry/outline_contours.h"
#include "geometry/outline_contours_list.h"
#include "outline/glyph_layers.h"
#include "outline/outline_base.h"
#include "outline/outline_element_list.h"
#include "variation/glyph_variation_headers.h"
#include "variation/packed_data.h"

#include <algorithm>
#include <cmath>

namespace qm {

namespace {

constexpr double kGlyphDeltaTolerance = packed_detail::kInferTolerance;
constexpr int32_t kPhantomEntryCount = 4;
// Inference restores at most this many points of a contour from one pair of listed ends.
constexpr int32_t kMaxWindowSize = 64;
constexpr int32_t kMinWindowSize = 3;

bool SameDeltaValue(double a, double b) {
    return std::fabs(a - b) <= kGlyphDeltaTolerance;
}

bool ActiveDelta(const TCoordinatePoint& aDelta) {
    return aDelta.X != 0 || aDelta.Y != 0;
}

// One contour of the reference with its deltas in file form, for the window search. The rounded
// coordinates stand for the window ends, whose positions a reader knows only in whole units.
//
// Which windows are interpolatable is worked out once per contour: for every size, the sorted starts
// of its interpolatable windows. The searches then find the first window of a size in a range by
// binary search, with the same choices as a scan of every window in order.
class TContourWindows {
public:
    TContourWindows(const TGlyphDeltaReference& aReference, const std::vector<TCoordinatePoint>& aDeltas,
                    int32_t aContour)
        : fOffset(aReference.ContourStarts[static_cast<size_t>(aContour)]),
          fCount(aReference.ContourStarts[static_cast<size_t>(aContour) + 1] - fOffset),
          fPoints(aReference.Points.data() + fOffset), fDeltas(aDeltas.data() + fOffset) {
        fRounded.reserve(static_cast<size_t>(fCount));
        for (int32_t i = 0; i < fCount; ++i) {
            fRounded.push_back({static_cast<double>(RoundToInt(fPoints[i].X)),
                                static_cast<double>(RoundToInt(fPoints[i].Y))});
        }
        fMaxSize = std::min(fCount, kMaxWindowSize);
        fStarts.resize(static_cast<size_t>(std::max(fMaxSize + 1, 0)));
        for (int32_t s = 0; s < fCount; ++s) {
            for (int32_t w = kMinWindowSize; w <= fMaxSize; ++w) {
                if (Interpolatable(s, Wrap(s + w - 1))) {
                    fStarts[static_cast<size_t>(w)].push_back(s);
                }
            }
        }
    }

    int32_t Wrap(int32_t aIndex) const { return ((aIndex % fCount) + fCount) % fCount; }
    // Points from a to b going forward, both included.
    int32_t PointsInRange(int32_t a, int32_t b) const { return Wrap(b - a) + 1; }

    bool FirstWindow(int32_t& aStart, int32_t& aEnd) const {
        for (int32_t w = std::min(fCount - 1, kMaxWindowSize); w >= kMinWindowSize; --w) {
            const std::vector<int32_t>& starts = fStarts[static_cast<size_t>(w)];
            if (!starts.empty()) {
                aStart = starts.front();
                aEnd = Wrap(aStart + w - 1);
                return true;
            }
        }
        return false;
    }

    // Of the windows in r1 .. r2, searched from the largest size down and by start: the first found,
    // replaced by any later one that ends no further from r1 than the best one starts.
    bool NextWindow(int32_t r1, int32_t r2, int32_t& aStart, int32_t& aEnd) const {
        const int32_t c = PointsInRange(r1, r2);
        bool found = false;
        int32_t bestStart = 0; // relative to r1
        for (int32_t w = std::min(c, kMaxWindowSize); w >= kMinWindowSize; --w) {
            int32_t k = 0;
            if (!FirstStartInRange(w, r1, c - w + 1, k)) {
                continue;
            }
            // Later starts of this size end further on; only the first can win.
            if (!found || k + w - 1 <= bestStart) {
                bestStart = k;
                aStart = Wrap(r1 + k);
                aEnd = Wrap(aStart + w - 1);
                found = true;
            }
        }
        return found;
    }

    void ListRange(int32_t a, int32_t b, TPackedPointNumbers& aPoints) const {
        for (int32_t i = a;; i = Wrap(i + 1)) {
            aPoints.Add(fOffset + i);
            if (i == b) {
                break;
            }
        }
    }

    // Lists the points not restored by inference between consecutive windows; false without a window.
    bool ListWithWindows(TPackedPointNumbers& aPoints) const {
        int32_t s0 = 0;
        int32_t e0 = 0;
        if (!FirstWindow(s0, e0)) {
            return false;
        }
        int32_t cur = e0;
        for (;;) {
            int32_t s = 0;
            int32_t e = 0;
            const bool found = NextWindow(cur, s0, s, e);
            ListRange(cur, found ? s : s0, aPoints);
            if (!found) {
                return true;
            }
            cur = e;
        }
    }

private:
    // Every point strictly between s and e gets its own delta from inference with s and e as references.
    bool Interpolatable(int32_t s, int32_t e) const {
        const TCoordinatePoint& cs = fRounded[static_cast<size_t>(s)];
        const TCoordinatePoint& ce = fRounded[static_cast<size_t>(e)];
        const TCoordinatePoint& ds = fDeltas[s];
        const TCoordinatePoint& de = fDeltas[e];
        for (int32_t i = Wrap(s + 1); i != e; i = Wrap(i + 1)) {
            const TCoordinatePoint& c = fPoints[i];
            const TCoordinatePoint& d = fDeltas[i];
            if (!SameDeltaValue(InferGlyphDelta(c.X, cs.X, ce.X, ds.X, de.X), d.X) ||
                !SameDeltaValue(InferGlyphDelta(c.Y, cs.Y, ce.Y, ds.Y, de.Y), d.Y)) {
                return false;
            }
        }
        return true;
    }

    // The first start of an interpolatable window of size w among the aLength starts from r1 (going
    // forward), as an offset from r1.
    bool FirstStartInRange(int32_t w, int32_t r1, int32_t aLength, int32_t& aOffset) const {
        const std::vector<int32_t>& starts = fStarts[static_cast<size_t>(w)];
        if (starts.empty() || aLength <= 0) {
            return false;
        }
        const auto it = std::lower_bound(starts.begin(), starts.end(), r1);
        if (it != starts.end() && *it - r1 < aLength) {
            aOffset = *it - r1;
            return true;
        }
        // The range wraps past the contour's last point.
        if (starts.front() < r1 && starts.front() + fCount - r1 < aLength) {
            aOffset = starts.front() + fCount - r1;
            return true;
        }
        return false;
    }

    int32_t fOffset;
    int32_t fCount;
    const TCoordinatePoint* fPoints;
    const TCoordinatePoint* fDeltas;
    std::vector<TCoordinatePoint> fRounded;
    int32_t fMaxSize = 0;
    std::vector<std::vector<int32_t>> fStarts;
};

bool SameContourDeltas(const std::vector<TCoordinatePoint>& aDeltas, int32_t aFrom, int32_t aCount) {
    for (int32_t i = aFrom + 1; i < aFrom + aCount; ++i) {
        if (!SameDeltaValue(aDeltas[static_cast<size_t>(i)].X, aDeltas[static_cast<size_t>(aFrom)].X) ||
            !SameDeltaValue(aDeltas[static_cast<size_t>(i)].Y, aDeltas[static_cast<size_t>(aFrom)].Y)) {
            return false;
        }
    }
    return true;
}

// The entries a header lists, with or without the window search.
void CandidatePointSet(const TGlyphDeltaReference& aReference, const std::vector<TCoordinatePoint>& aDeltas,
                       bool aWindows, TPackedPointNumbers& aPoints) {
    aPoints.Reset();
    const int32_t n = static_cast<int32_t>(aDeltas.size());
    const bool simple = aReference.GlyphType == TGlyphType::gtSimple && aReference.PointCount() <= n;
    if (!simple) {
        for (int32_t e = 0; e < n; ++e) {
            if (ActiveDelta(aDeltas[static_cast<size_t>(e)])) {
                aPoints.Add(e);
            }
        }
        return;
    }
    for (int32_t c = 0; c < aReference.ContourCount(); ++c) {
        const int32_t o = aReference.ContourStarts[static_cast<size_t>(c)];
        const int32_t m = aReference.ContourStarts[static_cast<size_t>(c) + 1] - o;
        const auto first = aDeltas.begin() + o;
        if (std::none_of(first, first + m, ActiveDelta)) {
            continue;
        }
        if (SameContourDeltas(aDeltas, o, m)) {
            aPoints.Add(o);
            continue;
        }
        if (aWindows && TContourWindows(aReference, aDeltas, c).ListWithWindows(aPoints)) {
            continue;
        }
        for (int32_t i = o; i < o + m; ++i) {
            aPoints.Add(i);
        }
    }
    aPoints.Sort();
    for (int32_t e = aReference.PointCount(); e < n; ++e) {
        if (ActiveDelta(aDeltas[static_cast<size_t>(e)])) {
            aPoints.Add(e);
        }
    }
}

std::vector<int32_t> RoundedFileDeltas(const std::vector<TCoordinatePoint>& aDeltas) {
    const size_t n = aDeltas.size();
    std::vector<int32_t> values(2 * n);
    for (size_t i = 0; i < n; ++i) {
        values[i] = RoundToInt(aDeltas[i].X);
        values[n + i] = RoundToInt(aDeltas[i].Y);
    }
    return values;
}

// The x values (aAxis 0) or y values (1) of the listed entries.
void ListedValues(const std::vector<int32_t>& aFileDeltas, const TPackedPointNumbers& aPoints, int32_t aAxis,
                  std::vector<int32_t>& aValues) {
    const size_t n = aFileDeltas.size() / 2;
    const auto base = aFileDeltas.begin() + static_cast<std::ptrdiff_t>(aAxis * n);
    aValues.clear();
    if (aPoints.fUseAll) {
        aValues.assign(base, base + static_cast<std::ptrdiff_t>(n));
        return;
    }
    for (int32_t p : aPoints) {
        if (p < 0 || static_cast<size_t>(p) >= n) {
            RaiseListIndexError(p, static_cast<int64_t>(n));
        }
        aValues.push_back(base[p]);
    }
}

} // namespace

TGlyphDeltaReference GlyphDeltaReferenceOf(const TGlyphLayers* aLayers) {
    TGlyphDeltaReference reference;
    TOutlineBase* outline = aLayers != nullptr ? aLayers->MainOutline() : nullptr;
    if (outline == nullptr) {
        return reference;
    }
    reference.GlyphType = outline->GlyphType();
    reference.ComponentCount = outline->NumberOfComponentsElements();
    TOutlineContours& contours = outline->Elements().OutlineContours();
    reference.ContourStarts.reserve(static_cast<size_t>(contours.Count()) + 1);
    reference.Points.reserve(static_cast<size_t>(outline->NumberOfPoints()));
    for (TContour* contour : contours) {
        for (TTrueTypePoint* point : *contour) {
            reference.Points.push_back(point->Coordinate);
        }
        reference.ContourStarts.push_back(reference.PointCount());
    }
    return reference;
}

std::vector<TCoordinatePoint> FileFormGlyphDeltas(const TDeltaList& aDeltas) {
    std::vector<TCoordinatePoint> deltas;
    deltas.reserve(static_cast<size_t>(aDeltas.Count()));
    for (const TVarDelta& item : aDeltas) {
        deltas.push_back(item.delta);
    }
    const size_t n = deltas.size();
    if (n >= static_cast<size_t>(kPhantomEntryCount)) {
        const TCoordinatePoint origin = deltas[n - 4];
        deltas[n - 3].X += origin.X;
        deltas[n - 1].Y = deltas[n - 2].Y - deltas[n - 1].Y;
    }
    return deltas;
}

void AppendPackedGlyphDeltas(const std::vector<int32_t>& aFileDeltas, const TPackedPointNumbers& aPoints,
                             std::vector<uint8_t>& aBytes) {
    std::vector<int32_t> values;
    for (int32_t axis = 0; axis < 2; ++axis) {
        ListedValues(aFileDeltas, aPoints, axis, values);
        TPackedDeltas::AppendEncoded(values.data(), static_cast<int32_t>(values.size()), aBytes);
    }
}

int32_t PackedGlyphDeltaSize(const std::vector<int32_t>& aFileDeltas, const TPackedPointNumbers& aPoints) {
    std::vector<int32_t> values;
    int32_t size = 0;
    for (int32_t axis = 0; axis < 2; ++axis) {
        ListedValues(aFileDeltas, aPoints, axis, values);
        size += TPackedDeltas::EncodedSize(values.data(), static_cast<int32_t>(values.size()));
    }
    return size;
}

void TTupleVariationHeader::PrepareForSave() {
    PrepareForSave(GlyphDeltaReferenceOf(fLayers));
}

void TTupleVariationHeader::PrepareForSave(const TGlyphDeltaReference& aReference) {
    const TGlyphDeltaReference& reference = aReference;
    fHasPrivatePointNumbers = true;
    fEmpty = false;
    const std::vector<TCoordinatePoint> deltas = FileFormGlyphDeltas(fDeltas);
    fFileDeltas = RoundedFileDeltas(deltas);

    fPPN0.Reset();
    fPPN0.fUseAll = true;
    fVarSize0 = PackedGlyphDeltaSize(fFileDeltas, fPPN0);
    fTotalSize0 = fPPN0.CalcDataSize() + fVarSize0;

    CandidatePointSet(reference, deltas, false, fPPN1);
    fVarSize1 = PackedGlyphDeltaSize(fFileDeltas, fPPN1);
    fTotalSize1 = fPPN1.CalcDataSize() + fVarSize1;

    CandidatePointSet(reference, deltas, true, fPPN2);
    fVarSize2 = PackedGlyphDeltaSize(fFileDeltas, fPPN2);
    fTotalSize2 = fPPN2.CalcDataSize() + fVarSize2;

    if (fPPN1.Count() == 0) {
        fEmpty = true;
    }
    if (fTotalSize0 <= fTotalSize1 && fTotalSize0 <= fTotalSize2) {
        fPrivatePointNumbers.AssignEx(fPPN0);
        fTotalSizeMin = fTotalSize0;
    } else if (fTotalSize1 <= fTotalSize2) {
        fPrivatePointNumbers.AssignEx(fPPN1);
        fTotalSizeMin = fTotalSize1;
    } else {
        fPrivatePointNumbers.AssignEx(fPPN2);
        fTotalSizeMin = fTotalSize2;
    }
}

TPackedMatch::~TPackedMatch() = default;

void TPackedSet::AddMatch(TTupleVariationHeader* aHeader, const TPackedPointNumbers* aPoints,
                          int32_t aDeltaDataSize) {
    Add(std::make_unique<TPackedMatch>(aHeader, aPoints, aDeltaDataSize));
}

int32_t TPackedSet::CalcSavings() const {
    if (Count() < 2) {
        return 0;
    }
    int32_t savings = 0;
    for (const TPackedMatch* match : *this) {
        savings += match->TupleVariationHeader->fTotalSizeMin - match->DeltaDataSize;
    }
    return savings - Items(0)->PackedPointNumbers->CalcDataSize();
}

void TPackedOptimizer::AddToSet(TTupleVariationHeader* aHeader, const TPackedPointNumbers* aPoints,
                                int32_t aDeltaDataSize) {
    for (TPackedSet* set : *this) {
        if (set->Items(0)->PackedPointNumbers->MatchesEx(*aPoints)) {
            set->AddMatch(aHeader, aPoints, aDeltaDataSize);
            return;
        }
    }
    auto set = std::make_unique<TPackedSet>();
    set->AddMatch(aHeader, aPoints, aDeltaDataSize);
    Add(std::move(set));
}

void TPackedOptimizer::AddItem(TTupleVariationHeader* aHeader) {
    AddToSet(aHeader, &aHeader->fPPN0, aHeader->fVarSize0);
    if (!aHeader->fPPN1.MatchesEx(aHeader->fPPN0)) {
        AddToSet(aHeader, &aHeader->fPPN1, aHeader->fVarSize1);
    }
    if (!aHeader->fPPN2.MatchesEx(aHeader->fPPN0) && !aHeader->fPPN2.MatchesEx(aHeader->fPPN1)) {
        AddToSet(aHeader, &aHeader->fPPN2, aHeader->fVarSize2);
    }
}

TPackedSet* TPackedOptimizer::CalcCandidate() const {
    TPackedSet* best = nullptr;
    int32_t bestSavings = 0;
    for (TPackedSet* set : *this) {
        if (set->Count() < 2) {
            continue;
        }
        const int32_t savings = set->CalcSavings();
        if (savings >= 0 && (best == nullptr || savings > bestSavings)) {
            best = set;
            bestSavings = savings;
        }
    }
    return best;
}

} // namespace qm
