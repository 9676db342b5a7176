// The EPS and SVG texts of 100 glyphs each of DejaVu Sans, Noto Sans and Cantarell: Ghostscript reads the
// EPS paths and fills them for their box, svgLib reads the SVG path data, both beside fontTools' own
// drawing of the glyph (outline_renderings_judge.py); and our own EPS and SVG readers give the written
// outline back.

#include "document/outline_renderings.h"
#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontdata/kinds/bezier_curves.h"
#include "fontdata/records/global_metrics.h"
#include "fontio/sfnt_importer.h"
#include "geometry/outline_contours.h"
#include "geometry/outline_contours_list.h"
#include "graphicsimport/content_conversion.h"
#include "graphicsimport/eps_document.h"
#include "graphicsimport/svg_converter.h"
#include "outline/glyph_layer.h"
#include "outline/glyph_layers.h"
#include "outline/outline_base.h"
#include "outline/outline_element_list.h"
#include "outline/outline_elements.h"
#include "rtl/streams.h"
#include "rtl/strings.h"
#include "support/python_oracle.h"
#include "support/system_font_paths.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

namespace qm {
namespace QM_UNITY_ID {
namespace {

const std::filesystem::path kJudge =
    std::filesystem::path(QM_TEST_DATA) / ".." / "oracles" / "outline_renderings_judge.py";

struct TPoint2 {
    double x;
    double y;
};

// Every point of the contours, consecutive repeats and a closing point equal to the start left out,
// moved so that the smallest x and y are 0, then sorted.
std::vector<TPoint2> AlignedPoints(const TOutlineContours& aContours, double aScaleY) {
    std::vector<TPoint2> points;
    for (const TContour* contour : aContours) {
        std::vector<TPoint2> kept;
        for (const TTrueTypePoint* point : *contour) {
            const TPoint2 p{point->Coordinate.X, point->Coordinate.Y * aScaleY};
            if (!kept.empty() && std::fabs(kept.back().x - p.x) < 1e-6 &&
                std::fabs(kept.back().y - p.y) < 1e-6) {
                continue;
            }
            kept.push_back(p);
        }
        while (kept.size() > 1 && std::fabs(kept.back().x - kept.front().x) < 1e-6 &&
               std::fabs(kept.back().y - kept.front().y) < 1e-6) {
            kept.pop_back();
        }
        points.insert(points.end(), kept.begin(), kept.end());
    }
    if (points.empty()) {
        return points;
    }
    double x0 = points[0].x;
    double y0 = points[0].y;
    for (const TPoint2& p : points) {
        x0 = std::min(x0, p.x);
        y0 = std::min(y0, p.y);
    }
    for (TPoint2& p : points) {
        p.x -= x0;
        p.y -= y0;
    }
    std::sort(points.begin(), points.end(),
              [](const TPoint2& a, const TPoint2& b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
    return points;
}

// Each expected point has one of ours within the tolerance; empty, or what differs.
std::string Unmatched(std::vector<TPoint2> aOurs, const std::vector<TPoint2>& aExpected, double aTolerance) {
    if (aOurs.size() != aExpected.size()) {
        return std::to_string(aOurs.size()) + " points, expected " + std::to_string(aExpected.size());
    }
    for (const TPoint2& p : aExpected) {
        auto it = std::find_if(aOurs.begin(), aOurs.end(), [&](const TPoint2& q) {
            return std::fabs(q.x - p.x) <= aTolerance && std::fabs(q.y - p.y) <= aTolerance;
        });
        if (it == aOurs.end()) {
            return "no point near (" + std::to_string(p.x) + ", " + std::to_string(p.y) + ")";
        }
        aOurs.erase(it);
    }
    return {};
}

std::string Text(TMemoryStream& aStream) {
    return std::string(reinterpret_cast<const char*>(aStream.Memory()), static_cast<size_t>(aStream.Size()));
}

class OutlineRenderingsOracle : public testing::TTempFolderTest {};

TEST_F(OutlineRenderingsOracle, GhostscriptSvgLibAndOurReadersAgreeOnThreeFonts) {
    std::ofstream manifest(fRoot / "manifest.txt");
    const TVectorImageSpace space;
    int32_t written = 0;
    for (const char* path : {testing::kDejaVuSansPath, testing::kNotoSansPath, testing::kCantarellPath}) {
        TFontContainer font;
        TOpenTypeImporter importer(&font);
        importer.ImportFromFile(Utf8ToUtf16(path));
        const double s = space.PixelsPerEm / font.GlobalMetrics()->fUnitsPerEm;
        std::vector<int32_t> chosen;
        for (int32_t g = 0; g < font.Count(); ++g) {
            TGlyphLayerMaster* layer = font.Items(g)->Layers()->DefaultMaster();
            if (layer != nullptr && layer->Outline()->NumberOfContours() > 0) {
                chosen.push_back(g);
            }
        }
        const size_t step = std::max<size_t>(1, chosen.size() / 100);
        for (size_t k = 0; k < chosen.size() && k / step < 100; k += step) {
            const int32_t g = chosen[k];
            SCOPED_TRACE(std::string(path) + " glyph " + std::to_string(g));
            TGlyphLayerMaster& layer = *font.Items(g)->Layers()->DefaultMaster();
            TMemoryStream eps;
            TMemoryStream svg;
            ASSERT_TRUE(SaveOutlineAsEPSToStream(eps, layer, true, space));
            ASSERT_TRUE(SaveOutlineAsSVGToStream(svg, layer, true, space));
            const std::string stem = (fRoot / ("g" + std::to_string(written++))).string();
            std::ofstream(stem + ".eps", std::ios::binary) << Text(eps);
            std::ofstream(stem + ".svg", std::ios::binary) << Text(svg);
            manifest << path << '\t' << g << '\t' << stem << ".eps\t" << stem << ".svg\n";

            // The outline as written, scaled, for our readers.
            TOutlineContours expected;
            TOutlineElements& elements = layer.Outline()->Elements();
            for (int32_t e = 0; e < elements.Count(); ++e) {
                elements.Items(e)->CopyDecomposed(expected);
            }
            expected.SetAllBezierCurves(TBezierCurve::bcCubicCFF, 1.0);
            for (TContour* contour : expected) {
                for (TTrueTypePoint* point : *contour) {
                    point->Coordinate = {point->Coordinate.X * s, point->Coordinate.Y * s};
                }
            }
            const std::vector<TPoint2> want = AlignedPoints(expected, 1.0);

            TEPSDocument document;
            document.LoadFromStream(eps);
            ASSERT_TRUE(document.TheBoundingBoxValid);
            TOutlineContours fromEps;
            ConvertContentStreamToContours(document.ContentsStream, fromEps, document.ProcessRelativeCurve);
            EXPECT_EQ(Unmatched(AlignedPoints(fromEps, 1.0), want, 0.012), "") << "our EPS reader";

            TSVGConverter converter;
            converter.LoadFromText(Text(svg));
            EXPECT_EQ(Unmatched(AlignedPoints(converter.Contours(), 1.0), want, 0.012), "")
                << "our SVG reader";
        }
    }
    manifest.close();
    const std::vector<std::string> lines =
        testing::OracleOutputLines(testing::RunPythonFile(kJudge, {(fRoot / "manifest.txt").string()}));
    EXPECT_EQ(lines, std::vector<std::string>{"ok " + std::to_string(written)});
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
