// Graphics import, medians of 5 rounds in one run.
//
// PDF: the first page of two 20 MB PDF files written here (5,800 pages of Flate-compressed paths, a page
// tree of 58 nodes of 100 pages; one file with a cross-reference table, one with its pages in object
// streams and a cross-reference stream with PNG rows), read by TPSDocument from the file and its page
// description converted into contours, beside poppler's pdfinfo of page 1 (a process, so wall-clock
// seconds on both sides). The target is under 0.1 s for ours.
//
// SVG path data: the outline of every glyph of DejaVu Sans as path data (fontTools' SVGPathPen), and each
// again with a circle of two arcs behind it, read by our converter (a fresh one per path, as a document
// import makes) and by svgLib's parse_path into a RecordingPen (bench/svg_path_peer.py), processor time.
// The target is 20x parse_path.
//
// Tracing: 200 DejaVu Sans glyph bitmaps traced by TBitmapToContours, and by one potrace process (-b svg)
// over the same bitmaps as PBM files, processor time.
//
// Run: bench_graphics_import [pdf|svg|tracing [pixels per em of the tracing]] (all without an argument).
// bench_graphics_import tracing-dump FILE writes every point the tracer gives, exactly (hexadecimal), for
// the glyph bitmaps of the benchmark and smaller ones under every smoothing and erode setting: a change
// meant to keep the tracer's output is checked by comparing two such files.

#include "child_process_time.h"
#include "python_peer.h"

#include "fontcontainer/font_container.h"
#include "fontdata/records/global_metrics.h"
#include "fontio/sfnt_import_test_support.h"
#include "geometry/outline_contours_list.h"
#include "graphicsimport/bitmap_tracer.h"
#include "graphicsimport/content_conversion.h"
#include "graphicsimport/glyph_bitmaps.h"
#include "graphicsimport/pdf_document.h"
#include "graphicsimport/svg_converter.h"
#include "rtl/strings.h"
#include "rtl/threading.h"

#include <stdlib.h>
#include <time.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <system_error>
#include <vector>

namespace {

constexpr int kPages = 5800;
constexpr int kPagesPerNode = 100;
constexpr int kNodes = kPages / kPagesPerNode;

double WallSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double MedianWall(const std::function<void()>& work) {
    std::vector<double> rounds;
    for (int k = 0; k < 5; ++k) {
        const double start = WallSeconds();
        work();
        rounds.push_back(WallSeconds() - start);
    }
    std::sort(rounds.begin(), rounds.end());
    return rounds[2];
}

std::string Deflated(const std::string& text) {
    uLongf size = compressBound(static_cast<uLong>(text.size()));
    std::string out(size, '\0');
    compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(text.data()),
              static_cast<uLong>(text.size()), 6);
    out.resize(size);
    return out;
}

// A page of random closed paths: about 4 KB deflated.
std::string PageContent(std::mt19937& random) {
    std::uniform_int_distribution<int> coordinate(0, 6000);
    std::string text;
    char part[96];
    for (int path = 0; path < 60; ++path) {
        std::snprintf(part, sizeof part, "%d.%d %d.%d m\n", coordinate(random) / 10, coordinate(random) % 10,
                      coordinate(random) / 10, coordinate(random) % 10);
        text += part;
        for (int segment = 0; segment < 4; ++segment) {
            std::snprintf(part, sizeof part, "%d.%d %d.%d %d %d.%d %d c\n", coordinate(random) / 10,
                          coordinate(random) % 10, coordinate(random) / 10, coordinate(random) % 10,
                          coordinate(random) / 10, coordinate(random) / 10, coordinate(random) % 10,
                          coordinate(random) / 10);
            text += part;
        }
        text += "h f\n";
    }
    return Deflated(text);
}

// Object numbers: 1 catalog, 2 the page tree's root, 3 .. 2 + kNodes its nodes, then page i and its
// content.
int PageObject(int page) {
    return 3 + kNodes + 2 * page;
}

std::vector<std::string> Objects() {
    std::mt19937 random(7);
    std::vector<std::string> objects(static_cast<size_t>(PageObject(kPages)));
    objects[1] = "<< /Type /Catalog /Pages 2 0 R >>";
    std::string kids;
    for (int node = 0; node < kNodes; ++node) {
        kids += std::to_string(3 + node) + " 0 R ";
        std::string pages;
        for (int page = node * kPagesPerNode; page < (node + 1) * kPagesPerNode; ++page) {
            pages += std::to_string(PageObject(page)) + " 0 R ";
        }
        objects[static_cast<size_t>(3 + node)] = "<< /Type /Pages /Parent 2 0 R /Count " +
                                                 std::to_string(kPagesPerNode) + " /Kids [" + pages + "] >>";
    }
    objects[2] = "<< /Type /Pages /Count " + std::to_string(kPages) + " /MediaBox [0 0 600 600] /Kids [" +
                 kids + "] >>";
    for (int page = 0; page < kPages; ++page) {
        const int number = PageObject(page);
        objects[static_cast<size_t>(number)] = "<< /Type /Page /Parent " +
                                               std::to_string(3 + page / kPagesPerNode) + " 0 R /Contents " +
                                               std::to_string(number + 1) + " 0 R >>";
        const std::string content = PageContent(random);
        objects[static_cast<size_t>(number + 1)] = "<< /Length " + std::to_string(content.size()) +
                                                   " /Filter /FlateDecode >>\nstream\n" + content +
                                                   "\nendstream";
    }
    return objects;
}

bool IsContentObject(int number) {
    return number > PageObject(0) && (number - PageObject(0)) % 2 == 1;
}

// Every object at the top level, found through a cross-reference table.
std::string TablePdf(const std::vector<std::string>& objects) {
    std::string pdf = "%PDF-1.4\n";
    std::vector<size_t> offsets(objects.size(), 0);
    for (size_t n = 1; n < objects.size(); ++n) {
        offsets[n] = pdf.size();
        pdf += std::to_string(n) + " 0 obj\n" + objects[n] + "\nendobj\n";
    }
    const size_t table = pdf.size();
    pdf += "xref\n0 " + std::to_string(objects.size()) + "\n0000000000 65535 f \n";
    char entry[24];
    for (size_t n = 1; n < objects.size(); ++n) {
        std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offsets[n]);
        pdf += entry;
    }
    pdf += "trailer\n<< /Size " + std::to_string(objects.size()) + " /Root 1 0 R >>\nstartxref\n" +
           std::to_string(table) + "\n%%EOF\n";
    return pdf;
}

// The dictionaries in object streams of 100 objects each, the content streams at the top level, found
// through a cross-reference stream whose rows are PNG Up rows.
std::string StreamPdf(const std::vector<std::string>& objects) {
    std::string pdf = "%PDF-1.5\n";
    const int count = static_cast<int>(objects.size());
    // Type, field 2, field 3 per object; the object streams and the cross-reference stream follow.
    std::vector<std::array<uint32_t, 3>> rows(static_cast<size_t>(count), {0, 0, 65535});
    std::vector<int> packed;
    for (int n = 1; n < count; ++n) {
        if (IsContentObject(n)) {
            rows[static_cast<size_t>(n)] = {1, static_cast<uint32_t>(pdf.size()), 0};
            pdf += std::to_string(n) + " 0 obj\n" + objects[static_cast<size_t>(n)] + "\nendobj\n";
        } else {
            packed.push_back(n);
        }
    }
    int next = count;
    for (size_t first = 0; first < packed.size(); first += 100) {
        const size_t last = std::min(packed.size(), first + 100);
        std::string header;
        std::string body;
        for (size_t i = first; i < last; ++i) {
            header += std::to_string(packed[i]) + " " + std::to_string(body.size()) + " ";
            body += objects[static_cast<size_t>(packed[i])] + "\n";
            rows[static_cast<size_t>(packed[i])] = {2, static_cast<uint32_t>(next),
                                                    static_cast<uint32_t>(i - first)};
        }
        const std::string data = Deflated(header + body);
        rows.push_back({1, static_cast<uint32_t>(pdf.size()), 0});
        pdf += std::to_string(next) + " 0 obj\n<< /Type /ObjStm /N " + std::to_string(last - first) +
               " /First " + std::to_string(header.size()) + " /Length " + std::to_string(data.size()) +
               " /Filter /FlateDecode >>\nstream\n" + data + "\nendstream\nendobj\n";
        ++next;
    }
    const size_t xref = pdf.size();
    rows.push_back({1, static_cast<uint32_t>(xref), 0});
    std::string raw;
    std::string previous(7, '\0');
    for (const auto& row : rows) {
        const char fields[7] = {static_cast<char>(row[0]),       static_cast<char>(row[1] >> 24),
                                static_cast<char>(row[1] >> 16), static_cast<char>(row[1] >> 8),
                                static_cast<char>(row[1]),       static_cast<char>(row[2] >> 8),
                                static_cast<char>(row[2])};
        raw += '\2';
        for (int i = 0; i < 7; ++i) {
            raw += static_cast<char>(fields[i] - previous[static_cast<size_t>(i)]);
        }
        previous.assign(fields, 7);
    }
    const std::string data = Deflated(raw);
    pdf +=
        std::to_string(next) + " 0 obj\n<< /Type /XRef /Size " + std::to_string(next + 1) +
        " /W [1 4 2] /Root 1 0 R /Filter /FlateDecode /DecodeParms << /Predictor 12 /Columns 7 >> /Length " +
        std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream\nendobj\nstartxref\n" +
        std::to_string(xref) + "\n%%EOF\n";
    return pdf;
}

void BenchFirstPage(const char* title, const std::filesystem::path& file) {
    int32_t contours = 0;
    bool boxValid = false;
    const double ours = MedianWall([&] {
        qm::TPSDocument document;
        document.LoadFromFile(qm::Utf8ToUtf16(file.string()));
        qm::TOutlineContours outline;
        qm::ConvertContentStreamToContours(document.ContentsStream, outline, false);
        contours = outline.Count();
        boxValid = document.TheBoundingBoxValid;
    });
    const std::string command = "pdfinfo -f 1 -l 1 -box '" + file.string() + "' > /dev/null 2>&1";
    const double peer = MedianWall([&] { std::system(command.c_str()); });
    std::printf("%s, %.1f MB, first page (%d contours, box %s)\n", title,
                static_cast<double>(std::filesystem::file_size(file)) / 1e6, contours,
                boxValid ? "valid" : "missing");
    std::printf("  wall clock: ours %.4f s (target under 0.1 s: %s), pdfinfo -f 1 -l 1 %.4f s, ratio %.2fx\n",
                ours, ours < 0.1 ? "met" : "missed", peer, ours > 0 ? peer / ours : 0);
}

constexpr char kDejaVuSans[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Path data times, in seconds of processor time: ours and the peer's; 0 for the peer when it could not run.
struct TPathDataTimes {
    double Ours = 0;
    double Peer = 0;
    size_t Paths = 0;
    size_t Points = 0;
};

TPathDataTimes TimePathData() {
    TPathDataTimes times;
    const std::string list = "/tmp/qm_bench_svg_paths_" + std::to_string(::getpid()) + ".txt";
    times.Peer = qm::bench::PythonPeerSeconds(std::string(QM_PYTHON) + " '" + QM_BENCH_SOURCE_DIR +
                                              "/svg_path_peer.py' '" + kDejaVuSans + "' '" + list + "'");
    std::vector<std::string> paths;
    {
        std::ifstream in(list);
        for (std::string line; std::getline(in, line);) {
            paths.push_back(line);
        }
    }
    std::remove(list.c_str());
    times.Paths = paths.size();
    times.Ours = qm::bench::Median5([&] {
        size_t points = 0;
        for (const std::string& d : paths) {
            qm::TSVGConverter converter;
            converter.ParsePathData(d);
            for (const qm::TContour* contour : converter.Contours()) {
                points += static_cast<size_t>(contour->Count());
            }
        }
        times.Points = points;
    });
    return times;
}

void BenchPathData() {
    const TPathDataTimes pathData = TimePathData();
    std::printf("SVG path data (medians of 5), %zu paths of DejaVu Sans (%zu points)\n", pathData.Paths,
                pathData.Points);
    std::printf("  processor time: ours %.4f s, parse_path %.4f s, parse_path/ours %.1fx (target 20x: %s)\n",
                pathData.Ours, pathData.Peer, pathData.Ours > 0 ? pathData.Peer / pathData.Ours : 0.0,
                pathData.Ours > 0 && pathData.Peer / pathData.Ours >= 20 ? "met" : "missed");
}

bool BenchPdf() {
    std::string pattern = (std::filesystem::temp_directory_path() / "bench_graphics_import_XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        return false;
    }
    const std::filesystem::path folder = pattern;
    const std::vector<std::string> objects = Objects();
    const std::filesystem::path table = folder / "table.pdf";
    const std::filesystem::path streams = folder / "streams.pdf";
    std::ofstream(table, std::ios::binary) << TablePdf(objects);
    std::ofstream(streams, std::ios::binary) << StreamPdf(objects);
    std::printf("PDF reader (medians of 5)\n");
    BenchFirstPage("cross-reference table", table);
    BenchFirstPage("object streams and a cross-reference stream", streams);
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    return true;
}

constexpr int kRuns = 5;

double ProcessSecondsNow() {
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

constexpr int32_t kTracedGlyphs = 200;
// Pixels per em of the glyph bitmaps: glyphs of about 500 pixels, as a scanned drawing is traced.
double gTracingPixelsPerEm = 700;

bool BenchTracing() {
    const double kTracingPixelsPerEm = gTracingPixelsPerEm;
    auto imported = qm::fontio_test::ImportFile(kDejaVuSans);
    qm::TFontContainer& font = *imported->Font;
    const double scale = kTracingPixelsPerEm / font.GlobalMetrics()->fUnitsPerEm;
    TBenchFolder folder;
    std::vector<std::unique_ptr<qm::TCanvasBitmap>> bitmaps;
    std::vector<std::string> potrace = {"potrace", "-b", "svg"};
    int64_t pixels = 0;
    for (int32_t index = 0; index < font.Count() && static_cast<int32_t>(bitmaps.size()) < kTracedGlyphs;
         ++index) {
        auto bitmap = std::make_unique<qm::TCanvasBitmap>();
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
        const double start = ProcessSecondsNow();
        for (const auto& bitmap : bitmaps) {
            qm::TBitmapToContours tracer;
            tracer.ConversionBitmapOrg() = *bitmap;
            tracer.SetMultiplier(1);
            tracer.ExecuteWithoutMultiThreadingEx();
            if (tracer.FinishedState() != qm::TProgressThreadState::tfCompleted) {
                std::fprintf(stderr, "tracing failed: %s\n", qm::Utf16ToUtf8(tracer.FinishedText()).c_str());
                return false;
            }
            contours += tracer.Contours().Count();
        }
        ours.push_back(ProcessSecondsNow() - start);
        const double seconds = qm::bench::ChildSeconds(potrace);
        if (seconds < 0) {
            std::fprintf(stderr, "potrace could not be run\n");
            return false;
        }
        theirs.push_back(seconds);
    }
    const double oursMedian = qm::bench::Median(ours);
    const double theirsMedian = qm::bench::Median(theirs);
    std::printf("tracing: %zu glyph bitmaps at %.0f pixels per em (%.1f Mpixels, %lld contours)\n",
                bitmaps.size(), kTracingPixelsPerEm, pixels / 1e6, static_cast<long long>(contours));
    std::printf("  ours %.3f s, potrace %.3f s: %.2fx potrace\n", oursMedian, theirsMedian,
                theirsMedian / oursMedian);
    return true;
}

// The contours of the glyph bitmaps at aPixelsPerEm under the given options, every coordinate exact.
void DumpTracing(std::FILE* aFile, qm::TFontContainer& aFont, double aPixelsPerEm, int32_t aSmoothFilter,
                 int32_t aErode) {
    const double scale = aPixelsPerEm / aFont.GlobalMetrics()->fUnitsPerEm;
    int32_t traced = 0;
    for (int32_t index = 0; index < aFont.Count() && traced < kTracedGlyphs; ++index) {
        qm::TCanvasBitmap bitmap;
        if (!qm::testing::DrawGlyphBitmap(aFont, index, scale, bitmap)) {
            continue;
        }
        ++traced;
        qm::TBitmapToContours tracer;
        tracer.ConversionBitmapOrg() = bitmap;
        tracer.SetMultiplier(1);
        tracer.SetSmoothFilter(aSmoothFilter);
        tracer.SetErode(aErode);
        tracer.ExecuteWithoutMultiThreadingEx();
        std::fprintf(aFile, "glyph %d at %.0f, smoothing %d, erode %d: state %d\n", index, aPixelsPerEm,
                     aSmoothFilter, aErode, static_cast<int>(tracer.FinishedState()));
        const qm::TOutlineContours& contours = tracer.Contours();
        for (int32_t c = 0; c < contours.Count(); ++c) {
            const qm::TContour& contour = *contours.Items(c);
            std::fprintf(aFile, "contour %d\n", contour.Count());
            for (int32_t i = 0; i < contour.Count(); ++i) {
                const qm::TTrueTypePoint& point = *contour.Items(i);
                std::fprintf(aFile, "%a %a %d\n", point.Coordinate.X, point.Coordinate.Y,
                             point.OnCurve ? 1 : 0);
            }
        }
    }
}

bool DumpTracing(const char* aPath) {
    auto imported = qm::fontio_test::ImportFile(kDejaVuSans);
    qm::TFontContainer& font = *imported->Font;
    std::FILE* file = std::fopen(aPath, "w");
    if (file == nullptr) {
        std::perror(aPath);
        return false;
    }
    DumpTracing(file, font, gTracingPixelsPerEm, 0, 0);
    for (const double pixelsPerEm : {40.0, 150.0}) {
        for (int32_t smoothFilter = 0; smoothFilter <= 2; ++smoothFilter) {
            for (int32_t erode = -1; erode <= 1; ++erode) {
                DumpTracing(file, font, pixelsPerEm, smoothFilter, erode);
            }
        }
    }
    DumpTracing(file, font, 1500, 1, 0);
    return std::fclose(file) == 0;
}

struct TSection {
    const char* fName;
    std::function<bool()> fRun;
};

} // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    qm::TMainThreadQueue::InitMainThread();
    if (argc >= 3 && std::string(argv[1]) == "tracing-dump") {
        return DumpTracing(argv[2]) ? 0 : 1;
    }
    if (argc >= 3) {
        gTracingPixelsPerEm = std::atof(argv[2]);
    }
    const TSection sections[] = {{"pdf", BenchPdf},
                                 {"svg",
                                  [] {
                                      BenchPathData();
                                      return true;
                                  }},
                                 {"tracing", BenchTracing}};
    bool ok = true;
    for (const TSection& section : sections) {
        if (argc < 2 || std::string(argv[1]) == section.fName) {
            ok = section.fRun() && ok;
        }
    }
    return ok ? 0 : 1;
}
