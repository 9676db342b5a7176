#include "variation/interpolator_base.h"

#include "fontdata/records/var_tuples.h"
#include "outline/glyph_layer.h"
#include "outline/glyph_layers.h"
#include "variation/base_layers.h"
#include "variation/variable_font_subsets.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace qm {

namespace {

constexpr double kRegionSearchTolerance = 1e-7;
// The best candidate's starting distance: larger than any pair of normalised tuples gives.
constexpr double kRegionSearchNoDistance = 123456789012345.0;

bool IsAtDefaultInRegionSearch(double aValue) {
    return std::fabs(aValue) <= kRegionSearchTolerance;
}

int AxesOffDefaultInRegionSearch(const TVarTuple& aTuple) {
    return static_cast<int>(std::count_if(aTuple.Vector().begin(), aTuple.Vector().end(),
                                          [](double value) { return !IsAtDefaultInRegionSearch(value); }));
}

// Where a master lies, on one axis position, against the position's value in the master whose region
// is sought: the pair test needs nothing else.
struct TRegionSearchPlace {
    int8_t fSign;   // -1, 0, +1: below, at (within 1e-7) or above the default
    int8_t fSide;   // -1, 0, +1: below, at (within 1e-7) or above the sought master's value
    double fSquare; // (sought value - this value)^2
};

TRegionSearchPlace PlaceForRegionSearch(double aSought, double aValue) {
    TRegionSearchPlace place;
    place.fSign = aValue < -kRegionSearchTolerance ? -1 : (aValue > kRegionSearchTolerance ? 1 : 0);
    const double difference = aValue - aSought;
    place.fSide = difference < -kRegionSearchTolerance ? -1 : (difference > kRegionSearchTolerance ? 1 : 0);
    place.fSquare = (aSought - aValue) * (aSought - aValue);
    return place;
}

// Tests a master alone before it is paired: it brackets nothing where m is at the default and it is
// not, and nothing where it lies beyond the default on the other side than m (its partner would have
// to lie at or beyond m, on m's side of the default, and the pair fails there). The second test is
// left to the pair test where m is within two tolerances of the default.
bool CanBracketMasterRegion(const std::vector<double>& m, const TVarTuple& aTuple) {
    if (aTuple.Count() < static_cast<int32_t>(m.size())) {
        return false;
    }
    for (size_t i = 0; i < m.size(); ++i) {
        const double value = aTuple[static_cast<int32_t>(i)];
        if (IsAtDefaultInRegionSearch(m[i])) {
            if (!IsAtDefaultInRegionSearch(value)) {
                return false;
            }
        } else if (std::fabs(m[i]) > 2 * kRegionSearchTolerance &&
                   std::fabs(value) > kRegionSearchTolerance && (value < 0) != (m[i] < 0)) {
            return false;
        }
    }
    return true;
}

} // namespace

TGlyphLayerInterpolatorBase::TGlyphLayerInterpolatorBase(TVariationAxes* aVariationAxes)
    : fVariationAxes(aVariationAxes), fMasters(std::make_unique<TFontMasterReferenceList>()) {}

TGlyphLayerInterpolatorBase::~TGlyphLayerInterpolatorBase() = default;

void TGlyphLayerInterpolatorBase::Prepare() {
    CollectMasters();
    GenerateDeltas();
    CombineHeaders();
}

void TGlyphLayerInterpolatorBase::CombineHeaders() {}

void TGlyphLayerInterpolatorBase::GenerateDeltas() {
    if (fMasters->Count() == 0) {
        return;
    }
    TFontMaster* defaultMaster = GetDefaultMaster();
    if (defaultMaster == nullptr) {
        // Without a base value there is nothing to take differences against.
        return;
    }
    TFontMasterReferenceList byDistance;
    for (TFontMaster* master : *fMasters) {
        if (master != defaultMaster) {
            byDistance.Add(master);
        }
    }
    byDistance.SortByOrigin(*defaultMaster);
    // Masters off the default on fewer axes go first, nearest first within each count. By distance
    // alone, a master inside the space (0.5, 0.5) comes before the axis masters at (0, 1) and (1, 0),
    // whose regions reach over it: their deltas would then be added at its location after its own
    // difference was taken, and the master would not get its own values back.
    byDistance.StableSort([](TFontMaster* const& a, TFontMaster* const& b) {
        return AxesOffDefaultInRegionSearch(*a->Tuple()) - AxesOffDefaultInRegionSearch(*b->Tuple());
    });
    TVarTuple startTuple;
    TVarTuple endTuple;
    for (TFontMaster* master : byDistance) {
        if (CalcMasterRegion(master, startTuple, endTuple)) {
            AddMasterDeltas(master, startTuple, endTuple);
        }
    }
}

bool TGlyphLayerInterpolatorBase::CalcMasterRegion(const TFontMaster* aMaster, TVarTuple& aStartTuple,
                                                   TVarTuple& aEndTuple) const {
    const std::vector<double>& m = aMaster->Tuple()->Vector();
    // At the default location every pair qualifies with the all-zero region, whose scalar is 1
    // everywhere: the master's difference would be added at every location.
    if (std::all_of(m.begin(), m.end(), IsAtDefaultInRegionSearch)) {
        return false;
    }
    // Every master that can bracket m, in list order, with its place on each position of m.
    const size_t axes = m.size();
    std::vector<const std::vector<double>*> candidates;
    std::vector<TRegionSearchPlace> places;
    candidates.reserve(static_cast<size_t>(fMasters->Count()));
    places.reserve(static_cast<size_t>(fMasters->Count()) * axes);
    for (const TFontMaster* master : *fMasters) {
        const TVarTuple* tuple = master->Tuple();
        if (CanBracketMasterRegion(m, *tuple)) {
            candidates.push_back(&tuple->Vector());
            for (size_t i = 0; i < axes; ++i) {
                places.push_back(PlaceForRegionSearch(m[i], (*tuple)[static_cast<int32_t>(i)]));
            }
        }
    }
    std::vector<bool> onDefaultAxis(axes);
    for (size_t i = 0; i < axes; ++i) {
        onDefaultAxis[i] = IsAtDefaultInRegionSearch(m[i]);
    }
    // Every ordered pair (p, q), p and q in list order. On a position where m is not at the default the
    // pair fails when p and q lie on opposite sides of the default, or on the same side of m (both at m
    // included); it scores 3 when neither is at m, else 2.
    int32_t bestScore = -1;
    double bestDistance = kRegionSearchNoDistance;
    size_t bestP = 0;
    size_t bestQ = 0;
    bool found = false;
    for (size_t p = 0; p < candidates.size(); ++p) {
        const TRegionSearchPlace* pPlaces = &places[p * axes];
        for (size_t q = 0; q < candidates.size(); ++q) {
            const TRegionSearchPlace* qPlaces = &places[q * axes];
            int32_t score = 0;
            double distance = 0;
            bool passes = true;
            for (size_t i = 0; i < axes; ++i) {
                const TRegionSearchPlace& pi = pPlaces[i];
                const TRegionSearchPlace& qi = qPlaces[i];
                if (!onDefaultAxis[i]) {
                    if (pi.fSign * qi.fSign < 0 || pi.fSide == qi.fSide) {
                        passes = false;
                        break;
                    }
                    score += (pi.fSide != 0 && qi.fSide != 0) ? 3 : 2;
                }
                distance += pi.fSquare + qi.fSquare;
            }
            // A later candidate of the same score and distance replaces the earlier one.
            if (passes && (score > bestScore || (score == bestScore && distance <= bestDistance))) {
                bestScore = score;
                bestDistance = distance;
                bestP = p;
                bestQ = q;
                found = true;
            }
        }
    }
    if (!found) {
        return false;
    }
    const std::vector<double>& pTuple = *candidates[bestP];
    const std::vector<double>& qTuple = *candidates[bestQ];
    aStartTuple.Clear();
    aEndTuple.Clear();
    for (size_t i = 0; i < m.size(); ++i) {
        aStartTuple.Add(std::min(pTuple[i], qTuple[i]));
        aEndTuple.Add(std::max(pTuple[i], qTuple[i]));
    }
    return true;
}

TGlyphLayerInterpolatorEx::TGlyphLayerInterpolatorEx(TVariationAxes* aVariationAxes, TGlyphLayers* aLayers)
    : TGlyphLayerInterpolatorBase(aVariationAxes), fLayers(aLayers) {}

TGlyphLayerInterpolatorEx::~TGlyphLayerInterpolatorEx() = default;

TFontMaster* TGlyphLayerInterpolatorEx::GetDefaultMaster() {
    TGlyphLayerMaster* layer = fLayers != nullptr ? fLayers->DefaultMaster() : nullptr;
    return layer != nullptr ? layer->fMaster : nullptr;
}

void TGlyphLayerInterpolatorEx::CollectMasters() {
    if (fLayers == nullptr) {
        return;
    }
    for (TGlyphLayerMaster* layer : *fLayers) {
        if (!layer->fIgnore && layer->fMaster != nullptr && layer->fMaster->Enabled()) {
            fMasters->Add(layer->fMaster);
        }
    }
}

TGlyphLayerInterpolatorGen::~TGlyphLayerInterpolatorGen() = default;

void TGlyphLayerInterpolatorGen::Generate(TGlyphLayerNew* aInstance) {
    if (aInstance == nullptr) {
        return;
    }
    aInstance->DoStateChange(TLayerStates{TLayerState::lsInterpolating}, {});
    try {
        InterpolateLayer(aInstance);
    } catch (...) {
        aInstance->DoStateChange({}, TLayerStates{TLayerState::lsInterpolating});
        throw;
    }
    aInstance->DoStateChange({}, TLayerStates{TLayerState::lsInterpolating});
}

void TGlyphLayerInterpolatorGen::InterpolateLayer(TGlyphLayerNew* aLayer) {
    (void)aLayer;
    AbstractError();
}

} // namespace qm
