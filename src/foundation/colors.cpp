#include "foundation/colors.h"

#include "platform/system_colors.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace qm {

namespace {

int32_t ClampColorChannel(int32_t v) {
    return std::clamp(v, 0, 255);
}

uint32_t ColorBits(TColor color) {
    return static_cast<uint32_t>(color);
}

} // namespace

TColor MakeColorRGB(int32_t red, int32_t green, int32_t blue) {
    return static_cast<TColor>((uint32_t(red) & 0xFF) | (uint32_t(green) & 0xFF) << 8 |
                               (uint32_t(blue) & 0xFF) << 16);
}

TColor MakeColorRGBClamped(int32_t red, int32_t green, int32_t blue) {
    return MakeColorRGB(ClampColorChannel(red), ClampColorChannel(green), ClampColorChannel(blue));
}

uint8_t GetRedByte(TColor color) {
    return static_cast<uint8_t>(ColorBits(color));
}
uint8_t GetGreenByte(TColor color) {
    return static_cast<uint8_t>(ColorBits(color) >> 8);
}
uint8_t GetBlueByte(TColor color) {
    return static_cast<uint8_t>(ColorBits(color) >> 16);
}

TAlphaColor MakeArgb(int32_t red, int32_t green, int32_t blue, int32_t alpha) {
    return ((uint32_t(red) << 16) & 0xFFFFFF) |
           (((uint32_t(green) << 8) | (uint32_t(blue) & 0xFF)) & 0xFFFF) | (uint32_t(alpha) << 24);
}

void SplitArgbRGB(TAlphaColor argb, uint8_t& red, uint8_t& green, uint8_t& blue) {
    red = static_cast<uint8_t>(argb >> 16);
    green = static_cast<uint8_t>(argb >> 8);
    blue = static_cast<uint8_t>(argb);
}

void SplitArgb(TAlphaColor argb, uint8_t& red, uint8_t& green, uint8_t& blue, uint8_t& alpha) {
    SplitArgbRGB(argb, red, green, blue);
    alpha = GetAlphaByte(argb);
}

uint8_t GetAlphaByte(TAlphaColor argb) {
    return static_cast<uint8_t>(argb >> 24);
}

TAlphaColor SetAlphaByte(TAlphaColor argb, int32_t alpha) {
    if (alpha < 0) {
        return argb & 0xFFFFFF;
    }
    return (argb & 0xFFFFFF) | uint32_t(std::min(alpha, 255)) << 24;
}

uint32_t SwapRedBlue(uint32_t value) {
    return (value & 0xFF) << 16 | (value & 0xFF00) | (value >> 16 & 0xFF);
}

TColor ColorToRGBValue(TColor color) {
    // A negative value (top byte 0xFF) names a system colour by its low byte.
    if (color < 0) {
        return static_cast<TColor>(GetSystemColor(static_cast<int32_t>(ColorBits(color) & 0xFF)));
    }
    return color;
}

TAlphaColor ColorToArgb(TColor color, uint8_t alpha) {
    return SwapRedBlue(ColorBits(ColorToRGBValue(color))) | uint32_t(alpha) << 24;
}

TAlphaColor ColorToOpaqueArgb(TColor color) {
    return ColorToArgb(color, 255);
}

void ZeroFillMemory(void* memory, int64_t count) {
    if (memory != nullptr && count > 0) {
        std::memset(memory, 0, static_cast<size_t>(count));
    }
}

int32_t ColorGrayLevel(TColor color, int32_t mode) {
    int32_t r = GetRedByte(color);
    int32_t g = GetGreenByte(color);
    int32_t b = GetBlueByte(color);
    switch (mode) {
    case 0:
        return (r + g + b) / 3;
    case 1:
        // nearbyint rounds ties to even in the default rounding mode.
        return static_cast<int32_t>(std::nearbyint(0.21 * r + 0.71 * g + 0.07 * b));
    case 2:
        return (std::max({r, g, b}) + std::min({r, g, b})) / 2;
    default:
        return 0;
    }
}

int32_t ArgbLuminanceOnWhite(TAlphaColor argb) {
    uint8_t r, g, b, a;
    SplitArgb(argb, r, g, b, a);
    int32_t grey = (61 * r + 174 * g + 21 * b) >> 8;
    return 255 - ((a * (255 - grey)) >> 8);
}

TColor ContrastingTextColor(TColor color) {
    return ColorGrayLevel(ColorToRGBValue(color), 1) <= 128 ? 0xFFFFFF : 0;
}

TAlphaColor ArgbContrastingColor(TAlphaColor argb) {
    return ColorToOpaqueArgb(ContrastingTextColor(static_cast<TColor>(SwapRedBlue(argb))));
}

TAlphaColor ArgbBlackOrWhite(TAlphaColor argb) {
    return ArgbLuminanceOnWhite(argb) <= 128 ? 0xFF000000u : 0xFFFFFFFFu;
}

TColor ChangeColorBrightness(TColor color, int32_t delta) {
    return MakeColorRGBClamped(GetRedByte(color) + delta, GetGreenByte(color) + delta,
                               GetBlueByte(color) + delta);
}

TColor AddToColorChannels(TColor color, int32_t delta) {
    return static_cast<TColor>((ColorBits(color) & 0xFF000000u) |
                               ColorBits(ChangeColorBrightness(color, delta)));
}

TColor AdjustColorContrast(TColor color, int32_t amount) {
    // The channels of a system colour value are an index, not a colour: work on the resolved colour.
    TColor plain = ColorToRGBValue(color);
    int32_t step = std::abs(amount);
    return ChangeColorBrightness(plain, ColorGrayLevel(plain, 1) <= 128 ? step : -step);
}

TAlphaColor BlendArgb(TAlphaColor first, TAlphaColor second, int32_t percent) {
    int32_t p = std::clamp(percent, 0, 100);
    auto mix = [p](uint32_t c1, uint32_t c2) {
        return static_cast<int32_t>((p * int32_t(c1 & 0xFF) + (100 - p) * int32_t(c2 & 0xFF) + 50) / 100);
    };
    return MakeArgb(mix(first >> 16, second >> 16), mix(first >> 8, second >> 8), mix(first, second),
                    mix(first >> 24, second >> 24));
}

double ColorDistance(TColor color1, TColor color2) {
    double dr = double(GetRedByte(color1)) - GetRedByte(color2);
    double dg = double(GetGreenByte(color1)) - GetGreenByte(color2);
    double db = double(GetBlueByte(color1)) - GetBlueByte(color2);
    return std::sqrt(dr * dr + dg * dg + db * db);
}

double ArgbColorDistance(TAlphaColor argb1, TAlphaColor argb2) {
    return ColorDistance(static_cast<TColor>(SwapRedBlue(argb1)), static_cast<TColor>(SwapRedBlue(argb2)));
}

} // namespace qm
