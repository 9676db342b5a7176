// Glyph outlines interpolated between real masters (Cantarell Thin, Regular, ExtraBold at wght -1, 0,
// 1) against fontTools' VariationModel, which judges every glyph in one run.

#include "variation/glyph_layer_interpolator.h"

#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontdata/records/var_tuples.h"
#include "geometry/outline_contours.h"
#include "geometry/outline_contours_list.h"
#include "outline/glyph_layer.h"
#include "outline/glyph_layers.h"
#include "outline/outline_base.h"
#include "outline/outline_data.h"
#include "outline/outline_element_list.h"
#include "rtl/strings.h"
#include "support/master_fonts_fixture.h"
#include "support/python_oracle.h"
#include "variation/layer_instances.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace qm;
using namespace qm::testing;

namespace QM_UNITY_ID {
namespace {

constexpr int kOracleLocationCount = 20;

std::filesystem::path VariationModelOracleScript() {
    return std::filesystem::path(__FILE__).parent_path().parent_path() / "support" /
           "variation_model_oracle.py";
}

// The oracle's input for one glyph: its points at every location, as the glyph's layer list draws them
// (InstanceNeededEx, interpolated by the list's own interpolator). Returns whether the glyph's headers
// are complete.
bool WriteGlyphInstances(std::ostringstream& aOut, TGlyphContainer& aGlyph) {
    TGlyphLayers& layers = *aGlyph.Layers();
    TGlyphLayerInterpolator* interpolator = layers.GetInterpolator();
    const bool compatible =
        interpolator != nullptr && interpolator->TupleVariationHeaders()->FullyCompatible();
    aOut << "glyph " << Utf16ToUtf8(aGlyph.fName) << ' ' << (compatible ? 1 : 0) << '\n';
    aOut.precision(17);
    for (int i = 0; i < kOracleLocationCount; ++i) {
        const double location = -1.0 + 2.0 * i / (kOracleLocationCount - 1);
        TLayerInterpolated at(TVarTuple{location});
        const std::unique_ptr<TLayerInstance> instance = layers.InstanceNeededEx(&at);
        aOut << "at " << location;
        for (TContour* contour : instance->Layer()->Outline()->Elements().OutlineContours()) {
            for (TTrueTypePoint* point : *contour) {
                aOut << ' ' << point->Coordinate.X << ' ' << point->Coordinate.Y;
            }
        }
        aOut << '\n';
    }
    return compatible;
}

TEST(GlyphLayerInterpolatorOracle, CantarellInstancesMatchVariationModel) {
    TMasterFontsFixture fixture = LoadCantarellMastersFixture();
    ASSERT_NE(fixture.font, nullptr);
    TFontContainer& font = *fixture.font;
    std::ostringstream input;
    std::map<std::string, bool> fullyCompatible;
    for (int32_t g = 0; g < font.Count(); ++g) {
        TGlyphContainer& glyph = *font.Items(g);
        fullyCompatible[Utf16ToUtf8(glyph.fName)] = WriteGlyphInstances(input, glyph);
    }
    const std::string out = RunPythonFile(VariationModelOracleScript(),
                                          {"wght", std::string(kCantarellThinPath) + ":-1",
                                           std::string(kCantarellRegularPath) + ":0",
                                           std::string(kCantarellExtraBoldPath) + ":1"},
                                          input.str());
    std::istringstream lines(out);
    std::string name;
    int oracleCompatible = 0;
    int compared = 0;
    double maxError = 0;
    int judged = 0;
    int compatibleGlyphs = 0;
    while (lines >> name >> oracleCompatible >> compared >> maxError) {
        SCOPED_TRACE(name);
        ++judged;
        ASSERT_EQ(fullyCompatible.count(name), 1u);
        // Outlines that cannot be matched point by point get incompatible headers, and only those.
        EXPECT_EQ(fullyCompatible[name], oracleCompatible == 1);
        if (oracleCompatible == 1) {
            ++compatibleGlyphs;
            EXPECT_EQ(compared, kOracleLocationCount);
            EXPECT_LE(maxError, 1.0);
        }
    }
    EXPECT_EQ(judged, font.Count());
    // Most of Cantarell's glyphs interpolate point by point: the comparison is not a vacuous one.
    EXPECT_GT(compatibleGlyphs, font.Count() * 3 / 4);
}

} // namespace
} // namespace QM_UNITY_ID
