// Opening a font file beside fontTools, processor time, medians of 5 rounds in one run:
// - DejaVu Sans (TrueType) and member 0 of Noto Sans CJK Regular (a collection; 65,535 glyphs, CFF)
//   imported from memory into a new font container (TOpenTypeImporter, context Normal, no automatic
//   glyph names), beside TTFont(f) and f.ensureDecompiled(), for CFF also every glyph drawn into a
//   BoundsPen (bench/sfnt_import_peer.py times itself);
// - the CJK member imported with automatic glyph names, as the editor opens fonts (naming asks every
//   substitution for all glyphs in one walk; glyph by glyph it took minutes);
// - DejaVu Sans imported and saved again (ExportToStream into memory, the outlines read, every glyph kept),
//   beside fontTools' load,
//   ensureDecompiled() and save(), and FontForge's open and generate (python3-fontforge);
// - the peak resident memory of a process that imports the CJK member once (a child run of this
//   program, so that nothing else counts).
#include "python_peer.h"

#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontdata/records/table_records.h"
#include "fontio/export_options.h"
#include "fontio/sfnt_exporter.h"
#include "fontio/sfnt_importer.h"
#include "foundation/application_settings.h"
#include "geometry/outline_contours.h"
#include "layout/model/feature_set.h"
#include "outline/glyph_layer.h"
#include "outline/glyph_layers.h"
#include "outline/outline_base.h"
#include "outline/outline_element_list.h"
#include "outline/outline_elements.h"
#include "outline/outline_metrics.h"
#include "rtl/streams.h"
#include "rtl/strings.h"
#include "variation/base_layers.h"
#include "variation/font_masters.h"

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using qm::bench::Median5;
using qm::bench::PythonPeerSeconds;

namespace {

constexpr char kDejaVuSans[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr char kNotoSansCJK[] = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";

std::unique_ptr<qm::TMemoryStream> FileStream(const char* aPath) {
    auto stream = std::make_unique<qm::TMemoryStream>();
    stream->LoadFromFile(qm::Utf8ToUtf16(aPath));
    return stream;
}

// The offset of member aNumber's table directory in a collection; 0 for a plain font, -1 for a member
// that the collection does not list.
int64_t MemberOffset(qm::TMemoryStream& aStream, int32_t aNumber) {
    aStream.SetPosition(0);
    if (!qm::IsCollectionAt(aStream)) {
        return 0;
    }
    qm::TCollectionDirectory collection;
    if (!qm::ReadCollectionDirectory(aStream, collection).empty() || aNumber < 0 ||
        static_cast<size_t>(aNumber) >= collection.TableDirectoryOffsets.size()) {
        return -1;
    }
    return collection.TableDirectoryOffsets[static_cast<size_t>(aNumber)];
}

// One import of the font whose offset table is at aOffset (with automatic glyph names, as the editor
// opens fonts, or without); the glyph count.
int32_t ImportOnce(qm::TMemoryStream& aStream, int64_t aOffset,
                   qm::TFixGlyphNames aFixGlyphNames = qm::TFixGlyphNames::fgnNever) {
    qm::TFontContainer font;
    qm::TOpenTypeImporter importer(&font);
    importer.SetFixGlyphNames(aFixGlyphNames);
    aStream.SetPosition(aOffset);
    importer.ImportFromStream(aStream, qm::TImportContext::Normal);
    return font.Count();
}

// The imported font saved again as the editor saves a font opened: the outlines it was read with,
// variable when it is, production glyph names, every glyph kept.
void ExportImported(const qm::TOpenTypeImporter& aImporter, qm::TFontContainer& aFont, qm::TStream& aOut) {
    qm::TCustomTTFExportOptions options;
    options.ExportVar = aFont.IsVariable() ? qm::TExportVar::evVariable : qm::TExportVar::evSingleInstance;
    options.ExportAsCFF = aImporter.Version() == qm::TOpenTypeExporter::kVersionCFF;
    options.IncludeGlyphNames = qm::TGlyphNameStyle::gnsProduction;
    options.ExcludeLegacyFontData = false;
    qm::TAppSettings settings;
    settings.FontExportExcludeUnusedGlyphs = false;
    settings.FontExportForceNotdef = false;
    qm::TOpenTypeExporter exporter(&aFont, &options, nullptr);
    exporter.SetAppSettings(&settings);
    exporter.ExportToStream(aOut);
}

// One import of the plain font and its writing back into aOut (or a stream of its own); the bytes written.
int64_t ImportAndWriteOnce(qm::TMemoryStream& aStream, qm::TMemoryStream* aOut = nullptr,
                           int64_t aOffset = 0) {
    qm::TFontContainer font;
    qm::TOpenTypeImporter importer(&font);
    importer.SetFixGlyphNames(qm::TFixGlyphNames::fgnNever);
    aStream.SetPosition(aOffset);
    importer.ImportFromStream(aStream, qm::TImportContext::Normal);
    qm::TMemoryStream own;
    qm::TMemoryStream& out = aOut != nullptr ? *aOut : own;
    ExportImported(importer, font, out);
    return out.Size();
}

// Every master (index, kind, enabled, tuple, coordinates, name, the 38 metrics and the extended ones)
// and every glyph's layers (master index, advances, points; a component as the hash of its stream form),
// one line each: speed work on the variation import compares these before and after.
void DumpMasters(qm::TFontContainer& aFont, FILE* aOut) {
    qm::TFontMasters& masters = *aFont.FontMasters();
    for (int32_t i = 0; i < masters.Count(); ++i) {
        const qm::TFontMaster* master = masters.Items(i);
        std::fprintf(aOut, "master %d index %d kind %d enabled %d default %d tuple", i, master->ItemIndex(),
                     static_cast<int>(master->LayerType()), master->Enabled() ? 1 : 0,
                     master == masters.DefaultMaster() ? 1 : 0);
        for (double v : master->Tuple()->Vector()) {
            std::fprintf(aOut, " %.17g", v);
        }
        std::fprintf(aOut, " coordinates");
        for (float v : master->Coordinates()->Vector()) {
            std::fprintf(aOut, " %.9g", static_cast<double>(v));
        }
        std::fprintf(aOut, " name '%s' metrics", qm::Utf16ToUtf8(master->Name()).c_str());
        for (int32_t k = 0; k < qm::TVariationMetrics::kMetricsCount; ++k) {
            std::fprintf(aOut, " %d", master->Metrics()->ValueAt(k));
        }
        const qm::TMetricsExtended& x = *master->MetricsEx();
        std::fprintf(aOut, " ex %d %d %d %.17g\n", x.fAscender, x.fDescender, x.fLineGap, x.fItalicAngle);
    }
    for (int32_t g = 0; g < aFont.Count(); ++g) {
        for (qm::TGlyphLayerMaster* layer : *aFont.Items(g)->Layers()) {
            const qm::TOutlineMetrics* metrics = layer->Metrics();
            std::fprintf(aOut, "glyph %d master %d aw %.17g ah %.17g vo %.17g lsb %.17g:", g,
                         layer->Master() != nullptr ? layer->Master()->ItemIndex() : -1, metrics->ValueAW(),
                         metrics->ValueAH(), metrics->VerticalOffset(), metrics->ValueLSB());
            qm::TOutlineElements& elements = layer->Outline()->Elements();
            for (int32_t e = 0; e < elements.Count(); ++e) {
                if (const qm::TOutlinePath* path = elements.Items(e)->AsPath()) {
                    std::fprintf(aOut, " |");
                    for (const qm::TTrueTypePoint* p : path->Contour()) {
                        std::fprintf(aOut, " %.17g,%.17g%s", p->Coordinate.X, p->Coordinate.Y,
                                     p->OnCurve ? "" : "*");
                    }
                } else {
                    qm::TMemoryStream form;
                    elements.Items(e)->SaveToStream(form);
                    uint64_t hash = 1469598103934665603ull;
                    for (int64_t b = 0; b < form.Size(); ++b) {
                        hash = (hash ^ form.Memory()[b]) * 1099511628211ull;
                    }
                    std::fprintf(aOut, " | component %016llx", static_cast<unsigned long long>(hash));
                }
            }
            std::fprintf(aOut, "\n");
        }
    }
}

// The peers' own warnings about the font stay out of the figures.
std::string Peer(const char* aMode, const char* aFont, int32_t aNumber = -1) {
    return std::string(QM_PYTHON) + " '" + QM_BENCH_SOURCE_DIR + "/sfnt_import_peer.py' " + aMode + " '" +
           aFont + "' " + std::to_string(aNumber) + " 2>/dev/null";
}

} // namespace

// Arguments: none (the comparison with fontTools and the memory of the CJK member), "rss" (import the
// CJK member once and print the peak resident memory in KiB: the child run), "import N PATH [MEMBER]"
// (N imports and nothing else, for a profiler), "named N PATH [MEMBER]" (the same with automatic glyph
// names), "names PATH" (every glyph's automatic name, one a line), "dump PATH OUT" (the imported font's and
// feature set's project streams, then the written font, into OUT: speed work compares these before and
// after), "masters PATH" (every master and every glyph layer of the imported font as text on the standard
// output, see DumpMasters; after an exception its text, then what the import left), "write N PATH
// [OUT [MEMBER]]" (N imports each saved again, for a profiler; the last written file saved to OUT). A
// bare collection PATH opens at its first member; MEMBER places the stream at another member's table
// directory.
int main(int argc, char** argv) {
    // Each figure shows as soon as it is measured, also when the output goes to a file.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "rss") {
        auto stream = FileStream(kNotoSansCJK);
        const int32_t glyphs = ImportOnce(*stream, MemberOffset(*stream, 0));
        rusage usage{};
        ::getrusage(RUSAGE_SELF, &usage);
        std::printf("%ld %d\n", usage.ru_maxrss, glyphs);
        return 0;
    }
    if ((mode == "import" || mode == "named") && argc > 3) {
        auto stream = FileStream(argv[3]);
        const int32_t member = argc > 4 ? std::atoi(argv[4]) : 0;
        const int64_t offset = MemberOffset(*stream, member);
        if (offset < 0) {
            std::fprintf(stderr, "%s: the collection has no member %d\n", argv[3], member);
            return 1;
        }
        const qm::TFixGlyphNames names =
            mode == "named" ? qm::TFixGlyphNames::fgnAlways : qm::TFixGlyphNames::fgnNever;
        for (int k = std::atoi(argv[2]); k > 0; --k) {
            ImportOnce(*stream, offset, names);
        }
        return 0;
    }
    if (mode == "names" && argc > 2) {
        auto stream = FileStream(argv[2]);
        qm::TFontContainer font;
        qm::TOpenTypeImporter importer(&font);
        importer.SetFixGlyphNames(qm::TFixGlyphNames::fgnAlways);
        importer.ImportFromStream(*stream, qm::TImportContext::Normal);
        for (int32_t g = 0; g < font.Count(); ++g) {
            std::printf("%d %s\n", g, qm::Utf16ToUtf8(font.Items(g)->Name()).c_str());
        }
        return 0;
    }
    if (mode == "dump" && argc > 3) {
        auto stream = FileStream(argv[2]);
        qm::TFontContainer font;
        qm::TOpenTypeImporter importer(&font);
        importer.SetFixGlyphNames(qm::TFixGlyphNames::fgnNever);
        importer.ImportFromStream(*stream, qm::TImportContext::Normal);
        qm::TMemoryStream out;
        font.SaveToProjectStreamEx(out);
        font.FeatureSet()->SaveToProjectStreamEx(out);
        ExportImported(importer, font, out);
        out.SaveToFile(qm::Utf8ToUtf16(argv[3]));
        return 0;
    }
    if (mode == "masters" && argc > 2) {
        auto stream = FileStream(argv[2]);
        qm::TFontContainer font;
        qm::TOpenTypeImporter importer(&font);
        importer.SetFixGlyphNames(qm::TFixGlyphNames::fgnNever);
        try {
            importer.ImportFromStream(*stream, qm::TImportContext::Normal);
        } catch (const std::exception& e) {
            std::printf("exception %s\n", e.what());
        }
        DumpMasters(font, stdout);
        return 0;
    }
    if (mode == "write" && argc > 3) {
        auto stream = FileStream(argv[3]);
        const int64_t offset = argc > 5 ? MemberOffset(*stream, std::atoi(argv[5])) : 0;
        if (offset < 0) {
            std::fprintf(stderr, "%s has no member %s\n", argv[3], argv[5]);
            return 1;
        }
        qm::TMemoryStream out;
        for (int k = std::atoi(argv[2]); k > 0; --k) {
            out.SetSize(0);
            ImportAndWriteOnce(*stream, &out, offset);
        }
        if (argc > 4) {
            out.SaveToFile(qm::Utf8ToUtf16(argv[4]));
        }
        return 0;
    }
    bool ok = true;
    struct TFont {
        const char* Path;
        int32_t Number;
    };
    auto importFigure = [&ok](const TFont& f) {
        auto stream = FileStream(f.Path);
        const int64_t offset = MemberOffset(*stream, std::max(f.Number, 0));
        int32_t glyphs = 0;
        const double ours = Median5([&] { glyphs = ImportOnce(*stream, offset); });
        const double fontTools = PythonPeerSeconds(Peer("load", f.Path, f.Number));
        std::printf("import %-58s %5d glyphs   ours %9.3f ms   fontTools %9.3f ms   fontTools/ours %.1f\n",
                    f.Path, glyphs, ours * 1e3, fontTools * 1e3, ours > 0 ? fontTools / ours : 0.0);
        ok = ok && fontTools > 0;
    };
    importFigure(TFont{kDejaVuSans, -1});
    // Before the CJK member, as the peers each run in a fresh process: after a 65,535-glyph import the
    // next import of this font runs about the same instructions in two to three times the processor
    // time (the heap that import leaves behind).
    {
        auto stream = FileStream(kDejaVuSans);
        int64_t written = 0;
        const double ours = Median5([&] { written = ImportAndWriteOnce(*stream); });
        const double fontTools = PythonPeerSeconds(Peer("save", kDejaVuSans));
        const double fontForge = PythonPeerSeconds(Peer("fontforge", kDejaVuSans));
        std::printf(
            "import+write %-52s ours %9.3f ms   fontTools %9.3f ms (x%.1f)   FontForge %9.3f ms (x%.1f)"
            "   (%lld bytes)\n",
            kDejaVuSans, ours * 1e3, fontTools * 1e3, ours > 0 ? fontTools / ours : 0.0, fontForge * 1e3,
            ours > 0 ? fontForge / ours : 0.0, static_cast<long long>(written));
        ok = ok && fontTools > 0 && fontForge > 0;
    }
    importFigure(TFont{kNotoSansCJK, 0});
    {
        auto stream = FileStream(kNotoSansCJK);
        const int64_t offset = MemberOffset(*stream, 0);
        const double ours = Median5([&] { ImportOnce(*stream, offset, qm::TFixGlyphNames::fgnAlways); });
        std::printf("import with automatic glyph names %-31s ours %9.3f ms\n", kNotoSansCJK, ours * 1e3);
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
    std::printf("peak resident memory importing %s member 0 (%d glyphs): %.1f MiB (limit 1024 MiB)\n",
                kNotoSansCJK, glyphs, peakKiB / 1024.0);
    return ok && peakKiB > 0 ? 0 : 1;
}
