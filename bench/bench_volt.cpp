// Compiling VOLT project source: our compiler beside voltLib's parser (fontTools) on the same text, a
// VOLT project of DejaVu Sans that volt_peer.py writes from the font (its glyph table with the GDEF
// types, its class kerning as ADJUST_PAIR lookups over groups, its mark-to-base attachments with their
// anchors). Both sides count processor time, the median of 5 rounds: ours tokenizes, parses and builds
// the feature set over the imported font (glyphs named by id), voltLib parses a string read beforehand
// into its syntax tree, which is less work than a compile.
#include "python_peer.h"

#include "fontcontainer/font_container.h"
#include "fontio/sfnt_importer.h"
#include "languages/volt/volt_compiler.h"
#include "layout/model/feature_set.h"
#include "layout/model/lookup_lists.h"
#include "rtl/streams.h"
#include "rtl/strings.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include <stdlib.h>

namespace {

constexpr const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr double kRatioTarget = 5.0;

std::string Quoted(const std::string& aWord) {
    return "'" + aWord + "'";
}

} // namespace

int main() {
    std::string pattern = (std::filesystem::temp_directory_path() / "qm_bench_volt_XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        std::fprintf(stderr, "cannot make a temporary folder\n");
        return 1;
    }
    const std::filesystem::path dir(pattern);
    const std::string text = (dir / "dejavu.vtp").string();
    const std::string peer = std::string(QM_PYTHON) + " " + Quoted(QM_BENCH_SOURCE_DIR "/volt_peer.py");
    if (std::system((peer + " write " + Quoted(kFont) + " " + Quoted(text) + " > /dev/null").c_str()) != 0) {
        std::fprintf(stderr, "failed: %s write\n", peer.c_str());
        return 1;
    }
    std::ifstream in(text, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    const std::u16string source = qm::Utf8ToUtf16(bytes.str());

    qm::TFontContainer font;
    qm::TOpenTypeImporter importer(&font);
    importer.ImportFromFile(qm::Utf8ToUtf16(kFont));

    qm::TCompileStatus status = qm::TCompileStatus::csInit;
    int32_t lookups = 0;
    int32_t errors = 0;
    const double ours = qm::bench::Median5([&] {
        qm::TVOLTCompiler compiler(font.FeatureSet());
        compiler.fVOLTOptions.Include(qm::TVOLTParserOption::vpoUseGlyphIds);
        compiler.Output()->SetOnMessage(
            [&](qm::TCompilerMessageLevel aLevel, const std::u16string&, int32_t, int32_t,
                const std::u16string&) { errors += aLevel == qm::TCompilerMessageLevel::cmlError ? 1 : 0; });
        std::unique_ptr<qm::TOpenTypeFeatureSet> result;
        compiler.CompileFeatureSet(source, result);
        status = compiler.Status();
        lookups = result != nullptr ? result->Lookups()->Count() : 0;
    });
    const double voltlib = qm::bench::PythonPeerSeconds(peer + " time " + Quoted(text));
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);

    std::printf("VOLT project of DejaVu Sans, %.2f MB\n", static_cast<double>(bytes.str().size()) / 1e6);
    std::printf("  TVOLTCompiler.CompileFeatureSet  %8.3f s   (%s, %d lookups, %d errors)\n", ours,
                status == qm::TCompileStatus::csSucceeded ? "succeeded" : "FAILED", lookups, errors);
    std::printf("  voltLib Parser.parse             %8.3f s\n", voltlib);
    const double ratio = ours > 0 ? voltlib / ours : 0;
    std::printf("  voltLib / ours %6.2f  (target at least %.1f)  %s\n", ratio, kRatioTarget,
                ratio >= kRatioTarget ? "ok" : "BELOW TARGET");
    return 0;
}
