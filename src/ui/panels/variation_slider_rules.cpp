/*
 * Maps axis values to integer slider positions through a power-of-ten factor chosen from the
 * axis's span, and composes the row caption.
 */
#include "ui/panels/variation_slider_rules.h"

#include "foundation/code_and_number_text.h"
#include "rtl/format.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace qm {

namespace {

constexpr int32_t kMinimumSteps = 256;
constexpr int32_t kLargestFactor = 1000;

// Values beyond the slider's integer range are held at its ends.
int32_t ToPosition(double aValue) {
    constexpr double lowest = std::numeric_limits<int32_t>::min();
    constexpr double highest = std::numeric_limits<int32_t>::max();
    // Clamping passes NaN through, and converting it to an integer would be undefined.
    if (std::isnan(aValue)) {
        return 0;
    }
    return static_cast<int32_t>(std::clamp(aValue, lowest, highest));
}

} // namespace

int32_t VariationSliderPosition(double aValue, int32_t aFactor) {
    // nearbyint rounds halves to even in the default rounding mode.
    return ToPosition(std::nearbyint(aFactor * aValue));
}

TVariationSliderRange VariationSliderRange(double aMin, double aMax, double aValue) {
    TVariationSliderRange range;
    // Starting at factor 1, an axis from 100 to 900 has 800 steps and stays there, while 0 to 1
    // goes up to 1000. The cap also ends the loop for an empty span.
    while (range.Factor * (aMax - aMin) < kMinimumSteps && range.Factor < kLargestFactor) {
        range.Factor *= 10;
    }
    range.Min = ToPosition(std::floor(range.Factor * aMin));
    range.Max = std::max(range.Min, ToPosition(std::ceil(range.Factor * aMax)));
    range.Position = VariationSliderPosition(aValue, range.Factor);
    // Widened because the difference between two 32-bit ends can overflow 32 bits.
    const int64_t span = int64_t(range.Max) - range.Min;
    range.LineStep = static_cast<int32_t>(span / 100);
    range.PageStep = static_cast<int32_t>(span / 10);
    return range;
}

std::u16string VariationRowCaption(const std::u16string& aName, double aMin, double aDefault, double aMax) {
    // The default comes last, unlike in the parameter order.
    return Format(u"%s [%s - %s] (%s)", {aName, FloatToStrDisplay(aMin, true), FloatToStrDisplay(aMax, true),
                                         FloatToStrDisplay(aDefault, true)});
}

} // namespace qm
