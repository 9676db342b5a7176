// Reading the 'name' table: a table of 65,535 records (the most a table can hold), and the 'name' tables
// of every installed font beside fontTools' decompile and toUnicode of every record.

#include "fontdata/names/name_table.h"

#include "python_peer.h"
#include "rtl/streams.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using namespace qm;
using Bytes = std::vector<uint8_t>;

// Writes the low 16 bits, high byte first: 1025 becomes the bytes 04 01. Higher bits are dropped.
void PutWord(Bytes& out, uint32_t value) {
    out.push_back(static_cast<uint8_t>(value >> 8));
    out.push_back(static_cast<uint8_t>(value));
}

// 65,535 Windows records in 16 languages, each a name ID of its own, all sharing one string.
Bytes LargestNameTable() {
    constexpr uint32_t count = 65535;
    Bytes out;
    PutWord(out, 0);
    PutWord(out, count);
    // The string storage offset has 16 bits, but the records end at 6 + 12 * 65535 = 786426. The
    // largest offset is used, and the shared string's 8 bytes are therefore bytes of the records
    // themselves.
    PutWord(out, 0xFFFF);
    for (uint32_t i = 0; i < count; ++i) {
        // Platform, encoding, language, name ID, string length and string offset. Record 17 gets
        // language 1025 and name ID 1; name IDs run from 0 to 4095, and each pair of language and
        // name ID occurs once.
        for (uint32_t v : {3u, 1u, 1024u + i % 16, i / 16, 8u, 0u}) {
            PutWord(out, v);
        }
    }
    // Keeps the shared string inside the table should the count be lowered: up to 5461 records end
    // before byte 65543. With 65,535 records the size stays as it is.
    out.resize(std::max<size_t>(out.size(), 0xFFFF + 8));
    return out;
}

void BM_LoadNameTableOf65535Records(benchmark::State& state) {
    const Bytes table = LargestNameTable();
    for (auto _ : state) {
        // Stream and table are built anew for each pass, so every pass reads from the start into
        // an empty object.
        TBytesStream s(table);
        TTableName name(Tag("name"));
        name.LoadFromStream(s);
        benchmark::DoNotOptimize(name.PlatformCount());
    }
    state.SetItemsProcessed(state.iterations() * 65535);
}
BENCHMARK(BM_LoadNameTableOf65535Records)->Unit(benchmark::kMillisecond);

// Bytes past the end count as 0, so callers can read headers of a short or empty file without
// checking its size first; such a file then shows zero tables.
uint32_t BigEndianAt(const Bytes& b, size_t at, int size) {
    uint32_t v = 0;
    for (int i = 0; i < size; ++i) {
        v = v << 8 | (at + i < b.size() ? b[at + i] : 0);
    }
    return v;
}

void AddNameTableOfFont(const Bytes& file, size_t fontAt, std::vector<Bytes>& tables) {
    const uint32_t numTables = BigEndianAt(file, fontAt + 4, 2);
    for (uint32_t t = 0; t < numTables; ++t) {
        // The table directory follows a 12-byte header with 16 bytes per entry: entry 2 of a font
        // at offset 0 starts at byte 44.
        const size_t record = fontAt + 12 + 16 * t;
        if (BigEndianAt(file, record, 4) == 0x6E616D65) { // 'name'
            // Table offsets count from the start of the file, also for a font inside a collection,
            // so fontAt is not added.
            const size_t offset = BigEndianAt(file, record + 8, 4);
            const size_t length = BigEndianAt(file, record + 12, 4);
            // A table that reaches past the end of the file is left out. Both values come from
            // 32-bit fields, so their sum cannot wrap where size_t has 64 bits.
            if (offset + length <= file.size()) {
                tables.emplace_back(file.begin() + static_cast<std::ptrdiff_t>(offset),
                                    file.begin() + static_cast<std::ptrdiff_t>(offset + length));
            }
        }
    }
}

const std::vector<Bytes>& InstalledNameTables() {
    // The fonts are read from disk on the first call only; later calls return the same vector, so
    // the reference stays valid until the program ends.
    static const std::vector<Bytes> tables = [] {
        std::vector<Bytes> found;
        std::error_code ec;
        // With the error code given, a missing folder yields an empty range instead of an
        // exception, and the list stays empty.
        for (const auto& entry : std::filesystem::recursive_directory_iterator("/usr/share/fonts", ec)) {
            const std::string ext = entry.path().extension().string();
            if (!entry.is_regular_file() || (ext != ".ttf" && ext != ".otf" && ext != ".ttc")) {
                continue;
            }
            std::ifstream in(entry.path(), std::ios::binary);
            const Bytes file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            if (BigEndianAt(file, 0, 4) == 0x74746366) { // 'ttcf'
                // A collection holds its font count at byte 8 and one 4-byte font offset each from
                // byte 12 on. Fonts that share one name table each add a copy of it.
                for (uint32_t f = 0; f < BigEndianAt(file, 8, 4); ++f) {
                    AddNameTableOfFont(file, BigEndianAt(file, 12 + 4 * f, 4), found);
                }
            } else {
                AddNameTableOfFont(file, 0, found);
            }
        }
        return found;
    }();
    return tables;
}

// fontTools' best time of five passes over the tables: decompile, then toUnicode of every record.
const char* const kFontToolsNameReading = R"PY(
import os, sys, time
from fontTools.ttLib.tables._n_a_m_e import table__n_a_m_e
folder = sys.argv[1]
tables = [open(os.path.join(folder, f), "rb").read() for f in sorted(os.listdir(folder))]
best = None
for _ in range(5):
    start = time.perf_counter()
    for data in tables:
        t = table__n_a_m_e()
        t.decompile(data, None)
        for r in t.names:
            r.toUnicode(errors="replace")
    elapsed = time.perf_counter() - start
    best = elapsed if best is None else min(best, elapsed)
print(best)
)PY";

double FontToolsSecondsPerPass(const std::vector<Bytes>& tables) {
    std::string pattern = (std::filesystem::temp_directory_path() / "qm_name_bench_XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        return 0;
    }
    const std::filesystem::path dir = pattern;
    std::filesystem::create_directory(dir / "tables");
    for (size_t i = 0; i < tables.size(); ++i) {
        // Counting from 100000 keeps the names equally long, so the script's sorted listing
        // follows our order: t100002 comes before t100010, whereas t2 would come after t10.
        std::ofstream out(dir / "tables" / ("t" + std::to_string(100000 + i) + ".bin"), std::ios::binary);
        out.write(reinterpret_cast<const char*>(tables[i].data()),
                  static_cast<std::streamsize>(tables[i].size()));
    }
    { std::ofstream(dir / "reading.py") << kFontToolsNameReading; }
    const std::string command = std::string("\"") + QM_PYTHON + "\" \"" + (dir / "reading.py").string() +
                                "\" \"" + (dir / "tables").string() + "\"";
    const double seconds = qm::bench::PythonPeerSeconds(command);
    std::filesystem::remove_all(dir);
    return seconds;
}

void BM_LoadInstalledFontsNameTables(benchmark::State& state) {
    const std::vector<Bytes>& tables = InstalledNameTables();
    int64_t records = 0;
    // The clock starts after the font files are read, so disk access stays out of our figure.
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        for (const Bytes& table : tables) {
            TBytesStream s(table);
            TTableName name(Tag("name"));
            name.LoadFromStream(s);
            benchmark::DoNotOptimize(name.PlatformCount());
        }
        // Adds one per table, so items per second means tables here, while the benchmark above
        // counts name records.
        records += static_cast<int64_t>(tables.size());
    }
    // Seconds for one pass over all the tables, the same unit as the script's best pass. It is
    // taken before the peer runs so that Python's time stays out.
    const double ours =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / state.iterations();
    static const double fontTools = FontToolsSecondsPerPass(tables);
    state.counters["tables"] = static_cast<double>(tables.size());
    state.counters["fontTools_ms"] = fontTools * 1000;
    state.counters["fontTools_over_ours"] = ours > 0 ? fontTools / ours : 0;
    state.SetItemsProcessed(records);
}
BENCHMARK(BM_LoadInstalledFontsNameTables)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
