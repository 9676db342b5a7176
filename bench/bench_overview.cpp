// The font overview's category tree beside fontTools, medians of five rounds in one run: a full
// recalculation of the whole tree over member 0 of Noto Sans CJK (65,535 glyphs), DejaVu Sans, Gentium
// Plus and Noto Sans, against a fontTools script that counts what it can of the same categories (glyph
// count, empty, simple and composite outlines, component members, unmapped and multi-mapped glyphs over the
// Unicode cmap subtables, COLR glyphs and layer members) over the font it has already read and decoded.
// Ours counts every category of the tree, the troubleshooting, export and OpenType-class ones too.

#include "ui/overview/glyph_categories.h"

#include "python_peer.h"

#include "fontcontainer/font_container.h"
#include "fontio/sfnt_importer.h"
#include "rtl/strings.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <stdlib.h>

namespace {

using namespace qm;

const char* const kFonts[] = {
    "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/truetype/gentiumplus/GentiumPlus-Regular.ttf",
    "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf",
};

// argv: the fonts. Prints, per font, the median processor seconds of one count.
constexpr const char* kFontToolsPeer = R"PY(
import sys, time
from fontTools.ttLib import TTFont

DRAWING = {"rlineto", "hlineto", "vlineto", "rrcurveto", "hhcurveto", "vvcurveto", "hvcurveto", "vhcurveto",
           "rcurveline", "rlinecurve", "flex", "hflex", "hflex1", "flex1", "rmoveto", "hmoveto", "vmoveto"}

def prepare(path):
    font = TTFont(path, fontNumber=0)
    order = font.getGlyphOrder()
    outlines = {}
    if "glyf" in font:
        glyf = font["glyf"]
        for name in order:
            outlines[name] = glyf[name]
    else:
        charStrings = font["CFF "].cff.topDictIndex[0].CharStrings
        for name in order:
            cs = charStrings[name]
            cs.decompile()
            outlines[name] = cs
    cmaps = [t for t in font["cmap"].tables if t.isUnicode() and t.format != 14]
    for t in cmaps:
        t.cmap
    colr = font["COLR"].ColorLayers if "COLR" in font else {}
    return font, order, outlines, cmaps, colr

def count(font, order, outlines, cmaps, colr):
    counts = {"Glyphs": font["maxp"].numGlyphs, "Empty": 0, "Simple": 0, "Composite": 0}
    members = set()
    for name in order:
        outline = outlines[name]
        if hasattr(outline, "isComposite"):
            if outline.isComposite():
                counts["Composite"] += 1
                members.update(c.glyphName for c in outline.components)
            elif outline.numberOfContours == 0:
                counts["Empty"] += 1
            else:
                counts["Simple"] += 1
        elif any(isinstance(token, str) and token in DRAWING for token in outline.program):
            counts["Simple"] += 1
        else:
            counts["Empty"] += 1
    counts["Member"] = len(members)
    mapped = {}
    for t in cmaps:
        for code, name in t.cmap.items():
            mapped.setdefault(name, set()).add(code)
    counts["Unmapped"] = sum(1 for name in order if name not in mapped)
    counts["Multi Mapped"] = sum(1 for codes in mapped.values() if len(codes) > 1)
    counts["COLR"] = sum(1 for name in colr if colr[name])
    counts["COLR Member"] = len({layer.name for name in colr for layer in colr[name]})
    return counts

for path in sys.argv[1:]:
    data = prepare(path)
    rounds = []
    for _ in range(5):
        start = time.process_time()
        count(*data)
        rounds.append(time.process_time() - start)
    print(sorted(rounds)[2])
)PY";

} // namespace

int main() {
    std::string pattern = (std::filesystem::temp_directory_path() / "qm_overview_bench_XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
        std::fprintf(stderr, "no temporary folder\n");
        return 1;
    }
    const std::filesystem::path folder = pattern;
    { std::ofstream(folder / "peer.py") << kFontToolsPeer; }
    std::string command = std::string("\"") + QM_PYTHON + "\" \"" + (folder / "peer.py").string() + "\"";
    for (const char* font : kFonts) {
        command += std::string(" \"") + font + "\"";
    }
    const std::string output = qm::bench::ReadCommandOutput(command);
    std::filesystem::remove_all(folder);
    std::istringstream lines(output);

    std::printf("%-40s %8s %12s %14s %8s\n", "full recalculation (median of 5)", "glyphs", "ours ms",
                "fontTools ms", "ratio");
    for (const char* path : kFonts) {
        double peer = 0;
        lines >> peer;
        auto font = std::make_unique<TFontContainer>();
        TOpenTypeImporter importer(font.get());
        importer.ImportFromFile(Utf8ToUtf16(path));
        std::unique_ptr<TCategoryManager> manager = CreateCategoryTree();
        const double ours = qm::bench::Median5([&] { manager->RecalculateCategories(*font, true); });
        std::printf("%-40s %8d %12.3f %14.3f %8.1f\n", std::filesystem::path(path).filename().c_str(),
                    font->Count(), ours * 1e3, peer * 1e3, ours > 0 ? peer / ours : 0.0);
    }
    return 0;
}
