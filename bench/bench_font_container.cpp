// Cost of a big font document: 65,535 glyphs, each with its default-master layer, created and then
// freed, once with the whole font and once as glyphs deleted in one update (taken out of the list,
// announced, handed to the garbage collector and freed on its thread; the run waits for it). The peak
// resident set of the process is reported beside the time (the goal: under 0.5 s and under 1 GiB).
// Then the change dispatch and the character map at that size: 65,535 named glyphs inserted in one
// update whose end brings the usage flags and linked metrics up to date and tells a listener, and
// 65,535 characters added to the map in ascending and in random order. Each should stay close to
// linear in the glyph count.
// Each runs three times: the first run also pays for the process touching its heap for the first time,
// which on a virtual machine costs more than the work itself.

#include "fontcontainer/character_list.h"
#include "fontcontainer/font_container.h"
#include "fontcontainer/font_container_events.h"
#include "fontcontainer/glyph_container.h"
#include "fontcontainer/glyph_lists.h"
#include "foundation/garbage_collector.h"
#include "rtl/strings.h"
#include "variation/font_masters.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <numeric>
#include <random>
#include <vector>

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

// Counts the glyphs it is told of, as a view would walk them.
class TCountingListener : public qm::IFontContainerEventListener {
public:
    void BeginDispatch(qm::TFontContainerEventManager*) override {}
    void EndDispatch(qm::TFontContainerEventManager*) override {}
    void FontChanged(qm::TFontContainerEventManager*, qm::TFontChangeStates) override {}
    void GlyphsInserted(qm::TFontContainerEventManager*, qm::TGlyphListEx* aGlyphs) override {
        Glyphs += aGlyphs->Count();
    }
    void GlyphsChanged(qm::TFontContainerEventManager*, qm::TGlyphListEx* aGlyphs) override {
        Glyphs += aGlyphs->Count();
    }
    void GlyphsDeleted(qm::TFontContainerEventManager*, qm::TGlyphListEx*) override {}
    void GlyphPropertiesChanged(qm::TFontContainerEventManager*, qm::TGlyphListEx*) override {}
    void GlyphOutlineSelectionChanged(qm::TFontContainerEventManager*, qm::TGlyphListEx*) override {}
    void GlyphSyncSelection(qm::TFontContainerEventManager*) override {}
    int64_t Glyphs = 0;
};

void BM_InsertGlyphsInOneUpdateAndDispatch(benchmark::State& state) {
    int64_t told = 0;
    double endMs = 0;
    for (auto _ : state) {
        qm::TFontContainer font;
        font.FontMasters()->AddDefault();
        font.SetCapacity(kBenchGlyphCount);
        TCountingListener listener;
        font.AddListener(&listener);
        font.BeginUpdate();
        for (int32_t i = 0; i < kBenchGlyphCount; ++i) {
            font.AddGlyph()->SetName(u"glyph" + qm::IntToStr(i));
        }
        const auto start = std::chrono::steady_clock::now();
        font.EndUpdate();
        endMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        told = listener.Glyphs;
        font.RemoveListener(&listener);
    }
    state.counters["glyphs_told"] = static_cast<double>(told);
    state.counters["end_update_ms"] = endMs;
    state.counters["peak_rss_MiB"] = PeakResidentMiB();
}
BENCHMARK(BM_InsertGlyphsInOneUpdateAndDispatch)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3);

// aArg 0: ascending code points; 1: the same code points in a fixed random order.
void BM_AddCharacters(benchmark::State& state) {
    std::vector<int32_t> codepoints(kBenchGlyphCount);
    std::iota(codepoints.begin(), codepoints.end(), 0x20);
    if (state.range(0) == 1) {
        std::shuffle(codepoints.begin(), codepoints.end(), std::mt19937(12345));
    }
    std::unique_ptr<qm::TFontContainer> font = FontOfOneLayerGlyphs();
    for (auto _ : state) {
        font->BeginUpdate();
        for (int32_t i = 0; i < kBenchGlyphCount; ++i) {
            font->AddCharacter(codepoints[static_cast<size_t>(i)], i);
        }
        state.PauseTiming();
        font->Characters()->Clear();
        font->EndUpdate(false);
        state.ResumeTiming();
    }
    state.SetLabel(state.range(0) == 0 ? "ascending" : "random");
    state.counters["characters"] = kBenchGlyphCount;
}
BENCHMARK(BM_AddCharacters)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

} // namespace

BENCHMARK_MAIN();
