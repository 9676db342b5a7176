/*
 * Pure arithmetic on sizes and typed numbers, without state. Panel limits pass through the same
 * rounded 96-based scaling as other sizes, and a ratio or resolution that is not positive counts
 * as 1 or 96.
 */
#include "ui/dialogs/dialog_scaling.h"

#include "fontdata/records/font_data_types.h"
#include "foundation/code_and_number_text.h"

#include <algorithm>
#include <cmath>

namespace qm {

int32_t ScaleFrom96DPI(int32_t aValue, int32_t aPPI) {
    return MulDivRounded(aValue, aPPI, 96);
}

double ScaleFrom96DPIFloat(double aValue, int32_t aPPI) {
    return aValue * aPPI / 96.0;
}

// At 144 pixels per inch, limits of 100 and 300 become 150 and 450: a size of 500 gives 450, 75 to
// 149 give 150, and 74 gives 0.
int32_t ClampPanelSize(int32_t aPPI, int32_t aSize, int32_t aMin, int32_t aMax) {
    const int32_t minimum = ScaleFrom96DPI(aMin, aPPI);
    const int32_t maximum = ScaleFrom96DPI(aMax, aPPI);
    if (aSize > maximum) {
        return maximum;
    }
    if (aSize >= minimum) {
        return aSize;
    }
    return aSize < minimum / 2 ? 0 : minimum;
}

int32_t ScalePercentOf(double aDevicePixelRatio, int32_t aLogicalPPI) {
    const double ratio = aDevicePixelRatio > 0 ? aDevicePixelRatio : 1.0;
    const int32_t ppi = aLogicalPPI > 0 ? aLogicalPPI : 96;
    // A ratio of 2 at 120 logical pixels per inch gives 250.
    return static_cast<int32_t>(std::lround(ratio * ppi * 100.0 / 96.0));
}

int32_t DeviceIndependentSize(int32_t aPixels, double aDevicePixelRatio) {
    const double ratio = aDevicePixelRatio > 0 ? aDevicePixelRatio : 1.0;
    // At least 1, so a tiny picture never rounds away to nothing.
    return std::max<int32_t>(1, static_cast<int32_t>(std::lround(aPixels / ratio)));
}

int32_t CenteredLeft(int32_t aWidth, int32_t aControlWidth) {
    // Each half is cut separately: 101 and 50 give 50 - 25 = 25. A control wider than aWidth gets
    // a negative edge.
    return aWidth / 2 - aControlWidth / 2;
}

TSpinEditReading ReadSpinEditText(std::u16string_view aText, double aCurrent, double aMin, double aMax) {
    TSpinEditReading reading;
    if (!TryStrToFloatLocale(aText, reading.Value)) {
        reading.Value = aCurrent;
    }
    const bool aboveMax = aMax != 0 && reading.Value > aMax;
    const bool belowMin = aMin != 0 && reading.Value < aMin;
    reading.Store = !aboveMax && !belowMin;
    return reading;
}

} // namespace qm
