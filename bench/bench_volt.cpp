// VOLT text of DejaVu Sans's layout, as imported: our writer's whole document, our compiler reading that
// text back over the same font (glyphs named by id), and fontTools' voltLib parsing it into its syntax
// tree, which is less work than a compile. Each side counts processor time, the median of five rounds.
// Targets: our compile at least 5x faster than voltLib's parse; our writing no slower than our compile.
#include "python_peer.h"

#include "fontcontainer/font_container.h"
#include "fontio/sfnt_importer.h"
#include "languages/volt/volt_compiler.h"
#include "languages/writers/volt_writer.h"
#include "layout/model/feature_set.h"
#include "layout/model/lookup_lists.h"
#include "rtl/strings.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <stdlib.h>

namespace {

constexpr const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr double kCompileTarget = 5.0;
constexpr double kWriteTarget = 1.0;

// The command line goes through a shell by way of popen, so the quotes keep a path with spaces as
// one argument. This holds for words that contain no single quote themselves.
std::string Quoted(const std::string& aWord) {
    return "'" + aWord + "'";
}

} // namespace

int main() {
    using namespace qm;
    TFontContainer font;
    TOpenTypeImporter importer(&font);
    importer.ImportFromFile(Utf8ToUtf16(kFont));
    TOpenTypeFeatureSet* set = font.FeatureSet();

    std::u16string text;
    // Writing has to come first: the text left by the last round is the input of both the compile
    // and the Python peer.
    const double writing = bench::Median5([&] {
        TVOLTDecompiler writer(set, u"", u"");
        text = writer.DecompileAll();
    });

    TCompileStatus status = TCompileStatus::csInit;
    int32_t lookups = 0;
    int32_t errors = 0;
    const double compiling = bench::Median5([&] {
        TVOLTCompiler compiler(set);
        compiler.fVOLTOptions.Include(TVOLTParserOption::vpoUseGlyphIds);
        compiler.fApplyGlyphData = false;
        // Reset in each round, so the printed count is that of the last compile and not the sum
        // over five.
        errors = 0;
        compiler.Output()->SetOnMessage(
            [&](TCompilerMessageLevel aLevel, const std::u16string&, int32_t, int32_t,
                const std::u16string&) { errors += aLevel == TCompilerMessageLevel::cmlError ? 1 : 0; });
        // Lives inside the round, so freeing the compiled feature set counts towards the compile
        // time.
        std::unique_ptr<TOpenTypeFeatureSet> result;
        compiler.CompileFeatureSet(text, result);
        status = compiler.Status();
        lookups = result != nullptr ? result->Lookups()->Count() : 0;
    });

    // mkdtemp replaces the six X's in place, which is why the template is a writable string;
    // afterwards it holds the real folder name.
    std::string pattern = (std::filesystem::temp_directory_path() / "qm_bench_volt_XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        std::fprintf(stderr, "cannot make a temporary folder\n");
        return 1;
    }
    const std::filesystem::path dir(pattern);
    const std::filesystem::path textPath = dir / "dejavu.vtp";
    const std::string utf8 = Utf16ToUtf8(text);
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the peer opens it.
    std::ofstream(textPath, std::ios::binary) << utf8;
    const double voltlib =
        bench::PythonPeerSeconds(std::string(QM_PYTHON) + " " + Quoted(QM_BENCH_SOURCE_DIR "/volt_peer.py") +
                                 " " + Quoted(textPath.string()));
    // With an error code the removal does not throw, so a folder that cannot be deleted does not
    // cost the results below.
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);

    std::printf("VOLT text of %s: %d lookups, %.2f MB; median of 5 rounds (processor time)\n", kFont,
                set->Lookups()->Count(), static_cast<double>(utf8.size()) / 1e6);
    std::printf("  TVOLTDecompiler.DecompileAll     %8.3f ms\n", writing * 1e3);
    std::printf("  TVOLTCompiler.CompileFeatureSet  %8.3f ms   (%s, %d lookups, %d errors)\n",
                compiling * 1e3, status == TCompileStatus::csSucceeded ? "succeeded" : "FAILED", lookups,
                errors);
    std::printf("  voltLib Parser.parse             %8.3f ms\n", voltlib * 1e3);
    // For example, 0.50 s for voltLib against 0.05 s for our compile gives 10.0 and passes 5.0. A
    // side without a figure gives 0, which prints as below target.
    const double compileRatio = compiling > 0 ? voltlib / compiling : 0;
    // Here our compile is the numerator: 0.05 s compiling over 0.04 s writing gives 1.25, which
    // meets 1.0.
    const double writeRatio = writing > 0 ? compiling / writing : 0;
    std::printf("  voltLib parse / our compile %6.2f  (target at least %.1f)  %s\n", compileRatio,
                kCompileTarget, compileRatio >= kCompileTarget ? "ok" : "BELOW TARGET");
    std::printf("  our compile / our writing   %6.2f  (target at least %.1f)  %s\n", writeRatio, kWriteTarget,
                writeRatio >= kWriteTarget ? "ok" : "BELOW TARGET");
    // The exit code tells only whether the peer gave a figure; a missed target or a failed compile
    // shows in the printed text alone.
    return voltlib > 0 ? 0 : 1;
}
