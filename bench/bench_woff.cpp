// WOFF and WOFF2 beside the woff2 reference tools and fontTools, processor time, medians of 5 rounds in
// one run, for DejaVu Sans and Noto Sans:
// - WOFF2 writing (TWOFFExporter: the font read from memory, SaveWOFFToStreamWoff2) beside
//   woff2_compress (the whole process), and the two files' sizes;
// - WOFF2 reading (TWOFFImporter on woff2_compress's file, the sfnt written into memory) beside
//   woff2_decompress on the same file (the whole process);
// - WOFF 1.0 writing (SaveWOFFToStreamWoff) beside fontTools' TTFont(f) and save with flavor "woff"
//   (bench/woff_peer.py times itself).
#include "child_process_time.h"
#include "python_peer.h"

#include "fontio/woff_reader.h"
#include "fontio/woff_writer.h"
#include "rtl/streams.h"
#include "rtl/strings.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using qm::bench::ChildSeconds;
using qm::bench::Median;
using qm::bench::Median5;
using qm::bench::PythonPeerSeconds;

namespace {

// Loads the whole file into memory, so the timed rounds that read from the stream do no disk
// access of their own.
std::unique_ptr<qm::TMemoryStream> FileStream(const std::string& aPath) {
    auto stream = std::make_unique<qm::TMemoryStream>();
    stream->LoadFromFile(qm::Utf8ToUtf16(aPath));
    return stream;
}

// One failed run discards the whole series and gives 0, which the ratio in BenchFont takes as "no
// figure".
double ChildMedian5(const std::vector<std::string>& aArguments) {
    std::vector<double> rounds;
    for (int k = 0; k < 5; ++k) {
        const double seconds = ChildSeconds(aArguments);
        if (seconds < 0) {
            return 0;
        }
        rounds.push_back(seconds);
    }
    return Median(rounds);
}

// The order of the steps matters: woff2_compress makes the file that both readers are then timed
// on. aName also names the scratch files, so two fonts need different names to keep their files
// apart.
void BenchFont(const char* aName, const std::string& aPath, const std::filesystem::path& aScratch) {
    const std::unique_ptr<qm::TMemoryStream> font = FileStream(aPath);
    int64_t ourWoff2Size = 0;
    const double ourWoff2 = Median5([&] {
        // The rounds share one stream, so each has to rewind it; otherwise the next would start
        // reading where the last one stopped.
        font->SetPosition(0);
        qm::TWOFFExporter writer;
        writer.LoadTTFFromStream(*font);
        qm::TMemoryStream out;
        writer.SaveWOFFToStreamWoff2(out);
        ourWoff2Size = out.Size();
    });
    // woff2_compress writes its result beside its input, so it is given a copy in the scratch
    // folder and the system's font folder stays untouched.
    const std::filesystem::path copy = aScratch / (std::string(aName) + ".ttf");
    std::filesystem::copy_file(aPath, copy, std::filesystem::copy_options::overwrite_existing);
    const double theirWoff2 = ChildMedian5({"woff2_compress", copy.string()});
    const std::filesystem::path theirFile = aScratch / (std::string(aName) + ".woff2");
    // Size 0 stands for a tool that left no file; the reading part is then skipped and the size
    // difference prints as 0.
    const int64_t theirWoff2Size =
        std::filesystem::exists(theirFile) ? static_cast<int64_t>(std::filesystem::file_size(theirFile)) : 0;

    double ourDecode = 0;
    double theirDecode = 0;
    if (theirWoff2Size > 0) {
        const std::unique_ptr<qm::TMemoryStream> woff2 = FileStream(theirFile.string());
        // Only the parsing and the rebuilding of the sfnt are timed, from memory to memory, while
        // the tool's figure also includes its start and its file access.
        ourDecode = Median5([&] {
            woff2->SetPosition(0);
            qm::TWOFFImporter reader;
            reader.LoadWOFFFromStream(*woff2);
            qm::TMemoryStream sfnt;
            reader.SaveTTFToStream(sfnt);
        });
        // The tool writes its .ttf beside the input, over the copy made above; nothing reads that
        // copy any more, as the steps below use the original font.
        theirDecode = ChildMedian5({"woff2_decompress", theirFile.string()});
    }

    const double ourWoff1 = Median5([&] {
        font->SetPosition(0);
        qm::TWOFFExporter writer;
        writer.LoadTTFFromStream(*font);
        qm::TMemoryStream out;
        writer.SaveWOFFToStreamWoff(out);
    });
    // The peer gets the installed font's path, in single quotes because the command is run by a
    // shell.
    const std::string peer =
        std::string(QM_PYTHON) + " '" + QM_BENCH_SOURCE_DIR + "/woff_peer.py' '" + aPath + "'";
    const double fontToolsWoff1 = PythonPeerSeconds(peer);

    // Above 1 means ours is faster: 300 ms for theirs over 200 ms for ours gives 1.50. If either
    // figure is missing the result is 0.0, with no division by zero.
    auto ratio = [](double theirs, double ours) { return ours > 0 && theirs > 0 ? theirs / ours : 0.0; };
    std::printf("%s\n", aName);
    // The percentage is our size relative to theirs: 98,000 bytes against 100,000 prints -2.00 %,
    // so a negative figure means our file is smaller.
    std::printf("  WOFF2 write: ours %8.1f ms, woff2_compress %8.1f ms: %.2fx; size %lld against %lld bytes "
                "(%+.2f %%)\n",
                ourWoff2 * 1000, theirWoff2 * 1000, ratio(theirWoff2, ourWoff2),
                static_cast<long long>(ourWoff2Size), static_cast<long long>(theirWoff2Size),
                theirWoff2Size > 0 ? 100.0 * (double(ourWoff2Size) / double(theirWoff2Size) - 1) : 0.0);
    std::printf("  WOFF2 read:  ours %8.1f ms, woff2_decompress %8.1f ms: %.2fx\n", ourDecode * 1000,
                theirDecode * 1000, ratio(theirDecode, ourDecode));
    std::printf("  WOFF write:  ours %8.1f ms, fontTools %8.1f ms: %.2fx\n", ourWoff1 * 1000,
                fontToolsWoff1 * 1000, ratio(fontToolsWoff1, ourWoff1));
}

} // namespace

int main() {
    std::string pattern = (std::filesystem::temp_directory_path() / "bench_woff_XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        std::fprintf(stderr, "no scratch folder\n");
        return 1;
    }
    const std::filesystem::path scratch = pattern;
    std::printf("medians of 5 rounds (processor time); the tools' figures are whole processes\n");
    // A missing font makes the file copy throw, for one. Catching here lets the scratch folder be
    // removed before the failure exit; the figures of a font already finished have been printed by
    // then.
    try {
        BenchFont("DejaVuSans", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", scratch);
        BenchFont("NotoSans", "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf", scratch);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        std::filesystem::remove_all(scratch);
        return 1;
    }
    std::filesystem::remove_all(scratch);
    return 0;
}
