// The font overview's category tree beside fontTools, medians of five rounds in one run: a full
// recalculation of the whole tree over member 0 of Noto Sans CJK (65,535 glyphs), DejaVu Sans, Gentium
// Plus and Noto Sans, against a fontTools script that counts what it can of the same categories (glyph
// count, empty, simple and composite outlines, component members, unmapped and multi-mapped glyphs over the
// Unicode cmap subtables, COLR glyphs and layer members) over the font it has already read and decoded.
// Ours counts every category of the tree, the troubleshooting, export and OpenType-class ones too.
//
// Then the font document frame on Qt's offscreen platform at 1200 x 900, over member 0 of Noto Sans CJK and
// DejaVu Sans, medians of five in wall time: from a loaded font to the first painted grid (a new frame:
// category tree, recalculation, the "Glyphs" result set, grouping, layout, paint), one page of scrolling
// painted, and the frame's end of dispatch after a one-glyph edit (recalculation of the outline
// categories, a new result set, the grid rebuilt keeping selection and scroll). Beside each the same step
// of a plain QListView over the glyph names, as the overview was before it had a grid. Last the peak
// resident memory of the run.

#include "ui/overview/glyph_categories.h"

#include "python_peer.h"

#include "document/font_manager.h"
#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontcontainer/glyph_lists.h"
#include "fontio/sfnt_importer.h"
#include "rtl/strings.h"
#include "ui/overview/font_overview.h"
#include "ui/shell/base_frame.h"
#include "ui/shell/qt_text.h"
#include "variation/font_masters.h"
#include "variation/layer_instances.h"

#include <QtCore/QStringListModel>
#include <QtWidgets/QApplication>
#include <QtWidgets/QListView>
#include <QtWidgets/QScrollBar>

#include <algorithm>
#include <chrono>
#include <sys/resource.h>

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

using Clock = std::chrono::steady_clock;

double MedianMs(const std::function<void()>& aWork, const std::function<void()>& aUntimed = {}) {
    std::vector<double> rounds;
    for (int k = 0; k < 5; ++k) {
        if (aUntimed) {
            aUntimed();
        }
        const Clock::time_point start = Clock::now();
        aWork();
        rounds.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    std::sort(rounds.begin(), rounds.end());
    return rounds[2];
}

void ScrollOnePage(QAbstractScrollArea& aView) {
    QScrollBar* bar = aView.verticalScrollBar();
    bar->setValue(bar->value() + bar->pageStep() < bar->maximum() ? bar->value() + bar->pageStep() : 0);
    aView.viewport()->grab();
}

void BenchFrame(const char* aPath) {
    TTrueTypeFontManager manager;
    TFontContainer& font = *manager.FontContainer();
    TOpenTypeImporter importer(&font);
    importer.ImportFromFile(Utf8ToUtf16(aPath));
    manager.SelectedLayerInstance()->SetLayer(font.FontMasters()->DefaultMaster());
    font.LayerInstance()->SetLayer(font.FontMasters()->DefaultMaster());

    // From the loaded font to the painted grid.
    std::unique_ptr<TFrameFont> frame;
    const double first = MedianMs(
        [&] {
            frame.reset(CreateZtFrame<TFrameFont>(nullptr));
            frame->resize(1200, 900);
            frame->SetFontManager(&manager);
            frame->Initialize();
            frame->show();
            frame->GlyphListView()->viewport()->grab();
        },
        [&] { frame.reset(); });
    QStringList names;
    for (int32_t i = 0; i < font.Count(); ++i) {
        names << ToQString(font.Items(i)->Name());
    }
    std::unique_ptr<QListView> list;
    QStringListModel model;
    const double firstPeer = MedianMs(
        [&] {
            list = std::make_unique<QListView>();
            list->setUniformItemSizes(true);
            model.setStringList(names);
            list->setModel(&model);
            list->resize(1200, 900);
            list->show();
            list->viewport()->grab();
        },
        [&] { list.reset(); });

    const double scroll = MedianMs([&] { ScrollOnePage(*frame->GlyphListView()); });
    const double scrollPeer = MedianMs([&] { ScrollOnePage(*list); });

    // The frame's end of a dispatch whose one event is a changed glyph, the first cell selected.
    frame->SelectGlyph(0);
    TGlyphListEx changed(false);
    changed.Add(font.Items(std::min(1, font.Count() - 1)));
    TFontContainerEventManager* events = font.Events();
    const double dispatch = MedianMs([&] {
        frame->BeginDispatch(events);
        frame->GlyphsChanged(events, &changed);
        frame->EndDispatch(events);
    });
    const double dispatchPeer = MedianMs([&] {
        model.setStringList(names);
        list->viewport()->grab();
    });
    std::printf("%-40s %8d %10.1f %10.1f %10.2f %10.2f %10.1f %10.1f\n",
                std::filesystem::path(aPath).filename().c_str(), font.Count(), first, firstPeer, scroll,
                scrollPeer, dispatch, dispatchPeer);
    frame.reset();
}

} // namespace

int main(int argc, char** argv) {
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

    if (std::getenv("QT_QPA_PLATFORM") == nullptr) {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    QApplication application(argc, argv);
    std::printf(
        "\nthe font document frame at 1200 x 900, ms (median of 5); peer: a plain QListView of the names\n");
    std::printf("%-40s %8s %10s %10s %10s %10s %10s %10s\n", "font", "glyphs", "1st paint", "peer", "page",
                "peer", "dispatch", "peer");
    for (const char* path : {kFonts[0], kFonts[1]}) {
        BenchFrame(path);
    }
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    std::printf("peak resident memory of the run: %.0f MiB\n", static_cast<double>(usage.ru_maxrss) / 1024.0);
    return 0;
}
