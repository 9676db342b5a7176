// Preparing the font metrics interpolator over a full 3^5 grid of primary masters (243 masters at -1, 0
// and +1 on five axes), beside fontTools' VariationModel built on the same locations.

#include "variation/metrics_interpolators.h"

#include "fontdata/records/var_tuples.h"
#include "python_peer.h"
#include "variation/base_layers.h"
#include "variation/font_masters.h"
#include "variation/variation_axes.h"
#include "variation/variation_axis.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace qm;

// The grid grows as 3 to this power. The Python script below spells out its own 5 in range(5) and
// repeat=5, so all three must change together for both sides to build the same model.
constexpr int32_t kGridAxes = 5;

// Every tuple of -1, 0, +1 on kGridAxes axes, the default location first.
std::vector<std::vector<double>> FullGridTuples() {
    // The first axis changes fastest here, while itertools.product in the peer script changes its
    // last axis fastest. Both give the same set of locations, in another order.
    std::vector<std::vector<double>> tuples;
    int32_t total = 1;
    for (int32_t a = 0; a < kGridAxes; ++a) {
        total *= 3;
    }
    for (int32_t n = 0; n < total; ++n) {
        std::vector<double> tuple;
        // Reads n as a base-3 number, lowest digit first, with digit 2 standing for -1. For n = 5
        // the digits are 2, 1, 0, 0, 0, which gives the tuple -1, +1, 0, 0, 0; n = 0 gives the
        // default location.
        for (int32_t a = 0, rest = n; a < kGridAxes; ++a, rest /= 3) {
            tuple.push_back(static_cast<double>(rest % 3 == 2 ? -1 : rest % 3));
        }
        tuples.push_back(tuple);
    }
    return tuples;
}

// The masters are built on the address of fAxes, so the struct lives on the heap and is handed
// around by pointer. fMasters is declared last and is therefore destroyed before the axes.
struct TGridFont {
    TVariationAxes fAxes;
    std::unique_ptr<TFontMasters> fMasters;
};

std::unique_ptr<TGridFont> MakeGridFont() {
    auto font = std::make_unique<TGridFont>();
    for (int32_t a = 0; a < kGridAxes; ++a) {
        TVariationAxis* axis = font->fAxes.AddVariationAxis();
        axis->minValue = 100;
        axis->defaultValue = 400;
        axis->maxValue = 900;
    }
    font->fAxes.RebuildIds();
    font->fMasters = std::make_unique<TFontMasters>(&font->fAxes);
    // A fixed seed gives the masters the same metric values on every run, so timings of two builds
    // compare the same work.
    std::mt19937 random(20261216);
    std::uniform_int_distribution<int32_t> value(-1000, 1000);
    font->fMasters->AddDefault();
    for (const std::vector<double>& values : FullGridTuples()) {
        // The all-zero tuple fills the default master added above instead of adding another one at
        // the same place. One default and 242 added masters make up the 243.
        TFontMaster* master = font->fMasters->DefaultMaster();
        if (std::any_of(values.begin(), values.end(), [](double v) { return v != 0; })) {
            TVarTuple tuple;
            for (double v : values) {
                tuple.Add(v);
            }
            master = font->fMasters->AddMaster(tuple);
        }
        TVariationMetrics& metrics = *master->Metrics();
        metrics.f_hasc = value(random);
        metrics.f_hdsc = value(random);
        metrics.f_xhgt = value(random);
        metrics.f_cpht = value(random);
        metrics.f_unds = value(random);
        metrics.f_undo = value(random);
    }
    return font;
}

// fontTools' best time of five VariationModel constructions over the grid's locations.
const char* const kFontToolsVariationModel = R"PY(
import itertools, time
from fontTools.varLib.models import VariationModel
axes = ["a%d" % i for i in range(5)]
locations = [{a: v for a, v in zip(axes, t) if v != 0} for t in itertools.product([0, 1, -1], repeat=5)]
best = None
for _ in range(5):
    start = time.perf_counter()
    VariationModel(locations)
    elapsed = time.perf_counter() - start
    best = elapsed if best is None else min(best, elapsed)
print(best)
)PY";

double FontToolsSecondsPerModel() {
    // mkdtemp writes the chosen name over the X characters, so the path has to be a mutable
    // string. If no folder can be made the result is 0, and the fontTools counters then show 0.
    std::string pattern = (std::filesystem::temp_directory_path() / "qm_metrics_bench_XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        return 0;
    }
    const std::filesystem::path dir = pattern;
    { std::ofstream(dir / "model.py") << kFontToolsVariationModel; }
    // The stream that wrote the script was a temporary, closed at the end of its statement, so the
    // whole script is on disk before Python opens it.
    const std::string command = std::string("\"") + QM_PYTHON + "\" \"" + (dir / "model.py").string() + "\"";
    const double seconds = qm::bench::PythonPeerSeconds(command);
    std::filesystem::remove_all(dir);
    return seconds;
}

void BM_PrepareMetricsInterpolatorOn3To5Grid(benchmark::State& state) {
    const std::unique_ptr<TGridFont> font = MakeGridFont();
    int64_t headers = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        // Built anew in each iteration so that no prepared state carries over. Its construction
        // and destruction are part of the measured time.
        TFontMetricsInterpolator interpolator(&font->fAxes, font->fMasters.get());
        interpolator.Prepare();
        headers = interpolator.FontMetricsHeaders()->Count();
        benchmark::DoNotOptimize(headers);
    }
    // Taken before the peer starts, so that the run of Python does not count as our time.
    const double ours =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / state.iterations();
    // The benchmark library may call this function several times while it settles the iteration
    // count; being static, the slow peer run happens once per process.
    static const double fontTools = FontToolsSecondsPerModel();
    state.counters["masters"] = static_cast<double>(font->fMasters->Count());
    state.counters["headers"] = static_cast<double>(headers);
    state.counters["fontTools_ms"] = fontTools * 1000;
    state.counters["fontTools_over_ours"] = ours > 0 ? fontTools / ours : 0;
}
BENCHMARK(BM_PrepareMetricsInterpolatorOn3To5Grid)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
