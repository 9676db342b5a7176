#pragma once
// Judging imported drawings by their pictures: our contours filled by the core's raster into an ink mask,
// a renderer's greyscale picture (PGM) read into one, and the overlap of two masks (intersection over
// union); and running an outside tool with its output kept for the failure message.

#include "geometry/outline_contours.h"
#include "geometry/outline_contours_list.h"
#include "platform/canvas_bitmap.h"
#include "platform/path_data.h"
#include "platform/raster_canvas.h"
#include "support/python_oracle.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace qm::graphicsimport_test {

struct TInkMask {
    int32_t Width = 0;
    int32_t Height = 0;
    std::vector<uint8_t> Ink; // 1 where the picture is at least half covered
};

// The contours (drawing space, y up) filled with the non-zero rule into a mask of the given size: a
// drawing point (x, y) lands on pixel position ((x - left) * scale, (top - y) * scale).
inline TInkMask MaskOfContours(const TOutlineContours& contours, int32_t width, int32_t height, double left,
                               double top, double scale) {
    TRecordedPathData path;
    auto at = [&](const TTrueTypePoint* p) {
        return TPointF{static_cast<float>((p->Coordinate.X - left) * scale),
                       static_cast<float>((top - p->Coordinate.Y) * scale)};
    };
    for (int32_t i = 0; i < contours.Count(); ++i) {
        const TContour& contour = *contours.Items(i);
        if (contour.Count() == 0) {
            continue;
        }
        path.MoveTo(at(contour.Items(0)));
        for (int32_t j = 1; j <= contour.Count();) {
            const TTrueTypePoint* p = contour.Items(j % contour.Count());
            if (p->OnCurve || j + 2 > contour.Count()) {
                path.LineTo(at(p));
                ++j;
            } else {
                path.CurveTo(at(p), at(contour.Items((j + 1) % contour.Count())),
                             at(contour.Items((j + 2) % contour.Count())));
                j += 3;
            }
        }
        path.ClosePath();
    }
    TCanvasBitmap bitmap(width, height);
    TRasterCanvas canvas(bitmap);
    canvas.FillPath(path, 0xFF000000u, 1);
    TInkMask mask{width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height)};
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            mask.Ink[static_cast<size_t>(y) * width + x] = (bitmap.Pixel(x, y) >> 24) >= 128 ? 1 : 0;
        }
    }
    return mask;
}

// A binary greyscale PGM (P5, 8 bits): ink where the grey level is below half.
inline TInkMask MaskOfPgm(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::string magic;
    int32_t width = 0;
    int32_t height = 0;
    int32_t maximum = 0;
    in >> magic >> width >> height >> maximum;
    in.get();
    TInkMask mask{width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height)};
    if (magic != "P5" || maximum != 255 || width <= 0 || height <= 0) {
        ADD_FAILURE() << file << " is no 8-bit PGM";
        return mask;
    }
    std::vector<char> grey(mask.Ink.size());
    in.read(grey.data(), static_cast<std::streamsize>(grey.size()));
    for (size_t i = 0; i < grey.size(); ++i) {
        mask.Ink[i] = static_cast<uint8_t>(grey[i]) < 128 ? 1 : 0;
    }
    return mask;
}

// Intersection over union of the ink; 1 for two empty masks, 0 for masks of different sizes.
inline double InkOverlap(const TInkMask& a, const TInkMask& b) {
    if (a.Width != b.Width || a.Height != b.Height) {
        return 0;
    }
    int64_t both = 0;
    int64_t either = 0;
    for (size_t i = 0; i < a.Ink.size(); ++i) {
        both += a.Ink[i] & b.Ink[i];
        either += a.Ink[i] | b.Ink[i];
    }
    return either == 0 ? 1.0 : static_cast<double>(both) / static_cast<double>(either);
}

// Runs an outside tool (a command line of quoted words) with its output in a file of the folder; a
// failure of the running test names the command and shows what the tool said.
inline bool RunTool(const std::string& command, const std::filesystem::path& folder) {
    const std::filesystem::path log = folder / "tool.log";
    const std::string line = command + " > " + qm::testing::ShellQuotedOracleWord(log.string()) + " 2>&1";
    const int rc = std::system(line.c_str());
    if (rc != 0) {
        ADD_FAILURE() << command << " failed:\n" << qm::testing::ReadOracleFile(log);
        return false;
    }
    return true;
}

inline std::string Quoted(const std::filesystem::path& path) {
    return qm::testing::ShellQuotedOracleWord(path.string());
}

} // namespace qm::graphicsimport_test
