// SVG documents into contours: the reposition matrix, transformations, shapes, references, the limits
// against runaway references, and errors that name the line and column of the element.

#include "geometry/outline_contours.h"
#include "geometry/outline_contours_list.h"
#include "graphicsimport/svg_converter.h"
#include "platform/xml_dom.h"
#include "rtl/streams.h"
#include "rtl/strings.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qm {
namespace QM_UNITY_ID {
namespace {

// Feeds small SVG documents to TSVGConverter and checks the contours it makes, or the text of the
// error it raises. Most tests wrap a body with Svg, load it through Convert and hand a contour to
// ExpectPoints, which reads it through PointsOf into TPt values; the failure tests go through
// ErrorOf instead. No state is shared between tests. With no view box, height or clipboard
// position the coordinates come out as written, y still growing downwards, so tests with empty
// root attributes expect plain SVG coordinates.
struct TPt {
    double X;
    double Y;
    // Expected lists name only x and y for points on the curve; control points have to say false.
    bool On = true;
};

// The converter is returned whole because the tests read the contours through it. The name given
// here is the one that error messages start with, so the expected "test.svg:" texts depend on it.
std::unique_ptr<TSVGConverter> Convert(std::string_view aText) {
    auto converter = std::make_unique<TSVGConverter>();
    converter->LoadFromText(aText, u"test.svg");
    return converter;
}

std::string Svg(std::string_view aRootAttributes, std::string_view aBody) {
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" " + std::string(aRootAttributes) + ">" +
           std::string(aBody) + "</svg>";
}

std::vector<TPt> PointsOf(const TContour& aContour) {
    std::vector<TPt> points;
    for (const TTrueTypePoint* point : aContour) {
        points.push_back({point->Coordinate.X, point->Coordinate.Y, point->OnCurve});
    }
    return points;
}

// Compares index by index, so the start point and the direction of a contour count as well as its
// shape. A wrong point count ends this helper before the loop could index past the shorter list,
// but the calling test goes on.
void ExpectPoints(const TContour& aContour, const std::vector<TPt>& aExpected, double aTolerance = 1e-9) {
    const std::vector<TPt> points = PointsOf(aContour);
    ASSERT_EQ(points.size(), aExpected.size());
    for (size_t i = 0; i < points.size(); ++i) {
        EXPECT_NEAR(points[i].X, aExpected[i].X, aTolerance) << "point " << i;
        EXPECT_NEAR(points[i].Y, aExpected[i].Y, aTolerance) << "point " << i;
        EXPECT_EQ(points[i].On, aExpected[i].On) << "point " << i;
    }
}

// Catches ESVGImportError only. If nothing is raised, the returned text holds none of the expected
// parts, so the caller's search fails and prints it.
std::u16string ErrorOf(std::string_view aText) {
    try {
        Convert(aText);
    } catch (const ESVGImportError& e) {
        return e.Message();
    }
    return u"(no error)";
}

TEST(SVGConverter, RepositionMatrixComesFromViewBoxHeightOrClipboard) {
    const std::string rect = "<rect x=\"10\" y=\"10\" width=\"20\" height=\"20\"/>";
    // The temporary converter lives until the end of the full expression, so the contour is still
    // valid inside ExpectPoints. The view box maps y to 100 - y: the rect's top edge at 10 lands
    // on 90, its bottom edge at 30 on 70.
    ExpectPoints(*Convert(Svg("viewBox=\"0 0 100 100\"", rect))->Contours().Items(0),
                 {{10, 90}, {30, 90}, {30, 70}, {10, 70}});
    // A view box wins over a height in either order; a height alone maps y to height / 2 - y.
    ExpectPoints(*Convert(Svg("height=\"300\" viewBox=\"0,0,100,100\"", rect))->Contours().Items(0),
                 {{10, 90}, {30, 90}, {30, 70}, {10, 70}});
    ExpectPoints(*Convert(Svg("viewBox=\"0 0 100 100\" height=\"300\"", rect))->Contours().Items(0),
                 {{10, 90}, {30, 90}, {30, 70}, {10, 70}});
    ExpectPoints(
        *Convert(Svg("height=\"200\"", "<rect y=\"0\" width=\"5\" height=\"10\"/>"))->Contours().Items(0),
        {{0, 100}, {5, 100}, {5, 90}, {0, 90}});
    // Units convert the height; an unknown suffix leaves the number as it stands.
    ExpectPoints(*Convert(Svg("height=\"1in\"", "<rect width=\"5\" height=\"10\"/>"))->Contours().Items(0),
                 {{0, 48}, {5, 48}, {5, 38}, {0, 38}});
    ExpectPoints(*Convert(Svg("height=\"100%\"", "<rect width=\"5\" height=\"10\"/>"))->Contours().Items(0),
                 {{0, 50}, {5, 50}, {5, 40}, {0, 40}});
    // The clipboard position overrides the view box: x + min.x, max.y - y.
    ExpectPoints(*Convert(Svg("xmlns:inkscape=\"urn:i\" viewBox=\"0 0 100 100\"",
                              "<inkscape:clipboard min=\"50,60\" max=\"150,160\"/>" + rect))
                      ->Contours()
                      .Items(0),
                 {{60, 150}, {80, 150}, {80, 130}, {60, 130}});
}

TEST(SVGConverter, TransformListsApplyLeftToRight) {
    struct TCase {
        std::string_view Transform;
        TPt Expected; // where (10, 5) goes
    };
    // The rightmost entry acts on the point first: "translate(10) scale(2)" takes (10, 5) to (20,
    // 10) and then to (30, 10). skewX(90), whose tangent has no finite value, is expected to leave
    // the point alone.
    const TCase cases[] = {
        {"translate(10) scale(2)", {30, 10}},
        {"translate(1 , 2)", {11, 7}},
        {"translate(+1E1,-2e0)", {20, 3}},
        {"rotate(90 5 5)", {5, 10}},
        {"rotate(90)", {-5, 10}},
        {"skewX(90)", {10, 5}},
        {"skewX(45)", {15, 5}},
        {"skewY(45)", {10, 15}},
        {"matrix(1 0 0 1 3 4)", {13, 9}},
        {"scale(2,3)", {20, 15}},
        {" translate(1) , translate(1) ", {12, 5}},
        {"translate (3)", {13, 5}},
    };
    for (const TCase& c : cases) {
        // A path of a single move gives a contour of one point, enough to read off where the
        // transformation sends it.
        auto converter =
            Convert(Svg("", "<path transform=\"" + std::string(c.Transform) + "\" d=\"M10 5\"/>"));
        ASSERT_EQ(converter->Contours().Count(), 1) << c.Transform;
        ExpectPoints(*converter->Contours().Items(0), {c.Expected}, 1e-9);
    }
    // A group's transform acts after its children's own.
    auto nested =
        Convert(Svg("", "<g transform=\"translate(100 0)\"><path transform=\"scale(2)\" d=\"M1 1\"/></g>"
                        "<path d=\"M1 1\"/>"));
    ExpectPoints(*nested->Contours().Items(0), {{102, 2}});
    // The path behind the group stays at (1, 1): a group's transform must not leak to its
    // following siblings.
    ExpectPoints(*nested->Contours().Items(1), {{1, 1}});
}

TEST(SVGConverter, ShapesAndLengthUnits) {
    auto converter = Convert(Svg("", "<rect x=\"1\" y=\"2\" width=\"3\" height=\"4\" rx=\"1\" ry=\"1\"/>"
                                     "<circle cx=\"10\" cy=\"10\" r=\"5\"/>"
                                     "<ellipse cx=\"0\" cy=\"0\" rx=\"4\" ry=\"2\"/>"
                                     "<polygon points=\"0,0 10,0 10,10 0,0\"/>"
                                     "<circle r=\"0\"/><rect width=\"0\" height=\"5\"/><ellipse rx=\"3\"/>"
                                     "<rect width=\"1in\" height=\"3pt\" x=\"1cm\" y=\"2.54mm\"/>"
                                     "<rect width=\"1pc\" height=\"2px\"/><line x2=\"5\"/><text>x</text>"));
    TOutlineContours& contours = converter->Contours();
    // Six of the eleven elements draw. The circle without a radius, the rect without a width, the
    // ellipse lacking ry, the line and the text add no contour and raise no error.
    ASSERT_EQ(contours.Count(), 6);
    // Corner radii are not read.
    ExpectPoints(*contours.Items(0), {{1, 2}, {4, 2}, {4, 6}, {1, 6}});
    // Four cubic quarters of three points each; the start point is not repeated at the end.
    ASSERT_EQ(contours.Items(1)->Count(), 12);
    EXPECT_NEAR(contours.Items(1)->Items(0)->Coordinate.Y, 5, 1e-9);
    const TDoubleRect ellipse = contours.CalculateVisualBoundingBox(2);
    EXPECT_NEAR(ellipse.Left, -4, 1e-9);
    EXPECT_NEAR(ellipse.Bottom, 2, 1e-9);
    // The closing point of a polygon equal to its start is dropped.
    ExpectPoints(*contours.Items(3), {{0, 0}, {10, 0}, {10, 10}});
    const double cm = 96 / 2.54;
    // At 96 units to the inch 2.54mm is 9.6 and 3pt is 4, so y runs from 9.6 to 13.6.
    ExpectPoints(*contours.Items(4), {{cm, 9.6}, {cm + 96, 9.6}, {cm + 96, 13.6}, {cm, 13.6}}, 1e-9);
    ExpectPoints(*contours.Items(5), {{0, 0}, {16, 0}, {16, 2}, {0, 2}});
}

TEST(SVGConverter, UseFindsItsDefinitionByIdAnywhere) {
    auto converter = Convert(Svg("", "<defs><path id=\"a\" d=\"M1 1\"/></defs>"
                                     "<use xlink:href=\"#a\" x=\"5\" transform=\"scale(2)\"/>"
                                     "<g><path id=\"b\" d=\"M3 3\"/></g>"
                                     "<use href=\"#b\" y=\"10\"/>"
                                     "<use href=\"b\"/><use href=\"#missing\"/>"));
    TOutlineContours& contours = converter->Contours();
    // One contour from the first use, one from path b drawn in its own place, one from the use of
    // b. A reference without "#" and one to an unknown id are passed over silently.
    ASSERT_EQ(contours.Count(), 3);
    // The use's own transform acts after its translation.
    ExpectPoints(*contours.Items(0), {{12, 2}});
    ExpectPoints(*contours.Items(1), {{3, 3}});
    ExpectPoints(*contours.Items(2), {{3, 13}});
    // An id inside defs wins over the same id elsewhere, wherever that stands.
    auto twice = Convert(
        Svg("", "<path id=\"c\" d=\"M7 7\"/><use href=\"#c\"/><defs><path id=\"c\" d=\"M9 9\"/></defs>"));
    ASSERT_EQ(twice->Contours().Count(), 2);
    ExpectPoints(*twice->Contours().Items(1), {{9, 9}});
}

TEST(SVGConverter, ReferencesToThemselvesEndAtTheDepthLimit) {
    auto converter = Convert(Svg("", "<g id=\"a\"><rect width=\"1\" height=\"1\"/><use href=\"#a\"/></g>"));
    // Each level of the chain takes the group and the use: rects at every second level up to the limit.
    EXPECT_EQ(converter->Contours().Count(), (TSVGConverter::kMaxElementDepth + 1) / 2);

    // Seventeen nested groups: the innermost shape lies beyond the limit.
    std::string deep;
    for (int i = 0; i < 17; ++i) {
        deep += "<g>";
    }
    deep += "<rect width=\"1\" height=\"1\"/>";
    for (int i = 0; i < 17; ++i) {
        deep += "</g>";
    }
    EXPECT_EQ(Convert(Svg("", deep))->Contours().Count(), 0);
    // Cuts the first "<g>" (3 characters) and the last "</g>" (4), leaving sixteen groups.
    // Together with the check above this pins the limit from both sides; the 17 is a literal, so a
    // changed kMaxElementDepth needs new numbers here.
    EXPECT_EQ(Convert(Svg("", deep.substr(3, deep.size() - 7)))->Contours().Count(), 1);
}

TEST(SVGConverter, ReferencesThatExpandPastAMillionElementsRaise) {
    // Eight uses of eight uses ... seven levels deep: 8^7 elements.
    std::string body = "<defs><g id=\"l0\"><g/></g>";
    // Each level costs a use and a group, so the longest chain is 17 elements, as deep as the
    // sixteen groups and a shape that still load above. The innermost group is empty, so no points
    // are drawn and only the element count can stop the expansion.
    for (int level = 1; level <= 7; ++level) {
        body += "<g id=\"l" + std::to_string(level) + "\">";
        for (int i = 0; i < 8; ++i) {
            body += "<use href=\"#l" + std::to_string(level - 1) + "\"/>";
        }
        body += "</g>";
    }
    body += "</defs>\n<use href=\"#l7\"/>";
    const std::u16string message = ErrorOf(Svg("", body));
    EXPECT_NE(message.find(u"more than 1000000 elements"), std::u16string::npos) << Utf16ToUtf8(message);
    EXPECT_NE(message.find(u"test.svg:"), std::u16string::npos) << Utf16ToUtf8(message);
}

TEST(SVGConverter, ReferencesThatDrawPastFourMillionPointsRaise) {
    // A path of 41 points, ten uses of ten uses ... five levels deep: 4.1 million points.
    std::string d = "M0 0";
    // The path ends at (40, 0), away from its start, so no closing point is dropped and all 41
    // points count.
    for (int i = 1; i <= 40; ++i) {
        d += " L" + std::to_string(i) + " " + std::to_string(i % 2);
    }
    std::string body = "<defs><path id=\"l0\" d=\"" + d + "\"/>";
    // 10^5 copies of 41 points make 4,100,000, while uses and their targets come to about 222,000
    // elements, well below the element limit, which therefore cannot raise first.
    for (int level = 1; level <= 5; ++level) {
        body += "<g id=\"l" + std::to_string(level) + "\">";
        for (int i = 0; i < 10; ++i) {
            body += "<use href=\"#l" + std::to_string(level - 1) + "\"/>";
        }
        body += "</g>";
    }
    body += "</defs><use href=\"#l5\"/>";
    const std::u16string message = ErrorOf(Svg("", body));
    EXPECT_NE(message.find(u"path: the document draws more than 4000000 points"), std::u16string::npos)
        << Utf16ToUtf8(message);
}

TEST(SVGConverter, ErrorsNameTheLineColumnAndAttribute) {
    struct TCase {
        std::string_view Body;
        std::u16string_view Expected;
    };
    // Lines, columns and characters count from 1. A number missing at the end is reported one past
    // the text: "M 10" has four characters, the error names character 5. A percentage is an error
    // on a rect, though the root's height accepts one.
    const TCase cases[] = {
        {"\n  <rect width=\"10%\" height=\"5\"/>", u"test.svg:2:3: rect: attribute \"width\": \"10%\""},
        {"\n<rect width=\"\" height=\"5\"/>", u"test.svg:2:1: rect: attribute \"width\""},
        {"\n\n <path d=\"M 10\"/>", u"test.svg:3:2: path: attribute \"d\", character 5: a number is missing"},
        {"<path d=\"M1 1 L1e 2\"/>", u"attribute \"d\", character 7: \"1e\" is not a number"},
        {"<path d=\"M0 0 A1 1 0 2 0 5 5\"/>", u"attribute \"d\", character 13: '2' is no arc flag"},
        {"<path d=\"M0 0 L++1 2\"/>", u"\"+\" is not a number"},
        {"<g transform=\"scale()\"/>", u"g: attribute \"transform\", character 7: a number is missing"},
        {"<g transform=\"scale\"/>", u"g: attribute \"transform\", character 6: a number is missing"},
        {"<polygon points=\"1,2 3\"/>", u"polygon: attribute \"points\""},
    };
    for (const TCase& c : cases) {
        const std::u16string message = ErrorOf(Svg("", c.Body));
        EXPECT_NE(message.find(c.Expected), std::u16string::npos)
            << Utf16ToUtf8(message) << "\nexpected " << Utf16ToUtf8(c.Expected);
    }
    EXPECT_THROW(Convert("<svg><rect></svg>"), EXmlDocumentError);
    // A root other than svg gives an empty result, not an error.
    EXPECT_EQ(Convert("<html><rect width=\"1\" height=\"1\"/></html>")->Contours().Count(), 0);
    // The root's own transform is not read.
    ExpectPoints(*Convert("<svg transform=\"scale(2)\"><path d=\"M1 1\"/></svg>")->Contours().Items(0),
                 {{1, 1}});
}

TEST(SVGConverter, ASecondLoadAddsItsContoursAndLeavesTheFirstOnesAsTheyWere) {
    TSVGConverter converter;
    converter.LoadFromText(Svg("viewBox=\"0 0 10 10\"", "<path d=\"M1 1\"/>"), u"first.svg");
    converter.LoadFromText(Svg("viewBox=\"0 0 50 50\"", "<path d=\"M2 2\"/>"), u"second.svg");
    ASSERT_EQ(converter.Contours().Count(), 2);
    // The first contour keeps 10 - 1 = 9; running it through the second document's matrix as well
    // would give 50 - 9 = 41.
    ExpectPoints(*converter.Contours().Items(0), {{1, 9}});
    ExpectPoints(*converter.Contours().Items(1), {{2, 48}});
}

TEST(SVGConverter, StreamsLoadWithAByteOrderMarkAndBlanksAround) {
    // The blank behind \xBF also ends the hex escape, which would otherwise swallow any hex digits
    // that follow.
    const std::string text = "\xEF\xBB\xBF \n  " + Svg("height=\"20\"", "<path d=\"M1 1\"/>") + "\n\n";
    TMemoryStream stream;
    stream.Write(text.data(), static_cast<int64_t>(text.size()));
    // Rewinds so that loading starts at the byte order mark and not behind the text just written.
    stream.SetPosition(0);
    TSVGConverter converter;
    converter.LoadFromStream(stream, u"clipboard");
    ASSERT_EQ(converter.Contours().Count(), 1);
    ExpectPoints(*converter.Contours().Items(0), {{1, 9}});
}

TEST(SVGConverter, NamesCompareWithoutCase) {
    auto converter =
        Convert("<SVG VIEWBOX=\"0 0 10 10\"><G TRANSFORM=\"translate(1)\"><RECT WIDTH=\"2\" HEIGHT=\"2\"/>"
                "</G></SVG>");
    ASSERT_EQ(converter->Contours().Count(), 1);
    // The group's transform comes before the reposition matrix: x is 0 + 1 and 2 + 1, then y
    // becomes 10 - 0 and 10 - 2.
    ExpectPoints(*converter->Contours().Items(0), {{1, 10}, {3, 10}, {3, 8}, {1, 8}});
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
