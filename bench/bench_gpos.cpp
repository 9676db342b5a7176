// Reading and writing every GPOS subtable of Noto Sans (extension subtables unwrapped: chained context,
// single, pair, mark-to-base, mark-to-ligature and mark-to-mark, 113 KB) beside fontTools.
//
// Reading: each round reads every subtable into a fresh font's feature set (a lookup per lookup of the
// font, LoadFromFontStream and SortItems per subtable); fontTools reads the GPOS table (decompile, then
// ensureDecompiled). Writing: the subtables read once and prepared as the font writer prepares them
// (PrepareForFontSave, split) are written into one table optimizer (SaveToFontStream each, ProcessAll),
// the packing setting off and on; fontTools compiles the decompiled table. Both sides count processor
// time, the median of five rounds, in one run.
//
// Then AutoClass of the font's kerning flattened into one subtable of glyph pairs (fontTools flattens
// it, tests/support/pair_kerning_oracle.py), and of twice those pairs (a copy of every glyph kerned as
// the original, its ink and advance moved so that its side bearings are new, and once more with the
// same side bearings, which doubles every grid's sides), median of three rounds each.
//
// The subtables come from fontTools (gpos_peer.py dump), as it compiles each alone.
#include "python_peer.h"
#include "support/stream_test_bytes.h"

#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "layout/binary/table_io/feature_font_stream.h"
#include "layout/binary/table_io/table_optimizer.h"
#include "layout/lookups/gpos/gpos_lookups.h"
#include "layout/lookups/gpos/gpos_pair.h"
#include "layout/model/feature_set.h"
#include "layout/model/feature_set_lookup.h"
#include "layout/model/glyph_class_list.h"
#include "layout/model/lookup_lists.h"
#include "layout/model/lookup_subtable.h"
#include "outline/glyph_layers.h"
#include "outline/outline_base.h"
#include "outline/outline_data.h"
#include "outline/outline_element_list.h"
#include "outline/outline_metrics.h"
#include "rtl/streams.h"
#include "support/test_contours.h"
#include "variation/font_masters.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using qm::bench::ProcessSeconds;
using qm::bench::ReadCommandOutput;

namespace {

using namespace qm;

constexpr const char* kFont = "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf";
constexpr int kRounds = 5;

std::string PeerCommand(const char* aMode) {
    return std::string(QM_PYTHON) + " '" + QM_BENCH_SOURCE_DIR + "/gpos_peer.py' " + aMode + " '" + kFont +
           "'";
}

struct TDumpedSubTable {
    int32_t Type = 0;
    int32_t Lookup = 0;
    std::vector<uint8_t> Bytes;
};

struct TDump {
    int32_t GlyphCount = 0;
    std::vector<TDumpedSubTable> SubTables;
    int64_t Bytes = 0;
};

TDump ReadDump() {
    std::istringstream in(ReadCommandOutput(PeerCommand("dump")));
    TDump dump;
    std::string line;
    std::getline(in, line);
    dump.GlyphCount = std::stoi(line);
    while (std::getline(in, line)) {
        std::istringstream words(line);
        TDumpedSubTable sub;
        std::string hex;
        words >> sub.Type >> sub.Lookup >> hex;
        sub.Bytes = qm::testing::Hex(hex);
        dump.Bytes += static_cast<int64_t>(sub.Bytes.size());
        dump.SubTables.push_back(std::move(sub));
    }
    return dump;
}

// A font of the dump's glyphs whose feature set has read every subtable.
class TReadFont {
public:
    explicit TReadFont(int32_t aGlyphCount) {
        fFont.FontMasters()->AddDefault();
        for (int32_t i = 0; i < aGlyphCount; ++i) {
            fFont.AddGlyph();
        }
    }
    // The subtables read, a lookup per lookup of the font.
    void Read(const TDump& aDump) {
        TOpenTypeFeatureSet& set = *fFont.FeatureSet();
        set.GlyphClasses()->BeginFastGlyphId();
        TAbstractFeatureSetLookup* lookup = nullptr;
        int32_t lookupIndex = -1;
        for (const TDumpedSubTable& dumped : aDump.SubTables) {
            if (dumped.Lookup != lookupIndex) {
                lookup = set.AddLookup(TOpenTypeFeatureSet::GetGPOSLookupType(dumped.Type));
                lookupIndex = dumped.Lookup;
            }
            TAbstractFeatureSetLookupSub* sub = lookup->AddSubTable();
            TOpenTypeFeatureFontStream stream(dumped.Bytes);
            sub->LoadFromFontStream(stream);
            sub->SortItems();
        }
        set.GlyphClasses()->EndFastGlyphId();
    }
    void PrepareForWriting() {
        for (TAbstractFeatureSetLookup* lookup : *fFont.FeatureSet()->Lookups()) {
            lookup->PrepareForFontSave();
            lookup->SubTables().PrepareForFontSave();
            lookup->SplitOversizedSubTables();
            lookup->RemoveEmptySubTables();
        }
    }
    // The read set's project form, for comparing what was read before and after a change.
    void SaveReadSet(TStream& aStream) { fFont.FeatureSet()->SaveToProjectStream(aStream); }
    int32_t SubTableCount() const {
        int32_t count = 0;
        for (TAbstractFeatureSetLookup* lookup : *fFont.FeatureSet()->Lookups()) {
            count += lookup->SubTables().Count();
        }
        return count;
    }
    // Every subtable into one optimizer; the bytes written.
    int64_t Write(bool aCompress) {
        TMemoryStream dest;
        return Write(aCompress, dest);
    }
    int64_t Write(bool aCompress, TMemoryStream& dest) {
        TTableOptimizer optimizer(&dest, 0);
        optimizer.SetCompressOTLF(aCompress);
        for (TAbstractFeatureSetLookup* lookup : *fFont.FeatureSet()->Lookups()) {
            for (TAbstractFeatureSetLookupSub* sub : lookup->SubTables()) {
                optimizer.SetSubOffset(static_cast<int32_t>(dest.Position()));
                sub->SaveToFontStream(dest, &optimizer);
            }
        }
        optimizer.ProcessAll(dest, 0);
        return dest.Size();
    }

private:
    TFontContainer fFont;
};

double Median(std::vector<double> aRounds) {
    std::sort(aRounds.begin(), aRounds.end());
    return aRounds[aRounds.size() / 2];
}

// ---- AutoClass of the flat kerning

struct TFlatKerning {
    std::vector<std::array<double, 3>> Glyphs;  // advance, xMin, xMax (xMin > xMax: no ink)
    std::vector<std::array<int32_t, 10>> Pairs; // first, second, eight value fields
};

TFlatKerning ReadFlatKerning() {
    std::istringstream in(ReadCommandOutput(std::string(QM_PYTHON) + " '" + QM_BENCH_SOURCE_DIR +
                                            "/../tests/support/pair_kerning_oracle.py' dump '" + kFont +
                                            "'"));
    TFlatKerning flat;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string kind;
        words >> kind;
        if (kind == "g") {
            std::string advance;
            std::string xMin;
            std::string xMax;
            words >> advance >> xMin >> xMax;
            flat.Glyphs.push_back({std::stod(advance), xMin == "-" ? 1.0 : std::stod(xMin),
                                   xMax == "-" ? 0.0 : std::stod(xMax)});
        } else if (kind == "p") {
            std::array<int32_t, 10> pair{};
            for (int32_t& value : pair) {
                words >> value;
            }
            flat.Pairs.push_back(pair);
        }
    }
    return flat;
}

// The glyphs (aCopies times over, each copy with the same metrics) and their pairs in one subtable.
class TFlatKerningFont {
public:
    // aShift moves the ink of each copy after the first right by that many units per copy and widens
    // the copy twice as much, so that both its side bearings are new ones.
    TFlatKerningFont(const TFlatKerning& aFlat, int32_t aCopies, double aShift) {
        TFontMaster* master = fFont.FontMasters()->AddDefault();
        const int32_t count = static_cast<int32_t>(aFlat.Glyphs.size());
        for (int32_t copy = 0; copy < aCopies; ++copy) {
            for (const std::array<double, 3>& metrics : aFlat.Glyphs) {
                TGlyphContainer* glyph = fFont.AddGlyph();
                glyph->Layers()->Clear();
                GetLayerMetrics(glyph->Layers()->AddMaster(master))->InitAW(metrics[0] + 2 * aShift * copy);
                const double left = metrics[1] + aShift * copy;
                const double right = metrics[2] + aShift * copy;
                if (metrics[1] <= metrics[2]) {
                    glyph->MainOutline()->Elements().AddPath(qm::testing::Make(
                        TBezierCurve::bcQuadraticTTF,
                        {{left, 0, true}, {left, 500, true}, {right, 500, true}, {right, 0, true}}));
                }
            }
        }
        TOpenTypeFeatureSet& set = *fFont.FeatureSet();
        fSub = static_cast<TGPOSPairLookupSub*>(set.AddLookup(2)->AddSubTable());
        TGlyphClassList& classes = *set.GlyphClasses();
        classes.BeginFastGlyphId();
        for (int32_t copy = 0; copy < aCopies; ++copy) {
            for (const std::array<int32_t, 10>& flat : aFlat.Pairs) {
                auto pair = std::make_unique<TGPOSPair>(&set, classes.ForceByGlyphId(flat[0] + copy * count),
                                                        classes.ForceByGlyphId(flat[1] + copy * count));
                TOTGPOSValue& first = *pair->fLayersFirst->AddMaster(master)->fValue;
                TOTGPOSValue& second = *pair->fLayersSecond->AddMaster(master)->fValue;
                first.fXPlacement = static_cast<int16_t>(flat[2]);
                first.fYPlacement = static_cast<int16_t>(flat[3]);
                first.fXAdvance = static_cast<int16_t>(flat[4]);
                first.fYAdvance = static_cast<int16_t>(flat[5]);
                second.fXPlacement = static_cast<int16_t>(flat[6]);
                second.fYPlacement = static_cast<int16_t>(flat[7]);
                second.fXAdvance = static_cast<int16_t>(flat[8]);
                second.fYAdvance = static_cast<int16_t>(flat[9]);
                fSub->Items().Add(std::move(pair));
            }
        }
        classes.EndFastGlyphId();
    }
    TFontContainer fFont;
    TGPOSPairLookupSub* fSub = nullptr;
};

// The median seconds of AutoClass over three fresh fonts; the pairs left after the last.
double TimeAutoClass(const TFlatKerning& aFlat, int32_t aCopies, double aShift, int32_t& aPairsLeft) {
    std::vector<double> rounds;
    for (int round = 0; round < 3; ++round) {
        TFlatKerningFont font(aFlat, aCopies, aShift);
        const double start = ProcessSeconds();
        font.fSub->AutoClass();
        rounds.push_back(ProcessSeconds() - start);
        aPairsLeft = font.fSub->ItemCount();
    }
    return Median(rounds);
}

} // namespace

int main(int argc, char** argv) {
    const TDump dump = ReadDump();
    // "read": the reading rounds alone, for a profiler.
    if (argc > 1 && std::string(argv[1]) == "read") {
        for (int round = 0; round < kRounds; ++round) {
            TReadFont font(dump.GlyphCount);
            font.Read(dump);
        }
        return 0;
    }
    // "dump <file>": the read set's project form, then the written subtables (packing off, then on).
    if (argc > 2 && std::string(argv[1]) == "dump") {
        TReadFont font(dump.GlyphCount);
        font.Read(dump);
        TMemoryStream out;
        font.SaveReadSet(out);
        font.PrepareForWriting();
        for (const bool compress : {false, true}) {
            TMemoryStream written;
            font.Write(compress, written);
            written.SaveToStream(out);
        }
        const std::string path = argv[2];
        out.SaveToFile(std::u16string(path.begin(), path.end()));
        return 0;
    }
    std::vector<double> reading;
    for (int round = 0; round < kRounds; ++round) {
        TReadFont font(dump.GlyphCount);
        const double start = ProcessSeconds();
        font.Read(dump);
        reading.push_back(ProcessSeconds() - start);
    }
    TReadFont font(dump.GlyphCount);
    font.Read(dump);
    font.PrepareForWriting();
    std::array<std::vector<double>, 2> writing;
    std::array<int64_t, 2> written{};
    for (int round = 0; round < kRounds; ++round) {
        for (int compress = 0; compress < 2; ++compress) {
            const double start = ProcessSeconds();
            written[static_cast<size_t>(compress)] = font.Write(compress != 0);
            writing[static_cast<size_t>(compress)].push_back(ProcessSeconds() - start);
        }
    }
    std::istringstream peer(ReadCommandOutput(PeerCommand("time")));
    double peerReading = 0;
    double peerWriting = 0;
    peer >> peerReading >> peerWriting;

    const double read = Median(reading);
    const double off = Median(writing[0]);
    const double on = Median(writing[1]);
    std::printf("%s: %zu GPOS subtables (%lld bytes as fontTools compiles each), %d written, median of %d "
                "rounds (processor time)\n",
                kFont, dump.SubTables.size(), static_cast<long long>(dump.Bytes), font.SubTableCount(),
                kRounds);
    std::printf("  reading, ours               %8.3f ms   fontTools/ours %6.1f\n", read * 1e3,
                read > 0 ? peerReading / read : 0.0);
    std::printf("  fontTools ensureDecompiled  %8.3f ms\n", peerReading * 1e3);
    std::printf("  writing, ours, packing off  %8.3f ms  %7lld bytes   fontTools/ours %6.1f\n", off * 1e3,
                static_cast<long long>(written[0]), off > 0 ? peerWriting / off : 0.0);
    std::printf("  writing, ours, packing on   %8.3f ms  %7lld bytes   fontTools/ours %6.1f\n", on * 1e3,
                static_cast<long long>(written[1]), on > 0 ? peerWriting / on : 0.0);
    std::printf("  fontTools compile           %8.3f ms\n", peerWriting * 1e3);

    const TFlatKerning flat = ReadFlatKerning();
    int32_t left = 0;
    const double once = TimeAutoClass(flat, 1, 0, left);
    std::printf("  AutoClass of %zu flat pairs                       %8.3f ms  (%d pairs left)\n",
                flat.Pairs.size(), once * 1e3, left);
    const double twice = TimeAutoClass(flat, 2, 5000, left);
    std::printf("  AutoClass of %zu, copies of new side bearings     %8.3f ms  (%d pairs left), %.2fx\n",
                2 * flat.Pairs.size(), twice * 1e3, left, once > 0 ? twice / once : 0.0);
    const double alike = TimeAutoClass(flat, 2, 0, left);
    std::printf("  AutoClass of %zu, copies of the same side bearings %8.3f ms  (%d pairs left), %.2fx\n",
                2 * flat.Pairs.size(), alike * 1e3, left, once > 0 ? alike / once : 0.0);
    return peerReading > 0 && peerWriting > 0 ? 0 : 1;
}
