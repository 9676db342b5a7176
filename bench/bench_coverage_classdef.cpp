// Reading and writing every Coverage and ClassDef table of five real fonts (the tables fontTools finds
// in their GSUB, GPOS and GDEF), beside fontTools' decompile and compile of the same tables.

#include "layout/binary/table_io/feature_font_stream.h"
#include "layout/model/class_definition.h"
#include "layout/model/coverage_table.h"

#include "python_peer.h"
#include "rtl/streams.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace qm;

const char* const kFonts[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf",
    "/usr/share/fonts/truetype/noto/NotoSansArabic-Regular.ttf",
    "/usr/share/fonts/truetype/noto/NotoSansDevanagari-Regular.ttf",
    "/usr/share/fonts/truetype/gentiumplus/GentiumPlus-Regular.ttf",
};

// Offset counts from the start of the shared Block, not from the start of the font the table came
// from.
struct TLayoutTableSample {
    bool IsCoverage = false;
    int64_t Offset = 0;
    int64_t Size = 0;
};

// Every table, each font's distinct ones, laid end to end in one block.
struct TLayoutTableSamples {
    // Tables, Block and DumpLines are filled together in the same order, so both sides work
    // through the same tables.
    std::vector<TLayoutTableSample> Tables;
    std::vector<uint8_t> Block;
    std::string DumpLines; // "cov HEX" / "cd HEX", for the peer
};

// Single quotes keep spaces and dollar signs literal for the shell. The word must hold no single
// quote itself, since none is escaped here.
std::string QuotedForShell(const std::string& word) {
    return "'" + word + "'";
}

// The static is built on the first call and shared afterwards. Google Benchmark may call the
// benchmark function several times while it settles on an iteration count, and the Python dumps
// must not be run again each time.
const TLayoutTableSamples& Samples() {
    static const TLayoutTableSamples samples = [] {
        TLayoutTableSamples found;
        for (const char* font : kFonts) {
            const std::string command = QuotedForShell(QM_PYTHON) + " " +
                                        QuotedForShell(QM_LAYOUT_TABLES_ORACLE) + " dump " +
                                        QuotedForShell(font);
            FILE* pipe = ::popen(command.c_str(), "r");
            // A font whose dump cannot be started adds no tables and the others still count. Only
            // when no font yields a table does the benchmark report an error.
            if (pipe == nullptr) {
                continue;
            }
            std::string text;
            char buffer[65536];
            for (size_t n; (n = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0;) {
                text.append(buffer, n);
            }
            ::pclose(pipe);
            std::istringstream lines(text);
            for (std::string line; std::getline(lines, line);) {
                std::istringstream fields(line);
                std::string kind;
                std::string hex;
                fields >> kind >> hex;
                TLayoutTableSample sample;
                // Any kind other than "cov" is treated as a ClassDef, the same test the Python
                // pass applies to these lines.
                sample.IsCoverage = kind == "cov";
                // The offset has to be taken before the bytes are appended, because the size is
                // the growth of Block since then. With 10 bytes already in Block, the hex
                // "00010002" adds four, giving Offset 10 and Size 4.
                sample.Offset = static_cast<int64_t>(found.Block.size());
                // Two hex digits make one byte, so "01ff" becomes 1 and 255. The bound i + 1 <
                // size leaves out a lone last digit, and empty text gives a table of size 0.
                for (size_t i = 0; i + 1 < hex.size(); i += 2) {
                    found.Block.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
                }
                sample.Size = static_cast<int64_t>(found.Block.size()) - sample.Offset;
                found.Tables.push_back(sample);
                found.DumpLines += kind + " " + hex + "\n";
            }
        }
        return found;
    }();
    return samples;
}

// fontTools' best time of five passes: decompile and compile every table.
const char* const kFontToolsCoverageClassDefPass = R"PY(
import sys, time
from fontTools.ttLib import TTFont
from fontTools.ttLib.tables import otTables
from fontTools.ttLib.tables.otBase import OTTableReader, OTTableWriter
font = TTFont()
font.setGlyphOrder(["g%d" % i for i in range(65536)])
font.getGlyphID("g1")
tables = []
for line in open(sys.argv[1]):
    kind, data = line.split()
    tables.append((otTables.Coverage if kind == "cov" else otTables.ClassDef, bytes.fromhex(data)))
best = None
for _ in range(5):
    start = time.perf_counter()
    for cls, data in tables:
        table = cls()
        table.decompile(OTTableReader(data, tableTag="GSUB"), font)
        writer = OTTableWriter(tableTag="GSUB")
        table.compile(writer, font)
        writer.getAllData()
    elapsed = time.perf_counter() - start
    best = elapsed if best is None else min(best, elapsed)
print(best)
)PY";

double FontToolsSecondsPerPass(const TLayoutTableSamples& samples) {
    std::string pattern = (std::filesystem::temp_directory_path() / "qm_coverage_bench_XXXXXX").string();
    // mkdtemp overwrites the X characters in place, hence the writable buffer; pattern holds the
    // real folder name afterwards. On failure the result is 0, which shows up as a ratio of 0 and
    // not as an error.
    if (!::mkdtemp(pattern.data())) {
        return 0;
    }
    const std::filesystem::path dir = pattern;
    { std::ofstream(dir / "tables.txt") << samples.DumpLines; }
    { std::ofstream(dir / "pass.py") << kFontToolsCoverageClassDefPass; }
    const double seconds = qm::bench::PythonPeerSeconds(QuotedForShell(QM_PYTHON) + " " +
                                                        QuotedForShell((dir / "pass.py").string()) + " " +
                                                        QuotedForShell((dir / "tables.txt").string()));
    // The folder can go only after the peer has delivered its time, since the script and its table
    // list are read from there.
    std::filesystem::remove_all(dir);
    return seconds;
}

// One iteration reads and writes every sampled table once, which is the same amount of work as one
// pass of the peer.
void BM_ReadWriteCoverageAndClassDefOfFiveFonts(benchmark::State& state) {
    const TLayoutTableSamples& samples = Samples();
    if (samples.Tables.empty()) {
        state.SkipWithError("no tables: the fontTools dump failed");
        return;
    }
    // The streams and both table objects are created once and reused, so their construction is not
    // part of the measured time.
    TOpenTypeFeatureFontStream in(samples.Block);
    TMemoryStream out;
    TOpenTypeCoverageTable coverage(nullptr);
    TOTClassDef classDef;
    int64_t bytesWritten = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        for (const TLayoutTableSample& table : samples.Tables) {
            in.SetPosition(table.Offset);
            // Rewinding makes each table overwrite the one before, so the output does not grow
            // with the iterations, and Position() after the save is the length of this table
            // alone.
            out.SetPosition(0);
            if (table.IsCoverage) {
                coverage.LoadFromStream(in);
                coverage.SaveToStream(out);
            } else {
                classDef.LoadFromStream(in);
                classDef.SaveToStream(out);
            }
            bytesWritten += out.Position();
        }
    }
    // This is the mean wall-clock time of an iteration, while the peer reports the best of its
    // five passes.
    const double ours =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / state.iterations();
    // Marks the byte count as used, so that the compiler cannot drop the sum as dead.
    benchmark::DoNotOptimize(bytesWritten);
    // The peer runs after our loop has been timed, and only on the first call that gets here;
    // later calls reuse its figure.
    static const double fontTools = FontToolsSecondsPerPass(samples);
    state.counters["tables"] = static_cast<double>(samples.Tables.size());
    state.counters["ours_us"] = ours * 1e6;
    state.counters["fontTools_us"] = fontTools * 1e6;
    // Above 1 means fontTools took longer: 2000 us against 100 us gives 20. The test avoids
    // dividing by a zero time.
    state.counters["fontTools_over_ours"] = ours > 0 ? fontTools / ours : 0;
    // An item is one table, so 100 iterations over 300 tables count as 30,000 items in the
    // library's items-per-second rate.
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(samples.Tables.size()));
}
BENCHMARK(BM_ReadWriteCoverageAndClassDefOfFiveFonts)->Unit(benchmark::kMicrosecond);

} // namespace

// This macro defines main, so it has to stand outside the unnamed namespace to be the program's
// entry point.
BENCHMARK_MAIN();
