// The compatibility of the layers of every Cantarell glyph (Thin, Regular as the default master,
// ExtraBold) beside fontTools' varLib.interpolatable.test over the three fonts' glyph sets. Ours: every
// glyph's compatibility values made outdated and read again, CompatibleLayers alone and with the
// extended issues (directions, start points, swapped contours: what interpolatable looks at besides the
// structure). Both sides count processor time, the median of rounds over all glyphs.
//
// The glyphs come from the master fonts fixture of the tests: fontTools dumps the fonts and the fixture
// builds one font container with one master layer per font for each glyph.
#include "python_peer.h"
#include "support/master_fonts_fixture.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

using qm::bench::MedianRoundSeconds;
using qm::bench::ProcessSeconds;
using qm::bench::ReadCommandOutput;

namespace {

std::string Quoted(const std::string& word) {
    return "'" + word + "'";
}

} // namespace

int main() {
    using namespace qm::testing;
    const std::vector<std::string> fonts = {kCantarellThinPath, kCantarellRegularPath,
                                            kCantarellExtraBoldPath};
    std::vector<TFontOutlineDump> dumps;
    for (const std::string& path : fonts) {
        dumps.push_back(ParseFontOutlineDump(ReadCommandOutput(
            std::string(QM_PYTHON) + " " + Quoted(FontOutlineDumpScript().string()) + " " + Quoted(path))));
    }
    TMasterFontsFixture fixture = BuildMasterFontsFixture(std::move(dumps), {-1, 0, 1});
    qm::TFontContainer& font = *fixture.font;

    int incompatible = 0;
    const double structure = MedianRoundSeconds([&] {
        incompatible = 0;
        for (qm::TGlyphContainer* glyph : font) {
            qm::TGlyphLayers& layers = *glyph->Layers();
            layers.InvalidateCompatibility();
            incompatible += layers.CompatibleLayers() ? 0 : 1;
        }
    });
    int withIssues = 0;
    const double extended = MedianRoundSeconds([&] {
        withIssues = 0;
        for (qm::TGlyphContainer* glyph : font) {
            qm::TGlyphLayers& layers = *glyph->Layers();
            layers.InvalidateCompatibility();
            const bool compatible = layers.CompatibleLayers();
            withIssues += (!compatible || !layers.InterpolationIssuesExtended().IsEmpty()) ? 1 : 0;
        }
    });

    const std::string peerCommand =
        std::string(QM_PYTHON) + " " +
        Quoted(std::string(QM_BENCH_SOURCE_DIR) + "/layer_compatibility_peer.py") + " " +
        Quoted(kCantarellRegularPath) + " " + Quoted(kCantarellThinPath) + " " +
        Quoted(kCantarellExtraBoldPath);
    const double fonttools = qm::bench::PythonPeerSeconds(peerCommand);

    std::printf("%d glyphs, %d with incompatible layers, %d with any interpolation issue\n", font.Count(),
                incompatible, withIssues);
    const auto print = [&](const char* what, double ours) {
        std::printf("%-48s ours %9.3f ms   fontTools %9.3f ms   fontTools/ours %.1f (processor time)\n", what,
                    ours * 1e3, fonttools * 1e3, ours > 0 ? fonttools / ours : 0.0);
    };
    print("CompatibleLayers vs interpolatable.test", structure);
    print("CompatibleLayers + extended issues vs the same", extended);
    return fonttools > 0 ? 0 : 1;
}
