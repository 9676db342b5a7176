// The font's anchor store. First Noto Sans's GPOS anchors (dumped by fontTools, tests/support/
// gpos_anchor_dump.py) are forced into a font of two masters, written in the project form and read back;
// beside it fontTools decompiles and compiles a GPOS of the font's mark lookups (glyph_anchors_peer.py).
// Then a synthetic store of 32,768 and of 65,535 glyphs (two sets each, two masters) is forced, written
// and read, to show that the time grows with the glyphs and not with their square. Both sides count
// processor time, the median of rounds.
#include "python_peer.h"
#include "support/gpos_anchor_fixture.h"

#include "rtl/streams.h"

#include <cstdio>
#include <string>
#include <vector>

using qm::bench::MedianRoundSeconds;
using qm::bench::ReadCommandOutput;

namespace {

constexpr char kNotoSansPath[] = "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf";

// Forces the anchors, writes the store and reads it back into the same font.
size_t ForceWriteRead(qm::testing::TGposAnchorFont& aFont,
                      const std::vector<qm::testing::TResolvedAnchor>& aAnchors) {
    aFont.Anchors().Clear();
    qm::testing::ForceResolvedAnchors(aFont, aAnchors);
    aFont.Font->FeatureSet()->RebuildIds();
    qm::TMemoryStream stream;
    aFont.Anchors().SaveToProjectStream(stream);
    stream.SetPosition(0);
    aFont.Anchors().LoadFromStreamQM14(stream);
    return static_cast<size_t>(stream.Size());
}

// A dump of aGlyphs glyphs, each with a base anchor of "top" and a mark anchor of "bottom".
qm::testing::TGposAnchorDump SyntheticDump(int32_t aGlyphs) {
    qm::testing::TGposAnchorDump dump;
    for (int32_t i = 0; i < aGlyphs; ++i) {
        dump.Glyphs.push_back("g" + std::to_string(i));
        dump.Anchors.push_back({dump.Glyphs.back(), "top", false, 0, false, i % 1000, 700});
        dump.Anchors.push_back({dump.Glyphs.back(), "bottom", true, 0, false, i % 900, -20});
    }
    return dump;
}

} // namespace

int main() {
    using namespace qm;
    const testing::TGposAnchorDump noto = testing::ParseGposAnchorDump(
        ReadCommandOutput(std::string(QM_PYTHON) + " '" + testing::GposAnchorDumpScript().string() + "' '" +
                          kNotoSansPath + "'"));
    testing::TGposAnchorFont notoFont = testing::BuildGposAnchorFont(noto);
    // Glyphs and classes are found by name once: the rounds time the store, not the dump's lookups.
    const std::vector<testing::TResolvedAnchor> notoAnchors = testing::ResolveDumpedAnchors(notoFont, noto);
    size_t bytes = 0;
    const double ours = MedianRoundSeconds([&] { bytes = ForceWriteRead(notoFont, notoAnchors); });
    const double fonttools = bench::PythonPeerSeconds(std::string(QM_PYTHON) + " '" + QM_BENCH_SOURCE_DIR +
                                                      "/glyph_anchors_peer.py' '" + kNotoSansPath + "'");
    std::printf("Noto Sans: %zu anchors in %d glyphs, project form %zu bytes\n", noto.Anchors.size(),
                notoFont.Anchors().Count(), bytes);
    std::printf("%-58s ours %9.3f ms   fontTools %9.3f ms   fontTools/ours %.1f (processor time)\n",
                "anchors forced, written, read / GPOS mark lookups", ours * 1e3, fonttools * 1e3,
                ours > 0 ? fonttools / ours : 0.0);

    double seconds[2] = {};
    const int32_t sizes[2] = {32768, 65535};
    for (int k = 0; k < 2; ++k) {
        const testing::TGposAnchorDump dump = SyntheticDump(sizes[k]);
        testing::TGposAnchorFont font = testing::BuildGposAnchorFont(dump);
        const std::vector<testing::TResolvedAnchor> anchors = testing::ResolveDumpedAnchors(font, dump);
        seconds[k] = MedianRoundSeconds([&] { ForceWriteRead(font, anchors); });
        std::printf("synthetic store, %5d glyphs: %9.3f ms\n", sizes[k], seconds[k] * 1e3);
    }
    std::printf("65,535 / 32,768 glyphs: %.2fx the time\n", seconds[0] > 0 ? seconds[1] / seconds[0] : 0.0);
    return fonttools > 0 ? 0 : 1;
}
