#pragma once
// Fixtures of the master tests: axis lists built in one call, and byte strings written field by field
// in the byte orders of the project streams.

#include "fontdata/records/font_data_types.h"
#include "fontdata/streams/font_streams.h"
#include "variation/base_layers.h"
#include "variation/variation_axes.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace qm::masters_testing {

// The 38 metric fields in stream order, written out apart from the code under test.
using TMetricsField = int32_t TVariationMetrics::*;

inline const std::vector<TMetricsField>& AllMetricsFields() {
    static const std::vector<TMetricsField> fields = {
        &TVariationMetrics::f_hasc, &TVariationMetrics::f_hdsc, &TVariationMetrics::f_hlgp,
        &TVariationMetrics::f_hcla, &TVariationMetrics::f_hcld, &TVariationMetrics::f_vasc,
        &TVariationMetrics::f_vdsc, &TVariationMetrics::f_vlgp, &TVariationMetrics::f_hcrs,
        &TVariationMetrics::f_hcrn, &TVariationMetrics::f_hcof, &TVariationMetrics::f_vcrs,
        &TVariationMetrics::f_vcrn, &TVariationMetrics::f_vcof, &TVariationMetrics::f_xhgt,
        &TVariationMetrics::f_cpht, &TVariationMetrics::f_sbxs, &TVariationMetrics::f_sbys,
        &TVariationMetrics::f_sbxo, &TVariationMetrics::f_sbyo, &TVariationMetrics::f_spxs,
        &TVariationMetrics::f_spys, &TVariationMetrics::f_spxo, &TVariationMetrics::f_spyo,
        &TVariationMetrics::f_strs, &TVariationMetrics::f_stro, &TVariationMetrics::f_unds,
        &TVariationMetrics::f_undo, &TVariationMetrics::f_gsp0, &TVariationMetrics::f_gsp1,
        &TVariationMetrics::f_gsp2, &TVariationMetrics::f_gsp3, &TVariationMetrics::f_gsp4,
        &TVariationMetrics::f_gsp5, &TVariationMetrics::f_gsp6, &TVariationMetrics::f_gsp7,
        &TVariationMetrics::f_gsp8, &TVariationMetrics::f_gsp9,
    };
    return fields;
}

struct TestAxisSpec {
    const char* tag;
    double minValue;
    double defaultValue;
    double maxValue;
};

// Axes in the order given, all used, no maps.
inline void FillTestAxes(TVariationAxes& aAxes, std::initializer_list<TestAxisSpec> aSpecs) {
    for (const TestAxisSpec& spec : aSpecs) {
        TVariationAxis* axis = aAxes.AddVariationAxis(-1);
        axis->AxisTag = TTag::FromBytes(spec.tag);
        axis->minValue = spec.minValue;
        axis->defaultValue = spec.defaultValue;
        axis->maxValue = spec.maxValue;
    }
    aAxes.RebuildIds();
}

// A byte string assembled field by field.
class StreamBytes {
public:
    StreamBytes& U8(uint8_t v) {
        fBytes.push_back(v);
        return *this;
    }
    StreamBytes& LE32(uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            fBytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
        }
        return *this;
    }
    StreamBytes& BE16(uint16_t v) {
        AppendBigEndian(fBytes, v);
        return *this;
    }
    StreamBytes& Double(double v) {
        const uint64_t bits = std::bit_cast<uint64_t>(v);
        for (int i = 0; i < 8; ++i) {
            fBytes.push_back(static_cast<uint8_t>(bits >> (8 * i)));
        }
        return *this;
    }
    StreamBytes& Single(float v) { return LE32(std::bit_cast<uint32_t>(v)); }
    StreamBytes& Tag(const char* t) {
        for (int i = 0; i < 4; ++i) {
            fBytes.push_back(static_cast<uint8_t>(t[i]));
        }
        return *this;
    }
    // int32 character count, then the UTF-16 code units little-endian.
    StreamBytes& Text(const std::u16string& s) {
        LE32(static_cast<uint32_t>(s.size()));
        for (char16_t c : s) {
            fBytes.push_back(static_cast<uint8_t>(c));
            fBytes.push_back(static_cast<uint8_t>(c >> 8));
        }
        return *this;
    }
    StreamBytes& Append(const std::vector<uint8_t>& more) {
        fBytes.insert(fBytes.end(), more.begin(), more.end());
        return *this;
    }
    const std::vector<uint8_t>& Bytes() const { return fBytes; }

private:
    std::vector<uint8_t> fBytes;
};

// The 38 metric tags of the project stream, in its order.
inline const std::vector<std::string>& MetricStreamTags() {
    static const std::vector<std::string> tags = {
        "hasc", "hdsc", "hlgp", "hcla", "hcld", "vasc", "vdsc", "vlgp", "hcrs", "hcrn",
        "hcof", "vcrs", "vcrn", "vcof", "xhgt", "cpht", "sbxs", "sbys", "sbxo", "sbyo",
        "spxs", "spys", "spxo", "spyo", "strs", "stro", "unds", "undo", "gsp0", "gsp1",
        "gsp2", "gsp3", "gsp4", "gsp5", "gsp6", "gsp7", "gsp8", "gsp9"};
    return tags;
}

// The metrics project form of a value list in stream order (value i for tag i).
inline std::vector<uint8_t> MetricsFormBytes(const std::vector<int32_t>& aValues) {
    StreamBytes b;
    b.LE32(static_cast<uint32_t>(aValues.size()));
    for (size_t i = 0; i < aValues.size(); ++i) {
        b.Tag(MetricStreamTags()[i].c_str()).LE32(static_cast<uint32_t>(aValues[i]));
    }
    return b.Bytes();
}

} // namespace qm::masters_testing
