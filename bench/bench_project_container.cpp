// Cost of writing and reading a project container whose FONT block holds 64 MiB of text-like bytes
// (the FONT block of a big font compresses about as well), against zlib's own one-call compress2 at the
// default level and uncompress on one thread, the peers measured in the same run. The writer deflates
// the block in 1 MiB pieces on several threads, at a faster level, into one zlib stream; the reader
// inflates it in one pass.

#include "document/project_container.h"
#include "rtl/streams.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

const std::vector<uint8_t>& Content() {
    static const std::vector<uint8_t> content = [] {
        std::mt19937 rng(17);
        std::vector<uint8_t> out;
        out.reserve(64 << 20);
        while (out.size() < (64u << 20)) {
            const std::string line = "glyph " + std::to_string(rng() % 50000) + " point " +
                                     std::to_string(rng() % 2048) + " " + std::to_string(rng() % 2048) + "\n";
            out.insert(out.end(), line.begin(), line.end());
        }
        out.resize(64u << 20);
        return out;
    }();
    return content;
}

std::vector<uint8_t> SavedContainer() {
    qm::TBytesStream font(Content());
    qm::TQuillmoorProjectFile project;
    project.AddFileFromStream(qm::TBlockTagRec("FONT"), font);
    qm::TMemoryStream out;
    project.SaveToStream(out);
    project.Close();
    return out.ToBytes();
}

void BM_ContainerSave(benchmark::State& state) {
    qm::TBytesStream font(Content());
    for (auto _ : state) {
        qm::TQuillmoorProjectFile project;
        project.AddFileFromStream(qm::TBlockTagRec("FONT"), font);
        qm::TMemoryStream out;
        project.SaveToStream(out);
        project.Close();
        state.counters["bytes"] = static_cast<double>(out.Size());
    }
}

void BM_ZlibCompress2Peer(benchmark::State& state) {
    const std::vector<uint8_t>& content = Content();
    std::vector<uint8_t> out(compressBound(content.size()));
    for (auto _ : state) {
        uLongf size = out.size();
        compress2(out.data(), &size, content.data(), content.size(), Z_DEFAULT_COMPRESSION);
        state.counters["bytes"] = static_cast<double>(size);
    }
}

void BM_ContainerLoad(benchmark::State& state) {
    const std::vector<uint8_t> file = SavedContainer();
    for (auto _ : state) {
        qm::TBytesStream in(file);
        qm::TQuillmoorProjectFile project;
        benchmark::DoNotOptimize(project.LoadFromStream(in));
        project.Close();
    }
}

void BM_ZlibUncompressPeer(benchmark::State& state) {
    const std::vector<uint8_t>& content = Content();
    std::vector<uint8_t> packed(compressBound(content.size()));
    uLongf packedSize = packed.size();
    compress2(packed.data(), &packedSize, content.data(), content.size(), Z_DEFAULT_COMPRESSION);
    std::vector<uint8_t> out(content.size());
    for (auto _ : state) {
        uLongf size = out.size();
        benchmark::DoNotOptimize(uncompress(out.data(), &size, packed.data(), packedSize));
    }
}

} // namespace

BENCHMARK(BM_ContainerSave)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->UseRealTime();
BENCHMARK(BM_ZlibCompress2Peer)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->UseRealTime();
BENCHMARK(BM_ContainerLoad)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->UseRealTime();
BENCHMARK(BM_ZlibUncompressPeer)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->UseRealTime();
BENCHMARK_MAIN();
