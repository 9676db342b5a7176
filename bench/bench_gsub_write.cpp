// Writing the GSUB subtables of types 1 to 4 of Noto Nastaliq Urdu (129 subtables, extension subtables
// unwrapped, 45 KB) into one table optimizer: each round writes every subtable (SaveToFontStream, its
// offsets counting from its own start) and lays the stored sub-tables out (ProcessAll), with the packing
// setting off and on. fontTools compiles the same subtables (compile and getAllData, one OTTableWriter
// each). The subtables are read into our models, and decompiled by fontTools, once before the timing.
// Both sides count processor time, the median of five rounds.
//
// The subtables come from fontTools (gsub_write_peer.py dump), as it compiles each alone.
#include "python_peer.h"
#include "support/stream_test_bytes.h"

#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "layout/binary/table_io/feature_font_stream.h"
#include "layout/binary/table_io/table_optimizer.h"
#include "layout/model/feature_set.h"
#include "layout/model/glyph_class_list.h"
#include "layout/model/lookup_subtable.h"
#include "rtl/streams.h"

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

using qm::bench::ProcessSeconds;
using qm::bench::PythonPeerSeconds;
using qm::bench::ReadCommandOutput;

namespace {

using namespace qm;

constexpr const char* kFont = "/usr/share/fonts/truetype/noto/NotoNastaliqUrdu-Regular.ttf";
constexpr int kRounds = 5;

std::string PeerCommand(const char* aMode) {
    return std::string(QM_PYTHON) + " '" + QM_BENCH_SOURCE_DIR + "/gsub_write_peer.py' " + aMode + " '" +
           kFont + "'";
}

// Every dumped subtable read into a lookup of its own, prepared as the font writer prepares it.
std::vector<TAbstractFeatureSetLookupSub*> ReadSubTables(TFontContainer& aFont, TOpenTypeFeatureSet& aSet) {
    std::istringstream in(ReadCommandOutput(PeerCommand("dump")));
    std::string line;
    std::getline(in, line);
    const int32_t glyphCount = std::stoi(line);
    for (int32_t i = 0; i < glyphCount; ++i) {
        const std::string name = "g" + std::to_string(i);
        aFont.AddGlyph()->fName = std::u16string(name.begin(), name.end());
    }
    std::vector<TAbstractFeatureSetLookupSub*> subs;
    aSet.GlyphClasses()->BeginFastGlyphId();
    while (std::getline(in, line)) {
        const size_t blank = line.find(' ');
        if (blank == std::string::npos) {
            continue;
        }
        TAbstractFeatureSetLookup* lookup =
            aSet.AddLookup(TOpenTypeFeatureSet::GetGSUBLookupType(std::stoi(line.substr(0, blank))));
        TAbstractFeatureSetLookupSub* sub = lookup->AddSubTable();
        TOpenTypeFeatureFontStream stream(qm::testing::Hex(std::string_view(line).substr(blank + 1)));
        sub->LoadFromFontStream(stream);
        sub->SortItems();
        sub->PrepareForFontSave();
        subs.push_back(sub);
    }
    aSet.GlyphClasses()->EndFastGlyphId();
    return subs;
}

struct TWriteFigures {
    double Seconds = 0;
    int64_t Bytes = 0;
};

// The median processor seconds of writing every subtable into one optimizer, and the bytes written.
TWriteFigures TimeWriting(const std::vector<TAbstractFeatureSetLookupSub*>& aSubs, bool aCompress) {
    std::vector<double> rounds;
    TWriteFigures figures;
    for (int round = 0; round < kRounds; ++round) {
        const double start = ProcessSeconds();
        TMemoryStream dest;
        TTableOptimizer optimizer(&dest, 0);
        optimizer.SetCompressOTLF(aCompress);
        for (TAbstractFeatureSetLookupSub* sub : aSubs) {
            optimizer.SetSubOffset(static_cast<int32_t>(dest.Position()));
            sub->SaveToFontStream(dest, &optimizer);
        }
        optimizer.ProcessAll(dest, 0);
        rounds.push_back(ProcessSeconds() - start);
        figures.Bytes = dest.Size();
    }
    std::sort(rounds.begin(), rounds.end());
    figures.Seconds = rounds[rounds.size() / 2];
    return figures;
}

} // namespace

int main() {
    TFontContainer font;
    TOpenTypeFeatureSet set(&font);
    const std::vector<TAbstractFeatureSetLookupSub*> subs = ReadSubTables(font, set);
    const TWriteFigures off = TimeWriting(subs, false);
    const TWriteFigures on = TimeWriting(subs, true);
    const double fontTools = PythonPeerSeconds(PeerCommand("time"));
    std::printf("%s: %zu GSUB subtables of types 1-4, median of %d rounds (processor time)\n", kFont,
                subs.size(), kRounds);
    std::printf("  ours, packing off  %8.3f ms  %7lld bytes   fontTools/ours %6.1f\n", off.Seconds * 1e3,
                static_cast<long long>(off.Bytes), off.Seconds > 0 ? fontTools / off.Seconds : 0.0);
    std::printf("  ours, packing on   %8.3f ms  %7lld bytes   fontTools/ours %6.1f\n", on.Seconds * 1e3,
                static_cast<long long>(on.Bytes), on.Seconds > 0 ? fontTools / on.Seconds : 0.0);
    std::printf("  fontTools compile  %8.3f ms\n", fontTools * 1e3);
    return fontTools > 0 ? 0 : 1;
}
