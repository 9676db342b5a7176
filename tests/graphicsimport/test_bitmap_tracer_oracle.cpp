// The tracer judged on DejaVu Sans glyphs drawn by our raster at 1,000 pixels per em: the area our
// contours enclose against the glyph outline's own (fontTools AreaPen, scaled) and against potrace's
// trace of the same bitmap, and the contour counts against the glyph's.

#include "glyph_bitmaps.h"

#include "fontdata/records/global_metrics.h"
#include "fontio/sfnt_import_test_support.h"
#include "graphicsimport/bitmap_tracer.h"
#include "rtl/threading.h"
#include "support/python_oracle.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace qm {
namespace QM_UNITY_ID {
namespace {

constexpr const char* kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr double kPixelsPerEm = 1000;
// Letters and figures with one to three contours, bowls, counters, diagonals and flat runs.
const char16_t* const kGlyphs[] = {u"a", u"e", u"g",     u"o",       u"B",
                                   u"R", u"S", u"eight", u"percent", u"ampersand"};
// Our area lies within these shares of the outline's own and of potrace's (calibrated once on these
// glyphs: both traces come within 0.2 % of the outline, and within 0.25 % of each other).
constexpr double kOutlineTolerance = 0.02;
constexpr double kPotraceTolerance = 0.01;

// Our contours as the oracle reads them: "x,y,on" points, contours joined by ";".
std::string ContourText(const TOutlineContours& aContours) {
    std::ostringstream text;
    text.precision(17);
    for (int32_t c = 0; c < aContours.Count(); ++c) {
        const TContour& contour = *aContours.Items(c);
        for (int32_t i = 0; i < contour.Count(); ++i) {
            const TTrueTypePoint& p = *contour.Items(i);
            text << (i > 0 ? " " : "") << p.Coordinate.X << ',' << p.Coordinate.Y << ','
                 << (p.OnCurve ? 1 : 0);
        }
        text << ';';
    }
    return text.str();
}

class BitmapTracerOracle : public qm::testing::TTempHomeFolderTest {
protected:
    void SetUp() override {
        TTempHomeFolderTest::SetUp();
        TMainThreadQueue::InitMainThread();
    }
};

TEST_F(BitmapTracerOracle, DejaVuSansGlyphsTraceToTheirOutlineAreaAsPotraceDoes) {
    ASSERT_TRUE(std::filesystem::exists(kDejaVuSans)) << "fonts-dejavu-core is not installed";
    auto imported = fontio_test::ImportFile(kDejaVuSans);
    TFontContainer& font = *imported->Font;
    const double scale = kPixelsPerEm / font.GlobalMetrics()->fUnitsPerEm;

    std::ofstream jobs(fRoot / "jobs.txt");
    for (const char16_t* name : kGlyphs) {
        const int32_t index = font.GlyphIndexByName(name);
        ASSERT_GE(index, 0) << Utf16ToUtf8(name);
        TBitmapToContours tracer;
        ASSERT_TRUE(qm::testing::DrawGlyphBitmap(font, index, scale, tracer.ConversionBitmapOrg()));
        const std::string pbm = (fRoot / (Utf16ToUtf8(name) + ".pbm")).string();
        qm::testing::WritePbm(tracer.ConversionBitmapOrg(), pbm);
        tracer.SetMultiplier(1);
        tracer.ExecuteWithoutMultiThreadingEx();
        ASSERT_EQ(tracer.FinishedState(), TProgressThreadState::tfCompleted);
        jobs << Utf16ToUtf8(name) << '|' << pbm << '|' << scale << '|' << ContourText(tracer.Contours())
             << '\n';
    }
    jobs.close();

    const std::filesystem::path script =
        std::filesystem::path(QM_TEST_DATA) / ".." / "graphicsimport" / "tracing_oracle.py";
    const std::string out = (fRoot / "judged.txt").string();
    qm::testing::RunPythonFile(script, {kDejaVuSans, (fRoot / "jobs.txt").string(), out});
    const std::vector<std::string> lines = qm::testing::OracleOutputLines(qm::testing::ReadOracleFile(out));
    ASSERT_EQ(lines.size(), std::size(kGlyphs));
    int32_t oursCountsRight = 0;
    int32_t potraceCountsRight = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::vector<double> v = qm::testing::OracleNumbers(lines[i]);
        ASSERT_EQ(v.size(), 6u) << lines[i];
        const double outlineArea = v[0];
        const double potraceArea = v[2];
        const double oursArea = v[4];
        const std::string name = Utf16ToUtf8(kGlyphs[i]);
        EXPECT_NEAR(oursArea, outlineArea, kOutlineTolerance * outlineArea) << name;
        EXPECT_NEAR(oursArea, potraceArea, kPotraceTolerance * potraceArea) << name;
        oursCountsRight += v[5] == v[1] ? 1 : 0;
        potraceCountsRight += v[3] == v[1] ? 1 : 0;
        std::printf("%-10s outline %.0f (%g contours), potrace %+.3f %% (%g), ours %+.3f %% (%g)\n",
                    name.c_str(), outlineArea, v[1], 100 * (potraceArea / outlineArea - 1), v[3],
                    100 * (oursArea / outlineArea - 1), v[5]);
    }
    EXPECT_GE(oursCountsRight, potraceCountsRight);
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
