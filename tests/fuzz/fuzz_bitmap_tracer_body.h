// One fuzz input through the bitmap tracer: a picture of up to 64 x 64 pixels traced with the options
// the input chooses, on the calling thread, then its preview rendered. Shared by the libFuzzer target
// (fuzz_bitmap_tracer.cpp) and the replay test of the normal build (tests/graphicsimport/), so that
// both judge an input the same way.
//
// Input: byte 0 = width - 1 and byte 1 = height - 1 (mod 64); byte 2 = options (bits 0-1 smoothing
// filter 0..3, bit 2 inverted, bit 3 pixel trace); byte 3 = erode passes (-3..3, mod 7); byte 4 =
// threshold; byte 5 = scale factor (bits 0-2 pick 1, 0.5, 0.75, 1.25, 1.5, 2, 0.3, 3); then the
// pixels, one bit each (set: opaque black, else white), row by row, eight to a byte, missing bits white.
//
// A finding is a run that does not complete, a contour of fewer than 3 points or with a point that is
// not finite or lies outside the scaled picture (one unit a pixel, its bottom-left corner at (0, 0)), a
// preview of another size or of another colour than black and white, or any exception.
#pragma once

#include "graphicsimport/bitmap_tracer.h"
#include "rtl/strings.h"
#include "rtl/threading.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>

namespace qm::fuzz {

namespace bitmap_tracer {

inline std::string Judge(const uint8_t* data, size_t size) {
    auto byte = [&](size_t i) -> uint8_t { return i < size ? data[i] : 0; };
    static constexpr double kResize[8] = {1, 0.5, 0.75, 1.25, 1.5, 2, 0.3, 3};
    const int32_t width = byte(0) % 64 + 1;
    const int32_t height = byte(1) % 64 + 1;
    TMainThreadQueue::InitMainThread();
    TBitmapToContours tracer;
    tracer.SetSmoothFilter(byte(2) & 3);
    tracer.SetInvertBitmap((byte(2) & 4) != 0);
    tracer.SetPixelTrace((byte(2) & 8) != 0);
    tracer.SetErode(byte(3) % 7 - 3);
    tracer.SetThreshold(byte(4));
    tracer.SetResize(kResize[byte(5) & 7]);
    tracer.SetMultiplier(1);
    tracer.SetBitmapPositionOrigin(TBitmapPositionOrigin::bpoLeftBottom);
    TCanvasBitmap& picture = tracer.ConversionBitmapOrg();
    picture.SetSize(width, height);
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            const size_t bit = static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x);
            const bool ink = (byte(6 + bit / 8) & (0x80 >> (bit % 8))) != 0;
            picture.SetPixel(x, y, ink ? 0xFF000000u : 0xFFFFFFFFu);
        }
    }

    tracer.ExecuteWithoutMultiThreadingEx();
    if (tracer.FinishedState() != TProgressThreadState::tfCompleted) {
        return "the run ended in state " + std::to_string(static_cast<int>(tracer.FinishedState())) + ": " +
               Utf16ToUtf8(tracer.FinishedText());
    }
    const double right = tracer.SourceWidth();
    const double top = tracer.SourceHeight();
    const TOutlineContours& contours = tracer.Contours();
    for (int32_t c = 0; c < contours.Count(); ++c) {
        const TContour& contour = *contours.Items(c);
        if (contour.Count() < 3) {
            return "contour " + std::to_string(c) + " has " + std::to_string(contour.Count()) + " points";
        }
        for (int32_t i = 0; i < contour.Count(); ++i) {
            const TCoordinatePoint& p = contour.Items(i)->Coordinate;
            if (!std::isfinite(p.X) || !std::isfinite(p.Y) || p.X < 0 || p.X > right || p.Y < 0 ||
                p.Y > top) {
                return "contour " + std::to_string(c) + " point " + std::to_string(i) + " at (" +
                       std::to_string(p.X) + ", " + std::to_string(p.Y) + ") lies outside the picture";
            }
        }
    }
    const TCanvasBitmap& preview = tracer.PreviewContours();
    if (!preview.HasSize(tracer.SourceWidth(), tracer.SourceHeight())) {
        return "the preview has another size than the scaled picture";
    }
    for (const TBitmapPixel pixel : preview.Pixels()) {
        if (pixel != 0xFF000000u && pixel != 0xFFFFFFFFu) {
            return "the preview holds a pixel that is neither black nor white";
        }
    }
    return {};
}

} // namespace bitmap_tracer

inline std::string FuzzBitmapTracerInput(const uint8_t* data, size_t size) {
    try {
        return bitmap_tracer::Judge(data, size);
    } catch (const std::exception& e) {
        return std::string("unexpected exception: ") + e.what();
    }
}

} // namespace qm::fuzz
