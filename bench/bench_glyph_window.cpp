// The glyph window on Qt's offscreen platform at 1200 x 900, medians of 5 in one run:
// - a repaint of the surface, nodes shown (point mode), of a 1,000-point glyph that fontTools builds and
//   of DejaVu Sans "uni2603", at the fit zoom and at 8 times it (target: under 8 ms);
// - 200 selected points dragged: one mouse move to the surface painted, over 300 moves (target: under
//   8 ms a move);
// each beside a bare QPainter fill and stroke of the same outline into an image of the surface's size,
// measured in the same run, a round of ours and a round of the peer's in turn, as the ratio to it. The
// nodes are the shell's indicator pictures. The machine's load is printed before and after.
//
// Usage: bench_glyph_window

#include "document/font_manager.h"
#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontio/sfnt_importer.h"
#include "foundation/application_settings.h"
#include "geometry/outline_contours.h"
#include "outline/glyph_layer.h"
#include "outline/layer_selection.h"
#include "outline/outline_base.h"
#include "outline/outline_element_list.h"
#include "outline/outline_elements.h"
#include "rtl/strings.h"
#include "ui/glyphedit/controller_glyph.h"
#include "ui/glyphedit/glyph_window.h"
#include "ui/glyphedit/paint_box.h"
#include "ui/shell/indicator_module.h"
#include "ui/shell/shell_modules.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QImage>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QApplication>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace qm;

constexpr char kDejaVuSans[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr int kWidth = 1200;
constexpr int kHeight = 900;
constexpr int kRuns = 5;

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point aStart) {
    return std::chrono::duration<double, std::milli>(Clock::now() - aStart).count();
}

double Median(std::vector<double> aValues) {
    std::sort(aValues.begin(), aValues.end());
    return aValues[aValues.size() / 2];
}

// The medians over kRuns rounds of our round and the peer's, run in turn, in milliseconds.
std::pair<double, double> AlternatingMedians(const std::function<double()>& aOurs,
                                             const std::function<double()>& aPeer) {
    std::vector<double> ours;
    std::vector<double> peer;
    for (int run = 0; run < kRuns; ++run) {
        ours.push_back(aOurs());
        peer.push_back(aPeer());
    }
    return {Median(ours), Median(peer)};
}

// The mean time of aCount calls, in milliseconds.
double MeanMs(int aCount, const std::function<void(int)>& aCall) {
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < aCount; ++i) {
        aCall(i);
    }
    return MsSince(start) / aCount;
}

void PrintLoad(const char* aWhen) {
    double load[3] = {};
    if (FILE* in = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(in, "%lf %lf %lf", &load[0], &load[1], &load[2]) != 3) {
            load[0] = load[1] = load[2] = 0;
        }
        std::fclose(in);
    }
    std::printf("machine load %s: %.2f %.2f %.2f\n", aWhen, load[0], load[1], load[2]);
}

// A font with the glyph "many": ten closed quadratic contours of 100 points each, built by fontTools.
std::string BuildManyPointFont() {
    const fs::path path = fs::temp_directory_path() / ("qm-bench-gw-" + std::to_string(::getpid()) + ".ttf");
    const std::string script = R"(
import math, sys
from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen
pen = TTGlyphPen(None)
for c in range(10):
    cx, cy, r = 500 + 40 * c, 600, 200 + 25 * c
    pts = []
    for i in range(100):
        a = 2 * math.pi * i / 100
        rr = r if i % 2 == 0 else r * 1.02
        pts.append((round(cx + rr * math.cos(a)), round(cy + rr * math.sin(a))))
    pen.moveTo(pts[0])
    for i in range(1, 99, 2):
        pen.qCurveTo(pts[i], pts[i + 1])
    pen.lineTo(pts[99])
    pen.closePath()
fb = FontBuilder(1000, isTTF=True)
fb.setupGlyphOrder(['.notdef', 'many'])
fb.setupCharacterMap({0x41: 'many'})
fb.setupGlyf({'.notdef': TTGlyphPen(None).glyph(), 'many': pen.glyph()})
fb.setupHorizontalMetrics({'.notdef': (500, 0), 'many': (1200, 0)})
fb.setupHorizontalHeader(ascent=900, descent=-200)
fb.setupNameTable({'familyName': 'Many', 'styleName': 'Regular'})
fb.setupOS2()
fb.setupPost()
fb.save(sys.argv[1])
)";
    const fs::path scriptPath = path.string() + ".py";
    if (FILE* out = std::fopen(scriptPath.c_str(), "w")) {
        std::fputs(script.c_str(), out);
        std::fclose(out);
    }
    const std::string command =
        std::string(QM_PYTHON) + " '" + scriptPath.string() + "' '" + path.string() + "'";
    const int rc = std::system(command.c_str());
    fs::remove(scriptPath);
    if (rc != 0 || !fs::exists(path)) {
        std::fprintf(stderr, "fontTools could not build the 1,000-point font\n");
        std::exit(1);
    }
    return path.string();
}

class TDocument {
public:
    explicit TDocument(const std::string& aPath) : fImporter(fManager.FontContainer()) {
        fSettings.ForceLightGlyphBackground = true;
        fImporter.ImportFromFile(Utf8ToUtf16(aPath));
        fManager.SetAppSettings(&fSettings);
    }
    TAppSettings fSettings;
    TTrueTypeFontManager fManager;
    TOpenTypeImporter fImporter;
};

// The window on one glyph, shown at the bench's size, in point mode.
class TWindow {
public:
    TWindow(TDocument& aDocument, const std::u16string& aGlyph) {
        const int32_t index = aDocument.fManager.FontContainer()->GlyphIndexByName(aGlyph);
        if (index < 0) {
            std::fprintf(stderr, "no glyph %s\n", Utf16ToUtf8(aGlyph).c_str());
            std::exit(1);
        }
        fPanel = std::make_unique<TDockPanelGlyph>(nullptr, nullptr, &aDocument.fManager, index);
        fPanel->resize(kWidth, kHeight);
        fPanel->show();
        QCoreApplication::processEvents();
        Frame().Initialize();
        Frame().Controller()->SetSelectionMode(TElementSelectionMode::smPoint);
        QCoreApplication::processEvents();
    }
    TFrameGlyph& Frame() { return *fPanel->FrameGlyph(); }
    TZtcPaintBox& Box() { return *Frame().PaintBox(); }
    TGlyphLayerNew& Layer() { return *Frame().Controller()->ActiveLayer(); }
    // The layer's outline in surface pixels.
    QPainterPath CanvasPath() {
        QPainterPath path;
        path.setFillRule(Qt::WindingFill);
        TOutlineElements& elements = Layer().Outline()->Elements();
        const auto at = [this](const TCoordinatePoint& p) {
            return QPointF(Frame().UnitsToCanvasX(static_cast<float>(p.X)),
                           Frame().UnitsToCanvasY(static_cast<float>(p.Y)));
        };
        for (int32_t e = 0; e < elements.Count(); ++e) {
            TOutlinePath* element = elements[e]->AsPath();
            if (element == nullptr || element->Contour().Count() == 0) {
                continue;
            }
            const TContour& contour = element->Contour();
            const int32_t n = contour.Count();
            // Quadratic segments, implied on-curve points at the middle of two off-curve ones.
            int32_t first = 0;
            while (first < n && !contour.Items(first)->OnCurve) {
                ++first;
            }
            if (first == n) {
                continue;
            }
            path.moveTo(at(contour.Items(first)->Coordinate));
            std::optional<QPointF> control;
            for (int32_t k = 1; k <= n; ++k) {
                const auto* point = contour.Items((first + k) % n);
                const QPointF p = at(point->Coordinate);
                if (point->OnCurve) {
                    if (control) {
                        path.quadTo(*control, p);
                        control.reset();
                    } else {
                        path.lineTo(p);
                    }
                } else if (control) {
                    const QPointF mid = (*control + p) / 2;
                    path.quadTo(*control, mid);
                    control = p;
                } else {
                    control = p;
                }
            }
            path.closeSubpath();
        }
        return path;
    }
    void Repaint() { Box().repaint(); }

private:
    std::unique_ptr<TDockPanelGlyph> fPanel;
};

// The peer: the same outline filled and stroked by QPainter into an image of the surface's size, one
// round of 20.
double BareQPainterMs(const QPainterPath& aPath) {
    static QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    return MeanMs(20, [&](int) {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillRect(image.rect(), Qt::white);
        painter.fillPath(aPath, QColor(0, 0, 0, 26));
        painter.strokePath(aPath, QPen(Qt::black, 1));
    });
}

void Report(const char* aName, double aOurs, double aPeer) {
    std::printf("%-34s %8.3f ms   bare QPainter %8.3f ms   ratio %6.2f   (goal < 8 ms)\n", aName, aOurs,
                aPeer, aPeer > 0 ? aOurs / aPeer : 0.0);
}

void ReportRepaint(const char* aName, TWindow& aWindow) {
    const QPainterPath path = aWindow.CanvasPath();
    const auto [ours, peer] = AlternatingMedians([&] { return MeanMs(20, [&](int) { aWindow.Repaint(); }); },
                                                 [&] { return BareQPainterMs(path); });
    Report(aName, ours, peer);
}

void BenchRepaints(TDocument& aDocument, const std::u16string& aGlyph, const char* aLabel) {
    TWindow window(aDocument, aGlyph);
    window.Repaint();
    ReportRepaint((std::string(aLabel) + ", fit zoom").c_str(), window);
    window.Frame().SetActualZoomFactor(window.Frame().ActualZoomFactor() * 8, true);
    ReportRepaint((std::string(aLabel) + ", 8x").c_str(), window);
}

void BenchDrag(TDocument& aDocument) {
    TWindow window(aDocument, u"many");
    TGlyphLayerNew& layer = window.Layer();
    TOutlineElements& elements = layer.Outline()->Elements();
    // 200 points: the first two contours whole.
    for (int32_t e = 0; e < 2; ++e) {
        for (int32_t i = 0; i < elements[e]->AsPath()->Contour().Count(); ++i) {
            layer.Selection()->AddPointSelection(e, i);
        }
    }
    const TCoordinatePoint grip = elements[0]->AsPath()->Contour().Items(0)->Coordinate;
    const QPoint press(
        static_cast<int>(std::lround(window.Frame().UnitsToCanvasX(static_cast<float>(grip.X)))),
        static_cast<int>(std::lround(window.Frame().UnitsToCanvasY(static_cast<float>(grip.Y)))));
    const QPainterPath path = window.CanvasPath();
    // One round: a press, 300 moves of a pixel or two, each painted, out and back, and the gesture
    // cancelled where it began.
    const auto dragRound = [&] {
        QMouseEvent down(QEvent::MouseButtonPress, QPointF(press), window.Box().mapToGlobal(QPointF(press)),
                         Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&window.Box(), &down);
        const Clock::time_point start = Clock::now();
        QPoint at = press;
        for (int i = 0; i < 300; ++i) {
            at += QPoint(i < 150 ? 1 : -1, i % 3 == 0 ? 1 : 0);
            QMouseEvent move(QEvent::MouseMove, QPointF(at), window.Box().mapToGlobal(QPointF(at)),
                             Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(&window.Box(), &move);
            window.Repaint();
        }
        const double ms = MsSince(start) / 300;
        window.Frame().Controller()->CancelGesture();
        QMouseEvent up(QEvent::MouseButtonRelease, QPointF(at), window.Box().mapToGlobal(QPointF(at)),
                       Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&window.Box(), &up);
        return ms;
    };
    const auto [ours, peer] = AlternatingMedians(dragRound, [&] { return BareQPainterMs(path); });
    Report("200 points dragged, move to paint", ours, peer);
}

} // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    // The nodes are drawn from the shell's indicator pictures, as in the program.
    TShellModules modules;
    modules.SetIndicators(std::make_unique<TDMFMX>());
    const std::string many = BuildManyPointFont();
    PrintLoad("before");
    {
        TDocument manyDocument(many);
        if (!getenv("ONLYDRAG")) {
            BenchRepaints(manyDocument, u"many", "1,000-point glyph");
            TDocument dejaVu(kDejaVuSans);
            BenchRepaints(dejaVu, u"uni2603", "DejaVu uni2603");
        }
        BenchDrag(manyDocument);
    }
    fs::remove(many);
    PrintLoad("after");
    return 0;
}
