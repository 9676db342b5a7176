#pragma once
// The rules by which dialogs and panels scale their sizes from the 96 pixels per inch they are laid out
// at, clamp a splitter's panel and read a spin box's text. No toolkit here: the forms call these with
// the values of their controls.

#include <cstdint>
#include <string_view>

namespace qm {

// aValue * aPPI / 96, rounded as MulDiv rounds (half away from zero).
int32_t ScaleFrom96DPI(int32_t aValue, int32_t aPPI);
// aValue * aPPI / 96, unrounded.
double ScaleFrom96DPIFloat(double aValue, int32_t aPPI);

// The size a splitter leaves a panel while it moves. aMin and aMax are given at 96 pixels per inch and
// scaled to aPPI first; a size above the maximum becomes the maximum, one below half the minimum
// (the integer half) collapses the panel to 0, and one between half the minimum and the minimum snaps
// to the minimum.
int32_t ClampPanelSize(int32_t aPPI, int32_t aSize, int32_t aMin, int32_t aMax);

// The scale at which a window is seen, in percent: the windowing system's device pixel ratio (which Qt
// applies to every size by itself) times the logical pixels per inch over 96 (which it applies to fonts
// only). Image lists are chosen by it, with steps at 125 % and 175 %.
int32_t ScalePercentOf(double aDevicePixelRatio, int32_t aLogicalPPI);
// The size in device-independent pixels at which a picture of aPixels device pixels is drawn one to one.
int32_t DeviceIndependentSize(int32_t aPixels, double aDevicePixelRatio);

// The left edge that centres a control of aControlWidth in aWidth (integer halves).
int32_t CenteredLeft(int32_t aWidth, int32_t aControlWidth);

// What a spin box's typed text amounts to. Value is the number typed, or aCurrent when the text is no
// number in the user's number format; Store tells whether the box takes it: not when it lies above a
// maximum or below a minimum that is not 0 (a limit of 0 is no limit).
struct TSpinEditReading {
    double Value = 0;
    bool Store = false;
};
TSpinEditReading ReadSpinEditText(std::u16string_view aText, double aCurrent, double aMin, double aMax);

} // namespace qm
