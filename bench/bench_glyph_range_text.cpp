// The glyph-name list text on lists of 10,000 and 20,000 names, medians of five rounds: compressing one
// long run (every step of the run search tests only its new name, so a run costs its length, not its
// length cubed) and a list of short runs between single names, and expanding texts up to the 10,000
// names an expansion holds (5,000 against 10,000 there). Each pair of sizes is reported with the ratio of
// its times: about 2 is linear.

#include "python_peer.h"

#include "fontdata/names/glyph_name_lists.h"
#include "languages/framework/glyph_range_text.h"
#include "rtl/string_list.h"
#include "rtl/strings.h"

#include <cstdint>
#include <cstdio>
#include <string>

namespace {

// One run of hexadecimal code-point names, u10000 on.
qm::TStringList OneRun(int32_t aCount) {
    qm::TStringList names;
    for (int32_t i = 0; i < aCount; ++i) {
        names.Add(u"u" + qm::IntToHex(0x10000 + i, 5));
    }
    return names;
}

// Runs of seven numbered names with a suffix, each followed by a name that breaks the run.
qm::TStringList ShortRuns(int32_t aCount) {
    qm::TStringList names;
    for (int32_t i = 0; names.Count() < aCount; ++i) {
        const std::u16string suffix = u".s" + qm::IntToStr(i);
        for (int32_t k = 0; k < 7 && names.Count() < aCount; ++k) {
            names.Add(u"00" + qm::IntToStr(k) + suffix);
        }
        if (names.Count() < aCount) {
            names.Add(u"break" + qm::IntToStr(i));
        }
    }
    return names;
}

struct TPair {
    double Small;
    double Large;
};

void Report(const char* aWhat, int32_t aSmall, int32_t aLarge, TPair aTimes) {
    std::printf("%-34s %6d names %9.3f ms   %6d names %9.3f ms   ratio %.2f\n", aWhat, aSmall,
                aTimes.Small * 1e3, aLarge, aTimes.Large * 1e3,
                aTimes.Small > 0 ? aTimes.Large / aTimes.Small : 0.0);
}

TPair TimeCompress(qm::TStringList (*aMake)(int32_t), int32_t aSmall, int32_t aLarge) {
    const qm::TStringList small = aMake(aSmall);
    const qm::TStringList large = aMake(aLarge);
    return {qm::bench::Median5([&] { qm::CompressGlyphNameList(small); }),
            qm::bench::Median5([&] { qm::CompressGlyphNameList(large); })};
}

TPair TimeExpand(qm::TStringList (*aMake)(int32_t), int32_t aSmall, int32_t aLarge) {
    qm::TStringList small;
    small.Add(qm::CompressGlyphNameList(aMake(aSmall)));
    qm::TStringList large;
    large.Add(qm::CompressGlyphNameList(aMake(aLarge)));
    qm::TStringList target;
    return {qm::bench::Median5([&] { qm::ExpandGlyphNameText(small, target, true); }),
            qm::bench::Median5([&] { qm::ExpandGlyphNameText(large, target, true); })};
}

} // namespace

int main() {
    // Expansion asks the glyph-name list for each name's code point, as in the editor.
    qm::TGlyphNames glyphNames;
    qm::LoadBuiltinAdobeGlyphList(glyphNames);
    glyphNames.SortByCodepoint();
    qm::GlobalGlyphNames = &glyphNames;

    Report("compress: one run", 10000, 20000, TimeCompress(OneRun, 10000, 20000));
    Report("compress: short runs", 10000, 20000, TimeCompress(ShortRuns, 10000, 20000));
    Report("expand: one run", 5000, 10000, TimeExpand(OneRun, 5000, 10000));
    Report("expand: short runs", 5000, 10000, TimeExpand(ShortRuns, 5000, 10000));

    qm::GlobalGlyphNames = nullptr;
    return 0;
}
