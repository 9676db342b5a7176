// Reading GSUB and GPOS of Noto Sans and DejaVu Sans into one feature set, beside fontTools decompiling
// the same tables completely (font[tag] and ensureDecompiled). Each side counts processor time, the median
// of five rounds; each of our rounds reads into a fresh feature set of the same font, each fontTools round
// works on a font opened afresh.
//
// Writing: the tables read once into one set, PrepareBeforeSplit and split as the exporter does it; each
// round writes the GSUB and the GPOS half (FontExportCompressOTLF off, then on), beside fontTools compiling
// the decompiled tables (compile).
//
// The table bytes come from fontTools (otl_io_peer.py dump). Every measurement is one row of kCases: a
// name, our side and the peer's mode, so that writing can be measured beside reading the same way.
#include "python_peer.h"
#include "support/stream_test_bytes.h"

#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontio/feature_splitter.h"
#include "layout/binary/feature_set_reader.h"
#include "layout/binary/feature_set_writer.h"
#include "layout/binary/table_io/feature_font_stream.h"
#include "layout/model/feature_set.h"
#include "layout/model/lookup_lists.h"
#include "layout/model/virtual_feature_set.h"
#include "rtl/streams.h"
#include "variation/font_masters.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

using qm::bench::ProcessSeconds;
using qm::bench::PythonPeerSeconds;
using qm::bench::ReadCommandOutput;

namespace {

using namespace qm;

constexpr int kRounds = 5;
constexpr const char* kFonts[] = {"/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf",
                                  "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"};

std::string PeerCommand(const std::string& aMode, const std::string& aFont) {
    return std::string(QM_PYTHON) + " '" + QM_BENCH_SOURCE_DIR + "/otl_io_peer.py' " + aMode + " '" + aFont +
           "'";
}

// A font of the right glyph count and its layout tables' bytes by tag.
struct TBenchFont {
    std::string Path;
    std::unique_ptr<TFontContainer> Font = std::make_unique<TFontContainer>();
    std::map<std::string, std::vector<uint8_t>> Tables;
    // For writing: the tables read into one set, prepared and split as the exporter does it.
    std::unique_ptr<TOpenTypeFeatureSet> WriteModel;
    std::unique_ptr<TOpenTypeFeatureSplitter> Splitter;
};

TBenchFont LoadBenchFont(const std::string& aPath) {
    TBenchFont bench;
    bench.Path = aPath;
    // The mark and cursive subtables keep their anchors in the glyphs' default master.
    bench.Font->FontMasters()->AddDefault();
    std::istringstream in(ReadCommandOutput(PeerCommand("dump", aPath)));
    std::string line;
    std::getline(in, line);
    const int32_t glyphCount = std::stoi(line);
    for (int32_t i = 0; i < glyphCount; ++i) {
        const std::string name = "g" + std::to_string(i);
        bench.Font->AddGlyph()->fName = std::u16string(name.begin(), name.end());
    }
    while (std::getline(in, line)) {
        const size_t blank = line.find(' ');
        if (blank != std::string::npos) {
            bench.Tables[line.substr(0, blank)] = qm::testing::Hex(std::string_view(line).substr(blank + 1));
        }
    }
    return bench;
}

// GSUB, then GPOS, into the feature set, as the importer reads them.
void ReadLayoutTablesInto(TBenchFont& aFont, TOpenTypeFeatureSet& aSet) {
    for (const char* tag : {"GSUB", "GPOS"}) {
        auto it = aFont.Tables.find(tag);
        if (it == aFont.Tables.end()) {
            continue;
        }
        TOpenTypeFeatureFontStream stream(it->second);
        if (std::string(tag) == "GSUB") {
            TGSUBOpenTypeFeatureSetReader(&aSet).LoadFromStream(stream);
        } else {
            TGPOSOpenTypeFeatureSetReader(&aSet).LoadFromStream(stream);
        }
    }
}

// GSUB, then GPOS, into one fresh feature set; the lookups read.
int32_t ReadLayoutTables(TBenchFont& aFont) {
    TOpenTypeFeatureSet set(aFont.Font.get());
    ReadLayoutTablesInto(aFont, set);
    return set.Lookups()->Count();
}

// The model the writing rounds write: read once, PrepareBeforeSplit, split, and written once untimed so
// that the one-time preparation (subtables split for size) stays out of the timing.
void PrepareWriteModel(TBenchFont& aFont);

// GSUB and GPOS written from the split halves, as the exporter writes them; the bytes written.
int64_t WriteLayoutTables(TBenchFont& aFont, bool aCompressOTLF) {
    PrepareWriteModel(aFont);
    int64_t bytes = 0;
    const std::pair<TOpenTypeFeatureSet*, TLayoutTableKind> halves[] = {
        {aFont.Splitter->GSUBSet(), TLayoutTableKind::ltkGSUB},
        {aFont.Splitter->GPOSSet(), TLayoutTableKind::ltkGPOS}};
    for (const auto& [half, table] : halves) {
        if (half->Scripts()->Count() == 0) {
            continue;
        }
        TMemoryStream stream;
        TOpenTypeFeatureSetWriter writer(half, table);
        writer.SetCompressOTLF(aCompressOTLF);
        writer.SaveToStream(stream);
        bytes += stream.Size();
    }
    return bytes;
}

void PrepareWriteModel(TBenchFont& aFont) {
    if (aFont.Splitter != nullptr) {
        return;
    }
    aFont.WriteModel = std::make_unique<TOpenTypeFeatureSet>(aFont.Font.get());
    ReadLayoutTablesInto(aFont, *aFont.WriteModel);
    aFont.WriteModel->PrepareBeforeSplit();
    aFont.Splitter = std::make_unique<TOpenTypeFeatureSplitter>(aFont.WriteModel.get());
    aFont.Splitter->Split();
    std::printf("  GSUB+GPOS written: %lld bytes\n", static_cast<long long>(WriteLayoutTables(aFont, false)));
}

double MedianSeconds(const std::function<void()>& aWork) {
    std::vector<double> rounds;
    for (int round = 0; round < kRounds; ++round) {
        const double start = ProcessSeconds();
        aWork();
        rounds.push_back(ProcessSeconds() - start);
    }
    std::sort(rounds.begin(), rounds.end());
    return rounds[rounds.size() / 2];
}

// One measurement: our side on a font, and the peer's mode that does the same.
struct TOtlIoCase {
    const char* Name;
    std::function<void(TBenchFont&)> Ours;
    const char* PeerMode;
};

const std::vector<TOtlIoCase> kCases{
    {"read GSUB+GPOS", [](TBenchFont& aFont) { ReadLayoutTables(aFont); }, "read"},
    {"write, packing off", [](TBenchFont& aFont) { WriteLayoutTables(aFont, false); }, "write"},
    {"write, packing on", [](TBenchFont& aFont) { WriteLayoutTables(aFont, true); }, "write"},
};

} // namespace

int main(int argc, char** argv) {
    // "profile [font]": reading rounds alone, for a profiler.
    if (argc > 1 && std::string(argv[1]) == "profile") {
        TBenchFont font = LoadBenchFont(argc > 2 ? argv[2] : kFonts[0]);
        for (int round = 0; round < kRounds; ++round) {
            ReadLayoutTables(font);
        }
        return 0;
    }
    // "dump font file": the set read from the font in its project form, then the GSUB and GPOS halves
    // written (packing off), for comparing what is read and written before and after a change.
    if (argc > 3 && std::string(argv[1]) == "dump") {
        TBenchFont font = LoadBenchFont(argv[2]);
        TMemoryStream out;
        {
            TOpenTypeFeatureSet set(font.Font.get());
            ReadLayoutTablesInto(font, set);
            set.SaveToProjectStream(out);
        }
        PrepareWriteModel(font);
        const std::pair<TOpenTypeFeatureSet*, TLayoutTableKind> halves[] = {
            {font.Splitter->GSUBSet(), TLayoutTableKind::ltkGSUB},
            {font.Splitter->GPOSSet(), TLayoutTableKind::ltkGPOS}};
        for (const auto& [half, table] : halves) {
            TOpenTypeFeatureSetWriter writer(half, table);
            writer.SaveToStream(out);
        }
        const std::string path = argv[3];
        out.SaveToFile(std::u16string(path.begin(), path.end()));
        return 0;
    }
    bool allRan = true;
    for (const char* path : kFonts) {
        TBenchFont font = LoadBenchFont(path);
        size_t bytes = 0;
        for (const auto& [tag, table] : font.Tables) {
            bytes += table.size();
        }
        std::printf("%s: %d glyphs, GSUB+GPOS %zu bytes, %d lookups read; median of %d rounds (processor "
                    "time)\n",
                    path, font.Font->Count(), bytes, ReadLayoutTables(font), kRounds);
        PrepareWriteModel(font);
        for (const TOtlIoCase& c : kCases) {
            const double ours = MedianSeconds([&]() { c.Ours(font); });
            const double peer = PythonPeerSeconds(PeerCommand(c.PeerMode, path));
            allRan = allRan && peer > 0;
            std::printf("  %-20s ours %9.3f ms   fontTools %9.3f ms   fontTools/ours %7.1f\n", c.Name,
                        ours * 1e3, peer * 1e3, ours > 0 ? peer / ours : 0.0);
        }
    }
    return allRan ? 0 : 1;
}
