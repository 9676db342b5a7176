// Release names for export beside fontTools, medians in one run: ForceValidPostScriptNames(True), which
// makes every glyph's ReleaseName unique, over DejaVu Sans (its names, best cmap and composite members read
// by tests/support/glyph_names_oracle.py), against TTFont._getGlyphNamesFromCmap() of the same font; and a
// synthetic font of 32,768 and of 65,535 glyphs (mapped glyphs and ligature names of them, some names
// repeated), whose times should grow with the glyph count: the two sizes take turns round by round, each
// round starting with the font out of the caches.
#include "python_peer.h"
#include "support/glyph_names_font.h"

#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontdata/unicode/global_font_data.h"
#include "foundation/system_utils.h"
#include "rtl/format.h"
#include "variation/font_masters.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace qm;

constexpr const char* kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

constexpr const char* kFontToolsPeer = R"PY(
import sys, time
from fontTools.ttLib import TTFont
font = TTFont(sys.argv[1])
font.getGlyphOrder()
rounds = []
while len(rounds) < 25 and sum(rounds) < 2.0:
    start = time.process_time()
    font._getGlyphNamesFromCmap()
    rounds.append(time.process_time() - start)
rounds.sort()
print(rounds[len(rounds) // 2])
)PY";

std::string Quoted(const std::string& aWord) {
    return "'" + aWord + "'";
}

// FNV-1a over the names in glyph order, each closed by a zero unit: printed so that a change to the
// naming code can show it still makes the same names.
uint64_t NamesChecksum(TFontContainer& aFont) {
    uint64_t hash = 0xCBF29CE484222325ULL;
    auto mix = [&hash](uint32_t aUnit) { hash = (hash ^ aUnit) * 0x100000001B3ULL; };
    for (TGlyphContainer* glyph : aFont) {
        for (const char16_t unit : glyph->fName) {
            mix(unit);
        }
        mix(0);
    }
    return hash;
}

// Walks a buffer larger than the last-level cache, a write per cache line.
void EvictCaches() {
    static std::vector<uint8_t> buffer(size_t{256} << 20);
    static uint8_t value = 0;
    ++value;
    for (size_t i = 0; i < buffer.size(); i += 64) {
        buffer[i] = value;
    }
}

// A font whose export names are timed round after round: the font's own names are put back before each
// round, outside the timing.
struct TNamingRounds {
    TFontContainer* Font = nullptr;
    std::vector<std::u16string> Names;
    std::vector<double> Rounds;
    size_t Total = 0;

    explicit TNamingRounds(TFontContainer& aFont) : Font(&aFont) {
        for (TGlyphContainer* glyph : aFont) {
            Names.push_back(glyph->fName);
        }
    }
    // One pass: the export names, every glyph's release name made unique. With aCold the caches are
    // first filled with other data, so that a round starts with the font out of the caches whatever its
    // size: putting the names back touches every glyph, which a small font would otherwise keep cached.
    void Round(bool aCold = false) {
        for (int32_t i = 0; i < Font->Count(); ++i) {
            Font->Items(i)->fName = Names[static_cast<size_t>(i)];
        }
        if (aCold) {
            EvictCaches();
        }
        const double start = bench::ProcessSeconds();
        Font->ForceValidPostScriptNames(true);
        Total += Font->Items(Font->Count() - 1)->fName.size();
        Rounds.push_back(bench::ProcessSeconds() - start);
    }
    double Spent() const {
        double spent = 0;
        for (const double round : Rounds) {
            spent += round;
        }
        return spent;
    }
    // The median round; the names' checksum after the last round in aChecksum.
    double Median(uint64_t& aChecksum) {
        aChecksum = NamesChecksum(*Font);
        if (Total == 0) {
            std::printf("no names made\n");
        }
        std::vector<double> sorted = Rounds;
        std::sort(sorted.begin(), sorted.end());
        return sorted[sorted.size() / 2];
    }
};

double MedianNamingSeconds(TFontContainer& aFont, uint64_t& aChecksum) {
    TNamingRounds rounds(aFont);
    while (rounds.Rounds.empty() || (rounds.Spent() < 2.0 && rounds.Rounds.size() < 25)) {
        rounds.Round();
    }
    return rounds.Median(aChecksum);
}

std::unique_ptr<TFontContainer> SyntheticFont(int32_t aCount) {
    auto font = std::make_unique<TFontContainer>();
    font->FontMasters()->AddDefault();
    font->BeginUpdate();
    font->AddGlyph()->fName = u".notdef";
    for (int32_t i = 1; i < aCount; ++i) {
        TGlyphContainer* glyph = font->AddGlyph();
        if (i % 2 == 0) {
            glyph->fName = Format(u"m%d", {i});
            font->AddCharacter(0x10000 + i, i);
        } else if (i % 16 == 15) {
            // A name another glyph has.
            glyph->fName = Format(u"m%d", {i - 1});
        } else {
            glyph->fName = Format(u"m%d_m%d.alt", {i - 1, i > 2 ? i - 3 : i - 1});
        }
    }
    font->EndUpdate(false);
    return font;
}

} // namespace

int main() {
    TdmGlobalNon module({TSystemUtils::ProgramDataFolder() + u"/data"});
    module.InitFontData();

    const std::string script = std::string(QM_TESTS_DIR) + "/support/glyph_names_oracle.py";
    std::unique_ptr<TFontContainer> dejavu = testing::BuildNamingFont(
        bench::ReadCommandOutput(Quoted(QM_PYTHON) + " " + Quoted(script) + " dump " + Quoted(kDejaVuSans)));
    uint64_t dejavuChecksum = 0;
    const double ours = MedianNamingSeconds(*dejavu, dejavuChecksum);
    const std::string peerScript = std::string(QM_BENCH_BINARY_DIR) + "/glyph_names_peer.py";
    if (FILE* file = std::fopen(peerScript.c_str(), "w")) {
        std::fputs(kFontToolsPeer, file);
        std::fclose(file);
    }
    const double peer =
        bench::PythonPeerSeconds(Quoted(QM_PYTHON) + " " + Quoted(peerScript) + " " + Quoted(kDejaVuSans));
    std::printf("DejaVu Sans, %d glyphs: release and export names %.3f ms; fontTools _getGlyphNamesFromCmap "
                "%.3f ms; %.1fx; names checksum %016llx\n",
                dejavu->Count(), ours * 1e3, peer * 1e3, ours > 0 ? peer / ours : 0.0,
                static_cast<unsigned long long>(dejavuChecksum));

    std::unique_ptr<TFontContainer> half = SyntheticFont(32768);
    std::unique_ptr<TFontContainer> full = SyntheticFont(65535);
    // The two sizes take turns, so that the other work on the machine weighs on both alike.
    TNamingRounds halfRounds(*half);
    TNamingRounds fullRounds(*full);
    while (halfRounds.Rounds.empty() ||
           (halfRounds.Spent() + fullRounds.Spent() < 4.0 && halfRounds.Rounds.size() < 25)) {
        halfRounds.Round(true);
        fullRounds.Round(true);
    }
    uint64_t halfChecksum = 0;
    uint64_t fullChecksum = 0;
    const double halfSeconds = halfRounds.Median(halfChecksum);
    const double fullSeconds = fullRounds.Median(fullChecksum);
    std::printf(
        "synthetic font: 32,768 glyphs %.3f ms, 65,535 glyphs %.3f ms; %.2fx; names checksums %016llx "
        "%016llx\n",
        halfSeconds * 1e3, fullSeconds * 1e3, halfSeconds > 0 ? fullSeconds / halfSeconds : 0.0,
        static_cast<unsigned long long>(halfChecksum), static_cast<unsigned long long>(fullChecksum));
    return 0;
}
