// Whole SVG documents (tests/data/gen/svg_documents.py) judged by rsvg-convert: its picture of each
// document against our contours filled by our raster at the same size, after undoing the reposition
// matrix that turned the drawing upright.

#include "geometry/outline_contours.h"
#include "geometry/outline_contours_list.h"
#include "graphicsimport/svg_converter.h"
#include "platform/canvas_bitmap.h"
#include "platform/path_data.h"
#include "platform/raster_canvas.h"
#include "rtl/strings.h"

#include "contour_mask.h"
#include "support/png_image.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

namespace qm {
namespace QM_UNITY_ID {
namespace {

const std::filesystem::path kSvgFixtures = std::filesystem::path(QM_TEST_DATA) / "gen" / "svg_import";

// Each contour filled on its own (as each SVG element is painted over the others), black on clear.
std::vector<uint8_t> OurCoverage(const TOutlineContours& aContours, int32_t aWidth, int32_t aHeight,
                                 const std::function<TPointF(double, double)>& aToPixel) {
    TCanvasBitmap bitmap(aWidth, aHeight);
    TRasterCanvas canvas(bitmap);
    canvas.BeginScene();
    canvas.Clear(0);
    for (const TContour* contour : aContours) {
        // A contour with fewer than two points has no segment to fill, and with none at all the
        // modulo below would divide by zero.
        if (contour->Count() < 2) {
            continue;
        }
        TRecordedPathData path;
        // The index wraps round, so the closing segment can be read like the others: in a contour
        // of four points, index 4 is point 0 again.
        const auto at = [&](int32_t i) {
            const TCoordinatePoint& c = contour->Items(i % contour->Count())->Coordinate;
            return aToPixel(c.X, c.Y);
        };
        path.MoveTo(at(0));
        // The loop runs up to and including Count() to draw the segment back to the start. An
        // off-curve point at i opens a cubic: i and i + 1 are the control points, i + 2 is the
        // end. With points 0 and 1 on the curve and 2 and 3 off it, this gives a line to 1, then a
        // curve by 2 and 3 to index 4, which is point 0, and i = 5 ends the loop. Point 0 must be
        // on the curve and off-curve points must come in pairs.
        for (int32_t i = 1; i <= contour->Count();) {
            const bool on = contour->Items(i % contour->Count())->OnCurve;
            if (on) {
                path.LineTo(at(i));
                ++i;
            } else {
                path.CurveTo(at(i), at(i + 1), at(i + 2));
                i += 3;
            }
        }
        path.ClosePath();
        // Since the fills are separate, a contour inside another adds to the picture and cuts no
        // hole, whatever its direction.
        canvas.FillPath(path, 0xFF000000u, 1.0f);
    }
    canvas.EndScene();
    std::vector<uint8_t> coverage;
    for (int32_t y = 0; y < aHeight; ++y) {
        const TBitmapPixel* row = bitmap.ScanLine(y);
        for (int32_t x = 0; x < aWidth; ++x) {
            // The top byte is alpha. Opaque black on a cleared bitmap leaves the partial cover of
            // edge pixels there, from 0 to 255.
            coverage.push_back(uint8_t(row[x] >> 24));
        }
    }
    return coverage;
}

// Intersection over union on grey values: the sum of the smaller values over the sum of the
// larger. For {255, 128} against {255, 0} it is 255 / 383, about 0.67. The second vector must be
// at least as long as the first, which sets the loop's range.
double CoverageIoU(const std::vector<uint8_t>& aOurs, const std::vector<uint8_t>& aTheirs) {
    double common = 0;
    double either = 0;
    for (size_t i = 0; i < aOurs.size(); ++i) {
        common += std::min(aOurs[i], aTheirs[i]);
        either += std::max(aOurs[i], aTheirs[i]);
    }
    // Two blank pictures agree fully; without this case they would give 0 / 0.
    return either == 0 ? 1.0 : common / either;
}

class SVGRender : public qm::testing::TTempFolderTest {};

TEST_F(SVGRender, DocumentsCoverWhatRsvgConvertCovers) {
    struct TCase {
        const char* Name;
        int32_t Width;
        int32_t Height;
        // From our upright coordinates back to the document's user units (one per pixel).
        std::function<TPointF(double, double)> ToPixel;
    };
    // SVG's y runs down and ours runs up, so with a height of 100 our y 30 becomes 70. The height
    // is captured by value because the returned function outlives this call.
    const auto fromViewBox = [](double aHeight) {
        return [aHeight](double x, double y) { return TPointF{float(x), float(aHeight - y)}; };
    };
    const TCase cases[] = {
        {"paths.svg", 100, 100, fromViewBox(100)},
        {"arcs.svg", 100, 100, fromViewBox(100)},
        {"shapes.svg", 100, 100, fromViewBox(100)},
        {"transforms.svg", 100, 100, fromViewBox(100)},
        {"use.svg", 100, 100, fromViewBox(100)},
        {"viewbox.svg", 200, 100, fromViewBox(100)},
        {"height.svg", 100, 100, fromViewBox(50)},
        {"clipboard.svg", 100, 100,
         [](double x, double y) {
             // Our x from 50 to 150 and y from 160 down to 60 land on the picture's 0 to 100.
             return TPointF{float(x - 50), float(160 - y)};
         }},
    };
    double lowest = 1;
    std::string lowestName;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::filesystem::path svg = kSvgFixtures / c.Name;
        const std::filesystem::path png = fRoot / (std::string(c.Name) + ".png");
        ASSERT_TRUE(graphicsimport_test::RunTool("rsvg-convert " + graphicsimport_test::Quoted(svg) + " -o " +
                                                     graphicsimport_test::Quoted(png),
                                                 fRoot));
        const qm::testing::TPngCoverage theirs = qm::testing::ReadPngCoverage(png);
        ASSERT_TRUE(theirs.Failure.empty()) << theirs.Failure;
        // The sizes are checked before the comparison, which pairs the pixels by index alone.
        ASSERT_EQ(theirs.Width, c.Width);
        ASSERT_EQ(theirs.Height, c.Height);

        TSVGConverter converter;
        converter.LoadFromFile(Utf8ToUtf16(svg.string()));
        ASSERT_GT(converter.Contours().Count(), 0);
        const std::vector<uint8_t> ours = OurCoverage(converter.Contours(), c.Width, c.Height, c.ToPixel);
        const double iou = CoverageIoU(ours, theirs.Coverage);
        EXPECT_GE(iou, 0.99);
        if (iou < lowest) {
            lowest = iou;
            lowestName = c.Name;
        }
    }
    std::printf("SVG documents against rsvg-convert: lowest coverage IoU %.4f (%s)\n", lowest,
                lowestName.c_str());
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
