// The ink box of a contour whose control points all lie inside its on-curve box is taken from that box
// without walking the curves: over every contour of real TrueType fonts, the answer must be the walk's,
// to the bit, and the shortcut must answer most of them.
#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontio/sfnt_importer.h"
#include "geometry/contour_measures.h"
#include "geometry/outline_contours.h"
#include "geometry/outline_contours_list.h"
#include "outline/outline_base.h"
#include "rtl/streams.h"
#include "sfnt/sfnt_test_fonts.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

namespace qm::testing {
namespace QM_UNITY_ID {
namespace {

// The bytes are compared rather than the numbers, so 0 and -0 count as different here although ==
// calls them equal: the shortcut has to give even the sign of a zero as the walk does.
bool SameBits(const TDoubleRect& aA, const TDoubleRect& aB) {
    return std::memcmp(&aA, &aB, sizeof(TDoubleRect)) == 0;
}

// Numeric comparison, in which 0 equals -0 and a NaN side makes the boxes unequal. It serves to
// ask whether the control points widen the on-curve box, and the sign of a zero has no part in
// that.
bool SameBox(const TDoubleRect& aA, const TDoubleRect& aB) {
    return aA.Left == aB.Left && aA.Top == aB.Top && aA.Right == aB.Right && aA.Bottom == aB.Bottom;
}

class InkBoxShortcut : public ::testing::TestWithParam<const char*> {};

TEST_P(InkBoxShortcut, EqualsTheCurveWalkOnEveryContour) {
    const std::string path = GetParam();
    // The fonts are read from system directories, so a machine without one of them skips that
    // parameter instead of failing it.
    if (!std::filesystem::exists(path)) {
        GTEST_SKIP() << path << " is missing";
    }
    TFontContainer font;
    TOpenTypeImporter importer(&font);
    TBytesStream input(ReadFileBytes(path));
    importer.ImportFromStream(input, TImportContext::Normal);
    int32_t contours = 0;
    int32_t shortcuts = 0;
    for (TGlyphContainer* glyph : font) {
        TOutlineBase* outline = glyph->MainOutline();
        if (outline == nullptr) {
            continue;
        }
        const TOutlineContours& list = outline->Elements().OutlineContours();
        for (const TContour* contour : list) {
            // Passed over before the counting, so contours of fewer than two points weigh in
            // neither total below.
            if (contour->Count() < 2) {
                continue;
            }
            ++contours;
            const TDoubleRect full = CalculateFullBoundingBox(*contour);
            const TDoubleRect on = CalculateBoundingBoxOn(*contour);
            const TDoubleRect walked = CalculateVisualBoundingBox(*contour);
            const TDoubleRect fast = TBoundingRectsAccumulator::InkBoundingBox(*contour, full, on);
            // The first differing contour ends the test for this font. The stream prints six
            // significant digits by default, so two boxes that differ only in their last bits can
            // look alike in the message.
            ASSERT_TRUE(SameBits(walked, fast))
                << path << " glyph " << glyph->GlyphIndex() << ": walked " << walked.Left << ' ' << walked.Top
                << ' ' << walked.Right << ' ' << walked.Bottom << ", shortcut " << fast.Left << ' '
                << fast.Top << ' ' << fast.Right << ' ' << fast.Bottom;
            // InkBoundingBox does not report which way it took, so the share of shortcuts is
            // worked out here from its two conditions: equal boxes and a closed contour.
            if (SameBox(full, on) && contour->Closed()) {
                ++shortcuts;
            }
        }
    }
    // A font that gave no glyphs would run through the loop without a single comparison; this
    // bound turns that into a failure.
    EXPECT_GT(contours, 1000) << path;
    // The division is on integers: with 1001 contours the limit is 500, so at least 501 must
    // qualify.
    EXPECT_GT(shortcuts, contours / 2) << path;
}

INSTANTIATE_TEST_SUITE_P(Fonts, InkBoxShortcut,
                         ::testing::Values("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                                           "/usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf",
                                           "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf",
                                           "/usr/share/fonts/truetype/noto/NotoSansArabic-Regular.ttf",
                                           "/usr/share/fonts/truetype/gentiumplus/GentiumPlus-Regular.ttf"),
                         [](const ::testing::TestParamInfo<const char*>& aInfo) {
                             std::string name = std::filesystem::path(aInfo.param).stem().string();
                             // A parameter name may hold only letters, digits and underscores, so
                             // "DejaVuSerif-Bold" becomes "DejaVuSerif_Bold".
                             for (char& c : name) {
                                 if (c == '-') {
                                     c = '_';
                                 }
                             }
                             return name;
                         });

// A control point outside the on-curve box, and an open contour, go through the walk.
TEST(InkBoxShortcut, ControlPointsOutsideAndOpenContoursAreWalked) {
    TContour bulge(TBezierCurve::bcQuadraticTTF);
    bulge.AddNewPoint(0, 0, true);
    bulge.AddNewPoint(50, 100, false);
    bulge.AddNewPoint(100, 0, true);
    bulge.SetClosed(true);
    const TDoubleRect full = CalculateFullBoundingBox(bulge);
    const TDoubleRect on = CalculateBoundingBoxOn(bulge);
    const TDoubleRect ink = TBoundingRectsAccumulator::InkBoundingBox(bulge, full, on);
    // At t = 0.5 the curve reaches y = 2 * 0.5 * 0.5 * 100 = 50. The on-curve box ends at 0 and
    // the full box at 100, so only the walk can give this value.
    EXPECT_DOUBLE_EQ(ink.Bottom, 50);
    EXPECT_DOUBLE_EQ(on.Bottom, 0);

    // With on-curve points alone the full and the on-curve box are equal, so the open state is all
    // that sets this contour apart from one that qualifies for the shortcut.
    TContour open(TBezierCurve::bcQuadraticTTF);
    open.AddNewPoint(0, 0, true);
    open.AddNewPoint(100, 0, true);
    open.AddNewPoint(100, 100, true);
    open.SetClosed(false);
    EXPECT_TRUE(SameBits(CalculateVisualBoundingBox(open),
                         TBoundingRectsAccumulator::InkBoundingBox(open, CalculateFullBoundingBox(open),
                                                                   CalculateBoundingBoxOn(open))));
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm::testing
