// The Qt-free scaling rules of the dialogs: sizes from 96 pixels per inch, the splitter's panel clamp,
// centring, and what a spin box's typed text amounts to.

#include "ui/dialogs/dialog_scaling.h"

#include "rtl/number_format.h"

#include <gtest/gtest.h>

#include <vector>

using namespace qm;

namespace QM_UNITY_ID {
namespace {

TEST(DialogScaling, SizesScaleFrom96PixelsPerInchRoundedAsMulDivOrUnrounded) {
    struct Case {
        int32_t Value;
        int32_t PPI;
        int32_t Scaled;
        double ScaledFloat;
    };
    const std::vector<Case> cases = {
        {75, 120, 94, 93.75}, {100, 96, 100, 100.0}, {100, 144, 150, 150.0},
        {3, 120, 4, 3.75},    {-3, 120, -4, -3.75},  {1, 144, 2, 1.5}, // half away from zero
        {-1, 144, -2, -1.5},  {0, 192, 0, 0.0},      {41, 168, 72, 71.75},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ScaleFrom96DPI(c.Value, c.PPI), c.Scaled) << c.Value << " at " << c.PPI;
        EXPECT_DOUBLE_EQ(ScaleFrom96DPIFloat(c.Value, c.PPI), c.ScaledFloat) << c.Value << " at " << c.PPI;
    }
    EXPECT_DOUBLE_EQ(ScaleFrom96DPIFloat(0.5, 120), 0.625);
}

TEST(DialogScaling, APanelSizeIsClampedToTheScaledLimitsAndCollapsesBelowHalfTheMinimum) {
    struct Case {
        int32_t PPI;
        int32_t Size;
        int32_t Min;
        int32_t Max;
        int32_t Clamped;
    };
    const std::vector<Case> cases = {
        // At 144 pixels per inch the limits 100 and 400 are 150 and 600.
        {144, 60, 100, 400, 0},
        {144, 74, 100, 400, 0},
        {144, 75, 100, 400, 150},
        {144, 80, 100, 400, 150},
        {144, 150, 100, 400, 150},
        {144, 200, 100, 400, 200},
        {144, 600, 100, 400, 600},
        {144, 700, 100, 400, 600},
        // The integer half of 1 is 0, and 0 is not below it.
        {96, 0, 1, 400, 1},
        {96, 0, 0, 400, 0},
        {96, 2, 5, 400, 5},
        {96, 1, 5, 400, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ClampPanelSize(c.PPI, c.Size, c.Min, c.Max), c.Clamped)
            << c.Size << " at " << c.PPI << " within " << c.Min << ".." << c.Max;
    }
}

TEST(DialogScaling, TheScaleOfAWindowAndTheSizeItsPicturesAreDrawnAt) {
    struct Case {
        double Ratio;
        int32_t PPI;
        int32_t Percent;
        // A 24-pixel picture, in device-independent pixels.
        int32_t Size24;
    };
    const std::vector<Case> cases = {
        {1.0, 96, 100, 24},  {1.25, 96, 125, 19},  {1.5, 96, 150, 16},
        {1.75, 96, 175, 14}, {2.0, 96, 200, 12},   {1.0, 120, 125, 24},
        {1.0, 168, 175, 24}, {1.25, 120, 156, 19}, {0.0, 0, 100, 24}, // no screen
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ScalePercentOf(c.Ratio, c.PPI), c.Percent) << c.Ratio << " at " << c.PPI;
        EXPECT_EQ(DeviceIndependentSize(24, c.Ratio), c.Size24) << c.Ratio;
    }
}

TEST(DialogScaling, ControlsAreCentredByIntegerHalves) {
    EXPECT_EQ(CenteredLeft(464, 80), 192);
    EXPECT_EQ(CenteredLeft(465, 81), 192);
    EXPECT_EQ(CenteredLeft(10, 20), -5);
}

TEST(DialogScaling, ASpinBoxTakesATypedNumberWithinItsLimitsWhereALimitOfZeroIsNone) {
    struct Case {
        const char16_t* Text;
        double Current;
        double Min;
        double Max;
        double Value;
        bool Store;
    };
    const std::vector<Case> cases = {
        {u"12,5", 3, 1, 100, 12.5, true},
        {u" 7 ", 3, 1, 100, 7, true},
        // Not a number: the current value, kept.
        {u"abc", 3, 1, 100, 3, true},
        {u"", 3, 1, 100, 3, true},
        // Outside a limit: returned all the same, but the box keeps its value.
        {u"150", 3, 1, 100, 150, false},
        {u"0,5", 3, 1, 100, 0.5, false},
        // A maximum or minimum of 0 is no limit.
        {u"150", 3, 1, 0, 150, true},
        {u"-150", 3, 0, 100, -150, true},
        {u"1e3", 3, 0, 0, 1000, true},
    };
    const TFormatSettings saved = UserFormatSettings();
    TFormatSettings comma = saved;
    comma.DecimalSeparator = u',';
    comma.ThousandSeparator = u'.';
    SetUserFormatSettings(comma);
    for (const Case& c : cases) {
        const TSpinEditReading reading = ReadSpinEditText(c.Text, c.Current, c.Min, c.Max);
        EXPECT_DOUBLE_EQ(reading.Value, c.Value);
        EXPECT_EQ(reading.Store, c.Store);
    }
    SetUserFormatSettings(saved);
}

} // namespace
} // namespace QM_UNITY_ID
