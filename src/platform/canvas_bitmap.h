#pragma once
// A bitmap of 32-bit pixels in premultiplied ARGB (alpha in the top byte, each colour channel already
// multiplied by alpha), rows top to bottom. It stands both for the canvas bitmaps the outlines are drawn
// on and for the device-independent bitmaps of the window system that receive them; the raster canvas
// (raster_canvas.h) draws on it.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qm {

// Pixel value of a canvas bitmap.
using TBitmapPixel = uint32_t;

// The premultiplied pixel of a plain ARGB colour, and back (channels rounded to the nearest value).
TBitmapPixel PremultiplyColor(uint32_t aArgb);
uint32_t UnpremultiplyPixel(TBitmapPixel aPixel);

class TCanvasBitmap {
public:
    // The largest width or height, and the most pixels a bitmap holds (a gigabyte of pixels).
    static constexpr int32_t kMaxSide = 32768;
    static constexpr int64_t kMaxPixels = int64_t{1} << 28;

    TCanvasBitmap() = default;
    // Raises EArgumentOutOfRangeException for a negative side or a size beyond the limits above.
    TCanvasBitmap(int32_t aWidth, int32_t aHeight);

    int32_t Width() const { return fWidth; }
    int32_t Height() const { return fHeight; }
    bool IsEmpty() const { return fWidth == 0 || fHeight == 0; }
    bool HasSize(int32_t aWidth, int32_t aHeight) const { return fWidth == aWidth && fHeight == aHeight; }
    // Every pixel transparent afterwards, also when the size stays. Limits as the constructor's.
    void SetSize(int32_t aWidth, int32_t aHeight);
    // Every pixel set to aPixel (premultiplied).
    void Fill(TBitmapPixel aPixel);

    // Row aY, Width() pixels; aY must lie in 0 .. Height() - 1.
    TBitmapPixel* ScanLine(int32_t aY) { return fPixels.data() + static_cast<size_t>(aY) * fWidth; }
    const TBitmapPixel* ScanLine(int32_t aY) const {
        return fPixels.data() + static_cast<size_t>(aY) * fWidth;
    }
    // A pixel, checked: raises EArgumentOutOfRangeException outside the bitmap.
    TBitmapPixel Pixel(int32_t aX, int32_t aY) const;
    void SetPixel(int32_t aX, int32_t aY, TBitmapPixel aPixel);

    const std::vector<TBitmapPixel>& Pixels() const { return fPixels; }

private:
    int32_t fWidth = 0;
    int32_t fHeight = 0;
    std::vector<TBitmapPixel> fPixels;
};

} // namespace qm
