// The axis conversions and the avar segment maps judged by fontTools: its normalisation followed by
// its avar mapping must equal UserToNormalized, and the segment maps of fonts that fontTools'
// FontBuilder makes must read, write and read back in fontTools as they were.

#include "variation/variation_axis.h"

#include "rtl/streams.h"
#include "support/python_oracle.h"
#include "variation/variation_records.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace qm;
using qm::testing::OracleLine;
using qm::testing::OracleNumbers;
using qm::testing::RunPythonOracle;

namespace QM_UNITY_ID {
namespace {

using Pairs = std::vector<std::pair<double, double>>;

struct OracleAxis {
    const char* tag;
    double lo, def, hi;
    Pairs map;
    std::vector<double> values;
};

void FillOracleAxis(TVariationAxis& axis, const OracleAxis& a) {
    axis.minValue = a.lo;
    axis.defaultValue = a.def;
    axis.maxValue = a.hi;
    for (const auto& [from, to] : a.map) {
        axis.AddMap(from, to);
    }
}

// "tag lo def hi n from to ... values ...".
std::string OracleAxisLine(const OracleAxis& a, const std::vector<double>& values) {
    std::vector<double> numbers = {a.lo, a.def, a.hi, static_cast<double>(a.map.size())};
    for (const auto& [from, to] : a.map) {
        numbers.push_back(from);
        numbers.push_back(to);
    }
    numbers.insert(numbers.end(), values.begin(), values.end());
    return OracleLine(a.tag, numbers);
}

// Input: the axis lines "tag lo def hi n from to ... samples ...", read into fontTools' AxisDescriptor,
// and one "mode" line.
// mode normalize: fontTools' own avar builder makes each axis's segments; each sample, normalised on the
// axis triple (extrapolating), is mapped through them.
// mode build: the avar table FontBuilder writes for the axes, in hexadecimal.
// mode decompile HEX: that avar table decompiled by fontTools; per axis the F2DOT14 pairs ("count from
// to ...") and the samples mapped.
constexpr const char* kAxisOracle = R"PY(
import sys
from collections import OrderedDict
from fontTools.designspaceLib import AxisDescriptor
from fontTools.fontBuilder import FontBuilder
from fontTools.misc.fixedTools import floatToFixed
from fontTools.ttLib import TTFont, newTable
from fontTools.varLib import _add_avar
from fontTools.varLib.models import normalizeValue, piecewiseLinearMap
axes, samples, mode = [], [], None
for line in open(sys.argv[1]):
    f = line.split()
    if f[0] == 'mode':
        mode = f[1:]
        continue
    v = [float(x) for x in f[1:]]
    n = int(v[3])
    a = AxisDescriptor()
    a.tag, a.name = f[0], f[0]
    a.minimum, a.default, a.maximum = v[0], v[1], v[2]
    a.map = [(v[4 + 2 * i], v[5 + 2 * i]) for i in range(n)]
    axes.append(a)
    samples.append(v[4 + 2 * n:])
out = open(sys.argv[2], 'w')
if mode[0] == 'normalize':
    for a, s in zip(axes, samples):
        avar = _add_avar(TTFont(), OrderedDict([(0, a)]))
        seg = avar.segments[a.tag] if avar else {}
        t = (a.minimum, a.default, a.maximum)
        out.write(' '.join('%.17g' % piecewiseLinearMap(normalizeValue(x, t, extrapolate=True), seg) for x in s) + '\n')
else:
    fb = FontBuilder(1000, isTTF=True)
    fb.setupGlyphOrder(['.notdef'])
    fb.setupNameTable({'familyName': 'Oracle', 'styleName': 'Regular'})
    fb.setupFvar(axes, [])
    if mode[0] == 'build':
        fb.setupAvar(axes)
        out.write(fb.font['avar'].compile(fb.font).hex() + '\n')
    else:
        t = newTable('avar')
        t.decompile(bytes.fromhex(mode[1] if len(mode) > 1 else ''), fb.font)
        for a, s in zip(axes, samples):
            seg = t.segments[a.tag]
            pairs = ['%d %d' % (floatToFixed(k, 14), floatToFixed(seg[k], 14)) for k in sorted(seg)]
            out.write(' '.join([str(len(seg))] + pairs) + '\n')
            tr = (a.minimum, a.default, a.maximum)
            out.write(' '.join('%.17g' % piecewiseLinearMap(normalizeValue(x, tr), seg) for x in s) + '\n')
)PY";

std::string ToHex(const std::vector<uint8_t>& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string hex;
    for (uint8_t b : bytes) {
        hex.push_back(digits[b >> 4]);
        hex.push_back(digits[b & 15]);
    }
    return hex;
}

std::vector<uint8_t> FromHex(const std::string& hex) {
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    }
    return bytes;
}

// The F2DOT14 pairs of one segment map at the stream's position.
std::vector<int32_t> ReadSegmentUnits(TStream& s) {
    uint8_t b[2];
    s.ReadBuffer(b, 2);
    const int32_t count = (b[0] << 8) | b[1];
    std::vector<int32_t> units = {count};
    for (int32_t i = 0; i < 2 * count; ++i) {
        s.ReadBuffer(b, 2);
        units.push_back(static_cast<int16_t>((b[0] << 8) | b[1]));
    }
    return units;
}

const std::vector<int32_t> kIdentitySegments = {3, -16384, -16384, 0, 0, 16384, 16384};

} // namespace

// Inside the range the two agree for every axis. Beyond it they agree only for unmapped axes whose
// default lies strictly inside the range: past the last avar pair fontTools continues with slope 1,
// where the axis extrapolates its end segment, and below the default of an axis whose default is its
// minimum (or above one whose default is its maximum) the axis continues from the far anchor over the
// whole range, which VariationAxis.NormalisationIsNotClampedAndUsesTheWholeRangeForAOneSidedAxis pins.
TEST(VariationAxisOracle, UserToNormalizedMatchesFontToolsNormalizeValueAndAvar) {
    const OracleAxis axes[] = {
        {"wght", 100, 400, 900, {}, {100, 250, 400, 650, 900, 0, 50, 1000, 1200}},
        {"wght",
         100,
         400,
         900,
         {{100, 100}, {200, 160}, {400, 400}, {700, 650}, {900, 900}},
         {100, 150, 200, 300, 400, 550, 700, 800, 900}},
        {"opsz", 6, 14, 72, {}, {6, 10, 14, 36, 72, 4, 1, 100}},
        {"opsz",
         6,
         14,
         72,
         {{6, 6}, {10, 11}, {14, 14}, {36, 30}, {72, 72}},
         {6, 8, 10, 12, 14, 20, 36, 50, 72}},
        {"wdth", 50, 100, 200, {{50, 60}, {75, 80}, {100, 100}, {200, 200}}, {50, 60, 75, 90, 100, 150, 200}},
        {"XOPQ", 20, 88, 200, {}, {0, 10, 20, 88, 150, 200, 250, 300}},
        {"GRAD", 0, 0, 100, {}, {0, 25, 100}},
        {"GRAD", 0, 0, 100, {{0, 0}, {50, 30}, {100, 100}}, {0, 25, 50, 75, 100}},
        {"slnt", -15, 0, 0, {}, {-15, -7.5, 0}},
        {"slnt", -15, 0, 0, {{-15, -15}, {-5, -8}, {0, 0}}, {-15, -10, -5, -2, 0}},
    };
    std::vector<std::string> lines = {"mode normalize"};
    for (const OracleAxis& a : axes) {
        lines.push_back(OracleAxisLine(a, a.values));
    }
    const std::vector<std::string> out = RunPythonOracle(kAxisOracle, lines);
    ASSERT_EQ(out.size(), std::size(axes));
    for (size_t i = 0; i < std::size(axes); ++i) {
        TVariationAxis axis;
        FillOracleAxis(axis, axes[i]);
        const std::vector<double> expected = OracleNumbers(out[i]);
        ASSERT_EQ(expected.size(), axes[i].values.size()) << lines[i + 1];
        for (size_t k = 0; k < expected.size(); ++k) {
            EXPECT_NEAR(axis.UserToNormalized(axes[i].values[k]), expected[k], 1e-9)
                << lines[i + 1] << " at " << axes[i].values[k];
        }
    }
}

TEST(VariationAxisOracle, FontBuilderSegmentMapsReadWriteAndReadBackInFontTools) {
    const OracleAxis axes[] = {
        {"wght", 100, 400, 900, {{100, 100}, {200, 160}, {400, 400}, {700, 650}, {900, 900}}, {}},
        {"wdth", 75, 100, 125, {{75, 75}, {87.5, 90}, {100, 100}, {125, 125}}, {}},
        {"opsz", 6, 14, 72, {{6, 6}, {10, 11}, {14, 14}, {36, 30}, {72, 72}}, {}},
        {"slnt", -15, 0, 0, {{-15, -15}, {-5, -8}, {0, 0}}, {}},
        {"GRAD", 0, 0, 100, {{0, 0}, {50, 30}, {100, 100}}, {}},
        {"XOPQ", 20, 88, 200, {}, {}},
        {"YTUC", 500, 725, 1000, {{500, 500}, {600, 640}, {725, 725}, {850, 800}, {1000, 1000}}, {}},
    };
    constexpr int32_t kSamples = 16;
    std::vector<std::string> lines = {"mode build"};
    for (const OracleAxis& a : axes) {
        std::vector<double> samples;
        for (int32_t k = 0; k <= kSamples; ++k) {
            samples.push_back(a.lo + (a.hi - a.lo) * k / kSamples);
        }
        lines.push_back(OracleAxisLine(a, samples));
    }
    const std::vector<std::string> built = RunPythonOracle(kAxisOracle, lines);
    ASSERT_EQ(built.size(), 1u);
    const std::vector<uint8_t> avar = FromHex(built[0]);
    constexpr size_t header = kAvarHeaderLayout.Size;
    ASSERT_GE(avar.size(), header);
    ASSERT_EQ(avar[kAvarHeaderLayout.OffsetOf(u"axisCount") + 1], std::size(axes));

    // Each segment map through the axis's reader and writer.
    TBytesStream source(avar);
    source.Seek(header, TSeekOrigin::soBeginning);
    TBytesStream sourceUnits(avar);
    sourceUnits.Seek(header, TSeekOrigin::soBeginning);
    std::vector<uint8_t> ours(avar.begin(), avar.begin() + header);
    std::vector<std::unique_ptr<TVariationAxis>> read;
    std::vector<std::vector<int32_t>> original;
    for (const OracleAxis& a : axes) {
        auto axis = std::make_unique<TVariationAxis>();
        FillOracleAxis(*axis, OracleAxis{a.tag, a.lo, a.def, a.hi, {}, {}});
        axis->LoadValueMapsFromStream(source);
        original.push_back(ReadSegmentUnits(sourceUnits));
        TMemoryStream written;
        axis->SaveValueMapsToStream(written);
        const std::vector<uint8_t> b = written.ToBytes();
        ours.insert(ours.end(), b.begin(), b.end());
        read.push_back(std::move(axis));
    }
    EXPECT_EQ(source.Remaining(), 0);

    lines[0] = "mode decompile " + ToHex(ours);
    const std::vector<std::string> back = RunPythonOracle(kAxisOracle, lines);
    ASSERT_EQ(back.size(), 2 * std::size(axes));
    for (size_t i = 0; i < std::size(axes); ++i) {
        std::vector<int32_t> segments;
        for (double v : OracleNumbers(back[2 * i])) {
            segments.push_back(static_cast<int32_t>(v));
        }
        if (original[i] == kIdentitySegments) {
            EXPECT_TRUE(segments == kIdentitySegments || segments == std::vector<int32_t>{0}) << axes[i].tag;
        } else {
            EXPECT_EQ(segments, original[i]) << axes[i].tag;
        }
        const std::vector<double> mapped = OracleNumbers(back[2 * i + 1]);
        ASSERT_EQ(mapped.size(), size_t(kSamples + 1)) << axes[i].tag;
        for (int32_t k = 0; k <= kSamples; ++k) {
            const double v = axes[i].lo + (axes[i].hi - axes[i].lo) * k / kSamples;
            EXPECT_NEAR(read[i]->UserToNormalized(v), mapped[k], 1.0 / 16384) << axes[i].tag << " at " << v;
        }
    }
}

} // namespace QM_UNITY_ID
