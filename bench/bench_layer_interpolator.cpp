// Glyph layer interpolation over real masters: Cantarell Thin, Regular (the default) and ExtraBold at
// wght -1, 0 and 1. One round prepares every glyph's interpolator and generates 20 instances of it at
// locations in [-1, 1]; beside it, fontTools' VariationModel takes getDeltas and 20 interpolateFromDeltas
// per glyph (layer_interpolator_peer.py). Both sides count processor time, the median of rounds.
//
// Each glyph has one instance layer, made before the rounds as the peer's location dictionaries are,
// which is generated at the 20 locations in turn and read (a checksum of its points) after each, as a
// preview that follows a slider is. A second figure gives every instance a layer of its own, created
// and freed in the round (what a one-off InstanceNeededEx costs).
//
// The masters come from the master fonts fixture of the tests: fontTools dumps each font and the fixture
// builds one font container with a layer per master for each glyph.
#include "python_peer.h"
#include "support/master_fonts_fixture.h"

#include "fontdata/records/var_tuples.h"
#include "geometry/outline_contours.h"
#include "geometry/outline_contours_list.h"
#include "outline/glyph_layer.h"
#include "outline/glyph_layers.h"
#include "outline/outline_base.h"
#include "outline/outline_element_list.h"
#include "variation/glyph_layer_interpolator.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using qm::bench::MedianRoundSeconds;
using qm::bench::ProcessSeconds;
using qm::bench::ReadCommandOutput;

namespace {

constexpr int kInstancesPerGlyph = 20;

} // namespace

int main() {
    using namespace qm;
    const std::vector<std::string> paths = {qm::testing::kCantarellThinPath,
                                            qm::testing::kCantarellRegularPath,
                                            qm::testing::kCantarellExtraBoldPath};
    std::vector<qm::testing::TFontOutlineDump> dumps;
    for (const std::string& path : paths) {
        const std::string command = std::string(QM_PYTHON) + " '" +
                                    qm::testing::FontOutlineDumpScript().string() + "' '" + path + "'";
        dumps.push_back(qm::testing::ParseFontOutlineDump(ReadCommandOutput(command)));
    }
    qm::testing::TMasterFontsFixture fixture =
        qm::testing::BuildMasterFontsFixture(std::move(dumps), {-1, 0, 1});
    TFontContainer& font = *fixture.font;

    std::vector<TVarTuple> locations;
    for (int i = 0; i < kInstancesPerGlyph; ++i) {
        locations.push_back(TVarTuple{-1.0 + 2.0 * i / (kInstancesPerGlyph - 1)});
    }
    std::vector<std::unique_ptr<TGlyphLayerInterpolated>> instances;
    for (int32_t g = 0; g < font.Count(); ++g) {
        instances.push_back(std::make_unique<TGlyphLayerInterpolated>(font.Items(g)->Layers(), locations[0]));
    }
    double checksum = 0;
    const auto readPoints = [&](TGlyphLayerInterpolated& aLayer) {
        for (TContour* contour : aLayer.Outline()->Elements().OutlineContours()) {
            for (TTrueTypePoint* point : *contour) {
                checksum += point->Coordinate.X + point->Coordinate.Y;
            }
        }
    };
    int32_t compatible = 0;
    const double ours = MedianRoundSeconds([&] {
        compatible = 0;
        checksum = 0;
        for (int32_t g = 0; g < font.Count(); ++g) {
            TGlyphLayerInterpolator interpolator(font.VariationAxes(), font.Items(g)->Layers());
            interpolator.Prepare();
            compatible += interpolator.TupleVariationHeaders()->FullyCompatible() ? 1 : 0;
            TGlyphLayerInterpolated& layer = *instances[static_cast<size_t>(g)];
            for (const TVarTuple& location : locations) {
                layer.BaseLayer()->Tuple()->Assign(location);
                interpolator.Generate(&layer);
                readPoints(layer);
            }
        }
    });
    const double oursFresh = MedianRoundSeconds([&] {
        checksum = 0;
        for (int32_t g = 0; g < font.Count(); ++g) {
            TGlyphLayerInterpolator interpolator(font.VariationAxes(), font.Items(g)->Layers());
            interpolator.Prepare();
            for (const TVarTuple& location : locations) {
                TGlyphLayerInterpolated layer(font.Items(g)->Layers(), location);
                interpolator.Generate(&layer);
                readPoints(layer);
            }
        }
    });

    const std::string peerCommand = std::string(QM_PYTHON) + " '" + QM_BENCH_SOURCE_DIR +
                                    "/layer_interpolator_peer.py' '" + paths[0] + "' '" + paths[1] + "' '" +
                                    paths[2] + "'";
    const double fonttools = qm::bench::PythonPeerSeconds(peerCommand);

    std::printf("%d glyphs, %d with complete variation data, point checksum %.3f\n", font.Count(), compatible,
                checksum);
    const auto print = [&](const char* what, double seconds) {
        std::printf("%-58s ours %9.3f ms   fontTools %9.3f ms   fontTools/ours %.1f (processor time)\n", what,
                    seconds * 1e3, fonttools * 1e3, seconds > 0 ? fonttools / seconds : 0.0);
    };
    print("Prepare + 20 instances per glyph, one layer regenerated", ours);
    print("Prepare + 20 instances per glyph, a new layer each", oursFresh);
    return fonttools > 0 ? 0 : 1;
}
