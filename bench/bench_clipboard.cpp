// The clipboard's renderings and records, processor time, medians of 5 rounds in one run:
// - DejaVu Sans: the EPS and the SVG text of every glyph's default-master layer, against fontTools
//   drawing every glyph through an SVGPathPen (timed inside its script); the goal: ours at least 10
//   times faster.
// - DejaVu Sans: copying all its glyphs to the (headless) clipboard as the system's own records, in
//   megabytes of record a second; the goal: at least 100 MB/s. Shown whole (the unique names given
//   for the copy and taken back included) and for the records alone.
#include "python_peer.h"

#include "document/clipboard_utils.h"
#include "document/font_manager.h"
#include "document/outline_renderings.h"
#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontcontainer/glyph_lists.h"
#include "fontio/sfnt_importer.h"
#include "foundation/application_settings.h"
#include "outline/glyph_layer.h"
#include "outline/glyph_layers.h"
#include "platform/clipboard.h"
#include "rtl/streams.h"
#include "rtl/strings.h"
#include "variation/font_masters.h"
#include "variation/layer_instances.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr char kDejaVuSans[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

} // namespace

int main(int argc, char** argv) {
    // "eps", "svg" or "both": that rendering alone or both at once, many rounds (10, or the number given
    // next), for a profiler.
    const std::string only = argc > 1 ? argv[1] : "";
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 10;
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
                // Both as the clipboard writes them, at one copy.
                if (aEPS && aSVG) {
                    qm::SaveOutlineAsEPSAndSVGToStreams(eps, svg, *layer, true, space);
                } else if (aEPS) {
                    qm::SaveOutlineAsEPSToStream(eps, *layer, true, space);
                } else if (aSVG) {
                    qm::SaveOutlineAsSVGToStream(svg, *layer, true, space);
                }
                bytes += eps.Size() + svg.Size();
            }
        });
    };
    if (!only.empty()) {
        for (int i = 0; i < rounds; ++i) {
            render(only != "svg", only != "eps");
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

    qm::TAppSettings settings;
    qm::TTrueTypeFontManager manager;
    manager.SetAppSettings(&settings);
    qm::TOpenTypeImporter managerImporter(manager.FontContainer());
    managerImporter.ImportFromFile(qm::Utf8ToUtf16(kDejaVuSans));
    manager.ToggleAutoUpdateLinkedMetrics();
    manager.SelectedLayerInstance()->SetLayer(manager.FontContainer()->FontMasters()->DefaultMaster());
    for (int32_t i = 0; i < manager.FontContainer()->Count(); ++i) {
        manager.SelectedGlyphList()->fIntegerList.Add(i);
    }
    const double copyWhole = qm::bench::Median5([&] { manager.CopySelectedGlyphs(); });
    const double copyRecords = qm::bench::Median5([&] { manager.CopyGlyphsToClipboard(); });
    int64_t recordBytes = static_cast<int64_t>(qm::GetClipboardText().size() * 2);
    for (std::u16string_view format : {qm::kClipFontIdentification, qm::kClipSelection, qm::kClipGlyphData}) {
        recordBytes += static_cast<int64_t>(qm::ClipboardGetFormat(format).size());
    }
    const double megabytes = static_cast<double>(recordBytes) / 1e6;
    std::printf("DejaVu Sans, copying all %d glyphs (%lld bytes of record): %.4f s, %.0f MB/s; the records "
                "alone %.4f s, %.0f MB/s (goal: at least 100 MB/s)\n",
                manager.FontContainer()->Count(), static_cast<long long>(recordBytes), copyWhole,
                copyWhole > 0 ? megabytes / copyWhole : 0, copyRecords,
                copyRecords > 0 ? megabytes / copyRecords : 0);
    return 0;
}
