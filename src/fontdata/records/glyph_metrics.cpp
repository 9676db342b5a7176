#include "fontdata/records/glyph_metrics.h"

namespace qm {

void TGlyphMetrics::Init() {
    CapHeightR = 0;
    xHeightR = 0;
    BaseR = 0;
    fMetricsOrigin.Clear();
}

void TGlyphMetrics::SetCap(int32_t value) {
    CapHeightR = value;
    fMetricsOrigin.Include(TMetricsOrigin::moSuffixCap);
}

void TGlyphMetrics::SetDefaultCap(int32_t value) {
    CapHeightR = value;
    fMetricsOrigin.Include(TMetricsOrigin::moDefaultCap);
}

void TGlyphMetrics::SetX(int32_t value) {
    xHeightR = value;
    fMetricsOrigin.Include(TMetricsOrigin::moSuffixX);
}

void TGlyphMetrics::SetDefaultX(int32_t value) {
    xHeightR = value;
    fMetricsOrigin.Include(TMetricsOrigin::moDefaultX);
}

void TGlyphMetrics::SetBase(int32_t value) {
    BaseR = value;
    fMetricsOrigin.Include(TMetricsOrigin::moSuffixBase);
}

int32_t TGlyphMetrics::Base() const {
    return fMetricsOrigin.Contains(TMetricsOrigin::moSuffixBase) ? BaseR : 0;
}

} // namespace qm
