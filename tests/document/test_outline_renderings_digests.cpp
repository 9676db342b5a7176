// The EPS and SVG texts, the SVG path element of the outline and the contour relations behind the SVG
// order, over every glyph of a few system fonts, as digests taken from the writers as they stood before
// their speed work: the renderings must stay byte for byte what they were. The EPS creation date (the
// time of writing) is left out of its digest. The writer of both texts at once must give the very texts
// of the two writers.
//
// A mismatch prints the new digest; a change of the renderings that is meant updates the table.

#include "document/outline_renderings.h"
#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontio/sfnt_importer.h"
#include "geometry/contour_direction.h"
#include "geometry/contour_measures.h"
#include "geometry/contour_pairs.h"
#include "geometry/contour_segments.h"
#include "geometry/nearest_points.h"
#include "geometry/outline_contours.h"
#include "geometry/outline_contours_list.h"
#include "geometry/plane_geometry.h"
#include "outline/glyph_layer.h"
#include "outline/glyph_layers.h"
#include "outline/layer_selection.h"
#include "outline/outline_base.h"
#include "rtl/streams.h"
#include "rtl/strings.h"
#include "support/system_font_paths.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <string>
#include <string_view>

namespace qm {
namespace QM_UNITY_ID {
namespace {

// FNV-1a, 64 bits: stable across runs and machines.
class TDigest {
public:
    void Add(std::string_view aBytes) {
        for (const char c : aBytes) {
            fValue = (fValue ^ static_cast<uint8_t>(c)) * 0x100000001b3ULL;
        }
    }
    void Add(int64_t aValue) { Add(std::to_string(aValue) + ";"); }
    uint64_t Value() const { return fValue; }

private:
    uint64_t fValue = 0xcbf29ce484222325ULL;
};

std::string StreamText(TMemoryStream& aStream) {
    return std::string(reinterpret_cast<const char*>(aStream.Memory()), static_cast<size_t>(aStream.Size()));
}

// The EPS text without its "%%CreationDate:" line.
std::string WithoutCreationDate(std::string aText) {
    const size_t start = aText.find("%%CreationDate:");
    if (start != std::string::npos) {
        const size_t end = aText.find("\r\n", start);
        aText.erase(start, end == std::string::npos ? std::string::npos : end + 2 - start);
    }
    return aText;
}

struct TFontDigests {
    uint64_t EPS = 0;
    uint64_t SVG = 0;
    uint64_t Path = 0;
    uint64_t Pairs = 0;
};

// The relations of the glyph's contours as they stand (quadratic in a TrueType font), directions worked
// out: which pairs, of which kind, and which contours cross.
void AddContourPairs(TDigest& aDigest, TOutlineBase& aOutline) {
    TOutlineContours contours;
    aOutline.ConvertToSimple(contours);
    for (TContour* contour : contours) {
        UpdateDirection(*contour);
    }
    TContourPairs pairs;
    TContourSelection crossing;
    contours.BuildContourPairs(pairs, &crossing);
    for (const TContourPair* pair : pairs) {
        aDigest.Add(contours.IndexOf(pair->fContour1));
        aDigest.Add(contours.IndexOf(pair->fContour2));
        aDigest.Add(static_cast<int64_t>(pair->fContourMatch));
    }
    aDigest.Add("|");
    for (int32_t i = 0; i < crossing.Count(); ++i) {
        aDigest.Add(crossing.Items(i));
    }
    aDigest.Add("#");
}

TFontDigests DigestsOf(const char* aPath) {
    TFontContainer font;
    TOpenTypeImporter importer(&font);
    importer.ImportFromFile(Utf8ToUtf16(aPath));
    const TVectorImageSpace space;
    TDigest eps;
    TDigest svg;
    TDigest path;
    TDigest pairs;
    for (TGlyphContainer* glyph : font) {
        TGlyphLayerMaster* layer = glyph->Layers()->DefaultMaster();
        if (layer == nullptr) {
            continue;
        }
        TMemoryStream epsStream;
        TMemoryStream svgStream;
        const bool wrote = SaveOutlineAsEPSToStream(epsStream, *layer, true, space);
        EXPECT_EQ(SaveOutlineAsSVGToStream(svgStream, *layer, true, space), wrote);
        // Both at once, as a copy writes them: the same two texts.
        TMemoryStream bothEPS;
        TMemoryStream bothSVG;
        EXPECT_EQ(SaveOutlineAsEPSAndSVGToStreams(bothEPS, bothSVG, *layer, true, space), wrote);
        EXPECT_EQ(WithoutCreationDate(StreamText(bothEPS)), WithoutCreationDate(StreamText(epsStream)))
            << Utf16ToUtf8(glyph->Name());
        EXPECT_EQ(StreamText(bothSVG), StreamText(svgStream)) << Utf16ToUtf8(glyph->Name());
        eps.Add(WithoutCreationDate(StreamText(epsStream)));
        eps.Add("#");
        svg.Add(StreamText(svgStream));
        svg.Add("#");
        path.Add(Utf16ToUtf8(layer->Outline()->ToPath(false, u"")));
        path.Add("#");
        AddContourPairs(pairs, *layer->Outline());
    }
    return {eps.Value(), svg.Value(), path.Value(), pairs.Value()};
}

struct TDigestCase {
    const char* Path;
    TFontDigests Expected;
};

void PrintTo(const TDigestCase& aCase, std::ostream* aStream) {
    *aStream << aCase.Path;
}

class OutlineRenderingsDigests : public ::testing::TestWithParam<TDigestCase> {};

TEST_P(OutlineRenderingsDigests, StayAsTheyWere) {
    const TDigestCase& c = GetParam();
    if (!std::filesystem::exists(c.Path)) {
        GTEST_SKIP() << c.Path << " is not installed";
    }
    const TFontDigests found = DigestsOf(c.Path);
    const auto hex = [](uint64_t aValue) {
        char text[32];
        std::snprintf(text, sizeof(text), "0x%016" PRIx64, aValue);
        return std::string(text);
    };
    EXPECT_EQ(hex(found.EPS), hex(c.Expected.EPS)) << "EPS of " << c.Path;
    EXPECT_EQ(hex(found.SVG), hex(c.Expected.SVG)) << "SVG of " << c.Path;
    EXPECT_EQ(hex(found.Path), hex(c.Expected.Path)) << "path element of " << c.Path;
    EXPECT_EQ(hex(found.Pairs), hex(c.Expected.Pairs)) << "contour relations of " << c.Path;
}

// The visual box as the segment walk measures it, each segment's box merged in turn: what the box of a
// contour was before it was read straight from the points where no curve needs its extremes.
TDoubleRect SegmentWalkVisualBox(const TContour& aContour) {
    TDoubleRect box;
    int32_t segments = 0;
    IterateSegments(
        aContour,
        [&](const TContourSegment& s, void*, bool&) {
            TDoubleRect piece;
            switch (s.SegmentType) {
            case TSegmentType::stLine:
                piece = TIntersecting::MakeBoundingBox(s.fPoint1, s.fPoint2);
                break;
            case TSegmentType::stQuadratic:
                piece = TIntersecting::MakeBoundingBoxFromQuadratic(s.ToBezierRecQuadratic());
                break;
            case TSegmentType::stCubic:
                piece = TIntersecting::MakeBoundingBoxFromCubic(s.fPoint1, s.fPoint2, s.fPoint3, s.fPoint4);
                break;
            default:
                piece = TIntersecting::MakeBoundingBoxFromSinglePoint(s.fPoint1);
                break;
            }
            box = segments++ == 0 ? piece : UnionDoubleRect(box, piece);
        },
        nullptr);
    return box;
}

// Bit for bit, so that a zero's sign counts too.
void ExpectSameBox(const TContour& aContour, const std::string& aWhere) {
    const TDoubleRect found = CalculateVisualBoundingBox(aContour);
    const TDoubleRect expected = SegmentWalkVisualBox(aContour);
    EXPECT_EQ(std::memcmp(&found, &expected, sizeof(TDoubleRect)), 0)
        << aWhere << ": " << found.Left << " " << found.Top << " " << found.Right << " " << found.Bottom
        << " against " << expected.Left << " " << expected.Top << " " << expected.Right << " "
        << expected.Bottom;
}

TEST_P(OutlineRenderingsDigests, VisualBoxesAreThoseOfTheSegmentWalk) {
    const TDigestCase& c = GetParam();
    if (!std::filesystem::exists(c.Path)) {
        GTEST_SKIP() << c.Path << " is not installed";
    }
    TFontContainer font;
    TOpenTypeImporter importer(&font);
    importer.ImportFromFile(Utf8ToUtf16(c.Path));
    for (TGlyphContainer* glyph : font) {
        TGlyphLayerMaster* layer = glyph->Layers()->DefaultMaster();
        if (layer == nullptr || layer->Outline() == nullptr) {
            continue;
        }
        // As the font has them, and cubic as the clipboard's renderings measure them.
        TOutlineContours contours;
        layer->Outline()->ConvertToSimple(contours);
        for (TContour* contour : contours) {
            ExpectSameBox(*contour, Utf16ToUtf8(glyph->Name()));
        }
        contours.SetAllBezierCurves(TBezierCurve::bcCubicCFF, 1.0);
        for (TContour* contour : contours) {
            ExpectSameBox(*contour, Utf16ToUtf8(glyph->Name()) + " (cubic)");
        }
    }
}

// Contours the fonts do not have: open ones, ones that start off the curve, runs of points that form no
// segment, a control point beyond the ends of its curve, a curve wrapping to the start, signed zeros.
TEST(OutlineRenderingsBoxes, UnusualCubicContoursKeepTheSegmentWalkBox) {
    struct TPt {
        double X;
        double Y;
        bool On;
    };
    struct TCase {
        const char* Name;
        bool Closed;
        std::vector<TPt> Points;
    };
    const TCase cases[] = {
        {"open square", false, {{0, 0, true}, {0, 100, true}, {100, 100, true}, {100, 0, true}}},
        {"open curve, closing curve left out",
         false,
         {{0, 0, true}, {0, 100, true}, {100, 100, true}, {80, 90, false}, {20, 10, false}}},
        {"starting off the curve",
         true,
         {{20, 10, false}, {10, 0, false}, {0, 0, true}, {0, 100, true}, {100, 100, true}}},
        {"open, starting off the curve",
         false,
         {{20, 10, false}, {10, 0, false}, {0, 0, true}, {0, 100, true}, {100, 100, true}}},
        {"a run that forms no segment",
         true,
         {{0, 0, true}, {50, 300, false}, {100, 0, true}, {50, -50, true}}},
        {"control beyond the ends", true, {{0, 0, true}, {0, 100, false}, {100, 100, false}, {100, 0, true}}},
        {"curve wrapping to the start", true, {{0, 0, true}, {100, 100, false}, {-100, 100, false}}},
        {"signed zeros", true, {{-0.0, 0, true}, {0, -0.0, true}, {-0.0, -0.0, true}, {0.0, 5, true}}},
        {"two points", true, {{3, 4, true}, {5, 6, false}}},
        {"one point", true, {{3, 4, true}}},
    };
    for (const TCase& c : cases) {
        TContour contour(TBezierCurve::bcCubicCFF);
        contour.SetClosed(c.Closed);
        for (const TPt& p : c.Points) {
            contour.AddNewPointDouble(p.X, p.Y, p.On);
        }
        ExpectSameBox(contour, c.Name);
    }
}

INSTANTIATE_TEST_SUITE_P(Fonts, OutlineRenderingsDigests,
                         ::testing::Values(TDigestCase{testing::kDejaVuSansPath,
                                                       {0x4050898b0a0d5d70ULL, 0x7d627bc6fe8f6d05ULL,
                                                        0x5575f2a9d37f9c7fULL, 0x7ed3302c7d5c5a2bULL}},
                                           TDigestCase{testing::kDejaVuSansObliquePath,
                                                       {0x4159f130d5c81b94ULL, 0xd3c22272bc79a0feULL,
                                                        0x63e858fc7b3ad79bULL, 0x17ae7f621d7f8fe3ULL}},
                                           TDigestCase{testing::kNotoSansPath,
                                                       {0xd2e0bda205920d6fULL, 0xc8432af10630688fULL,
                                                        0xfca6aff048dcbc93ULL, 0x4e2ac0b14f1b8e3cULL}},
                                           TDigestCase{
                                               "/usr/share/fonts/truetype/noto/NotoSansArabic-Regular.ttf",
                                               {0xc4674b3cca6b469aULL, 0x23818001aa17f93dULL,
                                                0x7e95515c7c691127ULL, 0xa2db9d5b0ec23bdaULL}},
                                           TDigestCase{"/usr/share/fonts/truetype/noto/NotoMusic-Regular.ttf",
                                                       {0x0c327694113c2aaaULL, 0x79d071e165511b6fULL,
                                                        0xaddaa53e2f265f14ULL, 0x84321a7d2a06000dULL}},
                                           TDigestCase{testing::kCantarellPath,
                                                       {0x90a48db5ad17d713ULL, 0x201df35bbf4c77e8ULL,
                                                        0x012075b02c5af7ecULL, 0xc51b9425524e1b6bULL}}));

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
