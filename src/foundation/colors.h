#pragma once
// Colour arithmetic shared by the views, panels and tag colours.
//
// Two 32-bit layouts:
//   TColor, the window system's colour value: red in bits 0-7, green 8-15, blue 16-23; the top byte is 0
//     for a plain colour, and a value whose top byte is 0xFF names a system colour (platform/
//     system_colors.h), resolved by ColorToRGBValue.
//   TAlphaColor, the 2D canvas's ARGB colour: blue in bits 0-7, green 8-15, red 16-23, alpha 24-31
//     (255 opaque).
// Channels are unsigned bytes; "clamped" means limited to 0-255.

#include <cstdint>

namespace qm {

using TColor = int32_t;
using TAlphaColor = uint32_t;

// Building and splitting.
TColor MakeColorRGB(int32_t red, int32_t green, int32_t blue);
TColor MakeColorRGBClamped(int32_t red, int32_t green, int32_t blue);
uint8_t GetRedByte(TColor color);
uint8_t GetGreenByte(TColor color);
uint8_t GetBlueByte(TColor color);
TAlphaColor MakeArgb(int32_t red, int32_t green, int32_t blue, int32_t alpha);
void SplitArgbRGB(TAlphaColor argb, uint8_t& red, uint8_t& green, uint8_t& blue);
void SplitArgb(TAlphaColor argb, uint8_t& red, uint8_t& green, uint8_t& blue, uint8_t& alpha);
uint8_t GetAlphaByte(TAlphaColor argb);
// A negative alpha gives the colour with alpha 0; above 255 counts as 255.
TAlphaColor SetAlphaByte(TAlphaColor argb, int32_t alpha);
// Exchanges bits 0-7 and 16-23 and clears bits 24-31: ARGB to colour value and back (alpha lost).
uint32_t SwapRedBlue(uint32_t value);
// The colour resolved to a plain colour value (system colours looked up).
TColor ColorToRGBValue(TColor color);
TAlphaColor ColorToArgb(TColor color, uint8_t alpha);
TAlphaColor ColorToOpaqueArgb(TColor color);
void ZeroFillMemory(void* memory, int64_t count);

// Grey levels and contrast.
// Mode 0: channel mean; 1: rounded 0.21 red + 0.71 green + 0.07 blue (ties to even); 2: (largest +
// smallest) div 2; other modes: 0.
int32_t ColorGrayLevel(TColor color, int32_t mode);
// The grey level of the colour drawn with its alpha over white.
int32_t ArgbLuminanceOnWhite(TAlphaColor argb);
// White (0xFFFFFF) on dark colours, black (0) on light ones.
TColor ContrastingTextColor(TColor color);
TAlphaColor ArgbContrastingColor(TAlphaColor argb);
// Opaque black when the luminance on white is 128 or less, else opaque white.
TAlphaColor ArgbBlackOrWhite(TAlphaColor argb);
// Adds delta to the three channels, clamped; the top byte becomes 0.
TColor ChangeColorBrightness(TColor color, int32_t delta);
// The same, keeping the top byte.
TColor AddToColorChannels(TColor color, int32_t delta);
// Dark colours get lighter by abs(amount), light ones darker.
TColor AdjustColorContrast(TColor color, int32_t amount);

// Mixing and distance.
// Percent (0-100, clamped) is the share of the first colour in every channel, alpha included.
TAlphaColor BlendArgb(TAlphaColor first, TAlphaColor second, int32_t percent);
double ColorDistance(TColor color1, TColor color2);
double ArgbColorDistance(TAlphaColor argb1, TAlphaColor argb2);

} // namespace qm
