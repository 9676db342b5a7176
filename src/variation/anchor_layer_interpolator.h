#pragma once
// The interpolator of anchor layers: made over the font's axes and one variable anchor, prepared once,
// then asked to generate target layers. Generating makes the target's slots a copy of the default
// layer's, each anchor moved by the delta interpolated at the target's location.
//
// Only the cases without deltas are available so far: no layer to interpolate from leaves the target
// unchanged, a single layer is copied exactly; several layers raise EAbstractError.

#include "foundation/base_object.h"

#include <vector>

namespace qm {

class TVarAnchorLayerMaster;
class TVarAnchorLayerPrimary;
class TVarAnchorLayers;
class TVariationAxes;

class TAnchorLayerInterpolator : public TObjectEx {
    QM_CLASS(TAnchorLayerInterpolator, TObjectEx, .LogTagName = u"Interpolator",
             .Exception = &ExceptionClassOf<EAbstractError>)
public:
    // Neither argument is owned.
    TAnchorLayerInterpolator(TVariationAxes* aVariationAxes, const TVarAnchorLayers* aLayers);
    ~TAnchorLayerInterpolator() override;

    // Takes the layers of enabled masters that are not marked fIgnore.
    void Prepare();
    void Generate(TVarAnchorLayerMaster& aTarget) const;

private:
    [[maybe_unused]] TVariationAxes* fVariationAxes;
    const TVarAnchorLayers* fLayers;
    std::vector<TVarAnchorLayerPrimary*> fSources;
};

} // namespace qm
