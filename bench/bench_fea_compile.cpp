// Feature-file compiles: ours beside feaLib (fontTools) on the kerning texts of
// tests/data/gen/kern_pair_texts.py (20,000 glyph pairs; 20,000 overlapping class pairs with subtable
// statements; class pairs then 3,000 glyph exceptions) against the font that script makes, and on the
// GSUB and the GPOS of four real fonts written as feature text (tests/data/gen/fea_from_font.py and
// gpos_fea_from_font.py) against the font without its other layout table. Both sides
// count processor time in their own process, the median of 5 rounds: ours compiles the source (the
// font imported outside the timing), prepares the set for the split, splits it and writes GSUB, GPOS
// and GDEF; feaLib adds the features to a fresh copy of the font and compiles its GSUB, GPOS and GDEF.
// The otlfd run compiles one layout written both ways by tests/data/gen/otlfd_bench_texts.py (20,000
// glyph pairs, a mark-to-base lookup of 2,000 base entries, 500 chained context rules) from the otlfd source,
// beside feaLib and our feature-file compile of the feature text; the two of ours must write the same tables.
#include "python_peer.h"

#include "fontcontainer/font_container.h"
#include "fontio/sfnt_importer.h"
#include "languages/fea/fea_compiler.h"
#include "languages/otlfd/otlfd_compiler.h"
#include "layout/model/feature_set.h"
#include "rtl/streams.h"
#include "rtl/strings.h"
#include "support/whole_file.h"
#include "support/written_layout_tables.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <stdlib.h>

namespace {

constexpr double kRatioTarget = 5.0;

std::string Quoted(const std::string& aWord) {
    return "'" + aWord + "'";
}

std::vector<uint8_t> ReadBytes(const std::filesystem::path& aPath) {
    const std::string bytes = qm::testing::ReadWholeFile(aPath);
    return {bytes.begin(), bytes.end()};
}

// The median seconds of compiling aText with a compiler of the kind (0 when a round failed) and the
// tables the last round wrote.
template <class TCompiler>
double OurCompileSeconds(const std::filesystem::path& aFont, const std::string& aText,
                         qm::testing::TWrittenLayoutTables* aTables = nullptr) {
    using namespace qm;
    TFontContainer font;
    TOpenTypeImporter importer(&font);
    TBytesStream input(ReadBytes(aFont));
    importer.ImportFromStream(input, TImportContext::Normal);
    const std::u16string source = Utf8ToUtf16(aText);
    std::unique_ptr<TOpenTypeFeatureSet> result;
    std::unique_ptr<TCompiler> compiler;
    bool failed = false;
    qm::testing::TWrittenLayoutTables tables;
    const double seconds = bench::Median5(
        [&] {
            compiler->CompileFeatureSet(source, result);
            failed = failed || result == nullptr;
            if (result != nullptr) {
                tables = qm::testing::WriteLayoutHalves(*result);
                failed = failed || tables.empty();
            }
        },
        [&] {
            result.reset();
            compiler = std::make_unique<TCompiler>(font.FeatureSet());
            if constexpr (requires { compiler->fFontContainer; }) {
                compiler->fFontContainer = &font;
            }
        });
    if (aTables != nullptr) {
        *aTables = std::move(tables);
    }
    return failed ? 0.0 : seconds;
}

double OurSeconds(const std::filesystem::path& aFont, const std::string& aText) {
    using namespace qm;
    TFontContainer font;
    TOpenTypeImporter importer(&font);
    TBytesStream input(ReadBytes(aFont));
    importer.ImportFromStream(input, TImportContext::Normal);
    const std::u16string source = Utf8ToUtf16(aText);
    std::unique_ptr<TOpenTypeFeatureSet> result;
    std::unique_ptr<TFEACompiler> compiler;
    bool failed = false;
    const double seconds = bench::Median5(
        [&] {
            compiler->CompileFeatureSet(source, result);
            failed = failed || result == nullptr;
            if (result != nullptr) {
                failed = failed || qm::testing::WriteLayoutHalves(*result).empty();
            }
        },
        [&] {
            result.reset();
            compiler = std::make_unique<TFEACompiler>(font.FeatureSet());
            compiler->fFontContainer = &font;
        });
    return failed ? 0.0 : seconds;
}

} // namespace

int main(int argc, char** argv) {
    // An argument keeps the texts whose name holds it.
    const std::string only = argc > 1 ? argv[1] : "";
    std::string pattern = (std::filesystem::temp_directory_path() / "qm_bench_fea_compile_XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        std::fprintf(stderr, "cannot make a temporary folder\n");
        return 1;
    }
    const std::filesystem::path dir(pattern);
    const std::string generator = Quoted(QM_TESTS_DIR "/data/gen/kern_pair_texts.py");
    const std::filesystem::path font = dir / "kern.ttf";
    if (std::system((std::string(QM_PYTHON) + " " + generator + " font " + Quoted(font.string())).c_str()) !=
        0) {
        std::fprintf(stderr, "cannot make the font\n");
        return 1;
    }
    struct TText {
        const char* Kind;
        const char* Count;
    };
    const TText texts[] = {{"glyphs", "20000"}, {"classes", "20000"}, {"exceptions", "3000"}};
    std::printf("feature-file compiles (compile, split, GSUB/GPOS/GDEF written)\n");
    bool met = true;
    const std::string peer =
        std::string(QM_PYTHON) + " " + Quoted(QM_BENCH_SOURCE_DIR "/fea_compile_peer.py");
    const auto measure = [&](const std::string& aName, const std::filesystem::path& aFont,
                             const std::filesystem::path& aText, const std::string& aPrefix) {
        if (aName.find(only) == std::string::npos) {
            return;
        }
        const std::string text = qm::testing::ReadWholeFile(aText);
        const double ours = OurSeconds(aFont, text);
        const double fealib = qm::bench::PythonPeerSeconds(peer + " time " + Quoted(aFont.string()) + " " +
                                                           Quoted(aText.string()) + " " + aPrefix);
        const double ratio = ours > 0 ? fealib / ours : 0.0;
        met = met && ratio >= kRatioTarget;
        std::printf("  %-22s ours %8.4f s  feaLib %8.4f s  feaLib / ours %6.2f\n", aName.c_str(), ours,
                    fealib, ratio);
    };
    for (const TText& t : texts) {
        const std::filesystem::path path = dir / (std::string(t.Kind) + ".fea");
        const std::string make = std::string(QM_PYTHON) + " " + generator + " " + t.Kind + " " + t.Count +
                                 " " + Quoted(path.string());
        if (std::system(make.c_str()) != 0) {
            std::fprintf(stderr, "cannot make the %s text\n", t.Kind);
            return 1;
        }
        measure(std::string(t.Kind) + " " + t.Count, font, path, "");
    }
    if (std::string("otlfd").find(only) != std::string::npos || only.empty()) {
        const std::filesystem::path otlfd = dir / "layout.otlfd";
        const std::filesystem::path fea = dir / "layout.fea";
        const std::string make = std::string(QM_PYTHON) + " " +
                                 Quoted(QM_TESTS_DIR "/data/gen/otlfd_bench_texts.py") + " 20000 2000 500 " +
                                 Quoted(otlfd.string()) + " " + Quoted(fea.string());
        if (std::system(make.c_str()) != 0) {
            std::fprintf(stderr, "cannot make the otlfd texts\n");
            return 1;
        }
        qm::testing::TWrittenLayoutTables fromOTLFD;
        qm::testing::TWrittenLayoutTables fromFea;
        const double ours =
            OurCompileSeconds<qm::TOTLFDCompiler>(font, qm::testing::ReadWholeFile(otlfd), &fromOTLFD);
        const double oursFea =
            OurCompileSeconds<qm::TFEACompiler>(font, qm::testing::ReadWholeFile(fea), &fromFea);
        const double fealib = qm::bench::PythonPeerSeconds(peer + " time " + Quoted(font.string()) + " " +
                                                           Quoted(fea.string()));
        const double ratio = ours > 0 ? fealib / ours : 0.0;
        const double ratioFea = ours > 0 ? oursFea / ours : 0.0;
        const bool same = !fromOTLFD.empty() && fromOTLFD == fromFea;
        met = met && ratio >= kRatioTarget && ratioFea >= 1.0 && same;
        std::printf("  %-22s ours %8.4f s  feaLib %8.4f s  feaLib / ours %6.2f\n", "otlfd pairs+marks+ctx",
                    ours, fealib, ratio);
        std::printf("  %-22s ours %8.4f s  our feature file %8.4f s  feature file / otlfd %6.2f  tables %s\n",
                    "", ours, oursFea, ratioFea, same ? "same" : "DIFFER");
    }
    const char* const fonts[] = {"dejavu/DejaVuSans", "noto/NotoSans-Regular", "noto/NotoSansArabic-Regular",
                                 "gentiumplus/GentiumPlus-Regular"};
    for (const char* name : fonts) {
        for (const char* table : {"GSUB", "GPOS"}) {
            const std::filesystem::path folder =
                dir / (std::filesystem::path(name).filename().string() + table);
            std::filesystem::create_directories(folder);
            const std::string dumper =
                std::string(QM_TESTS_DIR "/data/gen/") +
                (std::string(table) == "GSUB" ? "fea_from_font.py" : "gpos_fea_from_font.py");
            const std::string make = peer + " layout " + Quoted(dumper) + " " +
                                     Quoted("/usr/share/fonts/truetype/" + std::string(name) + ".ttf") + " " +
                                     Quoted(folder.string()) + " " + table;
            if (std::system(make.c_str()) != 0) {
                std::fprintf(stderr, "cannot write the %s of %s as text\n", table, name);
                return 1;
            }
            measure(std::filesystem::path(name).filename().string() + " " + table, folder / "font.ttf",
                    folder / "layout.fea", Quoted((folder / "gdef.fea").string()));
        }
    }
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    std::printf("  %s (target: feaLib / ours at least %.0f; processor time, medians of 5)\n",
                met ? "target met" : "target NOT met", kRatioTarget);
    return met ? 0 : 1;
}
