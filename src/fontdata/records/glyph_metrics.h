#pragma once
// The metrics of a glyph derived from its name suffix or the font's defaults (TGlyphMetrics, with where
// each came from), and the modes and results of automatic metrics.
//
// Ordinals matter: project streams, undo entries and the panels address these values by number, so
// values are only ever appended, never reordered.

#include "foundation/enum_ordinals.h"
#include "rtl/sets.h"

#include <cstdint>
#include <string>

namespace qm {

// Where a glyph metric came from (TGlyphMetrics).
enum class TMetricsOrigin : uint8_t { moDefaultCap, moDefaultX, moSuffixCap, moSuffixX, moSuffixBase };
using TMetricsOrigins = TSet<TMetricsOrigin>;

// Mode of automatic metrics.
enum class TAutoMetricsOption : uint8_t {
    amoOpticalMetrics,
    amoFixedBearings,
    amoFixedWidth,
    amoFixedHeight
};

// The cap height, x height and baseline a glyph's metrics were derived from, with where each came
// from: the font's defaults or the glyph's name suffix.
struct TGlyphMetrics {
    int32_t CapHeightR = 0;
    int32_t xHeightR = 0;
    int32_t BaseR = 0;
    TMetricsOrigins fMetricsOrigin;
    std::u16string Suffix;

    // Zero values and no origins; Suffix stays.
    void Init();
    void SetCap(int32_t value);
    void SetDefaultCap(int32_t value);
    void SetX(int32_t value);
    void SetDefaultX(int32_t value);
    void SetBase(int32_t value);
    int32_t CapHeight() const { return CapHeightR; }
    int32_t xHeight() const { return xHeightR; }
    // Only a baseline from the suffix counts; otherwise 0.
    int32_t Base() const;
};

struct TAutoMetricsData {
    int32_t LeftSideBearing = 0;
    int32_t RightSideBearing = 0;
    int32_t AdvanceWidth = 0;
    int32_t VerticalOffset = 0;
    int32_t AdvanceHeight = 0;
};

QM_ENUM_COUNT_FROM_LAST(TAutoMetricsOption, amoFixedHeight)
QM_ENUM_COUNT_FROM_LAST(TMetricsOrigin, moSuffixBase)

} // namespace qm
