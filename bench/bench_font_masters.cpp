// Cost of ForceIntersections on five used axes: a default master and one master per axis end grow to
// the full 3^5 grid (243 masters), each added master made primary in list order with the metrics
// interpolated from the primaries before it, so the interpolators are rebuilt once per conversion.

#include "fontdata/records/var_tuples.h"
#include "variation/font_masters.h"
#include "variation/variation_axes.h"
#include "variation/variation_axis.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

void FillBenchAxes(qm::TVariationAxes& aAxes, int aCount) {
    const char* tags[] = {"wght", "wdth", "opsz", "slnt", "GRAD"};
    for (int i = 0; i < aCount; ++i) {
        qm::TVariationAxis* axis = aAxes.AddVariationAxis(-1);
        axis->AxisTag = qm::TTag::FromBytes(tags[i]);
        axis->minValue = 100;
        axis->defaultValue = 400;
        axis->maxValue = 900;
    }
    aAxes.RebuildIds();
}

// The default master and one primary at each end of every axis, with metrics that differ per master.
std::unique_ptr<qm::TFontMasters> AxisEndMasters(qm::TVariationAxes& aAxes, int aCount) {
    auto masters = std::make_unique<qm::TFontMasters>(&aAxes);
    qm::TFontMaster* def = masters->AddDefault();
    def->Metrics()->f_hasc = 800;
    def->MetricsEx()->fAscender = 900;
    for (int k = 0; k < aCount; ++k) {
        for (double end : {-1.0, 1.0}) {
            qm::TVarTuple tuple;
            aAxes.DefaultTuple(tuple);
            tuple.SetItems(k, end);
            qm::TFontMaster* master = masters->AddMaster(tuple);
            master->Metrics()->f_hasc = 800 + static_cast<int32_t>(end * 10 * (k + 1));
            master->Metrics()->f_xhgt = 500 - static_cast<int32_t>(end * 7 * (k + 1));
            master->MetricsEx()->fAscender = 900 + static_cast<int32_t>(end * 5 * (k + 1));
        }
    }
    masters->InvalidateInstance();
    return masters;
}

void BM_ForceIntersections(benchmark::State& state) {
    const int axisCount = static_cast<int>(state.range(0));
    qm::TVariationAxes axes;
    FillBenchAxes(axes, axisCount);
    qm::TVarCoordinates dsMin;
    qm::TVarCoordinates dsDef;
    qm::TVarCoordinates dsMax;
    axes.SetDSMin(dsMin);
    axes.DefaultCoordinates(dsDef);
    axes.SetDSMax(dsMax);
    int64_t masterCount = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<qm::TFontMasters> masters = AxisEndMasters(axes, axisCount);
        state.ResumeTiming();
        masters->ForceIntersections(dsMin, dsDef, dsMax);
        masterCount = masters->Count();
        benchmark::DoNotOptimize(masters->DefaultMaster());
        state.PauseTiming();
        masters.reset();
        state.ResumeTiming();
    }
    state.counters["masters"] = static_cast<double>(masterCount);
}

} // namespace

BENCHMARK(BM_ForceIntersections)
    ->Arg(2)
    ->Arg(3)
    ->Arg(4)
    ->Arg(5)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

BENCHMARK_MAIN();
