// Picture loading for tracing: one EPS drawing rendered by ghostscript into five raster formats loads
// into the same pixels (JPEG within 8 per channel away from edges), a GIF written here by a small Python
// encoder gives back its pixels with the transparent colour as white, oversized headers are refused
// before decoding, metafiles and unknown or damaged data raise errors naming the file, and the
// clipboard picture is drawn over white.

#include "graphicsimport/picture_loading.h"

#include "platform/clipboard.h"
#include "platform/shell_services.h"
#include "rtl/exceptions.h"
#include "rtl/strings.h"

#include "contour_mask.h"
#include "support/python_oracle.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace qm {
namespace QM_UNITY_ID {
namespace {

using graphicsimport_test::Quoted;
using graphicsimport_test::RunTool;

// 60 x 40 points: a red rectangle, a blue disc and a green triangle on the unpainted (white) page.
constexpr const char* kEps = R"(%!PS-Adobe-3.0 EPSF-3.0
%%BoundingBox: 0 0 60 40
%%EndComments
1 0 0 setrgbcolor 4 4 20 14 rectfill
0 0 1 setrgbcolor 40 26 10 0 360 arc closepath fill
0 1 0 setrgbcolor newpath 30 2 moveto 56 2 lineto 43 18 lineto closepath fill
showpage
%%EOF
)";

// Writes a GIF of w x h pixels whose colour index is (x / 3 + y / 2) % 4, index 0 transparent.
constexpr const char* kGifWriter = R"(
import sys, struct
path, w, h = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
pixels = bytes(((x // 3) + (y // 2)) % 4 for y in range(h) for x in range(w))
def lzw(data, mcs):
    clear, end = 1 << mcs, (1 << mcs) + 1
    table = {bytes([i]): i for i in range(clear)}
    nxt, width, acc, nacc, out = end + 1, mcs + 1, 0, 0, bytearray()
    def emit(code):
        nonlocal acc, nacc
        acc |= code << nacc
        nacc += width
        while nacc >= 8:
            out.append(acc & 255)
            acc >>= 8
            nacc -= 8
    emit(clear)
    cur = b''
    for c in data:
        nw = cur + bytes([c])
        if nw in table:
            cur = nw
            continue
        emit(table[cur])
        assert nxt < 4096
        table[nw] = nxt
        if nxt == (1 << width) and width < 12:
            width += 1
        nxt += 1
        cur = bytes([c])
    emit(table[cur])
    emit(end)
    if nacc:
        out.append(acc & 255)
    return bytes(out)
data = lzw(pixels, 2)
blocks = b''.join(bytes([len(data[i:i + 255])]) + data[i:i + 255] for i in range(0, len(data), 255))
palette = bytes([10, 20, 30, 255, 0, 0, 0, 128, 255, 40, 200, 90])
gif = (b'GIF89a' + struct.pack('<HHBBB', w, h, 0x81, 0, 0) + palette +
       b'\x21\xf9\x04\x01\x00\x00\x00\x00' + b'\x2c' + struct.pack('<HHHHB', 0, 0, w, h, 0) +
       b'\x02' + blocks + b'\x00\x3b')
open(path, 'wb').write(gif)
)";

// Drops the alpha byte, leaving red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7. Opacity
// is checked separately.
uint32_t Rgb(const TCanvasBitmap& aBitmap, int32_t x, int32_t y) {
    return aBitmap.Pixel(x, y) & 0xFFFFFFu;
}

// Returns the largest difference of the three channels, not their sum: 0xFF0000 against 0xF80002
// differ by 7, 0 and 2, giving 7. The casts to a signed type come before the subtraction, since
// unsigned values would wrap when b is larger.
int32_t ChannelDistance(uint32_t a, uint32_t b) {
    int32_t most = 0;
    for (int shift : {0, 8, 16}) {
        most = std::max(most, std::abs(static_cast<int32_t>(a >> shift & 0xFF) -
                                       static_cast<int32_t>(b >> shift & 0xFF)));
    }
    return most;
}

// The reference pixel and its 7 x 7 neighbourhood are one colour.
bool FlatAt(const TCanvasBitmap& aBitmap, int32_t x, int32_t y) {
    for (int32_t dy = -3; dy <= 3; ++dy) {
        for (int32_t dx = -3; dx <= 3; ++dx) {
            // Clamping repeats border pixels instead of reading outside the bitmap, so at a corner
            // the window covers only 4 x 4 different pixels.
            const int32_t nx = std::clamp(x + dx, 0, aBitmap.Width() - 1);
            const int32_t ny = std::clamp(y + dy, 0, aBitmap.Height() - 1);
            if (Rgb(aBitmap, nx, ny) != Rgb(aBitmap, x, y)) {
                return false;
            }
        }
    }
    return true;
}

// Turns the outcome into a string so that tests can compare messages directly; "loaded" stands for
// no error. Only EPictureLoadError is caught, so any other exception type leaves the helper and
// fails the test. The default name serves calls that only want the message for a failure printout.
std::string ErrorOf(const std::vector<uint8_t>& aData, std::u16string_view aName = u"picture.bin") {
    TCanvasBitmap bitmap;
    try {
        LoadImageDataToBitmap(bitmap, aData.data(), aData.size(), aName);
    } catch (const EPictureLoadError& e) {
        return Utf16ToUtf8(e.Message());
    }
    return "loaded";
}

// Most significant byte first, the order PNG uses: 16385 becomes 00 00 40 01.
void PutBE32(std::vector<uint8_t>& a, uint32_t v) {
    for (int s : {24, 16, 8, 0}) {
        a.push_back(static_cast<uint8_t>(v >> s));
    }
}

// Least significant byte first, for BMP, GIF and TIFF. Only the low bytes asked for are written,
// so a two-byte field holds at most 65535.
void PutLE(std::vector<uint8_t>& a, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        a.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
}

// Signature and IHDR chunk only, 33 bytes in all. The chunk length 13 is two four-byte sizes plus
// five bytes for depth 8, colour type 6 (RGBA) and three zero methods. The checksum is written as
// 0, not computed, and no pixel data follows, so a reader that went on to decode would report
// damage, not size.
std::vector<uint8_t> PngHeader(uint32_t w, uint32_t h) {
    std::vector<uint8_t> a = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    PutBE32(a, 13);
    a.insert(a.end(), {'I', 'H', 'D', 'R'});
    PutBE32(a, w);
    PutBE32(a, h);
    a.insert(a.end(), {8, 6, 0, 0, 0});
    PutBE32(a, 0);
    return a;
}

// A 14-byte file header and a 40-byte info header make the 54 that serves as both file size and
// pixel offset; the pixels themselves are absent. The casts keep the bit pattern of the signed
// sizes.
std::vector<uint8_t> BmpHeader(int32_t w, int32_t h) {
    std::vector<uint8_t> a = {'B', 'M'};
    PutLE(a, 54, 4);
    PutLE(a, 0, 4);
    PutLE(a, 54, 4);
    PutLE(a, 40, 4);
    PutLE(a, static_cast<uint32_t>(w), 4);
    PutLE(a, static_cast<uint32_t>(h), 4);
    PutLE(a, 1, 2);
    PutLE(a, 24, 2);
    for (int i = 0; i < 6; ++i) {
        PutLE(a, 0, 4);
    }
    return a;
}

// Holds the logical screen size, three zero bytes and the trailer, without any image block. A size
// refusal can therefore rest only on the screen size.
std::vector<uint8_t> GifHeader(uint32_t w, uint32_t h) {
    std::vector<uint8_t> a = {'G', 'I', 'F', '8', '9', 'a'};
    PutLE(a, w, 2);
    PutLE(a, h, 2);
    a.insert(a.end(), {0, 0, 0, 0x3B});
    return a;
}

// A little-endian greyscale TIFF directory of one strip, whose pixels the file does not hold.
std::vector<uint8_t> TiffHeader(uint32_t w, uint32_t h) {
    std::vector<uint8_t> a = {'I', 'I', 42, 0};
    PutLE(a, 8, 4);
    // Tags must stand in ascending order in a TIFF directory. The file is 8 + 2 + 9 * 12 + 4 = 122
    // bytes long, so the strip offset 4096 points past its end. For 16384 x 16384 the strip length
    // is 2^28, which still fits the 32-bit value.
    const std::pair<uint32_t, uint32_t> tags[] = {{256, w},    {257, h}, {258, 8}, {259, 1},    {262, 1},
                                                  {273, 4096}, {277, 1}, {278, h}, {279, w * h}};
    PutLE(a, static_cast<uint32_t>(std::size(tags)), 2);
    for (auto [tag, value] : tags) {
        PutLE(a, tag, 2);
        PutLE(a, 4, 2);
        PutLE(a, 1, 4);
        PutLE(a, value, 4);
    }
    PutLE(a, 0, 4);
    return a;
}

// Supplies fRoot, the folder for files written by a test. Tests that need no files use TEST with
// other suite names, because googletest does not allow TEST and TEST_F to share one suite.
class PictureLoading : public testing::TTempFolderTest {};

TEST_F(PictureLoading, GhostscriptRenderingsOfOneDrawingLoadAlike) {
    const std::filesystem::path eps = fRoot / "drawing.eps";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before ghostscript opens it.
    std::ofstream(eps) << kEps;
    struct TDevice {
        const char* Name;
        const char* File;
        int32_t Tolerance;
    };
    const TDevice devices[] = {{"png16m", "a.png", 0},
                               {"pngalpha", "b.png", 0},
                               {"bmp16m", "c.bmp", 0},
                               {"tiff24nc", "d.tif", 0},
                               {"jpeg", "e.jpg", 8}};
    std::vector<TCanvasBitmap> bitmaps;
    for (const TDevice& device : devices) {
        const std::filesystem::path out = fRoot / device.File;
        // At 72 dpi a point is one pixel, and EPSCrop takes the page size from the bounding box,
        // hence 60 x 40. One alpha bit turns antialiasing off, so shapes keep hard edges and pure
        // colours that the lossless formats can match exactly.
        ASSERT_TRUE(
            RunTool(std::string("gs -q -dNOPAUSE -dBATCH -dSAFER -dEPSCrop -r72 -dGraphicsAlphaBits=1 "
                                "-dTextAlphaBits=1 -dJPEGQ=100 -sDEVICE=") +
                        device.Name + " -sOutputFile=" + Quoted(out) + " " + Quoted(eps),
                    fRoot));
        TCanvasBitmap bitmap;
        LoadImageFileToBitmap(bitmap, Utf8ToUtf16(out.string()));
        bitmaps.push_back(std::move(bitmap));
    }
    const TCanvasBitmap& reference = bitmaps[0];
    ASSERT_EQ(reference.Width(), 60);
    ASSERT_EQ(reference.Height(), 40);
    // Known pixels of the drawing (y counts down from the top).
    EXPECT_EQ(Rgb(reference, 14, 29), 0xFF0000u);
    // The disc's centre is 26 points above the bottom edge, which is row 40 - 26 = 14 here.
    EXPECT_EQ(Rgb(reference, 40, 14), 0x0000FFu);
    EXPECT_EQ(Rgb(reference, 43, 33), 0x00FF00u);
    EXPECT_EQ(Rgb(reference, 2, 2), 0xFFFFFFu);
    for (size_t i = 1; i < bitmaps.size(); ++i) {
        const TCanvasBitmap& bitmap = bitmaps[i];
        ASSERT_TRUE(bitmap.HasSize(60, 40)) << devices[i].Name;
        int32_t compared = 0;
        int32_t worst = 0;
        for (int32_t y = 0; y < 40; ++y) {
            for (int32_t x = 0; x < 60; ++x) {
                // Stands before the skip below, so opacity is checked for every pixel, including
                // those near edges in the JPEG.
                EXPECT_EQ(bitmap.Pixel(x, y) >> 24, 0xFFu) << "opaque";
                // JPEG spreads error around sharp edges, so only flat areas are compared. Flatness
                // is judged on the lossless reference, because noise in the JPEG itself would rule
                // out good pixels.
                if (devices[i].Tolerance > 0 && !FlatAt(reference, x, y)) {
                    continue;
                }
                ++compared;
                worst = std::max(worst, ChannelDistance(Rgb(bitmap, x, y), Rgb(reference, x, y)));
            }
        }
        EXPECT_LE(worst, devices[i].Tolerance) << devices[i].Name;
        // Without this floor, skipping nearly all of the 2400 pixels would leave worst at 0 and
        // the tolerance check would pass on nothing.
        EXPECT_GT(compared, 1000) << devices[i].Name;
    }
}

TEST_F(PictureLoading, AScriptWrittenGifGivesItsPixelsWithTheTransparentColourAsWhite) {
    const std::filesystem::path gif = fRoot / "pattern.gif";
    testing::RunPythonScript(kGifWriter, {gif.string(), "37", "23"});
    TCanvasBitmap bitmap;
    LoadImageFileToBitmap(bitmap, Utf8ToUtf16(gif.string()));
    ASSERT_TRUE(bitmap.HasSize(37, 23));
    // The script's palette in index order, except that entry 0 (10, 20, 30) is the transparent one
    // and must come out white. Pixel (10, 5) has index (3 + 2) % 4 = 1, which is red.
    const uint32_t colours[] = {0xFFFFFFu, 0xFF0000u, 0x0080FFu, 0x28C85Au};
    for (int32_t y = 0; y < 23; ++y) {
        for (int32_t x = 0; x < 37; ++x) {
            ASSERT_EQ(bitmap.Pixel(x, y), 0xFF000000u | colours[(x / 3 + y / 2) % 4]) << x << "," << y;
        }
    }
}

TEST(PictureLoadingErrors, OversizedHeadersAreRefusedBeforeDecoding) {
    // The exact text matters: these headers carry no pixels, so a loader that decoded first would
    // report damage instead.
    const std::string tooLarge = "big.bin: The image is too large.";
    EXPECT_EQ(ErrorOf(PngHeader(16385, 1), u"big.bin"), tooLarge);
    // Each side is below 16384, but the product of 144000000 exceeds 2^27 = 134217728, so this row
    // tests the area limit alone.
    EXPECT_EQ(ErrorOf(PngHeader(12000, 12000), u"big.bin"), tooLarge) << "2^27 pixels at most";
    EXPECT_EQ(ErrorOf(BmpHeader(16385, 2), u"big.bin"), tooLarge);
    EXPECT_EQ(ErrorOf(BmpHeader(2, 16385), u"big.bin"), tooLarge);
    EXPECT_EQ(ErrorOf(GifHeader(20000, 20000), u"big.bin"), tooLarge);
    EXPECT_EQ(ErrorOf(TiffHeader(16385, 16), u"big.bin"), tooLarge);
    EXPECT_EQ(ErrorOf(TiffHeader(16384, 16384), u"big.bin"), tooLarge);
}

TEST(PictureLoadingErrors, MetafilesUnknownAndDamagedDataNameTheFile) {
    // The data is recognised by content: record type 1 at the start and " EMF" at offset 40. The
    // two WMF cases below cover a file with the placeable key and one that starts directly with
    // the plain header.
    std::vector<uint8_t> emf(88, 0);
    emf[0] = 1;
    emf[40] = ' ';
    emf[41] = 'E';
    emf[42] = 'M';
    emf[43] = 'F';
    EXPECT_EQ(ErrorOf(emf, u"a.emf"), "a.emf: EMF and WMF pictures are not supported.");
    EXPECT_EQ(ErrorOf({0xD7, 0xCD, 0xC6, 0x9A, 0, 0}, u"a.wmf"),
              "a.wmf: EMF and WMF pictures are not supported.");
    EXPECT_EQ(ErrorOf({1, 0, 9, 0, 0, 3}, u"b.wmf"), "b.wmf: EMF and WMF pictures are not supported.");
    // The .png name does not help; the bytes decide the format. Empty data takes the same path and
    // gets the same message.
    EXPECT_EQ(ErrorOf({'h', 'e', 'l', 'l', 'o'}, u"x.png"), "x.png: The picture format is not supported.");
    EXPECT_EQ(ErrorOf({}, u"x.png"), "x.png: The picture format is not supported.");
    std::vector<uint8_t> truncated = PngHeader(4, 4);
    // rfind with position 0 tests for a prefix, as the detail in the brackets is left open.
    EXPECT_EQ(ErrorOf(truncated, u"t.png").rfind("t.png: The picture data is damaged (", 0), 0u)
        << ErrorOf(truncated);
    std::vector<uint8_t> tiff = TiffHeader(4, 4);
    EXPECT_EQ(ErrorOf(tiff, u"t.tif").rfind("t.tif: The picture data is damaged (", 0), 0u) << ErrorOf(tiff);
    TCanvasBitmap bitmap(2, 2);
    EXPECT_THROW(LoadImageFileToBitmap(bitmap, u"/nonexistent/folder/picture.png"), EPictureLoadError);
    EXPECT_TRUE(bitmap.HasSize(2, 2)) << "left as it was";
}

TEST(PictureLoadingClipboard, ThePictureIsDrawnOverWhiteAndNoPictureBeeps) {
    int32_t beeps = 0;
    // The hook captures a local by reference, so it has to be cleared before the test returns, as
    // the last line does.
    SetMessageBeepHook([&] { ++beeps; });
    ClipboardClear();
    SetClipboardText(u"only text");
    TCanvasBitmap bitmap(3, 1);
    bitmap.Fill(0xFF123456u);
    // Text alone is no picture: the call returns false and beeps once, and the fill colour set
    // above proves that the bitmap was not touched.
    EXPECT_FALSE(PasteFromClipboard(bitmap));
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(bitmap.Pixel(0, 0), 0xFF123456u) << "untouched";

    ClipboardSetPicture({3, 1, {0xFFFF0000u, 0x00000000u, 0x80000000u}});
    ASSERT_TRUE(PasteFromClipboard(bitmap));
    ASSERT_TRUE(bitmap.HasSize(3, 1));
    EXPECT_EQ(bitmap.Pixel(0, 0), 0xFFFF0000u);
    EXPECT_EQ(bitmap.Pixel(1, 0), 0xFFFFFFFFu) << "transparent is white";
    // Alpha 0x80 is 128, so white keeps 255 - 128 = 127, or 0x7F, in each channel, and the result
    // is opaque.
    EXPECT_EQ(bitmap.Pixel(2, 0), 0xFF7F7F7Fu) << "half black over white";

    ClipboardSetPicture({20000, 1, {}});
    EXPECT_THROW(PasteFromClipboard(bitmap), EPictureLoadError);
    // Four pixels are declared but three supplied, which must raise an error before the missing
    // one is read.
    ClipboardSetPicture({2, 2, {1, 2, 3}});
    EXPECT_THROW(PasteFromClipboard(bitmap), EPictureLoadError);
    // Still 1: a picture that cannot be used throws and does not beep, unlike a clipboard without
    // a picture.
    EXPECT_EQ(beeps, 1);
    ClipboardClear();
    SetMessageBeepHook({});
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
