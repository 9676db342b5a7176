// The font-wide calculated values of fonts read through our glyf and CFF readers (with their hmtx
// metrics), judged by fontTools' maxp.recalc (TrueType), hhea.recalc, the glyphs' box and the average
// advance; and the outlines ForceCubicBezierCurves leaves, judged by fontTools' decomposed drawing
// raised to cubic.

#include "fontcontainer/font_container.h"

#include "sfnt/sfnt_test_fonts.h"
#include "support/glyf_font_fixture.h"
#include "support/python_oracle.h"

#include "sfnt/cff/cff_table.h"
#include "sfnt/cmap/cmap_table.h"

#include "fontcontainer/glyph_container.h"
#include "fontdata/records/font_properties.h"
#include "geometry/outline_contours.h"
#include "outline/glyph_layer.h"
#include "outline/glyph_layers.h"
#include "outline/outline_base.h"
#include "outline/outline_element_list.h"
#include "outline/outline_elements.h"
#include "outline/outline_metrics.h"
#include "rtl/streams.h"
#include "variation/font_masters.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace qm;
using qm::testing::BigEndianAt;
using qm::testing::FontTableBytes;

namespace QM_UNITY_ID {
namespace {

// Fonts are read table by table into a font container, and what the container works out is
// compared with the JSON a Python script returns for the same file. TReadFont chooses the glyf or
// the CFF route, then fills in the metrics the same way for both. The property tests share one
// function that asks the script for "props"; the cubic test asks for "cubic", converts the
// outlines and compares them contour by contour. Each test builds its own TReadFont, so the
// conversion cannot touch the values another test checks.
std::filesystem::path OracleScript() {
    return std::filesystem::path(__FILE__).parent_path().parent_path() / "support" /
           "calculated_properties_oracle.py";
}

// A font read by our readers into one default master: the glyf records (through TGlyfFontFixture) or
// the first font of the CFF table, with the advance widths and left side bearings of its hmtx table.
class TReadFont {
public:
    explicit TReadFont(const std::string& aPath) {
        const std::vector<uint8_t> file = qm::testing::ReadFileBytes(aPath);
        const int32_t glyphs = qm::testing::FontNumGlyphs(file);
        const std::vector<uint8_t> cff = FontTableBytes(file, "CFF ");
        // An empty CFF table selects the glyf route. Either route must finish before the metrics
        // loop below, which writes into the default master layer of each glyph.
        if (cff.empty()) {
            ReadGlyf(file, glyphs);
        } else {
            ReadCFF(file, cff, glyphs);
        }
        const std::vector<uint8_t> hhea = FontTableBytes(file, "hhea");
        const std::vector<uint8_t> hmtx = FontTableBytes(file, "hmtx");
        const int32_t longMetrics = static_cast<int32_t>(BigEndianAt(hhea, 34, 2));
        for (int32_t i = 0; i < glyphs; ++i) {
            // Glyphs past the last full record repeat its advance and keep only a bearing in the
            // array behind the records. With 3 full records, glyph 1 reads its advance at 4 and
            // its bearing at 6, while glyph 5 reads its advance at 8 and its bearing at 4 * 3 + 2
            // * 2 = 16. There must be at least one full record, or the index would be -1.
            const size_t metric = 4 * static_cast<size_t>(std::min(i, longMetrics - 1));
            const int32_t advance = static_cast<int32_t>(BigEndianAt(hmtx, metric, 2));
            const size_t lsbAt = i < longMetrics ? metric + 2
                                                 : 4 * static_cast<size_t>(longMetrics) +
                                                       2 * static_cast<size_t>(i - longMetrics);
            // The cast restores the sign: the bytes FF F6 read as 65526 and become -10. Advances
            // are unsigned and stay as read.
            const auto lsb = static_cast<int16_t>(BigEndianAt(hmtx, lsbAt, 2));
            Font().Items(i)->Layers()->DefaultMaster()->Metrics()->InitHmtxMetrics(lsb, advance);
        }
    }
    // Closes the update that ReadCFF opens and leaves open, so a CFF font is measured inside that
    // update. The glyf route leaves fCFFFont null and has nothing to close here.
    ~TReadFont() {
        if (fCFFFont) {
            fCFFFont->EndUpdate(false);
        }
    }
    TReadFont(const TReadFont&) = delete;
    TReadFont& operator=(const TReadFont&) = delete;

    // The constructor sets exactly one of the two pointers. The reference is valid only as long as
    // this object lives.
    TFontContainer& Font() { return fGlyfFont ? fGlyfFont->Font() : *fCFFFont; }

private:
    void ReadGlyf(const std::vector<uint8_t>& aFile, int32_t aGlyphs) {
        const std::vector<uint8_t> head = FontTableBytes(aFile, "head");
        const std::vector<uint8_t> loca = FontTableBytes(aFile, "loca");
        const bool longOffsets = BigEndianAt(head, 50, 2) != 0;
        std::vector<int64_t> offsets;
        // Runs one past the last glyph, since a glyph's data ends where the next offset begins.
        // Short offsets are stored halved, so a stored 150 means byte 300.
        for (int32_t i = 0; i <= aGlyphs; ++i) {
            offsets.push_back(
                longOffsets ? BigEndianAt(loca, 4 * static_cast<size_t>(i), 4)
                            : 2 * static_cast<int64_t>(BigEndianAt(loca, 2 * static_cast<size_t>(i), 2)));
        }
        fGlyfFont = std::make_unique<qm::testing::TGlyfFontFixture>(FontTableBytes(aFile, "glyf"), offsets);
        fGlyfFont->Finish();
    }

    void ReadCFF(const std::vector<uint8_t>& aFile, const std::vector<uint8_t>& aCFF, int32_t aGlyphs) {
        TTableCFF table(Tag("CFF "));
        table.fUnitsPerEm = static_cast<int32_t>(BigEndianAt(FontTableBytes(aFile, "head"), 18, 2));
        TBytesStream cffStream(aCFF);
        table.LoadFromStream(cffStream);
        TTableCmap cmap(Tag("cmap"));
        TBytesStream cmapStream(FontTableBytes(aFile, "cmap"));
        cmap.LoadFromStream(cmapStream);
        fCFFFont = std::make_unique<TFontContainer>();
        TFontMaster* master = fCFFFont->FontMasters()->AddDefault();
        // Stays open on return; the destructor ends it.
        fCFFFont->BeginUpdate();
        fCFFFont->SetGlyphCount(aGlyphs);
        for (int32_t i = 0; i < aGlyphs; ++i) {
            table.GetGlyphOutlines(i, &cmap, fCFFFont->Items(i)->Layers()->AddMaster(master));
        }
    }

    std::unique_ptr<qm::testing::TGlyfFontFixture> fGlyfFont;
    std::unique_ptr<TFontContainer> fCFFFont;
};

// Raising a curve to cubic puts control points at thirds, such as 6.666... between 0 and 10, so
// coordinates get a small tolerance on each axis. The on-curve flag must match exactly.
bool SamePoint(const TTrueTypePoint& aPoint, const nlohmann::json& aExpected) {
    return std::fabs(aPoint.Coordinate.X - aExpected[0].get<double>()) <= 1e-6 &&
           std::fabs(aPoint.Coordinate.Y - aExpected[1].get<double>()) <= 1e-6 &&
           aPoint.OnCurve == (aExpected[2].get<int>() != 0);
}

// The same points in the same cyclic order: fontTools starts a contour that begins off the curve at its
// first on-curve point, ours may start at another on-curve point of it.
bool SameCyclically(const TContour& aContour, const nlohmann::json& aExpected) {
    const int32_t count = aContour.Count();
    // Equal sizes keep the index into the expected points in range. Two empty contours return
    // false, as no shift is tried.
    if (count != static_cast<int32_t>(aExpected.size())) {
        return false;
    }
    // Tries each point of ours as the start. For ours B C A against A B C, shift 2 matches: items
    // 2, 0, 1 give A, B, C. A contour running the other way round is not accepted.
    for (int32_t shift = 0; shift < count; ++shift) {
        bool same = true;
        for (int32_t k = 0; same && k < count; ++k) {
            same = SamePoint(*aContour.Items((k + shift) % count), aExpected[static_cast<size_t>(k)]);
        }
        if (same) {
            return true;
        }
    }
    return false;
}

void ExpectPropertiesAsFontTools(const std::string& aPath) {
    const nlohmann::json oracle =
        nlohmann::json::parse(qm::testing::RunPythonFile(OracleScript(), {"props", aPath}));
    TReadFont font(aPath);
    TFontContainer& container = font.Font();
    const TCalculatedProperties p =
        container.CalcCalculatedProperties(container.FontMasters()->DefaultMaster());
    // The six maxima are compared only when the script supplies them. The values are matched by
    // position, so their order here must stay that of the script's list.
    if (oracle.contains("maxp")) {
        EXPECT_EQ(
            oracle.at("maxp").get<std::vector<int32_t>>(),
            (std::vector<int32_t>{p.MaxPoints, p.MaxContours, p.MaxCompositePoints, p.MaxCompositeContours,
                                  p.MaxComponentElements, p.MaxComponentDepth}));
    }
    EXPECT_EQ(
        oracle.at("hhea").get<std::vector<int32_t>>(),
        (std::vector<int32_t>{p.AdvanceWidthMax, p.MinLeftSideBearing, p.MinRightSideBearing, p.MaxXExtent}));
    // Top holds the smallest y and Bottom the largest, which is why Bottom is paired with
    // yMaxIndex below.
    const TDoubleRect box = p.BoundingBoxInfo.BoundingBox;
    EXPECT_EQ(oracle.at("head").get<std::vector<double>>(),
              (std::vector<double>{box.Left, box.Top, box.Right, box.Bottom}));
    EXPECT_EQ(oracle.at("avgCharWidth").get<int32_t>(), p.AvgCharWidth);
    // The average is reachable by two calls, which must agree.
    EXPECT_EQ(container.CalculateAvgCharWidth(), p.AvgCharWidth);
    // The box's glyphs reach its sides.
    const int32_t sides[4] = {p.BoundingBoxInfo.xMinIndex, p.BoundingBoxInfo.yMinIndex,
                              p.BoundingBoxInfo.xMaxIndex, p.BoundingBoxInfo.yMaxIndex};
    // Asserted rather than expected, because the indices are used for lookup right after.
    for (const int32_t glyph : sides) {
        ASSERT_TRUE(container.ValidGlyphId(glyph));
    }
    EXPECT_EQ(container.Items(sides[0])->MainOutline()->BoundingBox().Left, box.Left);
    EXPECT_EQ(container.Items(sides[3])->MainOutline()->BoundingBox().Bottom, box.Bottom);
}

TEST(FontContainerCalculatedProperties, DejaVuSansAsFontToolsRecalculatesIt) {
    ExpectPropertiesAsFontTools(qm::testing::kDejaVuSansPath);
}

TEST(FontContainerCalculatedProperties, NotoSansAsFontToolsRecalculatesIt) {
    ExpectPropertiesAsFontTools(qm::testing::kNotoSansPath);
}

TEST(FontContainerCalculatedProperties, CantarellAsFontToolsRecalculatesIt) {
    ExpectPropertiesAsFontTools("/usr/share/fonts/opentype/cantarell/Cantarell-Regular.otf");
}

TEST(FontContainerOutlineOperations, CubicDejaVuSansIsItsDecomposedDrawingRaisedToCubic) {
    const nlohmann::json oracle = nlohmann::json::parse(
        qm::testing::RunPythonFile(OracleScript(), {"cubic", qm::testing::kDejaVuSansPath}));
    TReadFont font(qm::testing::kDejaVuSansPath);
    TFontContainer& container = font.Font();
    container.ForceCubicBezierCurves();
    // The loop indexes the script's list by glyph, so differing counts must stop the test here.
    ASSERT_EQ(static_cast<int32_t>(oracle.size()), container.Count());
    int32_t mismatches = 0;
    for (int32_t g = 0; g < container.Count(); ++g) {
        const nlohmann::json& expected = oracle[static_cast<size_t>(g)].at("contours");
        TOutlineElements& elements = container.Items(g)->MainOutline()->Elements();
        std::string difference;
        if (elements.Count() != static_cast<int32_t>(expected.size())) {
            difference = std::to_string(elements.Count()) + " elements";
        }
        for (int32_t e = 0; difference.empty() && e < elements.Count(); ++e) {
            const TOutlinePath* path = elements.Items(e)->AsPath();
            const nlohmann::json& points = expected[static_cast<size_t>(e)];
            // The null test comes first, as an element that is not a path, such as a component
            // left in place, has no contour to ask.
            if (path == nullptr || path->Contour().BezierCurve() != TBezierCurve::bcCubicCFF ||
                path->Contour().Count() != static_cast<int32_t>(points.size())) {
                difference = "contour " + std::to_string(e) + " differs in kind or size";
                break;
            }
            if (!SameCyclically(path->Contour(), points)) {
                difference = "contour " + std::to_string(e) + " has other points";
            }
            // The cyclic match accepts any starting point, so the start is checked separately. A
            // match needs at least one point, so item 0 exists here.
            if (difference.empty() && !path->Contour().Items(0)->OnCurve) {
                difference = "contour " + std::to_string(e) + " starts off the curve";
            }
        }
        // Every differing glyph is counted but only the first ten are described: 12 mismatches
        // give ten messages, and the final check reports 12.
        if (!difference.empty() && ++mismatches <= 10) {
            ADD_FAILURE() << oracle[static_cast<size_t>(g)].at("name").get<std::string>() << ": "
                          << difference;
        }
    }
    EXPECT_EQ(mismatches, 0);
}

} // namespace
} // namespace QM_UNITY_ID
