// Snapping on the outline of DejaVu Sans "a", judged by fontTools: a drag end 5 pixels from one of its
// on-curve points (on both axes) lands exactly on the coordinate fontTools reads for that point; 7 pixels
// off on both axes, that point offers nothing. The window maps units to pixels by a plain scale at the
// zoom that fits "a" into a 800 x 600 window.

#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontio/sfnt_importer.h"
#include "geometry/outline_contours.h"
#include "outline/glyph_layer.h"
#include "outline/glyph_layers.h"
#include "outline/outline_base.h"
#include "rtl/strings.h"
#include "support/python_oracle.h"
#include "support/system_font_paths.h"
#include "ui/glyphedit/drag_data.h"
#include "ui/glyphedit/glyph_snap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace qm {
namespace QM_UNITY_ID {
namespace {

// The zoom of "a" centred in a 800 x 600 window: 0.92 of the height over usWinAscent + usWinDescent.
constexpr double kZoom = 0.92 * 600 / 2384;

struct TOraclePoint {
    TCoordinatePoint At;
    bool OnCurve = false;
};

std::vector<TOraclePoint> FontToolsPoints() {
    const std::string out = testing::RunPythonScript(R"(
import sys
from fontTools.ttLib import TTFont
font = TTFont(sys.argv[1])
glyf = font['glyf']
coordinates, ends, flags = glyf['a'].getCoordinates(glyf)
for (x, y), flag in zip(coordinates, flags):
    print(x, y, flag & 1)
)",
                                                     {testing::kDejaVuSansPath});
    std::vector<TOraclePoint> points;
    for (const std::string& line : testing::OracleOutputLines(out)) {
        const std::vector<double> xyOn = testing::OracleNumbers(line);
        if (xyOn.size() == 3) {
            points.push_back({{xyOn[0], xyOn[1]}, xyOn[2] != 0});
        }
    }
    return points;
}

// The chessboard distance in pixels.
double Pixels(const TCoordinatePoint& a, const TCoordinatePoint& b) {
    return kZoom * std::max(std::abs(a.X - b.X), std::abs(a.Y - b.Y));
}

TEST(GlyphSnapOracle, ADragEndFivePixelsFromAnOnCurvePointOfASnapsOntoIt) {
    const std::vector<TOraclePoint> points = FontToolsPoints();
    ASSERT_GT(points.size(), 20U);
    TFontContainer font;
    TOpenTypeImporter importer(&font);
    importer.ImportFromFile(Utf8ToUtf16(testing::kDejaVuSansPath));
    TGlyphContainer* glyph = nullptr;
    ASSERT_TRUE(font.GlyphByName(u"a", glyph));

    TDragData drag;
    drag.InitSnapDistance(6);
    TGlyphSnapper snapper(&drag);
    TGlyphSnapContext context;
    context.Zoom = kZoom;
    context.VisibleUnits = DoubleRect(-400 / kZoom, -300 / kZoom, 400 / kZoom, 300 / kZoom);
    context.Outline = glyph->Layers()->DefaultMaster()->Outline();
    context.ElementsSnapTo = true;
    context.IsMaster = true;
    snapper.SetContext(context);

    const double units = 1 / kZoom;
    int32_t snapped = 0;
    for (const TOraclePoint& point : points) {
        if (!point.OnCurve) {
            continue;
        }
        const TCoordinatePoint p = point.At;
        SCOPED_TRACE(::testing::Message() << "on-curve point " << p.X << ", " << p.Y);
        // 5 pixels off on both axes, to the side where no other point lies within 6 pixels of the end.
        for (const TCoordinatePoint direction : {TCoordinatePoint{1, -1}, {1, 1}, {-1, 1}, {-1, -1}}) {
            const TCoordinatePoint end{p.X + direction.X * 5 * units, p.Y + direction.Y * 5 * units};
            const bool alone = std::none_of(points.begin(), points.end(), [&](const TOraclePoint& other) {
                return !(other.At == p) && Pixels(other.At, end) <= 6;
            });
            if (!alone) {
                continue;
            }
            drag.StartFrom({0, 0});
            drag.MoveTo(end);
            snapper.SnapAll();
            EXPECT_EQ(drag.PointEndUnits(), p);
            ++snapped;
            break;
        }

        const TCoordinatePoint off{p.X + 7 * units, p.Y + 7 * units};
        drag.MoveTo(off);
        snapper.SnapAll();
        // Neither the point nor its alignment lines: the end keeps both coordinates apart from it.
        EXPECT_NE(drag.PointEndUnits().X, p.X);
        EXPECT_NE(drag.PointEndUnits().Y, p.Y);
        for (int32_t i = 0; i < drag.SnapSources().Count(); ++i) {
            const TSnapSource* source = drag.SnapSources().Items(i);
            EXPECT_FALSE(source->fSnapElement == TSnapElement::sePoint && source->fPoint1 == p);
            EXPECT_FALSE(source->fTTPoint != nullptr && source->fTTPoint->Coordinate == p);
        }
    }
    // Every on-curve point of "a" has a side free of other points.
    EXPECT_EQ(snapped,
              std::count_if(points.begin(), points.end(), [](const TOraclePoint& p) { return p.OnCurve; }));
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
