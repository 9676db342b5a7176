// Feature-file compiles: ours beside feaLib (fontTools) on the kerning texts of
// tests/data/gen/kern_pair_texts.py (20,000 glyph pairs; 20,000 overlapping class pairs with subtable
// statements; class pairs then 3,000 glyph exceptions) against the font that script makes. Both sides
// count processor time in their own process, the median of 5 rounds: ours compiles the source (the
// font imported outside the timing), prepares the set for the split, splits it and writes GSUB, GPOS
// and GDEF; feaLib adds the features to a fresh copy of the font and compiles its GSUB, GPOS and GDEF.
#include "python_peer.h"

#include "fontcontainer/font_container.h"
#include "fontio/sfnt_importer.h"
#include "languages/fea/fea_compiler.h"
#include "layout/model/feature_set.h"
#include "rtl/streams.h"
#include "rtl/strings.h"
#include "support/written_layout_tables.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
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
    std::ifstream in(aPath, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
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
                failed = failed || qm::testing::WriteLayoutHalves(*result).count("GPOS") == 0;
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

int main() {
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
    for (const TText& t : texts) {
        const std::filesystem::path path = dir / (std::string(t.Kind) + ".fea");
        const std::string make = std::string(QM_PYTHON) + " " + generator + " " + t.Kind + " " + t.Count +
                                 " " + Quoted(path.string());
        if (std::system(make.c_str()) != 0) {
            std::fprintf(stderr, "cannot make the %s text\n", t.Kind);
            return 1;
        }
        std::ifstream in(path, std::ios::binary);
        const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        const double ours = OurSeconds(font, text);
        const double fealib = qm::bench::PythonPeerSeconds(
            std::string(QM_PYTHON) + " " + Quoted(QM_BENCH_SOURCE_DIR "/fea_compile_peer.py") + " " +
            Quoted(font.string()) + " " + Quoted(path.string()));
        const double ratio = ours > 0 ? fealib / ours : 0.0;
        met = met && ratio >= kRatioTarget;
        std::printf("  %-10s %6s  ours %8.4f s  feaLib %8.4f s  feaLib / ours %6.2f\n", t.Kind, t.Count, ours,
                    fealib, ratio);
    }
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    std::printf("  %s (target: feaLib / ours at least %.0f; processor time, medians of 5)\n",
                met ? "target met" : "target NOT met", kRatioTarget);
    return met ? 0 : 1;
}
