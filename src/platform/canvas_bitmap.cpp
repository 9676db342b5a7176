#include "platform/canvas_bitmap.h"

#include "rtl/exceptions.h"
#include "rtl/format.h"

#include <algorithm>

namespace qm {

namespace {

void CheckBitmapSize(int32_t aWidth, int32_t aHeight) {
    if (aWidth < 0 || aHeight < 0 || aWidth > TCanvasBitmap::kMaxSide || aHeight > TCanvasBitmap::kMaxSide ||
        int64_t{aWidth} * aHeight > TCanvasBitmap::kMaxPixels) {
        throw EArgumentOutOfRangeException(Format(u"Invalid bitmap size %d x %d", {aWidth, aHeight}));
    }
}

uint32_t ScaleChannel(uint32_t aChannel, uint32_t aAlpha) {
    return (aChannel * aAlpha + 127) / 255;
}

} // namespace

TBitmapPixel PremultiplyColor(uint32_t aArgb) {
    const uint32_t alpha = aArgb >> 24;
    if (alpha == 255) {
        return aArgb;
    }
    return (alpha << 24) | (ScaleChannel((aArgb >> 16) & 0xFF, alpha) << 16) |
           (ScaleChannel((aArgb >> 8) & 0xFF, alpha) << 8) | ScaleChannel(aArgb & 0xFF, alpha);
}

uint32_t UnpremultiplyPixel(TBitmapPixel aPixel) {
    const uint32_t alpha = aPixel >> 24;
    if (alpha == 255 || alpha == 0) {
        return alpha == 0 ? 0 : aPixel;
    }
    auto channel = [&](int shift) {
        return std::min<uint32_t>(255, (((aPixel >> shift) & 0xFF) * 255 + alpha / 2) / alpha);
    };
    return (alpha << 24) | (channel(16) << 16) | (channel(8) << 8) | channel(0);
}

TCanvasBitmap::TCanvasBitmap(int32_t aWidth, int32_t aHeight) {
    SetSize(aWidth, aHeight);
}

void TCanvasBitmap::SetSize(int32_t aWidth, int32_t aHeight) {
    CheckBitmapSize(aWidth, aHeight);
    fPixels.assign(static_cast<size_t>(aWidth) * static_cast<size_t>(aHeight), 0);
    fWidth = aWidth;
    fHeight = aHeight;
}

void TCanvasBitmap::Fill(TBitmapPixel aPixel) {
    std::fill(fPixels.begin(), fPixels.end(), aPixel);
}

TBitmapPixel TCanvasBitmap::Pixel(int32_t aX, int32_t aY) const {
    if (aX < 0 || aY < 0 || aX >= fWidth || aY >= fHeight) {
        throw EArgumentOutOfRangeException(
            Format(u"Pixel (%d, %d) lies outside the bitmap of %d x %d", {aX, aY, fWidth, fHeight}));
    }
    return ScanLine(aY)[aX];
}

void TCanvasBitmap::SetPixel(int32_t aX, int32_t aY, TBitmapPixel aPixel) {
    if (aX < 0 || aY < 0 || aX >= fWidth || aY >= fHeight) {
        throw EArgumentOutOfRangeException(
            Format(u"Pixel (%d, %d) lies outside the bitmap of %d x %d", {aX, aY, fWidth, fHeight}));
    }
    ScanLine(aY)[aX] = aPixel;
}

} // namespace qm
