// Page descriptions turned into cubic contours: which paths are kept, the points they get, transforms,
// clips, text objects; and the EPS reader's header, box, page section and compressed Illustrator data.

#include "geometry/outline_contours.h"
#include "geometry/outline_contours_list.h"
#include "graphicsimport/content_conversion.h"
#include "graphicsimport/eps_document.h"
#include "rtl/exceptions.h"
#include "rtl/streams.h"
#include "support/test_contours.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>
#include <zlib.h>

namespace qm {
namespace QM_UNITY_ID {
namespace {

using testing::Pt;
using TPoints = std::vector<std::vector<Pt>>;

// None of the tests moves the position back after writing, so whatever reads the stream has to
// find its first byte by itself.
void WriteText(TMemoryStream& stream, std::string_view text) {
    stream.Write(text.data(), static_cast<int64_t>(text.size()));
}

// Contours and points keep their order, so a comparison with the result also checks the order in
// which the converter added them and the point each contour starts at.
TPoints PointsOf(const TOutlineContours& contours) {
    TPoints all;
    for (int32_t i = 0; i < contours.Count(); ++i) {
        const TContour& contour = *contours.Items(i);
        // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and so
        // need a void function. A wrong curve kind is reported and the points are still collected.
        EXPECT_EQ(contour.BezierCurve(), TBezierCurve::bcCubicCFF);
        std::vector<Pt> points;
        for (int32_t j = 0; j < contour.Count(); ++j) {
            const TTrueTypePoint& p = *contour.Items(j);
            points.push_back({p.Coordinate.X, p.Coordinate.Y, p.OnCurve});
        }
        all.push_back(points);
    }
    return all;
}

// The contour list is new on each call, so the result holds what this page alone produced.
TPoints Converted(std::string_view page, bool relativeCurve = false) {
    TMemoryStream stream;
    WriteText(stream, page);
    TOutlineContours contours;
    ConvertContentStreamToContours(stream, contours, relativeCurve);
    return PointsOf(contours);
}

// The sizes are compared before the elements at both levels, which keeps the indexing into b in
// range.
bool SamePoints(const TPoints& a, const TPoints& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].size() != b[i].size()) {
            return false;
        }
        for (size_t j = 0; j < a[i].size(); ++j) {
            // Coordinates get a tolerance because a matrix such as the one of "90 rotate" comes
            // from sine and cosine and need not give exact zeros. The on-curve flag has to match
            // exactly.
            if (std::abs(a[i][j].x - b[i][j].x) > 1e-9 || std::abs(a[i][j].y - b[i][j].y) > 1e-9 ||
                a[i][j].on != b[i][j].on) {
                return false;
            }
        }
    }
    return true;
}

// Text for failure messages, such as "[(0.000000,0.000000)(5.000000,10.000000 off)]".
// std::to_string prints six decimals, so a mismatch between 1e-9 and about 1e-6 fails the
// comparison without showing here.
std::string Described(const TPoints& contours) {
    std::string text;
    for (const auto& contour : contours) {
        text += "[";
        for (const Pt& p : contour) {
            text += "(" + std::to_string(p.x) + "," + std::to_string(p.y) + (p.on ? ")" : " off)");
        }
        text += "]";
    }
    return text;
}

TEST(ContentConversion, PathsAndTheirPoints) {
    struct TCase {
        std::string_view Page;
        // An empty list means that the page must leave no contour at all.
        TPoints Expected;
    };
    // A path of two points is dropped, and so is one that is never painted, is used only as a clip
    // or stands between BT and ET. "W n" also takes away the contour painted right before it, but
    // in "0 0 10 10 re f 20 0 5 5 re W n" it takes only the second rectangle. A last line back to
    // the start adds no point. The operator v repeats the current point as first control point, so
    // "0 0 m 10 10 20 0 v" has (0,0) on and then off the curve; y repeats the end point instead.
    const TCase cases[] = {
        {"10 10 m 20 10 l 20 20 l f", {{{10, 10, true}, {20, 10, true}, {20, 20, true}}}},
        {"10 10 m 20 10 l f", {}},
        {"0 0 m 5 10 15 10 20 0 c 0 0 l h", {{{0, 0, true}, {5, 10, false}, {15, 10, false}, {20, 0, true}}}},
        {"0 0 m 10 0 l 10 10 l W n", {}},
        {"0 0 10 10 re f 20 0 5 5 re W n", {{{0, 0, true}, {10, 0, true}, {10, 10, true}, {0, 10, true}}}},
        {"0 0 10 10 re f W n", {}},
        {"2 0 0 2 10 10 cm 0 0 m 1 0 l 1 1 l f", {{{10, 10, true}, {12, 10, true}, {12, 12, true}}}},
        {"q 2 0 0 2 0 0 cm Q 0 0 m 1 0 l 1 1 l f", {{{0, 0, true}, {1, 0, true}, {1, 1, true}}}},
        {"BT 0 0 m 1 0 l 1 1 l f ET", {}},
        {"0 0 m 1 0 l 1 1 l", {}},
        {"10 20 translate 2 3 scale 0 0 m 1 0 l 1 1 l f", {{{10, 20, true}, {12, 20, true}, {12, 23, true}}}},
        {"90 rotate 0 0 m 1 0 l 1 1 l f", {{{0, 0, true}, {0, 1, true}, {-1, 1, true}}}},
        {"[2 0 0 2 5 5] concat 0 0 m 1 0 l 1 1 l f", {{{5, 5, true}, {7, 5, true}, {7, 7, true}}}},
        {"0 0 m 10 10 20 0 v 0 0 l f", {{{0, 0, true}, {0, 0, false}, {10, 10, false}, {20, 0, true}}}},
        {"0 0 m 5 5 20 0 y f", {{{0, 0, true}, {5, 5, false}, {20, 0, false}, {20, 0, true}}}},
        {"10 0 m 1 1 2 2 3 0 rcurveto 10 10 l f",
         {{{10, 0, true}, {11, 1, false}, {12, 2, false}, {13, 0, true}, {10, 10, true}}}},
        {"10 0 m 1 1 2 2 3 0 C 10 10 l f",
         {{{10, 0, true}, {1, 1, false}, {2, 2, false}, {3, 0, true}, {10, 10, true}}}},
    };
    for (const TCase& c : cases) {
        const TPoints got = Converted(c.Page);
        EXPECT_TRUE(SamePoints(got, c.Expected)) << c.Page << "\n got " << Described(got);
    }
    // A relative C under a scaling matrix: displacements take the linear part only.
    const TPoints relative = Converted("2 0 0 2 100 0 cm 5 0 m 1 1 2 2 3 0 C 5 5 l f", true);
    // The matrix maps x to 2x + 100, so the start 5 0 becomes 110 0. The pairs 1 1, 2 2 and 3 0
    // become the displacements 2 2, 4 4 and 6 0, each counted from that start: 112 2, 114 4 and
    // 116 0. Had the translation been added to a displacement, the first control point would lie
    // at 212. The line to 5 5 is absolute and gives 110 10.
    EXPECT_TRUE(SamePoints(
        relative, {{{110, 0, true}, {112, 2, false}, {114, 4, false}, {116, 0, true}, {110, 10, true}}}))
        << Described(relative);
}

TEST(ContentConversion, AClipNeverRemovesTheCallersContours) {
    TOutlineContours contours;
    contours.Add(testing::Make(TBezierCurve::bcCubicCFF, {{0, 0, true}, {1, 0, true}, {1, 1, true}}));
    TMemoryStream stream;
    // The page's own path has only two points and leaves no contour, so the clip has nothing of
    // its own to take away. The contour that was in the list beforehand must not be taken in its
    // place.
    WriteText(stream, "5 5 m 6 6 l h W n");
    ConvertContentStreamToContours(stream, contours, false);
    EXPECT_EQ(contours.Count(), 1);
}

// An EPS file of the given body lines around the usual comments.
std::string EpsText(std::string_view boundingBox, std::string_view prolog, std::string_view page) {
    // The box is inserted as plain text, which lets a test pass "(atend)" or other values. The
    // page lines stand between %%EndSetup and %%Trailer, and the tests expect the extracted
    // section to begin with the first of these lines and to end before the second.
    return "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: " + std::string(boundingBox) +
           "\n%%EndComments\n%%BeginProlog\n" + std::string(prolog) +
           "\n%%EndProlog\n%%BeginSetup\n%%EndSetup\n" + std::string(page) + "\n%%Trailer\n%%EOF\n";
}

std::string ContentsOf(TEPSDocument& document) {
    const std::vector<uint8_t> bytes = document.ContentsStream.ToBytes();
    return std::string(bytes.begin(), bytes.end());
}

TEST(EpsDocument, HeaderBoxAndPageSection) {
    TMemoryStream stream;
    WriteText(stream, EpsText("0 0 100 50", "/m {moveto} def", "10 10 m 20 10 l 20 20 l f"));
    TEPSDocument document;
    document.LoadFromStream(stream);
    // The first line goes on with " EPSF-3.0", but the header ends at the blank.
    EXPECT_EQ(document.Header(), "%!PS-Adobe-3.0");
    ASSERT_TRUE(document.TheBoundingBoxValid);
    EXPECT_EQ(document.TheBoundingBoxLeft, 0);
    EXPECT_EQ(document.TheBoundingBoxBottom, 0);
    EXPECT_EQ(document.TheBoundingBoxRight, 100);
    EXPECT_EQ(document.TheBoundingBoxTop, 50);
    EXPECT_EQ(ContentsOf(document), "%%EndSetup\n10 10 m 20 10 l 20 20 l f\n");
    EXPECT_FALSE(document.ProcessRelativeCurve);

    TOutlineContours contours;
    // The %%EndSetup line is still in the section. The scanner skips it as a comment, so the
    // triangle is the one contour.
    ConvertContentStreamToContours(document.ContentsStream, contours, document.ProcessRelativeCurve);
    EXPECT_EQ(contours.Count(), 1);
}

TEST(EpsDocument, DeferredBoxRelativeCurvesAndNoHeader) {
    TMemoryStream deferred;
    // A usable box follows after the trailer, yet the document has to report no valid box: the
    // deferred one is not looked up.
    WriteText(deferred, EpsText("(atend)", "", "") + "%%BoundingBox: 0 0 10 10\n");
    TEPSDocument document;
    document.LoadFromStream(deferred);
    EXPECT_FALSE(document.TheBoundingBoxValid);

    TMemoryStream relative;
    // The definition in the prolog makes C another name for rcurveto, and that is what sets
    // ProcessRelativeCurve. The same document object is loaded a second time here.
    WriteText(relative, EpsText("0 0 10 10", "/C/rcurveto load def", "0 0 m 1 1 2 2 3 0 C f"));
    document.LoadFromStream(relative);
    EXPECT_TRUE(document.ProcessRelativeCurve);

    TMemoryStream none;
    WriteText(none, "%!PS 0 0 m 1 0 l 1 1 l f");
    TEPSDocument empty;
    empty.LoadFromStream(none);
    EXPECT_FALSE(empty.TheBoundingBoxValid);
    EXPECT_EQ(empty.ContentsStream.Size(), 0);
}

std::string Deflated(const std::string& text) {
    // compressBound gives the largest size the result can take. compress2 then replaces it with
    // the number of bytes written.
    uLongf size = compressBound(static_cast<uLong>(text.size()));
    std::string out(size, '\0');
    EXPECT_EQ(compress2(reinterpret_cast<Bytef*>(out.data()), &size,
                        reinterpret_cast<const Bytef*>(text.data()), static_cast<uLong>(text.size()), 9),
              Z_OK);
    // Without the cut, the unused rest of the buffer would follow the compressed data as zero
    // bytes.
    out.resize(size);
    return out;
}

TEST(EpsDocument, CompressedIllustratorDataInflatesOneLevel) {
    const std::string inner = EpsText("0 0 30 40", "", "0 0 m 30 0 l 30 40 l f");
    TMemoryStream stream;
    // The compressed bytes follow the marker directly, with no line break. The outer text has no
    // bounding box, so the valid box with top 40 can only come from the inflated file.
    WriteText(stream, "%!PS-Adobe-3.0\n%%Creator: Adobe Illustrator\n%AI12_CompressedData" + Deflated(inner));
    TEPSDocument document;
    document.LoadFromStream(stream);
    ASSERT_TRUE(document.TheBoundingBoxValid);
    EXPECT_EQ(document.TheBoundingBoxTop, 40);
    EXPECT_EQ(ContentsOf(document), "%%EndSetup\n0 0 m 30 0 l 30 40 l f\n");

    // A marker inside the inflated data is data, not a second level to inflate.
    const std::string nested =
        "%!PS-Adobe-3.0\n%AI12_CompressedData" +
        Deflated(EpsText("0 0 5 5", "", "%AI12_CompressedData not deflate data\n0 0 m 5 0 l 5 5 l f"));
    TMemoryStream twice;
    WriteText(twice, nested);
    TEPSDocument second;
    second.LoadFromStream(twice);
    EXPECT_TRUE(second.TheBoundingBoxValid);
    TOutlineContours contours;
    ConvertContentStreamToContours(second.ContentsStream, contours, false);
    // The second marker is only a comment line for the scanner, and the triangle after it is the
    // one contour. An attempt to inflate the text behind it would fail.
    EXPECT_EQ(contours.Count(), 1);

    TMemoryStream longNumber;
    // 99999999999 is beyond the 32-bit maximum of 2147483647. It has to raise an error that names
    // the comment and the text, not wrap round to some other box.
    WriteText(longNumber, "%!PS-Adobe-3.0\n%%BoundingBox: 0 0 99999999999 1\n");
    try {
        second.LoadFromStream(longNumber);
        ADD_FAILURE() << "no error";
    } catch (const EConvertError& e) {
        EXPECT_EQ(std::string(e.what()), "EPS %%BoundingBox: '99999999999' is not a valid integer value");
    }

    TMemoryStream corrupt;
    // This marker is at the outer level, so the bytes behind it are taken as compressed data, and
    // the failure reaches the caller.
    WriteText(corrupt, "%!PS-Adobe-3.0\n%AI12_CompressedDatanot deflate data");
    EXPECT_THROW(second.LoadFromStream(corrupt), EZDecompressionError);
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
