#pragma once
// An axis added to a test font by its tag and range.

#include "fontcontainer/font_container.h"
#include "fontdata/records/font_data_types.h"
#include "variation/variation_axes.h"
#include "variation/variation_axis.h"

namespace qm::testing {

// The axis aTag from aMin through aDefault to aMax, appended to aFont's axes (aUsed: its axisUsed).
inline TVariationAxis* AddTaggedAxis(TFontContainer& aFont, const TTag& aTag, double aMin, double aDefault,
                                     double aMax, bool aUsed = true) {
    TVariationAxis* axis = aFont.VariationAxes()->AddVariationAxis();
    axis->InitByTag(aTag);
    axis->minValue = aMin;
    axis->defaultValue = aDefault;
    axis->maxValue = aMax;
    axis->axisUsed = aUsed;
    aFont.VariationAxes()->RebuildIds();
    return axis;
}

} // namespace qm::testing
