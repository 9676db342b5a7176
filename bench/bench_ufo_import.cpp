// Reading a UFO package beside ufoLib2, medians of 5 rounds in one run: Noto Sans Regular written as a
// UFO 3 package by tests/data/gen/make_ufo.py (outlines, names, anchors, groups and kerning), read by
// TUFOImporter into a new font (property lists, glyph files, kerning and the anchor positioning built
// from the anchors), beside ufoLib2's Font.open(p, lazy=False) of the same package. Processor and
// wall-clock seconds both.
#include "python_peer.h"

#include "fontcontainer/font_container.h"
#include "rtl/strings.h"
#include "rtl/threading.h"
#include "sources/ufo_importer.h"

#include <stdlib.h>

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

double Median(std::vector<double> aValues) {
    std::sort(aValues.begin(), aValues.end());
    return aValues[aValues.size() / 2];
}

} // namespace

int main() {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    if (!std::filesystem::exists(kNotoSans)) {
        std::printf("no %s\n", kNotoSans);
        return 1;
    }
    qm::TMainThreadQueue::InitMainThread();
    std::string pattern = (std::filesystem::temp_directory_path() / "bench_ufo_import_XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        return 1;
    }
    const std::filesystem::path folder = pattern;
    const std::filesystem::path package = folder / "NotoSans-Regular.ufo";
    qm::bench::ReadCommandOutput(std::string(QM_PYTHON) + " '" + QM_BENCH_SOURCE_DIR +
                                 "/../tests/data/gen/make_ufo.py' '" + kNotoSans + "' '" + package.string() +
                                 "' 3 2>/dev/null");
    if (!std::filesystem::exists(package / "metainfo.plist")) {
        std::printf("make_ufo.py wrote no package\n");
        return 1;
    }
    std::vector<double> processor;
    std::vector<double> wall;
    int32_t glyphs = 0;
    for (int round = 0; round < 5; ++round) {
        const double start = qm::bench::ProcessSeconds();
        const double startWall = WallSeconds();
        qm::TFontContainer font;
        qm::TUFOImporter importer(&font, qm::Utf8ToUtf16(package.string()));
        importer.Import(false, false);
        glyphs = font.Count();
        processor.push_back(qm::bench::ProcessSeconds() - start);
        wall.push_back(WallSeconds() - startWall);
    }
    const std::string peer =
        qm::bench::ReadCommandOutput(std::string(QM_PYTHON) + " '" + QM_BENCH_SOURCE_DIR +
                                     "/ufo_import_peer.py' open '" + package.string() + "' 2>/dev/null");
    double peerProcessor = 0;
    double peerWall = 0;
    std::sscanf(peer.c_str(), "%lf %lf", &peerProcessor, &peerWall);
    const double ours = Median(processor);
    const double oursWall = Median(wall);
    std::printf("Noto Sans Regular, %d glyphs, UFO import (medians of 5)\n", glyphs);
    std::printf("  processor: ours %.3f s, ufoLib2 open %.3f s, ratio %.2fx\n", ours, peerProcessor,
                ours > 0 ? peerProcessor / ours : 0);
    std::printf("  wall clock: ours %.3f s, ufoLib2 open %.3f s, ratio %.2fx\n", oursWall, peerWall,
                oursWall > 0 ? peerWall / oursWall : 0);
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    return 0;
}
