// Throughput of the big-endian font-stream primitives on a memory stream, in bytes of encoded data per
// second: the typed readers and writers that every table reader and writer goes through.

#include "fontdata/streams/font_streams.h"

#include "rtl/streams.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

using namespace qm;

// Also the count of distinct 16-bit patterns, so an index cast to uint16_t or int16_t gives each
// pattern exactly once per pass.
constexpr int kBenchValues = 1 << 16;

template <class Write> void BenchFillStream(TMemoryStream& s, Write write) {
    for (int i = 0; i < kBenchValues; ++i) {
        write(s, i);
    }
    s.SetPosition(0);
}

// bytesPerPass must equal what kBenchValues calls of write produce: it is both the capacity
// reserved before timing and the size behind the reported throughput. Each pass rewinds and
// overwrites the same bytes, so the stream does not lengthen with the iterations.
template <class Write> void BenchWriter(benchmark::State& state, int64_t bytesPerPass, Write write) {
    TMemoryStream s;
    s.SetCapacity(bytesPerPass);
    for (auto _ : state) {
        s.SetPosition(0);
        for (int i = 0; i < kBenchValues; ++i) {
            write(s, i);
        }
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * bytesPerPass);
}

// The stream must hold exactly one pass of encoded values, since its whole size is counted as the
// bytes read per iteration. Negative results are summed as uint64_t, where wrapping is well
// defined, and the sum is handed to DoNotOptimize so that the reads cannot be dropped.
template <class Read> void BenchReader(benchmark::State& state, TMemoryStream& s, Read read) {
    for (auto _ : state) {
        s.SetPosition(0);
        uint64_t sum = 0;
        for (int i = 0; i < kBenchValues; ++i) {
            sum += static_cast<uint64_t>(read(s));
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(state.iterations() * s.Size());
}

void BM_ReadUInt16BE(benchmark::State& state) {
    TMemoryStream s;
    BenchFillStream(s, [](TStream& st, int i) { WriteUInt16BE(st, static_cast<uint16_t>(i)); });
    BenchReader(state, s, [](TStream& st) { return ReadUInt16BE(st); });
}

void BM_WriteUInt16BE(benchmark::State& state) {
    BenchWriter(state, 2 * kBenchValues,
                [](TStream& st, int i) { WriteUInt16BE(st, static_cast<uint16_t>(i)); });
}

void BM_ReadInt32BE(benchmark::State& state) {
    TMemoryStream s;
    BenchFillStream(s, [](TStream& st, int i) {
        // The product is taken unsigned because it outgrows int32_t: 65535 * 40503 =
        // 2,654,364,105, which is stored as -1,640,603,191. The values thus fill all four bytes
        // and take both signs.
        WriteInt32BE(st, static_cast<int32_t>(static_cast<uint32_t>(i) * 40503u));
    });
    BenchReader(state, s, [](TStream& st) { return ReadInt32BE(st); });
}

void BM_WriteInt32BE(benchmark::State& state) {
    BenchWriter(state, 4 * kBenchValues, [](TStream& st, int i) {
        WriteInt32BE(st, static_cast<int32_t>(static_cast<uint32_t>(i) * 40503u));
    });
}

void BM_ReadF2Dot14(benchmark::State& state) {
    TMemoryStream s;
    BenchFillStream(s, [](TStream& st, int i) { WriteInt16BE(st, static_cast<int16_t>(i)); });
    // Stored as a table reader stores them (a sum would be held up by the latency of each addition).
    std::vector<double> values(kBenchValues);
    for (auto _ : state) {
        s.SetPosition(0);
        for (int i = 0; i < kBenchValues; ++i) {
            values[i] = ReadF2Dot14(s);
        }
        benchmark::DoNotOptimize(values.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * s.Size());
}

void BM_WriteF2Dot14(benchmark::State& state) {
    BenchWriter(state, 2 * kBenchValues, [](TStream& st, int i) {
        // Runs from -2.0 to just under 2.0 in steps of 1/16384, each value 0.3 of a step off the
        // grid, so none is exactly representable. The largest is 32767.3 steps, still below 32768.
        WriteF2Dot14(st, (i - kBenchValues / 2) * (1.0 / 16384) + 0.3 / 16384);
    });
}

// Values spread over the four encodings of 255UInt16 (one, two and three bytes).
uint16_t BenchShortValue(int i) {
    static constexpr uint16_t kBase[4] = {0, 253, 509, 762};
    // The low two bits pick the encoding, so it changes with every value; the rest give an offset
    // of 0 to 249 that stays within it. For i = 7 this is 762 + 1 = 763, a three-byte form.
    return static_cast<uint16_t>(kBase[i & 3] + (i >> 2) % 250);
}

void BM_Read255UInt16(benchmark::State& state) {
    TMemoryStream s;
    BenchFillStream(s, [](TStream& st, int i) { Write255UInt16(st, BenchShortValue(i)); });
    BenchReader(state, s, [](TStream& st) { return StreamRead255UInt16(st); });
}

void BM_Write255UInt16(benchmark::State& state) {
    // The encoded length varies by value, so one untimed pass over the same values measures the
    // byte count BenchWriter needs.
    TMemoryStream probe;
    BenchFillStream(probe, [](TStream& st, int i) { Write255UInt16(st, BenchShortValue(i)); });
    BenchWriter(state, probe.Size(), [](TStream& st, int i) { Write255UInt16(st, BenchShortValue(i)); });
}

} // namespace

BENCHMARK(BM_ReadUInt16BE);
BENCHMARK(BM_WriteUInt16BE);
BENCHMARK(BM_ReadInt32BE);
BENCHMARK(BM_WriteInt32BE);
BENCHMARK(BM_ReadF2Dot14);
BENCHMARK(BM_WriteF2Dot14);
BENCHMARK(BM_Read255UInt16);
BENCHMARK(BM_Write255UInt16);

BENCHMARK_MAIN();
