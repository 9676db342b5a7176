// Cost of saving and loading a whole project of a big font: member 0 of Noto Sans CJK (65,535 CFF
// glyphs; its FONT block is about 128 MB), saved to a project file and loaded into a fresh font, each the
// median of 5 runs. The peers, measured in the same run: the font's own project stream written to and
// read from memory (what the project adds is the container: deflating, paging, the CRC, the file), and
// the import of the font file itself (the other way to open that font).
//
// The peak resident memory of a load and of an import followed by a save is measured in a fresh child
// process each (this program again, with "--child-load FILE REPORT" or "--child-save OUT REPORT"),
// reported in MiB as the counters "peak_mib" of BM_ProjectLoad and BM_ProjectSave.

#include "document/project.h"
#include "fontcontainer/font_container.h"
#include "fontio/sfnt_importer.h"
#include "rtl/streams.h"
#include "rtl/strings.h"

#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

extern char** environ;

namespace {

const char* const kCJK = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";

std::unique_ptr<qm::TFontContainer> ImportedCJK() {
    auto font = std::make_unique<qm::TFontContainer>();
    qm::TOpenTypeImporter importer(font.get());
    importer.ImportFromFile(qm::Utf8ToUtf16(kCJK));
    return font;
}

qm::TFontContainer& CJK() {
    static const std::unique_ptr<qm::TFontContainer> font = ImportedCJK();
    return *font;
}

const std::string& Folder() {
    static const std::string folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "qm_bench_project_XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            std::abort();
        }
        return pattern;
    }();
    return folder;
}

void Save(qm::TFontContainer& aFont, const std::string& aPath) {
    qm::TQuillmoorProject project;
    project.SetFontContainer(&aFont);
    project.SetFileName(qm::Utf8ToUtf16(aPath));
    project.SaveToFile();
}

void Load(const std::string& aPath) {
    qm::TFontContainer font;
    qm::TQuillmoorProject project;
    project.SetFontContainer(&font);
    project.SetFileName(qm::Utf8ToUtf16(aPath));
    project.LoadFromFile();
    benchmark::DoNotOptimize(font.Count());
}

const std::string& SavedFile() {
    static const std::string path = [] {
        const std::string p = Folder() + "/cjk.qmp";
        Save(CJK(), p);
        return p;
    }();
    return path;
}

// The high-water mark of this process's resident memory, in KiB ("VmHWM": counted from the program's
// start; the counters of getrusage also hold what the parent had when it started this one).
long PeakKiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) {
            return std::strtol(line.c_str() + 6, nullptr, 10);
        }
    }
    return -1;
}

// The peak resident memory of this program run with the arguments, in MiB; -1 when it fails.
double ChildPeakMiB(const std::vector<std::string>& aArguments) {
    const std::string report = Folder() + "/peak.txt";
    std::vector<std::string> all = {"/proc/self/exe"};
    all.insert(all.end(), aArguments.begin(), aArguments.end());
    all.push_back(report);
    std::vector<char*> argv;
    for (std::string& argument : all) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
        return -1;
    }
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return -1;
    }
    long kib = -1;
    std::ifstream(report) >> kib;
    return kib < 0 ? -1 : static_cast<double>(kib) / 1024.0;
}

void BM_ProjectSave(benchmark::State& state) {
    qm::TFontContainer& font = CJK();
    const std::string path = Folder() + "/save.qmp";
    for (auto _ : state) {
        Save(font, path);
    }
    state.counters["file_mib"] = static_cast<double>(std::filesystem::file_size(path)) / (1 << 20);
    state.counters["peak_mib"] = ChildPeakMiB({"--child-save", Folder() + "/child.qmp"});
}

void BM_FontStreamSavePeer(benchmark::State& state) {
    qm::TFontContainer& font = CJK();
    for (auto _ : state) {
        qm::TMemoryStream out;
        font.SaveToProjectStreamEx(out);
        state.counters["stream_mib"] = static_cast<double>(out.Size()) / (1 << 20);
    }
}

void BM_ProjectLoad(benchmark::State& state) {
    const std::string& path = SavedFile();
    for (auto _ : state) {
        Load(path);
    }
    state.counters["peak_mib"] = ChildPeakMiB({"--child-load", path});
}

void BM_FontStreamLoadPeer(benchmark::State& state) {
    qm::TMemoryStream saved;
    CJK().SaveToProjectStreamEx(saved);
    for (auto _ : state) {
        saved.SetPosition(0);
        qm::TFontContainer font;
        font.LoadFromProjectStreamEx(saved);
        benchmark::DoNotOptimize(font.Count());
    }
}

void BM_FontImportPeer(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(ImportedCJK()->Count());
    }
}

} // namespace

BENCHMARK(BM_ProjectSave)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->UseRealTime();
BENCHMARK(BM_FontStreamSavePeer)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->UseRealTime();
BENCHMARK(BM_ProjectLoad)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->UseRealTime();
BENCHMARK(BM_FontStreamLoadPeer)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->UseRealTime();
BENCHMARK(BM_FontImportPeer)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->UseRealTime();

int main(int argc, char** argv) {
    // A child run: one load or one import and save, then the peak into the report file.
    if (argc == 4 &&
        (std::strcmp(argv[1], "--child-load") == 0 || std::strcmp(argv[1], "--child-save") == 0)) {
        if (argv[1][8] == 'l') {
            Load(argv[2]);
        } else {
            Save(CJK(), argv[2]);
        }
        std::ofstream(argv[3]) << PeakKiB() << "\n";
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove_all(Folder());
    return 0;
}
