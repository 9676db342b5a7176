// Glyph variation blocks and item variation stores beside fontTools, medians of one run each:
//  - preparing and writing every glyph's block (point-set choice with inference windows, shared point
//    numbers) beside fontTools' iup_delta_optimize plus compileGlyph_ (what varLib's gvar builder does
//    with optimize=True), and the sizes;
//  - reading every block with inference beside fontTools' decompileGlyph_ plus iup_delta;
//  - collecting, optimising and writing 65,535 advance-width rows beside OnlineVarStoreBuilder,
//    VarStore.optimize() and compile, and the sizes.
// The glyphs are made here (smooth contours whose masters move points by amounts that vary along the
// contour, so that windows and shared sets both occur) and handed to the peer in a file.

#include "fontdata/records/var_tuples.h"
#include "geometry/outline_contours.h"
#include "outline/glyph_layer.h"
#include "outline/glyph_layers.h"
#include "outline/outline_base.h"
#include "outline/outline_element_list.h"
#include "python_peer.h"
#include "rtl/streams.h"
#include "variation/font_masters.h"
#include "variation/glyph_variation_headers.h"
#include "variation/item_variation_store.h"
#include "variation/variation_axes.h"

#include <benchmark/benchmark.h>

#include <bit>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace qm;

// Rounds of work repeat the whole set, so both counts scale our time and the peer's together;
// changing either one makes the figures incomparable with earlier ones.
constexpr int32_t kGlyphCount = 400;
constexpr int32_t kRowCount = 65535;

// One test glyph in two forms: Layers holds the outline that our code works on, and Contours holds
// the same points for computing the deltas and for the peer's file. The two must agree point for
// point, or the two sides would infer from different outlines.
struct TBenchGlyph {
    std::unique_ptr<TGlyphLayers> Layers;
    std::vector<std::vector<TCoordinatePoint>> Contours;
    // Per header: peak on the single axis, and the deltas (points then four phantom entries).
    std::vector<std::pair<double, std::vector<TCoordinatePoint>>> Headers;
};

// Masters is built with a pointer to Axes, so the font lives behind a unique_ptr and is not moved
// once made. Members are destroyed in reverse order, which lets the glyph layers go before the
// masters and the masters before the axes.
struct TBenchFont {
    TVariationAxes Axes;
    std::unique_ptr<TFontMasters> Masters;
    std::vector<TBenchGlyph> Glyphs;
};

// The fixed seed makes each call give the same font, so the writing and the reading benchmark work
// on equal data. The draws form one sequence: one more or one fewer call of random() changes every
// glyph after it.
std::unique_ptr<TBenchFont> MakeFont() {
    auto font = std::make_unique<TBenchFont>();
    TVariationAxis* axis = font->Axes.AddVariationAxis();
    // With the default at 400, the peaks -1 and 1 used below stand for the two ends of the axis,
    // 100 and 900, in normalised coordinates.
    axis->minValue = 100;
    axis->defaultValue = 400;
    axis->maxValue = 900;
    font->Axes.RebuildIds();
    font->Masters = std::make_unique<TFontMasters>(&font->Axes);
    TFontMaster* master = font->Masters->AddDefault();
    std::mt19937 random(23);
    for (int32_t g = 0; g < kGlyphCount; ++g) {
        TBenchGlyph glyph;
        glyph.Layers = std::make_unique<TGlyphLayers>(nullptr);
        TGlyphLayerMaster* layer = glyph.Layers->AddMaster(master);
        const int32_t contours = 1 + static_cast<int32_t>(random() % 3);
        int32_t total = 0;
        for (int32_t c = 0; c < contours; ++c) {
            // 12 to 51 points a contour, set on a circle of radius 100 to 399 around (400, 400),
            // so coordinates stay between 1 and 799.
            const int32_t n = 12 + static_cast<int32_t>(random() % 40);
            auto contour = std::make_unique<TContour>(TBezierCurve::bcQuadraticTTF);
            contour->SetClosed(true);
            std::vector<TCoordinatePoint> points;
            const double r = 100 + static_cast<double>(random() % 300);
            for (int32_t i = 0; i < n; ++i) {
                const double a = 2 * M_PI * i / n;
                // Rounded to whole units here, once, so that the outline, the deltas and the text
                // file all start from identical numbers.
                const TCoordinatePoint p{std::round(400 + r * std::cos(a)),
                                         std::round(400 + r * std::sin(a))};
                // The flag is true for even indexes. With an odd n the last and the first point
                // both have it, and they are neighbours because the contour is closed.
                contour->AddNewPointDouble(p.X, p.Y, i % 2 == 0);
                points.push_back(p);
            }
            // The outline takes the contour over, which is why the points were gathered separately
            // in the loop above.
            layer->Outline()->Elements().AddPath(std::move(contour));
            glyph.Contours.push_back(points);
            total += n;
        }
        for (double peak : {-1.0, 1.0}) {
            std::vector<TCoordinatePoint> deltas;
            for (const auto& contour : glyph.Contours) {
                // Each contour gets its own scale for each peak, from 5 to 34 with the sign of the
                // peak. For a scale of -12 the point (500, 600) moves by round(-12 * 100 / 100) =
                // -12 and round(-12 * 200 / 200) = -12.
                const double scale = peak * static_cast<double>(5 + random() % 30);
                for (const TCoordinatePoint& p : contour) {
                    // A stroke that thickens outward: deltas proportional to the distance from the centre.
                    deltas.push_back(
                        {std::round(scale * (p.X - 400) / 100), std::round(scale * (p.Y - 400) / 200)});
                }
            }
            // The four phantom entries must follow the points of all contours, in this order: the
            // two horizontal ones, then the two vertical ones. Only the second is not zero, so the
            // advance width changes by 40 units in the direction of the peak.
            deltas.push_back({0, 0});
            deltas.push_back({std::round(peak * 40), 0});
            deltas.push_back({0, 0});
            deltas.push_back({0, 0});
            glyph.Headers.push_back({peak, deltas});
        }
        (void)total;
        font->Glyphs.push_back(std::move(glyph));
    }
    return font;
}

// Builds fresh headers from the stored deltas on each call, so every round prepares its blocks
// from the same untouched input. In the writing benchmark this construction is part of the
// measured work. The headers are made with plain pointers to the glyph's layers and the font's
// axes, which stay owned by the font.
std::unique_ptr<TTupleVariationHeaders> HeadersOf(TBenchFont& aFont, TBenchGlyph& aGlyph) {
    auto headers = std::make_unique<TTupleVariationHeaders>(aGlyph.Layers.get());
    for (const auto& [peak, deltas] : aGlyph.Headers) {
        // Start, peak and end of the region: peak -1 gives (-1, -1, 0) and peak 1 gives (0, 1, 1),
        // the same triples that the peer script forms with min and max.
        auto header = std::make_unique<TTupleVariationHeader>(aGlyph.Layers.get(),
                                                              TVarTuple{std::min(peak, 0.0)}, TVarTuple{peak},
                                                              TVarTuple{std::max(peak, 0.0)}, &aFont.Axes);
        for (const TCoordinatePoint& d : deltas) {
            header->fDeltas.AddDelta(d.X, d.Y);
        }
        headers->Add(std::move(header));
    }
    return headers;
}

// Writes three kinds of lines for each glyph: the contour ends, the coordinates, then one header
// line for each peak with its deltas. The stream is closed on return, so the file is complete
// before the peer gets its path. The file stays in the caller's folder, which the caller removes.
std::string GlyphsFile(const TBenchFont& aFont, const std::filesystem::path& aDir) {
    const std::filesystem::path path = aDir / "glyphs.txt";
    std::ofstream out(path);
    for (const TBenchGlyph& glyph : aFont.Glyphs) {
        out << "glyph";
        // Ends are indexes of last points, not counts, hence the start at -1: contours of 12 and
        // 20 points give 11 and 31.
        int32_t end = -1;
        for (const auto& contour : glyph.Contours) {
            end += static_cast<int32_t>(contour.size());
            out << ' ' << end;
        }
        out << "\ncoords";
        for (const auto& contour : glyph.Contours) {
            for (const TCoordinatePoint& p : contour) {
                // The stream's default six significant digits lose nothing here, since coordinates
                // and deltas are whole numbers of at most three digits.
                out << ' ' << p.X << ',' << p.Y;
            }
        }
        out << '\n';
        for (const auto& [peak, deltas] : glyph.Headers) {
            out << "header " << peak;
            for (const TCoordinatePoint& d : deltas) {
                out << ' ' << d.X << ',' << d.Y;
            }
            out << '\n';
        }
    }
    return path.string();
}

// Takes the path of the glyph file and a mode. The blocks are built once before any timing, and
// both modes measure processor time. "write" prints the median seconds of three builds and then
// the total size of the blocks, without the shared tuples; "read" prints only the median seconds
// of five readings. The script adds the four phantom coordinates itself, as the file has them only
// among the deltas.
const char* const kGvarPeer = R"PY(
import sys, time, statistics
from fontTools.ttLib.tables import _g_v_a_r as g
from fontTools.ttLib.tables.TupleVariation import TupleVariation, compileSharedTuples
from fontTools.varLib.iup import iup_delta_optimize, iup_delta
mode = sys.argv[2]
glyphs = []
for line in open(sys.argv[1]).read().splitlines():
    parts = line.split()
    if parts[0] == 'glyph':
        glyphs.append({'ends': [int(v) for v in parts[1:]], 'headers': []})
    elif parts[0] == 'coords':
        glyphs[-1]['coords'] = [tuple(float(c) for c in p.split(',')) for p in parts[1:]] + [(0, 0)] * 4
    else:
        peak = float(parts[1])
        glyphs[-1]['headers'].append((peak, [tuple(int(float(c)) for c in p.split(',')) for p in parts[2:]]))
axisTags = ['wght']
def build():
    out = []
    allvars = []
    for gl in glyphs:
        vs = []
        for peak, deltas in gl['headers']:
            d = iup_delta_optimize(deltas, gl['coords'], gl['ends'], tolerance=0.5)
            vs.append(TupleVariation({'wght': (min(0, peak), peak, max(0, peak))}, d))
        allvars.append(vs)
    shared = compileSharedTuples(axisTags, [v for vs in allvars for v in vs])
    idx = {c: i for i, c in enumerate(shared)}
    for gl, vs in zip(glyphs, allvars):
        out.append(g.compileGlyph_(vs, len(gl['coords']), axisTags, idx))
    return out, shared
blocks, shared = build()
if mode == 'write':
    rounds = []
    for _ in range(3):
        t = time.process_time(); build(); rounds.append(time.process_time() - t)
    print(statistics.median(rounds))
    print(sum(len(b) for b in blocks))
else:
    sharedTuples = [{'wght': v} for v in [-1.0, 1.0]]
    sharedTuples = []
    from fontTools.ttLib.tables.TupleVariation import decompileSharedTuples
    data = b''.join(shared)
    sharedTuples = decompileSharedTuples(axisTags, len(shared), data, 0)
    def read():
        for gl, b in zip(glyphs, blocks):
            for v in g.decompileGlyph_(len(gl['coords']), sharedTuples, axisTags, b):
                if any(c is None for c in v.coordinates):
                    iup_delta(v.coordinates, gl['coords'], gl['ends'])
    rounds = []
    for _ in range(5):
        t = time.process_time(); read(); rounds.append(time.process_time() - t)
    print(statistics.median(rounds))
)PY";

// mkdtemp replaces the X characters in place, so it needs a writable string. The result is an
// empty path if no folder could be made; otherwise the caller has to remove the folder.
std::filesystem::path TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "qm_vardata_bench_XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        return {};
    }
    return pattern;
}

// Runs a Python script from a folder of its own and returns its output line by line. A peer that
// fails gives fewer lines than expected, so callers check the number of lines before they convert
// any, and report 0 otherwise.
std::vector<std::string> RunPeer(const char* aScript, const std::vector<std::string>& aArgs) {
    const std::filesystem::path dir = TempDir();
    { std::ofstream(dir / "peer.py") << aScript; }
    // The quotes keep a path with spaces together as one argument.
    std::string command = std::string("\"") + QM_PYTHON + "\" \"" + (dir / "peer.py").string() + "\"";
    for (const std::string& arg : aArgs) {
        command += " \"" + arg + "\"";
    }
    std::istringstream in(qm::bench::ReadCommandOutput(command));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    std::filesystem::remove_all(dir);
    return lines;
}

void BM_PrepareAndWriteGlyphBlocks(benchmark::State& state) {
    const std::unique_ptr<TBenchFont> font = MakeFont();
    int64_t bytes = 0;
    auto work = [&] {
        // One list serves all glyphs of a pass, and each pass starts with a new one, so that no
        // round profits from tuples left by an earlier round.
        TVarTuples shared;
        // Reset for each pass: the work runs several times, and the reported size must be that of
        // one pass.
        bytes = 0;
        for (TBenchGlyph& glyph : font->Glyphs) {
            auto headers = HeadersOf(*font, glyph);
            TMemoryStream stream;
            headers->SaveToStream(stream, shared, 0);
            bytes += stream.Size();
        }
    };
    for (auto _ : state) {
        work();
    }
    // The reported milliseconds come from these separate rounds, not from the loop above, which
    // only gives the library its own timing.
    const double ours = qm::bench::MedianRoundSeconds(work);
    const std::filesystem::path dir = TempDir();
    // The glyph file is written before the peer starts and lies in this folder, apart from the
    // script's own, so the folder may go only after RunPeer has returned.
    const std::vector<std::string> peer = RunPeer(kGvarPeer, {GlyphsFile(*font, dir), "write"});
    std::filesystem::remove_all(dir);
    const double theirs = peer.size() >= 2 ? std::stod(peer[0]) : 0;
    state.counters["ours_ms"] = ours * 1000;
    state.counters["fontTools_ms"] = theirs * 1000;
    // Above 1 we are faster: 30 ms for the peer against 10 ms for ours gives 3.
    state.counters["fontTools_over_ours"] = ours > 0 ? theirs / ours : 0;
    state.counters["our_bytes"] = static_cast<double>(bytes);
    state.counters["fontTools_bytes"] = peer.size() >= 2 ? std::stod(peer[1]) : 0;
}
// One iteration is fixed because the library would otherwise call the whole function again with
// growing iteration counts, making the font and starting Python each time.
BENCHMARK(BM_PrepareAndWriteGlyphBlocks)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ReadGlyphBlocksWithInference(benchmark::State& state) {
    const std::unique_ptr<TBenchFont> font = MakeFont();
    // Filled while all the blocks are written and then used for every load below; blocks and list
    // belong together, so a load with another list would not fit them.
    TVarTuples shared;
    std::vector<std::vector<uint8_t>> blocks;
    for (TBenchGlyph& glyph : font->Glyphs) {
        auto headers = HeadersOf(*font, glyph);
        TBytesStream stream;
        headers->SaveToStream(stream, shared, 0);
        blocks.push_back(stream.Bytes());
    }
    auto work = [&] {
        // The index ties each block to the layers of the glyph it was written from, whose outline
        // is needed to infer the deltas left out of the block.
        for (size_t g = 0; g < blocks.size(); ++g) {
            TTupleVariationHeaders headers(font->Glyphs[g].Layers.get());
            TBytesStream stream(blocks[g]);
            headers.LoadFromStream(stream, shared, 1);
            benchmark::DoNotOptimize(headers.Count());
        }
    };
    for (auto _ : state) {
        work();
    }
    const double ours = qm::bench::MedianRoundSeconds(work);
    // Every decoded delta (availability and both coordinates, in order), so that a faster reader can be
    // checked to give exactly the same headers.
    uint64_t checksum = 1469598103934665603ULL;
    // Multiplying after each exclusive-or makes the result depend on the order of the values. The
    // unsigned product wraps at 64 bits, which is well defined.
    auto mix = [&checksum](uint64_t aValue) { checksum = (checksum ^ aValue) * 1099511628211ULL; };
    // A further pass over all blocks, outside the timed rounds, so that the checksum costs nothing
    // in the figures.
    for (size_t g = 0; g < blocks.size(); ++g) {
        TTupleVariationHeaders headers(font->Glyphs[g].Layers.get());
        TBytesStream stream(blocks[g]);
        headers.LoadFromStream(stream, shared, 1);
        for (const TTupleVariationHeader* header : headers) {
            const TDeltaList& deltas = header->fDeltas;
            // The count goes in first, so that the same deltas divided differently among the
            // headers give another checksum.
            mix(static_cast<uint64_t>(deltas.Count()));
            for (int32_t i = 0; i < deltas.Count(); ++i) {
                const TVarDelta& d = *deltas.Items(i);
                mix(d.available ? 1 : 0);
                // The bits are mixed, not the rounded value, so the tiniest difference shows, even
                // 0.0 against -0.0.
                mix(std::bit_cast<uint64_t>(d.delta.X));
                mix(std::bit_cast<uint64_t>(d.delta.Y));
            }
        }
    }
    const std::filesystem::path dir = TempDir();
    const std::vector<std::string> peer = RunPeer(kGvarPeer, {GlyphsFile(*font, dir), "read"});
    std::filesystem::remove_all(dir);
    const double theirs = !peer.empty() ? std::stod(peer[0]) : 0;
    state.counters["ours_ms"] = ours * 1000;
    state.counters["fontTools_ms"] = theirs * 1000;
    state.counters["fontTools_over_ours"] = ours > 0 ? theirs / ours : 0;
    // Exact in a double: the low 48 bits.
    state.counters["delta_checksum"] = static_cast<double>(checksum & 0xFFFFFFFFFFFFULL);
    std::ostringstream label;
    // The label carries all 64 bits in hexadecimal, since the counter holds only the low 48.
    label << "deltas " << std::hex << checksum;
    state.SetLabel(label.str());
}
BENCHMARK(BM_ReadGlyphBlocksWithInference)->Unit(benchmark::kMillisecond)->Iterations(1);

// Prints the processor seconds of a single pass, from creating the builder to the finished bytes,
// and then the size. Imports and parsing of the rows come before the clock starts. The order of
// the regions must match the peaks in the benchmark below, because the rows name regions by index.
// Rows without deltas are skipped here.
const char* const kStorePeer = R"PY(
import sys, time
from fontTools.ttLib import TTFont
from fontTools.ttLib.tables.otBase import OTTableWriter
from fontTools.varLib.varStore import OnlineVarStoreBuilder
items = []
for line in open(sys.argv[1]).read().splitlines():
    used, deltas = line.split(':')
    items.append(([int(u) for u in used.split(',')] if used else [], [int(d) for d in deltas.split(',')] if deltas else []))
regions = [{'wght': (0, 1, 1)}, {'wght': (-1, -1, 0)}, {'wdth': (0, 1, 1)}, {'wdth': (-1, -1, 0)}]
font = TTFont()
t = time.process_time()
b = OnlineVarStoreBuilder(['wght', 'wdth'])
for used, deltas in items:
    if not used:
        continue
    b.setSupports([regions[u] for u in used])
    b.storeDeltas(deltas)
store = b.finish()
store.optimize()
w = OTTableWriter(); store.compile(w, font)
size = len(w.getAllData())
print(time.process_time() - t)
print(size)
)PY";

void BM_CollectOptimizeWriteAdvanceRows(benchmark::State& state) {
    std::mt19937 random(11);
    // Two parallel lists: Deltas[k] belongs to the region Regions[k].
    struct TRow {
        std::vector<int32_t> Regions;
        std::vector<int32_t> Deltas;
    };
    std::vector<TRow> rows;
    for (int32_t i = 0; i < kRowCount; ++i) {
        TRow row;
        for (int32_t r = 0; r < 4; ++r) {
            // A third of the draws are zero at once; of the rest, one in five is between -300 and
            // 299 and the others between -50 and 49, so rows mix values that fit one byte with
            // values that need two. The cast comes before the subtraction because the generator's
            // numbers are unsigned and would wrap below zero.
            const int32_t d = random() % 3 == 0   ? 0
                              : random() % 5 == 0 ? static_cast<int32_t>(random() % 600) - 300
                                                  : static_cast<int32_t>(random() % 100) - 50;
            // Zeros are left out together with their region: the draws 0, 12, 0, -7 become regions
            // 1, 3 and deltas 12, -7. A row of four zeros stays in the list as an empty one, so
            // the row count holds.
            if (d != 0) {
                row.Regions.push_back(r);
                row.Deltas.push_back(d);
            }
        }
        rows.push_back(row);
    }
    int64_t bytes = 0;
    auto work = [&] {
        TItemVariationStore store;
        // The positions are the region indexes used in the rows: first axis up and down, then
        // second axis up and down.
        const double peaks[][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
        for (const auto& p : peaks) {
            // The peak (1, 0) gives start (0, 0) and end (1, 0). An axis with all three values at
            // zero does not restrict the region, which is why the peer's regions simply leave that
            // axis out.
            TVariationRegion region({std::min(p[0], 0.0), std::min(p[1], 0.0)}, {p[0], p[1]},
                                    {std::max(p[0], 0.0), std::max(p[1], 0.0)}, nullptr);
            store.ForceRegion(region);
        }
        for (const TRow& row : rows) {
            // The store takes ownership of each entry, so every pass copies the rows into new ones
            // and leaves the rows themselves intact for the next pass and for the peer's file.
            auto entry = std::make_unique<TItemVariationOptimizeEntry>();
            for (size_t k = 0; k < row.Regions.size(); ++k) {
                entry->fRegionIndexes.Add(row.Regions[k]);
                entry->fDeltaSet.Add(row.Deltas[k]);
            }
            store.CollectVariation(std::move(entry));
        }
        // Called once, after the last row is collected and before the store is written.
        store.ProcessCollectedEntries();
        TMemoryStream stream;
        store.SaveToStream(stream, nullptr);
        bytes = stream.Size();
    };
    for (auto _ : state) {
        work();
    }
    const double ours = qm::bench::MedianRoundSeconds(work);
    const std::filesystem::path dir = TempDir();
    {
        // The stream lives in a block of its own so that it is flushed and closed before the peer
        // opens the file.
        std::ofstream out(dir / "rows.txt");
        for (const TRow& row : rows) {
            for (size_t k = 0; k < row.Regions.size(); ++k) {
                // The row with regions 1, 3 and deltas 12, -7 becomes "1,3:12,-7", and an empty
                // row a lone colon. The colon is written in either case, as the peer splits each
                // line at it into exactly two parts.
                out << (k ? "," : "") << row.Regions[k];
            }
            out << ':';
            for (size_t k = 0; k < row.Deltas.size(); ++k) {
                out << (k ? "," : "") << row.Deltas[k];
            }
            out << '\n';
        }
    }
    const std::vector<std::string> peer = RunPeer(kStorePeer, {(dir / "rows.txt").string()});
    std::filesystem::remove_all(dir);
    const double theirs = peer.size() >= 2 ? std::stod(peer[0]) : 0;
    state.counters["ours_ms"] = ours * 1000;
    state.counters["fontTools_ms"] = theirs * 1000;
    state.counters["fontTools_over_ours"] = ours > 0 ? theirs / ours : 0;
    state.counters["our_bytes"] = static_cast<double>(bytes);
    state.counters["fontTools_bytes"] = peer.size() >= 2 ? std::stod(peer[1]) : 0;
}
// A single iteration here too, as each call of the function makes all the rows and starts the
// peer.
BENCHMARK(BM_CollectOptimizeWriteAdvanceRows)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
