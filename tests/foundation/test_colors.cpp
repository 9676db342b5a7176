/*
 * Checks colour arithmetic on two layouts: TColor values hold red in the lowest byte (0x00BBGGRR),
 * ARGB values hold blue there and alpha on top. System colours are indexes that must be resolved
 * through a provider before their channels mean anything, and the last test swaps that provider
 * for the whole process and resets it.
 */
#include "foundation/colors.h"

#include "platform/system_colors.h"

#include <gtest/gtest.h>

using namespace qm;

TEST(UtilsColor, BuildingAndSplitting) {
    EXPECT_EQ(MakeColorRGB(0x12, 0x34, 0x56), 0x563412);
    EXPECT_EQ(MakeColorRGB(0x112, -1, 0), 0x00FF12); // each taken as a byte
    EXPECT_EQ(MakeColorRGBClamped(300, -5, 128), 0x8000FF);
    EXPECT_EQ(GetRedByte(0x563412), 0x12);
    EXPECT_EQ(GetGreenByte(0x563412), 0x34);
    EXPECT_EQ(GetBlueByte(0x563412), 0x56);
    EXPECT_EQ(MakeArgb(0x12, 0x34, 0x56, 0x78), 0x78123456u);
    uint8_t r, g, b, a;
    SplitArgb(0x78123456u, r, g, b, a);
    EXPECT_EQ((std::vector<int>{r, g, b, a}), (std::vector<int>{0x12, 0x34, 0x56, 0x78}));
    EXPECT_EQ(GetAlphaByte(0x78123456u), 0x78);
    // Alpha is clamped to 0..255, so 300 becomes 0xFF, whereas MakeColorRGB above keeps only the
    // low byte.
    EXPECT_EQ(SetAlphaByte(0x12345678u, 300), 0xFF345678u);
    EXPECT_EQ(SetAlphaByte(0x12345678u, -1), 0x00345678u);
    EXPECT_EQ(SetAlphaByte(0x12345678u, 0x80), 0x80345678u);
    // The alpha byte is dropped, not carried over.
    EXPECT_EQ(SwapRedBlue(0xFF123456u), 0x00563412u);
    EXPECT_EQ(ColorToArgb(0x563412, 0x40), 0x40123456u);
    EXPECT_EQ(ColorToOpaqueArgb(0x563412), 0xFF123456u);

    uint8_t bytes[4] = {1, 2, 3, 4};
    ZeroFillMemory(bytes, 3);
    EXPECT_EQ(bytes[2], 0);
    EXPECT_EQ(bytes[3], 4);
}

TEST(UtilsColor, GreyLevelsAndContrast) {
    // Mode 1 weights the channels by perceived brightness: 255 * 0.2126 gives 54 for red and 255 *
    // 0.0722 gives 18 for blue. The unknown mode 3 gives 0.
    EXPECT_EQ(ColorGrayLevel(0x0000FF, 1), 54); // pure red
    EXPECT_EQ(ColorGrayLevel(0xFF0000, 1), 18); // pure blue
    EXPECT_EQ(ColorGrayLevel(0x306090, 0), 0x60);
    EXPECT_EQ(ColorGrayLevel(0x306090, 2), (0x90 + 0x30) / 2);
    EXPECT_EQ(ColorGrayLevel(0x306090, 3), 0);

    EXPECT_EQ(ArgbLuminanceOnWhite(0xFF000000u), 1);
    // Fully transparent black counts as white, because the colour is judged as it would look on a
    // white background.
    EXPECT_EQ(ArgbLuminanceOnWhite(0x00000000u), 255);
    EXPECT_EQ(ArgbLuminanceOnWhite(0xFFFFFFFFu), 255);
    EXPECT_EQ(ArgbBlackOrWhite(0xFF000000u), 0xFF000000u);
    EXPECT_EQ(ArgbBlackOrWhite(0xFFFFFFFFu), 0xFFFFFFFFu);

    EXPECT_EQ(ContrastingTextColor(0x00FF00), 0);
    EXPECT_EQ(ContrastingTextColor(0xFF0000), 0xFFFFFF);
    EXPECT_EQ(ArgbContrastingColor(0xFF0000FFu), 0xFFFFFFFFu); // dark blue
    EXPECT_EQ(ArgbContrastingColor(0xFFFFFF00u), 0xFF000000u); // yellow

    EXPECT_EQ(ChangeColorBrightness(0x00F0F0F0, 32), 0x00FFFFFF);
    EXPECT_EQ(ChangeColorBrightness(0x00101010, -32), 0);
    // The top byte is cleared here but kept by AddToColorChannels in the next check.
    EXPECT_EQ(ChangeColorBrightness(0x01101010, 1), 0x00111111);
    EXPECT_EQ(AddToColorChannels(0x01101010, 1), 0x01111111);
    // Both results are the channel minus the amount: 0x20 + 0x10 = 0x30 and 0xE0 - 0x10 = 0xD0.
    EXPECT_EQ(AdjustColorContrast(0x00202020, -16), 0x00303030);
    EXPECT_EQ(AdjustColorContrast(0x00E0E0E0, 16), 0x00D0D0D0);
}

TEST(UtilsColor, MixingAndDistance) {
    // The percentage is the share of the first colour. Half of 255 is 127.5, which rounds up to
    // 0x80 in both red and blue.
    EXPECT_EQ(BlendArgb(0xFFFF0000u, 0xFF0000FFu, 50), 0xFF800080u);
    EXPECT_EQ(BlendArgb(0xFFFF0000u, 0x000000FFu, 100), 0xFFFF0000u);
    EXPECT_EQ(BlendArgb(0xFFFF0000u, 0x000000FFu, 0), 0x000000FFu);
    EXPECT_EQ(BlendArgb(0xFFFF0000u, 0x000000FFu, 250), 0xFFFF0000u); // percent is clamped
    // The straight-line distance between black and white is the square root of 3 * 255 * 255.
    EXPECT_NEAR(ColorDistance(0, 0xFFFFFF), 441.67, 0.01);
    EXPECT_DOUBLE_EQ(ArgbColorDistance(0x00000000u, 0xFF000003u), 3.0);
}

TEST(UtilsColor, SystemColours) {
    EXPECT_EQ(ColorToRGBValue(clWindow), 0xFFFFFF);
    EXPECT_EQ(ColorToRGBValue(clWindowText), 0);
    EXPECT_EQ(ColorToRGBValue(clBtnFace), 0xF0F0F0);
    EXPECT_EQ(ColorToRGBValue(clHighlight), MakeColorRGB(0, 120, 215));
    EXPECT_EQ(ColorToRGBValue(static_cast<TColor>(0xFF0000FEu)), 0); // no such index
    EXPECT_EQ(ColorToRGBValue(0x123456), 0x123456);
    EXPECT_EQ(ContrastingTextColor(clWindow), 0);
    EXPECT_EQ(ColorToOpaqueArgb(clHighlight), 0xFF0078D7u);
    // Brightness changes work on the resolved colour, not on the index bits.
    EXPECT_EQ(AdjustColorContrast(clBtnFace, 16), 0xE0E0E0);

    SetSystemColorProvider([](int32_t index) -> uint32_t { return index == COLOR_WINDOW ? 0x202020 : 0; });
    EXPECT_EQ(ColorToRGBValue(clWindow), 0x202020);
    EXPECT_EQ(ContrastingTextColor(clWindow), 0xFFFFFF);
    // Null brings the built-in colours back; without this, later tests in the process would still
    // see the replaced window colour.
    SetSystemColorProvider(nullptr);
    EXPECT_EQ(ColorToRGBValue(clWindow), 0xFFFFFF);
}
