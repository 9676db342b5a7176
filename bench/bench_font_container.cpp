// Cost of a big font document: 65,535 glyphs, each with its default-master layer, created and then
// freed, once with the whole font and once as glyphs deleted in one update (taken out of the list,
// announced, handed to the garbage collector and freed on its thread; the run waits for it). The peak
// resident set of the process is reported beside the time (the goal: under 0.5 s and under 1 GiB).
// Each runs three times: the first run also pays for the process touching its heap for the first time,
// which on a virtual machine costs more than the work itself.

#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "foundation/garbage_collector.h"
#include "variation/font_masters.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstdint>
#include <memory>

namespace {

constexpr int32_t kBenchGlyphCount = 65535;

double PeakResidentMiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0; // ru_maxrss is in KiB on Linux
}

std::unique_ptr<qm::TFontContainer> FontOfOneLayerGlyphs() {
    auto font = std::make_unique<qm::TFontContainer>();
    font->FontMasters()->AddDefault();
    font->SetCapacity(kBenchGlyphCount);
    for (int32_t i = 0; i < kBenchGlyphCount; ++i) {
        font->AddGlyph();
    }
    return font;
}

void BM_CreateAndFreeFontOfOneLayerGlyphs(benchmark::State& state) {
    for (auto _ : state) {
        std::unique_ptr<qm::TFontContainer> font = FontOfOneLayerGlyphs();
        benchmark::DoNotOptimize(font->Count());
        font.reset();
    }
    state.counters["glyphs"] = kBenchGlyphCount;
    state.counters["peak_rss_MiB"] = PeakResidentMiB();
}
BENCHMARK(BM_CreateAndFreeFontOfOneLayerGlyphs)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

void BM_CreateAndDeleteOneLayerGlyphsThroughTheCollector(benchmark::State& state) {
    for (auto _ : state) {
        std::unique_ptr<qm::TFontContainer> font = FontOfOneLayerGlyphs();
        font->BeginUpdate();
        for (qm::TGlyphContainer* glyph : *font) {
            glyph->DoStateChange({qm::TGlyphContainerState::gsDeletePending}, {});
        }
        font->EndUpdate();
        // Switching the collector off waits until it has freed what it was given.
        qm::SetGarbageCollectorActive(false);
        qm::SetGarbageCollectorActive(true);
        benchmark::DoNotOptimize(font->Count());
    }
    state.counters["glyphs"] = kBenchGlyphCount;
    state.counters["peak_rss_MiB"] = PeakResidentMiB();
}
BENCHMARK(BM_CreateAndDeleteOneLayerGlyphsThroughTheCollector)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3);

} // namespace

BENCHMARK_MAIN();
