// The tracer's contours, every bit of every coordinate, for the DejaVu Sans glyph pictures the graphics
// import benchmark traces (its first 200 glyphs with ink, drawn by our raster at 700 pixels per em) and for
// smaller pictures under the smoothing and erode settings: a digest per case. Work on the tracer that
// means to keep its output keeps these digests; a change of the output changes them on purpose.

#include "glyph_bitmaps.h"

#include "fontdata/records/global_metrics.h"
#include "fontio/sfnt_import_test_support.h"
#include "graphicsimport/bitmap_tracer.h"
#include "rtl/threading.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

namespace qm {
namespace QM_UNITY_ID {
namespace {

constexpr const char* kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// FNV-1a over 64 bits.
class TTraceDigest {
public:
    void Add(uint64_t aValue) {
        for (int32_t i = 0; i < 8; ++i) {
            fValue = (fValue ^ ((aValue >> (8 * i)) & 0xFFu)) * 0x100000001B3u;
        }
    }
    void Add(double aValue) {
        uint64_t bits = 0;
        std::memcpy(&bits, &aValue, sizeof bits);
        Add(bits);
    }
    uint64_t Value() const { return fValue; }

private:
    uint64_t fValue = 0xCBF29CE484222325u;
};

struct TTraceCase {
    double PixelsPerEm;
    int32_t Glyphs;
    int32_t SmoothFilter;
    int32_t Erode;
    uint64_t Expected;
};

class BitmapTracerDigestTest : public qm::testing::TTempHomeFolderTest {
protected:
    void SetUp() override {
        TTempHomeFolderTest::SetUp();
        TMainThreadQueue::InitMainThread();
    }
};

TEST_F(BitmapTracerDigestTest, TheBenchmarksGlyphPicturesTraceToTheSameContours) {
    ASSERT_TRUE(std::filesystem::exists(kDejaVuSans)) << "fonts-dejavu-core is not installed";
    auto imported = fontio_test::ImportFile(kDejaVuSans);
    TFontContainer& font = *imported->Font;
    const TTraceCase cases[] = {
        {700, 200, 0, 0, 0x1577decf0aa16eceu},  {150, 200, 1, 1, 0x37881d28895bbefbu},
        {150, 200, 2, -1, 0x5f7ca717c6411ffbu}, {150, 200, 0, -1, 0x6f8833318b07cf7du},
        {40, 200, 1, 0, 0xeddd85a549bffeeu},    {40, 200, 0, 1, 0x23d6c25e6722355cu},
    };
    for (const TTraceCase& test : cases) {
        SCOPED_TRACE(::testing::Message() << test.PixelsPerEm << " ppem, smoothing " << test.SmoothFilter
                                          << ", erode " << test.Erode);
        const double scale = test.PixelsPerEm / font.GlobalMetrics()->fUnitsPerEm;
        TTraceDigest digest;
        int32_t traced = 0;
        int64_t points = 0;
        for (int32_t index = 0; index < font.Count() && traced < test.Glyphs; ++index) {
            TBitmapToContours tracer;
            if (!qm::testing::DrawGlyphBitmap(font, index, scale, tracer.ConversionBitmapOrg())) {
                continue;
            }
            ++traced;
            tracer.SetMultiplier(1);
            tracer.SetSmoothFilter(test.SmoothFilter);
            tracer.SetErode(test.Erode);
            tracer.ExecuteWithoutMultiThreadingEx();
            ASSERT_EQ(tracer.FinishedState(), TProgressThreadState::tfCompleted);
            const TOutlineContours& contours = tracer.Contours();
            digest.Add(static_cast<uint64_t>(contours.Count()));
            for (int32_t c = 0; c < contours.Count(); ++c) {
                const TContour& contour = *contours.Items(c);
                digest.Add(static_cast<uint64_t>(contour.Count()));
                for (int32_t i = 0; i < contour.Count(); ++i) {
                    const TTrueTypePoint& point = *contour.Items(i);
                    digest.Add(point.Coordinate.X);
                    digest.Add(point.Coordinate.Y);
                    digest.Add(static_cast<uint64_t>(point.OnCurve ? 1 : 0));
                }
                points += contour.Count();
            }
        }
        EXPECT_EQ(traced, test.Glyphs);
        EXPECT_GT(points, 0);
        EXPECT_EQ(digest.Value(), test.Expected) << std::hex << "0x" << digest.Value();
    }
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
