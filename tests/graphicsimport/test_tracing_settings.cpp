// The tracing dialog's rules: the used scale of large pictures, the zoom text and its entry, the signed
// erode setting, the stored defaults and what reaches the tracer, the small-image warning and the
// vector-file refusal, and the headless dialog hook.

#include "graphicsimport/tracing_settings.h"

#include "foundation/application_settings.h"
#include "graphicsimport/bitmap_tracer.h"
#include "rtl/number_format.h"

#include <gtest/gtest.h>

namespace qm {
namespace QM_UNITY_ID {
namespace {

// The used factor is the smaller of the wanted one and a limit that falls with the square root of
// the pixel count.
TEST(TracingSettings, TheUsedZoomFactorIsLimitedByTheBitmapMemory) {
    struct TCase {
        double Actual;
        int32_t W;
        int32_t H;
        double Used;
    };
    // The limit's ratio is about 57.67 million pixels over the picture's own. For 16384 x 8192
    // that is 0.43, whose root 0.656 ends up as 0.7. For 1000 x 1000 the limit is 7.6, so the
    // wanted 4.0 stays. A picture with a zero side has no ratio, and the wanted factor comes back
    // unchanged.
    const TCase cases[] = {
        {1.0, 10000, 10000, 0.8}, // sqrt(0.5767) = 0.7594 -> 7.594 -> 8
        {1.0, 100, 100, 1.0},     {4.0, 100, 100, 4.0}, {4.0, 1000, 1000, 4.0}, // limit 7.6
        {4.0, 16384, 8192, 0.7},  {2.5, 0, 50, 2.5},    {2.5, 50, 0, 2.5},
    };
    for (const TCase& c : cases) {
        EXPECT_DOUBLE_EQ(UsedZoomFactor(c.Actual, c.W, c.H), c.Used) << c.W << "x" << c.H;
    }
    // The largest picture loading takes is still traced at 0.7 or more.
    EXPECT_GE(UsedZoomFactor(1.0, 16384, 8192), 0.7);
    // The text names the used factor as a percentage, 0.8 as 80%, and is empty when the wanted
    // factor could be kept.
    EXPECT_EQ(ZoomLimitText(1.0, UsedZoomFactor(1.0, 10000, 10000)), u"Too large; using 80%");
    EXPECT_EQ(ZoomLimitText(1.0, 1.0), u"");
}

TEST(TracingSettings, ZoomTextAndEntry) {
    TFormatSettings comma;
    comma.DecimalSeparator = u',';
    const TFormatSettings dot;
    EXPECT_EQ(ZoomFactorText(1.0, dot), u"100.00%");
    EXPECT_EQ(ZoomFactorText(0.255, comma), u"25,50%");
    // Two decimals are shown below a factor of 10; from 10 on there are none.
    EXPECT_EQ(ZoomFactorText(9.99, dot), u"999.00%");
    EXPECT_EQ(ZoomFactorText(10.0, dot), u"1000%");
    struct TCase {
        const char16_t* Text;
        bool Accepted;
        double Factor;
    };
    // The entry is a percentage from 0 to 400, both ends included, with spaces around it and one
    // percent sign allowed. 250 is divided by 100 to give 2.5.
    const TCase cases[] = {{u"250", true, 2.5},  {u" 250% ", true, 2.5}, {u"0", true, 0.0},
                           {u"400", true, 4.0},  {u"401", false, 7.0},   {u"-1", false, 7.0},
                           {u"abc", false, 7.0}, {u"25%%", false, 7.0},  {u"", false, 7.0}};
    for (const TCase& c : cases) {
        // The 7.0 is a marker that no accepted text yields: a refused entry must leave the
        // caller's factor as it was.
        double factor = 7.0;
        EXPECT_EQ(ApplyZoomFactorText(c.Text, factor, dot), c.Accepted) << std::u16string(c.Text).size();
        EXPECT_DOUBLE_EQ(factor, c.Factor);
    }
    double factor = 1;
    // The decimal separator comes from the format settings: 12,5 is 12.5 percent, a factor of
    // 0.125.
    EXPECT_TRUE(ApplyZoomFactorText(u"12,5", factor, comma));
    EXPECT_DOUBLE_EQ(factor, 0.125);
}

TEST(TracingSettings, ErodeChoicesAndTheStoredDefaultsReachTheTracer) {
    // Choice 0 means no erosion and ignores the passes, choice 1 makes the passes negative and
    // choice 2 keeps them positive.
    EXPECT_EQ(ErodeOfChoice(0, 3), 0);
    EXPECT_EQ(ErodeOfChoice(1, 2), -2);
    EXPECT_EQ(ErodeOfChoice(2, 2), 2);
    // Splitting a signed value and joining it again must give the same value. The passes for 0 are
    // left open, since choice 0 ignores them.
    for (int32_t erode : {0, -2, 5}) {
        int32_t choice = -1;
        int32_t passes = -1;
        ChoiceOfErode(erode, choice, passes);
        EXPECT_EQ(ErodeOfChoice(choice, passes), erode);
    }

    TAppSettings settings;
    // One tracer takes all three sets of options in turn, so a later set must overwrite what an
    // earlier one left behind.
    TBitmapToContours tracer;
    ApplyTracingOptions(tracer, LoadTracingDefaults(settings));
    EXPECT_DOUBLE_EQ(tracer.Multiplier(), 4.0);
    EXPECT_EQ(tracer.Threshold(), 192);
    EXPECT_DOUBLE_EQ(tracer.Resize(), 1.0);
    EXPECT_EQ(tracer.BitmapPositionOrigin(), TBitmapPositionOrigin::bpoLeftBottom);
    EXPECT_EQ(tracer.BitmapPositionType(), TBitmapPositionType::bptContours);
    EXPECT_FALSE(tracer.PixelTrace());

    TTracingOptions options;
    options.Resize = 2.5;
    options.Erode = -2;
    // This is above the tracer's largest threshold, so that the clamp to 255 shows after the round
    // trip through the settings.
    options.Threshold = 300;
    options.SmoothFilter = 2;
    options.PixelTrace = true;
    options.InvertBitmap = true;
    options.Multiplier = 1.5;
    options.GlyphPosition = {12, -7};
    options.BitmapPositionOrigin = TBitmapPositionOrigin::bpoMidMid;
    options.BitmapPositionType = TBitmapPositionType::bptImage;
    StoreTracingDefaults(settings, options);
    EXPECT_EQ(settings.ImportImageErode, -2);
    EXPECT_EQ(settings.ImportImageImportMode, 1);
    const TTracingOptions back = LoadTracingDefaults(settings);
    EXPECT_DOUBLE_EQ(back.Resize, 2.5);
    EXPECT_EQ(back.GlyphPosition, (TPoint{12, -7}));
    EXPECT_EQ(back.BitmapPositionOrigin, TBitmapPositionOrigin::bpoMidMid);
    ApplyTracingOptions(tracer, back);
    EXPECT_EQ(tracer.Threshold(), 255) << "clamped";
    EXPECT_EQ(tracer.Erode(), -2);
    EXPECT_TRUE(tracer.PixelTrace());
    EXPECT_TRUE(tracer.InvertBitmap());
    EXPECT_EQ(tracer.SmoothFilter(), 2);

    // Free-draw bitmaps take fixed values whatever the settings say.
    ApplyTracingOptions(tracer, FreeDrawTracingOptions(3.0, {5, 6}));
    // The tracer still held 255, an erosion of -2 and pixel tracing from the step before, while
    // the settings still store the changed options. The values below therefore come from the
    // free-draw options alone.
    EXPECT_EQ(tracer.Threshold(), 192);
    EXPECT_EQ(tracer.BitmapPositionType(), TBitmapPositionType::bptImage);
    EXPECT_EQ(tracer.BitmapPositionOrigin(), TBitmapPositionOrigin::bpoLeftBottom);
    EXPECT_DOUBLE_EQ(tracer.Multiplier(), 3.0);
    EXPECT_EQ(tracer.Erode(), 0);
    EXPECT_FALSE(tracer.PixelTrace());
}

TEST(TracingSettings, SmallImagesVectorFilesAndTheHeadlessDialog) {
    EXPECT_TRUE(ShouldWarnSmallImage(100, 100, false, 1.0, true));
    // One short side is enough: 300 x 199 warns although it has more pixels than 200 x 200, which
    // does not. A factor of 1.01 still counts as not resized, 1.02 no longer does.
    EXPECT_TRUE(ShouldWarnSmallImage(300, 199, false, 1.01, true));
    EXPECT_FALSE(ShouldWarnSmallImage(100, 100, true, 1.0, true)) << "pixels";
    EXPECT_FALSE(ShouldWarnSmallImage(100, 100, false, 1.02, true)) << "resized";
    EXPECT_FALSE(ShouldWarnSmallImage(100, 100, false, 1.0, false)) << "switched off";
    EXPECT_FALSE(ShouldWarnSmallImage(200, 200, false, 1.0, true));
    EXPECT_FALSE(ShouldWarnSmallImage(0, 0, false, 1.0, true)) << "empty";

    for (const char16_t* name : {u"a.svg", u"/x/B.AI", u"c.Pdf", u"d.eps", u"e.ps"}) {
        EXPECT_TRUE(IsVectorImageFile(name));
    }
    // Only a real extension of the file name counts, in upper or lower case: "ps" has no dot, and
    // in "/x.eps/file" the dot belongs to the folder.
    for (const char16_t* name : {u"a.png", u"ps", u"/x.eps/file", u"a.tiff"}) {
        EXPECT_FALSE(IsVectorImageFile(name));
    }

    // With no hook set there is no dialog to answer, and the empty result reads like no choice
    // made.
    EXPECT_FALSE(ShowTracingDialog(u"a.png").has_value());
    SetShowTracingDialogHook([](const std::u16string& file) {
        TTracingDialogResult result;
        // The length of the name serves as the threshold, 7 for "abc.png", which shows both that
        // the file reaches the hook and that the hook's result reaches the caller.
        result.Options.Threshold = static_cast<int32_t>(file.size());
        return std::optional<TTracingDialogResult>(result);
    });
    const auto shown = ShowTracingDialog(u"abc.png");
    ASSERT_TRUE(shown.has_value());
    EXPECT_EQ(shown->Options.Threshold, 7);
    // The hook is kept outside this test, so an empty one is set to keep it from answering later
    // calls.
    SetShowTracingDialogHook({});
    EXPECT_FALSE(ShowTracingDialog(u"a.png").has_value());
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
