// Reading .glyphs files beside glyphsLib, medians of 5 rounds in one run: Noto Sans Regular as a format-3
// file and DejaVu Sans as a format-2 file, every glyph, written by tests/data/gen/make_glyphs.py. Ours:
// the text read, tokenized and parsed into the property-list tree, and the whole import into a new font;
// beside openstep_plist.load and glyphsLib.GSFont(p) of the same file, timed in the peer script. Writing
// the format-3 file: our .glyphs writer on the imported font (copy, document, file) beside glyphsLib's
// GSFont.save of the font it read.
// Processor and wall-clock seconds both.
#include "python_peer.h"

#include "fontcontainer/font_container.h"
#include "languages/framework/compiler_output.h"
#include "rtl/strings.h"
#include "rtl/threading.h"
#include "sources/glyphs/glyphs_parser.h"
#include "sources/glyphs/glyphs_tokenizer.h"
#include "sources/glyphs/glyphs_writer.h"

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace {

// The steady clock's epoch is arbitrary, so a single value means nothing; callers subtract two of
// them.
double WallSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Takes the vector by value, so the sort leaves the caller's rounds in their order. The vector
// must not be empty. Five rounds give index 5 / 2 = 2, the third smallest, so one or two slow
// outliers don't move the result.
double Median(std::vector<double> aValues) {
    std::sort(aValues.begin(), aValues.end());
    return aValues[aValues.size() / 2];
}

// Both in seconds. The zero defaults also stand for a measurement that was skipped.
struct TTimes {
    double Processor = 0;
    double Wall = 0;
};

// One read of the file: its tree only, or the whole import.
void ReadOnce(const std::u16string& aFile, bool aImport) {
    // The objects below are handed the addresses of earlier ones (output gets options, the parser
    // gets tokens and output). Destruction runs in reverse, so keep this order of declaration.
    qm::TBaseCompilerOptions options = qm::DefaultBaseCompilerOptions();
    qm::TCompilerOutput<qm::TGlyphsToken> output(&options);
    qm::TTokenList<qm::TGlyphsToken> tokens;
    // The file is loaded again on each call, so its reading counts in the tree time as well as in
    // the import time.
    qm::TGlyphsTokenizer().Tokenize(qm::LoadGlyphsText(aFile), &tokens);
    qm::TGlyphsParser parser(&tokens, &output);
    parser.fFileName = aFile;
    if (aImport) {
        // A new font per call keeps rounds from adding to each other's glyphs; building and
        // destroying it falls within the measured time.
        qm::TFontContainer font;
        parser.ParseFont(&font);
    } else {
        parser.ParseTreeOnly();
    }
}

// The two medians are taken separately, so they can come from different rounds. ReadOnce has
// destroyed its tokens, parser and font by the time the clocks are read again.
TTimes Measure(const std::u16string& aFile, bool aImport) {
    std::vector<double> processor;
    std::vector<double> wall;
    for (int round = 0; round < 5; ++round) {
        const double start = qm::bench::ProcessSeconds();
        const double startWall = WallSeconds();
        ReadOnce(aFile, aImport);
        processor.push_back(qm::bench::ProcessSeconds() - start);
        wall.push_back(WallSeconds() - startWall);
    }
    return {Median(processor), Median(wall)};
}

// The import happens once, before the clocks start, so the rounds time the export alone. Each
// round exports the same font to the same path, so rounds after the first find the file already
// there.
TTimes MeasureWrite(const std::u16string& aFile, const std::u16string& aTarget) {
    qm::TBaseCompilerOptions options = qm::DefaultBaseCompilerOptions();
    qm::TCompilerOutput<qm::TGlyphsToken> output(&options);
    qm::TTokenList<qm::TGlyphsToken> tokens;
    qm::TGlyphsTokenizer().Tokenize(qm::LoadGlyphsText(aFile), &tokens);
    qm::TGlyphsParser parser(&tokens, &output);
    parser.fFileName = aFile;
    qm::TFontContainer font;
    parser.ParseFont(&font);
    std::vector<double> processor;
    std::vector<double> wall;
    for (int round = 0; round < 5; ++round) {
        const double start = qm::bench::ProcessSeconds();
        const double startWall = WallSeconds();
        qm::TGlyphsDecompiler().ExportToFile(font, aTarget);
        processor.push_back(qm::bench::ProcessSeconds() - start);
        wall.push_back(WallSeconds() - startWall);
    }
    return {Median(processor), Median(wall)};
}

// The ratio is the peer's time over ours: 0.2 s against 1.0 s prints 5.00x, and above 1 means ours
// is faster. A zero time of ours prints 0 instead of dividing by it.
void Report(const char* aWhat, double aOurs, const char* aPeer, double aTheirs) {
    std::printf("  %s: ours %.3f s, %s %.3f s, ratio %.2fx\n", aWhat, aOurs, aPeer, aTheirs,
                aOurs > 0 ? aTheirs / aOurs : 0);
}

} // namespace

int main() {
    // Line buffering shows each result as soon as it is printed, even when the output goes to a
    // pipe or file.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    qm::TMainThreadQueue::InitMainThread();
    // mkdtemp replaces the six X characters in place, so the template must be a writable string;
    // afterwards it holds the real folder name.
    std::string pattern = (std::filesystem::temp_directory_path() / "bench_glyphs_XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        return 1;
    }
    const std::filesystem::path folder = pattern;
    struct TSource {
        const char* Font;
        const char* File;
    };
    for (const TSource& source :
         {TSource{"/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf", "NotoSans-Regular-v3.glyphs"},
          TSource{"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "DejaVuSans-v2.glyphs"}}) {
        // The script's output and errors are both dropped, so a failure shows up as the missing
        // file tested below.
        qm::bench::ReadCommandOutput(std::string(QM_PYTHON) + " '" + QM_BENCH_SOURCE_DIR +
                                     "/../tests/data/gen/make_glyphs.py' font '" + source.Font + "' '" +
                                     folder.string() + "' all 2>/dev/null");
        const std::filesystem::path file = folder / source.File;
        if (!std::filesystem::exists(file)) {
            std::printf("make_glyphs.py wrote no %s\n", source.File);
            return 1;
        }
        const std::u16string path = qm::Utf8ToUtf16(file.string());
        const TTimes tree = Measure(path, false);
        const TTimes import = Measure(path, true);
        // The suffix in the table above decides this: NotoSans-Regular-v3.glyphs is written,
        // DejaVuSans-v2.glyphs is not, and then the peer gets no target path either.
        const bool write = std::string(source.File).ends_with("-v3.glyphs");
        const std::filesystem::path ours = folder / "ours.glyphs";
        const std::filesystem::path theirs = folder / "theirs.glyphs";
        const TTimes written = write ? MeasureWrite(path, qm::Utf8ToUtf16(ours.string())) : TTimes{};
        const std::string peer = qm::bench::ReadCommandOutput(
            std::string(QM_PYTHON) + " '" + QM_BENCH_SOURCE_DIR + "/glyphs_peer.py' '" + file.string() + "'" +
            (write ? " '" + theirs.string() + "'" : std::string()) + " 2>/dev/null");
        double plist = 0;
        double gsfont = 0;
        double plistWall = 0;
        double gsfontWall = 0;
        double save = 0;
        double saveWall = 0;
        // The order is both processor times, both wall times, then the two save times. Scanning
        // stops at the first number missing, and the rest keep their zeros, so a peer that printed
        // nothing gives ratios of 0.00x.
        std::sscanf(peer.c_str(), "%lf %lf %lf %lf %lf %lf", &plist, &gsfont, &plistWall, &gsfontWall, &save,
                    &saveWall);
        std::printf("%s (medians of 5)\n", source.File);
        Report("processor, tree", tree.Processor, "openstep_plist.load", plist);
        Report("processor, import", import.Processor, "glyphsLib.GSFont", gsfont);
        Report("wall clock, tree", tree.Wall, "openstep_plist.load", plistWall);
        Report("wall clock, import", import.Wall, "glyphsLib.GSFont", gsfontWall);
        if (write) {
            Report("processor, write", written.Processor, "GSFont.save", save);
            Report("wall clock, write", written.Wall, "GSFont.save", saveWall);
        }
    }
    // With an error code remove_all reports a failed removal without throwing, so leftovers don't
    // turn a finished run into a failure.
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    return 0;
}
