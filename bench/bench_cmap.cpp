// Reading and writing the character map beside fontTools, medians of five rounds in one run: the 'cmap'
// of DejaVu Sans (formats 4, 6 and 12) and a table of 60,000 mappings in formats 4, 12 and 14. One pass
// is a read and a write of the whole table: ours LoadFromStream and SaveToStream, fontTools' decompile
// with every subtable decompiled, and compile.

#include "sfnt/cmap/cmap_table.h"

#include "python_peer.h"

#include "fontdata/records/font_data_types.h"
#include "rtl/streams.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <stdlib.h>

namespace {

using namespace qm;
using Bytes = std::vector<uint8_t>;

constexpr const char* kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// argv: the font, the folder for the synthetic table. Writes synthetic.bin (numGlyphs in front) and
// dejavu.bin; prints the median seconds of one pass over each, one per line.
constexpr const char* kFontToolsPeer = R"PY(
import os, random, struct, sys, time
from fontTools.ttLib import TTFont
from fontTools.ttLib.tables._c_m_a_p import table__c_m_a_p, CmapSubtable

folder = sys.argv[2]
real = TTFont(sys.argv[1])
real.getGlyphOrder()
dejavu = real.reader['cmap']

synthetic_font = TTFont()
synthetic_font.setGlyphOrder(['.notdef'] + ['g%d' % i for i in range(1, 65535)])
rng = random.Random(27)
codes, code, glyph = [], 0x3400, 1
while len(codes) < 60000:
    run = rng.randint(1, 24)
    for _ in range(run):
        if len(codes) < 60000:
            codes.append((code, glyph))
            code += 1
            glyph += 1
    code += rng.randint(1, 3)
    glyph += rng.randint(0, 40)
    if code > 0xFFF0 and code < 0x20000:
        code = 0x20000
cmap = {c: 'g%d' % (1 + g % 65534) for c, g in codes}
bmp = {c: n for c, n in cmap.items() if c <= 0xFFFF}
uvs = {}
for i, (c, _) in enumerate(codes[:4000:2]):
    uvs.setdefault(0xFE00 + i % 3, []).append((c, None if i % 2 else 'g%d' % (i + 7)))
def sub(fmt, pid, eid, m=None, u=None):
    s = CmapSubtable.newSubtable(fmt)
    s.platformID, s.platEncID, s.language = pid, eid, 0
    s.cmap = m if m is not None else {}
    if u is not None:
        s.uvsDict = u
    return s
t = table__c_m_a_p()
t.tableVersion = 0
t.tables = [sub(14, 0, 5, u=uvs), sub(4, 3, 1, bmp), sub(12, 3, 10, cmap)]
synthetic = t.compile(synthetic_font)
open(os.path.join(folder, 'synthetic.bin'), 'wb').write(synthetic)
open(os.path.join(folder, 'dejavu.bin'), 'wb').write(dejavu)

def one_pass(data, font):
    table = table__c_m_a_p()
    table.decompile(data, font)
    for s in table.tables:
        s.uvsDict if s.format == 14 else s.cmap
    table.compile(font)

for data, font in ((dejavu, real), (synthetic, synthetic_font)):
    rounds = []
    for _ in range(5):
        start = time.perf_counter()
        one_pass(data, font)
        rounds.append(time.perf_counter() - start)
    print(sorted(rounds)[2])
)PY";

Bytes ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Median of five rounds of the seconds of one pass; a round repeats the pass until it lasts 20 ms.
double OursMedianSeconds(const Bytes& table, uint16_t numGlyphs) {
    std::vector<double> rounds;
    for (int r = 0; r < 5; ++r) {
        int passes = 0;
        const auto start = std::chrono::steady_clock::now();
        std::chrono::duration<double> elapsed{};
        do {
            TTableCmap cmap(Tag("cmap"));
            cmap.InitializeNumGlyphs(numGlyphs);
            TBytesStream in(table);
            cmap.LoadFromStream(in);
            TMemoryStream out;
            cmap.SaveToStream(out);
            ++passes;
            elapsed = std::chrono::steady_clock::now() - start;
        } while (elapsed.count() < 0.02);
        rounds.push_back(elapsed.count() / passes);
    }
    std::sort(rounds.begin(), rounds.end());
    return rounds[2];
}

} // namespace

int main() {
    std::string pattern = (std::filesystem::temp_directory_path() / "qm_cmap_bench_XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
        std::fprintf(stderr, "no temporary folder\n");
        return 1;
    }
    const std::filesystem::path folder = pattern;
    { std::ofstream(folder / "peer.py") << kFontToolsPeer; }
    const std::string output =
        qm::bench::ReadCommandOutput(std::string("\"") + QM_PYTHON + "\" \"" + (folder / "peer.py").string() +
                                     "\" \"" + kDejaVuSans + "\" \"" + folder.string() + "\"");
    std::istringstream lines(output);
    double peerDejaVu = 0;
    double peerSynthetic = 0;
    lines >> peerDejaVu >> peerSynthetic;
    const Bytes dejavu = ReadFile(folder / "dejavu.bin");
    const Bytes synthetic = ReadFile(folder / "synthetic.bin");
    std::filesystem::remove_all(folder);
    const double oursDejaVu = OursMedianSeconds(dejavu, 6253);
    const double oursSynthetic = OursMedianSeconds(synthetic, 65535);
    std::printf("%-34s %12s %12s %8s\n", "cmap read+write (median of 5)", "ours ms", "fontTools ms", "ratio");
    std::printf("%-34s %12.3f %12.3f %8.1f\n", "DejaVuSans (4, 6, 12)", oursDejaVu * 1e3, peerDejaVu * 1e3,
                peerDejaVu / oursDejaVu);
    std::printf("%-34s %12.3f %12.3f %8.1f\n", "60,000 mappings (4, 12, 14)", oursSynthetic * 1e3,
                peerSynthetic * 1e3, peerSynthetic / oursSynthetic);
    return 0;
}
