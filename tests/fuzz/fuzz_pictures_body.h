// One fuzz input through picture loading: the bytes as a picture file (BMP, GIF, JPEG, PNG and TIFF by
// their first bytes), decoded into an opaque bitmap over white.
//
// Allowed: EPictureLoadError, whose message names the input ("picture: ..."). A finding is any other
// exception, an error that does not name the input, a bitmap beyond the size limits or with a pixel
// that is not opaque, or a crash or hang.
#pragma once

#include "fuzz_reader_support.h"

#include "graphicsimport/picture_loading.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace qm::fuzz {

namespace pictures {

inline std::string Judge(const uint8_t* data, size_t size) {
    TCanvasBitmap bitmap;
    try {
        LoadImageDataToBitmap(bitmap, data, size, u"picture");
    } catch (const EPictureLoadError& e) {
        if (e.Message().rfind(u"picture: ", 0) != 0) {
            return "an error that does not name the picture";
        }
        return {};
    }
    if (bitmap.Width() > kMaxPictureSide || bitmap.Height() > kMaxPictureSide ||
        int64_t{bitmap.Width()} * bitmap.Height() > kMaxPicturePixels || bitmap.IsEmpty()) {
        return "a bitmap beyond the limits";
    }
    for (TBitmapPixel pixel : bitmap.Pixels()) {
        if (pixel >> 24 != 0xFF) {
            return "a pixel that is not opaque";
        }
    }
    return {};
}

} // namespace pictures

inline std::string FuzzPicturesInput(const uint8_t* data, size_t size) {
    try {
        return pictures::Judge(data, size);
    } catch (const std::exception& e) {
        return FuzzUnexpected(e);
    }
}

} // namespace qm::fuzz
