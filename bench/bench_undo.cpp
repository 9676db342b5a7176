// Cost of recording and undoing one edit whose snapshot is 1 MiB, for compressible and random content.
// Each iteration records the snapshot (compressed and checked when the group ends) and undoes it: the
// check, the expansion, the restore procedure's own 1 MiB counterpart and its compression.

#include "foundation/undo_history.h"
#include "rtl/streams.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace {

constexpr size_t kSnapshotSize = size_t(1) << 20;

std::vector<uint8_t> BenchContent(bool compressible) {
    std::mt19937 random(42);
    std::vector<uint8_t> data(kSnapshotSize);
    for (uint8_t& b : data) {
        b = static_cast<uint8_t>(compressible ? "glyph outline "[random() % 14] : random());
    }
    return data;
}

void RecordAndUndo(benchmark::State& state, bool compressible, bool undo) {
    std::vector<uint8_t> document = BenchContent(compressible);
    qm::TztcUndoRedoRepeatStreamer history;
    // Without undo the groups would pile up; keep the few newest, as an editor with a count limit does.
    history.SetMaxCount(4);
    qm::TOnUndoRedoRepeat restore = [&](qm::TUndoRedoRepeatItem&, qm::TMemoryStream& stream) {
        history.Add(restore)->WriteBuffer(document.data(), static_cast<int64_t>(document.size()));
        stream.ReadBuffer(document.data(), stream.Size());
    };
    for (auto _ : state) {
        history.UndoBeginUpdate(u"Edit");
        history.Add(restore)->WriteBuffer(document.data(), static_cast<int64_t>(document.size()));
        history.UndoEndUpdate();
        if (undo) {
            history.PerformUndo();
        }
        benchmark::DoNotOptimize(document.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kSnapshotSize));
    const qm::TUndoRedoList& list = undo ? history.RedoList() : history.UndoList();
    state.counters["stored_bytes"] = static_cast<double>(list.Last()->Size());
}

void BM_UndoRecord_Compressible(benchmark::State& state) {
    RecordAndUndo(state, true, false);
}
void BM_UndoRecord_Random(benchmark::State& state) {
    RecordAndUndo(state, false, false);
}
void BM_UndoRecordAndUndo_Compressible(benchmark::State& state) {
    RecordAndUndo(state, true, true);
}
void BM_UndoRecordAndUndo_Random(benchmark::State& state) {
    RecordAndUndo(state, false, true);
}

} // namespace

BENCHMARK(BM_UndoRecord_Compressible)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UndoRecord_Random)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UndoRecordAndUndo_Compressible)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UndoRecordAndUndo_Random)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
