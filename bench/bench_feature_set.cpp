// The feature set's whole-model passes on a large layout: a reference recount (UpdateReferenceCounters)
// plus the current project body written and read back, on a model of 10,000 lookups, 2,000 features and
// 500 language systems, and on one ten times as large. Both passes walk every reference once, so the
// larger model should take about ten times as long (at most twelve): compare "ns_per_lookup". Each
// case runs for two seconds: the first pass over a fresh model pays for the allocator's first pages, and
// a single timed pass of the large model would report that instead of the passes themselves.

#include "fontcontainer/font_container.h"
#include "layout/model/feature_scripts.h"
#include "layout/model/feature_set.h"
#include "layout/model/features.h"
#include "layout/model/lookup_lists.h"
#include "rtl/streams.h"
#include "rtl/strings.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <memory>

namespace {

// Lookups of the GSUB and GPOS kinds in turn; each feature refers to five lookups, each language
// system to eight features; a script holds ten language systems (its default one among them).
struct TBenchFeatureModel {
    explicit TBenchFeatureModel(int32_t aScale) {
        set = std::make_unique<qm::TOpenTypeFeatureSet>(&font);
        const int32_t lookupCount = 10000 * aScale;
        const int32_t featureCount = 2000 * aScale;
        const int32_t languageCount = 500 * aScale;
        const int32_t kinds[] = {11, 12, 1, 2, 14, 3};
        for (int32_t i = 0; i < lookupCount; ++i) {
            set->AddLookup(kinds[i % 6])->SetName(u"lookup" + qm::IntToStr(i));
        }
        const uint32_t tags[] = {qm::FeatureTag("liga"), qm::FeatureTag("kern"), qm::FeatureTag("mark"),
                                 qm::FeatureTag("ccmp")};
        for (int32_t i = 0; i < featureCount; ++i) {
            qm::TOpenTypeFeature* feature = set->AddFeature(qm::TOpenTypeFeatureTagRec(tags[i % 4]));
            feature->SetName(u"feature" + qm::IntToStr(i));
            for (int32_t k = 0; k < 5; ++k) {
                feature->Lookups()->Add(set->Lookups()->Items((i * 5 + k) % lookupCount));
            }
        }
        qm::TOpenTypeFeatureScript* script = nullptr;
        for (int32_t i = 0; i < languageCount; ++i) {
            qm::TOpenTypeFeatureLanguage* language = nullptr;
            if (i % 10 == 0) {
                // Script tags s000 ... as four characters.
                const std::u16string digits = qm::IntToStr(1000 + i / 10);
                uint32_t tag = 's';
                for (int b = 1; b < 4; ++b) {
                    tag |= static_cast<uint32_t>(digits[static_cast<size_t>(digits.size() - 4 + b)])
                           << (8 * b);
                }
                script = set->AddScript(qm::TOpenTypeScriptTag(tag));
                language = set->AddLanguage(script, qm::TOpenTypeLanguageTag(qm::DefaultLanguageTag));
            } else {
                language = set->AddLanguage(
                    script, qm::TOpenTypeLanguageTag(qm::FeatureTag("L000") + static_cast<uint32_t>(i)));
            }
            for (int32_t k = 0; k < 8; ++k) {
                language->Features()->Add(set->Features()->Items((i * 8 + k) % featureCount));
            }
        }
    }
    ~TBenchFeatureModel() { set.reset(); }

    qm::TFontContainer font;
    std::unique_ptr<qm::TOpenTypeFeatureSet> set;
};

void BM_RecountWriteRead(benchmark::State& state) {
    const auto scale = static_cast<int32_t>(state.range(0));
    TBenchFeatureModel model(scale);
    qm::TOpenTypeFeatureSet copy(&model.font);
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        model.set->UpdateReferenceCounters();
        qm::TMemoryStream stream;
        model.set->SaveToProjectStreamRecent(stream);
        stream.SetPosition(0);
        copy.LoadFromProjectStreamRecent(stream, qm::TOpenTypeFeatureSet::ProjectStreamVersion);
        benchmark::DoNotOptimize(copy.Lookups()->Count());
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    const double lookups = 10000.0 * scale;
    state.counters["ns_per_lookup"] =
        benchmark::Counter(seconds * 1e9 / (static_cast<double>(state.iterations()) * lookups));
}

// The three steps on their own, to see which one grows.
void BM_Step(benchmark::State& state) {
    const auto scale = static_cast<int32_t>(state.range(0));
    const auto step = state.range(1);
    TBenchFeatureModel model(scale);
    qm::TOpenTypeFeatureSet copy(&model.font);
    qm::TMemoryStream body;
    model.set->SaveToProjectStreamRecent(body);
    for (auto _ : state) {
        if (step == 0) {
            model.set->UpdateReferenceCounters();
        } else if (step == 1) {
            qm::TMemoryStream stream;
            model.set->SaveToProjectStreamRecent(stream);
        } else {
            body.SetPosition(0);
            copy.LoadFromProjectStreamRecent(body, qm::TOpenTypeFeatureSet::ProjectStreamVersion);
        }
    }
}

} // namespace

BENCHMARK(BM_RecountWriteRead)->Arg(1)->Arg(10)->MinTime(2.0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Step)
    ->ArgsProduct({{1, 10}, {0, 1, 2}})
    ->MinTime(2.0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

BENCHMARK_MAIN();
