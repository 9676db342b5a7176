// The graphics importers beside outside tools, one section each, every figure the median of 5 runs
// and reported as a ratio against the peer measured in the same run:
//   tracing   200 DejaVu Sans glyph bitmaps traced by TBitmapToContours, and by one potrace process
//             (-b svg) over the same bitmaps as PBM files.
// Run: bench_graphics_import [section [pixels per em of the tracing]] (all sections without an argument).

#include "child_process_time.h"

#include "fontcontainer/font_container.h"
#include "fontdata/records/global_metrics.h"
#include "fontio/sfnt_import_test_support.h"
#include "graphicsimport/bitmap_tracer.h"
#include "graphicsimport/glyph_bitmaps.h"
#include "rtl/threading.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <stdlib.h>
#include <time.h>

namespace {

using namespace qm;

constexpr int kRuns = 5;

double ProcessSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + t.tv_nsec * 1e-9;
}

// A folder of its own under the temporary folder, removed at the end.
struct TBenchFolder {
    std::filesystem::path fPath;
    TBenchFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "qm_bench_XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            std::perror("mkdtemp");
            std::exit(1);
        }
        fPath = pattern;
    }
    ~TBenchFolder() {
        std::error_code ec;
        std::filesystem::remove_all(fPath, ec);
    }
};

// ---------------------------------------------------------------------------------------------------
// Tracing

constexpr const char* kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr int32_t kTracedGlyphs = 200;
// Pixels per em of the glyph bitmaps: glyphs of about 500 pixels, as a scanned drawing is traced.
double gTracingPixelsPerEm = 700;

bool BenchTracing() {
    const double kTracingPixelsPerEm = gTracingPixelsPerEm;
    auto imported = fontio_test::ImportFile(kDejaVuSans);
    TFontContainer& font = *imported->Font;
    const double scale = kTracingPixelsPerEm / font.GlobalMetrics()->fUnitsPerEm;
    TBenchFolder folder;
    std::vector<std::unique_ptr<TCanvasBitmap>> bitmaps;
    std::vector<std::string> potrace = {"potrace", "-b", "svg"};
    int64_t pixels = 0;
    for (int32_t index = 0; index < font.Count() && static_cast<int32_t>(bitmaps.size()) < kTracedGlyphs;
         ++index) {
        auto bitmap = std::make_unique<TCanvasBitmap>();
        if (!qm::testing::DrawGlyphBitmap(font, index, scale, *bitmap)) {
            continue;
        }
        const std::string pbm = (folder.fPath / (std::to_string(index) + ".pbm")).string();
        qm::testing::WritePbm(*bitmap, pbm);
        potrace.push_back(pbm);
        pixels += int64_t{bitmap->Width()} * bitmap->Height();
        bitmaps.push_back(std::move(bitmap));
    }

    std::vector<double> ours;
    std::vector<double> theirs;
    int64_t contours = 0;
    for (int run = 0; run < kRuns; ++run) {
        contours = 0;
        const double start = ProcessSeconds();
        for (const auto& bitmap : bitmaps) {
            TBitmapToContours tracer;
            tracer.ConversionBitmapOrg() = *bitmap;
            tracer.SetMultiplier(1);
            tracer.ExecuteWithoutMultiThreadingEx();
            if (tracer.FinishedState() != TProgressThreadState::tfCompleted) {
                std::fprintf(stderr, "tracing failed: %s\n", Utf16ToUtf8(tracer.FinishedText()).c_str());
                return false;
            }
            contours += tracer.Contours().Count();
        }
        ours.push_back(ProcessSeconds() - start);
        const double seconds = bench::ChildSeconds(potrace);
        if (seconds < 0) {
            std::fprintf(stderr, "potrace could not be run\n");
            return false;
        }
        theirs.push_back(seconds);
    }
    const double oursMedian = bench::Median(ours);
    const double theirsMedian = bench::Median(theirs);
    std::printf("tracing: %zu glyph bitmaps at %.0f pixels per em (%.1f Mpixels, %lld contours)\n",
                bitmaps.size(), kTracingPixelsPerEm, pixels / 1e6, static_cast<long long>(contours));
    std::printf("  ours %.3f s, potrace %.3f s: %.2fx potrace\n", oursMedian, theirsMedian,
                theirsMedian / oursMedian);
    return true;
}

struct TSection {
    const char* fName;
    std::function<bool()> fRun;
};

} // namespace

int main(int argc, char** argv) {
    TMainThreadQueue::InitMainThread();
    if (argc >= 3) {
        gTracingPixelsPerEm = std::atof(argv[2]);
    }
    const TSection sections[] = {{"tracing", BenchTracing}};
    bool ok = true;
    for (const TSection& section : sections) {
        if (argc < 2 || std::string(argv[1]) == section.fName) {
            ok = section.fRun() && ok;
        }
    }
    return ok ? 0 : 1;
}
