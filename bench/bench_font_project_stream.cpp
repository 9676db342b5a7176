// Cost of the font's project stream (the FONT block) for a big font: 65,535 glyphs of one master, each
// a closed quadratic contour of 20 points with its advance width, saved into a memory stream and loaded
// into a fresh font. The peak resident set of the process is reported beside the time (the goal: under
// 2 s each and under 1 GiB). Each runs three times: the first run also pays for the process touching
// its heap for the first time.

#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "geometry/outline_contours.h"
#include "outline/outline_base.h"
#include "outline/outline_element_list.h"
#include "outline/outline_metrics.h"
#include "rtl/streams.h"
#include "rtl/strings.h"
#include "variation/font_masters.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

namespace {

constexpr int32_t kBenchGlyphCount = 65535;
constexpr int32_t kBenchPointsPerGlyph = 20;

double PeakResidentMiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0; // ru_maxrss is in KiB on Linux
}

std::unique_ptr<qm::TFontContainer> FontOf20PointGlyphs() {
    auto font = std::make_unique<qm::TFontContainer>();
    font->FontMasters()->AddDefault();
    font->SetCapacity(kBenchGlyphCount);
    for (int32_t i = 0; i < kBenchGlyphCount; ++i) {
        qm::TGlyphContainer* glyph = font->AddGlyph();
        glyph->fName = u"glyph" + qm::Utf8ToUtf16(std::to_string(i));
        auto contour = std::make_unique<qm::TContour>(qm::TBezierCurve::bcQuadraticTTF);
        for (int32_t p = 0; p < kBenchPointsPerGlyph; ++p) {
            const double angle = 2 * 3.141592653589793 * p / kBenchPointsPerGlyph;
            contour->AddNewPointDouble(std::round(300 + 250 * std::cos(angle)),
                                       std::round(350 + 300 * std::sin(angle)), p % 2 == 0);
        }
        contour->SetClosed(true);
        glyph->MainOutline()->Elements().AddPath(std::move(contour));
        glyph->DefaultMetrics()->InitAW(600);
    }
    return font;
}

void BM_SaveFontProjectStream(benchmark::State& state) {
    std::unique_ptr<qm::TFontContainer> font = FontOf20PointGlyphs();
    int64_t size = 0;
    for (auto _ : state) {
        qm::TMemoryStream stream;
        font->SaveToProjectStreamEx(stream);
        size = stream.Size();
        benchmark::DoNotOptimize(stream.Memory());
    }
    state.counters["glyphs"] = kBenchGlyphCount;
    state.counters["stream_MiB"] = static_cast<double>(size) / (1024.0 * 1024.0);
    state.counters["peak_rss_MiB"] = PeakResidentMiB();
}
BENCHMARK(BM_SaveFontProjectStream)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

void BM_LoadFontProjectStream(benchmark::State& state) {
    qm::TMemoryStream stream;
    FontOf20PointGlyphs()->SaveToProjectStreamEx(stream);
    for (auto _ : state) {
        auto font = std::make_unique<qm::TFontContainer>();
        stream.SetPosition(0);
        font->LoadFromProjectStreamEx(stream);
        benchmark::DoNotOptimize(font->Count());
        state.PauseTiming();
        font.reset();
        state.ResumeTiming();
    }
    state.counters["glyphs"] = kBenchGlyphCount;
    state.counters["peak_rss_MiB"] = PeakResidentMiB();
}
BENCHMARK(BM_LoadFontProjectStream)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

} // namespace

BENCHMARK_MAIN();
