// Start-up cost of the global font-data module: every Unicode table, glyph-name list and the vendor
// list, loaded from the program's data folder of the build tree.
#include "fontdata/unicode/global_font_data.h"
#include "foundation/system_utils.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

namespace {

std::u16string BenchProgramDataFolder() {
    return qm::TSystemUtils::ProgramDataFolder() + u"/data";
}

void BM_StartupFontData(benchmark::State& state) {
    // Only the program's data folder, so that files in the user's settings folder do not change it.
    const std::u16string folder = BenchProgramDataFolder();
    for (auto _ : state) {
        qm::TdmGlobalNon module({folder});
        module.InitFontData();
        benchmark::DoNotOptimize(module.PreviewText().Count());
    }
}
BENCHMARK(BM_StartupFontData)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
