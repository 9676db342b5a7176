// Reading and writing every glyf record of DejaVu Sans and Noto Sans: each round reads every record into
// its glyph's outline (LoadFromGlyfStream, the glyphs loading as a font reader has them) and writes it
// again (SaveToStreamTTF, hinting on), beside fontTools' Glyph(data).expand and compile(recalcBBoxes=False)
// of the same records. Both sides count processor time, the median of rounds over all records.
//
// The glyf and loca tables come from fontTools (glyf_records_peer.py dump); the fonts are built by the
// glyf font fixture of the tests.
#include "python_peer.h"
#include "support/glyf_font_fixture.h"

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

using qm::bench::MedianRoundSeconds;
using qm::bench::PythonPeerSeconds;
using qm::bench::ReadCommandOutput;

namespace {

struct TGlyfTables {
    std::vector<uint8_t> Glyf;
    std::vector<int64_t> Loca;
};

std::string PeerCommand(const char* aMode, const char* aFont) {
    return std::string(QM_PYTHON) + " '" + QM_BENCH_SOURCE_DIR + "/glyf_records_peer.py' " + aMode + " '" +
           aFont + "'";
}

TGlyfTables DumpTables(const char* aFont) {
    TGlyfTables tables;
    std::istringstream in(ReadCommandOutput(PeerCommand("dump", aFont)));
    for (std::string line; std::getline(in, line);) {
        std::istringstream s(line);
        std::string kind;
        s >> kind;
        if (kind == "loca") {
            for (int64_t v; s >> v;) {
                tables.Loca.push_back(v);
            }
        } else if (kind == "glyf") {
            std::string hex;
            s >> hex;
            tables.Glyf = qm::testing::Hex(hex);
        }
    }
    return tables;
}

} // namespace

int main() {
    const char* const fonts[] = {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                                 "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf"};
    double oursTotal = 0;
    double fontToolsTotal = 0;
    for (const char* font : fonts) {
        const TGlyfTables tables = DumpTables(font);
        qm::testing::TGlyfFontFixture fixture(tables.Glyf, tables.Loca);
        qm::TMemoryStream written;
        written.SetCapacity(static_cast<int64_t>(2 * tables.Glyf.size()));
        const double ours = MedianRoundSeconds([&] {
            fixture.ReadAll(fixture.Glyf());
            written.SetPosition(0);
            for (int32_t i = 0; i < fixture.Count(); ++i) {
                fixture.Outline(i).SaveToStreamTTF(written, false, true, false);
            }
        });
        const double fontTools = PythonPeerSeconds(PeerCommand("time", font));
        std::printf("%-52s %5d records, %8lld bytes written   ours %8.3f ms   fontTools %8.3f ms   "
                    "fontTools/ours %.1f (processor time)\n",
                    font, fixture.Font().Count(), static_cast<long long>(written.Position()), ours * 1e3,
                    fontTools * 1e3, ours > 0 ? fontTools / ours : 0.0);
        oursTotal += ours;
        fontToolsTotal += fontTools > 0 ? fontTools : 0;
        if (fontTools <= 0) {
            return 1;
        }
    }
    std::printf("%-52s ours %8.3f ms   fontTools %8.3f ms   fontTools/ours %.1f\n", "both fonts",
                oursTotal * 1e3, fontToolsTotal * 1e3, oursTotal > 0 ? fontToolsTotal / oursTotal : 0.0);
    return 0;
}
