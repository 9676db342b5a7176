// Real-world PostScript and PDF from outside writers: cairo (rsvg-convert) writes each drawing below as
// EPS and as PDF, and Ghostscript turns that EPS into PDF again. The EPS and Ghostscript's PDF must import
// to the same contours (count, and on-curve points within 0.05 once the boxes' lower-left corners align),
// and pdftoppm's picture of each PDF must match our contours filled by the core's raster.

#include "geometry/outline_contours_list.h"
#include "graphicsimport/content_conversion.h"
#include "graphicsimport/contour_mask.h"
#include "graphicsimport/eps_document.h"
#include "graphicsimport/pdf_document.h"
#include "rtl/strings.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace qm {
namespace QM_UNITY_ID {
namespace {

using graphicsimport_test::Quoted;
using graphicsimport_test::RunTool;

struct TDrawing {
    const char* Name;
    const char* Body;
};

// Filled shapes only, on a 200 x 200 px canvas: lines, cubic and quadratic curves, circles and ellipses,
// rectangles, polygons and nested transforms.
const TDrawing kDrawings[] = {
    {"shapes", R"svg(<path d="M20 20 H80 V80 H20 Z"/><circle cx="150" cy="50" r="30"/>
        <rect x="110" y="120" width="70" height="50"/><path d="M20 180 Q50 110 80 180 Z"/>)svg"},
    {"transforms",
     R"svg(<g transform="translate(100 100) rotate(30)"><rect x="-40" y="-20" width="80" height="40"/></g>
        <g transform="matrix(1 0.2 0 1 10 120) scale(1.5 0.5)"><ellipse cx="40" cy="60" rx="30" ry="20"/></g>"svg"},
    {"curves", R"svg(<path d="M30 150 C30 60 170 60 170 150 S 100 190 30 150 Z"/>
        <polygon points="60,20 140,20 120,50 80,50"/>)svg"},
};

std::string SvgOf(const TDrawing& drawing) {
    return std::string(
               R"(<svg xmlns="http://www.w3.org/2000/svg" width="200" height="200" viewBox="0 0 200 200">)") +
           drawing.Body + "</svg>\n";
}

struct TImported {
    TOutlineContours Contours;
    bool BoxValid = false;
    double Left = 0;
    double Bottom = 0;
    double Top = 0;
};

void ImportEps(const std::filesystem::path& file, TImported& imported) {
    TEPSDocument document;
    document.LoadFromFile(Utf8ToUtf16(file.string()));
    ConvertContentStreamToContours(document.ContentsStream, imported.Contours, document.ProcessRelativeCurve);
    imported.BoxValid = document.TheBoundingBoxValid;
    imported.Left = document.TheBoundingBoxLeft;
    imported.Bottom = document.TheBoundingBoxBottom;
    imported.Top = document.TheBoundingBoxTop;
}

void ImportPdf(const std::filesystem::path& file, TImported& imported) {
    TPSDocument document;
    document.LoadFromFile(Utf8ToUtf16(file.string()));
    ConvertContentStreamToContours(document.ContentsStream, imported.Contours, false);
    imported.BoxValid = document.TheBoundingBoxValid;
    imported.Left = document.TheBoundingBoxLeft;
    imported.Bottom = document.TheBoundingBoxBottom;
    imported.Top = document.TheBoundingBoxTop;
}

// The on-curve points of a contour, relative to the box's lower-left corner.
std::vector<TCoordinatePoint> OnCurvePoints(const TContour& contour, const TImported& imported) {
    std::vector<TCoordinatePoint> points;
    for (int32_t i = 0; i < contour.Count(); ++i) {
        const TTrueTypePoint& p = *contour.Items(i);
        if (p.OnCurve) {
            points.push_back({p.Coordinate.X - imported.Left, p.Coordinate.Y - imported.Bottom});
        }
    }
    return points;
}

// The same points in the same cyclic order, from any start and in either direction: a rectangle drawn in a
// flipped space starts at another corner and runs the other way than the same rectangle written upright.
bool SameCycle(const std::vector<TCoordinatePoint>& a, const std::vector<TCoordinatePoint>& b,
               double tolerance) {
    const size_t n = a.size();
    if (n != b.size()) {
        return false;
    }
    auto near = [&](const TCoordinatePoint& p, const TCoordinatePoint& q) {
        return std::abs(p.X - q.X) <= tolerance && std::abs(p.Y - q.Y) <= tolerance;
    };
    for (size_t start = 0; start < n; ++start) {
        for (const int step : {1, -1}) {
            bool same = true;
            for (size_t j = 0; j < n && same; ++j) {
                const int64_t size = static_cast<int64_t>(n);
                const int64_t k =
                    ((static_cast<int64_t>(start) + step * static_cast<int64_t>(j)) % size + size) % size;
                same = near(a[j], b[static_cast<size_t>(k)]);
            }
            if (same) {
                return true;
            }
        }
    }
    return n == 0;
}

class EpsPdfJudges : public testing::TTempFolderTest {
protected:
    std::filesystem::path Write(const TDrawing& drawing) {
        const std::filesystem::path svg = fRoot / (std::string(drawing.Name) + ".svg");
        std::ofstream(svg) << SvgOf(drawing);
        return svg;
    }

    // pdftoppm's picture of the PDF against our contours of it.
    void ExpectSamePicture(const std::filesystem::path& pdf) {
        TImported imported;
        ImportPdf(pdf, imported);
        ASSERT_TRUE(imported.BoxValid) << pdf;
        const std::filesystem::path picture = fRoot / "page";
        ASSERT_TRUE(
            RunTool("pdftoppm -r 72 -gray -singlefile " + Quoted(pdf) + " " + Quoted(picture), fRoot));
        const graphicsimport_test::TInkMask theirs = graphicsimport_test::MaskOfPgm(fRoot / "page.pgm");
        const graphicsimport_test::TInkMask ours = graphicsimport_test::MaskOfContours(
            imported.Contours, theirs.Width, theirs.Height, imported.Left, imported.Top, 1.0);
        EXPECT_GT(imported.Contours.Count(), 0) << pdf;
        EXPECT_GE(graphicsimport_test::InkOverlap(ours, theirs), 0.99) << pdf;
    }
};

TEST_F(EpsPdfJudges, CairoEpsAndGhostscriptPdfImportAlike) {
    for (const TDrawing& drawing : kDrawings) {
        const std::filesystem::path svg = Write(drawing);
        const std::filesystem::path eps = fRoot / (std::string(drawing.Name) + ".eps");
        const std::filesystem::path pdf = fRoot / (std::string(drawing.Name) + ".pdf");
        ASSERT_TRUE(RunTool("rsvg-convert -f eps -o " + Quoted(eps) + " " + Quoted(svg), fRoot));
        ASSERT_TRUE(RunTool("gs -q -dNOPAUSE -dBATCH -dSAFER -dEPSCrop -sDEVICE=pdfwrite -sOutputFile=" +
                                Quoted(pdf) + " " + Quoted(eps),
                            fRoot));
        TImported fromEps;
        TImported fromPdf;
        ImportEps(eps, fromEps);
        ImportPdf(pdf, fromPdf);
        ASSERT_TRUE(fromEps.BoxValid && fromPdf.BoxValid) << drawing.Name;
        ASSERT_GT(fromEps.Contours.Count(), 0) << drawing.Name;
        ASSERT_EQ(fromEps.Contours.Count(), fromPdf.Contours.Count()) << drawing.Name;
        for (int32_t i = 0; i < fromEps.Contours.Count(); ++i) {
            const std::vector<TCoordinatePoint> a = OnCurvePoints(*fromEps.Contours.Items(i), fromEps);
            const std::vector<TCoordinatePoint> b = OnCurvePoints(*fromPdf.Contours.Items(i), fromPdf);
            EXPECT_TRUE(SameCycle(a, b, 0.05)) << drawing.Name << " contour " << i;
        }
        ExpectSamePicture(pdf);
    }
}

TEST_F(EpsPdfJudges, CairoPdfPicturesMatchOurContours) {
    for (const TDrawing& drawing : kDrawings) {
        const std::filesystem::path svg = Write(drawing);
        const std::filesystem::path pdf = fRoot / (std::string(drawing.Name) + ".pdf");
        ASSERT_TRUE(RunTool("rsvg-convert -f pdf -o " + Quoted(pdf) + " " + Quoted(svg), fRoot));
        ExpectSamePicture(pdf);
    }
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
