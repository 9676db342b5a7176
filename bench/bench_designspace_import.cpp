// Reading a two-master designspace document beside reading its two UFO packages one after the other,
// medians of 5 rounds in one run: Noto Sans Regular written as a UFO 3 package by
// tests/data/gen/make_ufo.py and copied as a second master, read by TDesignSpaceImporter into a new font
// (each package read into a font of its own, then merged as a master), beside two TUFOImporter reads of
// the packages. The ratio is the designspace read over the two package reads: the merging's cost.
#include "python_peer.h"

#include "fontcontainer/font_container.h"
#include "rtl/strings.h"
#include "rtl/threading.h"
#include "sources/designspace_importer.h"
#include "sources/ufo_importer.h"
#include "variation/font_masters.h"

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

namespace {

constexpr char kNotoSans[] = "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf";

constexpr char kDocument[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<designspace format="5.0">
  <axes>
    <axis tag="wght" name="Weight" minimum="400" maximum="700" default="400"/>
  </axes>
  <sources>
    <source filename="Regular.ufo" name="Regular" stylename="Regular">
      <location><dimension name="Weight" xvalue="400"/></location>
    </source>
    <source filename="Bold.ufo" name="Bold" stylename="Bold">
      <location><dimension name="Weight" xvalue="700"/></location>
    </source>
  </sources>
</designspace>
)";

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
    std::string pattern = (std::filesystem::temp_directory_path() / "bench_designspace_XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        return 1;
    }
    const std::filesystem::path folder = pattern;
    const std::filesystem::path regular = folder / "Regular.ufo";
    const std::filesystem::path bold = folder / "Bold.ufo";
    qm::bench::ReadCommandOutput(std::string(QM_PYTHON) + " '" + QM_BENCH_SOURCE_DIR +
                                 "/../tests/data/gen/make_ufo.py' '" + kNotoSans + "' '" + regular.string() +
                                 "' 3 2>/dev/null");
    if (!std::filesystem::exists(regular / "metainfo.plist")) {
        std::printf("make_ufo.py wrote no package\n");
        return 1;
    }
    std::filesystem::copy(regular, bold, std::filesystem::copy_options::recursive);
    const std::filesystem::path document = folder / "Test.designspace";
    std::ofstream(document, std::ios::binary) << kDocument;

    std::vector<double> designspace;
    std::vector<double> packages;
    int32_t masters = 0;
    for (int round = 0; round < 5; ++round) {
        double start = qm::bench::ProcessSeconds();
        {
            qm::TFontContainer font;
            qm::TDesignSpaceImporter importer(&font, qm::Utf8ToUtf16(document.string()));
            importer.Import();
            masters = font.FontMasters()->Count();
        }
        designspace.push_back(qm::bench::ProcessSeconds() - start);
        start = qm::bench::ProcessSeconds();
        for (const std::filesystem::path& package : {regular, bold}) {
            qm::TFontContainer font;
            qm::TUFOImporter importer(&font, qm::Utf8ToUtf16(package.string()));
            importer.Import(false, false);
        }
        packages.push_back(qm::bench::ProcessSeconds() - start);
    }
    const double ours = Median(designspace);
    const double two = Median(packages);
    std::printf("Noto Sans Regular as two masters (%d merged), designspace import (medians of 5)\n", masters);
    std::printf("  processor: designspace %.3f s, two UFO imports %.3f s, designspace / two imports %.2fx\n",
                ours, two, two > 0 ? ours / two : 0);
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    return 0;
}
