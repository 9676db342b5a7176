/*
 * Decodes a PNG into one coverage byte per pixel in a single pass: ReadPngCoverage collects the
 * header and the compressed data from the chunks, inflates the data with zlib, then undoes the row
 * filters from top to bottom. Each row is rebuilt from the one before it, so rows can't be decoded
 * on their own. Problems are reported through Failure, not by exceptions of its own.
 */
#pragma once
// The alpha channel of a PNG file that an outside renderer wrote (8-bit grey, grey with alpha, RGB or
// RGBA, not interlaced): enough to judge our raster against rsvg-convert's. Pixels without an alpha
// channel count as opaque where they are dark.

#include "support/whole_file.h"

#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace qm::testing {

// Check Failure before using the rest: after a failed read Width and Height may already be set
// while Coverage is still empty.
struct TPngCoverage {
    int32_t Width = 0;
    int32_t Height = 0;
    // One value per pixel, row by row: the alpha (or the darkness of an opaque pixel), 0 to 255.
    std::vector<uint8_t> Coverage;
    // Why the file could not be read; empty on success.
    std::string Failure;
};

// The caller must make sure that four bytes exist at aOffset. Each goes through uint8_t first,
// since a signed char of 0x80 or more would otherwise spread its sign into the higher bits.
inline uint32_t PngBigEndian32(const std::string& aBytes, size_t aOffset) {
    return (uint32_t(uint8_t(aBytes[aOffset])) << 24) | (uint32_t(uint8_t(aBytes[aOffset + 1])) << 16) |
           (uint32_t(uint8_t(aBytes[aOffset + 2])) << 8) | uint32_t(uint8_t(aBytes[aOffset + 3]));
}

// Picks whichever of left (a), above (b) and upper left (c) is nearest to a + b - c, ties going to
// a, then b. For 10, 20 and 12 the estimate is 18, the distances are 8, 2 and 6, and the result is
// 20.
inline uint8_t PngPaeth(int a, int b, int c) {
    const int p = a + b - c;
    const int pa = std::abs(p - a);
    const int pb = std::abs(p - b);
    const int pc = std::abs(p - c);
    if (pa <= pb && pa <= pc) {
        return uint8_t(a);
    }
    return uint8_t(pb <= pc ? b : c);
}

inline TPngCoverage ReadPngCoverage(const std::filesystem::path& aPath) {
    TPngCoverage image;
    const std::string bytes = ReadWholeFile(aPath);
    if (bytes.size() < 8 || bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) {
        image.Failure = "no PNG file: " + aPath.string();
        return image;
    }
    std::string packed;
    int colourType = -1;
    for (size_t at = 8; at + 12 <= bytes.size();) {
        const uint32_t length = PngBigEndian32(bytes, at);
        // A chunk is 12 bytes plus its data: length, type and checksum. The loop condition
        // guarantees those 12, so this subtraction can't wrap below zero.
        if (length > bytes.size() - at - 12) {
            image.Failure = "a truncated chunk";
            return image;
        }
        const std::string type = bytes.substr(at + 4, 4);
        if (type == "IHDR" && length >= 13) {
            image.Width = int32_t(PngBigEndian32(bytes, at + 8));
            image.Height = int32_t(PngBigEndian32(bytes, at + 12));
            colourType = uint8_t(bytes[at + 17]);
            if (uint8_t(bytes[at + 16]) != 8 || uint8_t(bytes[at + 20]) != 0) {
                image.Failure = "only 8-bit, non-interlaced images are read";
                return image;
            }
        } else if (type == "IDAT") {
            // The IDAT chunks together form one zlib stream, so they are joined in file order
            // before inflating.
            packed += bytes.substr(at + 8, length);
        }
        at += 12 + length;
    }
    const int channels = colourType == 0   ? 1
                         : colourType == 2 ? 3
                         : colourType == 4 ? 2
                         : colourType == 6 ? 4
                                           : 0;
    // Also catches a file without a usable IHDR, whose colourType is still -1, and sizes that
    // turned negative in the cast to int32_t.
    if (channels == 0 || image.Width <= 0 || image.Height <= 0 || image.Width > 8192 || image.Height > 8192) {
        image.Failure = "an unsupported colour type or size";
        return image;
    }
    const size_t stride = size_t(image.Width) * channels;
    // Every row has one filter byte in front: 10 RGBA pixels take 41 bytes.
    std::vector<uint8_t> raw((stride + 1) * image.Height);
    uLongf rawSize = uLongf(raw.size());
    if (uncompress(raw.data(), &rawSize, reinterpret_cast<const Bytef*>(packed.data()),
                   uLong(packed.size())) != Z_OK ||
        rawSize != raw.size()) {
        image.Failure = "the image data does not inflate to its size";
        return image;
    }
    std::vector<uint8_t> previous(stride, 0);
    std::vector<uint8_t> row(stride);
    image.Coverage.resize(size_t(image.Width) * image.Height);
    for (int32_t y = 0; y < image.Height; ++y) {
        const uint8_t* line = raw.data() + size_t(y) * (stride + 1);
        const uint8_t filter = line[0];
        for (size_t i = 0; i < stride; ++i) {
            // The left neighbour is the same channel one pixel back, already unfiltered; before
            // the first pixel it counts as 0.
            const int a = i >= size_t(channels) ? row[i - channels] : 0;
            const int b = previous[i];
            const int c = i >= size_t(channels) ? previous[i - channels] : 0;
            const int x = line[1 + i];
            switch (filter) {
            case 1:
                row[i] = uint8_t(x + a);
                break;
            case 2:
                row[i] = uint8_t(x + b);
                break;
            case 3:
                // The average is taken in int, so 200 and 100 give 150; just the final sum wraps
                // modulo 256.
                row[i] = uint8_t(x + (a + b) / 2);
                break;
            case 4:
                row[i] = uint8_t(x + PngPaeth(a, b, c));
                break;
            default:
                row[i] = uint8_t(x);
                break;
            }
        }
        for (int32_t x = 0; x < image.Width; ++x) {
            const uint8_t* pixel = row.data() + size_t(x) * channels;
            image.Coverage[size_t(y) * image.Width + x] = channels == 4   ? pixel[3]
                                                          : channels == 2 ? pixel[1]
                                                                          : uint8_t(255 - pixel[0]);
        }
        previous = row;
    }
    return image;
}

} // namespace qm::testing
