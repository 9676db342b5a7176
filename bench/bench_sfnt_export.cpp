// Writing fonts beside fontTools and FontForge, processor time, medians of 5 rounds in one run:
// - DejaVu Sans imported and edited (a glyph renamed, an advance and a point changed, the family renamed,
//   a character added), then exported as a static TrueType font into memory (the preparation of the working
//   copy and the table building and layout, TOpenTypeExporter), beside fontTools' save() of the decompiled
//   font and FontForge's generate() of the opened font (neither timing its loading);
// - the peak resident memory of a process that imports member 0 of Noto Sans CJK Regular (65,535 glyphs)
//   and exports it once as TrueType (a child run of this program, so that nothing else counts);
// - every font of fonts-noto-core imported and exported, beside fontTools' load, ensureDecompiled() and
//   save() and FontForge's open and generate(): the median and the lowest ratio of each peer.
#include "python_peer.h"

#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontdata/names/localized_names.h"
#include "fontdata/records/global_metrics.h"
#include "fontio/export_options.h"
#include "fontio/sfnt_exporter.h"
#include "fontio/sfnt_importer.h"
#include "foundation/application_settings.h"
#include "geometry/outline_contours.h"
#include "outline/glyph_layers.h"
#include "outline/outline_base.h"
#include "outline/outline_element_list.h"
#include "outline/outline_elements.h"
#include "outline/outline_metrics.h"
#include "rtl/streams.h"
#include "rtl/strings.h"
#include "variation/named_instances.h"

#include <sys/resource.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

using qm::bench::Median5;
using qm::bench::PythonPeerSeconds;
using qm::bench::ReadCommandOutput;

namespace {

constexpr char kDejaVuSans[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr char kNotoSansCJK[] = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
constexpr char kNotoCore[] = "/usr/share/fonts/truetype/noto";

std::vector<std::string> NotoCoreFonts() {
    std::vector<std::string> fonts;
    for (const auto& entry : std::filesystem::directory_iterator(kNotoCore)) {
        fonts.push_back(entry.path().string());
    }
    std::sort(fonts.begin(), fonts.end());
    return fonts;
}

void Import(const char* aPath, qm::TFontContainer& aFont) {
    qm::TOpenTypeImporter importer(&aFont);
    importer.SetFixGlyphNames(qm::TFixGlyphNames::fgnNever);
    importer.ImportFromFile(qm::Utf8ToUtf16(aPath));
}

void Edit(qm::TFontContainer& aFont) {
    aFont.RunInsideUpdate(false, [&] {
        aFont.Items(36)->SetName(u"A.edited");
        aFont.Items(37)->Layers()->DefaultMaster()->Metrics()->InitAW(1500);
        qm::TOutlineBase* outline = aFont.Items(38)->Layers()->DefaultMaster()->Outline();
        outline->Elements().Items(0)->AsPath()->Contour().Items(0)->Coordinate.X += 10;
        outline->Changed();
        aFont.Items(38)->Layers()->Changed();
        aFont.GlobalMetrics()->FontName().SetDefaultName(u"Quill Edited");
        aFont.GetDefaultVarInstance()->fNameFontFamily.SetDefaultName(u"Quill Edited");
        aFont.AddCharacter(0xE000, 36);
    });
}

// One static TrueType export of the document; the bytes written. With aSteps, the processor time at each
// progress report.
int64_t ExportOnce(qm::TFontContainer& aFont, bool aSteps = false, qm::TMemoryStream* aBytes = nullptr,
                   const std::string& aKind = "ttf") {
    qm::TCustomTTFExportOptions options;
    options.ExportVar = aKind == "var" ? qm::TExportVar::evVariable : qm::TExportVar::evSingleInstance;
    options.ExportAsCFF = aKind == "otf";
    options.IncludeGlyphNames = qm::TGlyphNameStyle::gnsProduction;
    qm::TOpenTypeExporter exporter(&aFont, &options, nullptr);
    const double start = qm::bench::ProcessSeconds();
    if (aSteps) {
        exporter.fOnProgress = [&](qm::TObjectEx*, const std::u16string& aText, int32_t aPercentage, bool) {
            rusage usage{};
            ::getrusage(RUSAGE_SELF, &usage);
            std::printf("%8.2f ms  %7.1f MiB peak  %3d%%  %s\n", (qm::bench::ProcessSeconds() - start) * 1e3,
                        usage.ru_maxrss / 1024.0, aPercentage, qm::Utf16ToUtf8(aText).c_str());
        };
    }
    if (aKind == "var") {
        exporter.PrepareVariableFont(-1);
    } else {
        exporter.PrepareSingleInstance();
    }
    qm::TMemoryStream own;
    qm::TMemoryStream& out = aBytes != nullptr ? *aBytes : own;
    exporter.SaveToStream(out);
    return out.Size();
}

std::string Peer(const char* aMode, const std::string& aPath) {
    return std::string(QM_PYTHON) + " '" + QM_BENCH_SOURCE_DIR + "/sfnt_export_peer.py' " + aMode + " '" +
           aPath + "' 2>/dev/null";
}

double MedianOf(std::vector<double> aValues) {
    if (aValues.empty()) {
        return 0;
    }
    std::sort(aValues.begin(), aValues.end());
    return aValues[aValues.size() / 2];
}

} // namespace

// Arguments: none (every figure), "rss" (import and export the CJK member once and print the peak resident
// memory in KiB: the child run), "export N PATH" (N exports of the imported font, for a profiler),
// "roundtrip N PATH" (N imports and exports of the font, what the sweep times, for a profiler), "ours"
// [TEXT] (the sweep's own side alone: the median milliseconds of every font, or of those whose path
// holds TEXT), "sweep"
// (only the fonts-noto-core figures), "quick" (all but those), "steps PATH" (one export, the processor time
// at every progress report), "bytes PATH OUT KIND" (one export written to OUT, to compare outputs; KIND
// "ttf", "edited" (the edits above first), "otf" or "var"), "digests [KIND]" (every font of fonts-noto-core
// exported once, a line "PATH BYTES FNV-1a-64" each, to compare outputs before and after a change).
int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "rss") {
        qm::TFontContainer font;
        Import(kNotoSansCJK, font);
        const int64_t written = ExportOnce(font);
        rusage usage{};
        ::getrusage(RUSAGE_SELF, &usage);
        std::printf("%ld %d %lld\n", usage.ru_maxrss, font.Count(), static_cast<long long>(written));
        return 0;
    }
    if (mode == "steps" && argc > 2) {
        qm::TFontContainer font;
        Import(argv[2], font);
        {
            rusage usage{};
            ::getrusage(RUSAGE_SELF, &usage);
            std::printf("imported: %.1f MiB peak\n", usage.ru_maxrss / 1024.0);
        }
        ExportOnce(font, true);
        return 0;
    }
    if (mode == "bytes" && argc > 4) {
        qm::TFontContainer font;
        Import(argv[2], font);
        const std::string kind = argv[4];
        if (kind == "edited") {
            Edit(font);
        }
        qm::TMemoryStream out;
        ExportOnce(font, false, &out, kind);
        out.SaveToFile(qm::Utf8ToUtf16(argv[3]));
        return 0;
    }
    if (mode == "digests") {
        const std::string kind = argc > 2 ? argv[2] : "ttf";
        for (const std::string& path : NotoCoreFonts()) {
            try {
                qm::TFontContainer font;
                Import(path.c_str(), font);
                qm::TMemoryStream out;
                ExportOnce(font, false, &out, kind);
                uint64_t hash = 14695981039346656037ULL;
                const uint8_t* bytes = out.Memory();
                for (int64_t k = 0; k < out.Size(); ++k) {
                    hash = (hash ^ bytes[k]) * 1099511628211ULL;
                }
                std::printf("%s %lld %016llx\n", path.c_str(), static_cast<long long>(out.Size()),
                            static_cast<unsigned long long>(hash));
            } catch (const std::exception& e) {
                std::printf("%s failed: %s\n", path.c_str(), e.what());
            }
        }
        return 0;
    }
    if (mode == "ours") {
        for (const std::string& path : NotoCoreFonts()) {
            if (argc > 2 && path.find(argv[2]) == std::string::npos) {
                continue;
            }
            const double ours = Median5([&] {
                qm::TFontContainer font;
                Import(path.c_str(), font);
                ExportOnce(font);
            });
            std::printf("%s %.3f\n", path.c_str(), ours * 1e3);
        }
        return 0;
    }
    if (mode == "roundtrip" && argc > 3) {
        for (int k = std::atoi(argv[2]); k > 0; --k) {
            qm::TFontContainer font;
            Import(argv[3], font);
            ExportOnce(font);
        }
        return 0;
    }
    if (mode == "export" && argc > 3) {
        qm::TFontContainer font;
        Import(argv[3], font);
        for (int k = std::atoi(argv[2]); k > 0; --k) {
            ExportOnce(font);
        }
        return 0;
    }
    bool ok = true;
    if (mode != "sweep") {
        qm::TFontContainer font;
        Import(kDejaVuSans, font);
        Edit(font);
        int64_t written = 0;
        const double ours = Median5([&] { written = ExportOnce(font); });
        const double fontTools = PythonPeerSeconds(Peer("save", kDejaVuSans));
        const double fontForge = PythonPeerSeconds(Peer("generate", kDejaVuSans));
        std::printf(
            "export of edited %-40s ours %8.3f ms   fontTools save %8.3f ms (x%.1f)   FontForge generate "
            "%8.3f ms (x%.1f)   (%lld bytes)\n",
            kDejaVuSans, ours * 1e3, fontTools * 1e3, ours > 0 ? fontTools / ours : 0.0, fontForge * 1e3,
            ours > 0 ? fontForge / ours : 0.0, static_cast<long long>(written));
        ok = ok && fontTools > 0 && fontForge > 0;

        const std::string child = std::string("'") + argv[0] + "' rss";
        long peakKiB = 0;
        int glyphs = 0;
        long long bytes = 0;
        if (FILE* pipe = ::popen(child.c_str(), "r")) {
            if (std::fscanf(pipe, "%ld %d %lld", &peakKiB, &glyphs, &bytes) != 3) {
                peakKiB = 0;
            }
            ok = ::pclose(pipe) == 0 && ok;
        }
        std::printf(
            "peak resident memory importing and exporting %s member 0 (%d glyphs, %lld bytes): %.1f MiB "
            "(limit 1024 MiB)\n",
            kNotoSansCJK, glyphs, bytes, peakKiB / 1024.0);
        ok = ok && peakKiB > 0;
    }
    if (mode == "sweep" || mode.empty()) {
        const std::vector<std::string> fonts = NotoCoreFonts();
        const std::filesystem::path list =
            std::filesystem::temp_directory_path() / "bench_sfnt_export_fonts.txt";
        {
            std::ofstream out(list);
            for (const std::string& path : fonts) {
                out << path << "\n";
            }
        }
        std::map<std::string, std::pair<double, double>> peers;
        const std::string peerOutput = ReadCommandOutput(Peer("sweep", list.string()));
        size_t at = 0;
        while (at < peerOutput.size()) {
            const size_t end = std::min(peerOutput.find('\n', at), peerOutput.size());
            const std::string line = peerOutput.substr(at, end - at);
            at = end + 1;
            const size_t second = line.rfind(' ');
            const size_t first = second == std::string::npos ? second : line.rfind(' ', second - 1);
            if (first == std::string::npos) {
                continue;
            }
            peers[line.substr(0, first)] = {std::atof(line.substr(first + 1, second - first - 1).c_str()),
                                            std::atof(line.substr(second + 1).c_str())};
        }
        std::vector<double> toFontTools;
        std::vector<double> toFontForge;
        std::vector<std::pair<double, std::string>> byFontForge;
        std::string lowestFontTools;
        std::string lowestFontForge;
        int32_t failed = 0;
        for (const std::string& path : fonts) {
            double ours = 0;
            try {
                ours = Median5([&] {
                    qm::TFontContainer font;
                    Import(path.c_str(), font);
                    ExportOnce(font);
                });
            } catch (const std::exception& e) {
                std::printf("  %s: %s\n", path.c_str(), e.what());
                ++failed;
                continue;
            }
            const auto peer = peers.find(path);
            if (peer == peers.end() || ours <= 0) {
                continue;
            }
            std::printf("  %-70s ours %8.2f ms   fontTools x%5.1f   FontForge x%5.1f\n", path.c_str(),
                        ours * 1e3, peer->second.first > 0 ? peer->second.first / ours : 0.0,
                        peer->second.second > 0 ? peer->second.second / ours : 0.0);
            if (peer->second.first > 0) {
                toFontTools.push_back(peer->second.first / ours);
                if (toFontTools.back() <= *std::min_element(toFontTools.begin(), toFontTools.end())) {
                    lowestFontTools = path;
                }
            }
            if (peer->second.second > 0) {
                toFontForge.push_back(peer->second.second / ours);
                byFontForge.emplace_back(toFontForge.back(), path);
                if (toFontForge.back() <= *std::min_element(toFontForge.begin(), toFontForge.end())) {
                    lowestFontForge = path;
                }
            }
        }
        std::printf(
            "fonts-noto-core, %zu fonts (%d not exported): import+export against fontTools load+save "
            "median x%.1f, lowest x%.1f (%s); against FontForge open+generate median x%.1f, lowest x%.1f "
            "(%s)\n",
            fonts.size(), failed, MedianOf(toFontTools),
            toFontTools.empty() ? 0.0 : *std::min_element(toFontTools.begin(), toFontTools.end()),
            lowestFontTools.c_str(), MedianOf(toFontForge),
            toFontForge.empty() ? 0.0 : *std::min_element(toFontForge.begin(), toFontForge.end()),
            lowestFontForge.c_str());
        std::sort(byFontForge.begin(), byFontForge.end());
        std::printf("the ten lowest against FontForge:\n");
        for (size_t k = 0; k < byFontForge.size() && k < 10; ++k) {
            std::printf("  x%.2f  %s\n", byFontForge[k].first, byFontForge[k].second.c_str());
        }
        ok = ok && !toFontTools.empty();
    }
    return ok ? 0 : 1;
}
