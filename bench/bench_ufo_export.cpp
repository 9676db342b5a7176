// Writing a UFO package beside ufoLib2, medians of 5 rounds in one run: Noto Sans Regular imported from
// its TrueType file and written as a UFO 3 package by TUFOExporter (the working copy, the glyph files,
// the property lists and features.fea), beside ufoLib2's Font.save(p, overwrite=True) of that package
// opened with lazy=False (the opening not timed). Processor and wall-clock seconds both: the package is
// written file by file, and the wall clock also counts the waits for the disk.
#include "python_peer.h"

#include "fontcontainer/font_container.h"
#include "fontio/sfnt_importer.h"
#include "rtl/strings.h"
#include "sources/ufo_writer.h"

#include <stdlib.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace {

constexpr char kNotoSans[] = "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf";

double WallSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The processor seconds this process has spent in the kernel.
double KernelSeconds() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_stime.tv_sec) + static_cast<double>(usage.ru_stime.tv_usec) * 1e-6;
}

double Median(std::vector<double> aValues) {
    std::sort(aValues.begin(), aValues.end());
    return aValues[aValues.size() / 2];
}

} // namespace

// Arguments: none (the figures), or "steps" (one export, the processor and wall-clock seconds at every
// progress report).
int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    if (!std::filesystem::exists(kNotoSans)) {
        std::printf("no %s\n", kNotoSans);
        return 1;
    }
    std::string pattern = (std::filesystem::temp_directory_path() / "bench_ufo_export_XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        return 1;
    }
    const std::filesystem::path folder = pattern;
    qm::TFontContainer font;
    {
        qm::TOpenTypeImporter importer(&font);
        importer.ImportFromFile(qm::Utf8ToUtf16(kNotoSans));
    }
    const std::u16string package = qm::Utf8ToUtf16((folder / "ours.ufo").string());
    if (argc > 1 && std::string(argv[1]) == "steps") {
        const double start = qm::bench::ProcessSeconds();
        const double startWall = WallSeconds();
        qm::TUFOExporter exporter;
        std::u16string last;
        exporter.fOnProgress = [&](const std::u16string& aActivity, int32_t) {
            if (aActivity != last) {
                std::printf("%8.3f s %8.3f s  %s\n", qm::bench::ProcessSeconds() - start,
                            WallSeconds() - startWall, qm::Utf16ToUtf8(aActivity).c_str());
                last = aActivity;
            }
        };
        exporter.ExportToFolder(font, nullptr, package, false);
        std::printf("%8.3f s %8.3f s  done\n", qm::bench::ProcessSeconds() - start,
                    WallSeconds() - startWall);
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
        return 0;
    }
    std::vector<double> processor;
    std::vector<double> wall;
    std::vector<double> kernel;
    for (int round = 0; round < 5; ++round) {
        const double startKernel = KernelSeconds();
        const double start = qm::bench::ProcessSeconds();
        const double startWall = WallSeconds();
        qm::TUFOExporter exporter;
        exporter.ExportToFolder(font, nullptr, package, false);
        processor.push_back(qm::bench::ProcessSeconds() - start);
        wall.push_back(WallSeconds() - startWall);
        kernel.push_back(KernelSeconds() - startKernel);
    }
    const std::string peer = qm::bench::ReadCommandOutput(
        std::string(QM_PYTHON) + " '" + QM_BENCH_SOURCE_DIR + "/ufo_export_peer.py' save '" +
        (folder / "ours.ufo").string() + "' '" + folder.string() + "' 2>/dev/null");
    double peerProcessor = 0;
    double peerWall = 0;
    std::sscanf(peer.c_str(), "%lf %lf", &peerProcessor, &peerWall);
    const double ours = Median(processor);
    const double oursWall = Median(wall);
    std::printf("Noto Sans Regular, %d glyphs, UFO export (medians of 5)\n", font.Count());
    std::printf("  processor: ours %.3f s, ufoLib2 save %.3f s, ratio %.2fx\n", ours, peerProcessor,
                ours > 0 ? peerProcessor / ours : 0);
    std::printf("  of ours in the kernel (creating, linking and removing the package's files): %.3f s\n",
                Median(kernel));
    std::printf("  wall clock: ours %.3f s, ufoLib2 save %.3f s, ratio %.2fx\n", oursWall, peerWall,
                oursWall > 0 ? peerWall / oursWall : 0);
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    return 0;
}
