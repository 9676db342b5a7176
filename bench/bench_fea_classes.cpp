// Feature-file class definitions: the feature-file compiler beside feaLib's Parser (fontTools) on the
// same text of 12,500, 25,000 and 50,000 named classes (glyphs, ranges, a hyphenated name, a reference to
// a class, and every tenth class redefined). Both sides count processor time, the median of 5
// rounds; ours compiles the source (tokenizing included), feaLib parses the file with the glyph
// names given. Linear work doubles with the count, quadratic work quadruples.
#include "python_peer.h"

#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "languages/fea/fea_compiler.h"
#include "layout/model/feature_set.h"
#include "rtl/strings.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <stdlib.h>

namespace {

constexpr double kRatioTarget = 5.0;
// Both sides get this list: the container gets a glyph for each name, the peer the names joined by
// commas. It has to cover every glyph ClassText mentions. There is no x or y here, so x-y can only
// be the hyphenated glyph, not a range.
const char* const kGlyphs[] = {".notdef", "a", "b", "c", "d", "e", "f", "a.sc", "b.sc", "c.sc", "x-y"};

std::string Quoted(const std::string& aWord) {
    return "'" + aWord + "'";
}

std::string ClassText(int32_t aCount) {
    std::string text = "@base = [e f];\n";
    for (int32_t i = 0; i < aCount; ++i) {
        // An index ending in 9 repeats the name before it: i = 9 writes @c8 a second time and @c9
        // never appears. A count of 12,500 therefore gives 12,500 statements but 11,250 distinct
        // names, besides @base.
        text += "@c" + std::to_string(i % 10 == 9 ? i - 1 : i) + " = [a b-d a.sc-c.sc x-y @base];\n";
    }
    return text;
}

// Returns 0 when a round yields no result, which main turns into a ratio of 0 and so a missed
// target.
double OurSeconds(const std::string& aText) {
    using namespace qm;
    TFontContainer font;
    for (const char* name : kGlyphs) {
        font.AddGlyph()->fName = Utf8ToUtf16(name);
    }
    const std::u16string source = Utf8ToUtf16(aText);
    std::unique_ptr<TOpenTypeFeatureSet> result;
    std::unique_ptr<TFEACompiler> compiler;
    bool failed = false;
    // The second callable has to run before the first, since compiler is null until it creates
    // one. It also clears the result, so each round starts with a new compiler and no earlier
    // output.
    const double seconds = bench::Median5(
        [&] {
            compiler->CompileFeatureSet(source, result);
            failed = failed || result == nullptr;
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
    std::string pattern = (std::filesystem::temp_directory_path() / "qm_bench_fea_classes_XXXXXX").string();
    // mkdtemp replaces the X characters in place, so dir can only be built from pattern after this
    // call.
    if (::mkdtemp(pattern.data()) == nullptr) {
        std::fprintf(stderr, "cannot make a temporary folder\n");
        return 1;
    }
    const std::filesystem::path dir(pattern);
    std::string names;
    for (const char* name : kGlyphs) {
        names += std::string(names.empty() ? "" : ",") + name;
    }
    std::printf("feature-file class definitions\n");
    double ours[3] = {};
    double ratio = 0;
    for (int k = 0; k < 3; ++k) {
        const int32_t count = 12'500 << k;
        const std::string text = ClassText(count);
        ours[k] = OurSeconds(text);
        const std::string path = (dir / ("classes" + std::to_string(k) + ".fea")).string();
        // The temporary stream is closed at the end of this statement, so the text is on file
        // before the peer reads it.
        std::ofstream(path, std::ios::binary) << text;
        const double fealib = qm::bench::PythonPeerSeconds(
            std::string(QM_PYTHON) + " " + Quoted(QM_BENCH_SOURCE_DIR "/fea_classes_peer.py") + " " +
            Quoted(path) + " " + Quoted(names));
        // Overwritten on each pass, so the verdict below uses the ratio of the largest text,
        // 50,000 classes.
        ratio = ours[k] > 0 ? fealib / ours[k] : 0.0;
        std::printf("  %7d classes  ours %8.4f s  feaLib %8.4f s  feaLib / ours %6.2f\n", count, ours[k],
                    fealib, ratio);
    }
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    const double twofold = ours[0] > 0 ? ours[1] / ours[0] : 0.0;
    const double fourfold = ours[0] > 0 ? ours[2] / ours[0] : 0.0;
    std::printf("  2x / 1x %6.2f, 4x / 1x %6.2f   (linear: about 2 and 4; quadratic: about 4 and 16)\n",
                twofold, fourfold);
    // The limit of 10 lies midway between linear growth (4) and quadratic (16). A failed first or
    // last size leaves fourfold at 0, which the first test rejects.
    const bool met = fourfold > 0 && fourfold < 10.0 && ratio >= kRatioTarget;
    std::printf("  %s (target: linear, feaLib / ours at least %.0f; processor time, medians of 5)\n",
                met ? "targets met" : "targets NOT met", kRatioTarget);
    return met ? 0 : 1;
}
