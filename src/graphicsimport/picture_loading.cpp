/*
 * Turns encoded picture bytes or the clipboard's pixels into an opaque bitmap. PictureKindOf looks
 * at the leading bytes, and LoadImageDataToBitmap picks stb_image or libtiff from its answer or
 * refuses the picture. Each path passes the dimensions through CheckSize before it allocates
 * pixels, and sends its pixels through OpaquePixel, which removes the alpha. Failures leave
 * through Refuse, which throws with the picture's name in front. The result is built in a local
 * bitmap and moved into the caller's as the last step, so an exception on the way leaves the
 * caller's bitmap untouched.
 */
#include "graphicsimport/picture_loading.h"

#include "platform/clipboard.h"
#include "platform/shell_services.h"
#include "rtl/format.h"
#include "rtl/streams.h"
#include "rtl/strings.h"

#include <stb/stb_image.h>
#include <tiffio.h>

#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>

namespace qm {

namespace {

constexpr const char16_t* kTooLarge = u"The image is too large.";
constexpr const char16_t* kMetafiles = u"EMF and WMF pictures are not supported.";

[[noreturn]] void Refuse(std::u16string_view aName, std::u16string_view aReason) {
    throw EPictureLoadError(Format(u"%s: %s", {std::u16string(aName), std::u16string(aReason)}));
}

// The sides arrive as 64-bit values, so the product cannot overflow, whichever integer type the
// decoder reports. The limits themselves are allowed: 16384 by 8192 is exactly 2^27 pixels and
// passes, while 16384 by 8193 fails on the product although both sides are within bounds.
void CheckSize(std::u16string_view aName, int64_t aWidth, int64_t aHeight) {
    if (aWidth <= 0 || aHeight <= 0) {
        Refuse(aName, u"The image has no pixels.");
    }
    if (aWidth > kMaxPictureSide || aHeight > kMaxPictureSide || aWidth * aHeight > kMaxPicturePixels) {
        Refuse(aName, kTooLarge);
    }
}

// Built byte by byte, so the result depends neither on the machine's byte order nor on the
// alignment of p. The caller must have checked that four bytes are there. The bytes 20 45 4D 46
// give 0x464D4520, the value PictureKindOf compares with.
uint32_t ReadLE32(const uint8_t* p) {
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

// One channel of a pixel with alpha drawn over white.
uint32_t OverWhite(uint32_t aChannel, uint32_t aAlpha) {
    // Adding 127 before the division rounds to the nearest value. Black at alpha 128 gives (0 +
    // 255 * 127 + 127) / 255 = 127; alpha 255 returns the channel unchanged and alpha 0 returns
    // 255, so the result stays within a byte.
    return (aChannel * aAlpha + 255u * (255u - aAlpha) + 127u) / 255u;
}

TBitmapPixel OpaquePixel(uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
    return 0xFF000000u | OverWhite(r, a) << 16 | OverWhite(g, a) << 8 | OverWhite(b, a);
}

void DecodeWithStb(TCanvasBitmap& aBitmap, const uint8_t* aData, size_t aSize, std::u16string_view aName) {
    // stb_image takes the length as an int, so a longer buffer has to be refused before the cast
    // below.
    if (aSize > static_cast<size_t>(INT_MAX)) {
        Refuse(aName, kTooLarge);
    }
    const int len = static_cast<int>(aSize);
    int w = 0;
    int h = 0;
    int comp = 0;
    // Reads the header without decoding, so that CheckSize can refuse a huge picture before
    // stb_image allocates memory for its pixels.
    if (stbi_info_from_memory(aData, len, &w, &h, &comp) == 0) {
        const char* reason = stbi_failure_reason();
        Refuse(aName, Format(u"The picture data is damaged (%s).",
                             {Utf8ToUtf16(reason != nullptr ? reason : "unknown")}));
    }
    CheckSize(aName, w, h);
    std::unique_ptr<stbi_uc, void (*)(void*)> pixels(stbi_load_from_memory(aData, len, &w, &h, &comp, 4),
                                                     stbi_image_free);
    if (pixels == nullptr) {
        const char* reason = stbi_failure_reason();
        Refuse(aName, Format(u"The picture data is damaged (%s).",
                             {Utf8ToUtf16(reason != nullptr ? reason : "unknown")}));
    }
    // The load call has written w and h again. The bitmap and the loops below rely on these
    // values, so they are checked once more.
    CheckSize(aName, w, h);
    TCanvasBitmap bitmap(w, h);
    const stbi_uc* src = pixels.get();
    for (int y = 0; y < h; ++y) {
        TBitmapPixel* row = bitmap.ScanLine(y);
        for (int x = 0; x < w; ++x, src += 4) {
            row[x] = OpaquePixel(src[0], src[1], src[2], src[3]);
        }
    }
    aBitmap = std::move(bitmap);
}

// libtiff reads from memory through these.
struct TTiffSource {
    const uint8_t* Data;
    uint64_t Size;
    // May lie beyond Size after a seek; TiffRead then delivers nothing.
    uint64_t Position;
    std::string Error;
};

tmsize_t TiffRead(thandle_t aHandle, void* aBuffer, tmsize_t aCount) {
    auto* source = static_cast<TTiffSource*>(aHandle);
    if (aCount <= 0 || source->Position >= source->Size) {
        return 0;
    }
    // The test above guarantees Position < Size, so the subtraction cannot wrap. A request that
    // runs past the end is shortened, and libtiff sees the short count.
    const uint64_t count = std::min<uint64_t>(static_cast<uint64_t>(aCount), source->Size - source->Position);
    std::memcpy(aBuffer, source->Data + source->Position, count);
    source->Position += count;
    return static_cast<tmsize_t>(count);
}

tmsize_t TiffWrite(thandle_t, void*, tmsize_t) {
    return 0;
}

toff_t TiffSeek(thandle_t aHandle, toff_t aOffset, int aWhence) {
    auto* source = static_cast<TTiffSource*>(aHandle);
    uint64_t base = 0;
    if (aWhence == SEEK_CUR) {
        base = source->Position;
    } else if (aWhence == SEEK_END) {
        base = source->Size;
    }
    // toff_t is unsigned, so a backward seek arrives as a huge offset and works by wrapping: from
    // 100, an offset of -4 gives 96. SEEK_SET keeps the base of 0.
    source->Position = base + aOffset;
    return source->Position;
}

int TiffClose(thandle_t) {
    return 0;
}

toff_t TiffSize(thandle_t aHandle) {
    return static_cast<TTiffSource*>(aHandle)->Size;
}

int TiffMap(thandle_t, void**, toff_t*) {
    // Zero tells libtiff that the data cannot be mapped, so it goes through TiffRead and TiffSeek
    // instead.
    return 0;
}

void TiffUnmap(thandle_t, void*, toff_t) {}

int TiffError(TIFF*, void* aUserData, const char* aModule, const char* aFormat, va_list aArgs) {
    auto* source = static_cast<TTiffSource*>(aUserData);
    // Keeps the first message, as later ones tend to be consequences of it. DecodeTiff also takes
    // a non-empty Error as a sign of damage. Text beyond 511 characters is cut off.
    if (source->Error.empty()) {
        char text[512];
        std::vsnprintf(text, sizeof text, aFormat, aArgs);
        source->Error = (aModule != nullptr ? std::string(aModule) + ": " : std::string()) + text;
    }
    // A non-zero result marks the message as handled, so libtiff does not pass it on to its global
    // handler.
    return 1;
}

int TiffWarning(TIFF*, void*, const char*, const char*, va_list) {
    return 1;
}

void DecodeTiff(TCanvasBitmap& aBitmap, const uint8_t* aData, size_t aSize, std::u16string_view aName) {
    // Must be declared before tif: libtiff keeps its address for the callbacks and the error
    // handler, and TIFFClose still uses it when tif is destroyed.
    TTiffSource source{aData, aSize, 0, {}};
    std::unique_ptr<TIFFOpenOptions, void (*)(TIFFOpenOptions*)> options(TIFFOpenOptionsAlloc(),
                                                                         TIFFOpenOptionsFree);
    TIFFOpenOptionsSetErrorHandlerExtR(options.get(), TiffError, &source);
    TIFFOpenOptionsSetWarningHandlerExtR(options.get(), TiffWarning, &source);
    // No single allocation beyond what the largest picture we take needs.
    TIFFOpenOptionsSetMaxSingleMemAlloc(options.get(), static_cast<tmsize_t>(kMaxPicturePixels * 4 + 65536));
    std::unique_ptr<TIFF, void (*)(TIFF*)> tif(TIFFClientOpenExt("picture", "rm", &source, TiffRead,
                                                                 TiffWrite, TiffSeek, TiffClose, TiffSize,
                                                                 TiffMap, TiffUnmap, options.get()),
                                               TIFFClose);
    // Does not return, because Refuse throws. The code after each call may therefore rely on the
    // condition just tested.
    const auto damaged = [&] {
        Refuse(aName, Format(u"The picture data is damaged (%s).",
                             {Utf8ToUtf16(source.Error.empty() ? "unreadable TIFF" : source.Error)}));
    };
    if (tif == nullptr) {
        damaged();
    }
    uint32_t w = 0;
    uint32_t h = 0;
    if (TIFFGetField(tif.get(), TIFFTAG_IMAGEWIDTH, &w) != 1 ||
        TIFFGetField(tif.get(), TIFFTAG_IMAGELENGTH, &h) != 1) {
        damaged();
    }
    CheckSize(aName, w, h);
    // One packed 32-bit pixel each, up to 512 MB at the largest size CheckSize lets through. The
    // cast to size_t comes before the multiplication, which would otherwise be done in 32 bits.
    std::vector<uint32_t> raster(static_cast<size_t>(w) * h);
    // Stops at the first damaged strip or tile; an error reported on the way counts as damage too.
    if (TIFFReadRGBAImageOriented(tif.get(), w, h, raster.data(), ORIENTATION_TOPLEFT, 1) != 1 ||
        !source.Error.empty()) {
        damaged();
    }
    TCanvasBitmap bitmap(static_cast<int32_t>(w), static_cast<int32_t>(h));
    for (uint32_t y = 0; y < h; ++y) {
        TBitmapPixel* row = bitmap.ScanLine(static_cast<int32_t>(y));
        const uint32_t* src = raster.data() + static_cast<size_t>(y) * w;
        for (uint32_t x = 0; x < w; ++x) {
            // The RGBA reader hands premultiplied colour for associated alpha; both kinds come out
            // here as straight colour over white, the associated ones close enough for tracing.
            row[x] = OpaquePixel(TIFFGetR(src[x]), TIFFGetG(src[x]), TIFFGetB(src[x]), TIFFGetA(src[x]));
        }
    }
    aBitmap = std::move(bitmap);
}

} // namespace

TPictureKind PictureKindOf(const uint8_t* aData, size_t aSize) {
    // The length is compared first, so data shorter than a signature is never read past its end.
    // Signatures containing a zero byte are passed with an explicit length; as plain literals they
    // would end at that zero.
    const auto starts = [&](std::string_view aMagic) {
        return aSize >= aMagic.size() && std::memcmp(aData, aMagic.data(), aMagic.size()) == 0;
    };
    if (starts("\x89PNG\r\n\x1A\n")) {
        return TPictureKind::pkPng;
    }
    if (starts("GIF87a") || starts("GIF89a")) {
        return TPictureKind::pkGif;
    }
    if (starts("\xFF\xD8\xFF")) {
        return TPictureKind::pkJpeg;
    }
    if (starts("BM")) {
        return TPictureKind::pkBmp;
    }
    if (starts(std::string_view("II*\0", 4)) || starts(std::string_view("MM\0*", 4))) {
        return TPictureKind::pkTiff;
    }
    // An enhanced metafile begins with its header record (type 1) and carries " EMF" at offset 40.
    if (aSize >= 44 && ReadLE32(aData) == 1 && ReadLE32(aData + 40) == 0x464D4520u) {
        return TPictureKind::pkEmf;
    }
    // A Windows metafile: the placeable header's key, or a plain header of type 1 or 2 and 9 words.
    if (starts("\xD7\xCD\xC6\x9A") || starts(std::string_view("\x01\x00\x09\x00", 4)) ||
        starts(std::string_view("\x02\x00\x09\x00", 4))) {
        return TPictureKind::pkWmf;
    }
    return TPictureKind::pkUnknown;
}

void LoadImageDataToBitmap(TCanvasBitmap& aBitmap, const uint8_t* aData, size_t aSize,
                           std::u16string_view aName) {
    switch (PictureKindOf(aData, aSize)) {
    case TPictureKind::pkBmp:
    case TPictureKind::pkGif:
    case TPictureKind::pkJpeg:
    case TPictureKind::pkPng:
        DecodeWithStb(aBitmap, aData, aSize, aName);
        return;
    case TPictureKind::pkTiff:
        DecodeTiff(aBitmap, aData, aSize, aName);
        return;
    case TPictureKind::pkEmf:
    case TPictureKind::pkWmf:
        // Throws, so control does not run on into the next case.
        Refuse(aName, kMetafiles);
    case TPictureKind::pkUnknown:
        break;
    }
    Refuse(aName, u"The picture format is not supported.");
}

void LoadImageFileToBitmap(TCanvasBitmap& aBitmap, const std::u16string& aFileName) {
    TMemoryStream stream;
    // The guard covers the reading alone, turning any stream error into the one exception type
    // callers expect. Decoding errors already have that type.
    try {
        stream.LoadFromFile(aFileName);
    } catch (const Exception& e) {
        throw EPictureLoadError(e.Message());
    }
    LoadImageDataToBitmap(aBitmap, stream.Memory(), static_cast<size_t>(stream.Size()), aFileName);
}

bool PasteFromClipboard(TCanvasBitmap& aBitmap) {
    TClipboardPicture picture;
    if (!ClipboardHasPicture() || !ClipboardGetPicture(picture)) {
        MessageBeep();
        return false;
    }
    CheckSize(u"Clipboard", picture.Width, picture.Height);
    // The loop below advances src once per pixel without another bounds check, so the vector must
    // hold exactly Width * Height entries.
    if (picture.Pixels.size() != static_cast<size_t>(picture.Width) * static_cast<size_t>(picture.Height)) {
        Refuse(u"Clipboard", u"The picture data is damaged (pixel count).");
    }
    TCanvasBitmap bitmap(picture.Width, picture.Height);
    const uint32_t* src = picture.Pixels.data();
    for (int32_t y = 0; y < picture.Height; ++y) {
        TBitmapPixel* row = bitmap.ScanLine(y);
        for (int32_t x = 0; x < picture.Width; ++x, ++src) {
            // Alpha is in the top byte, then red, green and blue. 0x80000000, half-transparent
            // black, becomes 0xFF7F7F7F.
            const uint32_t p = *src;
            row[x] = OpaquePixel(p >> 16 & 0xFF, p >> 8 & 0xFF, p & 0xFF, p >> 24);
        }
    }
    aBitmap = std::move(bitmap);
    return true;
}

} // namespace qm
