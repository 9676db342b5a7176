// ForceByGlyphId in the fast glyph-id mode, as a layout table reader uses it: one single-glyph class per
// glyph id of a font of 16k, 32k and 65,535 glyphs, made on an empty class list (each new class is
// named, which asks whether a group already has that name), then found again. Both must grow linearly
// with the glyph count (the "ns_per_glyph" counter stays flat); the walk without the index is shown for
// small fonts beside them, where it already grows with the square.

#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "layout/model/feature_set.h"
#include "layout/model/glyph_class.h"
#include "layout/model/glyph_class_list.h"
#include "rtl/strings.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <memory>

namespace {

// A font of glyphCount glyphs named like a real font's (uni + four hex digits) and a few groups.
struct TBenchFont {
    explicit TBenchFont(int32_t glyphCount) {
        for (int32_t i = 0; i < glyphCount; ++i) {
            qm::TGlyphContainer* glyph = font.AddGlyph();
            glyph->fName = u"uni" + qm::IntToHex(i, 4);
            glyph->fCodepoints.Add(i);
        }
        set = std::make_unique<qm::TOpenTypeFeatureSet>(&font);
        for (int32_t i = 0; i < 64; ++i) {
            std::unique_ptr<qm::TGlyphClass> group = set->GlyphClasses()->AddGlyphClass(
                qm::TGlyphClassSource::gcsFont, u"Group" + qm::IntToStr(i));
            group->AddGlyphByID(i);
            group->AddGlyphByID(i + 1);
            set->GlyphClasses()->Add(std::move(group));
        }
    }
    ~TBenchFont() { set.reset(); }

    qm::TFontContainer font;
    std::unique_ptr<qm::TOpenTypeFeatureSet> set;
};

// Drops every single-glyph class, keeping the groups.
void DropSingleClasses(qm::TGlyphClassList& list) {
    for (int32_t i = list.Count() - 1; i >= 0; --i) {
        if (list.Items(i)->IsSingleClass()) {
            list.Delete(i);
        }
    }
}

void ReportPerGlyph(benchmark::State& state, int32_t glyphCount, double seconds) {
    state.SetItemsProcessed(state.iterations() * glyphCount);
    state.SetComplexityN(glyphCount);
    state.counters["ns_per_glyph"] =
        benchmark::Counter(seconds * 1e9 / (static_cast<double>(state.iterations()) * glyphCount));
}

void ForceAllIds(benchmark::State& state, bool fast, bool existing) {
    const int32_t glyphCount = static_cast<int32_t>(state.range(0));
    TBenchFont bench(glyphCount);
    qm::TGlyphClassList& list = *bench.set->GlyphClasses();
    // One untimed round first, so that every measured round reuses memory the heap already has.
    list.BeginFastGlyphId();
    for (int32_t id = 0; id < glyphCount; ++id) {
        list.ForceByGlyphId(id);
    }
    list.EndFastGlyphId();
    if (!existing) {
        DropSingleClasses(list);
    }
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (fast) {
            list.BeginFastGlyphId();
        }
        for (int32_t id = 0; id < glyphCount; ++id) {
            benchmark::DoNotOptimize(list.ForceByGlyphId(id));
        }
        if (fast) {
            list.EndFastGlyphId();
        }
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        seconds += elapsed.count();
        state.SetIterationTime(elapsed.count());
        if (!existing) {
            state.PauseTiming();
            DropSingleClasses(list);
            state.ResumeTiming();
        }
    }
    ReportPerGlyph(state, glyphCount, seconds);
}

void BM_ForceByGlyphIdFast_Create(benchmark::State& state) {
    ForceAllIds(state, true, false);
}
void BM_ForceByGlyphIdFast_Existing(benchmark::State& state) {
    ForceAllIds(state, true, true);
}
void BM_ForceByGlyphIdWalk_Create(benchmark::State& state) {
    ForceAllIds(state, false, false);
}

} // namespace

BENCHMARK(BM_ForceByGlyphIdFast_Create)
    ->Arg(16384)
    ->Arg(32768)
    ->Arg(65535)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
BENCHMARK(BM_ForceByGlyphIdFast_Existing)
    ->Arg(16384)
    ->Arg(32768)
    ->Arg(65535)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
BENCHMARK(BM_ForceByGlyphIdWalk_Create)
    ->Arg(1024)
    ->Arg(2048)
    ->Arg(4096)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oNSquared);

BENCHMARK_MAIN();
