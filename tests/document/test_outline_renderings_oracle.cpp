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
#include "platform/canvas_bitmap.h"
#include "platform/path_data.h"
#include "platform/raster_canvas.h"
#include "rtl/streams.h"
#include "rtl/strings.h"
#include "support/png_image.h"
#include "support/python_oracle.h"
#include "support/system_font_paths.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace qm {
namespace QM_UNITY_ID {
namespace {

// Two tests sample up to about a hundred glyphs with contours from each of three fonts and check
// the EPS and SVG text written for them. The first writes each glyph to its own pair of files,
// reads the text back with our readers, and compares the point sets through AlignedPoints and
// Unmatched; the Python judge then checks the files listed in a manifest. The second packs a
// font's SVG paths into one sheet, has rsvg-convert paint it, and compares the pixels with the
// same outlines placed by AddSvgPlacedOutline and filled by our canvas.
const std::filesystem::path kJudge =
    std::filesystem::path(QM_TEST_DATA) / ".." / "oracles" / "outline_renderings_judge.py";

struct TPoint2 {
    double x;
    double y;
};

// Every point of the contours, consecutive repeats and a closing point equal to the start left out,
// moved so that the smallest x and y are 0, then sorted.
std::vector<TPoint2> AlignedPoints(const TOutlineContours& aContours, double aScaleY) {
    // One shift is applied to all contours together, so a reader that displaces one contour
    // against another is still caught; only an offset common to the whole glyph is lost.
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
        // A contour that shrinks to a single point keeps that point, because the loop stops at
        // size 1.
        while (kept.size() > 1 && std::fabs(kept.back().x - kept.front().x) < 1e-6 &&
               std::fabs(kept.back().y - kept.front().y) < 1e-6) {
            kept.pop_back();
        }
        points.insert(points.end(), kept.begin(), kept.end());
    }
    // Without points there is no points[0] to start the minimum from.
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
    // Since every match below uses up one of our points, equal counts make the match one to one.
    // Without this check, surplus points of ours would go unnoticed.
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
        // A used point is removed so that it can't answer for two expected ones; aOurs is taken by
        // value for this reason.
        aOurs.erase(it);
    }
    return {};
}

// The size bounds the text, so the stream needs no terminating zero, and the stream's position
// plays no part.
std::string Text(TMemoryStream& aStream) {
    return std::string(reinterpret_cast<const char*>(aStream.Memory()), static_cast<size_t>(aStream.Size()));
}

class OutlineRenderingsOracle : public testing::TTempFolderTest {};

TEST_F(OutlineRenderingsOracle, GhostscriptSvgLibAndOurReadersAgreeOnThreeFonts) {
    std::ofstream manifest(fRoot / "manifest.txt");
    const TVectorImageSpace space;
    // Runs on across the fonts: it keeps the file names apart and is also the count that the judge
    // must confirm at the end.
    int32_t written = 0;
    for (const char* path : {testing::kDejaVuSansPath, testing::kNotoSansPath, testing::kCantarellPath}) {
        TFontContainer font;
        TOpenTypeImporter importer(&font);
        importer.ImportFromFile(Utf8ToUtf16(path));
        // Font units to written pixels, the factor the expected points need before they compare
        // with what the readers return.
        const double s = space.PixelsPerEm / font.GlobalMetrics()->fUnitsPerEm;
        std::vector<int32_t> chosen;
        for (int32_t g = 0; g < font.Count(); ++g) {
            TGlyphLayerMaster* layer = font.Items(g)->Layers()->DefaultMaster();
            if (layer != nullptr && layer->Outline()->NumberOfContours() > 0) {
                chosen.push_back(g);
            }
        }
        // Spreads the sample over the whole font. With 250 candidates the step is 2 and k / step <
        // 100 ends the loop at k = 200, so 100 glyphs from 0 to 198 are taken; with 60 candidates
        // the step is 1 and all are taken.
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
            // The temporary stream is closed at the end of the statement, so the file is complete
            // long before the judge opens it.
            std::ofstream(stem + ".eps", std::ios::binary) << Text(eps);
            std::ofstream(stem + ".svg", std::ios::binary) << Text(svg);
            // One line for each glyph, separated by tabs: font path, glyph index, EPS file, SVG
            // file.
            manifest << path << '\t' << g << '\t' << stem << ".eps\t" << stem << ".svg\n";

            // The outline as written, scaled, for our readers.
            TOutlineContours expected;
            TOutlineElements& elements = layer.Outline()->Elements();
            for (int32_t e = 0; e < elements.Count(); ++e) {
                elements.Items(e)->CopyDecomposed(expected);
            }
            // Control points are compared too, so the curves must have the same form on both
            // sides: a quadratic segment has one off-curve point where a cubic has two, and the
            // counts would differ.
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
            // The tolerance is in written pixels, not font units, and leaves room for coordinates
            // that went through decimal text.
            EXPECT_EQ(Unmatched(AlignedPoints(fromEps, 1.0), want, 0.012), "") << "our EPS reader";

            TSVGConverter converter;
            converter.LoadFromText(Text(svg));
            // With a y scale of 1.0 the reader's contours must already have y pointing up again,
            // although the SVG text holds the outline mirrored.
            EXPECT_EQ(Unmatched(AlignedPoints(converter.Contours(), 1.0), want, 0.012), "")
                << "our SVG reader";
        }
    }
    // Closed before the judge starts, as buffered lines could otherwise be lacking from the
    // manifest it reads.
    manifest.close();
    const std::vector<std::string> lines =
        testing::OracleOutputLines(testing::RunPythonFile(kJudge, {(fRoot / "manifest.txt").string()}));
    EXPECT_EQ(lines, std::vector<std::string>{"ok " + std::to_string(written)});
}

// The layer's contours as the SVG writer places them (decomposed, cubic, mirrored, moved to 0,0), then
// moved by the offset, drawn into aPath.
void AddSvgPlacedOutline(TGlyphLayerMaster& aLayer, const TVectorImageSpace& aSpace, double aUnitsPerEm,
                         double aOffsetX, double aOffsetY, TRecordedPathData& aPath) {
    TOutlineContours contours;
    TOutlineElements& elements = aLayer.Outline()->Elements();
    for (int32_t e = 0; e < elements.Count(); ++e) {
        elements.Items(e)->CopyDecomposed(contours);
    }
    contours.SetAllBezierCurves(TBezierCurve::bcCubicCFF, 1.0);
    // Taken before scaling, for the mirroring below. The constant it adds to y, like OriginX in x,
    // drops out again, up to rounding, when the corner of the second box is subtracted.
    const TDoubleRect before = contours.CalculateContourVisualBoundings();
    // At 128 pixels to the em and 2048 units to the em this is 0.0625, so a height of 1024 units
    // becomes 64 pixels.
    const double s = aSpace.PixelsPerEm / aUnitsPerEm;
    for (TContour* contour : contours) {
        for (TTrueTypePoint* point : *contour) {
            point->Coordinate = {s * point->Coordinate.X + aSpace.OriginX,
                                 before.Top + before.Bottom + aSpace.OriginY - s * point->Coordinate.Y};
        }
    }
    const TDoubleRect box = contours.CalculateContourVisualBoundings();
    const auto at = [&](const TTrueTypePoint* aPoint) {
        return TPointF{float(aPoint->Coordinate.X - box.Left + aOffsetX),
                       float(aPoint->Coordinate.Y - box.Top + aOffsetY)};
    };
    for (const TContour* contour : contours) {
        if (contour->Count() == 0) {
            continue;
        }
        // The path has to begin on the curve, so leading control points are skipped here and
        // reached at the end of the walk instead.
        int32_t start = 0;
        while (start < contour->Count() && !contour->Items(start)->OnCurve) {
            ++start;
        }
        const int32_t count = contour->Count();
        aPath.MoveTo(at(contour->PointNear(start, 0)));
        // Running up to and including count comes back to the start point, which draws the last
        // segment. For on, off, off the curve at i = 1 takes points 1, 2 and the start again, and
        // i = 4 ends the loop. This relies on every off-curve point being the first of a cubic
        // pair.
        for (int32_t i = 1; i <= count;) {
            const TTrueTypePoint* point = contour->PointNear(start, i);
            if (point->OnCurve) {
                aPath.LineTo(at(point));
                ++i;
            } else {
                aPath.CurveTo(at(point), at(contour->PointNear(start, i + 1)),
                              at(contour->PointNear(start, i + 2)));
                i += 3;
            }
        }
        aPath.ClosePath();
    }
}

// Skips the space, the name, the equals sign and the quote, hence the 3; atoi then stops at the
// closing quote. For width="131" it gives 131, and -1 when the attribute is absent.
int32_t Attribute(const std::string& aText, const std::string& aName) {
    const size_t at = aText.find(" " + aName + "=\"");
    return at == std::string::npos ? -1 : std::atoi(aText.c_str() + at + aName.size() + 3);
}

TEST_F(OutlineRenderingsOracle, RsvgConvertPaintsOurInkBlackAndTheHolesGrey) {
    // 128 pixels to the em keep a hundred glyphs of a font in one picture of about a million pixels.
    TVectorImageSpace space;
    space.PixelsPerEm = 128;
    for (const char* path : {testing::kDejaVuSansPath, testing::kNotoSansPath, testing::kCantarellPath}) {
        SCOPED_TRACE(path);
        TFontContainer font;
        TOpenTypeImporter importer(&font);
        importer.ImportFromFile(Utf8ToUtf16(path));
        std::vector<int32_t> chosen;
        for (int32_t g = 0; g < font.Count(); ++g) {
            TGlyphLayerMaster* layer = font.Items(g)->Layers()->DefaultMaster();
            if (layer != nullptr && layer->Outline()->NumberOfContours() > 0) {
                chosen.push_back(g);
            }
        }
        const size_t step = std::max<size_t>(1, chosen.size() / 100);
        std::string body;
        // Gathers the outlines of all sampled glyphs of the font, so that a single fill draws the
        // whole sheet.
        TRecordedPathData ours;
        int32_t x = 0, y = 0, rowHeight = 0, width = 0;
        constexpr int32_t kRowWidth = 1600;
        for (size_t k = 0; k < chosen.size() && k / step < 100; k += step) {
            TGlyphLayerMaster& layer = *font.Items(chosen[k])->Layers()->DefaultMaster();
            TMemoryStream svg;
            ASSERT_TRUE(SaveOutlineAsSVGToStream(svg, layer, true, space));
            const std::string text = Text(svg);
            // Leaves two pixels on each side, matching the + 2 in both placements below.
            // Neighbours thus stay further apart than the one pixel allowed at edges.
            const int32_t w = Attribute(text, "width") + 4;
            const int32_t h = Attribute(text, "height") + 4;
            // Starts a new row below the tallest glyph of this one: at x = 1560 a cell 60 wide
            // would reach 1620, so it moves to x = 0.
            if (x + w > kRowWidth) {
                x = 0;
                y += rowHeight;
                rowHeight = 0;
            }
            body +=
                "<g transform=\"translate(" + std::to_string(x + 2) + "," + std::to_string(y + 2) + ")\">\n";
            // Only the path elements are taken over, with their own fills, so holes stay grey on
            // the sheet. Each one must stand on a single line, since the copy ends at the line
            // break.
            for (size_t at = text.find("<path "); at != std::string::npos; at = text.find("<path ", at + 1)) {
                body += text.substr(at, text.find('\n', at) - at) + "\n";
            }
            body += "</g>\n";
            // The offset has to equal the translate above, or the two pictures would be shifted
            // against each other.
            AddSvgPlacedOutline(layer, space, font.GlobalMetrics()->fUnitsPerEm, x + 2, y + 2, ours);
            x += w;
            width = std::max(width, x);
            rowHeight = std::max(rowHeight, h);
        }
        // The last row was never added to y.
        const int32_t height = y + rowHeight;
        const std::filesystem::path svgFile = fRoot / "sheet.svg";
        const std::filesystem::path pngFile = fRoot / "sheet.png";
        std::ofstream(svgFile) << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << width
                               << "\" height=\"" << height << "\">\n"
                               << body << "</svg>\n";
        const std::string command = "rsvg-convert -b white -o " +
                                    testing::ShellQuotedOracleWord(pngFile.string()) + " " +
                                    testing::ShellQuotedOracleWord(svgFile.string());
        const int status = std::system(command.c_str());
        // Stops here when the command is missing or fails, before a picture that was not written
        // is read.
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
        const testing::TPngCoverage theirs = testing::ReadPngCoverage(pngFile);
        ASSERT_EQ(theirs.Failure, "");
        // The pixel loops index both pictures with our width and height, so the sizes have to
        // agree first.
        ASSERT_EQ(theirs.Width, width);
        ASSERT_EQ(theirs.Height, height);

        TCanvasBitmap bitmap(width, height);
        TRasterCanvas canvas(bitmap);
        canvas.BeginScene();
        canvas.FillPath(ours, 0xFF000000, 1.0f);
        canvas.EndScene();
        // The top byte of a pixel is its alpha; half coverage or more counts as ink.
        const auto ink = [&](int32_t aX, int32_t aY) { return (bitmap.ScanLine(aY)[aX] >> 24) >= 128; };
        // rsvg-convert on white: the black paths are dark, the grey ones (darkness 51) light.
        const auto dark = [&](int32_t aX, int32_t aY) {
            return theirs.Coverage[static_cast<size_t>(aY) * width + aX] >= 128;
        };
        const auto grey = [&](int32_t aX, int32_t aY) {
            const uint8_t c = theirs.Coverage[static_cast<size_t>(aY) * width + aX];
            // The range lies around 51 and below the 128 of dark, so a grey hole counts as not
            // dark and agrees with the lack of ink in ours.
            return c > 30 && c < 80;
        };
        int64_t differing = 0, inked = 0, greys = 0, greyInk = 0;
        for (int32_t py = 0; py < height; ++py) {
            for (int32_t px = 0; px < width; ++px) {
                inked += ink(px, py);
                if (grey(px, py)) {
                    ++greys;
                    greyInk += ink(px, py);
                }
                if (ink(px, py) == dark(px, py)) {
                    continue;
                }
                // An edge pixel: within one pixel the other picture agrees.
                bool nearEdge = false;
                for (int32_t dy = -1; dy <= 1 && !nearEdge; ++dy) {
                    for (int32_t dx = -1; dx <= 1 && !nearEdge; ++dx) {
                        const int32_t qx = px + dx, qy = py + dy;
                        // Looks for this pixel's own value in the other picture. If ours has ink
                        // at x = 10 and theirs is dark only up to x = 9, the neighbour at 9
                        // excuses it; a pixel at x = 11 with ink would count as differing.
                        nearEdge =
                            qx >= 0 && qy >= 0 && qx < width && qy < height && dark(qx, qy) == ink(px, py);
                    }
                }
                differing += !nearEdge;
            }
        }
        EXPECT_EQ(differing, 0) << "pixels more than one pixel off an edge";
        EXPECT_EQ(greyInk, 0) << "pixels of holes painted grey that are ink of ours";
        // At least a twentieth must be ink, so two blank pictures can't pass by agreeing; a sheet
        // of 1600 by 700 needs more than 56000 pixels.
        EXPECT_GT(inked, int64_t(width) * height / 20) << "the sheet holds ink";
        // Without any grey pixel the check of greyInk would hold trivially.
        EXPECT_GT(greys, 0) << "some glyphs have holes";
    }
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
