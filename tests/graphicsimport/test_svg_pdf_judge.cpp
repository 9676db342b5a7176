// Each SVG document of tests/data/gen/svg_import written as PDF by cairo (rsvg-convert -f pdf, 0.75 points
// to the pixel) and read by our PDF reader must give the SVG import's contours scaled by 0.75: as many
// contours, each with its area within 0.5 % and its bounds within 0.05 (cairo cuts arcs its own way).

#include "geometry/contour_direction.h"
#include "geometry/outline_contours.h"
#include "geometry/outline_contours_list.h"
#include "graphicsimport/content_conversion.h"
#include "graphicsimport/pdf_document.h"
#include "graphicsimport/svg_converter.h"
#include "rtl/strings.h"

#include "contour_mask.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>

namespace qm {
namespace QM_UNITY_ID {
namespace {

using graphicsimport_test::Quoted;
using graphicsimport_test::RunTool;

const std::filesystem::path kSvgDocuments = std::filesystem::path(QM_TEST_DATA) / "gen" / "svg_import";

class SVGPdfJudge : public qm::testing::TTempFolderTest {};

TEST_F(SVGPdfJudge, CairosPdfOfEachDocumentImportsToTheSvgContoursTimesThreeQuarters) {
    struct TCase {
        const char* Name;
        double Height;
        // Our upright coordinates back to the document's user units.
        double ShiftX;
        double UpY; // user y = UpY - our y
    };
    const TCase cases[] = {
        {"paths.svg", 100, 0, 100},      {"arcs.svg", 100, 0, 100},        {"shapes.svg", 100, 0, 100},
        {"transforms.svg", 100, 0, 100}, {"use.svg", 100, 0, 100},         {"viewbox.svg", 100, 0, 100},
        {"height.svg", 100, 0, 50},      {"clipboard.svg", 100, -50, 160},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::filesystem::path svg = kSvgDocuments / c.Name;
        const std::filesystem::path pdf = fRoot / (std::string(c.Name) + ".pdf");
        ASSERT_TRUE(RunTool("rsvg-convert -f pdf " + Quoted(svg) + " -o " + Quoted(pdf), fRoot));

        TSVGConverter converter;
        converter.LoadFromFile(Utf8ToUtf16(svg.string()));
        TOutlineContours& ours = converter.Contours();
        // Into PDF points: user units times 0.75, y up from the page's foot.
        TCM toPoints = IdentityMatrix();
        toPoints[0] = 0.75;
        toPoints[2] = 0.75 * c.ShiftX;
        toPoints[4] = 0.75;
        toPoints[5] = 0.75 * (c.Height - c.UpY);
        ours.TransMatrix(toPoints);

        TPSDocument document;
        document.LoadFromFile(Utf8ToUtf16(pdf.string()));
        TOutlineContours theirs;
        ConvertContentStreamToContours(document.ContentsStream, theirs, false);

        ASSERT_GT(ours.Count(), 1);
        ASSERT_EQ(theirs.Count(), ours.Count());
        for (int32_t i = 0; i < ours.Count(); ++i) {
            const double ourArea = std::abs(CalcContourArea(*ours.Items(i)));
            const double theirArea = std::abs(CalcContourArea(*theirs.Items(i)));
            EXPECT_NEAR(ourArea, theirArea, 0.005 * theirArea) << "contour " << i;
            const TDoubleRect a = ours.CalculateVisualBoundingBox(i);
            const TDoubleRect b = theirs.CalculateVisualBoundingBox(i);
            EXPECT_NEAR(a.Left, b.Left, 0.05) << "contour " << i;
            EXPECT_NEAR(a.Top, b.Top, 0.05) << "contour " << i;
            EXPECT_NEAR(a.Right, b.Right, 0.05) << "contour " << i;
            EXPECT_NEAR(a.Bottom, b.Bottom, 0.05) << "contour " << i;
        }
    }
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
