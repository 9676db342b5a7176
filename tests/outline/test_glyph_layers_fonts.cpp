// The layer list of a glyph over the three Cantarell masters (Thin, Regular as the default, ExtraBold),
// judged by fontTools: the compatibility of the layers against varLib.interpolatable, and the curve
// conversion of compatible layers against interpolatable, AreaPen and PerimeterPen over the converted
// outlines replayed as glyph sets.
#include "support/master_fonts_fixture.h"
#include "support/python_oracle.h"

#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "geometry/outline_contours.h"
#include "outline/glyph_layer.h"
#include "outline/glyph_layers.h"
#include "outline/outline_base.h"
#include "outline/outline_element_list.h"
#include "outline/outline_elements.h"
#include "rtl/strings.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace qm {
namespace QM_UNITY_ID {
namespace {

using testing::kCantarellExtraBoldPath;
using testing::kCantarellRegularPath;
using testing::kCantarellThinPath;

// The glyphs of the first font for which interpolatable reports a problem that keeps the outlines from
// interpolating: the masters are compared with the first one, as the default master is here.
constexpr const char* kIncompatibleGlyphsOracle = R"PY(
import sys
from fontTools.ttLib import TTFont
from fontTools.varLib import interpolatable
paths = sys.argv[1:]
sets = [TTFont(p).getGlyphSet() for p in paths]
problems = interpolatable.test(sets, names=paths)
kinds = ("path_count", "node_count", "node_incompatibility")
for name in sorted(problems):
    if any(p["type"] in kinds for p in problems[name]):
        print(name)
)PY";

std::set<std::string> IncompatibleGlyphsOfTheLayers(TFontContainer& aFont) {
    std::set<std::string> names;
    for (TGlyphContainer* glyph : aFont) {
        if (!glyph->Layers()->CompatibleLayers()) {
            names.insert(Utf16ToUtf8(glyph->fName));
        }
    }
    return names;
}

TEST(GlyphLayersFonts, CompatibleLayersIsFalseExactlyWhereInterpolatableFindsIncompatibleOutlines) {
    testing::TMasterFontsFixture fixture = testing::LoadCantarellMastersFixture();
    ASSERT_NE(fixture.font, nullptr);
    const std::string out = testing::RunPythonScript(
        kIncompatibleGlyphsOracle, {kCantarellRegularPath, kCantarellThinPath, kCantarellExtraBoldPath});
    const std::vector<std::string> lines = testing::OracleOutputLines(out);
    const std::set<std::string> expected(lines.begin(), lines.end());
    ASSERT_GT(expected.size(), 100u); // the fonts differ in many glyphs; an empty answer judges nothing
    EXPECT_EQ(IncompatibleGlyphsOfTheLayers(*fixture.font), expected);
}

// Input lines "glyph master before|after q|c x y on x y on ...", one per contour of a layer; the masters
// are numbered as the fonts were given (0 Thin, 1 Regular, 2 ExtraBold). The converted contours are
// replayed as three glyph sets and tested with interpolatable (the default master first); every layer's
// area before and after (AreaPen; the conversion reverses the contours) is compared with its perimeter
// before (PerimeterPen) times the tolerance. Output: "checked N" and a line per problem.
constexpr const char* kConvertedLayersOracle = R"PY(
import sys
from collections import defaultdict
from fontTools.pens.areaPen import AreaPen
from fontTools.pens.perimeterPen import PerimeterPen
from fontTools.pens.pointPen import PointToSegmentPen
from fontTools.varLib import interpolatable

contours = defaultdict(list)  # (glyph, master, stage) -> [(kind, points)]
for line in open(sys.argv[1]):
    f = line.split()
    v = [float(x) for x in f[4:]]
    pts = [(v[i], v[i + 1], v[i + 2] > 0.5) for i in range(0, len(v), 3)]
    contours[(f[0], int(f[1]), f[2])].append((f[3], pts))

def draw(pen, items):
    pp = PointToSegmentPen(pen)
    for kind, pts in items:
        pp.beginPath()
        for i, (x, y, on) in enumerate(pts):
            t = None
            if on:
                t = "line" if pts[i - 1][2] else ("qcurve" if kind == "q" else "curve")
            pp.addPoint((x, y), t)
        pp.endPath()

class Glyph:
    def __init__(self, items):
        self.items = items
    def draw(self, pen):
        draw(pen, self.items)

masters = (1, 0, 2)
sets = [dict() for _ in masters]
glyphs = sorted({g for (g, m, s) in contours})
for (g, m, s), items in contours.items():
    if s == "after":
        sets[masters.index(m)][g] = Glyph(items)
out = ["checked %d" % len(glyphs)]
kinds = ("path_count", "node_count", "node_incompatibility")
problems = interpolatable.test(sets, glyphs=glyphs, names=["Regular", "Thin", "ExtraBold"])
for name, ps in sorted(problems.items()):
    for p in ps:
        if p["type"] in kinds:
            out.append("interpolatable %s %s" % (name, p["type"]))
tolerance = 1.0
for (g, m, s), items in sorted(contours.items()):
    if s != "before":
        continue
    before, after, perimeter = AreaPen(), AreaPen(), PerimeterPen()
    draw(before, items)
    draw(perimeter, items)
    draw(after, contours.get((g, m, "after"), []))
    # Quadratic outer contours run clockwise, cubic ones counter-clockwise: the conversion reverses
    # every contour, so the signed area changes its sign.
    if abs(-after.value - before.value) > perimeter.value * tolerance:
        out.append("area %s %d %.3f %.3f %.3f" % (g, m, before.value, after.value, perimeter.value))
with open(sys.argv[2], "w") as o:
    o.write("\n".join(out) + "\n")
)PY";

std::string ContourOracleWords(const TContour& aContour) {
    std::ostringstream words;
    words.precision(17);
    words << (aContour.BezierCurve() == TBezierCurve::bcCubicCFF ? "c" : "q");
    for (int32_t k = 0; k < aContour.Count(); ++k) {
        const TTrueTypePoint& p = *aContour.Items(k);
        words << ' ' << p.Coordinate.X << ' ' << p.Coordinate.Y << ' ' << (p.OnCurve ? 1 : 0);
    }
    return words.str();
}

void AddLayerLines(std::vector<std::string>& aLines, const std::string& aGlyph, int32_t aMaster,
                   const char* aStage, TGlyphLayerMaster& aLayer) {
    TOutlineContours& contours = aLayer.Outline()->Elements().OutlineContours();
    for (int32_t c = 0; c < contours.Count(); ++c) {
        aLines.push_back(aGlyph + " " + std::to_string(aMaster) + " " + aStage + " " +
                         ContourOracleWords(*contours.Items(c)));
    }
}

TEST(GlyphLayersFonts, CompatibleCubicLayersBecomeCompatibleQuadraticOnesWithinTheTolerance) {
    testing::TMasterFontsFixture fixture = testing::LoadCantarellMastersFixture();
    ASSERT_NE(fixture.font, nullptr);
    auto masterNumber = [&](const TGlyphLayerMaster* aLayer) {
        for (size_t m = 0; m < fixture.masters.size(); ++m) {
            if (fixture.masters[m] == aLayer->fMaster) {
                return static_cast<int32_t>(m);
            }
        }
        return -1;
    };
    std::vector<std::string> lines;
    int32_t compatibleGlyphs = 0;
    for (TGlyphContainer* glyph : *fixture.font) {
        TGlyphLayers& layers = *glyph->Layers();
        if (!layers.CompatibleLayers() || layers.MainOutline()->NumberOfContours() == 0) {
            continue;
        }
        const std::string name = Utf16ToUtf8(glyph->fName);
        ++compatibleGlyphs;
        for (TGlyphLayerMaster* layer : layers) {
            AddLayerLines(lines, name, masterNumber(layer), "before", *layer);
        }
        layers.ForceCompatibleCurves(TBezierCurve::bcQuadraticTTF, 1);
        EXPECT_TRUE(layers.CompatibleLayers()) << name;
        for (TGlyphLayerMaster* layer : layers) {
            EXPECT_TRUE(
                layer->Outline()->Elements().OutlineContours().AllBezierCurves(TBezierCurve::bcQuadraticTTF))
                << name;
            AddLayerLines(lines, name, masterNumber(layer), "after", *layer);
        }
    }
    ASSERT_GT(compatibleGlyphs, 500);
    const std::vector<std::string> out = testing::RunPythonOracle(kConvertedLayersOracle, lines);
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out[0], "checked " + std::to_string(compatibleGlyphs));
    for (size_t k = 1; k < out.size(); ++k) {
        ADD_FAILURE() << out[k];
    }
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
