#pragma once
// How a row of the variation box maps an axis onto its slider: the factor between axis values and
// slider positions (the smallest of 1, 10, 100 and 1000 that gives at least 256 steps, else 1000), the
// slider's range, position and steps, and the row's caption.

#include <cstdint>
#include <string>

namespace qm {

struct TVariationSliderRange {
    int32_t Factor = 1;
    int32_t Min = 0;
    int32_t Max = 0;
    int32_t Position = 0;
    int32_t LineStep = 0;
    int32_t PageStep = 0;
    bool operator==(const TVariationSliderRange&) const = default;
};

// Minimum floor(factor × min), maximum ceil(factor × max) but not below the minimum, position
// round(factor × value) with halves to even; line and page steps a hundredth and a tenth of the range.
TVariationSliderRange VariationSliderRange(double aMin, double aMax, double aValue);
// The slider position of a value at the factor (rounded, halves to even).
int32_t VariationSliderPosition(double aValue, int32_t aFactor);
// "name [min - max] (default)", the numbers with up to five decimals in the user's number format.
std::u16string VariationRowCaption(const std::u16string& aName, double aMin, double aDefault, double aMax);

} // namespace qm
