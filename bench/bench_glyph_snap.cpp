// Snapping a drag in the glyph window: SnapAll (project guidelines, the outline's points and their
// alignment lines, the grid) with the grid and guidelines shown and snapping, as every mouse move of a
// point drag runs it. Two outlines: a made-up glyph of 2,000 points in 20 contours, and the glyph with
// the most points of member 0 of Noto Sans CJK Regular. The window is 800 x 600 pixels at the zoom that
// fits the em. There is no outside peer for snapping: the figures are the absolute medians of one call
// (processor time, rounds of 50 calls over drag ends spread across the glyph), against the goal of 1 ms.

#include "python_peer.h"

#include "document/project_settings_records.h"
#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontdata/kinds/bezier_curves.h"
#include "fontdata/records/global_metrics.h"
#include "fontdata/records/table_records.h"
#include "fontdata/unicode/global_font_data.h"
#include "fontio/sfnt_importer.h"
#include "foundation/system_utils.h"
#include "geometry/outline_contours.h"
#include "outline/glyph_layer.h"
#include "outline/glyph_layers.h"
#include "outline/layer_selection.h"
#include "outline/outline_base.h"
#include "outline/outline_element_list.h"
#include "outline/outline_elements.h"
#include "rtl/streams.h"
#include "rtl/strings.h"
#include "ui/glyphedit/drag_data.h"
#include "ui/glyphedit/glyph_snap.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <numbers>
#include <vector>

namespace {

constexpr char kNotoSansCJK[] = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
constexpr double kGoalSeconds = 1e-3;

int64_t FirstMemberOffset(qm::TMemoryStream& aStream) {
    aStream.SetPosition(0);
    if (!qm::IsCollectionAt(aStream)) {
        return 0;
    }
    qm::TCollectionDirectory collection;
    if (!qm::ReadCollectionDirectory(aStream, collection).empty() ||
        collection.TableDirectoryOffsets.empty()) {
        return -1;
    }
    return collection.TableDirectoryOffsets[0];
}

// 20 wavy rings of 100 points, every other one off-curve, spread over a 1000-unit em.
void AddTestContours(qm::TOutlineBase& aOutline) {
    for (int32_t ring = 0; ring < 20; ++ring) {
        auto contour = std::make_unique<qm::TContour>(qm::TBezierCurve::bcQuadraticTTF);
        const double cx = 120 + 190 * (ring % 5);
        const double cy = 100 + 230 * (ring / 5);
        for (int32_t i = 0; i < 100; ++i) {
            const double a = 2 * std::numbers::pi * i / 100;
            const double r = 80 + 12 * std::sin(7 * a) + ring;
            contour->AddNewPointDouble(std::round(cx + r * std::cos(a)), std::round(cy + r * std::sin(a)),
                                       i % 2 == 0);
        }
        aOutline.Elements().AddPath(std::move(contour));
    }
}

void AddGuidelines(qm::TGuideLineSettings& aGuides) {
    for (int32_t i = 0; i < 10; ++i) {
        aGuides.GuidelinesHorizontal()->Add(-150 + 110 * i);
        aGuides.GuidelinesVertical()->Add(-50 + 105 * i);
    }
    for (int32_t i = 0; i < 5; ++i) {
        aGuides.GuidelinesDiagonal()->Add(qm::TPoint{200 * i, 0}, qm::TPoint{200 * i + 1, 1}, 30 + 20 * i,
                                          qm::TGuideType::gtDiagonalAngle);
    }
    aGuides.SetShowGuideLines(true);
    aGuides.SetSnapGuideLines(true);
}

// The median processor seconds of one SnapAll call, the drag ends walking a 37 x 23 lattice over the em.
double MedianSnapAll(qm::TOutlineBase& aOutline, int32_t aUnitsPerEm) {
    qm::TGridSettings grid;
    grid.SetVisible(true);
    grid.SetSnapToGrid(true);
    qm::TGuideLineSettings guides;
    AddGuidelines(guides);
    qm::TPointSelection selection;

    qm::TDragData drag;
    drag.InitSnapDistance(6);
    qm::TGlyphSnapper snapper(&drag);
    qm::TGlyphSnapContext context;
    const double zoom = 0.92 * 600 / (1.2 * aUnitsPerEm);
    context.Zoom = zoom;
    context.VisibleUnits = qm::DoubleRect(-0.2 * aUnitsPerEm, -0.25 * aUnitsPerEm,
                                          -0.2 * aUnitsPerEm + 800 / zoom, -0.25 * aUnitsPerEm + 600 / zoom);
    context.CenterUnits = context.VisibleUnits.CenterPoint();
    context.GlyphMode = qm::TGlyphMode::GM_MovePointsStarted;
    context.Grid = &grid;
    context.GuideLines = &guides;
    context.ElementsSnapTo = true;
    context.Outline = &aOutline;
    context.Selection = &selection;
    context.IsMaster = true;
    snapper.SetContext(context);

    drag.StartFrom({0, 0});
    int32_t step = 0;
    const auto snapOnce = [&] {
        const double x = aUnitsPerEm * (step % 37) / 37.0 + 3.3;
        const double y = aUnitsPerEm * ((step / 37) % 23) / 23.0 - 1.7;
        ++step;
        drag.MoveTo({x, y});
        snapper.SnapAll();
    };
    constexpr int32_t kCallsPerRound = 50;
    std::vector<double> rounds;
    for (int32_t round = 0; round < 41; ++round) {
        const double start = qm::bench::ProcessSeconds();
        for (int32_t i = 0; i < kCallsPerRound; ++i) {
            snapOnce();
        }
        rounds.push_back((qm::bench::ProcessSeconds() - start) / kCallsPerRound);
    }
    std::sort(rounds.begin(), rounds.end());
    return rounds[rounds.size() / 2];
}

void Report(const char* aName, int32_t aPoints, double aSeconds) {
    std::printf("SnapAll %-44s %6d points %9.4f ms (goal < 1 ms): %s\n", aName, aPoints, aSeconds * 1e3,
                aSeconds < kGoalSeconds ? "met" : "missed");
}

} // namespace

int main() {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    qm::TdmGlobalNon module({qm::TSystemUtils::ProgramDataFolder() + u"/data"});
    module.InitFontData();

    qm::TOutlineBase testGlyph(nullptr);
    AddTestContours(testGlyph);
    Report("test glyph (20 contours)", testGlyph.NumberOfPoints(), MedianSnapAll(testGlyph, 1000));

    qm::TMemoryStream stream;
    stream.LoadFromFile(qm::Utf8ToUtf16(kNotoSansCJK));
    const int64_t offset = FirstMemberOffset(stream);
    if (offset < 0) {
        std::fprintf(stderr, "%s: no first member\n", kNotoSansCJK);
        return 1;
    }
    qm::TFontContainer font;
    qm::TOpenTypeImporter importer(&font);
    stream.SetPosition(offset);
    importer.ImportFromStream(stream, qm::TImportContext::Normal);
    qm::TGlyphContainer* largest = nullptr;
    int32_t largestPoints = -1;
    for (int32_t i = 0; i < font.Count(); ++i) {
        qm::TGlyphLayerMaster* layer = font.Items(i)->Layers()->DefaultMaster();
        if (layer == nullptr) {
            continue;
        }
        const int32_t points = layer->Outline()->NumberOfPoints();
        if (points > largestPoints) {
            largestPoints = points;
            largest = font.Items(i);
        }
    }
    if (largest == nullptr) {
        std::fprintf(stderr, "%s: no outline\n", kNotoSansCJK);
        return 1;
    }
    const std::string name = "NotoSansCJK member 0, " + qm::Utf16ToUtf8(largest->Name());
    Report(name.c_str(), largestPoints,
           MedianSnapAll(*largest->Layers()->DefaultMaster()->Outline(), font.GlobalMetrics()->fUnitsPerEm));
    return 0;
}
