// Throughput of the plain binary writer and reader for Integer, Double and String payloads.

#include "foundation/binary_reader_writer.h"
#include "foundation/tagged_serialization.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

// Each benchmark pushes the same number of values through a writer or reader made afresh in every
// iteration, so setting the object up and growing its buffer are part of the time. The read
// benchmarks build their block once, before the timed loop, and only walk it inside. Results go to
// DoNotOptimize so that the compiler cannot drop the work. Rates count payload bytes only, which
// lets the plain and tagged forms be compared directly.
constexpr int kValues = 1 << 16;

void BM_WriteInteger(benchmark::State& state) {
    for (auto _ : state) {
        qm::TBinaryWriter w;
        for (int32_t i = 0; i < kValues; ++i) {
            w.Write(i);
        }
        benchmark::DoNotOptimize(w.Data());
    }
    // iterations() comes first and is 64-bit, so the whole product is computed in 64 bits. One
    // iteration counts 65536 * 4 = 262144 bytes.
    state.SetBytesProcessed(state.iterations() * kValues * 4);
}

void BM_WriteDouble(benchmark::State& state) {
    for (auto _ : state) {
        qm::TBinaryWriter w;
        for (int32_t i = 0; i < kValues; ++i) {
            w.Write(i * 0.5);
        }
        benchmark::DoNotOptimize(w.Data());
    }
    state.SetBytesProcessed(state.iterations() * kValues * 8);
}

// 22 UTF-16 units, so 44 bytes a string and 65536 * 44 = 2883584 bytes an iteration. The string
// benchmarks take their sizes from this constant, so the text can change without touching them.
const std::u16string kBenchText = u"uni0041.alt glyph name";

void BM_WriteString(benchmark::State& state) {
    for (auto _ : state) {
        qm::TBinaryWriter w;
        for (int i = 0; i < kValues; ++i) {
            w.Write(kBenchText);
        }
        benchmark::DoNotOptimize(w.Data());
    }
    state.SetBytesProcessed(state.iterations() * kValues * static_cast<int64_t>(kBenchText.size() * 2));
}

// Takes a plain function pointer, so the lambdas passed in must capture nothing; they can still
// use kValues and kBenchText because both live at namespace scope.
std::vector<uint8_t> WrittenBlock(void (*fill)(qm::TBinaryWriter&)) {
    qm::TBinaryWriter w;
    fill(w);
    return w.GetBytes();
}

void BM_ReadInteger(benchmark::State& state) {
    std::vector<uint8_t> block = WrittenBlock([](qm::TBinaryWriter& w) {
        for (int32_t i = 0; i < kValues; ++i) {
            w.Write(i);
        }
    });
    for (auto _ : state) {
        qm::TBinaryReader r(block.data(), static_cast<int64_t>(block.size()), false);
        // The values 0 to 65535 add up to 2147450880, just below the 32-bit limit of 2147483647;
        // the 64-bit sum leaves room for a larger kValues.
        int64_t sum = 0;
        for (int i = 0; i < kValues; ++i) {
            sum += r.ReadInteger();
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(state.iterations() * kValues * 4);
}

void BM_ReadDouble(benchmark::State& state) {
    std::vector<uint8_t> block = WrittenBlock([](qm::TBinaryWriter& w) {
        for (int32_t i = 0; i < kValues; ++i) {
            w.Write(i * 0.5);
        }
    });
    for (auto _ : state) {
        qm::TBinaryReader r(block.data(), static_cast<int64_t>(block.size()), false);
        double sum = 0;
        for (int i = 0; i < kValues; ++i) {
            sum += r.ReadExtended();
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(state.iterations() * kValues * 8);
}

// The plain form stores no string sizes, so strings are read back through the raw-data reader with the
// size the caller knows, as the plain form's users do.
void BM_ReadString(benchmark::State& state) {
    std::vector<uint8_t> block = WrittenBlock([](qm::TBinaryWriter& w) {
        for (int i = 0; i < kValues; ++i) {
            w.Write(kBenchText);
        }
    });
    const int64_t bytes = static_cast<int64_t>(kBenchText.size() * 2);
    for (auto _ : state) {
        qm::TBinaryReader r(block.data(), static_cast<int64_t>(block.size()), false);
        // One buffer, sized before the reads, is overwritten by every string, so no string is
        // allocated per read, unlike in BM_DeserializeString. Its length must match what was
        // written, or later reads would start in the middle of a string.
        std::u16string text(kBenchText.size(), u'\0');
        for (int i = 0; i < kValues; ++i) {
            r.Read(text.data(), bytes);
        }
        benchmark::DoNotOptimize(text);
    }
    state.SetBytesProcessed(state.iterations() * kValues * bytes);
}

// Strings in the tagged form, which stores their sizes.
void BM_SerializeString(benchmark::State& state) {
    for (auto _ : state) {
        qm::TBinarySerializer w;
        for (int i = 0; i < kValues; ++i) {
            w.Write(kBenchText);
        }
        benchmark::DoNotOptimize(w.Data());
    }
    // Counts the characters alone; the sizes stored with them are left out, as in
    // BM_DeserializeString.
    state.SetBytesProcessed(state.iterations() * kValues * static_cast<int64_t>(kBenchText.size() * 2));
}

void BM_DeserializeString(benchmark::State& state) {
    qm::TBinarySerializer w;
    for (int i = 0; i < kValues; ++i) {
        w.Write(kBenchText);
    }
    std::vector<uint8_t> block = w.GetBytes();
    for (auto _ : state) {
        qm::TBinaryDeSerializer r(block.data(), static_cast<int64_t>(block.size()), false);
        size_t total = 0;
        for (int i = 0; i < kValues; ++i) {
            total += r.ReadString().size();
        }
        benchmark::DoNotOptimize(total);
    }
    state.SetBytesProcessed(state.iterations() * kValues * static_cast<int64_t>(kBenchText.size() * 2));
}

} // namespace

BENCHMARK(BM_WriteInteger);
BENCHMARK(BM_WriteDouble);
BENCHMARK(BM_WriteString);
BENCHMARK(BM_ReadInteger);
BENCHMARK(BM_ReadDouble);
BENCHMARK(BM_ReadString);
BENCHMARK(BM_SerializeString);
BENCHMARK(BM_DeserializeString);

// Supplies main, which runs the benchmarks registered above and accepts the library's command-line
// flags, such as a name filter.
BENCHMARK_MAIN();
