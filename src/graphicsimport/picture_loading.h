#pragma once
// Raster pictures for tracing: a picture file or the clipboard's picture becomes an opaque bitmap of
// the picture's own size, the picture drawn at the top-left corner over white, so that transparent
// parts count as background.
//
// The kind is known by content, not by the extension: BMP, GIF (its first frame), JPEG and PNG through
// stb_image, TIFF through libtiff. EMF and WMF are recognised and refused. A picture wider or higher
// than kMaxPictureSide, or of more than kMaxPicturePixels pixels, is refused from its header, before
// anything is decoded.

#include "platform/canvas_bitmap.h"
#include "rtl/exceptions.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace qm {

QM_DECLARE_EXCEPTION(EPictureLoadError, Exception)

inline constexpr int32_t kMaxPictureSide = 16384;
inline constexpr int64_t kMaxPicturePixels = int64_t{1} << 27;

enum class TPictureKind : uint8_t { pkUnknown, pkBmp, pkGif, pkJpeg, pkPng, pkTiff, pkEmf, pkWmf };

// What the first bytes say the picture is.
TPictureKind PictureKindOf(const uint8_t* aData, size_t aSize);

// Loads the file into aBitmap. Raises EPictureLoadError whose message begins with the file name: the
// file cannot be read, its kind is not supported ("EMF and WMF pictures are not supported." for those
// two), it is too large ("The image is too large.") or its data is damaged (the decoder's reason).
// aBitmap is changed only on success.
void LoadImageFileToBitmap(TCanvasBitmap& aBitmap, const std::u16string& aFileName);
// The same for a picture in memory; aName stands for the file name in the messages.
void LoadImageDataToBitmap(TCanvasBitmap& aBitmap, const uint8_t* aData, size_t aSize,
                           std::u16string_view aName);

// The clipboard's picture drawn over white into aBitmap; true when there was one. Without one the
// default beep sounds and aBitmap stays as it was. A picture that is too large raises EPictureLoadError
// "The image is too large.".
bool PasteFromClipboard(TCanvasBitmap& aBitmap);

} // namespace qm
