// Laying out the plain sub-tables of a large layout table: appended in order, and packed by overlapping
// (the FontExportCompressOTLF setting; first argument). 1,000 or 4,000 Coverage tables (second argument) of 1
// to 24 glyphs, many alike, as the subtables of a large GSUB have.

#include "fontdata/streams/font_streams.h"
#include "layout/binary/table_io/table_optimizer.h"
#include "layout/model/coverage_table.h"
#include "rtl/streams.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

namespace {

using namespace qm;

std::vector<std::unique_ptr<TOpenTypeCoverageTable>> MakeCoverages(int aCount) {
    std::mt19937 random(7);
    std::vector<std::unique_ptr<TOpenTypeCoverageTable>> coverages;
    for (int i = 0; i < aCount; ++i) {
        auto coverage = std::make_unique<TOpenTypeCoverageTable>(nullptr);
        const int size = 1 + static_cast<int>(random() % 24);
        uint16_t glyph = static_cast<uint16_t>(random() % 600);
        for (int g = 0; g < size; ++g) {
            glyph = static_cast<uint16_t>(glyph + 1 + random() % 3);
            coverage->Add(glyph);
        }
        coverages.push_back(std::move(coverage));
    }
    return coverages;
}

void LayOut(benchmark::State& aState) {
    const auto coverages = MakeCoverages(static_cast<int>(aState.range(1)));
    int64_t size = 0;
    for (auto _ : aState) {
        TMemoryStream dest;
        TTableOptimizer optimizer(&dest, 0);
        optimizer.SetCompressOTLF(aState.range(0) != 0);
        for (const auto& coverage : coverages) {
            const int64_t position = dest.Position();
            StreamWriteULongBigEndian(
                dest, optimizer.OptStoreCoverage(dest, position, TOffsetFormat::ofuint32, coverage.get()));
        }
        optimizer.ProcessAll(dest, 0);
        size = dest.Size();
        benchmark::DoNotOptimize(size);
    }
    aState.counters["bytes"] = static_cast<double>(size);
}
BENCHMARK(LayOut)->ArgsProduct({{0, 1}, {1000, 4000}})->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
