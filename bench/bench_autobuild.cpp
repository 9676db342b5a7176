// The automatic font-building tools on real fonts, one section per kind of tool, each timed as the
// median of five runs in this one process (no peer: nothing outside does the same work). The Unicode data
// and the glyph-name lists are the program's, read from its data folder.
//
// Composites: the composer rebuilding every composite of DejaVu Sans (target under 1 s).
// Feature generators: every generator on Noto Sans without GSUB (target under 0.2 s).
//
// Optical metrics: the whole-font side-bearing run on DejaVu Sans (target: under 10 s on one core; run
// it under `taskset -c 0`), every glyph rasterised once (counted against the distinct rasters), and the
// pruned optical distance equal to the full comparison of every edge with every edge on 500 random
// pairs of the run's rasters, with the time of both.

#include "bench_autobuild_composer.h"
#include "bench_autobuild_generators.h"

#include "autobuild/metrics/character_raster.h"
#include "autobuild/metrics/optical_metrics.h"
#include "autobuild/metrics/optical_metrics_thread.h"
#include "fontcontainer/font_container.h"
#include "fontdata/unicode/global_font_data.h"
#include "fontio/sfnt_importer.h"
#include "rtl/streams.h"
#include "rtl/strings.h"
#include "rtl/threading.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr char kDejaVuSans[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr int kRuns = 5;

double WallSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double ProcessorSeconds() {
    timespec now{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

double Median(std::vector<double> aValues) {
    std::sort(aValues.begin(), aValues.end());
    return aValues[aValues.size() / 2];
}

std::unique_ptr<qm::TFontContainer> ImportFont(const char* aPath) {
    auto font = std::make_unique<qm::TFontContainer>();
    qm::TOpenTypeImporter importer(font.get());
    qm::TMemoryStream stream;
    stream.LoadFromFile(qm::Utf8ToUtf16(aPath));
    stream.SetPosition(0);
    importer.ImportFromStream(stream, qm::TImportContext::Normal);
    return font;
}

// ---------------------------------------------------------------------------------------------------
// Optical metrics

// The optical factor the automatic-metrics action uses by default.
constexpr double kOpticalFactor = 25;

bool RunOpticalMetricsSection() {
    std::unique_ptr<qm::TFontContainer> font = ImportFont(kDejaVuSans);
    std::vector<double> wall;
    std::vector<double> processor;
    std::unique_ptr<qm::TOpticalMetrics> engine;
    size_t entries = 0;
    for (int run = 0; run < kRuns; ++run) {
        engine = std::make_unique<qm::TOpticalMetrics>(font.get(), nullptr);
        engine->SetFaultFactor1(kOpticalFactor);
        qm::TCharMetricsObjectList list;
        qm::TOpticalMetricsThread thread;
        thread.OpticalMetrics = engine.get();
        thread.vCharMetricsList = &list;
        const double wallStart = WallSeconds();
        const double processorStart = ProcessorSeconds();
        thread.ExecuteByPennorim();
        processor.push_back(ProcessorSeconds() - processorStart);
        wall.push_back(WallSeconds() - wallStart);
        entries = static_cast<size_t>(list.Count());
    }
    const double medianWall = Median(wall);
    const int64_t rasterised = engine->RasterizedCount();
    const int32_t rasters = engine->Rasters().Count();
    std::printf(
        "optical metrics, DejaVu Sans: %.2f s wall, %.2f s processor (median of %d); %zu side-bearing "
        "entries, %d pairs measured\n",
        medianWall, Median(processor), kRuns, entries, engine->KerningPairs().Count());
    std::printf("  glyphs rasterised %lld for %d distinct rasters: %s\n", static_cast<long long>(rasterised),
                rasters, rasterised == rasters ? "each once" : "SOME MORE THAN ONCE");

    // 500 random ordered pairs of the run's rasters, measured both ways at the same factor.
    std::mt19937 random(20261229);
    std::uniform_int_distribution<int32_t> pick(0, rasters - 1);
    int32_t same = 0;
    double fastSeconds = 0;
    double plainSeconds = 0;
    const double scale = engine->ScaleFactor();
    for (int i = 0; i < 500; ++i) {
        qm::TCharacterRaster& left = *engine->Rasters().Items(pick(random));
        qm::TCharacterRaster& right = *engine->Rasters().Items(pick(random));
        double start = ProcessorSeconds();
        const qm::TPairMetrics fast = left.CalculateOpticalDistance(right, scale, 0, 0, kOpticalFactor, 0.3);
        fastSeconds += ProcessorSeconds() - start;
        start = ProcessorSeconds();
        const qm::TPairMetrics plain = left.CalculateOpticalDistanceQuadratic(right, scale, kOpticalFactor);
        plainSeconds += ProcessorSeconds() - start;
        if (fast.Found == plain.Found && fast.KernValue == plain.KernValue) {
            ++same;
        } else {
            std::printf("  differs: glyphs %d/%d: %d %d vs %d %d\n", left.fGlyphIndex, right.fGlyphIndex,
                        fast.Found, fast.KernValue, plain.Found, plain.KernValue);
        }
    }
    std::printf("  500 random pairs: %d identical to the full comparison; pruned %.3f s, full %.3f s (%.1fx "
                "faster)\n",
                same, fastSeconds, plainSeconds, plainSeconds / fastSeconds);
    const bool passed = medianWall < 10 && rasterised == rasters && same == 500;
    std::printf("  %s\n", passed ? "within target" : "TARGET MISSED");
    return passed;
}

} // namespace

int main() {
    qm::TMainThreadQueue::InitMainThread();
    qm::TdmGlobalNon data(
        std::vector<std::u16string>{qm::Utf8ToUtf16(QM_BENCH_SOURCE_DIR "/../resources/data")});
    data.InitFontData();
    bool passed = true;
    passed = qm::bench::RunComposerBench(kDejaVuSans) < 1.0 && passed;
    passed = qm::bench::BenchFeatureGenerators() && passed;
    passed = RunOpticalMetricsSection() && passed;
    return passed ? 0 : 1;
}
