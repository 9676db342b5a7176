// The clipboard's renderings and records, processor time, medians of 5 rounds in one run:
// - DejaVu Sans: the EPS and the SVG text of every glyph's default-master layer, against fontTools
//   drawing every glyph through an SVGPathPen (timed inside its script); the goal: ours at least 10
//   times faster.
#include "python_peer.h"

#include "document/outline_renderings.h"
#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontio/sfnt_importer.h"
#include "outline/glyph_layer.h"
#include "outline/glyph_layers.h"
#include "rtl/streams.h"
#include "rtl/strings.h"

#include <cstdio>
#include <string>

namespace {

constexpr char kDejaVuSans[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

} // namespace

int main(int argc, char** argv) {
    // "eps" or "svg": that rendering alone, many rounds, for a profiler.
    const std::string only = argc > 1 ? argv[1] : "";
    qm::TFontContainer font;
    qm::TOpenTypeImporter importer(&font);
    importer.ImportFromFile(qm::Utf8ToUtf16(kDejaVuSans));
    const qm::TVectorImageSpace space;
    int64_t bytes = 0;
    const auto render = [&](bool aEPS, bool aSVG) {
        return qm::bench::Median5([&] {
            bytes = 0;
            for (qm::TGlyphContainer* glyph : font) {
                qm::TGlyphLayerMaster* layer = glyph->Layers()->DefaultMaster();
                if (layer == nullptr) {
                    continue;
                }
                qm::TMemoryStream eps;
                qm::TMemoryStream svg;
                if (aEPS) {
                    qm::SaveOutlineAsEPSToStream(eps, *layer, true, space);
                }
                if (aSVG) {
                    qm::SaveOutlineAsSVGToStream(svg, *layer, true, space);
                }
                bytes += eps.Size() + svg.Size();
            }
        });
    };
    if (!only.empty()) {
        for (int i = 0; i < 10; ++i) {
            render(only == "eps", only == "svg");
        }
        return 0;
    }
    const double epsOnly = render(true, false);
    const double svgOnly = render(false, true);
    const double ours = render(true, true);
    std::printf("EPS alone %.4f s, SVG alone %.4f s\n", epsOnly, svgOnly);
    const double peer = qm::bench::PythonPeerSeconds(std::string(QM_PYTHON) + " " + QM_BENCH_SOURCE_DIR +
                                                     "/clipboard_peer.py " + kDejaVuSans);
    std::printf(
        "DejaVu Sans, EPS and SVG of all %d glyphs (%lld bytes): %.4f s; fontTools SVGPathPen %.4f s; "
        "ratio %.1fx (goal: at least 10x)\n",
        font.Count(), static_cast<long long>(bytes), ours, peer, ours > 0 ? peer / ours : 0);
    return 0;
}
