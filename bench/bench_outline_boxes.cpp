// The four bounding boxes (point, ink, on-curve, slanted back) of every glyph of DejaVu Sans, the
// components decomposed on the way, beside fontTools' BoundsPen and ControlBoundsPen over the same
// glyphs (composites decomposed by its glyph set). A second figure adds a full decomposition of every
// outline into a contour list (ConvertToSimple), simple glyphs copied too. Both sides count processor
// time, the median of rounds over all glyphs.
//
// The glyphs come from the font fixture of the tests: fontTools dumps them and the fixture builds a
// font container with one master layer per glyph.
#include "python_peer.h"
#include "support/font_outline_fixture.h"

#include "geometry/outline_contours_list.h"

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

constexpr char kBoxesFont[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

} // namespace

int main() {
    const std::string dumpCommand = std::string(QM_PYTHON) + " '" +
                                    qm::testing::FontOutlineDumpScript().string() + "' '" + kBoxesFont + "'";
    const qm::testing::TFontOutlineDump dump =
        qm::testing::ParseFontOutlineDump(ReadCommandOutput(dumpCommand));
    const std::unique_ptr<qm::TFontContainer> font = qm::testing::BuildFontFromOutlineDump(dump);

    // Outdated first, so that every read computes all four boxes again.
    double checksum = 0;
    auto fourBoxes = [&](qm::TOutlineBase& outline) {
        outline.Changed();
        for (const qm::TDoubleRect& box : {outline.BoundingBox(), outline.BoundingBoxInk(),
                                           outline.BoundingBoxOn(), outline.BoundingBoxRevSlanted()}) {
            checksum += box.Left + box.Top + box.Right + box.Bottom;
        }
    };
    const double boxes = MedianRoundSeconds([&] {
        checksum = 0;
        for (qm::TGlyphContainer* glyph : *font) {
            fourBoxes(*glyph->MainOutline());
        }
    });
    long contours = 0;
    const double decomposedBoxes = MedianRoundSeconds([&] {
        checksum = 0;
        contours = 0;
        for (qm::TGlyphContainer* glyph : *font) {
            qm::TOutlineBase& outline = *glyph->MainOutline();
            qm::TOutlineContours decomposed;
            outline.ConvertToSimple(decomposed);
            contours += decomposed.Count();
            fourBoxes(outline);
        }
    });

    const std::string peerCommand =
        std::string(QM_PYTHON) + " '" + QM_BENCH_SOURCE_DIR + "/outline_boxes_peer.py' '" + kBoxesFont + "'";
    const double fonttools = qm::bench::PythonPeerSeconds(peerCommand);

    std::printf("%zu glyphs, %ld decomposed contours, box checksum %.3f\n", dump.glyphs.size(), contours,
                checksum);
    const auto print = [&](const char* what, double ours) {
        std::printf("%-52s ours %9.3f ms   fontTools %9.3f ms   fontTools/ours %.1f (processor time)\n", what,
                    ours * 1e3, fonttools * 1e3, ours > 0 ? fonttools / ours : 0.0);
    };
    print("four boxes (components decomposed) vs Bounds+Control", boxes);
    print("ConvertToSimple + four boxes vs Bounds+Control", decomposedBoxes);
    return fonttools > 0 ? 0 : 1;
}
