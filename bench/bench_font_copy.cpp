// The copy of a whole font (TFontContainer::AssignQM14, the private copy the exporters work on) beside
// fontTools, processor time, medians of 5 rounds in one run:
// - DejaVu Sans, imported once, copied into a new font container, beside copy.deepcopy of the fontTools
//   TTFont after ensureDecompiled() (bench/font_copy_peer.py times itself); the goal: at least 10x;
// - member 0 of Noto Sans CJK Regular (65,535 glyphs, CFF) imported and copied, and the peak resident
//   memory of a process that does just that (a child run of this program, so that nothing else counts);
//   the goal: under 1 GiB.
#include "python_peer.h"

#include "fontcontainer/font_container.h"
#include "fontdata/records/table_records.h"
#include "fontio/sfnt_importer.h"
#include "rtl/streams.h"
#include "rtl/strings.h"

#include <sys/resource.h>

#include <cstdio>
#include <memory>
#include <string>

using qm::bench::PythonPeerSeconds;

namespace {

constexpr char kDejaVuSans[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr char kNotoSansCJK[] = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";

// The font's first member (a collection's member 0) imported without automatic glyph names.
std::unique_ptr<qm::TFontContainer> Imported(const char* aPath) {
    qm::TMemoryStream stream;
    stream.LoadFromFile(qm::Utf8ToUtf16(aPath));
    stream.SetPosition(0);
    int64_t offset = 0;
    if (qm::IsCollectionAt(stream)) {
        qm::TCollectionDirectory collection;
        if (!qm::ReadCollectionDirectory(stream, collection).empty() ||
            collection.TableDirectoryOffsets.empty()) {
            return nullptr;
        }
        offset = collection.TableDirectoryOffsets[0];
    }
    auto font = std::make_unique<qm::TFontContainer>();
    qm::TOpenTypeImporter importer(font.get());
    importer.SetFixGlyphNames(qm::TFixGlyphNames::fgnNever);
    stream.SetPosition(offset);
    importer.ImportFromStream(stream, qm::TImportContext::Normal);
    return font;
}

// Freeing is not timed, on either side: the peer keeps its copies, and each copy here is freed after its
// round's clock has stopped (one at a time, so the CJK member's copies do not pile up).
double MedianCopySeconds(qm::TFontContainer& aFont) {
    std::unique_ptr<qm::TFontContainer> copy;
    return qm::bench::Median5([&] { copy->AssignQM14(aFont); },
                              [&] {
                                  copy.reset();
                                  copy = std::make_unique<qm::TFontContainer>();
                              });
}
std::string Peer(const char* aFont) {
    return std::string(QM_PYTHON) + " '" + QM_BENCH_SOURCE_DIR + "/font_copy_peer.py' '" + aFont +
           "' 2>/dev/null";
}

} // namespace

// Arguments: none (the figures), "rss" (import and copy the CJK member once and print the peak resident
// memory in KiB and the glyph count: the child run), "copy N PATH" (N copies and nothing else, for a
// profiler).
int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "rss") {
        auto font = Imported(kNotoSansCJK);
        if (font == nullptr) {
            return 1;
        }
        qm::TFontContainer copy;
        copy.AssignQM14(*font);
        rusage usage{};
        ::getrusage(RUSAGE_SELF, &usage);
        std::printf("%ld %d\n", usage.ru_maxrss, copy.Count());
        return 0;
    }
    if (mode == "copy" && argc > 3) {
        auto font = Imported(argv[3]);
        if (font == nullptr) {
            return 1;
        }
        for (int k = std::atoi(argv[2]); k > 0; --k) {
            qm::TFontContainer copy;
            copy.AssignQM14(*font);
        }
        return 0;
    }

    bool ok = true;
    {
        auto font = Imported(kDejaVuSans);
        const double ours = MedianCopySeconds(*font);
        const double fontTools = PythonPeerSeconds(Peer(kDejaVuSans));
        const double ratio = ours > 0 ? fontTools / ours : 0.0;
        std::printf("copy %-52s %5d glyphs   ours %9.3f ms   fontTools deepcopy %9.3f ms   "
                    "fontTools/ours %.1f (goal 10)\n",
                    kDejaVuSans, font->Count(), ours * 1e3, fontTools * 1e3, ratio);
        ok = ok && fontTools > 0;
    }
    {
        auto font = Imported(kNotoSansCJK);
        if (font != nullptr) {
            const double ours = MedianCopySeconds(*font);
            std::printf("copy %-52s %5d glyphs   ours %9.3f ms\n", kNotoSansCJK, font->Count(), ours * 1e3);
        } else {
            ok = false;
        }
    }
    const std::string child = std::string("'") + argv[0] + "' rss";
    long peakKiB = 0;
    int glyphs = 0;
    if (FILE* pipe = ::popen(child.c_str(), "r")) {
        if (std::fscanf(pipe, "%ld %d", &peakKiB, &glyphs) != 2) {
            peakKiB = 0;
        }
        ok = ::pclose(pipe) == 0 && ok;
    }
    std::printf("peak resident memory importing and copying %s member 0 (%d glyphs): %.1f MiB (limit 1024 "
                "MiB)\n",
                kNotoSansCJK, glyphs, peakKiB / 1024.0);
    return ok && peakKiB > 0 ? 0 : 1;
}
