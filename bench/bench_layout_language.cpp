// Tokenizing feature files: the feature-file tokenizer beside feaLib's Lexer (fontTools) on the same
// text, the kern feature of 20,000 pairs that tests/data/gen/kern_feature_text.py writes, repeated
// to 5 MB. Both sides count processor time, the median of 5 rounds; ours tokenizes the UTF-16 text
// into a token list (freeing the list between rounds is not timed), feaLib iterates its Lexer over a
// string read beforehand.
#include "python_peer.h"

#include "languages/fea/fea_tokenizer.h"
#include "rtl/strings.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <stdlib.h>

namespace {

constexpr size_t kTargetBytes = 5'000'000;
constexpr double kSecondsLimit = 0.3;
constexpr double kRatioTarget = 5.0;

std::string ReadFile(const std::filesystem::path& aPath) {
    std::ifstream in(aPath, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string Quoted(const std::string& aWord) {
    return "'" + aWord + "'";
}

} // namespace

int main() {
    std::string pattern = (std::filesystem::temp_directory_path() / "qm_bench_fea_XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        std::fprintf(stderr, "cannot make a temporary folder\n");
        return 1;
    }
    const std::filesystem::path dir(pattern);
    const std::string kernPath = (dir / "kern.fea").string();
    const std::string generate = std::string(QM_PYTHON) + " " +
                                 Quoted(QM_TESTS_DIR "/data/gen/kern_feature_text.py") + " 20000 " +
                                 Quoted(kernPath);
    if (std::system(generate.c_str()) != 0) {
        std::fprintf(stderr, "failed: %s\n", generate.c_str());
        return 1;
    }
    const std::string kern = ReadFile(kernPath);
    std::string text;
    while (text.size() < kTargetBytes) {
        text += kern;
    }
    const std::string textPath = (dir / "repeated.fea").string();
    std::ofstream(textPath, std::ios::binary) << text;
    const std::u16string source = qm::Utf8ToUtf16(text);

    qm::TTokenList<qm::TFEAToken> tokens;
    const double ours = qm::bench::Median5(
        [&] {
            qm::TFEATokenizer tokenizer;
            tokenizer.Tokenize(source, &tokens);
        },
        [&] { tokens.Clear(); });
    const int32_t ourTokens = tokens.Count();
    tokens.Clear();

    const double fealib = qm::bench::PythonPeerSeconds(
        std::string(QM_PYTHON) + " " + Quoted(QM_BENCH_SOURCE_DIR "/layout_language_peer.py") + " " +
        Quoted(textPath));
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);

    const double ratio = ours > 0 ? fealib / ours : 0.0;
    std::printf("feature-file tokenizing, %.2f MB (%d tokens of ours, end of data included)\n",
                static_cast<double>(text.size()) / 1e6, ourTokens);
    std::printf("  TFEATokenizer.Tokenize  %8.3f s   (limit %.1f s)\n", ours, kSecondsLimit);
    std::printf("  feaLib Lexer            %8.3f s\n", fealib);
    std::printf("  feaLib / ours           %8.2f    (target at least %.0f; processor time, medians of 5)\n",
                ratio, kRatioTarget);
    const bool met = fealib > 0 && ours < kSecondsLimit && ratio >= kRatioTarget;
    std::printf("  %s\n", met ? "targets met" : "targets NOT met");
    return met ? 0 : 1;
}
